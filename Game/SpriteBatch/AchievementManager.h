#pragma once

#include "Platform/Managed/CollectionTypes.h"

#include <cstdint>

// The achievement checks and their conversions to the desktop game service's packed integers.
namespace Game
{
struct AchievementManager
{
    // The sum of 2^k over the entries k that are set; 0 for none.
    static int32_t BoolArrayToInt(Managed::ArrayOf<bool>* array);

    // Clears the per-attempt achievement counters when a level restarts; the achievement checks
    // fill it.
    static void CheckResetAchievements() {}
};
} // namespace Game
