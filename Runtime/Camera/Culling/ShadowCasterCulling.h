#pragma once

// The per-light shadow-caster culling on the job queue: for each shadowed light, the nodes of the
// camera's five culling lists that can throw a shadow into the view, tested in ranges against the
// light's caster planes and filters, each range writing only its own slice of the light's lists.

#include "Runtime/Camera/Culling/ShadowCulling.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

struct ActiveLight;
struct CullResults;
struct SceneNode;

// Nodes per range: fewer are not worth a job of their own.
constexpr int64_t kMinimumShadowCastersPerRange = 4096;
constexpr int kMaxShadowCasterRanges = 16;

// The camera's culling parameters with one light's caster planes in place of the camera's.
struct ShadowCasterCullingParameters : SceneCullingParameters
{
    const ShadowCullingSetup* setup = nullptr;
    int32_t lightType = kLightDirectional;
    // Towards the light, for directional lights.
    Vector3f lightDirection;
    Vector3f lightPosition;
    float lightRange = 0.0f;
    float spotCotangent = 1.0f;
    Matrix4x4f lightWorldToLocal;
    // The light's shadows are baked, so lightmapped renderers are refused.
    bool excludeLightmapped = false;
    // Lights added in the culling's second pass also test their own range.
    bool addedLight = false;
};

// One range of one list; the range job replaces `count` with its survivors, written from the
// start of the range's slice of the list's output.
struct ShadowCasterRange
{
    int64_t start = 0;
    int64_t count = 0;
    int32_t listIndex = 0;
};

// One light's caster culling: its parameters, its five output lists and their storage, and the
// ranges its jobs work on. Lives (at a fixed address) until its job has been awaited.
struct LightShadowCasterCulling
{
    LightShadowCasterCulling();
    // Hands the occlusion workspace back.
    ~LightShadowCasterCulling();
    LightShadowCasterCulling(const LightShadowCasterCulling&) = delete;
    LightShadowCasterCulling& operator=(const LightShadowCasterCulling&) = delete;

    ShadowCasterCullingParameters parameters;
    JobBatchHandle job;
    IndexList lists[kCullingListCount];
    dynamic_array<int32_t> storage[kCullingListCount];
    ShadowCasterRange ranges[kCullingListCount * kMaxShadowCasterRanges];
    int32_t rangeCount = 0;
    // A directional light's occlusion caster query, when the camera's view used occlusion; the
    // range jobs test their survivors against it.
    void* occlusionWorkspace = nullptr;
};

// What a camera's culling keeps of its shadows from its cull to the end of its render.
struct ShadowCullData
{
    ShadowCullData();
    // Waits for every light's job before the lists go.
    ~ShadowCullData();
    ShadowCullData(const ShadowCullData&) = delete;
    ShadowCullData& operator=(const ShadowCullData&) = delete;

    ShadowCullingSetup setup;
    bool orthographic = false;
    float fieldOfView = 60.0f;
    std::vector<std::unique_ptr<LightShadowCasterCulling>> lights;
};

// The per-node caster test: the renderer casts shadows, is not lightmapped when the light's shadows
// are baked, is in the culling mask and within its layer's cull distance.
bool ShadowCasterFilter(const ShadowCasterCullingParameters& parameters, const SceneNode& node, const AABB& bounds);

// Fills each light's parameters from the camera's and schedules its caster culling into the
// light's `casterCullingJob`, pointing its `casterLists` at the record's lists. With no light or
// without caster culling asked for, nothing is scheduled. The records must stay until the jobs
// are awaited.
void ScheduleShadowCasterCulling(ActiveLight* const* lights, LightShadowCasterCulling* const* records, int lightCount,
                                 const SceneCullingParameters& sceneParameters, const ShadowCullingSetup& setup,
                                 bool orthographic);
// The same for lights added in the culling's second pass, which also test their range.
void ScheduleShadowCasterCullingForAddedLights(ActiveLight* const* lights, LightShadowCasterCulling* const* records,
                                               int lightCount, const SceneCullingParameters& sceneParameters,
                                               const ShadowCullingSetup& setup, bool orthographic);

// The camera's shadow entries of the culling driver: the records of `results`' shadowed lights from
// `firstRecord` on get their caster culling scheduled.
void SetupShadowedLightsCulling(ShadowCullData& data, CullResults& results, int32_t firstRecord);
