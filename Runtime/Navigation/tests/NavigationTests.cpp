/*
 * Exercises the navigation module from engine start to additive scene loads. The startup tests
 * check the registered classes, callbacks and player loop hooks, and that assets and hooks cope
 * with a destroyed manager. The merge tests share a fixture holding one active settings object.
 * They queue a second one as a loaded scene would, run the merge, then look at which ids still
 * resolve, which paths were recorded and how many surfaces the manager holds. The manager and the
 * callback lists are global, so a test that alters them puts them back.
 */
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"
#include "tools/databuilder/NavMeshDataBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses, TestSetup::ManagerTable);

namespace
{

// Assets that differ only in their agent radius cannot share one mesh.
NavMeshDataRecipe BakeRecipe(float walkableRadius)
{
    // The layout stays fixed so that the radius alone decides whether two assets are compatible.
    // Fixture data uses 0.5 by default, and the refusal test bakes one asset at 0.75 to get a
    // mismatch.
    NavMeshDataRecipe recipe;
    recipe.layout.tileSize = 4.0f;
    recipe.layout.squaresPerSide = 2;
    recipe.walkableRadius = walkableRadius;
    return recipe;
}

// Dereferences the manager without a check, so it may only be called while one exists. The test
// that destroys the manager asks for the pointer itself instead.
size_t LoadedSurfaceCount()
{
    return GetNavigationManager()->GetSurfaces().size();
}

// Passes 0 rather than a chosen id, and tests read the id back from the object. The scene load
// test can't use this helper because it needs a fixed id and an unregistered object.
Object* MakeObject(int32_t classID)
{
    return CreateObjectByClassID(classID, 0, kMemBaseObject);
}

// Asks by id because a pointer to a destroyed object can't be used. Tests must therefore fetch the
// id before the merge that may delete the object.
bool IsAlive(InstanceID id)
{
    return FindLoadedObject(id) != nullptr;
}

// Sets up the state an additive load meets: active settings in their manager slot and one baked
// asset. Objects made through the helpers are remembered by id and cleaned up in TearDown, whether
// or not the merge has destroyed them already.
class NavMeshMergeTest : public testing::Test
{
protected:
    // The slot has to be filled before a test merges, since the tests expect GetNavMeshSettings to
    // answer m_Active and the merged data to be recorded there.
    void SetUp() override
    {
        m_Active = static_cast<NavMeshSettings*>(MakeObject(NavMeshSettings::kClassID));
        SetManagerBySlot(kNavMeshSettingsSlot, m_Active);
        m_Data = MakeData();
    }

    void TearDown() override
    {
        // A successful merge has already deleted the added settings, so each id is looked up again
        // and skipped when nothing answers. Keeping pointers here would lead to a second delete.
        for (InstanceID id : m_Owned)
        {
            if (Object* object = FindLoadedObject(id))
            {
                DeleteObjectNow(object);
            }
        }
        // The active settings are not in m_Owned and go last. The count that follows checks that
        // no surface outlives both the assets and the settings that recorded it, so one test can't
        // leak surfaces into the next.
        DeleteObjectNow(m_Active);
        EXPECT_EQ(LoadedSurfaceCount(), 0u);
    }

    Object* MakeData(float walkableRadius = 0.5f)
    {
        Object* data = BuildNavMeshData(BakeRecipe(walkableRadius));
        m_Owned.push_back(data->GetInstanceID());
        return data;
    }

    // A scene's settings naming `data` (or none), queued among the scene's managers.
    NavMeshSettings* AddSceneSettings(LoadedObjectQueue& queue, Object* data)
    {
        auto* settings = static_cast<NavMeshSettings*>(MakeObject(NavMeshSettings::kClassID));
        // 0 stands for settings that name no data.
        settings->SetNavMeshDataID(data != nullptr ? data->GetInstanceID() : 0);
        // Queue order matters: the merge takes the first settings it finds, so the order of calls
        // to this helper decides which object is merged.
        queue.Add(settings);
        m_Owned.push_back(settings->GetInstanceID());
        return settings;
    }

    NavMeshSettings* m_Active = nullptr;
    Object* m_Data = nullptr;
    // Ids, not pointers, because the code under test deletes some of these objects itself.
    std::vector<InstanceID> m_Owned;
};
} // namespace

TEST(NavigationStartup, ClassesAndManagerAreInPlaceAfterEngineStart)
{
    EXPECT_FALSE(IsPlaceholderClass(NavMeshSettings::kClassID));
    EXPECT_NE(GetNavigationManager(), nullptr);
    EXPECT_NE(GetPlayerLoopHooks().navigationPreUpdate, nullptr);
    EXPECT_NE(GetPlayerLoopHooks().navigationPostUpdate, nullptr);
    // Compares function addresses, so the module table must hold this very function and not a
    // wrapper around it.
    EXPECT_EQ(GetEngineModuleEntry(kEngineModuleNavigation).installHooks, &RegisterNavigationModule);

    // An asset without tiles makes no mesh and says nothing.
    Object* data = MakeObject(kNavMeshDataClassID);
    // Two checks in one: the inner expectation wants the handle 0, meaning nothing was loaded, and
    // the outer one wants the captured report text to be empty.
    EXPECT_EQ(CaptureReports(
                  [&] { EXPECT_EQ(GetNavigationManager()->LoadNavMeshData(*static_cast<NavMeshData*>(data)), 0); }),
              "");
    EXPECT_EQ(GetNavigationManager()->GetNavMesh(), nullptr);
    DeleteObjectNow(data);

    // The agent follows its transform, the obstacle its transform and velocity.
    MessageHandlerTable& table = GetMessageHandlerTable();
    // 195 is the agent's class and 208 the obstacle's, which is why 208 is checked for both
    // messages.
    EXPECT_TRUE(table.HasSupport(195, kTransformChanged.messageID));
    EXPECT_TRUE(table.HasSupport(208, kTransformChanged.messageID));
    EXPECT_TRUE(table.HasSupport(208, kDidVelocityChange.messageID));
}

TEST(NavigationStartup, AssetsAndPlayerLoopHooksOutliveTheManager)
{
    NavMeshData* data = BuildNavMeshData(BakeRecipe(0.5f));
    // A surface must really be loaded first, otherwise destroying the manager with data still in
    // use would not be tested.
    ASSERT_NE(GetNavigationManager()->LoadNavMeshData(*data), 0);
    DestroyNavigationManager();
    EXPECT_EQ(GetNavigationManager(), nullptr);
    // With no manager left, the check is simply that both hooks return. They stay installed after
    // the manager is gone, so they have to cope with its absence on their own.
    GetPlayerLoopHooks().navigationPreUpdate();
    GetPlayerLoopHooks().navigationPostUpdate();
    // Deleted between the destroy and the create, so the asset's cleanup runs while there is no
    // manager to unload from.
    DeleteObjectNow(data);
    // Later tests use the global manager, so it has to be rebuilt here. The new one must start
    // empty and not inherit the surface loaded above.
    CreateNavigationManager();
    ASSERT_NE(GetNavigationManager(), nullptr);
    EXPECT_TRUE(GetNavigationManager()->GetSurfaces().empty());
}

TEST(NavigationStartup, ModuleHooksGoIntoTheirListsAndAFullListStaysAsItWas)
{
    EngineLifecycleHooks hooks{};
    RegisterNavigationModule(hooks);
    constexpr int kSlots = EngineLifecycleHooks::kSlotsPerList;
    // The lists lie one after another in a single array, so list n starts at index n * kSlots.
    // Starting from zeroed hooks, a registration lands in the first slot of its list.
    EXPECT_EQ(hooks.slots[EngineLifecycleHooks::kInitialize * kSlots], &InstallNavMeshSceneCallback);
    EXPECT_NE(hooks.slots[EngineLifecycleHooks::kPostInitialize * kSlots], nullptr);
    EXPECT_NE(hooks.slots[EngineLifecycleHooks::kShutdown * kSlots], nullptr);
    // The module registers nothing for the first run, so this list must stay untouched.
    EXPECT_EQ(hooks.slots[EngineLifecycleHooks::kFirstRun * kSlots], nullptr);

    EngineLifecycleHooks full{};
    for (int slot = 0; slot < kSlots; ++slot)
    {
        // Only the initialize list is filled, with a function that isn't the module's own, so an
        // overwritten slot would show up in the comparison below.
        full.slots[EngineLifecycleHooks::kInitialize * kSlots + slot] = &RunInitCallbacks;
    }
    const std::string reports = CaptureReports([&] { RegisterNavigationModule(full); });
    EXPECT_NE(reports.find("full"), std::string::npos) << reports;
    for (int slot = 0; slot < kSlots; ++slot)
    {
        EXPECT_EQ(full.slots[EngineLifecycleHooks::kInitialize * kSlots + slot], &RunInitCallbacks);
    }
}

TEST(NavigationStartup, SceneCallbackJoinsTheSceneLoadedListUnlessItIsFull)
{
    auto& list = GetGlobalCallbacks().beforeIntegrateAfterLoad;
    // The list is global, so a copy is kept and written back at the end. The checks in between are
    // EXPECTs, which don't leave the function on failure, so the restore is still reached.
    const auto saved = list;
    // Emptied first so that the count of 1 can only come from the install that follows.
    std::memset(list.slots, 0, sizeof(list.slots));
    InstallNavMeshSceneCallback();
    EXPECT_EQ(list.CountRegistered(), 1);

    // The unary plus turns the captureless lambda into a plain function pointer, which can be
    // stored in a slot and compared afterwards.
    auto other = +[](void*, void*, int) {
    };
    for (auto& slot : list.slots)
    {
        slot = other;
    }
    const std::string reports = CaptureReports([] { InstallNavMeshSceneCallback(); });
    EXPECT_NE(reports.find("beforeIntegrateAfterLoad"), std::string::npos) << reports;
    for (auto slot : list.slots)
    {
        EXPECT_EQ(slot, other);
    }
    list = saved;
}

TEST_F(NavMeshMergeTest, AdditiveLoadsHandTheDataToTheActiveSettingsAndDestroyTheAddedOnes)
{
    // 1 and 5 are the modes the merge acts on. Each round uses its own path but the same asset, so
    // the final count of 2 shows that surfaces are kept per scene path, not per asset.
    for (int32_t mode : {1, 5})
    {
        SCOPED_TRACE(mode);
        LoadedObjectQueue queue(kMemTempAlloc);
        NavMeshSettings* added = AddSceneSettings(queue, m_Data);
        const InstanceID addedID = added->GetInstanceID();
        const std::string path = "Assets/Scene" + std::to_string(mode) + ".scene";
        const std::string reports = CaptureReports([&] { MergeAdditiveNavMeshSettings(path.c_str(), queue, mode); });
        EXPECT_EQ(reports, "");
        EXPECT_FALSE(IsAlive(addedID));
        EXPECT_EQ(GetNavMeshSettings(), m_Active);
        // An ASSERT, because at() on the next line throws when the path is missing.
        ASSERT_EQ(m_Active->GetLoadedSceneData().count(path), 1u);
        EXPECT_NE(m_Active->GetLoadedSceneData().at(path), 0);
    }
    EXPECT_EQ(LoadedSurfaceCount(), 2u);
}

TEST_F(NavMeshMergeTest, OtherModesLeaveEverythingAlone)
{
    // The values show that the mode is compared exactly. 3 shares a bit with 1, 4 shares one with
    // 5, and -1 has every bit set, so a bit test would let some of them through; -1 and -5 also
    // rule out ignoring the sign.
    for (int32_t mode : {0, 2, 3, 4, -1, -5})
    {
        SCOPED_TRACE(mode);
        LoadedObjectQueue queue(kMemTempAlloc);
        NavMeshSettings* added = AddSceneSettings(queue, m_Data);
        MergeAdditiveNavMeshSettings("Assets/Other.scene", queue, mode);
        EXPECT_TRUE(IsAlive(added->GetInstanceID()));
        EXPECT_EQ(added->GetNavMeshDataID(), m_Data->GetInstanceID());
    }
    EXPECT_TRUE(m_Active->GetLoadedSceneData().empty());
    EXPECT_EQ(LoadedSurfaceCount(), 0u);
}

TEST_F(NavMeshMergeTest, SceneWithoutSettingsChangesNothingAndReportsNothing)
{
    LoadedObjectQueue queue(kMemTempAlloc);
    Object* data = MakeData();
    // The queue holds a mesh asset but no settings. The merge starts from settings, so a loose
    // asset is neither loaded nor deleted.
    queue.Add(data);
    const std::string reports = CaptureReports([&] { MergeAdditiveNavMeshSettings("Assets/Empty.scene", queue, 1); });
    EXPECT_EQ(reports, "");
    EXPECT_TRUE(IsAlive(data->GetInstanceID()));
    EXPECT_TRUE(m_Active->GetLoadedSceneData().empty());
}

TEST_F(NavMeshMergeTest, OnlyTheFirstSettingsOfTheSceneAreMerged)
{
    LoadedObjectQueue queue(kMemTempAlloc);
    NavMeshSettings* first = AddSceneSettings(queue, m_Data);
    NavMeshSettings* second = AddSceneSettings(queue, MakeData());
    const InstanceID firstID = first->GetInstanceID();
    MergeAdditiveNavMeshSettings("Assets/Two.scene", queue, 1);
    EXPECT_FALSE(IsAlive(firstID));
    EXPECT_TRUE(IsAlive(second->GetInstanceID()));
    // The second settings object keeps its data id as well as its life: it is passed over
    // entirely, not emptied. TearDown deletes it through m_Owned.
    EXPECT_NE(second->GetNavMeshDataID(), 0);
    EXPECT_EQ(m_Active->GetLoadedSceneData().size(), 1u);
    EXPECT_EQ(LoadedSurfaceCount(), 1u);
}

TEST_F(NavMeshMergeTest, FindSkipsEntriesWhoseObjectsAreGone)
{
    LoadedObjectQueue queue(kMemTempAlloc);
    NavMeshSettings* gone = AddSceneSettings(queue, m_Data);
    NavMeshSettings* kept = AddSceneSettings(queue, m_Data);
    // The queue still has the entry, now for an object that no longer exists, and it comes first.
    // The search must step over it to reach the live one.
    DeleteObjectNow(gone);
    EXPECT_EQ(FindLoadedNavMeshSettings(queue), kept);
}

TEST_F(NavMeshMergeTest, TheSamePathAddedTwiceLoadsOnceAndStillDestroysTheSettings)
{
    // Round 0 records the path and loads a surface. Round 1 finds the path taken, so it adds
    // neither, yet its settings must be destroyed just the same.
    for (int round = 0; round < 2; ++round)
    {
        LoadedObjectQueue queue(kMemTempAlloc);
        NavMeshSettings* added = AddSceneSettings(queue, m_Data);
        const InstanceID addedID = added->GetInstanceID();
        MergeAdditiveNavMeshSettings("Assets/Same.scene", queue, 1);
        EXPECT_FALSE(IsAlive(addedID));
    }
    EXPECT_EQ(LoadedSurfaceCount(), 1u);
    EXPECT_EQ(m_Active->GetLoadedSceneData().size(), 1u);
}

TEST_F(NavMeshMergeTest, RefusedOrMissingDataRecordsNothingButTheSettingsStillGo)
{
    {
        // Refusal needs something to disagree with, so a mesh baked at 0.5 is made resident before
        // the 0.75 one is offered.
        LoadedObjectQueue queue(kMemTempAlloc);
        AddSceneSettings(queue, m_Data);
        MergeAdditiveNavMeshSettings("Assets/A.scene", queue, 1);
    }
    LoadedObjectQueue queue(kMemTempAlloc);
    NavMeshSettings* refused = AddSceneSettings(queue, MakeData(0.75f));
    const InstanceID refusedID = refused->GetInstanceID();
    const std::string reports = CaptureReports([&] { MergeAdditiveNavMeshSettings("Assets/B.scene", queue, 5); });
    EXPECT_NE(reports.find("Loading additional NavMesh failed. NavMeshes must be baked using identical bake settings."),
              std::string::npos)
        << reports;
    EXPECT_FALSE(IsAlive(refusedID));
    EXPECT_EQ(m_Active->GetLoadedSceneData().count("Assets/B.scene"), 0u);

    // Settings naming no data, data that no longer exists or an object of another class load nothing
    // and are destroyed.
    Object* lost = MakeData();
    const InstanceID lostID = lost->GetInstanceID();
    DeleteObjectNow(lost);
    for (InstanceID dataID : {InstanceID(0), lostID, m_Active->GetInstanceID()})
    {
        LoadedObjectQueue scene(kMemTempAlloc);
        NavMeshSettings* added = AddSceneSettings(scene, nullptr);
        // Set directly because the helper takes an object and can't express a dead id. The active
        // settings' own id covers a lookup that succeeds but finds the wrong class.
        added->SetNavMeshDataID(dataID);
        const InstanceID addedID = added->GetInstanceID();
        MergeAdditiveNavMeshSettings("Assets/C.scene", scene, 1);
        EXPECT_FALSE(IsAlive(addedID));
    }
    // Still only the entry and surface of scene A, after one refused load and three with no usable
    // data.
    EXPECT_EQ(m_Active->GetLoadedSceneData().size(), 1u);
    EXPECT_EQ(LoadedSurfaceCount(), 1u);
}

TEST_F(NavMeshMergeTest, AnAdditiveSceneLoadMergesBeforeTheAfterLoadPass)
{
    auto& list = GetGlobalCallbacks().beforeIntegrateAfterLoad;
    const auto saved = list;
    // Cleared so that the load below runs just the navigation callback installed next.
    std::memset(list.slots, 0, sizeof(list.slots));
    InstallNavMeshSceneCallback();

    // As the loader hands them over: read, not yet registered under their ids.
    constexpr InstanceID kAddedID = -880002;
    auto* added = static_cast<NavMeshSettings*>(
        CreateObjectByClassID(NavMeshSettings::kClassID, kAddedID, kMemBaseObject, kCreateWithoutRegistering));
    ASSERT_NE(added, nullptr);
    added->SetNavMeshDataID(m_Data->GetInstanceID());
    LoadedObjectQueue loaded(kMemBaseObject);
    // Not put into m_Owned: the merge inside the load is expected to destroy it, which the lookup
    // by id confirms later.
    loaded.Add(added);
    const std::string reports =
        CaptureReports([&] { PlayerLoadLevelAdditive("Assets/Added.scene", loaded, kLoadLevelAdditive); });
    // Restored before the checks, so their outcome can't leave the global list changed.
    list = saved;

    // The added settings are merged, never offered a manager slot: no duplicate is reported.
    EXPECT_EQ(reports.find("Multiple managers are loaded"), std::string::npos) << reports;
    EXPECT_EQ(FindLoadedObject(kAddedID), nullptr);
    EXPECT_EQ(GetNavMeshSettings(), m_Active);
    EXPECT_EQ(m_Active->GetLoadedSceneData().count("Assets/Added.scene"), 1u);
}

TEST_F(NavMeshMergeTest, ASceneLoadedAloneAndThenAddedKeepsOneEntry)
{
    m_Active->SetNavMeshDataID(m_Data->GetInstanceID());
    // Loads the active settings' own data under the current level's name, the same key the merge
    // uses for an added scene.
    m_Active->AfterLoad(0);
    const std::string scene = GetLoadedLevelName().c_str();
    ASSERT_EQ(m_Active->GetLoadedSceneData().count(scene), 1u);

    LoadedObjectQueue queue(kMemTempAlloc);
    NavMeshSettings* added = AddSceneSettings(queue, m_Data);
    const InstanceID addedID = added->GetInstanceID();
    // Adding the scene that is already recorded hits that key, so there is still one entry and one
    // surface, and the added settings go as usual.
    MergeAdditiveNavMeshSettings(scene.c_str(), queue, 1);
    EXPECT_FALSE(IsAlive(addedID));
    EXPECT_EQ(m_Active->GetLoadedSceneData().size(), 1u);
    EXPECT_EQ(LoadedSurfaceCount(), 1u);

    // An added scene without data leaves the resident surfaces alone.
    LoadedObjectQueue empty(kMemTempAlloc);
    AddSceneSettings(empty, nullptr);
    MergeAdditiveNavMeshSettings("Assets/Empty.scene", empty, 1);
    EXPECT_EQ(LoadedSurfaceCount(), 1u);
}
