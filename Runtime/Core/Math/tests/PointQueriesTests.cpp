/*
 * Checks closest-point projection, barycentric weights and 2D Perlin noise against answers that
 * can be worked out by hand. The geometric tests run small tables of inputs through one query
 * each, while the noise test sweeps a grid and checks symmetry, bounds and period. No state passes
 * between the tests.
 */
#include "Runtime/Core/Math/PerlinNoise.h"
#include "Runtime/Core/Math/PointQueries.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PointQueries, ClosestPointOnSegmentClampsToTheEnds)
{
    struct Case
    {
        Vector2f p;
        Vector2f expected;
    };

    const Vector2f a(0, 0);
    const Vector2f b(2, 0);
    // The projection parameters are 0.5, -0.5 and 2.5; the last two clamp to 0 and 1, the
    // segment's ends.
    for (const Case& c : {Case{{1, 3}, {1, 0}}, Case{{-1, 1}, {0, 0}}, Case{{5, -1}, {2, 0}}})
    {
        const Vector2f q = ClosestPointOnSegment2D(c.p, a, b);
        EXPECT_FLOAT_EQ(q.x, c.expected.x) << c.p.x;
        EXPECT_FLOAT_EQ(q.y, c.expected.y) << c.p.x;
    }
    // A segment of no length answers its start.
    const Vector2f point(3, 4);
    // The squared length is zero here, so an unguarded division would be 0 / 0 and give NaN.
    const Vector2f q = ClosestPointOnSegment2D(Vector2f(-7, 9), point, point);
    EXPECT_EQ(q.x, 3.0f);
    EXPECT_EQ(q.y, 4.0f);
}

TEST(PointQueries, BarycentricWeightsOfEachVertexWhicheverAxisIsDropped)
{
    // Normals along z, x and y, so each branch of the dropped axis runs; both windings.
    const Vector3f triangles[][3] = {
        {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}},
        {{1, 0, 0}, {1, 2, 0}, {1, 0, 5}},
        {{0, 4, 0}, {0, 4, 2}, {3, 4, 0}},
        {{0, 0, 0}, {0, 3, 0}, {2, 0, 0.5f}},
    };
    // The fourth triangle's normal is (1.5, 0, -6): tilted, with z still the largest part but
    // negative.
    for (const auto& t : triangles)
    {
        for (int vertex = 0; vertex < 3; ++vertex)
        {
            const Vector4f w = BarycentricCoordinates(t[0], t[1], t[2], t[vertex]);
            EXPECT_NEAR(w.x, vertex == 0 ? 1.0f : 0.0f, 1e-6f);
            EXPECT_NEAR(w.y, vertex == 1 ? 1.0f : 0.0f, 1e-6f);
            EXPECT_NEAR(w.z, vertex == 2 ? 1.0f : 0.0f, 1e-6f);
        }
        // The centroid weighs the three alike.
        const Vector3f centroid = (t[0] + t[1] + t[2]) * (1.0f / 3.0f);
        const Vector4f w = BarycentricCoordinates(t[0], t[1], t[2], centroid);
        EXPECT_NEAR(w.x, 1.0f / 3.0f, 1e-5f);
        EXPECT_NEAR(w.y, 1.0f / 3.0f, 1e-5f);
    }
}

TEST(PointQueries, PerlinNoiseIsMirroredAndZeroAtIntegerPoints)
{
    bool anyNonZero = false;
    for (float x = -3.0f; x <= 3.0f; x += 0.37f)
    {
        for (float y = -2.0f; y <= 2.0f; y += 0.41f)
        {
            const float n = PerlinNoise2D(x, y);
            EXPECT_EQ(n, PerlinNoise2D(-x, -y));
            EXPECT_EQ(n, PerlinNoise2D(-x, y));
            EXPECT_LE(std::fabs(n), 1.0f);
            // Noise that was zero everywhere would pass the checks above, so some other value has
            // to turn up.
            anyNonZero = anyNonZero || n != 0.0f;
        }
    }
    EXPECT_TRUE(anyNonZero);
    for (float x : {0.0f, 1.0f, 17.0f, 255.0f, 256.0f, -300.0f})
    {
        EXPECT_EQ(PerlinNoise2D(x, 4.0f), 0.0f) << x;
    }
    // The field repeats every 256 cells.
    EXPECT_NEAR(PerlinNoise2D(0.3f, 0.6f), PerlinNoise2D(256.3f, 0.6f), 1e-4f);
    // Converting NaN or 1e30 to an int is undefined in C++, yet the answer has to be finite.
    EXPECT_TRUE(std::isfinite(PerlinNoise2D(NAN, 1e30f)));
}
