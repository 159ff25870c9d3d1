#include "Runtime/Terrain/DetailRenderer.h"

#include <cmath>

struct DetailRenderer::Caches
{
};

namespace
{
const Vector4f kNoScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
} // namespace

DetailRenderer::DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position)
    : m_TerrainData(terrainData)
    , m_Position(position)
    , m_LightmapIndex{0xFFFF, 0xFFFF}
    , m_LightmapScaleOffset{kNoScaleOffset, kNoScaleOffset}
    , m_Caches(std::make_unique<Caches>())
{
}

DetailRenderer::~DetailRenderer() = default;

void DetailRenderer::Render(Camera&, int32_t, bool, float, float)
{
    ++m_FrameCounter;
}

void DetailRenderer::ReloadAllDetails() {}

void DetailRenderer::DropChangedPatches() {}

void DetailRenderer::SetLightmapIndex(int32_t slot, uint16_t index)
{
    if (slot == 0 || slot == 1)
    {
        m_LightmapIndex[slot] = index;
    }
}

void DetailRenderer::SetLightmapScaleOffset(int32_t slot, const Vector4f& scaleOffset)
{
    if (slot == 0 || slot == 1)
    {
        m_LightmapScaleOffset[slot] = scaleOffset;
    }
}

Material* DetailRenderer::GetMaterial(int32_t mode) const
{
    return mode >= 0 && mode < kModeCount ? m_Materials[mode] : nullptr;
}

size_t DetailRenderer::GetCachedPatchCount(int32_t) const
{
    return 0;
}

bool DetailRenderer::IsPatchCached(int32_t, int32_t, int32_t) const
{
    return false;
}

Mesh* DetailRenderer::GetCachedMesh(int32_t, int32_t, int32_t) const
{
    return nullptr;
}
