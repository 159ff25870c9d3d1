#pragma once

// The start values of new particles (lifetime, speed, colour, size, rotation), the gravity
// modifier, velocity inheritance and the particle limit; its generator seeds every particle.
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

class ParticleArrays;
struct EmitReplayRecord;
struct Matrix4x4f;
struct ParticleSystemPlayback;
struct ParticleSystemSettings;
struct Vector3f;

// A global counter starting at 4919: answers its incremented value (4920 first).
uint32_t NextParticleSeed();

class InitialModule : public ParticleSystemModule
{
public:
    InitialModule();

    static const char* GetTypeString() { return "InitialModule"; }

    // "enabled" is forced on before every transfer.
    template <class TransferT>
    void Transfer(TransferT& transfer);

    // Start lifetime scalar into [0.05, 100000], start size scalar at least 0, the particle limit
    // at least 0; the two curves' quick curves rebuilt.
    void CheckConsistency();

    // Seeds the generator with "randomSeed", or NextParticleSeed when that is 0.
    void ResetSeed(const ParticleSystemSettings& settings);

    // The start values of the particles from `first` to the end, emitted at system time tNow from
    // the emission matrix (its translation the position, its z axis the unit velocity); two
    // generator draws per particle, the second its random seed.
    void StartParticles(const ParticleSystemSettings& settings, ParticleArrays& particles, const Matrix4x4f& emission,
                        size_t first, float tNow);
    // The particles of one kept emission that are still alive after its age, appended to the set
    // with their remaining lifetimes; the draws are those StartParticles makes.
    void StartReplayParticles(const ParticleSystemSettings& settings, ParticleArrays& particles,
                              const Matrix4x4f& emission, const EmitReplayRecord& record);
    // The first pass of every step: gravity, then animated and angular velocity cleared.
    void Update(const ParticleSystemSettings& settings, const ParticleSystemPlayback& playback,
                ParticleArrays& particles, size_t first, size_t end, float dt) const;
    // The 3D physics gravity times "gravityModifier" in simulation space; zero without 3D physics.
    Vector3f GetGravity(const ParticleSystemSettings& settings, const ParticleSystemPlayback& playback) const;

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotation;
    float gravityModifier = 0.0f;
    float inheritVelocity = 0.0f;
    int32_t maxNumParticles = 1000;
    ParticleRandom random;
};
