/*
 * Turns mouse and touch input into pointer data and sends the matching pointer, click and drag
 * events. The two Get...PointerEventData methods for touch and mouse find or create a record by id
 * in m_PointerData, update its position and raycast, and report what was pressed or released.
 * StartPress and PressOn then open a press, ProcessMove and ProcessDrag follow the movement, and
 * ReleaseOver ends it. These steps communicate only through the fields of the pointer data, so
 * their order matters. The managed classes are registered at the end.
 */
#include "ScriptAPI/UI/EventSystems/PointerInputModule.h"

#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/ExecuteEvents.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UITexts.h"

#include <string>

namespace VorlaEngine::EventSystems
{
using Press = PointerEventData::FramePressState;
using Button = PointerEventData::InputButton;

namespace
{
// False for null and for a destroyed object, which a plain pointer test would let through.
// Handlers can destroy objects between two events, so targets are tested again before use.
bool Alive(const Object* object)
{
    return Object::op_Implicit(object);
}
} // namespace

// PressedThisFrame is true on a new object until SetButtonState stores a real state, and
// buttonData is null until then.
MouseButtonEventData* MouseButtonEventData::New()
{
    auto* data = reinterpret_cast<MouseButtonEventData*>(Managed::NewObject(Managed::ClassOf<MouseButtonEventData>()));
    data->buttonState = Press::Pressed;
    data->buttonData = nullptr;
    return data;
}

// PressedAndReleased satisfies this test and ReleasedThisFrame alike, so a click that fits in one
// frame is handled as a press and then a release.
bool MouseButtonEventData::PressedThisFrame() const
{
    return buttonState == Press::Pressed || buttonState == Press::PressedAndReleased;
}

bool MouseButtonEventData::ReleasedThisFrame() const
{
    return buttonState == Press::Released || buttonState == Press::PressedAndReleased;
}

// Always comes with its own event data, so the loops in MouseState can read m_EventData without a
// null test.
ButtonState* ButtonState::New(Button button)
{
    auto* state = reinterpret_cast<ButtonState*>(Managed::NewObject(Managed::ClassOf<ButtonState>()));
    state->m_Button = button;
    state->m_EventData = MouseButtonEventData::New();
    return state;
}

MouseState* MouseState::New()
{
    auto* state = reinterpret_cast<MouseState*>(Managed::NewObject(Managed::ClassOf<MouseState>()));
    state->m_TrackedButtons = Managed::NewList<ButtonState*>();
    return state;
}

// Looks only at buttons already in the list. With none tracked yet the answer is false.
bool MouseState::AnyPressesThisFrame()
{
    for (int32_t i = 0; i < m_TrackedButtons->Count(); ++i)
    {
        if ((*m_TrackedButtons)[i]->m_EventData->PressedThisFrame())
        {
            return true;
        }
    }
    return false;
}

bool MouseState::AnyReleasesThisFrame()
{
    for (int32_t i = 0; i < m_TrackedButtons->Count(); ++i)
    {
        if ((*m_TrackedButtons)[i]->m_EventData->ReleasedThisFrame())
        {
            return true;
        }
    }
    return false;
}

// Searches in order and adds the button on first request, so the result is never null and each
// button has one entry. With three buttons in use a linear search is enough.
ButtonState* MouseState::GetButtonState(Button button)
{
    for (int32_t i = 0; i < m_TrackedButtons->Count(); ++i)
    {
        ButtonState* state = (*m_TrackedButtons)[i];
        if (state->m_Button == button)
        {
            return state;
        }
    }
    ButtonState* state = ButtonState::New(button);
    m_TrackedButtons->Add(state);
    return state;
}

// Overwrites the existing entry in place, so a ButtonState obtained earlier shows the new values
// too. The pointer data is kept by reference, not copied.
void MouseState::SetButtonState(Button button, Press stateForMouseButton, PointerEventData* data)
{
    ButtonState* state = GetButtonState(button);
    state->m_EventData->buttonState = stateForMouseButton;
    state->m_EventData->buttonData = data;
}

void PointerInputModule::Construct(PointerInputModule* self)
{
    BaseInputModule::Construct(self);
    self->m_PointerData = Managed::NewDictionary<int32_t, PointerEventData*>();
    self->m_MouseState = MouseState::New();
}

// Creates whatever is still missing and leaves existing state alone, so it can be called
// repeatedly. The raycast list is not made in Construct but here.
void PointerInputModule::EnsureState()
{
    if (m_PointerData == nullptr)
    {
        m_PointerData = Managed::NewDictionary<int32_t, PointerEventData*>();
    }
    if (m_MouseState == nullptr)
    {
        m_MouseState = MouseState::New();
    }
    if (m_RaycastResultCache == nullptr)
    {
        m_RaycastResultCache = Managed::NewList<RaycastResult>();
    }
}

// Returns true only when a new record was made. False covers both an existing record and, with
// create off, an unknown id, in which case data becomes null.
bool PointerInputModule::GetPointerData(int32_t id, PointerEventData*& data, bool create)
{
    EnsureState();
    if (PointerEventData** found = m_PointerData->Find(id))
    {
        data = *found;
        return false;
    }
    if (!create)
    {
        data = nullptr;
        return false;
    }
    data = PointerEventData::New(get_eventSystem());
    // The id has to be set on the record as well as used as the key, because RemovePointerData
    // reads it back to find the entry.
    data->set_pointerId(id);
    m_PointerData->Add(id, data);
    return true;
}

// Removes by id, not by identity: whichever record is stored under that id goes. The data must not
// be null.
void PointerInputModule::RemovePointerData(PointerEventData* data)
{
    EnsureState();
    m_PointerData->Remove(data->get_pointerId());
}

// A pure lookup: an unknown id gives null and adds nothing to the table.
PointerEventData* PointerInputModule::GetLastPointerEventData(int32_t id)
{
    PointerEventData* data = nullptr;
    GetPointerData(id, data, false);
    return data;
}

// Finds or creates the finger's record, brings it up to date and raycasts at its position. Both
// flags can be true at once, for example when a touch is first seen in its Ended phase. The record
// stays in the table after a release until RemovePointerData is called.
PointerEventData* PointerInputModule::GetTouchPointerEventData(Touch input, bool& pressed, bool& released)
{
    PointerEventData* data = nullptr;
    const bool created = GetPointerData(input.get_fingerId(), data, true);
    data->Reset();
    const TouchPhase phase = input.get_phase();
    // A record just created counts as a press whatever the phase, so a finger whose Began was not
    // seen, or whose record was dropped by ClearSelection, still starts with a press.
    pressed = created || phase == TouchPhase::Began;
    released = phase == TouchPhase::Canceled || phase == TouchPhase::Ended;
    if (created)
    {
        data->set_position(input.get_position());
    }
    // Must come before the position is replaced. A finger moving from (100, 200) to (103, 204)
    // gets the delta (3, 4); a new press gets zero, so a reused finger id does not jump from its
    // old place.
    data->set_delta(pressed ? Vector2::zero() : input.get_position() - data->get_position());
    data->set_position(input.get_position());
    data->set_button(Button::Left);
    // Runs after the position is set, since the raycast is made for this pointer's place.
    // GetPointerData has already made sure that the list exists.
    get_eventSystem()->RaycastAll(data, m_RaycastResultCache);
    data->set_pointerCurrentRaycast(FindFirstRaycast(m_RaycastResultCache));
    // The list is shared by touch and mouse, so it is emptied after each use. The chosen hit was
    // stored by value and is not affected.
    m_RaycastResultCache->Clear();
    return data;
}

// Updates the left button's record in full, with a single raycast, and copies the shared part to
// the other two, since all three buttons sit on one cursor. The returned MouseState is the same
// object on every call and is overwritten by the next one.
MouseState* PointerInputModule::GetMousePointerEventData()
{
    PointerEventData* left = nullptr;
    const bool created = GetPointerData(kMouseLeftId, left, true);
    left->Reset();
    const Vector2 mousePosition = Vector2(Input::get_mousePosition());
    if (created)
    {
        // Makes the first delta zero instead of the distance from the origin.
        left->set_position(mousePosition);
    }
    left->set_delta(mousePosition - left->get_position());
    left->set_position(mousePosition);
    left->set_scrollDelta(Input::get_mouseScrollDelta());
    left->set_button(Button::Left);
    get_eventSystem()->RaycastAll(left, m_RaycastResultCache);
    left->set_pointerCurrentRaycast(FindFirstRaycast(m_RaycastResultCache));
    m_RaycastResultCache->Clear();

    PointerEventData* right = nullptr;
    GetPointerData(kMouseRightId, right, true);
    // Needs the left record complete, raycast included. No test for a new record is needed here,
    // because position and delta are both overwritten.
    CopyFromTo(left, right);
    right->set_button(Button::Right);

    PointerEventData* middle = nullptr;
    GetPointerData(kMouseMiddleId, middle, true);
    CopyFromTo(left, middle);
    middle->set_button(Button::Middle);

    // The button numbers 0, 1 and 2 match the values of InputButton.
    m_MouseState->SetButtonState(Button::Left, StateForMouseButton(0), left);
    m_MouseState->SetButtonState(Button::Right, StateForMouseButton(1), right);
    m_MouseState->SetButtonState(Button::Middle, StateForMouseButton(2), middle);
    return m_MouseState;
}

// Copies only what belongs to the cursor. Press position, pressed object, drag object and click
// count stay out, because each button has its own press; copying them would let a left drag
// disturb a right one.
void PointerInputModule::CopyFromTo(PointerEventData* from, PointerEventData* to)
{
    to->set_position(from->get_position());
    to->set_delta(from->get_delta());
    to->set_scrollDelta(from->get_scrollDelta());
    to->set_pointerCurrentRaycast(from->get_pointerCurrentRaycast());
    to->set_pointerEnter(from->get_pointerEnter());
    to->set_worldPosition(from->get_worldPosition());
    to->set_worldNormal(from->get_worldNormal());
}

Press PointerInputModule::StateForMouseButton(int32_t buttonId)
{
    const bool down = Input::GetMouseButtonDown(buttonId);
    const bool up = Input::GetMouseButtonUp(buttonId);
    // Tested first, since either of the single tests below would also match and lose one of the
    // two edges.
    if (down && up)
    {
        return Press::PressedAndReleased;
    }
    if (down)
    {
        return Press::Pressed;
    }
    if (up)
    {
        return Press::Released;
    }
    return Press::NotChanged;
}

// Compares squared lengths to avoid a square root. With a threshold of 10, moving from (100, 100)
// to (106, 108) gives 36 + 64 = 100, which starts the drag; (105, 105) gives 50 and does not.
bool PointerInputModule::ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold)
{
    if (!useDragThreshold)
    {
        return true;
    }
    return (pressPos - currentPos).sqrMagnitude() >= threshold * threshold;
}

// Passes on the object under the pointer now, so the raycast must be refreshed before this is
// called.
void PointerInputModule::ProcessMove(PointerEventData* pointerEvent)
{
    HandlePointerExitAndEnter(pointerEvent, pointerEvent->get_pointerCurrentRaycast().get_gameObject());
}

// Starts a drag once the pointer has moved far enough and then sends a drag event for each call in
// which it moved. The frame that starts the drag also sends the first drag event.
void PointerInputModule::ProcessDrag(PointerEventData* pointerEvent)
{
    if (!pointerEvent->IsPointerMoving())
    {
        return;
    }
    GameObject* drag = pointerEvent->get_pointerDrag();
    if (Alive(drag) && !pointerEvent->get_dragging() &&
        ShouldStartDrag(pointerEvent->get_pressPosition(), pointerEvent->get_position(),
                        static_cast<float>(get_eventSystem()->get_pixelDragThreshold()),
                        pointerEvent->get_useDragThreshold()))
    {
        // The handler still sees dragging as false; the flag is set once it returns.
        ExecuteEvents::Execute(drag, pointerEvent, ExecuteEvents::get_beginDragHandler());
        pointerEvent->set_dragging(true);
    }
    // The handlers above may have changed the data.
    drag = pointerEvent->get_pointerDrag();
    if (pointerEvent->get_dragging() && Alive(drag))
    {
        // Dragging something other than the pressed object cancels the press, as when a button
        // inside a scrolling list is dragged: the button gets its pointer-up now, and clearing the
        // eligibility keeps ReleaseOver from clicking it.
        if (!Object::op_Equality(pointerEvent->get_pointerPress(), drag))
        {
            ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent,
                                   ExecuteEvents::get_pointerUpHandler());
            pointerEvent->set_eligibleForClick(false);
            pointerEvent->set_pointerPress(nullptr);
            pointerEvent->set_rawPointerPress(nullptr);
        }
        ExecuteEvents::Execute(drag, pointerEvent, ExecuteEvents::get_dragHandler());
    }
}

// Resets the fields of a new press and records where it began. It belongs before PressOn, whose
// handlers may change these values, for example by turning the drag threshold off.
void PointerInputModule::StartPress(PointerEventData* pointerEvent)
{
    pointerEvent->set_eligibleForClick(true);
    pointerEvent->set_delta(Vector2::zero());
    pointerEvent->set_dragging(false);
    pointerEvent->set_useDragThreshold(true);
    pointerEvent->set_pressPosition(pointerEvent->get_position());
    pointerEvent->set_pointerPressRaycast(pointerEvent->get_pointerCurrentRaycast());
}

// Chooses the pressed object, counts the click and looks up the drag handler. The count has to be
// settled first, because the setters that follow overwrite the last press and the click time it is
// based on.
void PointerInputModule::PressOn(PointerEventData* pointerEvent, GameObject* currentOverGo)
{
    GameObject* newPressed =
        ExecuteEvents::ExecuteHierarchy(currentOverGo, pointerEvent, ExecuteEvents::get_pointerDownHandler());
    // Nothing took the pointer-down, so the click handler becomes the pressed object. Otherwise an
    // object that handles only clicks could not match in ReleaseOver.
    if (newPressed == nullptr)
    {
        newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
    }
    const float time = Time::get_unscaledTime();
    if (Object::op_Equality(newPressed, pointerEvent->get_lastPress()))
    {
        const float diffTime = time - pointerEvent->get_clickTime();
        // Presses on one object at 10.0, 10.2 and 10.6 seconds count 1, 2 and 1: the gap of 0.2 is
        // below 0.3, the gap of 0.4 is not. The time is unscaled, so slowing or pausing the game
        // does not change it.
        pointerEvent->set_clickCount(diffTime < 0.3f ? pointerEvent->get_clickCount() + 1 : 1);
    }
    else
    {
        pointerEvent->set_clickCount(1);
    }
    pointerEvent->set_pointerPress(newPressed);
    pointerEvent->set_rawPointerPress(currentOverGo);
    pointerEvent->set_clickTime(time);

    pointerEvent->set_pointerDrag(ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo));
    if (Alive(pointerEvent->get_pointerDrag()))
    {
        // Sent at the press, before any movement, so the handler can prepare or clear
        // useDragThreshold, in which case ProcessDrag starts on the first movement.
        ExecuteEvents::Execute(pointerEvent->get_pointerDrag(), pointerEvent,
                               ExecuteEvents::get_initializePotentialDrag());
    }
}

// Sends pointer-up, then a click or a drop but not both, then end-drag, and finally clears the
// press and drag fields. The pressed and dragged objects are read again for each event because a
// handler may have changed them.
void PointerInputModule::ReleaseOver(PointerEventData* pointerEvent, GameObject* currentOverGo)
{
    ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::get_pointerUpHandler());
    GameObject* pointerUpHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
    // A click needs the release to resolve to the same object that took the press, and a press not
    // cancelled by a drag. Moving off a button before releasing therefore gives no click.
    if (Object::op_Equality(pointerEvent->get_pointerPress(), pointerUpHandler) && pointerEvent->get_eligibleForClick())
    {
        ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent,
                               ExecuteEvents::get_pointerClickHandler());
    }
    else if (Alive(pointerEvent->get_pointerDrag()))
    {
        ExecuteEvents::ExecuteHierarchy(currentOverGo, pointerEvent, ExecuteEvents::get_dropHandler());
    }
    pointerEvent->set_eligibleForClick(false);
    // Moves the pressed object into lastPress, which the next PressOn needs to recognise a double
    // click.
    pointerEvent->set_pointerPress(nullptr);
    pointerEvent->set_rawPointerPress(nullptr);
    // End-drag goes out only if a drag really began, so it pairs with begin-drag. The drag object
    // and the flag are cleared afterwards, so the handler can still read both.
    if (Alive(pointerEvent->get_pointerDrag()) && pointerEvent->get_dragging())
    {
        ExecuteEvents::Execute(pointerEvent->get_pointerDrag(), pointerEvent, ExecuteEvents::get_endDragHandler());
    }
    pointerEvent->set_dragging(false);
    pointerEvent->set_pointerDrag(nullptr);
}

// An id without a record answers false and does not create one.
bool PointerInputModule::IsPointerOverGameObject(int32_t pointerId)
{
    PointerEventData* data = GetLastPointerEventData(pointerId);
    return data != nullptr && Alive(data->get_pointerEnter());
}

// Makes every pointer leave what it is over, forgets all pointers and clears the selection. The
// records are dropped only after the exits, which need them.
void PointerInputModule::ClearSelection()
{
    EnsureState();
    BaseEventData* baseEventData = GetBaseEventData();
    // A handler may change the table: walk a copy of its values.
    Managed::List<PointerEventData*>* pointers = Managed::NewList<PointerEventData*>();
    m_PointerData->ForEach([&](int32_t, PointerEventData* data) { pointers->Add(data); });
    for (int32_t i = 0; i < pointers->Count(); ++i)
    {
        if ((*pointers)[i] != nullptr)
        {
            HandlePointerExitAndEnter((*pointers)[i], nullptr);
        }
    }
    // The next input under any id starts with a new record, without press, drag or click count
    // from before.
    m_PointerData->Clear();
    get_eventSystem()->SetSelectedGameObject(nullptr, baseEventData);
}

// Only removes a selection; choosing the new one is left to the caller. Pressing a child of the
// selected object keeps the selection if its select handler resolves to that object, while
// pressing something without a handler clears it.
void PointerInputModule::DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData* pointerEvent)
{
    GameObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    if (!Object::op_Equality(selectHandler, get_eventSystem()->get_currentSelectedGameObject()))
    {
        get_eventSystem()->SetSelectedGameObject(nullptr, pointerEvent);
    }
}

Managed::String* PointerInputModule::ToString()
{
    EnsureState();
    // Uses the class of the actual object, so a derived module prints its own name.
    std::string text = std::string(UI::Texts::kPointerInputLabel) +
                       Managed::GetClassFullName(Managed::GetObjectClass(reinterpret_cast<Managed::Object*>(this))) +
                       "\n\n";
    m_PointerData->ForEach(
        [&](int32_t id, PointerEventData* data)
        {
            if (data == nullptr)
            {
                return;
            }
            text += UI::Texts::kPointerLabel + std::to_string(id) + "\n";
            text += Managed::ToUtf8(data->ToString()) + "\n";
        });
    return Managed::NewString(text);
}

namespace
{
using P = PointerInputModule;
constexpr const char* kNamespace = "VorlaEngine.EventSystems";
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
// Managed protected and virtual: derived managed modules may override these, while outside callers
// cannot reach them.
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

// Registered as types nested in PointerInputModule, which the slash in the name expresses. The
// field order and names are what managed code sees.
Managed::Class* const s_MouseButtonEventData =
    Managed::ClassBuilder<MouseButtonEventData>(UI::kUIImage, kNamespace, "PointerInputModule/MouseButtonEventData")
        .Field<&MouseButtonEventData::buttonState>("buttonState")
        .Field<&MouseButtonEventData::buttonData>("buttonData")
        .Method<&MouseButtonEventData::PressedThisFrame>("PressedThisFrame")
        .Method<&MouseButtonEventData::ReleasedThisFrame>("ReleasedThisFrame")
        .Register();

Managed::Class* const s_ButtonState =
    Managed::ClassBuilder<ButtonState>(UI::kUIImage, kNamespace, "PointerInputModule/ButtonState")
        .Field<&ButtonState::m_Button>("m_Button", Managed::kFieldPrivate)
        .Field<&ButtonState::m_EventData>("m_EventData", Managed::kFieldPrivate)
        .Method<&ButtonState::get_button>("get_button")
        .Method<&ButtonState::set_button>("set_button")
        .Method<&ButtonState::get_eventData>("get_eventData")
        .Method<&ButtonState::set_eventData>("set_eventData")
        .Register();

Managed::Class* const s_MouseState =
    Managed::ClassBuilder<MouseState>(UI::kUIImage, kNamespace, "PointerInputModule/MouseState")
        .Field<&MouseState::m_TrackedButtons>("m_TrackedButtons", Managed::kFieldPrivate)
        .Method<&MouseState::AnyPressesThisFrame>("AnyPressesThisFrame")
        .Method<&MouseState::AnyReleasesThisFrame>("AnyReleasesThisFrame")
        .Method<&MouseState::GetButtonState>("GetButtonState")
        .Method<&MouseState::SetButtonState>("SetButtonState")
        .Register();

// Literal constants live in static storage.
int32_t s_MouseLeftId = P::kMouseLeftId;
// StaticField takes an address, so each constant needs a real variable holding its value.
int32_t s_MouseRightId = P::kMouseRightId;
int32_t s_MouseMiddleId = P::kMouseMiddleId;
int32_t s_FakeTouchesId = P::kFakeTouchesId;
constexpr uint32_t kConstant = Managed::kFieldPublic | Managed::kFieldLiteral;

// Marked abstract, so managed code can only create derived modules, whose constructors are
// expected to run Construct. Access flags are given per method: those without a public flag are
// for derived modules, and ShouldStartDrag is private.
Managed::Class* const s_PointerInputModule =
    Managed::ClassBuilder<P>(UI::kUIImage, kNamespace, "PointerInputModule")
        .Parent<BaseInputModule>()
        .Abstract()
        .StaticField<int32_t>("kMouseLeftId", &s_MouseLeftId, kConstant)
        .StaticField<int32_t>("kMouseRightId", &s_MouseRightId, kConstant)
        .StaticField<int32_t>("kMouseMiddleId", &s_MouseMiddleId, kConstant)
        .StaticField<int32_t>("kFakeTouchesId", &s_FakeTouchesId, kConstant)
        .Field<&P::m_PointerData>("m_PointerData", Managed::kFieldFamily)
        .Field<&P::m_MouseState>("m_MouseState", Managed::kFieldPrivate)
        .Constructor<&P::Construct>()
        .Method<&P::GetPointerData>("GetPointerData", Managed::kMethodFamily)
        .Method<&P::RemovePointerData>("RemovePointerData", Managed::kMethodFamily)
        .Method<&P::GetLastPointerEventData>("GetLastPointerEventData", Managed::kMethodFamily)
        .Method<&P::GetTouchPointerEventData>("GetTouchPointerEventData", Managed::kMethodFamily)
        .Method<&P::GetMousePointerEventData>("GetMousePointerEventData", kFamilyVirtual)
        .Method<&P::ProcessMove>("ProcessMove", kFamilyVirtual)
        .Method<&P::ProcessDrag>("ProcessDrag", kFamilyVirtual)
        .Method<&P::CopyFromTo>("CopyFromTo", Managed::kMethodFamily)
        .Method<&P::StateForMouseButton>("StateForMouseButton", Managed::kMethodFamily)
        .Method<&P::ShouldStartDrag>("ShouldStartDrag", Managed::kMethodPrivate)
        .Method<&P::IsPointerOverGameObject>("IsPointerOverGameObject", kVirtual)
        .Method<&P::ClearSelection>("ClearSelection", Managed::kMethodFamily)
        .Method<&P::DeselectIfSelectionChanged>("DeselectIfSelectionChanged", Managed::kMethodFamily)
        .Method<&P::ToString>("ToString", kVirtual)
        .Register();
} // namespace
} // namespace VorlaEngine::EventSystems
