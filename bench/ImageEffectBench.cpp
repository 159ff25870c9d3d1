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
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Scripting/Bindings/GraphicsCapsSource.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestSetup.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{
using namespace Game::Scene;
using VorlaEngine::RenderTexture;

constexpr int32_t kWidth = 1136;
constexpr int32_t kHeight = 640;
constexpr int32_t kFrames = 200;

class FixedScreen final : public ScreenManager
{
public:
    int32_t GetWidth() const override { return kWidth; }

    int32_t GetHeight() const override { return kHeight; }
};

ScreenManager* MakeFixedScreen()
{
    return new FixedScreen();
}

class DeviceCaps final : public GraphicsCapsSource
{
public:
    const ScriptGraphicsCaps& GetCaps() const override
    {
        const GfxDeviceCaps& device = GetGraphicsCaps();
        m_Caps.shaderLevel = device.shaderLevel;
        m_Caps.hasRenderToTexture = device.hasRenderToTexture != 0;
        m_Caps.nonPowerOfTwoRenderTextureSupport = device.npotRenderTextureLevel;
        for (int32_t format = 0; format < ScriptGraphicsCaps::kRenderTextureFormatCount; ++format)
        {
            m_Caps.supportsRenderTextureFormat[format] = device.supportsRenderTextureFormat[format] != 0;
        }
        return m_Caps;
    }

private:
    mutable ScriptGraphicsCaps m_Caps;
};

RenderTexture* g_Source = nullptr;
RenderTexture* g_Destination = nullptr;
GlowEffect* g_Glow = nullptr;
SSAOEffect* g_Occlusion = nullptr;

RenderTexture* Target()
{
    auto* texture = reinterpret_cast<RenderTexture*>(Managed::NewObject(Managed::ClassOf<RenderTexture>()));
    RenderTexture::Construct(texture, kWidth, kHeight, 0);
    texture->Create();
    return texture;
}

template <class T>
T* AddScript(Vorla::GameObject& object)
{
    EngineString error;
    Vorla::Component* component = AddComponentWithRequirements(
        object, ::MonoBehaviour::kClassID, reinterpret_cast<ScriptingClassPtr>(Managed::ClassOf<T>()), error);
    return component ? reinterpret_cast<T*>(static_cast<::MonoBehaviour*>(component)->GetInstance()) : nullptr;
}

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

// Plain blits find the engine's copy shader by its name.
void InstallCopyShader()
{
    auto* mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kScriptMapperSlot, mapper);
    std::ifstream in(std::filesystem::path(VORLA_BUILTIN_SHADER_DIR) / "Internal-BlitCopy.shader");
    std::stringstream text;
    text << in.rdbuf();
    auto* copy = static_cast<::Shader*>(CreateObjectByClassID(::Shader::kClassID, 0, kMemShader));
    copy->SetScript(EngineString(text.str().c_str()));
    mapper->AddShader(copy->GetInstanceID(), EngineString(copy->GetName()));
}
} // namespace

int main(int argc, char** argv)
{
    TestSetup::MemoryManager memory;
    TestSetup::FileSystem files;
    TestSetup::ScriptingRuntime runtime;
    TestSetup::StartupCallbacks callbacks;
    TestSetup::EngineClasses classes;
    TestSetup::ManagerTable managers;
    TestSetup::ScriptingManager scripting;
    setenv("LP_NUM_THREADS", "2", 0);
    std::unique_ptr<GlesTestContext> context = std::make_unique<GlesTestContext>(kWidth, kHeight);
    if (context->Get() == nullptr || !MakeGLESContextCurrent())
    {
        fprintf(stderr, "no headless GL context: nothing to time\n");
        return 1;
    }
    auto gles = std::make_unique<GfxDeviceGLES30>();
    SetRealGfxDevice(gles.get());
    SetGfxDevice(gles.get());
    gles->InvalidateState();
    CreateJobQueue(0);
    SetScreenManagerFactory(&MakeFixedScreen);
    InitializeScreenManager();
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kWidth), float(kHeight)));
    Prismark::InitializeGlobals();
    RegisterGlslProgramCreatorGLES();
    DeviceCaps caps;
    SetGraphicsCapsSource(&caps);
    InstallCopyShader();

    g_Source = Target();
    g_Destination = Target();
    // The occlusion reads the camera's depth and normals; a flat image of them stands in.
    VorlaEngine::Shader::SetGlobalTexture(Managed::NewString("_CameraDepthNormalsTexture"), Target());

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
    SetGraphicsCapsSource(nullptr);
    DestroyJobQueue();
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
    return 0;
}
