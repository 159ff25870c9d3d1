// Emission counting, particle birth and the initial module's per-particle work.
#include "Runtime/Modules/IPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace
{
// The offset of the start speed's per-particle random value.
constexpr uint32_t kStartSpeedRandomOffset = uint32_t(-1767223837);
// The stretch of a sub-emitter's timeline a death emits over: bursts at time 0 and this much rate.
constexpr float kDeathSpan = 0.0001f;
} // namespace

// Adds the rate's share of the step from tPrev to tNow to the bursts inside it. Only whole
// particles are emitted and the fraction is carried in emissionRemainder. With a count of 2.5 and
// an old remainder of 0.7 the sum is 3.2, so rateOut is 3, the new remainder 0.2 and the interval
// 0.4. total holds rateOut plus the bursts.
void EmissionModule::ComputeEmission(float& emissionInterval, float& emissionRemainder, int32_t& total,
                                     int32_t& rateOut, const Vector3f& emitterVelocity, float tPrev, float tNow,
                                     float dt, float duration) const
{
    // The random states take their max side.
    const auto rateAt = [&](float u)
    {
        return std::max(rate.Evaluate(u, 1.0f), 0.0f);
    };
    float count = 0.0f;
    const bool overDistance = type == kEmissionOverDistance;
    const float a = std::max(tPrev, 0.0f);
    float b = std::max(tNow, 0.0f);
    const bool wrapped = b < a;
    if (overDistance)
    {
        // Here the rate is per unit of distance: at 10 per unit, a speed of 2 and a dt of 0.1 give
        // 2 particles.
        count = rateAt(tNow / duration) * dt * Magnitude(emitterVelocity);
    }
    else if (!wrapped)
    {
        count = (b - a) * rateAt(b / duration);
    }
    else
    {
        // The step crossed the loop point, so it is counted in two pieces. With a duration of 5, a
        // of 4.9 and b of 0.1, the last 0.1 takes the curve's end rate and the first 0.1 takes the
        // rate at b.
        count = b * rateAt(b / duration) + (duration - a) * rateAt(1.0f);
    }
    // The interval is the fraction of the step between two rate particles; tiny or NaN counts fall
    // back to 1 instead of dividing by something near zero.
    emissionInterval = count >= 0.0001f ? 1.0f / count : 1.0f;
    const float sum = count + emissionRemainder;
    // A count past the int range (a huge rate or NaN) emits nothing rather than overflowing.
    const float whole = sum >= 0.0f && sum < 2147483520.0f ? std::trunc(sum) : 0.0f;
    emissionRemainder = sum - whole;
    // An infinite or NaN remainder would spoil the sum of each later step, so the carry restarts
    // at 0.
    if (!std::isfinite(emissionRemainder))
    {
        emissionRemainder = 0.0f;
    }
    rateOut = int32_t(whole);
    // Summed in 64 bits, so that bursts on top of a large rate count can't overflow before the
    // clamp at the end.
    int64_t all = rateOut;
    if (!overDistance)
    {
        const int bursts = GetBurstCount();
        if (wrapped)
        {
            for (int i = 0; i < bursts; ++i)
            {
                if (burstTimes[i] >= 0.0f && burstTimes[i] < b)
                {
                    all += burstCounts[i];
                }
            }
            // The first loop took the bursts from 0 up to b. Moving b just past the duration lets
            // the loop below take the rest of the old lap, so a burst at time 5 of a 5 second
            // system still fires. Ranges include their start but not their end, so a burst on the
            // border of two steps fires once.
            b = duration + 0.0001f;
        }
        for (int i = 0; i < bursts; ++i)
        {
            if (burstTimes[i] >= a && burstTimes[i] < b)
            {
                all += burstCounts[i];
            }
        }
    }
    total = int32_t(std::min<int64_t>(all, INT32_MAX));
}

// Fills the slots from first to the current count, so the array must already be resized. Velocity
// is left as a bare direction: BirthParticles multiplies in the start speed after the shape module
// has run.
void InitialModule::StartParticles(const ParticleSystemSettings& settings, ParticleArrays& particles,
                                   const Matrix4x4f& emission, size_t first, float tNow)
{
    const float u = tNow / settings.lengthInSec;
    const Vector3f origin = emission.GetPosition();
    const Vector3f direction = emission.GetAxis(2);
    const bool axis = particles.HasAxisOfRotation();
    const bool angular = particles.HasAngularVelocity();
    const int accumulators = particles.GetEmitAccumulatorCount();
    for (size_t i = first; i < particles.GetCount(); ++i)
    {
        // The colour's byte factor comes from the draw's value before its last mixing step.
        const RandomGenerator& state = random.GetState();
        // Must be worked out before GetFloat below advances the generator.
        const uint32_t t = state.x ^ (state.x << 11);
        const uint32_t factor = ((t ^ (t >> 8) ^ state.w) >> 15) & 0xFFu;
        // One draw serves size, lifetime and rotation, so their random picks are linked within a
        // particle.
        const float r = random.GetFloat();
        particles.color[i] = startColor.EvaluatePacked(u, factor);
        particles.size[i] = std::max(startSize.Evaluate(u, r), 0.0f);
        // A curve at zero or below still gives a tiny positive lifetime; a rate particle that has
        // already lived longer is removed in BirthParticles.
        const float life = std::max(startLifetime.Evaluate(u, r), 0.00001f);
        particles.rotation[i] = startRotation.Evaluate(u, r);
        particles.position[i] = origin;
        particles.velocity[i] = direction;
        particles.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        particles.lifetime[i] = life;
        particles.startLifetime[i] = life;
        if (angular)
        {
            particles.AngularVelocity()[i] = 0.0f;
        }
        if (axis)
        {
            particles.AxisOfRotation()[i] = Vector3f(0.0f, 0.0f, 1.0f);
        }
        for (int k = 0; k < accumulators; ++k)
        {
            particles.EmitAccumulator(k)[i] = 0.0f;
        }
        particles.randomSeed[i] = random.Get();
    }
}

// When particles move with the transform, gravity is turned into the emitter's space to match
// their velocities. Without a physics module there is no gravity.
Vector3f InitialModule::GetGravity(const ParticleSystemSettings& settings, const ParticleSystemPlayback& playback) const
{
    const IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
    {
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    const Vector3f gravity = physics->GetGravity() * gravityModifier;
    return settings.moveWithTransform ? playback.emitterMatrixInverse.MultiplyVector3(gravity) : gravity;
}

void InitialModule::Update(const ParticleSystemSettings& settings, const ParticleSystemPlayback& playback,
                           ParticleArrays& particles, size_t first, size_t end, float dt) const
{
    const Vector3f change = GetGravity(settings, playback) * dt;
    // Compares squares: a velocity change of 0.0001 or less is skipped, which includes the zero
    // step of burst particles.
    if (SqrMagnitude(change) > 0.00000001f)
    {
        for (size_t i = first; i < end; ++i)
        {
            particles.velocity[i] += change;
        }
    }
    // These velocities are rebuilt on each pass, so this must run before the other modules;
    // clearing later would wipe what they had written.
    for (size_t i = first; i < end; ++i)
    {
        particles.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    }
    if (particles.HasAngularVelocity())
    {
        ParticleAttribute<float>& angular = particles.AngularVelocity();
        for (size_t i = first; i < end; ++i)
        {
            angular[i] = 0.0f;
        }
    }
}

void ParticleSystem::EmitCount(ParticleArrays& particles, int32_t rateCount, int32_t totalCount, float tNow, float step,
                               int32_t sub)
{
    if (totalCount <= 0)
    {
        return;
    }
    const size_t old = particles.GetCount();
    // A negative maximum would become a huge size_t, so it is raised to 0 first.
    const size_t limit = size_t(std::max(m_Initial.maxNumParticles, 0));
    const size_t count = std::min(limit, old + size_t(totalCount));
    if (count <= old)
    {
        return;
    }
    // Growing comes first because the birth code treats slots from old to the new count as
    // newborns. The cap trims bursts before rate particles: with a limit of 100, 95 alive and 8
    // rate plus 2 burst particles due, the 5 born all count as rate particles.
    particles.Resize(count);
    Matrix4x4f emission;
    if (m_Settings.moveWithTransform)
    {
        emission.SetIdentity();
    }
    else
    {
        emission = m_Playback.emitterMatrix;
    }
    BirthParticles(particles, m_Playback.emissionInterval, m_Playback.emissionRemainder, emission, old, rateCount,
                   m_Playback.emitterVelocity, step, tNow, sub);
}

void ParticleSystem::BirthParticles(ParticleArrays& particles, float emissionInterval, float emissionRemainder,
                                    const Matrix4x4f& emission, size_t first, int32_t rateCount,
                                    const Vector3f& emitterVelocity, float step, float tNow, int32_t sub)
{
    m_Initial.StartParticles(m_Settings, particles, emission, first, tNow);
    if (m_Shape.GetEnabled())
    {
        m_Shape.Emit(m_Settings, m_Playback, particles, emission, first);
    }
    const float u = tNow / m_Settings.lengthInSec;
    for (size_t i = first; i < particles.GetCount(); ++i)
    {
        // The random value is derived from the stored seed, not from a new draw. The inherited
        // emitter velocity is added after scaling, so start speed does not multiply it.
        const float speed =
            m_Initial.startSpeed.Evaluate(u, ParticleRandomValue(particles.randomSeed[i], kStartSpeedRandomOffset));
        particles.velocity[i] = particles.velocity[i] * speed + emitterVelocity * m_Initial.inheritVelocity;
    }
    const bool angular = particles.HasAngularVelocity();
    // No increment here: KillParticle moves the last particle into slot i, which must then be
    // processed in its turn.
    for (size_t i = first; i < particles.GetCount();)
    {
        const size_t k = i - first;
        // How much of the step the particle has already lived: rate particles spread over the
        // step, bursts appear at its end.
        const float age =
            k < size_t(rateCount) ? std::clamp((float(k) + emissionRemainder) * emissionInterval, 0.0f, 1.0f) : 0.0f;
        // With an interval of 0.4 and a remainder of 0.2, three rate particles get ages 0.08, 0.48
        // and 0.88.
        const float lived = age * step;
        ApplyModules(particles, i, i + 1, lived);
        // Moves the particle back to where the emitter was at its birth. At emitter speed 10, step
        // 0.02, age 0.5 and sub 1, that is 10 * 1.5 * 0.02 = 0.3 units.
        particles.position[i] = particles.position[i] - emitterVelocity * ((age + float(sub)) * step);
        particles.lifetime[i] -= lived;
        if (particles.lifetime[i] < 0.0f)
        {
            KillParticle(particles, i);
            continue;
        }
        particles.position[i] += (particles.velocity[i] + particles.animatedVelocity[i]) * (age * step);
        if (angular)
        {
            particles.rotation[i] += particles.AngularVelocity()[i] * age * step;
        }
        if (m_Sub.GetEnabled())
        {
            m_Sub.EmitFromBirth(*this, particles, i, i + 1, lived);
        }
        ++i;
    }
}

// The order matters: the initial module resets the per-pass velocities first, and clamping follows
// the forces so that it sees their result.
void ParticleSystem::ApplyModules(ParticleArrays& particles, size_t first, size_t end, float dt)
{
    m_Initial.Update(m_Settings, m_Playback, particles, first, end, dt);
    if (m_Rotation.GetEnabled())
    {
        m_Rotation.Update(particles, first, end);
    }
    if (m_Velocity.GetEnabled())
    {
        m_Velocity.Update(m_Settings, m_Playback, particles, first, end);
    }
    if (m_Force.GetEnabled())
    {
        m_Force.Update(m_Settings, m_Playback, particles, first, end, dt);
    }
    if (m_ExternalForces.GetEnabled())
    {
        m_ExternalForces.Update(m_Settings, m_Playback, particles, first, end, dt);
    }
    if (m_ClampVelocity.GetEnabled())
    {
        m_ClampVelocity.Update(m_Settings, m_Playback, particles, first, end);
    }
    if (m_RotationBySpeed.GetEnabled())
    {
        m_RotationBySpeed.Update(particles, first, end);
    }
}

void ParticleSystem::KillParticle(ParticleArrays& particles, size_t index)
{
    // Death sub-emitters run while the dying particle is still in its slot. Interval and remainder
    // start at 0 for each one, so no fraction carries over between deaths.
    const std::span<const SubEmitterSnapshot> deaths = m_Playback.SubEmitterSnapshots(kSubEmitterDeath);
    for (size_t k = 0; k < deaths.size(); ++k)
    {
        float interval = 0.0f;
        float remainder = 0.0f;
        TriggerSubEmitter(interval, remainder, deaths[k], particles, kSubEmitterDeath, int32_t(k), index, 0.0f,
                          kDeathSpan, 1.0f);
    }
    // Removal fills the gap with the last particle, so array order is not kept and indices to the
    // last slot go stale. The array must not be empty, or the subtraction wraps.
    const size_t last = particles.GetCount() - 1;
    if (index != last)
    {
        particles.CopyParticle(index, last);
    }
    particles.Resize(last);
}
