#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

#include <cstdint>

namespace TextRenderingPrivate
{
class TextMeshGenerator;
} // namespace TextRenderingPrivate

namespace TextRendering
{
// The font asset as the modules that draw text see it.
class Font;

// The text module's one interface: the GUI and engine clean-up reach fonts and cached text meshes
// only through it. The order of the operations is fixed; callers may rely on the slots.
class ITextRendering
{
public:
    // Null font: the built-in default font. Font style bit 0 bold, bit 1 italic; size 0 is the
    // font's own size.
    virtual TextRenderingPrivate::TextMeshGenerator*
    GetTextMeshGenerator(const char16_t* text, int32_t length, Font* font, int32_t anchor, int32_t alignment,
                         bool richText, bool pixelCorrect, ColorRGBA32 color, int32_t fontSize, float wrapWidth,
                         float tabSize, float lineSpacing, int32_t fontStyle) = 0;
    // The cursor's position before the character.
    virtual Vector2f GetCursorPosition(TextRenderingPrivate::TextMeshGenerator& generator, const Rectf& screenRect,
                                       int32_t characterIndex) = 0;
    virtual int32_t GetCursorIndexAtPosition(TextRenderingPrivate::TextMeshGenerator& generator,
                                             const Rectf& screenRect, const Vector2f& position) = 0;
    // Destroys every cached generator.
    virtual void FlushTextMeshGeneratorCache() = 0;
    // The index of the character at which the accumulated advance exceeds the width; the count
    // when all fit; -1 when a character has no glyph.
    virtual int32_t GetCharacterIndexAtWidth(Font& font, const char16_t* text, int32_t length, int32_t fontSize,
                                             int32_t fontStyle, float width) = 0;

protected:
    ~ITextRendering() = default;
};
} // namespace TextRendering
