// The particle effects of play on objects of the code-built scene: the arcs of the flying-particle
// creator and of the engine-particle fan, the bounce on the top of solid ground, the creator's
// life, and the flame jet that burns explosive objects.
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/DecalManager2.h"
#include "Game/Scene/Play/FlamethrowerFlames.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Play/ParticleWorld.h"
#include "Game/Scene/Play/ParticleWorldCreator.h"
#include "Game/Scene/Play/ParticlesArc.h"
#include "Game/Scene/tests/CameraSceneFixture.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace SceneCameraTesting;
using Game::Scene::LevelLoader;
using Game::Scene::ParticleWorld;
using Game::Scene::ParticleWorldCreator;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// The angle in degrees from `reference` to `v` about z, in (-180, 180].
float AngleFrom(const Vector3& reference, const Vector3& v)
{
    // The cross product's z over the dot product gives a signed angle, anticlockwise positive, and
    // the two lengths cancel, so neither vector needs to be normalised. From (0, 1) to (1, 0) the
    // cross is -1 and the dot 0, which gives -90. The z parts are ignored, and a zero vector
    // yields atan2(0, 0) = 0, so a particle at rest reads as straight ahead.
    const float angle = std::atan2(reference.x * v.y - reference.y * v.x, reference.x * v.x + reference.y * v.y);
    return angle * 57.29578f;
}

bool SameAngle(float a, float b)
{
    // Compares modulo a full turn, because -180 and 180 are the same direction although they
    // differ by 360. The remainder of a near-full turn can land just under 360 instead of at 0, so
    // the return tests both ends.
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return d < 1e-3f || std::fabs(d - 360.0f) < 1e-3f;
}

class ParticleEffects : public CameraScene
{
protected:
    void TearDown() override
    {
        // The current level is static and outlives the test that set it. Left in place, it would
        // make the flame test's "no level in play" step start with a level.
        LevelLoader::LevelCurrent = nullptr;
        CameraScene::TearDown();
    }

    // A creator under a parent object; Start has not run yet.
    ParticleWorldCreator* NewCreator(int32_t count, float arc, float zRotation = 0.0f)
    {
        Vorla::GameObject& parent = NewGameObjectWithComponents("Crate", true, 0, "Transform", nullptr);
        // Created inactive, so that the count, arc and speed written below are in place before
        // waking and Start read them. Begin activates it.
        Vorla::GameObject& object = NewGameObjectWithComponents("Gibs", false, 0, "Transform", nullptr);
        ParticleWorldCreator* creator = AddScript<ParticleWorldCreator>(object);
        creator->get_transform()->set_parent(ScriptOf<VorlaEngine::GameObject>(&parent)->get_transform());
        creator->get_transform()->set_rotation(VorlaEngine::Quaternion::Euler(0.0f, 0.0f, zRotation));
        creator->NumberOfParticles = count;
        creator->EmissionArc = arc;
        // Equal ends leave the random speed no room: each particle leaves at 10.
        creator->SpeedRange = Vector2(10.0f, 10.0f);
        return creator;
    }

    // Its Start runs in the frame after waking.
    void Begin(ParticleWorldCreator* creator)
    {
        // Children may be read once this returns, since the frame after activation is the one in
        // which Start builds them.
        creator->get_gameObject()->SetActive(true);
        RunFrames(1);
    }

    // A solid block on layer 16: a box of `size` at `centre`.
    VorlaEngine::BoxCollider2D* NewGround(Vector2 centre, Vector2 size, int32_t layer = 16)
    {
        Vorla::GameObject& object =
            NewGameObjectWithComponents("Ground", true, 0, "Transform", "BoxCollider2D", nullptr);
        auto* box = ScriptOf<VorlaEngine::GameObject>(&object)->GetComponent<VorlaEngine::BoxCollider2D>();
        // The layer decides whether a particle treats the block as solid ground. The bounce test
        // passes 0 to get the same box without that quality.
        box->get_gameObject()->set_layer(layer);
        box->get_transform()->set_position(Vector3(centre.x, centre.y, 0.0f));
        box->set_size(size);
        return box;
    }
};

TEST_F(ParticleEffects, ArcsSpreadTheirDirectionsEvenly)
{
    struct Case
    {
        const char* what;
        // Chooses the emitter under test: true for ParticlesArc, false for ParticleWorldCreator.
        bool fan;
        int32_t count;
        float arc;
        // Expected directions in emission order, in degrees from the emitter's own reference
        // direction. They are compared index by index, so a changed order fails as well as a
        // changed spread.
        std::vector<float> angles;
    };

    // An open arc is divided by count - 1, so both ends are used: 90 / 3 = 30 apart from -45. A
    // full circle is divided by count, since its ends coincide: 360 / 4 = 90 from -180. An arc of
    // 400 counts as 360, so two particles stand 180 apart. The fan of six steps 30 / 5 = 6. With a
    // count of one, count - 1 is zero, which is why that case takes no step and stays at the
    // start.
    const std::vector<Case> cases = {
        {"an open arc of the creator puts particles on both ends", false, 4, 90.0f, {-45.0f, -15.0f, 15.0f, 45.0f}},
        {"a full circle of the creator does not double its start", false, 4, 360.0f, {-180.0f, -90.0f, 0.0f, 90.0f}},
        {"one particle of the creator leaves at the arc's start", false, 1, 90.0f, {-45.0f}},
        {"an arc past a full turn is a full turn", false, 2, 400.0f, {-180.0f, 0.0f}},
        {"a fan of six over 30 degrees", true, 6, 30.0f, {-15.0f, -9.0f, -3.0f, 3.0f, 9.0f, 15.0f}},
        {"a fan of one takes no step", true, 1, 30.0f, {-15.0f}},
        {"a fan of none emits nothing", true, 0, 30.0f, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Vector3> velocities;
        Vector3 reference;
        if (!c.fan)
        {
            // Turned, so the spread shows relative to the creator's own up direction.
            ParticleWorldCreator* creator = NewCreator(c.count, c.arc, 30.0f);
            Begin(creator);
            reference = creator->get_transform()->get_up();
            // Fatal on a mismatch, because the loop below indexes Children up to the expected
            // count.
            ASSERT_EQ(creator->Children->Length(), c.count);
            for (int32_t i = 0; i < c.count; ++i)
            {
                // Fire has not been called: the velocity is already assigned when the parked
                // particle is built.
                velocities.push_back((*creator->Children)[i]->Velocity);
            }
        }
        else
        {
            // Inactive for the same reason as the creator: Particles and ArcDegrees must be set
            // before the script wakes.
            Vorla::GameObject& object =
                NewGameObjectWithComponents("Fan", false, 0, "Transform", "ParticleSystem", nullptr);
            auto* fan = AddScript<Game::Scene::ParticlesArc>(object);
            fan->Particles = c.count;
            fan->ArcDegrees = c.arc;
            // Its forward direction turned into the plane.
            fan->get_transform()->set_rotation(VorlaEngine::Quaternion::Euler(-90.0f, 0.0f, 0.0f));
            fan->get_gameObject()->SetActive(true);
            // No frame has run since activation, so the emitter has to be found on waking, not in
            // Start.
            ASSERT_NE(fan->Emitter, nullptr);
            // In world space the stored velocities share their axes with get_forward and can be
            // compared without a transform.
            EXPECT_EQ(fan->Emitter->get_simulationSpace(), VorlaEngine::ParticleSystemSimulationSpace::World);
            // AngleFrom drops z, so a forward direction left along z would make each measured
            // angle 0 and hide any error in the spread.
            reference = fan->get_transform()->get_forward();
            fan->Emit();
            // Reads the engine's own particle arrays straight after Emit, before a frame can
            // simulate or expire the particles.
            auto& native = dynamic_cast<::ParticleSystem&>(*NativeOf(fan->Emitter));
            ParticleArrays& particles = native.GetParticles();
            ASSERT_EQ(int32_t(particles.GetCount()), c.count);
            for (size_t i = 0; i < particles.GetCount(); ++i)
            {
                const Vector3f v = particles.velocity[i];
                velocities.push_back(Vector3(v.x, v.y, v.z));
            }
        }
        ASSERT_EQ(velocities.size(), c.angles.size());
        for (size_t i = 0; i < velocities.size(); ++i)
        {
            // SameAngle is needed for the -180 cases, where rounding can bring the measured angle
            // out as +180.
            EXPECT_TRUE(SameAngle(AngleFrom(reference, velocities[i]), c.angles[i]))
                << i << ": " << AngleFrom(reference, velocities[i]) << " for " << c.angles[i];
        }
    }
}

TEST_F(ParticleEffects, ParticlesWaitInvisibleForFireAndTheCreatorGoesWhenTheyAreGone)
{
    ParticleWorldCreator* creator = NewCreator(3, 90.0f);
    Begin(creator);
    for (int32_t i = 0; i < 3; ++i)
    {
        ParticleWorld* particle = (*creator->Children)[i];
        EXPECT_FALSE(particle->get_enabled());
        EXPECT_FALSE(particle->Renderer->get_enabled());
        EXPECT_EQ(particle->get_gameObject()->get_layer(), 17);
        EXPECT_EQ(particle->get_transform()->get_parent(), creator->get_transform());
        // A parked particle is touched by nothing: a ground strip or trigger passing through the
        // place it waits at would count it.
        EXPECT_FALSE(particle->Collider->get_enabled());
    }
    // Started again by the engine after its owner started it: the same particles.
    Managed::ArrayOf<ParticleWorld*>* parked = creator->Children;
    // The array pointer is compared, not its contents: a second Start that built a new set would
    // leave the first particles orphaned under the creator.
    creator->Start();
    EXPECT_EQ(creator->Children, parked);
    creator->Fire();
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE((*creator->Children)[i]->get_enabled());
        EXPECT_TRUE((*creator->Children)[i]->Renderer->get_enabled());
        EXPECT_TRUE((*creator->Children)[i]->Collider->get_enabled());
    }
    creator->UpdateBounceThreshold(12.0f);
    EXPECT_EQ((*creator->Children)[2]->BounceBelow, 12.0f);

    // Falling out of the level, every particle destroys itself, then the creator goes.
    for (int32_t i = 0; i < 3; ++i)
    {
        (*creator->Children)[i]->get_transform()->set_position(Vector3(0.0f, -300.0f, 0.0f));
    }
    // Several frames, because the end comes in stages: the particles notice their height and
    // destroy themselves, and the creator can notice that only afterwards.
    RunFrames(3);
    // The local pointer is still non-null here; the conversion asks whether the engine object
    // behind it is alive.
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(creator));

    // With none at all it goes in its first update; with RandomDirFromArc they start at rest.
    ParticleWorldCreator* empty = NewCreator(0, 90.0f);
    ParticleWorldCreator* still = NewCreator(2, 90.0f);
    still->RandomDirFromArc = true;
    Begin(still);
    EXPECT_EQ((*still->Children)[0]->Velocity, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ((*still->Children)[1]->Velocity, Vector3(0.0f, 0.0f, 0.0f));
    // Activated only now, so that the frame run for the other creator does not count towards this
    // one's life.
    empty->get_gameObject()->SetActive(true);
    RunFrames(2);
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(empty));
    // The contrast to the empty creator: its two particles are parked, not gone, so it has to
    // stay.
    EXPECT_TRUE(VorlaEngine::Object::op_Implicit(still));
}

TEST_F(ParticleEffects, OnlyATopContactBouncesAndOnlyUpToMaxBounces)
{
    LevelLoader::LevelCurrent = Game::Level::New();
    Vorla::GameObject& decalObject = NewGameObjectWithComponents("Decal Manager", true, 0, "Transform", nullptr);
    auto* decals = AddScript<Game::Scene::DecalManager2>(decalObject);
    // The manager publishes itself as Instance during this frame, and the particle's decals are
    // drawn from that instance.
    RunFrames(1);
    ASSERT_EQ(Game::Scene::DecalManager2::Instance, decals);

    ParticleWorldCreator* creator = NewCreator(1, 0.0f);
    creator->CreateDecals = true;
    creator->DecalType = Game::Scene::DecalType::Explosion;
    creator->MaxBounces = 2;
    // Equal ends fix the bounce factor at 0.5, which makes the reflected velocities below exact.
    creator->BounceRange = Vector2(0.5f, 0.5f);
    Begin(creator);
    creator->Fire();
    ParticleWorld* particle = (*creator->Children)[0];
    VorlaEngine::BoxCollider2D* ground = NewGround(Vector2(0.0f, 0.0f), Vector2(100.0f, 10.0f));
    // Same place and size as the ground, so the layer is the one thing that can explain a
    // different result.
    VorlaEngine::BoxCollider2D* wall = NewGround(Vector2(0.0f, 0.0f), Vector2(100.0f, 10.0f), 0);
    const auto place = [&](float x, float y)
    {
        particle->get_transform()->set_position(Vector3(x, y, 0.0f));
        particle->get_transform()->set_rotation(VorlaEngine::Quaternion::Euler(0.0f, 0.0f, 0.0f));
        // The fired particle is live and moves during this frame, so the position is written again
        // afterwards to put the contact exactly where the test wants it.
        RunFrames(1);
        particle->get_transform()->set_position(Vector3(x, y, 0.0f));
    };
    // Baseline for the decal checks: each decal placed takes one entry out of this pool.
    const int32_t free = decals->PoolNoColliders->Count();

    // The box reaches x = 50, so this point is just outside its right edge at mid height, which
    // makes the contact a side one.
    place(50.05f, 0.0f);
    particle->Velocity = Vector3(-4.0f, -6.0f, 0.0f);
    particle->OnTriggerEnter2D(ground);
    EXPECT_EQ(particle->Velocity, Vector3(-4.0f, -6.0f, 0.0f)) << "a side contact";

    // The box's top is at y = 5, so the particle now sits just above it.
    place(0.0f, 5.05f);
    particle->Velocity = Vector3(-4.0f, -6.0f, 0.0f);
    particle->OnTriggerEnter2D(wall);
    EXPECT_EQ(particle->Velocity, Vector3(-4.0f, -6.0f, 0.0f)) << "not solid ground";
    particle->OnTriggerEnter2D(ground);
    // Reflection on (0, 1) turns (-4, -6) into (-4, 6), and the factor 0.5 gives (-2, 3). The
    // sideways part is damped too, not just the vertical one.
    EXPECT_EQ(particle->Velocity, Vector3(-2.0f, 3.0f, 0.0f)) << "reflected on the up normal, times Bounce";
    EXPECT_EQ(decals->PoolNoColliders->Count(), free - 1) << "a decal at the bounce";

    particle->Velocity = Vector3(0.0f, -8.0f, 0.0f);
    particle->OnTriggerEnter2D(ground);
    EXPECT_NEAR(particle->Velocity.y, 4.0f, 1e-5f);
    // Two bounces have been used up, so this third contact must leave both the velocity and the
    // decal pool untouched.
    particle->Velocity = Vector3(0.0f, -8.0f, 0.0f);
    particle->OnTriggerEnter2D(ground);
    EXPECT_EQ(particle->Velocity, Vector3(0.0f, -8.0f, 0.0f)) << "past MaxBounces it falls through";
    EXPECT_EQ(decals->PoolNoColliders->Count(), free - 2);
}

TEST_F(ParticleEffects, FlamesBurnOnlyExplosiveObjectsOnTheirLayerWhileALevelIsInPlay)
{
    Vorla::GameObject& flamesObject = NewGameObjectWithComponents("Flames", true, 0, "Transform", nullptr);
    auto* flames = AddScript<Game::Scene::FlamethrowerFlames>(flamesObject);
    flames->BurnHPPerSecond = 0.5f;

    struct Target
    {
        Game::Scene::LevelObject2* object;
        VorlaEngine::Collider2D* collider;
    };

    const auto newTarget = [&](int32_t layer, bool explosive, bool boss)
    {
        Vorla::GameObject& object =
            NewGameObjectWithComponents("Drum", true, 0, "Transform", "SpriteRenderer", "BoxCollider2D", nullptr);
        auto* level = AddScript<Game::Scene::LevelObject2>(object);
        if (boss)
        {
            // The boss is explosive and on the right layer, so this component alone has to spare
            // it. The other two spared targets also differ from the drum in a single property
            // each.
            AddScript<Game::Scene::HateBot2>(object);
        }
        level->get_gameObject()->set_layer(layer);
        level->IsExplosive = explosive;
        level->HP = 1.0f;
        level->Renderer = level->GetComponent<VorlaEngine::SpriteRenderer>();
        return Target{level, level->GetComponent<VorlaEngine::Collider2D>()};
    };
    const Target drum = newTarget(12, true, false);
    const Target elsewhere = newTarget(11, true, false);
    const Target plain = newTarget(12, false, false);
    const Target boss = newTarget(12, true, true);
    RunFrames(1);
    const float step = VorlaEngine::Time::get_deltaTime();
    // The number of calls that add up to one second; at a step of 1/60 that is 60. No frame runs
    // during the loops, so the step stays the same.
    const int32_t steps = int32_t(std::lround(1.0f / step));

    // No level in play: nothing burns.
    flames->OnTriggerStay2D(drum.collider);
    EXPECT_EQ(drum.object->HP, 1.0f);

    LevelLoader::LevelCurrent = Game::Level::New();
    for (int32_t i = 0; i < steps; ++i)
    {
        for (const Target& t : {drum, elsewhere, plain, boss})
        {
            flames->OnTriggerStay2D(t.collider);
        }
    }
    // One second at 0.5 HP per second takes 1.0 to 0.5. The tolerance covers the rounding of many
    // small subtractions.
    EXPECT_NEAR(drum.object->HP, 0.5f, 1e-3f);
    // Green and blue follow the remaining HP while red and alpha stay full, so a burning object
    // reddens: at half HP the tint is (1, 0.5, 0.5, 1).
    const VorlaEngine::Color colour = drum.object->Renderer->get_color();
    EXPECT_NEAR(colour.r, 1.0f, 1e-3f);
    EXPECT_NEAR(colour.g, 0.5f, 1e-3f);
    EXPECT_NEAR(colour.b, 0.5f, 1e-3f);
    EXPECT_NEAR(colour.a, 1.0f, 1e-3f);
    for (const Target& t : {elsewhere, plain, boss})
    {
        EXPECT_EQ(t.object->HP, 1.0f);
    }
    // Three more seconds would take 1.5 HP from the 0.5 left, so the exact 0 below shows that the
    // loss is clamped.
    for (int32_t i = 0; i < 3 * steps; ++i)
    {
        flames->OnTriggerStay2D(drum.collider);
    }
    EXPECT_EQ(drum.object->HP, 0.0f) << "never below 0";
}
} // namespace
