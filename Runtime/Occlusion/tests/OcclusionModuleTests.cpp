/*
 * Checks the occlusion module against small worlds baked in the tests, first by direct calls and
 * then through the scheduled culling of renderers and shadow casters. Both fixtures install their
 * own module as the engine's interface in SetUp and withdraw it in TearDown. A visibility is
 * created, queried, then combined or used as a filter, and released with a flag that depends on
 * who owns its object list. Portal words such as ~1u close a single portal, so each expected list
 * follows from the rooms that can still be reached.
 */
#include "Platform/OcclusionKit/VorlaOcclusion.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/Culling/ShadowCasterCulling.h"
#include "Runtime/Camera/Culling/ShadowCulling.h"
#include "Runtime/Camera/Scene/SceneSettings.h"
#include "Runtime/Camera/Scene/tests/RendererSceneTestSupport.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Occlusion/UmbraModule.h"
#include "Runtime/Renderers/SceneNode.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses, TestSetup::ManagerTable);

namespace
{
// Must match the module's text word for word, as the load test counts whole occurrences of it.
constexpr const char* kRefusedDataWarning =
    "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.";

VorlaOcclusion::Box MakeBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return VorlaOcclusion::Box{{x0, y0, z0}, {x1, y1, z1}};
}

// Three rooms in a row along x, each 10 wide: room 0 sees objects 0 and 1, room 1 objects 1 and 2,
// room 2 object 3. Portal 0 joins rooms 0 and 1, portal 1 rooms 1 and 2. Object k sits in room k
// (object 3 in room 2 as well).
VorlaOcclusion::BakeInput ThreeRooms()
{
    VorlaOcclusion::BakeInput input;
    // Objects reach 1 to each side of these centres, so object 1 covers x from 14 to 16, inside
    // room 1, although room 0's list names it too.
    const float objectX[4] = {5, 15, 25, 27};
    for (uint32_t k = 0; k < 4; ++k)
    {
        input.objects.push_back(VorlaOcclusion::Object{k, MakeBox(objectX[k] - 1, -1, -1, objectX[k] + 1, 1, 1)});
    }
    input.clusters = {VorlaOcclusion::Cluster{MakeBox(0, -5, -5, 10, 5, 5), {0, 1}},
                      VorlaOcclusion::Cluster{MakeBox(10, -5, -5, 20, 5, 5), {1, 2}},
                      VorlaOcclusion::Cluster{MakeBox(20, -5, -5, 30, 5, 5), {3}}};
    // The user IDs 4 and 5 continue after the four objects; the pairs are cluster indices.
    input.portals = {VorlaOcclusion::Portal{4, {0, 1}}, VorlaOcclusion::Portal{5, {1, 2}}};
    return input;
}

// Loaded data that is released with the fixture.
class OcclusionModuleTest : public ::testing::Test
{
protected:
    void SetUp() override { SetIUmbra(&module); }

    void TearDown() override
    {
        for (OcclusionData* data : loaded)
        {
            module.ReleaseData(data);
        }
        SetIUmbra(nullptr);
    }

    OcclusionData* Load(const VorlaOcclusion::BakeInput& input)
    {
        const std::vector<uint8_t> bytes = VorlaOcclusion::Bake(input);
        OcclusionData* data = module.LoadData(bytes.data(), bytes.size());
        if (data != nullptr)
        {
            loaded.push_back(data);
        }
        return data;
    }

    // The objects one camera at `eye` sees after `jobCount` query jobs are combined, in combined
    // order; empty with `eyeOutside` set when the kit cannot answer.
    std::vector<int32_t> Visible(OcclusionData* data, const Vector3f& eye, int32_t jobCount, bool& eyeOutside,
                                 const uint32_t* portals = nullptr)
    {
        SceneCullingParameters parameters;
        parameters.position = eye;
        parameters.occlusionData = data;
        parameters.portalStates = portals;
        // Slots start at -1, which is no object index, so a slot counted but never written would
        // show up in the result.
        std::vector<int32_t> storage(size_t(module.GetObjectCount(data)), -1);
        // The first visibility writes straight into storage, so the combined list is read from
        // there at the end; the others bring their own lists.
        std::vector<OcclusionVisibility*> visibilities{module.CreateVisibility(data, storage.data(), kMemTempAlloc)};
        for (int32_t job = 1; job < jobCount; ++job)
        {
            visibilities.push_back(module.CreateVisibility(data, nullptr, kMemTempJobAlloc));
        }
        eyeOutside = false;
        for (int32_t job = 0; job < jobCount; ++job)
        {
            // The query stands left of ||, so every job runs even after an earlier one said the
            // eye is outside.
            eyeOutside = module.QueryVisibility(visibilities[size_t(job)], parameters, 0, job, jobCount) || eyeOutside;
        }
        // The count starts at 0 and stays there when the combining is skipped, which makes the
        // result empty for an eye outside.
        CullingOcclusionRecord record{storage.data(), 0, int32_t(storage.size()), visibilities[0]};
        if (!eyeOutside)
        {
            module.CombineVisibility(record, data, visibilities.data(), jobCount);
        }
        // Flag 1 frees the lists these visibilities allocated; the first one is released with 0
        // because its list belongs to the vector.
        for (int32_t job = 1; job < jobCount; ++job)
        {
            module.ReleaseVisibility(visibilities[size_t(job)], 1, kMemTempJobAlloc);
        }
        module.ReleaseVisibility(visibilities[0], 0, kMemTempAlloc);
        return std::vector<int32_t>(storage.begin(), storage.begin() + record.count);
    }

    UmbraModule module;
    std::vector<OcclusionData*> loaded;
};

// Empty input is no data and gives no report, while each unreadable form is refused with exactly
// one warning. The accepted data is then read back through the handle.
TEST_F(OcclusionModuleTest, LoadKeepsTheStoredBytesAndRefusesEverythingElseOnce)
{
    EXPECT_EQ(CountOccurrences(CaptureReports([&] { EXPECT_EQ(module.LoadData(nullptr, 0), nullptr); }), "Occlusion"),
              0u);
    const uint8_t one = 1;
    EXPECT_EQ(CaptureReports([&] { EXPECT_EQ(module.LoadData(&one, 0), nullptr); }), "");

    const std::vector<uint8_t> baked = VorlaOcclusion::Bake(ThreeRooms());
    // Three ways to be unreadable: one changed byte near the front, a last byte missing, and
    // foreign bytes.
    std::vector<uint8_t> otherVersion = baked;
    otherVersion[4] = 9;
    std::vector<uint8_t> cut(baked.begin(), baked.end() - 1);
    std::vector<uint8_t> foreign = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                    14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    for (std::vector<uint8_t>* bytes : {&foreign, &otherVersion, &cut})
    {
        const std::string reports =
            CaptureReports([&] { EXPECT_EQ(module.LoadData(bytes->data(), bytes->size()), nullptr); });
        EXPECT_EQ(CountOccurrences(reports, kRefusedDataWarning), 1u) << reports;
    }

    OcclusionData* data = Load(ThreeRooms());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(module.GetDataSize(data), int32_t(baked.size()));
    const auto* held = reinterpret_cast<const uint8_t*>(data);
    EXPECT_EQ(std::vector<uint8_t>(held, held + baked.size()), baked) << "the handle points at the data as stored";
    EXPECT_EQ(module.GetObjectCount(data), 4);
    EXPECT_EQ(module.GetObjectUserID(data, 3), 3u);
    EXPECT_EQ(module.GetObjectUserID(data, 4), 0xFFFFFFFFu) << "past the objects: past every array";
    EXPECT_EQ(module.GetDataSize(nullptr), 0);
    module.ReleaseData(nullptr);
}

TEST_F(OcclusionModuleTest, PortalStatesStartOpenAndChangeOneBitAtATime)
{
    // 33 portals are the fewest that need a second state word. All of them join the one cluster to
    // itself, as only their number matters here.
    VorlaOcclusion::BakeInput input;
    input.clusters = {VorlaOcclusion::Cluster{MakeBox(0, 0, 0, 1, 1, 1), {}}};
    for (uint32_t p = 0; p < 33; ++p)
    {
        input.portals.push_back(VorlaOcclusion::Portal{p, {0, 0}});
    }
    OcclusionData* data = Load(input);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(PortalStateWordCount(33), 2u);

    ObjectPtr<SceneSettings> settings = MakeObject<SceneSettings>();
    // CreatePortalStates finds the settings through this slot, so they are installed first and
    // taken out at the end before the object goes away.
    SetManagerBySlot(kSceneSettingsSlot, settings.get());
    EXPECT_EQ(module.CreatePortalStates(), nullptr) << "no data";
    const std::vector<uint8_t> bytes = VorlaOcclusion::Bake(input);
    settings->LoadOcclusionData(bytes.data(), bytes.size());
    EXPECT_EQ(module.CreatePortalStates(), nullptr) << "no portal components";
    // An entry whose object is not loaded keeps its portal open.
    settings->SetPVSPortalsArray({987654});
    uint32_t* states = module.CreatePortalStates();
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(states[0], ~0u);
    EXPECT_EQ(states[1], ~0u);

    // 33 is the first index past the end. It would land in bit 1 of word 1, a word that exists, so
    // only the range check keeps that word unchanged.
    const std::string reports = CaptureReports([&] { module.SetPortalState(data, states, 33, false); });
    EXPECT_EQ(CountOccurrences(reports, "Invalid portal index"), 1u);
    EXPECT_EQ(states[1], ~0u);
    // 32 / 32 = 1 and 32 % 32 = 0, so closing portal 32 clears bit 0 of word 1 and leaves word 0
    // alone.
    module.SetPortalState(data, states, 32, false);
    EXPECT_EQ(states[0], ~0u);
    EXPECT_EQ(states[1], ~1u);
    module.SetPortalState(nullptr, states, 0, false);
    module.SetPortalState(data, nullptr, 0, false);
    EXPECT_EQ(states[0], ~0u) << "without data or states nothing changes";
    VORLA_FREE(kMemCulling, states);
    SetManagerBySlot(kSceneSettingsSlot, nullptr);
}

TEST_F(OcclusionModuleTest, QueryJobsCombineToTheWholeAnswer)
{
    OcclusionData* data = Load(ThreeRooms());
    ASSERT_NE(data, nullptr);
    bool outside = true;
    // From room 0 every room is reached: objects 0 and 1 (room 0), 2 (room 1), 3 (room 2).
    const std::vector<int32_t> one = Visible(data, Vector3f(5, 0, 0), 1, outside);
    EXPECT_FALSE(outside);
    EXPECT_EQ(one, (std::vector<int32_t>{0, 1, 2, 3}));
    // Six jobs are more than the three rooms, so the answer must also hold when there is not a
    // room for each job. The order may depend on the split, so the lists are sorted before
    // comparing.
    for (int32_t jobs : {2, 3, 6})
    {
        std::vector<int32_t> combined = Visible(data, Vector3f(5, 0, 0), jobs, outside);
        std::sort(combined.begin(), combined.end());
        EXPECT_EQ(combined, one) << jobs << " jobs";
    }
    // Two jobs: room 0's {0, 1} first, then room 1's {1, 2} adds only 2, in first-seen order.
    uint32_t closedFar[1] = {~2u};
    // ~2u has bit 1 clear: portal 1 is closed, so room 2 and its object 3 stay out of reach.
    EXPECT_EQ(Visible(data, Vector3f(5, 0, 0), 2, outside, closedFar), (std::vector<int32_t>{0, 1, 2}));

    // x = 500 lies beyond the last room, which ends at 30, so there is no answer and nothing is
    // combined.
    EXPECT_TRUE(Visible(data, Vector3f(500, 0, 0), 6, outside).empty());
    EXPECT_TRUE(outside) << "an eye in no room";
}

TEST_F(OcclusionModuleTest, AClosedPortalHidesWhatLiesBehindIt)
{
    OcclusionData* data = Load(ThreeRooms());
    ASSERT_NE(data, nullptr);
    uint32_t states[1] = {~0u};
    bool outside = true;
    module.SetPortalState(data, states, 0, false);
    // Object 1 stands in room 1 but stays visible, because room 0's own baked list names it.
    // Closing the portal removes only what room 1 adds, object 2, and what lies beyond.
    EXPECT_EQ(Visible(data, Vector3f(5, 0, 0), 1, outside, states), (std::vector<int32_t>{0, 1}));
    module.SetPortalState(data, states, 0, true);
    // With only the far portal closed, rooms 0 and 1 are reached and just object 3 drops out.
    module.SetPortalState(data, states, 1, false);
    EXPECT_EQ(Visible(data, Vector3f(5, 0, 0), 1, outside, states), (std::vector<int32_t>{0, 1, 2}));
    module.SetPortalState(data, states, 1, true);
    EXPECT_EQ(Visible(data, Vector3f(5, 0, 0), 1, outside, states), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(OcclusionModuleTest, BoxesAndSpheresPassWhereTheyMeetAReachedRoom)
{
    OcclusionData* data = Load(ThreeRooms());
    ASSERT_NE(data, nullptr);
    SceneCullingParameters parameters;
    parameters.position = Vector3f(5, 0, 0);
    parameters.occlusionData = data;
    uint32_t states[1] = {~1u}; // room 0 alone
    parameters.portalStates = states;
    std::vector<int32_t> storage(4);
    OcclusionVisibility* visibility = module.CreateVisibility(data, storage.data(), kMemTempAlloc);
    ASSERT_FALSE(module.QueryVisibility(visibility, parameters, 0, 0, 1));

    // Boxes: in room 0, straddling into room 1, wholly in room 1, far away.
    const AABB boxes[4] = {AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(10.5f, 0, 0), Vector3f(1, 1, 1)),
                           AABB(Vector3f(15, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(5, 50, 0), Vector3f(1, 1, 1))};
    // Listed backwards to show that the order survives. Box 1 covers x from 9.5 to 11.5 and meets
    // room 0, which ends at 10; box 2 starts at 14 and box 3 lies at y 49 to 51, so both go.
    int32_t indices[4] = {3, 2, 1, 0};
    IndexList list{indices, 4, 4};
    module.CullBoxes(boxes, module.GetOcclusionBuffer(visibility), list);
    EXPECT_EQ(std::vector<int32_t>(indices, indices + list.size), (std::vector<int32_t>{1, 0}));

    // Spheres through a light-culling range: every one passing with no shadow flag stays as it was;
    // then a hidden one goes and the shadow casters move first.
    CullingOutput output;
    // CullSpheres reads the switch and the visibility from the camera's output, so both have to be
    // set there.
    output.useOcclusionCulling = 1;
    output.umbraVisibility = visibility;
    parameters.cullingOutput = &output;
    // Against room 0: spheres 0, 1 and 3 lie inside, and sphere 2 starts at x = 14, outside.
    const std::vector<Sphere> spheres = {Sphere(Vector3f(2, 0, 0), 1), Sphere(Vector3f(8, 0, 0), 1),
                                         Sphere(Vector3f(15, 0, 0), 1), Sphere(Vector3f(6, 0, 0), 1)};

    struct Case
    {
        const char* what;
        std::vector<int32_t> list;
        std::vector<uint8_t> shadowFlags;
        uint8_t useOcclusion;
        std::vector<int32_t> expected;
    };

    // In the second case 0 and 1 are set aside, 2 is hidden and 3 is kept, which gives {3, 0, 1}.
    // With occlusion off even the hidden sphere stays and nothing moves.
    const Case cases[] = {
        {"all pass, no flags", {3, 1, 0}, {0, 0, 0, 0}, 1, {3, 1, 0}},
        {"hidden dropped, casters first", {0, 1, 2, 3}, {0, 0, 1, 1}, 1, {3, 0, 1}},
        {"occlusion off", {0, 1, 2, 3}, {0, 0, 1, 1}, 0, {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        output.useOcclusionCulling = c.useOcclusion;
        // A guard entry ahead of the range, which starts at 1, so a write just in front of the
        // range shows.
        std::vector<int32_t> visible = {-7};
        visible.insert(visible.end(), c.list.begin(), c.list.end());
        std::vector<int32_t> offScreen;
        std::vector<float> fades;
        LightSphereCullingJob job;
        job.parameters = &parameters;
        job.spheres = spheres.data();
        job.shadowFlags = c.shadowFlags.data();
        job.rangeCount = 1;
        job.ranges[0].start = 1;
        job.ranges[0].count = int64_t(c.list.size());
        job.visibleCounts[0] = int32_t(c.list.size());
        job.visible = &visible;
        job.offScreen = &offScreen;
        job.fades = &fades;
        module.CullSpheres(job, 0);
        EXPECT_EQ(visible[0], -7) << "outside the range nothing changes";
        EXPECT_EQ(std::vector<int32_t>(visible.begin() + 1, visible.begin() + 1 + job.visibleCounts[0]), c.expected);
    }
    module.ReleaseVisibility(visibility, 0, kMemTempAlloc);
    EXPECT_EQ(storage.size(), 4u) << "flag 0 leaves the caller's storage alone";
    module.ReleaseVisibility(nullptr, 1, kMemTempJobAlloc);
}

TEST_F(OcclusionModuleTest, ShadowCastersOutsideTheVisibleRoomsLightSweepAreCulled)
{
    OcclusionData* data = Load(ThreeRooms());
    ASSERT_NE(data, nullptr);
    SceneCullingParameters parameters;
    parameters.position = Vector3f(5, 0, 0);
    parameters.occlusionData = data;
    uint32_t states[1] = {~1u}; // room 0 alone
    parameters.portalStates = states;
    // No storage is given, so the visibility allocates its object list and the release at the end
    // must pass flag 1.
    OcclusionVisibility* visibility = module.CreateVisibility(data, nullptr, kMemTempJobAlloc);
    ASSERT_FALSE(module.QueryVisibility(visibility, parameters, 0, 0, 1));

    void* workspace = module.CreateQueryWorkspace();
    // The light straight above: a caster over room 0 shadows it, one over room 1 does not, one below
    // room 0 is on the wrong side; a receiver box over room 2 keeps its casters.
    const float receiver[6] = {20, -1, -1, 30, 1, 1};
    EXPECT_EQ(module.QueryShadowCasters(workspace, visibility, parameters, Vector3f(0, 1, 0), receiver, 1), 2);
    const AABB casters[5] = {AABB(Vector3f(5, 40, 0), Vector3f(1, 1, 1)), AABB(Vector3f(15, 40, 0), Vector3f(1, 1, 1)),
                             AABB(Vector3f(5, -40, 0), Vector3f(1, 1, 1)), AABB(Vector3f(25, 40, 0), Vector3f(1, 1, 1)),
                             AABB(Vector3f(9, 3, 0), Vector3f(2, 2, 2))};
    int32_t out[5] = {};
    // Caster 4 covers y 1 to 5 and overlaps room 0 itself, so it passes at distance 0. Caster 1
    // covers x 14 to 16, past room 0's end at 10 and short of the receiver's start at 20.
    EXPECT_EQ(module.CullShadowCasters(workspace, 1, casters, 0, 5, out), 3);
    EXPECT_EQ(std::vector<int32_t>(out, out + 3), (std::vector<int32_t>{0, 3, 4}));
    // A later range writes its own indices.
    EXPECT_EQ(module.CullShadowCasters(workspace, 1, casters, 3, 2, out), 2);
    // The first entry is 3, not 0: indices stay those of the whole list.
    EXPECT_EQ(out[0], 3);
    // The static list tests the baked objects' own bounds: object 0 lies in room 0, 2 and 3 in the
    // receiver, 1 in room 1, which is not seen.
    EXPECT_EQ(module.CullShadowCasters(workspace, 0, casters, 0, 4, out), 3);
    // With the given boxes index 2 would fail, as that box lies below the room; its passing shows
    // that the baked bounds are used.
    EXPECT_EQ(std::vector<int32_t>(out, out + 3), (std::vector<int32_t>{0, 2, 3}));
    module.ReleaseQueryWorkspace(workspace);
    module.ReleaseVisibility(visibility, 1, kMemTempJobAlloc);
}

// The renderer culling with the module: the static list from the query jobs, the other lists
// through the buffer, planes only when the eye is in no room.
class OcclusionCulling : public ::testing::TestWithParam<uint32_t>
{
protected:
    void SetUp() override
    {
        // The culling in these tests is scheduled as jobs, so the queue comes first here and goes
        // last in TearDown.
        CreateJobQueue(GetParam());
        SetIUmbra(&module);
        const std::vector<uint8_t> bytes = VorlaOcclusion::Bake(ThreeRooms());
        data = module.LoadData(bytes.data(), bytes.size());
        ASSERT_NE(data, nullptr);
        // The static boxes repeat the baked objects' centres and sizes, so static index k is kit
        // object k and the query's object indices can serve as renderer indices.
        const float x[4] = {5, 15, 25, 27};
        for (int k = 0; k < 4; ++k)
        {
            boxes[0].push_back(AABB(Vector3f(x[k], 0, 0), Vector3f(1, 1, 1)));
        }
        // Dynamic boxes in rooms 0, 1 and 2 and far outside every room.
        for (float dx : {4.0f, 14.0f, 24.0f, 100.0f})
        {
            boxes[1].push_back(AABB(Vector3f(dx, 0, 0), Vector3f(1, 1, 1)));
        }
        for (int n = 0; n < 2; ++n)
        {
            nodes[n].resize(boxes[n].size());
            for (SceneNode& node : nodes[n])
            {
                node.renderer = &renderer;
            }
            parameters.renderers[n] = CullingList{boxes[n].data(), nodes[n].data(), nodes[n].size()};
            storage[n].assign(nodes[n].size(), -1);
            output.visible[n] = IndexList{storage[n].data(), 0, int32_t(nodes[n].size())};
        }
        // A cube reaching 200 to each side keeps every box, even the one at x = 100, so whatever
        // is missing from a result was removed by occlusion.
        const Plane planes[6] = {{1, 0, 0, 200},  {-1, 0, 0, 200}, {0, 1, 0, 200},
                                 {0, -1, 0, 200}, {0, 0, 1, 200},  {0, 0, -1, 200}};
        SetCullingPlanes(parameters, planes, 6);
        parameters.occlusionData = data;
        parameters.portalStates = states;
    }

    void TearDown() override
    {
        module.ReleaseData(data);
        SetIUmbra(nullptr);
        DestroyJobQueue();
    }

    std::vector<int32_t> Cull(const Vector3f& eye, int n)
    {
        parameters.position = eye;
        // The visibility gets the same storage as the static visible list, so the query's objects
        // land directly in that list.
        output.umbraVisibility = module.CreateVisibility(data, storage[0].data(), kMemTempAlloc);
        // Set again for each run, as culling with an eye in no room leaves it at 0.
        output.useOcclusionCulling = 1;
        JobBatchHandle occlusionFence;
        JobBatchHandle sceneFence;
        ScheduleRendererCulling(occlusionFence, sceneFence, parameters, output);
        // Both fences are awaited before the release, because the jobs may use the visibility
        // until then.
        AwaitJobBatch(sceneFence);
        AwaitJobBatch(occlusionFence);
        module.ReleaseVisibility(output.umbraVisibility, 0, kMemTempAlloc);
        output.umbraVisibility = nullptr;
        return std::vector<int32_t>(output.visible[n].indices, output.visible[n].indices + output.visible[n].size);
    }

    UmbraModule module;
    OcclusionData* data = nullptr;
    uint32_t states[1] = {~0u};
    SceneTestRenderer renderer{0, 0.0f};
    std::vector<SceneNode> nodes[2];
    std::vector<AABB> boxes[2];
    std::vector<int32_t> storage[2];
    SceneCullingParameters parameters;
    CullingOutput output;
};

TEST_P(OcclusionCulling, CamerasSeeWhatTheOpenPortalsReach)
{
    EXPECT_EQ(Cull(Vector3f(5, 0, 0), 0), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(output.useOcclusionCulling, 1);
    EXPECT_EQ(Cull(Vector3f(5, 0, 0), 1), (std::vector<int32_t>{0, 1, 2})) << "the far box meets no room";

    states[0] = ~1u;
    EXPECT_EQ(Cull(Vector3f(5, 0, 0), 0), (std::vector<int32_t>{0, 1}));
    // Static object 1 is named by room 0's baked list and stays, but the dynamic box at x 13 to 15
    // is tested by its bounds against room 0, which ends at 10, and goes.
    EXPECT_EQ(Cull(Vector3f(5, 0, 0), 1), (std::vector<int32_t>{0}));
    states[0] = ~0u;
    EXPECT_EQ(Cull(Vector3f(5, 0, 0), 0), (std::vector<int32_t>{0, 1, 2, 3})) << "reopened";

    // From room 2 through the closed far portal only room 2 is seen.
    states[0] = ~2u;
    // An eye at x = 25 stands in room 2, whose only way out is portal 1, so only that room's own
    // list remains. Object 2 stands there too, but the list names just object 3.
    EXPECT_EQ(Cull(Vector3f(25, 0, 0), 0), (std::vector<int32_t>{3}));
    states[0] = ~0u;

    // An eye in no room: occlusion is off for this frame and the planes decide.
    EXPECT_EQ(Cull(Vector3f(-50, 0, 0), 0), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(output.useOcclusionCulling, 0);
    // The box at x = 100 returns here, since only the planes are applied.
    EXPECT_EQ(Cull(Vector3f(-50, 0, 0), 1), (std::vector<int32_t>{0, 1, 2, 3}));
}

// The camera at the origin looking down -z stands in room A (z from 0 to -20); room B lies behind it
// (z from -20 to -40) through portal 0. The sun shines straight down.
TEST_P(OcclusionCulling, ADirectionalLightsCastersMustShadowARoomTheCameraReaches)
{
    VorlaOcclusion::BakeInput input;
    // The near room reaches to z = 0.5, so the camera at the origin lies inside it and not on its
    // face.
    input.clusters = {VorlaOcclusion::Cluster{MakeBox(-10, -5, -20, 10, 5, 0.5f), {}},
                      VorlaOcclusion::Cluster{MakeBox(-10, -5, -40, 10, 5, -20), {}}};
    input.portals = {VorlaOcclusion::Portal{0, {0, 1}}};
    const std::vector<uint8_t> bytes = VorlaOcclusion::Bake(input);
    OcclusionData* rooms = module.LoadData(bytes.data(), bytes.size());
    ASSERT_NE(rooms, nullptr);

    ShadowCameraView view;
    view.fieldOfView = 60.0f;
    view.aspect = 1.0f;
    view.nearClip = view.projectionNear = 0.3f;
    view.farClip = view.projectionFar = 100.0f;
    view.worldToClip.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    view.worldToCamera.SetIdentity();
    view.cameraToWorld.SetIdentity();
    view.pixelWidth = view.pixelHeight = 512.0f;
    QualitySetting quality;
    quality.shadows = 2;
    quality.shadowDistance = 60.0f;
    quality.shadowProjection = 1;
    ShadowCullingSetup setup;
    PrepareShadowCullingSetup(view, quality, nullptr, nullptr, -1, setup);
    ActiveLight sun;
    sun.type = kLightDirectional;
    Matrix4x4f rotation;
    // The third axis points down world y, the way the sun shines; the light stores the inverse,
    // from world to its own space.
    rotation.SetBasis(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
    InvertMatrix4x4Full(rotation, sun.worldToLocal);

    // Casters over room A and over room B, and one over neither.
    renderer.SetCastShadows(1);
    // All three float at y 19 to 21, above the rooms' top at 5. The last starts at x = 13, past
    // the rooms' side at 10, so no room lies straight below it.
    std::vector<AABB> casterBoxes = {AABB(Vector3f(0, 20, -10), Vector3f(1, 1, 1)),
                                     AABB(Vector3f(0, 20, -30), Vector3f(1, 1, 1)),
                                     AABB(Vector3f(14, 20, -30), Vector3f(1, 1, 1))};
    std::vector<SceneNode> casterNodes(casterBoxes.size());
    for (SceneNode& node : casterNodes)
    {
        node.renderer = &renderer;
    }
    const auto cull = [&](uint32_t portalStates, uint8_t useOcclusion)
    {
        SceneCullingParameters scene;
        scene.cullShadowCasters = true;
        scene.position = Vector3f(0, 0, 0);
        scene.occlusionData = rooms;
        scene.portalStates = &portalStates;
        scene.renderers[kDynamicRenderers] = CullingList{casterBoxes.data(), casterNodes.data(), casterNodes.size()};
        CullingOutput cameraOutput;
        // These rooms hold no objects, but an empty vector may hand out a null pointer;
        // CreateVisibility would then allocate a list of its own, which the release with flag 0
        // does not free.
        std::vector<int32_t> none(1);
        cameraOutput.umbraVisibility = module.CreateVisibility(rooms, none.data(), kMemTempAlloc);
        EXPECT_FALSE(module.QueryVisibility(cameraOutput.umbraVisibility, scene, 0, 0, 1));
        cameraOutput.useOcclusionCulling = useOcclusion;
        scene.cullingOutput = &cameraOutput;
        std::vector<int32_t> kept;
        {
            LightShadowCasterCulling record;
            ActiveLight* lights[] = {&sun};
            LightShadowCasterCulling* records[] = {&record};
            ScheduleShadowCasterCulling(lights, records, 1, scene, setup, false);
            // The job was given pointers to the record and to this scene's visibility, so it has
            // to finish before either goes away.
            AwaitJobBatch(record.job);
            EXPECT_EQ(record.occlusionWorkspace != nullptr, useOcclusion != 0);
            const IndexList& list = record.lists[kDynamicRenderers];
            kept.assign(list.indices, list.indices + list.size);
        }
        module.ReleaseVisibility(cameraOutput.umbraVisibility, 0, kMemTempAlloc);
        return kept;
    };
    // The baseline: the planes keep all three casters, so what is missing below was removed by the
    // rooms alone.
    ASSERT_EQ(cull(~0u, 0), (std::vector<int32_t>{0, 1, 2})) << "by planes alone";
    EXPECT_EQ(cull(~0u, 1), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(cull(~1u, 1), (std::vector<int32_t>{0})) << "room B is behind the closed portal";
    module.ReleaseData(rooms);
}

// The lists must not depend on how many workers share the jobs.
INSTANTIATE_TEST_SUITE_P(WorkerCounts, OcclusionCulling, testing::Values(1u, 4u));
} // namespace
