// The campaign list: entries read from the list text, the mobile and small-screen alternatives, the
// level documents found by stripped name and handed to the level loader, stages and the next level.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Content/SceneLinks.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/XmlSerializer.h"
#include "Runtime/Scripting/TextAsset.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace SpriteBatchTesting;
using Game::Campaign;
using Game::Scene::LevelLoader;

// Plays the campaign against hand-made text assets: the fixture puts a Campaign and a LevelLoader
// on one object, the tests fill the list and the document sets, call the load methods, and read
// the outcome from the loader's DropInLevel, its level index and the captured log. Campaign and
// loader meet through static fields, so SetUp publishes the loader before a test starts the
// campaign, and TearDown clears those fields for the next test. Start turns the list text into
// entries, while the documents are looked up at load time, which is why tests may swap the sets
// after Start. The last test takes another path and reads back the file that SaveCampaign writes.
class CampaignList : public SpriteBatchScene
{
protected:
    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        Vorla::GameObject& holder = NewGameObjectWithComponents("Campaign", true, 0, "Transform", nullptr);
        m_Loader = AddScript<LevelLoader>(holder);
        // The loader publishes itself when it starts; the campaign only needs it published.
        LevelLoader::Instance = m_Loader;
        // LoadSPLevelNext writes its loading caption into this text, and the next-level test reads
        // it back from there.
        auto* caption = reinterpret_cast<VorlaEngine::GameObject*>(
            GetOrCreateScriptingWrapper(&NewGameObjectWithComponents("Caption", true, 0, "RectTransform", nullptr)));
        m_Loader->LoadScreenText = caption->AddComponent<VorlaEngine::UI::Text>();
        m_Campaign = AddScript<Campaign>(holder);
        ASSERT_NE(m_Campaign, nullptr);
        // A value left true by another test would hold the next-level coroutine back.
        Game::Scene::CamTransition::IsTransitioning = false;
    }

    // These are statics and outlive the fixture's objects. An index of -1 stands for no campaign
    // level, the value a failed load is expected to leave too.
    void TearDown() override
    {
        Campaign::Instance = nullptr;
        LevelLoader::Instance = nullptr;
        LevelLoader::LevelCurrent = nullptr;
        LevelLoader::iCampaignLevelIndex = -1;
        Game::Scene::CamMobile::Instance = nullptr;
        Game::Scene::CamMobile::Width = 0.0f;
        SpriteBatchScene::TearDown();
    }

    // The default text is the smallest level document, for tests in which just the asset's name
    // matters.
    VorlaEngine::TextAsset* Text(const std::string& name, const std::string& text = "<Level />")
    {
        auto* asset = static_cast<TextAsset*>(CreateObjectByClassID(TextAsset::kClassID, 0, kMemBaseObject));
        asset->SetName(name.c_str());
        asset->SetScript(EngineString(text.c_str()));
        return ScriptOf<VorlaEngine::TextAsset>(asset);
    }

    // Null elements are allowed; the missing-level test uses one as an empty entry in a set.
    Managed::ArrayOf<VorlaEngine::TextAsset*>* Set(const std::vector<VorlaEngine::TextAsset*>& assets)
    {
        auto* set = reinterpret_cast<Managed::ArrayOf<VorlaEngine::TextAsset*>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::TextAsset>(), int32_t(assets.size())));
        for (size_t i = 0; i < assets.size(); ++i)
        {
            (*set)[int32_t(i)] = assets[i];
        }
        return set;
    }

    // A list of `count` levels "Level 0" ... with a desktop document each.
    void StartWithLevels(int32_t count)
    {
        std::string list;
        std::vector<VorlaEngine::TextAsset*> documents;
        for (int32_t i = 0; i < count; ++i)
        {
            list += "Level " + std::to_string(i) + "\n";
            // The document's name is longer than its list entry, so an exact comparison would find
            // nothing, and the suffix tells a test which set a loaded document came from.
            documents.push_back(Text("Level " + std::to_string(i) + " (desktop)"));
        }
        // The list has to be in place before Start, which builds the entries from it.
        m_Campaign->CampaignList = Text("Campaign List", list);
        m_Campaign->CampaignLevels = Set(documents);
        m_Campaign->ForceUseOfMobileLevels = false;
        m_Campaign->Start();
    }

    // The name alone is filled in, because the current level's index is found by looking its name
    // up among the entries.
    void MakeCurrent(const char* name)
    {
        Game::Level* level = Game::Level::New();
        level->Name = Managed::NewString(name);
        LevelLoader::LevelCurrent = level;
    }

    std::vector<std::string> Entries()
    {
        std::vector<std::string> entries;
        for (int32_t i = 0; i < m_Campaign->get_NumLevels(); ++i)
        {
            entries.push_back(Managed::ToUtf8((*m_Campaign->LevelList)[i]));
        }
        return entries;
    }

    std::string DropIn()
    {
        return m_Loader->DropInLevel != nullptr ? Managed::ToUtf8(m_Loader->DropInLevel->get_name()) : "<none>";
    }

    LevelLoader* m_Loader = nullptr;
    Campaign* m_Campaign = nullptr;
};

TEST_F(CampaignList, EntriesDropShortPiecesAndChooseTheirScreensAlternative)
{
    // The blank line and "abc" leave no entry, ".xml" goes from the first one, and "  Over & Out!"
    // loses its ampersand and exclamation-free spaces stay: two in front and two where the
    // ampersand stood.
    const char* list = "Intro.xml\n\nabc\nThe Pit|small|Pit Small\r\n  Over & Out!\n";
    m_Campaign->CampaignList = Text("Campaign List", list);
    m_Campaign->Start();
    EXPECT_EQ(Campaign::Instance, m_Campaign);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Intro", "The Pit", "  Over  Out!"}));

    // Adding the script is enough to publish the camera, as the assertion below checks.
    Vorla::GameObject& camera = NewGameObjectWithComponents("Mobile Camera", true, 0, "Transform", nullptr);
    Game::Scene::CamMobile* mobile = AddScript<Game::Scene::CamMobile>(camera);
    ASSERT_EQ(Game::Scene::CamMobile::Instance, mobile);
    mobile->ReferenceWidth = 1024.0f;
    // 800 is below the reference width of 1024, so this counts as a small screen. The second Start
    // replaces the entries rather than adding to them, or index 1 would still be "The Pit".
    Game::Scene::CamMobile::Width = 800.0f;
    m_Campaign->Start();
    EXPECT_EQ(Entries()[1], "Pit Small") << "a small screen takes the part after the marker";

    EXPECT_EQ(Managed::ToUtf8(Campaign::Strip(Managed::NewString("#%&*()"))), "");
    EXPECT_EQ(Managed::ToUtf8(Campaign::Strip(Managed::NewString("a/b\\c.d"))), "abcd");
    // Long names from outside data are stripped in one pass, not one shift of the kept text per character.
    std::string longName;
    std::string longKept;
    // Each third character is a slash, beginning with the first, so the name starts "/bc/ef" and
    // the kept text "bcef".
    for (int i = 0; i < 200000; ++i)
    {
        longName += i % 3 == 0 ? '/' : char('a' + i % 26);
        longKept += i % 3 == 0 ? "" : std::string(1, char('a' + i % 26));
    }
    EXPECT_EQ(Managed::ToUtf8(Campaign::Strip(Managed::NewString(longName))), longKept);
}

TEST_F(CampaignList, StagesPickTheEntryAndMissingLevelsFailWithoutAnException)
{
    StartWithLevels(12);
    // Stage 1 with level 2 gives entry 10, so a stage spans eight entries: 1 * 8 + 2.
    m_Campaign->Stage = 1;
    m_Campaign->LoadSPLevel(2);
    EXPECT_EQ(DropIn(), "Level 10 (desktop)");
    EXPECT_EQ(LevelLoader::iCampaignLevelIndex, 10);

    // With stage 1 still set, 4 leads to entry 12, one past the last of the twelve, and -20 leads
    // to -12, before the first.
    for (int32_t outside : {4, -20})
    {
        SCOPED_TRACE(outside);
        const std::string log = CaptureReports([&] { m_Campaign->LoadSPLevel(outside); });
        EXPECT_NE(log.find(Game::Scene::SceneNames::kFailToLoadLog), std::string::npos) << log;
    }
    // Entry 11 is in the list, so the failure comes from the search through the documents: "Level
    // 11" stands behind the null element and is not reached.
    m_Campaign->CampaignLevels = Set({Text("Other"), nullptr, Text("Level 11")});
    m_Campaign->Stage = 0;
    const std::string broken = CaptureReports([&] { m_Campaign->LoadSPLevel(11); });
    EXPECT_NE(broken.find(Game::Scene::SceneNames::kFailToLoadLog), std::string::npos)
        << "an empty entry ends the search";
}

TEST_F(CampaignList, WithoutTheSceneGenerationsLinksALoadEndsInTheFailurePath)
{
    StartWithLevels(12);
    // The links are one shared record handed out by reference, so a copy is kept and put back
    // before the expectations run.
    const Game::SceneLinks linked = Game::GetSceneLinks();
    Game::GetSceneLinks() = Game::SceneLinks{};
    m_Campaign->Stage = 1;
    const std::string log = CaptureReports([&] { m_Campaign->LoadSPLevel(2); });
    Game::GetSceneLinks() = linked;
    // Neither the document nor the index may be left half set: the index stays -1 instead of
    // becoming 10.
    EXPECT_EQ(m_Loader->DropInLevel, nullptr) << log;
    EXPECT_EQ(LevelLoader::iCampaignLevelIndex, -1);
    EXPECT_EQ(log.find(Game::Scene::SceneNames::kDropInLog), std::string::npos) << log;

    // The same call succeeds once the links are back, so the failed attempt left nothing behind
    // that blocks a load.
    m_Campaign->LoadSPLevel(2);
    EXPECT_EQ(DropIn(), "Level 10 (desktop)");
}

TEST_F(CampaignList, MobileSetsAreSearchedOnlyWhenAskedFor)
{
    StartWithLevels(3);
    // Both sets can answer for level 1, so the suffix of the loaded document shows which one was
    // searched.
    m_Campaign->CampaignLevelsMobile = Set({Text("Level 1 (mobile)")});
    m_Campaign->ForceUseOfMobileLevels = false;
    const std::string desktop = CaptureReports([&] { m_Campaign->LoadSPLevel(1); });
    EXPECT_EQ(DropIn(), "Level 1 (desktop)");
    EXPECT_NE(desktop.find("not a mobile device"), std::string::npos) << desktop;
    m_Campaign->ForceUseOfMobileLevels = true;
    m_Campaign->LoadSPLevel(1);
    EXPECT_EQ(DropIn(), "Level 1 (mobile)");
}

TEST_F(CampaignList, TheNextLevelWaitsForTheTransitionAndTheLastHasNone)
{
    StartWithLevels(12);
    MakeCurrent("Level 9");
    EXPECT_EQ(Campaign::FindCurrentCampaignLevelIndex(), 9);
    m_Campaign->LoadSPLevelNext();
    // The level after entry 9 is entry 10, which is stage 1 and level 2 within it, the number
    // given to the coroutine below.
    EXPECT_EQ(m_Campaign->Stage, 1);
    const std::string caption = Managed::ToUtf8(m_Loader->LoadScreenText->get_text());
    const std::string prefix = Game::Scene::SceneNames::kLoadingScreenPrefix;
    EXPECT_EQ(caption.substr(0, prefix.size()), prefix);
    // The start is capped at the caption's length because substr throws when it lies past the end.
    EXPECT_EQ(caption.substr(std::min(prefix.size(), caption.size())), "\"Level 10\"");

    Game::Scene::CamTransition::IsTransitioning = true;
    // The coroutine is stepped by hand, so the test decides what happens between two frames.
    Managed::Object* next = m_Campaign->loadSPLevelNext(2).ToObject();
    EXPECT_TRUE(Managed::EnumeratorMoveNext(next)) << "one frame first";
    EXPECT_TRUE(Managed::EnumeratorMoveNext(next)) << "then as long as the camera moves";
    // Taken while the coroutine still waits; the difference from the later name shows that the
    // load belongs to the last step.
    const std::string before = DropIn();
    Game::Scene::CamTransition::IsTransitioning = false;
    EXPECT_FALSE(Managed::EnumeratorMoveNext(next));
    EXPECT_EQ(DropIn(), "Level 10 (desktop)");
    EXPECT_NE(before, DropIn());

    // Entry 11 is the last of twelve, so its successor would be entry 12, which does not exist.
    MakeCurrent("Level 11");
    const std::string last = CaptureReports([&] { m_Campaign->LoadSPLevelNext(); });
    EXPECT_NE(last.find(Game::Scene::SceneNames::kFailToLoadLog), std::string::npos) << "no level after the last";
    MakeCurrent("Somewhere Else");
    EXPECT_EQ(Campaign::FindCurrentCampaignLevelIndex(), -1);
}
} // namespace

namespace
{
TEST_F(CampaignList, TheCollectionHoldsOneLevelPerEntryEvenWhenALevelIsMissing)
{
    StartWithLevels(3);
    std::string path = Managed::ToUtf8(VorlaEngine::Application::get_dataPath());
    if (path.empty() || path.back() != '/')
    {
        path += '/';
    }
    path += Campaign::kCollectionFile;
    // A file left from an earlier run could otherwise be read in place of the one SaveCampaign
    // writes.
    std::remove(path.c_str());
    m_Campaign->SaveCampaign();
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    auto* collection = reinterpret_cast<Game::LevelCollection*>(
        Managed::XmlDeserialize(Managed::ClassOf<Game::LevelCollection>(), text));
    ASSERT_EQ(collection->Levels->Count(), 3);
    EXPECT_FALSE(Game::StorageHandler::get_ReadyToRetrieveLevel());
}
} // namespace
