// Ten fingers for 10,000 frames: each frame every finger sends one move (the ten-touch set as the
// event's whole set) through the touch pool, then the frame closes with the mouse emulation on and
// its events posted into a queue. The peer copies the same records into a plain array. Figures are
// per touch event.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Platform/MouseEmulation.h"
#include "Runtime/Platform/TouchPool.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <span>

namespace
{
constexpr int kFingers = 10;
constexpr int kFrames = 10000;

// Stands in for the GUI event queue: a double-ended queue emptied at the frame's end.
std::deque<InputEvent> g_Queue;

void StartEngine()
{
    static const bool started = []
    {
        RunInitCallbacks();
        StartEngineClasses();
        ResolveManagerClassIDs();
        SetManagerBySlot(kInputManagerSlot, CreateManagerFromCode(kInputManagerSlot));
        InitializeScreenManager();
        GetScreenManager().SetWidthAndHeight(640.0f, 960.0f);
        SetInputEventPoster([](const InputEvent& event) { g_Queue.push_back(event); });
        return true;
    }();
    (void)started;
}

PlatformTouch Finger(int id, int32_t phase, float x, float y, double time)
{
    PlatformTouch touch;
    touch.id = id;
    touch.phase = phase;
    touch.x = touch.previousX = touch.viewX = touch.viewPreviousX = x;
    touch.y = touch.previousY = touch.viewY = touch.viewPreviousY = y;
    touch.timestamp = time;
    touch.renderingWidth = touch.viewWidth = 320.0f;
    touch.renderingHeight = touch.viewHeight = 480.0f;
    return touch;
}

void BM_TouchPool(benchmark::State& state)
{
    StartEngine();
    InputManager& input = *GetInputManager();
    PlatformTouch set[kFingers];
    for (auto _ : state)
    {
        ResetInput();
        for (int i = 0; i < kFingers; ++i)
        {
            set[i] = Finger(i + 1, 0, float(10 * i), 10.0f, 0.0);
        }
        ProcessTouchEvent(set, set);
        EndInputFrame();
        for (int frame = 1; frame <= kFrames; ++frame)
        {
            const double time = frame / 60.0;
            for (int i = 0; i < kFingers; ++i)
            {
                for (PlatformTouch& touch : set)
                {
                    touch.phase = 2;
                }
                PlatformTouch& moved = set[i];
                moved.phase = 1;
                moved.previousX = moved.viewPreviousX = moved.x;
                moved.x = moved.viewX = moved.x + 0.5f;
                moved.timestamp = time;
                ProcessTouchEvent(std::span<const PlatformTouch>(&moved, 1), set);
            }
            EndInputFrame();
            g_Queue.clear();
            input.InputEndFrame();
        }
        benchmark::DoNotOptimize(GetTouchCount());
    }
    state.SetItemsProcessed(state.iterations() * kFingers * kFrames);
}

// The same records copied into a plain array, with the frame's average taken.
void BM_PlainArrayCopy(benchmark::State& state)
{
    TouchRecord records[kFingers] = {};
    PlatformTouch set[kFingers];
    for (auto _ : state)
    {
        for (int i = 0; i < kFingers; ++i)
        {
            set[i] = Finger(i + 1, 1, float(10 * i), 10.0f, 0.0);
        }
        for (int frame = 1; frame <= kFrames; ++frame)
        {
            for (int i = 0; i < kFingers; ++i)
            {
                PlatformTouch& moved = set[i];
                moved.x += 0.5f;
                TouchRecord& record = records[i];
                record.fingerId = i;
                record.position = Vector2f(moved.x * 2.0f, 960.0f - moved.y * 2.0f);
                record.rawPosition = Vector2f(moved.x, moved.y);
                record.positionDelta = Vector2f(1.0f, 0.0f);
                record.phase = moved.phase;
                record.tapCount = moved.tapCount;
            }
            float sum = 0.0f;
            for (const TouchRecord& record : records)
            {
                sum += record.position.x;
            }
            benchmark::DoNotOptimize(sum);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kFingers * kFrames);
}
} // namespace

BENCHMARK(BM_TouchPool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainArrayCopy)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
