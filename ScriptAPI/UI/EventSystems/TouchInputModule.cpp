/*
 * Turns touches into UI pointer events, or plays the left mouse button as one finger where touch
 * is not supported. Process picks one of the two paths each frame, and both go through
 * ProcessTouchPress before move and drag. Enter events come with the press and an exit event with
 * the release, since a finger does not hover between touches. The data of a real touch is removed
 * at its release, while the mouse's data stays for the next press.
 */
#include "ScriptAPI/UI/EventSystems/TouchInputModule.h"

#include "Platform/Managed/Collections.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/ExecuteEvents.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UITexts.h"

#include <string>

namespace VorlaEngine::EventSystems
{
using Button = PointerEventData::InputButton;

void TouchInputModule::Construct(TouchInputModule* self)
{
    PointerInputModule::Construct(self);
    self->m_AllowActivationOnStandalone = false;
}

void TouchInputModule::UpdateModule()
{
    // The two positions serve only the fake-input branch of ShouldActivateModule. The save must
    // precede the read, or their difference would always be zero.
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = Vector2(Input::get_mousePosition());
}

bool TouchInputModule::IsModuleSupported()
{
    return m_AllowActivationOnStandalone || Input::get_touchSupported();
}

bool TouchInputModule::UseFakeInput()
{
    // The choice rests on touch support alone: on a device with touch, setting
    // m_AllowActivationOnStandalone does not bring in the mouse.
    return !Input::get_touchSupported();
}

bool TouchInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
    {
        return false;
    }
    if (UseFakeInput())
    {
        bool wantsEnable = Input::GetMouseButtonDown(0);
        wantsEnable |= (m_MousePosition - m_LastMousePosition).sqrMagnitude() > 0.0f;
        return wantsEnable;
    }
    for (int32_t i = 0; i < Input::get_touchCount(); ++i)
    {
        const TouchPhase phase = Input::GetTouch(i).get_phase();
        // Ended and canceled touches do not count, so a finger that is just lifting cannot
        // activate the module. With no touches the loop is skipped and the answer is false.
        if (phase == TouchPhase::Began || phase == TouchPhase::Moved || phase == TouchPhase::Stationary)
        {
            return true;
        }
    }
    return false;
}

void TouchInputModule::Process()
{
    if (UseFakeInput())
    {
        FakeTouches();
    }
    else
    {
        ProcessTouchEvents();
    }
}

void TouchInputModule::DeactivateModule()
{
    BaseInputModule::DeactivateModule();
    ClearSelection();
}

void TouchInputModule::FakeTouches()
{
    MouseState* pointerData = GetMousePointerEventData();
    MouseButtonEventData* left = pointerData->GetButtonState(Button::Left)->get_eventData();
    if (left->PressedThisFrame())
    {
        // A finger lands without travel, so the distance the mouse covered before the press must
        // not count as movement of this touch.
        left->buttonData->set_delta(Vector2::zero());
    }
    ProcessTouchPress(left->buttonData, left->PressedThisFrame(), left->ReleasedThisFrame());
    // Move and drag run only while the button is held, which matches the touch path, where a
    // released finger gets neither.
    if (Input::GetMouseButton(0))
    {
        ProcessMove(left->buttonData);
        ProcessDrag(left->buttonData);
    }
}

void TouchInputModule::ProcessTouchEvents()
{
    for (int32_t i = 0; i < Input::get_touchCount(); ++i)
    {
        const Touch touch = Input::GetTouch(i);
        bool pressed = false;
        bool released = false;
        PointerEventData* pointer = GetTouchPointerEventData(touch, pressed, released);
        ProcessTouchPress(pointer, pressed, released);
        if (!released)
        {
            ProcessMove(pointer);
            ProcessDrag(pointer);
        }
        else
        {
            // Removal comes last because the up, click, drop and exit steps all read this data.
            // The next touch with the same id then starts with new data.
            RemovePointerData(pointer);
        }
    }
}

void TouchInputModule::ProcessTouchPress(PointerEventData* pointerEvent, bool pressed, bool released)
{
    GameObject* currentOverGo = pointerEvent->get_pointerCurrentRaycast().get_gameObject();

    if (pressed)
    {
        StartPress(pointerEvent);
        DeselectIfSelectionChanged(currentOverGo, pointerEvent);
        // The touched object gets its enter events before pointer down.
        if (!Object::op_Equality(pointerEvent->get_pointerEnter(), currentOverGo))
        {
            HandlePointerExitAndEnter(pointerEvent, currentOverGo);
            pointerEvent->set_pointerEnter(currentOverGo);
        }
        PressOn(pointerEvent, currentOverGo);
    }

    if (released)
    {
        // The release events go out while pointerEnter still names the touched object; the exit
        // event below is addressed through it, so it is cleared last.
        ReleaseOver(pointerEvent, currentOverGo);
        // Only the first exit handler at or above the touched object hears the finger leave.
        ExecuteEvents::ExecuteHierarchy(pointerEvent->get_pointerEnter(), pointerEvent,
                                        ExecuteEvents::get_pointerExitHandler());
        // With null stored, a second press on the same object counts as a change and gets its
        // enter events again. This matters for the mouse path, whose data outlives the release.
        pointerEvent->set_pointerEnter(nullptr);
    }
}

Managed::String* TouchInputModule::ToString()
{
    EnsureState();
    const bool fake = UseFakeInput();
    std::string text = std::string(fake ? UI::Texts::kTouchInputFake : UI::Texts::kTouchInputTouch) + "\n";
    if (fake)
    {
        PointerEventData* data = GetLastPointerEventData(kMouseLeftId);
        // The lookup does not create data, so there is nothing to print until the left button's
        // data exists.
        if (data != nullptr)
        {
            text += Managed::ToUtf8(data->ToString()) + "\n";
        }
    }
    else
    {
        // Each tracked pointer gets one line holding its id and its data in brackets; an entry
        // with id 0 and no data prints as "[0, ]".
        m_PointerData->ForEach(
            [&](int32_t id, PointerEventData* data)
            {
                // Appended piece by piece: a chain of temporaries here trips GCC's overlap check.
                text += '[';
                text += std::to_string(id);
                text += ", ";
                if (data != nullptr)
                {
                    text += Managed::ToUtf8(data->ToString());
                }
                text += "]\n";
            });
    }
    return Managed::NewString(text);
}

namespace
{
using T = TouchInputModule;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

// Only the activation flag carries SerializeField; the two mouse positions are working values that
// UpdateModule refreshes.
Managed::Class* const s_TouchInputModule =
    Managed::ClassBuilder<T>(UI::kUIImage, "VorlaEngine.EventSystems", "TouchInputModule")
        .Parent<PointerInputModule>()
        .Field<&T::m_LastMousePosition>("m_LastMousePosition", Managed::kFieldPrivate)
        .Field<&T::m_MousePosition>("m_MousePosition", Managed::kFieldPrivate)
        .Field<&T::m_AllowActivationOnStandalone>("m_AllowActivationOnStandalone", Managed::kFieldPrivate)
        .Attribute<SerializeField>()
        .Constructor<&T::Construct>()
        .Method<&T::get_allowActivationOnStandalone>("get_allowActivationOnStandalone")
        .Method<&T::set_allowActivationOnStandalone>("set_allowActivationOnStandalone")
        .Method<&T::UpdateModule>("UpdateModule", kVirtual)
        .Method<&T::IsModuleSupported>("IsModuleSupported", kVirtual)
        .Method<&T::UseFakeInput>("UseFakeInput", Managed::kMethodPrivate)
        .Method<&T::ShouldActivateModule>("ShouldActivateModule", kVirtual)
        .Method<&T::Process>("Process", kVirtual)
        .Method<&T::DeactivateModule>("DeactivateModule", kVirtual)
        .Method<&T::FakeTouches>("FakeTouches", Managed::kMethodPrivate)
        .Method<&T::ProcessTouchEvents>("ProcessTouchEvents", Managed::kMethodPrivate)
        .Method<&T::ProcessTouchPress>("ProcessTouchPress", Managed::kMethodPrivate)
        .Method<&T::ToString>("ToString", kVirtual)
        .Register();
} // namespace
} // namespace VorlaEngine::EventSystems
