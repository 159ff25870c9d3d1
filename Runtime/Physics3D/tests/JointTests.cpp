// The joint base, the fixed joint and the spring joint over the installed kit: the values the kit
// joints receive, read back through their own getters, and the joints in real scenes.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Physics3D/Components/FixedJoint.h"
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
#include <limits>
#include <vector>

using Vorla::FixedJoint;
using Vorla::Joint;
using Vorla::SpringJoint;
using VorlaPhys::JointActorIndex;

namespace
{
std::vector<float> g_BreakForces;

void RecordBreak(Object*, int32_t, MessageData& data)
{
    g_BreakForces.push_back(data.GetFloat());
}

// The fixed joint hears its own break message in these tests.
const bool g_FixedJointListens = []
{
    RegisterClassImplementation(FixedJoint::kClassID,
                                ClassImplementation{nullptr, 0,
                                                    [] {
                                                        RegisterMessageHandler(FixedJoint::kClassID, kJointBreak,
                                                                               &RecordBreak, kMessageParamFloat);
                                                    },
                                                    nullptr, nullptr});
    return true;
}();

Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                    m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                    m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
}

class JointTest : public PhysicsSceneTest
{
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        g_BreakForces.clear();
    }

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
        joint.SetConnectedBody(PPtr<Rigidbody>(connected != nullptr ? connected->GetInstanceID() : 0));
        joint.AfterLoad(0);
        return joint;
    }

    static VorlaPhys::Transform Pose(const Joint& joint, JointActorIndex::Enum index)
    {
        return joint.GetKitJoint()->getLocalPose(index);
    }

    static VorlaPhys::DistanceJoint& Distance(const SpringJoint& joint)
    {
        return *static_cast<VorlaPhys::DistanceJoint*>(joint.GetKitJoint());
    }
};
} // namespace

TEST_F(JointTest, ResetPutsTheAnchorOnTheRenderersTopFace)
{
    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    const Vector3f corners[3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}};
    mesh->SetVertices(corners, 3);
    mesh->RecalculateBounds();
    Vorla::GameObject& drawn = MakeObject(Vector3f(2, 0, 0));
    static_cast<MeshRenderer*>(AddComponentByName(drawn, "MeshRenderer", nullptr))
        ->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    AddBody(drawn);
    auto& onCube = Add<SpringJoint>(drawn, "SpringJoint");
    ExpectNear(onCube.GetAnchor(), Vector3f(0, 0.5f, 0));

    Vorla::GameObject& bare = MakeObject(Vector3f(-2, 0, 0));
    AddBody(bare);
    auto& onBare = Add<SpringJoint>(bare, "SpringJoint");
    onBare.SetAnchor(Vector3f(1, 1, 1));
    onBare.SetAxis(Vector3f(0, 1, 0));
    onBare.Reset();
    ExpectNear(onBare.GetAnchor(), Vector3f(0, 0, 0));
    ExpectNear(onBare.GetAxis(), Vector3f(1, 0, 0));
    EXPECT_TRUE(onBare.GetAutoConfigureConnectedAnchor());

    // The fixed joint keeps no anchor.
    auto& fixed = Add<FixedJoint>(drawn, "FixedJoint");
    ExpectNear(fixed.GetAnchor(), Vector3f(0, 0, 0));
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
    EXPECT_EQ(force, 3.4028235e38f);
    EXPECT_EQ(torque, 3.4028235e38f);
    joint.SetBreakForce(10.0f);
    joint.GetKitJoint()->getBreakForce(force, torque);
    EXPECT_EQ(force, 10.0f);
    EXPECT_EQ(torque, 3.4028235e38f);

    EXPECT_EQ(joint.GetKitJoint()->userData, &joint);
    EXPECT_EQ(joint.GetKitJoint()->getConstraintFlags() & VorlaPhys::ConstraintFlag::eCOLLISION_ENABLED, 0);
    joint.SetEnableCollision(true);
    EXPECT_NE(joint.GetKitJoint()->getConstraintFlags() & VorlaPhys::ConstraintFlag::eCOLLISION_ENABLED, 0);
    joint.SetEnablePreprocessing(false);
    EXPECT_NE(joint.GetKitJoint()->getConstraintFlags() & VorlaPhys::ConstraintFlag::eDISABLE_PREPROCESSING, 0);
    EXPECT_FLOAT_EQ(joint.GetKitJoint()->getConstraint()->getMinResponseThreshold(), 1e-8f);
    joint.SetEnablePreprocessing(true);
    EXPECT_EQ(joint.GetKitJoint()->getConstraintFlags() & VorlaPhys::ConstraintFlag::eDISABLE_PREPROCESSING, 0);
    EXPECT_EQ(joint.GetKitJoint()->getConstraint()->getMinResponseThreshold(), 0.0f);

    Rigidbody* own = joint.GetOwnBody();
    ASSERT_NE(own, nullptr);
    joint.SetConnectedBody(PPtr<Rigidbody>(own->GetInstanceID()));
    joint.CheckConsistency();
    EXPECT_EQ(joint.GetConnectedBody().GetInstanceID(), 0);
}

TEST_F(JointTest, FramesFollowAxisAnchorAndScale)
{
    Vorla::GameObject& object = MakeObject(Vector3f(1, 2, 3));
    auto& transform = *static_cast<Transform*>(object.GetTransform());
    transform.SetLocalScale(Vector3f(2, 2, 2));
    AddBody(object);
    auto& joint = Add<SpringJoint>(object, "SpringJoint");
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
        Vector3f axis;
        Vector3f anchor;
        Vector3f kitX;
    };

    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)},
        {Vector3f(0, 3, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, 2), Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        joint.SetAnchor(c.anchor);
        joint.SetAxis(c.axis);
        for (JointActorIndex::Enum index : {JointActorIndex::eACTOR0, JointActorIndex::eACTOR1})
        {
            const Quaternionf q = Pose(joint, index).q;
            ExpectNear(Rotate(q, Vector3f(1, 0, 0)), c.kitX);
            const Vector3f y = Rotate(q, Vector3f(0, 1, 0));
            EXPECT_NEAR(Magnitude(y), 1.0f, 1e-4f);
            EXPECT_NEAR(Dot(y, c.kitX), 0.0f, 1e-4f);
            EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
        }
    }
}

TEST_F(JointTest, ConnectedBodiesBindOnlyWhileActiveAndGiveTheirFrameEitherWay)
{
    Vorla::GameObject& other = MakeObject(Vector3f(0, 5, 0));
    Rigidbody& connected = AddBody(other);
    auto& joint = MakeJoint<SpringJoint>(Vector3f(0, 3, 0), &connected, "SpringJoint");
    joint.SetAnchor(Vector3f(0, 1, 0));
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    VorlaPhys::RigidActor* actor0 = nullptr;
    VorlaPhys::RigidActor* actor1 = nullptr;
    joint.GetKitJoint()->getActors(actor0, actor1);
    EXPECT_EQ(actor0, joint.GetOwnBody()->GetActor());
    EXPECT_EQ(actor1, connected.GetActor());
    // The automatic connected anchor is the own anchor in the connected body's space.
    ExpectNear(joint.GetConnectedAnchor(), Vector3f(0, -1, 0));
    ExpectNear(Pose(joint, JointActorIndex::eACTOR1).p, Vector3f(0, -1, 0));

    // A connected body that is gone is the world: the actor changes, so both frames are set up
    // again, the second from the world-space connected anchor.
    joint.SetConnectedBody(PPtr<Rigidbody>(0));
    joint.CreateJoint();
    joint.GetKitJoint()->getActors(actor0, actor1);
    EXPECT_EQ(actor1, nullptr);
    ExpectNear(Pose(joint, JointActorIndex::eACTOR1).p, Vector3f(0, 4, 0));
    // Unchanged actors keep the frames.
    joint.SetAutoConfigureConnectedAnchor(false);
    joint.SetConnectedAnchor(Vector3f(0, 4, 0));
    joint.GetKitJoint()->setLocalPose(JointActorIndex::eACTOR1, VorlaPhys::Transform(Vector3f(9, 9, 9)));
    joint.CreateJoint();
    ExpectNear(Pose(joint, JointActorIndex::eACTOR1).p, Vector3f(9, 9, 9));

    // An inactive connected body is the world as an actor, yet its Transform still places the frame.
    joint.SetAutoConfigureConnectedAnchor(true);
    joint.SetConnectedBody(PPtr<Rigidbody>(connected.GetInstanceID()));
    other.SetActive(false);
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
    EXPECT_EQ(joint.GetKitJoint(), nullptr);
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
    EXPECT_EQ(Distance(joint).getMinDistance(), 0.0f);
    EXPECT_EQ(Distance(joint).getMaxDistance(), 0.0f);
    EXPECT_EQ(Distance(joint).getStiffness(), 10.0f);
    EXPECT_FLOAT_EQ(Distance(joint).getDamping(), 0.2f);
    EXPECT_EQ(Distance(joint).getDistanceJointFlags() & 14, 14);

    struct Case
    {
        float min, max, kitMin, kitMax;
    };

    // Each row follows the one before on the same kit joint.
    const Case cases[] = {
        {1, 3, 1, 3}, {0.2f, 0.5f, 0.2f, 0.5f}, {2, 1, 1, 2}, {4, 5, 4, 5}, {0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.min);
        joint.SetMinDistance(c.min);
        joint.SetMaxDistance(c.max);
        EXPECT_FLOAT_EQ(Distance(joint).getMinDistance(), c.kitMin);
        EXPECT_FLOAT_EQ(Distance(joint).getMaxDistance(), c.kitMax);
        EXPECT_EQ(joint.GetMinDistance(), c.min);
        EXPECT_EQ(joint.GetMaxDistance(), c.max);
    }
}

TEST_F(JointTest, SpringJointRecordKeepsItsOrderAndReadsBack)
{
    auto& joint = MakeJoint<SpringJoint>(Vector3f(0, 3, 0), nullptr, "SpringJoint");
    joint.SetMinDistance(1);
    joint.SetMaxDistance(3);
    joint.SetSpring(7);
    joint.SetAnchor(Vector3f(0, 2, 0));
    joint.SetBreakTorque(5);
    TypeTree tree;
    GenerateTypeTree(joint, "SpringJoint", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    const size_t spring = dump.find("m_Spring"), damper = dump.find("m_Damper"), min = dump.find("m_MinDistance"),
                 max = dump.find("m_MaxDistance"), body = dump.find("m_ConnectedBody"),
                 tail = dump.find("m_BreakForce");
    ASSERT_NE(spring, std::string::npos);
    EXPECT_LT(body, spring);
    EXPECT_LT(spring, damper);
    EXPECT_LT(damper, min);
    EXPECT_LT(min, max);
    EXPECT_LT(max, tail);
    EXPECT_EQ(dump.find("m_Axis"), std::string::npos);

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
    for (int step = 0; step < 100; ++step)
    {
        m_Manager->FixedStep(0.02f);
    }
    ExpectNear(TransformOf(body).GetPosition(), Vector3f(0, 3, 0), 0.01f);
}

TEST_F(JointTest, AJointPulledPastItsBreakForceBreaksOnceAndGoes)
{
    auto& joint = MakeJoint<FixedJoint>(Vector3f(0, 3, 0), nullptr, "FixedJoint");
    const int32_t jointID = joint.GetInstanceID();
    joint.SetBreakForce(10.0f);
    Rigidbody& body = *joint.GetOwnBody();
    for (int step = 0; step < 5 && FindLoadedObject(jointID) != nullptr; ++step)
    {
        body.AddForce(Vector3f(100, 0, 0));
        m_Manager->FixedStep(0.02f);
    }
    ASSERT_EQ(g_BreakForces.size(), 1u);
    EXPECT_GE(g_BreakForces[0], 10.0f);
    EXPECT_EQ(FindLoadedObject(jointID), nullptr);
    body.AddForce(Vector3f(100, 0, 0));
    m_Manager->FixedStep(0.02f);
    EXPECT_EQ(g_BreakForces.size(), 1u);
}
