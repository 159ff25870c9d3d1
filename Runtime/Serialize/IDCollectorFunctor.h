#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"

#include <cstdint>
#include <functional>
#include <set>

class RemapTransfer;

using IntSet = std::set<int32_t, std::less<int32_t>, stl_allocator<int32_t, kMemSerialization>>;

// How the collector reaches the object model: live objects by instance id (never loading one from
// a file) and each object's remap transfer. The object model supplies the implementation.
class LiveObjectRemapAccess
{
public:
    virtual ~LiveObjectRemapAccess() = default;
    virtual bool IsLiveObject(int32_t instanceID) = 0;
    // Runs the remap transfer of the live object with this id.
    virtual void TransferRemap(int32_t instanceID, RemapTransfer& transfer) = 0;
};

// Collects the ids of live objects reached through references that carry kStrongPPtrMask; each
// object is transferred once. It never changes a reference.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    IDCollectorFunctor(IntSet* ids, LiveObjectRemapAccess& access)
        : m_IDs(ids)
        , m_Access(access)
    {
    }

    int32_t MapInstanceID(int32_t instanceID, int32_t metaFlags) override;

private:
    IntSet* m_IDs;
    LiveObjectRemapAccess& m_Access;
};

// Adds the object and every live object reachable from it through collected references to `ids`.
void CollectReferencedObjects(int32_t instanceID, IntSet& ids, LiveObjectRemapAccess& access);
