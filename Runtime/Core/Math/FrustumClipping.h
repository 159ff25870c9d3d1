#pragma once

// Frustum corners, slices and bounding spheres, and convex polygon clipping. Working buffers are
// fixed and on the stack; only the caller's output array is allocated.

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Plane.h"

#include <cstdint>

struct Matrix4x4f;

// Corners in the order of the clip-space cube (-1,-1,-1), (1,-1,-1), (1,1,-1), (-1,1,-1), then the
// same at z = +1: 0-3 on the near face, corner i + 4 behind corner i. (0, 0, 0) where w is ~0.
void GetFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f corners[8]);
void GetFrustumSlice(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f slice[8]);
// Apex (the translation), then the four base corners at `distance` along column 2.
void GetPyramidCorners(const Matrix4x4f& matrix, float distance, float divisor, Vector3f points[5]);

// Clips a convex polygon; a vertex on the plane is inside. Crossing points are also appended to the
// cap buffer (capCount is shared across calls). Writing stops at either buffer's capacity (at most
// 255, the counts being bytes). True when at least one vertex remains.
bool ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t& outCount,
                             Vector3f* outVertices, int outCapacity, uint8_t& capCount, Vector3f* capVertices,
                             int capCapacity);

// Clips each polygon against the plane, projects the rest through the matrix and grows `box` (whose
// incoming values are kept); x and y end clamped to [-1, 1].
void CalculateClippedScreenBounds(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount,
                                  const Plane& plane, const Matrix4x4f& matrix, MinMaxAABB& box);

// Sphere around a frustum slice. Degenerate (coplanar) input falls back to the corners' enclosing sphere.
void CalculateFrustumBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius);
// The sphere through four points; coplanar points give a non-finite centre.
void CalculateSphereFrom4Points(const Vector3f points[4], Vector3f& center, float& radius);

// Appends the vertices of the frustum clipped to the box, each followed by its extrusion against
// `direction` to the box's boundary.
void CollectClippedFrustumPoints(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                                 dynamic_array<Vector3f>& points);
