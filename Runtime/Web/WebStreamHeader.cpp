#include "Runtime/Web/WebStreamHeader.h"

#include "Runtime/Core/Utilities/FormatString.h"

#include <atomic>
#include <cstring>

namespace
{
std::atomic<uint64_t> g_SizeLimit{kDefaultWebStreamSizeLimit};

// A cursor over [begin, end) that never reads past the end.
class HeaderReader
{
public:
    HeaderReader(const uint8_t* begin, const uint8_t* end)
        : m_Cursor(begin)
        , m_End(end)
    {
    }

    bool ReadWord(uint32_t& value)
    {
        if (m_End - m_Cursor < 4)
        {
            return false;
        }
        value = (uint32_t(m_Cursor[0]) << 24) | (uint32_t(m_Cursor[1]) << 16) | (uint32_t(m_Cursor[2]) << 8) |
                uint32_t(m_Cursor[3]);
        m_Cursor += 4;
        return true;
    }

    bool ReadText(EngineString& text)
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

private:
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
};
} // namespace

int ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end)
{
    if (begin == nullptr || end < begin)
    {
        return kWebStreamHeaderNeedsMoreData;
    }
    HeaderReader in(begin, end);
    EngineString signature;
    if (!in.ReadText(signature))
    {
        return kWebStreamHeaderNeedsMoreData;
    }
    if (signature != kWebStreamCompressedSignature && signature != kWebStreamRawSignature)
    {
        return kWebStreamHeaderInvalid;
    }
    header.compressed = signature == kWebStreamCompressedSignature;
    if (!in.ReadWord(header.formatVersion) || !in.ReadText(header.firstVersionText) ||
        !in.ReadText(header.secondVersionText) || !in.ReadWord(header.reservedWord) || !in.ReadWord(header.headerSize))
    {
        return kWebStreamHeaderNeedsMoreData;
    }
    // A parsed header therefore always has the first payload byte position in hand.
    if (header.headerSize > uint32_t(end - begin))
    {
        return kWebStreamHeaderNeedsMoreData;
    }
    uint32_t levelCount = 0;
    if (!in.ReadWord(header.levelsBeforeStreaming) || !in.ReadWord(levelCount))
    {
        return kWebStreamHeaderNeedsMoreData;
    }
    if (header.levelsBeforeStreaming > levelCount)
    {
        return kWebStreamHeaderInvalid;
    }
    // Divide rather than multiply: the records must fit the bytes before anything is allocated.
    if (levelCount > uint64_t(end - begin) / 8)
    {
        return kWebStreamHeaderNeedsMoreData;
    }
    header.levels.resize(levelCount);
    for (auto& level : header.levels)
    {
        if (!in.ReadWord(level.first) || !in.ReadWord(level.second))
        {
            return kWebStreamHeaderNeedsMoreData;
        }
    }
    header.completeFileSize = 0;
    if (header.formatVersion >= 2)
    {
        if (!in.ReadWord(header.completeFileSize))
        {
            return kWebStreamHeaderNeedsMoreData;
        }
        uint32_t trailing = 0;
        if (header.formatVersion >= 3 && !in.ReadWord(trailing))
        {
            return kWebStreamHeaderNeedsMoreData;
        }
    }
    header.parsed = true;
    return kWebStreamHeaderParsed;
}

uint64_t GetWebStreamSizeLimit()
{
    return g_SizeLimit.load(std::memory_order_relaxed);
}

void SetWebStreamSizeLimit(uint64_t bytes)
{
    g_SizeLimit.store(bytes == 0 ? kDefaultWebStreamSizeLimit : bytes, std::memory_order_relaxed);
}

EngineString FormatWebStreamSizeLimitError(const char* what, uint64_t size)
{
    return FormatString("Invalid Vorla Web File (%s of %llu bytes exceeds the limit of %llu bytes).", what,
                        static_cast<unsigned long long>(size),
                        static_cast<unsigned long long>(GetWebStreamSizeLimit()));
}
