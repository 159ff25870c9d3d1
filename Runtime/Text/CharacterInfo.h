#pragma once

#include "Runtime/Core/Math/Rect.h"

#include <cstddef>
#include <cstdint>

namespace TextRenderingPrivate
{
// One glyph of a font: where it lies in the font's texture and how it is placed against the pen.
// Only index, uv, vert, width and flipped are stored; the rest is run-time state.
struct CharacterInfo
{
    static constexpr size_t kMinimumSerializedSize = 41;

    static const char* GetTypeString() { return "CharacterInfo"; }

    // Character code minus the font's start offset; a stored -1 stands for the record's position.
    uint32_t index = 0xFFFFFFFFu;
    // Texture rectangle in 0..1; a dynamic glyph's height is negative (top edge first).
    Rectf uv;
    // Relative to the pen: x to the left edge, y to the top edge below the ascent line.
    Rectf vert;
    // Advance in pixels at the glyph's size.
    float width = 0.0f;
    // 0 means the font's own size.
    int32_t size = 0;
    int32_t style = 0;
    int32_t lastUsedFrame = 0;
    // Stored turned in the texture.
    bool flipped = false;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(2);
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(width, "width");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
    }
};
} // namespace TextRenderingPrivate
