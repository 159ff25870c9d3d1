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
    // On a restart the two despair counters at 1 go back to 0; nothing without a player record.
    static void CheckResetAchievements();
};
} // namespace Game
