#pragma once

#include "Runtime/Text/FontTypes.h"

#include <cstdint>

namespace TextRenderingPrivate
{
enum FormatChangeFlags : int32_t
{
    kFormatBold = 1,
    kFormatItalic = 2,
    kFormatColor = 4,
    kFormatSize = 8,
    kFormatMaterial = 16,
    kFormatImage = 32,
    kFormatClosing = 0x8000,
};

// One markup tag of a text: where it lies and what it changes. The tag's code units stay in the
// text; the layout consumes them.
struct FormatChange
{
    // Index of the tag's '<'.
    int32_t start = 0;
    // Code units up to and including the closing '>' or where reading stopped; 0 for the closing
    // half of an inline image.
    int32_t length = 0;
    int32_t unused = 0;
    // Packed RGBA, red in the lowest byte.
    uint32_t color = 0xFFFFFFFFu;
    // 0 keeps the current size.
    int32_t size = 0;
    // Stored as parsed; the layout checks the bound.
    int32_t material = 0;
    // The inline image's rectangle in texture coordinates.
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
    int32_t flags = 0;
};

static_assert(sizeof(FormatChange) == 44);

using FormatChangeList = FontVector<FormatChange>;

// Fills `changes` with the text's tags; size tags are scaled by `scale`. Markup that does not nest
// leaves the list empty, and the text then shows its tags.
void ParseFormatChanges(const char16_t* text, int32_t length, float scale, FormatChangeList& changes);

// A colour value of a tag: a name from the colour table, or '#' with 3, 4, 6 or 8 hexadecimal
// digits; anything else is white.
uint32_t ParseFormatColor(const char* value, int32_t length);
} // namespace TextRenderingPrivate
