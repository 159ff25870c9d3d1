#include "Runtime/Platform/GameCenter/GameCenterAchievements.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Platform/GameCenter/GameCenterCallbacks.h"
#include "Runtime/Platform/GameCenter/GameCenterLocalPlayer.h"
#include "Runtime/Platform/GameCenter/GameCenterRecords.h"
#include "Runtime/Platform/GameCenter/GameServiceBackend.h"
#include "Runtime/Scripting/ScriptingAPI.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace
{
constexpr const char* kNoService = "The game service is not available on this device";

std::atomic<bool> s_ShowCompletionBanner{false};

struct CachedAchievement
{
    GameServiceAchievement achievement;
    bool showsCompletionBanner = false;
};

// The achievements by identifier, made by a successful load or by the first report that needs one;
// main thread only (handlers hand their work over).
using AchievementCache = std::map<EngineString, CachedAchievement>;
std::optional<AchievementCache> g_AchievementCache;
// The view wrappers, held from a show until the service says the view finished; without the service
// no view is made, and the wrapper stays held as nothing will finish it.
bool g_AchievementWrapperHeld = false;
bool g_LeaderboardWrapperHeld = false;

ScriptingStringPtr RecordText(const EngineString& text)
{
    return NewScriptingStringWithLength(text.data(), static_cast<int32_t>(text.size()));
}

const char* ErrorText(const GameServiceError& error)
{
    return error ? error->c_str() : "";
}

template <class Record>
Record* RecordAt(ScriptingArrayPtr array, int32_t index)
{
    return static_cast<Record*>(GetScriptingArrayElementPtr(array, index, sizeof(Record)));
}

void ReportAchievement(const CachedAchievement& entry)
{
    GetGameServiceBackend()->ReportAchievement(entry.achievement, entry.showsCompletionBanner,
                                               [](GameServiceError error)
                                               { QueueGameCenterCallback("ProgressCallbackWrapper", error ? 0 : 1); });
}

void ReportProgressWithCache(double progress, const EngineString& identifier)
{
    AchievementCache& cache = *g_AchievementCache;
    auto found = cache.find(identifier);
    if (found != cache.end())
    {
        GameServiceAchievement& achievement = found->second.achievement;
        if (achievement.percentComplete >= 100.0 || progress <= achievement.percentComplete)
        {
            QueueGameCenterCallback("ProgressCallbackWrapper", 0);
            return;
        }
        achievement.percentComplete = progress;
        ReportAchievement(found->second);
        return;
    }
    LogToConsole("Looking for %s, cache count is %zu\n", identifier.c_str(), cache.size());
    CachedAchievement entry;
    entry.achievement.identifier = identifier;
    entry.achievement.percentComplete = progress;
    entry.showsCompletionBanner = IsSystemVersionAtLeast("5.0") && s_ShowCompletionBanner.load();
    const CachedAchievement& stored = cache.emplace(identifier, entry).first->second;
    ReportAchievement(stored);
}

AchievementCache CacheOf(const std::vector<GameServiceAchievement>& achievements)
{
    AchievementCache cache;
    for (const GameServiceAchievement& achievement : achievements)
    {
        cache[achievement.identifier].achievement = achievement;
    }
    return cache;
}

void FillGcScoreData(const GameServiceScore& score, GcScoreData& record)
{
    record.m_Category = RecordText(score.category);
    record.m_ValueLow = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(score.value)));
    record.m_ValueHigh = static_cast<int32_t>(score.value >> 32);
    record.m_Date = static_cast<int32_t>(score.date);
    record.m_FormattedValue = RecordText(score.formattedValue);
    record.m_PlayerID = RecordText(score.playerID);
    record.m_Rank = score.rank;
}

void ApplyLeaderboardDetails(const GameServiceBoard& board, ScriptingObjectPtr scriptObject)
{
    if (board.localPlayerScore)
    {
        GcScoreData record{};
        FillGcScoreData(*board.localPlayerScore, record);
        InvokeOnScriptObject(scriptObject, "SetLocalScore", &record);
    }
    InvokeOnScriptObject(scriptObject, "SetMaxRange", board.maxRange);
    InvokeOnScriptObject(scriptObject, "SetTitle", board.title.c_str());
}

// The handler's work on the main thread; `board` is the native leaderboard, null for a category
// load, and `alive` tells whether the script disposed of it meanwhile.
void DeliverScores(const GameServiceError& error, const GameServiceBoard& result, NativeGcLeaderboard* board,
                   const std::weak_ptr<int>& alive)
{
    const bool withBoard = board != nullptr;
    if (withBoard && alive.expired())
    {
        return;
    }
    const int32_t count = error ? 0 : static_cast<int32_t>(result.scores.size());
    ScriptingArrayPtr array = NewGameCenterScoreArray(count);
    if (error)
    {
        LogToConsole("Failed to load scores %s\n", ErrorText(error));
        if (withBoard)
        {
            board->SetLoading(false);
            QueueGameCenterCallback("LeaderboardCallbackWrapper", 0);
        }
    }
    else
    {
        for (int32_t i = 0; i < count && array != nullptr; ++i)
        {
            const GameServiceScore& score = result.scores[size_t(i)];
            LogToConsole("Nr %d: %s - %s - %lld\n", i, score.playerID.c_str(), score.formattedValue.c_str(),
                         static_cast<long long>(score.date));
            FillGcScoreData(score, *RecordAt<GcScoreData>(array, i));
        }
        if (withBoard)
        {
            board->SetLoading(false);
            InvokeOnScriptObject(board->scriptObject, "SetScores", array);
            ApplyLeaderboardDetails(result, board->scriptObject);
            QueueGameCenterCallback("LeaderboardCallbackWrapper", 1);
        }
    }
    if (!withBoard)
    {
        InvokeGameCenterCallback("ScoreLoaderCallbackWrapper", array);
    }
}

void LoadLeaderboardScores(const GameServiceScoreQuery& query, NativeGcLeaderboard* board, std::weak_ptr<int> alive)
{
    GetGameServiceBackend()->LoadScores(query,
                                        [board, alive](GameServiceError error, GameServiceBoard result)
                                        {
                                            RunOnGameCenterMainThread(
                                                [board, alive, error = std::move(error), result = std::move(result)]
                                                { DeliverScores(error, result, board, alive); });
                                        });
}
} // namespace

void AchievementWrapper::LoadAchievementDescriptions()
{
    GameServiceBackend* backend = GetGameServiceBackend();
    if (backend == nullptr)
    {
        LogToConsole("Failed to load achievement descriptions %s\n", kNoService);
        InvokeGameCenterCallback("ClearAchievementDescriptions", 0);
        InvokeGameCenterCallback("TriggerAchievementDescriptionCallback");
        return;
    }
    backend->LoadDescriptions(
        [](GameServiceError error, std::vector<GameServiceDescription> descriptions)
        {
            if (error)
            {
                LogToConsole("Failed to load achievement descriptions %s\n", ErrorText(error));
                QueueGameCenterCallback("ClearAchievementDescriptions", 0);
                QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
                return;
            }
            RunOnGameCenterMainThread(
                [descriptions = std::move(descriptions)]
                {
                    const int32_t count = static_cast<int32_t>(descriptions.size());
                    InvokeGameCenterCallback("ClearAchievementDescriptions", count);
                    if (count == 0)
                    {
                        QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
                        return;
                    }
                    auto finished = std::make_shared<int32_t>(0);
                    for (int32_t i = 0; i < count; ++i)
                    {
                        const GameServiceDescription& description = descriptions[size_t(i)];
                        GcAchievementDescriptionData record{};
                        record.m_Identifier = RecordText(description.identifier);
                        record.m_Title = RecordText(description.title);
                        record.m_AchievedDescription = RecordText(description.achievedDescription);
                        record.m_UnachievedDescription = RecordText(description.unachievedDescription);
                        record.m_Hidden = description.hidden ? 1 : 0;
                        record.m_Points = description.maximumPoints;
                        InvokeGameCenterCallback("SetAchievementDescription", &record, i);
                        GetGameServiceBackend()->LoadDescriptionImage(
                            description.identifier,
                            [i, count, finished](GameServiceError imageError, std::vector<uint8_t> png)
                            {
                                RunOnGameCenterMainThread(
                                    [=, png = std::move(png)]
                                    {
                                        ++*finished;
                                        if (!imageError)
                                        {
                                            InvokeGameCenterCallbackWithObject("SetAchievementDescriptionImage",
                                                                               ImageToTexture(png), i);
                                        }
                                        if (*finished == count)
                                        {
                                            QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
                                        }
                                    });
                            });
                    }
                });
        });
}

void AchievementWrapper::LoadAchievements()
{
    GameServiceBackend* backend = GetGameServiceBackend();
    if (backend == nullptr)
    {
        LogToConsole("Failed to load achievements %s\n", kNoService);
        InvokeGameCenterCallback("AchievementCallbackWrapper", NewGameCenterAchievementArray(0));
        return;
    }
    backend->LoadAchievements(
        [](GameServiceError error, std::vector<GameServiceAchievement> achievements)
        {
            RunOnGameCenterMainThread(
                [error = std::move(error), achievements = std::move(achievements)]
                {
                    if (error)
                    {
                        // The cache stays as it was.
                        LogToConsole("Failed to load achievements %s\n", ErrorText(error));
                        InvokeGameCenterCallback("AchievementCallbackWrapper", NewGameCenterAchievementArray(0));
                        return;
                    }
                    const int32_t count = static_cast<int32_t>(achievements.size());
                    ScriptingArrayPtr array = NewGameCenterAchievementArray(count);
                    g_AchievementCache = CacheOf(achievements);
                    for (int32_t i = 0; i < count && array != nullptr; ++i)
                    {
                        const GameServiceAchievement& achievement = achievements[size_t(i)];
                        LogToConsole("Nr %d: %s - %d - %lld\n", i, achievement.identifier.c_str(),
                                     achievement.completed ? 1 : 0,
                                     static_cast<long long>(achievement.lastReportedDate));
                        GcAchievementData& record = *RecordAt<GcAchievementData>(array, i);
                        record.m_Identifier = RecordText(achievement.identifier);
                        record.m_PercentCompleted = achievement.percentComplete;
                        record.m_Completed = achievement.completed ? 1 : 0;
                        record.m_Hidden = achievement.hidden ? 1 : 0;
                        record.m_LastReportedDate = static_cast<int32_t>(achievement.lastReportedDate);
                    }
                    InvokeGameCenterCallback("AchievementCallbackWrapper", array);
                });
        });
}

void AchievementWrapper::ReportProgress(double progress, const EngineString& identifier)
{
    GameServiceBackend* backend = GetGameServiceBackend();
    if (backend == nullptr)
    {
        // No cache exists and the achievements load that would make one fails: nothing is reported.
        LogToConsole("Failed to load achievements %s\n", kNoService);
        InvokeGameCenterCallback("ProgressCallbackWrapper", 0);
        return;
    }
    if (g_AchievementCache)
    {
        ReportProgressWithCache(progress, identifier);
        return;
    }
    backend->LoadAchievements(
        [progress, identifier](GameServiceError error, std::vector<GameServiceAchievement> achievements)
        {
            RunOnGameCenterMainThread(
                [=, achievements = std::move(achievements)]
                {
                    if (error)
                    {
                        // Without a cache nothing can be compared: the report answers a failure.
                        QueueGameCenterCallback("ProgressCallbackWrapper", 0);
                        return;
                    }
                    if (!g_AchievementCache)
                    {
                        g_AchievementCache = CacheOf(achievements);
                    }
                    ReportProgressWithCache(progress, identifier);
                });
        });
}

void AchievementWrapper::ShowAchievementsUI()
{
    // The held wrapper is made on the first show and reused while its view is up.
    g_AchievementWrapperHeld = true;
    if (GameServiceBackend* backend = GetGameServiceBackend())
    {
        backend->ShowAchievementsView([] { RunOnGameCenterMainThread([] { g_AchievementWrapperHeld = false; }); });
    }
}

bool AchievementWrapper::IsHeld()
{
    return g_AchievementWrapperHeld;
}

void LeaderboardWrapper::ShowLeaderboardUI(const EngineString* category, int32_t timeScope)
{
    g_LeaderboardWrapperHeld = true;
    if (GameServiceBackend* backend = GetGameServiceBackend())
    {
        backend->ShowLeaderboardView(category, timeScope,
                                     [] { RunOnGameCenterMainThread([] { g_LeaderboardWrapperHeld = false; }); });
    }
}

bool LeaderboardWrapper::IsHeld()
{
    return g_LeaderboardWrapperHeld;
}

void ResetAllGameCenterAchievements()
{
    GameServiceBackend* backend = GetGameServiceBackend();
    if (backend == nullptr)
    {
        InvokeGameCenterCallback("TriggerResetAchievementCallback", 0);
        return;
    }
    backend->ResetAchievements(
        [](GameServiceError error)
        {
            const bool reset = !error;
            RunOnGameCenterMainThread(
                [reset]
                {
                    // Reset achievements start again: a later report must reach the service.
                    if (reset)
                    {
                        g_AchievementCache.reset();
                    }
                    QueueGameCenterCallback("TriggerResetAchievementCallback", reset ? 1 : 0);
                });
        });
}

void SetGameCenterDefaultAchievementBanner(bool show)
{
    s_ShowCompletionBanner.store(show);
}

bool GetGameCenterDefaultAchievementBanner()
{
    return s_ShowCompletionBanner.load();
}

void ReportGameCenterScore(int64_t score, const EngineString& category)
{
    GameServiceBackend* backend = GetGameServiceBackend();
    if (backend == nullptr)
    {
        InvokeGameCenterCallback("ScoreCallbackWrapper", 0);
        return;
    }
    backend->ReportScore(category, score,
                         [](GameServiceError error)
                         { QueueGameCenterCallback("ScoreCallbackWrapper", error ? 0 : 1); });
}

void LoadGameCenterTopScore(const EngineString& category)
{
    if (GetGameServiceBackend() == nullptr)
    {
        LogToConsole("Failed to load scores %s\n", kNoService);
        InvokeGameCenterCallback("ScoreLoaderCallbackWrapper", NewGameCenterScoreArray(0));
        return;
    }
    GameServiceScoreQuery query;
    query.category = category;
    query.timeScope = 2;
    query.from = 1;
    query.count = 1;
    LoadLeaderboardScores(query, nullptr, std::weak_ptr<int>());
}

void ClearGameCenterAchievementCache()
{
    g_AchievementCache.reset();
}

size_t GetGameCenterAchievementCacheCount()
{
    return g_AchievementCache ? g_AchievementCache->size() : 0;
}

NativeGcLeaderboard::NativeGcLeaderboard(std::vector<EngineString> playerIDs)
    : m_PlayerIDs(std::move(playerIDs))
    , m_Alive(std::make_shared<int>(0))
{
}

void NativeGcLeaderboard::LoadScores(const EngineString& category, int32_t from, int32_t count, int32_t playerScope,
                                     int32_t timeScope)
{
    m_Category = category;
    if (GetGameServiceBackend() == nullptr)
    {
        LogToConsole("Failed to load scores %s\n", kNoService);
        m_Loading = false;
        if (scriptObject != nullptr)
        {
            InvokeGameCenterCallback("LeaderboardCallbackWrapper", 0);
        }
        return;
    }
    GameServiceScoreQuery query;
    query.category = category;
    query.timeScope = timeScope;
    query.playerScope = playerScope;
    query.from = from;
    query.count = count;
    query.playerIDs = m_PlayerIDs;
    m_Loading = true;
    LoadLeaderboardScores(query, this, m_Alive);
}
