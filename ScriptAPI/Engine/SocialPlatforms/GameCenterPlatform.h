#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/SocialPlatforms/GameCenterRecords.h"
#include "ScriptAPI/Engine/SocialPlatforms/SocialImpl.h"

#include <cstdint>

// VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform, the one social platform: each request
// keeps the script's callback in a static field and makes its internal call; the native layer later
// calls one of the static answer methods by name, which turns its records into the social API's
// objects and calls the kept callback. A callback stays until the next request of its kind.
namespace VorlaEngine::SocialPlatforms::GameCenter
{
// Ties one script Leaderboard to the native leaderboard of its score load.
class GcLeaderboard : public Managed::ScriptObject
{
public:
    // The native leaderboard; zero until a load starts and after Dispose.
    void* m_InternalLeaderboard;
    Impl::Leaderboard* m_GenericLeaderboard;

    static void Construct(GcLeaderboard* self, Impl::Leaderboard* board);
    static GcLeaderboard* New(Impl::Leaderboard* board);

    bool Contains(Impl::Leaderboard* board) const { return m_GenericLeaderboard == board; }

    // The native layer fills the leaderboard through these four; each does nothing without one.
    void SetScores(Managed::ArrayOf<GcScoreData>* records);
    void SetLocalScore(GcScoreData record);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(Managed::String* title);

    // Internal calls.
    void Internal_LoadScores(Managed::String* category, int32_t from, int32_t count, int32_t playerScope,
                             int32_t timeScope);
    void Internal_LoadScoresWithUsers(Managed::String* category, int32_t timeScope,
                                      Managed::ArrayOf<Managed::String*>* userIDs);
    bool Loading();
    void Dispose();
};

class GameCenterPlatform : public Managed::ScriptObject
{
public:
    // Each an Action over the answer's type.
    static Managed::Delegate* s_AuthenticateCallback;
    static Managed::Delegate* s_FriendsCallback;
    static Managed::Delegate* s_AchievementDescriptionLoaderCallback;
    static Managed::Delegate* s_AchievementLoaderCallback;
    static Managed::Delegate* s_ProgressCallback;
    static Managed::Delegate* s_ScoreCallback;
    static Managed::Delegate* s_ScoreLoaderCallback;
    static Managed::Delegate* s_LeaderboardCallback;
    static Managed::Delegate* s_UsersCallback;
    static Managed::Delegate* s_ResetAchievements;
    static Managed::ArrayOf<Impl::AchievementDescription*>* s_adCache;
    static Managed::ArrayOf<Impl::UserProfile*>* s_friends;
    static Managed::ArrayOf<Impl::UserProfile*>* s_users;
    static Impl::LocalUser* m_LocalUser;
    static Managed::List<GcLeaderboard*>* m_GcBoards;

    // The statics' first values: empty arrays and an empty board list. Every entry point runs it
    // first; only the first run does anything.
    static void StaticConstructor();
    static GameCenterPlatform* New();

    virtual ILocalUser* get_localUser();
    virtual IAchievement* CreateAchievement();
    virtual void Authenticate(ILocalUser* user, Managed::Delegate* callback);
    virtual void LoadFriends(ILocalUser* user, Managed::Delegate* callback);
    virtual void LoadAchievementDescriptions(Managed::Delegate* callback);
    virtual void ReportProgress(Managed::String* id, double progress, Managed::Delegate* callback);
    virtual void LoadAchievements(Managed::Delegate* callback);
    virtual void ReportScore(int64_t score, Managed::String* board, Managed::Delegate* callback);
    virtual void LoadScores(Managed::String* category, Managed::Delegate* callback);
    virtual void LoadScores(ILeaderboard* board, Managed::Delegate* callback);
    virtual bool GetLoading(ILeaderboard* board);
    virtual void ShowAchievementsUI();
    virtual void ShowLeaderboardUI();
    virtual void LoadUsers(Managed::ArrayOf<Managed::String*>* userIds, Managed::Delegate* callback);
    virtual ILeaderboard* CreateLeaderboard();

    static void ResetAllAchievements(Managed::Delegate* callback);
    static void ShowDefaultAchievementCompletionBanner(bool value);
    static void ShowLeaderboardUI(Managed::String* leaderboardID, TimeScope timeScope);

    // Answers, called by the native layer by name.
    static void AuthenticateCallbackWrapper(int32_t result);
    static void ClearFriends(int32_t size);
    static void SetFriends(GcUserProfileData data, int32_t number);
    static void SetFriendImage(Texture2D* texture, int32_t number);
    static void TriggerFriendsCallbackWrapper(int32_t result);
    static void ClearUsers(int32_t size);
    static void SetUser(GcUserProfileData data, int32_t number);
    static void SetUserImage(Texture2D* texture, int32_t number);
    static void TriggerUsersCallbackWrapper();
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t number);
    static void SetAchievementDescriptionImage(Texture2D* texture, int32_t number);
    static void TriggerAchievementDescriptionCallback();
    static void AchievementCallbackWrapper(Managed::ArrayOf<GcAchievementData>* result);
    static void ProgressCallbackWrapper(bool success);
    static void ScoreCallbackWrapper(bool success);
    static void ScoreLoaderCallbackWrapper(Managed::ArrayOf<GcScoreData>* result);
    static void LeaderboardCallbackWrapper(bool success);
    static void TriggerResetAchievementCallback(bool result);

    // Helpers.
    static void PopulateLocalUser();
    bool VerifyAuthentication();
    // Replaces the array by `size` empty entries unless it has that length already.
    static void SafeClearArray(Managed::ArrayOf<Impl::UserProfile*>*& array, int32_t size);
    static void SafeSetUserImage(Managed::ArrayOf<Impl::UserProfile*>*& array, Texture2D* texture, int32_t number);
};

// The platform's log texts.
inline constexpr const char* kNotAuthenticatedMessage = "Not authenticated: sign in to the game service first";
inline constexpr const char* kNoDescriptionsMessage = "No achievement descriptions came back from the game service";
inline constexpr const char* kNoAchievementsMessage = "No achievements came back from the game service";
} // namespace VorlaEngine::SocialPlatforms::GameCenter
