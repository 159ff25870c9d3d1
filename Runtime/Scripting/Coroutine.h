#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Scripting/CoroutineWaits.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class MonoBehaviour;
class Object;
struct CoroutineWebRequestWait;

// The native record of one running coroutine: a managed enumerator that the engine steps on behalf
// of a script behaviour, one step per resumption. It lives while its count is above 0; references
// are held by the creator during the start, by a running step, by each scheduled resumption, and by
// a wait on another coroutine, an operation or a web request. A record handed to script (a managed
// `VorlaEngine.Coroutine` refers to it) outlives its end until ReleaseFromScript, so that yielding a
// finished coroutine still works. Main thread only.
struct NativeCoroutine
{
    // First member: a list node's address is its record's.
    ListNode listNode;
    ScriptingObjectPtr enumerator = nullptr;
    ScriptingGCHandle handle = 0;
    ScriptingMethodPtr startingMethod = nullptr;
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr current = nullptr;
    // Null once stopped.
    MonoBehaviour* owner = nullptr;
    int32_t refCount = 0;
    int32_t handedToScript = 0;
    uint8_t done = 0;
    // The one coroutine that waits for this one to end.
    NativeCoroutine* waiter = nullptr;
    NativeCoroutine* waitingFor = nullptr;
    // Holds one reference of the operation.
    CoroutineAsyncOperation* asyncOperation = nullptr;
    // The pending wait on a web request; the request's wait holds one reference of this record.
    CoroutineWebRequestWait* webRequestWait = nullptr;

    bool IsInList() const { return listNode.IsInList(); }

    static NativeCoroutine* FromListNode(ListNode* node) { return reinterpret_cast<NativeCoroutine*>(node); }

    // One step: MoveNext, then the yielded object decides when the next step runs.
    static void Run(NativeCoroutine* coroutine);
    static void ProcessCurrent(NativeCoroutine* coroutine);
    static void ProcessYield(NativeCoroutine* coroutine, ScriptingObjectPtr yielded);
    // The delayed call's callback and clean-up.
    static void Continue(Object* behaviour, void* userData);
    static void Release(void* userData);
    // Unlinks the record, clears its owner and drops a wait on a coroutine, operation or web request.
    static void Stop(NativeCoroutine* coroutine);
    // The managed `VorlaEngine.Coroutine` object lets go of the record.
    static void ReleaseFromScript(NativeCoroutine* coroutine);
};

// Null gives null; otherwise a new managed `VorlaEngine.Coroutine` whose `m_Ptr` is the record.
ScriptingObjectPtr CreateCoroutineObject(NativeCoroutine* coroutine);
// The record of a managed `VorlaEngine.Coroutine`; null for null.
NativeCoroutine* GetCoroutineOfObject(ScriptingObjectPtr coroutineObject);

// Stops every coroutine of the behaviour and cancels their pending resumptions; also run when the
// behaviour is deleted, so no record keeps a dangling owner.
void StopAllCoroutinesOf(MonoBehaviour& behaviour);

// Makes the script behaviours start and stop coroutines (the coroutine part of their services);
// the other parts are kept.
void InstallCoroutineServices();
