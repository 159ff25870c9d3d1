/*
 * Shows a start-up cover over the main menu and gives the menu its input back once the cover is
 * gone. LogoFade drives the alpha and calls Logo::AnimFinished at the end, while Logo's coroutine
 * also watches for a key or a touch. Both routes meet in the `done` flag, which showLogo polls
 * once a frame. The menu's raycaster is off from Awake until the last step of that coroutine.
 */
#include "Game/Scene/Front/Logo.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Text.h"

#include <algorithm>

namespace Game::Scene
{
void Logo::Awake()
{
    // Found here, before Start launches the coroutine that switches this canvas off.
    Canvas = GetComponentInParent<VorlaEngine::Canvas>();
    if (MainMenuRC != nullptr)
    {
        MainMenuRC->set_enabled(false);
    }
}

void Logo::Start()
{
    if (Managed::Object* routine = showLogo().ToObject())
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(routine));
    }
}

void Logo::AnimFinished()
{
    // Only raises the flag; showLogo does the hiding on its next step, and a repeated call after a
    // key press changes nothing.
    done = true;
}

Managed::Coroutine Logo::showLogo()
{
    while (true)
    {
        // Tested before the input, so a key seen in frame 10 sets the flag, frame 11 hides the
        // canvas and frame 12 enables the menu.
        if (done)
        {
            if (Canvas != nullptr)
            {
                Canvas->set_enabled(false);
            }
            // The coroutine must go on after its component is disabled, since the raycaster is
            // switched on one step later.
            set_enabled(false);
            // This frame's gap keeps the press that dismissed the logo from also landing on a menu
            // button.
            co_yield nullptr;
            if (MainMenuRC != nullptr)
            {
                MainMenuRC->set_enabled(true);
            }
            co_return;
        }
        if (VorlaEngine::Input::get_anyKeyDown() || VorlaEngine::Input::get_touchCount() > 0)
        {
            done = true;
        }
        co_yield nullptr;
    }
}

void LogoFade::Construct(LogoFade* self)
{
    self->Target = nullptr;
    self->Image = nullptr;
    self->Label = nullptr;
    // Short enough that the menu shows through soon; the text fades with the cover.
    self->Seconds = 1.2f;
    self->elapsed = 0.0f;
}

void LogoFade::Update()
{
    elapsed += VorlaEngine::Time::get_deltaTime();
    // The share of the fade still to go: with Seconds at 1.2 and elapsed at 0.3 it is 0.75. A zero
    // or negative duration gives 0 at once and avoids the division.
    const float left = Seconds > 0.0f ? std::clamp(1.0f - elapsed / Seconds, 0.0f, 1.0f) : 0.0f;
    if (VorlaEngine::Object::op_Implicit(Image))
    {
        // The colour is read back and only its alpha replaced, so the tint set on the image
        // survives.
        VorlaEngine::Color color = Image->get_color();
        color.a = left;
        Image->set_color(color);
    }
    if (VorlaEngine::Object::op_Implicit(Label))
    {
        VorlaEngine::Color color = Label->get_color();
        color.a = left;
        Label->set_color(color);
    }
    if (left <= 0.0f)
    {
        if (VorlaEngine::Object::op_Implicit(Target))
        {
            Target->AnimFinished();
        }
        // Disabling stops further updates, so the target is told once per run of the fade.
        set_enabled(false);
    }
}

namespace
{
using F = LogoFade;

Managed::Class* const s_LogoFade = Managed::ClassBuilder<F>(kGameImage, "Game.Scene", "LogoFade")
                                       .Parent<VorlaEngine::MonoBehaviour>()
                                       .Field<&F::Target>("Target")
                                       .Field<&F::Image>("Image")
                                       .Field<&F::Label>("Label")
                                       .Field<&F::Seconds>("Seconds")
                                       .Field<&F::elapsed>("elapsed", Managed::kFieldPrivate)
                                       .Constructor<&F::Construct>()
                                       .Method<&F::Update>("Update", Managed::kMethodPrivate)
                                       .Register();

using G = Logo;

Managed::Class* const s_Logo = Managed::ClassBuilder<G>(kGameImage, "Game.Scene", "Logo")
                                   .Parent<VorlaEngine::MonoBehaviour>()
                                   .Field<&G::Canvas>("Canvas")
                                   .Field<&G::MainMenuRC>("MainMenuRC")
                                   .Field<&G::done>("done", Managed::kFieldPrivate)
                                   .Method<&G::Awake>("Awake", Managed::kMethodPrivate)
                                   .Method<&G::Start>("Start", Managed::kMethodPrivate)
                                   .Method<&G::AnimFinished>("AnimFinished")
                                   .Method<&G::showLogo>("showLogo", Managed::kMethodPrivate)
                                   .Register();
} // namespace
} // namespace Game::Scene
