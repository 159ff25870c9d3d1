#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>
#include <string>

// The achievement checks and their conversions to the desktop game service's packed integers.
namespace Game
{
struct Level;
struct PlayerStoredInfo;

struct AchievementManager
{
    static constexpr int32_t kCount = 24;
    // The flag slot in PlayerStoredInfo::SpecialUnlocked of each achievement number.
    static constexpr int32_t kSlots[kCount] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 22,
                                               0, 1, 2, 3, 4,  5,  17, 18, 19, 20, 21, 23};
    // Achievements 12 to 17 open the special levels.
    static constexpr int32_t kFirstSpecial = 12;
    static constexpr int32_t kLastSpecial = 17;

    // Seconds since the last check; levels do not reset it.
    static float CheckTime;
    static int32_t Stage1PerfectCheck;
    static int32_t BloodCheckSolid;
    static int32_t BloodCheckBlood;
    // The main menu's special-level alert has been asked for.
    static bool bShowSpecialLevelFX;

    // Once per frame of play; the conditions are tested once a second, nothing in a preview or a
    // custom level.
    static void CheckForEarnedAchievements(Level* curLevel);
    // Sets the achievement's flag, saves the progress and announces it.
    static void Grant(int32_t achievement);
    // Asks the main menu's effects for the alerts over both special-level buttons.
    static void CreateSpecialLevelFX();
    // Reads the flags and statistics back from the desktop game service; nothing while it does not run.
    static void GetSteamAchievements(PlayerStoredInfo* info);
    // Entry k holds bit k of `i`, for `expected` bits.
    static Managed::ArrayOf<bool>* IntToBoolArray(int32_t i, int32_t expected);
    // The sum of 2^k over the entries k that are set; 0 for none.
    static int32_t BoolArrayToInt(Managed::ArrayOf<bool>* array);
    static int32_t BoolArrayToUnlockTotal(Managed::ArrayOf<bool>* bools);
    // Unfinished despair states (1) go back to 0.
    static void CheckResetAchievements();
    // The desktop service's name of the achievement: the prefix, a zero below 10, then n + 1.
    static std::string ServiceName(int32_t achievement);

    static void ResetStatics();
};

// One achievement as the desktop game service records it.
struct SteamMgrAchievement : Managed::Object
{
    int32_t Index;
    bool IsAwarded;
    Managed::String* Name;
    Managed::String* Description;

    // Every record made, in order; made empty on first use.
    static Managed::List<SteamMgrAchievement*>* Achievements;
    static Managed::List<SteamMgrAchievement*>* get_Achievements();

    // Stores the index and appends the record to Achievements.
    static SteamMgrAchievement* New(int32_t index);
};
} // namespace Game
