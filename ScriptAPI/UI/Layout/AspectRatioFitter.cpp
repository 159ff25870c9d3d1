/*
 * Sizes a rectangle to a width-to-height ratio. Enabling the component, a changed setting and a
 * change of the rectangle's dimensions all lead at once to UpdateRect, with no deferred step in
 * between. UpdateRect drops its earlier claim on the rectangle, checks the ratio, claims the
 * rectangle again through m_Tracker and writes the new size. Each mode computes from a side it
 * does not write or from the parent, so a run set off by its own write arrives at the same size.
 */
#include "ScriptAPI/UI/Layout/AspectRatioFitter.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/UI/Layout/LayoutInterfaces.h"
#include "ScriptAPI/UI/Layout/LayoutRebuilder.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "ScriptAPI/UI/UIImage.h"

#include <cmath>

namespace VorlaEngine::UI
{
void AspectRatioFitter::Construct(AspectRatioFitter* self)
{
    self->m_AspectMode = AspectMode::None;
    self->m_AspectRatio = 1;
    self->m_Rect = nullptr;
}

void AspectRatioFitter::set_aspectMode(AspectMode value)
{
    // SetStruct stores the value and reports whether it changed, so assigning the current mode
    // again costs no recalculation.
    if (SetPropertyUtility::SetStruct(m_AspectMode, value))
    {
        SetDirty();
    }
}

void AspectRatioFitter::set_aspectRatio(float value)
{
    if (SetPropertyUtility::SetStruct(m_AspectRatio, value))
    {
        SetDirty();
    }
}

RectTransform* AspectRatioFitter::get_rectTransform()
{
    // The lookup is cached. If no component is found m_Rect stays null, so the search is repeated
    // on the next call and callers must be ready for null.
    if (VorlaEngine::Object::op_Equality(m_Rect, nullptr))
    {
        m_Rect = GetComponent<RectTransform>();
    }
    return m_Rect;
}

void AspectRatioFitter::OnEnable()
{
    SetDirty();
}

void AspectRatioFitter::OnDisable()
{
    // Gives up the claim on the rectangle and asks for a layout pass. The size and anchors written
    // earlier are not put back here.
    m_Tracker.Clear();
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void AspectRatioFitter::OnRectTransformDimensionsChange()
{
    UpdateRect();
}

void AspectRatioFitter::SetDirty()
{
    UpdateRect();
}

void AspectRatioFitter::UpdateRect()
{
    // An inactive component returns before the tracker is cleared; releasing the claim on
    // disabling is left to OnDisable.
    if (!IsActive())
    {
        return;
    }
    // Clearing comes before the checks, so a bad ratio, a missing rectangle or mode None leaves
    // nothing marked as driven.
    m_Tracker.Clear();
    if (!std::isfinite(m_AspectRatio) || !(m_AspectRatio > 0))
    {
        return;
    }
    RectTransform* rect = get_rectTransform();
    if (rect == nullptr)
    {
        return;
    }
    switch (m_AspectMode)
    {
        case AspectMode::WidthControlsHeight:
        {
            m_Tracker.Add(this, rect, DrivenTransformProperties::All);
            // A width of 320 at ratio 1.6 gives a height of 200.
            const float height = rect->get_rect().width() / m_AspectRatio;
            // A valid ratio can still overflow: a width of 1e10 at ratio 1e-30 would be 1e40,
            // beyond a float. The size is then left alone.
            if (std::isfinite(height))
            {
                rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, height);
            }
            break;
        }
        case AspectMode::HeightControlsWidth:
        {
            m_Tracker.Add(this, rect, DrivenTransformProperties::All);
            // The inverse of the case above: a height of 200 at ratio 1.6 gives a width of 320.
            const float width = rect->get_rect().height() * m_AspectRatio;
            if (std::isfinite(width))
            {
                rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, width);
            }
            break;
        }
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent:
        {
            m_Tracker.Add(this, rect, DrivenTransformProperties::All);
            // The anchors must be stretched over the parent before the size is worked out, because
            // GetSizeDeltaToProduceSize reads them back.
            rect->set_anchorMin(Vector2{0, 0});
            rect->set_anchorMax(Vector2{1, 1});
            rect->set_anchoredPosition(Vector2{0, 0});
            // The axis left at 0 takes the parent's full side, since the anchors span it.
            Vector2 sizeDelta{0, 0};
            const Vector2 parentSize = GetParentSize();
            // With a 1000 by 500 parent and ratio 1.6, full height needs a width of 800, which is
            // below 1000. Fitting then sets x to 800 - 1000 = -200, giving 800 by 500; enveloping
            // takes the other branch and sets y to 625 - 500 = 125, giving 1000 by 625.
            if ((parentSize.y * m_AspectRatio < parentSize.x) == (m_AspectMode == AspectMode::FitInParent))
            {
                sizeDelta.x = GetSizeDeltaToProduceSize(parentSize.y * m_AspectRatio, 0);
            }
            else
            {
                sizeDelta.y = GetSizeDeltaToProduceSize(parentSize.x / m_AspectRatio, 1);
            }
            if (std::isfinite(sizeDelta.x) && std::isfinite(sizeDelta.y))
            {
                rect->set_sizeDelta(sizeDelta);
            }
            break;
        }
        default:
            break;
    }
}

Vector2 AspectRatioFitter::GetParentSize()
{
    RectTransform* own = get_rectTransform();
    Transform* parent = own != nullptr ? own->get_parent() : nullptr;
    // The type test has to precede the static_cast, which checks nothing itself. With no parent
    // rectangle the size is 0 by 0, and both size deltas come out as 0.
    if (parent == nullptr || !Managed::IsInstanceOf(parent->AsObject(), Managed::ClassOf<RectTransform>()))
    {
        return Vector2{0, 0};
    }
    const Rect rect = static_cast<RectTransform*>(parent)->get_rect();
    return Vector2{rect.width(), rect.height()};
}

float AspectRatioFitter::GetSizeDeltaToProduceSize(float size, int32_t axis)
{
    RectTransform* rect = get_rectTransform();
    const Vector2 anchorMin = rect->get_anchorMin();
    const Vector2 anchorMax = rect->get_anchorMax();
    const Vector2 parentSize = GetParentSize();
    // Anchors already supply their span of the parent, so only the remainder is returned: for a
    // size of 800 in a parent 1000 wide with anchors at 0.25 and 0.75, that is 800 - 500 = 300.
    return axis == 0 ? size - parentSize.x * (anchorMax.x - anchorMin.x)
                     : size - parentSize.y * (anchorMax.y - anchorMin.y);
}

namespace
{
using A = AspectRatioFitter;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

Detail::EnumMember<A::AspectMode> s_AspectModes[] = {{"None", A::AspectMode::None},
                                                     {"WidthControlsHeight", A::AspectMode::WidthControlsHeight},
                                                     {"HeightControlsWidth", A::AspectMode::HeightControlsWidth},
                                                     {"FitInParent", A::AspectMode::FitInParent},
                                                     {"EnvelopeParent", A::AspectMode::EnvelopeParent}};
Managed::Class* const s_AspectMode =
    Detail::RegisterEnum("VorlaEngine.UI", "AspectRatioFitter/AspectMode", s_AspectModes);

// Runs during static initialization. Members are registered under string names, so renaming one in
// C++ leaves its registered name as it was.
Managed::Class* const s_AspectRatioFitter =
    Managed::ClassBuilder<A>(kUIImage, "VorlaEngine.UI", "AspectRatioFitter")
        .Parent<EventSystems::UIBehaviour>()
        .Implements<ILayoutSelfController>()
        .Field<&A::m_AspectMode>("m_AspectMode", kPrivate)
        .Attribute<SerializeField>()
        .Field<&A::m_AspectRatio>("m_AspectRatio", kPrivate)
        .Attribute<SerializeField>()
        .Field<&A::m_Rect>("m_Rect", kPrivate)
        .Constructor<&A::Construct>()
        .Method<&A::get_aspectMode>("get_aspectMode")
        .Method<&A::set_aspectMode>("set_aspectMode")
        .Method<&A::get_aspectRatio>("get_aspectRatio")
        .Method<&A::set_aspectRatio>("set_aspectRatio")
        .Method<&A::get_rectTransform>("get_rectTransform")
        .Method<&A::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<&A::OnDisable>("OnDisable", kFamilyVirtual)
        .Method<&A::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kFamilyVirtual)
        .Method<&A::SetLayoutHorizontal>("SetLayoutHorizontal", kVirtual)
        .Method<&A::SetLayoutVertical>("SetLayoutVertical", kVirtual)
        .Method<&A::SetDirty>("SetDirty", Managed::kMethodFamily)
        .Register();
} // namespace
} // namespace VorlaEngine::UI
