#pragma once

// The component that ages, moves, grows, turns and colours the particles of the legacy emitter on
// its game object, once per frame after the emitter has emitted, and may destroy the game object
// once the particles are gone. Main thread only.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Particles/Legacy/LegacyParticle.h"

#include <cstdint>

// The stored settings, under their stored names.
struct ParticleAnimatorSettings
{
    bool m_DoesAnimateColor = true; // stored as "Does Animate Color?"
    // Birth, a quarter, half and three quarters of the lifetime, death.
    ColorRGBA32 colorAnimation[5] = {ColorRGBA32(255, 255, 255, 10), ColorRGBA32(255, 255, 255, 180),
                                     ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 180),
                                     ColorRGBA32(255, 255, 255, 10)};
    // Radians per second about the axis; the local one is in the emitter's axes.
    Vector3f worldRotationAxis;
    Vector3f localRotationAxis;
    // The size is multiplied by 1 + sizeGrow each second.
    float sizeGrow = 0.0f;
    // Half-range of a random acceleration per axis, and a constant one, in the simulation space.
    Vector3f rndForce;
    Vector3f force;
    // The share of the velocity kept per second, kept in [0, 1] by every transfer.
    float damping = 1.0f;
    bool stopSimulation = false;
};

class ParticleAnimator final : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 12;

    enum AutodestructState : int32_t
    {
        kAutodestructOff = 0,
        kAutodestructArmed = 1, // no particle seen yet
        kAutodestructSawParticles = 2,
    };

    explicit ParticleAnimator(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    ParticleAnimatorSettings& GetSettings() { return m_Settings; }

    const ParticleAnimatorSettings& GetSettings() const { return m_Settings; }

    int32_t GetAutodestructState() const { return m_AutodestructState; }

    // As the stored "autodestruct" is read: off, or armed unless already armed or past it.
    void SetAutodestruct(bool on);

    // Only while playing: the animator saw particles, or the emitter emitted since it was last
    // activated and has stopped.
    bool ShouldAutodestruct(const ParticleEmitterState& state) const;
    void UpdateAnimator(LegacyParticleArray& particles, ParticleEmitterState& state, float dt);

    // The emitter's slots.
    static bool ShouldAutodestructSlot(Vorla::Component& animator);
    static void UpdateAnimatorSlot(Vorla::Component& animator, LegacyParticleArray& particles,
                                   ParticleEmitterState& state, float dt);

protected:
    ~ParticleAnimator() override = default;

private:
    ParticleAnimatorSettings m_Settings;
    int32_t m_AutodestructState = kAutodestructOff;
};

// Key `4 - k` blended towards key `3 - k` by `f` of 256, channel by channel on the packed words.
ColorRGBA32 BlendParticleColorKeys(const ColorRGBA32& from, const ColorRGBA32& to, uint32_t f);
