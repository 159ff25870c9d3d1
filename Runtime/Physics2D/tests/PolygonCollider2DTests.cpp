// The polygon collider: its paths, the odd winding rule over nested and overlapping paths, convex
// pieces of at most 8 vertices, and the paths that are dropped.
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/tests/Physics2DTestSupport.h"
#include "Runtime/Testing/TestReports.h"

#include <box2d/box2d.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Corners run clockwise from the lower left, and the area is (2 * half) squared. Outer and inner
// squares get the same direction, so a hole in these tests comes from the odd rule and not from
// opposite winding.
std::vector<Vector2f> Square(float x, float y, float half)
{
    return {{x - half, y - half}, {x - half, y + half}, {x + half, y + half}, {x + half, y - half}};
}

// Adds up the signed area of each convex piece with the shoelace formula. Pieces that overlapped
// would be counted twice and gaps not at all, so the total shows whether the pieces tile the
// outline. No fixtures give 0. The cast relies on every fixture of the collider being a polygon.
float FixtureArea(const PolygonCollider2D& collider)
{
    float area = 0.0f;
    for (const b2Fixture* fixture : collider.GetFixtures())
    {
        const auto* polygon = static_cast<const b2PolygonShape*>(fixture->GetShape());
        EXPECT_LE(polygon->m_count, 8);
        for (int32 i = 0; i < polygon->m_count; ++i)
        {
            const b2Vec2& a = polygon->m_vertices[i];
            // The modulo joins the last vertex to the first and so closes the outline.
            const b2Vec2& b = polygon->m_vertices[(i + 1) % polygon->m_count];
            area += 0.5f * (a.x * b.y - a.y * b.x);
        }
    }
    return area;
}

class PolygonCollider2DTest : public Physics2DTest
{
protected:
    PolygonCollider2D& MakePolygon(const std::vector<std::vector<Vector2f>>& paths)
    {
        Vorla::GameObject& object = MakeObject("polygon");
        EngineString error;
        auto& collider = *static_cast<PolygonCollider2D*>(
            AddComponentWithRequirements(object, PolygonCollider2D::kClassID, nullptr, error));
        // The count is set first because SetPath refuses an index past the existing paths.
        collider.EditPaths().SetPathCount(paths.size());
        for (size_t i = 0; i < paths.size(); ++i)
        {
            collider.EditPaths().SetPath(int(i), paths[i].data(), paths[i].size());
        }
        // The calls above only change the path data; the fixtures that the tests measure are made
        // from it here.
        collider.RebuildFixtures(true, nullptr);
        return collider;
    }
};
} // namespace

TEST(Polygon2D, HoldsTheSquareAndRefusesPathsOutOfBounds)
{
    Polygon2D polygon;
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    const std::vector<Vector2f> square = Square(0, 0, 1);
    EXPECT_TRUE(std::equal(square.begin(), square.end(), polygon.GetPath(0).begin(), polygon.GetPath(0).end()));
    const Vector2f points[] = {{0, 0}, {1, 0}, {0, 1}};
    bool set = true;
    const std::string reports = CaptureReports([&] { set = polygon.SetPath(1, points, 3); });
    EXPECT_FALSE(set);
    EXPECT_EQ(CountOccurrences(reports, "Failed setting path. Index is out of bounds."), 1u);
    EXPECT_FALSE(polygon.SetPath(-1, points, 3));
    // The refused calls must not have touched the existing path, which still has the square's 4
    // corners.
    EXPECT_EQ(polygon.GetPath(0).size(), 4u);

    // Index 0 is accepted even with no paths and creates the first one, unlike index 1 above while
    // there was a single path.
    polygon.SetPathCount(0);
    EXPECT_TRUE(polygon.SetPath(0, points, 3));
    EXPECT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(polygon.GetPath(0).size(), 3u);
}

TEST_F(PolygonCollider2DTest, ResetGivesTheUnitPentagon)
{
    PolygonCollider2D& collider = MakePolygon({Square(0, 0, 1)});
    // Reset replaces the square with a pentagon of radius 1 that starts at the top and goes
    // clockwise in steps of 72 degrees: the second corner is (sin 72, cos 72), or (0.9511,
    // 0.3090).
    collider.Reset();
    const Polygon2D::Path& path = collider.GetPaths().GetPath(0);
    ASSERT_EQ(path.size(), 5u);
    const Vector2f expected[] = {
        {0, 1}, {0.9511f, 0.3090f}, {0.5878f, -0.8090f}, {-0.5878f, -0.8090f}, {-0.9511f, 0.3090f}};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(path[i].x, expected[i].x, 1e-4f);
        EXPECT_NEAR(path[i].y, expected[i].y, 1e-4f);
    }
}

// The odd rule: a path inside another cuts a hole, and two overlapping paths leave their overlap empty.
TEST_F(PolygonCollider2DTest, NestedAndOverlappingPathsFollowTheOddRule)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<Vector2f>> paths;
        // Points to test, each with whether it must lie inside the collider.
        std::vector<std::pair<Vector2f, bool>> probes;
        float area;
    };

    const std::vector<Vector2f> ell = {{0, 0}, {0, 3}, {1, 3}, {1, 1}, {3, 1}, {3, 0}};
    // A strip of 100 x 1 under 100 teeth of height 1, 203 corners: many triangles to join.
    std::vector<Vector2f> saw = {{0, 0}, {100, 0}};
    // Walks the top edge from right to left, adding a valley at height 1 and a peak half a unit
    // further on. Each tooth has an area of 0.5, so the strip and 100 teeth make 100 + 50 = 150.
    for (int x = 100; x > 0; --x)
    {
        saw.push_back({float(x), 1});
        saw.push_back({float(x) - 0.5f, 2});
    }
    saw.push_back({0, 1});
    // Areas by hand: the frame is 16 - 4 = 12. The overlapping squares share a strip of 1 x 2,
    // which drops out of both, so 4 + 4 - 2 * 2 = 4. The L is 3 + 2 = 5. For the saw, the probe at
    // x = 41 lies above a valley and is outside.
    const Case cases[] = {
        {"a frame with a hole", {Square(0, 0, 2), Square(0, 0, 1)}, {{{0, 0}, false}, {{1.5f, 0}, true}}, 12.0f},
        {"two overlapping squares",
         {Square(0, 0, 1), Square(1, 0, 1)},
         {{{0.5f, 0}, false}, {{-0.5f, 0}, true}, {{1.5f, 0}, true}},
         4.0f},
        {"an L shape", {ell}, {{{0.5f, 2.5f}, true}, {{2.5f, 0.5f}, true}, {{2, 2}, false}}, 5.0f},
        {"repeated points weld away", {{{0, 0}, {0, 0.001f}, {0, 2}, {2, 2}, {2, 0}}}, {{{1, 1}, true}}, 4.0f},
        {"a saw of 100 teeth", {saw}, {{{0.25f, 0.5f}, true}, {{40.5f, 1.5f}, true}, {{41, 1.8f}, false}}, 150.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PolygonCollider2D& collider = MakePolygon(c.paths);
        ASSERT_FALSE(collider.GetFixtures().empty());
        EXPECT_NEAR(std::fabs(FixtureArea(collider)), c.area, 1e-3f);
        for (const auto& [point, inside] : c.probes)
        {
            EXPECT_EQ(collider.OverlapPoint(point), inside) << point.x << "," << point.y;
        }
        // Clears the world so that the next case starts bare; the collider reference is dead from
        // here on. The framework's own call after the test then finds an empty object list.
        TearDown();
    }
}

TEST_F(PolygonCollider2DTest, UnusablePathsAreDropped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const char* what;
        std::vector<std::vector<Vector2f>> paths;
        float area;
    };

    // The coordinate limit is inclusive: 1000000 is kept, giving a triangle of 1000000 * 1 / 2 =
    // 500000. A bad path normally goes alone, but a first path that is too short stops the whole
    // build, so the valid second square of area 100 adds nothing.
    const Case cases[] = {
        {"a point at 2000000 drops its path", {Square(0, 0, 1), {{0, 0}, {2000000, 0}, {0, 1}}}, 4.0f},
        {"a point at 1000000 does not", {{{0, 0}, {0, 1}, {1000000, 0}}}, 500000.0f},
        {"a NaN point drops only its path", {Square(5, 5, 1), {{0, 0}, {nan, 1}, {1, 0}}}, 4.0f},
        {"a first path of 2 points builds nothing", {{{0, 0}, {1, 0}}, Square(0, 0, 5)}, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PolygonCollider2D& collider = MakePolygon(c.paths);
        // The tolerance grows with the area because floats are coarse at this scale: 50 for the
        // large triangle. The constant part keeps it above zero when the expected area is 0.
        EXPECT_NEAR(std::fabs(FixtureArea(collider)), c.area, c.area * 1e-4f + 1e-4f);
        TearDown();
    }
}
