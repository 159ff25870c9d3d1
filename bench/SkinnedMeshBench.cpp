// 200 skinned mesh renderers of a 2,000-vertex mesh with normals and tangents and four bones per
// vertex, deformed by the per-frame pass on 7 workers into the recording device's vertex buffers
// (asynchronous vertex writes), against a single-threaded loop of the plain kernels over the same
// data. Aim: at least 3x on an idle 8-core machine.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Both benchmarks deform 200 * 2000 = 400,000 vertices per iteration, so their times compare
// directly.
constexpr int kSkinBenchRenderers = 200;
constexpr uint32_t kSkinBenchVertices = 2000;
constexpr int kSkinBenchBones = 4;

// Built once and shared by both benchmarks. The unique_ptr makes the struct move-only and keeps
// the device at one address when the built world is returned. The mesh, bones and renderers are
// plain pointers to engine objects that the struct does not delete.
struct SkinBenchWorld
{
    std::unique_ptr<ScopedCurrentTestDevice> device;
    Mesh* mesh = nullptr;
    std::vector<Transform*> bones;
    std::vector<SkinnedMeshRenderer*> renderers;
};

// Builds an active game object with a Transform and, unless extraClass is 0, one more component.
// Activate runs last, when the components are already attached.
Vorla::GameObject* MakeSkinBenchObject(int32_t extraClass)
{
    auto* gameObject = static_cast<Vorla::GameObject*>(
        CreateObjectByClassID(Vorla::GameObject::kClassID, 0, kMemBaseObject, kCreateAndRegister));
    gameObject->Reset();
    for (int32_t classID : {Transform::kClassID, extraClass})
    {
        if (classID == 0)
        {
            continue;
        }
        auto* component =
            static_cast<Vorla::Component*>(CreateObjectByClassID(classID, 0, kMemBaseObject, kCreateAndRegister));
        // Both resets run before AttachComponent, so the object takes in a component that already
        // has its default state.
        component->Reset();
        component->ResetWithContext();
        gameObject->AttachComponent(*component);
    }
    gameObject->Activate();
    return gameObject;
}

SkinBenchWorld& GetSkinBenchWorld()
{
    // The lambda runs once, on the first call, so the setup is done before that benchmark's timed
    // loop and later calls reuse the world.
    static SkinBenchWorld world = []
    {
        RunInitCallbacks();
        StartEngineClasses();
        CreateJobQueue(7);
        // The default is changed before the device is made, so call logging does not add to the
        // timed work.
        TestGfxDevice::SetDefaultCallLogging(false);
        SkinBenchWorld w;
        w.device = std::make_unique<ScopedCurrentTestDevice>();
        w.mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        const uint32_t mask =
            (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
        // This fixes the vertex layout and has to come before fill, which writes through pointers
        // into that storage.
        w.mesh->SetVertexCountAndChannels(kSkinBenchVertices, mask);
        // Writes one channel vertex by vertex, stepping by the stream's stride because channels
        // can be interleaved. The values repeat with periods 17, 5 and 11: with base 0, vertex 20
        // gets (3, 0, -9). A dimension of 3 drops the final 1, which the tangents keep as their w.
        const auto fill = [&](int channel, int dimension, float base)
        {
            MeshChannelPointer p = w.mesh->GetChannelPointer(channel, 0, uint8_t(dimension));
            for (uint32_t i = 0; i < kSkinBenchVertices; ++i)
            {
                float value[4] = {base + float(i % 17), 0.5f * float(i % 5), -float(i % 11), 1.0f};
                std::memcpy(p.pointer + size_t(i) * p.stride, value, size_t(dimension) * 4);
            }
        };
        fill(kShaderChannelVertex, 3, 0.0f);
        fill(kShaderChannelNormal, 3, 0.1f);
        fill(kShaderChannelTangent, 4, 0.2f);
        std::vector<uint16_t> triangles;
        // Takes separate triples, so 2000 vertices give 666 triangles and the last two vertices
        // belong to none.
        for (uint32_t i = 0; i + 2 < kSkinBenchVertices; i += 3)
        {
            triangles.insert(triangles.end(), {uint16_t(i), uint16_t(i + 1), uint16_t(i + 2)});
        }
        w.mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, 0);
        Matrix4x4f poses[kSkinBenchBones];
        for (Matrix4x4f& pose : poses)
        {
            // With identity bind poses a bone's world matrix is already the full skinning matrix,
            // which lets the plain loop pass GetLocalToWorldMatrix straight to the kernel.
            pose.SetIdentity();
        }
        w.mesh->SetBindPoses(poses, kSkinBenchBones);
        std::vector<BoneInfluence> weights(kSkinBenchVertices);
        for (uint32_t i = 0; i < kSkinBenchVertices; ++i)
        {
            for (int k = 0; k < 4; ++k)
            {
                weights[i].weight[k] = 0.25f;
                // Each vertex blends all four bones in rotated order; vertex 5 uses bones 1, 2, 3
                // and 0. The weights sum to one, and with the bones at x = 0, 1, 2 and 3 a vertex
                // moves by their mean, 1.5.
                weights[i].boneIndex[k] = int32_t((i + uint32_t(k)) % kSkinBenchBones);
            }
        }
        w.mesh->SetBoneWeights(weights.data(), kSkinBenchVertices);
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        for (int b = 0; b < kSkinBenchBones; ++b)
        {
            auto* transform = static_cast<Transform*>(MakeSkinBenchObject(0)->GetTransform());
            transform->SetLocalPosition(Vector3f(float(b), 0, 0));
            w.bones.push_back(transform);
            bones.push_back(PPtr<Transform>(transform->GetInstanceID()));
        }
        for (int r = 0; r < kSkinBenchRenderers; ++r)
        {
            auto* renderer =
                static_cast<SkinnedMeshRenderer*>(MakeSkinBenchObject(SkinnedMeshRenderer::kClassID)
                                                      ->FindComponentOfExactClass(SkinnedMeshRenderer::kClassID));
            renderer->SetBones(bones);
            // Asks for four bones per vertex, the same number the plain loop sets in
            // bonesPerVertex. Changing one without the other would compare different work.
            renderer->SetQuality(4);
            renderer->SetMesh(PPtr<Mesh>(w.mesh->GetInstanceID()));
            // No camera culls in this bench, so visibility is set by hand.
            renderer->BecameVisible();
            w.renderers.push_back(renderer);
        }
        return w;
    }();
    return world;
}

// Times one whole skinning pass over the shared world. The bones do not move between iterations,
// so each one repeats the same deformation.
void BM_UpdateAllSkinnedMeshesOnWorkers(benchmark::State& state)
{
    SkinBenchWorld& world = GetSkinBenchWorld();
    for (auto _ : state)
    {
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
        // Ending the asynchronous writes inside the loop puts their completion in the measured
        // time and leaves none open for the next iteration.
        world.device->Get().EndAllAsyncVertexWrites();
    }
    // The speedup depends on the machine, so the core count is reported beside the time.
    state.counters["cores"] = double(std::thread::hardware_concurrency());
    state.SetItemsProcessed(state.iterations() * kSkinBenchRenderers);
}

// Runs the kernel for one renderer after another on the calling thread, using the input stream and
// influences of the same mesh. The description is filled once; only the bone matrices and the
// output pointer change per renderer.
void BM_PlainKernelsSingleThreaded(benchmark::State& state)
{
    SkinBenchWorld& world = GetSkinBenchWorld();
    const VertexData& data = world.mesh->GetVertexData();
    const uint32_t stride = data.GetStream(0).stride;
    // Each renderer has its own output range, so the loop writes as much memory as 200 separate
    // vertex buffers would take.
    std::vector<uint8_t> output(size_t(stride) * kSkinBenchVertices * kSkinBenchRenderers);
    SkinMeshInfo* info = CreateSkinMeshInfo(kSkinBenchBones, 0);
    info->bonesPerVertex = 4;
    info->influences = world.mesh->GetSkinData(4);
    info->input = data.GetDataPtr() + data.GetStream(0).offset;
    info->inStride = info->outStride = int32_t(stride);
    info->hasNormals = info->hasTangents = true;
    // Byte offsets inside a vertex: a three-float position fills bytes 0 to 11 and a three-float
    // normal 12 to 23, so the tangent starts at 24. They must follow the channel mask and
    // dimensions used when the mesh was built.
    info->normalOffset = 12;
    info->tangentOffset = 24;
    info->vertexCount = int32_t(kSkinBenchVertices);
    for (auto _ : state)
    {
        for (int r = 0; r < kSkinBenchRenderers; ++r)
        {
            for (int b = 0; b < kSkinBenchBones; ++b)
            {
                // The matrices are fetched again for each renderer, 800 fetches per iteration,
                // instead of being reused from the first.
                info->boneMatrices[b] = world.bones[size_t(b)]->GetLocalToWorldMatrix();
            }
            info->output = output.data() + size_t(r) * stride * kSkinBenchVertices;
            SkinVerticesPlain(*info, info->input);
        }
        benchmark::DoNotOptimize(output.data());
    }
    DeleteSkinMeshInfo(info);
    state.SetItemsProcessed(state.iterations() * kSkinBenchRenderers);
}
} // namespace

// Wall time is needed here: the default processor time covers the main thread and would miss the
// workers. The plain loop uses it too, so the two rows share one clock.
BENCHMARK(BM_UpdateAllSkinnedMeshesOnWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainKernelsSingleThreaded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
