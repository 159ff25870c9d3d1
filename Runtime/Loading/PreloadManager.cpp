#include "Runtime/Loading/PreloadManager.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/LoadingBackend.h"
#include "Runtime/Serialize/MachTimebase.h"

#include <atomic>

namespace
{
// The longest pauses of the waiting loops, which wake early on the loading thread's progress.
constexpr double kProgressWaitSeconds = 0.011;
constexpr double kStopWaitSeconds = 0.010;
} // namespace

int PreloadBudgetMilliseconds(int loadingPriority)
{
    static constexpr int kBudgets[] = {2, 4, 10, 4, 50};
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
    operation->Retain();
    m_Queued.push_back(operation);
    m_WorkSemaphore.Signal();
}

void PreloadManager::PlayerLoopUpdate()
{
    bool immediate = false;
    {
        ScopedMutexLock lock(m_Lock);
        for (PreloadManagerOperation* operation : m_Queued)
        {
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
    m_ThreadLeftLoop.store(false, std::memory_order_release);
    m_Thread.Run(&PreloadManager::ThreadMain, this, kThreadStackSize, 1);
}

void* PreloadManager::ThreadMain(void* userData)
{
    PreloadManager& manager = *static_cast<PreloadManager*>(userData);
    for (;;)
    {
        manager.m_WorkSemaphore.WaitForSignal();
        if (manager.m_Thread.IsQuitSignaled())
        {
            break;
        }
        manager.RunNextOperation();
    }
    manager.m_ThreadLeftLoop.store(true, std::memory_order_release);
    manager.m_ProgressSemaphore.Signal();
    return nullptr;
}

PreloadManagerOperation* PreloadManager::TakeNextOperation()
{
    ScopedMutexLock lock(m_Lock);
    if (m_Queued.empty())
    {
        return nullptr;
    }
    size_t chosen = 0;
    int best = m_Queued[0]->GetPriority();
    for (size_t i = 1; i < m_Queued.size(); ++i)
    {
        const int priority = m_Queued[i]->GetPriority();
        if (priority > best)
        {
            best = priority;
            chosen = i;
        }
    }
    PreloadManagerOperation* operation = m_Queued[chosen];
    m_Queued.erase(m_Queued.begin() + chosen);
    m_Integrating.push_back(operation);
    m_ProgressSemaphore.Signal();
    return operation;
}

void PreloadManager::RunNextOperation()
{
    PreloadManagerOperation* operation = TakeNextOperation();
    if (operation == nullptr)
    {
        return;
    }
    operation->Perform();
    const bool mayContinue = operation->ThreadMayContinueBeforeFinish();
    // The operation may be finished and released by the main thread from here on.
    operation->SetStatus(PreloadManagerOperation::kPerformed);
    m_ProgressSemaphore.Signal();
    if (!mayContinue)
    {
        m_FinishedSemaphore.WaitForSignal();
    }
}

PreloadManager::StepResult PreloadManager::MainThreadStep(bool stopping)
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
        operation = m_Integrating[0];
    }

    const PreloadManagerOperation::Status status = operation->GetStatus();
    const uint64_t start = MachAbsoluteTime();
    const bool integrated = operation->IntegrateWithinBudget(PreloadBudgetMilliseconds(m_Thread.GetPriority()));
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
    if (!activationAllowed && !stopping)
    {
        return kActivationBlocked;
    }

    {
        ScopedMutexLock lock(m_Lock);
        m_Integrating.erase(m_Integrating.begin());
    }
    operation->FinishOnMainThread();
    if (!operation->ThreadMayContinueBeforeFinish())
    {
        m_FinishedSemaphore.Signal();
    }
    operation->SetStatus(PreloadManagerOperation::kDone);
    operation->InvokeCompletionCallback();
    operation->Release();
    return kFinishedOne;
}

void PreloadManager::WaitForAllOperations()
{
    const int remembered = m_Thread.GetPriority();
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
}

bool PreloadManager::HasPendingOperations()
{
    ScopedMutexLock lock(m_Lock);
    return !m_Queued.empty() || !m_Integrating.empty();
}

void PreloadManager::Stop()
{
    m_Thread.SignalQuit();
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
        MainThreadStep(true);
        m_ProgressSemaphore.TimedWaitForSignal(kStopWaitSeconds);
    }
    m_Thread.WaitForExit(true);
    m_WorkSemaphore.Reset();
    m_ProgressSemaphore.Reset();

    ScopedMutexLock lock(m_Lock);
    for (PreloadManagerOperation* operation : m_Queued)
    {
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
    if (g_PreloadManager == nullptr)
    {
        g_PreloadManager = new PreloadManager();
    }
    return *g_PreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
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
        g_PreloadManager->Stop();
    }
}
