/*
 * Holds what the layout groups share: gathering the children, keeping the totals per axis, turning
 * an alignment into a start position and writing child rectangles. In a pass the horizontal
 * calculation must run first, because it refills the child list that the later steps use. Derived
 * groups then store totals with SetLayoutInputForAxis, which the size getters report to the
 * group's own parent, and place children through GetStartOffset and SetChildAlongAxis. Changes to
 * the group itself end in LayoutRebuilder::MarkLayoutForRebuild.
 */
#include "ScriptAPI/UI/Layout/LayoutGroup.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/UI/ComponentListPool.h"
#include "ScriptAPI/UI/Layout/LayoutInterfaces.h"
#include "ScriptAPI/UI/Layout/LayoutRebuilder.h"
#include "ScriptAPI/UI/UIImage.h"

#include <cmath>

namespace VorlaEngine::UI
{
void LayoutGroup::Construct(LayoutGroup* self)
{
    self->m_Padding = RectOffset::New(0, 0, 0, 0);
    self->m_ChildAlignment = TextAnchor::UpperLeft;
    self->m_Rect = nullptr;
    self->m_TotalMinSize = Vector2();
    self->m_TotalPreferredSize = Vector2();
    self->m_TotalFlexibleSize = Vector2();
    // Created once and then cleared and refilled in each horizontal calculation.
    self->m_RectChildren = Managed::NewList<RectTransform*>();
}

// Looks the component up on first use and keeps it. The test uses the engine's equality, not a
// pointer comparison, so the lookup is repeated whenever the engine counts the kept reference as
// null.
RectTransform* LayoutGroup::get_rectTransform()
{
    if (VorlaEngine::Object::op_Equality(m_Rect, nullptr))
    {
        m_Rect = GetComponent<RectTransform>();
    }
    return m_Rect;
}

// Derived groups that override this need the base call before they measure, or they would work on
// the children of the previous pass.
void LayoutGroup::CalculateLayoutInputHorizontal()
{
    m_RectChildren->Clear();
    Transform* transform = get_transform();
    const int32_t childCount = transform->get_childCount();
    for (int32_t i = 0; i < childCount; ++i)
    {
        Transform* child = transform->GetChild(i);
        // Children with a plain Transform have no rectangle to size, so they are skipped.
        if (child == nullptr || !Managed::IsInstanceOf(child->AsObject(), Managed::ClassOf<RectTransform>()))
        {
            continue;
        }
        auto* rect = static_cast<RectTransform*>(child);
        Component* ignorerComponent = rect->GetComponent(VorlaEngine::Object::TypeOf<ILayoutIgnorer>());
        auto* ignorer = reinterpret_cast<ILayoutIgnorer*>(ignorerComponent);
        // A child takes part when it is active in the hierarchy and has no ignorer, or its ignorer
        // answers false. The interface pointer is used only after the null test on the component.
        if (rect->get_gameObject()->get_activeInHierarchy() &&
            (ignorerComponent == nullptr || !ignorer->get_ignoreLayout()))
        {
            m_RectChildren->Add(rect);
        }
    }
    // Children are recorded again by SetChildAlongAxis as they are placed, so one that has left
    // the layout does not stay recorded as driven by this group.
    m_Tracker.Clear();
}

// Axis 0 fills the x parts and any other value the y parts. The other axis is left alone, so the
// widths survive the vertical calculation.
void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis)
{
    if (axis == 0)
    {
        m_TotalMinSize.x = totalMin;
        m_TotalPreferredSize.x = totalPreferred;
        m_TotalFlexibleSize.x = totalFlexible;
    }
    else
    {
        m_TotalMinSize.y = totalMin;
        m_TotalPreferredSize.y = totalPreferred;
        m_TotalFlexibleSize.y = totalFlexible;
    }
}

float LayoutGroup::PaddingAlong(int32_t axis)
{
    // A stored null padding is no padding.
    if (m_Padding == nullptr)
    {
        return 0;
    }
    return float(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
}

float LayoutGroup::LeadingPadding(int32_t axis)
{
    if (m_Padding == nullptr)
    {
        return 0;
    }
    return float(axis == 0 ? m_Padding->get_left() : m_Padding->get_top());
}

// Reads the rectangle as it is now. Used while placing children, it relies on the parent having
// sized this group on that axis already, which the parent-first order of the control walk
// provides.
float LayoutGroup::SizeAlong(int32_t axis)
{
    const Rect rect = get_rectTransform()->get_rect();
    return axis == 0 ? rect.width() : rect.height();
}

// Returns where the first child starts, measured from the left or top edge. With a width of 200,
// left padding 10, right padding 30 and content of 100, the required space is 140 and the surplus
// 60; centred, the result is 10 + 60 * 0.5 = 40. Content that does not fit gives a negative
// surplus, so a centred or end-aligned start can fall before the padding.
float LayoutGroup::GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding)
{
    const float requiredSpace = requiredSpaceWithoutPadding + PaddingAlong(axis);
    const float surplusSpace = SizeAlong(axis) - requiredSpace;
    const int32_t alignment = int32_t(m_ChildAlignment);
    // TextAnchor counts row by row, three to a row: the remainder is the column and the quotient
    // the row. Value 5 gives column 2 and row 1, so factor 1 (right) on axis 0 and 0.5 (middle) on
    // axis 1.
    const float alignmentOnAxis = float(axis == 0 ? alignment % 3 : alignment / 3) * 0.5f;
    return LeadingPadding(axis) + surplusSpace * alignmentOnAxis;
}

void LayoutGroup::SetChildAlongAxis(RectTransform* rect, int32_t axis, float pos, float size)
{
    if (rect == nullptr)
    {
        return;
    }
    // Recorded before the finite test, so a child counts as driven even when its values are not
    // written.
    m_Tracker.Add(this, rect, DrivenTransformProperties::All);
    if (!std::isfinite(pos) || !std::isfinite(size))
    {
        return;
    }
    rect->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

// True when the parent carries no ILayoutGroup component. The lookup does not ask whether that
// component is enabled.
bool LayoutGroup::get_isRootLayoutGroup()
{
    Transform* parent = get_transform()->get_parent();
    if (parent == nullptr)
    {
        return true;
    }
    return parent->GetComponent(VorlaEngine::Object::TypeOf<ILayoutGroup>()) == nullptr;
}

void LayoutGroup::SetDirty()
{
    if (IsActive())
    {
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    }
}

void LayoutGroup::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

// Releases the children, then marks the rectangle directly instead of through SetDirty, so the
// request does not depend on IsActive.
void LayoutGroup::OnDisable()
{
    m_Tracker.Clear();
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

// A nested group is resized by its parent's layout, which goes on to lay out the nested group in
// the same pass. Only a root group has to ask for a pass of its own.
void LayoutGroup::OnRectTransformDimensionsChange()
{
    UIBehaviour::OnRectTransformDimensionsChange();
    if (get_isRootLayoutGroup())
    {
        SetDirty();
    }
}

void LayoutGroup::OnDidApplyAnimationProperties()
{
    SetDirty();
}

// Adding, removing or reordering children alters both the totals and the positions.
void LayoutGroup::OnTransformChildrenChanged()
{
    SetDirty();
}

namespace
{
using G = LayoutGroup;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;
constexpr uint32_t kFamily = Managed::kFieldFamily;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

// Registered as abstract, since the vertical calculation and both SetLayout steps are left to
// derived groups. Implementing ILayoutGroup is what lets the rebuilder climb through this
// rectangle when it looks for the layout root.
Managed::Class* const s_LayoutGroup =
    Managed::ClassBuilder<G>(kUIImage, "VorlaEngine.UI", "LayoutGroup")
        .Parent<EventSystems::UIBehaviour>()
        .Abstract()
        .Implements<ILayoutElement>()
        .Implements<ILayoutGroup>()
        .Field<&G::m_Padding>("m_Padding", kFamily)
        .Attribute<SerializeField>()
        .Field<&G::m_ChildAlignment>("m_ChildAlignment", kFamily)
        .Attribute<SerializeField>()
        .Field<&G::m_Rect>("m_Rect", kPrivate)
        .Field<&G::m_TotalMinSize>("m_TotalMinSize", kPrivate)
        .Field<&G::m_TotalPreferredSize>("m_TotalPreferredSize", kPrivate)
        .Field<&G::m_TotalFlexibleSize>("m_TotalFlexibleSize", kPrivate)
        .Field<&G::m_RectChildren>("m_RectChildren", kFamily)
        .Constructor<&G::Construct>()
        .Method<&G::get_padding>("get_padding")
        .Method<&G::set_padding>("set_padding")
        .Method<&G::get_childAlignment>("get_childAlignment")
        .Method<&G::set_childAlignment>("set_childAlignment")
        .Method<&G::get_rectTransform>("get_rectTransform")
        .Method<&G::get_rectChildren>("get_rectChildren")
        .Method<&G::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<&G::OnDisable>("OnDisable", kFamilyVirtual)
        .Method<&G::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kFamilyVirtual)
        .Method<&G::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", kFamilyVirtual)
        .Method<&G::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", kVirtual)
        .Method<&G::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", kVirtual)
        .Method<&G::get_minWidth>("get_minWidth", kVirtual)
        .Method<&G::get_preferredWidth>("get_preferredWidth", kVirtual)
        .Method<&G::get_flexibleWidth>("get_flexibleWidth", kVirtual)
        .Method<&G::get_minHeight>("get_minHeight", kVirtual)
        .Method<&G::get_preferredHeight>("get_preferredHeight", kVirtual)
        .Method<&G::get_flexibleHeight>("get_flexibleHeight", kVirtual)
        .Method<&G::get_layoutPriority>("get_layoutPriority", kVirtual)
        .Method<&G::SetLayoutHorizontal>("SetLayoutHorizontal", kVirtual)
        .Method<&G::SetLayoutVertical>("SetLayoutVertical", kVirtual)
        .Method<&G::OnTransformChildrenChanged>("OnTransformChildrenChanged", kFamilyVirtual)
        .Method<&G::GetTotalMinSize>("GetTotalMinSize")
        .Method<&G::GetTotalPreferredSize>("GetTotalPreferredSize")
        .Method<&G::GetTotalFlexibleSize>("GetTotalFlexibleSize")
        .Method<&G::SetLayoutInputForAxis>("SetLayoutInputForAxis")
        .Method<&G::GetStartOffset>("GetStartOffset")
        .Method<&G::SetChildAlongAxis>("SetChildAlongAxis")
        .Method<&G::get_isRootLayoutGroup>("get_isRootLayoutGroup")
        .Method<&G::SetDirty>("SetDirty")
        .Register();

// Covers the seven getters of ILayoutElement, which a layout pass may ask many times.
const bool s_UnboxedAnswers = RegisterUnboxedLayoutAnswers<G>(Managed::TypeSlot<G>());
} // namespace
} // namespace VorlaEngine::UI
