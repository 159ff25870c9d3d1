#pragma once

#include "Runtime/Time/TimeManager.h"

// A clock that only moves when told to, for headless runs and tests: frame time and real time are
// both read from it, so one Advance moves Time.deltaTime and Time.realtimeSinceStartup together and
// N frames of 1/60 s are N/60 s wherever they run. Not thread-safe: the main thread drives it.
class SteppedClock
{
public:
    explicit SteppedClock(double start = 0.0)
        : m_Now(start)
    {
    }

    SteppedClock(const SteppedClock&) = delete;
    SteppedClock& operator=(const SteppedClock&) = delete;

    double Now() const { return m_Now; }

    // Negative or not-a-number steps are ignored: the clock never runs backwards.
    void Advance(double seconds);

    // Moves forward to the reading `seconds`; an earlier reading leaves the clock alone.
    void JumpTo(double seconds);

    // Makes this the manager's clock and restarts the manager's time at this reading.
    void Install(TimeManager& time);

    static double Read(void* context);

private:
    double m_Now;
};

// Blocks until the manager's real time reaches `mark` seconds: a stepped clock jumps there at once,
// any other clock is waited on one millisecond at a time.
void WaitForRealtime(TimeManager& time, double mark);
