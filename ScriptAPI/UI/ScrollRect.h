#pragma once

#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"

#include <cstdint>

// VorlaEngine.UI.ScrollRect: a content rectangle scrolled inside the view (the component's own rect
// transform) by drags and the scroll wheel, gliding on with decaying inertia after a release and
// springing back, stopping or staying when pulled past the view's edges. Optional scrollbars are kept
// in step both ways. A frame time of zero or less keeps the velocity and the position, and a
// computed position, size or value that is not a finite number is never written: the scroll rect
// stops instead.
namespace VorlaEngine::EventSystems
{
class PointerEventData;
} // namespace VorlaEngine::EventSystems

namespace VorlaEngine::UI
{
class Scrollbar;

class ScrollRect : public EventSystems::UIBehaviour
{
public:
    enum class MovementType : int32_t
    {
        Unrestricted = 0,
        Elastic = 1,
        Clamped = 2,
    };

    class ScrollRectEvent : public Events::VorlaEvent<Vector2>
    {
    };

    RectTransform* m_Content;
    bool m_Horizontal;
    bool m_Vertical;
    MovementType m_MovementType;
    float m_Elasticity;
    bool m_Inertia;
    float m_DecelerationRate;
    float m_ScrollSensitivity;
    Scrollbar* m_HorizontalScrollbar;
    Scrollbar* m_VerticalScrollbar;
    ScrollRectEvent* m_OnValueChanged;
    Vector2 m_PointerStartLocalCursor;
    Vector2 m_ContentStartPosition;
    RectTransform* m_ViewRect;
    Bounds m_ContentBounds;
    Bounds m_ViewBounds;
    Vector2 m_Velocity;
    bool m_Dragging;
    Vector2 m_PrevPosition;
    Bounds m_PrevContentBounds;
    Bounds m_PrevViewBounds;
    bool m_HasRebuiltLayout;
    Managed::ArrayOf<Vector3>* m_Corners;

    static void Construct(ScrollRect* self);

    RectTransform* get_content() { return m_Content; }

    void set_content(RectTransform* value) { m_Content = value; }

    bool get_horizontal() { return m_Horizontal; }

    void set_horizontal(bool value) { m_Horizontal = value; }

    bool get_vertical() { return m_Vertical; }

    void set_vertical(bool value) { m_Vertical = value; }

    MovementType get_movementType() { return m_MovementType; }

    void set_movementType(MovementType value) { m_MovementType = value; }

    float get_elasticity() { return m_Elasticity; }

    void set_elasticity(float value) { m_Elasticity = value; }

    bool get_inertia() { return m_Inertia; }

    void set_inertia(bool value) { m_Inertia = value; }

    float get_decelerationRate() { return m_DecelerationRate; }

    void set_decelerationRate(float value) { m_DecelerationRate = value; }

    float get_scrollSensitivity() { return m_ScrollSensitivity; }

    void set_scrollSensitivity(float value) { m_ScrollSensitivity = value; }

    ScrollRectEvent* get_onValueChanged() { return m_OnValueChanged; }

    void set_onValueChanged(ScrollRectEvent* value) { m_OnValueChanged = value; }

    Vector2 get_velocity() { return m_Velocity; }

    void set_velocity(Vector2 value) { m_Velocity = value; }

    Scrollbar* get_horizontalScrollbar() { return m_HorizontalScrollbar; }

    void set_horizontalScrollbar(Scrollbar* value);

    Scrollbar* get_verticalScrollbar() { return m_VerticalScrollbar; }

    void set_verticalScrollbar(Scrollbar* value);

    RectTransform* get_viewRect();

    float get_horizontalNormalizedPosition();

    void set_horizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }

    float get_verticalNormalizedPosition();

    void set_verticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

    Vector2 get_normalizedPosition() { return {get_horizontalNormalizedPosition(), get_verticalNormalizedPosition()}; }

    void set_normalizedPosition(Vector2 value)
    {
        SetNormalizedPosition(value.x, 0);
        SetNormalizedPosition(value.y, 1);
    }

    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }

    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

    void OnEnable() override;
    void OnDisable() override;
    bool IsActive() override;

    virtual void Rebuild(CanvasUpdate executing);

    virtual void StopMovement() { m_Velocity = Vector2{0, 0}; }

    virtual void OnScroll(EventSystems::PointerEventData* data);
    virtual void OnInitializePotentialDrag(EventSystems::PointerEventData* eventData);
    virtual void OnBeginDrag(EventSystems::PointerEventData* eventData);
    virtual void OnEndDrag(EventSystems::PointerEventData* eventData);
    virtual void OnDrag(EventSystems::PointerEventData* eventData);
    virtual void SetContentAnchoredPosition(Vector2 position);
    virtual void LateUpdate();

    Transform* get_transformForRebuild() { return get_transform(); }

    // Internal steps, public so the registration and the tests reach them.
    void UpdateBounds();
    Bounds GetBounds();
    Vector2 CalculateOffset(Vector2 delta);
    void UpdateScrollbars(Vector2 offset);
    void UpdatePrevData();
    void SetNormalizedPosition(float value, int32_t axis);
    static float RubberDelta(float overStretching, float viewSize);
    void EnsureLayoutHasRebuilt();
    // The elasticity, deceleration and sensitivity are finite and the measured boxes too.
    bool SettingsAreFinite();
};
} // namespace VorlaEngine::UI
