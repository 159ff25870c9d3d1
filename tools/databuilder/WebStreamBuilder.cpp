/*
 * Packs named entries into a streamed container whose header words are stored high byte first.
 * BuildWebStreamContainer checks the sizes, has BuildWebStreamPayload lay out the directory and
 * the bytes, compresses them if asked, and then writes the header and the body. The header states
 * its own size, so WebStreamHeaderSize has to count exactly the fields that
 * BuildWebStreamContainer writes.
 */
#include "tools/databuilder/WebStreamBuilder.h"

#include <lzma.h>

#include <cstring>

namespace
{
void PutWord(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void PutText(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Shared by the size calculation and the header writer, so both count the single implied level
// when no ends are given.
size_t LevelCount(const WebStreamBuildOptions& options)
{
    return options.levelEnds.empty() ? 1 : options.levelEnds.size();
}

// The "alone" layout: the encoder writes an unknown size (all ones), which is replaced by the real one.
bool Compress(const std::vector<uint8_t>& data, uint32_t preset, uint32_t dictionarySize, std::vector<uint8_t>& out)
{
    lzma_options_lzma options;
    // lzma_lzma_preset returns true on failure.
    if (lzma_lzma_preset(&options, preset))
    {
        return false;
    }
    if (dictionarySize != 0)
    {
        options.dict_size = dictionarySize;
    }
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
    {
        return false;
    }
    const size_t start = out.size();
    // Grown before next_out is taken, since resizing can move the buffer. The room must hold the
    // whole result, because lzma_code is called just once and anything but LZMA_STREAM_END counts
    // as failure.
    out.resize(start + lzma_stream_buffer_bound(data.size()) + 64);
    stream.next_in = data.data();
    stream.avail_in = data.size();
    stream.next_out = out.data() + start;
    stream.avail_out = out.size() - start;
    lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    const size_t written = (out.size() - start) - stream.avail_out;
    // Frees the encoder before the result is tested, so the failure path releases it too.
    lzma_end(&stream);
    if (result != LZMA_STREAM_END || written < 13)
    {
        return false;
    }
    out.resize(start + written);
    uint64_t size = data.size();
    for (int i = 0; i < 8; ++i)
    {
        // The 13-byte header is one properties byte, four of dictionary size and eight of
        // uncompressed size, low byte first, hence offset 5. For 1000 bytes of data it starts E8
        // 03.
        out[start + 5 + size_t(i)] = uint8_t(size >> (8 * i));
    }
    return true;
}
} // namespace

// Offsets count from the start of the payload, so the directory's size is needed before the first
// entry is written. Entries "a" of 5 bytes and "bc" of 3 give 4 + 10 + 11 = 25, so they start at
// 25 and 30. Offsets and sizes are cut to 32 bits here; BuildWebStreamContainer checks the total
// beforehand.
std::vector<uint8_t> BuildWebStreamPayload(const std::vector<WebStreamBuildEntry>& entries)
{
    size_t directorySize = 4;
    for (const WebStreamBuildEntry& entry : entries)
    {
        directorySize += entry.name.size() + 1 + 8;
    }
    std::vector<uint8_t> data;
    PutWord(data, uint32_t(entries.size()));
    uint64_t offset = directorySize;
    for (const WebStreamBuildEntry& entry : entries)
    {
        PutText(data, entry.name);
        PutWord(data, uint32_t(offset));
        PutWord(data, uint32_t(entry.bytes.size()));
        offset += entry.bytes.size();
    }
    for (const WebStreamBuildEntry& entry : entries)
    {
        data.insert(data.end(), entry.bytes.begin(), entry.bytes.end());
    }
    return data;
}

// The 9 is the eight-letter signature with its terminator. The default options give 47 bytes plus
// 4 each for versions 2 and 3, so 55.
uint32_t WebStreamHeaderSize(const WebStreamBuildOptions& options)
{
    size_t size = 9 + 4 + options.firstVersionText.size() + 1 + options.secondVersionText.size() + 1 + 4 + 4 + 4 + 4 +
                  8 * LevelCount(options);
    if (options.formatVersion >= 2)
    {
        size += 4;
    }
    if (options.formatVersion >= 3)
    {
        size += 4;
    }
    return uint32_t(size);
}

bool BuildWebStreamContainer(const std::vector<WebStreamBuildEntry>& entries, const WebStreamBuildOptions& options,
                             std::vector<uint8_t>& container)
{
    // The same sum as the payload's size, taken in 64 bits before anything is copied.
    uint64_t total = 4;
    for (const WebStreamBuildEntry& entry : entries)
    {
        total += entry.name.size() + 1 + 8 + entry.bytes.size();
    }
    if (total > UINT32_MAX)
    {
        return false;
    }
    const std::vector<uint8_t> data = BuildWebStreamPayload(entries);
    std::vector<uint8_t> payload;
    if (options.compressed)
    {
        if (!Compress(data, options.lzmaPreset, options.lzmaDictionarySize, payload))
        {
            return false;
        }
    }
    const uint32_t headerSize = WebStreamHeaderSize(options);
    const uint64_t completeSize = uint64_t(headerSize) + (options.compressed ? payload.size() : data.size());
    // Checked again because the header, or compression that does not shrink the data, can push the
    // sum over the limit.
    if (completeSize > UINT32_MAX)
    {
        return false;
    }
    std::vector<uint8_t> out;
    out.reserve(size_t(completeSize));
    PutText(out, options.compressed ? "VorlaWeb" : "VorlaRaw");
    PutWord(out, options.formatVersion);
    PutText(out, options.firstVersionText);
    PutText(out, options.secondVersionText);
    PutWord(out, 0);
    PutWord(out, headerSize);
    PutWord(out, options.levelsBeforeStreaming);
    PutWord(out, uint32_t(LevelCount(options)));
    if (options.levelEnds.empty())
    {
        PutWord(out, 0);
        // The end is an offset in the uncompressed data, even when the body is compressed.
        PutWord(out, uint32_t(data.size()));
    }
    for (uint32_t end : options.levelEnds)
    {
        PutWord(out, 0);
        PutWord(out, end);
    }
    if (options.formatVersion >= 2)
    {
        PutWord(out, uint32_t(completeSize));
    }
    if (options.formatVersion >= 3)
    {
        PutWord(out, 0);
    }
    const std::vector<uint8_t>& body = options.compressed ? payload : data;
    out.insert(out.end(), body.begin(), body.end());
    // Assigned only on success; a false return leaves the caller's container untouched.
    container = std::move(out);
    return true;
}
