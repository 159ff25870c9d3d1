/*
 * Tests the mesh that carving cuts: welding vertices, cutting hulls out of polygons, merging the
 * pieces, and rebuilding the vertex list and neighbour links. Most tests add convex polygons,
 * describe a hull by its plan-view outline, run ClipPolys and then compare areas, flags and source
 * indices. Area is the main check, because what remains must equal the polygon less the part under
 * the hull. Where Reconstruct is called it follows the cutting, and a shared helper then checks
 * the resulting topology.
 */
#include "Runtime/Navigation/Carving/CarveHull.h"
#include "Runtime/Navigation/Carving/DetailMesh.h"
#include "Runtime/Navigation/Carving/DynamicMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace VorlaNav
{
namespace
{
// About 0.00024, tiny beside the shapes below, whose sides are around 1 to 4 long.
constexpr float kTolerance = 4.0f / 16384.0f;

// An (x, z) rectangle wound the way tile polygons are (cross2 > 0 at every corner).
std::vector<Vector3f> Rect(float x0, float z0, float x1, float z1)
{
    // Needs x0 < x1 and z0 < z1; swapping one pair would reverse the winding and make the area
    // negative.
    return {{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}};
}

// Drops the height: the second component of the result is z.
std::vector<Vector2f> Flat(const std::vector<Vector3f>& points)
{
    std::vector<Vector2f> out;
    for (const Vector3f& p : points)
    {
        out.push_back({p.x, p.z});
    }
    return out;
}

// The listed numbers are source indices, the values given to AddPolygon, and not positions in the
// mesh's polygon list. The outline must have the same winding as Rect.
DynamicMesh::DetailHull HullOf(const std::vector<Vector2f>& outline, std::vector<int32_t> polygons)
{
    DynamicMesh::DetailHull hull;
    AppendOutlinePlanes(hull.planes, outline);
    for (int32_t p : polygons)
    {
        hull.polygons.push_back(p);
    }
    return hull;
}

std::vector<Vector2f> Circle(int count, float radius)
{
    std::vector<Vector2f> out;
    for (int i = 0; i < count; ++i)
    {
        // Clockwise in x-z is the outline winding.
        const float angle = -2.0f * 3.14159265f * float(i) / float(count);
        out.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return out;
}

// Adds up a fan of triangles from the first vertex, which suits convex polygons. The sign is kept,
// so a piece wound the wrong way gives a negative area.
float Area(const DynamicMesh& mesh, size_t polygon)
{
    Vector3f v[DynamicMesh::kMaxVerts];
    const int n = mesh.GetPolygonVertices(polygon, v);
    float area2 = 0.0f;
    for (int t = 2; t < n; ++t)
    {
        area2 += cross2(v[0], v[t - 1], v[t]);
    }
    return area2 * 0.5f;
}

// Overlapping pieces are counted twice here, so comparing the sum with the expected area catches
// overlaps as well as gaps.
float TotalArea(const DynamicMesh& mesh)
{
    float sum = 0.0f;
    for (size_t p = 0; p < mesh.polygons().size(); ++p)
    {
        sum += Area(mesh, p);
    }
    return sum;
}

// Adds new vertices for each call, so polygons added this way share no indices even where their
// corners coincide. At most kMaxVerts points fit.
void AddPolygonAt(DynamicMesh& mesh, const std::vector<Vector3f>& points, int32_t source)
{
    uint16_t indices[DynamicMesh::kMaxVerts];
    for (size_t i = 0; i < points.size(); ++i)
    {
        indices[i] = uint16_t(mesh.AddVertex(points[i]));
    }
    mesh.AddPolygon(indices, int(points.size()), source);
}

// Checks that polygons have 3 to 6 vertices, that no edge joins a vertex to itself, that matching
// edges are linked both ways, and that no vertex is left unused. A failed ASSERT leaves this
// helper only, and the calling test carries on.
void ExpectReconstructedShape(const DynamicMesh& mesh)
{
    std::vector<int> uses(mesh.vertices().size(), 0);
    for (size_t p = 0; p < mesh.polygons().size(); ++p)
    {
        const DynamicMesh::Poly& poly = mesh.polygons()[p];
        ASSERT_GE(poly.vertCount, 3);
        ASSERT_LE(poly.vertCount, 6);
        for (int i = 0; i < poly.vertCount; ++i)
        {
            ASSERT_LT(poly.verts[i], mesh.vertices().size());
            ++uses[poly.verts[i]];
            EXPECT_NE(poly.verts[i], poly.verts[(i + 1) % poly.vertCount]);
            const uint16_t a = poly.verts[i], b = poly.verts[(i + 1) % poly.vertCount];
            // Any other polygon running this edge backwards is named as the neighbour, and names us back.
            for (size_t q = 0; q < mesh.polygons().size(); ++q)
            {
                const DynamicMesh::Poly& other = mesh.polygons()[q];
                for (int k = 0; k < other.vertCount; ++k)
                {
                    if (q != p && other.verts[k] == b && other.verts[(k + 1) % other.vertCount] == a)
                    {
                        // Neighbours are stored as polygon number plus one, which leaves 0 free to
                        // mean no neighbour.
                        EXPECT_EQ(poly.neighbours[i], q + 1);
                        EXPECT_EQ(other.neighbours[k], p + 1);
                    }
                }
            }
        }
    }
    for (int count : uses)
    {
        EXPECT_GT(count, 0);
    }
}
} // namespace

TEST(VertexWeldHash, WeldsWithinToleranceAndSeparatesCollidingCells)
{
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    VertexWeldHash<64> weld(0.01f, vertices);
    const int32_t first = weld.FindOrAdd({1, 2, 3});
    // 0.009 is within the tolerance of 0.01 and gives the old vertex back; 0.011 on the z axis is
    // outside it and gives a new one.
    EXPECT_EQ(weld.FindOrAdd({1.009f, 2, 3}), first);
    EXPECT_NE(weld.FindOrAdd({1, 2, 3.011f}), first);

    // A second vertex whose cell shares the first one's bucket is still a vertex of its own.
    int32_t cx = 1;
    // With 64 buckets the low six bits of the hash pick the bucket, so this finds another cell
    // that lands in the same one as cell 0.
    while ((weldCellHash(cx, 0, 0) & 63u) != (weldCellHash(0, 0, 0) & 63u))
    {
        ++cx;
    }
    vertices.clear_dont_free();
    // The table holds indices into the vertex array, so it has to be reset whenever that array is
    // cleared.
    weld.Reset(0.01f);
    const int32_t a = weld.FindOrAdd({0.05f, 0.05f, 0.05f});
    // The positions take cells to be 0.1 wide, ten times the tolerance, which makes this the
    // middle of cell cx. Being well away from the cell's sides keeps neighbouring cells out of the
    // test.
    const int32_t b = weld.FindOrAdd({0.1f * float(cx) + 0.05f, 0.05f, 0.05f});
    EXPECT_NE(a, b);
    // Both vertices sit in one bucket, so each lookup must compare positions and not stop at the
    // first entry it meets.
    EXPECT_EQ(weld.FindOrAdd({0.1f * float(cx) + 0.05f, 0.05f, 0.055f}), b);
    EXPECT_EQ(weld.FindOrAdd({0.05f, 0.05f, 0.055f}), a);
}

TEST(DynamicMesh, CutsHolesAndKeepsTheRestExactly)
{
    {
        SCOPED_TRACE("square hole in a quad");
        DynamicMesh mesh(kTolerance);
        AddPolygonAt(mesh, Rect(-2, -2, 2, 2), 7);
        const DynamicMesh::DetailHull hull = HullOf(Flat(Rect(-1, -1, 1, 1)), {7});
        EXPECT_TRUE(mesh.ClipPolys({&hull, 1}));
        ASSERT_GT(mesh.polygons().size(), 1u);
        for (size_t p = 0; p < mesh.polygons().size(); ++p)
        {
            EXPECT_LE(mesh.polygons()[p].vertCount, 6);
            EXPECT_EQ(mesh.polygons()[p].carved, 1);
            EXPECT_EQ(mesh.sourceIndices()[p], 7);
            EXPECT_GT(Area(mesh, p), 0.0f);
        }
        EXPECT_FLOAT_EQ(TotalArea(mesh), 16.0f - 4.0f);
        mesh.Reconstruct();
        ExpectReconstructedShape(mesh);
    }
    {
        SCOPED_TRACE("wholly inside");
        DynamicMesh mesh(kTolerance);
        AddPolygonAt(mesh, Rect(-0.5f, -0.5f, 0.5f, 0.5f), 0);
        const DynamicMesh::DetailHull hull = HullOf(Flat(Rect(-1, -1, 1, 1)), {0});
        // Returns true because the mesh changed, even though nothing is left of it.
        EXPECT_TRUE(mesh.ClipPolys({&hull, 1}));
        EXPECT_EQ(mesh.polygons().size(), 0u);
    }
    {
        SCOPED_TRACE("touching at one corner");
        DynamicMesh mesh(kTolerance);
        AddPolygonAt(mesh, Rect(1, 1, 3, 3), 0);
        const DynamicMesh::DetailHull hull = HullOf(Flat(Rect(-1, -1, 1, 1)), {0});
        // Contact at the single point (1, 1) already counts as a hit: the polygon is marked as
        // carved although its area stays 4.
        EXPECT_TRUE(mesh.ClipPolys({&hull, 1}));
        ASSERT_GE(mesh.polygons().size(), 1u);
        for (const DynamicMesh::Poly& poly : mesh.polygons())
        {
            EXPECT_EQ(poly.carved, 1);
        }
        EXPECT_FLOAT_EQ(TotalArea(mesh), 4.0f);
    }
    {
        SCOPED_TRACE("unlisted polygons and misses stay as they were");
        DynamicMesh mesh(kTolerance);
        AddPolygonAt(mesh, Rect(-2, -2, 2, 2), 0);
        AddPolygonAt(mesh, Rect(5, 5, 6, 6), 1);
        // Polygon 0 lies under both hulls but is not listed, and polygon 1 is listed but out of
        // reach. Neither may change, so the result is false.
        const DynamicMesh::DetailHull hulls[] = {HullOf(Flat(Rect(-1, -1, 1, 1)), {1}),
                                                 HullOf(Flat(Rect(-1, -1, 1, 1)), {1})};
        EXPECT_FALSE(mesh.ClipPolys(hulls));
        EXPECT_EQ(mesh.polygons().size(), 2u);
        EXPECT_EQ(mesh.polygons()[0].carved, 0);
    }
}

TEST(DynamicMesh, MergesOnlyIntoConvexPolygonsOfSixOrFewer)
{
    // Starts from a zeroed piece and lays the 2D points out in x and z at height 0.
    auto piece = [](std::initializer_list<Vector2f> points)
    {
        DynamicMesh::Piece p{};
        for (const Vector2f& v : points)
        {
            p.verts[p.count++] = Vector3f(v.x, 0, v.y);
        }
        return p;
    };

    struct Case
    {
        const char* what;
        DynamicMesh::Piece a, b;
        int merged; // vertex count, 0 when refused
    };

    // Joining over one shared edge gives the sum of the counts less 2, so two triangles make 3 + 3
    // - 2 = 4. The near straight case is still convex, but its corner at (0.5, 0.499) has a cross
    // product of only about 0.001.
    const Case cases[] = {
        {"square from two triangles", piece({{0, 0}, {0, 1}, {1, 1}}), piece({{0, 0}, {1, 1}, {1, 0}}), 4},
        {"reflex joint", piece({{0, 0}, {0, 1}, {1, 1}}), piece({{0, 0}, {1, 1}, {0.2f, 0.8f}}), 0},
        {"near straight corner", piece({{0, 0}, {0, 1}, {1, 1}}), piece({{0, 0}, {1, 1}, {0.5f, 0.499f}}), 0},
        {"no shared edge", piece({{0, 0}, {0, 1}, {1, 1}}), piece({{2, 0}, {2, 1}, {3, 1}}), 0},
        {"seven vertices", piece({{0, 0}, {-1, 1}, {0, 2}, {1, 2}, {1, 0}}),
         piece({{1, 0}, {1, 2}, {2, 2}, {2.5f, 1}, {2, 0}}), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::optional<DynamicMesh::Piece> merged = DynamicMesh::MergeConvexPolygons(c.a, c.b);
        EXPECT_EQ(merged ? merged->count : 0, c.merged);
        if (merged)
        {
            for (int k = 0; k < merged->count; ++k)
            {
                // Takes each corner with the vertices before and after it, wrapping at the ends.
                // The corners of the unit square give 1.
                EXPECT_GT(cross2(merged->verts[(k + merged->count - 1) % merged->count], merged->verts[k],
                                 merged->verts[(k + 1) % merged->count]),
                          0.01f);
            }
        }
    }
}

TEST(DynamicMesh, ReconstructCollapsesSliversAndLinksNeighbours)
{
    DynamicMesh mesh(kTolerance);
    // Four quads around a hole that the hull cuts out of all of them, plus a sliver sharing an edge.
    const int32_t grid[4][4] = {{-2, -2, 0, 0}, {-2, 0, 0, 2}, {0, 0, 2, 2}, {0, -2, 2, 0}};
    for (int i = 0; i < 4; ++i)
    {
        uint16_t indices[4];
        const std::vector<Vector3f> corners =
            Rect(float(grid[i][0]), float(grid[i][1]), float(grid[i][2]), float(grid[i][3]));
        for (int k = 0; k < 4; ++k)
        {
            indices[k] = uint16_t(mesh.vertices().size());
            // Looks for an exactly equal corner first, so that touching quads share indices. The
            // four quads end up with 9 vertices, not 16.
            for (size_t v = 0; v < mesh.vertices().size(); ++v)
            {
                if (mesh.vertices()[v] == corners[k])
                {
                    indices[k] = uint16_t(v);
                }
            }
            if (indices[k] == mesh.vertices().size())
            {
                mesh.AddVertex(corners[k]);
            }
        }
        mesh.AddPolygon(indices, 4, i);
    }
    // 2.0000001f rounds to 2.0f, so the three points lie on one line along the edge of the last
    // quad. No hull lists source 9, which leaves it to Reconstruct to remove this polygon.
    const uint16_t sliver[3] = {uint16_t(mesh.AddVertex({2, 0, -2})), uint16_t(mesh.AddVertex({2, 0, 0})),
                                uint16_t(mesh.AddVertex({2.0000001f, 0, -1}))};
    mesh.AddPolygon(sliver, 3, 9);
    // Must be gone after Reconstruct, or the helper's check for unused vertices fails.
    mesh.AddVertex({50, 0, 50}); // used by nothing
    const DynamicMesh::DetailHull hull = HullOf(Circle(12, 1.0f), {0, 1, 2, 3});
    ASSERT_TRUE(mesh.ClipPolys({&hull, 1}));
    mesh.Reconstruct();
    ExpectReconstructedShape(mesh);
    for (int32_t source : mesh.sourceIndices())
    {
        EXPECT_NE(source, 9);
    }
    int linked = 0;
    for (const DynamicMesh::Poly& poly : mesh.polygons())
    {
        for (int i = 0; i < poly.vertCount; ++i)
        {
            linked += poly.neighbours[i] != 0;
        }
    }
    // Each of the four inner edges survives from radius 1 to 2 and is counted from both sides,
    // giving 4 * 2 = 8.
    EXPECT_GE(linked, 8); // the quads' pieces still meet across the four inner edges
}

TEST(DynamicMesh, LongHullOutlinesClipLikePlaneByPlane)
{
    struct Case
    {
        const char* what;
        std::vector<Vector3f> polygon;
        int planes;
        float radius;
    };

    // The hexagon's flat sides are 1.3 from the centre and its corners 1.5, so an outline of
    // radius 1.4 crosses it many times. The triangle holds its outline completely, and there the
    // result is the outline itself.
    const Case cases[] = {
        {"hexagon over a 200-plane outline",
         {{1.5f, 0, 0}, {0.75f, 0, -1.3f}, {-0.75f, 0, -1.3f}, {-1.5f, 0, 0}, {-0.75f, 0, 1.3f}, {0.75f, 0, 1.3f}},
         200,
         1.4f},
        {"triangle around a 40-plane outline", {{-10, 0, -10}, {0, 0, 10}, {10, 0, -10}}, 40, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const DynamicMesh::DetailHull hull = HullOf(Circle(c.planes, c.radius), {0});
        // Without snapping, so that the clip plane by plane is the exact reference.
        DynamicMesh mesh(1e-7f);
        InlineBuffer<Vector3f, 32> inside;
        InlineBuffer<uint16_t, 32> codes;
        mesh.IntersectPolygonWithHull(c.polygon, hull.planes, inside, codes);

        InlineBuffer<Vector3f, 32> expected, scratch;
        expected.assign(c.polygon);
        ClipPolygonToPlanes(expected, hull.planes, scratch);
        // Makes sure the result outgrows the 32 inline elements of the buffers, so that longer
        // results are covered too.
        ASSERT_GT(expected.size(), 32u);
        ASSERT_EQ(inside.size(), expected.size());
        // Compared index by index, so both ways of clipping must also agree on the starting vertex
        // and the order.
        for (size_t i = 0; i < inside.size(); ++i)
        {
            EXPECT_NEAR(inside[i].x, expected[i].x, 1e-5f);
            EXPECT_NEAR(inside[i].z, expected[i].z, 1e-5f);
            // A code is either the number of a polygon edge or kHullEdge plus the number of a hull
            // plane. For a value in between, the subtraction goes below zero and becomes a huge
            // unsigned number, which fails the test.
            EXPECT_TRUE(codes[i] < c.polygon.size() || codes[i] - DynamicMesh::kHullEdge < unsigned(c.planes));
        }

        AddPolygonAt(mesh, c.polygon, 0);
        const float before = TotalArea(mesh);
        EXPECT_TRUE(mesh.ClipPolys({&hull, 1}));
        float insideArea2 = 0.0f;
        for (size_t t = 2; t < expected.size(); ++t)
        {
            insideArea2 += cross2(expected[0], expected[t - 1], expected[t]);
        }
        EXPECT_NEAR(TotalArea(mesh), before - insideArea2 * 0.5f, 1e-3f);
    }
}

TEST(DynamicMesh, OverflowingCutLeavesTheMeshAsItWas)
{
    DynamicMesh mesh(kTolerance);
    // Leaves room for 14 vertices. The two quads take 8, and the remaining 6 are enough for the
    // four corners of one hole but not for those of a second. The filler lies at x = 1000 and
    // beyond, one unit apart, well away from the shapes.
    while (mesh.vertices().size() < DynamicMesh::kMaxElements - 14)
    {
        mesh.AddVertex({1000.0f + float(mesh.vertices().size()), 0, 0});
    }
    AddPolygonAt(mesh, Rect(-2, -2, 2, 2), 0);
    AddPolygonAt(mesh, Rect(3, -2, 5, 2), 1);
    const size_t vertexCount = mesh.vertices().size();
    const DynamicMesh::DetailHull hulls[] = {HullOf(Flat(Rect(3.5f, -1, 4.5f, 1)), {1}),
                                             HullOf(Flat(Rect(-1, -1, 1, 1)), {0})};
    // The first hull fits (its four corners); the second would pass the limit.
    bool overflowed = false;
    const bool changed = mesh.ClipPolys({&hulls[0], 1}, &overflowed);
    EXPECT_TRUE(changed);
    EXPECT_FALSE(overflowed);
    const size_t afterFirst = mesh.vertices().size();
    ASSERT_GT(afterFirst, vertexCount);
    // Copies are needed, since the next call works on the same arrays. They are compared
    // afterwards byte for byte and in order.
    const std::vector<DynamicMesh::Poly> polys(mesh.polygons().begin(), mesh.polygons().end());
    const std::vector<int32_t> sources(mesh.sourceIndices().begin(), mesh.sourceIndices().end());

    // False together with the overflow flag means that the cut was given up, which differs from a
    // hull that simply misses. The vertices added on the way must be taken back as well.
    EXPECT_FALSE(mesh.ClipPolys({&hulls[1], 1}, &overflowed));
    EXPECT_TRUE(overflowed);
    EXPECT_EQ(mesh.vertices().size(), afterFirst);
    ASSERT_EQ(mesh.polygons().size(), polys.size());
    EXPECT_EQ(std::memcmp(mesh.polygons().data(), polys.data(), polys.size() * sizeof(DynamicMesh::Poly)), 0);
    EXPECT_EQ(std::vector<int32_t>(mesh.sourceIndices().begin(), mesh.sourceIndices().end()), sources);
    // The weld table forgot the dropped vertices: a corner of the first cut is still found.
    Vector3f corner[DynamicMesh::kMaxVerts];
    mesh.GetPolygonVertices(0, corner);
    // A single point is enough to ask for a welded index. It must be the one polygon 0 already
    // uses, not that of a new vertex.
    EXPECT_EQ(mesh.CreatePolygon({corner, 1}, 1).verts[0], mesh.polygons()[0].verts[0]);
}
} // namespace VorlaNav
