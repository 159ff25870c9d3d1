#pragma once

#include <cstdint>

// VorlaEngine.Random: the engine's one random generator, shared by every caller.
namespace VorlaEngine
{
struct Random
{
    // From 0 to 1, both included.
    static float get_value();
    // f * min + (1 - f) * max for the next draw f.
    static float Range(float min, float max);
    // From min up to but excluding max (or down to above max); min itself when they are equal.
    static int32_t RandomRangeInt(int32_t min, int32_t max);

    static int32_t Range(int32_t min, int32_t max) { return RandomRangeInt(min, max); }
};
} // namespace VorlaEngine
