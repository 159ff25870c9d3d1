#pragma once

// The emitter that places new particles in an ellipsoid shell around itself and can push them
// around its axes or outwards.
#include "Runtime/Particles/Legacy/ParticleEmitter.h"

class EllipsoidParticleEmitter final : public ParticleEmitter
{
public:
    static constexpr int32_t kClassID = 15;

    explicit EllipsoidParticleEmitter(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // The class's generator, seeded 3, re-seeded after every scene load.
    static XorshiftRand& GetRandom();
    static void InitializeClass();
    static void CleanupClass();

    // Half-axes in the emitter's axes; the emitter's scale is never applied.
    Vector3f m_Ellipsoid{1.0f, 1.0f, 1.0f};
    // The lower end of the range the cube of a particle's scaled radius is drawn from: 0 fills the
    // ellipsoid, 1 leaves only its surface.
    float m_MinEmitterRange = 0.0f;

protected:
    ~EllipsoidParticleEmitter() override = default;

    void SetupParticles(LegacyParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation,
                        size_t first) override;
};
