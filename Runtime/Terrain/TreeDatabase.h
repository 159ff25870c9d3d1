#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Terrain/TerrainTransfer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Material;
class TerrainData;
class TreeDatabase;

// The prototype set-up needs prefabs, renderers and materials, which the terrain data's library
// does not link: the library that has them installs this step at start-up. Without it every
// prototype stays unusable.
struct TreeDatabaseSteps
{
    bool (*setPrototype)(TreeDatabase& database, size_t index) = nullptr;
};

void SetTreeDatabaseSteps(const TreeDatabaseSteps* steps);

// A placed tree. `sortDistance` is the tree renderer's sort key, never stored.
struct TreeInstance
{
    Vector3f position{0.0f, 0.0f, 0.0f}; // fractions 0..1 of the terrain size
    float widthScale = 0.0f;
    float heightScale = 0.0f;
    float rotation = 0.0f;
    ColorRGBA32 color{0, 0, 0, 0};
    ColorRGBA32 lightmapColor{0, 0, 0, 0};
    int32_t index = 0; // into the tree prototypes
    float sortDistance = 0.0f;

    static const char* GetTypeString() { return "TreeInstance"; }

    static constexpr size_t kMinimumSerializedSize = 36;
    // The stored fields are the first nine words in memory, so stream reads copy them whole.
    static constexpr size_t kStoredWordCount = 9;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(position, "position", kMathRecordMetaFlag);
        transfer.Transfer(widthScale, "widthScale");
        transfer.Transfer(heightScale, "heightScale");
        transfer.Transfer(rotation, "rotation");
        TerrainTransfer::PackedColor(transfer, color, "color");
        TerrainTransfer::PackedColor(transfer, lightmapColor, "lightmapColor");
        transfer.Transfer(index, "index");
    }
};

static_assert(offsetof(TreeInstance, color) == 24 && offsetof(TreeInstance, index) == 32 &&
              offsetof(TreeInstance, sortDistance) == 36);

struct TreePrototype
{
    PPtr<Vorla::GameObject> prefab;
    float bendFactor = 1.0f;

    static const char* GetTypeString() { return "TreePrototype"; }

    static constexpr size_t kMinimumSerializedSize = 16;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(prefab, "prefab");
        transfer.Transfer(bendFactor, "bendFactor");
    }
};

// The tree prototypes and placed trees of a terrain (stored inside the detail database's record),
// and one run-time prototype per tree prototype.
class TreeDatabase
{
public:
    // What the tree renderers draw a prototype with. Made unusable (kind 0); it owns its material
    // copies and billboard materials and destroys them when replaced or discarded.
    class Prototype
    {
    public:
        enum Kind : int32_t
        {
            kUnusable = 0,
            kMeshTree = 1,
            kLODTree = 2,
        };

        Prototype() = default;
        ~Prototype();
        Prototype(Prototype&& other) noexcept;
        Prototype& operator=(Prototype&& other) noexcept;
        Prototype(const Prototype&) = delete;
        Prototype& operator=(const Prototype&) = delete;

        // Destroys the owned materials and returns to the unusable default.
        void Reset();
        // Destroys the owned materials and leaves their slots empty.
        void DestroyMaterials();

        // Classifies and measures the prefab and makes the material copies; false (with a report)
        // when the prefab cannot be drawn as a tree, the prototype then being partly filled.
        bool Set(PPtr<Vorla::GameObject> prefabReference, TerrainData& terrainData, float bend);
        // The copy and billboard material of slot `index`; false when the material's shader has no
        // billboard dependency (the copies stay). Indices outside the arrays are ignored.
        bool SetMaterial(size_t index, Material& material);

        int32_t prefab = 0;
        int32_t kind = kUnusable;
        int32_t lodGroup = 0;
        int32_t billboardRenderer = 0;
        int32_t mesh = 0;
        std::vector<float> halfOverCutoff;
        std::vector<PPtr<Material>> materialCopies;
        std::vector<ColorRGBAf> materialColors;
        std::vector<PPtr<Material>> billboardMaterials;
        float height = 1.0f;
        float top = 1.0f;
        float width = 1.0f;
        float aspect = 1.0f;
        AABB bounds;
        float bendFactor = 0.0f;
    };

    explicit TreeDatabase(TerrainData* owner);
    ~TreeDatabase() = default;

    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    // After the terrain data is loaded: one run-time prototype per tree prototype, then the data's
    // users are told that everything changed.
    void RefreshPrototypes();

    // Clamps the positions into the terrain and removes trees whose prototype index does not exist,
    // reporting each removed index once, in ascending order.
    void ValidateTrees();

    // Before the terrain data is deleted: the prototypes' run-time objects go.
    void Cleanup();

    // The run-time prototype of an instance; null when its index lies outside the prototypes.
    const Prototype* FindPrototype(const TreeInstance& instance) const;

    TerrainData* GetOwner() const { return m_Owner; }

    dynamic_array<TreeInstance> m_Instances = dynamic_array<TreeInstance>(kMemTerrain);
    std::vector<TreePrototype> m_TreePrototypes;
    std::vector<Prototype> m_Prototypes;

private:
    TerrainData* m_Owner;
};

// Places one tree: LOD trees turn about world y by the instance's rotation, mesh trees do not; the
// scale is (width, height, width).
Matrix4x4f GetTreeInstanceMatrix(const TreeDatabase::Prototype& prototype, const Vector3f& worldPosition,
                                 const TreeInstance& instance);
