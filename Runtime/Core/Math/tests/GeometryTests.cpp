/*
 * Checks box, plane, ray and triangle queries and box transforms, partly against values worked by
 * hand and partly against a slower or different route to the same answer. Planes keep the side
 * where normal · point + d is at least 0, so a negative value means outside. The packed plane
 * tests first run PrepareOptimizedPlanes and hand its output, with the same plane count, to the
 * query. The run query is held to the one-box query, and the sphere test to a dense sampling of
 * the transformed box.
 */
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Math/tests/MathTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// AABB takes a centre and half sizes, so this box runs from -1 to 1 on each axis. MinMaxAABB takes
// the two corners instead.
const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

} // namespace

TEST(Bounds, TouchingBoxesAndSurfacePoints)
{
    const AABB right(Vector3f(2, 0, 0), Vector3f(1, 1, 1)); // shares the x = 1 face
    // Sharing only a face counts as a miss for the strict test and as a hit for the inclusive one.
    EXPECT_FALSE(IntersectAABBAABB(kUnitBox, right));
    EXPECT_TRUE(IntersectAABBAABBInclusive(kUnitBox, right));
    MinMaxAABB overlap;
    // The overlap is the shared face itself, a box with no thickness in x: both its minimum and
    // maximum x are 1.
    EXPECT_TRUE(IntersectMinMaxAABB(MinMaxAABB(kUnitBox), MinMaxAABB(right), &overlap));
    EXPECT_EQ(overlap.m_Min, Vector3f(1, -1, -1));
    EXPECT_EQ(overlap.m_Max, Vector3f(1, 1, 1));
    // Its low side is at 3.5 - 1 = 2.5, which leaves a gap of 1.5 that even the inclusive tests
    // must see.
    const AABB apart(Vector3f(3.5f, 0, 0), Vector3f(1, 1, 1));
    EXPECT_FALSE(IntersectAABBAABBInclusive(kUnitBox, apart));
    EXPECT_FALSE(IntersectMinMaxAABB(MinMaxAABB(kUnitBox), MinMaxAABB(apart)));

    const Vector3f surface(1, 0.5f, -1);
    EXPECT_TRUE(kUnitBox.Contains(surface));
    EXPECT_EQ(SqrDistancePointAABB(surface, kUnitBox), 0.0f);
    // Starts at a value no squared distance can have, so the 0 below proves the output is written
    // for a point already on the box.
    float sqrDistance = -1;
    EXPECT_EQ(kUnitBox.ClosestPoint(surface, sqrDistance), surface);
    EXPECT_EQ(sqrDistance, 0.0f);
    // Clamping each axis gives (1, 0, -1), offset by 2 in x and 3 in z: 4 + 9 = 13.
    EXPECT_EQ(kUnitBox.ClosestPoint(Vector3f(3, 0, -4), sqrDistance), Vector3f(1, 0, -1));
    EXPECT_EQ(sqrDistance, 13.0f);
    // NaN fails every ordered comparison, so Contains must need its comparisons to succeed; a test
    // that only looked for "beyond a side" would let NaN through.
    EXPECT_FALSE(kUnitBox.Contains(Vector3f(std::nanf(""), 0, 0)));

    EXPECT_TRUE(IsAABBInsideAABB(kUnitBox, kUnitBox));
    EXPECT_FALSE(IsAABBInsideAABB(right, kUnitBox));

    // A sphere exactly touching does not intersect.
    EXPECT_FALSE(IntersectAABBSphere(kUnitBox, Sphere(Vector3f(3, 0, 0), 2)));
    // The nearest box point is (1, 0, 0), 2 away from the centre, so this radius is just enough.
    EXPECT_TRUE(IntersectAABBSphere(kUnitBox, Sphere(Vector3f(3, 0, 0), 2.001f)));

    AABB grown = kUnitBox;
    // Only the maximum x moves, from 1 to 3, so the centre and half size in x both change while
    // the other sides stay put.
    grown.Encapsulate(Vector3f(3, 0, 0));
    EXPECT_EQ(grown.GetMin(), Vector3f(-1, -1, -1));
    EXPECT_EQ(grown.GetMax(), Vector3f(3, 1, 1));
}

TEST(Bounds, CornerOrdersAndUnion)
{
    // The two box types number their corners differently, so indices can't be carried from one to
    // the other. AABB steps x fastest, then y, then z; MinMaxAABB goes around a z face, which
    // swaps corners 2 and 3.
    Vector3f corners[8];
    kUnitBox.GetCorners(corners);
    EXPECT_EQ(corners[1], Vector3f(1, -1, -1));
    EXPECT_EQ(corners[2], Vector3f(-1, 1, -1));
    EXPECT_EQ(corners[6], Vector3f(-1, 1, 1));
    MinMaxAABB(kUnitBox).GetCorners(corners);
    EXPECT_EQ(corners[2], Vector3f(1, 1, -1));
    EXPECT_EQ(corners[3], Vector3f(-1, 1, -1));
    EXPECT_EQ(corners[7], Vector3f(-1, 1, 1));

    const MinMaxAABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    // A default MinMaxAABB is empty and acts as the neutral element of a union: joining it changes
    // nothing, and two empty boxes stay empty.
    const MinMaxAABB empty;
    EXPECT_TRUE(empty.IsEmpty());
    const MinMaxAABB u = UnionMinMaxAABB(empty, box);
    EXPECT_EQ(u.m_Min, box.m_Min);
    EXPECT_EQ(u.m_Max, box.m_Max);
    EXPECT_TRUE(UnionMinMaxAABB(empty, empty).IsEmpty());
    const MinMaxAABB both = UnionMinMaxAABB(box, MinMaxAABB(Vector3f(-1, 1, 1), Vector3f(0, 5, 1)));
    EXPECT_EQ(both.m_Min, Vector3f(-1, 0, 0));
    EXPECT_EQ(both.m_Max, Vector3f(1, 5, 3));
}

TEST(Bounds, PlaneTests)
{
    // A box reaching x = 1 exactly is not outside the plane keeping x >= 1.
    const Plane touching(Vector3f(1, 0, 0), -1);
    // The farthest the box gets along this normal is x = 1, and 1 - 1.001 is below 0, so the whole
    // box is outside.
    const Plane beyond(Vector3f(1, 0, 0), -1.001f);
    EXPECT_TRUE(IntersectAABBPlanes(kUnitBox, &touching, 1));
    EXPECT_FALSE(IntersectAABBPlanes(kUnitBox, &beyond, 1));
    EXPECT_TRUE(IntersectAABBPlanes(kUnitBox, &beyond, 0));

    // The first five planes all keep the box. The sixth rejects it: the box gets no lower than z =
    // -1, which gives 1 - 3 = -2.
    const Plane planes[6] = {{1, 0, 0, 5}, {-1, 0, 0, 5}, {0, 1, 0, 5}, {0, -1, 0, 5}, {0, 0, 1, 5}, {0, 0, -1, -3}};
    EXPECT_FALSE(IntersectAABBFrustum(kUnitBox, planes)); // the far plane keeps z <= -3
    // Bit i of the mask turns on plane i: 0x1F tests planes 0 to 4, 0x20 only the rejecting plane
    // 5, and 0 none, which passes.
    EXPECT_TRUE(IntersectAABBPlanesMasked(kUnitBox, planes, 0x1F));
    EXPECT_FALSE(IntersectAABBPlanesMasked(kUnitBox, planes, 0x20));
    EXPECT_TRUE(IntersectAABBPlanesMasked(kUnitBox, planes, 0));
    EXPECT_FALSE(TestPlanesAABB(planes, 6, kUnitBox));
    EXPECT_TRUE(TestPlanesAABB(planes, 5, kUnitBox));
    EXPECT_TRUE(TestPlanesAABB(nullptr, 0, kUnitBox));

    Plane many[40];
    for (Plane& p : many)
    {
        p = Plane(Vector3f(1, 0, 0), 5);
    }
    // The other 39 planes keep the box, so the rejection can come only from the last one.
    many[39] = beyond;
    EXPECT_FALSE(TestPlanesAABB(many, 40, kUnitBox)); // every plane is tested past 32

    PackedPlanes4 packed[2];
    // The result counts lanes, rounded up to whole packs of four: 5 or 6 planes give 8, and 0
    // gives 0.
    EXPECT_EQ(PrepareOptimizedPlanes(planes, 5, packed), 8);
    for (int lane = 1; lane < 4; ++lane)
    {
        // Padding lanes never cull.
        EXPECT_EQ(packed[1].x[lane], 0.0f);
        EXPECT_EQ(packed[1].z[lane], 0.0f);
        // With a zero normal and zero d, a lane's distance is 0 for any finite box, and 0 is not
        // outside.
        EXPECT_EQ(packed[1].d[lane], 0.0f);
    }
    EXPECT_EQ(PrepareOptimizedPlanes(planes, 0, packed), 0);
    EXPECT_TRUE(IntersectAABBPlaneSet(kUnitBox, packed, 5));
    EXPECT_EQ(PrepareOptimizedPlanes(planes, 6, packed), 8);
    EXPECT_FALSE(IntersectAABBPlaneSet(kUnitBox, packed, 6));
    EXPECT_TRUE(IntersectAABBPlaneSet(kUnitBox, packed, 0));

    // At the origin these planes give -4, -2 and 10. The answer is 2, the smaller of the two
    // outside distances, not the larger or their sum. A point inside all planes, or an empty plane
    // list, gives 0.
    const Plane outside[3] = {{1, 0, 0, -4}, {0, 1, 0, -2}, {0, 0, 1, 10}};
    EXPECT_FLOAT_EQ(PointDistanceOutsidePlanes(Vector3f(0, 0, 0), outside, 3), 2.0f);
    EXPECT_EQ(PointDistanceOutsidePlanes(Vector3f(5, 5, 0), outside, 3), 0.0f);
    EXPECT_EQ(PointDistanceOutsidePlanes(Vector3f(0, 0, 0), outside, 0), 0.0f);
}

// The run form keeps, in order, exactly the boxes the one-box test keeps, for every group count
// and for a run that starts inside the array.
TEST(Bounds, PlaneSetOverARunOfBoxes)
{
    const Plane planes[10] = {{1, 0, 0, 4},          {-1, 0, 0, 4},      {0, 1, 0, 4},       {0, -1, 0, 4},
                              {0, 0, 1, 4},          {0, 0, -1, 4},      {0.6f, 0.8f, 0, 3}, {-0.6f, 0.8f, 0, 3},
                              {0, 0.6f, 0.8f, 3.5f}, {0.8f, 0, -0.6f, 2}};
    std::vector<AABB> boxes;
    for (int i = 0; i < 97; ++i)
    {
        // A walk through and around the planes, with boxes of several sizes; some touch a plane.
        const Vector3f center(float(i % 11) - 5.0f, float(i % 7) - 3.0f, float(i % 5) * 1.5f - 3.0f);
        const float size = 0.25f * float(1 + i % 4);
        boxes.push_back(AABB(center, Vector3f(size, size * 0.5f, size)));
    }
    // Three packs hold 12 lanes, enough for the ten planes. Counts 0 to 10 cover empty, full and
    // partly filled last packs.
    PackedPlanes4 packed[3];
    for (int count = 0; count <= 10; ++count)
    {
        PrepareOptimizedPlanes(planes, count, packed);
        // The two runs hold 97 and 84 boxes, so one length is a multiple of four and the other
        // leaves one box over.
        for (int64_t first : {int64_t(0), int64_t(13)})
        {
            std::vector<int32_t> expected;
            for (int64_t i = first; i < int64_t(boxes.size()); ++i)
            {
                if (IntersectAABBPlaneSet(boxes[size_t(i)], packed, count))
                {
                    expected.push_back(int32_t(i));
                }
            }
            // Room for every box, filled with -1, which is no valid index, so a slot counted as
            // written but never filled would show up in the comparison.
            std::vector<int32_t> kept(boxes.size(), -1);
            // The indices written are positions in the whole array, not offsets from first, just
            // as the expected list stores i.
            const int64_t written =
                CollectAABBsInPlaneSet(boxes.data(), first, int64_t(boxes.size()) - first, packed, count, kept.data());
            kept.resize(size_t(written));
            EXPECT_EQ(kept, expected) << count << " planes from " << first;
            // Guards against an empty check: the six planes forming the cube from -4 to 4 must
            // keep some boxes and drop others. Box 44, for example, has centre x = -5 and half
            // size 0.25, so it reaches only -4.75 and is dropped.
            if (count == 6)
            {
                EXPECT_GT(expected.size(), 0u);
                EXPECT_LT(expected.size(), boxes.size() - size_t(first));
            }
        }
    }
}

TEST(Bounds, RaysAndTriangles)
{
    float entry = 0, exit = 0;
    // From inside the box, this form reports the entry behind the origin as a negative distance.
    ASSERT_TRUE(IntersectRayAABB(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), kUnitBox, entry, exit));
    EXPECT_EQ(entry, -1.0f);
    EXPECT_EQ(exit, 1.0f);
    // Distances count in lengths of the direction vector: the box is 4 units ahead and the
    // direction is 2 long, so the entry is at 2.
    ASSERT_TRUE(IntersectRayAABB(Ray(Vector3f(-5, 0.5f, 0), Vector3f(2, 0, 0)), kUnitBox, entry));
    EXPECT_EQ(entry, 2.0f);
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(-5, 2, 0), Vector3f(1, 0, 0)), kUnitBox, entry));
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(5, 0, 0), Vector3f(1, 0, 0)), kUnitBox, entry)); // box behind

    const Plane plane(Vector3f(0, 0, 1), -2); // z = 2
    // A marker value: a ray almost parallel to the plane must fail and leave the output as it was.
    float distance = 123;
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 1e-7f)), plane, distance));
    EXPECT_EQ(distance, 123.0f);
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 2)), plane, distance));
    EXPECT_EQ(distance, 1.0f);
    // A plane behind the origin also returns false, but here the distance is written, so callers
    // must go by the return value.
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, -1)), plane, distance));
    EXPECT_EQ(distance, -2.0f);

    Vector3f point;
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 0, 4), plane, point));
    EXPECT_EQ(point, Vector3f(0, 0, 2));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 0, 1), plane, point));

    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);

    struct Case
    {
        Ray ray;
        bool hit;
    };

    // Both faces count as hits and so do all three edges. The outside case has u + v = 1.2, past
    // the edge where the sum is 1.
    const Case cases[] = {
        {Ray(Vector3f(0.2f, 0.2f, 1), Vector3f(0, 0, -1)), true},  // front
        {Ray(Vector3f(0.2f, 0.2f, -1), Vector3f(0, 0, 1)), true},  // back
        {Ray(Vector3f(0, 0.5f, 1), Vector3f(0, 0, -1)), true},     // u = 0 edge
        {Ray(Vector3f(0.5f, 0, 1), Vector3f(0, 0, -1)), true},     // v = 0 edge
        {Ray(Vector3f(0.5f, 0.5f, 1), Vector3f(0, 0, -1)), true},  // u + v = 1 edge
        {Ray(Vector3f(0.6f, 0.6f, 1), Vector3f(0, 0, -1)), false}, // outside
        {Ray(Vector3f(0.2f, 0.2f, 1), Vector3f(0, 0, 1)), false},  // pointing away
        {Ray(Vector3f(0.2f, 0.2f, 1), Vector3f(1, 0, 0)), false},  // parallel
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        float t = -1;
        EXPECT_EQ(IntersectRayTriangle(cases[i].ray, a, b, c, t), cases[i].hit);
        if (cases[i].hit)
        {
            // Each hitting ray starts one unit from the triangle's plane with a unit direction.
            EXPECT_FLOAT_EQ(t, 1.0f);
        }
    }
    EXPECT_FLOAT_EQ(TriangleArea(a, b, c), 0.5f);
}

TEST(Bounds, BoxTransforms)
{
    // Off the origin and with three different half sizes, so mixed-up axes or a lost centre change
    // the result.
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 2, 0.5f));
    const Quaternionf q = Normalize(Quaternionf(0.2f, 0.5f, -0.3f, 0.8f));
    const Vector3f position(4, -1, 2);
    Matrix4x4f m;
    m.SetTR(position, q);

    // The tightest axis-aligned box around the turned box is unique, so all three routes must
    // agree within rounding.
    const AABB byMatrix = TransformAABB(box, m);
    const AABB byQuaternion = TransformAABBByPositionRotation(box, position, q);
    const AABB byCorners = TransformAABBCorners(box, m);
    ExpectVectorNear(byMatrix.m_Center, byQuaternion.m_Center, 1e-5f);
    ExpectVectorNear(byMatrix.m_Extent, byQuaternion.m_Extent, 1e-5f);
    ExpectVectorNear(byMatrix.m_Center, byCorners.m_Center, 1e-5f);
    ExpectVectorNear(byMatrix.m_Extent, byCorners.m_Extent, 1e-5f);

    // Undoing a rotation by a multiple of 90 degrees gives the box back exactly (within rounding).
    const Quaternionf quarter = EulerToQuaternion(Vector3f(0, 3.14159265f / 2, 0));
    // The quarter turn about y swaps the x and z half sizes, (1, 2, 0.5) to (0.5, 2, 1), so the
    // box doesn't grow. At other angles each step could enlarge it and the way back would not
    // restore it.
    const AABB turned = TransformAABBByPositionRotation(box, position, quarter);
    const AABB back = InverseTransformAABB(turned, position, quarter);
    ExpectVectorNear(back.m_Center, box.m_Center, 1e-5f);
    ExpectVectorNear(back.m_Extent, box.m_Extent, 1e-5f);
}

TEST(Bounds, TransformedBoxAgainstSphere)
{
    const AABB local(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const Quaternionf q = Normalize(Quaternionf(0.1f, 0.3f, 0.2f, 0.9f));

    struct Case
    {
        const char* what;
        Vector3f scale;
        int type;
        Matrix4x4f skew;
    };

    Matrix4x4f noSkew;
    noSkew.SetIdentity();
    Matrix4x4f skew = noSkew;
    skew[4] = 0.5f; // y axis leans towards x
    const Case cases[] = {
        {"rigid", {1, 1, 1}, 0, noSkew},
        {"uniform", {2, 2, 2}, kUniformScaleTransformBit, noSkew},
        {"non-uniform", {1, 3, 0.5f}, kNonUniformScaleTransformBit, noSkew},
        {"skewed", {1, 1, 1}, kNonUniformScaleTransformBit, skew},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Matrix4x4f m;
        m.SetTRS(Vector3f(5, 0, 0), q, c.scale);
        m *= c.skew;
        // Sample spheres around the world box: the answer agrees with a brute-force test on the
        // transformed box (closest point of the oriented box found through the inverse).
        Matrix4x4f inverse;
        ASSERT_TRUE(InvertMatrix4x4Full(m, inverse));
        // Restarted for each case, so every transform meets the same sequence of numbers on every
        // run.
        uint32_t state = 7;
        for (int i = 0; i < 300; ++i)
        {
            auto next = [&state]()
            {
                state = state * 1664525u + 1013904223u;
                // The top 24 bits fit a float exactly, which gives a value from 0 up to but not
                // including 1.
                return float(state >> 8) / float(1 << 24);
            };
            const Vector3f center(5 + (next() - 0.5f) * 12, (next() - 0.5f) * 12, (next() - 0.5f) * 12);
            const float radius = next() * 3;
            // Dense sampling of the box gives the world distance to within the sample spacing.
            float best = std::numeric_limits<float>::infinity();
            for (int x = 0; x <= 10; ++x)
            {
                for (int y = 0; y <= 10; ++y)
                {
                    for (int z = 0; z <= 10; ++z)
                    {
                        // Steps 0 to 10 map to -1 to 1 in steps of 0.2, so the samples include the
                        // box's corners and faces.
                        const Vector3f p = m.MultiplyPoint3(Vector3f(x / 5.0f - 1, y / 5.0f - 1, z / 5.0f - 1));
                        best = std::min(best, Magnitude(p - center));
                    }
                }
            }
            // Samples lie in the box, so the sampled distance can only be too large. The widest
            // spacings, 0.4 on every axis or 0.6 on one, put the nearest sample within about 0.35
            // of the true closest point, inside this margin.
            if (std::fabs(best - radius) < 0.5f)
            {
                continue; // too close to call with the sampled distance
            }
            const bool hit = IntersectTransformedAABBSphere(local, m, c.type, Sphere(center, radius));
            // The skewed test bounds the distance from below, so it may report extra hits but never misses.
            if (best < radius || c.type == 0 || c.skew[4] == 0.0f)
            {
                // The first three cases check hits and misses alike. The skewed case gets here
                // only when a hit is due.
                EXPECT_EQ(hit, best < radius)
                    << "sphere " << center.x << "," << center.y << "," << center.z << " r " << radius;
            }
        }
    }
}
