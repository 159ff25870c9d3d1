/*
 * Runs path searches over small meshes of 1 x 1 squares and checks their statuses, corridor
 * lengths and last polygons against values counted by hand. Search drives a query through begin,
 * repeated steps, end and take, and keeps what each stage returned in a SearchRun. The search
 * lives in the query between these calls, so their order matters: take hands out what end prepared
 * and leaves the query idle. Some tests call the stages directly, to stop part-way or to take
 * twice.
 */
#include "Runtime/Navigation/Mesh/NavMeshConnections.h"
#include "Runtime/Navigation/Mesh/NavPathSearch.h"
#include "Runtime/Navigation/Mesh/dtNavMeshQuery.h"
#include "Runtime/Navigation/Mesh/tests/NavQueryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace VorlaNav;
using namespace VorlaNav::Testing;

namespace
{
// The bottom row and the left column of one tile: an L of 15 squares.
NavWalkableLayout LLayout(int tilesX = 1)
{
    // The hole leaves 8 + 8 - 1 = 15 squares. It does not grow with tilesX: a second tile, x 8 to
    // 16, stays whole and joins the first along the bottom row.
    return SquareLayout(tilesX, 1, {{1, 1, 8, 8}});
}

// Two halves of a tile with no way between them: x < 3 and x > 5.
NavWalkableLayout SplitLayout()
{
    return SquareLayout(1, 1, {{3, 0, 5, 8}});
}

// What each stage of one search returned. A stage that Search skips keeps its starting value here.
struct SearchRun
{
    NavStatus begin = 0;
    NavStatus step = 0;
    int iterations = -1;
    NavStatus end = 0;
    NavStatus take = 0;
    std::vector<NavRef> refs;
};

// What Search does before its stepping loop. StepZero ends the run there, without end or take;
// EraseEndTile goes on with a mesh that changed under the open search.
enum class Between
{
    Nothing,
    EraseEndTile,
    StepZero
};

// Asserts nothing itself: a refused begin still goes through step, end and take, so a caller can
// check what the later stages report after it.
SearchRun Search(QueryHolder& q, NavRef start, NavRef end, const float* from, const float* to,
                 const dtQueryFilter& filter, int maxRefs = 256, Between between = Between::Nothing)
{
    SearchRun run;
    run.begin = beginPathSearch(*q.query, start, end, from, to, filter);
    if (between == Between::StepZero)
    {
        run.step = stepPathSearch(*q.query, 0, &run.iterations);
        return run;
    }
    if (between == Between::EraseEndTile)
    {
        // One iteration first, so the search is under way when the end polygon's tile goes.
        stepPathSearch(*q.query, 1, nullptr);
        eraseTile(*q.holder.mesh, tileRefOf(q.mesh(), tileFromRef(q.mesh(), end)), nullptr, nullptr);
    }
    // Bounds a search that never leaves StatusRunning. Slices of 7 iterations let a longer search
    // be resumed over several calls, and a failure ends the loop just as success does.
    for (int guard = 0; guard < 10000; ++guard)
    {
        run.step = stepPathSearch(*q.query, 7, &run.iterations);
        if ((run.step & StatusRunning) == 0)
        {
            break;
        }
    }
    int count = 0;
    run.end = endPathSearch(*q.query, &count);
    // At least one element, so data() points at real storage even for a maximum of 0, while take
    // still gets maxRefs unchanged.
    run.refs.assign(size_t(std::max(maxRefs, 1)), 0);
    int taken = 0;
    run.take = takePathSearchResult(*q.query, run.refs.data(), &taken, maxRefs);
    run.refs.resize(size_t(taken));
    return run;
}

bool Contains(const std::vector<NavRef>& refs, NavRef ref)
{
    return std::find(refs.begin(), refs.end(), ref) != refs.end();
}

// Consecutive corridor entries are linked.
void ExpectConnected(const dtNavMesh& mesh, const std::vector<NavRef>& refs)
{
    // Starts at the second entry, so a corridor of one polygon passes with nothing to check.
    for (size_t i = 1; i < refs.size(); ++i)
    {
        EXPECT_NE(linkBetween(mesh, refs[i - 1], refs[i]), nullptr) << i;
    }
}
} // namespace

TEST(NavPathSearch, SearchesEndAsTheirStartsEndsPoolsAndArraysAllow)
{
    // Rows are filled by position, so the fields must keep the order of the values below. A row
    // may leave out lastAt, whose -1 turns off the check of the last polygon.
    struct Case
    {
        const char* what;
        NavWalkableLayout layout;
        float from[3], to[3];
        uint32_t mask = 0xFFFFFFFFu;
        int maxNodes = 2048;
        bool deadStart = false;
        Between between = Between::Nothing;
        int maxRefs = 256;
        NavStatus begin;
        NavStatus final;            // take's status, or the step's for StepZero
        int count;                  // -1 any
        float lastAt[2] = {-1, -1}; // the last reference's polygon centre, x and z
    };

    // Around the corner the corridor takes the 8 squares of the bottom row and 7 more up the
    // column, 15 in all. With room for 5 it keeps the start's side, centres x 7.5 down to 3.5. On
    // the split tile it ends at centre (2.5, 4.5), the square on the start's side closest to the
    // goal at (6.5, 4.3).
    const Case cases[] = {
        {"one polygon",
         LLayout(),
         {0.2f, 0, 0.3f},
         {0.7f, 0, 0.6f},
         ~0u,
         2048,
         false,
         Between::Nothing,
         256,
         StatusSucceeded,
         StatusSucceeded,
         1,
         {0.5f, 0.5f}},
        {"around the corner",
         LLayout(),
         {7.5f, 0, 0.5f},
         {0.5f, 0, 7.5f},
         ~0u,
         2048,
         false,
         Between::Nothing,
         256,
         StatusRunning,
         StatusSucceeded,
         15,
         {0.5f, 7.5f}},
        {"unreachable end",
         SplitLayout(),
         {0.5f, 0, 4.5f},
         {6.5f, 0, 4.3f},
         ~0u,
         2048,
         false,
         Between::Nothing,
         256,
         StatusRunning,
         StatusSucceeded | DetailGoalNotReached,
         -1,
         {2.5f, 4.5f}},
        {"start refused by the filter",
         LLayout(),
         {7.5f, 0, 0.5f},
         {0.5f, 0, 7.5f},
         0u,
         2048,
         false,
         Between::Nothing,
         256,
         StatusFailed,
         StatusFailed,
         0},
        {"dead start",
         LLayout(),
         {7.5f, 0, 0.5f},
         {0.5f, 0, 7.5f},
         ~0u,
         2048,
         true,
         Between::Nothing,
         256,
         StatusFailed | DetailBadArgument,
         StatusFailed,
         0},
        {"step of no iterations",
         LLayout(),
         {7.5f, 0, 0.5f},
         {0.5f, 0, 7.5f},
         ~0u,
         2048,
         false,
         Between::StepZero,
         256,
         StatusRunning,
         StatusRunning,
         0},
        {"end tile erased between steps",
         LLayout(2),
         {0.5f, 0, 0.5f},
         {14.5f, 0, 0.5f},
         ~0u,
         2048,
         false,
         Between::EraseEndTile,
         256,
         StatusRunning,
         StatusFailed,
         0},
        {"result array shorter than the corridor",
         LLayout(),
         {7.5f, 0, 0.5f},
         {0.5f, 0, 7.5f},
         ~0u,
         2048,
         false,
         Between::Nothing,
         5,
         StatusRunning,
         StatusSucceeded | DetailOutputFull,
         5,
         {3.5f, 0.5f}},
        {"main pool of 4 nodes",
         LLayout(),
         {7.5f, 0, 0.5f},
         {0.5f, 0, 7.5f},
         ~0u,
         4,
         false,
         Between::Nothing,
         256,
         StatusRunning,
         StatusSucceeded | DetailNodesExhausted | DetailGoalNotReached,
         -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new mesh and query for each case, since the pool size varies and one case erases a
        // tile.
        QueryHolder q(c.maxNodes);
        q.holder.InsertLayout(c.layout);
        NavRef start = PolygonAt(q.mesh(), c.from[0], c.from[2]);
        const NavRef end = PolygonAt(q.mesh(), c.to[0], c.to[2]);
        ASSERT_NE(start, 0u);
        ASSERT_NE(end, 0u);
        if (c.deadStart)
        {
            // With one bit flipped the reference no longer matches a polygon. Begin reports that
            // as a bad argument, while a start the filter refuses fails without that detail.
            start ^= NavRef(1) << 48;
        }
        dtQueryFilter filter;
        filter.setIncludeMask(c.mask);
        const SearchRun run = Search(q, start, end, c.from, c.to, filter, c.maxRefs, c.between);
        EXPECT_EQ(run.begin, c.begin);
        // Search returned before end and take, so only the begin and step results can be compared.
        if (c.between == Between::StepZero)
        {
            EXPECT_EQ(run.step, c.final);
            EXPECT_EQ(run.iterations, 0);
            continue;
        }
        EXPECT_EQ(run.take, c.final);
        if (c.count >= 0)
        {
            EXPECT_EQ(int(run.refs.size()), c.count);
        }
        if (statusFailed(run.take))
        {
            EXPECT_TRUE(run.refs.empty());
            continue;
        }
        ASSERT_FALSE(run.refs.empty());
        EXPECT_EQ(run.refs.front(), start);
        ExpectConnected(q.mesh(), run.refs);
        if (c.lastAt[0] >= 0)
        {
            EXPECT_EQ(run.refs.back(), PolygonAt(q.mesh(), c.lastAt[0], c.lastAt[1]));
        }
        // A corridor that is neither partial nor cut short must end on the goal polygon. Otherwise
        // the goal must be missing from all of it, not just from its last place.
        if ((c.final & (DetailGoalNotReached | DetailOutputFull)) == 0)
        {
            EXPECT_EQ(run.refs.back(), end);
        }
        else
        {
            EXPECT_FALSE(Contains(run.refs, end));
        }
    }
}

TEST(NavPathSearch, TakingARefusedMaximumKeepsTheSearch)
{
    QueryHolder q;
    q.holder.InsertLayout(LLayout());
    const float from[3] = {7.5f, 0, 0.5f}, to[3] = {0.5f, 0, 7.5f};
    dtQueryFilter filter;
    ASSERT_EQ(
        beginPathSearch(*q.query, PolygonAt(q.mesh(), 7.5f, 0.5f), PolygonAt(q.mesh(), 0.5f, 7.5f), from, to, filter),
        StatusRunning);
    ASSERT_EQ(stepPathSearch(*q.query, 1000, nullptr), StatusSucceeded);
    int count = 0;
    ASSERT_EQ(endPathSearch(*q.query, &count), StatusSucceeded);
    EXPECT_EQ(count, 15);
    NavRef refs[20] = {};
    int taken = -1;
    // The refusal must leave the ended search as it was, or the next call could not return all 15
    // references. That successful take uses the search up, so the same call made again fails.
    EXPECT_EQ(takePathSearchResult(*q.query, refs, &taken, 0), StatusFailed | DetailBadArgument);
    EXPECT_EQ(refs[0], 0u) << "nothing written";
    EXPECT_EQ(takePathSearchResult(*q.query, refs, &taken, 20), StatusSucceeded) << "the search was kept";
    EXPECT_EQ(taken, 15);
    EXPECT_EQ(takePathSearchResult(*q.query, refs, &taken, 20), StatusFailed) << "taking returns to idle";
}

TEST(NavPathSearch, EndingFromAnOldCorridorStopsAtItsFurthestReachedPolygon)
{
    QueryHolder q;
    q.holder.InsertLayout(LLayout());
    const float from[3] = {7.5f, 0, 0.5f}, to[3] = {0.5f, 0, 7.5f};
    const NavRef start = PolygonAt(q.mesh(), 7.5f, 0.5f), end = PolygonAt(q.mesh(), 0.5f, 7.5f);
    dtQueryFilter filter;
    // Runs through to take, so the query is idle before the second search begins on it. The mesh
    // stays unchanged, which keeps these references good.
    const SearchRun old = Search(q, start, end, from, to, filter);
    ASSERT_EQ(old.refs.size(), 15u);

    // A new search that has run only a few iterations reached the first part of the old corridor.
    ASSERT_EQ(beginPathSearch(*q.query, start, end, from, to, filter), StatusRunning);
    ASSERT_EQ(stepPathSearch(*q.query, 4, nullptr), StatusRunning);
    int count = -1;
    // A path of length 0 is refused and sets the count to 0. The running search has to survive
    // this, since the next call ends it.
    EXPECT_EQ(endPathSearchFromPath(*q.query, old.refs.data(), 0, &count), StatusFailed);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(endPathSearchFromPath(*q.query, old.refs.data(), int(old.refs.size()), &count), StatusSucceeded);
    std::vector<NavRef> refs(32);
    int taken = 0;
    ASSERT_EQ(takePathSearchResult(*q.query, refs.data(), &taken, 32), StatusSucceeded);
    refs.resize(size_t(taken));
    // At least 2 shows that the search got past the start; fewer than 15 shows that the result
    // stops where the visited polygons do, not at the end of the given path.
    ASSERT_GE(refs.size(), 2u);
    ASSERT_LT(refs.size(), old.refs.size());
    EXPECT_TRUE(std::equal(refs.begin(), refs.end(), old.refs.begin())) << "a prefix of the old corridor";
    EXPECT_EQ(taken, count);
    // Nothing further along the old corridor had a node, so the next entry was never opened.
    EXPECT_EQ(refs.back(), old.refs[refs.size() - 1]);
}

TEST(NavPathSearch, AreaCostsChooseTheCheaperWay)
{
    // A ring around a hole: from the left side to the right side the way along the bottom is short,
    // the way over the top long. The bottom row is area 1.
    NavTileDescription tile = describeWalkableLayout(SquareLayout(1, 1, {{1, 1, 7, 7}})).tiles[0];
    // Areas are set on the description, before it is inserted. The limits pick the six bottom
    // squares with centres x 1.5 to 6.5, not the two in the corners.
    SetAreaWhere(tile, 1, [](float x, float z) { return z < 1 && x > 1 && x < 7; });
    QueryHolder q;
    q.holder.Insert(tile);
    const float from[3] = {0.5f, 0, 2.5f}, to[3] = {7.5f, 0, 2.5f};
    const NavRef start = PolygonAt(q.mesh(), from[0], from[2]), end = PolygonAt(q.mesh(), to[0], to[2]);
    const NavRef bottom = PolygonAt(q.mesh(), 3.5f, 0.5f), top = PolygonAt(q.mesh(), 3.5f, 7.5f);

    dtQueryFilter filter;
    // Through the square centres the bottom way is 2 + 7 + 2 = 11 long, the top way 5 + 7 + 5 =
    // 17.
    SearchRun run = Search(q, start, end, from, to, filter);
    ASSERT_EQ(run.take, StatusSucceeded);
    EXPECT_TRUE(Contains(run.refs, bottom)) << "equal costs: the shorter way";
    EXPECT_FALSE(Contains(run.refs, top));

    // Six of the bottom way's 11 units now cost 10 each: 5 + 60 = 65 against 17 over the top.
    filter.setAreaCost(1, 10.0f);
    run = Search(q, start, end, from, to, filter);
    ASSERT_EQ(run.take, StatusSucceeded);
    EXPECT_TRUE(Contains(run.refs, top)) << "the detour of cost 1";
    EXPECT_FALSE(Contains(run.refs, bottom));
    ExpectConnected(q.mesh(), run.refs);
    EXPECT_EQ(run.refs.back(), end);

    // A negative cost is stored as 0; the search still ends with a finite corridor.
    filter.setAreaCost(0, -5.0f);
    filter.setAreaCost(1, -5.0f);
    EXPECT_EQ(filter.areaCost(0), 0.0f);
    run = Search(q, start, end, from, to, filter);
    ASSERT_EQ(run.take, StatusSucceeded);
    // The ring has 64 - 36 = 28 squares, so a corridor that repeats no polygon cannot be longer.
    // With both costs at 0 the two ways tie, and neither is expected.
    EXPECT_LE(run.refs.size(), 28u);
    EXPECT_EQ(run.refs.back(), end);
    ExpectConnected(q.mesh(), run.refs);
}

TEST(NavPathSearch, OffMeshEntriesJoinSeparateAreas)
{
    NavWalkableLayout layout = SplitLayout();
    layout.links = {{{2.5f, 0, 4.5f}, {5.5f, 0, 4.5f}, false}};
    const NavLayoutTiles tiles = describeWalkableLayout(layout);
    QueryHolder q;
    q.holder.Insert(tiles.tiles[0]);
    // The entry takes a place of its own in the corridor, between the squares at its two ends, so
    // ExpectConnected needs a link into it and one out of it.
    const NavRef entry = insertConnection(*q.holder.mesh, tiles.connections[0]);
    ASSERT_NE(entry, 0u);
    const float from[3] = {0.5f, 0, 4.5f}, to[3] = {7.5f, 0, 4.5f};
    dtQueryFilter filter;
    const SearchRun run =
        Search(q, PolygonAt(q.mesh(), from[0], from[2]), PolygonAt(q.mesh(), to[0], to[2]), from, to, filter);
    ASSERT_EQ(run.take, StatusSucceeded);
    EXPECT_TRUE(Contains(run.refs, entry));
    ExpectConnected(q.mesh(), run.refs);

    // One way only: from the far side the end is out of reach.
    const SearchRun back =
        Search(q, PolygonAt(q.mesh(), to[0], to[2]), PolygonAt(q.mesh(), from[0], from[2]), to, from, filter);
    EXPECT_EQ(back.take, StatusSucceeded | DetailGoalNotReached);
    EXPECT_FALSE(Contains(back.refs, entry));
}
