#include "Runtime/Terrain/Terrain.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Renderers/Mesh/Mesh.h"

#include <new>

namespace
{
const Vector4f kIdentityTilingOffset(1.0f, 1.0f, 0.0f, 0.0f);
} // namespace

Terrain::Terrain(MemLabelIdentifier label)
    : Behaviour(label)
    , cameraRenderers(kMemTerrain)
{
    ResetToDefaults();
}

Terrain::~Terrain()
{
    DeleteGIQuadMesh();
}

Object* Terrain::CreateInstance(MemLabelIdentifier label, int32_t)
{
    void* memory = AllocateObjectMemory(sizeof(Terrain), 16, label);
    if (memory == nullptr)
    {
        return nullptr;
    }
    try
    {
        return new (memory) Terrain(label);
    }
    catch (...)
    {
        FreeObjectMemory(memory, label);
        throw;
    }
}

void Terrain::Reset()
{
    Behaviour::Reset();
    ResetToDefaults();
}

void Terrain::ResetWithContext()
{
    Behaviour::ResetWithContext();
    ResetToDefaults();
}

void Terrain::CleanupBeforeDelete()
{
    DeleteGIQuadMesh();
    Behaviour::CleanupBeforeDelete();
}

void Terrain::DeleteGIQuadMesh()
{
    if (giQuadMesh != nullptr)
    {
        Mesh* mesh = giQuadMesh;
        giQuadMesh = nullptr;
        DeleteObjectNow(mesh);
    }
}

void Terrain::ResetToDefaults()
{
    m_TreeDistance = 5000.0f;
    m_TreeBillboardDistance = 50.0f;
    m_TreeCrossFadeLength = 5.0f;
    m_TreeMaximumFullLODCount = 50;
    m_DetailObjectDistance = 80.0f;
    m_DetailObjectDensity = 1.0f;
    m_HeightmapPixelError = 5.0f;
    m_SplatMapDistance = 1000.0f;
    m_HeightmapMaximumLOD = 0;
    m_CastShadows = true;
    m_DrawHeightmap = true;
    m_DrawTreesAndFoliage = true;
    m_ReflectionProbeUsage = 1;
    m_MaterialType = 0;
    m_LegacySpecular = ColorRGBA32(127, 127, 127, 255);
    m_LegacyShininess = 0.078125f;
    m_LightmapIndex = kNoLightmap;
    m_LightmapIndexDynamic = kNoLightmap;
    m_LightmapTilingOffset = kIdentityTilingOffset;
    m_LightmapTilingOffsetDynamic = kIdentityTilingOffset;
    m_BakeLightProbesForTrees = true;
    m_DynamicUVST = kIdentityTilingOffset;
    m_ChunkDynamicUVST = kIdentityTilingOffset;

    detailRenderFlag = true;
    renderFlags = kDrawAll;
    neighbourMinusX = PPtr<Terrain>();
    neighbourPlusX = PPtr<Terrain>();
    neighbourMinusZ = PPtr<Terrain>();
    neighbourPlusZ = PPtr<Terrain>();
    DeleteGIQuadMesh();
}
