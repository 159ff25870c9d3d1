#pragma once

#include "Platform/Media/MediaTime.h"

#include <functional>

namespace VorlaKit
{
// A player's clock: the item's time runs at `rate` from the engine's real-time clock, stays inside
// [0, duration] and tells once when a playing clock reaches the end. Times are in kPlayerTimescale.
class PlayerClock
{
public:
    using TimeSource = std::function<double()>;
    static constexpr int32_t kPlayerTimescale = 600;

    // The default source is the engine's real-time clock; tests give a virtual one.
    explicit PlayerClock(TimeSource source = {});

    void SetDuration(const MediaTime& duration);

    const MediaTime& GetDuration() const { return m_Duration; }

    float GetRate() const { return m_Rate; }

    void SetRate(float rate);

    void Play() { SetRate(1.0f); }

    void Pause() { SetRate(0.0f); }

    MediaTime GetCurrentTime() const;
    void Seek(const MediaTime& time);

    // True once each time a running clock reaches the duration; the clock then stops.
    bool PollEnd();

    float GetVolume() const { return m_Volume; }

    void SetVolume(float volume) { m_Volume = volume; }

private:
    double Now() const;
    double CurrentSeconds() const;

    TimeSource m_Source;
    MediaTime m_Duration;
    float m_Rate = 0.0f;
    float m_Volume = 1.0f;
    double m_BaseSeconds = 0.0; // item time at m_BaseClock
    double m_BaseClock = 0.0;
    bool m_EndTold = false;
};
} // namespace VorlaKit
