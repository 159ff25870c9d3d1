// One system's frame update: preparation on the main thread, the step loop in its job, the finish
// on the main thread, and the bounds and render-time copies.
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
// Longest step in the variable-step mode; GetSubStep divides longer frames into equal parts no
// longer than this.
constexpr float kMaxSubStep = 0.03f;
// At or below this frame time the emitter keeps its last velocity, as dividing a small move by
// almost nothing would give a huge one.
constexpr float kMinEmitterFrameTime = 0.0001f;
// A step shorter than this ends RunUpdate before any time is added, so a system at speed 0 with a
// variable step stands still and keeps its old bounds.
constexpr float kMinStep = 0.00001f;
constexpr float kDefaultFixedStep = 0.02f;
// The most whole steps one update runs: a huge stored speed would otherwise keep the job stepping
// for ever (and a pending time far above the step stops shrinking in float).
} // namespace

// Gathers on the main thread what the step loop reads later: the transform, renderer mode, wind
// zones, collision planes and sub-emitter snapshots. The planes, wind zones, snapshot counts and
// spawn buffer last for one update and are given back in FinishUpdate, so the two calls belong
// together.
void ParticleSystem::PrepareUpdate(float dt)
{
    // Read before the matrix is overwritten below, since the emitter velocity is the difference of
    // the two positions.
    const Vector3f previous = m_Playback.emitterMatrix.GetPosition();
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    const auto* transform = gameObject != nullptr ? static_cast<const Transform*>(gameObject->GetTransform()) : nullptr;
    if (transform != nullptr)
    {
        m_Playback.emitterMatrix = transform->GetLocalToWorldMatrixNoScale();
        if (!InvertMatrix4x4Affine(m_Playback.emitterMatrix, m_Playback.emitterMatrixInverse))
        {
            // A matrix without an inverse, such as a degenerate one, leaves identity here rather
            // than whatever the failed inversion wrote.
            m_Playback.emitterMatrixInverse.SetIdentity();
        }
        m_Playback.emitterScale = transform->GetLossyScale();
    }
    if (m_Playback.playing && dt > kMinEmitterFrameTime)
    {
        // World-space velocity of the emitter: a move of 0.5 units in a 0.02 s frame gives 25
        // units per second. It is zero for systems that move with their transform.
        m_Playback.emitterVelocity = m_Settings.moveWithTransform
                                         ? Vector3f(0.0f, 0.0f, 0.0f)
                                         : (m_Playback.emitterMatrix.GetPosition() - previous) / dt;
    }
    MergeStaging();
    RefreshRendererMode();
    if (m_Playback.rendererMesh)
    {
        EnableAxisOfRotation(*this);
    }
    if (m_ExternalForces.GetEnabled())
    {
        const TimeManager* time = GetTimeManager();
        m_ExternalForces.PrepareWindZones(time != nullptr ? time->GetTimeSinceLevelLoad() : 0.0);
    }
    if (m_Rotation.GetEnabled() || m_RotationBySpeed.GetEnabled())
    {
        // Both sets get the channel, because staging particles are later appended to the live
        // ones. StepParticles turns particles only when the channel exists.
        m_Particles->EnsureAngularVelocity();
        m_StagingParticles->EnsureAngularVelocity();
    }
    // One emit accumulator per birth sub-emitter.
    const int births = m_Sub.GetEnabled() ? m_Sub.CountSubEmitters(kSubEmitterBirth) : 0;
    if (births > 0)
    {
        m_Particles->SetEmitAccumulatorCount(births);
        m_StagingParticles->SetEmitAccumulatorCount(births);
    }
    if (m_Collision.GetEnabled())
    {
        m_Collision.PreparePlanes(*this);
    }
    const int children = BuildSubEmitterSnapshots();
    m_Playback.spawnRecords.clear();
    m_Playback.spawnCapacity = 0;
    if (m_Playback.threadedUpdate && children > 0)
    {
        // The room is estimated from the same scaled time that RunUpdate will add, and reserved
        // here before the job starts. Without threading or without children the capacity stays 0.
        m_Playback.spawnCapacity =
            SpawnBufferCapacity(EstimateSpawnCapacity(false, std::max(m_Settings.speed, 0.0f) * dt), children);
        m_Playback.spawnRecords.reserve(size_t(m_Playback.spawnCapacity));
    }
}

// Length of one simulation step. In variable mode the scaled frame time is cut into equal parts:
// 0.05 gives ceil(0.05 / 0.03) = 2 parts of 0.025, while 0.02 stays one step. In fixed mode the
// frame time plays no part, and what does not fill a step waits in pendingTime.
float ParticleSystem::GetSubStep(bool fixedStep, float scaled)
{
    if (fixedStep)
    {
        const TimeManager* time = GetTimeManager();
        // Without a time manager the fixed step is the time manager's default.
        return time != nullptr ? time->GetFixedDeltaTime() : kDefaultFixedStep;
    }
    return scaled > kMaxSubStep ? scaled / std::ceil(scaled / kMaxSubStep) : scaled;
}

// Advances the system by one frame, with dt not yet scaled by the speed. Distance emission happens
// once for the whole update, time emission inside each step of StepLoop. Bounds are refreshed even
// when the system is not playing.
void ParticleSystem::RunUpdate(ParticleArrays& particles, bool fixedStep, bool procedural, int64_t rayBudget, float dt)
{
    m_Playback.rayBudget = rayBudget;
    const float scaled = std::max(m_Settings.speed, 0.0f) * dt;
    const float step = GetSubStep(fixedStep, scaled);
    // Also stops a NaN step.
    if (!(step >= kMinStep))
    {
        return;
    }
    if (m_Playback.playing)
    {
        m_Playback.pendingTime += scaled;
        if (m_Emission.type == kEmissionOverDistance && !m_Playback.stopEmitting)
        {
            const float duration = m_Settings.lengthInSec;
            const float t0 = m_Playback.time;
            float t1 = m_Playback.time + m_Playback.pendingTime;
            // A looping system wraps the end of the interval: time 4.9 plus 0.2 pending with a
            // duration of 5 gives 0.1, so t1 can be smaller than t0. A system that does not loop
            // stops at 5.
            t1 = m_Settings.looping ? std::fmod(t1, duration) : std::min(t1, duration);
            int32_t total = 0;
            int32_t rate = 0;
            if (m_Emission.GetEnabled())
            {
                m_Emission.ComputeEmission(m_Playback.emissionInterval, m_Playback.emissionRemainder, total, rate,
                                           m_Playback.emitterVelocity, t0, t1, scaled, duration);
            }
            EmitCount(particles, rate, total, t1, scaled, 0);
        }
        StepLoop(particles, procedural, step);
        if (procedural)
        {
            // StepLoop does not move the particles of a procedural system, it only records and
            // ages their emissions; this one call after the loop brings the particles up to date.
            ProceduralUpdate(particles);
        }
    }
    UpdateBounds();
}

// Spends pendingTime in whole steps and leaves the rest for the next update. Within a step the
// order matters: the clock moves, existing particles advance, and only then are new ones emitted,
// so a new particle is not also advanced by the full step that made it.
void ParticleSystem::StepLoop(ParticleArrays& particles, bool procedural, float step)
{
    ParticleSystemPlayback& playback = m_Playback;
    m_LastStepCount = 0;
    if (playback.delayRemaining > 0.0f)
    {
        // The start delay eats pending time first. With 0.01 of delay left and 0.03 pending, the
        // delay ends and 0.02 remains to simulate; with 0.5 left, nothing remains and the delay
        // drops to 0.47.
        const float remaining = playback.delayRemaining - playback.pendingTime;
        playback.pendingTime = std::max(-remaining, 0.0f);
        playback.delayRemaining = std::max(remaining, 0.0f);
    }
    if (playback.pendingTime < step)
    {
        return;
    }
    const float duration = m_Settings.lengthInSec;
    const double wholeSteps = std::floor(double(playback.pendingTime) / double(step));
    // Index of the last expected step. The minimum is taken in double before the cast, so a huge
    // quotient cannot overflow the integer.
    const int64_t last = int64_t(std::min(wholeSteps, double(m_StepLimit))) - 1;
    // Kept emissions age by the steps' sum, added once at the end: records older than this update
    // by all of it, each new one by what came after its step.
    const size_t oldRecords = playback.emitReplays.size();
    double aged = 0.0;
    std::vector<double> bornAt;
    int64_t i = 0;
    while (playback.pendingTime >= step && i < m_StepLimit)
    {
        const float tPrev = playback.time;
        playback.time += step;
        for (SubEmitterSpawnRecord& record : playback.spawnRecords)
        {
            // Spawn records made in earlier steps of this update grow older with every later step,
            // so when they are processed they know how long ago they happened.
            record.age += step;
        }
        if (m_Settings.looping && playback.time > duration)
        {
            playback.time -= duration;
            playback.loopCount += 1;
        }
        if (!m_Settings.looping)
        {
            playback.time = std::min(playback.time, duration);
            if (playback.time >= duration)
            {
                // Reaching the duration stops emission at once, so the time emission further down
                // is already skipped in this step. Particles still alive go on until they die.
                playback.needRestart = true;
                playback.stopEmitting = true;
            }
        }
        // Steps still to come after this one: three steps give 2, 1, 0. Subtracting in float may
        // run one step more than the division foresaw, hence the lower limit of 0.
        const int32_t sub = int32_t(std::max<int64_t>(last - i, 0));
        if (procedural)
        {
            aged += double(step);
        }
        else
        {
            StepParticles(particles, 0, step);
        }
        if (m_Emission.type == kEmissionOverTime && !playback.stopEmitting)
        {
            int32_t total = 0;
            int32_t rate = 0;
            if (m_Emission.GetEnabled())
            {
                m_Emission.ComputeEmission(playback.emissionInterval, playback.emissionRemainder, total, rate,
                                           playback.emitterVelocity, tPrev, playback.time, step, duration);
            }
            if (procedural)
            {
                const size_t before = playback.emitReplays.size();
                AddEmitReplay(rate, total, playback.time, step);
                // A call that emits nothing may add no record, so the size is compared. bornAt
                // must stay parallel to the new records, which means AddEmitReplay may add at most
                // one per call.
                if (playback.emitReplays.size() > before)
                {
                    // Aged only by the steps after its own.
                    bornAt.push_back(aged);
                }
            }
            else
            {
                EmitCount(particles, rate, total, playback.time, step, sub);
            }
        }
        playback.pendingTime -= step;
        MergeStaging();
        // Between steps the bounds are renewed only when external forces are on and another step
        // follows; after the last step RunUpdate does it.
        if (!procedural && playback.pendingTime >= step && m_ExternalForces.GetEnabled())
        {
            UpdateBounds();
        }
        ++i;
    }
    m_LastStepCount = i;
    std::vector<EmitReplayRecord>& records = playback.emitReplays;
    for (size_t r = 0; r < records.size(); ++r)
    {
        // With three steps of 0.02, aged ends at 0.06. A record made in the first step has 0.02 in
        // bornAt and ages by 0.04, while one from an earlier update ages by the full 0.06.
        const double since = r < oldRecords ? aged : aged - bornAt[r - oldRecords];
        records[r].age = float(double(records[r].age) + since);
    }
    // Time past the step limit is dropped rather than carried into every later update.
    if (playback.pendingTime >= step)
    {
        playback.pendingTime = 0.0f;
    }
}

// Advances the particles from start onwards by one step. Modules run first so that the move uses
// the velocities they set, the dead are removed before anything moves, and collision comes last so
// that it sees the new positions.
void ParticleSystem::StepParticles(ParticleArrays& particles, size_t start, float dt)
{
    ApplyModules(particles, start, particles.GetCount(), dt);
    // Every age first, in a loop of its own; a dead particle's place then takes the last one,
    // already aged, which is looked at in its turn.
    float* lifetime = particles.lifetime.Data();
    for (size_t i = start; i < particles.GetCount(); ++i)
    {
        lifetime[i] -= dt;
    }
    for (size_t i = start; i < particles.GetCount();)
    {
        // A particle whose remaining lifetime is exactly 0 survives this step and dies in the
        // next.
        if (particles.lifetime[i] < 0.0f)
        {
            KillParticle(particles, i);
            continue;
        }
        ++i;
    }
    for (size_t i = start; i < particles.GetCount(); ++i)
    {
        particles.position[i] += (particles.velocity[i] + particles.animatedVelocity[i]) * dt;
    }
    if (particles.HasAngularVelocity())
    {
        const ParticleAttribute<float>& angular = particles.AngularVelocity();
        for (size_t i = start; i < particles.GetCount(); ++i)
        {
            particles.rotation[i] += angular[i] * dt;
        }
    }
    if (m_Sub.GetEnabled())
    {
        m_Sub.EmitFromBirth(*this, particles, start, particles.GetCount(), dt);
    }
    if (m_Collision.GetEnabled())
    {
        m_Collision.Update(*this, particles, start, dt);
    }
}

// Main-thread half of the update, to be called only when the system's job has ended. It turns the
// job's spawn records into particles, gives back what PrepareUpdate took, and hands the bounds to
// the renderer.
void ParticleSystem::FinishUpdate()
{
    if (!m_Playback.spawnRecords.empty())
    {
        ProcessSpawnRecords();
    }
    std::fill(std::begin(m_Playback.subEmitterSnapshotCounts), std::end(m_Playback.subEmitterSnapshotCounts), 0);
    // Assigning a new vector gives the reserved memory back, which clear() would not do.
    m_Playback.spawnRecords = std::vector<SubEmitterSpawnRecord>();
    m_Playback.spawnCapacity = 0;
    ReportDroppedSpawnRecords();
    CollisionModule::ReleasePlanes(*this);
    m_ExternalForces.ReleaseWindZones();
    // Done after the spawn records are processed and before the bounds are read, so particles
    // still in staging are in the live set by then.
    MergeStaging();
    // The renderer keeps the bounds in the frame of the transform's world position and rotation,
    // which is the simulation space of a local system.
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    auto* renderer = gameObject != nullptr
                         ? dynamic_cast<ParticleSystemRenderer*>(gameObject->FindComponentDerivedFrom(kRendererClassID))
                         : nullptr;
    if (renderer != nullptr)
    {
        MinMaxAABB box;
        MergeParticleBounds(*this, box, true);
        renderer->SetLocalBounds(box.ToAABB());
    }
}

void ParticleSystem::MergeStaging()
{
    ParticleArrays& staging = *m_StagingParticles;
    if (staging.GetCount() == 0)
    {
        return;
    }
    ParticleArrays& live = *m_Particles;
    const size_t start = live.GetCount();
    // Each set alone stays within the limit; together they could pass it, so the staging
    // particles that find no room are dropped.
    const size_t limit = size_t(std::max(m_Initial.maxNumParticles, 0));
    // With a limit of 1000, 990 live particles and 25 in staging, the room is 10 and the last 15
    // are dropped. A live set already at or over the limit gives 0 instead of wrapping the
    // unsigned difference.
    const size_t room = start < limit ? limit - start : 0;
    if (staging.GetCount() > room)
    {
        staging.Resize(room);
    }
    if (staging.GetCount() == 0)
    {
        return;
    }
    live.Resize(start + staging.GetCount());
    live.AppendFrom(staging, start, live.HasAxisOfRotation(), live.GetEmitAccumulatorCount() > 0);
    // Emptying staging makes the next call return at once, so merging repeatedly never adds a
    // particle twice.
    staging.Resize(0);
}

// Encloses the live particles, then widens the box by the largest size they can have. An empty
// system gets a box of zero size at the origin, not an inverted one.
void ParticleSystem::UpdateBounds()
{
    const ParticleArrays& particles = *m_Particles;
    if (particles.GetCount() == 0)
    {
        m_Playback.bounds = MinMaxAABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    MinMaxAABB bounds;
    if (IsProcedural())
    {
        ConservativeBounds(bounds);
    }
    else
    {
        for (size_t i = 0; i < particles.GetCount(); ++i)
        {
            bounds.Encapsulate(particles.position[i]);
        }
        // Stretched quads reach back from the particle to their tail.
        if (m_Playback.rendererStretched)
        {
            for (size_t i = 0; i < particles.GetCount(); ++i)
            {
                const Vector3f& velocity = particles.velocity[i];
                const float speedSquared = SqrMagnitude(velocity + particles.animatedVelocity[i]);
                // Nearly still particles are skipped, since the next expression divides by the
                // speed.
                if (speedSquared > 0.00001f)
                {
                    // The tail lies at position minus velocity times reach. With speed 4, size 1,
                    // velocity scale 0.5 and length scale 2, reach is 0.5 + 2 * 1 / 4 = 1, so the
                    // tail is 4 units behind.
                    const float reach = m_Playback.stretchVelocityScale +
                                        m_Playback.stretchLengthScale * particles.size[i] / std::sqrt(speedSquared);
                    bounds.Encapsulate(particles.position[i] - velocity * reach);
                }
            }
        }
    }
    float margin = 0.71f * m_Initial.startSize.GetRange().high;
    if (m_Size.GetEnabled())
    {
        margin *= m_Size.curve.GetRange().high;
    }
    if (m_SizeBySpeed.GetEnabled())
    {
        margin *= m_SizeBySpeed.curve.GetRange().high;
    }
    // A start size of at most 2 and a size curve of at most 1.5 give 0.71 * 2 * 1.5 = 2.13; a
    // maxSize of 3 would then win.
    margin = std::max(margin, m_Playback.maxSize);
    const Vector3f widen(margin, margin, margin);
    bounds.m_Min = bounds.m_Min - widen;
    bounds.m_Max = bounds.m_Max + widen;
    m_Playback.bounds = bounds;
}

// Bounds from the settings alone, without looking at a particle. It takes the longest lifetime and
// both ends of the speed range: lifetime 5 with speeds from -1 to 3 spans z from -5 to 15.
void ParticleSystem::ConservativeBounds(MinMaxAABB& bounds) const
{
    const float lifetime = m_Initial.startLifetime.GetRange().high;
    const MinMaxCurveRange speeds = m_Initial.startSpeed.GetRange();
    const float nearTravel = lifetime * speeds.low;
    const float farTravel = lifetime * speeds.high;
    bounds.Encapsulate(Vector3f(0.0f, 0.0f, 0.0f));
    bounds.Encapsulate(Vector3f(0.0f, 0.0f, nearTravel));
    bounds.Encapsulate(Vector3f(0.0f, 0.0f, farTravel));
    if (m_Shape.GetEnabled())
    {
        m_Shape.GetBoundsContribution(bounds, m_Playback.emitterScale, nearTravel, farTravel);
    }
    const Vector3f gravity = m_Initial.GetGravity(m_Settings, m_Playback) * (0.5f * lifetime * lifetime);
    // The fall over a lifetime is half g t squared, and it widens only the side it points to: -10
    // on y with lifetime 2 lowers the minimum by 20 and leaves the maximum alone.
    bounds.m_Max =
        bounds.m_Max + Vector3f(std::max(gravity.x, 0.0f), std::max(gravity.y, 0.0f), std::max(gravity.z, 0.0f));
    bounds.m_Min =
        bounds.m_Min + Vector3f(std::min(gravity.x, 0.0f), std::min(gravity.y, 0.0f), std::min(gravity.z, 0.0f));
    MinMaxAABB reach;
    if (m_Velocity.GetEnabled())
    {
        m_Velocity.GetBounds(reach, m_Playback.emitterMatrixInverse, lifetime);
        // The reach is added to the box rather than enclosed, since this movement comes on top of
        // the travel: a maximum of 15 and a reach of 4 give 19.
        bounds.m_Min = bounds.m_Min + reach.m_Min;
        bounds.m_Max = bounds.m_Max + reach.m_Max;
    }
    if (m_Force.GetEnabled())
    {
        m_Force.GetBounds(reach, m_Playback.emitterMatrixInverse, lifetime);
        bounds.m_Min = bounds.m_Min + reach.m_Min;
        bounds.m_Max = bounds.m_Max + reach.m_Max;
    }
}

// Fills the render arrays for particles from up to but not including to, at the particles' own
// indices, so they must hold at least to entries. Modules change the copies in order, by lifetime
// before by speed, and the stored colours and sizes stay as they are. frames may be null.
void ParticleSystem::PrepareRenderData(const ParticleArrays& particles, uint32_t* colors, float* sizes, float* frames,
                                       size_t from, size_t to) const
{
    for (size_t i = from; i < to; ++i)
    {
        colors[i] = particles.color[i];
        sizes[i] = particles.size[i];
    }
    if (m_Color.GetEnabled())
    {
        m_Color.Apply(particles, colors, from, to);
    }
    if (m_ColorBySpeed.GetEnabled())
    {
        m_ColorBySpeed.Apply(particles, colors, from, to);
    }
    if (m_Size.GetEnabled())
    {
        m_Size.Update(particles, sizes, from, to);
    }
    if (m_SizeBySpeed.GetEnabled())
    {
        m_SizeBySpeed.Update(particles, sizes, from, to);
    }
    if (frames == nullptr)
    {
        return;
    }
    if (m_UV.GetEnabled())
    {
        m_UV.ComputeFrames(particles, frames, from, to);
        return;
    }
    std::fill(frames + from, frames + to, 0.0f);
}

// Job entry point. The frame time and ray budget come from fields that SetJobFrame sets before
// scheduling, because a job receives only one pointer.
void ParticleSystem::RunUpdateJob(void* system)
{
    auto& self = *static_cast<ParticleSystem*>(system);
    self.RunUpdate(*self.m_Particles, false, self.IsProcedural(), self.m_JobRayBudget, self.m_JobFrameTime);
}
