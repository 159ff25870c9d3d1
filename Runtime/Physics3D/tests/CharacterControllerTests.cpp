// The character controller over the installed kit: its settings and their kit description, moves
// on real scenes with their hit messages, the move filters and the built-in root motion.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Modules/RootMotionData.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Physics3D/Components/CharacterController.h"
#include "Runtime/Physics3D/tests/PhysicsTestSupport.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Time/TimeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
// One recorded message. The controller's record is copied, since the message's pointer is only
// read inside the handler, and destructionDeferred keeps the state as it was during the message.
struct HitMessage
{
    int32_t gameObject;
    ControllerHitRecord record;
    bool destructionDeferred;
};

// File-wide because the handler is a plain function with no way to reach the running test. SetUp
// empties it for each test.
std::vector<HitMessage> g_Hits;
// Run inside each hit message, after it was recorded.
std::function<void()> g_OnHit;

// The receiver is the mesh filter, so the object's id is reached through its component. The hit is
// stored before g_OnHit runs, because that callback may move another controller and enter this
// function again, which appends to the same vector.
void RecordHit(Object* receiver, int32_t, MessageData& data)
{
    auto* component = static_cast<Vorla::Component*>(receiver);
    g_Hits.push_back(HitMessage{component->GetGameObjectPtr()->GetInstanceID(),
                                *data.GetPointer<const ControllerHitRecord>(), IsImmediateDestroyDisallowed()});
    if (g_OnHit)
    {
        g_OnHit();
    }
}

// A mesh filter on a controller's object stands for a script with a hit handler.
const bool g_ListeningMeshFilters = []
{
    // Runs during static initialisation, before any test body, so the registration is in place
    // when the engine's classes start. An object without a mesh filter has no handler for the hit
    // message, which is what MakeController's `listening` switches.
    RegisterClassImplementation(MeshFilter::kClassID,
                                ClassImplementation{nullptr, 0,
                                                    [] {
                                                        RegisterMessageHandler(MeshFilter::kClassID,
                                                                               kControllerColliderHit, &RecordHit,
                                                                               kMessageParamScriptObject);
                                                    },
                                                    nullptr, nullptr});
    return true;
}();

// The record of the first version: the same fields, the slope allowed above 45.
struct FormerController
{
    // Transfer does not write this field, so it never reaches the stored bytes.
    bool enabled = true;
    float height = 2.0f;
    float radius = 0.3f;
    float slope = 60.0f;
    float step = 0.3f;
    float skin = 0.08f;
    float minMove = 0.001f;
    Vector3f center;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // The version number travels with the data and lets the reader treat these bytes as old.
        // The names below must match the component's own, since the safe read pairs fields by
        // name.
        transfer.DeclareVersion(1);
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(slope, "m_SlopeLimit");
        transfer.Transfer(step, "m_StepOffset");
        transfer.Transfer(skin, "m_SkinWidth");
        transfer.Transfer(minMove, "m_MinMoveDistance");
        transfer.Transfer(center, "m_Center");
    }
};

// Scene fixture with a recorder for hit messages. The two globals are reset around each test, so
// no hits or callbacks pass from one test to the next.
class CharacterControllerTest : public PhysicsSceneTest
{
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        g_Hits.clear();
        g_OnHit = nullptr;
    }

    void TearDown() override
    {
        // The callbacks capture a test's locals by reference, and those are gone once the body has
        // returned. Clearing the callback before the base teardown keeps a late message from
        // running it.
        g_OnHit = nullptr;
        PhysicsSceneTest::TearDown();
    }

    // Makes a capsule of radius 0.5 and height 2, so its lowest point lies 1 below the given
    // position: at y = 1.1 it hovers 0.1 above a floor whose top is at 0. With `listening` false
    // the object gets no mesh filter and so no hit handler.
    CharacterController& MakeController(const Vector3f& position, bool listening = true)
    {
        Vorla::GameObject& object = MakeObject(position);
        if (listening)
        {
            AddComponentByName(object, "MeshFilter", nullptr);
        }
        auto& controller = Add<CharacterController>(object, "CharacterController");
        controller.SetRadius(0.5f);
        controller.SetHeight(2.0f);
        return controller;
    }

    // `size` is the full edge length, so a wall at x = 2 with size 1 has its near face at x = 1.5.
    // A parent makes the box a child of that Transform.
    BoxCollider& MakeWall(const Vector3f& position, const Vector3f& size, Transform* parent = nullptr)
    {
        Vorla::GameObject& object = MakeObject(position, parent);
        auto& box = Add<BoxCollider>(object, "BoxCollider");
        box.SetSize(size);
        return box;
    }

    static Vector3f PositionOf(CharacterController& controller) { return TransformOf(controller).GetPosition(); }
};
} // namespace

// Checks the numbers handed to the kit both in the description and in the live controller. The kit
// takes the slope as a cosine and the height as the straight part between the two end caps, after
// scaling.
TEST_F(CharacterControllerTest, SettingsReachTheKitScaledAndClamped)
{
    // The zero scale's default step is refused when the component is added.
    ReportRecorder recorder;

    struct Case
    {
        const char* what;
        Vector3f scale;
        float slope;
        float radius;
        float height;
        float kitSlope;
        float kitRadius;
        float kitHeight;
    };

    // Stretched: the radius is 0.3 x 2 = 0.6 and the height 2 x 3 - 2 x 0.6 = 4.8. A height below
    // two radii gives 1 - 2 = -1, which is raised to 0.00001; a radius of 3e38 is cut to 1e9. The
    // cosine for 120 degrees would be negative and is held at 0.
    const Case cases[] = {
        {"plain", {1, 1, 1}, 45.0f, 0.3f, 2.0f, 0.70710677f, 0.3f, 1.4f},
        {"slope above 90", {1, 1, 1}, 120.0f, 0.3f, 2.0f, 0.0f, 0.3f, 1.4f},
        {"stretched", {2, 3, 1}, 0.0f, 0.3f, 2.0f, 1.0f, 0.6f, 4.8f},
        {"zero scale", {0, 0, 0}, 45.0f, 0.3f, 2.0f, 0.70710677f, 0.00001f, 0.00001f},
        {"height below two radii", {1, 1, 1}, 45.0f, 1.0f, 1.0f, 0.70710677f, 1.0f, 0.00001f},
        {"radius near the float limit", {1, 1, 1}, 45.0f, 3e38f, 2.0f, 0.70710677f, 1e9f, 0.00001f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vorla::GameObject& object = MakeObject(Vector3f(0, 10, 0));
        TransformOf(*object.GetTransform()).SetLocalScale(c.scale);
        auto& controller = Add<CharacterController>(object, "CharacterController");
        controller.SetSlopeLimit(c.slope);
        controller.SetRadius(c.radius);
        controller.SetHeight(c.height);
        // A zero step is acceptable even for the tiny capsules of the clamped cases, so the Create
        // call that follows can succeed where adding the component was refused.
        controller.SetStepOffset(0.0f);
        controller.Create(nullptr);
        const VorlaPhys::CapsuleControllerDesc desc = controller.DescribeController();
        EXPECT_NEAR(desc.slopeLimit, c.kitSlope, 1e-5f);
        EXPECT_FLOAT_EQ(desc.radius, c.kitRadius);
        EXPECT_FLOAT_EQ(desc.height, c.kitHeight);
        EXPECT_FLOAT_EQ(desc.contactOffset, 0.08f);
        // The kit object carries a pointer back to its component, and the shape does the same
        // further down.
        EXPECT_EQ(desc.userData, &controller);
        ASSERT_NE(controller.GetKitController(), nullptr);
        EXPECT_NEAR(controller.GetKitController()->getSlopeLimit(), c.kitSlope, 1e-5f);
        EXPECT_FLOAT_EQ(controller.GetKitController()->getRadius(), c.kitRadius);
        EXPECT_FLOAT_EQ(controller.GetKitController()->getHeight(), c.kitHeight);
        EXPECT_EQ(controller.GetShape()->userData, &controller);
    }

    Vorla::GameObject& stretched = MakeObject(Vector3f(5, 10, 0));
    TransformOf(*stretched.GetTransform()).SetLocalScale(Vector3f(2, 3, 1));
    auto& controller = Add<CharacterController>(stretched, "CharacterController");
    controller.SetRadius(0.3f);
    controller.SetHeight(2.0f);
    // The bounds cover the whole capsule, caps included: half of 2 x 3 gives 3 in y, while the
    // radius of 0.6 gives the other two axes.
    const AABB bounds = controller.GetBounds();
    ExpectNear(bounds.m_Center, Vector3f(5, 10, 0));
    ExpectNear(bounds.m_Extent, Vector3f(0.6f, 3.0f, 0.6f));
    // A later scale change resizes the live capsule.
    TransformOf(controller).SetLocalScale(Vector3f(1, 1, 1));
    // No Create call stands between the scale change and these checks. At scale 1 the straight
    // part is 2 - 2 x 0.3 = 1.4.
    EXPECT_FLOAT_EQ(controller.GetKitController()->getRadius(), 0.3f);
    EXPECT_FLOAT_EQ(controller.GetKitController()->getHeight(), 1.4f);
}

// Writes a version 1 record with a slope of 60, reads it into a controller through its type tree,
// then sends the controller's present record through a plain binary write and read.
TEST_F(CharacterControllerTest, FormerDataCapsTheSlopeAndTheRecordRoundTrips)
{
    FormerController former;
    auto* controller =
        static_cast<CharacterController*>(CreateObjectByClassID(CharacterController::kClassID, 0, kMemBaseObject));
    // The object is made without a game object or a load, so Reset supplies its defaults before
    // the data is read over them.
    controller->Reset();
    const std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { former.Transfer(t); });
    // The tree describes the old layout and is what the safe read matches the bytes against, so it
    // has to come from the same struct that wrote them.
    TypeTree tree;
    GenerateTypeTree(former, "CharacterController", tree, 0);
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { controller->Transfer_SafeRead(t); });
    EXPECT_FLOAT_EQ(controller->GetSlopeLimit(), 45.0f);

    // Today's record keeps a steeper slope.
    controller->SetSlopeLimit(70.0f);
    controller->SetStepOffset(0.25f);
    controller->SetCenter(Vector3f(1, 2, 3));
    const std::vector<uint8_t> current =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { controller->Transfer_BinaryWrite(t); });
    auto* copy =
        static_cast<CharacterController*>(CreateObjectByClassID(CharacterController::kClassID, 0, kMemBaseObject));
    copy->Reset();
    TransferTest::Read<BinaryReadTransfer>(current, 0, [&](BinaryReadTransfer& t) { copy->Transfer_BinaryRead(t); });
    EXPECT_FLOAT_EQ(copy->GetSlopeLimit(), 70.0f);
    EXPECT_FLOAT_EQ(copy->GetStepOffset(), 0.25f);
    EXPECT_EQ(copy->GetCenter(), Vector3f(1, 2, 3));
    // Neither controller was attached to a game object, so the test deletes both itself.
    DeleteObjectNow(copy);
    DeleteObjectNow(controller);
}

// Settings that cannot form a capsule controller must remove the one already there, while a
// refused trigger request must leave it alone.
TEST_F(CharacterControllerTest, InvalidSettingsAndTriggerRequestsAreRefused)
{
    ReportRecorder recorder;

    struct Case
    {
        const char* what;
        float step;
        float skin;
    };

    // MakeController gives a height of 2, so a step of 2.5 is taller than the capsule. The second
    // case keeps a valid step and fails on the skin alone.
    const Case cases[] = {{"a step above the capsule", 2.5f, 0.08f}, {"no skin", 0.3f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_Logged.clear();
        CharacterController& controller = MakeController(Vector3f(0, 5, 0));
        ASSERT_NE(controller.GetKitController(), nullptr);
        controller.SetStepOffset(c.step);
        controller.SetSkinWidth(c.skin);
        controller.Create(nullptr);
        // The log was cleared at the top of the pass, so this counts one report for the two
        // setters and Create together.
        EXPECT_EQ(recorder.Count("CharacterController settings are invalid.", kReportError), 1u);
        EXPECT_EQ(controller.GetKitController(), nullptr);
        EXPECT_EQ(controller.GetShape(), nullptr);
        // With no kit controller a move does nothing and returns no collision flags.
        EXPECT_EQ(controller.Move(Vector3f(1, 0, 0)), 0u);
    }

    g_Logged.clear();
    CharacterController& solid = MakeController(Vector3f(10, 5, 0));
    solid.SetIsTrigger(true);
    EXPECT_EQ(recorder.Count("A Character Controller cannot be a trigger.", kReportError), 1u);
    EXPECT_FALSE(solid.GetIsTrigger());
    EXPECT_NE(solid.GetKitController(), nullptr);
}

// One sideways move against a wall, followed through its results: the flags, the messages, the
// Transform and the velocity.
TEST_F(CharacterControllerTest, WalkingIntoAWallReportsEachTouchedShapeInOrder)
{
    CharacterController& controller = MakeController(Vector3f(0, 1.1f, 0));
    MakeWall(Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20));
    BoxCollider& wall = MakeWall(Vector3f(2, 1, 0), Vector3f(1, 4, 4));

    // The wall's near face is at x = 1.5. With a radius of 0.5 and a skin of 0.08 the centre stops
    // near 0.92, well short of the requested 2.
    const uint32_t flags = controller.Move(Vector3f(2, 0, 0));
    EXPECT_NE(flags & VorlaPhys::ControllerCollisionFlag::eCOLLISION_SIDES, 0u);
    ASSERT_FALSE(g_Hits.empty());
    const HitMessage* wallHit = nullptr;
    for (const HitMessage& hit : g_Hits)
    {
        EXPECT_EQ(hit.gameObject, controller.GetGameObjectPtr()->GetInstanceID());
        EXPECT_TRUE(hit.destructionDeferred);
        ExpectNear(hit.record.moveDirection, Vector3f(1, 0, 0));
        // Direction and length describe the requested move, not the shorter distance that was
        // covered.
        EXPECT_FLOAT_EQ(hit.record.moveLength, 2.0f);
        // Keeps a pointer into g_Hits, which holds only while nothing is added to the vector or
        // cleared from it.
        wallHit = hit.record.collider == &wall ? &hit : wallHit;
    }
    ASSERT_NE(wallHit, nullptr);
    ExpectNear(wallHit->record.normal, Vector3f(-1, 0, 0), 1e-3f);
    EXPECT_NEAR(wallHit->record.point.x, 1.5f, 0.05f);
    // Stopped by the wall, the Transform follows the kit position.
    EXPECT_LT(PositionOf(controller).x, 1.0f);
    const VorlaPhys::ExtendedVec3& kit = controller.GetKitController()->getPosition();
    ExpectNear(PositionOf(controller), Vector3f(float(kit.x), float(kit.y), float(kit.z)));
    const TimeManager* time = GetTimeManager();
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    // The controller started at x = 0, so its position equals the distance moved, and velocity is
    // that distance times the inverse frame time. The tolerance grows with the same factor because
    // it magnifies position errors.
    EXPECT_NEAR(controller.GetVelocity().x, PositionOf(controller).x * inverseDelta, 1e-3f * (1 + inverseDelta));
    // Deferred destruction is on inside each message and must be off again once Move returns.
    EXPECT_FALSE(IsImmediateDestroyDisallowed());

    // A controller whose object has no handler records nothing.
    g_Hits.clear();
    CharacterController& quiet = MakeController(Vector3f(0, 1.1f, 3), false);
    quiet.Move(Vector3f(2, 0, 0));
    EXPECT_TRUE(g_Hits.empty());
}

// A move with one non-finite component is refused as a whole, so its valid x part must not be
// applied either.
TEST_F(CharacterControllerTest, NonFiniteMovesChangeNothing)
{
    CharacterController& controller = MakeController(Vector3f(0, 3, 0));
    // Copied by value: the kit's position is read through a reference, which would show any later
    // change and make the comparison pass for nothing.
    const VorlaPhys::ExtendedVec3 before = controller.GetKitController()->getPosition();
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        EXPECT_EQ(controller.Move(Vector3f(1, bad, 0)), 0u);
        const VorlaPhys::ExtendedVec3& after = controller.GetKitController()->getPosition();
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.y, before.y);
        ExpectNear(PositionOf(controller), Vector3f(0, 3, 0));
    }
    // Loaded data may hold a minimum distance the kit would refuse; the move still happens.
    controller.SetMinMoveDistance(-1.0f);
    controller.Move(Vector3f(0, 0, 1));
    ExpectNear(PositionOf(controller), Vector3f(0, 3, 1));
}

// The vertical speed survives a move that touches nothing below and is cleared by one that lands.
TEST_F(CharacterControllerTest, LandingWhileFallingStopsTheVerticalSpeed)
{
    CharacterController& controller = MakeController(Vector3f(0, 1.2f, 0));
    MakeWall(Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20));

    controller.SetVerticalSpeed(-3.0f);
    // At y = 1.2 the capsule's underside is 0.2 above the floor, more than the skin of 0.08, so a
    // level move does not count as standing on it.
    controller.Move(Vector3f(0.5f, 0, 0));
    EXPECT_EQ(controller.GetCollisionFlags() & VorlaPhys::ControllerCollisionFlag::eCOLLISION_DOWN, 0u);
    EXPECT_FLOAT_EQ(controller.GetVerticalSpeed(), -3.0f);

    const uint32_t flags = controller.Move(Vector3f(0, -1, 0));
    EXPECT_NE(flags & VorlaPhys::ControllerCollisionFlag::eCOLLISION_DOWN, 0u);
    EXPECT_FLOAT_EQ(controller.GetVerticalSpeed(), 0.0f);

    // An outside move of the Transform places the kit capsule and clears the speed too.
    controller.SetVerticalSpeed(-2.0f);
    TransformOf(controller).SetPosition(Vector3f(4, 3, 0));
    const VorlaPhys::ExtendedVec3& kit = controller.GetKitController()->getPosition();
    // The kit keeps its position in doubles, and the value 4 is exact in both types, so no
    // tolerance is needed.
    EXPECT_DOUBLE_EQ(kit.x, 4.0);
    EXPECT_FLOAT_EQ(controller.GetVerticalSpeed(), 0.0f);
}

// Two reasons for passing through a shape: it belongs to the controller's own hierarchy, or its
// layer is set to ignore the controller's.
TEST_F(CharacterControllerTest, OwnChildrenAndSeparatedLayersNeverBlock)
{
    CharacterController& controller = MakeController(Vector3f(0, 5, 0));
    // A box on a child, in the way of the move.
    MakeWall(Vector3f(1.5f, 5, 0), Vector3f(1, 4, 4), &TransformOf(controller));
    controller.Move(Vector3f(3, 0, 0));
    ExpectNear(PositionOf(controller), Vector3f(3, 5, 0));
    EXPECT_TRUE(g_Hits.empty());

    m_Manager->IgnoreLayerCollision(8, 9, true);
    CharacterController& first = MakeController(Vector3f(20, 5, 0));
    CharacterController& second = MakeController(Vector3f(22, 5, 0));
    first.GetGameObjectPtr()->SetLayer(8);
    second.GetGameObjectPtr()->SetLayer(9);
    // The second controller stands at x = 22, between the start at 20 and the goal at 24, so
    // arriving at 24 means going straight through it.
    first.Move(Vector3f(4, 0, 0));
    ExpectNear(PositionOf(first), Vector3f(24, 5, 0));

    // On layers that collide the second one stops the first.
    second.GetGameObjectPtr()->SetLayer(8);
    // Both are now on layer 8. Coming back from 24 the two radii add up to 1, so the first must
    // stop just beyond x = 23.
    first.Move(Vector3f(-4, 0, 0));
    EXPECT_GT(PositionOf(first).x, 23.0f);
}

// A handler that disables the controller ends the move at the first message. No further messages
// are sent, and neither the Transform nor the velocity takes the result.
TEST_F(CharacterControllerTest, AControllerGoneInsideItsMessageStopsTheMove)
{
    CharacterController& controller = MakeController(Vector3f(0, 1.1f, 0));
    MakeWall(Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20));
    MakeWall(Vector3f(2, 1, 0), Vector3f(1, 4, 4));
    g_OnHit = [&]
    {
        controller.SetEnabled(false);
    };
    controller.Move(Vector3f(2, 0, 0));
    EXPECT_EQ(g_Hits.size(), 1u);
    ExpectNear(PositionOf(controller), Vector3f(0, 1.1f, 0));
    EXPECT_EQ(controller.GetVelocity(), Vector3f::zero);
    // The early way out must also end the deferral that covered the message.
    EXPECT_FALSE(IsImmediateDestroyDisallowed());
}

// A handler moves a second controller while the first is still sending its hits. Each controller
// must report its own hits, so the inner move may not replace or empty the outer one's list.
TEST_F(CharacterControllerTest, AMoveFromAHandlerKeepsItsOwnHits)
{
    CharacterController& outer = MakeController(Vector3f(0, 1.1f, 0));
    CharacterController& inner = MakeController(Vector3f(0, 1.1f, 10));
    MakeWall(Vector3f(0, -0.5f, 0), Vector3f(40, 1, 40));
    BoxCollider& wall = MakeWall(Vector3f(2, 1, 0), Vector3f(1, 4, 4));
    BoxCollider& innerWall = MakeWall(Vector3f(2, 1, 10), Vector3f(1, 4, 4));
    int innerMoves = 0;
    g_OnHit = [&]
    {
        // The inner move sends messages too, which run this callback again. The counter lets only
        // the first call move, so the recursion ends.
        if (innerMoves++ == 0)
        {
            inner.Move(Vector3f(2, -0.2f, 0));
        }
    };
    // Down onto the floor and into the wall: two shapes, the inner move made in the first message.
    outer.Move(Vector3f(2, -0.2f, 0));
    const int32_t outerID = outer.GetGameObjectPtr()->GetInstanceID();
    const int32_t innerID = inner.GetGameObjectPtr()->GetInstanceID();
    size_t outerHits = 0;
    bool outerMetWall = false;
    bool innerMetWall = false;
    for (const HitMessage& hit : g_Hits)
    {
        outerHits += hit.gameObject == outerID ? 1 : 0;
        outerMetWall = outerMetWall || (hit.gameObject == outerID && hit.record.collider == &wall);
        innerMetWall = innerMetWall || (hit.gameObject == innerID && hit.record.collider == &innerWall);
        // The outer wall turning up under the inner object's id would mean that the two moves
        // share one list.
        EXPECT_FALSE(hit.gameObject == innerID && hit.record.collider == &wall);
    }
    // The move goes down 0.2 across a gap of 0.1, so the floor is touched as well as the wall.
    // Each shape counts once.
    EXPECT_EQ(outerHits, 2u) << "the floor and the wall";
    EXPECT_TRUE(outerMetWall);
    EXPECT_TRUE(innerMetWall);
    EXPECT_LT(PositionOf(outer).x, 1.0f);
    EXPECT_LT(PositionOf(inner).x, 1.0f);
}

// Root motion blends two vertical sources by gravityWeight: the animation's own rise and the fall
// from the vertical speed. The horizontal delta and the target rotation apply in full.
TEST_F(CharacterControllerTest, RootMotionMovesByTheDeltaAndTheWeightedFall)
{
    const TimeManager* time = GetTimeManager();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const Quaternionf turned = NormalizeSafe(EulerToQuaternion(Vector3f(0, 1.0f, 0)));

    CharacterController& disabled = MakeController(Vector3f(0, 20, 0));
    disabled.SetEnabled(false);
    RootMotionData ignored;
    ignored.deltaPosition = Vector3f(1, 0, 0);
    disabled.ApplyBuiltinRootMotion(ignored);
    // A disabled controller leaves `handled` false, which tells the caller that the motion has not
    // been used.
    EXPECT_FALSE(ignored.handled);
    ExpectNear(PositionOf(disabled), Vector3f(0, 20, 0));

    struct Case
    {
        float weight;
        float speed;
    };

    // The weight also sets the x position, giving 0, 10 and 5, so the three controllers stand
    // clear of each other.
    for (const Case c : {Case{0.0f, -1.0f}, Case{1.0f, -1.0f}, Case{0.5f, 0.0f}})
    {
        SCOPED_TRACE(c.weight);
        CharacterController& controller = MakeController(Vector3f(10 * c.weight, 20, 0));
        controller.SetVerticalSpeed(c.speed);
        RootMotionData motion;
        motion.deltaPosition = Vector3f(0.5f, 0.25f, 0);
        motion.targetRotation = turned;
        motion.gravityWeight = c.weight;
        controller.ApplyBuiltinRootMotion(motion);
        // Gravity is added to the speed whatever the weight, so a fall builds up even while it
        // moves nothing.
        const float speed = c.speed + dt * m_Manager->GetGravity().y;
        EXPECT_FLOAT_EQ(controller.GetVerticalSpeed(), speed);
        // With a frame time of 0.02 and gravity of -9.81, weight 1 and speed -1 give a speed of
        // -1.1962 and a drop of about 0.024. Weight 0 gives the plain rise of 0.25.
        const float dy = dt * speed * c.weight + 0.25f * (1 - c.weight);
        ExpectNear(PositionOf(controller), Vector3f(10 * c.weight + 0.5f, 20 + dy, 0), 2e-3f);
        EXPECT_TRUE(motion.handled);
        const Quaternionf rotation = TransformOf(controller).GetRotation();
        // A quaternion and its negative are the same rotation, hence the absolute value of the dot
        // product.
        EXPECT_NEAR(std::fabs(Dot(rotation, turned)), 1.0f, 1e-5f);
    }
}

// Destroying the scene takes the kit controllers with it, so the component must drop its pointers.
// It outlives the scene and stays inert until Create is called again.
TEST_F(CharacterControllerTest, ANewSceneLeavesNoControllerBehind)
{
    CharacterController& controller = MakeController(Vector3f(0, 3, 0));
    ASSERT_NE(controller.GetKitController(), nullptr);
    PhysicsManager::DestroyScene();
    PhysicsManager::CreateScene(false);
    EXPECT_EQ(controller.GetKitController(), nullptr);
    EXPECT_EQ(controller.GetShape(), nullptr);
    EXPECT_EQ(controller.Move(Vector3f(1, 0, 0)), 0u);
    // The scene's new controller manager takes it again.
    controller.Create(nullptr);
    ASSERT_NE(controller.GetKitController(), nullptr);
    controller.Move(Vector3f(1, 0, 0));
    ExpectNear(PositionOf(controller), Vector3f(1, 3, 0));
}
