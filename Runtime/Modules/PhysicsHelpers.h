#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

// Geometry routines the 3D physics module uses: the bounds and box prefilter of the raycast
// service's batched segment query, and the vertex weld applied before collision data is built.

// One segment of a batched query as the raycast service lays it out; the leading word is its own.
struct RaycastSegment
{
    uint32_t tag;
    Vector3f start;
    Vector3f end;
};

static_assert(sizeof(RaycastSegment) == 28, "seven 32-bit words");

// The box around every start and end point; the empty box for no segment.
MinMaxAABB GetSegmentListBounds(const dynamic_array<RaycastSegment>& segments);
// Whether the segment's own box overlaps any of the boxes (touching counts, NaN does not).
bool SegmentBoundsIntersectAnyAABB(const RaycastSegment& segment, const AABB* boxes, int boxCount);

// Merges positions equal in all three coordinates (float equality: +0 and -0 merge, NaN never
// does), keeping the order of first occurrence; `remap` receives every input vertex's welded index
// and the indices are rewritten through it. True when at least one vertex was merged. Refused with
// a report and all three lists left as they were for more than 65536 vertices or an index at or
// past the vertex count.
bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
