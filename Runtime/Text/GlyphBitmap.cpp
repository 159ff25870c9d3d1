/*
 * Prepares glyph bitmaps byte by byte: spreading grey levels, removing row padding and rotating by
 * a quarter turn. The functions keep no state, and the caller supplies buffers of sufficient size.
 */
#include "Runtime/Text/GlyphBitmap.h"

#include <cstdlib>
#include <cstring>

namespace TextRenderingPrivate
{
void WidenGrayLevels(uint8_t* bytes, size_t count, int32_t levels)
{
    if (levels == 256)
    {
        return;
    }
    // With 16 levels there are 15 steps, so byte 3 becomes 51. A byte above the top level, such as
    // 17, would give 289 and is capped at 255.
    const int32_t steps = (levels < 2 ? 2 : levels) - 1;
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t value = int32_t(bytes[i]) * 255 / steps;
        bytes[i] = uint8_t(value > 255 ? 255 : value);
    }
}

void CopyGlyphRows(const uint8_t* buffer, int32_t width, int32_t rows, int32_t pitch, uint8_t* out)
{
    const size_t stride = size_t(std::abs(pitch));
    // Rows shorter than the width are filled up with zeros: width 10 with pitch 8 copies 8 bytes
    // and clears 2.
    const size_t copy = size_t(width) < stride ? size_t(width) : stride;
    if (pitch > 0 && stride == size_t(width))
    {
        std::memcpy(out, buffer, stride * size_t(rows));
        return;
    }
    for (int32_t y = 0; y < rows; ++y)
    {
        const int32_t sourceRow = pitch < 0 ? rows - 1 - y : y;
        uint8_t* target = out + size_t(y) * size_t(width);
        std::memcpy(target, buffer + size_t(sourceRow) * stride, copy);
        if (copy < size_t(width))
        {
            std::memset(target + copy, 0, size_t(width) - copy);
        }
    }
}

// For a glyph 2 wide and 3 high, pixel (0, 0) goes to index 5 and pixel (1, 0) to index 2.
void TurnGlyph(const uint8_t* tight, int32_t width, int32_t rows, uint8_t* out)
{
    if (width <= 0 || rows <= 0)
    {
        return;
    }
    for (int32_t y = 0; y < rows; ++y)
    {
        const uint8_t* source = tight + size_t(y) * size_t(width);
        // Source column 0 lands in the last row, each further column one row up; the index wraps
        // harmlessly past the first row after the last column.
        size_t at = size_t(width - 1) * size_t(rows) + size_t(rows - 1 - y);
        for (int32_t x = 0; x < width; ++x, at -= size_t(rows))
        {
            out[at] = source[x];
        }
    }
}
} // namespace TextRenderingPrivate
