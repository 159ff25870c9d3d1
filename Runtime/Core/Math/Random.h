#pragma once

#include <cstdint>

// Marsaglia's xorshift128 on four 32-bit words; all arithmetic modulo 2^32. No lock: a generator
// shared between threads needs the caller's own locking.
class RandomGenerator
{
public:
    explicit RandomGenerator(uint32_t seed = 0) { SetSeed(seed); }

    // Inline: the particle modules draw several values per particle per step.
    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }

    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // [0, 1], both ends included.
    float GetFloat();
    // t * first + (1 - t) * second for t = GetFloat(); the bounds need no order.
    float Range(float first, float second);
    // [min, max) when min < max, (max, min] when min > max, min without a draw when equal.
    int32_t RangeInt(int32_t min, int32_t max);

    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t z = 0;
    uint32_t w = 0;
};

// The program's one generator, seeded from the calendar time at load and never reseeded.
RandomGenerator& GetGlobalRandomGenerator();
