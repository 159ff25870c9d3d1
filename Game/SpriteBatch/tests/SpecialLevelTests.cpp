// The special levels' rules on a level in play: the boss cycle and its button bombs, the pigeons'
// waves, the saws, the massacre countdown, the timers' texts and the handlers joined once.
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LaserBeam.h"
#include "Game/SpriteBatch/Simulation/PowerupWeapons.h"
#include "Game/SpriteBatch/Simulation/Powerups.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Game/SpriteBatch/tests/EffectTestFixture.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace EffectTesting;
using Game::BossBot;
using Game::BossBotType;
using Game::Ruleset;
namespace Texts = Game::SessionTexts;

// Length of one simulated frame. Step converts a time into a whole number of these.
constexpr double kFrame = 1.0 / 60.0;

// Puts a fresh session and ruleset on the base fixture's level. Tests then drive the rules by
// hand, through Step or by raising the events they listen to, so nothing depends on real time.
class SpecialLevels : public EffectManagers
{
protected:
    void SetUp() override
    {
        // Runs before the rest because the lines below attach the rules to the level that the base
        // fixture provides.
        EffectManagers::SetUp();
        // Handlers are static, so they are cleared both here and in TearDown; a ruleset left over
        // from another test would otherwise still react to this test's events.
        Game::GameEvents::Reset();
        session = Game::MKIngame::New();
        MKMain::MKIngame = session;
        for (Game::Message** msg : {&session->msgSpecialComplete, &session->msgSpecialRetry, &session->msgSpecialQuit})
        {
            *msg = Game::Message::New();
            (*msg)->Text = Managed::NewString("");
            (*msg)->Visible = false;
        }
        // The rules are reached both through this member and through the level. A test that makes
        // a new ruleset must set both, or the session and the test would look at different
        // objects.
        rules = Ruleset::New();
        level->Ruleset = rules;
        level->SpecialLevel = true;
    }

    void TearDown() override
    {
        // Acts on the ruleset the member points to at the end of the test, which may be a later
        // one than SetUp made.
        rules->UnsubscribeSpecial();
        Game::GameEvents::Reset();
        MKIngame::set_EndLevelCheck(false);
        // The laser level's set-up fills the first player's second slot.
        MKIngame::PowerupSlot2[0] = Game::PowerupType::None;
        EffectManagers::TearDown();
    }

    // The name decides which special level's rules apply, so it is set before the first Step or
    // the activation.
    void Named(const char* name) { level->Name = Managed::NewString(name); }

    // Rounds to the nearest frame, so a quotient just below a whole number does not lose one: 0.5
    // s is 30 frames, 1.05 s is 63, and the default is one. The loop calls just the clock and the
    // rules, not the placed objects' own updates.
    void Step(double seconds = kFrame)
    {
        const int32_t frames = int32_t(std::lround(seconds / kFrame));
        for (int32_t f = 0; f < frames; ++f)
        {
            g_Seconds += kFrame;
            GetTimeManager()->UpdateTime();
            rules->Update(level);
        }
    }

    // Needs the completion and quit messages together. The retry message is not looked at.
    bool EndShown() const { return session->msgSpecialComplete->Visible && session->msgSpecialQuit->Visible; }

    std::string Str(const Managed::String* text) const { return text != nullptr ? Managed::ToUtf8(text) : "(none)"; }

    // Takes the centre of the light, not its corner, so a test can compare a bomb's x with the x
    // it passed in.
    LevelObject* Light(int32_t colour, Vector2 at)
    {
        auto* light = Place<Game::ButtonLight>(Rect(at.x - 32, at.y - 32, 64, 64));
        light->ColorIndex = colour;
        return light;
    }

    // Keeps the order of the level's list, so a boss appended later has a higher index and the
    // sequence of arrivals can be read off the result.
    std::vector<BossBot*> BossesListed() const
    {
        std::vector<BossBot*> bosses;
        for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
        {
            if ((*level->ListAllObjects)[k]->Kind == LevelObjectKind::BossBot)
            {
                bosses.push_back(static_cast<BossBot*>((*level->ListAllObjects)[k]));
            }
        }
        return bosses;
    }

    // The cast is unchecked: T must be the class that goes with the kind passed in. List order is
    // kept, so back() gives the object added last.
    template <class T>
    std::vector<T*> Listed(LevelObjectKind kind) const
    {
        std::vector<T*> found;
        for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
        {
            if ((*level->ListAllObjects)[k]->Kind == kind)
            {
                found.push_back(static_cast<T*>((*level->ListAllObjects)[k]));
            }
        }
        return found;
    }

    int32_t BombsListed() const
    {
        int32_t bombs = 0;
        for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
        {
            bombs += (*level->ListAllObjects)[k]->Kind == LevelObjectKind::puBomb ? 1 : 0;
        }
        return bombs;
    }

    Game::MKIngame* session = nullptr;
    Ruleset* rules = nullptr;
};

TEST_F(SpecialLevels, EachDestroyedBossScoresAndBringsTheNextOfTheCycle)
{
    Named(Texts::kNameBoss);
    // Bosses are placed relative to the first player's target, whose rectangle below has its
    // centre at (640, 600). The second entry is left unset.
    MKIngame::TargetPlayer =
        reinterpret_cast<Managed::ArrayOf<Game::Target*>*>(Managed::NewArray(Managed::ClassOf<Game::Target>(), 2));
    auto* target = Place<Game::Target>(Rect(608, 568, 64, 64));
    (*MKIngame::TargetPlayer)[0] = target;

    // The first, time-bomb boss crashes on the floor of the boss level.
    BossBot* first = BossBot::New(Rect(0, 0, 256, 256), 48);
    first->set_Position(Vector2(640, 200));
    level->ListAllObjects->Add(first);
    // The boss is killed in the air and then meets the floor block. After both calls a second boss
    // is listed, so the crash does the work of one NextBoss call and earns one point.
    first->Kill();
    first->EvaluateCollision(first, Block(Rect(0, 680, 1280, 40)), Vector2(0, -1));
    ASSERT_EQ(BossesListed().size(), 2u);

    // With the crash these five calls make six successors: one full turn through the five types,
    // plus one more to show that the cycle starts again.
    for (int32_t k = 0; k < 5; ++k)
    {
        rules->NextBoss();
    }

    struct Expected
    {
        BossBotType type;
        float height;
    };

    // Heights are offsets from the target's centre, so the first buzzsaw boss is expected at y 600
    // - 96 = 504 and the drill at 600 - 384 = 216.
    const Expected cycle[] = {{BossBotType::Buzzsaw, -96},       {BossBotType::Drill, -384},
                              {BossBotType::Flamethrower, -160}, {BossBotType::Zapper, -384},
                              {BossBotType::Timebombs, -448},    {BossBotType::Buzzsaw, -96}};
    const std::vector<BossBot*> bosses = BossesListed();
    ASSERT_EQ(bosses.size(), 7u);
    // Index 0 in the list is the boss the test placed itself, so each expected entry is compared
    // with the boss one place further on.
    for (size_t k = 0; k < 6; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(bosses[k + 1]->BossType, cycle[k].type);
        EXPECT_EQ(bosses[k + 1]->get_Position(), Vector2(640, 600 + cycle[k].height));
    }
    EXPECT_EQ(rules->get_Special_Score(), 6);
    EXPECT_EQ(Str(rules->Special_strScore), "6");
    EXPECT_EQ(rules->Tracker_BossRound, 1);

    // The visible completion message is what marks the level as over: from then on NextBoss
    // neither adds a boss nor scores.
    session->msgSpecialComplete->Visible = true;
    rules->NextBoss();
    EXPECT_EQ(BossesListed().size(), 7u) << "after the end messages no boss comes";
    EXPECT_EQ(rules->get_Special_Score(), 6);
}

TEST_F(SpecialLevels, ABossLevelButtonDropsOneBombASecondFromTheLightOfItsColour)
{
    Named(Texts::kNameBoss);
    Light(1, Vector2(200, 100));
    Light(3, Vector2(500, 100));
    // The button is never placed in the level. The rules get it as the event's argument and read
    // its colour from there.
    auto* button = static_cast<Game::Button*>(Game::NewLevelObject(Managed::ClassOf<Game::Button>()));
    button->ColorIndex = 3;
    Step();
    Game::GameEvents::RaiseButton(button, Game::ButtonAlert::Up);
    EXPECT_EQ(BombsListed(), 0) << "a release drops nothing";
    Game::GameEvents::RaiseButton(button, Game::ButtonAlert::Down);
    Game::GameEvents::RaiseButton(button, Game::ButtonAlert::Down);
    ASSERT_EQ(BombsListed(), 1) << "two presses within a second drop one bomb";
    // The newest object is last in the list. Its x is that of the light with colour 3, while its y
    // is -64, above the top of the screen, and not the light's own 100.
    const LevelObject* bomb = (*level->ListAllObjects)[level->ListAllObjects->Count() - 1];
    EXPECT_EQ(bomb->get_Position(), Vector2(500, -64));
    // 63 frames, just past the one-second gap between bombs.
    Step(1.05);
    Game::GameEvents::RaiseButton(button, Game::ButtonAlert::Down);
    EXPECT_EQ(BombsListed(), 2);
    button->ColorIndex = 4;
    // The wait is needed for the check to mean anything: without it the one-second gap alone would
    // explain why no bomb falls.
    Step(1.05);
    Game::GameEvents::RaiseButton(button, Game::ButtonAlert::Down);
    EXPECT_EQ(BombsListed(), 2) << "no light of that colour, no bomb";
}

TEST_F(SpecialLevels, PigeonWavesCloseInTenTimesAndTheLevelEndsHalfASecondLater)
{
    Named(Texts::kNamePigeons);
    for (int32_t colour : {1, 3, 5})
    {
        Light(colour, Vector2(100.0f * float(colour), 50));
    }
    // The two rectangles have their centres at (300, 200) and (900, 500). These are the limits
    // that the final target position is checked against at the end.
    Place<Game::Powerup>(Rect(284, 184, 32, 32));
    Place<Game::Powerup>(Rect(884, 484, 32, 32));
    std::vector<double> blasts;
    double ended = -1.0;
    // A wave is noticed by a change of this counter between two frames, so the loop needs the
    // starting value and is accurate to one frame.
    int32_t wave = rules->flayCounter;
    // The limit of 80 s keeps the loop finite when the end never shows; ended then stays at -1 and
    // the checks below fail.
    while (g_Seconds < 80.0 && ended < 0.0)
    {
        Step();
        if (rules->flayCounter != wave)
        {
            wave = rules->flayCounter;
            blasts.push_back(g_Seconds);
        }
        if (EndShown())
        {
            ended = g_Seconds;
        }
    }
    ASSERT_EQ(blasts.size(), 10u);
    EXPECT_NEAR(blasts[0], 3.0 + 5.0, 0.05) << "a 3 s pause, then the first wave closes just before 5 s";
    EXPECT_LT(blasts[0], 8.0);
    // Half a second is 30 frames. It is measured from the tenth wave and not from the start, so
    // small shifts in the earlier waves do not add up here.
    EXPECT_NEAR(ended - blasts[9], 0.5, 0.02);
    EXPECT_GE(rules->flayTarget.x, 300.0f);
    EXPECT_LE(rules->flayTarget.x, 900.0f);
    EXPECT_GE(rules->flayTarget.y, 200.0f);
    EXPECT_LE(rules->flayTarget.y, 500.0f);
}

TEST_F(SpecialLevels, TheSawsLevelEndsWhenEverySawIsBloodiedAndReplacesEveryDeadCritter)
{
    Named(Texts::kNameSaws);
    // Set by hand, since this test does not go through ActivateSpecialFeatures, which would set up
    // the level's timer.
    rules->Special_TimerShortEnabled = true;
    rules->Special_TimerPaused = true;
    auto* first = Place<Game::Buzzsaw>(Rect(200, 200, 96, 96));
    auto* second = Place<Game::Buzzsaw>(Rect(600, 200, 96, 96));
    Step();
    EXPECT_EQ(Str(rules->Special_strTenths), Texts::kDoubleZero);
    Game::Critter* dying = Place<Game::Critter>(Rect(0, 0, 50, 60));
    rules->CountDeathsSaw(dying, Game::DeathType::Shredded);
    EXPECT_FALSE(rules->Special_TimerPaused) << "the timer starts with the first death";
    // Taken after the first death has been handled, so the next object to be added gets exactly
    // this index.
    const int32_t listed = level->ListAllObjects->Count();
    Step(0.5);
    // 30 frames make 0.5 s, and the text shows two digits of the fraction, hence 50.
    EXPECT_EQ(Str(rules->Special_strTenths), "50");

    // One update is enough for the rules to drop both bloodied saws from their list; the empty
    // list then stops the timer and ends the level.
    first->Bloodied = true;
    second->Bloodied = true;
    Step();
    EXPECT_EQ(rules->Tracker_ListofSaws->Count(), 0);
    EXPECT_TRUE(rules->Special_TimerPaused);
    EXPECT_TRUE(EndShown());

    // The same call that started the timer earlier must not restart it now, yet it still replaces
    // the critter, so the two effects are independent.
    rules->CountDeathsSaw(dying, Game::DeathType::Shredded);
    EXPECT_TRUE(rules->Special_TimerPaused) << "no saw left: the timer stays stopped";
    ASSERT_EQ(level->ListAllObjects->Count(), listed + 1);
    const LevelObject* replacement = (*level->ListAllObjects)[listed];
    EXPECT_EQ(replacement->Kind, LevelObjectKind::Critter);
    EXPECT_EQ(replacement->get_Position(), MKMain::TITLESAFEAREA.center());
    dying->IsDecoyCritter = true;
    rules->CountDeathsSaw(dying, Game::DeathType::Shredded);
    EXPECT_EQ(level->ListAllObjects->Count(), listed + 1) << "decoys are ignored";
}

TEST_F(SpecialLevels, AMassacreKillAfterTheTimeIsUpScoresNothing)
{
    Named(Texts::kNameMass);
    // Shortens the countdown to one second, so the test need not play through the full time.
    rules->Special_TimerSeconds = 1;
    Step();
    Game::Critter* critter = Place<Game::Critter>(Rect(0, 0, 50, 60));
    rules->CountDeaths(critter, Game::DeathType::Chopped);
    EXPECT_EQ(rules->get_Special_Score(), 1);
    rules->CountDeaths(critter, Game::DeathType::Burned);
    EXPECT_EQ(rules->get_Special_Score(), 1) << "only chopped and zapped critters count";
    // 126 frames, more than twice the second that was left, so the check also shows that the
    // countdown stays at zero and does not run below it.
    Step(2.1);
    EXPECT_EQ(rules->Special_TimerSeconds, 0);
    EXPECT_EQ(Str(rules->Special_strTenths), Texts::kDoubleZero);
    EXPECT_TRUE(EndShown());
    // Zapped is a cause that counts while time remains, so the unchanged score comes from the
    // countdown and not from the cause of death.
    rules->CountDeaths(critter, Game::DeathType::Zapped);
    EXPECT_EQ(rules->get_Special_Score(), 1);
    EXPECT_TRUE(rules->Special_TimerPaused);
}

TEST_F(SpecialLevels, TheLongTimerPadsSecondsAndRollsOverToMinutes)
{
    Named(Texts::kNameArena);
    rules->bFirstRun = true;
    rules->Special_TimerLongEnabled = true;
    // Steps one frame at a time until the seconds show the wanted value, with a limit of 90 s so
    // that a stopped timer cannot hang the test. It returns at once if the value is already there,
    // so until(0) waits for the rollover only because until(10) ran first.
    const auto until = [&](int32_t seconds)
    {
        while (rules->Special_TimerSeconds != seconds && g_Seconds < 90.0)
        {
            Step();
        }
    };
    until(9);
    EXPECT_EQ(Str(rules->Special_strSeconds), "09");
    until(10);
    EXPECT_EQ(Str(rules->Special_strSeconds), "10");
    EXPECT_EQ(rules->Special_TimerMinutes, 0);
    until(0);
    EXPECT_EQ(rules->Special_TimerMinutes, 1) << "60 seconds roll over";
    EXPECT_EQ(Str(rules->Special_strSeconds), Texts::kDoubleZero);
    EXPECT_EQ(Str(rules->Special_strMinutes), "1");
}

TEST_F(SpecialLevels, TheCompletionTextComparesWithTheStoredBest)
{
    Named(Texts::kNamePigeons);
    rules->bFirstRun = true;
    rules->flayCounter = 1;
    MKMain::PlayerInfo = Game::PlayerStoredInfo::New();
    MKMain::PlayerInfo->Special_FlayPigeonsScore = 4;

    struct Case
    {
        int32_t score;
        const char* text;
    };

    // Against the stored 4, a score of 5 is a record, 4 equals it and 3 falls short, so each of
    // the three texts is reached once.
    for (const Case& c : {Case{5, Texts::kSpecialRecord}, Case{4, Texts::kSpecialEqual}, Case{3, Texts::kSpecialShort}})
    {
        SCOPED_TRACE(c.score);
        rules->set_Special_Score(c.score);
        // Emptied before each step, so the text compared below must have been written by that step
        // and not by the case before.
        session->msgSpecialComplete->Text = Managed::NewString("");
        session->msgSpecialComplete->Visible = true;
        Step();
        EXPECT_EQ(Str(session->msgSpecialComplete->Text), c.text);
    }
    // A new profile has no saws record: its first run is one.
    Named(Texts::kNameSaws);
    // An empty list is how a finished run looks, after the bloodied saws have been dropped from
    // it.
    rules->Tracker_ListofSaws = Managed::NewList<LevelObject*>();
    MKMain::PlayerInfo->Special_SawsSeconds = 0;
    MKMain::PlayerInfo->Special_SawsTenths = 0;
    // In this level less time is better, so comparing 42 with the stored 0 as plain numbers would
    // call the run worse. A stored time of zero has to be read as no record.
    rules->Special_TimerSeconds = 42;
    session->msgSpecialComplete->Text = Managed::NewString("");
    Step();
    EXPECT_EQ(Str(session->msgSpecialComplete->Text), Texts::kSpecialRecord);
}

TEST_F(SpecialLevels, ATornDownLevelJoinsTheDeathEventOnceWhenItPlaysAgain)
{
    Named(Texts::kNamePigeons);
    Game::Critter* critter = Place<Game::Critter>(Rect(0, 0, 50, 60));
    // Each round joins the death event through Step and leaves it through Unsubscribe. A second
    // handler left behind would show as a score of before + 2, a failed rejoin as an unchanged
    // score.
    for (int32_t activation = 0; activation < 3; ++activation)
    {
        SCOPED_TRACE(activation);
        Step();
        const int32_t before = rules->get_Special_Score();
        Game::Critter::DeathHandler->Invoke(critter, Game::DeathType::Exploded);
        EXPECT_EQ(rules->get_Special_Score(), before + 1) << "counted exactly once";
        rules->Unsubscribe(level->Name);
    }
}

TEST_F(SpecialLevels, TheScoreCheckStoresOnlyABetterResultAndSavesOnce)
{
    // Each case fills a fresh profile with stored, sets the finished run's result with run, and
    // after the score check asks kept what the profile then holds.
    struct Case
    {
        const char* level;
        std::function<void(Game::PlayerStoredInfo*)> stored;
        std::function<void()> run;
        bool record;
        std::function<bool(const Game::PlayerStoredInfo*)> kept;
    };

    // Returns a function to call later, not a value set now: the loop below makes a new ruleset
    // for each case. The closure holds this, so it reads the member when it runs and reaches the
    // new one.
    const auto score = [this](int32_t value)
    {
        return [this, value]
        {
            rules->set_Special_Score(value);
        };
    };
    // The fraction is in seconds, while the profile field holds thousandths: 0.3 becomes 300.
    const auto saws = [this](int32_t seconds, float fraction)
    {
        return [this, seconds, fraction]
        {
            rules->Special_TimerSeconds = seconds;
            rules->Special_Timer = fraction;
        };
    };
    // Cases come in pairs around the limit. A pigeon score of 7 against a stored 7 is no record,
    // as a tie does not count, but 8 is.
    const Case cases[] = {
        {Texts::kNamePigeons, [](auto* p) { p->Special_FlayPigeonsScore = 7; }, score(7), false,
         [](const auto* p)
         {
             return p->Special_FlayPigeonsScore == 7;
         }},
        {Texts::kNamePigeons, [](auto* p) { p->Special_FlayPigeonsScore = 7; }, score(8), true,
         [](const auto* p)
         {
             return p->Special_FlayPigeonsScore == 8;
         }},
        {Texts::kNameSaws,
         [](auto* p)
         {
             // Stored as 42.450 s. The run's 42.300 s has the same seconds and wins on the
             // fraction alone.
             p->Special_SawsSeconds = 42;
             p->Special_SawsTenths = 450;
         },
         saws(42, 0.3f), true,
         [](const auto* p)
         {
             return p->Special_SawsSeconds == 42 && p->Special_SawsTenths == 300;
         }},
        {Texts::kNameSaws,
         [](auto* p)
         {
             // Here the run's 42.300 s loses to 41.000 s although the stored fraction is smaller,
             // so the seconds must be compared first.
             p->Special_SawsSeconds = 41;
             p->Special_SawsTenths = 0;
         },
         saws(42, 0.3f), false,
         [](const auto* p)
         {
             return p->Special_SawsSeconds == 41;
         }},
        {Texts::kNameSaws, [](auto*) {}, saws(42, 0.3f), true,
         [](const auto* p)
         {
             // The profile starts with no saws time at all, and the run is stored as its first
             // record and not rejected for being longer than zero.
             return p->Special_SawsSeconds == 42 && p->Special_SawsTenths == 300;
         }},
        {Texts::kNameArena,
         [](auto* p)
         {
             p->Special_RainMinutes = 1;
             p->Special_RainSeconds = 5;
         },
         [this]
         {
             // 65 seconds and no minutes is the same time as the stored 1:05, since 60 + 5 = 65,
             // so it is a tie. Comparing the seconds fields alone, 65 against 5, would wrongly
             // report a record.
             rules->Special_TimerMinutes = 0;
             rules->Special_TimerSeconds = 65;
         },
         false,
         [](const auto* p)
         {
             return p->Special_RainMinutes == 1 && p->Special_RainSeconds == 5;
         }},
        {Texts::kNameBoss, [](auto* p) { p->Special_BossScore = 2; }, score(3), true,
         [](const auto* p)
         {
             return p->Special_BossScore == 3;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.level << (c.record ? " record" : " no record"));
        Named(c.level);
        rules = Ruleset::New();
        level->Ruleset = rules;
        Game::PlayerStoredInfo* info = Game::PlayerStoredInfo::New();
        // Starts empty so that a record has to extend the list before it can write its entry; the
        // count goes from 0 to 6, and stays 0 without a record.
        info->SpecialScores = Managed::NewList<Managed::String*>();
        MKMain::PlayerInfo = info;
        c.stored(info);
        c.run();
        // The check leaves this flag set, so it is cleared again for every case.
        MKIngame::HasCheckedSpecialScores = false;
        const std::string reports = CaptureReports([&] { session->CheckSpecialLevelScores(); });
        EXPECT_TRUE(c.kept(info));
        // Each attempt to save leaves one report line in this test's surroundings, so counting the
        // lines counts the saves.
        EXPECT_EQ(CountOccurrences(reports, "progress not saved"), c.record ? 1u : 0u) << "one save per record";
        EXPECT_TRUE(MKIngame::HasCheckedSpecialScores);
        EXPECT_EQ(info->SpecialScores->Count(), c.record ? 6 : 0) << "a short list is padded before the write";
    }
}

TEST_F(SpecialLevels, TheSetUpGivesEachLevelItsLookTimerAndObjects)
{
    Named(Texts::kNameMass);
    MKIngame::ActivateSpecialFeatures();
    EXPECT_EQ(level->LevelStyle, Game::LevelStyle::Swamp);
    EXPECT_TRUE(rules->Special_TimerShortEnabled && rules->Special_TimerPaused && rules->Special_ScoreEnable);
    EXPECT_EQ(rules->Special_TimerSeconds, 10);
    EXPECT_EQ(Str(session->msgSpecialComplete->Text), "");

    Named(Texts::kNameLaser);
    // A new ruleset keeps the massacre's countdown and score settings out of the next level's
    // checks.
    rules = Ruleset::New();
    level->Ruleset = rules;
    Game::Critter* critter = Place<Game::Critter>(Rect(600, 300, 50, 60));
    // Given a speed so that the check for zero velocity shows a change made by the activation.
    critter->Velocity = Vector2(30, 40);
    MKIngame::ActivateSpecialFeatures();
    EXPECT_EQ(level->LevelStyle, Game::LevelStyle::Autumn);
    EXPECT_EQ(critter->Gravity, 0.0f) << "the laser level's critters float";
    EXPECT_EQ(critter->Velocity, Vector2(0, 0));

    Named(Texts::kNameBoss);
    rules = Ruleset::New();
    level->Ruleset = rules;
    MKIngame::TargetPlayer =
        reinterpret_cast<Managed::ArrayOf<Game::Target*>*>(Managed::NewArray(Managed::ClassOf<Game::Target>(), 2));
    (*MKIngame::TargetPlayer)[0] = Place<Game::Target>(Rect(608, 568, 64, 64));
    // Stored as a desert level, whose backgrounds activation prepared.
    level->LevelStyle = Game::LevelStyle::Desert;
    MKIngame::vecBackgroundOrigin = Vector2(640, 600);
    MKIngame::ActivateSpecialFeatures();
    EXPECT_EQ(level->LevelStyle, Game::LevelStyle::Storm);
    EXPECT_EQ(MKIngame::vecBackgroundOrigin, Vector2(640, 507)) << "the backgrounds are prepared again for the storm";
    EXPECT_TRUE(level->BossLevel);
    const std::vector<BossBot*> bosses = BossesListed();
    ASSERT_EQ(bosses.size(), 1u);
    EXPECT_EQ(bosses[0]->BossType, BossBotType::Timebombs);
    // Gives y 152. The offset of -448 is the one the boss cycle uses for the time-bomb type, so
    // the opening boss follows the same placement.
    EXPECT_EQ(bosses[0]->get_Position(), Vector2(640, 600 - 448));
}

TEST_F(SpecialLevels, TheArenaSpeedsItsSawUpShortensItsIntervalsAndWarnsBeforeTheZapper)
{
    Named(Texts::kNameArena);
    Game::Critter* critter = Place<Game::Critter>(Rect(600, 560, 50, 60));
    auto* zapper = Place<Game::Zapper>(Rect(600, 100, 32, 32));
    std::vector<LevelObject*> lights;
    // Colours come in pairs and the checks below expect the rules to keep the lights in this
    // order, so the first light of a colour must fill the first slot of its pair.
    for (int32_t colour : {1, 1, 3, 3, 4, 4, 5, 5})
    {
        // The x position uses the count before the new light is added, so the lights stand from
        // 100 to 800 in steps of 100.
        lights.push_back(Light(colour, Vector2(100.0f + 100.0f * float(lights.size()), 50)));
    }
    Step();
    // The saw is not placed by the test: the first update creates it, along with finding the
    // critter, the zapper and the lights.
    ASSERT_NE(rules->arenaSaw, nullptr);
    EXPECT_EQ(rules->arenaCrit, critter);
    EXPECT_EQ(rules->arenaZapper, zapper);
    for (size_t i = 0; i < lights.size(); ++i)
    {
        EXPECT_EQ((*rules->arenaLight)[int32_t(i)], lights[i]);
    }

    // Speeds and fire intervals are recorded whenever they differ from the last frame, so the
    // checks after the loop can compare the order and size of the changes without fixing the exact
    // frames.
    std::vector<float> speeds;
    std::vector<float> fireIntervals;
    float speed = rules->arenaSawSpeed;
    float fire = rules->arenaTimerFireThreshold;
    bool warnedFirst = false;
    std::vector<Game::puFireball*> fireballs;
    while (g_Seconds < 58.0)
    {
        Step();
        const std::vector<Game::puFireball*> listed = Listed<Game::puFireball>(LevelObjectKind::puFireball);
        // Fireballs are looked at in the very frame they appear, before the saw moves on, because
        // the distance of 256 holds for the moment of the drop.
        if (listed.size() > fireballs.size())
        {
            Game::puFireball* ball = listed.back();
            SCOPED_TRACE("fireball " + std::to_string(listed.size()));
            EXPECT_GE(std::fabs(ball->get_Position().x - rules->arenaSaw->get_Position().x), 256.0f);
            EXPECT_EQ(ball->get_Position().y, -96.0f);
            EXPECT_EQ(ball->Gravity, 550.0f);
            EXPECT_EQ(ball->Velocity, Vector2(0, 0));
            fireballs = listed;
        }
        if (rules->arenaSawSpeed != speed)
        {
            speed = rules->arenaSawSpeed;
            speeds.push_back(speed);
        }
        if (rules->arenaTimerFireThreshold != fire)
        {
            fire = rules->arenaTimerFireThreshold;
            fireIntervals.push_back(fire);
        }
        // Assigned anew in each frame of this window, so the value that counts is the one from its
        // last frame, just before 18 s. The zapper must still be off then and be on by 20.2 s.
        if (g_Seconds > 17.5 && g_Seconds < 18.0)
        {
            warnedFirst = lights[7]->Enabled && lights[6]->Enabled && !lights[0]->Enabled && !zapper->Enabled;
        }
        if (g_Seconds > 20.2 && g_Seconds < 20.3)
        {
            EXPECT_TRUE(zapper->Enabled && lights[0]->Enabled);
        }
    }
    EXPECT_TRUE(warnedFirst) << "the far lights come on three seconds before the zapper";
    ASSERT_GE(speeds.size(), 3u);
    // Each step adds 16 to the starting speed of 256, giving 272 and then 288.
    EXPECT_EQ(speeds[0], 256.0f + 16.0f);
    EXPECT_EQ(speeds[1], 256.0f + 32.0f);
    // Each interval is nine tenths of the one before: 30, 27, 24.3. The clock runs out at 30 s and
    // again at 30 + 27 = 57 s, just before the loop stops at 58, which is why two changes and two
    // fireballs are expected.
    ASSERT_EQ(fireIntervals.size(), 2u);
    EXPECT_EQ(fireballs.size(), 2u) << "one fireball each time the fire clock runs out";
    EXPECT_NEAR(fireIntervals[0], 27.0f, 1e-4f);
    EXPECT_NEAR(fireIntervals[1], 24.3f, 1e-4f);
    EXPECT_NEAR(rules->arenaTimerBombThreshold, 36.0f, 1e-4f) << "one bomb after 40 s";
    EXPECT_EQ(BombsListed(), 1);

    // Burned scores nothing in the massacre, but here the cause does not matter: the death of the
    // arena's critter stops the clock and shows the end.
    rules->CountDeaths(critter, Game::DeathType::Burned);
    EXPECT_TRUE(EndShown()) << "the first death ends the arena";
    EXPECT_TRUE(rules->Special_TimerPaused);
}

TEST_F(SpecialLevels, AnArenaTooNarrowForAClearColumnDropsItsFireballAtTheFarEnd)
{
    struct Case
    {
        const char* what;
        Rect safe;
        float sawX;
        float expectedX;
    };

    // Fireballs drop between 32 inside either edge; no column there lies 256 from the saw.
    const Case cases[] = {
        {"saw left of the middle", Rect(100, 36, 400, 648), 280.0f, 468.0f},
        {"saw right of the middle", Rect(100, 36, 400, 648), 320.0f, 132.0f},
    };
    Named(Texts::kNameArena);
    Place<Game::Critter>(Rect(600, 560, 50, 60));
    Place<Game::Zapper>(Rect(600, 100, 32, 32));
    const Rect wide = MKMain::TITLESAFEAREA;
    // Runs once with the normal safe area so that the saw exists before the cases move it.
    Step();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MKMain::TITLESAFEAREA = c.safe;
        rules->arenaTimerSaw = 0.0f;
        rules->arenaSaw->set_Position(Vector2(c.sawX, -96));
        // Puts the fire clock right at its limit, so the single step below drops a fireball.
        rules->arenaTimerFire = rules->arenaTimerFireThreshold;
        // Fireballs from earlier cases stay in the level, so the new one is found by the growth of
        // the list and not by a fixed count.
        const size_t before = Listed<Game::puFireball>(LevelObjectKind::puFireball).size();
        Step();
        const std::vector<Game::puFireball*> balls = Listed<Game::puFireball>(LevelObjectKind::puFireball);
        ASSERT_EQ(balls.size(), before + 1);
        EXPECT_FLOAT_EQ(balls.back()->get_Position().x, c.expectedX);
    }
    MKMain::TITLESAFEAREA = wide;
}

TEST_F(SpecialLevels, TheLaserLevelEndsOnceItsOneShotIsFiredAndItsBeamHasGone)
{
    Named(Texts::kNameLaser);
    Game::Critter* critter = Place<Game::Critter>(Rect(600, 300, 50, 60));
    MKIngame::ActivateSpecialFeatures();
    EXPECT_EQ(MKIngame::PowerupSlot2[0], Game::PowerupType::Laser) << "the level hands out its laser";
    EXPECT_EQ(MKIngame::PowerupSlot2Frame[0], Rect(128, 0, 128, 128));
    EXPECT_EQ(critter->Gravity, 0.0f);
    // An unused shot holds the level open however long it takes.
    Step(0.5);
    EXPECT_FALSE(EndShown()) << "the shot is still in the slot";

    // The second argument, 1, picks the second slot of player 0, the one the level filled; the
    // assert confirms that the shot has left it.
    Game::Powerup::UsePowerup(0, 1, Vector2(100, 300), Vector2(1, 0));
    ASSERT_EQ(MKIngame::PowerupSlot2[0], Game::PowerupType::None);
    const std::vector<Game::puLaserBeam*> beams = Listed<Game::puLaserBeam>(LevelObjectKind::puLaserBeam);
    ASSERT_EQ(beams.size(), 1u);
    Step(0.5);
    EXPECT_EQ(rules->testObj, beams[0]);
    EXPECT_FALSE(EndShown()) << "the beam is still in play";

    // Goes through the event and not through CountDeaths, so it also proves that the rules joined
    // it. Burned is refused here, as it is in the massacre.
    Game::Critter::DeathHandler->Invoke(critter, Game::DeathType::Zapped);
    Game::Critter::DeathHandler->Invoke(critter, Game::DeathType::Burned);
    EXPECT_EQ(rules->get_Special_Score(), 1) << "only zapped critters count";

    Game::MKMain::bTransitioning = true;
    // The flag is enough for the rules to take the beam as gone. The test itself takes it out of
    // the level's list further down.
    beams[0]->ScheduleRemoval = true;
    Step();
    EXPECT_FALSE(EndShown()) << "no end while a transition runs";
    Game::MKMain::bTransitioning = false;
    Step();
    EXPECT_TRUE(EndShown());

    // Played again on the same rules: the old beam is gone and the new shot's beam is followed.
    rules->Unsubscribe(level->Name);
    // Runs from the end to the start, so removing an entry does not shift one that has yet to be
    // visited.
    for (int32_t k = level->ListAllObjects->Count() - 1; k >= 0; --k)
    {
        if ((*level->ListAllObjects)[k] == beams[0])
        {
            level->ListAllObjects->RemoveAt(k);
        }
    }
    // The messages are still visible from the first run and would make EndShown true at once.
    for (Game::Message* msg : {session->msgSpecialComplete, session->msgSpecialRetry, session->msgSpecialQuit})
    {
        msg->Visible = false;
    }
    // Activation fills the slot again. It was emptied by the first shot, and without a refill the
    // second UsePowerup would have no laser to fire.
    MKIngame::ActivateSpecialFeatures();
    Step();
    Game::Powerup::UsePowerup(0, 1, Vector2(100, 300), Vector2(1, 0));
    Step();
    EXPECT_FALSE(EndShown()) << "the new beam is still in play";
    // The same ruleset still held the first beam when it was played again; keeping it would have
    // ended the level while the new beam was in play.
    EXPECT_NE(rules->testObj, beams[0]);
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string and no error, so the caller has to check
    // for that. Binary mode keeps line ends as they are.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Drops the first object of the kind (and colour, when one is given) from the file's text.
std::string WithoutFirst(std::string text, const std::string& kind, int32_t colour = -1)
{
    size_t at = 0;
    // The closing quote is part of the pattern, so a search for Button does not stop at a
    // ButtonLight.
    while ((at = text.find("<LevelObject xsi:type=\"" + kind + "\">", at)) != std::string::npos)
    {
        const size_t end = text.find("</LevelObject>", at) + std::string("</LevelObject>").size();
        const std::string element = text.substr(at, end - at);
        // A negative colour accepts the first object of the kind. Otherwise the whole tag is
        // compared, so colour 3 does not match 13.
        if (colour < 0 || element.find("<ColorIndex>" + std::to_string(colour) + "</ColorIndex>") != std::string::npos)
        {
            return text.erase(at, end - at);
        }
        // Continues behind the element that did not match, so the search moves forward and ends;
        // with no match the text is returned unchanged.
        at = end;
    }
    return text;
}

TEST_F(SpecialLevels, EachAuthoredFilePlaysItsRulesAndAMissingObjectIsSkippedWithOneLine)
{
    // found tells whether the rules picked up the objects or settings of the complete file. An
    // empty removedKind skips the second pass, and a removedColour of -1 takes the first object of
    // the kind.
    struct Case
    {
        const char* file;
        const char* name;
        std::function<bool(const Ruleset*)> found;
        std::string removedKind;
        int32_t removedColour;
    };

    // The count also picks the array: 3 means the pigeon lights, any other number the arena
    // lights. One missing light makes the result false.
    const auto lit = [](const Ruleset* r, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            if ((*(count == 3 ? r->flayLights : r->arenaLight))[i] == nullptr)
            {
                return false;
            }
        }
        return true;
    };
    const Case cases[] = {
        {"FlayThePigeons.xml", Texts::kNamePigeons,
         [&](const Ruleset* r) { return lit(r, 3) && r->flayRect.width() > 0; }, "ButtonLight", 3},
        {"SawSprint.xml", Texts::kNameSaws, [](const Ruleset* r) { return r->Tracker_ListofSaws->Count() == 4; }, "",
         -1},
        {"Massacre.xml", Texts::kNameMass, [](const Ruleset* r) { return r->Special_TimerSeconds == 10; }, "", -1},
        {"LaserField.xml", Texts::kNameLaser, [](const Ruleset* r) { return r->Special_TimerShortEnabled; }, "", -1},
        {"RainArena.xml", Texts::kNameArena,
         [&](const Ruleset* r) { return lit(r, 8) && r->arenaCrit != nullptr && r->arenaZapper != nullptr; }, "Zapper",
         -1},
        {"TheBoss.xml", Texts::kNameBoss, [](const Ruleset*) { return true; }, "Target", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string text = ReadFile(std::string(VORLA_SPECIAL_LEVELS_DIR) + "/" + c.file);
        ASSERT_FALSE(text.empty());
        for (const bool whole : {true, false})
        {
            if (!whole && c.removedKind.empty())
            {
                continue;
            }
            SCOPED_TRACE(whole ? "as authored" : "without one required object");
            // The old ruleset must leave the events before the member is overwritten; afterwards
            // the test has no pointer left to unsubscribe it with.
            rules->UnsubscribeSpecial();
            Game::GameEvents::Reset();
            Game::Level* read =
                Game::Level::ReadText(whole ? text : WithoutFirst(text, c.removedKind, c.removedColour));
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(Str(read->Name), c.name);
            read->SpecialLevel = true;
            level = read;
            MKIngame::LevelCurrent = read;
            rules = Ruleset::New();
            read->Ruleset = rules;
            // Built anew for every pass, as the old entry belongs to the previous level. If the
            // file has no Target, the first entry stays null, which is the case the boss level is
            // tested with.
            MKIngame::TargetPlayer = reinterpret_cast<Managed::ArrayOf<Game::Target*>*>(
                Managed::NewArray(Managed::ClassOf<Game::Target>(), 2));
            for (int32_t k = 0; k < read->ListAllObjects->Count(); ++k)
            {
                if ((*read->ListAllObjects)[k]->Kind == LevelObjectKind::Target)
                {
                    (*MKIngame::TargetPlayer)[0] = static_cast<Game::Target*>((*read->ListAllObjects)[k]);
                }
            }
            // Hidden again because a completion message left visible by the last level would tell
            // the new rules that they are already over.
            session->msgSpecialComplete->Visible = false;
            const std::string reports = CaptureReports(
                [&]
                {
                    MKIngame::ActivateSpecialFeatures();
                    // Five seconds, or 300 updates. The missing object is met again and again in
                    // that time, so a count of one proves that it is reported once and not every
                    // frame.
                    Step(300 * kFrame);
                });
            EXPECT_EQ(CountOccurrences(reports, "the level has no"), whole ? 0u : 1u) << reports;
            if (whole)
            {
                EXPECT_TRUE(c.found(rules));
            }
        }
        // These checks see what the second pass left behind, so they hold for the file with its
        // object removed: the arena's clock runs without a zapper, and the boss level still gets
        // its storm and one boss without a target.
        if (std::string(c.name) == Texts::kNameArena)
        {
            EXPECT_NE(Str(rules->Special_strSeconds), "0") << "the arena's clock runs from the start";
        }
        if (std::string(c.name) == Texts::kNameBoss)
        {
            EXPECT_EQ(BossesListed().size(), 1u);
            EXPECT_EQ(level->LevelStyle, Game::LevelStyle::Storm);
        }
    }
}
} // namespace
