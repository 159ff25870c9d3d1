/*
 * Runs the particle systems of the update list through each frame in two halves, called from
 * engine hook slots. UpdateAll drops inactive systems, prepares the others, shares out collision
 * rays and schedules the jobs; WaitForJobs later finishes the systems, and FinishFrame adds
 * collision messages and retirement. m_JobsPending links the halves, so an update is finished
 * before the next one prepares the same systems. The module object is made and destroyed by the
 * life-cycle hooks, while the sources for frame time and ray budget are replaceable function
 * pointers.
 */
#include "Runtime/Particles/ParticlesModule.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Modules/PlayerServices.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Time/TimeManager.h"

#include <new>
#include <vector>

namespace
{
constexpr float kMinUpdateFrameTime = 0.0001f;
// Job lists of up to this many systems live on the stack.
constexpr size_t kStackJobCount = 124;

ParticlesModule* g_Module = nullptr;

float TimeManagerDeltaTime()
{
    const TimeManager* time = GetTimeManager();
    // Without a time manager the result 0 lies below the minimum frame time, so UpdateAll does
    // nothing.
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

ParticlesModule::DeltaTimeSource g_DeltaTimeSource = &TimeManagerDeltaTime;

float FrameDeltaTime()
{
    return g_DeltaTimeSource();
}

void UpdateAllHook()
{
    if (g_Module != nullptr)
    {
        g_Module->UpdateAll();
    }
}

void FinishFrameHook()
{
    if (g_Module != nullptr)
    {
        g_Module->FinishFrame();
    }
}

// After a loaded scene was awoken: one whole particle frame.
void UpdateAfterSceneLoad()
{
    UpdateAllHook();
    FinishFrameHook();
}

int32_t NoRaycastBudget()
{
    return 0;
}

// Never null, as the setter puts the default back for a null source, so it is called without a
// check. With the default, budgeted qualities get no rays.
RaycastBudgetSource g_RaycastBudgetSource = &NoRaycastBudget;
} // namespace

void SetParticleRaycastBudgetSource(RaycastBudgetSource source)
{
    g_RaycastBudgetSource = source != nullptr ? source : &NoRaycastBudget;
}

// Each listed system's share of the frame's world-collision rays: full quality casts one per
// particle; the budgeted qualities share the quality level's budget, quality 2 in one frame of five.
void DistributeRaycastBudget(dynamic_array<ParticleSystem*>& systems)
{
    // A system takes part only in a frame where its countdown has reached 0. All passes below ask
    // this again, so the countdowns may change only after the last of them.
    const auto eligible = [](ParticleSystem& system)
    {
        const CollisionModule& collision = system.GetCollisionModule();
        Vorla::GameObject* gameObject = system.GetGameObjectPtr();
        return gameObject != nullptr && gameObject->IsActiveInHierarchy() && collision.GetEnabled() &&
               collision.type == 1 && system.GetPlayback().rayCountdown == 0;
    };
    int64_t budgeted = 0;
    for (ParticleSystem* system : systems)
    {
        ParticleSystemPlayback& playback = system->GetPlayback();
        const int32_t quality = system->GetCollisionModule().quality;
        if (quality != playback.rayQualitySeen)
        {
            playback.rayQualitySeen = quality;
            playback.rayPeriod = quality == 2 ? 4 : 0;
            // A change to quality 2 starts with a wait: the countdown goes 4, 3, 2, 1 over four
            // frames, the fifth frame finds 0 and casts, and then it starts again from 4. Other
            // qualities have period 0 and cast every frame.
            playback.rayCountdown = playback.rayPeriod;
        }
        playback.rayBudget = 0;
        if (!eligible(*system))
        {
            continue;
        }
        if (quality <= 0)
        {
            playback.rayBudget = system->GetParticleCount();
        }
        else
        {
            ++budgeted;
        }
    }
    if (budgeted > 0)
    {
        const int64_t total = std::max<int64_t>(g_RaycastBudgetSource(), 0);
        int64_t remainder = total;
        for (ParticleSystem* system : systems)
        {
            if (eligible(*system) && system->GetCollisionModule().quality > 0)
            {
                // Equal shares, capped by the particle count. A budget of 100 for systems with 10,
                // 50 and 80 particles gives 10, 33 and 33, leaving 24 for the next pass.
                const int64_t share = std::min<int64_t>(total / budgeted, system->GetParticleCount());
                system->GetPlayback().rayBudget = share;
                remainder -= share;
            }
        }
        remainder = std::max<int64_t>(remainder, 0);
        for (ParticleSystem* system : systems)
        {
            if (remainder > 0 && eligible(*system) && system->GetCollisionModule().quality > 0)
            {
                ParticleSystemPlayback& playback = system->GetPlayback();
                // The rest goes out in list order to systems that can use more: of the 24 left,
                // the second system takes 17 to reach 50 and the third takes the last 7. A budget
                // smaller than the number of systems is handed out entirely here.
                const int64_t extra = std::min<int64_t>(system->GetParticleCount() - playback.rayBudget, remainder);
                playback.rayBudget += extra;
                remainder -= extra;
            }
        }
    }
    for (ParticleSystem* system : systems)
    {
        ParticleSystemPlayback& playback = system->GetPlayback();
        playback.rayCountdown = playback.rayCountdown != 0 ? playback.rayCountdown - 1 : playback.rayPeriod;
    }
}

namespace
{

void InstallParticlesHooks(EngineLifecycleHooks& hooks)
{
    hooks.Add(EngineLifecycleHooks::kInitialize, &InitializeParticlesModule);
    hooks.Add(EngineLifecycleHooks::kShutdown, &CleanupParticlesModule);
}

// Runs during static initialisation, so it only stores a function pointer; the module itself is
// made when the initialise hook is called.
const bool g_ParticlesModuleEntry = []
{
    GetEngineModuleEntry(kEngineModuleParticleSystems).installHooks = &InstallParticlesHooks;
    return true;
}();
} // namespace

void ParticlesModule::SetDeltaTimeSource(DeltaTimeSource source)
{
    g_DeltaTimeSource = source != nullptr ? source : &TimeManagerDeltaTime;
}

// Waits for both groups because running jobs hold plain pointers to the systems. The systems are
// not finished here.
ParticlesModule::~ParticlesModule()
{
    AwaitJobBatch(m_GroupA);
    AwaitJobBatch(m_GroupB);
    SetParticleJobsMayRun(false);
}

void ParticlesModule::UpdateAll()
{
    const float dt = FrameDeltaTime();
    // Written as a negation so that a NaN frame time is refused too.
    if (!(dt >= kMinUpdateFrameTime))
    {
        return;
    }
    // A frame's jobs must be done before the next frame's preparation touches the systems.
    WaitForJobs();
    dynamic_array<ParticleSystem*>& list = ParticleSystem::GetUpdateList();
    for (size_t i = 0; i < list.size();)
    {
        ParticleSystem* system = list[i];
        Vorla::GameObject* gameObject = system->GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        {
            // The entry moved into this index is examined next.
            system->RemoveFromUpdateList();
            continue;
        }
        // Set before PrepareUpdate, which reads it to decide whether to reserve the spawn buffer.
        system->GetPlayback().threadedUpdate = true;
        system->PrepareUpdate(dt);
        ++i;
    }
    m_JobsPending = true;
    DistributeRaycastBudget(list);
    JobFuncPair stackJobs[2][kStackJobCount];
    std::vector<JobFuncPair> heapJobs[2];
    JobFuncPair* jobs[2] = {stackJobs[0], stackJobs[1]};
    // Both lists get room for every system, as all of them may fall into the same group.
    if (list.size() > kStackJobCount)
    {
        heapJobs[0].resize(list.size());
        heapJobs[1].resize(list.size());
        jobs[0] = heapJobs[0].data();
        jobs[1] = heapJobs[1].data();
    }
    unsigned counts[2] = {0, 0};
    for (ParticleSystem* system : list)
    {
        system->SetJobFrame(dt, system->GetPlayback().rayBudget);
        const int group = system->GetCollisionModule().GetEnabled() ? 0 : 1;
        jobs[group][counts[group]++] = JobFuncPair{&ParticleSystem::RunUpdateJob, system};
    }
    SetParticleJobsMayRun(true);
    ScheduleJobs(m_GroupA, jobs[0], counts[0], {}, kScheduleImmediate);
    ScheduleJobs(m_GroupB, jobs[1], counts[1], {}, kScheduleQueued);
    AwaitJobBatch(m_GroupA);
}

void ParticlesModule::WaitForJobs()
{
    if (!m_JobsPending)
    {
        return;
    }
    // Only the second group is awaited, since UpdateAll does not return before the first is done.
    AwaitJobBatch(m_GroupB);
    SetParticleJobsMayRun(false);
    // With too small a frame time the finish is put off: m_JobsPending stays true, so a later call
    // with a usable frame time does it.
    if (!(FrameDeltaTime() >= kMinUpdateFrameTime))
    {
        return;
    }
    // The list must keep its entries during this loop, so nothing called from FinishUpdate may add
    // or remove a system.
    for (ParticleSystem* system : ParticleSystem::GetUpdateList())
    {
        system->GetPlayback().threadedUpdate = false;
        system->FinishUpdate();
    }
    m_JobsPending = false;
}

void ParticlesModule::FinishFrame()
{
    WaitForJobs();
    dynamic_array<ParticleSystem*>& list = ParticleSystem::GetUpdateList();
    // Messages go out before the retirement below, so a system whose last particle died this frame
    // still reports its collisions.
    for (size_t i = 0; i < list.size(); ++i)
    {
        ParticleSystem* system = list[i];
        Vorla::GameObject* gameObject = system->GetGameObjectPtr();
        if (gameObject != nullptr && gameObject->IsActiveInHierarchy() &&
            system->GetCollisionModule().collisionMessages)
        {
            FlipCollisionEvents(*system);
        }
    }
    for (size_t i = 0; i < list.size();)
    {
        ParticleSystem* system = list[i];
        ParticleSystemPlayback& playback = system->GetPlayback();
        // Having no particles is not enough to retire, as a system may be waiting to emit; it must
        // also have stopped emitting.
        if (system->GetParticleCount() == 0 && playback.playing && playback.stopEmitting)
        {
            playback.playing = false;
            system->RemoveFromUpdateList();
            continue;
        }
        ++i;
    }
}

ParticlesModule* GetParticlesModule()
{
    return g_Module;
}

void InitializeParticlesModule()
{
    if (g_Module == nullptr)
    {
        void* memory = MemAllocLabelled(sizeof(ParticlesModule), kMemParticles, 16, "", __LINE__);
        // Built in labelled memory, so CleanupParticlesModule must call the destructor itself and
        // free with the same label.
        g_Module = new (memory) ParticlesModule();
    }
    ParticleSystem::GetUpdateList();
    SetIParticleSystem(g_Module);
    // Despite the slot's name, the update starts here; its finish hangs on the
    // prepareParticleRenderers slot.
    GetPlayerLoopHooks().particlesFinish = &UpdateAllHook;
    GetPlayerLoopServices().prepareParticleRenderers = &FinishFrameHook;
    GetLevelLoaderHooks().prepareParticleRenderers = &UpdateAfterSceneLoad;
}

void CleanupParticlesModule()
{
    // A slot is cleared only if it still holds this module's function, so a hook installed later
    // by other code survives.
    if (GetPlayerLoopHooks().particlesFinish == &UpdateAllHook)
    {
        GetPlayerLoopHooks().particlesFinish = nullptr;
    }
    if (GetPlayerLoopServices().prepareParticleRenderers == &FinishFrameHook)
    {
        GetPlayerLoopServices().prepareParticleRenderers = nullptr;
    }
    if (GetLevelLoaderHooks().prepareParticleRenderers == &UpdateAfterSceneLoad)
    {
        GetLevelLoaderHooks().prepareParticleRenderers = nullptr;
    }
    if (GetIParticleSystem() == g_Module)
    {
        SetIParticleSystem(nullptr);
    }
    if (g_Module != nullptr)
    {
        g_Module->~ParticlesModule();
        MemFreeLabelled(g_Module, kMemParticles);
        g_Module = nullptr;
    }
    // Comes last, because the module's destructor first waits for jobs that work on the listed
    // systems.
    ParticleSystem::ReleaseUpdateList();
}
