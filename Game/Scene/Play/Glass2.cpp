#include "Game/Scene/Play/Glass2.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
void Glass2::Jitter()
{
    ++Jitters;
}

namespace
{
using G = Glass2;

Managed::Class* const s_Glass2 = Managed::ClassBuilder<G>(kGameImage, "Game.Scene", "Glass2")
                                     .Parent<VorlaEngine::MonoBehaviour>()
                                     .Method<&G::Jitter>("Jitter")
                                     .Register();
} // namespace
} // namespace Game::Scene
