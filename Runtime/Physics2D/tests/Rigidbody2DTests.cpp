// Rigidbody2D: the mass rule, the setters and their pending moves, Transform changes, root motion,
// activation and the body look-up, and sleeping under both sleep rules.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/RootMotionData.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/tests/Physics2DTestSupport.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/box2d.h>

#include <cmath>

namespace
{
// The inertia about the centre of mass.
float CentreInertia(const b2Body& body)
{
    // Box2D gives the inertia about the body origin, so the parallel-axis term, mass times squared
    // distance to the centre, is taken off. With mass 5 and centre (2, 0) that term is 5 x 4 = 20.
    return body.GetInertia() - body.GetMass() * b2Dot(body.GetLocalCenter(), body.GetLocalCenter());
}

class Rigidbody2DTest : public Physics2DTest
{
};

class Rigidbody2DWeightless : public Physics2DTest
{
protected:
    void SetUp() override { Settings().SetGravity(Vector2f(0.0f, 0.0f)); }
};
} // namespace

// A 2 x 1 box of density 1 centred at (2, 0) has area mass 2 and inertia 2 x 5 / 12 about its centre.
TEST_F(Rigidbody2DTest, MassIsTheStoredMassAndInertiaIsScaledToIt)
{
    constexpr float kBoxCentreInertia = 2.0f * 5.0f / 12.0f;

    struct Case
    {
        const char* what;
        bool solidBox;
        bool triggerBox;
        bool kinematic;
        bool fixedAngle;
        float mass;
        float expectedMass;
        float expectedCentreX;
        float expectedInertia; // about the centre
    };

    // The Box2D body takes the stored mass, and the box's inertia grows by the same factor: mass 5
    // over area mass 2 turns 0.8333 into about 2.083, and mass 3 turns it into 1.25. Without a
    // solid fixture the rows expect an inertia of 1 whatever the mass.
    const Case cases[] = {
        {"no fixtures", false, false, false, false, 5.0f, 5.0f, 0.0f, 1.0f},
        {"solid box", true, false, false, false, 5.0f, 5.0f, 2.0f, kBoxCentreInertia * 5.0f / 2.0f},
        {"a trigger does not weigh", true, true, false, false, 3.0f, 3.0f, 2.0f, kBoxCentreInertia * 3.0f / 2.0f},
        {"only a trigger", false, true, false, false, 3.0f, 3.0f, 0.0f, 1.0f},
        {"fixed angle", true, false, false, true, 5.0f, 5.0f, 2.0f, 0.0f},
        {"kinematic", true, false, true, false, 5.0f, 0.0f, 0.0f, 0.0f},
        {"mass 0 stores the smallest mass", false, false, false, false, 0.0f, 0.0001f, 0.0f, 1.0f},
        {"a negative mass too", false, false, false, false, -4.0f, 0.0001f, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rigidbody2D& body = MakeBody("weighed");
        if (c.solidBox)
        {
            AddBox(*body.GetBody(), 1.0f, 0.5f, Vector2f(2.0f, 0.0f));
        }
        if (c.triggerBox)
        {
            // The trigger is larger than the solid box and lies on the other side of the origin,
            // so if it counted, the centre would leave x = 2.
            AddBox(*body.GetBody(), 3.0f, 3.0f, Vector2f(-5.0f, 0.0f), true);
        }
        body.SetFixedAngle(c.fixedAngle);
        body.SetIsKinematic(c.kinematic);
        body.SetMass(c.mass);
        EXPECT_FLOAT_EQ(body.GetMass(), c.kinematic ? c.mass : c.expectedMass);
        const b2Body& b2 = *body.GetBody();
        EXPECT_FLOAT_EQ(b2.GetMass(), c.expectedMass);
        EXPECT_NEAR(b2.GetLocalCenter().x, c.expectedCentreX, 1e-5f);
        EXPECT_NEAR(CentreInertia(b2), c.expectedInertia, 1e-4f);
        // Clears this case's objects before the next one; `body` must not be used after this. The
        // test framework calls TearDown again when the test ends, so it has to tolerate a second
        // call.
        TearDown();
    }
}

TEST_F(Rigidbody2DWeightless, KinematicStopsTheBodyAndDynamicLeavesItAtRest)
{
    Rigidbody2D& body = MakeBody("moving");
    body.SetVelocity(Vector2f(3.0f, 1.0f));
    body.SetAngularVelocity(90.0f);
    // Going kinematic must drop both velocities, since a kinematic body in Box2D would otherwise
    // keep travelling at them.
    body.SetIsKinematic(true);
    EXPECT_EQ(body.GetBody()->GetType(), b2_kinematicBody);
    EXPECT_EQ(body.GetVelocity(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(body.GetAngularVelocity(), 0.0f);
    Step();
    body.SetIsKinematic(false);
    EXPECT_EQ(body.GetBody()->GetType(), b2_dynamicBody);
    EXPECT_EQ(body.GetVelocity(), Vector2f(0.0f, 0.0f));
    EXPECT_TRUE(body.GetBody()->IsAwake());
    Step();
    EXPECT_EQ(TransformOf(body).GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(Rigidbody2DWeightless, AngularVelocityReadsBackInDegreesAlsoWhileAMoveAngleIsPending)
{
    Rigidbody2D& body = MakeBody("spinning");
    body.SetAngularDrag(0.3f);
    body.SetAngularVelocity(90.0f);
    EXPECT_NEAR(body.GetAngularVelocity(), 90.0f, 1e-3f);
    // 90 degrees per second is pi / 2 radians per second, the unit Box2D works in.
    EXPECT_NEAR(body.GetBody()->GetAngularVelocity(), 1.5707963f, 1e-6f);

    // The target angle is in radians, unlike the angular velocity, which is set and read in
    // degrees per second. While the move waits, the getter answers with the velocity from before
    // it, not the one that carries the body to the target.
    body.MoveAngle(1.0f);
    EXPECT_NEAR(body.GetAngularVelocity(), 90.0f, 1e-3f);
    body.SetAngularVelocity(45.0f);
    EXPECT_NEAR(body.GetAngularVelocity(), 45.0f, 1e-3f);
    Step();
    // The move turned the body to its target; the velocity set meanwhile is the body's now.
    EXPECT_NEAR(body.GetBody()->GetAngle(), 1.0f, 1e-4f);
    EXPECT_NEAR(body.GetAngularVelocity(), 45.0f, 1e-3f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetAngularDamping(), 0.3f);
}

// The move's velocity lasts its one step: the body stops at the target and goes on as before.
TEST_F(Rigidbody2DWeightless, MovePositionKeepsTheOldVelocityOutsideItsStep)
{
    Rigidbody2D& body = MakeBody("mover");
    body.SetLinearDrag(2.0f);
    body.SetVelocity(Vector2f(1.0f, 0.0f));
    body.MovePosition(Vector2f(0.5f, 0.0f));
    EXPECT_EQ(body.GetVelocity(), Vector2f(1.0f, 0.0f));
    // The drag is lifted from the Box2D body for the move, because damping would slow it and leave
    // it short of the target; after the step the body has its 2.0 back.
    EXPECT_FLOAT_EQ(body.GetBody()->GetLinearDamping(), 0.0f);

    // A gravity scale set while the move is pending waits in the field.
    body.SetGravityScale(0.5f);
    EXPECT_FLOAT_EQ(body.GetSettings().gravityScale, 0.5f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetGravityScale(), 1.0f);

    Step();
    EXPECT_NEAR(body.GetBody()->GetPosition().x, 0.5f, 1e-5f);
    EXPECT_EQ(body.GetVelocity(), Vector2f(1.0f, 0.0f));
    EXPECT_FLOAT_EQ(body.GetBody()->GetLinearDamping(), 2.0f);
    // The step leaves the Box2D body at the scale it had before the move, so the 0.5 reaches it
    // only with AfterLoad below.
    EXPECT_FLOAT_EQ(body.GetBody()->GetGravityScale(), 1.0f);
    Step();
    // Distance is counted from the target: at the old velocity of 1 one step covers at most the
    // fixed delta time, less for the drag, whereas the move's velocity would carry it another 0.5.
    const float travelled = body.GetBody()->GetPosition().x - 0.5f;
    EXPECT_GT(travelled, 0.0f);
    EXPECT_LE(travelled, 1.0f * GetPhysics2DFixedDeltaTime() + 1e-5f) << "no longer at the move's speed";
    body.AfterLoad(0);
    EXPECT_FLOAT_EQ(body.GetBody()->GetGravityScale(), 0.5f);

    // A body at rest before its move is at rest after it; an impulse given during the move stays.
    Rigidbody2D& still = MakeBody("still");
    still.MovePosition(Vector2f(-0.25f, 0.5f));
    Step();
    EXPECT_NEAR(still.GetBody()->GetPosition().x, -0.25f, 1e-5f);
    EXPECT_NEAR(still.GetBody()->GetPosition().y, 0.5f, 1e-5f);
    EXPECT_NEAR(still.GetVelocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(still.GetVelocity().y, 0.0f, 1e-4f);
    Step();
    EXPECT_NEAR(still.GetBody()->GetPosition().x, -0.25f, 1e-5f);
    Rigidbody2D& flicked = MakeBody("flicked");
    flicked.MovePosition(Vector2f(0.0f, 0.5f));
    // An impulse of 2 x mass adds 2 to the horizontal velocity. After the step that 2 remains
    // while the move's vertical velocity is gone, so ending a move takes off only the move's own
    // share.
    flicked.GetBody()->ApplyLinearImpulseToCenter(b2Vec2(2.0f * flicked.GetBody()->GetMass(), 0.0f), true);
    Step();
    EXPECT_NEAR(flicked.GetVelocity().x, 2.0f, 1e-3f);
    EXPECT_NEAR(flicked.GetVelocity().y, 0.0f, 1e-3f);
}

TEST_F(Rigidbody2DWeightless, TransformChangesTeleportAndWakeTheBody)
{
    struct Case
    {
        const char* what;
        Vector3f position;
        Quaternionf rotation;
        float expectedAngle;
    };

    // Only the turn about z reaches the 2D body: a tilt about x leaves the angle at 0, and the z
    // of a position has no counterpart in it.
    const Case cases[] = {
        {"moved", Vector3f(5, 6, 2), Quaternionf::identity(), 0.0f},
        {"turned about z", Vector3f(0, 0, 0), AboutAxis(Vector3f(0, 0, 1), 0.8f), 0.8f},
        {"tilted about x only", Vector3f(1, 1, 0), AboutAxis(Vector3f(1, 0, 0), 0.7f), 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rigidbody2D& body = MakeBody("teleported");
        // Sleeping first makes the awake check below prove that the Transform change did the
        // waking. No step runs in between, so the position and angle must also change at once.
        body.GetBody()->SetAwake(false);
        TransformOf(body).SetPositionAndRotation(c.position, c.rotation);
        EXPECT_TRUE(body.GetBody()->IsAwake());
        EXPECT_NEAR(body.GetBody()->GetPosition().x, c.position.x, 1e-6f);
        EXPECT_NEAR(body.GetBody()->GetPosition().y, c.position.y, 1e-6f);
        EXPECT_NEAR(body.GetBody()->GetAngle(), c.expectedAngle, 1e-5f);
        TearDown();
        // SetUp runs once per test and not per case, so the zero gravity is set again for the next
        // case.
        Settings().SetGravity(Vector2f(0.0f, 0.0f));
    }
}

TEST_F(Rigidbody2DWeightless, RootMotionFromTheAnimatorMovesTheBody)
{
    const float invDelta = GetTimeManager()->GetInvDeltaTime();

    struct Case
    {
        const char* what;
        bool kinematic;
        bool alreadyHandled;
    };

    const Case cases[] = {
        {"kinematic body is placed", true, false},
        {"dynamic body gets the animated velocity and turns", false, false},
        {"a handled record is left alone", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vorla::GameObject& object = MakeObject("animated", Vector3f(1, 1, 0));
        Rigidbody2D& body = AddBody(object);
        body.SetIsKinematic(c.kinematic);
        body.SetVelocity(Vector2f(0.0f, -3.0f));
        RootMotionData motion;
        motion.deltaPosition = Vector3f(0.5f, 0.25f, 0.0f);
        motion.targetRotation = AboutAxis(Vector3f(0, 0, 1), 0.6f);
        motion.gravityWeight = 1.0f;
        motion.handled = c.alreadyHandled;
        MessageData data;
        // The message carries a pointer to a local record, so receivers have to be finished with
        // it when the send returns; the checks below read the outcome straight away.
        data.SetPointer(&motion, kMessageParamRootMotion);
        object.SendMessageToComponents(kAnimatorMoveBuiltin, data);

        EXPECT_TRUE(motion.handled);
        const b2Body& b2 = *body.GetBody();
        if (c.alreadyHandled)
        {
            EXPECT_EQ(b2.GetPosition(), b2Vec2(1.0f, 1.0f));
            EXPECT_EQ(body.GetVelocity(), Vector2f(0.0f, -3.0f));
        }
        else if (c.kinematic)
        {
            EXPECT_NEAR(b2.GetPosition().x, 1.5f, 1e-6f);
            EXPECT_NEAR(b2.GetPosition().y, 1.25f, 1e-6f);
            EXPECT_NEAR(b2.GetAngle(), 0.6f, 1e-5f);
        }
        else
        {
            // Gravity weight 1 keeps the vertical velocity; the horizontal one is the animation's.
            EXPECT_NEAR(b2.GetLinearVelocity().x, 0.5f * invDelta, 1e-3f);
            EXPECT_NEAR(b2.GetLinearVelocity().y, -3.0f, 1e-4f);
            // A dynamic body has its new velocity at once, but the target rotation is checked only
            // after a step, which carries out the turn.
            Step();
            EXPECT_NEAR(b2.GetAngle(), 0.6f, 1e-4f);
        }
        TearDown();
        Settings().SetGravity(Vector2f(0.0f, 0.0f));
    }
}

TEST_F(Rigidbody2DTest, DeactivationDestroysTheBodyAndActivationMakesAFreshOne)
{
    Vorla::GameObject& object = MakeObject("toggled", Vector3f(2, 3, 0));
    Rigidbody2D& body = AddBody(object);
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 2);
    object.SetActive(false);
    EXPECT_EQ(body.GetBody(), nullptr);
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 1);
    EXPECT_EQ(Manager().GetDepthListOf(body), -1);
    // With no Box2D body the setter has nothing to act on and the value is not kept: the getter
    // answers zero.
    body.SetVelocity(Vector2f(1.0f, 1.0f));
    EXPECT_EQ(body.GetVelocity(), Vector2f(0.0f, 0.0f));

    // Made on demand while inactive, a body starts at the origin.
    body.CreateBody();
    ASSERT_NE(body.GetBody(), nullptr);
    EXPECT_EQ(body.GetBody()->GetPosition(), b2Vec2(0.0f, 0.0f));
    // The object is already inactive, so the deactivation is called by hand to remove the body
    // made on demand; otherwise the activation below would not start from an absent one.
    body.HandleDeactivation(Vorla::kPlainDeactivation);

    object.SetActive(true);
    ASSERT_NE(body.GetBody(), nullptr);
    EXPECT_EQ(body.GetBody()->GetPosition(), b2Vec2(2.0f, 3.0f));
    EXPECT_EQ(Manager().GetDepthListOf(body), 0);
}

TEST_F(Rigidbody2DTest, FindRigidbody2DTakesTheNearestActiveBodyUpTheHierarchy)
{
    Vorla::GameObject& root = MakeObject("root");
    Rigidbody2D& rootBody = AddBody(root);
    Vorla::GameObject& middle = MakeObject("middle", Vector3f(0, 0, 0), Quaternionf::identity(), &TransformOf(root));
    Vorla::GameObject& leaf = MakeObject("leaf", Vector3f(0, 0, 0), Quaternionf::identity(), &TransformOf(middle));
    EXPECT_EQ(FindRigidbody2D(&leaf, nullptr), &rootBody);
    Rigidbody2D& middleBody = AddBody(middle);
    EXPECT_EQ(FindRigidbody2D(&leaf, nullptr), &middleBody);
    // The second argument names a body to pass over: without the middle's the search goes on to
    // the root, and passing over the root's changes nothing for the leaf because the middle's
    // comes first.
    EXPECT_EQ(FindRigidbody2D(&leaf, &middleBody), &rootBody);
    EXPECT_EQ(FindRigidbody2D(&leaf, &rootBody), &middleBody);
    EXPECT_EQ(FindRigidbody2D(&root, &rootBody), nullptr);
    EXPECT_EQ(FindRigidbody2D(nullptr, nullptr), nullptr);
}

// A box resting on the ground: the library's own sleeping with the default settings, the module's
// with a time to sleep of 2 s.
TEST_F(Rigidbody2DTest, RestingBodiesSleepByTheSettingsRule)
{
    struct Case
    {
        const char* what;
        float timeToSleep;
        // The two step counts bracket the moment of falling asleep. At a fixed step of 0.02 s, 0.5
        // s is 25 steps and 2 s is 100, each inside its window.
        int awakeAfterSteps;
        int asleepBySteps;
    };

    const Case cases[] = {
        {"library rule, 0.5 s", 0.5f, 20, 35},
        {"module rule, 2 s", 2.0f, 75, 105},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Settings().EditSettings().timeToSleep = c.timeToSleep;
        Settings().AfterLoad(0);
        // 0.5 s is also Box2D's built-in time to sleep, so with it the world may do the sleeping
        // itself. For 2 s that is switched off in the world, which would otherwise put bodies to
        // sleep too early.
        EXPECT_EQ(GetPhysics2DWorld()->GetAllowSleeping(), c.timeToSleep == 0.5f);
        AddGroundBox(10.0f, 0.5f, Vector2f(0.0f, -0.5f));
        // The skins of two polygons touch at twice the library's polygon radius.
        Rigidbody2D& lower = MakeBody("lower", Vector3f(0.0f, 0.5f + 2.0f * b2_polygonRadius, 0));
        // Two gaps lie below the upper box, ground to lower and lower to upper, so its centre is
        // at 1.5 plus four radii. Starting the stack in contact avoids a fall that would delay the
        // sleep.
        Rigidbody2D& upper = MakeBody("upper", Vector3f(0.0f, 1.5f + 4.0f * b2_polygonRadius, 0));
        AddBox(*lower.GetBody(), 0.5f, 0.5f);
        AddBox(*upper.GetBody(), 0.5f, 0.5f);
        for (int step = 1; step <= c.asleepBySteps; ++step)
        {
            Step();
            // The stack falls asleep as one.
            ASSERT_EQ(lower.GetBody()->IsAwake(), upper.GetBody()->IsAwake()) << "step " << step;
            if (step == c.awakeAfterSteps)
            {
                EXPECT_TRUE(lower.GetBody()->IsAwake());
            }
        }
        EXPECT_FALSE(lower.GetBody()->IsAwake());
        TearDown();
    }
}

TEST_F(Rigidbody2DTest, GravityWakesDynamicBodiesThatFeelIt)
{
    Rigidbody2D& falling = MakeBody("falling");
    Rigidbody2D& floating = MakeBody("floating");
    Rigidbody2D& carried = MakeBody("carried");
    floating.SetGravityScale(0.0f);
    carried.SetIsKinematic(true);
    for (Rigidbody2D* body : {&falling, &floating, &carried})
    {
        // Comes after the setters, because changing a body's type wakes it in Box2D.
        body->GetBody()->SetAwake(false);
    }
    // Removing gravity wakes nothing, so the waking checked further down comes from the second
    // change alone.
    Settings().SetGravity(Vector2f(0.0f, 0.0f));
    EXPECT_FALSE(falling.GetBody()->IsAwake());
    EXPECT_FALSE(floating.GetBody()->IsAwake());
    EXPECT_FALSE(carried.GetBody()->IsAwake());
    Settings().SetGravity(Vector2f(0.0f, -9.81f));
    EXPECT_TRUE(falling.GetBody()->IsAwake());
    EXPECT_FALSE(floating.GetBody()->IsAwake());
    EXPECT_FALSE(carried.GetBody()->IsAwake());
    EXPECT_EQ(GetPhysics2DWorld()->GetGravity(), b2Vec2(0.0f, -9.81f));
}
