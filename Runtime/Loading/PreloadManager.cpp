/*
 * Runs queued operations on one background thread and finishes them on the main thread. The thread
 * moves an operation from m_Queued to m_Integrating, performs it and marks it performed; Step
 * integrates the front one within a budget and then finishes and releases it. m_Lock guards both
 * lists and the sequence counter, but is not held while an operation performs, integrates or
 * finishes. The work semaphore wakes the thread, the progress semaphore wakes a waiting main
 * thread, and the finished semaphore frees a thread that had to wait for the finish.
 */
#include "Runtime/Loading/PreloadManager.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/LoadingBackend.h"
#include "Runtime/Serialize/MachTimebase.h"

#include <atomic>
#include <climits>
#include <cstdint>

namespace
{
// The longest pauses of the waiting loops, which wake early on the loading thread's progress.
constexpr double kProgressWaitSeconds = 0.011;
constexpr double kStopWaitSeconds = 0.010;
// The loading thread takes operations up to this place in the queue order: all of them.
constexpr uint64_t kTakeEverything = UINT64_MAX;
} // namespace

int PreloadBudgetMilliseconds(int loadingPriority)
{
    static constexpr int kBudgets[] = {2, 4, 10, 4, 50};
    // A negative priority turns into a huge unsigned index and so falls outside the table.
    // Priority 4 gives 50 ms, while -1 and 5 both give 4 ms.
    const unsigned index = static_cast<unsigned>(loadingPriority);
    return index < sizeof(kBudgets) / sizeof(kBudgets[0]) ? kBudgets[index] : 4;
}

PreloadManager::PreloadManager()
    : m_Queued(kMemManager)
    , m_Integrating(kMemManager)
{
    m_Thread.SetName("VorlaPreload");
    m_Thread.SetPriority(Thread::kBelowNormalPriority);
}

PreloadManager::~PreloadManager()
{
    Stop();
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    ScopedMutexLock lock(m_Lock);
    // The queue holds its own reference, dropped by Step after the finish or by Stop for an
    // operation that was never taken.
    operation->Retain();
    // Sequences start at 1 and grow by one under the lock, so m_QueuedCount is also the sequence
    // of the newest operation.
    operation->SetQueueSequence(++m_QueuedCount);
    m_Queued.push_back(operation);
    m_WorkSemaphore.Signal();
}

void PreloadManager::SetSteppedLoading(bool stepped)
{
    ScopedMutexLock lock(m_Lock);
    m_Stepped = stepped;
    // Switching stepping on with 3 operations queued so far sets the limit to 3: those may still
    // run, while a fourth waits until it is released.
    m_TakeLimit.store(stepped ? m_QueuedCount : kTakeEverything, std::memory_order_release);
    m_WorkSemaphore.Signal();
}

void PreloadManager::ReleaseQueuedToThread(uint64_t limit)
{
    m_TakeLimit.store(limit, std::memory_order_release);
    // The signal sent when a held-back operation was queued may already be used up, so the thread
    // has to be woken again after the limit rises.
    m_WorkSemaphore.Signal();
}

void PreloadManager::PlayerLoopUpdate()
{
    if (m_Stepped)
    {
        CompleteQueuedOperations();
        return;
    }
    bool immediate = false;
    {
        ScopedMutexLock lock(m_Lock);
        for (PreloadManagerOperation* operation : m_Queued)
        {
            // A single operation that asks for it makes the main thread wait for all of them,
            // because the ones ahead must finish first.
            immediate = immediate || operation->RequiresImmediateCompletion();
        }
        for (PreloadManagerOperation* operation : m_Integrating)
        {
            immediate = immediate || operation->RequiresImmediateCompletion();
        }
    }
    if (immediate)
    {
        WaitForAllOperations();
    }
    else
    {
        MainThreadStep(false);
    }
}

// The thread starts with the first step that finds something queued, not when an operation is
// added.
void PreloadManager::StartThreadIfNeeded(bool stopping)
{
    if (stopping || m_Thread.IsRunning())
    {
        return;
    }
    {
        ScopedMutexLock lock(m_Lock);
        if (m_Queued.empty())
        {
            return;
        }
    }
    // An earlier run may have left this set. It is cleared before the start, or Stop would take
    // the new thread for one that has already left.
    m_ThreadLeftLoop.store(false, std::memory_order_release);
    m_Thread.Run(&PreloadManager::ThreadMain, this, kThreadStackSize, 1);
}

void* PreloadManager::ThreadMain(void* userData)
{
    PreloadManager& manager = *static_cast<PreloadManager*>(userData);
    for (;;)
    {
        manager.m_WorkSemaphore.WaitForSignal();
        // One signal may stand for several operations: a stepped run releases them together.
        while (!manager.m_Thread.IsQuitSignaled() && manager.RunNextOperation())
        {
        }
        if (manager.m_Thread.IsQuitSignaled())
        {
            break;
        }
    }
    // Set before the signal, so that Stop, once woken, finds the flag in place.
    manager.m_ThreadLeftLoop.store(true, std::memory_order_release);
    manager.m_ProgressSemaphore.Signal();
    return nullptr;
}

PreloadManagerOperation* PreloadManager::TakeNextOperation()
{
    ScopedMutexLock lock(m_Lock);
    const uint64_t limit = m_TakeLimit.load(std::memory_order_acquire);
    // The list size stands for no choice yet, which lets the first operation within the limit win
    // whatever its priority.
    size_t chosen = m_Queued.size();
    int best = INT_MIN;
    for (size_t i = 0; i < m_Queued.size(); ++i)
    {
        const int priority = m_Queued[i]->GetPriority();
        // The strict comparison keeps the queue order among equals: priorities 0, 2, 2 choose the
        // second entry, not the third.
        if (m_Queued[i]->GetQueueSequence() <= limit && (chosen == m_Queued.size() || priority > best))
        {
            best = priority;
            chosen = i;
        }
    }
    if (chosen == m_Queued.size())
    {
        return nullptr;
    }
    PreloadManagerOperation* operation = m_Queued[chosen];
    m_Queued.erase(m_Queued.begin() + chosen);
    // Both lists change under the same lock, so HasPendingOperations cannot miss an operation on
    // its way from one to the other.
    m_Integrating.push_back(operation);
    // Wakes the main thread already now, since it can integrate results while the operation is
    // still being performed.
    m_ProgressSemaphore.Signal();
    return operation;
}

bool PreloadManager::RunNextOperation()
{
    PreloadManagerOperation* operation = TakeNextOperation();
    if (operation == nullptr)
    {
        return false;
    }
    if (const double delay = m_PerformDelaySeconds.load(std::memory_order_relaxed); delay > 0.0)
    {
        ThreadSleep(delay);
    }
    operation->Perform();
    // Asked before the status changes, because the operation may no longer exist afterwards.
    const bool mayContinue = operation->ThreadMayContinueBeforeFinish();
    if (!mayContinue)
    {
        // Before the status: a main thread that sees the operation performed then sees this too.
        m_ThreadAwaitsFinish.store(true, std::memory_order_release);
    }
    // The operation may be finished and released by the main thread from here on.
    operation->SetStatus(PreloadManagerOperation::kPerformed);
    m_ProgressSemaphore.Signal();
    if (!mayContinue)
    {
        // The main thread clears the flag as it signals.
        m_FinishedSemaphore.WaitForSignal();
    }
    return true;
}

PreloadManager::StepResult PreloadManager::MainThreadStep(bool stopping)
{
    // The budget follows the thread's current priority, so the raise in WaitForAllOperations also
    // decides which budget its steps get.
    return Step(stopping, PreloadBudgetMilliseconds(m_Thread.GetPriority()));
}

PreloadManager::StepResult PreloadManager::Step(bool stopping, int budgetMilliseconds)
{
    StartThreadIfNeeded(stopping);

    LoadingHooks& hooks = GetLoadingHooks();
    if (hooks.uploadPendingTextures != nullptr)
    {
        hooks.uploadPendingTextures();
    }
    if (hooks.proceduralSystemExists != nullptr && hooks.proceduralSystemExists() &&
        hooks.proceduralGenerationPending != nullptr && hooks.proceduralGenerationPending() &&
        hooks.updateProceduralTextures != nullptr)
    {
        hooks.updateProceduralTextures(stopping);
    }

    PreloadManagerOperation* operation = nullptr;
    {
        ScopedMutexLock lock(m_Lock);
        if (m_Integrating.empty())
        {
            return kNothingToIntegrate;
        }
        // Only the front operation is worked on, so operations finish in the order in which the
        // thread took them.
        operation = m_Integrating[0];
    }

    // Read before integrating. If it were read afterwards, the thread could push its last objects
    // and set the status just after the queue was found empty, and the operation would finish with
    // objects left over.
    const PreloadManagerOperation::Status status = operation->GetStatus();
    const uint64_t start = MachAbsoluteTime();
    const bool integrated = operation->IntegrateWithinBudget(budgetMilliseconds);
    operation->AddIntegrationTime(MachAbsoluteTime() - start);
    if (!integrated)
    {
        return kStillIntegrating;
    }
    const bool activationAllowed = operation->GetActivationAllowed();
    if (status != PreloadManagerOperation::kPerformed)
    {
        return kWaitingForThread;
    }
    // While stopping, a disallowed activation no longer counts; otherwise the loop in Stop would
    // not end.
    if (!activationAllowed && !stopping)
    {
        return kActivationBlocked;
    }

    {
        ScopedMutexLock lock(m_Lock);
        // The front is still the same operation, as the thread only appends. The lock is given up
        // before the finish, so code run from there can queue new operations.
        m_Integrating.erase(m_Integrating.begin());
    }
    operation->FinishOnMainThread();
    if (!operation->ThreadMayContinueBeforeFinish())
    {
        // Cleared before the signal: once released, the thread may set the flag again for its next
        // operation, and a later clear would wipe that out.
        m_ThreadAwaitsFinish.store(false, std::memory_order_release);
        m_FinishedSemaphore.Signal();
    }
    operation->SetStatus(PreloadManagerOperation::kDone);
    operation->InvokeCompletionCallback();
    // Drops the queue's reference. This comes last because the calls above still use the
    // operation, which may be destroyed here.
    operation->Release();
    return kFinishedOne;
}

void PreloadManager::CompleteQueuedOperations()
{
    uint64_t last = 0;
    {
        ScopedMutexLock lock(m_Lock);
        // The goal is fixed on entry. If 5 operations have been queued and a completion callback
        // adds a sixth, the loop still returns once the first 5 are gone.
        last = m_QueuedCount;
    }
    ReleaseQueuedToThread(m_Stepped ? last : kTakeEverything);
    for (;;)
    {
        PreloadManagerOperation* first = nullptr;
        bool pending = false;
        {
            ScopedMutexLock lock(m_Lock);
            for (PreloadManagerOperation* operation : m_Integrating)
            {
                pending = pending || operation->GetQueueSequence() <= last;
            }
            for (PreloadManagerOperation* operation : m_Queued)
            {
                pending = pending || operation->GetQueueSequence() <= last;
            }
            first = m_Integrating.empty() ? nullptr : m_Integrating[0];
        }
        if (!pending)
        {
            return;
        }
        // Read before the step, which may finish and release the operation.
        const bool performed = first != nullptr && first->GetStatus() == PreloadManagerOperation::kPerformed;
        const StepResult step = Step(false, INT_MAX);
        // Leftover integration repeats at once only if the thread was done with the operation.
        // Otherwise the queue may just be waiting for more reads, and repeating would spin.
        if (step == kFinishedOne || (step == kStillIntegrating && performed))
        {
            continue;
        }
        // A blocked activation does not end the loop while the thread can still read other
        // operations; it ends when no more progress is possible without the activation.
        if (step == kActivationBlocked && ThreadIsParked())
        {
            return;
        }
        // The loading thread has the work: wait for its next step.
        m_ProgressSemaphore.TimedWaitForSignal(kProgressWaitSeconds);
    }
}

// True when the thread cannot go on by itself: it waits for an operation to finish, or nothing
// within the limit is queued and everything taken has been performed.
bool PreloadManager::ThreadIsParked()
{
    if (m_ThreadAwaitsFinish.load(std::memory_order_acquire))
    {
        return true;
    }
    ScopedMutexLock lock(m_Lock);
    const uint64_t limit = m_TakeLimit.load(std::memory_order_acquire);
    for (PreloadManagerOperation* operation : m_Queued)
    {
        if (operation->GetQueueSequence() <= limit)
        {
            return false;
        }
    }
    for (PreloadManagerOperation* operation : m_Integrating)
    {
        if (operation->GetStatus() != PreloadManagerOperation::kPerformed)
        {
            return false;
        }
    }
    return true;
}

void PreloadManager::WaitForAllOperations()
{
    // Whatever a stepped run has held back is wanted now as well.
    ReleaseQueuedToThread(kTakeEverything);
    const int remembered = m_Thread.GetPriority();
    // The thread gets a higher priority because the main thread does little but wait for it here;
    // the old value is restored after the loop, also when the wait is given up.
    m_Thread.SetPriority(Thread::kHighPriority);
    while (HasPendingOperations())
    {
        const StepResult step = MainThreadStep(false);
        // Script code that could allow the activation cannot run while the main thread waits
        // here, so such an operation would hold the wait for ever.
        if (step == kActivationBlocked)
        {
            WarningString("Stopped waiting for the loading operations: the next one to finish has its activation "
                          "disallowed. The queued operations go on in later frames.");
            break;
        }
        // Integration left over from the budget and the next operation go on at once. Otherwise the
        // loading thread has the work: wait for its next step, at most the 11 ms of a polled wait
        // (an operation may integrate results while the thread still performs it).
        if (step != kStillIntegrating && step != kFinishedOne)
        {
            m_ProgressSemaphore.TimedWaitForSignal(kProgressWaitSeconds);
        }
    }
    m_Thread.SetPriority(remembered);
    if (m_Stepped)
    {
        ScopedMutexLock lock(m_Lock);
        // Back in stepped mode, everything queued up to now stays released and only later
        // operations are held.
        m_TakeLimit.store(m_QueuedCount, std::memory_order_release);
    }
}

bool PreloadManager::HasPendingOperations()
{
    ScopedMutexLock lock(m_Lock);
    return !m_Queued.empty() || !m_Integrating.empty();
}

void PreloadManager::Stop()
{
    m_Thread.SignalQuit();
    // The quit request comes first, so a thread woken from its wait sees it and leaves its loop.
    m_WorkSemaphore.Signal();
    for (;;)
    {
        bool integrating = false;
        {
            ScopedMutexLock lock(m_Lock);
            integrating = !m_Integrating.empty();
        }
        // A thread that has left its loop takes nothing more: joining it cannot wait on the main thread.
        const bool threadDone = !m_Thread.IsRunning() || m_ThreadLeftLoop.load(std::memory_order_acquire);
        if (threadDone && !integrating)
        {
            break;
        }
        // Stepping goes on because the thread may be blocked until an operation finishes on this
        // thread; joining it straight away would leave both waiting for each other.
        MainThreadStep(true);
        m_ProgressSemaphore.TimedWaitForSignal(kStopWaitSeconds);
    }
    m_Thread.WaitForExit(true);
    // Signals left over from this run would otherwise wake a later one without cause, since a
    // later step can start the thread again.
    m_WorkSemaphore.Reset();
    m_ProgressSemaphore.Reset();

    ScopedMutexLock lock(m_Lock);
    for (PreloadManagerOperation* operation : m_Queued)
    {
        // These operations were never performed, so their callbacks are cancelled before the
        // queue's reference is dropped.
        operation->CancelCompletionCallback();
        operation->Release();
    }
    m_Queued.clear();
}

namespace
{
PreloadManager* g_PreloadManager = nullptr;
} // namespace

PreloadManager& GetPreloadManager()
{
    // Created on first use and without a lock, so the first call must not race with another.
    if (g_PreloadManager == nullptr)
    {
        g_PreloadManager = new PreloadManager();
    }
    return *g_PreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
    // Unlike GetPreloadManager, this creates nothing and returns null before the first use or
    // after the destruction.
    return g_PreloadManager;
}

void DestroyPreloadManager()
{
    delete g_PreloadManager; // the destructor stops it
    g_PreloadManager = nullptr;
}

void StopPreloadManager()
{
    if (g_PreloadManager != nullptr)
    {
        // The manager itself stays usable: operations queued later start the thread again at the
        // next step.
        g_PreloadManager->Stop();
    }
}
