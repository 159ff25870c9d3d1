/*
 * Runs queued managed callbacks one at a time on a single worker thread. QueueUserWorkItem puts
 * callback and state into strong handles, appends them to the queue and starts the worker when
 * none is running; Worker takes items off the front, and RunItem invokes each and frees its
 * handles. The shared state sits in one Pool guarded by its mutex, with `wake` signalling new work
 * or a stop and `idle` an empty queue or an ended worker.
 */
#include "Platform/Managed/ThreadPool.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace Managed
{
namespace
{
struct WorkItem
{
    GCHandle callback;
    GCHandle state;
    bool hasState;
};

struct Pool
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<WorkItem> items;
    bool running = false;
    // True while an item runs outside the lock, when the empty queue alone would look idle.
    bool busy = false;
    bool quit = false;
    size_t itemsRun = 0;
    std::unique_ptr<Thread> thread;
};

Pool& GetPool()
{
    // Allocated once and never deleted, so no static destructor takes the mutex away from a worker
    // still running at exit.
    static Pool* pool = new Pool;
    return *pool;
}

void RunItem(const WorkItem& item)
{
    auto* callback = reinterpret_cast<Delegate*>(GetHandleTarget(item.callback));
    Object* state = item.hasState ? GetHandleTarget(item.state) : nullptr;
    void* arguments[] = {state};
    // A managed exception is caught here so that the handles below are still freed and the worker
    // goes on.
    try
    {
        InvokeDelegate(callback, arguments, 1);
    }
    catch (const ManagedException& e)
    {
        ErrorString(("An exception escaped a thread-pool work item: " + GetExceptionMessage(e.GetObject())).c_str());
    }
    FreeHandle(item.callback);
    if (item.hasState)
    {
        FreeHandle(item.state);
    }
}

void* Worker(void*)
{
    AttachCurrentThread();
    Pool& pool = GetPool();
    std::unique_lock<std::mutex> lock(pool.mutex);
    for (;;)
    {
        pool.wake.wait(lock, [&] { return pool.quit || !pool.items.empty(); });
        // An empty queue after the wait means quit was set; with items left, the loop goes on
        // until they have run.
        if (pool.items.empty())
        {
            break;
        }
        const WorkItem item = pool.items.front();
        pool.items.pop_front();
        pool.busy = true;
        lock.unlock();
        RunItem(item);
        lock.lock();
        pool.busy = false;
        ++pool.itemsRun;
        if (pool.items.empty())
        {
            pool.idle.notify_all();
        }
    }
    // Cleared under the same lock that found the queue empty, so an item queued afterwards sees no
    // worker and starts one instead of being left behind.
    pool.running = false;
    pool.idle.notify_all();
    lock.unlock();
    DetachCurrentThread();
    return nullptr;
}
} // namespace

bool QueueUserWorkItem(Object* callback, Object* state)
{
    if (callback == nullptr)
    {
        RaiseArgumentNull("callBack");
    }
    Pool& pool = GetPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (!pool.running)
    {
        // The earlier worker cleared `running` in its last use of the mutex, so waiting for it
        // with the mutex held does not deadlock.
        if (pool.thread != nullptr)
        {
            pool.thread->WaitForExit(false);
        }
        pool.thread = std::make_unique<Thread>();
        pool.thread->SetName("Managed Pool");
        pool.quit = false;
        if (!pool.thread->Run(&Worker, nullptr))
        {
            pool.thread.reset();
            return false;
        }
        // The new worker blocks on the mutex held here, so it cannot clear the flag before it is
        // set.
        pool.running = true;
    }
    const bool hasState = state != nullptr;
    pool.items.push_back(WorkItem{NewHandle(callback, HandleKind::kStrong),
                                  hasState ? NewHandle(state, HandleKind::kStrong) : GCHandle(), hasState});
    pool.wake.notify_one();
    return true;
}

void WaitForThreadPoolIdle()
{
    Pool& pool = GetPool();
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.idle.wait(lock, [&] { return !pool.running || (pool.items.empty() && !pool.busy); });
}

void ShutdownThreadPool()
{
    Pool& pool = GetPool();
    std::unique_ptr<Thread> thread;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.quit = true;
        pool.wake.notify_all();
        // Taken out under the lock but waited for outside it, since the worker needs the mutex to
        // finish the queue.
        thread = std::move(pool.thread);
    }
    if (thread != nullptr)
    {
        thread->WaitForExit(false);
    }
}

size_t GetThreadPoolItemsRun()
{
    Pool& pool = GetPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.itemsRun;
}

namespace Internal
{
namespace
{
struct ThreadPoolTag : Object
{
};

Class* g_WaitCallback = nullptr;

bool QueueWithState(Object* callBack, Object* state)
{
    return QueueUserWorkItem(callBack, state);
}

bool QueueWithoutState(Object* callBack)
{
    return QueueUserWorkItem(callBack, nullptr);
}
} // namespace

void RegisterThreadPool()
{
    g_WaitCallback =
        RegisterDelegate("mscorlib.dll", "System.Threading", "WaitCallback", {TypeSlot<Object*>()}, nullptr);
    // The bound functions take plain Object* in C++, so the parameter classes are listed by hand
    // for the managed signature to name WaitCallback.
    Class* const* callback = &g_WaitCallback;
    Class* const* object = TypeSlot<Object*>();
    ClassBuilder<ThreadPoolTag> builder("mscorlib.dll", "System.Threading", "ThreadPool");
    builder.StaticClass();
    Class* pool = builder.Register();
    AddMethod<&QueueWithState>(pool, "QueueUserWorkItem", kMethodPublic, false, {callback, object});
    AddMethod<&QueueWithoutState>(pool, "QueueUserWorkItem", kMethodPublic, false, {callback});
}
} // namespace Internal
} // namespace Managed
