/*
 * Reads the front of a container from a byte range into a header record and keeps the process-wide
 * size limit. The parser holds no state between calls: each call starts again at the first byte,
 * so a retry must pass the earlier bytes as well as the new ones. The limit is an atomic that any
 * thread may read or change.
 */
#include "Runtime/Web/WebStreamHeader.h"

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Web/BigEndianReader.h"

#include <atomic>
#include <cstring>

namespace
{
std::atomic<uint64_t> g_SizeLimit{kDefaultWebStreamSizeLimit};
} // namespace

// Reads the fields in stored order and stops at the first that does not fit. The header may then
// be partly filled, so go by the return value.
int ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end)
{
    if (begin == nullptr || end < begin)
    {
        return kWebStreamHeaderNeedsMoreData;
    }
    BigEndianReader in(begin, end);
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
    // Such a stream could never become ready, as at most levelCount levels are ever counted.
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
    // Reset for versions below 2, which do not store the size.
    header.completeFileSize = 0;
    if (header.formatVersion >= 2)
    {
        if (!in.ReadWord(header.completeFileSize))
        {
            return kWebStreamHeaderNeedsMoreData;
        }
        // Version 3 and later must have one more word; its value is not kept.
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
    // Relaxed order is enough, since no other data is published through the limit.
    g_SizeLimit.store(bytes == 0 ? kDefaultWebStreamSizeLimit : bytes, std::memory_order_relaxed);
}

// Quotes the limit in force at the time of the call. The casts match %llu whatever type uint64_t
// is on the platform.
EngineString FormatWebStreamSizeLimitError(const char* what, uint64_t size)
{
    return FormatString("Invalid Vorla Web File (%s of %llu bytes exceeds the limit of %llu bytes).", what,
                        static_cast<unsigned long long>(size),
                        static_cast<unsigned long long>(GetWebStreamSizeLimit()));
}
