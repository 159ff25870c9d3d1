// The sprite scene (SpriteBenchScene.h) on the OpenGL ES 3 device:
// - every renderer with its own material instance, switched off and on again before each frame:
//   the main thread's time for the pending-renderer flush, culling and the render loop of the frame;
// - against the same 2,048 quads sent straight through dynamic-buffer chunks, each after
//   Material::SetPass of its own material;
// - and the frame with one material shared by all, whose sprites go through dynamic batches
//   (counters: draw calls and batches per frame).
// Each frame ends with glFinish outside the timed part, so the rasteriser's work of one frame does
// not run into the next one's figure. Aim: the renderers within 2x of the straight quads and
// under 8 ms.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "bench/SpriteBenchScene.h"

#include <benchmark/benchmark.h>

namespace
{
SpriteScene& GetSpriteScene()
{
    static SpriteScene* scene = new SpriteScene([] { return CreateGfxDeviceGLES30(); });
    return *scene;
}

// Runs `frame` once per iteration with glFinish and the untimed preparation outside the figure;
// reports the draw calls and dynamic batches of the last frame.
template <class Prepare, class Frame>
void RunSpriteFrames(benchmark::State& state, Prepare prepare, Frame frame)
{
    SpriteScene& scene = GetSpriteScene();
    if (!scene.ready)
    {
        state.SkipWithError("no headless GL context or sprite shader");
        return;
    }
    int32_t drawCalls = 0;
    int32_t batches = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        gGles.glFinish();
        scene.device->ResetFrameStats();
        prepare(scene);
        state.ResumeTiming();
        frame(scene);
        state.PauseTiming();
        drawCalls = scene.device->GetFrameStats().m_Draw.drawCalls;
        batches = scene.device->GetFrameStats().m_Dynamic.batches;
        state.ResumeTiming();
    }
    gGles.glFinish();
    state.counters["draw_calls"] = double(drawCalls);
    state.counters["batches"] = double(batches);
    state.SetItemsProcessed(state.iterations() * kSpriteCount);
}

void BM_SpriteRenderersOwnMaterials(benchmark::State& state)
{
    RunSpriteFrames(
        state,
        [](SpriteScene& scene)
        {
            scene.UseOwnMaterials(true);
            scene.ToggleRenderers();
        },
        [](SpriteScene& scene) { scene.RenderFrame(); });
}

void BM_StraightChunkQuads(benchmark::State& state)
{
    RunSpriteFrames(
        state, [](SpriteScene&) {}, [](SpriteScene& scene) { scene.DrawQuadsStraight(); });
}

void BM_SpriteRenderersSharedMaterial(benchmark::State& state)
{
    RunSpriteFrames(
        state,
        [](SpriteScene& scene)
        {
            scene.UseOwnMaterials(false);
            scene.ToggleRenderers();
        },
        [](SpriteScene& scene) { scene.RenderFrame(); });
}

BENCHMARK(BM_SpriteRenderersOwnMaterials)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StraightChunkQuads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpriteRenderersSharedMaterial)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
