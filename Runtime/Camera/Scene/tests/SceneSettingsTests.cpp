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
#include "Runtime/Modules/IUmbra.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

// The test kit's records: the loaded bytes and each gate's state.
struct OcclusionData
{
    std::vector<uint8_t> bytes;
};

struct OcclusionPortalState
{
    std::vector<int> open; // -1 untouched
};

namespace
{
// A kit with a chosen object count, object-to-array map and gate list that accepts any block.
class FakeUmbra final : public IUmbra
{
public:
    OcclusionData* LoadOcclusionData(const uint8_t* bytes, size_t size) override
    {
        ++loads;
        auto* data = new OcclusionData();
        data->bytes.assign(bytes, bytes + size);
        return data;
    }

    void ReleaseOcclusionData(OcclusionData* data) override
    {
        releases += data != nullptr ? 1 : 0;
        delete data;
    }

    size_t GetOcclusionDataSize(const OcclusionData& data) const override { return data.bytes.size(); }

    const uint8_t* GetOcclusionDataBytes(const OcclusionData& data) const override { return data.bytes.data(); }

    int32_t GetObjectCount(const OcclusionData&) const override { return int32_t(objectUserIndices.size()); }

    int32_t GetObjectUserIndex(const OcclusionData&, int32_t object) const override
    {
        return objectUserIndices[size_t(object)];
    }

    int32_t GetGateCount(const OcclusionData&) const override { return int32_t(gateUserIndices.size()); }

    int32_t GetGateUserIndex(const OcclusionData&, int32_t gate) const override
    {
        return gateUserIndices[size_t(gate)];
    }

    OcclusionPortalState* CreatePortalState(const OcclusionData&) override
    {
        auto* state = new OcclusionPortalState();
        state->open.assign(gateUserIndices.size(), -1);
        lastState = state;
        return state;
    }

    void ReleasePortalState(OcclusionPortalState* state) override
    {
        if (state == lastState)
        {
            lastState = nullptr;
        }
        delete state;
    }

    void SetPortalOpen(const OcclusionData&, OcclusionPortalState& state, int32_t gate, bool open) override
    {
        state.open[size_t(gate)] = open ? 1 : 0;
    }

    std::vector<int32_t> objectUserIndices;
    std::vector<int32_t> gateUserIndices;
    OcclusionPortalState* lastState = nullptr;
    int loads = 0;
    int releases = 0;
};

// Loaded objects of a renderer class stand for test renderers through the scene-handle hook.
std::map<Object*, SceneTestRenderer*> g_StaticTestRenderers;

class SceneSettingsStatic : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetIUmbra(&kit);
        RendererSceneHooks hooks;
        hooks.setSceneHandle = [](BaseRenderer& renderer, SceneHandle handle)
        {
            static_cast<SceneTestRenderer&>(renderer).handle = handle;
        };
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
        if (settings != nullptr)
        {
            SetManagerBySlot(kSceneSettingsSlot, nullptr);
            settings.reset();
        }
        for (auto& renderer : renderers)
        {
            renderer->LeaveScene();
        }
        GetRendererScene().NotifyOcclusionDataChanged();
        GetRendererScene().BeginCameraRender();
        EXPECT_EQ(GetRendererScene().GetNodeCount(), 0u);
        g_StaticTestRenderers.clear();
        SetRendererSceneHooks(RendererSceneHooks());
        SetIUmbra(nullptr);
    }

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

    InstanceID ObjectID(size_t index) const { return objects[index]->GetInstanceID(); }

    void MakeSettings(std::vector<int32_t> rendererIDs, std::vector<int32_t> portalIDs = {})
    {
        settings = MakeObject<SceneSettings>();
        SetManagerBySlot(kSceneSettingsSlot, settings.get());
        settings->SetPVSObjectsArray(std::move(rendererIDs));
        settings->SetPVSPortalsArray(std::move(portalIDs));
        const uint8_t block[] = {1, 2, 3};
        settings->LoadOcclusionData(block, sizeof(block));
        settings->AfterLoad(0);
    }

    FakeUmbra kit;
    std::vector<std::unique_ptr<SceneTestRenderer>> renderers;
    std::vector<ObjectPtr<Object>> objects;
    ObjectPtr<SceneSettings> settings;
};

TEST_F(SceneSettingsStatic, RebuildPutsStaticObjectsAtTheirIndices)
{
    SceneTestRenderer& dynamic = AddRenderer(false);
    SceneTestRenderer& b = AddRenderer(true); // object 0
    SceneTestRenderer& a = AddRenderer(true); // object 1
    // Object 0 is array entry 2 (b), object 1 entry 0 (a), object 2 lies beyond the array and
    // object 3 names a renderer that is not loaded.
    kit.objectUserIndices = {2, 0, 5, 1};
    MakeSettings({ObjectID(1), 987654, ObjectID(0)});
    RendererScene& scene = GetRendererScene();
    EXPECT_TRUE(scene.IsRebuildNeeded());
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

    // A renderer that loads later joins as a dynamic node.
    SceneTestRenderer& late = AddRenderer(false);
    EXPECT_EQ(late.handle, 5);

    // A removed static renderer leaves a placeholder that notification never reports.
    b.LeaveScene();
    EXPECT_EQ(scene.GetNodeCount(), 6u);
    EXPECT_EQ(scene.GetNode(0).renderer, nullptr);
    const int32_t staticVisible[] = {0, 1};
    scene.NotifyVisible(staticVisible, 2, nullptr, 0);
    EXPECT_EQ(a.becameVisible, 1);
    EXPECT_EQ(b.becameVisible, 0);

    // Dropping the data makes every node dynamic again; placeholders go.
    SetManagerBySlot(kSceneSettingsSlot, nullptr);
    settings.reset();
    EXPECT_EQ(scene.GetStaticObjectCount(), 0);
    EXPECT_EQ(scene.GetNodeCount(), 3u);
    EXPECT_EQ(kit.releases, 1);
}

TEST_F(SceneSettingsStatic, SettingsWhoseDataIsNotInUseLeaveTheSceneAlone)
{
    AddRenderer(true);
    kit.objectUserIndices = {0};
    MakeSettings({ObjectID(0)});
    GetRendererScene().BeginCameraRender();
    ASSERT_EQ(GetRendererScene().GetStaticObjectCount(), 1);

    ObjectPtr<SceneSettings> other = MakeObject<SceneSettings>();
    const uint8_t block[] = {9};
    other->LoadOcclusionData(block, sizeof(block));
    other.reset();
    EXPECT_EQ(GetRendererScene().GetStaticObjectCount(), 1);
    EXPECT_FALSE(GetRendererScene().IsRebuildNeeded());
}

TEST_F(SceneSettingsStatic, PortalsGetTheirGatesAndDeactivationOpensThem)
{
    AddRenderer(true);
    kit.objectUserIndices = {0};
    // Gate 0 stands for portal entry 1, gate 1 for entry 0, gate 2 for nothing.
    kit.gateUserIndices = {2, 1, 7};
    Vorla::GameObject& closedObject = CreateGameObjectWithComponents("Closed", "OcclusionPortal", nullptr);
    Vorla::GameObject& openObject = CreateGameObjectWithComponents("Open", "OcclusionPortal", nullptr);
    auto* closed = static_cast<OcclusionPortal*>(closedObject.FindComponentOfExactClass(OcclusionPortal::kClassID));
    auto* open = static_cast<OcclusionPortal*>(openObject.FindComponentOfExactClass(OcclusionPortal::kClassID));
    ASSERT_NE(closed, nullptr);
    closed->SetOpen(false);
    EXPECT_EQ(closed->GetPortalIndex(), -1);
    MakeSettings({ObjectID(0)}, {open->GetInstanceID(), closed->GetInstanceID()});
    GetRendererScene().BeginCameraRender();

    ASSERT_NE(kit.lastState, nullptr);
    EXPECT_EQ(closed->GetPortalIndex(), 0);
    EXPECT_EQ(open->GetPortalIndex(), 1);
    EXPECT_EQ(kit.lastState->open, (std::vector<int>{0, 1, -1}));
    closedObject.SetActive(false);
    EXPECT_EQ(kit.lastState->open[0], 1) << "a deactivated portal never blocks sight";

    // A portal without a gate ignores activation changes.
    Vorla::GameObject& loose = CreateGameObjectWithComponents("Loose", "OcclusionPortal", nullptr);
    loose.SetActive(false);
    EXPECT_EQ(kit.lastState->open, (std::vector<int>{1, 1, -1}));

    const std::string reports = CaptureReports([] { GetRendererScene().SetPortalOpen(3, true); });
    EXPECT_EQ(CountOccurrences(reports, "Invalid portal index"), 1u);
    for (Vorla::GameObject* gameObject : {&closedObject, &openObject, &loose})
    {
        DestroyObjectChecked(gameObject, true);
    }
}

TEST_F(SceneSettingsStatic, RecordsKeepEveryFieldThroughEveryRead)
{
    AddRenderer(true);
    kit.objectUserIndices = {0};
    MakeSettings({ObjectID(0), 0}, {ObjectID(0)});

    TypeTree tree;
    GenerateTypeTree(*settings, "SceneSettings", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    EXPECT_NE(dump.find("m_PVSData vector"), std::string::npos) << dump;
    EXPECT_NE(dump.find("data UInt8"), std::string::npos) << dump;
    EXPECT_NE(dump.find("data PPtr<Renderer>"), std::string::npos) << dump;
    EXPECT_NE(dump.find("data PPtr<OcclusionPortal>"), std::string::npos) << dump;

    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { settings->Transfer_BinaryWrite(t); });
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    // The same record in the other byte order: 3 bytes and padding, then two and one references.
    FieldStreamWriter swapped(true);
    swapped.Put(int32_t(3));
    for (uint8_t b : {1, 2, 3, 0})
    {
        swapped.Put(b);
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
        EXPECT_EQ(read->GetOcclusionData()->bytes, (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(read->GetPVSObjectsArray(), (std::vector<int32_t>{ObjectID(0), 0}));
        EXPECT_EQ(read->GetPVSPortalsArray(), (std::vector<int32_t>{ObjectID(0)}));
        EXPECT_EQ(TransferTest::Write(0, [&](BinaryWriteTransfer& t) { read->Transfer_BinaryWrite(t); }), bytes);
    }

    // A record cut short is refused whole: the data and arrays read before stay.
    const OcclusionData* held = binary->GetOcclusionData();
    const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 4);
    const std::string reports = CaptureReports(
        [&] { TransferTest::Read<BinaryReadTransfer>(cut, 0, [&](auto& t) { binary->Transfer_BinaryRead(t); }); });
    EXPECT_NE(reports.find("is refused"), std::string::npos) << reports;
    EXPECT_EQ(binary->GetOcclusionData(), held);
    EXPECT_EQ(binary->GetPVSPortalsArray(), (std::vector<int32_t>{ObjectID(0)}));

    // An empty block loads no data: every renderer stays dynamic.
    const std::vector<uint8_t> empty = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    TransferTest::Read<BinaryReadTransfer>(empty, 0, [&](auto& t) { binary->Transfer_BinaryRead(t); });
    EXPECT_EQ(binary->GetOcclusionData(), nullptr);
    EXPECT_TRUE(binary->GetPVSObjectsArray().empty());
}

TEST(SceneSettingsNullKit, RefusesDataOnceAndHoldsNone)
{
    SetIUmbra(&GetNullUmbra());
    ObjectPtr<SceneSettings> settings = MakeObject<SceneSettings>();
    const std::vector<uint8_t> record = {2, 0, 0, 0, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::string reports = CaptureReports(
        [&] { TransferTest::Read<BinaryReadTransfer>(record, 0, [&](auto& t) { settings->Transfer_BinaryRead(t); }); });
    EXPECT_EQ(CountOccurrences(reports, "Loading deprecated Occlusion Culling is not supported. Please rebake the "
                                        "occlusion culling data."),
              1u);
    EXPECT_FALSE(settings->HasOcclusionData());
    const std::vector<uint8_t> written =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { settings->Transfer_BinaryWrite(t); });
    EXPECT_EQ(written, (std::vector<uint8_t>(12, 0))) << "no data: an empty block";
    SetIUmbra(nullptr);
}

TEST(SceneSettingsNullKit, TheOcclusionModuleInstallsItAtInitialisationOnly)
{
    ASSERT_EQ(GetIUmbra(), nullptr);
    EngineLifecycleHooks hooks{};
    ASSERT_NE(GetEngineModuleEntry(kEngineModuleOcclusion).installHooks, nullptr);
    GetEngineModuleEntry(kEngineModuleOcclusion).installHooks(hooks);
    hooks.CallList(EngineLifecycleHooks::kInitialize);
    EXPECT_EQ(GetIUmbra(), &GetNullUmbra());
    hooks.CallList(EngineLifecycleHooks::kShutdown);
    EXPECT_EQ(GetIUmbra(), nullptr);
}

TEST(OcclusionComponents, DefaultsAndRecordsRoundTrip)
{
    ObjectPtr<OcclusionArea> area = MakeObject<OcclusionArea>();
    ObjectPtr<OcclusionPortal> portal = MakeObject<OcclusionPortal>();
    ASSERT_NE(area, nullptr);
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(area->GetSize(), Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(area->IsViewVolume());
    EXPECT_TRUE(portal->GetOpen());
    EXPECT_EQ(portal->GetPortalIndex(), -1);
    area->SetSize(Vector3f(2.0f, 3.0f, 4.0f));
    area->SetCenter(Vector3f(-1.0f, 0.5f, 9.0f));
    area->SetIsViewVolume(false);
    portal->SetOpen(false);
    portal->SetCenter(Vector3f(1.0f, 2.0f, 3.0f));
    portal->SetSize(Vector3f(4.0f, 5.0f, 6.0f));

    TypeTree areaTree;
    GenerateTypeTree(*area, "OcclusionArea", areaTree, 0);
    TypeTree portalTree;
    GenerateTypeTree(*portal, "OcclusionPortal", portalTree, 0);
    const std::string portalDump = TransferTest::DumpTree(portalTree);
    EXPECT_LT(portalDump.find("m_Open bool"), portalDump.find("m_Center Vector3f")) << portalDump;
    const std::vector<uint8_t> areaBytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { area->Transfer_BinaryWrite(t); });
    const std::vector<uint8_t> portalBytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { portal->Transfer_BinaryWrite(t); });

    ObjectPtr<OcclusionArea> areaRead = MakeObject<OcclusionArea>();
    TransferTest::SafeRead(areaTree, areaBytes, 0,
                           [&](SafeReadTransfer& t) { t.TransferRoot(*areaRead, "OcclusionArea"); });
    EXPECT_EQ(areaRead->GetSize(), Vector3f(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(areaRead->GetCenter(), Vector3f(-1.0f, 0.5f, 9.0f));
    EXPECT_FALSE(areaRead->IsViewVolume());
    ObjectPtr<OcclusionPortal> portalRead = MakeObject<OcclusionPortal>();
    TransferTest::Read<BinaryReadTransfer>(portalBytes, 0, [&](auto& t) { portalRead->Transfer_BinaryRead(t); });
    EXPECT_FALSE(portalRead->GetOpen());
    EXPECT_EQ(portalRead->GetCenter(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(portalRead->GetSize(), Vector3f(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(portalRead->GetPortalIndex(), -1) << "the gate index is not stored";
}
} // namespace
