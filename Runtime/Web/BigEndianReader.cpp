/*
 * Builds words byte by byte, so the host's byte order and the cursor's alignment do not matter,
 * and looks for a string's end before copying it.
 */
#include "Runtime/Web/BigEndianReader.h"

#include <cstring>

bool BigEndianReader::ReadWord(uint32_t& value)
{
    if (m_End - m_Cursor < 4)
    {
        return false;
    }
    // The bytes 00 00 01 02 give 258.
    value = (uint32_t(m_Cursor[0]) << 24) | (uint32_t(m_Cursor[1]) << 16) | (uint32_t(m_Cursor[2]) << 8) |
            uint32_t(m_Cursor[3]);
    m_Cursor += 4;
    return true;
}

bool BigEndianReader::ReadText(EngineString& text)
{
    const void* nul = std::memchr(m_Cursor, 0, size_t(m_End - m_Cursor));
    if (nul == nullptr)
    {
        return false;
    }
    const uint8_t* stop = static_cast<const uint8_t*>(nul);
    text.assign(reinterpret_cast<const char*>(m_Cursor), size_t(stop - m_Cursor));
    m_Cursor = stop + 1;
    return true;
}
