// Internal calls of VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform and GcLeaderboard. A
// null script string arrives as the empty text; a string result is never null.
#include "Runtime/Platform/GameCenter/GameCenterAchievements.h"
#include "Runtime/Platform/GameCenter/GameCenterLocalPlayer.h"
#include "Runtime/Platform/GameCenter/GameCenterRecords.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstring>

namespace
{
// Single script strings enter these bindings through here, which keeps the null rule in one place;
// string arrays go through ScriptStringArrayToTexts instead.
EngineString TextOf(ScriptingStringPtr string)
{
    return ScriptingStringArg(string).ToEngineString();
}

// The length travels with the data, so the script string ends where the text's size says and not
// at a terminating zero.
ScriptingStringPtr BindingText(const EngineString& text)
{
    return NewScriptingStringWithLength(text.data(), static_cast<int32_t>(text.size()));
}

// Nothing comes back through the call itself: the outcome is an AuthenticateCallbackWrapper call,
// which can run before this returns or in a later frame.
void GameCenterPlatform_Internal_Authenticate()
{
    GameCenterLocalPlayer::Get().Authenticate();
}

bool GameCenterPlatform_Internal_Authenticated()
{
    return GameCenterLocalPlayer::Get().IsAuthenticated();
}

ScriptingStringPtr GameCenterPlatform_Internal_UserName()
{
    return BindingText(GameCenterLocalPlayer::Get().GetUserName());
}

ScriptingStringPtr GameCenterPlatform_Internal_UserID()
{
    return BindingText(GameCenterLocalPlayer::Get().GetUserID());
}

bool GameCenterPlatform_Internal_Underage()
{
    return GameCenterLocalPlayer::Get().IsUnderage();
}

ScriptingObjectPtr GameCenterPlatform_Internal_UserImage()
{
    return GameCenterLocalPlayer::Get().GetUserImage();
}

void GameCenterPlatform_Internal_LoadFriends()
{
    GameCenterLocalPlayer::Get().LoadFriends();
}

// Unlike the friends load this has no sign-in check; an empty array or a missing backend still
// ends with the queued users trigger.
void GameCenterPlatform_Internal_LoadUsers(ScriptingArrayPtr userIds)
{
    GameCenterLocalPlayer::Get().LoadUsers(userIds);
}

void GameCenterPlatform_Internal_LoadAchievementDescriptions()
{
    AchievementWrapper::LoadAchievementDescriptions();
}

void GameCenterPlatform_Internal_LoadAchievements()
{
    AchievementWrapper::LoadAchievements();
}

void GameCenterPlatform_Internal_ReportProgress(ScriptingStringPtr id, double progress)
{
    // The script signature has the identifier first, the native one the progress first, so the two
    // swap places here.
    AchievementWrapper::ReportProgress(progress, TextOf(id));
}

void GameCenterPlatform_Internal_ResetAllAchievements()
{
    ResetAllGameCenterAchievements();
}

void GameCenterPlatform_Internal_ShowDefaultAchievementBanner(bool value)
{
    SetGameCenterDefaultAchievementBanner(value);
}

void GameCenterPlatform_Internal_ReportScore(int64_t score, ScriptingStringPtr category)
{
    ReportGameCenterScore(score, TextOf(category));
}

// Fetches just the category's top score; a range of scores is the job of
// GcLeaderboard_Internal_LoadScores below.
void GameCenterPlatform_Internal_LoadScores(ScriptingStringPtr category)
{
    LoadGameCenterTopScore(TextOf(category));
}

void GameCenterPlatform_Internal_ShowAchievementsUI()
{
    AchievementWrapper::ShowAchievementsUI();
}

void GameCenterPlatform_Internal_ShowLeaderboardUI()
{
    // With a null category the time scope has no effect, so the 2 only fills the parameter.
    LeaderboardWrapper::ShowLeaderboardUI(nullptr, 2);
}

void GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(ScriptingStringPtr category, int32_t timeScope)
{
    // Kept in a local because the call takes its address. A null script category becomes the
    // address of an empty text and not a null pointer, so it does not select the view of every
    // board.
    const EngineString text = TextOf(category);
    LeaderboardWrapper::ShowLeaderboardUI(&text, timeScope);
}

// Returns a reference to the pointer field inside the script object, so callers can both read and
// replace it. kGcLeaderboardInternalOffset must match the script class's layout, or the cast reads
// some other field.
NativeGcLeaderboard*& InternalLeaderboardOf(ScriptingObjectPtr self)
{
    if (self == nullptr)
    {
        RaiseNullReferenceException("%s", "");
    }
    return *reinterpret_cast<NativeGcLeaderboard**>(reinterpret_cast<char*>(self) + kGcLeaderboardInternalOffset);
}

// Links a new native leaderboard to the script object before its load starts, so that an answer
// given at once finds it; one left by an earlier load of the same object is freed first.
NativeGcLeaderboard& AttachNativeLeaderboard(ScriptingObjectPtr self, std::vector<EngineString> playerIDs)
{
    NativeGcLeaderboard*& slot = InternalLeaderboardOf(self);
    // Deleting null does nothing, so a first load needs no case of its own. Freeing the old board
    // also expires its weak references, so late answers to the earlier load are dropped.
    delete slot;
    slot = new NativeGcLeaderboard(std::move(playerIDs));
    slot->scriptObject = self;
    return *slot;
}

void GcLeaderboard_Internal_LoadScores(ScriptingObjectPtr self, ScriptingStringPtr category, int32_t from,
                                       int32_t count, int32_t playerScope, int32_t timeScope)
{
    NativeGcLeaderboard& board = AttachNativeLeaderboard(self, {});
    board.LoadScores(TextOf(category), from, count, playerScope, timeScope);
}

void GcLeaderboard_Internal_LoadScoresWithUsers(ScriptingObjectPtr self, ScriptingStringPtr category, int32_t timeScope,
                                                ScriptingArrayPtr userIDs)
{
    NativeGcLeaderboard& board = AttachNativeLeaderboard(self, ScriptStringArrayToTexts(userIDs));
    // The script picks only the players and the time scope; the rest is fixed at from 1, count 10
    // and player scope 0.
    board.LoadScores(TextOf(category), 1, 10, 0, timeScope);
}

bool GcLeaderboard_Loading(ScriptingObjectPtr self)
{
    const NativeGcLeaderboard* board = InternalLeaderboardOf(self);
    // A null field, as Dispose leaves it, answers false instead of being followed.
    return board != nullptr && board->IsLoading();
}

void GcLeaderboard_Dispose(ScriptingObjectPtr self)
{
    NativeGcLeaderboard*& slot = InternalLeaderboardOf(self);
    delete slot;
    // Cleared so that a second Dispose deletes null and a later load does not free the same board
    // twice.
    slot = nullptr;
}

// Builds the variable, the registered text and the function from one name: Internal_UserName gives
// s_Internal_UserName, a text ending in "GameCenterPlatform::Internal_UserName" and
// &GameCenterPlatform_Internal_UserName. Renaming a function therefore also changes the name that
// the script side must declare.
#define VORLA_GC_PLATFORM_CALL(name)                                                                                   \
    InternalCallRegistration s_##name("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" #name,             \
                                      &GameCenterPlatform_##name);
VORLA_GC_PLATFORM_CALL(Internal_Authenticate)
VORLA_GC_PLATFORM_CALL(Internal_Authenticated)
VORLA_GC_PLATFORM_CALL(Internal_UserName)
VORLA_GC_PLATFORM_CALL(Internal_UserID)
VORLA_GC_PLATFORM_CALL(Internal_Underage)
VORLA_GC_PLATFORM_CALL(Internal_UserImage)
VORLA_GC_PLATFORM_CALL(Internal_LoadFriends)
VORLA_GC_PLATFORM_CALL(Internal_LoadUsers)
VORLA_GC_PLATFORM_CALL(Internal_LoadAchievementDescriptions)
VORLA_GC_PLATFORM_CALL(Internal_LoadAchievements)
VORLA_GC_PLATFORM_CALL(Internal_ReportProgress)
VORLA_GC_PLATFORM_CALL(Internal_ResetAllAchievements)
VORLA_GC_PLATFORM_CALL(Internal_ShowDefaultAchievementBanner)
VORLA_GC_PLATFORM_CALL(Internal_ReportScore)
VORLA_GC_PLATFORM_CALL(Internal_LoadScores)
VORLA_GC_PLATFORM_CALL(Internal_ShowAchievementsUI)
VORLA_GC_PLATFORM_CALL(Internal_ShowLeaderboardUI)
VORLA_GC_PLATFORM_CALL(Internal_ShowSpecificLeaderboardUI)
#undef VORLA_GC_PLATFORM_CALL

InternalCallRegistration s_BoardLoadScores("VorlaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores",
                                           &GcLeaderboard_Internal_LoadScores);
InternalCallRegistration
    s_BoardLoadScoresWithUsers("VorlaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers",
                               &GcLeaderboard_Internal_LoadScoresWithUsers);
InternalCallRegistration s_BoardLoading("VorlaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading",
                                        &GcLeaderboard_Loading);
InternalCallRegistration s_BoardDispose("VorlaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose",
                                        &GcLeaderboard_Dispose);
} // namespace
