/*
 * Reads, writes and releases a scene's baked occlusion data, and carries the state of the area and
 * portal components that belong to it. Each of the three classes has one Transfer template for all
 * directions: a read goes into locals, is checked for running past the record, and only then
 * reaches the members. SceneSettings owns the module's data handle and tells the renderer scene
 * when that data changes or is about to go. Portals push their open state to the same scene, but
 * only once they hold a portal index.
 */
#include "Runtime/Camera/Scene/SceneSettings.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Camera/Scene/RendererScene.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Modules/IUmbra.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace
{
constexpr int32_t kRendererClassID = 25;

// Stand-in types for the stored reference type names; the arrays hold instance ids.
struct SceneSettingsRendererReference;
} // namespace

template <>
struct PPtrTypeString<SceneSettingsRendererReference>
{
    static const char* Get() { return "PPtr<Renderer>"; }
};

namespace
{
// Stores plain instance ids as typed references by going through a temporary PPtr vector. The ids
// are copied in unless the transfer reads, and copied back when it reads or remaps. A remap needs
// both copies: it has to see the present ids, and ids it rewrites in the temporaries would
// otherwise be lost.
template <class T, class TransferT>
void TransferReferenceIDs(TransferT& transfer, std::vector<int32_t>& ids, const char* name)
{
    std::vector<PPtr<T>> references;
    if constexpr (!kIsReadingTransfer<TransferT>)
    {
        references.reserve(ids.size());
        for (const int32_t id : ids)
        {
            references.emplace_back(id);
        }
    }
    transfer.Transfer(references, name);
    if constexpr (kIsReadingTransfer<TransferT> || std::is_same_v<TransferT, RemapTransfer>)
    {
        std::vector<int32_t> read;
        read.reserve(references.size());
        for (const PPtr<T>& reference : references)
        {
            read.push_back(reference.GetInstanceID());
        }
        ids = std::move(read);
    }
}

// Call this only from the reading branches, after the last field, because one check then covers
// every field read before it.
template <class TransferT>
bool ReadRanPastRecord(TransferT& transfer)
{
    return transfer.GetCachedReader().IsOutOfBounds();
}

// The initializer runs while static objects are set up, which registers the three classes without
// an explicit call. The bool exists only to give the lambda something to initialize.
const bool g_OcclusionClassesProvided = []
{
    RegisterClassImplementation(
        SceneSettings::kClassID,
        ClassImplementation{&ProduceObject<SceneSettings>, int32_t(sizeof(SceneSettings)), nullptr, nullptr, nullptr});
    RegisterClassImplementation(
        OcclusionArea::kClassID,
        ClassImplementation{&ProduceObject<OcclusionArea>, int32_t(sizeof(OcclusionArea)), nullptr, nullptr, nullptr});
    RegisterClassImplementation(OcclusionPortal::kClassID,
                                ClassImplementation{&ProduceObject<OcclusionPortal>, int32_t(sizeof(OcclusionPortal)),
                                                    nullptr, nullptr, nullptr});
    return true;
}();
} // namespace

// ---------------------------------------------------------------------------------------------
// SceneSettings

SceneSettings::SceneSettings(MemLabelIdentifier label)
    : LevelGameManager(label)
{
}

SceneSettings::~SceneSettings()
{
    ReleaseOcclusionData();
}

// The handle is null afterwards on every path, so the destructor can call this again after
// CleanupBeforeDelete without releasing the same data twice.
void SceneSettings::ReleaseOcclusionData()
{
    if (m_OcclusionData != nullptr)
    {
        if (IUmbra* umbra = GetIUmbra())
        {
            umbra->ReleaseData(m_OcclusionData);
        }
        m_OcclusionData = nullptr;
    }
}

// With a size of 0 or no occlusion module the settings end up holding no data, since the old data
// is released first. The renderer scene is not told here; after a read, AfterLoad does that.
void SceneSettings::LoadOcclusionData(const uint8_t* bytes, size_t size)
{
    ReleaseOcclusionData();
    IUmbra* umbra = GetIUmbra();
    if (size != 0 && umbra != nullptr)
    {
        m_OcclusionData = umbra->LoadData(bytes, size);
    }
}

void SceneSettings::AfterLoad(int32_t mode)
{
    LevelGameManager::AfterLoad(mode);
    if (RendererScene* scene = GetRendererScenePtr())
    {
        scene->NotifyOcclusionDataChanged();
    }
}

void SceneSettings::CleanupBeforeDelete()
{
    // The scene is told only if it holds this very handle, so deleting settings whose data is not
    // in use leaves its static part alone. The notice must precede the release, because afterwards
    // the scene's pointer would refer to freed data.
    RendererScene* scene = GetRendererScenePtr();
    if (scene != nullptr && m_OcclusionData != nullptr && scene->GetOcclusionData() == m_OcclusionData)
    {
        scene->NotifyOcclusionDataChanged();
    }
    ReleaseOcclusionData();
    LevelGameManager::CleanupBeforeDelete();
}

// The order of the fields is the record layout: data bytes, alignment, renderer references, portal
// references. Writing and reading must keep the same order.
template <class TransferT>
void SceneSettings::Transfer(TransferT& transfer)
{
    std::vector<uint8_t> data;
    // Only a binary write needs the real bytes. For the other transfers that do not read, the
    // array stays empty and merely stands for the field.
    if constexpr (std::is_same_v<TransferT, BinaryWriteTransfer>)
    {
        IUmbra* umbra = GetIUmbra();
        if (m_OcclusionData != nullptr && umbra != nullptr)
        {
            // The handle points at the data as stored.
            const auto* bytes = reinterpret_cast<const uint8_t*>(m_OcclusionData);
            // A negative size from the module counts as 0. A result of -1 would otherwise put the
            // end of the range before its start.
            data.assign(bytes, bytes + std::max(umbra->GetDataSize(m_OcclusionData), 0));
        }
    }
    transfer.Transfer(data, "m_PVSData");
    // The byte array can have any length, so the stream is aligned before the references that
    // follow.
    transfer.Align();
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        // Everything is read before anything changes, so a record cut short leaves the settings
        // and their loaded data as they were.
        std::vector<int32_t> renderers;
        std::vector<int32_t> portals;
        TransferReferenceIDs<SceneSettingsRendererReference>(transfer, renderers, "m_PVSObjectsArray");
        TransferReferenceIDs<OcclusionPortal>(transfer, portals, "m_PVSPortalsArray");
        if (ReadRanPastRecord(transfer))
        {
            ErrorStringObject(
                FormatString("SceneSettings %d: the record runs past its data and is refused", GetInstanceID()).c_str(),
                GetInstanceID());
            return;
        }
        // Nothing below can refuse the record any more, so the old data may be released and both
        // id arrays replaced together with it.
        LoadOcclusionData(data.data(), data.size());
        m_PVSObjectsArray = std::move(renderers);
        m_PVSPortalsArray = std::move(portals);
    }
    else
    {
        TransferReferenceIDs<SceneSettingsRendererReference>(transfer, m_PVSObjectsArray, "m_PVSObjectsArray");
        TransferReferenceIDs<OcclusionPortal>(transfer, m_PVSPortalsArray, "m_PVSPortalsArray");
    }
}

VORLA_IMPLEMENT_MANAGER_TRANSFERS(SceneSettings, "SceneSettings")

template void SceneSettings::Transfer(BinaryWriteTransfer&);
// The template body is visible only in this source file, so other sources link against these
// instantiations. A further transfer type needs a line of its own here.
template void SceneSettings::Transfer(BinaryReadTransfer&);
template void SceneSettings::Transfer(SwappedReadTransfer&);
template void SceneSettings::Transfer(SafeReadTransfer&);
template void SceneSettings::Transfer(TypeTreeTransfer&);
template void SceneSettings::Transfer(RemapTransfer&);

SceneSettings* FindSceneSettings()
{
    // The cast gives null both for an empty slot and for a manager of another class.
    return dynamic_cast<SceneSettings*>(GetManagerBySlot(kSceneSettingsSlot));
}

// Id 0 is answered without a lookup. The class test accepts derived classes as well, so a
// reference to a specific kind of renderer passes.
Object* FindLoadedRendererObject(int32_t instanceID)
{
    Object* object = instanceID != 0 ? FindLoadedObject(instanceID) : nullptr;
    return object != nullptr && object->IsDerivedFrom(kRendererClassID) ? object : nullptr;
}

// ---------------------------------------------------------------------------------------------
// OcclusionArea

OcclusionArea::OcclusionArea(MemLabelIdentifier label)
    : Vorla::Component(label)
{
}

template <class TransferT>
void OcclusionArea::Transfer(TransferT& transfer)
{
    Component::Transfer(transfer);
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        // The locals start from the current values, so a field the transfer leaves untouched keeps
        // its value when the locals are copied back.
        Vector3f size = m_Size;
        Vector3f center = m_Center;
        bool viewVolume = m_IsViewVolume;
        transfer.Transfer(size, "m_Size", kMathRecordMetaFlag);
        transfer.Transfer(center, "m_Center", kMathRecordMetaFlag);
        transfer.Transfer(viewVolume, "m_IsViewVolume");
        // The bool ends the record, and the alignment puts whatever follows it back on a boundary.
        transfer.Align();
        if (ReadRanPastRecord(transfer))
        {
            return; // a record cut short leaves the area as it was
        }
        m_Size = size;
        m_Center = center;
        m_IsViewVolume = viewVolume;
    }
    else
    {
        transfer.Transfer(m_Size, "m_Size", kMathRecordMetaFlag);
        transfer.Transfer(m_Center, "m_Center", kMathRecordMetaFlag);
        transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
        transfer.Align();
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(OcclusionArea)

// For tests and tools that transfer the records directly.
template void OcclusionArea::Transfer(BinaryWriteTransfer&);
template void OcclusionArea::Transfer(BinaryReadTransfer&);
template void OcclusionArea::Transfer(SwappedReadTransfer&);
template void OcclusionArea::Transfer(SafeReadTransfer&);
template void OcclusionArea::Transfer(TypeTreeTransfer&);
template void OcclusionArea::Transfer(RemapTransfer&);

// ---------------------------------------------------------------------------------------------
// OcclusionPortal

OcclusionPortal::OcclusionPortal(MemLabelIdentifier label)
    : Vorla::Component(label)
{
}

// A closed portal on an inactive object counts as open: with m_Open false the result is true while
// the object is inactive and false once it is active. The null test must come first, as the second
// test uses the pointer.
bool OcclusionPortal::IsEffectivelyOpen() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject == nullptr || !gameObject->IsActiveInHierarchy() || m_Open;
}

// The portal index is not part of the record, so a portal read again keeps its index and publishes
// the newly read state at once.
void OcclusionPortal::AfterLoad(int32_t mode)
{
    Component::AfterLoad(mode);
    if (m_PortalIndex != -1)
    {
        if (RendererScene* scene = GetRendererScenePtr())
        {
            scene->SetPortalOpen(m_PortalIndex, IsEffectivelyOpen());
        }
    }
}

void OcclusionPortal::HandleDeactivation(int32_t operation)
{
    Component::HandleDeactivation(operation);
    if (m_PortalIndex != -1)
    {
        if (RendererScene* scene = GetRendererScenePtr())
        {
            // True is passed outright, so the result does not depend on whether the game object
            // already reports itself inactive at this point. m_Open is left alone and keeps the
            // wanted state.
            scene->SetPortalOpen(m_PortalIndex, true);
        }
    }
}

// The wanted state is kept even without an index. What the scene gets is the effective state:
// SetOpen(false) on an inactive object stores false but sends true.
void OcclusionPortal::SetOpen(bool open)
{
    m_Open = open;
    if (m_PortalIndex != -1)
    {
        if (RendererScene* scene = GetRendererScenePtr())
        {
            scene->SetPortalOpen(m_PortalIndex, IsEffectivelyOpen());
        }
    }
}

template <class TransferT>
void OcclusionPortal::Transfer(TransferT& transfer)
{
    Component::Transfer(transfer);
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        bool open = m_Open;
        Vector3f center = m_Center;
        Vector3f size = m_Size;
        transfer.Transfer(open, "m_Open");
        // Here the bool comes first, so the alignment sits between it and the vectors, unlike in
        // OcclusionArea, where it closes the record.
        transfer.Align();
        transfer.Transfer(center, "m_Center", kMathRecordMetaFlag);
        transfer.Transfer(size, "m_Size", kMathRecordMetaFlag);
        if (ReadRanPastRecord(transfer))
        {
            return; // a record cut short leaves the portal as it was
        }
        m_Open = open;
        m_Center = center;
        m_Size = size;
    }
    else
    {
        transfer.Transfer(m_Open, "m_Open");
        transfer.Align();
        transfer.Transfer(m_Center, "m_Center", kMathRecordMetaFlag);
        transfer.Transfer(m_Size, "m_Size", kMathRecordMetaFlag);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(OcclusionPortal)

template void OcclusionPortal::Transfer(BinaryWriteTransfer&);
template void OcclusionPortal::Transfer(BinaryReadTransfer&);
template void OcclusionPortal::Transfer(SwappedReadTransfer&);
template void OcclusionPortal::Transfer(SafeReadTransfer&);
template void OcclusionPortal::Transfer(TypeTreeTransfer&);
template void OcclusionPortal::Transfer(RemapTransfer&);
