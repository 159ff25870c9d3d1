/*
 * Checks the particle modules' passes against values worked out by hand or taken from the curves
 * themselves. The usual path is a world-space system with one particle from MotionSystem, a module
 * set up on it, then StepParticles or PrepareRenderData, and a look at the particle arrays or the
 * output copies. Stored velocity lasts from step to step, while animatedVelocity holds what the
 * velocity module adds, and the render pass writes only to the copies. Wind zones are shared
 * global records that must be prepared before a step. Random parts are repeated from the
 * particle's seed, so they can be predicted exactly.
 */
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Modules/WindZones.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/tests/ParticleTestSupport.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Expected changes are written as rate times this step: a force of 5 adds 5 * 0.02 = 0.1 to the
// velocity.
constexpr float kStep = 0.02f;

// A system that emits nothing, in world space, with the given particle velocity; no gravity.
ParticleSystem& MotionSystem(ParticleTestObjects& objects, const Vector3f& velocity)
{
    ParticleSystem& system = objects.Make(true);
    system.GetEmissionModule().rate.SetScalar(0.0f);
    system.GetShapeModule().SetEnabled(false);
    system.GetSettings().moveWithTransform = false;
    system.AfterLoad(kAfterLoadPlain);
    // 10 seconds left of 10, so the particle has age 0 and outlives the few short steps of a test.
    ParticleRecord particle = TestParticle(10, 10);
    particle.m_Velocity = velocity;
    system.EmitParticle(particle);
    return system;
}

// Lets a test fill the wind-zone records by hand: the wind zones' source is off while it lives.
class WindRecordsByHand
{
public:
    WindRecordsByHand()
        : m_Source(GetWindZoneSource())
    {
        // The member initialiser has already saved the old source by the time it is cleared here.
        SetWindZoneSource(nullptr);
    }

    ~WindRecordsByHand() { SetWindZoneSource(m_Source); }

    // A copy would put the source back when it is destroyed, while the first object still counts
    // on it being off.
    WindRecordsByHand(const WindRecordsByHand&) = delete;
    WindRecordsByHand& operator=(const WindRecordsByHand&) = delete;

private:
    WindZoneSource m_Source;
};

void SetConstant(MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z, const Vector3f& v)
{
    // Also puts the curves into scalar mode, so a test that wants another mode has to set it
    // afterwards.
    x.SetScalar(v.x);
    y.SetScalar(v.y);
    z.SetScalar(v.z);
}

// Equal slopes on both sides let the curve pass through the key without a kink.
Keyframe LineKey(float time, float value, float slope)
{
    Keyframe key(time, value);
    key.inSlope = slope;
    key.outSlope = slope;
    return key;
}

// The straight line from `from` at 0 to `to` at 1.
void SetLine(AnimationCurve& curve, float from, float to)
{
    // Time runs from 0 to 1, so the slope is simply the difference: a line from -1 to 1 has slope
    // 2 at both keys.
    const Keyframe keys[2] = {LineKey(0.0f, from, to - from), LineKey(1.0f, to, to - from)};
    curve.Assign(keys, 2);
}

void SetLine(MinMaxCurve& curve, float from, float to)
{
    // The scalar is left as it is and multiplies the curve, so a caller that needs a certain
    // factor sets it before.
    SetLine(curve.EditMaxCurve(), from, to);
    curve.SetState(kMinMaxCurve);
}

uint32_t Channel(uint32_t color, int k)
{
    // Counts from the lowest byte: of 0x11223344, channel 1 is 0x33. Channel 0 is red.
    return (color >> (8 * k)) & 0xFFu;
}
} // namespace

TEST(ParticleModulePasses, MotionModulesChangeTheStoredOrTheStepVelocity)
{
    struct Case
    {
        const char* name;
        Vector3f start;
        // A plain function pointer, so the lambdas can't capture anything. It is called after the
        // particle has been emitted.
        void (*setUp)(ParticleSystem&);
        Vector3f velocityAfter; // the stored velocity after one step
        Vector3f moved;         // the position change of that step, over the step
    };

    const Case cases[] = {
        {"velocity adds to this step only", Vector3f(0, 0, 0),
         [](ParticleSystem& s)
         {
             // The 5 shows up in the distance moved only; the stored velocity stays 0, so it does
             // not build up over several steps.
             VelocityModule& m = s.GetVelocityModule();
             m.SetEnabled(true);
             SetConstant(m.x, m.y, m.z, Vector3f(0, 5, 0));
         },
         Vector3f(0, 0, 0), Vector3f(0, 5, 0)},
        {"velocity curves in world space on a world-space system", Vector3f(0, 0, 0),
         [](ParticleSystem& s)
         {
             VelocityModule& m = s.GetVelocityModule();
             m.SetEnabled(true);
             m.inWorldSpace = true;
             SetConstant(m.x, m.y, m.z, Vector3f(0, 5, 0));
             // The axes now differ in mode, and x must still come out as 0. The curves are in the
             // same space as the system, so nothing is rotated.
             m.x.SetState(kMinMaxTwoScalars);
         },
         Vector3f(0, 0, 0), Vector3f(0, 5, 0)},
        {"force raises the stored velocity", Vector3f(0, 0, 0),
         [](ParticleSystem& s)
         {
             // The velocity is raised before the particle is moved, so the same step already
             // travels with the new 0.1.
             ForceModule& m = s.GetForceModule();
             m.SetEnabled(true);
             SetConstant(m.x, m.y, m.z, Vector3f(0, 5, 0));
         },
         Vector3f(0, 5 * kStep, 0), Vector3f(0, 5 * kStep, 0)},
        {"single limit, full dampen", Vector3f(10, 0, 0),
         [](ParticleSystem& s)
         {
             // The dampen value is left at its default, which takes away all of the excess: 10
             // becomes 2.
             ClampVelocityModule& m = s.GetClampVelocityModule();
             m.SetEnabled(true);
             m.magnitude.SetScalar(2.0f);
         },
         Vector3f(2, 0, 0), Vector3f(2, 0, 0)},
        {"single limit, half dampen", Vector3f(0, 0, -10),
         [](ParticleSystem& s)
         {
             ClampVelocityModule& m = s.GetClampVelocityModule();
             m.SetEnabled(true);
             m.magnitude.SetScalar(2.0f);
             // Half of the excess goes: the speed of 10 is 8 above the limit, so 6 remains, with
             // the direction kept.
             m.dampen = 0.5f;
         },
         Vector3f(0, 0, -6), Vector3f(0, 0, -6)},
        {"a speed too small for a direction stops", Vector3f(1e-6f, 0, 0),
         [](ParticleSystem& s)
         {
             ClampVelocityModule& m = s.GetClampVelocityModule();
             m.SetEnabled(true);
             m.magnitude.SetScalar(0.0f);
         },
         Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
        {"per-axis limits", Vector3f(3, -4, 0.5f),
         [](ParticleSystem& s)
         {
             ClampVelocityModule& m = s.GetClampVelocityModule();
             m.SetEnabled(true);
             m.separateAxis = true;
             // Each axis is cut on its own and keeps its sign: 3 becomes 1, -4 becomes -1, and 0.5
             // is below the limit and stays.
             SetConstant(m.x, m.y, m.z, Vector3f(1, 1, 1));
         },
         Vector3f(1, -1, 0.5f), Vector3f(1, -1, 0.5f)},
        {"the limit holds the step velocity too", Vector3f(10, 0, 0),
         [](ParticleSystem& s)
         {
             VelocityModule& v = s.GetVelocityModule();
             v.SetEnabled(true);
             SetConstant(v.x, v.y, v.z, Vector3f(0, 10, 0));
             ClampVelocityModule& m = s.GetClampVelocityModule();
             m.SetEnabled(true);
             // Stored and added velocity together are (10, 10, 0), which the limit shortens to (1,
             // 1, 0). The added part is then taken out again, so (1, 1 - 10, 0) = (1, -9, 0) is
             // stored.
             m.magnitude.SetScalar(std::sqrt(2.0f));
         },
         Vector3f(1, -9, 0), Vector3f(1, 1, 0)},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so no module setting or particle carries over to the next one.
        ParticleTestObjects objects;
        ParticleSystem& system = MotionSystem(objects, c.start);
        c.setUp(system);
        ParticleArrays& particles = system.GetParticles();
        const Vector3f before = particles.position[0];
        system.StepParticles(particles, 0, kStep);
        // Dividing by the step turns the distance back into a velocity. It also enlarges rounding
        // errors fifty times, hence the wider tolerance for this value.
        const Vector3f moved = (particles.position[0] - before) / kStep;
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(particles.velocity[0][k], c.velocityAfter[k], 1e-4f) << k;
            EXPECT_NEAR(moved[k], c.moved[k], 1e-3f) << k;
        }
    }
}

TEST(ParticleModulePasses, LocalCurvesOnAWorldSpaceSystemTurnWithTheEmitter)
{
    ParticleTestObjects objects;
    ParticleSystem& system = MotionSystem(objects, Vector3f(0, 0, 0));
    VelocityModule& velocity = system.GetVelocityModule();
    velocity.SetEnabled(true);
    // The curves are in the emitter's local space here, since inWorldSpace is not switched on.
    SetConstant(velocity.x, velocity.y, velocity.z, Vector3f(1, 0, 0));
    // A quarter turn about z takes local x to world y.
    system.GetPlayback().emitterMatrix.SetBasis(Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1));
    // The two matrices are set separately and must fit together. The inverse of a pure rotation is
    // its transpose, so this one takes world y back to local x.
    system.GetPlayback().emitterMatrixInverse.SetBasis(Vector3f(0, -1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1));
    ParticleArrays& particles = system.GetParticles();
    system.StepParticles(particles, 0, kStep);
    EXPECT_NEAR(particles.animatedVelocity[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(particles.animatedVelocity[0].y, 1.0f, 1e-6f);
}

TEST(ParticleModulePasses, CurveModesGiveTheGeneralEvaluationsValues)
{
    ParticleTestObjects objects;
    ParticleSystem& system = MotionSystem(objects, Vector3f(0, 0, 0));
    VelocityModule& velocity = system.GetVelocityModule();
    velocity.SetEnabled(true);
    velocity.x.SetScalar(3.0f);
    SetLine(velocity.y, 0.0f, 2.0f);
    // z is set up in this order for a reason: first the factor 4, then the two curves, constant 1
    // and constant 0, and last the mode. Its value is then 4 times the random fraction.
    velocity.z.SetScalar(4.0f);
    SetLine(velocity.z.EditMaxCurve(), 1.0f, 1.0f);
    SetLine(velocity.z.EditMinCurve(), 0.0f, 0.0f);
    velocity.z.SetState(kMinMaxTwoCurves);
    ParticleArrays& particles = system.GetParticles();
    particles.lifetime[0] = 7.5f; // age 0.25
    // The curves are read at the age before the step. On the line from 0 to 2 a step more of age
    // would add 0.004, far more than the tolerance.
    system.StepParticles(particles, 0, kStep);
    // Repeats the pass's own random sequence, which starts from the seed plus a constant. x, y and
    // z take one number each, even if their mode does not use it, so two are thrown away to reach
    // the one for z.
    ParticleRandom random(particles.randomSeed[0] + 0xE0FBD834u);
    random.GetFloat();
    random.GetFloat();
    const float rz = random.GetFloat();
    EXPECT_NEAR(particles.animatedVelocity[0].x, 3.0f, 1e-5f);
    EXPECT_NEAR(particles.animatedVelocity[0].y, velocity.y.Evaluate(0.25f, 0.0f), 1e-5f);
    EXPECT_NEAR(particles.animatedVelocity[0].z, 4.0f * rz, 1e-4f);
}

TEST(ParticleModulePasses, SphericalWindPullsTowardsTheCentreOnlyWhenItTouchesTheBounds)
{
    // Must live until the end of the test, as the wind zones' source would otherwise come back in
    // between.
    const WindRecordsByHand byHand;
    // A reference to the global list, not a copy, which is why the test empties it at the end.
    std::vector<WindZoneRecord>& zones = GetWindZoneList();
    WindZoneRecord zone;
    zone.mode = kWindZoneSpherical;
    zone.position = Vector3f(6, 2, 3); // five from the test particle at (1, 2, 3)
    // With a distance of 5 and a radius of 10 the strength falls to 1 - (5 / 10)^2 = 0.75, the
    // factor expected below.
    zone.radius = 10.0f;
    zone.windMain = 2.0f;
    zone.windPulseMagnitude = 0.0f;
    zones.push_back(zone);

    ParticleTestObjects objects;
    ParticleSystem& system = MotionSystem(objects, Vector3f(0, 0, 0));
    system.GetExternalForcesModule().SetEnabled(true);
    // Has to come after the records are filled and before the step, which works on the prepared
    // zones.
    system.GetExternalForcesModule().PrepareWindZones(0.0);
    ParticleArrays& particles = system.GetParticles();
    // Set by hand, as StepParticles is called on its own here. The box holds the particle and lies
    // within reach of the sphere.
    system.GetPlayback().bounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(2, 4, 4));
    system.StepParticles(particles, 0, kStep);
    // 2 * 0.75 * 0.02 = 0.03, in positive x because the centre lies at x 6 and the particle at x
    // 1.
    EXPECT_NEAR(particles.velocity[0].x, 2.0f * 0.75f * kStep, 1e-6f);
    EXPECT_NEAR(particles.velocity[0].y, 0.0f, 1e-7f);

    // The sphere misses a box far away.
    particles.velocity[0] = Vector3f(0, 0, 0);
    // The particle itself is still inside the sphere. Only the system's bounds have moved, so they
    // alone decide whether the zone counts.
    system.GetPlayback().bounds = MinMaxAABB(Vector3f(100, 100, 100), Vector3f(101, 101, 101));
    system.StepParticles(particles, 0, kStep);
    EXPECT_EQ(particles.velocity[0].x, 0.0f);

    // A directional zone pushes along its direction, the pulse scaling its strength.
    zones.clear();
    // The main strength of 2 stays in the reused record. The bounds are still far away, which must
    // not matter to a directional zone.
    zone.mode = kWindZoneDirectional;
    zone.direction = Vector3f(0, 0, 2);
    zone.windPulseMagnitude = 1.0f;
    zones.push_back(zone);
    system.GetExternalForcesModule().multiplier = 0.5f;
    system.GetExternalForcesModule().PrepareWindZones(0.0);
    system.StepParticles(particles, 0, kStep);
    // The direction is not normalised, so its length of 2 counts as a factor. With the pulse the
    // strength is 2 * 1.999 = 3.998, and 2 * 3.998 * 0.5 * 0.02 gives about 0.08.
    EXPECT_NEAR(particles.velocity[0].z, 2.0f * (2.0f * (1.0f + 3.0f * 0.333f)) * 0.5f * kStep, 1e-5f);
    // The prepared zones are released before the list they were taken from is emptied.
    system.GetExternalForcesModule().ReleaseWindZones();
    zones.clear();
}

TEST(ParticleModulePasses, WindZoneComponentsBlowThroughTheEngineRecords)
{
    // The null pointer ends the list of component names.
    Vorla::GameObject& object = CreateGameObjectWithComponents("Wind", "Transform", "WindZone", nullptr);
    GetTransformOf(object)->SetPosition(Vector3f(6, 2, 3)); // five from the test particle at (1, 2, 3)
    auto* zone = static_cast<WindZone*>(object.FindComponentOfExactClass(WindZone::kClassID));
    zone->SetMode(kWindZoneSpherical);
    zone->SetRadius(10.0f);
    zone->SetWindMain(2.0f);
    // Place, radius and strength match the hand-filled sphere in the test before, so the same 0.03
    // is expected.
    zone->SetWindPulseMagnitude(0.0f);

    ParticleTestObjects objects;
    ParticleSystem& system = MotionSystem(objects, Vector3f(0, 0, 0));
    system.GetExternalForcesModule().SetEnabled(true);
    // Nothing was put into the records by hand: with the source in place, the zone has to arrive
    // from its component.
    system.GetExternalForcesModule().PrepareWindZones(0.0);
    ParticleArrays& particles = system.GetParticles();
    system.GetPlayback().bounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(2, 4, 4));
    system.StepParticles(particles, 0, kStep);
    EXPECT_NEAR(particles.velocity[0].x, 2.0f * 0.75f * kStep, 1e-6f);

    // A disabled zone leaves the records, and the particles, alone.
    zone->SetEnabled(false);
    particles.velocity[0] = Vector3f(0, 0, 0);
    // Switching the component off shows only after the zones are prepared again.
    system.GetExternalForcesModule().PrepareWindZones(0.0);
    system.StepParticles(particles, 0, kStep);
    EXPECT_EQ(particles.velocity[0].x, 0.0f);
    system.GetExternalForcesModule().ReleaseWindZones();
    // Destroyed last, after the release, so that no zone is left to blow in other tests.
    DestroyObjectChecked(&object, true);
}

TEST(ParticleModulePasses, RotationModulesNeedTheAngularVelocityArray)
{
    ParticleTestObjects objects;
    ParticleSystem& system = MotionSystem(objects, Vector3f(0, 3, 0));
    // The two modules add up: 2 from the lifetime curve and 1 from the speed curve give 3.
    system.GetRotationModule().curve.SetScalar(2.0f);
    system.GetRotationBySpeedModule().curve.SetScalar(1.0f);
    system.GetRotationModule().SetEnabled(true);
    system.GetRotationBySpeedModule().SetEnabled(true);
    ParticleArrays& particles = system.GetParticles();
    const float before = particles.rotation[0];
    system.StepParticles(particles, 0, kStep);
    // Both modules are on, but without the array there is nowhere to store their result, so they
    // must leave the rotation alone instead of failing.
    EXPECT_EQ(particles.rotation[0], before);

    // Creates the array, after which the same step turns the particle by 3 * 0.02 = 0.06.
    particles.EnsureAngularVelocity();
    system.StepParticles(particles, 0, kStep);
    EXPECT_NEAR(particles.rotation[0] - before, 3.0f * kStep, 1e-6f);

    // By speed: the speed maps into the range, below x is 0 and above y is 1.
    RotationBySpeedModule& bySpeed = system.GetRotationBySpeedModule();
    system.GetRotationModule().SetEnabled(false);
    SetLine(bySpeed.curve, 0.0f, 1.0f);
    for (const auto& [speed, expected] : {std::pair{0.5f, 0.0f}, std::pair{2.0f, 0.5f}, std::pair{9.0f, 1.0f}})
    {
        SCOPED_TRACE(speed);
        bySpeed.range = Vector2f(1.0f, 3.0f);
        // Speed 2 in the range 1 to 3 gives (2 - 1) / (3 - 1) = 0.5, while 0.5 and 9 are clamped
        // to 0 and 1. On the line from 0 to 1 the result equals that position.
        particles.velocity[0] = Vector3f(speed, 0, 0);
        system.StepParticles(particles, 0, kStep);
        // The angular velocity is worked out afresh in each step. If it added up, the later speeds
        // of this loop would come out too high.
        EXPECT_NEAR(particles.AngularVelocity()[0], expected, 1e-4f);
    }
}

TEST(ParticleModulePasses, RenderCopiesTakeColourSizeAndFrame)
{
    ParticleTestObjects objects;
    ParticleSystem& system = MotionSystem(objects, Vector3f(0, 0, 0));
    ParticleArrays& particles = system.GetParticles();
    particles.color[0] = 0xFFFFFFFFu;
    particles.size[0] = 0.5f;
    uint32_t color = 0;
    float size = 0;
    // Starts at -1, so that the 0 expected below must have been written by the pass.
    float frame = -1;

    // The defaults leave the copies as stored, with frame 0.
    system.PrepareRenderData(particles, &color, &size, &frame, 0, 1);
    EXPECT_EQ(color, 0xFFFFFFFFu);
    EXPECT_EQ(size, 0.5f);
    EXPECT_EQ(frame, 0.0f);

    // A negative size curve draws size 0 and keeps the stored size.
    system.GetSizeModule().SetEnabled(true);
    system.GetSizeModule().curve.SetScalar(-2.0f);
    // A null frame pointer leaves the frames out. The last two arguments are the first particle
    // and the one after the last, so single variables can serve as arrays here.
    system.PrepareRenderData(particles, &color, &size, nullptr, 0, 1);
    EXPECT_EQ(size, 0.0f);
    EXPECT_EQ(particles.size[0], 0.5f);
    system.GetSizeModule().curve.SetScalar(3.0f);
    system.GetSizeBySpeedModule().SetEnabled(true);
    system.GetSizeBySpeedModule().curve.SetScalar(0.5f);
    system.PrepareRenderData(particles, &color, &size, nullptr, 0, 1);
    // Both size modules multiply the stored size: 0.5 * 3 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(size, 0.75f);

    // Mode 2 from transparent black to white with the byte factor the seed gives.
    ColorModule& colour = system.GetColorModule();
    colour.SetEnabled(true);
    colour.gradient.minMaxState = kMinMaxGradientTwoColors;
    colour.gradient.minColor = ColorRGBA32(0, 0, 0, 0);
    colour.gradient.maxColor = ColorRGBA32(255, 255, 255, 255);
    // The byte depends only on the particle's seed and a constant, so the test can work out the
    // same mix as the pass, and a particle keeps its colour from frame to frame.
    const uint32_t f = ParticleRandomByte(particles.randomSeed[0], 0x591BC05Cu);
    const uint32_t m = MixPackedColors(0, 0xFFFFFFFFu, f);
    system.PrepareRenderData(particles, &color, &size, nullptr, 0, 1);
    EXPECT_EQ(color, MultiplyPackedColors(0xFFFFFFFFu, m));
    // The tint goes into the copy only. Were it stored, the particle would get darker with each
    // frame drawn.
    EXPECT_EQ(particles.color[0], 0xFFFFFFFFu);
    // Halfway from 0 to 255 the mix gives 127, and multiplying by a full 255 leaves it as it is:
    // (255 * 128) >> 8 = 127 = 0x7F.
    EXPECT_EQ(MultiplyPackedColors(0xFFFFFFFFu, MixPackedColors(0, 0xFFFFFFFFu, 128)), 0x7F7F7F7Fu);

    // Both colour modules multiply in turn; a mode past 3 evaluates as 3.
    colour.gradient.minMaxState = kMinMaxGradientColor;
    colour.gradient.maxColor = ColorRGBA32(128, 128, 128, 255);
    ColorBySpeedModule& bySpeed = system.GetColorBySpeedModule();
    bySpeed.SetEnabled(true);
    bySpeed.gradient.maxColor = ColorRGBA32(128, 255, 255, 255);
    system.PrepareRenderData(particles, &color, &size, nullptr, 0, 1);
    // Multiplying adds 1 to the factor and shifts by 8, so 128 acts as 129: 255 becomes 128, and
    // the second module makes it 64.
    EXPECT_EQ(Channel(color, 0), (((255u * 129u) >> 8) * 129u) >> 8);
    // The second module's green is 255, which acts as 256 and changes nothing, so the 128 of the
    // first one stays.
    EXPECT_EQ(Channel(color, 1), (255u * 129u) >> 8);
    bySpeed.gradient.minMaxState = 7;
    // Evaluated with the out-of-range mode first and then with the proper one, on the same
    // gradients, so the two results can differ only through the mode.
    const uint32_t asThree = bySpeed.gradient.EvaluatePacked(0.0f, 0);
    bySpeed.gradient.minMaxState = kMinMaxGradientTwoGradients;
    EXPECT_EQ(asThree, bySpeed.gradient.EvaluatePacked(0.0f, 0));
}

TEST(ParticleModulePasses, SheetFramesFollowTheCurveCyclesAndRows)
{
    ParticleTestObjects objects;
    ParticleSystem& system = MotionSystem(objects, Vector3f(0, 0, 0));
    for (int i = 1; i < 64; ++i)
    {
        // Together with the particle that MotionSystem emits there are 64, with ages of i / 64
        // spread evenly over the life.
        ParticleRecord particle = TestParticle(10.0f - 10.0f * float(i) / 64.0f, 10.0f);
        // Different seeds, so that the random rows tested further down differ between particles.
        particle.m_RandomSeed = uint32_t(i * 7919);
        system.EmitParticle(particle);
    }
    ParticleArrays& particles = system.GetParticles();
    const size_t n = particles.GetCount();
    std::vector<uint32_t> colors(n);
    std::vector<float> sizes(n);
    std::vector<float> frames(n);
    UVModule& uv = system.GetUVModule();
    uv.SetEnabled(true);

    // The default curve, constant 1, with one cycle shows the first tile.
    system.PrepareRenderData(particles, colors.data(), sizes.data(), frames.data(), 0, n);
    for (float frame : frames)
    {
        EXPECT_EQ(frame, 0.0f);
    }

    // A line from 0 to 1 over tiles 4 x 2 and two cycles runs through every tile twice.
    uv.tilesX = 4;
    uv.tilesY = 2;
    uv.cycles = 2.0f;
    SetLine(uv.frameOverTime, 0.0f, 1.0f);
    system.PrepareRenderData(particles, colors.data(), sizes.data(), frames.data(), 0, n);
    int seen[8] = {};
    for (size_t i = 0; i < n; ++i)
    {
        // The share of life already spent, from 0 at birth to 1 at death: 7.5 left of 10 gives
        // 0.25.
        const float age = (particles.startLifetime[i] - particles.lifetime[i]) / particles.startLifetime[i];
        const int tile = int(std::floor(8.0f * frames[i]));
        ASSERT_GE(tile, 0);
        ASSERT_LT(tile, 8);
        // Two cycles over 8 tiles are 16 tile changes in a life. At age 0.6 that is 9.6, so tile 9
        // % 8 = 1 is shown. Every fourth particle sits exactly on a tile border, and the small
        // addition keeps rounding from putting it one tile too low.
        EXPECT_EQ(tile, int(std::floor(16.0f * age + 1e-4f)) % 8) << age;
        ++seen[tile];
    }
    for (int count : seen)
    {
        // 64 particles over 8 tiles make 8 for each; 6 leaves a little room at the borders.
        EXPECT_GE(count, 6);
    }

    // Single row: a fixed row stays in it; random rows stay on the sheet and repeat per seed.
    uv.tilesX = 4;
    uv.tilesY = 4;
    uv.animationType = 1;
    uv.rowIndex = 1;
    uv.randomRow = false;
    system.PrepareRenderData(particles, colors.data(), sizes.data(), frames.data(), 0, n);
    for (float frame : frames)
    {
        // Row 1 of 4 covers the frames from 1/4 up to 2/4, whatever the age is.
        EXPECT_GE(frame, 0.25f);
        EXPECT_LT(frame, 0.5f);
    }
    uv.randomRow = true;
    system.PrepareRenderData(particles, colors.data(), sizes.data(), frames.data(), 0, n);
    std::vector<float> again(n);
    system.PrepareRenderData(particles, colors.data(), sizes.data(), again.data(), 0, n);
    // Compared exactly: a row drawn anew on each call would make the picture flicker.
    EXPECT_EQ(frames, again);
    for (size_t i = 0; i < n; ++i)
    {
        // The row depends on the seed alone: a random value of 0.6 gives floor(2.4) = 2, so the
        // frames lie from 0.5 up to 0.75.
        const float row = std::floor(4.0f * ParticleRandomValue(particles.randomSeed[i], 0xAF502044u)) / 4.0f;
        EXPECT_GE(frames[i], row);
        EXPECT_LT(frames[i], row + 0.25f);
    }
}

TEST(ParticleModulePasses, ProceduralFormsMatchTheCurvesIntegrals)
{
    ParticleTestObjects objects;
    ParticleSystem& system = MotionSystem(objects, Vector3f(0, 0, 0));
    ParticleArrays& particles = system.GetParticles();
    particles.lifetime[0] = 6.0f; // age 4 of 10: t = 0.4
    VelocityModule& velocity = system.GetVelocityModule();
    SetConstant(velocity.x, velocity.y, velocity.z, Vector3f(1, 2, 1));
    // Replaces the constant on z by a line, with the factor of 1 set above still in force.
    SetLine(velocity.z, 0.0f, 1.0f); // integral t^2 / 2
    const Vector3f before = particles.position[0];
    // Called directly, so the module need not be enabled. This form takes the whole way since
    // birth in one go instead of adding up steps.
    velocity.UpdateProcedural(system.GetSettings(), system.GetPlayback(), particles);
    const Vector3f moved = particles.position[0] - before;
    // A constant velocity over the 4 seconds lived: 1 * 4 and 2 * 4.
    EXPECT_NEAR(moved.x, 4.0f, 1e-4f);
    EXPECT_NEAR(moved.y, 8.0f, 1e-4f);
    // The integral is taken over the normalised age, 0.4^2 / 2 = 0.08, and has to be multiplied by
    // the life of 10 seconds to give a distance of 0.8.
    EXPECT_NEAR(moved.z, 10.0f * 0.08f, 1e-4f);
    EXPECT_NEAR(particles.animatedVelocity[0].z, 0.4f, 1e-5f);

    ForceModule& force = system.GetForceModule();
    SetConstant(force.x, force.y, force.z, Vector3f(0, -10, 0));
    // Cleared first, because the procedural forms add to what is already stored and the velocity
    // module has just moved the particle.
    particles.position[0] = Vector3f(0, 0, 0);
    particles.velocity[0] = Vector3f(0, 0, 0);
    force.UpdateProcedural(system.GetSettings(), system.GetPlayback(), particles);
    // Constant acceleration from rest: half of 10 times 4 squared is 80 downwards, and the speed
    // after 4 seconds is 40.
    EXPECT_NEAR(particles.position[0].y, -0.5f * 10.0f * 16.0f, 1e-3f);
    EXPECT_NEAR(particles.velocity[0].y, -40.0f, 1e-4f);

    RotationModule& rotation = system.GetRotationModule();
    rotation.curve.SetScalar(0.5f);
    particles.rotation[0] = 0.0f;
    rotation.UpdateProcedural(particles);
    // 0.5 per second over 4 seconds of age makes 2.
    EXPECT_NEAR(particles.rotation[0], 2.0f, 1e-5f);
}

// The velocity and size passes evaluate quick curves without a random fraction in loops of their
// own; every particle must get exactly the curve's own value, zero crossings and the split of a
// three-key curve included.
TEST(ParticleModulePasses, PlainCurvePassesGiveTheCurvesOwnValuesBitForBit)
{
    ParticleTestObjects objects;
    ParticleSystem& system = MotionSystem(objects, Vector3f(0, 0, 0));
    constexpr int kCount = 64;
    for (int i = 1; i < kCount; ++i)
    {
        // Ages from 0 to almost 1, so both segments of the three-key curve are reached.
        system.EmitParticle(TestParticle(10.0f - 9.99f * float(i) / float(kCount - 1), 10.0f));
    }
    VelocityModule& velocity = system.GetVelocityModule();
    velocity.SetEnabled(true);
    SetLine(velocity.x, -1.0f, 1.0f);
    // Falls from 0 to -0.5 at time 0.4 and then climbs to 2. This gives a stretch of negative
    // values, a crossing of zero and two segments with different coefficients.
    const Keyframe bend[3] = {LineKey(0.0f, 0.0f, 3.0f), LineKey(0.4f, -0.5f, 0.0f), LineKey(1.0f, 2.0f, -1.0f)};
    velocity.y.EditMaxCurve().Assign(bend, 3);
    velocity.y.SetState(kMinMaxCurve);
    // Zero everywhere but still in curve mode, so it goes through the curve loop and not through
    // the one for scalars.
    SetLine(velocity.z, 0.0f, 0.0f);
    // The special loops serve only optimised curves. Without this check the test could pass on the
    // general path and prove nothing about them.
    ASSERT_TRUE(velocity.x.IsOptimized());
    ASSERT_TRUE(velocity.y.IsOptimized());
    SizeModule& size = system.GetSizeModule();
    size.SetEnabled(true);
    size.curve.EditMaxCurve().Assign(bend, 3);
    size.curve.SetState(kMinMaxCurve);

    ParticleArrays& particles = system.GetParticles();
    ASSERT_EQ(particles.GetCount(), size_t(kCount));
    std::vector<float> ages(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        ages[i] = (particles.startLifetime[i] - particles.lifetime[i]) / particles.startLifetime[i];
        // Cleared because the pass adds to this array, and the comparison below expects the
        // curve's value on its own.
        particles.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    }
    velocity.Update(system.GetSettings(), system.GetPlayback(), particles, 0, kCount);
    // Starts at 2 and not at 1, so the result shows that the pass multiplies the size it is given
    // and does not overwrite it.
    std::vector<float> sizes(kCount, 2.0f);
    size.Update(particles, sizes.data(), 0, kCount);
    // Comparing the bits is stricter than ==, which takes 0 and -0 for equal.
    const auto bits = [](float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    for (int i = 0; i < kCount; ++i)
    {
        SCOPED_TRACE(testing::Message() << "age " << ages[i]);
        // The added zero repeats what the pass does to the cleared array: 0 + -0 is +0, so a curve
        // value of -0 would otherwise differ in its sign bit.
        EXPECT_EQ(bits(particles.animatedVelocity[i].x), bits(0.0f + velocity.x.Evaluate(ages[i], 1.0f)));
        EXPECT_EQ(bits(particles.animatedVelocity[i].y), bits(0.0f + velocity.y.Evaluate(ages[i], 1.0f)));
        EXPECT_EQ(bits(particles.animatedVelocity[i].z), bits(0.0f + velocity.z.Evaluate(ages[i], 1.0f)));
        // Where the curve is negative the size becomes 0: at age 0.4 the curve gives about -0.5,
        // which is raised to 0 before it is multiplied by 2.
        EXPECT_EQ(bits(sizes[i]), bits(2.0f * std::max(size.curve.Evaluate(ages[i], 1.0f), 0.0f)));
    }
}
