#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Terrain/TerrainTransfer.h"

#include <cstdint>
#include <vector>

class TerrainData;
class TreeDatabase;

// One patch of detail cells: per layer present, m_PatchSamples^2 object counts (one byte a cell),
// layer after layer. `dirty` drops the patch's cached renderers at the next refresh; never stored.
struct DetailPatch
{
    AABB bounds;
    bool dirty = false;
    dynamic_array<uint8_t> layerIndices = dynamic_array<uint8_t>(kMemTerrain);
    dynamic_array<uint8_t> numberOfObjects = dynamic_array<uint8_t>(kMemTerrain);

    static const char* GetTypeString() { return "DetailPatch"; }

    static constexpr size_t kMinimumSerializedSize = 32;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        TerrainTransfer::Bounds(transfer, bounds, "bounds");
        TerrainTransfer::Array(transfer, layerIndices, "layerIndices", 0, true);
        TerrainTransfer::Array(transfer, numberOfObjects, "numberOfObjects", 0, true);
    }
};

// One detail layer: a grass texture or, with usePrototypeMesh, the mesh of a game object. The five
// mesh arrays are built at run time, never stored, and copied with the prototype.
struct DetailPrototype
{
    static constexpr int32_t kVersion = 2;

    PPtr<Vorla::GameObject> prototype;
    TerrainTexturePPtr prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor{67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f};
    ColorRGBAf dryColor{205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f};
    float lightmapFactor = 1.0f;
    int32_t renderMode = 2;
    int32_t usePrototypeMesh = 0;

    dynamic_array<Vector3f> vertices = dynamic_array<Vector3f>(kMemTerrain);
    dynamic_array<Vector3f> normals = dynamic_array<Vector3f>(kMemTerrain);
    dynamic_array<Vector2f> uvs = dynamic_array<Vector2f>(kMemTerrain);
    dynamic_array<ColorRGBA32> colors = dynamic_array<ColorRGBA32>(kMemTerrain);
    dynamic_array<uint16_t> triangles = dynamic_array<uint16_t>(kMemTerrain);

    static const char* GetTypeString() { return "DetailPrototype"; }

    static constexpr size_t kMinimumSerializedSize = 92;

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// The detail layers and patches of a terrain; its record also stores the tree database's arrays.
class DetailDatabase
{
public:
    static constexpr int32_t kMaxPatchSamples = 256;

    DetailDatabase(TerrainData* owner, TreeDatabase* trees);
    ~DetailDatabase() = default;

    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    static const char* GetTypeString() { return "DetailDatabase"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);

    // The steps the terrain data runs after a read, after a load, in its consistency check and
    // before it is deleted.
    void AwakeFromLoadThreaded() { m_PrototypesDirty = true; }

    void AwakeFromLoad() {}

    void RemoveInvalidLayers() {}

    void DestroyAtlas() {}

    TerrainData* GetOwner() const { return m_Owner; }

    std::vector<DetailPatch> m_Patches; // m_PatchCount^2, patch (x, y) at y * m_PatchCount + x
    std::vector<DetailPrototype> m_DetailPrototypes;
    int32_t m_PatchCount = 0;
    int32_t m_PatchSamples = 8;
    dynamic_array<Vector3f> m_RandomRotations = dynamic_array<Vector3f>(kMemTerrain);
    ColorRGBAf m_WavingGrassTint{0.7f, 0.6f, 0.5f, 0.0f};
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    std::vector<TerrainTexturePPtr> m_PreloadTextureAtlasData;
    bool m_PrototypesDirty = true;

private:
    TerrainData* m_Owner;
    TreeDatabase* m_Trees;
};
