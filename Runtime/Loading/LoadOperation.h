#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/InstanceIDQueue.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"

#include <cstdint>

// Main-thread integration of the ids in the queue within a budget in milliseconds. True only when
// the queue was empty on entry, so an operation finishes one step after its last object at the
// earliest. Only ever try-locks the persistent manager's integration lock.
bool IntegrateQueuedObjects(InstanceIDQueue& queue, int budgetMilliseconds);

// Reads a list of objects on the loading thread and integrates them on the main thread.
class LoadOperation : public PreloadManagerOperation
{
public:
    LoadOperation();

    void Perform() override;
    bool IntegrateWithinBudget(int milliseconds) override;
    void FinishOnMainThread() override;

    bool RequiresImmediateCompletion() override { return false; }

    bool ThreadMayContinueBeforeFinish() override { return true; }

    // For an operation with nothing to load: done at once, without the preload manager.
    void CompleteImmediately();

    dynamic_array<InstanceID>& GetObjectsToLoad() { return m_ObjectsToLoad; }

    InstanceIDQueue& GetIntegrationQueue() { return m_IntegrationQueue; }

protected:
    ~LoadOperation() override = default;

    // The progress record's per-object function: heavy assets are queued for integration at
    // once, so the main thread can upload them while the thread reads on.
    static void QueueEarlyIntegration(Object& object, void* queue);
    void BeginProceduralGeneration();

    dynamic_array<InstanceID> m_ObjectsToLoad;
    InstanceIDQueue m_IntegrationQueue;
};

enum LevelLoadMode : int32_t
{
    kLoadLevelReplace = 0,
    kLoadLevelAdditive = 1,
    kLoadMainDataScene = 2,
};

// A scene file with its shared-assets file and the preload list stored there; activation replaces
// or adds the scene once the objects are integrated and activation is allowed.
class LoadLevelOperation final : public LoadOperation
{
public:
    LoadLevelOperation(const EngineString& levelPath, const EngineString& sharedAssetsPath, int32_t levelIndex,
                       int32_t mode, bool requiresImmediateCompletion);

    bool GetActivationAllowed() const override { return m_ActivationAllowed.load(std::memory_order_acquire); }

    void SetActivationAllowed(bool allowed) override { m_ActivationAllowed.store(allowed, std::memory_order_release); }

    void Perform() override;
    void FinishOnMainThread() override;

    bool RequiresImmediateCompletion() override { return m_RequiresImmediateCompletion; }

    const dynamic_array<InstanceID>& GetPreloadList() const { return m_PreloadList; }

    int32_t GetMode() const { return m_Mode; }

private:
    ~LoadLevelOperation() override = default;

    std::atomic<bool> m_ActivationAllowed{true};
    dynamic_array<InstanceID> m_PreloadList;
    int32_t m_LevelIndex = -1;
    EngineString m_LevelPath;
    EngineString m_SharedAssetsPath;
    int32_t m_Mode = kLoadLevelReplace;
    bool m_RequiresImmediateCompletion = false;
    LoadedObjectQueue m_AwakeQueue;
};

// Queues the level operation; a replacing load also queues an unused-asset unload behind it. The
// caller holds the first reference.
LoadLevelOperation* CreateLoadLevelOperation(const EngineString& levelPath, const EngineString& sharedAssetsPath,
                                             int32_t levelIndex, int32_t mode, bool requiresImmediateCompletion);
