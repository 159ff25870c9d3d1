/*
 * Casts one ray per moving particle along its last step and, on a hit, rewrites its position and
 * velocity in place or removes it from the emitter's array. The ray and the reflection are worked
 * out in world space, and the results go back into the emitter's own space before they are stored.
 * Messages sent in the middle of the loop can run code that destroys objects, so the loop looks
 * its owners up again before it touches the particles. The rest moves the settings through the
 * serializers, where a corrupt checked read is rolled back.
 */
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Modules/IRaycast.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

namespace
{
// World units moved in one step. Shorter steps are left alone, because their direction would come
// from dividing by a length near zero.
constexpr float kMinMovement = 0.00001f;
constexpr float kPlacementShare = 0.51f;

// Tells `to`'s game object about a collision with `with`.
void SendCollision(Vorla::Component& to, Vorla::GameObject& with)
{
    MessageData data;
    data.SetPointer(&with, Vorla::GameObject::kClassID);
    to.SendMessageToGameObject(kParticleCollision, data);
}
} // namespace

WorldParticleCollider::WorldParticleCollider(MemLabelIdentifier label)
    : Vorla::Component(label)
{
}

void WorldParticleCollider::Reset()
{
    Vorla::Component::Reset();
    m_MinKillVelocity = 0.0f;
    m_BounceFactor = 0.5f;
    m_CollisionEnergyLoss = 0.0f;
    m_CollidesWith.m_Bits = 0xFFFFFFFFu;
    m_SendCollisionMessage = false;
}

void WorldParticleCollider::UpdateParticleCollider(LegacyParticleArray& particles, ParticleEmitterState& state,
                                                   float dt)
{
    IRaycast* raycast = GetIPhysXRaycast();
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (raycast == nullptr || gameObject == nullptr || particles.empty())
    {
        return;
    }
    // G takes the particles into world space, its transpose (after the translation) back.
    Matrix4x4f g;
    // World-space particles keep this identity matrix, and so do local ones whose game object has
    // no transform, so the code below needs no separate path.
    g.SetIdentity();
    if (!state.worldSpace)
    {
        if (const auto* transform = static_cast<const Transform*>(gameObject->GetTransform()))
        {
            // The matrix must be free of scale: only then is the transpose of its 3 by 3 part its
            // inverse, which toLocal relies on.
            g = transform->GetLocalToWorldMatrixNoScale();
        }
    }
    const Vector3f translation(g.Get(0, 3), g.Get(1, 3), g.Get(2, 3));
    // Multiplies by the transposed 3 by 3 part only. A direction can be passed as it is; a point
    // must have the translation subtracted first.
    const auto toLocal = [&](const Vector3f& v)
    {
        return Vector3f(g.Get(0, 0) * v.x + g.Get(1, 0) * v.y + g.Get(2, 0) * v.z,
                        g.Get(0, 1) * v.x + g.Get(1, 1) * v.y + g.Get(2, 1) * v.z,
                        g.Get(0, 2) * v.x + g.Get(1, 2) * v.y + g.Get(2, 2) * v.z);
    };
    // Squared so that the test after the bounce needs no square root. With the default of 0 no
    // particle dies for being slow, since the comparison is strict.
    const float minSpeedSquared = m_MinKillVelocity * m_MinKillVelocity;
    const uint32_t layers = m_CollidesWith.m_Bits;
    const InstanceID selfID = GetInstanceID();
    // The emitter is looked up to notice its destruction during a message. Its id is taken now,
    // while the pointer can still be followed.
    const Object* const emitter = gameObject->FindComponentDerivedFrom(ParticleEmitter::kClassID);
    const InstanceID emitterID = emitter != nullptr ? emitter->GetInstanceID() : InstanceID(0);

    size_t count = particles.size();
    for (size_t i = 0; i < count;)
    {
        LegacyParticle& particle = particles[i];
        const Vector3f d = g.MultiplyVector3(particle.velocity * dt);
        const float length = Magnitude(d);
        // Written as a negated comparison so that a NaN length is skipped as well.
        if (!(length >= kMinMovement))
        {
            ++i;
            continue;
        }
        const Vector3f end = g.MultiplyPoint3(particle.position);
        // The particle already stands at the end of its step, so the ray starts one step back
        // along the velocity.
        const Vector3f start = end - d;
        RaycastHit hit;
        if (!raycast->Raycast(Ray(start, d / length), length + particle.size * 0.5f, layers, hit))
        {
            ++i;
            continue;
        }
        // Damps, then mirrors about the surface. With a factor of 0.5 and normal (0, 1, 0), a
        // velocity of (0, -4, 0) becomes (0, -2, 0), the dot product is -2, and the result is (0,
        // 2, 0).
        Vector3f w = g.MultiplyVector3(particle.velocity) * m_BounceFactor;
        w -= hit.normal * (2.0f * Dot(w, hit.normal));
        particle.position = toLocal(hit.point + hit.normal * (kPlacementShare * particle.size) - translation);
        particle.velocity = toLocal(w);

        if (m_SendCollisionMessage)
        {
            // A collider that is not a component, or has no game object, gets no messages, but the
            // bounce still counts.
            auto* other = dynamic_cast<Vorla::Component*>(hit.collider);
            const int32_t otherID = other != nullptr ? other->GetInstanceID() : 0;
            Vorla::GameObject* otherObject = other != nullptr ? other->GetGameObjectPtr() : nullptr;
            if (otherObject != nullptr)
            {
                SendCollision(*this, *otherObject);
                // The order matters: this object's own id is checked before its game object is
                // asked for, because the member call needs a living object. The pointers are only
                // compared, not followed.
                if (FindLoadedObject(selfID) != this || FindLoadedObject(emitterID) != emitter ||
                    (gameObject = GetGameObjectPtr()) == nullptr)
                {
                    // A receiver destroyed the particles' owner: their array is gone with it.
                    return;
                }
                // The first message may have destroyed the other collider. Then only its message
                // is dropped.
                if (FindLoadedObject(otherID) == other)
                {
                    SendCollision(*other, *gameObject);
                }
                if (FindLoadedObject(selfID) != this || FindLoadedObject(emitterID) != emitter)
                {
                    return;
                }
            }
        }

        particle.energy -= m_CollisionEnergyLoss;
        if (particle.energy <= 0.0f || SqrMagnitude(w) < minSpeedSquared)
        {
            // The last particle fills the gap and the index stays, so the moved one is tested
            // next. With 5 particles and number 1 dying, number 4 moves to slot 1 and the count
            // becomes 4. The array's order is not kept.
            particle = particles[--count];
            particles.resize_uninitialized(count);
            continue;
        }
        // The bounce may have put the particle outside the bounds. They are only widened here, in
        // the same space as the stored position.
        state.bounds.Encapsulate(particle.position);
        ++i;
    }
}

void WorldParticleCollider::UpdateParticleColliderSlot(Vorla::Component& collider, LegacyParticleArray& particles,
                                                       ParticleEmitterState& state, float dt)
{
    static_cast<WorldParticleCollider&>(collider).UpdateParticleCollider(particles, state, dt);
}

template <class TransferT>
void WorldParticleCollider::Transfer(TransferT& transfer)
{
    Vorla::Component::Transfer(transfer);
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(m_CollidesWith, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    // Pads after the one-byte flag, so that the float behind it starts on a four-byte boundary.
    // The order of these calls is the record's layout.
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
}

void WorldParticleCollider::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void WorldParticleCollider::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void WorldParticleCollider::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void WorldParticleCollider::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "WorldParticleCollider", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void WorldParticleCollider::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// Saves the owner and every serialized field first, then puts them all back if the record turns
// out corrupt, so no half-read state stays. A field added to Transfer must be added to both lists
// here.
void WorldParticleCollider::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    const float minKill = m_MinKillVelocity;
    const float bounce = m_BounceFactor;
    const float loss = m_CollisionEnergyLoss;
    const BitField layers = m_CollidesWith;
    const bool send = m_SendCollisionMessage;
    transfer.TransferRoot(*this, "WorldParticleCollider");
    if (transfer.IsCorrupt())
    {
        SetGameObjectInternal(gameObject);
        m_MinKillVelocity = minKill;
        m_BounceFactor = bounce;
        m_CollisionEnergyLoss = loss;
        m_CollidesWith = layers;
        m_SendCollisionMessage = send;
    }
}

template void WorldParticleCollider::Transfer(BinaryWriteTransfer&);
template void WorldParticleCollider::Transfer(BinaryReadTransfer&);
template void WorldParticleCollider::Transfer(SwappedReadTransfer&);
template void WorldParticleCollider::Transfer(SafeReadTransfer&);
template void WorldParticleCollider::Transfer(TypeTreeTransfer&);
template void WorldParticleCollider::Transfer(RemapTransfer&);
