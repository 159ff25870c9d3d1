// The shell's start-up and frame driver, run through the game's harness: screen areas, bring-up,
// the logo and load-state timeline, the records' migration and the per-state dispatch.
#include "Game/SpriteBatch/AssetStreamer.h"
#include "Game/SpriteBatch/GameExecutionOrder.h"
#include "Game/SpriteBatch/InputManager.h"
#include "Game/SpriteBatch/Level.h"
#include "Game/SpriteBatch/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Message.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/StorageHandler.h"
#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Platform/InputFeed.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/GameObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using Game::GameState;
using Game::LoadState;
using Game::MKMain;
using GameTesting::HarnessScreen;

class ShellHarness : public GameTesting::GameHarness
{
protected:
    // Runs frames until the predicate holds; the number of frames run, or -1 past the limit.
    template <class Predicate>
    int32_t FramesUntil(Predicate done, int32_t limit)
    {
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
        auto* shell = reinterpret_cast<MKMain*>(Managed::NewObject(Managed::ClassOf<MKMain>()));
        MKMain::Construct(shell);
        return shell;
    }
};

class ShellWithoutBringUp : public ShellHarness
{
protected:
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
    MKMain::SetScreenAreas(1920, 1080);
    MKMain::SetScreenAreas(1920, 0);
    MKMain::SetScreenAreas(0, 1080);
    EXPECT_EQ(MKMain::SCREENAREA, VorlaEngine::Rect(0, 0, 1280, 720)) << "a side of 0 keeps the last areas";

    HarnessScreen::width = 2048;
    HarnessScreen::height = 1152;
    EXPECT_EQ(MKMain::get_ADJUSTAREA(), VorlaEngine::Rect(0, 0, 2048, 1152));
}

TEST_F(ShellWithoutBringUp, MigrationPadsShortListsBeforeReadingThemAndClampsTheSensitivity)
{
    MKMain* shell = NewShell();
    Game::PlayerStoredInfo* info = MKMain::PlayerInfo;
    ASSERT_NE(info, nullptr);
    const Managed::CorlibClasses& corlib = Managed::GetCorlib();
    auto* unlocked = reinterpret_cast<Managed::ArrayOf<bool>*>(Managed::NewArray(corlib.boolean, 20));
    (*unlocked)[19] = true;
    info->SpecialUnlocked = unlocked;
    info->MP_Powerups = reinterpret_cast<Managed::ArrayOf<int32_t>*>(Managed::NewArray(corlib.int32, 4));
    info->PlayerBestResults->Add(3);
    info->PlayerBestResults->Add(4);
    info->PlayerBestResults->Add(5);
    info->SpecialScores->Add(Managed::NewString("12"));
    MKMain::PlayerOptions->MouseSensitivity = 10.0f;
    // The options are read again from the (absent) file during the migration; a stored 10 too is clamped.
    shell->MigrateRecords();

    ASSERT_EQ(info->SpecialUnlocked->Length(), 24);
    EXPECT_TRUE((*info->SpecialUnlocked)[19]);
    EXPECT_FALSE((*info->SpecialUnlocked)[20]);
    EXPECT_LE(MKMain::PlayerOptions->MouseSensitivity, 8.0f);
    EXPECT_EQ(info->PlayerBestResults->Count(), 60);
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
    EXPECT_GE(Clock().Now(), 0.67) << "the audio wait jumps the stepped clock";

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
    RunFrames(2);
    ASSERT_NE(Game::XNAGame::Instance, nullptr);
    auto* object = dynamic_cast<Vorla::GameObject*>(
        ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(Game::XNAGame::Instance->get_gameObject())));
    ASSERT_NE(object, nullptr);
    std::vector<std::string> names;
    std::vector<int32_t> orders;
    for (size_t i = 0; i < object->GetComponentCount(); ++i)
    {
        auto* behaviour = dynamic_cast<::MonoBehaviour*>(object->GetComponentAtIndex(i));
        if (behaviour != nullptr && behaviour->GetScript() != nullptr)
        {
            names.push_back(GetScriptingClassName(behaviour->GetScript()->GetClass()));
            orders.push_back(behaviour->GetScript()->GetExecutionOrder());
        }
    }
    // The game's systems share XNAGame's object; the shell's three come after it in this order.
    const auto at = std::find(names.begin(), names.end(), "MKMain");
    ASSERT_NE(at, names.end()) << testing::PrintToString(names);
    const std::vector<std::string> added(at, names.end());
    EXPECT_EQ(added, (std::vector<std::string>{"MKMain", "InputManager", "MKHUD"}));
    // Update order by execution order: the pool's clear, the cover, the shell, the HUD, then the input
    // manager, which writes the state the HUD compares with on the next frame.
    const char* const updateOrder[] = {"ClearSprites", "Transition", "MKMain", "MKHUD", "InputManager"};
    for (size_t i = 1; i < std::size(updateOrder); ++i)
    {
        EXPECT_LT(Game::GameExecutionOrderOf(updateOrder[i - 1]), Game::GameExecutionOrderOf(updateOrder[i]))
            << updateOrder[i];
    }
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(orders[i], Game::GameExecutionOrderOf(names[i].c_str())) << names[i];
    }
}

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
            ASSERT_NE(AddComponentWithRequirements(object, ::MonoBehaviour::kClassID,
                                                   reinterpret_cast<ScriptingClassPtr>(klass), error),
                      nullptr)
                << error.c_str();
        }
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
    double requested = -1.0;
    double migrated = -1.0;
    double logosDone = -1.0;
    double begun = Clock().Now();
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
        if (migrated < 0.0 && MKMain::LoadState == LoadState::BriefPause)
        {
            migrated = now;
            EXPECT_TRUE(shell->startedBulkLoad);
            EXPECT_GE(shell->loadingTimer, 1.0f);
            EXPECT_LT(shell->loadingTimer, 1.0f + 1.5f / 60.0f) << "load and migration in the same frame";
        }
    }
    EXPECT_NEAR(requested, 6.0, 2.5 / 60.0);
    EXPECT_NEAR(logosDone, 7.32, 2.5 / 60.0);
    EXPECT_GT(migrated, requested);
}

TEST_F(ShellTimeline, AKeyDuringTheLogosSkipsThemAndStorageIsRequestedTheNextFrame)
{
    BringUp();
    RunFrames(10);
    FeedKey(int32_t('a'), true, u'a');
    RunFrames(1);
    FeedKey(int32_t('a'), false, u'a');
    EXPECT_EQ(MKMain::Instance->LogoStage, 5);
    EXPECT_EQ(MKMain::LoadState, LoadState::GetPlayer);
    RunFrames(1);
    EXPECT_EQ(MKMain::LoadState, LoadState::AcquireStorage);
    RunFrames(1);
    EXPECT_EQ(MKMain::LoadState, LoadState::InitialLoad) << "the storage handler answers on its next update";
}

TEST_F(ShellTimeline, AMalformedOptionsFileGivesDefaultOptionsAndStartUpGoesOn)
{
    // Written before the shell is constructed: the first frame's XNAGame.Start makes it.
    const std::string folder = Managed::ToUtf8(VorlaEngine::Application::get_persistentDataPath());
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/" + Game::StorageNames::kOptionsFile) << "<PlayerOptionsInfo><MouseSensitivity>";
    BringUp();
    ASSERT_NE(MKMain::PlayerOptions, nullptr);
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
    FeedPointer(Vector2f(1000.0f, 400.0f));
    RunFrames(1);
    EXPECT_EQ(MKMain::MousePoint.x, 500);
    EXPECT_EQ(MKMain::MousePoint.y, 520);
}

std::vector<std::string> g_Dispatched;

TEST_F(ShellTimeline, AStateChangedInsideAScreensUpdateIsServedThatFrameAndMenusDropTheLevel)
{
    BringUp();
    int32_t count = 0;
    Game::ScreenEntry* entries = MKMain::ScreenEntries(count);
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
    Game::MKIngame::LevelCurrent = Game::Level::New();
    MKMain::set_GameState(GameState::MainMenu);
    RunFrames(1);
    std::copy(saved.begin(), saved.end(), entries);
    const std::vector<std::string> expected = {"menu update", "menu draw", "options update", "options draw"};
    EXPECT_EQ(g_Dispatched, expected);
    EXPECT_EQ(Game::MKIngame::LevelCurrent, nullptr);
}

TEST_F(ShellWithoutBringUp, TheDesktopGameServiceAlwaysExistsAndNeverRuns)
{
    ASSERT_NE(Game::SteamMgr::get_Instance(), nullptr);
    EXPECT_EQ(Game::SteamMgr::get_Instance(), Game::SteamMgr::get_Instance());
    EXPECT_FALSE(Game::SteamMgr::get_IsRunning());
    EXPECT_EQ(Game::SteamMgr::GetSharedLevels(), nullptr);
}
} // namespace
