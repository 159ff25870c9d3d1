/*
 * Answers geometric queries on boxes, planes, spheres, rays, triangles and quads, and moves boxes
 * between coordinate spaces. Boxes come as centre and extent or as two corners, and the plane
 * tests treat the positive side of a plane as inside. Plane culling has a scalar form and a form
 * packed in groups of four: PrepareOptimizedPlanes must fill the groups before
 * IntersectAABBPlaneSet or CollectAABBsInPlaneSet reads them. The sphere tests build on
 * SqrDistancePointAABB, and a transformed box is either tested in its own space or through its
 * face normals. Whether touching counts as a hit differs from test to test, so check the
 * comparison before swapping one for another.
 */
#include "Runtime/Core/Math/Intersection.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Points on a face count as inside. The negated comparison makes a NaN coordinate return false.
bool AABB::Contains(const Vector3f& point) const
{
    const Vector3f min = GetMin();
    const Vector3f max = GetMax();
    for (int i = 0; i < 3; ++i)
    {
        if (!(point[i] >= min[i] && point[i] <= max[i]))
        {
            return false;
        }
    }
    return true;
}

// Works on the corners and converts back, since growing one side of a centre and extent box moves
// both values.
void AABB::Encapsulate(const Vector3f& point)
{
    SetMinMax(Min(GetMin(), point), Max(GetMax(), point));
}

void AABB::GetCorners(Vector3f corners[8]) const
{
    const Vector3f min = GetMin();
    const Vector3f max = GetMax();
    for (int i = 0; i < 8; ++i)
    {
        // Bits 0, 1 and 2 of the index choose the maximum of x, y and z: corner 5 is (max.x,
        // min.y, max.z). MinMaxAABB::GetCorners numbers its corners differently.
        corners[i] = Vector3f((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    }
}

Vector3f AABB::ClosestPoint(const Vector3f& point, float& sqrDistance) const
{
    sqrDistance = SqrDistancePointAABB(point, *this);
    if (sqrDistance == 0.0f)
    {
        // Inside or on the surface the point itself is returned, which avoids rounding from
        // subtracting and re-adding the centre.
        return point;
    }
    Vector3f offset = point - m_Center;
    for (int i = 0; i < 3; ++i)
    {
        // Clamping the offset per axis lands on the nearest face, edge or corner. It needs extents
        // that are not negative, as std::clamp requires low <= high.
        offset[i] = std::clamp(offset[i], -m_Extent[i], m_Extent[i]);
    }
    return m_Center + offset;
}

bool MinMaxAABB::IsEmpty() const
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    // One corner with all three components at its inverted infinity is enough; a box with just one
    // or two such components is not empty.
    return (m_Min.x == inf && m_Min.y == inf && m_Min.z == inf) ||
           (m_Max.x == -inf && m_Max.y == -inf && m_Max.z == -inf);
}

void MinMaxAABB::GetCorners(Vector3f c[8]) const
{
    const Vector3f& a = m_Min;
    const Vector3f& b = m_Max;
    // Walks round the face at minimum z, then round the one at maximum z in the same order, so
    // c[i] and c[i + 4] share an edge along z.
    c[0] = {a.x, a.y, a.z};
    c[1] = {b.x, a.y, a.z};
    c[2] = {b.x, b.y, a.z};
    c[3] = {a.x, b.y, a.z};
    c[4] = {a.x, a.y, b.z};
    c[5] = {b.x, a.y, b.z};
    c[6] = {b.x, b.y, b.z};
    c[7] = {a.x, b.y, b.z};
}

bool IsAABBInsideAABB(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    for (int i = 0; i < 3; ++i)
    {
        // Shared faces are allowed, so a box is inside itself; a NaN bound gives false.
        if (!(innerMax[i] <= outerMax[i] && innerMin[i] >= outerMin[i]))
        {
            return false;
        }
    }
    return true;
}

// Sums the squared overshoot per axis; an axis within the box's range adds nothing. For a box from
// 0 to 1 on all axes and the point (3, 0.5, -1) the result is 4 + 0 + 1 = 5.
float SqrDistancePointAABB(const Vector3f& point, const AABB& box)
{
    const Vector3f min = box.GetMin();
    const Vector3f max = box.GetMax();
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        if (point[i] < min[i])
        {
            const float d = min[i] - point[i];
            sum += d * d;
        }
        else if (point[i] > max[i])
        {
            const float d = point[i] - max[i];
            sum += d * d;
        }
    }
    return sum;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        // The strict comparison means touching boxes do not intersect: centres 2 apart with
        // extents of 1 give 2 < 2. IntersectAABBAABBInclusive accepts that case.
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
        {
            return false;
        }
    }
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
        {
            return false;
        }
    }
    return true;
}

// Touching boxes intersect here, and the overlap may then have zero thickness. The overlap is
// written only on a hit, and passing nullptr skips it.
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB* overlap)
{
    for (int i = 0; i < 3; ++i)
    {
        if (a.m_Min[i] > b.m_Max[i] || a.m_Max[i] < b.m_Min[i])
        {
            return false;
        }
    }
    if (overlap != nullptr)
    {
        overlap->m_Min = Max(a.m_Min, b.m_Min);
        overlap->m_Max = Min(a.m_Max, b.m_Max);
    }
    return true;
}

// Empty inputs are left out, so their infinite corners never enter the result; with both empty,
// the default-constructed box is returned.
MinMaxAABB UnionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    MinMaxAABB result;
    if (!a.IsEmpty())
    {
        result = a;
    }
    if (!b.IsEmpty())
    {
        result.Encapsulate(b);
    }
    return result;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    // Strict, so a sphere that just touches the box misses, and a sphere of radius 0 misses even
    // when its centre is inside.
    return SqrDistancePointAABB(sphere.center, box) < sphere.radius * sphere.radius;
}

namespace
{
// The reach is the extent projected on the normal, so distance plus reach belongs to the corner
// farthest along it. If that corner is behind the plane, the whole box is. With normal (1, 0, 0),
// plane distance 0 and extent 1, a centre at x = -2 gives -1 and is outside, while x = -1 gives 0
// and is not. Only the sign matters, so the normal need not have unit length.
bool IsOutsidePlane(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    const float reach =
        std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
    return plane.GetDistanceToPoint(box.m_Center) + reach < 0.0f;
}
} // namespace

// Rejects a box that lies wholly behind a single plane. A box outside the volume near an edge, but
// not wholly behind any one plane, still returns true, so the test is conservative. With no planes
// the result is true.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (IsOutsidePlane(box, planes[i]))
        {
            return false;
        }
    }
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlanes(box, planes, 6);
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    // Bit i selects planes[i]. The loop ends once no bits remain, so planes past the highest set
    // bit are not read.
    for (int i = 0; mask != 0; ++i, mask >>= 1)
    {
        if ((mask & 1u) != 0 && IsOutsidePlane(box, planes[i]))
        {
            return false;
        }
    }
    return true;
}

bool TestPlanesAABB(const Plane* planes, int count, const AABB& box)
{
    if (count > 32)
    {
        // A 32-bit mask cannot name more planes than this, so larger sets take the unmasked loop.
        return IntersectAABBPlanes(box, planes, count);
    }
    if (count <= 0)
    {
        return true;
    }
    // Shifting a 32-bit value by 32 is undefined, hence the separate case. Six planes give (1 <<
    // 6) - 1 = 63, six set bits.
    const uint32_t mask = count == 32 ? 0xFFFFFFFFu : (1u << count) - 1u;
    return IntersectAABBPlanesMasked(box, planes, mask);
}

// Transposes planes into groups of four and returns the count rounded up to a multiple of four.
// The caller provides (count + 3) / 4 groups in out: 6 planes fill two groups and return 8.
int PrepareOptimizedPlanes(const Plane* planes, int count, PackedPlanes4* out)
{
    if (count < 1)
    {
        return 0;
    }
    const int rounded = (count + 3) & ~3;
    for (int i = 0; i < rounded; ++i)
    {
        // A zero plane pads the last group: distance plus reach is then 0 for a finite box, which
        // is not below 0, so the padding never rejects.
        const Plane p = i < count ? planes[i] : Plane(0.0f, 0.0f, 0.0f, 0.0f);
        PackedPlanes4& group = out[i / 4];
        group.x[i % 4] = p.normal.x;
        group.y[i % 4] = p.normal.y;
        group.z[i % 4] = p.normal.z;
        group.d[i % 4] = p.distance;
    }
    return rounded;
}

bool IntersectAABBPlaneSet(const AABB& box, const PackedPlanes4* planes, int count)
{
    // The original and the rounded count give the same number of groups. Lanes past the count are
    // tested too, so they must hold the padding planes.
    const int groups = count > 0 ? (count + 3) / 4 : 0;
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
#if defined(__SSE2__)
    const __m128 cx = _mm_set1_ps(c.x);
    const __m128 cy = _mm_set1_ps(c.y);
    const __m128 cz = _mm_set1_ps(c.z);
    const __m128 ex = _mm_set1_ps(e.x);
    const __m128 ey = _mm_set1_ps(e.y);
    const __m128 ez = _mm_set1_ps(e.z);
    // Clearing the sign bit gives the absolute normal components.
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 zero = _mm_setzero_ps();
    for (int g = 0; g < groups; ++g)
    {
        const PackedPlanes4& p = planes[g];
        const __m128 nx = _mm_loadu_ps(p.x);
        const __m128 ny = _mm_loadu_ps(p.y);
        const __m128 nz = _mm_loadu_ps(p.z);
        // Four plane distances at once, one per lane. IsBoxOutsidePlaneGroup repeats this grouping
        // of the additions, so a change here has to be made there as well.
        const __m128 distance = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, cx), _mm_mul_ps(ny, cy)),
                                           _mm_add_ps(_mm_mul_ps(nz, cz), _mm_loadu_ps(p.d)));
        const __m128 reach =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_and_ps(nx, absMask), ex), _mm_mul_ps(_mm_and_ps(ny, absMask), ey)),
                       _mm_mul_ps(_mm_and_ps(nz, absMask), ez));
        // One set lane means the box is wholly behind that plane, which settles the answer without
        // the remaining groups.
        if (_mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(distance, reach), zero)) != 0)
        {
            return false;
        }
    }
#else
    for (int g = 0; g < groups; ++g)
    {
        const PackedPlanes4& p = planes[g];
        bool outside = false;
        for (int lane = 0; lane < 4; ++lane)
        {
            const float distance = p.x[lane] * c.x + p.y[lane] * c.y + p.z[lane] * c.z + p.d[lane];
            const float reach = std::fabs(p.x[lane]) * e.x + std::fabs(p.y[lane]) * e.y + std::fabs(p.z[lane]) * e.z;
            // Gathers all four lanes before branching, matching the one decision per group of the
            // vector path.
            outside |= distance + reach < 0.0f;
        }
        if (outside)
        {
            return false;
        }
    }
#endif
    return true;
}

namespace
{
#if defined(__SSE2__)
// One group of four planes held in registers for a run of boxes, with the absolute normal
// components worked out once instead of per box.
struct LoadedPlaneGroup
{
    __m128 x, y, z, d, absX, absY, absZ;
};

// The loads are unaligned, so PackedPlanes4 needs no 16-byte alignment for this.
LoadedPlaneGroup LoadPlaneGroup(const PackedPlanes4& planes)
{
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    LoadedPlaneGroup group;
    group.x = _mm_loadu_ps(planes.x);
    group.y = _mm_loadu_ps(planes.y);
    group.z = _mm_loadu_ps(planes.z);
    group.d = _mm_loadu_ps(planes.d);
    group.absX = _mm_and_ps(group.x, absMask);
    group.absY = _mm_and_ps(group.y, absMask);
    group.absZ = _mm_and_ps(group.z, absMask);
    return group;
}

// The same sums in the same order as IntersectAABBPlaneSet, so both give the same answer.
inline bool IsBoxOutsidePlaneGroup(const LoadedPlaneGroup& g, __m128 cx, __m128 cy, __m128 cz, __m128 ex, __m128 ey,
                                   __m128 ez)
{
    const __m128 distance =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(g.x, cx), _mm_mul_ps(g.y, cy)), _mm_add_ps(_mm_mul_ps(g.z, cz), g.d));
    const __m128 reach = _mm_add_ps(_mm_add_ps(_mm_mul_ps(g.absX, ex), _mm_mul_ps(g.absY, ey)), _mm_mul_ps(g.absZ, ez));
    return _mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(distance, reach), _mm_setzero_ps())) != 0;
}

// The collector below reads a box as six consecutive floats starting at m_Center.x, so padding or
// an extra member would make it load wrong values.
static_assert(sizeof(AABB) == 6 * sizeof(float), "a box is its centre and extent, six packed floats");

// Writes the indices of the boxes that no plane rejects, in ascending order, and returns how many.
// The indices count from the start of boxes, not from first, and must fit in 32 bits; out needs
// room for count entries. Having Groups as a template argument fixes the length of the inner loop
// at compile time.
template <int Groups>
int64_t CollectAABBsInPlaneGroups(const AABB* boxes, int64_t first, int64_t count, const PackedPlanes4* planes,
                                  int32_t* out)
{
    LoadedPlaneGroup groups[Groups];
    for (int g = 0; g < Groups; ++g)
    {
        groups[g] = LoadPlaneGroup(planes[g]);
    }
    int64_t written = 0;
    for (int64_t i = first; i < first + count; ++i)
    {
        // Two loads cover the six floats: (cx, cy, cz, ex) and (cz, ex, ey, ez).
        const float* box = &boxes[i].m_Center.x;
        const __m128 low = _mm_loadu_ps(box);
        // Starting at the third float makes the load end on the box's sixth, so the last box of
        // the array is not read past its end.
        const __m128 high = _mm_loadu_ps(box + 2);
        const __m128 cx = _mm_shuffle_ps(low, low, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 cy = _mm_shuffle_ps(low, low, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 cz = _mm_shuffle_ps(low, low, _MM_SHUFFLE(2, 2, 2, 2));
        const __m128 ex = _mm_shuffle_ps(low, low, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128 ey = _mm_shuffle_ps(high, high, _MM_SHUFFLE(2, 2, 2, 2));
        const __m128 ez = _mm_shuffle_ps(high, high, _MM_SHUFFLE(3, 3, 3, 3));
        bool outside = false;
        // Stops at the first group that rejects the box.
        for (int g = 0; g < Groups && !outside; ++g)
        {
            outside = IsBoxOutsidePlaneGroup(groups[g], cx, cy, cz, ex, ey, ez);
        }
        if (!outside)
        {
            out[written++] = int32_t(i);
        }
    }
    return written;
}
#endif
} // namespace

// Up to twelve planes go to a loop specialised for one, two or three groups, where the planes stay
// loaded across boxes. Zero groups or more than three fall through to the general loop, which
// accepts the same boxes. Without planes every index in the range is written.
int64_t CollectAABBsInPlaneSet(const AABB* boxes, int64_t first, int64_t count, const PackedPlanes4* planes,
                               int planeCount, int32_t* out)
{
    const int groups = planeCount > 0 ? (planeCount + 3) / 4 : 0;
#if defined(__SSE2__)
    switch (groups)
    {
        case 1:
            return CollectAABBsInPlaneGroups<1>(boxes, first, count, planes, out);
        case 2:
            return CollectAABBsInPlaneGroups<2>(boxes, first, count, planes, out);
        case 3:
            return CollectAABBsInPlaneGroups<3>(boxes, first, count, planes, out);
        default:
            break;
    }
#endif
    int64_t written = 0;
    for (int64_t i = first; i < first + count; ++i)
    {
        if (IntersectAABBPlaneSet(boxes[i], planes, planeCount))
        {
            out[written++] = int32_t(i);
        }
    }
    return written;
}

// Looks at the planes the point is behind and returns the smallest of those distances as a
// positive number, or 0 if it is behind none. Signed distances of -3 and -1 give 1. The result is
// a true length only for unit normals.
float PointDistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int count)
{
    float closest = -std::numeric_limits<float>::infinity();
    bool anyOutside = false;
    for (int i = 0; i < count; ++i)
    {
        const float d = planes[i].GetDistanceToPoint(point);
        if (d < 0.0f && d > closest)
        {
            closest = d;
            anyOutside = true;
        }
    }
    return anyOutside ? -closest : 0.0f;
}

// Slab test: intersects the ray's parameter ranges between the three pairs of faces. From the
// origin along +x, a box centred at x = 5 with extent 1 gives entry 4 and exit 6. A negative entry
// with a hit means the ray starts inside the box. Both values are in units of the direction's
// length and are written only on a hit.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outEntry, float& outExit)
{
    const Vector3f d = box.m_Center - ray.origin;
    float entry = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i)
    {
        const float r = 1.0f / ray.direction[i];
        const float t1 = r * (d[i] + box.m_Extent[i]);
        const float t2 = r * (d[i] - box.m_Extent[i]);
        // A parallel axis whose slab contains the origin gives t1 = +inf and t2 = -inf; one at the
        // slab's edge gives 0 * inf = NaN, which the comparisons below skip like an unbounded slab.
        const float lo = std::min(t1, t2);
        const float hi = std::max(t1, t2);
        if (lo > entry)
        {
            entry = lo;
        }
        if (hi < exit)
        {
            exit = hi;
        }
        // Entry only grows and exit only shrinks, so a failure here is final. A negative exit
        // means the box lies behind the origin.
        if (entry > exit || exit < 0.0f)
        {
            return false;
        }
    }
    outEntry = entry;
    outExit = exit;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& entry)
{
    float exit;
    return IntersectRayAABB(ray, box, entry, exit);
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& distance)
{
    const float denominator = Dot(ray.direction, plane.normal);
    // Rejects rays nearly parallel to the plane before the division; the negated comparison
    // rejects NaN too. The limit applies to the raw dot product, so it scales with the lengths of
    // direction and normal.
    if (!(std::fabs(denominator) > 1e-6f))
    {
        return false;
    }
    distance = (-Dot(plane.normal, ray.origin) - plane.distance) / denominator;
    // A plane behind the origin, or one passing through it, returns false although distance has
    // already been written.
    return distance > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point)
{
    const Vector3f ab = b - a;
    const float denominator = Dot(ab, plane.normal);
    if (!(std::fabs(denominator) > 1e-6f))
    {
        return false;
    }
    // As ab is not normalised, t is the fraction of the way from a to b, and both end points count
    // as hits. The output point stays untouched on a miss.
    const float t = (-Dot(plane.normal, a) - plane.distance) / denominator;
    if (!(t >= 0.0f && t <= 1.0f))
    {
        return false;
    }
    point = a + ab * t;
    return true;
}

// Möller-Trumbore test: solves for the barycentric weights u and v and the distance without
// computing the plane first. For a = (0,0,0), b = (1,0,0), c = (0,1,0) and a ray from (0.25, 0.25,
// -1) along +z, det is -1, u and v are 0.25 and the distance is 1. On a miss the distance is left
// as it was.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& distance)
{
    const Vector3f e1 = b - a;
    const Vector3f e2 = c - a;
    const Vector3f p = Cross(ray.direction, e2);
    const float det = Dot(e1, p);
    // The determinant is near zero when the ray runs along the triangle's plane or the triangle
    // has no area. Taking its absolute value accepts hits from both sides.
    if (!(std::fabs(det) >= 1e-6f))
    {
        return false;
    }
    const float inv = 1.0f / det;
    const Vector3f t = ray.origin - a;
    const float u = Dot(t, p) * inv;
    if (!(u >= 0.0f && u <= 1.0f))
    {
        return false;
    }
    const Vector3f q = Cross(t, e1);
    const float v = Dot(ray.direction, q) * inv;
    // With u already in range, these two checks complete the triangle; points on its edges count
    // as hits.
    if (!(v >= 0.0f && u + v <= 1.0f))
    {
        return false;
    }
    const float hit = Dot(e2, q) * inv;
    if (!(hit >= 0.0f))
    {
        return false;
    }
    distance = hit;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float distance;
    return IntersectRayTriangle(ray, a, b, c, distance);
}

namespace
{
// Projects the point on the segment and clamps to its ends, ignoring z. A segment of zero length
// uses t = 0, the distance to a, instead of dividing by zero.
float DistanceToSegment2D(float px, float py, const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    float t = lengthSquared > 0.0f ? ((px - a.x) * dx + (py - a.y) * dy) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = a.x + t * dx - px;
    const float ey = a.y + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}
} // namespace

bool QuadContainsPoint2D(const Vector3f quad[4], float x, float y)
{
    // Outside the corners' bounds the point is neither inside nor on an edge; most points of a
    // raycast over many rectangles end here, before the edge walks.
    const float minX = std::min(std::min(quad[0].x, quad[1].x), std::min(quad[2].x, quad[3].x));
    const float maxX = std::max(std::max(quad[0].x, quad[1].x), std::max(quad[2].x, quad[3].x));
    const float minY = std::min(std::min(quad[0].y, quad[1].y), std::min(quad[2].y, quad[3].y));
    const float maxY = std::max(std::max(quad[0].y, quad[1].y), std::max(quad[2].y, quad[3].y));
    if (x < minX || x > maxX || y < minY || y > maxY)
    {
        return false;
    }
    bool inside = false;
    // j trails i by one, starting with the closing edge from corner 3 to corner 0, so the corners
    // must be in order around the outline.
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        const float xi = quad[i].x;
        const float yi = quad[i].y;
        const float xj = quad[j].x;
        const float yj = quad[j].y;
        // Counts edges crossed by a line running towards +x; an odd count is inside. The first
        // condition holds only when yi and yj differ, so the division that follows it cannot be by
        // zero.
        if ((y < yi) != (y < yj) && x < xi + (y - yi) * (xj - xi) / (yj - yi))
        {
            inside = !inside;
        }
    }
    if (inside)
    {
        return true;
    }
    // The crossing test leaves out some boundary points: on the unit square, (1, 0.5) fails x < 1
    // at the right edge. An exact distance of 0 to an edge brings these back in.
    float distance = std::numeric_limits<float>::infinity();
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        distance = std::min(distance, DistanceToSegment2D(x, y, quad[j], quad[i]));
    }
    return distance == 0.0f;
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // The cross product's length is the area of the parallelogram on both edges; a degenerate
    // triangle gives 0.
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

namespace
{
Vector3f RotateExtents(const Matrix3x3f& m, const Vector3f& extents)
{
    Vector3f result;
    for (int i = 0; i < 3; ++i)
    {
        result[i] = std::fabs(m.Get(i, 0) * extents.x) + std::fabs(m.Get(i, 1) * extents.y) +
                    std::fabs(m.Get(i, 2) * extents.z);
    }
    return result;
}
} // namespace

// The centre moves by the full matrix, the extents by its 3x3 part, as a translation must not
// change the size. The result encloses the transformed box and is usually larger than it.
AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix)
{
    Matrix3x3f m;
    m.SetFromMatrix4x4(matrix);
    return AABB(matrix.MultiplyPoint3(box.m_Center), RotateExtents(m, box.m_Extent));
}

AABB TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(rotation, r);
    return AABB(r.MultiplyVector3(box.m_Center) + position, RotateExtents(r, box.m_Extent));
}

AABB InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix3x3f r;
    // The conjugate is the inverse only for a unit quaternion, so the rotation must be normalised.
    QuaternionToMatrix3x3(Conjugate(rotation), r);
    // The position is subtracted before rotating, the reverse of the order in
    // TransformAABBByPositionRotation. Applying one after the other does not restore the box in
    // general, because both enclose the rotated extents.
    return AABB(r.MultiplyVector3(box.m_Center - position), RotateExtents(r, box.m_Extent));
}

// Bounds the eight transformed corners, and relies on a default-constructed MinMaxAABB being empty
// so that the first corner sets both bounds.
AABB TransformAABBCorners(const AABB& box, const Matrix4x4f& matrix)
{
    Vector3f corners[8];
    box.GetCorners(corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
    {
        bounds.Encapsulate(matrix.MultiplyPoint3(corner));
    }
    return bounds.ToAABB();
}

// Without the non-uniform scale bit the sphere is brought into the box's space, where one
// point-to-box distance decides. Otherwise its shape there would no longer be a sphere, so the
// test stays in world space and measures how far the centre lies beyond each pair of box faces.
bool IntersectTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& m, int transformType, const Sphere& sphere)
{
    if ((transformType & kNonUniformScaleTransformBit) == 0)
    {
        // With uniform scale one axis length stands for all three; type 0 skips the square root
        // and uses 1.
        const float s = transformType != 0 ? Magnitude(m.GetAxis(0)) : 1.0f;
        const float l = 1.0f / s;
        const Vector3f offset = sphere.center - m.GetPosition();
        // Mᵀ · offset, scaled by l² to undo the uniform scale.
        const Vector3f local(Dot(m.GetAxis(0), offset), Dot(m.GetAxis(1), offset), Dot(m.GetAxis(2), offset));
        const float localRadius = sphere.radius * l;
        // With a scale of 2, an offset of 4 along an axis gives a dot product of 8, times 1/4 is 2
        // local units, and a radius of 1 becomes 0.5.
        return SqrDistancePointAABB(local * (l * l), localBox) < localRadius * localRadius;
    }

    const Vector3f worldCenter = m.MultiplyPoint3(localBox.m_Center);
    const Vector3f d = sphere.center - worldCenter;
    const float radius2 = sphere.radius * sphere.radius;
    // A box centre inside the sphere is already an overlap, so the axis work can be skipped.
    if (SqrMagnitude(d) < radius2)
    {
        return true;
    }

    Vector3f axes[3];
    float lengths[3];
    for (int i = 0; i < 3; ++i)
    {
        axes[i] = m.GetAxis(i);
        lengths[i] = Magnitude(axes[i]);
        // An axis scaled to zero keeps its zero vector instead of being divided by 0.
        if (lengths[i] > 0.0f)
        {
            axes[i] = axes[i] / lengths[i];
        }
    }
    float skew = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // The largest absolute cosine over the pairs 0-1, 1-2 and 2-0; it is 0 for perpendicular
        // axes.
        skew = std::max(skew, std::fabs(Dot(axes[i], axes[(i + 1) % 3])));
    }

    Vector3f normals[3];
    float halfThickness[3];
    const bool skewed = skew > 1e-4f;
    if (skewed)
    {
        // Face normals of a skewed box are the rows of the inverse axis matrix.
        Matrix4x4f basis;
        basis.SetBasis(axes[0], axes[1], axes[2]);
        Matrix4x4f inverse;
        InvertMatrix4x4Affine(basis, inverse);
        // Transposing turns the rows of the inverse into columns, which GetAxis can then read.
        inverse.Transpose();
        for (int i = 0; i < 3; ++i)
        {
            const Vector3f column = inverse.GetAxis(i);
            const float length = Magnitude(column);
            // A row too short to normalise becomes a zero normal; its excess below is then 0, so
            // that pair of faces rejects nothing.
            normals[i] = length > 1e-5f ? column / length : Vector3f::zero;
            // A skewed axis leans away from its face normal, so the half thickness is the scaled
            // axis projected on the normal, not its length.
            halfThickness[i] = localBox.m_Extent[i] * Dot(m.GetAxis(i), normals[i]);
        }
    }
    else
    {
        for (int i = 0; i < 3; ++i)
        {
            normals[i] = axes[i];
            halfThickness[i] = localBox.m_Extent[i] * lengths[i];
        }
    }

    float excess[3];
    for (int i = 0; i < 3; ++i)
    {
        // How far the sphere's centre lies beyond this pair of faces; 0 between them.
        excess[i] = std::max(0.0f, std::fabs(Dot(d, normals[i])) - std::fabs(halfThickness[i]));
    }
    if (skewed)
    {
        // Skewed normals are not perpendicular, so the squares cannot be summed into a distance.
        // The largest excess never exceeds the true distance: no overlap is missed, but a near
        // miss at an edge or corner may be accepted.
        return std::max({excess[0], excess[1], excess[2]}) < sphere.radius;
    }
    // Perpendicular normals allow Pythagoras: excesses of 3, 4 and 0 give 25, so the radius must
    // be greater than 5.
    return excess[0] * excess[0] + excess[1] * excess[1] + excess[2] * excess[2] < radius2;
}
