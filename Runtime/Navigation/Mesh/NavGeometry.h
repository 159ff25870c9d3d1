#pragma once

// Plain float geometry shared by the mesh, its queries, the crowd and carving. Points are three
// floats (x, y, z), y up; "2D" works in the xz plane and ignores y. Edge j of a polygon runs from
// vertex j to vertex j + 1; loops start with the closing edge.
#include <cmath>

namespace VorlaNav
{
inline bool isFiniteNonNegative(float value)
{
    return std::isfinite(value) && value >= 0.0f;
}

inline float distanceSq3D(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

inline float distance3D(const float* a, const float* b)
{
    return std::sqrt(distanceSq3D(a, b));
}

inline void copyPoint(float* out, const float* in)
{
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
}

inline void lerpPoint(float* out, const float* a, const float* b, float t)
{
    for (int k = 0; k < 3; ++k)
    {
        out[k] = a[k] + t * (b[k] - a[k]);
    }
}

// Nearest point of the solid triangle to p.
void nearestPointOnTriangle(const float* p, const float* a, const float* b, const float* c, float* out);

// Clips the xz segment p0-p1 by a convex polygon. The outputs are written in every case; an edge
// of -1 means the segment starts (entry) or ends (exit) inside.
bool clipSegmentByConvexPolygon(const float* p0, const float* p1, const float* verts, int count, float& entryT,
                                float& exitT, int& entryEdge, int& exitEdge);

float pointSegmentDistanceSq2D(const float* p, const float* a, const float* b, float& t);
float pointSegmentDistanceSq3D(const float* p, const float* a, const float* b, float& t);

// Height of the triangle under p; points within a small margin outside still answer.
bool triangleHeightAt(const float* p, const float* a, const float* b, const float* c, float& height);

// Points on an edge are inside; an empty polygon holds every point.
bool insideConvexPolygon(const float* p, const float* verts, int count);

// Crossing-number test, also filling per edge j the squared xz distance to it and its t.
bool insidePolygonWithEdgeDistances(const float* p, const float* verts, int count, float* edgeDistSq, float* edgeT);

// Separating axes in xz; polygons that only touch along an edge are apart.
bool convexPolygonsOverlap(const float* a, int countA, const float* b, int countB);

// axis is (x, z).
void projectOntoAxis(const float* axis, const float* verts, int count, float& min, float& max);

// Corner i takes +1 or -1 of each scaled axis from bits 0, 1 and 2 of i; out holds 8 points.
void boxCorners(const float* centre, const float* halfExtents, const float* axisX, const float* axisY,
                const float* axisZ, float* out);
} // namespace VorlaNav
