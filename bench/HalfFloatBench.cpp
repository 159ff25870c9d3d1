// The table-driven half conversions of the image operations over 16 M values against the
// processor's F16C conversions (scalar), and decoding a 2048 x 2048 ETC2_RGBA8 level (cost per
// texel from the items counter).
#include "Runtime/Core/Math/HalfFloat.h"
#include "Runtime/Textures/Image/ETC2Decoder.h"

#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// Times single-value conversions between half and float, and a block texture decode, each as its
// own registered benchmark. Each direction has two loops that read the same lazily built input
// array and differ in the conversion call alone, so their times compare directly. Inputs and
// output buffers are made before the timed loop. The count here is 16 x 2^20 = 16,777,216 values.
constexpr size_t kCount = 16u << 20;

// Built on the first call and shared afterwards; the fixed seed repeats the same values from run
// to run.
const std::vector<uint16_t>& Halves()
{
    static const std::vector<uint16_t> values = []
    {
        std::vector<uint16_t> v(kCount);
        std::mt19937 random(1);
        for (uint16_t& h : v)
        {
            // Finite halves: both converters agree on them.
            do
            {
                // The cast keeps the low 16 bits. An exponent field of all ones is drawn again:
                // 0x7C01 (a NaN) is rejected, 0x7BFF (65504) stays, and so do zeros and
                // subnormals.
                h = uint16_t(random());
            } while ((h & 0x7C00) == 0x7C00);
        }
        return v;
    }();
    return values;
}

const std::vector<float>& Floats()
{
    static const std::vector<float> values = []
    {
        std::vector<float> v(kCount);
        std::mt19937 random(2);
        // Pixel-like values: the table covers magnitudes from 2^-14 below 2^15.
        std::uniform_real_distribution<float> range(-16.0f, 16.0f);
        for (float& f : v)
        {
            // About 64 of the draws can be expected below 2^-14 in magnitude: a share of 2^-18 of
            // 2^24 values.
            f = range(random);
        }
        return v;
    }();
    return values;
}

void BM_HalfToFloatTable(benchmark::State& state)
{
    const std::vector<uint16_t>& in = Halves();
    std::vector<float> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
        {
            out[i] = HalfToFloat(in[i]);
        }
        benchmark::ClobberMemory();
    }
    // Widened before multiplying: at 2^24 items a pass, a 32-bit product would overflow at 128
    // passes.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

BENCHMARK(BM_HalfToFloatTable)->Unit(benchmark::kMillisecond);

void BM_HalfToFloatF16C(benchmark::State& state)
{
    const std::vector<uint16_t>& in = Halves();
    std::vector<float> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
        {
            out[i] = _cvtsh_ss(in[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

BENCHMARK(BM_HalfToFloatF16C)->Unit(benchmark::kMillisecond);

void BM_FloatToHalfTable(benchmark::State& state)
{
    const std::vector<float>& in = Floats();
    std::vector<uint16_t> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
        {
            out[i] = FloatToHalf(in[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

BENCHMARK(BM_FloatToHalfTable)->Unit(benchmark::kMillisecond);

void BM_FloatToHalfF16C(benchmark::State& state)
{
    const std::vector<float>& in = Floats();
    std::vector<uint16_t> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
        {
            // The rounding mode is an immediate operand, so nearest-even applies whatever the
            // thread's current rounding mode is.
            out[i] = _cvtss_sh(in[i], _MM_FROUND_TO_NEAREST_INT);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

BENCHMARK(BM_FloatToHalfF16C)->Unit(benchmark::kMillisecond);

void BM_DecodeETC2RGBA8(benchmark::State& state)
{
    constexpr int kSide = 2048;
    // One 16-byte block covers 4 x 4 texels: 512 x 512 blocks make 4,194,304 bytes, against
    // 16,777,216 bytes decoded.
    std::vector<uint8_t> blocks(size_t(kSide / 4) * (kSide / 4) * 16);
    std::mt19937 random(3);
    for (uint8_t& b : blocks)
    {
        b = uint8_t(random());
    }
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    for (auto _ : state)
    {
        DecodeETC2RGBA8Image(pixels.data(), blocks.data(), blocks.size(), kSide, kSide, kSide, kSide);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

BENCHMARK(BM_DecodeETC2RGBA8)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
