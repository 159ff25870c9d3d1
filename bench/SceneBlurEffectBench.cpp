// The post-effect family's separable blur at its defaults (one downsample to half each side, two
// iterations of a vertical and a horizontal pass, one copy back) on a 640 x 360 target on the OpenGL
// ES 3 device over Mesa's headless context, against one plain copy of the same target in the same
// run. Each iteration is 200 frames, each the blur (or the copy) and then a device finish, so the
// GPU's work is inside the time; items are frames. Aim: the blur within 6x of the copy's time.
// Without a GL context it says so and stops.
#include "Game/Scene/Effects/Blur.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "bench/SceneEffectBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{
using namespace Game::Scene;
using VorlaEngine::RenderTexture;

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 360;
constexpr int32_t kFrames = 200;

RenderTexture* g_Source = nullptr;
RenderTexture* g_Destination = nullptr;
Blur* g_Blur = nullptr;

template <class Draw>
void Frames(benchmark::State& state, Draw draw)
{
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kFrames; ++i)
        {
            draw();
            GetGfxDevice().FinishRendering();
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_PlainCopy(benchmark::State& state)
{
    Frames(state, [] { VorlaEngine::Graphics::Blit(g_Source, g_Destination); });
}

void BM_Blur(benchmark::State& state)
{
    Frames(state, [] { g_Blur->OnRenderImage(g_Source, g_Destination); });
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    using namespace SceneEffectBench;
    Boot boot(kWidth, kHeight, &FixedScreen<kWidth, kHeight>::Make);
    if (!boot.Ok())
    {
        return 1;
    }
    g_Source = Target(kWidth, kHeight);
    g_Destination = Target(kWidth, kHeight);
    Vorla::GameObject& object = CreateGameObjectWithComponents("Blur", "Transform", "Camera", nullptr);
    g_Blur = AddScript<Blur>(object);
    g_Blur->blurShader = MakeSceneShader(EffectNames::kSeparableBlurShader);
    if (!g_Blur->CheckResources())
    {
        fprintf(stderr, "the blur does not run on this device\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
