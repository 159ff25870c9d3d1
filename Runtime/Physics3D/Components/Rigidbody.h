#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics3D/Kit/VorlaPhys.h"
#include "Runtime/Physics3D/Kit/VorlaPhysVehicles.h"
#include "Runtime/Physics3D/PhysicsListNode.h"

#include <cstdint>
#include <memory>
#include <utility>

class Rigidbody;
class Transform;
struct RootMotionData;

using RigidbodyListNode = PhysicsListNode<Rigidbody>;

// The engine's force modes as scripts name them; other values act as Force.
struct ForceMode
{
    enum Enum : int32_t
    {
        Force = 0,
        Impulse = 1,
        VelocityChange = 2,
        Acceleration = 5,
    };
};

// The poses between which an interpolating body's Transform is placed during a frame. Exists while
// the body interpolates and is in the scene.
struct RigidbodyInterpolationRecord
{
    explicit RigidbodyInterpolationRecord(Rigidbody* body)
        : node(body)
    {
    }

    RigidbodyListNode node;
    Vector3f previousPosition;
    Quaternionf previousRotation = Quaternionf::identity();
    // Set by a teleport, cleared at each fixed step: the frame places no blended pose.
    bool skip = true;
};

// A dynamic body: one kit actor that carries the shapes of the colliders on its game object and on
// descendants without a body of their own, written back into its Transform after each step.
class Rigidbody final : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 54;
    static constexpr float kMinimumMass = 1e-7f;
    static constexpr float kMaximumMass = 1e9f;

    enum Interpolation : uint8_t
    {
        kNoInterpolation = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };

    enum Constraint : int32_t
    {
        FreezePositionX = 2,
        FreezePositionY = 4,
        FreezePositionZ = 8,
        FreezeRotationX = 16,
        FreezeRotationY = 32,
        FreezeRotationZ = 64,
        FreezeRotation = 112,
    };

    // The Transform placed a kinematic body last: the step writes no kit pose back.
    static constexpr uint32_t kTransformDrivenBit = 1;

    explicit Rigidbody(MemLabelIdentifier label);

    static void InitializeClass();
    static void CleanupClass();

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SetChangeInterestMask(uint32_t mask) override;
    void HandleDeactivation(int32_t operation) override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // Makes the kit actor (again when its scene membership changes), in the scene when asked.
    void Create(bool addToScene);
    // Releases the actor; with `recreateColliders` its colliders move to the next body up or to
    // static actors.
    void ReleaseActor(bool recreateColliders);

    // The actor with every requested mass update applied.
    VorlaPhys::RigidDynamic* GetActor() const
    {
        ApplyPendingMass();
        return m_Actor;
    }

    // The actor as it is, a mass update possibly still pending: for the colliders' shape work,
    // which requests another.
    VorlaPhys::RigidDynamic* GetActorKeepingMassPending() const { return m_Actor; }

    bool IsInScene() const { return m_InScene; }

    // The scene released its actors, this body's among them: the body keeps no pointer to it and
    // leaves the manager's lists.
    void ForgetActor();

    Transform* GetTransform() const;

    void UpdateWriteBackOrder();

    void SetMass(float mass);

    float GetStoredMass() const { return m_Mass; }

    float GetMass() const;
    void SetDrag(float drag);

    float GetDrag() const { return m_Drag; }

    void SetAngularDrag(float drag);

    float GetAngularDrag() const { return m_AngularDrag; }

    void SetUseGravity(bool use);

    bool GetUseGravity() const { return m_UseGravity; }

    void SetIsKinematic(bool kinematic);

    bool GetIsKinematic() const { return m_IsKinematic; }

    void SetCollisionDetectionMode(int32_t mode);

    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }

    void SetDetectCollisions(bool detect);

    bool GetDetectCollisions() const { return m_DetectCollisions; }

    void SetConstraints(int32_t constraints);

    int32_t GetConstraints() const { return m_Constraints; }

    uint8_t GetInterpolation() const { return m_Interpolate; }

    void SetInterpolation(uint8_t mode);

    bool GetAutomaticMassProperties() const { return m_AutomaticMass; }

    void SetCenterOfMass(const Vector3f& center);
    Vector3f GetCenterOfMass() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    void SetInertiaTensor(const Vector3f& inertia);
    Vector3f GetInertiaTensor() const;

    // Mass, centre and inertia from the colliders (or the wheels' sprung masses alone without
    // automatic mass). With a physics manager the work waits for the next step, for any other use of
    // the body or for the removal of one of its shapes, so that a frame's many collider changes
    // compute it once; the outcome is that of doing it at once.
    void UpdateMassDistribution();
    // What a new simulation shape asks of an automatic, non-kinematic body: mass frame and inertia
    // from the shapes at the actor's mass; deferred like UpdateMassDistribution.
    void UpdateShapeMass();

    // Does the deferred mass work now.
    void ApplyPendingMass() const
    {
        if (m_PendingMassNode.IsLinked())
        {
            const_cast<Rigidbody*>(this)->ApplyPendingMassNow();
        }
    }

    RigidbodyListNode& GetPendingMassNode() { return m_PendingMassNode; }

    // Frozen axes: positions held at the Transform's, velocities and inertia zeroed on them.
    void ApplyConstraints();
    void WakeUp();
    bool IsSleeping() const;

    uint32_t GetStateBits() const { return m_StateBits; }

    bool IsTransformDriven() const { return (m_StateBits & kTransformDrivenBit) != 0; }

    // Motion. Zero vectors, a kinematic body and a body outside the scene are ignored; a vector with
    // a NaN or infinite component is reported and ignored.
    static void ConvertForce(const Vector3f& force, int32_t mode, Vector3f& kitForce,
                             VorlaPhys::ForceMode::Enum& kitMode, float mass);
    void AddForce(const Vector3f& force, int32_t mode = ForceMode::Force);
    void AddRelativeForce(const Vector3f& force, int32_t mode = ForceMode::Force);
    void AddTorque(const Vector3f& torque, int32_t mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3f& torque, int32_t mode = ForceMode::Force);
    void SetVelocity(const Vector3f& velocity);
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetVelocity() const;
    Vector3f GetAngularVelocity() const;
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void MoveRotation(const Quaternionf& rotation);
    void SetKinematicTargetPosition(const Vector3f& position);
    void SetKinematicTargetRotation(const Quaternionf& rotation);
    void FetchPoseFromTransform();
    void TransformChanged(int32_t flags);
    void ApplyRootMotion(RootMotionData& motion);
    void UpdateInterpolationRecord();

    // Whether the kit's pose and velocities are all finite.
    bool HasFiniteKitState() const;
    // The same, giving the actor's pose it read (left as is without an actor).
    bool ReadFiniteKitState(VorlaPhys::Transform& pose) const;
    // The same for a caller that knows no mass work waits.
    bool ReadFiniteKitStateKeepingMassPending(VorlaPhys::Transform& pose) const;
    // After a step that left the actor with a non-finite pose or velocity: reported, and the actor
    // put back at its Transform's pose at rest.
    void RestoreFromTransform();

    // Moves the actor, skipping the interpolation of the next frame.
    void Teleport(const Vector3f& position, const Quaternionf& rotation);

    RigidbodyListNode& GetWriteBackNode() { return m_WriteBackNode; }

    // Null while the body does not interpolate or is outside the scene.
    RigidbodyInterpolationRecord* GetInterpolationRecord() { return m_InterpolationRecord.get(); }

    int32_t GetWriteBackDepth() const { return m_WriteBackDepth; }

    void SetWriteBackDepth(int32_t depth) { m_WriteBackDepth = depth; }

    // The kit vehicle of the body's wheel colliders; null without wheels.
    VorlaPhys::VehicleNoDrive* GetVehicle() const { return m_Vehicle; }

    // One record a slot of the vehicle (or of the last vehicle, after its last wheel left).
    VorlaPhys::WheelQueryResult* GetWheelQueryResults() const { return m_WheelQueryResults.get(); }

    int32_t GetVehicleIndex() const { return m_VehicleIndex; }

    void SetVehicleIndex(int32_t index) { m_VehicleIndex = index; }

    // The wheels' vehicle changes hands: a grown one replaces the old, or null when the last went.
    void SetVehicle(VorlaPhys::VehicleNoDrive* vehicle, int32_t index)
    {
        m_Vehicle = vehicle;
        m_VehicleIndex = index;
    }

    void SetWheelQueryResults(std::unique_ptr<VorlaPhys::WheelQueryResult[]> results)
    {
        m_WheelQueryResults = std::move(results);
    }

protected:
    ~Rigidbody() override;

private:
    void PushSettings();
    void ApplyPendingMassNow();
    void ComputeMassDistribution();
    void RequestMass(uint8_t kind);
    // With wheels: their sprung masses from `m_Mass` and the current mass frame.
    void UpdateWheelMasses();
    // Reports a non-finite argument of `operation`; true when the value may be used.
    bool CheckFinite(const Vector3f& value, const char* operation) const;
    bool CanTakeForces() const;
    void SetTransformDriven(bool driven);
    // Unlinks the write-back entry and tells the manager, whose table of the lists then goes stale.
    void LeaveWriteBack();

    // What every write-back reads, together after the component's header.
    VorlaPhys::RigidDynamic* m_Actor = nullptr;
    int32_t m_Constraints = 0;
    uint32_t m_StateBits = 0;
    bool m_IsKinematic = false;
    RigidbodyListNode m_WriteBackNode;
    // Linked in the manager's list while mass work waits, with the kinds asked for.
    RigidbodyListNode m_PendingMassNode;
    uint8_t m_PendingMass = 0;
    VorlaPhys::VehicleNoDrive* m_Vehicle = nullptr;
    std::unique_ptr<VorlaPhys::WheelQueryResult[]> m_WheelQueryResults;
    int32_t m_VehicleIndex = -1;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_InScene = false;
    bool m_AutomaticMass = true;
    bool m_UseGravity = true;
    int32_t m_CollisionDetection = 0;
    int32_t m_AppliedCollisionDetection = 0;
    bool m_DetectCollisions = true;
    bool m_AppliedDetectCollisions = true;
    uint8_t m_Interpolate = kNoInterpolation;
    int32_t m_WriteBackDepth = 0;
    std::unique_ptr<RigidbodyInterpolationRecord> m_InterpolationRecord;
};

// The kit's set-mass-and-update-inertia: centre of mass, inertia and its frame from the actor's
// simulation shapes at uniform density, keeping `mass`. False (nothing set) without such shapes.
bool SetMassAndUpdateInertia(VorlaPhys::RigidDynamic& actor, float mass);
