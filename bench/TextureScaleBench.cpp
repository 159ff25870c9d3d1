// Bilinear scaling of a 1920 x 1080 frame to 910 x 512 (the custom-level screenshot) with one row
// slice per processor core, against the same row body over every row on one thread. Aim: a speed-up
// of at least 0.6 x the core count.
#include "Game/SpriteBatch/Drawing/TextureScale.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/Core/Threads/Thread.h"

#include <benchmark/benchmark.h>

namespace
{
using Game::TextureScale;
using VorlaEngine::Color;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kNewWidth = 910;
constexpr int32_t kNewHeight = 512;

void PrepareFrame()
{
    auto* pixels =
        reinterpret_cast<Managed::ArrayOf<Color>*>(Managed::NewArray(Managed::ClassOf<Color>(), kWidth * kHeight));
    for (int32_t i = 0; i < kWidth * kHeight; ++i)
    {
        (*pixels)[i] = Color(float(i % 251) / 251.0f, float(i % 241) / 241.0f, 0.5f, 1.0f);
    }
    TextureScale::PrepareScale(pixels, kWidth, kNewWidth, kNewHeight, true);
}

void BM_BilinearAllCores(benchmark::State& state)
{
    PrepareFrame();
    for (auto _ : state)
    {
        TextureScale::ScaleRows(kNewHeight, true, GetProcessorCount());
        benchmark::DoNotOptimize(TextureScale::newColors->Elements());
    }
    state.counters["cores"] = GetProcessorCount();
}

BENCHMARK(BM_BilinearAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BilinearOneThread(benchmark::State& state)
{
    PrepareFrame();
    for (auto _ : state)
    {
        TextureScale::ScaleRows(kNewHeight, true, 1);
        benchmark::DoNotOptimize(TextureScale::newColors->Elements());
    }
}

BENCHMARK(BM_BilinearOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    Managed::InitializeRuntime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
