/*
 * Fills small images with one packed 32-bit colour through ClearImage and compares the bytes that
 * result. The table test runs over integer formats and channel selections and also looks at the
 * byte behind each row's pixels. The second test checks that float images keep their bytes and
 * that each refusal is reported, which it sees through a console hook that appends to a global
 * vector. The last one goes through the PixelBuffer entry point, which takes its colour as
 * separate components.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Textures/Image/ImageReference.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/tests/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
using Bytes = std::vector<uint8_t>;

std::vector<std::string> g_Console;

bool RecordConsole(int, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    g_Console.push_back(text);
    return false;
}
} // namespace

TEST(ClearImage, WritesTheSelectedChannels)
{
    struct Case
    {
        const char* what;
        TextureFormat format;
        Bytes before; // one pixel
        // Alpha is in the top byte, then red, green and blue: 0x80112233 has alpha 0x80 and blue
        // 0x33.
        uint32_t color;
        // Bit 0 selects the colour channels and bit 1 alpha, so 3 writes both and 0 leaves the
        // pixel as it was.
        int selection;
        Bytes after;
    };

    // Expected bytes are in memory order. For RGB565, 0xFF080400 has red 8 >> 3 = 1 and green 4 >>
    // 2 = 1, which gives the word 1 << 11 | 1 << 5 = 0x0820, stored low byte first.
    const Case cases[] = {
        {"RGBA32 colour and alpha", TextureFormat::RGBA32, {1, 2, 3, 4}, 0x80FF0000, 3, {0xFF, 0, 0, 0x80}},
        {"RGBA32 alpha only", TextureFormat::RGBA32, {1, 2, 3, 4}, 0x80FF0000, 2, {1, 2, 3, 0x80}},
        {"BGRA32 colour only", TextureFormat::BGRA32, {1, 2, 3, 4}, 0x80112233, 1, {0x33, 0x22, 0x11, 4}},
        {"RGB565 red and green 1", TextureFormat::RGB565, {0xFF, 0xFF}, 0xFF080400, 3, {0x20, 0x08}},
        {"RGB565 white", TextureFormat::RGB565, {0, 0}, 0xFFFFFFFF, 3, {0xFF, 0xFF}},
        {"ARGB4444 keeps the alpha nibble", TextureFormat::ARGB4444, {0x00, 0x50}, 0x00FFFFFF, 1, {0xFF, 0x5F}},
        {"RGB24", TextureFormat::RGB24, {0, 0, 0}, 0x00102030, 3, {0x10, 0x20, 0x30}},
        {"Alpha8 alpha", TextureFormat::Alpha8, {0x11}, 0x7F000000, 2, {0x7F}},
        {"Alpha8 both", TextureFormat::Alpha8, {0x11}, 0x7F000000, 3, {0x7F}},
        {"Alpha8 has no luminance", TextureFormat::Alpha8, {0x11}, 0x7FFFFFFF, 1, {0x11}},
        {"nothing selected", TextureFormat::RGBA32, {1, 2, 3, 4}, 0xFFFFFFFF, 0, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestImage image(c.format, 3, 2, 3, 0xEE);
        for (size_t y = 0; y < 2; ++y)
        {
            for (size_t x = 0; x < 3; ++x)
            {
                std::memcpy(image.Pixel(x, y), c.before.data(), c.before.size());
            }
        }
        ClearImage(image.ref, c.color, c.selection);
        for (size_t y = 0; y < 2; ++y)
        {
            for (size_t x = 0; x < 3; ++x)
            {
                EXPECT_EQ(image.PixelBytes(x, y), c.after);
            }
            // Three pixels fill the row, so this offset is the first byte after them.
            EXPECT_EQ(image.ref.GetRow(y)[3 * c.before.size()], 0xEE); // padding untouched
        }
    }
}

TEST(ClearImage, RefusesFloatImages)
{
    g_Console.clear();
    SetConsoleHook(RecordConsole);
    TestImage image(TextureFormat::RGBAFloat, 2, 2, 0, 0x3C);
    ClearImage(image.ref, 0xFFFFFFFF, 3);
    TestImage halfImage(TextureFormat::RHalf, 2, 2, 0, 0x3C);
    ClearImage(halfImage.ref, 0xFFFFFFFF, 3);
    // The hook comes off before the checks because a failing ASSERT leaves the test at once and
    // would keep it installed for later tests.
    SetConsoleHook(nullptr);
    EXPECT_EQ(image.bytes, Bytes(image.bytes.size(), 0x3C));
    EXPECT_EQ(halfImage.bytes, Bytes(halfImage.bytes.size(), 0x3C));
    ASSERT_EQ(g_Console.size(), 2u);
    EXPECT_NE(g_Console[0].find("Clearing float images not supported in player"), std::string::npos);
}

TEST(ClearImage, PixelBufferRecordTakesRGBABytes)
{
    PixelBuffer buffer(2, 2, TextureFormat::ARGB32);
    PixelBufferRef::ClearImage(buffer, ColorRGBA32(0x11, 0x22, 0x33, 0x44), 3);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Bytes(buffer.data + 4 * i, buffer.data + 4 * i + 4), (Bytes{0x44, 0x11, 0x22, 0x33}));
    }
}
