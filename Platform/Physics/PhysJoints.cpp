/*
 * Joins two rigid bodies, or one body and the world, through Bullet constraints, and reports the
 * load each joint carries. Creation checks its arguments and records the actors and frames; the
 * Bullet constraint is built later by Rebuild. Setters store a checked value in the joint first.
 * The six-axis joints then push it into a live constraint through ApplySettings, while the
 * distance constraint reads the joint's settings directly. SyncWithWorld puts the constraint into
 * or out of the Bullet world as scene, flags and breakage demand, so it has to run before a step
 * for changes to count. ReadFeedback has to run after the step, as it turns the solver's result
 * into the joint force and may break the joint.
 */
#include "Platform/Physics/PhysJoints.h"

#include "Platform/Physics/PhysActors.h"
#include "Platform/Physics/PhysPhysics.h"
#include "Platform/Physics/PhysScene.h"
#include "Platform/Physics/PhysSeam.h"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace VorlaPhys
{
namespace Detail
{
namespace
{
// Bullet's angles of a rotation in x-y-z order, as its six-degree-of-freedom constraint reads them.
btVector3 EulerXYZ(const btMatrix3x3& m)
{
    // Rounding can leave this element slightly beyond 1, and asin would then return NaN.
    const btScalar sy = std::clamp(m.getRow(0).z(), btScalar(-1), btScalar(1));
    // Away from a y angle of plus or minus 90 degrees the three angles are separate. A pure turn
    // of 0.5 about x has row 1 z = -sin 0.5 and row 2 z = cos 0.5, so the first atan2 gives back
    // 0.5.
    if (sy < btScalar(1) - SIMD_EPSILON && sy > btScalar(-1) + SIMD_EPSILON)
    {
        return btVector3(std::atan2(-m.getRow(1).z(), m.getRow(2).z()), std::asin(sy),
                         std::atan2(-m.getRow(0).y(), m.getRow(0).x()));
    }
    // With y at 90 degrees, x and z turn about the same line and only their sum (at +90) or
    // difference (at -90) can be read. z is set to 0 and x carries the whole turn: x = 0.2 and z =
    // 0.3 at +90 come back as x = 0.5, z = 0.
    const btScalar half = sy > 0 ? SIMD_HALF_PI : -SIMD_HALF_PI;
    return btVector3(
        sy > 0 ? std::atan2(m.getRow(1).x(), m.getRow(1).y()) : -std::atan2(m.getRow(1).x(), m.getRow(1).y()), half, 0);
}

// Bullet's constraint measures the first frame's rotation in the second; the kit's angles are the
// second frame's in the first, so limits and targets reach Bullet negated.
btMatrix3x3 BulletRelative(const btTransform& frame0, const btTransform& frame1)
{
    // Equal frames give the identity. A second frame turned 0.3 about x from the first gives a
    // turn of -0.3, which RelativeAngles negates back to 0.3.
    return frame1.getBasis().inverse() * frame0.getBasis();
}

// Checks the fields the limit types have in common; the extents or angles are left to each setter,
// since their ranges differ. Zero passes for each field. The call argument is the name put in
// front of the reported message.
bool CheckLimitParameters(const JointLimitParameters& p, const char* call)
{
    if (!IsFinite(p.restitution) || !IsFinite(p.bounceThreshold) || !IsFinite(p.stiffness) || !IsFinite(p.damping) ||
        !IsFinite(p.contactDistance) || p.restitution < 0.0f || p.restitution > 1.0f || p.stiffness < 0.0f ||
        p.damping < 0.0f || p.bounceThreshold < 0.0f || p.contactDistance < 0.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "%s: restitution must lie in [0, 1], the other limit values be finite and not negative.",
                         call);
        return false;
    }
    return true;
}

// Infinity and NaN are both refused, and zero is accepted.
bool CheckTolerance(float tolerance, const char* call)
{
    if (!IsFinite(tolerance) || tolerance < 0.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "%s: the tolerance must be finite and not negative.", call);
        return false;
    }
    return true;
}

// One row along the line between the two anchors, active near a bound it keeps.
class DistanceConstraint final : public btTypedConstraint
{
public:
    // The pivots are in each body's centre-of-mass space, as BodyFrame delivers them. The settings
    // are kept by reference, so they must live at least as long as this constraint is solved.
    DistanceConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btVector3& pivotA, const btVector3& pivotB,
                       const DistanceJointImpl::Settings& settings)
        : btTypedConstraint(MAX_CONSTRAINT_TYPE, bodyA, bodyB)
        , m_PivotA(pivotA)
        , m_PivotB(pivotB)
        , m_Settings(settings)
    {
    }

    // The solver asks for the row count first and for the rows afterwards, so the measuring is
    // done here and getInfo2 relies on its results. With no active bound the count is 0 and the
    // constraint has no effect in that step.
    void getInfo1(btConstraintInfo1* info) override
    {
        Measure();
        info->m_numConstraintRows = m_RowCount;
        info->nub = 6 - m_RowCount;
    }

    // The normal points from anchor A to anchor B, so each row measures (velocity of A minus
    // velocity of B) along it, which is the rate at which the length shrinks. The cross products
    // add what each body's spin contributes at its anchor.
    void getInfo2(btConstraintInfo2* info) override
    {
        const btVector3 rA = m_PointA - m_rbA.getCenterOfMassPosition();
        const btVector3 rB = m_PointB - m_rbB.getCenterOfMassPosition();
        const btVector3 angularA = rA.cross(m_Normal);
        const btVector3 angularB = rB.cross(m_Normal);
        const bool spring = (m_Settings.flags & DistanceJointFlag::eSPRING_ENABLED) != 0;
        btScalar rate = info->fps * info->erp;
        if (spring)
        {
            // A spring is expressed as a correction rate, stiffness / (step * stiffness +
            // damping). At 60 steps a second with stiffness 100 and damping 10 that is 100 /
            // (1.667 + 10), about 8.6 per second.
            const btScalar step = btScalar(1) / info->fps;
            const btScalar denominator = step * m_Settings.stiffness + m_Settings.damping;
            // The solver's own correction rate stays the ceiling, so a very stiff spring pulls no
            // faster than a hard bound. With stiffness and damping both zero the division is
            // avoided and the rate is 0: the row then stops the length from going further past the
            // bound but does not bring it back.
            rate = denominator > 0 ? std::min(rate, m_Settings.stiffness / denominator) : btScalar(0);
        }
        for (int row = 0; row < m_RowCount; ++row)
        {
            // Bullet lays the rows out rowskip scalars apart in one shared array, so row 1 starts
            // at rowskip and not at 3.
            const int base = row * info->rowskip;
            for (int i = 0; i < 3; ++i)
            {
                info->m_J1linearAxis[base + i] = m_Normal[i];
                info->m_J1angularAxis[base + i] = angularA[i];
                info->m_J2linearAxis[base + i] = -m_Normal[i];
                info->m_J2angularAxis[base + i] = -angularB[i];
            }
            // The row's velocity target is the shrinking rate of the length. Inside the band it
            // lets the length reach the bound within the step and no further; past it, it pulls
            // back at the correction rate.
            const Row& r = m_Rows[row];
            // For a maximum of 2 and a length of 1.9 at 60 steps a second, gap is -0.1 and the
            // target is -6: the length may grow by up to 6 units a second, which just reaches 2 in
            // one step. At a length of 2.1 the gap is positive and the target asks for shrinking.
            const btScalar gap = m_Length - r.bound;
            const bool inside = r.maximum ? gap < 0 : gap > 0;
            info->m_constraintError[base] = inside ? gap * info->fps : gap * rate;
            // The limits make each bound one-sided. A maximum may only pull the anchors together
            // and a minimum may only push them apart, so a row whose target is already met applies
            // nothing.
            info->m_lowerLimit[base] = r.maximum ? btScalar(0) : -SIMD_INFINITY;
            info->m_upperLimit[base] = r.maximum ? SIMD_INFINITY : btScalar(0);
        }
    }

    // Bullet requires both parameter methods. Setting is ignored and reading gives 0, because the
    // values of this constraint come from the joint's settings.
    void setParam(int, btScalar, int) override {}

    btScalar getParam(int, int) const override { return 0; }

private:
    struct Row
    {
        btScalar bound = 0;
        // Tells which sign of the gap breaks the bound: positive for a maximum, negative for a
        // minimum.
        bool maximum = false;
    };

    // Takes the anchors from the bodies' current transforms, so the length, direction and rows
    // belong to the present step and must not be reused in the next.
    void Measure()
    {
        m_PointA = m_rbA.getCenterOfMassTransform() * m_PivotA;
        m_PointB = m_rbB.getCenterOfMassTransform() * m_PivotB;
        const btVector3 separation = m_PointB - m_PointA;
        m_Length = separation.length();
        // Anchors that coincide have no direction between them, and dividing by a zero length
        // would fill the rows with NaN. Any unit vector serves; y is used.
        m_Normal = m_Length > SIMD_EPSILON ? separation / m_Length : btVector3(0, 1, 0);
        const DistanceJointImpl::Settings& s = m_Settings;
        // A spring acts only past a bound (by more than the tolerance); a hard bound always
        // keeps its row so that a fast approach stops at it.
        const bool spring = (s.flags & DistanceJointFlag::eSPRING_ENABLED) != 0;
        // With a spring, a maximum of 2 and a tolerance of 0.1, a length of 2.05 gives no row,
        // while 2.2 gives one whose gap is the full 0.2, counted from the bound and not from the
        // tolerance. Without a spring both enabled bounds keep a row at once, hence room for two.
        m_RowCount = 0;
        if ((s.flags & DistanceJointFlag::eMAX_DISTANCE_ENABLED) != 0 &&
            (!spring || m_Length > s.maximum + s.tolerance))
        {
            m_Rows[m_RowCount++] = Row{s.maximum, true};
        }
        if ((s.flags & DistanceJointFlag::eMIN_DISTANCE_ENABLED) != 0 &&
            (!spring || m_Length < s.minimum - s.tolerance))
        {
            m_Rows[m_RowCount++] = Row{s.minimum, false};
        }
    }

    btVector3 m_PivotA;
    btVector3 m_PivotB;
    // A reference, so a changed distance, stiffness or flag takes effect at the next getInfo1
    // without rebuilding the constraint.
    const DistanceJointImpl::Settings& m_Settings;
    btVector3 m_PointA;
    btVector3 m_PointB;
    btVector3 m_Normal;
    btScalar m_Length = 0;
    Row m_Rows[2];
    // How many entries of m_Rows count in this step; Measure resets it, and entries beyond it hold
    // old values.
    int m_RowCount = 0;
};

// Shared path of the four creation functions: Impl is the class that is built and Face the
// interface handed out. Each refusal returns null before anything is allocated. The new joint is
// entered in the physics object's list and lives until ReleaseJoint or its owner deletes it.
template <class Impl, class Face>
Face* CreateJoint(Physics& physics, RigidActor* actor0, const Transform& frame0, RigidActor* actor1,
                  const Transform& frame1, JointConcreteType::Enum type, const char* call)
{
    if (!ExtensionsOpen(physics))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION, "%s: the extensions are not open.", call);
        return nullptr;
    }
    // One missing actor is allowed and ties the joint to the world. Two missing actors would leave
    // nothing to hold, and the same actor twice would join a body to itself; the equality test
    // covers the latter.
    if ((actor0 == nullptr && actor1 == nullptr) || actor0 == actor1 || !IsValidPose(frame0) || !IsValidPose(frame1))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "%s: needs two different actors (at most one none) and valid local frames.", call);
        return nullptr;
    }
    ActorCore* core0 = CoreOf(actor0);
    ActorCore* core1 = CoreOf(actor1);
    if ((core0 != nullptr && !core0->CheckWritable(call)) || (core1 != nullptr && !core1->CheckWritable(call)) ||
        VORLAPHYS_SEAM_FAILS(call))
    {
        return nullptr;
    }
    PhysicsImpl& impl = static_cast<PhysicsImpl&>(physics);
    // No Bullet constraint exists yet. BuildConstraint is virtual and cannot reach the derived
    // class from the base constructor, so the first SyncWithWorld or Rebuild makes it.
    Impl* joint = new Impl(impl, type, core0, frame0, core1, frame1);
    impl.m_Joints.push_back(joint);
    return joint;
}
} // namespace

// A null actor stands for the world, and its frame is then read as a world-space pose.
JointCore::JointCore(PhysicsImpl& physics, JointConcreteType::Enum type, ActorCore* actor0, const Transform& frame0,
                     ActorCore* actor1, const Transform& frame1)
    : m_Type(type)
    , m_Physics(physics)
    , m_Actors{actor0, actor1}
    , m_Frames{frame0, frame1}
{
}

// The order matters: the world holds a pointer to the constraint, and the constraint refers to the
// world body, so each is let go before the thing it depends on is deleted.
JointCore::~JointCore()
{
    RemoveFromWorld();
    delete m_Constraint;
    delete m_WorldBody;
}

// For an empty slot the world body must already exist, which Rebuild ensures before it calls this.
btRigidBody& JointCore::BodyOf(int index) const
{
    return m_Actors[index] != nullptr ? *m_Actors[index]->m_Body : *m_WorldBody;
}

// Writable means that each actor still attached accepts writes; an empty slot never blocks.
bool JointCore::CheckWritable(const char* call) const
{
    for (ActorCore* actor : m_Actors)
    {
        if (actor != nullptr && !actor->CheckWritable(call))
        {
            return false;
        }
    }
    return true;
}

// A refused release leaves the joint alive and usable. Otherwise the joint deletes itself, so the
// caller must not touch it afterwards, and it is taken off the physics object's books while it is
// still whole.
void JointCore::ReleaseJoint()
{
    if (!CheckWritable("Joint::release"))
    {
        return;
    }
    m_Physics.ForgetJoint(*this);
    delete this;
}

// Bullet places a body's origin at its centre of mass, while the joint's frames are relative to
// the actor's origin. With the centre of mass at (0, 1, 0), unrotated, a frame at (0, 3, 0)
// becomes (0, 2, 0). The world body sits at the identity, so a world frame passes unchanged.
btTransform JointCore::BodyFrame(int index) const
{
    const ActorCore* actor = m_Actors[index];
    if (actor == nullptr)
    {
        return ToBullet(m_Frames[index]);
    }
    return ToBullet(actor->m_CMassLocalPose).inverse() * ToBullet(m_Frames[index]);
}

// Works from the actors' poses and not from the constraint, so angles and distances can be asked
// for before the joint is built or while it is out of a world.
btTransform JointCore::WorldFrame(int index) const
{
    const ActorCore* actor = m_Actors[index];
    if (actor == nullptr)
    {
        return ToBullet(m_Frames[index]);
    }
    return ToBullet(actor->GetGlobalPose()) * ToBullet(m_Frames[index]);
}

// The scene in which the joint can act: each actor present must be in it. An actor without a
// scene, or two actors in different scenes, gives null.
SceneImpl* JointCore::ActiveScene() const
{
    SceneImpl* scene = nullptr;
    for (const ActorCore* actor : m_Actors)
    {
        if (actor == nullptr)
        {
            continue;
        }
        if (actor->m_Scene == nullptr || (scene != nullptr && scene != actor->m_Scene))
        {
            return nullptr;
        }
        scene = actor->m_Scene;
    }
    return scene;
}

// Bullet fixes the bodies of a constraint at construction, so new actors need a new object, and
// new frames take the same way. The result is not put back into a world here; m_World is left
// null, and the next SyncWithWorld sees the difference and adds it.
void JointCore::Rebuild()
{
    RemoveFromWorld();
    delete m_Constraint;
    m_Constraint = nullptr;
    // A joint that lost an actor must not be built, since its empty slot would be taken for the
    // world.
    if (m_Orphaned)
    {
        return;
    }
    if (m_WorldBody == nullptr && (m_Actors[0] == nullptr || m_Actors[1] == nullptr))
    {
        // Our own: Bullet's shared fixed body would keep blocks of the host's memory for good.
        m_WorldBody = new btRigidBody(0, nullptr, nullptr);
    }
    // Needs the world body from the step above when a slot is empty.
    m_Constraint = BuildConstraint(BodyOf(0), BodyOf(1), BodyFrame(0), BodyFrame(1));
    // The solver writes the forces it applied into m_Feedback, and ReadFeedback takes them from
    // there.
    m_Constraint->setJointFeedback(&m_Feedback);
    m_Constraint->enableFeedback(true);
    m_Constraint->setEnabled(!IsBroken());
    // The new constraint starts with Bullet's defaults, so the stored limits and drives have to be
    // pushed into it again.
    ApplySettings();
}

// Must run before m_Constraint is deleted, or the world would keep a dangling pointer. Calling it
// again when the joint is in no world only clears the forces, so getForce reports zero for a joint
// that is not acting.
void JointCore::RemoveFromWorld()
{
    if (m_World != nullptr)
    {
        m_World->removeConstraint(m_Constraint);
        m_World = nullptr;
    }
    m_Force = Vector3f::zero;
    m_Torque = Vector3f::zero;
}

// Brings the Bullet world in line with the joint's state, and does nothing if they already agree.
// It is also where a broken joint leaves the world, and where a changed collision flag is picked
// up.
void JointCore::SyncWithWorld()
{
    if (m_Constraint == nullptr && !m_Orphaned)
    {
        Rebuild();
    }
    SceneImpl* scene = ActiveScene();
    btDiscreteDynamicsWorld* wanted = scene != nullptr && !IsBroken() && !m_Orphaned ? scene->GetWorld() : nullptr;
    const bool collides = (m_Flags & ConstraintFlag::eCOLLISION_ENABLED) != 0;
    // Bullet takes the collision choice only when a constraint is added, so a change of that flag
    // means removing and adding again even though the world is the same.
    if (m_World == wanted && (wanted == nullptr || m_WorldCollides == collides))
    {
        return;
    }
    RemoveFromWorld();
    if (wanted == nullptr)
    {
        return;
    }
    // Bullet's second argument turns collisions between the two linked bodies off, the opposite of
    // the joint's flag.
    wanted->addConstraint(m_Constraint, !collides);
    m_World = wanted;
    m_WorldCollides = collides;
    for (ActorCore* actor : m_Actors)
    {
        // Sleeping bodies would not respond to the new joint until something else woke them.
        if (actor != nullptr && actor->IsMoving())
        {
            actor->m_Body->activate(true);
        }
    }
}

// Returns true only in the call in which the joint breaks; later calls return false at once. The
// force that broke it stays readable through getForce until SyncWithWorld takes the joint out of
// the world.
bool JointCore::ReadFeedback()
{
    if (m_World == nullptr || IsBroken())
    {
        return false;
    }
    btVector3 force;
    btVector3 torque;
    const btVector3 anchor = WorldFrame(0).getOrigin();
    if (m_Actors[1] != nullptr)
    {
        // Equal and opposite: what the second body got, turned round, about the first frame.
        const btVector3 centre = m_Actors[1]->m_Body->getCenterOfMassPosition();
        force = -m_Feedback.m_appliedForceBodyB;
        // Bullet gives the torque about the body's centre; adding (centre - anchor) x force moves
        // it to the anchor. A force of (0, 10, 0) on a centre 2 along x from the anchor adds 20
        // about z, so the second body's share is -20 once turned round.
        torque = -(m_Feedback.m_appliedTorqueBodyB + (centre - anchor).cross(m_Feedback.m_appliedForceBodyB));
    }
    else
    {
        // The first actor is present here: a joint gets into a world with at least one actor, and
        // losing one takes it out.
        const btVector3 centre = m_Actors[0]->m_Body->getCenterOfMassPosition();
        force = m_Feedback.m_appliedForceBodyA;
        torque = m_Feedback.m_appliedTorqueBodyA + (centre - anchor).cross(force);
    }
    m_Force = FromBullet(force);
    m_Torque = FromBullet(torque);
    // A load equal to the limit still holds, and an infinite limit is never exceeded.
    if (force.length() > m_BreakForce || torque.length() > m_BreakTorque)
    {
        m_Flags |= ConstraintFlag::eBROKEN;
        // Stops the constraint at once, as it stays in the world until the next SyncWithWorld.
        m_Constraint->setEnabled(false);
        return true;
    }
    return false;
}

// Called for an actor that is going away. The constraint refers to that actor's body, so it is
// removed and deleted now and not at the next sync. The joint itself stays, inert, until setActors
// gives it new actors or it is released.
void JointCore::ForgetActor(const ActorCore& actor)
{
    RemoveFromWorld();
    for (ActorCore*& slot : m_Actors)
    {
        if (slot == &actor)
        {
            slot = nullptr;
        }
    }
    m_Orphaned = true;
    delete m_Constraint;
    m_Constraint = nullptr;
}

void JointCore::getForce(Vector3f& linear, Vector3f& angular) const
{
    linear = m_Force;
    angular = m_Torque;
}

// Only stores the flags; a changed collision flag reaches the Bullet world at the next
// SyncWithWorld.
void JointCore::setFlags(ConstraintFlags flags)
{
    if (!CheckWritable("Constraint::setFlags"))
    {
        return;
    }
    // A broken joint stays broken.
    m_Flags = static_cast<ConstraintFlags>(flags | (m_Flags & ConstraintFlag::eBROKEN));
}

// Clearing the broken flag this way has no effect, because setFlags puts it back.
void JointCore::setFlag(ConstraintFlag::Enum flag, bool value)
{
    setFlags(value ? (m_Flags | flag) : (m_Flags & ~flag));
}

void JointCore::setBreakForce(float linear, float angular)
{
    if (!CheckWritable("Joint::setBreakForce"))
    {
        return;
    }
    // NaN needs its own test, as it compares false with everything and would otherwise pass.
    // Infinity is accepted and means that the joint cannot break under that kind of load.
    if (std::isnan(linear) || std::isnan(angular) || linear < 0.0f || angular < 0.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Joint::setBreakForce: the force and torque must not be negative.");
        return;
    }
    m_BreakForce = linear;
    m_BreakTorque = angular;
}

void JointCore::setMinResponseThreshold(float threshold)
{
    if (!IsFinite(threshold) || threshold < 0.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Constraint::setMinResponseThreshold: the threshold must be finite and not negative.");
        return;
    }
    m_MinResponseThreshold = threshold;
}

// Both the present actors and the new ones must be writable, since either change touches their
// bodies. The local frames and the broken flag are kept. This is also the one way to revive a
// joint orphaned by ForgetActor.
void JointCore::SetActorsCore(RigidActor* actor0, RigidActor* actor1)
{
    if ((actor0 == nullptr && actor1 == nullptr) || actor0 == actor1)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Joint::setActors: needs two different actors, at most one of them none.");
        return;
    }
    ActorCore* core0 = CoreOf(actor0);
    ActorCore* core1 = CoreOf(actor1);
    if (!CheckWritable("Joint::setActors") || (core0 != nullptr && !core0->CheckWritable("Joint::setActors")) ||
        (core1 != nullptr && !core1->CheckWritable("Joint::setActors")))
    {
        return;
    }
    m_Actors[0] = core0;
    m_Actors[1] = core1;
    m_Orphaned = false;
    Rebuild();
}

void JointCore::SetLocalPoseCore(JointActorIndex::Enum index, const Transform& pose)
{
    if (!CheckWritable("Joint::setLocalPose"))
    {
        return;
    }
    if (!IsValidPose(pose))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Joint::setLocalPose: the pose is not valid.");
        return;
    }
    m_Frames[index] = pose;
    // An orphaned joint only remembers the frame; it is used when setActors builds the constraint
    // again.
    if (!m_Orphaned)
    {
        Rebuild();
    }
}

// Null also when the two actors are in different scenes.
template <class FaceType>
Scene* JointBase<FaceType>::getScene() const
{
    return ActiveScene();
}

template <class FaceType>
btTypedConstraint* SixDofJointBase<FaceType>::BuildConstraint(btRigidBody& bodyA, btRigidBody& bodyB,
                                                              const btTransform& frameA, const btTransform& frameB)
{
    // The rotation order has to match EulerXYZ, or the angles reported and the targets set would
    // not be the ones Bullet limits.
    return new btGeneric6DofSpring2Constraint(bodyA, bodyB, frameA, frameB, RO_XYZ);
}

// Null until Rebuild has run, which is why ApplySettings tests it. The cast holds because
// BuildConstraint in this class makes no other type.
template <class FaceType>
btGeneric6DofSpring2Constraint* SixDofJointBase<FaceType>::SixDof() const
{
    return static_cast<btGeneric6DofSpring2Constraint*>(this->m_Constraint);
}

// The second frame's angles as seen from the first, in radians: x is the twist and y and z are the
// swings.
template <class FaceType>
btVector3 SixDofJointBase<FaceType>::RelativeAngles() const
{
    return -EulerXYZ(BulletRelative(this->WorldFrame(0), this->WorldFrame(1)));
}

// Like the other setters of this joint, it checks, stores and then calls ApplySettings. If no
// constraint exists yet the stored value waits, and Rebuild applies it.
void D6JointImpl::setMotion(D6Axis::Enum axis, D6Motion::Enum type)
{
    if (!CheckWritable("D6Joint::setMotion"))
    {
        return;
    }
    if (axis < 0 || axis >= D6Axis::eCOUNT || type < D6Motion::eLOCKED || type > D6Motion::eFREE)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "D6Joint::setMotion: no such axis or motion.");
        return;
    }
    m_Motions[axis] = type;
    ApplySettings();
}

// An axis out of range reads as locked, without a report.
D6Motion::Enum D6JointImpl::getMotion(D6Axis::Enum axis) const
{
    return axis >= 0 && axis < D6Axis::eCOUNT ? m_Motions[axis] : D6Motion::eLOCKED;
}

float D6JointImpl::getTwist() const
{
    return RelativeAngles().x();
}

float D6JointImpl::getSwingYAngle() const
{
    return RelativeAngles().y();
}

float D6JointImpl::getSwingZAngle() const
{
    return RelativeAngles().z();
}

// One extent serves the three linear axes, measured to both sides of the first frame. Zero is
// accepted and leaves a limited axis no travel.
void D6JointImpl::setLinearLimit(const JointLinearLimit& limit)
{
    if (!CheckWritable("D6Joint::setLinearLimit") || !CheckLimitParameters(limit, "D6Joint::setLinearLimit"))
    {
        return;
    }
    if (!IsFinite(limit.value) || limit.value < 0.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "D6Joint::setLinearLimit: the extent must be finite and not negative.");
        return;
    }
    m_LinearLimit = limit;
    ApplySettings();
}

void D6JointImpl::setTwistLimit(const JointAngularLimitPair& limit)
{
    if (!CheckWritable("D6Joint::setTwistLimit") || !CheckLimitParameters(limit, "D6Joint::setTwistLimit"))
    {
        return;
    }
    // Equal bounds are accepted and pin the twist at that angle.
    if (!IsFinite(limit.lower) || !IsFinite(limit.upper) || limit.lower > limit.upper || limit.lower < -SIMD_PI ||
        limit.upper > SIMD_PI)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "D6Joint::setTwistLimit: needs lower <= upper within [-pi, pi].");
        return;
    }
    m_TwistLimit = limit;
    ApplySettings();
}

void D6JointImpl::setSwingLimit(const JointLimitCone& limit)
{
    if (!CheckWritable("D6Joint::setSwingLimit") || !CheckLimitParameters(limit, "D6Joint::setSwingLimit"))
    {
        return;
    }
    // Both ends are excluded: zero would be a locked axis, and the angle is used to both sides, so
    // pi would already cover the full circle.
    if (!IsFinite(limit.yAngle) || !IsFinite(limit.zAngle) || limit.yAngle <= 0.0f || limit.zAngle <= 0.0f ||
        limit.yAngle >= SIMD_PI || limit.zAngle >= SIMD_PI)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "D6Joint::setSwingLimit: the angles must lie in (0, pi).");
        return;
    }
    m_SwingLimit = limit;
    ApplySettings();
}

void D6JointImpl::setDrive(D6Drive::Enum index, const D6JointDrive& drive)
{
    if (!CheckWritable("D6Joint::setDrive"))
    {
        return;
    }
    // The force limit is tested for NaN only, so infinity passes as "no limit"; ApplySettings caps
    // it before Bullet sees it.
    if (index < 0 || index >= D6Drive::eCOUNT || !IsFinite(drive.stiffness) || !IsFinite(drive.damping) ||
        std::isnan(drive.forceLimit) || drive.stiffness < 0.0f || drive.damping < 0.0f || drive.forceLimit < 0.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "D6Joint::setDrive: no such drive, or a negative or non-finite value.");
        return;
    }
    m_Drives[index] = drive;
    ApplySettings();
}

D6JointDrive D6JointImpl::getDrive(D6Drive::Enum index) const
{
    return index >= 0 && index < D6Drive::eCOUNT ? m_Drives[index] : D6JointDrive();
}

// The pose is where the drives pull the second frame, as seen from the first. It has an effect
// only on axes whose drive has stiffness or damping.
void D6JointImpl::setDrivePosition(const Transform& pose)
{
    if (!CheckWritable("D6Joint::setDrivePosition"))
    {
        return;
    }
    if (!IsValidPose(pose))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "D6Joint::setDrivePosition: the pose is not valid.");
        return;
    }
    m_DrivePose = pose;
    ApplySettings();
}

// A velocity drives an axis only if that axis's drive has damping, so the order of setDrive and
// this call does not matter: ApplySettings looks at both.
void D6JointImpl::setDriveVelocity(const Vector3f& linear, const Vector3f& angular)
{
    if (!CheckWritable("D6Joint::setDriveVelocity"))
    {
        return;
    }
    if (!IsFinite(linear) || !IsFinite(angular))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "D6Joint::setDriveVelocity: the velocities must be finite.");
        return;
    }
    m_DriveLinearVelocity = linear;
    m_DriveAngularVelocity = angular;
    ApplySettings();
}

void D6JointImpl::setProjectionLinearTolerance(float tolerance)
{
    if (CheckTolerance(tolerance, "D6Joint::setProjectionLinearTolerance"))
    {
        m_ProjectionLinear = tolerance;
    }
}

void D6JointImpl::setProjectionAngularTolerance(float tolerance)
{
    if (CheckTolerance(tolerance, "D6Joint::setProjectionAngularTolerance"))
    {
        m_ProjectionAngular = tolerance;
    }
}

// Writes the complete state of the six axes each time, so a setter need not know what an earlier
// one left behind. Bullet numbers the linear axes 0 to 2 and the angular ones 3 to 5, and the D6
// axes are used in that same order.
void D6JointImpl::ApplySettings()
{
    btGeneric6DofSpring2Constraint* sixDof = SixDof();
    if (sixDof == nullptr)
    {
        return;
    }
    // Bullet takes a lower limit above the upper one as no limit at all. Locked axes keep the 0
    // and 0 set below.
    const float free[2] = {1.0f, -1.0f};
    for (int axis = 0; axis < D6Axis::eCOUNT; ++axis)
    {
        float lower = 0.0f;
        float upper = 0.0f;
        float restitution = 0.0f;
        if (m_Motions[axis] == D6Motion::eFREE)
        {
            lower = free[0];
            upper = free[1];
        }
        else if (m_Motions[axis] == D6Motion::eLIMITED)
        {
            if (axis < D6Axis::eTWIST)
            {
                lower = -m_LinearLimit.value;
                upper = m_LinearLimit.value;
                restitution = m_LinearLimit.restitution;
            }
            else if (axis == D6Axis::eTWIST)
            {
                // Turning the sign round also swaps the ends: a twist from -0.2 to 0.5 becomes
                // -0.5 to 0.2. Without the swap the lower limit could end above the upper one and
                // free the axis.
                lower = -m_TwistLimit.upper;
                upper = -m_TwistLimit.lower;
                restitution = m_TwistLimit.restitution;
            }
            else
            {
                const float angle = axis == D6Axis::eSWING1 ? m_SwingLimit.yAngle : m_SwingLimit.zAngle;
                // Symmetric, so the change of sign makes no difference.
                lower = -angle;
                upper = angle;
                restitution = m_SwingLimit.restitution;
            }
        }
        sixDof->setLimit(axis, lower, upper);
        sixDof->setBounce(axis, restitution);
    }
    // The slerp drive, once it has any strength, stands for the twist and swing drives.
    const D6JointDrive& slerp = m_Drives[D6Drive::eSLERP];
    const bool useSlerp = slerp.stiffness > 0.0f || slerp.damping > 0.0f;
    // Inverting the rotation gives the angles in Bullet's direction: a target turned 0.3 about x
    // becomes -0.3. The linear target keeps its sign.
    const btVector3 angles = EulerXYZ(ToBullet(m_DrivePose).getBasis().inverse());
    const btVector3 position = ToBullet(m_DrivePose.p);
    for (int axis = 0; axis < D6Axis::eCOUNT; ++axis)
    {
        // The linear axes use the drive with their own index. Of the angular ones, twist has its
        // own drive, and the two swings share one.
        const D6JointDrive& drive = axis < 3                 ? m_Drives[axis]
                                    : useSlerp               ? slerp
                                    : axis == D6Axis::eTWIST ? m_Drives[D6Drive::eTWIST]
                                                             : m_Drives[D6Drive::eSWING];
        const bool spring = drive.stiffness > 0.0f || drive.damping > 0.0f;
        sixDof->enableSpring(axis, spring);
        if (spring)
        {
            sixDof->setStiffness(axis, drive.stiffness);
            sixDof->setDamping(axis, drive.damping);
            sixDof->setEquilibriumPoint(axis, axis < 3 ? position[axis] : angles[axis - 3]);
        }
        // Steps through x, y and z as an array, which relies on the three floats lying next to
        // each other. Angular velocities are negated like the angles.
        const float velocity = axis < 3 ? (&m_DriveLinearVelocity.x)[axis] : -(&m_DriveAngularVelocity.x)[axis - 3];
        // Zero velocity switches the motor off; the damping of the spring then does the slowing.
        const bool motor = velocity != 0.0f && drive.damping > 0.0f;
        sixDof->enableMotor(axis, motor);
        if (motor)
        {
            sixDof->setTargetVelocity(axis, velocity);
            // Keeps an infinite limit out of the solver's arithmetic.
            sixDof->setMaxMotorForce(axis, std::min(drive.forceLimit, 1e30f));
        }
    }
}

// Lies between -pi and pi, so full turns are not counted.
float RevoluteJointImpl::getAngle() const
{
    return RelativeAngles().x();
}

// The hinge is the x axis of the first frame in world space. A missing actor counts as standing
// still, and the result is positive when the second body turns faster about the axis: 3 against 1
// gives 2.
float RevoluteJointImpl::getVelocity() const
{
    const btVector3 axis = WorldFrame(0).getBasis().getColumn(0);
    const btVector3 w0 = m_Actors[0] != nullptr ? m_Actors[0]->m_Body->getAngularVelocity() : btVector3(0, 0, 0);
    const btVector3 w1 = m_Actors[1] != nullptr ? m_Actors[1]->m_Body->getAngularVelocity() : btVector3(0, 0, 0);
    return (w1 - w0).dot(axis);
}

// Allows a full turn to each side, twice the range of the D6 twist limit.
void RevoluteJointImpl::setLimit(const JointAngularLimitPair& limits)
{
    if (!CheckWritable("RevoluteJoint::setLimit") || !CheckLimitParameters(limits, "RevoluteJoint::setLimit"))
    {
        return;
    }
    if (!IsFinite(limits.lower) || !IsFinite(limits.upper) || limits.lower > limits.upper ||
        limits.lower < -2 * SIMD_PI || limits.upper > 2 * SIMD_PI)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "RevoluteJoint::setLimit: needs lower <= upper within [-2 pi, 2 pi].");
        return;
    }
    m_Limit = limits;
    ApplySettings();
}

// Takes effect only while the drive flag is set. Unlike on the D6 joint, zero is a target of its
// own: the motor then holds the hinge still, up to the force limit.
void RevoluteJointImpl::setDriveVelocity(float velocity)
{
    if (!CheckWritable("RevoluteJoint::setDriveVelocity"))
    {
        return;
    }
    if (!IsFinite(velocity))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "RevoluteJoint::setDriveVelocity: the velocity is not finite.");
        return;
    }
    m_DriveVelocity = velocity;
    ApplySettings();
}

void RevoluteJointImpl::setDriveForceLimit(float limit)
{
    if (!CheckWritable("RevoluteJoint::setDriveForceLimit"))
    {
        return;
    }
    if (std::isnan(limit) || limit < 0.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "RevoluteJoint::setDriveForceLimit: the limit is negative.");
        return;
    }
    m_DriveForceLimit = limit;
    ApplySettings();
}

void RevoluteJointImpl::setRevoluteJointFlags(RevoluteJointFlags flags)
{
    if (!CheckWritable("RevoluteJoint::setRevoluteJointFlags"))
    {
        return;
    }
    m_RevoluteFlags = flags;
    ApplySettings();
}

// Goes through setRevoluteJointFlags, so the writability check and the update happen there.
void RevoluteJointImpl::setRevoluteJointFlag(RevoluteJointFlag::Enum flag, bool value)
{
    setRevoluteJointFlags(
        static_cast<RevoluteJointFlags>(value ? (m_RevoluteFlags | flag) : (m_RevoluteFlags & ~flag)));
}

void RevoluteJointImpl::setProjectionLinearTolerance(float tolerance)
{
    if (CheckTolerance(tolerance, "RevoluteJoint::setProjectionLinearTolerance"))
    {
        m_ProjectionLinear = tolerance;
    }
}

void RevoluteJointImpl::setProjectionAngularTolerance(float tolerance)
{
    if (CheckTolerance(tolerance, "RevoluteJoint::setProjectionAngularTolerance"))
    {
        m_ProjectionAngular = tolerance;
    }
}

void RevoluteJointImpl::ApplySettings()
{
    btGeneric6DofSpring2Constraint* sixDof = SixDof();
    if (sixDof == nullptr)
    {
        return;
    }
    // Locks all six axes first; the code below then opens only axis 3, the turn about the hinge.
    for (int axis = 0; axis < 6; ++axis)
    {
        sixDof->setLimit(axis, 0, 0);
    }
    if ((m_RevoluteFlags & RevoluteJointFlag::eLIMIT_ENABLED) != 0)
    {
        // Negated and swapped as for the D6 twist: 0 to 1.5 becomes -1.5 to 0.
        sixDof->setLimit(3, -m_Limit.upper, -m_Limit.lower);
        sixDof->setBounce(3, m_Limit.restitution);
    }
    else
    {
        // Lower above upper leaves the hinge free to turn.
        sixDof->setLimit(3, 1, -1);
    }
    const bool drive = (m_RevoluteFlags & RevoluteJointFlag::eDRIVE_ENABLED) != 0;
    sixDof->enableMotor(3, drive);
    if (drive)
    {
        // Negated because Bullet counts the angle the other way round.
        sixDof->setTargetVelocity(3, -m_DriveVelocity);
        sixDof->setMaxMotorForce(3, std::min(m_DriveForceLimit, 1e30f));
    }
}

void FixedJointImpl::setProjectionLinearTolerance(float tolerance)
{
    if (CheckTolerance(tolerance, "FixedJoint::setProjectionLinearTolerance"))
    {
        m_ProjectionLinear = tolerance;
    }
}

void FixedJointImpl::setProjectionAngularTolerance(float tolerance)
{
    if (CheckTolerance(tolerance, "FixedJoint::setProjectionAngularTolerance"))
    {
        m_ProjectionAngular = tolerance;
    }
}

btTypedConstraint* FixedJointImpl::BuildConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameA,
                                                   const btTransform& frameB)
{
    // Bullet's fixed constraint locks all six axes by itself, so the two frames are all it needs.
    return new btFixedConstraint(bodyA, bodyB, frameA, frameB);
}

// Measured from the actors' poses, so it also works while the joint is not in a world.
float DistanceJointImpl::getDistance() const
{
    return (WorldFrame(1).getOrigin() - WorldFrame(0).getOrigin()).length();
}

// Covers writability as well as the value, so the setters below need just this one test. They pass
// false for positive, which lets zero through.
bool DistanceJointImpl::CheckFinite(float value, bool positive, const char* call) const
{
    if (!CheckWritable(call))
    {
        return false;
    }
    if (!IsFinite(value) || value < 0.0f || (positive && value == 0.0f))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "%s: the value must be finite and not negative.", call);
        return false;
    }
    return true;
}

// Storing is enough here and in the setters below: the constraint refers to m_Settings and reads
// the new value in the next step.
void DistanceJointImpl::setMinDistance(float distance)
{
    if (CheckFinite(distance, false, "DistanceJoint::setMinDistance"))
    {
        m_Settings.minimum = distance;
    }
}

void DistanceJointImpl::setMaxDistance(float distance)
{
    if (CheckFinite(distance, false, "DistanceJoint::setMaxDistance"))
    {
        m_Settings.maximum = distance;
    }
}

// Matters only for a spring, which stays slack until the length is past a bound by more than this;
// a hard bound ignores it.
void DistanceJointImpl::setTolerance(float tolerance)
{
    if (CheckFinite(tolerance, false, "DistanceJoint::setTolerance"))
    {
        m_Settings.tolerance = tolerance;
    }
}

void DistanceJointImpl::setStiffness(float stiffness)
{
    if (CheckFinite(stiffness, false, "DistanceJoint::setStiffness"))
    {
        m_Settings.stiffness = stiffness;
    }
}

// More damping makes the spring return more slowly: with stiffness 100 at 60 steps a second,
// raising it from 10 to 20 lowers the rate from about 8.6 to 4.6 per second.
void DistanceJointImpl::setDamping(float damping)
{
    if (CheckFinite(damping, false, "DistanceJoint::setDamping"))
    {
        m_Settings.damping = damping;
    }
}

void DistanceJointImpl::setDistanceJointFlags(DistanceJointFlags flags)
{
    if (CheckWritable("DistanceJoint::setDistanceJointFlags"))
    {
        m_Settings.flags = flags;
    }
}

void DistanceJointImpl::setDistanceJointFlag(DistanceJointFlag::Enum flag, bool value)
{
    setDistanceJointFlags(
        static_cast<DistanceJointFlags>(value ? (m_Settings.flags | flag) : (m_Settings.flags & ~flag)));
}

// Only the frames' origins count, as this joint leaves rotation free. It passes on m_Settings
// itself and not a copy, which is what lets the setters work without a rebuild.
btTypedConstraint* DistanceJointImpl::BuildConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameA,
                                                      const btTransform& frameB)
{
    return new DistanceConstraint(bodyA, bodyB, frameA.getOrigin(), frameB.getOrigin(), m_Settings);
}

D6Joint* CreateD6Joint(Physics& physics, RigidActor* actor0, const Transform& localFrame0, RigidActor* actor1,
                       const Transform& localFrame1)
{
    return CreateJoint<D6JointImpl, D6Joint>(physics, actor0, localFrame0, actor1, localFrame1, JointConcreteType::eD6,
                                             "VorlaPhys::D6JointCreate");
}

RevoluteJoint* CreateRevoluteJoint(Physics& physics, RigidActor* actor0, const Transform& localFrame0,
                                   RigidActor* actor1, const Transform& localFrame1)
{
    return CreateJoint<RevoluteJointImpl, RevoluteJoint>(physics, actor0, localFrame0, actor1, localFrame1,
                                                         JointConcreteType::eREVOLUTE,
                                                         "VorlaPhys::RevoluteJointCreate");
}

FixedJoint* CreateFixedJoint(Physics& physics, RigidActor* actor0, const Transform& localFrame0, RigidActor* actor1,
                             const Transform& localFrame1)
{
    return CreateJoint<FixedJointImpl, FixedJoint>(physics, actor0, localFrame0, actor1, localFrame1,
                                                   JointConcreteType::eFIXED, "VorlaPhys::FixedJointCreate");
}

DistanceJoint* CreateDistanceJoint(Physics& physics, RigidActor* actor0, const Transform& localFrame0,
                                   RigidActor* actor1, const Transform& localFrame1)
{
    return CreateJoint<DistanceJointImpl, DistanceJoint>(physics, actor0, localFrame0, actor1, localFrame1,
                                                         JointConcreteType::eDISTANCE,
                                                         "VorlaPhys::DistanceJointCreate");
}

// The member templates are defined in this source file, so their code has to be instantiated here
// for each interface; a new joint type needs its own line.
template class JointBase<D6Joint>;
template class JointBase<RevoluteJoint>;
template class JointBase<FixedJoint>;
template class JointBase<DistanceJoint>;
// Only the two joints built on the six-axis constraint need this one.
template class SixDofJointBase<D6Joint>;
template class SixDofJointBase<RevoluteJoint>;
} // namespace Detail
} // namespace VorlaPhys
