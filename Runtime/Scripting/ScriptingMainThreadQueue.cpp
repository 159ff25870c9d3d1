#include "Runtime/Scripting/ScriptingMainThreadQueue.h"

#include "Runtime/Core/Threads/Mutex.h"

#include <utility>
#include <vector>

namespace
{
struct QueuedRelease
{
    MainThreadRelease release;
    void* data;
};

struct ReleaseQueue
{
    Mutex mutex;
    std::vector<QueuedRelease> entries;
};

// Never destroyed: finalizers may still queue while static destructors run at exit.
ReleaseQueue& GetReleaseQueue()
{
    static ReleaseQueue* const queue = new ReleaseQueue;
    return *queue;
}
} // namespace

void QueueMainThreadRelease(MainThreadRelease release, void* data)
{
    if (release == nullptr)
    {
        return;
    }
    ReleaseQueue& queue = GetReleaseQueue();
    ScopedMutexLock lock(queue.mutex);
    queue.entries.push_back({release, data});
}

size_t DrainMainThreadReleases()
{
    ReleaseQueue& queue = GetReleaseQueue();
    size_t ran = 0;
    for (;;)
    {
        std::vector<QueuedRelease> batch;
        {
            ScopedMutexLock lock(queue.mutex);
            batch.swap(queue.entries);
        }
        if (batch.empty())
        {
            return ran;
        }
        // Outside the lock: a release may queue further work, and the finalizer thread keeps going.
        for (const QueuedRelease& entry : batch)
        {
            entry.release(entry.data);
            ++ran;
        }
    }
}

size_t GetQueuedMainThreadReleaseCount()
{
    ReleaseQueue& queue = GetReleaseQueue();
    ScopedMutexLock lock(queue.mutex);
    return queue.entries.size();
}
