/*
 * Pins the generator's output for known seeds and the ends of its integer and float ranges. One
 * test writes the state words directly to choose the next draw; another compares w around a call
 * to tell whether it drew.
 */
#include "Runtime/Core/Math/Random.h"

#include <gtest/gtest.h>

TEST(RandomGenerator, SeedAndFirstValue)
{
    RandomGenerator r;
    r.SetSeed(0);
    EXPECT_EQ(r.x, 0u);
    EXPECT_EQ(r.y, 1u);
    EXPECT_EQ(r.z, 1812433254u);
    EXPECT_EQ(r.w, 1900727103u);
    EXPECT_EQ(r.Get(), 1900725526u);

    // The folded seeding formulas for another seed.
    const uint32_t s = 0xDEADBEEFu;
    // Each word is 1812433253 times the one before plus 1, modulo 2^32, so 88293849 is that factor
    // squared.
    r.SetSeed(s);
    EXPECT_EQ(r.y, 1812433253u * s + 1u);
    EXPECT_EQ(r.z, 88293849u * s + 1812433254u);
    EXPECT_EQ(r.w, 1790253981u * s + 1900727103u);
}

TEST(RandomGenerator, RangeInt)
{
    RandomGenerator r(42);
    const RandomGenerator before = r;
    EXPECT_EQ(r.RangeInt(5, 5), 5);
    EXPECT_EQ(r.w, before.w);

    EXPECT_EQ(r.RangeInt(0, 1), 0);
    EXPECT_NE(r.w, before.w);

    for (int i = 0; i < 200; ++i)
    {
        // The second bound is excluded in either direction: 3 down to -2 gives 3 to -1.
        const int32_t down = r.RangeInt(3, -2);
        EXPECT_GE(down, -1);
        EXPECT_LE(down, 3);
        const int32_t wide = r.RangeInt(INT32_MIN, INT32_MAX);
        EXPECT_LT(wide, INT32_MAX);
    }
}

TEST(RandomGenerator, FloatEnds)
{
    // With x = 0 the next word is w ^ (w >> 19).
    RandomGenerator r;
    // 0x7FFFF0 >> 19 is 15, which fills the low four bits; 23 one bits then give exactly 1, so the
    // upper end is included.
    r.x = 0;
    r.w = 0x7FFFF0u; // becomes 0x7FFFFF
    EXPECT_EQ(r.GetFloat(), 1.0f);
    r.x = 0;
    r.w = 0x80000000u ^ 0x1000u; // becomes 0x80000000: low 23 bits all zero
    EXPECT_EQ(r.GetFloat(), 0.0f);

    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(r.Range(2, 2), 2.0f);
        const float f = r.GetFloat();
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }
}

TEST(RandomGenerator, GlobalGeneratorIsSeeded)
{
    RandomGenerator& global = GetGlobalRandomGenerator();
    EXPECT_EQ(&global, &GetGlobalRandomGenerator());
    // An xorshift state of all zeros would yield zero forever.
    EXPECT_FALSE(global.x == 0 && global.y == 0 && global.z == 0 && global.w == 0);
}
