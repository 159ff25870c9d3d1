// The state packer's plain and delta forms: what each value costs, what the new state keeps, and
// how a short stream falls back to the previous values.
#include "Runtime/Network/Kit/NetBitStream.h"
#include "Runtime/Network/StatePacker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

using VorlaNet::NetBitStream;

namespace
{
std::vector<uint8_t> FloatState(std::initializer_list<float> values)
{
    std::vector<uint8_t> state;
    for (float v : values)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&v);
        state.insert(state.end(), bytes, bytes + 4);
    }
    return state;
}

float FloatAt(const std::vector<uint8_t>& state, size_t index)
{
    float v = 0.0f;
    std::memcpy(&v, state.data() + index * 4, 4);
    return v;
}
} // namespace

TEST(StatePacker, AFloatWithinTheThresholdCostsOneBitAndKeepsThePreviousValue)
{
    std::vector<uint8_t> base = FloatState({1.000005f});
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        NetBitStream stream;
        std::vector<uint8_t> next;
        float value = 1.0f;
        {
            StatePacker packer(stream, &next, base.data(), int32_t(base.size()), false);
            packer.SerializeFloat(value, 0.00001f);
            EXPECT_FALSE(packer.HasChanged());
        }
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u);
        EXPECT_EQ(stream.GetData()[0] & 0x80, 0);
        EXPECT_EQ(value, 1.0f) << "the caller's value is left alone";
        ASSERT_EQ(next.size(), 4u);
        EXPECT_EQ(FloatAt(next, 0), 1.000005f) << "the base drifts only once the change is sent";
        base.swap(next);
    }
    // A drift past the threshold in total is sent.
    NetBitStream stream;
    std::vector<uint8_t> next;
    {
        StatePacker packer(stream, &next, base.data(), int32_t(base.size()), false);
        float value = 0.99999f;
        packer.SerializeFloat(value, 0.00001f);
        EXPECT_TRUE(packer.HasChanged());
    }
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 33u);
    EXPECT_EQ(FloatAt(next, 0), 0.99999f);
}

TEST(StatePacker, CostsAgainstAnEmptyBase)
{
    struct Case
    {
        const char* what;
        float value;
        uint32_t bits;
        bool changed;
    };

    const Case cases[] = {
        {"zero", 0.0f, 1, false},
        {"one", 1.0f, 33, true},
        {"tiny", 1e-30f, 1, false},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 33, true},
        {"infinity", std::numeric_limits<float>::infinity(), 33, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NetBitStream stream;
        std::vector<uint8_t> next;
        {
            StatePacker packer(stream, &next, nullptr, 0, false);
            float value = c.value;
            packer.SerializeFloat(value, 0.00001f);
            EXPECT_EQ(packer.HasChanged(), c.changed);
        }
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits);
        EXPECT_EQ(next.size(), 4u);
    }
}

TEST(StatePacker, ABoolIsOneBitInBothModes)
{
    {
        NetBitStream stream;
        StatePacker plain(stream, false);
        bool value = true;
        plain.SerializeBool(value);
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u);
        EXPECT_TRUE(plain.HasChanged()) << "every plain write counts as a change";
    }
    std::vector<uint8_t> base;
    {
        NetBitStream stream;
        StatePacker first(stream, &base, nullptr, 0, false);
        bool value = true;
        first.SerializeBool(value);
        EXPECT_TRUE(first.HasChanged());
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u);
    }
    NetBitStream stream;
    std::vector<uint8_t> next;
    {
        StatePacker again(stream, &next, base.data(), int32_t(base.size()), false);
        bool value = true;
        again.SerializeBool(value);
        EXPECT_FALSE(again.HasChanged());
    }
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u);
    EXPECT_EQ(next, (std::vector<uint8_t>{1}));
}

TEST(StatePacker, DeltaReadsRoundTripAndAShortStreamFallsBack)
{
    // Previous state: float 2, int 7, view, bool true, vector (1, 2, 3).
    std::vector<uint8_t> base;
    {
        NetBitStream ignored;
        StatePacker writer(ignored, &base, nullptr, 0, false);
        float f = 2.0f;
        int32_t i = 7;
        NetworkViewID view = NetworkViewID::Allocated(5);
        bool b = true;
        Vector3f v(1.0f, 2.0f, 3.0f);
        writer.SerializeFloat(f, 0.0f);
        writer.SerializeInt(i);
        writer.SerializeViewID(view);
        writer.SerializeBool(b);
        writer.SerializeVector3(v, 0.0f);
    }
    ASSERT_EQ(base.size(), 4u + 4 + 12 + 1 + 12);

    // The sender changes the float and the vector's y only.
    NetBitStream stream;
    {
        std::vector<uint8_t> next;
        StatePacker writer(stream, &next, base.data(), int32_t(base.size()), false);
        float f = 2.5f;
        int32_t i = 7;
        NetworkViewID view = NetworkViewID::Allocated(5);
        bool b = true;
        Vector3f v(1.0f, 9.0f, 3.0f);
        writer.SerializeFloat(f, 0.0f);
        writer.SerializeInt(i);
        writer.SerializeViewID(view);
        writer.SerializeBool(b);
        writer.SerializeVector3(v, 0.0f);
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 33u + 1 + 1 + 1 + 1 + 33 + 1);
    }

    const auto readAll = [&](NetBitStream& in, std::vector<uint8_t>& next, bool& ok)
    {
        StatePacker reader(in, &next, base.data(), int32_t(base.size()), true);
        float f = -1.0f;
        int32_t i = -1;
        NetworkViewID view;
        bool b = false;
        Vector3f v;
        reader.SerializeFloat(f, 0.0f);
        reader.SerializeInt(i);
        reader.SerializeViewID(view);
        reader.SerializeBool(b);
        reader.SerializeVector3(v, 0.0f);
        ok = reader.IsOk();
        return std::make_tuple(f, i, view, b, v);
    };

    {
        NetBitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
        std::vector<uint8_t> next;
        bool ok = false;
        const auto [f, i, view, b, v] = readAll(in, next, ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(f, 2.5f);
        EXPECT_EQ(i, 7);
        EXPECT_EQ(view, NetworkViewID::Allocated(5));
        EXPECT_TRUE(b);
        EXPECT_EQ(v.y, 9.0f);
        EXPECT_EQ(next.size(), base.size());
    }
    {
        // Only the float arrives: every later value is the previous one, and the flag says so.
        NetBitStream in;
        in.WriteBits(stream.GetData(), 33, false);
        std::vector<uint8_t> next;
        bool ok = true;
        const auto [f, i, view, b, v] = readAll(in, next, ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(f, 2.5f);
        EXPECT_EQ(i, 7);
        EXPECT_EQ(view, NetworkViewID::Allocated(5));
        EXPECT_TRUE(b);
        EXPECT_EQ(v.x, 1.0f);
        EXPECT_EQ(v.y, 2.0f);
        EXPECT_EQ(v.z, 3.0f);
    }
}

TEST(StatePacker, TheNewStateFollowsItsContentAndGrowsPastTheBase)
{
    const std::vector<uint8_t> base = FloatState({5.0f});
    std::vector<uint8_t> next = {0xEE};
    NetBitStream stream;
    {
        StatePacker packer(stream, &next, base.data(), int32_t(base.size()), false);
        for (float value : {5.0f, 6.0f, 7.0f})
        {
            packer.SerializeFloat(value, 0.0f);
        }
        int32_t i = 9;
        packer.SerializeInt(i);
    }
    ASSERT_EQ(next.size(), 1u + 3 * 4 + 4);
    EXPECT_EQ(next[0], 0xEE);
    std::vector<uint8_t> floats(next.begin() + 1, next.begin() + 13);
    EXPECT_EQ(FloatAt(floats, 0), 5.0f);
    EXPECT_EQ(FloatAt(floats, 1), 6.0f);
    EXPECT_EQ(FloatAt(floats, 2), 7.0f);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u + 33 + 33 + 33);
}

TEST(StatePacker, PlainKindsAndByteBlocks)
{
    NetBitStream stream;
    {
        StatePacker writer(stream, false);
        uint8_t byte = 0xAB;
        int32_t i = -2;
        Quaternionf q;
        q.x = 0.25f;
        q.w = 1.0f;
        uint8_t block[3] = {'a', 'b', 'c'};
        int32_t length = 3;
        writer.SerializeByte(byte);
        writer.SerializeInt(i);
        writer.SerializeQuaternion(q, 0.0001f);
        writer.SerializeBytes(block, length);
        EXPECT_TRUE(writer.HasChanged());
    }
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 8u + 32 + 128 + 24) << "a plain block is its bytes, without length";
    EXPECT_EQ(std::memcmp(stream.GetData() + 21, "abc", 3), 0);

    NetBitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
    StatePacker reader(in, true);
    uint8_t byte = 0;
    int32_t i = 0;
    Quaternionf q;
    uint8_t block[3] = {};
    int32_t length = 3;
    reader.SerializeByte(byte);
    reader.SerializeInt(i);
    reader.SerializeQuaternion(q, 0.0001f);
    reader.SerializeBytes(block, length);
    EXPECT_TRUE(reader.IsOk());
    EXPECT_EQ(byte, 0xAB);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(q.x, 0.25f);
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(std::memcmp(block, "abc", 3), 0);

    int32_t more = 4;
    uint8_t past[4] = {};
    reader.SerializeBytes(past, more);
    EXPECT_FALSE(reader.IsOk());
}

TEST(StatePacker, DeltaBlocksCompareAsText)
{
    std::vector<uint8_t> base;
    {
        NetBitStream ignored;
        StatePacker writer(ignored, &base, nullptr, 0, false);
        uint8_t text[4] = {'h', 'i', 0, 'x'};
        int32_t length = 4;
        writer.SerializeBytes(text, length);
    }
    ASSERT_EQ(base.size(), 8u);
    NetBitStream stream;
    std::vector<uint8_t> next;
    StatePacker writer(stream, &next, base.data(), int32_t(base.size()), false);
    uint8_t same[4] = {'h', 'i', 0, 'y'};
    int32_t length = 4;
    writer.SerializeBytes(same, length);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u) << "bytes after the terminator do not count";
    EXPECT_FALSE(writer.HasChanged());
    uint8_t other[2] = {'h', 'o'};
    int32_t otherLength = 2;
    writer.SerializeBytes(other, otherLength);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u + 1 + 16);
    EXPECT_TRUE(writer.HasChanged());
}
