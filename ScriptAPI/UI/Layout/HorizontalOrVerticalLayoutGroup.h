#pragma once

#include "ScriptAPI/UI/Layout/LayoutGroup.h"

// The row and the column: one algorithm along the group's direction (children one after another,
// space below the preferred total shared from min towards preferred, space above it given to the
// flexible children) and across it (each child on its own within the padded area).
namespace VorlaEngine::UI
{
class HorizontalOrVerticalLayoutGroup : public LayoutGroup
{
public:
    float m_Spacing;
    bool m_ChildForceExpandWidth;
    bool m_ChildForceExpandHeight;

    static void Construct(HorizontalOrVerticalLayoutGroup* self);

    float get_spacing() { return m_Spacing; }

    void set_spacing(float value) { SetProperty(m_Spacing, value); }

    bool get_childForceExpandWidth() { return m_ChildForceExpandWidth; }

    void set_childForceExpandWidth(bool value) { SetProperty(m_ChildForceExpandWidth, value); }

    bool get_childForceExpandHeight() { return m_ChildForceExpandHeight; }

    void set_childForceExpandHeight(bool value) { SetProperty(m_ChildForceExpandHeight, value); }

    void CalcAlongAxis(int32_t axis, bool isVertical);
    void SetChildrenAlongAxis(int32_t axis, bool isVertical);

private:
    struct ChildSizes
    {
        float min;
        float preferred;
        float flexible;
    };

    ChildSizes SizesOf(RectTransform* child, int32_t axis);
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup
{
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup
{
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};
} // namespace VorlaEngine::UI
