// The script-side math types against the engine's records, 1,000,000 items per iteration:
// rotating a vector by a quaternion and normalising it, through VorlaEngine.Quaternion and
// VorlaEngine.Vector3 against the same work on Quaternionf and Vector3f (aim: within 1.1x); and
// Quaternion.LookRotation through its cached internal call against calling the registered native
// function directly (aim: within 1.5x).
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "ScriptAPI/Engine/MathInternalCalls.h"
#include "ScriptAPI/Engine/Quaternion.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Both the length of the point arrays and the number of calls per iteration, so the
// items-per-second figures of all four benchmarks share one base.
constexpr int kCount = 1000000;

// The static initialiser runs on the first call only. Google Benchmark may enter a benchmark
// function several times while it settles on an iteration count, and both LookRotation benchmarks
// come through here, so later calls must do nothing.
void StartRuntime()
{
    static const bool started = []
    {
        RegisterAllInternalCalls();
        Managed::InitializeRuntime();
        return true;
    }();
    (void)started;
}

// The engine side has no rotation operator of its own: the same steps on its records.
Vector3f Rotate(const Quaternionf& q, const Vector3f& p)
{
    // Builds the rotation matrix of q and multiplies p by it; this is a pure rotation only when q
    // has unit length. For q = (0, 0, 0.7071, 0.7071) and p = (1, 0, 0), zz and wz both come to 1,
    // so the result is (0, 1, 0), a quarter turn about z.
    const float x2 = q.x * 2.0f;
    const float y2 = q.y * 2.0f;
    const float z2 = q.z * 2.0f;
    const float xx = q.x * x2;
    const float yy = q.y * y2;
    const float zz = q.z * z2;
    const float xy = q.x * y2;
    const float xz = q.x * z2;
    const float yz = q.y * z2;
    const float wx = q.w * x2;
    const float wy = q.w * y2;
    const float wz = q.w * z2;
    return {(1.0f - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
            (xy + wz) * p.x + (1.0f - (xx + zz)) * p.y + (yz - wx) * p.z,
            (xz - wy) * p.x + (yz + wx) * p.y + (1.0f - (xx + yy)) * p.z};
}

void ScriptSideRotateAndNormalize(benchmark::State& state)
{
    using namespace VorlaEngine;
    // Unit length: 0.01 + 0.04 + 0.09 + 0.86 = 1.
    const Quaternion q(0.1f, 0.2f, 0.3f, 0.927361834f);
    std::vector<Vector3> points(kCount, Vector3(1.0f, 2.0f, 3.0f));
    for (auto _ : state)
    {
        for (Vector3& p : points)
        {
            // Each result is the input of the next iteration. Scaling back to length 3 keeps the
            // values bounded however many iterations run.
            p = Vector3::Normalize(q * p) * 3.0f;
        }
        // Exposing the pointer and then clobbering memory forces the stores into the array to
        // happen; without them the optimiser could drop the work.
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void EngineRotateAndNormalize(benchmark::State& state)
{
    const Quaternionf q(0.1f, 0.2f, 0.3f, 0.927361834f);
    std::vector<Vector3f> points(kCount, Vector3f(1.0f, 2.0f, 3.0f));
    for (auto _ : state)
    {
        for (Vector3f& p : points)
        {
            p = Normalize(Rotate(q, p)) * 3.0f;
        }
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void LookRotationThroughCachedCall(benchmark::State& state)
{
    // Outside the timed loop, so starting the runtime is not counted.
    StartRuntime();
    VorlaEngine::Vector3 forward(1.0f, 0.5f, 0.25f);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            benchmark::DoNotOptimize(VorlaEngine::Quaternion::LookRotation(forward));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void LookRotationDirect(benchmark::State& state)
{
    StartRuntime();
    using Native = Quaternionf (*)(const Vector3f*, const Vector3f*);
    // Resolved once, before timing. The cast is unchecked, so Native must match the registered
    // function's signature exactly.
    const Native native =
        reinterpret_cast<Native>(Managed::ResolveInternalCall(VorlaEngine::MathInternalCalls::kLookRotation));
    Vector3f forward(1.0f, 0.5f, 0.25f);
    const Vector3f up(0.0f, 1.0f, 0.0f);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            benchmark::DoNotOptimize(native(&forward, &up));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(ScriptSideRotateAndNormalize)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineRotateAndNormalize)->Unit(benchmark::kMillisecond);
BENCHMARK(LookRotationThroughCachedCall)->Unit(benchmark::kMillisecond);
BENCHMARK(LookRotationDirect)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
