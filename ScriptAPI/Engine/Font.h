#pragma once

#include "Platform/Managed/Delegates.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Component.h"
#include "ScriptAPI/Engine/Object.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

// VorlaEngine.Font, VorlaEngine.CharacterInfo and VorlaEngine.TextMesh: the script side of font
// assets and text meshes, over the text module's internal calls. The engine calls
// Font.InvokeTextureRebuilt_Internal after every rebuild of a dynamic font's texture, so that text
// laid out from the old texture can be laid out again.
namespace VorlaEngine
{
class Material;

// Bit 0 bold, bit 1 italic.
enum class FontStyle : int32_t
{
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldAndItalic = 3,
};

class Font : public Object
{
public:
    // A delegate without arguments or result: the one listener of a single font.
    struct FontTextureRebuildCallback : Managed::Delegate
    {
    };

    FontTextureRebuildCallback* m_FontTextureRebuildCallback;

    // The listeners of every font's rebuild: System.Action`1 over Font, or their combination.
    static Managed::Delegate* textureRebuilt;

    static void add_textureRebuilt(Managed::Delegate* value);
    static void remove_textureRebuilt(Managed::Delegate* value);

    // The static listeners first, then the font's own callback. A null font raises
    // System.NullReferenceException after the static listeners have run.
    static void InvokeTextureRebuilt_Internal(Font* font);

    // The font's default material; null when it has none.
    Material* get_material();
    bool HasCharacter(char16_t c);
    bool get_dynamic();
    int32_t get_fontSize();
};

// One glyph of a font as scripts see it. The uv corners of a flipped glyph (stored turned in the
// texture) swap the bottom-right and top-left corners.
struct CharacterInfo
{
    int32_t index = 0;
    Rect uv;
    // Relative to the pen and the ascent line; the height is negative (downwards).
    Rect vert;
    float width = 0.0f;
    int32_t size = 0;
    FontStyle style = FontStyle::Normal;
    bool flipped = false;
    int32_t ascent = 0;

    int32_t get_advance() const;
    int32_t get_glyphWidth() const;
    int32_t get_glyphHeight() const;
    int32_t get_bearing() const;
    int32_t get_minY() const;
    int32_t get_maxY() const;
    int32_t get_minX() const;
    int32_t get_maxX() const;
    Vector2 get_uvBottomLeftUnFlipped() const;
    Vector2 get_uvBottomRightUnFlipped() const;
    Vector2 get_uvTopRightUnFlipped() const;
    Vector2 get_uvTopLeftUnFlipped() const;
    Vector2 get_uvBottomLeft() const;
    Vector2 get_uvBottomRight() const;
    Vector2 get_uvTopRight() const;
    Vector2 get_uvTopLeft() const;
};

class TextMesh : public Component
{
public:
    Managed::String* get_text();
    void set_text(Managed::String* value);
    // Null clears the font reference; the text mesh then draws with the default font.
    void set_font(Font* value);
    void set_fontSize(int32_t value);
    void set_characterSize(float value);
    void set_richText(bool value);
    // Stored as 8-bit channels: two colours with the same bytes are the same colour.
    void set_color(const Color& value);

    // Internal calls.
    static void INTERNAL_set_color(TextMesh* self, Color* value);
};
} // namespace VorlaEngine
