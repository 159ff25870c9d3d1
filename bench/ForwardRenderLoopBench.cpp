// 1,000 opaque objects, each lit by one directional main light and two additive point lights
// through a fake light classification, drawn by ForwardRenderLoop on the recording test device,
// against a plain loop that prepares the same passes and issues the same draws: per object the base
// pass and one draw, then per point light the additive pass and one draw. Aim: within 3x.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoops/ForwardLighting.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopServices.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kObjectCount = 1000;

// A renderer with one material that submits no geometry. Render only bumps a counter, so the
// timings compare the work around the draws and not the drawing itself.
class BenchRenderer final : public BaseRenderer
{
public:
    BenchRenderer()
        : BaseRenderer(kRendererMesh)
    {
    }

    void Render(int32_t, const ShaderChannelBindings&) override { ++draws; }

    int32_t GetLayer() const override { return 0; }

    int32_t GetMaterialCount() const override { return 1; }

    int32_t GetMaterial(int32_t) const override { return 0; }

    void UpdateTransformInfo() override {}

    int64_t draws = 0;
};

// A camera whose operations do nothing and whose answers are fixed: an identity projection, no
// sRGB writes and no shadow map for any light. Both benchmarks are thus left with pass and draw
// work.
class BenchCamera final : public RenderLoopCamera
{
public:
    void Clear() override {}

    void SetupRender(ShaderKeywordState&, uint32_t) override {}

    void ExecuteCommandBuffers(int32_t) override {}

    bool TargetTakesSRGBWrites() const override { return false; }

    Matrix4x4f GetProjectionMatrix() const override { return Matrix4x4f().SetIdentity(); }

    bool FindShadowMap(const ActiveLight&, ShadowMapResult&) const override { return false; }

    void StoreShadowMap(const ActiveLight&, const ShadowMapResult&) override {}
};

// Gives each object the same three lights whatever the query holds, so the cost of real light
// selection stays out of the measurement. It hands out the addresses of its own members, so it
// must outlive the lists filled from it.
class BenchLights final : public IForwardLightManager
{
public:
    void ClassifyForwardLights(const ForwardLightQuery& query, ForwardLightBlock& block,
                               dynamic_array<const ActiveLight*>& lights) const override
    {
        // Runs first so that the main light and the count set below are the final values.
        IForwardLightManager::ClassifyForwardLights(query, block, lights);
        block.mainLight = &directional;
        lights.push_back(&points[0]);
        lights.push_back(&points[1]);
        // Must equal the number of lights pushed above.
        block.additiveLightCount = 2;
    }

    ActiveLight directional;
    ActiveLight points[2];
};

struct BenchScene
{
    BenchScene()
    {
        RunInitCallbacks();
        StartEngineClasses();
        ResolveManagerClassIDs();
        TestGfxDevice::SetDefaultCallLogging(false);
        device = std::make_unique<ScopedCurrentTestDevice>();
        Prismark::InitializeGlobals();
        lights.directional.type = kLightDirectional;
        lights.points[0].type = kLightPoint;
        lights.points[1].type = kLightPoint;
        // Registers the address of a member, so this scene has to stay in place for as long as
        // lights are classified.
        SetForwardLightManager(&lights);

        shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        // The pass order matters: the plain loop selects ForwardBase as pass 0 and ForwardAdd as
        // pass 1 by index.
        shader->SetScript(EngineString("Shader \"Bench/ForwardLit\" { SubShader { "
                                       "Pass { Tags { \"LightMode\"=\"ForwardBase\" } } "
                                       "Pass { Tags { \"LightMode\"=\"ForwardAdd\" } } } }"));
        material = Material::CreateWithShader(shader, 0);

        renderers.resize(kObjectCount);
        // Sized once before the loop because each render node keeps a pointer to its element;
        // resizing later could leave those pointers dangling.
        results.nodes.resize_initialized(kObjectCount);
        for (int i = 0; i < kObjectCount; ++i)
        {
            renderers[size_t(i)] = std::make_unique<BenchRenderer>();
            VisibleNode& visible = results.nodes[size_t(i)];
            visible.renderer = renderers[size_t(i)].get();
            // Rows of 32 at a constant depth: object 999 lies at x = 7, y = 31.
            visible.worldAABB = AABB(Vector3f(float(i % 32), float(i / 32), -10.0f), Vector3f(0.5f, 0.5f, 0.5f));
            RenderNode& node = nodes.emplace_back();
            node.material = material;
            node.shader = shader;
            node.queue = 2000;
            node.visibleNode = &visible;
            // The nodes share material, shader and queue, and differ in this key. It comes from
            // the index, not from the position, and runs from 0 down to -999 without ties.
            node.sortDistance = -float(i);
        }
        // The run only points at the camera, results and context, all members of this scene.
        run.camera = &camera;
        run.results = &results;
        run.passContext = &context;
        run.viewMatrix.SetIdentity();
    }

    std::unique_ptr<ScopedCurrentTestDevice> device;
    BenchLights lights;
    BenchCamera camera;
    Shader* shader = nullptr;
    Material* material = nullptr;
    std::vector<std::unique_ptr<BenchRenderer>> renderers;
    CullResults results;
    dynamic_array<RenderNode> nodes;
    ShaderKeywordState context;
    RenderLoopRun run;
    ActiveLights activeLights;
};

BenchScene& GetBenchScene()
{
    // Allocated and never deleted, so no destructor of the scene or its test device runs at exit.
    static BenchScene* scene = new BenchScene();
    return *scene;
}

void BM_ForwardRenderLoop(benchmark::State& state)
{
    BenchScene& scene = GetBenchScene();
    for (auto _ : state)
    {
        // A fresh list each frame, as the dispatch builds it: no subshader chosen yet.
        for (RenderNode& node : scene.nodes)
        {
            // This reset is inside the timed region, so its 1,000 writes count towards the render
            // loop's figure.
            node.subShaderIndex = kRenderNodeSubShaderUnset;
        }
        // activeLights is left as constructed; the lights that reach the objects come from
        // BenchLights.
        ForwardRenderLoop(scene.run, scene.nodes, true, false, scene.activeLights, false, true);
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

void BM_PlainPassLoop(benchmark::State& state)
{
    BenchScene& scene = GetBenchScene();
    // Fetched after GetBenchScene, whose first call installs the test device.
    GfxDevice& device = GetGfxDevice();
    for (auto _ : state)
    {
        for (int i = 0; i < kObjectCount; ++i)
        {
            BenchRenderer& renderer = *scene.renderers[size_t(i)];
            // Set once per object and shared by its base draw and both additive draws.
            device.SetWorldMatrix(scene.results.nodes[size_t(i)].worldMatrix);
            // A null result means there are no bindings to draw with, so the draw is skipped.
            if (const ShaderChannelBindings* base = scene.material->SetPassWithShader(0, scene.shader, scene.context))
            {
                renderer.Render(0, *base);
            }
            for (int light = 0; light < 2; ++light)
            {
                // The additive pass is set again for the second light although nothing changed,
                // because the loop stands for one pass setup per light. With every pass available
                // that makes 3 setups and 3 draws per object, 3,000 per iteration.
                if (const ShaderChannelBindings* add =
                        scene.material->SetPassWithShader(1, scene.shader, scene.context))
                {
                    renderer.Render(0, *add);
                }
            }
        }
    }
    // Items are objects, not draws, as in the benchmark above.
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

BENCHMARK(BM_ForwardRenderLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPassLoop)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
