#pragma once

// The kit's joints over Bullet's constraints: the six-degree-of-freedom spring constraint for the
// D6 and revolute kinds, the fixed constraint, and a one-row distance constraint of our own. The
// physics object keeps every joint; a joint's constraint is in a scene's world while both its
// actors (or its one actor and the world) are in that scene and it is not broken.
#include "Platform/Physics/PhysObjects.h"
#include "Runtime/Physics3D/Kit/VorlaPhysJoints.h"

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

class btDiscreteDynamicsWorld;
class btGeneric6DofSpring2Constraint;

namespace VorlaPhys
{
namespace Detail
{
class SceneImpl;

class JointCore : public Constraint
{
public:
    JointCore(PhysicsImpl& physics, JointConcreteType::Enum type, ActorCore* actor0, const Transform& frame0,
              ActorCore* actor1, const Transform& frame1);
    virtual ~JointCore();
    JointCore(const JointCore&) = delete;
    JointCore& operator=(const JointCore&) = delete;

    virtual Joint& JointFace() = 0;

    void getForce(Vector3f& linear, Vector3f& angular) const override;

    ConstraintFlags getFlags() const override { return m_Flags; }

    void setFlags(ConstraintFlags flags) override;
    void setFlag(ConstraintFlag::Enum flag, bool value) override;
    void setBreakForce(float linear, float angular) override;

    void getBreakForce(float& linear, float& angular) const override
    {
        linear = m_BreakForce;
        angular = m_BreakTorque;
    }

    void setMinResponseThreshold(float threshold) override;

    float getMinResponseThreshold() const override { return m_MinResponseThreshold; }

    // The scene the joint works in: its actors' one scene, or null while they are in none or in two.
    SceneImpl* ActiveScene() const;
    // Puts the constraint into the scene's world or takes it out, as the joint's state asks.
    void SyncWithWorld();
    void RemoveFromWorld();
    // After a step: the feedback becomes the force read-out, and a force past the limits breaks
    // the joint. Answers true when it broke in this step.
    bool ReadFeedback();
    // An actor of the joint is freed: the joint keeps none in its place and holds nothing.
    void ForgetActor(const ActorCore& actor);

    bool Uses(const ActorCore& actor) const { return m_Actors[0] == &actor || m_Actors[1] == &actor; }

    bool InWorld(const btDiscreteDynamicsWorld* world) const { return m_World != nullptr && m_World == world; }

    bool IsBroken() const { return (m_Flags & ConstraintFlag::eBROKEN) != 0; }

    JointConcreteType::Enum m_Type;

protected:
    // Writes the kind's limits, drives and flags onto the constraint.
    virtual void ApplySettings() = 0;
    virtual btTypedConstraint* BuildConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameA,
                                               const btTransform& frameB) = 0;
    // The constraint anew after a change of actors or frames.
    void Rebuild();
    // A frame in its body's centre-of-mass space (the world's for none).
    btTransform BodyFrame(int index) const;
    // The frames' current world poses.
    btTransform WorldFrame(int index) const;
    btRigidBody& BodyOf(int index) const;
    bool CheckWritable(const char* call) const;
    void ReleaseJoint();
    void SetActorsCore(RigidActor* actor0, RigidActor* actor1);
    void SetLocalPoseCore(JointActorIndex::Enum index, const Transform& pose);

    PhysicsImpl& m_Physics;
    ActorCore* m_Actors[2];
    Transform m_Frames[2];
    float m_BreakForce = FLT_MAX;
    float m_BreakTorque = FLT_MAX;
    ConstraintFlags m_Flags = 0;
    float m_MinResponseThreshold = 0.0f;
    float m_ProjectionLinear = 1e10f;
    float m_ProjectionAngular = 3.1415927f;
    btTypedConstraint* m_Constraint = nullptr;
    // Stands for the world on the side without an actor.
    btRigidBody* m_WorldBody = nullptr;
    btJointFeedback m_Feedback;
    btDiscreteDynamicsWorld* m_World = nullptr;
    bool m_WorldCollides = false;
    // Set when an actor of the joint was freed: nothing is held until new actors are set.
    bool m_Orphaned = false;
    Vector3f m_Force = Vector3f::zero;
    Vector3f m_Torque = Vector3f::zero;
};

template <class FaceType>
class JointBase : public FaceType, public JointCore, public KitObject
{
public:
    JointBase(PhysicsImpl& physics, JointConcreteType::Enum type, ActorCore* actor0, const Transform& frame0,
              ActorCore* actor1, const Transform& frame1)
        : JointCore(physics, type, actor0, frame0, actor1, frame1)
    {
    }

    Joint& JointFace() override { return *this; }

    void release() override { ReleaseJoint(); }

    JointConcreteType::Enum getConcreteType() const override { return m_Type; }

    void setActors(RigidActor* actor0, RigidActor* actor1) override { SetActorsCore(actor0, actor1); }

    void getActors(RigidActor*& actor0, RigidActor*& actor1) const override
    {
        actor0 = m_Actors[0] != nullptr ? &m_Actors[0]->Face() : nullptr;
        actor1 = m_Actors[1] != nullptr ? &m_Actors[1]->Face() : nullptr;
    }

    void setLocalPose(JointActorIndex::Enum actor, const Transform& localPose) override
    {
        SetLocalPoseCore(actor, localPose);
    }

    Transform getLocalPose(JointActorIndex::Enum actor) const override { return m_Frames[actor]; }

    void setBreakForce(float force, float torque) override { JointCore::setBreakForce(force, torque); }

    void getBreakForce(float& force, float& torque) const override { JointCore::getBreakForce(force, torque); }

    void setConstraintFlags(ConstraintFlags flags) override { setFlags(flags); }

    void setConstraintFlag(ConstraintFlag::Enum flag, bool value) override { setFlag(flag, value); }

    ConstraintFlags getConstraintFlags() const override { return m_Flags; }

    Constraint* getConstraint() const override { return const_cast<JointBase*>(this); }

    Scene* getScene() const override;
};

// Both kinds over the six-degree-of-freedom spring constraint.
template <class FaceType>
class SixDofJointBase : public JointBase<FaceType>
{
public:
    using JointBase<FaceType>::JointBase;

protected:
    btTypedConstraint* BuildConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameA,
                                       const btTransform& frameB) override;
    btGeneric6DofSpring2Constraint* SixDof() const;
    // The second frame's rotation in the first as Bullet's x-y-z angles.
    btVector3 RelativeAngles() const;
};

class D6JointImpl final : public SixDofJointBase<D6Joint>
{
public:
    using SixDofJointBase::SixDofJointBase;

    void setMotion(D6Axis::Enum axis, D6Motion::Enum type) override;
    D6Motion::Enum getMotion(D6Axis::Enum axis) const override;
    float getTwist() const override;
    float getSwingYAngle() const override;
    float getSwingZAngle() const override;
    void setLinearLimit(const JointLinearLimit& limit) override;

    JointLinearLimit getLinearLimit() const override { return m_LinearLimit; }

    void setTwistLimit(const JointAngularLimitPair& limit) override;

    JointAngularLimitPair getTwistLimit() const override { return m_TwistLimit; }

    void setSwingLimit(const JointLimitCone& limit) override;

    JointLimitCone getSwingLimit() const override { return m_SwingLimit; }

    void setDrive(D6Drive::Enum index, const D6JointDrive& drive) override;
    D6JointDrive getDrive(D6Drive::Enum index) const override;
    void setDrivePosition(const Transform& pose) override;

    Transform getDrivePosition() const override { return m_DrivePose; }

    void setDriveVelocity(const Vector3f& linear, const Vector3f& angular) override;

    void getDriveVelocity(Vector3f& linear, Vector3f& angular) const override
    {
        linear = m_DriveLinearVelocity;
        angular = m_DriveAngularVelocity;
    }

    void setProjectionLinearTolerance(float tolerance) override;

    float getProjectionLinearTolerance() const override { return m_ProjectionLinear; }

    void setProjectionAngularTolerance(float tolerance) override;

    float getProjectionAngularTolerance() const override { return m_ProjectionAngular; }

protected:
    void ApplySettings() override;

private:
    D6Motion::Enum m_Motions[D6Axis::eCOUNT] = {D6Motion::eLOCKED, D6Motion::eLOCKED, D6Motion::eLOCKED,
                                                D6Motion::eLOCKED, D6Motion::eLOCKED, D6Motion::eLOCKED};
    JointLinearLimit m_LinearLimit;
    JointAngularLimitPair m_TwistLimit;
    JointLimitCone m_SwingLimit;
    D6JointDrive m_Drives[D6Drive::eCOUNT];
    Transform m_DrivePose;
    Vector3f m_DriveLinearVelocity = Vector3f::zero;
    Vector3f m_DriveAngularVelocity = Vector3f::zero;
};

class RevoluteJointImpl final : public SixDofJointBase<RevoluteJoint>
{
public:
    using SixDofJointBase::SixDofJointBase;

    float getAngle() const override;
    float getVelocity() const override;
    void setLimit(const JointAngularLimitPair& limits) override;

    JointAngularLimitPair getLimit() const override { return m_Limit; }

    void setDriveVelocity(float velocity) override;

    float getDriveVelocity() const override { return m_DriveVelocity; }

    void setDriveForceLimit(float limit) override;

    float getDriveForceLimit() const override { return m_DriveForceLimit; }

    void setRevoluteJointFlags(RevoluteJointFlags flags) override;
    void setRevoluteJointFlag(RevoluteJointFlag::Enum flag, bool value) override;

    RevoluteJointFlags getRevoluteJointFlags() const override { return m_RevoluteFlags; }

    void setProjectionLinearTolerance(float tolerance) override;

    float getProjectionLinearTolerance() const override { return m_ProjectionLinear; }

    void setProjectionAngularTolerance(float tolerance) override;

    float getProjectionAngularTolerance() const override { return m_ProjectionAngular; }

protected:
    void ApplySettings() override;

private:
    JointAngularLimitPair m_Limit;
    float m_DriveVelocity = 0.0f;
    float m_DriveForceLimit = FLT_MAX;
    RevoluteJointFlags m_RevoluteFlags = 0;
};

class FixedJointImpl final : public JointBase<FixedJoint>
{
public:
    using JointBase::JointBase;

    void setProjectionLinearTolerance(float tolerance) override;

    float getProjectionLinearTolerance() const override { return m_ProjectionLinear; }

    void setProjectionAngularTolerance(float tolerance) override;

    float getProjectionAngularTolerance() const override { return m_ProjectionAngular; }

protected:
    void ApplySettings() override {}

    btTypedConstraint* BuildConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameA,
                                       const btTransform& frameB) override;
};

class DistanceJointImpl final : public JointBase<DistanceJoint>
{
public:
    using JointBase::JointBase;

    float getDistance() const override;
    void setMinDistance(float distance) override;

    float getMinDistance() const override { return m_Settings.minimum; }

    void setMaxDistance(float distance) override;

    float getMaxDistance() const override { return m_Settings.maximum; }

    void setTolerance(float tolerance) override;

    float getTolerance() const override { return m_Settings.tolerance; }

    void setStiffness(float stiffness) override;

    float getStiffness() const override { return m_Settings.stiffness; }

    void setDamping(float damping) override;

    float getDamping() const override { return m_Settings.damping; }

    void setDistanceJointFlags(DistanceJointFlags flags) override;
    void setDistanceJointFlag(DistanceJointFlag::Enum flag, bool value) override;

    DistanceJointFlags getDistanceJointFlags() const override { return m_Settings.flags; }

    struct Settings
    {
        float minimum = 0.0f;
        float maximum = 0.0f;
        float tolerance = 0.025f;
        float stiffness = 0.0f;
        float damping = 0.0f;
        DistanceJointFlags flags = DistanceJointFlag::eMAX_DISTANCE_ENABLED;
    };

protected:
    void ApplySettings() override {}

    btTypedConstraint* BuildConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameA,
                                       const btTransform& frameB) override;

private:
    bool CheckFinite(float value, bool positive, const char* call) const;

    // Read by the constraint at every step.
    Settings m_Settings;
};

// The joints' entries of the kit table.
D6Joint* CreateD6Joint(Physics& physics, RigidActor* actor0, const Transform& localFrame0, RigidActor* actor1,
                       const Transform& localFrame1);
RevoluteJoint* CreateRevoluteJoint(Physics& physics, RigidActor* actor0, const Transform& localFrame0,
                                   RigidActor* actor1, const Transform& localFrame1);
FixedJoint* CreateFixedJoint(Physics& physics, RigidActor* actor0, const Transform& localFrame0, RigidActor* actor1,
                             const Transform& localFrame1);
DistanceJoint* CreateDistanceJoint(Physics& physics, RigidActor* actor0, const Transform& localFrame0,
                                   RigidActor* actor1, const Transform& localFrame1);
// Whether InitExtensions has opened the joints for this physics object.
bool ExtensionsOpen(const Physics& physics);
// Whether InitVehicleSDK has opened the vehicles for the live physics object.
bool VehiclesOpen();
} // namespace Detail
} // namespace VorlaPhys
