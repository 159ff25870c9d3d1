// Fires, explosions and decals on a level in play: a fire's life and its oil, spreading along oil,
// heat on explosives and critters, chained explosions and their reach, the decal rules and the fire
// starter; glass panes shatter in a blast.
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/tests/EffectTestFixture.h"

namespace
{
using namespace EffectTesting;

// Runs fires, decals and explosions through level frames and checks what they leave behind. The
// fixture's helpers place objects, EffectFrame moves the level on by a time step, and the results
// are read from the static lists of FireManager, DecalManager and ExplosionManager. A fire and the
// oil under it point at each other, so tests that pair them by hand set both links. Removal is
// mostly two steps: an object is marked with ScheduleRemoval and a later pass drops it. Positions
// are chosen so that one rule at a time decides the outcome.
TEST_F(EffectManagers, AFireBurnsItsLifeThenShrinksAwayWithItsOil)
{
    Decal* oil = Oil(Vector2(200, 400));
    Fire* fire = FullFire(oil->Position);
    fire->decal = oil;
    oil->Fire = fire;
    // A step of 1/64 is exact in binary, so adding it up as a float gathers no rounding error.
    // With a life of 10 seconds the loop stops after 639 frames, one step short of the end.
    const double dt = 1.0 / 64.0;
    int32_t frames = 0;
    for (; fire->life + float(dt) < fire->lifeSpan; ++frames)
    {
        EffectFrame(dt);
    }
    ASSERT_EQ(FireManager::Fires->Count(), 1) << "still burning at its life span";
    EXPECT_EQ(fire->Scale, 1.0f);
    EXPECT_EQ(oil->Alpha, 1.0f);
    EffectFrame(dt);
    EffectFrame(dt);
    frames += 2;
    EXPECT_LT(fire->Scale, 1.0f);
    EXPECT_EQ(oil->Alpha, fire->Scale) << "the oil burns away with the flame";
    // The cap of 2000 frames, about 31 seconds, ends the loop if the fire never goes out. While
    // the fire is still listed, its scale must not have dropped below 0.01.
    while (FireManager::Fires->Count() == 1 && frames < 2000)
    {
        EXPECT_GE(fire->Scale, 0.01f);
        EffectFrame(dt);
        ++frames;
    }
    EXPECT_EQ(FireManager::Fires->Count(), 0);
    EXPECT_EQ(fire->Scale, 0.0f);
    EXPECT_EQ(DecalManager::TotalDecals, 0) << "its oil decal goes in the same frame";
    EXPECT_EQ(DecalManager::Decals->Count(), 0);
    // Ten seconds of full flame, then a shrink from 1 to 0.01 at 0.25 a second, which takes 3.96
    // seconds: 13.96 in all. The tolerance allows about three frames.
    EXPECT_NEAR(float(frames) * float(dt), 10.0f + 0.99f / 0.25f, 0.05f);
}

TEST_F(EffectManagers, AFullFireLightsOilNearItsFootOrInItsHotArea)
{
    const Vector2 foot(400, 400);
    // Each spot tests one rule. This one is 64 from the foot but outside the hot area, whose right
    // edge is at 448.
    Decal* near = Oil(foot + Vector2(64, 0));
    // This lies at (440, 310), about 98 from the foot, so distance alone would not light it; the
    // hot area does.
    Decal* hot = Oil(foot + Vector2(40, -90));
    // At 70 below the foot this is too far away and also under the hot area, which ends at y 424.
    Decal* beyond = Oil(foot + Vector2(0, 70));
    Decal* blood = nullptr;
    DecalManager::AddDecal(foot + Vector2(0, -20), MKIngame::texBloodSpatter01, DecalType::Blood);
    blood = (*DecalManager::Decals)[DecalManager::TotalDecals - 1];
    Fire* fire = FullFire(foot);
    fire->Permanent = true;

    EffectFrame(1.0 / 60.0);
    EXPECT_EQ(fire->BoundingRect, Rect(352, 304, 96, 120));
    ASSERT_NE(near->Fire, nullptr) << "64 from the foot catches";
    ASSERT_NE(hot->Fire, nullptr) << "inside the hot area catches";
    EXPECT_EQ(beyond->Fire, nullptr);
    EXPECT_EQ(blood->Fire, nullptr) << "only oil burns";
    EXPECT_EQ(near->Fire->decal, near);
    EXPECT_EQ(near->Fire->Scale, 0.0f) << "a new flame starts small";
    EXPECT_EQ(near->Fire->level, level);
    // The first fire plus one new flame for each of the two oil decals that caught.
    EXPECT_EQ(FireManager::Fires->Count(), 3);

    // A small flame reaches less far: the trail creeps as each new flame grows.
    Decal* next = Oil(near->Position + Vector2(60, 0));
    EffectFrame(1.0 / 60.0);
    EXPECT_EQ(next->Fire, nullptr);
}

TEST_F(EffectManagers, FireHeatsExplosivesUntilTheyBlowAndBurnsCritters)
{
    const Vector2 foot(600, 400);
    Fire* fire = FullFire(foot);
    fire->Permanent = true;
    LevelObject* barrel = Place<LevelObject>(Rect(580, 360, 40, 40));
    barrel->IsExplosive = true;
    barrel->HP = 255.0f;

    Second();
    // One second of ordinary fire costs 16 HP; the fireball's fire below costs 48.
    EXPECT_NEAR(barrel->HP, 239.0f, 0.1f);
    EXPECT_FLOAT_EQ(barrel->Color.g, barrel->HP / 255.0f);
    EXPECT_FLOAT_EQ(barrel->Color.b, barrel->Color.g);
    fire->BossFireballs = true;
    Second();
    EXPECT_NEAR(barrel->HP, 239.0f - 48.0f, 0.2f) << "a fireball's fire heats three times as fast";

    // At 48 HP a second one frame takes 0.8, so half a point is used up in a single frame.
    barrel->HP = 0.5f;
    EffectFrame(1.0 / 60.0);
    EXPECT_LE(barrel->Color.g, 0.0f);
    EXPECT_FALSE(barrel->ScheduleRemoval) << "it blows in the frame after its glow runs out";
    EXPECT_EQ(ExplosionManager::Explosions->Count(), 0);
    EffectFrame(1.0 / 60.0);
    EXPECT_TRUE(barrel->ScheduleRemoval);
    EXPECT_EQ(ExplosionManager::Explosions->Count(), 1);

    struct Case
    {
        const char* what;
        bool oiled;
        int32_t frames;
        float hpAfter;
        bool dies;
    };

    const Case cases[] = {
        {"an oiled critter burns at the first touch", true, 1, 255.0f, true},
        {"an unoiled one first loses 64 HP a second", false, 60, 255.0f - 64.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        deaths->Calls = 0;
        Game::Critter* critter = Game::Critter::New(Rect(880, 360, 40, 40), 30);
        critter->HP = 255.0f;
        critter->IsOiled = c.oiled;
        level->ListAllObjects->Add(critter);
        (*MKIngame::lvlDragObject)[1] = critter;
        Fire* under = FullFire(Vector2(900, 400));
        under->Permanent = true;
        for (int32_t frame = 0; frame < c.frames; ++frame)
        {
            EffectFrame(1.0 / 60.0);
        }
        EXPECT_EQ(deaths->Calls, c.dies ? 1 : 0);
        if (c.dies)
        {
            EXPECT_EQ(deaths->LastType, Game::DeathType::Burned);
            EXPECT_EQ((*MKIngame::lvlDragObject)[1], nullptr) << "a burned critter leaves the player's hand";
            EXPECT_EQ(critter->origin, Vector2(64, 64));
        }
        else
        {
            EXPECT_NEAR(critter->HP, c.hpAfter, 0.2f);
            EXPECT_EQ((*MKIngame::lvlDragObject)[1], critter);
        }
        // Both are dropped in a frame of zero length, so this fire cannot heat the next case's
        // critter, which stands on the same spot.
        critter->ScheduleRemoval = true;
        under->ScheduleRemoval = true;
        EffectFrame(0.0);
    }
}

TEST_F(EffectManagers, AGrowingExplosionChainsInTheSamePassAndReachesBossesWallsAndCritters)
{
    // A blast of 160 grows 20 a frame at 60 frames a second: full size and gone on the eighth frame.
    Game::Explosion::New(Vector2(200, 400), 160.0f);
    ASSERT_EQ(ExplosionManager::Explosions->Count(), 1);
    EXPECT_EQ(ExplosionManager::Flashes->Count(), 1);
    EXPECT_EQ(DecalManager::TotalDecals, 1) << "a scorch mark";
    EXPECT_EQ((*DecalManager::Decals)[0]->DecalType, DecalType::Explosion);

    // The middle of the left edge is 15 from the blast, inside the first frame's radius of 20,
    // while the nearer corners are 25 away.
    LevelObject* first = Place<LevelObject>(Rect(215, 380, 40, 40));
    first->IsExplosive = true;
    // The left edge is 180 from the first blast, beyond its full 160, so it takes the chained
    // blast to set this one off.
    LevelObject* second = Place<LevelObject>(Rect(380, 380, 40, 40));
    second->IsExplosive = true;
    Game::LevelBreakableObject* wall = Place<Game::LevelBreakableObject>(Rect(100, 300, 32, 32));
    // A pane whose corner the full blast reaches shatters; one just past it stays whole.
    Game::Glass* pane = Place<Game::Glass>(Rect(320, 420, 64, 128));
    // The nearest corner is (84, 520), about 167 from the blast and so just outside 160. The other
    // pane's corner is about 122 away.
    Game::Glass* farPane = Place<Game::Glass>(Rect(20, 520, 64, 128));
    Game::Critter* critter = Game::Critter::New(Rect(120, 420, 40, 40), 30);
    level->ListAllObjects->Add(critter);
    Decal* oil = Oil(Vector2(212, 400));

    EffectFrame(1.0 / 60.0);
    EXPECT_NE(oil->Fire, nullptr) << "oil within the radius catches";
    EXPECT_TRUE(first->ScheduleRemoval) << "reached at radius 20 by the middle of its left edge";
    ASSERT_EQ(ExplosionManager::Explosions->Count(), 2);
    EXPECT_GT((*ExplosionManager::Explosions)[1]->Radius, 0.0f) << "the chained blast grew in the same pass";
    EXPECT_FALSE(second->ScheduleRemoval);

    for (int32_t frames = 1; ExplosionManager::Explosions->Count() > 0 && frames < 60; ++frames)
    {
        EffectFrame(1.0 / 60.0);
    }
    EXPECT_TRUE(second->ScheduleRemoval) << "the chain reached on";
    EXPECT_TRUE(wall->ScheduleRemoval);
    EXPECT_TRUE(pane->ScheduleRemoval) << "glass breaks in a blast";
    EXPECT_FALSE(farPane->ScheduleRemoval);
    EXPECT_EQ(deaths->Calls, 1);
    EXPECT_EQ(deaths->LastType, Game::DeathType::Exploded);
    // One flash for the first blast and one for each of the two barrels.
    EXPECT_EQ(ExplosionManager::Flashes->Count(), 3) << "flashes outlive their blasts";
}

TEST_F(EffectManagers, ABossInsideABlastIsHurtOncePerGrowthFrame)
{
    Game::BossBot* boss = Place<Game::BossBot>(Rect(168, 368, 64, 64));
    boss->HP = 100.0f;
    Game::Explosion::New(Vector2(200, 400), 160.0f);
    for (int32_t frame = 1; frame <= 8; ++frame)
    {
        // Each hit stuns the boss; without the stun every growth frame is a hit.
        boss->StunTimer = 0.0f;
        EffectFrame(1.0 / 60.0);
        EXPECT_FLOAT_EQ(boss->HP, 100.0f - float(frame));
    }
    EXPECT_EQ(ExplosionManager::Explosions->Count(), 0) << "a radius of 160 takes eight frames, 0.13 s";
    // The blast is gone, so a ninth frame without a stun must leave the eight hits at 92 HP.
    boss->StunTimer = 0.0f;
    EffectFrame(1.0 / 60.0);
    EXPECT_FLOAT_EQ(boss->HP, 92.0f);
}

TEST_F(EffectManagers, DecalsKeepOilApartAndTheirCount)
{
    struct Case
    {
        const char* what;
        float distance;
        int32_t total;
    };

    const Case cases[] = {
        {"closer than 16 is dropped", 15.9f, 1},
        {"16 apart is added", 16.0f, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DecalManager::Clear();
        Oil(Vector2(100, 100));
        DecalManager::AddDecal(Vector2(100 + c.distance, 100), MKIngame::texOilSpatter01, DecalType::Oil);
        EXPECT_EQ(DecalManager::TotalDecals, c.total);
        EXPECT_EQ(DecalManager::Decals->Count(), c.total);
    }

    const int32_t emitters = EmitterCount();
    DecalManager::AddDecal(Vector2(500, 500), MKIngame::texBloodSpatter01, DecalType::Blood);
    EXPECT_GT(EmitterCount(), emitters) << "a blood mark first plays the blood impact";
    Decal* blood = (*DecalManager::Decals)[DecalManager::TotalDecals - 1];
    // The box is 8 on a side and centred on the position: 500 - 4 = 496.
    EXPECT_EQ(blood->get_BoundingRect(), Rect(496, 496, 8, 8));
    blood->Position = Vector2(-3.7f, 9.9f);
    const Game::Point point = blood->get_Point();
    EXPECT_EQ(point.x, -3) << "truncated towards zero";
    EXPECT_EQ(point.y, 9);

    (*DecalManager::Decals)[0]->ScheduleRemoval = true;
    // Two oil decals from the last case and the blood mark make three. Removing one must lower
    // both the running total and the list's own count to two.
    DecalManager::RemoveScheduled();
    EXPECT_EQ(DecalManager::TotalDecals, 2);
    EXPECT_EQ(DecalManager::Decals->Count(), 2);
}

TEST_F(EffectManagers, FiresWithoutGroundGoAndAStarterLightsOnePermanentFire)
{
    LevelObject* floor = Block(Rect(0, 400, 400, 40));
    LevelObject* ledge = Block(Rect(600, 400, 100, 40));
    Decal* oil = Oil(Vector2(650, 400));
    Fire* onFloor = FullFire(Vector2(200, 400));
    Fire* onLedge = FullFire(Vector2(650, 400));
    onLedge->decal = oil;
    oil->Fire = onLedge;
    Fire* inAir = FullFire(Vector2(500, 200));
    // The block passed in is treated as already gone, so a fire that stands on it counts as having
    // no ground.
    FireManager::CheckForSolidObjects(ledge);
    EXPECT_FALSE(onFloor->ScheduleRemoval);
    EXPECT_TRUE(onLedge->ScheduleRemoval) << "the breaking ledge does not hold it";
    EXPECT_FALSE(oil->ScheduleRemoval) << "its oil stays";
    EXPECT_TRUE(inAir->ScheduleRemoval);
    FireManager::RemoveScheduled();
    ASSERT_EQ(FireManager::Fires->Count(), 1);
    (void)floor;

    Game::FireStarter* starter = Place<Game::FireStarter>(Rect(900, 300, 0, 0));
    starter->position = Vector2(900, 300);
    starter->Update(level);
    starter->Update(level);
    ASSERT_EQ(FireManager::Fires->Count(), 2) << "one fire, however often it runs";
    Fire* lit = (*FireManager::Fires)[1];
    EXPECT_EQ(lit->Position, Vector2(900, 300));
    EXPECT_EQ(lit->Scale, 1.0f);
    EXPECT_TRUE(lit->Permanent);
    EXPECT_TRUE(starter->ScheduleRemoval);
    for (int32_t frame = 0; frame < 60 * 20; ++frame)
    {
        lit->Update();
    }
    EXPECT_EQ(lit->Scale, 1.0f) << "a permanent fire never ages";
}
} // namespace
