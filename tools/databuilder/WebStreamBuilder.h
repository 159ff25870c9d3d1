#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Streamed containers for tests, tools and content: a stream header, then a payload stored as is
// ("VorlaRaw") or LZMA-compressed in the "alone" layout ("VorlaWeb"). The payload is a directory
// of named entries followed by the entries' bytes.
struct WebStreamBuildEntry
{
    std::string name;
    std::vector<uint8_t> bytes;
};

struct WebStreamBuildOptions
{
    bool compressed = true;
    uint32_t formatVersion = 3;
    std::string firstVersionText = "3";
    std::string secondVersionText = "5.0.4f1";
    // End offsets of the levels in the payload data; empty gives one level that ends with the data.
    std::vector<uint32_t> levelEnds;
    uint32_t levelsBeforeStreaming = 1;
    // The LZMA preset (0 to 9); 6 and above use the usual 8 MiB dictionary.
    uint32_t lzmaPreset = 1;
    // The dictionary size in bytes (at least 4 KiB); 0 keeps the preset's. The reader allocates what
    // the stream's header announces.
    uint32_t lzmaDictionarySize = 0;
};

// The payload before compression: directory, then the entries in order.
std::vector<uint8_t> BuildWebStreamPayload(const std::vector<WebStreamBuildEntry>& entries);

// False when an entry or the whole payload does not fit the format's 32-bit sizes, or the
// encoder fails.
bool BuildWebStreamContainer(const std::vector<WebStreamBuildEntry>& entries, const WebStreamBuildOptions& options,
                             std::vector<uint8_t>& container);

// The byte size of the stream header the options give.
uint32_t WebStreamHeaderSize(const WebStreamBuildOptions& options);
