// The front end's screens as their constructors build them: the main menu's messages, weekly level
// date and unlock costs, the options screen's column of controls, the versus set-up's captions; and
// the achievements screen's grid, pointing, growth, slide back, store progress and drawing.
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Menus/MKAchievements.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MKOptionsPC.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Menus/ScrollBar.h"
#include "Game/SpriteBatch/Shell/Menus/WidgetDrawing.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Game/SpriteBatch/tests/WidgetSceneFixture.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace WidgetTesting;
using Game::DropDownBox;
using Game::Message;
using Game::MKAchievements;
using Game::MKMainMenu;
using Game::MKOptionsPC;
using Managed::DateTime;

// A null string gives an empty one, so an expectation on a caption with no text fails as a plain
// mismatch and not as a crash. It also means the result cannot tell a null text from an empty one.
std::string TextOf(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string();
}

// Measures with the message's own font, so the placement checks below follow the font's metrics
// and hold no fixed text sizes.
Vector2 Measured(Message* message)
{
    return Game::WidgetDrawing::Measure(message->Font, message->Text);
}

// The screens and the HUD keep much of their state in static fields. This fixture saves what it
// replaces, gives each test blank records, and puts the HUD's objects back, so no test sees
// pictures, captions or costs left by another.
class MenuScreens : public Widgets
{
protected:
    // The fullest draw checked below takes 51 sprites: the title, 23 icons, three for the pointed
    // icon and 24 padlocks. DrawnGrey also uses this count as the bound of its search through the
    // queue materials.
    int32_t HolderCount() const override { return 64; }

    void SetUp() override
    {
        Widgets::SetUp();
        // The HUD's class set-up fills its picture arrays; it runs first so that it replaces none of
        // a test's pictures.
        (void)MKHUD::get_texAchievement();
        m_Icons = MKHUD::texAchievementIcon;
        m_Pictures = MKHUD::texAchievement;
        m_Glow = MKHUD::texAchievementGlow;
        m_Lock = MKHUD::texAchievementLock;
        m_Title = MKHUD::texTitleAchievements;
        m_Messages = MKHUD::MessageList;
        // The fixture lives in memory the collector does not scan: the saved objects are held by
        // handles until they are put back.
        for (Managed::Object* saved :
             {reinterpret_cast<Managed::Object*>(m_Icons), reinterpret_cast<Managed::Object*>(m_Pictures),
              reinterpret_cast<Managed::Object*>(m_Glow), reinterpret_cast<Managed::Object*>(m_Lock),
              reinterpret_cast<Managed::Object*>(m_Title), reinterpret_cast<Managed::Object*>(m_Messages)})
        {
            // A field that was null gets no handle, so m_Held can hold fewer than six entries.
            // TearDown frees exactly the entries that are there.
            if (saved != nullptr)
            {
                m_Held.push_back(Managed::NewHandle(saved, Managed::HandleKind::kStrong));
            }
        }
        // The three sizes share one underlying font and differ in Size alone. The screens take
        // their fonts from these static fields, so they must be set before a test constructs a
        // screen.
        const auto font = [&](int32_t size)
        {
            Game::SpriteFont* made = Game::SpriteFont::New();
            made->Size = size;
            made->Font = m_Texter->DefaultFont;
            return made;
        };
        MKMain::Font18 = font(18);
        MKMain::Font24 = font(24);
        MKMain::Font36 = font(36);
        // With the old list out of the way, the positions IndexInHud returns come from the
        // messages the test itself registers.
        MKHUD::MessageList = nullptr;
        Game::Campaign::Instance = NewScript<Game::Campaign>();
        // Ten levels to a stage fixes the arithmetic of the cost and unlock tests: rows 9, 19, 29
        // and so on, where i % 10 is 9, are the stage ends.
        Game::Campaign::Instance->LevelsPerStage = 10;
        // The main menu's constructor makes a cost list when there is none and appends to one that
        // exists. Without this reset a test would find another test's costs in front of its own.
        MKMainMenu::SPCampaignCostList = nullptr;
        MKMainMenu::LevelOfTheWeek = nullptr;
        // These are fresh records with nothing won and default options. Tests that need stored
        // choices change them before constructing the screen, because the constructor is what
        // reads them.
        MKMain::PlayerInfo = Game::PlayerStoredInfo::New();
        MKMain::PlayerOptions = Game::PlayerOptionsInfo::New();
    }

    void TearDown() override
    {
        MKMain::Font18 = nullptr;
        MKMain::Font24 = nullptr;
        MKMain::Font36 = nullptr;
        MKMain::PlayerInfo = nullptr;
        MKMain::PlayerOptions = nullptr;
        MKMain::MKMainMenu = nullptr;
        MKMain::MKAchieve = nullptr;
        Game::Campaign::Instance = nullptr;
        MKMainMenu::SPCampaignCostList = nullptr;
        MKMainMenu::LevelOfTheWeek = nullptr;
        MKHUD::texAchievementIcon = m_Icons;
        MKHUD::texAchievement = m_Pictures;
        MKHUD::texAchievementGlow = m_Glow;
        MKHUD::texAchievementLock = m_Lock;
        MKHUD::texTitleAchievements = m_Title;
        // The running flag is static too. Left on, it would let the progress report appear in a
        // later test that expects silence.
        Game::SteamMgr::SetRunningForTests(false);
        Widgets::TearDown();
        // The message list goes back after the base class has finished, so nothing the base
        // teardown does to the list can replace the saved one.
        MKHUD::MessageList = m_Messages;
        // The handles go last, once every saved object is back in its static field. Freed earlier,
        // an object could be collected while a raw pointer in this fixture was its last reference.
        for (Managed::GCHandle handle : m_Held)
        {
            Managed::FreeHandle(handle);
        }
        m_Held.clear();
    }

    // The HUD's pictures and list as the tests found them, put back afterwards.
    Managed::ArrayOf<VorlaEngine::Texture2D*>* m_Icons = nullptr;
    Managed::ArrayOf<VorlaEngine::Texture2D*>* m_Pictures = nullptr;
    VorlaEngine::Texture2D* m_Glow = nullptr;
    VorlaEngine::Texture2D* m_Lock = nullptr;
    VorlaEngine::Texture2D* m_Title = nullptr;
    Managed::List<Message*>* m_Messages = nullptr;
    std::vector<Managed::GCHandle> m_Held;

    // Finds a message by identity, not by text, and returns -1 when it is not registered. A
    // duplicate fails the test but does not stop the search, so the index returned is then that of
    // the last copy.
    int32_t IndexInHud(Message* message)
    {
        Managed::List<Message*>* list = MKHUD::get_MessageList();
        int32_t found = -1;
        for (int32_t i = 0; i < list->Count(); ++i)
        {
            if ((*list)[i] == message)
            {
                // A second registration would draw the message twice.
                EXPECT_EQ(found, -1);
                found = i;
            }
        }
        return found;
    }

    bool InHud(Message* message) { return IndexInHud(message) >= 0; }

    // Builds one square texture for each grid slot, named by prefix and index, so "Icon" gives
    // Icon0 up to Icon23. NewArray returns an untyped managed array, and the cast relies on the
    // element class passed to it.
    Managed::ArrayOf<VorlaEngine::Texture2D*>* Pictures(const char* name, int32_t size)
    {
        auto* pictures = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Texture2D*>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), MKAchievements::kSlots));
        for (int32_t i = 0; i < MKAchievements::kSlots; ++i)
        {
            (*pictures)[i] = SpriteBatchScene::Registered(size, size, (name + std::to_string(i)).c_str());
        }
        return pictures;
    }

    void LoadAchievementPictures()
    {
        MKHUD::texAchievementIcon = Pictures("Icon", 128);
        MKHUD::texAchievement = Pictures("Picture", 64);
        MKHUD::texAchievementGlow = SpriteBatchScene::Registered(256, 256, "Glow");
        MKHUD::texAchievementLock = SpriteBatchScene::Registered(64, 64, "Lock");
        MKHUD::texTitleAchievements = SpriteBatchScene::Registered(256, 64, "Title");
    }

    // Tells whether the sprite at this place in the last draw used the greyscale material. There
    // is one such material per queue number and the sprite's number is not known here, so its
    // material is compared with each in turn. Place 0 is the title, which puts the first icon at
    // 1.
    bool DrawnGrey(int32_t slot)
    {
        const int32_t drawn = DrawnMaterialID(Holder(slot)->SpriteRenderer);
        for (int32_t i = 0; i < HolderCount(); ++i)
        {
            if (drawn == InstanceIDOf(m_Configuration->QueueMaterial(Game::MaterialType::Grayscale, i)))
            {
                return true;
            }
        }
        return false;
    }

    // The achievements screen's sprites of one draw.
    int32_t DrawScreen(MKAchievements* screen)
    {
        m_Clear->ManuallyClear();
        screen->Draw();
        return m_Clear->get_AvailableSprite();
    }

    // Puts the pointer one pixel inside the top left corner of the slot's hit rectangle, so a
    // rounded edge cannot decide the result. It moves the pointer only; the selection changes at
    // the screen's next Update.
    void PointAt(MKAchievements* screen, int32_t slot)
    {
        const Rect r = (*screen->mouseRect)[slot];
        MKMain::MousePoint = slot >= 0 ? Point(int32_t(r.x()) + 1, int32_t(r.y()) + 1) : Point(0, 0);
    }
};

TEST_F(MenuScreens, TheAchievementTablesAgreeAndTheGridHitsEightyEightPercentOfEachIcon)
{
    LoadAchievementPictures();
    MKAchievements* screen = MKAchievements::New();
    EXPECT_EQ(MKMain::MKAchieve, screen);
    for (int32_t s = 0; s < MKAchievements::kSlots; ++s)
    {
        // There are two ways from a grid slot to its saved flag: Saves directly, or Reorder to the
        // picture and TexToSave from there. If the tables disagreed, a slot could show one
        // achievement's picture with another one's lock.
        EXPECT_EQ((*screen->Saves)[s], (*screen->TexToSave)[(*screen->Reorder)[s]]) << s;
    }
    const Vector2 centre(640.0f, 360.0f);
    // Eight columns of 128 with seven gaps of 8 make 1080, so the grid starts at 640 - 540 = 100.
    const float gridLeft = centre.x - (128.0f * 8.0f + 8.0f * 7.0f) * 0.5f;
    // Slot 9 is the second column of the second row. Its centre is x = 100 + 64 + 136 = 300 and y
    // = 360 - 208 + 64 + 144 = 360, the positions being centres and not corners.
    const Vector2 p9 = (*screen->position)[9];
    EXPECT_FLOAT_EQ(p9.x, gridLeft + 64.0f + 1.0f * 136.0f);
    EXPECT_FLOAT_EQ(p9.y, centre.y - (128.0f * 3.0f + 16.0f * 2.0f) * 0.5f + 64.0f + 144.0f);
    // 88 percent of 128 is 112.64, cut to a whole 112. Half of that is 56, so the rectangle starts
    // at 300 - 56 = 244 and leaves a dead strip between neighbouring icons.
    const Rect hit = (*screen->mouseRect)[9];
    EXPECT_EQ(hit.width(), 112.0f);
    EXPECT_EQ(hit.x(), float(int32_t(p9.x) - 56));
    // 0.75 is the resting scale, the one an icon returns to when the pointer leaves it.
    EXPECT_EQ((*screen->scale)[23], 0.75f);
    EXPECT_TRUE(InHud(screen->msgBack));
    EXPECT_FLOAT_EQ(screen->position512.y, MKMain::TITLESAFEAREA.yMax() - 48.0f);
    // The x is the middle between 64 and the left edge of the back caption, so it moves with the
    // caption's measured position.
    EXPECT_FLOAT_EQ(screen->position512.x, 64.0f + (screen->msgBack->Position.x - 64.0f) * 0.5f);
    EXPECT_TRUE(MKAchievements::decoyMenu->StaticList);
    EXPECT_FALSE(MKAchievements::decoyMenu->get_Active());
}

TEST_F(MenuScreens, LockedIconsDrawGreyWithPadlocksAndThePointedOneInColourWithItsPicture)
{
    LoadAchievementPictures();
    MKAchievements* screen = MKAchievements::New();
    screen->Update();
    EXPECT_EQ(screen->currentSelection, -1);
    // The title comes first, then the icons at places 1 to 24, then the padlocks from 25. The
    // material checks that follow depend on this order.
    EXPECT_EQ(DrawScreen(screen), 1 + 24 + 24) << "title, 24 icons and 24 padlocks";
    for (int32_t slot = 1; slot <= 24; ++slot)
    {
        EXPECT_TRUE(DrawnGrey(slot)) << slot;
    }
    EXPECT_FALSE(DrawnGrey(25)) << "the padlocks are not grey";

    PointAt(screen, 5);
    Tick([&] { screen->Update(); });
    EXPECT_EQ(screen->currentSelection, 5);
    EXPECT_EQ(PlayedCount(Game::AudioManager::sndMenuMove), 1u);
    // The pointed icon leaves the grid's run and is drawn after the others. That gives the title
    // at 0, 23 icons at 1 to 23, the glow at 24, the icon at 25, the picture at 26 and the
    // padlocks after them, 51 in all.
    EXPECT_EQ(DrawScreen(screen), 1 + 23 + 3 + 24) << "glow, icon and picture; its padlock is still drawn";
    EXPECT_FALSE(DrawnGrey(24)) << "the glow";
    EXPECT_FALSE(DrawnGrey(25)) << "the pointed icon in colour";

    (*MKMain::PlayerInfo->SpecialUnlocked)[(*screen->Saves)[0]] = true;
    // The flag is read at draw time, so no Update is needed between setting it and this draw. Slot
    // 0 loses its padlock, and its icon is still at place 1.
    EXPECT_EQ(DrawScreen(screen), 1 + 23 + 3 + 23) << "a won achievement has no padlock";
    EXPECT_FALSE(DrawnGrey(1)) << "and its icon is in colour";

    MKMain::MenuTransitioning = true;
    MKAchievements::decoyMenu->TransitionOffset.x = 100.0f;
    // The selection is still slot 5, as no Update has run since. Its icon is therefore left out of
    // the grid's run, and the glow, large icon, picture and padlocks are dropped as well, which
    // leaves 24 sprites and not 25.
    EXPECT_EQ(DrawScreen(screen), 1 + 23) << "only the title and the grid while sliding";
}

TEST_F(MenuScreens, IconsGrowInAQuarterSecondAndShrinkBackWhenThePointerLeaves)
{
    LoadAchievementPictures();
    MKAchievements* screen = MKAchievements::New();
    PointAt(screen, 3);
    // Fifteen ticks are a quarter second at 60 frames a second, in which the scale goes from 0.75
    // to 1. The check inside the loop requires the growth to stop at 1 and not pass it in any
    // frame.
    for (int32_t frame = 0; frame < 15; ++frame)
    {
        Tick([&] { screen->Update(); });
        EXPECT_LE((*screen->scale)[3], 1.0f);
    }
    EXPECT_NEAR((*screen->scale)[3], 1.0f, 1e-4f);
    PointAt(screen, 4);
    // One frame is enough to show that both movements run together: the icon just left shrinks
    // while the new one grows.
    Tick([&] { screen->Update(); });
    EXPECT_LT((*screen->scale)[3], 1.0f);
    EXPECT_GT((*screen->scale)[4], 0.75f);
    MKMain::MousePoint = Point(0, 0);
    for (int32_t frame = 0; frame < 16; ++frame)
    {
        Tick([&] { screen->Update(); });
    }
    EXPECT_EQ(screen->currentSelection, -1);
    for (int32_t s = 0; s < MKAchievements::kSlots; ++s)
    {
        // The comparison is exact on purpose. Repeated small steps would end slightly off 0.75, so
        // the shrink has to stop on the resting scale itself. One tick more than the growth took
        // leaves room for rounding.
        EXPECT_EQ((*screen->scale)[s], 0.75f) << s;
    }
}

TEST_F(MenuScreens, EscapeOrTheBackCaptionSlidesToTheMainMenuWithOneClick)
{
    // Going back starts the main menu's slide in, so that menu must exist before the key is sent.
    // The key code 27 is Escape.
    MKMain::MKMainMenu = MKMainMenu::New();
    MKAchievements* screen = MKAchievements::New();
    Keys([&] { screen->Update(); }, {27});
    EXPECT_EQ(PlayedCount(Game::AudioManager::sndMenuClick), 1u);
    EXPECT_FALSE(screen->msgBack->Visible);
    EXPECT_TRUE(MKAchievements::decoyMenu->TransitionOut);
    EXPECT_TRUE(MKMain::MKMainMenu->MainMenu->TransitionIn);
    EXPECT_EQ(MKMain::TransitionState, Game::GameState::MainMenu);
    // Leaving the screen hides the back caption, and Init is what shows it again for the next
    // visit.
    screen->Init();
    EXPECT_TRUE(screen->msgBack->Visible);

    // Cleared by hand so that the last check proves the caption started a slide of its own and
    // does not just read the flag Escape left set.
    MKAchievements::decoyMenu->TransitionOut = false;
    screen->msgBack->WasClicked = true;
    Tick([&] { screen->Update(); });
    // The count runs on from the first half of the test, so 2 means one click sound for each way
    // out.
    EXPECT_EQ(PlayedCount(Game::AudioManager::sndMenuClick), 2u);
    EXPECT_TRUE(MKAchievements::decoyMenu->TransitionOut);
}

TEST_F(MenuScreens, ALockedCountingAchievementShowsItsProgressOncePerPointingWhileTheServiceRuns)
{
    LoadAchievementPictures();
    MKAchievements* screen = MKAchievements::New();
    MKMain::PlayerInfo->Ac_TotalKills = 40;
    int32_t slot = -1;
    for (int32_t s = 0; s < MKAchievements::kSlots; ++s)
    {
        // Looks up the grid slot that shows achievement 8, as the grid's order differs from the
        // achievements' own numbering. The assertion after the loop stops the test if no slot
        // shows it.
        slot = (*screen->Reorder)[s] == 8 ? s : slot;
    }
    ASSERT_GE(slot, 0);
    // Points at a slot, runs one frame and returns what was reported in that frame alone, so each
    // expectation counts just its own hover.
    const auto hover = [&](int32_t s)
    {
        PointAt(screen, s);
        return CaptureReports([&] { Tick([&] { screen->Update(); }); });
    };
    const std::string shown = "achievement 8 progress 40 of 100";
    EXPECT_EQ(CountOccurrences(hover(slot), shown), 0u) << "the service does not run";
    // Moves the selection away first. The earlier hover already selected the slot, and hovering it
    // again would be no change and so would report nothing, whatever the service does.
    hover(0);
    Game::SteamMgr::SetRunningForTests(true);
    EXPECT_EQ(CountOccurrences(hover(slot), shown), 1u);
    EXPECT_EQ(CountOccurrences(hover(slot), shown), 0u) << "only when the selection changes";
    hover(0);
    (*MKMain::PlayerInfo->SpecialUnlocked)[(*screen->Saves)[slot]] = true;
    EXPECT_EQ(CountOccurrences(hover(slot), shown), 0u) << "a won achievement shows none";
}

TEST_F(MenuScreens, MissingPicturesAndShortFlagListsAreSkippedWithOneReportEach)
{
    MKAchievements* screen = MKAchievements::New();
    // Three flags stand for a record shorter than the achievement table. It is swapped in after
    // construction, so the short list is met by the reads and not by the constructor.
    MKMain::PlayerInfo->SpecialUnlocked =
        reinterpret_cast<Managed::ArrayOf<bool>*>(Managed::NewArray(Managed::GetCorlib().boolean, 3));
    MKHUD::texAchievementIcon = nullptr;
    MKHUD::texAchievement = nullptr;
    MKHUD::texAchievementGlow = nullptr;
    MKHUD::texAchievementLock = nullptr;
    MKHUD::texTitleAchievements = nullptr;
    // Starts at -1 so that the 0 expected below can only come from the draw itself.
    int32_t drawn = -1;
    const std::string reports = CaptureReports([&] { drawn = DrawScreen(screen); });
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(CountOccurrences(reports, "no picture for the title"), 1u) << reports;
    EXPECT_EQ(CountOccurrences(reports, "no picture for icon 18"), 1u) << reports;
    // The same gaps are met again on the second draw, yet nothing is reported. Without that limit
    // a missing picture would add a line every frame.
    const std::string again = CaptureReports([&] { DrawScreen(screen); });
    EXPECT_EQ(CountOccurrences(again, "MKAchievements:"), 0u) << again;

    bool unlocked = true;
    // The second slot is read only if the first one comes back locked, so a false result covers
    // both slots.
    const std::string flags = CaptureReports([&] { unlocked = screen->SlotUnlocked(0) || screen->SlotUnlocked(1); });
    EXPECT_FALSE(unlocked) << "a flag past the record reads as locked";
    EXPECT_EQ(CountOccurrences(flags, "not in the progress record"), 1u) << flags;
    // A slot number past the grid's end reads as locked too, and does not index the tables.
    EXPECT_FALSE(screen->SlotUnlocked(99));
}

TEST_F(MenuScreens, TheUnlockCostsFollowTheStagesAndAreAppendedToOnEveryConstruction)
{
    MKMain::PlayerBestPossible = Managed::NewList<int32_t>();
    MKMain::PlayerBestPossible->Add(7);
    MKMainMenu* menu = MKMainMenu::New();
    Managed::List<int32_t>* costs = MKMainMenu::SPCampaignCostList;
    // Sixty costs are six stages of ten levels.
    ASSERT_EQ(costs->Count(), 60);
    // In the first stage the first level is free, the second costs 1 and the rest cost 2. The
    // stage end costs 0, as it is opened by beating its stage and not by paying. Later stages have
    // 2 throughout, except for their ends.
    const int32_t stage0[10] = {0, 1, 2, 2, 2, 2, 2, 2, 2, 0};
    for (int32_t k = 0; k < 10; ++k)
    {
        EXPECT_EQ((*costs)[k], stage0[k]) << k;
    }
    for (int32_t i = 10; i < 60; ++i)
    {
        EXPECT_EQ((*costs)[i], i % 10 == 9 ? 0 : 2) << i;
    }
    EXPECT_EQ(menu->strCampaignCostList->Count(), 60);
    EXPECT_EQ(TextOf((*menu->strCampaignCostList)[1]), "1");
    ASSERT_EQ(menu->strPlayerBestPossible->Count(), 1);
    EXPECT_EQ(TextOf((*menu->strPlayerBestPossible)[0]), "7");
    // Nine is the stage's ten levels less the stage end. The spaces around it keep a longer number
    // that contains a 9 from matching.
    EXPECT_NE(TextOf(menu->msgBeatSpecial->Text).find(" 9 "), std::string::npos) << TextOf(menu->msgBeatSpecial->Text);
    MKMainMenu::New();
    // The pointer still refers to the same static list, which now holds the 60 costs twice. Code
    // that reads it by row number finds the first copy.
    EXPECT_EQ(costs->Count(), 120);
    // The fixture's TearDown does not reset this static list, so the test clears it itself.
    MKMain::PlayerBestPossible = nullptr;
}

// Monday, Wednesday and Thursday go back to the Sunday before, Friday and Saturday go on to the
// next one, and a Sunday stays as it is. Thursday the 7th gives the 3rd, while Friday the 8th
// gives the 10th.
TEST_F(MenuScreens, AWeeklyLevelIsAnnouncedWithTheSundayOfItsWeek)
{
    struct Case
    {
        const char* what;
        int32_t day;
        int32_t sundayMonth;
        int32_t sundayDay;
    };

    // March 2024: the 3rd and the 10th are Sundays.
    const Case cases[] = {
        {"Wednesday", 6, 3, 3}, {"Thursday", 7, 3, 3}, {"Friday", 8, 3, 10},
        {"Saturday", 9, 3, 10}, {"Sunday", 10, 3, 10}, {"Monday", 4, 3, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DateTime sunday;
        ASSERT_TRUE(MKMainMenu::AnnouncedSunday(DateTime::FromCivil(2024, 3, c.day, 18, 0, 0), sunday));
        EXPECT_EQ(sunday.get_DayOfWeek(), Managed::DayOfWeek::Sunday);
        EXPECT_EQ(sunday.get_Month(), c.sundayMonth);
        EXPECT_EQ(sunday.get_Day(), c.sundayDay);
    }
    DateTime sunday;
    // The Sunday after this Friday would lie beyond the last date a DateTime can hold, so the
    // function returns false and does not overflow.
    EXPECT_FALSE(MKMainMenu::AnnouncedSunday(DateTime::FromCivil(9999, 12, 31, 0, 0, 0), sunday))
        << "a Friday with no Sunday after it in the calendar";

    // Taken while no weekly level is set, this is the caption's default text. Comparing with it
    // later avoids repeating the wording here. Entry 10 is the weekly level's line.
    const std::string fallback = TextOf((*MKMainMenu::New()->msgBlurb)[10]->Text);
    Game::Level* weekly = Game::Level::New();
    weekly->Name = Managed::NewString("Spin [b]Cycle");
    MKMainMenu::LevelOfTheWeek = weekly;
    EXPECT_EQ(TextOf((*MKMainMenu::New()->msgBlurb)[10]->Text), fallback) << "the default date keeps the default";
    // 29 February 2024 is a Thursday, so its Sunday is four days earlier, on the 25th.
    weekly->DateModified = DateTime::FromCivil(2024, 2, 29, 12, 0, 0);
    Message* blurb = (*MKMainMenu::New()->msgBlurb)[10];
    const std::string text = TextOf(blurb->Text);
    EXPECT_NE(text.find("25 February"), std::string::npos) << text;
    EXPECT_NE(text.find("Spin [b]Cycle"), std::string::npos) << text;
    // The level's name is text from outside the menu and may hold brackets. With rich text on, the
    // [b] would be taken as markup and vanish from the name, so this line turns it off while the
    // first line keeps it.
    EXPECT_FALSE(blurb->RichText) << "the name is drawn as written";
    EXPECT_TRUE((*MKMainMenu::New()->msgBlurb)[0]->RichText);
}

TEST_F(MenuScreens, TheMainMenuPlacesAndRegistersItsMessagesInOrder)
{
    MKMainMenu* menu = MKMainMenu::New();
    const Rect& R = MKMain::TITLESAFEAREA;
    EXPECT_EQ(menu->msgFastR->Position.x, menu->msgFastL->Position.x) << "both empty, they share a place";
    EXPECT_FLOAT_EQ(menu->msgFastL->Position.y, R.yMax() - Measured(menu->msgFastL).y + 40.0f);
    menu->msgFastL->Text = Managed::NewString("Hold to scroll fast");
    EXPECT_EQ(menu->msgCampaignRT->Position.x, menu->msgCampaignLT->Position.x + 320.0f);

    const float L = menu->msgLinkBlog->Dimensions.y;
    ASSERT_GT(L, 0.0f);
    for (Message* link : {menu->msgLinkBlog, menu->msgLinkTwitter, menu->msgLinkFacebook})
    {
        // Adding the measured width to the left edge must reach the safe area's right edge, which
        // holds for each link whatever its length.
        EXPECT_FLOAT_EQ(link->Position.x + Measured(link).x, R.xMax()) << "right-aligned";
        EXPECT_TRUE(link->isClickable);
    }
    EXPECT_FLOAT_EQ(menu->msgLinkFacebook->Position.y + L, R.yMax() - 2.0f * L);
    EXPECT_FLOAT_EQ(menu->msgLinkTwitter->Position.y, menu->msgLinkBlog->Position.y + L);
    // These six lines share one baseline, 64 above the safe area's bottom edge. They would be
    // drawn over one another, so each has to start hidden.
    for (Message* line : {menu->msgNotBeaten, menu->msgUnlockNeeded, menu->msgBeatSpecial, menu->msgBeatStage,
                          menu->msgPerfect, menu->msgSomeSaved})
    {
        EXPECT_FLOAT_EQ(line->Position.y, R.yMax() - Measured(line).y - 64.0f);
        EXPECT_FALSE(line->Visible);
    }
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(InHud((*menu->msgSpecialLock)[i])) << "the lock notes are not registered";
    }
    // The menu's own messages in the order they were registered (its boxes register their own too).
    std::vector<Message*> order;
    for (int32_t i = 0; i < 11; ++i)
    {
        order.push_back((*menu->msgBlurb)[i]);
    }
    for (Message* m : {menu->msgBack, menu->msgFastL, menu->msgFastR, menu->msgCampaignLT, menu->msgCampaignRT,
                       menu->msgSpecialLT, menu->msgSpecialRT, menu->msgCustomLT, menu->msgCustomRT, menu->msgLinkBlog,
                       menu->msgLinkFacebook, menu->msgLinkTwitter, menu->msgNotBeaten, menu->msgUnlockNeeded,
                       menu->msgBeatSpecial, menu->msgBeatStage, menu->msgPerfect, menu->msgSomeSaved})
    {
        order.push_back(m);
    }
    int32_t previous = -1;
    for (size_t k = 0; k < order.size(); ++k)
    {
        const int32_t at = IndexInHud(order[k]);
        // An unregistered message has index -1, which is never greater than the previous index, so
        // this one check covers both presence and order. Gaps are allowed, because the boxes add
        // messages of their own in between.
        EXPECT_GT(at, previous) << "message " << k << " is registered once, after the one before it";
        previous = at;
    }

    EXPECT_EQ(menu->dictBlurb->Count(), 11);
    for (int32_t i = 0; i < MKMainMenu::MainCaptionCount(); ++i)
    {
        // The dictionary leads from an entry's caption to its description. Finding each caption
        // and comparing the message by identity proves that both tables use the same order.
        Message** found = menu->dictBlurb->Find(MKMainMenu::MainCaption(i));
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(*found, (*menu->msgBlurb)[i]);
    }
    EXPECT_EQ(TextOf(MKMainMenu::MainCaption(5)), std::string(Game::WorkshopNames::kDisplayName) + " Greenlight!");
    EXPECT_EQ(TextOf(MKMainMenu::MainCaption(10)), MKMainMenu::strLevelOfTheWeek);
    EXPECT_EQ(menu->MainMenu->MaxDisplayEntries, 8);
    EXPECT_EQ(menu->menuSpecialLevels->MaxDisplayEntries, 6);
    EXPECT_EQ(menu->mboxInAbout->Prompt, Game::MessageBoxPrompt::Instructions);
    EXPECT_EQ(TextOf((*menu->Months)[11]), "December");
}

TEST_F(MenuScreens, TheOptionControlsShareOneColumnAndTakeTheStoredChoices)
{
    Game::PlayerOptionsInfo* stored = MKMain::PlayerOptions;
    // The x is the aspect ratio's number and the y is the choice within that ratio's own
    // resolution box. Here that means the second ratio and the fifth resolution in its list.
    stored->Resolution = Point(1, 4);
    stored->set_CustomCritters(true);
    stored->FullScreen = false;
    MKOptionsPC* screen = MKOptionsPC::New();
    const Rect& R = MKMain::TITLESAFEAREA;
    DropDownBox* aspect = screen->dropAspectRatio;
    DropDownBox* res0 = (*screen->dropResolution)[0];
    float longest = 0.0f;
    for (int32_t i = 0; i < res0->Count(); ++i)
    {
        longest = std::max(longest, Game::WidgetDrawing::Measure(res0->Font, (*res0->Entries)[i]).x);
    }
    // The width comes from the longest entry of the first resolution box, cut to whole pixels,
    // plus 48. The other boxes in the list below take the same width, so their left edges line up
    // too.
    EXPECT_EQ(res0->Width, 48 + int32_t(longest));
    for (DropDownBox* box : {aspect, res0, (*screen->dropResolution)[1], (*screen->dropResolution)[2],
                             screen->dropWindowed, screen->dropCustomCritters, screen->dropFlick})
    {
        EXPECT_EQ(box->Width, res0->Width);
        EXPECT_FLOAT_EQ(box->Position.x + float(box->Width), R.xMax() - 32.0f);
    }
    EXPECT_FLOAT_EQ(screen->dropProfanity->Position.x + float(screen->dropProfanity->Width), R.xMax() - 32.0f);
    EXPECT_FLOAT_EQ(aspect->Position.y, (*screen->menuOptions->MenuEntryList)[0].Position.y);

    EXPECT_EQ(aspect->get_CurrentSelection(), 1);
    // The stored resolution goes only to the box of the stored ratio. The other two stay on their
    // first choice, so a number meant for one list is never applied to another.
    EXPECT_EQ((*screen->dropResolution)[1]->get_CurrentSelection(), 4);
    EXPECT_EQ(res0->get_CurrentSelection(), 0);
    EXPECT_EQ((*screen->dropResolution)[2]->get_CurrentSelection(), 0);
    EXPECT_EQ(screen->dropCustomCritters->get_CurrentSelection(), 0) << "custom art on is the first choice";
    EXPECT_EQ(screen->dropWindowed->get_CurrentSelection(), 1);
    // Putting the stored choice into a box must not count as a change by the player.
    EXPECT_FALSE(aspect->get_ValueChanged());

    Game::MenuSystem* remap = screen->decoyMenu;
    for (int32_t j = 0; j < MKOptionsPC::kRemapRows; ++j)
    {
        SCOPED_TRACE(j);
        Game::MenuButton* key = (*MKOptionsPC::cmdKeys)[j];
        EXPECT_EQ(TextOf(key->get_Text()), KeyToString(int32_t(stored->GetKey(j))).c_str());
        const MenuEntry& row = (*remap->MenuEntryList)[j];
        const float rowHeight = Game::WidgetDrawing::Measure(remap->get_SpriteFont(), row.Text).y;
        // The middle of the key is taken as 32 below its top and must meet the middle of the row's
        // text, not its top edge.
        EXPECT_FLOAT_EQ(key->Position.y + 32.0f, row.Position.y + rowHeight * 0.5f);
        EXPECT_TRUE(key->IsSticky && key->UnstickManually && key->get_Visible());
    }
    // The loop above compares with the same conversion function, so a fault in that function would
    // go unnoticed there. This line ties one default key to a fixed letter.
    EXPECT_EQ(TextOf((*MKOptionsPC::cmdKeys)[0]->get_Text()), "a");

    // The four bars belong to options rows 4 to 7, in the order of the list below. A row inserted
    // above them moves these numbers, and the keys row's 10 further down.
    int32_t row = 4;
    for (Game::ScrollBar* bar : {screen->barMouse, screen->barSFX, screen->barMusic, screen->barVoice})
    {
        SCOPED_TRACE(row);
        // Each bar lies inside the outline of a box with 4 pixels free on every side, hence 8 less
        // in width and height and an x of 4 more.
        EXPECT_EQ(bar->Area.width(), float(aspect->Width - 8));
        EXPECT_EQ(bar->Area.height(), float(aspect->Height - 8));
        EXPECT_EQ(bar->Area.x(), float(int32_t(aspect->Position.x) + 4));
        const MenuEntry& entry = (*screen->menuOptions->MenuEntryList)[row++];
        const float centre =
            entry.Position.y + Game::WidgetDrawing::Measure(screen->menuOptions->get_SpriteFont(), entry.Text).y * 0.5f;
        // The bar's rectangle is in whole pixels while the text's middle is not, so up to one
        // pixel of difference is accepted.
        EXPECT_NEAR(bar->Area.y() + bar->Area.height() * 0.5f, centre, 1.0f);
    }
    EXPECT_EQ(screen->barMouse->MaxValue, 8);
    EXPECT_EQ(screen->barVoice->MaxValue, 10);
    EXPECT_FLOAT_EQ(screen->cmdRemap->Position.x + float(screen->cmdRemap->Width),
                    screen->dropFlick->Position.x + float(screen->dropFlick->Width));
    // The remap button stands on the keys row's middle, not hanging below it.
    const MenuEntry& keys = (*screen->menuOptions->MenuEntryList)[10];
    EXPECT_NEAR(screen->cmdRemap->Position.y + float(screen->cmdRemap->Height) * 0.5f,
                keys.Position.y +
                    Game::WidgetDrawing::Measure(screen->menuOptions->get_SpriteFont(), keys.Text).y * 0.5f,
                1.0f);
    EXPECT_TRUE(screen->menuOptions->StaticList);
    EXPECT_FALSE(remap->get_Active());
    EXPECT_TRUE(InHud(screen->msgBack));
    EXPECT_FALSE(InHud(screen->msgBack2));
    EXPECT_FLOAT_EQ(screen->msgBack2->Position.y, screen->msgBack->Position.y + 64.0f);
}

TEST_F(MenuScreens, StoredScreenChoicesOutsideTheBoxesKeepTheFirstChoice)
{
    // One value is past the end of its list and the other is negative. Each is refused and
    // reported on its own, which makes two reports, and the boxes stay on entry 0.
    MKMain::PlayerOptions->Resolution = Point(7, -2);
    MKOptionsPC* screen = nullptr;
    const std::string reports = CaptureReports([&] { screen = MKOptionsPC::New(); });
    EXPECT_EQ(screen->dropAspectRatio->get_CurrentSelection(), 0);
    EXPECT_EQ((*screen->dropResolution)[0]->get_CurrentSelection(), 0);
    EXPECT_EQ(CountOccurrences(reports, "is not a choice"), 2u) << reports;
}

TEST_F(MenuScreens, TheVersusCaptionsStartHiddenAtTheOriginWithEachGroupsFirstInMaroon)
{
    Game::MKMultiplayerMenu* screen = Game::MKMultiplayerMenu::New();
    const std::vector<std::vector<Message*>> groups = {
        {screen->msgGametype1, screen->msgGametype2},
        {screen->msgScoretype1, screen->msgScoretype2, screen->msgScoretype3, screen->msgScoretype4},
        {screen->msgTimetype1, screen->msgTimetype2, screen->msgTimetype3},
        {screen->msgGamespeed1, screen->msgGamespeed2, screen->msgGamespeed3}};
    for (const std::vector<Message*>& group : groups)
    {
        for (size_t i = 0; i < group.size(); ++i)
        {
            Message* caption = group[i];
            EXPECT_EQ(caption->Position.x, 0.0f);
            EXPECT_EQ(caption->Position.y, 0.0f);
            EXPECT_FALSE(caption->Visible);
            EXPECT_EQ(caption->Font, MKMain::Font36);
            const Color expected = i == 0 ? MKHUD::cMaroon : MKHUD::cBlack;
            // Comparing the red channel alone is enough to tell the maroon caption from the black
            // ones.
            EXPECT_EQ(caption->Color.r, expected.r);
        }
    }
    // Of the screen's own messages only the two hints are registered (its box registers its own).
    EXPECT_LT(IndexInHud(screen->msgChangeLevelViewCL), IndexInHud(screen->msgChangeLevelViewOL));
    // Together with the order check above, this proves that both hints are registered: the first
    // is at 0 or later and the second comes after it.
    EXPECT_GE(IndexInHud(screen->msgChangeLevelViewCL), 0);
    for (const std::vector<Message*>& group : groups)
    {
        for (Message* caption : group)
        {
            EXPECT_FALSE(InHud(caption));
        }
    }
    EXPECT_FALSE(InHud(screen->msgBack));
    EXPECT_EQ(Game::MKMultiplayerMenu::menuMultiplayer->MaxDisplayEntries, 7);
    EXPECT_EQ(Game::MKMultiplayerMenu::menuOfficialLevels->MaxDisplayEntries, 8);
    EXPECT_EQ(screen->strPUrarity->Length(), 4);
    EXPECT_EQ(screen->mboxInMP->Prompt, Game::MessageBoxPrompt::Instructions);
}

// A campaign of `levels` rows in stages of ten, row i priced at i critters, with the given results.
class CampaignRows : public MenuScreens
{
protected:
    void SetUp() override
    {
        MenuScreens::SetUp();
        // The menu is built after the base set-up, since its constructor needs the fonts, the
        // records and the empty cost list made there.
        m_Menu = MKMainMenu::New();
    }

    void TearDown() override
    {
        MKMain::PlayerBestResults = nullptr;
        MKMain::set_PlayerCrittersSaved(0);
        MKMainMenu::SPCampaignShadowList = nullptr;
        MenuScreens::TearDown();
    }

    // Replaces the rows, names, costs and results the constructor made with small known ones. The
    // results may be fewer than the levels, which is how a test describes unbeaten levels or an
    // older save.
    void Build(int32_t levels, std::vector<int32_t> results)
    {
        m_Menu->SPCampaignMenu = MenuSystem::New(8);
        MKMainMenu::SPCampaignShadowList = Managed::NewList<Managed::String*>();
        MKMainMenu::SPCampaignCostList = Managed::NewList<int32_t>();
        for (int32_t i = 0; i < levels; ++i)
        {
            // The last argument marks the row as a stage end, true for rows 9, 19 and so on, in
            // step with LevelsPerStage.
            m_Menu->SPCampaignMenu->MenuEntryList->Add(
                MenuEntry(Managed::NewString("level " + std::to_string(i)), true, i % 10 == 9));
            MKMainMenu::SPCampaignShadowList->Add(Managed::NewString("level" + std::to_string(i)));
            MKMainMenu::SPCampaignCostList->Add(i);
        }
        // Higher than any row built here, so a later value of 0 shows that an unlock pass really
        // recorded the first row it opened.
        m_Menu->SPCampaignMenu->FirstUnlock = 999;
        MKMain::PlayerBestResults = Managed::NewList<int32_t>();
        for (int32_t r : results)
        {
            MKMain::PlayerBestResults->Add(r);
        }
        // Every row starts closed, as a fresh list does once the first pass has run.
        for (int32_t i = 0; i < levels; ++i)
        {
            (*m_Menu->SPCampaignMenu->MenuEntryList)[i].Enabled = false;
        }
    }

    // Draws the rows as a string with one character each, 'o' for open and '.' for closed, so a
    // failed comparison shows at a glance which rows differ.
    std::string Open() const
    {
        std::string open;
        Managed::List<MenuEntry>& rows = *m_Menu->SPCampaignMenu->MenuEntryList;
        for (int32_t i = 0; i < rows.Count(); ++i)
        {
            open += rows[i].Enabled ? 'o' : '.';
        }
        return open;
    }

    MKMainMenu* m_Menu = nullptr;
};

TEST_F(CampaignRows, AffordableRowsOpenOnePerFrameAndAStageEndWaitsForItsStage)
{
    Build(20, {});
    // A hundred critters pay for every row, as the dearest costs 19. What holds rows back here is
    // therefore the limit of one a frame and the stage end, never the price.
    MKMain::set_PlayerCrittersSaved(100);
    const char* frames[] = {"o...................", "oo..................", "ooo.................",
                            "oooo................", "ooooo...............", "oooooo..............",
                            "ooooooo.............", "oooooooo............", "ooooooooo..........."};
    for (const char* expected : frames)
    {
        m_Menu->UpdateCampaignUnlocks(0.1f);
        EXPECT_EQ(Open(), expected);
    }
    for (int32_t frame = 0; frame < 5; ++frame)
    {
        m_Menu->UpdateCampaignUnlocks(0.1f);
    }
    EXPECT_EQ(Open(), "ooooooooo...........") << "nothing past the unbeaten stage end opens";
    // With rows 0 to 8 open, progress stands on row 9, the stage end that is still closed.
    EXPECT_EQ(m_Menu->progress, 9);
    EXPECT_EQ(m_Menu->SPCampaignMenu->FirstUnlock, 0);
}

TEST_F(CampaignRows, BeatingAStageOpensItsEndInTheSameFrameEvenUnpaid)
{
    Build(20, {5, 5, 5, 5, 5, 5, 5, 5, 5});
    MKMain::set_PlayerCrittersSaved(3);
    m_Menu->UpdateCampaignUnlocks(0.1f);
    // Rows 0 to 8 are beaten. Row 0 is opened by the pass that goes row by row, and row 9 by the
    // stage check in the same frame, although it costs 9 and the total is 3.
    EXPECT_EQ(Open(), "o........o..........") << "the stage end opens in the frame its stage is beaten";
    for (int32_t frame = 0; frame < 4; ++frame)
    {
        m_Menu->UpdateCampaignUnlocks(0.1f);
    }
    // Eight more rows open in four frames, so the limit of one a frame does not hold for beaten
    // rows. Rows 4 to 8 cost more than the 3 critters saved and open because they have results.
    // Row 10 has neither and stays closed.
    EXPECT_EQ(Open(), "oooooooooo..........") << "beaten rows above the total stay open";
    EXPECT_EQ(m_Menu->progress, 9);
}

TEST_F(CampaignRows, AShortResultListCountsMissingLevelsAsUnbeaten)
{
    // An older save with three results for a longer campaign.
    Build(10, {4, 4, 4});
    MKMain::set_PlayerCrittersSaved(0);
    m_Menu->UpdateCampaignUnlocks(0.1f);
    m_Menu->UpdateCampaignUnlocks(0.1f);
    // Row 0 costs nothing, and rows 1 and 2 are beaten. Row 3 costs 3 with a total of 0 and lies
    // past the end of the results, so it counts as unbeaten.
    EXPECT_EQ(Open(), "ooo.......");
    // An index past the end, a negative index and a null list all read as 0, the value of an
    // unbeaten level, so callers need no range checks of their own.
    EXPECT_EQ(MKMainMenu::CampaignValue(MKMain::PlayerBestResults, 3), 0);
    EXPECT_EQ(MKMainMenu::CampaignValue(MKMain::PlayerBestResults, -1), 0);
    EXPECT_EQ(MKMainMenu::CampaignValue(nullptr, 0), 0);
}

TEST_F(CampaignRows, AHoldOffTimerStopsBothPassesWhileItCountsDown)
{
    Build(10, {});
    MKMain::set_PlayerCrittersSaved(100);
    // The timer goes from 0.15 to 0.05 and then below zero. The frame in which it runs out is
    // still skipped, so the first row opens in the third call.
    m_Menu->UpdateBounceTimer = 0.15f;
    m_Menu->UpdateCampaignUnlocks(0.1f);
    EXPECT_EQ(Open(), "..........");
    m_Menu->UpdateCampaignUnlocks(0.1f);
    EXPECT_EQ(Open(), "..........");
    EXPECT_LE(m_Menu->UpdateBounceTimer, 0.0f);
    m_Menu->UpdateCampaignUnlocks(0.1f);
    EXPECT_EQ(Open(), "o.........");
}

TEST_F(CampaignRows, AnEmptyCampaignLeavesThePlaceholderAlone)
{
    Build(0, {});
    // The menu has one row while the campaign's own lists are empty. The passes must not take that
    // row for a level, or they would enable it or read costs that are not there.
    m_Menu->SPCampaignMenu->MenuEntryList->Add(MenuEntry(Managed::NewString("no levels"), false, false));
    m_Menu->UpdateCampaignUnlocks(0.1f);
    EXPECT_EQ(Open(), ".");
    EXPECT_EQ(m_Menu->progress, 0);
}

TEST_F(CampaignRows, TheNumberTextIsFormattedOnlyWhenTheSelectionChanged)
{
    MKMainMenu::currentMenuNumber = 2;
    m_Menu->lastMenuNumber = 1;
    EXPECT_EQ(TextOf(m_Menu->ReturnLastStoredstring(15)), "15");
    // With the last number equal to the current one, the text kept from the first call comes back
    // and the 40 is ignored. A caller whose value changes under the same selection would therefore
    // still get the old text.
    m_Menu->lastMenuNumber = 2;
    EXPECT_EQ(TextOf(m_Menu->ReturnLastStoredstring(40)), "15") << "the cache is keyed by the selection";
    MKMainMenu::currentMenuNumber = 3;
    EXPECT_EQ(TextOf(m_Menu->ReturnLastStoredstring(40)), "40");
}

TEST_F(CampaignRows, OneTimeNoticesAskForOneProgressSaveAndWaitForBoxesAndSlides)
{
    // Runs the check once and counts the storage handler's report lines, which serve as the trace
    // of a save request.
    const auto saves = [&]
    {
        const std::string reports = CaptureReports([&] { m_Menu->CheckMessages(); });
        return CountOccurrences(reports, "StorageHandler: ");
    };
    // The two flags work in opposite senses. This one is due while it is false and is set once
    // handled, while the aiming tools flag is due while it is true and is cleared. Both are
    // static, so the test sets their starting values itself.
    MKMainMenu::NotifySpecialLevelUnlock = false;
    MKMainMenu::NotifyUsedAimingTools = false;
    MKMain::PlayerInfo->Notice_AchievemintFirstTime = true;

    Game::MessageBox* box =
        Game::MessageBox::New(Managed::NewString("Body"), MKMain::Font24, Game::MessageBoxPrompt::Okay, 800, 600);
    box->set_Visible(true);
    MKHUD::CurrentMessageBox = box;
    EXPECT_EQ(saves(), 0u) << "a shown box holds the notices back";
    MKHUD::CurrentMessageBox = nullptr;
    MKMain::MenuTransitioning = true;
    EXPECT_EQ(saves(), 0u) << "so does a menu slide";
    MKMain::MenuTransitioning = false;

    // Being held back did not use the notice up: it is still due once the box and the slide are
    // gone, and it then asks for one save.
    EXPECT_EQ(saves(), 1u);
    EXPECT_TRUE(MKMainMenu::NotifySpecialLevelUnlock);
    EXPECT_EQ(saves(), 0u) << "the notice is due once";

    MKMainMenu::NotifyUsedAimingTools = true;
    EXPECT_EQ(saves(), 1u);
    // The player's record remembers that this notice was given, while the static flag that asked
    // for it is cleared.
    EXPECT_TRUE(MKMain::PlayerInfo->PatchNotice_AimingToolsFirstUseIngame);
    EXPECT_FALSE(MKMainMenu::NotifyUsedAimingTools);
    // The fixture does not reset this flag, so the test puts it back to false for whatever runs
    // next.
    MKMainMenu::NotifySpecialLevelUnlock = false;
}
} // namespace
