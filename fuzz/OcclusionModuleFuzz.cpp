// Arbitrary bytes as a scene's occlusion data through the occlusion module: what loads keeps the
// bytes as given and is queried from each baked object's centre in one job and in six combined, with
// portal states the input's first byte gives; the union's boxes, spheres and shadow casters are then
// tested and everything is released. Bytes the kit refuses load nothing. No crash, no read past any
// record, no leak, every answer inside the data's own indices.
#include "Platform/OcclusionKit/VorlaOcclusion.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Occlusion/UmbraModule.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Calls abort() itself rather than assert, so a broken rule stops the run even in a build with
// NDEBUG.
void Check(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

// One module serves every input of the process, so each run must release what it loads before it
// returns.
UmbraModule g_Umbra;

// Runs one query split into jobCount slices, merges them into the first visibility and culls
// against the result. The tome must come from the same bytes as data, since its bounds supply the
// boxes and spheres tested here. states may be null.
void QueryFrom(OcclusionData* data, const VorlaOcclusion::Tome& tome, const Vector3f& eye, const uint32_t* states,
               int32_t jobCount)
{
    const int32_t objectCount = g_Umbra.GetObjectCount(data);
    // The extra last slot stays -1 as a guard: with 3 objects, slots 0 to 2 may be filled and slot
    // 3 must not change.
    std::vector<int32_t> storage(size_t(objectCount) + 1, -1);
    std::vector<OcclusionVisibility*> visibilities{g_Umbra.CreateVisibility(data, storage.data(), kMemTempAlloc)};
    for (int32_t job = 1; job < jobCount; ++job)
    {
        // Only the first visibility has index storage, as the union is read from there. The
        // allocation label must match the one given at release.
        visibilities.push_back(g_Umbra.CreateVisibility(data, nullptr, kMemTempJobAlloc));
    }
    SceneCullingParameters parameters;
    parameters.position = eye;
    parameters.occlusionData = data;
    parameters.portalStates = states;
    bool outside = false;
    for (int32_t job = 0; job < jobCount; ++job)
    {
        // The call stands left of || so that every slice is queried; the other way round, the
        // first true result would skip the remaining ones.
        outside = g_Umbra.QueryVisibility(visibilities[size_t(job)], parameters, 0, job, jobCount) || outside;
    }
    // The count goes in as the full capacity and is read back after the merge as the number of
    // indices in storage.
    CullingOcclusionRecord record{storage.data(), 0, objectCount, visibilities[0]};
    if (!outside)
    {
        g_Umbra.CombineVisibility(record, data, visibilities.data(), jobCount);
        Check(record.count >= 0 && record.count <= objectCount);
        std::vector<bool> seen(size_t(objectCount), false);
        for (int32_t i = 0; i < record.count; ++i)
        {
            // The range test comes first because the index is then used on seen. With 3 objects,
            // the list 2, 0, 2 aborts at its third entry.
            Check(storage[size_t(i)] >= 0 && storage[size_t(i)] < objectCount && !seen[size_t(storage[size_t(i)])]);
            seen[size_t(storage[size_t(i)])] = true;
        }
        Check(storage[size_t(objectCount)] == -1);

        // Every object's box against the buffer, as spheres through a light range, and as casters.
        std::vector<AABB> boxes;
        std::vector<Sphere> spheres;
        for (int32_t k = 0; k < tome.GetObjectCount(); ++k)
        {
            const VorlaOcclusion::Box& b = tome.GetObject(k).bounds;
            const Vector3f minimum(b.min[0], b.min[1], b.min[2]);
            const Vector3f maximum(b.max[0], b.max[1], b.max[2]);
            boxes.push_back(AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f));
            // The radius is the x half extent alone, so the sphere need not enclose its box: a box
            // from (0,0,0) to (4,2,2) gives centre (2,1,1) and radius 2.
            spheres.push_back(Sphere(boxes.back().m_Center, boxes.back().m_Extent.x));
        }
        std::vector<int32_t> indices(boxes.size());
        for (size_t i = 0; i < indices.size(); ++i)
        {
            indices[i] = int32_t(i);
        }
        IndexList list{indices.data(), int32_t(indices.size()), int32_t(indices.size())};
        g_Umbra.CullBoxes(boxes.data(), g_Umbra.GetOcclusionBuffer(visibilities[0]), list);
        Check(list.size >= 0 && list.size <= int32_t(boxes.size()));

        CullingOutput output;
        output.useOcclusionCulling = 1;
        output.umbraVisibility = visibilities[0];
        // output lives only in this block, so parameters must not serve another query after it.
        parameters.cullingOutput = &output;
        std::vector<int32_t> visible = indices;
        std::vector<uint8_t> flags(spheres.size(), 0);
        // Flags the even indices, so two or more spheres cover both flag values.
        for (size_t i = 0; i < flags.size(); i += 2)
        {
            flags[i] = 1;
        }
        std::vector<int32_t> offScreen;
        std::vector<float> fades;
        LightSphereCullingJob job;
        job.parameters = &parameters;
        job.spheres = spheres.data();
        job.shadowFlags = flags.data();
        job.rangeCount = 1;
        job.ranges[0].start = 0;
        job.ranges[0].count = int64_t(visible.size());
        job.visibleCounts[0] = int32_t(visible.size());
        job.visible = &visible;
        job.offScreen = &offScreen;
        job.fades = &fades;
        g_Umbra.CullSpheres(job, 0);
        Check(job.visibleCounts[0] >= 0 && size_t(job.visibleCounts[0]) <= visible.size());

        void* workspace = g_Umbra.CreateQueryWorkspace();
        const float receiver[6] = {-1, -1, -1, 1, 1, 1};
        g_Umbra.QueryShadowCasters(workspace, visibilities[0], parameters, Vector3f(0.3f, 1.0f, -0.2f), receiver, 1);
        // Both lists write into this buffer in turn; its extra last slot is the guard for each.
        std::vector<int32_t> out(boxes.size() + 1, -1);
        for (int32_t listIndex : {0, 1})
        {
            const int32_t count =
                g_Umbra.CullShadowCasters(workspace, listIndex, boxes.data(), 0, int32_t(boxes.size()), out.data());
            Check(count >= 0 && size_t(count) <= boxes.size() && out[boxes.size()] == -1);
        }
        g_Umbra.ReleaseQueryWorkspace(workspace);
    }
    for (int32_t job = 1; job < jobCount; ++job)
    {
        // Stands after the outside test, so the visibilities are released whether or not anything
        // was merged.
        g_Umbra.ReleaseVisibility(visibilities[size_t(job)], 1, kMemTempJobAlloc);
    }
    g_Umbra.ReleaseVisibility(visibilities[0], 0, kMemTempAlloc);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    VorlaOcclusion::Status status = VorlaOcclusion::kStatusNotOurs;
    // Loaded directly from the kit as the reference: the module must accept exactly the bytes that
    // the kit accepts.
    const std::unique_ptr<VorlaOcclusion::Tome> tome = VorlaOcclusion::Tome::Load(bytes, size, status);
    OcclusionData* data = g_Umbra.LoadData(bytes, size);
    Check((data != nullptr) == (tome != nullptr));
    if (data == nullptr)
    {
        return 0;
    }
    Check(g_Umbra.GetDataSize(data) == int32_t(size));
    // Compares through the handle itself, so the loaded data must begin with the given bytes
    // unchanged.
    Check(std::memcmp(data, bytes, size) == 0);
    for (int32_t k = 0; k < g_Umbra.GetObjectCount(data); ++k)
    {
        g_Umbra.GetObjectUserID(data, k);
    }
    // An index one past the last object must give the all-ones ID.
    Check(g_Umbra.GetObjectUserID(data, g_Umbra.GetObjectCount(data)) == 0xFFFFFFFFu);

    const int32_t portalCount = UmbraModule::GetPortalCount(data);
    // One word more than the portals need, left all ones as a guard against writes past the end.
    std::vector<uint32_t> states(PortalStateWordCount(portalCount) + 1, ~0u);
    for (int32_t p = 0; p < portalCount; ++p)
    {
        // Portal p takes bit p % 8 of the input's last byte: 0x05 passes true for portals 0, 2, 8
        // and 10, and false for the others up to 15.
        g_Umbra.SetPortalState(data, states.data(), p, ((size > 0 ? bytes[size - 1] : 0) >> (p % 8) & 1) != 0);
    }
    Check(states.back() == ~0u);
    for (int32_t k = 0; k < tome->GetObjectCount() && k < 4; ++k)
    {
        const VorlaOcclusion::Box& b = tome->GetObject(k).bounds;
        const Vector3f eye((b.min[0] + b.max[0]) * 0.5f, (b.min[1] + b.max[1]) * 0.5f, (b.min[2] + b.max[2]) * 0.5f);
        QueryFrom(data, *tome, eye, states.data(), 1);
        // The single and the six-slice runs are each checked on their own; their results are not
        // compared with each other.
        QueryFrom(data, *tome, eye, states.data(), 6);
    }
    // A very distant eye, with null portal states, whatever the data holds.
    QueryFrom(data, *tome, Vector3f(1e30f, 0, 0), nullptr, 6);
    g_Umbra.ReleaseData(data);
    return 0;
}
