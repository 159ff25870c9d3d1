/*
 * Holds what the input module and event handlers need to know about one pointer: where it is, what
 * it is over, and what it pressed or drags. The module refreshes position, delta and current
 * raycast each time it reads the input, while the press and drag fields last from press to
 * release. Most accessors are plain reads and writes; set_pointerPress also updates the last
 * press. Handlers receive this same object and may change it while an event is being sent.
 */
#pragma once

#include "ScriptAPI/Engine/Vector3.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/EventSystems/RaycastResult.h"

// The state of one pointer (a touch or a mouse button), kept by its input module for as long as
// the pointer exists.
namespace VorlaEngine
{
class Camera;
}

namespace VorlaEngine::EventSystems
{
class PointerEventData : public BaseEventData
{
public:
    // The values equal the button numbers the input module passes to StateForMouseButton, so they
    // must stay in step with those calls.
    enum class InputButton : int32_t
    {
        Left = 0,
        Right = 1,
        Middle = 2,
    };

    // How a mouse button changed in one frame.
    enum class FramePressState : int32_t
    {
        Pressed = 0,
        Released = 1,
        // Both edges fell into one frame; it counts as a press and as a release.
        PressedAndReleased = 2,
        // No edge this frame, which does not tell whether the button is held or up.
        NotChanged = 3,
    };

    // The object that took the press, which may be a parent of the one hit. Null after a release,
    // or once a drag on another object has cancelled the press.
    GameObject* m_PointerPress;
    GameObject* m_PointerEnter;
    // What m_PointerPress held before its latest change; PressOn compares against it to count
    // repeated clicks.
    GameObject* m_LastPress;
    // The object directly under the pointer at the press, even if a parent handled it.
    GameObject* m_RawPointerPress;
    // The drag handler found at the press. Being set does not mean that a drag has begun;
    // m_Dragging tells that.
    GameObject* m_PointerDrag;
    RaycastResult m_PointerCurrentRaycast;
    // A copy of the current raycast taken at the press, unaffected by later movement.
    RaycastResult m_PointerPressRaycast;
    // Set at the press and cleared when a drag on another object takes over, so that the release
    // sends no click.
    bool m_EligibleForClick;
    // -1, -2 and -3 for the left, right and middle mouse buttons; a touch's finger id.
    int32_t m_PointerId;
    Vector2 m_Position;
    // Movement since the previous reading, so it must be computed before m_Position is
    // overwritten.
    Vector2 m_Delta;
    Vector2 m_PressPosition;
    Vector3 m_WorldPosition;
    Vector3 m_WorldNormal;
    // Unscaled seconds of the last press.
    float m_ClickTime;
    // Presses in quick succession on the same object; 2 is a double click.
    int32_t m_ClickCount;
    Vector2 m_ScrollDelta;
    // When false, the first movement starts a drag, however short.
    bool m_UseDragThreshold;
    bool m_Dragging;
    InputButton m_Button;

    static void Construct(PointerEventData* self, EventSystem* eventSystem);
    static PointerEventData* New(EventSystem* eventSystem);

    GameObject* get_pointerPress() const { return m_PointerPress; }

    // The same object again changes nothing; otherwise the old one moves into lastPress.
    void set_pointerPress(GameObject* value);

    GameObject* get_pointerEnter() const { return m_PointerEnter; }

    void set_pointerEnter(GameObject* value) { m_PointerEnter = value; }

    GameObject* get_lastPress() const { return m_LastPress; }

    void set_lastPress(GameObject* value) { m_LastPress = value; }

    GameObject* get_rawPointerPress() const { return m_RawPointerPress; }

    void set_rawPointerPress(GameObject* value) { m_RawPointerPress = value; }

    GameObject* get_pointerDrag() const { return m_PointerDrag; }

    void set_pointerDrag(GameObject* value) { m_PointerDrag = value; }

    RaycastResult get_pointerCurrentRaycast() const { return m_PointerCurrentRaycast; }

    void set_pointerCurrentRaycast(RaycastResult value) { m_PointerCurrentRaycast = value; }

    RaycastResult get_pointerPressRaycast() const { return m_PointerPressRaycast; }

    void set_pointerPressRaycast(RaycastResult value) { m_PointerPressRaycast = value; }

    bool get_eligibleForClick() const { return m_EligibleForClick; }

    void set_eligibleForClick(bool value) { m_EligibleForClick = value; }

    int32_t get_pointerId() const { return m_PointerId; }

    void set_pointerId(int32_t value) { m_PointerId = value; }

    Vector2 get_position() const { return m_Position; }

    void set_position(Vector2 value) { m_Position = value; }

    Vector2 get_delta() const { return m_Delta; }

    void set_delta(Vector2 value) { m_Delta = value; }

    Vector2 get_pressPosition() const { return m_PressPosition; }

    void set_pressPosition(Vector2 value) { m_PressPosition = value; }

    Vector3 get_worldPosition() const { return m_WorldPosition; }

    void set_worldPosition(Vector3 value) { m_WorldPosition = value; }

    Vector3 get_worldNormal() const { return m_WorldNormal; }

    void set_worldNormal(Vector3 value) { m_WorldNormal = value; }

    float get_clickTime() const { return m_ClickTime; }

    void set_clickTime(float value) { m_ClickTime = value; }

    int32_t get_clickCount() const { return m_ClickCount; }

    void set_clickCount(int32_t value) { m_ClickCount = value; }

    Vector2 get_scrollDelta() const { return m_ScrollDelta; }

    void set_scrollDelta(Vector2 value) { m_ScrollDelta = value; }

    bool get_useDragThreshold() const { return m_UseDragThreshold; }

    void set_useDragThreshold(bool value) { m_UseDragThreshold = value; }

    bool get_dragging() const { return m_Dragging; }

    void set_dragging(bool value) { m_Dragging = value; }

    InputButton get_button() const { return m_Button; }

    void set_button(InputButton value) { m_Button = value; }

    // Compares the squared length and so avoids a square root: a delta of (0, -0.5) gives 0.25 and
    // counts as moving.
    bool IsPointerMoving() const { return m_Delta.x * m_Delta.x + m_Delta.y * m_Delta.y > 0.0f; }

    bool IsScrolling() const { return m_ScrollDelta.x * m_ScrollDelta.x + m_ScrollDelta.y * m_ScrollDelta.y > 0.0f; }

    // The raycaster's camera; null when the raycast has no live raycaster.
    Camera* get_enterEventCamera() const;
    Camera* get_pressEventCamera() const;
    Managed::String* ToString();
};
} // namespace VorlaEngine::EventSystems
