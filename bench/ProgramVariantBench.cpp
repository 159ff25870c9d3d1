// Picking a program variant for the current keywords: Prismark::Program::GetMatchingSubProgram over
// a program of 64 variants, asked 1 M times with requests cycling through 32 keyword sets (so all
// but the first 32 are cache hits), against looking the same answers up in a
// std::unordered_map keyed by the whole 128-bit set.
#include "Runtime/Shaders/ShaderProgram.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int kVariantCount = 64;
constexpr int kRequestSetCount = 32;
constexpr int64_t kRequests = 1000000;

// Keyword sets spread over both words, as a scene's mix of lights, shadows and fog gives.
ShaderKeywordMask BenchKeywordSet(int index, int salt)
{
    ShaderKeywordMask set;
    for (int bit = 0; bit < 6; ++bit)
    {
        if ((index >> bit) & 1)
        {
            set.Enable((bit * 7 + salt) % 40);
        }
    }
    if (index & 1)
    {
        set.Enable(64 + index % 8);
    }
    return set;
}

struct Key128Hash
{
    size_t operator()(const ShaderKeywordMask& set) const
    {
        return std::hash<uint64_t>()(set.words[0]) ^ (std::hash<uint64_t>()(set.words[1]) * 0x9E3779B97F4A7C15ull);
    }
};

struct VariantBenchSetup
{
    Prismark::Program* program = Prismark::Program::Create(kVariantCount, 1);
    std::vector<ShaderKeywordMask> requests;

    VariantBenchSetup()
    {
        for (int i = 0; i < kVariantCount; ++i)
        {
            Prismark::SubProgram* variant = new Prismark::SubProgram(("variant " + std::to_string(i)).c_str(), nullptr);
            variant->SetKeywordSet(BenchKeywordSet(i, 0));
            program->AddSubProgram(variant);
        }
        for (int i = 0; i < kRequestSetCount; ++i)
        {
            requests.push_back(BenchKeywordSet(i * 2 + 1, i % 3));
        }
    }

    ~VariantBenchSetup() { Prismark::Program::Release(program); }
};

void BM_ProgramGetMatchingSubProgram(benchmark::State& state)
{
    VariantBenchSetup setup;
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (int64_t i = 0; i < kRequests; ++i)
        {
            ShaderKeywordMask matched;
            int32_t status = 0;
            sum += reinterpret_cast<uintptr_t>(setup.program->GetMatchingSubProgram(
                nullptr, nullptr, setup.requests[size_t(i % kRequestSetCount)], matched, status));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
}

void BM_UnorderedMapOf128BitSets(benchmark::State& state)
{
    VariantBenchSetup setup;
    std::unordered_map<ShaderKeywordMask, Prismark::SubProgram*, Key128Hash> map;
    for (const ShaderKeywordMask& request : setup.requests)
    {
        map[request] = setup.program->FindBestSubProgram(request);
    }
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (int64_t i = 0; i < kRequests; ++i)
        {
            sum += reinterpret_cast<uintptr_t>(map.find(setup.requests[size_t(i % kRequestSetCount)])->second);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
}
} // namespace

BENCHMARK(BM_ProgramGetMatchingSubProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapOf128BitSets)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
