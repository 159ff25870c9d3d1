/*
 * Turns the stored settings of a configurable joint into a kit D6 joint, with three linear axes,
 * two swings and a twist. CreateJoint makes the kit joint once with default frames, ApplySettings
 * writes motions, limits, drives, targets and projection to it, and the base class then completes
 * the frames. Stored values may be out of range, so they are clamped in the fields first and
 * limited again on their way to the kit. With m_SwapBodies set, the two local frames are kept
 * exchanged, and code that refreshes them has to undo and redo that exchange. Transfer also reads
 * the former layout, in which each limit carried its own spring.
 */
#include "Runtime/Physics3D/Components/ConfigurableJoint.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Physics3D/Kit/VorlaPhysJoints.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace Vorla
{
namespace
{
// Files of version 1 store the limits differently and are converted in Transfer.
constexpr int32_t kConfigurableVersion = 2;

// Stored data may hold any bits: the kit gets finite values within its ranges only.
float FiniteOrZero(float value)
{
    // Infinity becomes 0 here as well, whereas NonNegative turns it into the largest finite value.
    return std::isfinite(value) ? value : 0.0f;
}

// NaN is caught first because std::clamp would pass it through, its comparisons all being false.
// Otherwise -5 gives 0 and infinity gives FLT_MAX, so an infinite force stays as strong as a float
// allows.
float NonNegative(float value)
{
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, FLT_MAX);
}

float Unit(float value)
{
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

// Leaves infinities in place for the clamps that follow to deal with.
float NotNaN(float value)
{
    return std::isnan(value) ? 0.0f : value;
}

// Any stored number other than 0 and 1 counts as free, so an unknown value releases the axis
// instead of locking it.
VorlaPhys::D6Motion::Enum KitMotion(int32_t motion)
{
    return motion == 0 ? VorlaPhys::D6Motion::eLOCKED
                       : (motion == 1 ? VorlaPhys::D6Motion::eLIMITED : VorlaPhys::D6Motion::eFREE);
}

// Bit 0 of the mode lets the spring through and bit 1 the damper: mode 1 with spring 50 and damper
// 5 gives 50 and 0. The force limit is passed in every mode, which has no effect while both are 0.
VorlaPhys::D6JointDrive KitDrive(const JointDrive& drive)
{
    return VorlaPhys::D6JointDrive((drive.mode & 1) != 0 ? NonNegative(drive.positionSpring) : 0.0f,
                                   (drive.mode & 2) != 0 ? NonNegative(drive.positionDamper) : 0.0f,
                                   NonNegative(drive.maximumForce));
}

// Works per component, so one bad value does not discard the others: (infinity, 2, NaN) becomes
// (0, 2, 0).
Vector3f FiniteVector(const Vector3f& v)
{
    return Vector3f(FiniteOrZero(v.x), FiniteOrZero(v.y), FiniteOrZero(v.z));
}

// Formerly each limit had its own spring and damper; now a pair shares one. The larger value wins,
// so springs of 10 and 30 give 30 for both. The contact distance is set to 0, as it has no
// counterpart in the old data.
void SplitFormerLimits(const SoftJointLimit_Vorla4& a, const SoftJointLimit_Vorla4& b, SoftJointLimitSpring& spring,
                       SoftJointLimit& first, SoftJointLimit& second)
{
    spring.spring = std::max(a.spring, b.spring);
    spring.damper = std::max(a.damper, b.damper);
    first = SoftJointLimit{a.limit, a.bounciness, 0.0f};
    second = SoftJointLimit{b.limit, b.bounciness, 0.0f};
}
} // namespace

ConfigurableJoint::ConfigurableJoint(MemLabelIdentifier label)
    : Joint(label)
{
    // No direction until Reset or loading supplies one; Reset's choice is (0, 1, 0).
    m_SecondaryAxis = Vector3f::zero;
}

// Leaves a joint that restricts and drives nothing through these settings: every axis is free and
// every drive is off. The fields are only stored here; they reach the kit with ApplySettings.
void ConfigurableJoint::Reset()
{
    Joint::Reset();
    m_XMotion = m_YMotion = m_ZMotion = kFree;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = kFree;
    m_LinearLimitSpring = m_AngularXLimitSpring = m_AngularYZLimitSpring = SoftJointLimitSpring();
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    // Mode 0 switches spring and damper off in KitDrive, while the force limit is the largest
    // float, so a drive enabled later is not held back by it.
    for (JointDrive* drive : {&m_XDrive, &m_YDrive, &m_ZDrive, &m_AngularYZDrive, &m_AngularXDrive, &m_SlerpDrive})
    {
        *drive = JointDrive{0, 0.0f, 0.0f, 3.4028235e38f};
    }
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
    m_RotationDriveMode = 0;
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f::zero;
    m_TargetRotation = Quaternionf::identity();
    m_SecondaryAxis = Vector3f(0, 1, 0);
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
}

// Brings the stored limits into range in place. Running it again changes nothing, so both
// CheckConsistency and ApplySettings can call it.
void ConfigurableJoint::ClampLimits()
{
    for (SoftJointLimit* limit :
         {&m_LinearLimit, &m_LowAngularXLimit, &m_HighAngularXLimit, &m_AngularYLimit, &m_AngularZLimit})
    {
        // NaN has to go first: it would pass std::max and std::clamp unharmed, or make the
        // comparison below meaningless.
        limit->limit = NotNaN(limit->limit);
        limit->bounciness = NotNaN(limit->bounciness);
        limit->contactDistance = NotNaN(limit->contactDistance);
    }
    // Has no upper bound here, so infinity stays stored; ApplySettings caps it for the kit.
    m_LinearLimit.limit = std::max(m_LinearLimit.limit, 0.0f);
    m_LowAngularXLimit.limit = std::clamp(m_LowAngularXLimit.limit, -180.0f, 180.0f);
    m_HighAngularXLimit.limit = std::clamp(m_HighAngularXLimit.limit, -180.0f, 180.0f);
    // A low of 90 with a high of 20 becomes 20 to 90. Only the angles change places; bounciness
    // and contact distance stay with their own limit.
    if (m_HighAngularXLimit.limit < m_LowAngularXLimit.limit)
    {
        std::swap(m_LowAngularXLimit.limit, m_HighAngularXLimit.limit);
    }
    m_AngularYLimit.limit = std::clamp(m_AngularYLimit.limit, 0.0f, 180.0f);
    m_AngularZLimit.limit = std::clamp(m_AngularZLimit.limit, 0.0f, 180.0f);
}

void ConfigurableJoint::CheckConsistency()
{
    Joint::CheckConsistency();
    ClampLimits();
}

// The cast is unchecked and relies on CreateJoint making nothing but D6 joints. Null passes
// through, so callers test for it.
VorlaPhys::D6Joint* ConfigurableJoint::KitD6() const
{
    return static_cast<VorlaPhys::D6Joint*>(GetKitJoint());
}

void ConfigurableJoint::ComputeWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    ComputeWorldFrameFrom(m_SecondaryAxis, m_ConfiguredInWorldSpace, anchor, axis, normal);
}

// Applying it twice restores the first state, which RefreshFrames depends on. The first pose is
// saved before it is overwritten. The kit joint must exist.
void ConfigurableJoint::ExchangeLocalPoses()
{
    VorlaPhys::Joint* joint = GetKitJoint();
    const VorlaPhys::Transform first = joint->getLocalPose(VorlaPhys::JointActorIndex::eACTOR0);
    joint->setLocalPose(VorlaPhys::JointActorIndex::eACTOR0, joint->getLocalPose(VorlaPhys::JointActorIndex::eACTOR1));
    joint->setLocalPose(VorlaPhys::JointActorIndex::eACTOR1, first);
}

// Can be called again on a finished joint: the kit joint is then kept and its settings are written
// anew.
void ConfigurableJoint::CreateJoint()
{
    const VorlaPhys::KitEntries* kit = VorlaPhys::GetKit();
    VorlaPhys::Physics* physics = GetPhysicsSDK();
    if (GetKitJoint() == nullptr && kit != nullptr && physics != nullptr)
    {
        // The own body is actor 0 and the connected one actor 1, whatever m_SwapBodies says;
        // swapping exchanges the frames only. The default transforms stand in until the frames are
        // computed.
        SetKitJoint(kit->D6JointCreate(*physics, OwnKitActor(), VorlaPhys::Transform(), ConnectedKitActor(),
                                       VorlaPhys::Transform()));
    }
    if (GetKitJoint() == nullptr)
    {
        return;
    }
    ApplySettings();
    // The frames are computed for the own body at index 0; swapped, they change places, and only
    // when just computed, so a repeated creation does not flip them back.
    if (FinishCreate(m_SwapBodies ? 1 : 0) && m_SwapBodies)
    {
        ExchangeLocalPoses();
    }
}

// The base class computes frames for the own body at index 0. With swapped bodies the frames are
// put back in that order, refreshed and exchanged again; otherwise a partial refresh would mix
// parts of the two frames.
void ConfigurableJoint::RefreshFrames(int32_t parts)
{
    if (GetKitJoint() == nullptr || !m_SwapBodies)
    {
        Joint::RefreshFrames(parts);
        return;
    }
    ExchangeLocalPoses();
    Joint::RefreshFrames(parts);
    ExchangeLocalPoses();
}

// The axis is stored in any case, but the frames are recomputed only for a live joint on an active
// game object. Only the rotations are asked for, since this axis turns the frame and does not move
// the anchor.
void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    GameObject* gameObject = GetGameObjectPtr();
    if (GetKitJoint() != nullptr && gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        RefreshFrames(kFrameRotations);
    }
}

// Writes the settings in an order that matters: the motions first as stored, then the limits,
// where a limited axis without any room is overwritten as locked. Writing the motions later would
// undo those locks.
void ConfigurableJoint::ApplySettings()
{
    VorlaPhys::D6Joint* d6 = KitD6();
    if (d6 == nullptr)
    {
        return;
    }
    ClampLimits();
    d6->setMotion(VorlaPhys::D6Axis::eX, KitMotion(m_XMotion));
    d6->setMotion(VorlaPhys::D6Axis::eY, KitMotion(m_YMotion));
    d6->setMotion(VorlaPhys::D6Axis::eZ, KitMotion(m_ZMotion));
    // The joint's X is the twist axis, and its Y and Z are the two swings.
    d6->setMotion(VorlaPhys::D6Axis::eSWING1, KitMotion(m_AngularYMotion));
    d6->setMotion(VorlaPhys::D6Axis::eSWING2, KitMotion(m_AngularZMotion));
    d6->setMotion(VorlaPhys::D6Axis::eTWIST, KitMotion(m_AngularXMotion));

    // A limited axis with a limit of 0 cannot move, so it is locked instead of being given an
    // empty range. Free axes stay free, and no linear limit is set.
    if (m_LinearLimit.limit == 0.0f)
    {
        const VorlaPhys::D6Axis::Enum axes[] = {VorlaPhys::D6Axis::eX, VorlaPhys::D6Axis::eY, VorlaPhys::D6Axis::eZ};
        const int32_t motions[] = {m_XMotion, m_YMotion, m_ZMotion};
        for (int32_t i = 0; i < 3; ++i)
        {
            if (motions[i] == kLimited)
            {
                d6->setMotion(axes[i], VorlaPhys::D6Motion::eLOCKED);
            }
        }
    }
    else
    {
        const float c = m_LinearLimit.contactDistance > 0.0f && std::isfinite(m_LinearLimit.contactDistance)
                            ? m_LinearLimit.contactDistance
                            : 0.01f;
        // ClampLimits lets an infinite limit through, so it is capped at half of FLT_MAX here.
        VorlaPhys::JointLinearLimit limit(std::min(m_LinearLimit.limit, FLT_MAX / 2), std::max(c, 0.2f));
        limit.restitution = Unit(m_LinearLimit.bounciness);
        limit.bounceThreshold = 0.0f;
        limit.stiffness = NonNegative(m_LinearLimitSpring.spring);
        limit.damping = NonNegative(m_LinearLimitSpring.damper);
        d6->setLinearLimit(limit);
    }

    // The cone is kept between 3 and 177 degrees: a limit of 1 acts as 3, and 180 as 177. The
    // fields keep the user's values.
    VorlaPhys::JointLimitCone cone(JointRadians(std::clamp(m_AngularYLimit.limit, 3.0f, 177.0f)),
                                   JointRadians(std::clamp(m_AngularZLimit.limit, 3.0f, 177.0f)));
    // One cone serves both swings, so it can have just one bounciness, which comes from the Y
    // limit.
    cone.restitution = Unit(m_AngularYLimit.bounciness);
    cone.bounceThreshold = 0.5f;
    cone.stiffness = NonNegative(m_AngularYZLimitSpring.spring);
    cone.damping = NonNegative(m_AngularYZLimitSpring.damper);
    const float coneContact = m_AngularYLimit.contactDistance > 0.0f && std::isfinite(m_AngularYLimit.contactDistance)
                                  ? JointRadians(m_AngularYLimit.contactDistance)
                                  : std::min(std::min(cone.yAngle, cone.zAngle) * 0.49f, 0.1f);
    cone.contactDistance = std::max(coneContact, 0.2f);
    d6->setSwingLimit(cone);
    // Tests the stored limit and not the cone, where 0 has already become 3 degrees. Each swing is
    // locked on its own, so the other can still use the cone.
    if (m_AngularYLimit.limit == 0.0f && m_AngularYMotion == kLimited)
    {
        d6->setMotion(VorlaPhys::D6Axis::eSWING1, VorlaPhys::D6Motion::eLOCKED);
    }
    if (m_AngularZLimit.limit == 0.0f && m_AngularZMotion == kLimited)
    {
        d6->setMotion(VorlaPhys::D6Axis::eSWING2, VorlaPhys::D6Motion::eLOCKED);
    }

    // Both bounds within the kit's range: limits beyond one edge meet there instead of reaching the
    // kit inverted, which it would refuse.
    const float low = m_LowAngularXLimit.limit, high = m_HighAngularXLimit.limit;
    // Stored bounds of -180 and 90 reach the kit as -177 and 90 degrees, in radians.
    VorlaPhys::JointAngularLimitPair twist(JointRadians(std::clamp(low, -177.0f, 177.0f)),
                                           JointRadians(std::clamp(high, -177.0f, 177.0f)));
    const float range = twist.upper - twist.lower;
    // The pair has a single bounciness, and the low limit provides it.
    twist.restitution = Unit(m_LowAngularXLimit.bounciness);
    twist.bounceThreshold = 0.5f;
    twist.stiffness = NonNegative(m_AngularXLimitSpring.spring);
    twist.damping = NonNegative(m_AngularXLimitSpring.damper);
    const float twistContact =
        m_LowAngularXLimit.contactDistance > 0.0f && std::isfinite(m_LowAngularXLimit.contactDistance)
            ? std::min(JointRadians(m_LowAngularXLimit.contactDistance), range)
            : std::min(range * 0.49f, 0.1f);
    twist.contactDistance = std::max(twistContact, 0.2f);
    d6->setTwistLimit(twist);
    // Bounds of 0 and 0, for example, leave no room to turn, so a limited twist is locked.
    if (low == high && m_AngularXMotion == kLimited)
    {
        d6->setMotion(VorlaPhys::D6Axis::eTWIST, VorlaPhys::D6Motion::eLOCKED);
    }

    d6->setDrive(VorlaPhys::D6Drive::eX, KitDrive(m_XDrive));
    d6->setDrive(VorlaPhys::D6Drive::eY, KitDrive(m_YDrive));
    d6->setDrive(VorlaPhys::D6Drive::eZ, KitDrive(m_ZDrive));
    // Any mode other than 0 turns the body with one slerp drive for all three angles. Mode 0 uses
    // separate drives, one for the twist about X and one for both swings.
    if (m_RotationDriveMode != 0)
    {
        d6->setDrive(VorlaPhys::D6Drive::eSLERP, KitDrive(m_SlerpDrive));
    }
    else
    {
        d6->setDrive(VorlaPhys::D6Drive::eTWIST, KitDrive(m_AngularXDrive));
        d6->setDrive(VorlaPhys::D6Drive::eSWING, KitDrive(m_AngularYZDrive));
    }

    // A stored rotation that is not a unit quaternion would be refused: it reaches the kit normalised.
    Quaternionf rotation = m_TargetRotation;
    // A stored (0, 0, 0, 2) has length 2 and becomes (0, 0, 0, 1). A length near zero, infinite or
    // NaN gives no usable direction, so identity takes its place.
    const float length = std::sqrt(Dot(rotation, rotation));
    rotation = std::isfinite(length) && length > 1e-6f
                   ? Quaternionf(rotation.x / length, rotation.y / length, rotation.z / length, rotation.w / length)
                   : Quaternionf::identity();
    d6->setDrivePosition(VorlaPhys::Transform(FiniteVector(m_TargetPosition), rotation));
    d6->setDriveVelocity(FiniteVector(m_TargetVelocity), FiniteVector(m_TargetAngularVelocity));

    // Negative, infinite and NaN tolerances become 0.
    auto tolerance = [](float value)
    {
        return std::isfinite(value) && value > 0.0f ? value : 0.0f;
    };
    d6->setProjectionLinearTolerance(tolerance(m_ProjectionDistance));
    d6->setProjectionAngularTolerance(tolerance(JointRadians(m_ProjectionAngle)));
    // The tolerances are written in every mode, but projection itself is on for mode 1 alone.
    d6->setConstraintFlag(VorlaPhys::ConstraintFlag::ePROJECTION, m_ProjectionMode == 1);
}

// One list of fields serves reading and writing, so both keep the same order. The version is
// declared before the test for old files further down.
template <class TransferT>
void ConfigurableJoint::Transfer(TransferT& transfer)
{
    Joint::Transfer(transfer);
    transfer.DeclareVersion(kConfigurableVersion);
    TransferHead(transfer, true, true);
    // None of these fields refers to another object, so remapping needs only the base, the head
    // and the tail.
    if constexpr (!std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
        transfer.Transfer(m_XMotion, "m_XMotion");
        transfer.Transfer(m_YMotion, "m_YMotion");
        transfer.Transfer(m_ZMotion, "m_ZMotion");
        transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
        transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
        transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
        bool former = false;
        // Only SafeReadTransfer is asked for the file's version; the other kinds always use the
        // present layout.
        if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
        {
            former = transfer.FileVersionEquals(1);
        }
        if (former)
        {
            // `former` is a run-time value, so without this second compile-time test the old reads
            // would be instantiated for every transfer kind.
            if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
            {
                // The old limits are stored under the same names as today's but with another type,
                // so they are read into temporaries and then split.
                SoftJointLimit_Vorla4 linear, low, high, y, z;
                transfer.Transfer(linear, "m_LinearLimit");
                transfer.Transfer(low, "m_LowAngularXLimit");
                transfer.Transfer(high, "m_HighAngularXLimit");
                transfer.Transfer(y, "m_AngularYLimit");
                transfer.Transfer(z, "m_AngularZLimit");
                // The linear limit had one spring to begin with, so nothing needs merging, unlike
                // the angular pairs below.
                m_LinearLimitSpring = SoftJointLimitSpring{linear.spring, linear.damper};
                m_LinearLimit = SoftJointLimit{linear.limit, linear.bounciness, 0.0f};
                SplitFormerLimits(low, high, m_AngularXLimitSpring, m_LowAngularXLimit, m_HighAngularXLimit);
                SplitFormerLimits(y, z, m_AngularYZLimitSpring, m_AngularYLimit, m_AngularZLimit);
            }
        }
        else
        {
            transfer.Transfer(m_LinearLimitSpring, "m_LinearLimitSpring");
            transfer.Transfer(m_LinearLimit, "m_LinearLimit");
            transfer.Transfer(m_AngularXLimitSpring, "m_AngularXLimitSpring");
            transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
            transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
            transfer.Transfer(m_AngularYZLimitSpring, "m_AngularYZLimitSpring");
            transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
            transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
        }
        transfer.Transfer(m_TargetPosition, "m_TargetPosition");
        transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
        transfer.Transfer(m_XDrive, "m_XDrive");
        transfer.Transfer(m_YDrive, "m_YDrive");
        transfer.Transfer(m_ZDrive, "m_ZDrive");
        transfer.Transfer(m_TargetRotation, "m_TargetRotation");
        transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
        transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
        transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
        transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
        transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
        transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
        transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
        transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
        transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
        transfer.Transfer(m_SwapBodies, "m_SwapBodies");
        // The two bools before this take a byte each, so the stream is brought back to alignment
        // before the tail.
        transfer.Align();
    }
    TransferTail(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(ConfigurableJoint)
} // namespace Vorla
