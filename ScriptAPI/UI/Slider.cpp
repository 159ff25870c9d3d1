#include "ScriptAPI/UI/Slider.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/RectTransformUtility.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/EventSystems/InterfaceOperation.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/Image.h"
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
bool Exists(VorlaEngine::Object* object)
{
    return VorlaEngine::Object::op_Implicit(object);
}

void SetComponent(Vector2& v, int32_t axis, float value)
{
    (axis == 0 ? v.x : v.y) = value;
}

RectTransform* ParentRect(Transform* transform)
{
    Transform* parent = transform->get_parent();
    if (parent == nullptr)
    {
        return nullptr;
    }
    return parent->GetComponent<RectTransform>();
}
} // namespace

void Slider::Construct(Slider* self)
{
    Selectable::Construct(self);
    self->m_Direction = Direction::LeftToRight;
    self->m_MinValue = 0.0f;
    self->m_MaxValue = 1.0f;
    self->m_Value = 1.0f;
    self->m_OnValueChanged = Events::NewEvent<SliderEvent>();
}

void Slider::set_fillRect(RectTransform* value)
{
    if (SetPropertyUtility::SetClass(m_FillRect, value))
    {
        UpdateCachedReferences();
        UpdateVisuals();
    }
}

void Slider::set_handleRect(RectTransform* value)
{
    if (SetPropertyUtility::SetClass(m_HandleRect, value))
    {
        UpdateCachedReferences();
        UpdateVisuals();
    }
}

void Slider::set_direction(Direction value)
{
    if (SetPropertyUtility::SetStruct(m_Direction, value))
    {
        UpdateVisuals();
    }
}

void Slider::set_minValue(float value)
{
    if (SetPropertyUtility::SetStruct(m_MinValue, value))
    {
        Set(m_Value, true);
        UpdateVisuals();
    }
}

void Slider::set_maxValue(float value)
{
    if (SetPropertyUtility::SetStruct(m_MaxValue, value))
    {
        Set(m_Value, true);
        UpdateVisuals();
    }
}

void Slider::set_wholeNumbers(bool value)
{
    if (SetPropertyUtility::SetStruct(m_WholeNumbers, value))
    {
        Set(m_Value, true);
        UpdateVisuals();
    }
}

float Slider::get_value()
{
    return m_WholeNumbers ? std::round(m_Value) : m_Value;
}

float Slider::get_normalizedValue()
{
    if (Mathf::Approximately(m_MinValue, m_MaxValue))
    {
        return 0.0f;
    }
    return Mathf::Clamp01((get_value() - m_MinValue) / (m_MaxValue - m_MinValue));
}

void Slider::set_normalizedValue(float value)
{
    const float t = Mathf::Clamp01(value);
    Set(m_MinValue + (m_MaxValue - m_MinValue) * t, true);
}

void Slider::Set(float input, bool sendCallback)
{
    float newValue = input;
    if (newValue < m_MinValue)
    {
        newValue = m_MinValue;
    }
    else if (newValue > m_MaxValue)
    {
        newValue = m_MaxValue;
    }
    if (m_WholeNumbers)
    {
        newValue = std::round(newValue);
    }
    if (m_Value == newValue)
    {
        return;
    }
    m_Value = newValue;
    UpdateVisuals();
    if (sendCallback && m_OnValueChanged != nullptr)
    {
        m_OnValueChanged->Invoke(newValue);
    }
}

void Slider::UpdateCachedReferences()
{
    if (Exists(m_FillRect))
    {
        m_FillTransform = m_FillRect;
        m_FillImage = m_FillRect->GetComponent<Image>();
        if (m_FillTransform->get_parent() != nullptr)
        {
            m_FillContainerRect = ParentRect(m_FillTransform);
        }
    }
    else
    {
        m_FillContainerRect = nullptr;
        m_FillImage = nullptr;
    }
    if (Exists(m_HandleRect))
    {
        m_HandleTransform = m_HandleRect;
        if (m_HandleTransform->get_parent() != nullptr)
        {
            m_HandleContainerRect = ParentRect(m_HandleTransform);
        }
    }
    else
    {
        m_HandleContainerRect = nullptr;
    }
}

void Slider::UpdateVisuals()
{
    m_Tracker.Clear();
    const float n = get_normalizedValue();
    // A NaN value or range gives a NaN fraction; the fill and handle stay where they were.
    if (!std::isfinite(n))
    {
        return;
    }
    const int32_t axis = int32_t(get_axis());
    const bool reverse = get_reverseValue();
    if (Exists(m_FillContainerRect) && Exists(m_FillRect))
    {
        m_Tracker.Add(this, m_FillRect, DrivenTransformProperties::All);
        Vector2 anchorMin{0, 0};
        Vector2 anchorMax{1, 1};
        if (Exists(m_FillImage) && m_FillImage->get_type() == Image::Type::Filled)
        {
            m_FillImage->set_fillAmount(n);
        }
        else if (reverse)
        {
            SetComponent(anchorMin, axis, 1.0f - n);
        }
        else
        {
            SetComponent(anchorMax, axis, n);
        }
        m_FillRect->set_anchorMin(anchorMin);
        m_FillRect->set_anchorMax(anchorMax);
    }
    if (Exists(m_HandleContainerRect) && Exists(m_HandleRect))
    {
        m_Tracker.Add(this, m_HandleRect, DrivenTransformProperties::All);
        Vector2 anchorMin{0, 0};
        Vector2 anchorMax{1, 1};
        const float at = reverse ? 1.0f - n : n;
        SetComponent(anchorMin, axis, at);
        SetComponent(anchorMax, axis, at);
        m_HandleRect->set_anchorMin(anchorMin);
        m_HandleRect->set_anchorMax(anchorMax);
    }
}

bool Slider::MayDrag(PointerEventData* eventData)
{
    return eventData != nullptr && IsActive() && IsInteractable() &&
           eventData->get_button() == PointerEventData::InputButton::Left;
}

void Slider::UpdateDrag(PointerEventData* eventData, Camera* cam)
{
    RectTransform* clickRect = m_HandleContainerRect != nullptr ? m_HandleContainerRect : m_FillContainerRect;
    const int32_t axis = int32_t(get_axis());
    if (!Exists(clickRect))
    {
        return;
    }
    const Rect rect = clickRect->get_rect();
    const float extent = axis == 0 ? rect.width() : rect.height();
    if (!(extent > 0.0f))
    {
        return;
    }
    Vector2 localCursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(clickRect, eventData->get_position(), cam,
                                                                  &localCursor))
    {
        return;
    }
    localCursor.x -= rect.x();
    localCursor.y -= rect.y();
    const Vector2 grabbed{localCursor.x - m_Offset.x, localCursor.y - m_Offset.y};
    const float t = Mathf::Clamp01(grabbed[axis] / extent);
    set_normalizedValue(get_reverseValue() ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData* eventData)
{
    if (!MayDrag(eventData))
    {
        return;
    }
    Selectable::OnPointerDown(eventData);
    m_Offset = Vector2{0, 0};
    if (Exists(m_HandleContainerRect) && Exists(m_HandleRect) &&
        RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->get_position(),
                                                           eventData->get_enterEventCamera()))
    {
        Vector2 localMousePos;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->get_position(),
                                                                     eventData->get_pressEventCamera(), &localMousePos))
        {
            m_Offset = localMousePos;
        }
    }
    else
    {
        UpdateDrag(eventData, eventData->get_pressEventCamera());
    }
}

void Slider::OnDrag(PointerEventData* eventData)
{
    if (!MayDrag(eventData))
    {
        return;
    }
    UpdateDrag(eventData, eventData->get_pressEventCamera());
}

void Slider::OnInitializePotentialDrag(PointerEventData* eventData)
{
    if (eventData != nullptr)
    {
        eventData->set_useDragThreshold(false);
    }
}

void Slider::OnMove(AxisEventData* eventData)
{
    if (!IsActive() || !IsInteractable())
    {
        Selectable::OnMove(eventData);
        return;
    }
    const bool reverse = get_reverseValue();
    const bool horizontal = get_axis() == Axis::Horizontal;
    switch (eventData->get_moveDir())
    {
        case MoveDirection::Left:
            if (horizontal && FindSelectableOnLeft() == nullptr)
            {
                Set(reverse ? get_value() + get_stepSize() : get_value() - get_stepSize(), true);
            }
            else
            {
                Selectable::OnMove(eventData);
            }
            break;
        case MoveDirection::Right:
            if (horizontal && FindSelectableOnRight() == nullptr)
            {
                Set(reverse ? get_value() - get_stepSize() : get_value() + get_stepSize(), true);
            }
            else
            {
                Selectable::OnMove(eventData);
            }
            break;
        case MoveDirection::Up:
            if (!horizontal && FindSelectableOnUp() == nullptr)
            {
                Set(reverse ? get_value() - get_stepSize() : get_value() + get_stepSize(), true);
            }
            else
            {
                Selectable::OnMove(eventData);
            }
            break;
        case MoveDirection::Down:
            if (!horizontal && FindSelectableOnDown() == nullptr)
            {
                Set(reverse ? get_value() + get_stepSize() : get_value() - get_stepSize(), true);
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

Selectable* Slider::FindSelectableOnLeft()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Horizontal)
    {
        return nullptr;
    }
    return Selectable::FindSelectableOnLeft();
}

Selectable* Slider::FindSelectableOnRight()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Horizontal)
    {
        return nullptr;
    }
    return Selectable::FindSelectableOnRight();
}

Selectable* Slider::FindSelectableOnUp()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Vertical)
    {
        return nullptr;
    }
    return Selectable::FindSelectableOnUp();
}

Selectable* Slider::FindSelectableOnDown()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Vertical)
    {
        return nullptr;
    }
    return Selectable::FindSelectableOnDown();
}

void Slider::SetDirection(Direction direction, bool includeRectLayouts)
{
    const Axis oldAxis = get_axis();
    const bool oldReverse = get_reverseValue();
    set_direction(direction);
    if (!includeRectLayouts)
    {
        return;
    }
    auto* rect = static_cast<RectTransform*>(get_transform());
    if (rect == nullptr || !Managed::IsInstanceOf(rect->AsObject(), Managed::ClassOf<RectTransform>()))
    {
        return;
    }
    if (get_axis() != oldAxis)
    {
        RectTransformUtility::FlipLayoutAxes(rect, true, true);
    }
    if (get_reverseValue() != oldReverse)
    {
        RectTransformUtility::FlipLayoutOnAxis(rect, int32_t(get_axis()), true, true);
    }
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    UpdateCachedReferences();
    Set(m_Value, false);
    UpdateVisuals();
}

void Slider::OnDisable()
{
    m_Tracker.Clear();
    Selectable::OnDisable();
}

void Slider::OnRectTransformDimensionsChange()
{
    UpdateVisuals();
}

void Slider::Rebuild(CanvasUpdate) {}

namespace
{
using T = Slider;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

void ConstructSliderEvent(T::SliderEvent* self)
{
    Events::VorlaEventFields::Construct(self);
}

Detail::EnumMember<T::Direction> s_Directions[] = {{"LeftToRight", T::Direction::LeftToRight},
                                                   {"RightToLeft", T::Direction::RightToLeft},
                                                   {"BottomToTop", T::Direction::BottomToTop},
                                                   {"TopToBottom", T::Direction::TopToBottom}};
Managed::Class* const s_Direction = Detail::RegisterEnum("VorlaEngine.UI", "Slider/Direction", s_Directions);

Detail::EnumMember<T::Axis> s_Axes[] = {{"Horizontal", T::Axis::Horizontal}, {"Vertical", T::Axis::Vertical}};
Managed::Class* const s_Axis = Detail::RegisterEnum("VorlaEngine.UI", "Slider/Axis", s_Axes);

Managed::Class* const s_SliderEvent =
    Managed::ClassBuilder<T::SliderEvent>(kUIImage, "VorlaEngine.UI", "Slider/SliderEvent")
        .Parent<Events::VorlaEvent<float>>()
        .Serializable()
        .Constructor<&ConstructSliderEvent>()
        .Register();

Managed::Class* const s_Slider =
    Managed::ClassBuilder<T>(kUIImage, "VorlaEngine.UI", "Slider")
        .Parent<Selectable>()
        .Implements<EventSystems::IDragHandler>()
        .Implements<EventSystems::IInitializePotentialDragHandler>()
        .Implements<ICanvasElement>()
        .Field<&T::m_FillRect>("m_FillRect", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_HandleRect>("m_HandleRect", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_Direction>("m_Direction", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_MinValue>("m_MinValue", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_MaxValue>("m_MaxValue", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_WholeNumbers>("m_WholeNumbers", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_Value>("m_Value", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_OnValueChanged>("m_OnValueChanged", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_FillImage>("m_FillImage", kPrivate)
        .Field<&T::m_FillTransform>("m_FillTransform", kPrivate)
        .Field<&T::m_FillContainerRect>("m_FillContainerRect", kPrivate)
        .Field<&T::m_HandleTransform>("m_HandleTransform", kPrivate)
        .Field<&T::m_HandleContainerRect>("m_HandleContainerRect", kPrivate)
        .Field<&T::m_Offset>("m_Offset", kPrivate)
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
        .Method<&T::Rebuild>("Rebuild", kVirtual)
        .Method<&T::OnDrag>("OnDrag", kVirtual)
        .Method<&T::OnInitializePotentialDrag>("OnInitializePotentialDrag", kVirtual)
        .Method<&T::IsDestroyed>("IsDestroyed", kVirtual)
        .Method<&T::get_transformForRebuild>("get_transform", kVirtual)
        .Method<&T::get_fillRect>("get_fillRect")
        .Method<&T::set_fillRect>("set_fillRect")
        .Method<&T::get_handleRect>("get_handleRect")
        .Method<&T::set_handleRect>("set_handleRect")
        .Method<&T::get_direction>("get_direction")
        .Method<&T::set_direction>("set_direction")
        .Method<&T::get_minValue>("get_minValue")
        .Method<&T::set_minValue>("set_minValue")
        .Method<&T::get_maxValue>("get_maxValue")
        .Method<&T::set_maxValue>("set_maxValue")
        .Method<&T::get_wholeNumbers>("get_wholeNumbers")
        .Method<&T::set_wholeNumbers>("set_wholeNumbers")
        .Method<&T::get_value>("get_value")
        .Method<&T::set_value>("set_value")
        .Method<&T::get_normalizedValue>("get_normalizedValue")
        .Method<&T::set_normalizedValue>("set_normalizedValue")
        .Method<&T::get_onValueChanged>("get_onValueChanged")
        .Method<&T::set_onValueChanged>("set_onValueChanged")
        .Method<static_cast<void (T::*)(float)>(&T::Set)>("Set")
        .Method<static_cast<void (T::*)(float, bool)>(&T::Set)>("Set", Managed::kMethodFamily)
        .Method<&T::SetDirection>("SetDirection")
        .Method<&T::UpdateCachedReferences>("UpdateCachedReferences", Managed::kMethodPrivate)
        .Method<&T::UpdateVisuals>("UpdateVisuals", Managed::kMethodPrivate)
        .Method<&T::UpdateDrag>("UpdateDrag", Managed::kMethodPrivate)
        .Method<&T::MayDrag>("MayDrag", Managed::kMethodPrivate)
        .Register();

const bool s_UnboxedAnswers = []
{
    Detail::InterfaceOperation::RegisterUnboxedBody(Managed::TypeSlot<T>(), "IsDestroyed",
                                                    Detail::UnboxedBodyOf<&T::IsDestroyed>());
    return true;
}();
} // namespace
} // namespace VorlaEngine::UI
