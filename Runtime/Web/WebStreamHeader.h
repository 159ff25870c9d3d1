#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstdint>
#include <utility>
#include <vector>

// The stream header at the front of a streamed container. All words are big-endian u32.
struct WebStreamHeader
{
    uint32_t formatVersion = 0;
    EngineString firstVersionText;
    EngineString secondVersionText;
    uint32_t reservedWord = 0;
    uint32_t headerSize = 0;
    // 0 when the format version is below 2 (the size is then unknown).
    uint32_t completeFileSize = 0;
    uint32_t levelsBeforeStreaming = 0;
    // (stored word, end offset of the level's data in the decompressed payload)
    std::vector<std::pair<uint32_t, uint32_t>> levels;
    bool parsed = false;
    bool compressed = false;
};

enum WebStreamHeaderResult
{
    kWebStreamHeaderParsed = 0,
    kWebStreamHeaderNeedsMoreData = 1,
    kWebStreamHeaderInvalid = 2,
};

inline constexpr const char* kWebStreamCompressedSignature = "VorlaWeb";
inline constexpr const char* kWebStreamRawSignature = "VorlaRaw";
// The LZMA "alone" header: five property bytes and an eight-byte little-endian size.
inline constexpr uint32_t kLzmaAloneHeaderSize = 13;

// 0 parsed, 1 more bytes needed, 2 not a container. Reads nothing outside [begin, end).
int ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end);

// The largest size a container may announce (LZMA uncompressed size, complete file size, entry
// sizes); a larger one is refused before any memory or cache space is reserved. 1 GiB by default.
inline constexpr uint64_t kDefaultWebStreamSizeLimit = uint64_t(1) << 30;
uint64_t GetWebStreamSizeLimit();
// 0 brings the default back.
void SetWebStreamSizeLimit(uint64_t bytes);
// The error text for an announced size past the limit.
EngineString FormatWebStreamSizeLimitError(const char* what, uint64_t size);
