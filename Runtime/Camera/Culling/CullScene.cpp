// The cull results record and the driver that schedules a camera's culling jobs and waits for them
// in a fixed order.
#include "Runtime/Camera/Culling/CullScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Modules/IUmbra.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererSceneInterface.h"

namespace
{
CameraRenderServices g_CameraRenderServices;

// The visible-nodes job: the visible indices of the five groups become visible nodes, and the
// renderers that want "OnWillRenderObject" are collected.
void ProcessVisibleNodesJobEntry(void* userData)
{
    ProcessVisibleNodesJob(*static_cast<CullResults*>(userData));
}
} // namespace

void ReleaseOcclusionResult(OcclusionVisibility*& result)
{
    if (result != nullptr)
    {
        if (IUmbra* umbra = GetIUmbra())
        {
            // The camera's visibility lists into the culling output's storage, which it never frees.
            umbra->ReleaseVisibility(result, 0, kMemTempAlloc);
        }
        result = nullptr;
    }
}

void SetCameraRenderServices(const CameraRenderServices& services)
{
    g_CameraRenderServices = services;
}

const CameraRenderServices& GetCameraRenderServices()
{
    return g_CameraRenderServices;
}

CullResults::CullResults()
    : nodes(kMemCulling)
    , rendererCullCallbacks(kMemCulling)
    , lightIndices(kMemCulling)
    , shadowCasterMasks(kMemShadow)
    , shadowCasterIndices(kMemShadow)
    , shadowedLights(kMemShadow)
    , lodDataSets(kMemCulling)
    , terrainBounds(kMemCulling)
    , terrainNodes(kMemCulling)
    , objectLightEntries(kMemCulling)
    , objectLightOffsets(kMemCulling)
    , visibleNodeSources(kMemCulling)
{
    activeLights.lights = dynamic_array<ActiveLight>(kMemCulling);
    for (dynamic_array<int32_t>& storage : m_VisibleIndexStorage)
    {
        storage = dynamic_array<int32_t>(kMemCulling);
    }
}

CullResults::~CullResults()
{
    WaitForJobs();
    AwaitJobBatch(occlusionBufferIsReady);
    AwaitJobBatch(nodesHandle);
    AwaitJobBatch(lightListsFence);
    ReleaseOcclusionResult(sceneCullingOutput.umbraVisibility);
    for (ShadowedLight& light : shadowedLights)
    {
        ReleaseOcclusionResult(light.visibility);
    }
    if (shadowCullData != nullptr && g_CameraRenderServices.destroyShadowCullData != nullptr)
    {
        g_CameraRenderServices.destroyShadowCullData(shadowCullData);
    }
    shadowCullData = nullptr;
}

void CullResults::WaitForJobs()
{
    AwaitJobBatch(sceneCullingOutputIsReady);
    AwaitJobBatch(shadowCullingFence);
    AwaitJobBatch(lightListsFence);
    for (ShadowedLight& light : shadowedLights)
    {
        AwaitJobBatch(light.cullingJob);
    }
}

void AllocateCullingOutput(CullResults& results, const uint64_t counts[kCullingListCount])
{
    for (int i = 0; i < kCullingListCount; ++i)
    {
        dynamic_array<int32_t>& storage = results.m_VisibleIndexStorage[i];
        storage.resize_uninitialized(size_t(counts[i]));
        IndexList& list = results.sceneCullingOutput.visible[i];
        list.indices = storage.data();
        list.size = 0;
        list.reservedSize = int32_t(counts[i]);
    }
}

void ProcessVisibleNodesJob(CullResults& results)
{
    const SceneCullingParameters& parameters = results.sceneCullParameters;
    const CullingOutput& output = results.sceneCullingOutput;
    size_t total = 0;
    for (int group = 0; group < kCullingListCount; ++group)
    {
        total += size_t(output.visible[group].size);
    }
    // The renderer and fade of each visible node; the driver adds the transform blocks.
    dynamic_array<CullResults::VisibleNodeSource>& sources = results.visibleNodeSources;
    const size_t first = sources.size();
    sources.resize_uninitialized(first + total);
    CullResults::VisibleNodeSource* const out = sources.data() + first;
    size_t written = 0;
    const bool hasLODData = parameters.lodDataSets != nullptr;
    for (int group = 0; group < kCullingListCount; ++group)
    {
        const IndexList& visible = output.visible[group];
        const CullingList& list = parameters.renderers[group];
        for (int32_t i = 0; i < visible.size; ++i)
        {
            const SceneNode& node = list.nodes[visible.indices[i]];
            if (node.renderer == nullptr)
            {
                continue;
            }
            if (node.needsWillRenderObject != 0)
            {
                results.rendererCullCallbacks.push_back(node.renderer);
            }
            float lodFade = 0.0f;
            if (node.lodMask != 0 && hasLODData && node.lodDataSet < results.lodDataSets.size())
            {
                const LODDataSet& set = parameters.lodDataSets[node.lodDataSet];
                if (node.lodGroup < set.count && set.lodFades != nullptr && set.activeLODMasks != nullptr)
                {
                    lodFade = CalculateLODFade(node.lodGroup, node.lodMask, set.activeLODMasks, set.lodFades);
                }
            }
            out[written++] = CullResults::VisibleNodeSource{node.renderer, lodFade};
        }
    }
    sources.resize_uninitialized(first + written);
}

namespace
{
// Asks for the cache lines of a renderer's transform block (its change marks, world matrix and
// bounds, which lie together) without waiting for them.
void PrefetchRendererTransformInfo(const BaseRenderer* renderer)
{
    const char* block = reinterpret_cast<const char*>(&renderer->GetWorldMatrix());
    __builtin_prefetch(block - 8);
    __builtin_prefetch(block + 56);
    __builtin_prefetch(block + 120);
}

// One visible node per source, with the renderer's transform block brought
// up to date (only moved renderers pay for that) and copied in.
void FillVisibleNodes(CullResults& results)
{
    const CullResults::VisibleNodeSource* const sources = results.visibleNodeSources.data();
    const size_t count = results.visibleNodeSources.size();
    const size_t first = results.nodes.size();
    results.nodes.resize_uninitialized(first + count);
    VisibleNode* const nodes = results.nodes.data() + first;
    // The renderers lie apart in memory: ask for each one's transform block a few nodes ahead.
    constexpr size_t kPrefetchDistance = 4;
    for (size_t i = 0; i < count; ++i)
    {
        if (i + kPrefetchDistance < count)
        {
            PrefetchRendererTransformInfo(sources[i + kPrefetchDistance].renderer);
        }
        BaseRenderer& renderer = *sources[i].renderer;
        VisibleNode& node = nodes[i];
        node.worldAABB = renderer.GetWorldAABB();
        node.worldMatrix = renderer.GetWorldMatrix();
        node.transformType = renderer.GetTransformType();
        node.localAABB = renderer.GetLocalAABB();
        node.renderer = &renderer;
        node.lodFade = sources[i].lodFade;
        node.litByDOrE = 0;
    }
    results.visibleNodeSources.clear_dont_free();
}
} // namespace

void SendWillRenderObject(const dynamic_array<BaseRenderer*>& renderers)
{
    if (renderers.empty())
    {
        return;
    }
    IRendererScene* scene = GetRendererSceneInterface();
    if (scene != nullptr)
    {
        scene->SetPreventAddRemove(true);
    }
    for (BaseRenderer* renderer : renderers)
    {
        if (renderer->IsRendererComponent())
        {
            MessageData data;
            static_cast<Renderer*>(renderer)->SendMessageToGameObject(kWillRenderObject, data);
        }
    }
    if (scene != nullptr)
    {
        scene->SetPreventAddRemove(false);
    }
}

namespace
{
bool CastsShadowsIntoView(const ActiveLight& light)
{
    return light.shadowType != 0 && light.shadowsInRange;
}
} // namespace

void CullScene::PrepareShadowCasterCulling(SceneCullingParameters& parameters, CullResults& results)
{
    const CameraRenderServices& services = g_CameraRenderServices;
    const int32_t lightCount = services.lightCount != nullptr ? services.lightCount() : 0;
    if (lightCount == 0)
    {
        results.hasMainLight = false;
        results.activeLights.hasMainLight = false;
        results.lightsCastShadows = false;
        return;
    }
    results.lightIndices.reserve(size_t(lightCount));
    if (services.findActiveLights != nullptr)
    {
        services.findActiveLights(results, parameters);
    }
    // Every visible light whose shadows can reach the view gets a record.
    for (int32_t i = 0; i < results.visibleLightCount && size_t(i) < results.activeLights.lights.size(); ++i)
    {
        if (CastsShadowsIntoView(results.activeLights.lights[size_t(i)]))
        {
            ShadowedLight record;
            record.lightIndex = i;
            results.shadowedLights.push_back(record);
        }
    }
    if (services.setupShadowedLights != nullptr && !results.shadowedLights.empty())
    {
        services.setupShadowedLights(results, 0, parameters.forwardPath);
    }
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool shadowsOn = quality != nullptr && quality->GetCurrent().shadows != 0;
    if (shadowsOn && parameters.renderingPath != 0)
    {
        const size_t before = results.shadowedLights.size();
        const int32_t first = results.visibleLightCount;
        const int32_t last = first + results.offscreenShadowLightCount + results.offscreenVertexLightCount;
        for (int32_t i = first; i < last && size_t(i) < results.activeLights.lights.size(); ++i)
        {
            if (CastsShadowsIntoView(results.activeLights.lights[size_t(i)]))
            {
                ShadowedLight record;
                record.lightIndex = i;
                results.shadowedLights.push_back(record);
            }
        }
        if (results.shadowedLights.size() > before && services.setupShadowedLights != nullptr)
        {
            services.setupShadowedLights(results, int32_t(before), parameters.forwardPath);
        }
    }
}

void CullScene::Run(SceneCullingParameters& parameters, CullResults& results)
{
    // The renderer culling, then the visible nodes after it.
    ScheduleRendererCulling(results.occlusionBufferIsReady, results.sceneCullingOutputIsReady, parameters,
                            results.sceneCullingOutput);
    ScheduleJob(results.nodesHandle, &ProcessVisibleNodesJobEntry, &results, results.sceneCullingOutputIsReady);
    // The lights, while the renderers are culled; with occlusion they test against the query's
    // buffer, so they wait for it.
    if (parameters.cullShadowCasters)
    {
        if (parameters.occlusionData != nullptr)
        {
            AwaitJobBatch(results.occlusionBufferIsReady);
        }
        PrepareShadowCasterCulling(parameters, results);
    }
    // The culling hooks see the finished output.
    AwaitJobBatch(results.occlusionBufferIsReady);
    AwaitJobBatch(results.sceneCullingOutputIsReady);
    GetGlobalCallbacks().cullingDone.Invoke(&parameters, &results);
    // The renderers that asked hear "OnWillRenderObject" once their nodes exist.
    AwaitJobBatch(results.nodesHandle);
    SendWillRenderObject(results.rendererCullCallbacks);
    // The visible nodes with their transform blocks.
    FillVisibleNodes(results);
    // The per-object light lists; the shadowed lights' casters were scheduled with their records.
    if (parameters.cullShadowCasters)
    {
        ScheduleObjectLightLists(results.lightListsFence, parameters.renderingPath, results.nodes, results.activeLights,
                                 results.objectLightEntries, results.objectLightOffsets);
    }
}

void CullScene(SceneCullingParameters& parameters, CullResults& results)
{
    CullScene::Run(parameters, results);
}
