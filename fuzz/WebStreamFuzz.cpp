// Streamed containers from outside: the first byte picks what the rest feeds.
//   0: the stream header parse over the bytes.
//   1: the directory parse of a stored stream over the bytes.
//   2, 3: a compressed (2) or stored (3) memory file stream fed a container built here from the
//         bytes (entry sizes and contents), damaged at fuzzer-chosen places and cut into
//         fuzzer-chosen pieces.
//   4: the entry-info reader over the bytes as an "__info" file.
// The harness, not the engine, caps announced sizes at 128 KiB and built entries at 16 KiB, so that no
// input can make the readers reserve more and an execution stays well under a millisecond.
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Web/CompressedFileStream.h"
#include "Runtime/Web/DownloadCache.h"
#include "Runtime/Web/UncompressedFileStream.h"
#include "Runtime/Web/WebStreamHeader.h"
#include "tools/databuilder/WebStreamBuilder.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace
{
bool Setup()
{
    GetMemoryManager().InitializeCurrentThread(0);
    FileSystem::Create();
    RunInitCallbacks();
    SetWebStreamSizeLimit(128 * 1024);
    FileSystem::Get().MountMemoryFileSystem();
    CreateDirectoryRecursive("mem:/fuzz");
    return true;
}

// Reads bytes of the input in turn; zero once it is used up.
class Input
{
public:
    Input(const uint8_t* data, size_t size)
        : m_Data(data)
        , m_Size(size)
    {
    }

    uint8_t Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }

    uint32_t Word() { return uint32_t(Byte()) | (uint32_t(Byte()) << 8); }

    bool Empty() const { return m_At >= m_Size; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

struct BuiltContainer
{
    bool built = false;
    uint32_t formatVersion = 0;
    std::vector<uint8_t> payload;
};

// The container a description of entries and options builds, kept for the next inputs that share
// the description: the harness's choice, since the encoder's tables, allocated and zeroed for every
// build, cost far more than the parse of the stream itself.
const BuiltContainer& BuildContainer(Input& in, bool compressed)
{
    static std::map<std::vector<uint8_t>, BuiltContainer> s_Built;
    std::vector<uint8_t> description{uint8_t(compressed)};
    auto take = [&](uint32_t value)
    {
        description.push_back(uint8_t(value));
        description.push_back(uint8_t(value >> 8));
        return value;
    };
    std::vector<WebStreamBuildEntry> entries;
    const int count = int(take(in.Byte()) % 4);
    for (int i = 0; i < count; ++i)
    {
        WebStreamBuildEntry entry;
        entry.name = "CAB-" + std::to_string(take(in.Byte())) + (i == 0 ? "" : "/e" + std::to_string(i));
        entry.bytes.resize((take(in.Word()) % 2048) * 8);
        entries.push_back(std::move(entry));
    }
    WebStreamBuildOptions options;
    options.compressed = compressed;
    // Small entries need no more; the decoder allocates the announced dictionary on every execution.
    options.lzmaDictionarySize = 64 * 1024;
    options.formatVersion = 1 + take(in.Byte()) % 3;
    if (auto found = s_Built.find(description); found != s_Built.end())
    {
        return found->second;
    }
    for (size_t i = 0; i < entries.size(); ++i)
    {
        std::vector<uint8_t>& bytes = entries[i].bytes;
        for (size_t b = 0; b < bytes.size(); ++b)
        {
            bytes[b] = uint8_t(b * 31 + i);
        }
    }
    // A bounded cache: the descriptions a run meets are many, each container at most about 64 KiB.
    if (s_Built.size() >= 256)
    {
        s_Built.clear();
    }
    BuiltContainer& result = s_Built[description];
    std::vector<uint8_t> container;
    if (BuildWebStreamContainer(entries, options, container))
    {
        result.built = true;
        result.formatVersion = options.formatVersion;
        result.payload.assign(container.begin() + WebStreamHeaderSize(options), container.end());
    }
    return result;
}

void FeedBuiltContainer(Input& in, bool compressed)
{
    const BuiltContainer& built = BuildContainer(in, compressed);
    if (!built.built)
    {
        return;
    }
    std::vector<uint8_t> payload = built.payload;
    const int damages = in.Byte() % 8;
    for (int i = 0; i < damages && !payload.empty(); ++i)
    {
        payload[in.Word() % payload.size()] ^= uint8_t(in.Byte() | 1);
    }
    if (in.Byte() & 1)
    {
        payload.resize(payload.size() - std::min<size_t>(payload.size(), in.Word()));
    }
    std::unique_ptr<FileStream> stream;
    if (compressed)
    {
        stream = std::make_unique<CompressedFileStreamMemory>();
    }
    else
    {
        auto raw = std::make_unique<UncompressedFileStream>();
        if (built.formatVersion >= 2)
        {
            raw->SetExpectedTotal(built.payload.size());
        }
        stream = std::move(raw);
    }
    size_t at = 0;
    while (at < payload.size())
    {
        // Each piece in its own allocation, so a read past it shows.
        // Once the input is used up the rest goes in one piece, not byte by byte.
        const size_t asked = in.Empty() ? payload.size() : 1 + size_t(in.Word());
        size_t piece = std::min<size_t>(payload.size() - at, asked);
        std::vector<uint8_t> chunk(payload.begin() + long(at), payload.begin() + long(at + piece));
        stream->ProcessData(chunk.data(), chunk.size());
        at += piece;
    }
    stream->Finish();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = Setup();
    (void)ready;
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0] % 5;
    // The rest in an exact allocation.
    std::vector<uint8_t> rest(data + 1, data + size);
    switch (mode)
    {
        case 0:
        {
            WebStreamHeader header;
            ParseWebStreamHeader(header, rest.data(), rest.data() + rest.size());
            break;
        }
        case 1:
        {
            UncompressedFileStream stream;
            stream.SetExpectedTotal(rest.size());
            stream.ParseDirectory(rest.data(), rest.size());
            break;
        }
        case 2:
        case 3:
        {
            Input in(rest.data(), rest.size());
            FeedBuiltContainer(in, mode == 2);
            break;
        }
        default:
        {
            WriteBytesToFile(rest.data(), rest.size(), "mem:/fuzz/__info");
            uint64_t time = 0;
            std::vector<EngineString> names;
            ReadEntryInfo("mem:/fuzz", time, &names);
            ReadEntryInfo("mem:/fuzz", time, nullptr);
            break;
        }
    }
    return 0;
}
