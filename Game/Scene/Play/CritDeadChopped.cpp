#include "Game/Scene/Play/CritDeadChopped.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
void CritDeadChopped::Run()
{
    ++Runs;
}

namespace
{
using C = CritDeadChopped;

Managed::Class* const s_CritDeadChopped = Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "CritDeadChopped")
                                              .Parent<VorlaEngine::MonoBehaviour>()
                                              .Method<&C::Run>("Run")
                                              .Register();
} // namespace
} // namespace Game::Scene
