// 2,048 sprite renderers of one 16 x 16 quad each under one orthographic camera, forward path, on
// the OpenGL ES 3 device over a 1280 x 720 headless surface, with the built-in sprite shader:
// - every renderer with its own material instance, switched off and on again before each frame:
//   the main thread's time for the pending-renderer flush, culling and the render loop of the frame;
// - against the same 2,048 quads sent straight through dynamic-buffer chunks, each after
//   Material::SetPass of its own material;
// - and the frame with one material shared by all, whose sprites go through dynamic batches
//   (counters: draw calls and batches per frame).
// Each frame ends with glFinish outside the timed part, so the rasteriser's work of one frame does
// not run into the next one's figure. Aim: the renderers within 2x of the straight quads and
// under 8 ms.
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Scene/RendererScene.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"
#include "Runtime/Renderers/Sprites/Sprite.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kSpriteCount = 2048;
constexpr int kSpriteColumns = 64;
constexpr int kSpriteWidth = 1280;
constexpr int kSpriteHeight = 720;
constexpr int kSpriteSize = 16;

std::string SpriteBenchShaderText()
{
    std::ifstream file(std::string(VORLA_SHADER_DATA_DIR) + "/Sprites-Default.shader");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The quad's vertex as the sprite shader reads it: position, packed colour, uv.
struct SpriteBenchVertex
{
    float x;
    float y;
    float z;
    uint32_t color;
    float u;
    float v;
};

static_assert(sizeof(SpriteBenchVertex) == 24);

struct SpriteScene
{
    SpriteScene()
    {
        // The program binary cache keeps its files through the file system.
        FileSystem::Create();
        RunInitCallbacks();
        StartEngineClasses();
        ResolveManagerClassIDs();
        SetConsoleHook([](int, const char*, va_list) { return true; });
        if (context == nullptr)
        {
            return;
        }
        SetGLESPlatform(context.get());
        device.reset(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES30()));
        if (device == nullptr)
        {
            return;
        }
        SetGfxDevice(device.get());
        SetRealGfxDevice(device.get());
        RegisterGlslProgramCreatorGLES();
        Prismark::InitializeGlobals();
        CreateJobQueue(0);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kSpriteWidth), float(kSpriteHeight)));

        shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        shader->SetScript(EngineString(SpriteBenchShaderText().c_str()));
        if (!shader->IsSupported())
        {
            return;
        }
        shared = Material::CreateWithShader(shader, 0);

        texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        texture->InitTexture(kSpriteSize, kSpriteSize, int32_t(TextureFormat::RGBA32), 0, 1, 0);
        const std::vector<ColorRGBA32> white(kSpriteSize * kSpriteSize, ColorRGBA32(255, 255, 255, 255));
        texture->SetPixels32(0, white.data(), int32_t(white.size()));
        texture->Apply(false, false);
        // One world unit per pixel.
        sprite = CreateSpriteFromCode(texture, Rectf(0, 0, float(kSpriteSize), float(kSpriteSize)),
                                      Vector2f(0.5f, 0.5f), 1.0f, 0, FullRect, Vector4f(0, 0, 0, 0));
        if (sprite == nullptr)
        {
            return;
        }

        // The camera sees world x from -640 to 640 and y from -360 to 360.
        Vorla::GameObject& cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        camera = dynamic_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));
        static_cast<Transform*>(cameraObject.GetTransform())->SetLocalPosition(Vector3f(0.0f, 0.0f, -10.0f));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(float(kSpriteHeight) / 2.0f);
        camera->SetRenderingPath(1);
        camera->SetClearFlags(Camera::kClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));

        const FastPropertyName mainTex("_MainTex");
        for (int i = 0; i < kSpriteCount; ++i)
        {
            Vorla::GameObject& object =
                CreateGameObjectWithComponents("Sprite", "Transform", "SpriteRenderer", nullptr);
            const Vector3f position(-640.0f + 20.0f * float(i % kSpriteColumns) + 10.0f,
                                    -360.0f + 22.5f * float(i / kSpriteColumns) + 11.0f, 0.001f * float(i));
            static_cast<Transform*>(object.GetTransform())->SetLocalPosition(position);
            auto* renderer = dynamic_cast<SpriteRenderer*>(object.FindComponentOfExactClass(SpriteRenderer::kClassID));
            renderer->SetSprite(sprite->GetInstanceID());
            const ColorRGBAf tint(float(i % 7) / 6.0f, float(i % 5) / 4.0f, float(i % 3) / 2.0f, 0.75f);
            renderer->SetColor(tint);
            renderer->SetMaterialCount(1);
            Material* own = Material::CreateWithMaterial(shared, 0);
            own->SetTexture(mainTex, texture);
            materials.push_back(own);
            renderers.push_back(renderer);
            positions.push_back(position);
            colors.push_back(SpriteVertexColor(tint, kGammaColorSpace));
        }
        UseOwnMaterials(true);
        ready = true;
    }

    void UseOwnMaterials(bool own)
    {
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            renderers[i]->SetMaterial(0, PPtr<Material>((own ? materials[i] : shared)->GetInstanceID()));
        }
    }

    // What a game does between frames: every renderer switched off and on, so that each frame's
    // flush puts all of them back into the scene.
    void ToggleRenderers()
    {
        for (SpriteRenderer* renderer : renderers)
        {
            renderer->SetEnabled(false);
            renderer->SetEnabled(true);
        }
    }

    // The frame's main-thread work: the flush, the camera's culling and its render loop.
    void RenderFrame()
    {
        device->BeginFrame();
        UpdatePendingRenderers();
        RenderFrameCameras();
        device->EndFrame();
    }

    // The same quads written straight into one dynamic-buffer chunk each, drawn after the pass of
    // each one's material, under the camera's matrices and clear.
    void DrawQuadsStraight()
    {
        device->BeginFrame();
        const int32_t viewport[4] = {0, 0, kSpriteWidth, kSpriteHeight};
        device->SetViewport(viewport);
        camera->Clear(false);
        device->SetViewMatrix(camera->GetWorldToCameraMatrix());
        device->SetProjectionMatrix(camera->GetProjectionMatrix());
        DynamicVBO& vbo = device->GetDynamicVBO();
        const float half = float(kSpriteSize) / 2.0f;
        for (size_t i = 0; i < materials.size(); ++i)
        {
            const ShaderChannelBindings* bindings = materials[i]->SetPass(0, keywords);
            if (bindings == nullptr)
            {
                continue;
            }
            Matrix4x4f world;
            world.SetTranslate(positions[i]);
            device->SetWorldMatrix(world);
            void* vertexMemory = nullptr;
            void* indexMemory = nullptr;
            if (!vbo.GetChunk(sizeof(SpriteBenchVertex), 4, 6, kPrimitiveTriangles, &vertexMemory, &indexMemory))
            {
                continue;
            }
            auto* vertices = static_cast<SpriteBenchVertex*>(vertexMemory);
            const uint32_t color = colors[i];
            vertices[0] = {-half, -half, 0.0f, color, 0.0f, 0.0f};
            vertices[1] = {half, -half, 0.0f, color, 1.0f, 0.0f};
            vertices[2] = {half, half, 0.0f, color, 1.0f, 1.0f};
            vertices[3] = {-half, half, 0.0f, color, 0.0f, 1.0f};
            const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
            std::memcpy(indexMemory, quad, sizeof(quad));
            vbo.ReleaseChunk(4, 6);
            vbo.DrawChunk(*bindings, QuadDeclaration());
        }
        device->EndFrame();
    }

    VertexDeclaration* QuadDeclaration()
    {
        if (declaration == nullptr)
        {
            declaration =
                GetVertexFormatManager()->GetVertexFormatForChannelMask(0xD)->GetVertexDeclaration(0xD, nullptr);
        }
        return declaration;
    }

    std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::Create(kSpriteWidth, kSpriteHeight);
    std::unique_ptr<GfxDeviceGLES> device;
    Shader* shader = nullptr;
    Material* shared = nullptr;
    Texture2D* texture = nullptr;
    Sprite* sprite = nullptr;
    Camera* camera = nullptr;
    std::vector<SpriteRenderer*> renderers;
    std::vector<Material*> materials;
    std::vector<Vector3f> positions;
    std::vector<uint32_t> colors;
    VertexDeclaration* declaration = nullptr;
    ShaderKeywordState keywords;
    bool ready = false;
};

SpriteScene& GetSpriteScene()
{
    static SpriteScene* scene = new SpriteScene();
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
