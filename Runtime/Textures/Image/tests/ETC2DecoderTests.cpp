#include "Runtime/Textures/Image/ETC2Decoder.h"
#include "Runtime/Textures/Image/TextureDecompression.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using Block = std::array<uint8_t, 8>;

struct Decoded
{
    uint8_t rgb[48];
    uint8_t alpha[16];

    std::array<int, 4> At(int x, int y) const
    {
        const int p = y * 4 + x;
        return {rgb[p * 3], rgb[p * 3 + 1], rgb[p * 3 + 2], alpha[p]};
    }
};

Decoded Decode(const Block& block, bool punchThrough)
{
    Decoded d;
    std::memset(&d, 0xCD, sizeof(d));
    DecodeETC2ColorBlock(block.data(), d.rgb, d.alpha, punchThrough);
    return d;
}

// Index word with pixel (x, y) of the listed ones set to the given index, the rest 0.
void SetIndex(Block& block, int x, int y, int index)
{
    const int i = x * 4 + y;
    uint32_t word = uint32_t(block[4]) << 24 | uint32_t(block[5]) << 16 | uint32_t(block[6]) << 8 | block[7];
    word |= uint32_t(index >> 1) << (16 + i) | uint32_t(index & 1) << i;
    block[4] = uint8_t(word >> 24);
    block[5] = uint8_t(word >> 16);
    block[6] = uint8_t(word >> 8);
    block[7] = uint8_t(word);
}

using Pixel = std::array<int, 4>;
} // namespace

TEST(ETC2Decoder, IndividualAndDifferentialModes)
{
    // Individual: bases (8, 4, 2) and (1, 2, 3) in 4 bits, codewords 0 and 7, side by side.
    Block individual = {0x81, 0x42, 0x23, 0x1C, 0, 0, 0, 0};
    SetIndex(individual, 3, 0, 3);
    const Decoded a = Decode(individual, false);
    EXPECT_EQ(a.At(0, 0), (Pixel{138, 70, 36, 255}));
    EXPECT_EQ(a.At(1, 3), (Pixel{138, 70, 36, 255}));
    EXPECT_EQ(a.At(2, 0), (Pixel{64, 81, 98, 255}));
    EXPECT_EQ(a.At(3, 0), (Pixel{0, 0, 0, 255})); // 17 - 183 clamps
    // Punch-through has no individual mode: the same bits read as differential, opaque bit clear.
    const Decoded transparentA = Decode(individual, true);
    EXPECT_EQ(transparentA.At(0, 0)[3], 255);

    // Differential: (16, 8, 4) and deltas (+1, -1, 0) in 5 bits, codewords 1 and 2, flipped.
    Block differential = {0x81, 0x47, 0x20, 0x2B, 0x00, 0x00, 0xFF, 0xFF};
    const Decoded b = Decode(differential, false);
    EXPECT_EQ(b.At(0, 0), (Pixel{149, 83, 50, 255}));
    EXPECT_EQ(b.At(3, 1), (Pixel{149, 83, 50, 255}));
    EXPECT_EQ(b.At(0, 2), (Pixel{169, 86, 62, 255}));
    EXPECT_EQ(b.At(3, 3), (Pixel{169, 86, 62, 255}));
    EXPECT_EQ(Decode(differential, true).At(0, 2), (Pixel{169, 86, 62, 255})); // opaque bit set

    // Punch-through with the opaque bit clear: no small modifier, index 2 transparent black.
    Block cleared = differential;
    cleared[3] &= ~0x02;
    cleared[6] = 0;
    cleared[7] = 0;
    SetIndex(cleared, 1, 0, 2);
    SetIndex(cleared, 2, 0, 3);
    const Decoded c = Decode(cleared, true);
    EXPECT_EQ(c.At(0, 0), (Pixel{132, 66, 33, 255}));
    EXPECT_EQ(c.At(1, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(c.At(2, 0), (Pixel{115, 49, 16, 255}));
    EXPECT_EQ(c.At(0, 3), (Pixel{140, 57, 33, 255}));
}

TEST(ETC2Decoder, TAndHAndPlanarModes)
{
    // T: red overflows (31 + 1); colours (13, 5, 10) and (3, 7, 9) in 4 bits, distance 16.
    Block t = {0xF9, 0x5A, 0x37, 0x97, 0, 0, 0, 0};
    SetIndex(t, 1, 0, 1);
    SetIndex(t, 2, 0, 2);
    SetIndex(t, 3, 0, 3);
    const Decoded a = Decode(t, false);
    EXPECT_EQ(a.At(0, 0), (Pixel{221, 85, 170, 255}));
    EXPECT_EQ(a.At(1, 0), (Pixel{67, 135, 169, 255}));
    EXPECT_EQ(a.At(2, 0), (Pixel{51, 119, 153, 255}));
    EXPECT_EQ(a.At(3, 0), (Pixel{35, 103, 137, 255}));
    Block tClear = t;
    tClear[3] &= ~0x02;
    const Decoded aClear = Decode(tClear, true);
    EXPECT_EQ(aClear.At(2, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(aClear.At(3, 0), (Pixel{35, 103, 137, 255}));

    // H: green overflows (31 + 1); colours (0, 1, 10) and (0, 1, 5), distance 64.
    Block h = {0x00, 0xF9, 0x00, 0xAF, 0, 0, 0, 0};
    SetIndex(h, 1, 0, 1);
    SetIndex(h, 2, 0, 2);
    SetIndex(h, 3, 0, 3);
    const Decoded b = Decode(h, false);
    EXPECT_EQ(b.At(0, 0), (Pixel{64, 81, 234, 255}));
    EXPECT_EQ(b.At(1, 0), (Pixel{0, 0, 106, 255}));
    EXPECT_EQ(b.At(2, 0), (Pixel{64, 81, 149, 255}));
    EXPECT_EQ(b.At(3, 0), (Pixel{0, 0, 21, 255}));

    // Planar: blue overflows; blue origin 26 and horizontal 63 in 6 bits, the rest 0. Planar
    // blocks stay opaque in punch-through images.
    const Block planar = {0x00, 0x00, 0xF9, 0x02, 0x01, 0xF8, 0x00, 0x00};
    for (bool punchThrough : {false, true})
    {
        const Decoded c = Decode(planar, punchThrough);
        EXPECT_EQ(c.At(0, 0), (Pixel{0, 0, 105, 255}));
        EXPECT_EQ(c.At(3, 0), (Pixel{0, 0, 218, 255}));
        EXPECT_EQ(c.At(0, 3), (Pixel{0, 0, 26, 255}));
        EXPECT_EQ(c.At(3, 3), (Pixel{0, 0, 139, 255}));
    }
}

TEST(ETC2Decoder, ImagesClipAndCheckTheirSource)
{
    Block block = {0x81, 0x42, 0x23, 0x1C, 0, 0, 0, 0};
    // A 2 x 2 image is one block; only its 2 x 2 pixels are written.
    uint8_t out[4 * 4 * 4];
    std::memset(out, 0xEE, sizeof(out));
    ASSERT_TRUE(DecompressNativeTextureFormat(TextureFormat::ETC2_RGB, 2, 2, block.data(), 8, 2, 2, out));
    EXPECT_EQ(out[0], 138);
    EXPECT_EQ(out[3], 255);
    EXPECT_EQ(out[15], 255);
    EXPECT_EQ(out[16], 0xEE);

    // RGBA8: the EAC alpha block first; multiplier 0 gives the base everywhere.
    uint8_t rgba8[16] = {100, 0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::memcpy(rgba8 + 8, block.data(), 8);
    uint8_t pixels[4 * 4 * 4];
    ASSERT_TRUE(DecodeETC2RGBA8Image(pixels, rgba8, sizeof(rgba8), 4, 4, 4, 4));
    for (int p = 0; p < 16; ++p)
    {
        EXPECT_EQ(pixels[p * 4 + 3], 100);
    }
    EXPECT_EQ(pixels[0], 138);

    // Base 128, multiplier 2, table 0: index 0 gives -6, index 7 +28, index 4 +4.
    uint64_t alphaBits = uint64_t(128) << 56 | uint64_t(2) << 52;
    for (int i = 0; i < 16; ++i)
    {
        const uint64_t index = i == 0 ? 0 : i == 1 ? 7 : 4;
        alphaBits |= index << (45 - 3 * i);
    }
    for (int i = 0; i < 8; ++i)
    {
        rgba8[i] = uint8_t(alphaBits >> (56 - 8 * i));
    }
    ASSERT_TRUE(DecodeETC2RGBA8Image(pixels, rgba8, sizeof(rgba8), 4, 4, 4, 4));
    EXPECT_EQ(pixels[3], 122);         // (0, 0)
    EXPECT_EQ(pixels[4 * 4 + 3], 156); // (0, 1): pixel 1 in column-major order
    EXPECT_EQ(pixels[1 * 4 + 3], 132); // (1, 0)

    // Too few source bytes, or a format not decoded here: false and nothing written.
    std::memset(out, 0xEE, sizeof(out));
    EXPECT_FALSE(DecompressNativeTextureFormat(TextureFormat::ETC2_RGB, 8, 4, block.data(), 8, 4, 4, out));
    EXPECT_FALSE(DecompressNativeTextureFormat(TextureFormat::ETC2_RGBA8, 4, 4, rgba8, 15, 4, 4, out));
    for (TextureFormat format :
         {TextureFormat::DXT1, TextureFormat::ETC_RGB4, TextureFormat::ATC_RGB4, TextureFormat::ASTC_RGB_4x4})
    {
        EXPECT_FALSE(DecompressNativeTextureFormat(format, 4, 4, rgba8, sizeof(rgba8), 4, 4, out));
    }
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(out[63], 0xEE);
}
