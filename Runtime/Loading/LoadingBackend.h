#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class InstanceIDQueue;
class LoadedObjectQueue;
class Object;

// Filled by a threaded load as it reads: each object read advances the count (never past the
// total) and moves the progress field to count * maxProgress / total (1 when the total is 0).
struct LoadingProgress
{
    using PerObject = void (*)(Object& object, void* userData);

    std::atomic<float>* progress = nullptr;
    float maxProgress = 0.9f;
    float totalObjects = 0.0f;
    float objectsRead = 0.0f;
    void* userData = nullptr;
    PerObject perObject = nullptr;

    // Called by the loader for every object it has read.
    void ObjectRead(Object& object);
};

// What loading asks of the persistent manager. Operations marked "caller holds" expect the main
// lock (Lock/Unlock) to be held. The default stands for a process without serialized files: no
// file has objects and nothing is ever read.
class LoadingBackend
{
public:
    virtual ~LoadingBackend() = default;

    virtual void Lock() {}

    virtual void Unlock() {}

    // The integration lock; the main thread only ever tries it.
    virtual bool TryLockIntegration() { return true; }

    virtual void UnlockIntegration() {}

    // Caller holds. Reads the objects of the ids that are not loaded yet.
    virtual void LoadObjectsThreaded(const InstanceID* ids, size_t count, LoadingProgress& progress);
    // Reads the listed local ids of the file (every object when `localIDs` is null). With
    // `freshInstanceIDs` every object gets a new instance id, so one file can be loaded more than
    // once; the ids given are appended to `loadedIDs` when it is not null.
    virtual void LoadFileCompletelyThreaded(const char* path, const int64_t* localIDs, size_t count,
                                            dynamic_array<InstanceID>* loadedIDs, bool freshInstanceIDs,
                                            LoadingProgress& progress);
    // Pushes every object read by the thread and not yet integrated; an id already queued is
    // integrated once.
    virtual void QueueObjectsAwaitingIntegration(InstanceIDQueue& queue);
    // Main thread, called with the integration lock held; releases it itself.
    virtual void IntegrateThreadedObject(InstanceID id);
    virtual InstanceID GetInstanceIDForPathAndLocalID(const char* path, int64_t localID);
    // The loaded object of the id, or one read on the calling thread; none when it cannot be read.
    virtual Object* ReadObjectThreaded(InstanceID id);
    // Caller holds.
    virtual void ListObjectsInFile(const char* path, dynamic_array<int64_t>& localIDs,
                                   dynamic_array<int32_t>& classIDs);
    // The objects leave the awaiting-integration set and wake with the level instead.
    virtual void MoveToAwakeQueue(const InstanceID* ids, size_t count, LoadedObjectQueue& queue);
    // True for streams opened from outside the data folder (bundle files), which stay open.
    virtual bool IsExternalStreamPath(const char* path);
    virtual void UnloadStream(const char* path, int32_t mode);
    // Closes every serialized file that holds no loaded object.
    virtual void UnloadUnusedSerializedFiles();
    virtual bool IsFileCreated(const char* path);
};

// None restores the default. Set before the loading thread starts.
void SetLoadingBackend(LoadingBackend* backend);
LoadingBackend& GetLoadingBackend();

// Optional services of the texture, procedural-texture and asset-bundle modules used while loading;
// an empty entry is a module that is not there. The procedural texture system installs the
// procedural entries when it starts.
struct LoadingHooks
{
    // Uploads the textures whose image data the loading thread has read.
    void (*uploadPendingTextures)() = nullptr;
    // The procedural-texture system: present, a new load generation, its textures of the current
    // generation still pending, its main-thread update.
    bool (*proceduralSystemExists)() = nullptr;
    void (*beginProceduralGeneration)() = nullptr;
    bool (*proceduralGenerationPending)() = nullptr;
    void (*updateProceduralTextures)(bool stopping) = nullptr;
    // The asset-bundle registry's completion of a scene's preload list from the bundles it names.
    void (*collectPreloadSet)(const std::vector<EngineString>& bundleNames, dynamic_array<InstanceID>& preload,
                              bool scriptsOnly) = nullptr;
};

LoadingHooks& GetLoadingHooks();

// The elapsed time of a tick difference in milliseconds, as the reports print it: nanoseconds
// times 1e-9 in double, narrowed to float, times 1000.
float TicksToReportMilliseconds(uint64_t ticks);
