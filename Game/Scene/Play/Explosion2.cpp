#include "Game/Scene/Play/Explosion2.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
namespace
{
Managed::Class* const s_Explosion2 = Managed::ClassBuilder<Explosion2>(kGameImage, "Game.Scene", "Explosion2")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Register();
} // namespace
} // namespace Game::Scene
