// The queries: line and ray casts with their start-inside, trigger and depth rules, point overlaps
// by depth, and the 3D ray that the cameras' mouse events cast.
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/tests/Physics2DTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// As a layer mask, -1 has all 32 bits set, so a collider passes on whichever layer it is. Clearing
// one bit, as ~(1 << 4) does below, drops just that layer.
constexpr int32_t kAllLayers = -1;
// Passed as a depth limit it leaves that side open, and passed as a distance it asks for an
// unlimited ray.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

class Physics2DQueriesTest : public Physics2DTest
{
protected:
    // The added component is chosen by T::kClassID, which is what makes the cast back to T valid.
    // The position's z is the depth that the queries filter and sort by.
    template <class T>
    T& Collider(const char* name, const Vector3f& position)
    {
        Vorla::GameObject& object = MakeObject(name, position);
        EngineString error;
        return *static_cast<T*>(AddComponentWithRequirements(object, T::kClassID, nullptr, error));
    }

    // Reused from query to query, so its entries have to be read before the next call fills it
    // again.
    dynamic_array<RaycastHit2D> hits{kMemTempAlloc};
};
} // namespace

TEST_F(Physics2DQueriesTest, LineCastsGiveOneHitPerColliderInOrder)
{
    // One collider of two pieces, and a box behind it.
    PolygonCollider2D& pair = Collider<PolygonCollider2D>("pair", Vector3f(0, 0, 0));
    // The pieces span x -4 to -2 and x 2 to 4, both with y from -1 to 1, so a line along y 0
    // crosses each of them.
    const std::vector<Vector2f> left = {{-4, -1}, {-4, 1}, {-2, 1}, {-2, -1}};
    const std::vector<Vector2f> right = {{2, -1}, {2, 1}, {4, 1}, {4, -1}};
    pair.EditPaths().SetPathCount(2);
    pair.EditPaths().SetPath(0, left.data(), left.size());
    pair.EditPaths().SetPath(1, right.data(), right.size());
    // The paths were edited directly, so the fixtures are rebuilt here before any query looks for
    // the two pieces.
    pair.RebuildFixtures(true, nullptr);
    // With fewer than two fixtures the collider could not be met twice, and the hit count below
    // would prove nothing.
    ASSERT_EQ(pair.GetFixtures().size(), 2u);
    BoxCollider2D& box = Collider<BoxCollider2D>("box", Vector3f(8, 0, 0));

    // The line crosses three fixtures but yields two hits: the pair is reported once, at its
    // nearest piece, and then the box.
    ASSERT_EQ(Manager().LinecastAll(Vector2f(-10, 0), Vector2f(10, 0), kAllLayers, hits, -kInfinity, kInfinity), 2u);
    EXPECT_EQ(hits[0].collider, &pair);
    EXPECT_NEAR(hits[0].point.x, -4.0f, 0.02f);
    // The line runs 20 units from x -10 and enters the left piece at x -4, so the distance is 6
    // and the fraction 6 / 20 = 0.3.
    EXPECT_NEAR(hits[0].distance, 6.0f, 0.02f);
    EXPECT_NEAR(hits[0].fraction, 0.3f, 0.002f);
    EXPECT_EQ(hits[1].collider, &box);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-5f);

    // The infinite ray reaches 100000 units and its fractions read as distances.
    ASSERT_EQ(
        Manager().RaycastAll(Vector2f(-10, 0), Vector2f(3, 0), kAllLayers, hits, kInfinity, -kInfinity, kInfinity), 2u);
    EXPECT_NEAR(hits[1].fraction, hits[1].distance, 0.01f);
    // The box's near face is at x 7.5, which is 17.5 from x -10. The direction has length 3, so
    // this also shows that its length does not scale the distance.
    EXPECT_NEAR(hits[1].distance, 17.5f, 0.02f);

    // The counted forms keep the nearest hits; a count of 0 casts nothing.
    RaycastHit2D first[2];
    // A marker value: if it is still there after the call with a count of 0, the buffer was not
    // written.
    first[0].distance = -1.0f;
    EXPECT_EQ(Manager().Linecast(Vector2f(-10, 0), Vector2f(10, 0), kAllLayers, first, 0, -kInfinity, kInfinity), 0u);
    EXPECT_EQ(first[0].distance, -1.0f);
    // Cast from the right, the box is the nearer collider, so it must take the single place.
    ASSERT_EQ(Manager().Linecast(Vector2f(10, 0), Vector2f(-10, 0), kAllLayers, first, 1, -kInfinity, kInfinity), 1u);
    EXPECT_EQ(first[0].collider, &box);
    EXPECT_EQ(
        Manager().Raycast(Vector2f(-10, 0), Vector2f(1, 0), kAllLayers, first, 2, kInfinity, -kInfinity, kInfinity),
        2u);
    EXPECT_EQ(first[0].collider, &pair);
    EXPECT_EQ(first[1].collider, &box);
    // The ray runs along z through x -3, within the left piece, so it meets the plane inside the
    // pair.
    EXPECT_EQ(
        Manager().GetRayIntersection(Ray(Vector3f(-3, 0, -10), Vector3f(0, 0, 1)), kAllLayers, first, 1, kInfinity),
        1u);
    EXPECT_EQ(first[0].collider, &pair);

    // A layer mask without the box's layer leaves it out; a depth range outside z 0 finds nothing.
    box.GetGameObjectPtr()->SetLayer(4);
    EXPECT_EQ(Manager().LinecastAll(Vector2f(-10, 0), Vector2f(10, 0), ~(1 << 4), hits, -kInfinity, kInfinity), 1u);
    // The two limits may come in either order: 5 and 1 mean depths 1 to 5, which leave out z 0,
    // while 1 and -1 mean -1 to 1, which take it in.
    EXPECT_EQ(Manager().LinecastAll(Vector2f(-10, 0), Vector2f(10, 0), kAllLayers, hits, 5.0f, 1.0f), 0u);
    EXPECT_EQ(Manager().LinecastAll(Vector2f(-10, 0), Vector2f(10, 0), kAllLayers, hits, 1.0f, -1.0f), 2u);
}

TEST_F(Physics2DQueriesTest, StartInsideAndTriggersFollowTheSettings)
{
    BoxCollider2D& box = Collider<BoxCollider2D>("box", Vector3f(0, 0, 0));
    // The box now spans x -1 to 1, so the line from x 0.5 to x 5 starts inside it and only leaves
    // it.
    box.SetSize(Vector2f(2, 2));

    struct Case
    {
        bool startInColliders;
        bool hitTriggers;
        bool trigger;
        size_t hits;
    };

    // A solid box is found only if starting inside counts. A trigger must also pass the trigger
    // setting, so the last row finds nothing although starting inside is allowed.
    const Case cases[] = {
        {true, true, false, 1},
        {false, true, false, 0},
        {true, true, true, 1},
        {true, false, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.startInColliders << c.hitTriggers << c.trigger);
        // Both settings are written before each cast, so a row does not depend on what the row
        // before it left behind.
        Settings().EditSettings().raycastsStartInColliders = c.startInColliders;
        Settings().EditSettings().raycastsHitTriggers = c.hitTriggers;
        box.SetIsTrigger(c.trigger);
        ASSERT_EQ(Manager().LinecastAll(Vector2f(0.5f, 0), Vector2f(5, 0), kAllLayers, hits, -kInfinity, kInfinity),
                  c.hits);
        if (c.hits != 0)
        {
            // A cast that starts inside has no entry point to report. It gives fraction and
            // distance 0, the start as the point, and a normal against the cast direction, here
            // -x.
            EXPECT_EQ(hits[0].fraction, 0.0f);
            EXPECT_EQ(hits[0].distance, 0.0f);
            EXPECT_EQ(hits[0].point, Vector2f(0.5f, 0));
            EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-6f);
        }
    }
}

TEST_F(Physics2DQueriesTest, PointsAndCameraRaysGoByDepth)
{
    // Both circles share x 0 and y 0 and differ only in z, so depth alone decides the order of the
    // results.
    CircleCollider2D& near = Collider<CircleCollider2D>("near", Vector3f(0, 0, -1));
    CircleCollider2D& far = Collider<CircleCollider2D>("far", Vector3f(0, 0, 2));
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    ASSERT_EQ(Manager().OverlapPointAll(Vector2f(0.5f, 0), kAllLayers, colliders, -kInfinity, kInfinity), 2u);
    // Point overlaps come sorted by ascending z: -1 before 2.
    EXPECT_EQ(colliders[0], &near);
    EXPECT_EQ(colliders[1], &far);

    // From z -10 towards +z the nearer depth comes first; from z 10 towards -z the other one.
    ASSERT_EQ(Manager().GetRayIntersectionAll(Ray(Vector3f(0.1f, 0, -10), Vector3f(0, 0, 1)), kAllLayers, hits, 100.0f),
              2u);
    EXPECT_EQ(hits[0].collider, &near);
    // The ray covers z -10 to -1, so the distance is 9, and over a length of 100 the fraction is
    // 0.09.
    EXPECT_NEAR(hits[0].distance, 9.0f, 1e-4f);
    EXPECT_NEAR(hits[0].fraction, 0.09f, 1e-6f);
    ASSERT_EQ(
        Manager().GetRayIntersectionAll(Ray(Vector3f(0.1f, 0, 10), Vector3f(0, 0, -1)), kAllLayers, hits, kInfinity),
        2u);
    EXPECT_EQ(hits[0].collider, &far);
    EXPECT_NEAR(hits[0].distance, 8.0f, 1e-4f);
    // From z 10 down to z 2 is 8 units. With an infinite length the fraction carries the distance
    // itself, as in the 2D raycast.
    EXPECT_NEAR(hits[0].fraction, 8.0f, 1e-4f);

    // The mouse's hit object is the body's game object for a collider below a body.
    Vorla::GameObject& carrier = MakeObject("carrier", Vector3f(5, 0, 0));
    AddBody(carrier);
    // The child has the collider but no body of its own. The body sits on its parent, so the two
    // candidates for the answer are different objects.
    Vorla::GameObject& child = MakeObject("child", Vector3f(5, 0, 0), Quaternionf::identity(), &TransformOf(carrier));
    EngineString error;
    AddComponentWithRequirements(child, BoxCollider2D::kClassID, nullptr, error);
    EXPECT_EQ(Manager().RaycastFirstHitObject(Ray(Vector3f(5, 0, -10), Vector3f(0, 0, 1)), 50.0f, 0xFFFFFFFFu),
              &carrier);
    // This ray passes through both circles. The nearer one wins, and having no body it answers
    // with its own game object.
    EXPECT_EQ(Manager().RaycastFirstHitObject(Ray(Vector3f(0, 0, -10), Vector3f(0, 0, 1)), 50.0f, 0xFFFFFFFFu),
              near.GetGameObjectPtr());
    EXPECT_EQ(Manager().RaycastFirstHitObject(Ray(Vector3f(20, 0, -10), Vector3f(0, 0, 1)), 50.0f, 0xFFFFFFFFu),
              nullptr);
}

TEST_F(Physics2DQueriesTest, BoxCastsStopAtTheFirstTouch)
{
    BoxCollider2D& wall = Collider<BoxCollider2D>("wall", Vector3f(5, 0, 0));
    // The wall spans x 4 to 6. The box behind it keeps its default size.
    wall.SetSize(Vector2f(2, 2));
    Collider<BoxCollider2D>("behind", Vector3f(9, 0, 0));
    // Room for three with only two colliders in the way, so a count of 2 is not the buffer's
    // limit.
    RaycastHit2D found[3];

    // A unit box from the origin meets the wall's face at x 4 once its centre reaches x 3.5.
    ASSERT_EQ(Manager().BoxCast(Vector2f(0, 0), Vector2f(1, 1), Vector2f(2, 0), kAllLayers, found, 3, 0.0f, 10.0f,
                                -kInfinity, kInfinity),
              2u);
    EXPECT_EQ(found[0].collider, &wall);
    // The travel is 3.5 out of a distance of 10, hence 0.35. The direction's length of 2 does not
    // stretch the cast.
    EXPECT_NEAR(found[0].fraction, 0.35f, 0.01f);
    EXPECT_NEAR(found[0].distance, 3.5f, 0.05f);
    // The centroid is the cast box's centre at the touch, while the point lies on the wall's face,
    // half a box width (0.5) further on.
    EXPECT_NEAR(found[0].centroid.x, 3.5f, 0.05f);
    EXPECT_NEAR(found[0].point.x, 4.0f, 0.05f);
    EXPECT_NEAR(found[0].normal.x, -1.0f, 1e-3f);
    EXPECT_GT(found[1].fraction, found[0].fraction);

    struct Case
    {
        Vector2f origin;
        Vector2f size;
        // Passed to the cast as the buffer's capacity, whereas hits is the number of results
        // expected back.
        size_t count;
        bool startInColliders;
        size_t hits;
    };

    const Case cases[] = {
        {Vector2f(0, 0), Vector2f(0.00001f, 5), 3, true, 0}, // too thin to cast
        {Vector2f(0, 0), Vector2f(1, 1), 0, true, 0},        // no room for hits
        {Vector2f(0, 0), Vector2f(1, 1), 1, true, 1},        // the nearest only
        {Vector2f(5, 0), Vector2f(1, 1), 3, true, 2},        // starts inside the wall
        {Vector2f(5, 0), Vector2f(1, 1), 3, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.origin.x << " " << c.size.x << " " << c.count << c.startInColliders);
        Settings().EditSettings().raycastsStartInColliders = c.startInColliders;
        ASSERT_EQ(Manager().BoxCast(c.origin, c.size, Vector2f(1, 0), kAllLayers, found, c.count, 0.0f, 10.0f,
                                    -kInfinity, kInfinity),
                  c.hits);
        // Starting inside the wall either hits it at once or passes it over.
        if (c.hits != 0)
        {
            // Both checks compare truth values and fit these rows only. With the flag off, the one
            // row that has hits starts inside the wall and must find the other box. A row from the
            // origin with the flag off would hit the wall and fail here.
            EXPECT_EQ(found[0].collider == &wall, c.startInColliders);
            EXPECT_EQ(found[0].fraction == 0.0f, c.origin.x == 5 && c.startInColliders);
        }
    }
    // The last row leaves the flag off, so it is turned on again for whatever runs next.
    Settings().EditSettings().raycastsStartInColliders = true;
}
