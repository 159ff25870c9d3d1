/*
 * Moves the player between the main menu and the options by enabling one canvas and disabling the
 * other, and passes control changes on to the options screen. Open takes the postcard route when a
 * transition object and an enabled menu allow it, and otherwise swaps the canvases at once. Back
 * starts the save before it swaps them again.
 */
#include "Game/Scene/Front/OptionsNavigation.h"

#include "Game/Scene/Front/MenuTransition.h"
#include "Game/Scene/Services/Options2.h"
#include "Game/Scene/Services/VoiceManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"

namespace Game::Scene
{
using VorlaEngine::Object;

namespace
{
// Frames the photo may take before the options open without a card.
constexpr int32_t kPostcardWaitFrames = 3;
} // namespace

void OptionsNavigation::Open()
{
    if (Object::op_Implicit(Transition) && Object::op_Implicit(MainMenu) && MainMenu->get_enabled() &&
        !MenuTransition::IsTransitioning)
    {
        // Started by name, so this text must match the method name registered at the end.
        StartCoroutine(Managed::InternString("openWithPostcard"));
        return;
    }
    Show();
}

Managed::Coroutine OptionsNavigation::openWithPostcard()
{
    MenuTransition* transition = Transition;
    transition->SnapNew(0.0f);
    // With no card, frames 0, 1 and 2 each yield once and the loop ends at 3; a card or the loss
    // of the transition ends it sooner.
    for (int32_t frame = 0;
         frame < kPostcardWaitFrames && Object::op_Implicit(transition) && !Object::op_Implicit(transition->Postcard);
         ++frame)
    {
        co_yield nullptr;
    }
    // Runs whether or not a card came, so the options open in either case, and before the fling,
    // so they already lie under the photo.
    Show();
    if (Object::op_Implicit(transition))
    {
        transition->FlingPostcard();
    }
}

void OptionsNavigation::Show()
{
    if (Object::op_Implicit(MainMenu))
    {
        MainMenu->set_enabled(false);
    }
    if (Object::op_Implicit(OptionsCanvas))
    {
        OptionsCanvas->set_enabled(true);
    }
}

void OptionsNavigation::Back()
{
    if (Object::op_Implicit(Screen))
    {
        // The coroutine is started on Screen, not on this object.
        Screen->StartCoroutine(Managed::InternString("SaveCoroutine"));
    }
    if (Object::op_Implicit(OptionsCanvas))
    {
        OptionsCanvas->set_enabled(false);
    }
    if (Object::op_Implicit(MainMenu))
    {
        MainMenu->set_enabled(true);
    }
}

void OptionsNavigation::SliderMoved(float)
{
    if (Object::op_Implicit(Screen))
    {
        Screen->HasBeenUpdated();
    }
}

void OptionsNavigation::ToggleMoved(bool)
{
    if (!Object::op_Implicit(Screen))
    {
        return;
    }
    // Must come first: it takes the switch's value into the options, and Swearing is read from
    // them below.
    Screen->HasBeenUpdated();
    // The swearing switch rebuilds the voices' active lines.
    if (Object::op_Implicit(VoiceManager::Instance))
    {
        VoiceManager::Instance->UpdateSwearingSettings(Screen->Swearing);
    }
}

namespace
{
using O = OptionsNavigation;

Managed::Class* const s_OptionsNavigation =
    Managed::ClassBuilder<O>(kGameImage, "Game.Scene", "OptionsNavigation")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&O::MainMenu>("MainMenu")
        .Field<&O::OptionsCanvas>("OptionsCanvas")
        .Field<&O::Screen>("Screen")
        .Field<&O::Transition>("Transition")
        .Method<&O::Open>("Open")
        .Method<&O::Back>("Back")
        .Method<&O::SliderMoved>("SliderMoved")
        .Method<&O::ToggleMoved>("ToggleMoved")
        .Method<&O::openWithPostcard>("openWithPostcard", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game::Scene
