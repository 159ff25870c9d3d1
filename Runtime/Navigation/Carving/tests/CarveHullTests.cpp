/*
 * Checks the hull planes and outlines that carving cuts with, on shapes small enough to work out
 * by hand. A point is inside a hull while dot(normal, p) + distance is at most 0 for every plane,
 * so normals point outward and a face 1.5 from the centre has distance -1.5. HasPlane searches by
 * value, while checks on planes[i] also depend on the order in which the builders append.
 */
#include "Runtime/Navigation/Carving/CarveHull.h"
#include "Runtime/Navigation/Carving/CarveShape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VorlaNav
{
namespace
{
// c and s enter the bounds without fabs, so the angle must stay between 0 and a quarter turn.
// Position and xAxis keep the CarveShape defaults.
CarveShape BoxShape(const Vector3f& extents, float angleAboutX)
{
    CarveShape shape;
    shape.kind = kCarveShapeBox;
    shape.extents = extents;
    const float c = std::cos(angleAboutX), s = std::sin(angleAboutX);
    shape.yAxis = Vector3f(0.0f, c, s);
    shape.zAxis = Vector3f(0.0f, -s, c);
    const Vector3f half(extents.x, c * extents.y + s * extents.z, s * extents.y + c * extents.z);
    shape.bounds = MinMaxAABB(-half, half);
    return shape;
}

bool HasPlane(const dynamic_array<Plane>& planes, const Vector3f& normal, float distance)
{
    for (const Plane& p : planes)
    {
        if (SqrMagnitude(p.normal - normal) < 1e-8f && std::fabs(p.distance - distance) < 1e-4f)
        {
            return true;
        }
    }
    return false;
}
} // namespace

TEST(CarveHull, UprightBoxIsPushedOutByTheAgentRadius)
{
    dynamic_array<Plane> planes(kMemTempAlloc);
    // Agent height 2 and radius 0.5: the sides move out from 1 to 1.5, the bottom drops by the
    // height from -1 to -3, and the top stays at 1.
    ASSERT_TRUE(BuildBoxCarveHull(planes, BoxShape({1, 1, 1}, 0.0f), Vector3f(), 2.0f, 0.5f));
    ASSERT_EQ(planes.size(), 6u);
    for (const Vector3f& n : {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)})
    {
        EXPECT_TRUE(HasPlane(planes, n, -1.5f)) << n.x << " " << n.z;
    }
    EXPECT_TRUE(HasPlane(planes, Vector3f(0, -1, 0), -1.0f - 2.0f)); // inside while y >= -3
    EXPECT_TRUE(HasPlane(planes, Vector3f(0, 1, 0), -1.0f));
}

TEST(CarveHull, LeaningShapesGetHorizontalPlanesFromTheirBounds)
{
    const float angle = 3.14159265f / 4.0f;
    dynamic_array<Plane> planes(kMemTempAlloc);
    const CarveShape slab = BoxShape({1, 1, 2}, angle);
    ASSERT_TRUE(BuildBoxCarveHull(planes, slab, Vector3f(), 2.0f, 0.5f));
    ASSERT_EQ(planes.size(), 8u);
    // Normalises (0, 1.5, 0.5), so planes[5] should have y near 0.949 and z near 0.316. The bounds
    // reach 2.121 up and down, giving horizontal distances of -4.121 and -2.121.
    const float length = std::sqrt(1.5f * 1.5f + 0.5f * 0.5f);
    EXPECT_NEAR(planes[5].normal.y, 1.5f / length, 1e-5f);
    EXPECT_NEAR(planes[5].normal.z, 0.5f / length, 1e-5f);
    EXPECT_TRUE(HasPlane(planes, Vector3f(0, -1, 0), slab.bounds.m_Min.y - 2.0f));
    EXPECT_TRUE(HasPlane(planes, Vector3f(0, 1, 0), -slab.bounds.m_Max.y));

    planes.clear_dont_free();
    ASSERT_TRUE(BuildBoxCarveHull(planes, BoxShape({1, 1, 1}, angle), Vector3f(), 2.0f, 0.5f));
    // For the leaning cube planes[5] is already level, and no extra pair from the bounds is added.
    ASSERT_EQ(planes.size(), 6u);
    EXPECT_NEAR(planes[5].normal.y, 1.0f, 1e-6f);
}

TEST(CarveHull, CapsuleOctagonAndFlatShapes)
{
    CarveShape capsule;
    capsule.kind = kCarveShapeCapsule;
    capsule.position = Vector3f(3, 0, 1);
    capsule.extents = Vector3f(1, 2, 1);
    const Vector3f centre(3, 0, 1);
    dynamic_array<Plane> planes(kMemTempAlloc);
    ASSERT_TRUE(BuildCapsuleCarveHull(planes, capsule, centre, 2.0f, 0.5f));
    ASSERT_EQ(planes.size(), 10u);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_NEAR(Magnitude(planes[i].normal), 1.0f, 1e-5f);
        // Capsule radius 1 plus agent radius 0.5. All eight agree although the capsule stands at
        // (3, 0, 1), because the planes are relative to the centre passed in.
        EXPECT_NEAR(planes[i].distance, -1.5f, 1e-4f) << i;
    }

    // Seen from above this box is a segment: no outline, nothing appended.
    planes.clear_dont_free();
    planes.push_back(Plane(1, 0, 0, 0));
    EXPECT_FALSE(BuildBoxCarveHull(planes, BoxShape({1, 1, 0}, 0.0f), Vector3f(), 2.0f, 0.5f));
    EXPECT_EQ(planes.size(), 1u);
}

TEST(CarveHull, ConvexHullKeepsCornersOnly)
{
    InlineBuffer<Vector2f, 8> hull;
    const Vector2f square[] = {{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 0}};
    ConvexHull2D(hull, square);
    ASSERT_EQ(hull.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_GT(cross2(hull[(i + 3) % 4], hull[i], hull[(i + 1) % 4]), 0.0f);
    }
    const Vector2f one[] = {{1, 1}};
    ConvexHull2D(hull, one);
    EXPECT_EQ(hull.size(), 0u);
    const Vector2f two[] = {{1, 1}, {3, 1}};
    ConvexHull2D(hull, two);
    EXPECT_EQ(hull.size(), 2u);

    // A point a hair off the edge between its neighbours goes.
    InlineBuffer<Vector2f, 8> outline;
    // Takes only the first corner, (0, 0). The point pushed at (1, 2.001) lies 0.001 off its edge,
    // under the tolerance of 0.01.
    outline.assign(std::span<const Vector2f>(square, 1));
    outline.push_back({0, 2});
    outline.push_back({1, 2.001f});
    outline.push_back({2, 2});
    outline.push_back({2, 0});
    SimplifyHull2D(outline, 0.01f);
    EXPECT_EQ(outline.size(), 4u);
}

TEST(CarveHull, OffsetMitresRightAnglesAndBevelsTurnBacks)
{
    InlineBuffer<Vector2f, 8> square;
    const Vector2f corners[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    ConvexHull2D(square, corners);
    InlineBuffer<Vector2f, 16> out;
    OffsetHull2D(out, square, 0.5f);
    ASSERT_EQ(out.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        const float dx = out[i].x - square[i].x, dz = out[i].y - square[i].y;
        // Both sides that meet at a corner move out by 0.5, so the corner itself moves 0.5 *
        // sqrt(2), about 0.707.
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 0.5f * std::sqrt(2.0f), 1e-5f);
        EXPECT_GT(std::fabs(out[i].x - 0.5f), 0.5f); // pushed away from the square, not into it
    }
    // Both ends turn back by 180 degrees, where a mitre would have no finite length, so each end
    // gives two points.
    const Vector2f segment[] = {{0, 0}, {2, 0}};
    OffsetHull2D(out, segment, 0.5f);
    EXPECT_EQ(out.size(), 4u);
}
} // namespace VorlaNav
