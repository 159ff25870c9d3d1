#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// A batch of objects that arrived together (read from files, cloned, or woken by activation),
// registered and woken in a fixed order of kinds: managers, assets, rigid bodies, 2D colliders,
// canvases, game objects and other components, animators, terrain data, script behaviours. A
// short-lived value used by one thread at a time.
class LoadedObjectQueue
{
public:
    static constexpr int kBucketCount = 9;

    struct Entry
    {
        Object* object;
        InstanceID instanceID;
        int32_t classID;
    };

    explicit LoadedObjectQueue(MemLabelIdentifier label);
    LoadedObjectQueue(const LoadedObjectQueue&) = delete;
    LoadedObjectQueue& operator=(const LoadedObjectQueue&) = delete;

    static int BucketOfClass(int32_t classID);

    // Room for `count` entries in every bucket but the managers'.
    void Reserve(size_t count);
    void Add(Object* object);

    // Writes each object's class id and enters it in the instance-id map, under the
    // object-creation lock.
    void RegisterAll();
    // By ascending instance id; objects no longer found by their id are skipped.
    void AfterLoadBucket(int bucket, int32_t mode);
    void AfterLoadAll();
    // Script behaviours by execution order (equal orders: higher instance id first), the other
    // buckets in insertion order.
    void AfterLoadInExecutionOrder(int32_t mode);

    void ClearBucket(int bucket);
    void Clear();

    const dynamic_array<Entry>& GetBucket(int bucket) const { return m_Buckets[bucket]; }

private:
    dynamic_array<Entry> m_Buckets[kBucketCount];
};

// The execution order of a script behaviour's script; 0 for no object, for other classes and for
// a behaviour without a script asset. Looking the script up may load it.
int32_t GetScriptExecutionOrder(InstanceID id);

// Answers the execution order of a loaded object deriving from MonoBehaviour. Installed by the
// scripting side, which knows behaviours and their script assets; without one every order is 0.
using ScriptExecutionOrderFunction = int32_t (*)(Object& behaviour);
void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function);
