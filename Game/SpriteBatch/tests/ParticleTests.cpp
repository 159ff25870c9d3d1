// The game's particle system on a clock the test steps: emission timing, particle life, the pool,
// cone spreads, collisions through the quadtree, owners, freezes and what is reported.
#include "Game/SpriteBatch/tests/ParticleTestFixture.h"

namespace
{
using namespace ParticleTesting;

// The factor turns radians into degrees. Positive y points down the screen in these tests, so 90
// is straight down and -90 straight up.
float DegreesOf(Vector2 v)
{
    return std::atan2(v.y, v.x) * 57.29578f;
}

// The angle difference folded into (-180, 180].
float AngleBetween(float a, float b)
{
    // fmod keeps the sign of its first argument and stays within 360 either way, so one correction
    // is enough. For example, 170 against -180 gives 350, which folds to -10, and 180 against -180
    // gives 0.
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f)
    {
        d -= 360.0f;
    }
    if (d <= -180.0f)
    {
        d += 360.0f;
    }
    return d;
}

TEST_F(Particles, BurstsOnWholeFramesAndParticlesAgeFadeAndScale)
{
    // 24 bursts a second at 60 frames a second: the timer is zeroed, so every third frame emits.
    ParticleEmitter* timed = Emitter(Vector2(640, 360));
    // A burst is due every 0.0417 s and a frame lasts 0.0167 s. The first frame emits, then three
    // frames add up to 0.05 s and emit again. The 0.0083 s left over is dropped; carrying it
    // forward would bring a later burst early.
    timed->EmissionsPerSecond = 24.0f;
    timed->pLifespanSeconds = 100.0f;
    std::vector<int32_t> counts;
    for (int32_t frame = 0; frame < 9; ++frame)
    {
        Frame(1.0 / 60.0);
        counts.push_back(timed->TotalParticles);
    }
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 1, 1, 2, 2, 2, 3, 3, 3}));
    timed->ScheduleRemoval = true;
    timed->aName = Managed::NewString("");

    // Two seconds of life, the last one a linear fade.
    ParticleEmitter* fading = Emitter(Vector2(640, 360));
    // One burst only, so First returns the same particle in each frame. The emitter's own 100 s
    // life outlasts the test, which leaves the particle's life as the only thing that ends it.
    fading->MaxEmissions = 1;
    fading->eNoLimit = false;
    fading->EmitterLifespanSeconds = 100.0f;
    fading->pLifespanSeconds = 2.0f;
    fading->pFadeOutTimeSeconds = 1.0f;
    // A soft-to-hard scale-in stops short of the full scale and stays there.
    ParticleEmitter* growing = Emitter(Vector2(640, 360));
    growing->MaxEmissions = 1;
    growing->eNoLimit = false;
    growing->EmitterLifespanSeconds = 100.0f;
    growing->pLifespanSeconds = 10.0f;
    growing->pScaleInitial = 0.0f;
    growing->pScaleInitTime = 1.0f;
    growing->pScaleInitStyle = Game::ScaleStyle::SoftToHard;
    Particle* faded = nullptr;
    Particle* grown = nullptr;
    for (int32_t frame = 1; frame <= 3; ++frame)
    {
        Frame(0.5);
        faded = First(fading);
        grown = First(growing);
    }
    // Three frames of 0.5 s give 1.5 s, so a particle already ages in the frame that creates it.
    EXPECT_FLOAT_EQ(faded->LifeInSeconds, 1.5f);
    // Half a second of life is left out of a fade of one second, hence 0.5.
    EXPECT_FLOAT_EQ(faded->Alpha, 0.5f);
    // The scale follows the sine of the progress in radians. At full progress that is sin(1),
    // about 0.84, and not 1. The same check one frame later shows that the scale does not jump to
    // 1 when the scale-in is over.
    EXPECT_NEAR(grown->Scale, std::sin(1.0f), 1e-4f);
    Frame(0.5);
    EXPECT_EQ(fading->TotalParticles, 0) << "removed in the frame its age reaches 2 s";
    EXPECT_NEAR(grown->Scale, std::sin(1.0f), 1e-4f);

    // A particle that leaves the room goes at once unless the emitter keeps it.
    level->rectOutOfBounds = Rect(0, 0, 1280, 720);
    for (bool keep : {false, true})
    {
        // At 1000 units a second, a frame of 0.1 s carries the particle 100 units, from x = 1270
        // to 1370 and past the right edge at 1280.
        ParticleEmitter* fast = Emitter(Vector2(1270, 360));
        fast->MaxEmissions = 1;
        fast->eNoLimit = false;
        fast->pVelocity = 1000.0f;
        fast->pIgnoreOutOfBounds = keep;
        Frame(0.1);
        EXPECT_EQ(fast->TotalParticles, keep ? 1 : 0) << keep;
    }
}

TEST_F(Particles, ThePoolGrowsForABurstAndKeepsWhatItGrew)
{
    // The pool's size once the fixture has activated the manager. The burst below asks for 952
    // more than this.
    EXPECT_EQ(manager->backupParticleList->Count(), 2048);
    ParticleEmitter* burst = Emitter(Vector2(640, 360));
    burst->ParticlesPerEmission = 3000;
    burst->MaxEmissions = 3000;
    burst->eNoLimit = false;
    // The particles are 0.02 s old after the first frame and 0.07 s after the second, so all of
    // them expire in the second.
    burst->pLifespanSeconds = 0.05f;
    Frame(0.02);
    EXPECT_EQ(burst->TotalParticles, 3000);
    EXPECT_EQ(ParticleManager::TotalParticlesActive, 3000);
    Frame(0.05);
    EXPECT_EQ(burst->TotalParticles, 0);
    // All 3000 count as available again, including those added for the burst, so the pool does not
    // shrink back to 2048.
    EXPECT_EQ(ParticleManager::TotalParticlesAvailable, 3000);
    EXPECT_EQ(manager->GlobalParticleList->Count(), 3000);

    // At most 20 particles a frame, living 0.2 s or about twelve frames, keeps some 240 alive at
    // once. That is far below the 3000 pooled, so the pool must not grow.
    ParticleEmitter* steady = Emitter(Vector2(640, 360));
    steady->ParticlesPerEmission = 20;
    steady->EmissionsPerSecond = 60.0f;
    steady->pLifespanSeconds = 0.2f;
    for (int32_t frame = 0; frame < 60; ++frame)
    {
        Frame(1.0 / 60.0);
    }
    EXPECT_GT(steady->TotalParticles, 0);
    EXPECT_EQ(manager->backupParticleList->Count(), 3000) << "steady play makes no particle";
}

TEST_F(Particles, EvenConesSpreadEdgeToEdgeAndRandomConesStayInside)
{
    struct Case
    {
        const char* what;
        float rotation;
        int32_t cone;
        int32_t count;
        // Taken off the particle count to get the number of steps across the cone. Five particles
        // over 180 degrees with offset 1 make four steps of 45, which reaches both edges.
        // Twenty-four over 360 with offset 0 make steps of 15, which stops short of the starting
        // direction.
        int32_t offset;
        // Expected directions in creation order. The size doubles as the expected number of
        // particles.
        std::vector<float> angles;
    };

    // Runs from -180 to 165. An entry at 180 would be the same direction as the first.
    std::vector<float> ring;
    for (int32_t k = 0; k < 24; ++k)
    {
        ring.push_back(-180.0f + 15.0f * float(k));
    }
    // In the third case count minus offset is 0, so there is no step to divide out and both
    // particles stay at the cone's first edge, 30 - 45 = -15.
    const Case cases[] = {
        {"both edges included", 0.0f, 180, 5, 1, {-90, -45, 0, 45, 90}},
        {"a ring without a repeat", 0.0f, 360, 24, 0, ring},
        {"no step when the count equals the offset", 30.0f, 90, 2, 2, {-15, -15}},
        {"along the direction without a cone", 60.0f, 0, 2, 1, {60, 60}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleEmitter* emitter = Emitter(Vector2(640, 360));
        emitter->eRotation = c.rotation;
        emitter->eEmissionConeDegrees = c.cone;
        emitter->eEqualConeEmissionStep = true;
        emitter->coneEmissionOffset = c.offset;
        emitter->ParticlesPerEmission = c.count;
        emitter->pVelocity = 100.0f;
        // Despite its name, one call creates ParticlesPerEmission particles, as the count check
        // below confirms. Calling it directly avoids a frame, so the velocities are read as they
        // were first set.
        emitter->CreateSingleParticle();
        // Stops the test on a mismatch, since the loop below indexes the expected angles by
        // particle.
        ASSERT_EQ(emitter->ParticleList->Count(), int32_t(c.angles.size()));
        for (int32_t k = 0; k < emitter->ParticleList->Count(); ++k)
        {
            // Compared through AngleBetween because atan2 may report the first direction of the
            // ring as 180 where the table says -180.
            EXPECT_NEAR(AngleBetween(DegreesOf((*emitter->ParticleList)[k]->Velocity), c.angles[k]), 0.0f, 0.01f) << k;
        }
    }

    ParticleEmitter* random = Emitter(Vector2(640, 360));
    random->eRotation = -90.0f;
    random->eEmissionConeDegrees = 60;
    random->ParticlesPerEmission = 200;
    random->pVelocity = 100.0f;
    random->CreateSingleParticle();
    for (int32_t k = 0; k < random->ParticleList->Count(); ++k)
    {
        const float off = AngleBetween(DegreesOf((*random->ParticleList)[k]->Velocity), -90.0f);
        // A cone of 60 degrees reaches 30 to each side of the direction. The extra half degree is
        // tolerance at the edges.
        EXPECT_GE(off, -30.5f);
        EXPECT_LT(off, 30.5f);
    }
}

TEST_F(Particles, SolidParticlesBounceOffBlocksFoundThroughTheQuadtree)
{
    // The floor lies inside one bottom quad (320 x 180); the second block straddles x = 320.
    Block(Rect(100, 400, 200, 40));
    Block(Rect(250, 600, 140, 40));
    // Built once both blocks are in the level's list, and shared by all the cases below.
    BuildQuadtree();

    struct Case
    {
        const char* what;
        Vector2 at;
        bool limit;
        // The collision roll: 100 passes in these cases, while -1 is below anything the roll can
        // accept and so fails.
        int32_t chance;
        // Vertical velocity after one frame, starting from 100 downwards. A bounce reverses it and
        // multiplies it by 0.5, giving -50; 100 means that nothing turned the particle round.
        float velocityAfter;
        // Blocks the particle has noted so as to ignore them from then on. Only a failed roll adds
        // one; a bounce, a refused bounce and a missed lookup leave the list empty.
        int32_t colliders;
    };

    const Case cases[] = {
        {"a floor reflects and damps", Vector2(150, 399), false, 100, -50.0f, 0},
        {"a y limit of 0 stops vertical bounces", Vector2(150, 399), true, 100, 100.0f, 0},
        {"a failed roll passes through for good", Vector2(150, 399), false, -1, 100.0f, 1},
        {"a particle across a quad border finds nothing", Vector2(320, 599), false, 100, 100.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleEmitter* emitter = Emitter(c.at);
        emitter->MaxEmissions = 1;
        emitter->eNoLimit = false;
        emitter->eRotation = 90.0f;
        emitter->pVelocity = 100.0f;
        // A fixed 4 x 4 box, so the result does not hang on the texture's size. The floor cases
        // start at y = 399, one unit above the floor's top at 400, and a frame of 0.02 s at 100
        // units a second moves them 2 units, into the floor.
        emitter->pCustomBoundingRect = Rect(0, 0, 4, 4);
        emitter->pIsSolid = true;
        emitter->pSolidChance = 100;
        emitter->pBounceAmount = 0.5f;
        emitter->pLimitBounces = c.limit;
        emitter->pCollisionChance = c.chance;
        Frame(0.02);
        Particle* p = First(emitter);
        EXPECT_FLOAT_EQ(p->Velocity.y, c.velocityAfter);
        EXPECT_EQ(p->ColliderList->Count(), c.colliders);
        if (c.colliders > 0)
        {
            // Never tested again: the roll would fail again and list it twice.
            Frame(0.02);
            EXPECT_EQ(p->ColliderList->Count(), 1);
        }
        // The particle list and its counter are separate, so both are emptied by hand. With no
        // particles left, the scheduled emitter has nothing to wait for and does not carry over
        // into the next case.
        emitter->ParticleList->Clear();
        emitter->TotalParticles = 0;
        emitter->ScheduleRemoval = true;
    }
}

TEST_F(Particles, ImpactsLeaveTheirDecals)
{
    Block(Rect(100, 400, 200, 40));
    BuildQuadtree();
    // Fires one particle into the floor and expects it to be gone after a single frame. Each call
    // therefore adds one decal at the end of the list, and the checks below use indexes 0, 1 and 2
    // in turn.
    auto bounce = [&](ParticleImpactType impact, Texture2D* texture)
    {
        ParticleEmitter* emitter = Emitter(Vector2(150, 399));
        emitter->MaxEmissions = 1;
        emitter->eNoLimit = false;
        emitter->eRotation = 90.0f;
        emitter->pVelocity = 100.0f;
        emitter->pCustomBoundingRect = Rect(0, 0, 4, 4);
        emitter->pIsSolid = true;
        emitter->pSolidChance = 100;
        emitter->pKillOnContact = true;
        emitter->pImpactType = impact;
        emitter->Texture = texture;
        Frame(0.02);
        EXPECT_EQ(emitter->TotalParticles, 0) << "dies on contact";
    };

    bounce(ParticleImpactType::Oil, MKIngame::texOilPart01);
    // An assertion rather than an expectation, because the next lines index the list and must not
    // run if the decal is absent.
    ASSERT_EQ(Game::DecalManager::TotalDecals, 1);
    EXPECT_EQ((*Game::DecalManager::Decals)[0]->DecalType, Game::DecalType::Oil);
    EXPECT_EQ((*Game::DecalManager::Decals)[0]->Texture, MKIngame::texOilSpatter01);

    const int32_t emittersBefore = EmitterCount();
    bounce(ParticleImpactType::Blood, MKIngame::texBloodPart02);
    ASSERT_EQ(Game::DecalManager::TotalDecals, 2);
    Game::Decal* blood = (*Game::DecalManager::Decals)[1];
    EXPECT_EQ(blood->DecalType, Game::DecalType::Blood);
    // This blood particle may leave any of three marks, so the test accepts each of them. The last
    // bounce, with texBloodPart01, has a single fixed mark.
    EXPECT_TRUE(blood->Texture == MKIngame::texBloodSpatter02 || blood->Texture == MKIngame::texBloodSpatter03 ||
                blood->Texture == MKIngame::texBloodSpatter04);
    EXPECT_GT(EmitterCount(), emittersBefore) << "a blood mark plays the blood-impact effect";

    bounce(ParticleImpactType::Blood, MKIngame::texBloodPart01);
    ASSERT_EQ(Game::DecalManager::TotalDecals, 3);
    EXPECT_EQ((*Game::DecalManager::Decals)[2]->Texture, MKIngame::texBloodSpatter01);
}

TEST_F(Particles, OwnersStopTheirEmittersAndFreezesStopEverything)
{
    // Two ways to lose an owner, with the same outcome expected: no more bursts, and removal once
    // the last particle has died.
    for (bool takenAway : {false, true})
    {
        SCOPED_TRACE(takenAway ? "parent set to none" : "parent scheduled for removal");
        Game::PhysObject* owner = Game::PhysObject::New(Rect(0, 0, 32, 32), 0);
        owner->set_Position(Vector2(640, 360));
        ParticleEmitter* emitter = Emitter(Vector2(0, 0));
        emitter->Parent = owner;
        // A burst is due every 0.001 s, so each frame of 0.02 s would emit. An unchanged total
        // after the owner is lost therefore shows that emission has stopped, not that no burst was
        // due.
        emitter->EmissionsPerSecond = 1000.0f;
        emitter->pLifespanSeconds = 0.1f;
        Frame(0.02);
        // The emitter was made at (0, 0), so 640 can only come from following its parent.
        EXPECT_EQ(emitter->ePosition.x, 640.0f);
        const int32_t emitted = emitter->get_TotalEmissions();
        if (takenAway)
        {
            emitter->Parent = nullptr;
        }
        else
        {
            owner->ScheduleRemoval = true;
        }
        Frame(0.02);
        EXPECT_FALSE(emitter->eEmitting);
        EXPECT_TRUE(emitter->ScheduleRemoval);
        EXPECT_EQ(emitter->get_TotalEmissions(), emitted) << "stops in the same frame";
        // The particles are at most 0.04 s old with a life of 0.1 s, so they are still alive here
        // and keep the emitter in the list. The frame of 0.2 s further down ends them.
        EXPECT_GT(emitter->TotalParticles, 0);
        const int32_t listed = EmitterCount();
        Frame(0.2);
        EXPECT_EQ(EmitterCount(), listed - 1) << "retired once its particles are gone";
    }

    ParticleEmitter* frozen = Emitter(Vector2(640, 360));
    frozen->pLifespanSeconds = 100.0f;
    Frame(0.02);
    // Taken once, before any freeze. No frame runs between one freeze being lifted and the next
    // being set, so the same age holds for all three.
    const float age = First(frozen)->LifeInSeconds;
    Game::MessageBox* box =
        Game::MessageBox::New(Managed::NewString("Paused"), nullptr, Game::MessageBoxPrompt::Okay, 640, 480);
    Game::Message* reset = reinterpret_cast<Game::Message*>(Managed::NewObject(Managed::ClassOf<Game::Message>()));
    // Each entry pairs a label with a switch that turns one cause of freezing on or off. The
    // lambdas capture by reference, so box and reset must outlive the loop.
    const std::vector<std::pair<const char*, std::function<void(bool)>>> freezes = {
        {"message box",
         [&](bool on)
         {
             Game::MKHUD::set_CurrentMessageBox(on ? box : nullptr);
         }},
        {"reset message",
         [&](bool on)
         {
             reset->Visible = on;
             if (MKMain::MKIngame == nullptr)
             {
                 // Made on the first call and then left in place with its message hidden, so that
                 // the menu case after it is frozen by the game state alone. TearDown clears the
                 // pointer.
                 MKMain::MKIngame = Game::MKIngame::New();
             }
             MKMain::MKIngame->msgResetLevel = reset;
         }},
        {"menu",
         [&](bool on)
         {
             MKMain::GameState = on ? Game::GameState::MainMenu : Game::GameState::Ingame;
         }},
    };
    for (const auto& [what, freeze] : freezes)
    {
        SCOPED_TRACE(what);
        freeze(true);
        Frame(0.5);
        EXPECT_FLOAT_EQ(First(frozen)->LifeInSeconds, age);
        EXPECT_EQ(frozen->TotalParticles, 1);
        freeze(false);
    }
}

TEST_F(Particles, PreWarmEndsOnAnyFrameTime)
{
    ParticleEmitter* emitter = Emitter(Vector2(640, 360));
    // A burst is due in any update, however short, so the emission total works as a count of the
    // updates that were run.
    emitter->EmissionsPerSecond = 1e9f;
    emitter->pLifespanSeconds = 100.0f;
    emitter->ePrepTime = 1.0f;
    // No game time passes: the pre-warm waits, the frame's own update still runs.
    MKMain::GT = 0.0f;
    Frame(0.01);
    // The pre-warm time is kept rather than used up, so it can still run once game time moves
    // again. The single emission comes from the frame's own update.
    EXPECT_EQ(emitter->ePrepTime, 1.0f);
    EXPECT_EQ(emitter->get_TotalEmissions(), 1);
    // A tiny frame would need a thousand updates; one emitter runs at most 241.
    MKMain::GT = 1.0f;
    Frame(0.001);
    // Set to 0 even though the cap cut the pre-warm short, so the rest is not made up in later
    // frames.
    EXPECT_EQ(emitter->ePrepTime, 0.0f);
    // One from the frame without game time, 241 from the capped pre-warm and one from this frame's
    // own update, 243 in all.
    EXPECT_EQ(emitter->get_TotalEmissions(), 1 + 241 + 1);
}

TEST_F(Particles, MissingLevelsAndTexturesAreReportedOnce)
{
    MKIngame::LevelCurrent = nullptr;
    const std::string refused = CaptureReports(
        [&]
        {
            // Called twice on purpose: both calls are refused and return null, but the report must
            // appear only once.
            EXPECT_EQ(manager->CreateFX_TestFadeIn(Vector2(0, 0)), nullptr);
            EXPECT_EQ(manager->CreateFX_TestFadeIn(Vector2(0, 0)), nullptr);
            manager->CreateFX_Explosion(Vector2(0, 0));
        });
    EXPECT_EQ(EmitterCount(), 0);
    EXPECT_EQ(Game::ExplosionManager::Explosions->Count(), 0);
    EXPECT_EQ(CountOccurrences(refused, "CreateFX_TestFadeIn"), 1u);
    EXPECT_EQ(CountOccurrences(refused, "CreateFX_Explosion"), 1u);

    // The level has to be back before the next part, which is about a missing texture and not a
    // missing level.
    MKIngame::LevelCurrent = level;
    ParticleEmitter* bare = Emitter(Vector2(640, 360));
    bare->Texture = nullptr;
    bare->EmissionsPerSecond = 1000.0f;
    const std::string missing = CaptureReports(
        [&]
        {
            for (int32_t frame = 0; frame < 5; ++frame)
            {
                Frame(0.02);
            }
        });
    // One burst in each of the five frames: a missing texture does not stop emission. At 1000
    // bursts a second a frame of 0.02 s spans twenty intervals, yet an update emits only once.
    EXPECT_EQ(bare->get_TotalEmissions(), 5);
    EXPECT_EQ(CountOccurrences(missing, "has no texture"), 1u);
}

} // namespace
