/*
 * Runs BlitImage on images of a few pixels where at least one side is a float or half format. The
 * tests cover conversion at equal size, bilinear resampling, the pairs that are refused, and a
 * destination larger than the source. Pixels are written and read as raw bytes through small
 * helpers, and most expected values are compared exactly. Refusals are seen through a console hook
 * that appends to a global vector, which has to be cleared before each blit under test.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/HalfFloat.h"
#include "Runtime/Textures/Image/FloatImageBlit.h"
#include "Runtime/Textures/Image/ImageReference.h"
#include "Runtime/Textures/Image/tests/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace
{
using Bytes = std::vector<uint8_t>;

std::vector<std::string> g_Reports;

bool RecordReports(int, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    g_Reports.push_back(text);
    return false;
}

// Copies the values from the start of the pixel on, in the format's own channel order. The caller
// gives as many as the pixel has channels, since the count is not compared with the format.
void SetFloats(TestImage& image, size_t x, size_t y, std::initializer_list<float> values)
{
    std::memcpy(image.Pixel(x, y), values.begin(), values.size() * sizeof(float));
}

std::vector<float> Floats(TestImage& image, size_t x, size_t y, size_t count)
{
    std::vector<float> values(count);
    std::memcpy(values.data(), image.Pixel(x, y), count * sizeof(float));
    return values;
}

// Takes the raw bit patterns of the halves, not numbers: 0x3C00 is 1.0.
void SetHalves(TestImage& image, size_t x, size_t y, std::initializer_list<uint16_t> values)
{
    std::memcpy(image.Pixel(x, y), values.begin(), values.size() * sizeof(uint16_t));
}
} // namespace

TEST(BlitFloatImage, Conversions)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    {
        TestImage src(TextureFormat::RGBAFloat, 2, 1);
        SetFloats(src, 0, 0, {-0.5f, 0.5f, 1.5f, nan});
        SetFloats(src, 1, 0, {0.0f, 1.0f, 0.2f, 0.998f});
        TestImage dst(TextureFormat::RGBA32, 2, 1);
        BlitImage(dst.ref, src.ref, kBlitCopy);
        // Values are clamped to 0..1 and rounded to nearest: 0.5 * 255 = 127.5 becomes 128, -0.5
        // becomes 0 and 1.5 becomes 255. NaN has to end as 0. In the next pixel 0.998 * 255 =
        // 254.49 becomes 254.
        EXPECT_EQ(dst.PixelBytes(0, 0), (Bytes{0, 128, 255, 0}));
        EXPECT_EQ(dst.PixelBytes(1, 0), (Bytes{0, 255, 51, 254}));
    }
    {
        // A lacking channel is 255 on the integer side, colour channels included.
        TestImage src(TextureFormat::RHalf, 1, 1);
        SetHalves(src, 0, 0, {0x3800}); // 0.5
        TestImage dst(TextureFormat::BGRA32, 1, 1);
        BlitImage(dst.ref, src.ref, kBlitCopy);
        // Bytes are blue, green, red, alpha. Only red comes from the source; the other three are
        // the filled-in 255.
        EXPECT_EQ(dst.PixelBytes(0, 0), (Bytes{255, 255, 128, 255}));
        // RGB565 is reached through a BGRA32 temporary.
        TestImage rgb565(TextureFormat::RGB565, 1, 1);
        BlitImage(rgb565.ref, src.ref, kBlitCopy);
        // Red 128 >> 3 = 16 gives 0x8000, and full green and blue add 0x07E0 and 0x001F.
        EXPECT_EQ(rgb565.Word(0, 0), 0x87FFu);
    }
    {
        TestImage src(TextureFormat::RGBA32, 2, 1);
        src.SetWord(0, 0, 0xFF804000);
        src.SetWord(1, 0, 0x01020304);
        TestImage dst(TextureFormat::RGBAFloat, 2, 1);
        BlitImage(dst.ref, src.ref, kBlitCopy);
        // The vectors are compared exactly, so the expected values use the factor 0.003921569f, a
        // rounded 1 / 255, as a product. A division by 255 could differ in the last bit. The
        // word's lowest byte is red, here 0.
        EXPECT_EQ(Floats(dst, 0, 0, 4), (std::vector<float>{0.0f, 64 * 0.003921569f, 128 * 0.003921569f, 1.0f}));
        EXPECT_EQ(Floats(dst, 1, 0, 4),
                  (std::vector<float>{4 * 0.003921569f, 3 * 0.003921569f, 2 * 0.003921569f, 0.003921569f}));
        // RGB24 lacks alpha: 1.0.
        TestImage rgb(TextureFormat::RGB24, 1, 1);
        rgb.SetWord(0, 0, 0x0000FF);
        TestImage half(TextureFormat::RGBAHalf, 1, 1);
        BlitImage(half.ref, rgb.ref, kBlitCopy);
        // Halves are stored low byte first, so 0x00, 0x3C is 1.0: red from the source's 255 and
        // alpha filled in.
        EXPECT_EQ(half.PixelBytes(0, 0), (Bytes{0x00, 0x3C, 0, 0, 0, 0, 0x00, 0x3C}));
    }
    {
        // Channel copies: lacking channels become 1.0, alpha first in ARGBFloat128.
        TestImage src(TextureFormat::RHalf, 1, 1);
        SetHalves(src, 0, 0, {0xC000}); // -2
        TestImage dst(TextureFormat::RGBAFloat, 1, 1);
        BlitImage(dst.ref, src.ref, kBlitCopy);
        EXPECT_EQ(Floats(dst, 0, 0, 4), (std::vector<float>{-2.0f, 1.0f, 1.0f, 1.0f}));

        TestImage argb(TextureFormat::ARGBFloat128, 1, 1);
        SetFloats(dst, 0, 0, {0.1f, 0.2f, 0.3f, 0.4f});
        BlitImage(argb.ref, dst.ref, kBlitCopy);
        EXPECT_EQ(Floats(argb, 0, 0, 4), (std::vector<float>{0.4f, 0.1f, 0.2f, 0.3f}));

        TestImage rg(TextureFormat::RGHalf, 1, 1);
        // The source has alpha first, so red and green must be taken from its second and third
        // floats. Copying the first two would give 0.4 and 0.1.
        BlitImage(rg.ref, argb.ref, kBlitCopy);
        EXPECT_EQ(rg.PixelBytes(0, 0), (Bytes{0x66, 0x2E, 0x66, 0x32})); // halves of 0.1 and 0.2
    }
}

TEST(BlitFloatImage, ResamplesRGBAFloatBilinearly)
{
    TestImage src(TextureFormat::RGBAFloat, 2, 1);
    SetFloats(src, 0, 0, {0.0f, 1.0f, 2.0f, 3.0f});
    SetFloats(src, 1, 0, {1.0f, 3.0f, 6.0f, 3.0f});
    TestImage dst(TextureFormat::RGBAFloat, 3, 2);
    BlitImage(dst.ref, src.ref, kBlitPoint); // point requests are filtered too
    for (size_t y = 0; y < 2; ++y)
    {
        EXPECT_EQ(Floats(dst, 0, y, 4), (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));
        // The middle pixel is the mean of both source pixels: (0 + 1) / 2, (1 + 3) / 2, (2 + 6) /
        // 2 and (3 + 3) / 2. The outer ones equal the source's end pixels, and both rows agree
        // because the source has a single row. Values above 1 are not clamped between float
        // images.
        EXPECT_EQ(Floats(dst, 1, y, 4), (std::vector<float>{0.5f, 2.0f, 4.0f, 3.0f}));
        EXPECT_EQ(Floats(dst, 2, y, 4), (std::vector<float>{1.0f, 3.0f, 6.0f, 3.0f}));
    }

    // Integer to float with resampling goes through a float temporary of the source's size.
    TestImage bytes(TextureFormat::BGRA32, 2, 1);
    bytes.SetWord(0, 0, 0xFF000000);
    bytes.SetWord(1, 0, 0xFF0000FF);
    TestImage wide(TextureFormat::RGBAFloat, 3, 1);
    BlitImage(wide.ref, bytes.ref, kBlitBilinear);
    // The second source pixel has blue 255 and the first blue 0, so blue, third in RGBAFloat, is
    // 0.5 in the middle. Alpha is 255 in both and stays 1.0.
    EXPECT_EQ(Floats(wide, 1, 0, 4), (std::vector<float>{0.0f, 0.0f, 0.5f, 1.0f}));

    // Float to integer with resampling resamples first, then converts.
    TestImage narrow(TextureFormat::RGBA32, 3, 1);
    BlitImage(narrow.ref, src.ref, kBlitBilinear);
    // The resampled middle pixel is (0.5, 2, 4, 3), which the conversion clamps and rounds to
    // these bytes.
    EXPECT_EQ(narrow.PixelBytes(1, 0), (Bytes{128, 255, 255, 255}));
}

TEST(BlitFloatImage, RefusalsReportAndWriteNothing)
{
    struct Case
    {
        const char* what;
        TextureFormat src;
        TextureFormat dst;
        const char* message; // null: refused without a message of its own
    };

    // The source is 2 x 2 and the destination 3 x 3 in each case, so a resample is needed. Which
    // of the two messages appears depends on the pair: RGBAHalf to itself counts as a format that
    // is not RGBA float, while RGBAHalf to RGBA32 counts as different formats.
    const Case cases[] = {
        {"RGFloat resample", TextureFormat::RGFloat, TextureFormat::RGFloat,
         "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {"half to float resample", TextureFormat::RGBAHalf, TextureFormat::RGBAFloat,
         "Bilinear floating-point blitter is not supported for different pixel formats"},
        {"float to half resample", TextureFormat::RGBAFloat, TextureFormat::RHalf,
         "Bilinear floating-point blitter is not supported for different pixel formats"},
        {"half to half resample", TextureFormat::RGBAHalf, TextureFormat::RGBAHalf,
         "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {"half to integer resample", TextureFormat::RGBAHalf, TextureFormat::RGBA32,
         "Bilinear floating-point blitter is not supported for different pixel formats"},
        {"integer to half resample", TextureFormat::RGBA32, TextureFormat::RGBAHalf,
         "Bilinear floating-point blitter is not supported for different pixel formats"},
        {"RFloat to integer resample", TextureFormat::RFloat, TextureFormat::BGRA32,
         "Bilinear floating-point blitter is only supported for RGBA float formats"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestImage src(c.src, 2, 2, 0, 0x3C);
        TestImage dst(c.dst, 3, 3, 0, 0xA5);
        // A full copy of the destination, so that a write to any byte shows up, not only one to
        // the first pixels.
        const Bytes before = dst.bytes;
        // Emptied for each case, because exactly one message per blit is expected below.
        g_Reports.clear();
        SetConsoleHook(RecordReports);
        BlitImage(dst.ref, src.ref, kBlitBilinear);
        // Taken off before the checks, as the ASSERT below returns from the test when it fails.
        SetConsoleHook(nullptr);
        EXPECT_EQ(dst.bytes, before);
        ASSERT_EQ(g_Reports.size(), 1u);
        EXPECT_NE(g_Reports[0].find(c.message), std::string::npos) << g_Reports[0];
    }
}

TEST(BlitFloatImage, CommonRectangleOnly)
{
    // The integer side reached through a temporary: outside the common rectangle nothing changes.
    TestImage src(TextureFormat::RFloat, 1, 1);
    SetFloats(src, 0, 0, {1.0f});
    TestImage dst(TextureFormat::RGB565, 2, 2, 0, 0xA5);
    BlitImage(dst.ref, src.ref, kBlitCopy);
    // Red 1.0 and the filled-in green and blue of 255 make white. The common rectangle is the
    // single pixel (0, 0), so its neighbours to the side and in the next row keep the 0xA5 fill.
    EXPECT_EQ(dst.Word(0, 0), 0xFFFFu);
    EXPECT_EQ(dst.Word(1, 0), 0xA5A5u);
    EXPECT_EQ(dst.Word(0, 1), 0xA5A5u);
}
