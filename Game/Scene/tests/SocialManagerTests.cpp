// The social manager: the sign-in's outcome, and the rate prompt's once-per-run watch that waits out
// levels and the level editor, on a stepped clock.
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Front/SocialManager.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Platform/GameService/GameServiceClient.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Platform/GameCenter/GameCenterCallbacks.h"
#include "Runtime/Platform/GameCenter/GameServiceBackend.h"
#include "Runtime/Platform/UrlOpener.h"
#include "Runtime/Testing/LocalGameServicePeer.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/SocialPlatforms/GameCenterPlatform.h"
#include "ScriptAPI/Engine/SocialPlatforms/Social.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using SceneTesting::Logged;
using namespace SpriteBatchTesting;
using Game::Scene::DialogBox;
using Game::Scene::LevelEditor2;
using Game::Scene::LevelLoader;
using Game::Scene::SocialManager;
namespace N = Game::Scene::ServiceNames;

// Addresses passed to the opener, in call order. The opener is a plain function without captured
// state, so the list has to be global, and SetUp empties it for the next test.
std::vector<std::string> g_Opened;

// Reports success without opening anything, so RateGame runs its normal path.
bool RecordOpened(const char* address)
{
    g_Opened.emplace_back(address);
    return true;
}

// The expected log line: the shared prefix, then the flag spelled with a capital, as in "True".
std::string SignedInLine(bool success)
{
    std::string line = N::kSignedInLog;
    line += success ? "True" : "False";
    return line;
}

// Runs the manager on a stepped clock with the URL opener and the console replaced by recorders.
// Preferences, the opener and the level and editor statics outlive a scene, so they are reset on
// both sides of a test.
class RatePrompt : public SpriteBatchScene
{
protected:
    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        // A rating left from an earlier test would make a new manager start as rated and skip its
        // watch.
        GetUserDefaults().Remove(N::kRatedKey);
        GetUserDefaults().Remove(N::kStorePageAddressSetting);
        g_Opened.clear();
        SetUrlOpener(&RecordOpened);
        SceneTesting::RecordConsoleLines();
        // Null in both statics means neither a level nor the editor holds the prompt back.
        LevelLoader::LevelCurrent = nullptr;
        LevelEditor2::Instance = nullptr;
    }

    void TearDown() override
    {
        SceneTesting::StopRecordingConsoleLines();
        SetUrlOpener(nullptr);
        LevelLoader::LevelCurrent = nullptr;
        LevelEditor2::Instance = nullptr;
        GetUserDefaults().Remove(N::kRatedKey);
        GetUserDefaults().Remove(N::kStorePageAddressSetting);
        SpriteBatchScene::TearDown();
    }

    // A manager with its rate dialog among its children, the dialog hidden as the scene keeps it.
    SocialManager* NewManager()
    {
        // The manager script goes on last, once the dialog is parented, has its text and is
        // hidden. A second call points m_Dialog at the new dialog, so DialogShown then speaks for
        // the newest manager.
        Vorla::GameObject& object = NewGameObjectWithComponents("Social Manager", true, 0, "Transform", nullptr);
        Vorla::GameObject& dialog =
            NewGameObjectWithComponents("Rate Dialog", true, 0, "RectTransform", "Canvas", nullptr);
        ScriptOf<VorlaEngine::GameObject>(&dialog)->get_transform()->SetParent(
            ScriptOf<VorlaEngine::GameObject>(&object)->get_transform(), false);
        m_Dialog = AddScript<DialogBox>(dialog);
        m_Dialog->Text = ScriptOf<VorlaEngine::GameObject>(&dialog)->AddComponent<VorlaEngine::UI::Text>();
        m_Dialog->Text->set_text(Managed::NewString("Rate us"));
        m_Dialog->get_gameObject()->SetActive(false);
        return AddScript<SocialManager>(object);
    }

    // Asks for the state in the hierarchy, so an inactive parent also counts as not shown.
    bool DialogShown() const { return m_Dialog->get_gameObject()->get_activeInHierarchy(); }

    // Game time in steps of 0.25 s.
    void RunSeconds(float seconds) { RunFrames(int32_t(seconds * 4.0f), 0.25); }

    VorlaEngine::Canvas* NewEditorCanvas()
    {
        Vorla::GameObject& editor = NewGameObjectWithComponents("Editor", true, 0, "Transform", nullptr);
        LevelEditor2* levelEditor = AddScript<LevelEditor2>(editor);
        Vorla::GameObject& canvasObject =
            NewGameObjectWithComponents("Editor Canvas", true, 0, "RectTransform", "Canvas", nullptr);
        levelEditor->Canvas = ScriptOf<VorlaEngine::GameObject>(&canvasObject)->GetComponent<VorlaEngine::Canvas>();
        return levelEditor->Canvas;
    }

    DialogBox* m_Dialog = nullptr;
};

TEST_F(RatePrompt, AFirstRunShowsTheDialogOnceAfterItsDelayOutsideLevelsAndTheEditor)
{
    SocialManager* manager = NewManager();
    EXPECT_FLOAT_EQ(manager->RatePromptDelay, 300.0f);
    // 299 s is 1196 frames of 0.25 s, just short of the 300 s delay; the 2 s after it carry the
    // clock to 301.
    RunSeconds(299.0f);
    EXPECT_FALSE(DialogShown());
    EXPECT_FALSE(manager->bRated);
    RunSeconds(2.0f);
    EXPECT_TRUE(DialogShown());
    EXPECT_EQ(Managed::ToUtf8(m_Dialog->Text->get_text()), "Rate us")
        << "shown with the empty text, the dialog keeps its own";
    EXPECT_TRUE(manager->bRated);
    m_Dialog->get_gameObject()->SetActive(false);
    // Longer than a whole delay, so a watch that had started again would show the dialog here.
    RunSeconds(400.0f);
    EXPECT_FALSE(DialogShown()) << "once a run";
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(VorlaEngine::PlayerPrefs::GetInt(Managed::NewString(N::kRatedKey), -1), -1)
        << "dismissing stores nothing, so the next run asks again";
}

TEST_F(RatePrompt, TheDelayEndingInALevelOrTheEditorWaitsForTheirEnd)
{
    Game::Level* level = Game::Level::New();
    LevelLoader::LevelCurrent = level;
    NewManager();
    RunSeconds(320.0f);
    EXPECT_FALSE(DialogShown());
    LevelLoader::LevelCurrent = nullptr;
    RunFrames(1);
    EXPECT_TRUE(DialogShown()) << "on the first frame after the level ends";

    m_Dialog->get_gameObject()->SetActive(false);
    // An enabled editor canvas is what holds the prompt back: further down, switching the canvas
    // off is enough, with the editor object still in the scene.
    VorlaEngine::Canvas* canvas = NewEditorCanvas();
    SocialManager* second = NewManager();
    // Cleared before the first frame, so the second manager begins its watch as unrated.
    second->bRated = false;
    RunSeconds(320.0f);
    EXPECT_FALSE(DialogShown());
    canvas->set_enabled(false);
    RunFrames(1);
    EXPECT_TRUE(DialogShown()) << "on the first frame the editor canvas is off";
}

TEST_F(RatePrompt, RatingOpensTheStorePageStoresItAndNoLaterRunWatches)
{
    SetStringSetting(N::kStorePageAddressSetting, "https://store.example/vorla");
    SocialManager* manager = NewManager();
    // Gives the manager a frame to start before it is called.
    RunFrames(1);
    manager->RateGame();
    EXPECT_EQ(g_Opened, std::vector<std::string>{"https://store.example/vorla"});
    EXPECT_TRUE(manager->bRated);
    EXPECT_EQ(VorlaEngine::PlayerPrefs::GetInt(Managed::NewString(N::kRatedKey), 0), 1);

    // Stands for the next run: it finds the stored 1 during its first frame and counts as rated.
    // The dialog checked below is this manager's own.
    SocialManager* next = NewManager();
    RunFrames(1);
    EXPECT_TRUE(next->bRated);
    RunSeconds(320.0f);
    EXPECT_FALSE(DialogShown()) << "no watch after a rating";

    struct Case
    {
        const char* address;
        const char* line;
    };

    // Both cases open nothing and log their own line, yet the rating is still stored. The https
    // address above was opened; the http one here is refused.
    for (const Case& c : {Case{"", N::kNoStorePageLog}, Case{"http://store.example/x", N::kStorePageRefusedLog}})
    {
        SCOPED_TRACE(c.address);
        g_Opened.clear();
        if (*c.address == '\0')
        {
            GetUserDefaults().Remove(N::kStorePageAddressSetting);
        }
        else
        {
            SetStringSetting(N::kStorePageAddressSetting, c.address);
        }
        // Without this the 1 stored earlier would satisfy the last check whatever the call did.
        GetUserDefaults().Remove(N::kRatedKey);
        next->RateGame();
        EXPECT_TRUE(g_Opened.empty());
        EXPECT_TRUE(Logged(c.line));
        EXPECT_EQ(VorlaEngine::PlayerPrefs::GetInt(Managed::NewString(N::kRatedKey), 0), 1);
    }
}

TEST_F(RatePrompt, AManagerWithoutItsDialogLogsOnceAndTheWatchEnds)
{
    Vorla::GameObject& object = NewGameObjectWithComponents("Lone Manager", true, 0, "Transform", nullptr);
    SocialManager* manager = AddScript<SocialManager>(object);
    // One second past the delay. The flag then reads true though nobody rated, so it marks a
    // finished watch as well as a rating.
    RunSeconds(301.0f);
    EXPECT_TRUE(Logged(N::kNoRateDialogLog));
    EXPECT_TRUE(manager->bRated);
}

TEST_F(RatePrompt, TheSignInIsFalseWithoutTheServiceAndTrueThroughThePeer)
{
    SetGameServiceBackend(nullptr);
    SocialManager* offline = NewManager();
    RunFrames(2);
    EXPECT_FALSE(offline->GameCenterSignedIn);
    EXPECT_TRUE(Logged(SignedInLine(false)));

    // Declared before the client, so it is destroyed after it and outlives the connection.
    LocalGameServicePeer peer;
    peer.SetPlayer("G:7", "Ann");
    GameService::GameServiceClient client(peer.Address());
    SetGameServiceBackend(&client);
    ClearGameCenterCallbackQueue();
    // The local user is a static shared between managers; starting it signed out makes the later
    // true come from this sign-in.
    VorlaEngine::SocialPlatforms::GameCenter::GameCenterPlatform::m_LocalUser->SetAuthenticated(false);
    SocialManager* online = NewManager();
    RunFrames(1);
    EXPECT_FALSE(online->GameCenterSignedIn) << "the answer comes in a later frame";
    // Waits for the client to finish its request, then steps a frame in which the answer can be
    // delivered. The limit of 40 frames turns a lost answer into a failed check instead of a hang.
    for (int32_t frame = 0; frame < 40 && !online->GameCenterSignedIn; ++frame)
    {
        client.WaitUntilIdle();
        RunFrames(1);
    }
    EXPECT_TRUE(online->GameCenterSignedIn);
    EXPECT_TRUE(Logged(SignedInLine(true)));
    // The client is a local, so the global pointer to it must go before the test returns.
    SetGameServiceBackend(nullptr);
    ClearGameCenterCallbackQueue();
}
} // namespace
