// The physics manager's fixed step (deferred messages, previous poses, simulate and wait, write-back
// into the Transforms, report dispatch) over game objects with a BoxCollider and a Rigidbody resting in
// a grid on a ground box and a fifth as many falling onto them (the argument is the resting count:
// 100, 1,000 in a 40 x 25 grid, 10,000), 50 steps of 0.02 s, against the same boxes as a raw Bullet
// world stepped with stepSimulation(0.02, 0) and each active body's pose copied into an array.
// Second: an empty scene's fixed step (what the 2D game pays each step) against an empty raw world's
// step plus one job scheduled and awaited on the job queue. Both sides are built fresh for each run
// (not timed) and run alternately in one process, wall-clock (the kit's step runs on a worker). Aims:
// within 1.10x (at 1,000 and 10,000) and 1.5x. Counters: the times, the ratios and the engine's extra
// cost per written body. Figures worth keeping come from the release preset.
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Physics3D/bench/Physics3DBenchScenes.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace
{
using namespace Physics3DBench;

constexpr int kSteps = 50;

void BM_PhysicsFixedStep(benchmark::State& state)
{
    PhysicsManager& manager = StartEngine();
    const int resting = int(state.range(0));
    const std::vector<Vector3f> places = GridPlaces(resting, resting / 5);
    double engine = 0.0;
    double raw = 0.0;
    double writtenBodies = 0.0;
    std::vector<btTransform> poses;
    int round = 0;
    for (auto _ : state)
    {
        for (int half = 0; half < 2; ++half)
        {
            if ((half == 0) == (round % 2 == 0))
            {
                EngineScene scene(places);
                const double start = Seconds();
                for (int step = 0; step < kSteps; ++step)
                {
                    manager.FixedStep(kStep);
                }
                engine += Seconds() - start;
            }
            else
            {
                RawScene scene(places);
                const double start = Seconds();
                for (int step = 0; step < kSteps; ++step)
                {
                    scene.Step(poses);
                    writtenBodies += double(poses.size());
                }
                raw += Seconds() - start;
            }
        }
        ++round;
    }
    const double rounds = double(round);
    state.counters["engine_ms"] = 1e3 * engine / rounds;
    state.counters["raw_ms"] = 1e3 * raw / rounds;
    state.counters["ratio"] = engine / raw;
    state.counters["extra_ns_per_written_body"] = (engine - raw) / writtenBodies * 1e9;
}

void EmptyJob(void*) {}

void BM_PhysicsEmptyFixedStep(benchmark::State& state)
{
    PhysicsManager& manager = StartEngine();
    constexpr int kEmptySteps = 2000;
    RawScene world({});
    std::vector<btTransform> poses;
    double engine = 0.0;
    double raw = 0.0;
    for (auto _ : state)
    {
        double start = Seconds();
        for (int step = 0; step < kEmptySteps; ++step)
        {
            manager.FixedStep(kStep);
        }
        engine += Seconds() - start;
        start = Seconds();
        for (int step = 0; step < kEmptySteps; ++step)
        {
            world.Step(poses);
            JobBatchHandle handle;
            ScheduleJob(handle, &EmptyJob, nullptr);
            AwaitJobBatch(handle);
        }
        raw += Seconds() - start;
    }
    const double steps = double(state.iterations()) * kEmptySteps;
    state.counters["engine_us"] = 1e6 * engine / steps;
    state.counters["raw_us"] = 1e6 * raw / steps;
    state.counters["ratio"] = engine / raw;
}
} // namespace

BENCHMARK(BM_PhysicsFixedStep)->ArgName("resting")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_PhysicsFixedStep)->ArgName("resting")->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PhysicsEmptyFixedStep)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
