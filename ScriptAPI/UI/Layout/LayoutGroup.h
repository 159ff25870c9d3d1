#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/TextGenerator.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"

#include <cstdint>

// VorlaEngine.UI.LayoutGroup: sizes and places the children of its rectangle. It reports the total
// min, preferred and flexible size of its contents per axis (x horizontal, y vertical) and sets the
// children's rectangles; the children taking part are gathered once a pass, in the horizontal
// calculation. Positions along axis 1 run downward from the top edge.
namespace VorlaEngine
{
class RectOffset;
}

namespace VorlaEngine::UI
{
class LayoutGroup : public EventSystems::UIBehaviour
{
public:
    RectOffset* m_Padding;
    TextAnchor m_ChildAlignment;
    RectTransform* m_Rect;
    DrivenRectTransformTracker m_Tracker;
    Vector2 m_TotalMinSize;
    Vector2 m_TotalPreferredSize;
    Vector2 m_TotalFlexibleSize;
    Managed::List<RectTransform*>* m_RectChildren;

    static void Construct(LayoutGroup* self);

    RectOffset* get_padding() { return m_Padding; }

    void set_padding(RectOffset* value) { SetProperty(m_Padding, value); }

    TextAnchor get_childAlignment() { return m_ChildAlignment; }

    void set_childAlignment(TextAnchor value) { SetProperty(m_ChildAlignment, value); }

    RectTransform* get_rectTransform();

    Managed::List<RectTransform*>* get_rectChildren() { return m_RectChildren; }

    virtual void CalculateLayoutInputHorizontal();
    virtual void CalculateLayoutInputVertical() = 0;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;

    float get_minWidth() { return m_TotalMinSize.x; }

    float get_preferredWidth() { return m_TotalPreferredSize.x; }

    float get_flexibleWidth() { return m_TotalFlexibleSize.x; }

    float get_minHeight() { return m_TotalMinSize.y; }

    float get_preferredHeight() { return m_TotalPreferredSize.y; }

    float get_flexibleHeight() { return m_TotalFlexibleSize.y; }

    int32_t get_layoutPriority() { return 0; }

    float GetTotalMinSize(int32_t axis) { return axis == 0 ? m_TotalMinSize.x : m_TotalMinSize.y; }

    float GetTotalPreferredSize(int32_t axis) { return axis == 0 ? m_TotalPreferredSize.x : m_TotalPreferredSize.y; }

    float GetTotalFlexibleSize(int32_t axis) { return axis == 0 ? m_TotalFlexibleSize.x : m_TotalFlexibleSize.y; }

    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis);
    float GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding);
    // A position or size that is not finite is not written: the child keeps its value on that axis.
    void SetChildAlongAxis(RectTransform* rect, int32_t axis, float pos, float size);

    bool get_isRootLayoutGroup();
    void SetDirty();

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnDidApplyAnimationProperties() override;
    virtual void OnTransformChildrenChanged();

protected:
    // Left plus right for axis 0, top plus bottom otherwise; the leading inset is left or top.
    float PaddingAlong(int32_t axis);
    float LeadingPadding(int32_t axis);
    float SizeAlong(int32_t axis);

    template <class T>
    void SetProperty(T& currentValue, T newValue)
    {
        if constexpr (std::is_pointer_v<T>)
        {
            if (currentValue == newValue)
            {
                return;
            }
        }
        else if (Detail::ValueEquals(currentValue, newValue))
        {
            return;
        }
        currentValue = newValue;
        SetDirty();
    }
};
} // namespace VorlaEngine::UI
