/*
 * Runs ellipsoid emitters through the shared update and checks where their particles start, how
 * fast they move and how many random numbers each one uses. Most tests set up an emitter with a
 * fixed rate, call UpdateAllEmitters once and examine the particle array. Since that call advances
 * every living emitter, tests that go through several setups destroy each emitter before making
 * the next. Comparisons of exact values depend on the generators starting from the same seed.
 */
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Particles/Legacy/tests/LegacyParticleTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using EllipsoidEmitterTest = LegacyEmitterTest;

// Equal minimum and maximum leave the emission rate no random spread, so the particle count
// follows from the rate and the time step.
EllipsoidParticleEmitter& Emitting(EllipsoidParticleEmitter& emitter, float rate)
{
    ParticleEmitterSettings& s = emitter.GetSettings();
    s.minEmission = rate;
    s.maxEmission = rate;
    return emitter;
}
} // namespace

TEST_F(EllipsoidEmitterTest, AShellOfRangeOnePutsEveryParticleOnTheUnitSphere)
{
    struct Case
    {
        const char* what;
        bool worldSpace;
        Vector3f position;
        Quaternionf rotation;
    };

    // The second rotation is a unit quaternion about y, as 0.36 + 0.64 = 1. Turning a sphere must
    // not change any distance from its centre.
    const Case cases[] = {
        {"local space", false, Vector3f(4, 5, 6), Quaternionf::identity()},
        {"world space, turned", true, Vector3f(4, 5, 6), Quaternionf(0.0f, 0.6f, 0.0f, 0.8f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto& emitter = Emitting(Make<EllipsoidParticleEmitter>(true), 3000);
        emitter.m_MinEmitterRange = 1.0f;
        emitter.GetSettings().m_SimulateInWorldspace = c.worldSpace;
        TransformOf(emitter).SetPositionAndRotation(c.position, c.rotation);
        emitter.AfterLoad(kAfterLoadActivated);
        ParticleEmitter::UpdateAllEmitters();
        // Without enough particles the loop below could pass while checking little or nothing.
        ASSERT_GT(emitter.GetParticles().size(), 40u);
        // Local particles are stored relative to the emitter, so its position must not show up in
        // them.
        const Vector3f centre = c.worldSpace ? c.position : Vector3f();
        for (const LegacyParticle& particle : emitter.GetParticles())
        {
            EXPECT_NEAR(Magnitude(particle.position - centre), 1.0f, 1e-5f);
            EXPECT_EQ(particle.color, ColorRGBA32(255, 255, 255, 255));
            EXPECT_FLOAT_EQ(particle.size, 0.1f);
            // Emission widens the shared bounds by every new position.
            const MinMaxAABB& bounds = emitter.GetState().bounds;
            EXPECT_TRUE(particle.position.x >= bounds.m_Min.x && particle.position.x <= bounds.m_Max.x);
        }
        Destroy(emitter);
    }
}

TEST_F(EllipsoidEmitterTest, TangentVelocityTurnsAroundTheAxesAndPushesOutwards)
{
    // At the centre every direction is zero: no tangent or radial velocity.
    auto& centre = Emitting(Make<EllipsoidParticleEmitter>(true), 500);
    // Zero radii put every particle exactly at the centre, where no outward direction exists. The
    // velocity must come out as exactly zero and not as NaN from normalizing a zero vector.
    centre.m_Ellipsoid = Vector3f(0, 0, 0);
    centre.GetSettings().m_SimulateInWorldspace = false;
    centre.GetSettings().tangentVelocity = Vector3f(1, 2, 3);

    // Only the outwards part: speed 2 straight away from the centre.
    auto& radial = Emitting(Make<EllipsoidParticleEmitter>(true), 500);
    radial.GetSettings().m_SimulateInWorldspace = false;
    radial.GetSettings().tangentVelocity = Vector3f(0, 0, 2);

    // Only the part around the y axis: perpendicular to the offset and to y.
    auto& around = Emitting(Make<EllipsoidParticleEmitter>(true), 500);
    around.GetSettings().m_SimulateInWorldspace = false;
    around.GetSettings().tangentVelocity = Vector3f(1.5f, 0, 0);

    ParticleEmitter::UpdateAllEmitters();
    ASSERT_GT(centre.GetParticles().size(), 5u);
    for (const LegacyParticle& particle : centre.GetParticles())
    {
        EXPECT_EQ(SqrMagnitude(particle.velocity), 0.0f);
    }
    ASSERT_GT(radial.GetParticles().size(), 5u);
    for (const LegacyParticle& particle : radial.GetParticles())
    {
        EXPECT_NEAR(Magnitude(particle.velocity), 2.0f, 1e-5f);
        // A zero cross product only shows that velocity and offset lie on one line. The positive
        // dot product below rules out the inward direction.
        EXPECT_NEAR(Magnitude(Cross(particle.velocity, particle.position)), 0.0f, 1e-5f);
        EXPECT_GT(particle.velocity.x * particle.position.x + particle.velocity.z * particle.position.z +
                      particle.velocity.y * particle.position.y,
                  0.0f);
    }
    for (const LegacyParticle& particle : around.GetParticles())
    {
        // The speed is the setting itself, whatever the particle's distance from the axis.
        EXPECT_NEAR(Magnitude(particle.velocity), 1.5f, 1e-5f);
        EXPECT_EQ(particle.velocity.y, 0.0f);
        // With no y component, a zero dot product in the xz plane means the velocity is tangent to
        // a circle around the y axis.
        EXPECT_NEAR(particle.velocity.x * particle.position.x + particle.velocity.z * particle.position.z, 0.0f, 1e-5f);
    }
}

TEST_F(EllipsoidEmitterTest, TheTransformsScaleChangesNoPosition)
{
    std::vector<Vector3f> runs[2];
    for (int run = 0; run < 2; ++run)
    {
        // Both runs must draw the same random numbers, otherwise their positions could not be
        // compared one by one.
        ReseedGenerators();
        auto& emitter = Emitting(Make<EllipsoidParticleEmitter>(true), 800);
        emitter.m_Ellipsoid = Vector3f(1, 2, 0.5f);
        emitter.GetSettings().rndVelocity = Vector3f(1, 1, 1);
        TransformOf(emitter).SetPositionAndRotation(Vector3f(1, 2, 3), Quaternionf(0.6f, 0.0f, 0.0f, 0.8f));
        TransformOf(emitter).SetLocalScale(run == 0 ? Vector3f(1, 1, 1) : Vector3f(3, 3, 3));
        emitter.AfterLoad(kAfterLoadActivated);
        ParticleEmitter::UpdateAllEmitters();
        for (const LegacyParticle& particle : emitter.GetParticles())
        {
            runs[run].push_back(particle.position);
        }
        Destroy(emitter);
    }
    ASSERT_GT(runs[0].size(), 5u);
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i)
    {
        // Exact equality is intended: a scale that entered the calculation and was divided out
        // again could leave rounding differences.
        EXPECT_EQ(SqrMagnitude(runs[0][i] - runs[1][i]), 0.0f) << i;
    }
}

// Replays the emitter's random sequence by hand: one draw for energy, eight that are skipped, then
// rotation, spin and size, which makes twelve. An added, dropped or reordered draw shifts every
// later value, so the second particle checks the count as well.
TEST_F(EllipsoidEmitterTest, EachParticleTakesTwelveDrawsInOrder)
{
    auto& emitter = Emitting(Make<EllipsoidParticleEmitter>(true), 100);
    ParticleEmitterSettings& s = emitter.GetSettings();
    s.m_SimulateInWorldspace = false;
    s.minEnergy = 1;
    s.maxEnergy = 2;
    s.minSize = 0.2f;
    s.maxSize = 0.4f;
    s.rndRotation = true;
    s.angularVelocity = 90;
    s.rndAngularVelocity = 30;
    SetDeltaTime(0.02f);
    ParticleEmitter::UpdateAllEmitters();
    // 100 particles per second over 0.02 seconds give 2.
    ASSERT_EQ(emitter.GetParticles().size(), 2u);

    // The seed has to be the one the emitter's generator starts from.
    XorshiftRand expected(3);
    for (const LegacyParticle& particle : emitter.GetParticles())
    {
        const float energy = expected.Range(1, 2);
        for (int i = 0; i < 8; ++i)
        {
            expected.Get(); // path, shell and random velocity
        }
        const float rotation = expected.Range(0, 6.2831855f);
        const float spin = expected.Range(-30, 30);
        const float size = expected.Range(0.2f, 0.4f);
        EXPECT_EQ(particle.startEnergy, energy);
        // The stored energy lies above the drawn one by the time step and a small constant: a draw
        // of 1.5 gives about 1.521. The start energy keeps the plain draw.
        EXPECT_EQ(particle.energy, energy + 0.02f + 0.001f);
        EXPECT_EQ(particle.rotation, rotation);
        // The settings are in degrees per second and the particle holds radians: a spin of 0
        // leaves 90 degrees, about 1.571.
        EXPECT_FLOAT_EQ(particle.angularVelocity, (90 + spin) / 360.0f * 2.0f * 3.1415927f);
        EXPECT_EQ(particle.size, size);
    }
    // Without a random rotation its draw is left out.
    s.rndRotation = false;
    emitter.ClearParticles();
    // Starts the sequence over, so that the new first particle can be compared with a new
    // generator.
    ReseedGenerators();
    ParticleEmitter::UpdateAllEmitters();
    XorshiftRand shorter(3);
    // One draw for energy, the eight skipped ones and one for spin come before size, which is now
    // the eleventh draw.
    for (int i = 0; i < 10; ++i)
    {
        shorter.Get();
    }
    EXPECT_EQ(emitter.GetParticles()[0].rotation, 0.0f);
    EXPECT_EQ(emitter.GetParticles()[0].size, shorter.Range(0.2f, 0.4f));
}
