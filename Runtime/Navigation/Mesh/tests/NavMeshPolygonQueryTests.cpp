/*
 * Checks the searches that find polygons by box and by nearest point, with and without the tiles'
 * bounds trees. A recording callback keeps the batches that a box search delivers, so that their
 * sizes, order and tiles can be compared afterwards. The trees work on quantised boxes and may
 * report a polygon that the exact box does not touch, and two tests pin down this rounding and the
 * agreement of nearest-point results with a plain walk.
 */
#include "Runtime/Navigation/Mesh/NavMeshPolygonQueries.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "Runtime/Navigation/Mesh/tests/NavMeshTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace VorlaNav;
using namespace VorlaNav::Testing;

namespace
{
class Recorder final : public dtQueryCallback
{
public:
    struct Batch
    {
        const dtMeshTile* tile;
        std::vector<NavRef> refs;
    };

    // Copies the references into a batch of its own, so they can be read after the search has
    // returned. The tile is kept as a pointer, so a recorder must not be used after its mesh is
    // gone.
    void process(const dtMeshTile& tile, const NavRef* refs, const TilePolygon* const* polygons, int count) override
    {
        Batch batch{&tile, {}};
        for (int i = 0; i < count; ++i)
        {
            // The two arrays run in parallel: entry i of both must mean the same polygon of this
            // tile.
            EXPECT_EQ(polygons[i], &tile.polygons[refIndex(refs[i])]);
            batch.refs.push_back(refs[i]);
        }
        batches.push_back(batch);
    }

    // Sizes in the order of the calls, so a test can check how the results were split.
    std::vector<size_t> Sizes() const
    {
        std::vector<size_t> sizes;
        for (const Batch& b : batches)
        {
            sizes.push_back(b.refs.size());
        }
        return sizes;
    }

    std::vector<Batch> batches;
};

// One tile of 10 x 10 squares, each 1 x 1; the mesh that takes it needs a tile size of 10 too.
NavWalkableLayout TenByTen(bool boundsTrees)
{
    NavWalkableLayout layout;
    layout.tileSize = 10.0f;
    layout.squaresPerSide = 10;
    layout.boundsTrees = boundsTrees;
    return layout;
}
} // namespace

TEST(NavMeshPolygonQueries, BoxesGiveBatchesOfAtMost32PerTile)
{
    for (bool trees : {true, false})
    {
        SCOPED_TRACE(trees ? "bounds trees" : "no bounds trees");
        NavWalkableLayout layout = TenByTen(trees);
        layout.tilesX = 2;
        MeshHolder holder(DefaultParams(10.0f));
        const std::vector<NavRef> tiles = holder.InsertLayout(layout);

        // Seven rows of ten squares inside the first tile.
        const float centre[3] = {5, 0, 3.5f}, half[3] = {4.5f, 1, 3};
        Recorder rows;
        EXPECT_EQ(collectPolygonsInBox(*holder.mesh, centre, half, rows), StatusSucceeded);
        EXPECT_EQ(rows.Sizes(), (std::vector<size_t>{32, 32, 6}));
        std::set<NavRef> distinct;
        for (const Recorder::Batch& b : rows.batches)
        {
            distinct.insert(b.refs.begin(), b.refs.end());
        }
        // The sizes alone would also fit if a polygon came twice; the set shows that none did.
        EXPECT_EQ(distinct.size(), 70u);

        // A box across the border yields both tiles, each in its own batches.
        const float across[3] = {10, 0, 5}, small[3] = {0.5f, 1, 0.5f};
        Recorder both;
        collectPolygonsInBox(*holder.mesh, across, small, both);
        // The box spans x 9.5 to 10.5 and z 4.5 to 5.5, so it touches rows 4 and 5 in the last
        // column of one tile and the first column of the other. The four squares would fit one
        // batch, but a batch never mixes tiles.
        ASSERT_EQ(both.batches.size(), 2u);
        EXPECT_EQ(tileRefOf(*holder.mesh, both.batches[0].tile), tiles[0]);
        EXPECT_EQ(tileRefOf(*holder.mesh, both.batches[1].tile), tiles[1]);
        for (const Recorder::Batch& b : both.batches)
        {
            EXPECT_EQ(b.refs.size(), 2u);
            for (NavRef ref : b.refs)
            {
                EXPECT_EQ(tileFromRef(*holder.mesh, ref), b.tile);
            }
        }

        // Outside the occupied extent nothing is called and the search succeeds.
        const float outside[3] = {-30, 0, 5};
        Recorder none;
        EXPECT_EQ(collectPolygonsInBox(*holder.mesh, outside, small, none), StatusSucceeded);
        EXPECT_TRUE(none.batches.empty());
    }
}

TEST(NavMeshPolygonQueries, QuantisedBoxMinEqualToANodeMaxOverlaps)
{
    // One polygon over x 0 to 2 in a tile 8 wide at one bounds unit a world unit: its node's x max
    // is 2, and a box from x 2.3 quantises its min to 2 (lowest bit cleared).
    NavTileDescription tile = SquaresTile(0, 0, {{0, 2, 0, 2}, {6, 8, 6, 8}}, true, 1.0f);
    tile.boundsMax[0] = 8;
    tile.boundsMax[2] = 8;
    MeshHolder holder(DefaultParams(8.0f));
    const NavRef base = holder.Insert(tile);

    struct Case
    {
        float minX;
        bool found;
    };

    // 2.3 and 3.9 are cut to 2 and 3, and clearing the lowest bit makes both 2, which equals the
    // node's max and counts as overlap. 4.1 becomes 4 and misses. The first two boxes lie beside
    // the polygon, so a reported polygon is a candidate, not a proven hit.
    for (const Case& c : {Case{2.3f, true}, Case{3.9f, true}, Case{4.1f, false}})
    {
        SCOPED_TRACE(c.minX);
        const float centre[3] = {c.minX + 0.5f, 0, 1}, half[3] = {0.5f, 1, 0.5f};
        Recorder found;
        collectPolygonsInBox(*holder.mesh, centre, half, found);
        EXPECT_EQ(!found.batches.empty() && found.batches[0].refs[0] == base, c.found);
    }

    // A factor that quantises the tile past 16 bits: the box's ends are held at 65535, not wrapped.
    tile.quantFactor = 10000.0f;
    MeshHolder fine(DefaultParams(8.0f));
    const NavRef fineBase = fine.Insert(tile);
    // The box starts at x 7.0, or 70000 units, and is held at 65535, where it meets the second
    // square, whose min is 60000. Wrapped to 16 bits it would become 4464 and fall into the first
    // square, which covers 0 to 20000.
    const float far[3] = {7.2f, 0, 7}, half[3] = {0.2f, 1, 0.2f};
    Recorder found;
    collectPolygonsInBox(*fine.mesh, far, half, found);
    ASSERT_EQ(found.batches.size(), 1u);
    EXPECT_EQ(found.batches[0].refs, std::vector<NavRef>{fineBase | 1});
}

TEST(NavMeshPolygonQueries, NearestPolygon)
{
    {
        MeshHolder empty;
        const float centre[3] = {1, 0, 1}, half[3] = {2, 2, 2};
        float nearest[3] = {7, 7, 7};
        EXPECT_EQ(findNearestPoly(*empty.mesh, centre, half, nearest), 0u);
        // The 7s are overwritten: a search that finds nothing still sets the point, to zero.
        EXPECT_EQ(std::vector<float>(nearest, nearest + 3), (std::vector<float>{0, 0, 0}));
    }

    // Ties go to the first found: the lower cell column. Without trees the box's height counts
    // exactly (a tree clamps the box into the tile's bounds first).
    MeshHolder holder;
    const NavRef left = holder.Insert(SquaresTile(0, 0, {{3, 4, 0, 1}}, false));
    const NavRef right = holder.Insert(SquaresTile(1, 0, {{4, 5, 0, 1}}, false));
    ASSERT_NE(right, 0u);
    const float onBorder[3] = {4, 0.5f, 0.5f}, half[3] = {1, 1, 1};
    float nearest[3];
    // The point is 0.5 above the shared border x = 4, so both squares are equally far.
    EXPECT_EQ(findNearestPoly(*holder.mesh, onBorder, half, nearest), left);
    EXPECT_EQ(std::vector<float>(nearest, nearest + 3), (std::vector<float>{4, 0, 0.5f}));

    const float inRight[3] = {4.6f, 0.25f, 0.3f};
    EXPECT_EQ(findNearestPoly(*holder.mesh, inRight, half, nullptr), right);
    // The box reaches from y 0.5 to 2.5 and the square lies at 0.
    const float tooHigh[3] = {4.6f, 1.5f, 0.3f};
    EXPECT_EQ(findNearestPoly(*holder.mesh, tooHigh, half, nullptr), 0u) << "the box's height matters";
}

TEST(NavMeshPolygonQueries, BoundsTreesAnswerAsAPlainWalk)
{
    NavWalkableLayout layout;
    layout.tilesX = 2;
    layout.tilesY = 2;
    layout.tileSize = 8.0f;
    layout.squaresPerSide = 8;
    layout.holes = {{2.5f, 2.5f, 5.5f, 4.5f}, {9, 9, 14, 10}};
    // Extra raised points on the edges give the two searches more than flat squares to agree on.
    layout.edgeDetailPoints = 1;
    layout.edgeBump = 0.1f;
    MeshHolder withTrees(DefaultParams(8.0f));
    withTrees.InsertLayout(layout);
    layout.boundsTrees = false;
    MeshHolder without(DefaultParams(8.0f));
    without.InsertLayout(layout);

    // Points over the layout, holes included, so that every box reaches a polygon.
    int found = 0;
    int points = 0;
    for (float z = 0.17f; z < 15.9f; z += 0.77f)
    {
        for (float x = 0.13f; x < 15.9f; x += 0.61f)
        {
            ++points;
            SCOPED_TRACE(testing::Message() << x << ", " << z);
            const float centre[3] = {x, 0.3f, z}, half[3] = {1, 1, 1};
            float a[3], b[3];
            const NavRef refA = findNearestPoly(*withTrees.mesh, centre, half, a);
            const NavRef refB = findNearestPoly(*without.mesh, centre, half, b);
            // As ties go to the first polygon found, equal references also mean that both ways of
            // searching meet tied polygons in the same order.
            ASSERT_EQ(refA, refB);
            // Exact comparison is right here, since a tree changes which polygons are tried and
            // not how the point on a polygon is computed.
            EXPECT_EQ(std::vector<float>(a, a + 3), std::vector<float>(b, b + 3));
            found += refA != 0;
        }
    }
    EXPECT_EQ(found, points);
}
