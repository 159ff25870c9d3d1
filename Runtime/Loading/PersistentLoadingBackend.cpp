/*
 * Carries out loading's backend calls through the global persistent manager. Most calls are passed
 * straight on; the threaded reads also wrap the caller's progress record so that each object read
 * reaches LoadingProgress::ObjectRead, and a file read turns the manager's result into a list of
 * ids. The backend is one static object that install and remove switch in and out.
 */
#include "Runtime/Loading/PersistentLoadingBackend.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Loading/InstanceIDQueue.h"
#include "Runtime/Loading/LoadingBackend.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <vector>

namespace
{
// Counts objects for the persistent manager and forwards each read to loading's progress, which
// moves the operation's progress field and queues early integration.
LoadProgress ForwardingProgress(LoadingProgress& progress, size_t count)
{
    LoadProgress forward;
    // This is the count of one call only. The total for the whole operation stays in the caller's
    // LoadingProgress, which several calls share.
    forward.totalCount = static_cast<float>(count);
    // Only the address is kept, so the caller's record must outlive the load.
    forward.userData = &progress;
    // A lambda without captures converts to a plain function pointer, which is why the progress
    // travels through userData. A null object is neither counted nor queued.
    forward.objectRead = [](Object* object, void* userData)
    {
        if (object != nullptr)
        {
            static_cast<LoadingProgress*>(userData)->ObjectRead(*object);
        }
    };
    return forward;
}

// Lets the manager push ids without knowing the queue type. It borrows the queue and lives only
// for the one call that creates it.
class IDQueueSink final : public QueuedIDSink
{
public:
    explicit IDQueueSink(InstanceIDQueue& queue)
        : m_Queue(queue)
    {
    }

    void Push(InstanceID id) override { m_Queue.Push(id); }

private:
    InstanceIDQueue& m_Queue;
};

// Keeps no state and fetches the manager anew in each call, so the static instance can be
// constructed before the manager exists.
class PersistentLoadingBackend final : public LoadingBackend
{
public:
    void Lock() override { GetPersistentManager().Lock(); }

    void Unlock() override { GetPersistentManager().Unlock(); }

    bool TryLockIntegration() override { return GetPersistentManager().TryLockIntegration(); }

    void UnlockIntegration() override { GetPersistentManager().UnlockIntegration(); }

    void LoadObjectsThreaded(const InstanceID* ids, size_t count, LoadingProgress& progress) override
    {
        LoadProgress forward = ForwardingProgress(progress, count);
        GetPersistentManager().LoadObjects(ids, count, &forward);
    }

    void LoadFileCompletelyThreaded(const char* path, const int64_t* localIDs, size_t count,
                                    dynamic_array<InstanceID>* loadedIDs, bool freshInstanceIDs,
                                    LoadingProgress& progress) override
    {
        PersistentManager& manager = GetPersistentManager();
        // Every object of the file is named explicitly, so the ids given come back either way.
        dynamic_array<int64_t> listed(kMemTempAlloc);
        if (localIDs == nullptr)
        {
            manager.ListLocalIDsInFile(path, listed);
            // From here on the ids point into the local list, which must therefore stay alive
            // until the load below has returned.
            localIDs = listed.data();
            count = listed.size();
        }
        // Slots start at 0, so one that the manager does not fill stays recognisable; the level
        // operation skips such ids.
        std::vector<InstanceID> ids(count, 0);
        LoadProgress forward = ForwardingProgress(progress, count);
        // A result other than 0 ends the call with loadedIDs unchanged, so the caller sees no new
        // ids.
        if (manager.LoadFileCompletely(path, localIDs, ids.data(), static_cast<int32_t>(count), freshInstanceIDs,
                                       &forward) != 0)
        {
            return;
        }
        if (loadedIDs != nullptr)
        {
            // Zeros are appended too, which keeps the result in step with the request. If the
            // second of three objects got no id, the third is still found at the third place.
            for (InstanceID id : ids)
            {
                loadedIDs->push_back(id);
            }
        }
    }

    void QueueObjectsAwaitingIntegration(InstanceIDQueue& queue) override
    {
        IDQueueSink sink(queue);
        GetPersistentManager().PushQueuedIDs(sink);
    }

    // The caller holds the integration lock and expects it to be released on return, so that duty
    // passes to the manager call.
    void IntegrateThreadedObject(InstanceID id) override { GetPersistentManager().TakeCompletedObject(id); }

    InstanceID GetInstanceIDForPathAndLocalID(const char* path, int64_t localID) override
    {
        return GetPersistentManager().GetInstanceIDForPathAndLocalID(path, localID);
    }

    Object* ReadObjectThreaded(InstanceID id) override
    {
        // An object already in memory is returned as it is, so it is not read a second time.
        if (Object* loaded = FindLoadedObject(id))
        {
            return loaded;
        }
        return GetPersistentManager().ReadObject(id);
    }

    void ListObjectsInFile(const char* path, dynamic_array<int64_t>& localIDs,
                           dynamic_array<int32_t>& classIDs) override
    {
        GetPersistentManager().ListObjectsInFile(path, localIDs, classIDs);
    }

    void MoveToAwakeQueue(const InstanceID* ids, size_t count, LoadedObjectQueue& queue) override
    {
        GetPersistentManager().ExtractObjectsIntoQueue(ids, count, queue);
    }

    bool IsExternalStreamPath(const char* path) override { return GetPersistentManager().IsLoadedFromStream(path); }

    // The mode only tells zero from nonzero here; the level operation passes 1.
    void UnloadStream(const char* path, int32_t mode) override { GetPersistentManager().UnloadStream(path, mode != 0); }

    void UnloadUnusedSerializedFiles() override { GetPersistentManager().UnloadUnusedStreams(); }
};

PersistentLoadingBackend g_PersistentBackend;
} // namespace

void InstallPersistentLoadingBackend()
{
    SetLoadingBackend(&g_PersistentBackend);
}

void RemovePersistentLoadingBackend()
{
    // Clears the setting only while this backend is the current one, so a backend set afterwards
    // by someone else stays in place.
    if (&GetLoadingBackend() == &g_PersistentBackend)
    {
        SetLoadingBackend(nullptr);
    }
}
