/*
 * Builds a replacement for one baked navigation tile with obstacles cut out of it. BuildCarvedTile
 * checks the blob and points a tile view into it; a builder then turns the shapes into plane
 * hulls, groups the polygons they reach into regions, clips a tile-centred copy of the mesh and
 * writes a new blob. Counting comes before writing: Build totals the detail data, checks that it
 * fits and allocates once, and Write fills the sections from those totals. The data pointer stays
 * null unless a blob was written.
 */
#include "Runtime/Navigation/Carving/CarvedTile.h"

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Navigation/Carving/CarveHull.h"
#include "Runtime/Navigation/Carving/DetailMesh.h"
#include "Runtime/Navigation/Carving/DynamicMesh.h"
#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/NavGeometry.h"
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"
#include "Runtime/Navigation/Mesh/NavTileBlob.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace VorlaNav
{
namespace
{
constexpr float kRadiusReach = 1.415f;
// Welds and snaps at a fixed fraction of the tile, far below anything an agent can notice.
constexpr float kWeldFraction = 1.0f / 16384.0f;
constexpr float kPortalTolerance = 0.01f;
constexpr float kOnEdgeDistanceSq = 1e-4f;
constexpr uint16_t kMaxIndex = 0xFFFF;

// The engine's strict centre-extent overlap (boxes that only touch do not overlap), inline for the
// loop over every polygon of the tile.
inline bool StrictOverlap(const AABB& a, const AABB& b)
{
    return std::fabs(a.m_Center.x - b.m_Center.x) < a.m_Extent.x + b.m_Extent.x &&
           std::fabs(a.m_Center.y - b.m_Center.y) < a.m_Extent.y + b.m_Extent.y &&
           std::fabs(a.m_Center.z - b.m_Center.z) < a.m_Extent.z + b.m_Extent.z;
}

// Takes the larger of the two distances, so both ends must be within the tolerance. An edge that
// meets the border with one end only is not on it.
bool NearBound(float a, float b, float bound)
{
    return std::max(std::fabs(a - bound), std::fabs(b - bound)) < kPortalTolerance;
}

// The border side an outer edge lies on, decided from the baked bounds; 0 for a wall.
uint16_t BorderWord(const Vector3f& a, const Vector3f& b, const TileBlobHeader& header)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    // The winding fixes which way an edge runs on each side: along the upper x bound z falls,
    // along the upper z bound x rises. Testing the direction keeps the opposite edge of a sliver
    // polygon from being taken for the border. The low bits are 0, 2, 4 and 6 for upper x, upper
    // z, lower x and lower z.
    if (dz < 0.0f && NearBound(a.x, b.x, header.boundsMax[0]))
    {
        return kBorderEdge | 0;
    }
    if (dx > 0.0f && NearBound(a.z, b.z, header.boundsMax[2]))
    {
        return kBorderEdge | 2;
    }
    if (dz > 0.0f && NearBound(a.x, b.x, header.boundsMin[0]))
    {
        return kBorderEdge | 4;
    }
    if (dx < 0.0f && NearBound(a.z, b.z, header.boundsMin[2]))
    {
        return kBorderEdge | 6;
    }
    return 0;
}

// Reported from the worker that rebuilds the tile; the baked tile stays in the mesh.
void ReportIndexOverflow(const TileBlobHeader& header)
{
    ErrorString(FormatString("Carving the navigation tile at (%d, %d) needs more than 65535 vertices or polygons; "
                             "the tile stays as baked.",
                             header.x, header.y)
                    .c_str());
}

using RegionList = std::vector<DynamicMesh::DetailHull, stl_allocator<DynamicMesh::DetailHull, kMemTempAlloc>>;

// One frame of the depth-first walk. Keeping the frames in a list instead of recursing means a
// long chain of polygons cannot exhaust the thread's stack.
struct RegionStep
{
    int32_t polygon;
    int32_t edge; // the next edge to follow
};

// Groups the marked polygons (1) into regions connected through the tile's own neighbour words,
// each grown depth first from its lowest polygon; a polygon taken by a region becomes 2.
void GrowRegions(RegionList& regions, const dtMeshTile& tile, dynamic_array<uint8_t>& marked,
                 dynamic_array<RegionStep>& stack)
{
    const int32_t polyCount = tile.header->polyCount;
    for (int32_t seed = 0; seed < polyCount; ++seed)
    {
        if (marked[size_t(seed)] != 1)
        {
            continue;
        }
        // The reference stays valid for the whole walk, since the list of regions grows again only
        // at the next seed.
        DynamicMesh::DetailHull& region = regions.emplace_back();
        marked[size_t(seed)] = 2;
        region.polygons.push_back(seed);
        stack.clear_dont_free();
        stack.push_back({seed, 0});
        while (!stack.empty())
        {
            RegionStep& step = stack.back();
            const TilePolygon& polygon = tile.polygons[step.polygon];
            if (step.edge >= polygon.vertCount)
            {
                stack.pop_back();
                continue;
            }
            // The edge is advanced before a neighbour is pushed, because the push may move the
            // stack's storage and leave step dangling. Nothing uses step after that.
            const uint16_t word = polygon.neighbours[step.edge++];
            // A wall or a border side has no polygon of this tile behind it.
            if (word == 0 || (word & kBorderEdge) != 0)
            {
                continue;
            }
            // Inner words hold the polygon index plus one, so that 0 can mean no neighbour: word 5
            // leads to polygon 4.
            const int32_t next = int32_t(word) - 1;
            if (next < polyCount && marked[size_t(next)] == 1)
            {
                // Marked when pushed and not when visited, so a polygon reached over two edges
                // enters the region once.
                marked[size_t(next)] = 2;
                region.polygons.push_back(next);
                stack.push_back({next, 0});
            }
        }
    }
}

// Carries the state of one rebuild. An object serves a single Build call, because regions and
// detail totals add up and are never reset. It refers to the caller's tile and header without
// copying them, so both must outlive it.
class CarvedTileBuilder
{
public:
    CarvedTileBuilder(const dtMeshTile& tile, float walkableHeight, float walkableRadius, float tileSize)
        : m_Tile(tile)
        , m_Header(*tile.header)
        , m_WalkableHeight(walkableHeight)
        , m_WalkableRadius(walkableRadius)
        , m_Tolerance(tileSize * kWeldFraction)
        , m_Mesh(m_Tolerance)
    {
        // Mesh and hull work happens relative to this point, which keeps coordinates small and
        // leaves more float precision for clipping. Write adds it back.
        m_Centre = (Vector3f(m_Header.boundsMin[0], m_Header.boundsMin[1], m_Header.boundsMin[2]) +
                    Vector3f(m_Header.boundsMax[0], m_Header.boundsMax[1], m_Header.boundsMax[2])) *
                   0.5f;
    }

    int32_t Build(uint8_t*& data, int32_t& size, std::span<const CarveShape> shapes);

private:
    void CollectRegions(std::span<const CarveShape> shapes);
    void PickHeights();
    // Whether every count and index of the blob to write fits its 16-bit fields.
    bool FitsBlob() const;
    void Write(uint8_t* out) const;
    void WriteDetail(uint8_t* out, size_t polygon, const Vector3f* verts, int n, uint32_t& vertBase, uint32_t& triBase,
                     TileDetailMesh& record) const;
    // Untouched polygons keep their baked detail only while their corners are the baked ones.
    bool KeepsBakedDetail(size_t polygon) const;

    const dtMeshTile& m_Tile;
    const TileBlobHeader& m_Header;
    float m_WalkableHeight;
    float m_WalkableRadius;
    // Must stay declared before m_Mesh, whose constructor receives it: members are initialised in
    // declaration order.
    float m_Tolerance;
    Vector3f m_Centre;
    DetailMesh m_Detail;
    DynamicMesh m_Mesh;
    RegionList m_Regions;
    // Indexed like the polygons of m_Mesh after Reconstruct. A null entry means the polygon has no
    // clipped detail of its own.
    std::vector<std::unique_ptr<ClippedDetailMesh>> m_Clipped;
    // The totals are 64-bit so that they can be checked against the blob's limits before being
    // narrowed. WriteDetail also uses the vertex total to find where the triangles start.
    int64_t m_DetailVerts = 0;
    int64_t m_DetailTris = 0;
};

// Handles each shape by itself: builds its planes, marks the polygons whose boxes overlap its
// widened bounds, groups them into regions and has the hulls built for those. Shapes that overlap
// may each bring a region holding the same polygon.
void CarvedTileBuilder::CollectRegions(std::span<const CarveShape> shapes)
{
    const size_t polyCount = size_t(m_Header.polyCount);
    // Centre-extent form once, for the strict overlap test of every shape.
    dynamic_array<AABB> boxes(kMemTempAlloc);
    boxes.resize_uninitialized(polyCount);
    for (size_t p = 0; p < polyCount; ++p)
    {
        const DetailMeshPoly& record = m_Detail.polygons[p];
        MinMaxAABB box;
        for (int32_t v = 0; v < record.vertCount; ++v)
        {
            box.Encapsulate(m_Detail.vertices[size_t(record.firstVert + v)]);
        }
        boxes[p] = box.ToAABB();
    }

    dynamic_array<Plane> planes(kMemTempAlloc);
    dynamic_array<uint8_t> marked(polyCount, uint8_t(0), kMemTempAlloc);
    dynamic_array<RegionStep> stack(kMemTempAlloc);
    const float reach = kRadiusReach * m_WalkableRadius;
    for (const CarveShape& shape : shapes)
    {
        // The hull builders append, so planes of the previous shape would otherwise cut along with
        // this one.
        planes.clear_dont_free();
        bool built = false;
        if (shape.kind == kCarveShapeCapsule)
        {
            built = BuildCapsuleCarveHull(planes, shape, m_Centre, m_WalkableHeight, m_WalkableRadius);
        }
        else if (shape.kind == kCarveShapeBox)
        {
            built = BuildBoxCarveHull(planes, shape, m_Centre, m_WalkableHeight, m_WalkableRadius);
        }
        if (!built || planes.empty())
        {
            continue;
        }
        // The bounds grow sideways because the hull is widened by the agent radius, and downward
        // because its bottom is lowered by the agent height; the top stays. With a radius of 0.5
        // the reach is 0.7075, so relative x bounds of 4 to 6 become 3.2925 to 6.7075.
        const MinMaxAABB query(Vector3f(shape.bounds.m_Min.x - m_Centre.x - reach,
                                        shape.bounds.m_Min.y - m_Centre.y - kRadiusReach * m_WalkableHeight,
                                        shape.bounds.m_Min.z - m_Centre.z - reach),
                               Vector3f(shape.bounds.m_Max.x - m_Centre.x + reach, shape.bounds.m_Max.y - m_Centre.y,
                                        shape.bounds.m_Max.z - m_Centre.z + reach));
        const AABB centred = query.ToAABB();
        bool any = false;
        for (size_t p = 0; p < polyCount; ++p)
        {
            // Written for every polygon, which also wipes the 2s that the previous shape's regions
            // left behind.
            marked[p] = StrictOverlap(boxes[p], centred) ? 1 : 0;
            any = any || marked[p] != 0;
        }
        if (!any)
        {
            continue;
        }
        const size_t first = m_Regions.size();
        GrowRegions(m_Regions, m_Tile, marked, stack);
        // Starts at the first region this shape added, since earlier ones already have hulls from
        // their own planes.
        for (size_t r = first; r < m_Regions.size(); ++r)
        {
            BuildDetailHulls(m_Regions[r], planes, query, m_Detail);
        }
    }
}

// Clipping changes corners, so the corners of carved polygons take their height from the detail
// surface of the baked polygon they came from. Vertices that no carved polygon uses keep the
// height they have. Where carved polygons share a vertex, the last one in the list decides its
// source.
void CarvedTileBuilder::PickHeights()
{
    const dynamic_array<DynamicMesh::Poly>& polygons = m_Mesh.polygons();
    dynamic_array<int32_t> sourceOf(m_Mesh.vertices().size(), int32_t(-1), kMemTempAlloc);
    for (size_t p = 0; p < polygons.size(); ++p)
    {
        if (polygons[p].carved == 0)
        {
            continue;
        }
        for (int i = 0; i < polygons[p].vertCount; ++i)
        {
            sourceOf[polygons[p].verts[i]] = m_Mesh.sourceIndices()[p];
        }
    }
    dynamic_array<Vector3f>& vertices = m_Mesh.vertices();
    for (size_t v = 0; v < vertices.size(); ++v)
    {
        const int32_t source = sourceOf[v];
        if (source >= 0)
        {
            vertices[v].y = PickDetailPolyHeight(m_Detail, m_Detail.polygons[size_t(source)], vertices[v]);
        }
    }
}

bool CarvedTileBuilder::KeepsBakedDetail(size_t polygon) const
{
    const DynamicMesh::Poly& poly = m_Mesh.polygons()[polygon];
    const int32_t source = m_Mesh.sourceIndices()[polygon];
    // The detail triangles number the polygon's own corners first and the detail vertices after
    // them. A change from 4 corners to 5 would shift each of those numbers, so such a polygon gets
    // a new fan instead.
    return poly.carved == 0 && poly.vertCount == m_Tile.polygons[source].vertCount;
}

bool CarvedTileBuilder::FitsBlob() const
{
    const dynamic_array<DynamicMesh::Poly>& polygons = m_Mesh.polygons();
    // Neighbour words name polygons below the border bit.
    if (m_Mesh.vertices().size() >= kMaxIndex || polygons.size() >= size_t(kBorderEdge) ||
        polygons.size() > size_t(kRefMaxPolygons))
    {
        return false;
    }
    for (size_t p = 0; p < polygons.size(); ++p)
    {
        if (const ClippedDetailMesh* clipped = m_Clipped[p].get())
        {
            // Detail triangles name clipped vertices after the polygon's own.
            if (clipped->vertices.size() + polygons[p].vertCount > kMaxIndex ||
                clipped->triangles.size() / 3 > kMaxIndex)
            {
                return false;
            }
        }
    }
    // Keeps the byte size of each section, at 12 bytes per vertex and 8 per triangle, within 32
    // bits. Build still tests the sum of all the sections.
    return m_DetailVerts < INT32_MAX / 12 && m_DetailTris < INT32_MAX / 8;
}

int32_t CarvedTileBuilder::Build(uint8_t*& data, int32_t& size, std::span<const CarveShape> shapes)
{
    // Comes first because CollectRegions takes its polygon boxes from the detail vertices.
    BuildDetailMesh(m_Detail, m_Tile, m_Centre);
    CollectRegions(shapes);
    // Regions left without polygons cut nothing: with none left, the tile stands as baked.
    if (std::all_of(m_Regions.begin(), m_Regions.end(),
                    [](const DynamicMesh::DetailHull& region) { return region.polygons.empty(); }))
    {
        return kCarveTileUnchanged;
    }

    const size_t polyCount = size_t(m_Header.polyCount);
    m_Mesh.Reserve(polyCount, size_t(m_Header.vertCount));
    for (int32_t v = 0; v < m_Header.vertCount; ++v)
    {
        const float* at = &m_Tile.vertices[size_t(v) * 3];
        m_Mesh.AddVertex(Vector3f(at[0], at[1], at[2]) - m_Centre);
    }
    for (size_t p = 0; p < polyCount; ++p)
    {
        // Polygons go in with their baked index as source, which is how later steps get back to
        // the area and the baked detail after clipping has renumbered them.
        m_Mesh.AddPolygon(m_Tile.polygons[p].verts, m_Tile.polygons[p].vertCount, int32_t(p));
    }
    bool overflowed = false;
    const bool changed = m_Mesh.ClipPolys({m_Regions.data(), m_Regions.size()}, &overflowed);
    if (overflowed)
    {
        ReportIndexOverflow(m_Header);
        return kCarveTileUnchanged;
    }
    if (!changed)
    {
        return kCarveTileUnchanged;
    }
    // Everything was cut away: the tile did change, but there is no polygon to write, so data
    // stays null.
    if (m_Mesh.polygons().empty())
    {
        return kCarveTileChanged;
    }
    PickHeights();
    m_Mesh.Reconstruct();
    if (m_Mesh.polygons().empty())
    {
        return kCarveTileChanged;
    }
    // Has to follow Reconstruct, because the clipped meshes are matched to polygons by their final
    // index.
    ClipDetailMeshes(m_Clipped, m_Mesh, m_Detail, m_Centre, m_Tolerance);

    const dynamic_array<DynamicMesh::Poly>& polygons = m_Mesh.polygons();
    // Counts the same three cases, in the same order, as WriteDetail writes. The two must change
    // together, or the writes would no longer match the space allocated.
    for (size_t p = 0; p < polygons.size(); ++p)
    {
        const int n = polygons[p].vertCount;
        if (const ClippedDetailMesh* clipped = m_Clipped[p].get())
        {
            m_DetailVerts += int64_t(clipped->vertices.size());
            m_DetailTris += int64_t(clipped->triangles.size() / 3);
        }
        else if (KeepsBakedDetail(p))
        {
            const TileDetailMesh& baked = m_Tile.detailMeshes[m_Mesh.sourceIndices()[p]];
            m_DetailVerts += baked.vertCount;
            m_DetailTris += baked.triCount;
        }
        else
        {
            // A fan over n corners has n - 2 triangles, 3 for a pentagon, and needs no vertices
            // beyond the corners.
            m_DetailTris += n - 2;
        }
    }
    if (!FitsBlob())
    {
        ReportIndexOverflow(m_Header);
        return kCarveTileUnchanged;
    }
    const int64_t V = int64_t(m_Mesh.vertices().size());
    const int64_t P = int64_t(polygons.size());
    // The terms follow the order of the sections in the blob: header, vertices, polygons, detail
    // records, detail vertices, detail triangles. Write and WriteDetail compute their offsets from
    // the same order.
    const int64_t bytes = int64_t(sizeof(TileBlobHeader)) + 12 * V + int64_t(sizeof(TilePolygon)) * P +
                          int64_t(sizeof(TileDetailMesh)) * P + 12 * m_DetailVerts +
                          int64_t(sizeof(TileDetailTriangle)) * m_DetailTris;
    if (bytes > INT32_MAX)
    {
        return kCarveTileChanged;
    }
    uint8_t* out = static_cast<uint8_t*>(navAlloc(size_t(bytes)));
    if (out == nullptr)
    {
        return kCarveTileChanged;
    }
    // Clears the corner and neighbour slots that polygons with fewer corners leave unwritten, so
    // that equal input gives equal bytes.
    std::memset(out, 0, size_t(bytes));
    Write(out);
    // From here the buffer belongs to the caller.
    data = out;
    size = int32_t(bytes);
    return kCarveTileChanged;
}

// Writes the detail of one polygon at the running bases and then moves both bases past it.
// Polygons must therefore be written in order, with one pair of bases for the whole tile.
void CarvedTileBuilder::WriteDetail(uint8_t* out, size_t p, const Vector3f* verts, int n, uint32_t& vertBase,
                                    uint32_t& triBase, TileDetailMesh& record) const
{
    const int64_t V = int64_t(m_Mesh.vertices().size());
    const int64_t P = int64_t(m_Mesh.polygons().size());
    float* detailVerts = reinterpret_cast<float*>(out + sizeof(TileBlobHeader) + 12 * V +
                                                  (sizeof(TilePolygon) + sizeof(TileDetailMesh)) * P);
    TileDetailTriangle* detailTris =
        reinterpret_cast<TileDetailTriangle*>(reinterpret_cast<uint8_t*>(detailVerts) + 12 * m_DetailVerts);

    record.vertBase = vertBase;
    record.triBase = triBase;
    if (const ClippedDetailMesh* clipped = m_Clipped[p].get())
    {
        const size_t count = clipped->vertices.size();
        record.vertCount = uint16_t(count);
        record.triCount = uint16_t(clipped->triangles.size() / 3);
        // Bit e of a mask says that the vertex lies within 0.01 of polygon edge e, measured in the
        // plane. A vertex at a corner gets the bits of both edges.
        dynamic_array<uint8_t> masks(count, uint8_t(0), kMemTempAlloc);
        for (size_t i = 0; i < count; ++i)
        {
            const Vector3f& v = clipped->vertices[i];
            std::memcpy(&detailVerts[(size_t(vertBase) + i) * 3], &v.x, 12);
            for (int e = 0; e < n; ++e)
            {
                float t = 0.0f;
                if (pointSegmentDistanceSq2D(&v.x, &verts[e].x, &verts[(e + 1) % n].x, t) < kOnEdgeDistanceSq)
                {
                    masks[i] |= uint8_t(1u << e);
                }
            }
        }
        for (size_t t = 0; t < record.triCount; ++t)
        {
            const uint16_t i = clipped->triangles[t * 3], j = clipped->triangles[t * 3 + 1],
                           k = clipped->triangles[t * 3 + 2];
            TileDetailTriangle& tri = detailTris[triBase + t];
            // Indices below n name the polygon's corners, so in a quad the clipped vertex 0
            // becomes 4.
            tri.verts[0] = uint16_t(i + n);
            tri.verts[1] = uint16_t(j + n);
            tri.verts[2] = uint16_t(k + n);
            // Two ends that share a mask bit lie on the same polygon edge, so that triangle side
            // is on the outline. Masks 3, 2 and 0 share a bit only between the first two, which
            // gives 0x01.
            tri.edgeFlags = uint16_t(((masks[i] & masks[j]) != 0 ? 0x01 : 0) | ((masks[j] & masks[k]) != 0 ? 0x04 : 0) |
                                     ((masks[k] & masks[i]) != 0 ? 0x10 : 0));
        }
    }
    else if (KeepsBakedDetail(p))
    {
        const TileDetailMesh& baked = m_Tile.detailMeshes[m_Mesh.sourceIndices()[p]];
        record.vertCount = baked.vertCount;
        record.triCount = baked.triCount;
        // The vertices can be placed at a new base without touching the triangles, whose indices
        // are relative to the polygon's record.
        std::memcpy(&detailVerts[size_t(vertBase) * 3], &m_Tile.detailVertices[size_t(baked.vertBase) * 3],
                    size_t(baked.vertCount) * 12);
        std::memcpy(&detailTris[triBase], &m_Tile.detailTriangles[baked.triBase],
                    size_t(baked.triCount) * sizeof(TileDetailTriangle));
    }
    else
    {
        record.vertBase = 0;
        record.vertCount = 0;
        record.triCount = uint16_t(n - 2);
        for (int m = 0; m + 2 < n; ++m)
        {
            TileDetailTriangle& tri = detailTris[triBase + m];
            tri.verts[0] = 0;
            tri.verts[1] = uint16_t(m + 1);
            tri.verts[2] = uint16_t(m + 2);
            // The side between corners m + 1 and m + 2 is always a polygon edge; the sides at
            // corner 0 are so only in the first and last triangle. A quad gives 0, 1, 2 with 0x05
            // and 0, 2, 3 with 0x14, and a lone triangle gets 0x15.
            tri.edgeFlags = uint16_t(0x04 | (m == 0 ? 0x01 : 0) | (m == n - 3 ? 0x10 : 0));
        }
    }
    vertBase += record.vertCount;
    triBase += record.triCount;
}

void CarvedTileBuilder::Write(uint8_t* out) const
{
    const dynamic_array<Vector3f>& vertices = m_Mesh.vertices();
    const dynamic_array<DynamicMesh::Poly>& polygons = m_Mesh.polygons();
    const size_t V = vertices.size();
    const size_t P = polygons.size();

    float* outVerts = reinterpret_cast<float*>(out + sizeof(TileBlobHeader));
    for (size_t v = 0; v < V; ++v)
    {
        const Vector3f world = vertices[v] + m_Centre;
        std::memcpy(&outVerts[v * 3], &world.x, 12);
    }
    TilePolygon* outPolys = reinterpret_cast<TilePolygon*>(out + sizeof(TileBlobHeader) + 12 * V);
    TileDetailMesh* outDetail = reinterpret_cast<TileDetailMesh*>(outPolys + P);
    uint32_t vertBase = 0;
    uint32_t triBase = 0;
    for (size_t p = 0; p < P; ++p)
    {
        const DynamicMesh::Poly& poly = polygons[p];
        const int n = poly.vertCount;
        TilePolygon& written = outPolys[p];
        // Clipping does not alter the area, so each piece takes that of its baked polygon.
        const uint8_t area = m_Tile.polygons[m_Mesh.sourceIndices()[p]].area;
        Vector3f world[DynamicMesh::kMaxVerts];
        for (int i = 0; i < n; ++i)
        {
            world[i] = vertices[poly.verts[i]] + m_Centre;
            written.verts[i] = poly.verts[i];
            written.neighbours[i] = poly.neighbours[i];
        }
        // A second loop, because the edge from the last corner needs every world position filled
        // in.
        for (int i = 0; i < n; ++i)
        {
            // Zero means that no polygon lies across the edge. Only then can it be a border side,
            // and BorderWord returns 0 again for a wall.
            if (written.neighbours[i] == 0)
            {
                written.neighbours[i] = BorderWord(world[i], world[(i + 1) % n], m_Header);
            }
        }
        // The mask keeps the shift below 32, where it is defined: area 3 gives 8, and area 33
        // wraps to 1 and gives 2.
        written.flags = 1u << (area & 31u);
        written.vertCount = uint8_t(n);
        written.area = area;
        WriteDetail(out, p, world, n, vertBase, triBase, outDetail[p]);
    }

    // Starts from the baked header so that position, bounds and the other fields carry over, and
    // replaces only the counts.
    TileBlobHeader header = m_Header;
    header.polyCount = int32_t(P);
    header.vertCount = int32_t(V);
    header.detailMeshCount = int32_t(P);
    header.detailVertCount = int32_t(m_DetailVerts);
    header.detailTriCount = int32_t(m_DetailTris);
    // No bounds nodes are written, and the size computed in Build has no room for them.
    header.boundsNodeCount = 0;
    std::memcpy(out, &header, sizeof(header));
}
} // namespace

int32_t BuildCarvedTile(uint8_t*& data, int32_t& size, const uint8_t* baked, int32_t bakedSize, int32_t shapeCount,
                        const CarveShape* shapes, float walkableHeight, float walkableRadius, float tileSize)
{
    // Cleared before any check, so every early return leaves the caller with a null pointer and
    // size 0.
    data = nullptr;
    size = 0;
    if (shapeCount <= 0 || shapes == nullptr)
    {
        return kCarveTileUnchanged;
    }
    if (baked == nullptr || bakedSize < int32_t(sizeof(TileBlobHeader)))
    {
        return kCarveTileBadBlob;
    }
    TileBlobHeader header;
    // The header is checked in a copy before any pointer into the blob is formed; the size test
    // above ensures that all of it is there.
    std::memcpy(&header, baked, sizeof(header));
    if (header.magic != kTileMagic || header.version != kTileVersion)
    {
        return kCarveTileBadBlob;
    }
    // Nothing is read past the blob, even from one the mesh never checked.
    const int64_t expected = tileBlobSize(header);
    // A blob longer than its header calls for is accepted; a shorter one, or a negative size, is
    // not.
    if (expected < 0 || expected > bakedSize)
    {
        return kCarveTileBadBlob;
    }
    dtMeshTile tile{};
    // The cast is needed only because the function takes a mutable pointer; the builder reads the
    // baked bytes and writes to its own buffer.
    pointTileIntoBlob(tile, const_cast<uint8_t*>(baked));
    if (!validTileBlob(tile))
    {
        return kCarveTileBadBlob;
    }
    CarvedTileBuilder builder(tile, walkableHeight, walkableRadius, tileSize);
    return builder.Build(data, size, {shapes, size_t(shapeCount)});
}
} // namespace VorlaNav
