#include "Runtime/BaseClasses/InstanceIDMap.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDHash.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectHooks.h"
#include "Runtime/BaseClasses/ObjectInternals.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"

#include <sparsehash/dense_hash_map>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>

namespace
{
constexpr InstanceID kEmptyKey = -1;
constexpr InstanceID kDeletedKey = -2;
// 131072 buckets from the start (2 MiB), so that loading a large scene does not rehash. The table
// grows once it is half full, so a map made for n entries has the next power of two above 2n
// buckets: it is made for 65535. A batch of objects read from a file makes room for all of them
// before it registers any (ReserveInstanceIDMap), so a scene past that size rehashes at most once.
constexpr size_t kInitialBuckets = 131072;
constexpr size_t kInitialEntries = kInitialBuckets / 2 - 1;

// The table's allocator under "STL". A new table is written whole at once (every bucket gets the
// empty key), and on a virtual machine faulting its pages in one by one costs far more than the
// writing: tables of 2 MiB and more are therefore placed on a 2 MiB boundary and offered to the
// system's huge pages, so that the first write faults in one page per 2 MiB. The block asked of the
// label is one huge page longer than the table; the room before the table holds the block's start.
// Most of that room is never touched, so it costs address space only.
template <class T>
class IDMapTableAllocator : public stl_allocator<T, kMemSTL>
{
public:
    template <class U>
    struct rebind
    {
        using other = IDMapTableAllocator<U>;
    };

    IDMapTableAllocator() noexcept = default;

    template <class U>
    IDMapTableAllocator(const IDMapTableAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (!IsHugeTable(count))
        {
            return stl_allocator<T, kMemSTL>::allocate(count);
        }
        const size_t bytes = count * sizeof(T);
        void* block = MemAllocLabelled(bytes + kHugePage + sizeof(void*), kMemSTL, alignof(T), "", __LINE__);
        if (block == nullptr)
        {
            throw std::bad_alloc();
        }
        const uintptr_t table = (reinterpret_cast<uintptr_t>(block) + sizeof(void*) + kHugePage - 1) & ~(kHugePage - 1);
        reinterpret_cast<void**>(table)[-1] = block;
#ifdef MADV_HUGEPAGE
        // A hint only: without huge pages the table's pages fault in as usual.
        madvise(reinterpret_cast<void*>(table), bytes & ~(kHugePage - 1), MADV_HUGEPAGE);
#endif
        return reinterpret_cast<T*>(table);
    }

    void deallocate(T* table, size_t count) noexcept
    {
        if (!IsHugeTable(count))
        {
            stl_allocator<T, kMemSTL>::deallocate(table, count);
            return;
        }
        MemFreeLabelled(reinterpret_cast<void**>(table)[-1], kMemSTL);
    }

private:
    static constexpr size_t kHugePage = size_t(2) << 20;

    static bool IsHugeTable(size_t count)
    {
        return count >= kHugePage / sizeof(T);
    }
};

using InstanceIDHashMap = google::dense_hash_map<InstanceID, Object*, InstanceIDHash, std::equal_to<InstanceID>,
                                                 IDMapTableAllocator<std::pair<const InstanceID, Object*>>>;

std::atomic<InstanceIDHashMap*> g_IDMap{nullptr};

void CountIDMapRemoval()
{
    ConfirmedObjects::g_Removals.fetch_add(1, std::memory_order_release);
}

InstanceID g_RuntimeIDCounter = -10;
std::atomic<bool> g_DisallowImmediateDestroy{false};

Mutex& ObjectCreationMutex()
{
    static Mutex mutex;
    return mutex;
}

// Made and freed by the start-up and clean-up callbacks; code that runs before the callbacks (static
// initialisers, tests without the engine's start-up) makes it on first use.
const RegisterInitCallbacksOnLoad s_IDMapCallbacks(&InitializeInstanceIDMap, &CleanupInstanceIDMap, 0);

InstanceIDHashMap& IDMap()
{
    InstanceIDHashMap* map = g_IDMap.load(std::memory_order_acquire);
    if (map == nullptr)
    {
        InitializeInstanceIDMap();
        map = g_IDMap.load(std::memory_order_acquire);
    }
    return *map;
}

bool IsStorableID(InstanceID id)
{
    return id != 0 && id != kEmptyKey && id != kDeletedKey;
}

// The loaded object of an id; the caller holds the lock or is the main thread.
Object* FindLoaded(InstanceID id)
{
    if (!IsStorableID(id))
    {
        return nullptr;
    }
    InstanceIDHashMap& map = IDMap();
    auto found = map.find(id);
    return found != map.end() ? found->second : nullptr;
}

// The next free run-time id; the caller holds the lock. An id someone registered by hand is skipped
// so that the new object is never refused.
InstanceID NextRuntimeInstanceID()
{
    InstanceIDHashMap& map = IDMap();
    do
    {
        g_RuntimeIDCounter -= 2;
    } while (map.find(g_RuntimeIDCounter) != map.end());
    return g_RuntimeIDCounter;
}

template <class Visit>
void VisitObjectsOfClass(int32_t classID, Visit&& visit)
{
    InstanceIDHashMap& map = IDMap();
    for (auto it = map.begin(); it != map.end(); ++it)
    {
        if (ClassDerivesFrom(it->second->GetClassID(), classID))
        {
            visit(it->first, it->second);
        }
    }
}
} // namespace

namespace ConfirmedObjects
{
namespace
{
// All zero (an empty slot holds no object, and a look-up always has one) and never written; kept
// out of the read-only data so that it takes no room in the file.
constinit Entry g_NoSlots[1u << kSlotBits] = {};

// Owns a thread's own table; at the thread's end its look-ups go back to the empty one for good.
struct OwnSlots
{
    std::unique_ptr<Entry[]> table;
    bool ended = false;

    ~OwnSlots()
    {
        ended = true;
        t_Slots = g_NoSlots;
    }
};

thread_local OwnSlots t_OwnSlots;
} // namespace

constinit thread_local Entry* t_Slots = g_NoSlots;
std::atomic<uint64_t> g_Removals{0};

// Out of line so that a confirmed pair is answered without the map look-up's register saves.
[[gnu::noinline]] Object* Confirm(InstanceID id, const void* expected, uint64_t removals)
{
    Object* live = FindLoaded(id);
    if (live == nullptr || static_cast<const void*>(live) != expected)
    {
        return nullptr;
    }
    if (t_Slots == g_NoSlots)
    {
        OwnSlots& own = t_OwnSlots;
        if (own.ended)
        {
            return live;
        }
        own.table = std::make_unique<Entry[]>(size_t(1) << kSlotBits);
        t_Slots = own.table.get();
    }
    t_Slots[SlotIndex(id)] = Entry{id, live, removals};
    return live;
}
} // namespace ConfirmedObjects

void ObjectInternals::SetInstanceID(Object& object, InstanceID id)
{
    object.m_InstanceID = id;
}

void ObjectInternals::WriteClassIDBits(Object& object)
{
    object.WriteClassIDBits();
}

void ObjectInternals::Destroy(Object& object)
{
    object.~Object();
}

bool ObjectInternals::EraseFromIDMap(Object& object)
{
    if (!IsStorableID(object.m_InstanceID))
    {
        return false;
    }
    InstanceIDHashMap& map = IDMap();
    auto found = map.find(object.m_InstanceID);
    // Only the object's own entry: another object registered under the same id stays findable.
    if (found == map.end() || found->second != &object)
    {
        return false;
    }
    map.erase(found);
    CountIDMapRemoval();
    return true;
}

void InitializeInstanceIDMap()
{
    ScopedMutexLock lock(ObjectCreationMutex());
    if (g_IDMap.load(std::memory_order_relaxed) != nullptr)
    {
        return;
    }
    void* memory =
        MemAllocLabelled(sizeof(InstanceIDHashMap), kMemBaseObject, alignof(InstanceIDHashMap), "", __LINE__);
    InstanceIDHashMap* map = new (memory) InstanceIDHashMap(kInitialEntries);
    map->set_empty_key(kEmptyKey);
    map->set_deleted_key(kDeletedKey);
    g_IDMap.store(map, std::memory_order_release);
}

void ReserveInstanceIDMap(size_t additionalObjects)
{
    if (additionalObjects == 0)
    {
        return;
    }
    ScopedMutexLock lock(ObjectCreationMutex());
    InstanceIDHashMap& map = IDMap();
    map.resize(map.size() + additionalObjects);
}

void CleanupInstanceIDMap()
{
    ScopedMutexLock lock(ObjectCreationMutex());
    InstanceIDHashMap* map = g_IDMap.exchange(nullptr, std::memory_order_acq_rel);
    if (map != nullptr)
    {
        CountIDMapRemoval();
        map->~InstanceIDHashMap();
        MemFreeLabelled(map, kMemBaseObject);
    }
}

void AcquireObjectCreationLock()
{
    ObjectCreationMutex().Lock();
}

bool TryAcquireObjectCreationLock()
{
    return ObjectCreationMutex().TryLock();
}

void ReleaseObjectCreationLock()
{
    ObjectCreationMutex().Unlock();
}

bool RegisterObjectInIDMap(Object& object)
{
    InstanceID id = object.GetInstanceID();
    const char* problem = nullptr;
    if (!IsStorableID(id))
    {
        problem = "is not a valid instance id";
    }
    else if (!IDMap().insert(std::make_pair(id, &object)).second)
    {
        problem = "is already registered with another object";
    }
    if (problem == nullptr)
    {
        return true;
    }
    char message[160];
    std::snprintf(message, sizeof(message), "Object of class %s can't be registered: instance id %d %s",
                  object.GetClassName(), id, problem);
    ErrorString(message);
    return false;
}

bool RegisterObjectInIDMapLocked(Object& object)
{
    ScopedMutexLock lock(ObjectCreationMutex());
    return RegisterObjectInIDMap(object);
}

void Object::AssignNewInstanceID(Object& object)
{
    ScopedMutexLock lock(ObjectCreationMutex());
    object.m_InstanceID = NextRuntimeInstanceID();
    object.WriteClassIDBits();
    RegisterObjectInIDMap(object);
}

bool Object::RegisterWithClassID(Object& object)
{
    object.WriteClassIDBits();
    return RegisterObjectInIDMap(object);
}

Object* CreateObjectByClassID(int32_t classID, InstanceID instanceID, MemLabelIdentifier label, int32_t mode)
{
    const ClassRecord* record = FindClassRecord(classID);
    if (record == nullptr || record->factory == nullptr)
    {
        return nullptr;
    }
    Object* object = record->factory(label, mode);
    if (object == nullptr)
    {
        return nullptr;
    }

    if (instanceID == 0)
    {
        if (mode == kCreateAndRegisterNoLock)
        {
            ObjectInternals::SetInstanceID(*object, NextRuntimeInstanceID());
            Object::RegisterWithClassID(*object);
        }
        else
        {
            Object::AssignNewInstanceID(*object);
        }
        return object;
    }

    ObjectInternals::SetInstanceID(*object, instanceID);
    ObjectInternals::WriteClassIDBits(*object);
    bool registered = true;
    if (mode == kCreateAndRegister)
    {
        registered = RegisterObjectInIDMapLocked(*object);
    }
    else if (mode == kCreateAndRegisterNoLock)
    {
        registered = RegisterObjectInIDMap(*object);
    }
    if (!registered)
    {
        // The id belongs to another object: an unregistered twin would later erase or shadow it.
        ObjectInternals::SetInstanceID(*object, 0);
        DeleteUnregisteredObject(object);
        return nullptr;
    }
    return object;
}

Object* FindLoadedObject(InstanceID id)
{
    return FindLoaded(id);
}

uint64_t GetInstanceIDMapRemovalCount()
{
    return ConfirmedObjects::g_Removals.load(std::memory_order_acquire);
}

Object* DereferenceInstanceID(InstanceID id)
{
    if (id == 0)
    {
        return nullptr;
    }
    if (Object* loaded = FindLoaded(id))
    {
        return loaded;
    }
    return LoadPersistentObject(id);
}

Object* InstanceIDToObject(InstanceID id, bool threadSafe)
{
    if (!threadSafe)
    {
        return DereferenceInstanceID(id);
    }
    {
        ScopedMutexLock lock(ObjectCreationMutex());
        if (Object* loaded = FindLoaded(id))
        {
            return loaded;
        }
    }
    if (id == 0)
    {
        return nullptr;
    }
    return GetPersistentManagerHooks().FindThreadLoadedObject(id);
}

Object* LoadPersistentObject(InstanceID id)
{
    if (id <= 0)
    {
        return nullptr;
    }
    return GetPersistentManagerHooks().ReadObjectByInstanceID(id);
}

Object* ResolveInstanceIDForRead(InstanceID id, bool threadSafe)
{
    if (threadSafe)
    {
        return id != 0 ? GetPersistentManagerHooks().FindOrReadObject(id) : nullptr;
    }
    return DereferenceInstanceID(id);
}

bool IsObjectLoadedOrLoadable(InstanceID id)
{
    if (FindLoaded(id) != nullptr)
    {
        return true;
    }
    return id != 0 && GetPersistentManagerHooks().CanProduceObject(id);
}

void InstanceIDToSerializedReference(InstanceID id, int32_t& fileID, int64_t& pathID)
{
    GetPersistentManagerHooks().InstanceIDToFileReference(id, fileID, pathID);
}

void SerializedReferenceToInstanceID(int32_t fileID, int64_t pathID, InstanceID& id)
{
    GetPersistentManagerHooks().FileReferenceToInstanceID(fileID, pathID, id);
}

void ClearLoadedInstanceIDs(InstanceID* ids, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (FindLoaded(ids[i]) != nullptr)
        {
            ids[i] = 0;
        }
    }
}

size_t GetLoadedObjectCount()
{
    return IDMap().size();
}

size_t FindObjectIDsOfClass(int32_t classID, dynamic_array<InstanceID>* out, bool sorted)
{
    size_t count = 0;
    VisitObjectsOfClass(classID,
                        [&](InstanceID id, Object*)
                        {
                            ++count;
                            if (out != nullptr)
                            {
                                out->push_back(id);
                            }
                        });
    if (out != nullptr && sorted)
    {
        std::sort(out->end() - count, out->end());
    }
    return count;
}

namespace
{
template <class Array>
size_t CollectObjectsOfClass(int32_t classID, Array* out, bool sorted)
{
    size_t count = 0;
    VisitObjectsOfClass(classID,
                        [&](InstanceID, Object* object)
                        {
                            ++count;
                            if (out != nullptr)
                            {
                                out->push_back(object);
                            }
                        });
    if (out != nullptr && sorted)
    {
        std::sort(out->end() - count, out->end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    }
    return count;
}
} // namespace

size_t FindObjectsOfClass(int32_t classID, std::vector<Object*>* out, bool sorted)
{
    return CollectObjectsOfClass(classID, out, sorted);
}

size_t FindObjectsOfClassIntoArray(int32_t classID, dynamic_array<Object*>* out, bool sorted)
{
    return CollectObjectsOfClass(classID, out, sorted);
}

void SkipStartupInstanceIDs()
{
    ScopedMutexLock lock(ObjectCreationMutex());
    if (g_RuntimeIDCounter >= -9999)
    {
        g_RuntimeIDCounter = -10000;
    }
}

void DestroyAndFreeObject(Object* object)
{
    if (object == nullptr)
    {
        return;
    }
    Object::UnregisterBeforeDelete(*object);
    DeleteUnregisteredObject(object);
}

void DeleteObjectLocked(Object* object)
{
    ScopedMutexLock lock(ObjectCreationMutex());
    DestroyAndFreeObject(object);
}

void DeleteObjectNow(Object* object)
{
    if (object == nullptr)
    {
        return;
    }
    if (object->IsPersistent())
    {
        GetPersistentManagerHooks().DetachObjectFromFile(object->GetInstanceID(), 1);
    }
    DeleteObjectLocked(object);
}

void UnloadObjectByInstanceID(InstanceID id)
{
    GetPersistentManagerHooks().DetachObjectFromFile(id, 0);
    ScopedMutexLock lock(ObjectCreationMutex());
    if (Object* object = FindLoaded(id))
    {
        DestroyAndFreeObject(object);
    }
}

void DeleteUnregisteredObject(Object* object)
{
    if (object == nullptr)
    {
        return;
    }
    MemLabelIdentifier label = object->GetMemoryLabel();
    // The most-derived object's address is the allocation's start.
    void* memory = dynamic_cast<void*>(object);
    ObjectInternals::Destroy(*object);
    FreeObjectMemory(memory, label);
}

void SetDisallowImmediateDestroy(bool disallow)
{
    g_DisallowImmediateDestroy.store(disallow, std::memory_order_relaxed);
}

bool IsImmediateDestroyDisallowed()
{
    return g_DisallowImmediateDestroy.load(std::memory_order_relaxed);
}

bool IsApplicationPlaying()
{
    return true;
}

void* AllocateObjectMemory(size_t size, size_t alignment, MemLabelIdentifier label)
{
    return MemAllocLabelled(size, label, std::max<size_t>(alignment, 16), "", __LINE__);
}

void FreeObjectMemory(void* memory, MemLabelIdentifier label)
{
    MemFreeLabelled(memory, label);
}
