// Sequences of input-queue, clip-stack and control-id operations on the immediate-mode GUI's state,
// bracketed as OnGUI calls of one behaviour's state: nothing crashes, the queue's count follows
// its pushes, pops and removals, the root clip is always kept inside a call and the clip-texture
// matrix stays finite.
//
// Input, repeated: an operation byte, then its arguments. Floats are read as raw bits, so NaN,
// infinities and huge values come up.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "fuzz/FuzzInput.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace
{
// Reads none of its arguments, so a message logged by an operation is neither formatted nor kept
// here.
bool QuietGUIFuzzConsole(int, const char*, va_list)
{
    return false;
}

// Copies the four bytes bit for bit. Converting the integer's value instead could never give a
// NaN, an infinity or a fraction.
float ReadFloat(FuzzInput& in)
{
    const uint32_t bits = in.Read(4);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

Rectf ReadRect(FuzzInput& in)
{
    // Each read is a statement of its own because C++ leaves the order of reads inside one
    // argument list open. These four take x, y, width and height in that order.
    const float x = ReadFloat(in);
    const float y = ReadFloat(in);
    const float width = ReadFloat(in);
    const float height = ReadFloat(in);
    return Rectf(x, y, width, height);
}

InputEvent ReadEvent(FuzzInput& in)
{
    InputEvent event;
    // The remainder folds the byte into types 0 to 17, so 200 becomes 2. Some of these are types
    // the queue does not take, which the push operation allows for.
    event.type = static_cast<int64_t>(in.Read(1) % 18);
    event.mousePosition = Vector2f(ReadFloat(in), ReadFloat(in));
    event.delta = Vector2f(ReadFloat(in), ReadFloat(in));
    event.character = static_cast<uint16_t>(in.Read(2));
    event.modifiers = static_cast<int32_t>(in.Read(1));
    return event;
}

// Stops the process at the first broken rule, in builds without assertions too.
void Check(bool condition)
{
    if (!condition)
    {
        __builtin_trap();
    }
}

void CheckClipMatrix()
{
    const Matrix4x4f& matrix = GetGfxDevice().GetBuiltinValues().matrices[kBuiltinMatrixGUIClipTexture];
    for (int i = 0; i < 16; ++i)
    {
        // isfinite is false for NaN as well as for both infinities, so one bad element of the
        // sixteen is enough to stop the run.
        Check(std::isfinite(matrix[i]));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The lambda runs on the first input only. Later inputs share the device, and with it the
    // matrices it holds.
    static TestGfxDevice* const device = []
    {
        SetConsoleHook(&QuietGUIFuzzConsole);
        // Without recording: the call log would grow over the whole run.
        auto* made = new TestGfxDevice();
        made->SetCallLogging(false);
        SetGfxDevice(made);
        return made;
    }();
    (void)device;

    FuzzInput in(data, size);
    InputEventQueue queue;
    GUIState state;
    ObjectGUIState behaviour;
    GUIClipState& clips = state.GetClipState();
    // A model of the queue's length, kept from the operations alone and compared with the real
    // count after every step.
    int32_t expectedCount = 0;
    bool inCall = false;

    // The event is stored first because the clip stack is then begun with the state's own current
    // event. endCall undoes the two begins in reverse order.
    auto beginCall = [&](const InputEvent& event)
    {
        state.SetEvent(event);
        clips.Begin(state.GetCurrentEvent());
        state.BeginOnGUI(behaviour);
        inCall = true;
    };
    // Does nothing outside a call, so it may run at any time, twice in a row as well.
    auto endCall = [&]
    {
        if (inCall)
        {
            state.EndOnGUI();
            clips.End(state.GetCurrentEvent());
            inCall = false;
        }
    };

    size_t rest = 0;
    // The comma expression refreshes rest before each test, so the loop ends when the input is
    // used up, or after 4096 operations.
    for (int steps = 0; steps < 4096 && (in.Rest(rest), rest > 0); ++steps)
    {
        switch (in.Read(1) % 11)
        {
            case 0:
            {
                const InputEvent event = ReadEvent(in);
                queue.Push(event);
                // Pushing a type the queue does not take must leave the count as it was.
                expectedCount += IsQueuedEventType(event.type) ? 1 : 0;
                break;
            }
            case 1:
            {
                InputEvent out;
                const bool popped = queue.PopFront(out);
                // A pop must succeed exactly when the model says that an event is waiting.
                Check(popped == (expectedCount > 0));
                expectedCount -= popped ? 1 : 0;
                break;
            }
            case 2:
            {
                // Read even when the queue is empty, so the operation always asks for the same
                // bytes. With three events, a pick of 7 removes index 1.
                const uint32_t pick = in.Read(2);
                if (queue.GetCount() > 0)
                {
                    const int32_t index = static_cast<int32_t>(pick % uint32_t(queue.GetCount()));
                    // Taken before the removal, after which the index may name another event or
                    // none. The sequence number must then be found nowhere.
                    const uint64_t sequence = queue.GetSequence(index);
                    queue.Remove(index);
                    Check(queue.FindSequence(sequence) == -1);
                    --expectedCount;
                }
                break;
            }
            case 3:
            {
                const Rectf rect = ReadRect(in);
                const Vector2f scroll(ReadFloat(in), ReadFloat(in));
                const Vector2f offset(ReadFloat(in), ReadFloat(in));
                // Clips may also be pushed and popped outside a call. The rule about the root clip
                // below is only checked inside one.
                clips.Push(state.GetCurrentEvent(), rect, scroll, offset, (in.Read(1) & 1) != 0);
                break;
            }
            case 4:
                clips.Pop(state.GetCurrentEvent());
                break;
            case 5:
            {
                const int32_t hint = static_cast<int32_t>(in.Read(1));
                const int32_t focus = static_cast<int32_t>(in.Read(1) % 5);
                // One bit picks the form with a rectangle or the one without. Both must give an id
                // other than zero.
                const int32_t id =
                    in.Read(1) & 1 ? state.GetControlID(hint, focus) : state.GetControlID(hint, focus, ReadRect(in));
                Check(id != 0);
                state.GetEventTypeForControl(state.GetCurrentEvent(), id);
                break;
            }
            case 6:
            {
                // A running call is closed first, so calls never nest.
                endCall();
                // The call's event: the queue's front when there is one, else one from the input.
                InputEvent event = ReadEvent(in);
                if (queue.GetCount() > 0 && (in.Read(1) & 1) != 0)
                {
                    // A copy: the event stays in the queue and expectedCount does not change.
                    event = queue.Get(0);
                }
                beginCall(event);
                break;
            }
            case 7:
            {
                // Only the names a to d occur, so a focus request has a good chance of meeting a
                // name that was set before.
                const std::string name(1, static_cast<char>('a' + in.Read(1) % 4));
                if (in.Read(1) & 1)
                {
                    state.SetNextControlName(name.c_str());
                }
                else
                {
                    state.FocusControl(name.c_str());
                }
                break;
            }
            case 8:
                GUIState::SetHotControl(static_cast<int32_t>(in.Read(2)));
                break;
            case 9:
                queue.Clear();
                expectedCount = 0;
                break;
            case 10:
                endCall();
                break;
        }
        Check(queue.GetCount() == expectedCount);
        for (int32_t i = 0; i < queue.GetCount(); ++i)
        {
            // Looks at every event left, since a right count alone would not show that a wrong
            // type got in.
            Check(IsQueuedEventType(queue.Get(i).type));
        }
        // However many pops came before, at least one clip must remain while a call is open.
        Check(!inCall || clips.GetCount() >= 1);
        CheckClipMatrix();
    }
    endCall();
    // The hot control is set through a static function and not through this input's state object,
    // so it is put back to zero for the next input.
    GUIState::SetHotControl(0);
    return 0;
}
