/*
 * Checks two float-to-half conversions that differ on purpose: the table drops extra bits towards
 * zero and keeps the sign of zero, while FloatToHalf rounds to nearest with ties away from zero
 * and turns -0 into +0. The table is compared with known values and an arithmetic reference, and
 * is also built from several threads at once. HalfToFloat is checked by a round trip over the
 * 16-bit patterns. The active colour space, which is shared state, is tested here too and cleared
 * afterwards.
 */
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/HalfFloat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace
{
// Copying the bits reaches exact patterns, such as particular NaNs and the smallest subnormals.
float FromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// Independent reference: the half with the largest magnitude not above |f|, by arithmetic.
uint16_t ReferenceHalf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    if (std::isnan(f))
    {
        // Only the top ten mantissa bits survive. A NaN with just low bits set, such as
        // 0x7F800001, therefore becomes 0x7C00, the pattern of infinity.
        return static_cast<uint16_t>(sign | 0x7C00u | ((bits & 0x7FFFFFu) >> 13));
    }
    const double a = std::fabs(static_cast<double>(f));
    // Truncation turns everything from 65504 up to just below 65536 into the largest finite half;
    // only from 65536 on is it infinity.
    if (a >= 65536.0)
    {
        return sign | 0x7C00u;
    }
    if (a < std::ldexp(1.0, -14))
    {
        // Below 2^-14 a half is a plain multiple of 2^-24: 2^-15 gives 512, or 0x0200.
        return static_cast<uint16_t>(sign | static_cast<uint16_t>(std::floor(a / std::ldexp(1.0, -24))));
    }
    int exponent;
    const double mantissa = std::frexp(a, &exponent); // a = mantissa * 2^exponent, mantissa in [0.5, 1)
    // frexp's exponent is one above that of the 1.x form, and 15 is the half's bias. For 1.0 it
    // returns 0.5 and 1, so e is 15 and the result 0x3C00.
    const int e = exponent - 1 + 15;
    const uint16_t fraction = static_cast<uint16_t>(std::floor((mantissa * 2.0 - 1.0) * 1024.0));
    return static_cast<uint16_t>(sign | (e << 10) | fraction);
}
} // namespace

TEST(HalfFloat, KnownValues)
{
    struct Case
    {
        float value;
        uint16_t half;
    };

    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {0.1f, 0x2E66},
        {65504.0f, 0x7BFF},
        {65535.0f, 0x7BFF},
        {-65535.0f, 0xFBFF},
        {65536.0f, 0x7C00},
        {1e10f, 0x7C00},
        {-1e10f, 0xFC00},
        {1.0009765625f, 0x3C01},
        {1.00048828125f, 0x3C00},
        {1.0f + 0x1p-11f + 0x1p-12f, 0x3C00},
        {0x1p-14f, 0x0400},
        {0x1p-15f, 0x0200},
        {0x1p-24f, 0x0001},
        {1.75f * 0x1p-24f, 0x0001},
        {0x1p-25f, 0x0000},
        {-0.0f, 0x8000},
        {FromBits(1), 0x0000},
        {FromBits(0x80000001u), 0x8000},
        {inf, 0x7C00},
        {-inf, 0xFC00},
        {FromBits(0x7FC00000u), 0x7E00},
        {FromBits(0xFFC00000u), 0xFE00},
        {FromBits(0x7F800001u), 0x7C00},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hexfloat << c.value);
        EXPECT_EQ(GetHalfFloatTable().Convert(c.value), c.half);
        uint16_t slot = 0;
        GetHalfFloatTable().ConvertFloat(&c.value, &slot);
        EXPECT_EQ(slot, c.half);
    }
}

TEST(HalfFloat, MatchesReferenceOverEveryExponent)
{
    uint32_t state = 12345;
    for (uint32_t e = 0; e < 256; ++e)
    {
        for (int i = 0; i < 64; ++i)
        {
            state = state * 1664525u + 1013904223u;
            // Keeps the random sign and mantissa and puts in the exponent, so zero, subnormal,
            // infinite and NaN ranges (exponents 0 and 255) get tested as well.
            const uint32_t bits = (state & 0x807FFFFFu) | (e << 23);
            const float f = FromBits(bits);
            ASSERT_EQ(GetHalfFloatTable().Convert(f), ReferenceHalf(f)) << std::hex << bits;
        }
    }
}

TEST(HalfFloat, TablesBuiltOnFirstUseFromAnyThread)
{
    // A table of its own, since the shared one may already have been built by another test.
    HalfFloatTable table;
    EXPECT_FALSE(table.IsInitialized());
    uint16_t results[4] = {};
    std::thread threads[4];
    for (int i = 0; i < 4; ++i)
    {
        // Each thread writes its own slot, so the results need no lock; i is captured by value
        // because the loop goes on changing it.
        threads[i] = std::thread([&table, &results, i]() { results[i] = table.Convert(1.0f); });
    }
    for (std::thread& t : threads)
    {
        t.join();
    }
    EXPECT_TRUE(table.IsInitialized());
    for (uint16_t r : results)
    {
        EXPECT_EQ(r, 0x3C00);
    }

    const float values[3] = {1.0f, -2.0f, 0.1f};
    // The fourth slot is a guard: converting three values must leave it alone.
    uint16_t halves[4] = {0, 0, 0, 0xBEEF};
    table.ConvertArray(values, halves, 3);
    EXPECT_EQ(halves[2], 0x2E66);
    EXPECT_EQ(halves[3], 0xBEEF);
}

TEST(ColorSpace, ActiveColorSpaceFollowsSettingsAndDevice)
{
    // The setting outlives a test, so it is cleared at both ends to keep this test independent of
    // the order tests run in.
    ClearActiveColorSpaceSettings();
    EXPECT_EQ(GetActiveColorSpace(), kUninitializedColorSpace);
    // Asking for linear with false as the second argument falls back to gamma.
    SetActiveColorSpaceSettings(kLinearColorSpace, false);
    EXPECT_EQ(GetActiveColorSpace(), kGammaColorSpace);
    SetActiveColorSpaceSettings(kLinearColorSpace, true);
    EXPECT_EQ(GetActiveColorSpace(), kLinearColorSpace);
    SetActiveColorSpaceSettings(kGammaColorSpace, true);
    EXPECT_EQ(GetActiveColorSpace(), kGammaColorSpace);
    ClearActiveColorSpaceSettings();
}

// The rounding conversion of the image operations, beside the truncating one.
TEST(HalfFloat, RoundingConversion)
{
    struct Case
    {
        float value;
        uint16_t half;
    };

    // 65520 lies halfway between 65504 and 65536, hence the step to infinity. Negative values that
    // round to zero lose their sign, so -0x1p-26 gives 0x0000, while -0x1p-25 still rounds to
    // 0x8001.
    const Case cases[] = {
        {1.0f, 0x3C00},
        {65504.0f, 0x7BFF},
        {65520.0f, 0x7C00}, // rounds up to infinity
        {-65520.0f, 0xFC00},
        {65519.0f, 0x7BFF},
        {-0.0f, 0x0000},
        {0.0f, 0x0000},
        {0x1p-25f, 0x0001}, // a tie rounds away from zero
        {-0x1p-25f, 0x8001},
        {0x1p-26f, 0x0000},
        {-0x1p-26f, 0x0000},
        {0x1p-14f, 0x0400},
        {0x1.FFCp-15f, 0x0400}, // rounds up into the smallest normal
        {1.00048828125f, 0x3C01},
        {1.0f + 0x1p-11f - 0x1p-20f, 0x3C00},
        {1.999f, 0x3FFF},
        {1.9998f, 0x4000}, // a carry raises the exponent
        {FromBits(0x7F800001u), 0x7C00},
        {FromBits(0x7FC00000u), 0x7E00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
        {1e10f, 0x7C00},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hexfloat << c.value);
        EXPECT_EQ(FloatToHalf(c.value), c.half);
    }
    // The same inputs through the table show the difference: 65520 is cut to the largest finite
    // half and -0 keeps its sign.
    EXPECT_EQ(GetHalfFloatTable().Convert(65520.0f), 0x7BFF);
    EXPECT_EQ(GetHalfFloatTable().Convert(-0.0f), 0x8000);

    EXPECT_EQ(HalfToFloat(0x0001), 0x1p-24f);
    EXPECT_EQ(HalfToFloat(0xFC00), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
    // The largest negative subnormal: 1023 * 2^-24.
    EXPECT_EQ(HalfToFloat(0x83FF), -0x1.FF8p-15f);
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
    // The ten mantissa bits move up by 13, so the NaN's payload is carried over.
    EXPECT_EQ(std::bit_cast<uint32_t>(HalfToFloat(0x7E01)), 0x7FC02000u);
    for (uint32_t h = 0; h < 65536; ++h)
    {
        const bool nan = (h & 0x7C00) == 0x7C00 && (h & 0x3FF) != 0;
        // 0x8000 can't make the round trip because FloatToHalf drops the sign of zero. NaNs are
        // skipped too, but both infinities stay in. Every other half is exactly a float, so it
        // must come back unchanged.
        if (h == 0x8000 || nan)
        {
            continue;
        }
        ASSERT_EQ(FloatToHalf(HalfToFloat(uint16_t(h))), h) << std::hex << h;
    }
}
