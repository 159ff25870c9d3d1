/*
 * Arranges children in a grid of equal cells. The two input steps turn the child count,
 * constraint, spacing and padding into the size the group asks for, and the two layout steps then
 * apply the result through SetCellsAlongAxis. Order matters: the horizontal input step runs the
 * base step before m_RectChildren is read, and with a flexible constraint the row count depends on
 * the width the group has by then. The column formula appears in both the vertical input step and
 * the placement step, and the two must agree.
 */
#include "ScriptAPI/UI/Layout/GridLayoutGroup.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/UI/UIImage.h"

#include <cmath>

namespace VorlaEngine::UI
{
void GridLayoutGroup::Construct(GridLayoutGroup* self)
{
    // A new grid has 100 by 100 cells without gaps. The count of 2 has no effect until a fixed
    // column or row constraint is chosen.
    self->m_StartCorner = Corner::UpperLeft;
    self->m_StartAxis = Axis::Horizontal;
    self->m_CellSize = Vector2{100, 100};
    self->m_Spacing = Vector2{0, 0};
    self->m_Constraint = Constraint::Flexible;
    self->m_ConstraintCount = 2;
    LayoutGroup::Construct(self);
}

int32_t GridLayoutGroup::UsedConstraintCount() const
{
    // The result is used as a divisor in OtherCount, so it must not be 0. A stored 0 or -3 gives
    // 1.
    return m_ConstraintCount < 1 ? 1 : m_ConstraintCount;
}

int32_t GridLayoutGroup::OtherCount(int32_t count) const
{
    // Division rounded up, so a partly filled line still counts as one. Seven children at 3 per
    // line give 2.333 and so 3 lines. The 0.001 keeps an exact quotient from being pushed up by
    // float error: 6 by 3 gives 1.999 and so 2. No children give 0.
    return Mathf::CeilToInt(float(m_RectChildren->Count()) / float(count) - 0.001f);
}

void GridLayoutGroup::CalculateLayoutInputHorizontal()
{
    // The vertical input step does not repeat this base call and works on the same m_RectChildren.
    LayoutGroup::CalculateLayoutInputHorizontal();
    int32_t minColumns = 0;
    int32_t preferredColumns = 0;
    if (m_Constraint == Constraint::FixedColumnCount)
    {
        minColumns = preferredColumns = UsedConstraintCount();
    }
    else if (m_Constraint == Constraint::FixedRowCount)
    {
        minColumns = preferredColumns = OtherCount(UsedConstraintCount());
    }
    else
    {
        // A flexible grid can shrink to one column but prefers a shape close to a square: 10
        // children have a root of about 3.16, so 4 columns are preferred.
        minColumns = 1;
        preferredColumns = Mathf::CeilToInt(std::sqrt(float(m_RectChildren->Count())));
    }
    const float padding = PaddingAlong(0);
    // Each column brings one spacing, but n columns have only n - 1 gaps, so one spacing is taken
    // off again. Three columns of 100 with spacing 10 and padding 20 ask for 20 + 330 - 10 = 340.
    SetLayoutInputForAxis(padding + (m_CellSize.x + m_Spacing.x) * float(minColumns) - m_Spacing.x,
                          padding + (m_CellSize.x + m_Spacing.x) * float(preferredColumns) - m_Spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical()
{
    int32_t minRows = 0;
    if (m_Constraint == Constraint::FixedColumnCount)
    {
        minRows = OtherCount(UsedConstraintCount());
    }
    else if (m_Constraint == Constraint::FixedRowCount)
    {
        minRows = UsedConstraintCount();
    }
    else
    {
        // The rows needed depend on how many columns fit, so this reads the actual width. Running
        // it before the width is set would give a height for the wrong number of columns.
        const float width = SizeAlong(0);
        // Adding one spacing to the inner width makes up for the last column having no gap after
        // it. For width 340, padding 20, cells of 100 and spacing 10 this is 330.001 / 110, which
        // floors to 3. The 0.001 keeps an exact fit from dropping to 2, and the lower limit of 1
        // keeps a column when the group is narrower than a cell.
        const int32_t cellCountX = Mathf::Max(
            1, Mathf::FloorToInt((width - PaddingAlong(0) + m_Spacing.x + 0.001f) / (m_CellSize.x + m_Spacing.x)));
        minRows = Mathf::CeilToInt(float(m_RectChildren->Count()) / float(cellCountX));
    }
    const float minSpace = PaddingAlong(1) + (m_CellSize.y + m_Spacing.y) * float(minRows) - m_Spacing.y;
    // Minimum and preferred height are the same, since the row count is already settled here.
    SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal()
{
    SetCellsAlongAxis(0);
}

void GridLayoutGroup::SetLayoutVertical()
{
    SetCellsAlongAxis(1);
}

void GridLayoutGroup::SetCellsAlongAxis(int32_t axis)
{
    const int32_t childCount = m_RectChildren->Count();
    // The horizontal step sets anchors and both cell dimensions, then returns without placing
    // anything, because positions also need the final height.
    if (axis == 0)
    {
        // With a cell size that is not finite the children are still tracked and anchored, but
        // keep the size they had.
        const bool finite = std::isfinite(m_CellSize.x) && std::isfinite(m_CellSize.y);
        for (int32_t i = 0; i < childCount; ++i)
        {
            RectTransform* rect = (*m_RectChildren)[i];
            m_Tracker.Add(this, rect, DrivenTransformProperties::All);
            // Both anchors go to the same point, so the child does not stretch with the group and
            // sizeDelta is its whole size.
            rect->set_anchorMin(Vector2{0, 1});
            rect->set_anchorMax(Vector2{0, 1});
            if (finite)
            {
                rect->set_sizeDelta(m_CellSize);
            }
        }
        return;
    }
    const float width = SizeAlong(0);
    const float height = SizeAlong(1);
    int32_t cellCountX = 1;
    int32_t cellCountY = 1;
    if (m_Constraint == Constraint::FixedColumnCount)
    {
        // A fixed count does not look at the group's size, so the cells can reach past its edges
        // when it is too small.
        cellCountX = UsedConstraintCount();
        cellCountY = OtherCount(cellCountX);
    }
    else if (m_Constraint == Constraint::FixedRowCount)
    {
        cellCountY = UsedConstraintCount();
        cellCountX = OtherCount(cellCountY);
    }
    else
    {
        // Keep this the same as in CalculateLayoutInputVertical; otherwise the height asked for
        // would be based on another number of columns than the one used for placing.
        cellCountX = Mathf::Max(
            1, Mathf::FloorToInt((width - PaddingAlong(0) + m_Spacing.x + 0.001f) / (m_CellSize.x + m_Spacing.x)));
        cellCountY = Mathf::Max(
            1, Mathf::FloorToInt((height - PaddingAlong(1) + m_Spacing.y + 0.001f) / (m_CellSize.y + m_Spacing.y)));
    }
    // A fixed count computed from no children is 0; nothing is placed then anyway.
    cellCountX = Mathf::Max(cellCountX, 1);
    cellCountY = Mathf::Max(cellCountY, 1);
    // The corner's number holds two flags: the remainder by 2 is 1 for the right side and the
    // quotient is 1 for the lower side. LowerLeft, 2, gives 0 and 1; LowerRight, 3, gives 1 and 1.
    // Renumbering the enum would break this.
    const int32_t cornerX = int32_t(m_StartCorner) % 2;
    const int32_t cornerY = int32_t(m_StartCorner) / 2;
    int32_t cellsPerMainAxis = 0;
    int32_t actualCellCountX = 0;
    int32_t actualCellCountY = 0;
    if (m_StartAxis == Axis::Horizontal)
    {
        // The line length stays untrimmed for index arithmetic, while the actual counts are
        // trimmed to the children present. With room for 3 columns and 2 rows but only 2 children,
        // the actual block is 2 by 1, so alignment does not count empty cells.
        cellsPerMainAxis = cellCountX;
        actualCellCountX = Mathf::Clamp(cellCountX, 1, childCount);
        actualCellCountY = Mathf::Clamp(cellCountY, 1, Mathf::CeilToInt(float(childCount) / float(cellCountX)));
    }
    else
    {
        cellsPerMainAxis = cellCountY;
        actualCellCountY = Mathf::Clamp(cellCountY, 1, childCount);
        actualCellCountX = Mathf::Clamp(cellCountX, 1, Mathf::CeilToInt(float(childCount) / float(cellCountY)));
    }
    // Size of the block without padding: 3 columns of 100 with spacing 10 need 300 + 20 = 320.
    const float requiredX = float(actualCellCountX) * m_CellSize.x + float(actualCellCountX - 1) * m_Spacing.x;
    const float requiredY = float(actualCellCountY) * m_CellSize.y + float(actualCellCountY - 1) * m_Spacing.y;
    const float startX = GetStartOffset(0, requiredX);
    const float startY = GetStartOffset(1, requiredY);
    for (int32_t i = 0; i < childCount; ++i)
    {
        int32_t positionX = 0;
        int32_t positionY = 0;
        // The main axis takes the remainder and the other axis the quotient. With 3 cells per
        // line, child 5 lands in column 2 of row 1 when filling horizontally, and in column 1 of
        // row 2 when filling vertically.
        if (m_StartAxis == Axis::Horizontal)
        {
            positionX = i % cellsPerMainAxis;
            positionY = i / cellsPerMainAxis;
        }
        else
        {
            positionX = i / cellsPerMainAxis;
            positionY = i % cellsPerMainAxis;
        }
        // Starting from the right mirrors the column within the actual block: with 3 columns, 0
        // becomes 2 and 2 becomes 0. Mirroring within the untrimmed count would leave a gap on the
        // starting side.
        if (cornerX == 1)
        {
            positionX = actualCellCountX - 1 - positionX;
        }
        if (cornerY == 1)
        {
            positionY = actualCellCountY - 1 - positionY;
        }
        RectTransform* rect = (*m_RectChildren)[i];
        // The step from cell to cell is the cell plus one spacing. With a start of 10, cells of
        // 100 and spacing 10, column 2 begins at 10 + 220 = 230. Both axes are written in this one
        // pass.
        SetChildAlongAxis(rect, 0, startX + (m_CellSize.x + m_Spacing.x) * float(positionX), m_CellSize.x);
        SetChildAlongAxis(rect, 1, startY + (m_CellSize.y + m_Spacing.y) * float(positionY), m_CellSize.y);
    }
}

namespace
{
using Grid = GridLayoutGroup;
constexpr uint32_t kFamily = Managed::kFieldFamily;

Detail::EnumMember<Grid::Corner> s_CornerMembers[] = {{"UpperLeft", Grid::Corner::UpperLeft},
                                                      {"UpperRight", Grid::Corner::UpperRight},
                                                      {"LowerLeft", Grid::Corner::LowerLeft},
                                                      {"LowerRight", Grid::Corner::LowerRight}};
Detail::EnumMember<Grid::Axis> s_AxisMembers[] = {{"Horizontal", Grid::Axis::Horizontal},
                                                  {"Vertical", Grid::Axis::Vertical}};
Detail::EnumMember<Grid::Constraint> s_ConstraintMembers[] = {{"Flexible", Grid::Constraint::Flexible},
                                                              {"FixedColumnCount", Grid::Constraint::FixedColumnCount},
                                                              {"FixedRowCount", Grid::Constraint::FixedRowCount}};

// Nested types are registered under the outer name, a slash and their own name.
Managed::Class* const s_Corner = Detail::RegisterEnum("VorlaEngine.UI", "GridLayoutGroup/Corner", s_CornerMembers);
Managed::Class* const s_Axis = Detail::RegisterEnum("VorlaEngine.UI", "GridLayoutGroup/Axis", s_AxisMembers);
Managed::Class* const s_Constraint =
    Detail::RegisterEnum("VorlaEngine.UI", "GridLayoutGroup/Constraint", s_ConstraintMembers);

// Fields, constructor and accessors are registered here; the four layout overrides are not in the
// list. Each SerializeField belongs to the field just before it.
Managed::Class* const s_GridLayoutGroup = Managed::ClassBuilder<Grid>(kUIImage, "VorlaEngine.UI", "GridLayoutGroup")
                                              .Parent<LayoutGroup>()
                                              .Field<&Grid::m_StartCorner>("m_StartCorner", kFamily)
                                              .Attribute<SerializeField>()
                                              .Field<&Grid::m_StartAxis>("m_StartAxis", kFamily)
                                              .Attribute<SerializeField>()
                                              .Field<&Grid::m_CellSize>("m_CellSize", kFamily)
                                              .Attribute<SerializeField>()
                                              .Field<&Grid::m_Spacing>("m_Spacing", kFamily)
                                              .Attribute<SerializeField>()
                                              .Field<&Grid::m_Constraint>("m_Constraint", kFamily)
                                              .Attribute<SerializeField>()
                                              .Field<&Grid::m_ConstraintCount>("m_ConstraintCount", kFamily)
                                              .Attribute<SerializeField>()
                                              .Constructor<&Grid::Construct>()
                                              .Method<&Grid::get_startCorner>("get_startCorner")
                                              .Method<&Grid::set_startCorner>("set_startCorner")
                                              .Method<&Grid::get_startAxis>("get_startAxis")
                                              .Method<&Grid::set_startAxis>("set_startAxis")
                                              .Method<&Grid::get_cellSize>("get_cellSize")
                                              .Method<&Grid::set_cellSize>("set_cellSize")
                                              .Method<&Grid::get_spacing>("get_spacing")
                                              .Method<&Grid::set_spacing>("set_spacing")
                                              .Method<&Grid::get_constraint>("get_constraint")
                                              .Method<&Grid::set_constraint>("set_constraint")
                                              .Method<&Grid::get_constraintCount>("get_constraintCount")
                                              .Method<&Grid::set_constraintCount>("set_constraintCount")
                                              .Register();
} // namespace
} // namespace VorlaEngine::UI
