/*
 * Forwards the clock interface that game code reads to the time manager's own readings, through
 * one object with static storage, so the address handed over at installation stays valid while the
 * program runs.
 */
#include "Runtime/Player/PlayerTimeClock.h"

#include "Runtime/GameCode/TimeManagerClock.h"
#include "Runtime/Time/TimeReadings.h"

namespace
{
class TimeManagerReadings final : public TimeManagerClock
{
public:
    double GetFixedTime() const override { return ReadTimeManagerFixedTime(); }

    double GetFrameTime() const override { return ReadTimeManagerFrameTime(); }

    double GetCurrentTime() const override { return ReadTimeManagerCurrentTime(); }

    int32_t GetFrameCount() const override { return ReadTimeManagerFrameCount(); }
};

TimeManagerReadings g_Readings;
} // namespace

void InstallPlayerTimeClock()
{
    SetTimeManagerClock(&g_Readings);
}
