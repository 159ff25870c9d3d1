/*
 * Converts the platform's plain value records into script-side social objects and registers the
 * four record types with the managed runtime. A conversion reads one record, turns its integer
 * flags into booleans and its second counts into dates, and passes the result to New of the
 * matching Impl class. The records are left unchanged, so converting one twice gives two separate
 * objects with the same content.
 */
#include "ScriptAPI/Engine/SocialPlatforms/GameCenterRecords.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cstdio>

namespace VorlaEngine::SocialPlatforms::GameCenter
{
// The count is widened to 64 bits before the multiplication, because a tick count soon outgrows 32
// bits. 86400 gives midnight of 2 January 1970; a negative count gives a date before 1970.
Managed::DateTime DateFromUnixSeconds(int32_t seconds)
{
    Managed::DateTime date = Managed::DateTime::FromCivil(1970, 1, 1, 0, 0, 0);
    date.ticks += static_cast<int64_t>(seconds) * Managed::DateTime::kTicksPerSecond;
    return date;
}

// The record carries no presence information, so the profile starts as Offline. An isFriend of 2
// counts as false here, unlike the flags of the achievement records, where nonzero is true.
Impl::UserProfile* GcUserProfileData::ToUserProfile() const
{
    return Impl::UserProfile::New(userName, userID, isFriend == 1, UserState::Offline, image);
}

void GcUserProfileData::AddToArray(Managed::ArrayOf<Impl::UserProfile*>* array, int32_t number) const
{
    // Has to come first, since the range test below reads the array's length.
    if (array == nullptr)
    {
        Managed::RaiseNullReference();
    }
    // With three slots, number 2 is stored and number 3 is logged. A rejected number returns
    // before ToUserProfile runs, so no profile is allocated for it.
    if (number < 0 || number >= array->Length())
    {
        char text[160];
        snprintf(text, sizeof(text), "Failed to store user profile %d: the list holds %d", number, array->Length());
        Debug::Log(Managed::NewString(text));
        return;
    }
    (*array)[number] = ToUserProfile();
}

Impl::AchievementDescription* GcAchievementDescriptionData::ToAchievementDescription() const
{
    return Impl::AchievementDescription::New(m_Identifier, m_Title, m_Image, m_AchievedDescription,
                                             m_UnachievedDescription, m_Hidden != 0, m_Points);
}

Impl::Achievement* GcAchievementData::ToAchievement() const
{
    return Impl::Achievement::New(m_Identifier, m_PercentCompleted, m_Completed != 0, m_Hidden != 0,
                                  DateFromUnixSeconds(m_LastReportedDate));
}

Impl::Score* GcScoreData::ToScore() const
{
    // Both halves go through uint32_t so that neither is sign-extended: a low half of -1 would
    // otherwise set the upper 32 bits as well. High 1 and low -1 give 0x1FFFFFFFF, which is
    // 8589934591; -1 in both gives -1.
    const int64_t value = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(m_ValueHigh)) << 32 |
                                               static_cast<uint32_t>(m_ValueLow));
    // New takes the player before the date and the formatted text, which is not the record's field
    // order.
    return Impl::Score::New(m_Category, value, m_PlayerID, DateFromUnixSeconds(m_Date), m_FormattedValue, m_Rank);
}

namespace
{
using UD = GcUserProfileData;
using DD = GcAchievementDescriptionData;
using AD = GcAchievementData;
using SD = GcScoreData;

// Runs during static initialisation. The strings are the names the fields and the method are
// registered under, so renaming a C++ member does not rename it for scripts.
Managed::Class* const s_UserProfileData =
    Managed::ClassBuilder<UD>(kEngineImage, kGameCenterNamespace, "GcUserProfileData")
        .Field<&UD::userName>("userName")
        .Field<&UD::userID>("userID")
        .Field<&UD::isFriend>("isFriend")
        .Field<&UD::image>("image")
        .Method<&UD::ToUserProfile>("ToUserProfile")
        .Register();

Managed::Class* const s_DescriptionData =
    Managed::ClassBuilder<DD>(kEngineImage, kGameCenterNamespace, "GcAchievementDescriptionData")
        .Field<&DD::m_Identifier>("m_Identifier")
        .Field<&DD::m_Title>("m_Title")
        .Field<&DD::m_Image>("m_Image")
        .Field<&DD::m_AchievedDescription>("m_AchievedDescription")
        .Field<&DD::m_UnachievedDescription>("m_UnachievedDescription")
        .Field<&DD::m_Hidden>("m_Hidden")
        .Field<&DD::m_Points>("m_Points")
        .Method<&DD::ToAchievementDescription>("ToAchievementDescription")
        .Register();

Managed::Class* const s_AchievementData =
    Managed::ClassBuilder<AD>(kEngineImage, kGameCenterNamespace, "GcAchievementData")
        .Field<&AD::m_Identifier>("m_Identifier")
        .Field<&AD::m_PercentCompleted>("m_PercentCompleted")
        .Field<&AD::m_Completed>("m_Completed")
        .Field<&AD::m_Hidden>("m_Hidden")
        .Field<&AD::m_LastReportedDate>("m_LastReportedDate")
        .Method<&AD::ToAchievement>("ToAchievement")
        .Register();

Managed::Class* const s_ScoreData = Managed::ClassBuilder<SD>(kEngineImage, kGameCenterNamespace, "GcScoreData")
                                        .Field<&SD::m_Category>("m_Category")
                                        .Field<&SD::m_ValueLow>("m_ValueLow")
                                        .Field<&SD::m_ValueHigh>("m_ValueHigh")
                                        .Field<&SD::m_Date>("m_Date")
                                        .Field<&SD::m_FormattedValue>("m_FormattedValue")
                                        .Field<&SD::m_PlayerID>("m_PlayerID")
                                        .Field<&SD::m_Rank>("m_Rank")
                                        .Method<&SD::ToScore>("ToScore")
                                        .Register();
} // namespace
} // namespace VorlaEngine::SocialPlatforms::GameCenter
