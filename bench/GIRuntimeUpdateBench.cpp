// The GI runtime's solver step over its worker threads: 64 systems (box rooms of five faces,
// 6 x 6 clusters a face, side by side) lit by one directional light that turns a little every
// frame, solved by the kit's update manager over the engine's worker thread group, with 1 and with
// 4 workers in the same run. The light reaches the kit as its update command, as the runtime sends
// it; each frame is one update of every system.
#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/Precompute.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Lighting/GI/HLRTThreadGroup.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using namespace VorlaGI;

constexpr int kSystems = 64;

PrecomputeQuad Face(const Vector3f& origin, const Vector3f& u, const Vector3f& v)
{
    PrecomputeQuad quad;
    quad.origin = origin;
    quad.edgeU = u;
    quad.edgeV = v;
    quad.albedo = Vector3f(0.7f, 0.6f, 0.5f);
    quad.clustersU = 6;
    quad.clustersV = 6;
    quad.outputWidth = 12;
    quad.outputHeight = 12;
    return quad;
}

struct Rooms
{
    CountingAllocator allocator;
    PrecomputeOutput output;

    Rooms()
    {
        GetMemoryManager().InitializeCurrentThread(0);
        SetAllocator(&allocator);
        PrecomputeScene scene;
        for (int s = 0; s < kSystems; ++s)
        {
            const Vector3f o(float(s) * 5.0f, 0.0f, 0.0f);
            PrecomputeSystem room;
            room.guid = Guid::FromWords(uint64_t(s) + 1, 0x524f4f4d);
            room.quads = {Face(o, Vector3f(0, 0, 4), Vector3f(4, 0, 0)), Face(o, Vector3f(0, 4, 0), Vector3f(0, 0, 4)),
                          Face(o + Vector3f(4, 0, 0), Vector3f(0, 0, 4), Vector3f(0, 4, 0)),
                          Face(o, Vector3f(4, 0, 0), Vector3f(0, 4, 0)),
                          Face(o + Vector3f(0, 0, 4), Vector3f(0, 4, 0), Vector3f(4, 0, 0))};
            scene.systems.push_back(room);
        }
        PrecomputeSettings settings;
        settings.pointsPerClusterSide = 1;
        settings.visibilitySamplesSide = 1;
        settings.skyRays = 8;
        settings.maxTransfersPerCluster = 64;
        if (!Precompute(scene, settings, output))
        {
            std::fprintf(stderr, "GIRuntimeUpdateBench: the rooms were refused\n");
            std::abort();
        }
    }
};

Rooms& TheRooms()
{
    static Rooms rooms;
    return rooms;
}

void BM_RuntimeUpdate(benchmark::State& state)
{
    Rooms& rooms = TheRooms();
    UpdateManagerProperties properties;
    properties.threadGroup = HLRTThreadGroup::Create(int32_t(state.range(0)));
    UpdateManager* manager = CreateUpdateManager(properties);
    for (const PrecomputedSystem& made : rooms.output.systems)
    {
        manager->EnqueueAddSystem(manager->AllocateSystem(made.core, made.workspace, made.visibility, 1));
    }
    InputLight light;
    light.type = kInputLightDirectional;
    light.colour = Vector4f(1, 1, 1, 1);
    const Guid sun = Guid::FromWords(99, 99);
    int frame = 0;
    for (auto _ : state)
    {
        const float angle = 0.3f + 0.01f * float(frame++ % 50);
        light.direction = Vector4f(std::sin(angle), -1.0f, std::cos(angle), 0.0f);
        manager->EnqueueUpdateLight(sun, light);
        manager->Update();
    }
    manager->Release();
    state.SetItemsProcessed(state.iterations() * kSystems);
}
} // namespace

BENCHMARK(BM_RuntimeUpdate)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
