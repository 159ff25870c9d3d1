// The colliders, the material, the rigid body and the constant force over the installed kit, and
// the step's reports between them on real scenes.
#include "Platform/Physics/PhysSeam.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Modules/RootMotionData.h"
#include "Runtime/Physics3D/CompletionTask.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Physics3D/Components/CapsuleCollider.h"
#include "Runtime/Physics3D/Components/ConstantForce.h"
#include "Runtime/Physics3D/Components/HingeJoint.h"
#include "Runtime/Physics3D/Components/Joint.h"
#include "Runtime/Physics3D/Components/PhysicMaterial.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/Components/SphereCollider.h"
#include "Runtime/Physics3D/Kit/VorlaPhysJoints.h"
#include "Runtime/Physics3D/PhysicsKitCallbacks.h"
#include "Runtime/Physics3D/tests/PhysicsTestSupport.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Time/TimeManager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Runs colliders, materials, bodies and joints in a real kit scene and compares the engine's view
// of them with the kit objects beneath. Hooks registered while statics are set up make box
// colliders, and a joint class of the tests, write the messages they hear into one global list,
// which the fixture empties before each test. A typical test builds objects, runs fixed steps on
// the manager and then looks at that list, the logged reports or the Transforms. Later parts read
// older serialized records into today's classes and change the set of bodies while a step is
// writing poses back.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The messages the box colliders' objects received, in order: (receiver's game object, message).
struct Received
{
    int32_t gameObject;
    std::string message;
    // 0 or 1 for a collision message, taken from the collision's reversed flag, and -1 for a
    // message that carries no collision.
    int32_t side;
    // A handler that destroys an object then only queues its destruction.
    bool destructionDeferred;
};

// The handlers are plain functions without state, so they need a global to write to. It grows over
// the steps of a test, and a test with several phases clears it between them.
std::vector<Received> g_Received;

void RecordMessage(Object* receiver, int32_t messageID, MessageData& data)
{
    auto* component = static_cast<Vorla::Component*>(receiver);
    int32_t side = -1;
    // The data holds a PhysicsCollision pointer only for this parameter type; a trigger message
    // must not be read that way.
    if (data.typeID == kMessageParamCollision)
    {
        side = data.GetPointer<PhysicsCollision>()->reversed ? 1 : 0;
    }
    // The flag is sampled inside the handler, while the message is being delivered. Asked after
    // the step, it would already have its normal value again.
    g_Received.push_back(Received{component->GetGameObjectPtr()->GetInstanceID(),
                                  GetMessageHandlerTable().GetMessageName(messageID), side,
                                  IsImmediateDestroyDisallowed()});
}

// The box collider takes the report messages in these tests: its class's initialise hook, which
// runs before the message dispatch is built, registers them.
void ListenOnBoxColliders()
{
    for (MessageIdentifier* message :
         {&kTriggerEnter, &kTriggerStay, &kTriggerExit, &kCollisionEnter, &kCollisionStay, &kCollisionExit})
    {
        // One recorder serves the six messages and tells them apart by the message id it is called
        // with. Each is registered with its own parameter type.
        RegisterMessageHandler(BoxCollider::kClassID, *message, &RecordMessage, message->parameterClassID);
    }
}

const bool g_ListeningBoxColliders = []
{
    // The flag this initialiser returns matters less than its side effect: the hook is registered
    // before main runs and so before the engine builds its classes.
    RegisterClassImplementation(BoxCollider::kClassID,
                                ClassImplementation{nullptr, 0, &ListenOnBoxColliders, nullptr, nullptr});
    return true;
}();

class PhysicsComponentsTest : public PhysicsSceneTest
{
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        g_Received.clear();
    }

    BoxCollider& AddBox(Vorla::GameObject& object, const Vector3f& size = Vector3f(1, 1, 1))
    {
        BoxCollider& box = Add<BoxCollider>(object, "BoxCollider");
        // The collider already has its shape when the size is set, so this also goes through the
        // path that resizes a live shape.
        box.SetSize(size);
        return box;
    }

    size_t CountReceived(const Vorla::GameObject& object, const char* message) const
    {
        size_t count = 0;
        for (const Received& r : g_Received)
        {
            // Messages are matched by game object and exact name, so two box colliders on one
            // object are counted together.
            count += r.gameObject == object.GetInstanceID() && r.message == message ? 1 : 0;
        }
        return count;
    }
};
} // namespace

TEST(ColliderContactBits, FollowTheSupportedMessages)
{
    EXPECT_EQ(ColliderContactReportBits(0), 0u);
    EXPECT_EQ(ColliderContactReportBits(1), 0x21C00u);
    EXPECT_EQ(ColliderContactReportBits(2), 0x21400u);
    // 0x21400 is contained in 0x21C00, so asking for both kinds gives the same bits as asking for
    // the first alone.
    EXPECT_EQ(ColliderContactReportBits(3), 0x21C00u);
    // 0x20 is the interest in velocity messages, which the joint further down asks for; it adds no
    // contact bits.
    EXPECT_EQ(ColliderContactReportBits(0x20), 0u);
}

TEST_F(PhysicsComponentsTest, FilterWordsCarryLayerContactBitsBodyKindAndAddress)
{
    Vorla::GameObject& ground = MakeObject(Vector3f(0, 0, 0));
    BoxCollider& box = AddBox(ground);
    ASSERT_NE(box.GetShape(), nullptr);
    // Reads the words from the kit shape anew at each call, so a check after a setter sees what
    // the setter pushed to the kit.
    const auto words = [&](const Collider& c)
    {
        return c.GetShape()->getSimulationFilterData();
    };
    EXPECT_EQ(words(box).word2, 1u);
    // The collider's address is split over two words, the low 32 bits in word 1 and the high 32
    // bits in word 3. This is how a pair of filter words leads back to its colliders.
    EXPECT_EQ(uint64_t(words(box).word1) | (uint64_t(words(box).word3) << 32), uint64_t(uintptr_t(&box)));
    EXPECT_EQ(box.GetShape()->getQueryFilterData().word2, 0u);

    box.SetChangeInterestMask(1);
    EXPECT_EQ(words(box).word0, 0x21C00u);
    box.SetChangeInterestMask(2);
    EXPECT_EQ(words(box).word0, 0x21400u);
    // The layer goes into the low bits beside the contact bits: 0x21400 with layer 5 becomes
    // 0x21405. The query words must follow, or rays would still see the old layer.
    ground.SetLayer(5);
    EXPECT_EQ(words(box).word0, 0x21405u);
    EXPECT_EQ(box.GetShape()->getQueryFilterData().word0, 0x21405u);

    struct Case
    {
        int32_t mode;
        bool detect;
        uint32_t word2;
    };

    // On a body word 2 starts at 2. Detection mode 1 adds 4 and gives 6, mode 2 adds 8 more and
    // gives 14, and switching collision detection off adds 0x10 and gives 0x12.
    const Case cases[] = {{0, true, 2}, {1, true, 6}, {2, true, 14}, {0, false, 0x12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word2);
        Vorla::GameObject& object = MakeObject(Vector3f(10, 0, 0));
        // The collider comes before the body, so its shape first exists without one and has to
        // move to the body's actor when the body is added.
        BoxCollider& collider = AddBox(object);
        Rigidbody& body = Add<Rigidbody>(object, "Rigidbody");
        body.SetCollisionDetectionMode(c.mode);
        body.SetDetectCollisions(c.detect);
        ASSERT_NE(collider.GetShape(), nullptr);
        EXPECT_EQ(collider.GetShape()->getActor(), body.GetActor());
        EXPECT_EQ(words(collider).word2, c.word2);
        // A body's shapes keep word 0 against the collider's own request.
        const uint32_t word0 = words(collider).word0;
        collider.SetChangeInterestMask(1);
        EXPECT_EQ(words(collider).word0, word0);
    }
}

TEST_F(PhysicsComponentsTest, GeometryFollowsTheLossyScaleWithTheSmallestDimensions)
{
    Vorla::GameObject& object = MakeObject(Vector3f(0, 0, 0));
    static_cast<Transform*>(object.GetTransform())->SetLocalScale(Vector3f(1, 0.5f, -2));
    BoxCollider& box = AddBox(object, Vector3f(2, 4, 6));
    VorlaPhys::BoxGeometry geometry;
    ASSERT_TRUE(box.GetShape()->getBoxGeometry(geometry));
    // Half of (2, 4, 6) is (1, 2, 3); times the scale (1, 0.5, -2) that is (1, 1, -6), and the
    // sign is dropped because an extent cannot be negative.
    ExpectNear(geometry.halfExtents, Vector3f(1, 1, 6));
    // Zero, NaN and infinity each end at the smallest half extent, the float epsilon, so the kit
    // gets a finite positive box. The collider itself keeps the values it was given, as the NaN
    // read back below shows.
    box.SetSize(Vector3f(0, kNaN, kInfinity));
    ASSERT_TRUE(box.GetShape()->getBoxGeometry(geometry));
    EXPECT_EQ(geometry.halfExtents, Vector3f(1.1920929e-7f, 1.1920929e-7f, 1.1920929e-7f));
    EXPECT_TRUE(std::isnan(box.GetSize().y));

    Vorla::GameObject& upright = MakeObject(Vector3f(5, 0, 0));
    auto& capsule = Add<CapsuleCollider>(upright, "CapsuleCollider");
    capsule.SetRadius(0.5f);
    capsule.SetHeight(0.8f);
    VorlaPhys::CapsuleGeometry capsuleGeometry;
    ASSERT_TRUE(capsule.GetShape()->getCapsuleGeometry(capsuleGeometry));
    EXPECT_FLOAT_EQ(capsuleGeometry.radius, 0.5f);
    // Half the height is 0.4, less than the radius of 0.5, so the straight part would be -0.1
    // long. It is held at a tiny positive length, which makes the capsule nearly a sphere.
    EXPECT_FLOAT_EQ(capsuleGeometry.halfHeight, 0.000005f);
    // The radius alone keeps the kit half height.
    capsule.SetHeight(3.0f);
    // The height of 3 with the radius 0.5 gave 1.5 - 0.5 = 1. Worked out afresh, the new radius
    // would give 1.25, so the expected 1 shows that the half height was left alone.
    capsule.SetRadius(0.25f);
    ASSERT_TRUE(capsule.GetShape()->getCapsuleGeometry(capsuleGeometry));
    EXPECT_FLOAT_EQ(capsuleGeometry.radius, 0.25f);
    EXPECT_FLOAT_EQ(capsuleGeometry.halfHeight, 1.0f);

    Vorla::GameObject& stretched = MakeObject(Vector3f(-5, 0, 0));
    static_cast<Transform*>(stretched.GetTransform())->SetLocalScale(Vector3f(1, 3, 1));
    auto& along = Add<CapsuleCollider>(stretched, "CapsuleCollider");
    // Along z the radius takes the larger scale of the two other axes: here 3 on y, and 3 times
    // 0.5 is 1.5.
    along.SetDirection(2);
    along.ReCreate();
    float radius = 0.0f;
    float length = 0.0f;
    along.GetScaledDimensions(radius, length);
    EXPECT_FLOAT_EQ(radius, 1.5f);

    Vorla::GameObject& ball = MakeObject(Vector3f(0, 5, 0));
    static_cast<Transform*>(ball.GetTransform())->SetLocalScale(Vector3f(1, 2, 3));
    auto& sphere = Add<SphereCollider>(ball, "SphereCollider");
    // A sphere cannot be stretched, so the largest scale axis decides: 0.5 times 3 is 1.5. The
    // bounds below must use the same radius on each axis.
    sphere.SetRadius(0.5f);
    VorlaPhys::SphereGeometry sphereGeometry;
    ASSERT_TRUE(sphere.GetShape()->getSphereGeometry(sphereGeometry));
    EXPECT_FLOAT_EQ(sphereGeometry.radius, 1.5f);
    const AABB bounds = sphere.GetBounds();
    ExpectNear(bounds.m_Center, Vector3f(0, 5, 0));
    ExpectNear(bounds.m_Extent, Vector3f(1.5f, 1.5f, 1.5f));
}

// A hierarchy without turns or scales skips the general lossy-scale product: the two must agree to
// the bit, and a turn or a scale anywhere up the hierarchy takes the general product.
TEST_F(PhysicsComponentsTest, BoxGeometryTakesTheTransformsLossyScaleExactly)
{
    struct Case
    {
        const char* what;
        Quaternionf parentRotation;
        Vector3f parentScale;
        Quaternionf childRotation;
    };

    const Quaternionf turned = EulerToQuaternion(Vector3f(0.3f, 0.7f, 0.2f));
    const Quaternionf one = Quaternionf::identity();
    // The negative zeros equal zero in a comparison although their bits differ. The last case has
    // a scale one float step above 1: if it were taken as exactly 1, the x half extent would miss
    // the exact comparison below.
    const Case cases[] = {
        {"no turns or scales", one, Vector3f(1, 1, 1), one},
        {"identity with a negative zero", Quaternionf(-0.0f, 0.0f, -0.0f, 1.0f), Vector3f(1, 1, 1), one},
        {"turned parent", turned, Vector3f(1, 1, 1), one},
        {"turned child", one, Vector3f(1, 1, 1), turned},
        {"scaled parent", one, Vector3f(1.5f, 1.5f, 1.5f), one},
        {"scale within the unit kind's tolerance", one, Vector3f(1.0000001f, 1, 1), one},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vorla::GameObject& parent = MakeObject(Vector3f(0, 0, 0));
        auto* parentTransform = static_cast<Transform*>(parent.GetTransform());
        parentTransform->SetLocalRotation(c.parentRotation);
        parentTransform->SetLocalScale(c.parentScale);
        Vorla::GameObject& child = MakeObject(Vector3f(1, 0, 0), parentTransform);
        auto* childTransform = static_cast<Transform*>(child.GetTransform());
        childTransform->SetLocalRotation(c.childRotation);
        BoxCollider& box = AddBox(child, Vector3f(2, 4, 6));
        VorlaPhys::BoxGeometry geometry;
        ASSERT_TRUE(box.GetShape()->getBoxGeometry(geometry));
        const Vector3f lossy = childTransform->GetLossyScale();
        // Equality is exact on purpose. The factors 1, 2 and 3 are half the box's size, multiplied
        // in the same order as the geometry has to do it, so no rounding difference is excused.
        EXPECT_EQ(geometry.halfExtents,
                  Vector3f(std::fabs(lossy.x * 1.0f), std::fabs(lossy.y * 2.0f), std::fabs(lossy.z * 3.0f)));
    }
}

TEST_F(PhysicsComponentsTest, AChildColliderRidesOnItsParentsBodyWithoutTheBodysScale)
{
    Vorla::GameObject& parent = MakeObject(Vector3f(0, 10, 0));
    static_cast<Transform*>(parent.GetTransform())->SetLocalScale(Vector3f(2, 2, 2));
    Rigidbody& body = Add<Rigidbody>(parent, "Rigidbody");
    Vorla::GameObject& child = MakeObject(Vector3f(3, 10, 0), static_cast<Transform*>(parent.GetTransform()));
    BoxCollider& box = AddBox(child);
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(box.GetShape()->getActor(), body.GetActor());
    EXPECT_EQ(box.GetRigidbody(), &body);
    // The pose is the plain offset between the two positions, 3 along x. In the parent's own
    // space, with its scale of 2, the same offset is 1.5, and a pose taken from there would put
    // the shape too near.
    ExpectNear(box.GetShape()->getLocalPose().p, Vector3f(3, 0, 0));

    // Disabling and enabling makes a new shape; enabling an enabled one keeps it.
    box.SetEnabled(false);
    EXPECT_EQ(box.GetShape(), nullptr);
    box.SetEnabled(true);
    VorlaPhys::Shape* shape = box.GetShape();
    ASSERT_NE(shape, nullptr);
    // Enabling a collider that is already enabled must not make a new shape, since contacts and
    // trigger pairs belong to the shape.
    box.SetEnabled(true);
    EXPECT_EQ(box.GetShape(), shape);

    // Without the body the collider gets a static actor of its own.
    body.ReleaseActor(true);
    ASSERT_NE(box.GetShape(), nullptr);
    // The shape is made again on a static actor, and the collider no longer names a body even
    // though the Rigidbody component still exists.
    EXPECT_EQ(box.GetShape()->getActor()->getType(), VorlaPhys::ActorType::eRIGID_STATIC);
    EXPECT_EQ(box.GetRigidbody(), nullptr);
}

TEST_F(PhysicsComponentsTest, AChildShapesPoseInItsBodyFollowsBothTurnsAndTheCentre)
{
    const Quaternionf none = Quaternionf::identity();
    const Quaternionf quarter = EulerToQuaternion(Vector3f(0, 1.5707964f, 0));
    const Quaternionf tilted = EulerToQuaternion(Vector3f(0.3f, -0.7f, 1.1f));

    struct Case
    {
        const char* what;
        Quaternionf bodyRotation;
        Quaternionf childRotation;
        Vector3f centre;
    };

    const Case cases[] = {
        {"neither turned", none, none, Vector3f(0, 0, 0)},
        {"neither turned, off centre", none, none, Vector3f(1, 2, 3)},
        {"turned child off centre", none, quarter, Vector3f(1, 0, 0)},
        {"turned body", tilted, none, Vector3f(0, 0, 0)},
        {"both turned, off centre", tilted, quarter, Vector3f(0.5f, -1, 2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Vector3f bodyPosition(2, 10, -1);
        const Vector3f childPosition(5, 8, 3);
        Vorla::GameObject& parent = MakeObject(bodyPosition);
        auto* parentTransform = static_cast<Transform*>(parent.GetTransform());
        parentTransform->SetPositionAndRotation(bodyPosition, c.bodyRotation);
        Add<Rigidbody>(parent, "Rigidbody");
        Vorla::GameObject& child = MakeObject(childPosition, parentTransform);
        // The object is parented first and then given its world pose, so the body's turn does not
        // carry into the child's rotation.
        static_cast<Transform*>(child.GetTransform())->SetPositionAndRotation(childPosition, c.childRotation);
        BoxCollider& box = AddBox(child);

        // The conjugate of a unit quaternion is its inverse, so this turns world directions into
        // the body's frame.
        const Quaternionf toBody = Conjugate(c.bodyRotation);
        // The centre is turned by the child alone, then the offset from the body is turned into
        // the body's frame. For the turned child off centre, (1, 0, 0) becomes (0, 0, -1), the
        // world centre is (5, 8, 2), and the pose in the unturned body is (3, -2, 3).
        const Vector3f centre = childPosition + RotateVectorByQuaternion(c.childRotation, c.centre);
        const Vector3f expectedPosition = RotateVectorByQuaternion(toBody, centre - bodyPosition);
        const Quaternionf expectedRotation = toBody * c.childRotation;
        const auto expectPose = [&](const char* path)
        {
            SCOPED_TRACE(path);
            ASSERT_NE(box.GetShape(), nullptr);
            const VorlaPhys::Transform pose = box.GetShape()->getLocalPose();
            ExpectNear(pose.p, expectedPosition);
            // A quaternion and its negative are the same rotation, so the check is that the dot
            // product is 1 in size, whatever its sign.
            const float dot = pose.q.x * expectedRotation.x + pose.q.y * expectedRotation.y +
                              pose.q.z * expectedRotation.z + pose.q.w * expectedRotation.w;
            EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
        };
        // A centre set on the live shape moves it; a shape made afresh starts where it belongs.
        box.SetCenter(c.centre);
        expectPose("centre changed");
        box.SetEnabled(false);
        box.SetEnabled(true);
        expectPose("made afresh");
    }
}

TEST_F(PhysicsComponentsTest, TriggerFlagsAndAnOverflowingMatrixAreHandled)
{
    using VorlaPhys::ShapeFlag;
    Vorla::GameObject& zone = MakeObject(Vector3f(0, 0, 0));
    BoxCollider& box = AddBox(zone);
    box.SetIsTrigger(true);
    // A trigger loses the simulation flag and gains the trigger flag, while it stays visible to
    // scene queries. Switching back must exchange the two again, as the kit does not allow both on
    // one shape.
    EXPECT_EQ(box.GetShape()->getFlags(),
              ShapeFlag::eSCENE_QUERY_SHAPE | ShapeFlag::eTRIGGER_SHAPE | ShapeFlag::eVISUALIZATION);
    box.SetIsTrigger(false);
    EXPECT_EQ(box.GetShape()->getFlags(),
              ShapeFlag::eSIMULATION_SHAPE | ShapeFlag::eSCENE_QUERY_SHAPE | ShapeFlag::eVISUALIZATION);

    Vorla::GameObject& outer = MakeObject(Vector3f(0, 0, 0));
    // Two nested scales of 1e30 multiply to 1e60, far beyond the largest float of about 3.4e38.
    // Each scale is finite on its own, so the infinity appears only when the matrices of the
    // hierarchy are combined.
    static_cast<Transform*>(outer.GetTransform())->SetLocalScale(Vector3f(1e30f, 1e30f, 1e30f));
    Add<Rigidbody>(outer, "Rigidbody");
    Vorla::GameObject& middle = MakeObject(Vector3f(0, 0, 0), static_cast<Transform*>(outer.GetTransform()));
    static_cast<Transform*>(middle.GetTransform())->SetLocalScale(Vector3f(1e30f, 1e30f, 1e30f));
    Vorla::GameObject& inner = MakeObject(Vector3f(0, 0, 0), static_cast<Transform*>(middle.GetTransform()));
    static_cast<Transform*>(inner.GetTransform())->SetLocalPosition(Vector3f(1, 1, 1));
    // Recording starts after the hierarchy is built, so the count covers just the adding of the
    // collider.
    ReportRecorder reports;
    BoxCollider& far = AddBox(inner);
    EXPECT_EQ(reports.Count("Infinity or nan floating point numbers appear when calculating matrices for collider.",
                            kReportError),
              1u);
    ASSERT_NE(far.GetShape(), nullptr);
    // The pose falls back to the body's origin, so no infinity reaches the kit, and the collider
    // still gets its shape.
    ExpectNear(far.GetShape()->getLocalPose().p, Vector3f(0, 0, 0));
}

TEST_F(PhysicsComponentsTest, TriggersReportEnterStayAndExitToBothSides)
{
    Vorla::GameObject& zone = MakeObject(Vector3f(0, 0, 0));
    AddBox(zone, Vector3f(2, 2, 2)).SetIsTrigger(true);
    Vorla::GameObject& visitor = MakeObject(Vector3f(0, 0.2f, 0));
    AddBox(visitor, Vector3f(0.4f, 0.4f, 0.4f));
    Rigidbody& body = Add<Rigidbody>(visitor, "Rigidbody");
    // Without gravity the visitor stays inside the zone: it spans y from 0 to 0.4, and the zone
    // reaches from -1 to 1.
    body.SetUseGravity(false);

    m_Manager->FixedStep(0.02f);
    ASSERT_EQ(CountReceived(zone, "OnTriggerEnter"), 1u);
    EXPECT_EQ(CountReceived(visitor, "OnTriggerEnter"), 1u);
    // The first stay arrives in the same step as the enter, after it; the check of the first entry
    // below guards that order.
    EXPECT_EQ(CountReceived(zone, "OnTriggerStay"), 1u);
    EXPECT_EQ(g_Received[0].message, "OnTriggerEnter");
    // The pair is stored once although both of its objects receive messages.
    EXPECT_EQ(m_Manager->GetTouchingTriggerPairCount(), 1u);
    for (const Received& r : g_Received)
    {
        EXPECT_TRUE(r.destructionDeferred) << r.message;
    }
    // The ban on immediate destruction covers just the delivery. Left on after the step, it would
    // defer later destructions too.
    EXPECT_FALSE(IsImmediateDestroyDisallowed());

    g_Received.clear();
    // The jump to y = 30 ends the overlap, and the step that finds this sends the exit without
    // another stay.
    body.SetPosition(Vector3f(0, 30, 0));
    m_Manager->FixedStep(0.02f);
    EXPECT_EQ(CountReceived(zone, "OnTriggerExit"), 1u);
    EXPECT_EQ(CountReceived(zone, "OnTriggerStay"), 0u);
    EXPECT_EQ(m_Manager->GetTouchingTriggerPairCount(), 0u);

    // A trigger destroyed while touching sends no exit.
    body.SetPosition(Vector3f(0, 0.2f, 0));
    m_Manager->FixedStep(0.02f);
    ASSERT_EQ(m_Manager->GetTouchingTriggerPairCount(), 1u);
    g_Received.clear();
    // The zone goes between two steps while the pair is still touching, so the pair must be
    // dropped without calling into the destroyed collider.
    DestroyGameObject(zone);
    m_Manager->FixedStep(0.02f);
    EXPECT_EQ(CountReceived(visitor, "OnTriggerExit"), 0u);
    EXPECT_EQ(m_Manager->GetTouchingTriggerPairCount(), 0u);
}

TEST_F(PhysicsComponentsTest, CollisionsGoToTheBodysObjectSideZeroThenOne)
{
    Vorla::GameObject& ground = MakeObject(Vector3f(0, 0, 0));
    // The static ground has no body to speak for it, so its collider asks for the collision
    // reports itself. Its top is at y = 0.5.
    AddBox(ground, Vector3f(20, 1, 20)).SetChangeInterestMask(1);
    Vorla::GameObject& parent = MakeObject(Vector3f(0, 0.9f, 0));
    Rigidbody& body = Add<Rigidbody>(parent, "Rigidbody");
    // A disabled box makes no shape but lets the body's object hear the messages.
    AddBox(parent).SetEnabled(false);
    // The child's box reaches down to y = 0.4 and so starts 0.1 inside the ground, which makes the
    // contact come within a few steps.
    Vorla::GameObject& child = MakeObject(Vector3f(0, 0.9f, 0), static_cast<Transform*>(parent.GetTransform()));
    AddBox(child);
    body.SetVelocity(Vector3f(0, -1, 0));

    // The loop ends at the first enter and gives up after ten steps, so a missing report fails the
    // check below and does not hang the test.
    for (int i = 0; i < 10 && CountReceived(parent, "OnCollisionEnter") == 0; ++i)
    {
        m_Manager->FixedStep(0.02f);
    }
    EXPECT_EQ(CountReceived(parent, "OnCollisionEnter"), 1u);
    // The shape belongs to the child, but the message goes to the object that carries the body.
    EXPECT_EQ(CountReceived(child, "OnCollisionEnter"), 0u);
    EXPECT_EQ(CountReceived(ground, "OnCollisionEnter"), 1u);
    std::vector<int32_t> sides;
    for (const Received& r : g_Received)
    {
        if (r.message == "OnCollisionEnter")
        {
            sides.push_back(r.side);
        }
    }
    // The list keeps the order of delivery, so this also proves that side 0 is told before side 1.
    EXPECT_EQ(sides, (std::vector<int32_t>{0, 1}));
}

TEST_F(PhysicsComponentsTest, MaterialsClampRestitutionAndKeepOneKitMaterial)
{
    auto* material = static_cast<PhysicMaterial*>(CreateObjectByClassID(PhysicMaterial::kClassID, 0, kMemBaseObject));
    material->Reset();
    PhysicMaterial::Settings settings;
    settings.bounciness = 1.7f;
    settings.dynamicFriction2 = 0.4f;
    material->SetSettings(settings);
    material->AfterLoad(0);
    VorlaPhys::Material* kit = material->GetKitMaterial();
    ASSERT_NE(kit, nullptr);
    // 1.7 is cut to 1 for the kit and -0.2 is raised to 0 further down. The settings keep the raw
    // number, so saving the material does not lose what was entered.
    EXPECT_FLOAT_EQ(kit->getRestitution(), 1.0f);
    settings.bounciness = -0.2f;
    material->SetSettings(settings);
    material->AfterLoad(0);
    // A second AfterLoad updates the kit material in place. Shapes hold on to the kit material, so
    // a new one would leave them with the old values.
    EXPECT_EQ(material->GetKitMaterial(), kit);
    EXPECT_FLOAT_EQ(kit->getRestitution(), 0.0f);
    EXPECT_FLOAT_EQ(material->GetSettings().bounciness, -0.2f);

    Vorla::GameObject& object = MakeObject(Vector3f(0, 0, 0));
    BoxCollider& box = AddBox(object);
    box.SetMaterial(PPtr<PhysicMaterial>(material->GetInstanceID()));
    VorlaPhys::Material* used = nullptr;
    box.GetShape()->getMaterials(&used, 1);
    EXPECT_EQ(used, kit);

    // The project's default material copies itself into the kit's default one.
    m_Manager->EditSettings().defaultMaterial = PPtr<PhysicMaterial>(material->GetInstanceID());
    settings.dynamicFriction = 0.25f;
    material->SetSettings(settings);
    // The manager's AfterLoad is the point at which the default material's values are copied to
    // the kit.
    m_Manager->AfterLoad(0);
    EXPECT_FLOAT_EQ(GetDefaultKitMaterial()->getDynamicFriction(), 0.25f);
    // The setting is cleared and applied again before the material is deleted, so the manager is
    // not left naming a deleted object. The objects whose shapes use the material also go first.
    m_Manager->EditSettings().defaultMaterial = PPtr<PhysicMaterial>();
    m_Manager->AfterLoad(0);
    DestroyObjects();
    DeleteObjectNow(material);
}

TEST_F(PhysicsComponentsTest, ForceModesConvertAsTheTableSays)
{
    using VorlaPhys::ForceMode;

    struct Case
    {
        int32_t mode;
        float scale;
        ForceMode::Enum kitMode;
    };

    const Case cases[] = {
        {0, 1, ForceMode::eFORCE}, {1, 1, ForceMode::eIMPULSE}, {2, 2, ForceMode::eIMPULSE}, {3, 1, ForceMode::eFORCE},
        {4, 1, ForceMode::eFORCE}, {5, 2, ForceMode::eFORCE},   {6, 1, ForceMode::eFORCE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Vector3f force;
        ForceMode::Enum mode;
        // The last argument is a factor that takes effect in modes 2 and 5 alone: there (1, 2, 3)
        // becomes (2, 4, 6). The modes are reduced to two kit modes, impulse for 1 and 2 and force
        // for the others.
        Rigidbody::ConvertForce(Vector3f(1, 2, 3), c.mode, force, mode, 2.0f);
        EXPECT_EQ(force, Vector3f(1, 2, 3) * c.scale);
        EXPECT_EQ(mode, c.kitMode);
    }
}

TEST_F(PhysicsComponentsTest, BodiesMoveUnderTheirConstraintsAndRefuseBadValues)
{
    Vorla::GameObject& object = MakeObject(Vector3f(0, 10, 0));
    AddBox(object);
    Rigidbody& body = Add<Rigidbody>(object, "Rigidbody");
    ASSERT_TRUE(body.IsInScene());

    body.SetConstraints(Rigidbody::FreezePositionY);
    body.SetVelocity(Vector3f(1, 2, 3));
    // The frozen component is removed when the velocity is set, not at the next step, so the read
    // straight after already shows 0 for y.
    EXPECT_EQ(body.GetVelocity(), Vector3f(1, 0, 3));
    // Fifty steps of 0.02 make one second, in which a free body would fall almost five units.
    for (int i = 0; i < 50; ++i)
    {
        m_Manager->FixedStep(0.02f);
    }
    EXPECT_NEAR(TransformOf(body).GetPosition().y, 10.0f, 1e-4f);

    {
        ReportRecorder reports;
        // The squared length of the first quaternion is about 0.990 and is accepted without a
        // word. The second comes to about 0.960 and is refused, so the tolerance lies between
        // them.
        body.SetRotation(Quaternionf(0, 0, 0, 0.995f));
        EXPECT_EQ(reports.Size(), 0u);
        const Vector3f before = body.GetPosition();
        body.SetRotation(Quaternionf(0, 0, 0, 0.98f));
        EXPECT_EQ(reports.Count("Rotation quaternions must be unit length.", kReportError), 1u);
        EXPECT_EQ(body.GetPosition(), before);
    }
    {
        ReportRecorder reports;
        const Vector3f velocity = body.GetVelocity();
        const Vector3f position = body.GetPosition();
        body.AddForce(Vector3f(kNaN, 0, 0));
        body.AddTorque(Vector3f(0, kInfinity, 0));
        body.SetVelocity(Vector3f(0, 0, kNaN));
        body.SetPosition(Vector3f(kInfinity, 0, 0));
        // Each of the four calls names itself in its own message. With the total fixed at four,
        // neither a second report nor a message of the kit can slip in.
        EXPECT_EQ(reports.Size(), 4u);
        for (const char* message : {"Rigidbody.AddForce: a non-finite value is ignored.",
                                    "Rigidbody.AddTorque: a non-finite value is ignored.",
                                    "Rigidbody.velocity: a non-finite value is ignored.",
                                    "Rigidbody.position: a non-finite value is ignored."})
        {
            EXPECT_EQ(reports.Count(message, kReportError), 1u) << message;
        }
        // Bad values are refused as a whole; no finite component of the refused vectors may reach
        // the body.
        EXPECT_EQ(body.GetVelocity(), velocity);
        EXPECT_EQ(body.GetPosition(), position);
    }
    {
        ReportRecorder reports;
        const Vector3f inertia = body.GetInertiaTensor();
        // One zero component is enough to refuse the tensor, and the body keeps the one it had.
        body.SetInertiaTensor(Vector3f(1, 0, 1));
        EXPECT_EQ(reports.Count("Inertia tensor must be larger then zero in all coordinates.", kReportError), 1u);
        EXPECT_EQ(body.GetInertiaTensor(), inertia);
        EXPECT_FALSE(body.GetAutomaticMassProperties());
    }
}

TEST_F(PhysicsComponentsTest, MassComesFromTheShapesAndTriggersLeaveItAtTheOrigin)
{
    Vorla::GameObject& object = MakeObject(Vector3f(0, 10, 0));
    BoxCollider& box = AddBox(object, Vector3f(2, 2, 2));
    box.SetCenter(Vector3f(0, 1, 0));
    Rigidbody& body = Add<Rigidbody>(object, "Rigidbody");
    body.SetMass(3.0f);
    // The centre of mass follows the shape's centre, not the object's position.
    ExpectNear(body.GetCenterOfMass(), Vector3f(0, 1, 0));
    // A cube of side 2 and mass 3: m (a² + a²) / 12 = 2 on every axis.
    ExpectNear(body.GetInertiaTensor(), Vector3f(2, 2, 2));

    body.SetConstraints(Rigidbody::FreezeRotationX);
    // A frozen rotation axis shows as zero inertia. The real value has to come back once the
    // constraint is lifted, as the next lines check.
    EXPECT_EQ(body.GetInertiaTensor().x, 0.0f);
    body.SetConstraints(0);
    ExpectNear(body.GetInertiaTensor(), Vector3f(2, 2, 2));

    // A trigger adds no mass. With no other shape left, the body falls back to a centre at its
    // origin and a tensor of ones.
    box.SetIsTrigger(true);
    ExpectNear(body.GetCenterOfMass(), Vector3f(0, 0, 0));
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(1, 1, 1));

    // Zero and NaN both end at the minimum and 1e12 at the maximum, so the stored mass stays
    // positive and finite.
    body.SetMass(0.0f);
    EXPECT_FLOAT_EQ(body.GetStoredMass(), Rigidbody::kMinimumMass);
    body.SetMass(kNaN);
    EXPECT_FLOAT_EQ(body.GetStoredMass(), Rigidbody::kMinimumMass);
    body.SetMass(1e12f);
    EXPECT_FLOAT_EQ(body.GetStoredMass(), Rigidbody::kMaximumMass);
}

// A compound's inertia sums its boxes' tensors about the common centre, for boxes as placed and
// boxes turned in the body.
TEST_F(PhysicsComponentsTest, CompoundMassSumsItsBoxesAboutTheirCommonCentre)
{
    struct Child
    {
        // The place is relative to the body's position, and the turn is an angle in radians.
        Vector3f place;
        float turnAboutZ;
        Vector3f size;
    };

    struct Case
    {
        const char* what;
        std::vector<Child> children;
        float mass;
        Vector3f inertia;
    };

    const Case cases[] = {
        // Each cube of mass 1 adds 1/6 about its own centre and 1 more about y and z at a unit off.
        {"two cubes side by side",
         {{{-1, 0, 0}, 0.0f, {1, 1, 1}}, {{1, 0, 0}, 0.0f, {1, 1, 1}}},
         2.0f,
         {1.0f / 3.0f, 7.0f / 3.0f, 7.0f / 3.0f}},
        {"a long box as placed", {{{0, 0, 0}, 0.0f, {2, 1, 1}}}, 1.0f, {2.0f / 12.0f, 5.0f / 12.0f, 5.0f / 12.0f}},
        // The same box stood on end: 1 x 2 x 1 in the body.
        {"a box turned upright",
         {{{0, 0, 0}, 1.5707964f, {2, 1, 1}}},
         1.0f,
         {5.0f / 12.0f, 2.0f / 12.0f, 5.0f / 12.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vorla::GameObject& parent = MakeObject(Vector3f(0, 10, 0));
        Rigidbody& body = Add<Rigidbody>(parent, "Rigidbody");
        // The mass is set before the children exist, so each box added later has to share it out
        // again. For the two cubes that is a mass of 1 each.
        body.SetMass(c.mass);
        for (const Child& child : c.children)
        {
            Vorla::GameObject& object =
                MakeObject(Vector3f(0, 10, 0) + child.place, static_cast<Transform*>(parent.GetTransform()));
            // The rotation is a world rotation, which is also the rotation in the body here,
            // because the body is not turned.
            TransformOf(*static_cast<Vorla::Component*>(object.GetTransform()))
                .SetRotation(EulerToQuaternion(Vector3f(0, 0, child.turnAboutZ)));
            AddBox(object, child.size);
        }
        // The boxes of each case lie evenly about the body's position, so their common centre is
        // the origin and the expected tensors need no further shift.
        ExpectNear(body.GetCenterOfMass(), Vector3f(0, 0, 0));
        const Vector3f inertia = body.GetInertiaTensor();
        EXPECT_NEAR(inertia.x, c.inertia.x, 1e-5f);
        EXPECT_NEAR(inertia.y, c.inertia.y, 1e-5f);
        EXPECT_NEAR(inertia.z, c.inertia.z, 1e-5f);
        // The cases use the same place in the world, so the boxes of one must be gone before the
        // next is built.
        DestroyObjects();
    }
}

// Mass work waits for the next step or read of the body; what a read then finds must be what
// reading after every single change finds: frozen axes, removed and re-enabled colliders, a rescale.
TEST_F(PhysicsComponentsTest, DeferredMassMatchesMassWorkedOutAfterEveryChange)
{
    struct Result
    {
        Vector3f centre;
        Quaternionf rotation;
        Vector3f inertia;
        float mass;
    };

    // Runs one fixed series of changes on a fresh body. The argument decides only whether the
    // centre of mass is read after each of them, which makes the body finish its pending mass work
    // at once.
    const auto build = [&](bool readEachTime)
    {
        Vorla::GameObject& parent = MakeObject(Vector3f(0, 10, 0));
        Rigidbody& body = Add<Rigidbody>(parent, "Rigidbody");
        body.SetMass(2.0f);
        body.SetConstraints(Rigidbody::FreezeRotationY);
        const auto read = [&]
        {
            if (readEachTime)
            {
                body.GetCenterOfMass();
            }
        };
        std::vector<BoxCollider*> boxes;
        for (int i = 0; i < 5; ++i)
        {
            // The boxes differ in place and in width, from 0.5 to 1.3, so the centre of mass and
            // the principal axes are not trivial and a shape left out or counted twice would show.
            Vorla::GameObject& child = MakeObject(Vector3f(-1.0f + 0.6f * float(i), 10.0f + 0.3f * float(i % 2), 0),
                                                  static_cast<Transform*>(parent.GetTransform()));
            boxes.push_back(&AddBox(child, Vector3f(0.5f + 0.2f * float(i), 0.5f, 1.0f)));
            read();
        }
        boxes[4]->SetEnabled(false);
        read();
        // This destroys the whole child and its collider, so the second entry of the list must not
        // be used after this line.
        DestroyGameObject(*boxes[1]->GetGameObjectPtr());
        read();
        boxes[3]->SetCenter(Vector3f(0, 0.4f, 0));
        read();
        // A scale on the parent changes the size and the place of every child shape at once.
        static_cast<Transform*>(parent.GetTransform())->SetLocalScale(Vector3f(1.5f, 1.0f, 2.0f));
        read();
        // A shape that comes back asks for the shape-only update after the full ones.
        boxes[4]->SetEnabled(true);
        read();
        const VorlaPhys::Transform frame = body.GetActor()->getCMassLocalPose();
        return Result{frame.p, frame.q, body.GetInertiaTensor(), body.GetActor()->getMass()};
    };
    const Result once = build(false);
    // The first body is removed so that the second run starts from the same empty scene.
    DestroyObjects();
    const Result eachTime = build(true);
    // The results must be equal to the bit. Deferring the work may not change even its rounding,
    // or a game would run differently depending on when a script reads the body.
    EXPECT_EQ(once.centre, eachTime.centre);
    EXPECT_EQ(once.rotation, eachTime.rotation);
    EXPECT_EQ(once.inertia, eachTime.inertia);
    EXPECT_EQ(once.mass, eachTime.mass);
    // Guards against both runs agreeing because neither worked out any mass.
    EXPECT_GT(once.inertia.x, 0.0f);
}

TEST_F(PhysicsComponentsTest, ConstantForcePushesInTheBodysOwnFrameAndNeedsABody)
{
    Vorla::GameObject& object = MakeObject(Vector3f(0, 10, 0));
    // A quarter turn about y takes the body's own z axis to the world's x axis, so a relative
    // force along z must appear as velocity along x.
    TransformOf(*static_cast<Vorla::Component*>(object.GetTransform()))
        .SetRotation(EulerToQuaternion(Vector3f(0, 1.5707964f, 0)));
    AddBox(object);
    Rigidbody& body = Add<Rigidbody>(object, "Rigidbody");
    body.SetUseGravity(false);
    auto& push = Add<ConstantForce>(object, "ConstantForce");
    ConstantForce::Settings settings;
    settings.relativeForce = Vector3f(0, 0, 1);
    push.SetSettings(settings);
    EXPECT_TRUE(push.IsInFixedUpdateList());
    // The component hands its force to the body here and the step then turns it into velocity, so
    // the two calls cannot change places.
    push.FixedUpdate();
    m_Manager->FixedStep(0.02f);
    const Vector3f velocity = body.GetVelocity();
    EXPECT_GT(velocity.x, 0.0f);
    EXPECT_NEAR(velocity.z, 0.0f, 1e-5f);

    push.SetEnabled(false);
    EXPECT_FALSE(push.IsInFixedUpdateList());

    // Without a body (the dependency rule bypassed) each step reports it.
    Vorla::GameObject& lone = MakeObject(Vector3f(0, 0, 0));
    auto* orphan = static_cast<ConstantForce*>(CreateObjectByClassID(ConstantForce::kClassID, 0, kMemBaseObject));
    orphan->Reset();
    // Attaching quietly avoids the normal way of adding a component, which would bring in the
    // Rigidbody the component requires.
    lone.AttachComponentQuietly(*orphan);
    ReportRecorder reports;
    orphan->FixedUpdate();
    orphan->FixedUpdate();
    // The report is not limited to the first time: two updates give two messages.
    EXPECT_EQ(reports.Count("ConstantForce requires a Rigidbody component, but non is present.", kReportError), 2u);
    EXPECT_EQ(reports.Size(), 2u);
}

TEST_F(PhysicsComponentsTest, IgnoredPairsAreSuppressedUntilEitherSideDeactivates)
{
    Vorla::GameObject& first = MakeObject(Vector3f(0, 0, 0));
    BoxCollider& a = AddBox(first);
    Vorla::GameObject& second = MakeObject(Vector3f(5, 0, 0));
    BoxCollider& b = AddBox(second);
    // These are copies taken before the pair is ignored. They give another answer afterwards, so
    // the ignored pairs are stored outside the words, which serve just to name the two colliders.
    const VorlaPhys::FilterData wordsA = a.GetShape()->getSimulationFilterData();
    const VorlaPhys::FilterData wordsB = b.GetShape()->getSimulationFilterData();
    EXPECT_FALSE(PhysicsManager::IsPairIgnored(wordsA, wordsB));
    a.IgnoreCollision(b, true);
    EXPECT_TRUE(PhysicsManager::IsPairIgnored(wordsA, wordsB));
    // The pair has no direction: it is set from one side and has to be found from both, since the
    // kit may pass the shapes in either order.
    EXPECT_TRUE(PhysicsManager::IsPairIgnored(wordsB, wordsA));
    VorlaPhys::PairFlags flags = 0;
    // The filter shader has to reach the same answer as the manager, because it is what keeps the
    // kit from making contacts for the pair.
    EXPECT_EQ(PhysicsSimulationFilterShader(0, wordsA, 0, wordsB, flags, nullptr, 0), VorlaPhys::FilterFlag::eSUPPRESS);

    second.SetActive(false);
    EXPECT_EQ(b.GetShape(), nullptr);
    // The pair is forgotten on the side that stayed active too, so it does not go on naming a
    // collider that has left the scene.
    EXPECT_FALSE(a.IsIgnoring(&b));
    second.SetActive(true);
    EXPECT_NE(b.GetShape(), nullptr);
}

TEST_F(PhysicsComponentsTest, DeferredColliderMessagesAreLoggedOnceAtTheNextStep)
{
    Vorla::GameObject& object = MakeObject(Vector3f(0, 0, 0));
    BoxCollider& box = AddBox(object);
    box.DeferMessage("The shape could not be made.");
    // A collider holds one waiting message at a time, and the first one stays.
    box.DeferMessage("A second text is not queued.");
    ReportRecorder reports;
    m_Manager->FixedStep(0.02f);
    ASSERT_EQ(reports.Size(), 1u);
    // The path is added when the message is logged; the queued text did not have it.
    EXPECT_EQ(g_Logged[0].message, "The shape could not be made. Scene hierarchy path \"body\"");
    EXPECT_EQ(g_Logged[0].mode, kReportError);
    // The collider must leave the queue once it has been reported. If it stayed linked, the next
    // step would log the message again.
    EXPECT_FALSE(box.GetDeferredMessage().node.IsLinked());
    m_Manager->FixedStep(0.02f);
    EXPECT_EQ(reports.Size(), 1u);
}

TEST_F(PhysicsComponentsTest, KinematicBodiesFollowTheirTransformAndDynamicOnesOnlyWhenAsleep)
{
    Vorla::GameObject& object = MakeObject(Vector3f(0, 10, 0));
    AddBox(object);
    Rigidbody& body = Add<Rigidbody>(object, "Rigidbody");
    body.SetIsKinematic(true);
    ASSERT_TRUE(body.GetIsKinematic());

    // Animated: a kinematic target, no teleport; the write-back leaves the Transform alone.
    Transform& transform = TransformOf(body);
    // The silent setter sends no message to the body, so the test can call TransformChanged itself
    // with the flags of an animated move.
    transform.SetPositionAndRotationSilently(Vector3f(0, 12, 0), Quaternionf::identity());
    body.TransformChanged(1 | 2 | 0x10);
    EXPECT_EQ(body.GetPosition(), Vector3f(0, 10, 0));
    VorlaPhys::Transform target;
    ASSERT_TRUE(body.GetActor()->getKinematicTarget(target));
    // The kit is told to move the body there during the next step, while the body's own position
    // still reads 10.
    EXPECT_EQ(target.p, Vector3f(0, 12, 0));
    EXPECT_TRUE(body.IsTransformDriven());
    m_Manager->FixedStep(0.02f);
    EXPECT_EQ(transform.GetPosition(), Vector3f(0, 12, 0));
    // Setting the position directly ends the transform-driven state, so the body is written back
    // to its Transform again.
    body.SetPosition(Vector3f(0, 20, 0));
    EXPECT_FALSE(body.IsTransformDriven());

    // A sleeping dynamic body follows a script's move.
    body.SetIsKinematic(false);
    // The body is put to sleep first because following a moved Transform is tested here for a
    // sleeping dynamic body.
    body.GetActor()->putToSleep();
    transform.SetPosition(Vector3f(3, 3, 3));
    ExpectNear(body.GetPosition(), Vector3f(3, 3, 3));
    ASSERT_NE(body.GetVelocity(), Vector3f(1, 1, 1));
}

TEST_F(PhysicsComponentsTest, RootMotionWeighsTheVerticalVelocityByItsGravityWeight)
{
    Vorla::GameObject& object = MakeObject(Vector3f(0, 10, 0));
    AddBox(object);
    Rigidbody& body = Add<Rigidbody>(object, "Rigidbody");
    body.SetVelocity(Vector3f(0, -4, 0));
    // Without a time manager the factor is 0, and the expected velocities below follow it, so the
    // test holds in both cases.
    const float inverseDelta = GetTimeManager() != nullptr ? GetTimeManager()->GetInvDeltaTime() : 0.0f;

    RootMotionData motion;
    motion.deltaPosition = Vector3f(1, 1, 0);
    motion.gravityWeight = 1.0f;
    body.ApplyRootMotion(motion);
    EXPECT_TRUE(motion.handled);
    // The movement is divided by the frame time to give a velocity. With a gravity weight of 1 the
    // body keeps its own vertical speed of -4, and the upward movement of 1 is dropped.
    ExpectNear(body.GetVelocity(), Vector3f(inverseDelta, -4, 0));

    RootMotionData falling;
    falling.deltaPosition = Vector3f(0, 2, 0);
    falling.gravityWeight = 0.0f;
    body.ApplyRootMotion(falling);
    // With a weight of 0 the vertical speed comes wholly from the movement: 2 units in one frame,
    // whatever the speed was before.
    ExpectNear(body.GetVelocity(), Vector3f(0, 2 * inverseDelta, 0));

    // A record someone already applied is left alone.
    RootMotionData applied;
    applied.deltaPosition = Vector3f(9, 9, 9);
    applied.handled = true;
    const Vector3f before = body.GetVelocity();
    body.ApplyRootMotion(applied);
    EXPECT_EQ(body.GetVelocity(), before);
}

TEST_F(PhysicsComponentsTest, DeactivatedBodiesLeaveTheSceneAndTheirCollidersStayStatic)
{
    Vorla::GameObject& parent = MakeObject(Vector3f(0, 10, 0));
    Rigidbody& body = Add<Rigidbody>(parent, "Rigidbody");
    Vorla::GameObject& child = MakeObject(Vector3f(0, 11, 0), static_cast<Transform*>(parent.GetTransform()));
    BoxCollider& box = AddBox(child);
    ASSERT_EQ(box.GetRigidbody(), &body);

    // The same mode twice re-creates the shapes once. A new shape may reuse the old one's memory, so
    // the old one is marked with a contact offset of its own, which a new shape does not take.
    box.GetShape()->setContactOffset(0.5f);
    body.SetCollisionDetectionMode(1);
    EXPECT_FLOAT_EQ(box.GetShape()->getContactOffset(), box.GetContactOffset());
    box.GetShape()->setContactOffset(0.5f);
    // Here the mode does not change, so the mark of 0.5 must survive; after the real change above
    // it had given way to the collider's own offset.
    body.SetCollisionDetectionMode(1);
    EXPECT_FLOAT_EQ(box.GetShape()->getContactOffset(), 0.5f);
    box.GetShape()->setContactOffset(box.GetContactOffset());

    parent.SetActive(false);
    // The actor outlives the deactivation and merely leaves the scene, so the body's state is
    // kept. The child is inactive too and loses its shape.
    EXPECT_NE(body.GetActor(), nullptr);
    EXPECT_FALSE(body.IsInScene());
    EXPECT_EQ(box.GetShape(), nullptr);
    parent.SetActive(true);
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(box.GetRigidbody(), &body);
    EXPECT_TRUE(body.IsInScene());
    // The body must be back in the list through which a step writes poses to Transforms; otherwise
    // it would move in the kit while its Transform stood still.
    EXPECT_TRUE(body.GetWriteBackNode().IsLinked());
}

TEST_F(PhysicsComponentsTest, MaterialsBeyondTheKitsLimitFallBackToTheDefault)
{
    std::vector<VorlaPhys::Material*> filler;
    // Materials are made until the kit refuses and returns null, which ends the loop.
    while (VorlaPhys::Material* material = GetPhysicsSDK()->createMaterial(0.5f, 0.5f, 0.0f))
    {
        filler.push_back(material);
    }
    // This is the kit's total and includes materials that existed before the loop, so the list of
    // fillers may be shorter.
    EXPECT_EQ(GetPhysicsSDK()->getNbMaterials(), 65535u);
    auto* material = static_cast<PhysicMaterial*>(CreateObjectByClassID(PhysicMaterial::kClassID, 0, kMemBaseObject));
    material->Reset();
    {
        ReportRecorder reports;
        material->AfterLoad(0);
        EXPECT_EQ(reports.Count("Could not create Material. Maybe you have too many materials in your scene. Only "
                                "65535 are allowed.",
                                kReportError),
                  1u);
    }
    EXPECT_EQ(material->GetKitMaterial(), nullptr);
    for (VorlaPhys::Material* kit : filler)
    {
        // The fillers are released before the fallback is tested. The material is not loaded
        // again, so it still has no kit material when the collider takes it.
        kit->release();
    }
    Vorla::GameObject& object = MakeObject(Vector3f(0, 0, 0));
    BoxCollider& box = AddBox(object);
    box.SetMaterial(PPtr<PhysicMaterial>(material->GetInstanceID()));
    VorlaPhys::Material* used = nullptr;
    box.GetShape()->getMaterials(&used, 1);
    // A shape must have a material, so a collider whose material has no kit counterpart uses the
    // default one.
    EXPECT_EQ(used, GetDefaultKitMaterial());
    DestroyObjects();
    DeleteObjectNow(material);
}

TEST_F(PhysicsComponentsTest, StepsCompleteWithoutWorkerThreads)
{
    // The queue is global and shared with other tests, so its presence is noted here and restored
    // at the end.
    const bool hadQueue = GetJobQueue() != nullptr;
    if (hadQueue)
    {
        DestroyJobQueue();
    }
    // A queue with no workers leaves nobody but the calling thread to run the step's tasks. If the
    // step only queued them and waited, it would never finish.
    CreateJobQueue(0);
    Vorla::GameObject& object = MakeObject(Vector3f(0, 10, 0));
    AddBox(object);
    Rigidbody& body = Add<Rigidbody>(object, "Rigidbody");
    for (int i = 0; i < 5; ++i)
    {
        m_Manager->FixedStep(0.02f);
    }
    EXPECT_LT(TransformOf(body).GetPosition().y, 10.0f);
    // A caller of the kit itself blocks in its fetch without running queued jobs: the dispatcher
    // must have run the step already.
    VorlaPhys::Scene* scene = GetPhysicsScene();
    ASSERT_NE(scene, nullptr);
    scene->simulate(0.02f);
    EXPECT_TRUE(scene->fetchResults(true));
    DestroyJobQueue();
    if (hadQueue)
    {
        CreateJobQueue();
    }
}

namespace
{
// Older records as files hold them: the box's half size, the body's rotation flag, the material's
// misspelt bounciness.
struct FormerBox
{
    Vector3f extents{0.5f, 0.5f, 0.5f};

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // The declared version is what lets today's reader see that the record is an old one and
        // convert its fields.
        transfer.DeclareVersion(1);
        transfer.Transfer(extents, "m_Extents");
    }
};

struct FormerBody
{
    bool freezeRotation = true;
    float mass = 0.0f;
    // When this is off the flag is missing from the data and from the type tree, as in a record
    // that never had it.
    bool storeFlag = true;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(1);
        transfer.Transfer(mass, "m_Mass");
        if (storeFlag)
        {
            transfer.Transfer(freezeRotation, "m_FreezeRotation");
        }
    }
};

struct FormerMaterial
{
    float bouncyness = 0.75f;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(bouncyness, "bouncyness");
    }
};

template <class Record, class Object>
void ReadFormer(Record& record, Object& object, const char* className)
{
    // The old record is written as plain bytes, and the type tree made from the same record
    // describes them under today's class name. The safe read then matches fields by that tree, not
    // by position, which is how it meets the former names.
    const std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { record.Transfer(t); });
    TypeTree tree;
    GenerateTypeTree(record, className, tree, 0);
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { object.Transfer_SafeRead(t); });
}

template <class T>
T* NewObject()
{
    // The object is made without a game object and has its defaults after Reset. The caller owns
    // it and must delete it with DeleteObjectNow.
    auto* object = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemBaseObject));
    object->Reset();
    return object;
}
} // namespace

TEST_F(PhysicsComponentsTest, FormerRecordsReadIntoTodaysFields)
{
    FormerBox formerBox;
    auto* box = NewObject<BoxCollider>();
    ReadFormer(formerBox, *box, "BoxCollider");
    // The former field held half sizes, so 0.5 has to be doubled to 1.
    EXPECT_EQ(box->GetSize(), Vector3f(1, 1, 1));
    DeleteObjectNow(box);

    for (const bool stored : {true, false})
    {
        SCOPED_TRACE(stored);
        FormerBody formerBody;
        formerBody.storeFlag = stored;
        auto* body = NewObject<Rigidbody>();
        // Another constraint is set beforehand, so the read has to replace it: with the flag the
        // result is exactly the rotation freeze, and without it 0.
        body->SetConstraints(Rigidbody::FreezePositionX);
        ReadFormer(formerBody, *body, "Rigidbody");
        EXPECT_EQ(body->GetConstraints(), stored ? int32_t(Rigidbody::FreezeRotation) : 0);
        // The mass of 0 from the file is not corrected by the read itself; the consistency check
        // raises it to the minimum.
        body->CheckConsistency();
        EXPECT_FLOAT_EQ(body->GetStoredMass(), Rigidbody::kMinimumMass);
        DeleteObjectNow(body);
    }

    FormerMaterial formerMaterial;
    auto* material = NewObject<PhysicMaterial>();
    ReadFormer(formerMaterial, *material, "PhysicMaterial");
    EXPECT_FLOAT_EQ(material->GetSettings().bounciness, 0.75f);

    // The second-direction fields go through a write and a read but never to the kit.
    PhysicMaterial::Settings settings;
    settings.frictionDirection2 = Vector3f(1, 2, 3);
    settings.dynamicFriction2 = 0.3f;
    settings.staticFriction2 = 0.4f;
    settings.dynamicFriction = 0.2f;
    material->SetSettings(settings);
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { material->Transfer_BinaryWrite(t); });
    auto* copy = NewObject<PhysicMaterial>();
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](BinaryReadTransfer& t) { copy->Transfer_BinaryRead(t); });
    EXPECT_EQ(copy->GetSettings().frictionDirection2, Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(copy->GetSettings().dynamicFriction2, 0.3f);
    EXPECT_FLOAT_EQ(copy->GetSettings().staticFriction2, 0.4f);
    copy->AfterLoad(0);
    ASSERT_NE(copy->GetKitMaterial(), nullptr);
    // The kit has one dynamic friction, and it must get the main value of 0.2, not the 0.3 of the
    // second direction.
    EXPECT_FLOAT_EQ(copy->GetKitMaterial()->getDynamicFriction(), 0.2f);
    DeleteObjectNow(copy);
    DeleteObjectNow(material);
}

TEST_F(PhysicsComponentsTest, ForcesSkipZeroKinematicAndOutsideBodiesAndFreezesHold)
{
    Vorla::GameObject& object = MakeObject(Vector3f(0, 10, 0));
    AddBox(object);
    Rigidbody& body = Add<Rigidbody>(object, "Rigidbody");
    body.SetUseGravity(false);
    body.GetActor()->putToSleep();
    // Adding a force normally wakes a body. A zero force has to be dropped before it reaches the
    // kit, or the body would no longer be asleep.
    body.AddForce(Vector3f(0, 0, 0), ForceMode::Impulse);
    EXPECT_TRUE(body.IsSleeping());
    EXPECT_EQ(body.GetVelocity(), Vector3f(0, 0, 0));

    // A velocity change is independent of mass and inertia: 2 about y gives an angular velocity of
    // exactly 2 without a step in between.
    body.AddTorque(Vector3f(0, 2, 0), ForceMode::VelocityChange);
    ExpectNear(body.GetAngularVelocity(), Vector3f(0, 2, 0));
    body.SetAngularVelocity(Vector3f(0, 0, 0));
    body.AddForce(Vector3f(3, 0, 0), ForceMode::VelocityChange);
    ExpectNear(body.GetVelocity(), Vector3f(3, 0, 0));

    body.SetIsKinematic(true);
    const Vector3f still = body.GetVelocity();
    // A kinematic body takes no forces, so the impulse must leave its velocity as it was.
    body.AddForce(Vector3f(0, 50, 0), ForceMode::Impulse);
    EXPECT_EQ(body.GetVelocity(), still);
    body.SetIsKinematic(false);

    // Frozen about y, a torque about y turns nothing over many steps.
    body.SetVelocity(Vector3f(0, 0, 0));
    body.SetConstraints(Rigidbody::FreezeRotationY);
    for (int i = 0; i < 20; ++i)
    {
        body.AddTorque(Vector3f(0, 5, 0));
        m_Manager->FixedStep(0.02f);
    }
    const Quaternionf rotation = TransformOf(body).GetRotation();
    // The w of a unit quaternion is the cosine of half the angle, so a size near 1 means that the
    // body has not turned.
    EXPECT_NEAR(std::fabs(rotation.w), 1.0f, 1e-4f);

    // Outside the scene nothing takes a force.
    object.SetActive(false);
    ASSERT_FALSE(body.IsInScene());
    const Vector3f outside = body.GetVelocity();
    body.AddForce(Vector3f(0, 50, 0), ForceMode::VelocityChange);
    // The actor still exists outside the scene and its velocity can be read, but the force must
    // not change it.
    EXPECT_EQ(body.GetVelocity(), outside);
}

TEST_F(PhysicsComponentsTest, CollidersWithoutManagerOrKitActorReportOrStayEmpty)
{
    SetManagerBySlot(kPhysicsManagerSlot, nullptr);
    auto* early = NewObject<BoxCollider>();
    // The default contact offset belongs to the manager, so a collider made while the slot is
    // empty reports 0 and does not follow a null pointer.
    EXPECT_EQ(early->GetContactOffset(), 0.0f);
    DeleteObjectNow(early);
    // The manager goes back into its slot before anything else is built, as the rest of the test
    // and the tear-down need it.
    SetManagerBySlot(kPhysicsManagerSlot, m_Manager);

    VorlaPhys::Seam::Enable(true);
    // Makes the kit's call for static actors fail on demand, which a small scene would not bring
    // about by itself.
    VorlaPhys::Seam::ForceFailure("Physics::createRigidStatic", true);
    ReportRecorder reports;
    Vorla::GameObject& object = MakeObject(Vector3f(0, 0, 0));
    BoxCollider& box = AddBox(object);
    // Refused at the one after-load step of adding the collider, so reported once.
    EXPECT_EQ(reports.Count("Could not create actor. Maybe you are using too many colliders or rigidbodies in your "
                            "scene?",
                            kReportError),
              1u);
    EXPECT_EQ(box.GetShape(), nullptr);
    // The forced failure ends here. Disabling and enabling the collider then makes it try again,
    // and it recovers without being made anew.
    VorlaPhys::Seam::Enable(false);
    box.SetEnabled(false);
    box.SetEnabled(true);
    EXPECT_NE(box.GetShape(), nullptr);
}

TEST_F(PhysicsComponentsTest, TheDefaultMaterialIsAppliedAgainAfterTheLevelChangeReset)
{
    auto* material = NewObject<PhysicMaterial>();
    PhysicMaterial::Settings settings;
    settings.staticFriction = 0.9f;
    material->SetSettings(settings);
    material->AfterLoad(0);
    m_Manager->EditSettings().defaultMaterial = PPtr<PhysicMaterial>(material->GetInstanceID());
    m_Manager->AfterLoad(0);
    EXPECT_FLOAT_EQ(GetDefaultKitMaterial()->getStaticFriction(), 0.9f);

    // A new scene may reuse the old one's memory; the old one carries a mark.
    int marker = 0;
    GetPhysicsScene()->userData = &marker;
    // The scene can be replaced because this test has put no objects into it. The mark in userData
    // shows the replacement: a new scene starts with null there.
    PhysicsManager::ResetSceneIfEmpty();
    EXPECT_EQ(GetPhysicsScene()->userData, nullptr);
    // The reset must copy the project's default material to the kit again, or the friction would
    // fall back to the kit's own default.
    EXPECT_FLOAT_EQ(GetDefaultKitMaterial()->getStaticFriction(), 0.9f);
    // The material made its kit material again for the new scene's colliders.
    EXPECT_NE(material->GetKitMaterial(), nullptr);

    m_Manager->EditSettings().defaultMaterial = PPtr<PhysicMaterial>();
    m_Manager->AfterLoad(0);
    DeleteObjectNow(material);
}

TEST_F(PhysicsComponentsTest, ContextResetsFitTheRenderersBoxOrTakeTheDefaults)
{
    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    const Vector3f corners[3] = {{-1, -1, -3}, {1, 3, 3}, {1, -1, 3}};
    mesh->SetVertices(corners, 3);
    // The context reset reads the bounds of the mesh, so they have to be worked out after the
    // vertices are set.
    mesh->RecalculateBounds();
    Vorla::GameObject& drawn = MakeObject(Vector3f(4, 0, 0));
    static_cast<MeshRenderer*>(AddComponentByName(drawn, "MeshRenderer", nullptr))
        ->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));

    BoxCollider& box = AddBox(drawn);
    box.ResetWithContext();
    // The corners run from (-1, -1, -3) to (1, 3, 3), which gives the size (2, 4, 6) and the
    // centre (0, 1, 0). The object stands at x = 4, so the centre is in the object's own space.
    ExpectNear(box.GetSize(), Vector3f(2, 4, 6));
    ExpectNear(box.GetCenter(), Vector3f(0, 1, 0));
    auto& sphere = Add<SphereCollider>(drawn, "SphereCollider");
    sphere.ResetWithContext();
    // The sphere takes half the longest side, 6 / 2 = 3, so it reaches the box's faces on every
    // axis.
    EXPECT_FLOAT_EQ(sphere.GetRadius(), 3.0f);
    auto& capsule = Add<CapsuleCollider>(drawn, "CapsuleCollider");
    capsule.ResetWithContext();
    // The capsule stands along y: the radius is half the wider of x and z, 6 / 2 = 3, and the
    // height is the y size of 4.
    EXPECT_FLOAT_EQ(capsule.GetRadius(), 3.0f);
    EXPECT_FLOAT_EQ(capsule.GetHeight(), 4.0f);
    EXPECT_EQ(capsule.GetDirection(), 1);

    Vorla::GameObject& plain = MakeObject(Vector3f(0, 0, 0));
    BoxCollider& bare = AddBox(plain, Vector3f(5, 5, 5));
    bare.ResetWithContext();
    // With no renderer to fit, the reset returns to a unit box and does not keep the size of 5.
    EXPECT_EQ(bare.GetSize(), Vector3f(1, 1, 1));
    EXPECT_EQ(bare.GetCenter(), Vector3f(0, 0, 0));
    DestroyObjects();
    DeleteObjectNow(mesh);
}

TEST_F(PhysicsComponentsTest, ABodyTheSolverSendsToInfinityIsPutBackAtItsTransform)
{
    Vorla::GameObject& object = MakeObject(Vector3f(0, 10, 0));
    AddBox(object);
    Rigidbody& body = Add<Rigidbody>(object, "Rigidbody");
    ReportRecorder reports;
    // The torque is finite, since the largest float is about 3.4e38, so it passes the check for
    // bad input. The overflow happens in the solver, and the state has to be checked after the
    // step as well.
    body.AddTorque(Vector3f(0, 1.7e38f, 0));
    m_Manager->FixedStep(0.02f);
    EXPECT_EQ(reports.Count("Rigidbody: the simulation gave a non-finite pose or velocity; the body is put back at "
                            "its Transform at rest.",
                            kReportError),
              1u);
    EXPECT_TRUE(body.HasFiniteKitState());
    EXPECT_EQ(body.GetAngularVelocity(), Vector3f(0, 0, 0));
    // The Transform still holds the last good pose, because the broken one is not written to it;
    // the body is then set from the Transform.
    ExpectNear(TransformOf(body).GetPosition(), Vector3f(0, 10, 0));
    ExpectNear(body.GetPosition(), Vector3f(0, 10, 0));
}

namespace
{
// A joint of the test binary under the hinge joint's class id: it asks for velocity messages and
// records the joint-break and velocity messages it hears. Its handlers hear every hinge joint and
// skip the real ones.
class RecordingJoint final : public Vorla::Joint
{
public:
    static constexpr int32_t kClassID = 59;

    explicit RecordingJoint(MemLabelIdentifier label)
        : Vorla::Joint(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // No kit joint is made here. The test of the broken joint creates one itself and hands it
    // over.
    void CreateJoint() override {}

    // The game object collects this mask from its components, so after changing the flag a test
    // must call UpdateChangeInterestMask on the object.
    uint32_t GetChangeInterestMask() const override { return wantsVelocity ? 0x20u : 0u; }

    static void InitializeClass()
    {
        RegisterMessageHandler(kClassID, kJointBreak, &OnBreak, kMessageParamFloat);
        RegisterMessageHandler(kClassID, kDidVelocityChange, &OnVelocity, kMessageParamVelocityChange);
        RegisterMessageHandler(kClassID, kTransformChanged, &OnTransformMove, kMessageParamInt);
    }

    static void OnTransformMove(Object* receiver, int32_t, MessageData&)
    {
        if (auto* joint = dynamic_cast<RecordingJoint*>(receiver))
        {
            ++joint->transformMoves;
        }
    }

    static void OnBreak(Object* receiver, int32_t, MessageData& data)
    {
        if (auto* joint = dynamic_cast<RecordingJoint*>(receiver))
        {
            joint->breaks.push_back(data.GetFloat());
            // The break is also put in the common list, with 0 for the game object, so that a test
            // can check the deferred destruction in the same way as for contacts.
            g_Received.push_back(Received{0, "OnJointBreak", -1, IsImmediateDestroyDisallowed()});
        }
    }

    static void OnVelocity(Object* receiver, int32_t, MessageData& data)
    {
        if (auto* joint = dynamic_cast<RecordingJoint*>(receiver))
        {
            joint->velocities.push_back(*data.GetPointer<Vector3f>());
            // The hook runs after the velocity is recorded and while the step is still going
            // through its bodies, so a test can change the scene in the middle of the write-back.
            if (joint->onVelocity)
            {
                joint->onVelocity();
            }
        }
    }

    bool wantsVelocity = false;
    std::vector<float> breaks;
    std::vector<Vector3f> velocities;
    std::function<void()> onVelocity;
    int transformMoves = 0;

protected:
    // The protected destructor keeps test code from putting a joint on the stack or deleting it
    // directly; the engine has to destroy it.
    ~RecordingJoint() override = default;
};

const bool g_RecordingJointHooked = []
{
    RegisterClassImplementation(RecordingJoint::kClassID,
                                ClassImplementation{nullptr, 0, &RecordingJoint::InitializeClass, nullptr, nullptr});
    return true;
}();

// Added as the engine adds a component, from the joint's own factory: the class table serves the
// real hinge joint under its id.
RecordingJoint& AddRecordingJoint(Vorla::GameObject& object)
{
    // The steps keep the engine's order: the joint gets its id and its defaults before it is
    // attached, and AfterLoad comes last, when it can already find its game object.
    auto& joint = *static_cast<RecordingJoint*>(ProduceObject<RecordingJoint>(kMemDefault, 0));
    Object::AssignNewInstanceID(joint);
    joint.Reset();
    object.AttachComponent(joint);
    joint.AfterLoad(kAfterLoadCreatedFromCode);
    return joint;
}
} // namespace

TEST_F(PhysicsComponentsTest, VelocityMessagesGoOnlyToObjectsThatAskForThem)
{
    Vorla::GameObject& object = MakeObject(Vector3f(0, 10, 0));
    AddBox(object);
    Rigidbody& body = Add<Rigidbody>(object, "Rigidbody");
    RecordingJoint& joint = AddRecordingJoint(object);
    m_Manager->FixedStep(0.02f);
    EXPECT_TRUE(joint.velocities.empty());

    joint.wantsVelocity = true;
    // The object keeps a combined mask of its components' interests, so the changed flag has no
    // effect until the mask is worked out again.
    object.UpdateChangeInterestMask();
    ASSERT_NE(object.GetChangeInterestMask() & 0x20u, 0u);
    m_Manager->FixedStep(0.02f);
    // One step gives one message, which carries the velocity the body has after the step.
    ASSERT_EQ(joint.velocities.size(), 1u);
    ExpectNear(joint.velocities[0], body.GetVelocity());
    // The colliders hear Transform moves again once the write-back is over.
    EXPECT_TRUE(GetMessageHandlerTable().HasSupport(BoxCollider::kClassID, kTransformChanged.messageID));
    EXPECT_TRUE(m_Manager->GetColliderTransformMessages());
}

TEST_F(PhysicsComponentsTest, TheWriteBackTellsTheComponentsThatHearMovesAndPassesOverThoseThatDoNot)
{
    Vorla::GameObject& object = MakeObject(Vector3f(0, 10, 0));
    AddBox(object);
    Rigidbody& body = Add<Rigidbody>(object, "Rigidbody");
    Vorla::GameObject& quiet = MakeObject(Vector3f(3, 10, 0));
    AddBox(quiet);
    Rigidbody& quietBody = Add<Rigidbody>(quiet, "Rigidbody");
    m_Manager->FixedStep(0.02f);

    // A listener that comes after the write-back has seen the object's components hears the next steps.
    RecordingJoint& joint = AddRecordingJoint(object);
    // Attaching the joint may already have counted moves, so the two steps are measured from here.
    const int movesBefore = joint.transformMoves;
    m_Manager->FixedStep(0.02f);
    m_Manager->FixedStep(0.02f);
    EXPECT_EQ(joint.transformMoves, movesBefore + 2);
    for (Rigidbody* written : {&body, &quietBody})
    {
        const VorlaPhys::Transform pose = written->GetActor()->getGlobalPose();
        // The Transform must hold the kit's pose to the bit, both for the object with a listener
        // and for the quiet one, whose components are passed over.
        EXPECT_EQ(TransformOf(*written).GetPosition(), pose.p);
        const Quaternionf rotation = TransformOf(*written).GetRotation();
        EXPECT_EQ(rotation.x, pose.q.x);
        EXPECT_EQ(rotation.w, pose.q.w);
    }
    // Shows that the quiet body really fell, so the equal poses above are not just the starting
    // ones.
    EXPECT_LT(TransformOf(quietBody).GetPosition().y, 10.0f);
}

TEST_F(PhysicsComponentsTest, AVelocityHandlerThatTakesBodiesOutOfTheWriteBackLeavesTheRestWritten)
{
    // Four bodies in one list, in this order; the first one's velocity handler takes out the next.
    std::vector<Rigidbody*> bodies;
    std::vector<Vorla::GameObject*> objects;
    for (int i = 0; i < 4; ++i)
    {
        // The bodies stand 3 units apart, so their unit boxes do not touch and each falls on its
        // own.
        objects.push_back(&MakeObject(Vector3f(3.0f * float(i), 10, 0)));
        AddBox(*objects.back());
        bodies.push_back(&Add<Rigidbody>(*objects.back(), "Rigidbody"));
    }
    RecordingJoint& joint = AddRecordingJoint(*objects[0]);
    joint.wantsVelocity = true;
    objects[0]->UpdateChangeInterestMask();
    m_Manager->FixedStep(0.02f);
    ASSERT_EQ(joint.velocities.size(), 1u);

    const float second = TransformOf(*bodies[1]).GetPosition().y;
    joint.onVelocity = [&]
    {
        // This runs while the write-back is at the first body and unlinks the second, which is
        // next in line. A walk that had already fetched its next entry would go on from a removed
        // one.
        objects[1]->SetActive(false);
    };
    m_Manager->FixedStep(0.02f);
    EXPECT_EQ(joint.velocities.size(), 2u);
    // The second body left before its turn, so its Transform keeps the height of the step before.
    EXPECT_EQ(TransformOf(*bodies[1]).GetPosition().y, second);
    for (int i : {2, 3})
    {
        EXPECT_EQ(TransformOf(*bodies[size_t(i)]).GetPosition(), bodies[size_t(i)]->GetActor()->getGlobalPose().p);
    }

    // A handler that moves a later body to another list: it is written once, from its new place.
    objects[1]->SetActive(true);
    Vorla::GameObject& parent = MakeObject(Vector3f(0, 20, 0));
    joint.onVelocity = [&]
    {
        TransformOf(*bodies[2]).SetParent(static_cast<Transform*>(parent.GetTransform()));
        // The new parent puts the body one level deeper, and the write-back keeps its lists by
        // depth, so the body changes lists while they are being walked.
        bodies[2]->UpdateWriteBackOrder();
    };
    m_Manager->FixedStep(0.02f);
    EXPECT_EQ(bodies[2]->GetWriteBackDepth(), 1);
    for (int i : {1, 2, 3})
    {
        // These positions are compared with a tolerance, because a Transform under a parent works
        // its world position out from a local one.
        ExpectNear(TransformOf(*bodies[size_t(i)]).GetPosition(), bodies[size_t(i)]->GetActor()->getGlobalPose().p);
    }
}

TEST_F(PhysicsComponentsTest, ABrokenJointIsReportedOnActiveObjectsAndDestroyedEitherWay)
{
    for (const bool active : {true, false})
    {
        SCOPED_TRACE(active);
        g_Received.clear();
        Vorla::GameObject& object = MakeObject(Vector3f(0, 3, 0));
        AddBox(object);
        Rigidbody& body = Add<Rigidbody>(object, "Rigidbody");
        RecordingJoint& joint = AddRecordingJoint(object);
        // The id is kept because the joint is destroyed when the break is processed; its reference
        // must not be used after that.
        const int32_t jointID = joint.GetInstanceID();
        const VorlaPhys::KitEntries* kit = VorlaPhys::GetKit();
        VorlaPhys::FixedJoint* kitJoint =
            kit->FixedJointCreate(*GetPhysicsSDK(), nullptr, VorlaPhys::Transform(Vector3f(0, 3, 0)), body.GetActor(),
                                  VorlaPhys::Transform());
        ASSERT_NE(kitJoint, nullptr);
        // Any load above 1 breaks the joint by force, while the torque limit is out of reach. In
        // the active round no extra force is added, so the pull of gravity on the body does it.
        kitJoint->setBreakForce(1.0f, FLT_MAX);
        joint.SetKitJoint(kitJoint);
        if (!active)
        {
            // The break is found in the step; the object is inactive when the reports go out.
            body.GetActor()->addForce(Vector3f(500, 0, 0));
            // Simulates without handling the reports, so the break waits in the manager's queue. A
            // full FixedStep would deliver it before the object could be deactivated.
            SimulateAndFetch(*GetPhysicsScene(), 0.02f, GetPhysicsCompletionTask());
            ASSERT_EQ(m_Manager->GetQueuedJointBreaks().size(), 1u);
            object.SetActive(false);
            m_Manager->ProcessRecordedReports();
        }
        else
        {
            m_Manager->FixedStep(0.02f);
        }
        // An inactive object hears nothing of the break, but its joint has to go all the same, and
        // the queue must be empty in both rounds.
        EXPECT_EQ(g_Received.size(), active ? 1u : 0u);
        if (active)
        {
            EXPECT_TRUE(g_Received[0].destructionDeferred);
        }
        EXPECT_EQ(FindLoadedObject(jointID), nullptr);
        EXPECT_TRUE(m_Manager->GetQueuedJointBreaks().empty());
    }
}
