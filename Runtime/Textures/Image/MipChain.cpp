/*
 * Three independent helpers that rewrite texture memory owned by the caller: one derives the
 * smaller mip levels from level 0, one stretches a partly filled image out to its edges, and one
 * moves rows of compressed blocks into another compressed image. The mip builder steps from level
 * to level, wraps the raw memory in short-lived image views and leaves the scaling to the blit.
 * Nothing is kept between calls. The mip builder gets no buffer size, so its caller must provide
 * room for the whole chain.
 */
#include "Runtime/Textures/Image/MipChain.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <algorithm>
#include <cstring>

// Each level is scaled from the one just before it, not from level 0, so the loop has to run from
// large to small. Levels follow each other without gaps: for an 8 x 4 RGBA32 image, level 1 starts
// at byte 128 and level 2 at byte 160.
void BuildMipChain(uint8_t* data, int32_t width, int32_t height, int32_t depth, TextureFormat format)
{
    const int32_t levels = GetMipCount(width, height, depth);
    if (levels < 2 || data == nullptr)
    {
        return;
    }
    const int32_t bpp = GetBytesPerPixel(format);
    const bool volume = depth >= 2;
    uint8_t* scratch = nullptr;
    if (volume && bpp > 0)
    {
        // One scratch slice serves the whole chain because it has the size of a level 1 slice, the
        // largest one written. The extra bpp leaves a spare pixel after the last row.
        const size_t bytes =
            size_t(bpp) + size_t(bpp) * size_t(std::max(width / 2, 1)) * size_t(std::max(height / 2, 1));
        scratch = static_cast<uint8_t*>(MemAllocLabelled(bytes, kMemTexture, 16, __FILE__, __LINE__));
    }
    uint8_t* level = data;
    int32_t w = width;
    int32_t h = height;
    int32_t d = depth;
    for (int32_t i = 0; i + 1 < levels; ++i)
    {
        // Sides halve rounding down and stop at 1, so a width of 5 goes 5, 2, 1 and stays there
        // while the longer sides go on shrinking.
        const int32_t nw = std::max(w / 2, 1);
        const int32_t nh = std::max(h / 2, 1);
        const int32_t nd = std::max(d / 2, 1);
        uint8_t* next = level + size_t(bpp) * size_t(w) * size_t(h) * size_t(d);
        if (!volume)
        {
            PixelBufferRef source(w, h, GetRowByteCount(w, format), format, level);
            PixelBufferRef destination(nw, nh, GetRowByteCount(nw, format), format, next);
            PixelBufferRef::BlitImage(destination, source, 2);
        }
        else if (scratch != nullptr)
        {
            const size_t sliceBytes = size_t(bpp) * size_t(w) * size_t(h);
            const size_t nextSliceBytes = size_t(bpp) * size_t(nw) * size_t(nh);
            for (int32_t j = 0; j < nd; ++j)
            {
                uint8_t* target = next + nextSliceBytes * size_t(j);
                PixelBufferRef destination(nw, nh, GetRowByteCount(nw, format), format, target);
                PixelBufferRef first(w, h, GetRowByteCount(w, format), format, level + sliceBytes * size_t(2 * j));
                PixelBufferRef::BlitImage(destination, first, 2);
                // A volume whose depth has already shrunk to 1 has no second slice, so the scaled
                // first one stands alone. With d = 3 one slice results, from slices 0 and 1.
                if (2 * j + 1 < d)
                {
                    PixelBufferRef other(nw, nh, GetRowByteCount(nw, format), format, scratch);
                    PixelBufferRef second(w, h, GetRowByteCount(w, format), format,
                                          level + sliceBytes * size_t(2 * j + 1));
                    PixelBufferRef::BlitImage(other, second, 2);
                    for (size_t b = 0; b < nextSliceBytes; ++b)
                    {
                        // The sum is formed in unsigned because two bytes can add up to 510. The
                        // shift rounds down: 10 and 13 give 11.
                        target[b] = uint8_t((unsigned(target[b]) + unsigned(scratch[b])) >> 1);
                    }
                }
            }
        }
        level = next;
        w = nw;
        h = nh;
        d = nd;
    }
    if (scratch != nullptr)
    {
        MemFreeLabelled(scratch, kMemTexture);
    }
}

void PadImageEdges(const PixelBufferRef& image, int32_t validWidth, int32_t validHeight)
{
    if (!image.HasData() || validWidth < 1 || validHeight < 1)
    {
        return;
    }
    validWidth = std::min(validWidth, image.width);
    validHeight = std::min(validHeight, image.height);
    const size_t bpp = size_t(GetBytesPerPixel(image.format));
    for (int32_t y = 0; y < validHeight; ++y)
    {
        uint8_t* row = image.data + size_t(image.rowBytes) * size_t(y);
        const uint8_t* edge = row + bpp * size_t(validWidth - 1);
        for (int32_t x = validWidth; x < image.width; ++x)
        {
            std::memcpy(row + bpp * size_t(x), edge, bpp);
        }
    }
    // This row was already extended to the right above, so copying its full width also fills the
    // bottom right corner. The two steps cannot change places.
    const uint8_t* lastRow = image.data + size_t(image.rowBytes) * size_t(validHeight - 1);
    for (int32_t y = validHeight; y < image.height; ++y)
    {
        std::memcpy(image.data + size_t(image.rowBytes) * size_t(y), lastRow, bpp * size_t(image.width));
    }
}

void CopyBlockRowsPadded(TextureFormat format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                         uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight, bool zeroFill)
{
    // Bytes of one 4 x 4 block: 8 for the formats listed below, 16 for the others.
    size_t blockBytes = 16;
    switch (format)
    {
        case TextureFormat::DXT1:
        case TextureFormat::ETC_RGB4:
        case TextureFormat::ATC_RGB4:
        case TextureFormat::EAC_R:
        case TextureFormat::EAC_R_SIGNED:
        case TextureFormat::ETC2_RGB:
        case TextureFormat::ETC2_RGBA1:
            blockBytes = 8;
            break;
        default:
            break;
    }
    // A source larger than the destination is cut to it. Neither image is read or written past its
    // stored size: the four-bit block formats measure their images unrounded, so the last rows of
    // blocks of a size that is no multiple of 4 are shorter than whole blocks.
    const size_t sourceLimit = GetImageSize(sourceWidth, sourceHeight, format);
    const size_t destinationLimit = GetImageSize(destinationWidth, destinationHeight, format);
    const int32_t sourceRows = (std::min(sourceHeight, destinationHeight) + 3) / 4;
    const size_t rowBytes = blockBytes * size_t((std::min(sourceWidth, destinationWidth) + 3) / 4);
    const size_t sourcePitch = blockBytes * size_t((sourceWidth + 3) / 4);
    const size_t pitch = blockBytes * size_t((destinationWidth + 3) / 4);
    size_t written = 0;
    for (int32_t row = 0; row < sourceRows; ++row)
    {
        const size_t at = pitch * size_t(row);
        const size_t from = sourcePitch * size_t(row);
        if (at >= destinationLimit)
        {
            return;
        }
        // What is left of this destination row, less than a full pitch if the stored size ends
        // inside it. Since count never exceeds room, the memset length below cannot wrap.
        const size_t room = std::min(pitch, destinationLimit - at);
        size_t count = std::min(rowBytes, room);
        // The comparison comes first because sourceLimit - from would wrap around for a row
        // starting past the end of the source.
        count = from < sourceLimit ? std::min(count, sourceLimit - from) : 0;
        std::memcpy(destination + at, source + from, count);
        if (zeroFill)
        {
            std::memset(destination + at + count, 0, room - count);
        }
        written = at + room;
    }
    if (zeroFill && written < destinationLimit)
    {
        // First byte below the copied block rows. For DXT1 from 8 x 8 to 16 x 16, two rows of 32
        // bytes are done, so bytes 64 to 127 are cleared.
        const size_t tail = std::max(written, pitch * size_t(sourceRows));
        if (tail < destinationLimit)
        {
            std::memset(destination + tail, 0, destinationLimit - tail);
        }
    }
}
