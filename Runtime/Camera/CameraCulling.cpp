// A camera's culling: the culling request, the parameters taken from the camera, the cull results
// record and the driver that schedules the culling jobs and waits for them in a fixed order.
#include "Runtime/Camera/CameraCulling.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Modules/IUmbra.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/TagNames.h"

#include <cmath>

namespace
{
CameraRenderServices g_CameraRenderServices;

constexpr int kFarPlaneIndex = 5;
constexpr int kNearPlaneIndex = 4;

void ReleaseOcclusionResult(OcclusionQueryResult*& result)
{
    if (result != nullptr)
    {
        if (IUmbra* umbra = GetIUmbra())
        {
            umbra->ReleaseQueryResult(result);
        }
        result = nullptr;
    }
}

// The visible-nodes job: the visible indices of the five groups become visible nodes, and the
// renderers that want "OnWillRenderObject" are collected.
void ProcessVisibleNodesJobEntry(void* userData)
{
    ProcessVisibleNodesJob(*static_cast<CullResults*>(userData));
}
} // namespace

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
                if (node.lodGroup < set.count && set.lodFades != nullptr)
                {
                    lodFade = set.lodFades[node.lodGroup];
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

// Step 8 of the driver: one visible node per source, with the renderer's transform block brought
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
    RendererScene* scene = GetRendererScenePtr();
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

void CullScene::PrepareShadowCasterCulling(SceneCullingParameters& parameters, CullResults& results)
{
    const CameraRenderServices& services = g_CameraRenderServices;
    const int32_t lightCount = services.lightCount != nullptr ? services.lightCount() : 0;
    if (lightCount == 0)
    {
        results.hasMainLight = false;
        results.lightsCastShadows = false;
        return;
    }
    results.lightIndices.reserve(size_t(lightCount));
    if (services.findActiveLights != nullptr)
    {
        services.findActiveLights(results, parameters);
    }
    // Every visible light with shadows gets a record.
    for (int32_t i = 0; i < results.visibleLightCount && size_t(i) < results.activeLights.lights.size(); ++i)
    {
        if (results.activeLights.lights[size_t(i)].shadowType != 0)
        {
            ShadowedLight record;
            record.lightIndex = i;
            results.shadowedLights.push_back(record);
        }
    }
    if (services.cullLights != nullptr)
    {
        services.cullLights(results, parameters);
    }
    if (services.setupShadowedLights != nullptr && !results.shadowedLights.empty())
    {
        services.setupShadowedLights(results, 0, parameters.forwardPath);
    }
    if (services.finishActiveLights != nullptr)
    {
        services.finishActiveLights(results);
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
            if (results.activeLights.lights[size_t(i)].shadowType != 0)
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
    const CameraRenderServices& services = g_CameraRenderServices;
    // 1 and 2: the renderer culling, then the visible nodes after it.
    ScheduleRendererCulling(results.occlusionBufferIsReady, results.sceneCullingOutputIsReady, parameters,
                            results.sceneCullingOutput);
    ScheduleJob(results.nodesHandle, &ProcessVisibleNodesJobEntry, &results, results.sceneCullingOutputIsReady);
    // 3: the lights, while the renderers are culled.
    if (parameters.cullShadowCasters)
    {
        PrepareShadowCasterCulling(parameters, results);
    }
    // 4 and 5: the culling hooks see the finished output.
    AwaitJobBatch(results.occlusionBufferIsReady);
    AwaitJobBatch(results.sceneCullingOutputIsReady);
    GetGlobalCallbacks().cullingDone.Invoke(&parameters, &results);
    // 6 and 7.
    AwaitJobBatch(results.nodesHandle);
    SendWillRenderObject(results.rendererCullCallbacks);
    // 8: the visible nodes with their transform blocks.
    FillVisibleNodes(results);
    // 9: shadow casters of the active lights, then the per-object light lists.
    if (parameters.cullShadowCasters)
    {
        if (services.cullShadowCasters != nullptr)
        {
            services.cullShadowCasters(results);
        }
        ScheduleObjectLightLists(results.lightListsFence, parameters.renderingPath, results.nodes, results.activeLights,
                                 results.objectLightEntries, results.objectLightOffsets);
    }
}

void CullScene(SceneCullingParameters& parameters, CullResults& results)
{
    CullScene::Run(parameters, results);
}

// Culling.

void Camera::Cull(CullResults& results, int32_t cullingFlags)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullingFlags = uint32_t(cullingFlags);
    Cull(parameters, results);
}

void Camera::CullDefault(CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullingFlags = m_OcclusionCulling ? 6u : 4u;
    Cull(parameters, results);
}

void Camera::CullWithReplacement(Shader* replacement, const char* tag, CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullingFlags = m_OcclusionCulling ? 7u : 5u;
    parameters.replacementShader = replacement;
    parameters.replacementTagID = tag != nullptr && tag[0] != '\0' ? TagNames::Intern(tag) : -1;
    Cull(parameters, results);
}

void Camera::Cull(CameraCullingParameters& parameters, CullResults& results)
{
    const CameraRenderServices& services = g_CameraRenderServices;
    if (m_IsCulling)
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", GetInstanceID());
        return;
    }
    if (!IsValidToRender())
    {
        return;
    }
    MessageData data;
    SendMessageToGameObject(kPreCull, data);
    if (services.fireScriptEvent != nullptr)
    {
        services.fireScriptEvent(*this, kCameraFireOnPreCull);
    }
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled();
    if (!active && (parameters.cullingFlags & CameraCullingParameters::kCullDisabledCamera) == 0)
    {
        return;
    }
    m_IsCulling = true;
    if (m_CullingMask.m_Bits != 0 && services.prepareTerrainCulling != nullptr)
    {
        services.prepareTerrainCulling(*this, m_CullingMask.m_Bits);
    }
    if (RendererScene* scene = GetRendererScenePtr())
    {
        scene->UpdateDirtyBounds();
    }
    PrepareCullingParameters(parameters, GetRenderingPath(), results);
    if (parameters.replacementShader != nullptr)
    {
        results.replacementShader = parameters.replacementShader;
        results.replacementTagID = parameters.replacementTagID;
    }
    else
    {
        Object* shader = FindLoadedObject(m_ReplacementShader.GetInstanceID());
        results.replacementShader =
            shader != nullptr && services.asShader != nullptr ? services.asShader(shader) : nullptr;
        results.replacementTagID = m_ReplacementTag.empty() ? -1 : TagNames::Intern(m_ReplacementTag.c_str());
    }
    SceneCullingParameters& sceneParameters = results.sceneCullParameters;
    if (sceneParameters.cullShadowCasters && services.setupShadowCulling != nullptr)
    {
        results.shadowCullData = services.setupShadowCulling(*this, GetPosition(), results);
    }
    CullScene(sceneParameters, results);
    results.isValid = true;
    m_IsCulling = false;
}

void Camera::PrepareCullingParameters(const CameraCullingParameters& request, int32_t renderingPath,
                                      CullResults& results)
{
    SceneCullingParameters& parameters = results.sceneCullParameters;
    RendererScene* scene = GetRendererScenePtr();
    IUmbra* umbra = GetIUmbra();
    // 1: occlusion data only on request.
    OcclusionData* occlusion = nullptr;
    if (scene != nullptr && (request.cullingFlags & CameraCullingParameters::kUseOcclusion) != 0)
    {
        occlusion = scene->GetOcclusionData();
    }
    // 2 and 3: the node groups.
    for (CullingList& list : parameters.renderers)
    {
        list = CullingList();
    }
    if (scene != nullptr)
    {
        // The scene keeps the occlusion data's objects first whether or not this request uses the
        // data, so the split follows the scene's layout and the visible indices stay the scene's.
        const uint64_t staticCount = uint64_t(std::max(0, scene->GetStaticObjectCount()));
        const uint64_t nodeCount = std::max<uint64_t>(scene->GetNodeCount(), staticCount);
        parameters.renderers[kStaticRenderers] = CullingList{scene->GetBounds(), scene->GetNodes(), staticCount};
        parameters.renderers[kDynamicRenderers] =
            CullingList{scene->GetBounds() + staticCount, scene->GetNodes() + staticCount, nodeCount - staticCount};
        const IntermediateRendererList& sceneIntermediate = scene->GetIntermediateRenderers();
        parameters.renderers[kSceneIntermediateRenderers] =
            CullingList{sceneIntermediate.GetBounds(), sceneIntermediate.GetNodes(), sceneIntermediate.GetCount()};
    }
    const IntermediateRendererList& cameraIntermediate = GetIntermediateRenderers();
    parameters.renderers[kCameraIntermediateRenderers] =
        CullingList{cameraIntermediate.GetBounds(), cameraIntermediate.GetNodes(), cameraIntermediate.GetCount()};
    if (g_CameraRenderServices.fillTerrainRenderers != nullptr)
    {
        g_CameraRenderServices.fillTerrainRenderers(*this, results);
    }
    parameters.renderers[kTerrainRenderers] =
        CullingList{results.terrainBounds.data(), results.terrainNodes.data(), results.terrainCount};
    // 4: the output.
    uint64_t counts[kCullingListCount];
    for (int i = 0; i < kCullingListCount; ++i)
    {
        counts[i] = parameters.renderers[i].count;
    }
    AllocateCullingOutput(results, counts);
    ReleaseOcclusionResult(results.sceneCullingOutput.umbraVisibility);
    if (occlusion != nullptr && umbra != nullptr)
    {
        results.sceneCullingOutput.umbraVisibility = umbra->AllocateQueryResult(*occlusion);
    }
    results.visibleLightCount = 0;
    results.offscreenShadowLightCount = 0;
    results.offscreenVertexLightCount = 0;
    // 5 and 6.
    CalculateCullingParameters(parameters);
    // The planes four to a group for the culling jobs, and the planar layer distances' normal.
    SetCullingPlanes(parameters, parameters.cullingPlanes, parameters.planeCount);
    parameters.farPlaneNormal = parameters.cullingPlanes[kFarPlaneIndex].normal;
    parameters.cullingOutput = &results.sceneCullingOutput;
    results.requestFunction = request.function;
    results.requestArgument = request.argument;
    parameters.occlusionData = occlusion;
    results.rendererSceneValue = scene;
    parameters.cullShadowCasters = (request.cullingFlags & CameraCullingParameters::kCullShadowCasters) != 0;
    parameters.forwardPath = renderingPath == 1;
    parameters.renderingPath = renderingPath;
    results.sceneCullingOutput.useOcclusionCulling = occlusion != nullptr ? 1 : 0;
    // 7.
    PrepareLODCulling(results, false);
}

void Camera::CalculateFarPlaneCulling(Plane planes[6], const Matrix4x4f& worldToClip, float& baseDistance, bool force,
                                      float farDistance)
{
    ExtractProjectionPlanes(worldToClip, planes);
    if (!m_ImplicitWorldToCameraMatrix && !force)
    {
        baseDistance = planes[kFarPlaneIndex].distance - farDistance;
        return;
    }
    const Vector3f position = GetPosition();
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    // The view direction is the camera's -z in the camera-to-world matrix.
    Vector3f forward(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
    const float length = Magnitude(forward);
    forward = length > 0.00001f ? forward / length : Vector3f(0.0f, 0.0f, 0.0f);
    const float along = Dot(position, forward);
    planes[kNearPlaneIndex] = Plane(forward.x, forward.y, forward.z, -(along + m_NearClip));
    planes[kFarPlaneIndex] = Plane(-forward.x, -forward.y, -forward.z, along + farDistance);
    baseDistance = along;
}

void Camera::FillCullingParameters(CullingParameters& parameters, const Plane* planes, int32_t count)
{
    parameters.isOrthographic = m_Orthographic;
    parameters.position = GetPosition();
    parameters.fieldOfView = m_FieldOfView;
    parameters.orthographicSize = m_OrthographicSize;
    parameters.pixelHeight = int32_t(GetPixelRect(true).height);
    const int32_t stored = std::min(count, int32_t(kMaxCullingPlanes));
    for (int32_t i = 0; i < stored; ++i)
    {
        parameters.cullingPlanes[i] = planes[i];
    }
    parameters.planeCount = stored;
    parameters.layerCull = kLayerCullNone;
    parameters.cullingMask = m_CullingMask.m_Bits;
    parameters.worldToClipMatrix = GetWorldToClipMatrix();
    parameters.lodPosition = parameters.position;
}

void Camera::CalculateCullingParameters(CullingParameters& parameters)
{
    Plane planes[6];
    float baseDistance = 0.0f;
    CalculateFarPlaneCulling(planes, GetWorldToClipMatrix(), baseDistance, false, m_FarClip);
    FillCullingParameters(parameters, planes, 6);
    if (m_LayerCullSpherical)
    {
        for (int i = 0; i < kCullingLayerCount; ++i)
        {
            parameters.layerFarCullDistances[i] = m_LayerCullDistances[i];
        }
        parameters.layerCull = kLayerCullSpherical;
    }
    else
    {
        for (int i = 0; i < kCullingLayerCount; ++i)
        {
            const float distance = m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip;
            parameters.layerFarCullDistances[i] = baseDistance + distance;
        }
        parameters.layerCull = kLayerCullPlanar;
    }
    parameters.worldToClipMatrix = GetWorldToClipMatrix();
    parameters.lodPosition = GetPosition();
}

void Camera::PrepareLODCulling(CullResults& results, bool skipTerrain)
{
    // No level-of-detail group manager exists yet: the main manager is absent and terrain brings
    // none, so there are no records.
    (void)skipTerrain;
    const size_t managerCount = 0;
    results.lodMasks.resize(managerCount);
    results.lodFades.resize(managerCount);
    results.lodDataSets.resize_initialized(managerCount);
    results.sceneCullParameters.lodDataSets = results.lodDataSets.data();
}
