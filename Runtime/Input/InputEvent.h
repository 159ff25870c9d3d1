#pragma once

#include "Runtime/Core/Math/Vector2.h"

#include <cstdint>
#include <memory>

class InputManager;

// The event type codes the engine produces.
enum InputEventType : int64_t
{
    kInputEventMouseDown = 0,
    kInputEventMouseUp = 1,
    kInputEventMouseMove = 2,
    kInputEventMouseDrag = 3,
    kInputEventKeyDown = 4,
    kInputEventKeyUp = 5,
    kInputEventScrollWheel = 6,
    kInputEventRepaint = 7,
    kInputEventLayout = 8,
    kInputEventDragUpdated = 9,
    kInputEventDragPerform = 10,
    kInputEventIgnore = 11,
    kInputEventUsed = 12,
    kInputEventValidateCommand = 13,
    kInputEventExecuteCommand = 14,
    kInputEventDragExited = 15,
    kInputEventContextClick = 16,
    kInputEventNeverQueued = kInputEventContextClick,
};

// Bit 0 of an event's modifiers.
constexpr int32_t kInputEventModifierShift = 1;

// One pointer, key or GUI event on its way from the platform layer to the immediate-mode GUI and
// scripts. Every copy owns its own copy of the command name.
class InputEvent
{
public:
    InputEvent() = default;
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent() = default;

    // None when null.
    void SetCommandName(const char* name);

    bool HasCommandName() const { return m_CommandName != nullptr; }

    // The empty string when the event has none.
    const char* GetCommandName() const { return m_CommandName != nullptr ? m_CommandName.get() : ""; }

    int64_t type = kInputEventIgnore; // scripts read the low 32 bits
    Vector2f mousePosition;           // GUI pixels: origin top-left, y down
    Vector2f delta;
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0.0f;
    int32_t clickCount = 0;
    uint16_t character = 0; // one UTF-16 code unit
    uint16_t keycode = 0;

private:
    std::unique_ptr<char[]> m_CommandName;
};

// Events of type 11 and 16 never enter the GUI event queue.
bool IsQueuedEventType(int64_t type);

// A mouse event from the input manager's pointer: y turned to GUI coordinates with the screen
// height, pressure 1, click count at least 1 and at least the largest tap count of the touches.
InputEvent MakeMouseEvent(const InputManager& input, float screenHeight, int64_t type, int32_t button,
                          int32_t largestTapCount);

// The second mouse-up event pushed after every button-up: its position lies beyond any control.
InputEvent MakeMouseUpOutsideEvent();
