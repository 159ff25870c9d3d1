#pragma once

// Tests between boxes, planes, spheres, rays and triangles. Whether touching counts differs between
// functions and is part of each contract. Pure functions: no state, no allocation, any thread.

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Ray.h"

#include <cstdint>

struct Matrix4x4f;
struct Quaternionf;

// Four planes regrouped by component, lane i holding plane i of the group.
struct PackedPlanes4
{
    float x[4];
    float y[4];
    float z[4];
    float d[4];
};

// Inclusive on both sides.
bool IsAABBInsideAABB(const AABB& inner, const AABB& outer);
// 0 inside or on the surface.
float SqrDistancePointAABB(const Vector3f& point, const AABB& box);
// Strict: boxes that only touch do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// Touching boxes intersect; `overlap`, when given, receives the common box.
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB* overlap = nullptr);
MinMaxAABB UnionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
// Strict: a sphere touching the box does not intersect it.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);

// A box reaching a plane exactly is inside it.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
bool IntersectAABBFrustum(const AABB& box, const Plane planes[6]);
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask);
bool TestPlanesAABB(const Plane* planes, int count, const AABB& box);
// Returns count rounded up to a multiple of 4 (0 for count < 1); `out` needs that many / 4 groups.
// The lanes past `count` get planes that never cull (zero normal, distance 0).
int PrepareOptimizedPlanes(const Plane* planes, int count, PackedPlanes4* out);
// Four planes per step: false when the box lies wholly behind one of the `count` planes, true for
// a count of 0. Reads (count + 3) / 4 whole groups, so the last group's unused lanes must never cull.
bool IntersectAABBPlaneSet(const AABB& box, const PackedPlanes4* planes, int count);
// IntersectAABBPlaneSet over boxes `first` to `first + count - 1`: writes, in order, the indices of
// the boxes that pass to `out` (room for `count`) and returns how many. The planes are loaded once
// for the whole run.
int64_t CollectAABBsInPlaneSet(const AABB* boxes, int64_t first, int64_t count, const PackedPlanes4* planes,
                               int planeCount, int32_t* out);
float PointDistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int count);

// Slab test; `entry` is negative when the origin is inside.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& entry, float& exit);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& entry);
// Stores the distance whenever the ray is not parallel, even when the plane is behind.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& distance);
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point);
// Two-sided; hits on the edges count.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& distance);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);
// The point against the x and y of a quad's four corners, given in order around it: inside by the
// even-odd rule, or on an edge.
bool QuadContainsPoint2D(const Vector3f quad[4], float x, float y);

AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix);
AABB TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
AABB InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// Transforms the eight corners (no perspective division) and bounds them.
AABB TransformAABBCorners(const AABB& box, const Matrix4x4f& matrix);

// Transform type bits of a local-to-world matrix.
enum TransformTypeBits
{
    kUniformScaleTransformBit = 1 << 0,
    kNonUniformScaleTransformBit = 1 << 1,
    kOddNegativeScaleTransformBit = 1 << 2,
};

// A box in an object's local space against a world-space sphere, without building the world box.
bool IntersectTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& localToWorld, int transformType,
                                    const Sphere& sphere);
