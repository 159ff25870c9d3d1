#pragma once

#include "ScriptAPI/Engine/Color.h"

// VorlaEngine.UI.ColorBlock: a selectable control's colour per state, the multiplier applied to
// each, and the length of a fade between states. Compared field by field by the property setters.
namespace VorlaEngine::UI
{
struct ColorBlock
{
    Color m_NormalColor;
    Color m_HighlightedColor;
    Color m_PressedColor;
    Color m_DisabledColor;
    float m_ColorMultiplier = 0.0f;
    float m_FadeDuration = 0.0f;

    Color get_normalColor() { return m_NormalColor; }

    void set_normalColor(Color value) { m_NormalColor = value; }

    Color get_highlightedColor() { return m_HighlightedColor; }

    void set_highlightedColor(Color value) { m_HighlightedColor = value; }

    Color get_pressedColor() { return m_PressedColor; }

    void set_pressedColor(Color value) { m_PressedColor = value; }

    Color get_disabledColor() { return m_DisabledColor; }

    void set_disabledColor(Color value) { m_DisabledColor = value; }

    float get_colorMultiplier() { return m_ColorMultiplier; }

    void set_colorMultiplier(float value) { m_ColorMultiplier = value; }

    float get_fadeDuration() { return m_FadeDuration; }

    void set_fadeDuration(float value) { m_FadeDuration = value; }

    static ColorBlock get_defaultColorBlock();
};
} // namespace VorlaEngine::UI
