#pragma once

// The particle update of every listed system once per frame: preparation on the main thread, one
// job per system on the job queue (systems with collision in a group the update waits for, the
// rest in a group that runs on until WaitForJobs), the finish and the retirement of systems whose
// particles have all died.
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Modules/IParticleSystem.h"

class ParticlesModule final : public IParticleSystem
{
public:
    ParticlesModule() = default;
    ParticlesModule(const ParticlesModule&) = delete;
    ParticlesModule& operator=(const ParticlesModule&) = delete;
    ~ParticlesModule() override;

    // Nothing when the frame's delta time is below 0.0001.
    void UpdateAll();
    // Waits for the running jobs and finishes every listed system, once per update.
    void WaitForJobs() override;
    // WaitForJobs, then the retirement of finished systems.
    void FinishFrame();

    // A render outside the loop only waits: it finishes and retires nothing by itself.
    void PrepareRenderers() override { WaitForJobs(); }

    bool JobsPending() const { return m_JobsPending; }

    // Where the frame's delta time comes from: by default the time manager's (0 without one).
    using DeltaTimeSource = float (*)();
    static void SetDeltaTimeSource(DeltaTimeSource source);

private:
    bool m_JobsPending = false;
    JobBatchHandle m_GroupA;
    JobBatchHandle m_GroupB;
};

// The module while the engine runs; null before its initialisation hook and after its shutdown.
ParticlesModule* GetParticlesModule();

// The module's life-cycle hooks: the first makes the module and installs it as the particle
// interface and in the frame's slots, the second takes both down.
void InitializeParticlesModule();
void CleanupParticlesModule();

class ParticleSystem;
struct CollisionEventEntry;

namespace Vorla
{
class GameObject;
}

// The events the update wrote become the readable ones, the other buffer is emptied for the next
// frame, and every owner in the readable events exchanges "OnParticleCollision" with the system's
// game object, one pair per run of events of one owner. Main thread.
void FlipCollisionEvents(ParticleSystem& system);
// The number of readable events of the system, all owners together.
int32_t GetSafeCollisionEventSize(const ParticleSystem& system);
// Copies the readable events whose owner's game object is `gameObject`, from the first of them
// while the owner stays that game object and `out` has room; the number copied.
int32_t GetCollisionEvents(const ParticleSystem& system, const Vorla::GameObject* gameObject, CollisionEventEntry* out,
                           int32_t capacity);

// The active quality level's "particleRaycastBudget"; installed by the camera link, 0 without one.
using RaycastBudgetSource = int32_t (*)();
void SetParticleRaycastBudgetSource(RaycastBudgetSource source);

// Each listed system's share of the frame's world-collision rays, before the update jobs run: full
// quality one ray per particle, the budgeted qualities the quality level's "particleRaycastBudget"
// shared in list order, quality 2 only in one frame of five.
void DistributeRaycastBudget(dynamic_array<ParticleSystem*>& systems);
