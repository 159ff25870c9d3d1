// Renderer culling of 200,000 nodes (static and dynamic lists) on 7 workers against 0 workers, the
// outputs compared once before timing; and the packed four-plane box test against the plain
// per-plane loop over the same boxes and six planes.
// Aims on an idle 8-core machine: the workers at least 3x faster, the packed test at least 1.5x.
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Renderers/SceneNode.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
constexpr size_t kNodeCount = 200000;

// A box of +-100 around the origin: about half the random boxes are visible.
const Plane kBenchPlanes[6] = {{1, 0, 0, 100},  {-1, 0, 0, 100}, {0, 1, 0, 100},
                               {0, -1, 0, 100}, {0, 0, 1, 100},  {0, 0, -1, 100}};

std::vector<AABB> MakeBoxes(size_t count)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<float> position(-200.0f, 200.0f);
    std::uniform_real_distribution<float> extent(0.5f, 5.0f);
    std::vector<AABB> boxes(count);
    for (AABB& box : boxes)
    {
        box = AABB(Vector3f(position(random), position(random), position(random)),
                   Vector3f(extent(random), extent(random), extent(random)));
    }
    return boxes;
}

// Any non-null renderer pointer will do: the culling never calls it.
BaseRenderer* BenchRenderer()
{
    static char storage;
    return reinterpret_cast<BaseRenderer*>(&storage);
}

struct BenchScene
{
    std::vector<AABB> boxes = MakeBoxes(kNodeCount);
    std::vector<SceneNode> nodes;
    std::vector<int32_t> output[2];
    SceneCullingParameters parameters;
    CullingOutput result;

    BenchScene()
    {
        std::mt19937 random(3);
        nodes.resize(kNodeCount);
        for (SceneNode& node : nodes)
        {
            node.renderer = BenchRenderer();
            node.layer = int32_t(random() % 32);
        }
        SetCullingPlanes(parameters, kBenchPlanes, 6);
        parameters.cullingMask = ~(1u << 7);
        parameters.layerCull = kLayerCullSpherical;
        for (float& distance : parameters.layerFarCullDistances)
        {
            distance = 250.0f;
        }
        const size_t half = kNodeCount / 2;
        parameters.renderers[kStaticRenderers] = CullingList{boxes.data(), nodes.data(), half};
        parameters.renderers[kDynamicRenderers] =
            CullingList{boxes.data() + half, nodes.data() + half, kNodeCount - half};
        for (int n = 0; n < 2; ++n)
        {
            output[n].resize(half);
            result.visible[n] = IndexList{output[n].data(), 0, int32_t(half)};
        }
    }

    void Cull()
    {
        JobBatchHandle occlusionFence;
        JobBatchHandle sceneFence;
        ScheduleRendererCulling(occlusionFence, sceneFence, parameters, result);
        AwaitJobBatch(sceneFence);
    }

    std::vector<int32_t> Visible(int n) const
    {
        return std::vector<int32_t>(result.visible[n].indices, result.visible[n].indices + result.visible[n].size);
    }
};

BenchScene& GetBenchScene()
{
    static BenchScene scene;
    return scene;
}

// The 0-worker and 7-worker results must agree before anything is timed.
void CheckWorkersAgree()
{
    BenchScene& scene = GetBenchScene();
    CreateJobQueue(0);
    scene.Cull();
    const std::vector<int32_t> serial[2] = {scene.Visible(0), scene.Visible(1)};
    DestroyJobQueue();
    CreateJobQueue(7);
    scene.Cull();
    const bool same = serial[0] == scene.Visible(0) && serial[1] == scene.Visible(1);
    DestroyJobQueue();
    if (!same)
    {
        std::fprintf(stderr, "culling with 7 workers differs from culling with none\n");
        std::exit(1);
    }
}

// Argument: the worker count.
void BM_ScheduleRendererCulling(benchmark::State& state)
{
    BenchScene& scene = GetBenchScene();
    CreateJobQueue(uint32_t(state.range(0)));
    scene.Cull(); // untimed round: the queue's records are in place
    for (auto _ : state)
    {
        scene.Cull();
        benchmark::DoNotOptimize(scene.result.visible[1].size);
    }
    DestroyJobQueue();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kNodeCount));
}

void BM_IntersectAABBPlaneSet(benchmark::State& state)
{
    const std::vector<AABB>& boxes = GetBenchScene().boxes;
    PackedPlanes4 packed[2];
    PrepareOptimizedPlanes(kBenchPlanes, 6, packed);
    for (auto _ : state)
    {
        int visible = 0;
        for (const AABB& box : boxes)
        {
            visible += IntersectAABBPlaneSet(box, packed, 6) ? 1 : 0;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(boxes.size()));
}

void BM_IntersectAABBPlanes(benchmark::State& state)
{
    const std::vector<AABB>& boxes = GetBenchScene().boxes;
    for (auto _ : state)
    {
        int visible = 0;
        for (const AABB& box : boxes)
        {
            visible += IntersectAABBPlanes(box, kBenchPlanes, 6) ? 1 : 0;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(boxes.size()));
}
} // namespace

BENCHMARK(BM_ScheduleRendererCulling)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IntersectAABBPlaneSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntersectAABBPlanes)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The engine sets its allocators up before anything schedules jobs.
    GetMemoryManager().InitializeCurrentThread(0);
    CheckWorkersAgree();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GetMemoryManager().PerformMaintenance(true);
    GetMemoryManager().CleanupCurrentThread();
    return 0;
}
