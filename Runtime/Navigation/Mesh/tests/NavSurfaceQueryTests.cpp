/*
 * Checks surface queries on small meshes: casts, slides, neighbourhoods and wall segments, along
 * with the ordered interval list. The tests find polygons by position and compare the results with
 * distances worked out by hand. The queries write into arrays the caller owns; when one is too
 * small they still succeed, cap the count and add DetailOutputFull. One test runs a path search
 * and then these queries on a single query object and checks that nothing is allocated on the way.
 */
#include "Runtime/Navigation/Mesh/NavPathSearch.h"
#include "Runtime/Navigation/Mesh/NavStraightPath.h"
#include "Runtime/Navigation/Mesh/NavSurfaceQueries.h"
#include "Runtime/Navigation/Mesh/dtNavMeshQuery.h"
#include "Runtime/Navigation/Mesh/tests/NavQueryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace VorlaNav;
using namespace VorlaNav::Testing;

namespace
{
// One tile of squares with the square [2, 3] x [2, 3] in area 1 and a hole over [2, 3] x [5, 6].
NavTileDescription WallAndAreaTile()
{
    NavTileDescription tile = describeWalkableLayout(SquareLayout(1, 1, {{2, 5, 3, 6}})).tiles[0];
    // The limits apply to polygon centres, so only the square centred on (2.5, 2.5) changes its
    // area.
    SetAreaWhere(tile, 1, [](float x, float z) { return x > 2 && x < 3 && z > 2 && z < 3; });
    return tile;
}
} // namespace

TEST(NavSurfaceQueries, CastsEndInsideAtAWallOrAtARefusedPolygon)
{
    QueryHolder q;
    q.holder.Insert(WallAndAreaTile());
    dtQueryFilter filter;
    filter.setAreaCost(0, 2.0f);
    filter.setAreaCost(1, 5.0f);
    const NavRef a = PolygonAt(q.mesh(), 0.5f, 5.5f), b = PolygonAt(q.mesh(), 1.5f, 5.5f);

    SurfaceCastHit hit;
    NavRef path[8];
    int count = -1;
    const float from[3] = {0.3f, 0, 5.5f};
    const float inside[3] = {0.8f, 0, 5.2f};
    // The segment stays in one polygon: t is 1 and nextRef equals lastRef, which marks a cast that
    // met no wall. Its length is about 0.583, so at cost 2 the total is about 1.166.
    ASSERT_EQ(castSegment(*q.query, a, from, inside, filter, &hit, path, &count, 8), StatusSucceeded);
    EXPECT_EQ(hit.t, 1.0f);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(path[0], a);
    EXPECT_EQ(hit.lastRef, a);
    EXPECT_EQ(hit.nextRef, a);
    EXPECT_EQ(hit.wallNormalX, 0.0f);
    EXPECT_NEAR(hit.cost, 2.0f * std::sqrt(0.5f * 0.5f + 0.3f * 0.3f), 1e-5f);

    // Into the hole's -x side at x = 2: t = (2 - 0.3) / 3.4, two polygons of cost 2 on the way.
    const float throughWall[3] = {3.7f, 0, 5.5f};
    ASSERT_EQ(castSegment(*q.query, a, from, throughWall, filter, &hit, path, &count, 8), StatusSucceeded);
    EXPECT_NEAR(hit.t, 1.7f / 3.4f, 1e-5f);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(path[1], b);
    EXPECT_EQ(hit.lastRef, b);
    // Nothing lies behind a solid edge, so nextRef is 0. The cast covered half of 3.4, that is 1.7
    // units, which cost 3.4.
    EXPECT_EQ(hit.nextRef, 0u);
    EXPECT_NEAR(std::hypot(hit.wallNormalX, hit.wallNormalZ), 1.0f, 1e-6f);
    EXPECT_NEAR(hit.wallNormalZ, 0.0f, 1e-6f) << "perpendicular to a wall along z";
    EXPECT_NEAR(hit.cost, 2.0f * (1.7f / 3.4f) * 3.4f, 1e-4f);

    // Into the area the filter refuses, with a path array of one.
    filter.setIncludeMask(~(1u << 1));
    const float intoArea[3] = {2.5f, 0, 2.5f};
    const float low[3] = {0.5f, 0, 2.5f};
    const NavRef c = PolygonAt(q.mesh(), 0.5f, 2.5f);
    // The cast runs 2 units from x 0.5 and stops at x 2, so t = 1.5 / 2 = 0.75. The array holds
    // just the first polygon, yet lastRef names the second: a full array does not stop the walk.
    // Here nextRef names the refused square, which tells this stop from one at a solid wall.
    EXPECT_EQ(castSegment(*q.query, c, low, intoArea, filter, &hit, path, &count, 1),
              StatusSucceeded | DetailOutputFull);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(hit.lastRef, PolygonAt(q.mesh(), 1.5f, 2.5f));
    EXPECT_EQ(hit.nextRef, PolygonAt(q.mesh(), 2.5f, 2.5f));
    EXPECT_NEAR(hit.t, 1.5f / 2.0f, 1e-5f);
    // A null path array with a maximum of 0 is accepted and counts as full output.
    EXPECT_EQ(castSegment(*q.query, c, low, intoArea, filter, &hit, nullptr, nullptr, 0),
              StatusSucceeded | DetailOutputFull);

    // Across the refused area once it passes: its cost counts for the part inside it.
    filter.setIncludeMask(~0u);
    // 1.5 units at cost 2 and 0.5 units at cost 5 make 3 + 2.5 = 5.5.
    ASSERT_EQ(castSegment(*q.query, c, low, intoArea, filter, &hit, path, &count, 8), StatusSucceeded);
    EXPECT_EQ(count, 3);
    EXPECT_NEAR(hit.cost, (2.0f * 0.75f + 5.0f * 0.25f) * 2.0f, 1e-4f);

    EXPECT_EQ(castSegment(*q.query, 0, low, intoArea, filter, &hit, path, &count, 8), StatusFailed | DetailBadArgument);
}

TEST(NavSurfaceQueries, SlidesStopAtWalls)
{
    QueryHolder q;
    q.holder.Insert(WallAndAreaTile());
    dtQueryFilter filter;
    const NavRef a = PolygonAt(q.mesh(), 0.5f, 5.5f), b = PolygonAt(q.mesh(), 1.5f, 5.5f);
    NavRef visited[8];
    int count = -1;
    float out[3];

    const float from[3] = {0.5f, 0, 5.5f}, next[3] = {1.4f, 0, 5.7f};
    // The target lies inside b, so the slide ends exactly on it and needs no tolerance. The
    // visited list is in walking order and includes the start.
    ASSERT_EQ(slideAlongSurface(*q.query, a, from, next, filter, out, visited, &count, 8), StatusSucceeded);
    EXPECT_EQ(out[0], 1.4f);
    EXPECT_EQ(out[2], 5.7f);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(visited[0], a);
    EXPECT_EQ(visited[1], b);

    // Toward a point inside the hole: the nearest point of its -x wall, after walking a and b.
    const float beyond[3] = {2.2f, 0, 5.5f};
    // The hole covers x 2 to 3 and z 5 to 6, so the point is pulled back along x alone, from 2.2
    // to 2.
    ASSERT_EQ(slideAlongSurface(*q.query, a, from, beyond, filter, out, visited, &count, 8), StatusSucceeded);
    EXPECT_NEAR(out[0], 2.0f, 1e-6f);
    EXPECT_NEAR(out[2], 5.5f, 1e-6f);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(visited[1], b);

    // Off the tile's edge, with room for one reference.
    const float off[3] = {0.5f, 0, 9.0f};
    EXPECT_EQ(slideAlongSurface(*q.query, PolygonAt(q.mesh(), 0.5f, 7.5f), from, off, filter, out, visited, &count, 0),
              StatusSucceeded | DetailOutputFull);
    EXPECT_EQ(count, 0);

    // With mask 0 even the start polygon is refused, which is a plain failure. The second call
    // keeps that mask but flips a bit of the reference, and then the bad argument is what gets
    // reported.
    filter.setIncludeMask(0);
    EXPECT_EQ(slideAlongSurface(*q.query, a, from, next, filter, out, visited, &count, 8), StatusFailed);
    EXPECT_EQ(slideAlongSurface(*q.query, a ^ (NavRef(1) << 48), from, next, filter, out, visited, &count, 8),
              StatusFailed | DetailBadArgument);
}

TEST(NavSurfaceQueries, NeighbourhoodsGrowWithTheRadius)
{
    QueryHolder q;
    q.holder.Insert(WallAndAreaTile());
    dtQueryFilter filter;
    const NavRef start = PolygonAt(q.mesh(), 4.5f, 4.5f);
    const float centre[3] = {4.5f, 0, 4.5f};
    NavRef refs[32], parents[32];
    int count = -1;
    // Radius 0 gives the start alone. Its parent is 0, as it was reached from no other polygon.
    ASSERT_EQ(gatherNeighbourhood(*q.query, start, centre, filter, refs, parents, &count, 32, 0.0f), StatusSucceeded);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(refs[0], start);
    EXPECT_EQ(parents[0], 0u);

    // Radius 1.2: the four edge neighbours (their portals 0.5 away) and the four corner squares (their
    // portals from those about 1.12 away).
    ASSERT_EQ(gatherNeighbourhood(*q.query, start, centre, filter, refs, parents, &count, 32, 1.2f), StatusSucceeded);
    // 1 + 4 + 4 squares. The squares beyond them begin 1.5 from the centre, outside the radius.
    EXPECT_EQ(count, 9);
    for (int i = 1; i < count; ++i)
    {
        EXPECT_NE(linkBetween(q.mesh(), parents[i], refs[i]), nullptr) << i;
    }
    ASSERT_EQ(gatherNeighbourhood(*q.query, start, centre, filter, refs, nullptr, &count, 3, 1.2f),
              StatusSucceeded | DetailOutputFull);
    EXPECT_EQ(count, 3);
}

TEST(NavSurfaceQueries, WallSegmentsSplitABorderEdgeAtItsPortal)
{
    // The square [0, 4]^2 of cell (0, 0) with its +x edge on the border; cell (1, 0) holds [4, 8] x [2, 4].
    QueryHolder q(2048, DefaultParams(4.0f));
    // The facing edges at x = 4 both carry kBorderEdge. The squares share only z 2 to 4 there,
    // half of the left one's edge.
    Square left{0, 4, 0, 4, 0, 0, {0, 0, uint16_t(kBorderEdge | 0), 0}};
    Square right{4, 8, 2, 4, 0, 0, {uint16_t(kBorderEdge | 4), 0, 0, 0}};
    q.holder.Insert(SquaresTile(0, 0, {left}));
    q.holder.Insert(SquaresTile(1, 0, {right}));
    const NavRef poly = PolygonAt(q.mesh(), 2, 2), other = PolygonAt(q.mesh(), 6, 3);
    dtQueryFilter filter;
    float segments[16 * 6];
    NavRef refs[16];
    int count = -1;
    ASSERT_EQ(polygonWallSegments(*q.query, poly, filter, segments, refs, &count, 16), StatusSucceeded);
    ASSERT_EQ(count, 5) << "three plain walls, the portal and the uncovered half";
    int portals = 0, borderWalls = 0;
    for (int i = 0; i < count; ++i)
    {
        const float* s = &segments[i * 6];
        // A segment is six floats, two points of x, y and z. Both x values at 4 pick out the
        // pieces of the border edge; the others are plain walls with reference 0.
        if (s[0] != 4.0f || s[3] != 4.0f)
        {
            EXPECT_EQ(refs[i], 0u);
            continue;
        }
        if (refs[i] == other)
        {
            ++portals;
            EXPECT_NEAR(s[2], 4.0f, 1e-5f);
            // Portal limits are kept in 255ths of the edge. This edge runs from z 4 down to 0 and
            // its half is stored as 127, so the portal ends at about 2.008, not at 2. The bare
            // piece starts at that same value, which leaves no gap between the two.
            EXPECT_NEAR(s[5], 4.0f - 4.0f * 127.0f / 255.0f, 1e-5f);
        }
        else
        {
            ++borderWalls;
            EXPECT_EQ(refs[i], 0u);
            EXPECT_NEAR(s[2], 4.0f - 4.0f * 127.0f / 255.0f, 1e-5f);
            EXPECT_NEAR(s[5], 0.0f, 1e-5f);
        }
    }
    EXPECT_EQ(portals, 1);
    EXPECT_EQ(borderWalls, 1);

    // Without references the portal is left out; a neighbour the filter refuses leaves the whole edge.
    ASSERT_EQ(polygonWallSegments(*q.query, poly, filter, segments, nullptr, &count, 16), StatusSucceeded);
    EXPECT_EQ(count, 4);
    filter.setIncludeMask(~1u);
    // The count is 4 again by another route: before, three walls and the uncovered half; now,
    // three walls and the border edge in one piece.
    ASSERT_EQ(polygonWallSegments(*q.query, poly, filter, segments, nullptr, &count, 16), StatusSucceeded);
    EXPECT_EQ(count, 4);
    ASSERT_EQ(polygonWallSegments(*q.query, poly, filter, segments, nullptr, &count, 2),
              StatusSucceeded | DetailOutputFull);
    EXPECT_EQ(count, 2);

    QueryHolder grid;
    grid.holder.InsertLayout(SquareLayout());
    const NavRef middle = PolygonAt(grid.mesh(), 3.5f, 3.5f);
    dtQueryFilter all;
    ASSERT_EQ(polygonWallSegments(*grid.query, middle, all, segments, nullptr, &count, 16), StatusSucceeded);
    EXPECT_EQ(count, 0) << "inner edges to passing neighbours are no walls";
    // With a reference array the same four inner edges are reported as portals.
    ASSERT_EQ(polygonWallSegments(*grid.query, middle, all, segments, refs, &count, 16), StatusSucceeded);
    EXPECT_EQ(count, 4);
}

TEST(NavSurfaceQueries, IntervalsStayOrderedAndBounded)
{
    EdgeInterval intervals[kMaxEdgeIntervals];
    int count = 0;
    // Inserted out of order, so the order checked below is insertInterval's work. The intervals -1
    // to 0 and 255 to 256 must sort to the two ends.
    insertInterval(intervals, count, 100, 150, 1);
    insertInterval(intervals, count, 10, 50, 2);
    insertInterval(intervals, count, -1, 0, 0);
    insertInterval(intervals, count, 255, 256, 0);
    insertInterval(intervals, count, 60, 90, 3);
    ASSERT_EQ(count, 5);
    const int16_t mins[] = {-1, 10, 60, 100, 255};
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ(intervals[i].portalMin, mins[i]) << i;
    }
    // Ends because an insert below the limit adds an entry even when it repeats an earlier one.
    // The insert after the loop finds the array full and must leave the count alone.
    while (count < kMaxEdgeIntervals)
    {
        insertInterval(intervals, count, 0, 0, 9);
    }
    insertInterval(intervals, count, 0, 0, 9);
    EXPECT_EQ(count, kMaxEdgeIntervals);
}

TEST(NavSurfaceQueries, NothingAllocatesAfterInitialize)
{
    // Declared before the query holder and so destroyed after it: mesh and query are made and
    // freed under the same hooks.
    CountingNavHooks hooks;
    QueryHolder q;
    const std::vector<NavRef> tiles = q.holder.InsertLayout(SquareLayout(2, 2, {{3, 3, 12, 5}}));
    dtQueryFilter filter;
    const float from[3] = {0.5f, 0, 0.5f}, to[3] = {14.5f, 0, 14.5f};
    const NavRef start = PolygonAt(q.mesh(), from[0], from[2]), end = PolygonAt(q.mesh(), to[0], to[2]);
    // Read once the mesh, the query and the look-ups are done, so only the calls below are
    // measured.
    const int before = CountingNavHooks::allocations;

    ASSERT_EQ(beginPathSearch(*q.query, start, end, from, to, filter), StatusRunning);
    // All the work is in the condition. The loop ends on failure too, which endPathSearch then
    // shows.
    while (stepPathSearch(*q.query, 3, nullptr) & StatusRunning)
    {
    }
    int count = 0;
    ASSERT_EQ(endPathSearch(*q.query, &count), StatusSucceeded);
    NavRef corridor[128];
    ASSERT_EQ(takePathSearchResult(*q.query, corridor, &count, 128), StatusSucceeded);
    float points[64 * 3];
    uint8_t flags[64];
    NavRef refs[64];
    int corners = 0;
    ASSERT_EQ(straightenPath(*q.query, from, to, corridor, count, points, flags, refs, &corners, 64), StatusSucceeded);
    // The straight line to the goal enters the hole at (3, 3), so the path needs a turn between
    // its two ends.
    EXPECT_GE(corners, 3);
    float out[3];
    EXPECT_EQ(slideAlongSurface(*q.query, start, from, to, filter, out, refs, &count, 64), StatusSucceeded);
    SurfaceCastHit hit;
    // The hole stops this cast before the goal, and stopping at a wall still counts as success.
    EXPECT_EQ(castSegment(*q.query, start, from, to, filter, &hit, refs, &count, 64), StatusSucceeded);
    EXPECT_EQ(gatherNeighbourhood(*q.query, start, from, filter, refs, nullptr, &count, 64, 3.0f), StatusSucceeded);
    float segments[16 * 6];
    EXPECT_EQ(polygonWallSegments(*q.query, start, filter, segments, refs, &count, 16), StatusSucceeded);
    // Equal counts mean that neither Alloc nor Realloc handed out a block in between; frees do not
    // change this counter.
    EXPECT_EQ(CountingNavHooks::allocations, before);
    (void)tiles;
}

TEST(NavSurfaceQueries, CastsCrossABorderOnlyWhereItsPortalCovers)
{
    // The +x border edge of [0, 4]^2 is linked over z 2 to 4 only, to [4, 8] x [2, 4] in the next cell.
    QueryHolder q(2048, DefaultParams(4.0f));
    Square left{0, 4, 0, 4, 0, 0, {0, 0, uint16_t(kBorderEdge | 0), 0}};
    Square right{4, 8, 2, 4, 0, 0, {uint16_t(kBorderEdge | 4), 0, 0, 0}};
    q.holder.Insert(SquaresTile(0, 0, {left}));
    q.holder.Insert(SquaresTile(1, 0, {right}));
    const NavRef a = PolygonAt(q.mesh(), 2, 2), b = PolygonAt(q.mesh(), 6, 3);
    dtQueryFilter filter;
    SurfaceCastHit hit;
    NavRef path[4];
    int count = 0;

    const float covered[3] = {2, 0, 3}, coveredEnd[3] = {6, 0, 3};
    ASSERT_EQ(castSegment(*q.query, a, covered, coveredEnd, filter, &hit, path, &count, 4), StatusSucceeded);
    EXPECT_EQ(hit.t, 1.0f);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(path[1], b);

    const float bare[3] = {2, 0, 1}, bareEnd[3] = {6, 0, 1};
    // At z 1 the same edge has no link. The cast runs from x 2 towards 6 and stops at x 4, so t =
    // 2 / 4 = 0.5.
    ASSERT_EQ(castSegment(*q.query, a, bare, bareEnd, filter, &hit, path, &count, 4), StatusSucceeded);
    EXPECT_NEAR(hit.t, 0.5f, 1e-6f);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(hit.lastRef, a);
    EXPECT_EQ(hit.nextRef, 0u) << "a wall where no link covers the crossing";
    // Only the size is compared, so the normal may point either way along x.
    EXPECT_NEAR(std::fabs(hit.wallNormalX), 1.0f, 1e-6f);
}
