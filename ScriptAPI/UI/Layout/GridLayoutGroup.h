#pragma once

#include "ScriptAPI/UI/Layout/LayoutGroup.h"

// VorlaEngine.UI.GridLayoutGroup: children as cells of one size in rows and columns, filled from a
// start corner along a start axis. The cells are sized in the horizontal step and placed in the
// vertical one, when the group's width and height are both final. A fixed constraint stored below 1
// lays out as 1; the stored count is kept.
namespace VorlaEngine::UI
{
class GridLayoutGroup : public LayoutGroup
{
public:
    enum class Corner : int32_t
    {
        UpperLeft = 0,
        UpperRight = 1,
        LowerLeft = 2,
        LowerRight = 3,
    };

    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };

    enum class Constraint : int32_t
    {
        Flexible = 0,
        FixedColumnCount = 1,
        FixedRowCount = 2,
    };

    Corner m_StartCorner;
    Axis m_StartAxis;
    Vector2 m_CellSize;
    Vector2 m_Spacing;
    Constraint m_Constraint;
    int32_t m_ConstraintCount;

    static void Construct(GridLayoutGroup* self);

    Corner get_startCorner() { return m_StartCorner; }

    void set_startCorner(Corner value) { SetProperty(m_StartCorner, value); }

    Axis get_startAxis() { return m_StartAxis; }

    void set_startAxis(Axis value) { SetProperty(m_StartAxis, value); }

    Vector2 get_cellSize() { return m_CellSize; }

    void set_cellSize(Vector2 value) { SetProperty(m_CellSize, value); }

    Vector2 get_spacing() { return m_Spacing; }

    void set_spacing(Vector2 value) { SetProperty(m_Spacing, value); }

    Constraint get_constraint() { return m_Constraint; }

    void set_constraint(Constraint value) { SetProperty(m_Constraint, value); }

    int32_t get_constraintCount() { return m_ConstraintCount; }

    void set_constraintCount(int32_t value) { SetProperty(m_ConstraintCount, value); }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    void SetCellsAlongAxis(int32_t axis);
    int32_t UsedConstraintCount() const;
    // The count along the other side when `count` cells make one side.
    int32_t OtherCount(int32_t count) const;
};
} // namespace VorlaEngine::UI
