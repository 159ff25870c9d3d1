// The GI meta pass's post-processing of one 1024 x 1024 read-back with a chart map (a grid of 16
// charts, a quarter of the texels empty along the chart borders): one dilation pass and one
// downsample into 512 x 512, against a plain 3 x 3 box filter over the same image into a buffer
// of the same size, in one run.
#include "Runtime/Lighting/GI/GIAlbedoPostProcess.h"
#include "Runtime/Lighting/GI/GIImage.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{
constexpr int32_t kSide = 1024;

struct Scene
{
    std::vector<uint32_t> image;
    std::vector<uint32_t> charts;
    GIImage chartMap{};
};

const Scene& GetScene()
{
    static const Scene scene = []
    {
        Scene made;
        made.image.resize(size_t(kSide) * kSide);
        made.charts.resize(made.image.size());
        std::mt19937 random(3);
        for (int32_t y = 0; y < kSide; ++y)
        {
            for (int32_t x = 0; x < kSide; ++x)
            {
                const size_t i = size_t(y) * kSide + x;
                made.charts[i] = uint32_t(y / 256 * 4 + x / 256);
                const bool border = x % 256 < 32 || y % 256 < 32;
                made.image[i] = border ? 0u : (random() & 0x00FFFFFFu) | 0xFF000000u;
            }
        }
        made.chartMap.pixels = made.charts.data();
        made.chartMap.width = kSide;
        made.chartMap.height = kSide;
        return made;
    }();
    return scene;
}

void PostProcessWithCharts(benchmark::State& state)
{
    const Scene& scene = GetScene();
    std::vector<uint32_t> out(size_t(kSide / 2) * (kSide / 2));
    for (auto _ : state)
    {
        GIAlbedoPostProcess::PostProcess(scene.image.data(), kSide, kSide, 1, 1, out.data(), &scene.chartMap);
        benchmark::DoNotOptimize(out.data());
    }
}

// The peer: every texel the per-byte mean of its 3 x 3 block (edges clamped).
void BoxFilter3x3(benchmark::State& state)
{
    const Scene& scene = GetScene();
    std::vector<uint32_t> out(scene.image.size());
    for (auto _ : state)
    {
        const uint32_t* in = scene.image.data();
        for (int32_t y = 0; y < kSide; ++y)
        {
            const int32_t y0 = y > 0 ? y - 1 : y;
            const int32_t y1 = y < kSide - 1 ? y + 1 : y;
            for (int32_t x = 0; x < kSide; ++x)
            {
                const int32_t x0 = x > 0 ? x - 1 : x;
                const int32_t x1 = x < kSide - 1 ? x + 1 : x;
                uint32_t sum[4] = {};
                uint32_t n = 0;
                for (int32_t yy = y0; yy <= y1; ++yy)
                {
                    for (int32_t xx = x0; xx <= x1; ++xx)
                    {
                        const uint32_t t = in[size_t(yy) * kSide + xx];
                        sum[0] += t & 0xFF;
                        sum[1] += (t >> 8) & 0xFF;
                        sum[2] += (t >> 16) & 0xFF;
                        sum[3] += t >> 24;
                        ++n;
                    }
                }
                out[size_t(y) * kSide + x] =
                    (sum[0] / n) | ((sum[1] / n) << 8) | ((sum[2] / n) << 16) | ((sum[3] / n) << 24);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}
} // namespace

BENCHMARK(PostProcessWithCharts)->Unit(benchmark::kMillisecond);
BENCHMARK(BoxFilter3x3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
