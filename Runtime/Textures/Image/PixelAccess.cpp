/*
 * Reads and writes single pixels, filtered samples and rectangles of texture memory as colours,
 * whatever the stored format. Uncompressed pixels are addressed directly and converted by one
 * shared read switch and one shared write switch, while compressed images are first decoded around
 * the wanted pixels into a temporary RGBA32 region that has to be freed after use. Single-pixel
 * access by coordinate wraps or clamps positions outside the image, whereas rectangle access
 * refuses them. Failures are reported through ErrorString, and reads of a single colour then
 * answer opaque white. The last functions are conversion helpers for half floats and DXT1 blocks.
 */
#include "Runtime/Textures/Image/PixelAccess.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/HalfFloat.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureDecompression.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr const char* kPixelReadUnsupported =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or one of "
    "supported compressed formats.";
constexpr const char* kPixelSizeNotPositive = "Width and height must be positive";

// Coordinates outside the image are clamped to the edge or repeated.
void PixelWrapCoordinate(int32_t& c, int32_t size, bool clamp)
{
    // Coordinates already inside take this early way out, so the divisions below cost nothing in
    // the usual case.
    if (c >= 0 && c < size)
    {
        return;
    }
    if (clamp)
    {
        c = (c < 0 || size < 1) ? 0 : std::min(c, size - 1);
        return;
    }
    // Guards the division and the modulo below against an empty image.
    if (size == 0)
    {
        c = 0;
        return;
    }
    if (c < 0)
    {
        // Adds enough whole sizes to make the coordinate non-negative, since % keeps the sign of a
        // negative left operand. With size 4, -5 becomes -5 + 2 * 4 = 3. A multiple such as -4
        // becomes 4, which the modulo below turns into 0.
        c += (1 - c / size) * size;
    }
    c %= size;
}

// Assembles the value from bytes, low byte first, so the result depends neither on the alignment
// of p nor on the byte order of the machine.
uint16_t PixelLoad16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

void PixelStore16(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

float PixelByte(uint32_t b)
{
    return float(b) / 255.0f;
}

// Maps 0 to 1 onto 0 to maximum, rounding to nearest: 0.5 with a maximum of 255 gives 128, and
// with 31 gives 16. The result stays within maximum, which lets callers shift and combine channels
// without masking them.
uint32_t PixelQuantise(float c, uint32_t maximum)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also gives 0 and
    // does not reach the integer conversion.
    if (!(c >= 0.0f))
    {
        return 0;
    }
    if (c > 1.0f)
    {
        return maximum;
    }
    return uint32_t(c * float(maximum) + 0.5f);
}

float PixelFloatAt(const uint8_t* p, int32_t index)
{
    float value;
    // Copied bytewise because pixel data has no guaranteed float alignment.
    std::memcpy(&value, p + index * 4, 4);
    return value;
}

// Widens 5 and 6 bit channels to 8 bits by repeating their top bits below, so that full intensity
// stays full: 31 becomes 248 | 7 = 255 and 63 becomes 252 | 3 = 255. Five-bit 16 becomes 128 | 4 =
// 132.
ColorRGBAf PixelRGB565(uint16_t v)
{
    const uint32_t r = v >> 11;
    const uint32_t g = (v >> 5) & 0x3F;
    const uint32_t b = v & 0x1F;
    return {PixelByte((r << 3) | (r >> 2)), PixelByte((g << 2) | (g >> 4)), PixelByte((b << 3) | (b >> 2)), 1.0f};
}

// The colour of one pixel's bytes; false for a format without a read.
bool PixelRead(const uint8_t* p, TextureFormat format, ColorRGBAf& out)
{
    switch (format)
    {
        case TextureFormat::Alpha8:
            out = {1.0f, 1.0f, 1.0f, PixelByte(p[0])};
            return true;
        case TextureFormat::ARGB4444:
            out = {PixelByte((p[1] & 0x0F) * 17u), PixelByte(p[0] & 0xF0u), PixelByte((p[0] & 0x0F) * 17u),
                   PixelByte(p[1] & 0xF0u)};
            return true;
        case TextureFormat::RGBA4444:
            out = {PixelByte(p[1] & 0xF0u), PixelByte((p[1] & 0x0F) * 17u), PixelByte(p[0] & 0xF0u),
                   PixelByte((p[0] & 0x0F) * 17u)};
            return true;
        case TextureFormat::RGB24:
            out = {PixelByte(p[0]), PixelByte(p[1]), PixelByte(p[2]), 1.0f};
            return true;
        case TextureFormat::RGBA32:
            out = {PixelByte(p[0]), PixelByte(p[1]), PixelByte(p[2]), PixelByte(p[3])};
            return true;
        case TextureFormat::ARGB32:
            out = {PixelByte(p[1]), PixelByte(p[2]), PixelByte(p[3]), PixelByte(p[0])};
            return true;
        case TextureFormat::BGRA32:
            out = {PixelByte(p[2]), PixelByte(p[1]), PixelByte(p[0]), PixelByte(p[3])};
            return true;
        case TextureFormat::RGB565:
            out = PixelRGB565(PixelLoad16(p));
            return true;
        case TextureFormat::RGBAHalf:
            out = {HalfToFloat(PixelLoad16(p)), HalfToFloat(PixelLoad16(p + 2)), HalfToFloat(PixelLoad16(p + 4)),
                   HalfToFloat(PixelLoad16(p + 6))};
            return true;
        case TextureFormat::RGBAFloat:
            out = {PixelFloatAt(p, 0), PixelFloatAt(p, 1), PixelFloatAt(p, 2), PixelFloatAt(p, 3)};
            return true;
        default:
            return false;
    }
}

// For the single-pixel reads. An unsupported format gives a reported error and opaque white, so
// the caller has a usable colour but no failure flag.
ColorRGBAf PixelReadOrReport(const uint8_t* p, TextureFormat format)
{
    ColorRGBAf color;
    if (!PixelRead(p, format, color))
    {
        ErrorString(kPixelReadUnsupported);
        return {1.0f, 1.0f, 1.0f, 1.0f};
    }
    return color;
}

// Assumes rows packed at the format's own row size for this width, unlike the functions taking a
// PixelBufferRef, which use its rowBytes. Nothing is checked here: the coordinates must already
// lie inside the image and the format must be uncompressed.
const uint8_t* PixelAddress(const uint8_t* data, int32_t width, TextureFormat format, int32_t x, int32_t y)
{
    return data + size_t(y) * size_t(GetRowByteCount(width, format)) + size_t(x) * size_t(GetBytesPerPixel(format));
}

// The rectangle leaves the image; in 64 bits so that huge sizes cannot wrap around.
bool PixelRectOutside(int32_t width, int32_t height, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight)
{
    // A rectangle may end exactly at the image's edge, so right == width is still inside. With x =
    // 2147483647 and a width of 1 the sum is 2147483648, which a 32-bit addition could not hold.
    const int64_t right = int64_t(x) + blockWidth;
    const int64_t top = int64_t(y) + blockHeight;
    return x < 0 || y < 0 || right < 0 || top < 0 || right > width || top > height;
}

// The shared rectangle checks of the two block reads.
bool PixelCheckReadRect(int32_t width, int32_t height, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight)
{
    // Sizes are tested first, so the bounds messages below deal with positive sizes only. With
    // those, one of the four cases below must apply whenever the rectangle is outside, and the
    // general text is replaced by one with numbers.
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString(kPixelSizeNotPositive);
        return false;
    }
    if (PixelRectOutside(width, height, x, y, blockWidth, blockHeight))
    {
        // Each applicable check overwrites the text: the last one is reported.
        char message[255] = "Texture rectangle is out of bounds";
        if (x < 0)
        {
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
        }
        if (y < 0)
        {
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
        }
        if (int64_t(width) < int64_t(x) + blockWidth)
        {
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth,
                          width);
        }
        if (int64_t(height) < int64_t(y) + blockHeight)
        {
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight,
                          height);
        }
        ErrorString(message);
        return false;
    }
    return true;
}

bool PixelIsPVRTC(TextureFormat format)
{
    // A range test on enum values: it holds only as long as the PVRTC formats stay next to each
    // other, with nothing else numbered between these two.
    return format >= TextureFormat::PVRTC_RGB2 && format <= TextureFormat::PVRTC_RGBA4;
}

// Writes one colour's bytes; false for a format without a write.
bool PixelWrite(uint8_t* p, TextureFormat format, const ColorRGBAf& c, bool withNibbles)
{
    switch (format)
    {
        case TextureFormat::Alpha8:
            p[0] = uint8_t(PixelQuantise(c.a, 255));
            return true;
        case TextureFormat::RGB24:
            p[0] = uint8_t(PixelQuantise(c.r, 255));
            p[1] = uint8_t(PixelQuantise(c.g, 255));
            p[2] = uint8_t(PixelQuantise(c.b, 255));
            return true;
        case TextureFormat::RGBA32:
            p[0] = uint8_t(PixelQuantise(c.r, 255));
            p[1] = uint8_t(PixelQuantise(c.g, 255));
            p[2] = uint8_t(PixelQuantise(c.b, 255));
            p[3] = uint8_t(PixelQuantise(c.a, 255));
            return true;
        case TextureFormat::ARGB32:
            p[0] = uint8_t(PixelQuantise(c.a, 255));
            p[1] = uint8_t(PixelQuantise(c.r, 255));
            p[2] = uint8_t(PixelQuantise(c.g, 255));
            p[3] = uint8_t(PixelQuantise(c.b, 255));
            return true;
        case TextureFormat::ARGB4444:
            if (!withNibbles)
            {
                return false;
            }
            // PixelStore16 puts the low byte first, so alpha and red end up in p[1], green and
            // blue in p[0]. Opaque red is 0xFF00, stored as 00 FF.
            PixelStore16(p, PixelQuantise(c.a, 15) << 12 | PixelQuantise(c.r, 15) << 8 | PixelQuantise(c.g, 15) << 4 |
                                PixelQuantise(c.b, 15));
            return true;
        case TextureFormat::RGBA4444:
            if (!withNibbles)
            {
                return false;
            }
            PixelStore16(p, PixelQuantise(c.r, 15) << 12 | PixelQuantise(c.g, 15) << 8 | PixelQuantise(c.b, 15) << 4 |
                                PixelQuantise(c.a, 15));
            return true;
        case TextureFormat::RGB565:
            PixelStore16(p, PixelQuantise(c.r, 31) << 11 | PixelQuantise(c.g, 63) << 5 | PixelQuantise(c.b, 31));
            return true;
        case TextureFormat::RHalf:
        case TextureFormat::RGHalf:
        case TextureFormat::RGBAHalf:
        {
            // Formats with fewer channels keep the first ones, red and then green, and drop the
            // rest. Values are not limited to 0 to 1 here, unlike in the integer formats.
            const int32_t count = format == TextureFormat::RHalf ? 1 : format == TextureFormat::RGHalf ? 2 : 4;
            const float channels[4] = {c.r, c.g, c.b, c.a};
            uint16_t halfs[4];
            ConvertFloatsToHalfs(count, channels, halfs);
            std::memcpy(p, halfs, size_t(count) * 2);
            return true;
        }
        case TextureFormat::RFloat:
        case TextureFormat::RGFloat:
        case TextureFormat::RGBAFloat:
        {
            const int32_t count = format == TextureFormat::RFloat ? 1 : format == TextureFormat::RGFloat ? 2 : 4;
            const float channels[4] = {c.r, c.g, c.b, c.a};
            std::memcpy(p, channels, size_t(count) * 4);
            return true;
        }
        default:
            return false;
    }
}

// Turns one RGBA32 pixel of a decompressed region into a float colour.
ColorRGBAf PixelFromBytes(const uint8_t* p)
{
    return {PixelByte(p[0]), PixelByte(p[1]), PixelByte(p[2]), PixelByte(p[3])};
}
} // namespace

// Takes coordinates as they are, without wrapping or a bounds check, so the caller must keep them
// inside the image. Compressed formats have no case in PixelRead and end in the reported white.
ColorRGBAf ReadImagePixel(const PixelBufferRef& image, int32_t x, int32_t y)
{
    if (!image.HasData())
    {
        ErrorString(kPixelReadUnsupported);
        return {1.0f, 1.0f, 1.0f, 1.0f};
    }
    return PixelReadOrReport(image.data + size_t(y) * size_t(image.rowBytes) +
                                 size_t(x) * size_t(GetBytesPerPixel(image.format)),
                             image.format);
}

ColorRGBAf GetImagePixel(const uint8_t* data, int32_t width, int32_t height, TextureFormat format, bool wrapClamp,
                         int32_t x, int32_t y)
{
    if (width < 1 || height < 1)
    {
        // An empty image has no pixel to read.
        return {1.0f, 1.0f, 1.0f, 1.0f};
    }
    // Wrapping comes after the empty-image test and before any addressing, because both the
    // decoder call and PixelAddress need coordinates inside the image.
    PixelWrapCoordinate(x, width, wrapClamp);
    PixelWrapCoordinate(y, height, wrapClamp);
    if (IsCompressedTextureFormat(format))
    {
        DecompressedRegion region = DecompressImageRegion(data, width, height, format, x, y, 1, 1);
        const int32_t edge = region.blockEdge;
        // For a block format a 1 x 1 request comes back as exactly one block, so its edge is also
        // the row length of the buffer. With 4 x 4 blocks, pixel (5, 6) is at 2 * 4 + 1 = 9. The
        // colour is taken out before the region is freed.
        const ColorRGBAf color =
            PixelFromBytes(region.buffer + (size_t(y % edge) * size_t(edge) + size_t(x % edge)) * 4);
        FreeDecompressedRegion(region);
        return color;
    }
    return PixelReadOrReport(PixelAddress(data, width, format, x, y), format);
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int32_t width, int32_t height, TextureFormat format,
                                 bool wrapClamp, float u, float v)
{
    if (width < 1 || height < 1)
    {
        return {1.0f, 1.0f, 1.0f, 1.0f};
    }
    // Coordinates from scripts can be anything: NaN reads at 0 and huge values are held inside the
    // integer range before the out-of-range rule wraps them.
    const auto bounded = [](float c)
    {
        // NaN fails both range comparisons and both sign tests and so ends at 0. The limit of 1e9
        // also leaves room for the + 1 of the right and lower corners in 32 bits.
        return c >= -1.0e9f && c <= 1.0e9f ? c : (c > 0.0f ? 1.0e9f : c < 0.0f ? -1.0e9f : 0.0f);
    };
    const float fx = bounded(u * float(width));
    const float fy = bounded(v * float(height));
    // floor, not a plain cast, so that the fractions stay within 0 to 1 for negative positions
    // too: -0.25 gives x0 = -1 and tx = 0.75.
    const int32_t x0 = int32_t(std::floor(fx));
    const int32_t y0 = int32_t(std::floor(fy));
    const float tx = fx - float(x0);
    const float ty = fy - float(y0);
    ColorRGBAf corners[4];
    const int32_t offsets[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    if (IsCompressedTextureFormat(format))
    {
        // When the four corners lie inside the image, one rectangle read fetches them with a
        // single decompression. At the borders each corner may wrap to a different side, so the
        // other branch reads them one by one, decompressing for each.
        if (x0 >= 0 && x0 + 1 < width && y0 >= 0 && y0 + 1 < height)
        {
            if (!GetImagePixels(data, width, height, format, x0, y0, 2, 2, corners))
            {
                return {1.0f, 1.0f, 1.0f, 1.0f};
            }
        }
        else
        {
            for (int32_t i = 0; i < 4; ++i)
            {
                corners[i] =
                    GetImagePixel(data, width, height, format, wrapClamp, x0 + offsets[i][0], y0 + offsets[i][1]);
            }
        }
    }
    else
    {
        for (int32_t i = 0; i < 4; ++i)
        {
            int32_t cx = x0 + offsets[i][0];
            int32_t cy = y0 + offsets[i][1];
            PixelWrapCoordinate(cx, width, wrapClamp);
            PixelWrapCoordinate(cy, height, wrapClamp);
            // An unsupported format is reported here once per corner, and the blend of the four
            // white results is white again.
            corners[i] = PixelReadOrReport(PixelAddress(data, width, format, cx, cy), format);
        }
    }
    // Corners are ordered top left, top right, bottom left, bottom right in stored row order: tx
    // mixes along each row, then ty mixes the two rows.
    return (corners[0] * (1.0f - tx) + corners[1] * tx) * (1.0f - ty) +
           (corners[2] * (1.0f - tx) + corners[3] * tx) * ty;
}

namespace
{
// Whether the block reads take the uncompressed format; any other is reported.
bool CheckReadableFormat(TextureFormat format)
{
    switch (format)
    {
        case TextureFormat::Alpha8:
        case TextureFormat::RGB24:
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32:
        case TextureFormat::RGB565:
        case TextureFormat::BGRA32:
        case TextureFormat::RGBAHalf:
        case TextureFormat::RGBAFloat:
            return true;
        default:
            ErrorString(kPixelReadUnsupported);
            return false;
    }
}
} // namespace

// Fills colors row by row without gaps, blockWidth entries per row, so the array needs blockWidth
// * blockHeight entries. Both the rectangle and the format are checked before the first write, so
// a false result leaves the array untouched.
bool GetImagePixels(const uint8_t* data, int32_t width, int32_t height, TextureFormat format, int32_t x, int32_t y,
                    int32_t blockWidth, int32_t blockHeight, ColorRGBAf* colors)
{
    if (!PixelCheckReadRect(width, height, x, y, blockWidth, blockHeight))
    {
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        DecompressedRegion region = DecompressImageRegion(data, width, height, format, x, y, blockWidth, blockHeight);
        // The region starts at a block boundary, not at the requested pixel; left and top are the
        // distance between the two. With 4 x 4 blocks, x = 6 and a width of 4, the region covers
        // columns 4 to 11 and the wanted pixels are its columns 2 to 5.
        const int32_t left = x % region.blockEdge;
        const int32_t top = y % region.blockEdge;
        for (int32_t j = 0; j < blockHeight; ++j)
        {
            for (int32_t i = 0; i < blockWidth; ++i)
            {
                colors[j * blockWidth + i] = PixelFromBytes(
                    region.buffer + (size_t(top + j) * size_t(region.bufferWidth) + size_t(left + i)) * 4);
            }
        }
        FreeDecompressedRegion(region);
        return true;
    }
    if (!CheckReadableFormat(format))
    {
        return false;
    }
    for (int32_t j = 0; j < blockHeight; ++j)
    {
        for (int32_t i = 0; i < blockWidth; ++i)
        {
            PixelRead(PixelAddress(data, width, format, x + i, y + j), format, colors[j * blockWidth + i]);
        }
    }
    return true;
}

// The 8-bit counterpart of GetImagePixels, with the same checks and array layout. Stored 8-bit
// channels are passed on unchanged instead of going through float.
bool GetImagePixels32(const uint8_t* data, int32_t width, int32_t height, TextureFormat format, int32_t x, int32_t y,
                      int32_t blockWidth, int32_t blockHeight, ColorRGBA32* colors)
{
    if (!PixelCheckReadRect(width, height, x, y, blockWidth, blockHeight))
    {
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        DecompressedRegion region = DecompressImageRegion(data, width, height, format, x, y, blockWidth, blockHeight);
        const int32_t left = x % region.blockEdge;
        const int32_t top = y % region.blockEdge;
        for (int32_t j = 0; j < blockHeight; ++j)
        {
            // Copies whole rows, which relies on ColorRGBA32 being four bytes in the order red,
            // green, blue, alpha, as in the decoded buffer.
            std::memcpy(colors + j * blockWidth,
                        region.buffer + (size_t(top + j) * size_t(region.bufferWidth) + size_t(left)) * 4,
                        size_t(blockWidth) * 4);
        }
        FreeDecompressedRegion(region);
        return true;
    }
    if (!CheckReadableFormat(format))
    {
        return false;
    }
    for (int32_t j = 0; j < blockHeight; ++j)
    {
        for (int32_t i = 0; i < blockWidth; ++i)
        {
            const uint8_t* p = PixelAddress(data, width, format, x + i, y + j);
            ColorRGBA32& out = colors[j * blockWidth + i];
            switch (format)
            {
                case TextureFormat::Alpha8:
                    out = {255, 255, 255, p[0]};
                    break;
                case TextureFormat::RGB24:
                    out = {p[0], p[1], p[2], 255};
                    break;
                case TextureFormat::RGBA32:
                    out = {p[0], p[1], p[2], p[3]};
                    break;
                case TextureFormat::ARGB32:
                    out = {p[1], p[2], p[3], p[0]};
                    break;
                case TextureFormat::BGRA32:
                    out = {p[2], p[1], p[0], p[3]};
                    break;
                case TextureFormat::RGB565:
                {
                    const uint16_t v = PixelLoad16(p);
                    const uint32_t r = v >> 11;
                    const uint32_t g = (v >> 5) & 0x3F;
                    const uint32_t b = v & 0x1F;
                    out = {uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)), uint8_t((b << 3) | (b >> 2)),
                           255};
                    break;
                }
                // After CheckReadableFormat just RGBAHalf and RGBAFloat arrive here; they are read
                // as float and then reduced to 8 bits.
                default:
                {
                    ColorRGBAf color;
                    PixelRead(p, format, color);
                    out = ColorRGBA32::FromColorRGBAf(color);
                    break;
                }
            }
        }
    }
    return true;
}

void SetImagePixel(const PixelBufferRef& image, int32_t x, int32_t y, bool wrapClamp, const ColorRGBAf& color)
{
    // Wrapping may come before the check for an empty image because PixelWrapCoordinate copes with
    // a size of 0.
    PixelWrapCoordinate(x, image.width, wrapClamp);
    PixelWrapCoordinate(y, image.height, wrapClamp);
    if (!image.HasData() || image.width < 1 || image.height < 1)
    {
        ErrorString(kPixelWriteUnsupported);
        return;
    }
    uint8_t* p = image.data + size_t(y) * size_t(image.rowBytes) + size_t(x) * size_t(GetBytesPerPixel(image.format));
    if (!PixelWrite(p, image.format, color, true))
    {
        ErrorString(kPixelWriteUnsupported);
    }
}

// Rejects the request as a whole before the first pixel is changed: format, size, array length and
// bounds are checked in turn. Coordinates are not wrapped as in SetImagePixel. A colors array
// longer than needed is accepted, and its surplus is ignored.
bool SetImagePixels(uint8_t* data, int32_t width, int32_t height, TextureFormat format, int32_t x, int32_t y,
                    int32_t blockWidth, int32_t blockHeight, int32_t colorCount, const ColorRGBAf* colors)
{
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kPixelWriteUnsupported);
        return false;
    }
    if (blockWidth <= 0 || blockHeight < 1)
    {
        ErrorString(kPixelSizeNotPositive);
        return false;
    }
    // The product is taken in 64 bits: 65536 * 65536 would wrap to 0 in 32 bits and let a short
    // array pass.
    if (int64_t(colorCount) < int64_t(blockWidth) * int64_t(blockHeight))
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (PixelRectOutside(width, height, x, y, blockWidth, blockHeight))
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    const ColorRGBAf probe;
    // A trial write finds out whether the format is writable without touching the image. The 16
    // bytes fit the largest pixel PixelWrite produces, four floats. Once it succeeds, the result
    // of the writes in the loop needs no check.
    uint8_t scratch[16];
    if (!PixelWrite(scratch, format, probe, false))
    {
        ErrorString(kPixelWriteUnsupported);
        return false;
    }
    for (int32_t j = 0; j < blockHeight; ++j)
    {
        for (int32_t i = 0; i < blockWidth; ++i)
        {
            uint8_t* p = const_cast<uint8_t*>(PixelAddress(data, width, format, x + i, y + j));
            PixelWrite(p, format, colors[j * blockWidth + i], false);
        }
    }
    return true;
}

// Decodes the part of a compressed image that covers the rectangle, widened to whole blocks, into
// RGBA32. The rectangle must already lie inside the image. The caller owns the returned buffer,
// has to pass it to FreeDecompressedRegion, and finds its pixels through bufferWidth and
// blockEdge.
DecompressedRegion DecompressImageRegion(const uint8_t* data, int32_t width, int32_t height, TextureFormat format,
                                         int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight)
{
    DecompressedRegion region;
    const size_t imageSize = GetImageSize(width, height, format);
    if (PixelIsPVRTC(format))
    {
        // PVRTC is decoded as a whole image: its pixels blend the colours of neighbouring blocks,
        // wrapping at the borders, and its blocks are not stored row after row, so a rectangle
        // cannot be cut out of the data.
        const size_t bytes = size_t(width) * size_t(height) * 4;
        region.buffer = static_cast<uint8_t*>(MemAllocLabelled(bytes, kMemTexture, 16, __FILE__, __LINE__));
        // Formats and sizes without a decoder read as zeros rather than as uninitialised memory.
        std::memset(region.buffer, 0, bytes);
        DecompressNativeTextureFormat(format, width, height, data, imageSize, width, height, region.buffer);
        region.bufferWidth = width;
        region.blockEdge = width;
        return region;
    }
    const int32_t edge = std::max(GetTextureFormatBlockSize(format), 1);
    const int32_t x0 = x - x % edge;
    const int32_t y0 = y - y % edge;
    // The far side is rounded up to a block boundary. For x = 6, a width of 4 and edge 4, x0 is 4
    // and (6 + 4 - 4 + 3) / 4 * 4 = 8, two blocks.
    const int32_t regionWidth = (x + blockWidth - x0 + edge - 1) / edge * edge;
    const int32_t regionHeight = (y + blockHeight - y0 + edge - 1) / edge * edge;
    const size_t bytes = size_t(regionWidth) * size_t(regionHeight) * 4;
    region.buffer = static_cast<uint8_t*>(MemAllocLabelled(bytes, kMemTexture, 16, __FILE__, __LINE__));
    // Strips that the loop below leaves out because the data ends also read as zeros.
    std::memset(region.buffer, 0, bytes);
    // Works one block row at a time, since the region's blocks are contiguous in the source only
    // within a row; between rows lie the blocks left and right of it.
    for (int32_t s = 0; s < regionHeight; s += edge)
    {
        // The size of an image made of just the rows above is the byte offset of this block row.
        // For DXT1 with width 16, row 4 starts at byte 32; a region starting at column 8 adds
        // another 16.
        const size_t rowStart = y0 + s == 0 ? 0 : GetImageSize(std::max(width, edge), y0 + s, format);
        // Image sizes are raised to the format's minimum side, so a start at column 0 is taken as 0.
        const size_t offset = rowStart + (x0 == 0 ? 0 : GetImageSize(x0, edge, format));
        if (offset >= imageSize)
        {
            break;
        }
        DecompressNativeTextureFormat(format, regionWidth, edge, data + offset, imageSize - offset, regionWidth, edge,
                                      region.buffer + size_t(s) * size_t(regionWidth) * 4);
    }
    region.bufferWidth = regionWidth;
    region.blockEdge = edge;
    return region;
}

// Clearing the pointer makes a second call on the same region do nothing. The label has to match
// the one used for the allocation.
void FreeDecompressedRegion(DecompressedRegion& region)
{
    if (region.buffer != nullptr)
    {
        MemFreeLabelled(region.buffer, kMemTexture);
        region.buffer = nullptr;
    }
}

// Both arrays hold count elements. PixelWrite also uses this for the channels of a single pixel.
void ConvertFloatsToHalfs(int32_t count, const float* floats, uint16_t* halfs)
{
    GetHalfFloatTable().ConvertArray(floats, halfs, count);
}

// Reads tightly packed DXT1 blocks and writes DXT5 rows spaced for destinationWidth, which should
// not be below width, or rows would overlap. With width 10 and destinationWidth 16, three blocks
// are written per row of 64 bytes and the last 16 bytes are left alone. The result points just
// past the last source block read.
const uint8_t* ExpandDXT1BlocksToDXT5(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination,
                                      int32_t destinationWidth)
{
    const int32_t blocksWide = (width + 3) / 4;
    const size_t destinationPitch = 16 * size_t((destinationWidth + 3) / 4);
    for (int32_t row = 0; row < (height + 3) / 4; ++row)
    {
        uint8_t* out = destination + size_t(row) * destinationPitch;
        for (int32_t block = 0; block < blocksWide; ++block)
        {
            // The first half of a DXT5 block holds alpha. All ones mean both end values are 255
            // and each pixel has index 7, which in this mode stands for 255, so the block is
            // opaque. The colour half follows in the DXT1 layout and is copied as it is.
            std::memset(out, 0xFF, 8);
            std::memcpy(out + 8, source, 8);
            out += 16;
            source += 8;
        }
    }
    return source;
}
