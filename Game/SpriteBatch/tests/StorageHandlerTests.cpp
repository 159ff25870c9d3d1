// The storage handler's saves (one writer, pending requests per file, writes that keep the old file
// on failure), its level-name checks and its level loads, over a temporary custom folder.
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/ThreadPool.h"
#include "Platform/Managed/XmlSerializer.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace
{
// The level editor's menu with a single-player and a multiplayer entry.
Game::MenuSystem* EditorMenu()
{
    // The entries' positions are what count: "Single" is entry 0 and "Multi" entry 1, the same
    // order as the tags 0 and 1 that the folder test puts in ListSPorMP. Swapping them here would
    // leave the labels out of step with the folders they open.
    Game::MenuSystem* menu = Game::MenuSystem::New(8);
    for (const char* entry : {"Single", "Multi"})
    {
        menu->MenuEntryList->Add(Game::MenuEntry(Managed::NewString(entry)));
    }
    return menu;
}

using Game::Level;
using Game::LevelObject;
using Game::StorageHandler;
using Game::StorageNames;

// Reads the whole file as raw bytes, so two results can be compared for an exact match. A file
// that can't be opened gives an empty string and no error, so a test that compares two reads
// should first check that one of them holds text.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The level list's tags with its selected row tagged `tag`: 0 single-player, 1 multiplayer.
Managed::List<int32_t>* EditorTags(int32_t tag)
{
    // The list has a single row, at index 0. The test that needs both folders at once adds the
    // second row itself.
    auto* tags = Managed::NewList<int32_t>();
    tags->Add(tag);
    return tags;
}

// The storage handler, the HUD and MKMain keep their state in statics, so it outlives each test.
// The fixture puts back what SetUp changes for every test; a test that sets other statics, such as
// IsOnPC, ListSPorMP or LoadState, has to put them back in its own body.
class StorageHandlerTest : public ::testing::Test
{
protected:
    // Builds a small game around an empty folder. The order matters: MKMain::Instance and its
    // custom path are in place before Initialize, and the current message box is cleared before it
    // too, so a box found afterwards was put there by Initialize or by the test. One test calls
    // this a second time to start a second game.
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char folder[] = "/tmp/vorla-storage-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        // The closing slash is part of m_Folder. File names such as kProgressFile are appended to
        // it directly throughout the tests.
        m_Folder = std::string(folder) + "/";
        m_PreviousMain = Game::MKMain::Instance;
        // The object is allocated without a constructor call, unlike the LevelObject in NewLevel,
        // so just the custom path is filled in here. A test that reads from the data folder sets
        // ApplicationDataPath itself.
        auto* main = reinterpret_cast<Game::MKMain*>(Managed::NewObject(Managed::ClassOf<Game::MKMain>()));
        main->ApplicationCustomPath = Managed::NewString(m_Folder);
        Game::MKMain::Instance = main;
        Game::MKMain::PlayerInfo = Game::PlayerStoredInfo::New();
        Game::MKMain::PlayerBestResults = Managed::NewList<int32_t>();
        // At a height of 720 a level is stored with the positions it has on screen. Tests of the
        // taller frame change this rectangle, and TearDown resets it.
        Game::MKMain::SCREENAREA = VorlaEngine::Rect(0, 0, 1280, 720);
        Game::MKMain::isWebPlayer = false;
        Game::MKHUD::set_CurrentMessageBox(nullptr);
        StorageHandler::Initialize();
        // Cleared so that a test can tell that its own save or deletion raised the flag.
        StorageHandler::UpdateCustomLevels = false;
    }

    // Waits for the saves first, because a write still running or queued would use the custom
    // folder that is removed below and the MKMain instance that is swapped out.
    void TearDown() override
    {
        StorageHandler::WaitForSaves();
        Game::MKMain::Instance = m_PreviousMain;
        Game::MKMain::SCREENAREA = VorlaEngine::Rect();
        Game::MKHUD::set_CurrentMessageBox(nullptr);
        std::filesystem::remove_all(m_Folder);
    }

    // Makes a level with one plain object at (40, y). The ruleset is left at its default, which
    // sends the save to the single-player folder; a test that wants the multiplayer folder sets
    // RulesetType to 1 before saving.
    static Level* NewLevel(const char* name, float y)
    {
        Level* level = Level::New();
        level->Name = Managed::NewString(name);
        auto* object = reinterpret_cast<LevelObject*>(Managed::NewObject(Managed::ClassOf<LevelObject>()));
        LevelObject::Construct(object);
        object->set_Position(VorlaEngine::Vector2(40.0f, y));
        level->ListAllObjects->Add(object);
        return level;
    }

    // Covers the single-player folder alone. Paths in the multiplayer, subscribed and data folders
    // are put together in the tests that use them.
    std::string LevelFile(const char* name) const
    {
        return m_Folder + StorageNames::kSingleFolder + "/" + name + StorageNames::kLevelExtension;
    }

    std::string m_Folder;
    // The instance found by SetUp and put back by TearDown. A test that runs SetUp again must
    // carry this value over, since the second run overwrites it.
    Game::MKMain* m_PreviousMain = nullptr;
};

// The save writes the text of a copy it makes of the level; the copy's critters joined the flick
// event when they were made and must leave it, or each save adds them for good.
TEST_F(StorageHandlerTest, ALevelsSaveLeavesNoCopyOfItsCrittersOnTheFlickEvent)
{
    // Counts the delegates on the flick event. No delegate means 0; a delegate without an
    // invocation list stands for one subscriber; a combined one holds its subscribers in the
    // array, so the array's length is the count.
    const auto subscribers = []
    {
        auto* handler = reinterpret_cast<Managed::Delegate*>(Game::MKIngame::FlickHandler);
        return handler == nullptr                  ? 0
               : handler->m_Invocations != nullptr ? Managed::GetArrayLength(handler->m_Invocations)
                                                   : 1;
    };
    Level* level = NewLevel("Walkers", 100.0f);
    for (float x : {100.0f, 200.0f})
    {
        Game::Critter* critter = Game::Critter::New(VorlaEngine::Rect(0, 0, 32, 64), 30);
        critter->set_Position(VorlaEngine::Vector2(x, 300.0f));
        level->ListAllObjects->Add(critter);
    }
    // Taken after the level's own two critters were made, since they joined the event as well.
    // Subscribers left from elsewhere are in both counts and cancel out.
    const int32_t before = subscribers();
    for (int32_t save = 0; save < 3; ++save)
    {
        StorageHandler::ScheduleSaveLevel(level);
        // Waiting inside the loop makes three separate saves, each with its own copy of the level.
        // Without the wait, requests for the same file would be merged into fewer writes and a
        // leak per save would show less clearly.
        StorageHandler::WaitForSaves();
    }
    EXPECT_EQ(subscribers(), before);
    // Guards against an empty success: if the critters had been dropped from the saved text, the
    // subscriber count would hold without proving anything.
    EXPECT_NE(ReadFile(LevelFile("Walkers")).find("Critter"), std::string::npos) << "the critters were saved";
}

TEST_F(StorageHandlerTest, SavesAskedDuringASaveWaitTheirTurnAndTheNewestRequestPerFileWins)
{
    // The pool's counter runs for the whole process, so the test measures the difference from this
    // point.
    const size_t itemsBefore = Managed::GetThreadPoolItemsRun();
    Game::MKMain::PlayerBestResults->Add(3);
    StorageHandler::ScheduleSavePlayerProgress();
    // Another operation ending leaves the save's flags alone.
    StorageHandler::ResolveStorage(nullptr);
    StorageHandler::TerminateOperations();
    // The first save is still open here although ResolveStorage and TerminateOperations have run.
    // Were the flag cleared by them, the next request could start a second writer beside the
    // first.
    EXPECT_TRUE(StorageHandler::get_SaveInProcess());
    // Three more requests while the first is in flight: one more write, with the record as it is
    // when that write starts.
    Game::MKMain::PlayerBestResults->Add(4);
    StorageHandler::ScheduleSavePlayerProgress();
    StorageHandler::ScheduleSavePlayerProgress();
    Level* level = NewLevel("Walls", 100.0f);
    StorageHandler::ScheduleSaveLevel(level);
    StorageHandler::ScheduleSavePlayerProgress();
    // Added after the last request and still expected in the file: the queued progress write takes
    // its record when it starts, which happens in the wait below, and not when it was asked for.
    Game::MKMain::PlayerBestResults->Add(5);

    StorageHandler::WaitForSaves();
    // The count below is final once the pool has nothing left to run.
    Managed::WaitForThreadPoolIdle();
    // Five requests make three writes: the first progress save, one more for the three later
    // progress requests, and one for the level, which is a different file and so is not merged
    // with them.
    EXPECT_EQ(Managed::GetThreadPoolItemsRun() - itemsBefore, 3u);
    EXPECT_FALSE(StorageHandler::get_SaveInProcess());
    EXPECT_FALSE(StorageHandler::get_IsSaving());
    EXPECT_TRUE(StorageHandler::UpdateCustomLevels);

    auto* stored = reinterpret_cast<Game::PlayerStoredInfo*>(Managed::XmlDeserialize(
        Managed::ClassOf<Game::PlayerStoredInfo>(), ReadFile(m_Folder + StorageNames::kProgressFile)));
    ASSERT_EQ(stored->PlayerBestResults->Count(), 3);
    // The results were 3, then 4, then 5, so a record of three entries ending in 5 shows that the
    // last write saw the newest state.
    EXPECT_EQ((*stored->PlayerBestResults)[2], 5);
    EXPECT_TRUE(std::filesystem::exists(LevelFile("Walls")));
    // The bytes first go to a file with the writing suffix; after a successful save nothing of
    // that name remains.
    EXPECT_FALSE(std::filesystem::exists(m_Folder + StorageNames::kProgressFile + StorageNames::kWritingSuffix));
}

// At height 720 the Y of 300 is stored as it is; at 960 it is stored as 300 - 128 = 172. The two
// rows reuse the name "Tall", so the second save replaces the first file.
TEST_F(StorageHandlerTest, ATallScreenStoresTheLevelInTheShortFrameAndTheCallersLevelKeepsItsPositions)
{
    struct Case
    {
        float height;
        float storedY;
    };

    for (const Case& c : {Case{720.0f, 300.0f}, Case{960.0f, 300.0f - 128.0f}})
    {
        Game::MKMain::SCREENAREA = VorlaEngine::Rect(0, 0, 1280, c.height);
        Level* level = NewLevel("Tall", 300.0f);
        StorageHandler::ScheduleSaveLevel(level);
        StorageHandler::WaitForSaves();
        // The shift belongs in the saved copy. If it were applied to the caller's level, an open
        // level would jump by 128 each time it was saved.
        EXPECT_EQ((*level->ListAllObjects)[0]->get_Position().y, 300.0f);

        StorageHandler::ScheduleLoadLevel(Managed::NewString("Tall"), Game::LoadLevelType::Custom, false);
        // Readiness is checked straight after the request, with no wait or Update in between, so
        // this kind of load has finished when ScheduleLoadLevel returns.
        ASSERT_TRUE(StorageHandler::get_ReadyToRetrieveLevel());
        Level* loaded = nullptr;
        StorageHandler::RetrieveLevelSP(loaded);
        // Retrieving takes the level over and lowers the flag, so one load is handed out once.
        EXPECT_FALSE(StorageHandler::get_ReadyToRetrieveLevel());
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->ListAllObjects->Count(), 1) << c.height;
        // This route returns the stored position without moving it back into the tall frame, so
        // 172 is expected here. LoadLevel, tested further down, does move it back.
        EXPECT_EQ((*loaded->ListAllObjects)[0]->get_Position().y, c.storedY) << c.height;
    }
}

TEST_F(StorageHandlerTest, AFailedWriteKeepsTheOldFileAndReportsFromUpdate)
{
    // The first save uses y = 10 and the second y = 99, so the two texts differ and finding the
    // first one afterwards proves that the failed save did not touch the file.
    StorageHandler::ScheduleSaveLevel(NewLevel("Kept", 10.0f));
    StorageHandler::WaitForSaves();
    const std::string before = ReadFile(LevelFile("Kept"));
    ASSERT_FALSE(before.empty());
    // A folder where the save writes its bytes makes the write fail.
    std::filesystem::create_directory(LevelFile("Kept") + StorageNames::kWritingSuffix);

    StorageHandler::ScheduleSaveLevel(NewLevel("Kept", 99.0f));
    // Waits for the worker and not for the saves, which keeps the two halves apart: the write has
    // already failed, but its result has not been handled on this thread. That is why no box is
    // expected until Update runs.
    Managed::WaitForThreadPoolIdle();
    EXPECT_EQ(Game::MKHUD::get_CurrentMessageBox(), nullptr);
    StorageHandler::Update();
    EXPECT_EQ(Game::MKHUD::get_CurrentMessageBox(), StorageHandler::mboxFileCorrupted);
    // A failed write has to end the save just as a good one does, or the handler would go on
    // reporting a save in progress.
    EXPECT_FALSE(StorageHandler::get_SaveInProcess());
    EXPECT_EQ(ReadFile(LevelFile("Kept")), before);
}

TEST_F(StorageHandlerTest, OnlyAPlainLevelNameTouchesAFileUnderTheCustomFolder)
{
    // The length is given because a constructor taking just the pointer would stop at the NUL and
    // produce the harmless name "bad". The 8 counts three letters, the NUL and four letters.
    const std::string embeddedNul("bad\0name", 8);

    struct Case
    {
        std::string name;
        bool saved;
    };

    // The refused names hold a separator, a parent folder, an embedded NUL, an absolute path, 65
    // characters, or nothing at all. Exactly one row is saved, and the file count after the loop
    // depends on that; a further accepted name would raise it.
    const Case cases[] = {{"a/b", false},
                          {"..", false},
                          {embeddedNul, false},
                          {"/tmp/escape", false},
                          {std::string(65, 'x'), false},
                          {"", false},
                          {"Plain Name", true}};
    for (const Case& c : cases)
    {
        // Reset for each row, so a box left by the previous refused name can't answer for this
        // one.
        Game::MKHUD::set_CurrentMessageBox(nullptr);
        Level* level = Level::New();
        level->Name = Managed::NewString(c.name);
        StorageHandler::ScheduleSaveLevel(level);
        StorageHandler::WaitForSaves();
        EXPECT_EQ(Game::MKHUD::get_CurrentMessageBox() == StorageHandler::mboxCantSL_Levels, !c.saved) << c.name;
        // With false as the second argument the name is given without its extension. With the
        // default argument the extension has to be in the name already, as the last two checks of
        // this test show.
        EXPECT_EQ(StorageHandler::FileExists(Managed::NewString(c.name), false), c.saved) << c.name;
    }
    size_t files = 0;
    // The search goes through subfolders, so a refused name that still produced a file anywhere
    // under the custom folder is counted. Directories are left out because the save creates them.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Folder))
    {
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 1u);
    // An absolute name would land outside the folder searched above, so it gets a check of its
    // own.
    EXPECT_FALSE(std::filesystem::exists("/tmp/escape.lvl"));
    EXPECT_TRUE(StorageHandler::FileExists(Managed::NewString("Plain Name.lvl")));
    EXPECT_FALSE(StorageHandler::FileExists(Managed::NewString("Plain Name")));
}

TEST_F(StorageHandlerTest, LoadsThatFindNothingHandBackAnEmptyLevel)
{
    for (Game::LoadLevelType type : {Game::LoadLevelType::Custom, Game::LoadLevelType::Subscribed})
    {
        StorageHandler::ScheduleLoadLevel(Managed::NewString("Missing"), type, false);
        ASSERT_TRUE(StorageHandler::get_ReadyToRetrieveLevel());
        Level* loaded = nullptr;
        StorageHandler::RetrieveLevelSP(loaded);
        // Finding nothing still makes the load ready and hands back a level object, so a caller
        // can use the result without a null check and sees zero objects.
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->ListAllObjects->Count(), 0);
        EXPECT_FALSE(StorageHandler::get_IsSaving());
        // The load must not leave the save flags up, since a later save request looks at whether
        // one is in process.
        EXPECT_FALSE(StorageHandler::get_SaveInProcess());
    }
    // A file that is not a level document reads as an empty level too.
    std::filesystem::create_directories(m_Folder + StorageNames::kSingleFolder);
    // The stream is a temporary, so it is closed and its text is on disk when this statement ends,
    // before the load reads it. The same form is used for the other hand-written files.
    std::ofstream(LevelFile("Broken")) << "<Level><ListAllObjects>";
    EXPECT_EQ(StorageHandler::ResourceLoadLevelSP(Managed::NewString("Broken"), Game::LoadLevelType::Custom)
                  ->ListAllObjects->Count(),
              0);
}

// On the web player the record comes from PlayerInfo's own list and goes into the preferences.
// Each result takes two digits: 1 becomes "01" and 12 becomes "12", which gives "0112".
TEST_F(StorageHandlerTest, AWebPlayerKeepsProgressInThePreferencesAsTwoCharacterSlices)
{
    Game::MKMain::isWebPlayer = true;
    Game::MKMain::PlayerInfo->PlayerBestResults = Managed::NewList<int32_t>();
    Game::MKMain::PlayerInfo->PlayerBestResults->Add(1);
    Game::MKMain::PlayerInfo->PlayerBestResults->Add(12);
    StorageHandler::ScheduleSavePlayerProgress();
    // There is no worker in this route: the save is complete when the call returns, so no wait is
    // needed before the value is read.
    EXPECT_FALSE(StorageHandler::get_SaveInProcess());
    EXPECT_FALSE(std::filesystem::exists(m_Folder + StorageNames::kProgressFile));
    Managed::String* key = Managed::NewString(StorageNames::kProgressKey);
    EXPECT_EQ(Managed::ToUtf8(VorlaEngine::PlayerPrefs::GetString(key, Managed::NewString(""))), "0112");

    // A slice that does not parse ends the list; the slices before it are kept.
    VorlaEngine::PlayerPrefs::TrySetSetString(key, Managed::NewString("0105x7"));
    Game::PlayerStoredInfo* info = Game::PlayerStoredInfo::New();
    info->PlayerBestResults = Managed::NewList<int32_t>();
    StorageHandler::WebLoadProgress(info);
    // "0105x7" is cut into "01", "05" and "x7". The first two give 1 and 5, the third is not a
    // number, and reading stops there with two results.
    ASSERT_EQ(info->PlayerBestResults->Count(), 2);
    EXPECT_EQ((*info->PlayerBestResults)[0], 1);
    EXPECT_EQ((*info->PlayerBestResults)[1], 5);
    // The preferences are shared by the whole process, so the key is wiped before another test can
    // load it.
    VorlaEngine::PlayerPrefs::DeleteAll();
    Game::MKMain::isWebPlayer = false;
}

TEST_F(StorageHandlerTest, ACorruptStartUpFileIsKeptAsABackupAndTheDefaultsLoad)
{
    const bool wasOnPC = Game::MKMain::IsOnPC;
    Game::MKMain::IsOnPC = true;
    const std::string options = m_Folder + StorageNames::kOptionsFile;
    const std::string progress = m_Folder + StorageNames::kProgressFile;
    // Broken in two ways: "maybe" is not a boolean, and neither element is closed. The same text
    // serves for both files, so it has the wrong root element for the progress file as well.
    const std::string broken = "<PlayerOptionsInfo><BloomEnabled>maybe";
    std::ofstream(options) << broken;
    std::ofstream(progress) << broken;

    Game::PlayerOptionsInfo* loaded = StorageHandler::LoadPlayerOptions();
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->BloomEnabled) << "the defaults";
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, StorageHandler::mboxFileCorrupted);
    // The backup must match byte for byte, and the original name must be free again. The next
    // start then finds no options file there instead of meeting the same broken one.
    EXPECT_EQ(ReadFile(options + StorageNames::kCorruptBackupSuffix), broken);
    EXPECT_FALSE(std::filesystem::exists(options));

    // Both loads report with the same box, so it is cleared in between to show that the second
    // load reports by itself.
    Game::MKHUD::set_CurrentMessageBox(nullptr);
    Game::PlayerStoredInfo* info = StorageHandler::LoadPlayerInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, StorageHandler::mboxFileCorrupted);
    EXPECT_EQ(ReadFile(progress + StorageNames::kCorruptBackupSuffix), broken);

    // A saved record reads back, and no box is shown for it.
    Game::MKHUD::set_CurrentMessageBox(nullptr);
    Game::MKMain::PlayerOptions = Game::PlayerOptionsInfo::New();
    // The default checked above is false, so reading true back can come from nothing but the saved
    // file.
    Game::MKMain::PlayerOptions->BloomEnabled = true;
    StorageHandler::ScheduleSavePlayerOptions();
    StorageHandler::WaitForSaves();
    // A failed write reports from Update, so running it here lets the check for no box below cover
    // the save as well as the load.
    StorageHandler::Update();
    EXPECT_TRUE(StorageHandler::LoadPlayerOptions()->BloomEnabled);
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, nullptr);
    EXPECT_FALSE(StorageHandler::IsLoading);
    Game::MKMain::IsOnPC = wasOnPC;
}

TEST_F(StorageHandlerTest, LoadLevelReadsTheEditorsFolderIntoTheScreensFrame)
{
    // LoadLevel chooses its folder by the tag of the editor's list, so the tag is set before
    // anything is loaded: 0 here for single-player, 1 further down for multiplayer.
    Game::MKLevelEditor::ListSPorMP = EditorTags(0);
    Level* missing = StorageHandler::LoadLevel(Managed::NewString("Missing"));
    EXPECT_EQ(missing->ListAllObjects->Count(), 0);
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, StorageHandler::mboxFileNotFound);
    EXPECT_FALSE(StorageHandler::IsLoading);
    EXPECT_FALSE(StorageHandler::get_IsSaving());
    EXPECT_FALSE(StorageHandler::get_SaveInProcess());
    // A level without a file has an empty path and not a null one; the length is read straight
    // from the returned string.
    EXPECT_EQ(StorageHandler::GetLevelPath(Managed::NewString("Missing"), 0)->m_Length, 0);

    // The save stores Y as 300 - 128 = 172, and LoadLevel adds the 128 back for this screen
    // height, which gives 300 again.
    Game::MKMain::SCREENAREA = VorlaEngine::Rect(0, 0, 1280, 960);
    StorageHandler::ScheduleSaveLevel(NewLevel("Tall", 300.0f));
    StorageHandler::WaitForSaves();
    Level* loaded = StorageHandler::LoadLevel(Managed::NewString("Tall"));
    ASSERT_EQ(loaded->ListAllObjects->Count(), 1);
    EXPECT_EQ((*loaded->ListAllObjects)[0]->get_Position().y, 300.0f) << "stored 128 higher, shown where it was";
    EXPECT_EQ(Managed::ToUtf8(StorageHandler::GetLevelPath(Managed::NewString("Tall"), 0)), LevelFile("Tall"));

    // An unreadable multiplayer level is an empty multiplayer level.
    Game::MKLevelEditor::ListSPorMP = EditorTags(1);
    std::filesystem::create_directories(m_Folder + StorageNames::kMultiFolder);
    std::ofstream(m_Folder + StorageNames::kMultiFolder + "/Broken" + StorageNames::kLevelExtension) << "<Level><";
    Level* broken = StorageHandler::LoadLevel(Managed::NewString("Broken"));
    EXPECT_EQ(broken->ListAllObjects->Count(), 0);
    // Nothing can be read from the broken file, so the ruleset has to come from the editor's tag.
    // Without it the empty level would later be saved to the single-player folder.
    EXPECT_EQ(broken->RulesetType, Game::RulesetType(1));
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, StorageHandler::mboxFileCorrupted);
    Game::MKLevelEditor::ListSPorMP = EditorTags(0);
}

// Start-up reads the progress before the storage handler's boxes are built: the corrupted-file box
// is shown once they are, so the report is not lost.
TEST_F(StorageHandlerTest, AProgressFileFoundCorruptBeforeTheBoxesAreBuiltIsReportedOnceTheyAre)
{
    std::ofstream(m_Folder + StorageNames::kProgressFile) << "<PlayerStoredInfo><PlayerBestResults><in";
    // Puts the handler in the state it has at start-up before Initialize. The broken file is moved
    // aside at once all the same; just the message has to wait for its box.
    StorageHandler::mboxFileCorrupted = nullptr;
    Game::MKHUD::set_CurrentMessageBox(nullptr);
    StorageHandler::LoadPlayerInfo();
    EXPECT_TRUE(std::filesystem::exists(m_Folder + StorageNames::kProgressFile + StorageNames::kCorruptBackupSuffix));
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, nullptr);
    StorageHandler::Initialize();
    ASSERT_NE(StorageHandler::mboxFileCorrupted, nullptr);
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, StorageHandler::mboxFileCorrupted);

    // Owed once: building the boxes again shows nothing new.
    Game::MKHUD::set_CurrentMessageBox(nullptr);
    // Initialize runs a second time with no box on screen. If the owed report were not cleared
    // when it was first shown, it would come up again here.
    StorageHandler::Initialize();
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, nullptr);
}

// A report still owed when the game's statics are reset belongs to the game that ended: the next
// game's boxes open without it.
TEST_F(StorageHandlerTest, AReportOwedWhenTheGameStaticsAreResetIsNotShownByTheNextGame)
{
    // Leaves a report owed: the file is corrupt and there is no box to show it with. The reset
    // further down has to drop that debt.
    std::ofstream(m_Folder + StorageNames::kProgressFile) << "<PlayerStoredInfo><PlayerBestResults><in";
    StorageHandler::mboxFileCorrupted = nullptr;
    Game::MKHUD::set_CurrentMessageBox(nullptr);
    StorageHandler::LoadPlayerInfo();
    ASSERT_TRUE(std::filesystem::exists(m_Folder + StorageNames::kProgressFile + StorageNames::kCorruptBackupSuffix));

    // The next game starts as the fixture's did, over a folder of its own.
    Game::MKMain* const previousMain = m_PreviousMain;
    // SetUp points m_Folder at a new folder, and TearDown removes just that one, so the first
    // game's folder is remembered here and removed by hand.
    const std::string endedGameFolder = m_Folder;
    Game::ResetGameStatics();
    SetUp();
    // The second SetUp recorded whatever instance it found after the reset. Putting the first
    // value back lets TearDown restore the instance from before the test.
    m_PreviousMain = previousMain;
    std::filesystem::remove_all(endedGameFolder);
    EXPECT_NE(StorageHandler::mboxFileCorrupted, nullptr);
    // SetUp cleared the current box and then ran Initialize, which is where an owed report would
    // be shown.
    EXPECT_NE(Game::MKHUD::CurrentMessageBox, StorageHandler::mboxFileCorrupted);
}

// Level files from storage pass the level reader's checks, as the bundle's levels do: a file the
// reader refuses opens in the editor as an empty level after the corrupted-file box, and plays as an
// empty level, and the file itself is left as it was.
TEST_F(StorageHandlerTest, LevelFilesTheLevelReaderRefusesLoadAsEmptyLevelsAndStayOnDisk)
{
    struct Case
    {
        const char* name;
        const char* object;
    };

    // Each text is well-formed XML, so the refusal comes from the value in it and not from broken
    // markup: a position that is not a number, a texture ID of 128, or a scale of 0.
    const Case cases[] = {
        {"Unreal", "<LevelObject xsi:type=\"Glass\"><Position><x>NaN</x><y>0</y></Position></LevelObject>"},
        {"Offsheet", "<LevelObject xsi:type=\"Glass\"><TextureID>128</TextureID></LevelObject>"},
        {"Flat", "<LevelObject xsi:type=\"Buzzsaw\"><Scale>0</Scale></LevelObject>"},
    };
    Game::MKLevelEditor::ListSPorMP = EditorTags(0);
    std::filesystem::create_directories(m_Folder + StorageNames::kSingleFolder);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The namespace declaration is needed for the xsi:type attributes in the rows, which name
        // the kind of object to build. Without it the document would fail for a different reason
        // than the one under test.
        const std::string text = std::string("<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                             "<ListAllObjects>") +
                                 c.object + "</ListAllObjects></Level>";
        std::ofstream(LevelFile(c.name)) << text;
        Game::MKHUD::set_CurrentMessageBox(nullptr);
        EXPECT_EQ(StorageHandler::LoadLevel(Managed::NewString(c.name))->ListAllObjects->Count(), 0);
        EXPECT_EQ(Game::MKHUD::CurrentMessageBox, StorageHandler::mboxFileCorrupted);
        // The same file is read again through the route used for playing, which must also give a
        // level without objects. The second read works because the first one did not move the file
        // aside.
        EXPECT_EQ(StorageHandler::ResourceLoadLevelSP(Managed::NewString(c.name), Game::LoadLevelType::Custom)
                      ->ListAllObjects->Count(),
                  0);
        // Unlike a corrupt options or progress file, a refused level keeps its name and its
        // content, so the exact text is compared.
        std::ifstream file(LevelFile(c.name));
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), text);
    }
}

TEST_F(StorageHandlerTest, DeletingALevelTakesItsCompanionAlongAndARefusedNameDeletesNothing)
{
    Game::MKLevelEditor::ListSPorMP = EditorTags(0);
    StorageHandler::ScheduleSaveLevel(NewLevel("Gone", 10.0f));
    StorageHandler::ScheduleSaveLevel(NewLevel("Kept", 10.0f));
    StorageHandler::WaitForSaves();
    const std::string companion = m_Folder + StorageNames::kSingleFolder + "/Kept" + StorageNames::kCompanionExtension;
    // Just "Kept" gets a companion file. "Gone" has none, so the first deletion covers the case
    // where there is nothing beside the level to remove.
    std::ofstream(companion) << "image";
    // The two saves above raised this flag, so it is lowered to show that the deletion raises it
    // again.
    StorageHandler::UpdateCustomLevels = false;

    StorageHandler::DeleteFiles(Managed::NewString("Gone.lvl"));
    EXPECT_FALSE(std::filesystem::exists(LevelFile("Gone")));
    EXPECT_TRUE(StorageHandler::UpdateCustomLevels) << "even without a companion file";

    // The name contains separators and a parent folder and is refused as a whole. The level must
    // still exist afterwards, and the next deletion, by its plain name, relies on that.
    StorageHandler::DeleteFiles(Managed::NewString("../SPLevels/Kept.lvl"));
    EXPECT_TRUE(std::filesystem::exists(LevelFile("Kept")));
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, StorageHandler::mboxCantSL_Levels);

    StorageHandler::DeleteFiles(Managed::NewString("Kept.lvl"));
    EXPECT_FALSE(std::filesystem::exists(LevelFile("Kept")));
    EXPECT_FALSE(std::filesystem::exists(companion));
}

TEST_F(StorageHandlerTest, TheCustomLevelListNamesTheLevelFilesOfBothFolders)
{
    // Each call rebuilds the list from the disk and copies it into plain strings, so the same
    // lambda serves before and after the files are added.
    auto listed = []
    {
        std::vector<std::string> names;
        Managed::ArrayOf<Managed::String*>* list = StorageHandler::RefreshCustomLevelList();
        for (int32_t i = 0; i < list->Length(); ++i)
        {
            names.push_back(Managed::ToUtf8((*list)[i]));
        }
        return names;
    };
    // One placeholder for each folder, so two equal entries are expected while both are empty.
    const std::vector<std::string> placeholders = {StorageNames::kNoLevelsPlaceholder,
                                                   StorageNames::kNoLevelsPlaceholder};
    EXPECT_EQ(listed(), placeholders) << "both folders are made and each lists its placeholder";
    EXPECT_TRUE(std::filesystem::is_directory(m_Folder + StorageNames::kMultiFolder));

    std::ofstream(m_Folder + StorageNames::kMultiFolder + "/c.lvl") << "x";
    std::ofstream(m_Folder + StorageNames::kSingleFolder + "/b.lvl") << "x";
    std::ofstream(m_Folder + StorageNames::kSingleFolder + "/a.lvl") << "x";
    std::ofstream(m_Folder + StorageNames::kSingleFolder + "/notes.txt") << "x";
    // The expected order differs from the order in which the files were made, notes.txt is left
    // out for its extension, and no placeholder appears because each folder now holds a level.
    EXPECT_EQ(listed(), (std::vector<std::string>{"a.lvl", "b.lvl", "c.lvl"}));
}

TEST_F(StorageHandlerTest, TheIllegalCharactersFileNarrowsLevelNamesAndABrokenOneChangesNothing)
{
    Game::MKLevelEditor::IllegalChars.clear();
    // The array is built and written with the same managed serializer types that the load has to
    // read, so the test does not depend on a hand-written form of the file.
    auto* chars = reinterpret_cast<Managed::ArrayOf<char16_t>*>(Managed::NewArray(Managed::GetCorlib().charClass, 2));
    (*chars)[0] = u'#';
    (*chars)[1] = u'%';
    Managed::Class* charArray = Managed::GetArrayClass(Managed::GetCorlib().charClass);
    const std::string illegalFile = m_Folder + StorageNames::kIllegalCharsFile;
    std::ofstream(illegalFile) << Managed::XmlSerialize(charArray, chars);

    StorageHandler::LoadIllegalChars();
    EXPECT_EQ(Game::MKLevelEditor::IllegalChars, u"#%");
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, nullptr);
    // The '#' from the file now counts as illegal, so this otherwise plain name is refused with
    // the same box as a name holding a slash.
    StorageHandler::ScheduleSaveLevel(NewLevel("No#Hash", 10.0f));
    StorageHandler::WaitForSaves();
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, StorageHandler::mboxCantSL_Levels);
    EXPECT_FALSE(std::filesystem::exists(LevelFile("No#Hash")));

    Game::MKHUD::set_CurrentMessageBox(nullptr);
    // The one character in this file is complete, but the list around it is never closed. The load
    // must drop the whole file, so 'x' may not show up and "#%" stays in force.
    std::ofstream(illegalFile) << "<ArrayOfChar><char>x</char>";
    StorageHandler::LoadIllegalChars();
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, StorageHandler::mboxFileCorrupted);
    EXPECT_EQ(Game::MKLevelEditor::IllegalChars, u"#%");
    // The set is static; left filled, it would make later tests refuse names with these
    // characters.
    Game::MKLevelEditor::IllegalChars.clear();
}

TEST_F(StorageHandlerTest, UpdateEndsTheStorageAcquisitionOnceAndResolvingClearsTheLoadFlags)
{
    // Without the shell's fonts the boxes are made without a body (the HUD's box measures its text).
    StorageHandler::Initialize();

    // Sets up by hand the moment when acquiring the storage has ended but no frame has dealt with
    // it yet. Update then moves the game on to the initial load, marks storage as acquired and
    // lowers AcquisitionEnded, so the step happens once.
    StorageHandler::StorageAcquired = false;
    StorageHandler::AcquisitionEnded = true;
    Game::MKMain::LoadState = Game::LoadState::AcquireStorage;
    StorageHandler::Update();
    EXPECT_EQ(Game::MKMain::LoadState, Game::LoadState::InitialLoad);
    EXPECT_TRUE(StorageHandler::IsLoading);
    EXPECT_TRUE(StorageHandler::StorageAcquired);
    EXPECT_FALSE(StorageHandler::AcquisitionEnded);

    // The shell's start-up loads end the initial load's flag; later frames leave the state alone.
    StorageHandler::AcquireStorage = true;
    StorageHandler::AcquiringStorage = true;
    StorageHandler::LoadPlayerOptions();
    EXPECT_FALSE(StorageHandler::IsLoading);
    EXPECT_FALSE(StorageHandler::AcquireStorage);
    EXPECT_FALSE(StorageHandler::AcquiringStorage);
    // AcquisitionEnded is already down, so this Update must not start the initial load again;
    // IsLoading staying false is the proof.
    StorageHandler::Update();
    EXPECT_EQ(Game::MKMain::LoadState, Game::LoadState::InitialLoad);
    EXPECT_FALSE(StorageHandler::IsLoading);
    Game::MKMain::LoadState = Game::LoadState::GetPlayer;
}

TEST_F(StorageHandlerTest, TheWorkerLoadReadsByKindAndLeavesTheHudToTheNextUpdate)
{
    // The data folder is placed inside the temporary folder, so TearDown removes it together with
    // everything else.
    const std::string data = m_Folder + "Data/";
    Game::MKMain::Instance->ApplicationDataPath = Managed::NewString(data);
    StorageHandler::ScheduleSaveLevel(NewLevel("Stored", 200.0f));
    StorageHandler::WaitForSaves();
    const std::string stored = ReadFile(LevelFile("Stored"));
    // Writes one file named "Stored" into a given folder. All copies share that name, so the
    // result of a load tells which folder was read.
    auto place = [&](const std::string& folder, const std::string& text)
    {
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/Stored" + StorageNames::kLevelExtension) << text;
    };
    // The multiplayer and special folders get the good level, while the platform folder's other
    // levels get a broken one. No special folder is made under the platform folder, which forces
    // the fallback in the third case.
    place(m_Folder + StorageNames::kMultiFolder, stored);
    place(data + StorageNames::kSpecialLevelFolder, stored);
    place(data + StorageNames::kPlatformFolder + "/" + StorageNames::kOtherLevelFolder, "<Level><");

    struct Case
    {
        const char* label;
        Game::LoadLevelType type;
        bool multi;
        bool onPC;
        int32_t objects;
        // The address of the handler's static pointer, read when the check is made; null means
        // that no box is expected.
        Game::MessageBox** box;
    };

    // With onPC set the platform folder is looked at first. The special level is not there and is
    // taken from the plain data folder; the subscribed one is there but broken, so it counts as
    // corrupted. With onPC off the platform folder is passed over, and the same request finds no
    // file.
    const Case cases[] = {
        {"single-player custom", Game::LoadLevelType::Custom, false, false, 1, nullptr},
        {"multiplayer custom", Game::LoadLevelType::Custom, true, false, 1, nullptr},
        {"special, platform folder missing", Game::LoadLevelType::Special, false, true, 1, nullptr},
        {"subscribed, broken in the platform folder", Game::LoadLevelType::Subscribed, false, true, 0,
         &StorageHandler::mboxFileCorrupted},
        {"subscribed, no file outside the platform folder", Game::LoadLevelType::Subscribed, false, false, 0,
         &StorageHandler::mboxFileNotFound},
    };
    const bool wasOnPC = Game::MKMain::IsOnPC;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Game::MKHUD::set_CurrentMessageBox(nullptr);
        // These fields are what the worker takes its request from. Setting them directly and
        // calling LoadLevelSP on this thread runs the worker's part without a pool, so the point
        // between loading and Update can be checked reliably.
        StorageHandler::levelToProcess = "Stored";
        StorageHandler::LoadType = c.type;
        StorageHandler::isMulti = c.multi;
        Game::MKMain::IsOnPC = c.onPC;
        StorageHandler::LoadInProcess = true;
        StorageHandler::LoadLevelSP(nullptr);
        ASSERT_TRUE(StorageHandler::get_ReadyToRetrieveLevel());
        EXPECT_EQ(Game::MKHUD::CurrentMessageBox, nullptr) << "the worker touches no HUD";
        StorageHandler::Update();
        // The worker leaves its outcome behind, and Update, on the main thread, turns it into a
        // box. Update also lowers LoadInProcess, while the level itself stays ready until it is
        // retrieved.
        EXPECT_EQ(Game::MKHUD::CurrentMessageBox, c.box != nullptr ? *c.box : nullptr);
        EXPECT_FALSE(StorageHandler::LoadInProcess);
        Level* loaded = nullptr;
        StorageHandler::RetrieveLevelSP(loaded);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->ListAllObjects->Count(), c.objects);
        EXPECT_EQ(loaded->SpecialLevel, c.type == Game::LoadLevelType::Special);
        // Retrieving the level clears the request too, so each row has to set the name again at
        // the top of the loop.
        EXPECT_TRUE(StorageHandler::levelToProcess.empty());
        EXPECT_FALSE(StorageHandler::get_ReadyToRetrieveLevel());
    }
    Game::MKMain::IsOnPC = wasOnPC;
}

TEST_F(StorageHandlerTest, ABrokenLevelMetDuringASinglePlayerGameReturnsToTheLastLevelMenu)
{
    const std::string data = m_Folder + "Data/";
    Game::MKMain::Instance->ApplicationDataPath = Managed::NewString(data);
    std::filesystem::create_directories(data + StorageNames::kSpecialLevelFolder);
    std::ofstream(data + StorageNames::kSpecialLevelFolder + "/Broken" + StorageNames::kLevelExtension) << "<Level><";
    std::filesystem::create_directories(m_Folder + StorageNames::kSingleFolder);
    std::ofstream(LevelFile("Broken")) << "<Level><";

    // All three level menus are created because the test checks that one is activated and the
    // other two are not. menuLastActive = 1 stands for the special levels menu.
    Game::MKMainMenu* menu = Game::MKMainMenu::New();
    menu->SPCampaignMenu = Game::MenuSystem::New(8);
    menu->menuSpecialLevels = Game::MenuSystem::New(6);
    menu->menuCustomLevels = Game::MenuSystem::New(8);
    Game::MKMain::MKMainMenu = menu;
    Game::MKMainMenu::menuLastActive = 1;
    // A current level and a visible message give the return to the menu something to clean up; the
    // message has to be hidden by it.
    Game::MKIngame::LevelCurrent = Level::New();
    Game::Message* message = Game::Message::New();
    message->Visible = true;
    Game::MKHUD::get_MessageList()->Add(message);

    // A broken custom level shows its box and stays where it is.
    Game::MKMain::GameState = Game::GameState::Ingame;
    StorageHandler::levelToProcess = "Broken";
    StorageHandler::LoadType = Game::LoadLevelType::Custom;
    StorageHandler::isMulti = false;
    // The custom load comes first because it must change nothing but the box. Had it left the
    // game, the special load below would start from the menu and prove nothing.
    StorageHandler::LoadLevelSP(nullptr);
    StorageHandler::Update();
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, StorageHandler::mboxFileCorrupted);
    EXPECT_EQ(Game::MKMain::GameState, Game::GameState::Ingame);
    EXPECT_TRUE(message->Visible);

    // Just the kind of load changes. The name is still "Broken", since no level has been retrieved
    // in between to clear it.
    StorageHandler::LoadType = Game::LoadLevelType::Special;
    StorageHandler::LoadLevelSP(nullptr);
    EXPECT_EQ(Game::MKMain::GameState, Game::GameState::Ingame) << "not before the main thread's Update";
    StorageHandler::Update();
    EXPECT_EQ(Game::MKMain::GameState, Game::GameState::MainMenu);
    EXPECT_FALSE(message->Visible);
    // The menu shown last is opened again and no other, so the player lands where the level was
    // chosen.
    EXPECT_TRUE(menu->menuSpecialLevels->get_Active());
    EXPECT_FALSE(menu->SPCampaignMenu->get_Active());
    EXPECT_FALSE(menu->menuCustomLevels->get_Active());

    // TearDown does not know about these statics, so the test resets the menu, the level, the
    // messages and the game state itself.
    Game::MKHUD::get_MessageList()->Clear();
    Game::MKIngame::LevelCurrent = nullptr;
    Game::MKMain::MKMainMenu = nullptr;
    Game::MKMainMenu::menuLastActive = 0;
    Game::MKMain::GameState = Game::GameState::Setup;
    // The load it asked for is not left for the next test's shell to take up.
    StorageHandler::LoadType = Game::LoadLevelType::Campaign;
    StorageHandler::levelToProcess = "";
    StorageHandler::LevelRetrieved = nullptr;
    StorageHandler::set_ReadyToRetrieveLevel(false);
}

TEST_F(StorageHandlerTest, RetrievingALevelMarksTheTransitionsLevelRetrieved)
{
    // Retrieving a level writes to the transition, and the fixture doesn't create one. It is
    // removed again at the end of the test.
    Game::Transition::Instance = Game::Transition::New();
    StorageHandler::ScheduleSaveLevel(NewLevel("Shared", 50.0f));
    StorageHandler::WaitForSaves();
    const std::string subscribed = m_Folder + StorageNames::kSubscribedFolder;
    std::filesystem::create_directories(subscribed);
    // No slash is put between this folder constant and the name, unlike the paths built from
    // kSingleFolder.
    std::filesystem::copy_file(LevelFile("Shared"), subscribed + "Shared" + StorageNames::kLevelExtension);

    struct Case
    {
        const char* name;
        int32_t objects;
    };

    // The third name points out of the subscribed folder towards the level saved above. It must
    // give an empty level, which shows that the name check also applies to loads.
    for (const Case& c : {Case{"Shared", 1}, Case{"Missing", 0}, Case{"../SPLevels/Shared", 0}})
    {
        SCOPED_TRACE(c.name);
        Game::Transition::Instance->bLevelRetrieved = false;
        StorageHandler::ScheduleLoadSubscribedLevel(Managed::NewString(c.name));
        ASSERT_TRUE(StorageHandler::get_ReadyToRetrieveLevel());
        Level* loaded = nullptr;
        StorageHandler::RetrieveLevelSP(loaded);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->ListAllObjects->Count(), c.objects);
        // The flag goes up for all three rows, so a level that was not found or was refused still
        // counts as retrieved.
        EXPECT_TRUE(Game::Transition::Instance->bLevelRetrieved);
    }
    Game::Transition::Instance = nullptr;
}

TEST_F(StorageHandlerTest, TheCampaignListReadsFromTheDataFolderAndAFaultyOneIsEmpty)
{
    const std::string data = m_Folder + "Data/";
    Game::MKMain::Instance->ApplicationDataPath = Managed::NewString(data);
    const bool wasOnPC = Game::MKMain::IsOnPC;
    Game::MKMain::IsOnPC = true;
    const std::string folder = data + StorageNames::kCampaignListFolder;
    const std::string desktop = folder + StorageNames::kCampaignListName + StorageNames::kCampaignListDesktopEnding;

    // Neither the folder nor the list exists yet, and the result is an empty list with the
    // file-not-found box, not a null pointer.
    EXPECT_EQ(StorageHandler::LoadCampaign()->Count(), 0);
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, StorageHandler::mboxFileNotFound);

    Managed::List<Managed::String*>* names = Managed::NewList<Managed::String*>();
    names->Add(Managed::NewString("Level01"));
    names->Add(Managed::NewString("Level02"));
    std::filesystem::create_directories(folder);
    std::ofstream(desktop) << Managed::XmlSerialize(Managed::ClassOf<Managed::List<Managed::String*>>(), names);
    Game::MKHUD::set_CurrentMessageBox(nullptr);
    // Raised by hand so that the check below can see the load lower it.
    StorageHandler::IsLoading = true;
    Managed::List<Managed::String*>* read = StorageHandler::LoadCampaign();
    ASSERT_EQ(read->Count(), 2);
    EXPECT_EQ(Managed::ToUtf8((*read)[1]), "Level02");
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, nullptr);
    EXPECT_FALSE(StorageHandler::IsLoading);

    // Elsewhere the list carries the level extension.
    Game::MKMain::IsOnPC = false;
    // The desktop's file is still there, but away from the desktop a different file name is looked
    // for, so the list is not found.
    EXPECT_EQ(StorageHandler::LoadCampaign()->Count(), 0);
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, StorageHandler::mboxFileNotFound);

    Game::MKMain::IsOnPC = true;
    // Opening the stream replaces the good list with a cut-off one. Its first entry is complete,
    // yet the result must be empty and not a list of one.
    std::ofstream(desktop) << "<ArrayOfString><string>Level01";
    Game::MKHUD::set_CurrentMessageBox(nullptr);
    EXPECT_EQ(StorageHandler::LoadCampaign()->Count(), 0);
    EXPECT_EQ(Game::MKHUD::CurrentMessageBox, StorageHandler::mboxFileCorrupted);
    Game::MKMain::IsOnPC = wasOnPC;
}
} // namespace

namespace
{
TEST_F(StorageHandlerTest, TheEditorsMenuEntryChoosesTheFolderAndTheDesktopDeletesByItsButton)
{
    const bool wasOnPC = Game::MKMain::IsOnPC;
    // Two levels share the name "Both" and differ in ruleset, so they go to different folders.
    // They are different files to the save queue as well, so neither request replaces the other.
    Level* single = NewLevel("Both", 10.0f);
    Level* multi = NewLevel("Both", 10.0f);
    multi->RulesetType = Game::RulesetType(1);
    Level* onlyMulti = NewLevel("OnlyMulti", 10.0f);
    onlyMulti->RulesetType = Game::RulesetType(1);
    for (Level* level : {single, multi, onlyMulti})
    {
        StorageHandler::ScheduleSaveLevel(level);
    }
    StorageHandler::WaitForSaves();
    const std::string multiFile = m_Folder + StorageNames::kMultiFolder + "/Both" + StorageNames::kLevelExtension;

    // The rows now carry the tags 0 and 1, in the same order as the entries of the editor's menu,
    // so an entry number can be looked up in this list.
    Game::MKLevelEditor::ListSPorMP = EditorTags(0);
    Game::MKLevelEditor::ListSPorMP->Add(1);
    Game::MKLevelEditor::menuLevelEditor = EditorMenu();
    EXPECT_EQ(Managed::ToUtf8(StorageHandler::GetLevelPath(Managed::NewString("Both"), 1)), multiFile);
    EXPECT_EQ(Managed::ToUtf8(StorageHandler::GetLevelPath(Managed::NewString("Both"), 0)), LevelFile("Both"));
    // The list has two rows, so entry 7 has no tag. It falls back to single-player and does not
    // read past the end.
    EXPECT_EQ(Managed::ToUtf8(StorageHandler::GetLevelPath(Managed::NewString("Both"), 7)), LevelFile("Both"))
        << "an entry past the list lists the single-player folder";
    EXPECT_FALSE(StorageHandler::FileExists(Managed::NewString("OnlyMulti.lvl")));
    // FileExists takes no entry number and goes by the menu's selection. "OnlyMulti" exists in one
    // folder, so the answer changes from false to true with the selection alone.
    Game::MKLevelEditor::menuLevelEditor->set_CurrentSelection(1);
    EXPECT_TRUE(StorageHandler::FileExists(Managed::NewString("OnlyMulti.lvl")));

    // The desktop deletes the entry whose button was clicked, whatever is selected.
    Game::MKMain::IsOnPC = true;
    // The selection and the clicked button are made to disagree, 0 against 1, so the file that
    // disappears shows which of them was followed.
    Game::MKLevelEditor::menuLevelEditor->set_CurrentSelection(0);
    Game::MKLevelEditor::DeleteButtonLastClicked = 1;
    StorageHandler::DeleteFiles(Managed::NewString("Both.lvl"));
    EXPECT_FALSE(std::filesystem::exists(multiFile));
    EXPECT_TRUE(std::filesystem::exists(LevelFile("Both")));
    Game::MKMain::IsOnPC = false;
    // The button still says 1, but away from the desktop the selection of 0 decides, so the
    // single-player file goes this time.
    StorageHandler::DeleteFiles(Managed::NewString("Both.lvl"));
    EXPECT_FALSE(std::filesystem::exists(LevelFile("Both"))) << "elsewhere the selected entry";

    // The editor's list, menu and button are static and are not touched by TearDown, so they are
    // cleared here along with the platform flag.
    Game::MKMain::IsOnPC = wasOnPC;
    Game::MKLevelEditor::ListSPorMP = nullptr;
    Game::MKLevelEditor::menuLevelEditor = nullptr;
    Game::MKLevelEditor::DeleteButtonLastClicked = 0;
}
} // namespace
