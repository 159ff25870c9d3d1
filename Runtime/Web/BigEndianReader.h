#pragma once

// A cursor over the big-endian words and terminated strings of a container's header and directory;
// it never reads past the end, and a failed read leaves the cursor where it was.

#include "Runtime/Core/Containers/EngineString.h"

#include <cstdint>

class BigEndianReader
{
public:
    BigEndianReader(const uint8_t* begin, const uint8_t* end)
        : m_Cursor(begin)
        , m_End(end)
        , m_Begin(begin)
    {
    }

    bool ReadWord(uint32_t& value);
    // A string up to its terminating zero, which is consumed too.
    bool ReadText(EngineString& text);

    // Bytes consumed since the beginning.
    uint64_t Offset() const { return uint64_t(m_Cursor - m_Begin); }

private:
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
    const uint8_t* m_Begin;
};
