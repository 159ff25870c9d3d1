#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Loading/AsyncOperation.h"

#include <cstddef>

class Object;

// What the collection asks of the managed runtime: a liveness walk over the script objects of
// engine objects, from the static fields and from single behaviours. Installed by the scripting
// side; without one only serialized references count.
class ScriptReachability
{
public:
    using MarkFunction = void (*)(InstanceID id, void* collector);

    virtual ~ScriptReachability() = default;

    // Every engine object the walk finds is reported through `mark` until End.
    virtual void Begin(MarkFunction mark, void* collector) = 0;
    virtual void MarkFromStatics() = 0;
    // The script asset of a behaviour, or 0.
    virtual InstanceID GetScriptOfBehaviour(Object& behaviour) = 0;
    // The managed objects reachable from the behaviour's script instance and from the enumerators
    // of its running coroutines.
    virtual void MarkFromBehaviour(Object& behaviour) = 0;
    virtual void End() = 0;
    // Lets a behaviour about to be deleted as unused run its script clean-up.
    virtual void PrepareScriptForUnload(Object& behaviour) = 0;
};

void SetScriptReachability(ScriptReachability* reachability);
ScriptReachability* GetScriptReachability();

// Deletes every loaded object that nothing reaches from the scene's components, the managers,
// objects with hide flag 32 and (when asked) script code; reports the counts and phase times.
// Main thread.
void UnloadUnusedAssets(bool includeScriptReferences);

// The queued form: closes unused serialized files on the loading thread, then collects on the
// main thread while the loading thread waits.
class UnloadUnusedAssetsOperation final : public PreloadManagerOperation
{
public:
    explicit UnloadUnusedAssetsOperation(bool includeScriptReferences)
        : m_IncludeScriptReferences(includeScriptReferences)
    {
    }

    void Perform() override;

    bool IntegrateWithinBudget(int) override { return true; }

    void FinishOnMainThread() override;

    bool RequiresImmediateCompletion() override { return false; }

    bool ThreadMayContinueBeforeFinish() override { return false; }

private:
    ~UnloadUnusedAssetsOperation() override = default;

    bool m_IncludeScriptReferences;
};

// Queues the operation; the caller holds the first reference.
UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool includeScriptReferences);
