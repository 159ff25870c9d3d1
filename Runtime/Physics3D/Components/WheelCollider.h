#pragma once

#include "Runtime/Physics3D/Components/Collider.h"
#include "Runtime/Physics3D/Components/JointRecords.h"
#include "Runtime/Physics3D/Kit/VorlaPhysVehicles.h"

#include <cstdint>

// A tire's force against its slip: rising from (0, 0) to the extremum, easing to the asymptote and
// flat beyond; the stiffness scales the result.
struct WheelFrictionCurve
{
    float m_ExtremumSlip = 1.0f;
    float m_ExtremumValue = 20000.0f;
    float m_AsymptoteSlip = 2.0f;
    float m_AsymptoteValue = 10000.0f;
    float m_Stiffness = 1.0f;

    static const char* GetTypeString() { return "WheelFrictionCurve"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_ExtremumSlip, "m_ExtremumSlip");
        transfer.Transfer(m_ExtremumValue, "m_ExtremumValue");
        transfer.Transfer(m_AsymptoteSlip, "m_AsymptoteSlip");
        transfer.Transfer(m_AsymptoteValue, "m_AsymptoteValue");
        transfer.Transfer(m_Stiffness, "m_Stiffness");
    }

    // The curve's value at |slip|.
    float Evaluate(float slip) const;
};

// One wheel of the vehicle of the nearest Rigidbody on its object or above: a suspension ray, a
// spring and a tire in one slot of that body's kit vehicle. It has no shape of its own.
class WheelCollider final : public Collider
{
public:
    static constexpr int32_t kClassID = 146;
    static constexpr uint32_t kMaxWheelsPerBody = VorlaPhys::kMaxNbWheels;
    static constexpr float kSmallestSize = 0.00001f;
    static constexpr float kSmallestDampingRate = 0.001f;

    explicit WheelCollider(MemLabelIdentifier label);

    static void InitializeClass();
    static void CleanupClass();

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetWithContext() override;
    void HandleDeactivation(int32_t operation) override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    bool SupportsMaterial() const override { return false; }

    bool SupportsTrigger() const override { return false; }

    Rigidbody* GetRigidbody() const override { return m_AttachedBody; }

    // Leaves its vehicle first, then joins the vehicle of the body found without `ignore`.
    void Create(const Rigidbody* ignore) override;

    void ScaleChanged() override {}

    void Cleanup() override;
    void CreateIfNeeded() override;
    void TransformChanged(int32_t flags) override;
    // While active and enabled: Create leaving `body` out.
    void CreateWithout(const Rigidbody* body);
    // The wheel's raycast layer, while it is in a vehicle.
    void UpdateLayer();

    void SetCenter(const Vector3f& center);

    const Vector3f& GetCenter() const { return m_Center; }

    void SetRadius(float radius);

    float GetRadius() const { return m_Radius; }

    void SetSuspensionSpring(const JointSpring& spring);

    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }

    void SetSuspensionDistance(float distance);

    float GetSuspensionDistance() const { return m_SuspensionDistance; }

    void SetForceAppPointDistance(float distance);

    float GetForceAppPointDistance() const { return m_ForceAppPointDistance; }

    void SetMass(float mass);

    float GetMass() const { return m_Mass; }

    void SetWheelDampingRate(float rate);

    float GetWheelDampingRate() const { return m_WheelDampingRate; }

    void SetForwardFriction(const WheelFrictionCurve& curve);

    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }

    void SetSidewaysFriction(const WheelFrictionCurve& curve);

    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }

    // Under the lossy scale's y, finite and at least 0.00001.
    float GetScaledRadius() const;
    // Half the mass times the radius squared, held finite: huge finite sizes would overflow to infinity.
    static float WheelMomentOfInertia(float mass, float radius);
    float GetScaledSuspensionDistance() const;
    float GetScaledForceAppPointDistance() const;

    // The slot in the attached body's vehicle; -1 outside a vehicle.
    int32_t GetWheelIndex() const { return m_WheelIndex; }

    // The vehicle's side of the wheel.
    void AttachToRigidbody(const Rigidbody* ignore);
    void AddWheelToVehicle(Rigidbody& body);
    void SetupWheel(Rigidbody& body, VorlaPhys::VehicleNoDrive& vehicle, uint32_t slot);
    // The wheel centre at rest and the force point, in the body's frame about its centre of mass.
    void ComputeWheelOffsets(const Rigidbody& body, const Vector3f& travelDirection, Vector3f& centreOffset,
                             Vector3f& forcePoint) const;
    void RemoveFromVehicle();

    // The wheels in the body's vehicle, in slot order.
    static dynamic_array<WheelCollider*> WheelsOf(const Rigidbody& body);
    // The scene released the body's actor: the vehicle goes and its wheels leave it, registered
    // nowhere any more.
    static void ForgetVehicle(Rigidbody& body);

    // The vehicle's tire model: `shaderData` is a wheel's two curves, forward then sideways.
    static void ComputeTireForces(const void* shaderData, float tireFriction, float longSlip, float latSlip,
                                  float camber, float wheelOmega, float wheelRadius, float recipWheelRadius,
                                  float restTireLoad, float normalisedTireLoad, float tireLoad, float gravity,
                                  float recipGravity, float& wheelTorque, float& tireLongForceMag,
                                  float& tireLatForceMag, float& tireAlignMoment);

protected:
    ~WheelCollider() override;

private:
    // The live slot's vehicle: in a vehicle of a body with an actor.
    VorlaPhys::VehicleNoDrive* LiveVehicle() const;
    // The rest position as a fraction of the travel, in [0, 1].
    float TargetFraction() const;
    void WriteOffsets(VorlaPhys::VehicleNoDrive& vehicle) const;
    void WriteSuspensionTravel(VorlaPhys::VehicleNoDrive& vehicle, bool withSpring) const;
    void WriteForcePoints(VorlaPhys::VehicleNoDrive& vehicle) const;
    void WakeBody() const;

    Vector3f m_Center;
    float m_Radius = 0.5f;
    JointSpring m_SuspensionSpring{35000.0f, 4500.0f, 0.5f};
    float m_SuspensionDistance = 0.3f;
    float m_ForceAppPointDistance = 0.0f;
    float m_Mass = 20.0f;
    float m_WheelDampingRate = 0.25f;
    // The vehicle reads both curves through one pointer to the first: keep them adjacent, in order.
    WheelFrictionCurve m_ForwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve m_SidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    Rigidbody* m_AttachedBody = nullptr;
    int32_t m_WheelIndex = -1;
};

// Spreads the body's mass over its vehicle's enabled wheels from their offsets (evenly when the
// centre of mass lies outside them), each at least 0.00001, and rewrites every wheel's offsets.
void UpdateVehicleSprungMasses(Rigidbody& body, VorlaPhys::VehicleNoDrive& vehicle, float totalMass);
