#include "Runtime/Core/Math/ColorSpace.h"

#include <atomic>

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
