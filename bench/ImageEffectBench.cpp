// The scene generation's glow (three blur passes) and ambient occlusion (medium samples, downsampling
// 2, blur 2) on a 1136 x 640 image, on the OpenGL ES 3 device over Mesa's headless context (llvmpipe
// on two threads unless LP_NUM_THREADS says otherwise), against one plain full-screen copy of the same
// image in the same run. Each iteration is 200 frames, each the effect (or the copy) and then a device
// finish, so the GPU's work is inside the time; items are frames. Aims: glow within 3x, occlusion
// within 8x of the copy's time. Without a GL context it says so and stops.
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectTextures.h"
#include "Game/Scene/Effects/GlowEffect.h"
#include "Game/Scene/Effects/SSAOEffect.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Shader.h"
#include "bench/SceneEffectBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{
using namespace Game::Scene;
using VorlaEngine::RenderTexture;

constexpr int32_t kWidth = 1136;
constexpr int32_t kHeight = 640;
constexpr int32_t kFrames = 200;

RenderTexture* g_Source = nullptr;
RenderTexture* g_Destination = nullptr;
GlowEffect* g_Glow = nullptr;
SSAOEffect* g_Occlusion = nullptr;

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

void BM_Glow(benchmark::State& state)
{
    Frames(state, [] { g_Glow->OnRenderImage(g_Source, g_Destination); });
}

void BM_AmbientOcclusion(benchmark::State& state)
{
    Frames(state, [] { g_Occlusion->OnRenderImage(g_Source, g_Destination); });
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Glow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AmbientOcclusion)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    // The occlusion reads the camera's depth and normals; a flat image of them stands in.
    VorlaEngine::Shader::SetGlobalTexture(Managed::NewString("_CameraDepthNormalsTexture"), Target(kWidth, kHeight));

    Vorla::GameObject& object = CreateGameObjectWithComponents("Effects", "Transform", "Camera", nullptr);
    g_Glow = AddScript<GlowEffect>(object);
    g_Glow->blurShader = MakeSceneShader(EffectNames::kFourTapBlurShader);
    g_Glow->compositeShader = MakeSceneShader(EffectNames::kGlowCompositeShader);
    g_Glow->downsampleShader = MakeSceneShader(EffectNames::kGlowDownsampleShader);
    g_Glow->blurIterations = 3;
    g_Glow->Start();
    g_Occlusion = AddScript<SSAOEffect>(object);
    g_Occlusion->m_SSAOShader = MakeSceneShader(EffectNames::kSSAOShader);
    g_Occlusion->m_RandomTexture = MakeOcclusionNoiseTexture();
    g_Occlusion->Start();
    if (!g_Glow->get_enabled() || !g_Occlusion->get_enabled())
    {
        fprintf(stderr, "the effects do not run on this device\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
