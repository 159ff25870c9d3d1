// The game service through the client of a local peer on the loopback server: the setting's
// address check, the answers' readers, and the social platform's requests on their way through
// the client's thread and the main thread's drain.
#include "Platform/GameService/GameServiceAnswers.h"
#include "Platform/GameService/GameServiceClient.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Platform/GameCenter/GameCenterAchievements.h"
#include "Runtime/Platform/GameCenter/GameCenterCallbacks.h"
#include "Runtime/Testing/LocalGameServicePeer.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/SocialPlatforms/GameCenterPlatform.h"
#include "ScriptAPI/Engine/SocialPlatforms/Social.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace VorlaEngine::SocialPlatforms;
using GameCenter::GameCenterPlatform;

std::vector<std::string>* g_Results = nullptr;

struct ResultRecorder : Managed::Object
{
    static void OnFlag(bool value) { g_Results->push_back(value ? "true" : "false"); }
};

Managed::Class* const s_ResultRecorder =
    Managed::ClassBuilder<ResultRecorder>("Assembly-CSharp.dll", "", "GcClientResultRecorder")
        .Method<&ResultRecorder::OnFlag>("OnFlag")
        .Register();

Managed::Delegate* FlagCallback()
{
    Managed::Class* action = Managed::GetGenericInstance(
        Managed::FindClass(Managed::GetCorlibImage(), "System", "Action`1"), {Managed::ClassOf<bool>()});
    return Managed::NewDelegate(action, nullptr, s_ResultRecorder->methods[0]);
}

GameCenterPlatform* Platform()
{
    return reinterpret_cast<GameCenterPlatform*>(ActivePlatform::get_Instance());
}

// Frames of the player loop's drain until `done` holds, each after the client's thread went idle.
bool DrainUntil(GameService::GameServiceClient& client, const std::function<bool()>& done)
{
    for (int frame = 0; frame < 16; ++frame)
    {
        client.WaitUntilIdle();
        ProcessGameCenterCallbackQueue();
        if (done())
        {
            return true;
        }
    }
    return false;
}

class GameServiceClient : public testing::Test
{
protected:
    GameServiceClient()
        : client(peer.Address())
    {
        g_Results = &results;
        ClearGameCenterCallbackQueue();
        ClearGameCenterAchievementCache();
        SetGameServiceBackend(&client);
        Platform()->get_localUser();
        GameCenterPlatform::m_LocalUser->SetAuthenticated(false);
    }

    ~GameServiceClient() override
    {
        SetGameServiceBackend(nullptr);
        ClearGameCenterCallbackQueue();
        g_Results = nullptr;
    }

    void SignIn()
    {
        peer.SetPlayer("G:100", "Ann");
        Platform()->Authenticate(nullptr, FlagCallback());
        ASSERT_TRUE(DrainUntil(client, [this] { return !results.empty(); }));
        ASSERT_EQ(results.back(), "true");
        results.clear();
    }

    LocalGameServicePeer peer;
    GameService::GameServiceClient client;
    std::vector<std::string> results;
};
} // namespace

TEST(GameServiceSetting, OnlyLoopbackAddressesMakeAClient)
{
    struct Case
    {
        const char* address;
        bool accepted;
    };

    const Case cases[] = {
        {"http://127.0.0.1:8080", true},  {"http://[::1]:9", true},       {"http://192.0.2.1:80", false},
        {"https://127.0.0.1:80", false},  {"http://127.0.0.1:", false},   {"http://127.0.0.1:99999", false},
        {"http://127.0.0.1:80/x", false}, {"http://localhost:80", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(GameService::IsLoopbackServiceAddress(c.address), c.accepted);
    }
    EXPECT_EQ(GameService::MakeGameServiceBackend(nullptr), nullptr) << "no setting: unavailable";
    LocalGameServicePeer peer;
    const EngineString refused("http://192.0.2.1:80");
    const std::string console =
        CaptureReports([&] { EXPECT_EQ(GameService::MakeGameServiceBackend(&refused), nullptr); });
    EXPECT_NE(console.find("\"http://192.0.2.1:80\" is refused"), std::string::npos) << console;
    EXPECT_EQ(peer.RequestCount(), 0u);
}

TEST(GameServiceAnswers, ReadersRefuseBadAnswersAndKeepTheResult)
{
    std::vector<GameServicePlayer> players = {{"G:keep", "Kept", true}};
    std::string error;
    for (const char* bad : {"", "[]", "{\"players\": 3}", "{\"players\": [{\"playerID\": 1, \"alias\": \"A\"}]}",
                            "{\"players\": [{\"playerID\": \"G:1\"}]}", "{\"players\": [tru"})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(GameService::ReadPlayers(bad, players, error));
        ASSERT_EQ(players.size(), 1u);
        EXPECT_EQ(players[0].playerID, "G:keep");
    }
    std::string many = "{\"playerIDs\": [";
    for (int i = 0; i < 10001; ++i)
    {
        many += i ? ",\"x\"" : "\"x\"";
    }
    many += "]}";
    std::vector<EngineString> ids;
    EXPECT_FALSE(GameService::ReadFriendIDs(many, ids, error));
    EXPECT_EQ(error, "the answer has more than 10000 entries");
    EXPECT_FALSE(GameService::ReadFriendIDs(std::string(GameService::kMaxAnswerBytes + 1, ' '), ids, error));

    GameServiceBoard board;
    ASSERT_TRUE(GameService::ReadBoard(R"({"scores": [{"category": "b", "playerID": "G:1", "formattedValue": "5 bn",
        "value": 5000000000, "date": 86400, "rank": 1}], "localPlayerScore": null, "maxRange": 7, "title": "T"})",
                                       board, error))
        << error;
    EXPECT_EQ(board.scores[0].value, 5000000000LL);
    EXPECT_FALSE(GameService::ReadBoard(R"({"scores": [], "maxRange": -1})", board, error));
    EXPECT_EQ(board.maxRange, 7u) << "a refused answer leaves the board";
}

TEST_F(GameServiceClient, SignInFriendsAchievementsAndScoresThroughThePeer)
{
    SignIn();
    EXPECT_EQ(Managed::ToUtf8(GameCenterPlatform::m_LocalUser->get_userName()), "Ann");

    peer.SetFriends({"G:1", "G:2"});
    peer.SetPlayersJson(R"({"players": [{"playerID": "G:1", "alias": "One", "isFriend": true},
                                         {"playerID": "G:2", "alias": "Two", "isFriend": true}]})");
    Platform()->LoadFriends(nullptr, FlagCallback());
    ASSERT_TRUE(DrainUntil(client, [this] { return !results.empty(); }));
    EXPECT_EQ(results, (std::vector<std::string>{"true"}));
    ASSERT_EQ(Managed::GetArrayLength(GameCenterPlatform::s_friends), 2);
    EXPECT_EQ(Managed::ToUtf8((*GameCenterPlatform::s_friends)[1]->get_userName()), "Two");

    // A failed friends load answers false and keeps the list.
    results.clear();
    peer.Fail("/friends");
    Platform()->LoadFriends(nullptr, FlagCallback());
    ASSERT_TRUE(DrainUntil(client, [this] { return !results.empty(); }));
    EXPECT_EQ(results, (std::vector<std::string>{"false"}));
    EXPECT_EQ(Managed::GetArrayLength(GameCenterPlatform::s_friends), 2);

    results.clear();
    peer.SetAchievementsJson(
        R"({"achievements": [{"identifier": "done", "percentComplete": 100, "completed": true}]})");
    Platform()->ReportProgress(Managed::NewString("done"), 50.0, FlagCallback());
    ASSERT_TRUE(DrainUntil(client, [this] { return !results.empty(); }));
    EXPECT_EQ(results, (std::vector<std::string>{"false"}));
    size_t reports = 0;
    for (const LoopbackHttpServer::Request& request : peer.Requests())
    {
        reports += request.path == "/report" ? 1 : 0;
    }
    EXPECT_EQ(reports, 0u) << "a value not above the cached one is not reported";

    results.clear();
    peer.Fail("/scores");
    Impl::Leaderboard* board = Impl::Leaderboard::New();
    const std::string console = CaptureReports(
        [&]
        {
            Platform()->LoadScores(reinterpret_cast<ILeaderboard*>(board), FlagCallback());
            EXPECT_TRUE(DrainUntil(client, [this] { return !results.empty(); }));
        });
    EXPECT_EQ(results, (std::vector<std::string>{"false"}));
    EXPECT_NE(console.find("Failed to load scores the service answered HTTP 500"), std::string::npos) << console;
}
