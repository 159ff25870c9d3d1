// The binary read of an animation clip whose muscle clip holds about 4 MB of streamed frame words
// (200 float curves of 1,050 keys each, from the data builder), from a stored object already in
// memory, against a memcpy of the same bytes. Each read goes into a fresh clip, made and deleted
// outside the timing.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "tools/databuilder/AnimationClipBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kCurves = 200;
constexpr int kKeys = 1050;

// The engine is started once, by the initialiser of a local static, whichever benchmark asks for a
// clip first. The caller owns the clip and has to delete it with DeleteObjectNow.
AnimationClip* NewClip()
{
    static const bool started = []
    {
        RunInitCallbacks();
        StartEngineClasses();
        return true;
    }();
    (void)started;
    return static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
}

std::string CurveText()
{
    std::string text = "rate 60\n";
    char line[128];
    for (int c = 0; c < kCurves; ++c)
    {
        std::snprintf(line, sizeof(line), "float Body/Part%d m_Value 114\n", c);
        text += line;
        for (int k = 0; k < kKeys; ++k)
        {
            // Keys lie one frame apart at 60 per second, so the last is at 1049 / 60, about 17.5
            // s. The values differ from key to key and curve to curve: key 2 of curve 3 has (14 +
            // 3) % 13 = 4.
            std::snprintf(line, sizeof(line), "key %g %g 0.5 0.25\n", k / 60.0, double((k * 7 + c) % 13));
            text += line;
        }
    }
    return text;
}

// The block pointers point into bytes, so bytes must not be resized once they are set, and a copy
// of the struct would still point into the original's buffer.
struct StoredClip
{
    std::vector<uint8_t> bytes;
    std::vector<uint8_t*> blocks;
    size_t length = 0;
    size_t frameBytes = 0;
};

const StoredClip& Stored()
{
    static const StoredClip stored = []
    {
        StoredClip result;
        AnimationClip* clip = NewClip();
        std::string error;
        if (!BuildAnimationClip(CurveText(), *clip, &error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
        }
        // The stream's size is counted in 32-bit words, hence the factor 4.
        result.frameBytes = size_t(clip->GetMuscleClip()->m_Clip->m_StreamedClip.data.size) * 4;
        BlockMemoryCacheWriter writer(kMemTempAlloc);
        BinaryWriteTransfer transfer(0);
        transfer.GetCachedWriter().InitWrite(writer);
        clip->Transfer_BinaryWrite(transfer);
        // The writer has to be completed before its length is taken, so that the bytes still
        // cached are counted.
        transfer.GetCachedWriter().CompleteWriting();
        result.length = writer.GetStreamLength();
        // Rounds up to whole 4096-byte blocks and adds one spare: a length of 5000 gives 8192 +
        // 4096 = 12288 bytes, or three blocks.
        result.bytes.resize((result.length + 4095) / 4096 * 4096 + 4096);
        MemoryCacherReadBlocks cacher(writer.GetCacheBlocks(), int32_t(result.length), 256);
        cacher.ReadDirect(result.bytes.data(), 0, result.length);
        for (size_t start = 0; start < result.bytes.size(); start += 4096)
        {
            result.blocks.push_back(result.bytes.data() + start);
        }
        DeleteObjectNow(clip);
        return result;
    }();
    return stored;
}

void BM_ReadClip(benchmark::State& state)
{
    // Fetched before the loop, so building and storing the clip isn't timed.
    const StoredClip& stored = Stored();
    for (auto _ : state)
    {
        state.PauseTiming();
        AnimationClip* clip = NewClip();
        state.ResumeTiming();
        // The block size has to equal the 4096-byte step used in Stored(). The const_cast only
        // satisfies the parameter type, as the blocks are just read here.
        MemoryCacherReadBlocks cacher(const_cast<uint8_t**>(stored.blocks.data()), int32_t(stored.length), 4096);
        BinaryReadTransfer transfer(0, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(cacher, 0, stored.length);
        clip->Transfer_BinaryRead(transfer);
        transfer.GetCachedReader().End();
        benchmark::DoNotOptimize(clip->GetMuscleClip());
        state.PauseTiming();
        DeleteObjectNow(clip);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stored.length));
    state.counters["frame MB"] = double(stored.frameBytes) / (1024.0 * 1024.0);
}

BENCHMARK(BM_ReadClip)->Unit(benchmark::kMillisecond);

void BM_CopyClipBytes(benchmark::State& state)
{
    const StoredClip& stored = Stored();
    // Allocated and zeroed before the loop, so the timing covers the copy alone.
    std::vector<uint8_t> copy(stored.length);
    for (auto _ : state)
    {
        std::memcpy(copy.data(), stored.bytes.data(), stored.length);
        // Together with ClobberMemory this keeps the compiler from dropping a copy whose result
        // nobody reads.
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stored.length));
}

BENCHMARK(BM_CopyClipBytes)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
