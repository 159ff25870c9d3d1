/*
 * Moves whole elements in and out of an owned byte vector through one position shared by reads and
 * writes. The good flag is only ever cleared, so one check after a run of transfers covers them
 * all.
 */
#include "Platform/GIKit/GIStream.h"

#include <cstring>

namespace VorlaGI
{
size_t MemoryStream::Write(const void* source, size_t elementSize, size_t count)
{
    if (elementSize == 0 || count == 0)
    {
        return 0;
    }
    if (count > (size_t(1) << 40) / elementSize)
    {
        m_Good = false;
        return 0;
    }
    const size_t bytes = elementSize * count;
    // Grows only when needed; after a seek past the end, the gap is filled with zeros.
    if (m_Position + bytes > m_Bytes.size())
    {
        m_Bytes.resize(m_Position + bytes);
    }
    std::memcpy(m_Bytes.data() + m_Position, source, bytes);
    m_Position += bytes;
    return count;
}

size_t MemoryStream::Read(void* destination, size_t elementSize, size_t count)
{
    if (elementSize == 0 || count == 0)
    {
        return 0;
    }
    const size_t left = m_Position < m_Bytes.size() ? m_Bytes.size() - m_Position : 0;
    // With 10 bytes left and three 4-byte elements wanted, two are copied, the position moves by 8
    // and the flag is cleared.
    size_t whole = left / elementSize;
    if (whole < count)
    {
        m_Good = false;
    }
    else
    {
        whole = count;
    }
    if (whole > 0)
    {
        std::memcpy(destination, m_Bytes.data() + m_Position, whole * elementSize);
        m_Position += whole * elementSize;
    }
    return whole;
}

bool MemoryStream::SetPosition(int64_t position)
{
    if (position < 0)
    {
        m_Good = false;
        return false;
    }
    m_Position = static_cast<size_t>(position);
    return true;
}
} // namespace VorlaGI
