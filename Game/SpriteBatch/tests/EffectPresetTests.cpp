// The particle manager's effect presets: every emitter row, the explosions and their side effects,
// placement by fans and winds, the oil achievement and the critter pieces.
#include "Game/SpriteBatch/tests/ParticleTestFixture.h"

namespace
{
using namespace ParticleTesting;

// Calls the particle manager's effect presets and compares the emitters they add with expected
// values, along with side effects on explosions, screen shake, achievements and saving. New
// emitters go to the end of the list that EmitterCount and EmitterAt read, so tests find them by
// counting back from the end or on from a count taken before the call. The large table test turns
// each preset into a list of Row values, which ExpectRow checks field by field. Textures that
// depend on a critter's skin are left out there and checked in the last test. The manager, the
// level and the MKIngame statics are shared, so cases reset what they measure before they call a
// preset.
TEST_F(Particles, ExplosionsMakeTheirRingsOnceAndTheirSideEffects)
{
    // The particles field is the sum over all emitters of the preset. The radius is compared just
    // for cases that expect an explosion, so the zeros in the non-lethal rows are never read.
    struct Case
    {
        const char* what;
        std::function<void(Vector2)> make;
        const char* levelName;
        int32_t particles;
        int32_t explosions;
        float radius;
        int32_t flashes;
    };

    // A lethal explosion emits 5 large smoke particles, 16 small ones and 24 sparks, 45 together.
    // The non-lethal one halves the small smoke to 8, which gives 37, and leaves a flash where the
    // lethal one leaves an explosion.
    const Case cases[] = {
        {"lethal", [&](Vector2 at) { manager->CreateFX_Explosion(at); }, "Some Level", 5 + 16 + 24, 1, 160.0f, 0},
        {"lethal on the named level", [&](Vector2 at) { manager->CreateFX_Explosion(at); },
         ParticleManager::SmallExplosionLevel, 45, 1, 128.0f, 0},
        {"non-lethal", [&](Vector2 at) { manager->CreateFX_ExplosionNonLethal(at); }, "Some Level", 5 + 8 + 24, 0, 0,
         1},
        {"non-lethal scaled", [&](Vector2 at) { manager->CreateFX_ExplosionNonLethal(at, 2.0f); }, "Some Level", 37, 0,
         0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        manager->Activate(level);
        // The emitter list has to start empty for each case, because the sum below runs over the
        // whole list and would count the rings of the case before.
        manager->RefreshGlobalParticleList();
        Game::ExplosionManager::Explosions->Clear();
        Game::ExplosionManager::Flashes->Clear();
        // Starting from zero makes the 3 checked below the exact amount that one explosion adds to
        // the shake.
        MKIngame::set_ShakeLimit(0.0f);
        // The name must be set before the preset runs, since it decides the blast radius: 128 on
        // the named level and 160 on another.
        level->Name = Managed::NewString(c.levelName);
        c.make(Vector2(640, 360));
        EXPECT_EQ(MKIngame::get_ShakeLimit(), 3.0f);
        // The total is checked in each of ten frames and not just at the end. The first frame must
        // already show the full count, and a ring that fired again in a later frame would raise
        // it.
        for (int32_t frame = 0; frame < 10; ++frame)
        {
            Frame(1.0 / 60.0);
            int32_t emitted = 0;
            for (int32_t k = 0; k < EmitterCount(); ++k)
            {
                emitted += EmitterAt(k)->get_TotalEmissions();
            }
            EXPECT_EQ(emitted, c.particles) << "frame " << frame;
        }
        // This stops the test when the count is wrong, so the first explosion is not read from an
        // empty list.
        ASSERT_EQ(Game::ExplosionManager::Explosions->Count(), c.explosions);
        if (c.explosions > 0)
        {
            EXPECT_EQ((*Game::ExplosionManager::Explosions)[0]->MaxRadius, c.radius);
        }
        EXPECT_EQ(Game::ExplosionManager::Flashes->Count(), c.flashes);
    }
    // The emitters of the last case, scaled by 2, are still in the list. Index 2 is the spark
    // ring, third in order of creation, whose normal scale is 0.75, so 1.5 is expected.
    EXPECT_EQ(EmitterAt(2)->pScale, 0.75f * 2.0f);

    // The shake stops growing at 16 and keeps a box of twice its whole part.
    MKIngame::set_ShakeLimit(14.0f);
    // 14 plus the usual 3 would be 17, so this call runs into the limit of 16.
    manager->CreateFX_Explosion(Vector2(640, 360));
    EXPECT_EQ(MKIngame::get_ShakeLimit(), 16.0f);
    EXPECT_EQ(MKIngame::shakeBoundaries.x(), -16.0f);
    // The whole part of 2.7 is 2, so the box is 4 wide. Doubling before cutting off the fraction
    // would give 5.
    MKIngame::set_ShakeLimit(2.7f);
    EXPECT_EQ(MKIngame::shakeBoundaries.width(), 4.0f);
}

TEST_F(Particles, PlacementFollowsFansAndFireflyWinds)
{
    // The shift is how far the wind's emitter lies from the fan's position, with y growing
    // downwards.
    struct FanCase
    {
        float degrees;
        Vector2 shift;
    };

    // At a quarter turn the emitter moves 32, half the fan's 64 box, to the side the fan faces: up
    // at 0, right at 90, down at 180 and left at 270. At 45 it stays on the fan's position, where
    // a shift turned with the angle would give about (22.6, -22.6).
    const FanCase fans[] = {
        {0.0f, Vector2(0, -32)},  {45.0f, Vector2(0, 0)},    {90.0f, Vector2(32, 0)},
        {180.0f, Vector2(0, 32)}, {270.0f, Vector2(-32, 0)},
    };
    for (const FanCase& c : fans)
    {
        // Allocation and construction are separate steps here, so Construct has to run before the
        // fields are set or the fan is handed to the manager.
        auto* fan = reinterpret_cast<Game::Fan*>(Managed::NewObject(Managed::ClassOf<Game::Fan>()));
        Game::Fan::Construct(fan);
        fan->BoundingRect = Rect(0, 0, 64, 64);
        fan->set_Position(Vector2(400, 300));
        // The fan keeps its rotation in radians, while the emitter's rotation checked below is in
        // degrees.
        fan->Rotation = Game::MathHelper::ToRadians(c.degrees);
        ParticleEmitter* wind = manager->CreateFX_WindZone(fan);
        ASSERT_NE(wind, nullptr);
        EXPECT_NEAR(wind->ePosition.x - 400.0f, c.shift.x, 1e-3f) << c.degrees;
        EXPECT_NEAR(wind->ePosition.y - 300.0f, c.shift.y, 1e-3f) << c.degrees;
        // A fan at 0 blows upwards, which is -90 for an emitter, hence the constant difference.
        // The result is not wrapped into another range: 270 gives 180 and 0 gives -90. The
        // tolerance covers the trip through radians.
        EXPECT_NEAR(wind->eRotation, c.degrees - 90.0f, 1e-3f);
    }

    // The signs of the wind vector choose one of four fixed directions. Right and up gives -30,
    // not the true -45 of the vector (1, -1), and wind to the left gives -150 or 150.
    const std::pair<Vector2, float> winds[] = {
        {Vector2(1, -1), -30.0f}, {Vector2(1, 1), 30.0f}, {Vector2(-1, -1), -150.0f}, {Vector2(-1, 1), 150.0f}};
    for (const auto& [vec, rotation] : winds)
    {
        manager->CreateFX_Fireflies(vec);
        EXPECT_EQ(EmitterAt(EmitterCount() - 1)->eRotation, rotation);
    }
}

TEST_F(Particles, OilingACritterGrantsTheOilAchievementOnce)
{
    auto* info = Game::PlayerStoredInfo::New();
    // The preset reads the profile through this static, so replacing the list on the info object
    // below changes what the next call sees.
    MKMain::PlayerInfo = info;
    // A texture made just for this test lets the popup be recognised by pointer. It goes into slot
    // 3 of the achievement pictures, while the saved flag for the same achievement is at index 9.
    Texture2D* picture = NewTexture(4, 4);
    (*Game::MKHUD::get_texAchievement())[3] = picture;
    Game::Critter* critter = Game::Critter::New();
    critter->set_Position(Vector2(300, 300));

    // The slots field is the length of the saved unlock list, and saves is how often the storage
    // handler turns up in the captured reports.
    struct Case
    {
        const char* what;
        int32_t slots;
        bool granted;
        int32_t popups;
        size_t saves;
    };

    // Index 9 is the one that matters. A list of 24 holds it, while a list of 9 ends at index 8,
    // so the short list must give no popup and no save and must not be read past its end.
    const Case cases[] = {
        {"first oiling", 24, false, 1, 1},
        {"already granted", 24, true, 0, 0},
        {"a short saved list", 9, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh list, so a flag granted by the case before cannot hide a missing
        // grant.
        info->SpecialUnlocked =
            reinterpret_cast<Managed::ArrayOf<bool>*>(Managed::NewArray(Managed::GetCorlib().boolean, c.slots));
        if (c.granted)
        {
            (*info->SpecialUnlocked)[9] = true;
        }
        Game::MKHUD::get_AchievementQueue()->Clear();
        ParticleEmitter* drip = nullptr;
        // The call runs inside the capture so that its reports end up in the log. The emitter is
        // passed out through the captured variable because the capture itself returns just the
        // text.
        const std::string log = CaptureReports([&] { drip = manager->CreateFX_OilAnimal(critter); });
        // The drip is expected in each case, including the granted and the short list: the
        // achievement is a side effect and must not stop the particles.
        ASSERT_NE(drip, nullptr);
        EXPECT_EQ(drip->Parent, critter);
        EXPECT_EQ(Game::MKHUD::AchievementQueue->Count(), c.popups);
        if (c.popups > 0)
        {
            // The popup must be the very texture placed in slot 3, and the flag must be set as
            // well, since that flag is what blocks a second grant.
            EXPECT_EQ((*Game::MKHUD::AchievementQueue)[0], picture);
            EXPECT_TRUE((*info->SpecialUnlocked)[9]);
        }
        EXPECT_EQ(CountOccurrences(log, "StorageHandler"), c.saves);
    }
    // A second oiling of a granted profile only drips.
    Game::MKHUD::get_AchievementQueue()->Clear();
    // The list is new and holds no grant, so the first call below grants and the second finds the
    // flag set. One popup after two calls shows that the preset itself writes the flag.
    info->SpecialUnlocked =
        reinterpret_cast<Managed::ArrayOf<bool>*>(Managed::NewArray(Managed::GetCorlib().boolean, 24));
    manager->CreateFX_OilAnimal(critter);
    manager->CreateFX_OilAnimal(critter);
    EXPECT_EQ(Game::MKHUD::AchievementQueue->Count(), 1);
}

// One emitter as the effect table lists it; fields not named keep the emitter's defaults. A NaN
// rotation is rolled; a null texture is picked from the preset's arguments and checked elsewhere.
struct Row
{
    // In degrees, with 0 to the right and -90 upwards, as the fan test shows. NaN is the mark for
    // a rotation that differs from run to run.
    float rotation = 0.0f;
    int32_t cone = 0;
    bool even = false;
    int32_t offset = 1;
    int32_t perEmission = 4;
    float perSecond = 1.0f;
    // A limit in particles, not in bursts: a ring of 5 per emission with a limit of 5 emits 5 in
    // total. The defaults of 4 and 4 therefore make a single burst.
    int32_t max = 4;
    float lifespan = 5.0f;
    bool noLimit = false;
    // The opposite sense of the emitter's own flag, so that a row has to mention it just for
    // emitters that are created switched off.
    bool off = false;
    float velocity = 0.0f;
    float gravity = 0.0f;
    float life = 2.0f;
    float fadeOut = 0.0f;
    // The address of the texture variable, not the texture. It is followed when the row is
    // checked, so the row compares with whatever the variable holds at that moment.
    Texture2D* const* texture = nullptr;
    float scale = 1.0f;
    int32_t variance = 0;
    bool randomStart = false;
    float spin = 0.0f;
    bool faces = false;
    float rotationOffset = 0.0f;
    float rect = 1.0f;
    // The fields from solidChance to dies are compared only when this is true. Setting one of them
    // in a row that is not solid would check nothing.
    bool solid = false;
    int32_t solidChance = 25;
    int32_t collide = 100;
    float bounce = 0.0f;
    bool limits = false;
    int32_t maxX = 0;
    int32_t maxY = 0;
    bool dies = false;
    // A row that leaves this out expects Blood, even for smoke or leaves, because that is the
    // emitter's default. Effects with no impact have to say None.
    ParticleImpactType impact = ParticleImpactType::Blood;
};

// Each field is compared with a check that does not stop the test, so one run lists all the
// differences of an emitter. Floats allow the usual rounding of a few units in the last place;
// whole numbers, flags and textures must match exactly.
void ExpectRow(const ParticleEmitter* e, const Row& r)
{
    // NaN is not equal to anything, itself included, so the mark has to be found with isnan and
    // the comparison skipped.
    if (!std::isnan(r.rotation))
    {
        EXPECT_FLOAT_EQ(e->eRotation, r.rotation);
    }
    EXPECT_EQ(e->eEmissionConeDegrees, r.cone);
    EXPECT_EQ(e->eEqualConeEmissionStep, r.even);
    EXPECT_EQ(e->coneEmissionOffset, r.offset);
    EXPECT_EQ(e->ParticlesPerEmission, r.perEmission);
    EXPECT_FLOAT_EQ(e->EmissionsPerSecond, r.perSecond);
    EXPECT_EQ(e->MaxEmissions, r.max);
    EXPECT_FLOAT_EQ(e->EmitterLifespanSeconds, r.lifespan);
    EXPECT_EQ(e->eNoLimit, r.noLimit);
    EXPECT_EQ(e->eEmitting, !r.off);
    EXPECT_FLOAT_EQ(e->pVelocity, r.velocity);
    EXPECT_FLOAT_EQ(e->pGravity, r.gravity);
    EXPECT_FLOAT_EQ(e->pLifespanSeconds, r.life);
    EXPECT_FLOAT_EQ(e->pFadeOutTimeSeconds, r.fadeOut);
    // A null here means the row makes no claim about the texture. It does not mean that the
    // emitter should have none.
    if (r.texture != nullptr)
    {
        EXPECT_EQ(e->Texture, *r.texture);
    }
    EXPECT_FLOAT_EQ(e->pScale, r.scale);
    EXPECT_EQ(e->pScaleVariance, r.variance);
    EXPECT_EQ(e->pRandomizeInitRotation, r.randomStart);
    EXPECT_FLOAT_EQ(e->pRotationSpeedSeconds, r.spin);
    EXPECT_EQ(e->pInheritRotationFromDirection, r.faces);
    EXPECT_FLOAT_EQ(e->pRotationOffset, r.rotationOffset);
    EXPECT_FLOAT_EQ(e->pBoundingRectScale, r.rect);
    EXPECT_EQ(e->pIsSolid, r.solid);
    // For an emitter that is not solid the chances, bounces and limits are not compared, so a
    // preset may leave them at any value without failing here.
    if (r.solid)
    {
        EXPECT_EQ(e->pSolidChance, r.solidChance);
        EXPECT_EQ(e->pCollisionChance, r.collide);
        EXPECT_FLOAT_EQ(e->pBounceAmount, r.bounce);
        EXPECT_EQ(e->pLimitBounces, r.limits);
        EXPECT_EQ(e->pMaxBouncesX, r.maxX);
        EXPECT_EQ(e->pMaxBouncesY, r.maxY);
        EXPECT_EQ(e->pKillOnContact, r.dies);
    }
    EXPECT_EQ(e->pImpactType, r.impact);
    // Each emitter needs a name with at least one character. The null test comes first so that the
    // length is not read through a null pointer.
    EXPECT_FALSE(e->aName == nullptr || e->aName->m_Length == 0);
}

TEST_F(Particles, EveryPresetConfiguresItsEmittersAsTheEffectTableSays)
{
    using I = ParticleImpactType;
    using S = MKIngame;
    // Marks a random value in the rows. ExpectRow skips it for a rotation, and the loop at the end
    // handles it for the emission rate of the fireflies.
    const float rolled = std::numeric_limits<float>::quiet_NaN();
    Game::Critter* critter = Game::Critter::New();
    critter->set_Position(Vector2(300, 300));
    // The critter's own gravity is set to match the rows: the eyeball is expected to fall at 0.66
    // of 900.
    critter->Gravity = 900.0f;
    auto* drum = reinterpret_cast<Game::Oildrum*>(Managed::NewObject(Managed::ClassOf<Game::Oildrum>()));
    Game::Oildrum::Construct(drum);
    auto* wire = reinterpret_cast<Game::Livewire*>(Managed::NewObject(Managed::ClassOf<Game::Livewire>()));
    Game::Livewire::Construct(wire);
    auto* fan = reinterpret_cast<Game::Fan*>(Managed::NewObject(Managed::ClassOf<Game::Fan>()));
    Game::Fan::Construct(fan);
    auto* boss = reinterpret_cast<Game::BossBot*>(Managed::NewObject(Managed::ClassOf<Game::BossBot>()));
    Game::BossBot::Construct(boss);
    auto* target = reinterpret_cast<Game::Target*>(Managed::NewObject(Managed::ClassOf<Game::Target>()));
    Game::Target::Construct(target);
    // The target goes into slot 0, which matches the index 0 given to the powerup oil spray in the
    // table. It must be in place before the table's functions run.
    MKIngame::TargetPlayer =
        reinterpret_cast<Managed::ArrayOf<Game::Target*>*>(Managed::NewArray(Managed::ClassOf<Game::Target>(), 2));
    (*MKIngame::TargetPlayer)[0] = target;
    Particle* carrier = Particle::New(nullptr);
    const Vector2 at(400, 300);

    // The three explosion rows are shared by the lethal and the non-lethal preset. In each of them
    // the limit equals the size of one emission, which makes one ring and no more. Rows with an
    // even full circle set the offset to 0, while the even fans of 60 degrees keep the default of
    // 1.
    const Row explosionLarge{.rotation = rolled,
                             .cone = 360,
                             .even = true,
                             .offset = 0,
                             .perEmission = 5,
                             .max = 5,
                             .velocity = 128,
                             .life = 1.5f,
                             .fadeOut = 0.75f,
                             .texture = &S::texSmokePartLg,
                             .randomStart = true,
                             .spin = 90,
                             .impact = I::None};
    const Row explosionSmall{.rotation = rolled,
                             .cone = 360,
                             .even = true,
                             .offset = 0,
                             .perEmission = 16,
                             .max = 16,
                             .velocity = 800,
                             .life = 0.75f,
                             .fadeOut = 0.5f,
                             .texture = &S::texSmokePartSm,
                             .randomStart = true,
                             .spin = 180,
                             .impact = I::None};
    // Unlike the two smoke rings, the sparks are not rolled: the row leaves the rotation out, so
    // exactly 0 is expected. They also face the way they fly, where the smoke spins.
    const Row explosionSparks{.cone = 360,
                              .even = true,
                              .offset = 0,
                              .perEmission = 24,
                              .max = 24,
                              .velocity = 1200,
                              .life = 0.3f,
                              .fadeOut = 0.1f,
                              .texture = &S::texFirePart01,
                              .scale = 0.75f,
                              .faces = true,
                              .impact = I::Fire};
    // The non-lethal blast differs from the lethal one in this ring alone. Both numbers are halved
    // together: a limit left at 16 would allow a second burst of 8.
    Row smallerSmoke = explosionSmall;
    smallerSmoke.perEmission = 8;
    smallerSmoke.max = 8;
    // The smoke, screws and nuts of the boss are created switched off and without a limit, so
    // making them must not start them.
    const Row bossSmoking{.rotation = -90,
                          .cone = 60,
                          .perEmission = 1,
                          .perSecond = 4,
                          .max = 1024,
                          .lifespan = 8,
                          .noLimit = true,
                          .off = true,
                          .velocity = 64,
                          .life = 4,
                          .fadeOut = 1,
                          .texture = &S::texSmokePartSm,
                          .scale = 0.75f,
                          .randomStart = true,
                          .spin = 90,
                          .rect = 0.25f};
    const Row screws{.rotation = 90,
                     .cone = 180,
                     .perEmission = 1,
                     .perSecond = 2,
                     .max = 1024,
                     .lifespan = 8,
                     .noLimit = true,
                     .off = true,
                     .velocity = 128,
                     .gravity = 900,
                     .life = 3,
                     .fadeOut = 0.5f,
                     .texture = &S::texMachinePart02,
                     .randomStart = true,
                     .spin = 180,
                     .rect = 0.25f,
                     .solid = true,
                     .solidChance = 100,
                     .bounce = 0.5f,
                     .limits = true,
                     .maxX = 2,
                     .maxY = 2,
                     .impact = I::None};
    // The nuts behave as the screws do apart from the picture and the size. A change to the screws
    // row therefore changes what is expected of both.
    Row nuts = screws;
    nuts.texture = &S::texMachinePart01;
    nuts.scale = 0.75f;
    const Row leaves{.rotation = 60,
                     .perEmission = 2,
                     .noLimit = true,
                     .velocity = 128,
                     .life = 12,
                     .fadeOut = 1,
                     .texture = &S::texLeafPart01,
                     .variance = 50,
                     .randomStart = true,
                     .spin = -90,
                     .rect = 0.5f};
    // The second kind of leaf falls at 45 degrees instead of 60 and has its own picture; the rest
    // is taken from the first.
    Row leaves2 = leaves;
    leaves2.rotation = 45;
    leaves2.texture = &S::texLeafPart02;
    // No texture is given because the half depends on the critter's skin, which the last test
    // checks. The bounce limits are 0 sideways, by default, and 2 up and down.
    const Row chopped{.rotation = -135,
                      .cone = 45,
                      .perEmission = 1,
                      .perSecond = 3,
                      .max = 1,
                      .lifespan = 0.2f,
                      .velocity = 256,
                      .gravity = 900,
                      .life = 5,
                      .fadeOut = 1,
                      .randomStart = true,
                      .spin = -180,
                      .rect = 0.25f,
                      .solid = true,
                      .solidChance = 100,
                      .bounce = 0.75f,
                      .limits = true,
                      .maxY = 2};
    // The right half mirrors the left: -135 and -45 both lie 45 degrees from straight up, and the
    // spin turns the other way. The order matters, since the left half is made first.
    Row choppedRight = chopped;
    choppedRight.rotation = -45;
    choppedRight.spin = 180;
    const Row laser{.rotation = -90,
                    .perEmission = 1,
                    .max = 1,
                    .life = 0.4f,
                    .fadeOut = 0.12f,
                    .texture = &S::texLaserImpact01,
                    .randomStart = true,
                    .spin = 90};
    // The second laser emitter points the opposite way and spins in reverse. Its lifespan of 4 is
    // a real difference from the first, which keeps the default of 5.
    Row laserDown = laser;
    laserDown.rotation = 90;
    laserDown.lifespan = 4;
    laserDown.spin = -90;

    // The rows stand in the order in which the preset creates its emitters, and their number is
    // checked too, so an extra or missing emitter fails.
    struct Preset
    {
        const char* name;
        std::function<void()> make;
        std::vector<Row> rows;
    };

    // The named fields of a row must follow the order in which Row declares them, as C++ requires,
    // and those left out keep its defaults. The functions capture the local objects by reference
    // and run in the loop below, while those objects are still in scope. Presets with several
    // emitters list them in order: the critter shock has its overlay, then smoke, then sparks, all
    // with a lifespan of 2.4 seconds.
    const std::vector<Preset> presets = {
        {"BloodGusher",
         [&] { manager->CreateFX_BloodGusher(carrier); },
         {{.cone = 60,
           .perEmission = 4,
           .perSecond = 24,
           .max = 8000,
           .lifespan = 6,
           .velocity = 800,
           .gravity = 900,
           .life = 3,
           .fadeOut = 1,
           .texture = &S::texBloodPart02,
           .scale = 0.7f,
           .variance = 30,
           .faces = true,
           .rect = 0.25f,
           .solid = true,
           .solidChance = 25,
           .collide = 66,
           .dies = true}}},
        {"TargetFlick",
         [&] { manager->CreateFX_TargetFlick(critter, target); },
         {{.cone = 60,
           .even = true,
           .perEmission = 3,
           .max = 3,
           .velocity = 1600,
           .life = 0.18f,
           .texture = &S::texFXstar,
           .randomStart = true,
           .spin = 180,
           .rect = 0.5f,
           .impact = I::None}}},
        {"OilLeak",
         [&] { manager->CreateFX_OilLeak(drum); },
         {{.rotation = -90,
           .cone = 60,
           .perEmission = 1,
           .perSecond = 32,
           .noLimit = true,
           .off = true,
           .velocity = 200,
           .gravity = 900,
           .life = 16,
           .texture = &S::texOilPart01,
           .scale = 0.75f,
           .randomStart = true,
           .faces = true,
           .rotationOffset = 90,
           .solid = true,
           .solidChance = 100,
           .dies = true,
           .impact = I::Oil}}},
        {"PowerupOilSpray",
         [&] { manager->CreateFX_PowerupOilSpray(0); },
         {{.cone = 10,
           .perEmission = 1,
           .perSecond = 8,
           .max = 16,
           .lifespan = 3,
           .velocity = 600,
           .gravity = 900,
           .life = 16,
           .texture = &S::texOilPart01,
           .scale = 2,
           .faces = true,
           .rotationOffset = 90,
           .rect = 0.25f,
           .solid = true,
           .solidChance = 100,
           .dies = true,
           .impact = I::Oil}}},
        {"OilAnimal",
         [&] { manager->CreateFX_OilAnimal(critter); },
         {{.rotation = -90,
           .cone = 135,
           .perEmission = 1,
           .perSecond = 32,
           .noLimit = true,
           .velocity = 50,
           .gravity = 900,
           .life = 16,
           .texture = &S::texOilPart01,
           .scale = 0.75f,
           .randomStart = true,
           .faces = true,
           .rotationOffset = 90,
           .solid = true,
           .solidChance = 100,
           .dies = true,
           .impact = I::Oil}}},
        {"OilSpray",
         [&] { manager->CreateFX_OilSpray(at); },
         {{.rotation = -90,
           .cone = 60,
           .even = true,
           .perEmission = 3,
           .max = 2048,
           .lifespan = 0.2f,
           .velocity = 400,
           .life = 0.2f,
           .fadeOut = 0.2f,
           .texture = &S::texBloodSpray01,
           .faces = true,
           .rect = 0.5f}}},
        {"SmokePuff",
         [&] { manager->CreateFX_SmokePuff(at); },
         {{.rotation = -90,
           .cone = 30,
           .perEmission = 1,
           .perSecond = 6,
           .max = 3,
           .lifespan = 1,
           .velocity = 128,
           .life = 1,
           .fadeOut = 0.5f,
           .texture = &S::texSmokePart01a,
           .scale = 0.75f,
           .variance = 50,
           .randomStart = true,
           .spin = 90,
           .rect = 0.5f}}},
        {"DeathSpikes",
         [&] { manager->CreateFX_DeathSpikes(critter); },
         {{.rotation = -90,
           .cone = 60,
           .even = true,
           .perEmission = 3,
           .max = 2048,
           .lifespan = 0.2f,
           .velocity = 400,
           .life = 0.2f,
           .fadeOut = 0.1f,
           .texture = &S::texBloodSpray01,
           .faces = true,
           .rect = 0.5f}}},
        {"CritterShock",
         [&] { manager->CreateFX_CritterShock(critter); },
         {{.perEmission = 1,
           .perSecond = 16,
           .max = 2048,
           .lifespan = 2.4f,
           .life = 0.1f,
           .fadeOut = 0.05f,
           .texture = &S::texCritterShockOverlay,
           .variance = 25,
           .randomStart = true},
          {.cone = 360,
           .perEmission = 1,
           .perSecond = 3,
           .max = 2048,
           .lifespan = 2.4f,
           .velocity = 64,
           .life = 2,
           .fadeOut = 0.5f,
           .texture = &S::texSmokePartSm,
           .scale = 0.6f,
           .variance = 50,
           .randomStart = true,
           .spin = 90},
          {.rotation = 90,
           .cone = 270,
           .perEmission = 1,
           .perSecond = 2,
           .max = 2048,
           .lifespan = 2.4f,
           .velocity = 320,
           .gravity = 400,
           .life = 0.2f,
           .fadeOut = 0.1f,
           .texture = &S::texSparkPart01,
           .scale = 1.5f,
           .faces = true,
           .rect = 0.2f,
           .impact = I::Fire}}},
        {"Explosion", [&] { manager->CreateFX_Explosion(at); }, {explosionLarge, explosionSmall, explosionSparks}},
        {"ExplosionNonLethal",
         [&] { manager->CreateFX_ExplosionNonLethal(at); },
         {explosionLarge, smallerSmoke, explosionSparks}},
        {"LaserImpact", [&] { manager->CreateFX_LaserImpact(at, false); }, {laser, laserDown}},
        {"BrokenWall",
         [&] { manager->CreateFX_BrokenWall(at, Game::LevelStyle::Swamp); },
         {{.cone = 360,
           .perEmission = 3,
           .max = 3,
           .velocity = 200,
           .gravity = 900,
           .life = 3,
           .fadeOut = 1,
           .texture = &S::texBrokenPart01,
           .scale = 0.75f,
           .variance = 50,
           .randomStart = true,
           .spin = 180,
           .rect = 0.25f,
           .solid = true,
           .solidChance = 100,
           .bounce = 0.5f,
           .limits = true,
           .maxY = 2,
           .impact = I::None}}},
        {"Sparks",
         [&] { manager->CreateFX_Sparks(wire); },
         {{.rotation = 90,
           .cone = 270,
           .perEmission = 8,
           .perSecond = 32,
           .max = 8,
           .lifespan = 1,
           .velocity = 400,
           .gravity = 900,
           .life = 0.5f,
           .fadeOut = 0.1f,
           .texture = &S::texSparkPart01,
           .scale = 0.75f,
           .faces = true,
           .solid = true,
           .solidChance = 100,
           .bounce = 0.5f,
           .limits = true,
           .maxX = 2,
           .maxY = 2,
           .impact = I::Fire}}},
        {"DeathBloodSpray",
         [&] { manager->CreateFX_DeathBloodSpray(critter); },
         {{.rotation = -90,
           .cone = 180,
           .perEmission = 4,
           .perSecond = 512,
           .max = 2048,
           .lifespan = 0.2f,
           .velocity = 600,
           .gravity = 2000,
           .life = 12,
           .fadeOut = 4,
           .texture = &S::texBloodPart01,
           .scale = 1.5f,
           .randomStart = true,
           .spin = 45,
           .rect = 0.5f}}},
        {"BloodImpact",
         [&] { manager->CreateFX_BloodImpact(at); },
         {{.rotation = -90,
           .cone = 360,
           .even = true,
           .offset = 0,
           .perEmission = 5,
           .max = 5,
           .lifespan = 0.2f,
           .velocity = 256,
           .gravity = 900,
           .life = 0.5f,
           .fadeOut = 0.1f,
           .texture = &S::texBloodPart03,
           .scale = 0.5f,
           .variance = 50,
           .faces = true,
           .rect = 0.5f}}},
        {"DeathBloodRadial",
         [&] { manager->CreateFX_DeathBloodRadial(critter); },
         {{.rotation = -90,
           .cone = 360,
           .even = true,
           .offset = 0,
           .perEmission = 10,
           .max = 2048,
           .lifespan = 0.2f,
           .velocity = 800,
           .life = 0.25f,
           .fadeOut = 0.1f,
           .texture = &S::texBloodSpray01,
           .faces = true,
           .rect = 0.5f}}},
        {"BrokenBullseye",
         [&] { manager->CreateFX_BrokenBullseye(at); },
         {{.rotation = -90,
           .cone = 360,
           .even = true,
           .offset = 0,
           .perEmission = 7,
           .max = 7,
           .lifespan = 0.2f,
           .velocity = 256,
           .gravity = 100,
           .life = 0.15f,
           .fadeOut = 0.25f,
           .texture = &S::texBullseyePart01,
           .scale = 1.5f,
           .variance = 25,
           .faces = true,
           .rect = 0.5f,
           .solid = true,
           .solidChance = 100,
           .bounce = 0.25f,
           .limits = true,
           .maxY = 1,
           .impact = I::None}}},
        {"WaterSpray",
         [&] { manager->CreateFX_WaterSpray(at); },
         {{.rotation = -90,
           .cone = 360,
           .even = true,
           .offset = 0,
           .perEmission = 10,
           .max = 2048,
           .lifespan = 0.2f,
           .velocity = 800,
           .life = 0.25f,
           .fadeOut = 0.1f,
           .texture = &S::texWaterSpray01,
           .faces = true,
           .rect = 0.5f}}},
        {"BubblePop",
         [&] { manager->CreateFX_BubblePop(at); },
         {{.rotation = -90,
           .cone = 360,
           .even = true,
           .offset = 0,
           .perEmission = 12,
           .max = 12,
           .lifespan = 0.2f,
           .velocity = 256,
           .gravity = 900,
           .life = 6,
           .fadeOut = 1,
           .texture = &S::texWaterPart01,
           .scale = 0.8f,
           .variance = 20,
           .faces = true,
           .rect = 0.2f,
           .solid = true,
           .solidChance = 100,
           .bounce = 0.75f,
           .dies = true,
           .impact = I::Water}}},
        {"PowerupAcquired",
         [&] { manager->CreateFX_PowerupAcquired(at); },
         {{.rotation = -90,
           .cone = 360,
           .even = true,
           .offset = 0,
           .perEmission = 18,
           .max = 18,
           .lifespan = 0.2f,
           .velocity = 512,
           .gravity = 450,
           .life = 0.25f,
           .fadeOut = 0.05f,
           .texture = &S::texPowerupPart01,
           .scale = 1.5f,
           .variance = 100,
           .randomStart = true,
           .spin = 128,
           .rect = 0.5f}}},
        {"CritterGravityGlow",
         [&] { manager->CreateFX_CritterGravityGlow(critter); },
         {{.rotation = 90,
           .cone = 180,
           .perEmission = 1,
           .perSecond = 4,
           .max = 1024,
           .noLimit = true,
           .velocity = 128,
           .life = 1,
           .fadeOut = 0.25f,
           .texture = &S::texGravityPart01,
           .variance = 75,
           .randomStart = true,
           .spin = 64,
           .rect = 0.5f}}},
        {"PerformanceTest",
         [&] { manager->CreateFX_PerformanceTest(critter); },
         {{.rotation = -90,
           .cone = 360,
           .even = true,
           .offset = 0,
           .perEmission = 512,
           .max = 512,
           .lifespan = 0.2f,
           .velocity = 32,
           .life = 10,
           .fadeOut = 1,
           .texture = &S::texBloodSpray01,
           .faces = true,
           .rect = 0.5f}}},
        {"DeathShredding",
         [&] { manager->CreateFX_DeathShredding(critter); },
         {{.rotation = -90,
           .cone = 360,
           .perEmission = 8,
           .max = 8,
           .lifespan = 0.2f,
           .velocity = 300,
           .gravity = 900,
           .life = 12,
           .fadeOut = 4,
           .texture = &S::texBonePart01,
           .randomStart = true,
           .spin = 180,
           .rect = 0.25f,
           .solid = true,
           .solidChance = 25,
           .bounce = 0.75f,
           .limits = true,
           .maxX = 1,
           .maxY = 1},
          {.rotation = -90,
           .cone = 360,
           .perEmission = 8,
           .perSecond = 512,
           .max = 2048,
           .lifespan = 0.2f,
           .velocity = 1200,
           .gravity = 2000,
           .life = 12,
           .fadeOut = 4,
           .texture = &S::texBloodPart01,
           .scale = 0.75f,
           .randomStart = true,
           .spin = 360,
           .rect = 0.5f}}},
        {"DeathExploded",
         [&] { manager->CreateFX_DeathExploded(critter); },
         {{.rotation = -90,
           .cone = 60,
           .perEmission = 1,
           .perSecond = 4,
           .max = 1024,
           .lifespan = 4,
           .velocity = 64,
           .life = 1.5f,
           .fadeOut = 0.5f,
           .texture = &S::texSmokePartSm,
           .randomStart = true,
           .spin = 90,
           .rect = 0.25f}}},
        {"DeathExplodeyBits",
         [&] { manager->CreateFX_DeathExplodeyBits(critter); },
         {{.rotation = -90,
           .cone = 180,
           .perEmission = 1,
           .perSecond = 8,
           .max = 8,
           .lifespan = 2,
           .velocity = 64,
           .gravity = 900,
           .life = 8,
           .fadeOut = 4,
           .scale = 0.75f,
           .variance = 50,
           .randomStart = true,
           .spin = 180,
           .rect = 0.25f,
           .solid = true,
           .solidChance = 100,
           .collide = 50,
           .bounce = 0.25f,
           .limits = true,
           .maxX = 1,
           .maxY = 1},
          {.rotation = -90,
           .cone = 360,
           .perEmission = 8,
           .perSecond = 64,
           .max = 2048,
           .lifespan = 0.2f,
           .velocity = 128,
           .gravity = 900,
           .life = 5,
           .fadeOut = 4,
           .texture = &S::texBloodPart01,
           .scale = 0.65f,
           .faces = true,
           .rotationOffset = -90,
           .rect = 0.5f}}},
        {"DeathEyeballPop",
         [&] { manager->CreateFX_DeathEyeballPop(critter); },
         {{.rotation = -60,
           .cone = 15,
           .perEmission = 1,
           .perSecond = 3,
           .max = 1,
           .lifespan = 0.2f,
           .velocity = 204.8f,
           .gravity = 0.66f * 900.0f,
           .life = 5,
           .fadeOut = 1,
           .texture = &S::texCritterEye,
           .randomStart = true,
           .spin = 90,
           .rect = 0.25f,
           .solid = true,
           .solidChance = 100,
           .bounce = 0.75f,
           .limits = true,
           .maxY = 2,
           .impact = I::None}}},
        {"DeathChopped", [&] { manager->CreateFX_DeathChopped(critter); }, {chopped, choppedRight}},
        {"TestFadeIn",
         [&] { manager->CreateFX_TestFadeIn(at); },
         {{.cone = 90,
           .perEmission = 1,
           .max = 1,
           .lifespan = 1,
           .velocity = 160,
           .life = 3,
           .texture = &S::texSparkPart01,
           .scale = 5,
           .faces = true,
           .rect = 0.25f}}},
        {"Fuse",
         [&] { manager->CreateFX_Fuse(at); },
         {{.rotation = -90,
           .cone = 30,
           .perEmission = 1,
           .perSecond = 36,
           .noLimit = true,
           .velocity = 400,
           .gravity = 900,
           .life = 0.25f,
           .fadeOut = 0.1f,
           .texture = &S::texSparkPart01,
           .scale = 0.75f,
           .faces = true,
           .rect = 0.25f,
           .solid = true,
           .solidChance = 25,
           .bounce = 0.5f,
           .impact = I::None}}},
        {"SnowZone",
         [&] { manager->CreateFX_SnowZone(); },
         {{.rotation = 120,
           .perEmission = 4,
           .perSecond = 4,
           .noLimit = true,
           .velocity = 128,
           .life = 12,
           .fadeOut = 1,
           .texture = &S::texSnowPart01,
           .variance = 66,
           .randomStart = true,
           .spin = 90,
           .rect = 0.5f}}},
        {"LeafZone1", [&] { manager->CreateFX_LeafZone1(); }, {leaves}},
        {"LeafZone2", [&] { manager->CreateFX_LeafZone2(); }, {leaves2}},
        {"Fireflies",
         [&] { manager->CreateFX_Fireflies(Vector2(1, -1)); },
         {{.rotation = -30,
           .cone = 15,
           .perEmission = 1,
           .perSecond = rolled,
           .noLimit = true,
           .velocity = 96,
           .gravity = -25,
           .life = 3,
           .fadeOut = 1,
           .texture = &S::texFirefly01,
           .faces = true}}},
        {"RainZone",
         [&] { manager->CreateFX_RainZone(); },
         {{.rotation = 60,
           .cone = 5,
           .perEmission = 8,
           .perSecond = 64,
           .noLimit = true,
           .velocity = 3600,
           .life = 1,
           .fadeOut = 0.1f,
           .texture = &S::texRainPart01,
           .variance = 75,
           .faces = true,
           .solid = true,
           .solidChance = 33,
           .collide = 40,
           .dies = true,
           .impact = I::Water}}},
        {"RainSplash",
         [&] { manager->CreateFX_RainSplash(); },
         {{.perEmission = 1,
           .noLimit = true,
           .off = true,
           .life = 0.5f,
           .fadeOut = 0.5f,
           .texture = &S::texWaterSpatter01,
           .variance = 25,
           .randomStart = true,
           .rect = 0.5f}}},
        {"FireRadial",
         [&] { manager->CreateFX_FireRadial(critter); },
         {{.rotation = -90,
           .cone = 360,
           .even = true,
           .offset = 0,
           .perEmission = 5,
           .max = 2048,
           .lifespan = 0.2f,
           .velocity = 800,
           .life = 0.2f,
           .fadeOut = 0.1f,
           .texture = &S::texFirePart01,
           .faces = true,
           .rect = 0.5f,
           .impact = I::None}}},
        {"ColoredBlockPop",
         [&] { manager->CreateFX_ColoredBlockPop(critter); },
         {{.cone = 360,
           .even = true,
           .offset = 0,
           .perEmission = 8,
           .max = 8,
           .lifespan = 0.2f,
           .velocity = 512,
           .life = 0.25f,
           .texture = &S::texColoredBlockPop,
           .faces = true,
           .rect = 0.5f}}},
        {"BossFlamethrower",
         [&] { manager->CreateFX_BossFlamethrower(boss); },
         {{.rotation = -90,
           .cone = 15,
           .perEmission = 1,
           .perSecond = 36,
           .max = 99999,
           .noLimit = true,
           .velocity = 800,
           .life = 0.36f,
           .fadeOut = 0.05f,
           .texture = &S::texFirePart01,
           .scale = 0.5f,
           .faces = true,
           .rect = 0.5f,
           .impact = I::Fireball}}},
        {"BossSmoking", [&] { manager->CreateFX_BossSmoking(boss); }, {bossSmoking}},
        {"BossDebrisScrews", [&] { manager->CreateFX_BossDebrisScrews(boss); }, {screws}},
        {"BossDebrisNuts", [&] { manager->CreateFX_BossDebrisNuts(boss); }, {nuts}},
        {"BossBrokenBuzzsaw",
         [&] { manager->CreateFX_BossBrokenBuzzsaw(boss); },
         {{.rotation = -90,
           .cone = 15,
           .offset = 0,
           .perEmission = 1,
           .max = 1,
           .velocity = 600,
           .gravity = 900,
           .life = 5,
           .fadeOut = 2,
           .randomStart = true,
           .spin = 640,
           .rect = 0.5f}}},
    };
    // The presets run one after another on the same manager and the list is not cleared in
    // between.
    for (const Preset& preset : presets)
    {
        SCOPED_TRACE(preset.name);
        // Taken just before the call, this is the index of the first emitter the preset will add.
        const int32_t before = EmitterCount();
        preset.make();
        // A wrong number stops the test here, because the loop below would otherwise read past the
        // end of the list or compare emitters with rows of another effect.
        ASSERT_EQ(EmitterCount() - before, int32_t(preset.rows.size()));
        for (size_t k = 0; k < preset.rows.size(); ++k)
        {
            // Adds the row's index to the failure text, which tells the emitters of one preset
            // apart.
            SCOPED_TRACE(k);
            // A copy, because a random rate is filled in below and the table itself is constant.
            Row row = preset.rows[k];
            ParticleEmitter* made = EmitterAt(before + int32_t(k));
            // A random rate must lie between 0.25 and 0.5, which means one firefly every two to
            // four seconds. The value found is then put into the row, since a comparison with NaN
            // in ExpectRow would fail whatever the emitter held.
            if (std::isnan(row.perSecond))
            {
                EXPECT_GE(made->EmissionsPerSecond, 0.25f);
                EXPECT_LE(made->EmissionsPerSecond, 0.5f);
                row.perSecond = made->EmissionsPerSecond;
            }
            ExpectRow(made, row);
        }
    }
}

TEST_F(Particles, CritterPiecesUseTheirSkinOrTheFirst)
{
    // Skins start at id 30, so id 32 uses entry 2. Id 35 has no pieces of its own and must fall
    // back to entry 0 instead of reading entry 5.
    for (const auto& [id, entry] : {std::pair{30, 0}, std::pair{32, 2}, std::pair{35, 0}})
    {
        Game::Critter* critter = Game::Critter::New();
        critter->TextureID = id;
        manager->CreateFX_DeathChopped(critter);
        // The left half is created first and the right half second, so they are the last two
        // emitters in the list.
        EXPECT_EQ(EmitterAt(EmitterCount() - 2)->Texture, (*Game::Critter::texCritterHalfL)[entry]) << id;
        EXPECT_EQ(EmitterAt(EmitterCount() - 1)->Texture, (*Game::Critter::texCritterHalfR)[entry]) << id;
        manager->CreateFX_DeathExplodeyBits(critter);
        // This preset also makes two emitters, but just the first of them throws pieces of the
        // critter. The last one is blood with a fixed texture, which the table test covers.
        EXPECT_EQ(EmitterAt(EmitterCount() - 2)->Texture, (*Game::Critter::texCritterGib)[entry]) << id;
    }
    // A half of a chopped critter gushes: each one handed out gets a gusher that follows it.
    ParticleEmitter* half = Emitter(Vector2(640, 360));
    // The texture has to be set before the particle is made. It is what ties this plain emitter to
    // a chopped critter, and a right half is used with entry 1, so the check is not limited to the
    // first skin.
    half->Texture = (*Game::Critter::texCritterHalfR)[1];
    half->CreateSingleParticle();
    // The gusher hangs on the particle, not on the emitter that made it, so each half that flies
    // off can bleed on its own.
    ParticleEmitter* gusher = First(half)->ChildEmitter;
    ASSERT_NE(gusher, nullptr);
    // The link must go both ways: the particle knows its gusher, and the gusher knows the particle
    // it has to follow.
    EXPECT_EQ(gusher->ParentParticle, First(half));
    // Half a turn in radians, unlike the emitter's main rotation, which is in degrees. The offset
    // turns the stream of a right half round to the opposite side.
    EXPECT_NEAR(gusher->eRotationOffset, 3.14159274f, 1e-6f);
}
} // namespace
