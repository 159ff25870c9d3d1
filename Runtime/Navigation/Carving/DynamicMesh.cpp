/*
 * Cuts regions out of a convex polygon mesh in two phases. ClipPolys takes one region at a time:
 * it clips each listed polygon to the region's planes, replaces it with merged convex pieces of
 * what lies outside, and rolls a region back if the mesh would grow too large for 16-bit indices.
 * Reconstruct then cleans up and relinks the result. The source index list runs parallel to the
 * polygon list, so the two are always changed together. Neighbour links are made only by the last
 * step of Reconstruct, so they are stale or zero until it has run.
 */
#include "Runtime/Navigation/Carving/DynamicMesh.h"

#include "Runtime/Navigation/Carving/CarveHull.h"

#include <algorithm>
#include <cstring>

namespace VorlaNav
{
namespace
{
// Ends a chain of edge records and also marks a record without a second side. It can't clash with
// a polygon number, as a mesh holds fewer than 65535 polygons.
constexpr uint16_t kNoEdge = 0xFFFF;

// True only when the cross product is exactly zero. Very thin triangles pass this test and are
// left for RemoveThinPolygons.
bool degenerateTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f n = Cross(b - a, c - a);
    return n.x == 0.0f && n.y == 0.0f && n.z == 0.0f;
}

void addTriangle(dynamic_array<DynamicMesh::Piece>& pieces, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    if (degenerateTriangle(a, b, c))
    {
        return;
    }
    DynamicMesh::Piece& piece = pieces.push_back_uninitialized();
    piece.verts[0] = a;
    piece.verts[1] = b;
    piece.verts[2] = c;
    piece.count = 3;
}

// Compares baked polygon numbers, not slots. Pieces inherit the number of the polygon they were
// cut from, so a later region still finds them.
bool listsPolygon(const DynamicMesh::DetailHull& hull, int32_t source)
{
    return std::find(hull.polygons.begin(), hull.polygons.end(), source) != hull.polygons.end();
}
} // namespace

// m_Weld is handed m_Vertices, which is declared before it and so already exists at this point.
// Keep that order in the class.
DynamicMesh::DynamicMesh(float tolerance)
    : m_Weld(tolerance, m_Vertices)
    , m_Tolerance(tolerance)
{
}

void DynamicMesh::Reserve(size_t polygonCount, size_t vertexCount)
{
    m_Polygons.reserve(polygonCount);
    m_SourceIndices.reserve(polygonCount);
    m_Vertices.reserve(vertexCount);
}

int32_t DynamicMesh::AddVertex(const Vector3f& position)
{
    return m_Weld.Add(position);
}

// The indices are stored as given, without welding, and vertices beyond kMaxVerts are dropped.
// Neighbours start at 0, meaning none.
void DynamicMesh::AddPolygon(const uint16_t* vertexIndices, int count, int32_t sourceIndex)
{
    Poly poly{};
    poly.vertCount = uint8_t(std::min(count, kMaxVerts));
    std::memcpy(poly.verts, vertexIndices, poly.vertCount * sizeof(uint16_t));
    m_Polygons.push_back(poly);
    m_SourceIndices.push_back(sourceIndex);
}

// Positions go through the weld hash so that pieces meeting at a corner can share an index.
// ConnectPolygons matches edges by index and never by position, so without this the pieces would
// stay unlinked.
DynamicMesh::Poly DynamicMesh::CreatePolygon(std::span<const Vector3f> positions, uint8_t carved)
{
    Poly poly{};
    poly.vertCount = uint8_t(std::min(positions.size(), size_t(kMaxVerts)));
    for (int i = 0; i < poly.vertCount; ++i)
    {
        poly.verts[i] = uint16_t(m_Weld.FindOrAdd(positions[i]));
    }
    poly.carved = carved;
    return poly;
}

void DynamicMesh::AddCarvedPolygon(std::span<const Vector3f> positions, int32_t sourceIndex, uint8_t carved)
{
    m_Polygons.push_back(CreatePolygon(positions, carved));
    m_SourceIndices.push_back(sourceIndex);
}

int DynamicMesh::GetPolygonVertices(size_t polygon, Vector3f* out) const
{
    const Poly& poly = m_Polygons[polygon];
    for (int i = 0; i < poly.vertCount; ++i)
    {
        out[i] = m_Vertices[poly.verts[i]];
    }
    return poly.vertCount;
}

// The slots below `removed` are dead while a region is being cut and pieces are appended at the
// end. Only the first n slots are visited, so a region never cuts its own pieces, but the next
// region does see them.
bool DynamicMesh::ClipPolys(std::span<const DetailHull> hulls, bool* overflowed)
{
    if (overflowed != nullptr)
    {
        *overflowed = false;
    }
    bool changed = false;
    InlineBuffer<Vector3f, 32> inside;
    InlineBuffer<uint16_t, 32> codes;
    dynamic_array<Piece> pieces(kMemTempAlloc);
    dynamic_array<Poly> savedPolygons(kMemTempAlloc);
    dynamic_array<int32_t> savedSources(kMemTempAlloc);
    for (const DetailHull& hull : hulls)
    {
        const size_t n = m_Polygons.size();
        // The state before this region, needed for the rollback below. The polygon lists are
        // copied in full, while for the vertices a count is enough.
        const size_t savedVertexCount = m_Vertices.size();
        savedPolygons.assign(m_Polygons.begin(), m_Polygons.end());
        savedSources.assign(m_SourceIndices.begin(), m_SourceIndices.end());
        bool hullChanged = false;
        bool full = false;
        size_t removed = 0;
        for (size_t j = 0; j < n && !full; ++j)
        {
            const int32_t source = m_SourceIndices[j];
            if (!listsPolygon(hull, source))
            {
                continue;
            }
            Vector3f polygon[kMaxVerts];
            const int count = GetPolygonVertices(j, polygon);
            IntersectPolygonWithHull({polygon, size_t(count)}, hull.planes, inside, codes);
            // No common point, so the polygon stays as it is. A polygon that merely touches the
            // region yields one or two points and is still rebuilt as pieces.
            if (inside.empty())
            {
                continue;
            }
            pieces.clear_dont_free();
            // When the region covers the whole polygon this adds no pieces, and the polygon simply
            // disappears.
            SubtractHull({polygon, size_t(count)}, inside, codes, hull.planes, pieces);
            MergePolygonPieces(pieces);
            // Moves the first live polygon into the freed slot and widens the dead range at the
            // front. With j = 2 and removed = 0, polygon 0 goes to slot 2 and slot 0 becomes dead.
            // The moved polygon sits at or before j, so it has already been visited and none is
            // skipped.
            m_Polygons[j] = m_Polygons[removed];
            m_SourceIndices[j] = m_SourceIndices[removed];
            ++removed;
            for (const Piece& piece : pieces)
            {
                AddCarvedPolygon({piece.verts, size_t(piece.count)}, source, 1);
            }
            hullChanged = true;
            // Dead slots don't count towards the limit. Indices that were cut to 16 bits while
            // adding the last pieces do no harm, because reaching the limit ends the loop and the
            // rollback discards those pieces.
            full = m_Vertices.size() >= kMaxElements || m_Polygons.size() - removed >= kMaxElements;
        }
        if (full)
        {
            m_Polygons.assign(savedPolygons.begin(), savedPolygons.end());
            m_SourceIndices.assign(savedSources.begin(), savedSources.end());
            m_Weld.Truncate(savedVertexCount);
            if (overflowed != nullptr)
            {
                *overflowed = true;
            }
            return changed;
        }
        // Drops the dead slots in one go, once no loop index depends on the positions any more.
        m_Polygons.erase(m_Polygons.begin(), m_Polygons.begin() + removed);
        m_SourceIndices.erase(m_SourceIndices.begin(), m_SourceIndices.begin() + removed);
        changed = changed || hullChanged;
    }
    return changed;
}

// Clips the polygon by one plane after another, keeping the side where the distance is zero or
// negative. `codes` stays parallel to `inside`: codes[i] names the edge that ends at inside[i],
// which SubtractHull uses to tell cut edges from original ones.
void DynamicMesh::IntersectPolygonWithHull(std::span<const Vector3f> polygon, std::span<const Plane> planes,
                                           GrowableBuffer<Vector3f>& inside, GrowableBuffer<uint16_t>& codes) const
{
    inside.assign(polygon);
    codes.resize(polygon.size());
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        codes[i] = uint16_t(i);
    }
    InlineBuffer<float, 32> distances;
    InlineBuffer<Vector3f, 32> nextInside;
    InlineBuffer<uint16_t, 32> nextCodes;
    for (size_t j = 0; j < planes.size() && !inside.empty(); ++j)
    {
        const Plane& plane = planes[j];
        const uint16_t planeCode = uint16_t(kHullEdge | (j & 0x7FFF));
        const size_t n = inside.size();
        distances.resize(n);
        float lo = 0.0f, hi = 0.0f;
        for (size_t i = 0; i < n; ++i)
        {
            float d = Dot(plane.normal, inside[i]) + plane.distance;
            // Snapping near distances to exactly 0 keeps a corner on the plane as it is. Otherwise
            // the cut would add a second point right next to it.
            if (std::fabs(d) < m_Tolerance)
            {
                d = 0.0f;
            }
            distances[i] = d;
            lo = i == 0 ? d : std::min(lo, d);
            hi = i == 0 ? d : std::max(hi, d);
        }
        // Every corner is strictly inside this plane, so it changes nothing.
        if (hi < 0.0f)
        {
            continue;
        }
        if (lo > 0.0f)
        {
            inside.clear();
            codes.clear();
            break;
        }
        // A single point that gets here has distance 0. It lies on the plane and is kept.
        if (n == 1)
        {
            continue;
        }
        nextInside.clear();
        nextCodes.clear();
        for (size_t i = 0, prev = n - 1; i < n; prev = i++)
        {
            const float di = distances[i], dp = distances[prev];
            if (di < 0.0f && dp > 0.0f)
            {
                // t is the weight of the outer point. With dp = 3 and di = -1, t = 0.25, and 0.25
                // * 3 + 0.75 * -1 = 0 puts the new point on the plane. The edge ending at it runs
                // along the plane, hence the plane's code.
                const float t = -di / (dp - di);
                nextInside.push_back(inside[prev] * t + inside[i] * (1.0f - t));
                nextCodes.push_back(planeCode);
            }
            else if (di > 0.0f && dp < 0.0f)
            {
                const float t = -dp / (di - dp);
                nextInside.push_back(inside[prev] * (1.0f - t) + inside[i] * t);
                // Here the outline leaves through the plane. The edge ending at the new point is
                // the first part of the old edge, so it keeps the old code.
                nextCodes.push_back(codes[i]);
            }
            if (di <= 0.0f)
            {
                nextInside.push_back(inside[i]);
                // A corner on the plane whose predecessor was cut off is now reached along the
                // plane, so its edge takes the plane's code.
                nextCodes.push_back(dp > 0.0f && di == 0.0f ? planeCode : codes[i]);
            }
        }
        inside.assign(nextInside);
        codes.assign(nextCodes);
    }
}

// Covers the polygon minus `inside` with triangles. Take a square (0,0), (4,0), (4,4), (0,4) cut
// at x = 2 with the left half inside. The cut edge and corner 1 give (2,4), (2,0), (4,0), then the
// walk from corner 1 to corner 2 gives (2,4), (4,0), (4,4). It stops at the edge ending at corner
// 3, which the inside still touches.
void DynamicMesh::SubtractHull(std::span<const Vector3f> polygon, std::span<const Vector3f> inside,
                               std::span<const uint16_t> codes, std::span<const Plane> planes,
                               dynamic_array<Piece>& pieces) const
{
    const size_t m = polygon.size();
    const size_t n = inside.size();
    if (m == 0 || n == 0)
    {
        return;
    }
    // marked[k] stands for the polygon edge ending at corner k. It is set when part of that edge
    // borders the inside, and later also when a triangle has used the edge.
    uint8_t marked[kMaxVerts] = {};
    for (uint16_t code : codes)
    {
        if (code < kHullEdge && code < m)
        {
            marked[code] = 1;
        }
    }
    // The overlap is one point, so the polygon becomes a fan around it. If the point is a corner
    // of a square, the two triangles on the edges meeting there have no area and are dropped,
    // leaving two.
    if (n == 1)
    {
        for (size_t k = 0; k < m; ++k)
        {
            if (marked[k] == 0)
            {
                addTriangle(pieces, inside[0], polygon[k], polygon[(k + 1) % m]);
            }
        }
        return;
    }
    // Per inside point, the polygon corner joined to the cut edge arriving at it (first) and to
    // the one leaving it (last); -1 if that edge is not a cut.
    InlineBuffer<int32_t, 32> first, last;
    first.resize(n);
    last.resize(n);
    std::fill(first.begin(), first.end(), -1);
    std::fill(last.begin(), last.end(), -1);
    for (size_t i = 0; i < n; ++i)
    {
        if (codes[i] < kHullEdge || size_t(codes[i] & 0x7FFF) >= planes.size())
        {
            continue;
        }
        const Plane& plane = planes[codes[i] & 0x7FFF];
        int32_t farthest = -1;
        // Starting at the tolerance means that a plane running along the polygon's own border
        // finds no corner beyond it and gets no triangle. On a tie the lowest corner wins.
        float best = m_Tolerance;
        for (size_t c = 0; c < m; ++c)
        {
            const float d = Dot(plane.normal, polygon[c]) + plane.distance;
            if (d > best)
            {
                best = d;
                farthest = int32_t(c);
            }
        }
        if (farthest != -1)
        {
            const size_t before = i == 0 ? n - 1 : i - 1;
            first[i] = farthest;
            last[before] = farthest;
            // The cut edge is taken backwards, from inside[i] to the point before it, so that the
            // outer triangle is wound like the polygon.
            addTriangle(pieces, inside[i], inside[before], polygon[farthest]);
        }
    }
    // Fills the gaps between those triangles with fans around each inside point: forwards from
    // first[i], then backwards from last[i]. Both walks share `marked`, so no polygon edge is
    // covered twice.
    for (size_t i = 0; i < n; ++i)
    {
        int32_t a = first[i];
        if (a != -1 && a != last[i])
        {
            for (;;)
            {
                const int32_t k = int32_t((a + 1) % m);
                if (marked[k] || degenerateTriangle(inside[i], polygon[a], polygon[k]))
                {
                    break;
                }
                addTriangle(pieces, inside[i], polygon[a], polygon[k]);
                marked[k] = 1;
                a = k;
                if (a == last[i])
                {
                    break;
                }
            }
        }
        int32_t b = last[i];
        if (b != -1 && b != first[i])
        {
            for (;;)
            {
                if (marked[b])
                {
                    break;
                }
                const int32_t k = b == 0 ? int32_t(m - 1) : b - 1;
                if (degenerateTriangle(inside[i], polygon[k], polygon[b]))
                {
                    break;
                }
                addTriangle(pieces, inside[i], polygon[k], polygon[b]);
                marked[b] = 1;
                b = k;
                if (b == first[i])
                {
                    break;
                }
            }
        }
    }
}

// Joins two pieces along an edge they walk in opposite directions, or answers nothing if the
// result would not be convex. Corners are compared directly, which works because pieces of one
// polygon copy them from the same arrays.
std::optional<DynamicMesh::Piece> DynamicMesh::MergeConvexPolygons(const Piece& a, const Piece& b)
{
    const int n = a.count, m = b.count;
    // The two shared corners are counted once: two triangles give 3 + 3 - 2 = 4 vertices, while a
    // quad and a pentagon would give 7 and are refused.
    if (n < 3 || m < 3 || n + m - 2 > kMaxVerts)
    {
        return std::nullopt;
    }
    int ia = -1, jb = -1;
    for (int i = 0; i < n && ia == -1; ++i)
    {
        for (int j = 0; j < m; ++j)
        {
            if (a.verts[i] == b.verts[(j + 1) % m] && a.verts[(i + 1) % n] == b.verts[j])
            {
                ia = i;
                jb = j;
                break;
            }
        }
    }
    if (ia == -1)
    {
        return std::nullopt;
    }
    const Vector3f& aPrev = a.verts[(ia + n - 1) % n];
    const Vector3f& aI = a.verts[ia];
    const Vector3f& aNext = a.verts[(ia + 1) % n];
    const Vector3f& aNext2 = a.verts[(ia + 2) % n];
    const Vector3f& bNext2 = b.verts[(jb + 2) % m];
    const Vector3f& bPrev = b.verts[(jb + m - 1) % m];
    // Only the corners at the two ends of the shared edge change, so they are tested first. The
    // second test lists its corners in rotated order, which leaves the sign as it is.
    if (!(cross2(aPrev, aI, bNext2) > 0.0f) || !(cross2(aNext, aNext2, bPrev) > 0.0f))
    {
        return std::nullopt;
    }
    Piece merged{};
    for (int k = 1; k < n; ++k)
    {
        merged.verts[merged.count++] = a.verts[(ia + k) % n];
    }
    for (int k = 1; k < m; ++k)
    {
        merged.verts[merged.count++] = b.verts[(jb + k) % m];
    }
    for (int k = 0; k < merged.count; ++k)
    {
        const Vector3f& prev = merged.verts[(k + merged.count - 1) % merged.count];
        const Vector3f& next = merged.verts[(k + 1) % merged.count];
        // Stricter than the test above: corners that are straight or nearly so are refused as
        // well. Written with a negation so that NaN is refused too.
        if (!(cross2(prev, merged.verts[k], next) > 0.01f))
        {
            return std::nullopt;
        }
    }
    return merged;
}

// Greedy: each piece absorbs what it can from the pieces after it. Running j downwards keeps the
// erase from shifting a piece that is still to be tried.
void DynamicMesh::MergePolygonPieces(dynamic_array<Piece>& pieces)
{
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        Piece current = pieces[i];
        for (size_t j = pieces.size() - 1; j > i; --j)
        {
            if (std::optional<Piece> merged = MergeConvexPolygons(current, pieces[j]))
            {
                current = *merged;
                pieces.erase(pieces.begin() + j);
            }
        }
        pieces[i] = current;
    }
}

// The order matters. Collapsing thin polygons creates repeated vertices in their neighbours,
// removing those can drop more polygons, and both leave vertices unused. Links come last because
// they hold polygon numbers, which the removals change.
void DynamicMesh::Reconstruct()
{
    RemoveThinPolygons();
    RemoveRepeatedVertices();
    CompactVertices();
    ConnectPolygons();
}

void DynamicMesh::RemoveThinPolygons()
{
    const float minimum = 0.01f * m_Tolerance;
    for (size_t i = 0; i < m_Polygons.size();)
    {
        Vector3f v[kMaxVerts];
        const int k = GetPolygonVertices(i, v);
        float area2 = 0.0f, lengthSq = 0.0f;
        for (int t = 2; t < k; ++t)
        {
            area2 += cross2(v[0], v[t - 1], v[t]);
        }
        for (int t = 1; t < k; ++t)
        {
            lengthSq = std::max(lengthSq, SqrMagnitude(v[t] - v[0]));
        }
        // Compares doubled area with length times minimum width, squared to avoid a root. With a
        // tolerance of 0.1 the minimum is 0.001, so a polygon reaching 10 from its first corner
        // needs a doubled area above 0.01. The sign is tested separately because squaring would
        // hide a reversed winding.
        if (k >= 3 && area2 > 0.0f && area2 * area2 > minimum * minimum * lengthSq)
        {
            ++i;
            continue;
        }
        CollapsePolygon(i); // another polygon moved into slot i
    }
}

// Merges the ends of the shortest edge until two vertices remain, then removes the polygon. The
// replacements apply to the whole mesh, so neighbours on both sides of a sliver end up sharing its
// last edge instead of facing a gap.
void DynamicMesh::CollapsePolygon(size_t index)
{
    // A copy, since ReplaceVertex also rewrites this polygon in the list.
    const Poly poly = m_Polygons[index];
    uint16_t verts[kMaxVerts];
    float lengths[kMaxVerts];
    int count = poly.vertCount;
    for (int e = 0; e < count; ++e)
    {
        verts[e] = poly.verts[e];
        lengths[e] = SqrMagnitude(m_Vertices[poly.verts[(e + 1) % count]] - m_Vertices[poly.verts[e]]);
    }
    while (count > 2)
    {
        int shortest = 0;
        for (int e = 1; e < count; ++e)
        {
            if (lengths[e] < lengths[shortest])
            {
                shortest = e;
            }
        }
        ReplaceVertex(verts[shortest], verts[(shortest + 1) % count]);
        for (int e = shortest; e + 1 < count; ++e)
        {
            verts[e] = verts[e + 1];
            lengths[e] = lengths[e + 1];
        }
        --count;
    }
    removePolygonSwapLast(index);
}

void DynamicMesh::ReplaceVertex(uint16_t from, uint16_t to)
{
    for (Poly& poly : m_Polygons)
    {
        for (int i = 0; i < poly.vertCount; ++i)
        {
            if (poly.verts[i] == from)
            {
                poly.verts[i] = to;
            }
        }
    }
}

// Removes only repeats that follow each other, including last to first: 5, 5, 7, 8 becomes 5, 7,
// 8. Polygons left with two vertices or fewer are dropped. The neighbours are not shifted along,
// as ConnectPolygons rebuilds them.
void DynamicMesh::RemoveRepeatedVertices()
{
    for (size_t p = 0; p < m_Polygons.size();)
    {
        Poly& poly = m_Polygons[p];
        for (int i = 0; i < poly.vertCount && poly.vertCount > 0;)
        {
            const int next = (i + 1) % poly.vertCount;
            if (poly.vertCount > 1 && poly.verts[i] == poly.verts[next])
            {
                for (int k = next; k + 1 < poly.vertCount; ++k)
                {
                    poly.verts[k] = poly.verts[k + 1];
                }
                --poly.vertCount;
                i = 0;
            }
            else
            {
                ++i;
            }
        }
        if (poly.vertCount <= 2)
        {
            removePolygonSwapLast(p);
            continue;
        }
        ++p;
    }
}

// Renumbers vertices in the order the polygons first use them and drops the rest. 0xFFFF can mark
// an unused slot because valid indices stay below it.
void DynamicMesh::CompactVertices()
{
    dynamic_array<uint16_t> remap(m_Vertices.size(), uint16_t(0xFFFF), kMemTempAlloc);
    dynamic_array<Vector3f> used(kMemTempAlloc);
    used.reserve(m_Vertices.size());
    for (Poly& poly : m_Polygons)
    {
        for (int i = 0; i < poly.vertCount; ++i)
        {
            uint16_t& slot = remap[poly.verts[i]];
            if (slot == 0xFFFF)
            {
                slot = uint16_t(used.size());
                used.push_back(m_Vertices[poly.verts[i]]);
            }
            poly.verts[i] = slot;
        }
    }
    m_Vertices.assign(used.begin(), used.end());
}

// Works in two passes. Polygons with the same winding walk a shared edge in opposite directions,
// so the first pass records edges going from lower to higher index and the second looks up those
// going the other way. Records are chained by their lower vertex. An edge walked only from higher
// to lower gets no record.
void DynamicMesh::BuildEdgeList(dynamic_array<EdgeRecord>& edges) const
{
    edges.clear_dont_free();
    dynamic_array<uint16_t> firstEdge(m_Vertices.size(), kNoEdge, kMemTempAlloc);
    dynamic_array<uint16_t> nextEdge(kMemTempAlloc);
    for (size_t p = 0; p < m_Polygons.size(); ++p)
    {
        const Poly& poly = m_Polygons[p];
        for (int e = 0; e < poly.vertCount; ++e)
        {
            const uint16_t v0 = poly.verts[e], v1 = poly.verts[(e + 1) % poly.vertCount];
            // The cap keeps a record's number from ever equalling kNoEdge.
            if (v0 < v1 && edges.size() < kNoEdge)
            {
                edges.push_back({{v0, v1}, {uint16_t(p), kNoEdge}, {uint16_t(e), kNoEdge}});
                nextEdge.push_back(firstEdge[v0]);
                firstEdge[v0] = uint16_t(edges.size() - 1);
            }
        }
    }
    for (size_t p = 0; p < m_Polygons.size(); ++p)
    {
        const Poly& poly = m_Polygons[p];
        for (int e = 0; e < poly.vertCount; ++e)
        {
            const uint16_t v0 = poly.verts[e], v1 = poly.verts[(e + 1) % poly.vertCount];
            if (v0 <= v1)
            {
                continue;
            }
            for (uint16_t r = firstEdge[v1]; r != kNoEdge; r = nextEdge[r])
            {
                EdgeRecord& record = edges[r];
                if (record.vert[1] == v0)
                {
                    // The first match takes the second side; a further polygon on the same edge is
                    // ignored.
                    if (record.poly[1] == kNoEdge)
                    {
                        record.poly[1] = uint16_t(p);
                        record.edge[1] = uint16_t(e);
                    }
                    break;
                }
            }
        }
    }
}

void DynamicMesh::ConnectPolygons()
{
    for (Poly& poly : m_Polygons)
    {
        std::fill(std::begin(poly.neighbours), std::end(poly.neighbours), uint16_t(0));
    }
    dynamic_array<EdgeRecord> edges(kMemTempAlloc);
    BuildEdgeList(edges);
    for (const EdgeRecord& record : edges)
    {
        if (record.poly[1] == kNoEdge)
        {
            continue;
        }
        // Stored plus one, as 0 means no neighbour: if polygons 0 and 3 share an edge, polygon 0
        // stores 4 and polygon 3 stores 1.
        m_Polygons[record.poly[0]].neighbours[record.edge[0]] = uint16_t(record.poly[1] + 1);
        m_Polygons[record.poly[1]].neighbours[record.edge[1]] = uint16_t(record.poly[0] + 1);
    }
}

// Constant time, but it changes the order: the last polygon takes over this slot, so a caller
// looping over the polygons must look at the same index again.
void DynamicMesh::removePolygonSwapLast(size_t index)
{
    m_Polygons[index] = m_Polygons.back();
    m_SourceIndices[index] = m_SourceIndices.back();
    m_Polygons.pop_back();
    m_SourceIndices.pop_back();
}
} // namespace VorlaNav
