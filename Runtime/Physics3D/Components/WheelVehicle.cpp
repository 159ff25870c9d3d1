// The vehicle side of the wheel colliders: one kit no-drive vehicle a body, grown by one slot for
// each wheel that finds no free slot, its wheel set-up, offsets and sprung masses, and the tire model.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/Components/WheelCollider.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <memory>

namespace
{
// The limit stands in this text as a plain number, apart from kMaxWheelsPerBody, so a change to
// one needs the other changed by hand.
const char* const kTooManyWheels = "Could not create wheel collider.  Maximum number of wheels per actor is 20.";
const char* const kCouldNotCreateActor =
    "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
// Unit length and in the body's frame, so multiplying it by a distance gives an offset of exactly
// that length.
const Vector3f kTravelDirection(0.0f, -1.0f, 0.0f);

uint32_t LowHalf(const void* pointer)
{
    return uint32_t(reinterpret_cast<uintptr_t>(pointer) & 0xFFFFFFFFu);
}

uint32_t HighHalf(const void* pointer)
{
    // Widened to 64 bits before the shift, because shifting a 32-bit value by 32 is undefined;
    // with 32-bit pointers the result is 0. For 0x00007F1234567890 this gives 0x00007F12 and
    // LowHalf gives 0x34567890.
    return uint32_t(uint64_t(reinterpret_cast<uintptr_t>(pointer)) >> 32);
}

// Null when no kit is installed or it has no vehicle table; both callers test for that before
// using a call.
const VorlaPhys::VehicleEntries* VehicleCalls()
{
    const VorlaPhys::KitEntries* kit = VorlaPhys::GetKit();
    return kit != nullptr ? kit->Vehicles : nullptr;
}

// NaN, infinite, negative and too small rates all come back as the smallest allowed rate.
float AtLeastDamping(float rate)
{
    return std::isfinite(rate) && rate > WheelCollider::kSmallestDampingRate ? rate
                                                                             : WheelCollider::kSmallestDampingRate;
}

float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// Copies one slot's whole set-up when a vehicle grows. vehicleNumber comes already shifted into
// the upper 16 bits, and from is left as it was.
void CopySlot(const VorlaPhys::VehicleWheelsSimData& from, uint32_t i, VorlaPhys::VehicleWheelsSimData& to,
              uint32_t vehicleNumber)
{
    to.setWheelData(i, from.getWheelData(i));
    to.setTireData(i, from.getTireData(i));
    to.setSuspensionData(i, from.getSuspensionData(i));
    to.setSuspTravelDirection(i, from.getSuspTravelDirection(i));
    to.setWheelCentreOffset(i, from.getWheelCentreOffset(i));
    to.setSuspForceAppPointOffset(i, from.getSuspForceAppPointOffset(i));
    to.setTireForceAppPointOffset(i, from.getTireForceAppPointOffset(i));
    VorlaPhys::FilterData filter = from.getSceneQueryFilterData(i);
    // Only the upper half names the vehicle, so the lower half is kept: 0x00010005 with vehicle
    // number 0x00030000 becomes 0x00030005.
    filter.word2 = (filter.word2 & 0xFFFFu) | vehicleNumber;
    to.setSceneQueryFilterData(i, filter);
    to.setWheelShapeMapping(i, from.getWheelShapeMapping(i));
    if (from.getIsWheelDisabled(i))
    {
        to.disableWheel(i);
    }
    else
    {
        to.enableWheel(i);
    }
}
} // namespace

// Finds the body, makes sure it has an actor, then takes the first disabled slot of its vehicle.
// Only when none is free does AddWheelToVehicle build a larger vehicle. Without a body the wheel
// stays as it is.
void WheelCollider::AttachToRigidbody(const Rigidbody* ignore)
{
    Rigidbody* body = FindRigidbody(ignore);
    if (body == nullptr)
    {
        return;
    }
    body->Create(true);
    m_AttachedBody = body;
    if (body->GetActor() == nullptr)
    {
        ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
        // Nothing holds the wheel on the body, so nothing would tell it when the body goes.
        m_AttachedBody = nullptr;
        return;
    }
    if (VorlaPhys::VehicleNoDrive* vehicle = body->GetVehicle())
    {
        for (uint32_t slot = 0; slot < vehicle->getNbWheels(); ++slot)
        {
            if (vehicle->mWheelsSimData.getIsWheelDisabled(slot))
            {
                SetupWheel(*body, *vehicle, slot);
                return;
            }
        }
    }
    AddWheelToVehicle(*body);
}

// A vehicle's slot count is set when it is allocated, so growing means building a new one with n +
// 1 slots, copying the old slots and putting the new wheel in slot n. The old vehicle stays on the
// body until the new one has been set up, so a failure on the way leaves the other wheels running.
void WheelCollider::AddWheelToVehicle(Rigidbody& body)
{
    VorlaPhys::VehicleNoDrive* old = body.GetVehicle();
    const uint32_t n = old != nullptr ? old->getNbWheels() : 0u;
    if (n >= kMaxWheelsPerBody)
    {
        ErrorStringObject(kTooManyWheels, GetInstanceID());
        m_AttachedBody = nullptr;
        return;
    }
    const VorlaPhys::VehicleEntries* calls = VehicleCalls();
    VorlaPhys::Physics* physics = GetPhysicsSDK();
    VorlaPhys::VehicleNoDrive* vehicle =
        calls != nullptr && physics != nullptr ? calls->VehicleNoDriveAllocate(n + 1) : nullptr;
    if (vehicle == nullptr)
    {
        m_AttachedBody = nullptr;
        return;
    }
    // The registration below gets this array's raw pointer. Moving the unique_ptr into the body
    // later does not move the array, so that pointer stays good.
    auto results = std::make_unique<VorlaPhys::WheelQueryResult[]>(n + 1);
    for (uint32_t i = 0; i < n && body.GetWheelQueryResults() != nullptr; ++i)
    {
        results[i] = body.GetWheelQueryResults()[i];
    }
    const int32_t oldIndex = body.GetVehicleIndex();
    // Registered before the set-up because the copied filter words need the new index.
    const int32_t index = PhysicsManager::AddVehicle(vehicle, results.get(), n + 1);
    // Index 0 becomes 0x00010000 and index 2 becomes 0x00030000, so the first vehicle's number is
    // not zero.
    const uint32_t number = (uint32_t(index) + 1u) << 16;

    VorlaPhys::VehicleWheelsSimData sim(n + 1);
    sim.setMinLongSlipDenominator(4.0f);
    if (old != nullptr)
    {
        sim.setTireLoadFilterData(old->mWheelsSimData.getTireLoadFilterData());
        for (uint32_t i = 0; i < n; ++i)
        {
            CopySlot(old->mWheelsSimData, i, sim, number);
        }
    }
    if (!vehicle->setup(physics, body.GetActor(), sim))
    {
        // The registration refers to both the vehicle and the results array, so it is undone
        // before either is freed. The body still holds its old vehicle.
        PhysicsManager::RemoveVehicle(vehicle, index);
        vehicle->free();
        m_AttachedBody = nullptr;
        return;
    }
    // Comes before the copy below, so that wheels already turning keep their speed and angle.
    vehicle->setToRestState();
    VorlaPhys::VehicleWheelsDynData& dyn = vehicle->mWheelsDynData;
    if (old != nullptr)
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            dyn.setUserData(i, old->mWheelsDynData.getUserData(i));
            dyn.setWheelRotationSpeed(i, old->mWheelsDynData.getWheelRotationSpeed(i));
            dyn.setWheelRotationAngle(i, old->mWheelsDynData.getWheelRotationAngle(i));
            // Copies the pointer to the other wheel's friction curves, not the curves themselves.
            dyn.setTireForceShaderData(i, old->mWheelsDynData.getTireForceShaderData(i));
        }
    }
    dyn.setTireForceShaderFunction(&WheelCollider::ComputeTireForces);
    // SetupWheel reads the vehicle index back from the body, so the body must have the new vehicle
    // first.
    body.SetVehicle(vehicle, index);
    body.SetWheelQueryResults(std::move(results));
    SetupWheel(body, *vehicle, n);
    if (old != nullptr)
    {
        // The new vehicle, registered last, may take the old one's index here; its body is told.
        PhysicsManager::RemoveVehicle(old, oldIndex);
        old->free();
    }
}

// Writes every setting of one slot, so nothing of a wheel that held it earlier remains. The slot
// must be enabled and carry its user data before the sprung masses are shared out, since disabled
// or ownerless slots are skipped there.
void WheelCollider::SetupWheel(Rigidbody& body, VorlaPhys::VehicleNoDrive& vehicle, uint32_t slot)
{
    VorlaPhys::VehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    const float r = GetScaledRadius();
    const float d = GetScaledSuspensionDistance();
    const float t = TargetFraction();
    sim.enableWheel(slot);
    m_AttachedBody = &body;
    m_WheelIndex = int32_t(slot);

    VorlaPhys::VehicleSuspensionData suspension;
    // A NaN spring from outside data would turn every force on the chassis into NaN.
    suspension.mSpringStrength = Finite(m_SuspensionSpring.spring);
    suspension.mSpringDamperRate = Finite(m_SuspensionSpring.damper);
    // Compression and droop together make up the whole suspension distance: with d = 0.3 and t =
    // 0.25 the wheel can rise 0.225 and drop 0.075.
    suspension.mMaxCompression = d * (1.0f - t);
    suspension.mMaxDroop = d * t;
    // A first value only; UpdateVehicleSprungMasses at the end replaces it with this wheel's
    // share.
    suspension.mSprungMass = body.GetMass();
    sim.setSuspensionData(slot, suspension);

    VorlaPhys::VehicleWheelData wheel;
    // The comparison is false for NaN too, so a NaN mass also falls back to the smallest size.
    const float mass = m_Mass > kSmallestSize ? m_Mass : kSmallestSize;
    wheel.mRadius = r;
    wheel.mWidth = 0.1f;
    wheel.mMass = mass;
    wheel.mMOI = WheelMomentOfInertia(mass, r);
    // The stored rate, so that a loaded wheel keeps its damping without a setter call.
    wheel.mDampingRate = AtLeastDamping(m_WheelDampingRate);
    wheel.mMaxBrakeTorque = 1500.0f;
    wheel.mMaxHandBrakeTorque = 0.0f;
    wheel.mMaxSteer = 0.0f;
    wheel.mToeAngle = 0.0f;
    sim.setWheelData(slot, wheel);
    sim.setTireData(slot, VorlaPhys::VehicleTireData());

    sim.setSuspTravelDirection(slot, kTravelDirection);
    Vector3f centre;
    Vector3f force;
    ComputeWheelOffsets(body, kTravelDirection, centre, force);
    sim.setWheelCentreOffset(slot, centre);
    sim.setSuspForceAppPointOffset(slot, force);
    sim.setTireForceAppPointOffset(slot, force);

    vehicle.mWheelsDynData.setUserData(slot, this);
    sim.setWheelShapeMapping(slot, -1);
    VorlaPhys::FilterData filter;
    const Vorla::GameObject* gameObject = GetGameObjectPtr();
    filter.word0 = gameObject != nullptr ? gameObject->GetLayer() : 0u;
    // The wheel's address is split over word1 and word3, as each filter word holds 32 bits; word2
    // carries the vehicle number in its upper half.
    filter.word1 = LowHalf(this);
    filter.word2 = (uint32_t(body.GetVehicleIndex()) + 1u) << 16;
    filter.word3 = HighHalf(this);
    sim.setSceneQueryFilterData(slot, filter);

    UpdateVehicleSprungMasses(body, vehicle, body.GetMass());
    // ComputeTireForces reads two curves from this address, forward then sideways, so the sideways
    // curve must lie directly behind this member. Being a pointer, it lets later edits to the
    // curves take effect without another set-up.
    vehicle.mWheelsDynData.setTireForceShaderData(slot, &m_ForwardFriction);
}

// Takes the wheel's centre from its own space through the world into the body's, relative to the
// centre of mass, then moves it along the travel direction to the spring's target position.
void WheelCollider::ComputeWheelOffsets(const Rigidbody& body, const Vector3f& travelDirection, Vector3f& centreOffset,
                                        Vector3f& forcePoint) const
{
    const Transform* own = GetTransform();
    const Transform* bodyTransform = body.GetTransform();
    const Vector3f p = own != nullptr ? own->TransformPoint(m_Center) : m_Center;
    const Vector3f c =
        (bodyTransform != nullptr ? bodyTransform->InverseTransformPoint(p) : p) - body.GetCenterOfMass();
    const float d = GetScaledSuspensionDistance();
    // With d = 0.3 and a target fraction of 0.5 the centre moves 0.15 along the travel direction.
    centreOffset = c + travelDirection * ((1.0f - TargetFraction()) * d);
    // A force distance of 0 puts the point at the wheel's bottom; a larger one raises it. Radius
    // 0.5 and distance 0.1 place it 0.4 below the wheel's centre.
    forcePoint = centreOffset + travelDirection * (GetScaledRadius() - GetScaledForceAppPointDistance());
    // A centre of NaN or one huge enough to overflow would turn every force on the chassis into NaN:
    // such a wheel sits at the body's centre of mass.
    const auto finite = [](const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    if (!finite(centreOffset))
    {
        centreOffset = Vector3f::zero;
    }
    // Tested after the centre, so the value it falls back to is already finite.
    if (!finite(forcePoint))
    {
        forcePoint = centreOffset;
    }
}

// Refreshes the offsets of every wheel in use, then shares totalMass among them. Wheels in use are
// packed into the front of the arrays, and slots leads each entry back to its place in the
// vehicle.
void UpdateVehicleSprungMasses(Rigidbody& body, VorlaPhys::VehicleNoDrive& vehicle, float totalMass)
{
    VorlaPhys::VehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    Vector3f offsets[VorlaPhys::kMaxNbWheels];
    uint32_t slots[VorlaPhys::kMaxNbWheels];
    uint32_t count = 0;
    for (uint32_t slot = 0; slot < vehicle.getNbWheels() && count < VorlaPhys::kMaxNbWheels; ++slot)
    {
        auto* wheel = static_cast<WheelCollider*>(vehicle.mWheelsDynData.getUserData(slot));
        if (sim.getIsWheelDisabled(slot) || wheel == nullptr)
        {
            continue;
        }
        Vector3f centre;
        Vector3f force;
        wheel->ComputeWheelOffsets(body, sim.getSuspTravelDirection(slot), centre, force);
        sim.setWheelCentreOffset(slot, centre);
        sim.setSuspForceAppPointOffset(slot, force);
        sim.setTireForceAppPointOffset(slot, force);
        offsets[count] = centre;
        slots[count] = slot;
        ++count;
    }
    // Also keeps the even share below from dividing by zero.
    if (count == 0)
    {
        return;
    }
    float masses[VorlaPhys::kMaxNbWheels] = {};
    bool even = true;
    if (const VorlaPhys::VehicleEntries* calls = VehicleCalls())
    {
        // The offsets are already relative to the centre of mass, so that centre is passed as
        // zero.
        calls->VehicleComputeSprungMasses(count, offsets, Vector3f::zero, totalMass, 1, masses);
        even = false;
        for (uint32_t i = 0; i < count; ++i)
        {
            // Written as a negation so that NaN counts as bad along with negative values. One bad
            // mass drops the whole result: 1200 over three wheels then gives 400 each.
            even = even || !(masses[i] >= 0.0f);
        }
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const float mass = even ? totalMass / float(count) : masses[i];
        VorlaPhys::VehicleSuspensionData suspension = sim.getSuspensionData(slots[i]);
        suspension.mSprungMass = mass > WheelCollider::kSmallestSize ? mass : WheelCollider::kSmallestSize;
        sim.setSuspensionData(slots[i], suspension);
    }
}

// Frees the slot for a later wheel but does not shrink the vehicle, so the other wheels keep their
// indices. The vehicle itself goes with its last enabled wheel. A second call finds no body and
// only resets the two members.
void WheelCollider::RemoveFromVehicle()
{
    Rigidbody* body = m_AttachedBody;
    VorlaPhys::VehicleNoDrive* vehicle = body != nullptr ? body->GetVehicle() : nullptr;
    if (m_WheelIndex != -1 && vehicle != nullptr && uint32_t(m_WheelIndex) < vehicle->getNbWheels())
    {
        const auto slot = uint32_t(m_WheelIndex);
        // Both pointers lead into this wheel, so they are cleared before it may go away;
        // ComputeTireForces answers zero forces for null data.
        vehicle->mWheelsDynData.setUserData(slot, nullptr);
        vehicle->mWheelsDynData.setTireForceShaderData(slot, nullptr);
        vehicle->mWheelsSimData.disableWheel(slot);
        bool anyEnabled = false;
        for (uint32_t i = 0; i < vehicle->getNbWheels(); ++i)
        {
            anyEnabled = anyEnabled || !vehicle->mWheelsSimData.getIsWheelDisabled(i);
        }
        if (!anyEnabled)
        {
            PhysicsManager::RemoveVehicle(vehicle, body->GetVehicleIndex());
            vehicle->free();
            body->SetVehicle(nullptr, -1);
        }
    }
    m_WheelIndex = -1;
    m_AttachedBody = nullptr;
}

// Lists the wheels in slot order, leaving out slots without an owner; empty when the body has no
// vehicle.
dynamic_array<WheelCollider*> WheelCollider::WheelsOf(const Rigidbody& body)
{
    dynamic_array<WheelCollider*> wheels(kMemPhysics);
    if (const VorlaPhys::VehicleNoDrive* vehicle = body.GetVehicle())
    {
        for (uint32_t slot = 0; slot < vehicle->getNbWheels(); ++slot)
        {
            if (auto* wheel = static_cast<WheelCollider*>(vehicle->mWheelsDynData.getUserData(slot)))
            {
                wheels.push_back(wheel);
            }
        }
    }
    return wheels;
}

// Lets go of all the wheels at once and frees the vehicle. Unlike RemoveFromVehicle it does not
// call PhysicsManager::RemoveVehicle. The wheels are reached through the vehicle's user data, so
// they are reset before it is freed.
void WheelCollider::ForgetVehicle(Rigidbody& body)
{
    VorlaPhys::VehicleNoDrive* vehicle = body.GetVehicle();
    if (vehicle == nullptr)
    {
        return;
    }
    for (WheelCollider* wheel : WheelsOf(body))
    {
        wheel->m_WheelIndex = -1;
        wheel->m_AttachedBody = nullptr;
    }
    vehicle->free();
    body.SetVehicle(nullptr, -1);
}

// Looks up each direction's friction in its curve, limits the two together to an ellipse and
// scales them by load and stiffness. The outputs are zeroed first, so the early return leaves no
// force, and the align moment stays 0.
void WheelCollider::ComputeTireForces(const void* shaderData, float, float longSlip, float latSlip, float, float,
                                      float wheelRadius, float, float, float, float tireLoad, float, float,
                                      float& wheelTorque, float& tireLongForceMag, float& tireLatForceMag,
                                      float& tireAlignMoment)
{
    wheelTorque = 0.0f;
    tireLongForceMag = 0.0f;
    tireLatForceMag = 0.0f;
    tireAlignMoment = 0.0f;
    if (shaderData == nullptr)
    {
        return;
    }
    const auto* curves = static_cast<const WheelFrictionCurve*>(shaderData);
    const WheelFrictionCurve& forward = curves[0];
    const WheelFrictionCurve& sideways = curves[1];
    const float f = (longSlip >= 0.0f ? 1.0f : -1.0f) * forward.Evaluate(longSlip);
    // The sideways force opposes the sign of its slip, while the forward force above follows it.
    const float l = -(latSlip >= 0.0f ? 1.0f : -1.0f) * sideways.Evaluate(latSlip);
    // A curve whose extremum value is 0 adds nothing to the ellipse rather than a division by zero.
    const float fn = forward.m_ExtremumValue != 0.0f ? f / forward.m_ExtremumValue : 0.0f;
    const float ln = sideways.m_ExtremumValue != 0.0f ? l / sideways.m_ExtremumValue : 0.0f;
    const float k = fn * fn + ln * ln;
    float longitudinal = f * tireLoad;
    float lateral = l * tireLoad;
    // Outside the ellipse both forces shrink by one factor, which keeps their direction. With both
    // curves at their extremum k is 2 and the scale about 0.707, so a load of 3000 and extremum
    // values of 1 give about 2121 each way.
    if (k > 1.0f)
    {
        const float scale = 1.0f / std::sqrt(k);
        longitudinal *= scale;
        lateral *= scale;
    }
    // Curves from outside data may hold anything; the chassis takes no NaN force.
    tireLongForceMag = Finite(longitudinal * forward.m_Stiffness);
    // Stiffness comes in after the ellipse, so it scales the limit as well as the force.
    tireLatForceMag = Finite(lateral * sideways.m_Stiffness);
    // The tire force turns the wheel the opposite way: 2000 at a radius of 0.35 gives a torque of
    // -700.
    wheelTorque = Finite(-tireLongForceMag * wheelRadius);
}
