// A 1280 x 720 BGRA frame through the video sampling (a cache texture made per frame, the previous
// one released and flushed, filters and wraps set) against a plain glTexImage2D of the same bytes
// into one texture, on a headless GL context; each iteration waits for GL to finish. Run with
// --benchmark_enable_random_interleaving to alternate them. Aim: sampling within 1.2x of the plain
// upload.
#include "Classes/Vorla/VideoSampling.h"
#include "Classes/VorlaAppControllerRendering.h"
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Platform/Media/PixelBuffer.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kBGRA32TextureFormat = 14;

struct SamplingBenchContext
{
    std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::Create(16, 16);
    std::unique_ptr<GfxDevice> device;
    VorlaKit::PixelBuffer* frame = VorlaKit::PixelBuffer::Create(kWidth, kHeight);

    SamplingBenchContext()
    {
        // Device creation starts the program binary cache, whose folder goes through the registry.
        FileSystem::Create();
        if (context != nullptr)
        {
            SetGLESPlatform(context.get());
            device.reset(CreateGfxDeviceGLES30());
            SetSelectedRenderingAPI(apiOpenGLES3);
        }
        for (size_t i = 0; i < frame->GetDataSize(); ++i)
        {
            frame->GetBaseAddress()[i] = uint8_t(i * 131 + 7);
        }
    }
};

SamplingBenchContext& SamplingBench()
{
    static SamplingBenchContext bench;
    return bench;
}

void BM_SampleBufferToTexture(benchmark::State& state)
{
    SamplingBenchContext& bench = SamplingBench();
    if (bench.device == nullptr)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    CMVideoSampling sampling;
    InitVideoSampling(&sampling);
    const VorlaKit::SampleBuffer sample{bench.frame, 0, 600};
    for (auto _ : state)
    {
        int width = 0;
        int height = 0;
        benchmark::DoNotOptimize(SampleBufferToTexture(&sampling, sample, &width, &height));
        gGles.glFinish();
    }
    ReleaseVideoSampling(&sampling);
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
    state.counters["bgra"] = GetGraphicsCaps().supportsTextureFormat[kBGRA32TextureFormat];
}

void BM_PlainTexImage2D(benchmark::State& state)
{
    SamplingBenchContext& bench = SamplingBench();
    if (bench.device == nullptr)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    const bool bgra = GetGraphicsCaps().supportsTextureFormat[kBGRA32TextureFormat] != 0;
    const GLenum format = bgra ? GL_BGRA_EXT : GL_RGBA;
    GLuint texture = 0;
    gGles.glGenTextures(1, &texture);
    gGles.glBindTexture(GL_TEXTURE_2D, texture);
    for (auto _ : state)
    {
        gGles.glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), kWidth, kHeight, 0, format, GL_UNSIGNED_BYTE,
                           bench.frame->GetBaseAddress());
        gGles.glFinish();
    }
    gGles.glBindTexture(GL_TEXTURE_2D, 0);
    gGles.glDeleteTextures(1, &texture);
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
} // namespace

BENCHMARK(BM_SampleBufferToTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTexImage2D)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
