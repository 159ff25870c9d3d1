#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Reads a fuzzer's input front to back; past the end every value reads as 0.
class FuzzInput
{
public:
    FuzzInput(const uint8_t* data, size_t size)
        : m_Data(data)
        , m_Size(size)
    {
    }

    // An unsigned little-endian value of 1 to 4 bytes.
    uint32_t Read(int bytes)
    {
        uint32_t value = 0;
        for (int i = 0; i < bytes && m_Pos < m_Size; ++i)
        {
            value |= uint32_t(m_Data[m_Pos++]) << (8 * i);
        }
        return value;
    }

    // The bytes not read yet, without consuming them.
    const uint8_t* Rest(size_t& count) const
    {
        count = m_Size - m_Pos;
        return m_Data + m_Pos;
    }

    void Skip(size_t count) { m_Pos += std::min(count, m_Size - m_Pos); }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
};
