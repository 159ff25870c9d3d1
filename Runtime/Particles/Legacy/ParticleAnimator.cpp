/*
 * Advances the live particles of one legacy emitter by a frame: each one ages, is dropped when its
 * energy runs out, and otherwise is recoloured, accelerated, turned, moved, grown and spun. The
 * emitter gets here through the static slot functions, which pass on its particle array and state.
 * The update rebuilds the bounds and the grown size in that state, and on an empty array it may
 * schedule the game object's destruction. The autodestruct state links the calls: an update that
 * finds particles marks them as seen, and a later update that finds none acts on it.
 */
#include "Runtime/Particles/Legacy/ParticleAnimator.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Particles/Legacy/LegacyParticlesModule.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
// Due at once: the delayed-call manager's next pass carries it out.
constexpr float kDestroyAtOnce = -100.0f;
// Just under 4, so that int(t) is at most 3 and both key indices, 4 - k and 3 - k, stay inside the
// five keys; at 4 the second would be -1.
constexpr float kColorTimeCap = 4.0f - 0.00001f;

float ClampDamping(float damping)
{
    // Not a number keeps nothing of the velocity rather than spreading into every particle.
    return damping >= 0.0f ? std::min(damping, 1.0f) : 0.0f;
}

// The weight counts in 256ths, so 255 stops just short on the way up: 0 to 200 gives 51000 >> 8 =
// 199. On the way down the floor closes the gap: 200 to 0 gives a step of -200 and lands on 0.
uint8_t BlendChannel(uint8_t from, uint8_t to, int32_t f)
{
    // An arithmetic shift floors the negative steps as well.
    return uint8_t(int32_t(from) + ((f * (int32_t(to) - int32_t(from))) >> 8));
}

const Transform* AnimatorTransform(const Vorla::Component& component)
{
    const Vorla::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<const Transform*>(gameObject->GetTransform()) : nullptr;
}
} // namespace

ColorRGBA32 BlendParticleColorKeys(const ColorRGBA32& from, const ColorRGBA32& to, uint32_t f)
{
    // Capped while still unsigned: a larger weight could overshoot the target key and wrap the
    // channel in the cast to 8 bits.
    const int32_t weight = int32_t(std::min(f, 255u));
    return ColorRGBA32(BlendChannel(from.r, to.r, weight), BlendChannel(from.g, to.g, weight),
                       BlendChannel(from.b, to.b, weight), BlendChannel(from.a, to.a, weight));
}

ParticleAnimator::ParticleAnimator(MemLabelIdentifier label)
    : Vorla::Component(label)
{
}

// Switching on again must not fall back from saw-particles to armed, or the fact that particles
// were seen would be lost.
void ParticleAnimator::SetAutodestruct(bool on)
{
    if (!on)
    {
        m_AutodestructState = kAutodestructOff;
    }
    else if (m_AutodestructState != kAutodestructArmed && m_AutodestructState != kAutodestructSawParticles)
    {
        m_AutodestructState = kAutodestructArmed;
    }
}

bool ParticleAnimator::ShouldAutodestruct(const ParticleEmitterState& state) const
{
    if (m_AutodestructState == kAutodestructOff || !IsApplicationPlaying())
    {
        return false;
    }
    // The emitter sets everEmitted when emission is switched on during an update, so even one that
    // never produced a particle qualifies once it is switched off.
    return m_AutodestructState == kAutodestructSawParticles || (state.everEmitted && !state.emitting);
}

// Emptiness is tested on entry, so when the last particle dies in this call, destruction waits for
// the next update that still finds the array empty.
void ParticleAnimator::UpdateAnimator(LegacyParticleArray& particles, ParticleEmitterState& state, float dt)
{
    if (particles.empty())
    {
        if (ShouldAutodestruct(state))
        {
            if (const Vorla::GameObject* gameObject = GetGameObjectPtr())
            {
                ScheduleObjectDestruction(gameObject->GetInstanceID(), kDestroyAtOnce);
            }
        }
        return;
    }
    if (m_AutodestructState == kAutodestructArmed)
    {
        // Recorded before the stopSimulation test, so a stopped animator counts as having seen
        // particles too.
        m_AutodestructState = kAutodestructSawParticles;
    }
    const ParticleAnimatorSettings& s = m_Settings;
    if (s.stopSimulation)
    {
        return;
    }
    // Started afresh so that the bounds can shrink. Newly emitted particles are already in the
    // array, so the loop covers them as well.
    state.bounds = MinMaxAABB();

    const Vector3f forceStep = s.force * dt;
    const Transform* transform = AnimatorTransform(*this);
    Vector3f axis;
    if (state.worldSpace)
    {
        // Both axes are brought into the space the particles are simulated in before they are
        // added. Without a transform the two spaces count as the same.
        axis = s.worldRotationAxis +
               (transform != nullptr ? transform->TransformDirection(s.localRotationAxis) : s.localRotationAxis);
    }
    else
    {
        axis =
            (transform != nullptr ? transform->InverseTransformDirection(s.worldRotationAxis) : s.worldRotationAxis) +
            s.localRotationAxis;
    }
    const Vector3f omega = axis * dt;
    // Powers of dt make the result independent of the frame rate: a damping of 0.25 keeps half the
    // velocity over half a second, and two such steps keep 0.25. Likewise a sizeGrow of 3 doubles
    // the size in half a second.
    const float damping = std::pow(s.damping, dt);
    const Vector3f randomStep = s.rndForce * dt;
    const float growth = std::pow(1.0f + s.sizeGrow, dt);
    const bool animateColor = s.m_DoesAnimateColor;
    ColorRGBA32 keys[5];
    std::copy(std::begin(s.colorAnimation), std::end(s.colorAnimation), keys);
    XorshiftRand& random = GetParticleAnimatorRandom();

    size_t count = particles.size();
    LegacyParticle* const p = particles.data();
    // The index advances only past a survivor. A dead particle's slot takes the last live one,
    // which is then processed in that slot on the next pass, so the order of particles is not
    // kept.
    for (size_t i = 0; i < count;)
    {
        LegacyParticle& particle = p[i];
        particle.energy -= dt;
        if (particle.energy <= 0.0f)
        {
            particle = p[--count];
            continue;
        }
        if (animateColor)
        {
            // Runs from about 4 at birth down to 0. With a start energy of 2 and 1.25 left, t is
            // 2.5, k is 2 and f is 128, halfway from keys[2] to keys[1].
            float t = particle.energy * 4.0f / particle.startEnergy;
            // Past the cap (a start energy of 0 gives +inf) and not a number show the birth colour.
            if (!(t < kColorTimeCap))
            {
                t = kColorTimeCap;
            }
            t = std::max(t, 0.0f);
            const int k = int(t);
            const float g = t - float(k);
            const uint32_t f = uint32_t(g * 255.0f + 0.5f);
            particle.color = BlendParticleColorKeys(keys[4 - k], keys[3 - k], f);
        }
        Vector3f v = particle.velocity * damping + forceStep;
        v.x += random.Range(-randomStep.x, randomStep.x);
        v.y += random.Range(-randomStep.y, randomStep.y);
        v.z += random.Range(-randomStep.z, randomStep.z);
        // Adds a step at right angles to the velocity, a first-order turn by omega. It comes after
        // damping and forces, so this frame's acceleration is turned as well.
        v += Cross(omega, v);
        particle.velocity = v;
        particle.position += v * dt;
        particle.size *= growth;
        state.bounds.Encapsulate(particle.position);
        particle.rotation += particle.angularVelocity * dt;
        ++i;
    }
    particles.resize_uninitialized(count);

    // The largest size a particle can grow to over the longest lifetime: size 2, sizeGrow 1 and
    // energy 3 give 2 * 2^3 = 16. Shrinking particles are largest at birth.
    state.maxGrownParticleSize = s.sizeGrow >= 0.0f
                                     ? state.maxParticleSize * std::pow(1.0f + s.sizeGrow, state.maxEnergy)
                                     : state.maxParticleSize;
}

// The cast is unchecked, so the component must be a ParticleAnimator. Without an emitter the
// answer is false.
bool ParticleAnimator::ShouldAutodestructSlot(Vorla::Component& animator)
{
    const Vorla::GameObject* gameObject = animator.GetGameObjectPtr();
    const auto* emitter =
        gameObject != nullptr
            ? static_cast<const ParticleEmitter*>(gameObject->FindComponentDerivedFrom(ParticleEmitter::kClassID))
            : nullptr;
    return emitter != nullptr && static_cast<ParticleAnimator&>(animator).ShouldAutodestruct(emitter->GetState());
}

void ParticleAnimator::UpdateAnimatorSlot(Vorla::Component& animator, LegacyParticleArray& particles,
                                          ParticleEmitterState& state, float dt)
{
    static_cast<ParticleAnimator&>(animator).UpdateAnimator(particles, state, dt);
}

template <class TransferT>
void ParticleAnimator::Transfer(TransferT& transfer)
{
    Vorla::Component::Transfer(transfer);
    ParticleAnimatorSettings& s = m_Settings;
    transfer.Transfer(s.m_DoesAnimateColor, "Does Animate Color?");
    transfer.Align();
    static const char* const kKeyNames[5] = {"colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]",
                                             "colorAnimation[3]", "colorAnimation[4]"};
    for (int i = 0; i < 5; ++i)
    {
        // Kinds that do not read leave the word as it was.
        SerializedColorRGBA key{s.colorAnimation[i].GetWord()};
        transfer.Transfer(key, kKeyNames[i], 0x800);
        s.colorAnimation[i] = ColorRGBA32::FromWord(key.rgba);
    }
    transfer.Transfer(s.worldRotationAxis, "worldRotationAxis", kMathRecordMetaFlag);
    transfer.Transfer(s.localRotationAxis, "localRotationAxis", kMathRecordMetaFlag);
    transfer.Transfer(s.sizeGrow, "sizeGrow", 0x800);
    transfer.Transfer(s.rndForce, "rndForce", 0x800 | kMathRecordMetaFlag);
    transfer.Transfer(s.force, "force", 0x800 | kMathRecordMetaFlag);
    transfer.Transfer(s.damping, "damping", 0x800);
    transfer.Transfer(s.stopSimulation, "stopSimulation", 1);
    // Armed and saw-particles are both stored as true, so the progress between them is not kept in
    // the data.
    bool autodestruct = m_AutodestructState != kAutodestructOff;
    transfer.Transfer(autodestruct, "autodestruct");
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        SetAutodestruct(autodestruct);
    }
    // The update raises damping to the power dt, and a negative base with a fractional exponent
    // would give not a number.
    s.damping = ClampDamping(s.damping);
}

void ParticleAnimator::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleAnimator::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleAnimator::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleAnimator::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "ParticleAnimator", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void ParticleAnimator::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// A corrupt read may stop after changing some fields, so the earlier values are kept aside and put
// back together.
void ParticleAnimator::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    const ParticleAnimatorSettings settings = m_Settings;
    const int32_t autodestruct = m_AutodestructState;
    transfer.TransferRoot(*this, "ParticleAnimator");
    if (transfer.IsCorrupt())
    {
        SetGameObjectInternal(gameObject);
        m_Settings = settings;
        m_AutodestructState = autodestruct;
    }
}

// The template's body is in this file, so these lines give other translation units something to
// link against.
template void ParticleAnimator::Transfer(BinaryWriteTransfer&);
template void ParticleAnimator::Transfer(BinaryReadTransfer&);
template void ParticleAnimator::Transfer(SwappedReadTransfer&);
template void ParticleAnimator::Transfer(SafeReadTransfer&);
template void ParticleAnimator::Transfer(TypeTreeTransfer&);
template void ParticleAnimator::Transfer(RemapTransfer&);
