/*
 * Lays children out in a row or a column with one shared algorithm; the two concrete groups differ
 * in the isVertical flag they pass. Along the stacking axis child sizes and spacing add up, while
 * across it the largest child decides. CalcAlongAxis stores the totals for an axis and
 * SetChildrenAlongAxis reads them back to share out the real size, so the calculation for an axis
 * has to come before its layout. Both get child sizes from SizesOf, which keeps totals and shares
 * consistent.
 */
#include "ScriptAPI/UI/Layout/HorizontalOrVerticalLayoutGroup.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/UI/Layout/LayoutUtility.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::UI
{
void HorizontalOrVerticalLayoutGroup::Construct(HorizontalOrVerticalLayoutGroup* self)
{
    self->m_Spacing = 0;
    self->m_ChildForceExpandWidth = true;
    self->m_ChildForceExpandHeight = true;
    LayoutGroup::Construct(self);
}

HorizontalOrVerticalLayoutGroup::ChildSizes HorizontalOrVerticalLayoutGroup::SizesOf(RectTransform* child, int32_t axis)
{
    ChildSizes sizes{LayoutUtility::GetMinSize(child, axis), LayoutUtility::GetPreferredSize(child, axis),
                     LayoutUtility::GetFlexibleSize(child, axis)};
    // Forced expansion raises the flexible size to at least 1, so 0 becomes 1 while 3 stays 3.
    // Doing it here puts the raised value in the totals as well as in each child's share.
    if (axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight)
    {
        sizes.flexible = Mathf::Max(sizes.flexible, 1.0f);
    }
    return sizes;
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int32_t axis, bool isVertical)
{
    const float combinedPadding = PaddingAlong(axis);
    float totalMin = combinedPadding;
    float totalPreferred = combinedPadding;
    float totalFlexible = 0;
    // True when the axis runs across the stacking direction: axis 1 of a row or axis 0 of a
    // column. For a column on axis 1 both sides are true, so the result is false and sizes add up.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const int32_t count = m_RectChildren->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const ChildSizes child = SizesOf((*m_RectChildren)[i], axis);
        if (alongOtherAxis)
        {
            // Padding is added to each child before comparing because the running total already
            // contains it.
            totalMin = Mathf::Max(child.min + combinedPadding, totalMin);
            totalPreferred = Mathf::Max(child.preferred + combinedPadding, totalPreferred);
            totalFlexible = Mathf::Max(child.flexible, totalFlexible);
        }
        else
        {
            totalMin += child.min + m_Spacing;
            totalPreferred += child.preferred + m_Spacing;
            totalFlexible += child.flexible;
        }
    }
    // Each child added one spacing, but there is one gap fewer than children. Minimums of 30 and
    // 50 with spacing 10 and padding 20 give 120, then 110. An empty group added none, so it stays
    // at its padding.
    if (!alongOtherAxis && count > 0)
    {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    // Keeps the preferred total from falling below the minimum, since the layout step interpolates
    // between the two.
    totalPreferred = Mathf::Max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int32_t axis, bool isVertical)
{
    const float size = SizeAlong(axis);
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const int32_t count = m_RectChildren->Count();
    if (alongOtherAxis)
    {
        const float innerSize = size - PaddingAlong(axis);
        for (int32_t i = 0; i < count; ++i)
        {
            RectTransform* child = (*m_RectChildren)[i];
            const ChildSizes sizes = SizesOf(child, axis);
            // A child that is not flexible stops at its preferred size, while a flexible one can
            // fill the inner space. With 200 inside, a minimum of 50 and a preferred size of 80,
            // the child gets 80, or 200 if flexible.
            const float requiredSpace = Mathf::Clamp(innerSize, sizes.min, sizes.flexible > 0 ? size : sizes.preferred);
            SetChildAlongAxis(child, axis, GetStartOffset(axis, requiredSpace), requiredSpace);
        }
        return;
    }
    float pos = LeadingPadding(axis);
    const float totalMin = GetTotalMinSize(axis);
    const float totalPreferred = GetTotalPreferredSize(axis);
    const float totalFlexible = GetTotalFlexibleSize(axis);
    // Alignment matters only when space is left over and no child can take it. The total includes
    // padding, which is removed because GetStartOffset expects the content size alone.
    if (totalFlexible == 0 && totalPreferred < size)
    {
        pos = GetStartOffset(axis, totalPreferred - PaddingAlong(axis));
    }
    float minMaxLerp = 0;
    // Equal totals would divide by zero, so the factor stays 0. With totals of 100 and 300 and a
    // size of 200 it is 0.5, and a child between 20 and 60 gets 40.
    if (totalMin != totalPreferred)
    {
        minMaxLerp = Mathf::Clamp01((size - totalMin) / (totalPreferred - totalMin));
    }
    float itemFlexibleMultiplier = 0;
    // Only space beyond the preferred total is shared by flexible weight: 400 against 300 with a
    // total weight of 2 gives 50 per unit.
    if (size > totalPreferred && totalFlexible > 0)
    {
        itemFlexibleMultiplier = (size - totalPreferred) / totalFlexible;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        RectTransform* child = (*m_RectChildren)[i];
        const ChildSizes sizes = SizesOf(child, axis);
        const float childSize =
            Mathf::Lerp(sizes.min, sizes.preferred, minMaxLerp) + sizes.flexible * itemFlexibleMultiplier;
        SetChildAlongAxis(child, axis, pos, childSize);
        pos += childSize + m_Spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal()
{
    // The base step comes before CalcAlongAxis reads m_RectChildren; the vertical step does not
    // repeat it.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}

void HorizontalLayoutGroup::CalculateLayoutInputVertical()
{
    CalcAlongAxis(1, false);
}

void HorizontalLayoutGroup::SetLayoutHorizontal()
{
    SetChildrenAlongAxis(0, false);
}

void HorizontalLayoutGroup::SetLayoutVertical()
{
    SetChildrenAlongAxis(1, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    // For a column, axis 0 is the cross axis, so this takes the widest child and not a sum.
    CalcAlongAxis(0, true);
}

void VerticalLayoutGroup::CalculateLayoutInputVertical()
{
    CalcAlongAxis(1, true);
}

void VerticalLayoutGroup::SetLayoutHorizontal()
{
    SetChildrenAlongAxis(0, true);
}

void VerticalLayoutGroup::SetLayoutVertical()
{
    SetChildrenAlongAxis(1, true);
}

namespace
{
using HV = HorizontalOrVerticalLayoutGroup;
constexpr uint32_t kFamily = Managed::kFieldFamily;

// Defined above the two groups that name it as parent, because objects in one source file are
// initialized from top to bottom.
Managed::Class* const s_HorizontalOrVerticalLayoutGroup =
    Managed::ClassBuilder<HV>(kUIImage, "VorlaEngine.UI", "HorizontalOrVerticalLayoutGroup")
        .Parent<LayoutGroup>()
        .Abstract()
        .Field<&HV::m_Spacing>("m_Spacing", kFamily)
        .Attribute<SerializeField>()
        .Field<&HV::m_ChildForceExpandWidth>("m_ChildForceExpandWidth", kFamily)
        .Attribute<SerializeField>()
        .Field<&HV::m_ChildForceExpandHeight>("m_ChildForceExpandHeight", kFamily)
        .Attribute<SerializeField>()
        .Constructor<&HV::Construct>()
        .Method<&HV::get_spacing>("get_spacing")
        .Method<&HV::set_spacing>("set_spacing")
        .Method<&HV::get_childForceExpandWidth>("get_childForceExpandWidth")
        .Method<&HV::set_childForceExpandWidth>("set_childForceExpandWidth")
        .Method<&HV::get_childForceExpandHeight>("get_childForceExpandHeight")
        .Method<&HV::set_childForceExpandHeight>("set_childForceExpandHeight")
        .Method<&HV::CalcAlongAxis>("CalcAlongAxis", Managed::kMethodFamily)
        .Method<&HV::SetChildrenAlongAxis>("SetChildrenAlongAxis", Managed::kMethodFamily)
        .Register();

// Uses the shared Construct, so a row starts with zero spacing and expansion forced on both axes,
// as a column does.
Managed::Class* const s_HorizontalLayoutGroup =
    Managed::ClassBuilder<HorizontalLayoutGroup>(kUIImage, "VorlaEngine.UI", "HorizontalLayoutGroup")
        .Parent<HV>()
        .Constructor<&HV::Construct>()
        .Register();

Managed::Class* const s_VerticalLayoutGroup =
    Managed::ClassBuilder<VerticalLayoutGroup>(kUIImage, "VorlaEngine.UI", "VerticalLayoutGroup")
        .Parent<HV>()
        .Constructor<&HV::Construct>()
        .Register();
} // namespace
} // namespace VorlaEngine::UI
