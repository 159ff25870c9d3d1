// The title screen's frame and drawing: the main list it fills on the first frame, the ring of level
// lists, the way back, the modal wait, starting levels from each list, the campaign rows with their
// notices and padlocks, and the workshop delete answer.
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/DrawLog.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Menus/ExitButton.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MenuTexts.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Game/SpriteBatch/tests/WidgetSceneFixture.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace WidgetTesting;
using Game::DrawRecord;
using Game::Message;
using Game::MKMainMenu;
using Game::Transition;

constexpr int32_t kEnter = 271;
constexpr int32_t kEscape = 27;

// A null string reads as empty, so captions and request fields can be compared without a check at
// each use.
std::string TextOf(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string();
}

// The menu keeps much of its state in statics of MKMain, MKHUD and MKMainMenu, so the fixture sets
// them before each test and clears them afterwards. A typical test calls Campaign, then Screen for
// the first frame, then ShowOnly to pick a list, and after that drives the menu with Tick, Keys or
// Draw.
class MainMenuScreen : public Widgets
{
protected:
    int32_t HolderCount() const override { return 256; }

    void SetUp() override
    {
        Widgets::SetUp();
        const auto font = [&](int32_t size)
        {
            Game::SpriteFont* made = Game::SpriteFont::New();
            made->Size = size;
            made->Font = m_Texter->DefaultFont;
            return made;
        };
        MKMain::Font18 = font(18);
        MKMain::Font24 = font(24);
        MKMain::Font30 = font(30);
        MKMain::Font36 = font(36);
        MKHUD::MessageList = nullptr;
        Game::Campaign::Instance = NewScript<Game::Campaign>();
        // With 10 levels to a stage, rows 0 to 9 form stage 1, row 9 is its end and row 10 opens
        // stage 2. The row numbers in the tests rest on this.
        Game::Campaign::Instance->LevelsPerStage = 10;
        // menuLastActive, PendingCampaignSelection and the like outlive a menu, so a test would
        // otherwise start from what the last one left.
        MKMainMenu::ResetStatics();
        MKMain::PlayerInfo = Game::PlayerStoredInfo::New();
        MKMain::PlayerOptions = Game::PlayerOptionsInfo::New();
        MKMain::isWebPlayer = false;
        MKMain::DrawOutlines = false;
        Transition::Instance = Transition::New();
        Game::SpriteBatch::SetDrawLog(&m_Log);
    }

    void TearDown() override
    {
        // m_Log is a member of the fixture, so the drawing code has to let go of it before the
        // fixture is destroyed.
        Game::SpriteBatch::SetDrawLog(nullptr);
        MKMain::Font18 = MKMain::Font24 = MKMain::Font30 = MKMain::Font36 = nullptr;
        MKMain::PlayerInfo = nullptr;
        MKMain::PlayerOptions = nullptr;
        MKMain::MKMainMenu = nullptr;
        MKMain::PlayerBestResults = nullptr;
        MKMain::strPlayerBestResults = nullptr;
        MKMain::PlayerBestPossible = nullptr;
        MKMain::SPCampaignList = nullptr;
        MKMain::strPlayerCrittersSaved = nullptr;
        MKMain::set_PlayerCrittersSaved(0);
        MKHUD::texLock = MKHUD::texGood = MKHUD::texPerfect = nullptr;
        Game::Campaign::Instance = nullptr;
        Transition::Instance = nullptr;
        MKMainMenu::ResetStatics();
        Game::SteamMgr::SetRunningForTests(false);
        Widgets::TearDown();
        // The screen's messages go with its scene; the next user makes a new list.
        MKHUD::MessageList = nullptr;
    }

    // A campaign of `levels` levels named "levelN" whose price is N critters, with `results` as the
    // best results (missing ones unbeaten) and 5 as every level's best possible result.
    void Campaign(int32_t levels, std::vector<int32_t> results = {})
    {
        auto* names = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
            Managed::NewArray(Managed::GetCorlib().string, levels));
        MKMain::SPCampaignList = Managed::NewList<Managed::String*>();
        // Left empty: the menu's first frame adds one entry per level, and Screen then overwrites
        // them with 5.
        MKMain::PlayerBestPossible = Managed::NewList<int32_t>();
        for (int32_t i = 0; i < levels; ++i)
        {
            (*names)[i] = Managed::NewString("level" + std::to_string(i));
            MKMain::SPCampaignList->Add((*names)[i]);
        }
        Game::Campaign::Instance->LevelList = names;
        // May be shorter than the campaign. Campaign(12, {5, 2, 5}) gives entries for levels 0 to
        // 2, and the missing ones stand for unbeaten levels. The string list repeats the numbers
        // at the same indexes, so both must grow together.
        MKMain::PlayerBestResults = Managed::NewList<int32_t>();
        MKMain::strPlayerBestResults = Managed::NewList<Managed::String*>();
        for (int32_t r : results)
        {
            MKMain::PlayerBestResults->Add(r);
            MKMain::strPlayerBestResults->Add(Managed::NewString(std::to_string(r)));
        }
    }

    // The menu after its first frame; the campaign's prices are then N for level N and every best
    // possible result is 5.
    MKMainMenu* Screen()
    {
        MKMainMenu* menu = MKMainMenu::New();
        MKMain::MKMainMenu = menu;
        Tick([&] { menu->Update(); });
        // The first frame has filled these lists by now, so they are emptied and rebuilt with
        // numbers that are easy to trace: row 7 costs 7 and its best possible result is 5.
        MKMainMenu::SPCampaignCostList->Clear();
        menu->strPlayerBestPossible->Clear();
        for (int32_t i = 0; i < menu->SPCampaignMenu->Count(); ++i)
        {
            MKMainMenu::SPCampaignCostList->Add(i);
            // An empty campaign still has one row, the placeholder, but no best possible entry, so
            // the row count can exceed this list.
            if (i < MKMain::PlayerBestPossible->Count())
            {
                (*MKMain::PlayerBestPossible)[i] = 5;
            }
            menu->strPlayerBestPossible->Add(Managed::NewString("5"));
        }
        return menu;
    }

    std::vector<std::string> Captions(MenuSystem* menu)
    {
        std::vector<std::string> captions;
        for (int32_t i = 0; i < menu->Count(); ++i)
        {
            captions.push_back(TextOf((*menu->MenuEntryList)[i].Text));
        }
        return captions;
    }

    // Ends the slide that is running: the outgoing list leaves, the incoming one is in place.
    static void FinishSlide(MKMainMenu* menu)
    {
        // Does by hand what the end of the animation would do, so a test need not run its frames.
        // Flags and offset are reset on all four lists, whichever two were sliding.
        for (MenuSystem* list : {menu->MainMenu, menu->SPCampaignMenu, menu->menuSpecialLevels, menu->menuCustomLevels})
        {
            // Checked before the flags are cleared: the outgoing flag is what tells the list that
            // leaves from the one that stays.
            if (list->TransitionOut)
            {
                list->set_Active(false);
            }
            list->TransitionOut = false;
            list->TransitionIn = false;
            list->TransitionOffset = Vector2(0.0f, 0.0f);
        }
        MKMain::MenuTransitioning = false;
    }

    // Shows a level list as the ring would leave it.
    static void ShowOnly(MKMainMenu* menu, MenuSystem* shown, int32_t lastActive)
    {
        for (MenuSystem* list : {menu->MainMenu, menu->SPCampaignMenu, menu->menuSpecialLevels, menu->menuCustomLevels})
        {
            list->set_Active(list == shown);
        }
        // The place in the ring: 0 campaign, 1 special levels, 2 custom levels. The page keys step
        // from this value, so it has to match the level list being shown.
        MKMainMenu::menuLastActive = lastActive;
    }

    std::string Requested() const
    {
        // Gives an empty text when no level was asked for, otherwise path, name and source joined
        // by bars, such as prefix|level0|res for a level from the resources. IsTransitioning
        // decides, not the request fields, because those can still hold an earlier level after a
        // test has cleared the flag.
        Transition* t = Transition::Instance;
        if (!Transition::IsTransitioning)
        {
            return "";
        }
        return TextOf(t->RequestedPath) + "|" + TextOf(t->RequestedName) +
               (t->RequestedResourcePath ? "|res" : "|file");
    }

    // The sprites of the last drawn frame whose texture has this name.
    size_t DrawnCount(const std::string& texture) const
    {
        size_t count = 0;
        for (const DrawRecord& record : m_Log.Current())
        {
            count += record.kind == DrawRecord::Kind::Sprite && record.texture == texture ? 1 : 0;
        }
        return count;
    }

    void Draw(MKMainMenu* menu)
    {
        // Starts a new frame in the log, so that Current holds what this call draws and no earlier
        // sprites. Update is not run here: a test ticks first when the drawing depends on it.
        m_Log.NextFrame();
        m_Clear->ManuallyClear();
        menu->Draw();
    }

    Game::DrawLog m_Log;
};

TEST_F(MainMenuScreen, TheMainListHoldsTheEntriesThisBuildOffers)
{
    struct Case
    {
        const char* what;
        bool webPlayer;
        bool weekly;
        bool service;
        std::vector<std::string> captions;
    };

    const std::string workshop = TextOf(MKMainMenu::strWorkshop());
    const Case cases[] = {
        {"no store service, no weekly level",
         false,
         false,
         false,
         {"Singleplayer", "Achievements", "Level Editor", "Options", "Exit"}},
        {"everything",
         false,
         true,
         true,
         {"Singleplayer", "Level of the Week", "Achievements", workshop, "Level Editor", "Options", "Exit"}},
        {"a web player has no weekly level and no exit",
         true,
         true,
         false,
         {"Singleplayer", "Achievements", "Level Editor", "Options"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The switches are set before Screen, because the main list is filled on its first frame;
        // each case therefore gets a menu of its own.
        MKMain::isWebPlayer = c.webPlayer;
        MKMainMenu::LevelOfTheWeek = c.weekly ? Game::Level::New() : nullptr;
        Game::SteamMgr::SetRunningForTests(c.service);
        MKMainMenu* menu = Screen();
        EXPECT_EQ(Captions(menu->MainMenu), c.captions);
        EXPECT_TRUE(menu->MainMenu->get_Active());
        EXPECT_EQ(menu->MainMenu->MaxDisplayEntries, int32_t(c.captions.size()));
        EXPECT_EQ(menu->menuSpecialLevels->Count(), 6);
        EXPECT_FALSE(menu->menuSpecialLevels->get_Active());
        ASSERT_NE(menu->mboxDeleteLevel, nullptr);
        EXPECT_EQ(menu->mboxDeleteLevel->Prompt, Game::MessageBoxPrompt::OkayAndCancel);
        // The selected caption's description shows under the list.
        EXPECT_TRUE((*menu->msgBlurb)[0]->Visible);
        EXPECT_GT((*menu->msgBlurb)[0]->Position.y, (*menu->MainMenu->MenuEntryList)[0].Position.y);
    }
}

TEST_F(MainMenuScreen, ThePageKeysAndHintsTurnTheRingOfLevelLists)
{
    Campaign(3);
    MKMainMenu* menu = Screen();
    Keys([&] { menu->Update(); }, {kPageDown});
    EXPECT_FALSE(MKMain::MenuTransitioning) << "the page keys do nothing on the main list";

    struct Case
    {
        int32_t from;
        bool forward;
        int32_t to;
    };

    // Every step in both directions, including the wraps: forward from 2 gives 0 and backward from
    // 0 gives 2.
    const Case cases[] = {{0, true, 1}, {1, true, 2}, {2, true, 0}, {0, false, 2}, {1, false, 0}, {2, false, 1}};
    // The order must match the indexes stored in menuLastActive, as the cases use the same numbers
    // for both.
    MenuSystem* lists[] = {menu->SPCampaignMenu, menu->menuSpecialLevels, menu->menuCustomLevels};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + (c.forward ? " forward" : " backward"));
        ShowOnly(menu, lists[c.from], c.from);
        Keys([&] { menu->Update(); }, {c.forward ? kPageDown : kPageUp});
        EXPECT_EQ(MKMainMenu::menuLastActive, c.to);
        EXPECT_TRUE(lists[c.from]->TransitionOut);
        EXPECT_TRUE(lists[c.to]->TransitionIn);
        // While the slide runs the keys move nothing more.
        Keys([&] { menu->Update(); }, {kPageDown});
        EXPECT_EQ(MKMainMenu::menuLastActive, c.to);
        // Without this the next case would start inside a running slide and its key would be
        // ignored.
        FinishSlide(menu);
    }

    // From the special levels the right hint names the custom list and the left one the campaign;
    // the hint for the list on show is hidden.
    ShowOnly(menu, menu->menuSpecialLevels, 1);
    Tick([&] { menu->Update(); });
    EXPECT_TRUE(menu->msgCustomRT->Visible);
    EXPECT_TRUE(menu->msgCampaignLT->Visible);
    EXPECT_FALSE(menu->msgSpecialRT->Visible);
    const size_t clicks = PlayedCount(Game::AudioManager::sndMenuClick);
    // Sets the flag the menu reads for a click. The left hint acts like a step backward, from 1 to
    // 0.
    menu->msgCampaignLT->WasClicked = true;
    Tick([&] { menu->Update(); });
    EXPECT_EQ(MKMainMenu::menuLastActive, 0);
    EXPECT_EQ(PlayedCount(Game::AudioManager::sndMenuClick), clicks + 1);
}

TEST_F(MainMenuScreen, EscapeReturnsFromALevelListWithTheMainSelectionReset)
{
    Campaign(3);
    MKMainMenu* menu = Screen();
    // A selection other than 0, so that both the untouched selection here and the reset to 0
    // further down can be seen.
    menu->MainMenu->set_CurrentSelection(2);
    Keys([&] { menu->Update(); }, {kEscape});
    EXPECT_FALSE(MKMain::MenuTransitioning) << "escape on the main list does nothing";
    EXPECT_EQ(menu->MainMenu->get_CurrentSelection(), 2);

    ShowOnly(menu, menu->menuCustomLevels, 2);
    menu->msgBeatStage->Visible = true;
    Keys([&] { menu->Update(); }, {kEscape});
    EXPECT_TRUE(menu->menuCustomLevels->TransitionOut);
    EXPECT_TRUE(menu->MainMenu->TransitionIn);
    EXPECT_EQ(menu->MainMenu->get_CurrentSelection(), 0);
    EXPECT_FALSE(menu->msgBeatStage->Visible);
    // The slide must be over before the last part, or MenuTransitioning would still be true and
    // say nothing about the next escape.
    FinishSlide(menu);

    ShowOnly(menu, menu->SPCampaignMenu, 0);
    menu->SPCampaignMenu->UnlockStatus = Game::UnlockStatus::Unlocking;
    Keys([&] { menu->Update(); }, {kEscape});
    EXPECT_FALSE(MKMain::MenuTransitioning) << "an unlock sequence holds the way back";
}

TEST_F(MainMenuScreen, AnOkayBoxFreezesTheScreenButTheEditorsInformationBoxDoesNot)
{
    Campaign(3);
    MKMainMenu* menu = Screen();
    ShowOnly(menu, menu->SPCampaignMenu, 0);
    Game::MessageBox* okay =
        Game::MessageBox::New(Managed::NewString("Body"), MKMain::Font24, Game::MessageBoxPrompt::Okay, 400, 300);
    MKHUD::set_CurrentMessageBox(okay);
    Keys([&] { menu->Update(); }, {kPageDown});
    EXPECT_FALSE(MKMain::MenuTransitioning);

    // It has the same prompt and size as the first box; what sets it apart is being stored in
    // mboxLevelEditorInfo, and the same key now turns the ring.
    Game::MessageBox* info =
        Game::MessageBox::New(Managed::NewString("Info"), MKMain::Font24, Game::MessageBoxPrompt::Okay, 400, 300);
    MKLevelEditor::mboxLevelEditorInfo = info;
    MKHUD::set_CurrentMessageBox(info);
    Keys([&] { menu->Update(); }, {kPageDown});
    EXPECT_TRUE(MKMain::MenuTransitioning);
    MKHUD::set_CurrentMessageBox(nullptr);
    MKLevelEditor::mboxLevelEditorInfo = nullptr;
}

TEST_F(MainMenuScreen, ChoosingAnEntryStartsOnlyLevelsThatMayBeStarted)
{
    Campaign(3, {4});
    MKMainMenu* menu = Screen();
    const auto choose = [&](MenuSystem* list, int32_t row)
    {
        // An earlier request leaves this set, so it is cleared before the key; what Requested
        // returns then belongs to this choice.
        Transition::IsTransitioning = false;
        list->set_CurrentSelection(row);
        Keys([&] { menu->Update(); }, {kEnter});
        return Requested();
    };

    // The main list's single player entry slides to the campaign list.
    MKMainMenu::menuLastActive = 2;
    EXPECT_EQ(choose(menu->MainMenu, 0), "");
    EXPECT_TRUE(menu->SPCampaignMenu->TransitionIn);
    EXPECT_EQ(MKMainMenu::menuLastActive, 0);
    FinishSlide(menu);

    ShowOnly(menu, menu->SPCampaignMenu, 0);
    EXPECT_EQ(choose(menu->SPCampaignMenu, 0), std::string(Game::StorageNames::kCampaignPrefix) + "|level0|res");
    (*menu->SPCampaignMenu->MenuEntryList)[2].Enabled = false;
    EXPECT_EQ(choose(menu->SPCampaignMenu, 2), "") << "a locked level does not start";
    menu->bDebugUnlocked = true;
    EXPECT_EQ(choose(menu->SPCampaignMenu, 2), std::string(Game::StorageNames::kCampaignPrefix) + "|level2|res");

    ShowOnly(menu, menu->menuSpecialLevels, 1);
    (*MKMain::PlayerInfo->SpecialUnlocked)[1] = true;
    EXPECT_EQ(choose(menu->menuSpecialLevels, 0), "") << "a locked special level does not start";
    EXPECT_EQ(choose(menu->menuSpecialLevels, 1),
              std::string(Game::StorageNames::kSpecialPrefix) + "|" + Game::MenuTexts::kSpecialLevelNames[1] + "|res");
    // A seventh row, index 6, with its unlock flag set on the next line: the lock cannot be the
    // reason for the refusal, so it is the bound of six levels that is tested.
    menu->menuSpecialLevels->MenuEntryList->Add(MenuEntry(Managed::NewString("Extra")));
    (*MKMain::PlayerInfo->SpecialUnlocked)[6] = true;
    EXPECT_EQ(choose(menu->menuSpecialLevels, 6), "") << "only six special levels exist";
}

TEST_F(MainMenuScreen, ACustomLevelStartsOnlyUnderTheCustomFolder)
{
    MKMainMenu* menu = Screen();
    auto* shell = reinterpret_cast<Game::MKMain*>(Managed::NewObject(Managed::ClassOf<Game::MKMain>()));
    shell->ApplicationCustomPath = Managed::NewString("/tmp/custom/");
    MKMain::Instance = shell;
    ShowOnly(menu, menu->menuCustomLevels, 2);

    struct Case
    {
        const char* caption;
        bool workshop;
        std::string expected;
    };

    // Names with a slash, the empty name and the placeholder request nothing. The others go to the
    // single or the subscribed folder according to WorkshopItem; the first expected path ends in a
    // slash and the second does not, and the test holds both to that form.
    const Case cases[] = {
        {"../x", false, ""},
        {"a/b", false, ""},
        {"", false, ""},
        {Game::StorageNames::kNoLevelsPlaceholder, false, ""},
        {"My Room", false, std::string("/tmp/custom/") + Game::StorageNames::kSingleFolder + "/|My Room|file"},
        {"Shared", true, std::string("/tmp/custom/") + Game::StorageNames::kSubscribedFolder + "|Shared|file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.caption);
        menu->menuCustomLevels->MenuEntryList->Clear();
        MenuEntry entry(Managed::NewString(c.caption));
        entry.WorkshopItem = c.workshop;
        menu->menuCustomLevels->MenuEntryList->Add(entry);
        Transition::IsTransitioning = false;
        Keys([&] { menu->Update(); }, {kEnter});
        EXPECT_EQ(Requested(), c.expected);
    }
    MKMain::Instance = nullptr;
}

TEST_F(MainMenuScreen, TheCampaignRowsComeInStagesAndAnEmptyCampaignShowsAPlaceholder)
{
    // Twelve levels make one full stage and two rows of the next. A row's number is index / 10 + 1
    // and index % 10 + 1: row 9 becomes 1-10 and row 10 becomes 2-1.
    Campaign(12);
    MKMainMenu* menu = Screen();
    const std::vector<std::string> captions = Captions(menu->SPCampaignMenu);
    ASSERT_EQ(captions.size(), 12u);
    EXPECT_EQ(captions[0], "1-1  level0");
    EXPECT_EQ(captions[9], "1-10  level9");
    EXPECT_EQ(captions[10], "2-1  level10");
    for (int32_t i = 0; i < 12; ++i)
    {
        // Special marks the last row of a full stage. Row 11 ends the campaign but is just the
        // second row of its stage, so it stays unmarked.
        EXPECT_EQ((*menu->SPCampaignMenu->MenuEntryList)[i].Special, i == 9) << i;
    }
    EXPECT_EQ(MKMain::PlayerBestPossible->Count(), 12);
    EXPECT_TRUE(menu->SPCampaignMenu->ContainsUnlockables);
    EXPECT_GT(menu->SPCampaignMenu->MaxDisplayEntries, 0);

    MKMain::MKMainMenu = nullptr;
    // The second menu has to be built as if it were the first, so what the first one left in the
    // statics goes before the new campaign is set.
    MKMainMenu::ResetStatics();
    Campaign(0);
    MKHUD::texLock = Registered(32, 32, "Lock");
    MKHUD::texGood = Registered(32, 32, "Good");
    MKMainMenu* empty = Screen();
    EXPECT_EQ(Captions(empty->SPCampaignMenu), std::vector<std::string>{Game::MenuTexts::kNoCampaignLevels});
    ShowOnly(empty, empty->SPCampaignMenu, 0);
    Tick([&] { empty->Update(); });
    Draw(empty);
    // The placeholder row is not a level: it gets neither a padlock nor a badge, and the notice
    // for an unbeaten level stays hidden.
    EXPECT_EQ(DrawnCount("Lock") + DrawnCount("Good"), 0u);
    EXPECT_FALSE(empty->msgNotBeaten->Visible);
}

// A level started from the command line before the menu exists: its row is the selection once the
// rows are built, so the level's stage (and with it its style) is its own; one out of range is dropped.
TEST_F(MainMenuScreen, ACampaignRowChosenBeforeTheRowsExistIsSelectedWhenTheyAreBuilt)
{
    Campaign(12);
    // Row 10 is the first of stage 2, so a selection left at row 0 would belong to another stage.
    MKMainMenu::PendingCampaignSelection = 10;
    MKMainMenu* menu = Screen();
    EXPECT_EQ(menu->SPCampaignMenu->get_CurrentSelection(), 10);
    // -1 means that no row is pending. The value is used up when the rows are built, also when it
    // was out of range as in the second half.
    EXPECT_EQ(MKMainMenu::PendingCampaignSelection, -1);

    MKMain::MKMainMenu = nullptr;
    MKMainMenu::ResetStatics();
    Campaign(3);
    MKMainMenu::PendingCampaignSelection = 5;
    EXPECT_EQ(Screen()->SPCampaignMenu->get_CurrentSelection(), 0);
    EXPECT_EQ(MKMainMenu::PendingCampaignSelection, -1);
}

TEST_F(MainMenuScreen, TheCampaignRowsDrawPadlocksResultsAndBadges)
{
    // Levels 0 and 1 beaten (one perfectly), 2 open, the rest closed.
    Campaign(12, {5, 3});
    MKHUD::texLock = Registered(32, 32, "Lock");
    MKHUD::texGood = Registered(32, 32, "Good");
    MKHUD::texPerfect = Registered(32, 32, "Perfect");
    // Row 2 costs 2, so it is open and unbeaten and gets neither padlock nor badge. With a best
    // possible result of 5, the result 5 counts as perfect and 3 as good.
    MKMain::set_PlayerCrittersSaved(2);
    const VorlaEngine::Color black = MKHUD::cBlack;
    const VorlaEngine::Color maroon = MKHUD::cMaroon;
    // Fixed values for the test, so that the red part alone tells maroon (0.5) from black (0) in
    // the drawn records. The old colours are put back at the end.
    MKHUD::cBlack = VorlaEngine::Color(0.0f, 0.0f, 0.0f, 1.0f);
    MKHUD::cMaroon = VorlaEngine::Color(0.5f, 0.0f, 0.0f, 1.0f);
    MKMainMenu* menu = Screen();
    ShowOnly(menu, menu->SPCampaignMenu, 0);
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        Tick([&] { menu->Update(); });
    }
    Draw(menu);
    // The rows on screen, with the end capped at the 12 that exist. The first three carry no
    // padlock, so ten rows on screen would mean 7 padlocks.
    const int32_t shown = std::min(menu->SPCampaignMenu->get_BoundEnd(), 12) - menu->SPCampaignMenu->get_BoundStart();
    EXPECT_EQ(DrawnCount("Perfect"), 1u);
    EXPECT_EQ(DrawnCount("Good"), 1u);
    EXPECT_EQ(DrawnCount("Lock"), size_t(shown - 3));
    bool stageEndMaroon = false;
    for (const DrawRecord& record : m_Log.Current())
    {
        if (record.texture == "Lock" && record.color[0] == MKHUD::cMaroon.r && record.color[1] == MKHUD::cMaroon.g)
        {
            stageEndMaroon = true;
        }
    }
    // The stage end is row 9, which is on screen when at least ten rows from row 0 are shown; with
    // fewer, no maroon padlock may appear.
    EXPECT_EQ(stageEndMaroon, shown >= 10) << "the stage end's padlock is maroon; rows shown " << shown << " from "
                                           << menu->SPCampaignMenu->get_BoundStart();
    bool result = false;
    for (const DrawRecord& record : m_Log.Current())
    {
        result = result || (record.kind == DrawRecord::Kind::Text && record.text == "3/5");
    }
    EXPECT_TRUE(result) << "the best result is drawn against the best possible";
    MKHUD::cBlack = black;
    MKHUD::cMaroon = maroon;
}

TEST_F(MainMenuScreen, TheNoticeUnderTheCampaignListSaysWhyARowIsClosed)
{
    // Rows 0 to 2 beaten; 3 open and unbeaten; 4 to 8 closed by price; 9 the closed stage end;
    // 10 and 11 behind it.
    Campaign(12, {5, 2, 5});
    MKMain::set_PlayerCrittersSaved(3);
    MKMainMenu* menu = Screen();
    ShowOnly(menu, menu->SPCampaignMenu, 0);
    for (int32_t frame = 0; frame < 4; ++frame)
    {
        Tick([&] { menu->Update(); });
    }
    ASSERT_EQ(menu->progress, 9);

    struct Case
    {
        int32_t row;
        Message* shown;
        std::string text;
    };

    const Case cases[] = {
        {3, menu->msgNotBeaten, ""},
        {5, menu->msgUnlockNeeded, "Needs 5 more saved"},
        {9, menu->msgBeatSpecial, ""},
        {10, menu->msgBeatStage, ""},
        {1, menu->msgSomeSaved, "Saved 2 of 5 critters"},
        {0, menu->msgPerfect, "All 5 saved"},
    };
    Message* const notices[] = {menu->msgNotBeaten, menu->msgUnlockNeeded, menu->msgBeatSpecial,
                                menu->msgBeatStage, menu->msgPerfect,      menu->msgSomeSaved};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        menu->SPCampaignMenu->set_CurrentSelection(c.row);
        // Update is not run between changing the selection and checking the notices: drawing has
        // to choose them.
        Draw(menu);
        for (Message* notice : notices)
        {
            // All six notices are checked for each row, so one left over from the case before
            // fails as surely as a missing one.
            EXPECT_EQ(notice->Visible, notice == c.shown) << TextOf(notice->Text);
        }
        if (!c.text.empty())
        {
            EXPECT_EQ(TextOf(c.shown->Text), c.text);
        }
    }
}

TEST_F(MainMenuScreen, AWorkshopDeleteRecordsTheRowsCaption)
{
    MKMainMenu* menu = Screen();
    ShowOnly(menu, menu->menuCustomLevels, 2);
    menu->menuCustomLevels->MenuEntryList->Clear();
    MenuEntry own(Managed::NewString("Mine"));
    MenuEntry shared(Managed::NewString("Theirs"));
    shared.WorkshopItem = true;
    menu->menuCustomLevels->MenuEntryList->Add(own);
    menu->menuCustomLevels->MenuEntryList->Add(shared);
    // The new array holds four null slots; the next Update has to put a button into the slot of
    // each row.
    menu->IconButtonDelete = reinterpret_cast<Managed::ArrayOf<Game::ExitButton*>*>(
        Managed::NewArray(Managed::ClassOf<Game::ExitButton>(), 4));
    Tick([&] { menu->Update(); });
    ASSERT_NE((*menu->IconButtonDelete)[0], nullptr);
    EXPECT_FALSE((*menu->IconButtonDelete)[0]->get_Visible()) << "an own level has no delete button";
    EXPECT_TRUE((*menu->IconButtonDelete)[1]->get_Visible());

    (*menu->IconButtonDelete)[1]->WasClicked = true;
    // The click is taken up in this frame: the row's index and caption are kept for the answer to
    // the box, and the flag is cleared so the click is not handled again.
    Tick([&] { menu->Update(); });
    EXPECT_EQ(menu->iSubscribedFileDeleteIndex, 1);
    EXPECT_EQ(TextOf(menu->strSubscribedFileDelete), "Theirs");
    EXPECT_EQ(MKHUD::get_CurrentMessageBox(), menu->mboxDeleteLevel);
    EXPECT_FALSE((*menu->IconButtonDelete)[1]->WasClicked);
    MKHUD::set_CurrentMessageBox(nullptr);
}

TEST_F(MainMenuScreen, TheSpecialListShowsScoresPadlocksAndTheSelectedLevelsPicture)
{
    MKHUD::texLock = Registered(32, 32, "Lock");
    MKMainMenu* menu = Screen();
    ShowOnly(menu, menu->menuSpecialLevels, 1);
    Game::PlayerStoredInfo* info = MKMain::PlayerInfo;
    // The text score5 goes with the last of the six levels, which stays locked: scores are drawn
    // for locked levels too.
    for (int32_t i = 0; i < 6; ++i)
    {
        info->SpecialScores->Add(Managed::NewString("score" + std::to_string(i)));
    }
    (*info->SpecialUnlocked)[0] = true;
    (*info->SpecialUnlocked)[2] = true;
    menu->menuSpecialLevels->set_CurrentSelection(2);
    Tick([&] { menu->Update(); });
    Draw(menu);
    EXPECT_EQ(DrawnCount("Lock"), 4u);
    bool score = false;
    for (const DrawRecord& record : m_Log.Current())
    {
        score = score || (record.kind == DrawRecord::Kind::Text && record.text == "score5");
    }
    EXPECT_TRUE(score);
    EXPECT_TRUE((*menu->msgSpecialLock)[1]->Visible);
    EXPECT_FALSE((*menu->msgSpecialLock)[0]->Visible);
    EXPECT_FALSE((*menu->msgSpecialLock)[2]->Visible);
    EXPECT_TRUE(menu->msgBack->Visible);
    EXPECT_TRUE((*menu->menuSpecialLevels->MenuEntryList)[2].Enabled);
    EXPECT_FALSE((*menu->menuSpecialLevels->MenuEntryList)[1].Enabled);

    // Leaving the list has to hide its messages as well: a frame on the main list switches off the
    // lock notice and the back hint.
    ShowOnly(menu, menu->MainMenu, 1);
    Tick([&] { menu->Update(); });
    Draw(menu);
    EXPECT_FALSE((*menu->msgSpecialLock)[1]->Visible);
    EXPECT_FALSE(menu->msgBack->Visible);
}
} // namespace
