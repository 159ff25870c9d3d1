#pragma once

#include <cstdint>

namespace VorlaKit
{
// A rational media time: `value` / `timescale` seconds. Bit 0 of `flags` marks the time as valid;
// the zero-initialised time is invalid, which is how an unknown duration reads.
struct MediaTime
{
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;
};

constexpr uint32_t kMediaTimeValid = 1;

constexpr MediaTime MakeMediaTime(int64_t value, int32_t timescale)
{
    return MediaTime{value, timescale, kMediaTimeValid, 0};
}

inline bool IsValid(const MediaTime& time)
{
    return (time.flags & kMediaTimeValid) != 0 && time.timescale > 0;
}

// Seconds of a valid time, 0 for an invalid one.
double MediaTimeSeconds(const MediaTime& time);
// Orders two times across timescales; an invalid time reads as zero.
int CompareMediaTime(const MediaTime& a, const MediaTime& b);
MediaTime MediaTimeFromSeconds(double seconds, int32_t timescale);
} // namespace VorlaKit
