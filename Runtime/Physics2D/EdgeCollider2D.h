#pragma once

#include "Runtime/Physics2D/Collider2D.h"

// An open polyline through "m_Points" (plus the offset). Box2D's chains collide from one side only,
// so each segment is a two-sided edge fixture of its own, in point order.
class EdgeCollider2D final : public Collider2D
{
public:
    static constexpr int32_t kClassID = 68;

    struct Shape
    {
        dynamic_array<Vector2f> points{kMemPhysics2D};

        template <class TransferT>
        void TransferRecord(TransferT& transfer, Behaviour& behaviour, Fields& shared);
    };

    explicit EdgeCollider2D(MemLabelIdentifier label);

    void Reset() override;
    // Sizes the shape from the bounds of the renderer on the same game object, when it has any.
    void ResetWithContext() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void BuildShapes(const Rigidbody2D* excluded) override;

    const dynamic_array<Vector2f>& GetPoints() const { return m_Shape.points; }

    // False, with nothing changed, for fewer than 2 points.
    bool SetPoints(const Vector2f* points, size_t count);

protected:
    ~EdgeCollider2D() override = default;

private:
    Shape m_Shape;
};
