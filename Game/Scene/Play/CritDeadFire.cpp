#include "Game/Scene/Play/CritDeadFire.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
namespace
{
Managed::Class* const s_CritDeadFire = Managed::ClassBuilder<CritDeadFire>(kGameImage, "Game.Scene", "CritDeadFire")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Register();
} // namespace
} // namespace Game::Scene
