// Arbitrary bytes as each kind of game-service answer (player, friends, players, descriptions,
// achievements, scores, a photo), first through the client's readers alone, then through the
// native social layer to the script side as the client would deliver them: no crash, no result past
// the caps, a refused answer takes its operation's error path with its log line, and what was stored
// before (the achievement cache, the script side's friends and users) is still there.
//
// Input: a kind byte, then the answer's bytes.
#include "Platform/GameService/GameServiceAnswers.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Platform/GameCenter/GameCenterAchievements.h"
#include "Runtime/Platform/GameCenter/GameCenterCallbacks.h"
#include "Runtime/Platform/GameCenter/GameCenterLocalPlayer.h"
#include "Runtime/Platform/GameCenter/GameServiceBackend.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptAPI/Engine/SocialPlatforms/GameCenterPlatform.h"
#include "ScriptAPI/Engine/SocialPlatforms/Social.h"
#include "fuzz/FuzzManagedHeap.h"
#include "fuzz/FuzzRecordStream.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using GameCenter = VorlaEngine::SocialPlatforms::GameCenter::GameCenterPlatform;

// The input's first byte, modulo kKinds, picks the kind, so a new or moved entry changes what
// stored inputs mean. The switches below handle one kind each in their default branch: the photo
// in ReadAlone and Refused, the scores in DeliverToScripts. A new kind would land there unless it
// gets a case.
enum Kind
{
    kPlayer,
    kFriends,
    kPlayers,
    kDescriptions,
    kAchievements,
    kScores,
    kPhoto,
    kKinds
};

// Uses abort, so the checks also hold in builds where assertions are compiled out.
void Check(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

// What was logged since DeliverToScripts last cleared it.
std::string g_Console;

// Keeps at most 511 characters of a line and takes no more lines once 4096 characters are held.
// The last line may go past that mark, so the text ends at 4606 characters at most (4095 + 511).
// Logged can only find what came in before that.
bool KeepConsole(int, const char* format, va_list args)
{
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    if (g_Console.size() < 4096)
    {
        g_Console += line;
    }
    return true;
}

bool Logged(const char* text)
{
    return g_Console.find(text) != std::string::npos;
}

// The list starts with one default element as a marker. A refused answer must leave that one
// element and give an error text. An accepted one must stay within kMaxEntries and leave the error
// empty.
template <class T, class Reader>
void ReadList(std::string_view answer, Reader read)
{
    std::vector<T> kept(1);
    std::string error;
    if (read(answer, kept, error))
    {
        Check(kept.size() <= GameService::kMaxEntries && error.empty());
    }
    else
    {
        Check(kept.size() == 1 && !error.empty());
    }
}

// Calls just the one reader, with no service, script or callback queue involved, so a failure here
// points at the reader itself.
void ReadAlone(Kind kind, std::string_view answer)
{
    std::string error;
    switch (kind)
    {
        case kPlayer:
        {
            GameService::PlayerAnswer player;
            // A marker: a refused answer must not have written to the player, not even in part.
            player.alias = "kept";
            if (!GameService::ReadPlayer(answer, player, error))
            {
                Check(player.alias == "kept" && !error.empty());
            }
            break;
        }
        case kFriends:
            ReadList<EngineString>(answer, &GameService::ReadFriendIDs);
            break;
        case kPlayers:
            ReadList<GameServicePlayer>(answer, &GameService::ReadPlayers);
            break;
        case kDescriptions:
            ReadList<GameServiceDescription>(answer, &GameService::ReadDescriptions);
            break;
        case kAchievements:
            ReadList<GameServiceAchievement>(answer, &GameService::ReadAchievements);
            break;
        case kScores:
        {
            GameServiceBoard board;
            // The same marker for the board, whose title must survive a refused answer.
            board.title = "kept";
            if (GameService::ReadBoard(answer, board, error))
            {
                Check(board.scores.size() <= GameService::kMaxEntries);
            }
            else
            {
                Check(board.title == "kept" && !error.empty());
            }
            break;
        }
        default:
        {
            // Three bytes stand for an image held before. A refused answer must leave their number
            // as it was, and an accepted one must keep to the byte limit.
            std::vector<uint8_t> image(3, 7);
            if (GameService::ReadImage(answer, image, error))
            {
                Check(image.size() <= GameService::kMaxImageBytes);
            }
            else
            {
                Check(image.size() == 3);
            }
            break;
        }
    }
}

// The service as the client makes it of its peer: the fuzzed kind's answer goes through that kind's
// reader, every other operation answers a small fixed result. Answers come on the calling (main)
// thread, as a peer on the same thread would give them.
class FuzzedService final : public GameServiceBackend
{
public:
    Kind kind = kPlayer;
    // Borrowed from the input's bytes, so it is valid only while that input runs. DeliverToScripts
    // sets it anew before it starts any load.
    std::string_view answer;
    bool signedIn = false;
    // How many players the friends and users loads hand on, so a large answer stays quick.
    static constexpr size_t kHandedOn = 16;

    // Returns false without touching done when another kind is being fuzzed, and the caller then
    // gives its fixed reply. Otherwise the answer goes on to DeliverAnswer together with done, so
    // a load must not call done itself after true. The empty first argument says that the service
    // reported no error, which leaves the reader as the one to refuse.
    template <class T, class Reader>
    bool Answers(Kind of, Reader read, const std::function<void(GameServiceError, T)>& done)
    {
        if (kind != of)
        {
            return false;
        }
        GameService::DeliverAnswer<T>(std::nullopt, answer, read, done);
        return true;
    }

    void Authenticate(std::function<void()> done) override
    {
        GameService::PlayerAnswer player;
        std::string error;
        // For the player kind, signing in takes both an answer that reads and its authenticated
        // flag. With every other kind it succeeds, so the photo kind gets past the sign-in to its
        // image. The error text is dropped, and done runs in either case.
        signedIn = kind == kPlayer ? GameService::ReadPlayer(answer, player, error) && player.authenticated : true;
        done();
    }

    bool IsAuthenticated() const override { return signedIn; }

    // The player answer decides only signedIn. The alias, the id and the age answer stay fixed
    // whatever it says.
    EngineString GetAlias() const override { return "Fuzz"; }

    EngineString GetPlayerID() const override { return "G:fuzz"; }

    bool IsUnderage() const override { return false; }

    void LoadFriendIDs(std::function<void(GameServiceError, std::vector<EngineString>)> done) override
    {
        // Spelled out as a std::function because Answers deduces T from that type, which it could
        // not do from a bare lambda.
        std::function<void(GameServiceError, std::vector<EngineString>)> trimmed =
            [done](GameServiceError error, std::vector<EngineString> ids)
        {
            // The minimum lets resize only shorten the list: 40 ids become 16, while 5 stay 5. A
            // plain resize to 16 would pad a short list with empty ids.
            ids.resize(std::min(ids.size(), kHandedOn));
            done(error, std::move(ids));
        };
        if (!Answers(kFriends, &GameService::ReadFriendIDs, trimmed))
        {
            done(std::nullopt, {"G:1", "G:2"});
        }
    }

    void LoadPlayers(const std::vector<EngineString>& ids,
                     std::function<void(GameServiceError, std::vector<GameServicePlayer>)> done) override
    {
        std::function<void(GameServiceError, std::vector<GameServicePlayer>)> trimmed =
            [done](GameServiceError error, std::vector<GameServicePlayer> players)
        {
            players.resize(std::min(players.size(), kHandedOn));
            done(error, std::move(players));
        };
        if (!Answers(kPlayers, &GameService::ReadPlayers, trimmed))
        {
            std::vector<GameServicePlayer> players;
            // Gives one player for each id asked for, so the reply always matches the request in
            // length and order.
            for (const EngineString& id : ids)
            {
                players.push_back({id, "Friend", true});
            }
            done(std::nullopt, players);
        }
    }

    void LoadPhoto(const EngineString&, std::function<void(GameServiceError, std::vector<uint8_t>)> done) override
    {
        // Passed on uncut, as the reader already limits an image's bytes. For other kinds the load
        // fails with an error text, which is not the same as an empty image.
        if (!Answers(kPhoto, &GameService::ReadImage, done))
        {
            done(EngineString("no photo"), {});
        }
    }

    void LoadDescriptions(std::function<void(GameServiceError, std::vector<GameServiceDescription>)> done) override
    {
        std::function<void(GameServiceError, std::vector<GameServiceDescription>)> trimmed =
            [done](GameServiceError error, std::vector<GameServiceDescription> descriptions)
        {
            descriptions.resize(std::min(descriptions.size(), kHandedOn));
            done(error, std::move(descriptions));
        };
        if (!Answers(kDescriptions, &GameService::ReadDescriptions, trimmed))
        {
            // An empty list without an error, so this counts as a load that succeeded and found
            // nothing.
            done(std::nullopt, {});
        }
    }

    void LoadDescriptionImage(const EngineString&,
                              std::function<void(GameServiceError, std::vector<uint8_t>)> done) override
    {
        // Fails for every kind, so descriptions are only ever handled without an image of their
        // own.
        done(EngineString("no image"), {});
    }

    void LoadAchievements(std::function<void(GameServiceError, std::vector<GameServiceAchievement>)> done) override
    {
        // Not cut to kHandedOn like the other lists: DeliverToScripts compares the cache with
        // kMaxEntries, and a list of at most 16 would tell that check little.
        if (!Answers(kAchievements, &GameService::ReadAchievements, done))
        {
            done(std::nullopt, {});
        }
    }

    void ReportAchievement(const GameServiceAchievement&, bool, std::function<void(GameServiceError)> done) override
    {
        // Succeeds before the call returns, as the reset and the score report below do.
        done(std::nullopt);
    }

    void ResetAchievements(std::function<void(GameServiceError)> done) override { done(std::nullopt); }

    void ReportScore(const EngineString&, int64_t, std::function<void(GameServiceError)> done) override
    {
        done(std::nullopt);
    }

    void LoadScores(const GameServiceScoreQuery&, std::function<void(GameServiceError, GameServiceBoard)> done) override
    {
        std::function<void(GameServiceError, GameServiceBoard)> trimmed =
            [done](GameServiceError error, GameServiceBoard board)
        {
            // Only the scores are cut. The board's other fields go on as they were read.
            board.scores.resize(std::min(board.scores.size(), kHandedOn));
            done(error, std::move(board));
        };
        if (!Answers(kScores, &GameService::ReadBoard, trimmed))
        {
            done(std::nullopt, {});
        }
    }

    // No view is opened. Both view calls report at once that the user has finished.
    void ShowAchievementsView(std::function<void()> finished) override { finished(); }

    void ShowLeaderboardView(const EngineString*, int32_t, std::function<void()> finished) override { finished(); }
};

// Made once at start-up and kept for the whole run. The same object is installed as the backend,
// so DeliverToScripts changes what the service answers by writing its fields.
FuzzedService* g_Service = nullptr;
std::unique_ptr<ScriptingManager> g_Manager;

// Runs the kind's reader once more on throwaway results, to know beforehand whether the delivery
// has to take the error path. This relies on a reader giving the same verdict each time for the
// same bytes.
bool Refused(Kind kind, std::string_view answer)
{
    std::string error;
    switch (kind)
    {
        case kPlayer:
        {
            GameService::PlayerAnswer player;
            return !GameService::ReadPlayer(answer, player, error);
        }
        case kFriends:
        {
            std::vector<EngineString> ids;
            return !GameService::ReadFriendIDs(answer, ids, error);
        }
        case kPlayers:
        {
            std::vector<GameServicePlayer> players;
            return !GameService::ReadPlayers(answer, players, error);
        }
        case kDescriptions:
        {
            std::vector<GameServiceDescription> descriptions;
            return !GameService::ReadDescriptions(answer, descriptions, error);
        }
        case kAchievements:
        {
            std::vector<GameServiceAchievement> achievements;
            return !GameService::ReadAchievements(answer, achievements, error);
        }
        case kScores:
        {
            GameServiceBoard board;
            return !GameService::ReadBoard(answer, board, error);
        }
        default:
        {
            std::vector<uint8_t> image;
            return !GameService::ReadImage(answer, image, error);
        }
    }
}

void Drain()
{
    // Several rounds, so that a callback which queues another one still sees it run. Whatever is
    // left after the fourth is dropped and cannot reach the next input.
    for (int frame = 0; frame < 4; ++frame)
    {
        ProcessGameCenterCallbackQueue();
    }
    ClearGameCenterCallbackQueue();
}

// Points the service at the answer, works out whether it will be refused, starts the matching load
// and checks the outcome. The service answers on the calling thread, so the checks can follow the
// load directly. The queued callbacks run after them, in Drain.
void DeliverToScripts(Kind kind, std::string_view answer)
{
    VorlaEngine::SocialPlatforms::GameCenter::GcLeaderboard* board = nullptr;
    g_Service->kind = kind;
    g_Service->answer = answer;
    // The player and photo kinds start signed out, because their path goes through Authenticate.
    // The other kinds need a signed-in player from the start.
    g_Service->signedIn = kind != kPlayer && kind != kPhoto;
    // Without this, a line logged for an earlier input could satisfy the checks below.
    g_Console.clear();
    const bool refused = Refused(kind, answer);
    switch (kind)
    {
        case kPlayer:
        case kPhoto:
            // Both kinds take this path. For the player kind the sign-in is fuzzed and the photo
            // load fails; for the photo kind the sign-in succeeds and the image is fuzzed.
            GameCenterLocalPlayer::Get().Authenticate();
            GameCenterLocalPlayer::Get().GetUserImage();
            break;
        case kFriends:
        {
            auto* before = GameCenter::s_friends;
            GameCenterLocalPlayer::Get().LoadFriends();
            // Compares the pointers: after a refused answer the very same object must still be in
            // place, not an equal copy.
            Check(!refused || GameCenter::s_friends == before);
            break;
        }
        case kPlayers:
        {
            auto* before = GameCenter::s_users;
            // The request always names the same two players, whatever ids the answer holds.
            PlayerWrapper::LoadUsers({"G:1", "G:2"}, false);
            Check(!refused || GameCenter::s_users == before);
            break;
        }
        case kDescriptions:
            AchievementWrapper::LoadAchievementDescriptions();
            Check(!refused || Logged("Failed to load achievement descriptions"));
            break;
        case kAchievements:
        {
            // The cache may still hold entries from an earlier input, so the count is compared
            // with this value and not with zero.
            const size_t cached = GetGameCenterAchievementCacheCount();
            AchievementWrapper::LoadAchievements();
            Check(!refused ||
                  (GetGameCenterAchievementCacheCount() == cached && Logged("Failed to load achievements")));
            // Holds for accepted and refused answers alike.
            Check(GetGameCenterAchievementCacheCount() <= GameService::kMaxEntries);
            // Reports on whatever cache the load has just left, with an id that the answer may or
            // may not have named.
            AchievementWrapper::ReportProgress(50.0, "fuzz");
            break;
        }
        default:
        {
            // The same answer is used twice: first for the top score, then for a leaderboard
            // object's own score load.
            LoadGameCenterTopScore("best");
            Check(!refused || Logged("Failed to load scores"));
            board = VorlaEngine::SocialPlatforms::GameCenter::GcLeaderboard::New(
                VorlaEngine::SocialPlatforms::Impl::Leaderboard::New());
            board->Internal_LoadScores(Managed::NewString("best"), 1, 10, 0, 2);
            break;
        }
    }
    // Must come before the board is disposed of, since callbacks still in the queue may belong to
    // its load.
    Drain();
    if (board != nullptr)
    {
        board->Dispose();
    }
    // The photos, placeholders and images go with the input, as their script wrappers will.
    std::vector<Object*> textures;
    // The list is complete before the first deletion, so nothing is deleted during the search. It
    // is not limited to this input's textures, so no code here may hold on to a Texture2D from one
    // input to the next.
    FindObjectsOfClass(Texture2D::kClassID, &textures, false);
    for (Object* texture : textures)
    {
        DeleteObjectNow(texture);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SkipPerInputLeakScans(argc, argv);
    StartFuzzRecordEngine();
    SetConsoleHook(&KeepConsole);
    auto* device = new TestGfxDevice();
    // A recorded call log would grow with every input of the run.
    device->SetCallLogging(false);
    SetGfxDevice(device);
    GetGraphicsCaps() = MakeTestGfxDeviceCaps();
    const char* domainArgs[] = {""};
    // Without the script domain nothing below can work, so start-up reports failure and no input
    // is run.
    if (!CreateScriptingRootDomain("Managed", "Managed", 1, domainArgs))
    {
        return 1;
    }
    g_Manager = std::make_unique<ScriptingManager>(GetEngineClassRegistryView());
    g_Manager->GetCommonClasses().Init();
    g_Manager->RebuildClassIDToScriptingClass();
    InstallScriptingBridgeHooks();
    // Never deleted: the backend registration and g_Service both point to it until the process
    // ends.
    g_Service = new FuzzedService;
    SetGameServiceBackend(g_Service);
    // Comes after the backend is installed, so anything this first use asks of the service reaches
    // g_Service.
    VorlaEngine::SocialPlatforms::ActivePlatform::get_Instance()->get_localUser();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    // There are seven kinds, so a first byte of 9 gives 2, the players.
    const auto kind = static_cast<Kind>(data[0] % kKinds);
    // Carries its own length, so zero bytes inside the answer count as data. An input of one byte
    // gives an empty answer, which is still read and delivered.
    const std::string_view answer(reinterpret_cast<const char*>(data) + 1, size - 1);
    ReadAlone(kind, answer);
    DeliverToScripts(kind, answer);
    CollectManagedGarbageEvery(64);
    return 0;
}
