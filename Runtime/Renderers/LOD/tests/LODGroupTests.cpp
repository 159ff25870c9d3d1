/*
 * Checks level-of-detail selection from a group's level list to the fade a renderer is drawn with.
 * Tests of the selection fill a local manager from a group, run a camera over it and read back one
 * mask and one fade per entry. Tests of registration go through the global manager instead and
 * follow the group's index and level mask into the renderers' scene nodes. The global manager
 * outlives a single test, so those tests compare entry counts with the count taken at their start.
 * Renderers must be flushed into the scene before their nodes can be read.
 */
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Renderers/Mesh/tests/MeshTestSupport.h"
#include "Runtime/Renderers/tests/RendererTestSupport.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
// The defaults let a braced level stop early: {0.25f, kLODFadePercentage} leaves the width at 0,
// and {0.5f} alone has no fade.
struct Level
{
    float height;
    int32_t fadeMode = kLODFadeNone;
    float width = 0.0f;
};

// Replaces the whole level list, so renderers added to the old levels go with it. Only the group
// changes: an entry already in a manager keeps its old distances until UpdateLODGroupParameters
// refills it.
void SetLevels(LODGroup& group, std::initializer_list<Level> levels)
{
    group.GetLODs().clear();
    for (const Level& level : levels)
    {
        LOD& lod = group.GetLODs().emplace_back();
        lod.screenRelativeHeight = level.height;
        lod.fadeMode = level.fadeMode;
        lod.fadeTransitionWidth = level.width;
    }
}

// The level must already exist. This only extends the group's own list by instance id; the
// renderer is linked when the group next registers or syncs. Adding one renderer to levels 0 and 1
// gives it the mask 1 | 2 = 3.
void AddRenderer(LODGroup& group, int32_t level, const Renderer& renderer)
{
    group.GetLODs()[size_t(level)].renderers.push_back(LODRenderer{PPtr<Renderer>(renderer.GetInstanceID())});
}

// Field of view 90 degrees gives a projection factor of exactly 2.
LODParameters Perspective(float distance)
{
    LODParameters parameters;
    parameters.fieldOfView = 90.0f;
    parameters.cameraPosition = Vector3f(0, 0, distance);
    return parameters;
}

// The scaled distance comes out as twice the size, so size 1 sits exactly on a level distance of
// 2, and size 5 on a distance of 10.
LODParameters Orthographic(float size)
{
    LODParameters parameters;
    parameters.isOrthographic = true;
    parameters.orthoSize = size;
    return parameters;
}
} // namespace

// Members are destroyed in reverse order, so the objects go before the scene that holds their
// nodes. Keep the scene declared first.
class LODGroupTest : public testing::Test
{
public:
    LODGroup& MakeGroup(bool active = false)
    {
        return static_cast<LODGroup&>(objects.Add(objects.Make(active), LODGroup::kClassID));
    }

    // Valid only for a renderer that is already in the scene. The checked at() throws on a handle
    // outside the node list, and a negative handle becomes a huge index, so a forgotten flush
    // fails the test instead of reading a stray node.
    const RendererNodeState& NodeOf(const Renderer& renderer)
    {
        return scene.nodes.at(size_t(renderer.GetSceneHandle())).state;
    }

    RendererTestScene scene;
    RendererTestObjects objects;
};

TEST_F(LODGroupTest, ResetMakesThreeLevelsOfSizeOne)
{
    LODGroup& group = MakeGroup();
    ASSERT_EQ(group.GetLODCount(), 3);
    EXPECT_FLOAT_EQ(group.GetLOD(0).screenRelativeHeight, 0.6f);
    EXPECT_FLOAT_EQ(group.GetLOD(1).screenRelativeHeight, 0.3f);
    EXPECT_FLOAT_EQ(group.GetLOD(2).screenRelativeHeight, 0.1f);
    EXPECT_EQ(group.GetSize(), 1.0f);
    EXPECT_EQ(group.GetLODGroupIndex(), -1);

    // Resizing the list directly goes past the limit; CheckConsistency is what cuts 11 levels back
    // to kMaximumLODLevels.
    group.GetLODs().resize(11);
    group.CheckConsistency();
    EXPECT_EQ(group.GetLODCount(), 8);
}

// Heights 0.5, 0.25 and 0.1 of a group of size 1: distances 2, 4 and 10 in scaled units.
TEST_F(LODGroupTest, SelectionPicksTheFirstLevelNearerThanItsDistance)
{
    // The expected mask has bit i set for level i, so 1, 2 and 4 are the three levels and 0 means
    // that nothing is drawn.
    struct Case
    {
        const char* name;
        LODParameters parameters;
        float bias;
        int32_t maximumLevel;
        int32_t fadeMode;
        uint8_t mask;
    };

    // A level is chosen while the scaled distance is strictly below its own. Perspective(1.0f)
    // scales to 2, which is no longer below 2, so level 1 is shown and the mask is 2. Bias 2
    // halves the scaled distance: 2 * 2 / 2 = 2 gives the same result. A maximum level of 2 skips
    // the finer levels even close up, and 3 leaves no level to choose. The cross-fade cases scale
    // to 3.9, just short of 4, where a band of any width could add the next level's bit; width 0
    // must not.
    const Case cases[] = {
        {"above the first height", Perspective(0.5f), 1, 0, kLODFadeNone, 1},
        {"on the first boundary", Perspective(1.0f), 1, 0, kLODFadeNone, 2},
        {"third level", Perspective(3.0f), 1, 0, kLODFadeNone, 4},
        {"on the last boundary", Perspective(5.0f), 1, 0, kLODFadeNone, 0},
        {"beyond the maximum distance", Perspective(6.0f), 1, 0, kLODFadeNone, 0},
        {"bias 2 at twice the distance", Perspective(2.0f), 2, 0, kLODFadeNone, 2},
        {"maximum level 2", Perspective(0.5f), 1, 2, kLODFadeNone, 4},
        {"maximum level 3", Perspective(0.5f), 1, 3, kLODFadeNone, 0},
        {"cross-fade of width 0", Perspective(1.95f), 1, 0, kLODFadeCrossFade, 2},
        {"orthographic above the first height", Orthographic(0.5f), 1, 0, kLODFadeNone, 1},
        {"orthographic on the first boundary", Orthographic(1.0f), 1, 0, kLODFadeNone, 2},
        {"orthographic past the last level", Orthographic(5.0f), 1, 0, kLODFadeNone, 0},
        {"orthographic bias 2", Orthographic(2.0f), 2, 0, kLODFadeNone, 2},
        {"orthographic maximum level 2", Orthographic(0.5f), 1, 2, kLODFadeNone, 4},
        {"orthographic maximum level 3", Orthographic(0.5f), 1, 3, kLODFadeNone, 0},
        {"orthographic cross-fade of width 0", Orthographic(1.95f), 1, 0, kLODFadeCrossFade, 2},
    };
    LODGroup& group = MakeGroup();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetLevels(group, {{0.5f, c.fadeMode}, {0.25f, c.fadeMode}, {0.1f, c.fadeMode}});
        // A new manager for each case keeps the bias and maximum level from carrying over and
        // makes the added entry's index 1, right after the reserved one.
        LODGroupManager manager(kMemRenderer);
        manager.SetLODBias(c.bias);
        manager.SetMaximumLODLevel(c.maximumLevel);
        ASSERT_EQ(manager.AddLODGroup(group, Vector3f(0, 0, 0), 1.0f), 1);
        // The filler values differ from the expected results, so an element that the selection
        // fails to write shows up, including a mask that should become 0.
        uint8_t masks[2] = {0xAA, 0xAA};
        float fades[2] = {7, 7};
        manager.CalculateLODMasks(c.parameters, masks, fades);
        EXPECT_EQ(masks[0], 0xAA); // entry 0 is never evaluated
        // Unlike its mask, the fade of entry 0 is written, and it is written as 0.
        EXPECT_EQ(fades[0], 0.0f);
        EXPECT_EQ(masks[1], c.mask);
        EXPECT_EQ(fades[1], 0.0f);
    }
}

TEST_F(LODGroupTest, EntryHoldsDistancesAndFadeWidths)
{
    LODGroup& group = MakeGroup();
    // Ten levels before the consistency check: the entry takes eight.
    group.GetLODs().resize(10);
    for (size_t i = 0; i < 10; ++i)
    {
        // With a world size of 2 the distance of level i is 2 / (0.5 / (i + 1)) = 4 * (i + 1): 4,
        // 8, 12 and so on. The eighth level ends at 32, and the tenth would have ended at 40.
        group.GetLODs()[i].screenRelativeHeight = 0.5f / float(i + 1);
    }
    group.GetLODs()[0].fadeMode = kLODFadeCrossFade;
    // Half of the way from height 0.5 up to 1 is 0.75. The band therefore starts at distance 2 /
    // 0.75 = 2.667 and ends at 4, which makes it about 1.333 wide.
    group.GetLODs()[0].fadeTransitionWidth = 0.5f;
    group.GetLODs()[1].fadeMode = kLODFadePercentage;
    group.GetLODs()[2].fadeMode = kLODFadeCrossFade;
    LODGroupManager manager(kMemRenderer);
    const int32_t index = manager.AddLODGroup(group, Vector3f(1, 2, 3), 2.0f);
    const LODDataEntry& entry = manager.GetEntry(index);
    EXPECT_EQ(entry.lodCount, 8);
    EXPECT_EQ(entry.owner, &group);
    EXPECT_EQ(entry.worldReferencePoint, Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(entry.distances[0], 4.0f);
    EXPECT_FLOAT_EQ(entry.distances[7], 32.0f);
    // The cut-off comes from the last level that was kept, not from the two dropped ones.
    EXPECT_FLOAT_EQ(entry.maxDistanceSqr, 32.0f * 32.0f);
    // LOD 0 measures its band against a screen height of 1: 4 - 2 / 0.75.
    EXPECT_FLOAT_EQ(entry.fadeWidths[0], 4.0f - 2.0f / 0.75f);
    // The -1 only marks a percentage fade. It is not a width and must not be used as a distance.
    EXPECT_EQ(entry.fadeWidths[1], -1.0f);
    EXPECT_EQ(entry.fadeWidths[2], 0.0f); // cross-fade of width 0
    EXPECT_EQ(entry.fadeWidths[3], 0.0f);
}

TEST_F(LODGroupTest, CrossFadeAndPercentageFadesReachTheRenderers)
{
    LODGroup& group = MakeGroup();
    // Distances 2 and 4; LOD 0 cross-fades over its last 2 - 1 / 0.75 units, LOD 1 fades by
    // percentage, LOD 2 (height 1, distance 1 = world size) fades by percentage too.
    SetLevels(group, {{0.5f, kLODFadeCrossFade, 0.5f}, {0.25f, kLODFadePercentage}});
    LODGroupManager manager(kMemRenderer);
    manager.AddLODGroup(group, Vector3f(0, 0, 0), 1.0f);
    uint8_t masks[2] = {0xFF, 0};
    float fades[2];

    const float band = 2.0f - 1.0f / 0.75f;
    // The band is 0.667 wide, so the camera's scaled distance is 2 - 0.167 = 1.833. A quarter of
    // the band is left before LOD 0 ends, which gives a fade of 0.25 and sets the bits of both
    // levels, 1 | 2 = 3.
    manager.CalculateLODMasks(Perspective(0.5f * (2.0f - band / 4.0f)), masks, fades);
    EXPECT_EQ(masks[1], 3);
    EXPECT_NEAR(fades[1], 0.25f, 1e-5f);
    EXPECT_NEAR(CalculateLODFade(1, 1, masks, fades), 0.25f, 1e-5f); // the detailed level fades out
    EXPECT_NEAR(CalculateLODFade(1, 2, masks, fades), 0.75f, 1e-5f); // the other fades in
    EXPECT_EQ(CalculateLODFade(1, 3, masks, fades), 0.0f);           // in both levels: no fade

    manager.CalculateLODMasks(Perspective(1.5f), masks, fades); // s = 3, halfway from 2 to 4
    EXPECT_EQ(masks[1], 2);
    EXPECT_FLOAT_EQ(fades[1], 0.5f);
    // The sign tells a percentage fade from a cross-fade. The size is 0.499 because exactly 0.5 is
    // never handed out.
    EXPECT_FLOAT_EQ(CalculateLODFade(1, 2, masks, fades), -0.499f);

    // Equal distances (LOD 0 at height 1 starts where the world size is): no division by zero.
    SetLevels(group, {{1.0f, kLODFadePercentage}});
    // The entry holds copies of the distances, so the new levels count only after this refill.
    // Size 1 over height 1 puts the end of LOD 0 at distance 1, the same place where its fade
    // starts.
    manager.UpdateLODGroupParameters(1, group, Vector3f(0, 0, 0), 1.0f);
    manager.CalculateLODMasks(Perspective(0.25f), masks, fades);
    EXPECT_EQ(masks[1], 1);
    EXPECT_EQ(fades[1], 0.0f);
    // A height of 0 (an infinite distance) fades by 0, not by a value that is not a number.
    SetLevels(group, {{0.0f, kLODFadePercentage}});
    // The world size is 0 as well, so a plain size / height would be 0 / 0 here. Only the fade is
    // checked, not the mask.
    manager.UpdateLODGroupParameters(1, group, Vector3f(0, 0, 0), 0.0f);
    manager.CalculateLODMasks(Orthographic(1.0f), masks, fades);
    EXPECT_EQ(fades[1], 0.0f);
}

TEST_F(LODGroupTest, RendererFadeFollowsTheGroupsMaskAndFade)
{
    struct Case
    {
        uint8_t mask;
        float fade;
        uint32_t rendererMask;
        float expected;
    };

    // One bit in the group's mask means a percentage fade and a negative result; two bits mean a
    // cross-fade and a positive one. In a cross-fade the more detailed level gets the fade and the
    // other gets the rest: mask 6 with 0.25 gives 0.25 to level 1 and 0.75 to level 2. A renderer
    // outside the single shown level also gets the rest, 1 - 0.3 = 0.7, negated.
    const Case cases[] = {
        {1, 0.5f, 1, -0.499f},                         // percentage fade exactly halfway
        {1, 0.9995f, 1, -0.999f},                      // above 0.999
        {3, 0.5f, 1, 0.499f},                          // cross-fade halfway, detailed level
        {3, 0.5f, 2, 0.499f},                          // and the other one
        {3, 0.9995f, 1, 0.999f},  {3, 0.3f, 3, 0.0f},  // in both levels
        {6, 0.25f, 2, 0.25f},                          // cross-fade of LODs 1 and 2
        {6, 0.25f, 4, 0.75f},     {2, 0.3f, 1, -0.7f}, // not in the shown level
        {2, 0.3f, 0, 0.0f},                            // in no group
        {0xFF, 0.0f, 1, 0.0f},                         // the reserved entry's byte
        {4, -0.2f, 4, 0.0f},                           // negative values clamp to 0
    };
    for (const Case& c : cases)
    {
        const uint8_t masks[2] = {0, c.mask};
        const float fades[2] = {0, c.fade};
        // The mask is cast for the message because a uint8_t would be streamed as a character.
        EXPECT_FLOAT_EQ(CalculateLODFade(1, c.rendererMask, masks, fades), c.expected)
            << int(c.mask) << " " << c.fade << " " << c.rendererMask;
    }
}

TEST_F(LODGroupTest, RegistrationLinksRenderersAndWritesTheirNodes)
{
    LODGroupManager& manager = *GetLODGroupManager();
    const size_t entriesBefore = manager.GetEntryCount();
    LODGroup& group = MakeGroup(true);
    MeshRenderer& both = objects.MakeMeshRenderer();
    MeshRenderer& last = objects.MakeMeshRenderer();
    // Flushing first gives both renderers a scene node, so the registration below has somewhere to
    // write the group index and mask.
    Renderer::FlushPendingRenderers();
    AddRenderer(group, 0, both);
    AddRenderer(group, 1, both);
    AddRenderer(group, 2, last);
    group.GetLODs()[2].renderers.push_back(LODRenderer{PPtr<Renderer>(0)}); // missing: skipped
    group.AfterLoad(0);

    const int32_t index = group.GetLODGroupIndex();
    // Entries are appended, so the new index equals the old entry count.
    EXPECT_EQ(size_t(index), entriesBefore);
    EXPECT_EQ(manager.GetEntryCount(), entriesBefore + 1);
    EXPECT_EQ(both.GetLODGroup(), &group);
    // The renderer listed in two levels is registered once, with both bits in its mask, and the
    // null reference adds nothing.
    EXPECT_EQ(group.GetRegisteredRenderers().size(), 2u);
    EXPECT_EQ(NodeOf(both).lodGroup, index);
    EXPECT_EQ(NodeOf(both).lodMask, 3u);
    EXPECT_EQ(NodeOf(last).lodMask, 4u);

    // A renderer joining the scene later carries the group's fields.
    MeshRenderer& late = objects.MakeMeshRenderer(false);
    AddRenderer(group, 1, late);
    // The list was changed after registration, so the group has to sync before the new renderer is
    // linked. It is still inactive at this point and gets its node only after the activation and
    // flush below.
    group.SyncWithManager();
    late.GetGameObjectPtr()->Activate();
    Renderer::FlushPendingRenderers();
    EXPECT_EQ(NodeOf(late).lodGroup, group.GetLODGroupIndex());
    EXPECT_EQ(NodeOf(late).lodMask, 2u);

    // A renderer deleted first leaves the group's list.
    objects.Destroy(*late.GetGameObjectPtr());
    EXPECT_EQ(group.GetRegisteredRenderers().size(), 2u);

    // Deactivation undoes the whole registration: the entry goes, the renderers lose their link,
    // and their nodes return to group 0 with mask 0, which stands for no group.
    group.HandleDeactivation(Vorla::kPlainDeactivation);
    EXPECT_EQ(group.GetLODGroupIndex(), -1);
    EXPECT_EQ(manager.GetEntryCount(), entriesBefore);
    EXPECT_EQ(both.GetLODGroup(), nullptr);
    EXPECT_EQ(NodeOf(both).lodMask, 0u);
    EXPECT_EQ(NodeOf(both).lodGroup, 0);
}

TEST_F(LODGroupTest, SecondGroupOfARendererWarnsAndLeavesItAlone)
{
    MeshRenderer& renderer = objects.MakeMeshRenderer();
    renderer.GetGameObjectPtr()->SetName("Rock");
    LODGroup& first = MakeGroup(true);
    first.GetGameObjectPtr()->SetName("Near");
    LODGroup& second = MakeGroup(true);
    second.GetGameObjectPtr()->SetName("Far");
    AddRenderer(first, 0, renderer);
    AddRenderer(second, 1, renderer);
    first.RegisterWithManager();
    // Only the second registration is captured, since that is where the conflict arises. The
    // message names the group being registered before the one that already has the renderer.
    const std::string reports = CaptureReports([&] { second.RegisterWithManager(); });
    EXPECT_NE(reports.find("Renderer 'Rock' is registered with more than one LODGroup ('Far' and 'Near')."),
              std::string::npos)
        << reports;
    EXPECT_EQ(renderer.GetLODGroup(), &first);
    // The refused renderer must not stay in this list, or unregistering the second group could
    // touch a renderer that belongs to the first.
    EXPECT_TRUE(second.GetRegisteredRenderers().empty());
    first.UnregisterFromManager();
    second.UnregisterFromManager();
}

TEST_F(LODGroupTest, RemovingAMiddleGroupMovesTheLastIntoItsPlace)
{
    LODGroupManager& manager = *GetLODGroupManager();
    LODGroup* groups[3];
    MeshRenderer* renderers[3];
    for (int i = 0; i < 3; ++i)
    {
        groups[i] = &MakeGroup(true);
        renderers[i] = &objects.MakeMeshRenderer();
        // Group i puts its renderer in level i, so the masks are 1, 2 and 4 and a mix-up between
        // groups would show in the nodes.
        AddRenderer(*groups[i], i, *renderers[i]);
    }
    Renderer::FlushPendingRenderers();
    for (LODGroup* group : groups)
    {
        group->RegisterWithManager();
    }
    // Read before the group is unregistered, because its index is then reset.
    const int32_t middle = groups[1]->GetLODGroupIndex();
    groups[1]->UnregisterFromManager();
    EXPECT_EQ(groups[2]->GetLODGroupIndex(), middle);
    EXPECT_EQ(manager.GetEntry(middle).owner, groups[2]);
    // Moving the entry is not enough: the moved group's renderers hold the old index in their
    // nodes and have to be given the new one. Their level mask stays the same.
    EXPECT_EQ(NodeOf(*renderers[2]).lodGroup, middle);
    EXPECT_EQ(NodeOf(*renderers[2]).lodMask, 4u);
    EXPECT_EQ(NodeOf(*renderers[1]).lodMask, 0u);
    groups[0]->UnregisterFromManager();
    groups[2]->UnregisterFromManager();
}

TEST_F(LODGroupTest, GroupDeletedWhileRegisteredLeavesTheManager)
{
    LODGroupManager& manager = *GetLODGroupManager();
    const size_t entriesBefore = manager.GetEntryCount();
    // Inactive, so deleting its game object sends no deactivation first.
    LODGroup& group = MakeGroup(false);
    MeshRenderer& renderer = objects.MakeMeshRenderer(false);
    AddRenderer(group, 0, renderer);
    // Registered by hand, since the group is inactive. Its deletion alone must then remove the
    // entry and clear the renderer's link, which would otherwise point at a destroyed group.
    group.RegisterWithManager();
    ASSERT_EQ(manager.GetEntryCount(), entriesBefore + 1);
    objects.Destroy(*group.GetGameObjectPtr());
    EXPECT_EQ(manager.GetEntryCount(), entriesBefore);
    EXPECT_EQ(renderer.GetLODGroup(), nullptr);
}

// A disabled group registers with index 0 and adds no entry, yet its renderers still get their
// level mask. Index 0 therefore means registered but disabled, while -1 means not registered.
TEST_F(LODGroupTest, DisabledGroupSharesTheReservedEntry)
{
    LODGroupManager& manager = *GetLODGroupManager();
    const size_t entriesBefore = manager.GetEntryCount();
    LODGroup& group = MakeGroup(true);
    group.SetEnabled(false);
    MeshRenderer& renderer = objects.MakeMeshRenderer();
    Renderer::FlushPendingRenderers();
    AddRenderer(group, 1, renderer);
    group.AfterLoad(0);
    EXPECT_EQ(group.GetLODGroupIndex(), 0);
    EXPECT_EQ(manager.GetEntryCount(), entriesBefore);
    EXPECT_EQ(NodeOf(renderer).lodGroup, 0);
    EXPECT_EQ(NodeOf(renderer).lodMask, 2u);
    // Index 0 belongs to no group, so unregistering must reset the group without removing an
    // entry. RemoveLODGroup accepts only indices from 1.
    group.UnregisterFromManager();
    EXPECT_EQ(group.GetLODGroupIndex(), -1);
    EXPECT_EQ(manager.GetEntryCount(), entriesBefore);
}

// Enabling or disabling a registered group registers it again: enabled it has an entry of its own and
// its renderers select by distance, disabled it shares the reserved entry.
TEST_F(LODGroupTest, EnablingARegisteredGroupGivesItAnEntryAsAFreshRegistrationDoes)
{
    LODGroupManager& manager = *GetLODGroupManager();
    const size_t entriesBefore = manager.GetEntryCount();
    LODGroup& group = MakeGroup(true);
    group.SetEnabled(false);
    MeshRenderer& renderer = objects.MakeMeshRenderer();
    Renderer::FlushPendingRenderers();
    AddRenderer(group, 1, renderer);
    group.AfterLoad(0);
    ASSERT_EQ(group.GetLODGroupIndex(), 0);

    group.SetEnabled(true);
    const int32_t index = group.GetLODGroupIndex();
    // Fatal on purpose: the index is used to read an entry just below.
    ASSERT_GE(index, 1);
    EXPECT_EQ(manager.GetEntryCount(), entriesBefore + 1);
    EXPECT_EQ(manager.GetEntry(index).owner, &group);
    EXPECT_EQ(NodeOf(renderer).lodGroup, index);
    EXPECT_EQ(NodeOf(renderer).lodMask, 2u);

    // Disabling gives up the group's own entry, but the renderer stays linked through entry 0 and
    // keeps mask 2.
    group.SetEnabled(false);
    EXPECT_EQ(group.GetLODGroupIndex(), 0);
    EXPECT_EQ(manager.GetEntryCount(), entriesBefore);
    EXPECT_EQ(NodeOf(renderer).lodGroup, 0);
    EXPECT_EQ(NodeOf(renderer).lodMask, 2u);

    // An unregistered group only keeps the flag.
    group.UnregisterFromManager();
    group.SetEnabled(true);
    EXPECT_EQ(group.GetLODGroupIndex(), -1);
    EXPECT_EQ(manager.GetEntryCount(), entriesBefore);
}

TEST_F(LODGroupTest, ScalingChangesDistancesAndMovingOnlyThePoint)
{
    LODGroupManager& manager = *GetLODGroupManager();
    LODGroup& group = MakeGroup(true);
    group.SetLocalReferencePoint(Vector3f(0, 1, 0));
    group.RegisterWithManager();
    const int32_t index = group.GetLODGroupIndex();
    Transform& transform = RendererTestObjects::TransformOf(group);
    EXPECT_FLOAT_EQ(manager.GetEntry(index).distances[0], 1.0f / 0.6f);

    // The size follows the largest absolute scale, here 3, so the first distance grows from 1 /
    // 0.6 to 3 / 0.6. The reference point keeps the sign: y = 1 * -3 = -3. The test makes no
    // update call, so the transform change itself has to reach the entry.
    transform.SetLocalScale(Vector3f(1, -3, 2));
    EXPECT_FLOAT_EQ(group.GetWorldSpaceSize(), 3.0f);
    EXPECT_FLOAT_EQ(manager.GetEntry(index).distances[0], 3.0f / 0.6f);
    EXPECT_EQ(manager.GetEntry(index).worldReferencePoint, Vector3f(0, -3, 0));

    // A move shifts the point by 5 in x and must leave the distances as they were.
    transform.SetPosition(Vector3f(5, 0, 0));
    EXPECT_EQ(manager.GetEntry(index).worldReferencePoint, Vector3f(5, -3, 0));
    EXPECT_FLOAT_EQ(manager.GetEntry(index).distances[0], 3.0f / 0.6f);
    group.UnregisterFromManager();
}

TEST_F(LODGroupTest, LocalBoundsGatherTheRenderersInTheGroupsSpace)
{
    LODGroup& group = MakeGroup(true);
    MeshRenderer& bare = objects.MakeMeshRenderer();
    AddRenderer(group, 0, bare);
    // A renderer whose box has no extent adds nothing.
    EXPECT_TRUE(group.CalculateLocalBounds().IsEmpty());

    MeshObjectPtr<Mesh> mesh = MakeMesh();
    const Vector3f corners[3] = {{0, 0, 0}, {1, 2, 0}, {0, 0, 3}};
    mesh->SetVertices(corners, 3);
    mesh->RecalculateBounds();
    MeshRenderer& renderer = objects.MakeMeshRenderer();
    renderer.SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    AddRenderer(group, 1, renderer);
    RendererTestObjects::TransformOf(group).SetPosition(Vector3f(10, 0, 0));
    RendererTestObjects::TransformOf(group).SetLocalScale(Vector3f(2, 2, 2));
    RendererTestObjects::TransformOf(renderer).SetPosition(Vector3f(12, 0, 0));
    // The mesh box spans (0, 0, 0) to (1, 2, 3), which at x = 12 is 12 to 13 in the world. In the
    // group's space that is (12 - 10) / 2 = 1 to (13 - 10) / 2 = 1.5, and y and z are halved to 1
    // and 1.5. The bare renderer is still listed; an empty box at the world origin would pull the
    // minimum x down to -5 if it counted.
    const MinMaxAABB bounds = group.CalculateLocalBounds();
    EXPECT_EQ(bounds.m_Min, Vector3f(1, 0, 0));
    EXPECT_EQ(bounds.m_Max, Vector3f(1.5f, 1, 1.5f));
}

TEST_F(LODGroupTest, RecordSurvivesEveryRead)
{
    LODGroup& source = MakeGroup();
    MeshRenderer& renderer = objects.MakeMeshRenderer(false);
    source.SetLocalReferencePoint(Vector3f(1, 2, 3));
    // A value other than the reset size of 1, so a read that loses the field cannot pass by
    // falling back to the default.
    source.SetSize(4);
    source.SetEnabled(false);
    source.GetLODs()[1].fadeMode = kLODFadeCrossFade;
    source.GetLODs()[1].fadeTransitionWidth = 0.25f;
    AddRenderer(source, 1, renderer);
    ExpectEveryReadKeeps(source, "LODGroup", objects,
                         [&](LODGroup& read)
                         {
                             EXPECT_EQ(read.GetLocalReferencePoint(), Vector3f(1, 2, 3));
                             EXPECT_EQ(read.GetSize(), 4.0f);
                             EXPECT_FALSE(read.GetEnabled());
                             // A failed ASSERT leaves only this lambda, but that is enough to keep
                             // the level and renderer lookups below within range.
                             ASSERT_EQ(read.GetLODCount(), 3);
                             EXPECT_EQ(read.GetLOD(1).fadeMode, kLODFadeCrossFade);
                             EXPECT_EQ(read.GetLOD(1).fadeTransitionWidth, 0.25f);
                             ASSERT_EQ(read.GetLOD(1).renderers.size(), 1u);
                             EXPECT_EQ(read.GetLOD(1).renderers[0].renderer.GetInstanceID(), renderer.GetInstanceID());
                         });
    TypeTree tree;
    GenerateTypeTree(source, "LODGroup", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    // These strings pin field names, types, byte sizes and flags of the record, so a change to how
    // the group is serialized shows up here even when values still survive a read.
    EXPECT_NE(dump.find("m_LocalReferencePoint Vector3f 12 0x200000"), std::string::npos) << dump;
    EXPECT_NE(dump.find("renderer PPtr<Renderer>"), std::string::npos) << dump;
    EXPECT_NE(dump.find("m_Enabled bool 1 0x4001"), std::string::npos) << dump;
}
