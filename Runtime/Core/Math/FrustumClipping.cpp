/*
 * Works on frustums given as eight corners: builds and slices them, bounds them with a sphere, and
 * clips their faces as convex polygons. ClipPolygonAgainstPlane is the shared core; the screen
 * bounds use it with one plane, CollectClippedFrustumPoints with the six sides of a box in turn.
 * Polygon sets travel as one packed vertex array plus a count per polygon, so a reader must step
 * past each polygon's vertices even when it yields nothing. The functions share no state beyond
 * constant tables.
 */
#include "Runtime/Core/Math/FrustumClipping.h"

#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>

namespace
{
const Vector3f kClipCubeCorners[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                      {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    // This is the bottom row of the matrix, which sits at every fourth element of the column-major
    // array. The negated test below also sends a NaN w to the zero result.
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (!(std::fabs(w) > 1e-7f))
    {
        return Vector3f::zero;
    }
    return m.MultiplyPoint3(p) * (1.0f / w);
}
} // namespace

void GetFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f corners[8])
{
    for (int i = 0; i < 8; ++i)
    {
        corners[i] = ProjectPoint(clipToWorld, kClipCubeCorners[i]);
    }
}

void GetFrustumSlice(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f slice[8])
{
    for (int i = 0; i < 4; ++i)
    {
        // Each slice corner is a blend along the edge from near corner i to far corner i + 4. With
        // a fraction of 0.25, an edge running from depth 10 to 50 is cut at 50 * 0.25 + 10 * 0.75
        // = 20. Fractions are not clamped.
        slice[i] = corners[i + 4] * nearFraction + corners[i] * (1.0f - nearFraction);
        slice[i + 4] = corners[i + 4] * farFraction + corners[i] * (1.0f - farFraction);
    }
}

void GetPyramidCorners(const Matrix4x4f& m, float distance, float divisor, Vector3f points[5])
{
    const Vector3f t = m.GetPosition();
    // Half the width of the base: distance 10 with divisor 2 puts the base corners 5 units to each
    // side along x and y, if the matrix axes have unit length.
    const float s = distance / divisor;
    const Vector3f x = m.GetAxis(0) * s;
    const Vector3f y = m.GetAxis(1) * s;
    const Vector3f z = m.GetAxis(2) * distance;
    points[0] = t;
    points[1] = t - x - y + z;
    points[2] = t + x - y + z;
    points[3] = t + x + y + z;
    points[4] = t - x + y + z;
}

// Walks the edges and emits each edge's end if it is inside, plus the crossing where the edge
// changes side. A triangle with one vertex outside becomes four vertices and adds two cap points.
// The output must not overlap the input, because vertex 0 is read again for the closing edge.
// capCount is never reset here, so the caller sets it to 0 before the first polygon.
bool ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t& outCount,
                             Vector3f* outVertices, int outCapacity, uint8_t& capCount, Vector3f* capVertices,
                             int capCapacity)
{
    outCount = 0;
    if (vertexCount < 3)
    {
        return false;
    }
    outCapacity = std::min(outCapacity, 255);
    capCapacity = std::min(capCapacity, 255);
    int emitted = 0;
    auto emit = [&](const Vector3f& v)
    {
        if (emitted < outCapacity)
        {
            outVertices[emitted++] = v;
        }
    };
    auto emitCrossing = [&](const Vector3f& from, const Vector3f& to)
    {
        Vector3f crossing;
        // A refused crossing goes to neither list, so the cap gets no point that the segment test
        // rejected.
        if (!IntersectSegmentPlane(from, to, plane, crossing))
        {
            return;
        }
        emit(crossing);
        if (capCount < capCapacity)
        {
            capVertices[capCount++] = crossing;
        }
    };

    // NaN distances count as inside; their crossings are then refused by the segment test.
    bool startInside = !(plane.GetDistanceToPoint(vertices[0]) < 0.0f);
    for (int k = 0; k < vertexCount; ++k)
    {
        const Vector3f& start = vertices[k];
        const Vector3f& end = vertices[(k + 1) % vertexCount];
        const bool endInside = !(plane.GetDistanceToPoint(end) < 0.0f);
        if (startInside && endInside)
        {
            emit(end);
        }
        else if (startInside)
        {
            emitCrossing(start, end);
        }
        else if (endInside)
        {
            emitCrossing(start, end);
            emit(end);
        }
        startInside = endInside;
    }
    outCount = static_cast<uint8_t>(emitted);
    return emitted > 0;
}

// Clipping comes before projection because ProjectPoint turns a w near 0 into the origin, which
// would then grow the box. Polygons past the 64th are ignored, and the cap points are collected
// but not used.
void CalculateClippedScreenBounds(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount,
                                  const Plane& plane, const Matrix4x4f& matrix, MinMaxAABB& box)
{
    constexpr int kMaxVertices = 128;
    constexpr int kMaxPolygons = 64;
    Vector3f clipped[kMaxVertices];
    Vector3f cap[kMaxVertices];
    uint8_t capCount = 0;
    int used = 0;
    const int polygons = std::min(polygonCount, kMaxPolygons);
    for (int i = 0; i < polygons; ++i)
    {
        const int count = vertexCounts[i];
        uint8_t outCount = 0;
        // Results are packed one after another, so each polygon gets only the capacity left over
        // by those before it.
        ClipPolygonAgainstPlane(count, vertices, plane, outCount, clipped + used, kMaxVertices - used, capCount, cap,
                                kMaxVertices);
        used += outCount;
        vertices += count;
    }
    for (int i = 0; i < used; ++i)
    {
        box.Encapsulate(ProjectPoint(matrix, clipped[i]));
    }
    // The clamp runs even if no vertex survived, and z keeps its unclamped range.
    box.m_Min.x = std::max(box.m_Min.x, -1.0f);
    box.m_Min.y = std::max(box.m_Min.y, -1.0f);
    box.m_Max.x = std::min(box.m_Max.x, 1.0f);
    box.m_Max.y = std::min(box.m_Max.y, 1.0f);
}

namespace
{
double Determinant(const float rows[4][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            m.Get(r, c) = rows[r][c];
        }
    }
    return m.GetDeterminant();
}

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

// Solves the sphere equation as ratios of 4x4 determinants, each matrix having one row per point.
// For (0,0,0), (2,0,0), (0,2,0) and (0,0,2), detA is -8 and detX is -16, so x = -16 * 0.5 / -8 =
// 1; y and z match. detC is 0, so the radius is the square root of 3.
void CalculateSphereFrom4Points(const Vector3f points[4], Vector3f& center, float& radius)
{
    float a[4][4], dx[4][4], dy[4][4], dz[4][4], dc[4][4];
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& p = points[i];
        const float p2 = SqrMagnitude(p);
        const float rowA[4] = {p.x, p.y, p.z, 1.0f};
        const float rowX[4] = {p2, p.y, p.z, 1.0f};
        const float rowY[4] = {p.x, p2, p.z, 1.0f};
        const float rowZ[4] = {p.x, p.y, p2, 1.0f};
        const float rowC[4] = {p2, p.x, p.y, p.z};
        std::copy(rowA, rowA + 4, a[i]);
        std::copy(rowX, rowX + 4, dx[i]);
        std::copy(rowY, rowY + 4, dy[i]);
        std::copy(rowZ, rowZ + 4, dz[i]);
        std::copy(rowC, rowC + 4, dc[i]);
    }
    const float detA = static_cast<float>(Determinant(a));
    const float detX = static_cast<float>(Determinant(dx));
    const float detY = static_cast<float>(Determinant(dy));
    const float detZ = static_cast<float>(Determinant(dz));
    const float detC = static_cast<float>(Determinant(dc));
    // detA is proportional to the volume spanned by the points. When it is 0 the results become
    // infinite or NaN, which CalculateFrustumBoundingSphere tests for.
    const double scale = 0.5 / static_cast<double>(detA);
    center =
        Vector3f(static_cast<float>(detX * scale), static_cast<float>(detY * scale), static_cast<float>(detZ * scale));
    radius = std::sqrt(SqrMagnitude(center) - detC / detA);
}

void CalculateFrustumBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius)
{
    // Two near corners and two opposite far corners, which do not share a plane in a regular
    // frustum.
    const Vector3f p[4] = {corners[0], corners[3], corners[5], corners[7]};

    // Tries the sphere that has a and b as the ends of a diameter, and writes the outputs only if
    // c and d lie within it.
    auto diameterSphereHolds = [&](const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d)
    {
        const Vector3f mid = (a + b) * 0.5f;
        const float r2 = SqrMagnitude(a - mid);
        if (SqrMagnitude(c - mid) <= r2 && SqrMagnitude(d - mid) <= r2)
        {
            center = mid;
            radius = std::sqrt(r2);
            return true;
        }
        return false;
    };
    // The far diagonal is tried first, as it often gives a smaller sphere than one through all
    // four points. With far corners (10,-10,20) and (-10,10,20) and near corners (-5,-5,10) and
    // (-5,5,10), the centre is (0,0,20) and the squared radius 200. The near corners are at
    // squared distance 150, so this sphere is taken.
    if (diameterSphereHolds(p[2], p[3], p[0], p[1]) || diameterSphereHolds(p[0], p[1], p[2], p[3]))
    {
        return;
    }
    CalculateSphereFrom4Points(p, center, radius);
    if (IsFinite(center) && std::isfinite(radius))
    {
        return;
    }
    // Coplanar points (a flat or degenerate slice) have no sphere through all four: use the sphere
    // around the corners' bounding box centre that reaches the farthest corner.
    MinMaxAABB bounds;
    for (int i = 0; i < 8; ++i)
    {
        bounds.Encapsulate(corners[i]);
    }
    center = bounds.GetCenter();
    float farthest = 0.0f;
    for (int i = 0; i < 8; ++i)
    {
        farthest = std::max(farthest, SqrMagnitude(corners[i] - center));
    }
    radius = std::sqrt(farthest);
}

namespace
{
constexpr int kClipMaxVertices = 256;
constexpr int kClipMaxPolygons = 128;

// Polygons stored back to back: counts[i] says how many entries of vertices belong to polygon i,
// and its start is the sum of the counts before it.
struct PolygonBuffer
{
    Vector3f vertices[kClipMaxVertices];
    uint8_t counts[kClipMaxPolygons];
    int vertexCount = 0;
    int polygonCount = 0;

    // False when the polygon does not fit.
    bool Add(const Vector3f* v, int count)
    {
        if (count < 1 || polygonCount >= kClipMaxPolygons || count > kClipMaxVertices - vertexCount)
        {
            return false;
        }
        std::copy(v, v + count, vertices + vertexCount);
        counts[polygonCount++] = static_cast<uint8_t>(count);
        vertexCount += count;
        return true;
    }
};

// Distance along -direction from v to where it leaves the box; false when it misses a slab.
bool ExtrudeToBoxBoundary(const Vector3f& v, const Vector3f& direction, const MinMaxAABB& box, float& exitDistance)
{
    // Slab test: the ray's stay in the box is narrowed axis by axis. Starting entry at 0 rejects a
    // box that lies wholly behind the vertex.
    float entry = 0.0f;
    float exit = 1e30f;
    for (int axis = 2; axis >= 0; --axis)
    {
        const float d = -direction[axis];
        // A ray almost parallel to this slab never crosses its sides, so only the vertex position
        // decides, and the division by d is avoided.
        if (d > -1e-10f && d < 1e-10f)
        {
            if (!(box.m_Min[axis] <= v[axis] && v[axis] <= box.m_Max[axis]))
            {
                return false;
            }
            continue;
        }
        // For a box from 0 to 10, a vertex at 4 and a direction of -1, d is 1 and the distances
        // are -4 and 6, so the ray leaves after 6 units, at 10.
        float t1 = (box.m_Min[axis] - v[axis]) / d;
        float t2 = (box.m_Max[axis] - v[axis]) / d;
        if (t1 > t2)
        {
            std::swap(t1, t2);
        }
        entry = std::max(entry, t1);
        exit = std::min(exit, t2);
        if (!(entry <= exit))
        {
            return false;
        }
    }
    exitDistance = exit;
    return true;
}
} // namespace

void CollectClippedFrustumPoints(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                                 dynamic_array<Vector3f>& points)
{
    // The normals point into the box, so a positive distance means inside: with m_Min.y = 1, a
    // point at y = 3 has distance 2.
    const Plane planes[6] = {
        {0, 1, 0, -box.m_Min.y}, {0, -1, 0, box.m_Max.y}, {1, 0, 0, -box.m_Min.x},
        {-1, 0, 0, box.m_Max.x}, {0, 0, 1, -box.m_Min.z}, {0, 0, -1, box.m_Max.z},
    };
    // Each row goes round the outline of one face, since the clipper treats neighbouring entries
    // as edges.
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                     {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};

    PolygonBuffer buffers[2];
    for (const auto& face : kFaces)
    {
        const Vector3f quad[4] = {corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]};
        buffers[0].Add(quad, 4);
    }

    int current = 0;
    // The two buffers swap roles per plane: the faces left by one plane are the input of the next.
    for (int p = 0; p < 6; ++p)
    {
        const PolygonBuffer& in = buffers[current];
        PolygonBuffer& out = buffers[1 - current];
        out.vertexCount = 0;
        out.polygonCount = 0;
        Vector3f cap[kClipMaxVertices];
        // Reset per plane but shared by all its polygons, so the cap gathers every crossing on
        // this plane.
        uint8_t capCount = 0;
        const Vector3f* source = in.vertices;
        for (int i = 0; i < in.polygonCount; ++i)
        {
            const int count = in.counts[i];
            Vector3f clipped[kClipMaxVertices];
            uint8_t clippedCount = 0;
            if (ClipPolygonAgainstPlane(count, source, planes[p], clippedCount, clipped, kClipMaxVertices, capCount,
                                        cap, kClipMaxVertices))
            {
                // A polygon that no longer fits is dropped rather than written past the buffer.
                out.Add(clipped, clippedCount);
            }
            // Advances even when the polygon was clipped away, to stay in step with the counts.
            source += count;
        }
        // The cap closes the hole cut by this plane, so that later planes clip the new face too.
        // Without caps, a box wholly inside the frustum would lose every face and yield no points.
        // After the last plane no further clipping follows, and the crossings are already vertices
        // of the clipped faces.
        if (p < 5 && capCount > 0)
        {
            out.Add(cap, capCount);
        }
        current = 1 - current;
        // Nothing of the frustum is left, so the caller's array stays as it was.
        if (out.polygonCount == 0)
        {
            return;
        }
    }

    const PolygonBuffer& result = buffers[current];
    points.reserve(points.size() + 2 * static_cast<size_t>(result.vertexCount));
    for (int i = 0; i < result.vertexCount; ++i)
    {
        const Vector3f& v = result.vertices[i];
        points.push_back(v);
        float exit;
        // A vertex that rounding has put just outside the box can miss a slab; it is then added
        // without an extruded partner.
        if (ExtrudeToBoxBoundary(v, direction, box, exit))
        {
            points.push_back(v - direction * exit);
        }
    }
}
