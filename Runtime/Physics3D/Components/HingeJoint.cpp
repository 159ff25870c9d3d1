/*
 * Drives a hinge through one of two kit joints: a revolute joint normally, or a D6 joint with all
 * axes but twist locked when the spring is on. CreateJoint picks the kind from m_UseSpring,
 * replaces a joint of the wrong kind and then runs the setters to send the stored settings. Each
 * setter stores its value first and then updates the kit joint if that has the kind it needs.
 * Motor and spring together have no kit form, so that pair releases the joint.
 */
#include "Runtime/Physics3D/Components/HingeJoint.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Physics3D/Kit/VorlaPhysJoints.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Vorla
{
namespace
{
// Stored data may hold any bits; the kit gets finite values only.
float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// A limit that is not a number counts as none; infinities clamp like any large angle.
float LimitAngle(float degrees)
{
    // The test for NaN comes first because std::clamp would pass NaN through. An infinite angle
    // becomes 177 or -177 degrees.
    return std::isnan(degrees) ? 0.0f : std::clamp(degrees, -177.0f, 177.0f);
}

float DriveStrength(float value)
{
    // Negative strengths become 0 and positive infinity becomes FLT_MAX, so the kit gets a finite
    // value that is not negative.
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, FLT_MAX);
}

VorlaPhys::RevoluteJoint* AsRevolute(VorlaPhys::Joint* joint)
{
    // The concrete type is tested before the cast because the same pointer may hold either kind of
    // joint. A null result means no joint or the other kind, and callers use it to choose their
    // branch.
    return joint != nullptr && joint->getConcreteType() == VorlaPhys::JointConcreteType::eREVOLUTE
               ? static_cast<VorlaPhys::RevoluteJoint*>(joint)
               : nullptr;
}

VorlaPhys::D6Joint* AsD6(VorlaPhys::Joint* joint)
{
    return joint != nullptr && joint->getConcreteType() == VorlaPhys::JointConcreteType::eD6
               ? static_cast<VorlaPhys::D6Joint*>(joint)
               : nullptr;
}
} // namespace

HingeJoint::HingeJoint(MemLabelIdentifier label)
    : Joint(label)
{
}

void HingeJoint::CheckConsistency()
{
    Joint::CheckConsistency();
    // Only the spring target is corrected in the stored data; limits and motor values are cleaned
    // on their way to the kit.
    m_Spring.targetPosition =
        std::isnan(m_Spring.targetPosition) ? 0.0f : std::clamp(m_Spring.targetPosition, -180.0f, 180.0f);
}

bool HingeJoint::KitJointMatchesSpring() const
{
    // Also false when there is no kit joint, so callers test for null first to tell a missing
    // joint from one of the wrong kind.
    return m_UseSpring ? AsD6(GetKitJoint()) != nullptr : AsRevolute(GetKitJoint()) != nullptr;
}

void HingeJoint::CreateJoint()
{
    // Returns before the setters and FinishCreate, as no kit joint is left for them to work on.
    if (m_UseMotor && m_UseSpring)
    {
        ReleaseJoint();
        return;
    }
    if (GetKitJoint() != nullptr && !KitJointMatchesSpring())
    {
        // A revolute joint cannot turn into a D6 joint or back, so the old one has to go before
        // the creation below, which runs only when there is none.
        ReleaseJoint();
    }
    const VorlaPhys::KitEntries* kit = VorlaPhys::GetKit();
    VorlaPhys::Physics* physics = GetPhysicsSDK();
    if (GetKitJoint() == nullptr && kit != nullptr && physics != nullptr)
    {
        if (m_UseSpring)
        {
            VorlaPhys::D6Joint* d6 = kit->D6JointCreate(*physics, OwnKitActor(), VorlaPhys::Transform(),
                                                        ConnectedKitActor(), VorlaPhys::Transform());
            // Creation may yield null; SetKitJoint then stores null and the setters below skip
            // their kit calls.
            if (d6 != nullptr)
            {
                for (VorlaPhys::D6Axis::Enum axis :
                     {VorlaPhys::D6Axis::eX, VorlaPhys::D6Axis::eY, VorlaPhys::D6Axis::eZ, VorlaPhys::D6Axis::eSWING1,
                      VorlaPhys::D6Axis::eSWING2})
                {
                    d6->setMotion(axis, VorlaPhys::D6Motion::eLOCKED);
                }
                d6->setMotion(VorlaPhys::D6Axis::eTWIST,
                              m_UseLimits ? VorlaPhys::D6Motion::eLIMITED : VorlaPhys::D6Motion::eFREE);
            }
            SetKitJoint(d6);
        }
        else
        {
            SetKitJoint(kit->RevoluteJointCreate(*physics, OwnKitActor(), VorlaPhys::Transform(), ConnectedKitActor(),
                                                 VorlaPhys::Transform()));
        }
    }
    // SetUseLimits must come before SetLimits: it makes the twist limited or free, and SetLimits
    // may then lock it for equal limits. The joint is missing or of the right kind by now, so
    // SetUseSpring does not call back into CreateJoint.
    SetUseLimits(m_UseLimits);
    SetLimits(m_Limits);
    SetUseMotor(m_UseMotor);
    SetMotor(m_Motor);
    SetUseSpring(m_UseSpring);
    SetSpring(m_Spring);
    FinishCreate(0);
}

void HingeJoint::SetUseLimits(bool use)
{
    m_UseLimits = use;
    if (VorlaPhys::D6Joint* d6 = AsD6(GetKitJoint()))
    {
        d6->setMotion(VorlaPhys::D6Axis::eTWIST, use ? VorlaPhys::D6Motion::eLIMITED : VorlaPhys::D6Motion::eFREE);
    }
    else if (VorlaPhys::RevoluteJoint* revolute = AsRevolute(GetKitJoint()))
    {
        revolute->setRevoluteJointFlag(VorlaPhys::RevoluteJointFlag::eLIMIT_ENABLED, use);
    }
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    m_Limits = limits;
    // With limits off the values are only stored.
    if (GetKitJoint() == nullptr || !m_UseLimits)
    {
        return;
    }
    const float lo = JointRadians(LimitAngle(limits.min));
    const float hi = JointRadians(LimitAngle(limits.max));
    // Lower above upper would be refused by the kit: out-of-order stored limits reach it ordered.
    const float range = std::fabs(hi - lo);
    // The kit's angle runs the other way, so both bounds change sign and swap places. Limits of
    // -30 and 60 degrees become -60 and 30, in radians, and so do 60 and -30.
    VorlaPhys::JointAngularLimitPair pair(-std::max(lo, hi), -std::min(lo, hi));
    pair.restitution = 0.0f;
    pair.stiffness = 0.0f;
    pair.damping = 0.0f;
    pair.bounceThreshold = 0.5f;
    const float contact = limits.contactDistance > 0.0f && std::isfinite(limits.contactDistance)
                              ? std::min(JointRadians(limits.contactDistance), range)
                              : std::min(range * 0.49f, 0.1f);
    pair.contactDistance = std::max(contact, 0.2f);
    if (VorlaPhys::D6Joint* d6 = AsD6(GetKitJoint()))
    {
        // Earlier equal limits may have left the twist locked, so it is set to limited again
        // before the new pair goes in.
        d6->setMotion(VorlaPhys::D6Axis::eTWIST, VorlaPhys::D6Motion::eLIMITED);
        d6->setTwistLimit(pair);
        // Equal limits leave no room to turn, so the twist is locked. The stored degrees are
        // compared, not the clamped ones: 178 and 180 both clamp to 177 but stay limited.
        if (limits.min == limits.max)
        {
            d6->setMotion(VorlaPhys::D6Axis::eTWIST, VorlaPhys::D6Motion::eLOCKED);
        }
    }
    else if (VorlaPhys::RevoluteJoint* revolute = AsRevolute(GetKitJoint()))
    {
        revolute->setLimit(pair);
    }
}

void HingeJoint::SetUseMotor(bool use)
{
    m_UseMotor = use;
    if (m_UseMotor && m_UseSpring)
    {
        ReleaseJoint();
    }
    else if (VorlaPhys::RevoluteJoint* revolute = AsRevolute(GetKitJoint()))
    {
        revolute->setRevoluteJointFlag(VorlaPhys::RevoluteJointFlag::eDRIVE_ENABLED, use);
    }
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    m_Motor = motor;
    // The motor exists only on the revolute joint, so with a D6 joint, or with the motor off, the
    // values are just stored.
    if (m_UseMotor && m_UseSpring)
    {
        ReleaseJoint();
    }
    else if (VorlaPhys::RevoluteJoint* revolute = AsRevolute(GetKitJoint()); revolute != nullptr && m_UseMotor)
    {
        // Stored in degrees per second, sent in radians: 90 becomes about 1.571.
        revolute->setDriveVelocity(JointRadians(Finite(motor.targetVelocity)));
        revolute->setDriveForceLimit(DriveStrength(motor.force));
        revolute->setRevoluteJointFlag(VorlaPhys::RevoluteJointFlag::eDRIVE_FREESPIN, motor.freeSpin != 0);
    }
}

void HingeJoint::SetUseSpring(bool use)
{
    m_UseSpring = use;
    if (m_UseMotor && m_UseSpring)
    {
        ReleaseJoint();
    }
    else if (GetKitJoint() != nullptr && !KitJointMatchesSpring())
    {
        CreateJoint();
    }
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    m_Spring = spring;
    if (m_UseMotor && m_UseSpring)
    {
        ReleaseJoint();
        return;
    }
    VorlaPhys::D6Joint* d6 = AsD6(GetKitJoint());
    if (d6 == nullptr || !m_UseSpring)
    {
        return;
    }
    d6->setDrive(VorlaPhys::D6Drive::eTWIST,
                 VorlaPhys::D6JointDrive(DriveStrength(spring.spring), DriveStrength(spring.damper), 3.4028235e38f));
    // A quaternion holds half the angle. A target of 90 degrees gives a half angle of 45, so x and
    // w are both about 0.707, a turn about the x axis, which is the twist axis.
    const float half = JointRadians(Finite(spring.targetPosition)) * 0.5f;
    d6->setDrivePosition(VorlaPhys::Transform(Vector3f::zero, Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half))));
}

template <class TransferT>
void HingeJoint::Transfer(TransferT& transfer)
{
    Joint::Transfer(transfer);
    TransferHead(transfer, true, true);
    // None of these settings refers to another object, so the remap pass skips them. Each bool is
    // followed by an alignment so that the structure after it starts on an aligned position; reads
    // and writes share this order.
    if constexpr (!std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.Transfer(m_UseSpring, "m_UseSpring");
        transfer.Align();
        transfer.Transfer(m_Spring, "m_Spring");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_Limits, "m_Limits");
    }
    TransferTail(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(HingeJoint)
} // namespace Vorla
