/*
 * Exercises the path an agent follows across a small mesh: joining moves and shortcuts to its
 * start, replacing and moving its target, sliding, straightening and taking off-mesh links. The
 * fixtures fill the mesh first and then give the corridor its buffer; the agent is placed with
 * Reset before SetPath, which takes a target but no position. A link is crossed in two steps:
 * MoveOverOffMeshLink leaves it first in the path, and LeaveOffMeshLink then drops it. The last
 * test runs corridor, grid, boundary and sampler together and counts allocations.
 */
#include "Runtime/Navigation/Crowd/AgentBoundary.h"
#include "Runtime/Navigation/Crowd/AgentCorridor.h"
#include "Runtime/Navigation/Crowd/AvoidanceSampler.h"
#include "Runtime/Navigation/Crowd/NeighbourGrid.h"
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"
#include "Runtime/Navigation/Mesh/NavStraightPath.h"
#include "Runtime/Navigation/Mesh/tests/NavQueryTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VorlaNav;
using namespace VorlaNav::Testing;

namespace
{
// An invalid corridor still holds one entry, so the tests compare a cleared path with {0} and not
// with an empty list.
std::vector<NavRef> PathOf(const AgentCorridor& corridor)
{
    return std::vector<NavRef>(corridor.Path(), corridor.Path() + corridor.PathCount());
}

// One tile of 1 x 1 squares over [0, 8] x [0, 8] at height 0 and a corridor on it.
class CorridorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        q.holder.InsertLayout(SquareLayout());
        // The small capacity of 4 lets a path of five squares force the buffer to grow.
        ASSERT_TRUE(corridor.Init(q.mesh(), 4));
    }

    NavRef At(float x, float z) const { return PolygonAt(q.mesh(), x, z); }

    // Replaces path and target but leaves the position alone, so the agent must already stand in
    // the first square when a test goes on to move or optimise. Each pair is a point inside the
    // wanted square.
    void SetPathThrough(std::initializer_list<std::pair<float, float>> squares, const Vector3f& target)
    {
        std::vector<NavRef> path;
        for (const auto& [x, z] : squares)
        {
            path.push_back(At(x, z));
        }
        corridor.SetPath(target, *q.query, path.data(), int(path.size()), false);
    }

    QueryHolder q;
    AgentCorridor corridor;
    dtQueryFilter filter;
};
} // namespace

TEST(AgentCorridorMerges, MovesAndShortcutsJoinThePathStart)
{
    struct Case
    {
        const char* what;
        bool shortcut;
        std::vector<NavRef> path;
        std::vector<NavRef> visited;
        int capacity;
        std::vector<NavRef> expected;
    };

    // Both merges look for the last polygon the path shares with the visited list. A move puts
    // what was visited after it in front, newest first: path 1 2 3 4 with visited 1 2 5 2 3 6
    // shares 3, so 6 goes before 3 4. A shortcut keeps the visited order up to the shared polygon:
    // 1 6 4 on path 1 2 3 4 5 gives 1 6 4 5. If nothing is shared the path stays, and what exceeds
    // the capacity is cut from the far end.
    const Case cases[] = {
        {"move ahead", false, {1, 2, 3, 4}, {1, 2, 3}, 8, {3, 4}},
        {"move back off the path", false, {1, 2, 3}, {1, 9}, 8, {9, 1, 2, 3}},
        {"move revisiting a polygon", false, {1, 2, 3, 4}, {1, 2, 5, 2, 3, 6}, 8, {6, 3, 4}},
        {"move sharing nothing", false, {1, 2}, {7, 8}, 8, {1, 2}},
        {"move cut to the capacity", false, {1, 2, 3}, {1, 7, 8}, 3, {8, 7, 1}},
        {"shortcut rejoining later", true, {1, 2, 3, 4, 5}, {1, 6, 4}, 8, {1, 6, 4, 5}},
        {"shortcut whose j is 0", true, {1, 2, 3}, {1, 7}, 8, {1, 2, 3}},
        {"shortcut sharing nothing", true, {1, 2, 3}, {7, 8}, 8, {1, 2, 3}},
        {"shortcut cut to the capacity", true, {1, 2, 3}, {1, 5, 6, 3}, 3, {1, 5, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<NavRef> path = c.path;
        // The buffer has 16 entries in each case, so a merge that lengthens the path has room and
        // the capacity passed in is the only limit under test.
        path.resize(16, 0);
        const int count = c.shortcut ? MergeShortcutIntoPathStart(path.data(), int(c.path.size()), c.capacity,
                                                                  c.visited.data(), int(c.visited.size()))
                                     : MergeMoveIntoPathStart(path.data(), int(c.path.size()), c.capacity,
                                                              c.visited.data(), int(c.visited.size()));
        path.resize(size_t(count));
        EXPECT_EQ(path, c.expected);
    }
}

TEST_F(CorridorFixture, ResetClearAndSetPathKeepFlagsAndStamp)
{
    EXPECT_TRUE(corridor.IsValid());
    corridor.Reset(0, {1, 2, 3});
    EXPECT_FALSE(corridor.IsValid());
    EXPECT_EQ(PathOf(corridor), (std::vector<NavRef>{0}));
    corridor.Reset(At(0.5f, 0.5f), {0.5f, 0, 0.5f});
    EXPECT_TRUE(corridor.IsValid());
    EXPECT_EQ(corridor.Target().x, 0.5f);

    // Longer than the buffer of 4: grown to 8; the target's y comes from the last polygon.
    SetPathThrough({{0.5f, 0.5f}, {1.5f, 0.5f}, {2.5f, 0.5f}, {3.5f, 0.5f}, {4.5f, 0.5f}}, {4.5f, 3.0f, 0.5f});
    EXPECT_EQ(corridor.PathCount(), 5);
    EXPECT_EQ(corridor.PathCapacity(), 8);
    EXPECT_EQ(corridor.Target().y, 0.0f);
    // Its own path from the second polygon on: the buffer is read in place.
    corridor.SetPath({4.5f, 0, 0.5f}, *q.query, corridor.Path() + 1, 4, false);
    // Source and destination overlap here: entries 1 to 4 move to 0 to 3, so a copy that overwrote
    // an entry before reading it would show up as a wrong polygon.
    EXPECT_EQ(PathOf(corridor), (std::vector<NavRef>{At(1.5f, 0.5f), At(2.5f, 0.5f), At(3.5f, 0.5f), At(4.5f, 0.5f)}));
    const NavRef partial[] = {At(0.5f, 0.5f)};
    corridor.SetPath({0.2f, 1.0f, 0.5f}, *q.query, partial, 1, true);
    EXPECT_TRUE(corridor.IsPartial());

    EXPECT_FALSE(corridor.IsStale());
    corridor.MarkStale(true);
    EXPECT_TRUE(corridor.IsStale());
    // The polygon is the right one, the last of the path, so the stamp alone causes the refusal.
    // Below, the stamp is fresh again and the polygon alone is wrong, and only then do both
    // conditions hold.
    EXPECT_FALSE(corridor.TryMoveTarget(At(0.5f, 0.5f), {0.2f, 0, 0.2f})) << "a stale stamp is refused";
    corridor.MarkStale(false);
    EXPECT_FALSE(corridor.TryMoveTarget(At(1.5f, 0.5f), {1.2f, 0, 0.2f})) << "not the last polygon";
    // The path was set as partial, which does not keep its target from moving within the last
    // polygon.
    EXPECT_TRUE(corridor.TryMoveTarget(At(0.5f, 0.5f), {0.2f, 0, 0.2f}));
    EXPECT_EQ(corridor.Target().x, 0.2f);

    corridor.Clear();
    EXPECT_FALSE(corridor.IsValid());
    EXPECT_EQ(PathOf(corridor), (std::vector<NavRef>{0}));
}

TEST_F(CorridorFixture, MovingSlidesAndMergesThePathStart)
{
    corridor.Reset(At(0.5f, 0.5f), {0.5f, 0, 0.5f});
    SetPathThrough({{0.5f, 0.5f}, {1.5f, 0.5f}, {2.5f, 0.5f}}, {2.5f, 0, 0.5f});
    const std::vector<NavRef> before = PathOf(corridor);

    // Only the height differs from the agent's place, and a change of height alone is no move:
    // neither the path nor the surface height of 0 may follow the 5.
    corridor.MovePosition({0.5f, 5.0f, 0.5f}, *q.query, filter);
    EXPECT_EQ(PathOf(corridor), before);
    EXPECT_EQ(corridor.Position().y, 0.0f) << "the same x and z change nothing";

    // The slide goes from the first square into the second, so the merge drops the first and the
    // path begins where the agent now stands.
    corridor.MovePosition({1.7f, 2.0f, 0.4f}, *q.query, filter);
    EXPECT_EQ(PathOf(corridor), (std::vector<NavRef>{At(1.5f, 0.5f), At(2.5f, 0.5f)}));
    EXPECT_NEAR(corridor.Position().x, 1.7f, 1e-6f);
    EXPECT_EQ(corridor.Position().y, 0.0f) << "on the surface";

    // Beyond the tile's edge the slide stops at the border.
    corridor.MovePosition({1.7f, 0.0f, -3.0f}, *q.query, filter);
    EXPECT_NEAR(corridor.Position().z, 0.0f, 1e-6f);
    // Being stopped by the border is an ordinary result of a slide, unlike the refused start
    // polygon below, which leaves the position as it was and the corridor invalid.
    EXPECT_TRUE(corridor.IsValid());

    dtQueryFilter refuses;
    // An include mask of 0 matches no polygon, not even the one the agent stands on.
    refuses.setIncludeMask(0);
    corridor.MovePosition({1.2f, 0.0f, 0.2f}, *q.query, refuses);
    EXPECT_FALSE(corridor.IsValid()) << "a slide that fails invalidates";
    EXPECT_NEAR(corridor.Position().x, 1.7f, 1e-6f);
}

TEST_F(CorridorFixture, VisibilityAndTopologyTakeShortcuts)
{
    // Around [1, 2] x [0, 1] through the row above.
    corridor.Reset(At(0.5f, 0.5f), {0.5f, 0, 0.5f});
    SetPathThrough({{0.5f, 0.5f}, {0.5f, 1.5f}, {1.5f, 1.5f}, {2.5f, 1.5f}, {2.5f, 0.5f}}, {2.5f, 0, 0.5f});
    // The straight line to the target crosses three squares of the lower row. They end in the
    // path's last polygon, so the shortcut replaces the whole detour of five with these three.
    corridor.OptimizeVisibility({2.5f, 0, 0.5f}, *q.query, filter);
    EXPECT_EQ(PathOf(corridor), (std::vector<NavRef>{At(0.5f, 0.5f), At(1.5f, 0.5f), At(2.5f, 0.5f)}));

    // Off the mesh the cast stops short of the point: the path stays.
    SetPathThrough({{0.5f, 0.5f}, {0.5f, 1.5f}, {1.5f, 1.5f}}, {1.5f, 0, 1.5f});
    const std::vector<NavRef> before = PathOf(corridor);
    // The agent is still at (0.5, 0.5), as optimising does not move it, and the cast to the left
    // ends at the border x = 0. A cast that is cut short proves no free way, so nothing may be
    // merged.
    corridor.OptimizeVisibility({-5.0f, 0, 0.5f}, *q.query, filter);
    EXPECT_EQ(PathOf(corridor), before);

    // The path goes up, across and down again although its first and last squares share an edge,
    // so a search over the mesh can replace four polygons with two.
    SetPathThrough({{0.5f, 0.5f}, {0.5f, 1.5f}, {1.5f, 1.5f}, {1.5f, 0.5f}}, {1.5f, 0, 0.5f});
    EXPECT_TRUE(corridor.OptimizeTopology(*q.query, filter));
    EXPECT_EQ(PathOf(corridor), (std::vector<NavRef>{At(0.5f, 0.5f), At(1.5f, 0.5f)}));
    // The shortened path has two polygons, which leaves nothing between start and end to save;
    // false here means no change, not a failure of the corridor.
    EXPECT_FALSE(corridor.OptimizeTopology(*q.query, filter)) << "fewer than 3 polygons";
}

namespace
{
// Two halves apart across x in [3, 5], joined by a link at z = 4.5.
class LinkFixture : public CorridorFixture
{
protected:
    // Replaces the base fixture's setup and does not call it, because the mesh must have the gap
    // and the links from the start. Tile first, then connections: their ends lie on the tile's
    // polygons.
    void SetUp() override
    {
        NavWalkableLayout layout = SquareLayout(1, 1, {{3.0f, 0.0f, 5.0f, 8.0f}});
        NavLayoutLink link{{2.5f, 0, 4.5f}, {5.5f, 0, 4.5f}, false};
        layout.links = {link};
        // The first link is already copied into the list, so the same variable can be changed into
        // the second: two-way, and at z = 6.5 instead of 4.5.
        link.bidirectional = true;
        link.start[2] = link.end[2] = 6.5f;
        layout.links.push_back(link);
        const NavLayoutTiles tiles = describeWalkableLayout(layout);
        q.holder.Insert(tiles.tiles[0]);
        oneWay = insertConnection(*q.holder.mesh, tiles.connections[0]);
        twoWay = insertConnection(*q.holder.mesh, tiles.connections[1]);
        ASSERT_NE(oneWay, 0u);
        ASSERT_NE(twoWay, 0u);
        ASSERT_TRUE(corridor.Init(q.mesh(), 8));
    }

    NavRef oneWay = 0;
    NavRef twoWay = 0;
};
} // namespace

TEST_F(LinkFixture, CornersStopAtTheFirstLinkAndSkipTheAgentsOwnPlace)
{
    struct Case
    {
        const char* what;
        Vector3f position;
        int firstCornerOffMesh; // expected flag of the one corner
        float cornerX;
    };

    // A corner at the agent's own place is normally dropped, but in the second case that corner is
    // the link's start. It has to come back all the same, or an agent that stands on the link's
    // start would never learn that the link is next.
    const Case cases[] = {
        {"far from the link", {0.5f, 0, 4.5f}, kCornerOffMesh, 2.5f},
        {"standing on the link start", {2.5f, 0, 4.5f}, kCornerOffMesh, 2.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        corridor.Reset(At(c.position.x, 4.5f), c.position);
        std::vector<NavRef> path;
        // Adds the squares from the agent to the gap: three from x = 0.5, only one from x = 2.5.
        // The link and the three squares beyond follow, so the longer path has 7 entries and fits
        // the capacity of 8.
        for (float x = c.position.x; x < 3.0f; x += 1.0f)
        {
            path.push_back(At(x, 4.5f));
        }
        path.push_back(oneWay);
        path.push_back(At(5.5f, 4.5f));
        path.push_back(At(7.5f - 1.0f, 4.5f));
        path.push_back(At(7.5f, 4.5f));
        corridor.SetPath({7.5f, 0, 4.5f}, *q.query, path.data(), int(path.size()), false);
        float corners[4 * 3];
        uint8_t flags[4];
        NavRef refs[4];
        int count = -1;
        ASSERT_EQ(corridor.FindCorners(corners, flags, refs, &count, 4, *q.query), StatusSucceeded);
        ASSERT_EQ(count, 1) << "the start is dropped, nothing after the link's start comes back";
        EXPECT_EQ(flags[0] & kCornerOffMesh, c.firstCornerOffMesh);
        EXPECT_NEAR(corners[0], c.cornerX, 1e-5f);
        // The reference that comes with the link's corner is the link itself and not the polygon
        // before it, so a caller can pass it on to MoveOverOffMeshLink.
        EXPECT_EQ(refs[0], oneWay);
    }

    // A path whose polygons no longer join ends where it breaks, and says so.
    const NavRef broken[] = {At(0.5f, 0.5f), At(5.5f, 0.5f)};
    corridor.Reset(broken[0], {0.5f, 0, 0.5f});
    corridor.SetPath({5.5f, 0, 0.5f}, *q.query, broken, 2, false);
    float corners[4 * 3];
    uint8_t flags[4];
    int count = -1;
    // The references are optional and left out here. The two squares lie on opposite sides of the
    // gap, and the break shows only as a detail bit on a status that still counts as success, so
    // testing for success alone would miss it.
    const NavStatus status = corridor.FindCorners(corners, flags, nullptr, &count, 4, *q.query);
    EXPECT_TRUE(statusSucceeded(status));
    EXPECT_NE(status & DetailGoalNotReached, 0u);
}

TEST_F(LinkFixture, MovingOverALinkPutsTheAgentAtItsEnd)
{
    struct Case
    {
        const char* what;
        std::vector<NavRef> path;
        NavRef link;
        Vector3f position;
        bool moved;
        float startX, endX;
    };

    const NavRef a = At(2.5f, 4.5f), b = At(5.5f, 4.5f), c = At(2.5f, 6.5f), d = At(5.5f, 6.5f);
    // The direction comes from the polygon before the link when there is one: d lies at x = 5.5,
    // so that crossing runs from 5.5 to 2.5. With the two-way link first in the path nothing
    // precedes it, and the agent's place decides: 5.6 is nearer to the end at 5.5, which becomes
    // the start.
    const Case cases[] = {
        {"entered from the polygon before it", {a, oneWay, b}, oneWay, {2.5f, 0, 4.5f}, true, 2.5f, 5.5f},
        {"a one-way link first in the path", {oneWay, b}, oneWay, {2.5f, 0, 4.5f}, true, 2.5f, 5.5f},
        {"a two-way link first, taken from its far end", {twoWay, c}, twoWay, {5.6f, 0, 6.5f}, true, 5.5f, 2.5f},
        {"a two-way link entered from its far end", {d, twoWay, c}, twoWay, {5.5f, 0, 6.5f}, true, 5.5f, 2.5f},
        {"a link not in the path", {a, b}, oneWay, {2.5f, 0, 4.5f}, false, 0, 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        corridor.Reset(k.path[0], k.position);
        corridor.SetPath({0, 0, 0}, *q.query, k.path.data(), int(k.path.size()), false);
        Vector3f start, end;
        ASSERT_EQ(corridor.MoveOverOffMeshLink(k.link, start, end, *q.query), k.moved);
        if (!k.moved)
        {
            EXPECT_EQ(PathOf(corridor), k.path);
            continue;
        }
        // The polygons before the link are gone, but the link stays first until it is left.
        EXPECT_EQ(corridor.FirstPolygon(), k.link);
        EXPECT_NEAR(start.x, k.startX, 1e-5f);
        EXPECT_NEAR(end.x, k.endX, 1e-5f);
        EXPECT_EQ(corridor.Position().x, end.x);
    }
}

TEST_F(LinkFixture, LeavingALinkStartsThePathBeyondIt)
{
    struct Case
    {
        const char* what;
        std::vector<NavRef> path;
        std::vector<NavRef> left;
        bool valid;
    };

    const NavRef a = At(2.5f, 4.5f), b = At(5.5f, 4.5f);
    // Dropping the link from a path that holds nothing else would leave no polygon to stand on, so
    // the entry is kept and the corridor reports invalid instead. A path that begins with another
    // polygon is not touched, even if the link comes later in it.
    const Case cases[] = {
        {"the polygon beyond comes first", {oneWay, b}, {b}, true},
        {"a path of the link alone is planned anew", {oneWay}, {oneWay}, false},
        {"a path that does not start with the link is kept", {a, oneWay, b}, {a, oneWay, b}, true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        corridor.Reset(k.path[0], {5.5f, 0, 4.5f});
        corridor.SetPath({5.5f, 0, 4.5f}, *q.query, k.path.data(), int(k.path.size()), false);
        // Valid beforehand, so an invalid corridor below can only come from leaving the link.
        ASSERT_TRUE(corridor.IsValid());
        corridor.LeaveOffMeshLink(oneWay);
        EXPECT_EQ(PathOf(corridor), k.left);
        EXPECT_EQ(corridor.IsValid(), k.valid);
    }
}

TEST(CrowdBlocks, NothingAllocatesOnceInitialised)
{
    CountingNavHooks hooks;
    QueryHolder q;
    q.holder.InsertLayout(SquareLayout(1, 1, {{3.0f, 3.0f, 4.0f, 4.0f}}));
    AgentCorridor corridor;
    ASSERT_TRUE(corridor.Init(q.mesh(), 32));
    NeighbourGrid grid;
    ASSERT_TRUE(grid.Init(256));
    dtQueryFilter filter;
    const NavRef path[] = {PolygonAt(q.mesh(), 0.5f, 0.5f), PolygonAt(q.mesh(), 1.5f, 0.5f),
                           PolygonAt(q.mesh(), 1.5f, 1.5f)};
    corridor.Reset(path[0], {0.5f, 0, 0.5f});
    corridor.SetPath({1.5f, 0, 1.5f}, *q.query, path, 3, false);
    // Taken after the mesh, the query, both Init calls and the path are set up; from here to the
    // end of the test the count must not rise.
    const int before = CountingNavHooks::allocations;

    grid.Clear(1.0f, 1.0f);
    // Boxes 1.5 wide start 1 apart in rows of seven, so neighbours overlap: entry 39 covers x from
    // 4 to 5.5 and z from 5 to 5.5.
    for (uint16_t i = 0; i < 40; ++i)
    {
        grid.Insert(i, float(i % 7), float(i / 7), float(i % 7) + 1.5f, float(i / 7) + 0.5f);
    }
    uint16_t ids[64];
    EXPECT_GT(grid.Query(0.0f, 0.0f, 4.0f, 4.0f, ids, 64), 0);
    // Bounds this large do not fit an integer cell index, and the query must still find the
    // entries.
    EXPECT_GT(grid.Query(-1e30f, -1e30f, 1e30f, 1e30f, ids, 64), 0);
    float corners[12];
    uint8_t flags[4];
    NavRef refs[4];
    int count = 0;
    corridor.FindCorners(corners, flags, refs, &count, 4, *q.query);
    EXPECT_GT(count, 0);
    corridor.OptimizeVisibility({1.5f, 0, 1.5f}, *q.query, filter);
    corridor.MovePosition({1.2f, 0, 0.8f}, *q.query, filter);
    AgentBoundary boundary;
    // The centre is 0.71 from the corner of the blocked square and 2.5 from the nearest tile
    // border, so with range 2 it is the blocked square that gives walls.
    boundary.Update(corridor.FirstPolygon(), {2.5f, 0, 2.5f}, *q.query, filter, 2.0f);
    EXPECT_GT(boundary.SegmentCount(), 0);
    AvoidanceSampler sampler;
    sampler.Reset({2.5f, 0, 2.5f}, 0.5f, 2.0f);
    for (int i = 0; i < boundary.SegmentCount(); ++i)
    {
        sampler.AddWall(boundary.Segment(i).p, boundary.Segment(i).q);
    }
    sampler.AddCircle({3.5f, 0, 2.5f}, {-1, 0, 0}, 0.5f, 0.5f);
    sampler.AddBoxObstacle({2.5f, 0, 5.0f}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    Vector3f chosen;
    EXPECT_GT(sampler.SampleVelocity({1, 0, 0}, {1, 0, 0}, chosen, AvoidanceSettings{}, 0.5f, 2.0f, 1.0f, 2.0f), 0);
    EXPECT_EQ(CountingNavHooks::allocations, before);
}
