/*
 * Runs particle systems through real updates and checks the numbers that come out: sub-steps,
 * delay, looping, emission, births, shapes, gravity, update list upkeep and bounds. The tests
 * reach in at different depths, from single module calls over RunSteps and RunUpdate on one system
 * to Frame, which sends the listed systems through UpdateAll and FinishFrame. Each fixture test
 * runs with 0 and with 3 job workers, so its results must not depend on threading. SetUp creates
 * the job queue before the particle module and TearDown takes them down in reverse. The frame time
 * comes from g_TestDeltaTime, which has to be written before Frame is called.
 */
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Modules/IPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticlesModule.h"
#include "Runtime/Particles/tests/ParticleTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Read by the module through TestDeltaTime, so a test changes the frame length by writing here.
// SetUp puts it back to 0.02, which keeps a changed value from reaching the next test.
float g_TestDeltaTime = 0.02f;

float TestDeltaTime()
{
    return g_TestDeltaTime;
}

// A 3D physics module that only has gravity.
class GravityPhysics final : public IPhysics
{
public:
    // The mesh calls are empty or return null; gravity is the one real answer this module gives.
    void* CreateCollisionMesh(Mesh&, int32_t, const Matrix4x4f&, uint32_t) override { return nullptr; }

    void* CreateCollisionMeshFromBakedData(bool, const void*, size_t) override { return nullptr; }

    void ReleaseTriangleMesh(void*) override {}

    void ReleaseConvexMesh(void*) override {}

    Vector3f GetGravity() const override { return Vector3f(0.0f, -9.81f, 0.0f); }
};

// A system that emits nothing by itself, whose particles live long, at rest at the origin.
ParticleSystem& QuietSystem(ParticleTestObjects& objects, bool active = true)
{
    ParticleSystem& system = objects.Make(active);
    system.GetEmissionModule().rate.SetScalar(0.0f);
    // Without the shape, a birth sits at the origin and its start speed points along z. The birth
    // test counts on both.
    system.GetShapeModule().SetEnabled(false);
    system.GetInitialModule().startLifetime.SetScalar(100.0f);
    system.GetSettings().randomSeed = 5;
    // A seed written to the settings reaches the modules through a load, so this has to follow the
    // line above. The plain mode starts nothing; an active system is already playing from Make.
    system.AfterLoad(kAfterLoadPlain);
    return system;
}

// Runs whole steps of `step` seconds on the live set.
void RunSteps(ParticleSystem& system, int steps, float step)
{
    for (int i = 0; i < steps; ++i)
    {
        // StepLoop works off pendingTime in steps of the given length. Adding one step's worth per
        // call makes each call run a single step, up to float rounding.
        system.GetPlayback().pendingTime += step;
        system.StepLoop(system.GetParticles(), false, step);
    }
}
} // namespace

// The particle module over a job queue of the parameter's worker count, with a test delta time.
class ParticleUpdateTest : public testing::TestWithParam<uint32_t>
{
protected:
    void SetUp() override
    {
        CreateJobQueue(GetParam());
        ParticlesModule::SetDeltaTimeSource(&TestDeltaTime);
        g_TestDeltaTime = 0.02f;
        InitializeParticlesModule();
    }

    void TearDown() override
    {
        CleanupParticlesModule();
        ParticlesModule::SetDeltaTimeSource(nullptr);
        DestroyJobQueue();
    }

    void Frame()
    {
        // After this call jobs may still be working on the particles. FinishFrame waits for them
        // and retires the systems that are done, so tests read particles and playback only after
        // it.
        GetParticlesModule()->UpdateAll();
        GetParticlesModule()->FinishFrame();
    }
};

INSTANTIATE_TEST_SUITE_P(Workers, ParticleUpdateTest, testing::Values(0u, 3u));

TEST_P(ParticleUpdateTest, FramesAreCutIntoEqualSubSteps)
{
    struct Case
    {
        bool fixed;
        float scaled;
        float step;
    };

    // Scaled time is cut into the fewest equal steps of at most 0.03: 0.1 needs four of 0.025,
    // 0.06 needs two of 0.03, while 0.03 and 0.01 stay whole.
    for (const Case& c :
         {Case{false, 0.1f, 0.025f}, Case{false, 0.03f, 0.03f}, Case{false, 0.06f, 0.03f}, Case{false, 0.01f, 0.01f}})
    {
        SCOPED_TRACE(c.scaled);
        EXPECT_FLOAT_EQ(ParticleSystem::GetSubStep(c.fixed, c.scaled), c.step);
    }

    ParticleTestObjects objects;
    ParticleSystem& system = QuietSystem(objects);
    system.GetSettings().speed = 2.0f;
    system.Play();
    // Speed 2 turns the 0.03 s into 0.06 s of playback, run as two steps of 0.03.
    system.RunUpdate(system.GetParticles(), false, false, 0, 0.03f);
    EXPECT_NEAR(system.GetPlayback().time, 0.06f, 1e-6f);

    // Speed 0: nothing moves, nothing is emitted and the bounds keep their value.
    system.EmitParticle(TestParticle(5, 5));
    system.Play();
    system.GetSettings().speed = 0.0f;
    // At normal speed this rate would add 50 particles in the 0.5 s update below, so a count that
    // stays at 1 shows that speed 0 stops emission too.
    system.GetEmissionModule().rate.SetScalar(100.0f);
    // No update would compute this box from the lone particle near (1, 2, 3), so finding 7
    // afterwards means the bounds were left alone.
    system.GetPlayback().bounds = MinMaxAABB(Vector3f(-7, -7, -7), Vector3f(7, 7, 7));
    const Vector3f before = system.GetParticles().position[0];
    system.RunUpdate(system.GetParticles(), false, false, 0, 0.5f);
    EXPECT_EQ(system.GetParticleCount(), 1);
    EXPECT_EQ(system.GetParticles().position[0].y, before.y);
    EXPECT_EQ(system.GetPlayback().bounds.m_Max.x, 7.0f);

    // A huge stored speed runs at most 1000 steps in one update and drops the rest of the time.
    system.GetSettings().speed = 1e30f;
    system.GetEmissionModule().rate.SetScalar(0.0f);
    // Time this long can never be worked off in sub-steps. pendingTime has to end at 0, or the
    // remainder would burden each following frame with another full run of steps.
    system.RunUpdate(system.GetParticles(), false, false, 0, 0.02f);
    EXPECT_EQ(system.GetPlayback().pendingTime, 0.0f);
}

TEST_P(ParticleUpdateTest, TheStartDelayIsPaidBeforeAnyStep)
{
    ParticleTestObjects objects;
    ParticleSystem& system = QuietSystem(objects);
    system.GetSettings().startDelay = 1.0f;
    // The system is already playing when startDelay is written, and only a restart takes the
    // delay, hence Stop and Play.
    system.Stop();
    system.Play();
    for (int frame = 0; frame < 2; ++frame)
    {
        // Two frames of 0.4 s pay 0.8 of the 1 s delay, so the playback time has not moved yet.
        system.RunUpdate(system.GetParticles(), false, false, 0, 0.4f);
        EXPECT_EQ(system.GetPlayback().time, 0.0f);
    }
    // The third frame pays the last 0.2 s and has 0.2 s left to simulate. The step length is still
    // cut from the whole 0.4 s: 0.4 / 0.03 rounds up to 14 steps.
    system.RunUpdate(system.GetParticles(), false, false, 0, 0.4f);
    const ParticleSystemPlayback& playback = system.GetPlayback();
    EXPECT_EQ(playback.delayRemaining, 0.0f);
    // 0.2 s in steps of 0.4 / 14 s; what is left of the last step waits for the next frame.
    EXPECT_NEAR(playback.time + playback.pendingTime, 0.2f, 1e-5f);
    // Less than one step can be left pending, which bounds the time from below.
    EXPECT_GT(playback.time, 0.2f - 0.4f / 14.0f - 1e-5f);
}

TEST_P(ParticleUpdateTest, LoopTimeWrapsAndANonLoopingSystemStopsAtItsDuration)
{
    ParticleTestObjects objects;
    ParticleSystem& looping = QuietSystem(objects);
    ParticleSystemPlayback& playback = looping.GetPlayback();
    // The loop is 5 s long: 4.99 + 0.02 passes its end, wraps to 0.01 and counts one loop.
    playback.time = 4.99f;
    RunSteps(looping, 1, 0.02f);
    EXPECT_NEAR(playback.time, 0.01f, 1e-5f);
    EXPECT_EQ(playback.loopCount, 1);
    // Landing exactly on the end does not wrap. 4.5 + 0.5 stays at 5 and the loop count is
    // unchanged.
    playback.time = 4.5f;
    RunSteps(looping, 1, 0.5f);
    EXPECT_EQ(playback.time, 5.0f);
    EXPECT_EQ(playback.loopCount, 1);

    ParticleSystem& once = QuietSystem(objects);
    once.GetSettings().looping = false;
    once.GetSettings().lengthInSec = 2.0f;
    once.Stop();
    once.Play();
    once.EmitParticle(TestParticle(0.9f, 1.0f));
    once.Play();
    // Five frames of 0.5 s make 2.5 s against a length of 2 s, so the time must be held at 2 and
    // not run on or wrap. The particle with 0.9 s to live keeps the system busy only until the
    // second frame.
    for (int frame = 0; frame < 5; ++frame)
    {
        g_TestDeltaTime = 0.5f;
        Frame();
    }
    EXPECT_EQ(once.GetPlayback().time, 2.0f);
    EXPECT_TRUE(once.GetPlayback().stopEmitting);
    // The particle died in the second frame; the system left the list at the first finish after.
    EXPECT_FALSE(once.IsPlaying());
    EXPECT_EQ(once.GetUpdateListIndex(), -1);
    EXPECT_TRUE(looping.IsPlaying());
}

TEST_P(ParticleUpdateTest, EmissionCountsRateBurstsAndDistance)
{
    ParticleTestObjects objects;
    // Rate 10 per second in steps of 0.02: one particle every fifth step.
    ParticleSystem& rate = QuietSystem(objects);
    rate.GetEmissionModule().rate.SetScalar(10.0f);
    rate.Play();
    RunSteps(rate, 1, 0.02f);
    EXPECT_EQ(rate.GetParticleCount(), 0);
    // 0.02 s at 10 per second is 0.2 of a particle. The fraction is carried from step to step
    // until it adds up to a whole one; without it, low rates would never emit.
    EXPECT_NEAR(rate.GetPlayback().emissionRemainder, 0.2f, 1e-5f);
    // The loop time is a float sum of the steps, so a count may round to one particle short.
    RunSteps(rate, 24, 0.02f);
    EXPECT_NEAR(rate.GetParticleCount(), 5, 1);
    // 1 + 24 + 475 steps of 0.02 s make 10 s, hence 100 particles. None has died, because
    // QuietSystem gives them 100 s to live.
    RunSteps(rate, 475, 0.02f);
    EXPECT_NEAR(rate.GetParticleCount(), 100, 1);

    // One burst of 30 at time 0 fires at the start of every loop, and once without looping.
    for (bool looping : {true, false})
    {
        SCOPED_TRACE(looping);
        ParticleSystem& burst = QuietSystem(objects);
        burst.GetSettings().looping = looping;
        burst.GetEmissionModule().burstCount = 1;
        burst.GetEmissionModule().burstCounts[0] = 30;
        burst.Play();
        RunSteps(burst, 1, 0.02f);
        EXPECT_EQ(burst.GetParticleCount(), 30);
        // 261 steps make 5.22 s, past the end of the 5 s loop once. The looping system fires its
        // burst a second time and reaches 60, the other stays at 30.
        RunSteps(burst, 260, 0.02f);
        EXPECT_EQ(burst.GetParticleCount(), looping ? 60 : 30);
    }

    EmissionModule emission;
    emission.rate.SetScalar(0.0f);
    emission.burstCount = 1;
    // A burst set at the very end of the loop belongs to the step that wraps, from 4.99 to 0.01,
    // and not to the step from 4.97 to 4.99 before it. The last two arguments of the calls are the
    // step and the loop length.
    emission.burstTimes[0] = 5.0f;
    float interval = 0.0f;
    float remainder = 0.0f;
    int32_t total = 0;
    int32_t fromRate = 0;
    const Vector3f still(0.0f, 0.0f, 0.0f);
    emission.ComputeEmission(interval, remainder, total, fromRate, still, 4.97f, 4.99f, 0.02f, 5.0f);
    EXPECT_EQ(total, 0);
    emission.ComputeEmission(interval, remainder, total, fromRate, still, 4.99f, 0.01f, 0.02f, 5.0f);
    EXPECT_EQ(total, 30);
    // The step from 4.98 to 0.01 has to cover the tail of the old loop as well, or a burst at 4.99
    // would be lost in the wrap. The total is set afresh by each call, so 30 is this call's burst
    // and not a leftover.
    emission.burstTimes[0] = 4.99f;
    emission.ComputeEmission(interval, remainder, total, fromRate, still, 4.98f, 0.01f, 0.02f, 5.0f);
    EXPECT_EQ(total, 30);

    // Random between the curves 0 and 100 takes the 100 side.
    EmissionModule between;
    // Both keys of the lower curve go to 0, which leaves the two sides as far apart as 0 and 100:
    // a random or averaged pick would miss the 100 expected below.
    between.rate.EditMinCurve().GetKeys()[0].value = 0.0f;
    between.rate.EditMinCurve().GetKeys()[1].value = 0.0f;
    between.rate.SetState(kMinMaxTwoCurves);
    between.rate.SetScalar(100.0f);
    remainder = 0.0f;
    between.ComputeEmission(interval, remainder, total, fromRate, still, 0.0f, 1.0f, 1.0f, 5.0f);
    EXPECT_EQ(total, 100);
    EXPECT_EQ(fromRate, 100);
    // The interval is the share of the step between two births, 1 / 100 here. The birth test below
    // shows how EmitCount spreads particles by it.
    EXPECT_FLOAT_EQ(interval, 0.01f);

    // An emitter in world space that moved 2 units in a frame with distance rate 5 emits 10.
    for (bool local : {false, true})
    {
        SCOPED_TRACE(local);
        ParticleSystem& moving = QuietSystem(objects);
        moving.GetSettings().moveWithTransform = local;
        moving.GetEmissionModule().type = kEmissionOverDistance;
        moving.GetEmissionModule().rate.SetScalar(5.0f);
        moving.Play();
        auto& transform = *static_cast<Transform*>(moving.GetGameObjectPtr()->GetTransform());
        // The distance comes from the change of position between two prepares, so the first one
        // records the start before the transform is moved.
        moving.PrepareUpdate(0.5f);
        transform.SetLocalPosition(Vector3f(2.0f, 0.0f, 0.0f));
        moving.PrepareUpdate(0.5f);
        moving.RunUpdate(moving.GetParticles(), false, false, 0, 0.5f);
        // 2 units at 5 per unit make 10. A system that moves with its transform covers no distance
        // in its own space and emits none.
        EXPECT_EQ(moving.GetParticleCount(), local ? 0 : 10);
    }

    // No room under a limit of 0.
    ParticleSystem& limited = QuietSystem(objects);
    limited.GetInitialModule().maxNumParticles = 0;
    limited.GetEmissionModule().rate.SetScalar(1000.0f);
    limited.Play();
    // 0.2 s at 1000 per second would give 200 particles without the limit.
    RunSteps(limited, 10, 0.02f);
    EXPECT_EQ(limited.GetParticleCount(), 0);
}

TEST_P(ParticleUpdateTest, BirthAddsTheInheritedVelocityAfterTheStartSpeed)
{
    ParticleTestObjects objects;
    ParticleSystem& system = QuietSystem(objects);
    system.GetSettings().moveWithTransform = false;
    system.GetInitialModule().inheritVelocity = 1.0f;
    system.GetInitialModule().startSpeed.SetScalar(3.0f);
    system.GetPlayback().emitterVelocity = Vector3f(1.0f, 0.0f, 0.0f);
    ParticleArrays& particles = system.GetParticles();
    // The second and third arguments are the births that come from the rate and the births in all:
    // 0 of 1 here, 4 of 4 further down.
    system.EmitCount(particles, 0, 1, 0.5f, 0.02f, 0);
    ASSERT_EQ(particles.GetCount(), 1u);
    // The emitter's velocity along x and the start speed along z both arrive whole. Had the start
    // speed been applied to the inherited part as well, x would not be 1.
    EXPECT_FLOAT_EQ(particles.velocity[0].x, 1.0f);
    EXPECT_FLOAT_EQ(particles.velocity[0].z, 3.0f);

    // Rate particles are spread over the step: each has lived its share of it.
    system.GetPlayback().emitterVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    system.GetPlayback().emissionInterval = 0.25f;
    system.GetPlayback().emissionRemainder = 0.0f;
    system.EmitCount(particles, 4, 4, 0.5f, 0.02f, 0);
    ASSERT_EQ(particles.GetCount(), 5u);
    for (size_t i = 1; i < 5; ++i)
    {
        // With a step of 0.02 s and an interval of 0.25 the four have lived 0, 0.005, 0.01 and
        // 0.015 s. Each must have moved 3 units per second for that long, up to z 0.045 for the
        // last.
        const float lived = float(i - 1) * 0.25f * 0.02f;
        EXPECT_NEAR(particles.startLifetime[i] - particles.lifetime[i], lived, 2e-5f); // lifetimes near 100
        EXPECT_NEAR(particles.position[i].z, 3.0f * lived, 1e-6f);
    }
}

TEST_P(ParticleUpdateTest, SameSeedsGiveTheSameParticles)
{
    ParticleTestObjects objects;
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 2; ++i)
    {
        ParticleSystem& system = objects.Make(true);
        system.GetSettings().randomSeed = 99;
        system.GetShapeModule().type = kShapeSphere;
        // Random lifetimes and the sphere shape both draw random numbers, so the initial module
        // and the shape module must each be seeded alike for the two systems to match.
        system.GetInitialModule().startLifetime.SetState(kMinMaxTwoScalars);
        system.GetEmissionModule().rate.SetScalar(200.0f);
        system.AfterLoad(kAfterLoadFromFile);
        systems.push_back(&system);
    }
    for (int frame = 0; frame < 10; ++frame)
    {
        Frame();
    }
    const ParticleArrays& a = systems[0]->GetParticles();
    const ParticleArrays& b = systems[1]->GetParticles();
    // Guards against comparing sets that are nearly empty; 0.2 s at 200 per second should give
    // about 40.
    ASSERT_GT(a.GetCount(), 10u);
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (size_t i = 0; i < a.GetCount(); ++i)
    {
        EXPECT_EQ(a.randomSeed[i], b.randomSeed[i]);
        EXPECT_EQ(a.position[i].x, b.position[i].x);
        EXPECT_EQ(a.velocity[i].z, b.velocity[i].z);
        EXPECT_EQ(a.lifetime[i], b.lifetime[i]);
    }
    // Reloading reseeds both alike.
    systems[0]->Clear(false);
    systems[1]->Clear(false);
    for (ParticleSystem* system : systems)
    {
        system->AfterLoad(kAfterLoadFromFile);
        system->EmitCount(system->GetParticles(), 0, 3, 0.0f, 0.02f, 0);
    }
    // Index 2 is the last of the three births after the clear, so it matches only if the draws
    // before it matched as well. The references still read the live arrays of the two systems.
    EXPECT_EQ(a.position[2].y, b.position[2].y);
}

TEST_P(ParticleUpdateTest, ShapesPlaceParticlesInsideTheirVolumes)
{
    struct Case
    {
        const char* what;
        int32_t type;
        float angle;
        float arc;
        bool (*holds)(const Vector3f& position, const Vector3f& velocity);
    };

    // The predicates judge positions and velocities at birth, for shapes of radius 1 and a box of
    // half size 0.5. The small tolerances leave room for float rounding.
    const Case cases[] = {
        {"sphere", kShapeSphere, 25, 360,
         [](const Vector3f& p, const Vector3f&)
         {
             return Magnitude(p) <= 1.0001f;
         }},
        {"sphere shell", kShapeSphereShell, 25, 360,
         [](const Vector3f& p, const Vector3f&)
         {
             return std::fabs(Magnitude(p) - 1.0f) < 1e-4f;
         }},
        {"hemisphere", kShapeHemisphere, 25, 360,
         [](const Vector3f& p, const Vector3f& v)
         {
             return p.z >= 0.0f && Magnitude(p) <= 1.0001f && v.z >= 0.0f;
         }},
        {"cone of angle 0", kShapeCone, 0, 360,
         [](const Vector3f& p, const Vector3f& v)
         {
             // With no opening angle the direction has no sideways part, and births lie in the
             // plane z = 0.
             return p.z == 0.0f && std::fabs(v.x) < 1e-6f && std::fabs(v.y) < 1e-6f && v.z > 0.99f;
         }},
        {"box", kShapeBox, 25, 360,
         [](const Vector3f& p, const Vector3f& v)
         {
             return std::fabs(p.x) <= 0.5f && std::fabs(p.y) <= 0.5f && std::fabs(p.z) <= 0.5f && v.z > 0.99f;
         }},
        {"circle of arc 90", kShapeCircle, 25, 90,
         [](const Vector3f& p, const Vector3f&)
         {
             // An arc of 90 degrees keeps births in the quarter where x and y are not negative.
             return p.x >= -1e-6f && p.y >= -1e-6f && p.z == 0.0f;
         }},
        {"edge", kShapeSingleSidedEdge, 25, 360,
         [](const Vector3f& p, const Vector3f& v)
         {
             return std::fabs(p.x) <= 1.0f && p.y == 0.0f && v.y > 0.99f;
         }},
    };
    ParticleTestObjects objects;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Inactive, so nothing emits on its own and the 300 particles come from the EmitCount call
        // alone.
        ParticleSystem& system = QuietSystem(objects, false);
        ShapeModule& shape = system.GetShapeModule();
        shape.SetEnabled(true);
        shape.type = c.type;
        shape.angle = c.angle;
        shape.arc = c.arc;
        system.EmitCount(system.GetParticles(), 0, 300, 0.0f, 0.02f, 0);
        const ParticleArrays& particles = system.GetParticles();
        ASSERT_EQ(particles.GetCount(), 300u);
        // Counted and checked once per shape, so a broken shape gives one failure instead of up to
        // 600.
        int failures = 0;
        for (size_t i = 0; i < particles.GetCount(); ++i)
        {
            failures += c.holds(particles.position[i], particles.velocity[i]) ? 0 : 1;
            // The shape turns the velocity; the start speed (1) keeps its length.
            failures += std::fabs(Magnitude(particles.velocity[i]) - 1.0f) < 1e-4f ? 0 : 1;
        }
        EXPECT_EQ(failures, 0);
    }

    // The random direction of a box is a unit vector in any direction.
    ParticleSystem& random = QuietSystem(objects, false);
    random.GetShapeModule().SetEnabled(true);
    random.GetShapeModule().type = kShapeBox;
    random.GetShapeModule().randomDirection = true;
    random.EmitCount(random.GetParticles(), 0, 100, 0.0f, 0.02f, 0);
    // Without a random direction the box sends particles along +z, as its row above requires. With
    // directions spread evenly about half of the 100 point down, far more than the 10 asked for.
    int downwards = 0;
    for (size_t i = 0; i < 100; ++i)
    {
        downwards += random.GetParticles().velocity[i].z < 0.0f ? 1 : 0;
    }
    EXPECT_GT(downwards, 10);
}

TEST_P(ParticleUpdateTest, GravityComesFromThePhysicsModule)
{
    ParticleTestObjects objects;
    ParticleSystem& system = QuietSystem(objects);
    system.GetSettings().moveWithTransform = false;
    system.GetInitialModule().gravityModifier = 1.0f;
    system.EmitParticle(TestParticle(10, 10));
    ParticleArrays& particles = system.GetParticles();
    const float before = particles.velocity[0].y;
    // No physics module has been set yet, so this step has no gravity to apply and leaves the
    // velocity alone, even with a modifier of 1.
    system.StepParticles(particles, 0, 0.02f);
    EXPECT_EQ(particles.velocity[0].y, before);
    GravityPhysics physics;
    SetIPhysics(&physics);
    system.StepParticles(particles, 0, 0.02f);
    // Withdrawn before the checks: the physics object lives on this test's stack, and the global
    // pointer must not outlive it.
    SetIPhysics(nullptr);
    // One step changes the velocity by -9.81 * 0.02 = -0.1962.
    EXPECT_NEAR(particles.velocity[0].y, before - 9.81f * 0.02f, 1e-5f);
}

TEST_P(ParticleUpdateTest, UpdateAllUnlistsInactiveSystemsAndPreparesTheOneMovedIn)
{
    ParticleTestObjects objects;
    ParticleSystem& inactive = QuietSystem(objects, false);
    // An inactive system is not listed by itself. Put in by hand before the others, it takes index
    // 0, with the third system at the end of the list.
    inactive.AddToUpdateList();
    ParticleSystem& second = QuietSystem(objects);
    ParticleSystem& third = QuietSystem(objects);
    ASSERT_EQ(inactive.GetUpdateListIndex(), 0);
    static_cast<Transform*>(third.GetGameObjectPtr()->GetTransform())->SetLocalPosition(Vector3f(3.0f, 0.0f, 0.0f));
    // Removing entry 0 moves the third system into its place during the walk. A walk that simply
    // went on to index 1 would pass it over, and its emitter matrix would not show the new x of 3.
    GetParticlesModule()->UpdateAll();
    EXPECT_EQ(inactive.GetUpdateListIndex(), -1);
    EXPECT_EQ(third.GetUpdateListIndex(), 0);
    EXPECT_EQ(third.GetPlayback().emitterMatrix.GetPosition().x, 3.0f);
    EXPECT_TRUE(GetParticlesModule()->JobsPending());
    GetParticlesModule()->FinishFrame();
    EXPECT_FALSE(GetParticlesModule()->JobsPending());
    EXPECT_GE(second.GetUpdateListIndex(), 0);
}

TEST_P(ParticleUpdateTest, OnlyTheFrameFinishRetiresSystems)
{
    ParticleTestObjects objects;
    ParticleSystem& system = QuietSystem(objects);
    system.Stop();
    // Stopped and without particles, the system has nothing left to do, yet it stays in play until
    // a frame finish retires it.
    ASSERT_TRUE(system.IsPlaying());
    GetParticlesModule()->UpdateAll();
    // A render between the hooks waits for the jobs and finishes them, but retires nothing.
    GetParticlesModule()->PrepareRenderers();
    EXPECT_FALSE(GetParticlesModule()->JobsPending());
    EXPECT_TRUE(system.IsPlaying());
    // The jobs are already finished, so this wait has nothing to wait for. FinishFrame must still
    // retire the system although the render has done the finishing before it.
    GetIParticleSystem()->WaitForJobs();
    GetParticlesModule()->FinishFrame();
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_EQ(system.GetUpdateListIndex(), -1);

    // A frame too short to update schedules nothing.
    g_TestDeltaTime = 0.00001f;
    ParticleSystem& other = QuietSystem(objects);
    GetParticlesModule()->UpdateAll();
    EXPECT_FALSE(GetParticlesModule()->JobsPending());
    EXPECT_EQ(other.GetPlayback().time, 0.0f);
}

TEST_P(ParticleUpdateTest, ManySystemsRunTheSameOnAnyWorkerCount)
{
    ParticleTestObjects objects;
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 130; ++i)
    {
        ParticleSystem& system = objects.Make(true);
        system.GetSettings().randomSeed = uint32_t(i + 1);
        system.GetEmissionModule().rate.SetScalar(float(20 + i));
        // Collision rules the closed form out, so the 130 systems are a mix: the 19 whose index
        // divides by 7 have it on, the rest do not.
        system.GetCollisionModule().SetEnabled(i % 7 == 0);
        system.AfterLoad(kAfterLoadFromFile);
        systems.push_back(&system);
    }
    for (int frame = 0; frame < 20; ++frame)
    {
        Frame();
    }
    // 20 frames of 0.02 s at a rate of 20 + i: (20 + i) * 0.4 particles, all alive (lifetime 1).
    for (int i = 0; i < 130; ++i)
    {
        SCOPED_TRACE(i);
        // The expected counts run from 8 for index 0 to 59.6 for index 129; the tolerance of 1
        // covers the fraction still carried and float rounding.
        EXPECT_NEAR(systems[size_t(i)]->GetParticleCount(), (20 + i) * 0.4f, 1.0f);
        const MinMaxAABB& bounds = systems[size_t(i)]->GetPlayback().bounds;
        EXPECT_LE(bounds.m_Min.z, 0.0f);
        EXPECT_GT(bounds.m_Max.z, 0.0f);
    }
}

TEST_P(ParticleUpdateTest, ClosedFormSystemsGetAConservativeBox)
{
    ParticleTestObjects objects;
    ParticleSystem& system = objects.Make(true);
    system.GetEmissionModule().rate.SetScalar(50.0f);
    system.GetVelocityModule().SetEnabled(true);
    system.GetVelocityModule().y.SetScalar(5.0f);
    system.GetVelocityModule().x.SetScalar(0.0f);
    system.GetVelocityModule().z.SetScalar(0.0f);
    system.Play();
    // The rest of the test speaks only about systems in closed form, so it ends here if this one
    // is not.
    ASSERT_TRUE(system.IsProcedural());
    Frame();
    // A copy, not a reference: it has to keep the first frame's box while the playback is updated
    // 30 more times.
    const MinMaxAABB first = system.GetPlayback().bounds;
    for (int frame = 0; frame < 30; ++frame)
    {
        Frame();
    }
    const MinMaxAABB& box = system.GetPlayback().bounds;
    // The box does not follow the particles: it holds wherever they can get over a whole life.
    EXPECT_EQ(box.m_Max.y, first.m_Max.y);
    // 5 units per second over a life of 1 s.
    EXPECT_GE(box.m_Max.y, 5.0f);
    // The shape's cone and the start speed along z, with the size margin.
    EXPECT_GE(box.m_Max.z, 1.0f + 0.71f - 1e-4f);
    // Forwards, start speed 1 over 1 s plus the margin of 0.71 gives 1.71. Backwards nothing
    // moves, so only the margin has to be covered.
    EXPECT_LE(box.m_Min.z, -0.71f + 1e-4f);

    // A script emission rules the closed form out until the next restart.
    system.EmitParticle(TestParticle(5, 5));
    // EmitParticle raises invalidateProcedural: a particle handed in from outside does not follow
    // from the emission settings, so it cannot be worked out from the time alone.
    EXPECT_FALSE(system.IsProcedural());
    // Play on a system that is already playing restarts it, and that is what brings the closed
    // form back.
    system.Play();
    Frame();
    EXPECT_TRUE(system.IsProcedural());
}
