#include "Runtime/BaseClasses/InstanceIDMap.h"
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

namespace
{
class LevelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLoadingBackend(&backend);
        ResetLevelState(0);
    }

    void TearDown() override
    {
        SetLoadingBackend(nullptr);
        GetLevelLoaderHooks() = LevelLoaderHooks();
        if (BuildSettings* settings = GetBuildSettings())
        {
            DeleteObjectNow(settings);
        }
    }

    void MakeBuildSettings(std::vector<EngineString> levels)
    {
        GameManager* manager = CreateManagerFromCode(kBuildSettingsSlot);
        ASSERT_NE(manager, nullptr);
        SetManagerBySlot(kBuildSettingsSlot, manager);
        BuildSettings& settings = static_cast<BuildSettings&>(*manager);
        settings.levels = std::move(levels);
        settings.AfterLoad(0);
    }

    static Transform& TransformOf(Vorla::GameObject& gameObject)
    {
        return static_cast<Transform&>(*gameObject.GetTransform());
    }

    FakeLoadingBackend backend;
};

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
    MakeBuildSettings({"Assets/Menu.unity", "Assets/Forest.unity", "Assets/Cave.unity"});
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
        EXPECT_EQ(reports.find("couldn't be loaded") != std::string::npos, !c.found) << reports;
    }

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
    GetLevelLoaderHooks().findBundleScene = &FindBundleScene;
    ResolvedLevel level;
    ASSERT_TRUE(ResolveLevel("Arena", -1, level));
    EXPECT_EQ(level.scenePath, "archive:/CAB-1/Arena");
    EXPECT_EQ(level.sharedAssetsPath, "archive:/CAB-1/Arena.sharedAssets");
    EXPECT_EQ(level.levelIndex, -1);

    LoadedObjectQueue loaded(kMemBaseObject);
    CaptureReports([&] { PlayerLoadLevel(-1, level.scenePath, loaded); });
    EXPECT_EQ(GetLoadedLevelName(), "Arena");
    EXPECT_TRUE(GetLevelState().loadedFromBundle);
}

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

    const InstanceID keptID = kept.GetInstanceID();
    const InstanceID childID = child.GetInstanceID();
    const InstanceID childTransformID = child.GetTransform()->GetInstanceID();
    const InstanceID otherID = other.GetInstanceID();
    const InstanceID otherChildID = otherChild.GetInstanceID();

    // Marked twice: kept once, although the list holds the id twice.
    DontDestroyOnLoad(kept);
    DontDestroyOnLoad(kept);
    EXPECT_EQ(GetLevelState().keptObjects.size(), 2u);

    LoadedObjectQueue loaded(kMemBaseObject);
    const std::string reports = CaptureReports([&] { PlayerLoadLevel(2, "level2", loaded); });
    EXPECT_NE(reports.find("UnloadTime: "), std::string::npos) << reports;

    EXPECT_NE(FindLoadedObject(keptID), nullptr);
    EXPECT_NE(FindLoadedObject(childID), nullptr);
    EXPECT_NE(FindLoadedObject(childTransformID), nullptr);
    EXPECT_EQ(FindLoadedObject(otherID), nullptr);
    EXPECT_EQ(FindLoadedObject(otherChildID), nullptr);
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
