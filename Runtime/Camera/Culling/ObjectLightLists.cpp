/*
 * Builds, for the visible nodes, the lists of lights that reach them, sorted by descending score.
 * The scheduling call captures the settings, marks the nodes that need a list and splits the nodes
 * into ranges. Range jobs then fill one entry array each, and a combine job joins those arrays and
 * frees the shared record. Node i's lights end up at entries offsets[i] up to, but not including,
 * offsets[i + 1]. The jobs hold pointers to the caller's nodes, lights and output arrays, so these
 * must stay alive and unresized until the fence completes.
 */
#include "Runtime/Camera/Culling/ObjectLightLists.h"

#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/LightingSettings.h"
#include "Runtime/Renderers/RendererMaterialAccess.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr int kMaxLightListRanges = 16;
// About this many renderer-light pairs per job.
constexpr int64_t kLightPairsPerJob = 500;
// Only a starting reservation; a range's entries can grow past it.
constexpr size_t kReservedLightsPerRenderer = 5;
// Lightmap indices below this count as lightmapped; 0xFFFE and 0xFFFF do not.
constexpr uint16_t kFirstNoLightmapIndex = 0xFFFE;

// Freed by the combine job.
struct ObjectLightListJobData
{
    int32_t renderingPath = 1;
    VisibleNode* visible = nullptr;
    size_t visibleCount = 0;
    const ActiveLights* activeLights = nullptr;
    dynamic_array<ObjectLightEntry>* outEntries = nullptr;
    dynamic_array<int32_t>* outOffsets = nullptr;
    bool lightmapsModeOne = false;
    bool probesPresent = false;
    bool secondProbeData = false;
    // One byte per node, filled before the jobs start, so the workers don't query materials.
    dynamic_array<uint8_t> needsList;
    JobRange ranges[kMaxLightListRanges] = {};
    int rangeCount = 0;
    // One array per range lets the jobs append without locking.
    dynamic_array<ObjectLightEntry> rangeEntries[kMaxLightListRanges];
    // Each renderer's offset into its range's entries.
    dynamic_array<int32_t> rangeOffsets;
};

// Boxes that merely touch don't overlap: centres 0 and 3 with extents 1 and 2 give 3 >= 3 on that
// axis, hence false.
bool BoxesOverlap(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (std::fabs(a.m_Center[axis] - b.m_Center[axis]) >= a.m_Extent[axis] + b.m_Extent[axis])
        {
            return false;
        }
    }
    return true;
}

bool LightReachesNode(const ActiveLight& light, int range, const VisibleNode& node)
{
    switch (range)
    {
        case kLightRangeSpot:
        case kLightRangeSecondSpot:
        {
            // The cheap world-box test comes first and spares most of the work for distant lights.
            if (!BoxesOverlap(light.boundingBox, node.worldAABB))
            {
                return false;
            }
            // The renderer's local box in the light's space.
            Matrix4x4f worldToLocal = light.worldToLocal;
            worldToLocal *= node.worldMatrix;
            return IntersectAABBSpotLight(node.localAABB, light.spotCotangent, light.range, worldToLocal);
        }
        case kLightRangePoint:
        case kLightRangeSecondPoint:
            // The world box rejects first; the local box, which fits a rotated renderer more
            // tightly, decides.
            return IntersectAABBSphere(node.worldAABB, light.boundingSphere) &&
                   IntersectTransformedAABBSphere(node.localAABB, node.worldMatrix, node.transformType,
                                                  light.boundingSphere);
        default:
            return true;
    }
}

// Appends one node's lights to the end of the range's array, so the lists of earlier nodes stay
// untouched.
void BuildLightList(ObjectLightListJobData& data, dynamic_array<ObjectLightEntry>& entries, VisibleNode& node)
{
    const BaseRenderer& renderer = *node.renderer;
    const int32_t layer = renderer.GetLayer();
    // A layer outside 0 to 31 gets an empty mask, which no light matches, and avoids an undefined
    // shift.
    const uint32_t layerMask = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    const bool baked = renderer.ShouldUseLightProbes(data.probesPresent, data.secondProbeData);
    const bool lightmapped = renderer.GetLightmapIndexRaw(0) < kFirstNoLightmapIndex;
    const bool restricted = lightmapped || (baked && data.renderingPath != 0 && !data.lightmapsModeOne);
    // A lightmapped renderer, for example, drops lights of lightmapping mode 1 unless the
    // lightmaps mode is itself 1.
    const bool refuseModeOne = restricted && !data.lightmapsModeOne;

    const size_t first = entries.size();
    size_t fromSecondRanges = 0;
    const ActiveLights& active = *data.activeLights;
    uint32_t lightIndex = 0;
    for (int range = 0; range < kActiveLightRangeCount; ++range)
    {
        // The light index carries on from range to range, so the lights must be stored in range
        // order: counts 1, 3, 2 cover lights 0, 1 to 3 and 4 to 5. The clamp keeps counts from
        // running past the array.
        const uint32_t end = std::min<uint32_t>(lightIndex + active.rangeCounts[range], uint32_t(active.lights.size()));
        for (; lightIndex < end; ++lightIndex)
        {
            const ActiveLight& light = active.lights[lightIndex];
            if ((light.cullingMask & layerMask) == 0 || (refuseModeOne && light.lightmappingMode == 1) ||
                !LightReachesNode(light, range, node))
            {
                continue;
            }
            entries.push_back(
                ObjectLightEntry{int32_t(lightIndex), ScoreLightForObject(light, node.worldAABB.m_Center)});
            // Relies on the order of the range constants: this range and those after it set the
            // node's flag.
            if (range >= kLightRangeSecondSpot)
            {
                ++fromSecondRanges;
            }
        }
    }
    std::sort(entries.begin() + first, entries.end(),
              [](const ObjectLightEntry& a, const ObjectLightEntry& b) { return a.score > b.score; });
    node.litByDOrE = fromSecondRanges > 0 ? 1 : 0;
}

void ObjectLightListRangeJob(void* userData, unsigned rangeIndex)
{
    ObjectLightListJobData& data = *static_cast<ObjectLightListJobData*>(userData);
    const JobRange& range = data.ranges[rangeIndex];
    dynamic_array<ObjectLightEntry>& entries = data.rangeEntries[rangeIndex];
    entries.reserve(size_t(range.count) * kReservedLightsPerRenderer);
    for (int64_t i = range.start; i < range.start + range.count; ++i)
    {
        // Stored before the skip below, so a node without a list still gets a valid, empty one:
        // lists of 3, 0 and 2 lights give offsets 0, 3, 3.
        data.rangeOffsets[size_t(i)] = int32_t(entries.size());
        VisibleNode& node = data.visible[i];
        if (data.needsList[size_t(i)] == 0)
        {
            node.litByDOrE = 0;
            continue;
        }
        BuildLightList(data, entries, node);
    }
}

void ObjectLightListCombineJob(void* userData)
{
    std::unique_ptr<ObjectLightListJobData> data(static_cast<ObjectLightListJobData*>(userData));
    dynamic_array<ObjectLightEntry>& out = *data->outEntries;
    dynamic_array<int32_t>& offsets = *data->outOffsets;
    // Entries already in the output are kept, and the new ones follow them.
    size_t total = out.size();
    for (int r = 0; r < data->rangeCount; ++r)
    {
        total += data->rangeEntries[r].size();
    }
    out.reserve(total);
    // The extra slot holds the end of the last node's list.
    offsets.resize_uninitialized(data->visibleCount + 1);
    for (int r = 0; r < data->rangeCount; ++r)
    {
        const JobRange& range = data->ranges[r];
        // Taken before this range's entries are appended: if 7 entries precede it, local offset 3
        // becomes 10.
        const int32_t base = int32_t(out.size());
        for (int64_t i = range.start; i < range.start + range.count; ++i)
        {
            offsets[size_t(i)] = data->rangeOffsets[size_t(i)] + base;
        }
        for (const ObjectLightEntry& entry : data->rangeEntries[r])
        {
            out.push_back(entry);
        }
    }
    offsets[data->visibleCount] = int32_t(out.size());
}
} // namespace

float ScoreLightForObject(const ActiveLight& light, const Vector3f& center)
{
    float bias = 0.0f;
    if (light.renderMode == kLightRenderModeImportant)
    {
        // Large enough to outrank ordinary brightness differences, so the render mode normally
        // decides before the score does.
        bias = 1000.0f;
    }
    else if (light.renderMode == kLightRenderModeNotImportant)
    {
        bias = -1000.0f;
    }
    float score = light.brightness;
    if (light.type == kLightDirectional)
    {
        score *= light.shadowType != 0 ? 16.0f : 1.0f;
    }
    else if (light.range > 0.0f)
    {
        const float distanceSquared = SqrMagnitude(light.position - center);
        // Falls from full brightness at the light to 1/26 at its range; with range 10 and distance
        // 5 the factor is 1 / 7.25, about 0.14.
        score *= 1.0f / (1.0f + 25.0f * distanceSquared / (light.range * light.range));
    }
    else
    {
        // A zero, negative or NaN range reaches nothing: dividing by it would give NaN.
        score = 0.0f;
    }
    // A NaN score would break the descending sort; such a light ranks by its bias.
    return std::isnan(score) ? bias : score + bias;
}

// On paths 2 and 3 one material asking is enough, and a renderer without materials needs no list;
// other paths always need one.
bool RendererNeedsObjectLightList(const BaseRenderer& renderer, int32_t renderingPath)
{
    if (renderingPath != 2 && renderingPath != 3)
    {
        return true;
    }
    IRendererMaterials* materials = GetRendererMaterials();
    if (materials == nullptr)
    {
        return true;
    }
    for (int32_t slot = 0; slot < renderer.GetMaterialCount(); ++slot)
    {
        if (materials->NeedsObjectLightList(renderer.GetMaterial(slot), renderingPath))
        {
            return true;
        }
    }
    return false;
}

void ScheduleObjectLightLists(JobBatchHandle& fence, int32_t renderingPath, dynamic_array<VisibleNode>& visible,
                              const ActiveLights& activeLights, dynamic_array<ObjectLightEntry>& entries,
                              dynamic_array<int32_t>& offsets)
{
    // Leaves the fence and both outputs as they were, so offsets may then have no slot per node.
    if (visible.empty() || activeLights.lights.empty())
    {
        return;
    }
    auto data = std::make_unique<ObjectLightListJobData>();
    data->renderingPath = renderingPath;
    data->visible = visible.data();
    data->visibleCount = visible.size();
    data->activeLights = &activeLights;
    data->outEntries = &entries;
    data->outOffsets = &offsets;
    const ILightmapSettings& settings = GetLightmapSettings();
    data->lightmapsModeOne = settings.GetLightmapsModeForRendering() == 1;
    data->probesPresent = settings.HasLightProbes();
    data->secondProbeData = settings.HasSecondProbeData();

    const int64_t rendererCount = int64_t(visible.size());
    // Rounds up: 30 lights and 100 nodes make 3000 pairs, so 6 jobs and at least 16 nodes per
    // range.
    const int64_t jobCount =
        (int64_t(activeLights.lights.size()) * rendererCount + kLightPairsPerJob - 1) / kLightPairsPerJob;
    // The inner maximum prevents division by zero, the outer one an empty range when there are
    // more jobs than nodes.
    const int64_t minimumPerRange = std::max<int64_t>(rendererCount / std::max<int64_t>(jobCount, 1), 1);
    data->rangeCount = SplitJobRanges(data->ranges, rendererCount, minimumPerRange);
    data->rangeOffsets.resize_uninitialized(visible.size());
    data->needsList.resize_uninitialized(visible.size());
    for (size_t i = 0; i < visible.size(); ++i)
    {
        const BaseRenderer* renderer = visible[i].renderer;
        // A null renderer is marked 0, which keeps the range job from dereferencing it.
        data->needsList[i] = renderer != nullptr && RendererNeedsObjectLightList(*renderer, renderingPath) ? 1 : 0;
    }
    ObjectLightListJobData* record = data.release(); // the combine job frees it
    // The record must not be touched after this call, as the combine job may already have freed
    // it.
    ScheduleJobForEach(fence, &ObjectLightListRangeJob, record, unsigned(record->rangeCount),
                       &ObjectLightListCombineJob);
}
