#include "Runtime/Platform/MouseEmulation.h"

#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Platform/InputTouchSource.h"
#include "Runtime/Platform/TouchPool.h"

#include <algorithm>
#include <span>

namespace
{
struct MouseEmulationState
{
    uint32_t previousActiveCount = 0;
    Vector2f previousPosition;
    bool previousButton0 = false;
    bool previousButton1 = false;
};

MouseEmulationState g_MouseEmulation;
InputEventPoster g_InputEventPoster = nullptr;

float ScreenHeight()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? float(screen->GetHeight()) : 0.0f;
}
} // namespace

void SetInputEventPoster(InputEventPoster poster)
{
    g_InputEventPoster = poster;
}

void PostInputEvent(const InputEvent& event)
{
    if (g_InputEventPoster != nullptr)
    {
        g_InputEventPoster(event);
    }
}

void EmulateMouseFromTouches()
{
    InputManager* input = GetInputManager();
    if (input == nullptr)
    {
        return;
    }
    MouseEmulationState& state = g_MouseEmulation;
    bool buttons[3] = {};
    const uint32_t active = GetActiveTouchCount();
    for (int32_t b = 0; b < 3; ++b)
    {
        buttons[b] = uint32_t(b) < active;
        if (input->GetSimulateMouseWithTouches() && (buttons[b] || uint32_t(b) < state.previousActiveCount))
        {
            input->SetKeyState(kMouseButton0 + b, buttons[b]);
        }
    }
    state.previousActiveCount = active;

    TouchRecord records[kTouchSlotCount];
    const uint32_t count = GetTouchRecords(records);
    Vector2f sum(0.0f, 0.0f);
    for (uint32_t i = 0; i < count; ++i)
    {
        sum.x += records[i].position.x;
        sum.y += records[i].position.y;
    }
    if (count > 0)
    {
        const float scale = 1.0f / float(count);
        const Vector2f position(sum.x * scale, sum.y * scale);
        input->SetMousePosition(position);
        input->SetMouseDelta(Vector2f(position.x - state.previousPosition.x, position.y - state.previousPosition.y));
        input->SetMouseScrollDelta(Vector2f(0.0f, 0.0f));
        state.previousPosition = position;
    }
    else
    {
        // Between touches the pointer may move on its own (a desktop mouse); a touch put down where
        // it rests then starts without motion, which was already counted as it happened.
        state.previousPosition = input->GetMousePosition();
    }
    PostMouseEventsFromTouches(buttons);
}

void PostMouseEventsFromTouches(const bool buttons[3])
{
    const InputManager* input = GetInputManager();
    if (input == nullptr)
    {
        return;
    }
    MouseEmulationState& state = g_MouseEmulation;
    const Vector2f& delta = input->GetMouseDelta();
    const Vector2f& scroll = input->GetMouseScrollDelta();
    const double moved = double(delta.x) * delta.x + double(delta.y) * delta.y + double(scroll.x) * scroll.x +
                         double(scroll.y) * scroll.y;
    if (moved > 0.000001)
    {
        InputEvent event;
        InitMouseEventFromInput(event);
        event.type = kInputEventMouseMove;
        event.button = 0;
        // A drag needs the button held in the previous frame too, so a finger's first frame moves.
        if (buttons[0] && state.previousButton0)
        {
            event.type = kInputEventMouseDrag;
        }
        if (buttons[1] && state.previousButton1)
        {
            event.type = kInputEventMouseDrag;
            event.button = 1;
        }
        PostInputEvent(event);
    }
    if (buttons[0] != state.previousButton0)
    {
        PostMouseButtonEvent(0, buttons[0]);
        state.previousButton0 = buttons[0];
    }
    if (buttons[1] != state.previousButton1)
    {
        PostMouseButtonEvent(1, buttons[1]);
        state.previousButton1 = buttons[1];
    }
}

void PostMouseButtonEvent(int32_t button, bool pressed)
{
    InputEvent event;
    InitMouseEventFromInput(event);
    event.button = button;
    event.type = pressed ? kInputEventMouseDown : kInputEventMouseUp;
    PostInputEvent(event);
    if (!pressed)
    {
        PostInputEvent(MakeMouseUpOutsideEvent());
    }
}

void InitMouseEventFromInput(InputEvent& event)
{
    const InputManager* input = GetInputManager();
    int32_t largestTapCount = 1;
    // The first reported touches, as many as are active, copied in one pass rather than read one
    // index at a time (each read walks the snapshot from its start).
    TouchRecord records[kTouchSlotCount];
    const uint32_t count = GetTouchRecords(std::span<TouchRecord>(records, GetActiveTouchCount()));
    for (uint32_t i = 0; i < count; ++i)
    {
        largestTapCount = std::max(largestTapCount, records[i].tapCount);
    }
    if (input == nullptr)
    {
        event = InputEvent();
        return;
    }
    event = MakeMouseEvent(*input, ScreenHeight(), kInputEventMouseMove, 0, largestTapCount);
}

void ResetMouseEmulationForTests()
{
    g_MouseEmulation = MouseEmulationState{};
}
