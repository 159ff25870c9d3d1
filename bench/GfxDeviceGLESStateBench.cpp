// 20,000 alternations between two sets of blend, depth and raster states on a 16 x 16 headless GL
// surface: through the OpenGL ES device, which compares every change with its cache, against a raw GL
// loop that makes the same minimal calls (the ones the device sends). Aim: the device within 1.5x.
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// Both benchmarks share one GL context and device, built on first use, and skip with an error when
// there is no device. The device run creates its state objects before timing, so the timed loop
// holds only the set calls; the raw run sends the matching GL calls straight through gGles. That
// raw run changes GL without the device's cache hearing of it, so the device benchmark has to run
// first, as the registration order at the end gives.
constexpr int kAlternations = 20000;

struct GlesBenchContext
{
    // Declared before the device because members are destroyed in reverse order: the device goes
    // while its context still exists.
    std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::Create(16, 16);
    std::unique_ptr<GfxDevice> device;

    GlesBenchContext()
    {
        if (context != nullptr)
        {
            SetGLESPlatform(context.get());
            device.reset(CreateGfxDeviceGLES30());
        }
    }
};

GlesBenchContext& BenchContext()
{
    static GlesBenchContext bench;
    return bench;
}

struct StateSet
{
    const InternedBlendState* blend;
    const InternedDepthState* depth;
    const InternedRasterState* raster;
};

void BM_DeviceStateAlternation(benchmark::State& state)
{
    GfxDevice* device = BenchContext().device.get();
    if (device == nullptr)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    BlendStateDesc alpha;
    alpha.srcBlend = alpha.srcBlendAlpha = kBlendSrcAlpha;
    alpha.dstBlend = alpha.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    BlendStateDesc additive;
    // The source factors keep the descriptor's defaults; the raw loop's counterpart passes GL_ONE
    // for all four factors.
    additive.dstBlend = additive.dstBlendAlpha = kBlendOne;
    DepthStateDesc depthOn;
    DepthStateDesc depthOff;
    depthOff.depthWrite = 0;
    depthOff.depthFunc = kFuncDisabled;
    RasterStateDesc cullBack;
    RasterStateDesc cullOff;
    cullOff.cullMode = kCullOff;
    const StateSet sets[2] = {
        {device->CreateBlendState(alpha), device->CreateDepthState(depthOn), device->CreateRasterState(cullBack)},
        {device->CreateBlendState(additive), device->CreateDepthState(depthOff), device->CreateRasterState(cullOff)},
    };
    for (auto _ : state)
    {
        for (int i = 0; i < kAlternations; ++i)
        {
            // Even steps take the alpha set, odd steps the additive one. The count is even, so an
            // iteration ends on set 1 (i = 19,999) and the next starts on set 0: no set is applied
            // twice in a row, even across iterations.
            const StateSet& set = sets[i & 1];
            device->SetBlendState(set.blend, 0.0f);
            device->SetDepthState(set.depth);
            device->SetRasterState(set.raster);
        }
    }
    // Runs after the timed loop, so it isn't measured; it drains the queued commands before the
    // next benchmark starts.
    gGles.glFinish();
    state.SetItemsProcessed(state.iterations() * kAlternations);
}

void BM_RawGLStateAlternation(benchmark::State& state)
{
    if (BenchContext().device == nullptr)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    // The device's calls for the same alternation: both sets blend with the same equations.
    gGles.glEnable(GL_BLEND);
    for (auto _ : state)
    {
        for (int i = 0; i < kAlternations; ++i)
        {
            if ((i & 1) == 0)
            {
                gGles.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                gGles.glEnable(GL_DEPTH_TEST);
                gGles.glDepthFunc(GL_LEQUAL);
                gGles.glDepthMask(GL_TRUE);
                gGles.glCullFace(GL_BACK);
                gGles.glEnable(GL_CULL_FACE);
            }
            else
            {
                gGles.glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE);
                // With the depth test off no depth function is sent, so this side makes four calls
                // against six on the even side: 100,000 calls per iteration.
                gGles.glDisable(GL_DEPTH_TEST);
                gGles.glDepthMask(GL_FALSE);
                gGles.glDisable(GL_CULL_FACE);
            }
        }
    }
    gGles.glFinish();
    state.SetItemsProcessed(state.iterations() * kAlternations);
}
} // namespace

BENCHMARK(BM_DeviceStateAlternation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawGLStateAlternation)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
