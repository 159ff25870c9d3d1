// Reflection-probe selection for 2,000 renderers spread over 64 overlapping cube probes: the
// manager's FindProbesForRenderer against a plain loop that computes the same overlaps and keeps
// the two largest without sorting.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbesManager.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Measures how fast the two best probes are found for each of a fixed set of boxes.
// ProbeBenchScene starts the engine, creates the probes, has the manager rebuild its data from
// them and then generates the renderer boxes. Both timed functions call Scene() before they ask
// for the manager, so the engine is up and the probe data is built by then. Nothing in the timing
// loops moves a probe or a box.
constexpr int kBenchProbes = 64;
constexpr int kBenchRenderers = 2000;

struct ProbeBenchScene
{
    ProbeBenchScene()
    {
        RunInitCallbacks();
        StartEngineClasses();
        uint32_t seed = 77;
        const auto next = [&seed](float low, float high)
        {
            // Unsigned arithmetic wraps at 32 bits by definition. The top 24 bits divided by 2^24
            // give a fraction from 0 to just under 1, which a float holds exactly, and that is
            // scaled to the range from low to high.
            seed = seed * 1664525u + 1013904223u;
            return low + (high - low) * float(seed >> 8) / float(1u << 24);
        };
        // An 8 x 8 grid of probes 10 apart whose 16-wide boxes overlap their neighbours.
        for (int i = 0; i < kBenchProbes; ++i)
        {
            Vorla::GameObject& object =
                CreateGameObjectWithComponents("Probe", "Transform", "ReflectionProbe", nullptr);
            GetTransformOf(object)->SetPosition(Vector3f(float(i % 8) * 10.0f, 0.0f, float(i / 8) * 10.0f));
            auto* probe = static_cast<ReflectionProbe*>(object.FindComponentOfExactClass(ReflectionProbe::kClassID));
            probe->SetBoxSize(Vector3f(16.0f, 16.0f, 16.0f));
            probe->SetImportance(i % 3 == 0 ? 2 : 1);
        }
        GetReflectionProbesManager()->RebuildProbeData();
        for (int i = 0; i < kBenchRenderers; ++i)
        {
            // Probe centres run from 0 to 70 in x and z and their boxes reach 8 further, covering
            // -8 to 78. Renderer centres from -5 to 75 therefore lie inside at least one probe
            // box.
            renderers.emplace_back(Vector3f(next(-5, 75), next(-2, 2), next(-5, 75)),
                                   Vector3f(next(0.2f, 2), next(0.2f, 2), next(0.2f, 2)));
        }
    }

    std::vector<AABB> renderers;
};

ProbeBenchScene& Scene()
{
    static ProbeBenchScene scene;
    return scene;
}

void BM_FindProbesForRenderer(benchmark::State& state)
{
    const ProbeBenchScene& scene = Scene();
    const ReflectionProbesManager& manager = *GetReflectionProbesManager();
    ReflectionProbeSetup out;
    for (auto _ : state)
    {
        for (const AABB& renderer : scene.renderers)
        {
            manager.FindProbesForRenderer(renderer, nullptr, 1, out);
            benchmark::DoNotOptimize(out.blend);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBenchRenderers);
}

BENCHMARK(BM_FindProbesForRenderer)->Unit(benchmark::kMicrosecond);

void BM_PlainTwoLargestOverlaps(benchmark::State& state)
{
    const ProbeBenchScene& scene = Scene();
    const std::vector<ProbeBoxBounds>& bounds = GetReflectionProbesManager()->GetCubeBounds();
    for (auto _ : state)
    {
        for (const AABB& renderer : scene.renderers)
        {
            // Volumes 5, 9, 7 give {5, 0}, then {9, 5}, then {9, 7}. The strict comparisons keep
            // the earlier probe on a tie, and a volume of zero is not taken, so an unfilled slot
            // keeps index -1. Importance plays no part here.
            float best[2] = {0.0f, 0.0f};
            int64_t index[2] = {-1, -1};
            for (size_t i = 0; i < bounds.size(); ++i)
            {
                const float volume = OverlapVolume(renderer, AABB(bounds[i].center, bounds[i].extents));
                if (volume > best[0])
                {
                    best[1] = best[0];
                    index[1] = index[0];
                    best[0] = volume;
                    index[0] = int64_t(i);
                }
                else if (volume > best[1])
                {
                    best[1] = volume;
                    index[1] = int64_t(i);
                }
            }
            benchmark::DoNotOptimize(index);
            benchmark::DoNotOptimize(best);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBenchRenderers);
}

BENCHMARK(BM_PlainTwoLargestOverlaps)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
