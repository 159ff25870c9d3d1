#pragma once

// Obstacle shapes cut to the height band an agent occupies and seen from above, for the crowd's
// steering and push-out. Footprints are (x, z) in Vector2f, wound like every outline (cross2 > 0).
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Carving/InlineBuffer.h"

#include <span>

namespace VorlaNav
{
// The usual box slice fits these without touching the heap; more points spill over.
using BoxSlicePoints = InlineBuffer<Vector2f, 12>;
using BoxFootprintOutline = InlineBuffer<Vector2f, 13>;

// corners are the box's 8 world corners, corner i on the + side of x, y, z for bits 0, 1, 2; any
// other count slices to nothing.
void SliceBoxFootprint(GrowableBuffer<Vector2f>& out, std::span<const Vector3f> corners, float yMin, float yMax);
// Each segment is an outline edge pushed out by radius, as (x0, z0, x1, z1); answers the outline
// point count, 0 when the slice has fewer than 3.
int BuildBoxFootprintSegments(GrowableBuffer<float>& segments, GrowableBuffer<Vector2f>& outline,
                              std::span<const Vector3f> corners, float yMin, float yMax, float radius);
int BoxFootprintPenetration(float& depth, std::span<const Vector3f> corners, const Vector3f& point, float radius,
                            float yMin, float yMax);
int ConvexFootprintPenetration(float& depth, std::span<const Vector2f> outline, const Vector2f& point, float radius);

// 0 no footprint, 1 a disc at points[0], 2 a segment points[0]-points[1] swept by the radius.
int SliceCapsuleFootprint(Vector2f points[2], float& radius, const Vector3f& centre, const Vector3f& extents,
                          const Vector3f& upAxis, float yMin, float yMax);
int CapsuleFootprintPenetration(float& depth, const Vector3f& centre, const Vector3f& extents, const Vector3f& upAxis,
                                const Vector3f& point, float radius, float yMin, float yMax);

// World half-extents; bounds are position +- these.
Vector3f BoxHalfExtents(const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
Vector3f CapsuleHalfExtents(const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                            const Vector3f& zAxis);
} // namespace VorlaNav
