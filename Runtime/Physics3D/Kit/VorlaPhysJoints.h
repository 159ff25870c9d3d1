#pragma once

// The kit's joints: two rigid actors (either may be none, the world) held together through a
// local frame on each. Every joint carries break limits; a joint whose constraint applied more
// than them in a step is broken, holds nothing any more and is reported once to its scene's
// event callback inside the next fetchResults. Angles are in radians.
#include "Runtime/Physics3D/Kit/VorlaPhys.h"

#include <cfloat>

namespace VorlaPhys
{
using ConstraintFlags = uint16_t;

struct ConstraintFlag
{
    enum Enum : uint16_t
    {
        eBROKEN = 1,
        ePROJECT_TO_ACTOR0 = 2,
        ePROJECT_TO_ACTOR1 = 4,
        ePROJECTION = 6,
        eCOLLISION_ENABLED = 8,
        eVISUALIZATION = 32,
        eDISABLE_PREPROCESSING = 512,
    };
};

struct JointActorIndex
{
    enum Enum
    {
        eACTOR0 = 0,
        eACTOR1 = 1,
    };
};

// The joint kinds as ConstraintInfo::type names them.
struct JointConcreteType
{
    enum Enum : uint32_t
    {
        eSPHERICAL = 0,
        eREVOLUTE = 1,
        ePRISMATIC = 2,
        eFIXED = 3,
        eDISTANCE = 4,
        eD6 = 5,
    };
};

// What the solver sees of a joint.
class Constraint
{
public:
    // The force and the torque (about the first frame's origin) the constraint applied to the
    // first actor in the last step; zero once broken.
    virtual void getForce(Vector3f& linear, Vector3f& angular) const = 0;
    virtual ConstraintFlags getFlags() const = 0;
    virtual void setFlags(ConstraintFlags flags) = 0;
    virtual void setFlag(ConstraintFlag::Enum flag, bool value) = 0;
    virtual void setBreakForce(float linear, float angular) = 0;
    virtual void getBreakForce(float& linear, float& angular) const = 0;
    virtual void setMinResponseThreshold(float threshold) = 0;
    virtual float getMinResponseThreshold() const = 0;

protected:
    ~Constraint() = default;
};

class Joint
{
public:
    virtual void release() = 0;
    virtual JointConcreteType::Enum getConcreteType() const = 0;
    // Rebinding keeps the local frames.
    virtual void setActors(RigidActor* actor0, RigidActor* actor1) = 0;
    virtual void getActors(RigidActor*& actor0, RigidActor*& actor1) const = 0;
    virtual void setLocalPose(JointActorIndex::Enum actor, const Transform& localPose) = 0;
    virtual Transform getLocalPose(JointActorIndex::Enum actor) const = 0;
    // FLT_MAX for either never breaks.
    virtual void setBreakForce(float force, float torque) = 0;
    virtual void getBreakForce(float& force, float& torque) const = 0;
    virtual void setConstraintFlags(ConstraintFlags flags) = 0;
    virtual void setConstraintFlag(ConstraintFlag::Enum flag, bool value) = 0;
    virtual ConstraintFlags getConstraintFlags() const = 0;
    virtual Constraint* getConstraint() const = 0;
    virtual Scene* getScene() const = 0;

    void* userData = nullptr;

protected:
    ~Joint() = default;
};

struct JointLimitParameters
{
    float restitution = 0.0f;
    float bounceThreshold = 0.0f;
    // Zero stiffness is a hard limit.
    float stiffness = 0.0f;
    float damping = 0.0f;
    float contactDistance = 0.0f;
};

// The linear limit: every limited linear axis stays within `value` of the first frame's origin.
struct JointLinearLimit : JointLimitParameters
{
    explicit JointLinearLimit(float extent = FLT_MAX / 2, float distance = 0.01f)
        : value(extent)
    {
        contactDistance = distance;
    }

    float value;
};

struct JointAngularLimitPair : JointLimitParameters
{
    JointAngularLimitPair(float lowerLimit = -3.1415927f / 2, float upperLimit = 3.1415927f / 2, float distance = 0.1f)
        : upper(upperLimit)
        , lower(lowerLimit)
    {
        contactDistance = distance;
    }

    float upper;
    float lower;
};

struct JointLimitCone : JointLimitParameters
{
    JointLimitCone(float yLimitAngle = 3.1415927f / 2, float zLimitAngle = 3.1415927f / 2, float distance = 0.1f)
        : yAngle(yLimitAngle)
        , zAngle(zLimitAngle)
    {
        contactDistance = distance;
    }

    float yAngle;
    float zAngle;
};

struct D6Axis
{
    enum Enum
    {
        eX = 0,
        eY = 1,
        eZ = 2,
        eTWIST = 3,
        eSWING1 = 4,
        eSWING2 = 5,
        eCOUNT = 6,
    };
};

struct D6Motion
{
    enum Enum
    {
        eLOCKED = 0,
        eLIMITED = 1,
        eFREE = 2,
    };
};

struct D6Drive
{
    enum Enum
    {
        eX = 0,
        eY = 1,
        eZ = 2,
        eSWING = 3,
        eTWIST = 4,
        eSLERP = 5,
        eCOUNT = 6,
    };
};

using D6JointDriveFlags = uint32_t;

struct D6JointDriveFlag
{
    enum Enum : uint32_t
    {
        // The force limit is an acceleration limit rather than a force limit.
        eACCELERATION = 1,
    };
};

// force = stiffness × (target − position) + damping × (target velocity − velocity), at most forceLimit.
struct D6JointDrive
{
    D6JointDrive() = default;

    D6JointDrive(float driveStiffness, float driveDamping, float driveForceLimit, bool isAcceleration = false)
        : stiffness(driveStiffness)
        , damping(driveDamping)
        , forceLimit(driveForceLimit)
        , flags(isAcceleration ? D6JointDriveFlags(D6JointDriveFlag::eACCELERATION) : D6JointDriveFlags(0))
    {
    }

    float stiffness = 0.0f;
    float damping = 0.0f;
    float forceLimit = FLT_MAX;
    D6JointDriveFlags flags = 0;
};

// Six axes of the first frame, each locked, limited or free; all locked when made. Twist turns
// about x, swing 1 about y, swing 2 about z.
class D6Joint : public Joint
{
public:
    virtual void setMotion(D6Axis::Enum axis, D6Motion::Enum type) = 0;
    virtual D6Motion::Enum getMotion(D6Axis::Enum axis) const = 0;
    virtual float getTwist() const = 0;
    virtual float getSwingYAngle() const = 0;
    virtual float getSwingZAngle() const = 0;
    virtual void setLinearLimit(const JointLinearLimit& limit) = 0;
    virtual JointLinearLimit getLinearLimit() const = 0;
    virtual void setTwistLimit(const JointAngularLimitPair& limit) = 0;
    virtual JointAngularLimitPair getTwistLimit() const = 0;
    virtual void setSwingLimit(const JointLimitCone& limit) = 0;
    virtual JointLimitCone getSwingLimit() const = 0;
    virtual void setDrive(D6Drive::Enum index, const D6JointDrive& drive) = 0;
    virtual D6JointDrive getDrive(D6Drive::Enum index) const = 0;
    // The second frame's pose in the first frame that the drives pull towards.
    virtual void setDrivePosition(const Transform& pose) = 0;
    virtual Transform getDrivePosition() const = 0;
    virtual void setDriveVelocity(const Vector3f& linear, const Vector3f& angular) = 0;
    virtual void getDriveVelocity(Vector3f& linear, Vector3f& angular) const = 0;
    virtual void setProjectionLinearTolerance(float tolerance) = 0;
    virtual float getProjectionLinearTolerance() const = 0;
    virtual void setProjectionAngularTolerance(float tolerance) = 0;
    virtual float getProjectionAngularTolerance() const = 0;

protected:
    ~D6Joint() = default;
};

using RevoluteJointFlags = uint16_t;

struct RevoluteJointFlag
{
    enum Enum : uint16_t
    {
        eLIMIT_ENABLED = 1,
        eDRIVE_ENABLED = 2,
        // The drive only speeds the joint up, it never brakes it.
        eDRIVE_FREESPIN = 4,
    };
};

// Turns about the first frame's x axis.
class RevoluteJoint : public Joint
{
public:
    virtual float getAngle() const = 0;
    virtual float getVelocity() const = 0;
    virtual void setLimit(const JointAngularLimitPair& limits) = 0;
    virtual JointAngularLimitPair getLimit() const = 0;
    virtual void setDriveVelocity(float velocity) = 0;
    virtual float getDriveVelocity() const = 0;
    virtual void setDriveForceLimit(float limit) = 0;
    virtual float getDriveForceLimit() const = 0;
    virtual void setRevoluteJointFlags(RevoluteJointFlags flags) = 0;
    virtual void setRevoluteJointFlag(RevoluteJointFlag::Enum flag, bool value) = 0;
    virtual RevoluteJointFlags getRevoluteJointFlags() const = 0;
    virtual void setProjectionLinearTolerance(float tolerance) = 0;
    virtual float getProjectionLinearTolerance() const = 0;
    virtual void setProjectionAngularTolerance(float tolerance) = 0;
    virtual float getProjectionAngularTolerance() const = 0;

protected:
    ~RevoluteJoint() = default;
};

class FixedJoint : public Joint
{
public:
    virtual void setProjectionLinearTolerance(float tolerance) = 0;
    virtual float getProjectionLinearTolerance() const = 0;
    virtual void setProjectionAngularTolerance(float tolerance) = 0;
    virtual float getProjectionAngularTolerance() const = 0;

protected:
    ~FixedJoint() = default;
};

using DistanceJointFlags = uint16_t;

struct DistanceJointFlag
{
    enum Enum : uint16_t
    {
        eMAX_DISTANCE_ENABLED = 2,
        eMIN_DISTANCE_ENABLED = 4,
        eSPRING_ENABLED = 8,
    };
};

// Keeps the distance between the two frames' origins within [minimum, maximum] when the flags
// ask for it; with the spring flag the bounds pull with stiffness and damping instead of holding.
// A distance counts as outside only when it passes a bound by more than the tolerance.
class DistanceJoint : public Joint
{
public:
    virtual float getDistance() const = 0;
    virtual void setMinDistance(float distance) = 0;
    virtual float getMinDistance() const = 0;
    virtual void setMaxDistance(float distance) = 0;
    virtual float getMaxDistance() const = 0;
    virtual void setTolerance(float tolerance) = 0;
    virtual float getTolerance() const = 0;
    virtual void setStiffness(float stiffness) = 0;
    virtual float getStiffness() const = 0;
    virtual void setDamping(float damping) = 0;
    virtual float getDamping() const = 0;
    virtual void setDistanceJointFlags(DistanceJointFlags flags) = 0;
    virtual void setDistanceJointFlag(DistanceJointFlag::Enum flag, bool value) = 0;
    virtual DistanceJointFlags getDistanceJointFlags() const = 0;

protected:
    ~DistanceJoint() = default;
};
} // namespace VorlaPhys
