// Labelled allocation against the C library heap: 64-byte alloc/free pairs on the default label
// (one and four threads) and on the temporary label.
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

#include <benchmark/benchmark.h>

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
} // namespace

BENCHMARK(BM_MallocFree)->Iterations(kPairs)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_DefaultLabel)->Iterations(kPairs)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_TempLabel)->Iterations(kPairs)->Threads(1)->UseRealTime();

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeCurrentThread(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GetMemoryManager().PerformMaintenance(true);
    GetMemoryManager().CleanupCurrentThread();
    return 0;
}
