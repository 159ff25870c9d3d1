#pragma once

#include "Runtime/Text/FontTypes.h"

#include <cstdint>

namespace TextRenderingPrivate
{
struct FormatChange;

// The formatting in force while a text is walked; the last entry of a stack is the current one.
struct FontFormatState
{
    int32_t style = 0;
    // Packed RGBA; 0xFFFFFFFF is white.
    uint32_t color = 0xFFFFFFFFu;
    // 0 means the font's size.
    int32_t size = 0;
    int32_t material = 0;
    int32_t unusedInt[2] = {0, 0};
    float unusedFloat[2] = {1.0f, 1.0f};
};

using FontFormatStack = FontVector<FontFormatState>;

void InitFormatStack(FontFormatStack& stack, uint32_t color, int32_t size, int32_t style);
// A closing change drops the last entry (never the first); any other pushes a copy of the last
// with the change's bold, italic, colour, size and material applied.
void ApplyFormatChange(FontFormatStack& stack, const FormatChange& change);
} // namespace TextRenderingPrivate
