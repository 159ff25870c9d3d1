#pragma once

// The component that bounces the particles of the legacy emitter on its game object off the 3D
// physics world's colliders, once per frame after the animator has moved them, and can tell both
// game objects of every collision. Without a physics module nothing collides. Main thread only.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Particles/Legacy/LegacyParticle.h"
#include "Runtime/Serialize/BitField.h"

#include <cstdint>

class WorldParticleCollider final : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 76;

    explicit WorldParticleCollider(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void Reset() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    // One ray along each moving particle's path of this frame; a hit reflects and damps it, puts it
    // just outside the surface and takes energy off.
    void UpdateParticleCollider(LegacyParticleArray& particles, ParticleEmitterState& state, float dt);

    // The emitter's slot.
    static void UpdateParticleColliderSlot(Vorla::Component& collider, LegacyParticleArray& particles,
                                           ParticleEmitterState& state, float dt);

    // A bounce that leaves a particle slower than this kills it.
    float m_MinKillVelocity = 0.0f;
    // Multiplies the whole velocity at every bounce, before the reflection.
    float m_BounceFactor = 0.5f;
    // Seconds of energy each collision takes.
    float m_CollisionEnergyLoss = 0.0f;
    BitField m_CollidesWith{0xFFFFFFFFu};
    bool m_SendCollisionMessage = false;

protected:
    ~WorldParticleCollider() override = default;
};
