// A camera's culling: the culling request and the parameters taken from the camera, handed to the
// scene culling driver.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullScene.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/Scene/RendererScene.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Modules/ITerrainManager.h"
#include "Runtime/Modules/IUmbra.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Shaders/TagNames.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kFarPlaneIndex = 5;
constexpr int kNearPlaneIndex = 4;
} // namespace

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
    const CameraRenderServices& services = GetCameraRenderServices();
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
    if (RendererScene* scene = GetRendererScenePtr())
    {
        scene->UpdateDirtyBounds();
    }
    // The terrain pass adds its patches to this camera's one-frame renderers, which the culling
    // input below takes in.
    if (ITerrainManager* terrains = GetITerrainManager(); terrains != nullptr && GetCullingMask() != 0)
    {
        terrains->CullAllTerrains(GetCullingMask());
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
    // Occlusion data only on request.
    OcclusionData* occlusion = nullptr;
    if (scene != nullptr && (request.cullingFlags & CameraCullingParameters::kUseOcclusion) != 0)
    {
        occlusion = scene->GetOcclusionData();
    }
    // The node groups, emptied first so a missing scene leaves none.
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
    // The terrain module's tree nodes, emptied first so a camera without the module culls none.
    results.terrainNodes.clear();
    results.terrainBounds.clear();
    results.terrainCount = 0;
    if (ITerrainManager* terrains = GetITerrainManager())
    {
        terrains->CollectTreeCullingNodes(results.terrainNodes, results.terrainBounds);
        results.terrainCount = std::min<uint64_t>(results.terrainNodes.size(), results.terrainBounds.size());
    }
    parameters.renderers[kTerrainRenderers] =
        CullingList{results.terrainBounds.data(), results.terrainNodes.data(), results.terrainCount};
    // The output lists, sized to the groups, and a fresh occlusion query result.
    uint64_t counts[kCullingListCount];
    for (int i = 0; i < kCullingListCount; ++i)
    {
        counts[i] = parameters.renderers[i].count;
    }
    AllocateCullingOutput(results, counts);
    ReleaseOcclusionResult(results.sceneCullingOutput.umbraVisibility);
    // Over the static list's own storage; without static nodes the query could decide nothing.
    int32_t* staticStorage = results.sceneCullingOutput.visible[kStaticRenderers].indices;
    if (occlusion != nullptr && umbra != nullptr && staticStorage != nullptr)
    {
        results.sceneCullingOutput.umbraVisibility = umbra->CreateVisibility(occlusion, staticStorage, kMemTempAlloc);
    }
    if (results.sceneCullingOutput.umbraVisibility == nullptr)
    {
        occlusion = nullptr;
    }
    results.visibleLightCount = 0;
    results.offscreenShadowLightCount = 0;
    results.offscreenVertexLightCount = 0;
    // The camera's planes and layer distances.
    CalculateCullingParameters(parameters);
    // The planes four to a group for the culling jobs, and the planar layer distances' normal.
    SetCullingPlanes(parameters, parameters.cullingPlanes, parameters.planeCount);
    parameters.farPlaneNormal = parameters.cullingPlanes[kFarPlaneIndex].normal;
    parameters.cullingOutput = &results.sceneCullingOutput;
    results.requestFunction = request.function;
    results.requestArgument = request.argument;
    parameters.occlusionData = occlusion;
    parameters.portalStates = occlusion != nullptr ? scene->GetPortalState() : nullptr;
    results.rendererSceneValue = scene;
    parameters.cullShadowCasters = (request.cullingFlags & CameraCullingParameters::kCullShadowCasters) != 0;
    parameters.forwardPath = renderingPath == 1;
    parameters.renderingPath = renderingPath;
    // The light culling's view of the camera; shadows end at the shadow distance unless the shadow
    // set-up gives a sphere.
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f forward(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
    const float forwardLength = Magnitude(forward);
    parameters.viewDirection = forwardLength > 0.00001f ? forward / forwardLength : Vector3f(0.0f, 0.0f, 1.0f);
    parameters.nearPlaneDistance = m_NearClip;
    parameters.farPlaneDistance = m_FarClip;
    float farDistance = 0.0f;
    GetShadowCullDistance(parameters.shadowDistance, farDistance);
    parameters.useShadowCullingSphere = false;
    results.sceneCullingOutput.useOcclusionCulling = occlusion != nullptr ? 1 : 0;
    // The level-of-detail masks of the visible groups.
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
    // One record per manager id: the global manager's in slot 0, the terrains' tree managers at
    // theirs unless terrain is skipped. Ids without a manager keep an empty record, and without the
    // global manager there are no records, so no level of detail is culled.
    LODGroupManager* const global = GetLODGroupManager();
    const size_t managerCount = global != nullptr ? size_t(std::max(0, GetLODGroupManagerIdCount())) : 0;
    std::vector<LODGroupManager*> managers(managerCount, nullptr);
    if (managerCount > 0)
    {
        managers[0] = global;
    }
    if (ITerrainManager* terrains = GetITerrainManager(); terrains != nullptr && !skipTerrain && managerCount > 0)
    {
        terrains->CollectTreeLODGroupManagers(managers.data(), managerCount);
    }
    results.lodMasks.resize(managerCount);
    results.lodFades.resize(managerCount);
    results.lodDataSets.resize_initialized(managerCount, LODDataSet{});
    results.sceneCullParameters.lodDataSets = results.lodDataSets.data();
    LODParameters lod;
    lod.isOrthographic = GetOrthographic();
    lod.cameraPosition = GetPosition();
    lod.fieldOfView = GetFieldOfView();
    lod.orthoSize = GetOrthographicSize();
    for (size_t id = 0; id < managerCount; ++id)
    {
        const LODGroupManager* manager = managers[id];
        if (manager == nullptr)
        {
            // Results are reused from one culling to the next: no record of an earlier one stays.
            results.lodMasks[id].clear();
            results.lodFades[id].clear();
            results.lodDataSets[id] = LODDataSet{};
            continue;
        }
        const size_t count = manager->GetEntryCount();
        dynamic_array<uint8_t>& masks = results.lodMasks[id];
        dynamic_array<float>& fades = results.lodFades[id];
        masks.resize_uninitialized(count);
        fades.resize_uninitialized(count);
        // The reserved entry's byte: renderers of groups registered while disabled show at every
        // level.
        if (count > 0)
        {
            masks[0] = 0xFF;
        }
        manager->CalculateLODMasks(lod, masks.data(), fades.data());
        results.lodDataSets[id] = LODDataSet{masks.data(), fades.data(), uint32_t(count)};
    }
}
