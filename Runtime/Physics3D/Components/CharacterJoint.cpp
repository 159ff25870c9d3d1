/*
 * Drives a six-axis kit joint as a limited ball joint: the linear axes are locked, the twist and
 * both swings are limited. The setters store a value in its field, bring limits into range and
 * push that part to the kit joint if there is one. CreateJoint replays the fields through the same
 * setters, so values set before and after creation take one path. A limit or spring push reads the
 * kit's current record, changes its own part and writes it back, because limits and springs share
 * a record. Angles are stored in degrees and sent in radians.
 */
#include "Runtime/Physics3D/Components/CharacterJoint.h"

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
// Version 1 data kept a spring inside each limit record; Transfer still reads that form.
constexpr int32_t kVersion = 2;

// A positive, finite stored distance is in degrees and wins over the automatic one; 0, a negative
// number, a NaN or an infinity selects the automatic one, which is already in radians.
float KitContactDistance(float stored, float automatic)
{
    const float c = stored > 0.0f && std::isfinite(stored) ? JointRadians(stored) : automatic;
    return std::max(c, 0.2f);
}

// Stored data may hold any bits: a limit that is not a number is none, so no NaN reaches the kit.
void FiniteLimit(SoftJointLimit& limit)
{
    // Infinities are left alone here: the angle clamps, KitRestitution and KitContactDistance deal
    // with them.
    for (float* value : {&limit.limit, &limit.bounciness, &limit.contactDistance})
    {
        if (std::isnan(*value))
        {
            *value = 0.0f;
        }
    }
}

// The kit takes restitution in [0, 1] and finite, non-negative springs; stored data may hold more.
float KitRestitution(float bounciness)
{
    // NaN is tested first because std::clamp hands it back unchanged; 1.5 becomes 1 and -0.2
    // becomes 0.
    return std::isnan(bounciness) ? 0.0f : std::clamp(bounciness, 0.0f, 1.0f);
}

float KitSpring(float value)
{
    // An infinite spring goes out as FLT_MAX, the largest finite float.
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, FLT_MAX);
}

float KitTolerance(float value)
{
    // Unlike in KitSpring, an infinity becomes 0 here, just as a negative number or a NaN does.
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

// An old limit record split into the new limit and its group's spring.
void SplitOldLimits(const SoftJointLimit_Vorla4& a, const SoftJointLimit_Vorla4& b, SoftJointLimitSpring& spring,
                    SoftJointLimit& first, SoftJointLimit& second)
{
    // Both limits of a group now share one spring, so the larger value of each part wins on its
    // own: springs 10 and 25 with dampers 4 and 1 give 25 and 4.
    spring.spring = std::max(a.spring, b.spring);
    spring.damper = std::max(a.damper, b.damper);
    // No contact distance is taken from the old record; the 0 makes KitContactDistance pick the
    // automatic one.
    first = SoftJointLimit{a.limit, a.bounciness, 0.0f};
    second = SoftJointLimit{b.limit, b.bounciness, 0.0f};
}
} // namespace

CharacterJoint::CharacterJoint(MemLabelIdentifier label)
    : Joint(label)
{
}

void CharacterJoint::Reset()
{
    Joint::Reset();
    m_TwistLimitSpring = SoftJointLimitSpring();
    m_LowTwistLimit = SoftJointLimit{-20.0f, 0.0f, 0.0f};
    m_HighTwistLimit = SoftJointLimit{70.0f, 0.0f, 0.0f};
    m_SwingLimitSpring = SoftJointLimitSpring();
    m_Swing1Limit = SoftJointLimit{40.0f, 0.0f, 0.0f};
    m_Swing2Limit = SoftJointLimit{40.0f, 0.0f, 0.0f};
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
}

// Leaves an ordered pair within a half turn either way: low 50 and high 10 become low 10 and high
// 50. Only the angles trade places; bounciness and contact distance stay with their side. NaNs
// must go before the clamps, which would let them through.
bool CharacterJoint::ClampTwistLimits()
{
    FiniteLimit(m_LowTwistLimit);
    FiniteLimit(m_HighTwistLimit);
    m_LowTwistLimit.limit = std::clamp(m_LowTwistLimit.limit, -180.0f, 180.0f);
    m_HighTwistLimit.limit = std::clamp(m_HighTwistLimit.limit, -180.0f, 180.0f);
    if (m_HighTwistLimit.limit < m_LowTwistLimit.limit)
    {
        std::swap(m_LowTwistLimit.limit, m_HighTwistLimit.limit);
        return true;
    }
    return false;
}

void CharacterJoint::ClampSwingLimits()
{
    FiniteLimit(m_Swing1Limit);
    FiniteLimit(m_Swing2Limit);
    // A swing limit has no negative side: -30 becomes 0, which ApplySwingLimit turns into a locked
    // axis.
    m_Swing1Limit.limit = std::clamp(m_Swing1Limit.limit, 0.0f, 180.0f);
    m_Swing2Limit.limit = std::clamp(m_Swing2Limit.limit, 0.0f, 180.0f);
}

void CharacterJoint::CheckConsistency()
{
    Joint::CheckConsistency();
    // The two clamps mend the fields only; they push nothing to the kit.
    ClampTwistLimits();
    ClampSwingLimits();
}

VorlaPhys::D6Joint* CharacterJoint::KitD6() const
{
    // The downcast relies on CreateJoint storing a D6 joint here. Without a joint the result is
    // null, which the callers test for.
    return static_cast<VorlaPhys::D6Joint*>(GetKitJoint());
}

void CharacterJoint::ComputeWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    ComputeWorldFrameFrom(m_SwingAxis, false, anchor, axis, normal);
}

void CharacterJoint::CreateJoint()
{
    const VorlaPhys::KitEntries* kit = VorlaPhys::GetKit();
    VorlaPhys::Physics* physics = GetPhysicsSDK();
    // A second call keeps the existing kit joint and only configures it again.
    if (GetKitJoint() == nullptr && kit != nullptr && physics != nullptr)
    {
        SetKitJoint(kit->D6JointCreate(*physics, OwnKitActor(), VorlaPhys::Transform(), ConnectedKitActor(),
                                       VorlaPhys::Transform()));
    }
    VorlaPhys::D6Joint* d6 = KitD6();
    if (d6 == nullptr)
    {
        return;
    }
    for (VorlaPhys::D6Axis::Enum axis : {VorlaPhys::D6Axis::eX, VorlaPhys::D6Axis::eY, VorlaPhys::D6Axis::eZ})
    {
        d6->setMotion(axis, VorlaPhys::D6Motion::eLOCKED);
    }
    // The angular axes are opened before the setters run, since a setter may lock one again for a
    // zero swing or equal twist bounds; run later, this loop would undo that.
    for (VorlaPhys::D6Axis::Enum axis :
         {VorlaPhys::D6Axis::eTWIST, VorlaPhys::D6Axis::eSWING1, VorlaPhys::D6Axis::eSWING2})
    {
        d6->setMotion(axis, VorlaPhys::D6Motion::eLIMITED);
    }
    ApplyProjection();
    // After the low push the kit's upper bound may still be a former one; the high push completes
    // the pair and decides anew whether the twist is locked.
    SetLowTwistLimit(m_LowTwistLimit);
    SetHighTwistLimit(m_HighTwistLimit);
    SetSwing1Limit(m_Swing1Limit);
    SetSwing2Limit(m_Swing2Limit);
    SetTwistLimitSpring(m_TwistLimitSpring);
    SetSwingLimitSpring(m_SwingLimitSpring);
    FinishCreate(0);
}

// Sends all three projection values together, so each setter can call it whichever one changed.
// Tolerances that are not positive and finite go out as 0.
void CharacterJoint::ApplyProjection()
{
    VorlaPhys::D6Joint* d6 = KitD6();
    if (d6 == nullptr)
    {
        return;
    }
    d6->setProjectionLinearTolerance(KitTolerance(m_ProjectionDistance));
    d6->setProjectionAngularTolerance(KitTolerance(JointRadians(m_ProjectionAngle)));
    d6->setConstraintFlag(VorlaPhys::ConstraintFlag::ePROJECTION, m_EnableProjection);
}

void CharacterJoint::SetEnableProjection(bool enable)
{
    m_EnableProjection = enable;
    ApplyProjection();
}

void CharacterJoint::SetProjectionDistance(float distance)
{
    m_ProjectionDistance = distance;
    ApplyProjection();
}

void CharacterJoint::SetProjectionAngle(float angle)
{
    m_ProjectionAngle = angle;
    ApplyProjection();
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    GameObject* gameObject = GetGameObjectPtr();
    // Without a kit joint, or on an inactive object, the axis is only stored.
    if (GetKitJoint() != nullptr && gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        SetupFrames(kFrameRotations);
    }
}

void CharacterJoint::ApplyTwistLimit(bool low)
{
    VorlaPhys::D6Joint* d6 = KitD6();
    if (d6 == nullptr)
    {
        return;
    }
    const SoftJointLimit& stored = low ? m_LowTwistLimit : m_HighTwistLimit;
    VorlaPhys::JointAngularLimitPair limit = d6->getTwistLimit();
    limit.restitution = KitRestitution(stored.bounciness);
    if (low)
    {
        // The kit's bound stops 3 degrees short of a half turn while the field keeps the full
        // value: -180 is sent as -177, -20 as it is.
        limit.lower = stored.limit > -177.0f ? JointRadians(stored.limit) : JointRadians(-177.0f);
    }
    else
    {
        limit.upper = stored.limit < 177.0f ? JointRadians(stored.limit) : JointRadians(177.0f);
    }
    limit.contactDistance =
        KitContactDistance(stored.contactDistance, std::min((limit.upper - limit.lower) * 0.49f, 0.1f));
    d6->setMotion(VorlaPhys::D6Axis::eTWIST, VorlaPhys::D6Motion::eLIMITED);
    d6->setTwistLimit(limit);
    // Equal bounds leave no room to twist, so the axis is locked. The limited motion set just
    // above reopens an axis that an earlier call had locked.
    if (limit.upper == limit.lower)
    {
        d6->setMotion(VorlaPhys::D6Axis::eTWIST, VorlaPhys::D6Motion::eLOCKED);
    }
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    m_LowTwistLimit = limit;
    // A low limit set above the high one exchanges the two, so the kit gets both bounds anew.
    if (ClampTwistLimits())
    {
        ApplyTwistLimit(false);
    }
    ApplyTwistLimit(true);
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    m_HighTwistLimit = limit;
    if (ClampTwistLimits())
    {
        ApplyTwistLimit(true);
    }
    ApplyTwistLimit(false);
}

void CharacterJoint::ApplySwingLimit(bool first)
{
    VorlaPhys::D6Joint* d6 = KitD6();
    if (d6 == nullptr)
    {
        return;
    }
    const SoftJointLimit& stored = first ? m_Swing1Limit : m_Swing2Limit;
    VorlaPhys::JointLimitCone cone = d6->getSwingLimit();
    cone.restitution = KitRestitution(stored.bounciness);
    // The cone holds both swing angles and only one is replaced here. A stored 180 is sent as 177,
    // and a stored 0 as 3, with the axis then locked below.
    const float angle = JointRadians(std::clamp(stored.limit, 3.0f, 177.0f));
    (first ? cone.yAngle : cone.zAngle) = angle;
    cone.contactDistance =
        KitContactDistance(stored.contactDistance, std::min(std::min(cone.yAngle, cone.zAngle) * 0.49f, 0.1f));
    const VorlaPhys::D6Axis::Enum axis = first ? VorlaPhys::D6Axis::eSWING1 : VorlaPhys::D6Axis::eSWING2;
    d6->setMotion(axis, VorlaPhys::D6Motion::eLIMITED);
    d6->setSwingLimit(cone);
    // The exact comparison works because ClampSwingLimits has already turned negatives and NaNs
    // into 0.
    if (stored.limit == 0.0f)
    {
        d6->setMotion(axis, VorlaPhys::D6Motion::eLOCKED);
    }
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    m_Swing1Limit = limit;
    ClampSwingLimits();
    ApplySwingLimit(true);
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    m_Swing2Limit = limit;
    ClampSwingLimits();
    ApplySwingLimit(false);
}

void CharacterJoint::SetTwistLimitSpring(const SoftJointLimitSpring& spring)
{
    // With a NaN as its first argument std::max returns the NaN, so it stays in the field;
    // KitSpring then sends it as 0.
    m_TwistLimitSpring = SoftJointLimitSpring{std::max(spring.spring, 0.0f), std::max(spring.damper, 0.0f)};
    VorlaPhys::D6Joint* d6 = KitD6();
    if (d6 == nullptr)
    {
        return;
    }
    VorlaPhys::JointAngularLimitPair limit = d6->getTwistLimit();
    limit.stiffness = KitSpring(m_TwistLimitSpring.spring);
    limit.damping = KitSpring(m_TwistLimitSpring.damper);
    limit.contactDistance =
        KitContactDistance(m_LowTwistLimit.contactDistance, std::min((limit.upper - limit.lower) * 0.49f, 0.1f));
    d6->setTwistLimit(limit);
}

void CharacterJoint::SetSwingLimitSpring(const SoftJointLimitSpring& spring)
{
    m_SwingLimitSpring = SoftJointLimitSpring{std::max(spring.spring, 0.0f), std::max(spring.damper, 0.0f)};
    VorlaPhys::D6Joint* d6 = KitD6();
    if (d6 == nullptr)
    {
        return;
    }
    VorlaPhys::JointLimitCone cone = d6->getSwingLimit();
    cone.stiffness = KitSpring(m_SwingLimitSpring.spring);
    cone.damping = KitSpring(m_SwingLimitSpring.damper);
    d6->setSwingLimit(cone);
}

template <class TransferT>
void CharacterJoint::Transfer(TransferT& transfer)
{
    Joint::Transfer(transfer);
    transfer.DeclareVersion(kVersion);
    TransferHead(transfer, true, true);
    // The remap pass skips these fields: they are plain values and hold no object references.
    if constexpr (!std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.Transfer(m_SwingAxis, "m_SwingAxis");
        bool oldForm = false;
        // Only the SafeReadTransfer instantiation asks for the file's version; the others use the
        // current layout.
        if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
        {
            oldForm = transfer.FileVersionEquals(1);
        }
        if (oldForm)
        {
            if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
            {
                SoftJointLimit_Vorla4 low, high, swing1, swing2;
                transfer.Transfer(low, "m_LowTwistLimit");
                transfer.Transfer(high, "m_HighTwistLimit");
                transfer.Transfer(swing1, "m_Swing1Limit");
                transfer.Transfer(swing2, "m_Swing2Limit");
                SplitOldLimits(low, high, m_TwistLimitSpring, m_LowTwistLimit, m_HighTwistLimit);
                SplitOldLimits(swing1, swing2, m_SwingLimitSpring, m_Swing1Limit, m_Swing2Limit);
            }
        }
        else
        {
            transfer.Transfer(m_TwistLimitSpring, "m_TwistLimitSpring");
            transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
            transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
            transfer.Transfer(m_SwingLimitSpring, "m_SwingLimitSpring");
            transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
            transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
        }
        transfer.Transfer(m_EnableProjection, "m_EnableProjection");
        transfer.Align();
        transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
        transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    }
    TransferTail(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(CharacterJoint)
} // namespace Vorla
