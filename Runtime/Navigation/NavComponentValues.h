#pragma once

// Range repairs for stored component values. Written so that a NaN read from a file takes the
// lower bound, which std::max and std::clamp would keep.

inline float AtLeast(float value, float low)
{
    return value >= low ? value : low;
}

// Also an infinite value takes the lower bound.
inline float FiniteAtLeast(float value, float low)
{
    return value >= low && value <= 3.402823466e38f ? value : low;
}

inline float ClampOrLower(float value, float low, float high)
{
    if (!(value >= low))
    {
        return low;
    }
    return value <= high ? value : high;
}
