#include "Game/Scene/Play/BloodSpackle.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
namespace
{
Managed::Class* const s_BloodSpackle = Managed::ClassBuilder<BloodSpackle>(kGameImage, "Game.Scene", "BloodSpackle")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Register();
} // namespace
} // namespace Game::Scene
