/*
 * Drives particle systems through play, prewarm, manual simulation and culling, and checks clock,
 * particle count and ages against values worked out by hand. A shared helper builds systems that
 * emit ten particles per second over a five second loop, so an expected count is ten times the
 * seconds simulated, up to one lifetime. Playback state is read back after the calls, since Play,
 * Simulate, Cull and the renderer's visibility calls change it. Some tests call RunUpdate
 * directly, where a flag picks the closed form that rebuilds particles from kept emission records.
 */
#include "Runtime/Modules/IPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/tests/ParticleTestSupport.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const char* const kPrecisionText =
    "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.";

class DownwardGravity final : public IPhysics
{
public:
    void* CreateCollisionMesh(Mesh&, int32_t, const Matrix4x4f&, uint32_t) override { return nullptr; }

    void* CreateCollisionMeshFromBakedData(bool, const void*, size_t) override { return nullptr; }

    void ReleaseTriangleMesh(void*) override {}

    void ReleaseConvexMesh(void*) override {}

    Vector3f GetGravity() const override { return Vector3f(0.0f, -10.0f, 0.0f); }
};

// Looping, duration 5, constant start lifetime, rate 10 per second, no shape: the closed form holds.
ParticleSystem& LoopingSystem(ParticleTestObjects& objects, float lifetime, bool prewarm)
{
    ParticleSystem& system = objects.Make(false);
    system.GetSettings().lengthInSec = 5.0f;
    system.GetSettings().prewarm = prewarm;
    system.GetSettings().randomSeed = 11;
    // Activation below must not start playback, so that each test picks the moment of Play and can
    // still change settings before it.
    system.GetSettings().playOnAwake = false;
    system.GetShapeModule().SetEnabled(false);
    system.GetInitialModule().startLifetime.SetScalar(lifetime);
    system.GetEmissionModule().rate.SetScalar(10.0f);
    system.AfterLoad(kAfterLoadPlain);
    system.GetGameObjectPtr()->Activate();
    return system;
}

// A particle's lifetime counts down from startLifetime, so the difference is its age: started with
// 2.0 and 0.1 left, it is 1.9 s old. With no particles the result is 0.
float OldestAge(const ParticleArrays& particles)
{
    float oldest = 0.0f;
    for (size_t i = 0; i < particles.GetCount(); ++i)
    {
        oldest = std::max(oldest, particles.startLifetime[i] - particles.lifetime[i]);
    }
    return oldest;
}
} // namespace

// Without a time manager the fixed step is 0.02 s and the current time 0.
TEST(ParticleSimulate, PrewarmSimulatesTheLastLifetimeBeforeALoopBoundary)
{
    ParticleTestObjects objects;
    ParticleSystem& system = LoopingSystem(objects, 2.0f, true);

    float simulated = 0.0f;
    // The lifetime is 2 s, so the clock is set to 5 - 2 = 3 and 2 s remain to be simulated, ending
    // on the loop boundary.
    ASSERT_TRUE(system.ComputeSimulateTime(0.0f, simulated));
    EXPECT_FLOAT_EQ(simulated, 2.0f);
    EXPECT_FLOAT_EQ(system.GetPlayback().time, 3.0f);

    system.Play();
    const ParticleSystemPlayback& playback = system.GetPlayback();
    EXPECT_TRUE(playback.playing);
    EXPECT_GE(system.GetUpdateListIndex(), 0);
    // The 2 s from time 3 reach 5, which wraps to 0. That wrap is not counted as a loop, hence
    // loopCount 0 below.
    EXPECT_EQ(playback.time, 0.0f);
    EXPECT_EQ(playback.loopCount, 0);
    // Two seconds at ten per second, the oldest nearly dead.
    EXPECT_NEAR(double(system.GetParticleCount()), 20.0, 1.0);
    EXPECT_GT(OldestAge(system.GetParticles()), 1.9f);

    // Not looping: no prewarm, and the start delay is still skipped.
    ParticleSystem& once = LoopingSystem(objects, 2.0f, true);
    // Prewarm stays true here; turning looping off is enough to disable it.
    once.GetSettings().looping = false;
    once.GetSettings().startDelay = 1.0f;
    once.Play();
    EXPECT_EQ(once.GetParticleCount(), 0);
    EXPECT_EQ(once.GetPlayback().delayRemaining, 0.0f);
}

TEST(ParticleSimulate, TooLongLifetimesAreRefusedWithThePrecisionError)
{
    struct Case
    {
        const char* name;
        // Scales the curve when curvePeak is set, so the first case asks for 100000 * 10 =
        // 1,000,000 s. Floats of that size lie 0.0625 apart, so adding a 0.02 s step changes
        // nothing.
        float scalar;
        float curvePeak; // 0: constant
        bool refused;
    };

    // At 0.02 s a step, 5000 s need 250,000 steps and are refused, while 1000 s need 50,000 and
    // are run.
    const Case cases[] = {
        {"the step vanishes next to the time", 100000.0f, 10.0f, true},
        {"too many steps", 5000.0f, 0.0f, true},
        {"long but feasible", 1000.0f, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleTestObjects objects;
        ParticleSystem& system = LoopingSystem(objects, c.scalar, true);
        MinMaxCurve& lifetime = system.GetInitialModule().startLifetime;
        if (c.curvePeak > 0.0f)
        {
            Keyframe keys[2] = {Keyframe(0.0f, c.curvePeak), Keyframe(1.0f, c.curvePeak)};
            lifetime.EditMaxCurve().Assign(keys, 2);
            lifetime.SetState(kMinMaxCurve);
        }
        const std::string reports = CaptureReports([&system] { system.Play(); });
        EXPECT_EQ(CountOccurrences(reports, kPrecisionText), c.refused ? 1u : 0u) << reports;
        if (c.refused)
        {
            EXPECT_EQ(system.GetParticleCount(), 0);
            EXPECT_TRUE(system.GetPlayback().needRestart);
            EXPECT_TRUE(system.GetPlayback().stopEmitting);
        }
        else
        {
            // Ten per second over 1000 s would be 10,000, so it is a cap on the particles, not
            // their lifetime, that decides this count.
            EXPECT_EQ(system.GetParticleCount(), 1000);
        }
    }
}

TEST(ParticleSimulate, SimulateWithoutRestartStepsTheWholeTimeAndPauses)
{
    ParticleTestObjects objects;
    ParticleSystem& system = LoopingSystem(objects, 2.0f, false);
    system.Play();
    system.Simulate(false, 1.0f);
    EXPECT_FALSE(system.GetPlayback().playing);
    // A paused system is off the update list, which the index -1 shows.
    EXPECT_EQ(system.GetUpdateListIndex(), -1);
    EXPECT_NEAR(system.GetPlayback().time, 1.0f, 1e-4f);
    EXPECT_NEAR(double(system.GetParticleCount()), 10.0, 1.0);

    // With a restart the delay is paid first.
    system.GetSettings().startDelay = 0.5f;
    system.Simulate(true, 1.0f);
    // Of the 1 s asked for, 0.5 s goes to the delay and 0.5 s is played, giving about five
    // particles. The tolerance leaves room for one fixed step of 0.02 s.
    EXPECT_NEAR(system.GetPlayback().time, 0.5f, 0.03f);
    EXPECT_NEAR(double(system.GetParticleCount()), 5.0, 1.0);
    EXPECT_FALSE(system.GetPlayback().needRestart);
}

TEST(ParticleSimulate, TheClosedFormRebuildsParticlesFromTheKeptEmissions)
{
    DownwardGravity physics;
    SetIPhysics(&physics);
    ParticleTestObjects objects;
    ParticleSystem& system = LoopingSystem(objects, 3.0f, false);
    system.GetInitialModule().gravityModifier = 1.0f;
    system.GetInitialModule().startSpeed.SetScalar(4.0f);
    system.Play();
    ASSERT_TRUE(system.IsProcedural());
    ParticleArrays& particles = system.GetParticles();
    system.RunUpdate(particles, false, true, 0, 0.5f);
    const size_t records = system.GetPlayback().emitReplays.size();
    ASSERT_GT(records, 0u);
    const float firstAge = system.GetPlayback().emitReplays[0].age;
    system.RunUpdate(particles, false, true, 0, 0.5f);
    // The record is kept and aged by the update's 0.5 s, not made anew, so index 0 still means the
    // same emission.
    EXPECT_NEAR(system.GetPlayback().emitReplays[0].age - firstAge, 0.5f, 1e-5f);
    ASSERT_NEAR(double(particles.GetCount()), 10.0, 1.0);
    for (size_t i = 0; i < particles.GetCount(); ++i)
    {
        // With start speed 4 along z and gravity -10, the age alone gives the state. At age 0.5, z
        // is 2, y is -1.25 and the vertical speed is -5.
        const float a = particles.startLifetime[i] - particles.lifetime[i];
        EXPECT_NEAR(particles.position[i].z, 4.0f * a, 1e-4f);
        EXPECT_NEAR(particles.position[i].y, -5.0f * a * a, 1e-4f);
        EXPECT_NEAR(particles.velocity[i].y, -10.0f * a, 1e-4f);
    }
    SetIPhysics(nullptr);

    // One script particle rules the closed form out until the next restarting play.
    system.EmitParticle(TestParticle(1, 1));
    EXPECT_FALSE(system.IsProcedural());
    system.RunUpdate(particles, false, system.IsProcedural(), 0, 0.5f);
    EXPECT_FALSE(system.IsProcedural());
    // Stopping first makes the following Play a restart, which lets the closed form back in.
    system.Stop();
    system.Play();
    EXPECT_TRUE(system.IsProcedural());

    // A stretching renderer rules it out too.
    RendererOf(system).SetRenderMode(1);
    EXPECT_FALSE(system.IsProcedural());
    RendererOf(system).SetRenderMode(0);
    EXPECT_TRUE(system.IsProcedural());
}

TEST(ParticleSimulate, AnInvisibleClosedFormSystemIsCulledAndCatchesUp)
{
    ParticleTestObjects objects;
    ParticleSystem& system = LoopingSystem(objects, 2.0f, false);
    system.Play();
    system.RunUpdate(system.GetParticles(), false, system.IsProcedural(), 0, 1.0f);
    ParticleSystemPlayback& playback = system.GetPlayback();
    ASSERT_GT(system.GetParticleCount(), 0);

    const float timeAtCull = playback.time;
    system.Cull();
    EXPECT_TRUE(playback.culled);
    EXPECT_TRUE(playback.playing);
    EXPECT_EQ(system.GetParticleCount(), 0);
    EXPECT_EQ(system.GetUpdateListIndex(), -1);

    // Invisible for 12.5 s: only the last lifetime of the 13.5 s or so is stepped.
    playback.cullTime -= 12.5;
    RendererOf(system).BecameVisible();
    EXPECT_FALSE(playback.culled);
    EXPECT_TRUE(playback.playing);
    EXPECT_GE(system.GetUpdateListIndex(), 0);
    // The steps' float sum may leave a step or two in the pending time for the next frame.
    EXPECT_NEAR(playback.time + playback.pendingTime, std::fmod(timeAtCull + 12.5f, 5.0f), 1e-3f);
    EXPECT_LT(playback.pendingTime, 0.05f);
    EXPECT_NEAR(double(system.GetParticleCount()), 20.0, 1.0);
    EXPECT_LE(OldestAge(system.GetParticles()), 2.0f);

    // Play while culled culls again and counts from that play.
    system.Cull();
    // Differs from the current time of 0, so the check below proves that Play wrote it anew.
    playback.cullTime = -100.0;
    system.Play();
    EXPECT_TRUE(playback.culled);
    EXPECT_EQ(playback.cullTime, 0.0);
    EXPECT_EQ(system.GetUpdateListIndex(), -1);

    // A stretching renderer is never culled.
    playback.culled = false;
    system.Play();
    RendererOf(system).SetRenderMode(1);
    const int32_t handle = RendererOf(system).GetSceneHandle();
    RendererOf(system).SetSceneHandle(0);
    RendererOf(system).BecameInvisible();
    EXPECT_FALSE(playback.culled);
    RendererOf(system).SetRenderMode(0);
    RendererOf(system).BecameInvisible();
    EXPECT_TRUE(playback.culled);
    RendererOf(system).SetSceneHandle(handle);
}

TEST(ParticleSimulate, SubEmitterChainsLengthenTheSimulatedTimeOnce)
{
    ParticleTestObjects objects;
    ParticleSystem& root = LoopingSystem(objects, 2.0f, true);
    ParticleSystem& child = LoopingSystem(objects, 3.0f, false);
    ParticleSystem& grandchild = LoopingSystem(objects, 4.0f, false);
    root.GetSubModule().SetEnabled(true);
    root.GetSubModule().emitters[kSubEmitterBirth][0] = PPtr<ParticleSystem>(child.GetInstanceID());
    child.GetSubModule().SetEnabled(true);
    child.GetSubModule().emitters[kSubEmitterDeath][0] = PPtr<ParticleSystem>(grandchild.GetInstanceID());
    // Loops back: neither the root nor the child is followed again.
    grandchild.GetSubModule().SetEnabled(true);
    grandchild.GetSubModule().emitters[kSubEmitterBirth][0] = PPtr<ParticleSystem>(root.GetInstanceID());
    grandchild.GetSubModule().emitters[kSubEmitterBirth][1] = PPtr<ParticleSystem>(child.GetInstanceID());
    // Root, child and grandchild add up to 2 + 3 + 4 = 9. From the child the walk runs child,
    // grandchild, root, giving 3 + 4 + 2, and stops at systems it has already passed.
    EXPECT_FLOAT_EQ(root.LongestLifetimeChain(), 9.0f);
    EXPECT_FLOAT_EQ(child.LongestLifetimeChain(), 9.0f);
    child.GetSubModule().SetEnabled(false);
    // The child's own 3 s still count with its module off; only what lies behind it is dropped,
    // leaving 2 + 3.
    EXPECT_FLOAT_EQ(root.LongestLifetimeChain(), 5.0f);
}
