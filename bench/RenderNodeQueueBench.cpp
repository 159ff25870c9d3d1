// The render loop's node building and queue split for 20,000 visible renderers with random
// materials, queues and layering keys on the recording device, followed by the shadow-caster item
// build and sort of the same nodes. Against std::sort of 20,000 uint64_t keys. Aim: within 5x.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopDispatch.h"
#include "Runtime/Camera/RenderLoops/ReplacementDrawing.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Times one frame's worth of queue work against a plain sort of as many keys. QueueBenchScene
// starts the engine and fills a list of visible nodes that point at stub renderers. Each timed
// pass turns that list into the loop's opaque and transparent nodes, builds shadow-caster items
// from both and sorts them together. The scene is built once, before timing, and the passes reuse
// it; the key sort does not touch it.
constexpr int kNodeCount = 20000;
constexpr int kMaterialCount = 64;

const char* const kQueueBenchShader = "Shader \"Bench/Queue\" {\n"
                                      "SubShader { Pass { } Pass { Tags { \"LightMode\"=\"ShadowCaster\" } } }\n"
                                      "}";

// One material slot and a layering key; draws nothing.
class QueueBenchRenderer final : public BaseRenderer
{
public:
    QueueBenchRenderer(int32_t material, uint32_t layeringKey)
        : BaseRenderer(kRendererMesh)
        , m_Material(material)
    {
        m_LayeringKey = layeringKey;
    }

    void Render(int32_t, const ShaderChannelBindings&) override {}

    int32_t GetLayer() const override { return 0; }

    int32_t GetMaterialCount() const override { return 1; }

    int32_t GetMaterial(int32_t) const override { return m_Material; }

    // Nothing to refresh: the world bounds are written straight into each VisibleNode.
    void UpdateTransformInfo() override {}

private:
    int32_t m_Material;
};

struct QueueBenchScene
{
    QueueBenchScene()
    {
        // Engine startup has to come before the first CreateObjectByClassID call, which needs the
        // classes to be registered.
        RunInitCallbacks();
        StartEngineClasses();
        Prismark::InitializeGlobals();
        auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        shader->SetScript(EngineString(kQueueBenchShader));
        // The fixed seed repeats the same scene on each run of one build, though the standard
        // leaves the distributions' exact results to the library.
        std::mt19937 random(1234);
        std::uniform_int_distribution<int32_t> queues(1000, 4000);
        for (int i = 0; i < kMaterialCount; ++i)
        {
            Material* material = Material::CreateWithShader(shader, 0);
            material->SetCustomRenderQueue(queues(random));
            materials.push_back(material->GetInstanceID());
        }
        std::uniform_int_distribution<int> pick(0, kMaterialCount - 1);
        std::uniform_int_distribution<uint32_t> layers(0, 7);
        std::uniform_real_distribution<float> position(-100.0f, 100.0f);
        for (int i = 0; i < kNodeCount; ++i)
        {
            // The layer number goes into the upper 16 bits: layer 3 gives 0x80038000. With only
            // eight distinct keys over 20,000 renderers, many nodes tie on it.
            renderers.push_back(std::make_unique<QueueBenchRenderer>(materials[size_t(pick(random))],
                                                                     0x80008000u + (layers(random) << 16)));
            VisibleNode& node = visible.emplace_back();
            node.renderer = renderers.back().get();
            node.worldAABB =
                AABB(Vector3f(position(random), position(random), position(random)), Vector3f(1.0f, 1.0f, 1.0f));
        }
    }

    // Declared first, so the device exists before the constructor body starts the engine, and is
    // destroyed after the other members.
    ScopedCurrentTestDevice device;
    std::vector<int32_t> materials;
    // The visible nodes keep raw pointers to these objects. Each has its own allocation, so
    // growing the vector does not move them, and they must outlive the use of the nodes.
    std::vector<std::unique_ptr<QueueBenchRenderer>> renderers;
    dynamic_array<VisibleNode> visible;
};

QueueBenchScene& GetQueueBenchScene()
{
    static QueueBenchScene scene;
    return scene;
}

void BM_RenderNodesAndShadowCasterSort(benchmark::State& state)
{
    QueueBenchScene& scene = GetQueueBenchScene();
    RenderLoop loop(nullptr);
    dynamic_array<DepthPassItem> items;
    for (auto _ : state)
    {
        loop.opaqueNodes.clear_dont_free();
        loop.transparentNodes.clear_dont_free();
        BuildRenderNodes(loop, scene.visible, ShaderReplaceData());
        // Cleared once for both builds, so that the single sort covers the casters from the opaque
        // and the transparent list.
        items.clear_dont_free();
        BuildShadowCasterItems(loop.opaqueNodes, ShaderReplaceData(), items);
        BuildShadowCasterItems(loop.transparentNodes, ShaderReplaceData(), items);
        SortShadowCasterItems(items);
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}

void BM_StdSortOfKeys(benchmark::State& state)
{
    std::mt19937_64 random(1234);
    std::vector<uint64_t> source(kNodeCount);
    for (uint64_t& key : source)
    {
        key = random();
    }
    std::vector<uint64_t> keys;
    for (auto _ : state)
    {
        // Sorting works in place, so each pass needs the shuffled keys back; without the copy,
        // later passes would sort sorted input. The copy is part of the measured time, but after
        // the first pass the vector already has the capacity.
        keys = source;
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
} // namespace

BENCHMARK(BM_RenderNodesAndShadowCasterSort);
BENCHMARK(BM_StdSortOfKeys);
BENCHMARK_MAIN();
