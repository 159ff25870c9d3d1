// 2,048 mesh renderers disabled and enabled again every frame: each disable takes the renderer out
// of the renderer scene at once (swap-with-last removal, the moved renderer told its handle), each
// enable links it into the pending list, and the flush puts every one back (scene insertion with
// the registration refresh of bounds, layer and flags). Against the same number of swap-with-last
// erases and appends on a std::vector of handles. Aim: within 3x.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Scene/RendererScene.h"
#include "Runtime/Camera/Scene/RendererSceneConnection.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace
{
constexpr int kRendererCount = 2048;

void StartEngineOnce()
{
    static const bool started = []
    {
        RunInitCallbacks();
        StartEngineClasses();
        ConnectRenderersToRendererScene();
        return true;
    }();
    (void)started;
}

MeshRenderer* MakeRenderer()
{
    auto* gameObject = static_cast<Vorla::GameObject*>(
        CreateObjectByClassID(Vorla::GameObject::kClassID, 0, kMemBaseObject, kCreateAndRegister));
    gameObject->Reset();
    for (int32_t classID : {Transform::kClassID, MeshRenderer::kClassID})
    {
        auto* component =
            static_cast<Vorla::Component*>(CreateObjectByClassID(classID, 0, kMemBaseObject, kCreateAndRegister));
        component->Reset();
        component->ResetWithContext();
        gameObject->AttachComponent(*component);
    }
    gameObject->Activate();
    return static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(MeshRenderer::kClassID));
}

void BM_RenderersDisabledAndEnabledEachFrame(benchmark::State& state)
{
    StartEngineOnce();
    static std::vector<MeshRenderer*> renderers;
    while (renderers.size() < size_t(kRendererCount))
    {
        renderers.push_back(MakeRenderer());
    }
    Renderer::FlushPendingRenderers();
    for (auto _ : state)
    {
        for (MeshRenderer* renderer : renderers)
        {
            renderer->SetEnabled(false);
        }
        for (MeshRenderer* renderer : renderers)
        {
            renderer->SetEnabled(true);
        }
        Renderer::FlushPendingRenderers();
    }
    benchmark::DoNotOptimize(GetRendererScene().GetNodeCount());
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}

void BM_VectorOfHandlesEraseAndInsert(benchmark::State& state)
{
    std::vector<int32_t> handles(kRendererCount);
    std::iota(handles.begin(), handles.end(), 0);
    std::vector<int32_t> removed;
    removed.reserve(kRendererCount);
    for (auto _ : state)
    {
        // Each erase is the scene's: the last handle moves into the gap.
        for (int i = 0; i < kRendererCount; ++i)
        {
            const size_t at = size_t(i * 7919) % handles.size();
            removed.push_back(handles[at]);
            handles[at] = handles.back();
            handles.pop_back();
        }
        for (int32_t handle : removed)
        {
            handles.push_back(handle);
        }
        removed.clear();
        benchmark::DoNotOptimize(handles.data());
    }
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}
} // namespace

BENCHMARK(BM_RenderersDisabledAndEnabledEachFrame);
BENCHMARK(BM_VectorOfHandlesEraseAndInsert);
BENCHMARK_MAIN();
