/*
 * Fits a rectangle's own width and height to what its layout elements report, one axis at a time.
 * Enabling, a dimension change or a new fit mode only asks for a rebuild; the size itself is
 * written in the two SetLayout steps. The horizontal step has to run first, because it clears the
 * tracker that both steps add to. The tables at the end register the class and its enum during
 * static initialization.
 */
#include "ScriptAPI/UI/Layout/ContentSizeFitter.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/UI/Layout/LayoutInterfaces.h"
#include "ScriptAPI/UI/Layout/LayoutRebuilder.h"
#include "ScriptAPI/UI/Layout/LayoutUtility.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "ScriptAPI/UI/UIImage.h"

#include <cmath>

namespace VorlaEngine::UI
{
void ContentSizeFitter::Construct(ContentSizeFitter* self)
{
    self->m_HorizontalFit = FitMode::Unconstrained;
    self->m_VerticalFit = FitMode::Unconstrained;
    self->m_Rect = nullptr;
}

void ContentSizeFitter::set_horizontalFit(FitMode value)
{
    // SetStruct does the store, as nothing else here assigns the field; a false result skips the
    // rebuild.
    if (SetPropertyUtility::SetStruct(m_HorizontalFit, value))
    {
        SetDirty();
    }
}

void ContentSizeFitter::set_verticalFit(FitMode value)
{
    if (SetPropertyUtility::SetStruct(m_VerticalFit, value))
    {
        SetDirty();
    }
}

RectTransform* ContentSizeFitter::get_rectTransform()
{
    // The lookup is made on first use and cached. While nothing is found it is repeated on each
    // call, and null is returned.
    if (VorlaEngine::Object::op_Equality(m_Rect, nullptr))
    {
        m_Rect = GetComponent<RectTransform>();
    }
    return m_Rect;
}

void ContentSizeFitter::OnEnable()
{
    SetDirty();
}

void ContentSizeFitter::OnDisable()
{
    // The rebuild is requested directly because SetDirty does nothing when IsActive is false,
    // which would lose the request from a component being switched off.
    m_Tracker.Clear();
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void ContentSizeFitter::OnRectTransformDimensionsChange()
{
    SetDirty();
}

void ContentSizeFitter::SetLayoutHorizontal()
{
    // Cleared in this step only: clearing again in the vertical step would drop the entry just
    // added for the width.
    m_Tracker.Clear();
    HandleSelfFittingAlongAxis(0);
}

void ContentSizeFitter::SetLayoutVertical()
{
    HandleSelfFittingAlongAxis(1);
}

void ContentSizeFitter::HandleSelfFittingAlongAxis(int32_t axis)
{
    const FitMode fitting = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    if (fitting == FitMode::Unconstrained)
    {
        return;
    }
    RectTransform* rect = get_rectTransform();
    if (rect == nullptr)
    {
        return;
    }
    // Registered before the size is checked, so the rectangle counts as driven even when no size
    // gets written.
    m_Tracker.Add(this, rect, DrivenTransformProperties::All);
    const float size = fitting == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis)
                                                   : LayoutUtility::GetPreferredSize(rect, axis);
    // NaN or infinity leaves this axis at its present size.
    if (!std::isfinite(size))
    {
        return;
    }
    // With PreferredSize on axis 0 and a reported 120, the width becomes 120 and the height is
    // left to the other step.
    rect->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

void ContentSizeFitter::SetDirty()
{
    // An inactive fitter asks for nothing; OnEnable makes the request later.
    if (IsActive())
    {
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    }
}

namespace
{
using C = ContentSizeFitter;
constexpr uint32_t kFamily = Managed::kFieldFamily;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

Detail::EnumMember<C::FitMode> s_FitModes[] = {{"Unconstrained", C::FitMode::Unconstrained},
                                               {"MinSize", C::FitMode::MinSize},
                                               {"PreferredSize", C::FitMode::PreferredSize}};
Managed::Class* const s_FitMode = Detail::RegisterEnum("VorlaEngine.UI", "ContentSizeFitter/FitMode", s_FitModes);

// Each Attribute call follows the field it marks, so insert new fields after a complete pair. The
// m_Rect cache carries no SerializeField.
Managed::Class* const s_ContentSizeFitter =
    Managed::ClassBuilder<C>(kUIImage, "VorlaEngine.UI", "ContentSizeFitter")
        .Parent<EventSystems::UIBehaviour>()
        .Implements<ILayoutSelfController>()
        .Field<&C::m_HorizontalFit>("m_HorizontalFit", kFamily)
        .Attribute<SerializeField>()
        .Field<&C::m_VerticalFit>("m_VerticalFit", kFamily)
        .Attribute<SerializeField>()
        .Field<&C::m_Rect>("m_Rect", kPrivate)
        .Constructor<&C::Construct>()
        .Method<&C::get_horizontalFit>("get_horizontalFit")
        .Method<&C::set_horizontalFit>("set_horizontalFit")
        .Method<&C::get_verticalFit>("get_verticalFit")
        .Method<&C::set_verticalFit>("set_verticalFit")
        .Method<&C::get_rectTransform>("get_rectTransform")
        .Method<&C::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<&C::OnDisable>("OnDisable", kFamilyVirtual)
        .Method<&C::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kFamilyVirtual)
        .Method<&C::SetLayoutHorizontal>("SetLayoutHorizontal", kVirtual)
        .Method<&C::SetLayoutVertical>("SetLayoutVertical", kVirtual)
        .Method<&C::SetDirty>("SetDirty", Managed::kMethodFamily)
        .Register();
} // namespace
} // namespace VorlaEngine::UI
