#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace VorlaNet
{
// A growable bit buffer. Bits go most significant first into each byte. An N-bit field of a value
// is taken from the value's bytes in memory (little-endian) order: each whole byte's 8 bits, then
// the low N mod 8 bits of the last byte, most significant of those first. Reads never pass the
// written end: a read with too few bits left fails and leaves its output alone.
class NetBitStream
{
public:
    // The string coding's limit: a decoded string with its terminator fits this buffer.
    static constexpr size_t kStringBufferSize = 4096;

    NetBitStream() = default;
    // A copy of the bytes, read from the start.
    NetBitStream(const uint8_t* data, size_t byteCount);

    void Reset();
    // Replaces the contents with a copy of the bytes and rewinds.
    void SetData(const uint8_t* data, size_t byteCount);

    void ResetReadPointer() { m_ReadBit = 0; }

    // With `rightAligned` false the last partial byte's bits are its highest ones, as a stream keeps
    // them: copying another stream's bits.
    void WriteBits(const uint8_t* input, uint32_t bitCount, bool rightAligned = true);

    // Inline: the delta packer writes one per value.
    void WriteBit(bool bit)
    {
        if (m_WriteBit % 8 == 0)
        {
            m_Bytes.push_back(0);
        }
        if (bit)
        {
            m_Bytes[m_WriteBit / 8] |= uint8_t(0x80u >> (m_WriteBit % 8));
        }
        ++m_WriteBit;
    }

    void WriteByte(uint8_t value) { WriteBits(&value, 8); }

    void WriteBytes(const uint8_t* bytes, size_t count);

    void WriteBytes(std::span<const uint8_t> bytes) { WriteBytes(bytes.data(), bytes.size()); }

    // Numbers in network order (big-endian on the wire).
    void WriteUInt16(uint16_t value);
    void WriteUInt32(uint32_t value);
    void WriteUInt64(uint64_t value);

    void WriteInt32(int32_t value) { WriteUInt32(uint32_t(value)); }

    void WriteFloat(float value);
    // A 16-bit length, then the bytes. False (nothing written) when the text would not decode into
    // the string buffer.
    bool WriteString(std::string_view text);

    bool ReadBits(uint8_t* output, uint32_t bitCount, bool rightAligned = true);
    bool ReadBit(bool& bit);

    bool ReadByte(uint8_t& value) { return ReadBits(&value, 8); }

    bool ReadBytes(uint8_t* bytes, size_t count);
    bool ReadUInt16(uint16_t& value);
    bool ReadUInt32(uint32_t& value);
    bool ReadUInt64(uint64_t& value);
    bool ReadInt32(int32_t& value);
    bool ReadFloat(float& value);
    // Decodes into `buffer` (kStringBufferSize bytes, always terminated). A length that does not fit
    // the buffer or the stream fails and leaves the read position where it was.
    bool ReadString(char* buffer);

    // Moves the read position on; false (position unchanged) past the end.
    bool IgnoreBits(uint32_t bitCount);

    bool IgnoreBytes(uint32_t byteCount) { return IgnoreBits(byteCount * 8); }

    // The next byte-aligned position.
    void AlignReadToByte();

    uint32_t GetNumberOfBitsUsed() const { return m_WriteBit; }

    uint32_t GetNumberOfBytesUsed() const { return (m_WriteBit + 7) / 8; }

    uint32_t GetReadOffset() const { return m_ReadBit; }

    void SetReadOffset(uint32_t bit) { m_ReadBit = bit <= m_WriteBit ? bit : m_WriteBit; }

    uint32_t GetNumberOfUnreadBits() const { return m_WriteBit - m_ReadBit; }

    const uint8_t* GetData() const { return m_Bytes.data(); }

    std::span<const uint8_t> Bytes() const { return {m_Bytes.data(), GetNumberOfBytesUsed()}; }

private:
    std::vector<uint8_t> m_Bytes;
    uint32_t m_WriteBit = 0;
    uint32_t m_ReadBit = 0;
};
} // namespace VorlaNet
