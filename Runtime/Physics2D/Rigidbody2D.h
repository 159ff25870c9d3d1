#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class Transform;
struct RootMotionData;

// How a body may sleep; stored as one byte.
enum Rigidbody2DSleepMode : uint8_t
{
    kRigidbody2DNeverSleep = 0,
    kRigidbody2DStartAwake = 1,
    kRigidbody2DStartAsleep = 2,
};

enum Rigidbody2DInterpolationMode : uint8_t
{
    kRigidbody2DNoInterpolation = 0,
    kRigidbody2DInterpolate = 1,
    kRigidbody2DExtrapolate = 2,
};

enum ForceMode2D : int32_t
{
    kForceMode2DForce = 0,
    kForceMode2DImpulse = 1,
};

// The component that gives its game object a Box2D body: it carries the stored body settings into
// the body, follows outside changes to its Transform and offers forces, velocities and moves.
// Angles are degrees at this interface and radians inside the body.
class Rigidbody2D final : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 50;

    // The stored record, in transfer order.
    struct Settings
    {
        float mass = 1.0f;
        float linearDrag = 0.0f;
        float angularDrag = 0.05f;
        float gravityScale = 1.0f;
        bool fixedAngle = false;
        bool isKinematic = false;
        uint8_t interpolate = kRigidbody2DNoInterpolation;
        uint8_t sleepingMode = kRigidbody2DStartAwake;
        uint8_t collisionDetection = 0; // 1: continuous (a Box2D bullet)

        bool operator==(const Settings&) const = default;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit Rigidbody2D(MemLabelIdentifier label);

    static void InitializeClass();
    static void CleanupClass();

    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void HandleDeactivation(int32_t operation) override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    const Settings& GetSettings() const { return m_Settings; }

    void CreateBody();

    b2Body* GetBody() const { return m_Body; }

    bool IsBodyActive() const;
    bool IsBodyAsleep() const;

    float GetMass() const { return m_Settings.mass; }

    void SetMass(float mass);
    void SetLinearDrag(float drag);
    void SetAngularDrag(float drag);
    void SetGravityScale(float scale);
    void SetIsKinematic(bool kinematic);
    void SetFixedAngle(bool fixed);
    void SetInterpolation(uint8_t mode);
    void SetSleepingMode(uint8_t mode);
    void SetCollisionDetection(uint8_t mode);

    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    float GetAngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    void AddForce(const Vector2f& force, int32_t mode);
    void AddRelativeForce(const Vector2f& force, int32_t mode);
    void AddTorque(float torque, int32_t mode);
    void MovePosition(const Vector2f& target);
    void MoveAngle(float targetRadians);

    // Transform changes from outside the simulation: bits of the "OnTransformChanged" mask.
    void TransformChanged(int32_t mask);
    void ApplyRootMotion(RootMotionData& motion);

    // Fixtures' owners on the body, each once; 0 without a body.
    size_t GetAttachedColliders(dynamic_array<Object*>& out) const;

    // Back to the origin with angle 0, velocities cleared for a non-static body.
    void ResetNonFinitePose();

    // Ends a pending MovePosition: the linear damping comes back from the stored drag.
    void EndPendingMovePosition();
    // Ends a pending MoveAngle: the saved angular velocity and the angular damping come back.
    void EndPendingMoveAngle();

    Rigidbody2DInterpolation& GetInterpolation() { return m_Interpolation; }

    const Rigidbody2DInterpolation& GetInterpolation() const { return m_Interpolation; }

    Physics2DListNode<Rigidbody2D>& GetDepthNode() { return m_DepthNode; }

    Rigidbody2DWriteTarget& GetWriteTarget() { return m_WriteTarget; }

    // Seconds the body has stayed below both sleep tolerances, kept while the manager does the
    // sleeping itself.
    float& GetSleepTimer() { return m_Interpolation.sleepTimer; }

    Transform* GetTransform() const;

protected:
    ~Rigidbody2D() override;

private:
    void ApplySettingsToBody();
    void ClampSettings();
    void WakeBody();

    Settings m_Settings;
    b2Body* m_Body = nullptr;
    Physics2DListNode<Rigidbody2D> m_DepthNode;
    Rigidbody2DInterpolation m_Interpolation;
    Rigidbody2DWriteTarget m_WriteTarget;
};

// The active Rigidbody2D (exactly class 50) on the game object or the nearest ancestor, passing
// over `excluded`; none when there is none.
Rigidbody2D* FindRigidbody2D(Vorla::GameObject* gameObject, const Rigidbody2D* excluded);

// Box2D recomputed the body's mass; this makes it the module's: a dynamic body of a Rigidbody2D
// weighs its "m_Mass", its centre and inertia come from the solid fixtures of non-zero density
// (inertia scaled to that mass; 1 at the origin when none contributes), a kinematic body keeps 0.
void ApplyRigidbody2DMassRule(b2Body& body);
// The same rule for a body of the given mass, whatever its user data.
void ApplyPhysics2DMassRule(b2Body& body, float mass);

VORLA_PPTR_TYPE_STRING(Rigidbody2D, "Rigidbody2D")
