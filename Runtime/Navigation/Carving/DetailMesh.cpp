/*
 * Clips a tile's detail triangles against carve shapes and carved polygons, and answers height
 * queries on them. BuildDetailMesh copies the tile into centre-relative vertices, four-slot
 * triangles and, for polygons with enough triangles, a bounding box tree. QueryDetailBVTree then
 * hands candidate triangles in batches to a callback, and three consumers build on it:
 * BuildDetailHulls turns shapes into cutting planes, ClipDetailMeshes cuts the surface to the
 * carved polygons, and PickDetailPolyHeight reads a height. Points, boxes and planes passed to
 * these must use the same centre-relative frame as the DetailMesh; only the output of
 * ClipDetailMeshes has the centre added back.
 */
#include "Runtime/Navigation/Carving/DetailMesh.h"

#include "Runtime/Navigation/Carving/CarveHull.h"
#include "Runtime/Navigation/Carving/VertexWeldHash.h"
#include "Runtime/Navigation/Mesh/NavGeometry.h"
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"

#include <algorithm>
#include <cfloat>

namespace VorlaNav
{
namespace
{
// `tri` counts over the whole mesh, while the three stored corner indices are local to the
// polygon, so `poly.firstVert` must be added. The buffer is overwritten, which lets callers reuse
// the one that held the previous clip result.
void loadTriangle(GrowableBuffer<Vector3f>& out, const DetailMesh& mesh, const DetailMeshPoly& poly, int32_t tri)
{
    out.resize(3);
    for (int k = 0; k < 3; ++k)
    {
        out[k] = mesh.vertices[poly.firstVert + mesh.triangles[size_t(tri) * 4 + k]];
    }
}

// Needs at least one point, since the first one seeds both corners of the box.
void boxOfPoints(const Vector3f* points, int count, float* bmin, float* bmax)
{
    for (int k = 0; k < 3; ++k)
    {
        bmin[k] = bmax[k] = points[0][k];
    }
    for (int i = 1; i < count; ++i)
    {
        for (int k = 0; k < 3; ++k)
        {
            bmin[k] = std::min(bmin[k], points[i][k]);
            bmax[k] = std::max(bmax[k], points[i][k]);
        }
    }
}
} // namespace

// Refills `out` from the tile, reusing its memory. The trees come in a second pass because they
// read the finished vertices and triangles.
void BuildDetailMesh(DetailMesh& out, const dtMeshTile& tile, const Vector3f& centre)
{
    const TileBlobHeader& header = *tile.header;
    out.vertices.clear_dont_free();
    out.nodes.clear_dont_free();
    out.polygons.clear_dont_free();
    out.triangles.clear_dont_free();
    out.vertices.reserve(size_t(header.vertCount) + size_t(header.detailVertCount));
    // Sized for the whole tile up front, because triangles are written at their baked position
    // rather than appended. That keeps `triBase` usable as `firstTri` without renumbering.
    out.triangles.resize_initialized(size_t(header.detailTriCount) * 4, 0);
    out.polygons.reserve(size_t(header.polyCount));
    int64_t treeTriangles = 0;
    for (int32_t p = 0; p < header.polyCount; ++p)
    {
        const TilePolygon& polygon = tile.polygons[p];
        const TileDetailMesh& baked = tile.detailMeshes[p];
        DetailMeshPoly record{};
        record.firstVert = int32_t(out.vertices.size());
        record.vertCount = polygon.vertCount + baked.vertCount;
        record.firstTri = int32_t(baked.triBase);
        record.triCount = baked.triCount;
        // Polygon corners go first and detail vertices after them, matching the local numbering of
        // the baked triangles: with 4 corners, index 3 is the last corner and index 4 the first
        // detail vertex. Corners shared between polygons are copied for each one, so that a single
        // `firstVert` serves the whole polygon.
        for (int i = 0; i < polygon.vertCount; ++i)
        {
            const float* v = &tile.vertices[size_t(polygon.verts[i]) * 3];
            out.vertices.push_back(Vector3f(v[0], v[1], v[2]) - centre);
        }
        for (int i = 0; i < baked.vertCount; ++i)
        {
            const float* v = &tile.detailVertices[(size_t(baked.vertBase) + i) * 3];
            out.vertices.push_back(Vector3f(v[0], v[1], v[2]) - centre);
        }
        for (int t = 0; t < baked.triCount; ++t)
        {
            const TileDetailTriangle& tri = tile.detailTriangles[baked.triBase + t];
            uint16_t* slot = &out.triangles[(size_t(baked.triBase) + t) * 4];
            slot[0] = tri.verts[0];
            slot[1] = tri.verts[1];
            slot[2] = tri.verts[2];
            slot[3] = tri.edgeFlags;
        }
        if (record.triCount >= kDetailTreeMinTriangles)
        {
            treeTriangles += record.triCount;
        }
        out.polygons.push_back(record);
    }
    // A binary tree with n leaves has 2n - 1 nodes, so twice the triangle count is enough: 8
    // triangles need 15 nodes.
    out.nodes.reserve(size_t(treeTriangles) * 2);
    dynamic_array<DetailBVItem> items(kMemTempAlloc);
    dynamic_array<DetailBVNode> scratch(kMemTempAlloc);
    for (DetailMeshPoly& record : out.polygons)
    {
        // `nodeCount` stays 0 for these polygons, which is what sends QueryDetailBVTree down its
        // linear path.
        if (record.triCount < kDetailTreeMinTriangles)
        {
            continue;
        }
        items.resize_uninitialized(size_t(record.triCount));
        for (int32_t t = 0; t < record.triCount; ++t)
        {
            Vector3f corners[3];
            for (int k = 0; k < 3; ++k)
            {
                corners[k] = out.vertices[record.firstVert + out.triangles[(size_t(record.firstTri) + t) * 4 + k]];
            }
            boxOfPoints(corners, 3, items[t].bmin, items[t].bmax);
            // The index is relative to the polygon's first triangle; the query adds `firstTri`
            // back.
            items[t].index = t;
        }
        // Each tree is built from position 0 in `scratch` and then appended. Its links are
        // relative skips, so they stay valid wherever the nodes land in `out.nodes`.
        scratch.clear_dont_free();
        SubdivideDetailBVTree(scratch, items.data(), 0, record.triCount);
        record.firstNode = int32_t(out.nodes.size());
        record.nodeCount = int32_t(scratch.size());
        out.nodes.insert(out.nodes.end(), scratch.begin(), scratch.end());
    }
}

// Appends the subtree for items [first, end) in depth-first order, parent before children, and
// reorders the items in place. The range must hold at least one item. A leaf stores its triangle
// index, zero or more; an inner node stores the negated number of its descendants, so the sign
// tells the two apart.
int32_t SubdivideDetailBVTree(dynamic_array<DetailBVNode>& nodes, DetailBVItem* items, int32_t first, int32_t end)
{
    const int32_t nodeIndex = int32_t(nodes.size());
    DetailBVNode node{};
    for (int k = 0; k < 3; ++k)
    {
        node.bmin[k] = items[first].bmin[k];
        node.bmax[k] = items[first].bmax[k];
    }
    for (int32_t i = first + 1; i < end; ++i)
    {
        for (int k = 0; k < 3; ++k)
        {
            node.bmin[k] = std::min(node.bmin[k], items[i].bmin[k]);
            node.bmax[k] = std::max(node.bmax[k], items[i].bmax[k]);
        }
    }
    nodes.push_back(node);
    if (end - first <= 1)
    {
        nodes[nodeIndex].index = items[first].index;
        return nodeIndex;
    }
    const float ex = node.bmax[0] - node.bmin[0], ey = node.bmax[1] - node.bmin[1], ez = node.bmax[2] - node.bmin[2];
    // Splits along the longest side of the box; on a tie x wins over y, and either wins over z.
    int axis = ey > ex ? 1 : 0;
    if (ez > (axis == 1 ? ey : ex))
    {
        axis = 2;
    }
    std::sort(items + first, items + end,
              [axis](const DetailBVItem& a, const DetailBVItem& b)
              { return (a.bmin[axis] + a.bmax[axis]) * 0.5f < (b.bmin[axis] + b.bmax[axis]) * 0.5f; });
    // Halving by count rather than by position leaves both sides non-empty even when all centres
    // coincide, so the recursion always ends.
    const int32_t mid = first + (end - first) / 2;
    SubdivideDetailBVTree(nodes, items, first, mid);
    SubdivideDetailBVTree(nodes, items, mid, end);
    // The count is known only once both children are appended. With 4 items the root is node 0 of
    // 7 and stores -6. The node is reached by index because the appends may have moved the array.
    nodes[nodeIndex].index = -(int32_t(nodes.size()) - nodeIndex - 1);
    return nodeIndex;
}

// Reports triangles by their mesh-wide number, in batches of at most `kDetailQueryBatch`, and
// makes no call when there are none. Only x and z of the box are tested, and boxes that merely
// touch count as overlapping. A polygon without a tree reports all its triangles untested, so
// callbacks must cope with triangles outside the box.
void QueryDetailBVTree(const DetailMesh& mesh, const DetailMeshPoly& poly, const Vector3f& boxMin,
                       const Vector3f& boxMax, QueryDetailBVTreeCallback& callback)
{
    int32_t batch[kDetailQueryBatch];
    int count = 0;
    auto add = [&](int32_t tri)
    {
        if (count == kDetailQueryBatch)
        {
            callback.ProcessTriangles(mesh, poly, batch, count);
            count = 0;
        }
        batch[count++] = tri;
    };
    if (poly.nodeCount > 0)
    {
        for (int32_t i = 0; i < poly.nodeCount;)
        {
            const DetailBVNode& node = mesh.nodes[poly.firstNode + i];
            const bool overlap = !(boxMin.x > node.bmax[0]) && !(boxMax.x < node.bmin[0]) &&
                                 !(boxMin.z > node.bmax[2]) && !(boxMax.z < node.bmin[2]);
            if (node.index >= 0)
            {
                if (overlap)
                {
                    add(poly.firstTri + node.index);
                }
                ++i;
            }
            else if (overlap)
            {
                ++i;
            }
            else
            {
                // Lands on the subtree's last leaf, which lies inside the missed box and is passed over next.
                i += -node.index;
            }
        }
    }
    else
    {
        for (int32_t t = 0; t < poly.triCount; ++t)
        {
            add(poly.firstTri + t);
        }
    }
    // Hands over the last, partly filled batch.
    if (count > 0)
    {
        callback.ProcessTriangles(mesh, poly, batch, count);
    }
}

// Keeps the side where the signed distance is zero or less. Returns -1 when nothing has to be cut,
// 1 when the whole polygon lies strictly outside, and 0 when the remainder is in `out`; in the
// first two cases `out` is left untouched. `out` must not be the buffer behind `polygon`, which is
// still being read while `out` is filled.
int ClipPolygonToPlane(GrowableBuffer<Vector3f>& out, std::span<const Vector3f> polygon, const Plane& plane)
{
    const size_t n = polygon.size();
    if (n == 0)
    {
        return -1;
    }
    InlineBuffer<float, 32> distances;
    distances.resize(n);
    float lo = 0.0f, hi = 0.0f;
    for (size_t i = 0; i < n; ++i)
    {
        const float d = Dot(plane.normal, polygon[i]) + plane.distance;
        distances[i] = d;
        lo = i == 0 ? d : std::min(lo, d);
        hi = i == 0 ? d : std::max(hi, d);
    }
    if (hi <= 0.0f)
    {
        return -1;
    }
    if (lo > 0.0f)
    {
        return 1;
    }
    out.clear();
    for (size_t i = 0, prev = n - 1; i < n; prev = i++)
    {
        const float di = distances[i], dp = distances[prev];
        // In both branches `t` is the weight of the outside end, so an edge gives the same
        // crossing point whichever way it is walked, and neighbouring triangles meet there. With
        // distances -1 inside and 3 outside, t is 1 / 4 and the point is three quarters inside end
        // plus one quarter outside end. The strict tests keep a corner lying exactly on the plane
        // from being added twice.
        if (di < 0.0f && dp > 0.0f)
        {
            const float t = -di / (dp - di);
            out.push_back(polygon[prev] * t + polygon[i] * (1.0f - t));
        }
        else if (di > 0.0f && dp < 0.0f)
        {
            const float t = -dp / (di - dp);
            out.push_back(polygon[prev] * (1.0f - t) + polygon[i] * t);
        }
        if (di <= 0.0f)
        {
            out.push_back(polygon[i]);
        }
    }
    return 0;
}

// Leaves in `polygon` the part inside all planes, or nothing once one plane excludes it. A polygon
// that only touches a plane can shrink to one or two points, so callers must check the size.
void ClipPolygonToPlanes(GrowableBuffer<Vector3f>& polygon, std::span<const Plane> planes,
                         GrowableBuffer<Vector3f>& scratch)
{
    for (const Plane& plane : planes)
    {
        const int result = ClipPolygonToPlane(scratch, polygon, plane);
        if (result == 1)
        {
            polygon.clear();
            return;
        }
        if (result == 0)
        {
            polygon.assign(scratch);
        }
    }
}

// Fills `out` parallel to the mesh's polygons. An entry stays null where no clipped detail is
// made: the polygon is not carved, has no valid source, has no vertices, or is written as a fan.
void ClipDetailMeshes(std::vector<std::unique_ptr<ClippedDetailMesh>>& out, const DynamicMesh& mesh,
                      const DetailMesh& detail, const Vector3f& centre, float weldTolerance)
{
    out.clear();
    out.resize(mesh.polygons().size());

    // Clips each triangle to the carved polygon, welds its corners and appends the fan.
    class ClipCallback final : public QueryDetailBVTreeCallback
    {
    public:
        ClipCallback(ClippedDetailMesh& output, std::span<const Plane> planes, float tolerance)
            : m_Output(output)
            , m_Planes(planes)
            , m_Weld(tolerance, output.vertices)
        {
        }

        void ProcessTriangles(const DetailMesh& mesh, const DetailMeshPoly& poly, const int32_t* triangles,
                              int count) override
        {
            for (int t = 0; t < count; ++t)
            {
                loadTriangle(m_Polygon, mesh, poly, triangles[t]);
                ClipPolygonToPlanes(m_Polygon, m_Planes, m_Scratch);
                // One point is only a touch and contributes nothing.
                if (m_Polygon.size() < 2)
                {
                    continue;
                }
                const int32_t first = m_Weld.FindOrAdd(m_Polygon[0]);
                int32_t previous = m_Weld.FindOrAdd(m_Polygon[1]);
                // Clipping a triangle by planes leaves it convex, so a fan from corner 0 covers
                // it: five corners give three triangles. Welding can merge neighbouring corners,
                // and a fan triangle with two equal indices is dropped. Output triangles take
                // three indices each, without the edge flags of the source.
                for (size_t k = 2; k < m_Polygon.size(); ++k)
                {
                    const int32_t current = m_Weld.FindOrAdd(m_Polygon[k]);
                    if (first != previous && previous != current && current != first)
                    {
                        m_Output.triangles.push_back(uint16_t(first));
                        m_Output.triangles.push_back(uint16_t(previous));
                        m_Output.triangles.push_back(uint16_t(current));
                    }
                    previous = current;
                }
            }
        }

    private:
        ClippedDetailMesh& m_Output;
        std::span<const Plane> m_Planes;
        VertexWeldHash<64> m_Weld;
        InlineBuffer<Vector3f, 32> m_Polygon;
        InlineBuffer<Vector3f, 32> m_Scratch;
    };

    dynamic_array<Plane> planes(kMemTempAlloc);
    for (size_t p = 0; p < mesh.polygons().size(); ++p)
    {
        const DynamicMesh::Poly& poly = mesh.polygons()[p];
        const int32_t source = mesh.sourceIndices()[p];
        if (poly.carved == 0 || source < 0 || size_t(source) >= detail.polygons.size())
        {
            continue;
        }
        const DetailMeshPoly& record = detail.polygons[size_t(source)];
        if (poly.vertCount == record.vertCount)
        {
            continue; // written as a fan
        }
        Vector3f verts[DynamicMesh::kMaxVerts];
        const int count = mesh.GetPolygonVertices(p, verts);
        if (count == 0)
        {
            continue;
        }
        // Height is dropped: the polygon cuts the detail surface by its outline in x and z, and
        // the heights come from the detail triangles.
        Vector2f outline[DynamicMesh::kMaxVerts];
        for (int i = 0; i < count; ++i)
        {
            outline[i] = Vector2f(verts[i].x, verts[i].z);
        }
        planes.clear_dont_free();
        AppendOutlinePlanes(planes, {outline, size_t(count)});
        float bmin[3], bmax[3];
        boxOfPoints(verts, count, bmin, bmax);
        // The box grows by twice the weld tolerance so that triangles along the border are still
        // found; a tolerance of 0.01 adds 0.02 on each side. y needs no margin because the query
        // does not test it.
        const float widen = 2.0f * weldTolerance;
        const Vector3f boxMin(bmin[0] - widen, bmin[1], bmin[2] - widen);
        const Vector3f boxMax(bmax[0] + widen, bmax[1], bmax[2] + widen);

        auto clipped = std::make_unique<ClippedDetailMesh>();
        clipped->polygon = int32_t(p);
        {
            // The inner scope ends the callback, and with it the weld table over
            // `clipped->vertices`, before those vertices are shifted.
            ClipCallback callback(*clipped, planes, weldTolerance);
            QueryDetailBVTree(detail, record, boxMin, boxMax, callback);
        }
        for (Vector3f& v : clipped->vertices)
        {
            v += centre;
        }
        out[p] = std::move(clipped);
    }
}

// Replaces the region's planes with those of one convex outline around everything the shape cuts
// from its polygons, and drops polygons the shape does not reach. If too little is left to form an
// outline, both lists end up empty.
void BuildDetailHulls(DynamicMesh::DetailHull& region, std::span<const Plane> shapePlanes, const MinMaxAABB& queryBox,
                      const DetailMesh& detail)
{
    // Clips each triangle to the shape and welds what is left into the point set.
    class ClipCallback final : public QueryDetailBVTreeCallback
    {
    public:
        ClipCallback(std::span<const Plane> planes, dynamic_array<Vector3f>& points)
            : m_Planes(planes)
            , m_Weld(0.01f, points)
        {
        }

        void ProcessTriangles(const DetailMesh& mesh, const DetailMeshPoly& poly, const int32_t* triangles,
                              int count) override
        {
            for (int t = 0; t < count; ++t)
            {
                loadTriangle(m_Polygon, mesh, poly, triangles[t]);
                ClipPolygonToPlanes(m_Polygon, m_Planes, m_Scratch);
                for (const Vector3f& v : m_Polygon)
                {
                    m_Weld.FindOrAdd(v);
                }
                // Points on a plane are kept by the clip, so a triangle that just touches the
                // shape counts as a hit too.
                hit = hit || !m_Polygon.empty();
            }
        }

        bool hit = false;

    private:
        std::span<const Plane> m_Planes;
        VertexWeldHash<64> m_Weld;
        InlineBuffer<Vector3f, 32> m_Polygon;
        InlineBuffer<Vector3f, 32> m_Scratch;
    };

    region.planes.clear_dont_free();
    dynamic_array<Vector3f> points(kMemTempAlloc);
    // One callback serves all polygons, so the welded points add up across them; only `hit` is
    // reset for each.
    ClipCallback callback(shapePlanes, points);
    for (size_t i = 0; i < region.polygons.size();)
    {
        const int32_t polygon = region.polygons[i];
        callback.hit = false;
        if (polygon >= 0 && size_t(polygon) < detail.polygons.size())
        {
            QueryDetailBVTree(detail, detail.polygons[size_t(polygon)], queryBox.m_Min, queryBox.m_Max, callback);
        }
        if (callback.hit)
        {
            ++i;
            continue;
        }
        // The last entry takes the place of the removed one, and `i` stays put so that it is
        // examined next. The order of the list is not kept.
        region.polygons[i] = region.polygons.back();
        region.polygons.pop_back();
    }
    if (points.empty())
    {
        region.polygons.clear_dont_free();
        return;
    }
    dynamic_array<Vector2f> flat(kMemTempAlloc);
    flat.reserve(points.size());
    for (const Vector3f& p : points)
    {
        flat.push_back(Vector2f(p.x, p.z));
    }
    InlineBuffer<Vector2f, 64> hull;
    ConvexHull2D(hull, {flat.data(), flat.size()});
    SimplifyHull2D(hull, 0.01f);
    // One or two points enclose no area, so there is nothing to cut.
    if (hull.size() <= 2)
    {
        region.polygons.clear_dont_free();
        return;
    }
    InlineBuffer<Vector2f, 128> outline;
    // The offset is slightly larger than the 0.01 used for welding and simplifying the points.
    OffsetHull2D(outline, hull, 0.011f);
    AppendOutlinePlanes(region.planes, outline);
}

// `height` starts at the point's own y, which is the answer if no triangle is ever reported.
// `best` is a squared distance in the x-z plane.
PickHeightCallback::PickHeightCallback(const Vector3f& inPoint)
    : point(inPoint)
    , height(inPoint.y)
    , best(FLT_MAX)
{
}

void PickHeightCallback::ProcessTriangles(const DetailMesh& mesh, const DetailMeshPoly& poly, const int32_t* triangles,
                                          int count)
{
    for (int t = 0; t < count; ++t)
    {
        Vector3f v[3];
        for (int k = 0; k < 3; ++k)
        {
            v[k] = mesh.vertices[poly.firstVert + mesh.triangles[size_t(triangles[t]) * 4 + k]];
        }
        float h = 0.0f;
        // A triangle over or under the point settles the height and sets `best` to 0, which stops
        // the edge search for later triangles. Those are still tested for containment, so the last
        // containing triangle wins.
        if (triangleHeightAt(&point.x, &v[0].x, &v[1].x, &v[2].x, h))
        {
            height = h;
            best = 0.0f;
            continue;
        }
        if (!(best > 0.0f))
        {
            continue;
        }
        // Fallback for a point outside the triangle: take the height at the closest spot on its
        // nearest edge. With end heights 2 and 4 and s = 0.25, that is 2.5.
        float nearest = FLT_MAX, candidate = height;
        for (int e = 0; e < 3; ++e)
        {
            const Vector3f& a = v[e];
            const Vector3f& b = v[(e + 1) % 3];
            float s = 0.0f;
            const float d = pointSegmentDistanceSq2D(&point.x, &a.x, &b.x, s);
            if (d < nearest)
            {
                nearest = d;
                candidate = a.y + s * (b.y - a.y);
            }
        }
        // The strict comparison keeps the earlier triangle on a tie.
        if (nearest < best)
        {
            height = candidate;
            best = nearest;
        }
    }
}

// With a tree, only triangles whose boxes come within 0.1 in x and z are considered, and the
// point's own y is returned if there are none. Without a tree every triangle is considered, so the
// nearest edge counts at any distance.
float PickDetailPolyHeight(const DetailMesh& detail, const DetailMeshPoly& poly, const Vector3f& point)
{
    PickHeightCallback callback(point);
    const Vector3f boxMin(point.x - 0.1f, point.y, point.z - 0.1f);
    const Vector3f boxMax(point.x + 0.1f, point.y, point.z + 0.1f);
    QueryDetailBVTree(detail, poly, boxMin, boxMax, callback);
    return callback.height;
}
} // namespace VorlaNav
