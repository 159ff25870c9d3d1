#include "Platform/Media/MediaTime.h"

#include <cmath>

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
    return MakeMediaTime(int64_t(std::floor(seconds * double(timescale))), timescale);
}
} // namespace VorlaKit
