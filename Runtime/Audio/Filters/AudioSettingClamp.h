#pragma once

#include <algorithm>
#include <cmath>

// Clamps a stored setting to [low, high]; a NaN (which std::clamp lets through) becomes `fallback`,
// so outside data never sends a NaN to the kit.
inline float ClampAudioSetting(float value, float low, float high, float fallback)
{
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}
