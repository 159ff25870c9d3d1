#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"

#include <cstdint>
#include <string>

// The automatic layout's entries: one per control, space or group of an OnGUI pass, with its size
// ranges, stretch factors and style, and the options a caller passes to override them.
namespace VorlaEngine
{
class GUIContent;
class GUIStyle;
class RectOffset;

class GUILayoutOption : public Managed::ScriptObject
{
public:
    enum class Type : int32_t
    {
        fixedWidth = 0,
        fixedHeight = 1,
        minWidth = 2,
        maxWidth = 3,
        minHeight = 4,
        maxHeight = 5,
        stretchWidth = 6,
        stretchHeight = 7,
        alignStart = 8,
        alignMiddle = 9,
        alignEnd = 10,
        alignJustify = 11,
        equalSize = 12,
        spacing = 13,
    };

    Type type;
    // A boxed float or a boxed 32-bit integer, as the code requires.
    Managed::Object* value;

    static void Construct(GUILayoutOption* self, Type type, Managed::Object* value);
    static GUILayoutOption* New(Type type, float value);
    static GUILayoutOption* New(Type type, int32_t value);

    // Raise the invalid-cast error when the value holds the other kind, null reference when none.
    float FloatValue() const;
    int32_t IntValue() const;
};

using GUILayoutOptions = Managed::ArrayOf<GUILayoutOption*>;

class GUILayoutEntry : public Managed::ScriptObject
{
public:
    float minWidth;
    float maxWidth;
    float minHeight;
    float maxHeight;
    Rect rect;
    int32_t stretchWidth;
    int32_t stretchHeight;
    GUIStyle* m_Style;

    static inline int32_t indent = 0;

    // Both run the most-derived ApplyStyleSettings and ApplyOptions. Without options a null style
    // becomes the shared empty style; with options it raises the null-reference error.
    static void Construct(GUILayoutEntry* self, float minWidth, float maxWidth, float minHeight, float maxHeight,
                          GUIStyle* style);
    static void ConstructWithOptions(GUILayoutEntry* self, float minWidth, float maxWidth, float minHeight,
                                     float maxHeight, GUIStyle* style, GUILayoutOptions* options);
    static GUILayoutEntry* New(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                               GUILayoutOptions* options);

    GUIStyle* get_style() { return m_Style; }

    void set_style(GUIStyle* value);

    virtual Managed::String* ToString();
    virtual RectOffset* get_margin();

    virtual void CalcWidth() {}

    virtual void CalcHeight() {}

    virtual void SetHorizontal(float x, float width);
    virtual void SetVertical(float y, float height);
    virtual void ApplyStyleSettings(GUIStyle* style);
    virtual void ApplyOptions(GUILayoutOptions* options);

protected:
    // The one-line text of this entry, at the current indent.
    std::string EntryText();
};

class GUIWordWrapSizer : public GUILayoutEntry
{
public:
    GUIContent* m_Content;
    float forcedMinHeight;
    float forcedMaxHeight;

    static void Construct(GUIWordWrapSizer* self, GUIStyle* style, GUIContent* content, GUILayoutOptions* options);
    static GUIWordWrapSizer* New(GUIStyle* style, GUIContent* content, GUILayoutOptions* options);

    void CalcWidth() override;
    void CalcHeight() override;
};
} // namespace VorlaEngine
