// The scene culling driver over 20,000 renderers of which 10 % lie inside one camera's frustum,
// with 0 and 3 job-queue workers, against a plain loop that tests each world box against the six
// planes. The driver's run includes its visible-node records and transform blocks.
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullScene.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/Renderers/BaseRenderer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kCullBenchRenderers = 20000;

class CullBenchRenderer final : public BaseRenderer
{
public:
    explicit CullBenchRenderer(const Vector3f& position)
        : BaseRenderer(kRendererMesh)
    {
        m_LocalAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
        m_WorldMatrix.SetTranslate(position);
        m_WorldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }

    void Render(int32_t, const ShaderChannelBindings&) override {}

    int32_t GetLayer() const override { return 0; }

    int32_t GetMaterialCount() const override { return 0; }

    int32_t GetMaterial(int32_t) const override { return 0; }

    void UpdateTransformInfo() override {}
};

// Renderers on a line along +z in front of a camera at the origin that looks down +z with a far
// distance of 100: every tenth one sits inside the frustum, the rest far to the side.
struct CullBenchScene
{
    CullBenchScene()
    {
        for (int i = 0; i < kCullBenchRenderers; ++i)
        {
            const bool inside = i % 10 == 0;
            const Vector3f position(inside ? 0.0f : 500.0f, 0.0f, 5.0f + float(i % 90));
            renderers.emplace_back(new CullBenchRenderer(position));
            boxes.push_back(renderers.back()->GetWorldAABB());
            SceneNode node;
            node.renderer = renderers.back().get();
            nodes.push_back(node);
        }
        // A perspective projection of 60 degrees, near 0.3 and far 100, looking down +z.
        Matrix4x4f clip;
        clip.SetIdentity();
        const float f = 1.7320508f;
        clip.Get(0, 0) = f;
        clip.Get(1, 1) = f;
        clip.Get(2, 2) = (100.0f + 0.3f) / (100.0f - 0.3f);
        clip.Get(2, 3) = -2.0f * 100.0f * 0.3f / (100.0f - 0.3f);
        clip.Get(3, 2) = 1.0f;
        clip.Get(3, 3) = 0.0f;
        ExtractProjectionPlanes(clip, planes);
    }

    void Fill(CullResults& results) const
    {
        SceneCullingParameters& parameters = results.sceneCullParameters;
        SetCullingPlanes(parameters, planes, 6);
        parameters.farPlaneNormal = planes[5].normal;
        parameters.layerCull = kLayerCullNone;
        parameters.renderers[kDynamicRenderers] = CullingList{boxes.data(), nodes.data(), uint64_t(nodes.size())};
        uint64_t counts[kCullingListCount] = {0, uint64_t(nodes.size()), 0, 0, 0};
        AllocateCullingOutput(results, counts);
        parameters.cullingOutput = &results.sceneCullingOutput;
    }

    std::vector<std::unique_ptr<CullBenchRenderer>> renderers;
    std::vector<AABB> boxes;
    std::vector<SceneNode> nodes;
    Plane planes[6];
};

const CullBenchScene& GetCullBenchScene()
{
    static const CullBenchScene scene;
    return scene;
}

void BM_CullScene(benchmark::State& state)
{
    const CullBenchScene& scene = GetCullBenchScene();
    CreateJobQueue(uint32_t(state.range(0)));
    size_t visible = 0;
    for (auto _ : state)
    {
        CullResults results;
        scene.Fill(results);
        CullScene(results.sceneCullParameters, results);
        visible = results.nodes.size();
        benchmark::DoNotOptimize(results.nodes.data());
    }
    DestroyJobQueue();
    state.counters["visible"] = double(visible);
}

BENCHMARK(BM_CullScene)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainFrustumLoop(benchmark::State& state)
{
    const CullBenchScene& scene = GetCullBenchScene();
    std::vector<int32_t> visible(scene.boxes.size());
    for (auto _ : state)
    {
        size_t count = 0;
        for (size_t i = 0; i < scene.boxes.size(); ++i)
        {
            if (IntersectAABBFrustum(scene.boxes[i], scene.planes))
            {
                visible[count++] = int32_t(i);
            }
        }
        benchmark::DoNotOptimize(visible.data());
        benchmark::DoNotOptimize(count);
    }
}

BENCHMARK(BM_PlainFrustumLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
