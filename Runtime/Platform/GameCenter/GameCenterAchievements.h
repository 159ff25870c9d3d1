#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <vector>

// Achievements, scores and leaderboards of the game service. On this platform there is no service:
// every load and report takes its failure path at once ("Failed to load ..." on the console, empty
// answers, 0), and the views show nothing.
class AchievementWrapper
{
public:
    // ClearAchievementDescriptions (0), then TriggerAchievementDescriptionCallback.
    static void LoadAchievementDescriptions();
    // AchievementCallbackWrapper with an empty array; the achievement cache is kept.
    static void LoadAchievements();
    // ProgressCallbackWrapper with 0: without a cache the achievements load fails.
    static void ReportProgress(double progress, const EngineString& identifier);
    static void ShowAchievementsUI();
};

class LeaderboardWrapper
{
public:
    // `category` null: every board; the time scope applies only with a category.
    static void ShowLeaderboardUI(const EngineString* category, int32_t timeScope);
};

// TriggerResetAchievementCallback with 0.
void ResetAllGameCenterAchievements();
// The completion banner given to achievements that a progress report creates.
void SetGameCenterDefaultAchievementBanner(bool show);
bool GetGameCenterDefaultAchievementBanner();
// ScoreCallbackWrapper with 0.
void ReportGameCenterScore(int64_t score, const EngineString& category);
// The top all-time score of the category: ScoreLoaderCallbackWrapper with an empty array.
void LoadGameCenterTopScore(const EngineString& category);

// The native side of one script GcLeaderboard's score load; the script object's
// m_InternalLeaderboard points at it until the script disposes of it.
class NativeGcLeaderboard
{
public:
    explicit NativeGcLeaderboard(std::vector<EngineString> playerIDs = {});
    NativeGcLeaderboard(const NativeGcLeaderboard&) = delete;
    NativeGcLeaderboard& operator=(const NativeGcLeaderboard&) = delete;

    // Answers LeaderboardCallbackWrapper with 0 without a service.
    void LoadScores(const EngineString& category, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope);

    bool IsLoading() const { return m_Loading; }

    const std::vector<EngineString>& GetPlayerIDs() const { return m_PlayerIDs; }

    // The category of the latest load.
    const EngineString& GetCategory() const { return m_Category; }

    // The script GcLeaderboard; not owned, the script side keeps it alive while it holds this.
    ScriptingObjectPtr scriptObject = nullptr;

private:
    std::vector<EngineString> m_PlayerIDs;
    EngineString m_Category;
    bool m_Loading = false;
};
