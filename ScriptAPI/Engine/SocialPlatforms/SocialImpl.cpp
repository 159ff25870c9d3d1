/*
 * Implements the script-visible social objects: user profiles, the local user, achievements and
 * their descriptions, scores and leaderboards. A New function allocates an instance and then runs
 * Construct on it; the shorter Construct overloads fill in defaults and hand over to the longest
 * one. The ToString methods build their text as UTF-8 through the small helpers at the top and
 * convert it to a managed string at the end. Signing in is not done here but passed on to the
 * active platform. The closing section registers the classes, with their fields, constructors and
 * methods, during static initialisation.
 */
#include "ScriptAPI/Engine/SocialPlatforms/SocialImpl.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/SocialPlatforms/Social.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace VorlaEngine::SocialPlatforms
{
namespace
{
constexpr const char* kSeparator = " - ";
// Width and height of the blank texture that NewDefaultImage makes.
constexpr int32_t kDefaultImageSide = 32;

// A null reference becomes empty text, so the ToString methods can print objects whose strings
// were never set.
std::string Text(const Managed::String* string)
{
    return string ? Managed::ToUtf8(string) : std::string();
}

// There is deliberately no default case in the switch: a state outside the named ones, which an
// integer-backed enum can hold, drops through to the empty text at the end.
const char* UserStateText(UserState state)
{
    switch (state)
    {
        case UserState::Online:
            return "Online";
        case UserState::OnlineAndAway:
            return "OnlineAndAway";
        case UserState::OnlineAndBusy:
            return "OnlineAndBusy";
        case UserState::Offline:
            return "Offline";
        case UserState::Playing:
            return "Playing";
    }
    return "";
}

// A scope other than the two named ones gives empty text, as in the switch-based helpers.
const char* UserScopeText(UserScope scope)
{
    return scope == UserScope::Global ? "Global" : scope == UserScope::FriendsOnly ? "FriendsOnly" : "";
}

const char* TimeScopeText(TimeScope scope)
{
    switch (scope)
    {
        case TimeScope::Today:
            return "Today";
        case TimeScope::Week:
            return "Week";
        case TimeScope::AllTime:
            return "AllTime";
    }
    return "";
}

// The text takes 19 characters for a four-digit year, such as "1970-01-02 00:00:00", so 32 bytes
// hold it with its terminator.
std::string DateText(Managed::DateTime date)
{
    char text[32];
    AppendDateText(text, sizeof(text), date);
    return text;
}

// The separator goes in front of every value but the first, so none trails at the end. Empty
// values keep their place: "a", "" and "b" give "a -  - b", which keeps the position of later
// values stable. An empty list gives empty text.
std::string Joined(std::initializer_list<std::string> values)
{
    std::string text;
    bool first = true;
    for (const std::string& value : values)
    {
        text += first ? "" : kSeparator;
        text += value;
        first = false;
    }
    return text;
}

Managed::String* NewText(const std::string& text)
{
    return Managed::NewString(text);
}

// Only allocates and casts. The fields get their values from the Construct call that the caller
// makes next, so an instance should not be handed out before that.
template <class T>
T* NewInstance()
{
    return reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
}

// Allocates a new texture on every call, so two default profiles do not share an image. If the
// allocation yields null, construction is skipped and the null is returned, leaving the profile
// without an image.
Texture2D* NewDefaultImage()
{
    auto* texture = NewInstance<Texture2D>();
    if (texture != nullptr)
    {
        Texture2D::Construct(texture, kDefaultImageSide, kDefaultImageSide);
    }
    return texture;
}

// The array's runtime element class is T itself, although callers view the result as an array of
// the interface T implements. Length zero lets readers loop over it or take its length without a
// null test.
template <class T>
Managed::ArrayOf<T*>* NewEmptyArray()
{
    return reinterpret_cast<Managed::ArrayOf<T*>*>(Managed::NewArray(Managed::ClassOf<T>(), 0));
}
} // namespace

// Capitalised the way .NET prints booleans, so the texts match what a script gets from its own
// bool.
const char* BoolText(bool value)
{
    return value ? "True" : "False";
}

// Writes from the start of out and replaces what was there, despite the name. snprintf never
// writes more than size bytes and cuts longer text, still ending it with a terminator when size is
// not zero.
void AppendDateText(char* out, size_t size, Managed::DateTime date)
{
    snprintf(out, size, "%04d-%02d-%02d %02d:%02d:%02d", date.get_Year(), date.get_Month(), date.get_Day(),
             date.get_Hour(), date.get_Minute(), date.get_Second());
}
} // namespace VorlaEngine::SocialPlatforms

namespace VorlaEngine::SocialPlatforms::Impl
{
// Delegates to the full overload, so the fields are assigned in one place only. The default user
// is no friend and is offline.
void UserProfile::Construct(UserProfile* self)
{
    Construct(self, Managed::NewString(kDefaultUserName), Managed::NewString(kDefaultUserID), false, UserState::Offline,
              NewDefaultImage());
}

// Stores the references as they come, without a null check; ToString copes with a null name or ID
// through Text.
void UserProfile::Construct(UserProfile* self, Managed::String* name, Managed::String* id, bool isFriend,
                            UserState state, Texture2D* image)
{
    self->m_UserName = name;
    self->m_ID = id;
    self->m_IsFriend = isFriend;
    self->m_State = state;
    self->m_Image = image;
}

// The path by which GcUserProfileData::ToUserProfile makes its profiles. Construct writes through
// the pointer at once, so the allocation has to have succeeded.
UserProfile* UserProfile::New(Managed::String* name, Managed::String* id, bool isFriend, UserState state,
                              Texture2D* image)
{
    auto* profile = NewInstance<UserProfile>();
    Construct(profile, name, id, isFriend, state, image);
    return profile;
}

// The ID comes before the name, the reverse of the constructor's order: "u7 - Player - True -
// Offline". The image is not part of the text.
Managed::String* UserProfile::ToString()
{
    return NewText(Joined({Text(m_ID), Text(m_UserName), BoolText(m_IsFriend), UserStateText(m_State)}));
}

// The inherited part is built first, giving the local user the same default name, ID and image as
// a plain profile. The friends list starts empty rather than null, and both flags stay false until
// their setters are called.
void LocalUser::Construct(LocalUser* self)
{
    UserProfile::Construct(self);
    // The elements are created as UserProfile but the field is typed by interface, hence the cast.
    self->m_Friends = reinterpret_cast<Managed::ArrayOf<IUserProfile*>*>(NewEmptyArray<UserProfile>());
    self->m_Authenticated = false;
    self->m_Underage = false;
}

LocalUser* LocalUser::New()
{
    auto* user = NewInstance<LocalUser>();
    Construct(user);
    return user;
}

// Hands this user and the callback to the shared platform, creating that platform if nothing has
// used it yet. m_Authenticated is not changed here.
void LocalUser::Authenticate(Managed::Delegate* callback)
{
    ActivePlatform::get_Instance()->Authenticate(reinterpret_cast<ILocalUser*>(this), callback);
}

// The other two overloads end up here. The ID and percentage go through their property setters,
// while the remaining values have no setter in the registered class and are written to the fields
// directly.
void Achievement::Construct(Achievement* self, Managed::String* id, double percentCompleted, bool completed,
                            bool hidden, Managed::DateTime lastReportedDate)
{
    self->set_id(id);
    self->set_percentCompleted(percentCompleted);
    self->m_Completed = completed;
    self->m_Hidden = hidden;
    self->m_LastReportedDate = lastReportedDate;
}

// For an achievement made by a script: not completed, not hidden, and with a value-initialised
// date in place of a last report.
void Achievement::Construct(Achievement* self, Managed::String* id, double percent)
{
    Construct(self, id, percent, false, false, Managed::DateTime{});
}

// Chains through the three-argument overload, which in turn calls the full one, so a default
// achievement has the default ID and zero progress.
void Achievement::Construct(Achievement* self)
{
    Construct(self, Managed::NewString(kDefaultAchievementID), 0.0);
}

// Used by GcAchievementData::ToAchievement, which has already turned the integer flags into
// booleans and the seconds into a date.
Achievement* Achievement::New(Managed::String* id, double percentCompleted, bool completed, bool hidden,
                              Managed::DateTime lastReportedDate)
{
    auto* achievement = NewInstance<Achievement>();
    Construct(achievement, id, percentCompleted, completed, hidden, lastReportedDate);
    return achievement;
}

Managed::String* Achievement::ToString()
{
    char percent[64];
    // Seventeen significant digits are enough to recover any double exactly. The cost is that 50
    // prints as "50" but 0.1 prints as "0.10000000000000001". The longest such text is well under
    // 64 characters.
    snprintf(percent, sizeof(percent), "%.17g", percentCompleted);
    return NewText(
        Joined({Text(id), percent, BoolText(m_Completed), BoolText(m_Hidden), DateText(m_LastReportedDate)}));
}

// The only Construct of this class, so there are no defaults: a description needs its full set of
// values from the caller. Hidden comes before points here, and both convert silently into each
// other if swapped.
void AchievementDescription::Construct(AchievementDescription* self, Managed::String* id, Managed::String* title,
                                       Texture2D* image, Managed::String* achievedDescription,
                                       Managed::String* unachievedDescription, bool hidden, int32_t points)
{
    self->set_id(id);
    self->m_Title = title;
    self->m_Image = image;
    self->m_AchievedDescription = achievedDescription;
    self->m_UnachievedDescription = unachievedDescription;
    self->m_Hidden = hidden;
    self->m_Points = points;
}

AchievementDescription* AchievementDescription::New(Managed::String* id, Managed::String* title, Texture2D* image,
                                                    Managed::String* achievedDescription,
                                                    Managed::String* unachievedDescription, bool hidden, int32_t points)
{
    auto* description = NewInstance<AchievementDescription>();
    Construct(description, id, title, image, achievedDescription, unachievedDescription, hidden, points);
    return description;
}

// Points are printed before the hidden flag, the reverse of the constructor's order: "a1 - Title -
// Done - Not yet - 10 - False". The image is left out.
Managed::String* AchievementDescription::ToString()
{
    return NewText(Joined({Text(id), Text(m_Title), Text(m_AchievedDescription), Text(m_UnachievedDescription),
                           std::to_string(m_Points), BoolText(m_Hidden)}));
}

// Receives the user before the date and the formatted text before the rank; GcScoreData::ToScore
// passes its fields in this order.
void Score::Construct(Score* self, Managed::String* leaderboardID, int64_t value, Managed::String* userID,
                      Managed::DateTime date, Managed::String* formattedValue, int32_t rank)
{
    self->set_leaderboardID(leaderboardID);
    self->set_value(value);
    self->m_UserID = userID;
    self->m_Date = date;
    self->m_FormattedValue = formattedValue;
    self->m_Rank = rank;
}

// For a score that does not come from the platform: it belongs to the default user, is dated at
// the moment of construction and has rank -1.
void Score::Construct(Score* self, Managed::String* leaderboardID, int64_t value)
{
    Construct(self, leaderboardID, value, Managed::NewString(kDefaultUserID), Managed::DateTime::get_Now(),
              Managed::InternString(""), -1);
}

Score* Score::New(Managed::String* leaderboardID, int64_t value, Managed::String* userID, Managed::DateTime date,
                  Managed::String* formattedValue, int32_t rank)
{
    auto* score = NewInstance<Score>();
    Construct(score, leaderboardID, value, userID, date, formattedValue, rank);
    return score;
}

// Takes the defaults of the short constructor. Leaderboard::Construct uses it for its placeholder
// score.
Score* Score::New(Managed::String* leaderboardID, int64_t value)
{
    auto* score = NewInstance<Score>();
    Construct(score, leaderboardID, value);
    return score;
}

// Uses labels instead of the separator, for example "Rank: 3 Value: 1200 Category: c1 PlayerID: u7
// Date: 1970-01-02 00:00:00". It prints the raw value; the formatted text is not included.
Managed::String* Score::ToString()
{
    return NewText("Rank: " + std::to_string(m_Rank) + " Value: " + std::to_string(value) +
                   " Category: " + Text(leaderboardID) + " PlayerID: " + Text(m_UserID) + " Date: " + DateText(m_Date));
}

// Leaves a board that can be read before anything is loaded: the references are set to placeholder
// objects or empty arrays. The default text serves as ID, title and the placeholder score's
// leaderboard ID.
void Leaderboard::Construct(Leaderboard* self)
{
    self->set_id(Managed::NewString(kDefaultLeaderboardText));
    // Starts at 1 and asks for ten entries, which ToString shows as "RangeFrom: 1 RangeCount: 10".
    self->set_range(Range{1, 10});
    self->set_userScope(UserScope::Global);
    self->set_timeScope(TimeScope::AllTime);
    self->m_Loading = false;
    // A real score object with value 0 and, through the short Score constructor, rank -1.
    self->m_LocalUserScore = reinterpret_cast<IScore*>(Score::New(Managed::NewString(kDefaultLeaderboardText), 0));
    self->m_MaxRange = 0;
    self->m_Scores = reinterpret_cast<Managed::ArrayOf<IScore*>*>(NewEmptyArray<Score>());
    self->m_Title = Managed::NewString(kDefaultLeaderboardText);
    self->m_UserIDs = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::ClassOf<Managed::String>(), 0));
}

Leaderboard* Leaderboard::New()
{
    auto* board = NewInstance<Leaderboard>();
    Construct(board);
    return board;
}

// Prints how many scores and filtered users there are, not their contents; a new board shows
// "Scores: 0" and "UserFilter: 0". The local user's score does not appear.
Managed::String* Leaderboard::ToString()
{
    return NewText("ID: " + Text(id) + " Title: " + Text(m_Title) + " Loading: " + BoolText(m_Loading) +
                   " RangeFrom: " + std::to_string(range.from) + " RangeCount: " + std::to_string(range.count) +
                   " MaxRange: " + std::to_string(m_MaxRange) +
                   " Scores: " + std::to_string(Managed::GetArrayLength(m_Scores)) +
                   " UserScope: " + UserScopeText(userScope) + " TimeScope: " + TimeScopeText(timeScope) +
                   " UserFilter: " + std::to_string(Managed::GetArrayLength(m_UserIDs)));
}

namespace
{
using UP = UserProfile;
using LU = LocalUser;
using A = Achievement;
using AD = AchievementDescription;
using S = Score;
using L = Leaderboard;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;
// Has the value of the public method flag, so the setters marked with it are registered as public.
constexpr uint32_t kInternal = Managed::kMethodPublic;

// Construct is overloaded, so the static_cast names the exact signature to register; without it
// the address would be ambiguous. A changed parameter list has to be changed here too.
Managed::Class* const s_UserProfile =
    Managed::ClassBuilder<UP>(kEngineImage, kImplNamespace, "UserProfile")
        .Implements<IUserProfile>()
        .Field<&UP::m_UserName>("m_UserName", kPrivate)
        .Field<&UP::m_ID>("m_ID", kPrivate)
        .Field<&UP::m_IsFriend>("m_IsFriend", kPrivate)
        .Field<&UP::m_State>("m_State", kPrivate)
        .Field<&UP::m_Image>("m_Image", kPrivate)
        .Constructor<static_cast<void (*)(UP*)>(&UP::Construct)>()
        .Constructor<static_cast<void (*)(UP*, Managed::String*, Managed::String*, bool, UserState, Texture2D*)>(
            &UP::Construct)>()
        .VirtualMethod<&UP::ToString>("ToString")
        .VirtualMethod<&UP::get_userName>("get_userName")
        .VirtualMethod<&UP::get_id>("get_id")
        .VirtualMethod<&UP::get_isFriend>("get_isFriend")
        .VirtualMethod<&UP::get_state>("get_state")
        .Method<&UP::get_image>("get_image")
        .Method<&UP::SetUserName>("SetUserName", kInternal)
        .Method<&UP::SetUserID>("SetUserID", kInternal)
        .Method<&UP::SetImage>("SetImage", kInternal)
        .Register();

// Defined after s_UserProfile on purpose to keep: initialisers in one source file run from top to
// bottom, so the parent class is registered before this one names it.
Managed::Class* const s_LocalUser = Managed::ClassBuilder<LU>(kEngineImage, kImplNamespace, "LocalUser")
                                        .Parent<UserProfile>()
                                        .Implements<ILocalUser>()
                                        .Field<&LU::m_Friends>("m_Friends", kPrivate)
                                        .Field<&LU::m_Authenticated>("m_Authenticated", kPrivate)
                                        .Field<&LU::m_Underage>("m_Underage", kPrivate)
                                        .Constructor<static_cast<void (*)(LU*)>(&LU::Construct)>()
                                        .VirtualMethod<&LU::Authenticate>("Authenticate")
                                        .VirtualMethod<&LU::get_authenticated>("get_authenticated")
                                        .Method<&LU::get_friends>("get_friends")
                                        .Method<&LU::get_underage>("get_underage")
                                        .Method<&LU::SetFriends>("SetFriends", kInternal)
                                        .Method<&LU::SetAuthenticated>("SetAuthenticated", kInternal)
                                        .Method<&LU::SetUnderage>("SetUnderage", kInternal)
                                        .Register();

// The names in angle brackets are the ones C# gives to the storage behind automatic properties.
// Code that looks fields up by name finds them only under this exact spelling, although the C++
// members are simply id and percentCompleted.
Managed::Class* const s_Achievement =
    Managed::ClassBuilder<A>(kEngineImage, kImplNamespace, "Achievement")
        .Implements<IAchievement>()
        .Field<&A::m_Completed>("m_Completed", kPrivate)
        .Field<&A::m_Hidden>("m_Hidden", kPrivate)
        .Field<&A::m_LastReportedDate>("m_LastReportedDate", kPrivate)
        .Field<&A::id>("<id>k__BackingField", kPrivate)
        .Field<&A::percentCompleted>("<percentCompleted>k__BackingField", kPrivate)
        .Constructor<static_cast<void (*)(A*, Managed::String*, double, bool, bool, Managed::DateTime)>(
            &A::Construct)>()
        .Constructor<static_cast<void (*)(A*, Managed::String*, double)>(&A::Construct)>()
        .Constructor<static_cast<void (*)(A*)>(&A::Construct)>()
        .VirtualMethod<&A::ToString>("ToString")
        .VirtualMethod<&A::set_id>("set_id")
        .VirtualMethod<&A::get_id>("get_id")
        .VirtualMethod<&A::get_percentCompleted>("get_percentCompleted")
        .VirtualMethod<&A::set_percentCompleted>("set_percentCompleted")
        .VirtualMethod<&A::get_completed>("get_completed")
        .VirtualMethod<&A::get_hidden>("get_hidden")
        .VirtualMethod<&A::get_lastReportedDate>("get_lastReportedDate")
        .Register();

// Construct has a single signature here, so its address needs no cast. Adding an overload would
// make that line ambiguous.
Managed::Class* const s_AchievementDescription =
    Managed::ClassBuilder<AD>(kEngineImage, kImplNamespace, "AchievementDescription")
        .Implements<IAchievementDescription>()
        .Field<&AD::m_Title>("m_Title", kPrivate)
        .Field<&AD::m_Image>("m_Image", kPrivate)
        .Field<&AD::m_AchievedDescription>("m_AchievedDescription", kPrivate)
        .Field<&AD::m_UnachievedDescription>("m_UnachievedDescription", kPrivate)
        .Field<&AD::m_Hidden>("m_Hidden", kPrivate)
        .Field<&AD::m_Points>("m_Points", kPrivate)
        .Field<&AD::id>("<id>k__BackingField", kPrivate)
        .Constructor<&AD::Construct>()
        .VirtualMethod<&AD::ToString>("ToString")
        .VirtualMethod<&AD::get_id>("get_id")
        .VirtualMethod<&AD::set_id>("set_id")
        .VirtualMethod<&AD::get_title>("get_title")
        .VirtualMethod<&AD::get_achievedDescription>("get_achievedDescription")
        .VirtualMethod<&AD::get_unachievedDescription>("get_unachievedDescription")
        .VirtualMethod<&AD::get_hidden>("get_hidden")
        .VirtualMethod<&AD::get_points>("get_points")
        .Method<&AD::get_image>("get_image")
        .Method<&AD::SetImage>("SetImage", kInternal)
        .Register();

// Both constructors are registered, so scripts can create a score from just a leaderboard ID and a
// value, as well as from the full set.
Managed::Class* const s_Score =
    Managed::ClassBuilder<S>(kEngineImage, kImplNamespace, "Score")
        .Implements<IScore>()
        .Field<&S::m_Date>("m_Date", kPrivate)
        .Field<&S::m_FormattedValue>("m_FormattedValue", kPrivate)
        .Field<&S::m_UserID>("m_UserID", kPrivate)
        .Field<&S::m_Rank>("m_Rank", kPrivate)
        .Field<&S::leaderboardID>("<leaderboardID>k__BackingField", kPrivate)
        .Field<&S::value>("<value>k__BackingField", kPrivate)
        .Constructor<static_cast<void (*)(S*, Managed::String*, int64_t, Managed::String*, Managed::DateTime,
                                          Managed::String*, int32_t)>(&S::Construct)>()
        .Constructor<static_cast<void (*)(S*, Managed::String*, int64_t)>(&S::Construct)>()
        .VirtualMethod<&S::ToString>("ToString")
        .VirtualMethod<&S::get_leaderboardID>("get_leaderboardID")
        .VirtualMethod<&S::set_leaderboardID>("set_leaderboardID")
        .VirtualMethod<&S::get_value>("get_value")
        .VirtualMethod<&S::set_value>("set_value")
        .Method<&S::get_date>("get_date")
        .Method<&S::get_formattedValue>("get_formattedValue")
        .Method<&S::get_userID>("get_userID")
        .Method<&S::get_rank>("get_rank")
        .Register();

// The four setters marked kInternal fill in results, while SetUserFilter and GetUserFilter are
// registered with the builder's default flags.
Managed::Class* const s_Leaderboard = Managed::ClassBuilder<L>(kEngineImage, kImplNamespace, "Leaderboard")
                                          .Implements<ILeaderboard>()
                                          .Field<&L::m_Loading>("m_Loading", kPrivate)
                                          .Field<&L::m_LocalUserScore>("m_LocalUserScore", kPrivate)
                                          .Field<&L::m_MaxRange>("m_MaxRange", kPrivate)
                                          .Field<&L::m_Scores>("m_Scores", kPrivate)
                                          .Field<&L::m_Title>("m_Title", kPrivate)
                                          .Field<&L::m_UserIDs>("m_UserIDs", kPrivate)
                                          .Field<&L::id>("<id>k__BackingField", kPrivate)
                                          .Field<&L::userScope>("<userScope>k__BackingField", kPrivate)
                                          .Field<&L::range>("<range>k__BackingField", kPrivate)
                                          .Field<&L::timeScope>("<timeScope>k__BackingField", kPrivate)
                                          .Constructor<&L::Construct>()
                                          .VirtualMethod<&L::ToString>("ToString")
                                          .VirtualMethod<&L::get_id>("get_id")
                                          .VirtualMethod<&L::get_userScope>("get_userScope")
                                          .VirtualMethod<&L::get_range>("get_range")
                                          .VirtualMethod<&L::get_timeScope>("get_timeScope")
                                          .VirtualMethod<&L::set_id>("set_id")
                                          .VirtualMethod<&L::set_userScope>("set_userScope")
                                          .VirtualMethod<&L::set_range>("set_range")
                                          .VirtualMethod<&L::set_timeScope>("set_timeScope")
                                          .Method<&L::get_loading>("get_loading")
                                          .Method<&L::get_localUserScore>("get_localUserScore")
                                          .Method<&L::get_maxRange>("get_maxRange")
                                          .Method<&L::get_scores>("get_scores")
                                          .Method<&L::get_title>("get_title")
                                          .Method<&L::SetLocalUserScore>("SetLocalUserScore", kInternal)
                                          .Method<&L::SetMaxRange>("SetMaxRange", kInternal)
                                          .Method<&L::SetScores>("SetScores", kInternal)
                                          .Method<&L::SetTitle>("SetTitle", kInternal)
                                          .Method<&L::SetUserFilter>("SetUserFilter")
                                          .Method<&L::GetUserFilter>("GetUserFilter")
                                          .Register();
} // namespace
} // namespace VorlaEngine::SocialPlatforms::Impl
