// The native social layer over a game service that answers as a test sets it: from the calling
// thread at once, or later from another thread, whose results reach script code only through the
// main thread's drain.
#include "Game/Scene/Services/GameCenterPlugin.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Platform/DeviceInfo.h"
#include "Runtime/Platform/GameCenter/GameCenterAchievements.h"
#include "Runtime/Platform/GameCenter/GameCenterCallbacks.h"
#include "Runtime/Platform/GameCenter/GameCenterLocalPlayer.h"
#include "Runtime/Platform/GameCenter/GameServiceBackend.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/ImageCoding.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptAPI/Engine/SocialPlatforms/GameCenterPlatform.h"
#include "ScriptAPI/Engine/SocialPlatforms/Social.h"
#include "ScriptAPI/Engine/tests/GameServicePhoto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Runs the platform, the plugin functions and the view wrappers against a fake backend and checks
// what comes back to script delegates. Requests are logged as text, and their answers either run
// in place or wait in `pending` until AnswerFromAnotherThread runs them on a worker. What those
// answers queue is delivered by ProcessGameCenterCallbackQueue, so the usual order in a test is
// request, answer, drain, compare. The delegates push strings into the fixture's `flags` through a
// global pointer. Photos made here are 3 pixels wide, which WidthOf tells from the 76-pixel
// placeholder and from -1 for no texture.
std::vector<uint8_t> MakeGameServicePhoto(int32_t width)
{
    // Two rows of four-byte pixels: width 3 gives 24 bytes, all 200, alpha included. The cast
    // comes first so that the product is computed in size_t.
    std::vector<uint8_t> pixels(size_t(width) * 2 * 4, 200);
    // The row stride is width * 4 with no padding, 12 bytes for width 3. The encoder reads out of
    // `pixels`, which therefore has to live until EncodePNG returns.
    const PixelBufferRef image(width, 2, width * 4, TextureFormat::RGBA32, pixels.data());
    dynamic_array<uint8_t> png(kMemTexture);
    EncodePNG(image, png);
    return std::vector<uint8_t>(png.begin(), png.end());
}

int32_t WidthOf(void* scriptTexture)
{
    // A null result from the lookup becomes -1 below, a value no real width can have, so a failed
    // comparison shows whether the texture was missing or just the wrong one.
    auto* texture = static_cast<Texture2D*>(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(scriptTexture)));
    return texture ? texture->GetDataWidth() : -1;
}

namespace
{
using namespace VorlaEngine::SocialPlatforms;
using GameCenter::GameCenterPlatform;

// Built once during static initialization. It has namespace scope, so the stored photo answers can
// use it without capturing it.
const std::vector<uint8_t> kPhotoPng = MakeGameServicePhoto(3);

// The service's answers: run at once, or kept until the test lets a worker thread run them.
class FakeGameService final : public GameServiceBackend
{
public:
    // What IsAuthenticated reports. It changes when a stored sign-in answer runs, or directly when
    // a test sets it.
    bool signedIn = false;
    bool signInSucceeds = true;
    // Read when a photo is requested, not when it is answered, so a test must set it before the
    // load that asks for photos.
    bool deferPhotos = false;
    // Read when the stored scores answer runs, so it still counts if set between the request and
    // the answer.
    bool failScores = false;
    bool refuseReports = false;
    bool failAchievements = false;
    // Source for both the friend list and the player lookup; the IDs LoadFriendIDs returns are
    // those LoadPlayers can find.
    std::vector<GameServicePlayer> players;
    std::vector<GameServiceAchievement> achievements;
    GameServiceBoard board;
    // Requests in call order. Tests compare the whole list, so an unexpected extra request fails
    // them just as a missing one does.
    std::vector<std::string> requests;
    // Answers waiting to run. A test that never calls AnswerFromAnotherThread simply leaves them
    // here unanswered.
    std::vector<std::function<void()>> pending;

    // Runs the kept answers on another thread, in order, and waits for it.
    void AnswerFromAnotherThread()
    {
        // The answers are moved out first, so one that makes a new deferred request appends to the
        // emptied `pending` and not to the vector being walked.
        std::vector<std::function<void()>> answers;
        answers.swap(pending);
        std::thread worker(
            [&answers]
            {
                for (std::function<void()>& answer : answers)
                {
                    answer();
                }
            });
        // The worker refers to the local `answers`, so it has to finish before this method
        // returns. The join also makes its writes, such as `signedIn`, visible to the test without
        // a lock.
        worker.join();
    }

    void Authenticate(std::function<void()> done) override
    {
        requests.push_back("authenticate");
        pending.push_back(
            [this, done]
            {
                // The state changes before `done` runs, so code called from `done` already sees
                // the result of the sign-in.
                signedIn = signInSucceeds;
                done();
            });
    }

    bool IsAuthenticated() const override { return signedIn; }

    EngineString GetAlias() const override { return "Ann"; }

    EngineString GetPlayerID() const override { return "G:100"; }

    bool IsUnderage() const override { return false; }

    void LoadFriendIDs(std::function<void(GameServiceError, std::vector<EngineString>)> done) override
    {
        requests.push_back("friends");
        std::vector<EngineString> ids;
        for (const GameServicePlayer& player : players)
        {
            ids.push_back(player.playerID);
        }
        done(std::nullopt, ids);
    }

    // The result follows the order of `players`, not of `ids`, and IDs that match no player are
    // left out without an error. With G:1, G:2 and G:3 known, asking for G:2 gives just that one.
    void LoadPlayers(const std::vector<EngineString>& ids,
                     std::function<void(GameServiceError, std::vector<GameServicePlayer>)> done) override
    {
        requests.push_back("players " + std::to_string(ids.size()));
        std::vector<GameServicePlayer> asked;
        for (const GameServicePlayer& player : players)
        {
            if (std::find(ids.begin(), ids.end(), player.playerID) != ids.end())
            {
                asked.push_back(player);
            }
        }
        done(std::nullopt, asked);
    }

    // The same picture answers for any ID, so a test can tell that a photo arrived but not whose
    // it was; the request log holds the ID.
    void LoadPhoto(const EngineString& id, std::function<void(GameServiceError, std::vector<uint8_t>)> done) override
    {
        requests.push_back("photo " + std::string(id));
        if (deferPhotos)
        {
            pending.push_back([done] { done(std::nullopt, kPhotoPng); });
            return;
        }
        done(std::nullopt, kPhotoPng);
    }

    void LoadDescriptions(std::function<void(GameServiceError, std::vector<GameServiceDescription>)> done) override
    {
        requests.push_back("descriptions");
        done(std::nullopt, {});
    }

    // Records nothing and drops its callback. LoadDescriptions hands out an empty list, so it
    // gives no description whose image could be wanted.
    void LoadDescriptionImage(const EngineString&, std::function<void(GameServiceError, std::vector<uint8_t>)>) override
    {
    }

    void LoadAchievements(std::function<void(GameServiceError, std::vector<GameServiceAchievement>)> done) override
    {
        requests.push_back("achievements");
        if (failAchievements)
        {
            done(EngineString("offline"), {});
            return;
        }
        done(std::nullopt, achievements);
    }

    // %g drops trailing zeros, so 60.0 is logged as "60" and 37.5 as "37.5". The suffix " banner"
    // appears only when the flag is on, which lets one string check identifier, percent and banner
    // together.
    void ReportAchievement(const GameServiceAchievement& achievement, bool banner,
                           std::function<void(GameServiceError)> done) override
    {
        char text[96];
        snprintf(text, sizeof(text), "report %s %g%s", achievement.identifier.c_str(), achievement.percentComplete,
                 banner ? " banner" : "");
        requests.push_back(text);
        done(refuseReports ? GameServiceError("unknown achievement") : std::nullopt);
    }

    void ResetAchievements(std::function<void(GameServiceError)> done) override
    {
        requests.push_back("reset");
        done(std::nullopt);
    }

    void ReportScore(const EngineString& category, int64_t value, std::function<void(GameServiceError)> done) override
    {
        requests.push_back("score " + std::string(category) + " " + std::to_string(value));
        done(std::nullopt);
    }

    void LoadScores(const GameServiceScoreQuery& query,
                    std::function<void(GameServiceError, GameServiceBoard)> done) override
    {
        requests.push_back("scores " + std::string(query.category) + " " + std::to_string(query.from) + "+" +
                           std::to_string(query.count));
        // The answer reads `failScores` and `board` from the fake when it runs. The query is a
        // reference to the caller's object, so it is logged above and not captured.
        pending.push_back(
            [this, done]
            {
                if (failScores)
                {
                    done(EngineString("the board is closed"), {});
                    return;
                }
                done(std::nullopt, board);
            });
    }

    // Keeping `finished` stands for a view that stays open; running it later is the moment the
    // view ends.
    void ShowAchievementsView(std::function<void()> finished) override
    {
        requests.push_back("achievements view");
        pending.push_back(finished);
    }

    // A null category is logged as "-", which keeps it apart from a named board in the request
    // list.
    void ShowLeaderboardView(const EngineString* category, int32_t timeScope, std::function<void()> finished) override
    {
        requests.push_back("leaderboard view " + std::string(category ? category->c_str() : "-") + " " +
                           std::to_string(timeScope));
        pending.push_back(finished);
    }
};

// The recorder's methods are static and have no instance to write to, so they go through this
// pointer. It is set only between the fixture's constructor and destructor; a delegate run outside
// that span would write through null.
std::vector<std::string>* g_Flags = nullptr;

struct FlagRecorder : Managed::Object
{
    static void OnFlag(bool value) { g_Flags->push_back(value ? "true" : "false"); }

    // Logs the array's length and not its contents: one user gives "users 1", which cannot be
    // mistaken for the "true" or "false" of OnFlag.
    static void OnUsers(Managed::Array* users)
    {
        g_Flags->push_back("users " + std::to_string(Managed::GetArrayLength(users)));
    }
};

// The order of the Method calls matters: FlagCallback takes methods[0] and UsersCallback
// methods[1]. Putting another method in front would give both delegates the wrong target.
Managed::Class* const s_FlagRecorder = Managed::ClassBuilder<FlagRecorder>("Assembly-CSharp.dll", "", "GcFlagRecorder")
                                           .Method<&FlagRecorder::OnFlag>("OnFlag")
                                           .Method<&FlagRecorder::OnUsers>("OnUsers")
                                           .Register();

// Builds an Action over an array of objects, matching the array parameter of OnUsers. The target
// is null because the method is static.
Managed::Delegate* UsersCallback()
{
    Managed::Class* action =
        Managed::GetGenericInstance(Managed::FindClass(Managed::GetCorlibImage(), "System", "Action`1"),
                                    {Managed::GetArrayClass(Managed::ClassOf<Managed::Object>())});
    return Managed::NewDelegate(action, nullptr, s_FlagRecorder->methods[1]);
}

Managed::Delegate* FlagCallback()
{
    Managed::Class* action = Managed::GetGenericInstance(
        Managed::FindClass(Managed::GetCorlibImage(), "System", "Action`1"), {Managed::ClassOf<bool>()});
    return Managed::NewDelegate(action, nullptr, s_FlagRecorder->methods[0]);
}

// The cast does no check, so it holds only while the active platform is a GameCenterPlatform.
GameCenterPlatform* Platform()
{
    return reinterpret_cast<GameCenterPlatform*>(ActivePlatform::get_Instance());
}

class GameService : public testing::Test
{
protected:
    // The queue, the achievement cache, the backend and the local user are shared by the whole
    // process, so they are reset here to keep one test's sign-in or leftover records out of the
    // next.
    GameService()
    {
        g_Flags = &flags;
        ClearGameCenterCallbackQueue();
        ClearGameCenterAchievementCache();
        SetGameServiceBackend(&service);
        // The result is dropped; the call is made ahead of the lines below, which go straight
        // through m_LocalUser.
        Platform()->get_localUser();
        GameCenterPlatform::m_LocalUser->SetAuthenticated(false);
        GameCenterPlatform::m_LocalUser->SetUserID(Managed::NewString(kDefaultUserID));
    }

    // The body runs before the members are destroyed, so the backend and g_Flags are detached
    // while `service` and `flags` still exist. Emptying the queue first keeps records left by this
    // test from being delivered in a later one.
    ~GameService() override
    {
        ClearGameCenterCallbackQueue();
        SetGameServiceBackend(nullptr);
        SetVorlaSystemVersionForTests(nullptr);
        g_Flags = nullptr;
    }

    // Sets the signed-in state on both sides, the service's and the script user's, without the
    // sign-in exchange. So no "authenticate" request and no flag turn up in the lists a test
    // compares.
    void SignIn()
    {
        service.signedIn = true;
        GameCenterPlatform::m_LocalUser->SetAuthenticated(true);
    }

    FakeGameService service;
    std::vector<std::string> flags;
};
} // namespace

// Checks for a flag after each of the three steps: none after the request, none after the worker
// has answered, one after the drain. `deferPhotos` is off, so the photo request is answered within
// whichever step makes it.
TEST_F(GameService, SignInAnswersInALaterFrameWithThePhotoSetFirst)
{
    ILocalUser* user = VorlaEngine::Social::get_localUser();
    user->Authenticate(FlagCallback());
    EXPECT_TRUE(flags.empty());
    service.AnswerFromAnotherThread();
    EXPECT_TRUE(flags.empty()) << "nothing reaches script code off the main thread";
    ProcessGameCenterCallbackQueue();
    EXPECT_EQ(flags, (std::vector<std::string>{"true"}));
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_EQ(WidthOf(GameCenterPlatform::m_LocalUser->get_image()), 3) << "the photo, not the placeholder";
    EXPECT_EQ(Managed::ToUtf8(GameCenterPlatform::m_LocalUser->get_userName()), "Ann");

    // Signed in already: the answer comes before the call returns.
    user->Authenticate(FlagCallback());
    EXPECT_EQ(flags, (std::vector<std::string>{"true", "true"}));
}

TEST_F(GameService, QueuedRecordsArriveOneAFrameInOrder)
{
    GameCenterPlatform::s_ProgressCallback = FlagCallback();
    GameCenterPlatform::s_ScoreCallback = FlagCallback();
    // Queues from a worker and joins it before the drain, so both records are there in a known
    // order. The arguments 1 and 0 arrive as "true" and "false", which shows which record each
    // drain delivered.
    std::thread worker(
        []
        {
            QueueGameCenterCallback("ProgressCallbackWrapper", 1);
            QueueGameCenterCallback("ScoreCallbackWrapper", 0);
        });
    worker.join();
    ProcessGameCenterCallbackQueue();
    EXPECT_EQ(flags, (std::vector<std::string>{"true"}));
    ProcessGameCenterCallbackQueue();
    EXPECT_EQ(flags, (std::vector<std::string>{"true", "false"}));
    // A record without an argument calls the method without one.
    GameCenterPlatform::s_UsersCallback = nullptr;
    QueueGameCenterCallback("TriggerUsersCallbackWrapper");
    // With the users callback null there is no flag to compare; the check is that the call by
    // name, without an argument, comes back.
    EXPECT_NO_FATAL_FAILURE(ProcessGameCenterCallbackQueue());
}

TEST_F(GameService, FriendsLoadClearsSetsThenAddsPhotosThenTriggers)
{
    SignIn();
    // Set before the load, as the fake decides at request time whether to keep a photo answer.
    service.deferPhotos = true;
    service.players = {{"G:1", "One", true}, {"G:2", "Two", true}, {"G:3", "Three", false}};
    Platform()->LoadFriends(nullptr, FlagCallback());
    // The list is already in place when LoadFriends returns, since the fake answers the ID and
    // player requests at once. The images are still null because the photo answers wait.
    ASSERT_EQ(Managed::GetArrayLength(GameCenterPlatform::s_friends), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ((*GameCenterPlatform::s_friends)[i]->get_image(), nullptr) << i;
    }
    ProcessGameCenterCallbackQueue();
    EXPECT_TRUE(flags.empty()) << "the trigger waits for the photos";
    service.AnswerFromAnotherThread();
    // One drain is enough here for the photos and the final trigger.
    ProcessGameCenterCallbackQueue();
    EXPECT_EQ(WidthOf((*GameCenterPlatform::s_friends)[2]->get_image()), 3);
    EXPECT_EQ(flags, (std::vector<std::string>{"true"}));

    // An older system gets placeholders, asks for no photo and triggers at once.
    flags.clear();
    service.requests.clear();
    SetVorlaSystemVersionForTests("4.3");
    Platform()->LoadFriends(nullptr, FlagCallback());
    // 76 is the placeholder's width, against 3 for the service's photo.
    EXPECT_EQ(WidthOf((*GameCenterPlatform::s_friends)[0]->get_image()), 76);
    // No "photo" entry follows the two lookups, which shows the older system made no photo
    // request.
    EXPECT_EQ(service.requests, (std::vector<std::string>{"friends", "players 3"}));
    ProcessGameCenterCallbackQueue();
    EXPECT_EQ(flags, (std::vector<std::string>{"true"}));
}

TEST_F(GameService, ProgressGoesThroughTheCacheAndAResetStartsItAgain)
{
    SignIn();
    service.achievements = {{"full", 100.0, true, false, 0}, {"half", 50.0, false, false, 0}};
    GameCenterPlatform* platform = Platform();
    // Fills the cache with "full" at 100 and "half" at 50. The request log is then cleared so that
    // it lists just what the reports cause.
    platform->LoadAchievements(nullptr);
    service.requests.clear();
    // This default outlives the fixture, which does not reset it, so the last line of the test
    // turns it off again.
    SetGameCenterDefaultAchievementBanner(true);

    // A report of 50 on an achievement cached at 100 is answered false without a request. The next
    // one raises 50 to 60 and is sent without a banner; "new" is not in the cache and takes the
    // default banner set above.
    platform->ReportProgress(Managed::NewString("full"), 50.0, FlagCallback());
    platform->ReportProgress(Managed::NewString("half"), 60.0, FlagCallback());
    std::string console =
        CaptureReports([&] { platform->ReportProgress(Managed::NewString("new"), 10.0, FlagCallback()); });
    EXPECT_NE(console.find("Looking for new, cache count is 2"), std::string::npos) << console;
    // Three reports give three records and a drain delivers one, so three drains are needed.
    for (int frame = 0; frame < 3; ++frame)
    {
        ProcessGameCenterCallbackQueue();
    }
    EXPECT_EQ(flags, (std::vector<std::string>{"false", "true", "true"}));
    EXPECT_EQ(service.requests, (std::vector<std::string>{"report half 60", "report new 10 banner"}));

    // After a reset the same report reaches the service again.
    service.requests.clear();
    GameCenterPlatform::ResetAllAchievements(FlagCallback());
    ProcessGameCenterCallbackQueue();
    platform->ReportProgress(Managed::NewString("half"), 60.0, FlagCallback());
    // The achievements are loaded again between the reset and the report. The fake does not apply
    // reports to its list, so "half" comes back at 50 and 60 is progress once more.
    EXPECT_EQ(service.requests, (std::vector<std::string>{"reset", "achievements", "report half 60"}));
    SetGameCenterDefaultAchievementBanner(false);
}

TEST_F(GameService, BoardLoadFillsTheLeaderboardBeforeItsAnswer)
{
    SignIn();
    // The value does not fit in 32 bits: cut to that size, 5000000000 would become 705032704, and
    // the get_value check below would fail.
    service.board.scores = {{"best", "G:1", "5 bn", 5000000000LL, 86400, 1}};
    service.board.localPlayerScore = GameServiceScore{"best", "G:100", "7", 7, 0, 9};
    service.board.maxRange = 120;
    service.board.title = "Best of all";
    Impl::Leaderboard* board = Impl::Leaderboard::New();
    board->set_id(Managed::NewString("best"));
    Platform()->LoadScores(reinterpret_cast<ILeaderboard*>(board), FlagCallback());
    // The answer is still waiting in `pending`, so the board counts as loading until it has been
    // run and drained.
    EXPECT_TRUE(Platform()->GetLoading(reinterpret_cast<ILeaderboard*>(board)));
    service.AnswerFromAnotherThread();
    ProcessGameCenterCallbackQueue();
    ASSERT_EQ(Managed::GetArrayLength(board->get_scores()), 1);
    EXPECT_EQ(reinterpret_cast<Impl::Score*>((*board->get_scores())[0])->get_value(), 5000000000LL);
    EXPECT_EQ(reinterpret_cast<Impl::Score*>(board->get_localUserScore())->get_rank(), 9);
    EXPECT_EQ(board->get_maxRange(), 120u);
    EXPECT_EQ(Managed::ToUtf8(board->get_title()), "Best of all");
    EXPECT_EQ(flags, (std::vector<std::string>{"true"}));
    EXPECT_FALSE(Platform()->GetLoading(reinterpret_cast<ILeaderboard*>(board)));

    service.failScores = true;
    Platform()->LoadScores(reinterpret_cast<ILeaderboard*>(board), FlagCallback());
    service.AnswerFromAnotherThread();
    // The capture surrounds the drain and not the worker's answer, because the failure text is
    // written while the queued result is handled.
    const std::string console = CaptureReports([] { ProcessGameCenterCallbackQueue(); });
    EXPECT_NE(console.find("Failed to load scores the board is closed"), std::string::npos) << console;
    // The failed load also answers its callback, adding "false" after the "true" of the first
    // load.
    EXPECT_EQ(flags, (std::vector<std::string>{"true", "false"}));
}

TEST_F(GameService, PluginReportsStraightToTheServiceWithTheBanner)
{
    // Nobody signed in: exactly one line and no request.
    EXPECT_EQ(CaptureReports([] { _ReportAchievement("ACH_WIN", 100.0f); }),
              "Please Authenticate before Reporting Achievement\n");
    EXPECT_TRUE(service.requests.empty());

    // Only the service's own flag is set and the script user stays signed out, yet the reports
    // below go through: the plugin functions do not need the script side's sign-in.
    service.signedIn = true;
    std::string console = CaptureReports([] { _ReportAchievement("ACH_WIN", 100.0f); });
    EXPECT_NE(console.find("Creating Achievement: ACH_WIN"), std::string::npos) << console;
    EXPECT_NE(console.find("Achievement Succesfully Reported."), std::string::npos) << console;
    service.refuseReports = true;
    // 37.5 is exact as a float, so it is still 37.5 when the fake logs it.
    console = CaptureReports([] { _ReportAchievement("ACH_WIN", 37.5f); });
    EXPECT_NE(console.find("Achievement Submission Failed with Error:unknown achievement"), std::string::npos)
        << console;
    // Each report is its own request, the percent unchanged and the banner on.
    EXPECT_EQ(service.requests, (std::vector<std::string>{"report ACH_WIN 100 banner", "report ACH_WIN 37.5 banner"}));
}

TEST_F(GameService, EmptyAnswersAndTheTopScoreQuery)
{
    SignIn();
    GameCenterPlatform* platform = Platform();
    // No descriptions: the cache is cleared to none.
    GameCenterPlatform::ClearAchievementDescriptions(2);
    GameCenterPlatform::s_AchievementDescriptionLoaderCallback = nullptr;
    platform->LoadAchievementDescriptions(nullptr);
    // The call with 2 before the load leaves something to replace, so a length of 0 shows that the
    // empty answer took effect.
    EXPECT_EQ(Managed::GetArrayLength(GameCenterPlatform::s_adCache), 0);

    // A users load without identifiers asks nothing and keeps the list.
    GameCenterPlatform::ClearUsers(1);
    Managed::ArrayOf<Impl::UserProfile*>* users = GameCenterPlatform::s_users;
    service.requests.clear();
    platform->LoadUsers(nullptr, nullptr);
    EXPECT_TRUE(service.requests.empty());
    // Compares the array pointers, so a fresh array of the same length would fail too.
    EXPECT_EQ(GameCenterPlatform::s_users, users);

    // A category load asks for the top score of all time only.
    platform->LoadScores(Managed::NewString("best"), nullptr);
    // "1+1" is the query's start of 1 and count of 1. The answer stays in `pending`, since just
    // the request matters here.
    EXPECT_EQ(service.requests, (std::vector<std::string>{"scores best 1+1"}));
}

TEST_F(GameService, OverlappingLoadsEachEndOnceAndAFailedCacheLoadAnswersFalse)
{
    SignIn();
    service.deferPhotos = true;
    service.players = {{"G:1", "One", true}, {"G:2", "Two", true}, {"G:3", "Three", true}};
    Platform()->LoadFriends(nullptr, FlagCallback());
    // One ID, which is also a friend's, so both loads want a photo for G:2 at the same time.
    auto* ids = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::ClassOf<Managed::String>(), 1));
    (*ids)[0] = Managed::NewString("G:2");
    Platform()->LoadUsers(ids, UsersCallback());
    // The users load's one photo arrives between the friends' first and second.
    ASSERT_EQ(service.pending.size(), 4u);
    // Before the swap the answers are the friends' three and then the users' one; afterwards the
    // users' photo is second and the friend G:2 comes last. A photo count shared by the two loads
    // would end one of them at the wrong answer.
    std::swap(service.pending[1], service.pending[3]);
    service.AnswerFromAnotherThread();
    Managed::ArrayOf<Impl::UserProfile*>* users = GameCenterPlatform::s_users;
    ASSERT_EQ(Managed::GetArrayLength(users), 1);
    // Two loads give two records, one to a drain. The third drain would bring out a second answer
    // from either load if there were one.
    for (int frame = 0; frame < 3; ++frame)
    {
        ProcessGameCenterCallbackQueue();
    }
    // Each load counts its own photos: the users end after theirs, the friends after their third.
    EXPECT_EQ(flags, (std::vector<std::string>{"users 1", "true"}));
    EXPECT_EQ(WidthOf((*users)[0]->get_image()), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(WidthOf((*GameCenterPlatform::s_friends)[i]->get_image()), 3) << i;
    }

    // Without a cache, a report whose achievements load fails answers false instead of never.
    flags.clear();
    service.failAchievements = true;
    // The fixture cleared the achievement cache and nothing here has filled it, so this report
    // needs a load first, and that load fails with "offline".
    Platform()->ReportProgress(Managed::NewString("any"), 10.0, FlagCallback());
    ProcessGameCenterCallbackQueue();
    EXPECT_EQ(flags, (std::vector<std::string>{"false"}));
}

namespace
{
// The loader is a plain function with no state of its own, so its call count and its result are
// kept in globals.
int g_Lookups = 0;
GameServiceBackend* g_Found = nullptr;

GameServiceBackend* CountingLoader()
{
    ++g_Lookups;
    return g_Found;
}
} // namespace

TEST_F(GameService, TheServiceIsLookedUpOnceWhateverTheLookupFinds)
{
    g_Lookups = 0;
    g_Found = nullptr;
    // Installing a loader also puts aside the backend the fixture set: the calls below find no
    // service until the loader supplies one.
    SetGameServiceLoader(&CountingLoader);
    Platform()->Authenticate(nullptr, FlagCallback());
    // Found missing, the service stays missing for the run even once the loader would find it.
    g_Found = &service;
    Platform()->LoadFriends(nullptr, FlagCallback());
    EXPECT_FALSE(LoadGameKit());
    EXPECT_FALSE(GameCenterLocalPlayer::Get().IsAvailable());
    // Four calls needed the service, and the first lookup's null result served them all.
    EXPECT_EQ(g_Lookups, 1);
    EXPECT_EQ(flags, (std::vector<std::string>{"false", "false"})) << "both answered before the calls returned";
    EXPECT_TRUE(service.requests.empty());

    // A new run's lookup finds it, once, however many calls follow.
    SetGameServiceLoader(&CountingLoader);
    // Installing the loader again, even the same function, forgets the earlier result, so this
    // call looks a second time and finds the fake.
    EXPECT_TRUE(GameCenterLocalPlayer::Get().IsAvailable());
    Platform()->Authenticate(nullptr, FlagCallback());
    EXPECT_TRUE(LoadGameKit());
    EXPECT_EQ(g_Lookups, 2);
    EXPECT_EQ(service.requests, (std::vector<std::string>{"authenticate"}));
    // g_Found points at this fixture's service, so the loader is taken out before the fixture
    // goes.
    SetGameServiceLoader(nullptr);
}

TEST_F(GameService, ViewsAreHeldUntilTheServiceFinishesThem)
{
    SignIn();
    AchievementWrapper::ShowAchievementsUI();
    const EngineString board("best");
    LeaderboardWrapper::ShowLeaderboardUI(&board, 1);
    LeaderboardWrapper::ShowLeaderboardUI(nullptr, 2);
    EXPECT_EQ(service.requests,
              (std::vector<std::string>{"achievements view", "leaderboard view best 1", "leaderboard view - 2"}));
    EXPECT_TRUE(AchievementWrapper::IsHeld());
    EXPECT_TRUE(LeaderboardWrapper::IsHeld());
    // The service ends its views on its own thread; the wrappers go in the next frame.
    service.AnswerFromAnotherThread();
    // The worker has run the three `finished` callbacks, but the wrappers stay held until the main
    // thread drains.
    EXPECT_TRUE(AchievementWrapper::IsHeld());
    ProcessGameCenterCallbackQueue();
    EXPECT_FALSE(AchievementWrapper::IsHeld());
    EXPECT_FALSE(LeaderboardWrapper::IsHeld());
}

TEST(GameCenterThreadAttach, FourWorkersAttachAtOnceAndAFifthMayNotCallScripts)
{
    EXPECT_TRUE(ScopedThreadAttach().IsAttached()) << "the main thread needs no slot";
    // One worker more than there are slots, so that exactly one has to go without.
    constexpr int kWorkers = kScriptingThreadAttachSlots + 1;
    std::mutex mutex;
    std::condition_variable changed;
    int opened = 0;
    bool release = false;
    int attached = 0;
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i)
    {
        workers.emplace_back(
            [&]
            {
                // Declared before the lock and so destroyed after it: the mutex is released first
                // and the slot is given back afterwards.
                ScopedThreadAttach attach;
                std::unique_lock<std::mutex> lock(mutex);
                attached += attach.IsAttached() ? 1 : 0;
                ++opened;
                changed.notify_all();
                // Waiting here keeps the scope open until every worker has tried to attach. If one
                // left early, its slot could go to the last worker and the count would be too
                // high.
                changed.wait(lock, [&] { return release; });
            });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The workers count themselves under the same mutex, so `attached` is final once `opened`
        // reaches kWorkers.
        changed.wait(lock, [&] { return opened == kWorkers; });
        EXPECT_EQ(attached, kScriptingThreadAttachSlots);
        // Set under the mutex that the waiting workers use for their check, so none can miss the
        // change between checking and sleeping.
        release = true;
    }
    changed.notify_all();
    for (std::thread& worker : workers)
    {
        worker.join();
    }
    // Every scope gave its slot back.
    std::thread later([&] { attached = ScopedThreadAttach().IsAttached() ? 1 : 0; });
    later.join();
    EXPECT_EQ(attached, 1);
}
