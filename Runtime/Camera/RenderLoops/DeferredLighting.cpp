#include "Runtime/Camera/RenderLoops/DeferredLighting.h"

namespace
{
const IDeferredLightManager gDeferredLightManagerDefault;
const IDeferredLightManager* gDeferredLightManager = nullptr;
} // namespace

std::vector<uint32_t> IDeferredLightManager::GetLightCullingMasks() const
{
    return {};
}

int32_t IDeferredLightManager::GetDefaultSpotCookie() const
{
    return 0;
}

ColorRGBAf IDeferredLightManager::GetAmbientColor() const
{
    return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}

const IDeferredLightManager& GetDeferredLightManager()
{
    return gDeferredLightManager != nullptr ? *gDeferredLightManager : gDeferredLightManagerDefault;
}

void SetDeferredLightManager(const IDeferredLightManager* manager)
{
    gDeferredLightManager = manager;
}

uint32_t GetLayersExcludedByLights()
{
    uint32_t litEverywhere = ~0u;
    bool anyLight = false;
    for (uint32_t mask : GetDeferredLightManager().GetLightCullingMasks())
    {
        // A light of no layer lights nothing and excludes nothing.
        if (mask != 0)
        {
            litEverywhere &= mask;
            anyLight = true;
        }
    }
    return anyLight ? ~litEverywhere : 0u;
}

void BuildLayerStencilTable(LayerStencilTable& table, uint32_t layerMask)
{
    table.layerMask = layerMask;
    table.layersInMask = 0;
    for (int32_t layer = 0; layer < LayerStencilTable::kLayerCount; ++layer)
    {
        table.bitOfLayer[layer] = -1;
        if ((layerMask & (1u << layer)) == 0)
        {
            continue;
        }
        if (table.layersInMask < LayerStencilTable::kStencilBitCount)
        {
            table.bitOfLayer[layer] = LayerStencilTable::kStencilBitCount - 1 - table.layersInMask;
        }
        ++table.layersInMask;
    }
}

uint32_t GetLightLayerStencilBits(const ActiveLight& light, const LayerStencilTable& table)
{
    if (light.cullingMask == ~0u)
    {
        return 0;
    }
    uint32_t bits = 0;
    for (int32_t layer = 0; layer < LayerStencilTable::kLayerCount; ++layer)
    {
        const int32_t bit = table.bitOfLayer[layer];
        if ((light.cullingMask & (1u << layer)) == 0 && bit >= 0)
        {
            bits |= 1u << bit;
        }
    }
    return bits;
}
