/*
 * Checks gradient evaluation in integer fixed point, where times run from 0 to 65535 and a packed
 * colour has red in the low byte and alpha in the high one. Colour and alpha share the key array
 * but have their own counts and times, so each is blended separately. Results are compared with a
 * per-channel reference, with the merged key table, and after key counts have been repaired.
 */
#include "Runtime/Core/Math/Gradient.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Sets only the two colours; counts and times keep their defaults, which span the whole range.
Gradient BlackToWhite()
{
    Gradient g;
    g.m_Keys[0] = ColorRGBA32(0, 0, 0, 255);
    g.m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
    return g;
}

// Per-channel reference: c0 + floor((c1 - c0) * f / 256).
uint32_t ReferenceLerp(uint32_t a, uint32_t b, int f)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int c0 = (a >> shift) & 0xFF, c1 = (b >> shift) & 0xFF;
        const int d = c1 - c0;
        // Integer division drops towards zero, so negative products need their own floor. For d =
        // -100 and f = 1 this gives -(355 / 256) = -1, where plain division gives 0.
        const int step = d * f >= 0 ? d * f / 256 : -((-d * f + 255) / 256);
        result |= uint32_t(c0 + step) << shift;
    }
    return result;
}
} // namespace

TEST(Gradient, DefaultIsOpaqueWhite)
{
    const Gradient g;
    for (uint32_t t : {0u, 1u, 30000u, 65535u})
    {
        EXPECT_EQ(g.EvaluatePacked(t), 0xFFFFFFFFu);
    }
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_AlphaTimes[1], 65535);
}

TEST(Gradient, EvaluatesInFixedPoint)
{
    Gradient g = BlackToWhite();
    // The blend factor is 128 of 256, and 255 * 128 / 256 floors to 127, or 0x7F.
    EXPECT_EQ(g.EvaluatePacked(32768), 0xFF7F7F7Fu);
    EXPECT_EQ(g.Evaluate(0.5f).r, 0x7F);

    // Keys inside the range: outside it the end keys hold; falling channels floor downwards.
    g.m_NumColorKeys = 3;
    g.m_Keys[0] = ColorRGBA32(10, 200, 0, 0);
    g.m_Keys[1] = ColorRGBA32(250, 100, 30, 255);
    g.m_Keys[2] = ColorRGBA32(0, 0, 255, 128);
    g.m_ColorTimes[0] = 1000;
    g.m_ColorTimes[1] = 20000;
    g.m_ColorTimes[2] = 60000;
    g.m_AlphaTimes[0] = 0;
    g.m_AlphaTimes[1] = 65535;
    // Alpha is masked off because it follows its own times, which cover the full range.
    EXPECT_EQ(g.EvaluatePacked(0) & 0xFFFFFF, g.m_Keys[0].GetWord() & 0xFFFFFF);
    EXPECT_EQ(g.EvaluatePacked(65535) & 0xFFFFFF, g.m_Keys[2].GetWord() & 0xFFFFFF);
    for (uint32_t t : {1000u, 5000u, 19999u, 20000u, 33333u, 59999u})
    {
        SCOPED_TRACE(t);
        // At 20000 the factor is a full 256, which yields key 1 exactly, so either segment would
        // do.
        const int k = t <= 20000 ? 0 : 1;
        const uint32_t span = g.m_ColorTimes[k + 1] - g.m_ColorTimes[k];
        // The largest offset, 65535, shifted by 16 still fits in 32 bits.
        const int f = int((((t - g.m_ColorTimes[k]) << 16) / span) >> 8);
        const uint32_t expected = ReferenceLerp(g.m_Keys[k].GetWord(), g.m_Keys[k + 1].GetWord(), f);
        const int fa = int(((t << 16) / 65535) >> 8);
        const uint32_t alpha = ReferenceLerp(0, 255u << 24, fa) >> 24;
        EXPECT_EQ(g.EvaluatePacked(t), (expected & 0xFFFFFF) | alpha << 24);
    }

    EXPECT_EQ(Gradient::TimeToUInt16(-1), 0);
    EXPECT_EQ(Gradient::TimeToUInt16(2), 65535);
    // 0.5 * 65535 is 32767.5, which rounds up; the other cases clamp, and NaN becomes 0.
    EXPECT_EQ(Gradient::TimeToUInt16(0.5f), 32768);
    EXPECT_EQ(Gradient::TimeToUInt16(std::nanf("")), 0);
}

TEST(Gradient, KeyTable)
{
    Gradient g = BlackToWhite();
    g.m_NumAlphaKeys = 3;
    g.m_AlphaTimes[1] = 32768;
    g.m_AlphaTimes[2] = 65535;
    g.m_Keys[1].a = 0;
    g.m_Keys[2].a = 255;
    GradientKeyTable table;
    g.BuildKeyTable(table);
    // Colour times 0 and 65535 coincide with alpha times, so the merged table has three entries,
    // not five.
    ASSERT_EQ(table.keyCount, 3u);
    EXPECT_EQ(table.times[0], 0u);
    EXPECT_EQ(table.times[1], 32768u);
    EXPECT_EQ(table.times[2], 65535u);
    EXPECT_EQ(table.reciprocalSpans[1], 513u);
    EXPECT_EQ(table.reciprocalSpans[2], 513u);
    for (uint32_t i = 0; i < table.keyCount; ++i)
    {
        EXPECT_EQ(table.EvaluatePacked(table.times[i]), table.colors[i]);
        EXPECT_EQ(table.colors[i], g.EvaluatePacked(table.times[i]));
    }

    // The stored colour is zero, yet a table with a single key answers opaque white.
    GradientKeyTable single{};
    single.keyCount = 1;
    EXPECT_EQ(single.EvaluatePacked(100), 0xFFFFFFFFu);
}

TEST(Gradient, RepairsKeyCountsFromOutsideData)
{
    Gradient one = BlackToWhite();
    one.m_Keys[0] = ColorRGBA32(10, 20, 30, 40);
    one.m_Keys[1] = ColorRGBA32(99, 99, 99, 77);
    one.m_NumColorKeys = 1;
    // A lone colour key is copied into key 1, making the gradient constant, while key 1 keeps its
    // own alpha of 77.
    one.ValidateKeyCounts();
    EXPECT_EQ(one.m_NumColorKeys, 2);
    EXPECT_EQ(one.m_Keys[1], ColorRGBA32(10, 20, 30, 77)); // alpha byte untouched
    EXPECT_EQ(one.EvaluatePacked(0) & 0xFFFFFF, one.EvaluatePacked(65535) & 0xFFFFFF);

    Gradient zeroAlpha;
    zeroAlpha.m_NumAlphaKeys = 0;
    zeroAlpha.m_Keys[0].a = 12;
    zeroAlpha.ValidateKeyCounts();
    EXPECT_EQ(zeroAlpha.m_NumAlphaKeys, 2);
    EXPECT_EQ(zeroAlpha.m_Keys[1].a, 12);

    Gradient tooMany;
    tooMany.m_NumColorKeys = 200;
    tooMany.m_NumAlphaKeys = 9;
    tooMany.ValidateKeyCounts();
    EXPECT_EQ(tooMany.m_NumColorKeys, 8);
    EXPECT_EQ(tooMany.m_NumAlphaKeys, 8);

    // Even unrepaired, large counts never read past the eight keys.
    Gradient raw;
    raw.m_NumColorKeys = 255;
    raw.m_NumAlphaKeys = 255;
    raw.EvaluatePacked(40000);
    GradientKeyTable table;
    raw.BuildKeyTable(table);
    // Eight colour and eight alpha keys give at most 16 distinct times.
    EXPECT_LE(table.keyCount, 16u);
}
