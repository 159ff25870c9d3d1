#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

// The script-side GUI styles: thin wrappers over the native style and its parts. A style owns its
// native style; a state or offset wrapper taken from a style borrows the style's part and holds the
// style in `m_SourceStyle`, while one made with its own constructor owns and frees its record.
namespace VorlaEngine
{
class Font;
class GUIContent;
class GUIStyle;
class Texture2D;
enum class TextAnchor : int32_t;

enum class TextClipping : int32_t
{
    Overflow = 0,
    Clip = 1,
};

enum class ImagePosition : int32_t
{
    ImageLeft = 0,
    ImageAbove = 1,
    ImageOnly = 2,
    TextOnly = 3,
};

class GUIStyleState : public Managed::ScriptObject
{
public:
    void* m_Ptr;
    GUIStyle* m_SourceStyle;
    Texture2D* m_Background;

    static void Construct(GUIStyleState* self);
    static void ConstructWrapping(GUIStyleState* self, GUIStyle* sourceStyle, void* source);
    static void Finalize(Managed::Object* self);

    void set_background(Texture2D* value);
    void set_textColor(Color value);
};

class RectOffset : public Managed::ScriptObject
{
public:
    void* m_Ptr;
    GUIStyle* m_SourceStyle;

    static void Construct(RectOffset* self);
    static void ConstructSides(RectOffset* self, int32_t left, int32_t right, int32_t top, int32_t bottom);
    static void ConstructWrapping(RectOffset* self, GUIStyle* sourceStyle, void* source);
    static void Finalize(Managed::Object* self);
    static RectOffset* New(int32_t left, int32_t right, int32_t top, int32_t bottom);

    int32_t get_left();
    void set_left(int32_t value);
    int32_t get_right();
    void set_right(int32_t value);
    int32_t get_top();
    void set_top(int32_t value);
    int32_t get_bottom();
    void set_bottom(int32_t value);
    int32_t get_horizontal();
    int32_t get_vertical();
    Rect Remove(Rect rect);
    Managed::String* ToString();
};

// What the four-flag Draw hands to the native side, field for field.
struct Internal_DrawArguments
{
    void* target;
    Rect position;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
};

class GUIStyle : public Managed::ScriptObject
{
public:
    // The native style this object owns. It stays the first field: script-field serialization
    // reads a stored style in place through it.
    void* m_Ptr;
    GUIStyleState* m_Normal;
    GUIStyleState* m_Hover;
    GUIStyleState* m_Active;
    GUIStyleState* m_Focused;
    GUIStyleState* m_OnNormal;
    GUIStyleState* m_OnHover;
    GUIStyleState* m_OnActive;
    GUIStyleState* m_OnFocused;
    RectOffset* m_Border;
    RectOffset* m_Padding;
    RectOffset* m_Margin;
    RectOffset* m_Overflow;
    Font* m_FontInternal;

    static inline bool showKeyboardFocus = true;
    static inline GUIStyle* s_None = nullptr;

    static void Construct(GUIStyle* self);
    static void Finalize(Managed::Object* self);
    static GUIStyle* New();

    Managed::String* get_name();
    void set_name(Managed::String* name);
    GUIStyleState* get_normal();
    GUIStyleState* get_active();
    RectOffset* get_margin();
    RectOffset* get_padding();
    // Copy the given offsets' values into this style's; the cached wrappers keep pointing at them.
    void set_border(RectOffset* value);
    void set_margin(RectOffset* value);
    void set_padding(RectOffset* value);
    ImagePosition get_imagePosition();
    void set_alignment(TextAnchor value);
    bool get_wordWrap();
    void set_wordWrap(bool value);
    bool get_richText();
    void set_richText(bool value);
    void set_clipping(TextClipping value);
    float get_fixedWidth();
    float get_fixedHeight();
    bool get_stretchWidth();
    void set_stretchWidth(bool value);
    bool get_stretchHeight();
    void set_stretchHeight(bool value);
    void set_fontSize(int32_t value);
    void set_font(Font* value);
    float get_lineHeight();
    bool get_isHeightDependantOnWidth();

    void Draw(Rect position, GUIContent* content, int32_t controlID);
    // A null content logs an error and draws nothing.
    void Draw(Rect position, GUIContent* content, int32_t controlID, bool on);
    void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    Vector2 GetCursorPixelPosition(Rect position, GUIContent* content, int32_t cursorStringIndex);
    Vector2 CalcSize(GUIContent* content);
    float CalcHeight(GUIContent* content, float width);
    void CalcMinMaxWidth(GUIContent* content, float* minWidth, float* maxWidth);
    static void SetDefaultFont(Font* font);
    static GUIStyle* get_none();
    Managed::String* ToString();

private:
    GUIStyleState* CachedState(GUIStyleState*& slot, int32_t index);
    RectOffset* CachedOffset(RectOffset*& slot, int32_t index);
    void AssignOffset(int32_t index, RectOffset* value);
};
} // namespace VorlaEngine
