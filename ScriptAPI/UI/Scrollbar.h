#pragma once

#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/Selectable.h"

#include <cstdint>

// VorlaEngine.UI.Scrollbar: a value from 0 to 1 shown by a handle covering `size` of its track,
// optionally quantised into steps. Dragging the handle sets the value, holding the pointer on the
// track beside the handle pages by one handle size a frame, and move events step it. A value or
// size that is not a finite number leaves the handle where it was.
namespace VorlaEngine
{
struct Coroutine;
} // namespace VorlaEngine

namespace VorlaEngine::UI
{
class Scrollbar : public Selectable
{
public:
    enum class Direction : int32_t
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3,
    };

    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };

    class ScrollEvent : public Events::VorlaEvent<float>
    {
    };

    RectTransform* m_HandleRect;
    Direction m_Direction;
    float m_Value;
    float m_Size;
    int32_t m_NumberOfSteps;
    ScrollEvent* m_OnValueChanged;
    RectTransform* m_ContainerRect;
    Vector2 m_Offset;
    DrivenRectTransformTracker m_Tracker;
    Coroutine* m_PointerDownRepeat;
    bool isPointerDownAndNotDragging;

    static void Construct(Scrollbar* self);

    RectTransform* get_handleRect() { return m_HandleRect; }

    void set_handleRect(RectTransform* value);

    Direction get_direction() { return m_Direction; }

    void set_direction(Direction value);

    float get_value();

    void set_value(float value) { Set(value, true); }

    float get_size() { return m_Size; }

    void set_size(float value);

    int32_t get_numberOfSteps() { return m_NumberOfSteps; }

    void set_numberOfSteps(int32_t value);

    ScrollEvent* get_onValueChanged() { return m_OnValueChanged; }

    void set_onValueChanged(ScrollEvent* value) { m_OnValueChanged = value; }

    float get_stepSize() { return m_NumberOfSteps > 1 ? 1.0f / float(m_NumberOfSteps - 1) : 0.1f; }

    Axis get_axis()
    {
        return m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft ? Axis::Horizontal
                                                                                              : Axis::Vertical;
    }

    bool get_reverseValue() { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }

    void Set(float input) { Set(input, true); }

    void Set(float input, bool sendCallback);
    void SetDirection(Direction direction, bool includeRectLayouts);

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    Selectable* FindSelectableOnLeft() override;
    Selectable* FindSelectableOnRight() override;
    Selectable* FindSelectableOnUp() override;
    Selectable* FindSelectableOnDown() override;
    void OnMove(EventSystems::AxisEventData* eventData) override;
    void OnPointerDown(EventSystems::PointerEventData* eventData) override;
    void OnPointerUp(EventSystems::PointerEventData* eventData) override;

    virtual void Rebuild(CanvasUpdate executing);
    virtual void OnBeginDrag(EventSystems::PointerEventData* eventData);
    virtual void OnDrag(EventSystems::PointerEventData* eventData);
    virtual void OnInitializePotentialDrag(EventSystems::PointerEventData* eventData);

    Transform* get_transformForRebuild() { return get_transform(); }

    // Internal steps, public so the registration reaches them.
    void UpdateCachedReferences();
    void UpdateVisuals();
    void UpdateDrag(EventSystems::PointerEventData* eventData);
    bool MayDrag(EventSystems::PointerEventData* eventData);
    Managed::Coroutine ClickRepeat(EventSystems::PointerEventData* eventData);
};
} // namespace VorlaEngine::UI
