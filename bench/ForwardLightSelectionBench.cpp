// The forward light selection for 500 objects with 16 lights each, against a plain loop that
// appends each object's 16 lights to its block unsorted, and against the like-for-like floor: a
// plain loop that sorts each list the same way (the main light apart, the important and the first
// four other lights per pixel, the next four per vertex) and adds every further light into the
// object's spherical harmonics, which the selection must do and the plain append does not.
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Lighting/ForwardLights.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr int kObjects = 500;
constexpr int kLightsPerObject = 16;

// Inputs shared by the three benchmarks, computed without random numbers so that each run
// classifies the same lists. The 64 lights stand on an 8 by 8 grid 3 units apart, the 500 objects
// on a grid of 20 columns and 25 rows.
struct SelectionBenchScene
{
    SelectionBenchScene()
    {
        for (int i = 0; i < 64; ++i)
        {
            ActiveLight light;
            // Light 0 is the one directional light; the other multiples of 3 make 21 spots, and
            // the remaining 42 are points.
            light.type = i == 0 ? kLightDirectional : (i % 3 == 0 ? kLightSpot : kLightPoint);
            // Lights 0, 11, 22, 33, 44 and 55 get mode 1, which the score below and the plain
            // split treat as important.
            light.renderMode = i % 11 == 0 ? 1 : 0;
            light.position = Vector3f(float(i % 8) * 3.0f, 1.0f, float(i / 8) * 3.0f);
            light.range = 6.0f;
            light.localToWorldNoScale.SetIdentity();
            active.lights.push_back(light);
        }
        active.hasMainLight = true;
        for (int object = 0; object < kObjects; ++object)
        {
            std::vector<ObjectLightEntry> list;
            for (int k = 0; k < kLightsPerObject; ++k)
            {
                // 3 and 64 share no factor, so the 16 indices of one object are distinct. Object 1
                // gets 7, 10, 13 and so on up to 52. Light 0 is in some lists and not in others.
                const int32_t index = (object * 7 + k * 3) % 64;
                // The base score falls from 20 to 5, so the 1000 bonus puts important lights first
                // whatever their place. For object 1, light 22 at k = 5 scores 1015 and passes
                // light 7 with 20.
                list.push_back(ObjectLightEntry{
                    index, 20.0f - float(k) + (active.lights[size_t(index)].renderMode == 1 ? 1000.0f : 0.0f)});
            }
            std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
            lists.push_back(list);
            bounds.push_back(AABB(Vector3f(float(object % 20), 0.5f, float(object / 20)), Vector3f(0.5f, 0.5f, 0.5f)));
        }
    }

    ActiveLights active;
    std::vector<std::vector<ObjectLightEntry>> lists;
    std::vector<AABB> bounds;
    float ambient[kForwardSHCoefficientCount] = {};
};

SelectionBenchScene& Scene()
{
    // Built on first use. Callers do this before their timed loop, so the setup is not measured.
    static SelectionBenchScene scene;
    return scene;
}

void BM_ClassifyForwardLights(benchmark::State& state)
{
    SelectionBenchScene& scene = Scene();
    const ForwardLightManager manager;
    std::vector<ForwardLightBlock> blocks(kObjects);
    dynamic_array<const ActiveLight*> lights;
    for (auto _ : state)
    {
        // Emptied for every pass over the objects, so firstLight starts again at 0 for the first
        // object.
        lights.clear_dont_free();
        for (int object = 0; object < kObjects; ++object)
        {
            ForwardLightQuery query;
            query.worldBounds = &scene.bounds[size_t(object)];
            query.lightList = scene.lists[size_t(object)].data();
            query.lightListCount = kLightsPerObject;
            query.activeLights = &scene.active;
            // The same limit as kPixelLights in the plain split; change both together or the two
            // stop doing comparable work.
            query.pixelLightCount = 4;
            query.ambientProbe = scene.ambient;
            // Taken before the call, while the size of the shared list still marks where this
            // object's turn begins.
            blocks[size_t(object)].firstLight = uint32_t(lights.size());
            manager.ClassifyForwardLights(query, blocks[size_t(object)], lights);
        }
        benchmark::DoNotOptimize(lights.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_ClassifyForwardLights)->Unit(benchmark::kMicrosecond);

void BM_PlainAppendOfEachObjectsLights(benchmark::State& state)
{
    SelectionBenchScene& scene = Scene();
    std::vector<ForwardLightBlock> blocks(kObjects);
    dynamic_array<const ActiveLight*> lights;
    for (auto _ : state)
    {
        lights.clear_dont_free();
        for (int object = 0; object < kObjects; ++object)
        {
            ForwardLightBlock& block = blocks[size_t(object)];
            std::copy(scene.ambient, scene.ambient + kForwardSHCoefficientCount, block.coefficients);
            block.firstLight = uint32_t(lights.size());
            for (const ObjectLightEntry& entry : scene.lists[size_t(object)])
            {
                // Light 0 is appended like the others when it is listed, and mainLight is not set:
                // this loop measures copying alone.
                lights.push_back(&scene.active.lights[size_t(entry.lightIndex)]);
            }
            block.additiveLightCount = kLightsPerObject;
        }
        benchmark::DoNotOptimize(lights.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_PlainAppendOfEachObjectsLights)->Unit(benchmark::kMicrosecond);

void BM_PlainSplitWithHarmonics(benchmark::State& state)
{
    SelectionBenchScene& scene = Scene();
    std::vector<ForwardLightBlock> blocks(kObjects);
    dynamic_array<const ActiveLight*> lights;
    constexpr int32_t kPixelLights = 4;
    for (auto _ : state)
    {
        lights.clear_dont_free();
        for (int object = 0; object < kObjects; ++object)
        {
            ForwardLightBlock& block = blocks[size_t(object)];
            SphericalHarmonicsL2 sh;
            // Starts from the ambient values again for each object, so one object's leftover
            // lights do not leak into the next.
            std::copy(scene.ambient, scene.ambient + kForwardSHCoefficientCount, sh.sh);
            block.firstLight = uint32_t(lights.size());
            // Every object gets light 0 as its main light, even when its own list does not contain
            // it.
            block.mainLight = &scene.active.lights[0];
            // Vertex lights wait here until the list has been walked, so that an object's pixel
            // lights stay contiguous in the shared list.
            const ActiveLight* vertexLights[kMaxForwardVertexLights];
            int32_t pixelCount = 0;
            int32_t vertexCount = 0;
            for (const ObjectLightEntry& entry : scene.lists[size_t(object)])
            {
                // Already taken as the main light; counting it here would light the object with it
                // twice.
                if (entry.lightIndex == 0)
                {
                    continue;
                }
                const ActiveLight& light = scene.active.lights[size_t(entry.lightIndex)];
                // An important light goes per pixel even past the limit, but it also uses up a
                // slot. Object 0 skips light 0, then takes 33, 3, 6 and 9 per pixel; 12 is the
                // first to go on to the vertex lights.
                if (light.renderMode == 1 || pixelCount < kPixelLights)
                {
                    lights.push_back(&light);
                    ++pixelCount;
                }
                else if (vertexCount < kMaxForwardVertexLights)
                {
                    vertexLights[vertexCount++] = &light;
                }
                else
                {
                    ForwardLights::AddLightToSH(scene.bounds[size_t(object)], light, sh, 1.0f);
                }
            }
            // Gives each block its layout: from firstLight, additiveLightCount pixel lights and
            // then vertexLightCount vertex lights.
            for (int32_t k = 0; k < vertexCount; ++k)
            {
                lights.push_back(vertexLights[k]);
            }
            block.additiveLightCount = pixelCount;
            block.vertexLightCount = vertexCount;
            std::copy(sh.sh, sh.sh + kForwardSHCoefficientCount, block.coefficients);
        }
        benchmark::DoNotOptimize(lights.data());
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_PlainSplitWithHarmonics)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
