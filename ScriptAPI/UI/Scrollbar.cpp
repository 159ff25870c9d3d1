/*
 * Turns pointer, move and property input into one stored value and draws it by placing the
 * handle's anchors inside its parent rectangle. Drags, paging, move steps and the public setter
 * meet in Set, which clamps the value, redraws through UpdateVisuals and raises the change event.
 * The track is the handle's parent, cached by UpdateCachedReferences, so it has to be looked up
 * before drawing or dragging has an effect. One flag, isPointerDownAndNotDragging, links the
 * pointer handlers to the paging coroutine: a press sets it, and a release or the start of a drag
 * ends the loop. The static objects at the end register the types with the managed runtime by
 * name.
 */
#include "ScriptAPI/UI/Scrollbar.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/RectTransformUtility.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/EventSystems/InterfaceOperation.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "ScriptAPI/UI/UIImage.h"

#include <cmath>

namespace VorlaEngine::UI
{
using EventSystems::AxisEventData;
using EventSystems::MoveDirection;
using EventSystems::PointerEventData;

namespace
{
// Leaves it to the engine's own conversion whether an object counts as present, where a pointer
// comparison would only rule out null.
bool Exists(VorlaEngine::Object* object)
{
    return VorlaEngine::Object::op_Implicit(object);
}

// Axis 0 writes x and any other axis writes y, matching the numbering of Scrollbar::Axis.
void SetComponent(Vector2& v, int32_t axis, float value)
{
    (axis == 0 ? v.x : v.y) = value;
}
} // namespace

// The base part is constructed first. With these defaults the movement is 1.0 * (1 - 0.2) = 0.8,
// so a new bar shows its handle across the last fifth of the track, from 0.8 to 1.
void Scrollbar::Construct(Scrollbar* self)
{
    Selectable::Construct(self);
    self->m_Direction = Direction::LeftToRight;
    self->m_Value = 1.0f;
    self->m_Size = 0.2f;
    self->m_OnValueChanged = Events::NewEvent<ScrollEvent>();
}

void Scrollbar::set_handleRect(RectTransform* value)
{
    if (SetPropertyUtility::SetClass(m_HandleRect, value))
    {
        // The track must be looked up before drawing, since UpdateVisuals places the handle only
        // when it has both the handle and its parent.
        UpdateCachedReferences();
        UpdateVisuals();
    }
}

void Scrollbar::set_direction(Direction value)
{
    if (SetPropertyUtility::SetStruct(m_Direction, value))
    {
        UpdateVisuals();
    }
}

// Rounds the stored value to the nearest of the evenly spaced steps without altering m_Value. With
// 5 steps there are 4 gaps, so a stored 0.3 becomes round(1.2) / 4 = 0.25. One step or fewer means
// no rounding, which also keeps the divisor from being zero.
float Scrollbar::get_value()
{
    if (m_NumberOfSteps <= 1)
    {
        return m_Value;
    }
    const float steps = float(m_NumberOfSteps - 1);
    return std::round(m_Value * steps) / steps;
}

void Scrollbar::set_size(float value)
{
    // The size is clamped before it is compared, so asking for 1.5 when the size is already 1
    // changes nothing. A new size redraws the handle but sends no value event.
    if (SetPropertyUtility::SetStruct(m_Size, Mathf::Clamp01(value)))
    {
        UpdateVisuals();
    }
}

void Scrollbar::set_numberOfSteps(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_NumberOfSteps, value))
    {
        // Passing the stored value through Set again lets a new rounding take effect: a stored 0.3
        // with 3 steps reads as round(0.6) / 2 = 0.5, which differs from 0.3, so the listeners
        // receive 0.5.
        Set(m_Value, true);
        // Set returns without drawing when the stored value and the rounded one agree, as they do
        // once rounding is switched off, so the handle is redrawn here in any case.
        UpdateVisuals();
    }
}

// Stores the clamped but unrounded input, then judges by the rounded reading whether there is
// anything to show. With 3 steps and a stored 0.5, an input of 0.6 still reads as 0.5, so neither
// a redraw nor an event follows although m_Value now holds 0.6. Listeners are given the rounded
// value, after the handle has moved.
void Scrollbar::Set(float input, bool sendCallback)
{
    const float previous = m_Value;
    m_Value = Mathf::Clamp01(input);
    if (previous == get_value())
    {
        return;
    }
    UpdateVisuals();
    if (sendCallback && m_OnValueChanged != nullptr)
    {
        m_OnValueChanged->Invoke(get_value());
    }
}

// Caches the handle's parent as the track, or null when there is no handle, no parent or no
// RectTransform on the parent. The cache reflects the parent at the time of this call, so it is
// renewed when the handle is replaced and on every enable.
void Scrollbar::UpdateCachedReferences()
{
    Transform* parent = Exists(m_HandleRect) ? m_HandleRect->get_parent() : nullptr;
    m_ContainerRect = parent != nullptr ? parent->GetComponent<RectTransform>() : nullptr;
}

// Places the handle through its anchors, as fractions of the track, so the layout follows the
// track's size. The value covers only the room the handle leaves free: with value 0.25 and size
// 0.2 the movement is 0.25 * 0.8 = 0.2 and the handle spans 0.2 to 0.4, or 0.6 to 0.8 when the
// direction is reversed.
void Scrollbar::UpdateVisuals()
{
    // The old claim on the handle is dropped before the early returns, so a handle that is not
    // placed by this call is not left marked as driven.
    m_Tracker.Clear();
    if (!Exists(m_ContainerRect) || !Exists(m_HandleRect))
    {
        return;
    }
    const float movement = get_value() * (1.0f - m_Size);
    // A NaN value or size would reach the anchors; the handle stays where it was.
    if (!std::isfinite(movement) || !std::isfinite(m_Size))
    {
        return;
    }
    m_Tracker.Add(this, m_HandleRect, DrivenTransformProperties::All);
    const int32_t axis = int32_t(get_axis());
    // Starting from the full 0 to 1 range leaves the handle stretched over the whole track across
    // the bar; only the component along the bar's axis is overwritten below.
    Vector2 anchorMin{0, 0};
    Vector2 anchorMax{1, 1};
    if (get_reverseValue())
    {
        SetComponent(anchorMin, axis, 1.0f - movement - m_Size);
        SetComponent(anchorMax, axis, 1.0f - movement);
    }
    else
    {
        SetComponent(anchorMin, axis, movement);
        SetComponent(anchorMax, axis, movement + m_Size);
    }
    m_HandleRect->set_anchorMin(anchorMin);
    m_HandleRect->set_anchorMax(anchorMax);
}

// The common gate for pressing, beginning a drag and dragging. The null test comes first because
// the button is read from the event data at the end.
bool Scrollbar::MayDrag(PointerEventData* eventData)
{
    return eventData != nullptr && IsActive() && IsInteractable() &&
           eventData->get_button() == PointerEventData::InputButton::Left;
}

void Scrollbar::OnBeginDrag(PointerEventData* eventData)
{
    // Cleared ahead of the checks, so paging stops as soon as a drag begins, even one this bar
    // then declines to follow.
    isPointerDownAndNotDragging = false;
    if (!MayDrag(eventData) || !Exists(m_ContainerRect))
    {
        return;
    }
    // The offset remembers where on the handle it was grabbed, measured from the handle's centre,
    // so the handle does not jump to the pointer. It stays zero when the drag starts beside the
    // handle, which then centres itself on the pointer.
    m_Offset = Vector2{0, 0};
    Vector2 localMousePos;
    if (Exists(m_HandleRect) &&
        RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->get_position(),
                                                           eventData->get_enterEventCamera()) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->get_position(),
                                                                 eventData->get_pressEventCamera(), &localMousePos))
    {
        const Vector2 centre = m_HandleRect->get_rect().center();
        m_Offset = Vector2{localMousePos.x - centre.x, localMousePos.y - centre.y};
    }
}

void Scrollbar::OnDrag(PointerEventData* eventData)
{
    if (MayDrag(eventData) && Exists(m_ContainerRect))
    {
        UpdateDrag(eventData);
    }
}

// Converts the pointer position into a value by working out where the handle's lower edge would
// lie in the track. With a track 200 wide, size 0.2, no extra sizeDelta and the wanted centre at
// 100, the handle is 40 wide, its edge is at 80, the free room is 160 and the value is 80 / 160 =
// 0.5. The button and both rectangles are tested here too, as the method is also registered on its
// own.
void Scrollbar::UpdateDrag(PointerEventData* eventData)
{
    if (eventData == nullptr || eventData->get_button() != PointerEventData::InputButton::Left ||
        !Exists(m_ContainerRect) || !Exists(m_HandleRect))
    {
        return;
    }
    Vector2 localCursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(m_ContainerRect, eventData->get_position(),
                                                                  eventData->get_pressEventCamera(), &localCursor))
    {
        return;
    }
    const Rect container = m_ContainerRect->get_rect();
    const Rect handle = m_HandleRect->get_rect();
    const Vector2 sizeDelta = m_HandleRect->get_sizeDelta();
    // Subtracting the container's x and y measures the wanted handle centre from the track's lower
    // corner instead of from its local origin.
    const float centreX = localCursor.x - m_Offset.x - container.x();
    const float centreY = localCursor.y - m_Offset.y - container.y();
    // Taking sizeDelta off the handle's width leaves the part spanned by its anchors. Those
    // anchors are what UpdateVisuals sets, so half of that span is the distance from the centre
    // back to the lower anchor.
    const float cornerX = centreX - (handle.width() - sizeDelta.x) * 0.5f;
    const float cornerY = centreY - (handle.height() - sizeDelta.y) * 0.5f;
    const float parentSize = get_axis() == Axis::Horizontal ? container.width() : container.height();
    const float remaining = parentSize * (1.0f - m_Size);
    // A handle that fills the track has no room to move, and the division below would be by zero.
    // Writing the test as a negation turns away NaN as well.
    if (!(remaining > 0.0f))
    {
        return;
    }
    // The edge is measured from the left or the bottom, so the two directions that grow the other
    // way take the complement: an edge ratio of 0.25 means a value of 0.75 there.
    switch (m_Direction)
    {
        case Direction::LeftToRight:
            Set(cornerX / remaining, true);
            break;
        case Direction::RightToLeft:
            Set(1.0f - cornerX / remaining, true);
            break;
        case Direction::BottomToTop:
            Set(cornerY / remaining, true);
            break;
        case Direction::TopToBottom:
            Set(1.0f - cornerY / remaining, true);
            break;
    }
}

void Scrollbar::OnPointerDown(PointerEventData* eventData)
{
    if (!MayDrag(eventData))
    {
        return;
    }
    // The base class handles selection and the pressed look before any paging starts.
    Selectable::OnPointerDown(eventData);
    // The flag has to be set before the routine runs, since its loop tests it first and would
    // otherwise end at once.
    isPointerDownAndNotDragging = true;
    if (Managed::Object* routine = ClickRepeat(eventData).ToObject())
    {
        m_PointerDownRepeat = StartCoroutine(reinterpret_cast<Enumerator*>(routine));
        // The scheduler frees the record when the routine ends; the routine ends itself once the
        // pointer is up or dragging, so the handle is given back at once.
        if (m_PointerDownRepeat != nullptr)
        {
            m_PointerDownRepeat->ReleaseCoroutine();
        }
    }
}

void Scrollbar::OnPointerUp(PointerEventData* eventData)
{
    Selectable::OnPointerUp(eventData);
    // ClickRepeat sees the cleared flag at its next loop test and ends itself; nothing stops the
    // routine from outside.
    isPointerDownAndNotDragging = false;
}

// Moves the value by one handle size on each pass while the pointer is held off the handle. Once
// the handle has come under the pointer the value rests, but the loop goes on until the flag is
// cleared.
Managed::Coroutine Scrollbar::ClickRepeat(PointerEventData* eventData)
{
    while (isPointerDownAndNotDragging)
    {
        Vector2 localMousePos;
        if (Exists(m_HandleRect) &&
            !RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->get_position(),
                                                                eventData->get_enterEventCamera()) &&
            RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->get_position(),
                                                                     eventData->get_pressEventCamera(), &localMousePos))
        {
            const float coordinate = get_axis() == Axis::Horizontal ? localMousePos.x : localMousePos.y;
            // The pointer's side is its sign in the handle's local space. On a left-to-right bar a
            // press to the left gives a negative coordinate and lowers the value, say from 0.5 to
            // 0.3 with size 0.2; on a reversed bar the same press raises it.
            const bool up = coordinate < 0 ? get_reverseValue() : !get_reverseValue();
            Set(up ? get_value() + m_Size : get_value() - m_Size, true);
        }
        co_yield reinterpret_cast<WaitForEndOfFrame*>(Managed::NewObject(Managed::ClassOf<WaitForEndOfFrame>()));
    }
}

// A move along the bar's axis changes the value only when no neighbour is found that way; with a
// neighbour, or across the axis, the base class moves the selection instead. A step is one gap
// between stops, or 0.1 without steps, and its sign is flipped for reversed directions so the
// handle travels the way of the key. An inactive or non-interactable bar leaves every move to the
// base class.
void Scrollbar::OnMove(AxisEventData* eventData)
{
    if (!IsActive() || !IsInteractable())
    {
        Selectable::OnMove(eventData);
        return;
    }
    const bool reverse = get_reverseValue();
    const bool horizontal = get_axis() == Axis::Horizontal;
    const float step = get_stepSize();
    switch (eventData->get_moveDir())
    {
        case MoveDirection::Left:
            if (horizontal && FindSelectableOnLeft() == nullptr)
            {
                Set(reverse ? get_value() + step : get_value() - step, true);
            }
            else
            {
                Selectable::OnMove(eventData);
            }
            break;
        case MoveDirection::Right:
            if (horizontal && FindSelectableOnRight() == nullptr)
            {
                Set(reverse ? get_value() - step : get_value() + step, true);
            }
            else
            {
                Selectable::OnMove(eventData);
            }
            break;
        case MoveDirection::Up:
            if (!horizontal && FindSelectableOnUp() == nullptr)
            {
                Set(reverse ? get_value() - step : get_value() + step, true);
            }
            else
            {
                Selectable::OnMove(eventData);
            }
            break;
        case MoveDirection::Down:
            if (!horizontal && FindSelectableOnDown() == nullptr)
            {
                Set(reverse ? get_value() + step : get_value() - step, true);
            }
            else
            {
                Selectable::OnMove(eventData);
            }
            break;
        default:
            break;
    }
}

// In automatic navigation a horizontal bar reports no left neighbour, which is what lets OnMove
// use the move to change the value. Other modes and vertical bars keep the base search, so an
// explicit link still takes the selection away.
Selectable* Scrollbar::FindSelectableOnLeft()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Horizontal)
    {
        return nullptr;
    }
    return Selectable::FindSelectableOnLeft();
}

// The counterpart for moves to the right; both ends of the axis have to answer null, or the bar
// could be stepped one way only.
Selectable* Scrollbar::FindSelectableOnRight()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Horizontal)
    {
        return nullptr;
    }
    return Selectable::FindSelectableOnRight();
}

// For vertical bars the same exception applies upwards, while a horizontal bar still navigates up
// to its neighbours.
Selectable* Scrollbar::FindSelectableOnUp()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Vertical)
    {
        return nullptr;
    }
    return Selectable::FindSelectableOnUp();
}

// Completes the vertical pair, so a downward move steps an automatic vertical bar.
Selectable* Scrollbar::FindSelectableOnDown()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Vertical)
    {
        return nullptr;
    }
    return Selectable::FindSelectableOnDown();
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData* eventData)
{
    if (eventData != nullptr)
    {
        // Without the threshold the handle follows the pointer from the start of the drag instead
        // of after a minimum distance.
        eventData->set_useDragThreshold(false);
    }
}

// Can turn the bar's layout along with its direction. The old axis and reversal are read before
// the setter because both are derived from m_Direction. Going from LeftToRight to TopToBottom
// changes both, so the axes are swapped first and the layout is then mirrored along the new,
// vertical axis.
void Scrollbar::SetDirection(Direction direction, bool includeRectLayouts)
{
    const Axis oldAxis = get_axis();
    const bool oldReverse = get_reverseValue();
    set_direction(direction);
    if (!includeRectLayouts)
    {
        return;
    }
    Transform* transform = get_transform();
    if (transform == nullptr || !Managed::IsInstanceOf(transform->AsObject(), Managed::ClassOf<RectTransform>()))
    {
        return;
    }
    auto* rect = static_cast<RectTransform*>(transform);
    if (get_axis() != oldAxis)
    {
        RectTransformUtility::FlipLayoutAxes(rect, true, true);
    }
    if (get_reverseValue() != oldReverse)
    {
        RectTransformUtility::FlipLayoutOnAxis(rect, int32_t(get_axis()), true, true);
    }
}

// The track is looked up first, then Set clamps the stored value without telling listeners. The
// final redraw is needed because Set returns early when the value is unchanged, which is the usual
// case here.
void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    UpdateCachedReferences();
    Set(m_Value, false);
    UpdateVisuals();
}

void Scrollbar::OnDisable()
{
    // Gives up the claim on the handle's transform while the bar is disabled; OnEnable takes it
    // again through UpdateVisuals.
    m_Tracker.Clear();
    Selectable::OnDisable();
}

void Scrollbar::OnRectTransformDimensionsChange()
{
    UpdateVisuals();
}

// Empty because the handle is redrawn at each change, which leaves no work for a canvas update;
// ICanvasElement still needs the method.
void Scrollbar::Rebuild(CanvasUpdate) {}

namespace
{
using T = Scrollbar;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

void ConstructScrollEvent(T::ScrollEvent* self)
{
    Events::VorlaEventFields::Construct(self);
}

// Pairs each value with the name it is registered under.
Detail::EnumMember<T::Direction> s_Directions[] = {{"LeftToRight", T::Direction::LeftToRight},
                                                   {"RightToLeft", T::Direction::RightToLeft},
                                                   {"BottomToTop", T::Direction::BottomToTop},
                                                   {"TopToBottom", T::Direction::TopToBottom}};
Managed::Class* const s_Direction = Detail::RegisterEnum("VorlaEngine.UI", "Scrollbar/Direction", s_Directions);

Detail::EnumMember<T::Axis> s_Axes[] = {{"Horizontal", T::Axis::Horizontal}, {"Vertical", T::Axis::Vertical}};
Managed::Class* const s_Axis = Detail::RegisterEnum("VorlaEngine.UI", "Scrollbar/Axis", s_Axes);

Managed::Class* const s_ScrollEvent =
    Managed::ClassBuilder<T::ScrollEvent>(kUIImage, "VorlaEngine.UI", "Scrollbar/ScrollEvent")
        .Parent<Events::VorlaEvent<float>>()
        .Serializable()
        .Constructor<&ConstructScrollEvent>()
        .Register();

// Each Attribute call applies to the field named just before it, so the handle, direction, value,
// size, steps and event are serialized, while the track, grab offset and paging state are runtime
// only. The casts on Set pick one overload each: the single-argument form is public and the one
// with the callback flag private.
Managed::Class* const s_Scrollbar =
    Managed::ClassBuilder<T>(kUIImage, "VorlaEngine.UI", "Scrollbar")
        .Parent<Selectable>()
        .Implements<EventSystems::IBeginDragHandler>()
        .Implements<EventSystems::IDragHandler>()
        .Implements<EventSystems::IInitializePotentialDragHandler>()
        .Implements<ICanvasElement>()
        .Field<&T::m_HandleRect>("m_HandleRect", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_Direction>("m_Direction", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_Value>("m_Value", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_Size>("m_Size", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_NumberOfSteps>("m_NumberOfSteps", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_OnValueChanged>("m_OnValueChanged", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_ContainerRect>("m_ContainerRect", kPrivate)
        .Field<&T::m_Offset>("m_Offset", kPrivate)
        .Field<&T::m_PointerDownRepeat>("m_PointerDownRepeat", kPrivate)
        .Field<&T::isPointerDownAndNotDragging>("isPointerDownAndNotDragging", kPrivate)
        .Constructor<&T::Construct>()
        .Method<&T::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<&T::OnDisable>("OnDisable", kFamilyVirtual)
        .Method<&T::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kFamilyVirtual)
        .Method<&T::FindSelectableOnLeft>("FindSelectableOnLeft", kVirtual)
        .Method<&T::FindSelectableOnRight>("FindSelectableOnRight", kVirtual)
        .Method<&T::FindSelectableOnUp>("FindSelectableOnUp", kVirtual)
        .Method<&T::FindSelectableOnDown>("FindSelectableOnDown", kVirtual)
        .Method<&T::OnMove>("OnMove", kVirtual)
        .Method<&T::OnPointerDown>("OnPointerDown", kVirtual)
        .Method<&T::OnPointerUp>("OnPointerUp", kVirtual)
        .Method<&T::Rebuild>("Rebuild", kVirtual)
        .Method<&T::OnBeginDrag>("OnBeginDrag", kVirtual)
        .Method<&T::OnDrag>("OnDrag", kVirtual)
        .Method<&T::OnInitializePotentialDrag>("OnInitializePotentialDrag", kVirtual)
        .Method<&T::IsDestroyed>("IsDestroyed", kVirtual)
        .Method<&T::get_transformForRebuild>("get_transform", kVirtual)
        .Method<&T::get_handleRect>("get_handleRect")
        .Method<&T::set_handleRect>("set_handleRect")
        .Method<&T::get_direction>("get_direction")
        .Method<&T::set_direction>("set_direction")
        .Method<&T::get_value>("get_value")
        .Method<&T::set_value>("set_value")
        .Method<&T::get_size>("get_size")
        .Method<&T::set_size>("set_size")
        .Method<&T::get_numberOfSteps>("get_numberOfSteps")
        .Method<&T::set_numberOfSteps>("set_numberOfSteps")
        .Method<&T::get_onValueChanged>("get_onValueChanged")
        .Method<&T::set_onValueChanged>("set_onValueChanged")
        .Method<static_cast<void (T::*)(float)>(&T::Set)>("Set")
        .Method<static_cast<void (T::*)(float, bool)>(&T::Set)>("Set", Managed::kMethodPrivate)
        .Method<&T::SetDirection>("SetDirection")
        .Method<&T::UpdateCachedReferences>("UpdateCachedReferences", Managed::kMethodPrivate)
        .Method<&T::UpdateVisuals>("UpdateVisuals", Managed::kMethodPrivate)
        .Method<&T::UpdateDrag>("UpdateDrag", Managed::kMethodPrivate)
        .Method<&T::MayDrag>("MayDrag", Managed::kMethodPrivate)
        .Method<&T::ClickRepeat>("ClickRepeat", Managed::kMethodFamily)
        .Register();

// The lambda runs during static initialization for the sake of its registration; the bool only
// gives the initializer something to store.
const bool s_UnboxedAnswers = []
{
    Detail::InterfaceOperation::RegisterUnboxedBody(Managed::TypeSlot<T>(), "IsDestroyed",
                                                    Detail::UnboxedBodyOf<&T::IsDestroyed>());
    return true;
}();
} // namespace
} // namespace VorlaEngine::UI
