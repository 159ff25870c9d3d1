// Level selection for 10,000 three-level groups spread through a 1 km cube, with the camera moving
// between calls, against a plain loop over the same reference points that makes one squared-distance
// test and the level compares.
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr int32_t kGroupCount = 10000;

// A group made outside the object registry, owner of every entry; the selection never reads it.
class BenchGroup final : public LODGroup
{
public:
    BenchGroup()
        : LODGroup(kMemRenderer)
    {
        // Heights must fall from level to level; divided into the world size they give the rising
        // switch distances the plain loop uses.
        for (float height : {0.6f, 0.3f, 0.1f})
        {
            LOD& lod = GetLODs().emplace_back();
            lod.screenRelativeHeight = height;
        }
    }

    ~BenchGroup() override = default;
};

// The fixed seed gives both benchmarks the same points, so their times compare the same work.
std::vector<Vector3f> MakePoints()
{
    uint32_t seed = 166;
    auto next = [&seed]()
    {
        seed = seed * 1664525u + 1013904223u;
        // Drops the low 8 bits, the weakest of such a generator, and maps the next 16 to
        // -500..500: 0 gives -500 and 65535 gives 500.
        return float((seed >> 8) & 0xFFFF) / 65535.0f * 1000.0f - 500.0f;
    };
    std::vector<Vector3f> points(kGroupCount);
    for (Vector3f& p : points)
    {
        p = Vector3f(next(), next(), next());
    }
    return points;
}

// Circles the origin at radius 200 and height 10, 0.01 radians a frame. The angle restarts after
// 1000 frames, and the result depends on the frame number alone, so both benchmarks see the same
// path.
LODParameters CameraAt(int64_t frame)
{
    LODParameters parameters;
    parameters.fieldOfView = 60.0f;
    const float t = float(frame % 1000) * 0.01f;
    parameters.cameraPosition = Vector3f(std::cos(t) * 200.0f, 10.0f, std::sin(t) * 200.0f);
    return parameters;
}

void BM_CalculateLODMasks(benchmark::State& state)
{
    BenchGroup group;
    const std::vector<Vector3f> points = MakePoints();
    LODGroupManager manager(kMemRenderer);
    manager.Reserve(kGroupCount + 1);
    for (const Vector3f& p : points)
    {
        // World size 20: distances 33, 67 and 200 units.
        manager.AddLODGroup(group, p, 20.0f);
    }
    std::vector<uint8_t> masks(manager.GetEntryCount());
    std::vector<float> fades(manager.GetEntryCount());
    int64_t frame = 0;
    for (auto _ : state)
    {
        manager.CalculateLODMasks(CameraAt(frame++), masks.data(), fades.data());
        benchmark::DoNotOptimize(masks.data());
        // Together with the call above, makes the compiler treat the masks as read, so the writes
        // can't be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGroupCount);
}

void BM_PlainDistanceLoop(benchmark::State& state)
{
    const std::vector<Vector3f> points = MakePoints();
    const float distances[3] = {20.0f / 0.6f, 20.0f / 0.3f, 20.0f / 0.1f};
    const float maxSqr = distances[2] * distances[2];
    std::vector<uint8_t> masks(kGroupCount);
    // 2 tan(30°), about 1.155, for the 60 degree field of view. Scaling the distance once lets the
    // thresholds stay fixed: the first one, 33.3, is reached at a true distance of about 28.9.
    const float scale = 2.0f * float(std::tan(30.0 * 3.1415927 / 180.0));
    int64_t frame = 0;
    for (auto _ : state)
    {
        const Vector3f camera = CameraAt(frame++).cameraPosition;
        const float scaleSqr = scale * scale;
        for (int32_t i = 0; i < kGroupCount; ++i)
        {
            const float s = SqrMagnitude(points[size_t(i)] - camera) * scaleSqr;
            uint8_t mask = 0;
            if (s <= maxSqr)
            {
                // One bit per level, 0 for culled. At 50 units s is 2500 x 1.333 = 3333, between
                // 33.3² = 1111 and 66.7² = 4444, so the mask is 2. A point exactly at the last
                // distance gets 0.
                mask = s < distances[0] * distances[0] ? 1 : s < distances[1] * distances[1] ? 2 : s < maxSqr ? 4 : 0;
            }
            masks[size_t(i)] = mask;
        }
        benchmark::DoNotOptimize(masks.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGroupCount);
}
} // namespace

BENCHMARK(BM_CalculateLODMasks);
BENCHMARK(BM_PlainDistanceLoop);
BENCHMARK_MAIN();
