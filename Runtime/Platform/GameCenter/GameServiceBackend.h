#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The seam where the game service stands: sign-in, the local player's facts, friends and players,
// photos, achievements, scores and the two views. A backend's handlers may run on any thread, as a
// platform kit's completion handlers do; the native social layer hands their results to the main
// thread. Without a backend the service is unavailable.
struct GameServicePlayer
{
    EngineString playerID;
    EngineString alias;
    bool isFriend = false;
};

struct GameServiceDescription
{
    EngineString identifier;
    EngineString title;
    EngineString achievedDescription;
    EngineString unachievedDescription;
    bool hidden = false;
    int32_t maximumPoints = 0;
};

struct GameServiceAchievement
{
    EngineString identifier;
    double percentComplete = 0.0;
    bool completed = false;
    bool hidden = false;
    // Seconds since 1 January 1970.
    int64_t lastReportedDate = 0;
};

struct GameServiceScore
{
    EngineString category;
    EngineString playerID;
    EngineString formattedValue;
    int64_t value = 0;
    // Seconds since 1 January 1970.
    int64_t date = 0;
    int32_t rank = 0;
};

struct GameServiceScoreQuery
{
    EngineString category;
    int32_t from = 1;
    int32_t count = 10;
    int32_t playerScope = 0;
    int32_t timeScope = 2;
    // Empty: every player.
    std::vector<EngineString> playerIDs;
};

struct GameServiceBoard
{
    std::vector<GameServiceScore> scores;
    std::optional<GameServiceScore> localPlayerScore;
    uint32_t maxRange = 0;
    EngineString title;
};

// An error's text; none on success.
using GameServiceError = std::optional<EngineString>;

class GameServiceBackend
{
public:
    virtual ~GameServiceBackend() = default;

    // Signs the local player in; `done` runs afterwards whatever the outcome (IsAuthenticated tells).
    virtual void Authenticate(std::function<void()> done) = 0;
    virtual bool IsAuthenticated() const = 0;
    virtual EngineString GetAlias() const = 0;
    virtual EngineString GetPlayerID() const = 0;
    virtual bool IsUnderage() const = 0;

    virtual void LoadFriendIDs(std::function<void(GameServiceError, std::vector<EngineString>)> done) = 0;
    virtual void LoadPlayers(const std::vector<EngineString>& playerIDs,
                             std::function<void(GameServiceError, std::vector<GameServicePlayer>)> done) = 0;
    // A player's small photo as PNG bytes; the local player's with an empty identifier.
    virtual void LoadPhoto(const EngineString& playerID,
                           std::function<void(GameServiceError, std::vector<uint8_t>)> done) = 0;

    virtual void LoadDescriptions(std::function<void(GameServiceError, std::vector<GameServiceDescription>)> done) = 0;
    virtual void LoadDescriptionImage(const EngineString& identifier,
                                      std::function<void(GameServiceError, std::vector<uint8_t>)> done) = 0;
    virtual void LoadAchievements(std::function<void(GameServiceError, std::vector<GameServiceAchievement>)> done) = 0;
    virtual void ReportAchievement(const GameServiceAchievement& achievement, bool showsCompletionBanner,
                                   std::function<void(GameServiceError)> done) = 0;
    virtual void ResetAchievements(std::function<void(GameServiceError)> done) = 0;

    virtual void ReportScore(const EngineString& category, int64_t value,
                             std::function<void(GameServiceError)> done) = 0;
    virtual void LoadScores(const GameServiceScoreQuery& query,
                            std::function<void(GameServiceError, GameServiceBoard)> done) = 0;

    // The service's own views; `finished` runs once the player has left the view. A category
    // (null: every board) shows that board for the time scope.
    virtual void ShowAchievementsView(std::function<void()> finished) = 0;
    virtual void ShowLeaderboardView(const EngineString* category, int32_t timeScope,
                                     std::function<void()> finished) = 0;
};

// Finds the service, as the start-up chose it from its settings; not owned.
using GameServiceLoader = GameServiceBackend* (*)();
// The loader the first lookup runs (start-up); setting one forgets an earlier lookup.
void SetGameServiceLoader(GameServiceLoader loader);
// Runs the loader at most once per run, whatever it finds: a service found missing stays missing
// and a refused setting warns once. True when a backend is in use.
bool LoadGameKit();
// The backend in use, looked up first when there is none yet; null: the service is unavailable.
GameServiceBackend* GetGameServiceBackend();
// Uses `backend` from now on as if the lookup had found it (tests; the shutdown's null).
void SetGameServiceBackend(GameServiceBackend* backend);

// Whether the device's system version is at least `version`: "5.0" passes on 5.0 and later (in
// the native social layer, VorlaGameCenter).
bool IsSystemVersionAtLeast(const char* version);
