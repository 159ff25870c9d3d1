/*
 * Turns left clicks and submits into one click event and plays the pressed look for a submit. Both
 * handlers go through Press, which raises the event only while the button is active and
 * interactable. OnSubmit then shows the pressed state and starts OnFinishSubmit, a coroutine that
 * waits out the fade and returns to the current state.
 */
#include "ScriptAPI/UI/Button.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::UI
{
using EventSystems::BaseEventData;
using EventSystems::PointerEventData;

void Button::Construct(Button* self)
{
    Selectable::Construct(self);
    // A new button starts with an event of its own, so listeners can be added at once. set_onClick
    // may still store null, which is why Press tests the field.
    self->m_OnClick = Events::NewEvent<ButtonClickedEvent>();
}

void Button::Press()
{
    if (!IsActive() || !IsInteractable())
    {
        return;
    }
    if (m_OnClick != nullptr)
    {
        m_OnClick->Invoke();
    }
}

void Button::OnPointerClick(PointerEventData* eventData)
{
    // Other mouse buttons and a missing event are ignored. No state transition is made here,
    // unlike in OnSubmit.
    if (eventData == nullptr || eventData->get_button() != PointerEventData::InputButton::Left)
    {
        return;
    }
    Press();
}

void Button::OnSubmit(BaseEventData*)
{
    Press();
    // A click listener may have disabled the button.
    if (!IsActive() || !IsInteractable())
    {
        return;
    }
    DoStateTransition(SelectionState::Pressed, false);
    if (Managed::Object* routine = OnFinishSubmit().ToObject())
    {
        if (Coroutine* handle = StartCoroutine(reinterpret_cast<Enumerator*>(routine)))
        {
            // The handle is not kept for stopping the routine later, so it is released right after
            // the start.
            handle->ReleaseCoroutine();
        }
    }
}

// Counts unscaled frame time up to the fade duration. With a fade of 0.1 and frames of 0.04 the
// sum goes 0.04, 0.08, 0.12, so it yields three times before the last transition. A duration of
// zero yields not once.
Managed::Coroutine Button::OnFinishSubmit()
{
    const float fadeTime = m_Colors.m_FadeDuration;
    float elapsedTime = 0.0f;
    while (elapsedTime < fadeTime)
    {
        elapsedTime += Time::get_unscaledDeltaTime();
        co_yield nullptr;
    }
    // The state is read after the wait, so a selection change during the fade decides the final
    // look.
    DoStateTransition(m_CurrentSelectionState, false);
}

namespace
{
using B = Button;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

// ButtonClickedEvent adds no fields, so constructing the base event's fields is enough.
void ConstructClickedEvent(B::ButtonClickedEvent* self)
{
    Events::VorlaEventFields::Construct(self);
}

Managed::Class* const s_ClickedEvent =
    Managed::ClassBuilder<B::ButtonClickedEvent>(kUIImage, "VorlaEngine.UI", "Button/ButtonClickedEvent")
        .Parent<Events::VorlaEvent<>>()
        .Serializable()
        .Constructor<&ConstructClickedEvent>()
        .Register();

// Press and OnFinishSubmit are public in C++ but registered as private, so managed code sees them
// as internals.
Managed::Class* const s_Button = Managed::ClassBuilder<B>(kUIImage, "VorlaEngine.UI", "Button")
                                     .Parent<Selectable>()
                                     .Implements<EventSystems::IPointerClickHandler>()
                                     .Implements<EventSystems::ISubmitHandler>()
                                     .Field<&B::m_OnClick>("m_OnClick", Managed::kFieldPrivate)
                                     .Attribute<SerializeField>()
                                     .Constructor<&B::Construct>()
                                     .Method<&B::OnPointerClick>("OnPointerClick", kVirtual)
                                     .Method<&B::OnSubmit>("OnSubmit", kVirtual)
                                     .Method<&B::get_onClick>("get_onClick")
                                     .Method<&B::set_onClick>("set_onClick")
                                     .Method<&B::Press>("Press", Managed::kMethodPrivate)
                                     .Method<&B::OnFinishSubmit>("OnFinishSubmit", Managed::kMethodPrivate)
                                     .Register();
} // namespace
} // namespace VorlaEngine::UI
