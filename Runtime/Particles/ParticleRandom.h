#pragma once

// The particles' random numbers: the engine's xorshift128 generator with its seeding, whose float
// divides the low 23 bits by 8388607 (both ends reachable), and the per-particle values that seed a
// fresh generator with the particle's seed plus a constant of the module property, so that one
// particle draws the same value every frame.
#include "Runtime/Core/Math/Random.h"

#include <cstdint>

class ParticleRandom
{
public:
    explicit ParticleRandom(uint32_t seed = 0)
        : m_Generator(seed)
    {
    }

    void SetSeed(uint32_t seed) { m_Generator.SetSeed(seed); }

    uint32_t Get() { return m_Generator.Get(); }

    // [0, 1]: (Get() AND 0x7FFFFF) / 8388607.
    float GetFloat() { return ToParticleFloat(Get()); }

    const RandomGenerator& GetState() const { return m_Generator; }

    static float ToParticleFloat(uint32_t bits) { return float(bits & 0x7FFFFFu) / 8388607.0f; }

private:
    RandomGenerator m_Generator;
};

// The first draw of a generator seeded with seed + offset (modulo 2^32).
inline uint32_t ParticleRandomBits(uint32_t seed, uint32_t offset)
{
    // The first draw reads only the seeded state's first and last words, and the last is the
    // seed's three seeding steps folded into one multiply (modulo 2^32).
    constexpr uint32_t k = 1812433253u;
    const uint32_t x = seed + offset;
    const uint32_t w = x * (k * k * k) + (k * k + k + 1u);
    const uint32_t t = x ^ (x << 11);
    return w ^ (w >> 19) ^ t ^ (t >> 8);
}

// Its float in [0, 1].
inline float ParticleRandomValue(uint32_t seed, uint32_t offset)
{
    return ParticleRandom::ToParticleFloat(ParticleRandomBits(seed, offset));
}

// Bits 15 to 22 of that draw: the top 8 of its 23-bit value, a byte factor 0..255.
inline uint32_t ParticleRandomByte(uint32_t seed, uint32_t offset)
{
    return (ParticleRandomBits(seed, offset) >> 15) & 0xFFu;
}
