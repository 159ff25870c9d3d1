// A 2048 x 2048 texture with its full mip chain uploaded on a headless GL context: RGBA32 through
// UploadTextureGLES (the direct path) and ARGB32 through it (the converting path), against raw
// glTexStorage2D and glTexSubImage2D calls per level with the same data. Each iteration makes a new
// texture and waits for GL to finish. Aim: direct within 1.1x of raw, converting within 1.5x.
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlesTextureUpload.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr int kUploadSide = 2048;

struct UploadBenchContext
{
    std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::Create(16, 16);
    std::unique_ptr<GfxDevice> device;
    std::vector<uint8_t> data;
    int levels = GetMipCount(kUploadSide, kUploadSide, 1);

    UploadBenchContext()
    {
        if (context != nullptr)
        {
            SetGLESPlatform(context.get());
            device.reset(CreateGfxDeviceGLES30());
        }
        data.resize(GetMipChainSize(kUploadSide, kUploadSide, TextureFormat::RGBA32));
        for (size_t i = 0; i < data.size(); ++i)
        {
            data[i] = uint8_t(i * 131 + 7);
        }
    }
};

UploadBenchContext& UploadBench()
{
    static UploadBenchContext bench;
    return bench;
}

void UploadThroughDevice(benchmark::State& state, TextureFormat format)
{
    UploadBenchContext& bench = UploadBench();
    if (bench.device == nullptr)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    const TextureID id = bench.device->CreateTextureID();
    for (auto _ : state)
    {
        UploadTextureGLES(id, kGlesTexDim2D, format, bench.data.data(), bench.data.size(), bench.data.size(),
                          kUploadSide, kUploadSide, 1, bench.levels, 0);
        gGles.glFinish();
        state.PauseTiming();
        DeleteTextureGLES(id);
        state.ResumeTiming();
    }
    bench.device->FreeTextureID(id);
}

void BM_UploadRGBA32(benchmark::State& state)
{
    UploadThroughDevice(state, TextureFormat::RGBA32);
}

void BM_UploadARGB32Converted(benchmark::State& state)
{
    UploadThroughDevice(state, TextureFormat::ARGB32);
}

void BM_RawTexStorageAndSubImage(benchmark::State& state)
{
    UploadBenchContext& bench = UploadBench();
    if (bench.device == nullptr)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    // The direct path drops the 1 x 1 level, so the raw loop uploads the same levels.
    const int levels = bench.levels - 1;
    for (auto _ : state)
    {
        GLuint texture = 0;
        gGles.glGenTextures(1, &texture);
        gGles.glBindTexture(GL_TEXTURE_2D, texture);
        gGles.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gGles.glTexStorage2D(GL_TEXTURE_2D, bench.levels, GL_RGBA8, kUploadSide, kUploadSide);
        gGles.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        const uint8_t* level = bench.data.data();
        for (int l = 0; l < levels; ++l)
        {
            const int side = std::max(1, kUploadSide >> l);
            gGles.glTexSubImage2D(GL_TEXTURE_2D, l, 0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, level);
            level += GetImageSize(side, side, TextureFormat::RGBA32);
        }
        gGles.glFinish();
        state.PauseTiming();
        gGles.glDeleteTextures(1, &texture);
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(BM_UploadRGBA32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadARGB32Converted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawTexStorageAndSubImage)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
