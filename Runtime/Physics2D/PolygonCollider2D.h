#pragma once

#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Polygon2D.h"

// Any set of closed paths, concave, overlapping or nested: mapped into the body's frame,
// tessellated under the odd winding rule and merged into convex pieces of at most 8 vertices, one
// fixture each.
class PolygonCollider2D final : public Collider2D
{
public:
    static constexpr int32_t kClassID = 60;

    struct Shape
    {
        Polygon2D points;

        template <class TransferT>
        void TransferRecord(TransferT& transfer, Behaviour& behaviour, Fields& shared);
    };

    explicit PolygonCollider2D(MemLabelIdentifier label);

    void Reset() override;
    // Sizes the shape from the bounds of the renderer on the same game object, when it has any.
    void ResetWithContext() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void BuildShapes(const Rigidbody2D* excluded) override;

    const Polygon2D& GetPaths() const { return m_Shape.points; }

    // Path changes build nothing by themselves; the next rebuild takes them.
    Polygon2D& EditPaths() { return m_Shape.points; }

    // One path of `sides` points (sin t * radiusX + centreX, cos t * radiusY + centreY), t stepping
    // by 2 pi / sides from 0: the first point at the top, going clockwise.
    void SetRegularPolygon(int sides, bool rebuild, float radiusX, float radiusY, float centreX, float centreY);

protected:
    ~PolygonCollider2D() override = default;

private:
    Shape m_Shape;
};

// The convex pieces (each at most 8 points, counter-clockwise) of the contours under the odd winding
// rule: the tessellator's triangles merged greedily with their neighbours while the result stays
// convex; false when the tessellator fails.
bool DecomposeContours2D(const std::vector<std::vector<Vector2f>>& contours,
                         std::vector<std::vector<Vector2f>>& pieces);
