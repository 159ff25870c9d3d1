#pragma once

#include <cstdint>

// The clocks that game code reads from the time manager. The time manager installs itself here;
// until it does (and in tests) an installed stand-in answers, or zeros when none is.
class TimeManagerClock
{
public:
    virtual ~TimeManagerClock() = default;

    // Seconds on the fixed-step clock, advanced by one fixed step per fixed-step iteration.
    virtual double GetFixedTime() const = 0;
    // Seconds of the current frame.
    virtual double GetFrameTime() const = 0;
    // The fixed-step clock's time inside a fixed step, the frame clock's otherwise.
    virtual double GetCurrentTime() const = 0;
    virtual int32_t GetFrameCount() const = 0;
};

// None restores the zero clock.
void SetTimeManagerClock(TimeManagerClock* clock);
const TimeManagerClock& GetTimeManagerClock();
