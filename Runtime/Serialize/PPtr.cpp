/*
 * Carries object references through the transfer kinds, in streams as a 32-bit and a 64-bit word.
 * The file flag chooses their meaning: a file id and path id that go through the installed
 * translator, or the bare instance id. Writer and reader must run with the same flag, since
 * nothing in the two words tells which form they hold.
 */
#include "Runtime/Serialize/PPtr.h"

#include "Runtime/Serialize/SerializedReference.h"

namespace
{
bool UsesFileReferences(uint32_t flags)
{
    return (flags & kReadWriteFromSerializedFile) != 0;
}

template <class TransferT>
void ReadStreamPPtr(TransferT& transfer, int32_t& instanceID, bool swapped)
{
    CachedReader& reader = transfer.GetCachedReader();
    int32_t fileID = 0;
    int64_t pathID = 0;
    ReadCached(reader, fileID);
    // Both words are read whatever the flag says, so the reader moves on by 12 bytes and the next
    // field starts in the right place.
    ReadCached(reader, pathID);
    if (swapped)
    {
        fileID = SwapSerializedBytes(fileID);
        pathID = SwapSerializedBytes(pathID);
    }
    if (UsesFileReferences(transfer.GetFlags()))
    {
        instanceID = GetSerializedReferenceTranslator().SerializedReferenceToInstanceID(fileID, pathID);
    }
    else
    {
        instanceID = fileID;
    }
}
} // namespace

void TransferPPtr(BinaryWriteTransfer& transfer, int32_t& instanceID)
{
    // Without the flag these starting values are what gets written: the id itself and a zero path.
    int32_t fileID = instanceID;
    int64_t pathID = 0;
    if (UsesFileReferences(transfer.GetFlags()))
    {
        GetSerializedReferenceTranslator().InstanceIDToSerializedReference(instanceID, fileID, pathID);
    }
    WriteCached(transfer.GetCachedWriter(), fileID);
    WriteCached(transfer.GetCachedWriter(), pathID);
}

void TransferPPtr(BinaryReadTransfer& transfer, int32_t& instanceID)
{
    ReadStreamPPtr(transfer, instanceID, false);
}

void TransferPPtr(SwappedReadTransfer& transfer, int32_t& instanceID)
{
    ReadStreamPPtr(transfer, instanceID, true);
}

void TransferPPtr(SafeReadTransfer& transfer, int32_t& instanceID)
{
    if (UsesFileReferences(transfer.GetFlags()))
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
        instanceID = GetSerializedReferenceTranslator().SerializedReferenceToInstanceID(fileID, pathID);
    }
    else
    {
        // In memory the first word is the instance id itself; a missing one keeps the field.
        int64_t dropped = 0;
        transfer.Transfer(instanceID, "m_FileID");
        transfer.Transfer(dropped, "m_PathID");
    }
}

void TransferPPtr(TypeTreeTransfer& transfer, int32_t&)
{
    // The referenced id plays no part here, so two zeros stand in for the stored words.
    int32_t fileID = 0;
    int64_t pathID = 0;
    transfer.Transfer(fileID, "m_FileID", 1);
    transfer.Transfer(pathID, "m_PathID", 1);
}

void TransferPPtr(RemapTransfer& transfer, int32_t& instanceID)
{
    transfer.TransferInstanceID(instanceID);
}
