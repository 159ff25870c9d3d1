// The desktop game-service manager on the unavailable service (the player's) and on the
// folder-backed service in a temporary folder: stats and achievements, level sharing, the upkeep of
// published levels and workshop subscriptions, on the stepped clock.
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/GUIWrapper.h"
#include "Game/SpriteBatch/Shell/Menus/IconButton.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/WorkshopService/FolderWorkshopService.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/GameObject.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using Game::GameState;
using Game::MKLevelEditor;
using Game::MKMain;
using Game::SteamMgr;
using Game::WorkshopNames;
namespace WS = VorlaWorkshop;

// Makes a managed object of a script class without attaching it to a game object. BuildScene uses
// it for shell objects that the manager reads through static fields; a behaviour that has to sit
// in the scene goes through Add instead.
template <class T>
T* NewScript()
{
    return reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
}

// A file that can't be opened reads as an empty string, so comparing the result with a level's
// text also fails when the file is missing.
std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::filesystem::path& path, const std::string& bytes)
{
    // The parent folders come first because an ofstream doesn't create them; without them the
    // write would silently produce nothing.
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before the next step of a test. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Matches by prefix, so a short prefix gathers longer names too: "FileShare levels_moon" also
// counts "FileShare levels_moon.png". Choose the prefix with that in mind when adding a check.
size_t Count(const std::vector<std::string>& lines, const std::string& prefix)
{
    return size_t(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

// The manager alone in the scene, with the least shell state it reads: the custom folder, the main
// menu's custom-level list and the level editor's list.
class SteamMgrScene : public GameTesting::GameHarness
{
protected:
    // Whether the folder-backed service stands behind the manager.
    virtual bool UseService() const { return true; }

    // Order matters here: the service is chosen and the static shell state filled before the
    // manager's object is activated, so the manager finds them in place from its first frame.
    void BuildScene() override
    {
        // A writable array, not a pointer to a literal, because mkdtemp replaces the X characters
        // in place with the name it made.
        char folder[] = "/tmp/vorla-workshop-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Root = folder;
        m_Custom = m_Root / "custom";
        std::filesystem::create_directories(m_Custom / "SPLevels");
        if (UseService())
        {
            // Set in this branch alone, so m_Service stays null on the unavailable service and
            // Requests() must not be called there.
            m_Service = &WS::UseFolderWorkshopServiceForTests(m_Root / "service", WorkshopNames::kApplicationId);
        }
        else
        {
            WS::UseUnavailableWorkshopService();
        }
        MKMain::Instance = NewScript<MKMain>();
        MKMain::Instance->ApplicationCustomPath = Managed::NewString(m_Custom.string() + "/");
        // No subscription cycle starts before a test asks for one.
        MKMain::GameState = GameState::Setup;
        MKMain::PlayerInfo = Game::PlayerStoredInfo::New();
        MKMain::MKMainMenu = NewScript<Game::MKMainMenu>();
        MKMain::MKMainMenu->menuCustomLevels = Game::MenuSystem::New(8);
        MKLevelEditor::menuLevelEditor = Game::MenuSystem::New(8);

        Vorla::GameObject& object = NewGameObjectWithComponents("Service", false, 0, "Transform", nullptr);
        m_Object = &object;
        Vorla::GameObject& other = NewGameObjectWithComponents("Behaviours", false, 0, "Transform", nullptr);
        m_Other = Add<Game::GUIWrapper>(other);
        m_Manager = Add<SteamMgr>(object);
        ASSERT_NE(m_Manager, nullptr);
        // The field holds scripting wrappers, not native objects, so the native game object is
        // wrapped before it goes into the one-element managed array.
        auto* objects = reinterpret_cast<Managed::ArrayOf<VorlaEngine::GameObject*>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::GameObject>(), 1));
        (*objects)[0] = reinterpret_cast<VorlaEngine::GameObject*>(GetOrCreateScriptingWrapper(&other));
        m_Manager->NonSteamObjects = objects;
        other.Activate();
        // Switched off before the manager starts, so that a test can see the manager switch it on
        // again.
        m_Other->set_enabled(false);
        // The clean-up waits in Setup; most tests start it by hand.
        SteamMgr::bCleanedUpDeletedWorkshopItems = true;
        // Last on purpose: NonSteamObjects and the clean-up flag have to be set before the manager
        // can run.
        object.Activate();
    }

    void TearDown() override
    {
        // The scene comes down first, while the service it was built on is still in place. The
        // service is then replaced, and the folder it worked in is deleted last.
        GameHarness::TearDown();
        WS::UseUnavailableWorkshopService();
        std::filesystem::remove_all(m_Root);
    }

    // Attaches a script component and returns its managed instance rather than the native
    // component. A failure is recorded with the engine's error text and gives null, but doesn't
    // stop the test, so a caller that needs the instance must check it, as BuildScene does for the
    // manager.
    template <class T>
    T* Add(Vorla::GameObject& object)
    {
        EngineString error;
        Vorla::Component* component = AddComponentWithRequirements(
            object, ::MonoBehaviour::kClassID, reinterpret_cast<ScriptingClassPtr>(Managed::ClassOf<T>()), error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return component != nullptr ? reinterpret_cast<T*>(static_cast<::MonoBehaviour*>(component)->GetInstance())
                                    : nullptr;
    }

    // Counts 60 frames to a second. The added half turns truncation into rounding, so a product
    // that lands just under a whole number isn't cut short: 1.8 s gives 108 frames even if the
    // float product is 107.99.
    void Seconds(float seconds) { RunFrames(int32_t(seconds * 60.0f + 0.5f)); }

    // Returns a fresh copy on each call. Iterators from two calls belong to different vectors, so
    // keep one copy when comparing positions.
    std::vector<std::string> Requests() const { return m_Service->Requests(); }

    // Lists the custom-level menu in its current order, with "*" after entries flagged as workshop
    // items. One comparison therefore checks names, order and origin together.
    std::vector<std::string> MenuTexts(bool withMarks = true) const
    {
        std::vector<std::string> texts;
        Managed::List<Game::MenuEntry>* entries = MKMain::MKMainMenu->menuCustomLevels->MenuEntryList;
        for (int32_t i = 0; i < entries->Count(); ++i)
        {
            texts.push_back(Managed::ToUtf8((*entries)[i].Text) + ((*entries)[i].WorkshopItem && withMarks ? "*" : ""));
        }
        return texts;
    }

    // Adds entries in the order given, without sorting, so a test can tell whether the manager
    // reordered the menu.
    void OwnLevels(std::vector<std::string> names)
    {
        for (const std::string& name : names)
        {
            MKMain::MKMainMenu->menuCustomLevels->MenuEntryList->Add(Game::MenuEntry(Managed::NewString(name)));
        }
    }

    std::filesystem::path LocalLevel(const std::string& name) const
    {
        return m_Custom / "SPLevels" / (name + WorkshopNames::kLevelExtension);
    }

    // BuildScene creates "SPLevels" but not "Subscribed", so unless a test makes that folder
    // itself, its existence shows that something was written for the workshop.
    std::filesystem::path WorkshopLevel(const std::string& name) const
    {
        return m_Custom / "Subscribed" / (name + WorkshopNames::kLevelExtension);
    }

    std::filesystem::path m_Root;
    std::filesystem::path m_Custom;
    // Not owned by the fixture; null when the unavailable service is in use.
    WS::FolderWorkshopService* m_Service = nullptr;
    Vorla::GameObject* m_Object = nullptr;
    SteamMgr* m_Manager = nullptr;
    // Stands for the game behaviours that wait for the manager: its object is the single entry in
    // NonSteamObjects.
    Game::GUIWrapper* m_Other = nullptr;
};

class WithoutTheService : public SteamMgrScene
{
protected:
    bool UseService() const override { return false; }
};

TEST_F(WithoutTheService, StaysOffAndStillStartsTheGamesBehaviours)
{
    EXPECT_FALSE(SteamMgr::get_IsRunning()) << "no manager has started";
    // Eight frames are about 0.13 s, short of the 0.2 s wait, so the behaviour must still be off
    // below. The 12 frames added later bring the total to 20, about 0.33 s, which is past it.
    const std::string reports = CaptureReports([&] { RunFrames(8); });
    EXPECT_NE(reports.find(WorkshopNames::kStartFailed), std::string::npos) << reports;
    EXPECT_EQ(SteamMgr::Instance, m_Manager);
    EXPECT_FALSE(SteamMgr::get_IsRunning());
    // Starts away from zero so the check shows that GetStat writes 0 when the service is off,
    // rather than leaving the caller's value alone.
    int32_t value = 7;
    SteamMgr::GetStat(Managed::NewString("kills"), value);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(SteamMgr::GetAchievement(Managed::NewString("ACH_01")));
    // These two calls have no result to check; they have to return without harm while no service
    // is running.
    SteamMgr::SetStat(Managed::NewString("kills"), 3, false);
    SteamMgr::SetAchievement(Managed::NewString("ACH_01"));
    EXPECT_EQ(SteamMgr::GetSharedLevels()->Length(), 0);
    EXPECT_FALSE(m_Other->get_enabled()) << "0.2 s after the stats flag, not before";
    RunFrames(12);
    EXPECT_TRUE(m_Other->get_enabled());
    SteamMgr::WriteLevelToCloud(Managed::NewString("/nowhere"), Managed::NewString("x"), nullptr);
    SteamMgr::IncorporateSteamWorkshopLevels();
    RunFrames(5);
    EXPECT_FALSE(std::filesystem::exists(m_Custom / "Subscribed")) << "no workshop file is written";
}

class WithTheService : public SteamMgrScene
{
protected:
    void SetUp() override
    {
        SteamMgrScene::SetUp();
        // Two frames let the manager start and send its first stats request, so tests that count
        // requests have to include that one.
        RunFrames(2);
        ASSERT_TRUE(SteamMgr::get_IsRunning());
    }
};

TEST_F(WithTheService, ProgressNoticesAreThrottledAndStatsStoreQuietlyOutsidePlay)
{
    MKMain::GameState = GameState::MainMenu;
    const std::string notice = "IndicateAchievementProgress ACH_08";
    // The index is zero-based while the name counts from one, so index 7 is reported as ACH_08.
    SteamMgr::ShowAchievementProgress(7, 1, 3);
    RunFrames(1);
    // One frame after the first notice this one is dropped, not held back: the count is still 1
    // four seconds later, and the call made about 5.5 s after the first brings it to exactly 2.
    SteamMgr::ShowAchievementProgress(7, 2, 3);
    SteamMgr::ShowAchievementProgress(24, 2, 3);
    Seconds(4.0f);
    EXPECT_EQ(Count(Requests(), notice), 1u);
    EXPECT_EQ(Count(Requests(), "IndicateAchievementProgress"), 1u) << "index 24 is refused";
    Seconds(1.5f);
    SteamMgr::ShowAchievementProgress(7, 3, 3);
    RunFrames(1);
    EXPECT_EQ(Count(Requests(), notice), 2u);

    // A request handed over through a field: within one frame the value 1 sets the first flag to
    // 2, leaves the second at 0, and the field returns to -1 to show that it was taken.
    m_Manager->iConvertToBoolsDM = 1;
    RunFrames(1);
    EXPECT_EQ(MKMain::PlayerInfo->Ac_Despair01, 2);
    EXPECT_EQ(MKMain::PlayerInfo->Ac_Despair02, 0);
    EXPECT_EQ(m_Manager->iConvertToBoolsDM, -1);

    MKMain::GameState = GameState::Ingame;
    // Taken as a baseline because stores may already have happened; the checks below count from
    // here.
    const int32_t stores = m_Service->StoreCount();
    // The last argument asks for a store, but during play the request stays pending until a quiet
    // moment instead of being lost.
    SteamMgr::SetStat(Managed::NewString("restarts"), 4, true);
    RunFrames(10);
    EXPECT_EQ(m_Service->StoreCount(), stores) << "no quiet moment during play";
    MKMain::MKIngame = NewScript<Game::MKIngame>();
    MKMain::MKIngame->msgResetLevel = NewScript<Game::Message>();
    MKMain::MKIngame->msgResetLevel->Visible = true;
    Game::MKIngame::LevelCurrent = Game::Level::New();
    RunFrames(1);
    EXPECT_EQ(m_Service->StoreCount(), stores + 1) << "the reset-level message is a quiet moment";
    MKMain::MKIngame->msgResetLevel->Visible = false;
    // With the message hidden again the new value has to wait, which shows that the earlier store
    // didn't leave storing open for the rest of play.
    SteamMgr::SetStat(Managed::NewString("restarts"), 5, true);
    RunFrames(3);
    EXPECT_EQ(m_Service->StoreCount(), stores + 1);
    MKMain::GameState = GameState::MainMenu;
    RunFrames(1);
    EXPECT_EQ(m_Service->StoreCount(), stores + 2) << "at once after leaving play";
}

TEST_F(WithTheService, ARefusedStatsRequestIsRepeatedEachFrame)
{
    // Clearing the flag makes the manager ask again. Of the five frames, two requests are refused
    // and the third is accepted, so the remaining frames would expose a request repeated after
    // success.
    SteamMgr::bStatsReceived = false;
    m_Service->RefuseStatsRequests(2);
    RunFrames(5);
    EXPECT_EQ(Count(Requests(), "RequestCurrentStats"), 3u + 1u)
        << "the first request at start, two refusals, one more";
    EXPECT_TRUE(SteamMgr::bStatsReceived);
}

TEST_F(WithTheService, SharesRunInOrderWithTheirPicturesAndARefusedShareIsNotPublished)
{
    EXPECT_EQ(SteamMgr::GetSharedLevels()->Length(), 0);
    Write(LocalLevel("Alpha"), "<Level a/>");
    Write(LocalLevel("Beta"), "<Level b/>");
    Write(m_Custom / "SPLevels" / "Beta.jpg", "JPEGBYTES");
    // A null path is ignored: the request order checked below begins with Alpha.
    SteamMgr::WriteLevelToCloud(nullptr, Managed::NewString("None"), nullptr);
    Game::IconButton* button = Game::IconButton::New();
    SteamMgr::WriteLevelToCloud(Managed::NewString(LocalLevel("Alpha").string()), Managed::NewString("Alpha"), button);
    SteamMgr::WriteLevelToCloud(Managed::NewString(LocalLevel("Beta").string()), Managed::NewString("Beta"), nullptr);
    // The button freezes during the call itself, before a frame has run, and is released once its
    // share has finished. Beta passes null, so a share also works without a button.
    EXPECT_TRUE(button->IsFrozen);
    Seconds(1.0f);
    EXPECT_FALSE(button->IsFrozen);

    std::vector<std::string> order;
    for (const std::string& line : Requests())
    {
        // Keeps just the writes and publishes, so other requests made along the way don't disturb
        // the comparison.
        if (line.starts_with("FileWrite") || line.starts_with("PublishWorkshopFile"))
        {
            order.push_back(line);
        }
    }
    // Beta waits until Alpha is published. Its picture goes up before the level, under a
    // lower-case name, so that it exists when the publish names it as preview; Alpha has no
    // picture and publishes with an empty preview.
    EXPECT_EQ(order,
              (std::vector<std::string>{"FileWrite Levels_Alpha", "PublishWorkshopFile Levels_Alpha preview \"\"",
                                        "FileWrite levels_beta.jpg", "FileWrite Levels_Beta",
                                        "PublishWorkshopFile Levels_Beta preview \"levels_beta.jpg\""}));
    EXPECT_EQ(m_Service->RemoteFile("levels_beta.jpg"), "JPEGBYTES");
    // The remote store now holds Levels_Alpha, levels_beta.jpg and Levels_Beta. The listing skips
    // the picture and drops the "Levels_" prefix.
    Managed::ArrayOf<Managed::String*>* shared = SteamMgr::GetSharedLevels();
    ASSERT_EQ(shared->Length(), 2) << "pictures are not levels";
    EXPECT_EQ(Managed::ToUtf8((*shared)[0]), "Alpha");
    EXPECT_EQ(Managed::ToUtf8((*shared)[1]), "Beta");

    m_Service->RefuseShares(true);
    Write(LocalLevel("Gamma"), "<Level g/>");
    // A token with the level's lower-case remote name is planted by hand, so the empty token list
    // below shows that a refused share clears it as well as releasing the button.
    Game::Token::New(Managed::NewString("levels_gamma"), false);
    Game::IconButton* refused = Game::IconButton::New();
    SteamMgr::WriteLevelToCloud(Managed::NewString(LocalLevel("Gamma").string()), Managed::NewString("Gamma"), refused);
    Seconds(1.0f);
    EXPECT_EQ(Count(Requests(), "PublishWorkshopFile Levels_Gamma"), 0u);
    EXPECT_EQ(Game::Token::Tokens->Count(), 0);
    EXPECT_FALSE(refused->IsFrozen);

    // A level that does not read leaves the remote copy as it was.
    std::filesystem::remove(LocalLevel("Alpha"));
    // Shares are accepted again, so the missing local file is the one reason left for the remote
    // copy to stay unchanged.
    m_Service->RefuseShares(false);
    SteamMgr::WriteLevelToCloud(Managed::NewString(LocalLevel("Alpha").string()), Managed::NewString("Alpha"), nullptr);
    Seconds(1.0f);
    EXPECT_EQ(m_Service->RemoteFile("Levels_Alpha"), "<Level a/>");
}

TEST_F(WithTheService, DeletionsQueueAndANeverPublishedLevelStillLosesItsRemoteFiles)
{
    // The remote names the deletion uses are the lower-case ones.
    ASSERT_TRUE(WS::RemoteStorage::FileWrite("levels_cave", "c", 1));
    ASSERT_TRUE(WS::RemoteStorage::FileWrite("levels_cave.png", "p", 1));
    ASSERT_TRUE(WS::RemoteStorage::FileWrite("levels_dune", "d", 1));
    SteamMgr::DeleteLevelFromCloud(Managed::NewString("cave"));
    SteamMgr::DeleteLevelFromCloud(Managed::NewString("cave"));
    SteamMgr::DeleteLevelFromCloud(Managed::NewString("dune"));
    Seconds(4.0f);
    // Neither level has a published item, so the delete request carries id 0, and the remote files
    // are removed all the same. Three calls give two requests because the second "cave" is already
    // queued.
    EXPECT_EQ(Count(Requests(), "DeletePublishedFile 0"), 2u) << "the repeat is dropped, the other level runs after";
    const std::vector<std::string> requests = Requests();
    // Compares the whole line, so the deletion of levels_cave.png can't be taken for that of the
    // level. Both searches use the same copy, which makes the order check valid.
    const auto cave = std::find(requests.begin(), requests.end(), "FileDelete levels_cave");
    const auto dune = std::find(requests.begin(), requests.end(), "FileDelete levels_dune");
    ASSERT_NE(cave, requests.end());
    ASSERT_NE(dune, requests.end());
    EXPECT_LT(cave, dune);
    EXPECT_FALSE(m_Service->RemoteFileExists("levels_cave"));
    EXPECT_FALSE(m_Service->RemoteFileExists("levels_cave.png"));
    EXPECT_FALSE(m_Service->RemoteFileExists("levels_dune"));
}

TEST_F(WithTheService, AnUpdateWaitsForTheEditorAndNeedsItsShareButtonDown)
{
    Write(LocalLevel("Moon"), "<Level moon/>");
    // The menu entry and the share button go together by index: "Moon" is entry 0 and its button
    // is element 0 of IconButtonShare. The two lists have to be kept parallel.
    MKLevelEditor::menuLevelEditor->MenuEntryList->Add(Game::MenuEntry(Managed::NewString("Moon")));
    MKLevelEditor::IconButtonShare = reinterpret_cast<Managed::ArrayOf<Game::IconButton*>*>(
        Managed::NewArray(Managed::ClassOf<Game::IconButton>(), 1));
    Game::IconButton* share = Game::IconButton::New();
    (*MKLevelEditor::IconButtonShare)[0] = share;

    // A button that is up means the level isn't shared, so the update ends before asking the
    // service for the published files.
    share->IsDown = false;
    SteamMgr::CreatePublishedLevelUpdate(Managed::NewString("Moon"));
    Seconds(4.0f);
    EXPECT_EQ(Count(Requests(), "EnumerateUserPublishedFiles"), 0u) << "a level not shared touches nothing";

    share->IsDown = true;
    MKLevelEditor::levelEditorStatus = Game::LevelEditorStatus::Editing;
    SteamMgr::CreatePublishedLevelUpdate(Managed::NewString("Moon"));
    Seconds(5.0f);
    EXPECT_EQ(Count(Requests(), "EnumerateUserPublishedFiles"), 0u) << "waits while editing";
    MKLevelEditor::levelEditorStatus = Game::LevelEditorStatus::Startup;
    // The wait starts over from leaving the editor: nothing at 1.8 s, one request by 2.3 s. The 5
    // s spent editing don't count towards it.
    Seconds(1.8f);
    EXPECT_EQ(Count(Requests(), "EnumerateUserPublishedFiles"), 0u) << "then 2 s more";
    Seconds(0.5f);
    EXPECT_EQ(Count(Requests(), "EnumerateUserPublishedFiles"), 1u);
    // Leaves time for the remaining steps, which run over many frames: opening the update, sharing
    // picture and level, then committing.
    Seconds(8.0f);
    EXPECT_EQ(Count(Requests(), "CreatePublishedFileUpdateRequest"), 1u);
    // No picture was written for this level, yet the share of its .png name is still requested.
    EXPECT_EQ(Count(Requests(), "FileShare levels_moon.png"), 1u);
    EXPECT_EQ(Count(Requests(), "FileShare levels_moon"), 2u) << "the picture and the level";
    EXPECT_EQ(Count(Requests(), "CommitPublishedFileUpdate"), 1u);
    EXPECT_EQ(m_Service->RemoteFile("Levels_Moon"), "<Level moon/>");
}

TEST_F(WithTheService, TheCleanUpRemovesItemsWithoutFilesAndFilesWithoutItemsOncePerRun)
{
    // One case for each direction: a published item with no remote file, and below it a level with
    // two pictures that no item refers to.
    const WS::PublishedFileId gone = m_Service->AddPublishedItem("Levels_gone", "gone");
    ASSERT_TRUE(WS::RemoteStorage::FileWrite("Levels_orphan", "o", 1));
    ASSERT_TRUE(WS::RemoteStorage::FileWrite("levels_orphan.png", "p", 1));
    ASSERT_TRUE(WS::RemoteStorage::FileWrite("levels_orphan.jpg", "j", 1));
    // Both conditions are needed: the flag that BuildScene set has to be cleared, and the game has
    // to leave Setup, where the clean-up waits.
    SteamMgr::bCleanedUpDeletedWorkshopItems = false;
    MKMain::GameState = GameState::MainMenu;
    Seconds(5.0f);
    EXPECT_EQ(m_Service->Items().count(gone), 0u);
    EXPECT_EQ(WS::RemoteStorage::GetFileCount(), 0);
    Seconds(5.0f);
    EXPECT_EQ(Count(Requests(), "DeletePublishedFile"), 1u) << "once per run";
}

TEST_F(WithTheService, SubscribedLevelsAreDownloadedOnceAndMergedMarkedAndSorted)
{
    const uint32_t now = uint32_t(std::time(nullptr));
    // Added out of alphabetical order, so the sorted menu below can't come from the order of
    // subscription.
    m_Service->AddSubscribedItem("Canyon", "Levels_canyon", "<Level canyon/>", WorkshopNames::kApplicationId, now);
    m_Service->AddSubscribedItem("Abyss", "Levels_abyss", "<Level abyss/>", WorkshopNames::kApplicationId, now);
    m_Service->AddSubscribedItem("Echo", "Levels_echo", "<Level echo/>", WorkshopNames::kApplicationId, now);
    // Belongs to another application id, so it must not be downloaded and is unsubscribed instead.
    const WS::PublishedFileId foreign =
        m_Service->AddSubscribedItem("Other", "Levels_other", "x", WorkshopNames::kApplicationId + 1, now);
    OwnLevels({"Bridge", "Dam"});

    MKMain::GameState = GameState::Ingame;
    Seconds(2.0f);
    EXPECT_EQ(Count(Requests(), "EnumerateUserSubscribedFiles"), 0u) << "no cycle during play";
    // The state alone isn't enough to start a cycle; the level editor has to be out of editing
    // too, so the cycle begins when its status changes below.
    MKMain::GameState = GameState::MainMenu;
    MKLevelEditor::levelEditorStatus = Game::LevelEditorStatus::Editing;
    Seconds(1.0f);
    EXPECT_EQ(Count(Requests(), "EnumerateUserSubscribedFiles"), 0u) << "nor while editing";
    MKLevelEditor::levelEditorStatus = Game::LevelEditorStatus::Startup;
    Seconds(3.0f);
    EXPECT_EQ(Read(WorkshopLevel("Canyon")), "<Level canyon/>");
    EXPECT_EQ(Read(WorkshopLevel("Abyss")), "<Level abyss/>");
    EXPECT_EQ(Read(WorkshopLevel("Echo")), "<Level echo/>");
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Abyss*", "Bridge", "Canyon*", "Dam", "Echo*"}));
    EXPECT_TRUE(m_Service->Unsubscribed().empty());
    Seconds(3.5f);
    EXPECT_EQ(m_Service->Unsubscribed(), std::vector<WS::PublishedFileId>{foreign}) << "5 s into the cycle";

    // Merging a second time must not add duplicate entries or download anything again.
    SteamMgr::IncorporateSteamWorkshopLevels();
    RunFrames(1);
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Abyss*", "Bridge", "Canyon*", "Dam", "Echo*"}));
    EXPECT_EQ(Count(Requests(), "UGCDownloadToLocation"), 3u);

    // The next cycle, a minute on: an item updated since its file was written comes down again.
    const std::vector<WS::PublishedFileId> subscribed = m_Service->Subscriptions();
    // The first subscription is Canyon. Its update time is set an hour ahead so that it is later
    // than the local file's write time, however long the run takes.
    m_Service->UpdateItem(subscribed[0], "<Level canyon2/>", now + 3600);
    // Together with the 6.5 s already run since editing ended, this reaches about 63 s: past the
    // one-minute cycle, with some 3 s for the download. Only Canyon is newer than its file, so the
    // total goes from 3 to 4.
    Seconds(56.5f);
    EXPECT_EQ(Read(WorkshopLevel("Canyon")), "<Level canyon2/>");
    EXPECT_EQ(Read(WorkshopLevel("Abyss")), "<Level abyss/>");
    EXPECT_EQ(Count(Requests(), "UGCDownloadToLocation"), 4u);
}

TEST_F(WithTheService, AFailedUpdateDownloadKeepsTheOldLevel)
{
    const uint32_t now = uint32_t(std::time(nullptr));
    const WS::PublishedFileId id =
        m_Service->AddSubscribedItem("Fjord", "Levels_fjord", "<Level old/>", WorkshopNames::kApplicationId, now);
    MKMain::GameState = GameState::MainMenu;
    Seconds(3.0f);
    ASSERT_EQ(Read(WorkshopLevel("Fjord")), "<Level old/>");
    // The first version has to be on disk before the update, otherwise there would be no old level
    // to keep.
    m_Service->UpdateItem(id, "<Level new/>", now + 3600);
    m_Service->FailDownloads(true);
    Seconds(60.0f);
    // A lower bound, because the test doesn't fix how often a failed download is tried: one
    // request for the first version and at least one for the update.
    EXPECT_GE(Count(Requests(), "UGCDownloadToLocation"), 2u) << "the update was tried";
    EXPECT_EQ(Read(WorkshopLevel("Fjord")), "<Level old/>");
    // The suffix is appended to the full file name, extension included. A failed download must
    // leave no partial file under that name.
    EXPECT_FALSE(std::filesystem::exists(WorkshopLevel("Fjord").string() + WorkshopNames::kDownloadSuffix));
}

TEST_F(WithTheService, OnlyPlainItemNamesWriteInsideTheWorkshopFolder)
{
    struct Case
    {
        const char* what;
        std::string title;
        bool writes;
    };

    // "../escape" would resolve to the custom folder itself, and joining an absolute path with
    // std::filesystem discards the folder in front of it. 300 bytes is more than the 255 that
    // common file systems allow for a name.
    const Case cases[] = {
        {"parent folder", "../escape", false},
        {"absolute name", "/tmp/vorla-absolute-escape", false},
        {"NUL inside", std::string("nul\0name", 8), false},
        {"300 bytes", std::string(300, 'n'), false},
        {"plain name", "Plain", true},
    };
    int32_t index = 0;
    for (const Case& c : cases)
    {
        // The running index gives each item its own remote name, and they all use the game's
        // application id, so the title is what decides whether a file is written.
        m_Service->AddSubscribedItem(c.title, "Levels_item" + std::to_string(index++), "<Level/>",
                                     WorkshopNames::kApplicationId, uint32_t(std::time(nullptr)));
    }
    MKMain::GameState = GameState::MainMenu;
    Seconds(3.0f);
    for (const std::string& written : m_Service->WrittenLocalPaths())
    {
        EXPECT_EQ(std::filesystem::path(written).parent_path(), m_Custom / "Subscribed") << written;
    }
    // Together with the loop above this is the main check: one write in total, and inside the
    // workshop folder. The paths tested below are where the first two titles would have landed.
    EXPECT_EQ(m_Service->WrittenLocalPaths().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(WorkshopLevel("Plain")));
    EXPECT_FALSE(std::filesystem::exists(m_Custom / "escape.lvl"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/vorla-absolute-escape.lvl"));
}

TEST_F(WithTheService, AnEmptyWorkshopFolderLeavesTheMenuAndDestroyTurnsTheServiceOff)
{
    // Deliberately unsorted: a merge with workshop levels sorts the menu, so the unchanged order
    // shows that an empty folder doesn't touch it.
    OwnLevels({"Zeta", "Alpha"});
    std::filesystem::create_directories(m_Custom / "Subscribed");
    SteamMgr::IncorporateSteamWorkshopLevels();
    RunFrames(2);
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Zeta", "Alpha"}));

    DestroyGameObject(*m_Object);
    RunFrames(1);
    EXPECT_EQ(SteamMgr::Instance, nullptr);
    EXPECT_FALSE(SteamMgr::get_IsRunning());
    // The static calls must keep working after the manager is gone, and the non-zero start value
    // shows that GetStat still writes 0.
    int32_t value = 5;
    SteamMgr::GetStat(Managed::NewString("kills"), value);
    EXPECT_EQ(value, 0);
}
} // namespace

namespace
{
TEST_F(WithTheService, AWaitForADownloadThatNeverArrivesGivesUpAfterAMinute)
{
    // Set before the item is added, so its file can't arrive and the manager is left waiting for
    // it.
    m_Service->FailDownloads(true);
    m_Service->AddSubscribedItem("Lost", "Levels_lost", "<Level/>", WorkshopNames::kApplicationId,
                                 uint32_t(std::time(nullptr)));
    MKMain::GameState = GameState::MainMenu;
    // Each capture covers its own stretch of time: no report in the first 30 s, then one within
    // the next 35 s, which reaches 65 s and so passes the one-minute limit with a margin for the
    // cycle to start.
    const std::string early = CaptureReports([&] { Seconds(30.0f); });
    EXPECT_EQ(early.find("never arrived"), std::string::npos);
    const std::string late = CaptureReports([&] { Seconds(35.0f); });
    EXPECT_NE(late.find("Lost.lvl never arrived; not incorporated"), std::string::npos) << late.substr(0, 2000);
    EXPECT_FALSE(std::filesystem::exists(WorkshopLevel("Lost")));
}
} // namespace
