#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics3D/PhysicsListNode.h"

#include <cstdint>
#include <utility>

class Collider;
class TerrainData;

namespace VorlaPhys
{
class HeightField;
}

// The neighbour links of one terrain renderer: its terrain data by instance id and the links of the
// renderers beside it, top (+z), right (+x), bottom (-z) and left (-x). A normal at an edge reads
// its missing samples through them.
struct TerrainNeighbourLinks
{
    int32_t terrainData = 0;
    const TerrainNeighbourLinks* top = nullptr;
    const TerrainNeighbourLinks* right = nullptr;
    const TerrainNeighbourLinks* bottom = nullptr;
    const TerrainNeighbourLinks* left = nullptr;
};

// Where one vertex attribute goes: the first vertex's bytes, then `stride` bytes per vertex.
struct HeightmapVertexStream
{
    void* data = nullptr;
    int32_t stride = 0;
};

// The height field of a terrain: (m_Width x m_Height) 16-bit samples, 32766 the full height
// m_Scale.y, sample (x, z) at x * m_Height + z; per patch of every level its error and its lowest
// and highest height as fractions. Data made in code starts at 0 x 0 with levels 0, which answers
// height 0, normal up and no patch.
class Heightmap
{
public:
    static constexpr int32_t kMaxLevels = 12;
    static constexpr int32_t kFullHeight = 32766;
    // Vertices a patch side, at every level.
    static constexpr int32_t kPatchVertices = 17;
    // A flat patch's box keeps this half height.
    static constexpr float kMinPatchExtent = 0.0001f;

    explicit Heightmap(TerrainData* owner);
    // Unlinks the colliders still listed and releases the physics height field.
    virtual ~Heightmap();

    // An empty slot after the destructors; nothing overrides it.
    virtual void Reserved() {}

    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    static const char* GetTypeString() { return "Heightmap"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);

    // Samples a side for `levels` levels above the finest: 16 x 2^levels + 1.
    static int64_t SamplesPerSide(int32_t levels) { return (int64_t(16) << levels) + 1; }

    // Patches over every level: (4^(levels + 1) - 1) / 3.
    static int64_t PatchCount(int32_t levels) { return ((int64_t(1) << (2 * (levels + 1))) - 1) / 3; }

    // Makes the height field flat and empty: 0 x 0, levels 0, no arrays.
    void MakeEmpty();

    TerrainData* GetOwner() const { return m_Owner; }

    // (m_Scale.x (m_Width - 1), m_Scale.y, m_Scale.z (m_Height - 1)); no side is negative.
    Vector3f GetSize() const;
    // World height and raw value of a sample, the indices clamped to the grid.
    std::pair<float, float> GetHeight(int32_t i, int32_t j) const;
    // Bilinear over the cell's two triangles, split from (i, j) to (i + 1, j + 1); u along x, v along z.
    float GetInterpolatedHeight(float u, float v) const;
    Vector3f GetInterpolatedNormal(float u, float v) const;
    // The Sobel normal of a sample that may lie one step outside, read across the neighbour links.
    Vector3f ComputeNormalWithNeighbours(int32_t i, int32_t j, const TerrainNeighbourLinks* links) const;

    // Within a level the first coordinate is the minor one. -1 for a patch outside the quadtree.
    int32_t GetPatchIndex(int32_t x, int32_t y, int32_t level) const;
    // 0 for a patch outside the quadtree.
    float GetPatchError(int32_t x, int32_t y, int32_t level) const;
    // In the terrain's space; a patch outside the quadtree answers a zero box of half height 0.0001.
    AABB GetPatchBounds(int32_t x, int32_t y, int32_t level) const;
    AABB GetBounds() const;
    // Writes 17 x 17 vertices, number 17 a + b at sample (16 x + a, 16 y + b) x 2^level; a stream
    // without data is skipped. False, writing nothing, for a patch outside the quadtree.
    bool FillPatchVertices(const HeightmapVertexStream& positions, const HeightmapVertexStream& normals,
                           const HeightmapVertexStream& uvs, int32_t x, int32_t y, int32_t level,
                           const TerrainNeighbourLinks* links) const;

    // Null without the physics module or samples; made on first use.
    VorlaPhys::HeightField* GetPhysicsHeightField();
    // Rebuilds the physics height field from the samples, then has every listed collider make its
    // shape again, in list order.
    void RecreatePhysicsHeightField();

    // The colliders that take their shape from the physics height field link their nodes here.
    PhysicsListNode<Collider>& GetColliders() { return m_Colliders; }

    // Whether the samples and patch arrays match a quadtree of m_Levels levels.
    bool HasPatches() const;

    dynamic_array<int16_t> m_Heights;
    dynamic_array<float> m_PrecomputedError;
    dynamic_array<float> m_MinMaxPatchHeights;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Levels = 0;
    float m_Thickness = 1.0f;
    Vector3f m_Scale{1.0f, 1.0f, 1.0f};

private:
    bool HasSamples() const;
    float WorldHeight(int32_t i, int32_t j) const;
    // The height of a sample just outside, through the neighbour links when they reach it.
    float NeighbourHeight(int32_t i, int32_t j, const TerrainNeighbourLinks* links) const;
    Vector3f SobelNormal(int32_t i, int32_t j) const;
    void BuildPhysicsHeightField();

    TerrainData* m_Owner;
    PhysicsListNode<Collider> m_Colliders;
    VorlaPhys::HeightField* m_PhysicsHeightField = nullptr;
};
