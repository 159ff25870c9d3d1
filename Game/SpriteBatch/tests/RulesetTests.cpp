// The single-player rule set on a clock the test steps: counters, the saved-icon fade, the end of a
// level when its exit elevator leaves, and the campaign's next-level test that decides the end rows.
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Time/TimeManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Game::GameState;
using Game::MKIngame;
using Game::MKMain;
using Game::MKMainMenu;
using Game::Ruleset;
using Game::RulesetType;

// Time in seconds that the test sets by hand; Tick is the one place that moves it during a test.
double g_Seconds = 0.0;

double SteppedClock(void*)
{
    return g_Seconds;
}

// A message that starts hidden, so finding it visible later means that the code under test showed
// it.
Game::Message* Text()
{
    Game::Message* msg = Game::Message::New();
    msg->Visible = false;
    return msg;
}

// Builds by hand the part of the game that the rule set reaches through statics: the current
// level, the session, the menu, the campaign and the player's record. No scene runs, so nothing is
// drawn, and nothing hides a message by itself.
class Rules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetTimeManager() == nullptr)
        {
            SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
        }
        g_Seconds = 0.0;
        // The largest step is raised to 10 s so that a long Tick, such as the 5 s one below,
        // arrives as one whole step and is not cut short.
        GetTimeManager()->SetMaximumDeltaTime(10.0f);
        GetTimeManager()->SetClock(&SteppedClock, nullptr);
        GetTimeManager()->ResetTime(true);
        GetTimeManager()->UpdateTime();
        // Handlers and the values below are static and outlive a test, so they are set afresh
        // here. The handlers must go before a rule set is made, because a single-player one
        // subscribes in its constructor call.
        Game::GameEvents::Reset();
        MKMain::GT = 1.0f;
        MKMain::GameState = GameState::Ingame;
        MKMainMenu::menuLastActive = 0;
        MKMainMenu::IsLevelOfTheWeek = false;
        MKIngame::EndLevelCheck = false;
        MKIngame::QuitLevelFromMenu = false;
        // The number that decides between the two end texts: three saved is everything, two is one
        // short.
        MKIngame::TotalSaveableCritters = 3;
        Ruleset::sp_IconFade = 255.0f;

        level = Game::Level::New();
        level->Name = Managed::NewString("Some Level");
        MKIngame::LevelCurrent = level;

        session = MKIngame::New();
        // Goes over the addresses of the three fields, so that one loop body can fill them all.
        for (Game::MenuButton** button : {&session->btnNext, &session->btnMenu, &session->btnInsufficient})
        {
            *button = Game::MenuButton::New(nullptr, Managed::NewString("b"), Game::MKHUD::cWhite);
            (*button)->set_Visible(false);
        }
        session->msgVictoryNext = Text();
        session->msgVictoryMenu = Text();
        session->msgVictoryIns = Text();
        MKMain::MKIngame = session;

        menu = MKMainMenu::New();
        menu->SPCampaignMenu = Game::MenuSystem::New(8);
        MKMain::MKMainMenu = menu;
        campaign = reinterpret_cast<Game::Campaign*>(Managed::NewObject(Managed::ClassOf<Game::Campaign>()));
        campaign->LevelsPerStage = 4;
        // Left null at first; the next-level test later puts in a list of five names to move the
        // campaign's last level.
        campaign->LevelList = nullptr;
        Game::Campaign::Instance = campaign;
        MKMain::PlayerInfo = Game::PlayerStoredInfo::New();
        MKMain::PlayerInfo->PlayerBestResults = Managed::NewList<int32_t>();
        MKMainMenu::SPCampaignCostList = Managed::NewList<int32_t>();
        // Four stages' worth is enough here: 24 levels, each costing its index, the fourth of each
        // stage closing it.
        for (int32_t i = 0; i < 24; ++i)
        {
            Game::MenuEntry entry = Game::MenuEntry(Managed::NewString("level"));
            // True for 3, 7, 11, 15, 19 and 23, which makes six stages of four levels.
            entry.Special = i % 4 == 3;
            menu->SPCampaignMenu->MenuEntryList->Add(entry);
            // Level i costs i critters, so the level after selection 4 asks for 5 in all.
            MKMainMenu::SPCampaignCostList->Add(i);
        }
    }

    void TearDown() override
    {
        // Clears the statics so that a later test does not find this one's objects through them.
        // The handlers go first, since they still point at the rule sets made here.
        Game::GameEvents::Reset();
        MKIngame::LevelCurrent = nullptr;
        MKMain::MKIngame = nullptr;
        MKMain::MKMainMenu = nullptr;
        MKMain::PlayerInfo = nullptr;
        MKMain::GameState = GameState::Setup;
        MKMainMenu::SPCampaignCostList = nullptr;
        MKMainMenu::IsLevelOfTheWeek = false;
        MKIngame::EndLevelCheck = false;
        MKIngame::TotalSaveableCritters = 0;
        Game::Campaign::Instance = nullptr;
    }

    // Moves the clock by any amount and lets the time manager take it as one frame. Rule sets are
    // not updated by it; a test calls Update itself.
    void Tick(double seconds)
    {
        g_Seconds += seconds;
        GetTimeManager()->UpdateTime();
    }

    // Makes a new rule set the current level's and writes the count straight into its field.
    // Callers may drop the result, since the session finds the rule set through the current level.
    Ruleset* Played(int32_t saved)
    {
        Ruleset* rules = Ruleset::New(RulesetType::Singleplayer);
        level->Ruleset = rules;
        rules->crittersSaved = saved;
        return rules;
    }

    // Position in the list is the level's number. A list shorter than the campaign stands for
    // levels that have no stored result.
    void StoreBest(std::vector<int32_t> best)
    {
        MKMain::PlayerInfo->PlayerBestResults->Clear();
        for (int32_t b : best)
        {
            MKMain::PlayerInfo->PlayerBestResults->Add(b);
        }
    }

    Game::Level* level = nullptr;
    MKIngame* session = nullptr;
    MKMainMenu* menu = nullptr;
    Game::Campaign* campaign = nullptr;
};

TEST_F(Rules, PlayerCountIsClampedAndUnknownTypesDoNothing)
{
    Ruleset* rules = Ruleset::New(RulesetType::Singleplayer);
    EXPECT_EQ(rules->get_NumPlayers(), 1);
    // The count is held between 1 and 2: 5 is cut to 2, while 0 and -3 are raised to 1.
    for (auto [set, read] : {std::pair{5, 2}, {2, 2}, {1, 1}, {0, 1}, {-3, 1}})
    {
        rules->set_NumPlayers(set);
        EXPECT_EQ(rules->get_NumPlayers(), read) << set;
    }

    // The rule set above has already subscribed, so its handler is removed first; otherwise the
    // check for a null handler would find that one.
    Game::GameEvents::Reset();
    Ruleset* odd = Ruleset::New(RulesetType(2));
    EXPECT_EQ(odd->get_NumPlayers(), 0);
    EXPECT_EQ(Game::GameEvents::ElevatorHandler, nullptr) << "only the single-player kind listens for elevators";
    // Critters saved, and an end text that is hidden while its timer is active, are what makes a
    // single-player rule set note the first save and end the level. An unknown kind must react to
    // neither.
    odd->crittersSaved = 2;
    odd->spEndMessage->Visible = false;
    odd->spEndMessage->TimerActive = true;
    Tick(0.5);
    odd->Update(level);
    EXPECT_FALSE(odd->Tracker_FirstCritterSaved);
    EXPECT_FALSE(MKIngame::EndLevelCheck);
}

TEST_F(Rules, FirstSaveIsNoticedByTheNextUpdateAndIconsFade)
{
    Ruleset* rules = Played(0);
    // The setter changes the count and its text at once, but the first-save flag waits for the
    // next Update.
    rules->set_Tracker_CrittersSaved(1);
    EXPECT_FALSE(rules->Tracker_FirstCritterSaved);
    EXPECT_EQ(Managed::ToUtf8(rules->get_Tracker_strCrittersSaved()), "1");
    Tick(0.25);
    rules->Update(level);
    EXPECT_TRUE(rules->Tracker_FirstCritterSaved);

    // Bright while the timer runs, then 128 a second down to 32, where it rests.
    EXPECT_FLOAT_EQ(Ruleset::sp_IconFade, 255.0f);
    // The timer of 0.25 s is still running when the 0.5 s frame begins, so that frame does not
    // fade at all, though it is longer than the timer.
    rules->sp_IconFadeTimer = 0.25f;
    Tick(0.5);
    rules->Update(level);
    EXPECT_FLOAT_EQ(Ruleset::sp_IconFade, 255.0f);
    Tick(1.0);
    rules->Update(level);
    // One second takes off 128: 255 becomes 127. The next second would give -1, so the floor of 32
    // takes over.
    EXPECT_FLOAT_EQ(Ruleset::sp_IconFade, 127.0f);
    // The icon colours hold alpha from 0 to 1, so the fade value is divided by 255.
    EXPECT_FLOAT_EQ(Ruleset::sp_IconWhite.a, 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(Ruleset::sp_IconRed.a, 127.0f / 255.0f);
    Tick(1.0);
    rules->Update(level);
    EXPECT_FLOAT_EQ(Ruleset::sp_IconFade, 32.0f);
    EXPECT_FLOAT_EQ(Ruleset::sp_IconBlack.a, 32.0f / 255.0f);
}

TEST_F(Rules, ElevatorDepartureAnnouncesTheEndOnce)
{
    struct Case
    {
        const char* what;
        int32_t saved;
        const char* text;
    };

    const Case cases[] = {
        {"every saveable critter", 3, Game::SessionTexts::kAllSaved},
        {"one short", 2, Game::SessionTexts::kLevelComplete},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Game::GameEvents::Reset();
        // The HUD's list is shared by both cases, so it is emptied before the count is taken.
        Game::MKHUD::get_MessageList()->Clear();
        Ruleset* rules = Played(c.saved);
        // The rule set's own result texts join the HUD as it is made.
        const int32_t before = Game::MKHUD::get_MessageList()->Count();
        // Raised twice on purpose. The first departure adds one message to the HUD; the second
        // must find the departure already noted and add nothing.
        Game::GameEvents::RaiseElevator(nullptr);
        Game::GameEvents::RaiseElevator(nullptr);
        EXPECT_TRUE(rules->Tracker_ElevatorDeparted);
        EXPECT_TRUE(rules->spEndMessage->Visible);
        EXPECT_EQ(Managed::ToUtf8(rules->spEndMessage->Text), c.text);
        EXPECT_TRUE(rules->spEndMessage->OutlineEnabled);
        EXPECT_EQ(Game::MKHUD::get_MessageList()->Count(), before + 1) << "the second departure is ignored";
        EXPECT_FALSE(rules->spEndGame->Visible);
    }
}

TEST_F(Rules, PreviewEndsByItselfAndTheCampaignWaitsForTheButtons)
{
    // The editor's preview: the text times out after 1.75 s and the level is decided.
    MKMain::GameState = GameState::Preview;
    // One critter of three is saved, yet the preview ends all the same: its end does not depend on
    // the result.
    Ruleset* rules = Played(1);
    Game::GameEvents::RaiseElevator(nullptr);
    EXPECT_TRUE(rules->spEndMessage->TimerActive);
    EXPECT_FALSE(session->btnNext->get_Visible());
    Tick(0.1);
    // Only 0.1 s of the 1.75 s has passed, so the text is still visible and the level may not be
    // decided.
    rules->Update(level);
    EXPECT_FALSE(MKIngame::EndLevelCheck) << "still shown";
    rules->spEndMessage->Visible = false; // the HUD hides it once its display time has run out
    // An end text that is hidden with its timer active is the sign that it has been shown to the
    // end, and Update then decides the level.
    rules->Update(level);
    EXPECT_TRUE(MKIngame::EndLevelCheck);

    // A campaign level: the rows follow the next-level test and nothing ends by itself.
    struct Case
    {
        const char* what;
        int32_t saved;
        bool next;
    };

    // With selection 1 the next level costs 2 and nothing is stored. A run of 3 is enough and a
    // run of 0 is not. The second case starts with the buttons the first one left showing, so it
    // also checks that they are hidden again.
    const Case cases[] = {{"enough saved", 3, true}, {"too few", 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MKMain::GameState = GameState::Ingame;
        // The preview above has set this flag, and the check at the end of the loop needs it to
        // start out false.
        MKIngame::EndLevelCheck = false;
        Game::GameEvents::Reset();
        menu->SPCampaignMenu->set_CurrentSelection(1);
        StoreBest({0, 0});
        // A click left from before must not count once the row is laid out anew, so one is planted
        // here.
        session->btnNext->WasClicked = true;
        Ruleset* campaignRules = Played(c.saved);
        Game::GameEvents::RaiseElevator(nullptr);
        EXPECT_FALSE(campaignRules->spEndMessage->TimerActive);
        EXPECT_EQ(session->btnNext->get_Visible(), c.next);
        EXPECT_EQ(session->btnMenu->get_Visible(), c.next);
        EXPECT_EQ(session->btnInsufficient->get_Visible(), !c.next);
        EXPECT_EQ(session->msgVictoryNext->Visible, c.next);
        EXPECT_EQ(session->msgVictoryMenu->Visible, c.next);
        EXPECT_EQ(session->msgVictoryIns->Visible, !c.next);
        EXPECT_FALSE(session->btnNext->WasClicked) << "showing or hiding forgets a click";
        // The same hiding that ended the preview changes nothing here, because the timer was never
        // started; the 5 s that follow do not end the level either.
        campaignRules->spEndMessage->Visible = false;
        Tick(5.0);
        campaignRules->Update(level);
        EXPECT_FALSE(MKIngame::EndLevelCheck);
    }
}

TEST_F(Rules, FinalLevelShowsTheGameEndAndEndsAfterIt)
{
    // The level's name alone selects the game's closing text in place of the usual end text.
    level->Name = Managed::NewString(Game::SessionTexts::kFinalLevelName);
    Ruleset* rules = Played(3);
    Game::GameEvents::RaiseElevator(nullptr);
    EXPECT_FALSE(rules->spEndMessage->Visible);
    EXPECT_TRUE(rules->spEndGame->Visible);
    EXPECT_TRUE(rules->spEndGame->TimerActive);
    EXPECT_FLOAT_EQ(rules->spEndGame->DisplayTime, 3.0f);
    // This text runs on a timer although the game is not in preview, so once it is hidden the
    // level ends without a button.
    rules->spEndGame->Visible = false;
    rules->Update(level);
    EXPECT_TRUE(MKIngame::EndLevelCheck);
}

TEST_F(Rules, UnsubscribeDetachesTheElevatorHandler)
{
    Ruleset* rules = Played(0);
    // With the handler gone, raising the event must be harmless and must leave the rule set's
    // departure flag as it was.
    rules->Unsubscribe(level->Name);
    EXPECT_EQ(Game::GameEvents::ElevatorHandler, nullptr);
    Game::GameEvents::RaiseElevator(nullptr);
    EXPECT_FALSE(rules->Tracker_ElevatorDeparted);
}

TEST_F(Rules, NextLevelCountsTheRunJustFinished)
{
    struct Case
    {
        const char* what;
        int32_t sel;
        std::vector<int32_t> best;
        int32_t saved;
        bool aimingAid;
        bool expected;
    };

    // Level sel + 1 costs sel + 1 critters in all; levels 3, 7, 11... close their stage.
    const Case cases[] = {
        {"last level of the campaign", 23, std::vector<int32_t>(24, 9), 9, false, false},
        {"enough with this run", 4, {1, 1, 0, 1, 0}, 2, false, true},
        {"an aiming aid costs one", 4, {1, 1, 0, 1, 0}, 1, true, false},
        {"a worse replay counts, not the stored best", 4, {1, 1, 0, 1, 9}, 0, false, false},
        {"a level missing from the stored list counts 0", 4, {1, 1}, 3, false, true},
        {"stage closer with every level saved", 6, {0, 0, 0, 0, 1, 1, 0}, 9, false, true},
        {"stage closer with one level at 0", 6, {0, 0, 0, 0, 0, 1, 0}, 9, false, false},
        {"stage closer with this run at 0", 6, {0, 0, 0, 0, 5, 5, 9}, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        menu->SPCampaignMenu->set_CurrentSelection(c.sel);
        StoreBest(c.best);
        // The run goes in through the level's rule set while the stored list stays as it is, which
        // is how the two can differ for the selected level.
        Played(c.saved);
        session->usedAimingTools = c.aimingAid;
        EXPECT_EQ(session->IsNextLevelAvailable(), c.expected);
    }

    // A starting point that allows the next level: 9 saved against a cost of 5. After it one
    // condition at a time is changed and put back, so each refusal has a single cause.
    Played(9);
    menu->SPCampaignMenu->set_CurrentSelection(4);
    StoreBest({});
    EXPECT_TRUE(session->IsNextLevelAvailable());
    MKIngame::QuitLevelFromMenu = true;
    EXPECT_FALSE(session->IsNextLevelAvailable()) << "left through the pause menu";
    MKIngame::QuitLevelFromMenu = false;
    MKMainMenu::IsLevelOfTheWeek = true;
    EXPECT_FALSE(session->IsNextLevelAvailable()) << "level of the week";
    MKMainMenu::IsLevelOfTheWeek = false;
    // The campaign's list sets the limit: with five levels, level 4 is the last.
    campaign->LevelList =
        reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(Managed::NewArray(Managed::GetCorlib().string, 5));
    EXPECT_FALSE(session->IsNextLevelAvailable());
}

TEST_F(Rules, EndLevelTextsCountAsShownWhenAnyIsVisible)
{
    // The session's three victory texts exist but are hidden, and the failure text has not been
    // made by this test, so the getter has to cope with a null one.
    EXPECT_FALSE(session->get_EndLevelMessageVisible()) << "texts not made yet count as hidden";
    session->msgVictoryIns->Visible = true;
    EXPECT_TRUE(session->get_EndLevelMessageVisible());
    session->msgVictoryIns->Visible = false;
    MKIngame::msgFailureQuit = Text();
    MKIngame::msgFailureQuit->Visible = true;
    EXPECT_TRUE(session->get_EndLevelMessageVisible());
    // This text is static and TearDown does not clear it, so the test removes it itself.
    MKIngame::msgFailureQuit = nullptr;
}
} // namespace

namespace
{
TEST_F(Rules, GhostRecordKeepsItsColourWithoutTheFillStrip)
{
    Game::PhysObject::GhostAvailable = true;
    Game::PhysObject::GhostColor = VorlaEngine::Color(0.25f, 0.5f, 0.75f, 1.0f);
    // Without the strip there is no texture to take a colour from, so the colour set above has to
    // stay while the rest is still worked out.
    session->texTargetFillColor = nullptr;
    // The vector points straight along y: its length 0.5 is the scale, and its angle is a quarter
    // turn, half of pi.
    session->StoreGhostColorAndScale(VorlaEngine::Vector2(0.0f, 0.5f));
    EXPECT_FALSE(Game::PhysObject::GhostAvailable);
    EXPECT_FLOAT_EQ(Game::PhysObject::GhostTargetArrowScale, 0.5f);
    EXPECT_FLOAT_EQ(Game::PhysObject::GhostTargetArrowAngle, 1.5707964f);
    // 0.5 x 255 is 127.5, which the cast cuts to 127, and 255 - 127 gives 128.
    EXPECT_FLOAT_EQ(session->rectTargetFillColor.x(), 128.0f) << "255 - int(0.5 x 255)";
    EXPECT_FLOAT_EQ(Game::PhysObject::GhostColor.g, 0.5f);
}
} // namespace
