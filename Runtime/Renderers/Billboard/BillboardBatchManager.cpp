/*
 * Collects the billboard assets in use, packs those with matching materials into shared batches,
 * and draws runs of their instances as one dynamic batch. Registering an asset creates a counted
 * entry and tries to give it a batch slot; a refresh before a camera renders tries again for
 * entries without one and moves or rebuilds those whose asset has changed. Batch materials are
 * only marked as changed along the way and are rebuilt when next asked for. Drawing goes through
 * BeginBatch, AddInstance and EndBatch, in that order, sharing one collector. Fences stamped on
 * the entries at drawing keep later changes from replacing arrays the device may still read.
 */
#include "Runtime/Renderers/Billboard/BillboardBatchManager.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Renderers/Billboard/BillboardAsset.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
constexpr HideFlags kBatchObjectHideFlags = HideFlags(61);
constexpr float kTwoPi = 6.2831855f;
constexpr const char* kFaceCameraKeyword = "BILLBOARD_FACE_CAMERA_POS";

// The per-billboard properties of a batch material, interned once.
struct BillboardPropertyNames
{
    FastPropertyName instanceData{"_InstanceData"};
    FastPropertyName treeInfo[kBillboardBatchSlots] = {FastPropertyName("_TreeInfo0"), FastPropertyName("_TreeInfo1"),
                                                       FastPropertyName("_TreeInfo2"), FastPropertyName("_TreeInfo3")};
    FastPropertyName treeSize[kBillboardBatchSlots] = {FastPropertyName("_TreeSize0"), FastPropertyName("_TreeSize1"),
                                                       FastPropertyName("_TreeSize2"), FastPropertyName("_TreeSize3")};
    // "_ImageTexCoords0" to "_ImageTexCoords31", one per image of the batch.
    FastPropertyName imageTexCoords[BillboardBatchManager::kMaxImages];
    FastPropertyName tangent{"_BillboardTangent"};
    FastPropertyName normal{"_BillboardNormal"};
    FastPropertyName cameraXZAngle{"_CameraXZAngle"};

    BillboardPropertyNames()
    {
        // The names the billboard shaders read besides the batch's own, interned with them.
        for (const char* name : {"_MainTex", "_BumpMap", "_Cutoff", "_Shininess"})
        {
            // Only the construction matters here, since it interns the name; the object itself is
            // dropped.
            FastPropertyName interned(name);
            (void)interned;
        }
        for (int32_t i = 0; i < BillboardBatchManager::kMaxImages; ++i)
        {
            imageTexCoords[i] = FastPropertyName(("_ImageTexCoords" + std::to_string(i)).c_str());
        }
    }
};

const BillboardPropertyNames& PropertyNames()
{
    // Built on the first call and kept until the process ends. CreateManager makes that call
    // early, so the names are interned at start-up and not in the middle of a frame.
    static const BillboardPropertyNames names;
    return names;
}

BillboardAsset* FindLoadedAsset(int32_t assetID)
{
    // The cast gives null both for an id that finds no object and for an object of another class,
    // so callers need a single null test.
    return dynamic_cast<BillboardAsset*>(FindLoadedObject(assetID));
}

Material* ResolveMaterial(int32_t materialID)
{
    return dynamic_cast<Material*>(DereferenceInstanceID(materialID));
}

// Blocks until the device has passed the last batch drawn from this entry's arrays. A fence of 0
// means nothing is pending, and clearing it afterwards keeps a second call from waiting again.
void WaitForEntryFence(BillboardBatchManager::Entry& entry)
{
    if (entry.fence != 0 && HasGfxDevice())
    {
        GetGfxDevice().WaitOnCPUFence(entry.fence);
        entry.fence = 0;
    }
}

// The batched billboard vertex: position, colour, the outline vertex and the instance's scales,
// angle and fourth value, 40 bytes in one stream.
VertexChannelLayout BillboardBatchLayout()
{
    // Each offset is the previous one plus that channel's size: 0 + 12 for the position, 12 + 4
    // for the colour, 16 + 8 for the outline and 24 + 16 for the last four floats, which ends at
    // 40. EndBatch passes the stride separately, so a change here has to be made there as well.
    VertexChannelLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
    layout.channels[kShaderChannelTexCoord0] = {0, 16, kChannelFormatFloat, 2};
    layout.channels[kShaderChannelTexCoord1] = {0, 24, kChannelFormatFloat, 4};
    return layout;
}

constexpr uint32_t kBillboardBatchChannelMask = 29;

// Bounds the linear search in RefreshKeyOf; materials beyond this many are keyed again at each
// use.
constexpr size_t kRefreshKeysKept = 32;

void DestroyEntryMesh(BillboardBatchManager::Entry& entry)
{
    if (entry.mesh != nullptr)
    {
        DeleteObjectNow(entry.mesh);
        entry.mesh = nullptr;
    }
}

// Compares sizes first, so memcmp never reads past the shorter array, and skips it for empty
// arrays, whose data pointer may be null. The byte count uses the element size of `a`, so both
// must hold elements of the same type.
template <typename A, typename B>
bool SameBytes(const A& a, const B& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(*a.data())) == 0);
}

// Compares bits and not values, to agree with a CRC taken over the same bytes: 0.0 and -0.0 count
// as different, while a NaN equals an identical NaN. With ==, a NaN would look changed at every
// refresh.
bool SameFloatBytes(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Whether the entry's copy holds the bytes the asset's appearance and geometry hashes are made of.
bool SameAppearance(const BillboardBatchManager::Entry& entry, const BillboardAsset& asset)
{
    return SameFloatBytes(entry.width, asset.GetWidth()) && SameFloatBytes(entry.height, asset.GetHeight()) &&
           SameFloatBytes(entry.bottom, asset.GetBottom()) &&
           SameBytes(entry.imageTexCoords, asset.GetImageTexCoords()) && SameBytes(entry.rotated, asset.GetRotated());
}

// Covers the same two arrays as ComputeGeometryHash. An array added to the hash must be added here
// too, or a change to it would go unnoticed.
bool SameGeometry(const BillboardBatchManager::Entry& entry, const BillboardAsset& asset)
{
    return SameBytes(entry.vertices, asset.GetVertices()) && SameBytes(entry.indices, asset.GetIndices());
}

// Finds the slot by the entry's address, so the entry must already be in its batch's slots;
// otherwise the result would be the slot count, which is no valid slot.
int32_t SlotOf(const BillboardBatchManager::Entry& entry)
{
    const std::vector<BillboardBatchManager::Entry*>& slots = entry.batch->slots;
    return int32_t(std::find(slots.begin(), slots.end(), &entry) - slots.begin());
}

BillboardCameraSource g_CameraSource;
std::unique_ptr<BillboardBatchManager> g_Manager;

// Does nothing until both the manager and a camera reader exist. When the reader returns false,
// the shared properties keep the values of the camera prepared before.
void PrepareManagerForCamera(Camera& camera)
{
    uint32_t cullingMask = 0;
    Matrix4x4f cameraToWorld;
    if (g_Manager != nullptr && g_CameraSource.readCamera != nullptr &&
        g_CameraSource.readCamera(camera, cullingMask, cameraToWorld))
    {
        g_Manager->PrepareForCamera(cullingMask, cameraToWorld);
    }
}

void CreateManager()
{
    // The names are interned before the manager can be reached through the batching interface or
    // the camera callback.
    PropertyNames();
    g_Manager = std::make_unique<BillboardBatchManager>();
    SetBillboardBatching(g_Manager.get());
    SetBatchInstanceWriter(&ExpandBillboardInstances);
    GetGlobalCallbacks().cameraRender.Register(&PrepareManagerForCamera);
}

void DestroyManager()
{
    // The hook and the global pointers go before the manager they lead to, so nothing can call
    // into it while it is destroyed. The writer and the batching interface are cleared only if
    // they are still the ones installed here, which leaves a replacement set by other code in
    // place.
    GetGlobalCallbacks().cameraRender.Unregister(&PrepareManagerForCamera);
    if (GetBatchInstanceWriter() == &ExpandBillboardInstances)
    {
        SetBatchInstanceWriter(nullptr);
    }
    if (GetBillboardBatching() == g_Manager.get())
    {
        SetBillboardBatching(nullptr);
    }
    g_Manager.reset();
}

const RegisterInitCallbacksOnLoad g_ManagerStartup(&CreateManager, &DestroyManager, 0);
} // namespace

void SetBillboardCameraSource(const BillboardCameraSource& source)
{
    g_CameraSource = source;
}

bool GetBillboardFaceCameraSetting()
{
    return g_CameraSource.faceCameraPosition != nullptr && g_CameraSource.faceCameraPosition();
}

BillboardBatchManager* GetBillboardBatchManager()
{
    return g_Manager.get();
}

Mesh* BuildBillboardAssetMesh(const BillboardBatchManager::Entry& entry, int32_t slot)
{
    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    mesh->Reset();
    mesh->AfterLoad(kAfterLoadCreatedFromCode);
    mesh->SetHideFlags(kBatchObjectHideFlags);
    const uint32_t count = uint32_t(entry.vertices.size());
    VertexChannelFormats formats = DefaultChannelFormats;
    // The second texture coordinate needs four floats per vertex, so its format replaces the
    // default one and is named in the mask of overridden channels.
    formats[kShaderChannelTexCoord1] = ChannelFormat{kChannelFormatFloat, 4};
    mesh->SetVertexCountAndChannelsWithFormats(count, kBillboardBatchChannelMask, ChannelBit(kShaderChannelTexCoord1),
                                               formats);
    // Positions and the second texture coordinate start zero; the colour carries the slot alone.
    const MeshChannelPointer colours = mesh->GetChannelPointer(kShaderChannelColor, kChannelFormatColor, 4);
    const MeshChannelPointer outline = mesh->GetChannelPointer(kShaderChannelTexCoord0, kChannelFormatFloat, 2);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (colours.pointer != nullptr)
        {
            // The slot is fixed into the vertices here, so an entry that changes slot needs a new
            // mesh. AssignToBatch builds one each time it places an entry.
            const uint8_t colour[4] = {0, 0, 0, uint8_t(slot)};
            std::memcpy(colours.pointer + i * colours.stride, colour, sizeof(colour));
        }
        if (outline.pointer != nullptr)
        {
            // The vertices are addressed through the channel's stride, since the channels may be
            // interleaved. Only this channel gets the outline; the positions stay zero.
            std::memcpy(outline.pointer + i * outline.stride, &entry.vertices[i], sizeof(Vector2f));
        }
    }
    mesh->SetIndices(entry.indices.data(), uint32_t(entry.indices.size()), 0, kMeshTopologyTriangles,
                     kSetIndices16Bit | kSetIndicesWholeMesh);
    mesh->MarkDataChanged(kBillboardBatchChannelMask, true);
    return mesh;
}

// This writes to the material it is given: 41 vectors (1 instance value, 2 for each of 4 slots and
// 32 image rectangles) are set to zero and stay so. Two materials that differ only in these
// therefore hash alike, and keying a material twice gives the same result.
uint32_t ComputeBillboardMaterialKey(Material* material)
{
    if (material == nullptr)
    {
        return 0;
    }
    const BillboardPropertyNames& names = PropertyNames();
    const ColorRGBAf zero(0, 0, 0, 0);
    material->SetColor(names.instanceData, zero);
    for (int32_t s = 0; s < kBillboardBatchSlots; ++s)
    {
        material->SetColor(names.treeInfo[s], zero);
        material->SetColor(names.treeSize[s], zero);
    }
    for (const FastPropertyName& name : names.imageTexCoords)
    {
        material->SetColor(name, zero);
    }
    return material->ComputeHash();
}

void WriteBatchAssetProperties(Material& material, int32_t slot, const BillboardBatchManager::Entry& entry,
                               int32_t& imageCounter)
{
    const BillboardPropertyNames& names = PropertyNames();
    const int32_t n = int32_t(entry.imageTexCoords.size());
    // Stores the image count, the images per radian and the index of the asset's first image. With
    // 8 images after an asset that used 12, this gives 8, 8 / 6.2831855 = about 1.273, and 12.
    material.SetColor(names.treeInfo[slot], ColorRGBAf(float(n), 1.0f / (kTwoPi / float(n)), float(imageCounter), 0));
    material.SetColor(names.treeSize[slot], ColorRGBAf(entry.width, entry.height, entry.bottom, 0));
    // The second condition keeps the index inside the 32 interned names, whatever the entries add
    // up to.
    for (int32_t j = 0; j < n && imageCounter < BillboardBatchManager::kMaxImages; ++j, ++imageCounter)
    {
        const Vector4f& rect = entry.imageTexCoords[j];
        // A `rotated` array shorter than the image list counts as not rotated for the rest. The
        // flag travels as the sign of the last two components: (0.25, 0.5, 0.125, 0.25) is written
        // as (0.25, 0.5, -0.125, -0.25) for a rotated image.
        const bool rotated = j < int32_t(entry.rotated.size()) && entry.rotated[j] != 0;
        material.SetColor(names.imageTexCoords[imageCounter],
                          ColorRGBAf(rect.x, rect.y, rotated ? -rect.z : rect.z, rotated ? -rect.w : rect.w));
    }
}

int32_t BillboardBatchManager::Batch::SlotsInUse() const
{
    // Removed entries leave null holes in the slots, so the vector's size can be larger than the
    // number in use.
    return int32_t(std::count_if(slots.begin(), slots.end(), [](const Entry* e) { return e != nullptr; }));
}

int32_t BillboardBatchManager::Batch::ImagesInUse() const
{
    int32_t images = 0;
    for (const Entry* entry : slots)
    {
        images += entry != nullptr ? int32_t(entry->imageTexCoords.size()) : 0;
    }
    return images;
}

// Entries hold meshes and batches hold materials through plain pointers, which the containers
// would not release. Removing each entry deletes its mesh and, with the last one of a batch, that
// batch's materials, after waiting for pending fences.
BillboardBatchManager::~BillboardBatchManager()
{
    for (auto& [id, entry] : m_Entries)
    {
        RemoveFromBatch(entry);
    }
}

void BillboardBatchManager::AddBillboard(int32_t assetID)
{
    if (assetID == 0)
    {
        return;
    }
    // Creates the entry on first use. The batches keep pointers to entries, which relies on
    // std::map leaving its elements in place when others are added or erased.
    Entry& entry = m_Entries[assetID];
    entry.assetID = assetID;
    ++entry.references;
    // Does nothing for an entry that already has a batch. If the asset cannot be batched yet, the
    // entry stays without one and the next refresh tries again.
    AssignToBatch(entry);
}

void BillboardBatchManager::RemoveBillboard(int32_t assetID)
{
    auto found = m_Entries.find(assetID);
    if (found == m_Entries.end())
    {
        return;
    }
    if (--found->second.references <= 0)
    {
        // The slot has to be emptied before the entry is erased, or the batch would keep a pointer
        // to freed memory.
        RemoveFromBatch(found->second);
        m_Entries.erase(found);
    }
}

const BillboardBatchManager::Entry* BillboardBatchManager::FindEntry(int32_t assetID) const
{
    auto found = m_Entries.find(assetID);
    return found != m_Entries.end() ? &found->second : nullptr;
}

Mesh* BillboardBatchManager::GetMesh(int32_t assetID) const
{
    const Entry* entry = FindEntry(assetID);
    return entry != nullptr ? entry->mesh : nullptr;
}

Material* BillboardBatchManager::GetRendererMaterial(int32_t assetID)
{
    auto found = m_Entries.find(assetID);
    if (found == m_Entries.end() || found->second.batch == nullptr)
    {
        return nullptr;
    }
    Batch& batch = *found->second.batch;
    // Changes to a batch only raise this flag, so several changes between two requests cost one
    // rebuild. The rebuild reuses the same material object, so its pointer stays the same until
    // the batch loses its last entry and the material is deleted.
    if (batch.rendererMaterialChanged)
    {
        BuildBatchMaterial(batch, batch.rendererMaterial);
        batch.rendererMaterialChanged = false;
    }
    return batch.rendererMaterial;
}

Material* BillboardBatchManager::GetTreeMaterial(int32_t assetID)
{
    auto found = m_Entries.find(assetID);
    if (found == m_Entries.end() || found->second.batch == nullptr)
    {
        return nullptr;
    }
    Batch& batch = *found->second.batch;
    // Has a flag of its own because the two materials are requested independently: rebuilding one
    // must not mark the other as up to date.
    if (batch.treeMaterialChanged)
    {
        BuildBatchMaterial(batch, batch.treeMaterial);
        batch.treeMaterialChanged = false;
    }
    return batch.treeMaterial;
}

// SameAppearance must compare exactly the values fed in here, because RefreshEntry reuses the
// stored hash when it reports no difference.
uint32_t BillboardBatchManager::ComputeAppearanceHash(const BillboardAsset& asset)
{
    uint32_t crc = CRC32Begin();
    const float size[3] = {asset.GetWidth(), asset.GetHeight(), asset.GetBottom()};
    crc = CRC32Update(crc, size, sizeof(size));
    crc = CRC32Update(crc, asset.GetImageTexCoords().data(), asset.GetImageTexCoords().size() * sizeof(Vector4f));
    crc = CRC32Update(crc, asset.GetRotated().data(), asset.GetRotated().size());
    return CRC32Finish(crc);
}

uint32_t BillboardBatchManager::ComputeGeometryHash(const BillboardAsset& asset)
{
    uint32_t crc = CRC32Begin();
    crc = CRC32Update(crc, asset.GetVertices().data(), asset.GetVertices().size() * sizeof(Vector2f));
    crc = CRC32Update(crc, asset.GetIndices().data(), asset.GetIndices().size() * sizeof(uint16_t));
    return CRC32Finish(crc);
}

// The entry's own arrays are what EndBatch gives to the device, so a caller replacing the arrays
// of an entry already drawn must first wait for its fence. The hashes are not touched here;
// callers update them.
void BillboardBatchManager::CopyAssetData(Entry& entry, const BillboardAsset& asset)
{
    entry.width = asset.GetWidth();
    entry.bottom = asset.GetBottom();
    entry.height = asset.GetHeight();
    entry.imageTexCoords = asset.GetImageTexCoords();
    entry.rotated = asset.GetRotated();
    entry.vertices = asset.GetVertices();
    entry.indices = asset.GetIndices();
    entry.material = asset.GetMaterial().GetInstanceID();
}

void BillboardBatchManager::AssignToBatch(Entry& entry)
{
    if (entry.batch != nullptr)
    {
        return;
    }
    BillboardAsset* asset = FindLoadedAsset(entry.assetID);
    // An asset whose arrays disagree was reported when it loaded and is never batched.
    if (asset == nullptr || !asset->IsConsistent())
    {
        return;
    }
    Material* material = ResolveMaterial(asset->GetMaterial().GetInstanceID());
    if (material == nullptr)
    {
        return;
    }
    const int32_t n = asset->GetImageCount();
    if (n == 0)
    {
        return;
    }
    if (n > kMaxImages)
    {
        ErrorStringObject(
            FormatString("Tree '%s' have too many billboard images (max %d).", asset->GetName(), int(kMaxImages))
                .c_str(),
            asset->GetInstanceID());
        return;
    }
    // Computed after the checks above, since keying writes to the material and an asset that
    // cannot be batched should leave it alone.
    const uint32_t key = ComputeBillboardMaterialKey(material);

    Batch* batch = nullptr;
    for (const std::unique_ptr<Batch>& candidate : m_Batches)
    {
        // The first batch that fits wins. One with 2 assets and 24 images accepts an asset of 8
        // images (32 in all) but not one of 9 (33).
        if (candidate->key == key && candidate->SlotsInUse() < kBillboardBatchSlots &&
            candidate->ImagesInUse() + n <= kMaxImages)
        {
            batch = candidate.get();
            break;
        }
    }
    if (batch == nullptr)
    {
        // Batches are allocated one by one so that the pointers held by entries survive growth of
        // the vector.
        m_Batches.push_back(std::make_unique<Batch>());
        batch = m_Batches.back().get();
        batch->key = key;
    }
    batch->rendererMaterialChanged = true;
    batch->treeMaterialChanged = true;
    // Filling a hole first leaves the other assets in the slots already written into their meshes.
    // It also keeps the vector at four slots or fewer, since a slot is appended only when there is
    // no hole and fewer than four are in use.
    auto freeSlot = std::find(batch->slots.begin(), batch->slots.end(), nullptr);
    if (freeSlot != batch->slots.end())
    {
        *freeSlot = &entry;
    }
    else
    {
        batch->slots.push_back(&entry);
    }
    entry.batch = batch;
    // The order matters from here: the mesh is built from the copied outline and indices, and its
    // slot number can be found only once the entry is in the slots.
    CopyAssetData(entry, *asset);
    entry.appearanceHash = ComputeAppearanceHash(*asset);
    entry.geometryHash = ComputeGeometryHash(*asset);
    entry.mesh = BuildBillboardAssetMesh(entry, SlotOf(entry));
}

// With an unchanged key the entry may land in the very batch it left. Its materials are still
// rebuilt, because joining a batch marks them as changed.
void BillboardBatchManager::ReassignEntry(Entry& entry)
{
    RemoveFromBatch(entry);
    AssignToBatch(entry);
}

void BillboardBatchManager::PrepareForCamera(uint32_t cullingMask, const Matrix4x4f& cameraToWorld)
{
    // A camera of layer 31 alone draws no billboards and must not move them.
    if (cullingMask != 0x80000000u)
    {
        for (auto entry = m_Entries.begin(); entry != m_Entries.end();)
        {
            if (entry->second.references <= 0)
            {
                // Taken out of its batch before the erase for the same reason as in
                // RemoveBillboard; erase then returns the next valid iterator.
                RemoveFromBatch(entry->second);
                entry = m_Entries.erase(entry);
            }
            else
            {
                ++entry;
            }
        }
        Refresh();
    }

    const BillboardPropertyNames& names = PropertyNames();
    const Vector3f z(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    // The camera's z axis turned a quarter turn in the horizontal plane, with its height dropped.
    // For z = (0, 0, 1) the tangent is (-1, 0, 0), the normal below is (0, 0, 1) and the angle is
    // atan2(1, 0) = about 1.571.
    Vector3f tangent(-z.z, 0.0f, z.x);
    // This is a squared length, so the fallback starts once the horizontal part is 0.001 or
    // shorter, where normalising would magnify rounding errors.
    if (SqrMagnitude(tangent) <= 1e-6f)
    {
        // Looking straight up or down, the view axis gives no horizontal direction.
        tangent = Vector3f(cameraToWorld.Get(0, 0), cameraToWorld.Get(1, 0), cameraToWorld.Get(2, 0));
    }
    else
    {
        tangent = Normalize(tangent);
    }
    Vector3f normal(tangent.z, 0.0f, -tangent.x);
    const float normalLength = Magnitude(normal);
    // The fallback tangent is not normalised and may itself have no horizontal part, so the length
    // is tested before dividing.
    if (normalLength > 0.0f)
    {
        normal = normal / normalLength;
    }
    float angle = std::atan2(-tangent.x, tangent.z);
    // atan2 returns values from -pi to pi; this moves the negative ones up a full turn. For z =
    // (0, 0, -1) the angle goes from about -1.571 to about 4.712.
    if (angle < 0.0f)
    {
        angle += kTwoPi;
    }
    m_SharedProperties.Clear();
    m_SharedProperties.AddPropertyVector(names.tangent, Vector4f(tangent.x, tangent.y, tangent.z, 0.0f));
    m_SharedProperties.AddPropertyVector(names.normal, Vector4f(normal.x, normal.y, normal.z, 0.0f));
    m_SharedProperties.AddPropertyFloat(names.cameraXZAngle, angle);
    m_SharedProperties.ComputeHash();
}

void BillboardBatchManager::Refresh()
{
    const bool faceCameraPosition = GetBillboardFaceCameraSetting();
    // The keys hold for one pass only, as materials may be edited between refreshes.
    m_RefreshKeys.clear();
    for (auto& [assetID, entry] : m_Entries)
    {
        RefreshEntry(entry, faceCameraPosition);
    }
    m_RefreshKeys.clear();
    // Stored after the loop, so that every entry is compared with the old setting and a flipped
    // setting reaches all batches.
    m_FaceCameraPosition = faceCameraPosition;
}

uint32_t BillboardBatchManager::RefreshKeyOf(Material* material)
{
    if (material == nullptr)
    {
        return 0;
    }
    const int32_t id = material->GetInstanceID();
    for (const auto& [keyedID, key] : m_RefreshKeys)
    {
        if (keyedID == id)
        {
            return key;
        }
    }
    const uint32_t key = ComputeBillboardMaterialKey(material);
    // Scenes of many materials key the rest each time rather than search a long list.
    if (m_RefreshKeys.size() < kRefreshKeysKept)
    {
        m_RefreshKeys.emplace_back(id, key);
    }
    return key;
}

void BillboardBatchManager::RefreshEntry(Entry& entry, bool faceCameraPosition)
{
    if (entry.batch == nullptr)
    {
        AssignToBatch(entry);
        if (entry.batch == nullptr)
        {
            return;
        }
    }
    const BillboardAsset* asset = FindLoadedAsset(entry.assetID);
    if (asset == nullptr || !asset->IsConsistent())
    {
        RemoveFromBatch(entry);
        return;
    }
    Batch& batch = *entry.batch;
    const uint32_t key = RefreshKeyOf(ResolveMaterial(asset->GetMaterial().GetInstanceID()));
    if (key != batch.key || faceCameraPosition != m_FaceCameraPosition)
    {
        // The other assets in a shared batch may still match the old key, so this entry has to
        // leave. An entry alone in its batch keeps it: the batch takes the new key and only the
        // materials are rebuilt.
        if (batch.SlotsInUse() > 1)
        {
            ReassignEntry(entry);
            return;
        }
        batch.key = key;
        batch.rendererMaterialChanged = true;
        batch.treeMaterialChanged = true;
    }
    const int32_t images = asset->GetImageCount();
    const int32_t ownImages = int32_t(entry.imageTexCoords.size());
    // The entry's old images are already in the batch total and are subtracted. Going from 8 to 12
    // images in a batch of 30 gives 12 + 30 - 8 = 34, so the entry moves; in a batch of 26 it
    // gives 30 and stays.
    if (images != ownImages && images + batch.ImagesInUse() - ownImages > kMaxImages)
    {
        ReassignEntry(entry);
        // Returns at once because the move may have deleted the batch that `batch` refers to.
        return;
    }
    // The hashes are only worked out when the asset's bytes differ from the entry's copy: equal
    // bytes give the stored hash.
    const uint32_t appearanceHash =
        SameAppearance(entry, *asset) ? entry.appearanceHash : ComputeAppearanceHash(*asset);
    const uint32_t geometryHash = SameGeometry(entry, *asset) ? entry.geometryHash : ComputeGeometryHash(*asset);
    const bool appearanceChanged = appearanceHash != entry.appearanceHash;
    const bool geometryChanged = geometryHash != entry.geometryHash;
    if (appearanceChanged)
    {
        batch.rendererMaterialChanged = true;
        batch.treeMaterialChanged = true;
        entry.appearanceHash = appearanceHash;
    }
    if (appearanceChanged || geometryChanged)
    {
        // The device may still be reading the arrays the copy replaces, for an earlier batch.
        WaitForEntryFence(entry);
        CopyAssetData(entry, *asset);
    }
    // The mesh depends only on the outline, the indices and the slot. Size and image changes live
    // in the batch materials, so they leave it as it is.
    if (geometryChanged)
    {
        DestroyEntryMesh(entry);
        entry.mesh = BuildBillboardAssetMesh(entry, SlotOf(entry));
        entry.geometryHash = geometryHash;
    }
}

void BillboardBatchManager::RemoveFromBatch(Entry& entry)
{
    Batch* batch = entry.batch;
    if (batch == nullptr)
    {
        return;
    }
    // Comes first because callers may go on to free or replace the arrays that a pending batch
    // reads.
    WaitForEntryFence(entry);
    // The slot is emptied and not erased: closing the gap would shift later entries away from the
    // slot numbers stored in their meshes.
    std::replace(batch->slots.begin(), batch->slots.end(), &entry, static_cast<Entry*>(nullptr));
    if (batch->SlotsInUse() == 0)
    {
        for (Material* material : {batch->rendererMaterial, batch->treeMaterial})
        {
            if (material != nullptr)
            {
                DeleteObjectNow(material);
            }
        }
        // Frees the batch, so `batch` must not be used after this, and the entry's own pointer is
        // reset below.
        m_Batches.erase(std::find_if(m_Batches.begin(), m_Batches.end(),
                                     [batch](const std::unique_ptr<Batch>& b) { return b.get() == batch; }));
    }
    else
    {
        batch->rendererMaterialChanged = true;
        batch->treeMaterialChanged = true;
    }
    DestroyEntryMesh(entry);
    entry.fence = 0;
    entry.batch = nullptr;
    entry.appearanceHash = 0;
    entry.geometryHash = 0;
}

void BillboardBatchManager::BuildBatchMaterial(Batch& batch, Material*& material)
{
    if (material == nullptr)
    {
        material = Material::CreateWithShader(nullptr, kBatchObjectHideFlags);
        material->SetName("BillboardBatchManager Material");
    }
    Material* source = nullptr;
    // Searches from the last slot for a material that still resolves. The entries share a key, so
    // their materials should differ only in the per-billboard values, which are written anew
    // below.
    for (auto slot = batch.slots.rbegin(); slot != batch.slots.rend() && source == nullptr; ++slot)
    {
        if (*slot != nullptr)
        {
            source = ResolveMaterial((*slot)->material);
        }
    }
    if (source == nullptr)
    {
        material->SetShader(nullptr);
        return;
    }
    Material::CopyPropertiesFromMaterial(*material, *source);
    Shader* shader = source->GetShader();
    material->SetShader(shader != nullptr ? shader : Shader::GetErrorShader());
    material->SetShaderKeywordsFromString(source->GetShaderKeywordsString().c_str());
    // Set explicitly in both cases, because the keywords taken from the source may not agree with
    // the current setting.
    if (GetBillboardFaceCameraSetting())
    {
        material->EnableKeyword(kFaceCameraKeyword);
    }
    else
    {
        material->DisableKeyword(kFaceCameraKeyword);
    }
    // The per-billboard values go into the sheet rebuilt for the new shader and keywords: written
    // before the sheet is dropped, those the saved properties lack would be lost with it.
    material->ClearPropertySheet();
    material->SetColor(PropertyNames().instanceData, ColorRGBAf(0, 0, 0, 0));
    // Runs on across the slots, and holes use up no numbers: 8 images in slot 0 and 4 in slot 2
    // get indices 0 to 7 and 8 to 11.
    int32_t imageCounter = 0;
    for (size_t s = 0; s < batch.slots.size() && s < size_t(kBillboardBatchSlots); ++s)
    {
        if (batch.slots[s] != nullptr)
        {
            WriteBatchAssetProperties(*material, int32_t(s), *batch.slots[s], imageCounter);
        }
    }
}

bool BillboardBatchManager::BeginBatch(Material* material, const ShaderChannelBindings& channels)
{
    // Cleared before any early return, so that after a false result AddInstance and EndBatch find
    // no batch and draw nothing.
    m_Collector.batch = nullptr;
    if (material == nullptr)
    {
        return false;
    }
    for (const std::unique_ptr<Batch>& batch : m_Batches)
    {
        if (batch->rendererMaterial == material || batch->treeMaterial == material)
        {
            m_Collector.batch = batch.get();
            break;
        }
    }
    if (m_Collector.batch == nullptr)
    {
        return false;
    }
    // Only the address is kept, so the bindings must stay alive until EndBatch.
    m_Collector.channels = &channels;
    m_Collector.instances.clear();
    // Forgets the slot found in the previous batch, since the same asset id may sit in another
    // slot or be absent here.
    m_Collector.lastSlot = -1;
    const std::vector<Entry*>& slots = m_Collector.batch->slots;
    // Holes below the end are counted too; slotFilled tells them apart from entries.
    m_Collector.slotCount = int32_t(std::min(slots.size(), size_t(kBillboardBatchSlots)));
    for (int32_t slot = 0; slot < kBillboardBatchSlots; ++slot)
    {
        const Entry* entry = slot < m_Collector.slotCount ? slots[size_t(slot)] : nullptr;
        m_Collector.slotFilled[slot] = entry != nullptr;
        m_Collector.slotAssetIDs[slot] = entry != nullptr ? entry->assetID : 0;
        m_Collector.slotVertexCounts[slot] = entry != nullptr ? int32_t(entry->vertices.size()) : 0;
        m_Collector.slotIndexCounts[slot] = entry != nullptr ? int32_t(entry->indices.size()) : 0;
        m_Collector.slotInstanceCounts[slot] = 0;
    }
    return true;
}

void BillboardBatchManager::AddInstance(int32_t assetID, const float position[3], float scaleX, float scaleY,
                                        float angle, float fourth)
{
    Collector& collector = m_Collector;
    // Written as a negated comparison so that a NaN scale is rejected along with zero and negative
    // ones.
    if (collector.batch == nullptr || !(scaleX > 0.0f) || !(scaleY > 0.0f))
    {
        return;
    }
    // Runs of one asset are common, so the last asset's slot is kept.
    if (assetID != collector.lastAssetID || collector.lastSlot < 0)
    {
        // Every slot is looked at, without branches, since the assets of a batch often alternate;
        // the first that holds the asset wins.
        int32_t found = -1;
        for (int32_t slot = kBillboardBatchSlots - 1; slot >= 0; --slot)
        {
            // The loop runs downwards so that the lowest match is the one left. slotFilled is
            // needed because an empty slot stores id 0, which would otherwise match an asset id of
            // 0.
            found = (collector.slotFilled[slot] & (collector.slotAssetIDs[slot] == assetID)) ? slot : found;
        }
        collector.lastSlot = found;
        if (found < 0)
        {
            return;
        }
        collector.lastAssetID = assetID;
    }
    collector.instances.push_back(
        MakeBillboardInstance(position, uint32_t(collector.lastSlot), scaleX, scaleY, angle, fourth));
    ++collector.slotInstanceCounts[collector.lastSlot];
}

void BillboardBatchManager::EndBatch()
{
    Collector& collector = m_Collector;
    if (collector.batch != nullptr && !collector.instances.empty() && HasGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        // Taken before drawing so the entries can be stamped with it; the matching fence is
        // inserted only after the batch has been submitted.
        const uint32_t fence = device.GetNextCPUFence();
        BatchInstanceTemplate records[kBillboardBatchSlots];
        const BatchInstanceTemplate* recordPointers[kBillboardBatchSlots] = {};
        for (size_t slot = 0; slot < collector.batch->slots.size() && slot < size_t(kBillboardBatchSlots); ++slot)
        {
            Entry* entry = collector.batch->slots[slot];
            if (entry != nullptr && entry->references > 0)
            {
                entry->fence = fence;
                records[slot] = {int32_t(entry->vertices.size()), entry->vertices.data(),
                                 int32_t(entry->indices.size()), entry->indices.data()};
                recordPointers[slot] = &records[slot];
            }
        }
        int32_t vertexTotal = 0;
        int32_t indexTotal = 0;
        for (int32_t slot = 0; slot < collector.slotCount; ++slot)
        {
            // The buffers are sized up front from the counts. Ten instances of 8 vertices and 18
            // indices plus five of 4 and 6 give 100 vertices and 210 indices.
            vertexTotal += collector.slotInstanceCounts[slot] * collector.slotVertexCounts[slot];
            indexTotal += collector.slotInstanceCounts[slot] * collector.slotIndexCounts[slot];
        }
        const VertexChannelLayout layout = BillboardBatchLayout();
        device.BeginDynamicBatching(*collector.channels, kBillboardBatchChannelMask, kBillboardBatchVertexStride,
                                    device.GetVertexDeclaration(layout), vertexTotal, indexTotal, kPrimitiveTriangles);
        device.DynamicBatchInstances(recordPointers, kBillboardBatchSlots, collector.instances.data(),
                                     int32_t(collector.instances.size()));
        device.EndDynamicBatching(0);
        device.InsertCPUFence();
    }
    // Reset even when nothing was drawn, so a stray AddInstance is ignored. Clearing the vector
    // keeps its capacity for the next batch.
    collector.batch = nullptr;
    collector.channels = nullptr;
    collector.instances.clear();
    collector.lastSlot = -1;
}
