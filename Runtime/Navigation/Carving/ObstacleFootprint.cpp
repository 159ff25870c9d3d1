/*
 * Finds how deep an agent's disc, seen from above, sinks into a box or capsule within the height
 * band yMin to yMax. Boxes are sliced to loose points, wrapped into a convex outline and tested by
 * edge; capsules become a disc or a swept segment and need a single distance. The penetration
 * functions return 1 with the push-out distance in depth, or 0 with depth 0. No state is kept
 * between calls.
 */
#include "Runtime/Navigation/Carving/ObstacleFootprint.h"

#include "Runtime/Navigation/Carving/CarveHull.h"

#include <algorithm>
#include <cmath>

namespace VorlaNav
{
namespace
{
// The two corners of a pair differ in one index bit, so each edge runs along one box axis.
constexpr int kBoxEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                  {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

Vector2f closestOnSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const float dx = b.x - a.x, dz = b.y - a.y;
    const float lengthSq = dx * dx + dz * dz;
    if (lengthSq <= 0.0f)
    {
        return a;
    }
    const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dz) / lengthSq, 0.0f, 1.0f);
    return {a.x + t * dx, a.y + t * dz};
}

float distanceSq(const Vector2f& a, const Vector2f& b)
{
    const float dx = a.x - b.x, dz = a.y - b.y;
    return dx * dx + dz * dz;
}
} // namespace

// The points come out unordered and may repeat, so callers wrap them with ConvexHull2D. An upright
// box from y -1 to 1 in a band from 0 to 2 gives its four top corners and four crossings at y = 0,
// where t = 0.5.
void SliceBoxFootprint(GrowableBuffer<Vector2f>& out, std::span<const Vector3f> corners, float yMin, float yMax)
{
    out.clear();
    if (corners.size() != 8)
    {
        return;
    }
    for (const Vector3f& c : corners)
    {
        if (yMin < c.y && c.y < yMax)
        {
            out.push_back(Vector2f(c.x, c.z));
        }
    }
    for (const auto& edge : kBoxEdges)
    {
        Vector3f lo = corners[edge[0]], hi = corners[edge[1]];
        // With lo below hi the crossing test also rules out level edges, so the division by hi.y -
        // lo.y is never by zero.
        if (hi.y < lo.y)
        {
            std::swap(lo, hi);
        }
        for (const float y : {yMax, yMin})
        {
            if (lo.y < y && y < hi.y)
            {
                const float t = (y - lo.y) / (hi.y - lo.y);
                out.push_back(Vector2f(hi.x * t + lo.x * (1.0f - t), hi.z * t + lo.z * (1.0f - t)));
            }
        }
    }
}

int BuildBoxFootprintSegments(GrowableBuffer<float>& segments, GrowableBuffer<Vector2f>& outline,
                              std::span<const Vector3f> corners, float yMin, float yMax, float radius)
{
    segments.clear();
    BoxSlicePoints slice;
    SliceBoxFootprint(slice, corners, yMin, yMax);
    ConvexHull2D(outline, slice);
    if (outline.size() < 3)
    {
        outline.clear();
        return 0;
    }
    const size_t n = outline.size();
    for (size_t k = 0; k < n; ++k)
    {
        const Vector2f a = outline[k], b = outline[(k + 1) % n];
        const float dx = b.x - a.x, dz = b.y - a.y;
        const float length = std::sqrt(dx * dx + dz * dz);
        Vector2f normal;
        if (length > 1e-5f)
        {
            normal = Vector2f(-dz / length, dx / length);
        }
        // Each edge is shifted on its own, so neighbouring segments do not meet at the corners.
        // With radius 0.5 the edge (0, 0) to (0, 2) becomes (-0.5, 0, -0.5, 2).
        segments.push_back(a.x + radius * normal.x);
        segments.push_back(a.y + radius * normal.y);
        segments.push_back(b.x + radius * normal.x);
        segments.push_back(b.y + radius * normal.y);
    }
    return int(n);
}

int BoxFootprintPenetration(float& depth, std::span<const Vector3f> corners, const Vector3f& point, float radius,
                            float yMin, float yMax)
{
    BoxSlicePoints slice;
    SliceBoxFootprint(slice, corners, yMin, yMax);
    BoxFootprintOutline outline;
    ConvexHull2D(outline, slice);
    if (outline.size() > 2)
    {
        return ConvexFootprintPenetration(depth, outline, Vector2f(point.x, point.z), radius);
    }
    depth = 0.0f;
    return 0;
}

// Splits the outline into wedges around its mean, finds the one that holds the point and measures
// against that wedge's edge alone. With radius 0.5, a point 0.2 inside the edge has depth 0.7, one
// 0.3 outside has 0.2, and one 0.5 outside misses.
int ConvexFootprintPenetration(float& depth, std::span<const Vector2f> outline, const Vector2f& point, float radius)
{
    depth = 0.0f;
    const size_t n = outline.size();
    if (n == 0)
    {
        return 0;
    }
    Vector2f mean;
    for (const Vector2f& p : outline)
    {
        mean.x += p.x;
        mean.y += p.y;
    }
    mean = Vector2f(mean.x / float(n), mean.y / float(n));
    for (size_t k = 0; k < n; ++k)
    {
        const Vector2f& e = outline[(k + n - 1) % n];
        const Vector2f& g = outline[k];
        // Negated so that a NaN product skips the wedge; when no wedge matches the answer is 0.
        if (!(cross2(mean, e, point) >= 0.0f && cross2(mean, point, g) >= 0.0f))
        {
            continue;
        }
        const float d2 = distanceSq(point, closestOnSegment(point, e, g));
        if (cross2(e, g, point) > 0.0f)
        {
            depth = std::sqrt(d2) + radius;
            return 1;
        }
        if (d2 >= radius * radius)
        {
            return 0;
        }
        depth = radius - std::sqrt(d2);
        return 1;
    }
    return 0;
}

int SliceCapsuleFootprint(Vector2f points[2], float& radius, const Vector3f& centre, const Vector3f& extents,
                          const Vector3f& upAxis, float yMin, float yMax)
{
    const Vector3f axis = upAxis.y < 0.0f ? -upAxis : upAxis;
    const float a = axis.y;
    const CapsuleSize size = CapsuleRadiusAndHalfHeight(extents);
    const float r = size.radius, h = size.halfHeight;
    const Vector3f bottom = centre - h * axis, top = centre + h * axis;
    const float yb = bottom.y, yt = top.y;
    // Widens the cut where a leaning core crosses a band plane, and vanishes for an upright one.
    // With r = 0.5 and a = 0.6, s is 0.2; a core from y 0 to 2 cut at yMin = 1.2 then starts at t
    // = (1.2 - 0 - 0.2) / 2 = 0.5.
    const float s = r * (1.0f - a);
    const float span = yt - yb;
    // A zero span only arises with a > 0.99 or h = 0, where both ends coincide.
    auto lerp = [&](float t)
    {
        // Callers divide by span first, so a zero span arrives here as infinity or NaN and must be
        // dropped before the clamp.
        t = std::clamp(span > 0.0f ? t : 0.0f, 0.0f, 1.0f);
        return Vector2f(bottom.x * (1.0f - t) + top.x * t, bottom.z * (1.0f - t) + top.z * t);
    };
    auto flat = [](const Vector3f& v)
    {
        return Vector2f(v.x, v.z);
    };
    if (yb > yMax)
    {
        const float d = yb - yMax;
        if (d > r)
        {
            return 0;
        }
        points[0] = flat(bottom);
        // The band's plane cuts the round end d away from its centre: r = 0.5 and d = 0.3 leave a
        // radius of 0.4. d is at most r here, so the root is real.
        radius = std::sqrt(r * r - d * d);
        if (a > 0.99f)
        {
            return 1;
        }
        points[1] = yt - yMax < r ? flat(top) : lerp((s + d) / span);
        return 2;
    }
    if (yt < yMin)
    {
        const float d = yMin - yt;
        if (d > r)
        {
            return 0;
        }
        points[0] = flat(top);
        radius = std::sqrt(r * r - d * d);
        if (a > 0.99f)
        {
            return 1;
        }
        points[1] = yMin - yb < r ? flat(bottom) : lerp((yMin - yb - s) / span);
        return 2;
    }
    points[0] = yb >= yMin ? flat(bottom) : lerp((yMin - yb - s) / span);
    points[1] = yt <= yMax ? flat(top) : lerp((yMax - yb + s) / span);
    radius = r;
    return 2;
}

int CapsuleFootprintPenetration(float& depth, const Vector3f& centre, const Vector3f& extents, const Vector3f& upAxis,
                                const Vector3f& point, float radius, float yMin, float yMax)
{
    depth = 0.0f;
    Vector2f ends[2];
    float footprintRadius = 0.0f;
    const int kind = SliceCapsuleFootprint(ends, footprintRadius, centre, extents, upAxis, yMin, yMax);
    if (kind == 0)
    {
        return 0;
    }
    const Vector2f p(point.x, point.z);
    Vector2f nearest = ends[0];
    // ends[1] is written only for kind 2, so the kind must be tested first.
    if (kind == 2 && distanceSq(ends[0], ends[1]) > 1e-10f)
    {
        nearest = closestOnSegment(p, ends[0], ends[1]);
    }
    const float penetration = std::sqrt(distanceSq(p, nearest)) - footprintRadius - radius;
    // Touching counts as a hit with depth 0. A footprint radius of 0.4, an agent radius of 0.5 and
    // a distance of 0.7 give depth 0.2.
    if (penetration > 0.0f)
    {
        return 0;
    }
    depth = -penetration;
    return 1;
}

Vector3f BoxHalfExtents(const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    Vector3f out;
    for (int i = 0; i < 3; ++i)
    {
        out[i] = std::fabs(xAxis[i]) * extents.x + std::fabs(yAxis[i]) * extents.y + std::fabs(zAxis[i]) * extents.z;
    }
    return out;
}

// A capsule is round about yAxis, so the other two axes do not matter, and its end spheres add the
// radius on every world axis.
Vector3f CapsuleHalfExtents(const Vector3f& extents, const Vector3f&, const Vector3f& yAxis, const Vector3f&)
{
    const CapsuleSize size = CapsuleRadiusAndHalfHeight(extents);
    Vector3f out;
    for (int i = 0; i < 3; ++i)
    {
        out[i] = size.radius + size.halfHeight * std::fabs(yAxis[i]);
    }
    return out;
}
} // namespace VorlaNav
