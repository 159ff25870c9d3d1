#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Achievements, scores and leaderboards of the game service. Without a backend every load and
// report takes its failure path at once ("Failed to load ..." on the console, empty answers, 0).
// The views are the service's: a wrapper is held from its show until the service finishes the view.
class AchievementWrapper
{
public:
    static void LoadAchievementDescriptions();
    // A successful load replaces the achievement cache; a failed one keeps it.
    static void LoadAchievements();
    // Through the cache (loading it first when there is none): a value not above the cached one,
    // or one already complete, answers 0 without a report.
    static void ReportProgress(double progress, const EngineString& identifier);
    static void ShowAchievementsUI();
    // Between a show and its view's end.
    static bool IsHeld();
};

class LeaderboardWrapper
{
public:
    // `category` null: every board; the time scope applies only with a category.
    static void ShowLeaderboardUI(const EngineString* category, int32_t timeScope);
    static bool IsHeld();
};

// A successful reset also empties the achievement cache.
void ResetAllGameCenterAchievements();
void ClearGameCenterAchievementCache();
size_t GetGameCenterAchievementCacheCount();
// The completion banner given to achievements that a progress report creates.
void SetGameCenterDefaultAchievementBanner(bool show);
bool GetGameCenterDefaultAchievementBanner();
void ReportGameCenterScore(int64_t score, const EngineString& category);
// The top all-time score of the category, handed to ScoreLoaderCallbackWrapper.
void LoadGameCenterTopScore(const EngineString& category);

// The native side of one script GcLeaderboard's score load; the script object's
// m_InternalLeaderboard points at it until the script disposes of it.
class NativeGcLeaderboard
{
public:
    explicit NativeGcLeaderboard(std::vector<EngineString> playerIDs = {});
    NativeGcLeaderboard(const NativeGcLeaderboard&) = delete;
    NativeGcLeaderboard& operator=(const NativeGcLeaderboard&) = delete;

    // Fills the script GcLeaderboard, then answers LeaderboardCallbackWrapper in a later frame.
    void LoadScores(const EngineString& category, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope);

    bool IsLoading() const { return m_Loading; }

    void SetLoading(bool loading) { m_Loading = loading; }

    const std::vector<EngineString>& GetPlayerIDs() const { return m_PlayerIDs; }

    // The category of the latest load.
    const EngineString& GetCategory() const { return m_Category; }

    // The script GcLeaderboard; not owned, the script side keeps it alive while it holds this.
    ScriptingObjectPtr scriptObject = nullptr;

private:
    std::vector<EngineString> m_PlayerIDs;
    EngineString m_Category;
    // Handlers keep a weak reference: an answer for a disposed leaderboard is dropped.
    std::shared_ptr<int> m_Alive;
    bool m_Loading = false;
};
