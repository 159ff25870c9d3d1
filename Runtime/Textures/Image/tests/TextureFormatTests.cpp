/*
 * Pins down the numeric facts of texture formats: image and mip chain sizes, per-format
 * properties, channel descriptors and HDR decode constants. Most expectations are literals and
 * number ranges, so a changed enumerator value or table entry shows as a failure. The sweep over
 * format numbers runs past both ends of the valid range, where the functions must answer with
 * zero, one or false.
 */
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Textures/Image/PixelFormatDescriptor.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Lets the tests pass numbers outside the valid range, such as -1 or 60, as formats.
TextureFormat F(int value)
{
    return static_cast<TextureFormat>(value);
}

// Both ends of a span are included: {10, 12} gives 10, 11 and 12.
std::set<int> Range(std::initializer_list<std::pair<int, int>> spans)
{
    std::set<int> values;
    for (const auto& [first, last] : spans)
    {
        for (int v = first; v <= last; ++v)
        {
            values.insert(v);
        }
    }
    return values;
}
} // namespace

TEST(TextureFormat, ImageAndMipSizes)
{
    struct Case
    {
        int width;
        int height;
        TextureFormat format;
        uint32_t size;
    };

    // DXT and ASTC count whole blocks: 5x5 in DXT5 is 2 * 2 blocks of 16 bytes, 64 in all, and
    // 13x12 in 12x12 ASTC is 2 blocks, 32 bytes. ETC only raises a side to at least 4: 1x1 costs 8
    // bytes, but 6x6 costs 6 * 6 / 2 = 18. PVRTC charges 32 bytes for 1x1, which is 128 texels at
    // 2 bits or 64 at 4 bits.
    const Case cases[] = {
        {1, 1, TextureFormat::DXT1, 8},
        {5, 5, TextureFormat::DXT5, 64},
        {1, 1, TextureFormat::PVRTC_RGB2, 32},
        {1, 1, TextureFormat::PVRTC_RGBA4, 32},
        {1, 1, TextureFormat::ETC_RGB4, 8},
        {6, 6, TextureFormat::ETC_RGB4, 18},
        {6, 6, TextureFormat::ETC2_RGBA8, 36},
        {5, 5, TextureFormat::ASTC_RGB_5x5, 16},
        {6, 6, TextureFormat::ASTC_RGB_5x5, 64},
        {13, 12, TextureFormat::ASTC_RGBA_12x12, 32},
        {7, 3, TextureFormat::R16, 7 * 3 * 2},
        {7, 3, TextureFormat::YUY2, 7 * 3 * 2},
        {7, 3, TextureFormat::RGB24, 7 * 3 * 3},
        {7, 3, TextureFormat::Format22, 0},
        {7, 3, F(-1), 0},
        {7, 3, F(60), 0},
        // 2^32 bytes does not fit the 32-bit answer.
        {16384, 16384, TextureFormat::RGBAFloat, kImageSizeOverflow},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << int(c.format));
        EXPECT_EQ(GetImageSize(c.width, c.height, c.format), c.size);
    }

    // A full chain halves down to 1x1, while GetMipLevelsSize stops after the given number of
    // levels: 64 + 16 = 80 for two.
    EXPECT_EQ(GetMipChainSize(4, 4, TextureFormat::RGBA32), 64u + 16u + 4u);
    EXPECT_EQ(GetMipLevelsSize(4, 4, TextureFormat::RGBA32, 2), 80u);
    EXPECT_EQ(GetMipLevelsSize(0, 4, TextureFormat::RGBA32, 2), 0u);
    EXPECT_EQ(GetMipLevelsSize(4, 4, TextureFormat::RGBA32, 0), 0u);
    // The base level alone is 2^32 bytes, so the chain must report the overflow mark instead of a
    // wrapped sum.
    EXPECT_EQ(GetMipChainSize(16384, 16384, TextureFormat::RGBAFloat), kImageSizeOverflow);
    // A side that reaches 1 stays there, so the 15 levels end with 4x2, 2x1 and 1x1.
    EXPECT_EQ(GetMipChainSize(16384, 8192, TextureFormat::RGBA32),
              uint32_t(16384ull * 8192 * 4 + 8192ull * 4096 * 4 + 4096ull * 2048 * 4 + 2048ull * 1024 * 4 +
                       1024ull * 512 * 4 + 512 * 256 * 4 + 256 * 128 * 4 + 128 * 64 * 4 + 64 * 32 * 4 + 32 * 16 * 4 +
                       16 * 8 * 4 + 8 * 4 * 4 + 4 * 2 * 4 + 2 * 4 + 4));

    // The largest of the three sides sets the count: 5 goes 5, 2, 1, which is 3 levels.
    EXPECT_EQ(GetMipCount(1, 1, 1), 1);
    EXPECT_EQ(GetMipCount(1024, 1, 1), 11);
    EXPECT_EQ(GetMipCount(3, 5, 1), 3);
    EXPECT_EQ(GetMipCount(256, 64, 1), 9);
    EXPECT_EQ(GetMipCount(1, 1, 512), 10);
}

TEST(TextureFormat, PerValueFacts)
{
    const std::set<int> compressed = Range({{10, 12}, {30, 36}, {41, 59}});
    const std::set<int> layout = Range({{1, 8}, {13, 21}});
    const std::set<int> valid = Range({{1, 22}, {30, 36}, {41, 59}});
    const std::set<int> alpha =
        Range({{1, 2}, {4, 6}, {9, 9}, {11, 14}, {17, 17}, {20, 20}, {31, 31}, {33, 33}, {36, 36}, {46, 47}, {54, 59}});
    const std::set<int> isFloat = {6, 18, 19, 20};
    const std::set<int> block4 = Range({{10, 12}, {34, 36}, {41, 47}});
    // Indexed by format number. A byte size alone does not make a format valid or give it a
    // layout: 23 has 12 bytes here but is in neither set, and 9 is valid with 2 bytes but has no
    // layout.
    const int bytes[24] = {0, 1, 2, 3, 4, 4, 16, 2, 3, 2, 0, 0, 0, 2, 4, 2, 4, 8, 4, 8, 16, 2, 0, 12};
    for (int v = -2; v <= 62; ++v)
    {
        SCOPED_TRACE(v);
        const TextureFormat f = F(v);
        EXPECT_EQ(IsCompressedTextureFormat(f), compressed.count(v) == 1);
        EXPECT_EQ(HasPixelLayoutTextureFormat(f), layout.count(v) == 1);
        EXPECT_EQ(IsValidTextureFormat(f), valid.count(v) == 1);
        EXPECT_EQ(HasAlphaTextureFormat(f), alpha.count(v) == 1);
        EXPECT_EQ(IsFloatTextureFormat(f), isFloat.count(v) == 1);
        // Values 30 to 33 and 48 to 59 are compressed and still report a block size of 1, so 1
        // does not mean uncompressed.
        EXPECT_EQ(GetTextureFormatBlockSize(f), block4.count(v) == 1 ? 4 : 1);
        const int minimum = (v == 30 || v == 31) ? 16 : (v == 32 || v == 33) ? 8 : block4.count(v) == 1 ? 4 : 1;
        EXPECT_EQ(GetTextureFormatMinimumSize(f), minimum);
        EXPECT_EQ(GetBytesPerPixel(f), (v >= 0 && v < 24) ? bytes[v] : 0);
        EXPECT_EQ(GetRowByteCount(5, f), compressed.count(v) == 1 ? 0 : 5 * GetBytesPerPixel(f));
        // Exactly the plain formats with a layout have a descriptor, whose bits match the byte size.
        const PixelFormatDescriptor d = GetPixelFormatDescriptor(f);
        EXPECT_EQ(d.flags != 0, layout.count(v) == 1);
        if (d.flags != 0)
        {
            EXPECT_EQ(d.GetBytesPerPixel(), GetBytesPerPixel(f));
        }
    }
}

TEST(TextureFormat, Descriptors)
{
    const PixelFormatDescriptor dxt5 = GetPixelFormatDescriptor(TextureFormat::DXT5);
    EXPECT_EQ(dxt5.flags | dxt5.redMask | dxt5.greenMask | dxt5.blueMask | dxt5.alphaMask, 0u);
    EXPECT_EQ(dxt5.redBits | dxt5.redTopBit | dxt5.alphaBits | dxt5.alphaTopBit, 0);

    const PixelFormatDescriptor alpha8 = GetPixelFormatDescriptor(TextureFormat::Alpha8);
    EXPECT_NE(alpha8.flags & kPixelFormatLuminanceAlpha, 0u);
    EXPECT_EQ(alpha8.flags & kPixelFormatRGBA, 0u);
    EXPECT_EQ(alpha8.flags, 0x88000008u);
    EXPECT_EQ(alpha8.alphaBits, 8);
    EXPECT_EQ(alpha8.alphaTopBit, 7);
    // A top bit of 0xFF marks an absent channel, since 0 is a valid bit index.
    EXPECT_EQ(alpha8.blueTopBit, 0xFF);

    const PixelFormatDescriptor rgb565 = GetPixelFormatDescriptor(TextureFormat::RGB565);
    EXPECT_EQ(rgb565.flags, 0x90000010u);
    // A top bit is the index of the channel's highest bit: red fills bits 11 to 15, green bits 5
    // to 10.
    EXPECT_EQ(rgb565.redBits, 5);
    EXPECT_EQ(rgb565.redTopBit, 15);
    EXPECT_EQ(rgb565.greenBits, 6);
    EXPECT_EQ(rgb565.greenTopBit, 10);
    EXPECT_EQ(rgb565.alphaBits, 0);
    EXPECT_EQ(rgb565.alphaTopBit, 0xFF);

    // Float masks are component flags: ARGBFloat128 keeps alpha first.
    const PixelFormatDescriptor argbFloat = GetPixelFormatDescriptor(TextureFormat::ARGBFloat128);
    EXPECT_EQ(argbFloat.flags, 0x30000080u);
    EXPECT_EQ(argbFloat.alphaTopBit, 0);
    EXPECT_EQ(argbFloat.redTopBit, 1);
    EXPECT_EQ(GetPixelFormatDescriptor(TextureFormat::RGBAHalf).flags, 0x50000040u);

    EXPECT_TRUE(
        GetPixelFormatDescriptor(TextureFormat::RGBA32)
            .IsSameFormat(InitPixelFormatDescriptor(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u, kPixelFormatInteger)));
    EXPECT_FALSE(
        GetPixelFormatDescriptor(TextureFormat::RGBA32).IsSameFormat(GetPixelFormatDescriptor(TextureFormat::BGRA32)));
}

TEST(TextureFormat, HDRDecodeValues)
{
    struct Case
    {
        int mode;
        bool linear;
        float intensity;
        Vector4f expected;
    };

    // With linear set, mode 5 raises 5 to the power 2.2, giving 34.493. Mode 0 converts the
    // intensity itself: 0.02 is divided by 12.92, and 2 becomes 2^2.2 = 4.5948. Without linear,
    // mode 0 hands 0.5 through unchanged.
    const Case cases[] = {
        {2, false, 1.0f, {5.0f, 1.0f, 0.0f, 0.0f}},       {5, true, 1.0f, {34.493244f, 2.2f, 0.0f, 0.0f}},
        {0, false, 0.5f, {0.5f, 0.01f, 0.0f, 0.0f}},      {0, true, 0.02f, {0.02f / 12.92f, 0.01f, 0.0f, 0.0f}},
        {0, true, 2.0f, {4.5947938f, 0.01f, 0.0f, 0.0f}}, {7, false, 3.0f, {6.0f, 0.01f, 0.0f, 0.0f}},
        {4, true, 3.0f, {2.0f, 0.01f, -1.0f, 0.0f}},      {3, true, 3.0f, {1.0f, 0.01f, 0.0f, 0.0f}},
        {99, false, 3.0f, {1.0f, 0.01f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        const Vector4f v = GetTextureHDRDecodeValues(c.mode, c.linear, c.intensity);
        EXPECT_FLOAT_EQ(v.x, c.expected.x);
        EXPECT_FLOAT_EQ(v.y, c.expected.y);
        EXPECT_FLOAT_EQ(v.z, c.expected.z);
        EXPECT_EQ(v.w, 0.0f);
    }
    // Between those two ranges the sRGB curve applies: ((0.5 + 0.055) / 1.055)^2.4 is about
    // 0.21404.
    const Vector4f mid = GetTextureHDRDecodeValues(0, true, 0.5f);
    EXPECT_NEAR(mid.x, 0.21404f, 1e-4f);
}
