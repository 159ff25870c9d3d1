// The custom-level lists rebuilt from the level files in storage: the level editor's list with its
// new-level row and per-row buttons, the main menu's list and the emptied multiplayer list; and the
// hand-over of the text typed into the text field.
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/Menus/CommandButton.h"
#include "Game/SpriteBatch/Shell/Menus/CustomLevelLists.h"
#include "Game/SpriteBatch/Shell/Menus/ExitButton.h"
#include "Game/SpriteBatch/Shell/Menus/GUIWrapper.h"
#include "Game/SpriteBatch/Shell/Menus/IconButton.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MKMultiplayerMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "ScriptAPI/Engine/GUISkin.h"
#include "SpriteBatchSceneFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using Game::MKLevelEditor;
using Game::MKMain;
using Game::MKMultiplayerMenu;
using Game::StorageNames;
using SpriteBatchTesting::NewScript;
using SpriteBatchTesting::SpriteBatchScene;

// Turns a whole menu into plain UTF-8 strings, so that one comparison with a vector checks the
// text, order and number of its rows. An empty list gives an empty vector. The menu is
// dereferenced without a check, so the fixture's menus must be in place first.
std::vector<std::string> TextsOf(Game::MenuSystem* menu)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < menu->MenuEntryList->Count(); ++i)
    {
        texts.push_back(Managed::ToUtf8((*menu->MenuEntryList)[i].Text));
    }
    return texts;
}

// Copies the static list that runs beside the editor's rows: in these tests the new-level row is
// tagged -1 and a level from the single folder 0. Call it after UpdateCustomLevels, since SetUp
// does not create the list and TearDown sets it to null.
std::vector<int32_t> Tags()
{
    std::vector<int32_t> tags;
    for (int32_t i = 0; i < MKLevelEditor::ListSPorMP->Count(); ++i)
    {
        tags.push_back((*MKLevelEditor::ListSPorMP)[i]);
    }
    return tags;
}

// Gives each test a temporary folder as the custom path and new menus in the static fields that
// UpdateCustomLevels fills. A test writes level files, calls UpdateCustomLevels and reads the
// result back from those fields. They outlive the fixture object, which is why TearDown clears
// them by hand.
class CustomLevelLists : public SpriteBatchScene
{
protected:
    void SetUp() override
    {
        // Has to run first, because m_Main is used below without being created in this class.
        SpriteBatchScene::SetUp();
        // mkdtemp overwrites the six X's in place with a unique suffix, so the template must be a
        // writable array and not a pointer to a literal.
        char folder[] = "/tmp/vorla-levels-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        // The closing slash matters: LevelFile appends the folder name directly to this string.
        m_Folder = std::string(folder) + "/";
        m_Main->ApplicationCustomPath = Managed::NewString(m_Folder);
        MKMain::Instance = m_Main;
        MKMain::isWebPlayer = false;
        // The right edge is 64 + 1152 = 1216; the first test measures the row buttons leftwards
        // from it.
        MKMain::TITLESAFEAREA = VorlaEngine::Rect(64, 36, 1152, 648);

        // Fonts measure through the text drawer's style.
        m_Texter = NewScript<Game::DynamicTexter>();
        m_Texter->TestStyle = NewScript<VorlaEngine::GUIStyle>();
        VorlaEngine::GUIStyle::Construct(m_Texter->TestStyle);
        Game::DynamicTexter::Instance = m_Texter;
        // Three separate font objects, so that comparing the editor menu's font with Font24b by
        // pointer also shows that neither of the other two was picked.
        MKMain::Font24b = FontOfSize(24);
        MKMain::Font30b = FontOfSize(30);
        MKMain::Font36b = FontOfSize(36);

        MKLevelEditor::menuLevelEditor = Game::MenuSystem::New(8);
        // Only the menu's custom-level list is used: the screen itself is not built.
        MKMain::MKMainMenu =
            reinterpret_cast<Game::MKMainMenu*>(Managed::NewObject(Managed::ClassOf<Game::MKMainMenu>()));
        MKMain::MKMainMenu->menuCustomLevels = Game::MenuSystem::New(8);
        MKMultiplayerMenu::menuCustomLevels = Game::MenuSystem::New(8);
        MKMultiplayerMenu::menuCustomLevels->set_Active(true);
        // An active menu with a stale row and a non-zero source and level: a rebuild that left the
        // multiplayer list alone could not pass the first test, while the web player test expects
        // this same row to survive.
        MKMultiplayerMenu::menuCustomLevels->MenuEntryList->Add(Game::MenuEntry(Managed::NewString("Old")));
        MKMultiplayerMenu::selectedSource = 2;
        MKMultiplayerMenu::selectedLevel = 3;
    }

    void TearDown() override
    {
        // Matches the Construct call in SetUp, and has to come while m_Texter still points to the
        // style. Clearing the pointer afterwards leaves nothing that refers to a finalized style.
        VorlaEngine::GUIStyle::Finalize(reinterpret_cast<Managed::Object*>(m_Texter->TestStyle));
        m_Texter->TestStyle = nullptr;
        MKMain::isWebPlayer = false;
        MKMain::MKMainMenu = nullptr;
        MKMain::Font24b = MKMain::Font30b = MKMain::Font36b = nullptr;
        MKLevelEditor::menuLevelEditor = nullptr;
        MKLevelEditor::ListSPorMP = nullptr;
        MKMultiplayerMenu::menuCustomLevels = nullptr;
        std::filesystem::remove_all(m_Folder);
        SpriteBatchScene::TearDown();
    }

    Game::SpriteFont* FontOfSize(int32_t size)
    {
        Game::SpriteFont* font = Game::SpriteFont::New();
        font->Size = size;
        return font;
    }

    // Creates the folder on demand, so it does not exist until a test writes its first level. The
    // stream is a temporary that closes at the end of its statement, so the file is complete on
    // disk before any rebuild reads it.
    void LevelFile(const char* name)
    {
        const std::string folder = m_Folder + StorageNames::kSingleFolder;
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/" + name) << "<Level />";
    }

    std::string m_Folder;
    Game::DynamicTexter* m_Texter = nullptr;
};

TEST_F(CustomLevelLists, LevelFilesBecomeSortedRowsWithOneButtonOfEachKindPerRow)
{
    // Written in the order b, a, so that the expected a, b has to come from sorting and not from
    // the order of creation.
    LevelFile("b.lvl");
    LevelFile("a.lvl");
    // A real file that bears the reserved placeholder name; the rebuild must drop it from the
    // editor's list and the main menu's list alike.
    LevelFile((std::string(StorageNames::kNoLevelsPlaceholder) + StorageNames::kLevelExtension).c_str());
    MKMain::UpdateCustomLevels();

    const std::string newLevel = Game::CustomLevelLists::kNewLevelEntry;
    EXPECT_EQ(TextsOf(MKLevelEditor::menuLevelEditor), (std::vector<std::string>{newLevel, "a", "b"}))
        << "the reserved name is listed nowhere";
    EXPECT_EQ(Tags(), (std::vector<int32_t>{-1, 0, 0}));
    // One row fewer than the editor's list, because the main menu has no new-level row.
    EXPECT_EQ(TextsOf(MKMain::MKMainMenu->menuCustomLevels), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(TextsOf(MKMultiplayerMenu::menuCustomLevels).empty());
    EXPECT_FALSE(MKMultiplayerMenu::menuCustomLevels->get_Active());
    EXPECT_EQ(MKMultiplayerMenu::selectedSource, 0);
    EXPECT_EQ(MKMultiplayerMenu::selectedLevel, 0);
    // The main menu holds one delete button for each row it can display, however many levels there
    // are. The editor's arrays below follow the row count instead: two levels and the new-level
    // row make 3.
    EXPECT_EQ(MKMain::MKMainMenu->IconButtonDelete->Length(), MKMain::MKMainMenu->menuCustomLevels->MaxDisplayEntries);

    // The lengths are asserted, not just expected, because the loop below indexes all three arrays
    // up to 2.
    ASSERT_EQ(MKLevelEditor::IconButtonDelete->Length(), 3);
    ASSERT_EQ(MKLevelEditor::IconButtonShare->Length(), 3);
    ASSERT_EQ(MKLevelEditor::IconButtonWorkshop->Length(), 3);
    // With xMax at 1216 the delete buttons stand at x = 1152, the share buttons at 1104 and the
    // workshop buttons at 992.
    const float right = MKMain::TITLESAFEAREA.xMax();
    for (int32_t k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        const Game::ExitButton* erase = (*MKLevelEditor::IconButtonDelete)[k];
        EXPECT_FLOAT_EQ(erase->Position.x, right - 64.0f);
        EXPECT_FLOAT_EQ(erase->Scale, 0.5f);
        EXPECT_EQ(erase->Width, 64);
        EXPECT_FLOAT_EQ((*MKLevelEditor::IconButtonShare)[k]->Position.x, right - 64.0f - 48.0f);
        EXPECT_FALSE((*MKLevelEditor::IconButtonShare)[k]->IsSticky);
        EXPECT_FLOAT_EQ((*MKLevelEditor::IconButtonWorkshop)[k]->Position.x, right - 64.0f - 48.0f - 112.0f);
    }
    EXPECT_EQ(MKLevelEditor::SharedList->Count(), 0) << "no shared levels without the desktop service";
    EXPECT_EQ(MKLevelEditor::menuLevelEditor->get_SpriteFont(), MKMain::Font24b);
    EXPECT_EQ(MKLevelEditor::menuLevelEditor->TextSpacing, 4.0f);
}

TEST_F(CustomLevelLists, EachRebuildStartsFromTheFilesAndOnlyTheExtensionIsStripped)
{
    LevelFile("Zed.lvl");
    LevelFile("alpha.lvl");
    LevelFile("x.lvl.lvl");
    LevelFile(".lvl");
    MKMain::UpdateCustomLevels();
    const std::string newLevel = Game::CustomLevelLists::kNewLevelEntry;
    // Ordinal order compares character codes, and 'Z' (90) comes before 'a' (97). "x.lvl.lvl"
    // loses just its last four characters and stays "x.lvl", while ".lvl" would leave an empty
    // name.
    EXPECT_EQ(TextsOf(MKLevelEditor::menuLevelEditor), (std::vector<std::string>{newLevel, "Zed", "alpha", "x.lvl"}))
        << "ordinal order, upper case first; a name no longer than the extension is skipped";

    std::filesystem::remove(m_Folder + StorageNames::kSingleFolder + "/Zed.lvl");
    MKMain::UpdateCustomLevels();
    EXPECT_EQ(TextsOf(MKMain::MKMainMenu->menuCustomLevels), (std::vector<std::string>{"alpha", "x.lvl"}));
    // The array shrinks with the list: four rows before the removal, now the new-level row,
    // "alpha" and "x.lvl".
    EXPECT_EQ(MKLevelEditor::IconButtonDelete->Length(), 3);

    // Removes the folder itself and not just its files, so the rebuild must also cope with a path
    // that does not exist.
    std::filesystem::remove_all(m_Folder + StorageNames::kSingleFolder);
    MKMain::UpdateCustomLevels();
    EXPECT_EQ(TextsOf(MKLevelEditor::menuLevelEditor), std::vector<std::string>{newLevel})
        << "empty folders list neither their placeholder nor the fallback names";
    EXPECT_TRUE(TextsOf(MKMain::MKMainMenu->menuCustomLevels).empty());
}

TEST_F(CustomLevelLists, AWebPlayerListsOnlyTheNewLevelRow)
{
    LevelFile("a.lvl");
    // The level file is on disk all the same, so its absence from the list is due to this flag.
    MKMain::isWebPlayer = true;
    MKMain::UpdateCustomLevels();
    EXPECT_EQ(TextsOf(MKLevelEditor::menuLevelEditor),
              std::vector<std::string>{Game::CustomLevelLists::kNewLevelEntry});
    EXPECT_EQ(Tags(), std::vector<int32_t>{-1});
    EXPECT_EQ(MKLevelEditor::IconButtonDelete->Length(), 1);
    EXPECT_EQ(TextsOf(MKMultiplayerMenu::menuCustomLevels), std::vector<std::string>{"Old"}) << "nothing else happens";
}

TEST(RetrievingTypedText, ClearsTheReturnFlagClosesTheFieldAndHandsOverTheText)
{
    Game::GUIWrapper::TextEntry = Managed::NewString("My Level");
    Game::GUIWrapper::RetrieveTextWithReturn = true;
    MKMain::UIShowTextbox();
    // Makes sure that the field was open; otherwise finding it closed after the retrieval would
    // prove nothing.
    ASSERT_TRUE(Game::GUIWrapper::bDrawNewLevelTextInput);
    EXPECT_EQ(Managed::ToUtf8(MKMain::UIRetrieveText()), "My Level");
    EXPECT_FALSE(Game::GUIWrapper::RetrieveTextWithReturn);
    EXPECT_FALSE(Game::GUIWrapper::bDrawNewLevelTextInput);
    // With no entry at all the call returns a managed string of length 0, so a caller can read the
    // result without a null check.
    Game::GUIWrapper::TextEntry = nullptr;
    EXPECT_EQ(MKMain::UIRetrieveText()->m_Length, 0) << "never null";
}
} // namespace
