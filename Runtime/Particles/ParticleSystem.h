#pragma once

// The component that owns one particle effect: its main settings, its sixteen modules, the live
// and staging particle sets and the playback state, the operations scripts and the engine call
// (play, stop, pause, clear, emit one particle), and the global list of systems to update. Main
// thread only.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectUserList.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleModules.h"
#include "Runtime/Particles/ShapeModule.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct ParticleSystemSettings
{
    float lengthInSec = 5.0f;
    float startDelay = 0.0f;
    float speed = 1.0f;
    uint32_t randomSeed = 0; // 0: a fresh seed from NextParticleSeed at every reseed
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool moveWithTransform = true; // true: particles are stored in the component's local space

    // Length into [0.1, 100000], delay and speed at least 0.
    void CheckConsistency();
};

// One emission kept for the closed-form simulation: the particles are rebuilt from it every update.
struct EmitReplayRecord
{
    float time = 0.0f;       // system time at the end of the emitting step
    float age = 0.0f;        // simulated time since then
    float remainder = 0.0f;  // the emission remainder after that step's count
    float offsetStep = 0.0f; // emission interval times that step's length
    int32_t count = 0;       // particles of the emission, the rate ones first
    int64_t rateCount = 0;
};

class ParticleSystem;

// A sub-emitter's own emission settings, copied once per update of its parent so that the parent's
// job never reads the child itself.
struct SubEmitterSnapshot
{
    EmissionModule emission;
    float startLifetime = 0.0f;
    float startDelay = 0.0f;
    float duration = 0.0f; // the largest float when the child loops
    ParticleSystem* system = nullptr;
};

// One sub-emitter emission of a threaded update, handed to the child on the main thread.
struct SubEmitterSpawnRecord
{
    float interval = 0.0f;
    float remainder = 0.0f;
    Vector3f position{0.0f, 0.0f, 0.0f}; // world space
    Vector3f velocity{0.0f, 0.0f, 0.0f}; // world space
    int32_t kind = 0;
    int32_t index = 0; // the child's place in the packed list of its kind
    int32_t count = 0;
    int32_t rateCount = 0;
    float step = 0.0f;
    float time = 0.0f; // start of the emitted span in the child's emission time
    float age = 0.0f;  // simulated time since the event
};

// The rotation sub-emitter particles are emitted with: forward along the parent particle's
// velocity; the identity for a particle at rest.
Quaternionf SubEmitterEmissionRotation(const Vector3f& velocity);

// The run-time state, never stored.
struct ParticleSystemPlayback
{
    ParticleSystemPlayback();

    float pendingTime = 0.0f;
    float delayRemaining = 0.0f;
    bool playing = false;
    bool needRestart = true;
    bool stopEmitting = false;
    int64_t rayBudget = 0;
    int64_t rayCursor = 0;
    bool isSubEmitter = false;
    bool threadedUpdate = false;
    bool supportsProcedural = true;
    bool invalidateProcedural = false;
    bool culled = false;
    double cullTime = 0.0;
    int32_t loopCount = 0;
    Matrix4x4f emitterMatrix;
    Matrix4x4f emitterMatrixInverse;
    Vector3f emitterVelocity{0.0f, 0.0f, 0.0f};
    Vector3f emitterScale{1.0f, 1.0f, 1.0f};
    MinMaxAABB bounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    float maxSize = 0.0f;
    float time = 0.0f;
    float emissionInterval = 0.0f;
    float emissionRemainder = 0.0f;
    bool rendererStretched = false; // the renderer beside the system draws stretched particles
    bool rendererMesh = false;      // and this one meshes
    // The stretched renderer's velocity and length scales, which the update's bounds read.
    float stretchVelocityScale = 0.0f;
    float stretchLengthScale = 0.0f;
    std::vector<EmitReplayRecord> emitReplays;
    int64_t emitReplayTotal = 0; // the records' counts summed
    // This update's sub-emitter snapshots of one kind; none outside an update.
    std::span<const SubEmitterSnapshot> SubEmitterSnapshots(int kind) const;
    // Per update: the sub-emitter snapshots packed by kind, and the spawn records of a threaded
    // update, which never grow past spawnCapacity. The store keeps its entries between updates, so
    // that a steady update copies the children's settings over them instead of allocating; only the
    // first entries, as many as the counts add up to, are this update's.
    std::vector<SubEmitterSnapshot> subEmitterSnapshotStore;
    int32_t subEmitterSnapshotCounts[3] = {0, 0, 0};
    std::vector<SubEmitterSpawnRecord> spawnRecords;
    int32_t spawnCapacity = 0;
    bool spawnRecordsDropped = false;            // this update dropped records past the capacity
    bool spawnDropReported = false;              // the system has warned about dropped records once
    std::vector<CollisionPlane> collisionPlanes; // for one update, in simulation space
    int32_t rayQualitySeen = -1;                 // the collision quality the budget last saw
    int32_t rayPeriod = 0;
    int32_t rayCountdown = 0;
};

// True and the matrix that turns module-space vectors into simulation space when the module's
// space differs from the system's; false and the identity otherwise.
bool ModuleSpaceTransform(bool systemInWorldSpace, bool moduleInWorldSpace, const Matrix4x4f& emitterMatrix,
                          const Matrix4x4f& emitterMatrixInverse, Matrix4x4f& out);
// That matrix and the one for the opposite direction.
bool ModuleSpaceTransforms(bool systemInWorldSpace, bool moduleInWorldSpace, const Matrix4x4f& emitterMatrix,
                           const Matrix4x4f& emitterMatrixInverse, Matrix4x4f& toSimulation, Matrix4x4f& toModule);

class ParticleSystem : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 198;
    static constexpr int32_t kRendererClassID = 199;
    static constexpr int32_t kUpdateListCapacity = 32;

    explicit ParticleSystem(MemLabelIdentifier label);

    // Class hooks: the mesh messages forwarded to the shape module.
    static void PostInitializeClass();

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    // EnsureRenderer.
    void ResetWithContext() override;
    void HandleDeactivation(int32_t operation) override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    // Adds a particle renderer to a game object that has none; a refused addition is logged.
    void EnsureRenderer();

    void Play(bool allowPrewarm = true);
    void Stop();
    void Pause();
    void Clear(bool updateBounds);
    // A script's particle; ends the system's own emission until the next play.
    void EmitParticle(const ParticleRecord& record);
    void Activate();

    bool IsPlaying() const { return m_Playback.playing; }

    int32_t GetParticleCount() const { return int32_t(m_Particles->GetCount()); }

    float GetDuration() const { return m_Settings.lengthInSec; }

    void SetPlayOnAwake(bool playOnAwake) { m_Settings.playOnAwake = playOnAwake; }

    bool GetEnableEmission() const { return m_Emission.GetEnabled(); }

    void SetEnableEmission(bool enabled);

    float GetStartSpeed() const { return m_Initial.startSpeed.GetScalar(); }

    void SetStartSpeed(float speed);

    float GetStartSize() const { return m_Initial.startSize.GetScalar(); }

    void SetStartSize(float size);

    float GetStartLifetime() const { return m_Initial.startLifetime.GetScalar(); }

    // "maxColor" of "startColor" as four floats, bytes / 255.
    void GetStartColor(float out[4]) const;

    // 0 local ("moveWithTransform" true), 1 world.
    int32_t GetSimulationSpace() const { return m_Settings.moveWithTransform ? 0 : 1; }

    void SetSimulationSpace(int32_t space) { m_Settings.moveWithTransform = space == 0; }

    // (1, 1), or the texture-sheet module's tiles while it is enabled.
    void GetTextureSheetTiles(int32_t& x, int32_t& y) const;

    // Settings and modules allow the closed-form simulation.
    bool SupportsProcedural() const;

    // The system is simulated in closed form: it supports it, no script change has ruled it out
    // since the last restart and its renderer does not stretch the particles.
    bool IsProcedural() const
    {
        return m_Playback.supportsProcedural && !m_Playback.invalidateProcedural && !m_Playback.rendererStretched;
    }

    // Reads the renderer's render mode into the playback; main thread.
    void RefreshRendererMode();

    // Fast-forward by t seconds in fixed steps, from a restart (start delay paid first, only the
    // time whose particles can still be alive simulated) or from the current state; the system is
    // left paused.
    void Simulate(bool restart, float t);
    // A looping system with "prewarm" starts as if it had been playing.
    void Prewarm();
    // The time a fast-forward of t really steps, with the emission remainder it starts from; false
    // (reported) when the times are too large for the step or would take too many steps.
    bool ComputeSimulateTime(float t, float& simulated);

    // The most fixed steps a fast-forward may take (100000 unless lowered); one that needs more is
    // refused like a precision failure.
    void SetSimulateStepLimit(int64_t steps) { m_SimulateStepLimit = steps; }

    // Whole steps the last step loop took.
    int64_t GetLastStepCount() const { return m_LastStepCount; }

    // The largest start lifetime, followed through the chains of sub-emitters.
    float LongestLifetimeChain() const;
    // A closed-form system's emission, kept instead of particles; cut to the particle limit.
    void AddEmitReplay(int64_t rateCount, int32_t totalCount, float time, float step);
    // Rebuilds the particles from the kept emissions.
    void ProceduralUpdate(ParticleArrays& particles);

    // Parks a procedural system while it is invisible: no particles, no updates.
    void Cull();
    void OnBecameInvisible();
    // A culled system catches up on the time it was parked.
    void OnBecameVisible();

    // The live set, simulated and rendered. Reading it while the system's update jobs may run is a
    // programmer mistake: callers wait for the particle jobs first.
    ParticleArrays& GetParticles();
    const ParticleArrays& GetParticles() const;

    // The set sub-emitter particles are emitted into while the live set may be in use.
    ParticleArrays& GetStagingParticles() { return *m_StagingParticles; }

    // Bounds of the live particles in simulation space, widened by the largest particle size.
    void UpdateBounds();

    // One frame's update, in the order the update module runs it: PrepareUpdate on the main
    // thread, RunUpdate in the system's job, FinishUpdate on the main thread after the job.
    void PrepareUpdate(float dt);
    void RunUpdate(ParticleArrays& particles, bool fixedStep, bool procedural, int64_t rayBudget, float dt);
    void FinishUpdate();
    // The step length for a scaled frame time: the fixed delta time with fixed steps, else the frame
    // cut into equal steps of at most 0.03 s.
    static float GetSubStep(bool fixedStep, float scaled);
    // Whole steps out of the pending time: start delay, loop time, module passes and emission.
    void StepLoop(ParticleArrays& particles, bool procedural, float step);
    // One step of the particles from `start` on: the module passes, then lifetime and motion.
    void StepParticles(ParticleArrays& particles, size_t start, float dt);
    // The staging particles appended to the live set, as many as the particle limit leaves room for.
    void MergeStaging();

    // Adds totalCount particles (at most up to the particle limit) born over a step ending at tNow.
    void EmitCount(ParticleArrays& particles, int32_t rateCount, int32_t totalCount, float tNow, float step,
                   int32_t sub);
    // Start values, shape, start speed and the partial first step of the particles from `first` on;
    // `sub` is the number of whole steps that follow in this update.
    void BirthParticles(ParticleArrays& particles, float emissionInterval, float emissionRemainder,
                        const Matrix4x4f& emission, size_t first, int32_t rateCount, const Vector3f& emitterVelocity,
                        float step, float tNow, int32_t sub);
    // The per-step module passes over [first, end).
    void ApplyModules(ParticleArrays& particles, size_t first, size_t end, float dt);
    // Fires the death sub-emitters of the particle at `index`, then moves the last particle into it.
    void KillParticle(ParticleArrays& particles, size_t index);

    // The most spawn records one update buffers.
    static constexpr int32_t kMaxSpawnRecords = 1024;

    // Copies the sub-emitters' emission settings for this update and marks the children as
    // sub-emitters that never emit alone and are never rebuilt in closed form; the number of
    // children (0 while the sub-emitter module is disabled).
    int BuildSubEmitterSnapshots();
    // Particle events expected over the coming update of scaled time dt.
    int64_t EstimateSpawnCapacity(bool fixedStep, float dt) const;
    // min(estimate x children, 1024).
    static int32_t SpawnBufferCapacity(int64_t estimate, int children);
    // One sub-emitter emission for particle `index` of `particles` over (t0, min(duration, t0 + dt)):
    // spawned at once into the child's staging set on the main thread, buffered in a threaded update.
    void TriggerSubEmitter(float& interval, float& remainder, const SubEmitterSnapshot& snapshot,
                           const ParticleArrays& particles, int32_t kind, int32_t index, size_t particle, float t0,
                           float dt, float duration);
    // Hands the buffered records to the children that are still listed; main thread.
    void ProcessSpawnRecords();
    // Emits one record into `child`: its staging set or its live set.
    static void SpawnFromRecord(ParticleSystem& child, const SubEmitterSpawnRecord& record, bool toStaging);
    // The first update that drops spawn records logs one warning naming the system; main thread.
    void ReportDroppedSpawnRecords();

    // Render-time copies of the colours and sizes of [from, to); the frames output is zeroed there
    // while the texture-sheet module has nothing to write.
    void PrepareRenderData(const ParticleArrays& particles, uint32_t* colors, float* sizes, float* frames, size_t from,
                           size_t to) const;

    // The job's frame time and ray budget, set on the main thread before the job runs.
    float GetJobFrameTime() const { return m_JobFrameTime; }

    void SetJobFrame(float dt, int64_t rayBudget)
    {
        m_JobFrameTime = dt;
        m_JobRayBudget = rayBudget;
    }

    // The job body: RunUpdate of the live set with the job's values.
    static void RunUpdateJob(void* system);

    ParticleSystemSettings& GetSettings() { return m_Settings; }

    const ParticleSystemSettings& GetSettings() const { return m_Settings; }

    ParticleSystemPlayback& GetPlayback() { return m_Playback; }

    const ParticleSystemPlayback& GetPlayback() const { return m_Playback; }

    InitialModule& GetInitialModule() { return m_Initial; }

    ShapeModule& GetShapeModule() { return m_Shape; }

    EmissionModule& GetEmissionModule() { return m_Emission; }

    SizeModule& GetSizeModule() { return m_Size; }

    RotationModule& GetRotationModule() { return m_Rotation; }

    ColorModule& GetColorModule() { return m_Color; }

    UVModule& GetUVModule() { return m_UV; }

    VelocityModule& GetVelocityModule() { return m_Velocity; }

    ForceModule& GetForceModule() { return m_Force; }

    ExternalForcesModule& GetExternalForcesModule() { return m_ExternalForces; }

    ClampVelocityModule& GetClampVelocityModule() { return m_ClampVelocity; }

    SizeBySpeedModule& GetSizeBySpeedModule() { return m_SizeBySpeed; }

    RotationBySpeedModule& GetRotationBySpeedModule() { return m_RotationBySpeed; }

    ColorBySpeedModule& GetColorBySpeedModule() { return m_ColorBySpeed; }

    CollisionModule& GetCollisionModule() { return m_Collision; }

    SubModule& GetSubModule() { return m_Sub; }

    // The global list of systems to update; created with room for 32 on first use.
    static dynamic_array<ParticleSystem*>& GetUpdateList();
    // Releases the list's memory; a later use makes it again.
    static void ReleaseUpdateList();

    // The system's index in the update list, -1 when it is not listed.
    int32_t GetUpdateListIndex() const { return m_UpdateListIndex; }

    void AddToUpdateList();
    // Moves the last entry into the freed index.
    void RemoveFromUpdateList();

protected:
    ~ParticleSystem() override;

private:
    // Whole steps one update may take; a fast-forward raises it for its one update.
    static constexpr int64_t kDefaultStepLimit = 1000;

    void RestartPlayback();
    // The box every particle of a closed-form system stays in over its life.
    void ConservativeBounds(MinMaxAABB& bounds) const;
    // What every read kind ends with: the settings' and each module's repairs.
    void CheckConsistencyAfterRead();

    ParticleSystemSettings m_Settings;
    InitialModule m_Initial;
    ShapeModule m_Shape;
    EmissionModule m_Emission;
    SizeModule m_Size;
    RotationModule m_Rotation;
    ColorModule m_Color;
    UVModule m_UV;
    VelocityModule m_Velocity;
    ForceModule m_Force;
    ExternalForcesModule m_ExternalForces;
    ClampVelocityModule m_ClampVelocity;
    SizeBySpeedModule m_SizeBySpeed;
    RotationBySpeedModule m_RotationBySpeed;
    ColorBySpeedModule m_ColorBySpeed;
    CollisionModule m_Collision;
    SubModule m_Sub;
    std::unique_ptr<ParticleArrays> m_Particles;
    std::unique_ptr<ParticleArrays> m_StagingParticles;
    ParticleSystemPlayback m_Playback;
    int32_t m_UpdateListIndex = -1;
    // The shape module's link in its mesh's users, so the mesh's messages reach the system.
    ObjectUserListNode m_ShapeMeshUser{this};
    int64_t m_StepLimit = kDefaultStepLimit;
    int64_t m_SimulateStepLimit = 100000;
    int64_t m_LastStepCount = 0;
    float m_JobFrameTime = 0.0f;
    int64_t m_JobRayBudget = 0;
};

// Set while update jobs of particle systems may be running; the update sets and clears it.
void SetParticleJobsMayRun(bool mayRun);
bool ParticleJobsMayRun();
