#include "ScriptAPI/UI/ScrollRect.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/RectTransformUtility.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/EventSystems/InterfaceOperation.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/UIImage.h"

#include <cmath>
#include <limits>

namespace VorlaEngine::UI
{
using EventSystems::PointerEventData;

namespace
{
bool Exists(VorlaEngine::Object* object)
{
    return VorlaEngine::Object::op_Implicit(object);
}

bool Finite(const Vector2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float& At(Vector2& v, int32_t axis)
{
    return axis == 0 ? v.x : v.y;
}

float At(const Vector3& v, int32_t axis)
{
    return axis == 0 ? v.x : v.y;
}

ICanvasElement* AsElement(ScrollRect* self)
{
    return reinterpret_cast<ICanvasElement*>(self);
}

const Managed::Method* MethodNamed(const char* name)
{
    for (const Managed::Method* candidate : Managed::ClassOf<ScrollRect>()->methods)
    {
        if (candidate->name == name)
        {
            return candidate;
        }
    }
    return nullptr;
}

Events::VorlaAction<float>* Listener(ScrollRect* self, int32_t axis)
{
    static const Managed::Method* horizontal = MethodNamed("SetHorizontalNormalizedPosition");
    static const Managed::Method* vertical = MethodNamed("SetVerticalNormalizedPosition");
    return reinterpret_cast<Events::VorlaAction<float>*>(Events::NewAction(
        Managed::ClassOf<Events::VorlaAction<float>>(), self->AsObject(), axis == 0 ? horizontal : vertical));
}

void Listen(ScrollRect* self, Scrollbar* bar, int32_t axis, bool add)
{
    if (!Exists(bar) || bar->get_onValueChanged() == nullptr)
    {
        return;
    }
    if (add)
    {
        bar->get_onValueChanged()->AddListener(Listener(self, axis));
    }
    else
    {
        bar->get_onValueChanged()->RemoveListener(Listener(self, axis));
    }
}
} // namespace

void ScrollRect::Construct(ScrollRect* self)
{
    self->m_Horizontal = true;
    self->m_Vertical = true;
    self->m_MovementType = MovementType::Elastic;
    self->m_Elasticity = 0.1f;
    self->m_Inertia = true;
    self->m_DecelerationRate = 0.135f;
    self->m_ScrollSensitivity = 1.0f;
    self->m_OnValueChanged = Events::NewEvent<ScrollRectEvent>();
    self->m_Corners = reinterpret_cast<Managed::ArrayOf<Vector3>*>(Managed::NewArray(Managed::ClassOf<Vector3>(), 4));
}

void ScrollRect::set_horizontalScrollbar(Scrollbar* value)
{
    Listen(this, m_HorizontalScrollbar, 0, false);
    m_HorizontalScrollbar = value;
    Listen(this, m_HorizontalScrollbar, 0, true);
}

void ScrollRect::set_verticalScrollbar(Scrollbar* value)
{
    Listen(this, m_VerticalScrollbar, 1, false);
    m_VerticalScrollbar = value;
    Listen(this, m_VerticalScrollbar, 1, true);
}

RectTransform* ScrollRect::get_viewRect()
{
    if (!Exists(m_ViewRect))
    {
        Transform* transform = get_transform();
        m_ViewRect =
            transform != nullptr && Managed::IsInstanceOf(transform->AsObject(), Managed::ClassOf<RectTransform>())
                ? static_cast<RectTransform*>(transform)
                : nullptr;
    }
    return m_ViewRect;
}

bool ScrollRect::SettingsAreFinite()
{
    return std::isfinite(m_Elasticity) && std::isfinite(m_DecelerationRate) && std::isfinite(m_ScrollSensitivity) &&
           Finite(m_ContentBounds.m_Center) && Finite(m_ContentBounds.m_Extents) && Finite(m_ViewBounds.m_Center) &&
           Finite(m_ViewBounds.m_Extents);
}

Bounds ScrollRect::GetBounds()
{
    if (!Exists(m_Content) || get_viewRect() == nullptr)
    {
        return Bounds{};
    }
    const Matrix4x4 toView = get_viewRect()->get_worldToLocalMatrix();
    m_Content->GetWorldCorners(m_Corners);
    constexpr float kMax = std::numeric_limits<float>::max();
    Vector3 vMin{kMax, kMax, kMax};
    Vector3 vMax{-kMax, -kMax, -kMax};
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector3 corner = toView.MultiplyPoint3x4((*m_Corners)[i]);
        vMin = Vector3::Min(corner, vMin);
        vMax = Vector3::Max(corner, vMax);
    }
    Bounds bounds(vMin, Vector3{0, 0, 0});
    bounds.Encapsulate(vMax);
    return bounds;
}

void ScrollRect::UpdateBounds()
{
    RectTransform* view = get_viewRect();
    if (view == nullptr)
    {
        return;
    }
    const Rect viewRect = view->get_rect();
    const Vector2 viewCentre = viewRect.center();
    m_ViewBounds = Bounds(Vector3{viewCentre.x, viewCentre.y, 0}, Vector3{viewRect.width(), viewRect.height(), 0});
    m_ContentBounds = GetBounds();
    if (!Exists(m_Content))
    {
        return;
    }
    Vector3 size = m_ContentBounds.size();
    Vector3 centre = m_ContentBounds.center();
    const Vector3 excess = m_ViewBounds.size() - size;
    const Vector2 pivot = m_Content->get_pivot();
    if (excess.x > 0)
    {
        centre.x -= excess.x * (pivot.x - 0.5f);
        size.x = m_ViewBounds.size().x;
    }
    if (excess.y > 0)
    {
        centre.y -= excess.y * (pivot.y - 0.5f);
        size.y = m_ViewBounds.size().y;
    }
    m_ContentBounds.set_size(size);
    m_ContentBounds.set_center(centre);
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta)
{
    Vector2 offset{0, 0};
    if (m_MovementType == MovementType::Unrestricted)
    {
        return offset;
    }
    Vector2 min{m_ContentBounds.min().x, m_ContentBounds.min().y};
    Vector2 max{m_ContentBounds.max().x, m_ContentBounds.max().y};
    const Vector3 viewMin = m_ViewBounds.min();
    const Vector3 viewMax = m_ViewBounds.max();
    if (m_Horizontal)
    {
        min.x += delta.x;
        max.x += delta.x;
        if (min.x > viewMin.x)
        {
            offset.x = viewMin.x - min.x;
        }
        else if (max.x < viewMax.x)
        {
            offset.x = viewMax.x - max.x;
        }
    }
    if (m_Vertical)
    {
        min.y += delta.y;
        max.y += delta.y;
        if (max.y < viewMax.y)
        {
            offset.y = viewMax.y - max.y;
        }
        else if (min.y > viewMin.y)
        {
            offset.y = viewMin.y - min.y;
        }
    }
    return offset;
}

float ScrollRect::RubberDelta(float overStretching, float viewSize)
{
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           Mathf::Sign(overStretching);
}

float ScrollRect::get_horizontalNormalizedPosition()
{
    UpdateBounds();
    const float contentMin = m_ContentBounds.min().x;
    const float viewMin = m_ViewBounds.min().x;
    if (m_ContentBounds.size().x <= m_ViewBounds.size().x)
    {
        return viewMin > contentMin ? 1.0f : 0.0f;
    }
    return (viewMin - contentMin) / (m_ContentBounds.size().x - m_ViewBounds.size().x);
}

float ScrollRect::get_verticalNormalizedPosition()
{
    UpdateBounds();
    const float contentMin = m_ContentBounds.min().y;
    const float viewMin = m_ViewBounds.min().y;
    if (m_ContentBounds.size().y <= m_ViewBounds.size().y)
    {
        return viewMin > contentMin ? 1.0f : 0.0f;
    }
    return (viewMin - contentMin) / (m_ContentBounds.size().y - m_ViewBounds.size().y);
}

void ScrollRect::SetNormalizedPosition(float value, int32_t axis)
{
    // Without content there is nothing to place.
    if (!Exists(m_Content))
    {
        return;
    }
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float hidden = At(m_ContentBounds.size(), axis) - At(m_ViewBounds.size(), axis);
    const float targetMin = At(m_ViewBounds.min(), axis) - value * hidden;
    Vector3 local = m_Content->get_localPosition();
    const float current = axis == 0 ? local.x : local.y;
    const float newLocal = current + targetMin - At(m_ContentBounds.min(), axis);
    if (!std::isfinite(newLocal))
    {
        StopMovement();
        return;
    }
    if (std::fabs(current - newLocal) > 0.01f)
    {
        (axis == 0 ? local.x : local.y) = newLocal;
        m_Content->set_localPosition(local);
        At(m_Velocity, axis) = 0.0f;
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData* eventData)
{
    (void)eventData;
    m_Velocity = Vector2{0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData* eventData)
{
    if (eventData == nullptr || eventData->get_button() != PointerEventData::InputButton::Left || !IsActive() ||
        get_viewRect() == nullptr)
    {
        return;
    }
    UpdateBounds();
    m_PointerStartLocalCursor = Vector2{0, 0};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(
        get_viewRect(), eventData->get_position(), eventData->get_pressEventCamera(), &m_PointerStartLocalCursor);
    m_ContentStartPosition = m_Content->get_anchoredPosition();
    m_Dragging = true;
}

void ScrollRect::OnEndDrag(PointerEventData* eventData)
{
    if (eventData != nullptr && eventData->get_button() == PointerEventData::InputButton::Left)
    {
        m_Dragging = false;
    }
}

void ScrollRect::OnDrag(PointerEventData* eventData)
{
    if (eventData == nullptr || eventData->get_button() != PointerEventData::InputButton::Left || !IsActive() ||
        get_viewRect() == nullptr)
    {
        return;
    }
    Vector2 localCursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->get_position(),
                                                                  eventData->get_pressEventCamera(), &localCursor))
    {
        return;
    }
    UpdateBounds();
    Vector2 position = m_ContentStartPosition + (localCursor - m_PointerStartLocalCursor);
    const Vector2 offset = CalculateOffset(position - m_Content->get_anchoredPosition());
    position = position + offset;
    if (m_MovementType == MovementType::Elastic)
    {
        const Vector3 viewSize = m_ViewBounds.size();
        if (offset.x != 0)
        {
            position.x -= RubberDelta(offset.x, viewSize.x);
        }
        if (offset.y != 0)
        {
            position.y -= RubberDelta(offset.y, viewSize.y);
        }
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnScroll(PointerEventData* data)
{
    if (data == nullptr || !IsActive())
    {
        return;
    }
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    Vector2 delta = data->get_scrollDelta();
    delta.y = -delta.y;
    if (m_Vertical && !m_Horizontal)
    {
        if (std::fabs(delta.x) > std::fabs(delta.y))
        {
            delta.y = delta.x;
        }
        delta.x = 0;
    }
    if (m_Horizontal && !m_Vertical)
    {
        if (std::fabs(delta.y) > std::fabs(delta.x))
        {
            delta.x = delta.y;
        }
        delta.y = 0;
    }
    Vector2 position = m_Content->get_anchoredPosition() + delta * m_ScrollSensitivity;
    if (m_MovementType == MovementType::Clamped)
    {
        position = position + CalculateOffset(position - m_Content->get_anchoredPosition());
    }
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position)
{
    if (!Exists(m_Content))
    {
        return;
    }
    const Vector2 current = m_Content->get_anchoredPosition();
    if (!m_Horizontal)
    {
        position.x = current.x;
    }
    if (!m_Vertical)
    {
        position.y = current.y;
    }
    // A position that is not finite never reaches the content; the motion that made it stops.
    if (!Finite(position))
    {
        StopMovement();
        return;
    }
    if (position != current)
    {
        m_Content->set_anchoredPosition(position);
        UpdateBounds();
    }
}

void ScrollRect::LateUpdate()
{
    if (!Exists(m_Content))
    {
        return;
    }
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float dt = Time::get_unscaledDeltaTime();
    Vector2 offset = CalculateOffset(Vector2{0, 0});
    const bool finite = SettingsAreFinite() && Finite(offset) && Finite(m_Velocity);
    if (!finite)
    {
        StopMovement();
    }
    // A frame without elapsed time (or with a negative one) moves nothing and estimates no speed.
    else if (dt > 0.0f && std::isfinite(dt))
    {
        if (!m_Dragging && (offset != Vector2{0, 0} || m_Velocity != Vector2{0, 0}))
        {
            const Vector2 start = m_Content->get_anchoredPosition();
            Vector2 position = start;
            for (int32_t axis = 0; axis < 2; ++axis)
            {
                float& velocity = At(m_Velocity, axis);
                if (m_MovementType == MovementType::Elastic && At(offset, axis) != 0.0f)
                {
                    const float current = At(const_cast<Vector2&>(start), axis);
                    At(position, axis) = Mathf::SmoothDamp(current, current + At(offset, axis), velocity, m_Elasticity,
                                                           std::numeric_limits<float>::infinity(), dt);
                }
                else if (m_Inertia)
                {
                    velocity *= std::pow(m_DecelerationRate, dt);
                    if (std::fabs(velocity) < 1.0f)
                    {
                        velocity = 0.0f;
                    }
                    At(position, axis) += velocity * dt;
                }
                else
                {
                    velocity = 0.0f;
                }
            }
            if (!Finite(m_Velocity) || !Finite(position))
            {
                StopMovement();
            }
            else if (m_Velocity != Vector2{0, 0})
            {
                if (m_MovementType == MovementType::Clamped)
                {
                    offset = CalculateOffset(position - start);
                    position = position + offset;
                }
                SetContentAnchoredPosition(position);
            }
        }
        if (m_Dragging && m_Inertia)
        {
            const Vector2 newVelocity = (m_Content->get_anchoredPosition() - m_PrevPosition) / dt;
            const Vector2 blended = Vector2::Lerp(m_Velocity, newVelocity, dt * 10.0f);
            m_Velocity = Finite(blended) ? blended : Vector2{0, 0};
        }
    }
    if (m_ViewBounds != m_PrevViewBounds || m_ContentBounds != m_PrevContentBounds ||
        m_Content->get_anchoredPosition() != m_PrevPosition)
    {
        UpdateScrollbars(offset);
        if (m_OnValueChanged != nullptr)
        {
            m_OnValueChanged->Invoke(get_normalizedPosition());
        }
        UpdatePrevData();
    }
}

void ScrollRect::UpdateScrollbars(Vector2 offset)
{
    const Vector3 viewSize = m_ViewBounds.size();
    const Vector3 contentSize = m_ContentBounds.size();
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        Scrollbar* bar = axis == 0 ? m_HorizontalScrollbar : m_VerticalScrollbar;
        if (!Exists(bar))
        {
            continue;
        }
        const float content = At(contentSize, axis);
        const float size =
            content > 0 ? Mathf::Clamp01((At(viewSize, axis) - std::fabs(At(offset, axis))) / content) : 1.0f;
        // Sizes and values that are not finite keep the scrollbar as it is.
        if (std::isfinite(size))
        {
            bar->set_size(size);
        }
        const float value = axis == 0 ? get_horizontalNormalizedPosition() : get_verticalNormalizedPosition();
        if (std::isfinite(value))
        {
            bar->set_value(value);
        }
    }
}

void ScrollRect::UpdatePrevData()
{
    m_PrevPosition = Exists(m_Content) ? m_Content->get_anchoredPosition() : Vector2{0, 0};
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

void ScrollRect::Rebuild(CanvasUpdate executing)
{
    if (executing != CanvasUpdate::PostLayout)
    {
        return;
    }
    UpdateBounds();
    UpdateScrollbars(Vector2{0, 0});
    UpdatePrevData();
    m_HasRebuiltLayout = true;
}

void ScrollRect::EnsureLayoutHasRebuilt()
{
    if (!m_HasRebuiltLayout && !CanvasUpdateRegistry::IsRebuildingLayout())
    {
        Canvas::ForceUpdateCanvases();
    }
}

bool ScrollRect::IsActive()
{
    return EventSystems::UIBehaviour::IsActive() && Exists(m_Content);
}

void ScrollRect::OnEnable()
{
    EventSystems::UIBehaviour::OnEnable();
    Listen(this, m_HorizontalScrollbar, 0, true);
    Listen(this, m_VerticalScrollbar, 1, true);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(AsElement(this));
}

void ScrollRect::OnDisable()
{
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(AsElement(this));
    Listen(this, m_HorizontalScrollbar, 0, false);
    Listen(this, m_VerticalScrollbar, 1, false);
    m_HasRebuiltLayout = false;
    EventSystems::UIBehaviour::OnDisable();
}

namespace
{
using T = ScrollRect;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

void ConstructScrollRectEvent(T::ScrollRectEvent* self)
{
    Events::VorlaEventFields::Construct(self);
}

Detail::EnumMember<T::MovementType> s_MovementTypes[] = {{"Unrestricted", T::MovementType::Unrestricted},
                                                         {"Elastic", T::MovementType::Elastic},
                                                         {"Clamped", T::MovementType::Clamped}};
Managed::Class* const s_MovementType =
    Detail::RegisterEnum("VorlaEngine.UI", "ScrollRect/MovementType", s_MovementTypes);

Managed::Class* const s_ScrollRectEvent =
    Managed::ClassBuilder<T::ScrollRectEvent>(kUIImage, "VorlaEngine.UI", "ScrollRect/ScrollRectEvent")
        .Parent<Events::VorlaEvent<Vector2>>()
        .Serializable()
        .Constructor<&ConstructScrollRectEvent>()
        .Register();

Managed::Class* const s_ScrollRect =
    Managed::ClassBuilder<T>(kUIImage, "VorlaEngine.UI", "ScrollRect")
        .Parent<EventSystems::UIBehaviour>()
        .Implements<EventSystems::IBeginDragHandler>()
        .Implements<EventSystems::IInitializePotentialDragHandler>()
        .Implements<EventSystems::IDragHandler>()
        .Implements<EventSystems::IEndDragHandler>()
        .Implements<EventSystems::IScrollHandler>()
        .Implements<ICanvasElement>()
        .Field<&T::m_Content>("m_Content", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_Horizontal>("m_Horizontal", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_Vertical>("m_Vertical", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_MovementType>("m_MovementType", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_Elasticity>("m_Elasticity", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_Inertia>("m_Inertia", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_DecelerationRate>("m_DecelerationRate", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_ScrollSensitivity>("m_ScrollSensitivity", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_HorizontalScrollbar>("m_HorizontalScrollbar", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_VerticalScrollbar>("m_VerticalScrollbar", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_OnValueChanged>("m_OnValueChanged", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_PointerStartLocalCursor>("m_PointerStartLocalCursor", kPrivate)
        .Field<&T::m_ContentStartPosition>("m_ContentStartPosition", kPrivate)
        .Field<&T::m_ViewRect>("m_ViewRect", kPrivate)
        .Field<&T::m_ContentBounds>("m_ContentBounds", kPrivate)
        .Field<&T::m_ViewBounds>("m_ViewBounds", kPrivate)
        .Field<&T::m_Velocity>("m_Velocity", kPrivate)
        .Field<&T::m_Dragging>("m_Dragging", kPrivate)
        .Field<&T::m_PrevPosition>("m_PrevPosition", kPrivate)
        .Field<&T::m_PrevContentBounds>("m_PrevContentBounds", kPrivate)
        .Field<&T::m_PrevViewBounds>("m_PrevViewBounds", kPrivate)
        .Field<&T::m_HasRebuiltLayout>("m_HasRebuiltLayout", kPrivate)
        .Field<&T::m_Corners>("m_Corners", kPrivate)
        .Constructor<&T::Construct>()
        .Method<&T::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<&T::OnDisable>("OnDisable", kFamilyVirtual)
        .Method<&T::IsActive>("IsActive", kVirtual)
        .Method<&T::Rebuild>("Rebuild", kVirtual)
        .Method<&T::StopMovement>("StopMovement", kVirtual)
        .Method<&T::OnScroll>("OnScroll", kVirtual)
        .Method<&T::OnInitializePotentialDrag>("OnInitializePotentialDrag", kVirtual)
        .Method<&T::OnBeginDrag>("OnBeginDrag", kVirtual)
        .Method<&T::OnEndDrag>("OnEndDrag", kVirtual)
        .Method<&T::OnDrag>("OnDrag", kVirtual)
        .Method<&T::SetContentAnchoredPosition>("SetContentAnchoredPosition", kFamilyVirtual)
        .Method<&T::LateUpdate>("LateUpdate", kFamilyVirtual)
        .Method<&T::IsDestroyed>("IsDestroyed", kVirtual)
        .Method<&T::get_transformForRebuild>("get_transform", kVirtual)
        .Method<&T::get_content>("get_content")
        .Method<&T::set_content>("set_content")
        .Method<&T::get_horizontal>("get_horizontal")
        .Method<&T::set_horizontal>("set_horizontal")
        .Method<&T::get_vertical>("get_vertical")
        .Method<&T::set_vertical>("set_vertical")
        .Method<&T::get_movementType>("get_movementType")
        .Method<&T::set_movementType>("set_movementType")
        .Method<&T::get_elasticity>("get_elasticity")
        .Method<&T::set_elasticity>("set_elasticity")
        .Method<&T::get_inertia>("get_inertia")
        .Method<&T::set_inertia>("set_inertia")
        .Method<&T::get_decelerationRate>("get_decelerationRate")
        .Method<&T::set_decelerationRate>("set_decelerationRate")
        .Method<&T::get_scrollSensitivity>("get_scrollSensitivity")
        .Method<&T::set_scrollSensitivity>("set_scrollSensitivity")
        .Method<&T::get_horizontalScrollbar>("get_horizontalScrollbar")
        .Method<&T::set_horizontalScrollbar>("set_horizontalScrollbar")
        .Method<&T::get_verticalScrollbar>("get_verticalScrollbar")
        .Method<&T::set_verticalScrollbar>("set_verticalScrollbar")
        .Method<&T::get_onValueChanged>("get_onValueChanged")
        .Method<&T::set_onValueChanged>("set_onValueChanged")
        .Method<&T::get_velocity>("get_velocity")
        .Method<&T::set_velocity>("set_velocity")
        .Method<&T::get_viewRect>("get_viewRect", Managed::kMethodFamily)
        .Method<&T::get_horizontalNormalizedPosition>("get_horizontalNormalizedPosition")
        .Method<&T::set_horizontalNormalizedPosition>("set_horizontalNormalizedPosition")
        .Method<&T::get_verticalNormalizedPosition>("get_verticalNormalizedPosition")
        .Method<&T::set_verticalNormalizedPosition>("set_verticalNormalizedPosition")
        .Method<&T::get_normalizedPosition>("get_normalizedPosition")
        .Method<&T::set_normalizedPosition>("set_normalizedPosition")
        .Method<&T::SetHorizontalNormalizedPosition>("SetHorizontalNormalizedPosition")
        .Method<&T::SetVerticalNormalizedPosition>("SetVerticalNormalizedPosition")
        .Method<&T::UpdateBounds>("UpdateBounds", Managed::kMethodPrivate)
        .Method<&T::GetBounds>("GetBounds", Managed::kMethodPrivate)
        .Method<&T::CalculateOffset>("CalculateOffset", Managed::kMethodPrivate)
        .Method<&T::UpdateScrollbars>("UpdateScrollbars", Managed::kMethodPrivate)
        .Method<&T::UpdatePrevData>("UpdatePrevData", Managed::kMethodPrivate)
        .Method<&T::SetNormalizedPosition>("SetNormalizedPosition", Managed::kMethodPrivate)
        .Method<&T::RubberDelta>("RubberDelta", Managed::kMethodPrivate)
        .Method<&T::EnsureLayoutHasRebuilt>("EnsureLayoutHasRebuilt", Managed::kMethodPrivate)
        .Register();

const bool s_UnboxedAnswers = []
{
    Detail::InterfaceOperation::RegisterUnboxedBody(Managed::TypeSlot<T>(), "IsDestroyed",
                                                    Detail::UnboxedBodyOf<&T::IsDestroyed>());
    return true;
}();
} // namespace
} // namespace VorlaEngine::UI
