// The cover switches, level loading by folder and name, and the start-up load's texture list,
// texture sizes, campaign list and weekly level.
#include "Game/SpriteBatch/Content/AssetStreamer.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Content/GameAssets.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Game/SpriteBatch/tests/TextDrawingFixture.h"
#include "Platform/Http/VorlaWWWConnectionDelegate.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/XmlSerializer.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/ResourceManager.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Testing/LoopbackHttpServer.h"
#include "Runtime/Web/WebStream.h"
#include "ScriptAPI/Engine/WWW.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace
{
using namespace SpriteBatchTesting;
using Game::Level;
using Game::MKMain;
using Game::StorageHandler;
using Game::Transition;

// Puts a cover script into the scene and gives each test an own levels folder on disk. Level,
// message box and game state are statics, so the tests set them back themselves before a case that
// depends on them.
class TransitionTest : public SpriteBatchScene
{
protected:
    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        Vorla::GameObject& holder = NewGameObjectWithComponents("Cover", true, 0, "Transform", nullptr);
        m_Transition = AddScript<Transition>(holder);
        ASSERT_NE(m_Transition, nullptr);
        // One frame passes so that the new script has been through its start-up before a test
        // changes its fields.
        RunFrames(1);
        // The play session's sounds are not made here; a level put into play must not reach them.
        MKMain::Audio = nullptr;
        Game::MKHUD::set_CurrentMessageBox(nullptr);
        StorageHandler::Initialize();
        // Kept without a trailing slash; the tests add one where the form of the path matters. The
        // PC folder below it is the first place a level is looked for, and the folder itself the
        // second.
        m_Levels = (Folder() / "levels").string();
        std::filesystem::create_directories(m_Levels + "/PC");
    }

    // Saves still under way are waited for before the scene is taken down, so none of them
    // finishes after the objects and folder of the test are gone.
    void TearDown() override
    {
        Game::MKHUD::set_CurrentMessageBox(nullptr);
        StorageHandler::WaitForSaves();
        SpriteBatchScene::TearDown();
    }

    // Stores a default level under the given name. The file name comes from the path and may
    // differ from it. The stream is a temporary, so the file is closed and complete when the
    // statement ends.
    void WriteLevel(const std::string& path, const char* name)
    {
        Level* level = Level::New();
        level->Name = Managed::NewString(name);
        std::ofstream(path, std::ios::binary) << level->WriteText();
    }

    // Frames of 1/60 s until the cover has opened again, at most `limit`.
    int32_t FramesUntilOpen(int32_t limit = 600)
    {
        // The limit keeps a cover that never opens from hanging the run. At the limit the count is
        // returned like any other, so a caller that cares also checks IsTransitioning.
        int32_t frames = 0;
        while (Transition::IsTransitioning && frames < limit)
        {
            RunFrames(1);
            ++frames;
        }
        return frames;
    }

    Transition* m_Transition = nullptr;
    std::string m_Levels;
};

// A cover of length 1 closes for one second and opens for one second, 120 frames at 60 a second.
// The second request comes at frame 30; had it restarted the cover, the total would be near 150.
TEST_F(TransitionTest, AFullCoverLastsTwiceItsLengthAndRefusesASecondOne)
{
    m_Transition->TransitionLength = 1.0f;
    m_Transition->Run(m_Transition->TransitionFull());
    EXPECT_TRUE(Transition::IsTransitioning);
    RunFrames(30);
    const std::string refused = CaptureReports([&] { m_Transition->Run(m_Transition->TransitionFull()); });
    EXPECT_NE(refused.find(Game::TransitionNames::kRefusedLog), std::string::npos) << refused;
    // The 30 frames before the refused request belong to the same cover, so they are added to the
    // rest.
    const int32_t frames = 30 + FramesUntilOpen();
    EXPECT_FALSE(Transition::IsTransitioning);
    // Close and open take 60 frames each; the refused cover adds nothing.
    EXPECT_NEAR(frames, 120, 3);
}

// The position runs from the default place at 0 to the full one at 1: at 0.5, z is 10 + (4 - 10) *
// 0.5 = 7. Values beyond either end stay at that end, so 3 gives 4 and not -8.
TEST_F(TransitionTest, LerpPosClampsBetweenTheOpenAndClosedPositions)
{
    Vorla::GameObject& quad = NewGameObjectWithComponents("Quad", true, 0, "Transform", nullptr);
    // The cover is pointed at a plain object made here, so the positions read back depend on the
    // two vectors set below and not on how the scene placed it.
    m_Transition->TransitionTrans =
        reinterpret_cast<VorlaEngine::GameObject*>(GetOrCreateScriptingWrapper(&quad))->get_transform();
    m_Transition->vecDefaultPos = Vector3(0, 0, 10);
    m_Transition->vecFullPos = Vector3(0, 0, 4);

    const struct
    {
        float t;
        float z;
    } cases[] = {{-1.0f, 10.0f}, {0.0f, 10.0f}, {0.5f, 7.0f}, {1.0f, 4.0f}, {3.0f, 4.0f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.t);
        m_Transition->LerpPos(c.t);
        EXPECT_FLOAT_EQ(m_Transition->TransitionTrans->get_position().z, c.z);
    }
}

// A trailing slash on the folder and an extension on the name make no difference to which file is
// found.
TEST_F(TransitionTest, LevelFilesAreFoundByAnyFormOfPathAndName)
{
    // First exists just in the PC folder and Beside just next to it, so each proves one of the two
    // places that are searched.
    WriteLevel(m_Levels + "/PC/First.lvl", "First");
    WriteLevel(m_Levels + "/Beside.lvl", "Beside");

    const struct
    {
        std::string path;
        const char* name;
        const char* expected;
    } cases[] = {
        {m_Levels, "First", "First"},
        {m_Levels + "/", "First", "First"},
        {m_Levels, "First.lvl", "First"},
        {m_Levels, "Beside", "Beside"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path + " " + c.name);
        Level* level = Transition::LoadLevel(Managed::NewString(c.path), Managed::NewString(c.name), false);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(Managed::ToUtf8(level->Name), c.expected);
        // A level that was found must not leave the message box for a missing one on screen.
        EXPECT_EQ(Game::MKHUD::CurrentMessageBox, nullptr);
    }
}

// Tells the two failures apart by the box they show: a refused name and an absent file both count
// as not found, while a file that cannot be parsed counts as corrupted.
TEST_F(TransitionTest, RefusedNamesAndBadFilesLoadNothingAndShowTheBox)
{
    std::ofstream(m_Levels + "/PC/Broken.lvl") << "<Level><ListAllObjects>";
    // This file really lies where ../x leads from the levels folder, so a null result shows that
    // the name was refused and not merely that nothing was there.
    WriteLevel(Folder().string() + "/x.lvl", "Outside");
    for (const char* name : {"../x", "a/b", "", "Missing"})
    {
        SCOPED_TRACE(name);
        // Cleared for each name, or the box of the name before would satisfy the check.
        Game::MKHUD::set_CurrentMessageBox(nullptr);
        EXPECT_EQ(Transition::LoadLevel(Managed::NewString(m_Levels), Managed::NewString(name), false), nullptr);
        EXPECT_EQ(Game::MKHUD::CurrentMessageBox, StorageHandler::mboxFileNotFound);
    }
    // A file that is there but damaged is reported as damaged, not as missing.
    Game::MKHUD::set_CurrentMessageBox(nullptr);
    EXPECT_EQ(Transition::LoadLevel(Managed::NewString(m_Levels), Managed::NewString("Broken"), false), nullptr);
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, StorageHandler::mboxFileCorrupted);
}

// Runs each kind of switch to its end and checks the game state, the level in play, the menu and
// the weekly flag it leaves behind.
TEST_F(TransitionTest, EachSwitchLandsInItsStateOnceTheCoverOpens)
{
    // Short covers of about 6 frames each way keep the six cases quick.
    m_Transition->TransitionLength = 0.1f;
    Level* editorLevel = Level::New();
    editorLevel->Name = Managed::NewString("Edited");
    Game::MenuSystem* menu = Game::MenuSystem::New(1);

    // Each start is a function, so that the coroutine is created when its case runs and after the
    // state has been reset.
    const struct
    {
        const char* what;
        std::function<Managed::Coroutine()> start;
        Game::GameState after;
        bool levelInPlay;
        bool endsCustomLevel = false;
    } cases[] = {
        {"to the credits", [&] { return m_Transition->TransitionCredits(false); }, Game::GameState::Credits, false},
        {"back from the credits", [&] { return m_Transition->TransitionCredits(true); }, Game::GameState::MainMenu,
         false},
        {"end of a custom level", [&] { return m_Transition->TransitionEndCustomLevel(menu); },
         Game::GameState::MainMenu, false, true},
        {"editor preview", [&] { return m_Transition->TransitionLevelEditorPreview(editorLevel); },
         Game::GameState::Preview, true},
        {"editor preview of nothing", [&] { return m_Transition->TransitionLevelEditorPreview(nullptr); },
         Game::GameState::LevelEditor, false},
        {"a level given",
         [&] { return m_Transition->TransitionWaitForLevelLoad(editorLevel, Game::GameState::Ingame); },
         Game::GameState::Ingame, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All cases begin alike: in the editor, with no level, the weekly flag set and the menu
        // hidden. What one switch leaves behind therefore cannot pass for the result of the next.
        // A preview of nothing is expected to end in the editor, where it began.
        MKMain::set_GameState(Game::GameState::LevelEditor);
        Game::MKIngame::LevelCurrent = nullptr;
        Game::MKMainMenu::IsLevelOfTheWeek = true;
        menu->set_Active(false);
        m_Transition->Run(c.start());
        EXPECT_TRUE(Transition::IsTransitioning);
        FramesUntilOpen();
        EXPECT_FALSE(Transition::IsTransitioning);
        EXPECT_EQ(MKMain::GameState, c.after);
        // Only the custom level's end brings back the menu it was given and leaves the weekly level.
        EXPECT_EQ(menu->get_Active(), c.endsCustomLevel);
        EXPECT_EQ(Game::MKMainMenu::IsLevelOfTheWeek, !c.endsCustomLevel);
        // A fatal check, because the lines below read the level's name.
        ASSERT_EQ(Game::MKIngame::LevelCurrent != nullptr, c.levelInPlay);
        if (c.levelInPlay)
        {
            EXPECT_NE(Game::MKIngame::LevelCurrent, editorLevel) << "a copy is played, not the editor's level";
            EXPECT_EQ(Managed::ToUtf8(Game::MKIngame::LevelCurrent->Name), "Edited");
        }
    }
}

// Works on strings alone and needs no scene. Bundle names are lower case and carry no extension;
// the primary one has the pc folder in it and the fallback does not.
TEST(LevelLocation, BundleNamesAreLowerCasedAfterTheNameRule)
{
    Transition::LevelLocation location;
    ASSERT_TRUE(Transition::LocateLevel(Managed::NewString("Levels/Campaign"), Managed::NewString("First Steps"), true,
                                        location));
    EXPECT_EQ(location.primary, "levels/campaign/pc/first steps");
    EXPECT_EQ(location.fallback, "levels/campaign/first steps");
    EXPECT_FALSE(location.special);
    // The same location is filled again, so the special flag has to change from false to true. The
    // folder's trailing slash must not be doubled in the joined name.
    ASSERT_TRUE(
        Transition::LocateLevel(Managed::NewString("Levels/Special/"), Managed::NewString("Boss"), true, location));
    EXPECT_TRUE(location.special);
    EXPECT_EQ(location.fallback, "levels/special/boss");
    // A name must be a single path element: both kinds of slash are refused, and so is the parent
    // folder by itself.
    for (const char* name : {"../boss", "a/b", "a\\b", ".."})
    {
        SCOPED_TRACE(name);
        Transition::LevelLocation untouched;
        // A marker that shows whether a refused call wrote to the location it was given.
        untouched.primary = "kept";
        EXPECT_FALSE(
            Transition::LocateLevel(Managed::NewString("Levels/Special"), Managed::NewString(name), true, untouched));
        EXPECT_EQ(untouched.primary, "kept");
    }
}

// The two files hold the same level, so the flags can come from nothing but the folder they were
// loaded from.
TEST_F(TransitionTest, SpecialAndSharedFoldersMarkTheLevel)
{
    const std::string special = m_Levels + "/Special";
    const std::string shared = m_Levels + "/Subscribed";
    for (const std::string& folder : {special, shared})
    {
        // The files go straight into the folders, with no PC folder below, so they are found
        // through the fallback place.
        std::filesystem::create_directories(folder);
        WriteLevel(folder + "/One.lvl", "One");
    }
    Level* first = Transition::LoadLevel(Managed::NewString(special), Managed::NewString("One"), false);
    Level* second = Transition::LoadLevel(Managed::NewString(shared), Managed::NewString("One"), false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->SpecialLevel);
    EXPECT_FALSE(first->WorkshopItem);
    EXPECT_FALSE(second->SpecialLevel);
    EXPECT_TRUE(second->WorkshopItem);
}

// Loads one level that exists and one with a refused name through the full switch. Both must take
// the whole cover time; the refused one ends in the main menu with a message box and no level.
TEST_F(TransitionTest, AMissingLevelReturnsToTheMainMenuAfterTheCover)
{
    WriteLevel(m_Levels + "/PC/First.lvl", "First");
    m_Transition->TransitionLength = 0.25f;

    const struct
    {
        const char* name;
        Game::GameState after;
        bool box;
    } cases[] = {{"First", Game::GameState::Ingame, false}, {"../First", Game::GameState::MainMenu, true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game::MKIngame::LevelCurrent = nullptr;
        Game::MKHUD::set_CurrentMessageBox(nullptr);
        MKMain::set_GameState(Game::GameState::MainMenu);
        // The state passed in is the one wanted on success. It is not reached when the load gives
        // no level.
        m_Transition->Run(m_Transition->TransitionWaitForLevelLoad(
            Managed::NewString(m_Levels), Managed::NewString(c.name), false, Game::GameState::Ingame));
        const double started = Clock().Now();
        FramesUntilOpen();
        EXPECT_EQ(MKMain::GameState, c.after);
        EXPECT_EQ(Game::MKIngame::LevelCurrent != nullptr, !c.box);
        EXPECT_EQ(Game::MKHUD::CurrentMessageBox != nullptr, c.box);
        // Closing, at least half a second covered, then opening.
        EXPECT_GE(Clock().Now() - started, 0.25 + 0.5 + 0.25 - 0.05);
    }
}

// Adds critters to the text drawing fixture, whose scene the campaign test uses for its menu.
class CampaignListLoad : public TextDrawing
{
protected:
    // NewObject makes the managed object and Construct runs its constructor, so the two flags are
    // set after both; set earlier, the constructor could overwrite them.
    Game::LevelObject* NewCritter(bool enabled, bool permanent)
    {
        auto* critter = reinterpret_cast<Game::Critter*>(Managed::NewObject(Managed::ClassOf<Game::Critter>()));
        Game::Critter::Construct(critter);
        critter->Enabled = enabled;
        critter->Permanent = permanent;
        return critter;
    }
};

// Writes a campaign as XML, offers it as a text resource and lets the shell load it. Three lists
// are filled, one entry a level in each, and index i must mean the same level in all of them.
TEST_F(CampaignListLoad, EachLevelAddsItsNameAndCountedCrittersInStep)
{
    auto* collection =
        reinterpret_cast<Game::LevelCollection*>(Managed::NewObject(Managed::ClassOf<Game::LevelCollection>()));
    Game::LevelCollection::Construct(collection);

    // A critter counts when it is neither enabled nor permanent. Kept has one of each flag and so
    // counts 0; Three has three with no flag and one enabled, and counts 3.
    const struct
    {
        const char* name;
        std::vector<std::pair<bool, bool>> critters;
        int32_t counted;
    } levels[] = {
        {"Empty", {}, 0},
        {"Kept", {{true, false}, {false, true}}, 0},
        {"Three", {{false, false}, {false, false}, {true, false}, {false, false}}, 3},
    };

    for (const auto& entry : levels)
    {
        Level* level = Level::New();
        level->Name = Managed::NewString(entry.name);
        for (const auto& [enabled, permanent] : entry.critters)
        {
            level->ListAllObjects->Add(NewCritter(enabled, permanent));
        }
        collection->Levels->Add(level);
    }
    auto* text = static_cast<TextAsset*>(CreateObjectByClassID(TextAsset::kClassID, 0, kMemBaseObject));
    text->SetScript(EngineString(Managed::XmlSerialize(Managed::ClassOf<Game::LevelCollection>(), collection).c_str()));
    // The test swaps in a resource manager of its own that knows the campaign path. The old one is
    // remembered because the slot is shared with the tests that follow.
    GameManager* saved = GetManagerBySlot(kResourceManagerSlot);
    auto* resources = static_cast<ResourceManager*>(CreateManagerFromCode(kResourceManagerSlot));
    SetManagerBySlot(kResourceManagerSlot, resources);
    resources->AddPath("levels/campaign/campaignlist", text->GetInstanceID());
    Vorla::GameObject& holder = NewGameObjectWithComponents("Campaign", true, 0, "Transform", nullptr);
    ASSERT_NE(AddScript<Game::Campaign>(holder), nullptr);
    RunFrames(1);
    ASSERT_NE(Game::Campaign::Instance, nullptr);
    // The menu and lists are made new, so the three entries checked below come from this load
    // alone.
    MKMain::MKMainMenu = Game::MKMainMenu::New();
    MKMain::SPCampaignList = Managed::NewList<Managed::String*>();
    MKMain::PlayerBestPossible = Managed::NewList<int32_t>();

    MKMain::LoadCampaignList();
    // Fatal checks, since the loop below indexes all three lists.
    ASSERT_EQ(MKMain::SPCampaignList->Count(), 3);
    ASSERT_EQ(MKMain::PlayerBestPossible->Count(), 3);
    ASSERT_EQ(MKMain::MKMainMenu->strPlayerBestPossible->Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(levels[i].name);
        EXPECT_EQ(Managed::ToUtf8((*MKMain::SPCampaignList)[i]), levels[i].name);
        EXPECT_EQ((*MKMain::PlayerBestPossible)[i], levels[i].counted);
        EXPECT_EQ(Managed::ToUtf8((*MKMain::MKMainMenu->strPlayerBestPossible)[i]), std::to_string(levels[i].counted));
    }
    EXPECT_NE(Game::Campaign::Instance->LevelCollection, nullptr);
    // The old manager goes back into the slot before the replacement is deleted, so the slot does
    // not point to a deleted object in between.
    SetManagerBySlot(kResourceManagerSlot, saved);
    DeleteObjectNow(resources);
    DeleteObjectNow(text);
}

// Lines turns the card's managed strings into plain ones, so a whole card can be compared at once.
class NameCard : public TextDrawing
{
protected:
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (int32_t i = 0; i < MKMain::strLevelNameTransition->Length(); ++i)
        {
            lines.push_back(Managed::ToUtf8((*MKMain::strLevelNameTransition)[i]));
        }
        return lines;
    }
};

// Sets up name cards and checks how the title is split, quoted and placed. A limit of 1 leaves no
// room for two words on a line, so each word gets its own; the quotes open on the first line and
// close on the last.
TEST_F(NameCard, LinesAreQuotedCentredAndReplacedByTheNextCard)
{
    MKMain::Font36 = FontOfSize(36);
    Game::SpriteFont* font = FontOfSize(48);
    MKMain::SetupLevelNameTransition(Managed::NewString("One Two Three"), font, 1.0f);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"\"One", "Two ", "Three \""}));
    ASSERT_EQ(MKMain::vecLevelNameTransition->Length(), 3);
    // The expected places are built from measured sizes instead of fixed numbers, so they follow
    // the metrics of whichever font the fixture supplies. The first line sits 32 below the caption
    // and the second 16 below the first.
    const Vector2 caption = MKMain::Font36->Measurestring(MKMain::strComingUpNext);
    const Vector2 first = font->Measurestring(MKMain::strLevelNameTransition->operator[](0));
    EXPECT_FLOAT_EQ((*MKMain::vecLevelNameTransition)[0].y, MKMain::vecComingUpNext.y + caption.y + 32.0f);
    EXPECT_FLOAT_EQ((*MKMain::vecLevelNameTransition)[1].y, (*MKMain::vecLevelNameTransition)[0].y + first.y + 16.0f);
    EXPECT_FLOAT_EQ((*MKMain::vecLevelNameTransition)[0].x, MKMain::SCREENAREA.center().x - first.x / 2.0f);
    EXPECT_TRUE(MKMain::ShowLevelNameTransition);

    // Three lines are followed by two and then by one, so a line or position left over from a
    // longer card would show in the lengths.
    MKMain::SetupLevelNameTransition(Managed::NewString("Two Words"), font, 1.0f);
    MKMain::SetupLevelNameTransition(Managed::NewString("Short"), font, 10000.0f);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"\"Short\""}));
    EXPECT_EQ(MKMain::vecLevelNameTransition->Length(), 1);
}

// The order is part of what is checked: 0 to 29, then 18 picked ids in which 56 comes before 55,
// then 57 to 64, which makes 56 sheets. A sorted list or one without gaps would fail.
TEST(StartupTextureList, SheetsComeInTheLoadOrderAndStylesFillTheirSlots)
{
    const std::vector<int32_t> expected = []
    {
        std::vector<int32_t> ids;
        for (int32_t id = 0; id < 30; ++id)
        {
            ids.push_back(id);
        }
        for (int32_t id : {31, 32, 35, 36, 37, 40, 42, 44, 45, 48, 49, 50, 51, 52, 53, 54, 56, 55})
        {
            ids.push_back(id);
        }
        for (int32_t id = 57; id <= 64; ++id)
        {
            ids.push_back(id);
        }
        return ids;
    }();
    std::vector<int32_t> sheets;
    int32_t styleEntries = 0;
    for (const Game::GameAssetEntry& entry : Game::StreamedTextures())
    {
        // Searching backwards from position 0 can match at the start alone, so this asks whether
        // the name begins with the prefix.
        if (std::string(entry.name).rfind(Game::kSheetPrefix, 0) == 0)
        {
            sheets.push_back(entry.slot);
        }
        if (std::string(entry.name).rfind(Game::kLevelStylePrefix, 0) == 0)
        {
            // Style entries are counted apart from the sheets, and each must aim at slot 63 or one
            // of 0 to 4. Several entries therefore share a slot.
            ++styleEntries;
            EXPECT_TRUE(entry.slot == 63 || (entry.slot >= 0 && entry.slot <= 4)) << entry.name;
        }
    }
    EXPECT_EQ(sheets, expected);
    EXPECT_EQ(styleEntries, 36);
}

class StartupLoad : public SpriteBatchScene
{
};

// The index into the texture array is the id the size is stored under. Id 3 is registered twice,
// first 64 and then 128 wide, so the second run has to overwrite the entry and not keep or reject
// it.
TEST_F(StartupLoad, SizesAreRegisteredOncePerLoadedIdAndReplacedOnASecondLoad)
{
    (*MKMain::texDebug)[3] = NewTexture(64, 32, "three");
    (*MKMain::texDebug)[56] = NewTexture(16, 8, "fifty-six");
    MKMain::RegisterTextureSizes();
    (*MKMain::texDebug)[3] = NewTexture(128, 32, "three again");
    MKMain::RegisterTextureSizes();
    auto* sizes = SpriteBatch::TexToDimensions;
    ASSERT_NE(sizes->Find(3), nullptr);
    EXPECT_EQ(sizes->Find(3)->x, 128.0f);
    EXPECT_EQ(sizes->Find(56)->y, 8.0f);
    EXPECT_EQ(sizes->Find(4), nullptr) << "an empty slot gets no size";
}

// The plain level is read first and accepted, so the refusals that follow are down to what was
// added to it.
TEST_F(StartupLoad, TheWeeklyLevelRefusesLargeAndCrowdedAnswers)
{
    Level* level = Level::New();
    const std::string valid = level->WriteText();
    ASSERT_NE(MKMain::ReadLevelOfTheWeek(valid), nullptr);
    // One object more than the limit, the smallest number that must be refused.
    for (int32_t i = 0; i < MKMain::kLevelOfTheWeekMaxObjects + 1; ++i)
    {
        auto* solid =
            reinterpret_cast<Game::LevelSolidObject*>(Managed::NewObject(Managed::ClassOf<Game::LevelSolidObject>()));
        Game::LevelSolidObject::Construct(solid);
        level->ListAllObjects->Add(solid);
    }
    const std::string crowded = level->WriteText();
    std::string enlarged = valid;
    // The filler goes in as an attribute right after the six characters of <Level, so the text
    // stays well-formed XML. The value alone has as many bytes as the limit, so the whole is sure
    // to exceed it.
    enlarged.insert(enlarged.find("<Level") + 6, " pad=\"" + std::string(MKMain::kLevelOfTheWeekMaxBytes, 'x') + "\"");
    const std::string& large = enlarged;
    for (const std::string* text : {&crowded, &large})
    {
        EXPECT_EQ(MKMain::ReadLevelOfTheWeek(*text), nullptr);
    }
    EXPECT_EQ(MKMain::ReadLevelOfTheWeek("<Level><Name>"), nullptr);

    MKMain::StartLevelOfTheWeek();
    EXPECT_EQ(MKMain::wwwLevelOfTheWeek, nullptr) << "no address, no request";
}

// A list that cannot be read to its end gives null, not the levels read so far.
TEST_F(StartupLoad, TheCampaignListIsReadOrRefusedWhole)
{
    auto* collection =
        reinterpret_cast<Game::LevelCollection*>(Managed::NewObject(Managed::ClassOf<Game::LevelCollection>()));
    Game::LevelCollection::Construct(collection);
    collection->Levels->Add(Level::New());
    collection->Levels->Add(Level::New());
    const std::string text = Managed::XmlSerialize(Managed::ClassOf<Game::LevelCollection>(), collection);
    Game::LevelCollection* read = MKMain::ReadCampaignList(Managed::NewString(text));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Levels->Count(), 2);
    // An empty text, one that breaks off inside a level, and one that is complete but carries a
    // document type declaration.
    for (const char* bad : {"", "<LevelCollection><Levels><Level>", "<!DOCTYPE x><LevelCollection />"})
    {
        SCOPED_TRACE(bad);
        EXPECT_EQ(MKMain::ReadCampaignList(Managed::NewString(bad)), nullptr);
    }
}
} // namespace

namespace
{
// Uses the harness's own scene, so the cover under test is the one the game sets up and not one
// added by a fixture.
class BootstrapCover : public GameTesting::GameHarness
{
};

TEST_F(BootstrapCover, TheSceneCoverClosesTowardTheCameraAndHidesWhenOpen)
{
    RunFrames(2);
    Transition* transition = Transition::Instance;
    ASSERT_NE(transition, nullptr);
    ASSERT_NE(transition->TransitionTrans, nullptr);
    ASSERT_NE(transition->TransitionRenderer, nullptr);
    EXPECT_FALSE(transition->TransitionRenderer->get_enabled());
    // 1280 x 720: the diagonal of the device screen.
    EXPECT_NEAR(transition->TransitionTrans->get_localScale().x, 1468.6f, 0.1f);
    const Vector3 open = transition->vecDefaultPos;
    const Vector3 closed = transition->vecFullPos;
    // If both positions had the same depth, the travel measured below would be zero and the check
    // on it would prove nothing.
    EXPECT_NE(open.z, closed.z);

    transition->Run(transition->TransitionFull());
    // The cover must be visible as soon as it is run, before a frame has passed.
    EXPECT_TRUE(transition->TransitionRenderer->get_enabled());
    // Holds the greatest distance from the open position seen so far, sampled after each frame.
    float nearest = std::abs(transition->TransitionTrans->get_position().z - open.z);
    int32_t frames = 0;
    while (Transition::IsTransitioning && frames < 300)
    {
        RunFrames(1);
        ++frames;
        nearest = std::max(nearest, std::abs(transition->TransitionTrans->get_position().z - open.z));
    }
    // The samples are a frame apart and can miss the moment of full closure, so 5 percent of the
    // travel is allowed.
    EXPECT_NEAR(nearest, std::abs(closed.z - open.z), 0.05f * std::abs(closed.z - open.z));
    EXPECT_FALSE(transition->TransitionRenderer->get_enabled());
}
} // namespace

namespace
{
class AsyncBulkLoad : public GameTesting::GameHarness
{
protected:
    // Set in the constructor because SetUp, which builds the scene from the settings, runs after
    // it. The test then adds the shell component itself.
    AsyncBulkLoad() { m_Settings.addXNAGame = false; }
};

// Steps the load by hand, one MoveNext for each yield, and reads the progress between the steps.
// No frames run meanwhile, so the logo stage changes just when the test sets it.
TEST_F(AsyncBulkLoad, WaitsForTheLogosThenReportsItsProgressAndMakesEveryScreen)
{
    Vorla::GameObject& object = CreateGameObjectWithComponents("Game", "Transform", nullptr);
    EngineString error;
    ASSERT_NE(AddComponentWithRequirements(object, ::MonoBehaviour::kClassID,
                                           reinterpret_cast<ScriptingClassPtr>(Managed::ClassOf<MKMain>()), error),
              nullptr)
        << error.c_str();
    RunFrames(2);
    MKMain* shell = MKMain::Instance;
    ASSERT_NE(shell, nullptr);
    // No streamer: the bundle waits have nothing to wait for.
    Game::AssetStreamer::Instance = nullptr;
    // At this stage the load must keep waiting; stage 5 further down lets it go on.
    shell->LogoStage = 3;
    Managed::Object* load = shell->BulkLoadAsync().ToObject();
    ASSERT_TRUE(Managed::EnumeratorMoveNext(load));
    EXPECT_FALSE(shell->IsAsyncLoading) << "the first frame only yields";
    // Several steps, to show that the load stays at 0.3 and does not creep on while it waits.
    for (int32_t i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(Managed::EnumeratorMoveNext(load));
        EXPECT_TRUE(shell->IsAsyncLoading);
        EXPECT_FLOAT_EQ(shell->fCritterOffsetAmt, 0.3f) << "no texture is taken while the logos show";
    }
    shell->LogoStage = 5;
    std::vector<float> progress;
    // The step that ends the load returns false and is not recorded, so the list holds the
    // progress at each remaining yield.
    while (Managed::EnumeratorMoveNext(load))
    {
        progress.push_back(shell->fCritterOffsetAmt);
    }
    EXPECT_EQ(progress, (std::vector<float>{0.4f, 0.5f, 1.0f}));
    EXPECT_TRUE(shell->finishedBulkLoad);
    EXPECT_TRUE(shell->DoneAsyncLoading);
    EXPECT_FALSE(shell->IsAsyncLoading);
    EXPECT_NE(MKMain::MKMainMenu, nullptr);
    EXPECT_NE(MKMain::MKMultiplayerMenu, nullptr) << "made after either load";
    EXPECT_NE(MKMain::MKOptions, nullptr);
    EXPECT_NE(MKMain::ParticleManager, nullptr);
    EXPECT_NE(MKMain::MKIngame, nullptr);
}
} // namespace

namespace
{
// Fetches the weekly level over real HTTP from a server in the same process. The server is shared
// by the suite, while the connections belong to the single test.
class WeeklyLevel : public SpriteBatchScene
{
protected:
    static void SetUpTestSuite() { s_Server = new LoopbackHttpServer; }

    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
    }

    // The request log and the weekly level are emptied, since both live longer than one test.
    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        s_Server->ClearRequests();
        SetHttpConnectionProvider(&m_Connections);
        Game::MKMainMenu::LevelOfTheWeek = nullptr;
    }

    // A request still open is disposed of while its connection provider is in place. Releases
    // queued for the main thread are then run, and after that the provider, a member of this
    // fixture, is taken out.
    void TearDown() override
    {
        if (MKMain::wwwLevelOfTheWeek != nullptr)
        {
            MKMain::wwwLevelOfTheWeek->Dispose();
            MKMain::wwwLevelOfTheWeek = nullptr;
        }
        DrainMainThreadReleases();
        SetHttpConnectionProvider(nullptr);
        SpriteBatchScene::TearDown();
    }

    // The route must be served and its address stored under the preference key before the start,
    // which finds the address there.
    void StartWith(const std::string& path, LoopbackHttpServer::Route route)
    {
        s_Server->Serve(path, std::move(route));
        VorlaEngine::PlayerPrefs::SetString(Managed::NewString(MKMain::kLevelOfTheWeekKey),
                                            Managed::NewString(s_Server->URL(path)));
        MKMain::StartLevelOfTheWeek();
    }

    // Moves the request on until it is done, then lets the shell take the answer.
    void Answer()
    {
        // The pointer is kept because the poll below clears the static one. A failed ASSERT leaves
        // just this helper, so the caller's own checks still run.
        VorlaEngine::WWW* www = MKMain::wwwLevelOfTheWeek;
        ASSERT_NE(www, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Connections and web streams are moved on without running frames, so the shell cannot
        // take the answer before the test does. The deadline is real time and ends the loop if the
        // server never replies.
        while (!www->get_isDone() && std::chrono::steady_clock::now() < deadline)
        {
            m_Connections.Pump(5);
            UpdateAllWebStreams();
        }
        ASSERT_TRUE(www->get_isDone());
        MKMain::PollLevelOfTheWeek();
        // The request is dropped whether or not its answer was accepted, so this holds for the
        // refused cases too.
        EXPECT_EQ(MKMain::wwwLevelOfTheWeek, nullptr);
    }

    // Builds a level with exactly the given number of solid objects, so that the object limit can
    // be met or passed by one.
    static std::string LevelWithObjects(int32_t count)
    {
        Level* level = Level::New();
        level->Name = Managed::NewString("Weekly");
        for (int32_t i = 0; i < count; ++i)
        {
            auto* solid = reinterpret_cast<Game::LevelSolidObject*>(
                Managed::NewObject(Managed::ClassOf<Game::LevelSolidObject>()));
            Game::LevelSolidObject::Construct(solid);
            level->ListAllObjects->Add(solid);
        }
        return level->WriteText();
    }

    static inline LoopbackHttpServer* s_Server = nullptr;
    VorlaWWWConnectionDelegate m_Connections;
};

// The limits are tested from both sides where it counts: the full number of objects is accepted
// and one more is not. The error answer carries a level that would be valid, so it is refused for
// its status alone.
TEST_F(WeeklyLevel, OnlyAValidAnswerSetsTheLevel)
{
    const struct
    {
        const char* what;
        int status;
        std::string body;
        bool set;
    } cases[] = {
        {"valid", 200, LevelWithObjects(MKMain::kLevelOfTheWeekMaxObjects), true},
        {"error status", 500, LevelWithObjects(1), false},
        {"one object too many", 200, LevelWithObjects(MKMain::kLevelOfTheWeekMaxObjects + 1), false},
        {"one byte too large", 200, std::string(MKMain::kLevelOfTheWeekMaxBytes + 1, ' '), false},
        {"not a level", 200, "<Level><Name>", false},
    };

    int32_t index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared for each case, or the level set by the valid answer would still be there for the
        // refused ones.
        Game::MKMainMenu::LevelOfTheWeek = nullptr;
        LoopbackHttpServer::Route route;
        route.status = c.status;
        route.body = c.body;
        // Each case gets a path of its own, /weekly0 to /weekly4, so no answer can come from the
        // route of another.
        StartWith("/weekly" + std::to_string(index++), route);
        Answer();
        EXPECT_EQ(Game::MKMainMenu::LevelOfTheWeek != nullptr, c.set);
    }
}

// The server holds its answer back while the shell runs frames as usual. The request must survive
// the first two seconds and be gone after four, so the wait ends somewhere between.
TEST_F(WeeklyLevel, NoAnswerWithinTheWaitIsGivenUpWithoutHoldingAFrame)
{
    LoopbackHttpServer::Route held;
    held.body = LevelWithObjects(1);
    held.gateAt = 0;
    StartWith("/held", held);
    ASSERT_NE(MKMain::wwwLevelOfTheWeek, nullptr);
    // Kept for comparison: it must still be the same request after two seconds, not a new one
    // started in its place.
    VorlaEngine::WWW* www = MKMain::wwwLevelOfTheWeek;
    // Frames run the shell's poll; the answer never comes.
    RunFrames(60 * 2);
    EXPECT_EQ(MKMain::wwwLevelOfTheWeek, www) << "still waiting after two seconds";
    RunFrames(60 * 2);
    EXPECT_EQ(MKMain::wwwLevelOfTheWeek, nullptr);
    EXPECT_EQ(Game::MKMainMenu::LevelOfTheWeek, nullptr);
    // Lets the server finish the answer it was holding, so it is not left waiting when the suite
    // deletes it.
    s_Server->OpenGate("/held");
}
} // namespace
