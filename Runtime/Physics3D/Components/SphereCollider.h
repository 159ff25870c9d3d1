/*
 * Declares the sphere collider, whose radius and centre are stored unscaled and turned into world
 * values on request.
 */
#pragma once

#include "Runtime/Physics3D/Components/Collider.h"

// A sphere of `m_Radius` around `m_Center`; the largest axis of the lossy scale scales the radius.
class SphereCollider final : public Collider
{
public:
    static constexpr int32_t kClassID = 135;

    explicit SphereCollider(MemLabelIdentifier label);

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

    void SetRadius(float radius);

    float GetRadius() const { return m_Radius; }

    void SetCenter(const Vector3f& center);

    const Vector3f& GetCenter() const { return m_Center; }

    // `multiplier` applies per axis before the largest is chosen, so it can change which axis
    // wins: scale (2, 1, 1) with (0.25, 1, 1) yields a factor of 1, not 2.
    float GetScaledRadius(const Vector3f& multiplier = Vector3f(1.0f, 1.0f, 1.0f)) const;
    Vector3f GetWorldCenter() const;

protected:
    ~SphereCollider() override = default;

private:
    float m_Radius = 0.5f;
    // In the transform's local space; GetWorldCenter converts it.
    Vector3f m_Center;
};

VORLA_PPTR_TYPE_STRING(SphereCollider, "SphereCollider")
