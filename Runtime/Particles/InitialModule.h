#pragma once

// The start values of new particles (lifetime, speed, colour, size, rotation), the gravity
// modifier, velocity inheritance and the particle limit; its generator seeds every particle.
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemModule.h"

#include <cstdint>

struct ParticleSystemSettings;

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
