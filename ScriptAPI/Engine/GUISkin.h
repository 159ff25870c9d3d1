#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/ScriptableObject.h"

#include <cstdint>

// VorlaEngine.GUISkin: a named set of styles with a font and settings. The stored fields keep their
// order; the lookup table finds every style by name whatever its letter case.
namespace VorlaEngine
{
class Font;

class GUISettings : public Managed::ScriptObject
{
public:
    bool m_DoubleClickSelectsWord;
    bool m_TripleClickSelectsLine;
    Color m_CursorColor;
    float m_CursorFlashSpeed;
    Color m_SelectionColor;

    static void Construct(GUISettings* self);
};

class GUISkin : public ScriptableObject
{
public:
    static constexpr int kBuiltinStyleCount = 20;

    struct SkinChangedDelegate : Managed::Delegate
    {
        void Invoke();
    };

    // Over a snapshot of the registered styles.
    struct StyleEnumerator : Managed::ScriptObject
    {
        Managed::ArrayOf<GUIStyle*>* styles;
        int32_t index;

        bool MoveNext();
        GUIStyle* get_Current();

        void Reset() { index = -1; }
    };

    Font* m_Font;
    GUIStyle* m_box;
    GUIStyle* m_button;
    GUIStyle* m_toggle;
    GUIStyle* m_label;
    GUIStyle* m_textField;
    GUIStyle* m_textArea;
    GUIStyle* m_window;
    GUIStyle* m_horizontalSlider;
    GUIStyle* m_horizontalSliderThumb;
    GUIStyle* m_verticalSlider;
    GUIStyle* m_verticalSliderThumb;
    GUIStyle* m_horizontalScrollbar;
    GUIStyle* m_horizontalScrollbarThumb;
    GUIStyle* m_horizontalScrollbarLeftButton;
    GUIStyle* m_horizontalScrollbarRightButton;
    GUIStyle* m_verticalScrollbar;
    GUIStyle* m_verticalScrollbarThumb;
    GUIStyle* m_verticalScrollbarUpButton;
    GUIStyle* m_verticalScrollbarDownButton;
    GUIStyle* m_ScrollView;
    Managed::ArrayOf<GUIStyle*>* m_CustomStyles;
    GUISettings* m_Settings;
    // Keyed by the case-folded name: the names compare ordinal and case-insensitive.
    Managed::Dictionary<Managed::String*, GUIStyle*>* styles;

    static inline GUIStyle* ms_Error = nullptr;
    static inline SkinChangedDelegate* m_SkinChanged = nullptr;
    static inline GUISkin* current = nullptr;

    static void Construct(GUISkin* self);

    // The built-in style at a stored position (0 box ... 19 scroll view); none outside them.
    GUIStyle* GetBuiltinStyle(int index);

    void OnEnable();
    // Rebuilds the lookup table; logs when there is no custom-style array.
    void Apply();
    void BuildStyleCache();
    void MakeCurrent();
    // Null, after an error, when this skin is destroyed.
    GUIStyle* FindStyle(Managed::String* styleName);
    // Never null: a missing name gives the error style after a warning.
    GUIStyle* GetStyle(Managed::String* styleName);
    StyleEnumerator* GetEnumerator();
    static GUIStyle* get_error();

    Font* get_font() { return m_Font; }

    // On the current skin the default font changes at once.
    void set_font(Font* value);

    Managed::ArrayOf<GUIStyle*>* get_customStyles() { return m_CustomStyles; }

    void set_customStyles(Managed::ArrayOf<GUIStyle*>* value);

    GUISettings* get_settings() { return m_Settings; }

#define VORLA_GUISKIN_STYLE_PROPERTY(property, field)                                                                  \
    GUIStyle* get_##property()                                                                                         \
    {                                                                                                                  \
        return field;                                                                                                  \
    }                                                                                                                  \
    void set_##property(GUIStyle* value)                                                                               \
    {                                                                                                                  \
        field = value;                                                                                                 \
        Apply();                                                                                                       \
    }
    VORLA_GUISKIN_STYLE_PROPERTY(box, m_box)
    VORLA_GUISKIN_STYLE_PROPERTY(button, m_button)
    VORLA_GUISKIN_STYLE_PROPERTY(toggle, m_toggle)
    VORLA_GUISKIN_STYLE_PROPERTY(label, m_label)
    VORLA_GUISKIN_STYLE_PROPERTY(textField, m_textField)
    VORLA_GUISKIN_STYLE_PROPERTY(textArea, m_textArea)
    VORLA_GUISKIN_STYLE_PROPERTY(window, m_window)
    VORLA_GUISKIN_STYLE_PROPERTY(horizontalSlider, m_horizontalSlider)
    VORLA_GUISKIN_STYLE_PROPERTY(horizontalSliderThumb, m_horizontalSliderThumb)
    VORLA_GUISKIN_STYLE_PROPERTY(verticalSlider, m_verticalSlider)
    VORLA_GUISKIN_STYLE_PROPERTY(verticalSliderThumb, m_verticalSliderThumb)
    VORLA_GUISKIN_STYLE_PROPERTY(horizontalScrollbar, m_horizontalScrollbar)
    VORLA_GUISKIN_STYLE_PROPERTY(horizontalScrollbarThumb, m_horizontalScrollbarThumb)
    VORLA_GUISKIN_STYLE_PROPERTY(horizontalScrollbarLeftButton, m_horizontalScrollbarLeftButton)
    VORLA_GUISKIN_STYLE_PROPERTY(horizontalScrollbarRightButton, m_horizontalScrollbarRightButton)
    VORLA_GUISKIN_STYLE_PROPERTY(verticalScrollbar, m_verticalScrollbar)
    VORLA_GUISKIN_STYLE_PROPERTY(verticalScrollbarThumb, m_verticalScrollbarThumb)
    VORLA_GUISKIN_STYLE_PROPERTY(verticalScrollbarUpButton, m_verticalScrollbarUpButton)
    VORLA_GUISKIN_STYLE_PROPERTY(verticalScrollbarDownButton, m_verticalScrollbarDownButton)
    VORLA_GUISKIN_STYLE_PROPERTY(scrollView, m_ScrollView)
#undef VORLA_GUISKIN_STYLE_PROPERTY
};

// The 20 built-in style names in stored order.
extern const char* const kGUISkinBuiltinStyleNames[GUISkin::kBuiltinStyleCount];
} // namespace VorlaEngine
