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
#include "Runtime/Platform/GameCenter/GameCenterLocalPlayer.h"
#include "Runtime/Testing/LocalGameServicePeer.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/SocialPlatforms/GameCenterPlatform.h"
#include "ScriptAPI/Engine/SocialPlatforms/Social.h"
#include "ScriptAPI/Engine/tests/GameServicePhoto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace VorlaEngine::SocialPlatforms;
using GameCenter::GameCenterPlatform;

// OnFlag is static and has no object to write to, so it goes through this pointer. It points at
// the running fixture's results and is null outside a fixture, so no callback may arrive then.
std::vector<std::string>* g_Results = nullptr;

struct ResultRecorder : Managed::Object
{
    static void OnFlag(bool value) { g_Results->push_back(value ? "true" : "false"); }
};

// OnFlag must stay the first method registered, because FlagCallback takes it by index 0.
Managed::Class* const s_ResultRecorder =
    Managed::ClassBuilder<ResultRecorder>("Assembly-CSharp.dll", "", "GcClientResultRecorder")
        .Method<&ResultRecorder::OnFlag>("OnFlag")
        .Register();

// Closes the generic Action over bool and makes a delegate on OnFlag; the target is null because
// the method is static.
Managed::Delegate* FlagCallback()
{
    Managed::Class* action = Managed::GetGenericInstance(
        Managed::FindClass(Managed::GetCorlibImage(), "System", "Action`1"), {Managed::ClassOf<bool>()});
    return Managed::NewDelegate(action, nullptr, s_ResultRecorder->methods[0]);
}

// The cast is unchecked and holds as long as the active platform is the Game Center one.
GameCenterPlatform* Platform()
{
    return reinterpret_cast<GameCenterPlatform*>(ActivePlatform::get_Instance());
}

// Frames of the player loop's drain until `done` holds, each after the client's thread went idle.
bool DrainUntil(GameService::GameServiceClient& client, const std::function<bool()>& done)
{
    // One answer can lead to the next request, as friend IDs lead to the players' details, so a
    // load may need several frames. The limit of 16 makes a callback that never comes fail the
    // test instead of looping forever.
    for (int frame = 0; frame < 16; ++frame)
    {
        // Waiting first means the answers are already queued when the drain runs, so each frame
        // makes progress.
        client.WaitUntilIdle();
        ProcessGameCenterCallbackQueue();
        if (done())
        {
            return true;
        }
    }
    return false;
}

// Joins a local peer, a client speaking to it and the process-wide Game Center state. The
// constructor brings that state to a known start and the destructor detaches it again, since it
// outlives each test.
class GameServiceClient : public testing::Test
{
protected:
    GameServiceClient()
        : client(peer.Address())
    {
        g_Results = &results;
        // Callbacks and achievements left by an earlier test are dropped before the new client can
        // add its own.
        ClearGameCenterCallbackQueue();
        ClearGameCenterAchievementCache();
        SetGameServiceBackend(&client);
        // Called for its effect: it has m_LocalUser in place before the next line uses it.
        Platform()->get_localUser();
        // The local user is static and may still be signed in from the test before.
        GameCenterPlatform::m_LocalUser->SetAuthenticated(false);
    }

    ~GameServiceClient() override
    {
        // Detached before the queue is cleared and before the members are destroyed, so nothing
        // reaches the client through the global pointer once it is going away.
        SetGameServiceBackend(nullptr);
        ClearGameCenterCallbackQueue();
        g_Results = nullptr;
    }

    // Signs in as Ann and clears the results, so a test that follows sees only its own answers. A
    // failed assertion here leaves only this method, not the test that called it.
    void SignIn()
    {
        peer.SetPlayer("G:100", "Ann");
        Platform()->Authenticate(nullptr, FlagCallback());
        ASSERT_TRUE(DrainUntil(client, [this] { return !results.empty(); }));
        ASSERT_EQ(results.back(), "true");
        results.clear();
    }

    // The order of these members matters. The client is built from the peer's address, so the peer
    // comes first; destruction runs the other way, so the client is gone before the server it
    // talks to.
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

    // Only plain http to a numeric loopback address with a port is accepted. The refusals are, in
    // turn, another host, https, an empty port, a port above 65535, a path after the port, and the
    // name localhost in place of a number.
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
    // Well formed but not loopback, so it is the host alone that gets it refused.
    const EngineString refused("http://192.0.2.1:80");
    const std::string console =
        CaptureReports([&] { EXPECT_EQ(GameService::MakeGameServiceBackend(&refused), nullptr); });
    EXPECT_NE(console.find("\"http://192.0.2.1:80\" is refused"), std::string::npos) << console;
    EXPECT_EQ(peer.RequestCount(), 0u);
}

TEST(GameServiceAnswers, ReadersRefuseBadAnswersAndKeepTheResult)
{
    // Filled beforehand, so that a reader which cleared or partly overwrote its output on a bad
    // answer would be noticed.
    std::vector<GameServicePlayer> players = {{"G:keep", "Kept", true}};
    std::string error;
    // In turn: nothing at all, a list at the top level, players that is no list, an ID that is a
    // number, a missing alias, and text that breaks off inside a word.
    for (const char* bad : {"", "[]", "{\"players\": 3}", "{\"players\": [{\"playerID\": 1, \"alias\": \"A\"}]}",
                            "{\"players\": [{\"playerID\": \"G:1\"}]}", "{\"players\": [tru"})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(GameService::ReadPlayers(bad, players, error));
        // Asserted, because the next line reads the first element.
        ASSERT_EQ(players.size(), 1u);
        EXPECT_EQ(players[0].playerID, "G:keep");
    }
    std::string many = "{\"playerIDs\": [";
    // One entry more than the limit of 10000 that the error names.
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
    // A null localPlayerScore is allowed and does not make the answer fail.
    ASSERT_TRUE(GameService::ReadBoard(R"({"scores": [{"category": "b", "playerID": "G:1", "formattedValue": "5 bn",
        "value": 5000000000, "date": 86400, "rank": 1}], "localPlayerScore": null, "maxRange": 7, "title": "T"})",
                                       board, error))
        << error;
    // 5000000000 is above 4294967295, the largest 32-bit value, so the score has to pass through
    // as 64 bits.
    EXPECT_EQ(board.scores[0].value, 5000000000LL);
    // A negative range is refused; the 7 read by the good answer above must still be there.
    EXPECT_FALSE(GameService::ReadBoard(R"({"scores": [], "maxRange": -1})", board, error));
    EXPECT_EQ(board.maxRange, 7u) << "a refused answer leaves the board";
}

TEST_F(GameServiceClient, SignInFriendsAchievementsAndScoresThroughThePeer)
{
    SignIn();
    EXPECT_EQ(Managed::ToUtf8(GameCenterPlatform::m_LocalUser->get_userName()), "Ann");

    // A friends load takes two requests: first the IDs, then the details of the players they name.
    // The peer needs an answer for both.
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
    // From here on the peer answers this path with an error.
    peer.Fail("/friends");
    Platform()->LoadFriends(nullptr, FlagCallback());
    ASSERT_TRUE(DrainUntil(client, [this] { return !results.empty(); }));
    EXPECT_EQ(results, (std::vector<std::string>{"false"}));
    EXPECT_EQ(Managed::GetArrayLength(GameCenterPlatform::s_friends), 2);

    results.clear();
    // The cache was cleared by the fixture, so the 100 percent that the report is compared with
    // has to come from the peer.
    peer.SetAchievementsJson(
        R"({"achievements": [{"identifier": "done", "percentComplete": 100, "completed": true}]})");
    // 50 is below the stored 100, so the callback gets false and nothing may be sent to /report,
    // which the loop over the peer's requests confirms.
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
            // A managed interface reference is the object's own pointer, so the cast changes only
            // the type.
            Platform()->LoadScores(reinterpret_cast<ILeaderboard*>(board), FlagCallback());
            EXPECT_TRUE(DrainUntil(client, [this] { return !results.empty(); }));
        });
    EXPECT_EQ(results, (std::vector<std::string>{"false"}));
    // The peer's failure is an HTTP 500, and the status must reach the logged message.
    EXPECT_NE(console.find("Failed to load scores the service answered HTTP 500"), std::string::npos) << console;
}

namespace
{
// Owns what the loader makes, since the loader hands over only a raw pointer and the backend must
// outlive the call.
std::unique_ptr<GameServiceBackend> g_Loaded;

// Plays the part of reading the setting. The address is refused with a warning, so the result is
// null.
GameServiceBackend* LoadRefusedAddress()
{
    const EngineString address("http://192.0.2.1:80");
    g_Loaded = GameService::MakeGameServiceBackend(&address);
    return g_Loaded.get();
}

// Built from the whole range, since PNG data contains zero bytes at which a C string would end.
std::string PhotoText(int32_t width)
{
    const std::vector<uint8_t> png = MakeGameServicePhoto(width);
    return std::string(png.begin(), png.end());
}

// Gives -1 for a friend without an image yet. The friends must already be loaded and the index
// within the list.
int32_t FriendImageWidth(int32_t index)
{
    return WidthOf((*GameCenterPlatform::s_friends)[index]->get_image());
}
} // namespace

TEST(GameServiceSetting, ARefusedAddressWarnsOnceAndTheServiceStaysUnavailable)
{
    SetGameServiceLoader(&LoadRefusedAddress);
    const std::string console = CaptureReports(
        [&]
        {
            // Asks six times by two routes. A null result has to be remembered like any other; if
            // it led to a new load each time, there would be a warning for each.
            for (int call = 0; call < 3; ++call)
            {
                EXPECT_EQ(GetGameServiceBackend(), nullptr);
                EXPECT_FALSE(GameCenterLocalPlayer::Get().IsAvailable());
            }
        });
    size_t warnings = 0;
    // Each search starts one character past the last match, so every occurrence is counted once.
    for (size_t at = console.find("is refused"); at != std::string::npos; at = console.find("is refused", at + 1))
    {
        ++warnings;
    }
    EXPECT_EQ(warnings, 1u) << console;
    // Puts the backend back to none, as the fixture's destructor does.
    SetGameServiceBackend(nullptr);
}

TEST_F(GameServiceClient, ViewsLogTheirNamesAndFinishWithoutARequest)
{
    SignIn();
    // Taken after signing in, whose own requests must not count against the views.
    const size_t requests = peer.RequestCount();
    const EngineString board("best");
    const std::string console = CaptureReports(
        [&]
        {
            AchievementWrapper::ShowAchievementsUI();
            LeaderboardWrapper::ShowLeaderboardUI(&board, 1);
        });
    EXPECT_NE(console.find("showing the achievements view"), std::string::npos) << console;
    EXPECT_NE(console.find("showing the leaderboard view of best, time scope 1"), std::string::npos) << console;
    // Both views are held from showing until their finish is handled in the drain, so the frames
    // have to run before they are let go.
    EXPECT_TRUE(DrainUntil(client, [] { return !AchievementWrapper::IsHeld() && !LeaderboardWrapper::IsHeld(); }));
    EXPECT_EQ(peer.RequestCount(), requests);
}

TEST_F(GameServiceClient, FriendPhotosArriveInTheOrderThePeerAnswers)
{
    SignIn();
    peer.SetFriends({"G:1", "G:2", "G:3"});
    peer.SetPlayersJson(R"({"players": [{"playerID": "G:1", "alias": "One", "isFriend": true},
                                         {"playerID": "G:2", "alias": "Two", "isFriend": true},
                                         {"playerID": "G:3", "alias": "Three", "isFriend": true}]})");
    peer.SetPhoto("G:1", PhotoText(1));
    peer.Fail(LocalGameServicePeer::PhotoPath("G:2"));
    peer.SetPhoto("G:3", PhotoText(3));
    for (const char* id : {"G:1", "G:2", "G:3"})
    {
        // Held before the load starts, so no photo can be answered ahead of its turn.
        peer.Hold(LocalGameServicePeer::PhotoPath(id));
    }
    const size_t answered = client.AnswerCount();
    Platform()->LoadFriends(nullptr, FlagCallback());
    // The two answers are the friend IDs and the players. Waiting for idle would not do here, as
    // the held photos keep their requests open.
    client.WaitUntilAnswered(answered + 2);
    ProcessGameCenterCallbackQueue();
    ASSERT_EQ(Managed::GetArrayLength(GameCenterPlatform::s_friends), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        // The friends are usable before their photos: the list is there with all images still
        // null.
        EXPECT_EQ((*GameCenterPlatform::s_friends)[i]->get_image(), nullptr) << i;
    }

    // The third photo comes first, then the first; the failed second gets the placeholder and ends
    // the load.
    struct Step
    {
        const char* released;
        std::vector<int32_t> widths;
    };

    // Widths tell the images apart: 1 and 3 are the photos made above, 76 is the placeholder and
    // -1 means none yet. After G:3 only the last place is filled, which shows that an answer goes
    // to its own friend and not to the next free place.
    const Step steps[] = {{"G:3", {-1, -1, 3}}, {"G:1", {1, -1, 3}}, {"G:2", {1, 76, 3}}};
    size_t expected = answered + 2;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.released);
        // Checked before each release, the last one included, so the callback cannot have come
        // with two of three photos.
        EXPECT_TRUE(results.empty()) << "the trigger waits for the last photo";
        peer.Release(LocalGameServicePeer::PhotoPath(step.released));
        // Each release lets exactly one more answer through, so the count waited for grows by one
        // per step.
        client.WaitUntilAnswered(++expected);
        ProcessGameCenterCallbackQueue();
        EXPECT_EQ((std::vector<int32_t>{FriendImageWidth(0), FriendImageWidth(1), FriendImageWidth(2)}), step.widths);
    }
    // Gives the load's callback one more frame to run after the last photo was handled.
    ProcessGameCenterCallbackQueue();
    EXPECT_EQ(results, (std::vector<std::string>{"true"}));
}

TEST_F(GameServiceClient, LateAndFailedAnswersOnSeveralServerThreadsEachReachTheScriptsOnce)
{
    SignIn();
    constexpr int32_t kFriends = 8;
    std::vector<std::string> ids;
    std::string players;
    for (int32_t i = 0; i < kFriends; ++i)
    {
        const std::string id = "G:" + std::to_string(i);
        ids.push_back(id);
        players += (i ? ", " : "") + std::string(R"({"playerID": ")") + id + R"(", "alias": "F", "isFriend": true})";
        // Friends 1, 4 and 7 fail. The delays fall with the index, from 60 ms for friend 0 to 25
        // ms for friend 7, so later friends tend to be answered first.
        if (i % 3 == 1)
        {
            peer.Fail(LocalGameServicePeer::PhotoPath(id));
        }
        else
        {
            peer.SetPhoto(id, PhotoText(2));
        }
        // Late enough that the photos are answered side by side, each on a server thread of its own.
        peer.Delay(LocalGameServicePeer::PhotoPath(id), std::chrono::milliseconds(20 + 5 * (kFriends - i)));
    }
    peer.SetFriends(ids);
    peer.SetPlayersJson(R"({"players": [)" + players + "]}");
    peer.SetDescriptionsJson(R"({"descriptions": [{"identifier": "a", "title": "A", "achievedDescription": "",
        "unachievedDescription": "", "hidden": false, "maximumPoints": 5}, {"identifier": "b", "title": "B",
        "achievedDescription": "", "unachievedDescription": "", "hidden": true, "maximumPoints": 10}]})");
    peer.SetDescriptionImage("a", PhotoText(4));
    peer.Fail(LocalGameServicePeer::DescriptionImagePath("b"));
    peer.Delay(LocalGameServicePeer::DescriptionImagePath("a"), std::chrono::milliseconds(30));
    peer.Delay("/scores", std::chrono::milliseconds(25));
    // Late and failed at once: the board's false arrives while photos are still under way.
    peer.Fail("/scores");

    // This callback is static, so one left by an earlier test could otherwise run and add a
    // result.
    GameCenterPlatform::s_AchievementDescriptionLoaderCallback = nullptr;
    // A starting count, so that only this load's photo requests are measured at the end.
    const size_t photos = peer.RequestCount("/photo");
    Platform()->LoadFriends(nullptr, FlagCallback());
    Platform()->LoadAchievementDescriptions(nullptr);
    Impl::Leaderboard* board = Impl::Leaderboard::New();
    CaptureReports(
        [&]
        {
            Platform()->LoadScores(reinterpret_cast<ILeaderboard*>(board), FlagCallback());
            // The description load has no callback to wait for, so its two image requests are
            // counted instead. The assertion leaves only this lambda; the checks after it still
            // run.
            ASSERT_TRUE(DrainUntil(client, [&]
                                   { return results.size() == 2 && peer.RequestCount("/description-image") == 2; }));
            // Extra frames after everything has arrived, so that a callback delivered twice would
            // show up as a third result.
            for (int frame = 0; frame < 4; ++frame)
            {
                ProcessGameCenterCallbackQueue();
            }
        });
    // One answer per load: the friends' true and the board's false, in whichever order they came.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<std::string>{"false", "true"}));
    for (int32_t i = 0; i < kFriends; ++i)
    {
        // The failed friends 1, 4 and 7 have the placeholder's width of 76, the others their own
        // photo's 2.
        EXPECT_EQ(FriendImageWidth(i), i % 3 == 1 ? 76 : 2) << i;
    }
    // One request for each friend: a failed photo is not asked for again.
    EXPECT_EQ(peer.RequestCount("/photo") - photos, size_t(kFriends));
    ASSERT_EQ(Managed::GetArrayLength(GameCenterPlatform::s_adCache), 2);
    EXPECT_EQ(WidthOf((*GameCenterPlatform::s_adCache)[0]->get_image()), 4);
    // Unlike a friend's photo, a failed description image gets no placeholder.
    EXPECT_EQ((*GameCenterPlatform::s_adCache)[1]->get_image(), nullptr) << "a failed image stays null";
}
