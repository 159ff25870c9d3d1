/*
 * Runs the level loader against a fake loading backend: names and indices are resolved to files,
 * replacing loads destroy the old scene, and additive loads merge their lightmaps into the current
 * ones. The fixture installs the backend and a known level state before each test and clears the
 * global hooks and build settings afterwards. Hooks are plain functions or lambdas without
 * captures, so they record what happened in file-level variables that the tests reset before use.
 * Checks then compare the loader's state, the captured log text and the recorded order of steps.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/tests/LoadingTestSupport.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// Owns the fake backend for one test. The loader keeps a pointer to it, so TearDown takes that
// pointer away before the member is destroyed.
class LevelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLoadingBackend(&backend);
        // Gives each test level index 0 as its start; the GI test relies on this to see that a
        // hook ran before the level changed.
        ResetLevelState(0);
    }

    // Hooks and build settings are global and would otherwise leak into the next test. The
    // settings exist only where a test made them, hence the null check.
    void TearDown() override
    {
        SetLoadingBackend(nullptr);
        GetLevelLoaderHooks() = LevelLoaderHooks();
        if (BuildSettings* settings = GetBuildSettings())
        {
            DeleteObjectNow(settings);
        }
    }

    // Builds the settings manager in code and puts it in its slot, where the loader looks it up.
    // AfterLoad is called by hand once the levels are set, because no file load does it here. A
    // failed ASSERT_NE leaves only this helper, not the calling test.
    void MakeBuildSettings(std::vector<EngineString> levels)
    {
        GameManager* manager = CreateManagerFromCode(kBuildSettingsSlot);
        ASSERT_NE(manager, nullptr);
        SetManagerBySlot(kBuildSettingsSlot, manager);
        BuildSettings& settings = static_cast<BuildSettings&>(*manager);
        settings.levels = std::move(levels);
        settings.AfterLoad(0);
    }

    // The cast is unchecked and the pointer is dereferenced, so the game object must have been
    // created with a Transform.
    static Transform& TransformOf(Vorla::GameObject& gameObject)
    {
        return static_cast<Transform&>(*gameObject.GetTransform());
    }

    FakeLoadingBackend backend;
};

// Knows one scene, "Arena". For other names it answers false and leaves path as it was.
bool FindBundleScene(const char* name, EngineString& path)
{
    if (std::string(name) != "Arena")
    {
        return false;
    }
    path = "archive:/CAB-1/Arena";
    return true;
}
} // namespace

TEST_F(LevelTest, ResolvesBuildLevelsAndRefusesUnknownOnes)
{
    MakeBuildSettings({"Scenes/Menu.scene", "Scenes/Forest.scene", "Scenes/Cave.scene"});
    // Scene i > 0 is stored in "level<i - 1>".
    backend.existingFiles = {"mainData", "level0"};

    struct Case
    {
        const char* name;
        int32_t index;
        bool found;
        const char* scenePath;
        const char* sharedAssets;
        int32_t resolvedIndex;
    };

    // A name is looked up with index -1, and an empty name leaves the choice to the index.
    // "Forest" is scene 1: its file is "level0", one lower, while its shared assets keep the 1.
    // "Cave" is scene 2 and would need "level1", which existingFiles lacks. A failed lookup leaves
    // empty paths and index -1.
    const Case cases[] = {
        {"Forest", -1, true, "level0", "sharedassets1.assets", 1},
        {"", 0, true, "mainData", "sharedassets0.assets", 0},
        {"Cave", -1, false, "", "", -1}, // listed, but its file is missing
        {"Nowhere", -1, false, "", "", -1},
        {"", 9, false, "", "", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        ResolvedLevel level;
        const std::string reports = CaptureReports([&] { EXPECT_EQ(ResolveLevel(c.name, c.index, level), c.found); });
        EXPECT_EQ(level.scenePath, c.scenePath);
        EXPECT_EQ(level.sharedAssetsPath, c.sharedAssets);
        EXPECT_EQ(level.levelIndex, c.resolvedIndex);
        // The report must appear exactly when resolving fails, so a found level that logs it fails
        // the test too.
        EXPECT_EQ(reports.find("couldn't be loaded") != std::string::npos, !c.found) << reports;
    }

    // A refused load gives back a null operation and leaves the loader idle, so callers must check
    // the pointer. The message carries both the name and the index asked for.
    LoadLevelOperation* operation = nullptr;
    const std::string reports = CaptureReports([&] { operation = LoadLevelAsync("Nowhere", -1, false, false); });
    EXPECT_EQ(operation, nullptr);
    EXPECT_NE(reports.find("Level 'Nowhere' (-1) couldn't be loaded because it has not been added to the build "
                           "settings.\nTo add a level to the build settings use the menu File->Build Settings..."),
              std::string::npos)
        << reports;
    EXPECT_FALSE(IsLoadingLevel());
}

TEST_F(LevelTest, BundleLevelNameAfterLoad)
{
    // No build settings are made here, so the name can only be found through this hook.
    GetLevelLoaderHooks().findBundleScene = &FindBundleScene;
    ResolvedLevel level;
    ASSERT_TRUE(ResolveLevel("Arena", -1, level));
    EXPECT_EQ(level.scenePath, "archive:/CAB-1/Arena");
    // For a bundle scene the shared assets path is the scene path plus ".sharedAssets", and the
    // index stays -1 because the scene is not in the build list.
    EXPECT_EQ(level.sharedAssetsPath, "archive:/CAB-1/Arena.sharedAssets");
    EXPECT_EQ(level.levelIndex, -1);

    LoadedObjectQueue loaded(kMemBaseObject);
    // Index -1 has no build settings entry to take a name from, yet the loaded level must be
    // called "Arena", the last part of its path.
    CaptureReports([&] { PlayerLoadLevel(-1, level.scenePath, loaded); });
    EXPECT_EQ(GetLoadedLevelName(), "Arena");
    EXPECT_TRUE(GetLevelState().loadedFromBundle);
}

// Sets up two parent and child pairs and marks only the parent of the first. The child and its
// Transform must survive through the hierarchy alone, while the unmarked pair and the level
// manager go.
TEST_F(LevelTest, ReplacingLoadKeepsMarkedHierarchiesAndDestroysTheRest)
{
    Vorla::GameObject& kept = CreateGameObjectWithComponents("kept", "Transform", nullptr);
    Vorla::GameObject& child = CreateGameObjectWithComponents("child", "Transform", nullptr);
    TransformOf(child).SetParent(&TransformOf(kept));
    Vorla::GameObject& other = CreateGameObjectWithComponents("other", "Transform", nullptr);
    Vorla::GameObject& otherChild = CreateGameObjectWithComponents("other child", "Transform", nullptr);
    TransformOf(otherChild).SetParent(&TransformOf(other));
    GameManager* levelManager = CreateManagerFromCode(kRenderSettingsSlot);
    ASSERT_NE(levelManager, nullptr);
    SetManagerBySlot(kRenderSettingsSlot, levelManager);

    // Ids are taken before the load, since pointers to destroyed objects can't be used afterwards.
    // Looking an id up then tells whether its object still lives.
    const InstanceID keptID = kept.GetInstanceID();
    const InstanceID childID = child.GetInstanceID();
    const InstanceID childTransformID = child.GetTransform()->GetInstanceID();
    const InstanceID otherID = other.GetInstanceID();
    const InstanceID otherChildID = otherChild.GetInstanceID();

    // Marked twice: kept once, although the list holds the id twice.
    DontDestroyOnLoad(kept);
    DontDestroyOnLoad(kept);
    EXPECT_EQ(GetLevelState().keptObjects.size(), 2u);

    // The queue stays empty: the new level brings no objects, so what is found afterwards was
    // there before.
    LoadedObjectQueue loaded(kMemBaseObject);
    const std::string reports = CaptureReports([&] { PlayerLoadLevel(2, "level2", loaded); });
    EXPECT_NE(reports.find("UnloadTime: "), std::string::npos) << reports;

    EXPECT_NE(FindLoadedObject(keptID), nullptr);
    EXPECT_NE(FindLoadedObject(childID), nullptr);
    EXPECT_NE(FindLoadedObject(childTransformID), nullptr);
    EXPECT_EQ(FindLoadedObject(otherID), nullptr);
    EXPECT_EQ(FindLoadedObject(otherChildID), nullptr);
    // The slot must be cleared along with the manager, or later lookups would return a dead
    // pointer.
    EXPECT_EQ(GetManagerBySlot(kRenderSettingsSlot), nullptr);
    // The marker is only set for the duration of the change.
    for (InstanceID id : {keptID, childID, childTransformID})
    {
        EXPECT_EQ(FindLoadedObject(id)->GetHideFlags() & kSurviveLevelChangeFlag, 0u);
    }
    EXPECT_EQ(GetLevelState().levelIndex, 2);
    EXPECT_FALSE(GetLevelState().loadedFromBundle);

    // A kept object destroyed since is dropped at the next change.
    DestroyGameObject(kept);
    CaptureReports([&] { PlayerLoadLevel(3, "level3", loaded); });
    EXPECT_TRUE(GetLevelState().keptObjects.empty());
}

// With no game objects in the scene, the level managers must still be destroyed and the time still
// be reported, so an empty scene can't be a reason to return early.
TEST_F(LevelTest, EmptySceneStillDestroysLevelManagersAndReportsTime)
{
    GameManager* levelManager = CreateManagerFromCode(kRenderSettingsSlot);
    ASSERT_NE(levelManager, nullptr);
    SetManagerBySlot(kRenderSettingsSlot, levelManager);
    const InstanceID id = levelManager->GetInstanceID();
    const std::string reports = CaptureReports([] { DestroyLevelObjects(); });
    EXPECT_NE(reports.find("UnloadTime: "), std::string::npos);
    EXPECT_EQ(GetManagerBySlot(kRenderSettingsSlot), nullptr);
    EXPECT_EQ(FindLoadedObject(id), nullptr);
}

namespace
{
// Holds each renderer's packed lightmap indices, keyed by object address. An object without an
// entry counts as no renderer, which is how the hook tells the settings object from the renderer.
std::map<Object*, uint32_t>& RendererIndices()
{
    static std::map<Object*, uint32_t> indices;
    return indices;
}

// The hooks read the first two as the lightmap counts of the running scene and of the loaded
// level; the third counts append calls.
int g_CurrentLightmaps = 3;
int g_LoadedLightmaps = 0;
int g_AppendedFrom = 0;

// The merge's steps in order: "set S R" per renderer, "terrain OFFSET", "append".
std::vector<std::string>& MergeSteps()
{
    static std::vector<std::string> steps;
    return steps;
}

// Installs hooks that work on the variables above and write each change as a text step, so that
// one list shows both the values and their order.
void InstallLightmapHooks(bool withTerrain)
{
    LevelLoaderHooks& hooks = GetLevelLoaderHooks();
    hooks.currentLightmapCount = []
    {
        return g_CurrentLightmaps;
    };
    hooks.lightmapCountOf = [](Object&)
    {
        return g_LoadedLightmaps;
    };
    hooks.appendLightmaps = [](Object&)
    {
        ++g_AppendedFrom;
        MergeSteps().push_back("append");
    };
    hooks.getRendererLightmapIndices = [](Object& renderer, uint32_t& packed)
    {
        auto found = RendererIndices().find(&renderer);
        if (found == RendererIndices().end())
        {
            return false;
        }
        packed = found->second;
        return true;
    };
    hooks.setRendererLightmapIndices = [](Object& renderer, int32_t staticIndex, int32_t realtimeIndex)
    {
        MergeSteps().push_back("set " + std::to_string(staticIndex) + " " + std::to_string(realtimeIndex));
        // Packs the static index into the low 16 bits and the real-time index into the high 16;
        // indices 3 and 4 give 0x00040003. Masking before the shift keeps one half from spilling
        // into the other.
        RendererIndices()[&renderer] = uint32_t(staticIndex & 0xFFFF) | (uint32_t(realtimeIndex & 0xFFFF) << 16);
    };
    // Cleared first, so that a terrain hook from an earlier case does not stay installed when this
    // one wants none.
    hooks.offsetAddedTerrainLightmapIndices = nullptr;
    if (withTerrain)
    {
        hooks.offsetAddedTerrainLightmapIndices = [](LoadedObjectQueue&, int offset)
        {
            MergeSteps().push_back("terrain " + std::to_string(offset));
        };
    }
}

// An object as the loading thread leaves it: an id, but not yet in the instance-id map.
Object* MakeUnregistered(int32_t classID, InstanceID id)
{
    return CreateObjectByClassID(classID, id, kMemBaseObject, kCreateWithoutRegistering);
}
} // namespace

TEST_F(LevelTest, AdditiveLoadShiftsLightmapIndicesOnlyWhenTheLevelHasLightmaps)
{
    // Static index in the low half, real-time in the high half; 0xFFFE and 0xFFFF mean none. The
    // setter gets each index whole: one moved past 0xFFFF is the renderer's to refuse.
    struct Case
    {
        const char* what;
        int current;
        int loaded;
        bool terrain;
        uint32_t indices;
        std::vector<std::string> steps;
    };

    // The shift is the current lightmap count. In the first case 0 and 1 move by 3 to 3 and 4,
    // then the terrain gets offset 3, and the append comes last. In the second, 65534 and 65535
    // mean none and stay. In the third 0xFFF0 is 65520, and adding 32 gives 65552, passed on uncut
    // beside an unmoved 65534. The last level has no lightmaps, so no step runs although the
    // terrain hook is installed.
    const Case cases[] = {
        {"two lightmaps into three", 3, 2, true, (1u << 16) | 0u, {"set 3 4", "terrain 3", "append"}},
        {"no-lightmap marks stay", 3, 2, false, (0xFFFFu << 16) | 0xFFFEu, {"set 65534 65535", "append"}},
        {"past the last index", 32, 1, false, (0xFFFEu << 16) | 0xFFF0u, {"set 65552 65534", "append"}},
        {"a level without lightmaps", 3, 0, true, (0xFFFEu << 16) | 1u, {}},
    };
    // Two ids are used up per case, counting down by 2, so no object in the loop shares an id with
    // another.
    InstanceID nextID = -900000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        InstallLightmapHooks(c.terrain);
        g_CurrentLightmaps = c.current;
        g_LoadedLightmaps = c.loaded;
        g_AppendedFrom = 0;
        MergeSteps().clear();
        RendererIndices().clear();
        Object* settings = MakeUnregistered(157, nextID -= 2);
        Object* renderer = MakeUnregistered(ReferencingComponent::kClassID, nextID -= 2);
        ASSERT_NE(settings, nullptr);
        ASSERT_NE(renderer, nullptr);
        RendererIndices()[renderer] = c.indices;
        // Read now because the load destroys the settings object.
        const InstanceID settingsID = settings->GetInstanceID();

        LoadedObjectQueue loaded(kMemBaseObject);
        loaded.Add(settings);
        loaded.Add(renderer);
        PlayerLoadLevelAdditive("level4", loaded, kLoadLevelAdditive);

        EXPECT_EQ(MergeSteps(), c.steps);
        EXPECT_EQ(g_AppendedFrom, c.loaded > 0 ? 1 : 0);
        EXPECT_EQ(FindLoadedObject(settingsID), nullptr); // the loaded settings object goes either way
        // The additive load keeps the renderer, so the test deletes it before the next case.
        DeleteObjectNow(renderer);
    }
    GetLevelLoaderHooks().offsetAddedTerrainLightmapIndices = nullptr;
    g_CurrentLightmaps = 3;
}

TEST_F(LevelTest, ReplacingLoadIsFollowedByTheUnusedAssetUnload)
{
    MakeBuildSettings({"Scenes/Menu.scene", "Scenes/Forest.scene"});
    // "Forest" is scene 1 and so lives in "level0". The file holds one material, which makes the
    // load bring in an object of its own.
    backend.existingFiles = {"level0"};
    backend.files["level0"] = {{1, 21}};
    Object* orphan = CreateObjectByClassID(21, 0, kMemBaseObject);
    const InstanceID orphanID = orphan->GetInstanceID();

    LoadLevelOperation* operation = LoadLevelAsync("Forest", -1, false, false);
    ASSERT_NE(operation, nullptr);
    EXPECT_TRUE(IsLoadingLevel());
    // Waits for the load and for the unload that follows it, so the test can check the results of
    // both right after.
    const std::string reports = CaptureReports([] { GetPreloadManager().WaitForAllOperations(); });
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(IsLoadingLevel());
    EXPECT_EQ(GetLevelState().levelIndex, 1);
    EXPECT_EQ(GetLoadedLevelName(), "Forest");
    // The new scene's material is not referenced by anything either, so both go.
    EXPECT_EQ(FindLoadedObject(orphanID), nullptr);
    EXPECT_NE(reports.find("UnloadTime: "), std::string::npos);
    EXPECT_NE(reports.find("Unloading "), std::string::npos) << reports;
    EXPECT_LT(reports.find("UnloadTime: "), reports.find("Unloading ")); // activation first, then the unload
    // The test has its own reference, which is why the operation could still be asked for its
    // state after the manager had finished with it.
    operation->Release();
    DestroyPreloadManager();
}

// The first scene loads within the call: IsLoadingLevel is false as soon as it returns. It needs
// no build settings, and the objects must arrive in file order.
TEST_F(LevelTest, FirstSceneLoadsMainDataAndWaits)
{
    backend.files["mainData"] = {{1, 21}, {2, 49}};
    PlayerLoadFirstScene();
    EXPECT_FALSE(IsLoadingLevel());
    EXPECT_EQ(GetLevelState().levelIndex, 0);
    EXPECT_EQ(backend.loadedLocalIDs["mainData"], (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(backend.integrated.size(), 2u);
    // The fake notes integrated ids but leaves the objects alive, so the test deletes them.
    for (InstanceID id : backend.integrated)
    {
        DeleteObjectNow(FindLoadedObject(id));
    }
    DestroyPreloadManager();
}

namespace
{
std::vector<std::string>& GICalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// A named function, because the same pointer must be given to Register and later to Unregister.
void RecordDidLoadScene()
{
    GICalls().push_back("did load scene");
}
} // namespace

// The GI scene manager hears of a loaded level after the level-loaded message, of the first scene
// as "mainData", and of an unload before any object of the scene goes.
TEST_F(LevelTest, TheGIHooksHearOfLoadsAfterTheLevelMessageAndOfUnloadsFirst)
{
    GICalls().clear();
    LevelLoaderHooks& hooks = GetLevelLoaderHooks();
    hooks.giSceneLoaded = [](const char* scenePath)
    {
        GICalls().push_back(std::string("loaded ") + scenePath);
    };
    // This callback list is global and is not reset by TearDown, so the test must unregister at
    // its end.
    GetGlobalCallbacks().didLoadScene.Register(&RecordDidLoadScene);
    Vorla::GameObject& doomed = CreateGameObjectWithComponents("doomed", "Transform", nullptr);
    const InstanceID doomedID = doomed.GetInstanceID();
    // Runs inside PlayerLoadLevel. Index 0 from SetUp must still be in place here, which shows
    // that the reset comes before the switch to level 2.
    hooks.giResetAllClients = []
    {
        GICalls().push_back("reset");
        EXPECT_EQ(GetLevelState().levelIndex, 0) << "before the level changes";
    };

    LoadedObjectQueue loaded(kMemBaseObject);
    CaptureReports([&] { PlayerLoadLevel(2, "level2", loaded); });
    EXPECT_EQ(FindLoadedObject(doomedID), nullptr);
    EXPECT_EQ(GICalls(), (std::vector<std::string>{"reset", "did load scene", "loaded level2"}));

    GICalls().clear();
    backend.files["mainData"] = {};
    PlayerLoadFirstScene();
    // The first scene causes just this one call: there is no reset, as no earlier level is
    // unloaded, and no level-loaded message.
    EXPECT_EQ(GICalls(), std::vector<std::string>{"loaded mainData"});
    DestroyPreloadManager();
    GetGlobalCallbacks().didLoadScene.Unregister(&RecordDidLoadScene);
}
