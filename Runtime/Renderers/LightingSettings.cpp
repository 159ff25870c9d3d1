/*
 * Keeps two global pointers that it does not own; lightmap settings fall back to a shared default
 * object when none is installed, while reflection probes can read back as null.
 */
#include "Runtime/Renderers/LightingSettings.h"

namespace
{
const ILightmapSettings g_NoLightmapSettings;
const ILightmapSettings* g_LightmapSettings = nullptr;
const IReflectionProbes* g_ReflectionProbes = nullptr;
} // namespace

const ILightmapSettings& GetLightmapSettings()
{
    return g_LightmapSettings != nullptr ? *g_LightmapSettings : g_NoLightmapSettings;
}

void SetLightmapSettings(const ILightmapSettings* settings)
{
    g_LightmapSettings = settings;
}

const IReflectionProbes* GetReflectionProbes()
{
    return g_ReflectionProbes;
}

void SetReflectionProbes(const IReflectionProbes* probes)
{
    g_ReflectionProbes = probes;
}
