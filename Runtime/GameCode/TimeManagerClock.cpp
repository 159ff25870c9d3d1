/*
 * Keeps one process-wide clock pointer and falls back to a clock that answers zeros, so readers
 * always get a valid reference.
 */
#include "Runtime/GameCode/TimeManagerClock.h"

namespace
{
class ZeroClock final : public TimeManagerClock
{
public:
    double GetFixedTime() const override { return 0.0; }

    double GetFrameTime() const override { return 0.0; }

    double GetCurrentTime() const override { return 0.0; }

    int32_t GetFrameCount() const override { return 0; }
};

ZeroClock g_ZeroClock;
// Not owned: whoever installs a clock must keep it alive until it is replaced.
TimeManagerClock* g_Clock = nullptr;
} // namespace

void SetTimeManagerClock(TimeManagerClock* clock)
{
    g_Clock = clock;
}

const TimeManagerClock& GetTimeManagerClock()
{
    if (g_Clock != nullptr)
    {
        return *g_Clock;
    }
    return g_ZeroClock;
}
