#pragma once

// Range repairs for stored component values. Written so that a NaN read from a file takes the
// lower bound, which std::max and std::clamp would keep.
#include <limits>

inline float AtLeast(float value, float low)
{
    return value >= low ? value : low;
}

// Also an infinite value takes the lower bound.
inline float FiniteAtLeast(float value, float low)
{
    return value >= low && value <= std::numeric_limits<float>::max() ? value : low;
}

inline float ClampOrLower(float value, float low, float high)
{
    if (!(value >= low))
    {
        return low;
    }
    return value <= high ? value : high;
}
