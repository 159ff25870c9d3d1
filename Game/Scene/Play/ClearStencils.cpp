/*
 * Issues one GL clear per frame from the engine's Update message and registers the behaviour under
 * its scene class name.
 */
#include "Game/Scene/Play/ClearStencils.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Screen.h"

namespace Game::Scene
{
void ClearStencils::Update()
{
    // Depth flag first, colour flag second: with the second false, the black passed last is not
    // written.
    VorlaEngine::GL::Clear(true, false, VorlaEngine::Color(0.0f, 0.0f, 0.0f, 1.0f));
}

namespace
{
Managed::Class* const s_ClearStencils = Managed::ClassBuilder<ClearStencils>(kGameImage, "Game.Scene", "ClearStencils")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Method<&ClearStencils::Update>("Update", Managed::kMethodPrivate)
                                            .Register();
} // namespace
} // namespace Game::Scene
