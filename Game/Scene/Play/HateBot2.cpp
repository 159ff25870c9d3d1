#include "Game/Scene/Play/HateBot2.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
namespace
{
Managed::Class* const s_HateBot2 = Managed::ClassBuilder<HateBot2>(kGameImage, "Game.Scene", "HateBot2")
                                       .Parent<VorlaEngine::MonoBehaviour>()
                                       .Register();
} // namespace
} // namespace Game::Scene
