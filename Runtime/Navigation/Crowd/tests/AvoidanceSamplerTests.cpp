/*
 * Checks how an AvoidanceSampler turns nearby obstacles into circles, walls and thick segments,
 * and how it scores candidate velocities against them. Every use follows one order: Reset with the
 * agent's position, radius and height, then the Add calls, then SampleVelocity. ScoreCandidate
 * comes last, because it takes no settings itself and works with the weights, speeds and horizon
 * of the latest SampleVelocity. The tests measure time penalties as 2 / (time / horizon + 0.1),
 * with 2 as the default weight, so time 0 costs 20 and a miss about 1.8.
 */
#include "Runtime/Navigation/Crowd/AvoidanceSampler.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VorlaNav;

namespace
{
AvoidanceSettings Quality(uint8_t divisions, uint8_t rings, uint8_t depth)
{
    AvoidanceSettings s;
    s.divisions = divisions;
    s.rings = rings;
    s.depth = depth;
    return s;
}

float Length(const Vector3f& v)
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}
} // namespace

TEST(AvoidanceSampler, DefaultsAndTheShortcutsOfAnEmptyOrStillAgent)
{
    const AvoidanceSettings d;
    EXPECT_EQ(d.velocityBias, 0.7f);
    EXPECT_EQ(d.desiredVelocityWeight, 0.2f);
    EXPECT_EQ(d.currentVelocityWeight, 0.1f);
    EXPECT_EQ(d.timeOfImpactWeight, 2.0f);
    EXPECT_EQ(d.divisions, 7);
    EXPECT_EQ(d.rings, 3);
    EXPECT_EQ(d.depth, 3);

    struct Case
    {
        const char* what;
        bool withCircle;
        float desiredSpeed;
        float horizon;
        Vector3f expected;
    };

    const Vector3f desired(0.6f, 0, 0.8f);
    // Each shortcut returns 0 scored candidates. An empty sampler or a vanishing horizon passes
    // the desired velocity through unchanged, and a vanishing desired speed gives zero; 5e-6
    // already counts as vanishing for both.
    const Case cases[] = {
        {"alone", false, 1.0f, 2.0f, desired},
        {"no horizon", true, 1.0f, 5e-6f, desired},
        {"no desired speed", true, 5e-6f, 2.0f, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AvoidanceSampler sampler;
        sampler.Reset({0, 0, 0}, 0.5f, 2.0f);
        if (c.withCircle)
        {
            sampler.AddCircle({3, 0, 3}, {0, 0, 0}, 0.5f, 0.5f);
        }
        // Starts with values no case expects, so a shortcut that forgot to write its result would
        // fail.
        Vector3f out(9, 9, 9);
        EXPECT_EQ(sampler.SampleVelocity({0, 0, 0}, desired, out, d, 0.5f, 2.0f, c.desiredSpeed, c.horizon), 0);
        EXPECT_EQ(out.x, c.expected.x);
        EXPECT_EQ(out.z, c.expected.z);
    }
}

TEST(AvoidanceSampler, QualityLevelsScoreTheirCandidateCounts)
{
    struct Case
    {
        AvoidanceSettings settings;
        int scored;
    };

    // One pass scores divisions times rings plus one: 5 * 2 + 1 = 11, 1 * 1 + 1 = 2, and 7 * 3 + 1
    // = 22 after clamping. A depth of 0 runs no pass.
    const Case cases[] = {
        {Quality(5, 2, 1), 11},
        {Quality(0, 0, 1), 2}, // 0 divisions and rings count as 1
        {Quality(5, 2, 0), 0},
        {Quality(9, 9, 1), 22}, // clamped to 7 and 3
    };
    for (const Case& c : cases)
    {
        AvoidanceSampler sampler;
        sampler.Reset({0, 0, 0}, 0.5f, 2.0f);
        // Too far away to matter, but it keeps the sampler from being empty, which would take the
        // shortcut and score nothing.
        sampler.AddCircle({20, 0, 20}, {0, 0, 0}, 0.5f, 0.5f);
        Vector3f out;
        EXPECT_EQ(sampler.SampleVelocity({1, 0, 0}, {1, 0, 0}, out, c.settings, 0.5f, 2.0f, 1.0f, 2.0f), c.scored);
    }
    AvoidanceSampler sampler;
    sampler.Reset({0, 0, 0}, 0.5f, 2.0f);
    sampler.AddCircle({20, 0, 20}, {0, 0, 0}, 0.5f, 0.5f);
    Vector3f out;
    const int high = sampler.SampleVelocity({1, 0, 0}, {1, 0, 0}, out, Quality(7, 3, 3), 0.5f, 2.0f, 1.0f, 2.0f);
    // More than one pass's 22 shows that the deeper passes ran; three full passes give the upper
    // bound of 66.
    EXPECT_GT(high, 22);
    EXPECT_LE(high, 66);
    EXPECT_LE(Length(out), 1.001f);
    EXPECT_EQ(out.x, 1.0f) << "nothing in the way: the desired velocity itself is the first candidate";
    EXPECT_EQ(out.z, 0.0f);
}

TEST(AvoidanceSampler, WallsTouchingForbidAndWallsBehindAreDropped)
{
    AvoidanceSampler sampler;
    sampler.Reset({0, 0, 0}, 0.5f, 2.0f);
    // The order of the ends tells which side a wall faces. The same two points in the opposite
    // order are kept further down, so swapping them would silently lose the wall.
    sampler.AddWall({1, 0, 1}, {-1, 0, 1}); // the agent behind it
    EXPECT_EQ(sampler.WallCount(), 0);
    sampler.AddWall({-1, 0, 0.03f}, {1, 0, 0.03f});
    ASSERT_EQ(sampler.WallCount(), 1);
    EXPECT_EQ(sampler.Wall(0).touching, 1);
    EXPECT_EQ(sampler.Wall(0).timeScale, 0.5f);

    Vector3f out;
    const AvoidanceSettings settings;
    sampler.SampleVelocity({0, 0, 0}, {0, 0, 1}, out, settings, 0.5f, 2.0f, 1.0f, 2.0f);
    const float v[2] = {0, 0}, d[2] = {0, 1};
    // Seven directions from 0 to 3 radians, all on the wall's side; the opposite direction below
    // must stay under the penalty of time 0, or the agent could not get away.
    for (float angle = 0.0f; angle <= 3.14159f; angle += 0.5f)
    {
        EXPECT_GE(sampler.ScoreCandidate(0.5f * std::cos(angle), 0.5f * std::sin(angle), v, d), 20.0f)
            << "time 0 gives the largest penalty, angle " << angle;
    }
    EXPECT_LT(sampler.ScoreCandidate(0.0f, -0.5f, v, d), 20.0f);
    sampler.SampleVelocity({0, 0, 0}, {0.96f, 0, 0.28f}, out, settings, 0.5f, 2.0f, 1.0f, 2.0f);
    EXPECT_LT(out.z, 0.0f) << "heading along the wall, not into it";

    // A wall ahead at a distance is hit after the time along the candidate, halved by its scale.
    sampler.Reset({0, 0, 0}, 0.5f, 2.0f);
    sampler.AddWall({-1, 0, 1}, {1, 0, 1});
    ASSERT_EQ(sampler.WallCount(), 1);
    EXPECT_EQ(sampler.Wall(0).touching, 0);
    sampler.SampleVelocity({0, 0, 0}, {0, 0, 1}, out, settings, 0.5f, 10.0f, 1.0f, 10.0f);
    // The candidate equals the desired velocity, so that term is 0; the current velocity is zero,
    // which costs 0.1 for a difference of 1 and is taken off. The wall, 1 away at speed 1, counts
    // with time 2: 2 / (0.2 + 0.1) = 6.67.
    const float timePenalty = sampler.ScoreCandidate(0.0f, 1.0f, v, d) - 0.1f * 1.0f;
    EXPECT_NEAR(timePenalty, 2.0f / (2.0f / 10.0f + 0.1f), 1e-4f);
}

TEST(AvoidanceSampler, TwoAgentsHeadOnBothTurnToMirroredSides)
{
    const AvoidanceSettings settings;
    auto sample = [&](const Vector3f& own, const Vector3f& other, const Vector3f& velocity)
    {
        AvoidanceSampler sampler;
        sampler.Reset(own, 0.5f, 2.0f);
        sampler.AddCircle(other, Vector3f(-velocity.x, 0, -velocity.z), 0.5f, 0.5f);
        Vector3f out;
        sampler.SampleVelocity(velocity, velocity, out, settings, 0.5f, 2.0f, 1.0f, 2.0f);
        return out;
    };
    // The second call is the first turned by half a circle, so its result must be the first with
    // both signs changed. Each agent then turns to the same side of its own heading and they pass
    // each other; turning to the same world side would keep them in each other's way.
    const Vector3f a = sample({-1, 0, 0}, {1, 0, 0}, {1, 0, 0});
    const Vector3f b = sample({1, 0, 0}, {-1, 0, 0}, {-1, 0, 0});
    EXPECT_LT(a.z, -0.01f) << "a turns";
    EXPECT_LT(a.x, 1.0f);
    EXPECT_NEAR(b.z, -a.z, 1e-5f);
    EXPECT_NEAR(b.x, -a.x, 1e-5f);
}

TEST(AvoidanceSampler, MovingCirclesAndSegmentsScoreTheirTimeOfImpact)
{
    struct Case
    {
        const char* what;
        bool segment;
        Vector3f p0, p1; // the circle at p0
        float candidateX, candidateZ;
        float expectedTime;
    };

    // The own radius 0.5 is part of every radius; candidates at speed 1 from the origin.
    const Case cases[] = {
        {"circle ahead", false, {3, 0, 0}, {}, 1, 0, 3.0f - 1.0f},
        {"circle missed", false, {3, 0, 3}, {}, 1, 0, 10.0f},
        {"circle overlapping", false, {0.5f, 0, 0}, {}, 1, 0, 2.0f * 0.5f / 1.5f},
        // Along its middle a segment counts half as soon.
        {"segment across the way", true, {3, 0, -1}, {3, 0, 1}, 1, 0, 2.5f * 0.5f},
        {"segment beside the way, parallel", true, {-3, 0, 2}, {3, 0, 2}, 1, 0, 10.0f},
        {"segment end on", true, {3, 0, 0}, {5, 0, 0}, 1, 0, 3.0f},
        {"segment near its end", true, {3, 0, -1.8f}, {3, 0, 0.2f}, 1, 0, 2.5f * 0.82f},
    };
    // The factor on a segment's time grows from 0.5 in the middle to 1 at the ends. In the last
    // case the way meets the segment at 0.9 of its length: 0.5 + 0.5 * 0.8 * 0.8 = 0.82. The
    // overlapping circle gets time 0.67 and a penalty of 12, below the 20 of time 0, so an overlap
    // makes a candidate costly without forbidding it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AvoidanceSampler sampler;
        sampler.Reset({0, 0, 0}, 0.5f, 2.0f);
        if (c.segment)
        {
            sampler.AddThickSegment(c.p0, c.p1, {0, 0, 0}, 0.5f, 1.0f);
        }
        else
        {
            sampler.AddCircle(c.p0, {0, 0, 0}, 0.5f, 1.0f);
        }
        Vector3f out;
        sampler.SampleVelocity({0, 0, 0}, {1, 0, 0}, out, AvoidanceSettings{}, 0.5f, 2.0f, 1.0f, 10.0f);
        // Current and desired velocity are both set to the candidate, so their terms vanish and
        // the penalty is that of time alone.
        const float v[2] = {c.candidateX, c.candidateZ}, d[2] = {c.candidateX, c.candidateZ};
        const float penalty = sampler.ScoreCandidate(c.candidateX, c.candidateZ, v, d);
        EXPECT_NEAR(penalty, 2.0f / (c.expectedTime / 10.0f + 0.1f), 1e-3f);
    }
}

TEST(AvoidanceSampler, ObstaclesBecomeSegmentsAndCircles)
{
    AvoidanceSampler sampler;
    sampler.Reset({0, 0, 0}, 0.5f, 2.0f);
    // The box spans x from 2 to 4, z from -1 to 1 and y from -1 to 3, which overlaps the agent's
    // height from 0 to 2. It has no radius of its own, so the agent's 0.5 is all its side and
    // corners get.
    sampler.AddBoxObstacle({3, 1, 0}, {1, 2, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0.5f});
    ASSERT_EQ(sampler.SegmentCount(), 1) << "only the side at x = 2 faces the agent";
    const AvoidanceThickSegment& side = sampler.Segment(0);
    EXPECT_NEAR(side.p0[0], 2.0f, 1e-5f);
    EXPECT_NEAR(side.p1[0], 2.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(side.p0[1] - side.p1[1]), 2.0f, 1e-5f);
    EXPECT_EQ(side.radius, 0.5f);
    EXPECT_EQ(side.velocity[1], 0.5f);
    ASSERT_EQ(sampler.CircleCount(), 2) << "the facing side's two corners";
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(sampler.Circle(i).position[0], 2.0f, 1e-5f);
        EXPECT_EQ(sampler.Circle(i).radius, 0.5f);
        EXPECT_EQ(sampler.Circle(i).weight, 1.0f);
    }

    sampler.Reset({0, 0, 0}, 0.5f, 2.0f);
    sampler.AddBoxObstacle({3, 10, 0}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    EXPECT_EQ(sampler.SegmentCount() + sampler.CircleCount(), 0) << "above the agent's height";

    // Standing with its lower cap 0.2 into the band: one disc of the cap's section; lying along x:
    // a disc at each end and the segment between.
    sampler.Reset({0, 0, 0}, 0.5f, 2.0f);
    // The capsule's lowest point is 2.8 - 1 = 1.8 and the agent's top is 2. The cap's centre lies
    // at 2.2, 0.2 above that top, so the section there has radius 0.35, and the agent's 0.5 makes
    // it 0.85.
    sampler.AddCapsuleObstacle({3, 2.8f, 0}, {0.4f, 1.0f, 0.4f}, {0, 1, 0}, {0, 0, 0});
    ASSERT_EQ(sampler.CircleCount(), 1);
    EXPECT_EQ(sampler.SegmentCount(), 0);
    EXPECT_NEAR(sampler.Circle(0).radius, std::sqrt(0.4f * 0.4f - 0.2f * 0.2f) + 0.5f, 1e-5f);
    sampler.Reset({0, 0, 0}, 0.5f, 2.0f);
    sampler.AddCapsuleObstacle({3, 0.5f, 0}, {0.4f, 2.0f, 0.4f}, {1, 0, 0}, {0, 0, 0});
    ASSERT_EQ(sampler.CircleCount(), 2);
    ASSERT_EQ(sampler.SegmentCount(), 1);
    EXPECT_EQ(sampler.Segment(0).p0[0], sampler.Circle(0).position[0]);
    EXPECT_EQ(sampler.Segment(0).p1[0], sampler.Circle(1).position[0]);
    EXPECT_EQ(sampler.Segment(0).radius, sampler.Circle(0).radius);
}

TEST(AvoidanceSampler, EntriesPastTheLastOfAKindAreDropped)
{
    AvoidanceSampler sampler;
    sampler.Reset({0, 0, 0}, 0.5f, 2.0f);
    // Runs once more than there are places, so the last entry of each kind must be refused.
    for (int i = 0; i <= kMaxAvoidanceEntries; ++i)
    {
        sampler.AddCircle({float(i), 0, 5}, {0, 0, 0}, 0.5f, 0.5f);
        sampler.AddWall({-1, 0, 1.0f + float(i)}, {1, 0, 1.0f + float(i)});
        sampler.AddThickSegment({float(i), 0, 5}, {float(i), 0, 6}, {0, 0, 0}, 0.5f, 1.0f);
    }
    EXPECT_EQ(sampler.CircleCount(), kMaxAvoidanceEntries);
    EXPECT_EQ(sampler.WallCount(), kMaxAvoidanceEntries);
    EXPECT_EQ(sampler.SegmentCount(), kMaxAvoidanceEntries);
    // The last place still holds the entry that filled it, which shows that the extra one did not
    // overwrite it.
    EXPECT_EQ(sampler.Circle(kMaxAvoidanceEntries - 1).position[0], float(kMaxAvoidanceEntries - 1));
}
