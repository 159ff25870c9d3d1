/*
 * Describes how the channels of each pixel format are laid out, so that pixel code can work from
 * masks, bit counts and top bits instead of format names. A switch picks the pixel size, the
 * channel masks and the number kind, and one shared builder derives the rest from the masks.
 */
#include "Runtime/Textures/Image/PixelFormatDescriptor.h"

#include "Runtime/Textures/Image/TextureFormat.h"

#include <bit>

// Expects one contiguous run of set bits, since only the highest and lowest are looked at. The
// green mask 0x07E0 has top bit 10 and low bit 5, giving a count of 6.
ChannelBits ComputeChannelBits(uint32_t mask)
{
    // An absent channel must leave here: the scans below would give 32 for zero, hence a top bit
    // of -1. Its count of 0 is what marks it, with 0xFF as the top bit.
    if (mask == 0)
    {
        return {0, 0xFF};
    }
    const int top = 31 - std::countl_zero(mask);
    const int low = std::countr_zero(mask);
    return {uint8_t(top - low + 1), uint8_t(top)};
}

PixelFormatDescriptor InitPixelFormatDescriptor(int bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                                                uint32_t kindFlags)
{
    PixelFormatDescriptor d;
    // The RGBA layout flag is added for every format, so a format with another layout has to
    // remove it afterwards.
    d.flags = (uint32_t(bits) & kPixelFormatBitsMask) | kindFlags | kPixelFormatRGBA;
    d.redMask = red;
    d.greenMask = green;
    d.blueMask = blue;
    d.alphaMask = alpha;
    const ChannelBits r = ComputeChannelBits(red);
    const ChannelBits g = ComputeChannelBits(green);
    const ChannelBits b = ComputeChannelBits(blue);
    const ChannelBits a = ComputeChannelBits(alpha);
    d.redBits = r.count;
    d.greenBits = g.count;
    d.blueBits = b.count;
    d.alphaBits = a.count;
    d.redTopBit = r.topBit;
    d.greenTopBit = g.topBit;
    d.blueTopBit = b.topBit;
    d.alphaTopBit = a.topBit;
    return d;
}

PixelFormatDescriptor GetPixelFormatDescriptor(TextureFormat format)
{
    switch (format)
    {
        case TextureFormat::Alpha8:
        {
            // The one luminance/alpha layout; it has no luminance bits.
            PixelFormatDescriptor d = InitPixelFormatDescriptor(8, 0, 0, 0, 0xFF, kPixelFormatInteger);
            // Swaps the layout flag only; the size, the integer flag and the alpha values (8 bits,
            // top bit 7) stay.
            d.flags = (d.flags & ~kPixelFormatRGBA) | kPixelFormatLuminanceAlpha;
            return d;
        }
        case TextureFormat::ARGB4444:
            return InitPixelFormatDescriptor(16, 0x0F00, 0x00F0, 0x000F, 0xF000, kPixelFormatInteger);
        case TextureFormat::RGB24:
            return InitPixelFormatDescriptor(24, 0xFF, 0xFF00, 0xFF0000, 0, kPixelFormatInteger);
        case TextureFormat::RGBA32:
            return InitPixelFormatDescriptor(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u, kPixelFormatInteger);
        // Masks apply to the pixel read as a little-endian number, so alpha, the first byte in
        // memory, has the lowest mask. The packed 16-bit formats instead name their channels from
        // the high bits down, which puts the alpha of ARGB4444 at 0xF000.
        case TextureFormat::ARGB32:
            return InitPixelFormatDescriptor(32, 0xFF00, 0xFF0000, 0xFF000000u, 0xFF, kPixelFormatInteger);
        // For half and float formats a mask holds one bit per component position, not the bits of
        // the value. Here alpha is 1 and red 2, so their top bits come out as 0 and 1, and each
        // count is 1.
        case TextureFormat::ARGBFloat128:
            return InitPixelFormatDescriptor(128, 2, 4, 8, 1, kPixelFormatFloat);
        case TextureFormat::RGB565:
            return InitPixelFormatDescriptor(16, 0xF800, 0x07E0, 0x001F, 0, kPixelFormatInteger);
        case TextureFormat::BGR24:
            return InitPixelFormatDescriptor(24, 0xFF0000, 0xFF00, 0xFF, 0, kPixelFormatInteger);
        case TextureFormat::RGBA4444:
            return InitPixelFormatDescriptor(16, 0xF000, 0x0F00, 0x00F0, 0x000F, kPixelFormatInteger);
        case TextureFormat::BGRA32:
            return InitPixelFormatDescriptor(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, kPixelFormatInteger);
        case TextureFormat::RHalf:
            return InitPixelFormatDescriptor(16, 1, 0, 0, 0, kPixelFormatHalf);
        case TextureFormat::RGHalf:
            return InitPixelFormatDescriptor(32, 1, 2, 0, 0, kPixelFormatHalf);
        case TextureFormat::RGBAHalf:
            return InitPixelFormatDescriptor(64, 1, 2, 4, 8, kPixelFormatHalf);
        case TextureFormat::RFloat:
            return InitPixelFormatDescriptor(32, 1, 0, 0, 0, kPixelFormatFloat);
        case TextureFormat::RGFloat:
            return InitPixelFormatDescriptor(64, 1, 2, 0, 0, kPixelFormatFloat);
        case TextureFormat::RGBAFloat:
            return InitPixelFormatDescriptor(128, 1, 2, 4, 8, kPixelFormatFloat);
        case TextureFormat::YUY2:
            return InitPixelFormatDescriptor(16, 0xFF00, 0x00FF, 0, 0, kPixelFormatInteger);
        // Formats without a case skip the builder, so they get neither a layout flag nor masks
        // from it.
        default:
            return {};
    }
}
