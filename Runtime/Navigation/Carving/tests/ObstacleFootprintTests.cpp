/*
 * Checks box and capsule footprints against shapes simple enough to work out by hand. The box
 * tests share a cube that reaches from -1 to 1 on each axis and run tables of height bands or disc
 * positions through it, while the capsule tests pass centre, extents and axis directly. Expected
 * values come from plain geometry in xz, with a tolerance where rounding can enter.
 */
#include "Runtime/Navigation/Carving/ObstacleFootprint.h"
#include "Runtime/Navigation/Mesh/NavGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VorlaNav
{
namespace
{
struct UnitBox
{
    UnitBox()
    {
        const float centre[3] = {0, 0, 0}, half[3] = {1, 1, 1};
        const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
        boxCorners(centre, half, x, y, z, &corners[0].x);
    }

    Vector3f corners[8];
};
} // namespace

TEST(ObstacleFootprint, BoxSlicesToItsSquare)
{
    const UnitBox box;

    struct Case
    {
        float yMin, yMax;
        size_t slicePoints, outlinePoints;
    };

    // Four vertical edges give two slice points each, so a band inside the cube yields 8 just like
    // one that spans it. The outline folds them to the square's 4 corners, and a band above the
    // cube yields nothing.
    const Case cases[] = {{-2, 2, 8, 4}, {0.5f, 0.7f, 8, 4}, {2, 3, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.yMin);
        BoxSlicePoints slice;
        SliceBoxFootprint(slice, box.corners, c.yMin, c.yMax);
        EXPECT_EQ(slice.size(), c.slicePoints);
        InlineBuffer<float, 16> segments;
        BoxFootprintOutline outline;
        EXPECT_EQ(BuildBoxFootprintSegments(segments, outline, box.corners, c.yMin, c.yMax, 0.5f),
                  int(c.outlinePoints));
        EXPECT_EQ(segments.size(), c.outlinePoints * 4);
        for (size_t k = 0; k < segments.size(); k += 4)
        {
            // Every segment is a side of the square pushed out by the radius.
            EXPECT_NEAR(std::max(std::fabs(segments[k]), std::fabs(segments[k + 1])), 1.5f, 1e-5f);
        }
    }
    // Seven corners are no box: the slice must come out empty although the band spans the cube.
    BoxSlicePoints slice;
    SliceBoxFootprint(slice, std::span<const Vector3f>(box.corners, 7), -2, 2);
    EXPECT_EQ(slice.size(), 0u);
}

TEST(ObstacleFootprint, DiscPenetratesTheBox)
{
    const UnitBox box;

    struct Case
    {
        float x;
        int contact;
        float depth;
    };

    // Depth is half width plus disc radius minus distance: 1 + 0.5 - 1.2 = 0.3, while 1.6 lies
    // past 1.5 and misses.
    const Case cases[] = {{0.0f, 1, 1.5f}, {1.2f, 1, 0.3f}, {1.6f, 0, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        // Starting at -1 shows that a miss writes 0 as well.
        float depth = -1.0f;
        EXPECT_EQ(BoxFootprintPenetration(depth, box.corners, Vector3f(c.x, 0, 0), 0.5f, -0.5f, 0.5f), c.contact);
        EXPECT_NEAR(depth, c.depth, 1e-5f);
    }
    float depth = -1.0f;
    EXPECT_EQ(BoxFootprintPenetration(depth, box.corners, Vector3f(), 0.5f, 3.0f, 4.0f), 0);
    EXPECT_EQ(depth, 0.0f);
}

TEST(ObstacleFootprint, CapsuleSlices)
{
    Vector2f ends[2];
    float radius = 0.0f;
    // Upright, its bottom end 0.5 above the band: the bottom cap's circle at that height.
    EXPECT_EQ(SliceCapsuleFootprint(ends, radius, Vector3f(0, 4.5f, 0), Vector3f(1, 3, 1), Vector3f(0, 1, 0), 0, 2), 1);
    // The y extent 3 includes the cap of radius 1, so the core ends at 4.5 - 2 = 2.5 and the
    // circle at height 2 has radius sqrt(1 - 0.25).
    EXPECT_NEAR(radius, std::sqrt(0.75f), 1e-6f);
    EXPECT_EQ(SliceCapsuleFootprint(ends, radius, Vector3f(0, 6, 0), Vector3f(1, 3, 1), Vector3f(0, 1, 0), 0, 2), 0);

    // Leaning 45 degrees, the core from (-2, -2) to (2, 2) in x and y crossing the band.
    const float a = std::sqrt(0.5f);
    const Vector3f axis(-a, -a, 0); // pointing down: turned up first
    const Vector3f extents(1, 1 + 2 * std::sqrt(2.0f), 1);
    ASSERT_EQ(SliceCapsuleFootprint(ends, radius, Vector3f(), extents, axis, -1, 1), 2);
    EXPECT_FLOAT_EQ(radius, 1.0f);
    // The band cuts the core at 1/4 and 3/4 of its rise of 4. The reach widens that by about 0.073
    // on both sides, which puts the ends near x = -1.293 and 1.293.
    const float span = 4.0f, reach = 1.0f * (1.0f - a) / span;
    EXPECT_NEAR(ends[0].x, -2.0f + 4.0f * (1.0f / span - reach), 1e-5f);
    EXPECT_NEAR(ends[1].x, -2.0f + 4.0f * (3.0f / span + reach), 1e-5f);
    // A band past the top keeps the top end.
    ASSERT_EQ(SliceCapsuleFootprint(ends, radius, Vector3f(), extents, axis, -1, 5), 2);
    EXPECT_NEAR(ends[1].x, 2.0f, 1e-5f);

    float depth = 0.0f;
    EXPECT_EQ(CapsuleFootprintPenetration(depth, Vector3f(), Vector3f(1, 3, 1), Vector3f(0, 1, 0), Vector3f(1.2f, 0, 0),
                                          0.5f, -1, 1),
              1);
    EXPECT_NEAR(depth, 0.3f, 1e-5f);
    EXPECT_EQ(CapsuleFootprintPenetration(depth, Vector3f(), Vector3f(1, 3, 1), Vector3f(0, 1, 0), Vector3f(1.6f, 0, 0),
                                          0.5f, -1, 1),
              0);
}

TEST(ObstacleFootprint, HalfExtents)
{
    const Vector3f up = CapsuleHalfExtents({1, 3, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_EQ(up, Vector3f(1, 3, 1));
    const Vector3f lying = CapsuleHalfExtents({1, 3, 1}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1});
    EXPECT_EQ(lying, Vector3f(3, 1, 1));
    const float a = std::sqrt(0.5f);
    // Each world extent sums the half sizes times the absolute axis components: x gets 1 * a + 2 *
    // a, about 2.121.
    const Vector3f turned = BoxHalfExtents({1, 1, 2}, {a, 0, -a}, {0, 1, 0}, {a, 0, a});
    EXPECT_NEAR(turned.x, 3 * a, 1e-5f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);
    EXPECT_NEAR(turned.z, 3 * a, 1e-5f);
}
} // namespace VorlaNav
