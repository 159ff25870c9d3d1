#pragma once

#include <cstdint>

enum class TextureFormat : int32_t;

// Flag bits of PixelFormatDescriptor::flags; the low 16 bits hold the bits per pixel.
enum PixelFormatFlags : uint32_t
{
    kPixelFormatBitsMask = 0x0000FFFFu,
    kPixelFormatInteger = 0x80000000u,        // integer channels given by bit masks
    kPixelFormatHalf = 0x40000000u,           // half-float channels
    kPixelFormatFloat = 0x20000000u,          // 32-bit float channels
    kPixelFormatRGBA = 0x10000000u,           // separate red, green, blue and alpha masks
    kPixelFormatLuminanceAlpha = 0x08000000u, // luminance (kept in the blue mask) and alpha
};

// The bits of one pixel of a plain format. Integer masks are over the pixel read as a little-endian
// word; half and float masks are component flags (1, 2, 4, 8 for the first to fourth component).
// Bit counts and top-bit indexes follow ComputeChannelBits (0 and 0xFF for an empty mask).
struct PixelFormatDescriptor
{
    uint32_t flags = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0; // the luminance mask in the luminance/alpha layout
    uint32_t alphaMask = 0;
    uint8_t blueBits = 0;
    uint8_t greenBits = 0;
    uint8_t redBits = 0;
    uint8_t alphaBits = 0;
    uint8_t blueTopBit = 0;
    uint8_t greenTopBit = 0;
    uint8_t redTopBit = 0;
    uint8_t alphaTopBit = 0;

    int GetBitsPerPixel() const { return int(flags & kPixelFormatBitsMask); }

    int GetBytesPerPixel() const { return GetBitsPerPixel() / 8; }

    bool IsInteger() const { return (flags & kPixelFormatInteger) != 0; }

    bool IsLuminanceAlpha() const { return (flags & kPixelFormatLuminanceAlpha) != 0; }

    // Same format: flags and masks equal; counts and top bits are derived and not compared.
    bool IsSameFormat(const PixelFormatDescriptor& o) const
    {
        return flags == o.flags && redMask == o.redMask && greenMask == o.greenMask && blueMask == o.blueMask &&
               alphaMask == o.alphaMask;
    }
};

struct ChannelBits
{
    uint8_t count;  // top index - lowest index + 1, 0 for an empty mask
    uint8_t topBit; // 0xFF for an empty mask
};

ChannelBits ComputeChannelBits(uint32_t mask);

// flags = bits | kindFlags | kPixelFormatRGBA; counts and top bits from the masks.
PixelFormatDescriptor InitPixelFormatDescriptor(int bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                                                uint32_t kindFlags);

// All zero for formats without a pixel layout (R16, the compressed formats, invalid values).
PixelFormatDescriptor GetPixelFormatDescriptor(TextureFormat format);
