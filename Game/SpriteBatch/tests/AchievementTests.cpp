// The achievement checks on a clock the test steps: their once-a-second rhythm, the conditions over
// small fixture levels, the grant and the bit packing of the desktop service's statistics.
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Shell/Menus/FXMisc.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Game/SpriteBatch/Simulation/AchievementManager.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Game/SpriteBatch/tests/ParticleTestFixture.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Platform/Managed/Corlib.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "tools/databuilder/GameEffectPrefabs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using Game::AchievementManager;
using Game::CollisionRules;
using Game::Level;
using Game::LevelObject;
using Game::MKIngame;
using Game::MKMain;
using ParticleTesting::g_Seconds;
using VorlaEngine::Color;
using VorlaEngine::Rect;
using VorlaEngine::Texture2D;
using VorlaEngine::Vector2;

// Copies the managed array into a vector, so that a test can compare length and contents in one
// expectation.
std::vector<bool> Flags(Managed::ArrayOf<bool>* bools)
{
    std::vector<bool> flags;
    for (int32_t k = 0; k < bools->Length(); ++k)
    {
        flags.push_back((*bools)[k]);
    }
    return flags;
}

TEST(AchievementBits, FlagsPackIntoTheServicesIntegersAndNamesCountFromOne)
{
    // Bit 0 becomes the first flag: 5 is binary 101, so flags 0 and 2 are set and the remaining
    // three of the six stay false. Packing gives 5 again, while the unlock total counts the set
    // flags, 2.
    Managed::ArrayOf<bool>* five = AchievementManager::IntToBoolArray(5, 6);
    EXPECT_EQ(Flags(five), (std::vector<bool>{true, false, true, false, false, false}));
    EXPECT_EQ(AchievementManager::BoolArrayToInt(five), 5);
    EXPECT_EQ(AchievementManager::BoolArrayToUnlockTotal(five), 2);
    // Round trips at the edges of six bits: 0 sets no flag, 63 sets all six, and 42 (101010) sets
    // every second one, which would show a reversed bit order.
    for (const int32_t value : {0, 1, 2, 42, 63})
    {
        EXPECT_EQ(AchievementManager::BoolArrayToInt(AchievementManager::IntToBoolArray(value, 6)), value);
    }
    const std::string prefix = Game::SessionTexts::kAchievementPrefix;
    // The index counts from 0 and the name from 1, so 9 gives "10". Indices 8 and 0 give one-digit
    // numbers, which get kZero in front.
    EXPECT_EQ(AchievementManager::ServiceName(9), prefix + "10");
    EXPECT_EQ(AchievementManager::ServiceName(8), prefix + Game::SessionTexts::kZero + "9");
    EXPECT_EQ(AchievementManager::ServiceName(0), prefix + Game::SessionTexts::kZero + "1");
}

// Runs the checks against a hand-built session. Much of what they read is static state shared by
// the whole process, so SetUp points it at this test's objects and TearDown clears it again for
// the next test. Tests with several cases call Fresh between them.
class Achievements : public ParticleTesting::Particles
{
protected:
    void SetUp() override
    {
        // The base fixture resets the clock, so it has to run before the step that gets the fixed
        // small frame out of the way.
        Particles::SetUp();
        // After the clock's reset the next frame takes a fixed small step; from then on frames are exact.
        g_Seconds += 0.02;
        GetTimeManager()->UpdateTime();
        Game::GameEvents::Reset();
        session = MKIngame::New();
        MKMain::MKIngame = session;
        // The everything-died case switches this message's Visible flag, so the session needs one.
        // Fresh does not replace it.
        session->msgEverythingDied = Game::Message::New();
        Fresh();
    }

    void TearDown() override
    {
        Game::GameEvents::Reset();
        // These statics point at objects made for this test; left set, they would carry its
        // campaign and results into whichever test runs next.
        Game::Campaign::Instance = nullptr;
        MKMain::PlayerBestResults = nullptr;
        MKMain::PlayerBestPossible = nullptr;
        MKMain::IsOnPC = false;
        Game::MKMainMenu::SPCampaignShadowList = nullptr;
        Game::MKMainMenu::menuLastActive = 0;
        AchievementManager::ResetStatics();
        Particles::TearDown();
        MKIngame::ResetStatics();
    }

    // A blank player, level and campaign, the check timer just run.
    void Fresh()
    {
        // Called by SetUp and again between the cases of a test. It replaces the player, level,
        // rules and campaign but leaves `session` as it is, so a change made to the session lasts
        // until the end of the test.
        MKMain::PlayerInfo = Game::PlayerStoredInfo::New();
        MKMain::GameState = Game::GameState::Ingame;
        MKMain::IsOnPC = false;
        Game::MKMainMenu::menuLastActive = 0;
        // Starting from 0 makes the next check come after one full second, which the timings in
        // the tests count on.
        AchievementManager::CheckTime = 0.0f;
        AchievementManager::bShowSpecialLevelFX = false;
        level = Level::New();
        level->Name = Managed::NewString("Somewhere Else");
        rules = Game::Ruleset::New(Game::RulesetType::Singleplayer);
        level->Ruleset = rules;
        MKIngame::LevelCurrent = level;
        MKIngame::OriginalCritterCount = 0;
        // NewObject allocates without a constructor call here, so the stage length is set by hand.
        // It matches the four level names below, which make up exactly one stage.
        campaign = reinterpret_cast<Game::Campaign*>(Managed::NewObject(Managed::ClassOf<Game::Campaign>()));
        campaign->LevelsPerStage = 4;
        Game::Campaign::Instance = campaign;
        // Both lists start empty, meaning nothing has been recorded; a case that needs a perfect
        // stage adds its own numbers.
        MKMain::PlayerBestResults = Managed::NewList<int32_t>();
        MKMain::PlayerBestPossible = Managed::NewList<int32_t>();
        Game::MKMainMenu::SPCampaignShadowList = Managed::NewList<Managed::String*>();
        for (int32_t i = 0; i < 4; ++i)
        {
            Game::MKMainMenu::SPCampaignShadowList->Add(Managed::NewString("Stage One " + std::to_string(i)));
        }
        // Decals, fires and the pop-up queue are shared containers that outlast a level. Blood
        // left from one case would otherwise mark the next case's block, and old pop-ups would be
        // counted again.
        Game::DecalManager::get_Decals()->Clear();
        Game::FireManager::get_Fires()->Clear();
        Game::MKHUD::get_AchievementQueue()->Clear();
        // A level without solid blocks is trivially bloodied; each fixture that does not test that
        // puts in one clean block.
        cleanBlock = Block(Rect(0, 700, 64, 20));
    }

    // Labels count from 1 and the array from 0, so Named(6) takes entry 5. A label of 0 would read
    // before the array.
    void Named(int32_t label) { level->Name = Managed::NewString(Game::SessionTexts::kAchievementLevels[label - 1]); }

    // `finished` is the departure of the elevator, kept apart from the number saved because some
    // conditions hold while it is still waiting.
    void Played(int32_t saved, bool finished)
    {
        rules->crittersSaved = saved;
        rules->Tracker_ElevatorDeparted = finished;
    }

    // Advances the clock and runs the frame's check.
    void Run(double seconds)
    {
        // The clock has to move before UpdateTime, which turns the difference into the frame's
        // length. However long the step, it is a single frame with a single call: Run(3.0) is one
        // frame of 3 s, not many short ones.
        g_Seconds += seconds;
        GetTimeManager()->UpdateTime();
        AchievementManager::CheckForEarnedAchievements(level);
    }

    // Achievement numbers are not positions in the saved flags; kSlots maps them, for example 2 to
    // slot 8. A slot past the end of a short saved array reads as not granted.
    bool Has(int32_t achievement) const
    {
        Managed::ArrayOf<bool>* flags = MKMain::PlayerInfo->SpecialUnlocked;
        const int32_t slot = AchievementManager::kSlots[achievement];
        return slot < flags->Length() && (*flags)[slot];
    }

    // Puts the critter straight into the level's object list. Callers set Captured and Color on
    // the returned object, so they must do so before Run.
    LevelObject* Critter(Rect box)
    {
        auto* critter = Game::NewLevelObject(Managed::ClassOf<Game::Critter>());
        critter->BoundingRect = box;
        level->ListAllObjects->Add(critter);
        return critter;
    }

    MKIngame* session = nullptr;
    Game::Ruleset* rules = nullptr;
    Game::Campaign* campaign = nullptr;
    LevelObject* cleanBlock = nullptr;
};

TEST_F(Achievements, ChecksRunOncePerSecondOfPlayAndNotInPreviewsOrCustomLevels)
{
    MKMain::PlayerInfo->LevelRestarts = 30;
    // The two steps add up to 1.2 s: the first leaves the timer at 0.6, the second carries it past
    // the second.
    Run(0.6);
    EXPECT_FALSE(Has(2)) << "no check within the first second";
    Run(0.6);
    EXPECT_TRUE(Has(2)) << "30 restarts grant at the next check, whatever the level";

    // The timer runs on across levels, so the next level's first check comes 0.4 s into it.
    Fresh();
    // The restarts are set only after these 0.7 s, so the grant has to come from the second
    // level's frame, at 0.7 + 0.4 = 1.1 s. The level is swapped by hand because Fresh would put
    // the timer back to 0.
    Run(0.7);
    level = Level::New();
    level->Ruleset = rules;
    MKMain::PlayerInfo->LevelRestarts = 30;
    Run(0.4);
    EXPECT_TRUE(Has(2));

    // The 30 restarts exist only from 0.5 s to 0.7 s. The check at 1.1 s sees 0 again.
    Fresh();
    Run(0.5);
    MKMain::PlayerInfo->LevelRestarts = 30;
    Run(0.2);
    MKMain::PlayerInfo->LevelRestarts = 0;
    Run(0.4);
    EXPECT_FALSE(Has(2)) << "a condition that holds only between two checks is missed";

    struct Case
    {
        const char* what;
        Game::GameState state;
        int32_t lastActive;
    };

    // Each row departs from Fresh's state in one value, so that value alone must stop the check.
    const Case skipped[] = {
        {"editor preview", Game::GameState::Preview, 0},
        {"custom level", Game::GameState::Ingame, 2},
    };
    for (const Case& c : skipped)
    {
        SCOPED_TRACE(c.what);
        Fresh();
        MKMain::GameState = c.state;
        Game::MKMainMenu::menuLastActive = c.lastActive;
        MKMain::PlayerInfo->LevelRestarts = 30;
        // Three seconds with 30 restarts would grant in ordinary play. Looking at CheckTime as
        // well tells a check that was skipped from one that ran and found nothing.
        Run(3.0);
        EXPECT_FALSE(Has(2));
        EXPECT_EQ(AchievementManager::CheckTime, 0.0f) << "the timer does not even run";
    }
}

TEST_F(Achievements, ConditionsOverFixtureLevels)
{
    Texture2D* splat = NewTexture(32, 32);

    struct Case
    {
        const char* what;
        // Runs after Fresh. The lambdas reach `level` and `rules` through the captured fixture, so
        // they work on the objects Fresh has just made, not on those that existed when the table
        // was built.
        std::function<void()> arrange;
        int32_t achievement;
        bool granted;
    };

    const Case cases[] = {
        {"the first stage perfect",
         [&]
         {
             // Four results equal to the four possible ones cover the whole stage, as
             // LevelsPerStage is 4.
             for (int32_t r : {3, 2, 5, 1})
             {
                 MKMain::PlayerBestResults->Add(r);
                 MKMain::PlayerBestPossible->Add(r);
             }
         },
         12, true},
        {"the first stage one critter short",
         [&]
         {
             for (int32_t r : {3, 2, 5, 1})
             {
                 // Only the third level falls short, 4 against 5; the other three stay perfect.
                 MKMain::PlayerBestResults->Add(r == 5 ? 4 : r);
                 MKMain::PlayerBestPossible->Add(r);
             }
         },
         12, false},
        {"four quick saves, the elevator still waiting",
         [&]
         {
             // This case and the next two bracket the time limit: 29 s passes on a phone, 40 s
             // does not, and the same 40 s passes on the desktop. The elevator has not departed in
             // any of them, so the saves count without it.
             Named(1);
             Played(4, false);
             level->InternalTimer = 29.0f;
         },
         14, true},
        {"four saves after 40 s on a phone",
         [&]
         {
             Named(1);
             Played(4, false);
             level->InternalTimer = 40.0f;
         },
         14, false},
        {"four saves after 40 s on the desktop",
         [&]
         {
             Named(1);
             Played(4, false);
             level->InternalTimer = 40.0f;
             MKMain::IsOnPC = true;
         },
         14, true},
        {"a captured critter with little blue",
         [&]
         {
             // Red is 0.5 here and 0.2 in the next case, against the same blue of 0.3. Nothing
             // else differs, so the comparison of blue with red decides.
             LevelObject* critter = Critter(Rect(100, 100, 32, 32));
             critter->Captured = true;
             critter->Color = Color(0.5f, 0.9f, 0.3f, 1.0f);
         },
         5, true},
        {"a captured critter with more blue than red",
         [&]
         {
             LevelObject* critter = Critter(Rect(100, 100, 32, 32));
             critter->Captured = true;
             critter->Color = Color(0.2f, 0.9f, 0.3f, 1.0f);
         },
         5, false},
        {"every solid block bloodied",
         [&]
         {
             // The decal at (32, 710) lies inside the clean block, which spans 0 to 64 across and
             // 700 to 720 down. The prison block gets no blood, and the grant shows that such
             // blocks are not counted as solid. The oil case puts its decal in the same place, so
             // there the type alone makes the difference.
             Game::Decal::New(Vector2(32, 710), splat, Game::DecalType::Blood);
             Block(Rect(400, 700, 64, 20))->CollisionRules = CollisionRules::Prison;
         },
         13, true},
        {"a level without solid blocks", [&] { level->ListAllObjects->Clear(); }, 13, true},
        {"one clean block", [&] { Game::Decal::New(Vector2(32, 710), splat, Game::DecalType::Oil); }, 13, false},
        {"the despair pair done on its level",
         [&]
         {
             // The first state starts at 1, not 2. The same check moves it to 2 on this level and
             // then finds both done, so one Run is enough for the grant.
             Named(6);
             Played(1, true);
             MKMain::PlayerInfo->Ac_Despair01 = 1;
             MKMain::PlayerInfo->Ac_Despair02 = 2;
         },
         4, true},
        {"a critter off the screen spoils the tidy level",
         [&]
         {
             // The box spans -200 to -168, wholly left of the screen. The tidy case after it
             // changes only x, to 200.
             Named(13);
             Played(1, true);
             Critter(Rect(-200, 100, 32, 32));
         },
         23, false},
        {"the tidy level",
         [&]
         {
             Named(13);
             Played(1, true);
             Critter(Rect(200, 100, 32, 32));
         },
         23, true},
        {"the final level with one critter",
         [&]
         {
             // This case and the next differ only in the elevator's departure; the saved critter
             // alone does not grant.
             Named(5);
             Played(1, true);
         },
         0, true},
        {"the final level unfinished",
         [&]
         {
             Named(5);
             Played(1, false);
         },
         0, false},
        {"everything died at once",
         [&]
         {
             // Sets the message, a starting count of 2 and a running testTimer together. As Fresh
             // leaves the message visible, a case added below this one would start with it shown.
             session->msgEverythingDied->Visible = true;
             MKIngame::OriginalCritterCount = 2;
             level->testTimer = 0.5f;
         },
         11, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Fresh();
        c.arrange();
        // One second from a timer of 0 just reaches the check, which relies on the exact frame
        // lengths that SetUp arranges.
        Run(1.0);
        EXPECT_EQ(Has(c.achievement), c.granted);
    }
}

TEST_F(Achievements, TheDespairPairAdvancesOnItsLevelAndUnfinishedStatesReset)
{
    Named(6);
    Played(1, true);
    // A state of 1 is under way and 2 is finished. The second one is left as the new player has
    // it, so the pair is incomplete after the check.
    MKMain::PlayerInfo->Ac_Despair01 = 1;
    Run(1.0);
    EXPECT_EQ(MKMain::PlayerInfo->Ac_Despair01, 2);
    EXPECT_FALSE(Has(4)) << "the second state is still open";
    MKMain::PlayerInfo->Ac_Despair02 = 1;
    // The reset takes a state of 1 back to 0 and leaves a 2 alone, so a finished half is kept
    // while the other is tried again.
    AchievementManager::CheckResetAchievements();
    EXPECT_EQ(MKMain::PlayerInfo->Ac_Despair02, 0);
    EXPECT_EQ(MKMain::PlayerInfo->Ac_Despair01, 2) << "a finished state stays";
}

TEST_F(Achievements, AGrantSetsItsSlotSavesOnceAndQueuesOnePopUp)
{
    MKMain::PlayerInfo->LevelRestarts = 30;
    // The save is observed through its report: one line with "progress" means one save for the
    // grant.
    const std::string reports = CaptureReports([&] { Run(1.0); });
    EXPECT_TRUE((*MKMain::PlayerInfo->SpecialUnlocked)[8]) << "achievement 2 lives in slot 8";
    EXPECT_EQ(CountOccurrences(reports, "progress"), 1u) << reports;
    // Only that one: the stage checks do not take unrecorded best results for perfect ones.
    EXPECT_EQ(Game::MKHUD::get_AchievementQueue()->Count(), 1);
    // Achievement 2 is not one of the specials, so neither the first-time notice nor the alert
    // request may be set; the loop below shows the opposite for those that are.
    EXPECT_FALSE(MKMain::PlayerInfo->Notice_AchievemintFirstTime);
    EXPECT_FALSE(AchievementManager::bShowSpecialLevelFX);

    // The condition no longer holds at this second check, so the flag has to survive on its own.
    MKMain::PlayerInfo->LevelRestarts = 0;
    Run(1.0);
    EXPECT_TRUE(Has(2)) << "the checks never take a grant back";
    EXPECT_EQ(Game::MKHUD::get_AchievementQueue()->Count(), 1) << "nor grant it twice";

    // Specials sit at the front of the saved flags, the first in slot 0. Grant is called directly,
    // without a check, and both flags are cleared in each round so that every special has to set
    // them itself.
    for (int32_t special = AchievementManager::kFirstSpecial; special <= AchievementManager::kLastSpecial; ++special)
    {
        SCOPED_TRACE(special);
        MKMain::PlayerInfo->Notice_AchievemintFirstTime = false;
        AchievementManager::bShowSpecialLevelFX = false;
        AchievementManager::Grant(special);
        EXPECT_TRUE((*MKMain::PlayerInfo->SpecialUnlocked)[special - AchievementManager::kFirstSpecial]);
        EXPECT_TRUE(MKMain::PlayerInfo->Notice_AchievemintFirstTime);
        EXPECT_TRUE(AchievementManager::bShowSpecialLevelFX) << "the main menu's alerts are asked for";
    }
}

TEST_F(Achievements, ShortSavedListsReadAsNotGrantedAndArePaddedOnAGrant)
{
    // Three flags are too few for slot 8, which the restarts below will grant. Slot 1 is set
    // beforehand to show that padding copies the old flags.
    auto* shortFlags = reinterpret_cast<Managed::ArrayOf<bool>*>(Managed::NewArray(Managed::GetCorlib().boolean, 3));
    (*shortFlags)[1] = true;
    MKMain::PlayerInfo->SpecialUnlocked = shortFlags;
    // Both entries present are true, so a check that looked only at existing entries would take
    // the kill types for complete.
    MKMain::PlayerInfo->Ac_KillTypes =
        reinterpret_cast<Managed::ArrayOf<bool>*>(Managed::NewArray(Managed::GetCorlib().boolean, 2));
    (*MKMain::PlayerInfo->Ac_KillTypes)[0] = true;
    (*MKMain::PlayerInfo->Ac_KillTypes)[1] = true;
    MKMain::PlayerBestResults = Managed::NewList<int32_t>();
    MKMain::PlayerBestPossible->Add(3);
    MKMain::PlayerInfo->LevelRestarts = 30;
    Run(1.0);
    // An assertion, because the next line reads the array without a length check of its own.
    ASSERT_EQ(MKMain::PlayerInfo->SpecialUnlocked->Length(), AchievementManager::kCount);
    EXPECT_TRUE((*MKMain::PlayerInfo->SpecialUnlocked)[1]) << "the flags it had are kept";
    EXPECT_TRUE(Has(2));
    EXPECT_FALSE(Has(7)) << "missing kill types count as not done";
    EXPECT_FALSE(Has(12)) << "the first level's missing best result is 0 against 3";
}

// The main menu's alerts over the two special-level buttons, copied from a prefab that carries an
// engine particle system.
class SpecialLevelAlerts : public SpriteBatchTesting::SpriteBatchScene
{
protected:
    // Builds just enough of the main menu for FXMisc to place and switch the alerts. The screen
    // area is set to 1280 wide first, so the sizes and speeds checked later are unscaled.
    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        MKMain::SetScreenAreas(1280, 720);
        Vorla::GameObject& holder = CreateGameObjectWithComponents("Effects", "Transform", nullptr);
        effects = AddScript<Game::FXMisc>(holder);
        ASSERT_NE(effects, nullptr);
        ASSERT_TRUE(MakeSpecialLevelAlert(m_Alert));
        // The prefab reference is set before Start is called by hand. Once Start has returned,
        // FXMisc::Instance must be this script.
        effects->SpecialLevelAlert = SpriteBatchTesting::ScriptOf<VorlaEngine::GameObject>(m_Alert.gameObject);
        effects->Start();
        ASSERT_EQ(Game::FXMisc::Instance, effects);
        // The menu gets just the two button messages, whose Visible flags the tests switch, and
        // the special-level menu, whose `active` flag ends the alerts.
        menu = Game::MKMainMenu::New();
        menu->msgSpecialLT =
            Game::Message::New(Managed::NewString("left"), nullptr, Game::MKHUD::cWhite, 0.0f, Vector2(100, 500));
        menu->msgSpecialRT =
            Game::Message::New(Managed::NewString("right"), nullptr, Game::MKHUD::cWhite, 0.0f, Vector2(900, 500));
        menu->menuSpecialLevels = Game::MenuSystem::New(2);
        MKMain::MKMainMenu = menu;
        MKMain::GameState = Game::GameState::MainMenu;
    }

    void TearDown() override
    {
        // The alert's prefab objects were made by this fixture, so it destroys them itself, before
        // the base fixture takes the scene down.
        DestroySpecialLevelAlert(m_Alert);
        SpriteBatchScene::TearDown();
    }

    // Index 0 is the alert at the left button, 1 the one at the right.
    VorlaEngine::ParticleSystem* Alert(int32_t index) const { return (*effects->psSpecialLevel)[index]; }

    // Looks at the renderer, not at whether the object exists: a hidden alert is still alive and
    // can be shown again.
    static bool Shown(VorlaEngine::ParticleSystem* alert)
    {
        return alert->get_gameObject()->GetComponent<VorlaEngine::Renderer>()->get_enabled();
    }

    SpecialLevelAlertObjects m_Alert;
    Game::FXMisc* effects = nullptr;
    Game::MKMainMenu* menu = nullptr;
};

TEST_F(SpecialLevelAlerts, ShowBesideTheVisibleButtonOnlyOnTheMainMenu)
{
    AchievementManager::CreateSpecialLevelFX();
    ASSERT_TRUE(AchievementManager::bShowSpecialLevelFX);
    ASSERT_NE(Alert(0), nullptr);
    ASSERT_NE(Alert(1), nullptr);
    EXPECT_FLOAT_EQ(Alert(0)->get_startSpeed(), 128.0f) << "a 1280-wide screen scales by 1";
    EXPECT_FLOAT_EQ(Alert(1)->get_startSize(), 32.0f);

    struct Case
    {
        const char* what;
        Game::GameState state;
        bool transitioning;
        bool left;
        bool right;
        bool showLeft;
        bool showRight;
    };

    // The rows run in order over one pair of alerts, so the second row also shows that an alert
    // hidden during play comes back. With both buttons visible the left one wins, and a transition
    // hides both alerts whatever the buttons say.
    const Case cases[] = {
        {"during play", Game::GameState::Ingame, false, true, true, false, false},
        {"back on the main menu", Game::GameState::MainMenu, false, true, false, true, false},
        {"both buttons visible", Game::GameState::MainMenu, false, true, true, true, false},
        {"only the right button", Game::GameState::MainMenu, false, false, true, false, true},
        {"during a menu transition", Game::GameState::MainMenu, true, true, true, false, false},
        {"no button visible", Game::GameState::MainMenu, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MKMain::GameState = c.state;
        MKMain::MenuTransitioning = c.transitioning;
        menu->msgSpecialLT->Visible = c.left;
        menu->msgSpecialRT->Visible = c.right;
        effects->Update();
        EXPECT_EQ(Shown(Alert(0)), c.showLeft);
        EXPECT_EQ(Shown(Alert(1)), c.showRight);
    }
    MKMain::MenuTransitioning = false;
}

TEST_F(SpecialLevelAlerts, ANewRequestReplacesThePairAndOpeningTheSpecialMenuEndsThem)
{
    AchievementManager::CreateSpecialLevelFX();
    // Kept so that the replaced alert can still be asked about after psSpecialLevel holds the new
    // pair.
    VorlaEngine::ParticleSystem* old = Alert(0);
    AchievementManager::CreateSpecialLevelFX();
    EXPECT_NE(Alert(0), old);
    // Destruction takes effect with the frame, so one has to run before op_Implicit reports the
    // engine object as gone; the managed pointer itself stays non-null.
    RunFrames(1);
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(old)) << "the old alert was destroyed";

    VorlaEngine::ParticleSystem* left = Alert(0);
    VorlaEngine::ParticleSystem* right = Alert(1);
    menu->menuSpecialLevels->active = true;
    // This first Update only withdraws the request, and the second acts on that and destroys the
    // pair. Both pointers are fetched beforehand so they can still be tested afterwards.
    effects->Update();
    EXPECT_FALSE(AchievementManager::bShowSpecialLevelFX);
    EXPECT_TRUE(VorlaEngine::Object::op_Implicit(left)) << "they go the frame after";
    effects->Update();
    RunFrames(1);
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(left));
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(right));
}
} // namespace
