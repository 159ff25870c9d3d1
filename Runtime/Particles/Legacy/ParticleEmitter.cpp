/*
 * Runs the legacy particle emitters once per frame. Active emitters sit in a global linked list,
 * and the walk over it has each one emit for the time passed, hand its particles to the animator
 * and collider on its game object, and flag the renderer. Those components are called through a
 * table of function pointers. Emission turns a rate into a count and appends that many slots,
 * which the virtual SetupParticles fills, with shared helpers for energy, position, velocity and
 * size. The list, the walk position and the random generator are globals without locks, so all of
 * this has to stay on one thread.
 */
#include "Runtime/Particles/Legacy/ParticleEmitter.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
constexpr float kMinUpdateFrameTime = 0.0001f;
constexpr float kMaxEnergy = 1e20f;
constexpr uint32_t kEmitterSeed = 5;

// One sequence shared by whatever emitters draw from it, so an extra or missing draw in one
// changes the values the next one gets. Re-seeding after a scene load starts the sequence over.
XorshiftRand g_EmitterRandom(kEmitterSeed);

// The list in join order, and the member the running walk visits next: a member that leaves moves
// it on, so the walk never reaches an emitter that left (or was destroyed) during it.
ParticleEmitter* g_First = nullptr;
ParticleEmitter* g_Last = nullptr;
ParticleEmitter* g_WalkNext = nullptr;

float TimeManagerDeltaTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

ParticleEmitter::DeltaTimeSource g_DeltaTimeSource = &TimeManagerDeltaTime;

LegacyParticleSlots g_Slots;

void ReseedEmitterRandom()
{
    g_EmitterRandom.SetSeed(kEmitterSeed);
}

// Below 0 (and not a number) is 0.
float ClampEnergy(float energy)
{
    // The upper limit keeps an infinite lifetime finite; otherwise the animator's energy divided
    // by start energy would be infinity over infinity, which is not a number.
    return energy >= 0.0f ? std::min(energy, kMaxEnergy) : 0.0f;
}

// Truncation to a count, tested first: a negative or not-a-number value counts nothing.
uint32_t ToCount(float value)
{
    if (!(value >= 0.0f))
    {
        return 0;
    }
    // The constant is the largest float below 2^32. From there on the count saturates, because
    // converting a float outside the range of uint32_t is undefined. A value of 2.9 counts 2.
    return value < 4294967040.0f ? static_cast<uint32_t>(value) : 0xFFFFFFFFu;
}

// Compares the pointer without reading through it, so it may be called for an object that is
// already destroyed. The ID has to be taken while the object is still alive.
bool StillLoaded(InstanceID id, const Object* object)
{
    return FindLoadedObject(id) == object;
}
} // namespace

LegacyParticleSlots& GetLegacyParticleSlots()
{
    return g_Slots;
}

ParticleEmitter::ParticleEmitter(MemLabelIdentifier label)
    : Vorla::Component(label)
    , m_Particles(kMemParticles)
{
}

ParticleEmitter::~ParticleEmitter()
{
    // Does nothing if CleanupBeforeDelete has already unlinked the emitter. An emitter freed while
    // linked would leave its neighbours pointing at dead memory.
    SetInUpdateList(false);
}

void ParticleEmitter::CleanupBeforeDelete()
{
    SetInUpdateList(false);
}

XorshiftRand& ParticleEmitter::GetRandom()
{
    return g_EmitterRandom;
}

void ParticleEmitter::InitializeClass()
{
    GetGlobalCallbacks().didLoadScene.Register(&ReseedEmitterRandom);
}

void ParticleEmitter::CleanupClass()
{
    GetGlobalCallbacks().didLoadScene.Unregister(&ReseedEmitterRandom);
}

void ParticleEmitter::SetDeltaTimeSource(DeltaTimeSource source)
{
    // Null brings back the time manager's delta, so FrameDeltaTime can call the pointer without a
    // test.
    g_DeltaTimeSource = source != nullptr ? source : &TimeManagerDeltaTime;
}

float ParticleEmitter::FrameDeltaTime()
{
    return g_DeltaTimeSource();
}

const Transform* ParticleEmitter::GetEmitterTransform() const
{
    const Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<const Transform*>(gameObject->GetTransform()) : nullptr;
}

void ParticleEmitter::AfterLoad(int32_t mode)
{
    Vorla::Component::AfterLoad(mode);
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    if (active)
    {
        ResetEmitterPosition();
    }
    if (m_Settings.m_OneShot)
    {
        // A one-shot emitter fires only into an empty array, so emptying it here lets it fire
        // again after a load.
        ClearParticles();
    }
    SetInUpdateList(active);
}

void ParticleEmitter::HandleDeactivation(int32_t)
{
    SetInUpdateList(false);
    // Autodestruct may rest on this flag, so it has to be earned anew after the next activation.
    // The live particles stay in the array.
    m_State.everEmitted = false;
}

// Joins at the tail or unlinks, in constant time, and does nothing when the membership is already
// as asked. An emitter that joins during a walk is visited by that walk, unless the walk is
// already at the last member, whose next was read as null beforehand.
void ParticleEmitter::SetInUpdateList(bool on)
{
    if (m_Node.linked == on)
    {
        return;
    }
    if (on)
    {
        m_Node.previous = g_Last;
        m_Node.next = nullptr;
        (g_Last != nullptr ? g_Last->m_Node.next : g_First) = this;
        g_Last = this;
        m_Node.linked = true;
        return;
    }
    // Needs this node's next link, so it has to run before the node is cleared below.
    if (g_WalkNext == this)
    {
        g_WalkNext = m_Node.next;
    }
    (m_Node.previous != nullptr ? m_Node.previous->m_Node.next : g_First) = m_Node.next;
    (m_Node.next != nullptr ? m_Node.next->m_Node.previous : g_Last) = m_Node.previous;
    // Also clears the linked flag, so leaving a second time has no effect and a later join starts
    // from empty links.
    m_Node = ListNode();
}

// Returns the full number of members even when it exceeds the capacity: with three listed and room
// for two, two are written and 3 is returned. A capacity of 0 only counts.
size_t ParticleEmitter::CollectUpdateList(ParticleEmitter** out, size_t capacity)
{
    size_t count = 0;
    for (ParticleEmitter* emitter = g_First; emitter != nullptr; emitter = emitter->m_Node.next)
    {
        if (count < capacity)
        {
            out[count] = emitter;
        }
        ++count;
    }
    return count;
}

void ParticleEmitter::UpdateAllEmitters()
{
    const float dt = FrameDeltaTime();
    // Written as a negation so that a delta that is not a number returns too. The time of a
    // skipped frame is not saved up for the next one.
    if (!(dt >= kMinUpdateFrameTime))
    {
        return;
    }
    // A walk started from inside an update (a scene load in a slot) hands the outer one back its
    // place when it ends.
    ParticleEmitter* const outerNext = g_WalkNext;
    for (ParticleEmitter* emitter = g_First; emitter != nullptr; emitter = g_WalkNext)
    {
        // Read before the update, because afterwards the emitter may be destroyed and its node
        // unreadable.
        g_WalkNext = emitter->m_Node.next;
        emitter->UpdateEmitter(dt);
    }
    g_WalkNext = outerNext;
}

// The state is filled in first because the animator and collider are handed it. The animator runs
// after emission, so particles born in this frame already take their first step in it.
void ParticleEmitter::UpdateEmitter(float dt)
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !m_Settings.m_Enabled)
    {
        return;
    }
    m_State.maxParticleSize = m_Settings.maxSize;
    // Starts as the ungrown size; the animator replaces it with the grown one, and without an
    // animator this value stands.
    m_State.maxGrownParticleSize = m_Settings.maxSize;
    m_State.maxEnergy = ClampEnergy(m_Settings.maxEnergy);
    m_State.worldSpace = m_Settings.m_SimulateInWorldspace;
    if (m_Settings.m_Emit)
    {
        m_State.everEmitted = true;
    }
    m_State.emitting = m_Settings.m_Emit;

    const LegacyParticleSlots& slots = g_Slots;
    const InstanceID id = GetInstanceID();
    Vorla::Component* animator = gameObject->FindComponentDerivedFrom(kAnimatorClassID);
    if (m_Settings.m_Emit)
    {
        // A one-shot emitter whose game object is about to go does not fire again.
        const bool goingAway = animator != nullptr && m_Settings.m_OneShot && m_Particles.empty() &&
                               slots.ShouldAutodestruct != nullptr && slots.ShouldAutodestruct(*animator);
        if (!goingAway)
        {
            TimedEmit(dt);
        }
    }
    // The slots run script messages and may destroy the emitter or its game object.
    if (animator != nullptr && slots.UpdateAnimator != nullptr)
    {
        slots.UpdateAnimator(*animator, m_Particles, m_State, dt);
        // The order of the two tests matters: the game object may be asked for only once the
        // emitter is known to exist. The pointer is fetched again because the slot may have
        // detached or destroyed the old one.
        if (!StillLoaded(id, this) || (gameObject = GetGameObjectPtr()) == nullptr)
        {
            return;
        }
    }
    if (slots.UpdateParticleCollider != nullptr)
    {
        if (Vorla::Component* collider = gameObject->FindComponentDerivedFrom(kColliderClassID))
        {
            slots.UpdateParticleCollider(*collider, m_Particles, m_State, dt);
            if (!StillLoaded(id, this) || (gameObject = GetGameObjectPtr()) == nullptr)
            {
                return;
            }
        }
    }
    if (slots.SetSceneUpdatePending != nullptr)
    {
        if (Vorla::Component* renderer = gameObject->FindComponentDerivedFrom(kRendererClassID))
        {
            slots.SetSceneUpdatePending(*renderer, true);
        }
    }
}

// Works out how many particles this frame adds. For a one-shot emitter the emission settings are a
// count fired at once, otherwise particles per second.
void ParticleEmitter::TimedEmit(float dt)
{
    const ParticleEmitterSettings& s = m_Settings;
    float limit = 0.0f;
    if (s.m_OneShot)
    {
        limit = s.maxEmission > float(kMaxParticles) ? float(kMaxParticles) + 0.5f : s.maxEmission + 0.5f;
    }
    else
    {
        // Rate times lifetime is the number alive once births and deaths balance. It is rounded
        // up: 10 per second living 2.55 seconds need room for 26. The one-shot limit rounds to the
        // nearest instead.
        const float steady = s.maxEmission * s.maxEnergy;
        limit = steady > float(kMaxParticles) ? float(kMaxParticles) + 1.0f : steady + 0.99999994f;
    }
    const uint32_t capacity = ToCount(limit);
    m_Particles.reserve(capacity);

    float rate = g_EmitterRandom.Range(s.minEmission, s.maxEmission);
    // Tested before the minimum: min would let a not-a-number rate through as the capacity.
    if (!(rate >= 0.0f))
    {
        rate = 0.0f;
    }
    rate = std::min(float(capacity), rate);

    uint32_t count = 0;
    if (s.m_OneShot)
    {
        // Any live particle blocks the next burst, so the emitter fires again only after the whole
        // last burst has died.
        count = m_Particles.empty() ? ToCount(rate + 0.5f) : 0;
    }
    else
    {
        // The fraction is carried over, so slow rates still emit: a rate of 10 at a dt of 0.125
        // gives 1.25, so one particle and 0.25 left, and the fourth frame reaches 2.
        const float amount = rate * dt + m_EmissionRemainder;
        count = ToCount(amount);
        m_EmissionRemainder = amount - float(count);
    }
    // Limits the count to the free room in the array, which is why the reserve comes first. What
    // does not fit is dropped, not added to the remainder.
    count = uint32_t(std::min<size_t>(count, m_Particles.capacity() - m_Particles.size()));

    // Done even when nothing is emitted; otherwise the next particles would be spread along the
    // motion of several frames. In local space the emitter counts as standing still at the origin.
    if (s.m_SimulateInWorldspace)
    {
        m_PrevEmitterPosition = m_EmitterPosition;
        const Transform* transform = GetEmitterTransform();
        m_EmitterPosition = transform != nullptr ? transform->GetPosition() : Vector3f();
    }
    else
    {
        m_PrevEmitterPosition = Vector3f();
        m_EmitterPosition = Vector3f();
    }
    if (count >= 1)
    {
        EmitParticles(count, dt > 0.00001f ? 1.0f / dt : 1.0f);
    }
}

void ParticleEmitter::EmitParticles(uint32_t count, float invDt)
{
    if (count == 0)
    {
        return;
    }
    if (m_FirstFrame)
    {
        // Before the first emission the stored previous position was never a real one, and its
        // distance to the current one would be taken for motion.
        ResetEmitterPosition();
        m_FirstFrame = false;
    }
    const size_t oldSize = m_Particles.size();
    // Fills up to kMaxParticles and drops the rest, so fewer particles than asked for may be
    // added.
    const size_t newSize = std::min<size_t>(oldSize + count, kMaxParticles);
    if (newSize == oldSize)
    {
        return;
    }
    m_Particles.resize_initialized(newSize, LegacyParticle());
    Vector3f velocity;
    Matrix3x3f rotation;
    CalcEmitterVelocity(invDt, velocity, rotation);
    // The old size tells SetupParticles where the new particles begin, behind those already alive.
    SetupParticles(m_Particles, velocity, rotation, oldSize);
}

// invDt turns the distance moved into a speed: 0.5 units in 0.05 seconds at a scale of 0.1 adds
// 0.5 * 20 * 0.1 = 1. In local space the emitter's motion is left out, the rotation is the
// identity, and the world velocity is turned into the emitter's axes.
void ParticleEmitter::CalcEmitterVelocity(float invDt, Vector3f& velocity, Matrix3x3f& rotation)
{
    const ParticleEmitterSettings& s = m_Settings;
    const Transform* transform = GetEmitterTransform();
    if (s.m_SimulateInWorldspace)
    {
        Quaternionf worldRotation = Quaternionf::identity();
        if (transform != nullptr)
        {
            m_EmitterPosition = transform->GetPosition();
            worldRotation = transform->GetRotation();
        }
        QuaternionToMatrix3x3(worldRotation, rotation);
        velocity = rotation.MultiplyVector3(s.localVelocity) + s.worldVelocity +
                   (m_EmitterPosition - m_PrevEmitterPosition) * invDt * s.emitterVelocityScale;
        return;
    }
    rotation.SetIdentity();
    const Vector3f world =
        transform != nullptr ? transform->InverseTransformDirection(s.worldVelocity) : s.worldVelocity;
    velocity = s.localVelocity + world;
}

void ParticleEmitter::ResetEmitterPosition()
{
    const Transform* transform = GetEmitterTransform();
    if (m_Settings.m_SimulateInWorldspace && transform != nullptr)
    {
        m_EmitterPosition = transform->GetPosition();
    }
    else
    {
        m_EmitterPosition = Vector3f();
    }
    // Equal positions mean no motion, so a load or a first emission gives particles neither
    // inherited speed nor a spread along a path.
    m_PrevEmitterPosition = m_EmitterPosition;
}

void ParticleEmitter::ClearParticles()
{
    m_Particles.resize_uninitialized(0);
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    // Clearing also brings the list membership in line with whether the game object is active.
    SetInUpdateList(gameObject != nullptr && gameObject->IsActiveInHierarchy());
}

void ParticleEmitter::InitParticleEnergy(LegacyParticle& particle, XorshiftRand& random, float dt) const
{
    const float energy = ClampEnergy(random.Range(m_Settings.minEnergy, m_Settings.maxEnergy));
    particle.startEnergy = energy;
    // The animator takes dt off in the frame of birth, so adding that frame's dt lets the particle
    // start that step with its full lifetime. The small margin keeps even one with an energy of 0
    // above 0 through its first step.
    particle.energy = energy + dt + 0.001f;
}

// Spreads births over the frame so that a fast emitter leaves no clumps. One draw sets how long
// the particle has already flown, another, independent one where on the emitter's path it starts.
Vector3f ParticleEmitter::DrawPathPosition(XorshiftRand& random, const Vector3f& velocity, float dt) const
{
    Vector3f position = m_PrevEmitterPosition;
    position += velocity * random.Range(0.0f, dt);
    position += (m_EmitterPosition - m_PrevEmitterPosition) * random.GetFloat();
    return position;
}

void ParticleEmitter::ApplyRandomTail(LegacyParticle& particle, XorshiftRand& random, const Matrix3x3f& rotation) const
{
    const ParticleEmitterSettings& s = m_Settings;
    // An even u in -1 to 1 with an even angle phi gives directions spread evenly over a sphere.
    const float u = 1.0f - 2.0f * random.GetFloat();
    const float phi = random.Range(0.0f, kTwoPi);
    const float t = random.GetFloat();
    // The draws are taken either way; a zero range adds exactly nothing, so its arithmetic is left out.
    if (s.rndVelocity.x != 0.0f || s.rndVelocity.y != 0.0f || s.rndVelocity.z != 0.0f)
    {
        // The cube root fills the volume evenly: t = 0.125 gives a radius of 0.5, and the inner
        // half of the radius holds just an eighth of the volume. The range then stretches the ball
        // per axis.
        const float r = std::pow(t, 0.33333334f);
        const float ring = std::sqrt(1.0f - u * u);
        const Vector3f offset(ring * std::cos(phi) * r * s.rndVelocity.x, ring * std::sin(phi) * r * s.rndVelocity.y,
                              u * r * s.rndVelocity.z);
        particle.velocity += rotation.MultiplyVector3(offset);
    }
    // This draw is taken only when rndRotation is on, so the setting shifts the draws that follow.
    particle.rotation = s.rndRotation ? random.Range(0.0f, kTwoPi) : 0.0f;
    // Turns degrees per second into radians per second: 180 becomes 180 / 360 * 2 * pi, which is
    // pi.
    particle.angularVelocity =
        (s.angularVelocity + random.Range(-s.rndAngularVelocity, s.rndAngularVelocity)) / 360.0f * 2.0f * 3.1415927f;
}

// The position has to be final by now, as the bounds are grown around it. They only grow here; the
// animator starts them over.
void ParticleEmitter::FinishParticle(LegacyParticle& particle, XorshiftRand& random)
{
    particle.color = ColorRGBA32(255, 255, 255, 255);
    particle.size = random.Range(m_Settings.minSize, m_Settings.maxSize);
    m_State.bounds.Encapsulate(particle.position);
}

ParticleEmitter::StoredSettings ParticleEmitter::SaveSettings() const
{
    return StoredSettings{GetGameObjectPtr(), m_Settings};
}

void ParticleEmitter::RestoreSettings(const StoredSettings& stored)
{
    SetGameObjectInternal(stored.gameObject);
    m_Settings = stored.settings;
}

// All kinds of transfer run through this one list, so a change to a name, flag or the order of
// fields affects reading, writing and the type tree together.
template <class TransferT>
void ParticleEmitter::Transfer(TransferT& transfer)
{
    Vorla::Component::Transfer(transfer);
    transfer.DeclareVersion(kDataVersion);
    ParticleEmitterSettings& s = m_Settings;
    transfer.Transfer(s.m_Enabled, "m_Enabled", 1);
    transfer.Transfer(s.m_Emit, "m_Emit", 0x800);
    transfer.Align();
    transfer.Transfer(s.minSize, "minSize", 0x800);
    transfer.Transfer(s.maxSize, "maxSize", 0x800);
    transfer.Transfer(s.minEnergy, "minEnergy", 0x800);
    transfer.Transfer(s.maxEnergy, "maxEnergy", 0x800);
    transfer.Transfer(s.minEmission, "minEmission", 0x800);
    transfer.Transfer(s.maxEmission, "maxEmission", 0x800);
    transfer.Transfer(s.worldVelocity, "worldVelocity", 0x800 | kMathRecordMetaFlag);
    transfer.Transfer(s.localVelocity, "localVelocity", 0x800 | kMathRecordMetaFlag);
    transfer.Transfer(s.rndVelocity, "rndVelocity", 0x800 | kMathRecordMetaFlag);
    transfer.Transfer(s.emitterVelocityScale, "emitterVelocityScale");
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // The first version stored the scale forty times larger.
        if (transfer.DidReadLastField() && transfer.FileVersionEquals(1))
        {
            // Only a value that really came from version 1 data is divided, so a stored 2 becomes
            // 0.05. A field missing from the data keeps its present value unscaled.
            s.emitterVelocityScale /= 40.0f;
        }
    }
    transfer.Transfer(s.tangentVelocity, "tangentVelocity", kMathRecordMetaFlag);
    transfer.Transfer(s.angularVelocity, "angularVelocity", 0x800);
    transfer.Transfer(s.rndAngularVelocity, "rndAngularVelocity", 0x800);
    transfer.Transfer(s.rndRotation, "rndRotation", 0x800);
    transfer.Transfer(s.m_SimulateInWorldspace, "Simulate in Worldspace?");
    transfer.Transfer(s.m_OneShot, "m_OneShot");
}

void ParticleEmitter::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleEmitter::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleEmitter::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleEmitter::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "ParticleEmitter", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void ParticleEmitter::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// The copy covers the game object link and the settings, which a corrupt read may have partly
// overwritten. Particles and list membership are not part of it.
void ParticleEmitter::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    const StoredSettings stored = SaveSettings();
    transfer.TransferRoot(*this, "ParticleEmitter");
    if (transfer.IsCorrupt())
    {
        RestoreSettings(stored);
    }
}

// Keeps the template's body in this file while code elsewhere can still link to it for these
// transfer types.
template void ParticleEmitter::Transfer(BinaryWriteTransfer&);
template void ParticleEmitter::Transfer(BinaryReadTransfer&);
template void ParticleEmitter::Transfer(SwappedReadTransfer&);
template void ParticleEmitter::Transfer(SafeReadTransfer&);
template void ParticleEmitter::Transfer(TypeTreeTransfer&);
template void ParticleEmitter::Transfer(RemapTransfer&);
