#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class DetailRenderer;
class HeightmapRenderer;
class Material;
class Mesh;
class SplatMaterials;
class TerrainData;
class TreeRenderer;

// The renderers a terrain keeps for one camera, owned by the terrain. The camera is held by
// instance id: a record whose camera no longer resolves has lost it.
struct TerrainCameraRenderers
{
    int32_t cameraID = 0;
    HeightmapRenderer* heightmapRenderer = nullptr;
    TreeRenderer* treeRenderer = nullptr; // none until trees are drawn
    DetailRenderer* detailRenderer = nullptr;
    int32_t lastUsedFrame = 0;
};

// Places a terrain data asset in the scene with its drawing settings. A new terrain and a reset one
// hold the defaults below; a reset keeps the terrain data and the material template.
class Terrain final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 218;
    static constexpr uint16_t kNoLightmap = 0xFFFF;
    static constexpr int32_t kTransferVersion = 3;
    // Records unused for more frames than this are destroyed on the next cull.
    static constexpr uint32_t kCameraRecordMaxAge = 100;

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

    VORLA_DECLARE_OBJECT_TRANSFERS

    void Reset() override;
    void ResetWithContext() override;
    void CleanupBeforeDelete() override;

    // Joins the terrain manager, makes the splat materials and becomes a user of the data.
    void AddToUpdateLists() override;
    // Undoes all of that and drops every camera record.
    void RemoveFromUpdateLists() override;

    // Every setting and run-time value back to its default; deletes the quad mesh.
    void ResetToDefaults();

    // The quad mesh the terrain owns, null until made; the terrain deletes it.
    void SetGIQuadMesh(Mesh* mesh) { giQuadMesh = mesh; }

    // The unit quad the GI meta pass draws the terrain with, made on first request.
    Mesh* GetGIQuadMesh();

    // The quad mesh when made, else null.
    Mesh* FindGIQuadMesh() const { return giQuadMesh; }

    // Nothing when equal; otherwise moves the user registration and drops every camera record.
    void SetTerrainData(PPtr<TerrainData> data);
    void SetMaterialTemplate(PPtr<Material> materialTemplate);

    TerrainData* GetTerrainData() const;

    // `which` 0 the baked index, 1 the real-time one. -1 is none; values past 65535 store none and
    // report an error.
    void SetLightmapIndex(int32_t value, int32_t which);
    // Moves a baked index by `offset`; none stays none.
    void ShiftLightmapIndex(int32_t offset);
    void SetLightmapScaleOffset(int32_t which, const Vector4f& scaleOffset);
    // The real-time vector is combined with "m_DynamicUVST".
    Vector4f GetLightmapScaleOffset(int32_t which) const;

    // 16 drops the changed detail patches at once, 8 drops every camera record, anything else waits
    // for ApplyPendingChanges.
    void OnTerrainChanged(int32_t flags);
    // Before each camera's terrain pass.
    void ApplyPendingChanges();

    // The current camera's record, made when missing; null when the camera does not render the
    // terrain's layer or there is no data.
    TerrainCameraRenderers* GetOrCreateCameraRenderers();
    // Never creates.
    HeightmapRenderer* FindCameraHeightmapRenderer() const;
    void ReleaseExpiredCameraRenderers();
    void DestroyCameraRenderers();

    Vector3f GetPosition() const;
    AABB GetWorldBounds() const;

    // The terrains beside this one, along minus x, plus x, minus z and plus z.
    void SetNeighbours(PPtr<Terrain> minusX, PPtr<Terrain> plusX, PPtr<Terrain> minusZ, PPtr<Terrain> plusZ);

    // The shader names of a material type: first pass, add pass, base map.
    static const char* const* GetShaderSet(int32_t materialType);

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
    void DestroyCameraRecord(size_t index);
    PPtr<Material> TemplateForSplats() const;
    void CopyLightmapsTo(TerrainCameraRenderers& record) const;

    Mesh* giQuadMesh = nullptr;
};
