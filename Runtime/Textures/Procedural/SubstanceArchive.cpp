/*
 * Serializes a package's bytes and owns the linked blocks kept for it, one per prototype name.
 * SaveLinkedData copies bytes into a new block, GetLinkedData lends out the raw pointer, and the
 * destructor frees the blocks. Before that, CleanupBeforeDelete has the procedural system drop the
 * package. The push state is separate: resetting it leaves the linked blocks in place.
 */
#include "Runtime/Textures/Procedural/SubstanceArchive.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

#include <cstring>

template <class TransferT>
void SubstanceArchive::Transfer(TransferT& transfer)
{
    NamedObject::Transfer(transfer);
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        // Read into a local first, so a refused read returns without touching the bytes already
        // held.
        std::vector<uint8_t> data;
        transfer.Transfer(data, "m_PackageData");
        transfer.Align();
        bool refused = false;
        // Stream readers show an overrun through their cached reader's bounds; the other readers
        // carry a corrupt flag instead.
        if constexpr (kIsStreamReadTransfer<TransferT>)
        {
            refused = transfer.GetCachedReader().IsOutOfBounds();
        }
        else
        {
            refused = transfer.IsCorrupt();
        }
        if (refused)
        {
            ErrorStringObject(
                FormatString("SubstanceArchive %s: its package runs past its data; the package keeps what it held",
                             GetName())
                    .c_str(),
                GetInstanceID());
            return;
        }
        m_PackageData = std::move(data);
    }
    else
    {
        transfer.Transfer(m_PackageData, "m_PackageData");
        transfer.Align();
    }
}

template void SubstanceArchive::Transfer(BinaryWriteTransfer&);
template void SubstanceArchive::Transfer(BinaryReadTransfer&);
template void SubstanceArchive::Transfer(RemapTransfer&);
template void SubstanceArchive::Transfer(TypeTreeTransfer&);
template void SubstanceArchive::Transfer(SwappedReadTransfer&);
template void SubstanceArchive::Transfer(SafeReadTransfer&);

VORLA_IMPLEMENT_OBJECT_TRANSFERS(SubstanceArchive)

void SubstanceArchive::CleanupBeforeDelete()
{
    if (SubstanceSystem* system = GetSubstanceSystemInstance())
    {
        // The worker may need the lock to finish a job of the package.
        ReleaseObjectCreationLock();
        system->RemovePackage(this);
        AcquireObjectCreationLock();
    }
    NamedObject::CleanupBeforeDelete();
}

SubstanceArchive::~SubstanceArchive()
{
    for (auto& entry : m_LinkedData)
    {
        // The label must match the one SaveLinkedData allocates with.
        MemFreeLabelled(entry.second.data, kMemSubstance);
    }
}

void SubstanceArchive::ResetLinkState()
{
    m_Pushed = false;
    m_PushedNames.clear();
}

bool SubstanceArchive::SaveLinkedData(const std::string& prototypeName, const void* data, size_t size)
{
    // An existing block is never replaced: callers may still hold its pointer from GetLinkedData,
    // and overwriting the entry would leak it.
    if (m_LinkedData.count(prototypeName) != 0)
    {
        WarningStringObject("Trying to save linked substance data to a package that already has it", GetInstanceID());
        return false;
    }
    // A size of 0 skips the allocation and takes the failure path below, so no entry with a null
    // block is ever stored.
    void* block = size > 0 ? MemAllocLabelled(size, kMemSubstance, 32, __FILE__, __LINE__) : nullptr;
    if (block == nullptr)
    {
        WarningStringObject("Could not allocate memory for a Substance package linked data", GetInstanceID());
        return false;
    }
    std::memcpy(block, data, size);
    m_LinkedData[prototypeName] = LinkedBlock{block, size};
    return true;
}

bool SubstanceArchive::HasLinkedData(const std::string& prototypeName) const
{
    return m_LinkedData.count(prototypeName) != 0;
}

// The package keeps ownership of the returned block, so callers must not free it. For an unknown
// name the result is null and *size is left unwritten.
void* SubstanceArchive::GetLinkedData(const std::string& prototypeName, size_t* size) const
{
    auto found = m_LinkedData.find(prototypeName);
    if (found == m_LinkedData.end())
    {
        return nullptr;
    }
    if (size != nullptr)
    {
        *size = found->second.size;
    }
    return found->second.data;
}
