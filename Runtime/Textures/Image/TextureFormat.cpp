/*
 * Answers capability and size questions about texture formats from one constant table indexed by
 * the format's integer value. Entry is the single gate to that table and turns any out-of-range
 * value into the invalid entry 0, so the public queries need no range check of their own. Image
 * sizes are worked out in 64 bits by ImageSize64 and narrowed afterwards; the mip functions add up
 * such sizes level by level and answer kImageSizeOverflow instead of a wrapped number. The HDR
 * constants at the end depend only on their arguments, not on the table.
 */
#include "Runtime/Textures/Image/TextureFormat.h"

#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Vector4.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Bits that combine in FormatEntry::facts. They are independent: R16 is valid and has no layout,
// and RGBAHalf has a layout and alpha but not kFloat.
enum FormatFacts : uint8_t
{
    kValid = 1,
    kCompressed = 2,
    kAlpha = 4,
    kFloat = 8,
    kLayout = 16, // plain, with a pixel layout
};

struct FormatEntry
{
    // 0 for the compressed formats, which ImageSize64 measures with its own formulas.
    uint8_t bytesPerPixel;
    uint8_t facts;
    // 1 for PVRTC and ASTC as well, so this is not the ASTC footprint; ImageSize64 keeps those
    // edges itself.
    uint8_t blockEdge;
    uint8_t minimumEdge;
};

constexpr uint8_t kPlain = kValid | kLayout;
constexpr uint8_t kBlock = kValid | kCompressed;

// The position in the list is the format value, so entries must stay in step with the enumeration.
// Inserting or removing one shifts the facts of all later formats, and a list that is too short
// still compiles, with zeros at its end.
constexpr FormatEntry kFormats[kTextureFormatCount] = {
    {0, 0, 1, 1},                         // 0
    {1, kPlain | kAlpha, 1, 1},           // Alpha8
    {2, kPlain | kAlpha, 1, 1},           // ARGB4444
    {3, kPlain, 1, 1},                    // RGB24
    {4, kPlain | kAlpha, 1, 1},           // RGBA32
    {4, kPlain | kAlpha, 1, 1},           // ARGB32
    {16, kPlain | kAlpha | kFloat, 1, 1}, // ARGBFloat128
    {2, kPlain, 1, 1},                    // RGB565
    {3, kPlain, 1, 1},                    // BGR24
    {2, kValid | kAlpha, 1, 1},           // R16
    {0, kBlock, 4, 4},                    // DXT1
    {0, kBlock | kAlpha, 4, 4},           // DXT3
    {0, kBlock | kAlpha, 4, 4},           // DXT5
    {2, kPlain | kAlpha, 1, 1},           // RGBA4444
    {4, kPlain | kAlpha, 1, 1},           // BGRA32
    {2, kPlain, 1, 1},                    // RHalf
    {4, kPlain, 1, 1},                    // RGHalf
    {8, kPlain | kAlpha, 1, 1},           // RGBAHalf
    {4, kPlain | kFloat, 1, 1},           // RFloat
    {8, kPlain | kFloat, 1, 1},           // RGFloat
    {16, kPlain | kAlpha | kFloat, 1, 1}, // RGBAFloat
    {2, kPlain, 1, 1},                    // YUY2
    {0, kValid, 1, 1},                    // Format22
    {12, 0, 1, 1},                        // 23
    {0, 0, 1, 1},                         // 24
    {0, 0, 1, 1},                         // 25
    {0, 0, 1, 1},                         // 26
    {0, 0, 1, 1},                         // 27
    {0, 0, 1, 1},                         // 28
    {0, 0, 1, 1},                         // 29
    {0, kBlock, 1, 16},                   // PVRTC_RGB2
    {0, kBlock | kAlpha, 1, 16},          // PVRTC_RGBA2
    {0, kBlock, 1, 8},                    // PVRTC_RGB4
    {0, kBlock | kAlpha, 1, 8},           // PVRTC_RGBA4
    {0, kBlock, 4, 4},                    // ETC_RGB4
    {0, kBlock, 4, 4},                    // ATC_RGB4
    {0, kBlock | kAlpha, 4, 4},           // ATC_RGBA8
    {0, 0, 1, 1},                         // 37
    {0, 0, 1, 1},                         // 38
    {0, 0, 1, 1},                         // 39
    {0, 0, 1, 1},                         // 40
    {0, kBlock, 4, 4},                    // EAC_R
    {0, kBlock, 4, 4},                    // EAC_R_SIGNED
    {0, kBlock, 4, 4},                    // EAC_RG
    {0, kBlock, 4, 4},                    // EAC_RG_SIGNED
    {0, kBlock, 4, 4},                    // ETC2_RGB
    {0, kBlock | kAlpha, 4, 4},           // ETC2_RGBA1
    {0, kBlock | kAlpha, 4, 4},           // ETC2_RGBA8
    {0, kBlock, 1, 1},                    // ASTC_RGB_4x4
    {0, kBlock, 1, 1},                    // ASTC_RGB_5x5
    {0, kBlock, 1, 1},                    // ASTC_RGB_6x6
    {0, kBlock, 1, 1},                    // ASTC_RGB_8x8
    {0, kBlock, 1, 1},                    // ASTC_RGB_10x10
    {0, kBlock, 1, 1},                    // ASTC_RGB_12x12
    {0, kBlock | kAlpha, 1, 1},           // ASTC_RGBA_4x4
    {0, kBlock | kAlpha, 1, 1},           // ASTC_RGBA_5x5
    {0, kBlock | kAlpha, 1, 1},           // ASTC_RGBA_6x6
    {0, kBlock | kAlpha, 1, 1},           // ASTC_RGBA_8x8
    {0, kBlock | kAlpha, 1, 1},           // ASTC_RGBA_10x10
    {0, kBlock | kAlpha, 1, 1},           // ASTC_RGBA_12x12
};

// Values outside the table read as its entry 0: invalid, 0 bytes, no layout.
const FormatEntry& Entry(TextureFormat format)
{
    // The value is compared as a signed number, so negative values from a file fail the first test
    // instead of indexing before the table.
    const int32_t value = static_cast<int32_t>(format);
    return (value >= 0 && value < kTextureFormatCount) ? kFormats[value] : kFormats[0];
}

bool Has(TextureFormat format, uint8_t fact)
{
    // True if any of the given bits is set, so a combined constant such as kBlock would also match
    // plain formats through kValid. Pass one bit.
    return (Entry(format).facts & fact) != 0;
}

// Sizes of one image in 64 bits; negative edges count as 0.
uint64_t ImageSize64(int width, int height, TextureFormat format)
{
    // The clamp has to come before the conversion: -1 turned straight into uint64_t would be a
    // huge edge.
    const uint64_t w = uint64_t(std::max(width, 0));
    const uint64_t h = uint64_t(std::max(height, 0));
    switch (format)
    {
        case TextureFormat::DXT3:
        case TextureFormat::DXT5:
        case TextureFormat::ATC_RGBA8:
            // Partial blocks count as whole ones: a 5 x 5 DXT5 image takes 2 x 2 blocks of 16
            // bytes, 64 in all.
            return ((w + 3) / 4) * ((h + 3) / 4) * 16;
        case TextureFormat::DXT1:
        case TextureFormat::ATC_RGB4:
            return ((w + 3) / 4) * ((h + 3) / 4) * 8;
        case TextureFormat::PVRTC_RGB2:
        case TextureFormat::PVRTC_RGBA2:
            // Small images are raised to 16 x 8 pixels at 2 bits each, so a 1 x 1 level still
            // measures 32 bytes. Adding 7 rounds bits up to whole bytes.
            return (std::max<uint64_t>(w, 16) * std::max<uint64_t>(h, 8) * 2 + 7) / 8;
        case TextureFormat::PVRTC_RGB4:
        case TextureFormat::PVRTC_RGBA4:
            return (std::max<uint64_t>(w, 8) * std::max<uint64_t>(h, 8) * 4 + 7) / 8;
        case TextureFormat::YUY2:
            return w * h * 2;
        case TextureFormat::ETC_RGB4:
        case TextureFormat::EAC_R:
        case TextureFormat::EAC_R_SIGNED:
        case TextureFormat::ETC2_RGB:
        case TextureFormat::ETC2_RGBA1:
            // Four bits per pixel over the unrounded size: a 6 x 6 image measures 18 bytes.
            return (std::max<uint64_t>(w, 4) * std::max<uint64_t>(h, 4) * 4 + 7) / 8;
        case TextureFormat::EAC_RG:
        case TextureFormat::EAC_RG_SIGNED:
        case TextureFormat::ETC2_RGBA8:
            // One byte per pixel, with each side raised to at least 4: a 1 x 1 level measures 16
            // bytes.
            return std::max<uint64_t>(w, 4) * std::max<uint64_t>(h, 4);
        default:
            break;
    }
    const int32_t value = static_cast<int32_t>(format);
    if (value >= static_cast<int32_t>(TextureFormat::ASTC_RGB_4x4) &&
        value <= static_cast<int32_t>(TextureFormat::ASTC_RGBA_12x12))
    {
        static constexpr uint64_t kEdges[6] = {4, 5, 6, 8, 10, 12};
        // The RGB and RGBA groups list the same six footprints in the same order, so the remainder
        // serves both. ASTC_RGBA_8x8 is 57: 57 - 48 = 9, 9 % 6 = 3, edge 8. A 20 x 20 image then
        // takes 3 x 3 blocks of 16 bytes, 144 in all.
        const uint64_t n = kEdges[(value - static_cast<int32_t>(TextureFormat::ASTC_RGB_4x4)) % 6];
        return ((w + n - 1) / n) * ((h + n - 1) / n) * 16;
    }
    if (Has(format, kCompressed))
    {
        return 0;
    }
    // Validity is not tested here: value 23 is invalid but still measures 12 bytes per pixel,
    // while entry 0 gives 0.
    return h * w * uint64_t(Entry(format).bytesPerPixel);
}

uint32_t Clamp32(uint64_t size)
{
    // Saturates where a plain cast would wrap: 65536 x 65536 RGBA32 is 2^34 bytes, which would be
    // cut to 0. A size of exactly 0xFFFFFFFF also counts as overflow, since that value is the
    // marker.
    return size >= kImageSizeOverflow ? kImageSizeOverflow : uint32_t(size);
}

} // namespace

int GetBytesPerPixel(TextureFormat format)
{
    return Entry(format).bytesPerPixel;
}

int GetRowByteCount(int width, TextureFormat format)
{
    if (Has(format, kCompressed))
    {
        return 0;
    }
    // The product is taken in 64 bits and then limited to the int range. A negative width gives a
    // negative count here, whereas ImageSize64 counts it as 0.
    const int64_t bytes = int64_t(width) * Entry(format).bytesPerPixel;
    return int(std::clamp<int64_t>(bytes, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool IsValidTextureFormat(TextureFormat format)
{
    return Has(format, kValid);
}

bool IsCompressedTextureFormat(TextureFormat format)
{
    return Has(format, kCompressed);
}

bool HasAlphaTextureFormat(TextureFormat format)
{
    return Has(format, kAlpha);
}

bool IsFloatTextureFormat(TextureFormat format)
{
    return Has(format, kFloat);
}

bool HasPixelLayoutTextureFormat(TextureFormat format)
{
    return Has(format, kLayout);
}

int GetTextureFormatBlockSize(TextureFormat format)
{
    return Entry(format).blockEdge;
}

int GetTextureFormatMinimumSize(TextureFormat format)
{
    return Entry(format).minimumEdge;
}

uint32_t GetImageSize(int width, int height, TextureFormat format)
{
    return Clamp32(ImageSize64(width, height, format));
}

int GetMipCount(int width, int height, int depth)
{
    // The 1 in the list makes empty or negative sizes count as a single level.
    const uint32_t largest = uint32_t(std::max({width, height, depth, 1}));
    int topBit = 0;
    // Finds the index of the highest set bit: 300 x 200 gives 8, because 300 >> 8 is 1, hence 9
    // levels from 300 down to 1.
    while ((largest >> topBit) > 1)
    {
        ++topBit;
    }
    return 1 + topBit;
}

uint32_t GetMipLevelsSize(int width, int height, TextureFormat format, int levelCount)
{
    // Must be refused before the loop, which raises each side to at least 1 and would measure an
    // empty image as 1 x 1.
    if (width <= 0 || height <= 0 || levelCount <= 0)
    {
        return 0;
    }
    // More levels than bits cannot add anything but 1 x 1 images; 64 keeps the shifts defined.
    levelCount = std::min(levelCount, 64);
    uint64_t total = 0;
    for (int level = 0; level < levelCount; ++level)
    {
        // After 31 halvings any positive int has reached 0, so the side is simply 1 from there on.
        const int w = level < 31 ? std::max(width >> level, 1) : 1;
        const int h = level < 31 ? std::max(height >> level, 1) : 1;
        total += ImageSize64(w, h, format);
        // Tested after each level, so the sum never gets far beyond 32 bits before the function
        // gives up.
        if (total >= kImageSizeOverflow)
        {
            return kImageSizeOverflow;
        }
    }
    return uint32_t(total);
}

uint32_t GetMipChainSize(int width, int height, TextureFormat format)
{
    // Depth is passed as 1, so this measures a flat image. A 4 x 4 RGBA32 chain is 64 + 16 + 4 =
    // 84 bytes; in DXT1 its three levels take 8 bytes each.
    return GetMipLevelsSize(width, height, format, GetMipCount(width, height, 1));
}

Vector4f GetTextureHDRDecodeValues(int usageMode, bool linearSRGB, float intensity)
{
    // Only modes 0, 2 and 5 look at linearSRGB, and only they convert the intensity to linear
    // space. Modes 1 and 7 scale it as it is; mode 4 and the default ignore it.
    switch (usageMode)
    {
        case 0:
            return {linearSRGB ? GammaToLinearSpace(intensity) : intensity, 0.01f, 0.0f, 0.0f};
        case 1:
        case 7:
            return {2.0f * intensity, 0.01f, 0.0f, 0.0f};
        case 2:
        case 5:
            if (linearSRGB)
            {
                return {GammaToLinearSpace(intensity) * 34.493244f, 2.2f, 0.0f, 0.0f};
            }
            return {5.0f * intensity, 1.0f, 0.0f, 0.0f};
        case 4:
            return {2.0f, 0.01f, -1.0f, 0.0f};
        default:
            return {1.0f, 0.01f, 0.0f, 0.0f};
    }
}

uint64_t UploadFaceBytes(TextureFormat format, int width, int height, int depth, int levels)
{
    const auto side = [](int value, int level)
    {
        // Sides of 0 or less become 1, so an empty size is measured as one pixel here, while
        // GetMipLevelsSize answers 0 for it.
        return std::max(1, value >> level);
    };
    uint64_t total = 0;
    for (int level = 0; level < levels; ++level)
    {
        const uint32_t image = GetImageSize(side(width, level), side(height, level), format);
        // The marker is returned when a single image overflows; the sum itself stays in 64 bits
        // and may pass the 32-bit range.
        if (image == kImageSizeOverflow)
        {
            return kImageSizeOverflow;
        }
        // Depth halves along with the sides: 4 x 4 x 4 RGBA32 with three levels takes 64 x 4 + 16
        // x 2 + 4 x 1 = 292 bytes.
        total += uint64_t(image) * uint64_t(side(depth, level));
    }
    return total;
}
