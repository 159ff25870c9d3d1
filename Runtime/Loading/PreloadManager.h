#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/PlatformSemaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class PreloadManagerOperation;

// The main-thread time slice of one step, in milliseconds, for a loading priority: 2, 4, 10, 4,
// 50 for 0 to 4, and 4 for anything else (negative values included).
int PreloadBudgetMilliseconds(int loadingPriority);

// The single queue of asynchronous loading work. The "VorlaPreload" thread performs operations in
// priority order (ties: first queued); the main thread integrates and finishes them strictly in
// the order the thread took them, one per step. The lock guards the two lists only and is never
// held while an operation works.
class PreloadManager
{
public:
    // The loading thread's stack. Sanitizers multiply frame sizes, so their builds get more.
    static constexpr size_t kThreadStackSize =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        1024 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        1024 * 1024;
#else
        128 * 1024;
#endif
#else
        128 * 1024;
#endif

    // What one main-thread step did with the first integrating operation.
    enum StepResult
    {
        kNothingToIntegrate,
        kStillIntegrating,
        kWaitingForThread,
        kActivationBlocked,
        kFinishedOne,
    };

    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Retains the operation and counts it for the thread; does not start the thread.
    void AddToQueue(PreloadManagerOperation* operation);
    void PlayerLoopUpdate();
    StepResult MainThreadStep(bool stopping);
    // Steps with the high priority until nothing is pending. Stops early, with a warning, when the
    // first operation waits for an activation that no code can allow while the main thread waits.
    void WaitForAllOperations();
    // A frame's loading step on a stepped clock, where loading takes no time: every operation queued
    // before the call is performed, integrated without a time budget and finished in order. Stops
    // quietly at the first operation whose activation is disallowed, once the loading thread has
    // done all it can, so what the frame sees never depends on how fast the thread ran. Operations
    // queued by the completion callbacks wait for the next call.
    void CompleteQueuedOperations();
    bool HasPendingOperations();
    // Finishes everything the thread took (activation or not), joins the thread and cancels what
    // was never taken: its clean-up runs, its callback never.
    void Stop();

    int GetLoadingPriority() const
    {
        return m_Thread.GetPriority();
    }

    void SetLoadingPriority(int priority)
    {
        m_Thread.SetPriority(priority);
    }

    bool IsThreadRunning() const
    {
        return m_Thread.IsRunning();
    }

    // On a stepped clock the loading thread takes only what CompleteQueuedOperations hands it, and
    // the player loop's update is that call; otherwise it takes work as soon as it is queued.
    void SetSteppedLoading(bool stepped);

    // For tests of the stepped clock's loading: the loading thread sleeps this long before each
    // operation it performs (0, the default, not at all).
    void SetPerformDelayForTesting(double seconds)
    {
        m_PerformDelaySeconds.store(seconds, std::memory_order_relaxed);
    }

private:
    static void* ThreadMain(void* userData);
    void StartThreadIfNeeded(bool stopping);
    PreloadManagerOperation* TakeNextOperation();
    // Performs the next operation the thread may take; false when there is none.
    bool RunNextOperation();
    StepResult Step(bool stopping, int budgetMilliseconds);
    // The loading thread can do nothing more for now: nothing queued and every taken operation
    // performed, or it waits for the main thread to finish the one it performed.
    bool ThreadIsParked();
    void ReleaseQueuedToThread(uint64_t limit);

    Thread m_Thread;
    PlatformSemaphore m_WorkSemaphore;
    PlatformSemaphore m_FinishedSemaphore;
    // Signalled by the loading thread whenever it takes or performs an operation and when it leaves
    // its loop, so that the main thread's waits wake as soon as there is something to do.
    PlatformSemaphore m_ProgressSemaphore;
    std::atomic<bool> m_ThreadLeftLoop{false};
    std::atomic<bool> m_ThreadAwaitsFinish{false};
    std::atomic<double> m_PerformDelaySeconds{0.0};
    // Counts the operations ever queued; each operation carries its place in the count.
    uint64_t m_QueuedCount = 0;
    // The thread takes no operation whose place lies past this.
    std::atomic<uint64_t> m_TakeLimit{UINT64_MAX};
    bool m_Stepped = false;
    Mutex m_Lock;
    dynamic_array<PreloadManagerOperation*> m_Queued;
    dynamic_array<PreloadManagerOperation*> m_Integrating;
};

// The process-wide manager, made on first use.
PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerPtr();
// Stops and deletes the manager (at quit).
void DestroyPreloadManager();
// Stops the manager when it exists.
void StopPreloadManager();
