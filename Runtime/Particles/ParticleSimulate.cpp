// Fast-forward, prewarm, the closed-form simulation from kept emissions, and culling of invisible
// closed-form systems. Main thread, after the particle jobs were waited for; the closed-form
// rebuild also runs inside a system's update job.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Time/TimeManager.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* kPrecisionError =
    "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.";
// The start-speed offset births use.
constexpr uint32_t kReplayStartSpeedOffset = uint32_t(-1767223837);
// Sub-emitter chains are followed at most this many systems deep in total, so that a wide web of
// systems naming each other cannot make the walk explode.
constexpr int kMaxChainVisits = 4096;

double CurrentTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

float LargestStartLifetime(const ParticleSystem& system)
{
    // The cast is there only to call a non-const accessor; the module is just read.
    return const_cast<ParticleSystem&>(system).GetInitialModule().startLifetime.GetRange().high;
}

// The longest x + lifetime along the chains below `system`; `path` holds the systems of the chain
// so far, each followed once.
float ChainLifetime(const ParticleSystem& system, float x, std::vector<const ParticleSystem*>& path, int& visits)
{
    float longest = x;
    const SubModule& sub = const_cast<ParticleSystem&>(system).GetSubModule();
    if (!sub.GetEnabled())
    {
        return longest;
    }
    ParticleSystem* emitters[3 * SubModule::kSlotsPerKind];
    const int count = sub.GetAllSubEmitters(emitters);
    for (int k = 0; k < count; ++k)
    {
        const ParticleSystem* child = emitters[k];
        // The counter is tested last, so empty slots and repeats do not use up the budget, which
        // the whole walk shares. Once it is spent, further systems are skipped and the result
        // covers only the chains followed so far.
        if (child == nullptr || std::find(path.begin(), path.end(), child) != path.end() || ++visits > kMaxChainVisits)
        {
            continue;
        }
        // A child can be born as late as its parent's death, so lifetimes add up: 5, 2 and 3
        // seconds down one chain give 10.
        const float reach = x + LargestStartLifetime(*child);
        path.push_back(child);
        longest = std::max({longest, reach, ChainLifetime(*child, reach, path, visits)});
        // Removing the child again lets another branch visit the same system; only a repeat within
        // one chain is cut.
        path.pop_back();
    }
    return longest;
}
} // namespace

// Copies the renderer's mode and stretch scales into m_Playback. Without a matching renderer the
// flags become false and the scales 0.
void ParticleSystem::RefreshRendererMode()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    const auto* renderer =
        gameObject != nullptr
            ? dynamic_cast<const ParticleSystemRenderer*>(gameObject->FindComponentDerivedFrom(kRendererClassID))
            : nullptr;
    m_Playback.rendererStretched = renderer != nullptr && renderer->GetRenderMode() == kRenderModeStretched;
    m_Playback.rendererMesh = renderer != nullptr && renderer->GetRenderMode() == kRenderModeMesh;
    m_Playback.stretchVelocityScale = renderer != nullptr ? renderer->GetVelocityScale() : 0.0f;
    m_Playback.stretchLengthScale = renderer != nullptr ? renderer->GetLengthScale() : 0.0f;
}

float ParticleSystem::LongestLifetimeChain() const
{
    const float own = LargestStartLifetime(*this);
    // Starting the path with this system stops a sub-emitter that names it from looping back.
    std::vector<const ParticleSystem*> path{this};
    int visits = 0;
    return std::max(own, ChainLifetime(*this, own, path, visits));
}

// Splits a jump to time t into a skipped part and a tail to simulate. Particles born more than the
// longest lifetime chain before t are gone by then, so only the tail needs births. It sets the
// playback time and emission remainder at which the tail starts. With t = 10.1, a sub-step of
// 0.25, a chain of 3 and a duration of 5, the tail is 3.1 seconds and starts at playback time 2.
bool ParticleSystem::ComputeSimulateTime(float t, float& simulated)
{
    const float dt = GetSubStep(true, 0.0f);
    const float duration = m_Settings.lengthInSec;
    const float lifetime = LongestLifetimeChain();
    const float f = std::fmod(t, dt);
    const float skip = t - lifetime - f;
    float s = f + lifetime;
    float sign = 1.0f;
    float span = 0.0f;
    float start = 0.0f;
    if (!m_Settings.prewarm)
    {
        // Without prewarm nothing exists before time 0, so the tail cannot be longer than t.
        s = std::min(s, t);
    }
    if (m_Settings.prewarm || skip >= 0.0f)
    {
        sign = skip < 0.0f ? -1.0f : 1.0f;
        span = std::fabs(skip);
        start = skip;
        if (start < 0.0f)
        {
            // Moves a negative start forward by whole loops. Prewarming to 0 with a chain of 3 and
            // a duration of 5 turns -3 into 2, and the 3 seconds simulated from there end exactly
            // on the loop point.
            start += duration * std::ceil(-start / duration);
            // Rounding can leave the sum a hair below 0.
            start = std::max(start, 0.0f);
        }
    }
    const float end = start + span;
    m_Playback.time = std::fmod(start, duration);
    // A float drops a step that is too small for its size: adding 0.02 to 16777216 changes
    // nothing, so time would stand still.
    const bool precise = dt + start > start && dt + end > end;
    // Also refuses NaN times, which fail every comparison.
    // A fast-forward of more steps than the limit would freeze the game: it is refused like a
    // precision failure. The same limit keeps the emission count of a long catch-up to its last steps.
    const double stepLimit = double(m_SimulateStepLimit);
    // The playback time has already been changed here, so a caller that gets false must reset the
    // system, as Simulate does.
    if (!precise || !(double(s) / double(dt) <= stepLimit))
    {
        ErrorStringObject(kPrecisionError, GetInstanceID());
        return false;
    }
    float interval = 0.0f;
    float remainder = 0.0f;
    if (end > start + 0.0001f && m_Emission.GetEnabled())
    {
        double first = start;
        const double steps = std::floor((double(end) - double(start)) / double(dt));
        if (steps > stepLimit)
        {
            // Keeps only the last steps: with 1000 steps and a limit of 400, the loop starts 600
            // steps in.
            first = double(start) + (steps - stepLimit) * double(dt);
        }
        const Vector3f still(0.0f, 0.0f, 0.0f);
        // Runs the emission only for the interval and remainder it carries from step to step; the
        // counts are thrown away. The margin of 0.0001 prevents an extra step when rounding leaves
        // x just under the end.
        for (double x = first; x + 0.0001 < double(end); x += double(dt))
        {
            int32_t total = 0;
            int32_t rate = 0;
            // Both times wrap at the duration, so a step across the loop point has from above to:
            // 4.9 and 0.1 for a duration of 5 and a step of 0.2.
            const float from = std::fmod(float(x), duration);
            const float to = std::fmod(float(x + double(dt)), duration);
            m_Emission.ComputeEmission(interval, remainder, total, rate, still, from, to, dt, duration);
        }
    }
    // A start before time 0 takes the complement of the remainder: 0.3 becomes 0.7, plus the small
    // constant.
    m_Playback.emissionRemainder = (sign > 0.0f ? remainder : 1.0f - remainder) + 0.0001f;
    simulated = s;
    return true;
}

// With restart the system is rebuilt as it stands t seconds after its beginning; otherwise it
// advances by t from its present state. Either way a completed run ends not playing and off the
// update list, so a caller that wants it to continue calls Play afterwards, as OnBecameVisible
// does.
void ParticleSystem::Simulate(bool restart, float t)
{
    RefreshRendererMode();
    float simulated = t;
    bool procedural = false;
    if (restart)
    {
        m_Initial.ResetSeed(m_Settings);
        m_Shape.Reseed(m_Settings);
        m_Playback.needRestart = true;
        m_Playback.stopEmitting = true;
        Clear(true);
        Play(false);
        if (m_Playback.delayRemaining > 0.0f)
        {
            // The start delay is paid out of t first. A delay of 2 with t = 5 leaves 3 seconds to
            // simulate; a delay of 5 with t = 2 leaves t = 0 and a delay of 3.
            const float remaining = m_Playback.delayRemaining - t;
            t = std::max(-remaining, 0.0f);
            m_Playback.delayRemaining = std::max(remaining, 0.0f);
        }
        // A refused time leaves the system empty and marked for a restart, with nothing simulated.
        if (!ComputeSimulateTime(t, simulated))
        {
            m_Playback.needRestart = true;
            m_Playback.stopEmitting = true;
            Clear(true);
            return;
        }
        // The closed form is considered only after a restart; a continued run passes false.
        procedural = IsProcedural();
    }
    else
    {
        m_Playback.playing = true;
    }
    m_Playback.threadedUpdate = false;
    PrepareUpdate(simulated);
    // This limit applies to the one run below and must be put back afterwards, or later updates
    // would keep it.
    m_StepLimit = m_SimulateStepLimit;
    RunUpdate(*m_Particles, true, procedural, 0, simulated);
    m_StepLimit = kDefaultStepLimit;
    FinishUpdate();
    m_Playback.playing = false;
    m_Playback.needRestart = false;
    RemoveFromUpdateList();
}

void ParticleSystem::Prewarm()
{
    if (m_Settings.prewarm && m_Settings.looping)
    {
        // Time 0 is enough: with prewarm set, ComputeSimulateTime turns it into a run as long as
        // the longest lifetime chain.
        Simulate(true, 0.0f);
    }
}

// Stores an emission as a record from which ProceduralUpdate can rebuild its particles at any age.
void ParticleSystem::AddEmitReplay(int64_t rateCount, int32_t totalCount, float time, float step)
{
    const int64_t sum = m_Playback.emitReplayTotal;
    // The sum is 64-bit so that a large count cannot overflow. With a maximum of 100, 95 already
    // recorded and 10 requested, the record gets 5; a negative maximum counts as 0.
    const int64_t allowed = std::min<int64_t>(std::max(m_Initial.maxNumParticles, 0), sum + totalCount);
    if (allowed <= sum)
    {
        return;
    }
    EmitReplayRecord record;
    record.time = time;
    record.remainder = m_Playback.emissionRemainder;
    // Spaces the births of one step: an interval of 0.25 and a step of 0.1 give 0.025 seconds
    // between particles.
    record.offsetStep = m_Playback.emissionInterval * step;
    record.count = int32_t(allowed - sum);
    record.rateCount = rateCount;
    m_Playback.emitReplays.push_back(record);
    m_Playback.emitReplayTotal += record.count;
}

// Appends the particles of one record that are still alive, with the state they had at birth
// except for the lifetime, which is already reduced by their age. ProceduralUpdate then moves them
// to the present.
void InitialModule::StartReplayParticles(const ParticleSystemSettings& settings, ParticleArrays& particles,
                                         const Matrix4x4f& emission, const EmitReplayRecord& record)
{
    const float u = record.time / settings.lengthInSec;
    const Vector3f origin = emission.GetPosition();
    const Vector3f direction = emission.GetAxis(2);
    const bool axis = particles.HasAxisOfRotation();
    const bool angular = particles.HasAngularVelocity();
    const int accumulators = particles.GetEmitAccumulatorCount();
    for (int32_t k = 0; k < record.count; ++k)
    {
        // The same draws as a birth: the colour factor from the draw's value before its last
        // mixing step, r, then the seed of a particle that is still alive.
        const RandomGenerator& state = random.GetState();
        // Has to be read before GetFloat below, which moves the generator on.
        const uint32_t mixed = state.x ^ (state.x << 11);
        const uint32_t factor = ((mixed ^ (mixed >> 8) ^ state.w) >> 15) & 0xFFu;
        const float r = random.GetFloat();
        // As at birth, the lifetime stays positive so that the normalised age stays finite.
        const float life = std::max(startLifetime.Evaluate(u, r), 0.00001f);
        // Particles born from the rate are spread over the step, while the rest of the record
        // shares one moment. With remainder 0.5 and offsetStep 0.025, the first two are 0.0125 and
        // 0.0375 seconds older than the record.
        const float spread = k < record.rateCount ? (float(k) + record.remainder) * record.offsetStep : 0.0f;
        // A life of 2, an age of 1.5 and a spread of 0.6 leave -0.1, so that particle is dropped;
        // exactly 0 is kept.
        const float remaining = life - record.age - spread;
        if (remaining < 0.0f)
        {
            continue;
        }
        const size_t i = particles.GetCount();
        particles.Resize(i + 1);
        particles.color[i] = startColor.EvaluatePacked(u, factor);
        particles.size[i] = std::max(startSize.Evaluate(u, r), 0.0f);
        particles.rotation[i] = startRotation.Evaluate(u, r);
        particles.position[i] = origin;
        // Only a direction so far. The shape module may turn it, and ProceduralUpdate multiplies
        // it by the start speed.
        particles.velocity[i] = direction;
        particles.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        particles.lifetime[i] = remaining;
        particles.startLifetime[i] = life;
        if (angular)
        {
            particles.AngularVelocity()[i] = 0.0f;
        }
        if (axis)
        {
            particles.AxisOfRotation()[i] = Vector3f(0.0f, 0.0f, 1.0f);
        }
        for (int a = 0; a < accumulators; ++a)
        {
            particles.EmitAccumulator(a)[i] = 0.0f;
        }
        particles.randomSeed[i] = random.Get();
    }
}

// Rebuilds the whole particle array from the records instead of stepping the old one. Records go
// first, each through birth, shape and motion; the rotation, velocity and force modules then work
// on the complete array.
void ParticleSystem::ProceduralUpdate(ParticleArrays& particles)
{
    particles.Resize(0);
    Matrix4x4f emission;
    if (m_Settings.moveWithTransform)
    {
        // Particles that move with the transform are kept relative to it, so the emitter's matrix
        // must not be applied here.
        emission.SetIdentity();
    }
    else
    {
        emission = m_Playback.emitterMatrix;
    }
    const Vector3f gravity = m_Initial.GetGravity(m_Settings, m_Playback);
    std::vector<EmitReplayRecord>& records = m_Playback.emitReplays;
    for (size_t r = 0; r < records.size();)
    {
        const EmitReplayRecord& record = records[r];
        const size_t first = particles.GetCount();
        m_Initial.StartReplayParticles(m_Settings, particles, emission, record);
        if (particles.GetCount() == first)
        {
            // A record with no survivors gives its count back, which makes room in AddEmitReplay.
            // The count must be read before the last record overwrites this slot. The index stays
            // put so that the moved record is handled next.
            m_Playback.emitReplayTotal -= record.count;
            records[r] = records.back();
            records.pop_back();
            continue;
        }
        if (m_Shape.GetEnabled())
        {
            m_Shape.Emit(m_Settings, m_Playback, particles, emission, first);
        }
        const float u = record.time / m_Settings.lengthInSec;
        for (size_t i = first; i < particles.GetCount(); ++i)
        {
            const size_t h = i - first;
            // The speed depends on the particle's own seed and the record's time, so it does not
            // use up a draw from the module's generator.
            const float speed =
                m_Initial.startSpeed.Evaluate(u, ParticleRandomValue(particles.randomSeed[i], kReplayStartSpeedOffset));
            const Vector3f velocity = particles.velocity[i] * speed;
            const float spread =
                int64_t(h) < record.rateCount ? (float(h) + record.remainder) * record.offsetStep : 0.0f;
            const float a = record.age + spread;
            // Motion under constant gravity, solved directly for age a. A velocity of 2, gravity
            // of -10 and an age of 0.5 give an offset of 1 - 1.25 = -0.25 and a velocity of -3.
            particles.position[i] += velocity * a + gravity * (0.5f * a * a);
            particles.velocity[i] = velocity + gravity * a;
        }
        ++r;
    }
    if (m_Rotation.GetEnabled() && particles.HasAngularVelocity())
    {
        m_Rotation.UpdateProcedural(particles);
    }
    if (m_Velocity.GetEnabled())
    {
        m_Velocity.UpdateProcedural(m_Settings, m_Playback, particles);
    }
    if (m_Force.GetEnabled())
    {
        m_Force.UpdateProcedural(m_Settings, m_Playback, particles);
    }
}

void ParticleSystem::Cull()
{
    if (!IsApplicationPlaying())
    {
        return;
    }
    m_Playback.culled = true;
    Clear(false);
    // OnBecameVisible measures the hidden time from this moment.
    m_Playback.cullTime = CurrentTime();
    RemoveFromUpdateList();
}

void ParticleSystem::OnBecameInvisible()
{
    RefreshRendererMode();
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    const auto* renderer =
        gameObject != nullptr
            ? dynamic_cast<const ParticleSystemRenderer*>(gameObject->FindComponentDerivedFrom(kRendererClassID))
            : nullptr;
    // Only closed-form systems are culled, since they can be rebuilt for the time at which they
    // reappear.
    if (renderer != nullptr && renderer->GetSceneHandle() != -1 && !m_Playback.culled && IsProcedural())
    {
        Cull();
    }
}

void ParticleSystem::OnBecameVisible()
{
    if (!m_Playback.culled)
    {
        return;
    }
    // Cleared before the checks below, so a system that is not caught up still stops counting as
    // culled.
    m_Playback.culled = false;
    RefreshRendererMode();
    if (m_Playback.stopEmitting || !m_Playback.playing || !IsApplicationPlaying() || !IsProcedural())
    {
        return;
    }
    const double elapsed = CurrentTime() - m_Playback.cullTime;
    // The target is the full time since the start: 2 loops of 5 seconds, a playback time of 1 and
    // 3 seconds hidden give 14. The sum is made in double and rounded to float once.
    Simulate(true,
             float(double(m_Playback.loopCount) * double(m_Settings.lengthInSec) + double(m_Playback.time) + elapsed));
    // Needed because Simulate leaves the system not playing and off the update list.
    Play(true);
}
