#include "Runtime/Platform/InputFeed.h"

#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Platform/MouseEmulation.h"

namespace
{
struct InputFeedState
{
    Vector2f pointerMovement;
    Vector2f wheelSteps;
    Vector2f lastPointer;
    bool hasPointer = false;
};

InputFeedState g_InputFeed;

float FeedScreenHeight()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? float(screen->GetHeight()) : 0.0f;
}
} // namespace

void FeedKey(int32_t key, bool down, uint32_t character)
{
    InputManager* input = GetInputManager();
    if (input == nullptr || key <= 0 || key >= kKeyCodeCount)
    {
        return;
    }
    input->SetKeyState(key, down);
    InputEvent event;
    event.type = down ? kInputEventKeyDown : kInputEventKeyUp;
    event.keycode = uint16_t(key);
    event.character = character <= 0xFFFF ? uint16_t(character) : 0;
    event.mousePosition = Vector2f(input->GetMousePosition().x, FeedScreenHeight() - input->GetMousePosition().y);
    PostInputEvent(event);
}

void FeedGuiKeyDown(int32_t key, uint32_t character)
{
    const InputManager* input = GetInputManager();
    if (input == nullptr || key <= 0 || key >= kKeyCodeCount)
    {
        return;
    }
    InputEvent event;
    event.type = kInputEventKeyDown;
    event.keycode = uint16_t(key);
    event.character = character <= 0xFFFF ? uint16_t(character) : 0;
    event.mousePosition = Vector2f(input->GetMousePosition().x, FeedScreenHeight() - input->GetMousePosition().y);
    PostInputEvent(event);
}

void FeedMouseButton(int32_t button, bool down, int32_t clicks)
{
    InputManager* input = GetInputManager();
    if (input == nullptr || button < 0 || button >= kMouseButtonCount)
    {
        return;
    }
    if (button == 0 && input->GetSimulateMouseWithTouches())
    {
        return;
    }
    input->SetKeyState(kMouseButton0 + button, down);
    PostInputEvent(
        MakeMouseEvent(*input, FeedScreenHeight(), down ? kInputEventMouseDown : kInputEventMouseUp, button, clicks));
    if (!down)
    {
        PostInputEvent(MakeMouseUpOutsideEvent());
    }
}

void FeedPointer(Vector2f position)
{
    InputManager* input = GetInputManager();
    if (input == nullptr)
    {
        return;
    }
    InputFeedState& state = g_InputFeed;
    if (state.hasPointer)
    {
        state.pointerMovement.x += position.x - state.lastPointer.x;
        state.pointerMovement.y += position.y - state.lastPointer.y;
    }
    state.lastPointer = position;
    state.hasPointer = true;
    input->SetMousePosition(position);
}

void FeedWheel(Vector2f steps)
{
    g_InputFeed.wheelSteps.x += steps.x;
    g_InputFeed.wheelSteps.y += steps.y;
}

void ApplyInputFeedFrame()
{
    InputManager* input = GetInputManager();
    if (input == nullptr)
    {
        return;
    }
    InputFeedState& state = g_InputFeed;
    input->SetMouseDelta(state.pointerMovement);
    input->SetMouseScrollDelta(state.wheelSteps);
    state.pointerMovement = Vector2f(0.0f, 0.0f);
    state.wheelSteps = Vector2f(0.0f, 0.0f);
}

void ResetInputFeedForTests()
{
    g_InputFeed = InputFeedState{};
}
