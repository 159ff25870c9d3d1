/*
 * Maps the generator's raw 32-bit draws to floats and ranged integers, and owns the global
 * generator, which a static object seeds at start-up.
 */
#include "Runtime/Core/Math/Random.h"

#include <ctime>

float RandomGenerator::GetFloat()
{
    // The float nearest 1/8388607, so 0x7FFFFF maps exactly to 1.
    return static_cast<float>(Get() & 0x7FFFFFu) * 0x1.000002p-23f; // 1.192093e-7
}

float RandomGenerator::Range(float first, float second)
{
    const float t = GetFloat();
    // t = 0 gives second and t = 1 gives first.
    return t * first + (1.0f - t) * second;
}

int32_t RandomGenerator::RangeInt(int32_t min, int32_t max)
{
    if (min < max)
    {
        // Unsigned subtraction stays exact where int would overflow: -2000000000 to 2000000000
        // spans 4000000000.
        const uint32_t span = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
        return static_cast<int32_t>(static_cast<uint32_t>(min) + Get() % span);
    }
    if (min > max)
    {
        const uint32_t span = static_cast<uint32_t>(min) - static_cast<uint32_t>(max);
        // RangeInt(5, 2) yields 5, 4 or 3.
        return static_cast<int32_t>(static_cast<uint32_t>(min) - Get() % span);
    }
    return min;
}

namespace
{
RandomGenerator g_GlobalRandom;

// Must stay below g_GlobalRandom: initialisation follows declaration order.
struct SeedGlobalRandom
{
    SeedGlobalRandom() { g_GlobalRandom.SetSeed(static_cast<uint32_t>(std::time(nullptr))); }
} g_SeedGlobalRandom;
} // namespace

RandomGenerator& GetGlobalRandomGenerator()
{
    return g_GlobalRandom;
}
