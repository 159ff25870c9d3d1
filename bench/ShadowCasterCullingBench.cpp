// Shadow-caster culling of 200,000 nodes for one directional light through the job path, with 0
// workers and with the machine's workers (at least 2), against a plain loop that tests each node's
// box against the same caster planes and applies the same filters. The outputs are compared once
// before timing.
// Aims: 0 workers within 1.3x of the plain loop, the workers faster than it.
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/Culling/ShadowCasterCulling.h"
#include "Runtime/Camera/Culling/ShadowCulling.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/SceneNode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr size_t kNodeCount = 200000;

// The smallest renderer a node can point to: only the shadow flag differs between instances, and
// the overrides do nothing or return 0.
class BenchCaster final : public BaseRenderer
{
public:
    explicit BenchCaster(uint8_t castShadows)
        : BaseRenderer(kRendererMesh)
    {
        SetCastShadows(castShadows);
    }

    void Render(int32_t, const ShaderChannelBindings&) override {}

    int32_t GetLayer() const override { return 0; }

    int32_t GetMaterialCount() const override { return 0; }

    int32_t GetMaterial(int32_t) const override { return 0; }

    void UpdateTransformInfo() override {}
};

// Leaves one core for the calling thread, with a floor of two workers: 8 cores give 7, 2 cores
// give 2. hardware_concurrency may return 0 when the count is unknown, which also gives 2.
uint32_t BenchWorkerCount()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return std::max(2u, cores > 1 ? cores - 1 : 1u);
}

// Holds the input of both paths and their separate outputs. parameters points into boxes and
// nodes, and filter points at setup, so the object must not be copied or moved, and the vectors
// must not be resized after construction.
struct BenchScene
{
    BenchCaster casting{1};
    BenchCaster notCasting{0};
    std::vector<AABB> boxes;
    std::vector<SceneNode> nodes;
    SceneCullingParameters parameters;
    ShadowCullingSetup setup;
    ActiveLight sun;
    LightShadowCasterCulling record;
    Plane planes[kMaxShadowCasterPlanes];
    int planeCount = 0;
    ShadowCasterCullingParameters filter;
    std::vector<int32_t> plain;

    BenchScene()
    {
        // A fixed seed gives the same scene on every run of one build.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> horizontal(-150.0f, 150.0f);
        std::uniform_real_distribution<float> depth(-200.0f, 20.0f);
        std::uniform_real_distribution<float> height(-20.0f, 60.0f);
        std::uniform_real_distribution<float> extent(0.5f, 3.0f);
        boxes.resize(kNodeCount);
        nodes.resize(kNodeCount);
        for (size_t i = 0; i < kNodeCount; ++i)
        {
            // The order in which constructor arguments are evaluated is unspecified, so another
            // compiler may draw different boxes from the same seed. Both paths still cull the same
            // ones.
            boxes[i] = AABB(Vector3f(horizontal(random), height(random), depth(random)),
                            Vector3f(extent(random), extent(random), extent(random)));
            // Every ninth node points to the renderer that casts no shadows: 22223 of the 200000,
            // starting with node 0.
            nodes[i].renderer = i % 9 == 0 ? &notCasting : &casting;
            nodes[i].layer = int32_t(random() % 32);
        }
        parameters.cullShadowCasters = true;
        // Leaves out layer 5 alone, about one node in 32, so the layer filter has something to
        // reject.
        parameters.cullingMask = ~(1u << 5);
        // Takes raw pointers, so it has to come after the resize calls. Only the dynamic list is
        // filled, and JobResult reads only that one.
        parameters.renderers[kDynamicRenderers] = CullingList{boxes.data(), nodes.data(), kNodeCount};

        ShadowCameraView view;
        view.nearClip = view.projectionNear = 0.3f;
        view.farClip = view.projectionFar = 500.0f;
        // Repeats the near, far and aspect values set in the fields around it; change them
        // together, or the view contradicts its own matrix.
        view.worldToClip.SetPerspective(60.0f, 1.5f, 0.3f, 500.0f);
        view.worldToCamera.SetIdentity();
        view.cameraToWorld.SetIdentity();
        view.aspect = 1.5f;
        QualitySetting quality;
        quality.shadows = 1;
        quality.shadowDistance = 80.0f;
        // Reads parameters and the view, so both must be complete by now.
        PrepareShadowCullingSetup(view, quality, &parameters, nullptr, -1, setup);

        sun.type = kLightDirectional;
        sun.shadowType = 1;
        Matrix4x4f rotation;
        rotation.SetBasis(Vector3f(1, 0, 0), Normalize(Vector3f(0, 0.8f, -0.6f)),
                          Normalize(Vector3f(0.3f, -0.6f, -0.7f)));
        // The axes have unit length but are not perpendicular (the first and third have a dot
        // product of about 0.31), so a transpose would not invert this matrix and the full inverse
        // is needed.
        InvertMatrix4x4Full(rotation, sun.worldToLocal);

        // These planes serve the plain loop. They depend on setup and on the light's matrix, so
        // both are prepared first.
        planeCount = CalculateLightCasterCullingPlanes(setup, false, sun.type, GetLightLocalToWorld(sun), planes);
        // Copies only the base part of filter; the setup pointer is a member of its own and is set
        // next.
        static_cast<SceneCullingParameters&>(filter) = parameters;
        filter.setup = &setup;
        // Room for the case where every node is kept, so CullPlain can write by index without
        // growing the vector.
        plain.resize(kNodeCount);
    }

    // Needs a live job queue, which the callers create first. The wait comes before returning
    // because the jobs write into record, which the next call uses again.
    void CullWithJobs()
    {
        ActiveLight* lights[] = {&sun};
        LightShadowCasterCulling* records[] = {&record};
        ScheduleShadowCasterCulling(lights, records, 1, parameters, setup, false);
        AwaitJobBatch(record.job);
    }

    std::vector<int32_t> JobResult() const
    {
        const IndexList& list = record.lists[kDynamicRenderers];
        return std::vector<int32_t>(list.indices, list.indices + list.size);
    }

    // The same tests as the range jobs, in one loop over every node.
    size_t CullPlain()
    {
        // Nodes are visited in order, so the kept indices ascend. The comparison with the job path
        // is element by element and therefore checks order as well as content.
        size_t kept = 0;
        for (size_t i = 0; i < kNodeCount; ++i)
        {
            const AABB& box = boxes[i];
            const SceneNode& node = nodes[i];
            // The box test runs first, and the filters see only nodes that pass it.
            if (IntersectAABBPlanes(box, planes, planeCount) && CullingNodeFilter(node, filter) &&
                ShadowCasterFilter(filter, node, box))
            {
                plain[kept++] = int32_t(i);
            }
        }
        return kept;
    }
};

BenchScene& GetBenchScene()
{
    static BenchScene scene;
    return scene;
}

// Runs the plain loop once, then the job path with each worker count that is timed later. Any
// difference ends the process with code 1, so no timings are reported for paths that disagree.
void CheckOutputsAgree()
{
    BenchScene& scene = GetBenchScene();
    const size_t kept = scene.CullPlain();
    // Only the first kept entries count; the rest of plain is unused space.
    const std::vector<int32_t> expected(scene.plain.begin(), scene.plain.begin() + std::ptrdiff_t(kept));
    for (uint32_t workers : {0u, BenchWorkerCount()})
    {
        // Each round has its own queue, destroyed before the next is created.
        CreateJobQueue(workers);
        scene.CullWithJobs();
        const bool same = scene.JobResult() == expected;
        DestroyJobQueue();
        if (!same)
        {
            std::fprintf(stderr, "caster culling with %u workers differs from the plain loop\n", workers);
            std::exit(1);
        }
    }
    // Goes to stderr, so it does not mix with the benchmark report on stdout.
    std::fprintf(stderr, "%zu of %zu nodes cast shadows into the view; %u workers on %u cores\n", kept, kNodeCount,
                 BenchWorkerCount(), std::thread::hardware_concurrency());
}

// Argument: the worker count.
void BM_ShadowCasterCulling(benchmark::State& state)
{
    BenchScene& scene = GetBenchScene();
    CreateJobQueue(uint32_t(state.range(0)));
    scene.CullWithJobs(); // untimed round: the queue's records and the lists are in place
    for (auto _ : state)
    {
        scene.CullWithJobs();
        benchmark::DoNotOptimize(scene.record.lists[kDynamicRenderers].size);
    }
    DestroyJobQueue();
    // Counts nodes tested, not nodes kept, so the rate can be compared with the plain loop's.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kNodeCount));
}

void BM_PlainCasterLoop(benchmark::State& state)
{
    BenchScene& scene = GetBenchScene();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scene.CullPlain());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kNodeCount));
}
} // namespace

// Both use wall time. With workers, much of the work happens on other threads, and the main
// thread's CPU time would leave it out.
BENCHMARK(BM_PlainCasterLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ShadowCasterCulling)
    ->Arg(0)
    ->Arg(int64_t(BenchWorkerCount()))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    // The engine sets its allocators up before anything schedules jobs.
    GetMemoryManager().InitializeCurrentThread(0);
    // The first use of the scene, so it is built here, after the allocators are set up and outside
    // any timing.
    CheckOutputsAgree();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Every queue created above has been destroyed by now, so none of its workers is running when
    // this thread's allocator state is cleaned up.
    GetMemoryManager().PerformMaintenance(true);
    GetMemoryManager().CleanupCurrentThread();
    return 0;
}
