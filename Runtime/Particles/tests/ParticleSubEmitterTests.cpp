/*
 * Checks how a parent system spawns particles into other systems when its own particles are born
 * or die. Helpers build a parent that emits nothing by itself and long-lived children, link them
 * by slot, and run one update as prepare, run and finish. Preparing takes snapshots of the
 * children, running uses them, and finishing drops them again. Spawns made directly wait in the
 * child's staging set, while those of a threaded update are buffered as records and end up in its
 * live set, so many tests count both sets.
 */
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/tests/ParticleTestSupport.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Emits nothing by itself; its particles are added by the test.
ParticleSystem& QuietParent(ParticleTestObjects& objects)
{
    ParticleSystem& system = objects.Make(true);
    system.GetEmissionModule().SetEnabled(false);
    system.GetShapeModule().SetEnabled(false);
    system.GetSettings().randomSeed = 3;
    // The module has to be on, since a disabled one builds no snapshots and the parent would then
    // spawn nothing.
    system.GetSubModule().SetEnabled(true);
    system.AfterLoad(kAfterLoadPlain);
    return system;
}

// Not playing, long-lived particles, no shape; emits only what its emission settings give a parent.
ParticleSystem& Child(ParticleTestObjects& objects)
{
    ParticleSystem& system = objects.Make(true);
    // Leaves the child empty and not playing, so a later IsPlaying or particle count shows only
    // what the parent's update did.
    system.Stop();
    system.Clear(false);
    system.GetShapeModule().SetEnabled(false);
    // Far longer than the 3 s the longest test covers, so no spawned particle dies and the
    // particle count equals the number of births.
    system.GetInitialModule().startLifetime.SetScalar(50.0f);
    system.GetInitialModule().maxNumParticles = 5000;
    system.GetEmissionModule().rate.SetScalar(0.0f);
    system.GetSettings().randomSeed = 4;
    system.AfterLoad(kAfterLoadPlain);
    return system;
}

// Uses burst slot 0 and sets the count in use to 1, so a second call replaces the burst instead of
// adding one.
void SetBurst(ParticleSystem& system, float time, uint16_t count)
{
    EmissionModule& emission = system.GetEmissionModule();
    emission.burstCount = 1;
    emission.burstTimes[0] = time;
    emission.burstCounts[0] = count;
}

// A null child empties the slot. The slot holds a reference by instance ID, not a pointer, so it
// can outlive the child it names.
void Name(ParticleSystem& parent, int kind, int slot, ParticleSystem* child)
{
    parent.GetSubModule().emitters[kind][slot] =
        child != nullptr ? PPtr<ParticleSystem>(child->GetInstanceID()) : PPtr<ParticleSystem>();
}

// One update of the parent as the update module or a fast-forward runs it.
void Update(ParticleSystem& system, float dt, bool threaded)
{
    // The flag selects buffered spawns and must be set before the update runs. It is cleared again
    // before FinishUpdate, which therefore runs as unthreaded work in both modes.
    system.GetPlayback().threadedUpdate = threaded;
    system.PrepareUpdate(dt);
    system.RunUpdate(system.GetParticles(), false, false, 0, dt);
    system.GetPlayback().threadedUpdate = false;
    system.FinishUpdate();
}

// Direct spawns stay in the staging set until MergeStaging, so the live set alone would miss them.
size_t AllParticles(ParticleSystem& system)
{
    return system.GetParticles().GetCount() + system.GetStagingParticles().GetCount();
}
} // namespace

TEST(SubModule, ListsPackTheResolvedReferencesOfEachKind)
{
    ParticleTestObjects objects;
    ParticleSystem& parent = QuietParent(objects);
    ParticleSystem& a = Child(objects);
    ParticleSystem& b = Child(objects);
    ParticleSystem& gone = Child(objects);
    Name(parent, kSubEmitterBirth, 1, &a);
    Name(parent, kSubEmitterDeath, 0, &gone);
    Name(parent, kSubEmitterDeath, 1, &b);
    // Destroyed after it was named, so death slot 0 holds a reference that no longer resolves. The
    // list has to skip it and move the system of slot 1 to index 0.
    objects.Destroy(gone);

    ParticleSystem* births[SubModule::kSlotsPerKind];
    EXPECT_EQ(parent.GetSubModule().GetBirthEmitters(births), 1);
    EXPECT_EQ(births[0], &a);
    // The array was not initialised here, so the null after the last entry has to come from the
    // call itself.
    EXPECT_EQ(births[1], nullptr);
    ParticleSystem* deaths[SubModule::kSlotsPerKind];
    EXPECT_EQ(parent.GetSubModule().GetDeathEmitters(deaths), 1);
    EXPECT_EQ(deaths[0], &b);
    ParticleSystem* all[3 * SubModule::kSlotsPerKind];
    EXPECT_EQ(parent.GetSubModule().GetAllSubEmitters(all), 2);
    // Births come before deaths in the joint list, whatever slot each one was named in.
    EXPECT_EQ(all[0], &a);
    EXPECT_EQ(all[1], &b);
    EXPECT_EQ(parent.GetSubModule().CountSubEmitters(kSubEmitterBirth), 1);
    EXPECT_EQ(parent.GetSubModule().CountSubEmitters(kSubEmitterCollision), 0);
    // Kinds run from 0 to 2; a value outside that range counts as having no emitters instead of
    // reading past the table.
    EXPECT_EQ(parent.GetSubModule().CountSubEmitters(3), 0);
    EXPECT_EQ(parent.GetSubModule().CountSubEmitters(-1), 0);

    // The snapshots follow the lists and mark the children.
    EXPECT_EQ(parent.BuildSubEmitterSnapshots(), 2);
    EXPECT_EQ(parent.GetPlayback().SubEmitterSnapshots(kSubEmitterDeath).size(), 1u);
    // Building the snapshots also changes the child: it is marked as a sub-emitter, stops emitting
    // on its own and can no longer use the closed form.
    EXPECT_TRUE(b.GetPlayback().isSubEmitter);
    EXPECT_TRUE(b.GetPlayback().stopEmitting);
    EXPECT_FALSE(b.IsProcedural());
    parent.GetSubModule().SetEnabled(false);
    EXPECT_EQ(parent.BuildSubEmitterSnapshots(), 0);
}

// The snapshots reuse their storage from update to update, so each rebuild must show the children as
// they are now: a child that moves to another kind or changes its emission is never seen as before.
TEST(SubModule, SnapshotsFollowTheChildrenAtEveryRebuild)
{
    ParticleTestObjects objects;
    ParticleSystem& parent = QuietParent(objects);
    ParticleSystem& a = Child(objects);
    ParticleSystem& b = Child(objects);
    a.GetSettings().startDelay = 0.5f;
    a.GetSettings().looping = false;
    a.GetSettings().lengthInSec = 3.0f;
    SetBurst(a, 0.25f, 7);
    Name(parent, kSubEmitterBirth, 0, &a);
    Name(parent, kSubEmitterBirth, 1, &b);
    Name(parent, kSubEmitterDeath, 0, &b);
    // Entries are made per slot, not per system, so the child named for both birth and death
    // counts twice: two births and one death make 3.
    ASSERT_EQ(parent.BuildSubEmitterSnapshots(), 3);
    const ParticleSystemPlayback& playback = parent.GetPlayback();
    ASSERT_EQ(playback.SubEmitterSnapshots(kSubEmitterBirth).size(), 2u);
    EXPECT_EQ(playback.SubEmitterSnapshots(kSubEmitterBirth)[0].system, &a);
    EXPECT_EQ(playback.SubEmitterSnapshots(kSubEmitterBirth)[0].startDelay, 0.5f);
    EXPECT_EQ(playback.SubEmitterSnapshots(kSubEmitterBirth)[0].duration, 3.0f);
    EXPECT_EQ(playback.SubEmitterSnapshots(kSubEmitterBirth)[0].emission.burstCounts[0], 7);
    EXPECT_EQ(playback.SubEmitterSnapshots(kSubEmitterDeath)[0].system, &b);

    // A was a birth emitter and is now the only death emitter; its rate became a curve of five keys,
    // more than the entry it is copied over held.
    a.GetEmissionModule().burstCounts[0] = 9;
    MinMaxCurve& rate = a.GetEmissionModule().rate;
    const Keyframe keys[5] = {Keyframe(0.0f, 1.0f), Keyframe(0.25f, 4.0f), Keyframe(0.5f, 2.0f), Keyframe(0.75f, 8.0f),
                              Keyframe(1.0f, 3.0f)};
    rate.EditMaxCurve().Assign(keys, 5);
    rate.SetScalar(10.0f);
    rate.SetState(kMinMaxCurve);
    Name(parent, kSubEmitterBirth, 0, nullptr);
    Name(parent, kSubEmitterBirth, 1, nullptr);
    Name(parent, kSubEmitterDeath, 0, &a);
    ASSERT_EQ(parent.BuildSubEmitterSnapshots(), 1);
    EXPECT_TRUE(playback.SubEmitterSnapshots(kSubEmitterBirth).empty());
    EXPECT_TRUE(playback.SubEmitterSnapshots(kSubEmitterCollision).empty());
    ASSERT_EQ(playback.SubEmitterSnapshots(kSubEmitterDeath).size(), 1u);
    const SubEmitterSnapshot& death = playback.SubEmitterSnapshots(kSubEmitterDeath)[0];
    EXPECT_EQ(death.system, &a);
    // A death entry leaves delay, lifetime and duration at 0, although this child has a delay of
    // 0.5 and a length of 3. Values kept from its earlier birth entry would fail here.
    EXPECT_EQ(death.startDelay, 0.0f);
    EXPECT_EQ(death.startLifetime, 0.0f);
    EXPECT_EQ(death.duration, 0.0f);
    EXPECT_EQ(death.emission.burstCounts[0], 9);
    EXPECT_EQ(death.emission.rate.GetMaxCurve().GetKeyCount(), 5);
    // The times fall between keys, in the first, second and last segments of the curve, so a key
    // that was lost or left over in the copy would change a value.
    for (const float t : {0.1f, 0.4f, 0.8f})
    {
        EXPECT_EQ(death.emission.rate.Evaluate(t, 0.5f), rate.Evaluate(t, 0.5f));
    }

    // Outside an update there are none, and a disabled module builds none.
    parent.FinishUpdate();
    EXPECT_TRUE(playback.SubEmitterSnapshots(kSubEmitterDeath).empty());
    parent.GetSubModule().SetEnabled(false);
    EXPECT_EQ(parent.BuildSubEmitterSnapshots(), 0);
    EXPECT_TRUE(playback.SubEmitterSnapshots(kSubEmitterDeath).empty());
}

TEST(SubEmitters, ADeathEmitsTheChildsBurstsAtTimeZero)
{
    struct Case
    {
        const char* name;
        float burstTime;
        size_t perDeath;
    };

    // A death is one moment at time 0 of the child's emission. A burst at 0 fires for it, while
    // one at 0.5 is never reached.
    const Case cases[] = {{"burst at 0", 0.0f, 5}, {"burst at 0.5", 0.5f, 0}};
    for (const Case& c : cases)
    {
        for (const bool threaded : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (threaded ? " threaded" : " direct"));
            ParticleTestObjects objects;
            ParticleSystem& parent = QuietParent(objects);
            ParticleSystem& child = Child(objects);
            SetBurst(child, c.burstTime, 5);
            Name(parent, kSubEmitterDeath, 0, &child);
            // Two particles have 0.05 s left and die within the 0.1 s update; the third lives on.
            // With five per death the child gets 2 * 5 = 10.
            parent.EmitParticle(TestParticle(0.05f, 1.0f));
            parent.EmitParticle(TestParticle(0.05f, 1.0f));
            parent.EmitParticle(TestParticle(10.0f, 10.0f));
            ASSERT_FALSE(child.IsPlaying());

            Update(parent, 0.1f, threaded);
            EXPECT_EQ(parent.GetParticleCount(), 1);
            EXPECT_EQ(AllParticles(child), 2 * c.perDeath);
            // A direct spawn lands in the staging set, a buffered one in the live set.
            EXPECT_EQ(child.GetParticles().GetCount(), threaded ? 2 * c.perDeath : 0u);
            // An empty child that receives particles plays without emitting on its own.
            EXPECT_EQ(child.IsPlaying(), c.perDeath > 0);
            EXPECT_TRUE(child.GetPlayback().stopEmitting);
            EXPECT_EQ(child.GetUpdateListIndex() >= 0, c.perDeath > 0);
            // Nothing is kept past the update.
            EXPECT_TRUE(parent.GetPlayback().spawnRecords.empty());
            EXPECT_TRUE(parent.GetPlayback().SubEmitterSnapshots(kSubEmitterDeath).empty());
        }
    }
}

TEST(SubEmitters, DirectSpawnsIntoANearlyFullChildStopAtItsLimit)
{
    ParticleTestObjects objects;
    ParticleSystem& parent = QuietParent(objects);
    ParticleSystem& child = Child(objects);
    child.GetInitialModule().maxNumParticles = 8;
    SetBurst(child, 0.0f, 5);
    Name(parent, kSubEmitterDeath, 0, &child);
    // Six live particles under a limit of 8 leave room for two of the burst's five.
    for (int i = 0; i < 6; ++i)
    {
        child.EmitParticle(TestParticle(10.0f, 10.0f));
    }
    parent.EmitParticle(TestParticle(0.05f, 1.0f));
    Update(parent, 0.1f, false);
    // Five wait in the staging set beside six live ones; only two fit.
    ASSERT_EQ(child.GetStagingParticles().GetCount(), 5u);
    // The staging set took all five, so the limit is applied here: 6 + 5 = 11 is cut to 8 and the
    // staging set is emptied.
    child.MergeStaging();
    EXPECT_EQ(child.GetParticleCount(), 8);
    EXPECT_EQ(child.GetStagingParticles().GetCount(), 0u);
}

// A spawn into a child with no room births nothing and leaves the child's particles as they were;
// a child whose limit is 0 is still set playing, as one that receives particles is.
TEST(SubEmitters, SpawnsIntoAFullChildAddNothing)
{
    struct Case
    {
        const char* name;
        int32_t limit;
        bool threaded;
    };

    const Case cases[] = {
        {"full live set, buffered", 3, true}, {"limit 0, direct", 0, false}, {"limit 0, buffered", 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleTestObjects objects;
        ParticleSystem& parent = QuietParent(objects);
        ParticleSystem& child = Child(objects);
        SetBurst(child, 0.0f, 5);
        Name(parent, kSubEmitterDeath, 0, &child);
        // Filled before the limit is lowered, so that the child holds exactly as many particles as
        // its limit. With a limit of 0 nothing is added and the child is empty.
        for (int32_t i = 0; i < c.limit; ++i)
        {
            child.EmitParticle(TestParticle(10.0f, 10.0f));
        }
        child.GetInitialModule().maxNumParticles = c.limit;
        // Paused, so that IsPlaying afterwards tells whether the spawn started the child. Only the
        // empty one, with limit 0, is started; the one holding three particles stays paused.
        child.Pause();
        // A copy is needed, because the arrays compared later are the child's own. Equal lifetimes
        // show that no particle was replaced or aged.
        std::vector<float> lifetimes(child.GetParticles().lifetime.Data(),
                                     child.GetParticles().lifetime.Data() + child.GetParticles().GetCount());
        parent.EmitParticle(TestParticle(0.05f, 1.0f));
        Update(parent, 0.1f, c.threaded);
        EXPECT_EQ(AllParticles(child), size_t(c.limit));
        const ParticleArrays& live = child.GetParticles();
        EXPECT_EQ(std::vector<float>(live.lifetime.Data(), live.lifetime.Data() + live.GetCount()), lifetimes);
        EXPECT_EQ(child.IsPlaying(), c.limit == 0);
    }
}

TEST(SubEmitters, BirthEmissionFollowsTheChildsDelayAndDuration)
{
    struct Case
    {
        const char* name;
        bool looping;
        // Without looping this is the delay of 0.5 plus the length of 1. With looping, emission
        // lasts as long as the parent particle, whose last update starts at age 2.9.
        float lastEmittingAge; // ages at the start of the update
    };

    const Case cases[] = {{"one second after the delay", false, 1.5f}, {"looping", true, 2.9f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleTestObjects objects;
        ParticleSystem& parent = QuietParent(objects);
        ParticleSystem& child = Child(objects);
        child.GetEmissionModule().rate.SetScalar(100.0f);
        child.GetSettings().startDelay = 0.5f;
        child.GetSettings().lengthInSec = 1.0f;
        child.GetSettings().looping = c.looping;
        Name(parent, kSubEmitterBirth, 0, &child);
        // A life of 3 s is covered by the 30 updates of 0.1 s, so the loop sees the particle from
        // birth to death.
        parent.EmitParticle(TestParticle(3.0f, 3.0f));

        size_t before = 0;
        for (int update = 0; update < 30; ++update)
        {
            const float age = 0.1f * float(update);
            Update(parent, 0.1f, false);
            const size_t now = AllParticles(child);
            // Ages close to a border are left unchecked, since rounding may put them on either
            // side. Without looping, 0.4 must add nothing, 0.5 is skipped, 0.6 must add, 1.5 is
            // skipped and 1.6 must add nothing.
            if (age < 0.45f || age > c.lastEmittingAge + 0.05f)
            {
                EXPECT_EQ(now, before) << "age " << age;
            }
            else if (age > 0.55f && age < c.lastEmittingAge - 0.05f)
            {
                EXPECT_GT(now, before) << "age " << age;
            }
            before = now;
        }
        // Looping emits from 0.5 to 3.0, which is 2.5 s or 250 particles at 100 per second;
        // otherwise it is 1 s or 100.
        const float window = (c.looping ? 2.5f : 1.0f) * 100.0f;
        EXPECT_NEAR(float(before), window, 3.0f);
    }
}

TEST(SubEmitters, ChildrenAreEmittedFacingTheParentsMotion)
{
    struct Case
    {
        Vector3f velocity;
        Vector3f forward;
        Vector3f up;
    };

    // Motion along x takes z as its up axis, while a particle at rest has no direction and keeps
    // the unrotated axes.
    const Case cases[] = {
        {Vector3f(0, 0, 3), Vector3f(0, 0, 1), Vector3f(0, 1, 0)},
        {Vector3f(2, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)},
        {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetTR(Vector3f(0, 0, 0), SubEmitterEmissionRotation(c.velocity));
        const Vector3f forward = m.MultiplyVector3(Vector3f(0, 0, 1));
        const Vector3f up = m.MultiplyVector3(Vector3f(0, 1, 0));
        EXPECT_NEAR(Magnitude(forward - c.forward), 0.0f, 1e-5f);
        EXPECT_NEAR(Magnitude(up - c.up), 0.0f, 1e-5f);
    }

    // A world-space child without shape sends its particles along the parent particle's motion.
    ParticleTestObjects objects;
    ParticleSystem& parent = QuietParent(objects);
    ParticleSystem& child = Child(objects);
    child.GetSettings().moveWithTransform = false;
    child.GetInitialModule().startSpeed.SetScalar(1.0f);
    SetBurst(child, 0.0f, 1);
    Name(parent, kSubEmitterDeath, 0, &child);
    ParticleRecord moving = TestParticle(0.01f, 1.0f);
    moving.m_Velocity = Vector3f(4, 0, 0);
    // Parent and child both simulate in world space, so the velocities can be compared without any
    // transform between them.
    parent.GetSettings().moveWithTransform = false;
    parent.EmitParticle(moving);
    Update(parent, 0.02f, false);
    ASSERT_EQ(child.GetStagingParticles().GetCount(), 1u);
    const Vector3f v = child.GetStagingParticles().velocity[0];
    // The parent particle moves at 4 but the child's at its own start speed of 1: the motion gives
    // the direction, not the speed.
    EXPECT_NEAR(v.x, 1.0f, 1e-4f);
    EXPECT_NEAR(v.y, 0.0f, 1e-4f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);
}

TEST(SubEmitters, TheSpawnBufferIsCappedAndTheFirstDropWarnsOnce)
{
    // The capacity is particles times emitters, at most 1024: 2000 * 3 is capped, 10 * 3 = 30 is
    // not. The largest 64-bit count must reach the cap too, although its product with 2 would
    // overflow.
    EXPECT_EQ(ParticleSystem::SpawnBufferCapacity(2000, 3), 1024);
    EXPECT_EQ(ParticleSystem::SpawnBufferCapacity(10, 3), 30);
    EXPECT_EQ(ParticleSystem::SpawnBufferCapacity(INT64_MAX, 2), 1024);
    EXPECT_EQ(ParticleSystem::SpawnBufferCapacity(10, 0), 0);

    ParticleTestObjects objects;
    ParticleSystem& parent = QuietParent(objects);
    // The parent has to hold a whole wave of 1100 particles, or too few deaths would follow to
    // fill the buffer.
    parent.GetInitialModule().maxNumParticles = 5000;
    parent.GetGameObjectPtr()->SetName("Sparks");
    ParticleSystem& child = Child(objects);
    SetBurst(child, 0.0f, 1);
    Name(parent, kSubEmitterDeath, 0, &child);
    const auto dyingWave = [&parent]
    {
        for (int i = 0; i < 1100; ++i)
        {
            parent.EmitParticle(TestParticle(0.01f, 1.0f));
        }
    };
    const std::string text = "Particle system 'Sparks' emitted more sub-emitter spawns";
    dyingWave();
    std::string reports = CaptureReports([&parent] { Update(parent, 0.02f, true); });
    EXPECT_EQ(CountOccurrences(reports, text), 1u) << reports;
    // Of 1100 deaths with one spawn each, 1024 fit the buffer and 76 are dropped. The second wave
    // drops as many without a new warning and brings the child to 2048.
    EXPECT_EQ(child.GetParticles().GetCount(), 1024u);
    dyingWave();
    reports = CaptureReports([&parent] { Update(parent, 0.02f, true); });
    EXPECT_EQ(CountOccurrences(reports, text), 0u) << reports;
    EXPECT_EQ(child.GetParticles().GetCount(), 2048u);
}

TEST(SubEmitters, ASystemThatIsItsOwnDeathEmitterStops)
{
    ParticleTestObjects objects;
    ParticleSystem& parent = QuietParent(objects);
    // Its rate particles die within their first partial step, each death emitting more.
    parent.GetEmissionModule().SetEnabled(true);
    // In one update of 0.02 s this rate asks for 2000 particles, each living only 0.00001 s, and
    // both death slots point back at the system itself.
    parent.GetEmissionModule().rate.SetScalar(100000.0f);
    parent.GetInitialModule().startLifetime.SetScalar(0.00001f);
    Name(parent, kSubEmitterDeath, 0, &parent);
    Name(parent, kSubEmitterDeath, 1, &parent);
    parent.EmitParticle(TestParticle(0.01f, 1.0f));
    // Returning from this call is the main check, since deaths that spawn more deaths could go on
    // without end. The count below only needs to respect the limit.
    Update(parent, 0.02f, false);
    EXPECT_LE(AllParticles(parent), size_t(parent.GetInitialModule().maxNumParticles));
}
