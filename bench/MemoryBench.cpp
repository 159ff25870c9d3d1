// Labelled allocation against the C library heap and mimalloc.
//
// Freed at once: 64-byte alloc/free pairs on the default label (one and four threads) and on the
// temporary label, which the per-thread caches serve trivially.
//
// Kept alive, the pattern of engine code: every thread keeps 64 blocks of 64 to 112 bytes alive,
// and each pair frees one of them (chosen at random) and allocates its replacement (of a random
// size in that range), which is touched once. 10 M pairs per thread, on one and four threads; the
// default label, glibc's malloc and mimalloc run in the same process. mimalloc is loaded from
// Debian's shared library with a local binding, so it serves only its own entry points and the
// process keeps glibc's malloc.
//
// On a shared machine, --benchmark_repetitions=8 --benchmark_enable_random_interleaving=true runs the
// cases interleaved, so that a change of load hits all of them alike.
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int64_t kPairs = 10000000;
constexpr size_t kBlockSize = 64;

void PrepareThread()
{
    GetMemoryManager().InitializeCurrentThread(0);
}

void FinishThread()
{
    if (!CurrentThreadIsMainThread())
    {
        GetMemoryManager().CleanupCurrentThread();
    }
}

void BM_MallocFree(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* p = malloc(kBlockSize);
        benchmark::DoNotOptimize(p);
        free(p);
    }
}

void BM_DefaultLabel(benchmark::State& state)
{
    PrepareThread();
    for (auto _ : state)
    {
        void* p = MemAllocLabelled(kBlockSize, kMemDefault, 16, "", __LINE__);
        benchmark::DoNotOptimize(p);
        MemFreeLabelled(p, kMemDefault);
    }
    FinishThread();
}

void BM_TempLabel(benchmark::State& state)
{
    PrepareThread();
    for (auto _ : state)
    {
        void* p = MemAllocLabelled(kBlockSize, kMemTempAlloc, 16, "", __LINE__);
        benchmark::DoNotOptimize(p);
        MemFreeLabelled(p, kMemTempAlloc);
    }
    FinishThread();
}

// The kept-alive pattern.
constexpr int kLiveBlocks = 64;
constexpr int kChoices = 4096; // precomputed slots and sizes, so that every heap pays the same for them

struct LivePattern
{
    std::array<uint8_t, kChoices> slots;
    std::array<uint8_t, kChoices> sizes;
};

const LivePattern& GetLivePattern()
{
    static const LivePattern pattern = []
    {
        LivePattern p{};
        uint32_t state = 0x2545F491u;
        for (int i = 0; i < kChoices; ++i)
        {
            state = state * 1664525u + 1013904223u;
            p.slots[i] = static_cast<uint8_t>((state >> 8) % kLiveBlocks);
            p.sizes[i] = static_cast<uint8_t>(64 + 16 * ((state >> 20) & 3));
        }
        return p;
    }();
    return pattern;
}

template <class Heap>
void RunLivePattern(benchmark::State& state)
{
    const LivePattern& pattern = GetLivePattern();
    void* live[kLiveBlocks];
    for (int i = 0; i < kLiveBlocks; ++i)
    {
        live[i] = Heap::Allocate(pattern.sizes[i]);
        static_cast<volatile uint8_t*>(live[i])[0] = 1;
    }
    uint32_t i = static_cast<uint32_t>(state.thread_index()) * 977u;
    for (auto _ : state)
    {
        const uint32_t choice = i++ & (kChoices - 1);
        void*& slot = live[pattern.slots[choice]];
        Heap::Free(slot);
        slot = Heap::Allocate(pattern.sizes[choice]);
        static_cast<volatile uint8_t*>(slot)[0] = static_cast<uint8_t>(choice);
    }
    for (void* block : live)
    {
        Heap::Free(block);
    }
}

struct SystemHeap
{
    static void* Allocate(size_t size) { return malloc(size); }

    static void Free(void* ptr) { free(ptr); }
};

struct DefaultLabelHeap
{
    static void* Allocate(size_t size) { return MemAllocLabelled(size, kMemDefault, 16, "", __LINE__); }

    static void Free(void* ptr) { MemFreeLabelled(ptr, kMemDefault); }
};

using MimallocMalloc = void* (*)(size_t);
using MimallocFree = void (*)(void*);
MimallocMalloc g_MiMalloc = nullptr;
MimallocFree g_MiFree = nullptr;

bool LoadMimalloc()
{
#ifdef VORLA_MIMALLOC_LIBRARY
    void* library = dlopen(VORLA_MIMALLOC_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (library == nullptr)
    {
        std::fprintf(stderr, "MemoryBench: mimalloc not loaded: %s\n", dlerror());
        return false;
    }
    g_MiMalloc = reinterpret_cast<MimallocMalloc>(dlsym(library, "mi_malloc"));
    g_MiFree = reinterpret_cast<MimallocFree>(dlsym(library, "mi_free"));
#endif
    return g_MiMalloc != nullptr && g_MiFree != nullptr;
}

struct MimallocHeap
{
    static void* Allocate(size_t size) { return g_MiMalloc(size); }

    static void Free(void* ptr) { g_MiFree(ptr); }
};

void BM_LiveMalloc(benchmark::State& state)
{
    RunLivePattern<SystemHeap>(state);
}

void BM_LiveMimalloc(benchmark::State& state)
{
    if (g_MiMalloc == nullptr)
    {
        state.SkipWithError("mimalloc is not available");
        return;
    }
    RunLivePattern<MimallocHeap>(state);
}

void BM_LiveDefaultLabel(benchmark::State& state)
{
    PrepareThread();
    RunLivePattern<DefaultLabelHeap>(state);
    FinishThread();
}
} // namespace

BENCHMARK(BM_MallocFree)->Iterations(kPairs)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_DefaultLabel)->Iterations(kPairs)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_TempLabel)->Iterations(kPairs)->Threads(1)->UseRealTime();
BENCHMARK(BM_LiveDefaultLabel)->Iterations(kPairs)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_LiveMalloc)->Iterations(kPairs)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_LiveMimalloc)->Iterations(kPairs)->Threads(1)->Threads(4)->UseRealTime();

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeCurrentThread(0);
    LoadMimalloc();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GetMemoryManager().PerformMaintenance(true);
    GetMemoryManager().CleanupCurrentThread();
    return 0;
}
