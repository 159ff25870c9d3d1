/*
 * Gives the level loader function pointers for counting lightmaps and for reading and writing a
 * renderer's lightmap indices. An object that is not a renderer makes the read answer false and
 * the write do nothing. Install and Remove work on the one hooks record that the loader shares.
 */
#include "Runtime/Renderers/RendererLightmapHooks.h"

#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Renderers/LightingSettings.h"
#include "Runtime/Renderers/Renderer.h"

namespace
{
int CurrentLightmapCount()
{
    return GetLightmapSettings().GetLightmapCount();
}
} // namespace

bool GetRendererLightmapIndices(Object& object, uint32_t& packed)
{
    const auto* renderer = dynamic_cast<const Renderer*>(&object);
    if (renderer == nullptr)
    {
        return false;
    }
    // Static 3 and real-time 5 pack to 5 * 65536 + 3 = 327683. The static index must fit in 16
    // bits or it would spill into the other half.
    packed = uint32_t(renderer->GetLightmapIndexRaw(0)) | (uint32_t(renderer->GetLightmapIndexRaw(1)) << 16);
    return true;
}

void SetRendererLightmapIndices(Object& object, int32_t staticIndex, int32_t realtimeIndex)
{
    if (auto* renderer = dynamic_cast<Renderer*>(&object))
    {
        renderer->SetLightmapIndex(staticIndex, 0);
        renderer->SetLightmapIndex(realtimeIndex, 1);
    }
}

void InstallRendererLightmapHooks()
{
    LevelLoaderHooks& hooks = GetLevelLoaderHooks();
    hooks.currentLightmapCount = &CurrentLightmapCount;
    hooks.getRendererLightmapIndices = &GetRendererLightmapIndices;
    hooks.setRendererLightmapIndices = &SetRendererLightmapIndices;
}

void RemoveRendererLightmapHooks()
{
    LevelLoaderHooks& hooks = GetLevelLoaderHooks();
    // One pointer stands for the whole set: hooks that someone else has since installed are left
    // alone.
    if (hooks.getRendererLightmapIndices == &GetRendererLightmapIndices)
    {
        hooks.currentLightmapCount = nullptr;
        hooks.getRendererLightmapIndices = nullptr;
        hooks.setRendererLightmapIndices = nullptr;
    }
}
