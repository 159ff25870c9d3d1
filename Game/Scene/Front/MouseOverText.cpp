/*
 * Drives a hint line that follows the pointer. MouseOverText prepares the line and attaches a
 * MouseOverButton to the paired buttons; from then on the pointer events go to those components,
 * which write straight to the Text of their Parent. Each hover holds its own phrase pointer, so
 * Phrases is read only while hovers are being made. Apart from the events, Update can take the
 * line down when the pause state flips.
 */
#include "Game/Scene/Front/MouseOverText.h"

#include "Game/Scene/Front/PauseIngame.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/Text.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::Object;

// The component exists before Parent and Text are assigned, so both stay unset until this returns.
// When no component could be added, the caller gets null.
MouseOverButton* MouseOverButton::Create(VorlaEngine::GameObject* go, MouseOverText* parent, Managed::String* phrase)
{
    auto* hover = go->AddComponent<MouseOverButton>();
    if (hover != nullptr)
    {
        hover->Parent = parent;
        hover->Text = phrase;
    }
    return hover;
}

void MouseOverButton::OnPointerEnter(VorlaEngine::EventSystems::PointerEventData*)
{
    // Parent is tested before Parent->Text is read, because a button may outlive the line it
    // reports to.
    if (Object::op_Implicit(Parent) && Object::op_Implicit(Parent->Text))
    {
        // The phrase is written before the text is enabled, so the line does not come up with an
        // older phrase.
        Parent->Text->set_text(Text);
        Parent->Text->set_enabled(true);
    }
}

void MouseOverButton::OnPointerExit(VorlaEngine::EventSystems::PointerEventData*)
{
    // Mirrors OnPointerEnter: the string is reset and the component switched off. The enabled flag
    // is what hides the line.
    if (Object::op_Implicit(Parent) && Object::op_Implicit(Parent->Text))
    {
        Parent->Text->set_text(Managed::NewString(""));
        Parent->Text->set_enabled(false);
    }
}

void MouseOverText::Awake()
{
    if (!Object::op_Implicit(Text))
    {
        Text = GetComponent<VorlaEngine::UI::Text>();
    }
    if (Object::op_Implicit(Text))
    {
        Text->set_enabled(false);
    }
    // Tested after the text is switched off, so the line starts hidden on mobile too. Disabling
    // this component also makes a later PopulatePhrases add no hovers, since CreateDependencies
    // checks get_enabled.
    if (XNAGame::get_IsMobile())
    {
        set_enabled(false);
        return;
    }
    CreateDependencies();
}

void MouseOverText::CreateDependencies()
{
    // Having no phrases yet is a normal case: Awake can run before PopulatePhrases, which calls
    // this again once they are there.
    if (!get_enabled() || Phrases == nullptr || Phrases->Length() == 0 || Buttons == nullptr)
    {
        return;
    }
    // Pairs go by index and the shorter array decides: with 5 buttons and 3 phrases, buttons 0 to
    // 2 get a hover, 3 and 4 none.
    const int32_t count = std::min(Buttons->Length(), Phrases->Length());
    for (int32_t i = 0; i < count; ++i)
    {
        VorlaEngine::UI::Button* button = (*Buttons)[i];
        // An unset button is skipped but still uses up its index, so later phrases stay with their
        // buttons.
        if (Object::op_Implicit(button))
        {
            MouseOverButton::Create(button->get_gameObject(), this, (*Phrases)[i]);
        }
    }
}

void MouseOverText::PopulatePhrases(Managed::ArrayOf<Managed::String*>* phrases)
{
    // Stored first, because CreateDependencies reads the field and takes no argument.
    Phrases = phrases;
    CreateDependencies();
}

void MouseOverText::Update()
{
    if (!ClearOnPauseStateChange || !Object::op_Implicit(PauseIngame::Instance))
    {
        return;
    }
    const bool paused = PauseIngame::Instance->IsPaused;
    // True only on the frame of a change, in either direction. No exit event is needed, so the
    // line goes even if the pointer stays over its button.
    if (paused != oldPauseState && Object::op_Implicit(Text))
    {
        Text->set_text(Managed::NewString(""));
        Text->set_enabled(false);
    }
    // Recorded even when Text is unset, so a change is not acted on later than the frame it came
    // in.
    oldPauseState = paused;
}

namespace
{
using B = MouseOverButton;
using T = MouseOverText;

// The event system reaches OnPointerEnter and OnPointerExit through the two handler interfaces;
// without them a hover would get no events.
Managed::Class* const s_MouseOverButton = Managed::ClassBuilder<B>(kGameImage, "Game.Scene", "MouseOverButton")
                                              .Parent<VorlaEngine::MonoBehaviour>()
                                              .Field<&B::Parent>("Parent")
                                              .Field<&B::Text>("Text")
                                              .Implements<VorlaEngine::EventSystems::IPointerEnterHandler>()
                                              .Implements<VorlaEngine::EventSystems::IPointerExitHandler>()
                                              .Method<&B::Create>("Create")
                                              .Method<&B::Start>("Start", Managed::kMethodPrivate)
                                              .Method<&B::OnDisable>("OnDisable", Managed::kMethodPrivate)
                                              .Method<&B::OnPointerEnter>("OnPointerEnter", Managed::kMethodVirtual)
                                              .Method<&B::OnPointerExit>("OnPointerExit", Managed::kMethodVirtual)
                                              .Register();

// Registered names are string literals, so renaming a C++ member does not rename it here.
Managed::Class* const s_MouseOverText = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "MouseOverText")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Field<&T::ClearOnPauseStateChange>("ClearOnPauseStateChange")
                                            .Field<&T::Buttons>("Buttons")
                                            .Field<&T::Text>("Text")
                                            .Field<&T::Phrases>("Phrases")
                                            .Field<&T::oldPauseState>("oldPauseState", Managed::kFieldPrivate)
                                            .Method<&T::Awake>("Awake", Managed::kMethodPrivate)
                                            .Method<&T::Update>("Update", Managed::kMethodPrivate)
                                            .Method<&T::CreateDependencies>("CreateDependencies")
                                            .Method<&T::PopulatePhrases>("PopulatePhrases")
                                            .Register();
} // namespace
} // namespace Game::Scene
