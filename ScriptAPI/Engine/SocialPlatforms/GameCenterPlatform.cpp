/*
 * Carries script requests to the native game service and brings its answers back. A data request
 * such as LoadUsers checks the sign-in, stores its callback and calls through an InternalCallSite.
 * Friends, users and achievement descriptions come back in steps: a Clear method sizes a static
 * array, Set methods fill it by index, and a Trigger method runs the callback. Achievements and
 * category scores arrive as one record array, converted and delivered in a single method. A
 * board's scores go through a GcLeaderboard held in m_GcBoards, which writes into the script's
 * Leaderboard while the callback gets only a bool. The registrations at the end give both classes
 * their managed names.
 */
#include "ScriptAPI/Engine/SocialPlatforms/GameCenterPlatform.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cstdio>

namespace VorlaEngine::SocialPlatforms::GameCenter
{
namespace
{
// The signature texts the call sites resolve stay whole, one a line.
// clang-format off
constinit Managed::InternalCallSite s_Authenticate("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate()");
// A site is used as site.Get<signature>()(arguments). The C++ signature given there has to agree
// with the text here: System.String is Managed::String*, System.Int32 is int32_t, System.Int64 is
// int64_t and System.Boolean is bool.
constinit Managed::InternalCallSite s_Authenticated("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated()");
constinit Managed::InternalCallSite s_UserName("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName()");
constinit Managed::InternalCallSite s_UserID("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID()");
constinit Managed::InternalCallSite s_Underage("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage()");
constinit Managed::InternalCallSite s_UserImage("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage()");
constinit Managed::InternalCallSite s_LoadFriends("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends()");
constinit Managed::InternalCallSite s_LoadUsers("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers(System.String[])");
constinit Managed::InternalCallSite s_LoadDescriptions("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievementDescriptions()");
constinit Managed::InternalCallSite s_LoadAchievements("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements()");
constinit Managed::InternalCallSite s_ReportProgress("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress(System.String,System.Double)");
constinit Managed::InternalCallSite s_ResetAll("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ResetAllAchievements()");
constinit Managed::InternalCallSite s_ShowBanner("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowDefaultAchievementBanner(System.Boolean)");
constinit Managed::InternalCallSite s_ReportScore("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore(System.Int64,System.String)");
// Takes only a category and belongs to the platform; the GcLeaderboard site below has the same
// method name but another class and parameter list, so the two texts are not interchangeable.
constinit Managed::InternalCallSite s_LoadTopScore("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores(System.String)");
constinit Managed::InternalCallSite s_ShowAchievements("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI()");
constinit Managed::InternalCallSite s_ShowBoards("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI()");
constinit Managed::InternalCallSite s_ShowBoard("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowSpecificLeaderboardUI(System.String,System.Int32)");
// The GcLeaderboard sites are instance methods: the text lists only the managed parameters, while
// the C++ signature has the object itself as an extra first argument.
constinit Managed::InternalCallSite s_BoardLoad("VorlaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores(System.String,System.Int32,System.Int32,System.Int32,System.Int32)");
constinit Managed::InternalCallSite s_BoardLoadWithUsers("VorlaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers(System.String,System.Int32,System.String[])");
constinit Managed::InternalCallSite s_BoardLoading("VorlaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading()");
constinit Managed::InternalCallSite s_BoardDispose("VorlaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose()");
// clang-format on

using StringArray = Managed::ArrayOf<Managed::String*>;
using ProfileArray = Managed::ArrayOf<Impl::UserProfile*>;

void Log(const char* message)
{
    Debug::Log(Managed::NewString(message));
}

// A value type goes into the argument list by address, so the slot holds a pointer to the local
// copy of the bool, which lives until this function returns.
void CallWithBool(Managed::Delegate* callback, bool value)
{
    void* args[] = {&value};
    Managed::InvokeDelegate(callback, args, 1);
}

// An array is already a reference, so its pointer goes into the slot directly; taking its address,
// as CallWithBool does for its value, would pass the wrong thing.
void CallWithArray(Managed::Delegate* callback, Managed::Array* array)
{
    void* args[] = {array};
    Managed::InvokeDelegate(callback, args, 1);
}

// T is the element class, not the pointer type: NewArrayOf<Impl::Score>(3) gives an
// ArrayOf<Impl::Score*> of length 3, whose slots the caller still has to fill with objects.
template <class T>
Managed::ArrayOf<T*>* NewArrayOf(int32_t length)
{
    return reinterpret_cast<Managed::ArrayOf<T*>*>(Managed::NewArray(Managed::ClassOf<T>(), length));
}

// Not authenticated: the request answers at once. A null callback is skipped rather than raising
// the null-reference error into the caller; the message is logged either way.
bool RefusedUnauthenticated(GameCenterPlatform& platform)
{
    return !platform.VerifyAuthentication();
}

// Checked downcast from the interface. Null passes through as null, so the caller has to deal with
// it; an object of another class raises InvalidCastException instead of being reinterpreted as a
// Leaderboard.
Impl::Leaderboard* AsLeaderboard(ILeaderboard* board)
{
    if (board != nullptr && !Managed::IsInstanceOf(board, Managed::ClassOf<Impl::Leaderboard>()))
    {
        Managed::Raise(Managed::FindClass(Managed::GetCorlibImage(), "System", "InvalidCastException"),
                       "Specified cast is not valid.");
    }
    return reinterpret_cast<Impl::Leaderboard*>(board);
}

// Guards StaticConstructor, which is reached both from the methods here and under its registered
// name ".cctor"; whichever comes first does the work.
bool s_StaticsMade = false;
} // namespace

// Each callback field is written by one kind of request and read by the matching answer method.
// Null means no callback was given, and the answer methods test for it before invoking.
Managed::Delegate* GameCenterPlatform::s_AuthenticateCallback = nullptr;
Managed::Delegate* GameCenterPlatform::s_FriendsCallback = nullptr;
Managed::Delegate* GameCenterPlatform::s_AchievementDescriptionLoaderCallback = nullptr;
Managed::Delegate* GameCenterPlatform::s_AchievementLoaderCallback = nullptr;
Managed::Delegate* GameCenterPlatform::s_ProgressCallback = nullptr;
Managed::Delegate* GameCenterPlatform::s_ScoreCallback = nullptr;
Managed::Delegate* GameCenterPlatform::s_ScoreLoaderCallback = nullptr;
Managed::Delegate* GameCenterPlatform::s_LeaderboardCallback = nullptr;
Managed::Delegate* GameCenterPlatform::s_UsersCallback = nullptr;
Managed::Delegate* GameCenterPlatform::s_ResetAchievements = nullptr;
Managed::ArrayOf<Impl::AchievementDescription*>* GameCenterPlatform::s_adCache = nullptr;
Managed::ArrayOf<Impl::UserProfile*>* GameCenterPlatform::s_friends = nullptr;
Managed::ArrayOf<Impl::UserProfile*>* GameCenterPlatform::s_users = nullptr;
// Not made by StaticConstructor: get_localUser or AuthenticateCallbackWrapper creates it on first
// need, so other code has to expect null.
Impl::LocalUser* GameCenterPlatform::m_LocalUser = nullptr;
// One entry for each board load started through LoadScores(ILeaderboard*). GetLoading searches
// this list, so an entry has to stay here for its loading state to be found.
Managed::List<GcLeaderboard*>* GameCenterPlatform::m_GcBoards = nullptr;

void GameCenterPlatform::StaticConstructor()
{
    if (s_StaticsMade)
    {
        return;
    }
    // Set before the allocations, so a nested call made while they run returns at once instead of
    // creating a second set of arrays.
    s_StaticsMade = true;
    s_adCache = NewArrayOf<Impl::AchievementDescription>(0);
    s_friends = NewArrayOf<Impl::UserProfile>(0);
    s_users = NewArrayOf<Impl::UserProfile>(0);
    m_GcBoards = Managed::NewList<GcLeaderboard*>();
}

// No constructor call follows the allocation because the class declares no instance fields; its
// state is static and shared by every platform object.
GameCenterPlatform* GameCenterPlatform::New()
{
    StaticConstructor();
    return reinterpret_cast<GameCenterPlatform*>(Managed::NewObject(Managed::ClassOf<GameCenterPlatform>()));
}

// Creates the user on first use and returns that same object afterwards. Its data is refreshed
// only under the condition below, so callers normally read stored values.
ILocalUser* GameCenterPlatform::get_localUser()
{
    StaticConstructor();
    if (m_LocalUser == nullptr)
    {
        m_LocalUser = Impl::LocalUser::New();
    }
    // Refreshes only while the stored ID is still kDefaultUserID and the native side reports a
    // sign-in. Once PopulateLocalUser has stored a different ID, later calls skip the five native
    // queries and cost only the authentication check.
    if (s_Authenticated.Get<bool()>()() && Managed::ToUtf8(m_LocalUser->m_ID) == kDefaultUserID)
    {
        PopulateLocalUser();
    }
    return reinterpret_cast<ILocalUser*>(m_LocalUser);
}

// Copies the native user's state field by field into m_LocalUser. It does not test the pointer, so
// m_LocalUser has to exist first; get_localUser and AuthenticateCallbackWrapper both see to that.
void GameCenterPlatform::PopulateLocalUser()
{
    m_LocalUser->SetAuthenticated(s_Authenticated.Get<bool()>()());
    m_LocalUser->SetUserName(s_UserName.Get<Managed::String*()>()());
    m_LocalUser->SetUserID(s_UserID.Get<Managed::String*()>()());
    m_LocalUser->SetUnderage(s_Underage.Get<bool()>()());
    m_LocalUser->SetImage(s_UserImage.Get<Texture2D*()>()());
}

// Reads the flag stored in the local user, which PopulateLocalUser last wrote, rather than asking
// the native side directly. Going through get_localUser also runs StaticConstructor, which is why
// the requests that pass this check can use m_GcBoards without initialising it themselves.
bool GameCenterPlatform::VerifyAuthentication()
{
    if (!get_localUser()->get_authenticated())
    {
        Log(kNotAuthenticatedMessage);
        return false;
    }
    return true;
}

IAchievement* GameCenterPlatform::CreateAchievement()
{
    auto* achievement = reinterpret_cast<Impl::Achievement*>(Managed::NewObject(Managed::ClassOf<Impl::Achievement>()));
    // New objects made with NewObject get their constructor run explicitly here;
    // GcLeaderboard::New follows the same two steps.
    Impl::Achievement::Construct(achievement);
    return reinterpret_cast<IAchievement*>(achievement);
}

ILeaderboard* GameCenterPlatform::CreateLeaderboard()
{
    return reinterpret_cast<ILeaderboard*>(Impl::Leaderboard::New());
}

// The user argument is ignored, since there is one local user. No sign-in check is made because
// this is the call that signs in. The callback is stored before the native call, so an answer
// delivered during that call would already find it; the other requests keep the same order.
void GameCenterPlatform::Authenticate(ILocalUser*, Managed::Delegate* callback)
{
    s_AuthenticateCallback = callback;
    s_Authenticate.Get<void()>()();
}

// Turns the native result into the callback's bool: 1 is true, every other value is false. With no
// callback stored nothing is refreshed here, and get_localUser picks up the data later while the
// ID is still the default.
void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result)
{
    StaticConstructor();
    if (s_AuthenticateCallback != nullptr)
    {
        if (m_LocalUser == nullptr)
        {
            m_LocalUser = Impl::LocalUser::New();
        }
        // Has to come before the callback, so that a script reading the local user inside it sees
        // the new name, ID and authenticated flag.
        PopulateLocalUser();
        CallWithBool(s_AuthenticateCallback, result == 1);
    }
}

// Ignores the user argument and, unlike LoadUsers, makes no sign-in check: the request goes to the
// native side either way, and the result comes through TriggerFriendsCallbackWrapper.
void GameCenterPlatform::LoadFriends(ILocalUser*, Managed::Delegate* callback)
{
    s_FriendsCallback = callback;
    s_LoadFriends.Get<void()>()();
}

// Takes the pointer by reference because it may swap in a new array. When the length already
// matches, the same array object stays, together with its present entries, until they are
// overwritten.
void GameCenterPlatform::SafeClearArray(Managed::ArrayOf<Impl::UserProfile*>*& array, int32_t size)
{
    if (array == nullptr || array->Length() != size)
    {
        // A negative size never equals a length, so it always ends here and gives an empty array:
        // size -1 becomes length 0, while size 5 on an array of 3 becomes 5 new slots.
        array = NewArrayOf<Impl::UserProfile>(size < 0 ? 0 : size);
    }
}

// Shared by the friends and users lists. A bad index is logged and the image dropped, without
// raising an error into the native caller.
void GameCenterPlatform::SafeSetUserImage(Managed::ArrayOf<Impl::UserProfile*>*& array, Texture2D* texture,
                                          int32_t number)
{
    const int32_t length = Managed::GetArrayLength(array);
    // With 3 users the valid indices are 0 to 2; number 3 or -1 is logged and ignored. The test
    // has to stand before the slot access below.
    if (number < 0 || number >= length)
    {
        char text[160];
        snprintf(text, sizeof(text), "Failed to set user image %d: the list holds %d users", number, length);
        Log(text);
        Log("The user image is dropped");
        return;
    }
    // A slot with no profile yet is skipped without a log line, so the profile has to be set
    // before its image for the image to be kept.
    if ((*array)[number] != nullptr)
    {
        (*array)[number]->SetImage(texture);
    }
}

// First step of a friends answer: it fixes the length that the indices in SetFriends and
// SetFriendImage refer to.
void GameCenterPlatform::ClearFriends(int32_t size)
{
    StaticConstructor();
    SafeClearArray(s_friends, size);
}

void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t number)
{
    StaticConstructor();
    data.AddToArray(s_friends, number);
}

void GameCenterPlatform::SetFriendImage(Texture2D* texture, int32_t number)
{
    StaticConstructor();
    SafeSetUserImage(s_friends, texture, number);
}

// Last step of a friends answer. The list is attached to the local user before the callback runs,
// so the script can read it from there; the callback itself gets only a bool, true for result 1.
void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result)
{
    StaticConstructor();
    // Depends on the two pointers alone, not on result: the current array is attached for any
    // result value. Without a local user the attachment is skipped, but the callback still runs.
    if (s_friends != nullptr && m_LocalUser != nullptr)
    {
        m_LocalUser->SetFriends(reinterpret_cast<Managed::ArrayOf<IUserProfile*>*>(s_friends));
    }
    if (s_FriendsCallback != nullptr)
    {
        CallWithBool(s_FriendsCallback, result == 1);
    }
}

// When refused, the callback gets an empty array straight away, before this method returns. It is
// not stored in s_UsersCallback, so a callback kept from an earlier request stays in place.
void GameCenterPlatform::LoadUsers(Managed::ArrayOf<Managed::String*>* userIds, Managed::Delegate* callback)
{
    if (RefusedUnauthenticated(*this))
    {
        if (callback != nullptr)
        {
            CallWithArray(callback, NewArrayOf<Impl::UserProfile>(0));
        }
        return;
    }
    s_UsersCallback = callback;
    s_LoadUsers.Get<void(StringArray*)>()(userIds);
}

void GameCenterPlatform::ClearUsers(int32_t size)
{
    StaticConstructor();
    SafeClearArray(s_users, size);
}

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t number)
{
    StaticConstructor();
    data.AddToArray(s_users, number);
}

void GameCenterPlatform::SetUserImage(Texture2D* texture, int32_t number)
{
    StaticConstructor();
    SafeSetUserImage(s_users, texture, number);
}

// Hands over the static array itself, not a copy. Unlike the friends answer there is no result
// code, so the script judges success by the array's contents.
void GameCenterPlatform::TriggerUsersCallbackWrapper()
{
    StaticConstructor();
    if (s_UsersCallback != nullptr)
    {
        CallWithArray(s_UsersCallback, s_users);
    }
}

// Follows the same refusal path as LoadUsers, with an empty description array. Accepted requests
// are answered through the cache methods below and end in TriggerAchievementDescriptionCallback.
void GameCenterPlatform::LoadAchievementDescriptions(Managed::Delegate* callback)
{
    if (RefusedUnauthenticated(*this))
    {
        if (callback != nullptr)
        {
            CallWithArray(callback, NewArrayOf<Impl::AchievementDescription>(0));
        }
        return;
    }
    s_AchievementDescriptionLoaderCallback = callback;
    s_LoadDescriptions.Get<void()>()();
}

// Same rule as SafeClearArray, written out for the description type: a matching length keeps the
// array and its entries, another length replaces it, and a negative size gives length 0.
void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    StaticConstructor();
    if (s_adCache == nullptr || s_adCache->Length() != size)
    {
        s_adCache = NewArrayOf<Impl::AchievementDescription>(size < 0 ? 0 : size);
    }
}

// An index outside the cache is logged and ignored, as the image indices are: the answer runs
// inside the native side's delivery, where an index error would only be logged there.
void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t number)
{
    StaticConstructor();
    const int32_t length = Managed::GetArrayLength(s_adCache);
    if (number < 0 || number >= length)
    {
        char text[160];
        // Both numbers at their longest, 11 characters each, still fit well within the 160 bytes,
        // and snprintf would cut the text rather than run past the buffer.
        snprintf(text, sizeof(text), "Failed to store achievement description %d: the list holds %d", number, length);
        Log(text);
        return;
    }
    (*s_adCache)[number] = data.ToAchievementDescription();
}

// Has to follow SetAchievementDescription for the same index: an index outside the cache is
// logged, whereas an index whose slot is still null is passed over without a message.
void GameCenterPlatform::SetAchievementDescriptionImage(Texture2D* texture, int32_t number)
{
    StaticConstructor();
    const int32_t length = Managed::GetArrayLength(s_adCache);
    if (number < 0 || number >= length)
    {
        char text[160];
        snprintf(text, sizeof(text), "Failed to set achievement description image %d: the list holds %d", number,
                 length);
        Log(text);
        return;
    }
    if ((*s_adCache)[number] != nullptr)
    {
        (*s_adCache)[number]->SetImage(texture);
    }
}

// An empty cache is logged but still delivered, so the script gets its answer and does not wait
// for one.
void GameCenterPlatform::TriggerAchievementDescriptionCallback()
{
    StaticConstructor();
    if (s_AchievementDescriptionLoaderCallback != nullptr && s_adCache != nullptr)
    {
        if (s_adCache->Length() == 0)
        {
            Log(kNoDescriptionsMessage);
        }
        CallWithArray(s_AchievementDescriptionLoaderCallback, s_adCache);
    }
}

void GameCenterPlatform::LoadAchievements(Managed::Delegate* callback)
{
    if (RefusedUnauthenticated(*this))
    {
        if (callback != nullptr)
        {
            CallWithArray(callback, NewArrayOf<Impl::Achievement>(0));
        }
        return;
    }
    s_AchievementLoaderCallback = callback;
    s_LoadAchievements.Get<void()>()();
}

// Needs no Clear or Set steps: the records arrive together and are turned into a fresh array, so
// each answer has its own. With no callback the conversion is skipped altogether.
void GameCenterPlatform::AchievementCallbackWrapper(Managed::ArrayOf<GcAchievementData>* result)
{
    if (s_AchievementLoaderCallback == nullptr)
    {
        return;
    }
    const int32_t length = Managed::GetArrayLength(result);
    if (length == 0)
    {
        Log(kNoAchievementsMessage);
    }
    // Has the same length as the input, and the loop fills slot i from record i, so order and
    // count are kept: 4 records give 4 achievements. Length 0 logs a message and delivers an empty
    // array.
    auto* achievements = NewArrayOf<Impl::Achievement>(length);
    for (int32_t i = 0; i < length; ++i)
    {
        (*achievements)[i] = (*result)[i].ToAchievement();
    }
    CallWithArray(s_AchievementLoaderCallback, achievements);
}

// A refused report answers false through the given callback at once. Otherwise the id and progress
// go to the native side unchanged, with no range check on progress here.
void GameCenterPlatform::ReportProgress(Managed::String* id, double progress, Managed::Delegate* callback)
{
    if (RefusedUnauthenticated(*this))
    {
        if (callback != nullptr)
        {
            CallWithBool(callback, false);
        }
        return;
    }
    s_ProgressCallback = callback;
    s_ReportProgress.Get<void(Managed::String*, double)>()(id, progress);
}

void GameCenterPlatform::ProgressCallbackWrapper(bool success)
{
    if (s_ProgressCallback != nullptr)
    {
        CallWithBool(s_ProgressCallback, success);
    }
}

// Answers ReportScore only. Loaded scores come back through ScoreLoaderCallbackWrapper for a
// category and through LeaderboardCallbackWrapper for a board, each with its own stored callback.
void GameCenterPlatform::ScoreCallbackWrapper(bool success)
{
    if (s_ScoreCallback != nullptr)
    {
        CallWithBool(s_ScoreCallback, success);
    }
}

// Reports only whether the board's load succeeded; the scores themselves reach the script's
// Leaderboard through GcLeaderboard's setters.
void GameCenterPlatform::LeaderboardCallbackWrapper(bool success)
{
    if (s_LeaderboardCallback != nullptr)
    {
        CallWithBool(s_LeaderboardCallback, success);
    }
}

void GameCenterPlatform::TriggerResetAchievementCallback(bool result)
{
    if (s_ResetAchievements != nullptr)
    {
        CallWithBool(s_ResetAchievements, result);
    }
}

// Static, so it has no platform object on which to call VerifyAuthentication; the native call is
// made whatever the sign-in state.
void GameCenterPlatform::ResetAllAchievements(Managed::Delegate* callback)
{
    s_ResetAchievements = callback;
    s_ResetAll.Get<void()>()();
}

void GameCenterPlatform::ShowDefaultAchievementCompletionBanner(bool value)
{
    s_ShowBanner.Get<void(bool)>()(value);
}

void GameCenterPlatform::ReportScore(int64_t score, Managed::String* board, Managed::Delegate* callback)
{
    if (RefusedUnauthenticated(*this))
    {
        if (callback != nullptr)
        {
            CallWithBool(callback, false);
        }
        return;
    }
    s_ScoreCallback = callback;
    s_ReportScore.Get<void(int64_t, Managed::String*)>()(score, board);
}

// Loads by category alone and delivers a Score array to the callback, whereas the overload taking
// a board fills that board and delivers a bool. The two keep separate callback fields, so one does
// not displace the other's.
void GameCenterPlatform::LoadScores(Managed::String* category, Managed::Delegate* callback)
{
    if (RefusedUnauthenticated(*this))
    {
        if (callback != nullptr)
        {
            CallWithArray(callback, NewArrayOf<Impl::Score>(0));
        }
        return;
    }
    s_ScoreLoaderCallback = callback;
    s_LoadTopScore.Get<void(Managed::String*)>()(category);
}

// Same scheme as AchievementCallbackWrapper, but an empty result is delivered without a log
// message.
void GameCenterPlatform::ScoreLoaderCallbackWrapper(Managed::ArrayOf<GcScoreData>* result)
{
    if (s_ScoreLoaderCallback == nullptr)
    {
        return;
    }
    const int32_t length = Managed::GetArrayLength(result);
    auto* scores = NewArrayOf<Impl::Score>(length);
    for (int32_t i = 0; i < length; ++i)
    {
        (*scores)[i] = (*result)[i].ToScore();
    }
    CallWithArray(s_ScoreLoaderCallback, scores);
}

// A new load of a board already in the list replaces its entry (the old one is disposed), so the
// loading state comes from the newest load and the list does not grow with every reload.
void GameCenterPlatform::LoadScores(ILeaderboard* board, Managed::Delegate* callback)
{
    if (RefusedUnauthenticated(*this))
    {
        if (callback != nullptr)
        {
            CallWithBool(callback, false);
        }
        return;
    }
    s_LeaderboardCallback = callback;
    Impl::Leaderboard* leaderboard = AsLeaderboard(board);
    // Runs from the end because RemoveAt moves later entries down. With 3 entries, removing index
    // 1 puts the old index 2 at 1, which has been visited already, and the loop goes on to 0 with
    // nothing skipped.
    for (int32_t i = m_GcBoards->Count() - 1; i >= 0; --i)
    {
        GcLeaderboard* old = (*m_GcBoards)[i];
        if (old != nullptr && old->Contains(leaderboard))
        {
            // Releases the native side of the old load before its entry leaves the list, rather
            // than leaving that to the finaliser.
            old->Dispose();
            m_GcBoards->RemoveAt(i);
        }
    }
    GcLeaderboard* gcBoard = GcLeaderboard::New(leaderboard);
    // Listed before the native load starts, so GetLoading can find the board as soon as the load
    // is under way.
    m_GcBoards->Add(gcBoard);
    if (leaderboard == nullptr)
    {
        Managed::RaiseNullReference();
    }
    StringArray* filter = leaderboard->GetUserFilter();
    // The user filter decides the kind of query. Without one, the range and user scope select the
    // scores: from 1 and count 10 are passed on as just those two numbers. With a filter, the
    // listed IDs select them, and range and user scope are not sent.
    if (Managed::GetArrayLength(filter) == 0)
    {
        const Range range = leaderboard->get_range();
        gcBoard->Internal_LoadScores(leaderboard->get_id(), range.from, range.count,
                                     static_cast<int32_t>(leaderboard->get_userScope()),
                                     static_cast<int32_t>(leaderboard->get_timeScope()));
    }
    else
    {
        gcBoard->Internal_LoadScoresWithUsers(leaderboard->get_id(), static_cast<int32_t>(leaderboard->get_timeScope()),
                                              filter);
    }
}

// Gives false both for a refused sign-in and for a board that was never loaded, so false does not
// prove that a load has finished. A refused call also writes the not-authenticated message, each
// time it is polled.
bool GameCenterPlatform::GetLoading(ILeaderboard* board)
{
    if (RefusedUnauthenticated(*this))
    {
        return false;
    }
    // Unlike LoadScores, this makes no type check: the pointer is only compared by address in
    // Contains and never dereferenced, so an object of another class simply matches nothing.
    Impl::Leaderboard* leaderboard = reinterpret_cast<Impl::Leaderboard*>(board);
    for (int32_t i = 0; i < m_GcBoards->Count(); ++i)
    {
        GcLeaderboard* entry = (*m_GcBoards)[i];
        if (entry != nullptr && entry->Contains(leaderboard))
        {
            // The first match is enough, because LoadScores removes a board's earlier entries
            // before adding the new one.
            return entry->Loading();
        }
    }
    return false;
}

void GameCenterPlatform::ShowAchievementsUI()
{
    s_ShowAchievements.Get<void()>()();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    s_ShowBoards.Get<void()>()();
}

// Static overload for one given board. The enum is cast to int32_t because the call site's
// signature has System.Int32 in that position.
void GameCenterPlatform::ShowLeaderboardUI(Managed::String* leaderboardID, TimeScope timeScope)
{
    s_ShowBoard.Get<void(Managed::String*, int32_t)>()(leaderboardID, static_cast<int32_t>(timeScope));
}

// Takes the object as a parameter so that it can serve both New and the registration's Constructor
// entry. The native pointer starts as null; only the link to the script's board is set here.
void GcLeaderboard::Construct(GcLeaderboard* self, Impl::Leaderboard* board)
{
    self->m_InternalLeaderboard = nullptr;
    self->m_GenericLeaderboard = board;
}

GcLeaderboard* GcLeaderboard::New(Impl::Leaderboard* board)
{
    auto* gcBoard = reinterpret_cast<GcLeaderboard*>(Managed::NewObject(Managed::ClassOf<GcLeaderboard>()));
    Construct(gcBoard, board);
    return gcBoard;
}

// Converts the whole record array first and then replaces the board's scores in one call, so the
// board is never handed a half-filled array.
void GcLeaderboard::SetScores(Managed::ArrayOf<GcScoreData>* records)
{
    if (m_GenericLeaderboard == nullptr)
    {
        return;
    }
    const int32_t length = Managed::GetArrayLength(records);
    auto* scores = NewArrayOf<Impl::Score>(length);
    for (int32_t i = 0; i < length; ++i)
    {
        (*scores)[i] = (*records)[i].ToScore();
    }
    // Score objects are passed as IScore pointers, so the array is only reinterpreted; its
    // elements are neither copied nor converted.
    m_GenericLeaderboard->SetScores(reinterpret_cast<Managed::ArrayOf<IScore*>*>(scores));
}

void GcLeaderboard::SetLocalScore(GcScoreData record)
{
    if (m_GenericLeaderboard != nullptr)
    {
        // The record is converted only when there is a board to receive it; otherwise no Score
        // object is made.
        m_GenericLeaderboard->SetLocalUserScore(reinterpret_cast<IScore*>(record.ToScore()));
    }
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    if (m_GenericLeaderboard != nullptr)
    {
        m_GenericLeaderboard->SetMaxRange(maxRange);
    }
}

void GcLeaderboard::SetTitle(Managed::String* title)
{
    if (m_GenericLeaderboard != nullptr)
    {
        m_GenericLeaderboard->SetTitle(title);
    }
}

// Passes this object along with the query, which lets the native side tie the load to it and
// deliver through its setters. The scopes arrive here as plain integers, already cast by
// LoadScores.
void GcLeaderboard::Internal_LoadScores(Managed::String* category, int32_t from, int32_t count, int32_t playerScope,
                                        int32_t timeScope)
{
    s_BoardLoad.Get<void(GcLeaderboard*, Managed::String*, int32_t, int32_t, int32_t, int32_t)>()(
        this, category, from, count, playerScope, timeScope);
}

void GcLeaderboard::Internal_LoadScoresWithUsers(Managed::String* category, int32_t timeScope, StringArray* userIDs)
{
    s_BoardLoadWithUsers.Get<void(GcLeaderboard*, Managed::String*, int32_t, StringArray*)>()(this, category, timeScope,
                                                                                              userIDs);
}

bool GcLeaderboard::Loading()
{
    return s_BoardLoading.Get<bool(GcLeaderboard*)>()(this);
}

// Can run twice on one object: once when LoadScores replaces its entry and again from the
// finaliser. Any change to it has to keep a second call acceptable.
void GcLeaderboard::Dispose()
{
    s_BoardDispose.Get<void(GcLeaderboard*)>()(this);
}

namespace
{
// The native leaderboard goes with the object; the root's finaliser has nothing to do.
void FinalizeGcLeaderboard(Managed::Object* object)
{
    // A finaliser has no script caller to receive an error, so a managed exception from Dispose
    // ends here. Other exception types are not caught.
    try
    {
        reinterpret_cast<GcLeaderboard*>(object)->Dispose();
    }
    catch (const Managed::ManagedException&)
    {
    }
}

using P = GameCenterPlatform;
using B = GcLeaderboard;
// Access as managed code sees it. The C++ members are public because the registrations below need
// their addresses.
constexpr uint32_t kPrivate = Managed::kFieldPrivate;
constexpr uint32_t kPrivateMethod = Managed::kMethodPrivate;

// Registration happens as a side effect of initialising this namespace-scope constant. The quoted
// names are what lookups by name go by, so renaming a C++ method must not change its string.
Managed::Class* const s_GcLeaderboard = Managed::ClassBuilder<B>(kEngineImage, kGameCenterNamespace, "GcLeaderboard")
                                            .Field<&B::m_InternalLeaderboard>("m_InternalLeaderboard", kPrivate)
                                            .Field<&B::m_GenericLeaderboard>("m_GenericLeaderboard", kPrivate)
                                            .Constructor<&B::Construct>()
                                            .Finalizer(&FinalizeGcLeaderboard)
                                            .Method<&B::Contains>("Contains")
                                            .Method<&B::SetScores>("SetScores")
                                            .Method<&B::SetLocalScore>("SetLocalScore")
                                            .Method<&B::SetMaxRange>("SetMaxRange")
                                            .Method<&B::SetTitle>("SetTitle")
                                            .Method<&B::Internal_LoadScores>("Internal_LoadScores")
                                            .Method<&B::Internal_LoadScoresWithUsers>("Internal_LoadScoresWithUsers")
                                            .Method<&B::Loading>("Loading")
                                            .Method<&B::Dispose>("Dispose")
                                            .Register();

// The answer methods are registered under the names the native layer calls, so dropping an entry
// would cut off that answer even though the code still compiles. LoadScores and ShowLeaderboardUI
// each have two overloads under one name; the static_cast picks the C++ function, and the
// parameter types tell the managed methods apart. SafeClearArray and SafeSetUserImage are internal
// helpers and have no entry.
Managed::Class* const s_GameCenterPlatform =
    Managed::ClassBuilder<P>(kEngineImage, kGameCenterNamespace, "GameCenterPlatform")
        .Implements<ISocialPlatform>()
        .StaticField<Managed::Delegate*>("s_AuthenticateCallback", &P::s_AuthenticateCallback, kPrivate)
        .StaticField<Managed::Delegate*>("s_FriendsCallback", &P::s_FriendsCallback, kPrivate)
        .StaticField<Managed::Delegate*>("s_AchievementDescriptionLoaderCallback",
                                         &P::s_AchievementDescriptionLoaderCallback, kPrivate)
        .StaticField<Managed::Delegate*>("s_AchievementLoaderCallback", &P::s_AchievementLoaderCallback, kPrivate)
        .StaticField<Managed::Delegate*>("s_ProgressCallback", &P::s_ProgressCallback, kPrivate)
        .StaticField<Managed::Delegate*>("s_ScoreCallback", &P::s_ScoreCallback, kPrivate)
        .StaticField<Managed::Delegate*>("s_ScoreLoaderCallback", &P::s_ScoreLoaderCallback, kPrivate)
        .StaticField<Managed::Delegate*>("s_LeaderboardCallback", &P::s_LeaderboardCallback, kPrivate)
        .StaticField<Managed::Delegate*>("s_UsersCallback", &P::s_UsersCallback, kPrivate)
        .StaticField<Managed::ArrayOf<Impl::AchievementDescription*>*>("s_adCache", &P::s_adCache, kPrivate)
        .StaticField<ProfileArray*>("s_friends", &P::s_friends, kPrivate)
        .StaticField<ProfileArray*>("s_users", &P::s_users, kPrivate)
        .StaticField<Managed::Delegate*>("s_ResetAchievements", &P::s_ResetAchievements, kPrivate)
        .StaticField<Impl::LocalUser*>("m_LocalUser", &P::m_LocalUser, kPrivate)
        .StaticField<Managed::List<GcLeaderboard*>*>("m_GcBoards", &P::m_GcBoards, kPrivate)
        .Method<&P::StaticConstructor>(".cctor", kPrivateMethod)
        .VirtualMethod<&P::get_localUser>("get_localUser")
        .VirtualMethod<&P::CreateAchievement>("CreateAchievement")
        .VirtualMethod<&P::Authenticate>("Authenticate", kPrivateMethod)
        .VirtualMethod<&P::LoadFriends>("LoadFriends", kPrivateMethod)
        .VirtualMethod<&P::LoadAchievementDescriptions>("LoadAchievementDescriptions")
        .VirtualMethod<&P::ReportProgress>("ReportProgress")
        .VirtualMethod<&P::LoadAchievements>("LoadAchievements")
        .VirtualMethod<&P::ReportScore>("ReportScore")
        .VirtualMethod<static_cast<void (P::*)(Managed::String*, Managed::Delegate*)>(&P::LoadScores)>("LoadScores")
        .VirtualMethod<static_cast<void (P::*)(ILeaderboard*, Managed::Delegate*)>(&P::LoadScores)>("LoadScores")
        .VirtualMethod<&P::GetLoading>("GetLoading")
        .VirtualMethod<&P::ShowAchievementsUI>("ShowAchievementsUI")
        .VirtualMethod<static_cast<void (P::*)()>(&P::ShowLeaderboardUI)>("ShowLeaderboardUI")
        .VirtualMethod<&P::LoadUsers>("LoadUsers")
        .VirtualMethod<&P::CreateLeaderboard>("CreateLeaderboard")
        .Method<&P::ResetAllAchievements>("ResetAllAchievements")
        .Method<&P::ShowDefaultAchievementCompletionBanner>("ShowDefaultAchievementCompletionBanner")
        .Method<static_cast<void (*)(Managed::String*, TimeScope)>(&P::ShowLeaderboardUI)>("ShowLeaderboardUI")
        .Method<&P::AuthenticateCallbackWrapper>("AuthenticateCallbackWrapper", kPrivateMethod)
        .Method<&P::ClearFriends>("ClearFriends", kPrivateMethod)
        .Method<&P::SetFriends>("SetFriends", kPrivateMethod)
        .Method<&P::SetFriendImage>("SetFriendImage", kPrivateMethod)
        .Method<&P::TriggerFriendsCallbackWrapper>("TriggerFriendsCallbackWrapper", kPrivateMethod)
        .Method<&P::ClearUsers>("ClearUsers", kPrivateMethod)
        .Method<&P::SetUser>("SetUser", kPrivateMethod)
        .Method<&P::SetUserImage>("SetUserImage", kPrivateMethod)
        .Method<&P::TriggerUsersCallbackWrapper>("TriggerUsersCallbackWrapper", kPrivateMethod)
        .Method<&P::ClearAchievementDescriptions>("ClearAchievementDescriptions", kPrivateMethod)
        .Method<&P::SetAchievementDescription>("SetAchievementDescription", kPrivateMethod)
        .Method<&P::SetAchievementDescriptionImage>("SetAchievementDescriptionImage", kPrivateMethod)
        .Method<&P::TriggerAchievementDescriptionCallback>("TriggerAchievementDescriptionCallback", kPrivateMethod)
        .Method<&P::AchievementCallbackWrapper>("AchievementCallbackWrapper", kPrivateMethod)
        .Method<&P::ProgressCallbackWrapper>("ProgressCallbackWrapper", kPrivateMethod)
        .Method<&P::ScoreCallbackWrapper>("ScoreCallbackWrapper", kPrivateMethod)
        .Method<&P::ScoreLoaderCallbackWrapper>("ScoreLoaderCallbackWrapper", kPrivateMethod)
        .Method<&P::LeaderboardCallbackWrapper>("LeaderboardCallbackWrapper", kPrivateMethod)
        .Method<&P::TriggerResetAchievementCallback>("TriggerResetAchievementCallback", kPrivateMethod)
        .Method<&P::PopulateLocalUser>("PopulateLocalUser", kPrivateMethod)
        .Method<&P::VerifyAuthentication>("VerifyAuthentication", kPrivateMethod)
        .Register();
} // namespace
} // namespace VorlaEngine::SocialPlatforms::GameCenter
