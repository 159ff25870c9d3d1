/*
 * Turns baked occlusion data into visibility answers and cuts candidate lists down with them.
 * LoadData yields a handle that the queries resolve to its parsed tome. QueryVisibility fills one
 * visibility per job, CombineVisibility merges them into the first, and that visibility's box
 * buffer then filters boxes and light spheres. Directional lights go through a workspace that
 * QueryShadowCasters fills and CullShadowCasters reads, so the fill must finish first and the
 * loaded data must stay alive for both. A missing buffer or an unfilled workspace lets everything
 * through rather than hide something.
 */
#include "Runtime/Occlusion/UmbraModule.h"

#include "Platform/OcclusionKit/VorlaOcclusion.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Scene/SceneSettings.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Modules/ModuleInterfaces.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

using VorlaOcclusion::Box;
using VorlaOcclusion::Tome;

// The reached clusters' bounds; a box passes when it meets one of them.
struct OcclusionBuffer
{
    Box* boxes = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

// Visible objects and reached clusters; buffer box k belongs to cluster k of the list.
struct OcclusionVisibility
{
    int32_t* objects = nullptr;
    int32_t objectCount = 0;
    int32_t objectCapacity = 0;
    int32_t* clusters = nullptr;
    int32_t clusterCount = 0;
    int32_t clusterCapacity = 0;
    OcclusionBuffer* buffer = nullptr;
};

namespace
{
constexpr const char* kRefusedDataWarning =
    "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.";

// The loaded block: this header, then the stored bytes, where the handle points.
struct DataHeader
{
    Tome* tome = nullptr;
    int32_t size = 0;
};

// Keeps the stored bytes 16-aligned: the block starts on a multiple of 16 and the handle points
// exactly 16 bytes further.
constexpr size_t kDataHeaderSize = 16;
static_assert(sizeof(DataHeader) <= kDataHeaderSize);

// Steps back from the handle to the start of its block. The handle must come from LoadData and
// must not be null, which the callers check first.
const DataHeader* HeaderOf(const OcclusionData* data)
{
    return reinterpret_cast<const DataHeader*>(reinterpret_cast<const uint8_t*>(data) - kDataHeaderSize);
}

const Tome* TomeOf(const OcclusionData* data)
{
    return data != nullptr ? HeaderOf(data)->tome : nullptr;
}

// What a directional light's caster query leaves for the caster tests: the regions shadows must
// reach (reached clusters and receivers) and the direction toward the light.
struct ShadowWorkspace
{
    static constexpr int32_t kCapacity = 1600;

    const Tome* tome = nullptr;
    bool filled = false;
    // More regions than fit: every caster passes.
    bool passAll = false;
    // Need not have unit length, as ShadowsInto only compares distances measured in multiples of
    // it.
    float towardLight[3] = {0.0f, 0.0f, 0.0f};
    int32_t regionCount = 0;
    Box regions[kCapacity];
};

// CreateQueryWorkspace allocates the interface's fixed size and constructs this struct in it, so
// raising kCapacity must keep the struct within that size.
static_assert(sizeof(ShadowWorkspace) <= kOcclusionQueryWorkspaceSize);

Box BoxOf(const AABB& box)
{
    Box out;
    for (int i = 0; i < 3; ++i)
    {
        out.min[i] = box.m_Center[i] - box.m_Extent[i];
        out.max[i] = box.m_Center[i] + box.m_Extent[i];
    }
    return out;
}

AABB AABBOf(const Box& box)
{
    const Vector3f minimum(box.min[0], box.min[1], box.min[2]);
    const Vector3f maximum(box.max[0], box.max[1], box.max[2]);
    return AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}

// The boxes are apart as soon as one axis separates them. The comparisons are strict, so touching
// counts as meeting: a box ending at x = 10 meets a room starting there.
bool Meets(const Box& a, const Box& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (a.max[i] < b.min[i] || b.max[i] < a.min[i])
        {
            return false;
        }
    }
    return true;
}

bool PassesBuffer(const OcclusionBuffer* buffer, const Box& box)
{
    if (buffer == nullptr)
    {
        return true; // no buffer says nothing is hidden
    }
    // With a buffer of zero boxes any_of is false, so everything is hidden: the opposite of having
    // no buffer.
    return std::any_of(buffer->boxes, buffer->boxes + buffer->count,
                       [&](const Box& reached) { return Meets(reached, box); });
}

// Whether `caster` lies on the light's side of `region`: the region swept toward the light meets it.
// Tested as a ray from the origin along the direction against the boxes' difference.
bool ShadowsInto(const Box& caster, const Box& region, const float towardLight[3])
{
    // Starting at 0 limits the ray to the light's side. Light straight up, region y from -5 to 5:
    // a caster at y 39 to 41 gives the range 34 to 46 and passes, while one at -41 to -39 gives
    // -46 to -34, so leave falls below 0 and it fails.
    float enter = 0.0f;
    float leave = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i)
    {
        const float low = caster.min[i] - region.max[i];
        const float high = caster.max[i] - region.min[i];
        const float d = towardLight[i];
        // The ray does not move along this axis, so the boxes must already overlap on it; dividing
        // by d here could give infinities or NaN.
        if (std::fabs(d) < 1e-12f)
        {
            if (low > 0.0f || high < 0.0f)
            {
                return false;
            }
            continue;
        }
        float t0 = low / d;
        float t1 = high / d;
        if (t0 > t1)
        {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
        {
            return false;
        }
    }
    return true;
}

UmbraModule* g_UmbraModule = nullptr;

void UmbraPostInitialize() {}

// The initialiser is what matters: during static initialisation it puts the module's two entry
// points into the engine's table.
const bool g_UmbraModuleProvided = []
{
    EngineModuleEntry& entry = GetEngineModuleEntry(kEngineModuleOcclusion);
    entry.registerClasses = &UmbraModule::RegisterClasses;
    entry.installHooks = &UmbraModule::RegisterHooks;
    return true;
}();
} // namespace

void UmbraModule::RegisterHooks(EngineLifecycleHooks& hooks)
{
    hooks.Add(EngineLifecycleHooks::kPostInitialize, &UmbraPostInitialize);
    hooks.Add(EngineLifecycleHooks::kInitialize, &UmbraModule::Create);
    hooks.Add(EngineLifecycleHooks::kShutdown, &UmbraModule::Destroy);
}

void UmbraModule::Create()
{
    if (g_UmbraModule != nullptr)
    {
        return;
    }
    // Placement new in memory from the culling label, which is why Destroy calls the destructor by
    // hand and then frees under the same label.
    void* memory = VORLA_MALLOC_ALIGNED(kMemCulling, sizeof(UmbraModule), 16);
    g_UmbraModule = new (memory) UmbraModule();
    SetIUmbra(g_UmbraModule);
}

void UmbraModule::Destroy()
{
    if (g_UmbraModule == nullptr)
    {
        return;
    }
    // Withdraws the interface only while it still points here; another implementation installed
    // since then stays in place.
    if (GetIUmbra() == g_UmbraModule)
    {
        SetIUmbra(nullptr);
    }
    g_UmbraModule->~UmbraModule();
    VORLA_FREE(kMemCulling, g_UmbraModule);
    g_UmbraModule = nullptr;
}

void UmbraModule::RegisterClasses()
{
    RegisterClassImplementation(
        SceneSettings::kClassID,
        ClassImplementation{&ProduceObject<SceneSettings>, int32_t(sizeof(SceneSettings)), nullptr, nullptr, nullptr});
}

// Null or empty input means no data and is refused silently; unreadable data is refused with one
// warning. The result is a handle to a copy of the bytes, owned by the caller and given back
// through ReleaseData.
OcclusionData* UmbraModule::LoadData(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
    {
        return nullptr;
    }
    VorlaOcclusion::Status status = VorlaOcclusion::kStatusNotOurs;
    std::unique_ptr<Tome> tome;
    // The header keeps the size as int32_t. A larger input skips parsing, leaves tome null and
    // takes the same refusal path.
    if (size <= size_t(std::numeric_limits<int32_t>::max()))
    {
        tome = Tome::Load(bytes, size, status);
    }
    if (tome == nullptr || status != VorlaOcclusion::kStatusOK)
    {
        WarningString(kRefusedDataWarning);
        return nullptr;
    }
    auto* block = static_cast<uint8_t*>(VORLA_MALLOC_ALIGNED(kMemCulling, kDataHeaderSize + size, 16));
    auto* header = new (block) DataHeader();
    header->tome = tome.release();
    header->size = int32_t(size);
    std::memcpy(block + kDataHeaderSize, bytes, size);
    return reinterpret_cast<OcclusionData*>(block + kDataHeaderSize);
}

void UmbraModule::ReleaseData(OcclusionData* data)
{
    if (data == nullptr)
    {
        return;
    }
    // The free needs the address that was allocated, which lies in front of the handle. The tome
    // must go first, while the header that points to it still exists.
    uint8_t* block = reinterpret_cast<uint8_t*>(data) - kDataHeaderSize;
    auto* header = reinterpret_cast<DataHeader*>(block);
    delete header->tome;
    header->~DataHeader();
    VORLA_FREE(kMemCulling, block);
}

int32_t UmbraModule::GetDataSize(const OcclusionData* data) const
{
    return data != nullptr ? HeaderOf(data)->size : 0;
}

int32_t UmbraModule::GetObjectCount(const OcclusionData* data) const
{
    const Tome* tome = TomeOf(data);
    return tome != nullptr ? tome->GetObjectCount() : 0;
}

uint32_t UmbraModule::GetObjectUserID(const OcclusionData* data, int32_t object) const
{
    const Tome* tome = TomeOf(data);
    if (tome == nullptr || object < 0 || object >= tome->GetObjectCount())
    {
        return std::numeric_limits<uint32_t>::max(); // past every array, so callers skip it
    }
    return tome->GetObject(object).userID;
}

int32_t UmbraModule::GetPortalCount(const OcclusionData* data)
{
    const Tome* tome = TomeOf(data);
    return tome != nullptr ? tome->GetPortalCount() : 0;
}

// Constructed at once, so a workspace that no light query has filled already reads as not filled
// and culls nothing.
void* UmbraModule::CreateQueryWorkspace()
{
    void* memory = VORLA_MALLOC_ALIGNED(kMemTempAlloc, kOcclusionQueryWorkspaceSize, 16);
    new (memory) ShadowWorkspace();
    return memory;
}

void UmbraModule::ReleaseQueryWorkspace(void* workspace)
{
    if (workspace != nullptr)
    {
        VORLA_FREE(kMemTempAlloc, workspace);
    }
}

const OcclusionBuffer* UmbraModule::GetOcclusionBuffer(const OcclusionVisibility* visibility) const
{
    return visibility != nullptr ? visibility->buffer : nullptr;
}

// Sizes each list for the whole data set, so all jobs combined without duplicates still fit. A
// null objectStorage makes it allocate the object list itself, and ReleaseVisibility must then be
// told so through bit 0 of its flags.
OcclusionVisibility* UmbraModule::CreateVisibility(const OcclusionData* data, int32_t* objectStorage,
                                                   MemLabelIdentifier label)
{
    const Tome* tome = TomeOf(data);
    if (tome == nullptr)
    {
        return nullptr;
    }
    const int32_t objectCount = GetObjectCount(data);
    const int32_t clusterCount = tome->GetClusterCount();
    if (objectStorage == nullptr)
    {
        objectStorage = static_cast<int32_t*>(
            VORLA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(int32_t) * size_t(std::max(objectCount, 1)), 16));
    }
    auto* clusters =
        static_cast<int32_t*>(VORLA_MALLOC_ALIGNED(label, sizeof(int32_t) * size_t(std::max(clusterCount, 1)), 16));
    auto* buffer = new (VORLA_MALLOC_ALIGNED(label, sizeof(OcclusionBuffer), 16)) OcclusionBuffer();
    buffer->boxes = static_cast<Box*>(VORLA_MALLOC_ALIGNED(label, sizeof(Box) * size_t(std::max(clusterCount, 1)), 16));
    buffer->capacity = clusterCount;
    auto* visibility = new (VORLA_MALLOC_ALIGNED(label, sizeof(OcclusionVisibility), 16)) OcclusionVisibility();
    visibility->objects = objectStorage;
    visibility->objectCapacity = objectCount;
    visibility->clusters = clusters;
    visibility->clusterCapacity = clusterCount;
    visibility->buffer = buffer;
    return visibility;
}

// Bit 0 set frees the object list as well; it must be clear when the caller supplied that list.
// The boxes are freed before the buffer that points to them, and the visibility last.
void UmbraModule::ReleaseVisibility(OcclusionVisibility* visibility, uint32_t flags, MemLabelIdentifier label)
{
    if (visibility == nullptr)
    {
        return;
    }
    if ((flags & 1u) != 0)
    {
        VORLA_FREE(label, visibility->objects);
    }
    VORLA_FREE(label, visibility->clusters);
    VORLA_FREE(label, visibility->buffer->boxes);
    VORLA_FREE(label, visibility->buffer);
    VORLA_FREE(label, visibility);
}

void UmbraModule::SetPortalState(const OcclusionData* data, uint32_t* portalStates, int32_t portal, bool open)
{
    if (data == nullptr || portalStates == nullptr)
    {
        return;
    }
    if (portal < 0 || portal >= GetPortalCount(data))
    {
        ErrorString("Invalid portal index");
        return;
    }
    // Each word holds 32 portals, so portal 32 is bit 0 of word 1. The whole word is read and
    // written back, so two threads must not change portals sharing one at the same time.
    const uint32_t bit = 1u << (uint32_t(portal) % 32u);
    uint32_t& word = portalStates[size_t(portal) / 32];
    word = open ? (word | bit) : (word & ~bit);
}

// Builds the starting states from the scene's portal components. The caller owns the array and
// frees it under kMemCulling. Null comes back when there is no data, no portal in it or no portal
// entry in the scene.
uint32_t* UmbraModule::CreatePortalStates()
{
    const SceneSettings* settings = FindSceneSettings();
    const OcclusionData* data = settings != nullptr ? settings->GetOcclusionData() : nullptr;
    const int32_t portalCount = GetPortalCount(data);
    // A non-zero count implies that settings and data exist, so settings is only dereferenced
    // after that test; swapping the two would dereference null.
    if (portalCount == 0 || settings->GetPVSPortalsArray().empty())
    {
        return nullptr;
    }
    const size_t words = PortalStateWordCount(portalCount);
    auto* states = static_cast<uint32_t*>(VORLA_MALLOC_ALIGNED(kMemCulling, words * sizeof(uint32_t), 16));
    // All bits start set, so a portal skipped below for any reason counts as open.
    std::fill(states, states + words, ~0u);
    const int64_t objectCount = int64_t(settings->GetPVSObjectsArray().size());
    const std::vector<int32_t>& portals = settings->GetPVSPortalsArray();
    const Tome& tome = *TomeOf(data);
    for (int32_t i = 0; i < portalCount; ++i)
    {
        // Portal user IDs continue after the objects'. With 4 scene objects, user ID 5 is entry 1
        // of the portals array. The 64-bit subtraction lets a smaller ID go negative and be
        // skipped instead of wrapping.
        const int64_t j = int64_t(tome.GetPortal(i).userID) - objectCount;
        if (j < 0 || j >= int64_t(portals.size()) || portals[size_t(j)] == 0)
        {
            continue;
        }
        Object* object = FindLoadedObject(portals[size_t(j)]);
        if (object == nullptr || !object->IsDerivedFrom(OcclusionPortal::kClassID))
        {
            continue; // not loaded: the portal stays open
        }
        auto& portal = static_cast<OcclusionPortal&>(*object);
        // The component gets the kit's index i, the one SetPortalState takes, not its place j in
        // the scene array.
        portal.SetPortalIndex(i);
        SetPortalState(data, states, i, portal.IsEffectivelyOpen());
    }
    return states;
}

// Filters one range in place and moves the shadow casters to its front; both groups keep their
// order. With list {0, 1, 2, 3}, sphere 2 hidden and 2 and 3 flagged, 3 is kept, 0 and 1 are set
// aside, and the range becomes {3, 0, 1} with count 3.
void UmbraModule::CullSpheres(LightSphereCullingJob& job, int32_t range)
{
    const SceneCullingParameters* parameters = job.parameters;
    if (parameters == nullptr || parameters->occlusionData == nullptr || parameters->cullingOutput == nullptr ||
        parameters->cullingOutput->useOcclusionCulling == 0 || range < 0 || range >= job.rangeCount)
    {
        return;
    }
    const OcclusionBuffer* buffer = GetOcclusionBuffer(parameters->cullingOutput->umbraVisibility);
    int32_t* list = job.visible->data() + job.ranges[range].start;
    const int32_t count = job.visibleCounts[range];
    // The kit's finer object test is this same box test, so the shadow casters kept for it stay.
    std::vector<int32_t> setAside;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t index = list[i];
        const Sphere& sphere = job.spheres[index];
        const Box box = BoxOf(AABB(sphere.center, Vector3f(sphere.radius, sphere.radius, sphere.radius)));
        if (!PassesBuffer(buffer, box))
        {
            continue;
        }
        if (job.shadowFlags != nullptr && job.shadowFlags[index] != 0)
        {
            // kept never passes i, so this write cannot reach an entry that is still to be read.
            list[kept++] = index;
        }
        else
        {
            setAside.push_back(index);
        }
    }
    std::copy(setAside.begin(), setAside.end(), list + kept);
    job.visibleCounts[range] = kept + int32_t(setAside.size());
}

// Writes the passing indices from start to start + count - 1 in rising order and returns how many
// there are. They are indices into the whole list, so boxes is read from its own beginning, while
// out needs room for count entries.
int32_t UmbraModule::CullShadowCasters(const void* workspace, int32_t listIndex, const AABB* boxes, int32_t start,
                                       int32_t count, int32_t* out)
{
    const auto* shadow = static_cast<const ShadowWorkspace*>(workspace);
    int32_t written = 0;
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t index = start + k;
        bool passes = shadow == nullptr || !shadow->filled || shadow->passAll;
        if (!passes)
        {
            // The baked objects' own bounds for the static list, the boxes given for the others.
            const bool baked = listIndex == 0 && shadow->tome != nullptr && index < shadow->tome->GetObjectCount();
            const Box caster = baked ? shadow->tome->GetObject(index).bounds : BoxOf(boxes[index]);
            passes = std::any_of(shadow->regions, shadow->regions + shadow->regionCount,
                                 [&](const Box& region) { return ShadowsInto(caster, region, shadow->towardLight); });
        }
        if (passes)
        {
            out[written++] = index;
        }
    }
    return written;
}

// Merges the jobs' results into the first visibility in first-seen order: {0, 1} and {1, 2} give
// {0, 1, 2}. If the first is null the record is left as it was; a null later one is skipped.
void UmbraModule::CombineVisibility(CullingOcclusionRecord& record, const OcclusionData* data,
                                    OcclusionVisibility* const* visibilities, int32_t count)
{
    if (count <= 0 || visibilities[0] == nullptr)
    {
        return;
    }
    OcclusionVisibility& main = *visibilities[0];
    record.count = main.objectCount;
    if (count == 1)
    {
        return;
    }
    std::vector<bool> seenObjects(size_t(std::max(record.capacity, 0)), false);
    for (int32_t i = 0; i < main.objectCount; ++i)
    {
        if (main.objects[i] >= 0 && main.objects[i] < record.capacity)
        {
            seenObjects[size_t(main.objects[i])] = true;
        }
    }
    const Tome* tome = TomeOf(data);
    std::vector<bool> seenClusters(size_t(tome != nullptr ? tome->GetClusterCount() : 0), false);
    for (int32_t i = 0; i < main.clusterCount; ++i)
    {
        // A negative index turns into a huge size_t, so this one comparison rejects both ends.
        if (size_t(main.clusters[i]) < seenClusters.size())
        {
            seenClusters[size_t(main.clusters[i])] = true;
        }
    }
    for (int32_t v = 1; v < count; ++v)
    {
        const OcclusionVisibility* other = visibilities[v];
        if (other == nullptr)
        {
            continue;
        }
        for (int32_t i = 0; i < other->objectCount && main.objectCount < main.objectCapacity; ++i)
        {
            const int32_t object = other->objects[i];
            if (object >= 0 && object < record.capacity && !seenObjects[size_t(object)])
            {
                seenObjects[size_t(object)] = true;
                main.objects[main.objectCount++] = object;
            }
        }
        for (int32_t i = 0; i < other->clusterCount && main.clusterCount < main.clusterCapacity; ++i)
        {
            const int32_t cluster = other->clusters[i];
            if (size_t(cluster) < seenClusters.size() && !seenClusters[size_t(cluster)])
            {
                seenClusters[size_t(cluster)] = true;
                main.clusters[main.clusterCount++] = cluster;
                // Cluster and box are appended in the same step, or box k would no longer belong
                // to cluster k.
                main.buffer->boxes[main.buffer->count++] = other->buffer->boxes[i];
            }
        }
    }
    record.count = main.objectCount;
}

// Runs one of jobCount parts of a camera's query. True means no answer, because the visibility or
// the data is missing or the eye is in no cluster, and the caller must then not rely on the lists.
bool UmbraModule::QueryVisibility(OcclusionVisibility* visibility, const SceneCullingParameters& parameters,
                                  int32_t /*flags*/, int32_t job, int32_t jobCount)
{
    const Tome* tome = TomeOf(parameters.occlusionData);
    if (visibility == nullptr || tome == nullptr)
    {
        return true;
    }
    visibility->objectCount = 0;
    visibility->clusterCount = 0;
    visibility->buffer->count = 0;
    const float eye[3] = {parameters.position.x, parameters.position.y, parameters.position.z};
    VorlaOcclusion::Visibility result;
    if (VorlaOcclusion::Query(*tome, parameters.portalStates, eye, job, jobCount, result) ==
        VorlaOcclusion::kQueryEyeOutside)
    {
        return true;
    }
    // The kit's sets say what can be seen from the cluster; the camera's planes say where it looks.
    for (const uint32_t object : result.objects)
    {
        if (visibility->objectCount < visibility->objectCapacity &&
            IntersectAABBPlanes(AABBOf(tome->GetObject(int32_t(object)).bounds), parameters.cullingPlanes,
                                parameters.planeCount))
        {
            visibility->objects[visibility->objectCount++] = int32_t(object);
        }
    }
    // Clusters are not tested against the planes, so a room out of view stays in the buffer and in
    // the shadow regions made from it.
    for (size_t i = 0; i < result.clusters.size() && visibility->clusterCount < visibility->clusterCapacity; ++i)
    {
        visibility->clusters[visibility->clusterCount++] = int32_t(result.clusters[i]);
        visibility->buffer->boxes[visibility->buffer->count++] = result.buffer[i];
    }
    return false;
}

// Returns the number of regions stored, which stays at kCapacity after an overflow. Without a
// visibility the workspace counts as unfilled and all casters pass, even if receivers were given.
// With a visibility but no region at all, no caster passes.
int32_t UmbraModule::QueryShadowCasters(void* workspace, const OcclusionVisibility* visibility,
                                        const SceneCullingParameters& parameters, const Vector3f& lightDirection,
                                        const float* receiverCorners, int32_t receiverCount)
{
    if (workspace == nullptr)
    {
        return 0;
    }
    auto& shadow = *static_cast<ShadowWorkspace*>(workspace);
    // Clears everything the previous light left, above all passAll and the count, so a workspace
    // can serve several lights in turn.
    shadow = ShadowWorkspace();
    shadow.tome = TomeOf(parameters.occlusionData);
    shadow.filled = visibility != nullptr;
    shadow.towardLight[0] = lightDirection.x;
    shadow.towardLight[1] = lightDirection.y;
    shadow.towardLight[2] = lightDirection.z;
    const auto addRegion = [&](const Box& region)
    {
        if (shadow.regionCount == ShadowWorkspace::kCapacity)
        {
            // One region too many turns on passAll instead of just being dropped, since that could
            // cull a caster that shadows it.
            shadow.passAll = true;
            return;
        }
        shadow.regions[shadow.regionCount++] = region;
    };
    if (visibility != nullptr)
    {
        for (int32_t i = 0; i < visibility->buffer->count; ++i)
        {
            addRegion(visibility->buffer->boxes[i]);
        }
    }
    for (int32_t r = 0; r < receiverCount && receiverCorners != nullptr; ++r)
    {
        Box receiver;
        for (int i = 0; i < 3; ++i)
        {
            // Six floats per receiver, minimum then maximum: receiver 1 takes its minimum from
            // floats 6 to 8 and its maximum from 9 to 11.
            receiver.min[i] = receiverCorners[r * 6 + i];
            receiver.max[i] = receiverCorners[r * 6 + 3 + i];
        }
        addRegion(receiver);
    }
    return shadow.regionCount;
}

// Compacts the index list in place and keeps its order; the boxes are not moved. Indices {3, 2, 1,
// 0} with only boxes 0 and 1 reached become {1, 0} and size 2. A null buffer leaves the list
// whole.
void UmbraModule::CullBoxes(const AABB* boxes, const OcclusionBuffer* buffer, IndexList& list)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < list.size; ++i)
    {
        const int32_t index = list.indices[i];
        if (PassesBuffer(buffer, BoxOf(boxes[index])))
        {
            list.indices[kept++] = index;
        }
    }
    list.size = kept;
}
