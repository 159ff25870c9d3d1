/*
 * Registers FSFX_FogScreen with the managed class system during static initialisation, under
 * kGameImage and the Game.Scene namespace, with MonoBehaviour as its parent.
 */
#include "Game/Scene/Effects/FSFX_FogScreen.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
namespace
{
Managed::Class* const s_FSFX_FogScreen =
    Managed::ClassBuilder<FSFX_FogScreen>(kGameImage, "Game.Scene", "FSFX_FogScreen")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Register();
} // namespace
} // namespace Game::Scene
