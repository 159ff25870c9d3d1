// The module's fixed step (effector pass, previous poses, world step, sleep handling, write-back into
// the Transforms) over Rigidbody2D game objects with a 0.5 x 0.5 BoxCollider2D each, dropped from a
// grid onto a ground box (100 as 10 x 10, 1,000 as 25 x 40, 10,000 as 80 x 125), against a world of
// raw library bodies built the same way and stepped directly, each awake body's pose then copied into
// an array of Transform-like records (position and a quaternion about z, as the module writes its
// Transforms; the peer used to keep the bare angle and so skipped the rotation's sine and cosine).
// Both run the same 300 steps of 0.02 s from rest, alternately in one process, timed in
// thread processor time. Counters: the two times, their ratio over all 300 steps and over the first
// 100 (nothing asleep yet), and the module's extra cost per written body. Aim: the module within
// 1.05x of the raw world at 1,000 and 10,000 bodies. The 10,000 case runs once and only with
// BENCH_LARGE set: it takes minutes. Figures worth keeping come from the release preset.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/bench/Physics2DStepScenes.h"

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr int kSteps = 300;
constexpr int kEarlySteps = 100;

void StartEngine()
{
    static const bool started = []
    {
        // The player gives its main thread a temporary stack before anything else; so does this.
        GetMemoryManager().InitializeCurrentThread(0);
        RunInitCallbacks();
        StartEngineClasses();
        ResolveManagerClassIDs();
        CreatePhysics2DManager();
        for (int32_t slot : {int32_t(kPhysics2DSettingsSlot), int32_t(kTimeManagerSlot)})
        {
            SetManagerBySlot(slot, CreateManagerFromCode(slot));
        }
        return true;
    }();
    (void)started;
}

struct Timed
{
    double all = 0.0;
    double early = 0.0;
};

// The thread's own processor time, so that other work on a shared machine counts less.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

template <class Scene>
Timed RunSteps(Scene& scene, double& heights)
{
    Timed timed;
    const double start = ThreadSeconds();
    for (int step = 0; step < kSteps; ++step)
    {
        scene.Step();
        if (step + 1 == kEarlySteps)
        {
            timed.early = ThreadSeconds() - start;
        }
    }
    timed.all = ThreadSeconds() - start;
    heights = scene.SumOfHeights();
    return timed;
}

void BM_Physics2DStep(benchmark::State& state)
{
    StartEngine();
    Physics2DStepScene layout;
    layout.columns = int(state.range(1));
    layout.rows = int(state.range(0) / state.range(1));
    Timed module;
    Timed raw;
    double awakeBodySteps = 0.0;
    double largestDifference = 0.0;
    int round = 0;
    for (auto _ : state)
    {
        double moduleHeights = 0.0;
        double rawHeights = 0.0;
        // Alternate which world runs first, so that neither always meets a warm cache.
        for (int half = 0; half < 2; ++half)
        {
            if ((half == 0) == (round % 2 == 0))
            {
                ModulePhysics2DStepScene scene(layout);
                const Timed t = RunSteps(scene, moduleHeights);
                module.all += t.all;
                module.early += t.early;
            }
            else
            {
                RawPhysics2DStepScene scene(layout);
                const Timed t = RunSteps(scene, rawHeights);
                raw.all += t.all;
                raw.early += t.early;
                awakeBodySteps += double(scene.CountAwake());
            }
        }
        largestDifference = std::max(largestDifference, std::fabs(moduleHeights - rawHeights));
        ++round;
    }
    const double rounds = double(round);
    state.counters["module_ms"] = module.all / rounds * 1e3;
    state.counters["raw_ms"] = raw.all / rounds * 1e3;
    state.counters["ratio_300"] = module.all / raw.all;
    state.counters["ratio_first_100"] = module.early / raw.early;
    // Over the first 100 steps every body is awake and written each step.
    state.counters["extra_ns_per_body_write"] =
        (module.early - raw.early) / rounds / (double(kEarlySteps) * layout.columns * layout.rows) * 1e9;
    state.counters["raw_awake_at_end"] = awakeBodySteps / rounds;
    // Zero while both worlds simulate the same motion, so that both times measure the same work.
    state.counters["height_difference"] = largestDifference;
}

BENCHMARK(BM_Physics2DStep)
    ->ArgNames({"bodies", "columns"})
    ->Args({100, 10})
    ->Args({1000, 25})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
// Registered only when BENCH_LARGE is set in the environment: the 10,000-body pile takes minutes.
const bool g_LargeRegistered =
    std::getenv("BENCH_LARGE") != nullptr && benchmark::RegisterBenchmark("BM_Physics2DStep", BM_Physics2DStep)
                                                     ->ArgNames({"bodies", "columns"})
                                                     ->Args({10000, 80})
                                                     ->Unit(benchmark::kMillisecond)
                                                     ->Iterations(1) != nullptr;
} // namespace

BENCHMARK_MAIN();
