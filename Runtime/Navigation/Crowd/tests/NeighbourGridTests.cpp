/*
 * Tests a grid that files 16-bit body ids under the cells their bounds touch and returns the ids
 * near a rectangle, nearest cells first. A grid is cleared with a cell size, filled, and then
 * queried through its hash buckets or, after IndexCells, through a listing of its cells; both ways
 * must give the same ids in the same order. Expected answers come from a slow reference walk over
 * the raw entries or from a second grid filled differently. The last tests write entries at
 * precomputed positions and require the result to match ordinary inserts.
 */
#include "Runtime/Navigation/Crowd/NeighbourGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace VorlaNav;

namespace
{
// The buffer has one element more than the query may fill, holding a marker that no test uses as
// an id. If the marker has changed, the query ignored its maximum.
std::vector<uint16_t> Query(const NeighbourGrid& grid, float x0, float y0, float x1, float y1, int max = 64)
{
    std::vector<uint16_t> ids(size_t(max) + 1, 0xBEEF);
    const int count = grid.Query(x0, y0, x1, y1, ids.data(), max);
    EXPECT_EQ(ids[size_t(max)], 0xBEEF) << "wrote past the maximum";
    ids.resize(size_t(count));
    return ids;
}

// The square walk as a reader of the grid's entries would do it: the turning rule from the
// centre cell, and in each cell its entries newest first, each id once.
std::vector<uint16_t> SpiralReference(const NeighbourGrid& grid, int x0, int y0, int x1, int y1, int max)
{
    std::vector<uint16_t> out;
    // Integer division rounds towards zero, so cells -5 to 4 have their centre at 0, the same as
    // -4 to 4.
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // The walk covers an odd square around the centre, so an even span is widened by one: ten
    // cells give a side of 11, which reaches from -5 to 5 around 0.
    const int side = std::max(x1 - x0 + 1, y1 - y0 + 1) | 1;
    // The direction starts at (0, -1) because the centre itself is a turning point: the first turn
    // makes it (1, 0). The walk then visits (0, 0), (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1,
    // -1), (0, -1), (1, -1) and (2, -1).
    int dx = 0, dy = 0, sx = 0, sy = -1;
    for (int v = 0; v < side * side && int(out.size()) < max; ++v)
    {
        const int x = cx + dx, y = cy + dy;
        // The square may reach beyond the rectangle. Cells outside are walked over but not read,
        // so they do not disturb the order of the rest.
        if (x >= x0 && x <= x1 && y >= y0 && y <= y1)
        {
            for (int i = grid.EntryCount() - 1; i >= 0 && int(out.size()) < max; --i)
            {
                const NeighbourGridEntry& e = grid.Entries()[i];
                // A body has an entry in each cell it covers, and two inserts may share an id; the
                // search through the output keeps the first occurrence.
                if (e.cellX == x && e.cellY == y && std::find(out.begin(), out.end(), e.id) == out.end())
                {
                    out.push_back(e.id);
                }
            }
        }
        // The corners of the spiral. The 1 - dy in the last condition turns one cell later than
        // the other corners do, which moves the walk out to the next ring.
        if (dx == dy || (dx < 0 && dx == -dy) || (dx > 0 && dx == 1 - dy))
        {
            const int t = sx;
            sx = -sy;
            sy = t;
        }
        dx += sx;
        dy += sy;
    }
    return out;
}
} // namespace

// The bucket count is a power of two: 128 for 100 entries. A request for about a million is cut to
// 65535 entries instead of failing, and the same grid may be initialised again.
TEST(NeighbourGrid, InitSizesBucketsAndRefusesNothingButMemory)
{
    NeighbourGrid grid;
    ASSERT_TRUE(grid.Init(100));
    EXPECT_EQ(grid.EntryCapacity(), 100);
    EXPECT_EQ(grid.BucketCount(), 128);
    ASSERT_TRUE(grid.Init(1 << 20));
    EXPECT_EQ(grid.EntryCapacity(), 65535);
    EXPECT_EQ(grid.BucketCount(), 65536);
    EXPECT_EQ(Query(grid, -1e6f, -1e6f, 1e6f, 1e6f).size(), 0u) << "an empty grid answers nothing";
}

// Cells are 2 by 2 here. Body 3 takes four entries and the other four bodies one each, which makes
// the eight expected.
TEST(NeighbourGrid, CellsAndBucketsAnswerAsInserted)
{
    NeighbourGrid grid;
    ASSERT_TRUE(grid.Init(64));
    grid.Clear(2.0f, 2.0f);
    grid.Insert(1, 0.2f, 0.2f, 0.8f, 0.8f);   // cell (0, 0)
    grid.Insert(2, 1.1f, 1.1f, 1.9f, 1.9f);   // cell (0, 0)
    grid.Insert(3, 1.5f, 1.5f, 2.5f, 2.5f);   // cells (0, 0) to (1, 1)
    grid.Insert(4, -0.5f, 0.5f, -0.5f, 0.5f); // floor(-0.25) is cell -1
    grid.Insert(5, 6.5f, 6.5f, 6.6f, 6.6f);   // cell (3, 3)
    EXPECT_EQ(grid.EntryCount(), 8);

    // The answer goes by cells, not by exact bounds: body 2 starts at 1.1 and does not touch this
    // query, but shares cell (0, 0) with it.
    EXPECT_EQ(Query(grid, 0.1f, 0.1f, 0.3f, 0.3f), (std::vector<uint16_t>{3, 2, 1})) << "newest first";
    EXPECT_EQ(Query(grid, 2.1f, 2.1f, 2.2f, 2.2f), (std::vector<uint16_t>{3}));
    EXPECT_EQ(Query(grid, -1.0f, 0.0f, -0.1f, 1.0f), (std::vector<uint16_t>{4}));
    // Over (0, 0) to (1, 1) the body of four cells is reported once.
    EXPECT_EQ(Query(grid, 0.0f, 0.0f, 3.9f, 3.9f), (std::vector<uint16_t>{3, 2, 1}));
    // The query begins at cell 4 and the highest used cell is 3, so nothing is left after
    // clamping.
    EXPECT_EQ(Query(grid, 9.0f, 9.0f, 20.0f, 20.0f).size(), 0u) << "clamped to the used cells";
    // The maximum cuts the end of the same order, so the oldest id of the cell is the one missing.
    EXPECT_EQ(Query(grid, 0.0f, 0.0f, 3.9f, 3.9f, 2), (std::vector<uint16_t>{3, 2}));
}

// A NaN in the bounds adds no entry, and a full grid drops what does not fit without reporting it.
// A body may therefore end up in some of its cells and be missing from others.
TEST(NeighbourGrid, CapacityAndBadBoundsInsertSilentlyNothing)
{
    NeighbourGrid grid;
    ASSERT_TRUE(grid.Init(5));
    grid.Clear(1.0f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    grid.Insert(7, nan, 0.0f, 1.0f, 1.0f);
    grid.Insert(8, 0.0f, 0.0f, 1.0f, nan);
    EXPECT_EQ(grid.EntryCount(), 0);
    EXPECT_EQ(Query(grid, nan, 0.0f, 1.0f, 1.0f).size(), 0u);

    grid.Insert(1, 0.5f, 0.5f, 1.5f, 1.5f); // four cells
    grid.Insert(2, 0.5f, 0.5f, 1.5f, 0.5f); // two cells, one fits
    grid.Insert(3, 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(grid.EntryCount(), 5);
    // Body 2 got the fifth and last entry, in its first cell; body 3 came when the grid was full.
    EXPECT_EQ(Query(grid, 0.5f, 0.5f, 0.5f, 0.5f), (std::vector<uint16_t>{2, 1}));
    // The second cell of body 2 found no room, so body 1 alone answers here.
    EXPECT_EQ(Query(grid, 1.5f, 0.5f, 1.5f, 0.5f), (std::vector<uint16_t>{1}));

    // After a clear the old entries must not be reachable through the buckets.
    grid.Clear(1.0f, 1.0f);
    EXPECT_EQ(Query(grid, 0.5f, 0.5f, 0.5f, 0.5f).size(), 0u);
}

// One body in each of 81 cells, numbered row by row from (-4, -4), so the centre cell holds id 40.
// With room for nine ids, the answer has to be the 3 by 3 cells around the centre.
TEST(NeighbourGrid, NearerCellsWinWhenMoreIdsQualify)
{
    NeighbourGrid grid;
    ASSERT_TRUE(grid.Init(256));
    grid.Clear(1.0f, 1.0f);
    uint16_t id = 0;
    for (int y = -4; y <= 4; ++y)
    {
        for (int x = -4; x <= 4; ++x)
        {
            grid.Insert(id++, x + 0.5f, y + 0.5f, x + 0.5f, y + 0.5f);
        }
    }
    const std::vector<uint16_t> ids = Query(grid, -4.0f, -4.0f, 4.9f, 4.9f, 9);
    ASSERT_EQ(ids.size(), 9u);
    for (uint16_t got : ids)
    {
        // Reverses the numbering: for id 40, 40 % 9 - 4 and 40 / 9 - 4 are both 0.
        const int x = got % 9 - 4, y = got / 9 - 4;
        EXPECT_LE(std::max(std::abs(x), std::abs(y)), 1) << "id " << got;
    }
    EXPECT_EQ(ids, SpiralReference(grid, -4, -4, 4, 4, 9));
}

// Two bodies at 1e30 stretch the used cells so far that stepping through them one by one would not
// finish in reasonable time. The small grid has the same bodies with the far ones at 4.5, so its
// reference walk gives the order that the huge grid must give too.
TEST(NeighbourGrid, FarBodiesAndHugeQueriesGiveTheWalksAnswerAtOnce)
{
    // The same bodies near the origin, with two far ones either at the clamped border cells or at
    // the same places on a small grid, where the walk itself can be followed.
    auto fill = [](NeighbourGrid& grid, float far)
    {
        grid.Clear(1.0f, 1.0f);
        grid.Insert(10, 0.5f, 0.5f, 0.5f, 0.5f);
        // Covers cells -2 to 1 by 0 to 1, eight entries that the walk meets at different times but
        // may report once.
        grid.Insert(11, -1.5f, 0.5f, 1.5f, 1.5f);
        grid.Insert(12, -2.5f, -2.5f, -2.5f, -2.5f);
        grid.Insert(13, 2.5f, -0.5f, 2.5f, -0.5f);
        grid.Insert(10, 1.5f, -1.5f, 1.5f, -1.5f); // the same id again, apart from its first entry
        grid.Insert(14, far, far, far, far);
        grid.Insert(15, -far, -far, -far, -far);
        grid.Insert(16, -0.5f, -0.5f, 0.5f, 0.5f);
    };
    NeighbourGrid huge, small;
    ASSERT_TRUE(huge.Init(64));
    ASSERT_TRUE(small.Init(64));
    fill(huge, 1e30f);
    fill(small, 4.5f);
    // In the small grid the far bodies lie in cells 4 and -5, which gives the bounds of the walk.
    // The seven ids are 10 to 16, with 10 counted once although it was inserted twice.
    const std::vector<uint16_t> expected = SpiralReference(small, -5, -5, 4, 4, 64);
    ASSERT_EQ(expected.size(), 7u);
    EXPECT_EQ(Query(small, -1e9f, -1e9f, 1e9f, 1e9f), expected);
    EXPECT_EQ(Query(huge, -1e38f, -1e38f, 1e38f, 1e38f), expected);
    const float inf = std::numeric_limits<float>::infinity();
    // Infinite bounds count as a query over everything, unlike NaN, which gives an empty answer.
    EXPECT_EQ(Query(huge, -inf, -inf, inf, inf), expected);
    EXPECT_EQ(Query(huge, -1e38f, -1e38f, 1e38f, 1e38f, 3),
              (std::vector<uint16_t>(expected.begin(), expected.begin() + 3)));
    EXPECT_EQ(Query(huge, 1e30f, 1e30f, 1e30f, 1e30f), (std::vector<uint16_t>{14}))
        << "a far body stays in its border cell, never near the origin";
    // The near cell (0, 0) answers normally beside the far bodies: 16 was inserted last, 11 before
    // it and 10 first.
    EXPECT_EQ(Query(huge, 0.1f, 0.1f, 0.2f, 0.2f), (std::vector<uint16_t>{16, 11, 10}));
}

// Records the answers from the buckets, lists the cells and asks again. Both the ids and their
// order must stay the same, for a grid that can be listed and for one whose span is too wide.
TEST(NeighbourGrid, ListedCellsAnswerAsTheBuckets)
{
    std::mt19937 random(7u);
    std::uniform_real_distribution<float> across(-20.0f, 20.0f);
    std::uniform_real_distribution<float> size(0.0f, 3.0f);
    const int maxima[] = {1, 5, 64, 200};

    struct Box
    {
        float x0, y0, x1, y1;
    };

    std::vector<Box> queries;
    for (int q = 0; q < 200; ++q)
    {
        const float x = across(random), y = across(random), r = size(random) * 3.0f;
        // The box reaches half as far to the right as to the left, so the walk's centre is not the
        // point the box was built around.
        queries.push_back({x - r, y - r, x + r * 0.5f, y + r});
    }
    // Answers are stored query by query with four maxima each, so query q with maximum 64 is at q
    // * 4 + 2.
    auto answers = [&](const NeighbourGrid& grid)
    {
        std::vector<std::vector<uint16_t>> out;
        for (const Box& box : queries)
        {
            for (int max : maxima)
            {
                out.push_back(Query(grid, box.x0, box.y0, box.x1, box.y1, max));
            }
        }
        return out;
    };
    // Far bodies make a span too wide to list, so that grid keeps its buckets.
    for (const float far : {0.0f, 1e30f})
    {
        NeighbourGrid grid;
        ASSERT_TRUE(grid.Init(4096));
        grid.Clear(1.3f, 0.9f);
        for (int i = 0; i < 300; ++i)
        {
            const float x = across(random), y = across(random);
            // Ids repeat after 250, so the last 50 bodies share theirs with the first 50 and an id
            // can come up from two separate places.
            grid.Insert(uint16_t(i % 250), x, y, x + size(random), y + size(random));
        }
        if (far != 0.0f)
        {
            grid.Insert(251, far, far, far, far);
        }
        const auto fromBuckets = answers(grid);
        if (far == 0.0f)
        {
            // The walk over the query's cells clipped to the cells the entries hold.
            int minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
            // The reference has to walk the clipped rectangle, because clipping moves the centre:
            // cells -10 to 2 have their centre at -4, but at -1 if the entries begin at cell -4.
            for (int i = 0; i < grid.EntryCount(); ++i)
            {
                minX = std::min<int>(minX, grid.Entries()[i].cellX);
                minY = std::min<int>(minY, grid.Entries()[i].cellY);
                maxX = std::max<int>(maxX, grid.Entries()[i].cellX);
                maxY = std::max<int>(maxY, grid.Entries()[i].cellY);
            }
            const float inverseX = 1.0f / 1.3f, inverseY = 1.0f / 0.9f;
            // Takes every fourth query, as the reference scans the whole entry list for each cell
            // it visits.
            for (size_t q = 0; q < queries.size(); q += 4)
            {
                const Box& box = queries[q];
                const int x0 = std::max(int(std::floor(box.x0 * inverseX)), minX);
                const int y0 = std::max(int(std::floor(box.y0 * inverseY)), minY);
                const int x1 = std::min(int(std::floor(box.x1 * inverseX)), maxX);
                const int y1 = std::min(int(std::floor(box.y1 * inverseY)), maxY);
                if (x0 <= x1 && y0 <= y1 && (x0 != x1 || y0 != y1))
                {
                    EXPECT_EQ(fromBuckets[q * 4 + 2], SpiralReference(grid, x0, y0, x1, y1, 64)) << "query " << q;
                }
            }
        }
        grid.IndexCells();
        EXPECT_EQ(answers(grid), fromBuckets) << "far " << far;
        // The listing was made without this body, so the answers that follow have to include it
        // all the same. Listing again must then change nothing.
        grid.Insert(252, 0.0f, 0.0f, 1.0f, 1.0f);
        const auto afterInsert = answers(grid);
        grid.IndexCells();
        EXPECT_EQ(answers(grid), afterInsert) << "an insert after the listing";
    }
}

// Listings wider than a word of cell bits, and dense ones whose answers are cut at the maximum:
// the rows of a walk then cross words and the columns span many rows.
TEST(NeighbourGrid, WideAndDenseListingsAnswerAsTheBuckets)
{
    struct Layout
    {
        float spreadX, spreadY, cellWidth, cellHeight, bodySize, queryReach;
        int bodies;
    };

    // Spreads run both ways from zero: 70 with cells 1.0 wide and 0.8 high gives 140 by 175 cells.
    // The strip has about ten columns, counting the reach of the bodies, and some 360 rows.
    const Layout layouts[] = {
        {70.0f, 70.0f, 1.0f, 0.8f, 2.5f, 20.0f, 900}, // about 140 by 175 cells
        {3.0f, 3.0f, 0.25f, 0.25f, 0.6f, 1.5f, 400},  // many ids a cell
        {2.0f, 90.0f, 0.5f, 0.5f, 1.0f, 12.0f, 500},  // a tall strip of a few columns
    };
    const int maxima[] = {1, 7, 64, 128, 200};
    std::mt19937 random(11u);
    for (const Layout& layout : layouts)
    {
        std::uniform_real_distribution<float> acrossX(-layout.spreadX, layout.spreadX);
        std::uniform_real_distribution<float> acrossY(-layout.spreadY, layout.spreadY);
        std::uniform_real_distribution<float> size(0.0f, layout.bodySize);
        std::uniform_real_distribution<float> reach(0.0f, layout.queryReach);
        NeighbourGrid grid;
        ASSERT_TRUE(grid.Init(8192));
        grid.Clear(layout.cellWidth, layout.cellHeight);
        for (int i = 0; i < layout.bodies; ++i)
        {
            const float x = acrossX(random), y = acrossY(random);
            // Repeated ids occur in the first layout, where 900 bodies share 700 ids; the other
            // two have fewer bodies than that.
            grid.Insert(uint16_t(i % 700), x, y, x + size(random), y + size(random));
        }
        std::vector<std::vector<uint16_t>> fromBuckets;
        std::vector<float> boxes;
        for (int q = 0; q < 150; ++q)
        {
            const float x = acrossX(random), y = acrossY(random), rx = reach(random), ry = reach(random);
            // Width and height are drawn separately and the right side is shortened, which gives
            // wide, tall and off-centre boxes.
            boxes.insert(boxes.end(), {x - rx, y - ry, x + rx * 0.7f, y + ry});
        }
        for (size_t b = 0; b < boxes.size(); b += 4)
        {
            for (int max : maxima)
            {
                // Has to be recorded before IndexCells, as the listing may serve the queries from
                // then on.
                fromBuckets.push_back(Query(grid, boxes[b], boxes[b + 1], boxes[b + 2], boxes[b + 3], max));
            }
        }
        grid.IndexCells();
        size_t at = 0;
        for (size_t b = 0; b < boxes.size(); b += 4)
        {
            for (int max : maxima)
            {
                // The index runs on through boxes and maxima in the order in which the answers
                // were recorded, so both pairs of loops must stay alike.
                EXPECT_EQ(Query(grid, boxes[b], boxes[b + 1], boxes[b + 2], boxes[b + 3], max), fromBuckets[at++])
                    << "layout " << (&layout - layouts) << " box " << b / 4 << " maximum " << max;
            }
        }
    }
}

// Bodies counted, then written in reverse order in two groups with bounds of their own, as threads
// would: the grid must be the one the inserts in order make, down to each entry's bucket link.
TEST(NeighbourGrid, EntriesWrittenInAnyOrderMatchTheInserts)
{
    struct Body
    {
        float x0, y0, x1, y1;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The fixed bodies are the special cases: an ordinary one, one with a NaN, one whose minimum
    // lies above its maximum, a tall thin one, a far one and a single point.
    std::vector<Body> bodies = {
        {0.2f, 0.3f, 2.9f, 1.1f},    {nan, 0.0f, 1.0f, 1.0f},      {3.0f, 3.0f, 1.0f, 1.0f},
        {-4.5f, -2.0f, -4.4f, 5.0f}, {1e30f, 1e30f, 1e30f, 1e30f}, {0.5f, 0.5f, 0.5f, 0.5f},
    };
    std::mt19937 random(11u);
    std::uniform_real_distribution<float> across(-10.0f, 10.0f);
    std::uniform_real_distribution<float> size(0.0f, 2.5f);
    for (int i = 0; i < 60; ++i)
    {
        const float x = across(random), y = across(random);
        bodies.push_back({x, y, x + size(random), y + size(random)});
    }
    NeighbourGrid inserted;
    NeighbourGrid written;
    ASSERT_TRUE(inserted.Init(2048));
    ASSERT_TRUE(written.Init(2048));
    inserted.Clear(1.1f, 0.7f);
    written.Clear(1.1f, 0.7f);
    std::vector<int> firsts;
    int total = 0;
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        const Body& b = bodies[i];
        inserted.Insert(uint16_t(i), b.x0, b.y0, b.x1, b.y1);
        // A running sum gives each body a range of its own. Body 0 covers 3 by 2 cells and takes
        // entries 0 to 5. Body 1 has a NaN and takes none, so body 2 also starts at 6.
        firsts.push_back(total);
        total += written.EntriesOf(b.x0, b.y0, b.x1, b.y1);
    }
    ASSERT_EQ(total, inserted.EntryCount());
    NeighbourGrid::CellBounds halves[2];
    // The test comes before the decrement, so the unsigned index stops after body 0 without
    // wrapping.
    for (size_t i = bodies.size(); i-- > 0;)
    {
        const Body& b = bodies[i];
        // The ranges do not overlap, so the order of writing does not matter. The bounds are the
        // one thing bodies would share, hence one set for even and one for odd bodies.
        written.WriteEntries(firsts[i], uint16_t(i), b.x0, b.y0, b.x1, b.y1, halves[i % 2]);
    }
    // Merging works because a fresh CellBounds does not win against real cells in min or max.
    NeighbourGrid::CellBounds all;
    for (const NeighbourGrid::CellBounds& half : halves)
    {
        all.minX = std::min(all.minX, half.minX);
        all.minY = std::min(all.minY, half.minY);
        all.maxX = std::max(all.maxX, half.maxX);
        all.maxY = std::max(all.maxY, half.maxY);
    }
    // Completes the written entries with their count and merged bounds; from here on the grid can
    // be queried.
    written.FinishEntries(total, all);
    for (int i = 0; i < total; ++i)
    {
        const NeighbourGridEntry& a = inserted.Entries()[i];
        const NeighbourGridEntry& b = written.Entries()[i];
        // Comparing next as well shows that the bucket chains are linked in entry order, which is
        // what makes queries report the newest first.
        EXPECT_TRUE(a.id == b.id && a.next == b.next && a.cellX == b.cellX && a.cellY == b.cellY) << "entry " << i;
    }
    // The far body leaves the span too wide to list: both answer through their buckets.
    const Body queries[] = {{-3.0f, -3.0f, 3.0f, 3.0f}, {0.6f, 0.6f, 0.6f, 0.6f}, {-12.0f, -12.0f, 12.0f, 12.0f}};
    for (const Body& q : queries)
    {
        EXPECT_EQ(Query(inserted, q.x0, q.y0, q.x1, q.y1), Query(written, q.x0, q.y0, q.x1, q.y1));
    }
}

// Entries written and finished with the listing answer as inserts do, whether the cells are listed
// or (with a far body) not, and an insert afterwards first links the entries the listing skipped.
TEST(NeighbourGrid, ListedFinishAnswersAsTheInsertsBeforeAndAfterAnInsert)
{
    std::mt19937 random(5u);
    std::uniform_real_distribution<float> across(-30.0f, 30.0f);
    std::uniform_real_distribution<float> size(0.0f, 3.0f);
    std::vector<float> boxes;
    for (int q = 0; q < 120; ++q)
    {
        const float x = across(random), y = across(random), r = 4.0f * size(random);
        boxes.insert(boxes.end(), {x - r, y - r, x + r, y + 0.5f * r});
    }
    // A single point, so one query stays within one cell whatever the random boxes do.
    boxes.insert(boxes.end(), {1.0f, 1.0f, 1.0f, 1.0f});
    for (const bool far : {false, true})
    {
        NeighbourGrid inserted;
        NeighbourGrid written;
        ASSERT_TRUE(inserted.Init(4096));
        ASSERT_TRUE(written.Init(4096));
        inserted.Clear(0.9f, 1.2f);
        written.Clear(0.9f, 1.2f);
        std::vector<float> bodies;
        for (int i = 0; i < 400; ++i)
        {
            const float x = across(random), y = across(random);
            bodies.insert(bodies.end(), {x, y, x + size(random), y + size(random)});
        }
        if (far)
        {
            bodies.insert(bodies.end(), {1e30f, 1e30f, 1e30f, 1e30f});
        }
        int total = 0;
        NeighbourGrid::CellBounds bounds;
        for (size_t b = 0; b < bodies.size(); b += 4)
        {
            inserted.Insert(uint16_t(b / 4), bodies[b], bodies[b + 1], bodies[b + 2], bodies[b + 3]);
            // The total before this body is the position of its first entry, so the count is added
            // after the write.
            written.WriteEntries(total, uint16_t(b / 4), bodies[b], bodies[b + 1], bodies[b + 2], bodies[b + 3],
                                 bounds);
            total += written.EntriesOf(bodies[b], bodies[b + 1], bodies[b + 2], bodies[b + 3]);
        }
        inserted.IndexCells();
        // Takes the place of FinishEntries and IndexCells together, and leaves the bucket links
        // unmade when it can list the cells.
        written.FinishEntriesListed(total, bounds);
        auto same = [&](const char* when)
        {
            for (size_t b = 0; b < boxes.size(); b += 4)
            {
                // A maximum of 3 cuts many answers short, so a difference in order shows up as
                // different ids.
                for (int max : {3, 64})
                {
                    EXPECT_EQ(Query(written, boxes[b], boxes[b + 1], boxes[b + 2], boxes[b + 3], max),
                              Query(inserted, boxes[b], boxes[b + 1], boxes[b + 2], boxes[b + 3], max))
                        << when << ", far " << far << ", box " << b / 4;
                }
            }
        };
        same("finished");
        // The id lies beyond those of the bodies, so the new body cannot be taken for a duplicate.
        // It covers cells 0 to 2 by 0 to 1, near the middle, where many boxes reach it.
        inserted.Insert(999, 0.5f, 0.5f, 2.0f, 1.5f);
        written.Insert(999, 0.5f, 0.5f, 2.0f, 1.5f);
        same("after an insert");
    }
}
