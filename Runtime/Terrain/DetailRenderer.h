#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <memory>

class Camera;
class Material;
class MaterialPropertyBlock;
class Mesh;
class TerrainData;

// Draws one terrain's details (grass and small meshes) for one camera. It builds the patch meshes
// near the camera on demand, one per patch and render mode, keeps them between frames, and hands
// the camera one one-frame mesh renderer per visible patch mesh. It owns its three materials and
// every cached mesh.
class DetailRenderer
{
public:
    enum RenderMode : int32_t
    {
        kBillboardGrass = 0,
        kVertexLit = 1,
        kWavingGrass = 2,
        kModeCount = 3,
    };

    // Reports once when a detail shader is missing and "Diffuse" stands in.
    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position);
    ~DetailRenderer();

    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    // `distance` is the detail distance D in world units; `density` is clamped to 0..1. With
    // `nearOnly` only patches within reach of the camera are visited, and the others leave the cache.
    void Render(Camera& camera, int32_t layer, bool nearOnly, float distance, float density);

    // Deletes every cached patch mesh; the next render builds them again.
    void ReloadAllDetails();
    // Deletes the cached meshes of the patches the detail database marks changed.
    void DropChangedPatches();

    // Slot 0 the baked lightmap, 1 the real-time one (other slots are ignored); 0xFFFF is none.
    void SetLightmapIndex(int32_t slot, uint16_t index);
    void SetLightmapScaleOffset(int32_t slot, const Vector4f& scaleOffset);

    uint16_t GetLightmapIndex(int32_t slot) const { return m_LightmapIndex[slot == 1 ? 1 : 0]; }

    const Vector4f& GetLightmapScaleOffset(int32_t slot) const { return m_LightmapScaleOffset[slot == 1 ? 1 : 0]; }

    void SetPosition(const Vector3f& position) { m_Position = position; }

    const Vector3f& GetPosition() const { return m_Position; }

    Material* GetMaterial(int32_t mode) const;

    int32_t GetFrameCounter() const { return m_FrameCounter; }

    float GetWaveTime() const { return m_WaveTime; }

    // Cached entries of a mode (built or empty), and whether patch (px, pz) has one.
    size_t GetCachedPatchCount(int32_t mode) const;
    bool IsPatchCached(int32_t mode, int32_t px, int32_t pz) const;
    // The cached mesh of patch (px, pz), null when none was built or the patch has nothing of the mode.
    Mesh* GetCachedMesh(int32_t mode, int32_t px, int32_t pz) const;

    // The properties the last render handed a mode's renderers; empty before the first.
    const MaterialPropertyBlock& GetProperties(int32_t mode) const;

    // Patch meshes built since construction (empty results included).
    int32_t GetBuildCount() const { return m_BuildCount; }

    struct Caches;

private:
    TerrainData* GetTerrainData() const;

    PPtr<TerrainData> m_TerrainData;
    Vector3f m_Position;
    Vector3f m_TerrainSize{0.0f, 0.0f, 0.0f};
    Material* m_Materials[kModeCount] = {};
    uint16_t m_LightmapIndex[2];
    Vector4f m_LightmapScaleOffset[2];
    std::unique_ptr<Caches> m_Caches;
    int32_t m_FrameCounter = 0;
    float m_WaveTime = 0.0f;
    int32_t m_BuildCount = 0;
};
