#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/HeightmapPatch.h"

#include <cstdint>
#include <memory>

class Camera;
class IndexBuffer;
class Material;
class TerrainData;
class Transform;
class VertexFormat;

// Draws one terrain's heightmap for one camera. Each frame it picks the quadtree patches whose error
// projects below the pixel error, keeps side-by-side patches (also across linked neighbour
// terrains) within one level of each other, and submits each drawn patch to the camera as
// one-frame patch renderers, with the splat materials near the camera and the base map beyond.
// It owns the patches' vertex buffers (recycled through a pool, oldest first) and one index buffer
// per edge mask. A heightmap without samples has no patches and draws nothing.
class HeightmapRenderer final : public HeightmapPatchBuffers
{
public:
    static constexpr int32_t kVertexStride = 32;
    static constexpr int32_t kPatchVertexCount = Heightmap::kPatchVertices * Heightmap::kPatchVertices;
    static constexpr uint32_t kChannelMask = 0x1B;

    enum Neighbour : int32_t
    {
        kPlusZ = 0,
        kPlusX = 1,
        kMinusZ = 2,
        kMinusX = 3,
    };

    HeightmapRenderer(TerrainData* terrainData, const Vector3f& position);
    // Deletes every vertex and index buffer it made on the current device.
    ~HeightmapRenderer() override;

    HeightmapRenderer(const HeightmapRenderer&) = delete;
    HeightmapRenderer& operator=(const HeightmapRenderer&) = delete;

    // Builds the patch array again for the heightmap's current layout; every patch starts unused.
    void RebuildPatches();
    // Every patch takes its error again and rebuilds its vertices when next drawn.
    void ReloadPatchErrors();

    // The renderers of the terrains beside this one for the same camera; any may be null. Their
    // neighbour links become this renderer's, so normals along a shared edge read both sides.
    void SetNeighbours(HeightmapRenderer* plusZ, HeightmapRenderer* plusX, HeightmapRenderer* minusZ,
                       HeightmapRenderer* minusX);

    HeightmapRenderer* GetNeighbour(Neighbour side) const { return m_Neighbours[side]; }

    // Patch (x, z) of `level` here or, one step past an edge (two for a diagonal), in a linked
    // neighbour; `owner` receives the renderer holding it. Null when there is none.
    HeightmapPatch* FindPatch(int32_t x, int32_t z, int32_t level, HeightmapRenderer** owner = nullptr);

    // Chooses this frame's drawn patches for the camera: a patch is drawn when its error projects
    // below `pixelError` pixels or it sits at the finest level allowed (maximumLOD clamped to
    // 0 .. levels); a drawn patch nearer than `splatDistance` is near.
    void SelectLOD(const Camera& camera, int32_t maximumLOD, float pixelError, float splatDistance);
    // Once every terrain of the camera has selected and been linked: splits coarse patches until no
    // drawn patch has a drawn neighbour two or more levels coarser.
    void RestrictNeighbourLevels();
    // Brings the patches' buffers in line with this frame's choice and adds the drawn patches to the
    // camera's one-frame renderers. The materials are borrowed for the frame.
    void Render(Camera& camera, int32_t layer, bool castShadows, int32_t reflectionProbeUsage,
                const Transform* probeAnchor, Material* const* splatMaterials, int32_t splatCount,
                Material* baseMapMaterial);

    // Deletes every device buffer and the cached format; the next draw makes what it needs again.
    void ReleaseGpuResources();

    // Slot 0 the baked lightmap, 1 the real-time one (other slots are ignored); handed to every
    // submitted patch.
    void SetLightmapIndex(int32_t slot, uint16_t index);
    void SetLightmapScaleOffset(int32_t slot, const Vector4f& scaleOffset);

    uint16_t GetLightmapIndex(int32_t slot) const { return m_LightmapIndex[slot == 1 ? 1 : 0]; }

    const Vector4f& GetLightmapScaleOffset(int32_t slot) const { return m_LightmapScaleOffset[slot == 1 ? 1 : 0]; }

    IndexBuffer* GetIndexBuffer(int32_t edgeMask, int32_t& indexCount) override;
    VertexStreamSource AcquireVertexBuffer(int32_t x, int32_t z, int32_t level, int32_t& vertexCount) override;
    void ReleaseVertexBuffer(const VertexStreamSource& buffer) override;
    VertexFormat* GetVertexFormat() override;

    int32_t GetLevels() const { return m_Levels; }

    const Vector3f& GetPosition() const { return m_Position; }

    const TerrainNeighbourLinks& GetNeighbourLinks() const { return m_Links; }

    // Level by level from the finest; the root last.
    const dynamic_array<HeightmapPatch>& GetPatches() const { return m_Patches; }

    dynamic_array<HeightmapPatch>& GetPatches() { return m_Patches; }

    // Null outside the quadtree.
    HeightmapPatch* GetPatch(int32_t x, int32_t z, int32_t level);

    // The free vertex buffers, oldest first.
    size_t GetPooledVertexBufferCount() const { return vertexBufferPool.size() - vertexBufferPoolHead; }

    const VertexBuffer* GetPooledVertexBuffer(size_t i) const
    {
        return vertexBufferPool[vertexBufferPoolHead + i].buffer;
    }

    float GetLODScale() const { return m_LODScale; }

private:
    struct IndexSlot
    {
        IndexBuffer* buffer = nullptr;
        int32_t count = 0;
    };

    struct alignas(32) Vertex
    {
        float position[3];
        float normal[3];
        float uv[2];
    };

    static_assert(sizeof(Vertex) == kVertexStride);

    const Heightmap* GetHeightmap() const;
    void SelectPatch(HeightmapPatch& patch);
    void MarkDescendantsUnused(const HeightmapPatch& patch);
    void RestrictFrom(HeightmapPatch& patch);
    void ForceDrawn(HeightmapPatch& patch);
    void RenderPatch(HeightmapPatch& patch);
    void ReleaseDescendants(const HeightmapPatch& patch);
    void GiveBackVertices(HeightmapPatch& patch);
    void Submit(HeightmapPatch& patch);
    int32_t ComputeEdgeMask(const HeightmapPatch& patch);
    bool IsNear(const HeightmapPatch& patch) const;

    int32_t PatchIndex(int32_t x, int32_t z, int32_t level) const
    {
        return m_LevelStart[level] + x + (z << (m_Levels - level));
    }

    HeightmapPatch* Child(const HeightmapPatch& patch, int32_t i)
    {
        return &m_Patches[size_t(PatchIndex(2 * patch.x + (i & 1), 2 * patch.z + (i >> 1), patch.level - 1))];
    }

    HeightmapRenderer* m_Neighbours[4] = {};
    TerrainNeighbourLinks m_Links;
    dynamic_array<HeightmapPatch> m_Patches;
    int32_t m_LevelStart[Heightmap::kMaxLevels + 1] = {};
    int32_t m_Levels = 0;
    Vector3f m_Position;

    uint16_t m_LightmapIndex[2];
    Vector4f m_LightmapScaleOffset[2];

    Vector3f m_CameraPosition;
    int32_t m_MaxDetailLevel = 0;
    float m_LODScale = 0.0f;
    float m_SplatDistanceSq = 0.0f;

    Camera* m_Camera = nullptr;
    int32_t m_Layer = 0;
    bool m_CastShadows = false;
    int32_t m_ReflectionProbeUsage = 0;
    const Transform* m_ProbeAnchor = nullptr;
    Material* const* m_SplatMaterials = nullptr;
    int32_t m_SplatCount = 0;
    Material* m_BaseMapMaterial = nullptr;

    // Entries before vertexBufferPoolHead are taken; the array is compacted as it empties.
    dynamic_array<VertexStreamSource> vertexBufferPool;
    size_t vertexBufferPoolHead = 0;
    IndexSlot indexBuffers[16];

    ChannelInfo m_Channels[8] = {};
    VertexFormat* m_VertexFormat = nullptr;
    // One patch's vertices before upload, kept so that no patch allocates.
    std::unique_ptr<Vertex[]> m_Scratch;
};
