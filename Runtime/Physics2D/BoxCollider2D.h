#pragma once

#include "Runtime/Physics2D/Collider2D.h"

// A rectangle of "m_Size" around the offset: one polygon fixture.
class BoxCollider2D final : public Collider2D
{
public:
    static constexpr int32_t kClassID = 61;

    struct Shape
    {
        Vector2f size; // (0, 0) until reset

        template <class TransferT>
        void TransferRecord(TransferT& transfer, Behaviour& behaviour, Fields& shared);
    };

    explicit BoxCollider2D(MemLabelIdentifier label);

    void Reset() override;
    // Sizes the shape from the bounds of the renderer on the same game object, when it has any.
    void ResetWithContext() override;
    void CheckConsistency() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void BuildShapes(const Rigidbody2D* excluded) override;

    const Vector2f& GetSize() const { return m_Shape.size; }

    // Components of 0.0001 or less become 0.0001.
    void SetSize(const Vector2f& size);

protected:
    ~BoxCollider2D() override = default;

private:
    Shape m_Shape;
};
