// PackTextures of 256 RGBA32 textures of mixed sizes (sides of 32 to 128 texels) into an atlas of
// at most 2048 x 2048, against copying the same pixels into a 2048 x 2048 ARGB32 image with
// BlitImageAt at the rectangles one packing chose. No device: the atlas is packed, not uploaded.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureAtlas.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
// Builds one shared set of noise-filled textures on first use and times two ways of laying their
// pixels out in an atlas. Both benchmarks take the set from BenchSet, so they work on the same
// sources and the same atlas object. The blit benchmark does its own packing ahead of its timed
// loop to get the rectangles and the atlas size, so it does not depend on the other having run
// first.
constexpr int32_t kAtlasBenchCount = 256;
constexpr int32_t kAtlasBenchMax = 2048;

struct AtlasBenchSet
{
    std::vector<Texture2D*> sources;
    Texture2D* atlas = nullptr;
};

AtlasBenchSet& BenchSet()
{
    static AtlasBenchSet set = []
    {
        // The engine classes have to be started before the first CreateObjectByClassID below.
        StartEngineClasses();
        GetGraphicsCaps().maxTextureSize = kAtlasBenchMax;
        AtlasBenchSet made;
        uint32_t seed = 61;
        // A linear congruential generator with a fixed seed, so sizes and pixels repeat from run
        // to run. The low bits of such a generator have short periods (the lowest just
        // alternates), hence the shift. The first call turns 61 into 1115440248 and returns
        // 4357188; modulo 4 that is 0, so the first width is 32.
        auto next = [&seed]()
        {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (int32_t i = 0; i < kAtlasBenchCount; ++i)
        {
            auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
            const int32_t width = 32 * int32_t(1 + next() % 4);
            const int32_t height = 32 * int32_t(1 + next() % 4);
            texture->InitTexture(width, height, int32_t(TextureFormat::RGBA32), 0, 1, 0);
            const SharedTextureData& store = *texture->GetPixelStore();
            for (uint32_t b = 0; b < store.GetDataSize(); ++b)
            {
                store.GetData()[b] = uint8_t(next());
            }
            made.sources.push_back(texture);
        }
        made.atlas = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        return made;
    }();
    return set;
}

void BM_PackTextures(benchmark::State& state)
{
    AtlasBenchSet& set = BenchSet();
    std::vector<Rectf> rects(kAtlasBenchCount);
    for (auto _ : state)
    {
        const bool packed = PackTextures(set.atlas, kAtlasBenchMax, kAtlasBenchCount, set.sources.data(), rects.data(),
                                         0, false, false);
        benchmark::DoNotOptimize(packed);
    }
    state.counters["atlas_side"] = set.atlas->GetDataWidth();
}

BENCHMARK(BM_PackTextures)->Unit(benchmark::kMillisecond);

void BM_BlitAtPrecomputedRects(benchmark::State& state)
{
    AtlasBenchSet& set = BenchSet();
    std::vector<Rectf> rects(kAtlasBenchCount);
    // Untimed: fills rects and gives the atlas the size that is read next.
    PackTextures(set.atlas, kAtlasBenchMax, kAtlasBenchCount, set.sources.data(), rects.data(), 0, false, false);
    const int32_t width = set.atlas->GetDataWidth();
    const int32_t height = set.atlas->GetDataHeight();
    PixelBuffer destination(width, height, TextureFormat::ARGB32);
    std::vector<PixelBufferRef> sources;
    for (Texture2D* texture : set.sources)
    {
        const SharedTextureData& store = *texture->GetPixelStore();
        // Rows are taken as tightly packed at 4 bytes a texel, so a 96-texel row has a stride of
        // 384.
        sources.emplace_back(store.GetWidth(), store.GetHeight(), store.GetWidth() * 4, TextureFormat::RGBA32,
                             store.GetData());
    }
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kAtlasBenchCount; ++i)
        {
            // The rectangles are fractions of the atlas, scaled back to texels here. Adding 0.5
            // before the cast rounds to the nearest texel: a product of 95.9999 would otherwise
            // truncate to 95 instead of 96.
            PixelBufferRef::BlitImageAt(destination, int32_t(rects[size_t(i)].x * float(width) + 0.5f),
                                        int32_t(rects[size_t(i)].y * float(height) + 0.5f), sources[size_t(i)]);
        }
        benchmark::DoNotOptimize(destination.data);
    }
}

BENCHMARK(BM_BlitAtPrecomputedRects)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
