// Rectangles, boxes, rays, planes and colours.
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Plane.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace EngineAPITest
{
namespace
{
using VorlaEngine::Bounds;
using VorlaEngine::Color;
using VorlaEngine::Color32;
using VorlaEngine::Plane;
using VorlaEngine::Ray;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// Comparisons with NaN are false, so the tests use it to pin what a range check or a clamp does
// when neither side holds.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Equals takes a managed object, so expected values go through here; value is a by-value parameter
// because Box needs the address of something that outlives the call.
template <class T>
Managed::Object* Boxed(T value)
{
    return Managed::Box(Managed::ClassOf<T>(), &value);
}

TEST(Rect, ContainsIsHalfOpenAndEqualityExact)
{
    struct Case
    {
        Rect rect;
        Vector2 point;
        bool inside;
    };

    // The minimum edge is in and the maximum edge out: (0, 0) is inside, x = 10 is not. A width of
    // -10 holds no point, since x would need to be at least 0 and below -10.
    const Case cases[] = {
        {{0, 0, 10, 10}, {0, 0}, true},   {{0, 0, 10, 10}, {9.99f, 5}, true}, {{0, 0, 10, 10}, {10, 5}, false},
        {{0, 0, 10, 10}, {5, 10}, false}, {{0, 0, 10, 10}, {kNaN, 5}, false}, {{0, 0, -10, 10}, {-5, 5}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "(" << c.point.x << ", " << c.point.y << ")");
        EXPECT_EQ(c.rect.Contains(c.point), c.inside);
    }
    // The Vector3 overload ignores z, so z = 100 changes nothing.
    EXPECT_TRUE(Rect(0, 0, 10, 10).Contains(Vector3(5, 5, 100)));

    // The corners are not sorted: 2 - 5 gives a width and a height of -3.
    const Rect flipped = Rect::MinMaxRect(5, 5, 2, 2);
    EXPECT_EQ(flipped.width(), -3.0f);
    EXPECT_EQ(flipped.height(), -3.0f);
    // 1.0000001f is the next float above 1, so equality has no tolerance at all.
    EXPECT_FALSE(Rect(1, 0, 1, 1) == Rect(1.0000001f, 0, 1, 1));
    EXPECT_TRUE(Rect(1, 2, 3, 4) == Rect(1, 2, 3, 4));
    EXPECT_TRUE(Rect(1, 2, 3, 4).Equals(Boxed(Rect(1, 2, 3, 4))));
    EXPECT_NE(Rect(1, 2, 3, 4).GetHashCode(), Rect(3, 4, 1, 2).GetHashCode());
}

TEST(Bounds, MinMaxEncapsulationAndIntersection)
{
    const Bounds a(Vector3(), Vector3(2, 2, 2));
    // Arguments are centre and size: a spans -1 to 1 and this box 1 to 3 on x, and touching faces
    // count as an intersection. At centre 2.5 the box starts at 1.5 and misses.
    EXPECT_TRUE(a.Intersects(Bounds(Vector3(2, 0, 0), Vector3(2, 2, 2))));
    EXPECT_FALSE(a.Intersects(Bounds(Vector3(2.5f, 0, 0), Vector3(2, 2, 2))));

    Bounds b = a;
    // Moving the minimum keeps the maximum, so centre and size must both change.
    b.set_min(Vector3(-3, -1, -1));
    EXPECT_TRUE(b.max().Equals(Boxed(Vector3(1, 1, 1))));
    EXPECT_TRUE(b.min().Equals(Boxed(Vector3(-3, -1, -1))));

    Bounds c = a;
    c.Encapsulate(Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(c.Equals(Boxed(a)));
    c.Encapsulate(Bounds(Vector3(5, 0, 0), Vector3(2, 2, 2)));
    EXPECT_TRUE(c.max().Equals(Boxed(Vector3(6, 1, 1))));
    // Encapsulating 4 to 6 made x run from -1 to 6, a size of 7; Expand adds 2 to the whole size,
    // not to each side, giving 9.
    c.Expand(2.0f);
    EXPECT_TRUE(c.size().Equals(Boxed(Vector3(9, 4, 4))));
    EXPECT_TRUE(a == Bounds(Vector3(0, 0, 1e-6f), Vector3(2, 2, 2)));
}

TEST(Bounds, QueriesThroughInternalCalls)
{
    const Bounds box(Vector3(), Vector3(2, 2, 2));
    EXPECT_TRUE(box.Contains(Vector3(1, 1, 1)));
    EXPECT_FALSE(box.Contains(Vector3(1.5f, 0, 0)));
    // The nearest face is x = 1, so the distance is 2 and its square 4; a point inside gives 0.
    EXPECT_FLOAT_EQ(box.SqrDistance(Vector3(3, 0, 0)), 4.0f);
    EXPECT_EQ(box.SqrDistance(Vector3(0.5f, 0, 0)), 0.0f);
    EXPECT_TRUE(box.ClosestPoint(Vector3(3, 0.5f, 0)).Equals(Boxed(Vector3(1, 0.5f, 0))));
    float distance = 0.0f;
    EXPECT_TRUE(box.IntersectRay(Ray(Vector3(-5, 0, 0), Vector3(1, 0, 0)), distance));
    EXPECT_FLOAT_EQ(distance, 4.0f);
    EXPECT_FALSE(box.IntersectRay(Ray(Vector3(-5, 3, 0), Vector3(1, 0, 0))));
}

TEST(Plane, NormalisesAndRaycasts)
{
    // The normal is scaled to length 1, and the distance is minus its dot product with the point:
    // -(1 * 1) = -1.
    const Plane plane(Vector3(0, 2, 0), Vector3(0, 1, 0));
    EXPECT_TRUE(plane.normal().Equals(Boxed(Vector3(0, 1, 0))));
    EXPECT_EQ(plane.distance(), -1.0f);

    // Starts at a value no case expects, which shows that a miss writes the output too: 0 for a
    // parallel ray, -2 for a plane behind the origin.
    float enter = 5.0f;
    EXPECT_FALSE(plane.Raycast(Ray(Vector3(0, 3, 0), Vector3(1, 0, 0)), enter));
    EXPECT_EQ(enter, 0.0f);
    EXPECT_FALSE(plane.Raycast(Ray(Vector3(0, 3, 0), Vector3(0, 1, 0)), enter));
    EXPECT_EQ(enter, -2.0f);
    // The answer is 2 and not 0.5 because Ray normalises its direction of length 4; a zero
    // direction counts as parallel.
    EXPECT_TRUE(plane.Raycast(Ray(Vector3(0, 3, 0), Vector3(0, -4, 0)), enter));
    EXPECT_EQ(enter, 2.0f);
    EXPECT_FALSE(plane.Raycast(Ray(Vector3(0, 3, 0), Vector3()), enter));
    EXPECT_EQ(enter, 0.0f);
    EXPECT_TRUE(Ray(Vector3(1, 0, 0), Vector3(0, 0, 5)).GetPoint(2).Equals(Boxed(Vector3(1, 0, 2))));
}

TEST(Color, ConversionsAndConstants)
{
    // 0.5 * 255 = 127.5 is cut to 127, values outside 0 to 1 are clamped, and NaN becomes 0.
    const Color32 packed = Color(0.5f, 1.2f, -0.1f, kNaN);
    EXPECT_EQ(packed.r, 127);
    EXPECT_EQ(packed.g, 255);
    EXPECT_EQ(packed.b, 0);
    EXPECT_EQ(packed.a, 0);
    const Color unpacked = Color32(255, 0, 128, 255);
    EXPECT_TRUE(unpacked.Equals(Boxed(Color(1, 0, 0.501960814f, 1))));
    EXPECT_TRUE(Color::yellow().Equals(Boxed(Color(1, 0.921568632f, 0.0156862754f, 1))));
    // Lerp clamps its factor, so 2 gives the end colour, alpha included.
    EXPECT_TRUE(Color::Lerp(Color::black(), Color(1, 1, 1, 0), 2.0f).Equals(Boxed(Color(1, 1, 1, 0))));
    EXPECT_TRUE(Color::Lerp(Color(0, 0, 0, 0), Color(1, 1, 1, 1), 0.5f).Equals(Boxed(Color(0.5f, 0.5f, 0.5f, 0.5f))));
    EXPECT_TRUE(Color(1, 1, 1) == Color::white());
    EXPECT_TRUE(Color::red() * 0.5f != Color::red());
    EXPECT_EQ(Color(1, 2, 3, 4).GetHashCode(), VorlaEngine::Vector4(1, 2, 3, 4).GetHashCode());
}
} // namespace
} // namespace EngineAPITest
