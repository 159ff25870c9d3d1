/*
 * Checks packed colour mixing, gradient evaluation and colour multiplication against exact bytes.
 * Each state is evaluated twice, once directly and once through prepared tables, and both must
 * give the same word. The byte factor f runs from the minimum at 0 towards the maximum.
 */
#include "Runtime/Particles/MinMaxGradient.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Red at 0 to blue at 1, alpha 255 to 0.
Gradient RedToBlue()
{
    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBA32(255, 0, 0, 255);
    gradient.m_Keys[1] = ColorRGBA32(0, 0, 255, 0);
    return gradient;
}
} // namespace

TEST(MinMaxGradient, MixesTwoColoursByTheByteFactor)
{
    struct Case
    {
        uint32_t f;
        uint8_t rgb;
    };

    MinMaxGradient gradient;
    gradient.minMaxState = kMinMaxGradientTwoColors;
    gradient.minColor = ColorRGBA32::FromWord(kOpaqueBlack);
    gradient.maxColor = ColorRGBA32::FromWord(kWhite);
    // A channel comes out as (255 * f) >> 8, so 128 gives 127 and 64 gives 63. Even f = 255 gives
    // 254 and stops just short of the maximum. Alpha stays 255 because both colours have it.
    for (const Case& c : {Case{128, 127}, Case{255, 254}, Case{0, 0}, Case{64, 63}})
    {
        SCOPED_TRACE(c.f);
        const ColorRGBA32 color = ColorRGBA32::FromWord(gradient.EvaluatePacked(0.3f, c.f));
        EXPECT_EQ(color, ColorRGBA32(c.rgb, c.rgb, c.rgb, 255));
    }
    // Falling channels mix like rising ones, and no channel carries into its neighbour.
    EXPECT_EQ(ColorRGBA32::FromWord(MixPackedColors(0x00FF00FFu, 0xFF00FF00u, 128)), ColorRGBA32(127, 127, 127, 127));
    EXPECT_EQ(ColorRGBA32::FromWord(MixPackedColors(kWhite, kOpaqueBlack, 128)), ColorRGBA32(127, 127, 127, 255));
}

TEST(MinMaxGradient, EvaluatesEveryStateDirectlyAndFromPreparedTables)
{
    // 0.5 * 65535 is 32767.5, which rounds up.
    EXPECT_EQ(Gradient::TimeToUInt16(0.5f), 32768);

    MinMaxGradient gradient;
    gradient.maxGradient = RedToBlue();
    // A default gradient is white throughout, which is why the two-gradient cases mix from white.
    gradient.minGradient = Gradient();
    gradient.maxColor = ColorRGBA32(1, 2, 3, 4);
    gradient.minColor = ColorRGBA32(9, 9, 9, 9);

    struct Case
    {
        int16_t state;
        float t;
        uint32_t f;
        uint32_t expected;
    };

    const uint32_t middle = RedToBlue().EvaluatePacked(32768);
    // A time of 7 clamps to the last key. State 11 is none of the named ones and evaluates like
    // two gradients.
    const Case cases[] = {
        {kMinMaxGradientColor, 0.5f, 200, ColorRGBA32(1, 2, 3, 4).GetWord()},
        {kMinMaxGradientGradient, 0.0f, 0, ColorRGBA32(255, 0, 0, 255).GetWord()},
        {kMinMaxGradientGradient, 0.5f, 0, middle},
        {kMinMaxGradientGradient, 7.0f, 0, ColorRGBA32(0, 0, 255, 0).GetWord()},
        {kMinMaxGradientTwoGradients, 0.5f, 0, kWhite},
        {kMinMaxGradientTwoGradients, 0.5f, 128, MixPackedColors(kWhite, middle, 128)},
        {11, 0.5f, 128, MixPackedColors(kWhite, middle, 128)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " t " << c.t);
        gradient.minMaxState = c.state;
        EXPECT_EQ(gradient.EvaluatePacked(c.t, c.f), c.expected);
        MinMaxGradientTables tables;
        // Prepared after the state is set, because the tables are built for the gradient as it
        // stands.
        gradient.PrepareFastEvaluation(tables);
        EXPECT_EQ(gradient.EvaluatePacked(tables, c.t, c.f), c.expected);
    }
}

TEST(MinMaxGradient, MultiplyKeepsFullChannelsAndClearsEmptyOnes)
{
    // The results fit a factor byte raised by one: (0x80 * 256) >> 8 keeps 0x80, and (0xFF * 1) >>
    // 8 is 0.
    EXPECT_EQ(MultiplyPackedColors(0x80FF40C0u, kWhite), 0x80FF40C0u);
    EXPECT_EQ(MultiplyPackedColors(0x80FF40C0u, 0u), 0x00000000u);
    // Half of white: (255 * 128) >> 8 = 127.
    EXPECT_EQ(MultiplyPackedColors(kWhite, 0x7F7F7F7Fu), 0x7F7F7F7Fu);
}
