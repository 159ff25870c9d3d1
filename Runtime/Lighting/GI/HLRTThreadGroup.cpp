/*
 * Runs GI work items on a fixed set of threads, one item per slot and batch. StartWorkers builds a
 * thread and a record for each slot, ExecuteBatch publishes an item in each record and signals go,
 * WorkerLoop runs it and signals done, and ExecuteBatch returns once every done has arrived.
 * Start, stop and batches use the worker array without a lock, so they must not overlap.
 */
#include "Runtime/Lighting/GI/HLRTThreadGroup.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <new>

namespace
{
bool RunEngineThread(Thread& thread, Thread::EntryFunction entry, void* userData)
{
    return thread.Run(entry, userData);
}

// Read once per StartWorkers, so a replacement affects the next start and not threads already
// running.
std::atomic<HLRTThreadGroup::ThreadStarter> g_ThreadStarter{&RunEngineThread};

// The worker threads' priority: between the lowest and the creation default.
constexpr int kWorkerPriority = Thread::kBelowNormalPriority;

// Null when the allocation fails. Objects made here must go through DeleteInGIMemory, which runs
// the destructor and frees under the same label.
template <class T>
T* NewInGIMemory()
{
    void* memory = VORLA_MALLOC(kMemGI, sizeof(T));
    return memory != nullptr ? new (memory) T() : nullptr;
}

template <class T>
void DeleteInGIMemory(T* object)
{
    if (object != nullptr)
    {
        object->~T();
        VORLA_FREE(kMemGI, object);
    }
}
} // namespace

HLRTThreadGroup* HLRTThreadGroup::Create(int32_t threadCount)
{
    if (threadCount < 1)
    {
        return nullptr;
    }
    void* memory = VORLA_MALLOC(kMemGI, sizeof(HLRTThreadGroup));
    return memory != nullptr ? new (memory) HLRTThreadGroup(threadCount) : nullptr;
}

HLRTThreadGroup::HLRTThreadGroup(int32_t threadCount)
    : m_ThreadCount(threadCount)
    , m_Threads(kMemGI)
    , m_Workers(kMemGI)
{
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    StopWorkers();
}

// Create used placement new on kMemGI memory, so destructor and free are called by hand; the
// pointer is dead afterwards.
void HLRTThreadGroup::Release()
{
    this->~HLRTThreadGroup();
    VORLA_FREE(kMemGI, this);
}

void HLRTThreadGroup::SetThreadStarterForTests(ThreadStarter starter)
{
    g_ThreadStarter.store(starter != nullptr ? starter : &RunEngineThread);
}

void HLRTThreadGroup::ResetSemaphore(PlatformSemaphore& semaphore)
{
    semaphore.Destroy();
    semaphore.Create();
}

void HLRTThreadGroup::StartWorkers()
{
    StopWorkers();
    m_Threads.resize_initialized(size_t(m_ThreadCount), nullptr);
    m_Workers.resize_initialized(size_t(m_ThreadCount), nullptr);
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        m_Threads[size_t(i)] = NewInGIMemory<Thread>();
        m_Workers[size_t(i)] = NewInGIMemory<WorkerRecord>();
    }
    LogToConsole("Setting up %d worker threads for VorlaGI.\n", m_ThreadCount);
    const ThreadStarter start = g_ThreadStarter.load();
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        WorkerRecord* worker = m_Workers[size_t(i)];
        Thread* thread = m_Threads[size_t(i)];
        if (worker == nullptr || thread == nullptr)
        {
            // The slot stays without a started thread, and ExecuteBatch then runs its item itself.
            continue;
        }
        worker->item.store(nullptr);
        worker->thread = thread;
        ResetSemaphore(worker->go);
        thread->SetName("VorlaGIWorker");
        // Set here, before the thread runs, and applied as it starts: the engine's thread writes its
        // handle after the system thread began, so a thread must not change its own priority then.
        thread->SetPriority(kWorkerPriority);
        worker->started = start(*thread, &WorkerLoop, worker);
    }
}

void HLRTThreadGroup::StopWorkers()
{
    for (WorkerRecord* worker : m_Workers)
    {
        if (worker != nullptr && worker->thread != nullptr && worker->started)
        {
            // The flag is up before the worker wakes, so it leaves without looking at its item.
            worker->thread->SignalQuit();
            worker->go.Signal();
            // Joined before anything is freed: the loop still uses both its Thread and its record
            // while leaving.
            worker->thread->WaitForExit(true);
        }
    }
    for (Thread*& thread : m_Threads)
    {
        DeleteInGIMemory(thread);
        thread = nullptr;
    }
    for (WorkerRecord*& worker : m_Workers)
    {
        DeleteInGIMemory(worker);
        worker = nullptr;
    }
}

bool HLRTThreadGroup::IsWorkerRunning(int32_t index) const
{
    return index >= 0 && size_t(index) < m_Workers.size() && m_Workers[size_t(index)] != nullptr &&
           m_Workers[size_t(index)]->started;
}

// `items` must hold one entry per slot. With 4 slots of which number 2 failed to start, items 0, 1
// and 3 are signalled first, item 2 runs here while they work, and the last loop waits for three
// signals.
void HLRTThreadGroup::ExecuteBatch(const VorlaGI::WorkItem* items)
{
    const size_t count = m_Workers.size();
    for (size_t i = 0; i < count; ++i)
    {
        WorkerRecord* worker = m_Workers[i];
        if (worker != nullptr && worker->started)
        {
            worker->item.store(&items[i], std::memory_order_release);
            // Must come before go: a worker could finish at once, and a later reset would wipe its
            // done signal and leave the wait below hanging.
            ResetSemaphore(worker->done);
            worker->go.Signal();
        }
    }
    for (size_t i = 0; i < count; ++i)
    {
        WorkerRecord* worker = m_Workers[i];
        if (worker == nullptr || !worker->started)
        {
            VorlaGI::RunWorkItem(items[i]);
        }
    }
    for (size_t i = 0; i < count; ++i)
    {
        WorkerRecord* worker = m_Workers[i];
        if (worker != nullptr && worker->started)
        {
            worker->done.WaitForSignal();
        }
    }
}

void* HLRTThreadGroup::WorkerLoop(void* userData)
{
    WorkerRecord& worker = *static_cast<WorkerRecord*>(userData);
    LogToConsole("  Thread -> id: %lx -> priority: %d \n", static_cast<unsigned long>(GetCurrentThreadID()),
                 worker.thread->GetPriority());
    while (!worker.thread->IsQuitSignaled())
    {
        worker.go.WaitForSignal();
        if (worker.thread->IsQuitSignaled())
        {
            break;
        }
        if (const VorlaGI::WorkItem* item = worker.item.load(std::memory_order_acquire))
        {
            VorlaGI::RunWorkItem(*item);
        }
        worker.item.store(nullptr, std::memory_order_relaxed);
        // Reset before done is signalled: the submitter may signal go for the next batch right
        // after, and a reset then would lose it.
        ResetSemaphore(worker.go);
        worker.done.Signal();
    }
    return nullptr;
}
