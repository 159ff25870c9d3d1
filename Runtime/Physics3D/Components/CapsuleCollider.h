#pragma once

#include "Runtime/Physics3D/Components/Collider.h"

// A capsule of `m_Radius` and total `m_Height` along the local axis `m_Direction` (0 x, 1 y, 2 z)
// around `m_Center`. The kit's capsule lies along its own x axis, so the frame turns onto the axis.
class CapsuleCollider final : public Collider
{
public:
    static constexpr int32_t kClassID = 136;

    explicit CapsuleCollider(MemLabelIdentifier label);

    void AfterLoad(int32_t mode) override;
    void Reset() override;
    void ResetWithContext() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override;
    Matrix4x4f GetShapeWorldMatrix(const Transform& transform) const override;
    void TransformChanged(int32_t flags) override;
    void UpdateStaticActorPose() override;
    AABB GetBounds() override;

    // The kit radius changes alone: the half height stays until the height or scale changes.
    void SetRadius(float radius);

    float GetRadius() const { return m_Radius; }

    void SetHeight(float height);

    float GetHeight() const { return m_Height; }

    int32_t GetDirection() const { return m_Direction; }

    // Stored only; the shape takes it at its next creation.
    void SetDirection(int32_t direction) { m_Direction = direction; }

    void SetCenter(const Vector3f& center);

    const Vector3f& GetCenter() const { return m_Center; }

    // The kit radius and cylinder length under the lossy scale times `multiplier`.
    void GetScaledDimensions(float& radius, float& length,
                             const Vector3f& multiplier = Vector3f(1.0f, 1.0f, 1.0f)) const;
    Quaternionf GetAxisRotation() const;
    // The shape's frame for the collider's own Transform.
    Matrix4x4f GetWorldMatrix() const;

protected:
    ~CapsuleCollider() override = default;

private:
    float m_Radius = 0.5f;
    float m_Height = 1.0f;
    int32_t m_Direction = 1;
    Vector3f m_Center;
};

VORLA_PPTR_TYPE_STRING(CapsuleCollider, "CapsuleCollider")
