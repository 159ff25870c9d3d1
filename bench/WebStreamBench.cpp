// A 64 MiB LZMA container payload (four entries of mixed compressible data, the usual 8 MiB
// dictionary) unpacked by the compressed memory file stream into "mem:/", fed in 128 KiB pieces as
// the loader does, against liblzma decoding the same stream into one preallocated buffer.
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Web/CompressedFileStream.h"
#include "tools/databuilder/WebStreamBuilder.h"

#include <benchmark/benchmark.h>
#include <lzma.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Builds one container in memory on first use, then times two ways of unpacking its payload. Both
// timed functions take the same fixture, cut their input into pieces of kPiece bytes and count
// throughput in unpacked bytes, so their rates compare directly. The platform path checks its
// error text and output size after finishing, while the liblzma path is bounded by an output
// buffer of exactly the expected size. The main function prepares the memory manager, file system
// and init callbacks before any benchmark runs, and takes them down afterwards.
constexpr size_t kPiece = 131072;
constexpr size_t kEntryBytes = 16 * 1024 * 1024;

// Text-like runs, repeated phrases and noise in turn, so the coder works at a realistic ratio.
std::vector<uint8_t> MixedData(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    // Each entry's seed gives a different starting state, with seed 0 starting at 1. Unsigned
    // arithmetic wraps, so the bytes are the same on every run.
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        // The kind changes every 4096 bytes: offsets 0 to 4095 are letters, 4096 to 8191 the
        // phrase, 8192 to 12287 noise, and 12288 starts letters again.
        switch ((i >> 12) % 3)
        {
            case 0:
                // The top four bits give 0 to 15, so the letters run from 'a' to 'p'.
                bytes[i] = uint8_t('a' + (state >> 28));
                break;
            case 1:
                // The phrase is 25 characters long, so the modulo never reaches its terminating
                // zero.
                bytes[i] = uint8_t("vorla streamed container "[i % 25]);
                break;
            default:
                bytes[i] = uint8_t(state >> 24);
                break;
        }
    }
    return bytes;
}

struct Fixture
{
    std::vector<uint8_t> payload; // after the stream header: the LZMA "alone" stream
    size_t dataSize = 0;

    Fixture()
    {
        std::vector<WebStreamBuildEntry> entries;
        for (uint32_t i = 0; i < 4; ++i)
        {
            entries.push_back(
                {"CAB-bench" + (i == 0 ? std::string() : ".res" + std::to_string(i)), MixedData(kEntryBytes, i)});
        }
        // The size comes from the builder's own unpacked payload, not from 4 * kEntryBytes, so it
        // includes whatever the builder lays around the entries.
        dataSize = BuildWebStreamPayload(entries).size();
        WebStreamBuildOptions options;
        options.lzmaPreset = 6;
        std::vector<uint8_t> container;
        if (!BuildWebStreamContainer(entries, options, container))
        {
            std::abort();
        }
        // The header size must be asked for with the same options the container was built with, or
        // the payload would not start at the LZMA properties.
        payload.assign(container.begin() + WebStreamHeaderSize(options), container.end());
    }
};

const Fixture& GetFixture()
{
    // Built on the first call, which comes after the setup in main and before a timed loop, so
    // compression is never measured.
    static Fixture fixture;
    return fixture;
}

void BM_CompressedFileStreamMemory(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        auto stream = std::make_unique<CompressedFileStreamMemory>();
        for (size_t at = 0; at < fixture.payload.size(); at += kPiece)
        {
            stream->ProcessData(fixture.payload.data() + at, std::min(kPiece, fixture.payload.size() - at));
        }
        stream->Finish();
        if (!stream->GetError().empty() || stream->GetProcessedSize() != fixture.dataSize)
        {
            state.SkipWithError(stream->GetError().empty() ? "short output" : stream->GetError().c_str());
            break;
        }
        // Removing the files is the stream's destruction, not part of the unpacking.
        state.PauseTiming();
        stream.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.dataSize));
}

void BM_LzmaIntoOneBuffer(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    std::vector<uint8_t> output(fixture.dataSize);
    for (auto _ : state)
    {
        // The LZMA_VLI_UNKNOWN entry ends the filter chain.
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        // The first five payload bytes hold the LZMA properties: one byte of coder parameters and
        // four of dictionary size.
        if (lzma_properties_decode(&filters[0], nullptr, fixture.payload.data(), 5) != LZMA_OK)
        {
            state.SkipWithError("properties");
            break;
        }
        lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
        options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        lzma_set_ext_size(*options, uint64_t(fixture.dataSize));
        lzma_stream stream = LZMA_STREAM_INIT;
        const lzma_ret ready = lzma_raw_decoder(&stream, filters);
        // liblzma allocated the options with malloc, as no allocator was given. They are needed
        // only while the decoder is set up, so they are freed whether or not that succeeded.
        free(filters[0].options);
        if (ready != LZMA_OK)
        {
            state.SkipWithError("decoder");
            break;
        }
        stream.next_out = output.data();
        stream.avail_out = output.size();
        // Raw decoding begins after the 13-byte "alone" header, five bytes of properties and eight
        // of size.
        for (size_t at = 13; at < fixture.payload.size() && stream.avail_out > 0; at += kPiece)
        {
            stream.next_in = fixture.payload.data() + at;
            stream.avail_in = std::min(kPiece, fixture.payload.size() - at);
            while (stream.avail_in > 0 && stream.avail_out > 0)
            {
                lzma_ret result = lzma_code(&stream, LZMA_RUN);
                if (result != LZMA_OK)
                {
                    break;
                }
            }
        }
        lzma_end(&stream);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.dataSize));
}
} // namespace

BENCHMARK(BM_CompressedFileStreamMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LzmaIntoOneBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeCurrentThread(0);
    FileSystem::Create();
    RunInitCallbacks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RunCleanupCallbacks();
    FileSystem::Destroy();
    GetMemoryManager().PerformMaintenance(true);
    GetMemoryManager().CleanupCurrentThread();
    return 0;
}
