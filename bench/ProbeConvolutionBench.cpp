// A realtime reflection probe of 128 texels on the OpenGL ES 3 device over Mesa's headless context:
// the convolution of its captured cube (ConvolveAndFinish: the blurred chain and its roughness
// remap) against the six-face capture of an empty scene at the same size, each timed to the end of
// a read-back of one texel. Aim: the convolution at most 2x the capture.
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeCapture.h"
#include "Runtime/Lighting/ReflectionProbesManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
constexpr int kProbeSize = 128;

std::string ReadShaderData(const char* file)
{
    std::ifstream in(std::string(VORLA_SHADER_DATA_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProbeTargetSource final : public RenderTargetCameraSource
{
public:
    bool GetCurrentCamera(int32_t& width, int32_t& height, int32_t pixelRect[4]) const override
    {
        width = height = kProbeSize;
        pixelRect[0] = pixelRect[1] = 0;
        pixelRect[2] = pixelRect[3] = kProbeSize;
        return true;
    }
};

struct ProbeBench
{
    ProbeBench()
    {
        // Device creation starts the program binary cache, whose folder goes through the registry.
        FileSystem::Create();
        RunInitCallbacks();
        StartEngineClasses();
        context = HeadlessGLContext::Create(16, 16);
        if (context == nullptr)
        {
            return;
        }
        SetGLESPlatform(context.get());
        device.reset(CreateGfxDeviceGLES30());
        SetGfxDevice(device.get());
        SetRealGfxDevice(device.get());
        RegisterGlslProgramCreatorGLES();
        Prismark::InitializeGlobals();
        InitBuiltinTextures();
        SetRenderTargetCameraSource(&targets);
        auto* mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, mapper);
        auto* quality =
            static_cast<QualitySettings*>(CreateObjectByClassID(QualitySettings::kClassID, 0, kMemBaseObject));
        quality->GetCurrentForEditing().realtimeReflectionProbes = true;
        SetManagerBySlot(kQualitySettingsSlot, quality);
        for (const char* file : {"Internal-BlitCopy.shader", "Internal-CubeCopy.shader", "Internal-CubeBlur.shader",
                                 "Internal-CubeBlend.shader"})
        {
            auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
            shader->SetScript(EngineString(ReadShaderData(file).c_str()));
            mapper->AddShader(shader->GetInstanceID(), EngineString(shader->GetName()));
        }
        Vorla::GameObject& object = CreateGameObjectWithComponents("Probe", "Transform", "ReflectionProbe", nullptr);
        probe = static_cast<ReflectionProbe*>(object.FindComponentOfExactClass(ReflectionProbe::kClassID));
        probe->SetMode(ReflectionProbe::kModeRealtime);
        probe->SetRefreshMode(ReflectionProbe::kRefreshViaScripting);
        probe->SetResolution(kProbeSize);
        probe->SetHDR(false);
        probe->SetClearFlags(2);
        probe->SetCullingMask(0);
        probe->SetBackgroundColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
        job = GetReflectionProbesManager()->GetRenderJob(*probe);
    }

    // One texel of the face texture back on the CPU: the GPU has finished the work before it.
    void ReadBack() const
    {
        uint8_t texel[4] = {};
        GfxReadbackImage image;
        image.width = 1;
        image.height = 1;
        image.pixels = texel;
        image.rowBytes = 4;
        RenderTexture::SetActive(job->faceTexture, 0, 0, 0);
        device->ReadbackTexture(image, 0, 0, 1, 1, 0, 0);
        RenderTexture::SetActive(nullptr);
        benchmark::DoNotOptimize(texel[0]);
    }

    std::unique_ptr<HeadlessGLContext> context;
    std::unique_ptr<GfxDevice> device;
    ProbeTargetSource targets;
    ReflectionProbe* probe = nullptr;
    ProbeRenderJob* job = nullptr;
};

ProbeBench& Bench()
{
    static ProbeBench bench;
    return bench;
}

void BM_CaptureSixFaces(benchmark::State& state)
{
    ProbeBench& bench = Bench();
    if (bench.job == nullptr)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    for (auto _ : state)
    {
        CaptureProbeFaces(*bench.probe, *bench.job, 63, false);
        bench.ReadBack();
    }
}

void BM_ConvolveAndFinish(benchmark::State& state)
{
    ProbeBench& bench = Bench();
    if (bench.job == nullptr)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    CaptureProbeFaces(*bench.probe, *bench.job, 63, false);
    ConvolveFirstLevel(*bench.job);
    for (auto _ : state)
    {
        ConvolveAndFinish(*bench.job);
        bench.ReadBack();
    }
}
} // namespace

BENCHMARK(BM_CaptureSixFaces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvolveAndFinish)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
