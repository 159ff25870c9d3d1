/*
 * Turns a capsule or box obstacle into a convex set of planes relative to a tile's centre. Both
 * shape builders compute points around the shape and pass them to BuildCarveHullPlanes, which
 * drops the height, takes the convex hull in x and z, simplifies it and widens it by the agent
 * radius. The widened outline gives the vertical planes, and the extent of the points along a
 * chosen up direction gives bottom and top. Edge normals are a quarter turn of the edge, so they
 * point outward only with the winding that ConvexHull2D produces.
 */
#include "Runtime/Navigation/Carving/CarveHull.h"

#include "Runtime/Navigation/Carving/CarveShape.h"

#include <algorithm>
#include <cmath>

namespace VorlaNav
{
namespace
{
// 1 / cos(22.5 degrees): the octagon then encloses the circle it samples.
constexpr float kOctagonScale = 1.0823922f;
constexpr float kHalfSqrt2 = 0.70710677f;
constexpr float kUprightCos = 0.9848077f; // cos 10 degrees

// Projects p onto the segment and clamps to its ends. A segment of zero length leaves t at 0, so
// the result is the distance to a.
float pointSegmentDistanceSq(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSq = dx * dx + dy * dy;
    float t = 0.0f;
    if (lengthSq > 0.0f)
    {
        t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSq, 0.0f, 1.0f);
    }
    const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey;
}

// A length near zero gives the zero vector, which avoids a division that would blow up on repeated
// points.
Vector2f normalisedOrZero(float x, float y)
{
    const float length = std::sqrt(x * x + y * y);
    if (length <= 1e-5f)
    {
        return {0.0f, 0.0f};
    }
    return {x / length, y / length};
}
} // namespace

CapsuleSize CapsuleRadiusAndHalfHeight(const Vector3f& extents)
{
    // Extents (0.5, 2, 0.5) give radius 0.5 and a straight half height of 1.5. When y is no larger
    // than the radius the straight part is 0 and the shape is a sphere.
    const float radius = std::max(extents.x, extents.z);
    return {radius, std::max(extents.y - radius, 0.0f)};
}

bool BuildCapsuleCarveHull(dynamic_array<Plane>& planes, const CarveShape& shape, const Vector3f& centre,
                           float walkableHeight, float walkableRadius)
{
    const Vector3f p = shape.position - centre;
    const CapsuleSize size = CapsuleRadiusAndHalfHeight(shape.extents);
    const float r = size.radius, h = size.halfHeight;
    // Radius and height of the ring at 45 degrees on each cap. Eight directions with four points
    // each and the two poles fill the 34 entries.
    const float q = r * kHalfSqrt2 * kOctagonScale;
    Vector3f points[34];
    int count = 0;
    for (int i = 0; i < 8; ++i)
    {
        const float angle = float(i) * 0.125f * 3.14159265f * 2.0f;
        const Vector3f d = std::cos(angle) * shape.xAxis + std::sin(angle) * shape.zAxis;
        points[count++] = p + (r * kOctagonScale) * d - h * shape.yAxis;
        points[count++] = p + (r * kOctagonScale) * d + h * shape.yAxis;
        points[count++] = p + q * d - (h + q) * shape.yAxis;
        points[count++] = p + q * d + (h + q) * shape.yAxis;
    }
    points[count++] = p - (h + r * kOctagonScale) * shape.yAxis;
    points[count++] = p + (h + r * kOctagonScale) * shape.yAxis;
    return BuildCarveHullPlanes(planes, shape, centre, {points, size_t(count)}, walkableHeight, walkableRadius);
}

bool BuildBoxCarveHull(dynamic_array<Plane>& planes, const CarveShape& shape, const Vector3f& centre,
                       float walkableHeight, float walkableRadius)
{
    const Vector3f p = shape.position - centre;
    const Vector3f& e = shape.extents;
    Vector3f corners[8];
    for (int i = 0; i < 8; ++i)
    {
        // The three low bits of i choose the sign along each axis, so 0 to 7 visits every corner
        // once.
        const float sx = (i & 1) ? e.x : -e.x;
        const float sy = (i & 2) ? e.y : -e.y;
        const float sz = (i & 4) ? e.z : -e.z;
        corners[i] = p + sx * shape.xAxis + sy * shape.yAxis + sz * shape.zAxis;
    }
    return BuildCarveHullPlanes(planes, shape, centre, corners, walkableHeight, walkableRadius);
}

void AppendOutlinePlanes(dynamic_array<Plane>& planes, std::span<const Vector2f> outline)
{
    for (size_t k = 0; k < outline.size(); ++k)
    {
        const Vector2f& a = outline[k];
        const Vector2f& b = outline[(k + 1) % outline.size()];
        const float dx = b.x - a.x, dz = b.y - a.y;
        const float length = std::sqrt(dx * dx + dz * dz);
        Vector3f normal;
        if (length > 1e-5f)
        {
            // For the edge from (0, 0) to (0, 1) the normal is (-1, 0, 0), and the interior lies
            // at positive x.
            normal = Vector3f(-dz / length, 0.0f, dx / length);
        }
        planes.push_back(Plane(normal, -(a.x * normal.x + a.y * normal.z)));
    }
}

bool BuildCarveHullPlanes(dynamic_array<Plane>& planes, const CarveShape& shape, const Vector3f& centre,
                          std::span<const Vector3f> points, float walkableHeight, float walkableRadius)
{
    InlineBuffer<Vector2f, 34> flat;
    for (const Vector3f& point : points)
    {
        flat.push_back(Vector2f(point.x, point.z));
    }
    InlineBuffer<Vector2f, 34> hull;
    ConvexHull2D(hull, flat);
    SimplifyHull2D(hull, 0.1f * walkableRadius);
    // Returns before anything is appended, so the caller's plane list is untouched on failure.
    if (hull.size() < 3)
    {
        return false;
    }
    // A corner gives at most two points, hence twice the hull's 34.
    InlineBuffer<Vector2f, 68> outline;
    OffsetHull2D(outline, hull, walkableRadius);
    if (outline.size() < 3)
    {
        return false;
    }
    AppendOutlinePlanes(planes, outline);

    // Each axis counts by how upright it is and by the size of the face it is the normal of.
    const Vector3f& e = shape.extents;
    // Multiplying each axis by its own y makes its share point upward even when the axis points
    // down. An unrotated shape gets (0, 1, 0).
    Vector3f up = shape.xAxis.y * shape.xAxis * std::max(e.y, e.z) + shape.yAxis.y * shape.yAxis * std::max(e.x, e.z) +
                  shape.zAxis.y * shape.zAxis * std::max(e.x, e.y);
    const float length = Magnitude(up);
    if (length > 1e-5f)
    {
        up = up / length;
    }
    if (SqrMagnitude(up) <= 1e-10f)
    {
        up = Vector3f(0.0f, 1.0f, 0.0f);
    }
    // The hull had at least three points, so points cannot be empty here.
    float lo = Dot(up, points[0]), hi = lo;
    for (const Vector3f& point : points)
    {
        lo = std::min(lo, Dot(up, point));
        hi = std::max(hi, Dot(up, point));
    }
    // The bottom is lowered by the agent height so that ground under a floating shape is cut too.
    planes.push_back(Plane(-up, lo - walkableHeight));
    planes.push_back(Plane(up, -hi));
    // When up leans ten degrees or more from the vertical, the slab between the two tilted planes
    // runs above and below the shape, so level planes from the world bounds cap it.
    if (std::fabs(up.y) <= kUprightCos)
    {
        planes.push_back(Plane(Vector3f(0.0f, -1.0f, 0.0f), shape.bounds.m_Min.y - centre.y - walkableHeight));
        planes.push_back(Plane(Vector3f(0.0f, 1.0f, 0.0f), -(shape.bounds.m_Max.y - centre.y)));
    }
    return true;
}

bool LessVector2fXY(const Vector2f& a, const Vector2f& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

void ConvexHull2D(GrowableBuffer<Vector2f>& out, std::span<const Vector2f> points)
{
    out.clear();
    // Without this return, sorted.size() - 1 below would wrap around.
    if (points.empty())
    {
        return;
    }
    InlineBuffer<Vector2f, 64> sorted;
    sorted.assign(points);
    std::sort(sorted.begin(), sorted.end(), LessVector2fXY);
    for (const Vector2f& p : sorted)
    {
        // Also removes the middle one of three points on a line, because the comparison includes
        // zero.
        while (out.size() >= 2 && cross2(out[out.size() - 2], out[out.size() - 1], p) <= 0.0f)
        {
            out.pop_back();
        }
        out.push_back(p);
    }
    // The second pass walks back from the last sorted point. This limit keeps it from popping
    // points of the first chain.
    const size_t lowerEnd = out.size() + 1;
    for (size_t i = sorted.size() - 1; i-- > 0;)
    {
        const Vector2f p = sorted[i];
        while (out.size() >= lowerEnd && cross2(out[out.size() - 2], out[out.size() - 1], p) <= 0.0f)
        {
            out.pop_back();
        }
        out.push_back(p);
    }
    out.pop_back(); // repeats the first point
}

void SimplifyHull2D(GrowableBuffer<Vector2f>& outline, float tolerance)
{
    const float toleranceSq = tolerance * tolerance;
    size_t i = 0;
    while (outline.size() >= 3 && i < outline.size())
    {
        const size_t n = outline.size();
        const Vector2f& prev = outline[(i + n - 1) % n];
        const Vector2f& next = outline[(i + 1) % n];
        if (pointSegmentDistanceSq(outline[i], prev, next) < toleranceSq)
        {
            // i stays put, because the next point has moved into this place and must be tested
            // against its new neighbours.
            outline.erase(i);
        }
        else
        {
            ++i;
        }
    }
}

void OffsetHull2D(GrowableBuffer<Vector2f>& out, std::span<const Vector2f> outline, float distance)
{
    out.clear();
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f& p = outline[i];
        const Vector2f& prev = outline[(i + n - 1) % n];
        const Vector2f& next = outline[(i + 1) % n];
        const Vector2f d0 = normalisedOrZero(p.x - prev.x, p.y - prev.y);
        const Vector2f d1 = normalisedOrZero(next.x - p.x, next.y - p.y);
        const Vector2f na(-d0.y, d0.x), nb(-d1.y, d1.x);
        const float dot = d0.x * d1.x + d0.y * d1.y;
        if (dot < -1e-4f)
        {
            // Both bevel points start from the corner pushed along the incoming edge, by a quarter
            // of the distance near a right angle and up to the full distance as the corner
            // sharpens.
            const float pull = (0.25f + 0.75f * std::fabs(dot)) * distance;
            const Vector2f a(p.x + d0.x * pull, p.y + d0.y * pull);
            out.push_back(Vector2f(a.x + distance * na.x, a.y + distance * na.y));
            out.push_back(Vector2f(a.x + distance * nb.x, a.y + distance * nb.y));
        }
        else
        {
            Vector2f m((na.x + nb.x) * 0.5f, (na.y + nb.y) * 0.5f);
            const float lengthSq = m.x * m.x + m.y * m.y;
            if (lengthSq > 0.0f)
            {
                // The mean normal is shorter than 1, and dividing by its squared length puts the
                // corner at the full distance from both edges. Normals (-1, 0) and (0, 1) average
                // to (-0.5, 0.5) and give (-1, 1).
                m = Vector2f(m.x / lengthSq, m.y / lengthSq);
            }
            out.push_back(Vector2f(p.x + distance * m.x, p.y + distance * m.y));
        }
    }
}
} // namespace VorlaNav
