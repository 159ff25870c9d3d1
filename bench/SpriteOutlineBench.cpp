// Outline tracing and tight-mesh generation of a 512 x 512 sprite whose alpha is smooth value noise
// with per-texel jitter (irregular blobs with ragged edges and holes), against one pass that counts
// the opaque texels of the same image.
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Renderers/Sprites/SpriteOutline.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
// Each benchmark builds its own image before its timed loop, so generating the noise is not part
// of either figure. The generator starts from a fixed seed, so both cases and every run read
// identical pixels. The counting pass therefore gives the cost of touching each texel once,
// against which the mesh time can be read.
constexpr int32_t kSpriteSize = 512;

std::vector<ColorRGBA32> MakeNoisyAlpha()
{
    uint32_t seed = 2024;
    auto next = [&seed]()
    {
        // The unsigned product wraps modulo 2^32, and the shift below drops the low bits, which
        // repeat with short periods in such a generator.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) & 0xFFFF;
    };
    constexpr int32_t kCell = 32;
    // One more lattice point than cells per side, 512 / 32 + 1 = 17, so that cx + 1 and cy + 1
    // stay in range at the last cell, 15.
    constexpr int32_t kCells = kSpriteSize / kCell + 1;
    std::vector<float> lattice(size_t(kCells) * kCells);
    for (float& v : lattice)
    {
        v = float(next()) / 65535.0f;
    }
    std::vector<ColorRGBA32> pixels(size_t(kSpriteSize) * kSpriteSize);
    for (int32_t y = 0; y < kSpriteSize; ++y)
    {
        for (int32_t x = 0; x < kSpriteSize; ++x)
        {
            const int32_t cx = x / kCell;
            const int32_t cy = y / kCell;
            const float fx = float(x % kCell) / kCell;
            const float fy = float(y % kCell) / kCell;
            const float a = lattice[size_t(cy) * kCells + cx];
            const float b = lattice[size_t(cy) * kCells + cx + 1];
            const float c = lattice[size_t(cy + 1) * kCells + cx];
            const float d = lattice[size_t(cy + 1) * kCells + cx + 1];
            // Bilinear blend of the cell's four corners: x = 40 gives cx = 1 and fx = 8 / 32 =
            // 0.25.
            const float v = (a + (b - a) * fx) * (1.0f - fy) + (c + (d - c) * fx) * fy;
            const float jitter = (float(next()) / 65535.0f - 0.5f) * 0.1f;
            // Jitter spans -0.05 to 0.05, so only texels with v between about 0.5 and 0.6 can
            // flip, which roughens the edges.
            pixels[size_t(y) * kSpriteSize + x].a = v + jitter > 0.55f ? 255 : 0;
        }
    }
    return pixels;
}

void BM_SpriteTightMesh(benchmark::State& state)
{
    const std::vector<ColorRGBA32> pixels = MakeNoisyAlpha();
    SpriteOutlineSettings settings;
    settings.rect = Rectf(0, 0, kSpriteSize, kSpriteSize);
    settings.pixelsPerUnit = 100.0f;
    settings.detail = -1.0f;
    size_t indexCount = 0;
    for (auto _ : state)
    {
        // Declared inside the loop so that each iteration starts with empty outputs; their
        // allocation and release are timed too.
        dynamic_array<SpriteVertex> vertices;
        dynamic_array<uint16_t> indices;
        Rectf bounds;
        Vector4f uvTransform;
        GenerateSpriteOutlineFromPixels({pixels.data(), kSpriteSize, kSpriteSize}, settings,
                                        {nullptr, &vertices, &indices, &bounds, &uvTransform});
        // Kept outside the loop because the indices die with the iteration; the counter shows the
        // last one's triangles.
        indexCount = indices.size();
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["triangles"] = double(indexCount / 3);
}

BENCHMARK(BM_SpriteTightMesh)->Unit(benchmark::kMillisecond);

void BM_CountOpaqueTexels(benchmark::State& state)
{
    const std::vector<ColorRGBA32> pixels = MakeNoisyAlpha();
    for (auto _ : state)
    {
        size_t opaque = 0;
        for (const ColorRGBA32& p : pixels)
        {
            opaque += p.a > 0 ? 1 : 0;
        }
        // Without this the compiler could drop the unused count and the loop with it.
        benchmark::DoNotOptimize(opaque);
    }
}

BENCHMARK(BM_CountOpaqueTexels)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
