#pragma once

#include "Platform/GameService/GameServiceAnswers.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Platform/GameCenter/GameServiceBackend.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// A client of a local game-service peer: one request per operation, over HTTP on one engine thread
// of its own with its own libcurl multi handle, which runs every request in flight side by side; the
// handlers run on that thread, in the order the answers arrive. The protocol is
// JSON (player, friends, players, descriptions, achievements, scores) and PNG bytes for photos and
// images, within the answer readers' caps.
namespace GameService
{
// Only "http://127.0.0.1:PORT" and "http://[::1]:PORT": nothing leaves the machine.
bool IsLoopbackServiceAddress(std::string_view address);

class GameServiceClient final : public GameServiceBackend
{
public:
    explicit GameServiceClient(std::string address);
    ~GameServiceClient() override;
    GameServiceClient(const GameServiceClient&) = delete;
    GameServiceClient& operator=(const GameServiceClient&) = delete;

    void Authenticate(std::function<void()> done) override;
    bool IsAuthenticated() const override;
    EngineString GetAlias() const override;
    EngineString GetPlayerID() const override;
    bool IsUnderage() const override;
    void LoadFriendIDs(std::function<void(GameServiceError, std::vector<EngineString>)> done) override;
    void LoadPlayers(const std::vector<EngineString>& playerIDs,
                     std::function<void(GameServiceError, std::vector<GameServicePlayer>)> done) override;
    void LoadPhoto(const EngineString& playerID,
                   std::function<void(GameServiceError, std::vector<uint8_t>)> done) override;
    void LoadDescriptions(std::function<void(GameServiceError, std::vector<GameServiceDescription>)> done) override;
    void LoadDescriptionImage(const EngineString& identifier,
                              std::function<void(GameServiceError, std::vector<uint8_t>)> done) override;
    void LoadAchievements(std::function<void(GameServiceError, std::vector<GameServiceAchievement>)> done) override;
    void ReportAchievement(const GameServiceAchievement& achievement, bool showsCompletionBanner,
                           std::function<void(GameServiceError)> done) override;
    void ResetAchievements(std::function<void(GameServiceError)> done) override;
    void ReportScore(const EngineString& category, int64_t value, std::function<void(GameServiceError)> done) override;
    void LoadScores(const GameServiceScoreQuery& query,
                    std::function<void(GameServiceError, GameServiceBoard)> done) override;

    // The views: there is nothing to show here, so each logs its name and finishes on the client's
    // thread without a request.
    void ShowAchievementsView(std::function<void()> finished) override;
    void ShowLeaderboardView(const EngineString* category, int32_t timeScope, std::function<void()> finished) override;

    // Blocks until no request is queued or in flight, handlers included (for tests: what the
    // handlers handed over is then waiting for the next drain).
    void WaitUntilIdle();
    // Blocks until `count` handlers in all have returned since the client was made (for tests whose
    // peer holds some answers back, so the client is never idle).
    void WaitUntilAnswered(size_t count);
    size_t AnswerCount();

private:
    // The answer's body, or the reason the request failed.
    using Answer = std::function<void(GameServiceError, const std::string& body)>;

    struct Job
    {
        // Empty: no request, `done` runs on the client's thread as it comes.
        std::string path;
        // Empty: a GET.
        std::string body;
        Answer done;
    };
    struct Running;

    void Post(std::string path, std::string body, Answer done);
    static void* Run(void* self);
    void Loop();
    // Adds the job's transfer to the multi handle; false, with `error` set, when none could be made.
    bool Start(Running& running, GameServiceError& error);
    // `result` is libcurl's code for the transfer.
    GameServiceError Finish(Running& running, int result);
    void Finished();

    std::string m_Address;
    void* m_Multi = nullptr;
    Thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<Job> m_Jobs;
    std::condition_variable m_Idle;
    // Jobs taken off the queue whose handlers have not returned yet.
    size_t m_Active = 0;
    size_t m_Answered = 0;
    bool m_Stop = false;
    mutable std::mutex m_PlayerMutex;
    PlayerAnswer m_Player;
};

// The backend the setting names: none without a setting; a client for a loopback address; for
// any other address one warning and none, so the service stays unavailable.
std::unique_ptr<GameServiceBackend> MakeGameServiceBackend(const EngineString* address);
} // namespace GameService
