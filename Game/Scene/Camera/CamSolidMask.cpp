#include "Game/Scene/Camera/CamSolidMask.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
namespace
{
// Its empty messages are not registered: the engine would call them every frame for nothing.
Managed::Class* const s_CamSolidMask = Managed::ClassBuilder<CamSolidMask>(kGameImage, "Game.Scene", "CamSolidMask")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Register();
} // namespace
} // namespace Game::Scene
