/*
 * Carries out blits in which at least one side holds half or float components. BlitFloatImage
 * sorts the pair by kind and by whether a resize is wanted: integer against half or float
 * converts, half or float on both sides copies channels, and resizes end in BlitBilinearFloat or
 * in a refusal. Integer layouts outside the byte layouts pass through a BGRA32 temporary and
 * re-enter BlitImage, whose integer branch does the packing. The fixed-point steps rely on sides
 * of at most 65535, which BlitImage checks before it calls in here.
 */
#include "Runtime/Textures/Image/FloatImageBlit.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/HalfFloat.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{
const char* const kDifferentFormats = "Bilinear floating-point blitter is not supported for different pixel formats";
const char* const kOnlyRGBAFloat = "Bilinear floating-point blitter is only supported for RGBA float formats";

// 1 / 255 as the nearest float; 255 x it is exactly 1.
constexpr float kByteToFloat = 0.003921569f;

// __LINE__ is taken here, so the reported line is the same for every refusal and only the message
// tells them apart.
void Refuse(const char* message)
{
    ReportMessage(message, 0, "", __LINE__, kReportError, 0);
}

// Rule R: a half-float resample is refused with the message that names what differs.
void RefuseHalfResample(const ImageReference& dst, const ImageReference& src)
{
    Refuse(dst.format.IsSameFormat(src.format) ? kOnlyRGBAFloat : kDifferentFormats);
}

bool IsHalf(const PixelFormatDescriptor& f)
{
    return (f.flags & kPixelFormatHalf) != 0;
}

// Integer layouts whose every channel is one whole byte, read and written in place.
bool IsByteLayout(const PixelFormatDescriptor& f)
{
    // An integer format that matches none of these takes the detour through a BGRA32 temporary in
    // the two integer converters.
    for (TextureFormat format :
         {TextureFormat::BGRA32, TextureFormat::ARGB32, TextureFormat::BGR24, TextureFormat::RGB24})
    {
        if (f.IsSameFormat(GetPixelFormatDescriptor(format)))
        {
            return true;
        }
    }
    return false;
}

// The channel masks in a fixed order, so index c means the same channel on both sides of a loop
// even when the layouts differ. A zero mask marks a channel the format lacks. In byte layouts a
// mask covers bits of the pixel; in half and float layouts its lowest set bit is the index of a
// component.
struct Channels
{
    uint32_t masks[4]; // R, G, B, A

    explicit Channels(const PixelFormatDescriptor& f)
        : masks{f.redMask, f.greenMask, f.blueMask, f.alphaMask}
    {
    }
};

// One half or float component of a pixel, widened to float.
float ReadComponent(const uint8_t* pixel, uint32_t mask, bool half)
{
    // The bit position counts components, not bits of the pixel: a mask of 4 gives element 2, at
    // byte 4 for half and byte 8 for float. A zero mask would give 32, far past the pixel, so
    // callers test for it first.
    const int element = std::countr_zero(mask);
    if (half)
    {
        uint16_t h;
        std::memcpy(&h, pixel + element * 2, 2);
        return HalfToFloat(h);
    }
    float f;
    std::memcpy(&f, pixel + element * 4, 4);
    return f;
}

// Mirror of ReadComponent, with the same indexing and the same need for a non-zero mask. Values
// are not clamped to 0..1 here.
void WriteComponent(uint8_t* pixel, uint32_t mask, bool half, float value)
{
    const int element = std::countr_zero(mask);
    if (half)
    {
        const uint16_t h = FloatToHalf(value);
        std::memcpy(pixel + element * 2, &h, 2);
    }
    else
    {
        std::memcpy(pixel + element * 4, &value, 4);
    }
}

uint8_t FloatToByte(float x)
{
    // NaN needs its own test, because it fails both range comparisons and converting it to an
    // integer is undefined.
    if (std::isnan(x) || x < 0.0f)
    {
        return 0;
    }
    if (x > 1.0f)
    {
        return 255;
    }
    // Adding 0.5 before the truncation rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0
    // gives 255.5, which truncates to 255.
    return uint8_t(x * 255.0f + 0.5f);
}

// Byte-layout source into a half or float destination over the common rectangle.
void ConvertBytesToFloat(const ImageReference& dst, const ImageReference& src)
{
    const Channels from(src.format);
    const Channels to(dst.format);
    const bool half = IsHalf(dst.format);
    const size_t srcBytes = size_t(src.format.GetBytesPerPixel());
    const size_t dstBytes = size_t(dst.format.GetBytesPerPixel());
    const size_t width = std::min(dst.width, src.width);
    const size_t height = std::min(dst.height, src.height);
    for (size_t y = 0; y < height; ++y)
    {
        const uint8_t* s = src.GetRow(y);
        uint8_t* d = dst.GetRow(y);
        for (size_t x = 0; x < width; ++x, s += srcBytes, d += dstBytes)
        {
            for (int c = 0; c < 4; ++c)
            {
                if (to.masks[c] == 0)
                {
                    continue;
                }
                // The highest set bit of the mask picks the byte: 0x00FF0000 has its top bit at
                // 23, and 23 / 8 is byte 2. A channel the source lacks reads as 255 and so arrives
                // as exactly 1.0.
                const uint32_t v = from.masks[c] != 0 ? s[(31 - std::countl_zero(from.masks[c])) / 8] : 255;
                WriteComponent(d, to.masks[c], half, float(v) * kByteToFloat);
            }
        }
    }
}

void ConvertIntegerToFloat(const ImageReference& dst, const ImageReference& src)
{
    if (IsByteLayout(src.format))
    {
        ConvertBytesToFloat(dst, src);
        return;
    }
    // The temporary has the source's full size, so nothing is resized, and both formats are
    // integer, so BlitImage does not come back into the float branch.
    TemporaryImage bgra(src.width, src.height, GetPixelFormatDescriptor(TextureFormat::BGRA32));
    BlitImage(bgra, src, kBlitCopy);
    ConvertBytesToFloat(dst, bgra);
}

// Half or float source into a byte-layout destination over the common rectangle.
void ConvertFloatToBytes(const ImageReference& dst, const ImageReference& src)
{
    const Channels from(src.format);
    const Channels to(dst.format);
    const bool half = IsHalf(src.format);
    const size_t srcBytes = size_t(src.format.GetBytesPerPixel());
    const size_t dstBytes = size_t(dst.format.GetBytesPerPixel());
    const size_t width = std::min(dst.width, src.width);
    const size_t height = std::min(dst.height, src.height);
    for (size_t y = 0; y < height; ++y)
    {
        const uint8_t* s = src.GetRow(y);
        uint8_t* d = dst.GetRow(y);
        for (size_t x = 0; x < width; ++x, s += srcBytes, d += dstBytes)
        {
            for (int c = 0; c < 4; ++c)
            {
                if (to.masks[c] == 0)
                {
                    continue;
                }
                // A channel missing from the source becomes 255, so a float format without alpha
                // yields opaque pixels.
                d[(31 - std::countl_zero(to.masks[c])) / 8] =
                    from.masks[c] != 0 ? FloatToByte(ReadComponent(s, from.masks[c], half)) : 255;
            }
        }
    }
}

void ConvertFloatToInteger(const ImageReference& dst, const ImageReference& src)
{
    if (IsByteLayout(dst.format))
    {
        ConvertFloatToBytes(dst, src);
        return;
    }
    // The temporary covers only the common rectangle, so nothing outside it reaches dst.
    TemporaryImage bgra(std::min(dst.width, src.width), std::min(dst.height, src.height),
                        GetPixelFormatDescriptor(TextureFormat::BGRA32));
    ConvertFloatToBytes(bgra, src);
    BlitImage(dst, bgra, kBlitCopy);
}

// Pairs channels by meaning and not by position, so formats with different component orders still
// line up. Destination channels the source lacks become 1.0; source channels the destination lacks
// are dropped.
void CopyFloatChannels(const ImageReference& dst, const ImageReference& src)
{
    const Channels from(src.format);
    const Channels to(dst.format);
    const bool srcHalf = IsHalf(src.format);
    const bool dstHalf = IsHalf(dst.format);
    const size_t srcBytes = size_t(src.format.GetBytesPerPixel());
    const size_t dstBytes = size_t(dst.format.GetBytesPerPixel());
    const size_t width = std::min(dst.width, src.width);
    const size_t height = std::min(dst.height, src.height);
    for (size_t y = 0; y < height; ++y)
    {
        const uint8_t* s = src.GetRow(y);
        uint8_t* d = dst.GetRow(y);
        for (size_t x = 0; x < width; ++x, s += srcBytes, d += dstBytes)
        {
            for (int c = 0; c < 4; ++c)
            {
                if (to.masks[c] == 0)
                {
                    continue;
                }
                if (from.masks[c] == 0)
                {
                    WriteComponent(d, to.masks[c], dstHalf, 1.0f);
                }
                else if (srcHalf == dstHalf)
                {
                    // Same kind: bit for bit, NaN payloads included.
                    const size_t size = srcHalf ? 2 : 4;
                    std::memcpy(d + size_t(std::countr_zero(to.masks[c])) * size,
                                s + size_t(std::countr_zero(from.masks[c])) * size, size);
                }
                else
                {
                    WriteComponent(d, to.masks[c], dstHalf, ReadComponent(s, from.masks[c], srcHalf));
                }
            }
        }
    }
}

// A 16.16 fixed-point walk along one axis: destination pixel i samples source position start + i x
// step, with the whole pixel in the upper 16 bits and the blend weight in the lower 16.
struct FloatAxisSteps
{
    uint32_t start;
    uint32_t step;
};

// Shrinking 4 to 2 gives step 131072 (2.0) and start 65536 - 32768 = 32768 (0.5), so the samples
// at 0.5 and 2.5 each average two neighbours. Both sizes must lie in 1 to 65535: a zero
// destination size would divide by zero, and a source size of 65536 would wrap to 0 in 32 bits.
FloatAxisSteps FilteredSteps(size_t srcSize, size_t dstSize)
{
    const uint32_t s = uint32_t(srcSize);
    const uint32_t d = uint32_t(dstSize);
    if (d < s)
    {
        const uint32_t step = s * 65536u / d;
        return {step / 2 - 32768u, step};
    }
    // Enlarging 3 to 5 gives 131072 / 4 = 32768, so the positions run 0, 0.5, 1, 1.5, 2 and both
    // ends land on edge pixels. For one pixel onto one pixel the divisor d - 1 would be 0, hence
    // the 1.
    return {0, (s * 65536u - 65536u) / (d > 1 ? d - 1 : 1)};
}
} // namespace

bool BlitBilinearFloat(const ImageReference& dst, const ImageReference& src)
{
    if (!dst.format.IsSameFormat(src.format))
    {
        Refuse(kDifferentFormats);
        return false;
    }
    // The loops below index each pixel as four 32-bit floats, so float formats with fewer
    // components are turned away here.
    if (dst.format.GetBitsPerPixel() != 128)
    {
        Refuse(kOnlyRGBAFloat);
        return false;
    }
    const FloatAxisSteps xs = FilteredSteps(src.width, dst.width);
    const FloatAxisSteps ys = FilteredSteps(src.height, dst.height);
    const size_t lastRow = src.height - 1;
    uint32_t y = ys.start;
    for (size_t j = 0; j < dst.height; ++j, y += ys.step)
    {
        const size_t upper = std::min(size_t(y >> 16), lastRow);
        const float* p = reinterpret_cast<const float*>(src.GetRow(upper));
        // The last row blends with itself; there is no row below it to read.
        const float* q = reinterpret_cast<const float*>(src.GetRow(upper < lastRow ? upper + 1 : upper));
        const float fy = float(y & 0xFFFF) * (1.0f / 65536.0f);
        float* out = reinterpret_cast<float*>(dst.GetRow(j));
        uint32_t x = xs.start;
        for (size_t i = 0; i < dst.width; ++i, x += xs.step)
        {
            const size_t k = size_t(x >> 16) * 4;
            // The right neighbour is read only when it has weight. A walk that ends exactly on the
            // last column would otherwise read one pixel beyond the row, and a zero weight does
            // not cancel an infinity or NaN found there.
            const size_t next = (x & 0xFFFF) != 0 ? k + 4 : k;
            const float fx = float(x & 0xFFFF) * (1.0f / 65536.0f);
            for (size_t c = 0; c < 4; ++c)
            {
                float a, b, c0, d;
                std::memcpy(&a, p + k + c, 4);
                std::memcpy(&b, p + next + c, 4);
                std::memcpy(&c0, q + k + c, 4);
                std::memcpy(&d, q + next + c, 4);
                // Blends across each row with fx, then between the rows with fy. With 0 and 4
                // above, 8 and 8 below, fx 0.25 and fy 0.5, the rows give 1 and 8 and the result
                // is 4.5.
                const float value = (1.0f - fy) * (a * (1.0f - fx) + b * fx) + fy * (c0 * (1.0f - fx) + d * fx);
                std::memcpy(out + i * 4 + c, &value, 4);
            }
        }
    }
    return true;
}

void BlitFloatImage(const ImageReference& dst, const ImageReference& src, ImageBlitMode mode)
{
    // In other modes differing sizes just mean that the common rectangle is handled. Point mode is
    // filtered as well in this branch, since BlitBilinearFloat is the one resampler it has.
    const bool resample =
        (dst.width != src.width || dst.height != src.height) && (mode == kBlitPoint || mode == kBlitBilinear);
    const bool srcInteger = src.format.IsInteger();
    const bool dstInteger = dst.format.IsInteger();
    constexpr uint32_t kKinds = kPixelFormatInteger | kPixelFormatHalf | kPixelFormatFloat;
    if ((srcInteger && dstInteger) || (src.format.flags & kKinds) == 0 || (dst.format.flags & kKinds) == 0)
    {
        return; // not a half or float blit, or a view without a layout
    }
    if (srcInteger)
    {
        if (!resample)
        {
            ConvertIntegerToFloat(dst, src);
        }
        else if (IsHalf(dst.format))
        {
            RefuseHalfResample(dst, src);
        }
        else
        {
            // Conversion comes first because BlitBilinearFloat needs equal formats. If it refuses,
            // as for a float dst that is not 128 bits per pixel, dst is untouched: the conversion
            // went to the temporary.
            TemporaryImage converted(src.width, src.height, dst.format);
            ConvertIntegerToFloat(converted, src);
            BlitBilinearFloat(dst, converted);
        }
        return;
    }
    if (dstInteger)
    {
        if (!resample)
        {
            ConvertFloatToInteger(dst, src);
        }
        else if (IsHalf(src.format))
        {
            RefuseHalfResample(dst, src);
        }
        else
        {
            // Blending is done on the float values, before they are rounded to bytes. The result
            // must be tested, because after a refusal the temporary still holds uninitialised
            // memory.
            TemporaryImage resampled(dst.width, dst.height, src.format);
            if (BlitBilinearFloat(resampled, src))
            {
                ConvertFloatToInteger(dst, resampled);
            }
        }
        return;
    }
    if (!resample)
    {
        CopyFloatChannels(dst, src);
    }
    else if (IsHalf(src.format) && IsHalf(dst.format))
    {
        RefuseHalfResample(dst, src);
    }
    else if (IsHalf(src.format) || IsHalf(dst.format))
    {
        Refuse(kDifferentFormats);
    }
    else
    {
        BlitBilinearFloat(dst, src);
    }
}
