// The GI kit's solver: 100 updates of one 2,000-cluster system (an open box of five faces, 20 x 20
// clusters each, one sample point per cluster, the 64 strongest transfers kept per cluster, 8,000
// output texels of up to four weights) lit by one directional light, through the update manager's
// command queue and the serial thread group; against a plain loop over the same sparse arrays doing
// the same sums (direct light with its shadow rays, the bounce, the output texels) in the same run.
#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/GIEncoding.h"
#include "Platform/GIKit/GIGeometry.h"
#include "Platform/GIKit/PayloadLayout.h"
#include "Platform/GIKit/Precompute.h"
#include "Platform/GIKit/ThreadGroup.h"
#include "Platform/GIKit/UpdateManager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
using namespace VorlaGI;

// One benchmark iteration is this many updates. Both benchmarks multiply their item count by it,
// so the reported rate is in updates, not iterations.
constexpr int kUpdates = 100;

// A parallelogram spanned by u and v from the origin. Its 20 x 20 clusters and 40 x 40 texels over
// five faces give the 2,000 clusters and 8,000 texels of the system.
PrecomputeQuad Face(const Vector3f& origin, const Vector3f& u, const Vector3f& v)
{
    PrecomputeQuad quad;
    quad.origin = origin;
    quad.edgeU = u;
    quad.edgeV = v;
    quad.albedo = Vector3f(0.7f, 0.6f, 0.5f);
    quad.clustersU = 20;
    quad.clustersV = 20;
    quad.outputWidth = 40;
    quad.outputHeight = 40;
    return quad;
}

// The allocator is declared before the output, so it is destroyed after it. Its address is handed
// to the kit, so a Scene must not be copied or moved while in use; TheScene keeps the single
// static one.
struct Scene
{
    CountingAllocator allocator;
    PrecomputeOutput output;
    InputLight light;

    Scene()
    {
        // Set before Precompute, so the kit already has its allocator when the system's data is
        // made.
        SetAllocator(&allocator);
        PrecomputeScene scene;
        PrecomputeSystem box;
        box.guid = Guid::FromWords(1, 1);
        // For each face the cross product of its first and second edge points into the box: the
        // floor's (0, 0, 4) x (4, 0, 0) is (0, 16, 0). Swapping the two edges would turn it
        // outwards. The side at y = 4 is left open.
        box.quads = {Face(Vector3f(0, 0, 0), Vector3f(0, 0, 4), Vector3f(4, 0, 0)),
                     Face(Vector3f(0, 0, 0), Vector3f(0, 4, 0), Vector3f(0, 0, 4)),
                     Face(Vector3f(4, 0, 0), Vector3f(0, 0, 4), Vector3f(0, 4, 0)),
                     Face(Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 4, 0)),
                     Face(Vector3f(0, 0, 4), Vector3f(0, 4, 0), Vector3f(4, 0, 0))};
        scene.systems.push_back(box);
        PrecomputeSettings settings;
        settings.pointsPerClusterSide = 1;
        settings.visibilitySamplesSide = 1;
        settings.skyRays = 8;
        settings.maxTransfersPerCluster = 64;
        Precompute(scene, settings, output);
        light.type = kInputLightDirectional;
        light.direction = Vector4f(0.3f, -1.0f, 0.2f, 0.0f);
        light.colour = Vector4f(1, 1, 1, 1);
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_UpdateManagerSerialGroup(benchmark::State& state)
{
    Scene& scene = TheScene();
    const PrecomputedSystem& made = scene.output.systems.at(0);
    UpdateManagerProperties properties;
    properties.threadGroup = SerialThreadGroup::Create(1);
    UpdateManager* manager = CreateUpdateManager(properties);
    CpuSystem* system = manager->AllocateSystem(made.core, made.workspace, made.visibility, 0);
    manager->EnqueueAddSystem(system);
    // The system and the light are queued once, ahead of the timed loop. The light never changes,
    // so the loop times updates alone.
    manager->EnqueueUpdateLight(Guid::FromWords(9, 9), scene.light);
    for (auto _ : state)
    {
        for (int i = 0; i < kUpdates; ++i)
        {
            manager->Update();
        }
        benchmark::DoNotOptimize(system->GetOutputMemory(0));
    }
    manager->Release();
    state.SetItemsProcessed(state.iterations() * kUpdates);
}

void BM_PlainLoop(benchmark::State& state)
{
    Scene& scene = TheScene();
    const PrecomputedSystem& made = scene.output.systems.at(0);
    SystemCoreView core;
    InputWorkspaceView workspace;
    VisibilityView visibility;
    // These calls fill the views, so they come before the sizes below are read from the core's
    // header.
    ValidateRadSystemCore(made.core, core);
    ValidateInputWorkspace(made.workspace, workspace);
    ValidateVisibilityData(made.visibility, visibility);
    const size_t clusters = size_t(core.header.clusterCount);
    const size_t texels = size_t(core.header.outputWidth) * size_t(core.header.outputHeight);
    // Three floats for each cluster, red, green and blue side by side: cluster 5 is at 15 to 17.
    // Previous starts at zero, so the first update gathers no bounce, and each later one gathers
    // from the update before it.
    std::vector<float> previous(clusters * 3, 0.0f);
    std::vector<float> next(clusters * 3, 0.0f);
    std::vector<float> arriving(clusters * 3, 0.0f);
    std::vector<uint32_t> counts(clusters, 0);
    std::vector<uint32_t> output(texels, 0);
    // The number of sample points in a cluster does not change between updates, so it is counted
    // once, outside the timed part.
    for (int32_t p = 0; p < workspace.pointCount; ++p)
    {
        ++counts[workspace.points[p].cluster];
    }
    const FalloffTable& falloff = DefaultFalloffTable();
    for (auto _ : state)
    {
        for (int i = 0; i < kUpdates; ++i)
        {
            // Points add into this array, so what the last update left in it has to go first.
            std::fill(arriving.begin(), arriving.end(), 0.0f);
            for (int32_t p = 0; p < workspace.pointCount; ++p)
            {
                const SamplePointRecord& point = workspace.points[p];
                const Vector3f position = ToVector(point.position);
                const Vector3f normal = ToVector(point.normal);
                Vector3f light;
                Vector3f toLight;
                float distance = 0.0f;
                // A point the light does not reach adds nothing and skips its shadow rays.
                if (!LightArrival(scene.light, falloff, position, normal, &light, &toLight, &distance))
                {
                    continue;
                }
                bool blocked = false;
                for (int32_t q = 0; q < visibility.quadCount && !blocked; ++q)
                {
                    const OccluderQuad& quad = visibility.quads[q];
                    // The ray starts slightly off the surface along the normal, so that the face
                    // the point lies on does not block it. The search ends at the first quad hit.
                    blocked = RayHitsParallelogram(position + normal * kRayOffset, toLight, ToVector(quad.origin),
                                                   ToVector(quad.edgeU), ToVector(quad.edgeV), 0.0f, distance, nullptr,
                                                   nullptr);
                }
                if (!blocked)
                {
                    arriving[point.cluster * 3 + 0] += light.x;
                    arriving[point.cluster * 3 + 1] += light.y;
                    arriving[point.cluster * 3 + 2] += light.z;
                }
            }
            for (size_t c = 0; c < clusters; ++c)
            {
                float gathered[3] = {0.0f, 0.0f, 0.0f};
                // The transfers of cluster c lie between its own offset and the next one, so the
                // offsets need one entry more than there are clusters. Offsets of 128 and 192 mean
                // 64 transfers; equal offsets mean none, and the gathered light stays zero.
                for (uint32_t t = core.transferOffsets[c]; t < core.transferOffsets[c + 1]; ++t)
                {
                    const TransferRecord& transfer = core.transfers[t];
                    // Reads go to previous and writes to next, so the result does not depend on
                    // the order in which clusters are visited.
                    const float* b = &previous[size_t(transfer.cluster) * 3];
                    gathered[0] += transfer.factor * b[0];
                    gathered[1] += transfer.factor * b[1];
                    gathered[2] += transfer.factor * b[2];
                }
                // Turns the sum over a cluster's points into their mean. Counts of 0 and 1 both
                // give 1, which avoids a division by zero.
                const float inverse = counts[c] > 1 ? 1.0f / float(counts[c]) : 1.0f;
                for (int channel = 0; channel < 3; ++channel)
                {
                    // A reference, so arriving afterwards holds direct light plus bounce, which
                    // the texel loop reads. With four points summing to 2.0, 0.1 gathered, albedo
                    // 0.7 and no emission, a becomes 0.6 and next gets 0.42.
                    float& a = arriving[c * 3 + size_t(channel)];
                    a = a * inverse + gathered[channel];
                    next[c * 3 + size_t(channel)] =
                        core.clusters[c].emission[channel] + core.clusters[c].albedo[channel] * a;
                }
            }
            // Runs after the cluster loop because it needs the finished arriving light. It blends
            // that light, before albedo and emission are applied; a texel with no weights encodes
            // a sum of zero.
            for (size_t texel = 0; texel < texels; ++texel)
            {
                const TexelRange& range = core.texels[texel];
                float sum[3] = {0.0f, 0.0f, 0.0f};
                for (uint32_t w = range.first; w < range.first + range.count; ++w)
                {
                    const float* a = &arriving[size_t(core.weights[w].cluster) * 3];
                    sum[0] += core.weights[w].weight * a[0];
                    sum[1] += core.weights[w].weight * a[1];
                    sum[2] += core.weights[w].weight * a[2];
                }
                output[texel] = EncodeRGBM(sum[0], sum[1], sum[2], kOutputRgbmRange);
            }
            // Exchanges the two buffers without copying. The old values now in next need no
            // clearing, since the cluster loop overwrites every one of them.
            previous.swap(next);
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations() * kUpdates);
}

// The reported time covers a whole iteration: 250 ms would be 2.5 ms an update.
BENCHMARK(BM_UpdateManagerSerialGroup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);
} // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
