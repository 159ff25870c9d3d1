#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Particles/Legacy/LegacyParticlesModule.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/tests/LegacyParticleTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
class ParticleAnimatorTest : public LegacyEmitterTest
{
protected:
    // An animator beside a still emitter that emits nothing by itself.
    ParticleAnimator& MakeAnimator()
    {
        auto& emitter = Make<EllipsoidParticleEmitter>(true);
        emitter.GetSettings().m_Emit = false;
        return AddTo<ParticleAnimator>(emitter);
    }

    static LegacyParticle Particle(float energy, float startEnergy, float size = 1.0f)
    {
        LegacyParticle particle;
        particle.energy = energy;
        particle.startEnergy = startEnergy;
        particle.size = size;
        return particle;
    }

    static ParticleEmitterState WorldState()
    {
        ParticleEmitterState state;
        state.worldSpace = true;
        return state;
    }
};
} // namespace

TEST_F(ParticleAnimatorTest, DampingAndGrowthAreTheSameAtEveryFrameRate)
{
    struct Case
    {
        float sizeGrow;
        float size;         // after one second
        float grownMaxSize; // with "maxSize" 0.5 and "maxEnergy" 3
    };

    const Case cases[] = {{1.0f, 2.0f, 4.0f}, {-0.5f, 0.5f, 0.5f}, {0.0f, 1.0f, 0.5f}};
    for (const Case& c : cases)
    {
        for (int fps : {30, 60, 120})
        {
            SCOPED_TRACE(testing::Message() << "sizeGrow " << c.sizeGrow << " at " << fps << " fps");
            ParticleAnimator& animator = MakeAnimator();
            animator.GetSettings().damping = 0.5f;
            animator.GetSettings().sizeGrow = c.sizeGrow;
            LegacyParticleArray particles(kMemParticles);
            LegacyParticle particle = Particle(100.0f, 100.0f);
            particle.velocity = Vector3f(2.0f, 0.0f, -4.0f);
            particles.push_back(particle);
            ParticleEmitterState state = WorldState();
            state.maxParticleSize = 0.5f;
            state.maxEnergy = 3.0f;
            const float dt = 1.0f / float(fps);
            for (int frame = 0; frame < fps; ++frame)
            {
                animator.UpdateAnimator(particles, state, dt);
            }
            ASSERT_EQ(particles.size(), 1u);
            EXPECT_NEAR(particles[0].velocity.x, 1.0f, 1e-4f);
            EXPECT_NEAR(particles[0].velocity.z, -2.0f, 1e-4f);
            EXPECT_NEAR(particles[0].size, c.size, 1e-4f);
            EXPECT_FLOAT_EQ(state.maxGrownParticleSize, c.grownMaxSize);
        }
    }
}

TEST_F(ParticleAnimatorTest, ForcesRotationAndBoundsFollowTheSimulationSpace)
{
    ParticleAnimator& animator = MakeAnimator();
    ParticleAnimatorSettings& s = animator.GetSettings();
    s.force = Vector3f(0.0f, -10.0f, 0.0f);
    s.rndForce = Vector3f(1.0f, 2.0f, 3.0f);
    LegacyParticleArray particles(kMemParticles);
    LegacyParticle particle = Particle(10.0f, 10.0f);
    particle.angularVelocity = 2.0f;
    particles.push_back(particle);
    particle.position = Vector3f(5.0f, 0.0f, 0.0f);
    particles.push_back(particle);
    ParticleEmitterState state = WorldState();
    state.bounds = MinMaxAABB(Vector3f(-100, -100, -100), Vector3f(100, 100, 100));

    // Three draws per particle, x then y then z, each over the half-range times dt.
    XorshiftRand expected(2);
    animator.UpdateAnimator(particles, state, 0.5f);
    for (size_t i = 0; i < 2; ++i)
    {
        // Drawn one statement each: the order of a constructor's arguments is the compiler's choice.
        const float x = expected.Range(-0.5f, 0.5f);
        const float y = -5.0f + expected.Range(-1.0f, 1.0f);
        const float z = expected.Range(-1.5f, 1.5f);
        const Vector3f v(x, y, z);
        EXPECT_EQ(particles[i].velocity, v);
        EXPECT_EQ(particles[i].position, (i == 0 ? Vector3f() : Vector3f(5, 0, 0)) + v * 0.5f);
        EXPECT_EQ(particles[i].rotation, 1.0f);
    }
    // The bounds are recomputed from the moved particles alone.
    EXPECT_EQ(state.bounds.m_Min.x, particles[0].position.x);
    EXPECT_EQ(state.bounds.m_Max.x, particles[1].position.x);

    // An axis along +y of length pi/2 turns a velocity along +x towards -z; the local axis is taken
    // through the emitter's rotation in world space, and the world axis back in local space.
    struct Case
    {
        const char* what;
        bool worldSpace;
        bool worldAxis;
        Vector3f axis; // becomes (0, pi/2, 0) in the simulation space
    };

    const Case cases[] = {{"local axis, world space", true, false, {0, 0, -1.5707964f}},
                          {"world axis, local space", false, true, {0, 0, 1.5707964f}},
                          {"world axis, world space", true, true, {0, 1.5707964f, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleAnimator& turning = MakeAnimator();
        // Turned 90 degrees about x, the emitter's z axis is world -y.
        auto* transform = static_cast<Transform*>(turning.GetGameObjectPtr()->GetTransform());
        transform->SetLocalRotation(EulerToQuaternion(Vector3f(1.5707964f, 0, 0)));
        (c.worldAxis ? turning.GetSettings().worldRotationAxis : turning.GetSettings().localRotationAxis) = c.axis;
        LegacyParticleArray one(kMemParticles);
        LegacyParticle moving = Particle(10.0f, 10.0f);
        moving.velocity = Vector3f(1.0f, 0.0f, 0.0f);
        one.push_back(moving);
        ParticleEmitterState space;
        space.worldSpace = c.worldSpace;
        turning.UpdateAnimator(one, space, 0.01f);
        // v += (omega * dt) x v.
        EXPECT_NEAR(one[0].velocity.x, 1.0f, 1e-6f);
        EXPECT_NEAR(one[0].velocity.y, 0.0f, 1e-6f);
        EXPECT_NEAR(one[0].velocity.z, -0.015707964f, 1e-6f);
    }
}

TEST_F(ParticleAnimatorTest, ColourFollowsTheKeysOverTheLifetime)
{
    ParticleAnimator& animator = MakeAnimator();
    ColorRGBA32* keys = animator.GetSettings().colorAnimation;
    keys[0] = ColorRGBA32(10, 200, 0, 10);
    keys[1] = ColorRGBA32(20, 100, 0, 180);
    keys[2] = ColorRGBA32(30, 0, 255, 255);
    keys[3] = ColorRGBA32(40, 50, 0, 180);
    keys[4] = ColorRGBA32(50, 0, 0, 10);

    struct Case
    {
        const char* what;
        float energyAfter; // start energy 2
        ColorRGBA32 color;
    };

    // t = energy * 4 / 2; key 4 - k blended towards 3 - k by f of 256, each step floored.
    const Case cases[] = {
        {"half-way is exactly key 2", 1.0f, keys[2]},
        {"three quarters through is key 3", 0.5f, keys[3]},
        {"t 2.5: key 2 towards key 1 by 128", 1.25f, ColorRGBA32(25, 50, 127, 217)},
        {"t 0.25: key 4 towards key 3 by 64", 0.125f, ColorRGBA32(47, 12, 0, 52)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LegacyParticleArray particles(kMemParticles);
        particles.push_back(Particle(c.energyAfter + 0.25f, 2.0f));
        ParticleEmitterState state = WorldState();
        animator.UpdateAnimator(particles, state, 0.25f);
        ASSERT_EQ(particles.size(), 1u);
        EXPECT_EQ(particles[0].color, c.color) << int(particles[0].color.r) << " " << int(particles[0].color.g) << " "
                                               << int(particles[0].color.b) << " " << int(particles[0].color.a);
    }

    // With the default keys a newborn (its energy a little above its start energy) and a particle
    // of start energy 0 both show the birth colour; without colour animation nothing changes.
    ParticleAnimator& defaults = MakeAnimator();
    LegacyParticleArray particles(kMemParticles);
    particles.push_back(Particle(2.0f + 0.25f + 0.001f, 2.0f));
    particles.push_back(Particle(1.0f, 0.0f));
    ParticleEmitterState state = WorldState();
    defaults.UpdateAnimator(particles, state, 0.25f);
    EXPECT_EQ(particles[0].color, ColorRGBA32(255, 255, 255, 10));
    EXPECT_EQ(particles[1].color, ColorRGBA32(255, 255, 255, 10));
    defaults.GetSettings().m_DoesAnimateColor = false;
    particles[0].color = ColorRGBA32(1, 2, 3, 4);
    defaults.UpdateAnimator(particles, state, 0.25f);
    EXPECT_EQ(particles[0].color, ColorRGBA32(1, 2, 3, 4));
}

TEST_F(ParticleAnimatorTest, TheDeadAreReplacedByTheLastParticle)
{
    ParticleAnimator& animator = MakeAnimator();
    LegacyParticleArray particles(kMemParticles);
    // Sizes name the particles; energy exactly dt dies in this update.
    for (const auto& [energy, size] : {std::pair{0.25f, 1.0f}, {5.0f, 2.0f}, {5.0f, 3.0f}, {0.1f, 4.0f}})
    {
        particles.push_back(Particle(energy, 5.0f, size));
    }
    ParticleEmitterState state = WorldState();
    animator.UpdateAnimator(particles, state, 0.25f);
    std::vector<float> sizes;
    for (const LegacyParticle& particle : particles)
    {
        sizes.push_back(particle.size);
    }
    // The first died and took the last, which died too and took the third.
    EXPECT_EQ(sizes, (std::vector<float>{3.0f, 2.0f}));
}

TEST_F(ParticleAnimatorTest, StoppedSimulationFreezesEverything)
{
    ParticleAnimator& animator = MakeAnimator();
    animator.GetSettings().stopSimulation = true;
    animator.GetSettings().force = Vector3f(1, 2, 3);
    animator.SetAutodestruct(true);
    LegacyParticleArray particles(kMemParticles);
    LegacyParticle particle = Particle(0.1f, 3.0f);
    particle.velocity = Vector3f(1, 1, 1);
    particle.color = ColorRGBA32(9, 8, 7, 6);
    particles.push_back(particle);
    ParticleEmitterState state = WorldState();
    state.bounds = MinMaxAABB(Vector3f(-1, -2, -3), Vector3f(1, 2, 3));
    state.maxGrownParticleSize = 7.0f;
    for (int frame = 0; frame < 5; ++frame)
    {
        animator.UpdateAnimator(particles, state, 0.5f);
    }
    ASSERT_EQ(particles.size(), 1u);
    EXPECT_EQ(particles[0].position, Vector3f());
    EXPECT_EQ(particles[0].energy, 0.1f);
    EXPECT_EQ(particles[0].color, ColorRGBA32(9, 8, 7, 6));
    EXPECT_EQ(state.bounds.m_Max, Vector3f(1, 2, 3));
    EXPECT_EQ(state.maxGrownParticleSize, 7.0f);
    // Seeing particles still counts.
    EXPECT_EQ(animator.GetAutodestructState(), ParticleAnimator::kAutodestructSawParticles);
}

TEST_F(ParticleAnimatorTest, AutodestructDestroysTheGameObjectOnceTheParticlesAreGone)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    const bool ownManager = manager == nullptr;
    if (ownManager)
    {
        manager = static_cast<DelayedCallManager*>(CreateObjectByClassID(DelayedCallManager::kClassID, 0, kMemDefault));
        SetDelayedCallManager(manager);
    }

    // A burst of five that lives 0.05 s, at 0.02 s a frame.
    auto& burst = Make<EllipsoidParticleEmitter>(true);
    burst.GetSettings().m_OneShot = true;
    burst.GetSettings().minEmission = burst.GetSettings().maxEmission = 5.0f;
    burst.GetSettings().minEnergy = burst.GetSettings().maxEnergy = 0.05f;
    AddTo<ParticleAnimator>(burst).SetAutodestruct(true);
    const InstanceID burstObject = burst.GetGameObjectPtr()->GetInstanceID();
    SetDeltaTime(0.02f);
    int frames = 0;
    while (!burst.GetParticles().empty() || frames == 0)
    {
        ParticleEmitter::UpdateAllEmitters();
        ASSERT_LT(++frames, 10);
    }
    EXPECT_EQ(frames, 4);
    // The update after the last one died fires no new burst and schedules the destruction, which
    // the next pass of delayed calls carries out.
    ParticleEmitter::UpdateAllEmitters();
    EXPECT_TRUE(burst.GetParticles().empty());
    EXPECT_NE(FindLoadedObject(burstObject), nullptr);
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(FindLoadedObject(burstObject), nullptr);

    // Emission off from the start: nothing happens until it was switched on and off again.
    auto& quiet = Make<EllipsoidParticleEmitter>(true);
    quiet.GetSettings().m_Emit = false;
    ParticleAnimator& animator = AddTo<ParticleAnimator>(quiet);
    animator.SetAutodestruct(true);
    const InstanceID quietObject = quiet.GetGameObjectPtr()->GetInstanceID();
    for (int frame = 0; frame < 3; ++frame)
    {
        ParticleEmitter::UpdateAllEmitters();
        manager->Update(kRunDynamicFrameRate);
    }
    EXPECT_NE(FindLoadedObject(quietObject), nullptr);
    EXPECT_EQ(animator.GetAutodestructState(), ParticleAnimator::kAutodestructArmed);
    // On for a frame emits 0 particles at a rate of 0 and still counts as having emitted.
    quiet.GetSettings().minEmission = quiet.GetSettings().maxEmission = 0.0f;
    quiet.GetSettings().m_Emit = true;
    ParticleEmitter::UpdateAllEmitters();
    manager->Update(kRunDynamicFrameRate);
    EXPECT_NE(FindLoadedObject(quietObject), nullptr);
    quiet.GetSettings().m_Emit = false;
    ParticleEmitter::UpdateAllEmitters();
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(FindLoadedObject(quietObject), nullptr);

    if (ownManager)
    {
        SetDelayedCallManager(nullptr);
        DeleteObjectNow(manager);
    }
}
