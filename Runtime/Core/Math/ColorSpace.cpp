/*
 * Holds one process-wide active colour space in an atomic and converts single channel values
 * between gamma and linear. The device fallback is resolved before the store, so a reader on
 * another thread loads one finished answer and never has to combine two settings itself.
 */
#include "Runtime/Core/Math/ColorSpace.h"

#include <atomic>
#include <cmath>

namespace
{
// Settings are written at load and read from any thread afterwards.
std::atomic<int> g_EffectiveColorSpace{kUninitializedColorSpace};
} // namespace

void SetActiveColorSpaceSettings(ColorSpace playerSettingsColorSpace, bool deviceSupportsSRGB)
{
    g_EffectiveColorSpace.store(deviceSupportsSRGB ? playerSettingsColorSpace : kGammaColorSpace,
                                std::memory_order_release);
}

void ClearActiveColorSpaceSettings()
{
    g_EffectiveColorSpace.store(kUninitializedColorSpace, std::memory_order_release);
}

ColorSpace GetActiveColorSpace()
{
    return static_cast<ColorSpace>(g_EffectiveColorSpace.load(std::memory_order_acquire));
}

float GammaToLinearSpace(float value)
{
    // At or below the threshold the curve is a straight line, so negative input keeps its sign
    // here, whereas LinearToGammaSpace returns 0 for it.
    if (value <= 0.04045f)
    {
        return value / 12.92f;
    }
    if (value < 1.0f)
    {
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    }
    return std::pow(value, 2.2f);
}

float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
    {
        return 0.0f;
    }
    if (value <= 0.0031308f)
    {
        return value * 12.92f;
    }
    if (value < 1.0f)
    {
        // The exponent is the single-precision 0.41666 as the saved colours were made with.
        return std::pow(value, 0.41666f) * 1.055f - 0.055f;
    }
    return std::pow(value, 0.45454547f);
}
