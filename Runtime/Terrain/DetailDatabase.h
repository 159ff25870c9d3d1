#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Terrain/TerrainTransfer.h"

#include <cstdint>
#include <memory>
#include <vector>

class DetailDatabase;
class Mesh;
class TerrainData;
class Texture2D;
class TreeDatabase;

// The prototype geometry, atlas and load work needs the mesh, renderer and texture classes, which
// the terrain data's own library does not link: the library that has them installs these steps at
// start-up. Without it the steps do nothing.
struct DetailDatabaseSteps
{
    void (*awakeFromLoadThreaded)(DetailDatabase& database) = nullptr;
    void (*awakeFromLoad)(DetailDatabase& database) = nullptr;
    void (*destroyAtlas)(DetailDatabase& database) = nullptr;
};

void SetDetailDatabaseSteps(const DetailDatabaseSteps* steps);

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
    static constexpr int32_t kMaxPatchVertices = 50000;
    static constexpr int32_t kMaxAtlasSize = 2048;

    enum RenderMode : int32_t
    {
        kBillboardGrass = 0,
        kVertexLit = 1,
        kWavingGrass = 2,
    };

    DetailDatabase(TerrainData* owner, TreeDatabase* trees);
    ~DetailDatabase();

    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    static const char* GetTypeString() { return "DetailDatabase"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);

    // The steps the terrain data runs after a read (loading thread: the atlas may be packed ahead
    // when every texture it lists is loaded), after a load, in its consistency check and before it
    // is deleted.
    void AwakeFromLoadThreaded();
    void AwakeFromLoad();
    // Removes the layer entries whose prototype index is out of range, with their counts, and
    // reports each removed index once, ascending.
    void RemoveInvalidLayers();
    void DestroyAtlas();

    // Prepares every prototype's geometry and packs the atlas; a prototype that cannot give
    // geometry is left empty without a message.
    void RefreshPrototypes();

    void UpdateIfChanged()
    {
        if (m_PrototypesDirty)
        {
            RefreshPrototypes();
        }
    }

    // Patches outside the grid count as empty and unchanged.
    bool IsPatchEmpty(int32_t px, int32_t pz) const;
    bool IsPatchChanged(int32_t px, int32_t pz) const;

    // A new mesh (run-time id, owned by the caller) of patch (px, pz)'s objects of one render mode,
    // at most kMaxPatchVertices vertices, in the terrain's local space; null when there are none.
    // The same patch, counts and density always give the same mesh.
    Mesh* BuildPatchMesh(int32_t px, int32_t pz, int32_t renderMode, const Vector3f& terrainSize, float density);

    Texture2D* GetAtlasTexture() const { return m_AtlasTexture; }

    // The atlas and its pending rectangles; only the loading thread's step and the steps' library
    // set them.
    Texture2D* m_AtlasTexture = nullptr;
    std::unique_ptr<std::vector<Rectf>> m_PendingAtlasRects;
    RandomGenerator m_Random{0};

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
