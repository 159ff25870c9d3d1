// Ray and segment queries against real kit scenes, through the manager and the engine's raycast
// interface.
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/PhysXRaycast.h"
#include "Runtime/Physics3D/tests/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
constexpr float kQueryNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kQueryInfinity = std::numeric_limits<float>::infinity();
// One bit per layer, bit n for layer n, so all 32 layers are included.
constexpr uint32_t kQueryAllLayers = 0xFFFFFFFFu;

// Scene fixture with short ways to place a box collider and to reach the engine's raycast
// interface. Boxes are unit cubes unless a size is given, so a box at z = 6 has its near face at
// 5.5; the expected distances below follow from that.
class PhysicsQueriesTest : public PhysicsSceneTest
{
protected:
    BoxCollider& Box(const Vector3f& position, const Vector3f& size = Vector3f(1, 1, 1), Transform* parent = nullptr)
    {
        Vorla::GameObject& object = MakeObject(position, parent);
        BoxCollider& box = Add<BoxCollider>(object, "BoxCollider");
        box.SetSize(size);
        return box;
    }

    static IRaycast& Interface()
    {
        IRaycast* raycast = GetIPhysXRaycast();
        // A non-fatal check, because the function returns a reference and the fatal form cannot be
        // used here.
        EXPECT_NE(raycast, nullptr);
        return *raycast;
    }
};
} // namespace

TEST_F(PhysicsQueriesTest, TheNearestHitFollowsTheTriggerLayerAndStartingInsideRules)
{
    ASSERT_EQ(GetIPhysXRaycast(), GetPhysXRaycast()) << "the module's queries are the engine's raycast interface";
    // The first rays begin at the centre of this box. It must not be reported, since a query
    // ignores a shape it starts inside.
    BoxCollider& start = Box(Vector3f(0, 0, 0));
    BoxCollider& trigger = Box(Vector3f(0, 0, 3));
    trigger.SetIsTrigger(true);
    BoxCollider& wall = Box(Vector3f(0, 0, 6));
    BoxCollider& high = Box(Vector3f(0, 10, 6));
    // Layer 31 uses the highest mask bit, so the cases also cover a mask that would be negative as
    // a signed number.
    high.GetGameObjectPtr()->SetLayer(31);

    // One ray with its settings and its expected answer. The distance is compared only when a
    // collider is expected.
    struct Case
    {
        const char* name;
        Vector3f origin;
        Vector3f direction;
        float maxDistance;
        uint32_t mask;
        bool hitTriggers;
        const BoxCollider* expected; // null: no hit
        float distance;
    };

    // All rays run along +z apart from the NaN one. The trigger at z = 3 is met at 2.5 and the
    // wall at 5.5, so a limit of 5 falls short of the wall. The rays that start at z = -5 aim at
    // the first box from outside, so only the mask or the invalid number keeps them from hitting.
    const Case cases[] = {
        {"from inside the first box, the trigger beyond",
         {0, 0, 0},
         {0, 0, 1},
         100,
         kQueryAllLayers,
         true,
         &trigger,
         2.5f},
        {"triggers left out: the wall", {0, 0, 0}, {0, 0, 1}, 100, kQueryAllLayers, false, &wall, 5.5f},
        {"an infinite ray", {0, 0, 0}, {0, 0, 1}, kQueryInfinity, kQueryAllLayers, false, &wall, 5.5f},
        {"too short", {0, 0, 0}, {0, 0, 1}, 5.0f, kQueryAllLayers, false, nullptr, 0},
        {"mask 0", {0, 0, -5}, {0, 0, 1}, 100, 0u, true, nullptr, 0},
        {"layer 31 without its bit", {0, 10, 0}, {0, 0, 1}, 100, 0x7FFFFFFFu, true, nullptr, 0},
        {"layer 31 with its bit", {0, 10, 0}, {0, 0, 1}, 100, 0x80000000u, true, &high, 5.5f},
        {"a NaN direction", {0, 0, -5}, {kQueryNaN, 0, 1}, 100, kQueryAllLayers, true, nullptr, 0},
        {"a NaN distance", {0, 0, -5}, {0, 0, 1}, kQueryNaN, kQueryAllLayers, true, nullptr, 0},
        {"an infinite origin", {0, 0, -kQueryInfinity}, {0, 0, 1}, 100, kQueryAllLayers, true, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The trigger rule is a manager setting, not an argument, so it is set again for each case
        // before either query runs.
        m_Manager->EditSettings().raycastsHitTriggers = c.hitTriggers;
        RaycastHit hit;
        const bool found = m_Manager->Raycast(c.origin, c.direction, hit, c.mask, c.maxDistance);
        RaycastHit viaInterface;
        // The two entries take mask and distance in opposite orders. Both are numbers that convert
        // into each other, so a swap would still compile.
        EXPECT_EQ(Interface().Raycast(Ray(c.origin, c.direction), c.maxDistance, c.mask, viaInterface), found);
        // Fatal, so the hit is never examined when the outcome is already wrong.
        ASSERT_EQ(found, c.expected != nullptr);
        if (found)
        {
            EXPECT_EQ(hit.collider, c.expected);
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
            // The directions that hit have unit length, so origin plus direction times distance is
            // the hit point.
            ExpectNear(hit.point, c.origin + c.direction * c.distance, 1e-3f);
            ExpectNear(hit.normal, Vector3f(0, 0, -1), 1e-3f);
            EXPECT_EQ(hit.faceID, -1) << "a box has no mesh triangle";
            EXPECT_EQ(viaInterface.collider, c.expected);
        }
    }
    (void)start;
}

TEST_F(PhysicsQueriesTest, AllHitsComeInTheKitsOrderAndTheNextQueryReplacesThem)
{
    // Created far, near, middle, so that creation order cannot pass for order by distance.
    const BoxCollider* boxes[] = {&Box(Vector3f(0, 0, 9)), &Box(Vector3f(0, 0, 3)), &Box(Vector3f(0, 0, 6))};
    // Off to the side of the ray; it must not appear in the list, which is why three hits are
    // expected and not four.
    Box(Vector3f(5, 0, 6));
    const Ray ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1));

    // This is a reference to the manager's own list, not a copy. Code that needs the hits after
    // another query has to copy them first.
    const dynamic_array<RaycastHit>& hits = m_Manager->RaycastAll(ray, kQueryAllLayers, 100.0f);
    ASSERT_EQ(hits.size(), 3u);
    // The kit answers its touches nearest first.
    EXPECT_EQ(hits[0].collider, boxes[1]);
    EXPECT_EQ(hits[1].collider, boxes[2]);
    EXPECT_EQ(hits[2].collider, boxes[0]);
    EXPECT_NEAR(hits[2].distance, 8.5f, 1e-3f);

    // With a limit of 4 only the box at z = 3 is reached (2.5); the next one starts at 5.5. The
    // result is seen through the reference taken earlier.
    m_Manager->RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), kQueryAllLayers, 4.0f);
    ASSERT_EQ(hits.size(), 1u) << "the manager's one list holds the latest query";
    EXPECT_EQ(hits[0].collider, boxes[1]);
    EXPECT_TRUE(m_Manager->RaycastAll(ray, kQueryAllLayers, kQueryNaN).empty());

    dynamic_array<RaycastHit> gathered(kMemTempAlloc);
    // A default hit placed in front shows whether the query keeps what the caller's array already
    // holds.
    gathered.push_back(RaycastHit());
    dynamic_array<RaycastHit>& answered = Interface().RaycastAll(ray, kQueryAllLayers, gathered, 100.0f);
    EXPECT_EQ(&answered, &gathered);
    // One entry from before plus the three hits, which follow it nearest first.
    ASSERT_EQ(gathered.size(), 4u) << "the interface appends";
    EXPECT_EQ(gathered[0].collider, nullptr);
    EXPECT_EQ(gathered[3].collider, boxes[0]);
    // Mask 0 finds nothing and leaves the four entries in place.
    EXPECT_EQ(Interface().RaycastAll(ray, 0u, gathered, 100.0f).size(), 4u);
}

TEST_F(PhysicsQueriesTest, AHitNamesTheBodysGameObjectForAChildCollider)
{
    Vorla::GameObject& parent = MakeObject(Vector3f(0, 0, 5));
    Add<Rigidbody>(parent, "Rigidbody").SetIsKinematic(true);
    // This collider has no body of its own; the Rigidbody sits on its parent.
    BoxCollider& child = Box(Vector3f(0, 0, 5), Vector3f(1, 1, 1), &TransformOf(*parent.GetTransform()));
    BoxCollider& lone = Box(Vector3f(0, 5, 5));

    RaycastHit hit;
    ASSERT_TRUE(Interface().Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0f, kQueryAllLayers, hit));
    EXPECT_EQ(hit.collider, &child);
    // The hit keeps the child as collider, while the game object is the one that carries the body.
    EXPECT_EQ(Interface().GetHitGameObject(hit), &parent);
    EXPECT_EQ(Interface().RaycastFirstHitObject(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0f, kQueryAllLayers),
              &parent);
    // Without a body above it, a collider answers with its own game object.
    EXPECT_EQ(Interface().RaycastFirstHitObject(Ray(Vector3f(0, 5, 0), Vector3f(0, 0, 1)), 100.0f, kQueryAllLayers),
              lone.GetGameObjectPtr());
    EXPECT_EQ(Interface().RaycastFirstHitObject(Ray(Vector3f(0, 50, 0), Vector3f(0, 0, 1)), 100.0f, kQueryAllLayers),
              nullptr);
    // A hit without a collider, as a default one is, gives null.
    EXPECT_EQ(Interface().GetHitGameObject(RaycastHit()), nullptr);
}

TEST_F(PhysicsQueriesTest, SegmentsSkipTriggersEmptySegmentsAndBodiesWhenStaticOnly)
{
    BoxCollider& wall = Box(Vector3f(0, 0, 2));
    BoxCollider& trigger = Box(Vector3f(3, 0, 1));
    trigger.SetIsTrigger(true);
    BoxCollider& wallBehind = Box(Vector3f(3, 0, 3));
    Vorla::GameObject& moving = MakeObject(Vector3f(6, 0, 2));
    Rigidbody& body = Add<Rigidbody>(moving, "Rigidbody");
    body.SetIsKinematic(true);
    BoxCollider& onBody = Add<BoxCollider>(moving, "BoxCollider");
    // Switched on to show that segment queries leave triggers out whatever this setting says.
    m_Manager->EditSettings().raycastsHitTriggers = true;

    // The first field is the caller's index, returned as rayIndex in a hit. Segment 1 lies inside
    // the wall, which spans z 1.5 to 2.5, so only its missing length keeps it from hitting.
    const CollisionRay segments[] = {
        {0, Vector3f(0, 0, 0), Vector3f(0, 0, 4)},       // the wall
        {1, Vector3f(0, 0, 1.8f), Vector3f(0, 0, 1.8f)}, // no length
        {2, Vector3f(3, 0, 0), Vector3f(3, 0, 4)},       // through the trigger to the wall behind
        {3, Vector3f(6, 0, 0), Vector3f(6, 0, 4)},       // the body's box
        {4, Vector3f(0, 0, -5), Vector3f(0, 0, -4)},     // nothing near
    };
    // Room for one hit per segment, although misses leave no entry.
    CollisionHit hits[5];
    // Hits are packed at the front: segments 0, 2 and 3 fill entries 0 to 2. The rayIndex, not the
    // position in the array, tells which segment was hit.
    ASSERT_EQ(Interface().BatchIntersect(segments, 5, hits, kQueryAllLayers, false), 3);
    EXPECT_EQ(hits[0].rayIndex, 0);
    ExpectNear(hits[0].point, Vector3f(0, 0, 1.5f), 1e-3f);
    ExpectNear(hits[0].normal, Vector3f(0, 0, -1), 1e-3f);
    EXPECT_EQ(hits[0].colliderInstanceID, wall.GetInstanceID());
    // With no body the collider is its own owner; for the box on the body further down, the owner
    // is the Rigidbody.
    EXPECT_EQ(hits[0].ownerInstanceID, wall.GetInstanceID());
    EXPECT_EQ(hits[1].rayIndex, 2);
    EXPECT_EQ(hits[1].colliderInstanceID, wallBehind.GetInstanceID());
    EXPECT_EQ(hits[2].rayIndex, 3);
    EXPECT_EQ(hits[2].colliderInstanceID, onBody.GetInstanceID());
    EXPECT_EQ(hits[2].ownerInstanceID, body.GetInstanceID());

    // The kinematic body's box counts as not static, so segment 3 drops out and two hits remain.
    EXPECT_EQ(Interface().BatchIntersect(segments, 5, hits, kQueryAllLayers, true), 2) << "static only";
    EXPECT_EQ(hits[1].rayIndex, 2);
    EXPECT_EQ(Interface().BatchIntersect(segments, 5, hits, 0u, false), 0);
    EXPECT_EQ(Interface().BatchIntersect(segments, 0, hits, kQueryAllLayers, false), 0);
}

TEST_F(PhysicsQueriesTest, ASegmentBatchConsidersAtMostItsCandidateShapes)
{
    // Has to be larger than kMaxSegmentShapes, or the limit would not show in the result.
    constexpr int kBoxes = 300;
    std::vector<CollisionRay> segments;
    for (int i = 0; i < kBoxes; ++i)
    {
        // Twenty columns two units apart, so unit boxes leave a gap and each segment meets its own
        // box alone. Box 45 is in column 5, row 2, at x = 10, y = 4.
        const float x = float(i % 20) * 2.0f;
        const float y = float(i / 20) * 2.0f;
        Box(Vector3f(x, y, 2));
        segments.push_back(CollisionRay{i, Vector3f(x, y, 0), Vector3f(x, y, 4)});
    }
    std::vector<CollisionHit> hits(segments.size());
    // Every segment has a box in its path, so without the limit there would be 300 hits. Each
    // candidate shape answers one segment, so the number of hits equals the number of shapes
    // considered.
    EXPECT_EQ(Interface().BatchIntersect(segments.data(), kBoxes, hits.data(), kQueryAllLayers, true),
              PhysXRaycast::kMaxSegmentShapes);
}
