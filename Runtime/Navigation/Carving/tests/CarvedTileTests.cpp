/*
 * Runs BuildCarvedTile on small baked tiles and checks the status, the blob and the geometry that
 * come back. Tiles go from a layout or description through writeNavTile to bytes, then into a
 * Carved object, which owns the rebuilt blob and reads it back through the mesh's own validation.
 * Expected areas and counts follow from the shape grown by the agent radius in x and z. Status and
 * data must be read together: a changed tile can still come without a blob.
 */
#include "Runtime/Navigation/Carving/CarvedTile.h"
#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/NavTileBlob.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "Runtime/Navigation/Mesh/tests/NavMeshTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "tools/databuilder/NavMeshTileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace VorlaNav
{
namespace
{
constexpr float kHeight = 2.0f;
constexpr float kRadius = 0.5f;
// Shared by the layouts and the builder call: the 8-unit tile holds 4 squares a side, each 2 units
// wide.
constexpr float kTileSize = 8.0f;

CarveShape Box(const Vector3f& centre, const Vector3f& extents)
{
    CarveShape shape;
    shape.kind = kCarveShapeBox;
    shape.position = centre;
    shape.extents = extents;
    shape.bounds = MinMaxAABB(centre - extents, centre + extents);
    return shape;
}

// An 8 x 8 tile at cell (0, 0) of 4 x 4 squares at height 0.
NavWalkableLayout SquareLayout(int tilesX = 1)
{
    NavWalkableLayout layout;
    layout.tilesX = tilesX;
    layout.tileSize = kTileSize;
    layout.squaresPerSide = 4;
    return layout;
}

// A rebuilt blob, freed with the test.
struct Carved
{
    // The baked bytes are needed only during construction, so tests may pass a temporary vector.
    Carved(const std::vector<uint8_t>& baked, const std::vector<CarveShape>& shapes)
    {
        status = BuildCarvedTile(data, size, baked.data(), int32_t(baked.size()), int32_t(shapes.size()), shapes.data(),
                                 kHeight, kRadius, kTileSize);
    }

    ~Carved() { navFree(data); }

    Carved(const Carved&) = delete;
    Carved& operator=(const Carved&) = delete;

    const TileBlobHeader& Header() const { return *reinterpret_cast<const TileBlobHeader*>(data); }

    // Points a tile record into the blob after the mesh's own checks of size and contents.
    dtMeshTile Tile() const
    {
        // The record points into data, so it must not be used after this object is gone.
        dtMeshTile tile{};
        EXPECT_EQ(tileBlobSize(Header()), size);
        pointTileIntoBlob(tile, data);
        EXPECT_TRUE(validTileBlob(tile));
        return tile;
    }

    uint8_t* data = nullptr;
    // A build without a blob must write size 0, so -1 shows an output that was never written.
    int32_t size = -1;
    int32_t status = -1;
};

Vector3f Vertex(const dtMeshTile& tile, int index)
{
    const float* v = &tile.vertices[size_t(index) * 3];
    return Vector3f(v[0], v[1], v[2]);
}

// The mean of the corners lies inside a convex polygon, which makes it a probe for whether a piece
// lies in a hole.
Vector3f PolygonCentre(const dtMeshTile& tile, int p)
{
    const TilePolygon& poly = tile.polygons[p];
    Vector3f sum;
    for (int i = 0; i < poly.vertCount; ++i)
    {
        sum += Vertex(tile, poly.verts[i]);
    }
    return sum / float(poly.vertCount);
}

// Height is ignored, and a point on the border counts as outside.
bool StrictlyInside(const Vector3f& p, const MinMaxAABB& box)
{
    return p.x > box.m_Min.x && p.x < box.m_Max.x && p.z > box.m_Min.z && p.z < box.m_Max.z;
}

// Sums a triangle fan from the first corner, seen from above. This is exact for convex polygons,
// and fabs makes it independent of winding.
float PolygonArea(const dtMeshTile& tile)
{
    float area = 0.0f;
    for (int p = 0; p < tile.header->polyCount; ++p)
    {
        const TilePolygon& poly = tile.polygons[p];
        const Vector3f a = Vertex(tile, poly.verts[0]);
        for (int i = 2; i < poly.vertCount; ++i)
        {
            const Vector3f b = Vertex(tile, poly.verts[i - 1]), c = Vertex(tile, poly.verts[i]);
            area += 0.5f * std::fabs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x));
        }
    }
    return area;
}
} // namespace

TEST(CarvedTile, LeavesTheTileAloneWhenNothingIsCutOrTheBlobIsForeign)
{
    const std::vector<uint8_t> baked = writeNavTile(describeWalkableLayout(SquareLayout()).tiles[0]);
    std::vector<uint8_t> swapped = writeNavTile(describeWalkableLayout(SquareLayout()).tiles[0], NavByteOrder::Other);
    std::vector<uint8_t> shortBlob(baked.begin(), baked.end() - 8);
    std::vector<uint8_t> oldVersion = baked;
    // Byte 4 is the first after the 4-byte magic, where the version begins.
    oldVersion[4] = 15;

    CarveShape oddKind = Box(Vector3f(4, 0, 4), Vector3f(1, 1, 1));
    oddKind.kind = 7;

    struct Case
    {
        const char* what;
        const std::vector<uint8_t>* blob;
        std::vector<CarveShape> shapes;
        int32_t status;
    };

    // Beside the tile: the box grown by the radius starts at x = 11 - 0.5 = 10.5, past the tile's
    // edge at 8. Floating: the box bottom at 2.4 less the agent height of 2 leaves the cut 0.4
    // above the ground.
    const Case cases[] = {
        {"no shapes, blob never read", nullptr, {}, kCarveTileUnchanged},
        {"other byte order", &swapped, {Box(Vector3f(4, 0, 4), Vector3f(1, 1, 1))}, kCarveTileBadBlob},
        {"other version", &oldVersion, {Box(Vector3f(4, 0, 4), Vector3f(1, 1, 1))}, kCarveTileBadBlob},
        {"cut short", &shortBlob, {Box(Vector3f(4, 0, 4), Vector3f(1, 1, 1))}, kCarveTileBadBlob},
        {"a kind that carves nothing", &baked, {oddKind}, kCarveTileUnchanged},
        {"beside the tile", &baked, {Box(Vector3f(12, 0, 4), Vector3f(1, 1, 1))}, kCarveTileUnchanged},
        // Low enough for the search box to reach the ground, too high for the cut to.
        {"floating above the ground", &baked, {Box(Vector3f(4, 3.4f, 4), Vector3f(1, 1, 1))}, kCarveTileUnchanged},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Junk start values: the checks below then show that each of these outcomes resets both
        // outputs.
        uint8_t* data = reinterpret_cast<uint8_t*>(&swapped); // anything but null
        int32_t size = 99;
        const int32_t status = BuildCarvedTile(data, size, c.blob != nullptr ? c.blob->data() : nullptr,
                                               c.blob != nullptr ? int32_t(c.blob->size()) : 0,
                                               int32_t(c.shapes.size()), c.shapes.data(), kHeight, kRadius, kTileSize);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0);
    }
}

TEST(CarvedTile, CutsAHoleAndWritesACompleteTileThatLinksToItsNeighbour)
{
    const NavLayoutTiles layout = describeWalkableLayout(SquareLayout(2));
    const std::vector<uint8_t> baked = writeNavTile(layout.tiles[0]);
    const CarveShape box = Box(Vector3f(4, 0, 4), Vector3f(1.2f, 1, 1.2f));
    Carved carved(baked, {box});
    ASSERT_EQ(carved.status, kCarveTileChanged);
    ASSERT_NE(carved.data, nullptr);
    const dtMeshTile tile = carved.Tile();
    const TileBlobHeader& h = carved.Header();
    const TileBlobHeader& bakedHeader = *reinterpret_cast<const TileBlobHeader*>(baked.data());

    // The size must follow from these four counts alone, since there are no bounds nodes and one
    // detail mesh per polygon, as the next two checks confirm.
    EXPECT_EQ(carved.size, 72 + 12 * h.vertCount + 44 * h.polyCount + 12 * h.detailVertCount + 8 * h.detailTriCount);
    EXPECT_EQ(h.boundsNodeCount, 0);
    EXPECT_EQ(h.detailMeshCount, h.polyCount);
    EXPECT_EQ(std::memcmp(&h, &bakedHeader, 20), 0); // magic, version, cell and the carried word
    // These 28 bytes start at boundsMin and run on into the fields stored behind it, so the check
    // depends on the header's field order.
    EXPECT_EQ(std::memcmp(h.boundsMin, bakedHeader.boundsMin, 28), 0);

    // The hole is the box grown by the agent radius; the rest of the tile is still there.
    const MinMaxAABB hole(box.bounds.m_Min - Vector3f(kRadius, 0, kRadius),
                          box.bounds.m_Max + Vector3f(kRadius, 0, kRadius));
    for (int p = 0; p < h.polyCount; ++p)
    {
        EXPECT_FALSE(StrictlyInside(PolygonCentre(tile, p), hole)) << p;
        EXPECT_EQ(tile.polygons[p].flags, 1u);
    }
    // The hole's side is 2 * 1.7 = 3.4, so 64 - 11.56 = 52.44 should remain.
    const float holeSide = 2 * (1.2f + kRadius);
    EXPECT_NEAR(PolygonArea(tile), 64.0f - holeSide * holeSide, 0.3f);

    // Every edge on the shared side finds the untouched neighbour.
    Testing::MeshHolder holder(Testing::DefaultParams(kTileSize));
    // The neighbour goes in first, so that inserting the carved tile can link to it.
    ASSERT_NE(holder.Insert(layout.tiles[1]), 0u);
    NavRef carvedRef = 0;
    uint8_t* owned = carved.data;
    ASSERT_EQ(insertTile(*holder.mesh, owned, carved.size, kTileOwnsData, 0, &carvedRef), StatusSucceeded);
    // kTileOwnsData hands the blob to the mesh, so Carved must not free it as well.
    carved.data = nullptr;
    const dtMeshTile* live = tileFromRef(*holder.mesh, carvedRef);
    int portals = 0, linked = 0;
    for (int p = 0; p < live->header->polyCount; ++p)
    {
        for (int e = 0; e < live->polygons[p].vertCount; ++e)
        {
            // Side 0 faces the neighbour at higher x. The hole ends at 5.7, short of the outermost
            // squares from 6 to 8, so all four of their outer edges remain.
            portals += live->polygons[p].neighbours[e] == (kBorderEdge | 0) ? 1 : 0;
        }
        for (const PolygonLink* link = firstLinkOf(*holder.mesh, carvedRef | NavRef(p)); link != nullptr;
             link = linkAt(*holder.mesh, link->next))
        {
            linked += link->side == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(portals, 4);
    EXPECT_EQ(linked, 4);
}

TEST(CarvedTile, OuterEdgesGetTheirBorderSideFromTheBoundsWhateverTheBakedWordWas)
{
    NavTileDescription description = describeWalkableLayout(SquareLayout()).tiles[0];
    for (NavTilePolygonDescription& polygon : description.polygons)
    {
        for (uint16_t& word : polygon.neighbours)
        {
            // Wipes each border mark, so that correct marks in the result can only come from the
            // tile bounds.
            word = (word & kBorderEdge) != 0 ? 0 : word;
        }
    }
    const std::vector<uint8_t> baked = writeNavTile(description);
    Carved carved(baked, {Box(Vector3f(4, 0, 4), Vector3f(0.5f, 1, 0.5f))});
    ASSERT_EQ(carved.status, kCarveTileChanged);
    const dtMeshTile tile = carved.Tile();
    int sides[8] = {};
    for (int p = 0; p < carved.Header().polyCount; ++p)
    {
        const TilePolygon& poly = tile.polygons[p];
        for (int e = 0; e < poly.vertCount; ++e)
        {
            const Vector3f a = Vertex(tile, poly.verts[e]), b = Vertex(tile, poly.verts[(e + 1) % poly.vertCount]);
            if (a.x == 8 && b.x == 8)
            {
                // The outline winding makes an edge on the high x border run toward lower z.
                EXPECT_LT(b.z, a.z);
                EXPECT_EQ(poly.neighbours[e], kBorderEdge | 0);
            }
            if ((poly.neighbours[e] & kBorderEdge) != 0)
            {
                ++sides[poly.neighbours[e] & 7];
            }
        }
    }
    // The hole, from 3 to 5, touches no border, so each side keeps the outer edges of its 4
    // squares. The index is the low three bits of the word, where the four straight sides have
    // even numbers.
    EXPECT_EQ(sides[0], 4);
    EXPECT_EQ(sides[2], 4);
    EXPECT_EQ(sides[4], 4);
    EXPECT_EQ(sides[6], 4);
}

TEST(CarvedTile, TwoShapesOverTheSamePolygonsCutTheirUnion)
{
    const std::vector<uint8_t> baked = writeNavTile(describeWalkableLayout(SquareLayout()).tiles[0]);
    // A cross: the second bar cuts through the pieces the first left.
    const CarveShape along = Box(Vector3f(4, 0, 4), Vector3f(2.5f, 1, 0.3f));
    const CarveShape across = Box(Vector3f(4, 0, 4), Vector3f(0.3f, 1, 2.5f));
    Carved carved(baked, {along, across});
    ASSERT_EQ(carved.status, kCarveTileChanged);
    const dtMeshTile tile = carved.Tile();
    const Vector3f grow(kRadius, 0, kRadius);
    for (int p = 0; p < carved.Header().polyCount; ++p)
    {
        const Vector3f centre = PolygonCentre(tile, p);
        EXPECT_FALSE(StrictlyInside(centre, MinMaxAABB(along.bounds.m_Min - grow, along.bounds.m_Max + grow))) << p;
        EXPECT_FALSE(StrictlyInside(centre, MinMaxAABB(across.bounds.m_Min - grow, across.bounds.m_Max + grow))) << p;
    }
    // Each grown bar covers 6 * 1.6 = 9.6, and the 1.6 by 1.6 centre they share must count once:
    // 19.2 - 2.56 = 16.64 is cut and 47.36 is left.
    const float a = 2 * (2.5f + kRadius), b = 2 * (0.3f + kRadius);
    EXPECT_NEAR(PolygonArea(tile), 64.0f - (2 * a * b - b * b), 0.4f);
}

TEST(CarvedTile, AShapeOverTheWholeTileLeavesNoBlob)
{
    const std::vector<uint8_t> baked = writeNavTile(describeWalkableLayout(SquareLayout()).tiles[0]);
    // The box covers -1 to 9 on both axes, so no polygon is left. Only the status tells this
    // emptied tile from an untouched one, since both come without a blob.
    Carved carved(baked, {Box(Vector3f(4, 0, 4), Vector3f(5, 1, 5))});
    EXPECT_EQ(carved.status, kCarveTileChanged);
    EXPECT_EQ(carved.data, nullptr);
    EXPECT_EQ(carved.size, 0);
}

TEST(CarvedTile, DetailOfCarvedPolygonsIsAFanOrClippedFromTheBakedDetail)
{
    // One triangle whose right part is cut away leaves a triangle: as many corners as its source,
    // so it is written as a fan of one triangle with all three edges on the outline.
    NavTileDescription triangle;
    triangle.boundsMax[0] = kTileSize;
    triangle.boundsMax[2] = kTileSize;
    triangle.vertices = {0, 0, 4, 8, 0, 8, 8, 0, 0};
    triangle.polygons.resize(1);
    triangle.polygons[0].verts = {0, 1, 2};
    triangle.polygons[0].neighbours = {0, kBorderEdge | 0, 0};
    triangle.polygons[0].detailTris = {{{0, 1, 2}, 0x15}};
    {
        // Grown by the radius, the box starts at x = 5 - 0.5 = 4.5. The triangle's tip at (0, 4)
        // stays, closed by a new edge at x = 4.5.
        Carved carved(writeNavTile(triangle), {Box(Vector3f(7, 0, 4), Vector3f(2, 1, 5))});
        ASSERT_EQ(carved.status, kCarveTileChanged);
        const dtMeshTile tile = carved.Tile();
        ASSERT_EQ(carved.Header().polyCount, 1);
        EXPECT_EQ(tile.polygons[0].vertCount, 3);
        EXPECT_EQ(tile.detailMeshes[0].vertCount, 0);
        ASSERT_EQ(tile.detailMeshes[0].triCount, 1);
        EXPECT_EQ(tile.detailTriangles[0].edgeFlags, 0x15);
    }

    // Squares with raised detail along their edges: carved pieces get clipped detail whose
    // vertices follow the baked surface, and whose triangles name only detail vertices.
    NavWalkableLayout bumpy = SquareLayout();
    bumpy.edgeDetailPoints = 3;
    bumpy.edgeBump = 0.25f;
    // The grown box spans 2.1 to 3.9 on both axes, so it stays inside the one square from 2 to 4
    // and leaves the other 15 untouched.
    Carved carved(writeNavTile(describeWalkableLayout(bumpy).tiles[0]),
                  {Box(Vector3f(3, 0, 3), Vector3f(0.4f, 1, 0.4f))});
    ASSERT_EQ(carved.status, kCarveTileChanged);
    const dtMeshTile tile = carved.Tile();
    int clipped = 0;
    for (int p = 0; p < carved.Header().polyCount; ++p)
    {
        const TileDetailMesh& detail = tile.detailMeshes[p];
        const TilePolygon& poly = tile.polygons[p];
        for (int v = 0; v < poly.vertCount; ++v)
        {
            const float y = Vertex(tile, poly.verts[v]).y;
            EXPECT_GE(y, 0.0f);
            EXPECT_LE(y, 0.25f);
        }
        // Untouched squares keep their corners on the 2-unit grid.
        bool onGrid = poly.vertCount == 4;
        for (int v = 0; v < poly.vertCount; ++v)
        {
            const Vector3f corner = Vertex(tile, poly.verts[v]);
            onGrid = onGrid && std::fmod(corner.x, 2.0f) == 0 && std::fmod(corner.z, 2.0f) == 0;
        }
        // Only cut pieces with detail vertices of their own are checked; a fan has none and names
        // the polygon's corners instead.
        if (onGrid || detail.vertCount == 0)
        {
            continue;
        }
        ++clipped;
        for (int t = 0; t < detail.triCount; ++t)
        {
            for (uint16_t corner : tile.detailTriangles[detail.triBase + t].verts)
            {
                // Numbers below vertCount name the polygon's own corners; detail vertices are
                // numbered after them.
                EXPECT_GE(corner, poly.vertCount);
            }
        }
    }
    // Fails the test if the loop above found nothing to check.
    EXPECT_GT(clipped, 0);
}

TEST(CarvedTile, RunningOutOfIndicesOrMemoryLeavesNoBlob)
{
    // The cut needs more vertices than 16-bit indices name: the baked tile stands, reported once.
    NavTileDescription crowded = describeWalkableLayout(SquareLayout()).tiles[0];
    // Pads the list with unused vertices at the origin. Of the 65536 possible indices only 6 are
    // left, fewer than the cut needs.
    crowded.vertices.resize(65530 * 3, 0.0f);
    const std::vector<uint8_t> baked = writeNavTile(crowded);
    const CarveShape box = Box(Vector3f(4, 0, 4), Vector3f(1.2f, 1, 1.2f));
    std::string reports;
    {
        // Built inside the capture but read after it, hence the pointer. The checks before the
        // delete are EXPECT, so a failure cannot skip it.
        Carved* carved = nullptr;
        reports = CaptureReports([&] { carved = new Carved(baked, {box}); });
        EXPECT_EQ(carved->status, kCarveTileUnchanged);
        EXPECT_EQ(carved->data, nullptr);
        delete carved;
    }
    EXPECT_NE(reports.find("tile at (0, 0)"), std::string::npos) << reports;
    EXPECT_EQ(reports.find("tile at", reports.find("tile at") + 1), std::string::npos) << reports;

    // No memory for the blob: changed, but nothing to insert.
    setNavAllocationHooks([](size_t) -> void* { return nullptr; }, nullptr, nullptr, nullptr, nullptr);
    const std::vector<uint8_t> plain = writeNavTile(describeWalkableLayout(SquareLayout()).tiles[0]);
    Carved starved(plain, {box});
    // Restored at once, before the checks run and before later tests allocate.
    setNavAllocationHooks(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(starved.status, kCarveTileChanged);
    EXPECT_EQ(starved.data, nullptr);
    EXPECT_EQ(starved.size, 0);
}
} // namespace VorlaNav
