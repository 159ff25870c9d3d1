// The five joint kinds: their records, repairs and library definitions. The library's distance and
// wheel joints take a stiffness and a damping where the stored settings give a frequency and a
// damping ratio; b2LinearStiffness converts them over the two bodies' masses.
#include "Runtime/Physics2D/Joints2D.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>
#include <utility>

namespace
{
// Bound for repaired speeds, forces, distances, frequencies, angles and limits. As std::clamp maps
// an infinity to the nearer bound, a value that went through the repair is finite.
constexpr float kLargestJointValue = 1000000.0f;
// Floor for the stored distance of the distance and spring joints: a loaded 0 or negative distance
// becomes 0.005.
constexpr float kShortestDistance = 0.005f;

// A NaN takes the field's default: it would reach the library otherwise.
float RepairedJointValue(float value, float fallback, float low, float high)
{
    // The NaN test has to come first, because std::clamp compares and would hand a NaN straight
    // back. Other values move to the nearer bound: a damping ratio of 1.5 in the range 0 to 1
    // becomes 1.
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

// Shared by the hinge, slider and wheel. The speed may have either sign, since the sign gives the
// direction; the force is a magnitude that the library applies as plus or minus that much, so its
// lower bound is 0.
void RepairMotor(JointMotor2D& motor)
{
    // A default-constructed motor supplies the fallbacks, so a NaN force turns into 10000 and a
    // NaN speed into 0. A change to the defaults in the struct carries over to this repair.
    const JointMotor2D defaults;
    motor.motorSpeed =
        RepairedJointValue(motor.motorSpeed, defaults.motorSpeed, -kLargestJointValue, kLargestJointValue);
    motor.maximumMotorForce =
        RepairedJointValue(motor.maximumMotorForce, defaults.maximumMotorForce, 0.0f, kLargestJointValue);
}

// Works on the caller's copies or on a definition, so the stored settings keep the order they were
// given in. The library expects lower <= upper when limits are set on a joint.
void OrderLimits(float& lower, float& upper)
{
    if (lower > upper)
    {
        std::swap(lower, upper);
    }
}

// The library reads translation limits closer together than twice its slop as "hold the
// translation at 0"; spread that far apart about their middle they hold it at the limit.
void SpreadTranslationLimits(float& lower, float& upper)
{
    // Expects ordered limits. An inverted pair gives a negative difference and would collapse to a
    // narrow band about its middle: 5 and 1 would turn into roughly 3 and 3. Callers therefore run
    // OrderLimits first.
    if (upper - lower >= 2.0f * b2_linearSlop)
    {
        return;
    }
    // With a slop of 0.005, the limits 3 and 3 become 2.995 and 3.005.
    const float middle = 0.5f * (lower + upper);
    lower = middle - b2_linearSlop;
    upper = middle + b2_linearSlop;
    // Far from 0 the slop is below the float step.
    while (upper - lower < 2.0f * b2_linearSlop)
    {
        // Near 1000000 neighbouring floats lie 0.0625 apart, so adding or subtracting 0.005 rounds
        // back to the middle. Stepping each side to the next float gives a gap of about 0.125
        // there after one pass, which ends the loop.
        lower = std::nextafter(lower, -FLT_MAX);
        upper = std::nextafter(upper, FLT_MAX);
    }
}

// The saved angle when a rebuild keeps it, else the bodies' present relative angle.
float ReferenceAngle(const SavedReferenceAngle& saved, const b2Body& own, const b2Body& connected)
{
    // The difference is taken as connected minus own because the own body is the joint's body A.
    // With the own body at 0.5 rad and the connected one at 0.75, the reference is 0.25 and the
    // joint starts out reading an angle of 0.
    return saved.saved ? saved.angle : connected.GetAngle() - own.GetAngle();
}

// The library's soft constraint takes 1 / (h (d + h k)) for the step h, the damping d and the
// stiffness k. A spring weak enough for that product to underflow makes the factor infinite and the
// joint's impulses NaN (0 x infinity), which reach both bodies, even the static ground body that
// every joint without a connected body shares. Below this product at the shortest fixed step the
// time manager allows, the spring moves nothing within a step and is left out.
constexpr float kShortestFixedStep = 0.0001f;
// Far above the smallest normal float (about 1e-38), so the reciprocal of a product that passes
// the test, at most 1e30, is still finite.
constexpr float kSmallestSpringCompliance = 1e-30f;

// Turns a frequency and damping ratio into the library's stiffness and damping for the spring and
// wheel joints. Both bodies must exist, as their masses enter the result. For a body of mass 1 on
// a static one at 1 Hz and ratio 0, the stiffness is (2 pi)^2, about 39.5, and the damping 0; the
// product tested below is then about 3.9e-7 and the spring stays.
void LinearSpring(float& stiffness, float& damping, float frequency, float dampingRatio, const b2Body* own,
                  const b2Body* connected)
{
    b2LinearStiffness(stiffness, damping, frequency, dampingRatio, own, connected);
    const float h = kShortestFixedStep;
    // Written as a negated >= so that a NaN product also takes this branch; a plain < would let it
    // through.
    if (!(h * (damping + h * stiffness) >= kSmallestSpringCompliance))
    {
        // Both go to 0 together: the library leaves its spring out when the stiffness is 0, and a
        // leftover damping would describe half a spring.
        stiffness = 0.0f;
        damping = 0.0f;
    }
}

// Called just before a joint is destroyed. A reset wins even over a live joint, and the next build
// then measures the angle afresh. With neither a reset nor a live joint the record stays as it is,
// so destroying twice in a row does not lose the saved angle.
void KeepReferenceAngle(SavedReferenceAngle& saved, bool reset, float liveAngle, bool live)
{
    if (reset)
    {
        saved.saved = false;
    }
    else if (live)
    {
        // Takes the angle the joint was built with, not the bodies' present one. A hinge that has
        // swung 30 degrees thus keeps its limits where they were after a rebuild.
        saved.angle = liveAngle;
        saved.saved = true;
    }
}
} // namespace

// The six transfers of a kind; the checked read puts everything back when the record is corrupt.
#define VORLA_IMPLEMENT_JOINT2D_TRANSFERS(Class)                                                                       \
    void Class::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)                                                    \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::Transfer_BinaryRead(BinaryReadTransfer& transfer)                                                      \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::Transfer_Remap(RemapTransfer& transfer)                                                                \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::Transfer_TypeTree(TypeTreeTransfer& transfer)                                                          \
    {                                                                                                                  \
        transfer.BeginField(CommonName::Base(), GetClassName(), this, 0);                                              \
        Transfer(transfer);                                                                                            \
        transfer.EndField();                                                                                           \
    }                                                                                                                  \
    void Class::Transfer_SwappedRead(SwappedReadTransfer& transfer)                                                    \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::Transfer_SafeRead(SafeReadTransfer& transfer)                                                          \
    {                                                                                                                  \
        const Snapshot before = TakeSnapshot();                                                                        \
        const Settings settings = m_Settings;                                                                          \
        transfer.TransferRoot(*this, GetClassName());                                                                  \
        if (transfer.IsCorrupt())                                                                                      \
        {                                                                                                              \
            RestoreSnapshot(before);                                                                                   \
            m_Settings = settings;                                                                                     \
        }                                                                                                              \
    }

// Shared records

template <class TransferT>
void JointMotor2D::Transfer(TransferT& transfer)
{
    // One body serves reading and writing, so the order of these calls is the order of the fields
    // in the record. Moving one changes the stored layout; the same holds for the other Transfer
    // templates here.
    transfer.Transfer(motorSpeed, "m_MotorSpeed");
    transfer.Transfer(maximumMotorForce, "m_MaximumMotorForce");
}

template <class TransferT>
void JointAngleLimits2D::Transfer(TransferT& transfer)
{
    transfer.Transfer(lowerAngle, "m_LowerAngle");
    transfer.Transfer(upperAngle, "m_UpperAngle");
}

template <class TransferT>
void JointTranslationLimits2D::Transfer(TransferT& transfer)
{
    transfer.Transfer(lowerTranslation, "m_LowerTranslation");
    transfer.Transfer(upperTranslation, "m_UpperTranslation");
}

// Version 2 ends with the angle in degrees. A version 1 record holds an axis vector in its place,
// which the safe read converts while loading, so the rest of the code sees only the angle.
template <class TransferT>
void JointSuspension2D::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(2);
    transfer.Transfer(dampingRatio, "m_DampingRatio");
    transfer.Transfer(frequency, "m_Frequency");
    // Only the safe read is asked for the record's version; for the other transfer types this
    // block is not compiled and they go straight on to the angle.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        if (transfer.FileVersionAtMost(1))
        {
            // A missing axis counts as (0, 0), which gives the angle 0.
            Vector2f axis(0.0f, 0.0f);
            transfer.Transfer(axis, "m_LocalAxis");
            if (!std::isfinite(axis.x) || !std::isfinite(axis.y))
            {
                // An infinite or NaN axis has no usable direction, so the angle takes the struct's
                // default, straight up.
                angle = 90.0f;
            }
            else
            {
                // Radians to a fraction of a turn to degrees: the axis (0, 1) gives pi / 2, then
                // 0.25, then 90. The axis need not have unit length, since atan2 uses only its
                // direction. Results lie between -180 and 180.
                angle = std::atan2(axis.y, axis.x) * 0.5f / 3.1415927f * 360.0f;
            }
            // Leaves before the read of m_Angle, which a version 1 record does not hold.
            return;
        }
    }
    transfer.Transfer(angle, "m_Angle");
}

// DistanceJoint2D

template <class TransferT>
void DistanceJoint2D::Settings::Transfer(TransferT& transfer)
{
    transfer.Transfer(distance, "m_Distance");
    transfer.Transfer(maxDistanceOnly, "m_MaxDistanceOnly");
    // Pads the record after the bool, so that what follows starts aligned. Reading and writing
    // both pass through here and must pad at the same places.
    transfer.Align();
}

DistanceJoint2D::DistanceJoint2D(MemLabelIdentifier label)
    : AnchoredJoint2D(label)
{
}

template <class TransferT>
void DistanceJoint2D::Transfer(TransferT& transfer)
{
    // The base's fields come first in the record, then those of the kind. The other kinds keep the
    // same order.
    AnchoredJoint2D::Transfer(transfer);
    m_Settings.Transfer(transfer);
}

// The macro relies on a nested type Settings and a member m_Settings that can be copied, and on
// the snapshot from the anchored base. Together these cover what a record can change, so a corrupt
// one leaves the component with its earlier values.
VORLA_IMPLEMENT_JOINT2D_TRANSFERS(DistanceJoint2D)

void DistanceJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Settings = Settings();
}

// A NaN distance becomes 1, the default, and anything below 0.005 is raised to it. The length
// handed over by CreateJoint is then positive after a load.
void DistanceJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Settings.distance =
        RepairedJointValue(m_Settings.distance, Settings().distance, kShortestDistance, kLargestJointValue);
}

// Rigid: a distance joint whose limits are both the distance. Max-distance-only: the lower limit is
// 0 (the library raises it to its slop) and the upper one the distance, without a spring.
void DistanceJoint2D::CreateJoint()
{
    if (!CanBuildJoint())
    {
        return;
    }
    // This kind looks up no bodies itself: it needs neither their masses nor their angles, and
    // CreateJointFromDefinition fills them in.
    b2DistanceJointDef definition;
    if (!GetScaledAnchors(definition.localAnchorA, definition.localAnchorB))
    {
        // Leaving before CreateJointFromDefinition means GetJoint gives no new joint for these
        // anchors.
        return;
    }
    definition.length = m_Settings.distance;
    // For a distance of 3 the limits are 3 and 3 when rigid, and 0 and 3 when only the maximum
    // counts.
    definition.minLength = m_Settings.maxDistanceOnly ? 0.0f : m_Settings.distance;
    definition.maxLength = m_Settings.distance;
    definition.stiffness = 0.0f;
    definition.damping = 0.0f;
    CreateJointFromDefinition(definition);
}

// HingeJoint2D

template <class TransferT>
void HingeJoint2D::Settings::Transfer(TransferT& transfer)
{
    transfer.Transfer(useMotor, "m_UseMotor");
    // Each bool is followed by its own padding, because a group of floats comes after it.
    transfer.Align();
    transfer.Transfer(motor, "m_Motor");
    transfer.Transfer(useLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(angleLimits, "m_AngleLimits");
}

HingeJoint2D::HingeJoint2D(MemLabelIdentifier label)
    : AnchoredJoint2D(label)
{
}

template <class TransferT>
void HingeJoint2D::Transfer(TransferT& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    m_Settings.Transfer(transfer);
}

// The saved reference angle is not part of the record, so neither the transfers nor the rollback
// touch it.
VORLA_IMPLEMENT_JOINT2D_TRANSFERS(HingeJoint2D)

void HingeJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Settings = Settings();
}

// Repairs each limit on its own and leaves an inverted pair inverted; CreateJoint orders the copy
// it gives the library. A NaN upper limit becomes 359, a NaN lower one 0.
void HingeJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    RepairMotor(m_Settings.motor);
    const JointAngleLimits2D defaults;
    JointAngleLimits2D& limits = m_Settings.angleLimits;
    limits.lowerAngle =
        RepairedJointValue(limits.lowerAngle, defaults.lowerAngle, -kLargestJointValue, kLargestJointValue);
    limits.upperAngle =
        RepairedJointValue(limits.upperAngle, defaults.upperAngle, -kLargestJointValue, kLargestJointValue);
}

void HingeJoint2D::CreateJoint()
{
    if (!CanBuildJoint())
    {
        return;
    }
    b2Body* own = GetOwnBody();
    b2Body* connected = GetConnectedBody();
    // ReferenceAngle below dereferences both bodies, so they are checked here. The own one is
    // missing when the game object has no rigid body.
    if (own == nullptr || connected == nullptr)
    {
        return;
    }
    b2RevoluteJointDef definition;
    if (!GetScaledAnchors(definition.localAnchorA, definition.localAnchorB))
    {
        return;
    }
    definition.enableMotor = m_Settings.useMotor;
    // Degrees to radians per second: a stored 180 becomes about 3.14. The torque on the next line
    // contains no angle and is passed on as it is.
    definition.motorSpeed = m_Settings.motor.motorSpeed * kPhysics2DDegreesToRadians;
    definition.maxMotorTorque = m_Settings.motor.maximumMotorForce;
    definition.enableLimit = m_Settings.useLimits;
    // Inverted limits reach the library in order; the stored ones stay as they are.
    definition.lowerAngle = m_Settings.angleLimits.lowerAngle * kPhysics2DDegreesToRadians;
    definition.upperAngle = m_Settings.angleLimits.upperAngle * kPhysics2DDegreesToRadians;
    // Limits of 90 and -90 degrees reach the library as about -1.57 and 1.57.
    OrderLimits(definition.lowerAngle, definition.upperAngle);
    // The library measures the joint angle, and so both limits, from this reference. Keeping it
    // across a rebuild keeps the allowed range in place even if the bodies have turned since.
    definition.referenceAngle = ReferenceAngle(m_ReferenceAngle, *own, *connected);
    CreateJointFromDefinition(definition);
}

// The angle has to be read before the base call, which destroys the library joint that holds it.
void HingeJoint2D::DestroyJoint(bool resetReferenceAngle)
{
    // The cast holds because CreateJoint of this class builds revolute joints only. It leaves a
    // null pointer null, which the next call tests.
    const auto* joint = static_cast<const b2RevoluteJoint*>(GetJoint());
    // The 0 is a placeholder for the case without a joint; KeepReferenceAngle ignores it when the
    // last argument is false.
    KeepReferenceAngle(m_ReferenceAngle, resetReferenceAngle, joint != nullptr ? joint->GetReferenceAngle() : 0.0f,
                       joint != nullptr);
    AnchoredJoint2D::DestroyJoint(resetReferenceAngle);
}

// SliderJoint2D

template <class TransferT>
void SliderJoint2D::Settings::Transfer(TransferT& transfer)
{
    transfer.Transfer(angle, "m_Angle");
    transfer.Transfer(useMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(motor, "m_Motor");
    transfer.Transfer(useLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(translationLimits, "m_TranslationLimits");
}

SliderJoint2D::SliderJoint2D(MemLabelIdentifier label)
    : AnchoredJoint2D(label)
{
}

template <class TransferT>
void SliderJoint2D::Transfer(TransferT& transfer)
{
    // Version 2 measures the angle from the x axis, and the check after the fields compares the
    // record against it.
    transfer.DeclareVersion(2);
    AnchoredJoint2D::Transfer(transfer);
    m_Settings.Transfer(transfer);
    // Records of version 1 measured the angle from the body's y axis.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        if (transfer.FileVersionAtMost(1))
        {
            // The field must have been read already, since this adjusts the loaded value: a stored
            // 0, along y, becomes 90, and 30 becomes 120. It runs before CheckConsistency could
            // bound the angle, as that works on the loaded settings.
            m_Settings.angle += 90.0f;
        }
    }
}

VORLA_IMPLEMENT_JOINT2D_TRANSFERS(SliderJoint2D)

void SliderJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Settings = Settings();
}

void SliderJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Settings.angle = RepairedJointValue(m_Settings.angle, Settings().angle, -kLargestJointValue, kLargestJointValue);
    RepairMotor(m_Settings.motor);
    JointTranslationLimits2D& limits = m_Settings.translationLimits;
    limits.lowerTranslation =
        RepairedJointValue(limits.lowerTranslation, 0.0f, -kLargestJointValue, kLargestJointValue);
    limits.upperTranslation =
        RepairedJointValue(limits.upperTranslation, 0.0f, -kLargestJointValue, kLargestJointValue);
    // Runs after both limits are free of NaN. An inverted pair is changed in the stored settings
    // here, unlike the hinge's: lower 5 and upper 2 become 5 and 5, which CreateJoint then spreads
    // by the slop to hold the body at 5.
    limits.upperTranslation = std::max(limits.upperTranslation, limits.lowerTranslation);
}

void SliderJoint2D::CreateJoint()
{
    if (!CanBuildJoint())
    {
        return;
    }
    b2Body* own = GetOwnBody();
    b2Body* connected = GetConnectedBody();
    // Both bodies are dereferenced for the reference angle further down.
    if (own == nullptr || connected == nullptr)
    {
        return;
    }
    b2PrismaticJointDef definition;
    if (!GetScaledAnchors(definition.localAnchorA, definition.localAnchorB))
    {
        return;
    }
    // The axis is in the own body's frame and is not scaled.
    const float angle = m_Settings.angle * kPhysics2DDegreesToRadians;
    // A unit vector: 0 degrees is the own body's x axis and 90 its y axis. The axis turns with
    // that body.
    definition.localAxisA.Set(std::cos(angle), std::sin(angle));
    definition.enableLimit = m_Settings.useLimits;
    definition.lowerTranslation = m_Settings.translationLimits.lowerTranslation;
    definition.upperTranslation = m_Settings.translationLimits.upperTranslation;
    // SetSettings stores what it is given, so limits set after a load can still be inverted here.
    // Ordering has to come before the spreading, which assumes it.
    OrderLimits(definition.lowerTranslation, definition.upperTranslation);
    SpreadTranslationLimits(definition.lowerTranslation, definition.upperTranslation);
    definition.enableMotor = m_Settings.useMotor;
    definition.maxMotorForce = m_Settings.motor.maximumMotorForce;
    // Degrees to radians as for the hinge, although this motor drives a translation: stored
    // sliders are tuned to it.
    definition.motorSpeed = m_Settings.motor.motorSpeed * kPhysics2DDegreesToRadians;
    // A slider holds the bodies at this relative angle, so a rebuild that took the present one
    // would make any small turn permanent.
    definition.referenceAngle = ReferenceAngle(m_ReferenceAngle, *own, *connected);
    CreateJointFromDefinition(definition);
}

// Saves the angle while the library joint still exists; the base call then destroys it.
void SliderJoint2D::DestroyJoint(bool resetReferenceAngle)
{
    // CreateJoint of this class builds prismatic joints only, which makes the cast valid; null
    // stays null.
    const auto* joint = static_cast<const b2PrismaticJoint*>(GetJoint());
    KeepReferenceAngle(m_ReferenceAngle, resetReferenceAngle, joint != nullptr ? joint->GetReferenceAngle() : 0.0f,
                       joint != nullptr);
    AnchoredJoint2D::DestroyJoint(resetReferenceAngle);
}

// Measures where the anchors stand relative to the axis, then gives the live joint limits for one
// step. The stored settings are only read, so each call starts again from the true limits and not
// from the widened ones of the step before.
void SliderJoint2D::PrepareLimitsForStep()
{
    auto* joint = static_cast<b2PrismaticJoint*>(GetJoint());
    // Without a joint there is nothing to set, and with limits turned off in the settings the
    // joint's limit state is left as it is.
    if (joint == nullptr || !m_Settings.useLimits)
    {
        return;
    }
    const b2Body& own = *joint->GetBodyA();
    // The vector from the own body's anchor to the connected one's, in world space. Body A is the
    // own body, as in CreateJoint.
    const b2Vec2 offset =
        joint->GetBodyB()->GetWorldPoint(joint->GetLocalAnchorB()) - own.GetWorldPoint(joint->GetLocalAnchorA());
    // The axis is stored in the own body's frame and must be turned into world space to match the
    // offset.
    const b2Vec2 axis = own.GetWorldVector(joint->GetLocalAxisA());
    const float translation = b2Dot(axis, offset);
    // With a unit axis the cross product is the anchors' distance from the axis line, and the dot
    // product above is the travel along it. For the axis (1, 0) and the offset (5, 0.1) the
    // translation is 5 and the distance 0.1. A NaN makes the comparison false, which turns the
    // limit off below.
    const bool onAxis = std::fabs(b2Cross(axis, offset)) <= b2_maxLinearCorrection;
    float lower = m_Settings.translationLimits.lowerTranslation;
    float upper = m_Settings.translationLimits.upperTranslation;
    // The same two steps as in CreateJoint, so the pair agrees with what a rebuild would hand
    // over.
    OrderLimits(lower, upper);
    SpreadTranslationLimits(lower, upper);
    if (onAxis && std::isfinite(translation))
    {
        if (translation < lower - b2_maxLinearCorrection)
        {
            // With a lower limit of 0, a translation of -5 and a maximum correction of 0.2, the
            // limit for this step is -4.8. As the body moves up the limit follows, until the
            // stored one is within reach and is used unchanged. The moved limit lies below the
            // stored one, so the pair stays in order.
            lower = translation + b2_maxLinearCorrection;
        }
        else if (translation > upper + b2_maxLinearCorrection)
        {
            // The mirror case: an upper limit of 2 with a translation of 5 gives 4.8 for this
            // step.
            upper = translation - b2_maxLinearCorrection;
        }
        // The library wakes the bodies and clears the limit impulses only when the values differ,
        // so handing over the same pair each step lets a resting slider sleep.
        joint->SetLimits(lower, upper);
    }
    // Comes after SetLimits, so a limit that is switched back on starts with this step's values.
    // Off the axis the limit is off, and it returns in the first step that finds the anchors near
    // the axis again.
    joint->EnableLimit(onAxis);
}

void PrepareSliderLimitsForStep(b2World& world)
{
    // The list holds the world's joints of all types, so each is tested before it is treated as a
    // slider.
    for (b2Joint* joint = world.GetJointList(); joint != nullptr; joint = joint->GetNext())
    {
        // Only the slider kind builds prismatic joints.
        auto* owner = reinterpret_cast<Joint2D*>(joint->GetUserData().pointer);
        // The type test is what makes the downcast below valid, because the user data says only
        // that the owner is a Joint2D. A joint without an owner is skipped.
        if (joint->GetType() == e_prismaticJoint && owner != nullptr)
        {
            static_cast<SliderJoint2D*>(owner)->PrepareLimitsForStep();
        }
    }
}

// SpringJoint2D

template <class TransferT>
void SpringJoint2D::Settings::Transfer(TransferT& transfer)
{
    transfer.Transfer(distance, "m_Distance");
    transfer.Transfer(dampingRatio, "m_DampingRatio");
    transfer.Transfer(frequency, "m_Frequency");
}

SpringJoint2D::SpringJoint2D(MemLabelIdentifier label)
    : AnchoredJoint2D(label)
{
}

template <class TransferT>
void SpringJoint2D::Transfer(TransferT& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    m_Settings.Transfer(transfer);
}

VORLA_IMPLEMENT_JOINT2D_TRANSFERS(SpringJoint2D)

void SpringJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Settings = Settings();
}

// A negative frequency becomes 0, which CreateJoint reads as a rigid joint and not as a weak
// spring. The damping ratio ends between 0, undamped, and 1, critically damped.
void SpringJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    const Settings defaults;
    m_Settings.distance =
        RepairedJointValue(m_Settings.distance, defaults.distance, kShortestDistance, kLargestJointValue);
    m_Settings.dampingRatio = RepairedJointValue(m_Settings.dampingRatio, defaults.dampingRatio, 0.0f, 1.0f);
    m_Settings.frequency = RepairedJointValue(m_Settings.frequency, defaults.frequency, 0.0f, kLargestJointValue);
}

// A spring is a distance joint of the rest length with open limits and a stiffness; at frequency 0
// it holds the distance rigidly.
void SpringJoint2D::CreateJoint()
{
    if (!CanBuildJoint())
    {
        return;
    }
    b2Body* own = GetOwnBody();
    b2Body* connected = GetConnectedBody();
    // The spring conversion reads both bodies' masses, so neither may be missing.
    if (own == nullptr || connected == nullptr)
    {
        return;
    }
    b2DistanceJointDef definition;
    if (!GetScaledAnchors(definition.localAnchorA, definition.localAnchorB))
    {
        return;
    }
    definition.length = m_Settings.distance;
    // Frequency 0 would give a stiffness of 0, and with open limits such a joint would hold
    // nothing; it therefore takes the other branch.
    if (m_Settings.frequency > 0.0f)
    {
        definition.minLength = 0.0f;
        // Open limits leave the spring as the only thing acting on the length. Limits equal to the
        // distance would make the joint rigid and the spring without effect.
        definition.maxLength = FLT_MAX;
        LinearSpring(definition.stiffness, definition.damping, m_Settings.frequency, m_Settings.dampingRatio, own,
                     connected);
    }
    else
    {
        // Equal limits make the library hold the length exactly, as the rigid DistanceJoint2D
        // does, so no stiffness is needed.
        definition.minLength = m_Settings.distance;
        definition.maxLength = m_Settings.distance;
        definition.stiffness = 0.0f;
        definition.damping = 0.0f;
    }
    CreateJointFromDefinition(definition);
}

// WheelJoint2D

template <class TransferT>
void WheelJoint2D::Settings::Transfer(TransferT& transfer)
{
    transfer.Transfer(suspension, "m_Suspension");
    transfer.Transfer(useMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(motor, "m_Motor");
}

WheelJoint2D::WheelJoint2D(MemLabelIdentifier label)
    : AnchoredJoint2D(label)
{
}

template <class TransferT>
void WheelJoint2D::Transfer(TransferT& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    m_Settings.Transfer(transfer);
}

VORLA_IMPLEMENT_JOINT2D_TRANSFERS(WheelJoint2D)

void WheelJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Settings = Settings();
}

// A NaN suspension angle becomes 90, the own body's y axis. A frequency of 0 is kept, and the
// build then leaves the wheel without a spring along its axis.
void WheelJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    const JointSuspension2D defaults;
    JointSuspension2D& suspension = m_Settings.suspension;
    suspension.dampingRatio = RepairedJointValue(suspension.dampingRatio, defaults.dampingRatio, 0.0f, 1.0f);
    suspension.frequency = RepairedJointValue(suspension.frequency, defaults.frequency, 0.0f, kLargestJointValue);
    suspension.angle = RepairedJointValue(suspension.angle, defaults.angle, -kLargestJointValue, kLargestJointValue);
    RepairMotor(m_Settings.motor);
}

void WheelJoint2D::CreateJoint()
{
    // GetConnectedBody falls back to the ground body when no rigid body is named, so testing it
    // for null would not keep the wheel off the ground body. The reference itself is tested first.
    if (GetConnectedRigidbody() == nullptr || !CanBuildJoint())
    {
        return;
    }
    b2Body* own = GetOwnBody();
    b2Body* connected = GetConnectedBody();
    if (own == nullptr || connected == nullptr)
    {
        return;
    }
    b2WheelJointDef definition;
    if (!GetScaledAnchors(definition.localAnchorA, definition.localAnchorB))
    {
        return;
    }
    const JointSuspension2D& suspension = m_Settings.suspension;
    // The inverse of the conversion used for version 1 records: 90 degrees is a quarter turn,
    // about 1.57 rad, which gives the axis (0, 1).
    const float angle = suspension.angle / 360.0f * (2.0f * 3.1415927f);
    definition.localAxisA.Set(std::cos(angle), std::sin(angle));
    definition.enableMotor = m_Settings.useMotor;
    // The stored force serves as a torque here, as for the hinge, because a wheel's motor turns
    // the connected body and does not push it along the axis.
    definition.maxMotorTorque = m_Settings.motor.maximumMotorForce;
    definition.motorSpeed = m_Settings.motor.motorSpeed * kPhysics2DDegreesToRadians;
    // Both bodies exist here, so the conversion sees their masses.
    LinearSpring(definition.stiffness, definition.damping, suspension.frequency, suspension.dampingRatio, own,
                 connected);
    // Comes last, once the definition is filled: the library copies these values when it creates
    // the joint, and later changes to the settings wait for a rebuild.
    CreateJointFromDefinition(definition);
}
