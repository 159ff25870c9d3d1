#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// The recursive lock that guards every insert into and erase from the instance-id map.
void AcquireObjectCreationLock();
// False, without waiting, while another thread holds the lock.
bool TryAcquireObjectCreationLock();
void ReleaseObjectCreationLock();

class ScopedObjectCreationLock
{
public:
    ScopedObjectCreationLock() { AcquireObjectCreationLock(); }

    ~ScopedObjectCreationLock() { ReleaseObjectCreationLock(); }

    ScopedObjectCreationLock(const ScopedObjectCreationLock&) = delete;
    ScopedObjectCreationLock& operator=(const ScopedObjectCreationLock&) = delete;
};

// Creates an object through its class's factory and registers it as `mode` says. With an id of 0
// a new run-time id is given. None for an unregistered or abstract class, and (after an error
// report) when the given id is already taken.
Object* CreateObjectByClassID(int32_t classID, InstanceID instanceID, MemLabelIdentifier label,
                              int32_t mode = kCreateAndRegister);

// Inserts the object under its id; the caller holds the lock. An id already in the map keeps the
// object already there: the insert is refused with an error report and the result is false, as
// for the ids 0, -1 and -2, which the map cannot hold.
bool RegisterObjectInIDMap(Object& object);
bool RegisterObjectInIDMapLocked(Object& object);

// Without the flag: DereferenceInstanceID. With it: a look-up under the lock, else an object the
// loading thread has finished; nothing is read from a file.
Object* InstanceIDToObject(InstanceID id, bool threadSafe);

// The ordinary way from an id to its object, behind `PPtr::Dereference`: 0 gives none, a loaded
// id its object (no lock, main thread), a positive one is read from its file.
Object* DereferenceInstanceID(InstanceID id);

// The object registered under the id, or none; never reads from a file. No lock: main thread, or
// a caller holding the object-creation lock.
Object* FindLoadedObject(InstanceID id);

namespace ConfirmedObjects
{
// One pair this thread found in the map, with the removal count read before the look-up.
struct Entry
{
    InstanceID id;
    Object* object;
    uint64_t removals;
};

// Direct-mapped by a multiplicative hash of the id: run-time ids step by 2, so the low bits alone
// would leave half the slots empty. A UI pass reads a few thousand objects made in a row (graphics,
// their transforms and renderers), whose consecutive ids the hash spreads over distinct slots as
// long as there are more slots than objects; with fewer, every read fell through to the map.
inline constexpr uint32_t kSlotBits = 12;
// This thread's slots: a shared empty table, which no look-up matches, until its first confirmed
// pair gives the thread a table of its own. A table in every thread's static storage would be
// written whole at each thread's start (about 100 KiB resident per thread, the driver's included).
extern constinit thread_local Entry* t_Slots;
extern std::atomic<uint64_t> g_Removals;

inline uint32_t SlotIndex(InstanceID id)
{
    return (static_cast<uint32_t>(id) * 0x9E3779B1u) >> (32 - kSlotBits);
}

inline const Entry& SlotOf(InstanceID id)
{
    return t_Slots[SlotIndex(id)];
}

// The map look-up behind a slot that does not hold the pair; fills the slot when the pair is live.
Object* Confirm(InstanceID id, const void* expected, uint64_t removals);
} // namespace ConfirmedObjects

// The object at `expected` when this thread has confirmed the pair since the last removal from the
// map, else none (a pair may still be live: FindLoadedObjectAt settles it). Never reads `expected`.
inline Object* FindConfirmedObjectAt(InstanceID id, const void* expected)
{
    const uint64_t removals = ConfirmedObjects::g_Removals.load(std::memory_order_acquire);
    const ConfirmedObjects::Entry& slot = ConfirmedObjects::SlotOf(id);
    if (slot.id == id && slot.removals == removals && static_cast<const void*>(slot.object) == expected) [[likely]]
    {
        // The caller's own address, equal to the kept one: the caller's next reads then wait on one
        // load less.
        return static_cast<Object*>(const_cast<void*>(expected));
    }
    return nullptr;
}

// FindLoadedObject when its answer is the object at `expected`, else none; `expected` itself is
// never read, so a stale or forged address is refused without being touched. Same thread rules as
// FindLoadedObject. Each thread keeps the pairs it has confirmed in a small cache that every removal
// from the map empties, so repeated checks of the same objects skip the map; the cache is read
// inline because script calls check their receiver on every call.
inline Object* FindLoadedObjectAt(InstanceID id, const void* expected)
{
    if (expected == nullptr)
    {
        return nullptr;
    }
    if (Object* confirmed = FindConfirmedObjectAt(id, expected)) [[likely]]
    {
        return confirmed;
    }
    // Read before the look-up: a removal after it makes the stored pair stale, never the reverse.
    const uint64_t removals = ConfirmedObjects::g_Removals.load(std::memory_order_acquire);
    return ConfirmedObjects::Confirm(id, expected, removals);
}

// Counts the removals from the map (the clean-up of the whole map counts as one). While the count
// is unchanged, an id once found bound to an object is still bound to it: an insert never rebinds a
// registered id.
uint64_t GetInstanceIDMapRemovalCount();

// None for ids of 0 or below; otherwise the persistent manager reads the object.
Object* LoadPersistentObject(InstanceID id);

// The look-up of the reference-reading transfers.
Object* ResolveInstanceIDForRead(InstanceID id, bool threadSafe);

bool IsObjectLoadedOrLoadable(InstanceID id);

void InstanceIDToSerializedReference(InstanceID id, int32_t& fileID, int64_t& pathID);
void SerializedReferenceToInstanceID(int32_t fileID, int64_t pathID, InstanceID& id);

// The number of objects in the instance-id map. No lock: main thread.
size_t GetLoadedObjectCount();

// Sets to 0 every id of the array that is loaded. No lock.
void ClearLoadedInstanceIDs(InstanceID* ids, size_t count);

// Visit every loaded object whose class derives from `classID`; the result is how many. Without an
// output only the count is computed. Sorted: ascending by instance id. Main thread, no lock.
size_t FindObjectIDsOfClass(int32_t classID, dynamic_array<InstanceID>* out, bool sorted);
size_t FindObjectsOfClass(int32_t classID, std::vector<Object*>* out, bool sorted);
size_t FindObjectsOfClassIntoArray(int32_t classID, dynamic_array<Object*>* out, bool sorted);

// From the run-time id counter's start (-10) to -10000, once the global managers are loaded.
void SkipStartupInstanceIDs();

// The immediate deletion of one object; none is ignored. A persistent object is detached from its
// file first.
void DeleteObjectNow(Object* object);

// Unregister, destroy and free; the caller holds the lock.
void DestroyAndFreeObject(Object* object);
void DeleteObjectLocked(Object* object);

// Detaches the id from its file without file-side clean-up, then deletes its object if loaded.
void UnloadObjectByInstanceID(InstanceID id);

// The second half of deletion, for objects already unregistered: destructor and free.
void DeleteUnregisteredObject(Object* object);

// Set by the physics and animation modules around the script callbacks they run.
void SetDisallowImmediateDestroy(bool disallow);
bool IsImmediateDestroyDisallowed();

// The player is always in play mode.
bool IsApplicationPlaying();

// The map's process-wide state: made by the start-up table (order 0) or on first use, freed by
// the matching clean-up once no object is left.
void InitializeInstanceIDMap();
void CleanupInstanceIDMap();

// Makes room for that many more objects than the map holds, so that registering them does not
// rehash on the way (at most this one rehash). Takes the lock.
void ReserveInstanceIDMap(size_t additionalObjects);

// Factory helper: allocates a T with the label (alignment at least 16) and constructs it; the
// memory is freed again when the constructor throws.
template <class T>
Object* ProduceObject(MemLabelIdentifier label, int32_t /*mode*/);

void* AllocateObjectMemory(size_t size, size_t alignment, MemLabelIdentifier label);
void FreeObjectMemory(void* memory, MemLabelIdentifier label);

template <class T>
Object* ProduceObject(MemLabelIdentifier label, int32_t)
{
    void* memory = AllocateObjectMemory(sizeof(T), alignof(T), label);
    if (memory == nullptr)
    {
        return nullptr;
    }
    try
    {
        return new (memory) T(label);
    }
    catch (...)
    {
        FreeObjectMemory(memory, label);
        return nullptr;
    }
}
