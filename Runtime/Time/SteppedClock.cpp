/*
 * Keeps a hand-driven reading that a TimeManager polls through Read, and lets waits on that
 * manager jump instead of sleeping.
 */
#include "Runtime/Time/SteppedClock.h"

#include <chrono>
#include <cmath>
#include <thread>

void SteppedClock::Advance(double seconds)
{
    // NaN already fails the comparison; isfinite stops infinity, which would freeze the reading
    // for good.
    if (seconds > 0.0 && std::isfinite(seconds))
    {
        m_Now += seconds;
    }
}

void SteppedClock::JumpTo(double seconds)
{
    if (seconds > m_Now && std::isfinite(seconds))
    {
        m_Now = seconds;
    }
}

void SteppedClock::Install(TimeManager& time)
{
    time.SetClock(&SteppedClock::Read, this);
    // Must follow SetClock, so that the start time comes from this clock.
    time.ResetTime(true);
}

double SteppedClock::Read(void* context)
{
    return static_cast<const SteppedClock*>(context)->m_Now;
}

void WaitForRealtime(TimeManager& time, double mark)
{
    // Only this match makes the context cast below valid.
    if (time.GetClock() == &SteppedClock::Read)
    {
        auto* clock = static_cast<SteppedClock*>(time.GetClockContext());
        // The mark is in the manager's real time, which starts at the clock reading of the last reset.
        clock->JumpTo(clock->Now() + (mark - time.GetRealtime()));
        return;
    }
    while (time.GetRealtime() < mark)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
