#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Renderers/Billboard/BillboardBatching.h"
#include "Runtime/Renderers/Billboard/BillboardInstances.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class BillboardAsset;
class Camera;
class Material;
struct Matrix4x4f;
class Mesh;
struct ShaderChannelBindings;

// The key billboard assets are batched by: the hash of their material with the per-billboard
// properties cleared, so that materials differing only in those share a key; 0 without a material.
uint32_t ComputeBillboardMaterialKey(Material* material);

// Groups the billboard assets in use into batches of at most four assets and 32 images that share
// one material apart from the per-billboard properties, and builds for every batch the materials
// that carry all its assets' data.
class BillboardBatchManager final : public IBillboardBatching
{
public:
    static constexpr int32_t kMaxImages = 32;

    struct Batch;

    struct Entry
    {
        int32_t assetID = 0;
        int32_t references = 0;
        uint32_t appearanceHash = 0;
        uint32_t geometryHash = 0;
        Batch* batch = nullptr;
        float width = 0.0f;
        float bottom = 0.0f;
        float height = 0.0f;
        dynamic_array<Vector4f> imageTexCoords;
        dynamic_array<uint8_t> rotated;
        dynamic_array<Vector2f> vertices;
        dynamic_array<uint16_t> indices;
        int32_t material = 0;
        Mesh* mesh = nullptr;
        uint32_t fence = 0;
    };

    struct Batch
    {
        uint32_t key = 0;
        Material* rendererMaterial = nullptr;
        bool rendererMaterialChanged = true;
        Material* treeMaterial = nullptr;
        bool treeMaterialChanged = true;
        std::vector<Entry*> slots;

        int32_t SlotsInUse() const;
        int32_t ImagesInUse() const;
    };

    BillboardBatchManager() = default;
    ~BillboardBatchManager() override;
    BillboardBatchManager(const BillboardBatchManager&) = delete;
    BillboardBatchManager& operator=(const BillboardBatchManager&) = delete;

    void AddBillboard(int32_t assetID) override;
    void RemoveBillboard(int32_t assetID) override;

    Material* GetRendererMaterial(int32_t assetID) override;
    Material* GetTreeMaterial(int32_t assetID);
    Mesh* GetMesh(int32_t assetID) const override;

    const MaterialPropertyBlock& GetSharedProperties() const override { return m_SharedProperties; }

    // Before a camera renders: unless it sees layer 31 alone, drops the unreferenced entries and
    // brings every entry up to date with its asset and the face-camera setting; then publishes the
    // camera's orientation in the shared block.
    void PrepareForCamera(uint32_t cullingMask, const Matrix4x4f& cameraToWorld);
    // Every entry checked against its asset, in ascending asset id: assigned when it has no batch,
    // moved when its key, image count or the face-camera setting no longer fit, its materials and
    // mesh rebuilt when its hashes changed.
    void Refresh();

    void AssignToBatch(Entry& entry);
    void RemoveFromBatch(Entry& entry);

    const Entry* FindEntry(int32_t assetID) const;

    // Collects one instance per billboard of a run drawn with `material` (a renderer or tree material
    // of one batch) and draws them as one dynamic batch at EndBatch. False, nothing collected, when
    // no batch has that material. Instances with a non-positive scale, or whose asset has no slot in
    // the batch, are left out.
    bool BeginBatch(Material* material, const ShaderChannelBindings& channels) override;
    void AddInstance(int32_t assetID, const float position[3], float scaleX, float scaleY, float angle,
                     float fourth) override;
    void EndBatch() override;

    size_t GetBatchCount() const { return m_Batches.size(); }

    // The quality setting the batch materials' face-camera keyword follows, as last seen.
    bool GetFaceCameraPosition() const { return m_FaceCameraPosition; }

private:
    void BuildBatchMaterial(Batch& batch, Material*& material);
    static uint32_t ComputeAppearanceHash(const BillboardAsset& asset);
    static uint32_t ComputeGeometryHash(const BillboardAsset& asset);
    static void CopyAssetData(Entry& entry, const BillboardAsset& asset);
    void RefreshEntry(Entry& entry, bool faceCameraPosition);
    // The key of a source material, worked out once per refresh: the keying leaves the material as
    // keying it again would, and nothing else in a refresh writes a source material.
    uint32_t RefreshKeyOf(Material* material);
    void ReassignEntry(Entry& entry);

    struct Collector
    {
        Batch* batch = nullptr;
        const ShaderChannelBindings* channels = nullptr;
        std::vector<BatchInstanceData> instances;
        // The slot of the asset of the last instance taken; -1 for none.
        int32_t lastAssetID = 0;
        int32_t lastSlot = -1;
        // The batch's slots as BeginBatch found them, side by side for the search of each
        // instance's asset; slotCount of them are filled.
        int32_t slotCount = 0;
        int32_t slotAssetIDs[kBillboardBatchSlots] = {};
        int32_t slotVertexCounts[kBillboardBatchSlots] = {};
        int32_t slotIndexCounts[kBillboardBatchSlots] = {};
        // The instances taken for each slot, which give the batch's vertex and index totals.
        int32_t slotInstanceCounts[kBillboardBatchSlots] = {};
        bool slotFilled[kBillboardBatchSlots] = {};
    };

    // The source materials keyed in the current refresh, by instance id, and their keys.
    std::vector<std::pair<int32_t, uint32_t>> m_RefreshKeys;
    std::map<int32_t, Entry> m_Entries;
    Collector m_Collector;
    std::vector<std::unique_ptr<Batch>> m_Batches;
    MaterialPropertyBlock m_SharedProperties;
    bool m_FaceCameraPosition = false;
};

// The asset's mesh for drawing one billboard, in the batch vertex format: zero positions, the slot
// number in the colours' alpha byte, the outline as the first texture coordinate and a zero second
// one, and one submesh of the outline's triangles. Hide flags 61; the caller owns it.
Mesh* BuildBillboardAssetMesh(const BillboardBatchManager::Entry& entry, int32_t slot);

// Where the manager reads the camera about to render and the quality setting, which live in modules
// above it; the camera link installs both. Without a camera reader the camera hook does nothing;
// without a setting reader billboards turn towards the camera plane.
struct BillboardCameraSource
{
    bool (*readCamera)(Camera& camera, uint32_t& cullingMask, Matrix4x4f& cameraToWorld) = nullptr;
    bool (*faceCameraPosition)() = nullptr;
};

void SetBillboardCameraSource(const BillboardCameraSource& source);
// The current quality level's face-camera setting through the installed source; false without one.
bool GetBillboardFaceCameraSetting();

// The manager made at start-up; null outside the start-up and shutdown of the engine's runtime.
BillboardBatchManager* GetBillboardBatchManager();

// Writes slot s's asset into a batch material: its "_TreeInfo" and "_TreeSize" for the slot and one
// "_ImageTexCoords" per image, numbered on from `imageCounter`, which grows by the image count.
void WriteBatchAssetProperties(Material& material, int32_t slot, const BillboardBatchManager::Entry& entry,
                               int32_t& imageCounter);
