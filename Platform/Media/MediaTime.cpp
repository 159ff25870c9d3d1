#include "Platform/Media/MediaTime.h"

#include <cmath>
#include <cstdint>

namespace VorlaKit
{
double MediaTimeSeconds(const MediaTime& time)
{
    return IsValid(time) ? double(time.value) / double(time.timescale) : 0.0;
}

int CompareMediaTime(const MediaTime& a, const MediaTime& b)
{
    // Cross-multiplied in 128 bits so that no pair of timescales can overflow.
    const __int128 left = IsValid(a) ? __int128(a.value) * (IsValid(b) ? b.timescale : 1) : 0;
    const __int128 right = IsValid(b) ? __int128(b.value) * (IsValid(a) ? a.timescale : 1) : 0;
    return left < right ? -1 : (left > right ? 1 : 0);
}

MediaTime MediaTimeFromSeconds(double seconds, int32_t timescale)
{
    if (!std::isfinite(seconds) || timescale <= 0)
    {
        return MediaTime{};
    }
    // A time past what the timescale counts in 64 bits (a clock inside a clip of a huge stored
    // duration) is held at the last count that fits.
    const double ticks = std::floor(seconds * double(timescale));
    if (ticks >= 0x1p63)
    {
        return MakeMediaTime(INT64_MAX, timescale);
    }
    if (ticks < -0x1p63)
    {
        return MakeMediaTime(INT64_MIN, timescale);
    }
    return MakeMediaTime(int64_t(ticks), timescale);
}
} // namespace VorlaKit
