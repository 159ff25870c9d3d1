#include "Runtime/Camera/Culling/SceneCulling.h"

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/Modules/ITerrainManager.h"
#include "Runtime/Modules/IUmbra.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/SceneNode.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
constexpr int kMaxOcclusionSlices = 6;
constexpr int kMaxCullingRanges = 16;
constexpr int64_t kMinimumNodesPerRange = 256;

// Freed by the query combine job.
struct OcclusionQueryJobData
{
    const SceneCullingParameters* parameters = nullptr;
    CullingOutput* output = nullptr;
    IUmbra* umbra = nullptr;
    int sliceCount = 0;
    // The camera's visibility first; the others are the query's own.
    OcclusionVisibility* visibilities[kMaxOcclusionSlices] = {};
    uint8_t failed[kMaxOcclusionSlices] = {};
};

// One range of one input list. The range job replaces the count with the number of survivors,
// which it writes from the start of the range's slice of the list's output.
struct CullingListRange
{
    int64_t start = 0;
    int64_t count = 0;
    int listIndex = 0;
};

// Every list's ranges in one job group, so that one fence covers them and every thread that helps
// takes ranges straight from the group. Freed by the compaction job.
struct CullingRangeJobData
{
    const SceneCullingParameters* parameters = nullptr;
    const OcclusionBuffer* buffer = nullptr;
    IUmbra* umbra = nullptr;
    // The output's byte, which the query combine job may clear before the range jobs run.
    const uint8_t* useOcclusion = nullptr;
    IndexList* outputs[kCullingListCount] = {};
    CullingListRange ranges[kCullingListCount * kMaxCullingRanges];
    int rangeCount = 0;
};

// Each filter keeps, in order, the indices of `list` that pass and shortens it.
template <class Predicate>
void KeepIndices(IndexList& list, Predicate&& keep)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < list.size; ++i)
    {
        const int32_t index = list.indices[i];
        if (keep(index))
        {
            list.indices[kept++] = index;
        }
    }
    list.size = kept;
}

void KeepNodesPassingFilters(IndexList& list, const CullingList& nodes, const SceneCullingParameters& parameters)
{
    KeepIndices(list,
                [&](int32_t index)
                {
                    return index >= 0 && uint64_t(index) < nodes.count &&
                           CullingNodeFilter(nodes.nodes[index], parameters) &&
                           LayerDistanceFilter(nodes.nodes[index], nodes.boxes[index], parameters);
                });
}

void OcclusionQuerySliceJob(void* userData, unsigned slice)
{
    OcclusionQueryJobData& data = *static_cast<OcclusionQueryJobData*>(userData);
    data.failed[slice] =
        data.umbra->QueryVisibility(data.visibilities[slice], *data.parameters, data.parameters->occlusionQueryOption,
                                    int32_t(slice), data.sliceCount)
            ? 1
            : 0;
}

void OcclusionQueryCombineJob(void* userData)
{
    std::unique_ptr<OcclusionQueryJobData> data(static_cast<OcclusionQueryJobData*>(userData));
    CullingOutput& output = *data->output;
    const bool anyFailed =
        std::any_of(data->failed, data->failed + data->sliceCount, [](uint8_t failed) { return failed != 0; });
    if (anyFailed)
    {
        // Not reported: the static list falls back to the camera's planes.
        output.useOcclusionCulling = 0;
    }
    else
    {
        IndexList& visibleStatic = output.visible[kStaticRenderers];
        CullingOcclusionRecord record{visibleStatic.indices, 0, visibleStatic.reservedSize, data->visibilities[0]};
        data->umbra->CombineVisibility(record, data->parameters->occlusionData, data->visibilities, data->sliceCount);
        visibleStatic.size = std::clamp(record.count, 0, visibleStatic.reservedSize);
        // Ascending, as every list of the output.
        std::sort(visibleStatic.indices, visibleStatic.indices + visibleStatic.size);
        KeepNodesPassingFilters(visibleStatic, data->parameters->renderers[kStaticRenderers], *data->parameters);
    }
    for (int slice = 1; slice < data->sliceCount; ++slice)
    {
        data->umbra->ReleaseVisibility(data->visibilities[slice], 1, kMemTempJobAlloc);
    }
}

void CullingRangeJob(void* userData, unsigned rangeIndex)
{
    CullingRangeJobData& data = *static_cast<CullingRangeJobData*>(userData);
    CullingListRange& range = data.ranges[rangeIndex];
    const bool useOcclusion = *data.useOcclusion != 0;
    if (range.listIndex == kStaticRenderers && useOcclusion)
    {
        return; // the query combine job has decided the static list
    }
    const SceneCullingParameters& parameters = *data.parameters;
    const CullingList& list = parameters.renderers[range.listIndex];

    // Each range writes only its own slice of the output, starting at its first node.
    IndexList survivors{data.outputs[range.listIndex]->indices + range.start, 0, int32_t(range.count)};
    if (useOcclusion)
    {
        // The occlusion module sees only the nodes that pass the node filter.
        for (int64_t i = range.start; i < range.start + range.count; ++i)
        {
            if (CullingNodeFilter(list.nodes[i], parameters))
            {
                survivors.indices[survivors.size++] = int32_t(i);
            }
        }
        data.umbra->CullBoxes(list.boxes, data.buffer, survivors);
        KeepIndices(survivors, [&](int32_t index)
                    { return LayerDistanceFilter(list.nodes[index], list.boxes[index], parameters); });
    }
    else
    {
        // The tests are independent, so the cheapest to read goes first: one pass over the packed
        // boxes, and only the boxes in view have their nodes read.
        survivors.size =
            int32_t(CollectAABBsInPlaneSet(list.boxes, range.start, range.count, parameters.optimizedCullingPlanes,
                                           parameters.planeCount, survivors.indices));
        const bool layerDistances = parameters.layerCull != kLayerCullNone;
        KeepIndices(survivors,
                    [&](int32_t index)
                    {
                        const SceneNode& node = list.nodes[index];
                        return CullingNodeFilter(node, parameters) &&
                               (!layerDistances || LayerDistanceFilter(node, list.boxes[index], parameters));
                    });
    }
    if (parameters.customCull != nullptr)
    {
        parameters.customCull(list.nodes, list.boxes, survivors, parameters.customCullUserData);
    }
    range.count = std::clamp<int64_t>(survivors.size, 0, range.count);
}

void CullingCompactionJob(void* userData)
{
    std::unique_ptr<CullingRangeJobData> data(static_cast<CullingRangeJobData*>(userData));
    const bool useOcclusion = *data->useOcclusion != 0;
    int64_t totals[kCullingListCount] = {};
    // The ranges of a list are consecutive and in order.
    for (int r = 0; r < data->rangeCount; ++r)
    {
        const CullingListRange& range = data->ranges[r];
        if (range.listIndex == kStaticRenderers && useOcclusion)
        {
            continue;
        }
        int64_t& total = totals[range.listIndex];
        int32_t* indices = data->outputs[range.listIndex]->indices;
        if (range.start != total && range.count > 0)
        {
            std::memmove(indices + total, indices + range.start, size_t(range.count) * sizeof(int32_t));
        }
        total += range.count;
    }
    for (int n = 0; n < kCullingListCount; ++n)
    {
        if (data->outputs[n] != nullptr && !(n == kStaticRenderers && useOcclusion))
        {
            data->outputs[n]->size = int32_t(totals[n]);
        }
    }
}
} // namespace

void SetCullingPlanes(SceneCullingParameters& parameters, const Plane* planes, int count)
{
    count = std::clamp(count, 0, kMaxCullingPlanes);
    std::copy(planes, planes + count, parameters.cullingPlanes);
    parameters.planeCount = count;
    std::memset(parameters.optimizedCullingPlanes, 0, sizeof(parameters.optimizedCullingPlanes));
    PrepareOptimizedPlanes(planes, count, parameters.optimizedCullingPlanes);
}

bool IsBoundsInShadowRange(const SceneCullingParameters& parameters, const AABB& bounds)
{
    // The box's nearest point along the view, measured from the camera.
    const Vector3f& forward = parameters.viewDirection;
    const float centre = Dot(bounds.m_Center - parameters.position, forward);
    const float reach = std::fabs(forward.x) * bounds.m_Extent.x + std::fabs(forward.y) * bounds.m_Extent.y +
                        std::fabs(forward.z) * bounds.m_Extent.z;
    return centre - reach <= parameters.shadowDistance;
}

int GetOcclusionQuerySliceCount(uint32_t workerCount)
{
    return workerCount < 3 ? 1 : kMaxOcclusionSlices;
}

bool CullingNodeFilter(const SceneNode& node, const SceneCullingParameters& parameters)
{
    if (node.layer < 0 || node.layer >= kCullingLayerCount || (parameters.cullingMask & (1u << node.layer)) == 0 ||
        node.renderer == nullptr || node.removalPending != 0)
    {
        return false;
    }
    if (node.lodMask == 0 || parameters.lodDataSets == nullptr)
    {
        return true;
    }
    const LODDataSet& set = parameters.lodDataSets[node.lodDataSet];
    return node.lodGroup < set.count && (node.lodMask & set.activeLODMasks[node.lodGroup]) != 0;
}

bool LayerDistanceFilter(const SceneNode& node, const AABB& box, const SceneCullingParameters& parameters)
{
    if (parameters.layerCull == kLayerCullNone || node.layer < 0 || node.layer >= kCullingLayerCount)
    {
        return true;
    }
    const float distance = parameters.layerFarCullDistances[node.layer];
    if (distance == 0.0f)
    {
        return true;
    }
    if (parameters.layerCull == kLayerCullSpherical)
    {
        return SqrMagnitude(box.m_Center - parameters.position) <= distance * distance;
    }
    const Plane farPlane(parameters.farPlaneNormal, distance);
    return IntersectAABBPlanes(box, &farPlane, 1);
}

bool IsInsideShadowRange(const ShadowCullingSetup& setup, const AABB& box)
{
    if (setup.hasShadowFadeSphere)
    {
        const float radiusSquared = setup.shadowFadeRadius * setup.shadowFadeRadius;
        if (SqrMagnitude(box.m_Center - setup.shadowFadeCenter) < radiusSquared)
        {
            return true;
        }
        return IntersectAABBSphere(box, Sphere(setup.shadowFadeCenter, setup.shadowFadeRadius));
    }
    return IntersectAABBPlanes(box, &setup.shadowFarPlane, 1);
}

void CalculateSpotLightCullingPlanes(float spotCotangent, float range, const Matrix4x4f& worldToLocal,
                                     Plane planes[kPlaneFrustumCount])
{
    Matrix4x4f matrix;
    matrix.SetPerspectiveFromCotangent(spotCotangent, std::max(range * 1e-5f, 1e-4f), range);
    // The light looks down its local +z; the projection looks down -z.
    matrix.Scale(Vector3f(1.0f, 1.0f, -1.0f));
    matrix *= worldToLocal;
    ExtractProjectionPlanes(matrix, planes);
}

bool IntersectAABBSpotLight(const AABB& box, float spotCotangent, float range, const Matrix4x4f& worldToLocal)
{
    Plane planes[kPlaneFrustumCount];
    CalculateSpotLightCullingPlanes(spotCotangent, range, worldToLocal, planes);
    return IntersectAABBFrustum(box, planes);
}

void ScheduleRendererCulling(JobBatchHandle& occlusionFence, JobBatchHandle& sceneFence,
                             const SceneCullingParameters& parameters, CullingOutput& output)
{
    IUmbra* umbra = GetIUmbra();
    const CullingList& staticList = parameters.renderers[kStaticRenderers];
    if (output.useOcclusionCulling != 0 && (umbra == nullptr || parameters.occlusionData == nullptr ||
                                            output.umbraVisibility == nullptr || staticList.count == 0))
    {
        // Nothing to query, or nothing the query could decide: cull every list by planes.
        output.useOcclusionCulling = 0;
    }

    // Before any job starts: the query may finish the static list while the lists are scheduled.
    for (IndexList& list : output.visible)
    {
        list.size = 0;
    }

    // Read once: the query's combine job may clear the output's byte while the lists are scheduled.
    const bool useOcclusion = output.useOcclusionCulling != 0;
    const OcclusionBuffer* buffer = nullptr;
    if (useOcclusion)
    {
        auto query = std::make_unique<OcclusionQueryJobData>();
        query->parameters = &parameters;
        query->output = &output;
        query->umbra = umbra;
        query->sliceCount = GetOcclusionQuerySliceCount(GetJobQueueThreadCount());
        query->visibilities[0] = output.umbraVisibility;
        for (int slice = 1; slice < query->sliceCount; ++slice)
        {
            query->visibilities[slice] = umbra->CreateVisibility(parameters.occlusionData, nullptr, kMemTempJobAlloc);
        }
        ScheduleJobForEach(occlusionFence, &OcclusionQuerySliceJob, query.get(), unsigned(query->sliceCount),
                           &OcclusionQueryCombineJob);
        query.release(); // the combine job frees it
        buffer = umbra->GetOcclusionBuffer(output.umbraVisibility);
    }

    auto job = std::make_unique<CullingRangeJobData>();
    job->parameters = &parameters;
    job->buffer = buffer;
    job->umbra = umbra;
    job->useOcclusion = &output.useOcclusionCulling;
    for (int n = 0; n < kCullingListCount; ++n)
    {
        const CullingList& list = parameters.renderers[n];
        if (list.count == 0)
        {
            continue;
        }
        // The driver allocates every output list with room for its whole input.
        assert(uint64_t(output.visible[n].reservedSize) >= list.count);
        job->outputs[n] = &output.visible[n];
        JobRange ranges[kMaxCullingRanges];
        const int rangeCount = n == kStaticRenderers && useOcclusion
                                   ? FillJobRanges(ranges, int64_t(list.count), 1)
                                   : SplitJobRanges(ranges, int64_t(list.count), kMinimumNodesPerRange);
        for (int r = 0; r < rangeCount; ++r)
        {
            CullingListRange& range = job->ranges[job->rangeCount++];
            range.start = ranges[r].start;
            range.count = ranges[r].count;
            range.listIndex = n;
        }
    }
    if (job->rangeCount == 0)
    {
        AwaitJobBatch(sceneFence); // every list is empty and every output list already says so
        return;
    }
    // Straight onto the job stack: the waiting thread and every awake worker start at once.
    CullingRangeJobData* data = job.release(); // the compaction job frees it
    ScheduleJobForEach(sceneFence, &CullingRangeJob, data, unsigned(data->rangeCount), &CullingCompactionJob,
                       occlusionFence, kScheduleImmediate);
}
