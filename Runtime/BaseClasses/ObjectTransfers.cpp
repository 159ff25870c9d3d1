#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Serialize/SerializedReference.h"
#include "Runtime/Serialize/StoredPair.h"

#include <cstring>
#include <type_traits>

namespace
{
// File references go through the persistent manager's hooks.
class ObjectModelReferenceTranslator final : public SerializedReferenceTranslator
{
public:
    void InstanceIDToSerializedReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) override
    {
        ::InstanceIDToSerializedReference(instanceID, fileID, pathID);
    }

    int32_t SerializedReferenceToInstanceID(int32_t fileID, int64_t pathID) override
    {
        InstanceID id = 0;
        ::SerializedReferenceToInstanceID(fileID, pathID, id);
        return id;
    }
};

ObjectModelReferenceTranslator g_Translator;

struct InstallTranslator
{
    InstallTranslator() { SetSerializedReferenceTranslator(&g_Translator); }
} g_InstallTranslator;

// One stored component-list entry: the class id and the reference.
using ComponentPair = StoredPair<int32_t, PPtr<Vorla::Component>, 16>;

// With a resource image pending, the stream holds (count, offset) and the image holds the count
// stored pairs at that offset: class id, m_FileID, m_PathID, 16 bytes each. The image's bytes are
// decoded like stream data, never taken as in-memory entries (those hold pointers). True when the
// placeholder was taken; a range outside the image is reported and leaves the list as it was.
template <class TransferT>
bool ReadComponentListFromResourceImage(TransferT& transfer, dynamic_array<Vorla::ComponentEntry>& components)
{
    constexpr bool kSwapped = std::is_same_v<TransferT, SwappedReadTransfer>;
    CachedReader& reader = transfer.GetCachedReader();
    if (reader.GetActiveResourceImage() == nullptr)
    {
        return false;
    }
    uint32_t count = 0;
    uint32_t offset = 0;
    ReadCached(reader, count);
    ReadCached(reader, offset);
    if constexpr (kSwapped)
    {
        count = SwapSerializedBytes(count);
        offset = SwapSerializedBytes(offset);
    }
    const uint8_t* stored = ResolveResourceImageOffset(
        reader, offset, static_cast<uint64_t>(count) * ComponentPair::kMinimumSerializedSize);
    reader.ClearActiveResourceImage();
    if (stored == nullptr)
    {
        return true;
    }

    bool fileReferences = (transfer.GetFlags() & kReadWriteFromSerializedFile) != 0;
    dynamic_array<Vorla::ComponentEntry> parsed(
        components.owns_data() && components.capacity() != 0 ? components.get_label() : transfer.GetMemLabel());
    parsed.resize_initialized(count, Vorla::ComponentEntry{0, nullptr});
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* entry = stored + static_cast<size_t>(i) * ComponentPair::kMinimumSerializedSize;
        int32_t classID = 0;
        int32_t fileID = 0;
        int64_t pathID = 0;
        std::memcpy(&classID, entry, 4);
        std::memcpy(&fileID, entry + 4, 4);
        std::memcpy(&pathID, entry + 8, 8);
        if constexpr (kSwapped)
        {
            classID = SwapSerializedBytes(classID);
            fileID = SwapSerializedBytes(fileID);
            pathID = SwapSerializedBytes(pathID);
        }
        InstanceID id = fileReferences
                            ? GetSerializedReferenceTranslator().SerializedReferenceToInstanceID(fileID, pathID)
                            : fileID;
        parsed[i].classID = classID;
        StoreResolvedReference(transfer, parsed[i].component, id);
    }
    components = std::move(parsed);
    return true;
}

template <class TransferT>
void TransferComponentList(TransferT& transfer, dynamic_array<Vorla::ComponentEntry>& components)
{
    if constexpr (kIsStreamReadTransfer<TransferT>)
    {
        if (ReadComponentListFromResourceImage(transfer, components))
        {
            return;
        }
    }
    dynamic_array<ComponentPair> pairs(kMemTempAlloc);
    pairs.reserve(components.size());
    for (const Vorla::ComponentEntry& entry : components)
    {
        ComponentPair pair;
        pair.first = entry.classID;
        pair.second.SetInstanceID(entry.component != nullptr ? entry.component->GetInstanceID() : 0);
        pairs.push_back(pair);
    }
    transfer.Transfer(pairs, "m_Component", 0x10041);
    if constexpr (kIsReadingTransfer<TransferT> || std::is_same_v<TransferT, RemapTransfer>)
    {
        // A reference that no longer resolves leaves (class id, none) for the after-load check.
        components.resize_initialized(pairs.size(), Vorla::ComponentEntry{0, nullptr});
        for (size_t i = 0; i < pairs.size(); ++i)
        {
            components[i].classID = pairs[i].first;
            StoreResolvedReference(transfer, components[i].component, pairs[i].second.GetInstanceID());
        }
    }
}
} // namespace

namespace Vorla
{
template <class TransferT>
void Component::Transfer(TransferT& transfer)
{
    if (!SkipsHierarchyReferences(transfer))
    {
        TransferDirectObjectReference(transfer, m_GameObject, "m_GameObject", 0x10041);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(Component)

template <class TransferT>
void GameObject::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(4);
    if (!SkipsHierarchyReferences(transfer))
    {
        TransferComponentList(transfer, m_Components);
        // Reading and reference remapping rewrite entries; a write counts too, which costs nothing.
        NoteComponentListChange();
    }
    transfer.Transfer(m_Layer, "m_Layer");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Tag, "m_Tag");
    bool active = m_IsActive != 0;
    transfer.Transfer(active, "m_IsActive");
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        m_IsActive = active ? 1 : 0;
    }
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // Records before version 4 stored the flag with another meaning: stored game objects load active.
        if (transfer.FileVersionAtMost(3) && IsPersistent())
        {
            m_IsActive = 1;
        }
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(GameObject)

template void GameObject::Transfer(BinaryWriteTransfer&);
template void GameObject::Transfer(BinaryReadTransfer&);
template void GameObject::Transfer(SwappedReadTransfer&);
template void GameObject::Transfer(SafeReadTransfer&);
template void GameObject::Transfer(TypeTreeTransfer&);
template void GameObject::Transfer(RemapTransfer&);

// Explicit instantiations for the classes above this module (transform, behaviours) whose
// records start with the component's.
template void Component::Transfer(BinaryWriteTransfer&);
template void Component::Transfer(BinaryReadTransfer&);
template void Component::Transfer(SwappedReadTransfer&);
template void Component::Transfer(SafeReadTransfer&);
template void Component::Transfer(TypeTreeTransfer&);
template void Component::Transfer(RemapTransfer&);
} // namespace Vorla

template <class TransferT>
void NamedObject::Transfer(TransferT& transfer)
{
    transfer.Transfer(m_Name, "m_Name", 1);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(NamedObject)

template void NamedObject::Transfer(BinaryWriteTransfer&);
template void NamedObject::Transfer(BinaryReadTransfer&);
template void NamedObject::Transfer(SwappedReadTransfer&);
template void NamedObject::Transfer(SafeReadTransfer&);
template void NamedObject::Transfer(TypeTreeTransfer&);
template void NamedObject::Transfer(RemapTransfer&);
