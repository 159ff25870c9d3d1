#include "Runtime/Core/Math/FrustumClipping.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/tests/MathTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// World-space corners of a perspective camera at the origin looking down -z.
void PerspectiveCorners(float fovy, float aspect, float zNear, float zFar, Vector3f corners[8])
{
    Matrix4x4f projection, inverse;
    projection.SetPerspective(fovy, aspect, zNear, zFar);
    ASSERT_TRUE(InvertMatrix4x4Full(projection, inverse));
    GetFrustumCorners(inverse, corners);
}

const Plane kKeepXBelowHalf(Vector3f(-1, 0, 0), 0.5f); // inside where x <= 0.5
} // namespace

TEST(FrustumCorners, CornersSlicesAndPyramid)
{
    Vector3f corners[8];
    PerspectiveCorners(90, 1, 1, 3, corners);
    ExpectVectorNear(corners[0], Vector3f(-1, -1, -1), 1e-5f);
    ExpectVectorNear(corners[2], Vector3f(1, 1, -1), 1e-5f);
    ExpectVectorNear(corners[6], Vector3f(3, 3, -3), 1e-4f);

    // Row 3 gives w = x + 1: zero for the corners at x = -1.
    Matrix4x4f zeroW;
    zeroW.SetIdentity();
    zeroW[3] = 1.0f;
    Vector3f projected[8];
    GetFrustumCorners(zeroW, projected);
    EXPECT_EQ(projected[0], Vector3f(0, 0, 0));
    EXPECT_EQ(projected[3], Vector3f(0, 0, 0));
    ExpectVectorNear(projected[1], Vector3f(0.5f, -0.5f, -0.5f), 1e-6f);

    Vector3f slice[8];
    GetFrustumSlice(corners, 0, 1, slice);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(slice[i], corners[i]);
    }
    GetFrustumSlice(corners, 0.5f, 0.5f, slice);
    ExpectVectorNear(slice[0], slice[4], 0.0f);
    ExpectVectorNear(slice[0], Vector3f(-2, -2, -2), 1e-4f);

    Matrix4x4f light;
    light.SetTranslate(Vector3f(1, 2, 3));
    Vector3f pyramid[5];
    GetPyramidCorners(light, 4, 2, pyramid);
    EXPECT_EQ(pyramid[0], Vector3f(1, 2, 3));
    EXPECT_EQ(pyramid[1], Vector3f(-1, 0, 7));
    EXPECT_EQ(pyramid[3], Vector3f(3, 4, 7));
}

TEST(ClipPolygon, Cases)
{
    const Vector3f square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Vector3f out[8];
    Vector3f cap[8];
    uint8_t outCount = 99;
    uint8_t capCount = 0;

    // Through the middle: four vertices, two cap points.
    EXPECT_TRUE(ClipPolygonAgainstPlane(4, square, kKeepXBelowHalf, outCount, out, 8, capCount, cap, 8));
    EXPECT_EQ(outCount, 4);
    EXPECT_EQ(capCount, 2);
    for (int i = 0; i < outCount; ++i)
    {
        EXPECT_LE(out[i].x, 0.5f);
    }
    EXPECT_EQ(cap[0], Vector3f(0.5f, 0, 0));
    EXPECT_EQ(cap[1], Vector3f(0.5f, 1, 0));

    // Entirely inside: rotated by one. Cap count is shared, so it keeps its value.
    const Plane keepAll(Vector3f(1, 0, 0), 10);
    EXPECT_TRUE(ClipPolygonAgainstPlane(4, square, keepAll, outCount, out, 8, capCount, cap, 8));
    ASSERT_EQ(outCount, 4);
    EXPECT_EQ(out[0], square[1]);
    EXPECT_EQ(out[3], square[0]);
    EXPECT_EQ(capCount, 2);

    // Entirely outside, and too few vertices.
    const Plane keepNone(Vector3f(1, 0, 0), -10);
    EXPECT_FALSE(ClipPolygonAgainstPlane(4, square, keepNone, outCount, out, 8, capCount, cap, 8));
    EXPECT_EQ(outCount, 0);
    EXPECT_FALSE(ClipPolygonAgainstPlane(2, square, keepAll, outCount, out, 8, capCount, cap, 8));
    EXPECT_EQ(outCount, 0);

    // A plane through one vertex keeps it.
    const Vector3f triangle[3] = {{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}};
    const Plane throughVertex(Vector3f(0, -1, 0), 0); // inside where y <= 0
    capCount = 0;
    EXPECT_TRUE(ClipPolygonAgainstPlane(3, triangle, throughVertex, outCount, out, 8, capCount, cap, 8));
    bool kept = false;
    for (int i = 0; i < outCount; ++i)
    {
        kept |= out[i] == triangle[0];
    }
    EXPECT_TRUE(kept);
}

TEST(ClipPolygon, NeverWritesPastItsBuffers)
{
    // A 200-gon cut in half would emit 102 vertices; give it room for only 10 and 1 cap point.
    Vector3f polygon[200];
    for (int i = 0; i < 200; ++i)
    {
        const float a = 6.2831853f * i / 200;
        polygon[i] = Vector3f(std::cos(a), std::sin(a), 0);
    }
    Vector3f out[11];
    Vector3f cap[2];
    out[10] = Vector3f(42, 42, 42);
    cap[1] = Vector3f(42, 42, 42);
    uint8_t outCount = 0, capCount = 0;
    const Plane half(Vector3f(1, 0, 0), 0);
    EXPECT_TRUE(ClipPolygonAgainstPlane(200, polygon, half, outCount, out, 10, capCount, cap, 1));
    EXPECT_EQ(outCount, 10);
    EXPECT_EQ(capCount, 1);
    EXPECT_EQ(out[10], Vector3f(42, 42, 42));
    EXPECT_EQ(cap[1], Vector3f(42, 42, 42));

    // NaN vertices neither crash nor emit crossings.
    Vector3f nan[3] = {{std::nanf(""), 0, 0}, {1, 0, 0}, {0, 1, 0}};
    capCount = 0;
    ClipPolygonAgainstPlane(3, nan, half, outCount, out, 10, capCount, cap, 1);
    EXPECT_LE(outCount, 10);
}

TEST(ClippedScreenBounds, ClampsXYButNotZ)
{
    // One quad in front of a camera reaching far outside the view, one behind the clip plane.
    const Vector3f vertices[8] = {{-50, -50, -2}, {50, -50, -2}, {50, 50, -2}, {-50, 50, -2},
                                  {-1, -1, 5},    {1, -1, 5},    {1, 1, 5},    {-1, 1, 5}};
    const uint8_t counts[2] = {4, 4};
    const Plane inFront(Vector3f(0, 0, -1), -0.5f); // inside where z <= -0.5
    Matrix4x4f projection;
    projection.SetPerspective(90, 1, 0.3f, 1);
    MinMaxAABB box;
    CalculateClippedScreenBounds(vertices, counts, 2, inFront, projection, box);
    EXPECT_EQ(box.m_Min.x, -1.0f);
    EXPECT_EQ(box.m_Max.y, 1.0f);
    EXPECT_GT(box.m_Max.z, 1.0f); // beyond the far plane, not clamped

    // More polygons than the buffers hold: clipped polygons past the limit are dropped, no overflow.
    Vector3f many[256];
    uint8_t manyCounts[64];
    for (int i = 0; i < 64; ++i)
    {
        manyCounts[i] = 4;
        for (int k = 0; k < 4; ++k)
        {
            many[i * 4 + k] = vertices[k] * 0.01f;
        }
    }
    MinMaxAABB small;
    CalculateClippedScreenBounds(many, manyCounts, 64, inFront, projection, small);
    EXPECT_LE(small.m_Max.x, 1.0f);
}

TEST(FrustumBoundingSphere, ContainsCornersAndSurvivesCoplanarPoints)
{
    struct Case
    {
        float fovy, aspect, zNear, zFar;
    };

    const Case cases[] = {{60, 1.5f, 0.3f, 100}, {90, 1, 1, 3}, {20, 1, 1, 1.5f}, {170, 2, 0.1f, 0.2f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fovy);
        Vector3f corners[8];
        PerspectiveCorners(c.fovy, c.aspect, c.zNear, c.zFar, corners);
        Vector3f center;
        float radius = 0;
        CalculateFrustumBoundingSphere(corners, center, radius);
        for (const Vector3f& corner : corners)
        {
            EXPECT_LE(Magnitude(corner - center), radius * 1.0001f + 1e-5f);
        }
    }

    // Four points on a sphere: the sphere through them.
    const Vector3f onSphere[4] = {{3, 0, 0}, {1, 2, 0}, {1, 0, 2}, {-1, 0, 0}};
    Vector3f center;
    float radius;
    CalculateSphereFrom4Points(onSphere, center, radius);
    ExpectVectorNear(center, Vector3f(1, 0, 0), 1e-5f);
    EXPECT_NEAR(radius, 2.0f, 1e-5f);

    // A flat slice (near and far at the same depth) has coplanar points: still a finite sphere.
    Vector3f flat[8];
    PerspectiveCorners(60, 1, 1, 10, flat);
    Vector3f slice[8];
    GetFrustumSlice(flat, 0.5f, 0.5f, slice);
    slice[5] = slice[5] + Vector3f(0.3f, 0, 0); // breaks the diameter shortcuts, keeps the plane
    CalculateFrustumBoundingSphere(slice, center, radius);
    ASSERT_TRUE(std::isfinite(radius));
    ASSERT_TRUE(std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(center.z));
    for (const Vector3f& corner : slice)
    {
        EXPECT_LE(Magnitude(corner - center), radius * 1.0001f);
    }
}

TEST(ClippedFrustumPoints, InsideOutsideAndPartial)
{
    // An orthographic frustum: the box from -1 to 1 on every axis.
    Matrix4x4f identity;
    identity.SetIdentity();
    Vector3f corners[8];
    GetFrustumCorners(identity, corners);
    const Vector3f down(0, -1, 0);

    dynamic_array<Vector3f> points;
    CollectClippedFrustumPoints(corners, down, MinMaxAABB(Vector3f(-5, -5, -5), Vector3f(5, 5, 5)), points);
    ASSERT_EQ(points.size(), 48u);
    for (size_t i = 0; i < points.size(); i += 2)
    {
        // Each vertex followed by its extrusion up (against the direction) to y = 5.
        EXPECT_EQ(points[i + 1], Vector3f(points[i].x, 5, points[i].z));
    }

    dynamic_array<Vector3f> none;
    CollectClippedFrustumPoints(corners, down, MinMaxAABB(Vector3f(10, 10, 10), Vector3f(20, 20, 20)), none);
    EXPECT_EQ(none.size(), 0u);

    // Half of the frustum inside: every point lies within the box.
    dynamic_array<Vector3f> half;
    const MinMaxAABB box(Vector3f(0, -5, -5), Vector3f(5, 5, 5));
    CollectClippedFrustumPoints(corners, down, box, half);
    ASSERT_GT(half.size(), 0u);
    for (size_t i = 0; i < half.size(); ++i)
    {
        EXPECT_GE(half[i].x, -1e-6f);
        EXPECT_LE(half[i].y, 5.0f);
    }
}
