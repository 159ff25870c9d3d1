/*
 * Runs script enumerators as coroutines: Run calls MoveNext, ProcessYield turns the yielded object
 * into a wait, and the end of that wait calls Run again. Records are reference counted: one
 * reference for creation, one while MoveNext runs and one for a pending wait. At zero the
 * coroutine ends, which is also what happens when a step sets up no wait. The behaviour's list
 * links its records without counting, and a script object can keep a finished record's memory
 * through handedToScript. Stopping takes two steps in order: cancel the pending calls, then Stop
 * what is still listed.
 */
#include "Runtime/Scripting/Coroutine.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <cmath>
#include <cstring>
#include <vector>

// A wait on a web request: the request's CallWhenDone carries it and holds one reference of the
// coroutine through it. The coroutine points back at it while it is pending.
struct CoroutineWebRequestWait
{
    CoroutineWebRequest* request;
    NativeCoroutine* coroutine;
};

namespace
{
// Next frame, after Update: the frame passes, held back by one frame.
constexpr int32_t kNextFrameMode = kRunDynamicFrameRate | kWaitForNextFrame;

// clang-format off
constexpr const char* kAlreadyWaiting = "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!";
constexpr const char* kOperationYieldedTwice = "This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once.";

// clang-format on

const CommonScriptingClasses& Common()
{
    return GetScriptingManager().GetCommonClasses();
}

void Report(const char* message, int32_t mode, InstanceID context)
{
    ReportMessage(message, 0, "", __LINE__, mode, context);
}

InstanceID OwnerID(const NativeCoroutine* coroutine)
{
    return coroutine->owner != nullptr ? coroutine->owner->GetInstanceID() : 0;
}

// The first instance field of a managed object, read as the type the engine stored there.
template <class T>
T FirstField(ScriptingObjectPtr object)
{
    // The caller must know the field's type, as nothing here checks it: a wrong T reads unrelated
    // bytes.
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(object) + kScriptingObjectHeaderSize, sizeof(T));
    return value;
}

// A class that wasn't found has a null handle and matches nothing, so its objects are handled like
// any plain yield.
bool IsOfClass(ScriptingClassPtr klass, ScriptingClassPtr wanted)
{
    return wanted != nullptr && IsScriptingSubclassOf(klass, wanted);
}

// Takes one reference for the pending resumption; without a delayed-call manager nothing runs later.
void ScheduleContinue(NativeCoroutine* coroutine, int32_t mode, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr || coroutine->owner == nullptr)
    {
        return;
    }
    // The manager gets Release as the clean-up for this reference. On the early return above none
    // is taken, so the coroutine ends once its current holders let go.
    coroutine->refCount += 1;
    manager->Schedule(&NativeCoroutine::Continue, coroutine->owner->GetInstanceID(), coroutine,
                      &NativeCoroutine::Release, mode, delay, 0.0F);
}

// The request is done: the coroutine steps; the wait's clean-up follows.
void ContinueAfterWebRequest(Object* behaviour, void* userData)
{
    auto* wait = static_cast<CoroutineWebRequestWait*>(userData);
    NativeCoroutine* coroutine = wait->coroutine;
    // Cleared before the step, which may yield another request and set a new wait. The same
    // comparison in the clean-up then leaves the newer wait alone.
    if (coroutine->webRequestWait == wait)
    {
        coroutine->webRequestWait = nullptr;
    }
    NativeCoroutine::Continue(behaviour, coroutine);
}

void FreeWebRequestWait(void* userData)
{
    auto* wait = static_cast<CoroutineWebRequestWait*>(userData);
    NativeCoroutine* coroutine = wait->coroutine;
    if (coroutine->webRequestWait == wait)
    {
        coroutine->webRequestWait = nullptr;
    }
    delete wait;
    // Comes last, as it may delete the record.
    NativeCoroutine::Release(coroutine);
}

void WaitForWebRequest(NativeCoroutine* coroutine, CoroutineWebRequest* request)
{
    if (GetDelayedCallManagerPtr() == nullptr || coroutine->owner == nullptr)
    {
        return;
    }
    auto* wait = new CoroutineWebRequestWait{request, coroutine};
    // The reference and the back pointer are set before the callback is handed over, so they are
    // in place whenever it runs.
    coroutine->refCount += 1;
    coroutine->webRequestWait = wait;
    request->CallWhenDone(&ContinueAfterWebRequest, coroutine->owner, wait, &FreeWebRequestWait);
}

// Cancels the coroutine's pending web-request wait; its clean-up drops the wait's reference.
void CancelWebRequestWait(NativeCoroutine* coroutine)
{
    CoroutineWebRequestWait* wait = coroutine->webRequestWait;
    if (wait == nullptr)
    {
        return;
    }
    coroutine->webRequestWait = nullptr;
    if (coroutine->owner == nullptr)
    {
        return;
    }
    // The request lives while its wait does; the clean-up frees the wait.
    wait->request->CancelCallWhenDone(coroutine->owner, wait);
}

// The operation's completion: the record lets go of the operation, then steps.
void ContinueAfterOperation(void* userData)
{
    auto* coroutine = static_cast<NativeCoroutine*>(userData);
    if (CoroutineAsyncOperation* operation = coroutine->asyncOperation)
    {
        // Let go before the step, because the step may wait on another operation and use this
        // field again. The coroutine's own reference belongs to the clean-up given to
        // SetCoroutineCallback.
        coroutine->asyncOperation = nullptr;
        operation->Release();
    }
    if (coroutine->owner != nullptr)
    {
        NativeCoroutine::Continue(coroutine->owner, coroutine);
    }
}

// Needs a pending operation. The coroutine's reference is left to the caller: Stop drops it
// itself, and Release is already at zero when it comes here.
void ReleaseOperationWait(NativeCoroutine* coroutine)
{
    CoroutineAsyncOperation* operation = coroutine->asyncOperation;
    coroutine->asyncOperation = nullptr;
    operation->ClearCoroutineCallback();
    operation->Release();
}

// Packs a test and its key behind the one pointer that Cancel hands to its match function. It
// lives on CancelPending's stack and must not be kept past that call.
struct PendingMatch
{
    bool (*matches)(const NativeCoroutine& coroutine, const void* key);
    const void* key;
};

// Whether a pending resumption belongs to a matching record.
int MatchPendingContinue(void* userData, void* matchData)
{
    const auto& match = *static_cast<const PendingMatch*>(matchData);
    return match.matches(*static_cast<NativeCoroutine*>(userData), match.key) ? 1 : 0;
}

// An exact, case-sensitive comparison. A coroutine started straight from an enumerator has no
// starting method and can't be stopped by name.
bool StartedByName(const NativeCoroutine& coroutine, const void* key)
{
    return coroutine.startingMethod != nullptr &&
           std::strcmp(GetScriptingMethodName(coroutine.startingMethod), static_cast<const char*>(key)) == 0;
}

// Compares the object's identity: two enumerators made by the same method are different keys.
bool RunsEnumerator(const NativeCoroutine& coroutine, const void* key)
{
    return !coroutine.done && coroutine.enumerator == key;
}

bool AnyRecord(const NativeCoroutine&, const void*)
{
    return true;
}

bool IsRecord(const NativeCoroutine& coroutine, const void* key)
{
    return &coroutine == key;
}

void CancelPending(MonoBehaviour& behaviour, bool (*matches)(const NativeCoroutine&, const void*), const void* key)
{
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
    {
        PendingMatch continues{matches, key};
        manager->Cancel(behaviour.GetInstanceID(), &NativeCoroutine::Continue, &MatchPendingContinue, &continues);
    }
    // The web-request waits are the requests' own delayed calls: each matching record cancels its own.
    std::vector<NativeCoroutine*> waiting;
    ListNode& list = behaviour.GetCoroutineList();
    for (ListNode* node = list.next; node != &list; node = node->next)
    {
        NativeCoroutine* coroutine = NativeCoroutine::FromListNode(node);
        if (coroutine->webRequestWait != nullptr && matches(*coroutine, key))
        {
            waiting.push_back(coroutine);
        }
    }
    // Cancelled after the walk, since a clean-up can drop a last reference and so unlink and free
    // the node the walk stands on.
    for (NativeCoroutine* coroutine : waiting)
    {
        CancelWebRequestWait(coroutine);
    }
}

// Cancels the matching resumptions, then stops the oldest listed match.
void StopMatching(MonoBehaviour& behaviour, bool (*matches)(const NativeCoroutine&, const void*), const void* key)
{
    CancelPending(behaviour, matches, key);
    ListNode& list = behaviour.GetCoroutineList();
    for (ListNode* node = list.next; node != &list; node = node->next)
    {
        NativeCoroutine* coroutine = NativeCoroutine::FromListNode(node);
        if (matches(*coroutine, key))
        {
            // Stop may free the record and its node, so the walk can't go on. Records that get
            // here are those the cancelling didn't end, such as one waiting for another coroutine
            // or for an operation.
            NativeCoroutine::Stop(coroutine);
            return;
        }
    }
}

class CoroutineServices final : public ScriptCoroutineServices
{
public:
    void StopAllCoroutines(MonoBehaviour& behaviour) override { StopAllCoroutinesOf(behaviour); }

    void InvokeMethodOrCoroutine(MonoBehaviour& behaviour, ScriptingMethodPtr method) override
    {
        behaviour.InvokeMethodOrCoroutine(method, nullptr);
    }

    void TryStartCoroutine(MonoBehaviour& behaviour, ScriptingObjectPtr result, ScriptingMethodPtr method) override
    {
        behaviour.TryStartCoroutineWithResult(method, result);
    }
};

CoroutineServices g_CoroutineServices;
} // namespace

// Takes one step and may nest: a finished coroutine runs its waiter from here, and one that yields
// a finished coroutine comes back through ProcessYield. The caller must hold a reference of its
// own, because the one taken here is given back before the yield is handled.
void NativeCoroutine::Run(NativeCoroutine* coroutine)
{
    // MoveNext runs script code that may stop this coroutine; the extra reference keeps the record
    // readable until the call returns.
    coroutine->refCount += 1;
    ScriptingInvocationNoArgs invocation(coroutine->moveNext);
    invocation.object = coroutine->enumerator;
    invocation.objectInstanceIDContextForException = OwnerID(coroutine);
    ScriptingExceptionPtr exception = nullptr;
    const bool more = invocation.InvokeBoolean(&exception);
    // Read before Release, after which the record may be gone. With a creation or wait reference
    // still held it is at least 2.
    const int32_t count = coroutine->refCount;
    Release(coroutine);
    // Count 1: stopped during the call with nothing else holding it, so the record is gone now.
    if (count == 1 || exception != nullptr)
    {
        // After an exception no wait is set up, so the coroutine ends as its holders let go, and
        // its waiter is released without another step.
        return;
    }
    if (more)
    {
        // A null owner marks a coroutine that was stopped during MoveNext; its current value is
        // not asked for.
        if (coroutine->owner != nullptr)
        {
            ProcessCurrent(coroutine);
        }
        return;
    }
    if (NativeCoroutine* waiter = coroutine->waiter)
    {
        // Both links are cut before the waiter runs, since it may wait for something else at once.
        // The Release below gives back the reference taken when this wait began.
        waiter->waitingFor = nullptr;
        coroutine->waiter = nullptr;
        if (waiter->owner != nullptr)
        {
            Run(waiter);
        }
        Release(waiter);
    }
}

void NativeCoroutine::ProcessCurrent(NativeCoroutine* coroutine)
{
    ScriptingInvocationNoArgs invocation(coroutine->current);
    invocation.object = coroutine->enumerator;
    invocation.objectInstanceIDContextForException = OwnerID(coroutine);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr yielded = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        return;
    }
    if (yielded != nullptr)
    {
        ProcessYield(coroutine, yielded);
        return;
    }
    ScheduleContinue(coroutine, kNextFrameMode, 0.0F);
}

// The first class that matches decides the wait, and an object that fits none waits one frame. A
// branch that returns without a wait lets the coroutine end when the caller drops its reference.
void NativeCoroutine::ProcessYield(NativeCoroutine* coroutine, ScriptingObjectPtr yielded)
{
    const CommonScriptingClasses& common = Common();
    ScriptingClassPtr klass = GetScriptingObjectClass(yielded);
    if (IsOfClass(klass, common.waitForSeconds))
    {
        // The first field is m_Seconds, game time. A NaN due time would break the ordering of the pending calls; it
        // waits as 0 does.
        const float seconds = FirstField<float>(yielded);
        // The next-frame flag applies as well, so 0 seconds still waits for the next frame, while
        // 2.5 passes a delay of 2.5.
        ScheduleContinue(coroutine, kNextFrameMode, std::isnan(seconds) ? 0.0F : seconds);
        return;
    }
    if (IsOfClass(klass, common.waitForFixedUpdate))
    {
        ScheduleContinue(coroutine, kRunFixedFrameRate, 0.0F);
        return;
    }
    if (IsOfClass(klass, common.waitForEndOfFrame))
    {
        ScheduleContinue(coroutine, kEndOfFrame, -1.0F);
        return;
    }
    if (IsOfClass(klass, common.coroutine))
    {
        NativeCoroutine* other = FirstField<NativeCoroutine*>(yielded);
        if (other == nullptr)
        {
            // A coroutine object that was never given a record waits for nothing.
            ScheduleContinue(coroutine, kNextFrameMode, 0.0F);
            return;
        }
        // The record of a finished coroutine is kept for its script object. Nothing would call
        // back from it, so this coroutine steps on at once.
        if (other->done)
        {
            Run(coroutine);
            return;
        }
        // A record has one waiter slot. A second coroutine is reported and gets no wait, so it
        // doesn't resume.
        if (other->waiter != nullptr)
        {
            Report(kAlreadyWaiting, kReportLog, OwnerID(coroutine));
            return;
        }
        // The reference belongs to the other coroutine's waiter link. The links run both ways so
        // that either side can cut the wait if it ends first.
        coroutine->refCount += 1;
        other->waiter = coroutine;
        coroutine->waitingFor = other;
        return;
    }
    if (IsOfClass(klass, common.www))
    {
        // A null request sets up no wait, while a null operation below falls through to a
        // one-frame wait.
        if (auto* request = FirstField<CoroutineWebRequest*>(yielded))
        {
            WaitForWebRequest(coroutine, request);
        }
        return;
    }
    if (IsOfClass(klass, common.asyncOperation))
    {
        if (auto* operation = FirstField<CoroutineAsyncOperation*>(yielded))
        {
            if (operation->IsDone())
            {
                ScheduleContinue(coroutine, kNextFrameMode, 0.0F);
            }
            else if (!operation->HasCoroutineCallback())
            {
                // Two holds are taken: the callback's on the coroutine and the record's on the
                // operation, which must last until the wait ends.
                coroutine->refCount += 1;
                operation->Retain();
                coroutine->asyncOperation = operation;
                operation->SetCoroutineCallback(&ContinueAfterOperation, &NativeCoroutine::Release, coroutine);
            }
            else
            {
                // Unlike a second wait on a coroutine, this one goes on in the next frame after
                // the report.
                Report(kOperationYieldedTwice, kReportError, OwnerID(coroutine));
                ScheduleContinue(coroutine, kNextFrameMode, 0.0F);
            }
            return;
        }
    }
    ScheduleContinue(coroutine, kNextFrameMode, 0.0F);
}

void NativeCoroutine::Continue(Object* behaviour, void* userData)
{
    auto* coroutine = static_cast<NativeCoroutine*>(userData);
    // Stop clears the owner, so a resumption that still arrives after a stop is turned away here.
    if (behaviour == nullptr || coroutine->owner != behaviour)
    {
        Report("Coroutine continue failure", kReportError, 0);
        return;
    }
    Run(coroutine);
}

// Takes a void pointer so that it can serve as the clean-up of a pending call. At zero it takes
// the record apart, and frees it unless a script object still refers to it.
void NativeCoroutine::Release(void* userData)
{
    auto* coroutine = static_cast<NativeCoroutine*>(userData);
    coroutine->refCount -= 1;
    if (coroutine->refCount > 0)
    {
        return;
    }
    // Stays readable when a script object keeps the record: a later yield on that object sees a
    // finished coroutine and doesn't wait.
    coroutine->done = 1;
    coroutine->listNode.Unlink();
    if (NativeCoroutine* waitedFor = coroutine->waitingFor)
    {
        waitedFor->waiter = nullptr;
        coroutine->waitingFor = nullptr;
    }
    if (coroutine->asyncOperation != nullptr)
    {
        ReleaseOperationWait(coroutine);
    }
    if (coroutine->handle != 0)
    {
        FreeScriptingGCHandle(coroutine->handle);
        coroutine->handle = 0;
    }
    coroutine->enumerator = nullptr;
    // Read out now, because the record may be deleted before the waiter is dealt with.
    NativeCoroutine* waiter = coroutine->waiter;
    coroutine->waiter = nullptr;
    if (coroutine->handedToScript == 0)
    {
        delete coroutine;
    }
    // A waiter still linked here was not resumed, as after a stop or an exception. It loses the
    // reference for its wait and, with no other holder, ends without a further step.
    if (waiter != nullptr)
    {
        waiter->waitingFor = nullptr;
        Release(waiter);
    }
}

// Cuts the record off from its behaviour and drops the wait it is in; it has one wait at a time,
// hence the else chain. Calls pending in the delayed-call manager aren't touched, so callers
// cancel those first. The record may be gone on return.
void NativeCoroutine::Stop(NativeCoroutine* coroutine)
{
    coroutine->listNode.Unlink();
    MonoBehaviour* owner = coroutine->owner;
    coroutine->owner = nullptr;
    if (NativeCoroutine* waitedFor = coroutine->waitingFor)
    {
        waitedFor->waiter = nullptr;
        coroutine->waitingFor = nullptr;
        Release(coroutine);
    }
    else if (coroutine->asyncOperation != nullptr)
    {
        ReleaseOperationWait(coroutine);
        Release(coroutine);
    }
    else if (CoroutineWebRequestWait* wait = coroutine->webRequestWait)
    {
        // Last: the wait's clean-up may drop the record's last reference.
        coroutine->webRequestWait = nullptr;
        if (owner != nullptr)
        {
            wait->request->CancelCallWhenDone(owner, wait);
        }
    }
}

// Whichever side lets go last frees the record. With references left, clearing the flag passes the
// deletion on to Release; at zero, Release has already run and left the memory to this call.
void NativeCoroutine::ReleaseFromScript(NativeCoroutine* coroutine)
{
    if (coroutine == nullptr || coroutine->handedToScript == 0)
    {
        return;
    }
    if (coroutine->refCount > 0)
    {
        coroutine->handedToScript = 0;
        return;
    }
    if (coroutine->IsInList())
    {
        Report("coroutine->IsInList()", kReportError, 0);
        // Unlinked before it is freed, so the list keeps no dangling node.
        coroutine->listNode.Unlink();
    }
    delete coroutine;
}

ScriptingObjectPtr CreateCoroutineObject(NativeCoroutine* coroutine)
{
    if (coroutine == nullptr || Common().coroutine == nullptr)
    {
        return nullptr;
    }
    ScriptingObjectPtr object = NewScriptingObject(Common().coroutine);
    if (object == nullptr)
    {
        return nullptr;
    }
    // The record goes into the first field, where FirstField reads it back. The flag is set after
    // that, so a failed allocation leaves the record to its reference count.
    std::memcpy(reinterpret_cast<char*>(object) + kScriptingObjectHeaderSize, &coroutine, sizeof(coroutine));
    coroutine->handedToScript = 1;
    return object;
}

NativeCoroutine* GetCoroutineOfObject(ScriptingObjectPtr coroutineObject)
{
    return coroutineObject != nullptr ? FirstField<NativeCoroutine*>(coroutineObject) : nullptr;
}

void StopAllCoroutinesOf(MonoBehaviour& behaviour)
{
    ListNode& list = behaviour.GetCoroutineList();
    if (list.IsEmptySentinel())
    {
        return;
    }
    CancelPending(behaviour, &AnyRecord, nullptr);
    // Stop unlinks the head, so the list shrinks each turn. The head is read anew because Stop can
    // free the record it was given.
    while (!list.IsEmptySentinel())
    {
        NativeCoroutine::Stop(NativeCoroutine::FromListNode(list.next));
    }
}

void InstallCoroutineServices()
{
    // The current set is read and written back with one entry changed, so the other services stay
    // installed.
    MonoBehaviourServices services = GetMonoBehaviourServices();
    services.coroutines = &g_CoroutineServices;
    SetMonoBehaviourServices(services);
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator)
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        Report(FormatString("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName())
                   .c_str(),
               kReportError, GetInstanceID());
        return nullptr;
    }
    return CreateCoroutineObject(CreateCoroutine(enumerator, nullptr));
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineByName(const char* methodName, ScriptingObjectPtr argument)
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        Report(FormatString("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!",
                            methodName, GetName())
                   .c_str(),
               kReportError, GetInstanceID());
        return nullptr;
    }
    ScriptingMethodPtr method = FindMethod(methodName);
    if (method == nullptr)
    {
        Report(FormatString("Coroutine '%s' couldn't be started!", methodName).c_str(), kReportError, GetInstanceID());
        return nullptr;
    }
    return CreateCoroutineObject(InvokeMethodOrCoroutine(method, argument));
}

// Takes the first step before it returns, so script code up to the first yield has run by then.
// Null means that no coroutine is left pending.
NativeCoroutine* MonoBehaviour::CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr startingMethod)
{
    const CommonScriptingClasses& common = Common();
    // The table holds the interface's methods; the enumerator's own implementations are looked up
    // once and kept for later steps.
    ScriptingMethodPtr moveNext = GetScriptingVirtualMethod(enumerator, common.iEnumeratorMoveNext);
    ScriptingMethodPtr current = GetScriptingVirtualMethod(enumerator, common.iEnumeratorGetCurrent);
    if (moveNext == nullptr || current == nullptr)
    {
        EngineString message = startingMethod != nullptr ? FormatString("Coroutine '%s' couldn't be started!",
                                                                        GetScriptingMethodName(startingMethod))
                                                         : EngineString("Coroutine couldn't be started!");
        Report(message.c_str(), kReportLog, GetInstanceID());
        return nullptr;
    }
    auto* coroutine = new NativeCoroutine;
    // The collector doesn't know of the native pointer, so the handle keeps the enumerator alive
    // until Release frees it.
    coroutine->handle = NewScriptingGCHandle(enumerator);
    coroutine->enumerator = enumerator;
    coroutine->startingMethod = startingMethod;
    coroutine->moveNext = moveNext;
    coroutine->current = current;
    coroutine->owner = this;
    coroutine->refCount = 1;
    // Added at the end, which keeps the list oldest first, and before Run, so that a stop from
    // within the first step finds the record.
    coroutine->listNode.InsertBefore(m_Coroutines);
    NativeCoroutine::Run(coroutine);
    // Yielding null schedules a resumption, so the count is 1 + 1 = 2 and 1 remains after the
    // Release. An enumerator that ends at once leaves 1, the Release deletes the record, and null
    // is returned.
    const int32_t count = coroutine->refCount;
    NativeCoroutine::Release(coroutine);
    return count >= 2 ? coroutine : nullptr;
}

NativeCoroutine* MonoBehaviour::TryStartCoroutineWithResult(ScriptingMethodPtr method, ScriptingObjectPtr result)
{
    if (method == nullptr || result == nullptr)
    {
        return nullptr;
    }
    ScriptingClassPtr returned = GetScriptingClassFromType(GetScriptingMethodReturnType(method));
    // The declared type must be IEnumerator itself: a method declared to return object isn't
    // started, even if its result is an enumerator.
    if (returned == nullptr || returned != Common().iEnumerator)
    {
        return nullptr;
    }
    return CreateCoroutine(result, method);
}

void MonoBehaviour::StopCoroutineByName(const char* methodName)
{
    // strcmp can't take null, so a null name is replaced first.
    StopMatching(*this, &StartedByName, methodName != nullptr ? methodName : "");
}

void MonoBehaviour::StopCoroutineByEnumerator(ScriptingObjectPtr enumerator)
{
    if (enumerator != nullptr)
    {
        StopMatching(*this, &RunsEnumerator, enumerator);
    }
}

void MonoBehaviour::StopCoroutine(NativeCoroutine* coroutine)
{
    if (coroutine == nullptr)
    {
        return;
    }
    // Held across the cancellation, whose clean-up may drop the last other reference.
    coroutine->refCount += 1;
    CancelPending(*this, &IsRecord, coroutine);
    NativeCoroutine::Stop(coroutine);
    // For a finished record kept by its script object the count goes 0, 1, 0, and this call finds
    // the handle and the links already cleared.
    NativeCoroutine::Release(coroutine);
}
