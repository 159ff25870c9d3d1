#pragma once

#include "Runtime/Physics2D/Collider2D.h"

// A circle of "m_Radius" around the offset, scaled by the larger of the Transform's x and y scale.
class CircleCollider2D final : public Collider2D
{
public:
    static constexpr int32_t kClassID = 58;

    struct Shape
    {
        float radius = 0.5f;

        template <class TransferT>
        void TransferRecord(TransferT& transfer, Behaviour& behaviour, Fields& shared);
    };

    explicit CircleCollider2D(MemLabelIdentifier label);

    void Reset() override;
    // Sizes the shape from the bounds of the renderer on the same game object, when it has any.
    void ResetWithContext() override;
    void CheckConsistency() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void BuildShapes(const Rigidbody2D* excluded) override;

    float GetRadius() const { return m_Shape.radius; }

    // Clamped to [0.0001, 1000000]; rebuilds only a collider that has fixtures.
    void SetRadius(float radius);

protected:
    ~CircleCollider2D() override = default;

private:
    Shape m_Shape;
};
