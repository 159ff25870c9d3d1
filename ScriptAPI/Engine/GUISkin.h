#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/ScriptableObject.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

// The script-side GUI appearance records as far as skins are stored and read: a style wrapping its
// native style, the skin's settings and the skin with its built-in styles in their stored order.
namespace VorlaEngine
{
class Font;
class GUIContent;

class GUIStyle : public Managed::ScriptObject
{
public:
    // The native style this object owns, made by the constructor and freed by the finalizer.
    void* m_Ptr;

    static void Construct(GUIStyle* self);
    static void Finalize(Managed::Object* self);

    Managed::String* get_name();
    void set_name(Managed::String* name);
    // Null draws with the skin's font.
    void set_font(Font* value);
    // 0 is the font's own size.
    void set_fontSize(int32_t value);
    // Pixels the content takes drawn with this style, padding included.
    Vector2 CalcSize(GUIContent* content);
};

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

// The built-in styles in stored order; `m_Font` stays an engine object reference until the
// script-side font class exists.
class GUISkin : public ScriptableObject
{
public:
    static constexpr int kBuiltinStyleCount = 20;

    Object* m_Font;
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

    static void Construct(GUISkin* self);

    // The built-in style at a stored position (0 box ... 19 scroll view); none outside them.
    GUIStyle* GetBuiltinStyle(int index);
};

// The 20 built-in style names in stored order.
extern const char* const kGUISkinBuiltinStyleNames[GUISkin::kBuiltinStyleCount];
} // namespace VorlaEngine
