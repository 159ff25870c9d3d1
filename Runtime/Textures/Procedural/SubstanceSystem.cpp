/*
 * Runs procedural texture generation between the main thread and one low-priority worker. A
 * material is first linked to get an engine handle, then its job moves from the pending list to
 * the processing queue, becomes the current job while it renders, and ends in the integration
 * queue, from which Integrate uploads the pixels. Lists have their own locks, and the emptiness
 * checks visit them in the order jobs travel, so a job moving on is met further along. The engine
 * calls back through static functions that find the system by a global pointer and the render by
 * its current job. Start-up and shutdown hooks create the system and tie it to loading and the
 * player loop.
 */
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Loading/LoadingBackend.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/PlayerServices.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralComputation.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "Runtime/Textures/Procedural/SubstanceLinking.h"
#include "Runtime/Time/TimeManager.h"

#include <algorithm>
#include <cstring>

namespace
{
// These globals are atomic because the worker and the engine's callbacks read them while another
// thread may set them. A null link, compute or texture input entry selects the built-in function
// at the point of use.
std::atomic<const SubstanceKit*> g_Kit{nullptr};
SubstanceSystem* g_System = nullptr;
std::atomic<SubstanceLinkEntry> g_LinkEntry{nullptr};
std::atomic<SubstanceComputeEntry> g_ComputeEntry{nullptr};
std::atomic<SubstanceTextureInputEntry> g_TextureInputEntry{nullptr};
std::atomic<int> g_ProcessorCountForTests{0};
std::atomic<SubstanceRemovalWaitHook> g_RemovalWaitHook{nullptr};
std::atomic<SubstanceAllocator> g_Allocator{&MemAllocLabelledWithOptions};

constexpr uint64_t kMiB = 1024ull * 1024ull;

// A count of 0 or below falls through to the real processor count, so a test value of 4 yields 4
// and 0 yields the machine's own.
int ProcessorCount()
{
    int count = g_ProcessorCountForTests.load(std::memory_order_relaxed);
    return count > 0 ? count : GetProcessorCount();
}

const SubstanceKit* Kit()
{
    return g_Kit.load(std::memory_order_acquire);
}

bool Compute(ProceduralMaterial& material, SubstanceJob& job)
{
    return material.StartComputation(job);
}

// Signals only on the change from 0 to 1, so many requests before the worker finishes its round
// leave a single signal in the semaphore. The worker puts the flag back to 0 itself.
void WakeOnce(std::atomic<int32_t>& pending, PlatformSemaphore& semaphore)
{
    int32_t expected = 0;
    if (pending.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        semaphore.Signal();
}
} // namespace

const SubstanceKit* GetSubstanceKit()
{
    return Kit();
}

// The constructor makes the engine context from the kit set at that moment, so the kit has to be
// set before CreateSubstanceSystem for there to be a context. The previous kit is returned so that
// a caller can put it back.
const SubstanceKit* SetSubstanceKit(const SubstanceKit* kit)
{
    return g_Kit.exchange(kit, std::memory_order_acq_rel);
}

SubstanceSystem* GetSubstanceSystemInstance()
{
    return g_System;
}

// The worker loads the link entry at each link step and the compute entry at each job, so a change
// takes effect from the next one and does not disturb one already running.
void SetSubstanceEntries(SubstanceLinkEntry link, SubstanceComputeEntry compute)
{
    g_LinkEntry.store(link, std::memory_order_release);
    g_ComputeEntry.store(compute, std::memory_order_release);
}

void SetSubstanceTextureInputEntry(SubstanceTextureInputEntry entry)
{
    g_TextureInputEntry.store(entry, std::memory_order_release);
}

void SetSubstanceProcessorCountForTests(int count)
{
    g_ProcessorCountForTests.store(count, std::memory_order_relaxed);
}

void SetSubstanceRemovalWaitHookForTests(SubstanceRemovalWaitHook hook)
{
    g_RemovalWaitHook.store(hook, std::memory_order_release);
}

// OnFree releases through MemFreeLabelled whatever is set here, so a replacement has to return
// blocks which that function can free.
SubstanceAllocator SetSubstanceAllocatorForTests(SubstanceAllocator allocator)
{
    return g_Allocator.exchange(allocator != nullptr ? allocator : &MemAllocLabelledWithOptions,
                                std::memory_order_acq_rel);
}

void CreateSubstanceSystem()
{
    if (g_System != nullptr)
        return;
    // The global pointer stays null until the constructor has returned. Callbacks that need the
    // system test for null and return without doing anything.
    g_System = new SubstanceSystem();
    SetSubstanceSystem(g_System);
}

void DestroySubstanceSystem()
{
    if (g_System == nullptr)
        return;
    // The interface pointer is withdrawn first so that new callers no longer find the system. The
    // file's own pointer is cleared only after the delete, because the destructor waits for the
    // worker, and a render still finishing there reaches the system through it.
    SetSubstanceSystem(nullptr);
    delete g_System;
    g_System = nullptr;
}

// Without a kit, or when the kit gives no context, the context stays null and no callbacks are
// set, but the worker still starts.
SubstanceSystem::SubstanceSystem()
{
    if (const SubstanceKit* kit = Kit())
    {
        kit->contextInit(&m_Context, this, kSubstanceEngineVersion, 0);
        if (m_Context != nullptr)
        {
            m_OutputCallback = &SubstanceSystem::OnOutputCompleted;
            kit->contextSetCallback(m_Context, kSubstanceCallbackOutputCompleted,
                                    reinterpret_cast<void*>(m_OutputCallback));
            kit->contextSetCallback(m_Context, kSubstanceCallbackBudgetExceeded,
                                    reinterpret_cast<void*>(&SubstanceSystem::OnBudgetExceeded));
            kit->contextSetCallback(m_Context, kSubstanceCallbackMalloc,
                                    reinterpret_cast<void*>(&SubstanceSystem::OnMalloc));
            kit->contextSetCallback(m_Context, kSubstanceCallbackFree,
                                    reinterpret_cast<void*>(&SubstanceSystem::OnFree));
            kit->contextSetCallback(m_Context, kSubstanceCallbackInputImageLock,
                                    reinterpret_cast<void*>(&SubstanceSystem::OnInputImageLock));
            kit->contextSetCallback(m_Context, kSubstanceCallbackInputImageUnlock,
                                    reinterpret_cast<void*>(&SubstanceSystem::OnInputImageUnlock));
        }
    }
    // The worker starts in the constructor's body, after every member is built, because its loop
    // uses the semaphore, the locks and the lists at once.
    m_Worker.SetName("VorlaSubstanceThread");
    m_Worker.Run(&SubstanceSystem::WorkerEntry, this, 0, -1);
    m_Worker.SetPriority(Thread::kLowPriority);
}

SubstanceSystem::~SubstanceSystem()
{
    // The quit mark has to come before the signal. This signal does not raise the wake flag, so a
    // worker that woke without seeing the quit mark would run its round and then spin, waiting to
    // lower a flag that nobody raised.
    m_Worker.SignalQuit();
    m_WakeSemaphore.Signal();
    m_Worker.WaitForExit(false);
    const SubstanceKit* kit = Kit();
    // Released after the worker has ended, since a render may use the context until then. The
    // lists below are emptied without locks for the same reason: the worker can no longer touch
    // them.
    if (m_Context != nullptr && kit != nullptr)
        kit->contextRelease(m_Context);
    for (std::list<SubstanceJob*>* jobs : {&m_PendingList, &m_ProcessingQueue, &m_IntegrationQueue})
    {
        for (SubstanceJob* job : *jobs)
            FreeJob(job, true);
        jobs->clear();
    }
}

void* SubstanceSystem::WorkerEntry(void* argument)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(argument);
    while (!system.m_Worker.IsQuitSignaled())
    {
        system.m_WakeSemaphore.WaitForSignal();
        if (system.m_Worker.IsQuitSignaled())
            break;
        // A fixed number of steps per signal. ProcessOne returns quickly when there is nothing to
        // do, and work left after 40 steps is picked up when the next integration step finds it
        // and signals again.
        for (int i = 0; i < kJobsPerWakeUp; ++i)
            system.ProcessOne();
        int32_t expected = 1;
        // The weak exchange may fail without cause, and a failure overwrites the expected value,
        // so it is set to 1 again before another try.
        while (!system.m_WakePending.compare_exchange_weak(expected, 0, std::memory_order_acq_rel))
            expected = 1;
        // After the wake flag is down, so a waiter that sees this step can wake the worker again.
        system.NoteProgress();
    }
    return nullptr;
}

// A null result means the material has no engine handle yet. The queueing methods use that as
// their test for a material that still has to be linked.
SubstanceHandle* SubstanceSystem::HandleOf(const ProceduralMaterial& material)
{
    SubstanceEngineData* data = material.GetEngineData();
    return data != nullptr ? static_cast<SubstanceHandle*>(data->engineHandle) : nullptr;
}

// A job owns its output pixels, while the material and textures it points to belong to others and
// are left alone.
void SubstanceSystem::FreeJob(SubstanceJob* job, bool freePixels)
{
    if (job == nullptr)
        return;
    if (freePixels)
    {
        for (auto& entry : job->outputs)
            MemFreeLabelled(entry.second.pixels, kMemSubstance);
    }
    delete job;
}

// Takes no lock itself: the caller must hold the lock of the list it passes, and keep it for as
// long as it uses the job found.
SubstanceJob* SubstanceSystem::FindJob(std::list<SubstanceJob*>& jobs, const ProceduralMaterial& material)
{
    for (SubstanceJob* job : jobs)
    {
        if (job->material == &material)
            return job;
    }
    return nullptr;
}

void SubstanceSystem::LinkPending()
{
    {
        // A first look that avoids waiting for the step lock when there is nothing to link, which
        // is the usual case in a worker round.
        ScopedMutexLock linkLock(m_LinkListLock);
        if (m_LinkList.empty())
            return;
    }
    // Taken before the list lock, the order the removal methods follow too, so the two cannot
    // deadlock. The list is read again afterwards because a removal may have emptied it while this
    // thread waited.
    ScopedMutexLock stepLock(m_LinkStepLock);
    std::vector<ProceduralMaterial*> copy;
    {
        ScopedMutexLock linkLock(m_LinkListLock);
        copy = m_LinkList;
    }
    if (copy.empty())
        return;
    // The list lock is not held during the link, so other threads can add materials meanwhile.
    // Those are not in the copy and wait for the next step. A removal waits on the step lock, so
    // the copied materials stay valid.
    SubstanceLinkEntry link = g_LinkEntry.load(std::memory_order_acquire);
    (link != nullptr ? link : &PackSubstances)(copy);
    for (ProceduralMaterial* material : copy)
    {
        if (!material->HasFlag(ProceduralMaterial::kFailed))
        {
            int32_t behavior = material->GetLoadingBehavior();
            // In a playing application a material whose behaviour is to do nothing is linked but
            // not rendered, unless a generation was asked for before it had a handle. When the
            // application is not playing, the behaviour is ignored and the material is rendered.
            if (material->HasFlag(ProceduralMaterial::kGenerateAfterLink) || !IsApplicationPlaying() ||
                (behavior != ProceduralMaterial::kDoNothing && behavior != ProceduralMaterial::kCacheDoNothing))
                QueueGeneration(*material);
        }
        // The material leaves the link list only after its job is queued. Were it erased first,
        // IsBatchDone could find it in neither place and report the batch finished too early. The
        // lock is taken this late because QueueGeneration can itself lock the list through
        // QueueLink.
        ScopedMutexLock linkLock(m_LinkListLock);
        m_LinkList.erase(std::remove(m_LinkList.begin(), m_LinkList.end(), material), m_LinkList.end());
    }
    // Jobs run in the order they were queued, so marking the last material puts the trimming off
    // until its render, after those queued before it. Setting the flag after queueing is in time
    // because this same thread runs the jobs.
    copy.back()->SetFlag(ProceduralMaterial::kTrimMemory);
}

void SubstanceSystem::ProcessOne()
{
    // Linking comes first in each step, so a material linked here can have its job taken in the
    // same step.
    LinkPending();
    SubstanceJob* job = nullptr;
    {
        ScopedMutexLock queueLock(m_ProcessingLock);
        if (m_ProcessingQueue.empty())
            return;
        job = m_ProcessingQueue.front();
        {
            // The job becomes current before it leaves the queue and while the queue's lock is
            // held, so a thread that looks at the queue and then at the current job finds it in
            // one of the two.
            ScopedMutexLock currentLock(m_CurrentJobLock);
            m_CurrentJob = job;
        }
        m_ProcessingQueue.pop_front();
    }
    ProceduralMaterial& material = *job->material;
    // Changes are applied here, just before the render, rather than when they were made, so a
    // change requested during a render does not alter the inputs that render is using.
    for (const auto& change : job->inputs)
        material.SetInputValue(change.first.c_str(), change.second);
    // Entries of the previous job must go, since OnOutputCompleted looks up textures here by
    // output identifier and could otherwise deliver this job's pixels to another material's
    // texture.
    m_OutputMap.clear();
    SubstanceComputeEntry compute = g_ComputeEntry.load(std::memory_order_acquire);
    bool integrate = (compute != nullptr ? compute : &Compute)(material, *job);
    if (material.HasFlag(ProceduralMaterial::kTrimMemory))
    {
        // Puts the handle back on its cache budget, then drops the input pixels kept for that
        // handle. The flag is cleared so that later renders of the material skip this until it is
        // set again.
        UpdateMemoryBudget(material, false, false);
        ReleaseInputCopies(HandleOf(material));
        material.ClearFlag(ProceduralMaterial::kTrimMemory);
    }
    {
        // Other threads read the current job under its lock (a material's removal waits on it), so
        // the job stops being current in the same step that hands it to the main thread's
        // integration, and is freed only once nobody can reach it as the current job.
        ScopedMutexLock currentLock(m_CurrentJobLock);
        if (integrate)
        {
            ScopedMutexLock integrationLock(m_IntegrationLock);
            m_IntegrationQueue.push_back(job);
        }
        m_CurrentJob = nullptr;
    }
    // A job that is not to be uploaded ends here along with any pixels it received. It has stopped
    // being current by now, so no removal can still be comparing against it.
    if (!integrate)
        FreeJob(job, true);
}

void SubstanceSystem::ReleaseInputCopies(SubstanceHandle* handle)
{
    std::set<ProceduralMaterial*> materials;
    {
        ScopedMutexLock budgetLock(m_BudgetLock);
        auto found = m_InputCopies.find(handle);
        if (found == m_InputCopies.end())
            return;
        // Swapping empties the registered set under the budget lock, and the pixels are then
        // released without it, so the budget lock is not held while waiting for the object
        // creation lock. Copies registered later start a fresh set.
        materials.swap(found->second);
    }
    // A deleted material has left every set (RemoveMaterial), so each one here still exists.
    ScopedObjectCreationLock creationLock;
    for (ProceduralMaterial* material : materials)
    {
        for (auto& input : material->GetImageInputs())
            input->pixels.reset();
    }
}

// The locks are taken one at a time, so the answer is a snapshot and may be out of date on return.
// That is enough here, as it only decides whether to wake the worker and is asked again at the
// next step.
bool SubstanceSystem::HasWork()
{
    {
        ScopedMutexLock lock(m_LinkListLock);
        if (!m_LinkList.empty())
            return true;
    }
    {
        ScopedMutexLock lock(m_PendingLock);
        if (!m_PendingList.empty())
            return true;
    }
    {
        ScopedMutexLock lock(m_ProcessingLock);
        if (!m_ProcessingQueue.empty())
            return true;
    }
    {
        ScopedMutexLock lock(m_CurrentJobLock);
        if (m_CurrentJob != nullptr)
            return true;
    }
    ScopedMutexLock lock(m_IntegrationLock);
    return !m_IntegrationQueue.empty();
}

void SubstanceSystem::Integrate(bool shutdown)
{
    IntegrateStep(shutdown);
    NoteProgress();
}

void SubstanceSystem::IntegrateStep(bool shutdown)
{
    // Asked before the pending list is emptied below, so input changes alone also wake the worker.
    if (HasWork())
        WakeOnce(m_WakePending, m_WakeSemaphore);
    {
        // An input change that no generation request has picked up by now is dropped with its job.
        // QueueGeneration therefore has to follow QueueInputChange before the next step for the
        // change to reach a render.
        ScopedMutexLock lock(m_PendingLock);
        for (SubstanceJob* job : m_PendingList)
            FreeJob(job, true);
        m_PendingList.clear();
    }
    // Time does not advance for animated materials while some thread waits for a batch, nor at
    // shutdown. The list's lock is held through the updates, so a material being removed cannot
    // leave in the middle of its own update.
    if (!m_Waiting.load(std::memory_order_acquire) && !shutdown)
    {
        float time = 0.0f;
        if (TimeManager* manager = GetTimeManager())
            time = static_cast<float>(manager->GetCurTime());
        ScopedMutexLock lock(m_AnimatedLock);
        for (ProceduralMaterial* material : m_Animated)
            material->UpdateTime(time);
    }
    // Limits how many finished jobs one step uploads, to bound its cost. With 50 jobs waiting, one
    // step handles 41 and the next the other 9.
    for (int i = 0; i < kJobsPerIntegration; ++i)
    {
        SubstanceJob* job = nullptr;
        {
            ScopedMutexLock lock(m_IntegrationLock);
            if (m_IntegrationQueue.empty())
                break;
            // The lock covers only taking the job out, so the worker can hand over more results
            // while this one is being uploaded.
            job = m_IntegrationQueue.front();
            m_IntegrationQueue.pop_front();
        }
        for (auto& [texture, record] : job->outputs)
        {
            // The upload reads as many bytes as the texture's own format takes, so pixels of
            // another layout are not uploaded.
            if (record.pixels == nullptr || !IsSameOutputLayout(record.format, texture->GetTextureFormat()))
            {
                ErrorStringObject(FormatString("Procedural output of format %d does not match its texture's format %d",
                                               int(record.format), int(texture->GetTextureFormat()))
                                      .c_str(),
                                  texture->GetInstanceID());
                continue;
            }
            SubstanceOutputTexture output;
            output.pixels = static_cast<const uint8_t*>(record.pixels);
            output.width = record.width;
            output.height = record.height;
            output.mipCount = record.mipCount;
            texture->UploadGenerated(output);
        }
        // The pixels stay alive until here, after all of the job's textures are done. Skipped
        // outputs are freed along with the uploaded ones.
        FreeJob(job, true);
    }
    // At shutdown, jobs that have not started are discarded instead of rendered. Finished jobs
    // beyond this step's limit are left for the destructor to free.
    if (shutdown)
    {
        ScopedMutexLock lock(m_ProcessingLock);
        for (SubstanceJob* job : m_ProcessingQueue)
            FreeJob(job, true);
        m_ProcessingQueue.clear();
    }
}

// The counter's value has no meaning beyond being different from the one a waiter saw. Waiters
// check the batch again after waking, so a wake-up that brought nothing new is harmless.
void SubstanceSystem::NoteProgress()
{
    m_Progress.fetch_add(1, std::memory_order_acq_rel);
    m_Progress.notify_all();
}

bool SubstanceSystem::HasIntegrationWork()
{
    ScopedMutexLock lock(m_IntegrationLock);
    return !m_IntegrationQueue.empty();
}

// Only materials carrying the current batch number count: with batch 5 current, a job of a
// material from batch 4 does not hold up the wait. The stages are checked in the order jobs pass
// through them, so one that moves on between two checks is found at the later stage.
bool SubstanceSystem::IsBatchDone()
{
    int32_t batch = GetBatchID();
    auto inBatch = [batch](const SubstanceJob* job)
    {
        return job->material->GetBatchID() == batch;
    };
    {
        ScopedMutexLock lock(m_LinkListLock);
        for (ProceduralMaterial* material : m_LinkList)
        {
            if (material->GetBatchID() == batch)
                return false;
        }
    }
    {
        ScopedMutexLock lock(m_PendingLock);
        if (std::any_of(m_PendingList.begin(), m_PendingList.end(), inBatch))
            return false;
    }
    {
        ScopedMutexLock lock(m_ProcessingLock);
        if (std::any_of(m_ProcessingQueue.begin(), m_ProcessingQueue.end(), inBatch))
            return false;
    }
    {
        ScopedMutexLock lock(m_CurrentJobLock);
        if (m_CurrentJob != nullptr && inBatch(m_CurrentJob))
            return false;
    }
    ScopedMutexLock lock(m_IntegrationLock);
    return std::none_of(m_IntegrationQueue.begin(), m_IntegrationQueue.end(), inBatch);
}

void SubstanceSystem::WaitForBatch()
{
    m_Waiting.store(true, std::memory_order_release);
    const bool mainThread = CurrentThreadIsMainThread();
    for (;;)
    {
        // Taken before the main thread's step wakes the worker, so the end of the worker's next
        // round, or of the main thread's next step, is never missed; this thread's own step does
        // not count.
        const uint32_t seen = m_Progress.load(std::memory_order_acquire);
        if (mainThread)
            IntegrateStep(false);
        if (IsBatchDone())
            break;
        // One step uploads a limited number of jobs, so the main thread goes round again at once
        // while finished ones remain. Sleeping here could wait for progress that only this thread
        // can make.
        if (mainThread && HasIntegrationWork())
            continue;
        // Returns at once when the counter has already moved past the value read at the top of the
        // round. A thread other than the main one relies on the main thread's own Integrate calls
        // to wake the worker and upload results.
        m_Progress.wait(seen, std::memory_order_acquire);
    }
    m_Waiting.store(false, std::memory_order_release);
}

void SubstanceSystem::QueueInputChange(ProceduralMaterial& material, const EngineString& name,
                                       const SubstanceValue& value)
{
    if (material.HasFlag(ProceduralMaterial::kFailed))
        return;
    // Without a handle there is no render to disturb, so the value goes straight into the material
    // and is there when it is linked.
    if (HandleOf(material) == nullptr)
    {
        material.SetInputValue(name.c_str(), value);
        return;
    }
    std::string key(name.c_str());
    {
        // A job still in the queue has not read its inputs, so the change can join it and no
        // second render is needed. The worker takes jobs out under this lock, so the map cannot
        // change once rendering starts. Setting one input to 1 and then 2 leaves a single entry of
        // 2.
        ScopedMutexLock lock(m_ProcessingLock);
        if (SubstanceJob* job = FindJob(m_ProcessingQueue, material))
        {
            job->inputs[key] = value;
            return;
        }
    }
    {
        ScopedMutexLock lock(m_PendingLock);
        if (SubstanceJob* job = FindJob(m_PendingList, material))
        {
            job->inputs[key] = value;
            return;
        }
    }
    {
        // A material waiting to be linked again may still have its old handle. The value is stored
        // directly, because the link step queues any generation itself.
        ScopedMutexLock lock(m_LinkListLock);
        if (std::find(m_LinkList.begin(), m_LinkList.end(), &material) != m_LinkList.end())
        {
            material.SetInputValue(name.c_str(), value);
            return;
        }
    }
    // Reached when no waiting job exists, which includes a material that is rendering right now:
    // the running job is left untouched and the change gets a job of its own.
    auto* job = new SubstanceJob();
    job->material = &material;
    job->inputs[key] = value;
    ScopedMutexLock lock(m_PendingLock);
    m_PendingList.push_back(job);
}

void SubstanceSystem::QueueGeneration(ProceduralMaterial& material)
{
    if (material.HasFlag(ProceduralMaterial::kFailed))
        return;
    if (HandleOf(material) == nullptr)
    {
        int32_t behavior = material.GetLoadingBehavior();
        // Records that a render was asked for, since LinkPending would otherwise only link a
        // material with these behaviours. The others are rendered after linking anyway and need no
        // mark.
        if (IsApplicationPlaying() &&
            (behavior == ProceduralMaterial::kDoNothing || behavior == ProceduralMaterial::kCacheDoNothing))
            material.SetFlag(ProceduralMaterial::kGenerateAfterLink);
        QueueLink(material);
        return;
    }
    // Held until the job is pushed, so the search and the insertion are one step and two callers
    // cannot queue the material twice. It also hides the moment when the job is in neither list
    // from a thread that checks pending first and processing second.
    ScopedMutexLock queueLock(m_ProcessingLock);
    if (FindJob(m_ProcessingQueue, material) != nullptr)
        return;
    SubstanceJob* job = nullptr;
    {
        ScopedMutexLock pendingLock(m_PendingLock);
        // The pending job is moved, not copied, so its collected changes go along. Two input
        // changes followed by two generation requests end as one job with both changes.
        if ((job = FindJob(m_PendingList, material)) != nullptr)
            m_PendingList.remove(job);
    }
    if (job == nullptr)
    {
        job = new SubstanceJob();
        job->material = &material;
    }
    m_ProcessingQueue.push_back(job);
}

void SubstanceSystem::QueueLink(ProceduralMaterial& material)
{
    if (material.HasFlag(ProceduralMaterial::kFailed) || HandleOf(material) != nullptr)
        return;
    SubstanceJob* job = nullptr;
    {
        ScopedMutexLock lock(m_PendingLock);
        if ((job = FindJob(m_PendingList, material)) != nullptr)
            m_PendingList.remove(job);
    }
    // Changes collected while the material had a handle are written into it now, so that the
    // coming link finds the current values. The job is then no longer needed.
    if (job != nullptr)
    {
        for (const auto& change : job->inputs)
            material.SetInputValue(change.first.c_str(), change.second);
        FreeJob(job, true);
    }
    ScopedMutexLock lock(m_LinkListLock);
    // Listed at most once, so a material requested twice is linked once.
    if (std::find(m_LinkList.begin(), m_LinkList.end(), &material) == m_LinkList.end())
        m_LinkList.push_back(&material);
}

// Only one link runs at a time: the worker's link step holds the same lock.
void SubstanceSystem::RelinkMaterial(ProceduralMaterial& material)
{
    ScopedMutexLock stepLock(m_LinkStepLock);
    // The link entry takes a list, so the material goes in as a list of one. This runs on the
    // calling thread and queues no generation; a caller that wants new pixels has to ask for them.
    std::vector<ProceduralMaterial*> one{&material};
    SubstanceLinkEntry link = g_LinkEntry.load(std::memory_order_acquire);
    (link != nullptr ? link : &PackSubstances)(one);
}

// The list is shared with the worker and the main thread's integration step, so it is changed
// only under its lock.
void SubstanceSystem::AddAnimated(ProceduralMaterial& material)
{
    if (!material.HasFlag(ProceduralMaterial::kAnimatedByTime))
        return;
    ScopedMutexLock lock(m_AnimatedLock);
    // Keeping entries unique means UpdateTime runs once per step for a material, however often it
    // was added.
    if (std::find(m_Animated.begin(), m_Animated.end(), &material) == m_Animated.end())
        m_Animated.push_back(&material);
}

void SubstanceSystem::RemoveMaterial(ProceduralMaterial& material)
{
    // A second removal does nothing, so callers need not know whether the material was removed
    // before.
    if (material.HasFlag(ProceduralMaterial::kRemoved))
        return;
    {
        // The order is animated list, link step, link list. Waiting for the step lock means that a
        // link in progress, which works on its own copy of the list, has finished with this
        // material before it goes.
        ScopedMutexLock animatedLock(m_AnimatedLock);
        if (material.HasFlag(ProceduralMaterial::kAnimatedByTime))
            m_Animated.erase(std::remove(m_Animated.begin(), m_Animated.end(), &material), m_Animated.end());
        ScopedMutexLock stepLock(m_LinkStepLock);
        ScopedMutexLock linkLock(m_LinkListLock);
        m_LinkList.erase(std::remove(m_LinkList.begin(), m_LinkList.end(), &material), m_LinkList.end());
    }
    {
        // The queue is cleared before the wait on the current job. In the other order, the worker
        // could start a queued job of this material just after the wait had ended.
        ScopedMutexLock lock(m_ProcessingLock);
        m_ProcessingQueue.remove_if(
            [&material](SubstanceJob* job)
            {
                if (job->material != &material)
                    return false;
                FreeJob(job, true);
                return true;
            });
    }
    // Materials can share one engine data, so a render of another material on the same data is
    // waited for as well. Without that, the data could be released while the engine is still using
    // its handle.
    SubstanceEngineData* data = material.GetEngineData();
    for (bool waited = false;; waited = true)
    {
        {
            ScopedMutexLock lock(m_CurrentJobLock);
            if (m_CurrentJob == nullptr || (m_CurrentJob->material != &material &&
                                            (data == nullptr || m_CurrentJob->material->GetEngineData() != data)))
                break;
        }
        // The hook runs on the first failed check only, and after the current job's lock is
        // released, so it may itself wait for the worker to move on.
        if (!waited)
        {
            if (SubstanceRemovalWaitHook hook = g_RemovalWaitHook.load(std::memory_order_acquire))
            {
                hook(material);
            }
        }
        // The lock is released during the sleep, because the worker needs it to stop the job being
        // current.
        ThreadSleep(0.001);
    }
    {
        ScopedMutexLock lock(m_IntegrationLock);
        if (SubstanceJob* job = FindJob(m_IntegrationQueue, material))
        {
            m_IntegrationQueue.remove(job);
            FreeJob(job, true);
        }
    }
    {
        // The system keeps bare pointers here. A holder left behind would be used by the next
        // SwitchWorkingBudget, and an entry in the input copies by the next ReleaseInputCopies.
        ScopedMutexLock lock(m_BudgetLock);
        if (m_BudgetHolder == &material)
            m_BudgetHolder = nullptr;
        for (auto& entry : m_InputCopies)
            entry.second.erase(&material);
    }
    // Set last, once the steps above are complete.
    material.SetFlag(ProceduralMaterial::kRemoved);
}

// Follows the same stages as RemoveMaterial, choosing by package: links first, then waiting jobs,
// then the running render, then finished ones. Each stage is cleared before the one it feeds, so
// nothing moves into a stage already cleared.
void SubstanceSystem::RemovePackage(Object* package)
{
    auto ofPackage = [package](const ProceduralMaterial* material)
    {
        return material->GetPackage() == package;
    };
    auto jobOfPackage = [&ofPackage](SubstanceJob* job)
    {
        if (!ofPackage(job->material))
            return false;
        FreeJob(job, true);
        return true;
    };
    {
        ScopedMutexLock animatedLock(m_AnimatedLock);
        m_Animated.erase(std::remove_if(m_Animated.begin(), m_Animated.end(), ofPackage), m_Animated.end());
        ScopedMutexLock stepLock(m_LinkStepLock);
        ScopedMutexLock linkLock(m_LinkListLock);
        m_LinkList.erase(std::remove_if(m_LinkList.begin(), m_LinkList.end(), ofPackage), m_LinkList.end());
    }
    {
        ScopedMutexLock lock(m_ProcessingLock);
        m_ProcessingQueue.remove_if(jobOfPackage);
    }
    for (;;)
    {
        {
            ScopedMutexLock lock(m_CurrentJobLock);
            if (m_CurrentJob == nullptr || !ofPackage(m_CurrentJob->material))
                break;
        }
        ThreadSleep(0.001);
    }
    {
        ScopedMutexLock lock(m_IntegrationLock);
        m_IntegrationQueue.remove_if(jobOfPackage);
    }
    ScopedMutexLock lock(m_BudgetLock);
    if (m_BudgetHolder != nullptr && ofPackage(m_BudgetHolder))
        m_BudgetHolder = nullptr;
}

uint64_t SubstanceSystem::BudgetOfLevel(int32_t level)
{
    switch (level)
    {
        case 0:
            return 64 * kMiB;
        case 1:
            return 128 * kMiB;
        case 2:
            return 256 * kMiB;
        case 3:
            return 0;
        default:
            // Stands for a level outside 0 to 3. UpdateMemoryBudget replaces it with 64 MiB for a
            // working budget but passes it on unchanged for a cache budget.
            return 1;
    }
}

SubstanceResourceRecord SubstanceSystem::MakeResourceRecord(int32_t usage, int processorCount, uint64_t budget)
{
    SubstanceResourceRecord record;
    std::memset(&record, 0, sizeof(record));
    // Half is rounded down but is at least 1, so a single-processor machine keeps one entry in
    // use. With usage 2 and 6 processors, entries 0 to 2 get 9 and entries 3 to 31 get 1; with
    // usage 1 only entry 0 gets 9.
    int half = std::max(1, processorCount / 2);
    for (int index = 0; index < 32; ++index)
    {
        bool skip = (usage == 1 && index > 0) || (usage == 2 && index >= half);
        record.processors[index] = skip ? 1 : 9;
    }
    record.memoryBudget = budget;
    return record;
}

// Sends the handle a new resource record, sized by the material's working or cache level. A raise
// first moves the working level up by one, so level 0 becomes 1 and 64 MiB becomes 128 MiB. With
// no handle or no kit nothing changes, not even the level.
void SubstanceSystem::UpdateMemoryBudget(ProceduralMaterial& material, bool working, bool raise)
{
    SubstanceHandle* handle = HandleOf(material);
    const SubstanceKit* kit = Kit();
    if (handle == nullptr || kit == nullptr)
        return;
    if (raise)
        material.SetWorkingBudget(material.GetWorkingBudget() + 1);
    uint64_t budget;
    if (working)
    {
        budget = BudgetOfLevel(material.GetWorkingBudget());
        if (budget == 1)
            budget = 64 * kMiB;
    }
    else
        budget = BudgetOfLevel(material.GetCacheBudget());
    SubstanceResourceRecord record = MakeResourceRecord(GetProcessorUsage(), ProcessorCount(), budget);
    if (kit->handleSwitchHard(handle, 0, &record, nullptr, 0) != kSubstanceOK)
        ErrorStringObject("Failed to set substance memory budget", material.GetInstanceID());
    // A raise comes from the engine's own callback during a render, so the handle is not started
    // again then. In the other cases the start makes the engine act on the new record.
    if (!raise && kit->handleStart(handle, 0) != kSubstanceOK)
        ErrorStringObject("Failed to update substance memory budget", material.GetInstanceID());
}

void SubstanceSystem::SwitchWorkingBudget(SubstanceJob& job)
{
    ScopedMutexLock lock(m_BudgetLock);
    ProceduralMaterial& material = *job.material;
    // One handle at a time has the working budget, so the previous holder falls back to its cache
    // budget first. When both materials share a handle this is skipped, as the call below sets
    // that same handle anyway.
    if (m_BudgetHolder != nullptr && HandleOf(*m_BudgetHolder) != HandleOf(material))
        UpdateMemoryBudget(*m_BudgetHolder, false, false);
    m_BudgetHolder = &material;
    UpdateMemoryBudget(material, true, false);
}

void SubstanceSystem::MergeCachedOutputs(std::map<ProceduralTexture*, SubstanceOutputRecord>& outputs)
{
    SubstanceJob* job = m_CurrentJob;
    for (auto& [texture, record] : outputs)
    {
        if (job == nullptr)
        {
            MemFreeLabelled(record.pixels, kMemSubstance);
            continue;
        }
        // The insertion leaves an existing entry as it was. In that case the older pixels are
        // freed before the cached record replaces them, so the job ends up owning one buffer per
        // texture.
        auto [at, added] = job->outputs.emplace(texture, record);
        if (!added)
        {
            MemFreeLabelled(at->second.pixels, kMemSubstance);
            at->second = record;
        }
    }
    outputs.clear();
}

bool IsSameOutputLayout(uint8_t outputFormat, int32_t textureFormat)
{
    auto pvrtc4 = [](int32_t format)
    {
        return format == int32_t(TextureFormat::PVRTC_RGB4) || format == int32_t(TextureFormat::PVRTC_RGBA4);
    };
    // For example, opaque 4-bit PVRTC output is accepted for a 4-bit PVRTC texture with alpha,
    // while any other pair of formats has to match exactly.
    return outputFormat == textureFormat || (pvrtc4(outputFormat) && pvrtc4(textureFormat));
}

void SubstanceSystem::RegisterInputCopies(SubstanceHandle* handle, ProceduralMaterial& material)
{
    ScopedMutexLock lock(m_BudgetLock);
    m_InputCopies[handle].insert(&material);
}

void SubstanceSystem::ReleaseEngineData(SubstanceEngineData& data, bool freeLinkedData)
{
    const SubstanceKit* kit = Kit();
    if (data.engineHandle != nullptr && kit != nullptr)
    {
        auto* handle = static_cast<SubstanceHandle*>(data.engineHandle);
        {
            ScopedMutexLock lock(m_BudgetLock);
            // The entry goes before the handle is released, because a later handle could get the
            // same address and would inherit this one's materials.
            m_InputCopies.erase(handle);
        }
        kit->handleRelease(handle);
        // Clearing the pointers makes a second call harmless and turns HandleOf back to null, so
        // the material counts as not linked.
        data.engineHandle = nullptr;
    }
    if (freeLinkedData && data.linkedData != nullptr)
    {
        MemFreeLabelled(data.linkedData, kMemSubstance);
        data.linkedData = nullptr;
    }
}

void SubstanceSystem::OnOutputCompleted(SubstanceHandle* handle, uint32_t outputIndex, size_t)
{
    SubstanceSystem* system = g_System;
    const SubstanceKit* kit = Kit();
    if (system == nullptr || kit == nullptr)
        return;
    SubstanceOutputDescription description{};
    if (kit->handleGetOutputDesc(handle, outputIndex, &description) != kSubstanceOK)
        return;
    // An identifier missing from the map is passed over silently. One that is found but has no
    // texture, or whose texture now carries another identifier, leads to the warning below.
    auto found = system->m_OutputMap.find(description.uid);
    if (found == system->m_OutputMap.end())
        return;
    ProceduralTexture* texture = found->second;
    SubstanceJob* job = system->m_CurrentJob;
    if (texture != nullptr && static_cast<uint32_t>(texture->GetSubstanceTextureUID()) == description.uid &&
        job != nullptr)
    {
        // The entry is created before the engine fills it and stays in the job if that fails. A
        // record whose pixels are still null is then reported and skipped when the job is
        // integrated.
        SubstanceOutputRecord& record = job->outputs[texture];
        if (kit->handleGetOutputs(handle, kSubstancePushOutputsByUID, description.uid, 1, &record) != kSubstanceOK)
            ErrorStringObject("Failed to retrieve substance texture data", job->material->GetInstanceID());
        return;
    }
    WarningString(FormatString("Received Substance output %08x with no associated texture", description.uid).c_str());
}

void SubstanceSystem::OnBudgetExceeded(SubstanceHandle*, size_t)
{
    SubstanceSystem* system = g_System;
    if (system == nullptr || system->m_CurrentJob == nullptr)
        return;
    ProceduralMaterial& material = *system->m_CurrentJob->material;
    // Each call raises the budget one level until level 3, which has no limit, so a render started
    // at 64 MiB can go to 128 MiB, then 256 MiB, then unlimited. The level stays with the material
    // for its later renders.
    if (material.GetWorkingBudget() != 3)
        system->UpdateMemoryBudget(material, true, true);
}

void* SubstanceSystem::OnMalloc(size_t bytes, size_t alignment)
{
    // Alignment is at least 16: a request for 8 gets 16 and one for 64 keeps 64. The label has to
    // match the one OnFree and FreeJob release with.
    void* block = g_Allocator.load(std::memory_order_acquire)(bytes, std::max<size_t>(alignment, 16), kMemSubstance, 1,
                                                              "", __LINE__);
    if (block == nullptr)
        ErrorString("Could not allocate memory in OnMalloc (SubstanceSystem)");
    return block;
}

void SubstanceSystem::OnFree(void* block)
{
    MemFreeLabelled(block, kMemSubstance);
}

void SubstanceSystem::OnInputImageLock(SubstanceHandle*, size_t, uint32_t inputIndex, SubstanceInputTextureRecord**,
                                       const SubstanceInputTextureRecord* request)
{
    SubstanceSystem* system = g_System;
    SubstanceTextureInputEntry entry = g_TextureInputEntry.load(std::memory_order_acquire);
    // Without a current job there is no material whose input could be filled, so the request is
    // left unanswered.
    if (system == nullptr || request == nullptr || system->m_CurrentJob == nullptr)
        return;
    // The engine then reads the input's record, which the entry has filled for the request.
    (entry != nullptr ? entry : &ApplyTextureInput)(*system->m_CurrentJob->material, inputIndex, *request);
}

namespace
{
bool SystemExists()
{
    return g_System != nullptr;
}

void BeginGeneration()
{
    if (g_System != nullptr)
        g_System->BeginBatch();
}

bool GenerationPending()
{
    // With no system nothing is pending, so loading does not wait for textures that nothing would
    // produce.
    return g_System != nullptr && !g_System->IsBatchDone();
}

void UpdateProcedural(bool stopping)
{
    if (g_System != nullptr)
        g_System->Integrate(stopping);
}

void IntegrateEachFrame()
{
    UpdateProcedural(false);
}

void StartProceduralSystem()
{
    // The system is created before the hooks are set, so loading finds it ready from its first
    // call.
    CreateSubstanceSystem();
    LoadingHooks& hooks = GetLoadingHooks();
    hooks.proceduralSystemExists = &SystemExists;
    hooks.beginProceduralGeneration = &BeginGeneration;
    hooks.proceduralGenerationPending = &GenerationPending;
    hooks.updateProceduralTextures = &UpdateProcedural;
    GetPlayerLoopServices().integrateProceduralTextures = &IntegrateEachFrame;
}

void StopProceduralSystem()
{
    LoadingHooks& hooks = GetLoadingHooks();
    // The hooks are cleared only if they are still the ones set here, with the first standing for
    // all four, so another owner's hooks survive. This happens before the system is destroyed, so
    // no new calls arrive while it goes away.
    if (hooks.proceduralSystemExists == &SystemExists)
    {
        hooks.proceduralSystemExists = nullptr;
        hooks.beginProceduralGeneration = nullptr;
        hooks.proceduralGenerationPending = nullptr;
        hooks.updateProceduralTextures = nullptr;
    }
    if (GetPlayerLoopServices().integrateProceduralTextures == &IntegrateEachFrame)
        GetPlayerLoopServices().integrateProceduralTextures = nullptr;
    DestroySubstanceSystem();
}

// The package class's start-up and shutdown hooks make and end the system.
const bool g_SubstanceArchiveRegistered = []
{
    // Runs during static initialisation, as the initialiser of a constant whose value is not
    // otherwise used here. The class table can then call the start and stop functions without this
    // code being named elsewhere.
    RegisterClassImplementation(SubstanceArchive::kClassID,
                                ClassImplementation{&ProduceObject<SubstanceArchive>, int32_t(sizeof(SubstanceArchive)),
                                                    nullptr, &StartProceduralSystem, &StopProceduralSystem});
    return true;
}();
} // namespace
