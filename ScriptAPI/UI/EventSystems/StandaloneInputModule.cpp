/*
 * Turns the mouse and the named axes and buttons into UI events, one frame at a time. Process
 * first serves the selected object with update, move and then submit or cancel, where a used event
 * stops the later steps, and afterwards handles the mouse whatever the outcome. UpdateModule keeps
 * the last two mouse positions, which ShouldActivateModule compares, so it has to run before that
 * query for new movement to be seen. m_NextAction carries the repeat limit for moves from frame to
 * frame.
 */
#include "ScriptAPI/UI/EventSystems/StandaloneInputModule.h"

#include "Platform/Managed/Collections.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/ExecuteEvents.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UITexts.h"

namespace VorlaEngine::EventSystems
{
using Button = PointerEventData::InputButton;

namespace
{
bool Alive(const Object* object)
{
    return Object::op_Implicit(object);
}

bool NotZero(float value)
{
    return !Mathf::Approximately(value, 0.0f);
}
} // namespace

void StandaloneInputModule::Construct(StandaloneInputModule* self)
{
    // The base constructor comes first because the inherited pointer state belongs to it.
    PointerInputModule::Construct(self);
    self->m_HorizontalAxis = Managed::NewString(UI::Texts::kHorizontalAxis);
    self->m_VerticalAxis = Managed::NewString(UI::Texts::kVerticalAxis);
    self->m_SubmitButton = Managed::NewString(UI::Texts::kSubmitButton);
    self->m_CancelButton = Managed::NewString(UI::Texts::kCancelButton);
    // Ten actions a second let a held direction repeat about every 0.1 seconds.
    self->m_InputActionsPerSecond = 10.0f;
    self->m_AllowActivationOnMobileDevice = false;
}

void StandaloneInputModule::UpdateModule()
{
    // The old position must be saved before the new one is read. In the other order both would be
    // equal, and mouse movement would never be a reason to activate.
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = Vector2(Input::get_mousePosition());
}

bool StandaloneInputModule::IsModuleSupported()
{
    return m_AllowActivationOnMobileDevice || Input::get_mousePresent();
}

bool StandaloneInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
    {
        return false;
    }
    bool shouldActivate = Input::GetButtonDown(m_SubmitButton);
    shouldActivate |= Input::GetButtonDown(m_CancelButton);
    shouldActivate |= NotZero(Input::GetAxisRaw(m_HorizontalAxis));
    shouldActivate |= NotZero(Input::GetAxisRaw(m_VerticalAxis));
    // Any movement is enough: from (100, 200) to (103, 204) the squared length is 9 + 16 = 25,
    // which is above zero.
    shouldActivate |= (m_MousePosition - m_LastMousePosition).sqrMagnitude() > 0.0f;
    shouldActivate |= Input::GetMouseButtonDown(0);
    return shouldActivate;
}

void StandaloneInputModule::ActivateModule()
{
    BaseInputModule::ActivateModule();
    m_MousePosition = Vector2(Input::get_mousePosition());
    m_LastMousePosition = m_MousePosition;
    EventSystem* eventSystem = get_eventSystem();
    GameObject* toSelect = eventSystem->get_currentSelectedGameObject();
    // Each fallback is tried only if the candidate before it is null or destroyed. If the first
    // selected object is not alive either, it is still passed on as it is.
    if (!Alive(toSelect))
    {
        toSelect = eventSystem->get_lastSelectedGameObject();
    }
    if (!Alive(toSelect))
    {
        toSelect = eventSystem->get_firstSelectedGameObject();
    }
    eventSystem->SetSelectedGameObject(toSelect, GetBaseEventData());
}

void StandaloneInputModule::DeactivateModule()
{
    BaseInputModule::DeactivateModule();
    ClearSelection();
}

void StandaloneInputModule::Process()
{
    // The update event goes out even with navigation events turned off; that setting covers only
    // move, submit and cancel. If the selected object uses the update event, neither a move nor a
    // submit follows in this frame.
    bool usedEvent = SendUpdateEventToSelectedObject();
    if (get_eventSystem()->get_sendNavigationEvents())
    {
        if (!usedEvent)
        {
            usedEvent |= SendMoveEventToSelectedObject();
        }
        if (!usedEvent)
        {
            SendSubmitEventToSelectedObject();
        }
    }
    ProcessMouseEvent();
}

bool StandaloneInputModule::SendUpdateEventToSelectedObject()
{
    GameObject* selected = get_eventSystem()->get_currentSelectedGameObject();
    if (!Alive(selected))
    {
        return false;
    }
    BaseEventData* data = GetBaseEventData();
    ExecuteEvents::Execute(selected, data, ExecuteEvents::get_updateSelectedHandler());
    // True only if the data was marked as used; a handler that merely ran does not hold back the
    // navigation steps.
    return data->get_used();
}

// A fresh press of either axis passes at once, while a held one waits for m_NextAction. With ten
// actions a second and a move processed at 5.0, the next time is 5.1: a frame at 5.08 is refused
// and one at 5.12 passes.
bool StandaloneInputModule::AllowMoveEventProcessing(float time)
{
    bool allow = Input::GetButtonDown(m_HorizontalAxis);
    allow |= Input::GetButtonDown(m_VerticalAxis);
    allow |= time > m_NextAction;
    return allow;
}

// On the frame an axis is pressed its value snaps to full strength: -0.3 becomes -1, 0.2 becomes
// 1, and 0 stays 0. While the axis is merely held the raw value passes through, so -0.3 stays
// -0.3. The two axes are treated separately.
Vector2 StandaloneInputModule::GetRawMoveVector()
{
    Vector2 move(Input::GetAxisRaw(m_HorizontalAxis), Input::GetAxisRaw(m_VerticalAxis));
    if (Input::GetButtonDown(m_HorizontalAxis))
    {
        if (move.x < 0.0f)
        {
            move.x = -1.0f;
        }
        if (move.x > 0.0f)
        {
            move.x = 1.0f;
        }
    }
    if (Input::GetButtonDown(m_VerticalAxis))
    {
        if (move.y < 0.0f)
        {
            move.y = -1.0f;
        }
        if (move.y > 0.0f)
        {
            move.y = 1.0f;
        }
    }
    return move;
}

bool StandaloneInputModule::SendMoveEventToSelectedObject()
{
    const float time = Time::get_unscaledTime();
    if (!AllowMoveEventProcessing(time))
    {
        return false;
    }
    const Vector2 movement = GetRawMoveVector();
    AxisEventData* axisEventData = GetAxisEventData(movement.x, movement.y, 0.6f);
    // The event's own move vector decides, not the raw input, so nothing is sent when
    // GetAxisEventData yields a zero vector. The repeat time below moves on in either case.
    if (NotZero(axisEventData->get_moveVector().x) || NotZero(axisEventData->get_moveVector().y))
    {
        ExecuteEvents::Execute(get_eventSystem()->get_currentSelectedGameObject(), axisEventData,
                               ExecuteEvents::get_moveHandler());
    }
    // At zero actions a second the next action never comes: only fresh presses move.
    m_NextAction = time + 1.0f / m_InputActionsPerSecond;
    return axisEventData->get_used();
}

bool StandaloneInputModule::SendSubmitEventToSelectedObject()
{
    EventSystem* eventSystem = get_eventSystem();
    if (!Alive(eventSystem->get_currentSelectedGameObject()))
    {
        return false;
    }
    BaseEventData* data = GetBaseEventData();
    if (Input::GetButtonDown(m_SubmitButton))
    {
        ExecuteEvents::Execute(eventSystem->get_currentSelectedGameObject(), data, ExecuteEvents::get_submitHandler());
    }
    // This is not an else branch, since both buttons can go down in one frame. The selection is
    // read again, so cancel goes to whatever the submit handler left selected, with the same event
    // data.
    if (Input::GetButtonDown(m_CancelButton))
    {
        ExecuteEvents::Execute(eventSystem->get_currentSelectedGameObject(), data, ExecuteEvents::get_cancelHandler());
    }
    return data->get_used();
}

// The two flags cover all tracked buttons, whereas movement and scrolling come from the data
// passed in. The caller passes the left button's, which stands for the mouse pointer as a whole.
bool StandaloneInputModule::UseMouse(bool pressed, bool released, PointerEventData* pointerData)
{
    return pressed || released || pointerData->IsPointerMoving() || pointerData->IsScrolling();
}

void StandaloneInputModule::ProcessMouseEvent()
{
    MouseState* mouseData = GetMousePointerEventData();
    const bool pressed = mouseData->AnyPressesThisFrame();
    const bool released = mouseData->AnyReleasesThisFrame();
    MouseButtonEventData* left = mouseData->GetButtonState(Button::Left)->get_eventData();
    // A resting mouse ends the work here, so hover, drag and scroll are not processed in such a
    // frame.
    if (!UseMouse(pressed, released, left->buttonData))
    {
        return;
    }
    ProcessMousePress(left);
    // ProcessMove runs for the left button's data only, so hover is tracked once rather than once
    // per button. The press is handled first so that move and drag work on this frame's press
    // state.
    ProcessMove(left->buttonData);
    ProcessDrag(left->buttonData);

    MouseButtonEventData* right = mouseData->GetButtonState(Button::Right)->get_eventData();
    ProcessMousePress(right);
    ProcessDrag(right->buttonData);
    MouseButtonEventData* middle = mouseData->GetButtonState(Button::Middle)->get_eventData();
    ProcessMousePress(middle);
    ProcessDrag(middle->buttonData);

    if (NotZero(left->buttonData->get_scrollDelta().sqrMagnitude()))
    {
        // The search starts at the object under the pointer and goes up its parents, so turning
        // the wheel over a plain child can reach the scrolling container around it.
        GameObject* scrollHandler = ExecuteEvents::GetEventHandler<IScrollHandler>(
            left->buttonData->get_pointerCurrentRaycast().get_gameObject());
        ExecuteEvents::ExecuteHierarchy(scrollHandler, left->buttonData, ExecuteEvents::get_scrollHandler());
    }
}

void StandaloneInputModule::ProcessMousePress(MouseButtonEventData* data)
{
    PointerEventData* pointerEvent = data->buttonData;
    GameObject* currentOverGo = pointerEvent->get_pointerCurrentRaycast().get_gameObject();

    if (data->PressedThisFrame())
    {
        // The order matters: StartPress prepares the press state, and the deselect step precedes
        // PressOn so that it cannot undo a selection made by a pointer-down handler.
        StartPress(pointerEvent);
        DeselectIfSelectionChanged(currentOverGo, pointerEvent);
        PressOn(pointerEvent, currentOverGo);
    }

    if (data->ReleasedThisFrame())
    {
        ReleaseOver(pointerEvent, currentOverGo);
        // When the object underneath is not the one recorded as entered, hover is rebuilt in two
        // passes, first to nothing and then to that object.
        if (!Object::op_Equality(currentOverGo, pointerEvent->get_pointerEnter()))
        {
            HandlePointerExitAndEnter(pointerEvent, nullptr);
            HandlePointerExitAndEnter(pointerEvent, currentOverGo);
        }
    }
}

namespace
{
using S = StandaloneInputModule;
constexpr const char* kNamespace = "VorlaEngine.EventSystems";
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

UI::Detail::EnumMember<S::InputMode> s_InputModes[] = {{"Mouse", S::InputMode::Mouse},
                                                       {"Buttons", S::InputMode::Buttons}};
// The slash in the name marks InputMode as nested in StandaloneInputModule. Within this file the
// enum is registered before the class, because initializers run in the order written.
Managed::Class* const s_InputMode =
    UI::Detail::RegisterEnum(kNamespace, "StandaloneInputModule/InputMode", s_InputModes);

// Each SerializeField attribute applies to the field registered just before it, so a field
// inserted between the two would take the attribute over. The repeat time and the mouse positions
// carry none, being working state.
Managed::Class* const s_StandaloneInputModule =
    Managed::ClassBuilder<S>(UI::kUIImage, kNamespace, "StandaloneInputModule")
        .Parent<PointerInputModule>()
        .Field<&S::m_NextAction>("m_NextAction", Managed::kFieldPrivate)
        .Field<&S::m_LastMousePosition>("m_LastMousePosition", Managed::kFieldPrivate)
        .Field<&S::m_MousePosition>("m_MousePosition", Managed::kFieldPrivate)
        .Field<&S::m_HorizontalAxis>("m_HorizontalAxis", Managed::kFieldPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_VerticalAxis>("m_VerticalAxis", Managed::kFieldPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_SubmitButton>("m_SubmitButton", Managed::kFieldPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_CancelButton>("m_CancelButton", Managed::kFieldPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_InputActionsPerSecond>("m_InputActionsPerSecond", Managed::kFieldPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_AllowActivationOnMobileDevice>("m_AllowActivationOnMobileDevice", Managed::kFieldPrivate)
        .Attribute<SerializeField>()
        .Constructor<&S::Construct>()
        .Method<&S::get_inputMode>("get_inputMode")
        .Method<&S::get_allowActivationOnMobileDevice>("get_allowActivationOnMobileDevice")
        .Method<&S::set_allowActivationOnMobileDevice>("set_allowActivationOnMobileDevice")
        .Method<&S::get_inputActionsPerSecond>("get_inputActionsPerSecond")
        .Method<&S::set_inputActionsPerSecond>("set_inputActionsPerSecond")
        .Method<&S::get_horizontalAxis>("get_horizontalAxis")
        .Method<&S::set_horizontalAxis>("set_horizontalAxis")
        .Method<&S::get_verticalAxis>("get_verticalAxis")
        .Method<&S::set_verticalAxis>("set_verticalAxis")
        .Method<&S::get_submitButton>("get_submitButton")
        .Method<&S::set_submitButton>("set_submitButton")
        .Method<&S::get_cancelButton>("get_cancelButton")
        .Method<&S::set_cancelButton>("set_cancelButton")
        .Method<&S::UpdateModule>("UpdateModule", kVirtual)
        .Method<&S::IsModuleSupported>("IsModuleSupported", kVirtual)
        .Method<&S::ShouldActivateModule>("ShouldActivateModule", kVirtual)
        .Method<&S::ActivateModule>("ActivateModule", kVirtual)
        .Method<&S::DeactivateModule>("DeactivateModule", kVirtual)
        .Method<&S::Process>("Process", kVirtual)
        .Method<&S::SendUpdateEventToSelectedObject>("SendUpdateEventToSelectedObject", Managed::kMethodPrivate)
        .Method<&S::SendMoveEventToSelectedObject>("SendMoveEventToSelectedObject", Managed::kMethodPrivate)
        .Method<&S::AllowMoveEventProcessing>("AllowMoveEventProcessing", Managed::kMethodPrivate)
        .Method<&S::GetRawMoveVector>("GetRawMoveVector", Managed::kMethodPrivate)
        .Method<&S::SendSubmitEventToSelectedObject>("SendSubmitEventToSelectedObject", Managed::kMethodPrivate)
        .Method<&S::ProcessMouseEvent>("ProcessMouseEvent", Managed::kMethodPrivate)
        .Method<&S::UseMouse>("UseMouse", Managed::kMethodPrivate)
        .Method<&S::ProcessMousePress>("ProcessMousePress", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine::EventSystems
