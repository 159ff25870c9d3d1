/*
 * Keeps one wheel's slot in its body's kit vehicle in step with the component's settings. Create
 * leaves the current vehicle, looks for a Rigidbody and joins that body's vehicle. m_AttachedBody
 * and m_WheelIndex record the membership, and LiveVehicle turns them into a usable vehicle or
 * null. The setters store first, then, with a live vehicle, update what the slot holds of the
 * value and wake the body; without one they end at the store. Transform messages use the same
 * write helpers, so sizes and offsets are derived in one place.
 */
#include "Runtime/Physics3D/Components/WheelCollider.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <cstddef>
#include <type_traits>

namespace
{
const char* const kNeedsRigidbody = "WheelCollider requires an attached Rigidbody to function.";

// NaN and infinities land on the floor too: no such size may reach the kit.
float AtLeast(float value, float floor)
{
    return std::isfinite(value) && value > floor ? value : floor;
}

void OnWheelLayersChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<WheelCollider*>(receiver)->UpdateLayer();
}

void OnWheelForceRecreate(Object* receiver, int32_t, MessageData&)
{
    static_cast<WheelCollider*>(receiver)->Create(nullptr);
}

void OnWheelTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<WheelCollider*>(receiver)->TransformChanged(data.GetInt());
}
} // namespace

// Offset 16 and size 20 prove that there is no padding. With the two curves adjacent, the sideways
// one starts exactly five floats after the forward one, so ten floats can be read through one
// pointer. A new or reordered field breaks that layout.
static_assert(offsetof(WheelFrictionCurve, m_Stiffness) == 16 && sizeof(WheelFrictionCurve) == 20,
              "the tire model reads a curve as five floats");

// Leaves the stiffness out; a caller has to apply it. With the default forward curve (0.4, 1.0,
// 0.8, 0.5), slip 0.2 gives x = 0.5 and 0.5 + 0.25 - 0.125 = 0.625, and slip 0.6 gives x = 0.5 and
// 1 - 0.5 * 0.5 = 0.75.
float WheelFrictionCurve::Evaluate(float slip) const
{
    const float s = std::fabs(slip);
    // An extremum slip of 0 never enters this branch, as s is not negative, so the division below
    // cannot be by zero.
    if (s < m_ExtremumSlip)
    {
        const float x = s / m_ExtremumSlip;
        return m_ExtremumValue * (x + x * x - x * x * x);
    }
    // Getting here means s is at least the extremum slip, so the span divided by is positive. If
    // the asymptote lies at or before the extremum, the curve jumps straight to the asymptote
    // value.
    if (s < m_AsymptoteSlip)
    {
        const float x = (s - m_ExtremumSlip) / (m_AsymptoteSlip - m_ExtremumSlip);
        return m_ExtremumValue + (m_AsymptoteValue - m_ExtremumValue) * (3.0f * x * x - 2.0f * x * x * x);
    }
    return m_AsymptoteValue;
}

WheelCollider::WheelCollider(MemLabelIdentifier label)
    : Collider(label)
{
    // The tire model reads the sideways curve right after the forward one.
    assert(reinterpret_cast<const char*>(&m_SidewaysFriction) ==
           reinterpret_cast<const char*>(&m_ForwardFriction) + sizeof(WheelFrictionCurve));
}

WheelCollider::~WheelCollider()
{
    // The vehicle reads the friction curves inside this object through a pointer, so the wheel has
    // to leave before its memory goes.
    RemoveFromVehicle();
}

void WheelCollider::InitializeClass()
{
    RegisterMessageHandler(kClassID, kLayersChanged, &OnWheelLayersChanged);
    RegisterMessageHandler(kClassID, kForceRecreateCollider, &OnWheelForceRecreate);
    RegisterMessageHandler(kClassID, kTransformChanged, &OnWheelTransformChanged, kMessageParamInt);
}

void WheelCollider::CleanupClass() {}

template <class TransferT>
void WheelCollider::Transfer(TransferT& transfer)
{
    // The component's fields alone: a wheel has neither material nor trigger flag.
    Component::Transfer(transfer);
    // Remapping concerns object references, and the fields below are plain values. For the other
    // transfers their order is the stored layout.
    if constexpr (!std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Radius, "m_Radius", 0x800);
        transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", 0x800);
        transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", 0x800);
        transfer.Transfer(m_ForceAppPointDistance, "m_ForceAppPointDistance", 0x800);
        transfer.Transfer(m_Mass, "m_Mass", 0x800);
        transfer.Transfer(m_WheelDampingRate, "m_WheelDampingRate", 0x800);
        transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
        transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
        transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
        transfer.Align();
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(WheelCollider)

template void WheelCollider::Transfer(BinaryWriteTransfer&);
template void WheelCollider::Transfer(BinaryReadTransfer&);
template void WheelCollider::Transfer(SwappedReadTransfer&);
template void WheelCollider::Transfer(SafeReadTransfer&);
template void WheelCollider::Transfer(TypeTreeTransfer&);

void WheelCollider::CheckConsistency()
{
    Collider::CheckConsistency();
    // Stores the clamped fraction, so a target of 1.4 becomes 1 and one of -0.2 becomes 0.
    m_SuspensionSpring.targetPosition = TargetFraction();
}

float WheelCollider::TargetFraction() const
{
    const float t = m_SuspensionSpring.targetPosition;
    // Written so that NaN fails the first comparison and ends up as 0.
    return t >= 0.0f ? (t <= 1.0f ? t : 1.0f) : 0.0f;
}

void WheelCollider::Reset()
{
    Collider::Reset();
    m_Center = Vector3f::zero;
    m_Radius = 0.5f;
    m_SuspensionSpring = JointSpring{35000.0f, 4500.0f, 0.5f};
    m_SuspensionDistance = 0.3f;
    m_ForceAppPointDistance = 0.0f;
    m_Mass = 20.0f;
    m_WheelDampingRate = 0.25f;
    m_ForwardFriction = WheelFrictionCurve{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    m_SidewaysFriction = WheelFrictionCurve{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
}

// Sets the same defaults as Reset, but through the setters, so a wheel already in a vehicle
// changes there too. The numbers also appear as field initialisers in the class; keep all three
// places equal.
void WheelCollider::ResetWithContext()
{
    SetCenter(Vector3f::zero);
    SetRadius(0.5f);
    SetSuspensionSpring(JointSpring{35000.0f, 4500.0f, 0.5f});
    SetSuspensionDistance(0.3f);
    SetForceAppPointDistance(0.0f);
    SetMass(20.0f);
    SetWheelDampingRate(0.25f);
    SetForwardFriction(WheelFrictionCurve{0.4f, 1.0f, 0.8f, 0.5f, 1.0f});
    SetSidewaysFriction(WheelFrictionCurve{0.2f, 1.0f, 0.5f, 0.75f, 1.0f});
}

void WheelCollider::CleanupBeforeDelete()
{
    Cleanup();
    Collider::CleanupBeforeDelete();
}

void WheelCollider::HandleDeactivation(int32_t operation)
{
    Collider::HandleDeactivation(operation);
    Cleanup();
}

void WheelCollider::AfterLoad(int32_t mode)
{
    // Loading wrote the fields directly, so the slot may still hold the old values. The setters
    // skip at most the store when a value is unchanged, never the write to the vehicle, which is
    // why passing each field to itself works.
    if (m_WheelIndex != -1)
    {
        SetCenter(m_Center);
        SetRadius(m_Radius);
        SetSuspensionSpring(m_SuspensionSpring);
        SetSuspensionDistance(m_SuspensionDistance);
        SetForceAppPointDistance(m_ForceAppPointDistance);
        SetMass(m_Mass);
        SetWheelDampingRate(m_WheelDampingRate);
        SetForwardFriction(m_ForwardFriction);
        SetSidewaysFriction(m_SidewaysFriction);
    }
    Collider::AfterLoad(mode);
}

float WheelCollider::WheelMomentOfInertia(float mass, float radius)
{
    // Computed in double, since the product of large floats could overflow before the clamp sees
    // it. Mass 20 and radius 0.5 give 0.5 * 20 * 0.25 = 2.5.
    const double inertia = 0.5 * double(mass) * double(radius) * double(radius);
    return float(std::min(inertia, double(std::numeric_limits<float>::max())));
}

float WheelCollider::GetScaledRadius() const
{
    const Transform* transform = GetTransform();
    const float sy = transform != nullptr ? transform->GetLossyScale().y : 1.0f;
    // Only the y scale counts, and its sign is dropped: radius 0.5 under y = -2 gives 1, under y =
    // 0 it gives kSmallestSize.
    return AtLeast(std::fabs(m_Radius * sy), kSmallestSize);
}

float WheelCollider::GetScaledSuspensionDistance() const
{
    const Transform* transform = GetTransform();
    const float sy = transform != nullptr ? transform->GetLossyScale().y : 1.0f;
    return AtLeast(std::fabs(m_SuspensionDistance * sy), kSmallestSize);
}

float WheelCollider::GetScaledForceAppPointDistance() const
{
    const Transform* transform = GetTransform();
    const float sy = transform != nullptr ? transform->GetLossyScale().y : 1.0f;
    // The default distance of 0 also comes out as kSmallestSize, not as 0.
    return AtLeast(std::fabs(m_ForceAppPointDistance * sy), kSmallestSize);
}

void WheelCollider::Create(const Rigidbody* ignore)
{
    // Leaving comes before the search, so a wheel that finds no body ends up in no vehicle instead
    // of staying in the old one.
    if (m_WheelIndex != -1)
    {
        Cleanup();
    }
    if (FindRigidbody(ignore) == nullptr)
    {
        ErrorStringObject(kNeedsRigidbody, GetInstanceID());
        return;
    }
    AttachToRigidbody(ignore);
}

void WheelCollider::CreateIfNeeded()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    // The index test makes repeated calls do nothing while the wheel has a slot. CreateWithout
    // lacks that test on purpose of rejoining.
    if (m_WheelIndex == -1 && gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Enabled)
    {
        Create(nullptr);
    }
}

void WheelCollider::CreateWithout(const Rigidbody* body)
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Enabled)
    {
        Create(body);
    }
}

void WheelCollider::Cleanup()
{
    RemoveFromVehicle();
}

VorlaPhys::VehicleNoDrive* WheelCollider::LiveVehicle() const
{
    // The body can be attached while its actor is gone, so the index alone is not enough. The
    // vehicle returned may itself be null; callers test the result before casting m_WheelIndex to
    // an unsigned slot.
    if (m_WheelIndex == -1 || m_AttachedBody == nullptr || m_AttachedBody->GetActor() == nullptr)
    {
        return nullptr;
    }
    return m_AttachedBody->GetVehicle();
}

void WheelCollider::WakeBody() const
{
    if (m_AttachedBody != nullptr)
    {
        m_AttachedBody->WakeUp();
    }
}

void WheelCollider::UpdateLayer()
{
    VorlaPhys::VehicleNoDrive* vehicle = LiveVehicle();
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (vehicle == nullptr || gameObject == nullptr)
    {
        return;
    }
    const auto slot = uint32_t(m_WheelIndex);
    // Reads the whole record and replaces one word, so the other filter words survive.
    VorlaPhys::FilterData data = vehicle->mWheelsSimData.getSceneQueryFilterData(slot);
    data.word0 = gameObject->GetLayer();
    vehicle->mWheelsSimData.setSceneQueryFilterData(slot, data);
}

// Needs a live vehicle: it dereferences m_AttachedBody and uses the index unchecked. Suspension
// and tire forces share one application point.
void WheelCollider::WriteOffsets(VorlaPhys::VehicleNoDrive& vehicle) const
{
    const auto slot = uint32_t(m_WheelIndex);
    VorlaPhys::VehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    Vector3f centre;
    Vector3f force;
    ComputeWheelOffsets(*m_AttachedBody, sim.getSuspTravelDirection(slot), centre, force);
    sim.setWheelCentreOffset(slot, centre);
    sim.setSuspForceAppPointOffset(slot, force);
    sim.setTireForceAppPointOffset(slot, force);
}

void WheelCollider::WriteForcePoints(VorlaPhys::VehicleNoDrive& vehicle) const
{
    const auto slot = uint32_t(m_WheelIndex);
    VorlaPhys::VehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    const Vector3f centre = sim.getWheelCentreOffset(slot);
    // Starts at the wheel centre and goes along the travel direction by radius minus distance:
    // radius 0.5 and distance 0.1 put the point 0.4 from the centre. A distance above the radius
    // puts it on the opposite side.
    Vector3f force = centre + sim.getSuspTravelDirection(slot) * (GetScaledRadius() - GetScaledForceAppPointDistance());
    // Very large finite sizes can still overflow in the sum; the wheel centre then serves as the
    // force point.
    if (!std::isfinite(force.x) || !std::isfinite(force.y) || !std::isfinite(force.z))
    {
        force = centre;
    }
    sim.setSuspForceAppPointOffset(slot, force);
    sim.setTireForceAppPointOffset(slot, force);
}

// Without `withSpring`, the strength and damper rate already in the slot are kept, which suits
// changes of scale or distance.
void WheelCollider::WriteSuspensionTravel(VorlaPhys::VehicleNoDrive& vehicle, bool withSpring) const
{
    const auto slot = uint32_t(m_WheelIndex);
    VorlaPhys::VehicleSuspensionData suspension = vehicle.mWheelsSimData.getSuspensionData(slot);
    if (withSpring)
    {
        suspension.mSpringStrength = std::isfinite(m_SuspensionSpring.spring) ? m_SuspensionSpring.spring : 0.0f;
        suspension.mSpringDamperRate = std::isfinite(m_SuspensionSpring.damper) ? m_SuspensionSpring.damper : 0.0f;
    }
    const float d = GetScaledSuspensionDistance();
    const float t = TargetFraction();
    // The two parts add up to the scaled distance: d = 0.3 and t = 0.25 allow 0.225 of compression
    // and 0.075 of droop.
    suspension.mMaxCompression = d * (1.0f - t);
    suspension.mMaxDroop = d * t;
    vehicle.mWheelsSimData.setSuspensionData(slot, suspension);
}

void WheelCollider::TransformChanged(int32_t flags)
{
    Rigidbody* body = m_AttachedBody;
    if ((flags & kParentChanged) != 0)
    {
        // A new parent matters here only if it leads to another body; CreateWithout then moves the
        // wheel over, provided it is active and enabled.
        if (FindRigidbody(nullptr) != body)
        {
            CreateWithout(nullptr);
        }
        return;
    }
    VorlaPhys::VehicleNoDrive* vehicle = LiveVehicle();
    if (vehicle == nullptr)
    {
        return;
    }
    // Offsets go first, because the sprung masses on the next line are worked out from them.
    WriteOffsets(*vehicle);
    UpdateVehicleSprungMasses(*body, *vehicle, body->GetMass());
    if ((flags & kScaleChanged) != 0)
    {
        const auto slot = uint32_t(m_WheelIndex);
        VorlaPhys::VehicleWheelData wheel = vehicle->mWheelsSimData.getWheelData(slot);
        wheel.mRadius = GetScaledRadius();
        // The moment of inertia depends on the radius, so both are replaced in the same record.
        // The mass is the one already in the slot.
        wheel.mMOI = WheelMomentOfInertia(wheel.mMass, wheel.mRadius);
        vehicle->mWheelsSimData.setWheelData(slot, wheel);
        WriteSuspensionTravel(*vehicle, false);
    }
    WakeBody();
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    if (!(center == m_Center))
    {
        m_Center = center;
    }
    if (LiveVehicle() != nullptr)
    {
        // Names no scale change, so the radius and suspension travel in the slot stay as they are.
        TransformChanged(kPositionChanged | kRotationChanged);
        WakeBody();
    }
}

void WheelCollider::SetRadius(float radius)
{
    if (radius != m_Radius)
    {
        m_Radius = radius;
    }
    if (VorlaPhys::VehicleNoDrive* vehicle = LiveVehicle())
    {
        // The force point is measured from the scaled radius, so it moves with it.
        WriteForcePoints(*vehicle);
        const auto slot = uint32_t(m_WheelIndex);
        VorlaPhys::VehicleWheelData wheel = vehicle->mWheelsSimData.getWheelData(slot);
        wheel.mRadius = GetScaledRadius();
        wheel.mMOI = WheelMomentOfInertia(wheel.mMass, wheel.mRadius);
        vehicle->mWheelsSimData.setWheelData(slot, wheel);
        WakeBody();
    }
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    m_SuspensionSpring = spring;
    if (VorlaPhys::VehicleNoDrive* vehicle = LiveVehicle())
    {
        // The offsets hold the wheel centre at rest, which depends on the spring's target
        // position.
        WriteOffsets(*vehicle);
        WriteSuspensionTravel(*vehicle, true);
        WakeBody();
    }
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    if (distance != m_SuspensionDistance)
    {
        m_SuspensionDistance = distance;
    }
    if (VorlaPhys::VehicleNoDrive* vehicle = LiveVehicle())
    {
        WriteOffsets(*vehicle);
        WriteSuspensionTravel(*vehicle, false);
        WakeBody();
    }
}

void WheelCollider::SetForceAppPointDistance(float distance)
{
    if (distance != m_ForceAppPointDistance)
    {
        m_ForceAppPointDistance = distance;
    }
    if (VorlaPhys::VehicleNoDrive* vehicle = LiveVehicle())
    {
        WriteForcePoints(*vehicle);
        WakeBody();
    }
}

void WheelCollider::SetMass(float mass)
{
    // The floor applies to the stored value, so GetMass returns it: a mass of -3 or NaN reads back
    // as 0.00001. The radius and the distances are stored raw and floored only when scaled.
    const float stored = AtLeast(mass, kSmallestSize);
    if (stored != m_Mass)
    {
        m_Mass = stored;
    }
    if (VorlaPhys::VehicleNoDrive* vehicle = LiveVehicle())
    {
        const auto slot = uint32_t(m_WheelIndex);
        VorlaPhys::VehicleWheelData wheel = vehicle->mWheelsSimData.getWheelData(slot);
        const float r = GetScaledRadius();
        wheel.mMass = m_Mass;
        wheel.mMOI = WheelMomentOfInertia(m_Mass, r);
        vehicle->mWheelsSimData.setWheelData(slot, wheel);
        WakeBody();
    }
}

void WheelCollider::SetWheelDampingRate(float rate)
{
    // Has a higher floor than the sizes: a rate of 0 is stored as 0.001.
    const float stored = AtLeast(rate, kSmallestDampingRate);
    if (stored != m_WheelDampingRate)
    {
        m_WheelDampingRate = stored;
    }
    if (VorlaPhys::VehicleNoDrive* vehicle = LiveVehicle())
    {
        const auto slot = uint32_t(m_WheelIndex);
        VorlaPhys::VehicleWheelData wheel = vehicle->mWheelsSimData.getWheelData(slot);
        wheel.mDampingRate = m_WheelDampingRate;
        vehicle->mWheelsSimData.setWheelData(slot, wheel);
        WakeBody();
    }
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    // Nothing is copied to the slot, as the vehicle reads the curve from this field. Waking the
    // body lets the new curve act on a resting vehicle.
    m_ForwardFriction = curve;
    if (LiveVehicle() != nullptr)
    {
        WakeBody();
    }
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    // Assigned in place, so it stays right behind the forward curve, where the tire model looks
    // for it.
    m_SidewaysFriction = curve;
    if (LiveVehicle() != nullptr)
    {
        WakeBody();
    }
}
