/*
 * Tests how baked occlusion data drives the renderer scene, from a small synthetic bake up to
 * module startup and shutdown. The fixture bakes a block, loads it into scene settings placed in
 * the manager slot, and lets the next BeginCameraRender rebuild the node list, so that baked
 * indices, scene handles and portal bits can be compared. The renderer scene, the hooks and the
 * occlusion interface are global state, so each test has to leave them empty for the next one. The
 * remaining tests cover serialized records and module registration.
 */
#include "Platform/OcclusionKit/VorlaOcclusion.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Scene/RendererScene.h"
#include "Runtime/Camera/Scene/SceneSettings.h"
#include "Runtime/Camera/Scene/tests/RendererSceneTestSupport.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Occlusion/UmbraModule.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace
{
// Matched as a substring of the captured reports, so the wording has to stay in step with what the
// loader prints.
constexpr const char* kRefusedWarning =
    "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.";

// One cluster holding every object, and two clusters more for the portals between them.
std::vector<uint8_t> BakeScene(const std::vector<uint32_t>& objectUserIDs, const std::vector<uint32_t>& portalUserIDs)
{
    // The user IDs are what the scene later maps to entries of the settings' arrays, while the
    // position in the input is the baked index. With IDs {2, 0}, baked object 0 carries ID 2 and
    // baked object 1 carries ID 0.
    VorlaOcclusion::BakeInput input;
    for (const uint32_t id : objectUserIDs)
    {
        input.objects.push_back(VorlaOcclusion::Object{id, {{-1, -1, -1}, {1, 1, 1}}});
    }
    // Visible objects are listed by their position in the input, not by user ID, hence the loop
    // over indices below.
    VorlaOcclusion::Cluster all{{{-10, -10, -10}, {10, 10, 10}}, {}};
    for (uint32_t i = 0; i < objectUserIDs.size(); ++i)
    {
        all.visibleObjects.push_back(i);
    }
    // The second cluster shares the face x = 10 with the first and sees no objects. It is there so
    // that a portal has two clusters, 0 and 1, to join.
    input.clusters = {all, VorlaOcclusion::Cluster{{{10, -10, -10}, {20, 10, 10}}, {}}};
    for (const uint32_t id : portalUserIDs)
    {
        input.portals.push_back(VorlaOcclusion::Portal{id, {0, 1}});
    }
    return VorlaOcclusion::Bake(input);
}

// Copies the block the settings hold, with its length taken from the installed occlusion
// interface. The settings must hold data and the interface must be set, so callers check for data
// first.
std::vector<uint8_t> HeldBytes(const SceneSettings& settings)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(settings.GetOcclusionData());
    return std::vector<uint8_t>(bytes, bytes + GetIUmbra()->GetDataSize(settings.GetOcclusionData()));
}

// Loaded objects of a renderer class stand for test renderers through the scene-handle hook.
std::map<Object*, SceneTestRenderer*> g_StaticTestRenderers;

// Gives each test an installed module, the scene hooks and helpers to fill the scene. Members are
// destroyed in reverse order after TearDown, so the module, declared first, outlives the settings,
// objects and renderers.
class OcclusionScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetIUmbra(&module);
        RendererSceneHooks hooks;
        // A rebuild moves nodes, and this hook is how a test renderer learns its new handle. The
        // expectations on handle after BeginCameraRender depend on it.
        hooks.setSceneHandle = [](BaseRenderer& renderer, SceneHandle handle)
        {
            static_cast<SceneTestRenderer&>(renderer).handle = handle;
        };
        // The lambdas capture nothing, so the mapping from loaded object to test renderer lives at
        // namespace scope. An object without an entry gives the invalid handle, just as if it had
        // no renderer in the scene.
        hooks.getSceneHandle = [](Object& object)
        {
            auto it = g_StaticTestRenderers.find(&object);
            return it != g_StaticTestRenderers.end() ? it->second->handle : kInvalidSceneHandle;
        };
        SetRendererSceneHooks(hooks);
        ASSERT_EQ(GetRendererScene().GetNodeCount(), 0u);
    }

    void TearDown() override
    {
        // The settings go first, while the module is still installed, and the slot is cleared
        // before the object dies so that it never points to a destroyed manager.
        if (settings != nullptr)
        {
            SetManagerBySlot(kSceneSettingsSlot, nullptr);
            settings.reset();
        }
        for (auto& renderer : renderers)
        {
            renderer->LeaveScene();
        }
        // Forces one more rebuild with no settings and no renderers left. The scene outlives the
        // fixture, so leftover nodes, placeholders included, would make the next SetUp fail.
        GetRendererScene().NotifyOcclusionDataChanged();
        GetRendererScene().BeginCameraRender();
        EXPECT_EQ(GetRendererScene().GetNodeCount(), 0u);
        g_StaticTestRenderers.clear();
        SetRendererSceneHooks(RendererSceneHooks());
        SetIUmbra(nullptr);
    }

    // Adds a test renderer to the scene and, with withObject, a loaded object whose instance ID
    // the baked data can refer to. Without one the renderer can only be dynamic. The returned
    // reference stays valid as the vector grows, because each renderer has its own allocation.
    SceneTestRenderer& AddRenderer(bool withObject)
    {
        renderers.push_back(std::make_unique<SceneTestRenderer>(0, float(renderers.size())));
        SceneTestRenderer& renderer = *renderers.back();
        renderer.scene = &GetRendererScene();
        renderer.handle = GetRendererScene().AddRenderer(renderer);
        if (withObject)
        {
            // A mesh renderer's stand-in: a loaded object that derives from the renderer class.
            objects.push_back(ObjectPtr<Object>(CreateObjectByClassID(23, 0, kMemBaseObject)));
            g_StaticTestRenderers[objects.back().get()] = &renderer;
        }
        return renderer;
    }

    // Counts only renderers added with an object. If the first was added without one, ObjectID(0)
    // belongs to the second.
    InstanceID ObjectID(size_t index) const { return objects[index]->GetInstanceID(); }

    // Installs settings as the active manager, fills both arrays, loads the block and finishes
    // with AfterLoad. The scene takes the data over only at the next BeginCameraRender. The ASSERT
    // inside ends this helper alone, not the calling test.
    void MakeSettings(const std::vector<uint8_t>& baked, std::vector<int32_t> rendererIDs,
                      std::vector<int32_t> portalIDs = {})
    {
        settings = MakeObject<SceneSettings>();
        SetManagerBySlot(kSceneSettingsSlot, settings.get());
        settings->SetPVSObjectsArray(std::move(rendererIDs));
        settings->SetPVSPortalsArray(std::move(portalIDs));
        settings->LoadOcclusionData(baked.data(), baked.size());
        ASSERT_TRUE(settings->HasOcclusionData());
        settings->AfterLoad(0);
    }

    // Returns the first 32 portal states, where a set bit means open. It also gives 0 when there
    // are no states, so a test should check GetPortalState separately.
    uint32_t PortalBits() const
    {
        const uint32_t* states = GetRendererScene().GetPortalState();
        return states != nullptr ? states[0] : 0u;
    }

    UmbraModule module;
    std::vector<std::unique_ptr<SceneTestRenderer>> renderers;
    std::vector<ObjectPtr<Object>> objects;
    ObjectPtr<SceneSettings> settings;
};

TEST_F(OcclusionScene, RebuildPutsBakedObjectsAtTheirIndices)
{
    SceneTestRenderer& dynamic = AddRenderer(false);
    SceneTestRenderer& b = AddRenderer(true); // object 0
    SceneTestRenderer& a = AddRenderer(true); // object 1
    // Object 0 is array entry 2 (b), object 1 entry 0 (a), object 2 lies beyond the array and
    // object 3 names a renderer that is not loaded.
    MakeSettings(BakeScene({2, 0, 5, 1}, {}), {ObjectID(1), 987654, ObjectID(0)});
    RendererScene& scene = GetRendererScene();
    EXPECT_TRUE(scene.IsRebuildNeeded());
    // The four baked objects take handles 0 to 3, with or without a renderer, which pushes the
    // dynamic renderer to handle 4 although it was added first.
    scene.BeginCameraRender();

    EXPECT_EQ(scene.GetStaticObjectCount(), 4);
    ASSERT_EQ(scene.GetNodeCount(), 5u);
    EXPECT_EQ(scene.GetNode(0).renderer, &b);
    EXPECT_EQ(scene.GetNode(1).renderer, &a);
    EXPECT_EQ(scene.GetNode(2).renderer, nullptr) << "beyond the array: a placeholder";
    EXPECT_EQ(scene.GetNode(3).renderer, nullptr) << "not loaded: a placeholder";
    EXPECT_EQ(b.handle, 0);
    EXPECT_EQ(a.handle, 1);
    EXPECT_EQ(dynamic.handle, 4);
    EXPECT_EQ(scene.GetDynamicObjectCount(), 1);
    EXPECT_EQ(scene.GetDynamicNodes()[0].renderer, &dynamic);
    for (SceneHandle h = 0; h < 4; ++h)
    {
        EXPECT_EQ(scene.GetNode(h).staticIndex, h);
    }
    EXPECT_EQ(scene.GetPortalState(), nullptr) << "no portals, no states";

    // A renderer that loads later joins as a dynamic node.
    SceneTestRenderer& late = AddRenderer(false);
    EXPECT_EQ(late.handle, 5);

    // A removed static renderer leaves a placeholder that notification never reports.
    b.LeaveScene();
    // The count stays at 6 because slot 0 is kept. Closing the gap would shift a away from baked
    // index 1, and visibility results are given as baked indices.
    EXPECT_EQ(scene.GetNodeCount(), 6u);
    EXPECT_EQ(scene.GetNode(0).renderer, nullptr);
    const int32_t staticVisible[] = {0, 1};
    scene.NotifyVisible(staticVisible, 2, nullptr, 0);
    EXPECT_EQ(a.becameVisible, 1);
    EXPECT_EQ(b.becameVisible, 0);

    // Dropping the data makes every node dynamic again; placeholders go.
    SetManagerBySlot(kSceneSettingsSlot, nullptr);
    // No camera render is needed for this. Of the six nodes, the placeholders 0, 2 and 3 go,
    // leaving a, dynamic and late.
    settings.reset();
    EXPECT_EQ(scene.GetStaticObjectCount(), 0);
    EXPECT_EQ(scene.GetNodeCount(), 3u);
}

TEST_F(OcclusionScene, SettingsWhoseDataIsNotInUseLeaveTheSceneAlone)
{
    AddRenderer(true);
    MakeSettings(BakeScene({0}, {}), {ObjectID(0)});
    GetRendererScene().BeginCameraRender();
    ASSERT_EQ(GetRendererScene().GetStaticObjectCount(), 1);

    ObjectPtr<SceneSettings> other = MakeObject<SceneSettings>();
    // Two objects against the active block's one, so a count taken from the wrong settings would
    // show. These settings never enter the manager slot.
    const std::vector<uint8_t> block = BakeScene({0, 1}, {});
    other->LoadOcclusionData(block.data(), block.size());
    other.reset();
    EXPECT_EQ(GetRendererScene().GetStaticObjectCount(), 1);
    // An unchanged count alone could hide a rebuild waiting for the next render, so the flag is
    // checked too.
    EXPECT_FALSE(GetRendererScene().IsRebuildNeeded());
}

TEST_F(OcclusionScene, PortalsGetTheirIndicesAndDeactivationOpensThem)
{
    AddRenderer(true);
    Vorla::GameObject& closedObject = CreateGameObjectWithComponents("Closed", "OcclusionPortal", nullptr);
    Vorla::GameObject& openObject = CreateGameObjectWithComponents("Open", "OcclusionPortal", nullptr);
    auto* closed = static_cast<OcclusionPortal*>(closedObject.FindComponentOfExactClass(OcclusionPortal::kClassID));
    auto* open = static_cast<OcclusionPortal*>(openObject.FindComponentOfExactClass(OcclusionPortal::kClassID));
    ASSERT_NE(closed, nullptr);
    // Set while the portal has no index yet. The component keeps the closed state, and the rebuild
    // carries it into the bits.
    closed->SetOpen(false);
    EXPECT_EQ(closed->GetPortalIndex(), -1);
    // Portal 0 stands for portal entry 1, portal 1 for entry 0, portal 2 for nothing (it stays open).
    MakeSettings(BakeScene({0}, {2, 1, 7}), {ObjectID(0)}, {open->GetInstanceID(), closed->GetInstanceID()});
    // Portal user IDs count from one, unlike object IDs: ID 2 gives entry 1, the closed portal,
    // and ID 1 gives entry 0. ID 7 lies past the two entries.
    GetRendererScene().BeginCameraRender();

    ASSERT_NE(GetRendererScene().GetPortalState(), nullptr);
    EXPECT_EQ(closed->GetPortalIndex(), 0);
    EXPECT_EQ(open->GetPortalIndex(), 1);
    // Only bit 0 is cleared, giving 0xFFFFFFFE. Bits beyond the three portals read as open as
    // well.
    EXPECT_EQ(PortalBits(), ~1u);
    closedObject.SetActive(false);
    EXPECT_EQ(PortalBits(), ~0u) << "a deactivated portal never blocks sight";

    // A portal without an index ignores activation changes.
    Vorla::GameObject& loose = CreateGameObjectWithComponents("Loose", "OcclusionPortal", nullptr);
    loose.SetActive(false);
    EXPECT_EQ(PortalBits(), ~0u);

    // With portals 0 to 2, index 3 is the first invalid one. Its bit would still fit in the first
    // word, so this shows that the limit is the portal count and not the storage size.
    const std::string reports = CaptureReports([] { GetRendererScene().SetPortalOpen(3, false); });
    EXPECT_EQ(CountOccurrences(reports, "Invalid portal index"), 1u);
    EXPECT_EQ(PortalBits(), ~0u);
    for (Vorla::GameObject* gameObject : {&closedObject, &openObject, &loose})
    {
        DestroyObjectChecked(gameObject, true);
    }
}

TEST_F(OcclusionScene, RecordsKeepEveryFieldThroughEveryRead)
{
    AddRenderer(true);
    const std::vector<uint8_t> baked = BakeScene({0}, {});
    // The zero entry is a null reference and the portal array names a renderer's object. That is
    // fine here, since no camera render resolves the arrays while these settings are active.
    MakeSettings(baked, {ObjectID(0), 0}, {ObjectID(0)});
    EXPECT_EQ(HeldBytes(*settings), baked);

    TypeTree tree;
    GenerateTypeTree(*settings, "SceneSettings", tree, 0);
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { settings->Transfer_BinaryWrite(t); });
    // Walking the record by its type tree must use up exactly the bytes written, or the tree and
    // the binary layout disagree.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    // The same record in the other byte order: the baked block and padding, then two and one
    // references.
    FieldStreamWriter swapped(true);
    // The block is added byte by byte, so its contents keep their order and only the integers
    // around it are swapped. Each reference is a 32-bit ID followed by a 64-bit zero, 12 bytes in
    // all.
    swapped.Put(int32_t(baked.size()));
    for (uint8_t b : baked)
    {
        swapped.Put(b);
    }
    for (size_t pad = baked.size(); pad % 4 != 0; ++pad)
    {
        swapped.Put(uint8_t(0));
    }
    swapped.Put(int32_t(2));
    for (int32_t id : {ObjectID(0), 0})
    {
        swapped.Put(id);
        swapped.Put(int64_t(0));
    }
    swapped.Put(int32_t(1));
    swapped.Put(ObjectID(0));
    swapped.Put(int64_t(0));

    ObjectPtr<SceneSettings> binary = MakeObject<SceneSettings>();
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary->Transfer_BinaryRead(t); });
    ObjectPtr<SceneSettings> swappedRead = MakeObject<SceneSettings>();
    TransferTest::Read<SwappedReadTransfer>(swapped.bytes, kSwapEndianess,
                                            [&](auto& t) { swappedRead->Transfer_SwappedRead(t); });
    ObjectPtr<SceneSettings> checked = MakeObject<SceneSettings>();
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { checked->Transfer_SafeRead(t); });
    for (SceneSettings* read : {binary.get(), swappedRead.get(), checked.get()})
    {
        ASSERT_NE(read->GetOcclusionData(), nullptr);
        EXPECT_EQ(HeldBytes(*read), baked);
        EXPECT_EQ(read->GetPVSObjectsArray(), (std::vector<int32_t>{ObjectID(0), 0}));
        EXPECT_EQ(read->GetPVSPortalsArray(), (std::vector<int32_t>{ObjectID(0)}));
        // Writing each copy back must give the first record again, which also catches a field that
        // was read but not kept.
        EXPECT_EQ(TransferTest::Write(0, [&](BinaryWriteTransfer& t) { read->Transfer_BinaryWrite(t); }), bytes);
    }

    // A record cut short is refused whole: the data and arrays read before stay.
    const OcclusionData* held = binary->GetOcclusionData();
    // The four bytes removed are half of the last portal reference's 64-bit part. The block and
    // the object array are still complete, so a reader that stored fields as it went would already
    // have replaced them.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 4);
    const std::string reports = CaptureReports(
        [&] { TransferTest::Read<BinaryReadTransfer>(cut, 0, [&](auto& t) { binary->Transfer_BinaryRead(t); }); });
    EXPECT_NE(reports.find("is refused"), std::string::npos) << reports;
    // The pointer is compared, not the contents, so loading an equal copy would fail too.
    EXPECT_EQ(binary->GetOcclusionData(), held);
    EXPECT_EQ(binary->GetPVSPortalsArray(), (std::vector<int32_t>{ObjectID(0)}));

    // An empty block loads no data: every renderer stays dynamic.
    const std::vector<uint8_t> empty = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    TransferTest::Read<BinaryReadTransfer>(empty, 0, [&](auto& t) { binary->Transfer_BinaryRead(t); });
    EXPECT_EQ(binary->GetOcclusionData(), nullptr);
    EXPECT_TRUE(binary->GetPVSObjectsArray().empty());
}

TEST(OcclusionSceneSettings, ForeignBytesAreRefusedOnceAndNothingIsHeld)
{
    UmbraModule module;
    SetIUmbra(&module);
    ObjectPtr<SceneSettings> settings = MakeObject<SceneSettings>();
    // Size 2, the bytes 7 and 7, two bytes of padding, then two empty arrays. The record itself is
    // well formed, so only the block's contents can cause the refusal.
    const std::vector<uint8_t> record = {2, 0, 0, 0, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::string reports = CaptureReports(
        [&] { TransferTest::Read<BinaryReadTransfer>(record, 0, [&](auto& t) { settings->Transfer_BinaryRead(t); }); });
    // EXPECT is used throughout, so a failure still reaches the last line. Returning early would
    // leave the global interface pointing at the local module.
    EXPECT_EQ(CountOccurrences(reports, kRefusedWarning), 1u);
    EXPECT_FALSE(settings->HasOcclusionData());
    const std::vector<uint8_t> written =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { settings->Transfer_BinaryWrite(t); });
    EXPECT_EQ(written, (std::vector<uint8_t>(12, 0))) << "no data: an empty block";
    SetIUmbra(nullptr);
}

TEST(OcclusionModuleLife, CreatedAtInitialisationAndGoneAtShutdown)
{
    // Holds only if the tests before this one put the interface back to null.
    ASSERT_EQ(GetIUmbra(), nullptr);
    const EngineModuleEntry& entry = GetEngineModuleEntry(kEngineModuleOcclusion);
    ASSERT_EQ(entry.installHooks, &UmbraModule::RegisterHooks);
    EXPECT_EQ(entry.registerClasses, &UmbraModule::RegisterClasses);
    EngineLifecycleHooks hooks{};
    entry.installHooks(hooks);
    // The lists lie one after another in a flat array, so this picks the first slot of the given
    // list.
    const auto slot = [&](int list)
    {
        return hooks.slots[list * EngineLifecycleHooks::kSlotsPerList];
    };
    EXPECT_EQ(slot(EngineLifecycleHooks::kInitialize), &UmbraModule::Create);
    EXPECT_NE(slot(EngineLifecycleHooks::kPostInitialize), nullptr);
    EXPECT_EQ(slot(EngineLifecycleHooks::kShutdown), &UmbraModule::Destroy);
    hooks.CallList(EngineLifecycleHooks::kInitialize);
    // The cast gives null for a null interface as well as for another type, so one check covers
    // both.
    EXPECT_NE(dynamic_cast<UmbraModule*>(GetIUmbra()), nullptr);
    // Shutdown must run here, as it removes the module that Initialize created and leaves the
    // interface null for later tests.
    hooks.CallList(EngineLifecycleHooks::kShutdown);
    EXPECT_EQ(GetIUmbra(), nullptr);
}
} // namespace
