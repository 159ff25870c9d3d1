// The GI debug view's steady frame on the OpenGL ES 3 device over Mesa's headless context: Draw of
// a selected mesh renderer whose 64 x 64 texture is unchanged (its wire box, the frame and the
// textured quad in a 128 x 128 camera rectangle) against the same box, frame and quad drawn directly
// with immediate mode and the same materials, each timed to the end of a read-back of one pixel.
// Aim: Draw within 1.5x of the direct drawing (a steady frame fetches and makes no texture).
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/Lighting/GI/GIDebugVisualisation.h"
#include "Runtime/Lighting/GI/GIImage.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
constexpr int kTargetSize = 128;

std::string ReadShaderData(const char* file)
{
    std::ifstream in(std::string(VORLA_SHADER_DATA_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Texture2D* g_Texture = nullptr;
int g_TexturesMade = 0;

Texture2D* MakeBenchTexture(const Hash128&, int32_t)
{
    ++g_TexturesMade;
    g_Texture = CreateGITexture2D(64, 64, int32_t(TextureFormat::RGBA32), 0, "GI debug bench");
    return g_Texture;
}

struct GIDebugBench
{
    GIDebugBench()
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
        auto* mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, mapper);
        for (const char* file : {"Unlit-Color.shader", "GIDebug-TextureUV.shader", "GIDebug-UV1sAsPositions.shader"})
        {
            auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
            shader->SetScript(EngineString(ReadShaderData(file).c_str()));
            mapper->AddShader(shader->GetInstanceID(), EngineString(shader->GetName()));
        }
        GIDebugVisualisation::Services services = GIDebugVisualisation::DefaultServices();
        services.isPlaying = []
        {
            return true;
        };
        services.hasRuntime = []
        {
            return true;
        };
        services.changeHash = [](const Hash128& key, int32_t)
        {
            return key;
        };
        services.createTexture = &MakeBenchTexture;
        GIDebugVisualisation::SetServices(services);

        Vorla::GameObject& rendererObject =
            CreateGameObjectWithComponents("Wall", "Transform", "MeshRenderer", nullptr);
        renderer = static_cast<MeshRenderer*>(rendererObject.FindComponentOfExactClass(MeshRenderer::kClassID));
        Vorla::GameObject& cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        camera = static_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));
        settings.selectedObject = renderer->GetInstanceID();
        settings.systemKey.hashData.u64[0] = 7;
        settings.textureType = 0;
        target = GetRenderBufferManager().GetTempBuffer(kTargetSize, kTargetSize, 0, 0, 0, 1, 1);
        RenderTexture::SetActive(target);
        // The first draw makes the texture and the materials.
        GIDebugVisualisation::Draw(settings, *camera);
    }

    // One pixel of the target back on the CPU: the GPU has finished the work before it.
    void ReadBack() const
    {
        uint8_t texel[4] = {};
        GfxReadbackImage image;
        image.width = 1;
        image.height = 1;
        image.pixels = texel;
        image.rowBytes = 4;
        device->ReadbackTexture(image, 0, 0, 1, 1, 0, 0);
        benchmark::DoNotOptimize(texel[0]);
    }

    std::unique_ptr<HeadlessGLContext> context;
    std::unique_ptr<GfxDevice> device;
    GIDebugVisualisationSettings settings;
    MeshRenderer* renderer = nullptr;
    Camera* camera = nullptr;
    RenderTexture* target = nullptr;
};

GIDebugBench& Bench()
{
    static GIDebugBench bench;
    return bench;
}

void BM_GIDebugDraw(benchmark::State& state)
{
    GIDebugBench& bench = Bench();
    if (bench.target == nullptr)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    const int made = g_TexturesMade;
    for (auto _ : state)
    {
        GIDebugVisualisation::Draw(bench.settings, *bench.camera);
        bench.ReadBack();
    }
    if (g_TexturesMade != made)
    {
        state.SkipWithError("a steady frame made a texture");
    }
}

// The same picture with the device calls written out: the box as 12 lines, then the frame and the
// textured quad, each a unit square under the 0..1 projection in its own viewport.
void BM_DirectImmediateDraw(benchmark::State& state)
{
    GIDebugBench& bench = Bench();
    Material* color = GIDebugVisualisation::FindMaterial("Unlit/Color");
    Material* textured = GIDebugVisualisation::FindMaterial("Hidden/GIDebug/TextureUV");
    if (bench.target == nullptr || color == nullptr || textured == nullptr)
    {
        state.SkipWithError("no headless GL context or no debug materials");
        return;
    }
    GfxDevice& device = *bench.device;
    const FastPropertyName colorName("_Color");
    const FastPropertyName mainTex("_MainTex");
    const AABB box = bench.renderer->GetWorldAABB();
    for (auto _ : state)
    {
        color->SetColor(colorName, kGIDebugWireColor);
        device.ImmediateBegin(kPrimitiveLines, color->SetPass(0, GetGlobalKeywordState()));
        for (int edge = 0; edge < 12; ++edge)
        {
            device.ImmediateVertex(box.m_Center.x - box.m_Extent.x, box.m_Center.y, box.m_Center.z + float(edge));
            device.ImmediateVertex(box.m_Center.x + box.m_Extent.x, box.m_Center.y, box.m_Center.z + float(edge));
        }
        device.ImmediateEnd();
        int32_t saved[4];
        device.GetViewport(saved);
        {
            DeviceMatrixScope matrices(device);
            LoadFullScreenOrthoMatrix(kFullScreenOrthoNoHalfTexelOffset, device, -1.0f, 1.0f);
            color->SetColor(colorName, kGIDebugFrameWhite);
            const int32_t frame[4] = {4, 4, 120, 120};
            device.SetViewport(frame);
            DrawFullScreenQuad(device, *color->SetPass(0, GetGlobalKeywordState()), false, 1.0f, 1.0f);
            textured->SetTexture(mainTex, g_Texture);
            const int32_t inner[4] = {5, 5, 118, 118};
            device.SetViewport(inner);
            DrawFullScreenQuad(device, *textured->SetPass(0, GetGlobalKeywordState()), false, 1.0f, 1.0f);
        }
        device.SetViewport(saved);
        bench.ReadBack();
    }
}
} // namespace

BENCHMARK(BM_GIDebugDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectImmediateDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
