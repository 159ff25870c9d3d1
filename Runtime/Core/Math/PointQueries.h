#pragma once

// Point-against-shape queries on triangles and segments. Pure functions: any thread.

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

// The weights (x, y, z) of a, b and c that give p, found in the plane of the two axes the triangle's
// normal leans on least; w is the reciprocal of the dropped normal component. A triangle of no area
// gives infinities or NaN.
Vector4f BarycentricCoordinates(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p);

// The point of the segment a-b nearest to p: an end point when p projects outside, a itself for a
// segment of (almost) no length.
Vector2f ClosestPointOnSegment2D(const Vector2f& p, const Vector2f& a, const Vector2f& b);

// The weights of a, b and c that give p (p taken into the triangle's plane as BarycentricCoordinates
// does); they sum to 1 for a triangle with area.
inline Vector3f TriangleBarycentric(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p)
{
    const Vector4f weights = BarycentricCoordinates(a, b, c, p);
    return Vector3f(weights.x, weights.y, weights.z);
}
