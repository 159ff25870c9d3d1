// The carving geometry on fuzzed shapes: a writer tile of quads with fuzzed heights and detail
// triangles, convex polygons made from fuzzed points, box and capsule shapes from bounded values,
// their hulls and detail hulls cut out of a dynamic mesh that is then rebuilt, the clipped detail
// and picked heights, tree queries with fuzzed boxes, and footprints and penetrations against
// fuzzed bands. Every rebuilt polygon must keep 3 to 6 distinct vertices and every shared edge
// must name both neighbours.
#include "Runtime/Navigation/Carving/CarveHull.h"
#include "Runtime/Navigation/Carving/CarveShape.h"
#include "Runtime/Navigation/Carving/DetailMesh.h"
#include "Runtime/Navigation/Carving/DynamicMesh.h"
#include "Runtime/Navigation/Carving/ObstacleFootprint.h"
#include "Runtime/Navigation/Mesh/NavGeometry.h"
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"
#include "Runtime/Navigation/Mesh/NavTileBlob.h"
#include "fuzz/FuzzInput.h"
#include "tools/databuilder/NavMeshTileWriter.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace VorlaNav;

namespace
{
// Unlike assert, this also stops the program in builds that define NDEBUG.
void Check(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

// Maps two input bytes evenly onto lo to hi, both ends included: for -1 to 1, 0 gives -1 and 65535
// gives 1. With finite bounds the result is never NaN or infinite.
float ReadRange(FuzzInput& in, float lo, float hi)
{
    return lo + (hi - lo) * float(in.Read(2)) / 65535.0f;
}

Vector3f ReadPoint(FuzzInput& in, float lo, float hi)
{
    // x and y are read in statements of their own and z last, which fixes the order in which
    // coordinates use up the input.
    const float x = ReadRange(in, lo, hi);
    const float y = ReadRange(in, lo, hi);
    return {x, y, ReadRange(in, lo, hi)};
}

NavTileDescription ReadTile(FuzzInput& in)
{
    NavTileDescription tile;
    const int side = 1 + int(in.Read(1) % 3);
    const float size = 2.0f;
    tile.boundsMin[1] = -4.0f;
    tile.boundsMax[0] = tile.boundsMax[2] = size * float(side);
    tile.boundsMax[1] = 4.0f;
    tile.boundsTree = false;
    // Vertices go in row by row along x, (side + 1) to a row, which is the numbering the polygons
    // below count on.
    for (int z = 0; z <= side; ++z)
    {
        for (int x = 0; x <= side; ++x)
        {
            tile.vertices.insert(tile.vertices.end(), {size * float(x), ReadRange(in, -1, 1), size * float(z)});
        }
    }
    for (int z = 0; z < side; ++z)
    {
        for (int x = 0; x < side; ++x)
        {
            // With side 2, the quad at x 1, z 1 has a = 4 and corners 4, 7, 8 and 5.
            const uint16_t a = uint16_t(z * (side + 1) + x);
            NavTilePolygonDescription polygon;
            // (x, z) corners in the order that keeps cross2 positive.
            polygon.verts = {a, uint16_t(a + side + 1), uint16_t(a + side + 2), uint16_t(a + 1)};
            polygon.neighbours = {0, 0, 0, 0};
            const int detailVerts = int(in.Read(1) % 5);
            for (int i = 0; i < detailVerts; ++i)
            {
                polygon.detailVerts.insert(polygon.detailVerts.end(),
                                           {size * (float(x) + ReadRange(in, 0, 1)), ReadRange(in, -1, 1),
                                            size * (float(z) + ReadRange(in, 0, 1))});
            }
            // Detail triangles number the quad's own corners 0 to 3 and the added vertices from 4
            // on. The modulo keeps each index in range, but a triangle may repeat a vertex or
            // overlap another, and a quad may have no triangles at all.
            const int corners = 4 + detailVerts;
            const int triangles = int(in.Read(1) % 12);
            for (int t = 0; t < triangles; ++t)
            {
                TileDetailTriangle tri{};
                for (uint16_t& v : tri.verts)
                {
                    v = uint16_t(in.Read(1) % corners);
                }
                polygon.detailTris.push_back(tri);
            }
            tile.polygons.push_back(polygon);
        }
    }
    return tile;
}

CarveShape ReadShape(FuzzInput& in)
{
    CarveShape shape;
    shape.kind = int32_t(in.Read(1) % 3); // 2 carves nothing
    shape.position = ReadPoint(in, -2, 8);
    shape.extents = ReadPoint(in, 0, 3);
    // The range reaches slightly past pi on both sides, so every direction can occur.
    const float a = ReadRange(in, -3.2f, 3.2f), b = ReadRange(in, -3.2f, 3.2f);
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    // A turn about x, then about y: three unit axes at right angles.
    shape.xAxis = Vector3f(cb, 0, -sb);
    shape.yAxis = Vector3f(sb * sa, ca, cb * sa);
    shape.zAxis = Vector3f(sb * ca, -sa, cb * ca);
    // A shape of kind 2 takes the box branch, so its bounds are filled in as well.
    const Vector3f half = shape.kind == kCarveShapeCapsule
                              ? CapsuleHalfExtents(shape.extents, shape.xAxis, shape.yAxis, shape.zAxis)
                              : BoxHalfExtents(shape.extents, shape.xAxis, shape.yAxis, shape.zAxis);
    shape.bounds = MinMaxAABB(shape.position - half, shape.position + half);
    return shape;
}

class CheckingCallback final : public QueryDetailBVTreeCallback
{
public:
    void ProcessTriangles(const DetailMesh& mesh, const DetailMeshPoly& poly, const int32_t* triangles,
                          int count) override
    {
        // A batch handed over by the query is never empty and never larger than kDetailQueryBatch.
        Check(count > 0 && count <= kDetailQueryBatch);
        for (int i = 0; i < count; ++i)
        {
            // Triangle numbers count through the whole detail mesh and must stay in this polygon's
            // run: with firstTri 10 and triCount 4, only 10 to 13 pass.
            Check(triangles[i] >= poly.firstTri && triangles[i] < poly.firstTri + poly.triCount);
            for (int k = 0; k < 3; ++k)
            {
                // Each triangle takes four entries, of which the first three are vertex numbers.
                // They count within the polygon, hence the comparison with its own vertCount.
                Check(mesh.triangles[size_t(triangles[i]) * 4 + k] < poly.vertCount);
            }
        }
    }
};

void CheckRebuilt(const DynamicMesh& mesh)
{
    const auto& polys = mesh.polygons();
    // The two arrays run in parallel: entry p names the tile polygon that polygon p came from.
    Check(mesh.sourceIndices().size() == polys.size());
    for (size_t p = 0; p < polys.size(); ++p)
    {
        const DynamicMesh::Poly& poly = polys[p];
        Check(poly.vertCount >= 3 && poly.vertCount <= 6);
        for (int i = 0; i < poly.vertCount; ++i)
        {
            Check(poly.verts[i] < mesh.vertices().size());
            for (int k = i + 1; k < poly.vertCount; ++k)
            {
                // Vertices are compared by number, so two different vertices at the same position
                // would pass.
                Check(poly.verts[i] != poly.verts[k]);
            }
            // Neighbours are stored as polygon number plus one, and 0 means an open edge. If
            // polygon 0 stores 3, it borders polys[2], which must store 1 in return.
            const uint16_t n = poly.neighbours[i];
            if (n == 0)
            {
                continue;
            }
            Check(n <= polys.size());
            const DynamicMesh::Poly& other = polys[n - 1];
            // Both polygons wind the same way, so the neighbour runs along the shared edge from b
            // to a. The modulo joins the last vertex to the first.
            const uint16_t a = poly.verts[i], b = poly.verts[(i + 1) % poly.vertCount];
            bool namesBack = false;
            for (int k = 0; k < other.vertCount; ++k)
            {
                // Direction and back reference must hold on the same edge k. Naming the polygon on
                // some other edge does not count.
                namesBack = namesBack || (other.verts[k] == b && other.verts[(k + 1) % other.vertCount] == a &&
                                          other.neighbours[k] == p + 1);
            }
            Check(namesBack);
        }
    }
}

void Footprints(FuzzInput& in, const CarveShape& shape)
{
    Vector3f corners[8];
    boxCorners(&shape.position.x, &shape.extents.x, &shape.xAxis.x, &shape.yAxis.x, &shape.zAxis.x, &corners[0].x);
    const float yMin = ReadRange(in, -4, 8);
    // The band is never upside down, but its height can be 0.
    const float yMax = yMin + ReadRange(in, 0, 4);
    const Vector3f point = ReadPoint(in, -4, 8);
    const float radius = ReadRange(in, 0, 2);
    BoxSlicePoints slice;
    SliceBoxFootprint(slice, corners, yMin, yMax);
    // A box has 8 corners and 12 edges, and each edge can cross the band's two planes once each,
    // so corners and crossings come to at most 8 + 24 = 32.
    Check(slice.size() <= 32);
    InlineBuffer<float, 16> segments;
    BoxFootprintOutline outline;
    const int count = BuildBoxFootprintSegments(segments, outline, corners, yMin, yMax, radius);
    // A segment takes four floats, and the outline has one point per segment. With no segments the
    // outline's size is left open.
    Check(segments.size() == size_t(count) * 4 && (count == 0 || outline.size() == size_t(count)));
    // Starting below zero makes the check fail if the call leaves depth unwritten. NaN needs its
    // own test because it compares false with 0.
    float depth = -1.0f;
    BoxFootprintPenetration(depth, corners, point, radius, yMin, yMax);
    Check(depth >= 0.0f || std::isnan(depth));
    // This works on the outline built above, so it has to come after BuildBoxFootprintSegments.
    ConvexFootprintPenetration(depth, outline, Vector2f(point.x, point.z), radius);
    Vector2f ends[2];
    float footprintRadius = 0.0f;
    const int kind =
        SliceCapsuleFootprint(ends, footprintRadius, shape.position, shape.extents, shape.yAxis, yMin, yMax);
    Check(kind >= 0 && kind <= 2);
    CapsuleFootprintPenetration(depth, shape.position, shape.extents, shape.yAxis, point, radius, yMin, yMax);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const NavTileDescription description = ReadTile(in);
    // The tile only points into these bytes, so the blob must outlive it and must not be resized
    // from here on.
    std::vector<uint8_t> blob = writeNavTile(description);
    dtMeshTile tile{};
    pointTileIntoBlob(tile, blob.data());
    tile.dataSize = int32_t(blob.size());
    // Inputs whose tile is refused end here. What follows indexes by the header's counts and takes
    // modulo polyCount, so it depends on a valid tile.
    if (!validTileBlob(tile))
    {
        return 0;
    }
    const TileBlobHeader& header = *tile.header;
    // The meshes work relative to this point. Shapes stay in world space, and the hull builders
    // are given the centre to bring them over. Its height is 0, midway between -4 and 4.
    const Vector3f centre((header.boundsMin[0] + header.boundsMax[0]) * 0.5f,
                          (header.boundsMin[1] + header.boundsMax[1]) * 0.5f,
                          (header.boundsMin[2] + header.boundsMax[2]) * 0.5f);
    DetailMesh detail;
    BuildDetailMesh(detail, tile, centre);

    const float tolerance = 8.0f / 16384.0f;
    DynamicMesh mesh(tolerance);
    // Vertices go in before the polygons and in the tile's order, because the polygons' vertex
    // numbers are used unchanged.
    for (int32_t v = 0; v < header.vertCount; ++v)
    {
        mesh.AddVertex(Vector3f(tile.vertices[v * 3], tile.vertices[v * 3 + 1], tile.vertices[v * 3 + 2]) - centre);
    }
    for (int32_t p = 0; p < header.polyCount; ++p)
    {
        mesh.AddPolygon(tile.polygons[p].verts, tile.polygons[p].vertCount, p);
    }
    // Extra convex polygons from fuzzed points, each standing in for one of the tile's polygons.
    const int extra = int(in.Read(1) % 4);
    for (int i = 0; i < extra; ++i)
    {
        // At most 3 + 9 = 12 points are added, so the 16 places are enough for them.
        InlineBuffer<Vector2f, 16> points, hull;
        const int count = 3 + int(in.Read(1) % 10);
        for (int k = 0; k < count; ++k)
        {
            points.push_back(Vector2f(ReadRange(in, -4, 4), ReadRange(in, -4, 4)));
        }
        ConvexHull2D(hull, points);
        // Points that coincide or lie on one line enclose no area. Skipping them also leaves the
        // height and source bytes unread for the next round.
        if (hull.size() < 3)
        {
            continue;
        }
        Vector3f polygon[DynamicMesh::kMaxVerts];
        // A convex polygon cut down to its first corners is still convex, so the surplus can be
        // dropped.
        const size_t kept = std::min(hull.size(), size_t(DynamicMesh::kMaxVerts));
        const float y = ReadRange(in, -1, 1);
        for (size_t k = 0; k < kept; ++k)
        {
            // The hull was made in the ground plane, so its second coordinate is z. One height
            // serves all corners and keeps the polygon flat.
            polygon[k] = Vector3f(hull[k].x, y, hull[k].y);
        }
        mesh.AddCarvedPolygon({polygon, kept}, int32_t(in.Read(1) % uint32_t(header.polyCount)), 0);
    }

    std::vector<DynamicMesh::DetailHull> regions;
    std::vector<CarveShape> shapes;
    const int shapeCount = 1 + int(in.Read(1) % 4);
    const float walkableHeight = ReadRange(in, 0, 2), walkableRadius = ReadRange(in, 0, 1);
    for (int s = 0; s < shapeCount; ++s)
    {
        const CarveShape shape = ReadShape(in);
        // Shapes that carve nothing are kept too, because the footprint calls at the end treat
        // each shape both as a box and as a capsule.
        shapes.push_back(shape);
        dynamic_array<Plane> planes(kMemTempAlloc);
        const bool built = shape.kind == kCarveShapeCapsule
                               ? BuildCapsuleCarveHull(planes, shape, centre, walkableHeight, walkableRadius)
                           : shape.kind == kCarveShapeBox
                               ? BuildBoxCarveHull(planes, shape, centre, walkableHeight, walkableRadius)
                               : false;
        // A builder that reports failure must leave no planes behind.
        Check(built || planes.empty());
        if (!built)
        {
            continue;
        }
        // The box is moved to the centre's frame, then widened sideways by the radius and
        // downwards by the height, but not upwards. The factor is slightly more than the square
        // root of 2: a radius of 1 adds 1.415 on each side.
        const MinMaxAABB query(shape.bounds.m_Min - centre -
                                   Vector3f(1.415f * walkableRadius, 1.415f * walkableHeight, 1.415f * walkableRadius),
                               shape.bounds.m_Max - centre +
                                   Vector3f(1.415f * walkableRadius, 0, 1.415f * walkableRadius));
        DynamicMesh::DetailHull& region = regions.emplace_back();
        // Every tile polygon is listed as a candidate, including those far from the shape.
        for (int32_t p = 0; p < header.polyCount; ++p)
        {
            region.polygons.push_back(p);
        }
        BuildDetailHulls(region, planes, query, detail);
        // A normal without a y part means a vertical plane, so a detail hull cuts the same outline
        // at every height.
        for (const Plane& plane : region.planes)
        {
            Check(plane.normal.y == 0.0f);
        }
        // The shape's own planes as a region too: slanted planes through the cut.
        if (in.Read(1) & 1)
        {
            // Growing the vector can move its elements, so the region reference above must not be
            // used after this.
            DynamicMesh::DetailHull& raw = regions.emplace_back();
            raw.planes.assign(planes.begin(), planes.end());
            raw.polygons.push_back(int32_t(in.Read(1) % uint32_t(header.polyCount)));
        }
    }

    bool overflowed = false;
    mesh.ClipPolys(regions, &overflowed);
    Check(!overflowed);
    for (size_t p = 0; p < mesh.polygons().size(); ++p)
    {
        const DynamicMesh::Poly& poly = mesh.polygons()[p];
        const int32_t source = mesh.sourceIndices()[p];
        // The source is used below as an index into detail.polygons, so it is checked first.
        Check(source >= 0 && source < header.polyCount);
        Check(poly.vertCount <= DynamicMesh::kMaxVerts);
        // Only carved polygons get new heights. Where several share a vertex, the last one visited
        // decides its height.
        for (int i = 0; poly.carved && i < poly.vertCount; ++i)
        {
            Vector3f& v = mesh.vertices()[poly.verts[i]];
            v.y = PickDetailPolyHeight(detail, detail.polygons[size_t(source)], v);
        }
    }
    // Neighbours and the limit of 6 vertices are checked only after this step. Until then a
    // polygon may have up to kMaxVerts.
    mesh.Reconstruct();
    CheckRebuilt(mesh);

    std::vector<std::unique_ptr<ClippedDetailMesh>> clipped;
    ClipDetailMeshes(clipped, mesh, detail, centre, tolerance);
    // There is one entry per polygon, in which a null pointer is allowed, hence the test in the
    // loop.
    Check(clipped.size() == mesh.polygons().size());
    for (const auto& c : clipped)
    {
        if (c)
        {
            // Triangles here are plain groups of three indices, without the fourth entry that
            // DetailMesh keeps.
            Check(c->triangles.size() % 3 == 0);
            for (uint16_t index : c->triangles)
            {
                Check(index < c->vertices.size());
            }
        }
    }

    for (const DetailMeshPoly& poly : detail.polygons)
    {
        const Vector3f a = ReadPoint(in, -8, 8), b = ReadPoint(in, -8, 8);
        CheckingCallback callback;
        // Min and Max sort the two points, so the box is never inverted. It can reach well beyond
        // the tile, so queries that find nothing occur as well.
        QueryDetailBVTree(detail, poly, Min(a, b), Max(a, b), callback);
    }
    for (const CarveShape& shape : shapes)
    {
        Footprints(in, shape);
    }
    return 0;
}
