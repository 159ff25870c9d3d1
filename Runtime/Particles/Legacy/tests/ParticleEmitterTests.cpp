/*
 * Checks the frame update shared by the legacy emitters: how many particles a frame emits, what
 * lifetime they get, and which emitters are updated and in what order. Most tests set a frame
 * time, run UpdateAllEmitters and look at the particles and the emitter's state. The animator
 * slots are replaced by small functions that count or record calls, and no real animator removes
 * particles here, so counts change through emission or an explicit clear. File-level globals steer
 * the recording slot and have to be reset by the test that sets them.
 */
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Particles/Legacy/LegacyParticlesModule.h"
#include "Runtime/Particles/Legacy/tests/LegacyParticleTestSupport.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using ParticleEmitterTest = LegacyEmitterTest;

// Continuous emission with the rate fixed at `rate` and the lifetime at `energy`.
void SetRate(ParticleEmitter& emitter, float rate, float energy)
{
    // Equal minimum and maximum make the random draw come out at a known value. For a one-shot
    // emitter the rate is the number of particles in a burst.
    ParticleEmitterSettings& s = emitter.GetSettings();
    s.minEmission = rate;
    s.maxEmission = rate;
    s.minEnergy = energy;
    s.maxEnergy = energy;
}

// The game objects whose animator the animator slot was called with, in call order.
std::vector<Vorla::GameObject*> g_Visited;
// When set, the slot run for this game object deactivates (or destroys) that one.
Vorla::GameObject* g_Trigger = nullptr;
Vorla::GameObject* g_Victim = nullptr;
// Chooses between destroying the victim and deactivating it.
bool g_DestroyVictim = false;

// Stands in for the animator's update. The visit is recorded before anything else because the
// victim may be the trigger itself: once it is destroyed, the animator passed in must not be used
// again.
void RecordAnimator(Vorla::Component& animator, LegacyParticleArray&, ParticleEmitterState&, float)
{
    g_Visited.push_back(animator.GetGameObjectPtr());
    if (animator.GetGameObjectPtr() == g_Trigger && g_Victim != nullptr)
    {
        if (g_DestroyVictim)
        {
            DestroyGameObject(*g_Victim);
        }
        else
        {
            g_Victim->SetActive(false);
        }
        // Cleared so that the action happens once. A later pass does not repeat it or touch a
        // destroyed object, and a test has to set the victim again before each pass that needs
        // one.
        g_Victim = nullptr;
    }
}

// Adds the component that the animator slots are called with, and returns the game object so that
// a test can compare it with the recorded visits.
Vorla::GameObject& WithAnimator(ParticleEmitter& emitter)
{
    Vorla::GameObject& gameObject = *emitter.GetGameObjectPtr();
    AddComponentByName(gameObject, "ParticleAnimator", nullptr);
    return gameObject;
}

// The update list in walking order, up to 16 members.
std::vector<ParticleEmitter*> Listed()
{
    ParticleEmitter* members[16];
    const size_t count = ParticleEmitter::CollectUpdateList(members, 16);
    // The count is limited to the array's size, so the copy cannot run past it if a larger number
    // is returned.
    return std::vector<ParticleEmitter*>(members, members + std::min<size_t>(count, 16));
}
} // namespace

TEST_F(ParticleEmitterTest, EmissionTimingFollowsRateLifetimeAndCapacity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const char* what;
        bool oneShot;
        float minEmission;
        float maxEmission;
        float energy;
        float dt;
        std::vector<size_t> countsAfterEachUpdate;
    };

    // At rate 50 a frame of 0.016 s adds 0.8 of a particle. The running sum goes 0.8, 1.6, 1.4,
    // 1.2 with whole particles taken out each time, which gives totals of 0, 1, 2 and 3. The burst
    // stays at 20 because it does not fire again while its particles are there.
    const Case cases[] = {
        {"rate 50 carries its fractions", false, 50, 50, 3, 0.016f, {0, 1, 2, 3}},
        {"a burst waits for its particles", true, 20, 20, 3, 0.016f, {20, 20, 20}},
        {"the count stops at the limit", false, 20000, 20000, 3, 1.0f, {16250, 16250}},
        {"a not-a-number rate", false, nan, nan, 3, 0.016f, {0, 0}},
        {"a negative rate", false, -50, -50, 3, 0.5f, {0, 0}},
        {"a negative burst", true, -20, -20, 3, 0.016f, {0, 0}},
        {"a not-a-number capacity", false, 50, 50, nan, 0.5f, {0, 0}},
        {"a paused frame", false, 50, 50, 3, 0.00009f, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto& emitter = Make<EllipsoidParticleEmitter>(true);
        SetRate(emitter, c.minEmission, c.energy);
        emitter.GetSettings().minEmission = c.minEmission;
        emitter.GetSettings().maxEmission = c.maxEmission;
        emitter.GetSettings().m_OneShot = c.oneShot;
        SetDeltaTime(c.dt);
        for (size_t count : c.countsAfterEachUpdate)
        {
            ParticleEmitter::UpdateAllEmitters();
            EXPECT_EQ(emitter.GetParticles().size(), count);
        }
        // UpdateAllEmitters walks the whole list, so the emitter of a finished case is removed
        // before the next one runs.
        Destroy(emitter);
    }

    SetDeltaTime(0.016f);
    // Left at its default settings, which the numbers below show to be 50 particles a second: 0.8
    // is carried after one frame, then 1.6 emits one and carries 0.6.
    auto& continuous = Make<EllipsoidParticleEmitter>(true);
    ParticleEmitter::UpdateAllEmitters();
    EXPECT_NEAR(continuous.GetEmissionRemainder(), 0.8f, 1e-5f);
    ParticleEmitter::UpdateAllEmitters();
    EXPECT_NEAR(continuous.GetEmissionRemainder(), 0.6f, 1e-5f);
    // The steady state of rate x lifetime is reserved ahead; 150 + 0.99999994 rounds to 151 in float.
    EXPECT_EQ(continuous.GetParticles().capacity(), 151u);

    auto& burst = Make<EllipsoidParticleEmitter>(true);
    SetRate(burst, 20, 3);
    burst.GetSettings().m_OneShot = true;
    ParticleEmitter::UpdateAllEmitters();
    ASSERT_EQ(burst.GetParticles().size(), 20u);
    // Once all of them are gone (the animator's removal) the next burst fires.
    burst.GetParticles().resize_uninitialized(0);
    ParticleEmitter::UpdateAllEmitters();
    EXPECT_EQ(burst.GetParticles().size(), 20u);

    auto& crowded = Make<EllipsoidParticleEmitter>(true);
    SetRate(crowded, 20000, 3);
    SetDeltaTime(1.0f);
    ParticleEmitter::UpdateAllEmitters();
    // Rate times lifetime would be 60000, but it is held to the limit of 16250 first. Adding
    // 0.99999994 then rounds to 16251 in float.
    EXPECT_EQ(crowded.GetParticles().capacity(), 16251u);
    // Fewer settings later never shrink the storage.
    SetRate(crowded, 1, 1);
    // The particles are cleared first, so the small settings are met by an empty array and the
    // capacity alone shows whether storage was given back.
    crowded.ClearParticles();
    ParticleEmitter::UpdateAllEmitters();
    EXPECT_EQ(crowded.GetParticles().capacity(), 16251u);
}

TEST_F(ParticleEmitterTest, EnergyIsTheDrawClampedPlusTheFrame)
{
    // One-shot: a continuous emitter's capacity would be 0 for a negative lifetime.
    auto& emitter = Make<EllipsoidParticleEmitter>(true);
    // The drawn lifetime of -2 is raised to 0. The energy is then the frame time of 0.016 plus
    // 0.001, so even such a particle starts with some energy left.
    SetRate(emitter, 1, -2);
    emitter.GetSettings().m_OneShot = true;
    ParticleEmitter::UpdateAllEmitters();
    ASSERT_EQ(emitter.GetParticles().size(), 1u);
    EXPECT_EQ(emitter.GetParticles()[0].startEnergy, 0.0f);
    EXPECT_FLOAT_EQ(emitter.GetParticles()[0].energy, 0.016f + 0.001f);

    // Two generators with the same seed: the emitter draws from one, and the other predicts the
    // value. The frame time is passed in here as 0.5, independent of the one the fixture sets.
    XorshiftRand random(11);
    XorshiftRand expected(11);
    LegacyParticle particle;
    emitter.GetSettings().minEnergy = 1;
    emitter.GetSettings().maxEnergy = 4;
    emitter.InitParticleEnergy(particle, random, 0.5f);
    const float drawn = expected.Range(1, 4);
    EXPECT_EQ(particle.startEnergy, drawn);
    EXPECT_EQ(particle.energy, drawn + 0.5f + 0.001f);
    // Lifetimes are also limited from above: a draw of 1e30 becomes 1e20.
    emitter.GetSettings().maxEnergy = 1e30f;
    emitter.GetSettings().minEnergy = 1e30f;
    emitter.InitParticleEnergy(particle, random, 0.5f);
    EXPECT_EQ(particle.startEnergy, 1e20f);
}

TEST_F(ParticleEmitterTest, StateAndSlotsFollowTheSettings)
{
    int animatorCalls = 0;
    // A static can be used without a capture, so the lambda still converts to a plain function
    // pointer. The pointer is set anew on each run because the counter it refers to is a local.
    static int* calls = nullptr;
    calls = &animatorCalls;
    GetLegacyParticleSlots().UpdateAnimator = [](Vorla::Component&, LegacyParticleArray&, ParticleEmitterState&, float)
    {
        ++*calls;
    };
    auto& emitter = Make<EllipsoidParticleEmitter>(true);
    WithAnimator(emitter);
    SetRate(emitter, 100, 2);
    emitter.GetSettings().maxSize = 0.75f;
    // Set after SetRate, which would overwrite it. The state must then report the limit of 1e20
    // instead of this value.
    emitter.GetSettings().maxEnergy = 1e30f;
    emitter.GetSettings().m_SimulateInWorldspace = false;

    // A paused game (or a frame time that is not a number) updates nothing at all.
    for (float dt : {0.00009f, std::numeric_limits<float>::quiet_NaN()})
    {
        SetDeltaTime(dt);
        ParticleEmitter::UpdateAllEmitters();
    }
    EXPECT_EQ(animatorCalls, 0);
    EXPECT_FALSE(emitter.GetState().everEmitted);

    SetDeltaTime(0.02f);
    ParticleEmitter::UpdateAllEmitters();
    // A reference, so the later checks see the state as each update leaves it.
    const ParticleEmitterState& state = emitter.GetState();
    EXPECT_EQ(state.maxParticleSize, 0.75f);
    EXPECT_EQ(state.maxGrownParticleSize, 0.75f);
    EXPECT_EQ(state.maxEnergy, 1e20f);
    EXPECT_FALSE(state.worldSpace);
    EXPECT_TRUE(state.everEmitted && state.emitting);
    EXPECT_EQ(animatorCalls, 1);

    // Without emission the animator goes on; disabled, nothing runs.
    emitter.GetSettings().m_Emit = false;
    // The replaced slot removes nothing, so the count can stay the same only if no particle was
    // emitted.
    const size_t count = emitter.GetParticles().size();
    ParticleEmitter::UpdateAllEmitters();
    EXPECT_EQ(emitter.GetParticles().size(), count);
    EXPECT_FALSE(state.emitting);
    EXPECT_TRUE(state.everEmitted);
    EXPECT_EQ(animatorCalls, 2);
    emitter.GetSettings().m_Enabled = false;
    ParticleEmitter::UpdateAllEmitters();
    EXPECT_EQ(animatorCalls, 2);
    // Disabling the emitter skips its update but does not take it off the list; deactivating the
    // game object does, as the next test shows.
    EXPECT_TRUE(emitter.IsInUpdateList());

    // A one-shot emitter without particles whose animator is about to destroy the game object does
    // not fire again.
    emitter.GetSettings().m_Enabled = true;
    emitter.GetSettings().m_Emit = true;
    emitter.GetSettings().m_OneShot = true;
    emitter.ClearParticles();
    GetLegacyParticleSlots().ShouldAutodestruct = [](Vorla::Component&)
    {
        return true;
    };
    ParticleEmitter::UpdateAllEmitters();
    EXPECT_TRUE(emitter.GetParticles().empty());
    // The animator is still called in the update that holds back the burst.
    EXPECT_EQ(animatorCalls, 3);
    GetLegacyParticleSlots().ShouldAutodestruct = [](Vorla::Component&)
    {
        return false;
    };
    ParticleEmitter::UpdateAllEmitters();
    // Nothing but the slot's answer has changed, so the burst of 100 now fires.
    EXPECT_EQ(emitter.GetParticles().size(), 100u);
}

TEST_F(ParticleEmitterTest, TheListKeepsJoinOrderAndSurvivesLeavingDuringTheWalk)
{
    GetLegacyParticleSlots().UpdateAnimator = &RecordAnimator;
    g_Visited.clear();
    auto& a = Make<EllipsoidParticleEmitter>(true);
    auto& b = Make<EllipsoidParticleEmitter>(true);
    auto& c = Make<EllipsoidParticleEmitter>(true);
    Vorla::GameObject* objects[] = {&WithAnimator(a), &WithAnimator(b), &WithAnimator(c)};
    // Making an active emitter adds it to the list, so the order is that of creation.
    EXPECT_EQ(Listed(), (std::vector<ParticleEmitter*>{&a, &b, &c}));

    // An inactive game object leaves the list; back, it joins at the end.
    objects[1]->SetActive(false);
    EXPECT_EQ(Listed(), (std::vector<ParticleEmitter*>{&a, &c}));
    objects[1]->SetActive(true);
    EXPECT_EQ(Listed(), (std::vector<ParticleEmitter*>{&a, &c, &b}));
    ParticleEmitter::UpdateAllEmitters();
    EXPECT_EQ(g_Visited, (std::vector<Vorla::GameObject*>{objects[0], objects[2], objects[1]}));

    // The member after the current one leaves in its update: the walk does not reach it.
    g_Visited.clear();
    // The list is a, c, b at this point. The update of a deactivates c, the very next member, and
    // the walk must go on to b without visiting c.
    g_Trigger = objects[0];
    g_Victim = objects[2];
    ParticleEmitter::UpdateAllEmitters();
    EXPECT_EQ(g_Visited, (std::vector<Vorla::GameObject*>{objects[0], objects[1]}));
    EXPECT_EQ(Listed(), (std::vector<ParticleEmitter*>{&a, &b}));

    // Destroyed in the walk, likewise; and an emitter that destroys itself ends its own update.
    g_Visited.clear();
    // The list is now a, b. The update of a destroys b, so a is the single visit.
    g_Victim = objects[1];
    g_DestroyVictim = true;
    ParticleEmitter::UpdateAllEmitters();
    EXPECT_EQ(g_Visited, (std::vector<Vorla::GameObject*>{objects[0]}));
    // Trigger and victim are now the same object: a is destroyed from within its own animator
    // call, and the list ends up empty.
    g_Victim = objects[0];
    ParticleEmitter::UpdateAllEmitters();
    EXPECT_TRUE(Listed().empty());
    // Reset for later tests, since the trigger still holds the address of a destroyed object. The
    // victim was already cleared by RecordAnimator.
    g_Trigger = nullptr;
    g_DestroyVictim = false;
}

TEST_F(ParticleEmitterTest, AOneShotEmitterRejoinsEmptyAfterReactivation)
{
    auto& continuous = Make<EllipsoidParticleEmitter>(true);
    auto& burst = Make<EllipsoidParticleEmitter>(true);
    SetRate(continuous, 500, 3);
    SetRate(burst, 20, 3);
    burst.GetSettings().m_OneShot = true;
    ParticleEmitter::UpdateAllEmitters();
    // 500 a second for 0.016 s gives 8 particles.
    ASSERT_EQ(continuous.GetParticles().size(), 8u);
    ASSERT_EQ(burst.GetParticles().size(), 20u);

    for (ParticleEmitter* emitter : {&continuous, &burst})
    {
        emitter->GetGameObjectPtr()->SetActive(false);
        EXPECT_FALSE(emitter->IsInUpdateList());
        // Leaving the list forgets that the emitter has emitted, though its particles are kept.
        EXPECT_FALSE(emitter->GetState().everEmitted);
    }
    // Inactive, the particles stay and are not updated.
    ParticleEmitter::UpdateAllEmitters();
    EXPECT_EQ(continuous.GetParticles().size(), 8u);
    EXPECT_EQ(burst.GetParticles().size(), 20u);
    for (ParticleEmitter* emitter : {&continuous, &burst})
    {
        emitter->GetGameObjectPtr()->SetActive(true);
        EXPECT_TRUE(emitter->IsInUpdateList());
    }
    EXPECT_EQ(continuous.GetParticles().size(), 8u);
    // The one-shot emitter drops its old burst on rejoining. Left in place, those 20 particles
    // would hold back the next burst; the continuous emitter has no such wait and keeps its 8.
    EXPECT_TRUE(burst.GetParticles().empty());
}

TEST_F(ParticleEmitterTest, AMovingWorldSpaceEmitterSpreadsAlongItsPath)
{
    struct Case
    {
        const char* what;
        bool worldSpace;
        float inherited;
    };

    // The emitter moves 1 unit in a frame of 0.016 s, and a particle takes on 0.05 of that speed:
    // 0.05 / 0.016 = 3.125. In local space the move gives it no velocity.
    const Case cases[] = {{"world space", true, 0.05f / 0.016f}, {"local space", false, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto& emitter = Make<EllipsoidParticleEmitter>(true);
        // An ellipsoid of no size adds no offset, so a particle's position shows just where along
        // the path it was emitted.
        emitter.m_Ellipsoid = Vector3f(0, 0, 0);
        emitter.GetSettings().m_SimulateInWorldspace = c.worldSpace;
        SetRate(emitter, 1000, 10);
        ParticleEmitter::UpdateAllEmitters();
        const size_t first = emitter.GetParticles().size();
        // The expected number is 1000 * 0.016 = 16; 15 leaves room for a fraction lost to
        // rounding.
        ASSERT_GE(first, 15u);
        TransformOf(emitter).SetPosition(Vector3f(1, 0, 0));
        ParticleEmitter::UpdateAllEmitters();
        ASSERT_GT(emitter.GetParticles().size(), first);
        // Both start outside the possible range on the wrong side, so the first particle replaces
        // them.
        float low = 10.0f;
        float high = -10.0f;
        // The particles of the first frame were emitted before the move and are skipped.
        for (size_t i = first; i < emitter.GetParticles().size(); ++i)
        {
            const LegacyParticle& particle = emitter.GetParticles()[i];
            EXPECT_NEAR(particle.velocity.x, c.inherited, 1e-4f);
            EXPECT_EQ(particle.velocity.y, 0.0f);
            low = std::min(low, particle.position.x);
            high = std::max(high, particle.position.x);
        }
        if (c.worldSpace)
        {
            EXPECT_LT(low, 0.3f);
            EXPECT_GT(high, 0.7f);
            // A particle emitted at the end of the path can also have moved for up to one frame by
            // its own velocity: 1 + 3.125 * 0.016 = 1.05.
            EXPECT_LE(high, 1.0f + c.inherited * 0.016f + 1e-5f);
            EXPECT_GE(low, 0.0f);
        }
        else
        {
            EXPECT_EQ(low, 0.0f);
            EXPECT_EQ(high, 0.0f);
        }
        Destroy(emitter);
    }
}

TEST_F(ParticleEmitterTest, ASceneLoadReseedsTheGeneratorsBeforeItsEmitterUpdate)
{
    InitializeLegacyParticles();
    EXPECT_EQ(GetPlayerLoopHooks().legacyParticlesUpdate, &ParticleEmitter::UpdateAllEmitters);

    // Static so that the lambdas below can reach it without a capture, and cleared because it
    // would keep its contents if the test ran again.
    static std::vector<std::string> order;
    order.clear();
    const auto loaded = []
    {
        order.push_back("loaded");
    };
    const auto integrated = []
    {
        order.push_back("integrated");
    };
    GetGlobalCallbacks().didLoadScene.Register(loaded);
    GetGlobalCallbacks().didIntegrateScene.Register(integrated);

    auto& emitter = Make<EllipsoidParticleEmitter>(true);
    ParticleEmitterSettings& s = emitter.GetSettings();
    // A one-shot emitter does not fire again while its particles remain, so what is checked at the
    // end is the first burst, fired by the update during the load.
    s.m_OneShot = true;
    s.minEmission = 10;
    s.maxEmission = 30;
    s.minEnergy = 1;
    s.maxEnergy = 5;
    // Keeps the emitter alive through the level load, which would otherwise destroy it with the
    // old scene.
    DontDestroyOnLoad(*emitter.GetGameObjectPtr());
    // Draws before the load must not matter.
    for (int i = 0; i < 7; ++i)
    {
        // Both generators are moved on from their seeds. If the load did not reseed them before
        // its update, the burst would come from the eighth draws and miss the values predicted
        // below.
        ParticleEmitter::GetRandom().Get();
        EllipsoidParticleEmitter::GetRandom().Get();
    }

    LoadedObjectQueue queue(kMemBaseObject);
    CaptureReports([&] { PlayerLoadLevel(1, "level1", queue); });
    GetGlobalCallbacks().didLoadScene.Unregister(loaded);
    GetGlobalCallbacks().didIntegrateScene.Unregister(integrated);
    // The emitter update is taken off the callback list too, so scene loads in later tests do not
    // run it.
    GetGlobalCallbacks().didIntegrateScene.Unregister(&ParticleEmitter::UpdateAllEmitters);

    // The re-seeding (list 0) comes before the load's emitter update (list 5).
    EXPECT_EQ(order, (std::vector<std::string>{"loaded", "integrated"}));
    // The burst size and the lifetimes come from separate generators, seeded 5 and 3, so each
    // prediction is the first draw of its own sequence.
    XorshiftRand rates(5);
    XorshiftRand lifetimes(3);
    const float rate = rates.Range(10, 30);
    // The burst size is rounded to the nearest whole number: a draw of 17.6 would give 18
    // particles.
    ASSERT_EQ(emitter.GetParticles().size(), size_t(rate + 0.5f));
    EXPECT_EQ(emitter.GetParticles()[0].startEnergy, lifetimes.Range(1, 5));
}
