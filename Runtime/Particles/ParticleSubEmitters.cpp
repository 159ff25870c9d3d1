// Sub-emitters: the per-update snapshots of the children, the birth window, the death emission,
// the direct and the buffered spawn paths and the spawn into a child.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Time/TimeManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace
{
// SpawnFromRecord subtracts the fixed step from the age until too little is left, so a step this
// small is refused: a zero step, as used when there is no time manager, would never end that loop.
constexpr float kMinCatchUpStep = 0.0001f;
// Direct spawns would nest when a spawned particle dies in its first partial step and its system
// names itself (or a cycle) as a death sub-emitter, multiplying at every level; a spawn made while
// another direct spawn runs is dropped instead.
constexpr int kMaxDirectSpawnDepth = 1;
thread_local int g_DirectSpawnDepth = 0;
} // namespace

// Turns a velocity into the rotation that faces along it. At a speed of 0.00001 or less the
// direction stays zero, which avoids dividing by almost nothing, and a look rotation that cannot
// be built gives the identity.
Quaternionf SubEmitterEmissionRotation(const Vector3f& velocity)
{
    Vector3f direction(0.0f, 0.0f, 0.0f);
    const float speed = Magnitude(velocity);
    if (speed > 0.00001f)
    {
        direction = velocity / speed;
    }
    // Up leans from +z to +y as the direction turns towards z, so it never runs along the direction.
    const Vector3f up(0.0f, std::fabs(direction.z), 1.0f - std::fabs(direction.z));
    // Direction (1, 0, 0) gets up (0, 0, 1), and direction (0, 0, 1) gets up (0, 1, 0).
    Quaternionf rotation;
    if (!LookRotationToQuaternion(direction, up, rotation))
    {
        rotation = Quaternionf::identity();
    }
    return rotation;
}

// Lays the children's snapshots out in one store, kind after kind, and returns how many there are.
// ParticleSystemPlayback::SubEmitterSnapshots finds a kind's range by adding up the counts, so the
// fill order and the counts must agree.
int ParticleSystem::BuildSubEmitterSnapshots()
{
    int32_t* counts = m_Playback.subEmitterSnapshotCounts;
    // Cleared before the module is tested, so a disabled module leaves empty ranges and not those
    // of the last update.
    std::fill(counts, counts + 3, 0);
    if (!m_Sub.GetEnabled())
    {
        return 0;
    }
    ParticleSystem* children[3][SubModule::kSlotsPerKind];
    int total = 0;
    for (int kind = kSubEmitterBirth; kind <= kSubEmitterDeath; ++kind)
    {
        counts[kind] = m_Sub.GetEmitters(kind, children[kind]);
        total += counts[kind];
    }
    // Entries are made once, as copies, and copied over from then on.
    std::vector<SubEmitterSnapshot>& store = m_Playback.subEmitterSnapshotStore;
    store.reserve(size_t(total));
    size_t at = 0;
    for (int kind = kSubEmitterBirth; kind <= kSubEmitterDeath; ++kind)
    {
        for (int k = 0; k < counts[kind]; ++k)
        {
            ParticleSystem& child = *children[kind][k];
            // Hands the child over to its parent: ParticleSystem::Play then only lists it for
            // updating and leaves stopEmitting set.
            child.m_Playback.stopEmitting = true;
            child.m_Playback.invalidateProcedural = true;
            child.m_Playback.isSubEmitter = true;
            if (at == store.size())
            {
                store.push_back(SubEmitterSnapshot{child.m_Emission, 0.0f, 0.0f, 0.0f, &child});
            }
            else
            {
                store[at].emission = child.m_Emission;
            }
            SubEmitterSnapshot& snapshot = store[at++];
            snapshot.system = &child;
            const bool birth = kind == kSubEmitterBirth;
            snapshot.startLifetime = birth ? child.m_Initial.startLifetime.GetScalar() : 0.0f;
            snapshot.startDelay = birth ? child.m_Settings.startDelay : 0.0f;
            // Only birth children have a window in the parent particle's life. With a delay of 0.5
            // and a length of 2, a child that does not loop is fed while the particle's age at the
            // start of a step is from 0.5 up to, but not including, 2.5; a looping child has no
            // practical upper end.
            snapshot.duration = !birth ? 0.0f : child.m_Settings.looping ? FLT_MAX : child.m_Settings.lengthInSec;
        }
    }
    return total;
}

// Plays the emission of the coming sub-steps on local copies, taking no expired particle off, and
// adds up the particle count after each. With 10 particles and two steps that emit 3 each, the
// counts are 13 and 16, and the result is 13 + 16 + 5 + 16 = 50.
int64_t ParticleSystem::EstimateSpawnCapacity(bool fixedStep, float dt) const
{
    const float step = GetSubStep(fixedStep, dt);
    const int64_t count = int64_t(m_Particles->GetCount());
    if (step > dt)
    {
        return count + 5;
    }
    // Written as a negation so that NaN is caught along with zero, before the division by step.
    if (!(step > 0.0f))
    {
        return count + 5;
    }
    const float duration = m_Settings.lengthInSec;
    const int64_t steps = int64_t(std::min(std::floor(double(dt) / double(step)), double(m_StepLimit)));
    float interval = 0.0f;
    float remainder = 0.0f;
    float time = m_Playback.time;
    int64_t n = count;
    int64_t sum = 0;
    for (int64_t i = 0; i < steps; ++i)
    {
        const float tPrev = time;
        time += step;
        if (m_Settings.looping && time > duration)
        {
            time -= duration;
        }
        if (!m_Settings.looping)
        {
            time = std::min(time, duration);
        }
        int32_t total = 0;
        int32_t rate = 0;
        if (m_Emission.GetEnabled())
        {
            m_Emission.ComputeEmission(interval, remainder, total, rate, m_Playback.emitterVelocity, tPrev, time, step,
                                       duration);
        }
        n += total;
        sum += n;
    }
    return sum + 5 + n;
}

// Room for one record per estimated particle and child, up to kMaxSpawnRecords. With a limit of
// 1024 and 3 children, 341 particles still multiply out to 1023, while 342 or more take the limit
// at once.
int32_t ParticleSystem::SpawnBufferCapacity(int64_t estimate, int children)
{
    if (estimate <= 0 || children <= 0)
    {
        return 0;
    }
    // Compared before multiplying so that no estimate overflows.
    if (estimate >= kMaxSpawnRecords / children + 1)
    {
        return kMaxSpawnRecords;
    }
    return int32_t(std::min<int64_t>(estimate * children, kMaxSpawnRecords));
}

// Works out how many particles one parent particle gives one child in this step, then spawns them
// at once or queues a record. The interval and remainder are references, so what ComputeEmission
// leaves in them reaches both the caller and the record.
void ParticleSystem::TriggerSubEmitter(float& interval, float& remainder, const SubEmitterSnapshot& snapshot,
                                       const ParticleArrays& particles, int32_t kind, int32_t index, size_t particle,
                                       float t0, float dt, float duration)
{
    Vector3f position = particles.position[particle];
    Vector3f velocity = particles.velocity[particle] + particles.animatedVelocity[particle];
    // Records hold world space whatever space the parent simulates in, because SpawnFromRecord
    // starts from there.
    if (m_Settings.moveWithTransform)
    {
        position = m_Playback.emitterMatrix.MultiplyPoint3(position);
        velocity = m_Playback.emitterMatrix.MultiplyVector3(velocity);
    }
    int32_t total = 0;
    int32_t rate = 0;
    snapshot.emission.ComputeEmission(interval, remainder, total, rate, velocity, t0, std::min(duration, t0 + dt), dt,
                                      duration);
    if (total <= 0)
    {
        return;
    }
    SubEmitterSpawnRecord record;
    record.interval = interval;
    record.remainder = remainder;
    record.position = position;
    record.velocity = velocity;
    record.kind = kind;
    record.index = index;
    record.count = total;
    record.rateCount = rate;
    record.step = dt;
    record.time = t0;
    // Without threading the child is changed at once, through its staging set. In a threaded
    // update the child is left alone and the record waits for ProcessSpawnRecords, which fills the
    // live set.
    if (!m_Playback.threadedUpdate)
    {
        if (snapshot.system != nullptr && g_DirectSpawnDepth < kMaxDirectSpawnDepth)
        {
            ++g_DirectSpawnDepth;
            SpawnFromRecord(*snapshot.system, record, true);
            --g_DirectSpawnDepth;
        }
        return;
    }
    if (m_Playback.spawnRecords.size() < size_t(m_Playback.spawnCapacity))
    {
        m_Playback.spawnRecords.push_back(record);
        return;
    }
    m_Playback.spawnRecordsDropped = true;
}

// Replays the queued records into the children's live particles. A record names its child by kind
// and by index into the GetEmitters list, the same order the snapshots were built in; an index
// past the current list is skipped.
void ParticleSystem::ProcessSpawnRecords()
{
    std::vector<SubEmitterSpawnRecord>& records = m_Playback.spawnRecords;
    // The lists are resolved once for all the records: a spawn never changes this system's references.
    ParticleSystem* children[3][SubModule::kSlotsPerKind];
    int counts[3] = {0, 0, 0};
    for (int kind = kSubEmitterBirth; kind <= kSubEmitterDeath; ++kind)
    {
        counts[kind] = m_Sub.GetEmitters(kind, children[kind]);
    }
    for (size_t r = 0; r < records.size(); ++r)
    {
        const SubEmitterSpawnRecord record = records[r];
        if (record.kind < kSubEmitterBirth || record.kind > kSubEmitterDeath)
        {
            continue;
        }
        if (record.index >= 0 && record.index < counts[record.kind] && children[record.kind][record.index] != nullptr)
        {
            SpawnFromRecord(*children[record.kind][record.index], record, false);
        }
    }
    records.clear();
}

// Appends the record's particles to the child, up to its maximum. With a maximum of 100, 98
// particles held and 5 asked for, wanted is 100 and first is 98, so two are born.
void ParticleSystem::SpawnFromRecord(ParticleSystem& child, const SubEmitterSpawnRecord& record, bool toStaging)
{
    if (record.count <= 0)
    {
        return;
    }
    ParticleArrays& target = toStaging ? *child.m_StagingParticles : *child.m_Particles;
    const size_t old = target.GetCount();
    const size_t limit = size_t(std::max(child.m_Initial.maxNumParticles, 0));
    const size_t wanted = std::min(limit, old + size_t(record.count));
    // The live and staging sets own their storage, so a resize to their own count would do nothing.
    if (wanted != old)
    {
        target.Resize(wanted);
    }
    const size_t first = std::min(wanted, old);
    // A full child takes no particle, so it needs no emission frame either.
    if (wanted > first)
    {
        Matrix4x4f emission;
        emission.SetTR(record.position, SubEmitterEmissionRotation(record.velocity));
        Vector3f velocity = record.velocity;
        // The frame was built in world space; a child that simulates in its own space needs both
        // it and the velocity taken through the inverse emitter matrix before the birth.
        if (child.m_Settings.moveWithTransform)
        {
            Matrix4x4f local = child.m_Playback.emitterMatrixInverse;
            local *= emission;
            emission = local;
            velocity = child.m_Playback.emitterMatrixInverse.MultiplyVector3(velocity);
        }
        float time = record.time;
        if (child.m_Settings.looping)
        {
            time = std::fmod(time, child.m_Settings.lengthInSec);
        }
        child.BirthParticles(target, record.interval, record.remainder, emission, first, record.rateCount, velocity,
                             record.step, time, 0);
    }
    if (first == 0)
    {
        child.Activate();
    }
    const TimeManager* timeManager = GetTimeManager();
    const float fixed = timeManager != nullptr ? timeManager->GetFixedDeltaTime() : 0.0f;
    if (fixed > kMinCatchUpStep)
    {
        for (float age = record.age; age >= fixed; age -= fixed)
        {
            // The count is read again each round because a step may leave fewer particles than
            // first.
            child.StepParticles(target, std::min(first, target.GetCount()), fixed);
        }
    }
}

void ParticleSystem::ReportDroppedSpawnRecords()
{
    if (!m_Playback.spawnRecordsDropped)
    {
        return;
    }
    // Cleared whenever a drop is found, while spawnDropReported stays set and holds back further
    // warnings.
    m_Playback.spawnRecordsDropped = false;
    if (m_Playback.spawnDropReported)
    {
        return;
    }
    m_Playback.spawnDropReported = true;
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    const std::string name = gameObject != nullptr ? gameObject->GetName() : "";
    const std::string message = "Particle system '" + name +
                                "' emitted more sub-emitter spawns in one update than fit the buffer of 1024; the "
                                "rest were dropped.";
    WarningStringObject(message.c_str(), GetInstanceID());
}

// Feeds the birth children from the particles in the given range. Each child has its own
// accumulator, which keeps one emission remainder per particle between calls; children beyond the
// number of accumulators are passed over.
void SubModule::EmitFromBirth(ParticleSystem& parent, ParticleArrays& particles, size_t first, size_t end,
                              float dt) const
{
    const std::span<const SubEmitterSnapshot> births = parent.GetPlayback().SubEmitterSnapshots(kSubEmitterBirth);
    const int count = std::min(int(births.size()), particles.GetEmitAccumulatorCount());
    end = std::min(end, particles.GetCount());
    for (int k = 0; k < count; ++k)
    {
        const SubEmitterSnapshot& snapshot = births[size_t(k)];
        ParticleAttribute<float>& accumulator = particles.EmitAccumulator(k);
        for (size_t j = first; j < end; ++j)
        {
            const float age = particles.startLifetime[j] - particles.lifetime[j];
            // Steps back by dt to the age at the start of the step, held at zero for a particle
            // born within it. At age 0.75 with dt 0.125 and a delay of 0.5, t is 0.125.
            const float t = std::max(age - dt, 0.0f) - snapshot.startDelay;
            if (t >= 0.0f && t < snapshot.duration)
            {
                float interval = 0.0f;
                parent.TriggerSubEmitter(interval, accumulator[j], snapshot, particles, kSubEmitterBirth, k, j, t, dt,
                                         snapshot.duration);
            }
        }
    }
}
