#include "Platform/GameService/GameServiceClient.h"

#include "Platform/Http/CurlLibrary.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <curl/curl.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <utility>

namespace GameService
{
namespace
{
using Json = nlohmann::json;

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
    if (body->size() + bytes > kMaxImageBytes + 1)
    {
        return 0;
    }
    body->append(data, bytes);
    return bytes;
}

std::string Escaped(const EngineString& text)
{
    std::string out;
    for (unsigned char c : std::string(text.c_str()))
    {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == ':')
        {
            out.push_back(static_cast<char>(c));
        }
        else
        {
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

bool IsLoopbackServiceAddress(std::string_view address)
{
    for (std::string_view host : {std::string_view("http://127.0.0.1:"), std::string_view("http://[::1]:")})
    {
        if (address.substr(0, host.size()) != host)
        {
            continue;
        }
        const std::string_view port = address.substr(host.size());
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
    if (LoadCurlLibrary() != nullptr)
    {
        m_Multi = Curl().multiInit();
    }
    m_Thread.SetName("GameService");
    m_Thread.Run(&GameServiceClient::Run, this);
}

GameServiceClient::~GameServiceClient()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_all();
    m_Thread.WaitForExit(true);
    if (m_Multi != nullptr)
    {
        Curl().multiCleanup(static_cast<CURLM*>(m_Multi));
    }
}

void GameServiceClient::Post(std::string path, std::string body, Answer done)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Jobs.push_back(Job{std::move(path), std::move(body), std::move(done)});
    }
    m_Wake.notify_one();
}

void* GameServiceClient::Run(void* self)
{
    static_cast<GameServiceClient*>(self)->Loop();
    return nullptr;
}

void GameServiceClient::Loop()
{
    for (;;)
    {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Wake.wait(lock, [this] { return m_Stop || !m_Jobs.empty(); });
            if (m_Stop)
            {
                return;
            }
            job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
            m_InFlight = true;
        }
        std::string body;
        GameServiceError error = Transfer(job, body);
        job.done(error, body);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_InFlight = false;
        }
        m_Idle.notify_all();
    }
}

void GameServiceClient::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Idle.wait(lock, [this] { return m_Stop || (m_Jobs.empty() && !m_InFlight); });
}

GameServiceError GameServiceClient::Transfer(const Job& job, std::string& body)
{
    if (m_Multi == nullptr)
    {
        return EngineString("the HTTP library is not available");
    }
    const CurlLibrary& curl = Curl();
    CURLM* multi = static_cast<CURLM*>(m_Multi);
    CURL* easy = curl.easyInit();
    if (easy == nullptr)
    {
        return EngineString("no transfer could be made");
    }
    const std::string url = m_Address + job.path;
    curl_slist* headers = nullptr;
    curl.easySetopt(easy, CURLOPT_URL, url.c_str());
    curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(easy, CURLOPT_TIMEOUT, kTimeoutSeconds);
    curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl.easySetopt(easy, CURLOPT_WRITEDATA, &body);
    if (!job.body.empty())
    {
        headers = curl.slistAppend(headers, "Content-Type: application/json");
        curl.easySetopt(easy, CURLOPT_HTTPHEADER, headers);
        curl.easySetopt(easy, CURLOPT_POSTFIELDS, job.body.c_str());
        curl.easySetopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(job.body.size()));
    }
    curl.multiAddHandle(multi, easy);
    int running = 1;
    while (running > 0 && !m_Thread.IsQuitSignaled())
    {
        curl.multiPerform(multi, &running);
        if (running > 0)
        {
            curl.multiPoll(multi, nullptr, 0, 100, nullptr);
        }
    }
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    int queued = 0;
    while (CURLMsg* message = curl.multiInfoRead(multi, &queued))
    {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
        {
            result = message->data.result;
        }
    }
    long status = 0;
    curl.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl.multiRemoveHandle(multi, easy);
    curl.easyCleanup(easy);
    if (headers != nullptr)
    {
        curl.slistFreeAll(headers);
    }
    if (result != CURLE_OK)
    {
        return EngineString(result == CURLE_WRITE_ERROR ? "the answer is larger than 4 MiB"
                                                        : curl.easyStrerror(result));
    }
    if (status != 200)
    {
        return EngineString(("the service answered HTTP " + std::to_string(status)).c_str());
    }
    return std::nullopt;
}

void GameServiceClient::Authenticate(std::function<void()> done)
{
    Post("/authenticate", "{}",
         [this, done](GameServiceError error, const std::string& body)
         {
             PlayerAnswer player;
             std::string reason;
             if (!error && ReadPlayer(body, player, reason))
             {
                 std::lock_guard<std::mutex> lock(m_PlayerMutex);
                 m_Player = player;
             }
             done();
         });
}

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

namespace
{
// A reader's refusal becomes the operation's error.
template <class T, class Reader>
void Deliver(GameServiceError error, const std::string& body, Reader read,
             const std::function<void(GameServiceError, T)>& done)
{
    T value{};
    std::string reason;
    if (!error && !read(body, value, reason))
    {
        error = EngineString(reason.c_str());
    }
    done(error, error ? T{} : std::move(value));
}
} // namespace

void GameServiceClient::LoadFriendIDs(std::function<void(GameServiceError, std::vector<EngineString>)> done)
{
    Post("/friends", "",
         [done](GameServiceError error, const std::string& body)
         { Deliver<std::vector<EngineString>>(error, body, &ReadFriendIDs, done); });
}

void GameServiceClient::LoadPlayers(const std::vector<EngineString>& playerIDs,
                                    std::function<void(GameServiceError, std::vector<GameServicePlayer>)> done)
{
    Post("/players", JsonText(Json{{"playerIDs", TextList(playerIDs)}}),
         [done](GameServiceError error, const std::string& body)
         { Deliver<std::vector<GameServicePlayer>>(error, body, &ReadPlayers, done); });
}

void GameServiceClient::LoadPhoto(const EngineString& playerID,
                                  std::function<void(GameServiceError, std::vector<uint8_t>)> done)
{
    Post("/photo?player=" + Escaped(playerID), "",
         [done](GameServiceError error, const std::string& body)
         { Deliver<std::vector<uint8_t>>(error, body, &ReadImage, done); });
}

void GameServiceClient::LoadDescriptions(
    std::function<void(GameServiceError, std::vector<GameServiceDescription>)> done)
{
    Post("/descriptions", "",
         [done](GameServiceError error, const std::string& body)
         { Deliver<std::vector<GameServiceDescription>>(error, body, &ReadDescriptions, done); });
}

void GameServiceClient::LoadDescriptionImage(const EngineString& identifier,
                                             std::function<void(GameServiceError, std::vector<uint8_t>)> done)
{
    Post("/description-image?id=" + Escaped(identifier), "",
         [done](GameServiceError error, const std::string& body)
         { Deliver<std::vector<uint8_t>>(error, body, &ReadImage, done); });
}

void GameServiceClient::LoadAchievements(
    std::function<void(GameServiceError, std::vector<GameServiceAchievement>)> done)
{
    Post("/achievements", "",
         [done](GameServiceError error, const std::string& body)
         { Deliver<std::vector<GameServiceAchievement>>(error, body, &ReadAchievements, done); });
}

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
    Post("/scores", JsonText(request),
         [done](GameServiceError error, const std::string& body)
         { Deliver<GameServiceBoard>(error, body, &ReadBoard, done); });
}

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
