#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Physics3D/Components/PhysicMaterial.h"
#include "Runtime/Physics3D/Kit/VorlaPhys.h"
#include "Runtime/Physics3D/PhysicsListNode.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class Collider;
class Rigidbody;
class Transform;

// A message a collider leaves for the next fixed step to log (a shape it could not make as
// configured).
struct ColliderMessage
{
    explicit ColliderMessage(Collider* collider)
        : node(collider)
    {
    }

    PhysicsListNode<Collider> node;
    EngineString text;
};

// The contact-report request bits of filter word 0 for a game object's supported-message mask:
// bit 0 (a stay handler) asks for every touch, bit 1 (enter or exit) for found and lost.
uint32_t ColliderContactReportBits(uint32_t supportedMessages);

// The base of the 3D colliders. It owns one kit shape while enabled and active: on the actor of
// the nearest active Rigidbody up the hierarchy, or on a static actor of its own. It writes the
// shape's material, trigger state and filter words; subclasses build the geometry.
class Collider : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 56;
    static constexpr int32_t kMeshColliderClassID = 64;
    // Added to the Transform's change flags by the collider's own centre setters.
    static constexpr int32_t kChangedByCollider = int32_t(0x80000000u);

    explicit Collider(MemLabelIdentifier label);

    static void InitializeClass();
    static void CleanupClass();

    void AfterLoad(int32_t mode) override;
    void SetChangeInterestMask(uint32_t mask) override;
    void HandleDeactivation(int32_t operation) override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    virtual void SetEnabled(bool enabled);

    bool GetEnabled() const { return m_Enabled; }

    virtual bool SupportsMaterial() const { return true; }

    virtual bool SupportsTrigger() const { return true; }

    virtual void SetIsTrigger(bool trigger);

    virtual bool GetIsTrigger() const { return m_IsTrigger; }

    // The body whose actor carries the shape; null without a shape or on an own static actor.
    virtual Rigidbody* GetRigidbody() const;
    virtual AABB GetBounds();
    // Drops an existing shape, builds the geometry and attaches it, leaving `ignore` out.
    virtual void Create(const Rigidbody* ignore) = 0;
    // The geometry again from the current lossy scale.
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    virtual void ReCreate();
    virtual void CreateIfNeeded();
    // The shape's frame in the world, without scale.
    virtual Matrix4x4f GetShapeWorldMatrix(const Transform& transform) const;
    virtual void TransformChanged(int32_t flags);
    virtual void UpdateStaticActorPose();

    void SetMaterial(PPtr<PhysicMaterial> material);

    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }

    // The kit material of the referenced material; null when there is none.
    VorlaPhys::Material* GetPxMaterial() const;

    VorlaPhys::Shape* GetShape() const { return m_Shape; }

    // The scene released the shape with its actor: the collider keeps no pointer to it.
    virtual void ForgetShape();

    float GetContactOffset() const { return m_ContactOffset; }

    Rigidbody* FindRigidbody(const Rigidbody* ignore) const;
    void CreateActorWithShape(const VorlaPhys::Geometry& geometry, const Rigidbody* ignore);
    void CreateShape(const VorlaPhys::Geometry& geometry, VorlaPhys::RigidActor& actor, int32_t collisionDetection,
                     bool collisionsDisabled, const VorlaPhys::Transform& localPose = VorlaPhys::Transform());
    // The shape's frame relative to the body's Transform without its scale; false when not finite.
    bool ComputeShapeToBodyMatrix(const Transform& bodyTransform, Matrix4x4f& out) const;
    // The rotation (normalised) and translation of a shape-to-body matrix.
    static VorlaPhys::Transform ShapeLocalPoseOf(const Matrix4x4f& matrix);
    // The Transform's lossy scale, one when no transform up the hierarchy scales or turns.
    static Vector3f LossyScaleOf(const Transform* transform);
    static void SetShapeLocalPose(VorlaPhys::Shape& shape, VorlaPhys::RigidActor& actor, const Matrix4x4f& matrix);
    void SetCollisionsDisabledBit(bool disabled);
    void UpdateRigidbodyMass();
    void UpdateLayer();

    bool IsIgnoring(const Collider* other) const;
    // Both colliders stop (or start again) colliding with each other.
    void IgnoreCollision(Collider& other, bool ignore);

    // Leaves `text` for the next fixed step to log with the collider's place in the scene.
    void DeferMessage(const char* text);

    ColliderMessage& GetDeferredMessage() { return m_DeferredMessage; }

    Transform* GetTransform() const;

protected:
    ~Collider() override;

    // The base's Transform step and then the shape's geometry, frame and mass, as the primitives
    // share it.
    void TransformChangedWithShape(int32_t flags);

    PPtr<PhysicMaterial> m_Material;
    VorlaPhys::Shape* m_Shape = nullptr;
    bool m_IsTrigger = false;
    bool m_Enabled = true;

private:
    VorlaPhys::Material* ChooseKitMaterial() const;
    void WriteShapeFlags(VorlaPhys::RigidActor& actor);
    // `flags` with the trigger and simulation bits this collider's settings and its actor call for.
    uint32_t ShapeFlagsFor(uint32_t flags, const VorlaPhys::RigidActor& actor) const;

    dynamic_array<Collider*> m_IgnoredColliders;
    float m_ContactOffset = 0.0f;
    ColliderMessage m_DeferredMessage;
};
