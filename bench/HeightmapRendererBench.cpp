// One frame of a 1025 x 1025 terrain of rolling hills (levels 6, 2048 x 2048 units) seen by eight
// cameras over and beside it, each with its own heightmap renderer as a terrain keeps one per
// camera: level choice, the neighbour restriction, submission to the camera and every submitted
// patch drawn on the recording device (call log off), with two splat materials near and the base
// map far. Against the same renderers forced to full detail: every finest patch drawn. Both keep
// their vertices cached from a warm-up frame. Counter "draws": draw calls a frame. Aim: at least
// 10x faster a frame with at least 10x fewer draws.
#include "Platform/Wind/VorlaWind.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/HeightmapRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/TerrainSamples.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
const Vector3f kCameraPositions[8] = {
    {1024.0f, 80.0f, 1024.0f}, {200.0f, 40.0f, 200.0f},   {1800.0f, 60.0f, 300.0f},   {-300.0f, 100.0f, 1024.0f},
    {1024.0f, 30.0f, 2300.0f}, {500.0f, 150.0f, 1500.0f}, {2500.0f, 200.0f, 2500.0f}, {1500.0f, 20.0f, 1500.0f},
};

struct HeightmapRendererBenchScene
{
    HeightmapRendererBenchScene()
    {
        VorlaWind::InstallVorlaWind();
        RunInitCallbacks();
        StartEngineClasses();
        device.SetCallLogging(false);
        SetGfxDevice(&device);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 1280.0f, 720.0f));
        Vorla::GameObject& cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        camera = static_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));
        cameraTransform = static_cast<Transform*>(cameraObject.GetTransform());
        TerrainRecipe recipe;
        recipe.levels = 6;
        recipe.scale = Vector3f(2.0f, 60.0f, 2.0f);
        recipe.height = [](float u, float v)
        {
            return 0.5f + 0.2f * std::sin(9.0f * u) * std::cos(7.0f * v) + 0.05f * std::sin(41.0f * u + 23.0f * v);
        };
        data = MakeTerrainData(recipe);
        for (Material*& material : materials)
        {
            material = static_cast<Material*>(CreateObjectByClassID(Material::kClassID, 0, kMemBaseObject));
        }
        bindings.Bind(kShaderChannelVertex, 0);
        bindings.Bind(kShaderChannelNormal, 1);
        bindings.Bind(kShaderChannelTexCoord0, 2);
        for (int i = 0; i < 8; ++i)
        {
            renderers.push_back(std::make_unique<HeightmapRenderer>(data, Vector3f(0.0f, 0.0f, 0.0f)));
        }
    }

    // All eight cameras; answers the draw calls.
    int Frame(float pixelError)
    {
        device.ResetFrameStats();
        for (int i = 0; i < 8; ++i)
        {
            HeightmapRenderer& renderer = *renderers[size_t(i)];
            cameraTransform->SetLocalPosition(kCameraPositions[i]);
            renderer.SelectLOD(*camera, 0, pixelError, 150.0f);
            renderer.RestrictNeighbourLevels();
            renderer.Render(*camera, 0, true, 0, nullptr, materials, 2, materials[2]);
            IntermediateRendererList& list = camera->GetIntermediateRenderers();
            for (size_t k = 0; k < list.GetCount(); ++k)
            {
                list.GetNodes()[k].renderer->Render(0, bindings);
            }
            list.Clear(0);
        }
        return device.GetFrameStats().m_Draw.drawCalls;
    }

    TestGfxDevice device;
    Camera* camera = nullptr;
    Transform* cameraTransform = nullptr;
    TerrainData* data = nullptr;
    Material* materials[3] = {};
    ShaderChannelBindings bindings;
    std::vector<std::unique_ptr<HeightmapRenderer>> renderers;
};

HeightmapRendererBenchScene& Scene()
{
    static HeightmapRendererBenchScene scene;
    return scene;
}

void RunFrames(benchmark::State& state, float pixelError)
{
    HeightmapRendererBenchScene& scene = Scene();
    // Fills every renderer's buffers for this choice; the measured frames reuse them.
    int draws = scene.Frame(pixelError);
    for (auto _ : state)
    {
        draws = scene.Frame(pixelError);
        benchmark::DoNotOptimize(draws);
    }
    state.counters["draws"] = double(draws);
}

void BM_HeightmapRendererFrame(benchmark::State& state)
{
    RunFrames(state, 5.0f);
}

// A pixel error far below a pixel: every finest patch is drawn.
void BM_FullDetailFrame(benchmark::State& state)
{
    RunFrames(state, 1e-9f);
}
} // namespace

BENCHMARK(BM_HeightmapRendererFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullDetailFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
