/*
 * Returns the first draw of a generator freshly seeded with seed plus offset.
 */
#include "Runtime/Particles/ParticleRandom.h"

uint32_t ParticleRandomBits(uint32_t seed, uint32_t offset)
{
    RandomGenerator generator(seed + offset);
    return generator.Get();
}
