/*
 * Declares a component that answers the layout questions from plain stored fields, with the
 * setters routed through one change check that marks the layout for rebuilding.
 */
#pragma once

#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"

#include <cstdint>

// VorlaEngine.UI.LayoutElement: sizes a designer sets over what the rectangle's other elements
// report (priority 1 over their 0), or the rectangle taken out of its parent group. A negative size
// is unset: no opinion.
namespace VorlaEngine::UI
{
class LayoutElement : public EventSystems::UIBehaviour
{
public:
    // When true, the parent group leaves this rectangle out while gathering its children, so the
    // group neither measures nor places it.
    bool m_IgnoreLayout;
    // For this and the five sizes below, 0 is a real answer and differs from the unset -1.
    float m_MinWidth;
    float m_MinHeight;
    float m_PreferredWidth;
    float m_PreferredHeight;
    float m_FlexibleWidth;
    float m_FlexibleHeight;

    static void Construct(LayoutElement* self);

    bool get_ignoreLayout() { return m_IgnoreLayout; }

    void set_ignoreLayout(bool value);

    // The sizes are stored, not computed, so neither calculation step has work to do; both exist
    // because the interface requires them.
    void CalculateLayoutInputHorizontal() {}

    void CalculateLayoutInputVertical() {}

    float get_minWidth() { return m_MinWidth; }

    void set_minWidth(float value) { SetSize(m_MinWidth, value); }

    float get_minHeight() { return m_MinHeight; }

    void set_minHeight(float value) { SetSize(m_MinHeight, value); }

    float get_preferredWidth() { return m_PreferredWidth; }

    void set_preferredWidth(float value) { SetSize(m_PreferredWidth, value); }

    float get_preferredHeight() { return m_PreferredHeight; }

    void set_preferredHeight(float value) { SetSize(m_PreferredHeight, value); }

    float get_flexibleWidth() { return m_FlexibleWidth; }

    void set_flexibleWidth(float value) { SetSize(m_FlexibleWidth, value); }

    float get_flexibleHeight() { return m_FlexibleHeight; }

    void set_flexibleHeight(float value) { SetSize(m_FlexibleHeight, value); }

    int32_t get_layoutPriority() { return 1; }

    void OnEnable() override;
    void OnDisable() override;
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
    void OnDidApplyAnimationProperties() override;

private:
    // Writes `field` and calls SetDirty if the value changed. New size setters should go through
    // it, or a change would not reach the layout.
    void SetSize(float& field, float value);
    void SetDirty();
};
} // namespace VorlaEngine::UI
