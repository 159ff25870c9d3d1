// Boss robots on a level in play: hits and stun, the time-bomb volley, the flamethrower's cycle, the
// rampaging boss's turns and crash, fans holding the saw boss up, patrol speeds; the drill and the
// shield; the rolling time bomb.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Simulation/BossBot.h"
#include "Game/SpriteBatch/tests/EffectTestFixture.h"
#include "ScriptAPI/Engine/Time.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using namespace EffectTesting;
using Game::BossBot;
using Game::BossBotType;
using Game::puBomb;

// One frame of the stepped clock, in seconds. Passing it to Run as the duration gives exactly one
// frame, since the quotient is 1.
constexpr double kFrame = 1.0 / 60.0;
constexpr float kToDegrees = 180.0f / std::numbers::pi_v<float>;

// Nothing here runs by itself: a test moves the clock with Tick and calls the updates it wants.
// Run calls Update on the boss and at most its attachment, so a thrown bomb gets no update until a
// test gives it one.
class Bosses : public EffectManagers
{
protected:
    // The threat voices are the audio manager's; a harness test earlier in the run may have left
    // sources of its destroyed scene there. These tests run without audio.
    void SetUp() override
    {
        EffectManagers::SetUp();
        // The loop goes over the addresses of the static pointers, so the assignment clears the
        // statics themselves and not copies of them.
        for (Game::AudioManager::Source** voice :
             {&Game::AudioManager::vocBossDestroyPinchSE, &Game::AudioManager::vocBossBeepDisappointSE,
              &Game::AudioManager::vocBossGotoSE, &Game::AudioManager::vocBossQuenvelSE,
              &Game::AudioManager::vocBossWelcomeSE, &Game::AudioManager::vocBossMutilateSE})
        {
            *voice = nullptr;
        }
    }

    void TearDown() override
    {
        // These statics outlive the fixture. Restoring them here also covers a test that a failed
        // ASSERT ends early. The write through level comes before the base teardown, so it does
        // not depend on what that leaves of the level.
        MKMain::IsOnPC = false;
        MKIngame::TotalDeadCritters = 0;
        level->RulesetType = Game::RulesetType::Singleplayer;
        EffectManagers::TearDown();
    }

    // A boss of the kind placed at `at` and set up by its first update, then put on its row with its
    // entry done, as it is once it has dropped in.
    BossBot* OnTrack(BossBotType type, Vector2 at, Rect box = Rect(0, 0, 160, 160))
    {
        // The boss is listed before its first update, so scans of the level's objects find it from
        // then on. StoredPosition is read only after that update. Its y is the row the boss keeps:
        // the saw boss placed at y 400 later sinks back to 400.
        BossBot* boss = BossBot::New(box, 48);
        boss->BossType = type;
        boss->set_Position(at);
        level->ListAllObjects->Add(boss);
        Tick();
        boss->Update(level);
        boss->set_Position(boss->StoredPosition);
        boss->DoneEntering = true;
        return boss;
    }

    // Advances the clock and lets the time manager work out the new frame's delta. It updates no
    // object, so it has to come before the Update calls that are meant to see that delta.
    void Tick(double seconds = kFrame)
    {
        g_Seconds += seconds;
        GetTimeManager()->UpdateTime();
    }

    // Frames of the boss (and its attachment) for about `seconds`; `each` runs after every frame.
    template <class Each>
    void Run(BossBot* boss, double seconds, Each each)
    {
        // Rounding instead of truncating keeps a quotient that lands just under a whole number
        // from losing a frame. For example, 2.9 s gives 174 frames and 0.15 s gives 9.
        const int32_t frames = int32_t(std::lround(seconds / kFrame));
        for (int32_t f = 0; f < frames; ++f)
        {
            Tick();
            boss->Update(level);
            // The attachment follows the boss, so it works from the position the boss has reached
            // in this frame. The callback comes last and sees both finished.
            UpdateAttachment(boss);
            each();
        }
    }

    void Run(BossBot* boss, double seconds)
    {
        Run(boss, seconds, [] {});
    }

    void UpdateAttachment(BossBot* boss)
    {
        LevelObject* attachment = boss->Attachment;
        if (attachment == nullptr)
        {
            return;
        }
        // The casts are unchecked, so Kind has to select the matching type. A zapper or a saw
        // lands in the default branch: the patrol and fan tests expect the boss's own Update to
        // carry those along.
        switch (attachment->Kind)
        {
            case LevelObjectKind::BossBotDrill:
                static_cast<Game::BossBotDrill*>(attachment)->Update(level);
                break;
            case LevelObjectKind::BossBotShield:
                static_cast<Game::BossBotShield*>(attachment)->Update(level);
                break;
            default:
                break;
        }
    }

    // Collects the bombs in list order. The volley test relies on that order to match bomb k with
    // the k-th expected angle.
    std::vector<puBomb*> Bombs() const
    {
        std::vector<puBomb*> bombs;
        for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
        {
            LevelObject* obj = (*level->ListAllObjects)[k];
            if (obj->Kind == LevelObjectKind::puBomb)
            {
                bombs.push_back(static_cast<puBomb*>(obj));
            }
        }
        return bombs;
    }

    void RemoveBombs()
    {
        // Goes backwards because RemoveAt moves the later entries down. With bombs at 3 and 4, a
        // forward loop would remove 3, find the other bomb moved to 3 and step on to 4, missing
        // it.
        for (int32_t k = level->ListAllObjects->Count() - 1; k >= 0; --k)
        {
            if ((*level->ListAllObjects)[k]->Kind == LevelObjectKind::puBomb)
            {
                level->ListAllObjects->RemoveAt(k);
            }
        }
    }

    Game::Critter* CritterAt(Rect box) { return Place<Game::Critter>(box); }

    bool Listed(const LevelObject* obj) const
    {
        for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
        {
            if ((*level->ListAllObjects)[k] == obj)
            {
                return true;
            }
        }
        return false;
    }

    // Takes the object out of the list without marking it for removal or changing any of its
    // fields, and removes every entry that points to it.
    void Unlist(const LevelObject* obj)
    {
        for (int32_t k = level->ListAllObjects->Count() - 1; k >= 0; --k)
        {
            if ((*level->ListAllObjects)[k] == obj)
            {
                level->ListAllObjects->RemoveAt(k);
            }
        }
    }
};

TEST_F(Bosses, AHitDuringTheStunDoesNothingAndTheThirdHitStartsTheCrash)
{
    struct Case
    {
        BossBotType type;
        float stun;
    };

    // Both bosses stay listed in the same level, but Run updates just the one it is given, so the
    // first does not disturb the second.
    for (const Case& c : {Case{BossBotType::Timebombs, 2.0f}, Case{BossBotType::Rampaging, 0.5f}})
    {
        SCOPED_TRACE(int32_t(c.type));
        BossBot* boss = OnTrack(c.type, Vector2(640, 300));
        boss->TakeDamage();
        EXPECT_EQ(boss->HP, 2.0f);
        EXPECT_EQ(boss->StunTimer, c.stun);
        Run(boss, c.stun - 0.1);
        // This hit lands with about 0.1 s of stun left. It must neither cost a hit point nor
        // restart the stun: 0.2 s later the timer has to read 0, while a restarted 2 s stun would
        // still have about 1.8 s to go.
        boss->TakeDamage();
        EXPECT_EQ(boss->HP, 2.0f) << "still stunned";
        Run(boss, 0.2);
        EXPECT_EQ(boss->StunTimer, 0.0f);
        boss->TakeDamage();
        EXPECT_EQ(boss->HP, 1.0f);
        EXPECT_FALSE(boss->Dying);
        Run(boss, c.stun + 0.1);
        // Dying is checked with no update in between, so TakeDamage itself has to start the crash
        // when the hit points reach 0.
        boss->TakeDamage();
        EXPECT_EQ(boss->HP, 0.0f);
        EXPECT_TRUE(boss->Dying) << "the last hit starts the crash in the same call";
    }

    // A growing blast reaches the boss in each of its frames; the stun lets only the first count.
    BossBot* boss = OnTrack(BossBotType::Drill, Vector2(400, 300));
    // The blast starts on the boss and grows over ten frames, about 0.17 s. Without the stun,
    // several of those frames could each take a hit point. The bosses left at x = 640 have their
    // near edge at 560, beyond the blast's reach of 528.
    Game::Explosion::New(boss->get_Position(), 128.0f);
    for (int32_t frame = 0; frame < 10; ++frame)
    {
        EffectFrame(kFrame);
    }
    EXPECT_EQ(boss->HP, 2.0f);
}

TEST_F(Bosses, TheTimeBombVolleyGrowsAsTheBossWeakens)
{
    // The angles are offsets from the aimed shot, in the order the bombs are thrown. Negative
    // angles point up, since y grows downwards. At 1 HP on PC the second bomb moves from -35 to
    // -70 and a fourth is added at 70.
    struct Case
    {
        float hp;
        bool onPC;
        std::vector<float> degrees;
    };

    const Case cases[] = {
        {3.0f, false, {0.0f}}, {2.0f, false, {0.0f, -35.0f}}, {1.0f, false, {0.0f, -35.0f, 35.0f}},
        {3.0f, true, {0.0f}},  {2.0f, true, {0.0f, -35.0f}},  {1.0f, true, {0.0f, -70.0f, 35.0f, 70.0f}},
    };
    BossBot* boss = OnTrack(BossBotType::Timebombs, Vector2(640, 200));
    // The critter's centre is (940, 200), level with the boss at (640, 200). The aimed bomb
    // therefore flies at angle 0, and the measured angles can be compared with the table directly.
    Game::Critter* critter = CritterAt(Rect(924, 184, 32, 32));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "HP " << c.hp << (c.onPC ? " on PC" : ""));
        RemoveBombs();
        // Writing HP directly changes the volley's size without going through TakeDamage, so no
        // stun is started. Calling Attack directly likewise bypasses the wait for its timer.
        boss->HP = c.hp;
        MKMain::IsOnPC = c.onPC;
        boss->Attack(level);
        // The timer restarts at -5 and not at 0. It fires at 5, which makes the wait between
        // volleys 10 s although the first comes after 5 s.
        EXPECT_EQ(boss->AttackTimer, -5.0f);
        const std::vector<puBomb*> bombs = Bombs();
        // An ASSERT, because the loop below indexes the expected angles by bomb and must not run
        // past them.
        ASSERT_EQ(bombs.size(), c.degrees.size());
        for (size_t k = 0; k < bombs.size(); ++k)
        {
            EXPECT_EQ(bombs[k]->get_Position(), boss->get_Position());
            EXPECT_NEAR(bombs[k]->Velocity.magnitude(), 256.0f, 0.01f);
            EXPECT_NEAR(std::atan2(bombs[k]->Velocity.y, bombs[k]->Velocity.x) * kToDegrees, c.degrees[k], 0.01f);
        }
    }

    RemoveBombs();
    MKIngame::TotalDeadCritters = 1;
    boss->Attack(level);
    EXPECT_TRUE(Bombs().empty()) << "no volley once a critter has died";
    MKIngame::TotalDeadCritters = 0;

    // With no critter to aim at the first bomb starts at rest and the others fan out from angle 0.
    Unlist(critter);
    // HP is still 1 and the PC flag still set from the last case, so a full volley has four bombs.
    // The aim vector is now zero, and normalising it by plain division would give NaN, which the
    // loop at the end looks for.
    boss->Attack(level);
    const std::vector<puBomb*> bombs = Bombs();
    ASSERT_EQ(bombs.size(), 4u);
    EXPECT_EQ(bombs[0]->Velocity, Vector2(0, 0));
    EXPECT_NEAR(std::atan2(bombs[1]->Velocity.y, bombs[1]->Velocity.x) * kToDegrees, -70.0f, 0.01f);
    for (puBomb* bomb : bombs)
    {
        EXPECT_TRUE(std::isfinite(bomb->Velocity.x) && std::isfinite(bomb->Velocity.y));
    }
}

TEST_F(Bosses, VolleysComeEveryTenSecondsEvenWhileStunned)
{
    for (const bool stunned : {false, true})
    {
        SCOPED_TRACE(stunned ? "stunned" : "patrolling");
        level->ListAllObjects->Clear();
        CritterAt(Rect(100, 600, 32, 32));
        BossBot* boss = OnTrack(BossBotType::Timebombs, Vector2(640, 200));
        if (stunned)
        {
            // 60 s outlasts the 25.5 s run, so the boss is stunned for every volley counted here.
            boss->StunTimer = 60.0f;
        }
        const float startX = boss->get_Position().x;
        std::vector<double> volleys;
        size_t bombs = 0;
        const double start = g_Seconds;
        Run(boss, 25.5,
            [&]
            {
                // Run does not update the bombs, so they stay listed after they are thrown and a
                // longer list means a new volley. A volley is recorded once, however many bombs it
                // holds.
                if (Bombs().size() > bombs)
                {
                    bombs = Bombs().size();
                    volleys.push_back(g_Seconds - start);
                }
            });
        ASSERT_EQ(volleys.size(), 3u);
        // The timer climbs from 0 to 5 for the first volley, then from -5 to 5 for the others,
        // giving 5, 15 and 25 s. The 0.05 s of tolerance is three frames, which also covers the
        // frame already spent in OnTrack.
        EXPECT_NEAR(volleys[0], 5.0, 0.05);
        EXPECT_NEAR(volleys[1], 15.0, 0.05);
        EXPECT_NEAR(volleys[2], 25.0, 0.05);
        if (stunned)
        {
            EXPECT_EQ(boss->get_Position().x, startX) << "a stunned boss stands still";
        }
        else
        {
            EXPECT_NE(boss->get_Position().x, startX);
        }
    }
}

TEST_F(Bosses, TheFlamethrowerBurnsInTheLastSecondOfEachCycleAndAHitResetsIt)
{
    CritterAt(Rect(200, 600, 32, 32));
    BossBot* boss = OnTrack(BossBotType::Flamethrower, Vector2(640, 200));
    ASSERT_NE(boss->Emitter, nullptr);
    ASSERT_EQ(boss->Attachment->Kind, LevelObjectKind::BossBotFlamethrower);
    const double start = g_Seconds;
    std::vector<double> ignitions;
    std::vector<double> clicks;
    bool burning = false;
    int32_t stage = 0;
    // Turns the state after each frame into times of change. An ignition is a step from off to on,
    // while clickStage counts whenever it differs from the previous frame, in either direction.
    // The four expected times therefore also mean that the stage does not change between 2.75 and
    // 6.5 s.
    const auto watch = [&]
    {
        if (boss->Emitter->eEmitting && !burning)
        {
            ignitions.push_back(g_Seconds - start);
        }
        burning = boss->Emitter->eEmitting;
        if (boss->clickStage != stage)
        {
            clicks.push_back(g_Seconds - start);
            stage = boss->clickStage;
        }
    };
    // A cycle lasts 4 s and burns from second 3 to second 4, with clicks 0.5 s and 0.25 s before
    // ignition. At 7.5 s the boss is in the middle of its second burn, so the hit that follows
    // interrupts a live flame.
    Run(boss, 7.5, watch);
    ASSERT_EQ(ignitions.size(), 2u);
    EXPECT_NEAR(ignitions[0], 3.0, 0.05);
    EXPECT_NEAR(ignitions[1], 7.0, 0.1);
    ASSERT_GE(clicks.size(), 4u);
    EXPECT_NEAR(clicks[0], 2.5, 0.05);
    EXPECT_NEAR(clicks[1], 2.75, 0.05);
    EXPECT_NEAR(clicks[2], 6.5, 0.1);
    EXPECT_NEAR(clicks[3], 6.75, 0.1);
    EXPECT_TRUE(burning);
    // The nozzle aims from itself at the critter, below and to the left.
    EXPECT_LT(boss->ComputeVector.x, 0.0f);
    EXPECT_GT(boss->ComputeVector.y, 0.0f);

    boss->TakeDamage();
    ignitions.clear();
    const double hit = g_Seconds;
    Run(boss, 2.0, watch);
    EXPECT_TRUE(ignitions.empty()) << "never while stunned";
    // The watcher still had burning set when the hit landed, so a flame that simply carried on
    // would not be recorded as an ignition. This check catches that case.
    EXPECT_FALSE(burning);
    Run(boss, 3.5, watch);
    ASSERT_EQ(ignitions.size(), 1u);
    // Ignition times count from start, while hit is a clock reading, hence the subtraction. After
    // the hit come 2 s of stun and 3 s of a fresh cycle, 5 s in all, inside the 5.5 s that the two
    // runs cover.
    EXPECT_NEAR(ignitions[0] - (hit - start), 2.0 + 3.0, 0.1) << "the cycle starts again when the stun ends";
}

TEST_F(Bosses, TheRampagingBossTurnsUpThenLeftThenRightAndCrashesAfterThreeSeconds)
{
    BossBot* boss = OnTrack(BossBotType::Rampaging, Vector2(640, 300));
    ASSERT_EQ(boss->Attachment->Kind, LevelObjectKind::BossBotShield);
    EXPECT_EQ(boss->Attachment->Scale, 1.5f);
    LevelObject* wall = Block(Rect(900, 0, 64, 720));
    // The contact normal is the same on every call, so the new heading comes from the fixed order
    // up, left, right and not from the side that was hit. The fourth entry shows the order
    // wrapping round to up.
    const Vector2 turns[] = {Vector2(0, -1), Vector2(-1, 0), Vector2(1, 0), Vector2(0, -1)};
    for (const Vector2& next : turns)
    {
        boss->EvaluateCollision(boss, wall, Vector2(-1, 0));
        EXPECT_EQ(boss->ComputeVector, next);
    }
    LevelObject* notSolid = LevelObject::New();
    // The heading is up at this point. One wrongly accepted contact would turn it to (-1, 0) and
    // two to (1, 0), so the single check below catches either mistake.
    boss->EvaluateCollision(boss, notSolid, Vector2(0, 1));
    boss->EvaluateCollision(nullptr, wall, Vector2(0, 1));
    EXPECT_EQ(boss->ComputeVector, Vector2(0, -1)) << "only its own contacts with solid blocks turn it";

    // A dying boss that touches a solid explodes at once, so the wall has to go for the full
    // three-second spin to be timed.
    Unlist(wall);
    auto* exit = Place<Game::Elevator>(Rect(1000, 500, 128, 128));
    exit->Enabled = false;
    level->Elevator1 = exit;
    boss->Kill();
    EXPECT_TRUE(boss->Attachment->ScheduleRemoval) << "the shield goes at once";
    Run(boss, 2.9);
    EXPECT_FALSE(boss->ScheduleRemoval);
    EXPECT_GT(boss->Scale, 3.8f) << "it grows as it spins";
    // Counted after 2.9 s, so the rise checked below belongs to the last nine frames, which take
    // the spin to 3.05 s and past its end.
    const int32_t emitters = EmitterCount();
    Run(boss, 0.15);
    EXPECT_TRUE(boss->ScheduleRemoval);
    EXPECT_TRUE(exit->Enabled);
    EXPECT_GT(EmitterCount(), emitters);
}

TEST_F(Bosses, ADyingBossThatTouchesASolidExplodesOnceAndOpensTheExit)
{
    BossBot* boss = OnTrack(BossBotType::Timebombs, Vector2(640, 300));
    auto* exit = Place<Game::Elevator>(Rect(1000, 500, 128, 128));
    exit->Enabled = false;
    level->Elevator1 = exit;
    LevelObject* floor = Block(Rect(0, 680, 1280, 40));
    boss->EvaluateCollision(boss, floor, Vector2(0, -1));
    EXPECT_FALSE(boss->ScheduleRemoval) << "a living boss just lands";

    boss->Kill();
    // Counted after Kill, so emitters that the kill itself may add are not mistaken for the
    // explosion.
    const int32_t before = EmitterCount();
    boss->EvaluateCollision(boss, floor, Vector2(0, -1));
    EXPECT_TRUE(boss->ScheduleRemoval);
    EXPECT_TRUE(exit->Enabled);
    const int32_t after = EmitterCount();
    EXPECT_GT(after, before);
    // The boss is still in the list with its removal scheduled, so another contact can reach it
    // before the removal pass. It must not set off its effects again.
    boss->EvaluateCollision(boss, floor, Vector2(0, -1));
    EXPECT_EQ(EmitterCount(), after) << "a second contact in the same frame blows nothing up";
}

TEST_F(Bosses, KillSendsEachKindOnItsWay)
{
    // The title-safe centre is x = 640.
    struct Case
    {
        BossBotType type;
        float x;
        Vector2 velocity;
        Vector2 expected;
        float gravity;
    };

    // The sideways push points to the centre whichever way the boss was moving: the first two rows
    // differ only in velocity and expect the same result. Bosses at 300 go right and those at 900
    // go left. A negative y velocity throws the boss up before gravity brings it down.
    const Case cases[] = {
        {BossBotType::Timebombs, 300, Vector2(-128, 0), Vector2(128, 0), 200},
        {BossBotType::Timebombs, 300, Vector2(128, 0), Vector2(128, 0), 200},
        {BossBotType::Drill, 300, Vector2(-128, 0), Vector2(128, -256), 200},
        {BossBotType::Buzzsaw, 900, Vector2(128, 0), Vector2(-128, -256), 100},
        {BossBotType::Flamethrower, 900, Vector2(128, 0), Vector2(-128, -400), 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int32_t(c.type) << " at " << c.x);
        level->ListAllObjects->Clear();
        BossBot* boss = OnTrack(c.type, Vector2(c.x, 300));
        boss->Velocity = c.velocity;
        boss->Kill();
        EXPECT_TRUE(boss->Dying);
        EXPECT_EQ(boss->Velocity, c.expected);
        EXPECT_EQ(boss->Gravity, c.gravity);
        if (c.type == BossBotType::Buzzsaw)
        {
            EXPECT_TRUE(boss->Attachment->ScheduleRemoval);
        }
        if (c.type == BossBotType::Flamethrower)
        {
            EXPECT_TRUE(boss->Emitter->ScheduleRemoval);
        }
    }
}

TEST_F(Bosses, AnEnabledFanHoldsTheSawBossUpUntilItIsSwitchedOff)
{
    BossBot* boss = OnTrack(BossBotType::Buzzsaw, Vector2(640, 400));
    ASSERT_EQ(boss->Attachment->Kind, LevelObjectKind::Buzzsaw);
    auto* fan = Place<Game::Fan>(Rect(600, 600, 64, 64));
    fan->Enabled = true;
    Game::FanPushZone* zone = Game::FanPushZone::New(fan);
    zone->PushZone = Rect(540, 0, 200, 600);
    fan->PushZone = zone;
    // Puts the boss 100 above its row at y 400 and inside the push zone, which ends at y 600. If
    // the fan did not hold it, it would sink.
    boss->set_Position(Vector2(640, 300));
    Run(boss, 1.0);
    EXPECT_TRUE(boss->InFanZone);
    EXPECT_EQ(boss->get_Position().y, 300.0f);
    EXPECT_NEAR(Vector2::Distance(boss->Attachment->get_Position(), boss->get_Position()), 128.0f, 0.01f)
        << "the saw orbits the boss";

    fan->Enabled = false;
    // Half a second at 128 a second is 64, from 300 to 364. Another half second would reach 428,
    // so the final check for exactly 400 shows that the descent is clamped to the row.
    Run(boss, 0.5);
    EXPECT_FALSE(boss->InFanZone);
    EXPECT_NEAR(boss->get_Position().y, 364.0f, 0.5f) << "sinks at 128 a second";
    Run(boss, 0.5);
    EXPECT_EQ(boss->get_Position().y, 400.0f) << "and stops on its row";
}

TEST_F(Bosses, PatrolSpeedRisesAsHitPointsFallAndKeepsTheDirection)
{
    // Each lost hit point adds 32 to the speed: 128, 160, 192.
    for (const auto& [hp, speed] : {std::pair{3.0f, 128.0f}, std::pair{2.0f, 160.0f}, std::pair{1.0f, 192.0f}})
    {
        SCOPED_TRACE(hp);
        level->ListAllObjects->Clear();
        BossBot* boss = OnTrack(BossBotType::Zapper, Vector2(640, 300));
        boss->HP = hp;
        // A standing boss has no direction to keep and sets off to the right. Further down, the
        // velocity of -3 gives only its sign: the size is replaced by the patrol speed.
        boss->Velocity = Vector2(0, 0);
        Run(boss, kFrame);
        EXPECT_EQ(boss->Velocity, Vector2(speed, 0));
        EXPECT_EQ(boss->Attachment->get_Position(), boss->get_Position() + Vector2(0, 128)) << "the zapper hangs below";
        boss->Velocity = Vector2(-3, 0);
        Run(boss, kFrame);
        EXPECT_EQ(boss->Velocity, Vector2(-speed, 0)) << "a reversal carries over";
    }
}

TEST_F(Bosses, TheDrillCutsWhatPassesUnderItWhileItsBossLives)
{
    BossBot* boss = OnTrack(BossBotType::Drill, Vector2(400, 200));
    auto* drill = static_cast<Game::BossBotDrill*>(boss->Attachment);
    ASSERT_EQ(drill->Kind, LevelObjectKind::BossBotDrill);
    // One frame lets the drill's own Update place its box relative to the boss. The box is copied
    // afterwards, so the objects below are laid out against a fixed area.
    Run(boss, kFrame);
    const Rect cut = drill->BoundingRect;
    EXPECT_NEAR(cut.center().x, 480.0f, 1.0f) << "hangs 64 below, shifted 80 to the side";
    EXPECT_NEAR(cut.center().y, 264.0f, 1.0f);

    // Kept off the boss's row so that the boss does not drop at them.
    const Rect under(cut.x() + 8, cut.yMax() - 40, 24, 24);
    puBomb* bomb = puBomb::New(Vector2(under.center().x, under.center().y), Vector2(0, 0));
    bomb->Gravity = 0.0f;
    auto* wall = Place<Game::LevelBreakableObject>(under);
    Game::Critter* dead = CritterAt(under);
    dead->Dead = true;
    // Set by hand, and the drill is then updated without its boss, so no boss update can change
    // the flag before the drill reads it.
    boss->Attacking = true;
    drill->Update(level);
    // The fuse burns out at 4.75, so the drill moves the timer just past its end. The explosion is
    // left to the bomb's own next update and does not happen inside the drill's pass.
    EXPECT_FLOAT_EQ(bomb->timer, 4.76f);
    EXPECT_TRUE(wall->ScheduleRemoval);
    EXPECT_EQ(deaths->Calls, 0) << "a dead critter is not killed again";
    Tick();
    bomb->Update(level);
    EXPECT_TRUE(bomb->ScheduleRemoval) << "the bomb goes off on its next update";
    EXPECT_FALSE(ExplosionManager::get_Explosions()->Count() == 0);

    // Added after the first pass, so the death count goes from 0 to 1 through this critter alone.
    // The dead one still lies in the same place.
    Game::Critter* living = CritterAt(under);
    drill->Update(level);
    EXPECT_EQ(deaths->Calls, 1);
    EXPECT_EQ(deaths->LastType, Game::DeathType::Chopped);

    boss->Dying = true;
    Game::Critter* spared = CritterAt(under);
    drill->Update(level);
    EXPECT_FALSE(spared->Dead) << "a dying boss's drill harms nothing";
    EXPECT_TRUE(living->Dead);
    boss->ScheduleRemoval = true;
    drill->Update(level);
    EXPECT_TRUE(drill->ScheduleRemoval) << "it leaves with its boss";
}

TEST_F(Bosses, TheShieldDestroysExplosivesAndZapsCrittersByAnyOfTheirNinePoints)
{
    BossBot* boss = OnTrack(BossBotType::Rampaging, Vector2(640, 360));
    auto* shield = static_cast<Game::BossBotShield*>(boss->Attachment);
    Run(boss, kFrame);
    const Vector2 centre = shield->get_Position();
    EXPECT_EQ(centre, boss->get_Position());

    // At 120 from the centre the bomb is inside the shield's reach of 128. Its timer is 0.05 s
    // short of the 4.75 s fuse, so the ten frames further down, about 0.17 s, would set it off if
    // the shield had not already destroyed it.
    puBomb* bomb = puBomb::New(centre + Vector2(-120, 0), Vector2(0, 0));
    bomb->timer = 4.7f;
    // Only a corner of this one comes within 128 of the centre (about 127.3 away).
    Game::Critter* grazed = CritterAt(Rect(centre.x + 90, centre.y + 90, 64, 64));
    // Its nearest corner is 93 away on both axes, about 131.5 in all, so it stays just outside.
    // The grazed critter's centre is about 172.5 away and its nearest edge middles about 151.6, so
    // a check without corners would miss it.
    Game::Critter* clear = CritterAt(Rect(centre.x + 93, centre.y + 93, 64, 64));
    shield->Update(level);
    EXPECT_TRUE(bomb->ScheduleRemoval);
    for (int32_t frame = 0; frame < 10; ++frame)
    {
        Tick();
        bomb->Update(level);
    }
    EXPECT_EQ(ExplosionManager::get_Explosions()->Count(), 0) << "destroyed before it explodes on its own";
    EXPECT_TRUE(grazed->Dead);
    EXPECT_EQ(deaths->LastType, Game::DeathType::Zapped);
    EXPECT_FALSE(clear->Dead);
}

TEST_F(Bosses, AZapperBossBlownUpLeavesItsZapperToTheRemovalPass)
{
    Game::Critter* before = CritterAt(Rect(600, 260, 32, 32));
    BossBot* boss = OnTrack(BossBotType::Zapper, Vector2(640, 300));
    LevelObject* zapper = boss->Attachment;
    // Critters are listed before and after the boss and its zapper. If the zapper were taken out
    // while the blast was going through the list, later entries would move down and one could be
    // skipped, and the count of three deaths would show it.
    Game::Critter* after = CritterAt(Rect(680, 260, 32, 32));
    Game::Critter* last = CritterAt(Rect(560, 300, 32, 32));
    boss->HP = 1.0f;
    // The tests add to the list directly, so the level's own total is brought into line here
    // before the removal pass has to lower it.
    level->TotalObjects = level->ListAllObjects->Count();
    const int32_t objects = level->TotalObjects;

    Game::Explosion::New(boss->get_Position(), 200.0f);
    for (int32_t frame = 0; frame < 12; ++frame)
    {
        EffectFrame(kFrame);
    }
    EXPECT_TRUE(boss->Dying);
    EXPECT_TRUE(before->Dead && after->Dead && last->Dead);
    EXPECT_EQ(deaths->Calls, 3) << "the blast met every other object exactly once";
    EXPECT_FALSE(zapper->Enabled);
    EXPECT_TRUE(Listed(zapper)) << "still listed until the removal pass";

    MKIngame::RemoveFinishedObjects(level);
    EXPECT_FALSE(Listed(zapper));
    EXPECT_TRUE(Listed(boss));
    EXPECT_EQ(level->TotalObjects, objects - 1);
}

TEST_F(Bosses, TheTimeBombReddensOnlyAloneAndGoesOffAfterItsFuse)
{
    struct Case
    {
        Game::RulesetType rules;
        float gameTime;
        double seconds;
        bool reddens;
    };

    // The fuse takes 4.75 s of game time in both cases. At half game speed that becomes 4.75 / 0.5
    // = 9.5 s on the clock.
    for (const Case& c : {Case{Game::RulesetType::Singleplayer, 1.0f, 4.75, true},
                          Case{Game::RulesetType::Multiplayer, 0.5f, 9.5, false}})
    {
        SCOPED_TRACE(int32_t(c.rules));
        level->ListAllObjects->Clear();
        ExplosionManager::get_Explosions()->Clear();
        level->RulesetType = c.rules;
        MKMain::GT = c.gameTime;
        puBomb* bomb = puBomb::New(Vector2(640, 300), Vector2(0, 0));
        bomb->Gravity = 0.0f;
        ASSERT_NE(bomb->Emitter, nullptr);
        const double start = g_Seconds;
        // The small margin absorbs rounding in the summed clock, which could otherwise add a
        // frame. At half the fuse green and blue have dropped from 1 to about 0.5 with red still
        // full, or have not moved at all in multiplayer.
        while (g_Seconds - start < c.seconds / 2.0 - 1e-9)
        {
            Tick();
            bomb->Update(level);
        }
        EXPECT_NEAR(bomb->Color.g, c.reddens ? 0.5f : 1.0f, 0.01f);
        EXPECT_EQ(bomb->Color.b, bomb->Color.g);
        EXPECT_EQ(bomb->Color.r, 1.0f);
        // The extra second limits the wait: a bomb that never goes off ends the loop and fails the
        // time check below instead of hanging the test.
        while (!bomb->ScheduleRemoval && g_Seconds - start < c.seconds + 1.0)
        {
            Tick();
            bomb->Update(level);
        }
        EXPECT_NEAR(g_Seconds - start, c.seconds, 0.03);
        // Its own blast of 128 beside the one the explosion effect brings.
        ASSERT_EQ(ExplosionManager::get_Explosions()->Count(), 2);
        // The bomb's own blast is expected first in the list, so it has to be created before the
        // one that comes with the effect.
        EXPECT_EQ((*ExplosionManager::get_Explosions())[0]->MaxRadius, 128.0f);
        EXPECT_TRUE(bomb->Emitter->ScheduleRemoval);
    }
    MKMain::GT = 1.0f;
}

TEST_F(Bosses, TheTimeBombRollsWithItsTravelAndTheRemovalPassEndsItsFuse)
{
    level->RulesetType = Game::RulesetType::Multiplayer;
    puBomb* right = puBomb::New(Vector2(300, 300), Vector2(0, 0));
    puBomb* left = puBomb::New(Vector2(900, 300), Vector2(0, 0));
    for (puBomb* bomb : {right, left})
    {
        bomb->Gravity = 0.0f;
    }
    right->Velocity = Vector2(100, 0);
    left->Velocity = Vector2(-100, 0);
    float elapsed = 0.0f;
    for (int32_t frame = 0; frame < 60; ++frame)
    {
        Tick();
        // Adds up the deltas that the updates themselves read, so the turning rate is measured
        // over the time the bombs actually rolled.
        elapsed += VorlaEngine::Time::get_deltaTime();
        right->Update(level);
        left->Update(level);
    }
    EXPECT_NEAR(right->Rotation * kToDegrees / elapsed, 146.67f, 0.01f) << "degrees a second";
    EXPECT_NEAR(360.0f - left->Rotation, right->Rotation, 1e-3f) << "backwards, wrapped into range";
    const Vector2 fuse = right->Emitter->ePosition - right->get_Position();
    // The fuse emitter sits 24 from the bomb's centre. Its direction depends on how far the bomb
    // has turned, so only the distance is checked.
    EXPECT_NEAR(fuse.magnitude(), 24.0f, 0.01f);

    // Marked by hand, without an explosion, so it has to be the removal pass that ends the fuse
    // emitter. The unmarked left bomb shows that the pass leaves the others burning.
    right->ScheduleRemoval = true;
    MKIngame::RemoveFinishedObjects(level);
    EXPECT_TRUE(right->Emitter->ScheduleRemoval);
    EXPECT_FALSE(left->Emitter->ScheduleRemoval);
}
} // namespace
