/*
 * Packs floats, integers, quaternions and animation curves into bit streams, unpacks them and
 * compares the results within the precision the bit size allows. Several tests read or set the
 * packed fields directly, because the item count, bit size, range and byte layout are part of what
 * must stay stable. Codes lie in the stream from the lowest bit up and may cross byte borders.
 * Unpacking must return false when these fields contradict each other, and the last test compares
 * the decoders with a plain bit-by-bit reader.
 */
#include "Runtime/Core/Math/CompressedAnimationCurve.h"
#include "Runtime/Core/Math/PackedBitVector.h"
#include "Runtime/Core/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Packs the whole vector as one chunk. An empty vector is passed as zero chunks, so there is no
// chunk to read from its data pointer.
PackedFloatVector PackedFloatsOf(const std::vector<float>& values, int bits, bool adjust)
{
    PackedFloatVector packed;
    packed.PackFloats(values.data(), int(values.size()), int(values.size() * sizeof(float)), values.empty() ? 0 : 1,
                      bits, adjust);
    return packed;
}
} // namespace

// Checks the chosen bit size and byte count, then that each value comes back to within about one
// code step.
TEST(PackedFloatVector, StoresRangeStartAndBitSize)
{
    struct Case
    {
        const char* what;
        std::vector<float> values;
        int bits;
        bool adjust;
        int expectedBits;
        size_t expectedBytes;
    };

    // With adjust set, the bit size follows the base-2 logarithm of the range, so the step stays
    // near 2^-10 for a request of 10 bits: 4 / 2^12 and 0.5 / 2^9 are both 2^-10. The byte count
    // is rounded up: three 10-bit codes take 30 bits, or 4 bytes.
    const Case cases[] = {
        {"all equal", {2.5f, 2.5f, 2.5f}, 16, false, 0, 0},
        {"spanning 0..1 keeps the bits", {0.0f, 1.0f, 0.25f}, 10, true, 10, 4},
        {"spanning 0..4 gains 2", {0.0f, 4.0f}, 10, true, 12, 3},
        {"spanning 0..0.5 loses 1", {0.0f, 0.5f}, 10, true, 9, 3},
        {"a range far below 1 stops at 0 bits", {0.0f, 1e-6f}, 8, true, 0, 0},
        {"capped at 32", {0.0f, 1.0f}, 40, false, 32, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PackedFloatVector packed = PackedFloatsOf(c.values, c.bits, c.adjust);
        EXPECT_EQ(packed.m_NumItems, c.values.size());
        EXPECT_EQ(packed.m_BitSize, c.expectedBits);
        EXPECT_EQ(packed.m_Data.size(), c.expectedBytes);
        std::vector<float> out(c.values.size());
        // A chunk count of -1 asks for all items from the start item on.
        ASSERT_TRUE(packed.UnpackFloats(out.data(), 1, sizeof(float), 0, -1));
        const double step = packed.m_BitSize == 0 ? 0.0 : packed.m_Range / std::ldexp(1.0, packed.m_BitSize);
        for (size_t i = 0; i < out.size(); ++i)
        {
            // With 0 bits no codes exist and each item reads as m_Start, so 1e-6 in the fifth case
            // comes back as 0.
            EXPECT_NEAR(out[i], packed.m_BitSize == 0 ? packed.m_Start : c.values[i], step + 1e-7);
        }
    }
}

// Without items the minimum stays at +infinity and the maximum at -infinity, so the range is
// -infinity. The bit size keeps the requested 16 instead of dropping to 0 as it does for equal
// values.
TEST(PackedFloatVector, ZeroItemsKeepInfiniteBounds)
{
    PackedFloatVector packed = PackedFloatsOf({}, 16, false);
    EXPECT_EQ(packed.m_NumItems, 0u);
    EXPECT_EQ(packed.m_Range, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(packed.m_Start, std::numeric_limits<float>::infinity());
    EXPECT_EQ(packed.m_BitSize, 16);
    EXPECT_TRUE(packed.m_Data.empty());
}

// The top of the range must map to 2^32 - 1. A float can't hold that number and would round it to
// 2^32, which no longer fits a 32-bit code, so the scaling needs more precision.
TEST(PackedFloatVector, ThirtyTwoBitsUseTheWholeCodeRange)
{
    PackedFloatVector packed = PackedFloatsOf({0.0f, 1.0f}, 32, false);
    ASSERT_EQ(packed.m_Data.size(), 8u);
    const uint8_t expected[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(packed.m_Data[i], expected[i]) << i;
    }
    float out[2];
    ASSERT_TRUE(packed.UnpackFloats(out, 2, 8, 0, 1));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 1.0f);
}

TEST(PackedFloatVector, ReadsInterleavedChunksAndStartsAtAnItem)
{
    // Two floats of every 12-byte record: x and y, skipping z.
    const float records[] = {1, 2, 99, 3, 4, 99, 5, 6, 99};
    PackedFloatVector packed;
    // The arguments are two floats per chunk, a 12-byte stride and three chunks. The range 1 to 6
    // found below shows that the skipped 99s don't count.
    packed.PackFloats(records, 2, 12, 3, 16, false);
    ASSERT_EQ(packed.m_NumItems, 6u);
    EXPECT_EQ(packed.m_Start, 1.0f);
    EXPECT_EQ(packed.m_Range, 5.0f);
    float out[4] = {};
    // Starts at item 2 and reads two chunks of two, which are 3, 4, 5 and 6. One code step is 5 /
    // 65535, about 0.00008, so the 1e-4 tolerance holds.
    ASSERT_TRUE(packed.UnpackFloats(out, 2, 8, 2, 2));
    EXPECT_NEAR(out[0], 3.0f, 1e-4);
    EXPECT_NEAR(out[1], 4.0f, 1e-4);
    EXPECT_NEAR(out[3], 6.0f, 1e-4);
    // Items 4 to 7 are requested but only six exist, so the call must fail rather than return a
    // part.
    EXPECT_FALSE(packed.UnpackFloats(out, 2, 8, 4, 2)) << "past the stored items";
}

// The bit size is the smallest that holds the largest value: 255 needs 8 bits and 256 needs 9.
TEST(PackedIntVector, BitSizesAndStreamLayout)
{
    struct Case
    {
        uint32_t largest;
        int bits;
    };

    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{3, 2}, Case{255, 8}, Case{256, 9}})
    {
        const uint32_t values[] = {0, c.largest, c.largest / 2};
        PackedIntVector packed;
        packed.PackInts(values, 3);
        EXPECT_EQ(packed.m_BitSize, c.bits) << c.largest;
        // Filled with 9 so that the case with 0 bits, which has no data to decode, must still
        // write its zeros.
        uint32_t out[3] = {9, 9, 9};
        ASSERT_TRUE(packed.UnpackInts(out));
        EXPECT_EQ(out[1], c.largest);
        EXPECT_EQ(out[2], c.largest / 2);
    }

    // 3-bit values: the third takes bits 6 and 7 of byte 0 and bit 0 of byte 1.
    const uint16_t threeBit[] = {4, 0, 5};
    PackedIntVector packed;
    packed.PackInts(threeBit, 3);
    ASSERT_EQ(packed.m_BitSize, 3);
    ASSERT_EQ(packed.m_Data.size(), 2u);
    // The 4 sets bit 2 (0x04). The 5 is binary 101: its low two bits, 01, set bit 6 (0x40), and
    // its high bit moves to bit 0 of the next byte.
    EXPECT_EQ(packed.m_Data[0], 0x44);
    EXPECT_EQ(packed.m_Data[1], 0x01);
}

// Each record is made inconsistent in one field. Unpacking must compare the stored sizes before it
// reads, because these fields alone decide how far it goes.
TEST(PackedBitVector, InconsistentRecordsAreRefused)
{
    PackedIntVector ints;
    const uint32_t values[] = {5, 6, 7};
    ints.PackInts(values, 3);
    uint32_t out[64] = {};

    PackedIntVector tooWide = ints;
    // A code has at most 32 bits.
    tooWide.m_BitSize = 40;
    EXPECT_FALSE(tooWide.UnpackInts(out));

    PackedIntVector tooShort = ints;
    // Twenty 3-bit items need 8 bytes, but the three packed values left only 2.
    tooShort.m_NumItems = 20;
    EXPECT_FALSE(tooShort.UnpackInts(out));

    PackedFloatVector floats = PackedFloatsOf({0.0f, 1.0f, 2.0f}, 16, false);
    // Three 16-bit codes need 6 bytes.
    floats.m_Data.resize_uninitialized(5);
    float floatOut[3];
    EXPECT_FALSE(floats.UnpackFloats(floatOut, 1, 4, 0, -1));

    PackedQuatVector quats;
    quats.m_NumItems = 2;
    // Each quaternion takes 4 bytes, so two need 8.
    quats.m_Data.resize_initialized(7, 0);
    Quaternionf quatOut[2];
    EXPECT_FALSE(quats.UnpackQuats(quatOut));
}

// The component of largest magnitude is dropped and rebuilt from the other three. The low two bits
// of a record hold its index and bit 2 its sign.
TEST(PackedQuatVector, RoundTripsSignsTiesAndOverlongComponents)
{
    const float half = 0.5f;
    const Quaternionf inputs[] = {
        Quaternionf(0.1f, -0.9f, 0.3f, 0.2f), // largest negative
        Quaternionf(half, half, half, half),  // all equal: x is dropped
        Quaternionf(0.0f, 0.0f, 0.0f, -1.0f),
    };
    PackedQuatVector packed;
    packed.PackQuats(inputs, 3);
    ASSERT_EQ(packed.m_Data.size(), 12u);
    EXPECT_EQ(packed.m_Data[0] & 7, 1 | 4) << "y dropped, negative";
    EXPECT_EQ(packed.m_Data[4] & 7, 0) << "ties keep x";

    Quaternionf out[3];
    ASSERT_TRUE(packed.UnpackQuats(out));
    for (int i = 0; i < 3; ++i)
    {
        // Packing normalizes, so the inputs are divided by their length before the comparison; the
        // first has a squared length of 0.95.
        const float norm = std::sqrt(inputs[i].x * inputs[i].x + inputs[i].y * inputs[i].y + inputs[i].z * inputs[i].z +
                                     inputs[i].w * inputs[i].w);
        EXPECT_NEAR(out[i].x, inputs[i].x / norm, 0.01f) << i;
        EXPECT_NEAR(out[i].y, inputs[i].y / norm, 0.01f) << i;
        EXPECT_NEAR(out[i].z, inputs[i].z / norm, 0.01f) << i;
        EXPECT_NEAR(out[i].w, inputs[i].w / norm, 0.01f) << i;
    }

    // Every stored component at its largest code: their squares pass 1, the dropped one is 0.
    PackedQuatVector overlong;
    overlong.m_NumItems = 1;
    overlong.m_Data.resize_initialized(4, 0xFF);
    overlong.m_Data[0] = 0xF8; // flags 0: x dropped, positive
    Quaternionf q;
    // The largest code stands for about 1, so the three squares sum to about 3 and the rebuilt
    // component would be the root of 1 - 3. That must be clamped to 0, or the result is NaN.
    ASSERT_TRUE(overlong.UnpackQuats(&q));
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_FALSE(std::isnan(q.x));
    EXPECT_NEAR(q.y, 1.0f, 1e-6);
}

// Compresses a curve with equal in and out slopes, then one where they differ, and checks keys,
// slopes and the wrap mode after decompression.
TEST(CompressedAnimationCurve, RoundTripsKeysAndSlopes)
{
    AnimationCurveQuaternion curve;
    AnimationCurveQuaternion::Keyframe keys[3];
    keys[0].time = -0.5f;
    keys[1].time = 0.25f;
    keys[2].time = 1.0f;
    for (int i = 0; i < 3; ++i)
    {
        keys[i].value = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        keys[i].inSlope = Quaternionf(0.1f * float(i), 0.0f, -0.2f, 0.0f);
        keys[i].outSlope = keys[i].inSlope;
    }
    curve.Assign(keys, 3);
    curve.SetPreInfinity(kCurveWrapRepeat);

    CompressedAnimationCurve compressed;
    compressed.CompressQuaternionCurve(curve);
    // Three keys with four slope components each give 12 items.
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 12u) << "equal slopes store the in-slopes only";

    AnimationCurveQuaternion back;
    ASSERT_TRUE(compressed.DecompressQuaternionCurve(back));
    ASSERT_EQ(back.GetKeyCount(), 3);
    // Every time is shifted by the same 0.5, so the distances between keys are kept.
    EXPECT_FLOAT_EQ(back.GetKey(0).time, 0.0f) << "the negative start moves to 0";
    EXPECT_FLOAT_EQ(back.GetKey(1).time, 0.75f);
    EXPECT_FLOAT_EQ(back.GetKey(2).time, 1.5f);
    EXPECT_EQ(back.GetPreInfinity(), kCurveWrapRepeat);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(back.GetKey(i).inSlope.x, keys[i].inSlope.x, 0.01f);
        EXPECT_EQ(back.GetKey(i).outSlope.x, back.GetKey(i).inSlope.x);
        EXPECT_NEAR(back.GetKey(i).value.w, 1.0f, 0.01f);
    }

    // One differing component in one key is enough to store out-slopes for all keys: 12 + 12 = 24
    // items. Reusing the compressed object also shows that the old slopes are replaced, not
    // appended to.
    keys[1].outSlope.y = 0.5f;
    curve.Assign(keys, 3);
    compressed.CompressQuaternionCurve(curve);
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 24u);
    ASSERT_TRUE(compressed.DecompressQuaternionCurve(back));
    EXPECT_NEAR(back.GetKey(1).outSlope.y, 0.5f, 0.02f);

    compressed.m_Values.m_NumItems = 2;
    EXPECT_FALSE(compressed.DecompressQuaternionCurve(back)) << "key counts disagree";
}

// The bulk decoders against a bit-by-bit reference, over every bit size, chunk widths 1 to 5,
// start items and data short enough that only the byte-wise tail runs.
TEST(PackedBitVector, BulkDecodingMatchesBitByBitReading)
{
    uint32_t seed = 7;
    auto next = [&seed]()
    {
        // The bytes are later taken from the top of the state, because the low bits of such a
        // generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    // Reads one bit per step: position >> 3 selects the byte and position & 7 the bit in it. The
    // first bit read becomes the lowest bit of the code.
    auto reference = [](const dynamic_array<uint8_t>& data, uint64_t position, int bits)
    {
        uint32_t code = 0;
        for (int b = 0; b < bits; ++b, ++position)
        {
            code |= uint32_t((data[size_t(position >> 3)] >> (position & 7)) & 1u) << b;
        }
        return code;
    };
    for (int bits = 0; bits <= 32; ++bits)
    {
        for (uint32_t items : {3u, 60u})
        {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << items << " items");
            PackedIntVector ints;
            ints.m_NumItems = items;
            // The fields are set by hand because PackInts derives the bit size from the values,
            // while this loop needs each size from 0 to 32.
            ints.m_BitSize = uint8_t(bits);
            // The array has exactly the bytes needed, with no padding for wide reads. Three 5-bit
            // items give 15 bits in 2 bytes, and the unused last bit is random too, so it must be
            // ignored.
            ints.m_Data.resize_initialized((size_t(items) * size_t(bits) + 7) / 8, 0);
            for (uint8_t& byte : ints.m_Data)
            {
                byte = uint8_t(next() >> 24);
            }
            std::vector<uint32_t> decoded(items);
            ASSERT_TRUE(ints.UnpackInts(decoded.data()));
            for (uint32_t i = 0; i < items; ++i)
            {
                ASSERT_EQ(decoded[i], reference(ints.m_Data, uint64_t(i) * uint64_t(bits), bits)) << "item " << i;
            }

            PackedFloatVector floats;
            floats.m_NumItems = items;
            floats.m_BitSize = uint8_t(bits);
            floats.m_Data = ints.m_Data;
            floats.m_Start = -2.0f;
            floats.m_Range = 5.0f;
            // Shifting a 32-bit value by 32 is undefined, so that size has its own constant. With
            // 0 bits each code is 0 and the step has no effect. With 2 bits the step is 5 / 3, and
            // code 3 gives 5 - 2 = 3.
            const double step = bits > 0 ? 5.0 / double(bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u) : 5.0;
            for (int chunk = 1; chunk <= 5; ++chunk)
            {
                // Starting at item 1 puts the first code off a byte border for most bit sizes.
                // With 3 items and a chunk width of 4 or 5 there are no chunks at all, and the
                // call must still succeed.
                const int startItem = int(items) > chunk ? 1 : 0;
                const int chunks = (int(items) - startItem) / chunk;
                const int stride = (chunk + 1) * int(sizeof(float));
                // Each chunk is followed by one spare float. The filler 123 lies outside the
                // decoded range of -2 to 3, so a write into the gap can't go unnoticed.
                std::vector<float> out(size_t(chunks) * size_t(chunk + 1), 123.0f);
                ASSERT_TRUE(floats.UnpackFloats(out.data(), chunk, stride, startItem, chunks));
                for (int c = 0; c < chunks; ++c)
                {
                    for (int i = 0; i < chunk; ++i)
                    {
                        const uint64_t item = uint64_t(startItem) + uint64_t(c) * uint64_t(chunk) + uint64_t(i);
                        const uint32_t code = reference(floats.m_Data, item * uint64_t(bits), bits);
                        // Equality is exact: the decoder must compute in double and round to float
                        // once, as this expression does, or end up with the same bits.
                        ASSERT_EQ(out[size_t(c) * size_t(chunk + 1) + size_t(i)], float(step * double(code) - 2.0))
                            << "chunk width " << chunk << ", item " << item;
                    }
                    ASSERT_EQ(out[size_t(c) * size_t(chunk + 1) + size_t(chunk)], 123.0f) << "the stride gap";
                }
            }
        }
    }
}
