// 1,000,000 renderer look-ups of the GI scene mapping, by ids drawn at random from its 100,000
// renderers (the GI runtime asks once per renderer of a system), against std::unordered_map<int32_t,
// int32_t> over the same ids, asked in the same order, in one run. Aim: within 2x of the map.
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Lighting/EnlightenSceneMapping.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int kRenderers = 100000;
constexpr int kLookups = 1000000;

struct Scene
{
    EnlightenSceneMapping mapping;
    std::unordered_map<int32_t, int32_t> map;
    std::vector<int32_t> queries;
};

const Scene& GetScene()
{
    static const Scene scene = []
    {
        GetMemoryManager().InitializeCurrentThread(0);
        std::mt19937 random(7);
        Scene made;
        // Instance ids as a loaded scene hands them out: spread, in no order of their own.
        std::vector<int32_t> ids;
        for (int i = 0; i < kRenderers; ++i)
        {
            ids.push_back(int32_t(i) * 6 + 10000);
        }
        std::shuffle(ids.begin(), ids.end(), random);
        for (int i = 0; i < kRenderers; ++i)
        {
            EnlightenRendererInformation renderer;
            renderer.renderer = PPtr<Object>(ids[size_t(i)]);
            renderer.systemId = i / 16;
            made.mapping.m_Renderers.push_back(renderer);
            made.map.emplace(ids[size_t(i)], i);
        }
        made.mapping.BuildRendererLookup();
        std::uniform_int_distribution<int> pick(0, kRenderers - 1);
        for (int i = 0; i < kLookups; ++i)
        {
            made.queries.push_back(ids[size_t(pick(random))]);
        }
        return made;
    }();
    return scene;
}

void MappingLookup(benchmark::State& state)
{
    const Scene& scene = GetScene();
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (const int32_t id : scene.queries)
        {
            sum += scene.mapping.FindRendererInformation(id)->systemId;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void UnorderedMapLookup(benchmark::State& state)
{
    const Scene& scene = GetScene();
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (const int32_t id : scene.queries)
        {
            sum += scene.mapping.m_Renderers[size_t(scene.map.find(id)->second)].systemId;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
} // namespace

BENCHMARK(MappingLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(UnorderedMapLookup)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
