/*
 * Checks that joints hold what they should, give way where they may, and report breaking and
 * misuse. The tests mostly tie a box to the world, where a null first actor makes the first frame
 * a world pose, then push or drive it for some steps and compare angles, distances or forces with
 * bounds. The fixture opens the kit's joint extensions on top of the base set-up, and joints can
 * be created only while these are open. Error codes are drained before a refusal is provoked, so
 * that the list compared holds just the new ones.
 */
#include "Platform/Physics/tests/PhysTestSupport.h"
#include "Runtime/Physics3D/Kit/VorlaPhysJoints.h"

#include <algorithm>
#include <cmath>

using namespace VorlaPhys;
using PhysTest::KitTest;

namespace
{
constexpr float kPi = 3.1415927f;

float Radians(float degrees)
{
    return degrees / 180.0f * kPi;
}

float Distance(const Vector3f& a, const Vector3f& b)
{
    return Magnitude(a - b);
}

// Half-angle form in x, y, z, w order: 45 degrees gives about (0.383, 0, 0, 0.924).
Quaternionf AboutX(float angle)
{
    return Quaternionf(std::sin(angle / 2), 0.0f, 0.0f, std::cos(angle / 2));
}

class JointTest : public KitTest
{
protected:
    void SetUp() override
    {
        // Base first, since the extensions are opened on its physics object; tear-down goes the
        // other way round.
        KitTest::SetUp();
        ASSERT_TRUE(kit().InitExtensions(*physics));
    }

    void TearDown() override
    {
        kit().CloseExtensions();
        KitTest::TearDown();
    }

    // A 1 kg unit box without gravity's pull on its rotation: the joints' tests turn it about its centre.
    RigidDynamic* AddBody(const Vector3f& position, float mass = 1.0f)
    {
        RigidDynamic* body = AddDynamicBox(position, Vector3f(0.5f, 0.5f, 0.5f));
        body->setMass(mass);
        // With no threshold a body at rest is not put to sleep, so the joints go on working on it
        // while a test watches.
        body->setSleepThreshold(0.0f);
        return body;
    }
};

// A hinge at the world about x, driven hard against one stop and then the other.
TEST_F(JointTest, RevoluteLimitHoldsAgainstTheDriveAndTurnsThroughWithoutIt)
{
    struct Case
    {
        bool limit;
        float velocity;
    };

    const Case cases[] = {{true, 3.0f}, {true, -3.0f}, {false, 3.0f}};
    const float lower = -Radians(60.0f);
    const float upper = Radians(30.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << " velocity " << c.velocity);
        RigidDynamic* body = AddBody(Vector3f(0.0f, 3.0f, 0.0f));
        // Damping would eat into the drive's speed, and the case without a limit counts on it: 3
        // rad/s over 200 steps of 0.02 s is 12 rad, nearly two turns.
        body->setAngularDamping(0.0f);
        RevoluteJoint* hinge =
            kit().RevoluteJointCreate(*physics, nullptr, Transform(Vector3f(0.0f, 3.0f, 0.0f)), body, Transform());
        ASSERT_NE(hinge, nullptr);
        hinge->setLimit(JointAngularLimitPair(lower, upper));
        hinge->setRevoluteJointFlag(RevoluteJointFlag::eLIMIT_ENABLED, c.limit);
        hinge->setRevoluteJointFlag(RevoluteJointFlag::eDRIVE_ENABLED, true);
        hinge->setDriveVelocity(c.velocity);
        hinge->setDriveForceLimit(FLT_MAX);
        float smallest = 0.0f;
        float largest = 0.0f;
        float travelled = 0.0f;
        float previous = hinge->getAngle();
        for (int i = 0; i < 200; ++i)
        {
            Step();
            const float angle = hinge->getAngle();
            smallest = std::min(smallest, angle);
            largest = std::max(largest, angle);
            float change = angle - previous;
            // Takes out the jump where the angle wraps round. Going from 3.12 to -3.10 gives a
            // change of -6.22, which rounds to -1 turn and becomes about +0.06. This works as long
            // as one step turns the body by less than half a turn, and at 3 rad/s a step is 0.06
            // rad.
            change -= 2 * kPi * std::round(change / (2 * kPi));
            travelled += change;
            previous = angle;
        }
        EXPECT_LT(Distance(body->getGlobalPose().p, Vector3f(0.0f, 3.0f, 0.0f)), 0.01f);
        if (c.limit)
        {
            EXPECT_GE(smallest, lower - 0.05f);
            EXPECT_LE(largest, upper + 0.05f);
            // It rests at a stop, not short of it.
            const float stop = travelled > 0 ? upper : lower;
            // The stop is chosen by the way the body really turned, not by the sign of the drive
            // velocity, so the test does not depend on which sign turns which way.
            EXPECT_NEAR(hinge->getAngle(), stop, 0.05f);
        }
        else
        {
            EXPECT_GT(std::fabs(travelled), 2 * kPi);
        }
        hinge->release();
        body->release();
    }
}

TEST_F(JointTest, D6TwistAloneMovesAndItsDrivePullsToTheTargetPose)
{
    RigidDynamic* body = AddBody(Vector3f(0.0f, 3.0f, 0.0f));
    D6Joint* joint = kit().D6JointCreate(*physics, nullptr, Transform(Vector3f(0.0f, 3.0f, 0.0f)), body, Transform());
    ASSERT_NE(joint, nullptr);
    // Only the twist is changed; the other axes keep the motion a new joint has, and the checks
    // below require them to hold.
    joint->setMotion(D6Axis::eTWIST, D6Motion::eLIMITED);
    joint->setTwistLimit(JointAngularLimitPair(-Radians(90.0f), Radians(90.0f)));
    // Pushed and twisted every way: only the twist may give.
    for (int i = 0; i < 100; ++i)
    {
        body->addForce(Vector3f(30.0f, 20.0f, -25.0f));
        body->addTorque(Vector3f(0.5f, 3.0f, -3.0f));
        Step();
        ASSERT_LT(Distance(body->getGlobalPose().p, Vector3f(0.0f, 3.0f, 0.0f)), 0.01f) << "step " << i;
        ASSERT_LT(std::fabs(joint->getSwingYAngle()), 0.01f) << "step " << i;
        ASSERT_LT(std::fabs(joint->getSwingZAngle()), 0.01f) << "step " << i;
    }
    // Shows that the twist could really move, as a fully locked joint would pass the checks above
    // too.
    EXPECT_GT(joint->getTwist(), 0.3f);

    // The target of 45 degrees, 0.785 rad, lies inside the 90 degree limit, so the drive alone
    // decides the resting angle. 300 steps, or 6 s, give it time to settle.
    joint->setDrive(D6Drive::eTWIST, D6JointDrive(100.0f, 20.0f, FLT_MAX));
    joint->setDrivePosition(Transform(Vector3f::zero, AboutX(Radians(45.0f))));
    Step(300);
    EXPECT_NEAR(joint->getTwist(), Radians(45.0f), 0.02f);
    EXPECT_LT(Distance(body->getGlobalPose().p, Vector3f(0.0f, 3.0f, 0.0f)), 0.01f);
    joint->release();
}

TEST_F(JointTest, DistanceJointKeepsTheBandUnderPushesAndHoldsNothingWithoutFlags)
{
    struct Case
    {
        const char* name;
        DistanceJointFlags flags;
        // Along the joint's line, away from the anchor when positive.
        float push;
        float atLeast;
        float atMost;
    };

    const DistanceJointFlags band = DistanceJointFlag::eMIN_DISTANCE_ENABLED | DistanceJointFlag::eMAX_DISTANCE_ENABLED;
    // The body starts 2 from the anchor, inside the band of 1 to 3. A push of 200 outweighs
    // gravity's 9.81 by far, so it presses on the outer bound when positive and the inner one when
    // negative. The last row's bounds are not read, as its flags are 0.
    const Case cases[] = {
        {"gravity", band, 0.0f, 1.0f, 3.0f},
        {"outward", band, 200.0f, 1.0f, 3.0f},
        {"inward", band, -200.0f, 1.0f, 3.0f},
        {"no flags", 0, 0.0f, 0.0f, 1e9f},
    };
    const Vector3f anchor(0.0f, 10.0f, 0.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RigidDynamic* body = AddBody(Vector3f(0.0f, 8.0f, 0.0f));
        DistanceJoint* joint = kit().DistanceJointCreate(*physics, nullptr, Transform(anchor), body, Transform());
        ASSERT_NE(joint, nullptr);
        joint->setMinDistance(1.0f);
        joint->setMaxDistance(3.0f);
        joint->setTolerance(0.025f);
        joint->setDistanceJointFlags(c.flags);
        float largest = 0.0f;
        float smallest = 1e9f;
        for (int i = 0; i < 150; ++i)
        {
            const Vector3f away = Normalize(body->getGlobalPose().p - anchor);
            body->addForce(away * c.push);
            Step();
            // Settling in from the start distance of 2 is part of what is checked.
            const float distance = joint->getDistance();
            largest = std::max(largest, distance);
            smallest = std::min(smallest, distance);
        }
        if (c.flags != 0)
        {
            EXPECT_GE(smallest, c.atLeast - 0.05f);
            EXPECT_LE(largest, c.atMost + 0.05f);
        }
        else
        {
            EXPECT_GT(largest, 10.0f);
        }
        joint->release();
        body->release();
    }
}

TEST_F(JointTest, BrokenJointReportsOnceInsideFetchAndHoldsNothingMore)
{
    RigidDynamic* body = AddBody(Vector3f(0.0f, 3.0f, 0.0f));
    FixedJoint* joint =
        kit().FixedJointCreate(*physics, nullptr, Transform(Vector3f(0.0f, 3.0f, 0.0f)), body, Transform());
    ASSERT_NE(joint, nullptr);
    // The weight of 1 kg is 9.81 N, just under the limit of 10, and the later push of 100 N is
    // well over it. A slightly heavier body would break the joint in the first steps. The torque
    // limit is out of reach.
    joint->setBreakForce(10.0f, FLT_MAX);
    int marker = 0;
    joint->userData = &marker;
    Step(3);
    EXPECT_TRUE(events.breaks.empty()) << "gravity alone stays below the limit";
    for (int i = 0; i < 20; ++i)
    {
        body->addForce(Vector3f(100.0f, 0.0f, 0.0f));
        Step();
    }
    ASSERT_EQ(events.breaks.size(), 1u);
    EXPECT_EQ(events.callsOutsideFetch, 0);
    EXPECT_EQ(events.breaks[0].externalReference, static_cast<Joint*>(joint));
    EXPECT_EQ(events.breaks[0].constraint, joint->getConstraint());
    EXPECT_EQ(events.breaks[0].type, uint32_t(JointConcreteType::eFIXED));
    EXPECT_EQ(static_cast<Joint*>(events.breaks[0].externalReference)->userData, &marker);
    EXPECT_NE(joint->getConstraintFlags() & ConstraintFlag::eBROKEN, 0);
    Vector3f force;
    Vector3f torque;
    joint->getConstraint()->getForce(force, torque);
    EXPECT_EQ(force, Vector3f::zero);
    EXPECT_EQ(torque, Vector3f::zero);
    // Free now: it falls and drifts with the pull.
    EXPECT_LT(body->getGlobalPose().p.y, 2.5f);
    EXPECT_GT(body->getGlobalPose().p.x, 0.5f);
    // Clearing the flags keeps it broken.
    joint->setConstraintFlags(0);
    EXPECT_NE(joint->getConstraintFlags() & ConstraintFlag::eBROKEN, 0);
}

TEST_F(JointTest, FixedJointForceCarriesTheBodysWeight)
{
    RigidDynamic* body = AddBody(Vector3f(1.0f, 3.0f, 0.0f), 2.0f);
    FixedJoint* joint =
        kit().FixedJointCreate(*physics, nullptr, Transform(Vector3f(1.0f, 3.0f, 0.0f)), body, Transform());
    ASSERT_NE(joint, nullptr);
    Step(30);
    Vector3f force;
    Vector3f torque;
    joint->getConstraint()->getForce(force, torque);
    // The size alone is compared, so the sign convention of the force does not matter: 2 kg give
    // 19.62 N, within 5 percent.
    EXPECT_NEAR(Magnitude(force), 2.0f * 9.81f, 0.05f * 2.0f * 9.81f);
    // The anchor is at the centre of mass: no torque about it.
    EXPECT_LT(Magnitude(torque), 0.05f);
    EXPECT_TRUE(events.breaks.empty());
}

// Two bodies of one joint touch only with the collision flag.
TEST_F(JointTest, JoinedBodiesCollideOnlyWhenTheFlagAsks)
{
    for (const bool collide : {false, true})
    {
        SCOPED_TRACE(collide);
        RigidStatic* floor = AddStaticBox(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(5.0f, 0.5f, 5.0f));
        RigidDynamic* body = AddBody(Vector3f(0.0f, 0.6f, 0.0f));
        D6Joint* joint = kit().D6JointCreate(*physics, floor, Transform(), body, Transform());
        ASSERT_NE(joint, nullptr);
        // With every axis free the joint holds nothing, so the flag alone decides whether the body
        // lands at 0.5 or falls through the floor. 60 steps of free fall are about 7 m.
        for (int axis = 0; axis < D6Axis::eCOUNT; ++axis)
        {
            joint->setMotion(static_cast<D6Axis::Enum>(axis), D6Motion::eFREE);
        }
        joint->setConstraintFlag(ConstraintFlag::eCOLLISION_ENABLED, collide);
        Step(60);
        if (collide)
        {
            EXPECT_NEAR(body->getGlobalPose().p.y, 0.5f, 0.05f);
        }
        else
        {
            EXPECT_LT(body->getGlobalPose().p.y, -1.0f);
        }
        joint->release();
        body->release();
        floor->release();
    }
}

TEST_F(JointTest, RefusedCreationsAndFreedActors)
{
    RigidDynamic* body = AddBody(Vector3f(0.0f, 3.0f, 0.0f));
    TakeCodes();
    // Refused in turn: no actor at all, the same actor on both sides, and a frame with NaN in it.
    // Each must return null and report one code.
    EXPECT_EQ(kit().FixedJointCreate(*physics, nullptr, Transform(), nullptr, Transform()), nullptr);
    EXPECT_EQ(kit().FixedJointCreate(*physics, body, Transform(), body, Transform()), nullptr);
    Transform bad;
    bad.p.x = NAN;
    EXPECT_EQ(kit().D6JointCreate(*physics, nullptr, bad, body, Transform()), nullptr);
    EXPECT_EQ(TakeCodes(), std::vector<ErrorCode::Enum>(3, ErrorCode::eINVALID_PARAMETER));
    kit().CloseExtensions();
    EXPECT_EQ(kit().RevoluteJointCreate(*physics, nullptr, Transform(), body, Transform()), nullptr);
    EXPECT_EQ(TakeCodes(), std::vector<ErrorCode::Enum>{ErrorCode::eINVALID_OPERATION});
    // Opened again both for the joint below and because tear-down closes the extensions.
    ASSERT_TRUE(kit().InitExtensions(*physics));

    // A joint outlives a freed actor and then holds nothing; the scene steps on.
    RigidDynamic* other = AddBody(Vector3f(2.0f, 3.0f, 0.0f));
    DistanceJoint* joint = kit().DistanceJointCreate(*physics, body, Transform(), other, Transform());
    ASSERT_NE(joint, nullptr);
    Step(2);
    EXPECT_EQ(joint->getScene(), scene);
    // Frees the joint's first actor while the joint still refers to it; getActors must then give
    // null for that side and not a dead pointer.
    body->release();
    Step(2);
    RigidActor* actor0 = nullptr;
    RigidActor* actor1 = nullptr;
    joint->getActors(actor0, actor1);
    EXPECT_EQ(actor0, nullptr);
    EXPECT_EQ(actor1, other);
    // Writes while the scene steps are refused.
    scene->simulate(0.02f);
    // simulate() without fetchResults() leaves the step open. The refused release must leave the
    // joint alive, since the same pointer is released again once the step is fetched.
    joint->release();
    EXPECT_EQ(TakeCodes(), std::vector<ErrorCode::Enum>{ErrorCode::eINVALID_PARAMETER});
    scene->fetchResults(true);
    joint->release();
    EXPECT_TRUE(TakeCodes().empty());
}
} // namespace
