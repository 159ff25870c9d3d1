/*
 * Copies events deeply and builds the two kinds of mouse event that start from the pointer.
 * Copying, assigning and SetCommandName all go through CopyName, so no two events ever share a
 * name buffer. The builders start from a default event and fill in only what differs.
 */
#include "Runtime/Input/InputEvent.h"

#include "Runtime/Input/InputManager.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
std::unique_ptr<char[]> CopyName(const char* name)
{
    // Null stays null, while an empty string becomes a one-byte copy that HasCommandName reports
    // as a name.
    if (name == nullptr)
    {
        return nullptr;
    }
    const size_t length = std::strlen(name);
    std::unique_ptr<char[]> copy(new char[length + 1]);
    std::memcpy(copy.get(), name, length + 1);
    return copy;
}
} // namespace

// The unique_ptr member rules out a default copy, so a new field must be added both here and in
// the assignment below.
InputEvent::InputEvent(const InputEvent& other)
    : type(other.type)
    , mousePosition(other.mousePosition)
    , delta(other.delta)
    , button(other.button)
    , modifiers(other.modifiers)
    , pressure(other.pressure)
    , clickCount(other.clickCount)
    , character(other.character)
    , keycode(other.keycode)
    , m_CommandName(CopyName(other.m_CommandName.get()))
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    // Copy the name before the old one is freed, so assigning an event to itself keeps its name.
    std::unique_ptr<char[]> name = CopyName(other.m_CommandName.get());
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keycode = other.keycode;
    m_CommandName = std::move(name);
    return *this;
}

void InputEvent::SetCommandName(const char* name)
{
    // The copy is made before the old buffer is freed, so the event's own GetCommandName result
    // may be passed in.
    m_CommandName = CopyName(name);
}

bool IsQueuedEventType(int64_t type)
{
    return type != kInputEventIgnore && type != kInputEventNeverQueued;
}

InputEvent MakeMouseEvent(const InputManager& input, float screenHeight, int64_t type, int32_t button,
                          int32_t largestTapCount)
{
    InputEvent event;
    const Vector2f& position = input.GetMousePosition();
    // With a screen height of 600, a pointer at y 50 from the bottom becomes y 550 from the top.
    event.mousePosition = Vector2f(position.x, screenHeight - position.y);
    event.delta = input.GetMouseDelta();
    event.pressure = 1.0f;
    event.clickCount = std::max(1, largestTapCount);
    event.type = type;
    event.button = button;
    return event;
}

InputEvent MakeMouseUpOutsideEvent()
{
    InputEvent event;
    event.type = kInputEventMouseUp;
    const float far = std::numeric_limits<float>::max();
    event.mousePosition = Vector2f(far, far);
    return event;
}
