/*
 * Talks to a game service over HTTP on one worker thread, so callers do not wait for the network.
 * The public operations queue a job with a path, a body and a handler; the worker starts the jobs
 * as concurrent transfers on a single curl multi handle and calls each handler when its transfer
 * ends. Handlers therefore run on the worker thread, with m_Mutex not held, and may queue further
 * jobs. m_Mutex guards the queue, the counters and the stop flag, and m_PlayerMutex guards the
 * last player answer. Destruction stops the worker and drops unanswered jobs without calling their
 * handlers.
 */
#include "Platform/GameService/GameServiceClient.h"

#include "Platform/Http/CurlLibrary.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace GameService
{
namespace
{
using Json = nlohmann::json;

// Limits a whole transfer, connecting included. It is a long because curl's variadic option call
// reads one for this option.
constexpr long kTimeoutSeconds = 10;

std::string JsonText(const Json& json)
{
    return json.dump();
}

// Keeps at most one byte past the image cap, so an answer over it is refused, not read whole.
size_t AppendBody(char* data, size_t size, size_t count, void* userData)
{
    auto* body = static_cast<std::string*>(userData);
    const size_t bytes = size * count;
    // Returning fewer bytes than were offered makes curl end the transfer with CURLE_WRITE_ERROR,
    // which Finish turns into the size message. A body of exactly one byte over the cap gets
    // through here and is refused by ReadImage.
    if (body->size() + bytes > kMaxImageBytes + 1)
    {
        return 0;
    }
    body->append(data, bytes);
    return bytes;
}

// Percent-encodes a text for use as a query value, byte by byte, so a multi-byte character becomes
// several escapes. For example, "a b&c" becomes "a%20b%26c", which keeps the & from starting
// another parameter.
std::string Escaped(const EngineString& text)
{
    std::string out;
    // Unsigned, because isalnum is undefined for negative values and a negative char would print
    // as more than two hex digits.
    for (unsigned char c : std::string(text.c_str()))
    {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == ':')
        {
            out.push_back(static_cast<char>(c));
        }
        else
        {
            // Room for the percent sign, two digits and the terminating null.
            char hex[4];
            snprintf(hex, sizeof(hex), "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

Json TextList(const std::vector<EngineString>& texts)
{
    Json list = Json::array();
    for (const EngineString& text : texts)
    {
        list.push_back(std::string(text.c_str()));
    }
    return list;
}
} // namespace

// Accepts one of two numeric loopback hosts followed by a port and nothing else. A host name, a
// path or a trailing slash is refused; the request paths bring their own leading slash.
bool IsLoopbackServiceAddress(std::string_view address)
{
    for (std::string_view host : {std::string_view("http://127.0.0.1:"), std::string_view("http://[::1]:")})
    {
        if (address.substr(0, host.size()) != host)
        {
            continue;
        }
        const std::string_view port = address.substr(host.size());
        // Five digits at most keep the sum below at 99999 or less, so it cannot overflow before
        // the range check. "8080" builds up as 8, 80, 808, 8080, while "70000" is refused at the
        // end.
        if (port.empty() || port.size() > 5)
        {
            return false;
        }
        int value = 0;
        for (char c : port)
        {
            if (c < '0' || c > '9')
            {
                return false;
            }
            value = value * 10 + (c - '0');
        }
        return value > 0 && value <= 65535;
    }
    return false;
}

GameServiceClient::GameServiceClient(std::string address)
    : m_Address(std::move(address))
{
    // Set up before the thread starts, because the worker reads m_Multi without a lock. While
    // m_Multi is null, Start refuses each request with an error, so handlers are still called.
    if (LoadCurlLibrary() != nullptr)
    {
        m_Multi = Curl().multiInit();
    }
    m_Thread.SetName("GameService");
    m_Thread.Run(&GameServiceClient::Run, this);
}

// The worker may be asleep in either of two places, so both are woken: the condition variable when
// nothing is in flight, the curl poll otherwise. The multi handle goes last, as the worker uses it
// until it exits.
GameServiceClient::~GameServiceClient()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_all();
    if (m_Multi != nullptr)
    {
        Curl().multiWakeup(static_cast<CURLM*>(m_Multi));
    }
    m_Thread.WaitForExit(true);
    if (m_Multi != nullptr)
    {
        Curl().multiCleanup(static_cast<CURLM*>(m_Multi));
    }
}

// One transfer in flight. Curl holds pointers to its answer and to its job's body, so it lives
// behind a unique_ptr and must not move or change its body between Start and Finish.
struct GameServiceClient::Running
{
    Job job;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string answer;
};

// Queues a request from any thread. A non-empty body is sent as a POST and an empty one makes a
// GET, whatever the method's name says. An empty path means no request at all: the worker just
// calls the handler.
void GameServiceClient::Post(std::string path, std::string body, Answer done)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Jobs.push_back(Job{std::move(path), std::move(body), std::move(done)});
    }
    m_Wake.notify_one();
    if (m_Multi != nullptr)
    {
        // A wakeup sent while the worker is not polling makes its next poll return at once, so a
        // job queued just before the poll is not held up.
        Curl().multiWakeup(static_cast<CURLM*>(m_Multi));
    }
}

void* GameServiceClient::Run(void* self)
{
    static_cast<GameServiceClient*>(self)->Loop();
    return nullptr;
}

// Called after a job's handler has returned, so whoever waits on m_Idle sees the handler's
// effects. Waiters have different conditions, hence notify_all.
void GameServiceClient::Finished()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        --m_Active;
        ++m_Answered;
    }
    m_Idle.notify_all();
}

void GameServiceClient::Loop()
{
    // Every request in flight, each answered as its transfer ends, so a slow answer holds back no other.
    std::vector<std::unique_ptr<Running>> running;
    for (;;)
    {
        std::deque<Job> jobs;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            if (running.empty())
            {
                // Sleeps here only with nothing in flight; otherwise the poll at the end of the
                // loop does the waiting.
                m_Wake.wait(lock, [this] { return m_Stop || !m_Jobs.empty(); });
            }
            if (m_Stop)
            {
                break;
            }
            jobs.swap(m_Jobs);
            // Counted as active under the same lock that empties the queue. Otherwise
            // WaitUntilIdle could see an empty queue and no active job while these are still to be
            // answered.
            m_Active += jobs.size();
        }
        for (Job& job : jobs)
        {
            if (job.path.empty())
            {
                job.done(std::nullopt, std::string());
                Finished();
                continue;
            }
            auto transfer = std::make_unique<Running>();
            // Moved into its final place before Start, which gives curl a pointer to the body.
            transfer->job = std::move(job);
            GameServiceError error;
            if (!Start(*transfer, error))
            {
                transfer->job.done(error, std::string());
                Finished();
                continue;
            }
            running.push_back(std::move(transfer));
        }
        // Past this point at least one transfer has started, so m_Multi is not null.
        if (running.empty())
        {
            continue;
        }
        const CurlLibrary& curl = Curl();
        CURLM* multi = static_cast<CURLM*>(m_Multi);
        int stillRunning = 0;
        curl.multiPerform(multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* message = curl.multiInfoRead(multi, &queued))
        {
            if (message->msg != CURLMSG_DONE)
            {
                continue;
            }
            auto found =
                std::find_if(running.begin(), running.end(),
                             [&](const std::unique_ptr<Running>& r) { return r->easy == message->easy_handle; });
            if (found == running.end())
            {
                continue;
            }
            std::unique_ptr<Running> done = std::move(*found);
            running.erase(found);
            // The result is passed by value, because removing the handle in Finish makes `message`
            // invalid. The transfer has already left `running`, so it is not finished a second
            // time at stop.
            const GameServiceError error = Finish(*done, message->data.result);
            // The body is passed on even with an error; the handlers look at the error first.
            done->job.done(error, done->answer);
            Finished();
        }
        if (!running.empty())
        {
            // New jobs and the stop wake the poll early.
            curl.multiPoll(multi, nullptr, 0, 100, nullptr);
        }
    }
    // Stopped: what is still in flight is dropped unanswered, as the queued jobs are.
    for (std::unique_ptr<Running>& transfer : running)
    {
        // Called for its clean-up; the error it returns is ignored and no handler runs.
        Finish(*transfer, CURLE_ABORTED_BY_CALLBACK);
    }
}

// Waits until the queue is empty and the handlers of the started jobs have returned. A handler
// must not call this: its own job still counts as active, so it would wait for itself.
void GameServiceClient::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Idle.wait(lock, [this] { return m_Stop || (m_Jobs.empty() && m_Active == 0); });
}

// The count is a running total, not a number of further answers. If AnswerCount gave 3, waiting
// for two more answers means passing 5.
void GameServiceClient::WaitUntilAnswered(size_t count)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Idle.wait(lock, [this, count] { return m_Stop || m_Answered >= count; });
}

// Failed requests and jobs without a path count as answered too.
size_t GameServiceClient::AnswerCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Answered;
}

bool GameServiceClient::Start(Running& running, GameServiceError& error)
{
    if (m_Multi == nullptr)
    {
        error = EngineString("the HTTP library is not available");
        return false;
    }
    const CurlLibrary& curl = Curl();
    CURL* easy = curl.easyInit();
    if (easy == nullptr)
    {
        error = EngineString("no transfer could be made");
        return false;
    }
    running.easy = easy;
    // A local is enough for the URL, since curl copies string options; the POST body below is the
    // exception and is not copied.
    const std::string url = m_Address + running.job.path;
    curl.easySetopt(easy, CURLOPT_URL, url.c_str());
    // Keeps curl from using signals for its timeouts, which do not suit a process with several
    // threads.
    curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(easy, CURLOPT_TIMEOUT, kTimeoutSeconds);
    curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    // A redirect is not followed, so requests stay with the configured address, and Finish reports
    // the 3xx status as an error.
    curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl.easySetopt(easy, CURLOPT_WRITEDATA, &running.answer);
    if (!running.job.body.empty())
    {
        // Curl does not copy the header list either; it is kept in `running` and freed in Finish
        // once the transfer is over.
        running.headers = curl.slistAppend(running.headers, "Content-Type: application/json");
        curl.easySetopt(easy, CURLOPT_HTTPHEADER, running.headers);
        curl.easySetopt(easy, CURLOPT_POSTFIELDS, running.job.body.c_str());
        curl.easySetopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(running.job.body.size()));
    }
    if (curl.multiAddHandle(static_cast<CURLM*>(m_Multi), easy) != CURLM_OK)
    {
        // Finish frees the handle and headers here, and its own error text gives way to the one
        // below.
        Finish(running, CURLE_FAILED_INIT);
        error = EngineString("no transfer could be made");
        return false;
    }
    return true;
}

// Ends a transfer, finished or not, and gives its error or none. The status is read first because
// it is lost with the easy handle, and the handle leaves the multi handle before it is cleaned up.
GameServiceError GameServiceClient::Finish(Running& running, int code)
{
    const CurlLibrary& curl = Curl();
    long status = 0;
    curl.easyGetinfo(running.easy, CURLINFO_RESPONSE_CODE, &status);
    curl.multiRemoveHandle(static_cast<CURLM*>(m_Multi), running.easy);
    curl.easyCleanup(running.easy);
    running.easy = nullptr;
    if (running.headers != nullptr)
    {
        curl.slistFreeAll(running.headers);
        running.headers = nullptr;
    }
    const auto result = static_cast<CURLcode>(code);
    if (result != CURLE_OK)
    {
        return EngineString(result == CURLE_WRITE_ERROR ? "the answer is larger than 4 MiB"
                                                        : curl.easyStrerror(result));
    }
    // Nothing but 200 counts as success; a 204 or a 302 is an error as well.
    if (status != 200)
    {
        return EngineString(("the service answered HTTP " + std::to_string(status)).c_str());
    }
    return std::nullopt;
}

void GameServiceClient::Authenticate(std::function<void()> done)
{
    // The "{}" makes this a POST, as an empty body would be sent as a GET.
    Post("/authenticate", "{}",
         [this, done](GameServiceError error, const std::string& body)
         {
             PlayerAnswer player;
             std::string reason;
             // If the transfer or the reading fails, the previous player stays as it was. `done`
             // runs either way and learns the outcome from the getters.
             if (!error && ReadPlayer(body, player, reason))
             {
                 // Released at the end of this block, before `done` runs, so `done` can call the
                 // getters without a deadlock.
                 std::lock_guard<std::mutex> lock(m_PlayerMutex);
                 m_Player = player;
             }
             done();
         });
}

// This getter and the three below lock one at a time, so two calls in a row may see different
// answers if an authentication finishes between them.
bool GameServiceClient::IsAuthenticated() const
{
    std::lock_guard<std::mutex> lock(m_PlayerMutex);
    return m_Player.authenticated;
}

EngineString GameServiceClient::GetAlias() const
{
    std::lock_guard<std::mutex> lock(m_PlayerMutex);
    return m_Player.alias;
}

EngineString GameServiceClient::GetPlayerID() const
{
    std::lock_guard<std::mutex> lock(m_PlayerMutex);
    return m_Player.playerID;
}

bool GameServiceClient::IsUnderage() const
{
    std::lock_guard<std::mutex> lock(m_PlayerMutex);
    return m_Player.underage;
}

void GameServiceClient::LoadFriendIDs(std::function<void(GameServiceError, std::vector<EngineString>)> done)
{
    Post("/friends", "",
         [done](GameServiceError error, const std::string& body)
         { DeliverAnswer<std::vector<EngineString>>(error, body, &ReadFriendIDs, done); });
}

void GameServiceClient::LoadPlayers(const std::vector<EngineString>& playerIDs,
                                    std::function<void(GameServiceError, std::vector<GameServicePlayer>)> done)
{
    // A single key and value in double braces makes a JSON object with one member.
    Post("/players", JsonText(Json{{"playerIDs", TextList(playerIDs)}}),
         [done](GameServiceError error, const std::string& body)
         { DeliverAnswer<std::vector<GameServicePlayer>>(error, body, &ReadPlayers, done); });
}

// The ID travels in the query, so it is escaped; the answer is raw image bytes, not JSON.
void GameServiceClient::LoadPhoto(const EngineString& playerID,
                                  std::function<void(GameServiceError, std::vector<uint8_t>)> done)
{
    Post("/photo?player=" + Escaped(playerID), "",
         [done](GameServiceError error, const std::string& body)
         { DeliverAnswer<std::vector<uint8_t>>(error, body, &ReadImage, done); });
}

void GameServiceClient::LoadDescriptions(
    std::function<void(GameServiceError, std::vector<GameServiceDescription>)> done)
{
    Post("/descriptions", "",
         [done](GameServiceError error, const std::string& body)
         { DeliverAnswer<std::vector<GameServiceDescription>>(error, body, &ReadDescriptions, done); });
}

void GameServiceClient::LoadDescriptionImage(const EngineString& identifier,
                                             std::function<void(GameServiceError, std::vector<uint8_t>)> done)
{
    Post("/description-image?id=" + Escaped(identifier), "",
         [done](GameServiceError error, const std::string& body)
         { DeliverAnswer<std::vector<uint8_t>>(error, body, &ReadImage, done); });
}

void GameServiceClient::LoadAchievements(
    std::function<void(GameServiceError, std::vector<GameServiceAchievement>)> done)
{
    Post("/achievements", "",
         [done](GameServiceError error, const std::string& body)
         { DeliverAnswer<std::vector<GameServiceAchievement>>(error, body, &ReadAchievements, done); });
}

// The answer's body is ignored: a 200 status is the whole success signal, here and in the reset
// and score reports.
void GameServiceClient::ReportAchievement(const GameServiceAchievement& achievement, bool showsCompletionBanner,
                                          std::function<void(GameServiceError)> done)
{
    const Json request{{"identifier", std::string(achievement.identifier.c_str())},
                       {"percentComplete", achievement.percentComplete},
                       {"showsCompletionBanner", showsCompletionBanner}};
    Post("/report", JsonText(request), [done](GameServiceError error, const std::string&) { done(error); });
}

void GameServiceClient::ResetAchievements(std::function<void(GameServiceError)> done)
{
    Post("/reset", "{}", [done](GameServiceError error, const std::string&) { done(error); });
}

void GameServiceClient::ReportScore(const EngineString& category, int64_t value,
                                    std::function<void(GameServiceError)> done)
{
    const Json request{{"category", std::string(category.c_str())}, {"value", value}};
    Post("/score", JsonText(request), [done](GameServiceError error, const std::string&) { done(error); });
}

void GameServiceClient::LoadScores(const GameServiceScoreQuery& query,
                                   std::function<void(GameServiceError, GameServiceBoard)> done)
{
    const Json request{{"category", std::string(query.category.c_str())},
                       {"from", query.from},
                       {"count", query.count},
                       {"playerScope", query.playerScope},
                       {"timeScope", query.timeScope},
                       {"playerIDs", TextList(query.playerIDs)}};
    // The board is read as a whole, so one bad score refuses the title and range with it and the
    // handler gets an empty board.
    Post("/scores", JsonText(request),
         [done](GameServiceError error, const std::string& body)
         { DeliverAnswer<GameServiceBoard>(error, body, &ReadBoard, done); });
}

// Shows nothing but a log line. The job with an empty path makes the worker call `finished`, so
// the caller gets it later and on the same thread as the other handlers.
void GameServiceClient::ShowAchievementsView(std::function<void()> finished)
{
    LogToConsole("GameService: showing the achievements view\n");
    Post(std::string(), std::string(), [finished](GameServiceError, const std::string&) { finished(); });
}

void GameServiceClient::ShowLeaderboardView(const EngineString* category, int32_t timeScope,
                                            std::function<void()> finished)
{
    // Without a category the time scope is not logged either.
    if (category != nullptr)
    {
        LogToConsole("GameService: showing the leaderboard view of %s, time scope %d\n", category->c_str(), timeScope);
    }
    else
    {
        LogToConsole("GameService: showing the leaderboard view\n");
    }
    Post(std::string(), std::string(), [finished](GameServiceError, const std::string&) { finished(); });
}

// Gives null both without an address and with a refused one; only the refused one leaves a
// warning.
std::unique_ptr<GameServiceBackend> MakeGameServiceBackend(const EngineString* address)
{
    if (address == nullptr)
    {
        return nullptr;
    }
    if (!IsLoopbackServiceAddress(address->c_str()))
    {
        const std::string message = "The game service takes only a loopback address \"http://127.0.0.1:port\" or "
                                    "\"http://[::1]:port\"; \"" +
                                    std::string(address->c_str()) + "\" is refused and the service stays unavailable.";
        WarningString(message.c_str());
        return nullptr;
    }
    return std::make_unique<GameServiceClient>(address->c_str());
}
} // namespace GameService
