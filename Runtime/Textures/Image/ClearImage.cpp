/*
 * Overwrites the colour, the alpha or both in the pixels of an image with one given colour. The
 * colour word is first repacked into the image's own pixel layout and paired with a mask of the
 * bits to preserve; a loop specialised by pixel size then merges the two into each pixel. Float
 * formats are reported and left untouched, and empty images are ignored.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Textures/Image/Blitter.h"
#include "Runtime/Textures/Image/ImageReference.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <cstring>

namespace
{
// The layout of the colour word.
const PixelFormatDescriptor& GetClearColorFormat()
{
    static const PixelFormatDescriptor format = GetPixelFormatDescriptor(TextureFormat::BGRA32);
    return format;
}

// Copies exactly Bytes bytes in and out, so writing a 3-byte pixel does not disturb the first byte
// of its neighbour.
template <int Bytes>
void FillRows(const ImageReference& image, uint32_t value, uint32_t keep)
{
    for (size_t y = 0; y < image.height; ++y)
    {
        uint8_t* p = image.GetRow(y);
        for (size_t x = 0; x < image.width; ++x, p += Bytes)
        {
            uint32_t word = 0;
            std::memcpy(&word, p, Bytes);
            word = value | (word & keep);
            std::memcpy(p, &word, Bytes);
        }
    }
}
} // namespace

void ClearImage(const ImageReference& image, uint32_t colorBGRA, int32_t selection)
{
    const PixelFormatDescriptor& f = image.format;
    if (!f.IsInteger())
    {
        ReportMessage("Clearing float images not supported in player", 0, "", __LINE__, kReportError, 0);
        return;
    }
    if (image.data == nullptr || image.width == 0 || image.height == 0)
    {
        return;
    }
    const PixelFormatDescriptor& reference = GetClearColorFormat();
    const BlitChannel alpha = MakeBlitChannel(reference.alphaMask, f.alphaMask);
    uint32_t selected = 0;
    uint32_t bits = alpha.Apply(colorBGRA);
    if (f.IsLuminanceAlpha())
    {
        if ((selection & kClearImageColor) != 0)
        {
            // The luminance bits of such a format are described by its blue mask.
            selected |= f.blueMask;
        }
        // Each weighted part is truncated before the sum, so white gives 76 + 149 + 29 = 254.
        const uint32_t luminance =
            GetLuminanceWeightTable().Luminance((colorBGRA >> 16) & 0xFF, (colorBGRA >> 8) & 0xFF, colorBGRA & 0xFF);
        bits |= MakeBlitChannel(0xFF, f.blueMask).Apply(luminance);
    }
    else
    {
        if ((selection & kClearImageColor) != 0)
        {
            selected |= f.redMask | f.greenMask | f.blueMask;
        }
        bits |= MakeBlitChannel(reference.redMask, f.redMask).Apply(colorBGRA) |
                MakeBlitChannel(reference.greenMask, f.greenMask).Apply(colorBGRA) |
                MakeBlitChannel(reference.blueMask, f.blueMask).Apply(colorBGRA);
    }
    if ((selection & kClearImageAlpha) != 0)
    {
        selected |= f.alphaMask;
    }
    // With alpha alone selected and an alpha mask of 0xFF000000, value holds just the top byte and
    // keep is 0x00FFFFFF, so the colour survives.
    const uint32_t value = selected & bits;
    const uint32_t keep = ~selected;
    switch (f.GetBytesPerPixel())
    {
        case 1:
            FillRows<1>(image, value, keep);
            break;
        case 2:
            FillRows<2>(image, value, keep);
            break;
        case 3:
            FillRows<3>(image, value, keep);
            break;
        case 4:
            FillRows<4>(image, value, keep);
            break;
        default:
            break;
    }
}
