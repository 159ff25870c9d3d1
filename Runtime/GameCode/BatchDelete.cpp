#include "Runtime/GameCode/BatchDelete.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectHooks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <memory>

namespace
{
// Count, padding to 8 and the slots of one full record, with room for a wrap of the ring.
constexpr uint32_t kMaxRecordBytes = 8 + kMaxObjectsPerDeleteBatch * sizeof(Object*);

struct BatchDeleteState
{
    BatchDeleteState() = default;
    BatchDeleteState(const BatchDeleteState&) = delete;
    BatchDeleteState& operator=(const BatchDeleteState&) = delete;

    // A process that exits without StopBatchDeleteThread (a failed start-up) destroys the state
    // among its statics: the thread ends before the stream it reads and the Thread it runs in go.
    ~BatchDeleteState() { StopThread(); }

    // The zero count ends the loop once every batch before it is deleted.
    void StopThread()
    {
        if (!threadStarted)
        {
            return;
        }
        stream.WriteValueType<int32_t>(0);
        stream.SubmitWrites();
        thread.WaitForExit(true);
        threadStarted = false;
    }

    Thread thread;
    ThreadedStreamBuffer stream;
    bool threadStarted = false;
};

std::unique_ptr<BatchDeleteState> g_State;
BatchDeleteObserver g_Observer = nullptr;

void* BatchDeleteLoop(void* userData)
{
    ThreadedStreamBuffer& stream = *static_cast<ThreadedStreamBuffer*>(userData);
    for (;;)
    {
        const int32_t count = stream.ReadValueType<int32_t>();
        if (count <= 0)
        {
            stream.ReleaseReadData();
            return nullptr;
        }
        auto* slots = static_cast<Object* const*>(stream.GetReadDataPointer(count * sizeof(Object*), 8));
        int32_t objects = 0;
        for (int32_t i = 0; slots != nullptr && i < count; ++i)
        {
            if (slots[i] != nullptr)
            {
                ++objects;
                DeleteUnregisteredObject(slots[i]);
            }
        }
        if (g_Observer != nullptr)
        {
            g_Observer(count, objects);
        }
        stream.ReleaseReadData();
    }
}

// True when a whole record fits the ring without waiting. The writer must never wait for the
// deletion thread while its caller may hold the object-creation lock: a destructor running on that
// thread can need the same lock.
bool RingHasRoomForRecord(const ThreadedStreamBuffer& stream)
{
    const uint32_t pending = stream.GetWrittenTotal() - stream.GetConsumedTotal();
    return pending + 2 * kMaxRecordBytes <= stream.GetCurrentSize();
}
} // namespace

void StartBatchDeleteThread(uint32_t streamSize)
{
    if (g_State != nullptr)
    {
        return;
    }
    g_State = std::make_unique<BatchDeleteState>();
    g_State->stream.Create(ThreadedStreamBuffer::kModeThreaded, std::max(streamSize, 4 * kMaxRecordBytes));
    g_State->thread.SetName("BatchDeleteObjects");
    g_State->thread.SetPriority(Thread::kBelowNormalPriority);
    g_State->threadStarted = g_State->thread.Run(&BatchDeleteLoop, &g_State->stream);
    if (!g_State->threadStarted)
    {
        // Without the thread every batch is freed by the writer itself.
        ErrorString("BatchDeleteObjects: the deletion thread could not be started");
        g_State->stream.Destroy();
        g_State.reset();
    }
}

void StopBatchDeleteThread()
{
    if (g_State == nullptr)
    {
        return;
    }
    g_State->StopThread();
    g_State->stream.Destroy();
    g_State.reset();
}

bool IsBatchDeleteThreadRunning()
{
    return g_State != nullptr;
}

void SetBatchDeleteObserver(BatchDeleteObserver observer)
{
    g_Observer = observer;
}

void BeginDeleteBatch(DeleteBatch& batch, int32_t objectCount)
{
    const int32_t count = std::clamp(objectCount, 1, kMaxObjectsPerDeleteBatch);
    batch.capacity = count;
    batch.used = 0;
    batch.direct = false;
    batch.slots = nullptr;
    if (g_State != nullptr && RingHasRoomForRecord(g_State->stream))
    {
        ThreadedStreamBuffer& stream = g_State->stream;
        stream.WriteValueType<int32_t>(count);
        batch.slots = static_cast<Object**>(stream.GetWriteDataPointer(count * sizeof(Object*), 8));
    }
    if (batch.slots == nullptr)
    {
        batch.direct = true;
        batch.slots = batch.ownSlots;
    }
}

void AddToDeleteBatch(Object* object, DeleteBatch& batch)
{
    if (object != nullptr && object->IsPersistent())
    {
        // Only the loaded copy goes: the file keeps the object, so a later load reads it back.
        GetPersistentManagerHooks().DetachObjectFromFile(object->GetInstanceID(), 0);
    }
    if (batch.used == batch.capacity)
    {
        SubmitDeleteBatch(batch);
        BeginDeleteBatch(batch, kMaxObjectsPerDeleteBatch);
    }
    batch.slots[batch.used++] = object;
}

void SubmitDeleteBatch(DeleteBatch& batch)
{
    AcquireObjectCreationLock();
    for (int32_t i = 0; i < batch.used; ++i)
    {
        if (batch.slots[i] != nullptr)
        {
            Object::UnregisterBeforeDelete(*batch.slots[i]);
        }
    }
    for (int32_t i = batch.used; i < batch.capacity; ++i)
    {
        batch.slots[i] = nullptr;
    }
    ReleaseObjectCreationLock();

    if (batch.direct)
    {
        for (int32_t i = 0; i < batch.used; ++i)
        {
            DeleteUnregisteredObject(batch.slots[i]);
        }
    }
    else
    {
        g_State->stream.SubmitWrites();
    }
    batch.capacity = 0;
    batch.used = 0;
    batch.slots = nullptr;
    batch.direct = false;
}

void DeleteObjectsByID(const InstanceID* ids, int32_t count)
{
    while (count > 0)
    {
        DeleteBatch batch;
        BeginDeleteBatch(batch, count);
        for (int32_t i = 0; i < batch.capacity; ++i)
        {
            batch.slots[i] = FindLoadedObject(ids[i]);
        }
        batch.used = batch.capacity;
        const int32_t done = batch.capacity;
        SubmitDeleteBatch(batch);
        ids += done;
        count -= done;
    }
}
