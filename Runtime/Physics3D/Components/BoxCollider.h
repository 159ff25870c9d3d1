#pragma once

#include "Runtime/Physics3D/Components/Collider.h"

// A box of `m_Size` around `m_Center` (both in the object's local, scaled space).
class BoxCollider final : public Collider
{
public:
    static constexpr int32_t kClassID = 65;

    explicit BoxCollider(MemLabelIdentifier label);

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

    void SetSize(const Vector3f& size);

    const Vector3f& GetSize() const { return m_Size; }

    void SetCenter(const Vector3f& center);

    const Vector3f& GetCenter() const { return m_Center; }

    // The kit's half extents under the lossy scale times `multiplier`, each at least the float epsilon.
    Vector3f GetHalfExtents(const Vector3f& multiplier = Vector3f(1.0f, 1.0f, 1.0f)) const;

protected:
    ~BoxCollider() override = default;

private:
    Vector3f m_Center;
    Vector3f m_Size;
};

// The smallest kit dimension a formula gives: NaN and infinity give it too.
inline float AtLeastKitDimension(float value, float smallest)
{
    return value > smallest && value < 3.4e38f ? value : smallest;
}
