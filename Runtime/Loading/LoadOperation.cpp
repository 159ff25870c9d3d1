/*
 * Reads objects, or a whole scene, on the loading thread and hands the results to the main thread
 * in slices limited by a time budget. Perform fills m_IntegrationQueue, partly during the read
 * through the per-object function and partly by a sweep of what the backend still holds. The main
 * thread may drain that queue through IntegrateWithinBudget while Perform is still running;
 * FinishOnMainThread comes after both. A level operation also sets aside in m_AwakeQueue the
 * objects that must wake together, and its finishing step hands them to the player.
 */
#include "Runtime/Loading/LoadOperation.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Loading/LoadingBackend.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/UnloadUnusedAssets.h"
#include "Runtime/Serialize/MachTimebase.h"

namespace
{
constexpr int32_t kTextureClassID = 27;
constexpr int32_t kMeshClassID = 43;
constexpr int32_t kAnimationClipClassID = 74;
constexpr int32_t kMaterialClassID = 21;
constexpr int32_t kSpriteClassID = 213;
constexpr int32_t kGlobalGameManagerClassID = 6;
constexpr int32_t kLevelGameManagerClassID = 3;
constexpr int32_t kNavMeshSettingsClassID = 196;

// Objects of these classes go into the integration queue the moment they are read. WakesWithScene
// leaves out the same classes, because an object that may already have been integrated cannot also
// wait for the scene's activation.
bool IsEarlyIntegratedClass(int32_t classID)
{
    return ClassDerivesFrom(classID, kAnimationClipClassID) || ClassDerivesFrom(classID, kTextureClassID) ||
           ClassDerivesFrom(classID, kMeshClassID);
}

// Assets wake on their own; everything else of a scene wakes in order at activation.
bool WakesWithScene(int32_t classID)
{
    return !ClassDerivesFrom(classID, kMaterialClassID) && !ClassDerivesFrom(classID, kSpriteClassID) &&
           !IsEarlyIntegratedClass(classID);
}

bool ProceduralGenerationFinished()
{
    LoadingHooks& hooks = GetLoadingHooks();
    // A system that is absent, or that offers no pending query, counts as finished, so it cannot
    // hold an operation back.
    if (hooks.proceduralSystemExists == nullptr || !hooks.proceduralSystemExists())
    {
        return true;
    }
    return hooks.proceduralGenerationPending == nullptr || !hooks.proceduralGenerationPending();
}
} // namespace

bool IntegrateQueuedObjects(InstanceIDQueue& queue, int budgetMilliseconds)
{
    if (queue.GetUsed() == 0)
    {
        return true;
    }
    LoadingBackend& backend = GetLoadingBackend();
    // When the lock is taken, the main thread gives up this step and comes back in a later one
    // instead of waiting for the loading thread.
    if (!backend.TryLockIntegration())
    {
        return false;
    }
    const uint64_t start = MachAbsoluteTime();
    for (;;)
    {
        const uint64_t elapsed = MachTicksToNanoseconds(MachAbsoluteTime() - start) / 1000000;
        // The budget is checked in whole milliseconds before each pop. With a budget of 4, an
        // elapsed time of 3 still allows one more object, however long that takes, and 4 stops. A
        // budget of 0 stops before the first pop.
        if (elapsed >= static_cast<uint64_t>(budgetMilliseconds))
        {
            backend.UnlockIntegration();
            return false;
        }
        InstanceID id = 0;
        if (!queue.Pop(id))
        {
            backend.UnlockIntegration();
            return false;
        }
        backend.IntegrateThreadedObject(id); // releases the integration lock
        // The call above gave the lock away, so the next round needs it again. When this try
        // fails, nothing is held and there is nothing to unlock.
        if (!backend.TryLockIntegration())
        {
            return false;
        }
    }
}

LoadOperation::LoadOperation()
    : m_ObjectsToLoad(kMemDynamicArray)
{
}

// Called from LoadingProgress::ObjectRead during the read. The untyped pointer must be the
// InstanceIDQueue that Perform stored as userData, since the cast cannot check it.
void LoadOperation::QueueEarlyIntegration(Object& object, void* queue)
{
    if (IsEarlyIntegratedClass(object.ClassIDOfInstance()))
    {
        static_cast<InstanceIDQueue*>(queue)->Push(object.GetInstanceID());
    }
}

void LoadOperation::BeginProceduralGeneration()
{
    LoadingHooks& hooks = GetLoadingHooks();
    if (hooks.proceduralSystemExists != nullptr && hooks.proceduralSystemExists() &&
        hooks.beginProceduralGeneration != nullptr)
    {
        hooks.beginProceduralGeneration();
    }
}

void LoadOperation::Perform()
{
    // The new generation begins before anything is read, so the textures of this load belong to
    // the generation that IntegrateWithinBudget later waits for.
    BeginProceduralGeneration();
    LoadingProgress progress;
    progress.progress = &GetProgressField();
    // The count sets the step of the progress field: with 4 objects and the default maximum of
    // 0.9, each read adds 0.225. The last step to 1 is made at the end of Perform.
    progress.totalObjects = static_cast<float>(m_ObjectsToLoad.size());
    progress.userData = &m_IntegrationQueue;
    progress.perObject = &LoadOperation::QueueEarlyIntegration;

    LoadingBackend& backend = GetLoadingBackend();
    backend.Lock();
    backend.LoadObjectsThreaded(m_ObjectsToLoad.data(), m_ObjectsToLoad.size(), progress);
    // Picks up the objects that early integration passed over. Ids that were queued early may turn
    // up again here; the backend's contract is that they are integrated once.
    backend.QueueObjectsAwaitingIntegration(m_IntegrationQueue);
    backend.Unlock();

    m_ObjectsToLoad.clear();
    m_ObjectsToLoad = dynamic_array<InstanceID>(kMemDynamicArray);
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateWithinBudget(int milliseconds)
{
    // Both conditions are needed: the queue must have been empty on entry, and only then are the
    // procedural textures asked about.
    if (!IntegrateQueuedObjects(m_IntegrationQueue, milliseconds))
    {
        return false;
    }
    return ProceduralGenerationFinished();
}

void LoadOperation::FinishOnMainThread()
{
    if (LoadingHooks& hooks = GetLoadingHooks(); hooks.uploadPendingTextures != nullptr)
    {
        hooks.uploadPendingTextures();
    }
    m_IntegrationQueue.FreeAllBlocks();
}

void LoadOperation::CompleteImmediately()
{
    // Goes through the same two states, in the same order, as an operation run by the manager. No
    // completion callback is invoked here and no reference is dropped.
    SetProgress(1.0f);
    SetStatus(kPerformed);
    SetStatus(kDone);
}

LoadLevelOperation::LoadLevelOperation(const EngineString& levelPath, const EngineString& sharedAssetsPath,
                                       int32_t levelIndex, int32_t mode, bool requiresImmediateCompletion)
    : m_PreloadList(kMemDynamicArray)
    , m_LevelIndex(levelIndex)
    , m_LevelPath(levelPath)
    , m_SharedAssetsPath(sharedAssetsPath)
    , m_Mode(mode)
    , m_RequiresImmediateCompletion(requiresImmediateCompletion)
    , m_AwakeQueue(kMemSerialization)
{
}

void LoadLevelOperation::Perform()
{
    BeginProceduralGeneration();
    LoadingBackend& backend = GetLoadingBackend();

    if (!m_SharedAssetsPath.empty())
    {
        const InstanceID id = backend.GetInstanceIDForPathAndLocalID(m_SharedAssetsPath.c_str(), 1);
        Object* object = id != 0 ? InstanceIDToObject(id, true) : nullptr;
        // An id of 0 means that the file has no such object, so no read is tried and the preload
        // list stays empty.
        if (object == nullptr && id != 0)
        {
            object = backend.ReadObjectThreaded(id);
        }
        // The object at that place may be of another class, so the class is checked before the
        // cast.
        if (object != nullptr && ClassDerivesFrom(object->ClassIDOfInstance(), PreloadData::kClassID))
        {
            PreloadData& preload = static_cast<PreloadData&>(*object);
            m_PreloadList = preload.assets;
            if (LoadingHooks& hooks = GetLoadingHooks(); hooks.collectPreloadSet != nullptr)
            {
                // The hook adds to the operation's own list, which already holds the assets named
                // by the preload object.
                hooks.collectPreloadSet(preload.dependencies, m_PreloadList, false);
            }
        }
    }

    backend.Lock();
    dynamic_array<int64_t> localIDs(kMemTempAlloc);
    // Holds positions in localIDs, not ids, because the instance ids are known only after the
    // read. If a file lists a global manager, a material and an object that wakes with the scene,
    // the manager is skipped, localIDs gets two entries and this array gets the single position 1.
    dynamic_array<size_t> wakeWithScene(kMemTempAlloc);
    if (!m_LevelPath.empty())
    {
        dynamic_array<int64_t> fileIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        backend.ListObjectsInFile(m_LevelPath.c_str(), fileIDs, classIDs);
        for (size_t i = 0; i < fileIDs.size() && i < classIDs.size(); ++i)
        {
            const int32_t classID = classIDs[i];
            if (ClassDerivesFrom(classID, kGlobalGameManagerClassID))
            {
                continue;
            }
            // An additive load leaves out the level managers except the lightmap and navigation
            // mesh settings; the other modes read them all.
            if (m_Mode == kLoadLevelAdditive && ClassDerivesFrom(classID, kLevelGameManagerClassID) &&
                classID != kLightmapSettingsClassID && classID != kNavMeshSettingsClassID)
            {
                continue;
            }
            if (WakesWithScene(classID))
            {
                wakeWithScene.push_back(localIDs.size());
            }
            localIDs.push_back(fileIDs[i]);
        }
    }

    LoadingProgress progress;
    progress.progress = &GetProgressField();
    // Objects that come only from the shared-assets file are not in this total. ObjectRead caps
    // the count, so the progress field stays within its maximum all the same.
    progress.totalObjects = static_cast<float>(m_PreloadList.size() + localIDs.size());
    progress.userData = &m_IntegrationQueue;
    progress.perObject = &LoadOperation::QueueEarlyIntegration;

    backend.LoadObjectsThreaded(m_PreloadList.data(), m_PreloadList.size(), progress);
    if (!m_SharedAssetsPath.empty())
    {
        backend.LoadFileCompletelyThreaded(m_SharedAssetsPath.c_str(), nullptr, 0, nullptr, false, progress);
    }
    // Queued before the scene is read, so the main thread can integrate the assets while the
    // thread reads on.
    backend.QueueObjectsAwaitingIntegration(m_IntegrationQueue);

    if (!m_LevelPath.empty())
    {
        dynamic_array<InstanceID> loadedIDs(kMemTempAlloc);
        backend.LoadFileCompletelyThreaded(m_LevelPath.c_str(), localIDs.data(), localIDs.size(), &loadedIDs, true,
                                           progress);
        dynamic_array<InstanceID> awake(kMemTempAlloc);
        for (size_t position : wakeWithScene)
        {
            // loadedIDs runs parallel to localIDs, so position 1 from the case above picks the
            // second id. After a failed read the array is empty and nothing is moved; an id of 0
            // is skipped.
            if (position < loadedIDs.size() && loadedIDs[position] != 0)
            {
                awake.push_back(loadedIDs[position]);
            }
        }
        // Must come before the sweep below. Moved objects leave the awaiting set, so the sweep
        // queues only the rest; the other way round, scene objects would be integrated one by one
        // before the activation.
        backend.MoveToAwakeQueue(awake.data(), awake.size(), m_AwakeQueue);
        backend.QueueObjectsAwaitingIntegration(m_IntegrationQueue);
    }

    // Scene files of the data folder are closed once read; bundle files stay open.
    for (const EngineString* path : {&m_LevelPath, &m_SharedAssetsPath})
    {
        if (!path->empty() && !backend.IsExternalStreamPath(path->c_str()))
        {
            backend.UnloadStream(path->c_str(), 1);
        }
    }
    backend.Unlock();
    // The remaining tenth belongs to the activation, which sets the field to 1 on the main thread.
    SetProgress(0.9f);
}

void LoadLevelOperation::FinishOnMainThread()
{
    // The base step runs first so that pending textures are uploaded before the scene's objects
    // wake.
    LoadOperation::FinishOnMainThread();
    switch (m_Mode)
    {
        case kLoadLevelReplace:
            PlayerLoadLevel(m_LevelIndex, m_LevelPath, m_AwakeQueue);
            break;
        case kLoadLevelAdditive:
            PlayerLoadLevelAdditive(m_LevelPath, m_AwakeQueue, m_Mode);
            break;
        case kLoadMainDataScene:
            PlayerLoadMainDataScene(m_AwakeQueue);
            break;
        // An unknown mode activates nothing, but the lists are still emptied and the progress
        // completed.
        default:
            break;
    }
    m_PreloadList.clear();
    m_AwakeQueue.Clear();
    m_IntegrationQueue.FreeAllBlocks();
    SetProgress(1.0f);
}

LoadLevelOperation* CreateLoadLevelOperation(const EngineString& levelPath, const EngineString& sharedAssetsPath,
                                             int32_t levelIndex, int32_t mode, bool requiresImmediateCompletion)
{
    LoadLevelOperation* operation =
        new LoadLevelOperation(levelPath, sharedAssetsPath, levelIndex, mode, requiresImmediateCompletion);
    GetPreloadManager().AddToQueue(operation);
    if (mode == kLoadLevelReplace)
    {
        // Nothing here needs the unload operation again, so the reference handed back is dropped
        // at once. It is created after the level operation and so comes later in the queue order.
        CreateUnloadUnusedAssetsOperation(true)->Release();
    }
    return operation;
}
