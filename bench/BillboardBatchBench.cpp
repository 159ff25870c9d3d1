// One frame of 5,000 billboards in 4 batches of four assets (a quad outline each): the batch
// manager's camera hook, then every batch collected and expanded by the device into the recording
// device's dynamic buffer (which keeps the vertices in memory and records nothing). The peer writes
// the same 40-byte vertices and the same indices from the same positions in a plain loop into the
// same buffer. Aim: the frame within 2x of the plain loop.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Renderers/Billboard/BillboardAsset.h"
#include "Runtime/Renderers/Billboard/BillboardBatchManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Shader.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// Compares a frame of billboards sent through the batch manager with a bare loop that fills the
// same dynamic buffer. Both benchmarks build their own BillboardBenchScene, which owns the test
// device, 16 assets sharing one material and a fixed set of positions. The batched path prepares
// the manager for the camera, then opens a batch for each run, adds its instances and closes it;
// the writer installed beforehand expands the instances. The plain path asks for a chunk, writes
// vertices and indices itself, releases the chunk and draws it.
constexpr int32_t kBillboardCount = 5000;
constexpr int32_t kBatchCount = 4;
constexpr int32_t kAssetsPerBatch = 4;
constexpr int32_t kImagesPerAsset = 8;

const Vector2f kQuad[4] = {{-0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}, {-0.5f, 1.0f}};
// Two triangles that share the diagonal from corner 0 to corner 2.
const uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

const char kBenchShader[] = "Shader \"Bench/Billboard\" { Properties { _Cutoff (\"Cutoff\", Float) = 0.5 } "
                            "SubShader { Pass { } } }\n";

// The device is created first because the shader, material and assets are made while it is
// current. The destructor goes the other way and resets the device last.
struct BillboardBenchScene
{
    BillboardBenchScene()
    {
        TestGfxDevice::SetDefaultCallLogging(false);
        device = std::make_unique<ScopedCurrentTestDevice>();
        shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemBaseObject));
        shader->Parse(kBenchShader, std::strlen(kBenchShader));
        material = Material::CreateWithShader(shader, 0);
        // All eight images use the same quarter-size rectangle.
        std::vector<Vector4f> rects(kImagesPerAsset, Vector4f(0, 0, 0.25f, 0.25f));
        std::vector<uint8_t> rotated(kImagesPerAsset, 0);
        for (int32_t i = 0; i < kBatchCount * kAssetsPerBatch; ++i)
        {
            auto* asset = static_cast<BillboardAsset*>(CreateObjectByClassID(BillboardAsset::kClassID, 0, kMemDefault));
            asset->SetSize(2, 0, 4);
            asset->SetImageTexCoords(rects.data(), kImagesPerAsset);
            asset->SetRotated(rotated.data(), kImagesPerAsset);
            asset->SetOutline(kQuad, 4, kQuadIndices, 6);
            asset->SetMaterial(PPtr<Material>(material->GetInstanceID()));
            assets.push_back(asset);
            // An asset is added only after its images, outline and material have been set.
            manager.AddBillboard(asset->GetInstanceID());
        }
        // The fixed seed gives both benchmarks the same positions, spread over the plane y = 0.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> spread(-100.0f, 100.0f);
        for (int32_t i = 0; i < kBillboardCount; ++i)
        {
            positions.push_back(Vector3f(spread(random), 0.0f, spread(random)));
        }
        cameraToWorld.SetIdentity();
    }

    ~BillboardBenchScene()
    {
        // Each asset leaves the manager while its instance ID still belongs to a live object. The
        // material and shader go after the assets that use them.
        for (BillboardAsset* asset : assets)
        {
            manager.RemoveBillboard(asset->GetInstanceID());
            DeleteObjectNow(asset);
        }
        DeleteObjectNow(material);
        DeleteObjectNow(shader);
        device.reset();
    }

    std::unique_ptr<ScopedCurrentTestDevice> device;
    BillboardBatchManager manager;
    Shader* shader = nullptr;
    Material* material = nullptr;
    std::vector<BillboardAsset*> assets;
    std::vector<Vector3f> positions;
    Matrix4x4f cameraToWorld;
};

void BM_BillboardFrame(benchmark::State& state)
{
    BillboardBenchScene scene;
    // The runs built below take each four consecutive assets as one batch, so any other grouping
    // ends the benchmark before it measures anything.
    if (scene.manager.GetBatchCount() != size_t(kBatchCount))
    {
        state.SkipWithError("the assets did not make four batches");
        return;
    }
    // The writer is set outside the scene, so it is cleared again after the loop.
    SetBatchInstanceWriter(&ExpandBillboardInstances);
    const ShaderChannelBindings channels;

    // Billboard i shows asset i % 16; the render loop hands each batch's billboards over in a run.
    struct Instance
    {
        int32_t asset;
        float position[3];
    };

    std::vector<std::vector<Instance>> runs(kBatchCount);
    for (int32_t i = 0; i < kBillboardCount; ++i)
    {
        const int32_t asset = i % (kBatchCount * kAssetsPerBatch);
        const Vector3f& p = scene.positions[size_t(i)];
        // Billboard 22 shows asset 6 and lands in run 1. As 5,000 is not a multiple of 16, assets
        // 0 to 7 get 313 billboards and the others 312, so the runs hold 1,252, 1,252, 1,248 and
        // 1,248.
        runs[size_t(asset / kAssetsPerBatch)].push_back(
            Instance{scene.assets[size_t(asset)]->GetInstanceID(), {p.x, p.y, p.z}});
    }
    for (auto _ : state)
    {
        // Called once per frame, ahead of the batches.
        scene.manager.PrepareForCamera(1, scene.cameraToWorld);
        for (const std::vector<Instance>& run : runs)
        {
            // The first instance can stand for the whole run, since all its assets belong to one
            // batch.
            Material* material = scene.manager.GetRendererMaterial(run.front().asset);
            if (!scene.manager.BeginBatch(material, channels))
            {
                state.SkipWithError("no batch for the material");
                return;
            }
            for (const Instance& instance : run)
            {
                // The last four arguments are the values the plain loop stores in out[6] to
                // out[9].
                scene.manager.AddInstance(instance.asset, instance.position, 1.0f, 1.0f, 0.5f, 0.0f);
            }
            scene.manager.EndBatch();
        }
    }
    SetBatchInstanceWriter(nullptr);
    // A plain count per frame, not a rate.
    state.counters["billboards"] = double(kBillboardCount);
}

// The floor: the same vertices and indices, written straight from the positions.
void BM_PlainBillboardVertexLoop(benchmark::State& state)
{
    BillboardBenchScene scene;
    const ShaderChannelBindings channels;
    DynamicVBO& vbo = scene.device->Get().GetDynamicVBO();
    // 1,250 billboards in each batch, which divides evenly, so the loop covers all 5,000
    // positions.
    const int32_t perBatch = kBillboardCount / kBatchCount;
    for (auto _ : state)
    {
        for (int32_t batch = 0; batch < kBatchCount; ++batch)
        {
            void* vertices = nullptr;
            void* indices = nullptr;
            // Room for 5,000 vertices and 7,500 indices. The highest index is 4,999, well within
            // 16 bits.
            if (!vbo.GetChunk(kBillboardBatchVertexStride, uint32_t(perBatch * 4), uint32_t(perBatch * 6),
                              kPrimitiveTriangles, &vertices, &indices))
            {
                state.SkipWithError("chunk refused");
                return;
            }
            auto* out = static_cast<float*>(vertices);
            auto* indexOut = static_cast<uint16_t*>(indices);
            // The asset's slot goes in the top byte: batch 2 gives 0x02000000. The word is the
            // same for a whole batch here, so it is worked out once outside the inner loop.
            const uint32_t slotWord = uint32_t(batch % kAssetsPerBatch) << 24;
            for (int32_t i = 0; i < perBatch; ++i)
            {
                const Vector3f& p = scene.positions[size_t(batch * perBatch + i)];
                // Moves the quad's indices on to this billboard's own four vertices: billboard 2
                // starts at 8 and writes 8, 9, 10, 8, 10, 11.
                const uint16_t first = uint16_t(i * 4);
                for (uint16_t index : kQuadIndices)
                {
                    *indexOut++ = uint16_t(first + index);
                }
                for (const Vector2f& corner : kQuad)
                {
                    out[0] = p.x;
                    out[1] = p.y;
                    out[2] = p.z;
                    // Copies the bits unchanged; assigning the integer to a float would convert
                    // its value and store a different pattern.
                    std::memcpy(&out[3], &slotWord, sizeof(slotWord));
                    out[4] = corner.x;
                    out[5] = corner.y;
                    out[6] = 1.0f;
                    out[7] = 1.0f;
                    out[8] = 0.5f;
                    out[9] = 0.0f;
                    // The stride is in bytes and out steps in floats, so a 40-byte vertex advances
                    // it by 10.
                    out += kBillboardBatchVertexStride / sizeof(float);
                }
            }
            // Passes the counts actually written, and comes before the draw of the chunk.
            vbo.ReleaseChunk(uint32_t(perBatch * 4), uint32_t(perBatch * 6));
            vbo.DrawChunk(channels, nullptr);
        }
    }
    state.counters["billboards"] = double(kBillboardCount);
}

BENCHMARK(BM_PlainBillboardVertexLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BillboardFrame)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // Memory manager, init callbacks and engine classes must be ready before a benchmark runs,
    // because each scene creates engine objects.
    GetMemoryManager().InitializeCurrentThread(0);
    RunInitCallbacks();
    StartEngineClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
