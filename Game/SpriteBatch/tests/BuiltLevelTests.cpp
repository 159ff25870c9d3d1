// The authored levels as the data builder stores them, loaded by name through the game's own roads:
// the main bundle written to the streaming-assets folder and streamed (the transition's loads), the
// script resources (the storage handler's load, the start-up's campaign list and the Campaign
// behaviour's name list); and the cover over a level read from that bundle file.
#include "Game/SpriteBatch/Content/AssetStreamer.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Content/Content.h"
#include "Game/SpriteBatch/Content/ContentNames.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MenuTexts.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Files/tests/FilesTestSupport.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/ResourceManager.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Web/WebStream.h"
#include "ScriptAPI/Engine/AssetBundle.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/WWW.h"
#include "tools/databuilder/GameContentBuilder.h"
#include "tools/databuilder/GameLevelBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace SpriteBatchTesting;
using Game::Level;
using Game::MKMain;
using Game::StorageHandler;
using Game::StorageNames;
using Game::Transition;

constexpr const char* kEmptyLevel = "empty";

class BuiltLevels : public SpriteBatchScene
{
protected:
    // The builder writes the bundles once for the suite: their clips take a while to encode.
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/vorla-built-levels-XXXXXX";
        s_Root = mkdtemp(pattern);
        // The streaming-assets folder is "<root>/Data/Raw".
        s_Folders.bundle = FileString(s_Root.c_str());
        std::string error;
        s_Read = ReadAuthoredLevels(VORLA_LEVEL_DATA_DIR, s_Levels, error);
        EXPECT_TRUE(s_Read) << error;
        // Beside the authored levels, one without objects for the cover's timing: putting an authored
        // level into play leaves simulation state behind that later sessions of the process would see.
        std::vector<StoredText> texts = LevelBundleTexts(s_Levels);
        texts.push_back({"levels/campaign/" + std::string(kEmptyLevel), "<Level><Name>Empty</Name></Level>"});
        s_Written = s_Read && WriteGameContent(s_Root + "/Data", texts);
    }

    static void TearDownTestSuite() { std::filesystem::remove_all(s_Root); }

    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        ASSERT_TRUE(s_Written) << "the builder did not write the bundles";
        SetPlatformFolders(&s_Folders);

        Vorla::GameObject* shell = dynamic_cast<Vorla::GameObject*>(NativeOf(m_Clear->get_gameObject()));
        ASSERT_NE(shell, nullptr);
        m_Streamer = AddScript<Game::AssetStreamer>(*shell);
        Game::AssetStreamer::Instance = m_Streamer;
        Game::Content::AssetRequests = nullptr;
        Stream();

        // The script resources as "mainData"'s resource manager names them.
        m_SavedResources = GetManagerBySlot(kResourceManagerSlot);
        m_Resources = static_cast<ResourceManager*>(CreateManagerFromCode(kResourceManagerSlot));
        SetManagerBySlot(kResourceManagerSlot, m_Resources);
        for (const StoredText& text : LevelResourceTexts(s_Levels))
        {
            MadeTextAsset asset = MakeStoredTextAsset(text);
            ASSERT_NE(asset, nullptr);
            m_Resources->AddPath(EngineString(text.path.c_str()).ToLower().c_str(), asset->GetInstanceID());
            m_Texts.push_back(std::move(asset));
        }
        StorageHandler::Initialize();
        Game::MKHUD::set_CurrentMessageBox(nullptr);
    }

    void TearDown() override
    {
        Game::MKHUD::set_CurrentMessageBox(nullptr);
        StorageHandler::WaitForSaves();
        SetManagerBySlot(kResourceManagerSlot, m_SavedResources);
        DeleteObjectNow(m_Resources);
        m_Texts.clear();
        Game::AssetStreamer::Instance = nullptr;
        Game::AssetStreamer::bPreloadingMKMainAssets = false;
        // The collector does not finalize at exit: the requests and transfers let go here.
        for (int32_t i = 0; Game::Content::AssetRequests != nullptr && i < Game::Content::AssetRequests->Count(); ++i)
        {
            if (VorlaEngine::AssetBundleRequest* request = (*Game::Content::AssetRequests)[i];
                request->m_Ptr != nullptr)
            {
                request->InternalDestroy();
            }
        }
        Game::Content::AssetRequests = nullptr;
        for (VorlaEngine::WWW* transfer : {m_Iterator != nullptr ? m_Iterator->initialWWW : nullptr,
                                           m_Streamer != nullptr ? m_Streamer->assetWWW : nullptr})
        {
            if (transfer != nullptr)
            {
                transfer->Dispose();
            }
        }
        if (m_IteratorHandle != 0)
        {
            Managed::FreeHandle(m_IteratorHandle);
            m_IteratorHandle = 0;
        }
        dynamic_array<InstanceID> bundles(kMemTempAlloc);
        FindObjectIDsOfClass(AssetBundle::kClassID, &bundles, true);
        for (InstanceID id : bundles)
        {
            if (auto* bundle = dynamic_cast<AssetBundle*>(FindLoadedObject(id)))
            {
                UnloadAssetBundle(*bundle, true);
            }
        }
        DrainMainThreadReleases();
        SetPlatformFolders(nullptr);
        SpriteBatchScene::TearDown();
    }

    // The streaming coroutine to its end, with a stepped frame's web update between its steps (every
    // fully arrived bundle unpacked first).
    void Stream()
    {
        m_Iterator = m_Streamer->StreamAssets();
        // The fixture lives outside the collector's view: a handle keeps the iterator and its transfer
        // alive until the tear-down disposes of them.
        if (m_IteratorHandle != 0)
        {
            Managed::FreeHandle(m_IteratorHandle);
        }
        m_IteratorHandle = Managed::NewHandle(m_Iterator, Managed::HandleKind::kStrong);
        constexpr int32_t kMostSteps = 100;
        for (int32_t steps = 0; m_Iterator->MoveNext() && steps < kMostSteps; ++steps)
        {
            FinishFedWebStreams();
            UpdateAllWebStreams();
        }
        ASSERT_NE(m_Streamer->Assets, nullptr) << "the built main bundle did not stream";
    }

    // The level's text as the game writes it; a saw starts at a random turn on every read, so saws
    // are compared unturned.
    static std::string Comparable(Level* level)
    {
        for (int32_t i = 0; i < level->ListAllObjects->Count(); ++i)
        {
            Game::LevelObject* object = (*level->ListAllObjects)[i];
            if (object != nullptr && object->Kind == Game::LevelObjectKind::Buzzsaw)
            {
                object->Rotation = 0.0f;
            }
        }
        return level->WriteText();
    }

    // The level as its source reads through the checked reader.
    static std::string Expected(const AuthoredLevel& source, bool special)
    {
        Level* level = Level::ReadText(source.text);
        level->SpecialLevel = special;
        return Comparable(level);
    }

    static inline std::string s_Root;
    static inline TestPlatformFolders s_Folders;
    static inline AuthoredLevels s_Levels;
    static inline bool s_Read = false;
    static inline bool s_Written = false;
    // Bundles load through the persistent manager.
    TestSetup::PersistentManager m_Persistent;
    Game::AssetStreamer* m_Streamer = nullptr;
    Game::StreamAssetsIterator* m_Iterator = nullptr;
    Managed::GCHandle m_IteratorHandle = 0;
    GameManager* m_SavedResources = nullptr;
    ResourceManager* m_Resources = nullptr;
    std::vector<MadeTextAsset> m_Texts;
};

TEST_F(BuiltLevels, EveryLevelLoadsByItsNameFromTheBundleAndTheResourcesAsItsSourceReads)
{
    const struct
    {
        const char* what;
        const std::vector<AuthoredLevel>& levels;
        const char* prefix;
        Game::LoadLevelType type;
        bool special;
    } groups[] = {
        {"campaign", s_Levels.campaign, StorageNames::kCampaignPrefix, Game::LoadLevelType::Campaign, false},
        {"special", s_Levels.special, StorageNames::kSpecialPrefix, Game::LoadLevelType::Special, true},
    };

    for (const auto& group : groups)
    {
        for (const AuthoredLevel& source : group.levels)
        {
            SCOPED_TRACE(std::string(group.what) + " " + source.name);
            const std::string expected = Expected(source, group.special);
            Managed::String* path = Managed::NewString(group.prefix);
            Managed::String* name = Managed::NewString(source.name);

            Level* atOnce = Transition::LoadLevel(path, name, true);
            ASSERT_NE(atOnce, nullptr);
            EXPECT_TRUE(Comparable(atOnce) == expected) << "read at once from the bundle";

            Managed::Coroutine coroutine = Transition::LoadLevelAsync(path, name, true);
            Managed::Object* load = coroutine.ToObject();
            for (int32_t frame = 0; Managed::EnumeratorMoveNext(load) && frame < 600; ++frame)
            {
                RunFrames(1);
            }
            ASSERT_NE(Transition::levelAsync, nullptr);
            EXPECT_TRUE(Comparable(Transition::levelAsync) == expected) << "read in the background from the bundle";
            Transition::levelAsync = nullptr;

            // The storage handler's road goes through the shell's deserializer, not the checked reader.
            Level* resource = StorageHandler::ResourceLoadLevelSP(name, group.type);
            Level* read = MKMain::DeserializeFromText<Level>(Managed::NewString(source.text));
            read->SpecialLevel = group.special;
            EXPECT_TRUE(Comparable(resource) == Comparable(read)) << "read from the resources";
            EXPECT_EQ(Game::MKHUD::CurrentMessageBox, nullptr);
        }
    }
}

TEST_F(BuiltLevels, TheCampaignsNameListAndCollectionFollowTheAuthoredList)
{
    Vorla::GameObject& holder = NewGameObjectWithComponents("Campaign", true, 0, "Transform", nullptr);
    Game::Campaign* campaign = AddScript<Game::Campaign>(holder);
    ASSERT_NE(campaign, nullptr);
    std::string listPath = StorageNames::kCampaignListFolder;
    listPath += StorageNames::kCampaignNamesName;
    campaign->CampaignList = VorlaEngine::Resources::Load<VorlaEngine::TextAsset>(Managed::NewString(listPath));
    ASSERT_NE(campaign->CampaignList, nullptr);
    RunFrames(1);
    ASSERT_EQ(Game::Campaign::Instance, campaign);
    MKMain::SPCampaignList = Managed::NewList<Managed::String*>();
    MKMain::PlayerBestPossible = Managed::NewList<int32_t>();
    MKMain::LoadCampaignList();

    ASSERT_EQ(campaign->LevelList->Length(), int32_t(s_Levels.campaign.size()));
    ASSERT_EQ(MKMain::SPCampaignList->Count(), int32_t(s_Levels.campaign.size()));
    ASSERT_NE(campaign->LevelCollection, nullptr);
    for (size_t i = 0; i < s_Levels.campaign.size(); ++i)
    {
        const AuthoredLevel& source = s_Levels.campaign[i];
        SCOPED_TRACE(source.name);
        EXPECT_EQ(Managed::ToUtf8((*campaign->LevelList)[int32_t(i)]), source.name);
        EXPECT_EQ(Managed::ToUtf8((*MKMain::SPCampaignList)[int32_t(i)]), source.name);
        Level* collected = (*campaign->LevelCollection->Levels)[int32_t(i)];
        Level* read = MKMain::DeserializeFromText<Level>(Managed::NewString(source.text));
        EXPECT_TRUE(Comparable(collected) == Comparable(read)) << "the collection holds the level whole";
    }
}

// The main menu's special rows name the levels the builder stored: each row's level loads on both of
// the roads a started level takes, and every stored special level has its row.
TEST_F(BuiltLevels, EachSpecialRowOfTheMainMenuLoadsItsLevel)
{
    std::set<std::string> stored;
    for (const AuthoredLevel& source : s_Levels.special)
    {
        stored.insert(source.name);
    }
    std::set<std::string> rows;
    for (int32_t row = 0; row < Game::MenuTexts::kSpecialCount; ++row)
    {
        const char* name = Game::MenuTexts::kSpecialLevelNames[row];
        SCOPED_TRACE(std::string("row ") + std::to_string(row) + " " + name);
        rows.insert(name);
        Level* bundled =
            Transition::LoadLevel(Managed::NewString(StorageNames::kSpecialPrefix), Managed::NewString(name), true);
        ASSERT_NE(bundled, nullptr);
        EXPECT_EQ(Managed::ToUtf8(bundled->Name), name);
        Level* resource = StorageHandler::ResourceLoadLevelSP(Managed::NewString(name), Game::LoadLevelType::Special);
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(Managed::ToUtf8(resource->Name), name);
    }
    EXPECT_EQ(rows, stored);
}

TEST_F(BuiltLevels, ALevelReadFromTheBundleFileStaysCoveredHalfASecond)
{
    Vorla::GameObject& holder = NewGameObjectWithComponents("Cover", true, 0, "Transform", nullptr);
    Transition* transition = AddScript<Transition>(holder);
    ASSERT_NE(transition, nullptr);
    RunFrames(1);
    MKMain::Audio = nullptr;
    transition->TransitionLength = 0.1f;
    Game::MKIngame::LevelCurrent = nullptr;

    MKMain::set_GameState(Game::GameState::MainMenu);
    transition->Run(transition->TransitionWaitForLevelLoad(Managed::NewString(StorageNames::kCampaignPrefix),
                                                           Managed::NewString(kEmptyLevel), true,
                                                           Game::GameState::Ingame));
    const double started = Clock().Now();
    double levelArrived = -1.0;
    for (int32_t frame = 0; Transition::IsTransitioning && frame < 600; ++frame)
    {
        RunFrames(1);
        if (levelArrived < 0.0 && Game::MKIngame::LevelCurrent != nullptr)
        {
            levelArrived = Clock().Now() - started;
        }
    }
    const double covered = Clock().Now() - started;
    EXPECT_FALSE(Transition::IsTransitioning);
    ASSERT_NE(Game::MKIngame::LevelCurrent, nullptr);
    EXPECT_EQ(Managed::ToUtf8(Game::MKIngame::LevelCurrent->Name), "Empty");
    EXPECT_EQ(MKMain::GameState, Game::GameState::Ingame);
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, nullptr);
    // The read took a few frames, well under the 0.1 s after which the cover's wait starts; the cover
    // still held half a second from the switch before it opened.
    EXPECT_LT(levelArrived, 0.1 + 0.1 + 0.05);
    EXPECT_GE(covered, 0.1 + 0.5 + 0.1 - 0.02);
    EXPECT_LE(covered, 0.1 + 0.5 + 0.1 + 0.1);
}
} // namespace
