/*
 * Turns corridors into corner points and checks the place, flag and reference of the corners
 * against values worked out by hand. Corridor runs a full path search for the polygon list;
 * Straighten passes such a list to straightenPath and packs the parallel output arrays into Corner
 * records. One test erases a tile between the two steps, so its corridor holds references that no
 * longer resolve.
 */
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"
#include "Runtime/Navigation/Mesh/NavPathSearch.h"
#include "Runtime/Navigation/Mesh/NavStraightPath.h"
#include "Runtime/Navigation/Mesh/dtNavMeshQuery.h"
#include "Runtime/Navigation/Mesh/tests/NavQueryTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VorlaNav;
using namespace VorlaNav::Testing;

namespace
{
std::vector<NavRef> Corridor(QueryHolder& q, const float* from, const float* to)
{
    dtQueryFilter filter;
    const NavRef start = PolygonAt(q.mesh(), from[0], from[2]), end = PolygonAt(q.mesh(), to[0], to[2]);
    // Both outcomes are fine: a start and end in one polygon succeed at once, a longer search is
    // left running for the step below.
    EXPECT_NE(beginPathSearch(*q.query, start, end, from, to, filter) & (StatusRunning | StatusSucceeded), 0u);
    stepPathSearch(*q.query, 100000, nullptr);
    int count = 0;
    endPathSearch(*q.query, &count);
    std::vector<NavRef> refs(256);
    // Plain success is required, so a corridor that stops short of the goal, which carries
    // DetailGoalNotReached, is reported here.
    EXPECT_EQ(takePathSearchResult(*q.query, refs.data(), &count, 256), StatusSucceeded);
    refs.resize(size_t(count));
    return refs;
}

// A plain turn has flag 0. The reference is the polygon or entry that begins at the corner, and 0
// at the end corner.
struct Corner
{
    float x, y, z;
    uint8_t flag;
    NavRef ref;
};

struct Straight
{
    NavStatus status;
    std::vector<Corner> corners;
};

Straight Straighten(QueryHolder& q, const float* from, const float* to, const std::vector<NavRef>& corridor,
                    int max = 32)
{
    // The fill values make an element that was counted but not written show up in the comparisons.
    // A count left at -1 gives no corners.
    std::vector<float> points(size_t(max) * 3, -99.0f);
    std::vector<uint8_t> flags(size_t(max), 99);
    std::vector<NavRef> refs(size_t(max), 99);
    int count = -1;
    Straight out;
    out.status = straightenPath(*q.query, from, to, corridor.data(), int(corridor.size()), points.data(), flags.data(),
                                refs.data(), &count, max);
    for (int i = 0; i < count; ++i)
    {
        out.corners.push_back(
            {points[i * 3u], points[i * 3u + 1], points[i * 3u + 2], flags[size_t(i)], refs[size_t(i)]});
    }
    return out;
}

void ExpectCorner(const Corner& c, float x, float z, uint8_t flag, NavRef ref)
{
    EXPECT_NEAR(c.x, x, 1e-5f);
    EXPECT_NEAR(c.z, z, 1e-5f);
    EXPECT_EQ(c.flag, flag);
    EXPECT_EQ(c.ref, ref);
}

// The halves x < 3 and x > 5 of one tile, joined by a one-way entry from (2.5, 4.5) to (5.5, 4.5).
struct EntryMesh
{
    EntryMesh()
    {
        NavWalkableLayout layout = SquareLayout(1, 1, {{3, 0, 5, 8}});
        layout.links = {{{2.5f, 0, 4.5f}, {5.5f, 0, 4.5f}, false}};
        const NavLayoutTiles tiles = describeWalkableLayout(layout);
        q.holder.Insert(tiles.tiles[0]);
        entry = insertConnection(*q.holder.mesh, tiles.connections[0]);
        // Fatal gtest assertions cannot be used in a constructor, so a failure here is reported
        // and the test goes on.
        EXPECT_NE(entry, 0u);
    }

    QueryHolder q;
    NavRef entry = 0;
};
} // namespace

TEST(NavStraightPath, CornersOfPlainCorridors)
{
    QueryHolder q;
    q.holder.InsertLayout(SquareLayout(1, 1, {{1, 1, 8, 8}}));
    const float a[3] = {0.2f, 0, 0.3f}, b[3] = {0.7f, 0, 0.6f};
    const NavRef only = PolygonAt(q.mesh(), 0.5f, 0.5f);
    Straight s = Straighten(q, a, b, {only});
    EXPECT_EQ(s.status, StatusSucceeded);
    ASSERT_EQ(s.corners.size(), 2u);
    ExpectCorner(s.corners[0], 0.2f, 0.3f, kCornerStart, only);
    ExpectCorner(s.corners[1], 0.7f, 0.6f, kCornerEnd, 0);

    const float from[3] = {7.5f, 0, 0.5f}, to[3] = {0.5f, 0, 7.5f};
    const std::vector<NavRef> corridor = Corridor(q, from, to);
    ASSERT_EQ(corridor.size(), 15u);
    s = Straighten(q, from, to, corridor);
    EXPECT_EQ(s.status, StatusSucceeded);
    ASSERT_EQ(s.corners.size(), 3u);
    ExpectCorner(s.corners[0], 7.5f, 0.5f, kCornerStart, corridor[0]);
    // The point (1, 1) lies on the portal x = 1 and on the next one, z = 1. The corner carries the
    // polygon behind the later portal, the square at (0.5, 1.5).
    ExpectCorner(s.corners[1], 1.0f, 1.0f, 0, PolygonAt(q.mesh(), 0.5f, 1.5f));
    ExpectCorner(s.corners[2], 0.5f, 7.5f, kCornerEnd, 0);

    const NavRef none[1] = {0};
    float points[6];
    int count = -1;
    EXPECT_EQ(straightenPath(*q.query, from, to, none, 1, points, nullptr, nullptr, &count, 2),
              StatusFailed | DetailBadArgument);
    EXPECT_EQ(count, 0);
}

TEST(NavStraightPath, AFullArrayKeepsTheFirstCorners)
{
    // A zigzag: gaps at the right end of z 2-3 and the left end of z 5-6.
    QueryHolder q;
    q.holder.InsertLayout(SquareLayout(1, 1, {{0, 2, 7, 3}, {1, 5, 8, 6}}));
    const float from[3] = {0.5f, 0, 0.5f}, to[3] = {7.5f, 0, 7.5f};
    const std::vector<NavRef> corridor = Corridor(q, from, to);
    const Straight whole = Straighten(q, from, to, corridor);
    EXPECT_EQ(whole.status, StatusSucceeded);
    ASSERT_GE(whole.corners.size(), 4u);
    const Straight two = Straighten(q, from, to, corridor, 2);
    EXPECT_EQ(two.status, StatusSucceeded | DetailOutputFull);
    // The second corner kept is the first turn, not the goal, so its flag is 0 and not kCornerEnd.
    ASSERT_EQ(two.corners.size(), 2u);
    EXPECT_EQ(two.corners[1].x, whole.corners[1].x);
    EXPECT_EQ(two.corners[1].z, whole.corners[1].z);
    EXPECT_EQ(two.corners[1].flag, 0);
}

TEST(NavStraightPath, OffMeshEntriesGetTheirOwnCorners)
{
    EntryMesh m;
    QueryHolder& q = m.q;
    const float from[3] = {1.5f, 0, 4.5f}, to[3] = {6.5f, 0, 4.5f};
    const std::vector<NavRef> corridor = Corridor(q, from, to);
    ASSERT_EQ(corridor.size(), 5u);
    ASSERT_EQ(corridor[2], m.entry);
    const NavRef landing = PolygonAt(q.mesh(), 5.5f, 4.5f);
    // All four points lie on z = 4.5, so the path never bends. The entry's two ends become corners
    // only because it is an entry.
    Straight s = Straighten(q, from, to, corridor);
    EXPECT_EQ(s.status, StatusSucceeded);
    ASSERT_EQ(s.corners.size(), 4u);
    ExpectCorner(s.corners[1], 2.5f, 4.5f, kCornerOffMesh, m.entry);
    ExpectCorner(s.corners[2], 5.5f, 4.5f, 0, landing);
    ExpectCorner(s.corners[3], 6.5f, 4.5f, kCornerEnd, 0);

    // An end on the entry's landing replaces that corner.
    const float landingPoint[3] = {5.5f, 0, 4.5f};
    // This corridor ends on the landing square, where landing and end are the same point. It is
    // listed once, as the end: start, entry, end.
    s = Straighten(q, from, landingPoint, {corridor[0], corridor[1], corridor[2], corridor[3]});
    ASSERT_EQ(s.corners.size(), 3u);
    ExpectCorner(s.corners[2], 5.5f, 4.5f, kCornerEnd, 0);

    // A start on the first portal skips it; the entry beginning there takes over corner 0.
    const float onEntry[3] = {2.5f, 0, 4.5f};
    s = Straighten(q, onEntry, to, {corridor[1], corridor[2], corridor[3], corridor[4]});
    EXPECT_EQ(s.status, StatusSucceeded);
    ASSERT_EQ(s.corners.size(), 3u);
    ExpectCorner(s.corners[0], 2.5f, 4.5f, kCornerOffMesh, m.entry);
    ExpectCorner(s.corners[1], 5.5f, 4.5f, 0, landing);
}

TEST(NavStraightPath, ABrokenCorridorEndsAtTheLastGoodPolygon)
{
    QueryHolder q;
    const std::vector<NavRef> tiles = q.holder.InsertLayout(SquareLayout(2, 1));
    const float from[3] = {4.5f, 0, 4.5f}, to[3] = {12.5f, 0, 4.7f};
    const std::vector<NavRef> corridor = Corridor(q, from, to);
    ASSERT_GE(corridor.size(), 8u);
    // The straight row has 4 squares in the first tile and 5 in this one, whose references in the
    // corridor are dead from here on.
    ASSERT_EQ(eraseTile(*q.holder.mesh, tiles[1], nullptr, nullptr), StatusSucceeded);
    const Straight s = Straighten(q, from, to, corridor);
    EXPECT_EQ(s.status, StatusSucceeded | DetailGoalNotReached);
    ASSERT_EQ(s.corners.size(), 2u);
    const NavRef lastGood = PolygonAt(q.mesh(), 7.5f, 4.5f);
    // The goal (12.5, 4.7) is pulled to the nearest point of the last live square, x 7 to 8 and z
    // 4 to 5: x becomes 8, z stays 4.7.
    ExpectCorner(s.corners[1], 8.0f, 4.7f, 0, lastGood);
}
