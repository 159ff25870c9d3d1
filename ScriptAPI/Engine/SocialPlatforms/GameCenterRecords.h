#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/SocialPlatforms/SocialImpl.h"

#include <cstddef>
#include <cstdint>

// The value records the native side fills for the platform's answers. Their layout is the managed
// runtime's value-type layout (natural alignment, 8-byte references), which the native side's own
// declarations assert as well: both sides must not drift apart.
namespace VorlaEngine::SocialPlatforms::GameCenter
{
struct GcUserProfileData
{
    Managed::String* userName;
    Managed::String* userID;
    // Only 1 means a friend.
    int32_t isFriend;
    Texture2D* image;

    Impl::UserProfile* ToUserProfile() const;
    // Logs and stores nothing for an index outside the array; a null array raises the null-reference
    // error.
    void AddToArray(Managed::ArrayOf<Impl::UserProfile*>* array, int32_t number) const;
};

static_assert(offsetof(GcUserProfileData, userName) == 0 && offsetof(GcUserProfileData, userID) == 8 &&
              offsetof(GcUserProfileData, isFriend) == 16 && offsetof(GcUserProfileData, image) == 24 &&
              sizeof(GcUserProfileData) == 32);

struct GcAchievementDescriptionData
{
    Managed::String* m_Identifier;
    Managed::String* m_Title;
    Texture2D* m_Image;
    Managed::String* m_AchievedDescription;
    Managed::String* m_UnachievedDescription;
    int32_t m_Hidden;
    int32_t m_Points;

    Impl::AchievementDescription* ToAchievementDescription() const;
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
    Managed::String* m_Identifier;
    double m_PercentCompleted;
    int32_t m_Completed;
    int32_t m_Hidden;
    // Whole seconds since 1 January 1970.
    int32_t m_LastReportedDate;

    Impl::Achievement* ToAchievement() const;
};

static_assert(offsetof(GcAchievementData, m_Identifier) == 0 && offsetof(GcAchievementData, m_PercentCompleted) == 8 &&
              offsetof(GcAchievementData, m_Completed) == 16 && offsetof(GcAchievementData, m_Hidden) == 20 &&
              offsetof(GcAchievementData, m_LastReportedDate) == 24 && sizeof(GcAchievementData) == 32);

struct GcScoreData
{
    Managed::String* m_Category;
    int32_t m_ValueLow;
    int32_t m_ValueHigh;
    // Whole seconds since 1 January 1970.
    int32_t m_Date;
    Managed::String* m_FormattedValue;
    Managed::String* m_PlayerID;
    int32_t m_Rank;

    // The value is the high half shifted up plus the low half's bits as an unsigned number.
    Impl::Score* ToScore() const;
};

static_assert(offsetof(GcScoreData, m_Category) == 0 && offsetof(GcScoreData, m_ValueLow) == 8 &&
              offsetof(GcScoreData, m_ValueHigh) == 12 && offsetof(GcScoreData, m_Date) == 16 &&
              offsetof(GcScoreData, m_FormattedValue) == 24 && offsetof(GcScoreData, m_PlayerID) == 32 &&
              offsetof(GcScoreData, m_Rank) == 40 && sizeof(GcScoreData) == 48);

// Midnight of 1 January 1970 plus the seconds, of unspecified kind.
Managed::DateTime DateFromUnixSeconds(int32_t seconds);
} // namespace VorlaEngine::SocialPlatforms::GameCenter
