// The bit stream's bit order, its network-order numbers, its string coding and its reads at the end.
#include "Runtime/Network/Kit/NetBitStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using VorlaNet::NetBitStream;

namespace
{
// Copies the used bytes into a vector, so they can be compared with an expected list in one check.
std::vector<uint8_t> BytesOf(const NetBitStream& stream)
{
    return std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().end());
}
} // namespace

// Pins the exact bytes, since a round trip alone would also pass if writer and reader shared the
// same wrong order.
TEST(NetBitStream, WritesFieldsInWireOrder)
{
    struct Case
    {
        const char* what;
        void (*write)(NetBitStream&);
        std::vector<uint8_t> bytes;
        // Checked apart from the bytes, which round up: 11 bits and 16 bits both fill two bytes.
        uint32_t bits;
    };

    const Case cases[] = {
        {"int32 in network order", [](NetBitStream& s) { s.WriteInt32(0x01020304); }, {0x01, 0x02, 0x03, 0x04}, 32},
        {"float 1.0", [](NetBitStream& s) { s.WriteFloat(1.0f); }, {0x3F, 0x80, 0x00, 0x00}, 32},
        {"uint16 and uint64",
         [](NetBitStream& s)
         {
             s.WriteUInt16(0x0A0B);
             s.WriteUInt64(0x0102030405060708ull);
         },
         {0x0A, 0x0B, 1, 2, 3, 4, 5, 6, 7, 8},
         80},
        // A 10-bit field: the low byte's 8 bits, then the high byte's low 2 bits.
        {"partial field after a bit",
         [](NetBitStream& s)
         {
             // One set bit, then 8 and 2 more, make eleven ones: 11111111 11100000, or FF E0 with
             // the last five bits zero.
             s.WriteBit(true);
             const uint16_t value = 0x3FF;
             s.WriteBits(reinterpret_cast<const uint8_t*>(&value), 10);
         },
         {0xFF, 0xE0},
         11},
        {"unaligned byte",
         [](NetBitStream& s)
         {
             // The zero bit pushes the byte along by one: 01111111 10000000, or 7F 80.
             s.WriteBit(false);
             s.WriteByte(0xFF);
         },
         {0x7F, 0x80},
         9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NetBitStream stream;
        c.write(stream);
        EXPECT_EQ(BytesOf(stream), c.bytes);
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits);
    }
}

// The leading bit leaves each later field off a byte boundary. The total is 1 + 32 + 32 + 64 + 21
// = 150 bits, held in 19 bytes.
TEST(NetBitStream, ReadsBackWhatWasWrittenAcrossByteBoundaries)
{
    NetBitStream stream;
    stream.WriteBit(true);
    stream.WriteInt32(-123456);
    stream.WriteFloat(-2.5f);
    stream.WriteUInt64(0xFEDCBA9876543210ull);
    // The value needs exactly 21 bits: the whole bytes DE and BC, then the low five bits of 1A.
    const uint32_t value = 0x1ABCDE;
    stream.WriteBits(reinterpret_cast<const uint8_t*>(&value), 21);

    NetBitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
    bool bit = false;
    int32_t i = 0;
    float f = 0.0f;
    uint64_t u = 0;
    // Starts at zero because the 21-bit read does not cover all 32 bits, yet the whole value is
    // compared.
    uint32_t partial = 0;
    ASSERT_TRUE(in.ReadBit(bit));
    ASSERT_TRUE(in.ReadInt32(i));
    ASSERT_TRUE(in.ReadFloat(f));
    ASSERT_TRUE(in.ReadUInt64(u));
    ASSERT_TRUE(in.ReadBits(reinterpret_cast<uint8_t*>(&partial), 21));
    EXPECT_TRUE(bit);
    EXPECT_EQ(i, -123456);
    EXPECT_EQ(f, -2.5f);
    EXPECT_EQ(u, 0xFEDCBA9876543210ull);
    EXPECT_EQ(partial, value);
}

TEST(NetBitStream, ReadsPastTheEndFailAndKeepTheOutput)
{
    const uint8_t three[] = {1, 2, 3};
    NetBitStream in(three, sizeof(three));
    uint32_t value = 77;
    // Four bytes are asked for and three are there; the 77 would show a partial write.
    EXPECT_FALSE(in.ReadUInt32(value));
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(in.GetReadOffset(), 0u) << "a failed read does not move";
    // The stream holds 24 bits, so skipping 25 must fail without moving; otherwise the skip of
    // exactly 24 on the next line could not succeed. After it the reader stands at the end, where
    // even one bit is too many.
    EXPECT_FALSE(in.IgnoreBits(25));
    EXPECT_TRUE(in.IgnoreBits(24));
    bool bit = true;
    EXPECT_FALSE(in.ReadBit(bit));
    uint8_t byte = 0;
    EXPECT_FALSE(in.ReadByte(byte));
}

TEST(NetBitStream, StringCodingTakesAtMostTheDecodeBuffer)
{
    // The buffer size includes the terminator, so the longest string is one character shorter.
    const std::string longest(NetBitStream::kStringBufferSize - 1, 'x');
    NetBitStream stream;
    ASSERT_TRUE(stream.WriteString(longest));
    // On the wire a string is a two-byte length and its characters, with no terminator.
    EXPECT_EQ(stream.GetNumberOfBytesUsed(), 2 + longest.size());
    std::vector<char> buffer(NetBitStream::kStringBufferSize);
    ASSERT_TRUE(stream.ReadString(buffer.data()));
    EXPECT_EQ(std::string(buffer.data()), longest);

    NetBitStream refused;
    EXPECT_FALSE(refused.WriteString(std::string(NetBitStream::kStringBufferSize, 'y')));
    // A refused string must leave no length prefix behind, or a reader would take the next field
    // for its characters.
    EXPECT_EQ(refused.GetNumberOfBitsUsed(), 0u);

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };

    // A length of 4096 with its bytes present, and lengths that run past the stream.
    std::vector<uint8_t> tooLong = {0x10, 0x00};
    // 0x1000 is 4096 in network order. With all 4096 characters present, the refusal can only come
    // from the buffer limit, not from the end of the stream.
    tooLong.resize(2 + 4096, 'z');
    // The second case promises 5 characters and holds 2; the third ends inside the length itself.
    const Case cases[] = {
        {"length beyond the buffer", tooLong},
        {"length past the end", {0x00, 0x05, 'a', 'b'}},
        {"half a length", {0x00}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NetBitStream in(c.bytes.data(), c.bytes.size());
        // A marker unlike the 'x' left by the earlier read, so a failed read that touches the
        // buffer is noticed.
        buffer[0] = 'K';
        EXPECT_FALSE(in.ReadString(buffer.data()));
        // The length prefix counts as unread again after a failure, so the offset is back at the
        // start.
        EXPECT_EQ(in.GetReadOffset(), 0u);
        EXPECT_EQ(buffer[0], 'K');
    }
}
