#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

// The records of VorlaEngine.SocialPlatforms.GameCenter as the native side fills them: the managed
// runtime's value-type layout, each field at its natural alignment from the value's first byte and
// every reference 8 bytes wide. The script side declares the same layout and asserts it too.
struct GcUserProfileData
{
    ScriptingStringPtr userName;
    ScriptingStringPtr userID;
    int32_t isFriend;
    ScriptingObjectPtr image; // Texture2D
};

static_assert(offsetof(GcUserProfileData, userName) == 0 && offsetof(GcUserProfileData, userID) == 8 &&
              offsetof(GcUserProfileData, isFriend) == 16 && offsetof(GcUserProfileData, image) == 24 &&
              sizeof(GcUserProfileData) == 32);

struct GcAchievementDescriptionData
{
    ScriptingStringPtr m_Identifier;
    ScriptingStringPtr m_Title;
    ScriptingObjectPtr m_Image; // Texture2D
    ScriptingStringPtr m_AchievedDescription;
    ScriptingStringPtr m_UnachievedDescription;
    int32_t m_Hidden;
    int32_t m_Points;
};

static_assert(offsetof(GcAchievementDescriptionData, m_Identifier) == 0 &&
              offsetof(GcAchievementDescriptionData, m_Title) == 8 &&
              offsetof(GcAchievementDescriptionData, m_Image) == 16 &&
              offsetof(GcAchievementDescriptionData, m_AchievedDescription) == 24 &&
              offsetof(GcAchievementDescriptionData, m_UnachievedDescription) == 32 &&
              offsetof(GcAchievementDescriptionData, m_Hidden) == 40 &&
              offsetof(GcAchievementDescriptionData, m_Points) == 44 && sizeof(GcAchievementDescriptionData) == 48);

struct GcAchievementData
{
    ScriptingStringPtr m_Identifier;
    double m_PercentCompleted;
    int32_t m_Completed;
    int32_t m_Hidden;
    // Whole seconds since 1 January 1970.
    int32_t m_LastReportedDate;
};

static_assert(offsetof(GcAchievementData, m_Identifier) == 0 && offsetof(GcAchievementData, m_PercentCompleted) == 8 &&
              offsetof(GcAchievementData, m_Completed) == 16 && offsetof(GcAchievementData, m_Hidden) == 20 &&
              offsetof(GcAchievementData, m_LastReportedDate) == 24 && sizeof(GcAchievementData) == 32);

struct GcScoreData
{
    ScriptingStringPtr m_Category;
    // The 64-bit value split in two: the low half as the bits of an unsigned number.
    int32_t m_ValueLow;
    int32_t m_ValueHigh;
    // Whole seconds since 1 January 1970.
    int32_t m_Date;
    ScriptingStringPtr m_FormattedValue;
    ScriptingStringPtr m_PlayerID;
    int32_t m_Rank;
};

static_assert(offsetof(GcScoreData, m_Category) == 0 && offsetof(GcScoreData, m_ValueLow) == 8 &&
              offsetof(GcScoreData, m_ValueHigh) == 12 && offsetof(GcScoreData, m_Date) == 16 &&
              offsetof(GcScoreData, m_FormattedValue) == 24 && offsetof(GcScoreData, m_PlayerID) == 32 &&
              offsetof(GcScoreData, m_Rank) == 40 && sizeof(GcScoreData) == 48);

// The script GcLeaderboard's native leaderboard field, an IntPtr right after the object header.
constexpr int32_t kGcLeaderboardInternalOffset = 16;
