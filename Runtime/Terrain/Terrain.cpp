/*
 * Ties a terrain data asset to the scene and keeps three things in step with it: the stored
 * settings, the splat materials, and one record of renderers per camera. Joining the update lists
 * makes the materials and registers the terrain as a user of the data; leaving them undoes both.
 * Reads pass the two references through the same setters that run-time callers use, so
 * registration and materials follow. Change flags gather in OnTerrainChanged and reach the
 * renderers in ApplyPendingChanges. Records are made on demand for the current camera, and dropped
 * when the data is replaced, the camera is gone or they go unused.
 */
#include "Runtime/Terrain/Terrain.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/ITerrainManager.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/HeightmapRenderer.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <new>
#include <type_traits>

namespace
{
// Scale 1 in x and y, offset 0 in z and w. Used as either factor in GetLightmapScaleOffset, it
// leaves the other vector as it was.
const Vector4f kIdentityTilingOffset(1.0f, 1.0f, 0.0f, 0.0f);

// Rows are indexed by material type, columns by first pass, add pass and base map. SplatMaterials
// borrows a pointer to a row, so the table must have static lifetime.
const char* const kShaderSets[3][3] = {
    {"Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass", "Diffuse"},
    {"Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "Diffuse"},
    {"Nature/Terrain/Specular", "Hidden/TerrainEngine/Splatmap/Specular-AddPass",
     "Hidden/TerrainEngine/Splatmap/Specular-Base"},
};

// This type has no row in kShaderSets, so GetShaderSet falls back to row 1 for it. It is also the
// one type for which the material template is passed on.
constexpr int32_t kCustomMaterialType = 3;

// Gives 0 while there is no time manager, so callers need no null check of their own.
int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// The cast yields null when the id belongs to something other than a camera, and callers treat
// that as having no current camera.
Camera* CurrentCamera()
{
    return dynamic_cast<Camera*>(FindLoadedObject(GetRenderManager().GetCurrentCameraID()));
}

// The comparison is exact, without a tolerance, so even a tiny change is passed on to the
// renderers. A NaN component never compares equal and so counts as a change.
bool SameVector(const Vector4f& a, const Vector4f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// The unchecked cast relies on this handler being installed under Terrain's own class id and no
// other.
void HandleTerrainChanged(Vorla::Component& component, int32_t flags)
{
    static_cast<Terrain&>(component).OnTerrainChanged(flags);
}

// The variable exists so that its initialiser runs during static initialisation and installs the
// handler without an explicit call.
const bool g_ChangeHandlerInstalled = []
{
    SetTerrainChangeHandler(Terrain::kClassID, &HandleTerrainChanged);
    return true;
}();

// The stored fields, kept aside while a checked read runs so that a corrupt record changes nothing.
struct StoredFields
{
    // An array index is the only link between a value and its member, so the constructor and
    // Restore must list the members in the same order: floats[3] is m_DetailObjectDistance in
    // both. The data and template references are left out because Transfer reads them into locals
    // and returns before its setters when a record is corrupt.
    float floats[8];
    int32_t ints[4];
    bool bools[4];
    ColorRGBA32 specular;
    float shininess;
    uint16_t lightmaps[2];
    Vector4f vectors[4];

    explicit StoredFields(const Terrain& t)
        : floats{t.m_TreeDistance,        t.m_TreeBillboardDistance, t.m_TreeCrossFadeLength, t.m_DetailObjectDistance,
                 t.m_DetailObjectDensity, t.m_HeightmapPixelError,   t.m_SplatMapDistance,    0.0f}
        , ints{t.m_TreeMaximumFullLODCount, t.m_HeightmapMaximumLOD, t.m_ReflectionProbeUsage, t.m_MaterialType}
        , bools{t.m_CastShadows, t.m_DrawHeightmap, t.m_DrawTreesAndFoliage, t.m_BakeLightProbesForTrees}
        , specular(t.m_LegacySpecular)
        , shininess(t.m_LegacyShininess)
        , lightmaps{t.m_LightmapIndex, t.m_LightmapIndexDynamic}
        , vectors{t.m_LightmapTilingOffset, t.m_LightmapTilingOffsetDynamic, t.m_DynamicUVST, t.m_ChunkDynamicUVST}
    {
    }

    void Restore(Terrain& t) const
    {
        t.m_TreeDistance = floats[0];
        t.m_TreeBillboardDistance = floats[1];
        t.m_TreeCrossFadeLength = floats[2];
        t.m_DetailObjectDistance = floats[3];
        t.m_DetailObjectDensity = floats[4];
        t.m_HeightmapPixelError = floats[5];
        t.m_SplatMapDistance = floats[6];
        t.m_TreeMaximumFullLODCount = ints[0];
        t.m_HeightmapMaximumLOD = ints[1];
        t.m_ReflectionProbeUsage = ints[2];
        t.m_MaterialType = ints[3];
        t.m_CastShadows = bools[0];
        t.m_DrawHeightmap = bools[1];
        t.m_DrawTreesAndFoliage = bools[2];
        t.m_BakeLightProbesForTrees = bools[3];
        t.m_LegacySpecular = specular;
        t.m_LegacyShininess = shininess;
        t.m_LightmapIndex = lightmaps[0];
        t.m_LightmapIndexDynamic = lightmaps[1];
        t.m_LightmapTilingOffset = vectors[0];
        t.m_LightmapTilingOffsetDynamic = vectors[1];
        t.m_DynamicUVST = vectors[2];
        t.m_ChunkDynamicUVST = vectors[3];
    }
};

constexpr int32_t kLightmapMetaFlags = 0x800001;

// The tree renderers read an LOD prefab's wind asset through this, knowing no Tree class.
int32_t ReadTreeWindAsset(const Vorla::Component& tree)
{
    return static_cast<const Tree&>(tree).GetWindAsset().GetInstanceID();
}

// The comma expression discards the call's result and yields true, which lets the installation run
// as an initialiser.
const bool g_TreeWindAssetReaderInstalled = (SetTreeWindAssetReader(&ReadTreeWindAsset), true);
} // namespace

// One body serves writing, reading, remapping and type trees, which keeps names and field order
// identical in all of them. A field added or moved here changes the stored layout for each, and a
// new plain field also needs a place in StoredFields.
template <class TransferT>
void Terrain::Transfer(TransferT& transfer)
{
    // DidReadLastField, IsCorrupt and FileVersionAtMost are called only inside branches on this
    // constant, so the other transfer types need not provide them.
    constexpr bool kChecked = std::is_same_v<TransferT, SafeReadTransfer>;
    transfer.DeclareVersion(kTransferVersion);
    Behaviour::Transfer(transfer);

    // The references are read into locals and handed to their setters, which move the user
    // registration and the splat materials; the remap sees the locals, so nothing is written back.
    constexpr bool kIntoLocals = kIsReadingTransfer<TransferT> || std::is_same_v<TransferT, RemapTransfer>;
    // The locals start from the current values. If a read leaves one untouched, its setter sees an
    // equal reference and returns at once.
    PPtr<TerrainData> data = m_TerrainData;
    PPtr<Material> materialTemplate = m_MaterialTemplate;
    // Both operands are lvalues of the same type, so the reference binds to the local or to the
    // member itself, without a temporary copy.
    PPtr<TerrainData>& dataField = kIntoLocals ? data : m_TerrainData;
    PPtr<Material>& templateField = kIntoLocals ? materialTemplate : m_MaterialTemplate;
    transfer.Transfer(dataField, "m_TerrainData");
    // Stays true for unchecked reads, which have no way to report a missing field. A checked read
    // must ask straight after the transfer, because the answer concerns the latest field only.
    bool foundData = true;
    if constexpr (kChecked)
    {
        foundData = transfer.DidReadLastField();
    }
    transfer.Transfer(m_TreeDistance, "m_TreeDistance");
    transfer.Transfer(m_TreeBillboardDistance, "m_TreeBillboardDistance");
    transfer.Transfer(m_TreeCrossFadeLength, "m_TreeCrossFadeLength");
    transfer.Transfer(m_TreeMaximumFullLODCount, "m_TreeMaximumFullLODCount");
    transfer.Transfer(m_DetailObjectDistance, "m_DetailObjectDistance");
    transfer.Transfer(m_DetailObjectDensity, "m_DetailObjectDensity");
    transfer.Transfer(m_HeightmapPixelError, "m_HeightmapPixelError");
    transfer.Transfer(m_SplatMapDistance, "m_SplatMapDistance");
    transfer.Transfer(m_HeightmapMaximumLOD, "m_HeightmapMaximumLOD");
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_DrawHeightmap, "m_DrawHeightmap");
    transfer.Transfer(m_DrawTreesAndFoliage, "m_DrawTreesAndFoliage");
    // Writing and reading share this call, so both align at the same point between the bools and
    // the next integer.
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Transfer(m_MaterialType, "m_MaterialType");
    TerrainTransfer::PackedColor(transfer, m_LegacySpecular, "m_LegacySpecular");
    if constexpr (std::is_same_v<TransferT, SwappedReadTransfer>)
    {
        // The colour's bytes are stored in order in either byte order; the swap of its word is undone.
        const ColorRGBA32 read = m_LegacySpecular;
        // A colour stored as bytes 1, 2, 3, 4 arrives as r 4, g 3, b 2, a 1; passing a, b, g, r to
        // the constructor gives 1, 2, 3, 4 again.
        m_LegacySpecular = ColorRGBA32(read.a, read.b, read.g, read.r);
    }
    transfer.Transfer(m_LegacyShininess, "m_LegacyShininess");
    transfer.Transfer(templateField, "m_MaterialTemplate");
    bool foundTemplate = true;
    if constexpr (kChecked)
    {
        foundTemplate = transfer.DidReadLastField();
    }
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kLightmapMetaFlags);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", kLightmapMetaFlags);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kLightmapMetaFlags | kMathRecordMetaFlag);
    transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic",
                      kLightmapMetaFlags | kMathRecordMetaFlag);
    transfer.Transfer(m_BakeLightProbesForTrees, "m_BakeLightProbesForTrees");
    transfer.Align();
    transfer.Transfer(m_DynamicUVST, "m_DynamicUVST", kLightmapMetaFlags | kMathRecordMetaFlag);
    transfer.Transfer(m_ChunkDynamicUVST, "m_ChunkDynamicUVST", kLightmapMetaFlags | kMathRecordMetaFlag);

    // The setters run after the whole record is read because SetMaterialTemplate picks its
    // template and shader names from m_MaterialType, which must already hold the new value.
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        if constexpr (kChecked)
        {
            if (transfer.IsCorrupt())
            {
                // Leaving here keeps both references, the user registration and the materials as
                // they were. Transfer_SafeRead then puts the plain fields back.
                return;
            }
        }
        // A record without this field keeps the terrain's current data instead of clearing it.
        if (foundData)
        {
            SetTerrainData(data);
        }
        if (foundTemplate)
        {
            SetMaterialTemplate(materialTemplate);
        }
        if constexpr (kChecked)
        {
            // For versions up to 2 the material type is derived from the template: 3 when one is
            // set, 1 when none is. The test reads the member, so it must follow the setter above.
            if (transfer.FileVersionAtMost(2))
            {
                m_MaterialType = m_MaterialTemplate.GetInstanceID() != 0 ? kCustomMaterialType : 1;
            }
        }
    }
}

void Terrain::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Terrain::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Terrain::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void Terrain::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    // The terrain's fields are nested under one root entry, which has to be open before the first
    // field and closed after the last.
    transfer.BeginField(CommonName::Base(), GetClassName(), this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void Terrain::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// For the type trees generated from a live object (GenerateTypeTree).
template void Terrain::Transfer(TypeTreeTransfer&);

void Terrain::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // These copies must be taken before the read, which writes straight into the members. The game
    // object and the enabled byte belong to the base class and are not part of StoredFields, so
    // they are saved and restored separately.
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    const uint8_t enabled = EnabledByteForTransfer();
    const StoredFields before(*this);
    transfer.TransferRoot(*this, GetClassName());
    if (transfer.IsCorrupt())
    {
        SetGameObjectInternal(gameObject);
        EnabledByteForTransfer() = enabled;
        before.Restore(*this);
    }
}

Terrain::Terrain(MemLabelIdentifier label)
    : Behaviour(label)
    , cameraRenderers(kMemTerrain)
{
    // The in-class initialisers are mostly zeros; the working defaults come from here. The quad
    // mesh pointer is already null, so the deletion inside does nothing on a new terrain.
    ResetToDefaults();
}

Terrain::~Terrain()
{
    DestroyCameraRenderers();
    delete splatMaterials;
    // CleanupBeforeDelete may have deleted the mesh already; the pointer is then null and this
    // call does nothing.
    DeleteGIQuadMesh();
}

Object* Terrain::CreateInstance(MemLabelIdentifier label, int32_t)
{
    void* memory = AllocateObjectMemory(sizeof(Terrain), 16, label);
    if (memory == nullptr)
    {
        return nullptr;
    }
    try
    {
        // Placement new does not release the memory when the constructor throws, so the catch
        // block has to hand it back under the same label.
        return new (memory) Terrain(label);
    }
    catch (...)
    {
        FreeObjectMemory(memory, label);
        throw;
    }
}

void Terrain::Reset()
{
    Behaviour::Reset();
    ResetToDefaults();
}

void Terrain::ResetWithContext()
{
    Behaviour::ResetWithContext();
    ResetToDefaults();
}

void Terrain::CleanupBeforeDelete()
{
    DeleteGIQuadMesh();
    Behaviour::CleanupBeforeDelete();
}

void Terrain::DeleteGIQuadMesh()
{
    if (giQuadMesh != nullptr)
    {
        Mesh* mesh = giQuadMesh;
        // Cleared before the deletion, so that a call coming back here meanwhile finds null and
        // cannot delete the mesh twice.
        giQuadMesh = nullptr;
        DeleteObjectNow(mesh);
    }
}

// Members are written directly rather than through setters. The registration, the splat materials,
// the camera records and the pending changes are not touched.
void Terrain::ResetToDefaults()
{
    m_TreeDistance = 5000.0f;
    m_TreeBillboardDistance = 50.0f;
    m_TreeCrossFadeLength = 5.0f;
    m_TreeMaximumFullLODCount = 50;
    m_DetailObjectDistance = 80.0f;
    m_DetailObjectDensity = 1.0f;
    m_HeightmapPixelError = 5.0f;
    m_SplatMapDistance = 1000.0f;
    m_HeightmapMaximumLOD = 0;
    m_CastShadows = true;
    m_DrawHeightmap = true;
    m_DrawTreesAndFoliage = true;
    m_ReflectionProbeUsage = 1;
    m_MaterialType = 0;
    m_LegacySpecular = ColorRGBA32(127, 127, 127, 255);
    m_LegacyShininess = 0.078125f;
    m_LightmapIndex = kNoLightmap;
    m_LightmapIndexDynamic = kNoLightmap;
    m_LightmapTilingOffset = kIdentityTilingOffset;
    m_LightmapTilingOffsetDynamic = kIdentityTilingOffset;
    m_BakeLightProbesForTrees = true;
    m_DynamicUVST = kIdentityTilingOffset;
    m_ChunkDynamicUVST = kIdentityTilingOffset;

    detailRenderFlag = true;
    renderFlags = kDrawAll;
    neighbourMinusX = PPtr<Terrain>();
    neighbourPlusX = PPtr<Terrain>();
    neighbourMinusZ = PPtr<Terrain>();
    neighbourPlusZ = PPtr<Terrain>();
    DeleteGIQuadMesh();
}

// Types 0 to 2 have their own row; any other value, such as 3 or -1, gets row 1. The result is
// never null and stays valid for the program's lifetime.
const char* const* Terrain::GetShaderSet(int32_t materialType)
{
    return materialType >= 0 && materialType < 3 ? kShaderSets[materialType] : kShaderSets[1];
}

// An empty reference for the built-in types lets m_MaterialTemplate keep its value while it is not
// in use.
PPtr<Material> Terrain::TemplateForSplats() const
{
    return m_MaterialType == kCustomMaterialType ? m_MaterialTemplate : PPtr<Material>();
}

// Null when the reference resolves to nothing or to an object of another class, so callers test
// the result.
TerrainData* Terrain::GetTerrainData() const
{
    return dynamic_cast<TerrainData*>(DereferenceInstanceID(m_TerrainData.GetInstanceID()));
}

void Terrain::AddToUpdateLists()
{
    if (ITerrainManager* manager = GetITerrainManager())
    {
        manager->AddTerrain(*this);
    }
    // From here on SetTerrainData moves the user registration itself; before this it only stores
    // the reference.
    registered = true;
    // Any earlier set is deleted first so that a repeated call does not leak it.
    delete splatMaterials;
    splatMaterials = new SplatMaterials(m_TerrainData, TemplateForSplats(), GetShaderSet(m_MaterialType),
                                        m_LegacySpecular, m_LegacyShininess);
    if (TerrainData* data = GetTerrainData())
    {
        data->AddUser(GetGameObjectPtr());
    }
}

void Terrain::RemoveFromUpdateLists()
{
    if (ITerrainManager* manager = GetITerrainManager())
    {
        manager->RemoveTerrain(*this);
    }
    registered = false;
    // SetTerrainData moves the registration along with the reference, so the data found here is
    // the asset that holds this terrain's game object as a user.
    if (TerrainData* data = GetTerrainData())
    {
        data->RemoveUser(GetGameObjectPtr());
    }
    delete splatMaterials;
    // The setters and ApplyPendingChanges take null to mean there are no materials to update, and
    // the destructor's delete then does nothing.
    splatMaterials = nullptr;
    DestroyCameraRenderers();
}

void Terrain::SetTerrainData(PPtr<TerrainData> data)
{
    if (data == m_TerrainData)
    {
        return;
    }
    if (registered)
    {
        // GetTerrainData resolves m_TerrainData, so the old asset must be released before the
        // member is overwritten below.
        if (TerrainData* old = GetTerrainData())
        {
            old->RemoveUser(GetGameObjectPtr());
        }
        if (auto* replacement = dynamic_cast<TerrainData*>(DereferenceInstanceID(data.GetInstanceID())))
        {
            replacement->AddUser(GetGameObjectPtr());
        }
        if (splatMaterials != nullptr)
        {
            splatMaterials->SetTerrainData(data);
        }
    }
    m_TerrainData = data;
    // The renderers were built from the old data. Dropping them, registered or not, makes the next
    // GetOrCreateCameraRenderers build them from the new asset.
    DestroyCameraRenderers();
}

void Terrain::SetMaterialTemplate(PPtr<Material> materialTemplate)
{
    if (materialTemplate == m_MaterialTemplate)
    {
        return;
    }
    // Stored before the materials are told, because TemplateForSplats reads this member.
    m_MaterialTemplate = materialTemplate;
    if (splatMaterials != nullptr)
    {
        splatMaterials->SetMaterialTemplate(TemplateForSplats(), GetShaderSet(m_MaterialType));
    }
}

// Pushes both slots to the heightmap and detail renderers that exist; the tree renderer receives
// none of it. Slot 1 gets the combined vector from GetLightmapScaleOffset, not the stored one.
void Terrain::CopyLightmapsTo(TerrainCameraRenderers& record) const
{
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        const uint16_t index = slot == 0 ? m_LightmapIndex : m_LightmapIndexDynamic;
        const Vector4f scaleOffset = GetLightmapScaleOffset(slot);
        if (record.heightmapRenderer != nullptr)
        {
            record.heightmapRenderer->SetLightmapIndex(slot, index);
            record.heightmapRenderer->SetLightmapScaleOffset(slot, scaleOffset);
        }
        if (record.detailRenderer != nullptr)
        {
            record.detailRenderer->SetLightmapIndex(slot, index);
            record.detailRenderer->SetLightmapScaleOffset(slot, scaleOffset);
        }
    }
}

// 12 is stored as given and -1 quietly stores none. 70000 and -2 store none and report an error.
// 65535 passes the range test but equals kNoLightmap, so it also means none.
void Terrain::SetLightmapIndex(int32_t value, int32_t which)
{
    uint16_t stored = kNoLightmap;
    if (value >= 0 && value <= 0xFFFF)
    {
        stored = uint16_t(value);
    }
    else if (value != -1)
    {
        ErrorStringObject(FormatString("Lightmap index must be less than %d", 0xFFFF).c_str(), GetInstanceID());
    }
    // Any value of `which` other than 1 selects the baked index.
    uint16_t& field = which == 1 ? m_LightmapIndexDynamic : m_LightmapIndex;
    if (field == stored)
    {
        return;
    }
    field = stored;
    for (TerrainCameraRenderers& record : cameraRenderers)
    {
        CopyLightmapsTo(record);
    }
}

void Terrain::ShiftLightmapIndex(int32_t offset)
{
    // A terrain without a lightmap has none in the merged scene too.
    if (m_LightmapIndex == kNoLightmap)
    {
        return;
    }
    // The sum is taken in 32 bits, so it reaches the range check without wrapping: 65530 moved by
    // 10 is 65540, which stores none and reports an error.
    SetLightmapIndex(int32_t(m_LightmapIndex) + offset, 0);
}

void Terrain::SetLightmapScaleOffset(int32_t which, const Vector4f& scaleOffset)
{
    Vector4f& field = which == 1 ? m_LightmapTilingOffsetDynamic : m_LightmapTilingOffset;
    if (SameVector(field, scaleOffset))
    {
        return;
    }
    field = scaleOffset;
    for (TerrainCameraRenderers& record : cameraRenderers)
    {
        CopyLightmapsTo(record);
    }
}

Vector4f Terrain::GetLightmapScaleOffset(int32_t which) const
{
    if (which != 1)
    {
        return m_LightmapTilingOffset;
    }
    const Vector4f& v = m_LightmapTilingOffsetDynamic;
    const Vector4f& d = m_DynamicUVST;
    // Applies m_DynamicUVST first and the tiling vector to its result, hence the offset d.z scaled
    // by v.x. With v = (0.5, 0.5, 0.25, 0) and d = (0.5, 0.5, 0.5, 0.5) the result is (0.25, 0.25,
    // 0.5, 0.25).
    return Vector4f(v.x * d.x, v.y * d.y, v.z + v.x * d.z, v.w + v.y * d.w);
}

void Terrain::OnTerrainChanged(int32_t flags)
{
    if ((flags & TerrainChangedFlags::DirtyDetailPatches) != 0)
    {
        for (TerrainCameraRenderers& record : cameraRenderers)
        {
            if (record.detailRenderer != nullptr)
            {
                record.detailRenderer->DropChangedPatches();
            }
        }
    }
    // The flags of this call are not kept, since there are no renderers left to update and new
    // ones start from the current data.
    if ((flags & TerrainChangedFlags::RebuildAll) != 0)
    {
        DestroyCameraRenderers();
        return;
    }
    // Flags are combined, so several changes between two camera passes cost one reload of each
    // kind.
    pendingChanges |= flags;
}

void Terrain::ApplyPendingChanges()
{
    // Without data the records go first, leaving the loop nothing to visit; the materials are
    // still updated and the flags still cleared.
    if (GetTerrainData() == nullptr)
    {
        DestroyCameraRenderers();
    }
    for (TerrainCameraRenderers& record : cameraRenderers)
    {
        if ((pendingChanges & TerrainChangedFlags::PatchErrors) != 0 && record.heightmapRenderer != nullptr)
        {
            record.heightmapRenderer->ReloadPatchErrors();
        }
        // Heights is the widest of these flags: it reloads the trees and details and rebuilds the
        // heightmap patches, while Trees alone reaches only the tree renderer.
        if ((pendingChanges & (TerrainChangedFlags::Heights | TerrainChangedFlags::Trees)) != 0 &&
            record.treeRenderer != nullptr)
        {
            record.treeRenderer->ReloadTrees();
        }
        if ((pendingChanges & TerrainChangedFlags::Heights) != 0)
        {
            if (record.detailRenderer != nullptr)
            {
                record.detailRenderer->ReloadAllDetails();
            }
            if (record.heightmapRenderer != nullptr)
            {
                record.heightmapRenderer->RebuildPatches();
            }
        }
    }
    if (splatMaterials != nullptr)
    {
        splatMaterials->UpdateMaterials();
    }
    // Cleared once after the loop, because every camera's record has to see the same flags.
    pendingChanges = 0;
}

TerrainCameraRenderers* Terrain::GetOrCreateCameraRenderers()
{
    Camera* camera = CurrentCamera();
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    // The layer picks one bit of the culling mask: layer 8 tests 1 << 8, or 256. The shift needs a
    // layer below 32.
    if (camera == nullptr || gameObject == nullptr || (camera->GetCullingMask() & (1u << gameObject->GetLayer())) == 0)
    {
        return nullptr;
    }
    const int32_t frame = CurrentFrame();
    const int32_t cameraID = camera->GetInstanceID();
    for (TerrainCameraRenderers& record : cameraRenderers)
    {
        if (record.cameraID == cameraID)
        {
            // Marks the record as in use, which restarts its age for
            // ReleaseExpiredCameraRenderers.
            record.lastUsedFrame = frame;
            return &record;
        }
    }
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
    {
        return nullptr;
    }
    const Vector3f position = GetPosition();
    TerrainCameraRenderers record;
    record.cameraID = cameraID;
    record.heightmapRenderer = new HeightmapRenderer(data, position);
    record.treeRenderer = new TreeRenderer(data->GetTreeDatabase(), position);
    record.detailRenderer = new DetailRenderer(m_TerrainData, position);
    record.lastUsedFrame = frame;
    // The lightmap setters reach only records already in the array, so a new one must be given the
    // current values here.
    CopyLightmapsTo(record);
    cachedPosition = position;
    cameraRenderers.push_back(record);
    // Points into the array, so it holds only until a record is added or removed; callers should
    // fetch it again rather than keep it.
    return &cameraRenderers.back();
}

// Applies the same camera and layer tests as GetOrCreateCameraRenderers but leaves lastUsedFrame
// alone, so a lookup does not keep a record alive.
HeightmapRenderer* Terrain::FindCameraHeightmapRenderer() const
{
    Camera* camera = CurrentCamera();
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (camera == nullptr || gameObject == nullptr || (camera->GetCullingMask() & (1u << gameObject->GetLayer())) == 0)
    {
        return nullptr;
    }
    for (const TerrainCameraRenderers& record : cameraRenderers)
    {
        if (record.cameraID == camera->GetInstanceID())
        {
            return record.heightmapRenderer;
        }
    }
    return nullptr;
}

void Terrain::ReleaseExpiredCameraRenderers()
{
    const uint32_t frame = uint32_t(CurrentFrame());
    // The index advances only past a record that stays, because erasing one moves the next into
    // its slot.
    for (size_t i = 0; i < cameraRenderers.size();)
    {
        const TerrainCameraRenderers& record = cameraRenderers[i];
        // Unsigned, so the age stays right across the frame count's wrap.
        const uint32_t age = frame - uint32_t(record.lastUsedFrame);
        // A record last used in frame 200 survives frame 300, at age 100, and goes in frame 301.
        // One whose camera no longer resolves goes whatever its age.
        if (dynamic_cast<Camera*>(FindLoadedObject(record.cameraID)) == nullptr || age > kCameraRecordMaxAge)
        {
            DestroyCameraRecord(i);
        }
        else
        {
            ++i;
        }
    }
}

void Terrain::DestroyCameraRecord(size_t index)
{
    // Copied by value because the erase below invalidates a reference into the array. Erasing
    // before deleting means the array never holds pointers to destroyed renderers.
    const TerrainCameraRenderers record = cameraRenderers[index];
    cameraRenderers.erase(cameraRenderers.begin() + index);
    delete record.treeRenderer;
    delete record.heightmapRenderer;
    delete record.detailRenderer;
}

void Terrain::DestroyCameraRenderers()
{
    while (!cameraRenderers.empty())
    {
        // Taking the last record each time spares the erase from moving any others.
        DestroyCameraRecord(cameraRenderers.size() - 1);
    }
}

Vector3f Terrain::GetPosition() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

AABB Terrain::GetWorldBounds() const
{
    AABB bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    if (const TerrainData* data = GetTerrainData())
    {
        bounds = data->GetHeightmap().GetBounds();
    }
    // Only the centre moves, so the transform's rotation and scale play no part. Without data this
    // is an empty box at the terrain's position.
    bounds.m_Center += GetPosition();
    return bounds;
}

// Each side is stored as given; the neighbours' own references back to this terrain are not
// changed.
void Terrain::SetNeighbours(PPtr<Terrain> minusX, PPtr<Terrain> plusX, PPtr<Terrain> minusZ, PPtr<Terrain> plusZ)
{
    neighbourMinusX = minusX;
    neighbourPlusX = plusX;
    neighbourMinusZ = minusZ;
    neighbourPlusZ = plusZ;
}

Mesh* Terrain::GetGIQuadMesh()
{
    if (giQuadMesh != nullptr)
    {
        return giQuadMesh;
    }
    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    if (mesh == nullptr)
    {
        // The member stays null on failure, so the next request tries again.
        return nullptr;
    }
    mesh->SetHideFlags(61);
    // A unit square in the xz plane whose texture coordinates equal x and z. The two triangles
    // share the edge between vertices 1 and 2 and wind the same way, so both face the same side.
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)};
    const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    const uint16_t triangles[6] = {0, 1, 2, 2, 1, 3};
    mesh->SetVertices(positions, 4);
    mesh->SetUv(0, uvs, 4);
    mesh->SetTriangles(triangles, 6, 0, kPrimitiveTriangles);
    giQuadMesh = mesh;
    return mesh;
}
