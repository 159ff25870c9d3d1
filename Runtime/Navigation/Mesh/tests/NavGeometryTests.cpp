/*
 * Checks the geometry helpers of the navigation mesh against small shapes whose answers can be
 * worked out by hand. Most tests run a table of cases through one helper, with SCOPED_TRACE naming
 * the failing row. Output variables in the tables start at values no right answer has, so a helper
 * that leaves one unwritten fails. Points are x, y, z with y up, and the polygon helpers work in
 * xz.
 */
#include "Runtime/Navigation/Mesh/NavGeometry.h"

#include <gtest/gtest.h>

using namespace VorlaNav;

namespace
{
// The unit square in xz, wound as navigation polygons are.
const float kSquare[12] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
} // namespace

TEST(NavGeometry, SegmentDistances)
{
    struct Case
    {
        const char* what;
        bool in3D;
        float p[3], a[3], b[3];
        float distanceSq, t;
    };

    // The 2D rows carry heights that must not count: from (7, -3, 1) to the end (4, 0, 0) the
    // squared distance is 3 * 3 + 1 * 1 = 10. Where the ends coincide the length is 0, and t must
    // come back as 0 instead of a division by zero.
    const Case cases[] = {
        {"2D before the start", false, {-2, 5, 0}, {0, 0, 0}, {4, 0, 0}, 4.0f, 0.0f},
        {"2D past the end", false, {7, -3, 1}, {0, 0, 0}, {4, 0, 0}, 10.0f, 1.0f},
        {"2D beside the middle, height ignored", false, {1, 9, 2}, {0, 0, 0}, {4, 0, 0}, 4.0f, 0.25f},
        {"2D ends coincide in xz", false, {3, 0, 4}, {0, 0, 0}, {0, 5, 0}, 25.0f, 0.0f},
        {"3D vertical segment", true, {0, 5, 0}, {0, 0, 0}, {0, 10, 0}, 0.0f, 0.5f},
        {"3D ends coincide", true, {1, 2, 2}, {0, 0, 0}, {0, 0, 0}, 9.0f, 0.0f},
        {"3D past the end", true, {0, 0, 13}, {0, 0, 0}, {0, 0, 10}, 9.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        float t = -1.0f;
        const float d =
            c.in3D ? pointSegmentDistanceSq3D(c.p, c.a, c.b, t) : pointSegmentDistanceSq2D(c.p, c.a, c.b, t);
        EXPECT_FLOAT_EQ(d, c.distanceSq);
        EXPECT_FLOAT_EQ(t, c.t);
    }
}

TEST(NavGeometry, NearestPointOnTriangleByRegion)
{
    const float a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, c[3] = {0, 0, 4};

    struct Case
    {
        const char* what;
        float p[3];
        float nearest[3];
    };

    // One row for each region the nearest point can fall in: three corners, three edges and the
    // face. Beside bc, (3, 0, 3) is off the middle of the edge by (1, 0, 1), which is
    // perpendicular to it, so the answer is (2, 0, 2).
    const Case cases[] = {
        {"beyond a", {-1, 3, -1}, {0, 0, 0}},       {"beyond b", {6, 0, -1}, {4, 0, 0}},
        {"beyond c", {-1, 0, 7}, {0, 0, 4}},        {"beside ab", {2, 1, -3}, {2, 0, 0}},
        {"beside ac", {-2, 0, 1}, {0, 0, 1}},       {"beside bc", {3, 0, 3}, {2, 0, 2}},
        {"above the inside", {1, 5, 1}, {1, 0, 1}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        float out[3];
        nearestPointOnTriangle(k.p, a, b, c, out);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(out[i], k.nearest[i], 1e-5f);
        }
    }
}

TEST(NavGeometry, ClipSegmentByConvexPolygon)
{
    struct Case
    {
        const char* what;
        float p0[3], p1[3];
        bool result;
        float entryT, exitT;
        int entryEdge, exitEdge;
    };

    // Edges are numbered from their first vertex: 0 is x = 0, 1 is z = 1, 2 is x = 1 and 3 is z =
    // 0. Going from x -1 to 2, the segment enters at 1/3 through edge 0 and leaves at 2/3 through
    // edge 2. An edge of -1 means that end of the segment lies inside.
    const Case cases[] = {
        {"inside throughout", {0.2f, 0, 0.2f}, {0.8f, 0, 0.7f}, true, 0, 1, -1, -1},
        {"across from -x to +x", {-1, 0, 0.5f}, {2, 0, 0.5f}, true, 1.0f / 3, 2.0f / 3, 0, 2},
        {"leaves across +z", {0.5f, 0, 0.5f}, {0.5f, 0, 2.5f}, true, 0, 0.25f, -1, 1},
        {"parallel outside", {-1, 0, 0}, {-1, 0, 1}, false, 0, 1, -1, -1},
        {"misses a corner", {1.5f, 0, -1}, {2.5f, 0, 0.5f}, false, 0, 0, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        float entryT = -1, exitT = -1;
        // Starts at -7 because -1 is a valid answer here.
        int entryEdge = -7, exitEdge = -7;
        EXPECT_EQ(clipSegmentByConvexPolygon(c.p0, c.p1, kSquare, 4, entryT, exitT, entryEdge, exitEdge), c.result);
        // The numbers in rows that expect false are placeholders and are not compared.
        if (c.result)
        {
            EXPECT_NEAR(entryT, c.entryT, 1e-6f);
            EXPECT_NEAR(exitT, c.exitT, 1e-6f);
            EXPECT_EQ(entryEdge, c.entryEdge);
            EXPECT_EQ(exitEdge, c.exitEdge);
        }
    }
}

TEST(NavGeometry, TriangleHeightAndInsideTests)
{
    // The corners lie on the plane y = 1 + 2x + z, which gives the expected heights: at (0.5, 0.5)
    // it is 1 + 1 + 0.5 = 2.5.
    const float a[3] = {0, 1, 0}, b[3] = {0, 3, 2}, c[3] = {2, 5, 0};

    struct Case
    {
        const char* what;
        float p[3];
        bool found;
        float height;
    };

    const Case cases[] = {
        {"at a", {0, 0, 0}, true, 1},
        {"at b", {0, 0, 2}, true, 3},
        {"at c", {2, 0, 0}, true, 5},
        {"inside", {0.5f, 0, 0.5f}, true, 2.5f},
        // 0.00005 of the barycentric weight outside edge ab (x = 0) still answers; 0.001 does not.
        {"just outside", {-0.0001f, 0, 1}, true, 1.9998f},
        {"outside", {-0.002f, 0, 1}, false, 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        float height = -99;
        EXPECT_EQ(triangleHeightAt(k.p, a, b, c, height), k.found);
        if (k.found)
        {
            EXPECT_NEAR(height, k.height, 1e-4f);
        }
    }

    // A point on the border counts as inside, and the height of 7 must make no difference.
    const float onEdge[3] = {0, 0, 0.5f}, inside[3] = {0.5f, 7, 0.5f}, outside[3] = {1.5f, 0, 0.5f};
    EXPECT_TRUE(insideConvexPolygon(onEdge, kSquare, 4));
    EXPECT_TRUE(insideConvexPolygon(inside, kSquare, 4));
    EXPECT_FALSE(insideConvexPolygon(outside, kSquare, 4));
    EXPECT_TRUE(insideConvexPolygon(outside, kSquare, 0)) << "an empty polygon holds every point";

    float distances[4], ts[4];
    EXPECT_TRUE(insidePolygonWithEdgeDistances(inside, kSquare, 4, distances, ts));
    // Has to be the later of the two calls, since the distances and ts checked below are those of
    // the outside point.
    EXPECT_FALSE(insidePolygonWithEdgeDistances(outside, kSquare, 4, distances, ts));
    // Edge j runs from vertex j: edge 2 is the +x side, 0.5 away; edge 0 the -x side, 1.5 away.
    EXPECT_FLOAT_EQ(distances[2], 0.25f);
    // Edge 2 runs from z = 1 to z = 0, so z = 0.5 is halfway along it.
    EXPECT_FLOAT_EQ(ts[2], 0.5f);
    EXPECT_FLOAT_EQ(distances[0], 2.25f);
}

TEST(NavGeometry, PolygonOverlapProjectionAndBoxCorners)
{
    // Touching along x = 1 is not an overlap, while reaching 0.01 into the square is.
    const float shifted[12] = {1, 0, 0, 1, 0, 1, 2, 0, 1, 2, 0, 0};
    const float into[12] = {0.99f, 0, 0, 0.99f, 0, 1, 1.99f, 0, 1, 1.99f, 0, 0};
    EXPECT_FALSE(convexPolygonsOverlap(kSquare, 4, shifted, 4)) << "sharing an edge";
    EXPECT_TRUE(convexPolygonsOverlap(kSquare, 4, into, 4));
    EXPECT_TRUE(convexPolygonsOverlap(kSquare, 4, kSquare, 4));

    // The axis is given as x and z and need not have unit length: the four corners project to 1,
    // 3, 4 and 2.
    const float axis[2] = {1, 2};
    float lo, hi;
    projectOntoAxis(axis, shifted, 4, lo, hi);
    EXPECT_FLOAT_EQ(lo, 1);
    EXPECT_FLOAT_EQ(hi, 4);

    // The box's Y and Z axes are swapped against the world's and the half sizes differ, so mixing
    // up axes or sizes changes the corners. Corner 0 takes the negative side of all three: (1 - 1,
    // 2 - 3, 3 - 2) = (0, -1, 1). Corner 7 takes the positive side of all three.
    const float centre[3] = {1, 2, 3}, half[3] = {1, 2, 3};
    const float x[3] = {1, 0, 0}, y[3] = {0, 0, 1}, z[3] = {0, 1, 0};
    float corners[24];
    boxCorners(centre, half, x, y, z, corners);
    EXPECT_EQ(std::vector<float>(corners, corners + 3), (std::vector<float>{0, -1, 1}));
    EXPECT_EQ(std::vector<float>(corners + 21, corners + 24), (std::vector<float>{2, 5, 5}));
    EXPECT_EQ(std::vector<float>(corners + 3, corners + 6), (std::vector<float>{2, -1, 1})) << "bit 0 picks +X";
    EXPECT_EQ(std::vector<float>(corners + 6, corners + 9), (std::vector<float>{0, -1, 5})) << "bit 1 picks +Y";
}
