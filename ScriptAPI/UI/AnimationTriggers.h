/*
 * Keeps four managed strings, one for each visual state of a control, and hands them out through
 * plain getters and setters. Nothing is checked or announced on a change: a setter stores the
 * pointer it gets, null included, and the next getter call returns it.
 */
#pragma once

#include "Platform/Managed/ManagedTypes.h"

// VorlaEngine.UI.AnimationTriggers: the animator trigger a selectable control sets per state.
namespace VorlaEngine::UI
{
class AnimationTriggers : public Managed::Object
{
public:
    static constexpr const char* kDefaultNormalAnimName = "Normal";
    // The text is "Highlighted" although the constant says Selected, so it belongs with
    // m_HighlightedTrigger.
    static constexpr const char* kDefaultSelectedAnimName = "Highlighted";
    static constexpr const char* kDefaultPressedAnimName = "Pressed";
    static constexpr const char* kDefaultDisabledAnimName = "Disabled";

    Managed::String* m_NormalTrigger;
    Managed::String* m_HighlightedTrigger;
    Managed::String* m_PressedTrigger;
    Managed::String* m_DisabledTrigger;

    // Static and given the object explicitly, so a derived type can run it on its own instance.
    static void Construct(AnimationTriggers* self);

    Managed::String* get_normalTrigger() { return m_NormalTrigger; }

    void set_normalTrigger(Managed::String* value) { m_NormalTrigger = value; }

    Managed::String* get_highlightedTrigger() { return m_HighlightedTrigger; }

    void set_highlightedTrigger(Managed::String* value) { m_HighlightedTrigger = value; }

    Managed::String* get_pressedTrigger() { return m_PressedTrigger; }

    void set_pressedTrigger(Managed::String* value) { m_PressedTrigger = value; }

    Managed::String* get_disabledTrigger() { return m_DisabledTrigger; }

    void set_disabledTrigger(Managed::String* value) { m_DisabledTrigger = value; }
};
} // namespace VorlaEngine::UI
