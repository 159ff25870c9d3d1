/*
 * Derives the item's time from a base position plus the real time since, multiplied by the rate,
 * so nothing has to tick. Each change of rate, duration or position sets a new base.
 */
#include "Platform/Media/PlayerClock.h"

#include "Runtime/Core/Utilities/TimeSinceStartup.h"

#include <algorithm>
#include <cmath>

namespace VorlaKit
{
PlayerClock::PlayerClock(TimeSource source)
    : m_Source(std::move(source))
{
    m_BaseClock = Now();
}

double PlayerClock::Now() const
{
    return m_Source ? m_Source() : GetTimeSinceStartup();
}

double PlayerClock::CurrentSeconds() const
{
    const double seconds = m_BaseSeconds + (Now() - m_BaseClock) * double(m_Rate);
    const double end = MediaTimeSeconds(m_Duration);
    return std::clamp(seconds, 0.0, end);
}

void PlayerClock::SetDuration(const MediaTime& duration)
{
    // Read under the old duration, before the new one can shorten it.
    m_BaseSeconds = CurrentSeconds();
    m_BaseClock = Now();
    m_Duration = duration;
    m_BaseSeconds = std::min(m_BaseSeconds, MediaTimeSeconds(duration));
}

void PlayerClock::SetRate(float rate)
{
    // Banks the time run at the old rate: 3 s at rate 1 from 2 s gives 5 s, which the new rate
    // leaves untouched.
    m_BaseSeconds = CurrentSeconds();
    m_BaseClock = Now();
    m_Rate = std::isfinite(rate) ? rate : 0.0f;
}

MediaTime PlayerClock::GetCurrentTime() const
{
    return MediaTimeFromSeconds(CurrentSeconds(), kPlayerTimescale);
}

void PlayerClock::Seek(const MediaTime& time)
{
    m_BaseSeconds = std::clamp(MediaTimeSeconds(time), 0.0, MediaTimeSeconds(m_Duration));
    m_BaseClock = Now();
    m_EndTold = false;
}

bool PlayerClock::PollEnd()
{
    if (m_Rate <= 0.0f)
    {
        return false;
    }
    if (CurrentSeconds() < MediaTimeSeconds(m_Duration) || m_EndTold)
    {
        return false;
    }
    SetRate(0.0f);
    m_EndTold = true;
    return true;
}
} // namespace VorlaKit
