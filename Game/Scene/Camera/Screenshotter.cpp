#include "Game/Scene/Camera/Screenshotter.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
namespace
{
Managed::Class* const s_Screenshotter = Managed::ClassBuilder<Screenshotter>(kGameImage, "Game.Scene", "Screenshotter")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Register();
} // namespace
} // namespace Game::Scene
