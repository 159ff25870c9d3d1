// The kinds that release or project something, on a level in play: bubble makers and their bubbles,
// zappers and their beams, oil drums and bombs.
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/ZapZone.h"
#include "Game/SpriteBatch/tests/EffectTestFixture.h"

#include <numbers>

namespace
{
using namespace EffectTesting;
using Game::Bubble;
using Game::BubbleManager;

// Ninety degrees in radians. A zapper at rotation 0 points up, so this turn makes its beam run to
// the right.
constexpr float kQuarterTurn = std::numbers::pi_v<float> * 0.5f;

// Drives the devices by a hand-moved clock: each helper advances g_Seconds and calls UpdateTime
// before it updates anything, so the update sees the new time. The tests place objects in the
// level, step them with these helpers or the inherited Frame, and read the managers' static lists.
class Devices : public EffectManagers
{
protected:
    // Runs the bubble manager without updating the level's objects one by one. Passing 0.0 repeats
    // its checks with no time gone by, so a bubble is tested exactly where the test put it.
    void Bubbles(double seconds)
    {
        g_Seconds += seconds;
        GetTimeManager()->UpdateTime();
        BubbleManager::Update(level);
    }

    // Steps the zapper and then its zone, as the session's object loop does.
    void ZapperFrame(Game::Zapper* zapper)
    {
        g_Seconds += 1.0 / 60.0;
        GetTimeManager()->UpdateTime();
        // The order matters: Child is dereferenced on the next line, so the zapper's own update
        // must have made its zone by then, and the zone then works with the beam of this frame.
        zapper->Update(level);
        zapper->Child->Update(level);
    }

    // The button is not added to the level. It serves as the sender of an alert, which a listener
    // matches by comparing UniqueID with its own Activator.
    Game::Button* ButtonWithId(int32_t id)
    {
        auto* button = static_cast<Game::Button*>(Game::NewLevelObject(Managed::ClassOf<Game::Button>()));
        button->UniqueID = id;
        return button;
    }
};

TEST_F(Devices, AMakerBlowsABubbleEveryFiveSecondsThatGrowsOnItThenRises)
{
    auto* maker = Place<Game::BubbleMaker>(Rect(268, 468, 64, 64));
    // A pause set at run time to nothing keeps the default rather than blowing a bubble a frame.
    maker->EmissionReset = -1.0f;
    // 299 frames of 1/60 s are about 4.98 s, just short of the five-second pause.
    for (int32_t frame = 0; frame < 299; ++frame)
    {
        Bubbles(1.0 / 60.0);
    }
    EXPECT_EQ(BubbleManager::Bubbles->Count(), 0);
    // The time limit ends the loop if no bubble appears, so that a failure shows up in the
    // expectation instead of hanging the test. The other loops below have limits for the same
    // reason.
    while (BubbleManager::Bubbles->Count() == 0 && g_Seconds < 6.0)
    {
        Bubbles(1.0 / 60.0);
    }
    EXPECT_NEAR(g_Seconds, 5.0, 0.02) << "the first bubble comes after five seconds";
    Bubble* bubble = (*BubbleManager::Bubbles)[0];
    EXPECT_EQ(bubble->Parent, maker);

    // Moves the maker while the bubble grows: the bubble must take the new x and sit 32 above the
    // new y, at 480 - 32 = 448.
    maker->position = Vector2(320, 480);
    Bubbles(1.0 / 60.0);
    EXPECT_EQ(bubble->Position, Vector2(320, 448)) << "glued above its moving maker";
    EXPECT_EQ(bubble->BoundingRect, Rect()) << "a growing bubble cannot catch anything";
    while (bubble->Scale < 1.0f && g_Seconds < 8.0)
    {
        Bubbles(1.0 / 60.0);
    }
    EXPECT_NEAR(g_Seconds, 6.5, 0.05) << "about 1.5 s from birth to release";
    // On release the position is 64 above the glued one, 448 - 64 = 384. The catching box appears
    // at the same moment, 48 wide and centred there: 320 - 24 = 296 and 384 - 24 = 360.
    EXPECT_EQ(bubble->Position, Vector2(320, 384));
    EXPECT_EQ(bubble->Velocity, Vector2(0, -64));
    EXPECT_EQ(bubble->Origin, Vector2(64, 64));
    EXPECT_EQ(bubble->BoundingRect, Rect(296, 360, 48, 48));
    const float before = bubble->Position.y;
    const double released = g_Seconds;
    // The small slack absorbs the rounding of sixty added steps. One extra frame would move the
    // bubble about 1.07 further, more than the tolerance of 0.5 allows.
    while (g_Seconds < released + 1.0 - 1e-9)
    {
        Bubbles(1.0 / 60.0);
    }
    EXPECT_NEAR(before - bubble->Position.y, 64.0f, 0.5f) << "rises at 64 a second";

    // The second bubble is due five seconds after the first was blown, at 10 s, and not five
    // seconds after its release at 6.5 s. The first one still counts in the list.
    while (BubbleManager::Bubbles->Count() < 2 && g_Seconds < 12.0)
    {
        Bubbles(1.0 / 60.0);
    }
    EXPECT_NEAR(g_Seconds, 10.0, 0.05) << "then every five seconds";
}

TEST_F(Devices, ABubbleCarriesABodyUntilItBurstsInTheCeiling)
{
    auto* maker = Place<Game::BubbleMaker>(Rect(268, 468, 64, 64));
    // Puts the timer at its limit, so that the next pass blows a bubble at once and the test need
    // not wait five seconds.
    maker->EmissionTimer = maker->EmissionReset;
    Bubbles(1.0 / 60.0);
    ASSERT_EQ(BubbleManager::Bubbles->Count(), 1);
    Bubble* bubble = (*BubbleManager::Bubbles)[0];
    // Full scale skips the growing phase; position and velocity are then set by hand, as for a
    // bubble already released.
    bubble->Scale = 1.0f;
    bubble->Position = Vector2(300, 300);
    bubble->Velocity = Vector2(0, -64);
    auto* drum = Place<Game::Oildrum>(Rect(280, 280, 40, 40));
    // No gravity and the bubble's own velocity are the state in which a catch leaves a body, so
    // the drum can be attached directly.
    drum->Gravity = 0.0f;
    drum->Velocity = Vector2(0, -64);
    bubble->Child = drum;
    // The block's lower edge is at y = 200. A bubble that reaches 24 from its centre touches it
    // near y = 224, about 1.2 s after starting from 300 at 64 a second.
    Block(Rect(0, 0, 1280, 200));
    // The level's name selects the special case: the bubble pass then sets testBool for a floating
    // drum.
    level->Name = Managed::NewString(BubbleManager::despair);

    Bubbles(1.0 / 60.0);
    EXPECT_EQ(bubble->ScaleModifier, 1.3f) << "a carried drum draws its bubble larger";
    EXPECT_TRUE(level->testBool) << "the special level watches a floating drum";
    EXPECT_EQ(drum->get_Position(), bubble->Position) << "the body moves with its bubble";
    while (BubbleManager::Bubbles->Count() == 1 && g_Seconds < 10.0)
    {
        Bubbles(1.0 / 60.0);
    }
    ASSERT_EQ(BubbleManager::Bubbles->Count(), 0);
    EXPECT_LE(drum->get_Position().y, 200.0f + 24.0f) << "it burst at the ceiling";
    EXPECT_EQ(drum->Velocity.y, 0.0f) << "the body drops from rest";
    // The drum was carried with gravity 0, so the burst has to give it the level's gravity back;
    // otherwise it would hang in the air.
    EXPECT_EQ(drum->Gravity, level->ccGRAVITY);
}

TEST_F(Devices, BubblesBurstNearSawsAndInFiresAndExplosions)
{
    auto* saw = Place<Game::Buzzsaw>(Rect(600, 300, 96, 96));
    saw->Scale = 1.0f;
    auto* maker = Place<Game::BubbleMaker>(Rect(568, 468, 64, 64));
    maker->EmissionTimer = maker->EmissionReset;
    Bubbles(1.0 / 60.0);
    ASSERT_EQ(BubbleManager::Bubbles->Count(), 1);
    Bubble* bubble = (*BubbleManager::Bubbles)[0];
    bubble->Scale = 1.0f;
    // One unit inside the limit of radius + 48. The zero velocity and the pass of 0.0 seconds keep
    // the distance exact.
    bubble->Position = saw->position + Vector2(saw->Radius + 47.0f, 0);
    bubble->Velocity = Vector2();
    Bubbles(0.0);
    EXPECT_EQ(BubbleManager::Bubbles->Count(), 0) << "within the saw's radius + 48, without touching its box";

    // Each case carries a function that sets up its hazard beside the bubble, so that one loop can
    // repeat the same steps for all of them.
    struct Case
    {
        const char* what;
        std::function<void(Vector2)> hazard;
    };

    const Case cases[] = {
        {"a fire",
         [&](Vector2 at)
         {
             FullFire(at + Vector2(0, 40))->Permanent = true;
         }},
        {"an explosion",
         [&](Vector2 at)
         {
             Game::Explosion::New(at + Vector2(80, 0), 160.0f);
         }},
    };
    // Takes the saw out of play and leaves the maker as the level's one listed object. It has to
    // be added again after the Clear, since the loop needs it to blow a new bubble for each case.
    saw->ScheduleRemoval = true;
    level->ListAllObjects->Clear();
    level->ListAllObjects->Add(maker);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        maker->EmissionTimer = maker->EmissionReset;
        Bubbles(1.0 / 60.0);
        ASSERT_EQ(BubbleManager::Bubbles->Count(), 1);
        bubble = (*BubbleManager::Bubbles)[0];
        bubble->Scale = 1.0f;
        bubble->Position = Vector2(900, 300);
        bubble->Velocity = Vector2();
        c.hazard(bubble->Position);
        // Lets the new fire or explosion take effect before the bubble pass looks for it.
        EffectFrame(1.0 / 60.0);
        Bubbles(0.0);
        EXPECT_EQ(BubbleManager::Bubbles->Count(), 0);
        // Both managers are static. Without this the permanent fire of the first case would still
        // burn at the same spot and burst the bubble meant for the explosion.
        FireManager::Clear();
        ExplosionManager::Clear(level);
    }
}

TEST_F(Devices, AZapperBeamRunsToTheEdgeOrItsNearestBlocker)
{
    // "full" is the beam with nothing in its way and "cut" the beam once the blocker is there. A
    // beam starts at the zapper's centre and is 32 thick. To the right it spans 1280 - 400 = 880,
    // and a blocker whose near edge is at 700 leaves 300. To the left the near edge is the
    // blocker's right one, 140, which leaves 260. A blocker that covers the centre leaves a length
    // of 0.
    struct Case
    {
        const char* what;
        float degrees;
        Rect blocker;
        Rect full;
        Rect cut;
    };

    // Zapper at (400, 300) on a 1280 x 720 screen area.
    const Case cases[] = {
        {"right", 90.0f, Rect(700, 280, 40, 40), Rect(400, 284, 880, 32), Rect(400, 284, 300, 32)},
        {"down", 180.0f, Rect(380, 500, 40, 40), Rect(384, 300, 32, 420), Rect(384, 300, 32, 200)},
        {"left", 270.0f, Rect(100, 280, 40, 40), Rect(0, 284, 400, 32), Rect(140, 284, 260, 32)},
        {"up", 0.0f, Rect(380, 100, 40, 40), Rect(384, 0, 32, 300), Rect(384, 140, 32, 160)},
        {"a blocker on the zapper itself", 90.0f, Rect(390, 290, 40, 40), Rect(400, 284, 880, 32),
         Rect(400, 284, 0, 32)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Removes the previous case's crate and zapper, which could otherwise cut the new beam.
        level->ListAllObjects->Clear();
        auto* zapper = Place<Game::Zapper>(Rect(368, 268, 64, 64));
        zapper->Rotation = c.degrees * std::numbers::pi_v<float> / 180.0f;
        zapper->Enabled = true;
        ZapperFrame(zapper);
        ASSERT_NE(zapper->Child, nullptr);
        EXPECT_EQ(zapper->Child->BoundingRect, c.full);
        EXPECT_EQ(zapper->Child->CollisionRules, Game::CollisionRules::Zapping);
        // A crate dropped into the beam cuts it from the next frame.
        auto* crate = Place<Game::PhysObject>(c.blocker);
        crate->IsPhysical = true;
        // The zone's box is worked out during an update, so dropping the crate changes nothing
        // until the next ZapperFrame.
        EXPECT_EQ(zapper->Child->BoundingRect, c.full);
        ZapperFrame(zapper);
        EXPECT_EQ(zapper->Child->BoundingRect, c.cut);
    }

    level->ListAllObjects->Clear();
    auto* zapper = Place<Game::Zapper>(Rect(368, 268, 64, 64));
    zapper->Rotation = kQuarterTurn;
    // Two real blockers, listed with the farther one first: the crate at 900 would leave 500, the
    // block at 600 leaves 200. The saw, critter and bomb all stand nearer and would leave 50, 100
    // or 160 if they counted. The saw does not count even though it is marked solid.
    Place<Game::PhysObject>(Rect(900, 280, 40, 40))->IsPhysical = true;
    Block(Rect(600, 250, 40, 100));
    auto* saw = Place<Game::Buzzsaw>(Rect(450, 250, 96, 96));
    saw->IsSolidObject = true;
    Place<Game::Bomb>(Rect(560, 280, 40, 40));
    auto* critter = Game::Critter::New(Rect(500, 280, 40, 40), 30);
    level->ListAllObjects->Add(critter);
    ZapperFrame(zapper);
    EXPECT_EQ(zapper->Child->BoundingRect.width(), 200.0f)
        << "the nearer of two blockers cuts; critters, saws and bombs do not";
    EXPECT_EQ(zapper->Direction, Vector2(1, 0));
}

TEST_F(Devices, AnEnabledBeamSetsOffDrumsAndBombsAndItsButtonSwitchesIt)
{
    auto* zapper = Place<Game::Zapper>(Rect(368, 268, 64, 64));
    zapper->Rotation = kQuarterTurn;
    zapper->Enabled = false;
    zapper->Activator = 7;
    auto* drum = Place<Game::Oildrum>(Rect(600, 280, 40, 40));
    auto* bomb = Place<Game::Bomb>(Rect(700, 280, 40, 40));
    Game::PlayerStoredInfo* info = Game::PlayerStoredInfo::New();
    MKMain::PlayerInfo = info;
    // Together with testBool, which a bubble pass sets for a floating drum, this puts the level in
    // the state where a zapped drum raises Ac_Despair01.
    level->Name = Managed::NewString(BubbleManager::despair);
    level->testBool = true;
    ZapperFrame(zapper);
    // The drum and the bomb already stand in the beam's path during this frame, so it is the
    // Enabled flag that spares them.
    EXPECT_FALSE(drum->ScheduleRemoval) << "a switched-off beam harms nothing";
    EXPECT_EQ(ExplosionManager::Explosions->Count(), 0);

    Game::GameEvents::Reset();
    // Subscribes the zapper to button alerts; from here on a matching alert flips Enabled.
    zapper->LegacyActivate(level);
    Game::GameEvents::RaiseButton(ButtonWithId(8), Game::ButtonAlert::Down);
    EXPECT_FALSE(zapper->Enabled) << "another button's press";
    Game::GameEvents::RaiseButton(ButtonWithId(7), Game::ButtonAlert::Down);
    EXPECT_TRUE(zapper->Enabled);
    ZapperFrame(zapper);
    EXPECT_TRUE(drum->ScheduleRemoval);
    EXPECT_TRUE(bomb->ScheduleRemoval);
    // One explosion from the drum and one from the bomb.
    EXPECT_EQ(ExplosionManager::Explosions->Count(), 2);
    EXPECT_EQ(info->Ac_Despair01, 1) << "a drum carried into the beam on the special level";
    EXPECT_EQ(info->Ac_Despair02, 0);
    Game::GameEvents::RaiseButton(ButtonWithId(7), Game::ButtonAlert::Up);
    EXPECT_FALSE(zapper->Enabled) << "both alerts switch it";
    // The zapper is off at this point, so a listener still attached would switch it on at the next
    // press and fail the check.
    zapper->Unsubcribe();
    Game::GameEvents::RaiseButton(ButtonWithId(7), Game::ButtonAlert::Down);
    EXPECT_FALSE(zapper->Enabled) << "a taken-down zapper no longer listens";
    EXPECT_EQ(zapper->Material, nullptr);
    Game::GameEvents::Reset();
}

TEST_F(Devices, ACritterInTheBeamDiesOnItsFirstPassOnceTheZapperIsOn)
{
    auto* zapper = Place<Game::Zapper>(Rect(368, 268, 64, 64));
    zapper->Rotation = kQuarterTurn;
    zapper->Enabled = false;
    auto* critter = Game::Critter::New(Rect(600, 270, 40, 40), 30);
    critter->set_Position(Vector2(620, 290));
    // Without gravity the critter stays at y = 290, inside the beam's band from 284 to 316, for
    // both passes.
    critter->Gravity = 0.0f;
    level->ListAllObjects->Add(critter);
    ZapperFrame(zapper);
    // The qualified call bypasses virtual dispatch and runs the base class's pass, even if Critter
    // overrides Update. The zapper is stepped first, so that its zone is up to date when the
    // critter is tested against it.
    critter->PhysObject::Update(level);
    EXPECT_EQ(deaths->Calls, 0) << "a switched-off beam is harmless";
    zapper->Enabled = true;
    ZapperFrame(zapper);
    critter->PhysObject::Update(level);
    EXPECT_EQ(deaths->Calls, 1);
    EXPECT_EQ(deaths->LastType, Game::DeathType::Zapped);
}

TEST_F(Devices, AFreeBubbleCatchesABodyAndASecondBodyOrAContactBurstsIt)
{
    // Placed well away from the bubble's later position, so that the maker plays no part in the
    // catch.
    auto* maker = Place<Game::BubbleMaker>(Rect(68, 668, 64, 64));
    maker->EmissionTimer = maker->EmissionReset;
    Bubbles(1.0 / 60.0);
    Bubble* bubble = (*BubbleManager::Bubbles)[0];
    bubble->Scale = 1.0f;
    bubble->Position = Vector2(600, 300);
    // Set by hand because the bubble manager does not run again in this test, and the catch goes
    // by this box: 600 - 24 = 576 and 300 - 24 = 276.
    bubble->BoundingRect = Rect(576, 276, 48, 48);
    bubble->Velocity = Vector2(0, -64);

    auto* crate = Place<Game::PhysObject>(Rect(560, 270, 40, 40));
    // A speed of 500 (a 3-4-5 triangle). Scaled down to the bubble's 64 it becomes (38.4, 51.2),
    // so x stays positive and y stays the larger.
    crate->Velocity = Vector2(300, 400);
    Frame(1.0 / 60.0);
    crate->Update(level);
    ASSERT_EQ(bubble->Child, crate);
    EXPECT_EQ(crate->Gravity, 0.0f);
    EXPECT_NEAR(crate->Velocity.magnitude(), 64.0f, 1e-3f) << "its speed becomes the bubble's";
    EXPECT_GT(crate->Velocity.x, 0.0f) << "along its own direction";
    EXPECT_GT(crate->Velocity.y, crate->Velocity.x);
    EXPECT_EQ(bubble->Velocity, crate->Velocity);

    // Overlaps the same box, but by now the bubble has a Child: instead of a catch, the touch
    // marks the bubble for removal.
    auto* second = Place<Game::PhysObject>(Rect(580, 280, 40, 40));
    second->Velocity = Vector2(10, 0);
    second->Update(level);
    EXPECT_TRUE(bubble->ScheduleRemoval) << "an occupied bubble bursts at a second touch";

    // Cleared by hand, so that the next true can come from nothing but the bounce.
    bubble->ScheduleRemoval = false;
    crate->HandleBounce(Vector2(0, -1), 0.25f, second);
    EXPECT_TRUE(bubble->ScheduleRemoval) << "any contact of the carried body bursts its bubble";
}

TEST_F(Devices, ABombGoesOffOnceOnItsButtonsPress)
{
    auto* bomb = Place<Game::Bomb>(Rect(600, 300, 64, 64));
    bomb->Activator = 3;
    // One update brings the box from the placed width of 64 down to 48.
    bomb->Update(level);
    EXPECT_EQ(bomb->BoundingRect.width(), 48.0f);
    EXPECT_EQ(bomb->CollisionRules, Game::CollisionRules::Intangible);
    Game::GameEvents::Reset();
    bomb->LegacyActivate(level);
    // The release is tried before the press, because after a press the bomb is already scheduled
    // for removal and this check would mean nothing.
    Game::GameEvents::RaiseButton(ButtonWithId(3), Game::ButtonAlert::Up);
    EXPECT_FALSE(bomb->ScheduleRemoval) << "a release does nothing";
    Game::GameEvents::RaiseButton(ButtonWithId(3), Game::ButtonAlert::Down);
    EXPECT_TRUE(bomb->ScheduleRemoval);
    // By now ScheduleRemoval is set; neither a second press nor a direct Destroy may add another
    // explosion.
    Game::GameEvents::RaiseButton(ButtonWithId(3), Game::ButtonAlert::Down);
    bomb->Destroy();
    EXPECT_EQ(ExplosionManager::Explosions->Count(), 1) << "one explosion, however it is set off again";
    bomb->Unsubcribe();
    Game::GameEvents::Reset();

    // Has had neither an update nor a subscription, so the explosion comes from Destroy itself and
    // raises the count from 1 to 2.
    auto* untouched = Place<Game::Bomb>(Rect(900, 300, 64, 64));
    untouched->Destroy();
    EXPECT_EQ(ExplosionManager::Explosions->Count(), 2) << "an armed bomb destroyed otherwise explodes";
}

TEST_F(Devices, AThrownDrumLeaksUntilItLandsOrIsHeldAndExplodesOnce)
{
    BuildQuadtree();
    Block(Rect(0, 600, 1280, 64));
    auto* drum = Place<Game::Oildrum>(Rect(300, 300, 64, 64));
    drum->Velocity = Vector2(300, 0);
    Frame(1.0 / 60.0);
    drum->Update(level);
    ASSERT_NE(drum->ParticleEmitter, nullptr);
    EXPECT_TRUE(drum->ParticleEmitter->eEmitting) << "thrown faster than 256 it leaks at once";
    EXPECT_EQ(drum->origin, Vector2(64, 64));
    // Allows at most 120 frames, two seconds, for the fall to the floor at y = 600.
    for (int32_t frame = 0; frame < 120 && drum->ParticleEmitter->eEmitting; ++frame)
    {
        Frame(1.0 / 60.0);
        drum->Update(level);
    }
    EXPECT_FALSE(drum->ParticleEmitter->eEmitting) << "landing on the floor stops the leak";
    // Design y points down, so a floor pushes back along negative y; -0.9 or less means a nearly
    // level surface.
    EXPECT_LE(drum->LastBounceNormal.y, -0.9f);

    // A second throw at a speed of about 447, again above 256, shows that landing stops the leak
    // without using it up.
    drum->Velocity = Vector2(400, -200);
    drum->Update(level);
    EXPECT_TRUE(drum->ParticleEmitter->eEmitting);
    // The test presents a held drum as one with no gravity and no velocity; nothing is picked up
    // here.
    drum->Gravity = 0.0f;
    drum->Velocity = Vector2(0, 0);
    drum->Update(level);
    EXPECT_FALSE(drum->ParticleEmitter->eEmitting) << "held, it stops";

    drum->Destroy();
    EXPECT_EQ(ExplosionManager::Explosions->Count(), 1);
    EXPECT_TRUE(drum->ParticleEmitter->ScheduleRemoval);
    // The flag is what Destroy goes by: once it is set, a further call must leave the explosion
    // count alone.
    drum->ScheduleRemoval = true;
    drum->Destroy();
    EXPECT_EQ(ExplosionManager::Explosions->Count(), 1) << "a scheduled drum does not explode again";
}
} // namespace
