#pragma once

// What one camera's culling produces and its render reads. The owner of a camera render makes one
// empty, `Camera::Cull` fills it, `Camera::Render` reads it and waits for its remaining jobs, and
// the owner destroys it (which waits for whatever still runs).

#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Renderers/SceneNode.h"

#include <cstdint>
#include <vector>

class Shader;
struct ShadowCullData;
struct OcclusionVisibility;

// One light that casts shadows into the view: its index among the active lights, the job that
// culls its shadow casters and its occlusion visibility.
struct ShadowedLight
{
    int32_t lightIndex = 0;
    JobBatchHandle cullingJob;
    OcclusionVisibility* visibility = nullptr;
};

struct CullResults
{
    CullResults();
    // Waits for every job, frees the occlusion results through the occlusion module and the shadow
    // culling data through the shadow system.
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Waits for the first renderer culling fence, the shadow-caster culling, the further fence and
    // every shadowed light's job, in that order.
    void WaitForJobs();

    // The renderer culling: the occlusion query slices, then the lists.
    JobBatchHandle occlusionBufferIsReady;
    JobBatchHandle sceneCullingOutputIsReady;
    CullingOutput sceneCullingOutput;
    // The visible-nodes job.
    JobBatchHandle nodesHandle;
    // In node-group order, then index order.
    dynamic_array<VisibleNode> nodes;
    // Renderers whose game objects asked for "OnWillRenderObject", in collection order.
    dynamic_array<BaseRenderer*> rendererCullCallbacks;

    // The visible lights (the main light first when there is one), then the off-screen lights that
    // cast shadows into the view.
    ActiveLights activeLights;
    bool hasMainLight = false;
    int32_t visibleLightCount = 0;
    // The off-screen part of the active lights: its spot lights, then its point lights.
    int32_t offscreenShadowLightCount = 0;
    int32_t offscreenVertexLightCount = 0;
    // Some visible light casts shadows.
    bool lightsCastShadows = false;
    // The active lights' indices in the light manager.
    dynamic_array<int32_t> lightIndices;

    // The shadow system's caster culling.
    JobBatchHandle shadowCullingFence;
    dynamic_array<uint32_t> shadowCasterMasks;
    dynamic_array<int32_t> shadowCasterIndices;
    dynamic_array<ShadowedLight> shadowedLights;

    SceneCullingParameters sceneCullParameters;

    // Values of the culling request, the renderer scene and a cubemap render's caller; the culling
    // itself reads none of them.
    void* requestFunction = nullptr;
    void* requestArgument = nullptr;
    void* rendererSceneValue = nullptr;
    CullResultsCallerFunction callerFunction = nullptr;
    void* callerArgument = nullptr;

    // Per level-of-detail manager: its groups' active-level masks and fades, and their record.
    std::vector<dynamic_array<uint8_t>> lodMasks;
    std::vector<dynamic_array<float>> lodFades;
    dynamic_array<LODDataSet> lodDataSets;

    // The terrain module's renderers for this camera.
    dynamic_array<AABB> terrainBounds;
    dynamic_array<SceneNode> terrainNodes;
    uint64_t terrainCount = 0;

    // Made by the culling when shadow casters are culled.
    ShadowCullData* shadowCullData = nullptr;

    // The object light lists, scheduled when the active lights are final.
    JobBatchHandle lightListsFence;
    dynamic_array<ObjectLightEntry> objectLightEntries;
    dynamic_array<int32_t> objectLightOffsets;

    // From the culling request or the camera; tag -1 for none.
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = -1;

    // Set at the end of a complete `Camera::Cull`.
    bool isValid = false;

    // The visible-nodes job's output, in visible-node order: each node's renderer and LOD fade. The
    // driver's transform step appends the visible nodes made from it on the main thread and empties
    // it, so the nodes are written by that thread alone and their memory stays in its cache.
    struct VisibleNodeSource
    {
        BaseRenderer* renderer;
        float lodFade;
    };

    dynamic_array<VisibleNodeSource> visibleNodeSources;

private:
    dynamic_array<int32_t> m_VisibleIndexStorage[kCullingListCount];
    friend void AllocateCullingOutput(CullResults& results, const uint64_t counts[kCullingListCount]);
};

// Gives each of the output's five lists room for `counts` indices.
void AllocateCullingOutput(CullResults& results, const uint64_t counts[kCullingListCount]);
