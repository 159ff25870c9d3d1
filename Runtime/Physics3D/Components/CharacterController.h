#pragma once

#include "Runtime/Physics3D/Components/Collider.h"
#include "Runtime/Physics3D/Kit/VorlaPhysCharacter.h"

#include <cstdint>

class CharacterController;
struct RootMotionData;
struct ScriptingObject;

// One collision a move met, as the kit reported it (the point in single precision).
struct ControllerHitRecord
{
    Collider* collider = nullptr;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength = 0.0f;
};

// The shapes a move sweeps against: never the controller's own shape, its own hierarchy's colliders,
// ignored layers or ignored pairs.
class ControllerContactFilter final : public VorlaPhys::QueryFilterCallback
{
public:
    explicit ControllerContactFilter(CharacterController& owner)
        : m_Owner(owner)
    {
    }

    void SetOwnShape(const VorlaPhys::Shape* shape) { m_OwnShape = shape; }

    const VorlaPhys::Shape* GetOwnShape() const { return m_OwnShape; }

    VorlaPhys::QueryHitType::Enum preFilter(const VorlaPhys::FilterData& filterData, const VorlaPhys::Shape* shape,
                                            const VorlaPhys::RigidActor* actor,
                                            VorlaPhys::HitFlags& queryFlags) override;

    VorlaPhys::QueryHitType::Enum postFilter(const VorlaPhys::FilterData&, const VorlaPhys::RaycastHit&) override
    {
        return VorlaPhys::QueryHitType::eBLOCK;
    }

private:
    CharacterController& m_Owner;
    const VorlaPhys::Shape* m_OwnShape = nullptr;
};

// A capsule moved by displacement requests: the kit slides it along obstacles, climbs steps up to
// `m_StepOffset` and keeps it off slopes steeper than `m_SlopeLimit` degrees. Its kit controller
// carries one kinematic capsule shape in the scene, which other bodies and queries meet.
class CharacterController final : public Collider
{
public:
    static constexpr int32_t kClassID = 143;
    static constexpr float kSmallestDimension = 0.00001f;
    // The kit's sweeps grow the capsule and square its sizes in floats: a stored radius near the
    // float range's end moved the controller to NaN.
    static constexpr float kLargestDimension = 1e9f;

    explicit CharacterController(MemLabelIdentifier label);

    static void InitializeClass();
    static void CleanupClass();

    void AfterLoad(int32_t mode) override;
    void Reset() override;
    void ResetWithContext() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void SetIsTrigger(bool trigger) override;
    AABB GetBounds() override;
    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(int32_t flags) override;

    // The kit's collision flags (4: touching below); 0 without a controller and for a displacement
    // that is not finite, which then changes nothing.
    uint32_t Move(const Vector3f& displacement);
    // Accumulates gravity into the vertical speed and moves by the animation's delta, its vertical
    // part blended towards the fall by the gravity weight; nothing while disabled.
    void ApplyBuiltinRootMotion(RootMotionData& motion);

    // The kit radius and cylinder length under the lossy scale, each at least 0.00001.
    void GetScaledDimensions(float& radius, float& height) const;

    void SetRadius(float radius);

    float GetRadius() const { return m_Radius; }

    void SetHeight(float height);

    float GetHeight() const { return m_Height; }

    void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }

    float GetSlopeLimit() const { return m_SlopeLimit; }

    void SetStepOffset(float offset) { m_StepOffset = offset; }

    float GetStepOffset() const { return m_StepOffset; }

    void SetSkinWidth(float width) { m_SkinWidth = width; }

    float GetSkinWidth() const { return m_SkinWidth; }

    void SetMinMoveDistance(float distance) { m_MinMoveDistance = distance; }

    float GetMinMoveDistance() const { return m_MinMoveDistance; }

    void SetCenter(const Vector3f& center) { m_Center = center; }

    const Vector3f& GetCenter() const { return m_Center; }

    void SetDetectCollisions(bool detect);

    bool GetDetectCollisions() const { return m_DetectCollisions; }

    float GetVerticalSpeed() const { return m_VerticalSpeed; }

    void SetVerticalSpeed(float speed) { m_VerticalSpeed = speed; }

    const Vector3f& GetVelocity() const { return m_Velocity; }

    uint32_t GetCollisionFlags() const { return m_CollisionFlags; }

    VorlaPhys::CapsuleController* GetKitController() const { return m_Controller; }

    // The controller manager released the kit controller with its scene.
    void ForgetController();

    // The description the next creation hands the kit.
    VorlaPhys::CapsuleControllerDesc DescribeController() const;

protected:
    ~CharacterController() override;

private:
    Vector3f WorldCenter() const;

    VorlaPhys::CapsuleController* m_Controller = nullptr;
    ControllerContactFilter m_ContactFilter;
    float m_MinMoveDistance = 0.001f;
    float m_SkinWidth = 0.08f;
    float m_SlopeLimit = 45.0f;
    float m_StepOffset = 0.3f;
    float m_Height = 2.0f;
    float m_Radius = 0.3f;
    Vector3f m_Center;
    bool m_DetectCollisions = true;
    float m_VerticalSpeed = 0.0f;
    Vector3f m_Velocity;
    uint32_t m_CollisionFlags = 0;
    double m_LastMoveTime = 0.0;
};

// Makes the script-side hit of one record for the controller's handlers; the scripting layer
// installs it, and without it the message carries the native record alone.
using ControllerHitScriptFactory = ScriptingObject* (*)(CharacterController& controller,
                                                        const ControllerHitRecord& hit);
void SetControllerHitScriptFactory(ControllerHitScriptFactory factory);
ControllerHitScriptFactory GetControllerHitScriptFactory();

// The one controller-against-controller filter: layers the matrix separates and ignored pairs pass
// through each other.
bool ControllersCollide(const VorlaPhys::Controller& a, const VorlaPhys::Controller& b);
