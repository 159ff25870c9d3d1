// The joint base, the fixed joint and the spring joint over the installed kit: the values the kit
// joints receive, read back through their own getters, and the joints in real scenes.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Physics3D/Components/CharacterJoint.h"
#include "Runtime/Physics3D/Components/ConfigurableJoint.h"
#include "Runtime/Physics3D/Components/FixedJoint.h"
#include "Runtime/Physics3D/Components/HingeJoint.h"
#include "Runtime/Physics3D/Components/Joint.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/Kit/VorlaPhysJoints.h"
#include "Runtime/Physics3D/tests/PhysicsTestSupport.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using Vorla::CharacterJoint;
using Vorla::ConfigurableJoint;
using Vorla::FixedJoint;
using Vorla::HingeJoint;
using Vorla::Joint;
using Vorla::SpringJoint;
using VorlaPhys::JointActorIndex;

namespace
{
// RecordBreak appends one entry for each break message it receives, so the size tells how often a
// fixed joint broke. The vector is global and outlives a test, which is why the fixture's SetUp
// empties it.
std::vector<float> g_BreakForces;

// The payload is read as a float, which matches the kMessageParamFloat used at registration; the
// two have to change together.
void RecordBreak(Object*, int32_t, MessageData& data)
{
    g_BreakForces.push_back(data.GetFloat());
}

// The fixed joint hears its own break message in these tests.
const bool g_FixedJointListens = []
{
    // The bool exists for its initializer: the registration runs during static initialization, so
    // it is in place before the test bodies run.
    RegisterClassImplementation(FixedJoint::kClassID,
                                ClassImplementation{nullptr, 0,
                                                    [] {
                                                        // The handler is bound to the fixed joint's class ID
                                                        // only, so tests that count breaks have to use a
                                                        // FixedJoint.
                                                        RegisterMessageHandler(FixedJoint::kClassID, kJointBreak,
                                                                               &RecordBreak, kMessageParamFloat);
                                                    },
                                                    nullptr, nullptr});
    return true;
}();

// Multiplies the quaternion's matrix by v as a column vector. Rotate(q, (1, 0, 0)) is therefore
// the matrix's first column, the direction of the frame's x axis; the tests read joint frames this
// way.
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                    m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                    m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
}

// Builds bodies and joints in the scene that PhysicsSceneTest sets up, and gives typed access to
// the kit joint behind a component. The kit accessors dereference GetKitJoint() without a check,
// so a test needs a live kit joint before it calls them.
class JointTest : public PhysicsSceneTest
{
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        // Entries from an earlier test would otherwise count as breaks of this one.
        g_BreakForces.clear();
    }

    // Puts the collider on first, so it is already there when the Rigidbody is added. The returned
    // body can be handed to MakeJoint as the connected one.
    Rigidbody& AddBody(Vorla::GameObject& object)
    {
        Add<BoxCollider>(object, "BoxCollider");
        return Add<Rigidbody>(object, "Rigidbody");
    }

    // A body at `position` with a joint of class T, joined to `connected` (none: the world).
    template <class T>
    T& MakeJoint(const Vector3f& position, Rigidbody* connected, const char* className)
    {
        Vorla::GameObject& object = MakeObject(position);
        AddBody(object);
        T& joint = Add<T>(object, className);
        // Instance ID 0 is the empty reference, which the joint takes as the world. The connection
        // is set ahead of AfterLoad so that the set-up there already finds it.
        joint.SetConnectedBody(PPtr<Rigidbody>(connected != nullptr ? connected->GetInstanceID() : 0));
        joint.AfterLoad(0);
        return joint;
    }

    // The pose is local to the actor at that index: by default eACTOR0 is the joint's own body and
    // eACTOR1 the connected one. Without a connected actor the second pose is in world space.
    static VorlaPhys::Transform Pose(const Joint& joint, JointActorIndex::Enum index)
    {
        return joint.GetKitJoint()->getLocalPose(index);
    }

    // The cast is unchecked and holds only while the kit joint is a D6 one: character joints,
    // configurable joints, and a hinge with its spring on. The reference dies with the kit joint,
    // so fetch it again after anything that replaces or releases that joint.
    static VorlaPhys::D6Joint& D6(const Joint& joint) { return *static_cast<VorlaPhys::D6Joint*>(joint.GetKitJoint()); }

    // Unchecked as well; it takes a SpringJoint rather than a Joint because a distance joint
    // stands behind that component.
    static VorlaPhys::DistanceJoint& Distance(const SpringJoint& joint)
    {
        return *static_cast<VorlaPhys::DistanceJoint*>(joint.GetKitJoint());
    }
};
} // namespace

TEST_F(JointTest, ResetPutsTheAnchorOnTheRenderersTopFace)
{
    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    // The first two points are opposite corners of a unit cube, which gives bounds from -0.5 to
    // 0.5 on each axis. The third lies within them and changes nothing.
    const Vector3f corners[3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}};
    mesh->SetVertices(corners, 3);
    mesh->RecalculateBounds();
    // The object stands at x = 2 while the expected anchor has x = 0, which shows that the anchor
    // is in the object's own space.
    Vorla::GameObject& drawn = MakeObject(Vector3f(2, 0, 0));
    static_cast<MeshRenderer*>(AddComponentByName(drawn, "MeshRenderer", nullptr))
        ->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    AddBody(drawn);
    // The renderer and its mesh have to be in place before this line: the anchor is checked
    // without a call to Reset, so adding the component must already have placed it. Bounds centred
    // on 0 with a half height of 0.5 give (0, 0.5, 0).
    auto& onCube = Add<SpringJoint>(drawn, "SpringJoint");
    ExpectNear(onCube.GetAnchor(), Vector3f(0, 0.5f, 0));

    Vorla::GameObject& bare = MakeObject(Vector3f(-2, 0, 0));
    AddBody(bare);
    auto& onBare = Add<SpringJoint>(bare, "SpringJoint");
    // Anchor and axis are moved off their defaults first, so the checks after Reset fail if it
    // leaves either of them alone.
    onBare.SetAnchor(Vector3f(1, 1, 1));
    onBare.SetAxis(Vector3f(0, 1, 0));
    onBare.Reset();
    ExpectNear(onBare.GetAnchor(), Vector3f(0, 0, 0));
    ExpectNear(onBare.GetAxis(), Vector3f(1, 0, 0));
    EXPECT_TRUE(onBare.GetAutoConfigureConnectedAnchor());

    // The fixed joint keeps no anchor.
    auto& fixed = Add<FixedJoint>(drawn, "FixedJoint");
    // This is the same drawn object that gave the spring joint an anchor at 0.5, so the zero comes
    // from the joint type and not from a missing mesh.
    ExpectNear(fixed.GetAnchor(), Vector3f(0, 0, 0));
    // The scene objects go first because the MeshRenderer still refers to the mesh. The mesh was
    // created directly and not through the fixture, so the test deletes it itself.
    DestroyObjects();
    DeleteObjectNow(mesh);
}

TEST_F(JointTest, BreakLimitsReachTheKitFiniteAndSelfConnectionIsCleared)
{
    auto& joint = MakeJoint<FixedJoint>(Vector3f(0, 3, 0), nullptr, "FixedJoint");
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    float force = 0, torque = 0;
    joint.GetKitJoint()->getBreakForce(force, torque);
    EXPECT_EQ(joint.GetBreakForce(), std::numeric_limits<float>::infinity());
    // 3.4028235e38 is the largest finite float. The component holds infinity for a joint without a
    // limit, and the kit gets this finite value in its place.
    EXPECT_EQ(force, 3.4028235e38f);
    EXPECT_EQ(torque, 3.4028235e38f);
    // Setting one limit must leave the other alone: the kit's force drops to 10 while its torque
    // stays at the finite maximum.
    joint.SetBreakForce(10.0f);
    joint.GetKitJoint()->getBreakForce(force, torque);
    EXPECT_EQ(force, 10.0f);
    EXPECT_EQ(torque, 3.4028235e38f);

    // The pointer leads from a kit joint back to its component, for code that holds only the kit
    // side.
    EXPECT_EQ(joint.GetKitJoint()->userData, &joint);
    EXPECT_EQ(joint.GetKitJoint()->getConstraintFlags() & VorlaPhys::ConstraintFlag::eCOLLISION_ENABLED, 0);
    joint.SetEnableCollision(true);
    EXPECT_NE(joint.GetKitJoint()->getConstraintFlags() & VorlaPhys::ConstraintFlag::eCOLLISION_ENABLED, 0);
    // The kit flag has the opposite sense, so false sets eDISABLE_PREPROCESSING. The constraint's
    // response threshold moves with it: 1e-8 while preprocessing is off and 0 once it is on again,
    // so both have to be restored together.
    joint.SetEnablePreprocessing(false);
    EXPECT_NE(joint.GetKitJoint()->getConstraintFlags() & VorlaPhys::ConstraintFlag::eDISABLE_PREPROCESSING, 0);
    EXPECT_FLOAT_EQ(joint.GetKitJoint()->getConstraint()->getMinResponseThreshold(), 1e-8f);
    joint.SetEnablePreprocessing(true);
    EXPECT_EQ(joint.GetKitJoint()->getConstraintFlags() & VorlaPhys::ConstraintFlag::eDISABLE_PREPROCESSING, 0);
    EXPECT_EQ(joint.GetKitJoint()->getConstraint()->getMinResponseThreshold(), 0.0f);

    Rigidbody* own = joint.GetOwnBody();
    ASSERT_NE(own, nullptr);
    // A body cannot be joined to itself. The setter is followed by CheckConsistency, which is
    // expected to replace the reference with ID 0, the world.
    joint.SetConnectedBody(PPtr<Rigidbody>(own->GetInstanceID()));
    joint.CheckConsistency();
    EXPECT_EQ(joint.GetConnectedBody().GetInstanceID(), 0);
}

TEST_F(JointTest, FramesFollowAxisAnchorAndScale)
{
    Vorla::GameObject& object = MakeObject(Vector3f(1, 2, 3));
    auto& transform = *static_cast<Transform*>(object.GetTransform());
    // The scale is set before the body and the joint are added, so their first set-up already sees
    // it.
    transform.SetLocalScale(Vector3f(2, 2, 2));
    AddBody(object);
    auto& joint = Add<SpringJoint>(object, "SpringJoint");
    // With a scale of 2 the anchor (0, 1, 0) becomes (0, 2, 0) in the unscaled body frame; adding
    // the position (1, 2, 3) gives the world point (1, 4, 3).
    joint.SetAnchor(Vector3f(0, 1, 0));
    joint.AfterLoad(0);
    ASSERT_NE(joint.GetKitJoint(), nullptr);

    // The world anchor carries the scale, the kit's body frame does not.
    ExpectNear(Pose(joint, JointActorIndex::eACTOR0).p, Vector3f(0, 2, 0));
    // Joined to the world, the connected anchor is the anchor's world point.
    ExpectNear(joint.GetConnectedAnchor(), Vector3f(1, 4, 3));
    ExpectNear(Pose(joint, JointActorIndex::eACTOR1).p, Vector3f(1, 4, 3));

    // Each axis gives an orthonormal frame whose x is the axis: a zero axis is x, an axis along the
    // anchor still finds a normal.
    struct Case
    {
        // The axis need not have unit length; kitX is the unit direction expected in the kit
        // frame.
        Vector3f axis;
        Vector3f anchor;
        Vector3f kitX;
    };

    // The lengths 0, 3 and 2 show that only the direction counts. In the second row the anchor is
    // parallel to the axis and in the third it is zero, so neither can supply a perpendicular
    // direction by itself.
    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)},
        {Vector3f(0, 3, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, 2), Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        // Both setters act on the joint that is already in the kit, without another AfterLoad, and
        // each row has to overwrite the frames the previous one left.
        joint.SetAnchor(c.anchor);
        joint.SetAxis(c.axis);
        for (JointActorIndex::Enum index : {JointActorIndex::eACTOR0, JointActorIndex::eACTOR1})
        {
            // The body is not rotated, so its own space and world space share their directions and
            // both frames can be held to the same expected axis.
            const Quaternionf q = Pose(joint, index).q;
            ExpectNear(Rotate(q, Vector3f(1, 0, 0)), c.kitX);
            // The direction of y is left open; it only has to have unit length and be
            // perpendicular to x.
            const Vector3f y = Rotate(q, Vector3f(0, 1, 0));
            EXPECT_NEAR(Magnitude(y), 1.0f, 1e-4f);
            EXPECT_NEAR(Dot(y, c.kitX), 0.0f, 1e-4f);
            // Normalizing a zero vector would put NaN into the quaternion, which is what the zero
            // axis could cause.
            EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
        }
    }
}

TEST_F(JointTest, ConnectedBodiesBindOnlyWhileActiveAndGiveTheirFrameEitherWay)
{
    // The other body is at y = 5 and the joint's object at y = 3. An anchor of (0, 1, 0) is the
    // world point (0, 4, 0), which is (0, -1, 0) as seen from the other body.
    Vorla::GameObject& other = MakeObject(Vector3f(0, 5, 0));
    Rigidbody& connected = AddBody(other);
    auto& joint = MakeJoint<SpringJoint>(Vector3f(0, 3, 0), &connected, "SpringJoint");
    joint.SetAnchor(Vector3f(0, 1, 0));
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    VorlaPhys::RigidActor* actor0 = nullptr;
    VorlaPhys::RigidActor* actor1 = nullptr;
    // The order matters: the joint's own actor is first and the connected one second, and the
    // frames are indexed the same way.
    joint.GetKitJoint()->getActors(actor0, actor1);
    EXPECT_EQ(actor0, joint.GetOwnBody()->GetActor());
    EXPECT_EQ(actor1, connected.GetActor());
    // The automatic connected anchor is the own anchor in the connected body's space.
    ExpectNear(joint.GetConnectedAnchor(), Vector3f(0, -1, 0));
    ExpectNear(Pose(joint, JointActorIndex::eACTOR1).p, Vector3f(0, -1, 0));

    // A connected body that is gone is the world: the actor changes, so both frames are set up
    // again, the second from the world-space connected anchor.
    joint.SetConnectedBody(PPtr<Rigidbody>(0));
    // A kit joint already exists here, so this call has to notice that the second actor changed
    // from the connected body to none. The own anchor's world point is 3 + 1 = 4 in y, and the
    // second frame lands there.
    joint.CreateJoint();
    joint.GetKitJoint()->getActors(actor0, actor1);
    EXPECT_EQ(actor1, nullptr);
    ExpectNear(Pose(joint, JointActorIndex::eACTOR1).p, Vector3f(0, 4, 0));
    // Unchanged actors keep the frames.
    joint.SetAutoConfigureConnectedAnchor(false);
    joint.SetConnectedAnchor(Vector3f(0, 4, 0));
    // The pose is written straight into the kit, past the component, with a value the component
    // would not compute. If CreateJoint set the frames up again, the check below would see (0, 4,
    // 0) instead.
    joint.GetKitJoint()->setLocalPose(JointActorIndex::eACTOR1, VorlaPhys::Transform(Vector3f(9, 9, 9)));
    joint.CreateJoint();
    ExpectNear(Pose(joint, JointActorIndex::eACTOR1).p, Vector3f(9, 9, 9));

    // An inactive connected body is the world as an actor, yet its Transform still places the frame.
    joint.SetAutoConfigureConnectedAnchor(true);
    joint.SetConnectedBody(PPtr<Rigidbody>(connected.GetInstanceID()));
    other.SetActive(false);
    // Releasing first forces a complete set-up, so the pose checked below cannot be left over from
    // the changes above.
    joint.ReleaseJoint();
    joint.CreateJoint();
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    joint.GetKitJoint()->getActors(actor0, actor1);
    EXPECT_EQ(actor1, nullptr);
    ExpectNear(Pose(joint, JointActorIndex::eACTOR1).p, Vector3f(0, -1, 0));
}

TEST_F(JointTest, DeactivationReleasesAndReactivationSetsUpFreshFrames)
{
    auto& joint = MakeJoint<FixedJoint>(Vector3f(0, 3, 0), nullptr, "FixedJoint");
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    ExpectNear(Pose(joint, JointActorIndex::eACTOR1).p, Vector3f(0, 3, 0));
    Vorla::GameObject& object = *joint.GetGameObjectPtr();
    object.SetActive(false);
    // Only the kit joint goes while the object is inactive; the component stays and is used again
    // below.
    EXPECT_EQ(joint.GetKitJoint(), nullptr);
    // The body moves while no kit joint exists. A frame kept from before would tie it to y = 3, so
    // the second frame must be computed again on activation and land at y = 7.
    static_cast<Transform*>(object.GetTransform())->SetPositionAndRotation(Vector3f(0, 7, 0), Quaternionf::identity());
    object.SetActive(true);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    ExpectNear(Pose(joint, JointActorIndex::eACTOR1).p, Vector3f(0, 7, 0));
}

TEST_F(JointTest, TheSpringBandReachesTheKitOrdered)
{
    auto& joint = MakeJoint<SpringJoint>(Vector3f(0, 3, 0), nullptr, "SpringJoint");
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    EXPECT_EQ(joint.GetSpring(), 10.0f);
    EXPECT_FLOAT_EQ(joint.GetDamper(), 0.2f);
    // Both distances default to 0, so the spring pulls the two anchor points together until they
    // coincide.
    EXPECT_EQ(Distance(joint).getMinDistance(), 0.0f);
    EXPECT_EQ(Distance(joint).getMaxDistance(), 0.0f);
    EXPECT_EQ(Distance(joint).getStiffness(), 10.0f);
    EXPECT_FLOAT_EQ(Distance(joint).getDamping(), 0.2f);
    // 14 is 2 + 4 + 8. Comparing the masked value with 14 requires all three bits, where a test
    // against zero would accept any one of them.
    EXPECT_EQ(Distance(joint).getDistanceJointFlags() & 14, 14);

    struct Case
    {
        // The first two are given to the component and the last two are expected in the kit.
        float min, max, kitMin, kitMax;
    };

    // Each row follows the one before on the same kit joint.
    const Case cases[] = {
        {1, 3, 1, 3}, {0.2f, 0.5f, 0.2f, 0.5f}, {2, 1, 1, 2}, {4, 5, 4, 5}, {0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.min);
        // The two values go in one at a time. On the way to {4, 5} the component holds min 4 with
        // the earlier max 1, so an inverted pair also occurs between the calls and must not spoil
        // the final one.
        joint.SetMinDistance(c.min);
        joint.SetMaxDistance(c.max);
        EXPECT_FLOAT_EQ(Distance(joint).getMinDistance(), c.kitMin);
        EXPECT_FLOAT_EQ(Distance(joint).getMaxDistance(), c.kitMax);
        // The ordering is for the kit only. After {2, 1} the component still returns 2 and 1,
        // while the kit has 1 and 2.
        EXPECT_EQ(joint.GetMinDistance(), c.min);
        EXPECT_EQ(joint.GetMaxDistance(), c.max);
    }
}

TEST_F(JointTest, SpringJointRecordKeepsItsOrderAndReadsBack)
{
    auto& joint = MakeJoint<SpringJoint>(Vector3f(0, 3, 0), nullptr, "SpringJoint");
    // The values differ from the defaults, so a field that is skipped on reading shows up as a
    // wrong value in the copy. The break force is left at infinity to check that infinity survives
    // storage too.
    joint.SetMinDistance(1);
    joint.SetMaxDistance(3);
    joint.SetSpring(7);
    joint.SetAnchor(Vector3f(0, 2, 0));
    joint.SetBreakTorque(5);
    TypeTree tree;
    GenerateTypeTree(joint, "SpringJoint", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    // Offsets into the text dump stand for the order of the stored fields: a smaller offset is an
    // earlier field.
    const size_t spring = dump.find("m_Spring"), damper = dump.find("m_Damper"), min = dump.find("m_MinDistance"),
                 max = dump.find("m_MaxDistance"), body = dump.find("m_ConnectedBody"),
                 tail = dump.find("m_BreakForce");
    ASSERT_NE(spring, std::string::npos);
    EXPECT_LT(body, spring);
    EXPECT_LT(spring, damper);
    EXPECT_LT(damper, min);
    EXPECT_LT(min, max);
    EXPECT_LT(max, tail);
    // A spring joint does not store the axis, although the component has a setter for it.
    EXPECT_EQ(dump.find("m_Axis"), std::string::npos);

    // The tree describes the layout of these bytes, so both have to come from the same form of the
    // joint. The safe read goes by that tree, while the write does not need it.
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { joint.Transfer_BinaryWrite(t); });
    Vorla::GameObject& object = MakeObject(Vector3f(0, 0, 0));
    AddBody(object);
    auto& copy = Add<SpringJoint>(object, "SpringJoint");
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { copy.Transfer_SafeRead(t); });
    EXPECT_EQ(copy.GetMinDistance(), 1.0f);
    EXPECT_EQ(copy.GetMaxDistance(), 3.0f);
    EXPECT_EQ(copy.GetSpring(), 7.0f);
    ExpectNear(copy.GetAnchor(), Vector3f(0, 2, 0));
    EXPECT_EQ(copy.GetBreakTorque(), 5.0f);
    EXPECT_EQ(copy.GetBreakForce(), std::numeric_limits<float>::infinity());
}

TEST_F(JointTest, AFixedJointHoldsItsBodyUnderGravity)
{
    auto& joint = MakeJoint<FixedJoint>(Vector3f(0, 3, 0), nullptr, "FixedJoint");
    Rigidbody& body = *joint.GetOwnBody();
    // 100 steps of 0.02 are two simulated seconds, in which an unheld body would fall many metres
    // under ordinary gravity. Staying within 0.01 of the start is therefore the joint's doing.
    for (int step = 0; step < 100; ++step)
    {
        m_Manager->FixedStep(0.02f);
    }
    ExpectNear(TransformOf(body).GetPosition(), Vector3f(0, 3, 0), 0.01f);
}

TEST_F(JointTest, AJointPulledPastItsBreakForceBreaksOnceAndGoes)
{
    auto& joint = MakeJoint<FixedJoint>(Vector3f(0, 3, 0), nullptr, "FixedJoint");
    // The component is destroyed when the joint breaks, which leaves `joint` dangling. The ID is
    // taken while the joint is alive, and later checks ask FindLoadedObject instead of the
    // reference.
    const int32_t jointID = joint.GetInstanceID();
    joint.SetBreakForce(10.0f);
    // Fetched before the break for the same reason: the body outlives the joint, but the joint can
    // no longer be asked for it.
    Rigidbody& body = *joint.GetOwnBody();
    // The loop ends as soon as the component is gone; five steps are the upper bound for the break
    // to happen.
    for (int step = 0; step < 5 && FindLoadedObject(jointID) != nullptr; ++step)
    {
        // The pull is ten times the break limit of 10 and is added again before each step.
        body.AddForce(Vector3f(100, 0, 0));
        m_Manager->FixedStep(0.02f);
    }
    ASSERT_EQ(g_BreakForces.size(), 1u);
    // The message carries the force that broke the joint, which cannot be below the limit it
    // exceeded.
    EXPECT_GE(g_BreakForces[0], 10.0f);
    EXPECT_EQ(FindLoadedObject(jointID), nullptr);
    // One more pull and step after the break: the count has to stay at 1, so the break is reported
    // a single time.
    body.AddForce(Vector3f(100, 0, 0));
    m_Manager->FixedStep(0.02f);
    EXPECT_EQ(g_BreakForces.size(), 1u);
}

namespace
{
// Goes by way of whole turns: 90 degrees are 0.25 of a turn, which gives about 1.5708. Rounding
// can differ in the last digits from another order of operations, so most comparisons with it
// allow a small tolerance.
float Radians(float degrees)
{
    return degrees / 360.0f * 2.0f * 3.1415927f;
}

// The version-1 layout of a character joint: limits with their own springs, no spring groups.
struct OldCharacterJoint
{
    PPtr<Rigidbody> connectedBody;
    Vector3f anchor, axis = Vector3f(1, 0, 0), connectedAnchor, swingAxis = Vector3f(0, 1, 0);
    bool autoConfigure = true;
    // Each limit holds the angle, the bounciness, the spring and the damper, in that order. The
    // larger spring and the larger damper of a pair do not always sit in the same limit, so the
    // test can tell a maximum taken value by value from one limit copied whole.
    SoftJointLimit_Vorla4 low{-10, 0.5f, 5, 1}, high{30, 0, 7, 0.5f}, swing1{20, 0, 2, 0}, swing2{25, 0, 1, 3};
    bool projection = false;
    float projectionDistance = 0.1f, projectionAngle = 180, breakForce = 1, breakTorque = 2;
    bool collision = false, preprocessing = true;

    template <class TransferT>
    void Transfer(TransferT& t)
    {
        // The version goes into the type tree and makes the reader treat the data as the older
        // layout. With the current version number the limits' springs would not be gathered into
        // groups.
        t.DeclareVersion(1);
        t.Transfer(connectedBody, "m_ConnectedBody", 0x800);
        t.Transfer(anchor, "m_Anchor", 0x800);
        t.Transfer(axis, "m_Axis", 0x800);
        t.Transfer(autoConfigure, "m_AutoConfigureConnectedAnchor", 0x800);
        // A bool takes a single byte; Align pads after it so the vector that follows starts where
        // the reader expects it.
        t.Align();
        t.Transfer(connectedAnchor, "m_ConnectedAnchor", 0x800);
        // Names and order are the stored layout itself. They have to stay as they are even when
        // the current component changes, or the test no longer covers older data.
        t.Transfer(swingAxis, "m_SwingAxis");
        t.Transfer(low, "m_LowTwistLimit");
        t.Transfer(high, "m_HighTwistLimit");
        t.Transfer(swing1, "m_Swing1Limit");
        t.Transfer(swing2, "m_Swing2Limit");
        t.Transfer(projection, "m_EnableProjection");
        t.Align();
        t.Transfer(projectionDistance, "m_ProjectionDistance");
        t.Transfer(projectionAngle, "m_ProjectionAngle");
        t.Transfer(breakForce, "m_BreakForce");
        t.Transfer(breakTorque, "m_BreakTorque");
        t.Transfer(collision, "m_EnableCollision");
        t.Transfer(preprocessing, "m_EnablePreprocessing");
    }
};
} // namespace

TEST_F(JointTest, ACharacterJointStartsWithItsDefaultLimits)
{
    auto& joint = MakeJoint<CharacterJoint>(Vector3f(0, 3, 0), nullptr, "CharacterJoint");
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    VorlaPhys::D6Joint& d6 = D6(joint);
    // The three linear axes are locked and the three angular ones limited, so the bodies stay
    // together at the anchor and can only turn against each other.
    for (VorlaPhys::D6Axis::Enum axis : {VorlaPhys::D6Axis::eX, VorlaPhys::D6Axis::eY, VorlaPhys::D6Axis::eZ})
    {
        EXPECT_EQ(d6.getMotion(axis), VorlaPhys::D6Motion::eLOCKED);
    }
    for (VorlaPhys::D6Axis::Enum axis :
         {VorlaPhys::D6Axis::eTWIST, VorlaPhys::D6Axis::eSWING1, VorlaPhys::D6Axis::eSWING2})
    {
        EXPECT_EQ(d6.getMotion(axis), VorlaPhys::D6Motion::eLIMITED);
    }
    // The twist runs from -20 to 70 degrees by default; the kit takes radians, about -0.349 to
    // 1.222.
    EXPECT_NEAR(d6.getTwistLimit().lower, Radians(-20), 1e-5f);
    EXPECT_NEAR(d6.getTwistLimit().upper, Radians(70), 1e-5f);
    EXPECT_FLOAT_EQ(d6.getTwistLimit().contactDistance, 0.2f);
    // The kit keeps both swing limits in one cone: yAngle comes from swing 1 and zAngle from swing
    // 2.
    EXPECT_NEAR(d6.getSwingLimit().yAngle, Radians(40), 1e-5f);
    EXPECT_NEAR(d6.getSwingLimit().zAngle, Radians(40), 1e-5f);
    EXPECT_FLOAT_EQ(d6.getSwingLimit().contactDistance, 0.2f);
    EXPECT_EQ(d6.getTwistLimit().stiffness, 0.0f);
    // Projection is off by default, yet both tolerances are already passed on; 180 degrees arrive
    // as pi.
    EXPECT_EQ(d6.getConstraintFlags() & VorlaPhys::ConstraintFlag::ePROJECTION, 0);
    EXPECT_FLOAT_EQ(d6.getProjectionLinearTolerance(), 0.1f);
    EXPECT_NEAR(d6.getProjectionAngularTolerance(), 3.1415927f, 1e-5f);
}

TEST_F(JointTest, CharacterJointLimitsAreOrderedClampedAndLockWhenClosed)
{
    auto& joint = MakeJoint<CharacterJoint>(Vector3f(0, 3, 0), nullptr, "CharacterJoint");
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    // This reference is kept for the whole test, which relies on the setters changing the existing
    // kit joint and not replacing it.
    VorlaPhys::D6Joint& d6 = D6(joint);

    struct TwistCase
    {
        // low and high are degrees given to the component, the kit values are radians.
        float low, high, kitLower, kitUpper;
        VorlaPhys::D6Motion::Enum motion;
    };

    // 3.089233 radians are 177 degrees, the widest twist passed to the kit: -179 and 200 are both
    // cut back to it. {50, 10} arrives exchanged as 10 to 50, and {30, 30} leaves no room, so the
    // axis is locked and not limited.
    const TwistCase twists[] = {
        {50, 10, Radians(10), Radians(50), VorlaPhys::D6Motion::eLIMITED},
        {30, 30, Radians(30), Radians(30), VorlaPhys::D6Motion::eLOCKED},
        {-179, 20, -3.089233f, Radians(20), VorlaPhys::D6Motion::eLIMITED},
        {-30, 200, Radians(-30), 3.089233f, VorlaPhys::D6Motion::eLIMITED},
    };
    for (const TwistCase& c : twists)
    {
        SCOPED_TRACE(c.low);
        joint.SetLowTwistLimit(SoftJointLimit{c.low, 0, 0});
        joint.SetHighTwistLimit(SoftJointLimit{c.high, 0, 0});
        // The component's own pair is put in order here, not just the kit's: after {50, 10} the
        // low limit reads no higher than the high one. The spring joint differs, as it returns its
        // distances as given.
        EXPECT_LE(joint.GetLowTwistLimit().limit, joint.GetHighTwistLimit().limit);
        EXPECT_NEAR(d6.getTwistLimit().lower, c.kitLower, 1e-5f);
        EXPECT_NEAR(d6.getTwistLimit().upper, c.kitUpper, 1e-5f);
        EXPECT_EQ(d6.getMotion(VorlaPhys::D6Axis::eTWIST), c.motion);
        // The component's contact distance is 0 in these rows, and the kit still gets at least
        // 0.2.
        EXPECT_GE(d6.getTwistLimit().contactDistance, 0.2f);
    }

    // A swing limit of 0 closes the axis, so it is locked. Any opening brings the limited motion
    // back, as the next call shows.
    joint.SetSwing1Limit(SoftJointLimit{0, 0, 0});
    EXPECT_EQ(d6.getMotion(VorlaPhys::D6Axis::eSWING1), VorlaPhys::D6Motion::eLOCKED);
    joint.SetSwing1Limit(SoftJointLimit{1, 0.5f, 0});
    EXPECT_EQ(d6.getMotion(VorlaPhys::D6Axis::eSWING1), VorlaPhys::D6Motion::eLIMITED);
    // The limit of 1 degree is raised to 3 for the kit, about 0.0524 radians.
    EXPECT_NEAR(d6.getSwingLimit().yAngle, Radians(3), 1e-6f);
    EXPECT_FLOAT_EQ(d6.getSwingLimit().restitution, 0.5f);
    // A negative swing limit becomes 0 in the component itself. The contact distance of 60 degrees
    // is about 1.047 radians, above the lower bound of 0.2, and is passed on converted.
    joint.SetSwing2Limit(SoftJointLimit{-5, 0, 60});
    EXPECT_EQ(joint.GetSwing2Limit().limit, 0.0f);
    EXPECT_NEAR(d6.getSwingLimit().contactDistance, Radians(60), 1e-5f);

    // Values the kit would refuse reach it within its ranges: a limit that is not a number is none,
    // bounciness is at most 1.
    joint.SetSwing1Limit(SoftJointLimit{std::numeric_limits<float>::quiet_NaN(), 5, 0});
    EXPECT_EQ(joint.GetSwing1Limit().limit, 0.0f);
    EXPECT_EQ(d6.getMotion(VorlaPhys::D6Axis::eSWING1), VorlaPhys::D6Motion::eLOCKED);
    EXPECT_EQ(d6.getSwingLimit().restitution, 1.0f);
    // Puts the 1 degree limit back so the last check of this test can expect the 3 degrees again.
    joint.SetSwing1Limit(SoftJointLimit{1, 0.5f, 0});

    // Springs soften the limits without moving them.
    joint.SetTwistLimitSpring(SoftJointLimitSpring{-4, 3});
    EXPECT_EQ(joint.GetTwistLimitSpring().spring, 0.0f);
    EXPECT_EQ(d6.getTwistLimit().damping, 3.0f);
    // The twist and the swing have separate spring groups, so this reaches the swing limit only.
    joint.SetSwingLimitSpring(SoftJointLimitSpring{8, 1});
    EXPECT_EQ(d6.getSwingLimit().stiffness, 8.0f);
    EXPECT_NEAR(d6.getSwingLimit().yAngle, Radians(3), 1e-6f);
}

TEST_F(JointTest, TheSwingAxisTurnsOnlyTheFrames)
{
    auto& joint = MakeJoint<CharacterJoint>(Vector3f(0, 3, 0), nullptr, "CharacterJoint");
    joint.SetAnchor(Vector3f(0, 0.5f, 0));
    // Both poses are copies, so they keep the earlier frames for comparison after the swing axis
    // changes.
    const VorlaPhys::Transform before0 = Pose(joint, JointActorIndex::eACTOR0);
    const VorlaPhys::Transform before1 = Pose(joint, JointActorIndex::eACTOR1);
    ExpectNear(Rotate(before0.q, Vector3f(0, 1, 0)), Vector3f(0, 1, 0));
    joint.SetSwingAxis(Vector3f(0, 0, 1));
    // Turning the swing axis from y to z is a quarter turn about x. Both frames have to make it
    // together: if just one did, the joint would see a twist of 90 degrees between the bodies.
    for (JointActorIndex::Enum index : {JointActorIndex::eACTOR0, JointActorIndex::eACTOR1})
    {
        const VorlaPhys::Transform after = Pose(joint, index);
        ExpectNear(after.p, (index == JointActorIndex::eACTOR0 ? before0 : before1).p);
        ExpectNear(Rotate(after.q, Vector3f(1, 0, 0)), Vector3f(1, 0, 0));
        ExpectNear(Rotate(after.q, Vector3f(0, 1, 0)), Vector3f(0, 0, 1));
    }
}

TEST_F(JointTest, OlderCharacterJointDataGiveTheSpringGroups)
{
    OldCharacterJoint old;
    TypeTree tree;
    // The tree is made from the older layout but under the name CharacterJoint, so the reader
    // takes the bytes for an older record of the same type.
    GenerateTypeTree(old, "CharacterJoint", tree, 0);
    const std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { old.Transfer(t); });
    Vorla::GameObject& object = MakeObject(Vector3f(0, 0, 0));
    AddBody(object);
    auto& joint = Add<CharacterJoint>(object, "CharacterJoint");
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { joint.Transfer_SafeRead(t); });
    // The twist group takes the larger value of both limits for each field: spring max(5, 7) = 7,
    // damper max(1, 0.5) = 1.
    EXPECT_EQ(joint.GetTwistLimitSpring().spring, 7.0f);
    EXPECT_EQ(joint.GetTwistLimitSpring().damper, 1.0f);
    EXPECT_EQ(joint.GetLowTwistLimit().limit, -10.0f);
    EXPECT_EQ(joint.GetLowTwistLimit().bounciness, 0.5f);
    // The older limits have no contact distance. Their third value is a spring, and it must not
    // end up in this field, which is the third of a current limit.
    EXPECT_EQ(joint.GetLowTwistLimit().contactDistance, 0.0f);
    EXPECT_EQ(joint.GetHighTwistLimit().limit, 30.0f);
    EXPECT_EQ(joint.GetHighTwistLimit().contactDistance, 0.0f);
    // Same rule for the swings: spring max(2, 1) = 2 and damper max(0, 3) = 3, taken from
    // different limits.
    EXPECT_EQ(joint.GetSwingLimitSpring().spring, 2.0f);
    EXPECT_EQ(joint.GetSwingLimitSpring().damper, 3.0f);
    EXPECT_EQ(joint.GetSwing2Limit().limit, 25.0f);
    EXPECT_EQ(joint.GetBreakTorque(), 2.0f);

    // The current form reads back whole.
    TypeTree current;
    GenerateTypeTree(joint, "CharacterJoint", current, 0);
    // After the older data are read, the joint is written in its current form, so this second
    // round checks that the gathered springs are stored as groups.
    const std::vector<uint8_t> written =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { joint.Transfer_BinaryWrite(t); });
    auto& copy = Add<CharacterJoint>(MakeObject(Vector3f(0, 0, 0)), "CharacterJoint");
    TransferTest::SafeRead(current, written, 0, [&](SafeReadTransfer& t) { copy.Transfer_SafeRead(t); });
    EXPECT_EQ(copy.GetTwistLimitSpring().spring, 7.0f);
    EXPECT_EQ(copy.GetSwing2Limit().limit, 25.0f);
    EXPECT_EQ(copy.GetProjectionAngle(), 180.0f);
}

namespace
{
// Unchecked cast, valid only while the hinge has a revolute kit joint, that is, with its spring
// off. The hinge replaces its kit joint when the spring is switched, so the result should not be
// kept across that.
VorlaPhys::RevoluteJoint& Revolute(const Joint& joint)
{
    return *static_cast<VorlaPhys::RevoluteJoint*>(joint.GetKitJoint());
}
} // namespace

TEST_F(JointTest, HingeLimitsReachTheKitNegatedExchangedAndClamped)
{
    auto& joint = MakeJoint<HingeJoint>(Vector3f(0, 3, 0), nullptr, "HingeJoint");
    joint.SetUseLimits(true);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    ASSERT_EQ(joint.GetKitJoint()->getConcreteType(), VorlaPhys::JointConcreteType::eREVOLUTE);
    EXPECT_NE(Revolute(joint).getRevoluteJointFlags() & VorlaPhys::RevoluteJointFlag::eLIMIT_ENABLED, 0);

    struct LimitCase
    {
        float min, max, contactDistance, kitLower, kitUpper, kitContact;
    };

    // The kit's angle runs the other way, so the ends are negated and change places: -30 to 60
    // becomes -60 to 30. The ends are cut to 177 degrees, and the contact distance is at least 0.2
    // radians, which 40 degrees (about 0.698) exceeds.
    const LimitCase cases[] = {
        {-30, 60, 0, -Radians(60), Radians(30), 0.2f},
        {-200, 200, 0, -Radians(177), Radians(177), 0.2f},
        {10, 10, 0, -Radians(10), -Radians(10), 0.2f},
        {-30, 60, 40, -Radians(60), Radians(30), Radians(40)},
        // Out of order, the kit would refuse the pair and keep the last one: it gets it ordered.
        {60, -30, 0, -Radians(60), Radians(30), 0.2f},
    };
    for (const LimitCase& c : cases)
    {
        SCOPED_TRACE(c.min);
        // The bounces 0.7 and 0.9 are given on purpose: the restitution below is expected to stay
        // 0 whatever the component holds.
        joint.SetLimits(JointLimits{c.min, 0.7f, c.max, 0.9f, c.contactDistance});
        const VorlaPhys::JointAngularLimitPair kit = Revolute(joint).getLimit();
        EXPECT_NEAR(kit.lower, c.kitLower, 1e-5f);
        EXPECT_NEAR(kit.upper, c.kitUpper, 1e-5f);
        EXPECT_NEAR(kit.contactDistance, c.kitContact, 1e-5f);
        EXPECT_EQ(kit.restitution, 0.0f);
        EXPECT_EQ(kit.bounceThreshold, 0.5f);
        // The component keeps what it was given: for {60, -30} its min still reads 60, though the
        // kit got an ordered pair.
        EXPECT_EQ(joint.GetLimits().min, c.min);
    }

    // Without limits the joint stays a revolute one and only loses the flag.
    joint.SetUseLimits(false);
    EXPECT_EQ(Revolute(joint).getRevoluteJointFlags() & VorlaPhys::RevoluteJointFlag::eLIMIT_ENABLED, 0);

    // With the spring the twist of a D6 joint carries the limits and locks when they meet.
    joint.SetUseLimits(true);
    // This replaces the kit joint, so a revolute reference taken earlier would now be stale; the
    // D6 one is fetched afterwards.
    joint.SetUseSpring(true);
    ASSERT_EQ(joint.GetKitJoint()->getConcreteType(), VorlaPhys::JointConcreteType::eD6);
    VorlaPhys::D6Joint& d6 = D6(joint);
    EXPECT_EQ(d6.getMotion(VorlaPhys::D6Axis::eTWIST), VorlaPhys::D6Motion::eLIMITED);
    EXPECT_EQ(d6.getMotion(VorlaPhys::D6Axis::eSWING1), VorlaPhys::D6Motion::eLOCKED);
    EXPECT_EQ(d6.getMotion(VorlaPhys::D6Axis::eX), VorlaPhys::D6Motion::eLOCKED);
    // A D6 joint has no flag for this case, so equal ends are expressed by the motion of the twist
    // axis. Opening them again must bring the limit back, with the same negation as on the
    // revolute joint: a max of 60 gives a lower end of -60.
    joint.SetLimits(JointLimits{20, 0, 20, 0, 0});
    EXPECT_EQ(d6.getMotion(VorlaPhys::D6Axis::eTWIST), VorlaPhys::D6Motion::eLOCKED);
    joint.SetLimits(JointLimits{-30, 0, 60, 0, 0});
    EXPECT_EQ(d6.getMotion(VorlaPhys::D6Axis::eTWIST), VorlaPhys::D6Motion::eLIMITED);
    EXPECT_NEAR(d6.getTwistLimit().lower, -Radians(60), 1e-5f);
    joint.SetUseLimits(false);
    // Without limits the twist has to be free. Staying locked would stop the hinge from turning at
    // all.
    EXPECT_EQ(d6.getMotion(VorlaPhys::D6Axis::eTWIST), VorlaPhys::D6Motion::eFREE);
}

TEST_F(JointTest, HingeSpringAndMotorChooseTheKitJoint)
{
    auto& joint = MakeJoint<HingeJoint>(Vector3f(0, 3, 0), nullptr, "HingeJoint");
    joint.SetAxis(Vector3f(0, 0, 1));
    joint.SetUseMotor(true);
    // The values are the target velocity in degrees per second, the force, and the free spin
    // switch. The velocity arrives as about 1.571 radians with its sign kept, unlike the limits,
    // and free spin adds its own flag beside the drive flag.
    joint.SetMotor(JointMotor{90, 5, 1});
    // Good only until the spring is switched on below, where this kit joint is released.
    VorlaPhys::RevoluteJoint& revolute = Revolute(joint);
    EXPECT_NEAR(revolute.getDriveVelocity(), Radians(90), 1e-6f);
    EXPECT_EQ(revolute.getDriveForceLimit(), 5.0f);
    EXPECT_EQ(revolute.getRevoluteJointFlags() &
                  (VorlaPhys::RevoluteJointFlag::eDRIVE_ENABLED | VorlaPhys::RevoluteJointFlag::eDRIVE_FREESPIN),
              VorlaPhys::RevoluteJointFlag::eDRIVE_ENABLED | VorlaPhys::RevoluteJointFlag::eDRIVE_FREESPIN);
    // A copy of the pose, kept to compare with the frames of the joints that replace this one.
    const VorlaPhys::Transform revoluteFrame = Pose(joint, JointActorIndex::eACTOR0);

    // Motor and spring together: no kit joint, the body falls freely.
    joint.SetUseSpring(true);
    EXPECT_EQ(joint.GetKitJoint(), nullptr);
    Rigidbody& body = *joint.GetOwnBody();
    // Ten steps are 0.2 seconds; under ordinary gravity a body falls about 0.2 in that time, so it
    // has to end below 2.9.
    for (int step = 0; step < 10; ++step)
    {
        m_Manager->FixedStep(0.02f);
    }
    EXPECT_LT(TransformOf(body).GetPosition().y, 2.9f);

    // The spring without the motor: a D6 joint with fresh frames driving the twist to its target.
    joint.SetUseMotor(false);
    EXPECT_EQ(joint.GetKitJoint(), nullptr);
    // Switching the motor off while no kit joint exists does not create one. AfterLoad runs the
    // set-up again and builds the D6 joint.
    joint.AfterLoad(0);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    ASSERT_EQ(joint.GetKitJoint()->getConcreteType(), VorlaPhys::JointConcreteType::eD6);
    // The values are spring, damper and target angle. The drive takes a rotation about the twist
    // axis, whose quaternion uses half the angle: 90 degrees give x = sin 45 and w = cos 45, both
    // about 0.707.
    joint.SetSpring(JointSpring{50, 2, 90});
    VorlaPhys::D6Joint& d6 = D6(joint);
    EXPECT_EQ(d6.getDrive(VorlaPhys::D6Drive::eTWIST).stiffness, 50.0f);
    EXPECT_EQ(d6.getDrive(VorlaPhys::D6Drive::eTWIST).damping, 2.0f);
    // A hinge spring has no force limit of its own, so the drive gets the largest finite float.
    EXPECT_EQ(d6.getDrive(VorlaPhys::D6Drive::eTWIST).forceLimit, 3.4028235e38f);
    const Quaternionf target = d6.getDrivePosition().q;
    EXPECT_NEAR(target.x, std::sin(Radians(45)), 1e-5f);
    EXPECT_NEAR(target.w, std::cos(Radians(45)), 1e-5f);
    EXPECT_NEAR(target.y, 0.0f, 1e-6f);
    const VorlaPhys::Transform d6Frame = Pose(joint, JointActorIndex::eACTOR0);
    // q and -q are the same rotation, so the absolute value of the dot product is compared with 1.
    EXPECT_NEAR(std::fabs(Dot(d6Frame.q, revoluteFrame.q)), 1.0f, 1e-5f);

    // Turning the spring off again gives a revolute joint.
    joint.SetUseSpring(false);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    EXPECT_EQ(joint.GetKitJoint()->getConcreteType(), VorlaPhys::JointConcreteType::eREVOLUTE);
    // With the motor off, turning the spring on replaces the revolute joint by a D6 one at once.
    joint.SetUseSpring(true);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    EXPECT_EQ(joint.GetKitJoint()->getConcreteType(), VorlaPhys::JointConcreteType::eD6);
    EXPECT_NEAR(std::fabs(Dot(Pose(joint, JointActorIndex::eACTOR0).q, revoluteFrame.q)), 1.0f, 1e-5f);
    // The stiffness set on the earlier D6 joint is held by the component and applied again to the
    // new one.
    EXPECT_EQ(D6(joint).getDrive(VorlaPhys::D6Drive::eTWIST).stiffness, 50.0f);

    joint.SetSpring(JointSpring{1, 1, 400});
    // The target of 400 degrees is cut to 180 by CheckConsistency, not necessarily by the setter.
    joint.CheckConsistency();
    EXPECT_EQ(joint.GetSpring().targetPosition, 180.0f);
}

TEST_F(JointTest, AHingeCarryingALoadStaysWithinItsLimits)
{
    Vorla::GameObject& object = MakeObject(Vector3f(1, 3, 0));
    AddBody(object);
    auto& joint = Add<HingeJoint>(object, "HingeJoint");
    // The body is at (1, 3, 0), so this anchor puts the hinge at (0, 3, 0), one unit to the side
    // of the body. Gravity therefore turns the body about the z axis.
    joint.SetAnchor(Vector3f(-1, 0, 0));
    joint.SetAxis(Vector3f(0, 0, 1));
    joint.SetUseLimits(true);
    // Axis and limits are all set before AfterLoad, so the simulation starts with them in the kit.
    joint.SetLimits(JointLimits{-30, 0, 60, 0, 0});
    joint.AfterLoad(0);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    const VorlaPhys::JointAngularLimitPair limit = Revolute(joint).getLimit();
    float lowest = 0.0f, highest = 0.0f;
    for (int step = 0; step < 300; ++step)
    {
        m_Manager->FixedStep(0.02f);
        const float angle = Revolute(joint).getAngle();
        // Both extremes start at 0, the angle at set-up, so they span the whole path travelled
        // during six simulated seconds.
        lowest = std::min(lowest, angle);
        highest = std::max(highest, angle);
    }
    // The slack of 0.05 radians, about 3 degrees, allows for a brief overshoot while the solver
    // pushes the body back.
    EXPECT_GE(lowest, limit.lower - 0.05f);
    EXPECT_LE(highest, limit.upper + 0.05f);
    // The load did swing down onto a limit.
    EXPECT_GT(highest - lowest, 0.4f);
    // The anchor point is taken through the moved body back into the world; it must still be at
    // the hinge.
    ExpectNear(TransformOf(*joint.GetOwnBody()).TransformPoint(Vector3f(-1, 0, 0)), Vector3f(0, 3, 0), 0.02f);
}

TEST_F(JointTest, HingeJointRecordKeepsItsOrderAndReadsBack)
{
    auto& joint = MakeJoint<HingeJoint>(Vector3f(0, 3, 0), nullptr, "HingeJoint");
    joint.SetUseLimits(true);
    joint.SetLimits(JointLimits{-10, 0.25f, 20, 0.5f, 3});
    // The motor has values while it is switched off, so the copy shows that settings are stored
    // whether or not they are in use.
    joint.SetMotor(JointMotor{30, 4, 1});
    joint.SetUseSpring(true);
    joint.SetSpring(JointSpring{6, 7, 8});
    TypeTree tree;
    GenerateTypeTree(joint, "HingeJoint", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    // Each search below starts just behind the previous match, so the loop passes only if the
    // names occur in exactly this order.
    size_t last = dump.find("m_Axis");
    ASSERT_NE(last, std::string::npos);
    for (const char* name :
         {"m_UseSpring", "m_Spring", "m_UseMotor", "m_Motor", "m_UseLimits", "m_Limits", "m_BreakForce"})
    {
        SCOPED_TRACE(name);
        const size_t at = dump.find(name, last + 1);
        ASSERT_NE(at, std::string::npos);
        last = at;
    }

    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { joint.Transfer_BinaryWrite(t); });
    Vorla::GameObject& object = MakeObject(Vector3f(0, 0, 0));
    AddBody(object);
    auto& copy = Add<HingeJoint>(object, "HingeJoint");
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { copy.Transfer_SafeRead(t); });
    EXPECT_TRUE(copy.GetUseLimits());
    EXPECT_TRUE(copy.GetUseSpring());
    EXPECT_FALSE(copy.GetUseMotor());
    EXPECT_EQ(copy.GetLimits().min, -10.0f);
    EXPECT_EQ(copy.GetLimits().maxBounce, 0.5f);
    EXPECT_EQ(copy.GetLimits().contactDistance, 3.0f);
    EXPECT_EQ(copy.GetMotor().force, 4.0f);
    EXPECT_EQ(copy.GetMotor().freeSpin, 1);
    EXPECT_EQ(copy.GetSpring().targetPosition, 8.0f);
}

TEST_F(JointTest, ConfigurableJointLimitsAndMotionsReachTheKit)
{
    auto& joint = MakeJoint<ConfigurableJoint>(Vector3f(0, 3, 0), nullptr, "ConfigurableJoint");
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    VorlaPhys::D6Joint& d6 = D6(joint);
    // A new configurable joint leaves all six axes free, unlike the character joint.
    for (int32_t axis = 0; axis < VorlaPhys::D6Axis::eCOUNT; ++axis)
    {
        EXPECT_EQ(d6.getMotion(VorlaPhys::D6Axis::Enum(axis)), VorlaPhys::D6Motion::eFREE) << axis;
    }

    // The settings are plain fields, so writing one changes nothing in the kit until ApplySettings
    // passes them on. Each step in this test needs that call.
    joint.m_XMotion = ConfigurableJoint::kLimited;
    joint.ApplySettings();
    // The axis is set to limited, but the default limit leaves no room, so the kit gets a locked
    // axis.
    EXPECT_EQ(d6.getMotion(VorlaPhys::D6Axis::eX), VorlaPhys::D6Motion::eLOCKED);
    joint.m_LinearLimit = SoftJointLimit{0.5f, 0, 0};
    joint.ApplySettings();
    EXPECT_EQ(d6.getMotion(VorlaPhys::D6Axis::eX), VorlaPhys::D6Motion::eLIMITED);
    // A linear limit is a length and goes through without conversion; the contact distance of 0 is
    // raised to 0.2.
    EXPECT_EQ(d6.getLinearLimit().value, 0.5f);
    EXPECT_NEAR(d6.getLinearLimit().contactDistance, 0.2f, 1e-6f);

    joint.m_AngularYMotion = ConfigurableJoint::kLimited;
    // A closed angular limit locks too, and one of 1 degree is widened to 3, the same rules as for
    // the character joint's swings.
    joint.m_AngularYLimit = SoftJointLimit{0, 0, 0};
    joint.ApplySettings();
    EXPECT_EQ(d6.getMotion(VorlaPhys::D6Axis::eSWING1), VorlaPhys::D6Motion::eLOCKED);
    joint.m_AngularYLimit = SoftJointLimit{1, 0, 0};
    joint.ApplySettings();
    EXPECT_EQ(d6.getMotion(VorlaPhys::D6Axis::eSWING1), VorlaPhys::D6Motion::eLIMITED);
    EXPECT_NEAR(d6.getSwingLimit().yAngle, Radians(3), 1e-6f);
    EXPECT_GE(d6.getSwingLimit().contactDistance, 0.2f);

    joint.m_AngularXMotion = ConfigurableJoint::kLimited;
    joint.m_LowAngularXLimit = SoftJointLimit{20, 0, 0};
    joint.m_HighAngularXLimit = SoftJointLimit{-20, 0, 0};
    joint.ApplySettings();
    // The exchange happens in the component's fields as well, so a caller reading them back finds
    // -20 as the low limit.
    EXPECT_EQ(joint.m_LowAngularXLimit.limit, -20.0f);
    EXPECT_NEAR(d6.getTwistLimit().lower, Radians(-20), 1e-5f);
    EXPECT_NEAR(d6.getTwistLimit().upper, Radians(20), 1e-5f);
    // Both limits beyond the kit's range meet at its edge rather than reaching it inverted.
    joint.m_LowAngularXLimit = SoftJointLimit{-200, 0, 0};
    joint.m_HighAngularXLimit = SoftJointLimit{-200, 0, 0};
    joint.ApplySettings();
    // Both ends are cut to -177 degrees, or -3.089233 radians, which leaves no room between them;
    // the twist is then locked.
    EXPECT_EQ(d6.getMotion(VorlaPhys::D6Axis::eTWIST), VorlaPhys::D6Motion::eLOCKED);
    EXPECT_NEAR(d6.getTwistLimit().lower, -3.089233f, 1e-6f);
    EXPECT_NEAR(d6.getTwistLimit().upper, -3.089233f, 1e-6f);
}

TEST_F(JointTest, ConfigurableJointDrivesFollowTheirModes)
{
    auto& joint = MakeJoint<ConfigurableJoint>(Vector3f(0, 3, 0), nullptr, "ConfigurableJoint");
    VorlaPhys::D6Joint& d6 = D6(joint);

    struct DriveCase
    {
        int32_t mode;
        float stiffness, damping;
    };

    // The mode works as two bits: 1 passes the spring and 2 the damper, so 3 passes both and 0
    // neither. The rows share one kit joint, so mode 0 right after mode 3 shows that an unused
    // part is written as 0 and not just left out.
    for (const DriveCase& c : {DriveCase{2, 0, 5}, DriveCase{3, 100, 5}, DriveCase{0, 0, 0}, DriveCase{1, 100, 0}})
    {
        SCOPED_TRACE(c.mode);
        joint.m_XDrive = JointDrive{c.mode, 100, 5, 40};
        joint.ApplySettings();
        const VorlaPhys::D6JointDrive kit = d6.getDrive(VorlaPhys::D6Drive::eX);
        EXPECT_EQ(kit.stiffness, c.stiffness);
        EXPECT_EQ(kit.damping, c.damping);
        // The force limit is passed in each mode, even when the drive has neither spring nor
        // damper.
        EXPECT_EQ(kit.forceLimit, 40.0f);
    }

    // The slerp mode writes the slerp drive only among the rotation drives.
    joint.m_AngularXDrive = JointDrive{1, 7, 0, 1};
    joint.m_SlerpDrive = JointDrive{1, 9, 0, 1};
    // In this mode the twist drive reads 0 although its own spring is 7. Back in mode 0 the 7
    // returns, so the component's field was not touched.
    joint.m_RotationDriveMode = 1;
    joint.ApplySettings();
    EXPECT_EQ(d6.getDrive(VorlaPhys::D6Drive::eSLERP).stiffness, 9.0f);
    EXPECT_EQ(d6.getDrive(VorlaPhys::D6Drive::eTWIST).stiffness, 0.0f);
    joint.m_RotationDriveMode = 0;
    joint.ApplySettings();
    EXPECT_EQ(d6.getDrive(VorlaPhys::D6Drive::eTWIST).stiffness, 7.0f);

    joint.m_TargetPosition = Vector3f(1, 2, 3);
    joint.m_TargetAngularVelocity = Vector3f(0, 4, 0);
    // A projection mode other than the default of none turns on the kit's projection flag.
    joint.m_ProjectionMode = 1;
    joint.ApplySettings();
    ExpectNear(d6.getDrivePosition().p, Vector3f(1, 2, 3));
    Vector3f linear, angular;
    d6.getDriveVelocity(linear, angular);
    ExpectNear(angular, Vector3f(0, 4, 0));
    EXPECT_NE(d6.getConstraintFlags() & VorlaPhys::ConstraintFlag::ePROJECTION, 0u);
}

TEST_F(JointTest, ConfigurableJointWorldAxesAndSwappedBodies)
{
    Vorla::GameObject& object = MakeObject(Vector3f(0, 3, 0));
    // The body is turned so that its own axes and the world's differ; on an unrotated body the
    // test could not tell them apart.
    static_cast<Transform*>(object.GetTransform())->SetRotation(EulerToQuaternion(Vector3f(0.3f, 0.7f, 0.2f)));
    AddBody(object);
    auto& joint = Add<ConfigurableJoint>(object, "ConfigurableJoint");
    // Set before SetAxis, since it decides in which space the axis is read when the frames are
    // built.
    joint.m_ConfiguredInWorldSpace = true;
    joint.SetAxis(Vector3f(0, 0, 1));
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    const Quaternionf bodyRotation = static_cast<Transform*>(object.GetTransform())->GetRotation();
    // The kit frame is relative to the body, so its x axis is first turned by the frame and then
    // by the body. The result has to be the world's z, the axis that was given.
    const Vector3f kitX = Rotate(bodyRotation, Rotate(Pose(joint, JointActorIndex::eACTOR0).q, Vector3f(1, 0, 0)));
    ExpectNear(kitX, Vector3f(0, 0, 1), 1e-4f);

    // Swapped: the world is the first actor, the own frame the second, and a repeated creation
    // leaves the frames as they are.
    auto& swapped = MakeJoint<ConfigurableJoint>(Vector3f(2, 3, 0), nullptr, "ConfigurableJoint");
    // The kit joint from MakeJoint is released first, so the swap takes effect in a joint created
    // from scratch.
    swapped.ReleaseJoint();
    swapped.SetAnchor(Vector3f(0, 1, 0));
    swapped.m_SwapBodies = true;
    swapped.CreateJoint();
    ASSERT_NE(swapped.GetKitJoint(), nullptr);
    VorlaPhys::RigidActor* actors[2] = {nullptr, nullptr};
    swapped.GetKitJoint()->getActors(actors[0], actors[1]);
    EXPECT_EQ(actors[0], nullptr);
    EXPECT_EQ(actors[1], swapped.GetOwnBody()->GetActor());
    const VorlaPhys::Transform first = Pose(swapped, JointActorIndex::eACTOR0);
    const VorlaPhys::Transform second = Pose(swapped, JointActorIndex::eACTOR1);
    ExpectNear(second.p, Vector3f(0, 1, 0));
    // The object is at (2, 3, 0) and the anchor one unit above it, which gives (2, 4, 0) in world
    // space. With the bodies swapped, this world point belongs to the first frame.
    ExpectNear(first.p, Vector3f(2, 4, 0));
    swapped.CreateJoint();
    ExpectNear(Pose(swapped, JointActorIndex::eACTOR0).p, first.p);
    ExpectNear(Pose(swapped, JointActorIndex::eACTOR1).p, second.p);
}

TEST_F(JointTest, ConfigurableJointRecordKeepsItsOrderAndReadsBack)
{
    auto& joint = MakeJoint<ConfigurableJoint>(Vector3f(0, 3, 0), nullptr, "ConfigurableJoint");
    joint.m_YMotion = 1;
    joint.m_LinearLimit = SoftJointLimit{2, 0.5f, 0.3f};
    joint.m_SlerpDrive = JointDrive{3, 4, 5, 6};
    // The arguments are x, y, z and w, so this is a half turn about z. It differs from the
    // identity in two components, which shows if the copy kept its default.
    joint.m_TargetRotation = Quaternionf(0, 0, 1, 0);
    // Only the stored fields matter here; ApplySettings is not called and the kit joint is left as
    // it was.
    joint.m_SwapBodies = true;
    TypeTree tree;
    GenerateTypeTree(joint, "ConfigurableJoint", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    size_t last = dump.find("m_Axis");
    ASSERT_NE(last, std::string::npos);
    for (const char* name :
         {"m_SecondaryAxis", "m_XMotion", "m_LinearLimitSpring", "m_AngularZLimit", "m_TargetPosition", "m_XDrive",
          "m_TargetRotation", "m_RotationDriveMode", "m_AngularXDrive", "m_AngularYZDrive", "m_SlerpDrive",
          "m_ProjectionMode", "m_SwapBodies", "m_BreakForce"})
    {
        SCOPED_TRACE(name);
        const size_t at = dump.find(name, last + 1);
        ASSERT_NE(at, std::string::npos);
        last = at;
    }
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { joint.Transfer_BinaryWrite(t); });
    Vorla::GameObject& object = MakeObject(Vector3f(0, 0, 0));
    AddBody(object);
    auto& copy = Add<ConfigurableJoint>(object, "ConfigurableJoint");
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { copy.Transfer_SafeRead(t); });
    EXPECT_EQ(copy.m_YMotion, 1);
    EXPECT_EQ(copy.m_LinearLimit.contactDistance, 0.3f);
    EXPECT_EQ(copy.m_SlerpDrive.maximumForce, 6.0f);
    EXPECT_EQ(copy.m_TargetRotation.z, 1.0f);
    EXPECT_TRUE(copy.m_SwapBodies);
}

namespace
{
// A version-1 drive as older data store it.
struct FormerJointDrive
{
    int32_t mode = 1;
    float positionSpring = 5, positionDamper = 1, maximumForce = 2;

    // Returns the current record's name so the tree presents this as a JointDrive of version 1 and
    // not as some unrelated type.
    static const char* GetTypeString() { return "JointDrive"; }

    template <class TransferT>
    void Transfer(TransferT& t)
    {
        t.DeclareVersion(1);
        t.Transfer(mode, "mode", 0x800);
        t.Transfer(positionSpring, "positionSpring", 0x800);
        t.Transfer(positionDamper, "positionDamper", 0x800);
        t.Transfer(maximumForce, "maximumForce", 0x800);
    }
};

// One record as a field of a stored object, the way the joints store them.
template <class Record>
struct Holder
{
    Record record;

    // The name and the field name below do not depend on Record. Data written with one record type
    // can therefore be read into a holder of another.
    static const char* GetTypeString() { return "Holder"; }

    template <class TransferT>
    void Transfer(TransferT& t)
    {
        t.Transfer(record, "m_Record");
    }
};

template <class Record>
std::vector<uint8_t> WriteHeld(Record& record, TypeTree& tree)
{
    // The holder works on a copy of the record. The caller gets the bytes as the result and the
    // matching layout in `tree`.
    Holder<Record> holder{record};
    GenerateTypeTree(holder, "Holder", tree, 0);
    return TransferTest::Write(0, [&](BinaryWriteTransfer& t) { holder.Transfer(t); });
}

template <class Record>
Record ReadChecked(const TypeTree& tree, const std::vector<uint8_t>& bytes)
{
    // Record is the type to read into and may differ from the written one, as when former drives
    // are read as JointDrive.
    Holder<Record> read;
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.Transfer(read, "Base"); });
    return read.record;
}
} // namespace

TEST(JointRecords, OlderPositionOnlyDrivesReadWithoutForceLimit)
{
    for (const int32_t mode : {0, 1, 2, 3})
    {
        SCOPED_TRACE(mode);
        FormerJointDrive former;
        // All four modes get the same limit of 2, so a different result can only come from the
        // mode.
        former.mode = mode;
        TypeTree tree;
        const std::vector<uint8_t> bytes = WriteHeld(former, tree);
        const JointDrive read = ReadChecked<JointDrive>(tree, bytes);
        EXPECT_EQ(read.mode, mode);
        EXPECT_EQ(read.positionSpring, 5.0f);
        // Just mode 1, the spring without the damper, loses its stored 2 and becomes unlimited.
        // Modes 0, 2 and 3 keep it.
        EXPECT_EQ(read.maximumForce, mode == 1 ? 3.4028235e38f : 2.0f);
    }
    // The current version keeps a position-only drive's limit.
    JointDrive current;
    // The same mode and limit as in the older case; what differs is the version in the tree, so
    // the conversion must depend on it.
    current.mode = 1;
    current.maximumForce = 2;
    TypeTree tree;
    const std::vector<uint8_t> bytes = WriteHeld(current, tree);
    EXPECT_EQ(ReadChecked<JointDrive>(tree, bytes).maximumForce, 2.0f);
}

TEST(JointRecords, LimitsAndMotorsKeepTheirStoredOrderAndFlags)
{
    // In memory each bounce follows its own limit: min, minBounce, max, maxBounce. Stored, min and
    // max come first and the bounces after them, so copying the struct as a block would mix them
    // up.
    JointLimits limits{-30, 0.1f, 60, 0.2f, 5};
    TypeTree tree;
    const std::vector<uint8_t> bytes = WriteHeld(limits, tree);
    const std::string dump = TransferTest::DumpTree(tree);
    EXPECT_LT(dump.find("max"), dump.find("minBounce")) << dump;
    float stored[5];
    // Five floats and nothing else: the holder, the record and its version add no bytes to the
    // data.
    ASSERT_EQ(bytes.size(), sizeof(stored));
    // Copies the bytes into floats, as a cast would not respect the type and alignment rules.
    std::memcpy(stored, bytes.data(), sizeof(stored));
    EXPECT_EQ(stored[0], -30.0f);
    EXPECT_EQ(stored[1], 60.0f);
    EXPECT_EQ(stored[2], 0.1f);
    const JointLimits read = ReadChecked<JointLimits>(tree, bytes);
    EXPECT_EQ(read.max, 60.0f);
    EXPECT_EQ(read.maxBounce, 0.2f);
    EXPECT_EQ(read.contactDistance, 5.0f);

    JointMotor motor{90, 10, 1};
    TypeTree motorTree;
    const std::vector<uint8_t> motorBytes = WriteHeld(motor, motorTree);
    const JointMotor motorRead = ReadChecked<JointMotor>(motorTree, motorBytes);
    EXPECT_EQ(motorRead.targetVelocity, 90.0f);
    EXPECT_EQ(motorRead.force, 10.0f);
    EXPECT_EQ(motorRead.freeSpin, 1);
}

namespace
{
// The version-1 layout of a configurable joint: limits with their own springs, no spring groups.
struct OldConfigurableJoint
{
    PPtr<Rigidbody> connectedBody;
    Vector3f anchor, axis = Vector3f(1, 0, 0), connectedAnchor, secondaryAxis = Vector3f(0, 1, 0);
    bool autoConfigure = true;
    // Linear x, y, z and then angular x, y, z, in the order of the names in Transfer. The pattern
    // is not the default of all free, so x = 1 shows that the values were read.
    int32_t motions[6] = {1, 2, 2, 1, 2, 2};
    // The order is again limit, bounciness, spring and damper. The linear limit stands alone, low
    // and high share one spring group, and y and z share another.
    SoftJointLimit_Vorla4 linear{0.5f, 0.25f, 3, 4}, low{-10, 0.5f, 5, 1}, high{30, 0, 7, 0.5f}, y{20, 0, 2, 0},
        z{25, 0, 1, 3};
    Vector3f targetPosition, targetVelocity;
    // These are version-1 drives inside a version-1 joint, with mode 1 and a limit of 2 by
    // default, so their own conversion has to run as well.
    FormerJointDrive drives[3];
    Quaternionf targetRotation = Quaternionf::identity();
    Vector3f targetAngularVelocity;
    int32_t rotationDriveMode = 1;
    // In order: the x drive, the drive for y and z together, and the slerp drive.
    FormerJointDrive angularDrives[3];
    int32_t projectionMode = 1;
    float projectionDistance = 0.1f, projectionAngle = 180;
    // One is true and one false, so exchanging the two neighbouring bytes on reading would show.
    bool worldSpace = false, swap = true;
    float breakForce = 1, breakTorque = 2;
    bool collision = false, preprocessing = true;

    template <class TransferT>
    void Transfer(TransferT& t)
    {
        t.DeclareVersion(1);
        t.Transfer(connectedBody, "m_ConnectedBody", 0x800);
        t.Transfer(anchor, "m_Anchor", 0x800);
        t.Transfer(axis, "m_Axis", 0x800);
        t.Transfer(autoConfigure, "m_AutoConfigureConnectedAnchor", 0x800);
        t.Align();
        t.Transfer(connectedAnchor, "m_ConnectedAnchor", 0x800);
        t.Transfer(secondaryAxis, "m_SecondaryAxis");
        // The position in this list has to match the position in `motions`; the loop pairs them by
        // index.
        const char* motionNames[] = {"m_XMotion",        "m_YMotion",        "m_ZMotion",
                                     "m_AngularXMotion", "m_AngularYMotion", "m_AngularZMotion"};
        for (int32_t i = 0; i < 6; ++i)
        {
            t.Transfer(motions[i], motionNames[i]);
        }
        t.Transfer(linear, "m_LinearLimit");
        t.Transfer(low, "m_LowAngularXLimit");
        t.Transfer(high, "m_HighAngularXLimit");
        t.Transfer(y, "m_AngularYLimit");
        t.Transfer(z, "m_AngularZLimit");
        t.Transfer(targetPosition, "m_TargetPosition");
        t.Transfer(targetVelocity, "m_TargetVelocity");
        t.Transfer(drives[0], "m_XDrive");
        t.Transfer(drives[1], "m_YDrive");
        t.Transfer(drives[2], "m_ZDrive");
        t.Transfer(targetRotation, "m_TargetRotation");
        t.Transfer(targetAngularVelocity, "m_TargetAngularVelocity");
        t.Transfer(rotationDriveMode, "m_RotationDriveMode");
        t.Transfer(angularDrives[0], "m_AngularXDrive");
        t.Transfer(angularDrives[1], "m_AngularYZDrive");
        t.Transfer(angularDrives[2], "m_SlerpDrive");
        t.Transfer(projectionMode, "m_ProjectionMode");
        t.Transfer(projectionDistance, "m_ProjectionDistance");
        t.Transfer(projectionAngle, "m_ProjectionAngle");
        t.Transfer(worldSpace, "m_ConfiguredInWorldSpace");
        t.Transfer(swap, "m_SwapBodies");
        // The two bools are stored side by side and padded once after the second, not after each.
        t.Align();
        t.Transfer(breakForce, "m_BreakForce");
        t.Transfer(breakTorque, "m_BreakTorque");
        t.Transfer(collision, "m_EnableCollision");
        t.Transfer(preprocessing, "m_EnablePreprocessing");
    }
};
} // namespace

TEST_F(JointTest, OlderConfigurableJointDataGiveTheSpringGroupsAndUnlimitedDrives)
{
    OldConfigurableJoint old;
    TypeTree tree;
    GenerateTypeTree(old, "ConfigurableJoint", tree, 0);
    const std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { old.Transfer(t); });
    Vorla::GameObject& object = MakeObject(Vector3f(0, 0, 0));
    AddBody(object);
    auto& joint = Add<ConfigurableJoint>(object, "ConfigurableJoint");
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { joint.Transfer_SafeRead(t); });
    // A single limit forms this group, so its spring 3 and damper 4 are taken as they are.
    EXPECT_EQ(joint.m_LinearLimitSpring.spring, 3.0f);
    EXPECT_EQ(joint.m_LinearLimitSpring.damper, 4.0f);
    EXPECT_EQ(joint.m_LinearLimit.limit, 0.5f);
    EXPECT_EQ(joint.m_LinearLimit.bounciness, 0.25f);
    // The larger of each pair again: spring max(5, 7) = 7 and damper max(1, 0.5) = 1.
    EXPECT_EQ(joint.m_AngularXLimitSpring.spring, 7.0f);
    EXPECT_EQ(joint.m_AngularXLimitSpring.damper, 1.0f);
    EXPECT_EQ(joint.m_HighAngularXLimit.limit, 30.0f);
    // The y limit has damper 0 and the z limit 3, so the shared group gets 3.
    EXPECT_EQ(joint.m_AngularYZLimitSpring.damper, 3.0f);
    EXPECT_EQ(joint.m_AngularZLimit.limit, 25.0f);
    // The stored 2 is replaced because these older drives are in mode 1. This shows the drive
    // conversion also runs inside a whole joint, while the spring value of 5 stays.
    EXPECT_EQ(joint.m_XDrive.maximumForce, 3.4028235e38f);
    EXPECT_EQ(joint.m_SlerpDrive.maximumForce, 3.4028235e38f);
    EXPECT_EQ(joint.m_SlerpDrive.positionSpring, 5.0f);
    EXPECT_EQ(joint.m_XMotion, 1);
    EXPECT_TRUE(joint.m_SwapBodies);
    // The break torque lies behind all converted fields, so a wrong size or padding before it
    // would show here.
    EXPECT_EQ(joint.GetBreakTorque(), 2.0f);
}
