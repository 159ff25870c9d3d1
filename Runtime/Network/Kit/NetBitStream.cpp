/*
 * Packs and unpacks bits in one byte vector with separate write and read positions, both counted
 * in bits. The number, byte and string methods funnel into WriteBits and ReadBits, which copy
 * whole bytes when the position is aligned and otherwise go bit by bit. Numbers are put in network
 * order first, so their bytes in memory are already the wire bytes. Readers check the remaining
 * length before they store anything, and the read position never passes the write position.
 */
#include "Runtime/Network/Kit/NetBitStream.h"

#include <bit>
#include <cstring>

namespace VorlaNet
{
namespace
{
// Reverses the bytes on a little-endian machine: 0x1234 gives 0x34 after the first round and
// 0x3412 after the second, which lies in memory as 12 34. The swap is its own inverse, so the
// readers use it too.
template <class T>
T ToNetworkOrder(T value)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        T swapped = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
        {
            swapped = T(swapped << 8) | T(value & 0xFF);
            value = T(value >> 8);
        }
        return swapped;
    }
    return value;
}
} // namespace

NetBitStream::NetBitStream(const uint8_t* data, size_t byteCount)
{
    SetData(data, byteCount);
}

void NetBitStream::Reset()
{
    m_Bytes.clear();
    m_WriteBit = 0;
    m_ReadBit = 0;
}

void NetBitStream::SetData(const uint8_t* data, size_t byteCount)
{
    m_Bytes.assign(data, data + byteCount);
    // Each bit of the last byte counts as written: a 9-bit message that arrives as two bytes has
    // 16 readable bits, the last seven being padding.
    m_WriteBit = uint32_t(byteCount * 8);
    m_ReadBit = 0;
}

void NetBitStream::WriteBits(const uint8_t* input, uint32_t bitCount, bool rightAligned)
{
    const uint32_t wholeBytes = bitCount / 8;
    // On a byte boundary the vector holds exactly m_WriteBit / 8 bytes, so appending puts the
    // input at the write position.
    if (m_WriteBit % 8 == 0)
    {
        m_Bytes.insert(m_Bytes.end(), input, input + wholeBytes);
        m_WriteBit += wholeBytes * 8;
    }
    else
    {
        for (uint32_t i = 0; i < wholeBytes; ++i)
        {
            for (int b = 7; b >= 0; --b)
            {
                WriteBit(((input[i] >> b) & 1u) != 0);
            }
        }
    }
    const uint32_t rest = bitCount % 8;
    // For 11 bits, one whole byte is followed by 3 bits: bits 2, 1, 0 of the next input byte when
    // right-aligned, otherwise bits 7, 6, 5. With no rest the loop does not run and
    // input[wholeBytes] is not touched.
    const int top = rightAligned ? int(rest) - 1 : 7;
    for (int b = top; b > top - int(rest); --b)
    {
        WriteBit(((input[wholeBytes] >> b) & 1u) != 0);
    }
}

void NetBitStream::WriteBytes(const uint8_t* bytes, size_t count)
{
    if (count != 0)
    {
        WriteBits(bytes, uint32_t(count * 8));
    }
}

void NetBitStream::WriteUInt16(uint16_t value)
{
    const uint16_t wire = ToNetworkOrder(value);
    WriteBits(reinterpret_cast<const uint8_t*>(&wire), 16);
}

void NetBitStream::WriteUInt32(uint32_t value)
{
    const uint32_t wire = ToNetworkOrder(value);
    WriteBits(reinterpret_cast<const uint8_t*>(&wire), 32);
}

void NetBitStream::WriteUInt64(uint64_t value)
{
    const uint64_t wire = ToNetworkOrder(value);
    WriteBits(reinterpret_cast<const uint8_t*>(&wire), 64);
}

void NetBitStream::WriteFloat(float value)
{
    WriteUInt32(std::bit_cast<uint32_t>(value));
}

bool NetBitStream::WriteString(std::string_view text)
{
    // The check comes before the length is written, so a refusal leaves the stream as it was. The
    // longest accepted text is 4095 bytes.
    if (text.size() >= kStringBufferSize)
    {
        return false;
    }
    WriteUInt16(uint16_t(text.size()));
    WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return true;
}

bool NetBitStream::ReadBit(bool& bit)
{
    if (m_ReadBit >= m_WriteBit)
    {
        return false;
    }
    // Bit 0 of the stream is the top bit of byte 0; position 10 is byte 1 shifted right by 5.
    bit = ((m_Bytes[m_ReadBit / 8] >> (7 - m_ReadBit % 8)) & 1u) != 0;
    ++m_ReadBit;
    return true;
}

bool NetBitStream::ReadBits(uint8_t* output, uint32_t bitCount, bool rightAligned)
{
    // Checking the full count here is what lets the loops below ignore ReadBit's result.
    if (bitCount > GetNumberOfUnreadBits())
    {
        return false;
    }
    const uint32_t wholeBytes = bitCount / 8;
    if (m_ReadBit % 8 == 0)
    {
        std::memcpy(output, m_Bytes.data() + m_ReadBit / 8, wholeBytes);
        m_ReadBit += wholeBytes * 8;
    }
    else
    {
        for (uint32_t i = 0; i < wholeBytes; ++i)
        {
            uint8_t byte = 0;
            for (int b = 0; b < 8; ++b)
            {
                bool bit = false;
                ReadBit(bit);
                byte = uint8_t((byte << 1) | (bit ? 1 : 0));
            }
            output[i] = byte;
        }
    }
    const uint32_t rest = bitCount % 8;
    if (rest != 0)
    {
        uint8_t byte = 0;
        for (uint32_t b = 0; b < rest; ++b)
        {
            bool bit = false;
            ReadBit(bit);
            byte = uint8_t((byte << 1) | (bit ? 1 : 0));
        }
        // Three bits 101 are gathered as 0x05; left-aligned they become 0xA0, the form WriteBits
        // takes with rightAligned false.
        output[wholeBytes] = rightAligned ? byte : uint8_t(byte << (8 - rest));
    }
    return true;
}

bool NetBitStream::ReadBytes(uint8_t* bytes, size_t count)
{
    // Comparing in bytes bounds the count before it is multiplied by 8 and narrowed to 32 bits.
    if (count > GetNumberOfUnreadBits() / 8)
    {
        return false;
    }
    return count == 0 || ReadBits(bytes, uint32_t(count * 8));
}

bool NetBitStream::ReadUInt16(uint16_t& value)
{
    uint16_t wire = 0;
    if (!ReadBits(reinterpret_cast<uint8_t*>(&wire), 16))
    {
        return false;
    }
    value = ToNetworkOrder(wire);
    return true;
}

bool NetBitStream::ReadUInt32(uint32_t& value)
{
    uint32_t wire = 0;
    if (!ReadBits(reinterpret_cast<uint8_t*>(&wire), 32))
    {
        return false;
    }
    value = ToNetworkOrder(wire);
    return true;
}

bool NetBitStream::ReadUInt64(uint64_t& value)
{
    uint64_t wire = 0;
    if (!ReadBits(reinterpret_cast<uint8_t*>(&wire), 64))
    {
        return false;
    }
    value = ToNetworkOrder(wire);
    return true;
}

bool NetBitStream::ReadInt32(int32_t& value)
{
    uint32_t raw = 0;
    if (!ReadUInt32(raw))
    {
        return false;
    }
    value = int32_t(raw);
    return true;
}

bool NetBitStream::ReadFloat(float& value)
{
    uint32_t raw = 0;
    if (!ReadUInt32(raw))
    {
        return false;
    }
    value = std::bit_cast<float>(raw);
    return true;
}

bool NetBitStream::ReadString(char* buffer)
{
    const uint32_t start = m_ReadBit;
    uint16_t length = 0;
    if (!ReadUInt16(length) || size_t(length) >= kStringBufferSize ||
        !ReadBytes(reinterpret_cast<uint8_t*>(buffer), length))
    {
        // The length may already have been consumed when the text turns out too long or cut short,
        // so the position goes back before it.
        m_ReadBit = start;
        return false;
    }
    buffer[length] = '\0';
    return true;
}

bool NetBitStream::IgnoreBits(uint32_t bitCount)
{
    // Compared with what is left rather than added to the position first, so a huge count cannot
    // wrap around.
    if (bitCount > GetNumberOfUnreadBits())
    {
        return false;
    }
    m_ReadBit += bitCount;
    return true;
}

void NetBitStream::AlignReadToByte()
{
    // Position 13 moves to 16, and 16 stays. SetReadOffset clamps the result when the stream ends
    // inside that byte.
    SetReadOffset((m_ReadBit + 7) / 8 * 8);
}
} // namespace VorlaNet
