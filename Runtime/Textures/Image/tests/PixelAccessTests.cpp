/*
 * Checks reading, writing, decoding and converting pixels on tiny images whose results can be
 * worked out by hand. Single-pixel and bilinear reads come first, then rectangle reads, writes,
 * compressed regions and the half and DXT1 conversions. Refused calls run under a
 * ScopedReportCapture, and the expected message is looked up in it after the call. Where a refused
 * write must change nothing, the buffer is first filled with a marker byte.
 */
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Textures/Image/PixelAccess.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureDecompression.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Shared by the single-pixel write and the rectangle write, which refuse a format with the same
// text.
constexpr const char* kPixelTestWriteUnsupported =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

// Compares with gtest's few-ulp tolerance, since many expected values are quotients by 255. The
// checks don't stop the test, so one failure still shows every channel that differs.
void ExpectPixelColor(const ColorRGBAf& actual, const ColorRGBAf& expected)
{
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

TEST(PixelAccess, ReadsEachFormatAndWrapsOrClampsOutOfRangeCoordinates)
{
    // 0xFFFF in ARGB4444: the low nibbles widen by 17, the high nibbles keep their place.
    const uint8_t argb4444[2] = {0xFF, 0xFF};
    // Each byte holds two channels. Red and blue sit in the low nibbles, 15 * 17 = 255; alpha and
    // green sit in the high ones and stay 0xF0 = 240, so a full nibble there does not reach 1.0.
    ExpectPixelColor(GetImagePixel(argb4444, 1, 1, TextureFormat::ARGB4444, false, 0, 0),
                     {1.0f, 240.0f / 255.0f, 1.0f, 240.0f / 255.0f});
    // Four different values, read below under two formats, so a swapped channel can't go
    // unnoticed.
    const uint8_t argb32[4] = {10, 20, 30, 40};
    ExpectPixelColor(GetImagePixel(argb32, 1, 1, TextureFormat::ARGB32, false, 0, 0),
                     {20 / 255.0f, 30 / 255.0f, 40 / 255.0f, 10 / 255.0f});
    ExpectPixelColor(GetImagePixel(argb32, 1, 1, TextureFormat::BGRA32, false, 0, 0),
                     {30 / 255.0f, 20 / 255.0f, 10 / 255.0f, 40 / 255.0f});
    const uint8_t rgb565[2] = {0x1F, 0xF8}; // red 31, green 0, blue 31
    ExpectPixelColor(GetImagePixel(rgb565, 1, 1, TextureFormat::RGB565, false, 0, 0), {1.0f, 0.0f, 1.0f, 1.0f});

    // A 4 x 1 Alpha8 row 0, 1, 2, 3: column -1 repeats to 3, clamps to 0; column 5 repeats to 1.
    const uint8_t row[4] = {0, 1, 2, 3};

    struct Case
    {
        int32_t x;
        bool clamp;
        uint8_t expected;
    };

    // Columns -4 and -5 pin the wrap for negatives: -4 lands exactly on 0, while -5 + 8 = 3. C++'s
    // % gives -1 for -5 % 4, so a bare remainder would index before the row.
    const Case cases[] = {{-1, false, 3}, {-1, true, 0}, {5, false, 1}, {5, true, 3}, {-4, false, 0}, {-5, false, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_FLOAT_EQ(GetImagePixel(row, 4, 1, TextureFormat::Alpha8, c.clamp, c.x, 0).a, c.expected / 255.0f);
    }

    ScopedReportCapture capture;
    // The four bytes of row are just enough for two 2-byte pixels. An unsupported format yields
    // opaque white along with the report.
    ExpectPixelColor(GetImagePixel(row, 2, 1, TextureFormat::RHalf, false, 0, 0), {1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_TRUE(capture.HasReport("Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, "
                                  "RGBAFloat, RGBAHalf or one of supported compressed formats."));
}

TEST(PixelAccess, BilinearBlendsCornersAndWrapsTheRightColumn)
{
    const uint8_t row[2] = {0, 255};
    // u = 0.25 on a 2-wide image lies halfway between the two pixel corners.
    EXPECT_NEAR(GetImagePixelBilinear(row, 2, 1, TextureFormat::Alpha8, true, 0.25f, 0.0f).a, 0.5f, 1e-6f);
    // At u = 0.5 the right corner is column 2: repeat takes column 0, clamp column 1.
    EXPECT_NEAR(GetImagePixelBilinear(row, 2, 1, TextureFormat::Alpha8, false, 0.75f, 0.0f).a, 0.5f, 1e-6f);
    EXPECT_NEAR(GetImagePixelBilinear(row, 2, 1, TextureFormat::Alpha8, true, 0.75f, 0.0f).a, 1.0f, 1e-6f);
    // Script coordinates past the integer range or NaN still land inside the image.
    EXPECT_NEAR(GetImagePixelBilinear(row, 2, 1, TextureFormat::Alpha8, true, 1.0e30f, 0.0f).a, 1.0f, 1e-6f);
    // NaN has to settle on column 0, while the huge value above settles on the last column.
    EXPECT_NEAR(GetImagePixelBilinear(row, 2, 1, TextureFormat::Alpha8, false, std::nanf(""), 0.0f).a, 0.0f, 1e-6f);
}

TEST(PixelAccess, RectangleReadsCheckSizesAndReportTheLastApplicableBound)
{
    std::vector<uint8_t> image(4 * 4 * 4, 7);
    ColorRGBAf colors[16];

    struct Case
    {
        int32_t x, y, w, h;
        const char* report;
    };

    // The third case breaks both bounds, as -1 < 0 and -1 + 6 = 5 > 4, and the upper one is
    // reported. In the last case 1 + 2147483647 doesn't fit 32 signed bits; a sum that wrapped to
    // a negative would pass the bound check, so the full sum has to be compared with 4.
    const Case cases[] = {
        {0, 0, 0, 1, "Width and height must be positive"},
        {-1, 0, 2, 1, "Texture rectangle is out of bounds (-1 < 0)"},
        {-1, 0, 6, 1, "Texture rectangle is out of bounds (-1 + 6 > 4)"},
        {0, 3, 1, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {1, 0, 2147483647, 1, "Texture rectangle is out of bounds (1 + 2147483647 > 4)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.report);
        ScopedReportCapture capture;
        EXPECT_FALSE(GetImagePixels(image.data(), 4, 4, TextureFormat::RGBA32, c.x, c.y, c.w, c.h, colors));
        EXPECT_TRUE(capture.HasReport(c.report));
        // Without this, the report from the float read would satisfy the check on the byte read
        // below.
        capture.Clear();
        ColorRGBA32 bytes[16];
        EXPECT_FALSE(GetImagePixels32(image.data(), 4, 4, TextureFormat::RGBA32, c.x, c.y, c.w, c.h, bytes));
        EXPECT_TRUE(capture.HasReport(c.report));
    }
    ScopedReportCapture capture;
    // GetImagePixel reads ARGB4444, but the rectangle read refuses it, with exactly one report.
    EXPECT_FALSE(GetImagePixels(image.data(), 4, 4, TextureFormat::ARGB4444, 0, 0, 1, 1, colors));
    EXPECT_EQ(capture.GetReports().size(), 1u);
}

TEST(PixelAccess, RectangleReadsConvertPlainFormats)
{
    // 2 x 1 ARGB32, then RGB565 white, then RGBAHalf (1, 0.5, 2, 0.25) and RGBAFloat overflow.
    const uint8_t argb[8] = {255, 1, 2, 3, 128, 4, 5, 6};
    ColorRGBA32 bytes[2];
    ASSERT_TRUE(GetImagePixels32(argb, 2, 1, TextureFormat::ARGB32, 0, 0, 2, 1, bytes));
    EXPECT_EQ(bytes[0], ColorRGBA32(1, 2, 3, 255));
    EXPECT_EQ(bytes[1], ColorRGBA32(4, 5, 6, 128));
    const uint8_t white565[2] = {0xFF, 0xFF};
    ASSERT_TRUE(GetImagePixels32(white565, 1, 1, TextureFormat::RGB565, 0, 0, 1, 1, bytes));
    EXPECT_EQ(bytes[0], ColorRGBA32(255, 255, 255, 255));
    // These are 1, 0.5, 2 and 0.25. As bytes they round to nearest and saturate: 127.5 becomes
    // 128, 2.0 becomes 255 and 63.75 becomes 64. The float read further down keeps 2.0 as it is.
    const uint16_t halfs[4] = {0x3C00, 0x3800, 0x4000, 0x3400};
    ASSERT_TRUE(
        GetImagePixels32(reinterpret_cast<const uint8_t*>(halfs), 1, 1, TextureFormat::RGBAHalf, 0, 0, 1, 1, bytes));
    EXPECT_EQ(bytes[0], ColorRGBA32(255, 128, 255, 64));
    ColorRGBAf colors[1];
    ASSERT_TRUE(
        GetImagePixels(reinterpret_cast<const uint8_t*>(halfs), 1, 1, TextureFormat::RGBAHalf, 0, 0, 1, 1, colors));
    ExpectPixelColor(colors[0], {1.0f, 0.5f, 2.0f, 0.25f});
}

TEST(PixelAccess, WritesQuantiseAndRefuseFormatsWithoutAWrite)
{
    uint8_t pixel[16] = {};
    // Two channels lie outside 0 to 1 to show the clamping. In ARGB32 order the bytes are alpha
    // 2.0 to 255, red 255, green 127.5 to 128, and blue -1.0 to 0.
    const ColorRGBAf color(1.0f, 0.5f, -1.0f, 2.0f);
    SetImagePixel(PixelBufferRef(1, 1, 4, TextureFormat::ARGB32, pixel), 0, 0, false, color);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 128);
    EXPECT_EQ(pixel[3], 0);
    // ARGB4444 is writable one pixel at a time.
    SetImagePixel(PixelBufferRef(1, 1, 2, TextureFormat::ARGB4444, pixel), 0, 0, false, {1.0f, 0.0f, 1.0f, 0.0f});
    EXPECT_EQ(pixel[0] | pixel[1] << 8, 0x0F0F);
    SetImagePixel(PixelBufferRef(1, 1, 2, TextureFormat::RGB565, pixel), 0, 0, false, {0.0f, 1.0f, 0.0f, 0.0f});
    EXPECT_EQ(pixel[0] | pixel[1] << 8, 0x07E0);
    // Half writes truncate: 65520 stays finite.
    SetImagePixel(PixelBufferRef(1, 1, 4, TextureFormat::RGHalf, pixel), 0, 0, false, {1.0f, 65520.0f, 0.0f, 0.0f});
    // 65520 is halfway between 65504, the largest finite half (0x7BFF), and 65536. Rounding to
    // nearest would give infinity, 0x7C00.
    uint16_t halfs[2];
    std::memcpy(halfs, pixel, 4);
    EXPECT_EQ(halfs[0], 0x3C00);
    EXPECT_EQ(halfs[1], 0x7BFF);

    // Marks the buffer, so that a refused call which still wrote to the first byte would show.
    std::memset(pixel, 0x55, sizeof(pixel));
    {
        ScopedReportCapture capture;
        SetImagePixel(PixelBufferRef(1, 1, 4, TextureFormat::BGRA32, pixel), 0, 0, false, color);
        EXPECT_TRUE(capture.HasReport(kPixelTestWriteUnsupported));
        EXPECT_EQ(pixel[0], 0x55);
    }
    const ColorRGBAf colors[4];

    struct Case
    {
        TextureFormat format;
        int32_t x, w, h, count;
        const char* report;
    };

    // The image is 2 x 2, and at 4 bytes a pixel it fills the 16-byte buffer. A 2 x 2 rectangle
    // needs 4 colours but is given 3, and x = 1 with width 2 ends at 3 > 2. ARGB4444 is refused
    // here although SetImagePixel accepts it.
    const Case cases[] = {
        {TextureFormat::DXT5, 0, 1, 1, 1, kPixelTestWriteUnsupported},
        {TextureFormat::RGBA32, 0, 0, 1, 1, "Width and height must be positive"},
        {TextureFormat::RGBA32, 0, 2, 2, 3, "Array size must be at least width*height"},
        {TextureFormat::RGBA32, 1, 2, 1, 4, "Texture rectangle is out of bounds"},
        {TextureFormat::ARGB4444, 0, 1, 1, 1, kPixelTestWriteUnsupported},
        {TextureFormat::BGRA32, 0, 1, 1, 1, kPixelTestWriteUnsupported},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.report);
        ScopedReportCapture capture;
        EXPECT_FALSE(SetImagePixels(pixel, 2, 2, c.format, c.x, 0, c.w, c.h, c.count, colors));
        EXPECT_TRUE(capture.HasReport(c.report));
        EXPECT_EQ(pixel[0], 0x55);
    }
    const ColorRGBAf rowColors[2] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
    // Row 1 of a 2 x 2 Alpha8 image starts at byte 2, so bytes 2 and 3 take the two alphas and
    // byte 0 keeps its marker.
    EXPECT_TRUE(SetImagePixels(pixel, 2, 2, TextureFormat::Alpha8, 0, 1, 2, 1, 2, rowColors));
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(pixel[3], 0);
    EXPECT_EQ(pixel[0], 0x55);
}

TEST(PixelAccess, CompressedRegionsDecodeOrReadAsZeros)
{
    // An 8 x 8 ETC2 image: every read equals the decoder's own output at that place.
    std::vector<uint8_t> etc(GetImageSize(8, 8, TextureFormat::ETC2_RGB));
    for (size_t i = 0; i < etc.size(); ++i)
    {
        etc[i] = uint8_t(i * 37 + 11);
    }
    std::vector<uint8_t> decoded(8 * 8 * 4);
    ASSERT_TRUE(
        DecompressNativeTextureFormat(TextureFormat::ETC2_RGB, 8, 8, etc.data(), etc.size(), 8, 8, decoded.data()));
    ColorRGBA32 block[36];
    // Columns 3 to 5 and rows 2 to 4 cross the block edges at 4 both ways, so this small rectangle
    // draws on all four blocks.
    ASSERT_TRUE(GetImagePixels32(etc.data(), 8, 8, TextureFormat::ETC2_RGB, 3, 2, 3, 3, block));
    for (int32_t j = 0; j < 3; ++j)
    {
        for (int32_t i = 0; i < 3; ++i)
        {
            // The decoded image is 8 texels wide, so texel (3 + i, 2 + j) sits at (2 + j) * 8 + 3
            // + i, times 4 bytes.
            const uint8_t* expected = &decoded[size_t((2 + j) * 8 + 3 + i) * 4];
            EXPECT_EQ(block[j * 3 + i], ColorRGBA32(expected[0], expected[1], expected[2], expected[3]));
        }
    }
    const ColorRGBAf pixel = GetImagePixel(etc.data(), 8, 8, TextureFormat::ETC2_RGB, false, 5, 6);
    EXPECT_FLOAT_EQ(pixel.g, decoded[size_t(6 * 8 + 5) * 4 + 1] / 255.0f);
    // The bilinear 2 x 2 read at (0, 0) lands on the top-left texel's four neighbours.
    const ColorRGBAf corner = GetImagePixelBilinear(etc.data(), 8, 8, TextureFormat::ETC2_RGB, false, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(corner.r, decoded[0] / 255.0f);

    // DXT has no decoder here: its regions read as zeros, never as stale memory.
    const std::vector<uint8_t> dxt(GetImageSize(8, 8, TextureFormat::DXT5), 0xAB);
    // The call succeeds even without a decoder. The array still holds the ETC2 texels read above,
    // so zeros can only come from this call.
    ASSERT_TRUE(GetImagePixels32(dxt.data(), 8, 8, TextureFormat::DXT5, 1, 1, 6, 6, block));
    EXPECT_EQ(block[0], ColorRGBA32(0, 0, 0, 0));
    // Columns and rows 1 to 6 touch both 4-texel blocks each way, so the region widens to the
    // whole 8 x 8 image. The caller has to release the buffer with FreeDecompressedRegion.
    DecompressedRegion region = DecompressImageRegion(dxt.data(), 8, 8, TextureFormat::DXT5, 1, 1, 6, 6);
    EXPECT_EQ(region.bufferWidth, 8);
    EXPECT_EQ(region.blockEdge, 4);
    for (size_t i = 0; i < 8 * 8 * 4; ++i)
    {
        ASSERT_EQ(region.buffer[i], 0);
    }
    FreeDecompressedRegion(region);
}

TEST(PixelAccess, HalfConversionTruncatesAndDXT1BlocksWidenToOpaqueDXT5)
{
    const float values[4] = {1.0f, 65520.0f, -2.0f, 1.0f + 1.0f / 2048.0f};
    uint16_t halfs[4];
    ConvertFloatsToHalfs(4, values, halfs);
    EXPECT_EQ(halfs[0], 0x3C00);
    EXPECT_EQ(halfs[1], 0x7BFF);
    EXPECT_EQ(halfs[2], 0xC000);
    EXPECT_EQ(halfs[3], 0x3C00); // half an ulp is truncated away

    // A 6 x 4 image has two DXT1 blocks; the destination rows are 12 pixels (3 blocks) wide.
    uint8_t source[16];
    for (int i = 0; i < 16; ++i)
    {
        source[i] = uint8_t(i);
    }
    std::vector<uint8_t> destination(48, 0);
    // Width 6 rounds up to two blocks of 8 bytes, so 16 source bytes are used. The returned
    // pointer is just past them.
    EXPECT_EQ(ExpandDXT1BlocksToDXT5(source, 6, 4, destination.data(), 12), source + 16);
    for (int block = 0; block < 2; ++block)
    {
        for (int i = 0; i < 8; ++i)
        {
            // A DXT5 block is 8 bytes of alpha followed by 8 of colour. With every alpha byte 0xFF
            // both endpoints are 255 and each index is 7, which then means 255: opaque. The colour
            // half is the DXT1 block unchanged.
            EXPECT_EQ(destination[size_t(block * 16 + i)], 0xFF);
            EXPECT_EQ(destination[size_t(block * 16 + 8 + i)], source[block * 8 + i]);
        }
    }
    // The third block of the row, bytes 32 to 47, is beyond the image, and its first byte must
    // stay untouched.
    EXPECT_EQ(destination[32], 0);
}
} // namespace
