/*
 * Checks the query object and the pieces a path search rests on: its node pools and open list, the
 * filter, and the questions about single polygons such as nearest point, height, portal and cost
 * factor. The first tests count live memory blocks to see that creation either succeeds whole or
 * leaves nothing behind. The pool and list tests then drive those structures directly. The
 * remaining ones insert small tiles, look polygons up by position and compare the answers with
 * numbers worked out from the geometry.
 */
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"
#include "Runtime/Navigation/Mesh/dtNavMeshQuery.h"
#include "Runtime/Navigation/Mesh/tests/NavQueryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace VorlaNav;
using namespace VorlaNav::Testing;

namespace
{
// Polygon 0 of tile (0, 0): the square [0, 4] x [0, 4] rising from y 0 at z 0 to y 2 at z 4, its +x
// edge on the cell border. Tile (1, 0) holds [4, 8] x [2, 4], whose -x edge covers half of it.
void InsertHalfCoveredPair(MeshHolder& holder)
{
    // Both squares rise by 0.5 for each unit of z, so they have the same height along the shared
    // part, y 1 at z 2 and y 2 at z 4, and can be linked. The mesh needs a tile size of 4 for the
    // border to lie at x 4.
    Square left{0, 4, 0, 4, 0, 2, {0, 0, uint16_t(kBorderEdge | 0), 0}};
    Square right{4, 8, 2, 4, 1, 2, {uint16_t(kBorderEdge | 4), 0, 0, 0}};
    // A failed ASSERT returns from this helper only; the calling test goes on and notices the lack
    // of a polygon through its own checks.
    ASSERT_NE(holder.Insert(SquaresTile(0, 0, {left})), 0u);
    ASSERT_NE(holder.Insert(SquaresTile(1, 0, {right})), 0u);
}
} // namespace

TEST(NavMeshQuery, InitializeTakesOnlyZeroOrFourTo65535Nodes)
{
    // Declared before the mesh and therefore destroyed after it, so the mesh's blocks are counted
    // and give the baseline that the checks below return to.
    CountingNavHooks hooks;
    MeshHolder holder(DefaultParams(8.0f));
    const int meshBlocks = CountingNavHooks::live;
    for (int maxNodes : {1, 3, 65536, -1})
    {
        SCOPED_TRACE(maxNodes);
        // The braces zero the members, so the null checks below also hold when initialize returns
        // before touching them.
        dtNavMeshQuery query{};
        EXPECT_EQ(initialize(query, *holder.mesh, maxNodes), StatusFailed | DetailBadArgument);
        EXPECT_EQ(query.smallPool, nullptr);
        EXPECT_EQ(query.mainPool, nullptr);
        EXPECT_EQ(createNavMeshQuery(*holder.mesh, maxNodes), nullptr);
        EXPECT_EQ(CountingNavHooks::live, meshBlocks) << "nothing is made";
    }

    struct Case
    {
        int maxNodes;
        int buckets; // 0: no main pool
    };

    // The bucket count is a quarter of the nodes, cut to a whole number and then raised to a power
    // of two: 9 gives 2 and stays 2, and 65535 gives 16383 and becomes 16384. With 0 nodes there
    // is no main pool and no open list, but the small pool is still made.
    const Case cases[] = {{0, 0}, {4, 1}, {9, 2}, {4096, 1024}, {65535, 16384}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maxNodes);
        dtNavMeshQuery* query = createNavMeshQuery(*holder.mesh, c.maxNodes);
        ASSERT_NE(query, nullptr);
        EXPECT_EQ(query->smallPool->maxNodes, kSmallPoolNodes);
        EXPECT_EQ(query->smallPool->bucketCount, kSmallPoolBuckets);
        if (c.buckets == 0)
        {
            EXPECT_EQ(query->mainPool, nullptr);
            EXPECT_EQ(query->openList, nullptr);
        }
        else
        {
            EXPECT_EQ(query->mainPool->maxNodes, c.maxNodes);
            EXPECT_EQ(query->mainPool->bucketCount, c.buckets);
            EXPECT_EQ(query->openList->capacity, c.maxNodes);
        }
        destroyNavMeshQuery(query);
        EXPECT_EQ(CountingNavHooks::live, meshBlocks);
    }
    // Destroying null is allowed and does nothing.
    destroyNavMeshQuery(nullptr);
}

TEST(NavMeshQuery, AFailedAllocationLeavesNothingAllocated)
{
    CountingNavHooks hooks;
    MeshHolder holder(DefaultParams(8.0f));
    const int meshBlocks = CountingNavHooks::live;
    // 1000 nodes: the main pool's bucket array is 256 uint16s, the only block of 512 bytes; then every
    // other block of the query in turn.
    const size_t sizes[] = {256 * sizeof(uint16_t),  sizeof(dtNavMeshQuery),    sizeof(SearchNodePool),
                            64 * sizeof(SearchNode), 1000 * sizeof(SearchNode), 1000 * sizeof(uint16_t),
                            sizeof(SearchOpenList),  1000 * sizeof(SearchNode*)};
    for (size_t size : sizes)
    {
        SCOPED_TRACE(size);
        // The allocation of this size now fails, and whatever was allocated before it has to be
        // released again.
        CountingNavHooks::failSize = size;
        EXPECT_EQ(createNavMeshQuery(*holder.mesh, 1000), nullptr);
        EXPECT_EQ(CountingNavHooks::live, meshBlocks);

        if (size == sizeof(dtNavMeshQuery))
        {
            // Both ways out of the loop body clear the failure, as the setting is static and would
            // otherwise reach later allocations.
            CountingNavHooks::failSize = 0;
            continue; // initialize makes no query object
        }
        dtNavMeshQuery query{};
        EXPECT_EQ(initialize(query, *holder.mesh, 1000), StatusFailed | DetailNoMemory);
        // The pointers must be null again and not left at released blocks, or destroying this
        // query later would free them twice.
        EXPECT_EQ(query.smallPool, nullptr);
        EXPECT_EQ(query.mainPool, nullptr);
        EXPECT_EQ(query.openList, nullptr);
        EXPECT_EQ(CountingNavHooks::live, meshBlocks);
        CountingNavHooks::failSize = 0;
    }
}

TEST(NavMeshQuery, NodePoolFindsEveryNodeAndRefusesPastItsSize)
{
    QueryHolder q(4);
    SearchNodePool& pool = *q.query->smallPool;
    // Starts the pool empty, so that the node count below is counted from zero.
    resetPool(pool);
    EXPECT_EQ(lookupNode(pool, 5), nullptr);
    EXPECT_EQ(pool.nodeCount, 0) << "a look-up never creates";

    // More references than buckets, spread over tiles and salts, so chains form.
    std::vector<NavRef> refs;
    for (uint32_t i = 0; i < kSmallPoolNodes; ++i)
    {
        // The polygon index i * 7 differs for every i, so the references are distinct even where
        // salt and tile repeat.
        refs.push_back(makePolyRef(1 + i % 3, i / 5, i * 7));
    }
    for (NavRef ref : refs)
    {
        SearchNode* node = acquireNode(pool, ref);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->ref, ref);
        EXPECT_EQ(node->state, 0u);
        // A mark that a freshly set up node would not carry; the second pass uses it to tell an
        // existing node from a renewed one.
        node->cost = 3.0f;
    }
    // 9 is no multiple of 7, so this reference is new and needs a node of its own, which a full
    // pool cannot give. References already in the pool are still answered below.
    EXPECT_EQ(acquireNode(pool, makePolyRef(9, 9, 9)), nullptr) << "the pool is full";
    for (NavRef ref : refs)
    {
        SearchNode* node = lookupNode(pool, ref);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->ref, ref);
        EXPECT_EQ(acquireNode(pool, ref), node) << "an existing node is handed back, not renewed";
        EXPECT_EQ(node->cost, 3.0f);
    }
    EXPECT_EQ(pool.nodeCount, kSmallPoolNodes);
    resetPool(pool);
    // A reset forgets the references and makes the room usable again.
    EXPECT_EQ(lookupNode(pool, refs[0]), nullptr);
    EXPECT_NE(acquireNode(pool, refs[0]), nullptr);
}

TEST(NavMeshQuery, OpenListPopsByTotalAndKeepsInsertionOrderOnTies)
{
    QueryHolder q(16);
    SearchOpenList& list = *q.query->openList;
    SearchNode nodes[8] = {};
    const float totals[8] = {5, 1, 4, 1, 9, 2, 1, 7};
    for (int i = 0; i < 8; ++i)
    {
        nodes[i].total = totals[i];
        // The list stores the pointers, so the nodes have to outlive their stay in it.
        openListPush(list, &nodes[i]);
    }
    // Node 0 later falls to 0.5 and rises to the top.
    nodes[0].total = 0.5f;
    // Changing the total of a listed node does not move it; this call must follow, or the list
    // pops in a stale order.
    openListReprioritise(list, &nodes[0]);
    std::vector<float> popped;
    // Nodes 1, 3 and 6 share the total 1. This keeps the one that is popped first.
    SearchNode* firstOne = nullptr;
    while (SearchNode* node = openListPop(list))
    {
        popped.push_back(node->total);
        if (node->total == 1.0f && firstOne == nullptr)
        {
            firstOne = node;
        }
    }
    EXPECT_EQ(popped, (std::vector<float>{0.5f, 1, 1, 1, 2, 4, 7, 9}));
    EXPECT_EQ(firstOne, &nodes[1]) << "the first of equal totals stays ahead of its later children";

    // Two equal totals: the later one does not rise above the earlier.
    SearchNode a{}, b{};
    a.total = b.total = 2.0f;
    // The loop above emptied the list, so these two are alone in it.
    openListPush(list, &a);
    openListPush(list, &b);
    EXPECT_EQ(openListPop(list), &a);
    EXPECT_EQ(openListPop(list), &b);
    EXPECT_EQ(openListPop(list), nullptr);
}

TEST(NavMeshQuery, FilterCostsRefuseNegativeAndNaN)
{
    dtQueryFilter filter;
    EXPECT_EQ(filter.includeMask(), 0xFFFFFFFFu);
    EXPECT_EQ(filter.areaCost(31), 1.0f);
    const float inf = std::numeric_limits<float>::infinity();

    const struct
    {
        // A negative cost would let a path get cheaper as it grows, and NaN compares false with
        // everything, which would leave the open list without an order. Both become 0, while
        // infinity is kept.
        float given, stored;
    } cases[] = {{-5.0f, 0.0f}, {std::nanf(""), 0.0f}, {-inf, 0.0f}, {inf, inf}, {2.5f, 2.5f}, {0.0f, 0.0f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.given);
        filter.setAreaCost(3, c.given);
        EXPECT_EQ(filter.areaCost(3), c.stored);
    }
    filter.setIncludeMask(1u << 3);
    // One shared bit is enough to pass; the extra bit 0 does no harm.
    EXPECT_TRUE(filter.passes(1u << 3 | 1u));
    EXPECT_FALSE(filter.passes(1u << 4));
}

TEST(NavMeshQuery, NearestPointsAndHeightsFollowTheDetailSurface)
{
    QueryHolder q(2048, DefaultParams(4.0f));
    InsertHalfCoveredPair(q.holder);
    const NavRef poly = PolygonAt(q.mesh(), 2, 2, 1);
    ASSERT_NE(poly, 0u);

    struct Case
    {
        const char* what;
        float position[3];
        float onPolygon[3]; // nearestPointOnPolygon
        float onOutline[3]; // nearestPointOnOutline
    };

    // The height of the square is z / 2, so z 3 gives 1.5 and z 0.3 gives 0.15. The two functions
    // differ for a position over the polygon: the first drops it onto the surface, the second
    // hands it back with its own y of 5.
    const Case cases[] = {
        {"above the middle keeps x and z", {2, 5, 3}, {2, 1.5f, 3}, {2, 5, 3}},
        {"outside beside the -x edge", {-0.5f, 0, 1}, {0, 0.5f, 1}, {0, 0.5f, 1}},
        {"outside near the corner, nearer the -z edge", {-0.2f, 0, -0.6f}, {0, 0, 0}, {0, 0, 0}},
        {"outside near the corner, nearer the -x edge", {-0.6f, 0, 0.3f}, {0, 0.15f, 0.3f}, {0, 0.15f, 0.3f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        float out[3];
        ASSERT_EQ(nearestPointOnPolygon(*q.query, poly, c.position, out), StatusSucceeded);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(out[k], c.onPolygon[k], 1e-5f) << k;
        }
        ASSERT_EQ(nearestPointOnOutline(*q.query, poly, c.position, out), StatusSucceeded);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(out[k], c.onOutline[k], 1e-5f) << k;
        }
    }

    // Just outside every detail triangle (past the -x edge by more than their margin) the nearest
    // detail edge gives the height: a quarter up the rise.
    float height = 0.0f;
    // The 9 has no influence, since the height follows from x and z. At z 1 the surface is at 0.5,
    // a quarter of the rise of 2.
    const float outside[3] = {-0.3f, 9, 1};
    ASSERT_EQ(polygonHeightAt(*q.query, poly, outside, &height), StatusSucceeded);
    EXPECT_NEAR(height, 0.5f, 1e-5f);
    const float inside[3] = {3, 9, 2};
    ASSERT_EQ(polygonHeightAt(*q.query, poly, inside, &height), StatusSucceeded);
    EXPECT_NEAR(height, 1.0f, 1e-5f);

    // Flipping one high bit leaves a reference that no longer matches the polygon it came from.
    const NavRef dead = poly ^ (NavRef(1) << 48);
    float out[3] = {7, 7, 7};
    EXPECT_EQ(nearestPointOnPolygon(*q.query, dead, inside, out), StatusFailed | DetailBadArgument);
    EXPECT_EQ(nearestPointOnOutline(*q.query, dead, inside, out), StatusFailed | DetailBadArgument);
    EXPECT_EQ(polygonHeightAt(*q.query, dead, inside, &height), StatusFailed | DetailBadArgument);
    EXPECT_EQ(out[0], 7.0f) << "outputs untouched on failure";
}

TEST(NavMeshQuery, PortalsAreWholeInternalEdgesOrTheLinkedPartOfABorder)
{
    QueryHolder q(2048, DefaultParams(4.0f));
    InsertHalfCoveredPair(q.holder);
    const NavRef left = PolygonAt(q.mesh(), 2, 2, 1);
    const NavRef right = PolygonAt(q.mesh(), 6, 3, 1.5f);
    ASSERT_NE(right, 0u);
    const PolygonLink* link = linkBetween(q.mesh(), left, right);
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(link->portalMin, 0);
    // Fractions count from the edge's first vertex at z 4. The part covered by the neighbour ends
    // halfway, and 0.5 * 255 = 127.5 is cut to 127.
    ASSERT_EQ(link->portalMax, 127);
    float l[3], r[3];
    ASSERT_EQ(portalBetween(*q.query, left, right, l, r), StatusSucceeded);
    // The +x edge runs from (4, 2, 4) to (4, 0, 0).
    EXPECT_FLOAT_EQ(l[2], 4.0f);
    // The factor is 1 / 255. The right point comes out at z 2.008 instead of 2 because the stored
    // fraction was cut, and its height follows the same fraction to 1.004.
    EXPECT_NEAR(r[2], 4.0f - 4.0f * 127.0f * 0.003921569f, 1e-5f);
    EXPECT_NEAR(r[1], 2.0f - 2.0f * 127.0f * 0.003921569f, 1e-5f);
    EXPECT_EQ(r[0], 4.0f);

    QueryHolder grid;
    grid.holder.InsertLayout(SquareLayout());
    const NavRef a = PolygonAt(grid.mesh(), 2.5f, 3.5f), b = PolygonAt(grid.mesh(), 3.5f, 3.5f);
    ASSERT_EQ(portalBetween(*grid.query, a, b, l, r), StatusSucceeded);
    // The shared edge is x = 3 from z 4 to z 3, given whole, with the left point first as seen
    // when going from a to b.
    EXPECT_EQ(l[0], 3.0f);
    EXPECT_EQ(l[2], 4.0f);
    EXPECT_EQ(r[0], 3.0f);
    EXPECT_EQ(r[2], 3.0f);
    EXPECT_EQ(portalBetween(*grid.query, a, PolygonAt(grid.mesh(), 5.5f, 3.5f), l, r), StatusFailed | DetailBadArgument)
        << "not linked";
}

TEST(NavMeshQuery, FindNearestPolySkipsWhatTheFilterRefuses)
{
    QueryHolder q;
    NavTileDescription tile = describeWalkableLayout(SquareLayout()).tiles[0];
    // Marks the corner square alone, the one that lies under the search centre.
    SetAreaWhere(tile, 1, [](float x, float z) { return x < 1 && z < 1; });
    q.holder.Insert(tile);
    const float centre[3] = {0.4f, 0.2f, 0.4f}, half[3] = {1, 1, 1};
    dtQueryFilter filter;
    NavRef ref = 0;
    float nearest[3];
    ASSERT_EQ(findNearestPoly(*q.query, centre, half, filter, &ref, nearest), StatusSucceeded);
    EXPECT_EQ(ref, PolygonAt(q.mesh(), 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(nearest[0], 0.4f);
    EXPECT_FLOAT_EQ(nearest[1], 0.0f);

    // Clearing bit 1 refuses the marked square. Its two neighbours are then equally far, 1 - 0.4 =
    // 0.6 along x or z, so either may be the answer.
    filter.setIncludeMask(~(1u << 1));
    ASSERT_EQ(findNearestPoly(*q.query, centre, half, filter, &ref, nearest), StatusSucceeded);
    const NavRef a = PolygonAt(q.mesh(), 1.5f, 0.5f), b = PolygonAt(q.mesh(), 0.5f, 1.5f);
    EXPECT_TRUE(ref == a || ref == b);
    EXPECT_NEAR(std::fmax(nearest[0], nearest[2]), 1.0f, 1e-6f) << "on the edge of the nearest passing square";

    filter.setIncludeMask(0);
    // Finding nothing is a success with reference 0. Since ref still held a polygon from the call
    // before, the 0 was written by this search.
    ASSERT_EQ(findNearestPoly(*q.query, centre, half, filter, &ref, nearest), StatusSucceeded);
    EXPECT_EQ(ref, 0u);
    EXPECT_EQ(nearest[0], 0.0f);
    EXPECT_EQ(nearest[2], 0.0f);
    // Both outputs may be left out.
    EXPECT_EQ(findNearestPoly(*q.query, centre, half, filter, nullptr, nullptr), StatusSucceeded);
}

TEST(NavMeshQuery, CostFactorsComeFromAreasOrAnEntrysOverride)
{
    QueryHolder q;
    NavWalkableLayout layout = SquareLayout();
    layout.links = {{{1.5f, 0, 1.5f}, {6.5f, 0, 6.5f}, true}};
    const NavLayoutTiles tiles = describeWalkableLayout(layout);
    // The tile goes in first, as an entry is refused while the mesh has no tile.
    q.holder.Insert(tiles.tiles[0]);
    const NavRef entry = insertConnection(*q.holder.mesh, tiles.connections[0]);
    ASSERT_NE(entry, 0u);
    dtQueryFilter filter;
    filter.setAreaCost(0, 3.0f);
    const NavRef poly = PolygonAt(q.mesh(), 1.5f, 1.5f);
    EXPECT_EQ(costFactorOf(q.mesh(), filter, poly), 3.0f);
    EXPECT_EQ(costFactorOf(q.mesh(), filter, entry), 3.0f);
    ASSERT_EQ(setConnectionCost(*q.holder.mesh, entry, 0.25f), StatusSucceeded);
    // The override replaces the area's cost; multiplied with it the factor would be 0.75.
    EXPECT_EQ(costFactorOf(q.mesh(), filter, entry), 0.25f);

    // An entry's portal is the snapped endpoint it is linked by, both ways.
    float l[3], r[3];
    ASSERT_EQ(portalBetween(*q.query, poly, entry, l, r), StatusSucceeded);
    EXPECT_EQ(l[0], 1.5f);
    EXPECT_EQ(r[2], 1.5f);
    ASSERT_EQ(portalBetween(*q.query, entry, PolygonAt(q.mesh(), 6.5f, 6.5f), l, r), StatusSucceeded);
    EXPECT_EQ(l[0], 6.5f);
    float out[3];
    const float near[3] = {6, 0, 6};
    ASSERT_EQ(nearestPointOnPolygon(*q.query, entry, near, out), StatusSucceeded);
    // The answer is one of the two ends, not a point between them: (6, 6) lies on the straight
    // line from (1.5, 1.5) to (6.5, 6.5), and that line would give 6.
    EXPECT_EQ(out[0], 6.5f);
}
