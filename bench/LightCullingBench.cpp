// A camera's light culling over 1,000 spot and point lights scattered around it (about a third
// reaching into the view, a third near it): the manager's four steps with the sphere tests as one
// job group on 0, 1 and 4 job-queue workers, against a plain loop of the same sphere tests and
// screen rectangles on the calling thread.
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/Lighting/LightManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kBenchLights = 1000;

struct BenchLight : ListedLight
{
};

// Both benchmarks read this one scene and leave its lights as they are, so they cull the same set.
// Each light is allocated on its own because the manager is given a reference to it: its address
// has to stay the same while the vector grows.
struct LightBenchScene
{
    LightBenchScene()
    {
        // A fixed seed, so every run scatters the lights alike.
        uint32_t seed = 2024;
        const auto next = [&seed](float low, float high)
        {
            // The multiplication wraps at 32 bits. The upper 24 bits are kept, which a float holds
            // exactly, and become a fraction from 0 up to but not including 1; a fraction of 0.5
            // makes next(1, 15) return 8.
            seed = seed * 1664525u + 1013904223u;
            return low + (high - low) * float(seed >> 8) / float(1u << 24);
        };
        for (int i = 0; i < kBenchLights; ++i)
        {
            auto light = std::make_unique<BenchLight>();
            ActiveLight& record = light->light;
            record.type = i % 2 == 0 ? kLightSpot : kLightPoint;
            record.position = Vector3f(next(-150, 150), next(-150, 150), next(-30, 130));
            record.range = next(1.0f, 15.0f);
            record.spotCotangent = 3.7320507f;
            // Unrotated, with the light's position in the last column; the position is stored
            // twice and both copies have to agree.
            record.localToWorldNoScale.SetIdentity();
            record.localToWorldNoScale.Get(0, 3) = record.position.x;
            record.localToWorldNoScale.Get(1, 3) = record.position.y;
            record.localToWorldNoScale.Get(2, 3) = record.position.z;
            record.brightness = 1.0f;
            manager.AddLight(*light);
            lights.push_back(std::move(light));
        }
        // A camera at the origin looking along +z: 60 degrees, near 0.3, far 100.
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        Matrix4x4f view;
        view.SetIdentity();
        // The projection looks along -z, so the view flips z: a point at z 10 in the world lands
        // at -10 in view space, in front of the camera.
        view.Get(2, 2) = -1.0f;
        Matrix4x4f worldToClip = projection;
        worldToClip *= view;
        Plane planes[6];
        ExtractProjectionPlanes(worldToClip, planes);
        SetCullingPlanes(parameters, planes, 6);
        parameters.worldToClipMatrix = worldToClip;
        parameters.viewDirection = Vector3f(0, 0, 1);
        // The near and far distances repeat those given to SetPerspective above and have to change
        // with them.
        parameters.nearPlaneDistance = 0.3f;
        parameters.farPlaneDistance = 100.0f;
        parameters.shadowDistance = 50.0f;
    }

    LightManager manager;
    std::vector<std::unique_ptr<BenchLight>> lights;
    SceneCullingParameters parameters;
};

LightBenchScene& GetLightBenchScene()
{
    static LightBenchScene scene;
    return scene;
}

// The argument is the number of workers. The queue is created and destroyed within each run,
// outside the timed loop, so no run inherits the workers of another.
void BM_FindActiveLights(benchmark::State& state)
{
    LightBenchScene& scene = GetLightBenchScene();
    CreateJobQueue(uint32_t(state.range(0)));
    size_t active = 0;
    {
        // Lives in a scope of its own so that it is destroyed before the job queue is. The light
        // count is copied out for the counter because the results are gone by then.
        CullResults results;
        for (auto _ : state)
        {
            scene.manager.FindActiveLights(results, scene.parameters);
            active = results.activeLights.lights.size();
            benchmark::DoNotOptimize(results.activeLights.lights.data());
        }
    }
    DestroyJobQueue();
    state.counters["active"] = double(active);
}

// Real time is needed because the CPU time reported by default is that of the main thread and
// would leave out the work done on the workers.
BENCHMARK(BM_FindActiveLights)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainLightLoop(benchmark::State& state)
{
    const LightBenchScene& scene = GetLightBenchScene();
    const SceneCullingParameters& parameters = scene.parameters;
    // Sized for every light passing, so rects[count] stays in range: count never gets ahead of the
    // lights visited.
    std::vector<Rectf> rects(scene.lights.size());
    for (auto _ : state)
    {
        size_t count = 0;
        for (const auto& light : scene.lights)
        {
            const ActiveLight& record = light->light;
            // A spot's sphere has to reach the rim of its cone, which is farther away than its
            // range. The factor is sqrt(1 + 1 / c²) for the cotangent c of 3.7320507 set in the
            // scene, and must change with it. A range of 10 gives a radius of 10.35.
            const float radius = record.type == kLightSpot ? record.range * 1.0352762f : record.range;
            const float outside = PointDistanceOutsidePlanes(record.position, parameters.cullingPlanes, 6);
            // The cheap sphere test comes first and the rectangle is worked out only for lights
            // that pass it. A light whose rectangle is refused does not advance count, so the next
            // light reuses its slot.
            if (radius > outside &&
                CalculateLightScreenRect(parameters, record, record.localToWorldNoScale, rects[count]))
            {
                ++count;
            }
        }
        benchmark::DoNotOptimize(rects.data());
        benchmark::DoNotOptimize(count);
    }
}

BENCHMARK(BM_PlainLightLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
