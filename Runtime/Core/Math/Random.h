#pragma once

#include <cstdint>

// Marsaglia's xorshift128 on four 32-bit words; all arithmetic modulo 2^32. No lock: a generator
// shared between threads needs the caller's own locking.
class RandomGenerator
{
public:
    explicit RandomGenerator(uint32_t seed = 0) { SetSeed(seed); }

    void SetSeed(uint32_t seed);
    uint32_t Get();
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
