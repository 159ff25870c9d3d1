/*
 * Finds the shadow casters of each light with planes taken from the light and the camera's shadow
 * setup. The main thread fills one record per light with parameters, ranges and output storage,
 * and runs a directional light's occlusion query before it schedules any job that reads the
 * result. Range jobs then filter disjoint slices of the output lists in place, and one completion
 * job closes the gaps and publishes the sizes. The light receives a pointer into its record and a
 * copy of the job handle, so the record must outlive both the jobs and the readers of its lists.
 */
#include "Runtime/Camera/Culling/ShadowCasterCulling.h"

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Modules/IUmbra.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/SceneNode.h"

#include <algorithm>
#include <cstring>

namespace
{
// Below this a renderer's static lightmap index names a lightmap.
constexpr uint16_t kFirstNonLightmapIndex = 0xFFFE;

// Works on one range of one list without locks: its output slice starts at the range's own first
// index and holds at most as many survivors as the range has nodes, so no two jobs write the same
// element. The cheap box test runs first, and only nodes that pass it are read.
void ShadowCasterRangeJob(void* userData, unsigned rangeIndex)
{
    LightShadowCasterCulling& record = *static_cast<LightShadowCasterCulling*>(userData);
    ShadowCasterRange& range = record.ranges[rangeIndex];
    const ShadowCasterCullingParameters& parameters = record.parameters;
    const CullingList& list = parameters.renderers[range.listIndex];
    int32_t* const out = record.lists[range.listIndex].indices + range.start;

    int64_t kept = CollectAABBsInPlaneSet(list.boxes, range.start, range.count, parameters.optimizedCullingPlanes,
                                          parameters.planeCount, out);
    const bool layerDistances = parameters.layerCull != kLayerCullNone;
    int64_t survivors = 0;
    for (int64_t i = 0; i < kept; ++i)
    {
        // Filtering in place works because the write position never passes the read position.
        const int32_t index = out[i];
        const SceneNode& node = list.nodes[index];
        const AABB& box = list.boxes[index];
        if (!CullingNodeFilter(node, parameters) || (layerDistances && !LayerDistanceFilter(node, box, parameters)) ||
            !ShadowCasterFilter(parameters, node, box))
        {
            continue;
        }
        // Added lights are also tested box by box against their own volume: the range sphere of a
        // point light or the cone of a spot light. A directional light has no such volume and
        // skips both tests.
        if (parameters.addedLight)
        {
            if (parameters.lightType == kLightPoint &&
                !IntersectAABBSphere(box, Sphere(parameters.lightPosition, parameters.lightRange)))
            {
                continue;
            }
            if (parameters.lightType == kLightSpot &&
                !IntersectAABBSpotLight(box, parameters.spotCotangent, parameters.lightRange,
                                        parameters.lightWorldToLocal))
            {
                continue;
            }
        }
        out[survivors++] = index;
    }
    if (record.occlusionWorkspace != nullptr)
    {
        // Only the casters whose shadows can fall on what the camera's occlusion query reached.
        IUmbra& umbra = *GetIUmbra();
        int64_t kept = 0;
        for (int64_t i = 0; i < survivors; ++i)
        {
            int32_t passed = 0;
            // Asks about one caster per call, so a return of 1 means that this caster passed. The
            // index is kept from the slice itself, not from the passed output.
            if (umbra.CullShadowCasters(record.occlusionWorkspace, range.listIndex, list.boxes, out[i], 1, &passed) ==
                1)
            {
                out[kept++] = out[i];
            }
        }
        survivors = kept;
    }
    if (parameters.customCull != nullptr)
    {
        // The callback edits the slice in place, with the range's full length as its capacity. The
        // clamp below keeps a size it returns outside that capacity from reaching the completion
        // job's copy.
        IndexList slice{out, int32_t(survivors), int32_t(range.count)};
        parameters.customCull(list.nodes, list.boxes, slice, parameters.customCullUserData);
        survivors = slice.size;
    }
    // From here on the count means survivors, not input nodes; the completion job relies on that.
    range.count = std::clamp<int64_t>(survivors, 0, range.count);
}

// Runs after every range of the light: each list's survivors follow each other in range order.
void ShadowCasterCompletionJob(void* userData)
{
    LightShadowCasterCulling& record = *static_cast<LightShadowCasterCulling*>(userData);
    int64_t totals[kCullingListCount] = {};
    for (int r = 0; r < record.rangeCount; ++r)
    {
        const ShadowCasterRange& range = record.ranges[r];
        int64_t& total = totals[range.listIndex];
        int32_t* indices = record.lists[range.listIndex].indices;
        // With ranges starting at 0 and 300 that keep 40 and 25 casters, the first stays put and
        // the second moves from 300 to 40, for a total of 65. Source and destination can overlap
        // when few casters were dropped, hence memmove.
        if (range.start != total && range.count > 0)
        {
            std::memmove(indices + total, indices + range.start, size_t(range.count) * sizeof(int32_t));
        }
        total += range.count;
    }
    for (int n = 0; n < kCullingListCount; ++n)
    {
        // Sizes stay 0 until this point, so a reader must wait for the light's job before it uses
        // the lists.
        record.lists[n].size = int32_t(totals[n]);
    }
}

void PrepareLightCasterCulling(ActiveLight& light, LightShadowCasterCulling& record,
                               const SceneCullingParameters& sceneParameters, const ShadowCullingSetup& setup,
                               bool orthographic, bool addedLight)
{
    ShadowCasterCullingParameters& parameters = record.parameters;
    // Copies the camera's whole parameter block, its planes included, so the light's planes must
    // be set after this. The copy still points at the camera's node and box arrays, which have to
    // live until the jobs end.
    static_cast<SceneCullingParameters&>(parameters) = sceneParameters;
    const Matrix4x4f lightToWorld = GetLightLocalToWorld(light);
    Plane planes[kMaxShadowCasterPlanes];
    const int planeCount = CalculateLightCasterCullingPlanes(setup, orthographic, light.type, lightToWorld, planes);
    SetCullingPlanes(parameters, planes, planeCount);
    parameters.setup = &setup;
    parameters.lightType = light.type;
    if (light.type == kLightDirectional)
    {
        parameters.lightDirection = -GetLightForward(light);
    }
    parameters.lightPosition = lightToWorld.GetPosition();
    parameters.lightRange = light.range;
    parameters.spotCotangent = light.spotCotangent;
    parameters.lightWorldToLocal = light.worldToLocal;
    parameters.excludeLightmapped = light.shadowsBakedIntoLightmaps;
    parameters.addedLight = addedLight;

    record.rangeCount = 0;
    for (int n = 0; n < kCullingListCount; ++n)
    {
        const CullingList& list = parameters.renderers[n];
        // Room for the whole input is needed even if few casters survive, because each range
        // writes from its input position before compaction.
        record.storage[n].resize_uninitialized(size_t(list.count));
        record.lists[n] = IndexList{record.storage[n].data(), 0, int32_t(list.count)};
        if (list.count == 0)
        {
            continue;
        }
        JobRange ranges[kMaxShadowCasterRanges];
        const int rangeCount = SplitJobRanges(ranges, int64_t(list.count), kMinimumShadowCastersPerRange);
        for (int r = 0; r < rangeCount; ++r)
        {
            // Ranges are stored list by list in ascending order; the completion job's running
            // totals depend on it.
            ShadowCasterRange& range = record.ranges[record.rangeCount++];
            range.start = ranges[r].start;
            range.count = ranges[r].count;
            range.listIndex = n;
        }
    }
    // Set even when every list is empty, so a culled light without casters shows empty lists while
    // null still means not culled.
    light.casterLists = record.lists;
}

void ReleaseOcclusionWorkspace(LightShadowCasterCulling& record)
{
    if (record.occlusionWorkspace != nullptr)
    {
        if (IUmbra* umbra = GetIUmbra())
        {
            umbra->ReleaseQueryWorkspace(record.occlusionWorkspace);
        }
        record.occlusionWorkspace = nullptr;
    }
}

// A directional light's caster query on the camera's finished occlusion visibility; the camera's
// culling has waited for its occlusion buffer before the lights are culled.
void PrepareOcclusionCasterQuery(LightShadowCasterCulling& record, const SceneCullingParameters& sceneParameters)
{
    // A record may be used again for a light that gets no query, and a leftover workspace would
    // make its range jobs filter by the old one.
    ReleaseOcclusionWorkspace(record);
    IUmbra* umbra = GetIUmbra();
    const CullingOutput* output = sceneParameters.cullingOutput;
    if (umbra == nullptr || record.parameters.lightType != kLightDirectional ||
        sceneParameters.occlusionData == nullptr || output == nullptr || output->useOcclusionCulling == 0 ||
        output->umbraVisibility == nullptr)
    {
        return;
    }
    record.occlusionWorkspace = umbra->CreateQueryWorkspace();
    umbra->QueryShadowCasters(record.occlusionWorkspace, output->umbraVisibility, sceneParameters,
                              record.parameters.lightDirection, nullptr, 0);
}

void ScheduleLights(ActiveLight* const* lights, LightShadowCasterCulling* const* records, int lightCount,
                    const SceneCullingParameters& sceneParameters, const ShadowCullingSetup& setup, bool orthographic,
                    bool addedLights)
{
    // Leaves the lights untouched, so their caster list pointers and job handles keep their
    // earlier values.
    if (lightCount <= 0 || !sceneParameters.cullShadowCasters)
    {
        return;
    }
    for (int i = 0; i < lightCount; ++i)
    {
        ActiveLight& light = *lights[i];
        LightShadowCasterCulling& record = *records[i];
        // Earlier jobs on this record may still use its ranges and storage, which are about to be
        // rebuilt.
        AwaitJobBatch(record.job);
        PrepareLightCasterCulling(light, record, sceneParameters, setup, orthographic, addedLights);
        PrepareOcclusionCasterQuery(record, sceneParameters);
        if (record.rangeCount == 0)
        {
            continue; // every list is empty, and so is every output list
        }
        ScheduleJobForEach(record.job, &ShadowCasterRangeJob, &record, unsigned(record.rangeCount),
                           &ShadowCasterCompletionJob, JobBatchHandle(), kScheduleImmediate);
        // The handle is copied so that whoever holds the light can wait without knowing the
        // record.
        light.casterCullingJob = record.job;
    }
}
} // namespace

ShadowCullData::ShadowCullData() = default;

// Waits for every light before any member is destroyed, since running jobs can read the setup
// stored beside the records.
ShadowCullData::~ShadowCullData()
{
    for (std::unique_ptr<LightShadowCasterCulling>& light : lights)
    {
        AwaitJobBatch(light->job);
    }
}

LightShadowCasterCulling::~LightShadowCasterCulling()
{
    // The wait comes first because the range jobs read the workspace released next.
    AwaitJobBatch(job);
    ReleaseOcclusionWorkspace(*this);
}

LightShadowCasterCulling::LightShadowCasterCulling()
{
    for (dynamic_array<int32_t>& list : storage)
    {
        list = dynamic_array<int32_t>(kMemShadow);
    }
}

bool ShadowCasterFilter(const ShadowCasterCullingParameters& parameters, const SceneNode& node, const AABB& bounds)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || renderer->GetCastShadows() == 0)
    {
        return false;
    }
    // With the exclusion on, a renderer with lightmap index 5 is dropped, while 0xFFFE and 0xFFFF
    // stay.
    if (parameters.excludeLightmapped && renderer->GetLightmapIndexRaw(0) < kFirstNonLightmapIndex)
    {
        return false;
    }
    // Besides applying the mask, this keeps the shift and the distance lookup below within the
    // layer count.
    if (node.layer < 0 || node.layer >= kCullingLayerCount || (parameters.cullingMask & (1u << node.layer)) == 0)
    {
        return false;
    }
    const ShadowCullingSetup* setup = parameters.setup;
    if (setup == nullptr)
    {
        return true;
    }
    const float distance = setup->layerCullDistances[node.layer];
    if (distance == 0.0f)
    {
        return true;
    }
    if (setup->layerCullSpherical != 0)
    {
        // The spherical limit looks at the box's centre only, so a large box can be dropped
        // although part of it is within the distance.
        return SqrMagnitude(bounds.m_Center - setup->cameraPosition) <= distance * distance;
    }
    // The plane faces back to the camera. With the camera at z = 10 looking along +z and a
    // distance of 50, it lies at z = 60: a box from 55 to 85 passes because its near side is
    // inside, and one starting at 65 fails.
    const Plane limit(-setup->viewDirection, Dot(setup->cameraPosition, setup->viewDirection) + distance);
    return IntersectAABBPlanes(bounds, &limit, 1);
}

void ScheduleShadowCasterCulling(ActiveLight* const* lights, LightShadowCasterCulling* const* records, int lightCount,
                                 const SceneCullingParameters& sceneParameters, const ShadowCullingSetup& setup,
                                 bool orthographic)
{
    ScheduleLights(lights, records, lightCount, sceneParameters, setup, orthographic, false);
}

void ScheduleShadowCasterCullingForAddedLights(ActiveLight* const* lights, LightShadowCasterCulling* const* records,
                                               int lightCount, const SceneCullingParameters& sceneParameters,
                                               const ShadowCullingSetup& setup, bool orthographic)
{
    ScheduleLights(lights, records, lightCount, sceneParameters, setup, orthographic, true);
}

void SetupShadowedLightsCulling(ShadowCullData& data, CullResults& results, int32_t firstRecord)
{
    std::vector<ActiveLight*> lights;
    std::vector<LightShadowCasterCulling*> records;
    for (size_t i = size_t(std::max(firstRecord, 0)); i < results.shadowedLights.size(); ++i)
    {
        const int32_t index = results.shadowedLights[i].lightIndex;
        if (index < 0 || size_t(index) >= results.activeLights.lights.size())
        {
            continue;
        }
        // Each record has its own heap allocation, so the pointers collected here stay valid while
        // the vector grows.
        data.lights.push_back(std::make_unique<LightShadowCasterCulling>());
        lights.push_back(&results.activeLights.lights[size_t(index)]);
        records.push_back(data.lights.back().get());
    }
    // A start of 0 covers the first full pass; a start of 2 among four shadowed lights handles
    // entries 2 and 3 as added lights.
    const bool added = firstRecord > 0;
    ScheduleLights(lights.data(), records.data(), int(lights.size()), results.sceneCullParameters, data.setup,
                   data.orthographic, added);
    // The results wait for the shadowed lights' jobs before they go.
    size_t next = 0;
    for (size_t i = size_t(std::max(firstRecord, 0)); i < results.shadowedLights.size(); ++i)
    {
        const int32_t index = results.shadowedLights[i].lightIndex;
        if (index < 0 || size_t(index) >= results.activeLights.lights.size())
        {
            continue;
        }
        // Repeats the index test of the first loop to stay in step. For light indices 4, -1 and 7,
        // the first entry takes collected light 0, the second is skipped and the third takes light
        // 1.
        results.shadowedLights[i].cullingJob = lights[next++]->casterCullingJob;
    }
}
