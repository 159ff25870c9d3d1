/*
 * Supports 3D physics with a bounds pass and box prefilter for segment batches, and with an
 * in-place vertex weld. The prefilter compares boxes only, so a hit means the segment may cross a
 * box, not that it does. The weld checks its input before changing anything, finds equal positions
 * through a temporary hash table, compacts the vertices, and rewrites the indices last through the
 * finished remap.
 */
#include "Runtime/Modules/PhysicsHelpers.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
uint32_t WeldFloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Every sign bit lands in bit 31 of the sum (11 and 17 are odd), which is cleared: +0 and -0 hash alike.
uint32_t WeldBucket(const Vector3f& v, uint32_t mask)
{
    // The arithmetic is unsigned, so overflow simply wraps.
    uint32_t h = WeldFloatBits(v.x) + 11u * WeldFloatBits(v.y) - 17u * WeldFloatBits(v.z);
    h &= 0x7FFFFFFFu;
    // Folds high bits into the low ones the mask keeps. 1.0f is 0x3F800000, with 23 zero low bits;
    // under mask 7, (1, 0, 0) lands in bucket 6 instead of 0.
    return (h ^ (h >> 12) ^ (h >> 22)) & mask;
}

constexpr size_t kWeldMaxVertices = 65536; // remap entries are 16 bits
} // namespace

MinMaxAABB GetSegmentListBounds(const dynamic_array<RaycastSegment>& segments)
{
    MinMaxAABB bounds;
    for (const RaycastSegment& segment : segments)
    {
        bounds.Encapsulate(segment.start);
        bounds.Encapsulate(segment.end);
    }
    return bounds;
}

bool SegmentBoundsIntersectAnyAABB(const RaycastSegment& segment, const AABB* boxes, int boxCount)
{
    const Vector3f half = (segment.end - segment.start) * 0.5f;
    const Vector3f center = segment.start + half;
    // Half sizes must be non-negative whichever way the segment runs. On one axis, a segment from
    // 0 to 4 has centre 2 and extent 2; a box at 5 with extent 1 touches it, since 3 <= 2 + 1.
    const Vector3f extent(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z));
    for (int i = 0; i < boxCount; ++i)
    {
        const AABB& box = boxes[i];
        // Written so that a NaN anywhere makes the comparison false.
        if (std::fabs(center.x - box.m_Center.x) <= extent.x + box.m_Extent.x &&
            std::fabs(center.y - box.m_Center.y) <= extent.y + box.m_Extent.y &&
            std::fabs(center.z - box.m_Center.z) <= extent.z + box.m_Extent.z)
        {
            return true;
        }
    }
    return false;
}

bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    const size_t count = vertices.size();
    if (count > kWeldMaxVertices)
    {
        ErrorString("WeldVertices: more than 65536 vertices cannot be welded");
        return false;
    }
    // Checked before any list changes, because the final loop uses each index as a subscript into
    // remap.
    for (uint16_t index : indices)
    {
        if (index >= count)
        {
            ErrorString("WeldVertices: a triangle index is past the vertex list");
            return false;
        }
    }

    remap.resize_uninitialized(count);
    // Rounds up to a power of two so that bucketCount - 1 works as a bit mask: 5 vertices give 8
    // buckets and mask 7, none gives 1 bucket.
    size_t bucketCount = 1;
    while (bucketCount < count)
    {
        bucketCount <<= 1;
    }
    const uint32_t mask = static_cast<uint32_t>(bucketCount - 1);
    // Bucket heads, then one chain link per welded vertex; a link is written when its vertex joins.
    dynamic_array<int32_t> table(kMemTempAlloc);
    table.resize_uninitialized(bucketCount + count);
    int32_t* heads = table.data();
    int32_t* links = heads + bucketCount;
    std::fill(heads, heads + bucketCount, -1);

    Vector3f* v = vertices.data();
    int32_t welded = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // Compacting in place is sound because welded never exceeds i, so a write cannot reach a
        // vertex still to be read.
        const Vector3f p = v[i];
        const uint32_t bucket = WeldBucket(p, mask);
        int32_t found = -1;
        for (int32_t f = heads[bucket]; f != -1; f = links[f])
        {
            if (v[f].x == p.x && v[f].y == p.y && v[f].z == p.z)
            {
                found = f;
                break;
            }
        }
        if (found != -1)
        {
            remap[i] = static_cast<uint16_t>(found);
            continue;
        }
        // Positions A, B, A, C give remap 0, 1, 0, 2 and vertices A, B, C; an index of 3 later
        // becomes 2.
        remap[i] = static_cast<uint16_t>(welded);
        v[welded] = p;
        // Link to the old head before replacing it, or the rest of the chain is lost.
        links[welded] = heads[bucket];
        heads[bucket] = welded;
        ++welded;
    }

    // With nothing merged, remap is the identity, so the indices are already right. An empty
    // vertex list also ends here.
    if (static_cast<size_t>(welded) == count)
    {
        return false;
    }
    vertices.resize_uninitialized(static_cast<size_t>(welded));
    for (uint16_t& index : indices)
    {
        index = remap[index];
    }
    return true;
}
