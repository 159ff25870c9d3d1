/*
 * Sorts a batch of objects into nine buckets by class and then handles them bucket by bucket, so
 * the bucket number decides what wakes first. Add records each object's id and class, RegisterAll
 * enters the objects in the instance-id map, and the after-load methods look them up again by id.
 * Objects new to that map must therefore be registered before they are woken. The execution order
 * of scripts comes from a function installed at run time, kept in an atomic that all queues share.
 */
#include "Runtime/Serialize/LoadedObjectQueue.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectTypes.h"

#include <algorithm>
#include <atomic>

namespace
{
constexpr int32_t kGameObjectClassID = 1;
constexpr int32_t kComponentClassID = 2;
constexpr int32_t kGameManagerClassID = 9;
constexpr int32_t kRigidbody2DClassID = 50;
constexpr int32_t kCollider2DClassID = 53;
constexpr int32_t kRigidbodyClassID = 54;
constexpr int32_t kAnimatorClassID = 95;
constexpr int32_t kTerrainDataClassID = 156;
constexpr int32_t kCanvasClassID = 223;
// Must match the number BucketOfClass returns for MonoBehaviour, since this is the one bucket
// sorted by execution order.
constexpr int kBehaviourBucket = 8;

std::atomic<ScriptExecutionOrderFunction> g_ExecutionOrderFunction{nullptr};

void WakeEntries(const dynamic_array<LoadedObjectQueue::Entry>& entries, int32_t mode)
{
    // Found again by id: an earlier object's after-load step may have destroyed a later one.
    for (size_t i = 0; i < entries.size(); ++i)
    {
        Object* object = DereferenceInstanceID(entries[i].instanceID);
        if (object != nullptr)
        {
            object->AfterLoad(mode);
        }
    }
}
} // namespace

void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function)
{
    // The release store pairs with the acquire load in GetScriptExecutionOrder, so a thread that
    // sees the function also sees what was written before it was installed.
    g_ExecutionOrderFunction.store(function, std::memory_order_release);
}

int32_t GetScriptExecutionOrder(InstanceID id)
{
    Object* object = DereferenceInstanceID(id);
    if (object == nullptr || !object->IsDerivedFrom(kMonoBehaviourClassID))
    {
        return 0;
    }
    // Loaded once into a local, so the null test and the call use the same function even if
    // another is installed meanwhile.
    ScriptExecutionOrderFunction function = g_ExecutionOrderFunction.load(std::memory_order_acquire);
    return function != nullptr ? function(*object) : 0;
}

LoadedObjectQueue::LoadedObjectQueue(MemLabelIdentifier label)
    : m_Buckets{dynamic_array<Entry>(label), dynamic_array<Entry>(label), dynamic_array<Entry>(label),
                dynamic_array<Entry>(label), dynamic_array<Entry>(label), dynamic_array<Entry>(label),
                dynamic_array<Entry>(label), dynamic_array<Entry>(label), dynamic_array<Entry>(label)}
{
}

// The order of the tests is not the order of the buckets. The broad Component test comes late, so
// a canvas ends in 4 whatever it derives from, and a class that no test claims falls to 1 with the
// assets.
int LoadedObjectQueue::BucketOfClass(int32_t classID)
{
    if (classID == kAnimatorClassID)
    {
        return 6;
    }
    if (classID == kMonoBehaviourClassID)
    {
        return 8;
    }
    if (classID == kTerrainDataClassID)
    {
        return 7;
    }
    if (classID == kRigidbody2DClassID || classID == kRigidbodyClassID)
    {
        return 2;
    }
    if (ClassDerivesFrom(classID, kCollider2DClassID))
    {
        return 3;
    }
    if (classID == kGameObjectClassID)
    {
        return 5;
    }
    if (classID == kCanvasClassID)
    {
        return 4;
    }
    if (ClassDerivesFrom(classID, kComponentClassID))
    {
        return 5;
    }
    if (ClassDerivesFrom(classID, kGameManagerClassID))
    {
        return 0;
    }
    return 1;
}

void LoadedObjectQueue::Reserve(size_t count)
{
    for (int b = 1; b < kBucketCount; ++b)
    {
        m_Buckets[b].reserve(count);
    }
}

void LoadedObjectQueue::Add(Object* object)
{
    // Id and class are copied here, so waking needs only the id and not the pointer, which an
    // earlier wake may have left stale.
    Entry entry{object, 0, 0};
    if (object != nullptr)
    {
        entry.instanceID = object->GetInstanceID();
        entry.classID = object->GetClassID();
    }
    dynamic_array<Entry>& bucket = m_Buckets[BucketOfClass(entry.classID)];
    if (bucket.size() == bucket.capacity())
    {
        // Asks for room by doubling, 1, 2, 4, 8 and so on, so many adds without Reserve cost few
        // reallocations.
        bucket.reserve(bucket.capacity() == 0 ? 1 : bucket.capacity() * 2);
    }
    bucket.push_back(entry);
}

void LoadedObjectQueue::RegisterAll()
{
    // Held over both the reservation and the inserts, so no other holder of this lock can use up
    // the reserved room in between.
    ScopedObjectCreationLock lock;
    size_t count = 0;
    for (const dynamic_array<Entry>& bucket : m_Buckets)
    {
        count += bucket.size();
    }
    // One rehash at most for the whole batch, however large the file.
    ReserveInstanceIDMap(count);
    for (dynamic_array<Entry>& bucket : m_Buckets)
    {
        for (const Entry& entry : bucket)
        {
            if (entry.object != nullptr)
            {
                Object::RegisterWithClassID(*entry.object);
            }
        }
    }
}

void LoadedObjectQueue::AfterLoadBucket(int bucket, int32_t mode)
{
    dynamic_array<Entry>& entries = m_Buckets[bucket];
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.instanceID < b.instanceID; });
    WakeEntries(entries, mode);
}

void LoadedObjectQueue::AfterLoadAll()
{
    for (int b = 0; b < kBucketCount; ++b)
    {
        AfterLoadBucket(b, kAfterLoadFromFile);
    }
}

void LoadedObjectQueue::AfterLoadInExecutionOrder(int32_t mode)
{
    for (int b = 0; b < kBucketCount; ++b)
    {
        dynamic_array<Entry>& entries = m_Buckets[b];
        if (b == kBehaviourBucket && entries.size() > 1)
        {
            // The keys are looked up before sorting: finding a script may load it, which must
            // not happen inside the comparison.
            struct Keyed
            {
                int32_t order;
                size_t index;
            };

            dynamic_array<Keyed> keys(kMemTempAlloc);
            keys.reserve(entries.size());
            for (size_t i = 0; i < entries.size(); ++i)
            {
                keys.push_back(Keyed{GetScriptExecutionOrder(entries[i].instanceID), i});
            }
            std::sort(keys.begin(), keys.end(),
                      [&entries](const Keyed& a, const Keyed& b)
                      {
                          if (a.order != b.order)
                          {
                              return a.order < b.order;
                          }
                          // Ids 100, 104 and 102 with orders 5, 0 and 0 come out as 104, 102, 100.
                          return entries[a.index].instanceID > entries[b.index].instanceID;
                      });
            // Built aside and then moved in, because the keys name entries by index and reordering
            // the bucket in place would make them point at the wrong ones.
            dynamic_array<Entry> sorted(entries.get_label());
            sorted.reserve(entries.size());
            for (const Keyed& key : keys)
            {
                sorted.push_back(entries[key.index]);
            }
            entries = std::move(sorted);
        }
        WakeEntries(entries, mode);
    }
}

void LoadedObjectQueue::ClearBucket(int bucket)
{
    // The fresh array takes over the old one's memory label, so later entries are still allocated
    // under it.
    m_Buckets[bucket] = dynamic_array<Entry>(m_Buckets[bucket].get_label());
}

void LoadedObjectQueue::Clear()
{
    for (int b = 0; b < kBucketCount; ++b)
    {
        ClearBucket(b);
    }
}
