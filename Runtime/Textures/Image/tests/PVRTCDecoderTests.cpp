#include "Runtime/Textures/Image/TextureDecompression.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
using Pixel = std::array<int, 4>;

// Four equal blocks of one modulation word and one colour word.
std::vector<uint8_t> EqualBlocks(uint32_t modulation, uint32_t colour, size_t count = 4)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i)
    {
        for (uint32_t word : {modulation, colour})
        {
            for (int b = 0; b < 4; ++b)
            {
                bytes.push_back(uint8_t(word >> (8 * b)));
            }
        }
    }
    return bytes;
}

Pixel At(const std::vector<uint8_t>& pixels, int width, int x, int y)
{
    const uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Opaque colours: bits 16-31 red 31, green 0, blue 16; bits 0-15 red 0, green 31, blue 5 (4 bits).
constexpr uint32_t kOpaqueColours = 0x80000000u | 31u << 26 | 16u << 16 | 0x8000u | 31u << 5 | 5u << 1;
const Pixel kLow = {0, 255, 82, 255};
const Pixel kHigh = {255, 0, 132, 255};
} // namespace

TEST(PVRTCDecoder, FourBitsPerTexel)
{
    // Texel (1, 0) of every block takes weight 8, the rest weight 0.
    const std::vector<uint8_t> blocks = EqualBlocks(3u << 2, kOpaqueColours);
    std::vector<uint8_t> pixels(6 * 4 * 4, 0xEE);
    ASSERT_TRUE(DecompressNativeTextureFormat(TextureFormat::PVRTC_RGBA4, 4, 4, blocks.data(), blocks.size(), 6, 4,
                                              pixels.data()));
    EXPECT_EQ(At(pixels, 6, 0, 0), kLow);
    EXPECT_EQ(At(pixels, 6, 1, 0), kHigh);
    EXPECT_EQ(At(pixels, 6, 3, 3), kLow);
    EXPECT_EQ(At(pixels, 6, 4, 0), (Pixel{0xEE, 0xEE, 0xEE, 0xEE})); // past the level's width
    EXPECT_EQ(At(pixels, 6, 5, 3), (Pixel{0xEE, 0xEE, 0xEE, 0xEE}));

    // Punch-through mode: index 2 weighs 4 and is transparent, index 1 weighs 4 and is not.
    const std::vector<uint8_t> punch = EqualBlocks(2u << 4 | 1u << 6, kOpaqueColours | 1);
    ASSERT_TRUE(DecompressNativeTextureFormat(TextureFormat::PVRTC_RGBA4, 4, 4, punch.data(), punch.size(), 4, 4,
                                              pixels.data()));
    EXPECT_EQ(At(pixels, 4, 2, 0), (Pixel{127, 127, 107, 0}));
    EXPECT_EQ(At(pixels, 4, 3, 0), (Pixel{127, 127, 107, 255}));
    EXPECT_EQ(At(pixels, 4, 0, 0), kLow);

    // Translucent colours: 3-bit alpha on the 4-bit scale, 4-bit channels widened.
    const uint32_t translucent = 5u << 28 | 15u << 24 | 0u << 20 | 8u << 16 | 7u << 12 | 15u << 8 | 7u << 1;
    const std::vector<uint8_t> faint = EqualBlocks(0xFFFFFFFFu, translucent);
    ASSERT_TRUE(DecompressNativeTextureFormat(TextureFormat::PVRTC_RGBA4, 4, 4, faint.data(), faint.size(), 4, 4,
                                              pixels.data()));
    EXPECT_EQ(At(pixels, 4, 1, 1), (Pixel{255, 0, 140, 170}));
}

TEST(PVRTCDecoder, TwoBitsPerTexel)
{
    // Mode 0: one bit per texel; texel (1, 0) of every block is the high colour.
    const std::vector<uint8_t> blocks = EqualBlocks(1u << 1, kOpaqueColours);
    std::vector<uint8_t> pixels(16 * 8 * 4, 0xEE);
    ASSERT_TRUE(DecompressNativeTextureFormat(TextureFormat::PVRTC_RGB2, 16, 8, blocks.data(), blocks.size(), 16, 8,
                                              pixels.data()));
    EXPECT_EQ(At(pixels, 16, 0, 0), kLow);
    EXPECT_EQ(At(pixels, 16, 1, 0), kHigh);
    EXPECT_EQ(At(pixels, 16, 9, 4), kHigh);

    // Mode 1: stored texels on the checkerboard; (1, 0) averages (0, 0) weight 0 with three of 8.
    const std::vector<uint8_t> averaged = EqualBlocks(0xFFFFFFFCu, kOpaqueColours | 1);
    ASSERT_TRUE(DecompressNativeTextureFormat(TextureFormat::PVRTC_RGBA2, 16, 8, averaged.data(), averaged.size(), 16,
                                              8, pixels.data()));
    EXPECT_EQ(At(pixels, 16, 0, 0), kLow);
    EXPECT_EQ(At(pixels, 16, 2, 0), kHigh);
    EXPECT_EQ(At(pixels, 16, 1, 0), (Pixel{(255 * 6) / 8, (255 * 2) / 8, (82 * 2 + 132 * 6) / 8, 255}));
}

TEST(PVRTCDecoder, RefusesLevelsItCannotAddress)
{
    const std::vector<uint8_t> blocks = EqualBlocks(0, kOpaqueColours, 8);
    std::vector<uint8_t> pixels(16 * 8 * 4, 0xEE);

    struct Case
    {
        int width, height, destinationWidth;
        size_t sourceBytes;
    };

    const Case cases[] = {
        {12, 8, 16, blocks.size()}, // not a power of two
        {8, 0, 16, blocks.size()},
        {8, 8, 4, blocks.size()},  // destination narrower than the level
        {8, 16, 8, blocks.size()}, // destination shorter than the level
        {8, 8, 8, 31},             // 2 x 2 blocks need 32 bytes
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_FALSE(DecompressNativeTextureFormat(TextureFormat::PVRTC_RGB4, c.width, c.height, blocks.data(),
                                                   c.sourceBytes, c.destinationWidth, 8, pixels.data()));
    }
    EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 0xEE));
}
