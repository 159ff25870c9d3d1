// The shell's start-up and frame driver, run through the game's harness: screen areas, bring-up,
// the logo and load-state timeline, the records' migration and the per-state dispatch.
#include "Game/SpriteBatch/Content/AssetStreamer.h"
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/ClearSprites.h"
#include "Game/SpriteBatch/Drawing/GameExecutionOrder.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/DropDownBox.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MKOptionsPC.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Menus/ScrollBar.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/Simulation/FluidManager.h"
#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Platform/InputFeed.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
using Game::GameState;
using Game::LoadState;
using Game::MKMain;
using GameTesting::HarnessScreen;

// The fixtures derived from this class differ in how the shell comes about: the harness's XNAGame
// adds it, BringUp adds it as a component, or NewShell makes it with no frame run.
class ShellHarness : public GameTesting::GameHarness
{
protected:
    // Runs frames until the predicate holds; the number of frames run, or -1 past the limit.
    template <class Predicate>
    int32_t FramesUntil(Predicate done, int32_t limit)
    {
        // Counting starts at 1 and the predicate is tested after a frame, so a condition that
        // already holds still costs one frame and returns 1. The -1 on a timeout fails both the
        // "greater than 0" and the "at least 0" checks of the callers.
        for (int32_t frame = 1; frame <= limit; ++frame)
        {
            RunFrames(1);
            if (done())
            {
                return frame;
            }
        }
        return -1;
    }

    // A shell made by hand, as a record-only object: enough for the migration and the areas.
    MKMain* NewShell()
    {
        // Allocation and construction are separate steps here, so both calls are needed. The tests
        // that use this shell read the static PlayerInfo and PlayerOptions after it has returned.
        auto* shell = reinterpret_cast<MKMain*>(Managed::NewObject(Managed::ClassOf<MKMain>()));
        MKMain::Construct(shell);
        return shell;
    }
};

class ShellWithoutBringUp : public ShellHarness
{
protected:
    // gtest runs a fixture's constructor before SetUp, so the setting is in place before any of
    // the harness's set-up code runs. The other fixtures here change their settings the same way.
    ShellWithoutBringUp() { m_Settings.addXNAGame = false; }
};

TEST_F(ShellWithoutBringUp, ScreenAreasFollowTheAspectInFloatingPointAndIgnoreAnEmptyScreen)
{
    struct Case
    {
        int32_t width;
        int32_t height;
        VorlaEngine::Rect screen;
        VorlaEngine::Rect safe;
    };

    // The width is 1280 in each row and the height follows the aspect: 1280 * 768 / 1024 = 960,
    // and 1280 * 640 / 960 = 853.3, expected as 853. The safe area is nine tenths of the screen,
    // 1152 of 1280 and 648 of 720. The 43.5 in the last row is a half pixel that whole-number
    // arithmetic would lose.
    const Case cases[] = {
        {1920, 1080, {0, 0, 1280, 720}, {64, 36, 1152, 648}},
        {1024, 768, {0, 0, 1280, 960}, {64, 48, 1152, 864}},
        {960, 640, {0, 0, 1280, 853}, {64, 43.5f, 1152, 767}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        MKMain::SetScreenAreas(c.width, c.height);
        EXPECT_EQ(MKMain::SCREENAREA, c.screen);
        EXPECT_EQ(MKMain::TITLESAFEAREA, c.safe);
    }
    // The last row left areas 853 high. Setting a known 1280 x 720 first means that a change made
    // by either of the next two calls would show in the final check.
    MKMain::SetScreenAreas(1920, 1080);
    MKMain::SetScreenAreas(1920, 0);
    MKMain::SetScreenAreas(0, 1080);
    EXPECT_EQ(MKMain::SCREENAREA, VorlaEngine::Rect(0, 0, 1280, 720)) << "a side of 0 keeps the last areas";

    // The adjust area is expected to follow the harness's screen in device pixels, not the
    // 1280-wide design areas that SetScreenAreas last stored.
    HarnessScreen::width = 2048;
    HarnessScreen::height = 1152;
    EXPECT_EQ(MKMain::get_ADJUSTAREA(), VorlaEngine::Rect(0, 0, 2048, 1152));
}

// The record is filled with lists and arrays shorter than the migration leaves them, so one call
// shows the padding, the values kept through it and the totals computed from the result.
TEST_F(ShellWithoutBringUp, MigrationPadsShortListsBeforeReadingThemAndClampsTheSensitivity)
{
    MKMain* shell = NewShell();
    Game::PlayerStoredInfo* info = MKMain::PlayerInfo;
    ASSERT_NE(info, nullptr);
    const Managed::CorlibClasses& corlib = Managed::GetCorlib();
    // Twenty flags with just the last one set: after the array grows to 24, index 19 shows that
    // the old flags were carried over and index 20 that the added ones start out false.
    auto* unlocked = reinterpret_cast<Managed::ArrayOf<bool>*>(Managed::NewArray(corlib.boolean, 20));
    (*unlocked)[19] = true;
    info->SpecialUnlocked = unlocked;
    // Four zeros, too few for the eight power-ups. The expected table below starts 1, 3, 3, 2, so
    // the short array's own entries are replaced too, not just extended.
    info->MP_Powerups = reinterpret_cast<Managed::ArrayOf<int32_t>*>(Managed::NewArray(corlib.int32, 4));
    // 3 + 4 + 5 = 12 critters saved. The 57 entries the migration adds to reach 60 must be zeros
    // for this sum to stay 12.
    info->PlayerBestResults->Add(3);
    info->PlayerBestResults->Add(4);
    info->PlayerBestResults->Add(5);
    // One stored score, so the second is one the migration has to add. That added default is what
    // the check on the saws' time below depends on.
    info->SpecialScores->Add(Managed::NewString("12"));
    MKMain::PlayerOptions->MouseSensitivity = 10.0f;
    // The options are read again from the (absent) file during the migration; a stored 10 too is clamped.
    shell->MigrateRecords();

    ASSERT_EQ(info->SpecialUnlocked->Length(), 24);
    EXPECT_TRUE((*info->SpecialUnlocked)[19]);
    EXPECT_FALSE((*info->SpecialUnlocked)[20]);
    // At most 8, not exactly 8: the options read again during the migration may replace the 10
    // with a value already below the limit.
    EXPECT_LE(MKMain::PlayerOptions->MouseSensitivity, 8.0f);
    EXPECT_EQ(info->PlayerBestResults->Count(), 60);
    // This compares the list pointers, not their contents. With one shared list, a result written
    // through the shell is also in the record.
    EXPECT_EQ(MKMain::PlayerBestResults, info->PlayerBestResults) << "the shell shares the record's list";
    EXPECT_EQ(MKMain::get_PlayerCrittersSaved(), 12);
    EXPECT_EQ(Managed::ToUtf8(MKMain::strPlayerCrittersSaved), "12");
    EXPECT_EQ(info->SpecialScores->Count(), 6);
    EXPECT_EQ(info->Special_SawsSeconds, 99999) << "a default second score resets the saws' time";
    ASSERT_EQ(info->MP_Powerups->Length(), 8);
    const int32_t powerups[] = {1, 3, 3, 2, 3, 2, 3, 2};
    for (int32_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ((*info->MP_Powerups)[i], powerups[i]) << i;
    }
    EXPECT_TRUE(info->MP_ChangedSettings);
}

TEST_F(ShellWithoutBringUp, EmptyBestResultsBecomeSixtyZerosAndSaveNoCritters)
{
    MKMain* shell = NewShell();
    shell->MigrateRecords();
    ASSERT_EQ(MKMain::PlayerInfo->PlayerBestResults->Count(), 60);
    EXPECT_EQ(MKMain::get_PlayerCrittersSaved(), 0);
}

// The three messages cover the cases that matter: visible, visible but persistent, and already
// hidden. A state change marks the first alone. No frame is run, so all the effects checked here
// come from set_GameState itself.
TEST_F(ShellWithoutBringUp, GameStateChangesMarkShownMessagesAndDropTheLevelOutsidePlay)
{
    auto* shown = Game::Message::New();
    shown->Visible = true;
    auto* kept = Game::Message::New();
    kept->Visible = true;
    kept->Persistent = true;
    auto* hidden = Game::Message::New();
    hidden->Visible = false;
    for (Game::Message* message : {shown, kept, hidden})
    {
        Game::MKHUD::get_MessageList()->Add(message);
    }
    // A single result makes the text list easy to check: the state change rebuilds
    // strPlayerBestResults from the numbers, turning the one 7 into the one string "7".
    MKMain::PlayerBestResults = Managed::NewList<int32_t>();
    MKMain::PlayerBestResults->Add(7);
    MKMain::set_GameState(GameState::Options);
    EXPECT_EQ(MKMain::get_GameState(), GameState::Options);
    EXPECT_TRUE(shown->ResetVisibility);
    EXPECT_FALSE(kept->ResetVisibility);
    EXPECT_FALSE(hidden->ResetVisibility);
    ASSERT_EQ(MKMain::strPlayerBestResults->Count(), 1);
    EXPECT_EQ(Managed::ToUtf8((*MKMain::strPlayerBestResults)[0]), "7");
}

// Start-up under both values of the mobile switch: the shell's desktop paths hold either way.
class ShellBringUp : public ShellHarness, public testing::WithParamInterface<bool>
{
protected:
    ShellBringUp() { m_Settings.isMobile = GetParam(); }
};

TEST_P(ShellBringUp, XNAGameAddsTheShellAndStartUpRunsToTheMainMenu)
{
    // After the first frame the shell exists with its platform values and input manager, while the
    // game state is still Setup. The HUD and the fonts are checked after the second frame, when
    // the shell's Start has run.
    RunFrames(1);
    ASSERT_NE(Game::XNAGame::Instance, nullptr);
    EXPECT_EQ(GetApplicationTargetFrameRate(), 60);
    ASSERT_NE(MKMain::Instance, nullptr);
    EXPECT_TRUE(MKMain::IsOnPC);
    EXPECT_EQ(MKMain::GameType, Game::GameType::PC_Brackle);
    EXPECT_EQ(MKMain::get_GameState(), GameState::Setup);
    EXPECT_NE(MKMain::InputManager, nullptr);
    RunFrames(1);
    ASSERT_NE(MKMain::MKHUD, nullptr) << "Start adds the HUD";
    ASSERT_EQ(MKMain::FontList->Count(), 6);
    ASSERT_EQ(MKMain::FontListB->Count(), 6);
    EXPECT_NE(MKMain::Font36, nullptr);
    // Two frames at 60 a second come to about 0.03 seconds, so the clock can stand at 0.67 here
    // only because the wait moved it forward.
    EXPECT_GE(Clock().Now(), 0.67) << "the audio wait jumps the stepped clock";

    // 600 frames are ten seconds at 60 a second, enough for the unskipped logos, after which
    // storage is requested at about six seconds. The second wait below counts its own 600 frames
    // from there.
    const int32_t storageFrame = FramesUntil([] { return MKMain::LoadState != LoadState::GetPlayer; }, 600);
    ASSERT_GT(storageFrame, 0);
    EXPECT_EQ(MKMain::Instance->LogoStage, 3);
    const int32_t ready = FramesUntil([] { return MKMain::get_GameState() == GameState::MainMenu; }, 600);
    ASSERT_GT(ready, 0);
    EXPECT_EQ(MKMain::LoadState, LoadState::Ready);
    EXPECT_FALSE(MKMain::Instance->msgLoading->Visible);
    EXPECT_EQ(MKMain::PlayerInfo->PlayerBestResults->Count(), 60);
}

TEST_P(ShellBringUp, TheShellHUDAndInputManagerJoinXNAGamesObjectInAFixedUpdateOrder)
{
    // Two frames, because the HUD is added by the shell's Start, and the component list below must
    // already contain it.
    RunFrames(2);
    ASSERT_NE(Game::XNAGame::Instance, nullptr);
    // The script-side game object is resolved to the engine's native one, because the component
    // list and the scripts' execution orders are read from the native side. An object that does
    // not resolve gives null and fails the next check.
    auto* object = dynamic_cast<Vorla::GameObject*>(
        ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(Game::XNAGame::Instance->get_gameObject())));
    ASSERT_NE(object, nullptr);
    std::vector<std::string> names;
    std::vector<int32_t> orders;
    for (size_t i = 0; i < object->GetComponentCount(); ++i)
    {
        auto* behaviour = dynamic_cast<::MonoBehaviour*>(object->GetComponentAtIndex(i));
        // Components that are not scripts, and behaviours without a script, are passed over. A
        // name and its order are pushed together, so the same index in both vectors means the same
        // script in the last loop.
        if (behaviour != nullptr && behaviour->GetScript() != nullptr)
        {
            names.push_back(GetScriptingClassName(behaviour->GetScript()->GetClass()));
            orders.push_back(behaviour->GetScript()->GetExecutionOrder());
        }
    }
    // The game's systems share XNAGame's object; the shell's three come after it in this order.
    const auto at = std::find(names.begin(), names.end(), "MKMain");
    ASSERT_NE(at, names.end()) << testing::PrintToString(names);
    // The comparison runs from MKMain to the end of the list, so it fails on a wrong order and
    // also on any further script added after the three.
    const std::vector<std::string> added(at, names.end());
    EXPECT_EQ(added, (std::vector<std::string>{"MKMain", "InputManager", "MKHUD"}));
    // Update order by execution order: the pool's clear, the cover, the shell, the HUD, then the input
    // manager, which writes the state the HUD compares with on the next frame.
    const char* const updateOrder[] = {"ClearSprites", "Transition", "MKMain", "MKHUD", "InputManager"};
    // Neighbours are compared pair by pair from index 1, which is enough to prove the whole chain.
    // Component order and update order differ on purpose in this check: MKHUD is the last
    // component added, yet it updates before InputManager.
    for (size_t i = 1; i < std::size(updateOrder); ++i)
    {
        EXPECT_LT(Game::GameExecutionOrderOf(updateOrder[i - 1]), Game::GameExecutionOrderOf(updateOrder[i]))
            << updateOrder[i];
    }
    // Ties the order held by the script on the object to the game's own table, so the chain
    // checked above is the one the engine's scripts really carry.
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(orders[i], Game::GameExecutionOrderOf(names[i].c_str())) << names[i];
    }
}

// testing::Bool() yields false and true, so both bring-up tests run twice, once for each value of
// the mobile switch.
INSTANTIATE_TEST_SUITE_P(MobileSwitch, ShellBringUp, testing::Bool());

class ShellTimeline : public ShellHarness
{
protected:
    ShellTimeline() { m_Settings.addXNAGame = false; }

    // The shell and the game's input manager on an object of their own, as XNAGame's Start adds them,
    // then frames to the shell's first Update, after which its timers start.
    void BringUp()
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("Game", "Transform", nullptr);
        for (Managed::Class* klass : {Managed::ClassOf<MKMain>(), Managed::ClassOf<Game::InputManager>()})
        {
            EngineString error;
            // gtest's fatal assertions return from the function they stand in and need it to
            // return void, which is why this helper hands its results on through the statics and a
            // field.
            ASSERT_NE(AddComponentWithRequirements(object, ::MonoBehaviour::kClassID,
                                                   reinterpret_cast<ScriptingClassPtr>(klass), error),
                      nullptr)
                << error.c_str();
        }
        // The second frame is needed for the shell's Start, which adds the HUD checked two lines
        // below.
        RunFrames(2);
        ASSERT_NE(MKMain::Instance, nullptr);
        ASSERT_NE(MKMain::MKHUD, nullptr);
        m_Start = MKMain::Instance->LogoTimer;
    }

    float m_Start = 0.0f;
};

TEST_F(ShellTimeline, UnskippedLogosRequestStorageAfterSixSecondsAndLoadOnceTheCaptionShowedASecond)
{
    BringUp();
    ASSERT_NE(Game::AssetStreamer::Instance, nullptr);
    ASSERT_FALSE(Game::AssetStreamer::Instance->UseStreamingAssets) << "the synchronous bulk load";
    MKMain* shell = MKMain::Instance;
    // -1 stands for "not seen yet". Each moment is stored the first time its condition holds and
    // is left alone afterwards, so all three can be taken from one run.
    double requested = -1.0;
    double migrated = -1.0;
    double logosDone = -1.0;
    // Time is measured from here and not from zero, because start-up has already moved the clock
    // forward by its audio wait.
    double begun = Clock().Now();
    // Stops once both the migration and the end of the logos have been seen. The 900 frames,
    // fifteen seconds at 60 a second, keep a stalled start-up from hanging the test.
    for (int32_t frame = 0; frame < 900 && (migrated < 0.0 || logosDone < 0.0); ++frame)
    {
        RunFrames(1);
        const double now = Clock().Now() - begun;
        if (requested < 0.0 && MKMain::LoadState != LoadState::GetPlayer)
        {
            requested = now;
        }
        if (logosDone < 0.0 && shell->LogoStage == 5)
        {
            logosDone = now;
        }
        // BriefPause is the state that follows the load and the migration, so the first frame that
        // shows it is the frame in which both finished.
        if (migrated < 0.0 && MKMain::LoadState == LoadState::BriefPause)
        {
            migrated = now;
            EXPECT_TRUE(shell->startedBulkLoad);
            EXPECT_GE(shell->loadingTimer, 1.0f);
            // The upper bound is 1.025 seconds, one and a half frames past the second. Had the
            // migration waited for another frame or two after the load, the timer would have run
            // beyond it.
            EXPECT_LT(shell->loadingTimer, 1.0f + 1.5f / 60.0f) << "load and migration in the same frame";
        }
    }
    // The state is sampled at frame ends, so a moment can be seen late. The tolerance of two and a
    // half frames is about 0.042 seconds.
    EXPECT_NEAR(requested, 6.0, 2.5 / 60.0);
    EXPECT_NEAR(logosDone, 7.32, 2.5 / 60.0);
    EXPECT_GT(migrated, requested);
}

// The shell's start sets the menu song on its source through the audio calls the player has.
TEST_F(ShellTimeline, TheMenuSongIsSetOnItsLoopingSourceAtStart)
{
    // The song is set during start-up, so the whole bring-up runs inside the capture. A missing
    // engine call would appear in the reports as text, which is why the test searches them instead
    // of catching an exception.
    const std::string reports = CaptureReports([&] { BringUp(); });
    EXPECT_EQ(reports.find("MissingMethodException"), std::string::npos) << reports;
    Game::AudioManager* audio = MKMain::Audio;
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(audio->sngMenu, nullptr) << "the content bundles hold the menu song";
    ASSERT_NE(audio->sngMenuSE, nullptr);
    EXPECT_EQ(audio->sngMenuSE->get_clip(), audio->sngMenu);
    EXPECT_TRUE(audio->sngMenuSE->get_loop());
}

TEST_F(ShellTimeline, AKeyDuringTheLogosSkipsThemAndStorageIsRequestedTheNextFrame)
{
    BringUp();
    RunFrames(10);
    // The key goes down before the frame and up after it, so exactly one frame runs with the key
    // held.
    FeedKey(int32_t('a'), true, u'a');
    RunFrames(1);
    FeedKey(int32_t('a'), false, u'a');
    // The skip moves the logo stage to its last value in the key's own frame, while the load state
    // has not moved yet. It then advances one step in each of the next two frames.
    EXPECT_EQ(MKMain::Instance->LogoStage, 5);
    EXPECT_EQ(MKMain::LoadState, LoadState::GetPlayer);
    RunFrames(1);
    EXPECT_EQ(MKMain::LoadState, LoadState::AcquireStorage);
    RunFrames(1);
    EXPECT_EQ(MKMain::LoadState, LoadState::InitialLoad) << "the storage handler answers on its next update";
}

TEST_F(ShellTimeline, TheMigrationShowsTheStoredSettingsOnTheOptionsScreenWithinItsControls)
{
    BringUp();
    FeedKey(int32_t('a'), true, u'a');
    RunFrames(1);
    FeedKey(int32_t('a'), false, u'a');
    // Waits for the state just before the load, so the values written below are in the record when
    // the migration copies them to the screen's controls.
    ASSERT_GE(FramesUntil([] { return MKMain::LoadState == LoadState::InitialLoad; }, 20), 0);
    // Read from the player's files, so anything may stand here.
    MKMain::PlayerOptions->MouseSensitivity = 10.0f;
    Game::PlayerStoredInfo* info = MKMain::PlayerInfo;
    // One sound volume lies within its bar's range, and the others lie outside: 99 above the
    // maximum, -4 below the minimum. The 40 for Invert is past the end of its drop-down list,
    // which must then show its last entry.
    info->VolumeSoundFX = 3;
    info->VolumeMusic = 99;
    info->VolumeVoice = -4;
    info->Profanity = 1;
    info->Invert = 40;
    // The options screen does not exist until the load makes it, so the controls are read once the
    // state has passed on to BriefPause.
    ASSERT_GE(FramesUntil([] { return MKMain::LoadState == LoadState::BriefPause; }, 200), 0);
    const Game::MKOptionsPC* screen = MKMain::MKOptions;
    ASSERT_NE(screen, nullptr) << "the bulk load makes the options screen";
    EXPECT_EQ(screen->barMouse->get_CurrentValue(), 8) << "a sensitivity of 10 is shown as 8";
    EXPECT_EQ(screen->barSFX->get_CurrentValue(), 3);
    EXPECT_EQ(screen->barMusic->get_CurrentValue(), screen->barMusic->MaxValue);
    EXPECT_EQ(screen->barVoice->get_CurrentValue(), screen->barVoice->MinValue);
    EXPECT_EQ(screen->dropProfanity->get_CurrentSelection(), 1);
    EXPECT_EQ(screen->dropFlick->get_CurrentSelection(), screen->dropFlick->Count() - 1);
}

TEST_F(ShellTimeline, AMalformedOptionsFileGivesDefaultOptionsAndStartUpGoesOn)
{
    // Written before the shell is constructed: the first frame's XNAGame.Start makes it.
    const std::string folder = Managed::ToUtf8(VorlaEngine::Application::get_persistentDataPath());
    // An output file stream does not create missing folders, so the folder has to exist before the
    // file is opened.
    std::filesystem::create_directories(folder);
    // Both elements are left open, which makes the XML malformed. The stream is a temporary that
    // closes at the end of this statement, so the text is on disk before the shell reads it.
    std::ofstream(folder + "/" + Game::StorageNames::kOptionsFile) << "<PlayerOptionsInfo><MouseSensitivity>";
    BringUp();
    ASSERT_NE(MKMain::PlayerOptions, nullptr);
    // Compared with a newly made options record, not with a fixed number, so the test still holds
    // if the default sensitivity is changed.
    EXPECT_EQ(MKMain::PlayerOptions->MouseSensitivity, Game::PlayerOptionsInfo::New()->MouseSensitivity);
    EXPECT_EQ(MKMain::get_GameState(), GameState::Setup);
}

TEST_F(ShellTimeline, ThePointerBecomesDesignPixelsFromTheTop)
{
    HarnessScreen::width = 2560;
    HarnessScreen::height = 1440;
    BringUp();
    // The cursor shows (and so is not locked) on a menu once the play session exists.
    MKMain::MKIngame = Game::MKIngame::New();
    MKMain::set_GameState(GameState::MainMenu);
    // The screen is twice the design size, and the engine measures the pointer from the bottom: x
    // is 1000 / 2 = 500 and y is (1440 - 400) / 2 = 520.
    FeedPointer(Vector2f(1000.0f, 400.0f));
    RunFrames(1);
    EXPECT_EQ(MKMain::MousePoint.x, 500);
    EXPECT_EQ(MKMain::MousePoint.y, 520);
}

// Each row builds one combination of state, session, level and notice, runs a single frame and
// reads the visibility the shell decided on. Many rows differ from another in one condition, so a
// failure points to the rule that broke.
TEST_F(ShellTimeline, TheCursorShowsByTheFirstRuleThatHolds)
{
    // What is on screen in a row. The two special-end values differ in whether the session has a
    // death notice at all: with a hidden one the cursor shows, with none it stays hidden.
    enum class Shown
    {
        Nothing,
        Next,
        Insufficient,
        Box,
        EverythingDied,
        SpecialCompleteWithoutDeathNotice,
        SpecialComplete,
    };

    struct Case
    {
        const char* what;
        GameState state;
        bool session;
        bool switching;
        bool level;
        Shown shown;
        bool debugging;
        bool visible;
    };

    const Case cases[] = {
        {"a menu once the play session exists", GameState::MainMenu, true, false, false, Shown::Nothing, false, true},
        {"a menu before the play session exists", GameState::MainMenu, false, false, false, Shown::Nothing, false,
         false},
        {"a menu while the next level is switched to", GameState::MainMenu, true, true, false, Shown::Nothing, false,
         false},
        {"start-up", GameState::Setup, true, false, false, Shown::Nothing, false, false},
        {"a level in play", GameState::Ingame, true, false, true, Shown::Nothing, false, false},
        {"a level with its next button", GameState::Ingame, true, false, true, Shown::Next, false, true},
        {"a level with its insufficient button", GameState::Ingame, true, false, true, Shown::Insufficient, false,
         true},
        {"a preview with its next button", GameState::Preview, true, false, true, Shown::Next, false, true},
        {"the next button without a level", GameState::Ingame, true, false, false, Shown::Next, false, false},
        {"a box away from the pointer's rest", GameState::Ingame, true, false, false, Shown::Box, false, true},
        {"the everything-died notice", GameState::Ingame, true, false, false, Shown::EverythingDied, false, true},
        {"the special end without the death notice", GameState::Ingame, true, false, false,
         Shown::SpecialCompleteWithoutDeathNotice, false, false},
        {"the special end beside the hidden death notice", GameState::Ingame, true, false, false,
         Shown::SpecialComplete, false, true},
        {"fluid debugging in a level", GameState::Ingame, true, false, true, Shown::Nothing, true, true},
        {"fluid debugging in start-up", GameState::Setup, false, false, false, Shown::Nothing, true, true},
        {"the credits, whatever the rules say", GameState::Credits, true, false, false, Shown::Nothing, false, false},
    };
    BringUp();
    Game::MKIngame* session = Game::MKIngame::New();
    Game::MessageBox* box =
        Game::MessageBox::New(Managed::NewString("box"), MKMain::Font24, Game::MessageBoxPrompt::Okay, 400, 200);
    // The session and the box are shared by all the rows, so a row sets each of their switches,
    // including those it wants off. Otherwise a button shown by one row would still be visible in
    // the next.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MKMain::MKIngame = c.session ? session : nullptr;
        Game::MKIngame::SwitchToNextLevel = c.switching;
        session->btnNext->set_Visible(c.shown == Shown::Next);
        session->btnInsufficient->set_Visible(c.shown == Shown::Insufficient);
        box->set_Visible(c.shown == Shown::Box);
        Game::MKHUD::CurrentMessageBox = c.shown == Shown::Box ? box : nullptr;
        Game::Message* died = Game::Message::New();
        died->Visible = c.shown == Shown::EverythingDied;
        session->msgEverythingDied = c.shown == Shown::SpecialCompleteWithoutDeathNotice ? nullptr : died;
        session->msgSpecialComplete = Game::Message::New();
        session->msgSpecialComplete->Visible =
            c.shown == Shown::SpecialComplete || c.shown == Shown::SpecialCompleteWithoutDeathNotice;
        Game::FluidManager::Debugging = c.debugging;
        // The session's own update stays out of the frame: an open box holds it.
        Game::MKHUD::MessageBoxOpen = true;
        MKMain::set_GameState(c.state);
        // Set after the state, because changing to a menu state clears the current level.
        Game::MKIngame::LevelCurrent = c.level ? Game::Level::New() : nullptr;
        RunFrames(1);
        EXPECT_EQ(MKMain::get_IsMouseVisible(), c.visible);
    }
    // These are statics and would outlive the test, and some of them point at objects made here,
    // so they are put back before it ends.
    Game::FluidManager::Debugging = false;
    Game::MKIngame::SwitchToNextLevel = false;
    Game::MKIngame::LevelCurrent = nullptr;
    Game::MKHUD::CurrentMessageBox = nullptr;
    MKMain::MKIngame = nullptr;
}

TEST_F(ShellTimeline, TheLoadingCaptionIsAPersistentHiddenTextInTheSafeAreasBottomLeftCorner)
{
    BringUp();
    const Game::Message* caption = MKMain::Instance->msgLoading;
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(MKMain::Font36, nullptr);
    EXPECT_EQ(caption->Font, MKMain::Font36);
    EXPECT_EQ(caption->Color, Game::MKHUD::cMaroon);
    EXPECT_EQ(caption->DisplayTime, 0.0f);
    EXPECT_TRUE(caption->Persistent);
    EXPECT_FALSE(caption->Visible) << "until storage is requested";
    // The text is placed by its top edge, so its measured height is taken off the safe area's
    // bottom. On a 16:9 screen that bottom is 36 + 648 = 684 and the left edge is 64.
    const float height = MKMain::Font36->Measurestring(MKMain::Instance->strLoading).y;
    EXPECT_EQ(caption->Position.x, MKMain::TITLESAFEAREA.x());
    EXPECT_FLOAT_EQ(caption->Position.y, MKMain::TITLESAFEAREA.yMax() - height);
    EXPECT_EQ(MKMain::Instance->vecLoading.x, caption->Position.x);
    EXPECT_FLOAT_EQ(MKMain::Instance->vecLoading.y, caption->Position.y);
    // The HUD's list may not have been made yet. A null list holds no caption, so the loop then
    // simply does not run.
    Managed::List<Game::Message*>* listed = Game::MKHUD::MessageList;
    for (int32_t i = 0; listed != nullptr && i < listed->Count(); ++i)
    {
        EXPECT_NE((*listed)[i], caption) << "the HUD's list never times it out";
    }
}

// Records the engine's calls of the given classes' Update and LateUpdate, in order, while it lives:
// each method's invoker is wrapped and put back afterwards.
class CallbackTrace
{
public:
    explicit CallbackTrace(std::initializer_list<Managed::Class*> classes)
    {
        // The invoker is a plain function pointer and cannot carry an object, so the records are
        // static. That allows one trace at a time: a second one made while the first lives would
        // clear its calls and wrap methods that are already wrapped.
        s_Calls.clear();
        for (Managed::Class* klass : classes)
        {
            for (Managed::Method* method : klass->methods)
            {
                // Methods without an invoker are left alone, since Record would have nothing to
                // pass the call on to.
                if ((method->name == "Update" || method->name == "LateUpdate") && method->invoker != nullptr)
                {
                    s_Original[method] = method->invoker;
                    method->invoker = &Record;
                }
            }
        }
    }

    ~CallbackTrace()
    {
        for (const auto& [method, invoker] : s_Original)
        {
            // The keys are const because Record looks methods up by the const pointer it is given.
            // The constructor reached the same methods through non-const pointers, so writing to
            // them here is allowed.
            const_cast<Managed::Method*>(method)->invoker = invoker;
        }
        s_Original.clear();
    }

    CallbackTrace(const CallbackTrace&) = delete;
    CallbackTrace& operator=(const CallbackTrace&) = delete;

    // Hands over the calls and leaves the list empty, so a later Take returns just what came after
    // this one.
    static std::vector<std::string> Take() { return std::exchange(s_Calls, {}); }

private:
    static Managed::Object* Record(const Managed::Method* method, void* target, void* const* args)
    {
        // The name is stored before the call is passed on, so a traced method called from inside
        // another is listed after its caller.
        s_Calls.push_back(method->klass->name + "." + method->name);
        return s_Original.at(method)(method, target, args);
    }

    static inline std::map<const Managed::Method*, Managed::MethodInvoker> s_Original;
    static inline std::vector<std::string> s_Calls;
};

// Swaps the dispatch table's main-menu entry for one that runs `update` and restores it.
class MainMenuEntrySwap
{
public:
    // The table holds plain function pointers, so `update` must be a lambda without captures or an
    // ordinary function.
    explicit MainMenuEntrySwap(void (*update)())
    {
        int32_t count = 0;
        m_Entries = MKMain::ScreenEntries(count);
        // The whole table is copied before any entry is changed, and the destructor copies all of
        // it back, so the swap need not remember which index it replaced.
        m_Saved.assign(m_Entries, m_Entries + count);
        for (int32_t i = 0; i < count; ++i)
        {
            if (m_Entries[i].state == GameState::MainMenu)
            {
                // The new entry is always ready and draws nothing, so the menu's own code stays
                // out of the frame and the given update is all that runs for this state.
                m_Entries[i] = {GameState::MainMenu, [] { return true; }, update,
                                [] {
                                }};
            }
        }
    }

    ~MainMenuEntrySwap() { std::copy(m_Saved.begin(), m_Saved.end(), m_Entries); }

    MainMenuEntrySwap(const MainMenuEntrySwap&) = delete;
    MainMenuEntrySwap& operator=(const MainMenuEntrySwap&) = delete;

private:
    Game::ScreenEntry* m_Entries = nullptr;
    std::vector<Game::ScreenEntry> m_Saved;
};

TEST_F(ShellTimeline, OneFrameUpdatesTheCoverShellHudAndInputInOrderAndTheHudSeesAStateChangedThatFrame)
{
    BringUp();
    MKMain::set_GameState(GameState::MainMenu);
    {
        // A frame in the menu state with nothing done in it: it leaves MKHUD::OldState at
        // MainMenu, the starting point for the change below. The block ends the swap before the
        // next one saves the table.
        MainMenuEntrySwap quiet([] {});
        RunFrames(1);
    }
    ASSERT_EQ(Game::MKHUD::OldState, GameState::MainMenu) << "the input manager keeps the frame's state";
    Game::Message* shown = Game::Message::New();
    shown->Visible = true;
    Game::MKHUD::get_MessageList()->Add(shown);

    // The change of state happens inside the shell's update, in the middle of the frame. It marks
    // the visible message, and the HUD, which updates later, must find the difference from
    // OldState and hide the message in that same frame.
    MainMenuEntrySwap toOptions([] { MKMain::set_GameState(GameState::Options); });
    // Made after the quiet frame, so the trace holds the calls of the one frame under test.
    CallbackTrace trace({Managed::ClassOf<Game::ClearSprites>(), Managed::ClassOf<Game::Transition>(),
                         Managed::ClassOf<MKMain>(), Managed::ClassOf<Game::MKHUD>(),
                         Managed::ClassOf<Game::InputManager>()});
    RunFrames(1);
    // The LateUpdate comes after all five Updates. InputManager stands behind MKHUD because it
    // overwrites OldState: the other way round, the HUD would compare Options with Options and see
    // no change.
    const std::vector<std::string> expected = {"ClearSprites.Update", "Transition.Update",   "MKMain.Update",
                                               "MKHUD.Update",        "InputManager.Update", "MKHUD.LateUpdate"};
    EXPECT_EQ(CallbackTrace::Take(), expected);
    EXPECT_FALSE(shown->Visible) << "the HUD's state check saw the change made in the shell's update";
    EXPECT_EQ(Game::MKHUD::OldState, GameState::Options);
}

// A global, because the table's entries are function pointers and their lambdas cannot capture a
// local list.
std::vector<std::string> g_Dispatched;

TEST_F(ShellTimeline, AStateChangedInsideAScreensUpdateIsServedThatFrameAndMenusDropTheLevel)
{
    BringUp();
    int32_t count = 0;
    Game::ScreenEntry* entries = MKMain::ScreenEntries(count);
    // Two entries are replaced here, so the test saves and restores the table itself where
    // MainMenuEntrySwap would change just one.
    std::vector<Game::ScreenEntry> saved(entries, entries + count);
    for (int32_t i = 0; i < count; ++i)
    {
        if (entries[i].state == GameState::MainMenu)
        {
            entries[i] = {GameState::MainMenu, [] { return true; },
                          []
                          {
                              g_Dispatched.push_back("menu update");
                              MKMain::set_GameState(GameState::Options);
                          },
                          []
                          {
                              g_Dispatched.push_back("menu draw");
                          }};
        }
        if (entries[i].state == GameState::Options)
        {
            entries[i] = {GameState::Options, [] { return true; }, [] { g_Dispatched.push_back("options update"); },
                          []
                          {
                              g_Dispatched.push_back("options draw");
                          }};
        }
    }
    g_Dispatched.clear();
    // A level is put in place first, so that the null checked at the end shows it was dropped.
    Game::MKIngame::LevelCurrent = Game::Level::New();
    MKMain::set_GameState(GameState::MainMenu);
    RunFrames(1);
    std::copy(saved.begin(), saved.end(), entries);
    // The menu's draw still runs after its update has changed the state, and the options entry is
    // then served in the same frame. Without that, the frame would end after "menu draw".
    const std::vector<std::string> expected = {"menu update", "menu draw", "options update", "options draw"};
    EXPECT_EQ(g_Dispatched, expected);
    EXPECT_EQ(Game::MKIngame::LevelCurrent, nullptr);
}

TEST_F(ShellWithoutBringUp, TheDesktopGameServiceAlwaysExistsAndNeverRuns)
{
    ASSERT_NE(Game::SteamMgr::get_Instance(), nullptr);
    EXPECT_EQ(Game::SteamMgr::get_Instance(), Game::SteamMgr::get_Instance());
    EXPECT_FALSE(Game::SteamMgr::get_IsRunning());
    ASSERT_NE(Game::SteamMgr::GetSharedLevels(), nullptr);
    EXPECT_EQ(Game::SteamMgr::GetSharedLevels()->Length(), 0);
    // Starts at 7 so that a call which leaves the variable untouched can be told from one that
    // writes 0.
    int32_t value = 7;
    Game::SteamMgr::GetStat(Managed::NewString("kills"), value);
    EXPECT_EQ(value, 0);
    // Setting an achievement while the service is not running must leave no trace: the query on
    // the next line still answers false.
    Game::SteamMgr::SetAchievement(Managed::NewString("first"));
    EXPECT_FALSE(Game::SteamMgr::GetAchievement(Managed::NewString("first")));
    // The scripts find every call of the service by name.
    const Managed::Class* klass = Managed::ClassOf<Game::SteamMgr>();
    for (const char* name : {"SetStat", "GetStat", "IndicateStat", "SetAchievement", "GetAchievement"})
    {
        EXPECT_TRUE(std::any_of(klass->methods.begin(), klass->methods.end(),
                                [&](const Managed::Method* method) { return method->name == name; }))
            << name;
    }
}
} // namespace

// The sprites of the current frame that draw one of the named textures, in order.
std::vector<Game::DrawRecord> SpritesOf(const std::vector<Game::DrawRecord>& frame,
                                        const std::vector<std::string_view>& textures)
{
    // The records are copied, so the result of one frame can still be compared after later frames
    // have replaced the log.
    std::vector<Game::DrawRecord> found;
    for (const Game::DrawRecord& record : frame)
    {
        if (record.kind == Game::DrawRecord::Kind::Sprite &&
            std::find(textures.begin(), textures.end(), record.texture) != textures.end())
        {
            found.push_back(record);
        }
    }
    return found;
}

// The logo run's textures as the game folder stores them, and the unnamed placeholders of a scene
// built without one.
const std::vector<std::string_view> kLogoRunTextures = {"", "menubackground", "logowhite", "logobright", "logo"};

TEST_F(ShellTimeline, FormatstringBreaksAfterTheWordThatOverflowsAndKeepsEachSeparator)
{
    BringUp();
    Game::SpriteFont* font = MKMain::Font30;
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->Font, nullptr);
    const auto wrap = [font](const char* text, float width)
    {
        return Managed::ToUtf8(MKMain::Formatstring(Managed::NewString(text), font, width));
    };
    // The width of exactly two words with their separators. In "aa bb cc dd", cc is therefore the
    // first word to overflow. It stays on its line, the break follows it, and dd begins the next
    // line.
    const float twoWords = font->Measurestring(Managed::NewString("aa bb ")).x;

    EXPECT_EQ(wrap("", 640.0f), " ") << "the empty text is the separator alone";
    EXPECT_EQ(wrap("enormous", 1.0f), "enormous \n") << "a word wider than the width stands on its own line";
    EXPECT_EQ(wrap("aa bb cc dd", twoWords), "aa bb cc \ndd ")
        << "the line breaks after the word that makes it too wide, not before it";
    EXPECT_EQ(wrap("aa bb cc", 10000.0f), "aa bb cc ");
}

TEST_F(ShellTimeline, TheTipTableHasOnePromptRowPerTipAndTheShownTipIsWrappedAndCentred)
{
    BringUp();
    MKMain* shell = MKMain::Instance;
    ASSERT_NE(shell->strDYKMsgs, nullptr);
    const int32_t tips = shell->strDYKMsgs->Length();
    EXPECT_EQ(tips, 10) << "the desktop service never runs here, so its tip is left out";
    // Two prompts to a tip, the strings that open and close its highlight: tip i has its pair at 2
    // * i and 2 * i + 1.
    EXPECT_EQ(shell->strDYKPrompts->Length(), 2 * tips);
    ASSERT_GE(shell->iCurrentDYK, 0);
    ASSERT_LT(shell->iCurrentDYK, tips);
    // Just the tip picked for display is wrapped, so the check reads the table at iCurrentDYK.
    const std::string shown = Managed::ToUtf8((*shell->strDYKMsgs)[shell->iCurrentDYK]);
    // The wrap ends every word with the separator, and a line it breaks with a new line.
    EXPECT_TRUE(shown.back() == ' ' || shown.back() == '\n') << "the tip shown is the wrapped form: " << shown;
    EXPECT_EQ(shell->vecDYK0.x, shell->vecDYK1.x) << "the caption starts at the tip's left edge";
    EXPECT_LT(shell->vecDYK0.y, shell->vecDYK1.y);

    const std::string hold = Managed::ToUtf8((*shell->strDYKMsgs)[0]);
    const std::string key = Managed::ToUtf8((*shell->strDYKPrompts)[0]);
    EXPECT_FALSE(key.empty());
    EXPECT_NE(hold.find(key), std::string::npos) << "the first tip names the hold key and highlights it";
    const std::string move = Managed::ToUtf8((*shell->strDYKMsgs)[1]);
    EXPECT_NE(move.find("Slide the mouse or press A and D to move the target."), std::string::npos) << move;

    const int32_t before = tips;
    // Adding a tip has to extend both tables together. With ten tips the new one gets index 10 and
    // its markers 20 and 21, and since no markers are passed, the default brackets are stored.
    shell->AddDYK(Managed::NewString("extra"));
    EXPECT_EQ(shell->strDYKMsgs->Length(), before + 1);
    EXPECT_EQ(Managed::ToUtf8((*shell->strDYKMsgs)[before]), "extra");
    EXPECT_EQ(Managed::ToUtf8((*shell->strDYKPrompts)[2 * before]), "[") << "the default highlight markers";
    EXPECT_EQ(Managed::ToUtf8((*shell->strDYKPrompts)[2 * before + 1]), "]");
}

TEST_F(ShellTimeline, TheLogoStagesDrawTheirTableAndAKeyInTheFirstEndsThemFromTheNextFrame)
{
    BringUp();
    MKMain* shell = MKMain::Instance;
    ASSERT_EQ(shell->LogoStage, 0);
    RunFrames(10);
    // The logo run is told apart by its colours and places: the menu background first in white, then
    // the black fill and the centred bright logo.
    const auto sprites = SpritesOf(m_DrawLog.Current(), kLogoRunTextures);
    // At least three, since the HUD may add sprites with the same textures. The assertion also
    // guards the indexes 0 to 2 read below.
    ASSERT_GE(sprites.size(), 3u) << "the HUD draws after the shell";
    EXPECT_EQ(sprites[0].color[0], 1.0f) << "the menu background";
    EXPECT_EQ(sprites[1].color[0], 0.0f) << "the black fill";
    EXPECT_EQ(sprites[1].color[3], 1.0f);
    // The share of the current stage that has passed, read after the frame. The logo was drawn
    // before the timer moved on, so its alpha is above 0 but still below this value.
    const float t = shell->LogoTimer / shell->LogoTimerThreshold;
    EXPECT_GT(sprites[2].color[3], 0.0f) << "the bright logo fades in, drawn before this frame's timing";
    EXPECT_LT(sprites[2].color[3], t);
    EXPECT_FLOAT_EQ(sprites[2].color[0], sprites[2].color[3]) << "every component scales";
    EXPECT_EQ(sprites[2].position[0], shell->vecCenterScreen.x);
    EXPECT_EQ(sprites[2].origin[0], shell->vecLogo.x);

    FeedKey(int32_t('a'), true, u'a');
    // The key's own frame is not checked, because the logos stop with the one after it. The
    // release is fed in between, so the second frame runs without the key.
    RunFrames(1);
    FeedKey(int32_t('a'), false, u'a');
    RunFrames(1);
    // What the HUD draws after the shell stays; the black fill and the logo go.
    EXPECT_EQ(SpritesOf(m_DrawLog.Current(), kLogoRunTextures).size(), sprites.size() - 2)
        << "nothing of the logos after they end";
}

TEST_F(ShellTimeline, WithoutOutlinesEachLoadingTextIsAShadowThenTheText)
{
    BringUp();
    FeedKey(int32_t('a'), true, u'a');
    RunFrames(1);
    FeedKey(int32_t('a'), false, u'a');
    ASSERT_GE(FramesUntil([] { return MKMain::LoadState == LoadState::InitialLoad; }, 20), 0);
    // The switch is static, so it is turned back on as soon as the records are collected and
    // before the first assertion that could leave the test early.
    MKMain::DrawOutlines = false;
    RunFrames(1);
    MKMain* shell = MKMain::Instance;
    std::vector<Game::DrawRecord> texts;
    std::vector<Game::DrawRecord> critter;
    for (const Game::DrawRecord& record : m_DrawLog.Current())
    {
        // The critter is recognised by the 64 in the third component of its source frame, not by
        // its texture name. The size check below then proves that a single sprite matched.
        if (record.kind == Game::DrawRecord::Kind::Sprite && record.frame[2] == 64.0f)
        {
            critter.push_back(record);
        }
        if (record.kind == Game::DrawRecord::Kind::Text)
        {
            texts.push_back(record);
        }
    }
    MKMain::DrawOutlines = true;
    ASSERT_EQ(critter.size(), 1u) << "the loading critter's one frame";
    // The caption starts at the safe area's left edge, 64, and 64 + 224 = 288.
    EXPECT_FLOAT_EQ(critter[0].position[0], 288.0f) << "at progress 0, 224 pixels right of the caption";
    EXPECT_FLOAT_EQ(critter[0].position[1], shell->msgLoading->Position.y - 16.0f);
    EXPECT_FLOAT_EQ(shell->vecCritterLoadOffsetR.x, 992.0f);
    if (texts.empty())
    {
        GTEST_SKIP() << "the harness's scene has no text drawer";
    }
    // The texts come in pairs, shadow first so that the text is drawn over it: 0 and 1 are the
    // caption, 2 and 3 the tip's heading, 4 and 5 the tip.
    ASSERT_GE(texts.size(), 6u);
    const std::string caption = Managed::ToUtf8(shell->strLoading);
    const std::string tip = Managed::ToUtf8((*shell->strDYKMsgs)[shell->iCurrentDYK]);
    ASSERT_EQ(texts[0].text, caption);
    ASSERT_EQ(texts[1].text, caption);
    EXPECT_FLOAT_EQ(texts[0].position[1], texts[1].position[1] + 2.0f) << "and 2 pixels down";
    EXPECT_EQ(texts[2].text, Managed::ToUtf8(shell->strDYK));
    EXPECT_FLOAT_EQ(texts[0].position[0], texts[1].position[0] + 2.0f) << "the shadow sits 2 pixels right";
    EXPECT_EQ(texts[4].text, tip) << "the tip's shadow is the plain tip";
    EXPECT_NE(texts[5].text.find("color"), std::string::npos) << "the tip itself carries the colour tag: " << texts[5].text;
}

TEST_F(ShellTimeline, TheFadeIntoALevelClosesInHalfASecondHoldsUntilTheLevelAndAnEmptyLevelReturnsToTheMenu)
{
    BringUp();
    // Fixes the design area at 1280 x 720, because the fade's size below is worked out from half
    // of each side.
    MKMain::SetScreenAreas(1280, 720);
    MKMain::set_GameState(GameState::MainMenu);
    // The fade is started by hand through its statics, with no level requested, so it has nothing
    // to open on until the test says that one is ready.
    MKMain::bTransitioning = true;
    MKMain::TransitionStage = Game::TransitionType::FadeOut;
    RunFrames(1);
    // The distance from the screen's centre to a corner, in units of 256 pixels: sqrt(640 * 640 +
    // 360 * 360) is about 734.3, and 734.3 / 256 is about 2.868. The divider is twice that, about
    // 5.737.
    const float r = std::sqrt(640.0f * 640.0f + 360.0f * 360.0f) / 256.0f;
    EXPECT_NEAR(MKMain::fTransitionDivider, 2.0f * r, 1e-4f);
    EXPECT_NEAR(r, 2.868f, 1e-3f);
    const int32_t closed = FramesUntil([] { return MKMain::fTransitionScale <= 0.0f; }, 200);
    ASSERT_GT(closed, 0);
    EXPECT_NEAR(MKMain::fTransitionTimer, 0.5f, 0.05f) << "the closing fade lasts half a second";
    // Five more frames show that the closed fade waits for a level instead of opening when its
    // time is up.
    RunFrames(5);
    EXPECT_EQ(MKMain::fTransitionScale, 0.0f) << "held closed while no level is ready";
    EXPECT_EQ(MKMain::get_GameState(), GameState::MainMenu);

    // Reports a level as ready while none with a name has been loaded. The next frame ends the
    // wait, turns to the opening fade and leaves the menu state as it was.
    Game::StorageHandler::set_ReadyToRetrieveLevel(true);
    RunFrames(1);
    EXPECT_EQ(MKMain::get_GameState(), GameState::MainMenu) << "a level without a name is not played";
    EXPECT_EQ(MKMain::TransitionStage, Game::TransitionType::FadeIn);
    EXPECT_TRUE(MKMain::bTransitioning);
    RunFrames(1);
    EXPECT_FALSE(MKMain::bTransitioning) << "the opening fade outside a level ends on its next frame";
    // The stage goes back to FadeOut as the transition ends, so the next one begins with the
    // closing fade.
    EXPECT_EQ(MKMain::TransitionStage, Game::TransitionType::FadeOut);
}
