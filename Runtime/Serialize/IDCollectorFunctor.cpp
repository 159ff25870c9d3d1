/*
 * Walks object references depth first: MapInstanceID runs an object's remap transfer with itself
 * as the functor, so the references met there come back to it. The set is both the result and the
 * record of visited objects.
 */
#include "Runtime/Serialize/IDCollectorFunctor.h"

#include "Runtime/Serialize/RemapTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"

int32_t IDCollectorFunctor::MapInstanceID(int32_t instanceID, int32_t metaFlags)
{
    if ((metaFlags & kStrongPPtrMask) == 0)
    {
        return instanceID;
    }
    // Inserted before the transfer so that a cycle back to this object stops here.
    if (m_Access.IsLiveObject(instanceID) && m_IDs->insert(instanceID).second)
    {
        RemapTransfer transfer(0, false);
        transfer.SetGenerateIDFunctor(this);
        m_Access.TransferRemap(instanceID, transfer);
    }
    return instanceID;
}

void CollectReferencedObjects(int32_t instanceID, IntSet& ids, LiveObjectRemapAccess& access)
{
    IDCollectorFunctor collector(&ids, access);
    // Passing the mask as the flags lets the root pass the strong-reference test. An id already in
    // `ids` counts as visited, so nothing is walked from it.
    collector.MapInstanceID(instanceID, kStrongPPtrMask);
}
