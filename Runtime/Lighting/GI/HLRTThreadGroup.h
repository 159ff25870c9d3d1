#pragma once

// The engine threads the GI kit runs its task batches on: a fixed number of workers, each waiting
// on its own go semaphore for one work item of a batch and signalling its done semaphore after it.
// The kit starts and stops the workers and hands over the batches; the submitting thread blocks
// until every worker of a batch is done, so batches never overlap.
#include "Platform/GIKit/ThreadGroup.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/PlatformSemaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstdint>

class HLRTThreadGroup final : public VorlaGI::IThreadGroup
{
public:
    // Starts a thread; the engine's Thread::Run unless a test puts its own in place.
    using ThreadStarter = bool (*)(Thread& thread, Thread::EntryFunction entry, void* userData);

    // Engine memory, no thread started; null for a count below 1.
    static HLRTThreadGroup* Create(int32_t threadCount);

    void Release() override;
    // Stops the workers there are, then starts the count anew.
    void StartWorkers() override;
    // Wakes every worker with its quit flag raised and joins it; the workers then go.
    void StopWorkers() override;

    int32_t GetThreadCount() const override { return m_ThreadCount; }

    // Item i goes to worker i. A worker whose thread did not start never gets one: its item runs
    // here, on the submitting thread, so the batch still completes.
    void ExecuteBatch(const VorlaGI::WorkItem* items) override;

    // Whether worker `index` has a running thread.
    bool IsWorkerRunning(int32_t index) const;
    // Null restores the engine's.
    static void SetThreadStarterForTests(ThreadStarter starter);

private:
    struct WorkerRecord
    {
        Thread* thread = nullptr;
        std::atomic<const VorlaGI::WorkItem*> item{nullptr};
        PlatformSemaphore go;
        PlatformSemaphore done;
        bool started = false;
    };

    explicit HLRTThreadGroup(int32_t threadCount);
    ~HLRTThreadGroup() override;

    static void* WorkerLoop(void* userData);
    static void ResetSemaphore(PlatformSemaphore& semaphore);

    int32_t m_ThreadCount;
    dynamic_array<Thread*> m_Threads;
    dynamic_array<WorkerRecord*> m_Workers;
};
