/*
 * Carries game-service answers to the script side, either at once or through queues drained once
 * per frame. Direct calls open a ScopedThreadAttach, pass a thread check and then invoke the named
 * method, on the platform class or on a given script object. Work from other threads goes through
 * RunOnGameCenterMainThread or the queue functions, and ProcessGameCenterCallbackQueue runs it on
 * the main thread. Deliveries and records share one recursive mutex but drain differently: all
 * waiting deliveries in one frame, records one per frame.
 */
#include "Runtime/Platform/GameCenter/GameCenterCallbacks.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Modules/PlayerServices.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace
{
ScriptingClassPtr PlatformClass()
{
    return GetScriptingManager().GetCommonClasses().gameCenterPlatform;
}

// Being attached is not enough: an attached worker thread still fails the main-thread test. A
// wrong thread is logged with the method's name, a missing class is skipped silently.
bool MayCallScripts(const char* method, const ScopedThreadAttach& attach)
{
    if (!attach.IsAttached() || !CurrentThreadIsMainThread())
    {
        LogToConsole("GameCenter: answer %s dropped: script code runs on the main thread only\n", method);
        return false;
    }
    return PlatformClass() != nullptr;
}

class GameCenterCallbackQueue
{
public:
    std::recursive_mutex mutex;
    std::deque<GameCenterCallbackRecord> records;
    std::deque<std::function<void()>> deliveries;
};

GameCenterCallbackQueue& Queue()
{
    // Created on first use, from whichever thread comes first, and never deleted, so a thread that
    // queues during shutdown still finds a live mutex.
    static GameCenterCallbackQueue* queue = new GameCenterCallbackQueue;
    return *queue;
}

// The drain runs as the player loop's step after the memory manager's frame step.
const bool s_DrainInstalled = []
{
    GetPlayerLoopServices().processGameCenterCallbacks = &ProcessGameCenterCallbackQueue;
    return true;
}();

// The records lie inside the array itself, so the element size is the class's value size and not
// that of a pointer. Length 0 is allowed; a negative one gives null.
ScriptingArrayPtr NewRecordArray(ScriptingClassPtr recordClass, int32_t length)
{
    if (recordClass == nullptr || length < 0)
    {
        return nullptr;
    }
    return NewScriptingArray(recordClass, static_cast<int32_t>(GetScriptingValueSize(recordClass)), length);
}
} // namespace

void InvokeGameCenterCallback(const char* method)
{
    ScopedThreadAttach attach;
    if (MayCallScripts(method, attach))
    {
        ScriptingInvocation invocation(PlatformClass(), method);
        invocation.Invoke();
    }
}

void InvokeGameCenterCallback(const char* method, int32_t argument)
{
    ScopedThreadAttach attach;
    if (MayCallScripts(method, attach))
    {
        ScriptingInvocation invocation(PlatformClass(), method);
        invocation.AddInt(argument);
        invocation.Invoke();
    }
}

void InvokeGameCenterCallback(const char* method, ScriptingArrayPtr array)
{
    ScopedThreadAttach attach;
    if (MayCallScripts(method, attach))
    {
        ScriptingInvocation invocation(PlatformClass(), method);
        invocation.AddArray(array);
        invocation.Invoke();
    }
}

// Arguments are added in the order the script method declares them. Only the record's address is
// taken here, so the caller keeps the record alive until this returns.
void InvokeGameCenterCallback(const char* method, void* record, int32_t number)
{
    ScopedThreadAttach attach;
    if (MayCallScripts(method, attach))
    {
        ScriptingInvocation invocation(PlatformClass(), method);
        invocation.AddStruct(record);
        invocation.AddInt(number);
        invocation.Invoke();
    }
}

void InvokeGameCenterCallbackWithObject(const char* method, ScriptingObjectPtr object, int32_t number)
{
    ScopedThreadAttach attach;
    if (MayCallScripts(method, attach))
    {
        ScriptingInvocation invocation(PlatformClass(), method);
        invocation.AddObject(object);
        invocation.AddInt(number);
        invocation.Invoke();
    }
}

namespace
{
// The class comes from the target, so the null test must precede the invocation. `add` runs before
// this returns, which lets the callers' lambdas capture by reference.
template <class Add>
void InvokeOn(ScriptingObjectPtr target, const char* method, Add add)
{
    ScopedThreadAttach attach;
    if (target == nullptr || !attach.IsAttached() || !CurrentThreadIsMainThread())
    {
        return;
    }
    ScriptingInvocation invocation(GetScriptingObjectClass(target), method);
    invocation.object = target;
    add(invocation);
    invocation.Invoke();
}
} // namespace

void InvokeOnScriptObject(ScriptingObjectPtr target, const char* method, ScriptingArrayPtr array)
{
    InvokeOn(target, method, [&](ScriptingInvocation& invocation) { invocation.AddArray(array); });
}

void InvokeOnScriptObject(ScriptingObjectPtr target, const char* method, void* record)
{
    InvokeOn(target, method, [&](ScriptingInvocation& invocation) { invocation.AddStruct(record); });
}

void InvokeOnScriptObject(ScriptingObjectPtr target, const char* method, uint32_t value)
{
    // The cast keeps the 32 bits: 4294967295 travels as -1.
    InvokeOn(target, method, [&](ScriptingInvocation& invocation) { invocation.AddInt(static_cast<int32_t>(value)); });
}

void InvokeOnScriptObject(ScriptingObjectPtr target, const char* method, const char* text)
{
    InvokeOn(target, method, [&](ScriptingInvocation& invocation) { invocation.AddString(text); });
}

ScopedThreadAttach::ScopedThreadAttach()
{
    if (!CurrentThreadIsMainThread())
    {
        // Both flags take the same outcome, so the destructor detaches only a thread that this
        // scope attached. The main thread keeps the defaults and is never detached.
        m_Detach = AttachCurrentThreadToScripting(GetScriptingDomain()) != nullptr;
        m_Attached = m_Detach;
    }
}

ScopedThreadAttach::~ScopedThreadAttach()
{
    if (m_Detach)
    {
        DetachCurrentThreadFromScripting();
    }
}

// On the main thread the work runs inside this call, ahead of deliveries already waiting, so the
// two paths keep no common order.
void RunOnGameCenterMainThread(std::function<void()> work)
{
    if (CurrentThreadIsMainThread())
    {
        work();
    }
    else
    {
        QueueGameCenterDelivery(std::move(work));
    }
}

ScriptingArrayPtr NewGameCenterAchievementArray(int32_t length)
{
    return NewRecordArray(GetScriptingManager().GetCommonClasses().gcAchievementData, length);
}

ScriptingArrayPtr NewGameCenterScoreArray(int32_t length)
{
    return NewRecordArray(GetScriptingManager().GetCommonClasses().gcScoreData, length);
}

// Only the pointer is stored, so the name must live until its drain. An argument equal to
// kNoGameCenterArgument, -1000, would be taken as no argument.
void QueueGameCenterCallback(const char* method, int32_t argument)
{
    std::lock_guard<std::recursive_mutex> lock(Queue().mutex);
    Queue().records.push_back(GameCenterCallbackRecord{method, argument});
}

void QueueGameCenterDelivery(std::function<void()> work)
{
    std::lock_guard<std::recursive_mutex> lock(Queue().mutex);
    Queue().deliveries.push_back(std::move(work));
}

void ProcessGameCenterCallbackQueue()
{
    GameCenterCallbackQueue& queue = Queue();
    std::lock_guard<std::recursive_mutex> lock(queue.mutex);
    // Deliveries handed over while these run wait for the next frame, like the queued records.
    std::deque<std::function<void()>> deliveries;
    deliveries.swap(queue.deliveries);
    for (std::function<void()>& work : deliveries)
    {
        work();
    }
    // Tested after the deliveries, so a record that one of them queued can go out in this same
    // drain; with two records ahead of it, it goes out in the third.
    if (queue.records.empty())
    {
        return;
    }
    const GameCenterCallbackRecord record = queue.records.front();
    if (record.method != nullptr)
    {
        if (record.argument == kNoGameCenterArgument)
        {
            InvokeGameCenterCallback(record.method);
        }
        else
        {
            InvokeGameCenterCallback(record.method, record.argument);
        }
    }
    // Removed only after the call: anything the script queued meanwhile went to the back, so the
    // front is still the record just handled. A record without a method is dropped here too.
    queue.records.pop_front();
}

void ClearGameCenterCallbackQueue()
{
    std::lock_guard<std::recursive_mutex> lock(Queue().mutex);
    Queue().records.clear();
    Queue().deliveries.clear();
}
