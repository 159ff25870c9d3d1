/*
 * Implements the plane and triangle tests on raw float triples. The functions keep no state and
 * write only to their output arguments. The convex tests share one winding rule: a point is inside
 * an edge when the cross product of edge and offset is not negative, so the vertices must run the
 * matching way round. The distance functions share SegmentT for clamping, and the overlap test is
 * built on projectOntoAxis.
 */
#include "Runtime/Navigation/Mesh/NavGeometry.h"

#include <cmath>

namespace VorlaNav
{
namespace
{
inline float Dot3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline void Sub3(float* out, const float* a, const float* b)
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

// The projection's t over the squared length, in [0, 1]; 0 for a segment of no length.
inline float SegmentT(float projection, float lengthSq)
{
    const float t = lengthSq > 0.0f ? projection / lengthSq : 0.0f;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

inline void Mad3(float* out, const float* base, const float* dir, float s)
{
    out[0] = base[0] + dir[0] * s;
    out[1] = base[1] + dir[1] * s;
    out[2] = base[2] + dir[2] * s;
}
} // namespace

// Sorts p by the signs of dot products into one of seven regions (three corners, three edges, the
// face) and returns at the first that fits. An edge test relies on the corners at both its ends
// having been refused already, so the order of the tests matters.
void nearestPointOnTriangle(const float* p, const float* a, const float* b, const float* c, float* out)
{
    float ab[3], ac[3], ap[3], bp[3], cp[3];
    Sub3(ab, b, a);
    Sub3(ac, c, a);
    Sub3(ap, p, a);
    const float d1 = Dot3(ab, ap);
    const float d2 = Dot3(ac, ap);
    // p lies behind a along both edges that leave it, so no other point of the triangle is nearer.
    if (d1 <= 0.0f && d2 <= 0.0f)
    {
        out[0] = a[0], out[1] = a[1], out[2] = a[2];
        return;
    }
    Sub3(bp, p, b);
    const float d3 = Dot3(ab, bp);
    const float d4 = Dot3(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
    {
        out[0] = b[0], out[1] = b[1], out[2] = b[2];
        return;
    }
    // vc, vb and va are the unscaled barycentric weights of c, b and a. A weight at or below zero
    // puts p on or beyond the edge opposite that corner.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
    {
        // With a at x = 0, b at x = 4 and p at x = 1, d1 is 4 and d3 is -12, so the factor is 4 /
        // 16 = 0.25 and the result lies at x = 1.
        Mad3(out, a, ab, d1 / (d1 - d3));
        return;
    }
    Sub3(cp, p, c);
    const float d5 = Dot3(ab, cp);
    const float d6 = Dot3(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
    {
        out[0] = c[0], out[1] = c[1], out[2] = c[2];
        return;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
    {
        Mad3(out, a, ac, d2 / (d2 - d6));
        return;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        float bc[3];
        Sub3(bc, c, b);
        Mad3(out, b, bc, (d4 - d3) / ((d4 - d3) + (d5 - d6)));
        return;
    }
    // Only the face is left: scaling the three weights to a sum of 1 gives the foot of the
    // perpendicular from p.
    const float s = 1.0f / (va + vb + vc);
    const float v = vb * s;
    const float w = vc * s;
    out[0] = a[0] + ab[0] * v + ac[0] * w;
    out[1] = a[1] + ab[1] * v + ac[1] * w;
    out[2] = a[2] + ab[2] * v + ac[2] * w;
}

// Treats each edge as a half plane and narrows the interval [entryT, exitT] edge by edge. For a
// square from 0 to 2 and a segment from x = -1 to x = 3 through its middle, entry becomes 1 / 4
// and exit 3 / 4. After a false return the outputs hold whatever had been reached by then.
bool clipSegmentByConvexPolygon(const float* p0, const float* p1, const float* verts, int count, float& entryT,
                                float& exitT, int& entryEdge, int& exitEdge)
{
    entryT = 0.0f;
    exitT = 1.0f;
    entryEdge = -1;
    exitEdge = -1;
    const float dx = p1[0] - p0[0];
    const float dz = p1[2] - p0[2];
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        const float ex = vi[0] - vj[0];
        const float ez = vi[2] - vj[2];
        const float wx = p0[0] - vj[0];
        const float wz = p0[2] - vj[2];
        // Negative when p0 is outside this edge, the same sign rule as in insideConvexPolygon.
        const float numerator = ez * wx - ex * wz;
        const float denominator = dz * ex - dx * ez;
        // A segment parallel to the edge never crosses it, so p0's side decides for the whole
        // segment; this also keeps the division below away from zero.
        if (std::fabs(denominator) < 1e-8f)
        {
            if (numerator < 0.0f)
            {
                return false;
            }
            continue;
        }
        const float t = numerator / denominator;
        // A negative denominator means the segment heads inward across this edge, so it can only
        // raise the entry; otherwise it heads outward and can only lower the exit.
        if (denominator < 0.0f)
        {
            if (t > entryT)
            {
                entryT = t;
                entryEdge = j;
                if (entryT > exitT)
                {
                    return false;
                }
            }
        }
        else
        {
            if (t < exitT)
            {
                exitT = t;
                exitEdge = j;
                if (exitT < entryT)
                {
                    return false;
                }
            }
        }
    }
    return true;
}

// Past either end the clamped t makes the end point the nearest one. For a = (0, 0), b = (4, 0)
// and p = (6, 1) in xz, the projection 24 / 16 is cut to 1 and the result is 4 + 1 = 5.
float pointSegmentDistanceSq2D(const float* p, const float* a, const float* b, float& t)
{
    const float px = b[0] - a[0];
    const float pz = b[2] - a[2];
    const float dx = p[0] - a[0];
    const float dz = p[2] - a[2];
    const float d = px * px + pz * pz;
    t = px * dx + pz * dz;
    t = SegmentT(t, d);
    const float ox = a[0] + t * px - p[0];
    const float oz = a[2] + t * pz - p[2];
    return ox * ox + oz * oz;
}

float pointSegmentDistanceSq3D(const float* p, const float* a, const float* b, float& t)
{
    float ab[3], ap[3];
    Sub3(ab, b, a);
    Sub3(ap, p, a);
    const float d = Dot3(ab, ab);
    t = Dot3(ab, ap);
    t = SegmentT(t, d);
    float o[3];
    Mad3(o, a, ab, t);
    Sub3(o, o, p);
    return Dot3(o, o);
}

// Solves p = a + w * (b - a) + u * (c - a) in xz and applies the same weights to the heights. The
// margin of 1e-4 is on the weights, so its width in the world grows with the triangle.
bool triangleHeightAt(const float* p, const float* a, const float* b, const float* c, float& height)
{
    const float cax = c[0] - a[0], caz = c[2] - a[2];
    const float bax = b[0] - a[0], baz = b[2] - a[2];
    const float pax = p[0] - a[0], paz = p[2] - a[2];
    const float cc = cax * cax + caz * caz;
    const float cb = cax * bax + caz * baz;
    const float cp = cax * pax + caz * paz;
    const float bb = bax * bax + baz * baz;
    const float bp = bax * pax + baz * paz;
    const float s = 1.0f / (cc * bb - cb * cb);
    const float u = (bb * cp - cb * bp) * s;
    const float w = (cc * bp - cb * cp) * s;
    if (w >= -1e-4f && u >= -1e-4f && (u + w) <= 1.0001f)
    {
        height = a[1] + w * (b[1] - a[1]) + u * (c[1] - a[1]);
        return true;
    }
    return false;
}

bool insideConvexPolygon(const float* p, const float* verts, int count)
{
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        if ((vi[2] - vj[2]) * (p[0] - vj[0]) < (vi[0] - vj[0]) * (p[2] - vj[2]))
        {
            return false;
        }
    }
    return true;
}

// Casts a ray towards +x and flips the answer at each edge it crosses, so neither winding nor
// convexity matters. The distances are filled whether p is inside or not; both arrays need room
// for count values.
bool insidePolygonWithEdgeDistances(const float* p, const float* verts, int count, float* edgeDistSq, float* edgeT)
{
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // Comparing both ends with the same strict test counts a shared vertex once and skips
        // level edges, whose zero z difference would otherwise be the divisor.
        if (((vi[2] > p[2]) != (vj[2] > p[2])) && (p[0] < (vj[0] - vi[0]) * (p[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
        {
            inside = !inside;
        }
        edgeDistSq[j] = pointSegmentDistanceSq2D(p, vj, vi, edgeT[j]);
    }
    return inside;
}

void projectOntoAxis(const float* axis, const float* verts, int count, float& min, float& max)
{
    if (count <= 0)
    {
        min = max = 0.0f;
        return;
    }
    // The axis is not normalised, so the range is scaled by its length; compare only ranges taken
    // on the same axis.
    min = max = axis[0] * verts[0] + axis[1] * verts[2];
    for (int i = 1; i < count; ++i)
    {
        const float d = axis[0] * verts[i * 3] + axis[1] * verts[i * 3 + 2];
        if (d < min)
        {
            min = d;
        }
        if (d > max)
        {
            max = d;
        }
    }
}

namespace
{
// Uses the xz normal of each edge as an axis; one axis with a gap between the two ranges proves
// the polygons apart.
bool SeparatedOnEdgesOf(const float* edges, int edgeCount, const float* a, int countA, const float* b, int countB)
{
    for (int i = 0, j = edgeCount - 1; i < edgeCount; j = i++)
    {
        const float* vi = &edges[i * 3];
        const float* vj = &edges[j * 3];
        const float axis[2] = {vi[2] - vj[2], -(vi[0] - vj[0])};
        float minA, maxA, minB, maxB;
        projectOntoAxis(axis, a, countA, minA, maxA);
        projectOntoAxis(axis, b, countB, minB, maxB);
        // The 1e-4 makes mere contact count as a gap: for [0, 1] and [1, 2], 0.9999 < 1 holds.
        if (minA + 1e-4f > maxB || maxA - 1e-4f < minB)
        {
            return true;
        }
    }
    return false;
}
} // namespace

// Both edge sets have to be tried, since the only separating axis may belong to either polygon.
bool convexPolygonsOverlap(const float* a, int countA, const float* b, int countB)
{
    if (SeparatedOnEdgesOf(a, countA, a, countA, b, countB))
    {
        return false;
    }
    return !SeparatedOnEdgesOf(b, countB, a, countA, b, countB);
}

void boxCorners(const float* centre, const float* halfExtents, const float* axisX, const float* axisY,
                const float* axisZ, float* out)
{
    for (int i = 0; i < 8; ++i)
    {
        // For i = 5 bits 0 and 2 are set, which gives +x, -y, +z.
        const float sx = (i & 1) ? halfExtents[0] : -halfExtents[0];
        const float sy = (i & 2) ? halfExtents[1] : -halfExtents[1];
        const float sz = (i & 4) ? halfExtents[2] : -halfExtents[2];
        for (int k = 0; k < 3; ++k)
        {
            out[i * 3 + k] = centre[k] + sx * axisX[k] + sy * axisY[k] + sz * axisZ[k];
        }
    }
}
} // namespace VorlaNav
