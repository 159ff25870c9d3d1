/*
 * Switches a renderer on at once or, if the loading screen is showing, when a camera transition is
 * first seen, and off again when the object is destroyed. Awake chooses the way and TurnOnMask
 * does the waiting.
 */
#include "Game/Scene/Play/ElevMaskFixer.h"

#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Renderer.h"

namespace Game::Scene
{
using VorlaEngine::Object;

// Waiting needs a current level and an enabled loading canvas; in any other case the renderer
// comes on here. The waiting branch leaves the renderer's state as it finds it.
void ElevMaskFixer::Awake()
{
    LevelLoader* loader = LevelLoader::Instance;
    if (LevelLoader::LevelCurrent != nullptr && Object::op_Implicit(loader) &&
        Object::op_Implicit(loader->LoadScreenCanvas) && loader->LoadScreenCanvas->get_enabled())
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(TurnOnMask().ToObject()));
        return;
    }
    if (Object::op_Implicit(Renderer))
    {
        Renderer->set_enabled(true);
    }
}

// The flag is tested before the first yield, so a transition already under way costs no extra
// frame. Yielding null resumes on the next frame.
Managed::Coroutine ElevMaskFixer::TurnOnMask()
{
    for (;;)
    {
        if (CamTransition::IsTransitioning)
        {
            if (Object::op_Implicit(Renderer))
            {
                Renderer->set_enabled(true);
            }
            co_return;
        }
        co_yield nullptr;
    }
}

void ElevMaskFixer::OnDestroy()
{
    // The renderer may be unset, or destroyed before this object, so it is tested first.
    if (Object::op_Implicit(Renderer))
    {
        Renderer->set_enabled(false);
    }
}

namespace
{
using E = ElevMaskFixer;

Managed::Class* const s_ElevMaskFixer = Managed::ClassBuilder<E>(kGameImage, "Game.Scene", "ElevMaskFixer")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Field<&E::Renderer>("Renderer")
                                            .Method<&E::Awake>("Awake", Managed::kMethodPrivate)
                                            .Method<&E::TurnOnMask>("TurnOnMask", Managed::kMethodPrivate)
                                            .Method<&E::OnDestroy>("OnDestroy", Managed::kMethodPrivate)
                                            .Register();
} // namespace
} // namespace Game::Scene
