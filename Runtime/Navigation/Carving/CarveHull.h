#pragma once

// Carve shapes as convex plane sets in a tile's space, and the outline helpers beneath them. Outlines
// hold (x, z) in Vector2f and are wound so that cross2 > 0 at every corner; hull planes face outward
// (a point is inside when dot(normal, p) + distance <= 0), unlike the engine's inward frustum planes.
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Navigation/Carving/InlineBuffer.h"

#include <span>

namespace VorlaNav
{
struct CarveShape;

// Twice the signed area of (p, a, b) in the xz plane; positive at a corner of a wound outline.
inline float cross2(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    return (a.y - p.y) * (b.x - p.x) - (a.x - p.x) * (b.y - p.y);
}

inline float cross2(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    return (a.z - p.z) * (b.x - p.x) - (a.x - p.x) * (b.z - p.z);
}

struct CapsuleSize
{
    float radius;
    float halfHeight; // of the straight part
};

CapsuleSize CapsuleRadiusAndHalfHeight(const Vector3f& extents);

// Each appends the shape's planes relative to the tile centre and answers whether there were any;
// an outline that collapses below 3 points appends nothing.
bool BuildCapsuleCarveHull(dynamic_array<Plane>& planes, const CarveShape& shape, const Vector3f& centre,
                           float walkableHeight, float walkableRadius);
bool BuildBoxCarveHull(dynamic_array<Plane>& planes, const CarveShape& shape, const Vector3f& centre,
                       float walkableHeight, float walkableRadius);
// points are relative to the centre already.
bool BuildCarveHullPlanes(dynamic_array<Plane>& planes, const CarveShape& shape, const Vector3f& centre,
                          std::span<const Vector3f> points, float walkableHeight, float walkableRadius);

bool LessVector2fXY(const Vector2f& a, const Vector2f& b);

// Collinear and repeated points are dropped: one point gives an empty outline, two distinct ones 2.
void ConvexHull2D(GrowableBuffer<Vector2f>& out, std::span<const Vector2f> points);
void SimplifyHull2D(GrowableBuffer<Vector2f>& outline, float tolerance);
// Mitres each corner, or bevels it with two points when it is sharper than a right angle.
void OffsetHull2D(GrowableBuffer<Vector2f>& out, std::span<const Vector2f> outline, float distance);

// Outward vertical planes through the edges of an (x, z) outline; a near-zero edge gives the zero plane.
void AppendOutlinePlanes(dynamic_array<Plane>& planes, std::span<const Vector2f> outline);
} // namespace VorlaNav
