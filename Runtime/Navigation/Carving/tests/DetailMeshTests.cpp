/*
 * Tests the detail meshes of navigation tiles: building them from a written tile, querying their
 * triangle trees, clipping, picking heights, and wrapping carve hulls around the surface. Small
 * tiles are described as strips of triangles, written to a blob and read back in place, and
 * BuildDetailMesh turns them into tile space, which is the written position less a centre.
 * Expected values come from the strip's plain geometry or from a brute-force search. The last test
 * runs the whole carving sequence on several threads over one shared tile and compares the raw
 * bytes of the results.
 */
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Navigation/Carving/CarveHull.h"
#include "Runtime/Navigation/Carving/CarveShape.h"
#include "Runtime/Navigation/Carving/DetailMesh.h"
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"
#include "Runtime/Navigation/Mesh/NavTileBlob.h"
#include "tools/databuilder/NavMeshTileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace VorlaNav
{
namespace
{
// A tile read in place from a blob the writer made.
struct WrittenTile
{
    // The tile reads from blob's memory, so blob must stay alive and unresized for as long as the
    // tile is used. Bad tiles are reported with EXPECT because gtest's ASSERT macros return from
    // the function and cannot be used in a constructor.
    explicit WrittenTile(const NavTileDescription& description)
        : blob(writeNavTile(description))
    {
        pointTileIntoBlob(tile, blob.data());
        tile.dataSize = int32_t(blob.size());
        EXPECT_TRUE(validTileBlob(tile));
    }

    std::vector<uint8_t> blob;
    dtMeshTile tile{};
};

// One rectangular polygon over a strip of detail triangles along x: cell c holds triangles 2c and
// 2c + 1 and spans x in [c, c + 1], z in [0, 1]; heights rise with x.
NavTilePolygonDescription StripPolygon(int triangles, uint16_t firstVert)
{
    // The detail vertices go in pairs, z = 0 then z = 1, one pair per column, and a triangle's
    // indices count the polygon's four corners first. Column c therefore starts at index 4 + 2c.
    // Height is 0.5 * x whatever z is, so an expected height can be read straight from x.
    NavTilePolygonDescription polygon;
    polygon.verts = {firstVert, uint16_t(firstVert + 1), uint16_t(firstVert + 2), uint16_t(firstVert + 3)};
    polygon.neighbours = {0, 0, 0, 0};
    // Seven triangles give 7 / 2 + 2 = 5 columns, x = 0 to 4, and the last triangle needs columns
    // 3 and 4. An even count leaves the last column unused: six triangles also give 5 columns but
    // end at x = 3.
    const int columns = triangles / 2 + 2;
    for (int c = 0; c < columns; ++c)
    {
        for (float z : {0.0f, 1.0f})
        {
            polygon.detailVerts.insert(polygon.detailVerts.end(), {float(c), 0.5f * float(c), z});
        }
    }
    for (int t = 0; t < triangles; ++t)
    {
        // Indices are 8 bits wide and the highest one used is base + 3, so a strip can hold at
        // most 250 triangles before they wrap.
        const uint8_t c = uint8_t(t / 2), base = uint8_t(4 + 2 * c);
        TileDetailTriangle tri{};
        if (t % 2 == 0)
        {
            tri = {{base, uint8_t(base + 1), uint8_t(base + 2)}, 0};
        }
        else
        {
            tri = {{uint8_t(base + 1), uint8_t(base + 3), uint8_t(base + 2)}, 0};
        }
        polygon.detailTris.push_back(tri);
    }
    return polygon;
}

// Builds one strip polygon per count. The polygons lie on top of each other, starting at x = 0,
// and each has four vertices of its own. The bounds of 64 by 32 by 1 are why the tests use (32,
// 16, 0.5) as the centre.
NavTileDescription StripTile(std::initializer_list<int> triangleCounts)
{
    NavTileDescription tile;
    tile.boundsMin[0] = 0;
    tile.boundsMax[0] = 64;
    tile.boundsMax[1] = 32;
    tile.boundsMax[2] = 1;
    tile.boundsTree = false;
    uint16_t first = 0;
    for (int count : triangleCounts)
    {
        // The far edge sits on the strip's last column: a count of 40 gives x = 21, while the
        // triangles themselves end at x = 20.
        const float length = float(count / 2 + 1);
        tile.vertices.insert(tile.vertices.end(), {0, 0, 0, 0, 0, 1, length, 0, 1, length, 0, 0});
        tile.polygons.push_back(StripPolygon(count, first));
        first = uint16_t(first + 4);
    }
    return tile;
}

// Keeps the size of each batch as well as the triangles. The multiset makes a triangle that is
// reported twice show up as a difference.
class CollectTriangles final : public QueryDetailBVTreeCallback
{
public:
    void ProcessTriangles(const DetailMesh&, const DetailMeshPoly&, const int32_t* triangles, int count) override
    {
        batches.push_back(count);
        found.insert(triangles, triangles + count);
    }

    std::vector<int> batches;
    std::multiset<int32_t> found;
};

// Brute force over the polygon's triangles: the x-z box test the tree must agree with.
std::multiset<int32_t> TrianglesOverlapping(const DetailMesh& mesh, const DetailMeshPoly& poly, float x0, float x1,
                                            float z0, float z1)
{
    std::multiset<int32_t> out;
    for (int32_t t = 0; t < poly.triCount; ++t)
    {
        float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
        for (int k = 0; k < 3; ++k)
        {
            // Each triangle takes four entries, of which the first three are corners, counted from
            // the polygon's own first vertex.
            const Vector3f& v = mesh.vertices[poly.firstVert + mesh.triangles[(poly.firstTri + t) * 4 + k]];
            lo[0] = std::min(lo[0], v.x);
            hi[0] = std::max(hi[0], v.x);
            lo[1] = std::min(lo[1], v.z);
            hi[1] = std::max(hi[1], v.z);
        }
        // Boxes that only touch count as overlapping. The result holds mesh-wide triangle numbers,
        // the same kind that the query hands to its callback.
        if (!(x0 > hi[0]) && !(x1 < lo[0]) && !(z0 > hi[1]) && !(z1 < lo[1]))
        {
            out.insert(poly.firstTri + t);
        }
    }
    return out;
}
} // namespace

TEST(DetailMesh, TreesOnlyForPolygonsOfSevenTrianglesOrMore)
{
    const WrittenTile written(StripTile({6, 7, 40}));
    DetailMesh mesh;
    const Vector3f centre(32, 16, 0.5f);
    BuildDetailMesh(mesh, written.tile, centre);
    ASSERT_EQ(mesh.polygons.size(), 3u);
    EXPECT_EQ(mesh.polygons[0].nodeCount, 0);
    // A tree over n triangles is expected to have 2n - 1 nodes: 13 for 7 triangles and 79 for 40.
    EXPECT_EQ(mesh.polygons[1].nodeCount, 13);
    EXPECT_EQ(mesh.polygons[2].nodeCount, 79);
    EXPECT_EQ(mesh.nodes[mesh.polygons[1].firstNode].index, -12);
    EXPECT_EQ(mesh.polygons[1].vertCount, 4 + 2 * (7 / 2 + 2));
    // Tile space: the written vertices less the centre.
    EXPECT_EQ(mesh.vertices[mesh.polygons[1].firstVert + 2], Vector3f(4, 0, 1) - centre);

    CollectTriangles small;
    QueryDetailBVTree(mesh, mesh.polygons[0], Vector3f(100, 0, 100), Vector3f(101, 0, 101), small);
    EXPECT_EQ(small.found.size(), 6u); // no tree: every triangle, box or not

    const DetailMeshPoly& large = mesh.polygons[2];
    CollectTriangles all;
    // The query box has y = 0 while the strip lies at y = -16 to -6 in tile space, so finding all
    // 40 triangles also shows that height plays no part. They arrive as one batch of 32 and one of
    // the remaining 8.
    QueryDetailBVTree(mesh, large, Vector3f(-100, 0, -100), Vector3f(100, 0, 100), all);
    EXPECT_EQ(all.batches, (std::vector<int>{32, 8}));
    CollectTriangles none;
    QueryDetailBVTree(mesh, large, Vector3f(-100, 0, 5), Vector3f(100, 0, 6), none);
    EXPECT_TRUE(none.batches.empty());

    // Tile space puts the strip at x = -32 to -12. The boxes take the first cell, the border
    // between cells 3 and 4, an inverted range that no triangle can meet, and a thin band whose
    // ends just touch the first and last cells.
    const float boxes[][4] = {
        {-32, -31.5f, -1, 1}, {-28.2f, -27.9f, 0, 0.1f}, {-20, -25, -1, 1}, {-31, -13, 0.4f, 0.45f}};
    for (const auto& box : boxes)
    {
        SCOPED_TRACE(box[0]);
        CollectTriangles some;
        QueryDetailBVTree(mesh, large, Vector3f(box[0], 0, box[2]), Vector3f(box[1], 0, box[3]), some);
        EXPECT_EQ(some.found, TrianglesOverlapping(mesh, large, box[0], box[1], box[2], box[3]));
    }
}

TEST(DetailMesh, ClipPolygonToPlaneSides)
{
    const Vector3f triangle[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};

    struct Case
    {
        Plane plane;
        int result;
        size_t count;
    };

    // The part with a plane distance of zero or less is kept. Result -1 means the triangle lies
    // wholly on that side, 1 wholly on the other, and 0 that it was cut. Cutting at x = 0.5 keeps
    // two corners and adds two crossing points, which makes 4.
    const Case cases[] = {
        {Plane(1, 0, 0, -2), -1, 99},
        {Plane(1, 0, 0, 1), 1, 99},
        {Plane(1, 0, 0, -0.5f), 0, 4},
        {Plane(1, 0, 0, 0), 0, 2}, // touching from outside along an edge: that edge is left
    };
    for (const Case& c : cases)
    {
        InlineBuffer<Vector3f, 4> out;
        // 99 is a marker size: if it is still there afterwards, the clip left the output alone, as
        // it should for results -1 and 1.
        out.resize(99);
        EXPECT_EQ(ClipPolygonToPlane(out, triangle, c.plane), c.result);
        EXPECT_EQ(out.size(), c.count);
    }
}

TEST(DetailMesh, PicksHeightsUnderAndNearTriangles)
{
    // Eight triangles are enough for a tree, so the query box really leaves triangles out. Without
    // a tree even the far point would be handed the whole strip.
    const WrittenTile written(StripTile({8}));
    DetailMesh mesh;
    BuildDetailMesh(mesh, written.tile, Vector3f());
    const DetailMeshPoly& poly = mesh.polygons[0];

    struct Case
    {
        const char* what;
        Vector3f point;
        float height;
        bool under;
    };

    const Case cases[] = {
        {"on a shared edge", {0.5f, 9, 0.5f}, 0.25f, true},
        {"a hair outside the strip", {0.5f, 9, -1e-5f}, 0.25f, true},
        {"beside the strip", {1.5f, 9, -0.05f}, 0.75f, false},
        {"far from everything", {50, 9, 50}, 9.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The point's own height, 9, is the answer when no triangle is offered. Otherwise the
        // height comes from the surface: x = 1.5 gives 0.75, even from just beside the strip.
        PickHeightCallback pick(c.point);
        QueryDetailBVTree(mesh, poly, c.point - Vector3f(0.1f, 0, 0.1f), c.point + Vector3f(0.1f, 0, 0.1f), pick);
        EXPECT_NEAR(pick.height, c.height, 1e-5f);
        // A best distance of exactly zero marks a point as under a triangle, and a point outside
        // by 1e-5 still counts as that.
        EXPECT_EQ(pick.best == 0.0f, c.under);
        EXPECT_NEAR(PickDetailPolyHeight(mesh, poly, c.point), c.height, 1e-5f);
    }
}

TEST(DetailMesh, ClippedDetailKeepsWhatLiesInsideTheCarvedPolygon)
{
    // The source polygon is the square [0, 2]; its detail triangles are one inside the carved
    // triangle, one touching the carved triangle's x = 0.2 edge along an edge, and one beyond its long side.
    NavTileDescription description;
    description.boundsMax[0] = description.boundsMax[2] = 2;
    description.boundsTree = false;
    description.vertices = {0, 0, 0, 0, 0, 2, 2, 0, 2, 2, 0, 0};
    NavTilePolygonDescription square;
    square.verts = {0, 1, 2, 3};
    square.neighbours = {0, 0, 0, 0};
    square.detailVerts = {0.3f, 0,    0.3f, 0.3f, 0,    0.5f, 0.5f, 0,    0.3f, 0.2f, 0,    0.4f, 0.2f, 0,
                          0.6f, 0.1f, 0,    0.5f, 0.9f, 0,    0.9f, 1.0f, 0,    0.9f, 1.0f, 0,    1.0f};
    square.detailTris = {{{4, 5, 6}, 0}, {{7, 8, 9}, 0}, {{10, 11, 12}, 0}};
    description.polygons.push_back(square);
    const WrittenTile written(description);
    DetailMesh detail;
    const Vector3f centre(1, 0, 1);
    BuildDetailMesh(detail, written.tile, centre);

    const float tolerance = 2.0f / 16384.0f;
    DynamicMesh mesh(tolerance);
    const Vector3f carved[] = {Vector3f(0.2f, 0, 0.2f) - centre, Vector3f(0.2f, 0, 1) - centre,
                               Vector3f(1, 0, 0.2f) - centre};
    // The last argument is all that differs between this mesh and the plain one below: 1 yields a
    // clipped mesh, 0 a null entry.
    mesh.AddCarvedPolygon(carved, 0, 1);
    std::vector<std::unique_ptr<ClippedDetailMesh>> clipped;
    ClipDetailMeshes(clipped, mesh, detail, centre, tolerance);
    ASSERT_EQ(clipped.size(), 1u);
    ASSERT_NE(clipped[0], nullptr);
    EXPECT_EQ(clipped[0]->polygon, 0);
    EXPECT_EQ(clipped[0]->vertices.size(), 5u); // three of the inner triangle, two of the edge one
    // The two points left of the edge triangle span no area, so just the inner triangle's three
    // entries remain.
    ASSERT_EQ(clipped[0]->triangles.size(), 3u);
    EXPECT_NEAR(clipped[0]->vertices[0].x, 0.3f, 1e-6f); // back in world space
    // The carved triangle's long side is the line x + z = 1.2. The triangle beyond it has corners
    // summing to 1.8 or more, so any vertex kept from it would fail here.
    for (const Vector3f& v : clipped[0]->vertices)
    {
        EXPECT_LE(v.x + v.z, 1.2f + 1e-5f);
    }

    // An untouched polygon, or one that kept its record's vertex count, gets no clipped mesh.
    DynamicMesh plain(tolerance);
    plain.AddCarvedPolygon(carved, 0, 0);
    // The vector still holds the mesh from the first call, so this also checks that an old entry
    // is replaced by null.
    ClipDetailMeshes(clipped, plain, detail, centre, tolerance);
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_EQ(clipped[0], nullptr);
}

TEST(DetailMesh, DetailHullsWrapTheSurfaceInsideTheShape)
{
    const WrittenTile written(StripTile({8, 8}));
    DetailMesh detail;
    BuildDetailMesh(detail, written.tile, Vector3f());
    // Both polygons lie over the same strip; a box over x in [1, 2] reaches both.
    CarveShape box;
    box.position = Vector3f(1.5f, 1, 0.5f);
    box.extents = Vector3f(0.5f, 2, 0.25f);
    box.bounds = MinMaxAABB(box.position - box.extents, box.position + box.extents);
    dynamic_array<Plane> planes(kMemTempAlloc);
    ASSERT_TRUE(BuildBoxCarveHull(planes, box, Vector3f(), 1.0f, 0.0f));

    DynamicMesh::DetailHull region;
    region.polygons.push_back(0);
    region.polygons.push_back(1);
    // The query is a coarse filter in the detail mesh's space, and the hull planes decide what is
    // really reached. Its floor is lowered by 2 here.
    const MinMaxAABB query(box.bounds.m_Min - Vector3f(0, 2, 0), box.bounds.m_Max);
    BuildDetailHulls(region, planes, query, detail);
    EXPECT_EQ(region.polygons.size(), 2u);
    ASSERT_EQ(region.planes.size(), 4u);
    int outsideAny = 0;
    for (const Plane& plane : region.planes)
    {
        // The region is a plan-view outline, so its walls are vertical. The nearest walls are 0.25
        // + 0.011 = 0.261 from the centre, hence the limit of -0.2 below.
        EXPECT_EQ(plane.normal.y, 0.0f);
        // The box's footprint enlarged by the 0.011 margin: its centre well inside, its corner just.
        EXPECT_LT(Dot(plane.normal, Vector3f(1.5f, 0, 0.5f)) + plane.distance, -0.2f);
        EXPECT_LT(Dot(plane.normal, Vector3f(2.005f, 0, 0.755f)) + plane.distance, 0.0f);
        // The wall on this side stands at x = 2.011, so x = 2.02 is past that one plane and inside
        // the other three.
        outsideAny += Dot(plane.normal, Vector3f(2.02f, 0, 0.5f)) + plane.distance > 0.0f;
    }
    EXPECT_EQ(outsideAny, 1);

    // A shape high above the surface reaches no triangle: the region keeps nothing.
    box.position.y = 40;
    box.bounds = MinMaxAABB(box.position - box.extents, box.position + box.extents);
    planes.clear_dont_free();
    ASSERT_TRUE(BuildBoxCarveHull(planes, box, Vector3f(), 1.0f, 0.0f));
    // The region is reused and lists 0, 1 and 0 again at this point. The huge query box lets the
    // triangles through, so it has to be the hull planes that empty the list.
    region.polygons.push_back(0);
    BuildDetailHulls(region, planes, MinMaxAABB(Vector3f(-100, -100, -100), Vector3f(100, 100, 100)), detail);
    EXPECT_TRUE(region.polygons.empty());
}

namespace
{
// One thread's input and output. The tile is borrowed, shared by the runs and only read, while
// shapes and bytes belong to the run.
struct CarveRun
{
    const dtMeshTile* tile;
    std::vector<CarveShape> shapes;
    std::vector<uint8_t> bytes; // everything the carve produced, for comparison
    bool changed = false;
};

template <class T>
void AppendBytes(std::vector<uint8_t>& out, const T* data, size_t count)
{
    // The count is in elements, not bytes. The raw memory is copied, padding included, so T must
    // be plain data without pointers that differ from run to run.
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(data);
    out.insert(out.end(), begin, begin + count * sizeof(T));
}

// The carving steps of a tile rebuild over every polygon of the tile, one region per shape.
void* CarveTile(void* userData)
{
    CarveRun& run = *static_cast<CarveRun*>(userData);
    const dtMeshTile& tile = *run.tile;
    // Must be the same centre for the detail mesh, the hulls, the vertices and the clipped result,
    // since they are all compared in tile space.
    const Vector3f centre(32, 16, 0.5f);
    DetailMesh detail;
    BuildDetailMesh(detail, tile, centre);
    std::vector<DynamicMesh::DetailHull> regions;
    for (const CarveShape& shape : run.shapes)
    {
        dynamic_array<Plane> planes(kMemTempAlloc);
        const bool built = shape.kind == kCarveShapeCapsule ? BuildCapsuleCarveHull(planes, shape, centre, 1.0f, 0.3f)
                                                            : BuildBoxCarveHull(planes, shape, centre, 1.0f, 0.3f);
        if (!built)
        {
            continue;
        }
        DynamicMesh::DetailHull& region = regions.emplace_back();
        // Each region starts with the whole tile as candidates, and BuildDetailHulls drops the
        // polygons that the shape does not reach.
        for (int32_t p = 0; p < tile.header->polyCount; ++p)
        {
            region.polygons.push_back(p);
        }
        const MinMaxAABB query(shape.bounds.m_Min - centre - Vector3f(1, 2, 1),
                               shape.bounds.m_Max - centre + Vector3f(1, 0, 1));
        BuildDetailHulls(region, planes, query, detail);
    }
    DynamicMesh mesh(64.0f / 16384.0f);
    // Vertices are added in tile order without skipping any, so that the indices in the tile's
    // polygon records can be used unchanged below.
    for (int32_t v = 0; v < tile.header->vertCount; ++v)
    {
        mesh.AddVertex(Vector3f(tile.vertices[v * 3], tile.vertices[v * 3 + 1], tile.vertices[v * 3 + 2]) - centre);
    }
    for (int32_t p = 0; p < tile.header->polyCount; ++p)
    {
        mesh.AddPolygon(tile.polygons[p].verts, tile.polygons[p].vertCount, p);
    }
    run.changed = mesh.ClipPolys(regions);
    for (size_t p = 0; p < mesh.polygons().size(); ++p)
    {
        const DynamicMesh::Poly& poly = mesh.polygons()[p];
        // Carved corners take their height from the detail surface of the polygon they were cut
        // from, found through the source index. A vertex shared by several carved polygons is set
        // once for each, and the last one stays.
        for (int i = 0; poly.carved && i < poly.vertCount; ++i)
        {
            Vector3f& v = mesh.vertices()[poly.verts[i]];
            v.y = PickDetailPolyHeight(detail, detail.polygons[mesh.sourceIndices()[p]], v);
        }
    }
    mesh.Reconstruct();
    std::vector<std::unique_ptr<ClippedDetailMesh>> clipped;
    ClipDetailMeshes(clipped, mesh, detail, centre, mesh.tolerance());
    AppendBytes(run.bytes, mesh.vertices().data(), mesh.vertices().size());
    AppendBytes(run.bytes, mesh.polygons().data(), mesh.polygons().size());
    AppendBytes(run.bytes, mesh.sourceIndices().data(), mesh.sourceIndices().size());
    for (const auto& c : clipped)
    {
        if (c)
        {
            AppendBytes(run.bytes, c->vertices.data(), c->vertices.size());
            AppendBytes(run.bytes, c->triangles.data(), c->triangles.size());
        }
    }
    return nullptr;
}
} // namespace

TEST(DetailMesh, CarvingGivesTheSameBytesOnEveryThread)
{
    const WrittenTile written(StripTile({8, 12}));
    CarveShape box;
    box.position = Vector3f(2.3f, 1, 0.4f);
    box.extents = Vector3f(0.4f, 1, 0.2f);
    box.bounds = MinMaxAABB(box.position - box.extents, box.position + box.extents);
    CarveShape capsule;
    capsule.kind = kCarveShapeCapsule;
    capsule.position = Vector3f(4.6f, 2, 0.7f);
    capsule.extents = Vector3f(0.3f, 1, 0.3f);
    capsule.bounds = MinMaxAABB(capsule.position - Vector3f(0.3f, 1, 0.3f), capsule.position + Vector3f(0.3f, 1, 0.3f));

    // Run 0 is carved on the calling thread and the other three on workers, so any state shared
    // between threads could show up as differing bytes.
    CarveRun runs[4];
    for (CarveRun& run : runs)
    {
        run.tile = &written.tile;
        run.shapes = {box, capsule};
    }
    Thread workers[3];
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(workers[i].Run(CarveTile, &runs[i + 1]));
    }
    CarveTile(&runs[0]);
    for (Thread& worker : workers)
    {
        // The results may be read only after this wait, as the workers write to their runs until
        // they exit.
        worker.WaitForExit();
    }
    // Without a real cut, equal bytes would say nothing about carving.
    ASSERT_TRUE(runs[0].changed);
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_EQ(runs[i].bytes, runs[0].bytes) << i;
    }
}
} // namespace VorlaNav
