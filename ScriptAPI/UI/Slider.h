#pragma once

#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/Selectable.h"

#include <cstdint>

// VorlaEngine.UI.Slider: a value between a minimum and a maximum, shown by the anchors of a fill and
// a handle inside their parents (or by a filled fill image's amount), set by pressing or dragging
// along its axis and stepped by move events. A value or range that is not a finite number leaves
// the fill and handle where they were.
namespace VorlaEngine
{
class Camera;
} // namespace VorlaEngine

namespace VorlaEngine::UI
{
class Image;

class Slider : public Selectable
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

    class SliderEvent : public Events::VorlaEvent<float>
    {
    };

    RectTransform* m_FillRect;
    RectTransform* m_HandleRect;
    Direction m_Direction;
    float m_MinValue;
    float m_MaxValue;
    bool m_WholeNumbers;
    float m_Value;
    SliderEvent* m_OnValueChanged;
    Image* m_FillImage;
    Transform* m_FillTransform;
    RectTransform* m_FillContainerRect;
    Transform* m_HandleTransform;
    RectTransform* m_HandleContainerRect;
    Vector2 m_Offset;
    DrivenRectTransformTracker m_Tracker;

    static void Construct(Slider* self);

    RectTransform* get_fillRect() { return m_FillRect; }

    void set_fillRect(RectTransform* value);

    RectTransform* get_handleRect() { return m_HandleRect; }

    void set_handleRect(RectTransform* value);

    Direction get_direction() { return m_Direction; }

    void set_direction(Direction value);

    float get_minValue() { return m_MinValue; }

    void set_minValue(float value);

    float get_maxValue() { return m_MaxValue; }

    void set_maxValue(float value);

    bool get_wholeNumbers() { return m_WholeNumbers; }

    void set_wholeNumbers(bool value);

    float get_value();

    void set_value(float value) { Set(value, true); }

    float get_normalizedValue();

    void set_normalizedValue(float value);

    SliderEvent* get_onValueChanged() { return m_OnValueChanged; }

    void set_onValueChanged(SliderEvent* value) { m_OnValueChanged = value; }

    Axis get_axis()
    {
        return m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft ? Axis::Horizontal
                                                                                              : Axis::Vertical;
    }

    bool get_reverseValue() { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }

    float get_stepSize() { return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f; }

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

    virtual void Rebuild(CanvasUpdate executing);
    virtual void OnDrag(EventSystems::PointerEventData* eventData);
    virtual void OnInitializePotentialDrag(EventSystems::PointerEventData* eventData);

    Transform* get_transformForRebuild() { return get_transform(); }

    // Internal steps, public so the registration reaches them.
    void UpdateCachedReferences();
    void UpdateVisuals();
    void UpdateDrag(EventSystems::PointerEventData* eventData, Camera* cam);
    bool MayDrag(EventSystems::PointerEventData* eventData);
};
} // namespace VorlaEngine::UI
