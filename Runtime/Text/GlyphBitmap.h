#pragma once

#include <cstddef>
#include <cstdint>

namespace TextRenderingPrivate
{
// A size as it may reach FreeType: at least 1, at most kMaxTextSize.
int32_t ClampFontSize(int32_t size);

// FreeType's load flags for a font rendering mode (0 to 3); other modes report and load as mode 0.
int32_t RenderingModeToLoadFlags(int32_t mode);

// Spreads a bitmap of `levels` grey levels over 0..255: each byte times 255 / (levels - 1). A
// level count below 2 counts as 2; 256 levels are left alone.
void WidenGrayLevels(uint8_t* bytes, size_t count, int32_t levels);

// Copies a glyph bitmap of any pitch into `out`, width bytes per row, top row first. Rows stored
// bottom-up (negative pitch) are read from the last row in memory backwards; every read stays in
// rows x |pitch| bytes from `buffer`.
void CopyGlyphRows(const uint8_t* buffer, int32_t width, int32_t rows, int32_t pitch, uint8_t* out);

// Turns a tight glyph of width x rows: source pixel (x, y) goes to column rows - 1 - y, row
// width - 1 - x of a buffer `rows` wide and `width` tall.
void TurnGlyph(const uint8_t* tight, int32_t width, int32_t rows, uint8_t* out);
} // namespace TextRenderingPrivate
