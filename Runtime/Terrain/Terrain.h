#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class Camera;
class HeightmapRenderer;
class Material;
class Mesh;
class SplatMaterials;
class TerrainData;
class TerrainDetailRenderer;
class TreeRenderer;

// The renderers a terrain keeps for one camera.
struct TerrainCameraRenderers
{
    Camera* camera = nullptr;
    HeightmapRenderer* heightmapRenderer = nullptr;
    TreeRenderer* treeRenderer = nullptr;
    TerrainDetailRenderer* detailRenderer = nullptr;
    int32_t lastUsedFrame = 0;
};

// Places a terrain data asset in the scene with its drawing settings. A new terrain and a reset one
// hold the defaults below; a reset keeps the terrain data and the material template.
class Terrain final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 218;
    static constexpr uint16_t kNoLightmap = 0xFFFF;

    enum RenderFlags : int32_t
    {
        kDrawHeightmap = 1,
        kDrawTrees = 2,
        kDrawDetails = 4,
        kDrawAll = 7,
    };

    explicit Terrain(MemLabelIdentifier label);

    // The class's factory: 16-byte aligned under the label; the memory is freed again when the
    // constructor throws, and the exception passes on.
    static Object* CreateInstance(MemLabelIdentifier label, int32_t mode);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void Reset() override;
    void ResetWithContext() override;
    void CleanupBeforeDelete() override;

    void AddToUpdateLists() override {}

    void RemoveFromUpdateLists() override {}

    // Every setting and run-time value back to its default; deletes the quad mesh.
    void ResetToDefaults();

    // The quad mesh the terrain owns, null until made; the terrain deletes it.
    void SetGIQuadMesh(Mesh* mesh) { giQuadMesh = mesh; }

    Mesh* GetGIQuadMesh() const { return giQuadMesh; }

    PPtr<TerrainData> m_TerrainData;
    float m_TreeDistance = 0.0f;
    float m_TreeBillboardDistance = 0.0f;
    float m_TreeCrossFadeLength = 0.0f;
    int32_t m_TreeMaximumFullLODCount = 0;
    float m_DetailObjectDistance = 0.0f;
    float m_DetailObjectDensity = 0.0f;
    float m_HeightmapPixelError = 0.0f;
    float m_SplatMapDistance = 0.0f;
    int32_t m_HeightmapMaximumLOD = 0;
    bool m_CastShadows = false;
    bool m_DrawHeightmap = false;
    bool m_DrawTreesAndFoliage = false;
    int32_t m_ReflectionProbeUsage = 0;
    int32_t m_MaterialType = 0;
    ColorRGBA32 m_LegacySpecular;
    float m_LegacyShininess = 0.0f;
    PPtr<Material> m_MaterialTemplate;
    uint16_t m_LightmapIndex = kNoLightmap;
    uint16_t m_LightmapIndexDynamic = kNoLightmap;
    Vector4f m_LightmapTilingOffset;
    Vector4f m_LightmapTilingOffsetDynamic;
    bool m_BakeLightProbesForTrees = false;
    Vector4f m_DynamicUVST;
    Vector4f m_ChunkDynamicUVST;

    bool registered = false;
    Vector3f cachedPosition{0.0f, 0.0f, 0.0f};
    // Handed unchanged to the detail renderer's draw.
    bool detailRenderFlag = true;
    SplatMaterials* splatMaterials = nullptr;
    int32_t renderFlags = kDrawAll;
    int32_t pendingChanges = 0;
    PPtr<Terrain> neighbourMinusX;
    PPtr<Terrain> neighbourPlusX;
    PPtr<Terrain> neighbourMinusZ;
    PPtr<Terrain> neighbourPlusZ;
    dynamic_array<TerrainCameraRenderers> cameraRenderers;

protected:
    ~Terrain() override;

private:
    void DeleteGIQuadMesh();

    Mesh* giQuadMesh = nullptr;
};
