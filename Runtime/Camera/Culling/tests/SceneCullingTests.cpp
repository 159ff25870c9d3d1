/*
 * Checks that scheduled scene culling keeps the same nodes, in the same ascending order, as the
 * filters applied one by one. CullingScene owns the nodes, boxes and output storage, and its
 * parameters hold raw pointers into them, so filling comes first, then Bind, then Cull. The random
 * tests compare the resulting lists with CullByPlainLoop. Since that loop relies on the filter
 * functions, separate tests with fixed cases check those functions, the grouped planes and the job
 * ranges.
 */
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/Scene/SceneSettings.h"
#include "Runtime/Camera/Scene/tests/RendererSceneTestSupport.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Modules/IUmbra.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/SceneNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <vector>

namespace
{
// Node lists with their boxes and output lists with room for them.
struct CullingScene
{
    std::vector<SceneNode> nodes[kCullingListCount];
    std::vector<AABB> boxes[kCullingListCount];
    std::vector<int32_t> outputStorage[kCullingListCount];
    std::vector<uint8_t> lodMasks;
    // The parameters point to this array inside the scene, so a copied scene would still refer to
    // the original's sets.
    LODDataSet lodSets[2];
    SceneCullingParameters parameters;
    CullingOutput output;

    // Takes the addresses of the vectors' data, so it must run after the last node is added; later
    // growth could move the data and leave the lists pointing at freed memory.
    void Bind()
    {
        for (int n = 0; n < kCullingListCount; ++n)
        {
            parameters.renderers[n] = CullingList{boxes[n].data(), nodes[n].data(), nodes[n].size()};
            // As many slots as nodes, enough if nothing is culled. The value -1 is no valid index,
            // so a slot that was counted but never written shows up in a comparison.
            outputStorage[n].assign(nodes[n].size(), -1);
            // The list starts with size 0 and a capacity of the node count.
            output.visible[n] = IndexList{outputStorage[n].data(), 0, int32_t(nodes[n].size())};
        }
        parameters.lodDataSets = lodSets;
    }

    // Copies just the first size entries; the slots behind them still hold -1 or leftovers.
    std::vector<int32_t> Visible(int n) const
    {
        return std::vector<int32_t>(output.visible[n].indices, output.visible[n].indices + output.visible[n].size);
    }

    // Waits for both fences, because the lists and the occlusion flag may be read only when no job
    // can still write them.
    void Cull()
    {
        JobBatchHandle occlusionFence;
        JobBatchHandle sceneFence;
        ScheduleRendererCulling(occlusionFence, sceneFence, parameters, output);
        AwaitJobBatch(sceneFence);
        AwaitJobBatch(occlusionFence);
    }
};

// One shared renderer serves all nodes, since the cases here differ only in whether a node has a
// renderer at all.
SceneTestRenderer& CullingTestRenderer()
{
    static SceneTestRenderer renderer(0, 0.0f);
    return renderer;
}

// Six planes of a box from -40 to 40 on every axis, and the camera at the origin.
void SetBoxPlanes(SceneCullingParameters& parameters)
{
    // A point is inside when normal * point + distance is at least 0: {1, 0, 0, 40} keeps x >= -40
    // and {-1, 0, 0, 40} keeps x <= 40.
    const Plane planes[6] = {{1, 0, 0, 40},  {-1, 0, 0, 40}, {0, 1, 0, 40},
                             {0, -1, 0, 40}, {0, 0, 1, 40},  {0, 0, -1, 40}};
    SetCullingPlanes(parameters, planes, 6);
}

// Random boxes, layers, LOD fields and flags in lists 0 to 3, with planar or spherical distances.
void FillRandomScene(CullingScene& scene, int layerCull, uint32_t seed)
{
    std::mt19937 random(seed);
    // Positions reach 20 units past the planes on both sides, so the scene holds boxes inside,
    // outside and across them.
    std::uniform_real_distribution<float> position(-60.0f, 60.0f);
    std::uniform_real_distribution<float> extent(0.1f, 4.0f);
    // Two LOD sets of four groups share this array. In the first set group 2 has mask 3, levels 0
    // and 1 active; in the second set group 0 has mask 0, so no level is active.
    scene.lodMasks = {1, 2, 3, 4, 0, 1, 6, 7};
    // Both sets point into the vector, which must not be resized from here on.
    scene.lodSets[0] = LODDataSet{scene.lodMasks.data(), nullptr, 4};
    scene.lodSets[1] = LODDataSet{scene.lodMasks.data() + 4, nullptr, 4};
    // Sizes differ widely, and the last list is empty, to cover a list without nodes.
    const size_t counts[kCullingListCount] = {2000, 2500, 300, 200, 0};
    for (int n = 0; n < kCullingListCount; ++n)
    {
        for (size_t i = 0; i < counts[n]; ++i)
        {
            SceneNode node;
            // About one node in 17 has no renderer and about one in 23 waits for removal; the node
            // filter must drop both kinds.
            node.renderer = random() % 17 == 0 ? nullptr : &CullingTestRenderer();
            node.layer = int32_t(random() % 32);
            node.removalPending = random() % 23 == 0 ? 1 : 0;
            if (random() % 3 == 0)
            {
                node.lodDataSet = uint16_t(random() % 2);
                node.lodGroup = uint16_t(random() % 4);
                // One level per node, as mask 1, 2 or 4. The node passes when this bit is also set
                // in the active mask of its group.
                node.lodMask = 1u << (random() % 3);
            }
            scene.nodes[n].push_back(node);
            scene.boxes[n].push_back(AABB(Vector3f(position(random), position(random), position(random)),
                                          Vector3f(extent(random), extent(random), extent(random))));
        }
    }
    SceneCullingParameters& parameters = scene.parameters;
    SetBoxPlanes(parameters);
    // Layers 5 and 17 are switched off, about 2 in 32 of the nodes.
    parameters.cullingMask = 0xFFFFFFFFu & ~(1u << 5) & ~(1u << 17);
    parameters.layerCull = layerCull;
    parameters.farPlaneNormal = Vector3f(0.0f, 0.0f, -1.0f);
    for (int layer = 0; layer < kCullingLayerCount; ++layer)
    {
        // Every fourth layer has distance 0 and so no limit; the others get 10 plus their number,
        // 11 for layer 1 and 41 for layer 31.
        parameters.layerFarCullDistances[layer] = layer % 4 == 0 ? 0.0f : 10.0f + float(layer);
    }
    // Last, because the node and box vectors have stopped growing only now.
    scene.Bind();
}

// The filters applied one node at a time.
std::vector<int32_t> CullByPlainLoop(const CullingScene& scene, int n)
{
    std::vector<int32_t> visible;
    const SceneCullingParameters& parameters = scene.parameters;
    for (size_t i = 0; i < scene.nodes[n].size(); ++i)
    {
        if (CullingNodeFilter(scene.nodes[n][i], parameters) &&
            IntersectAABBPlanes(scene.boxes[n][i], parameters.cullingPlanes, parameters.planeCount) &&
            LayerDistanceFilter(scene.nodes[n][i], scene.boxes[n][i], parameters))
        {
            visible.push_back(int32_t(i));
        }
    }
    return visible;
}

class SceneCullingTest : public testing::TestWithParam<uint32_t>
{
protected:
    void SetUp() override { CreateJobQueue(GetParam()); }

    void TearDown() override
    {
        DestroyJobQueue();
        SetIUmbra(m_PreviousUmbra);
    }

    // Captured at construction, before a test can replace the module, and put back by TearDown.
    IUmbra* m_PreviousUmbra = GetIUmbra();
};

TEST_P(SceneCullingTest, RandomSceneMatchesPlainLoopInAscendingOrder)
{
    for (int layerCull : {kLayerCullPlanar, kLayerCullSpherical})
    {
        CullingScene scene;
        // A different seed per mode, so the two runs do not share one scene.
        FillRandomScene(scene, layerCull, 1234u + uint32_t(layerCull));
        scene.Cull();
        size_t total = 0;
        for (int n = 0; n < kCullingListCount; ++n)
        {
            const std::vector<int32_t> visible = scene.Visible(n);
            EXPECT_EQ(visible, CullByPlainLoop(scene, n)) << "list " << n << " mode " << layerCull;
            // Finds the first neighbour that is not larger than the one before it, which catches
            // duplicates as well as wrong order.
            EXPECT_TRUE(std::adjacent_find(visible.begin(), visible.end(), std::greater_equal<int32_t>()) ==
                        visible.end());
            total += visible.size();
        }
        // Guards against a comparison that proves little: of the 5000 nodes, neither nearly none
        // nor nearly all may survive.
        EXPECT_GT(total, 100u);
        EXPECT_LT(total, 4000u);
    }
}

TEST_P(SceneCullingTest, CustomCallbackRunsLastOnEveryRange)
{
    CullingScene scene;
    FillRandomScene(scene, kLayerCullNone, 99u);
    // The lambda captures nothing, so its counter has to arrive through userData. The counter is
    // atomic because ranges may run on several threads at once.
    scene.parameters.customCull = [](const SceneNode*, const AABB*, IndexList& list, void* userData)
    {
        static_cast<std::atomic<int>*>(userData)->fetch_add(1);
        list.size = std::min(list.size, 1); // keep only each range's first survivor
    };
    std::atomic<int> calls{0};
    scene.parameters.customCullUserData = &calls;
    scene.Cull();
    JobRange ranges[16];
    // Computed while the fixture's queue exists and from the same length as the dynamic list, 2500
    // nodes.
    const int expectedRanges = SplitJobRanges(ranges, 2500, 256);
    // At most one survivor per range is left; a range in which nothing survives adds none.
    EXPECT_LE(scene.output.visible[kDynamicRenderers].size, expectedRanges);
    // A lower bound, since the ranges of the other lists call the callback too.
    EXPECT_GE(calls.load(), expectedRanges);
    const std::vector<int32_t> full = CullByPlainLoop(scene, kDynamicRenderers);
    ASSERT_FALSE(full.empty());
    // The callback must see a range after the filters: had it cut the list to one node first, that
    // node could still have been dropped and this index lost.
    EXPECT_EQ(scene.Visible(kDynamicRenderers).front(), full.front());
}

TEST_P(SceneCullingTest, WithoutTheOcclusionModuleEveryListIsCulledByPlanes)
{
    SetIUmbra(nullptr);
    CullingScene scene;
    FillRandomScene(scene, kLayerCullNone, 5u);
    // The pointer just has to be non-null, so that the missing module, not missing data, is what
    // turns occlusion culling off. The bytes hold no real occlusion data.
    alignas(16) static unsigned char dataStorage[16];
    scene.parameters.occlusionData = reinterpret_cast<OcclusionData*>(dataStorage);
    scene.output.useOcclusionCulling = 1;
    scene.Cull();
    // Set to 1 by the caller and cleared by scheduling, which tells the caller that plane culling
    // produced the lists.
    EXPECT_EQ(scene.output.useOcclusionCulling, 0);
    EXPECT_EQ(scene.Visible(kStaticRenderers), CullByPlainLoop(scene, kStaticRenderers));
}

INSTANTIATE_TEST_SUITE_P(Workers, SceneCullingTest, testing::Values(0u, 2u, 3u, 7u));

TEST(SceneCullingRanges, FiveThousandNodesOnSevenWorkers)
{
    JobRange ranges[16];
    // 5000 / 16 rounds down to 312. Fifteen such ranges cover 4680 nodes and the last takes the
    // remaining 320, so no node is lost to the rounding.
    ASSERT_EQ(SplitJobRanges(ranges, 5000, 256, 7), 16);
    for (int r = 0; r < 15; ++r)
    {
        EXPECT_EQ(ranges[r].start, r * 312);
        EXPECT_EQ(ranges[r].count, 312);
    }
    EXPECT_EQ(ranges[15].count, 320);
    // Without workers there is nobody to share with, so one range covers everything.
    EXPECT_EQ(SplitJobRanges(ranges, 5000, 256, 0), 1);
}

TEST(SceneCullingFilters, NodeAndLayerDistanceCases)
{
    // In group 0 only level 0 is active, in group 1 levels 0 and 1. A node with mask 2 is
    // therefore hidden in group 0 and visible in group 1.
    const uint8_t activeMasks[2] = {1, 3};
    const LODDataSet lodSet{activeMasks, nullptr, 2};
    SceneCullingParameters parameters;
    parameters.cullingMask = ~(1u << 3);
    parameters.lodDataSets = &lodSet;
    parameters.position = Vector3f(0.0f, 0.0f, 0.0f);
    parameters.farPlaneNormal = Vector3f(0.0f, 0.0f, -1.0f);
    // Only layer 1 gets a limit; the case on layer 0 relies on its distance staying 0.
    parameters.layerFarCullDistances[1] = 10.0f;

    // Spans z 9.5 to 10.5, across the limit of 10, with its centre exactly on it.
    const AABB unitAt10(Vector3f(0.0f, 0.0f, 10.0f), Vector3f(0.5f, 0.5f, 0.5f));
    const AABB unitAt11(Vector3f(0.0f, 0.0f, 11.0f), Vector3f(0.5f, 0.5f, 0.5f));
    // Spans z 10.1 to 11.1, so both the centre and the nearest face are past 10 and the box fails
    // in both distance modes.
    const AABB unitAt10p6(Vector3f(0.0f, 0.0f, 10.6f), Vector3f(0.5f, 0.5f, 0.5f));

    struct Case
    {
        const char* name;
        SceneNode node;
        int32_t layerCull;
        AABB box;
        bool visible;
    };

    // The default arguments describe a node that may be drawn, so a case spells out only what
    // should make it fail.
    auto node = [](int32_t layer, uint16_t group, uint32_t mask, bool hasRenderer = true, uint8_t removal = 0)
    {
        SceneNode n;
        n.renderer = hasRenderer ? &CullingTestRenderer() : nullptr;
        n.layer = layer;
        n.lodGroup = group;
        n.lodMask = mask;
        n.removalPending = removal;
        return n;
    };
    const Case cases[] = {
        {"layer outside the mask", node(3, 0, 0), kLayerCullNone, unitAt10, false},
        {"static placeholder", node(0, 0, 0, false), kLayerCullNone, unitAt10, false},
        {"removal pending", node(0, 0, 0, true, 1), kLayerCullNone, unitAt10, false},
        {"LOD level 1 while only 0 is active", node(0, 0, 2), kLayerCullNone, unitAt10, false},
        {"LOD level 0 active", node(0, 0, 1), kLayerCullNone, unitAt10, true},
        {"LOD level 1 active in group 1", node(0, 1, 2), kLayerCullNone, unitAt10, true},
        {"LOD mask 0 ignores LOD", node(0, 0, 0), kLayerCullNone, unitAt10, true},
        {"layer distance 0 is unlimited", node(0, 0, 0), kLayerCullSpherical, unitAt11, true},
        {"spherical: centre exactly at the distance", node(1, 0, 0), kLayerCullSpherical, unitAt10, true},
        {"spherical: centre beyond the distance", node(1, 0, 0), kLayerCullSpherical, unitAt10p6, false},
        {"planar: box across the plane", node(1, 0, 0), kLayerCullPlanar, unitAt10, true},
        {"planar: box beyond the plane", node(1, 0, 0), kLayerCullPlanar, unitAt10p6, false},
        {"mode 0 ignores distances", node(1, 0, 0), kLayerCullNone, unitAt11, true},
    };
    for (const Case& c : cases)
    {
        // The parameters are shared by all cases; the distance mode is the one field that changes
        // between them.
        parameters.layerCull = c.layerCull;
        // Planar mode: the far plane -z + 10 keeps points with z <= 10.
        const bool visible = CullingNodeFilter(c.node, parameters) && LayerDistanceFilter(c.node, c.box, parameters);
        EXPECT_EQ(visible, c.visible) << c.name;
    }
}

TEST(SceneCullingFilters, PlaneSetCountsAndPadding)
{
    const AABB box(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    SceneCullingParameters parameters;
    // Without planes nothing can reject the box, so it counts as inside.
    SetCullingPlanes(parameters, nullptr, 0);
    EXPECT_TRUE(IntersectAABBPlaneSet(box, parameters.optimizedCullingPlanes, parameters.planeCount));

    // Five planes the box is inside of: the second group's three padding planes must not cull.
    const Plane inside[5] = {{1, 0, 0, 5}, {-1, 0, 0, 5}, {0, 1, 0, 5}, {0, -1, 0, 5}, {0, 0, 1, 5}};
    SetCullingPlanes(parameters, inside, 5);
    EXPECT_TRUE(IntersectAABBPlaneSet(box, parameters.optimizedCullingPlanes, 5));
    // Planes are stored in groups of four, so the fifth plane fills lane 0 of the second group.
    // The zeros in lanes 1 to 3 give 0 for any box, and 0 counts as inside.
    for (int lane = 1; lane < 4; ++lane)
    {
        EXPECT_EQ(parameters.optimizedCullingPlanes[1].x[lane], 0.0f);
        EXPECT_EQ(parameters.optimizedCullingPlanes[1].d[lane], 0.0f);
    }
    // Each lane of each group culls on its own, and touching counts as inside.
    for (int outsideIndex = 0; outsideIndex < 5; ++outsideIndex)
    {
        // Starts from a fresh copy each time, so exactly one plane can reject the box.
        Plane planes[5];
        std::copy(inside, inside + 5, planes);
        // The box reaches 1 unit along each axis, so its best corner gives 1 - 1.001 = -0.001,
        // just outside. At -1.0 the sum is exactly 0, touching.
        planes[outsideIndex].distance = -1.001f;
        SetCullingPlanes(parameters, planes, 5);
        EXPECT_FALSE(IntersectAABBPlaneSet(box, parameters.optimizedCullingPlanes, 5)) << outsideIndex;
        EXPECT_FALSE(IntersectAABBPlanes(box, planes, 5)) << outsideIndex;
        planes[outsideIndex].distance = -1.0f;
        SetCullingPlanes(parameters, planes, 5);
        EXPECT_TRUE(IntersectAABBPlaneSet(box, parameters.optimizedCullingPlanes, 5)) << outsideIndex;
    }
}

TEST(SceneCullingFilters, ShadowRangeAndSpotTests)
{
    ShadowCullingSetup setup;
    setup.shadowFarPlane = Plane(0, 0, -1, 20); // z <= 20
    // The near side lies at 19.5, within the limit of 20; in the next check it lies at 21.
    EXPECT_TRUE(IsInsideShadowRange(setup, AABB(Vector3f(0, 0, 20.5f), Vector3f(1, 1, 1))));
    EXPECT_FALSE(IsInsideShadowRange(setup, AABB(Vector3f(0, 0, 22), Vector3f(1, 1, 1))));
    // The remaining boxes are at z = 0, well inside the far plane, so from here the sphere
    // decides.
    setup.hasShadowFadeSphere = true;
    setup.shadowFadeCenter = Vector3f(0, 0, 0);
    setup.shadowFadeRadius = 5.0f;
    EXPECT_TRUE(IsInsideShadowRange(setup, AABB(Vector3f(4.9f, 0, 0), Vector3f(0, 0, 0))));
    // The centre is outside the radius of 5 but the nearest side is at 4.5, so the box counts as
    // inside. At centre 7 the nearest side is at 6.
    EXPECT_TRUE(IsInsideShadowRange(setup, AABB(Vector3f(5.5f, 0, 0), Vector3f(1, 1, 1))));
    EXPECT_FALSE(IsInsideShadowRange(setup, AABB(Vector3f(7, 0, 0), Vector3f(1, 1, 1))));

    // A spot light at the origin looking down +z with a 90 degree cone (cotangent 1) and range 10.
    Matrix4x4f worldToLocal;
    worldToLocal.SetIdentity();
    const Vector3f small(0.25f, 0.25f, 0.25f);
    EXPECT_TRUE(IntersectAABBSpotLight(AABB(Vector3f(0, 0, 5), small), 1.0f, 10.0f, worldToLocal));
    // With cotangent 1 the cone is 5 wide to each side at depth 5, so x = 4 is inside. The box at
    // x = 7 begins at 6.75, beyond even the 5.25 at its far side.
    EXPECT_TRUE(IntersectAABBSpotLight(AABB(Vector3f(4, 0, 5), small), 1.0f, 10.0f, worldToLocal));
    EXPECT_FALSE(IntersectAABBSpotLight(AABB(Vector3f(7, 0, 5), small), 1.0f, 10.0f, worldToLocal));
    EXPECT_FALSE(IntersectAABBSpotLight(AABB(Vector3f(0, 0, -2), small), 1.0f, 10.0f, worldToLocal));
    // The box starts at depth 10.75, past the range of 10, although it sits on the axis.
    EXPECT_FALSE(IntersectAABBSpotLight(AABB(Vector3f(0, 0, 11), small), 1.0f, 10.0f, worldToLocal));
    // Moved 20 along x: the world-to-local matrix brings boxes into the light's space.
    worldToLocal.SetTranslate(Vector3f(-20, 0, 0));
    EXPECT_TRUE(IntersectAABBSpotLight(AABB(Vector3f(20, 0, 5), small), 1.0f, 10.0f, worldToLocal));
    // In the light's space this box lies at x = -20 and depth 5, far outside the cone.
    EXPECT_FALSE(IntersectAABBSpotLight(AABB(Vector3f(0, 0, 5), small), 1.0f, 10.0f, worldToLocal));
}
} // namespace
