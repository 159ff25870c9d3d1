#include "Runtime/Platform/GameCenter/GameCenterAchievements.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Platform/GameCenter/GameCenterCallbacks.h"

#include <atomic>
#include <utility>

namespace
{
constexpr const char* kNoService = "The game service is not available on this device";

std::atomic<bool> s_ShowCompletionBanner{false};
} // namespace

void AchievementWrapper::LoadAchievementDescriptions()
{
    LogToConsole("Failed to load achievement descriptions %s\n", kNoService);
    InvokeGameCenterCallback("ClearAchievementDescriptions", 0);
    InvokeGameCenterCallback("TriggerAchievementDescriptionCallback");
}

void AchievementWrapper::LoadAchievements()
{
    LogToConsole("Failed to load achievements %s\n", kNoService);
    InvokeGameCenterCallback("AchievementCallbackWrapper", NewGameCenterAchievementArray(0));
}

void AchievementWrapper::ReportProgress(double, const EngineString&)
{
    // No cache exists and the achievements load that would make one fails: nothing is reported.
    LogToConsole("Failed to load achievements %s\n", kNoService);
    InvokeGameCenterCallback("ProgressCallbackWrapper", 0);
}

void AchievementWrapper::ShowAchievementsUI() {}

void LeaderboardWrapper::ShowLeaderboardUI(const EngineString*, int32_t) {}

void ResetAllGameCenterAchievements()
{
    InvokeGameCenterCallback("TriggerResetAchievementCallback", 0);
}

void SetGameCenterDefaultAchievementBanner(bool show)
{
    s_ShowCompletionBanner.store(show);
}

bool GetGameCenterDefaultAchievementBanner()
{
    return s_ShowCompletionBanner.load();
}

void ReportGameCenterScore(int64_t, const EngineString&)
{
    InvokeGameCenterCallback("ScoreCallbackWrapper", 0);
}

void LoadGameCenterTopScore(const EngineString&)
{
    LogToConsole("Failed to load scores %s\n", kNoService);
    InvokeGameCenterCallback("ScoreLoaderCallbackWrapper", NewGameCenterScoreArray(0));
}

NativeGcLeaderboard::NativeGcLeaderboard(std::vector<EngineString> playerIDs)
    : m_PlayerIDs(std::move(playerIDs))
{
}

void NativeGcLeaderboard::LoadScores(const EngineString& category, int32_t, int32_t, int32_t, int32_t)
{
    m_Category = category;
    LogToConsole("Failed to load scores %s\n", kNoService);
    m_Loading = false;
    if (scriptObject != nullptr)
    {
        InvokeGameCenterCallback("LeaderboardCallbackWrapper", 0);
    }
}
