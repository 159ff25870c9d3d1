/*
 * Drives the particle system component through its direct calls: creation, play, pause, stop and
 * clear, emission from script, loading, script properties, and the test for closed-form support. A
 * typical case makes a system through ParticleTestObjects, changes its settings or playback in
 * place, calls one entry point and reads back the playback, the particle count and the update list
 * index. No test here runs a frame, so what is seen afterwards comes from the calls alone. The
 * update list is static and shared by the systems; index -1 marks a system that is not in it.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/tests/ParticleTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Playback values that a restart resets and a continuation keeps.
void SetRunningPlayback(ParticleSystemPlayback& playback)
{
    // None of the five is 0, the value a restart leaves behind, so a field that a restart forgets
    // shows up in the checks.
    playback.time = 2.0f;
    playback.loopCount = 3;
    playback.emissionRemainder = 0.5f;
    playback.emissionInterval = 0.1f;
    playback.pendingTime = 0.01f;
}
} // namespace

TEST(ParticleSystem, AddedFromCodeGetsARendererAndPlaysOnAwakeOnlyWhenActive)
{
    ParticleTestObjects objects;
    ParticleSystem& active = objects.Make(true);
    EXPECT_NE(active.GetGameObjectPtr()->FindComponentDerivedFrom(ParticleSystem::kRendererClassID), nullptr);
    EXPECT_TRUE(active.IsPlaying());
    EXPECT_GE(active.GetUpdateListIndex(), 0);

    // The renderer is added on an inactive object as well, but neither waking nor an explicit Play
    // starts the system there or puts it on the update list.
    ParticleSystem& inactive = objects.Make(false);
    EXPECT_NE(inactive.GetGameObjectPtr()->FindComponentDerivedFrom(ParticleSystem::kRendererClassID), nullptr);
    EXPECT_FALSE(inactive.IsPlaying());
    EXPECT_EQ(inactive.GetUpdateListIndex(), -1);
    inactive.Play();
    EXPECT_FALSE(inactive.IsPlaying());

    // A system that already has its renderer gets no second one.
    active.ResetWithContext();
    EXPECT_EQ(active.GetGameObjectPtr()->CountComponentsDerivedFrom(ParticleSystem::kRendererClassID), 1u);
}

TEST(ParticleSystem, PlayPauseAndStopKeepOrRestartThePlayback)
{
    ParticleTestObjects objects;
    ParticleSystem& system = objects.Make(true);
    ParticleSystemPlayback& playback = system.GetPlayback();
    // Goes straight into the live arrays, past EmitParticle, so the system's playing and emitting
    // state is not touched by it.
    system.GetParticles().AddParticle(TestParticle(1, 1));

    // A second play restarts time and emission; the particles stay.
    SetRunningPlayback(playback);
    // The system has been playing since it was made and was not paused, which is what makes this
    // call a restart instead of a continuation.
    system.Play();
    EXPECT_EQ(playback.time, 0.0f);
    EXPECT_EQ(playback.loopCount, 0);
    EXPECT_EQ(playback.emissionRemainder, 0.0f);
    EXPECT_EQ(playback.emissionInterval, 0.0f);
    EXPECT_EQ(playback.pendingTime, 0.0f);
    EXPECT_EQ(system.GetParticleCount(), 1);

    // Pause then play continues.
    SetRunningPlayback(playback);
    // A pause also takes the system off the update list, so the Play that continues it has to list
    // it again. The playback values survive both calls.
    system.Pause();
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_EQ(system.GetUpdateListIndex(), -1);
    system.Play();
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_GE(system.GetUpdateListIndex(), 0);
    EXPECT_EQ(playback.time, 2.0f);
    EXPECT_EQ(playback.loopCount, 3);
    EXPECT_EQ(playback.emissionRemainder, 0.5f);

    // Stop ends emission, the particles live on; play restarts from 0 with them alive.
    system.Stop();
    // IsPlaying stays true after Stop. Code that needs to know whether emission has ended must
    // read stopEmitting instead.
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_TRUE(playback.stopEmitting);
    system.Play();
    EXPECT_FALSE(playback.stopEmitting);
    EXPECT_EQ(playback.time, 0.0f);
    EXPECT_EQ(playback.loopCount, 0);
    EXPECT_EQ(system.GetParticleCount(), 1);

    // The start delay is taken by a restart unless the system prewarms.
    system.GetSettings().startDelay = 0.75f;
    system.Stop();
    system.Play();
    EXPECT_EQ(playback.delayRemaining, 0.75f);
    system.GetSettings().prewarm = true;
    // The restart above left 0.75 here. Set to 0 by hand, the field shows that a restart with
    // prewarm on does not take the start delay, although startDelay is still 0.75.
    playback.delayRemaining = 0.0f;
    system.Stop();
    system.Play();
    EXPECT_EQ(playback.delayRemaining, 0.0f);
}

// A clear empties the live and the staging arrays. A system that still emits goes on playing with
// no particles, but after Stop there is nothing left to wait for, so the clear ends it and unlists
// it within the call.
TEST(ParticleSystem, ClearStopsOnlyAFinishingSystem)
{
    ParticleTestObjects objects;
    ParticleSystem& system = objects.Make(true);
    system.GetParticles().AddParticle(TestParticle(1, 1));
    system.GetStagingParticles().AddParticle(TestParticle(1, 1));
    system.Clear(true);
    EXPECT_EQ(system.GetParticleCount(), 0);
    EXPECT_EQ(system.GetStagingParticles().GetCount(), 0u);
    EXPECT_TRUE(system.IsPlaying());
    system.Stop();
    system.Clear(false);
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_EQ(system.GetUpdateListIndex(), -1);
}

TEST(ParticleSystem, EmittedParticlesPlayAStoppedSystemWithoutItsOwnEmission)
{
    ParticleTestObjects objects;
    ParticleSystem& system = objects.Make(true);
    // Stop alone would leave the system playing; the clear after it brings it to a full halt.
    system.Stop();
    system.Clear(false);
    ASSERT_FALSE(system.IsPlaying());
    ParticleSystemPlayback& playback = system.GetPlayback();
    // Lowered once, before the loop, so the first row shows that EmitParticle raises the flag even
    // for a particle it turns away.
    playback.invalidateProcedural = false;

    struct Case
    {
        const char* what;
        float lifetime;
        float startLifetime;
        bool added;
    };

    // A particle gets the smaller of its lifetime and start lifetime and is added only if that is
    // above 0: lifetime 2 with start lifetime 0 gives 0 and is dropped, 5 with 3 gives 3 and is
    // kept. The live row has to come last, because it starts the system and the rows before it
    // expect a halted one.
    const Case cases[] = {
        {"lifetime 0", 0.0f, 3.0f, false},
        {"negative lifetime", -1.0f, 3.0f, false},
        {"start lifetime 0 lowers the lifetime", 2.0f, 0.0f, false},
        {"NaN lifetime", NAN, 3.0f, false},
        {"a live particle", 5.0f, 3.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int before = system.GetParticleCount();
        system.EmitParticle(TestParticle(c.lifetime, c.startLifetime));
        EXPECT_EQ(system.GetParticleCount(), before + (c.added ? 1 : 0));
        EXPECT_TRUE(playback.invalidateProcedural);
        EXPECT_EQ(system.IsPlaying(), c.added);
    }
    // The system plays again but stopEmitting is still set: it runs for the sake of the emitted
    // particle and adds none of its own.
    EXPECT_TRUE(playback.stopEmitting);
    EXPECT_GE(system.GetUpdateListIndex(), 0);
    // The lifetime was lowered to the start lifetime; the size still counts for the bounds.
    EXPECT_EQ(system.GetParticles().lifetime[0], 3.0f);
    // 0.5 is the size TestParticle gives each record.
    EXPECT_EQ(playback.maxSize, 0.5f);

    // On an inactive game object the particle is kept and the bounds follow at once.
    ParticleSystem& inactive = objects.Make(false);
    ParticleRecord far = TestParticle(1, 1);
    far.m_Position = Vector3f(4, -2, 9);
    inactive.EmitParticle(far);
    EXPECT_EQ(inactive.GetParticleCount(), 1);
    EXPECT_FALSE(inactive.IsPlaying());
    // The box is widened by 0.71 of the largest start size.
    EXPECT_FLOAT_EQ(inactive.GetPlayback().bounds.m_Max.z, 9.71f);
}

TEST(ParticleSystem, DeactivatingTheGameObjectClearsEveryParticle)
{
    ParticleTestObjects objects;
    ParticleSystem& system = objects.Make(true);
    for (int i = 0; i < 5; ++i)
    {
        system.EmitParticle(TestParticle(1, 1));
    }
    system.Play();
    ASSERT_EQ(system.GetParticleCount(), 5);
    // Takes effect within the call, with no frame in between. The particles are dropped, not kept
    // for a later activation, and needRestart is left set on the playback.
    system.GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(system.GetParticleCount(), 0);
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_TRUE(system.GetPlayback().needRestart);
    EXPECT_EQ(system.GetUpdateListIndex(), -1);
}

TEST(ParticleSystem, TheUpdateListMovesItsLastEntryIntoAFreedIndex)
{
    ParticleTestObjects objects;
    // The list outlives a single test. Releasing it first gives the three systems below the
    // indices 0, 1 and 2 and makes the capacity check speak for a list built anew.
    ParticleSystem::ReleaseUpdateList();
    ParticleSystem& a = objects.Make(true);
    ParticleSystem& b = objects.Make(true);
    ParticleSystem& c = objects.Make(true);
    dynamic_array<ParticleSystem*>& list = ParticleSystem::GetUpdateList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_GE(list.capacity(), size_t(ParticleSystem::kUpdateListCapacity));
    // Removal does not keep the order: [a, b, c] becomes [c, b]. The stored index of c has to
    // change from 2 to 0 along with it, or a later removal of c would hit the wrong slot.
    a.Pause();
    EXPECT_EQ(a.GetUpdateListIndex(), -1);
    EXPECT_EQ(list[0], &c);
    EXPECT_EQ(c.GetUpdateListIndex(), 0);
    EXPECT_EQ(b.GetUpdateListIndex(), 1);
    // The second call finds the system listed and adds nothing, so the list is [c, b, a]. A double
    // entry would have the system updated twice in a frame.
    a.AddToUpdateList();
    a.AddToUpdateList();
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(a.GetUpdateListIndex(), 2);
    // A destroyed system leaves the list.
    objects.Destroy(c);
    // c sat at index 0, so the last entry, a, moves there and the list ends as [a, b].
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], &a);
    EXPECT_EQ(a.GetUpdateListIndex(), 0);
}

TEST(ParticleSystem, AfterLoadReseedsAndPlaysOnAwakeOnlyWhenAsked)
{
    ParticleTestObjects objects;
    ParticleSystem& system = objects.Make(true);

    struct Case
    {
        const char* what;
        int32_t mode;
        bool playOnAwake;
        bool plays;
    };

    // Playing takes both the from-file mode and playOnAwake; each of the other rows lacks one of
    // the two. The reseed is expected in all four.
    const Case cases[] = {
        {"from a file", kAfterLoadFromFile, true, true},
        {"plain", kAfterLoadPlain, true, false},
        {"mode 16", 16, true, false},
        {"without play on awake", kAfterLoadFromFile, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A row may leave the system playing, so each one starts from a full halt; otherwise
        // IsPlaying could carry over from the row before.
        system.Stop();
        system.Clear(false);
        system.GetSettings().playOnAwake = c.playOnAwake;
        system.GetSettings().randomSeed = 1234;
        system.AfterLoad(c.mode);
        EXPECT_EQ(system.IsPlaying(), c.plays);
        // The first state word holds the seed as it was given, which lets the test read back which
        // seed a module received.
        EXPECT_EQ(system.GetInitialModule().random.GetState().x, 1234u);
        EXPECT_EQ(system.GetShapeModule().GetRandom().GetState().x, 1234u);
    }
    // Seed 0 takes a fresh seed from the counter at every reseed, the shape module its own.
    system.GetSettings().randomSeed = 0;
    system.AfterLoad(kAfterLoadPlain);
    // With counter value n for the initial module, the shape module gets n + 1 and the call to
    // NextParticleSeed below gets n + 2. That call draws a seed itself, so repeating it would give
    // a different number.
    const uint32_t initialSeed = system.GetInitialModule().random.GetState().x;
    const uint32_t shapeSeed = system.GetShapeModule().GetRandom().GetState().x;
    EXPECT_EQ(shapeSeed, initialSeed + 1);
    EXPECT_EQ(NextParticleSeed(), shapeSeed + 1);
    EXPECT_GT(initialSeed, 4919u);
}

TEST(ParticleSystem, ScriptPropertiesReadAndWriteTheirFields)
{
    ParticleTestObjects objects;
    ParticleSystem& system = objects.Make(false);
    ParticleSystemPlayback& playback = system.GetPlayback();

    // The flag is lowered before a setter so that a raise can be seen. Start size leaves it down,
    // while start speed and the emission switch raise it.
    playback.invalidateProcedural = false;
    system.SetStartSize(2.5f);
    EXPECT_FALSE(playback.invalidateProcedural);
    EXPECT_EQ(system.GetStartSize(), 2.5f);
    system.SetStartSpeed(4.0f);
    EXPECT_TRUE(playback.invalidateProcedural);
    // The quick curves carry the new scalar.
    system.GetInitialModule().startSpeed.SetState(kMinMaxCurve);
    EXPECT_FLOAT_EQ(system.GetInitialModule().startSpeed.Evaluate(0.5f, 0.5f), 4.0f);
    playback.invalidateProcedural = false;
    system.SetEnableEmission(false);
    EXPECT_FALSE(system.GetEnableEmission());
    EXPECT_TRUE(playback.invalidateProcedural);

    // The space is stored inverted in moveWithTransform: 1 is world space and clears it, 0 is
    // local space and sets it.
    system.SetSimulationSpace(1);
    EXPECT_FALSE(system.GetSettings().moveWithTransform);
    EXPECT_EQ(system.GetSimulationSpace(), 1);
    system.SetSimulationSpace(0);
    EXPECT_TRUE(system.GetSettings().moveWithTransform);

    // Bytes come out divided by 255: 255 gives 1, 51 gives 0.2 and 102 gives 0.4.
    system.GetInitialModule().startColor.maxColor = ColorRGBA32(255, 0, 51, 102);
    float color[4];
    system.GetStartColor(color);
    EXPECT_FLOAT_EQ(color[0], 1.0f);
    EXPECT_FLOAT_EQ(color[2], 0.2f);
    EXPECT_FLOAT_EQ(color[3], 0.4f);

    int32_t x = 0;
    int32_t y = 0;
    // While the UV module is disabled its tile counts are ignored and a single 1 by 1 tile is
    // reported; 4 and 2 only appear once it is enabled.
    system.GetUVModule().tilesX = 4;
    system.GetUVModule().tilesY = 2;
    system.GetTextureSheetTiles(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    system.GetUVModule().SetEnabled(true);
    system.GetTextureSheetTiles(x, y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 2);
}

TEST(ParticleSystem, SupportsProceduralOnlyWithClosedFormModules)
{
    ParticleTestObjects objects;
    ParticleSystem& system = objects.Make(false);
    EXPECT_TRUE(system.SupportsProcedural());

    // Nine keys at times 0, 1/9 up to 8/9. The last one lies short of 1, so the eight stretches
    // between keys and the tail up to 1 make nine, one more than the rows below allow.
    AnimationCurve nineSegments;
    for (int i = 0; i < 9; ++i)
    {
        nineSegments.InsertKey(Keyframe(float(i) / 9.0f, float(i)));
    }

    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture; the long curve is
        // handed in as an argument for that reason, and rows that do not need it leave it unnamed.
        void (*change)(ParticleSystem&, const AnimationCurve&);
    };

    const Case cases[] = {
        {"not looping",
         [](ParticleSystem& s, const AnimationCurve&)
         {
             s.GetSettings().looping = false;
         }},
        {"random lifetime",
         [](ParticleSystem& s, const AnimationCurve&)
         {
             s.GetInitialModule().startLifetime.SetState(kMinMaxTwoScalars);
         }},
        {"distance emission",
         [](ParticleSystem& s, const AnimationCurve&)
         {
             s.GetEmissionModule().type = kEmissionOverDistance;
         }},
        {"external forces",
         [](ParticleSystem& s, const AnimationCurve&)
         {
             s.GetExternalForcesModule().SetEnabled(true);
         }},
        {"clamp velocity",
         [](ParticleSystem& s, const AnimationCurve&)
         {
             s.GetClampVelocityModule().SetEnabled(true);
         }},
        {"rotation by speed",
         [](ParticleSystem& s, const AnimationCurve&)
         {
             s.GetRotationBySpeedModule().SetEnabled(true);
         }},
        {"collision",
         [](ParticleSystem& s, const AnimationCurve&)
         {
             s.GetCollisionModule().SetEnabled(true);
         }},
        {"sub-emitters",
         [](ParticleSystem& s, const AnimationCurve&)
         {
             s.GetSubModule().SetEnabled(true);
         }},
        {"rotation curve past eight segments",
         [](ParticleSystem& s, const AnimationCurve& curve)
         {
             s.GetRotationModule().SetEnabled(true);
             s.GetRotationModule().curve.EditMaxCurve() = curve;
         }},
        {"velocity curve past eight segments",
         [](ParticleSystem& s, const AnimationCurve& curve)
         {
             s.GetVelocityModule().SetEnabled(true);
             s.GetVelocityModule().y.EditMaxCurve() = curve;
         }},
        {"force randomised per frame",
         [](ParticleSystem& s, const AnimationCurve&)
         {
             s.GetForceModule().SetEnabled(true);
             s.GetForceModule().randomizePerFrame = true;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each row changes a system of its own. On a shared one the first change would already
        // rule the closed form out, and the later rows would pass without testing anything.
        ParticleSystem& changed = objects.Make(false);
        c.change(changed, nineSegments);
        EXPECT_FALSE(changed.SupportsProcedural());
    }

    // Enabled modules whose curves fit keep it.
    system.GetRotationModule().SetEnabled(true);
    system.GetVelocityModule().SetEnabled(true);
    system.GetForceModule().SetEnabled(true);
    system.GetSizeModule().SetEnabled(true);
    // A start lifetime read from a curve is accepted, whereas the random pick between two scalars
    // in the table is not.
    system.GetInitialModule().startLifetime.SetState(kMinMaxCurve);
    EXPECT_TRUE(system.SupportsProcedural());
}

TEST(ParticleSystem, ModuleSpaceTransformTurnsModuleVectorsIntoSimulationSpace)
{
    Matrix4x4f emitter;
    emitter.SetIdentity();
    emitter.Get(0, 3) = 5.0f;
    Matrix4x4f inverse;
    inverse.SetIdentity();
    inverse.Get(0, 3) = -5.0f;
    Matrix4x4f toSimulation;
    Matrix4x4f toModule;
    // With both flags set, module vectors are already in the space of the simulation: the call
    // returns false and the matrices carry no translation, whatever the emitter matrix holds.
    EXPECT_FALSE(ModuleSpaceTransforms(true, true, emitter, inverse, toSimulation, toModule));
    EXPECT_EQ(toSimulation.Get(0, 3), 0.0f);
    EXPECT_EQ(toModule.Get(0, 3), 0.0f);
    // When the flags differ the call returns true and hands out the emitter matrix and its
    // inverse. (true, false) leads from the emitter's frame to the world, so toSimulation moves by
    // +5 and toModule by -5; (false, true) swaps the two.
    EXPECT_TRUE(ModuleSpaceTransforms(true, false, emitter, inverse, toSimulation, toModule));
    EXPECT_EQ(toSimulation.Get(0, 3), 5.0f);
    EXPECT_EQ(toModule.Get(0, 3), -5.0f);
    EXPECT_TRUE(ModuleSpaceTransforms(false, true, emitter, inverse, toSimulation, toModule));
    EXPECT_EQ(toSimulation.Get(0, 3), -5.0f);
    EXPECT_EQ(toModule.Get(0, 3), 5.0f);
}

TEST(ParticleSystemDeathTest, ReadingParticlesWhileJobsMayRunAsserts)
{
    ParticleTestObjects objects;
    ParticleSystem& system = objects.Make(false);
    EXPECT_DEBUG_DEATH(
        {
            SetParticleJobsMayRun(true);
            system.GetParticles();
        },
        "particle jobs");
    // Where NDEBUG is defined the statement above runs in this process and not in a child that
    // dies, so the flag would stay raised for the tests that follow.
    SetParticleJobsMayRun(false);
}
