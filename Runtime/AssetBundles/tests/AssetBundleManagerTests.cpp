/*
 * Exercises the registry that finds bundles and their scenes by name, the ordering of preload
 * sets, and the archive path rules that lookups depend on. The registry tests build bundles in
 * memory and register them by hand, while the two scene tests build a container, extract it from a
 * stream and then resolve or load scenes by name. The registry is shared by the whole process, so
 * a test that registers bundles has to take them out again before it ends.
 */
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/tests/AssetBundleTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Loading/PersistentLoadingBackend.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace
{
using RegistryTest = BundleTest;

// Sets nothing but the name and makes no call to the registry, so each test decides when, and in
// which order, its bundles are registered. The caller has to destroy the bundle, here through
// Drop.
AssetBundle& NamedBundle(const char* name)
{
    auto* bundle = static_cast<AssetBundle*>(CreateObjectByClassID(AssetBundle::kClassID, 0, kMemBaseObject));
    bundle->m_AssetBundleName.SetCString(name);
    return *bundle;
}

// Unregisters before deleting, so that the registry does not keep a pointer to a destroyed bundle.
// Some tests pass a bundle they have already unregistered, so a second unregistration has to be
// harmless.
void Drop(AssetBundle& bundle)
{
    GetAssetBundleManager().UnregisterAssetBundle(bundle);
    DeleteObjectNow(&bundle);
}

// Replaces the old contents, which lets one array serve several collections in a row although each
// collection overwrites it with its result.
void SetIDs(dynamic_array<InstanceID>& ids, std::initializer_list<InstanceID> values)
{
    ids.assign(values.begin(), values.end());
}

// Copies into a standard vector so that a whole sequence, order included, is compared in one
// expectation.
std::vector<InstanceID> AsVector(const dynamic_array<InstanceID>& ids)
{
    return std::vector<InstanceID>(ids.begin(), ids.end());
}
} // namespace

TEST(AssetBundleArchiveNames, FoldersAndSerializedFiles)
{
    EXPECT_EQ(GetArchiveFolder("CAB-1234"), "archive:/CAB-1234/");
    EXPECT_EQ(GetArchiveFolder("CustomAssetBundle-1"), "archive:/CustomAssetBundle-1/");
    // The extension is dropped here, so a scene's shared assets land in the same folder as the
    // scene file itself.
    EXPECT_EQ(GetArchiveFolder("BuildPlayer-Arena.sharedAssets"), "archive:/BuildPlayer-Arena/");
    // The letters CAB inside a name are not enough: a name that does not start with a known prefix
    // maps to the archive root, as the empty name does.
    EXPECT_EQ(GetArchiveFolder("MyCABinet"), "archive:/");
    EXPECT_EQ(GetArchiveFolder(""), "archive:/");
    for (const char* name : {"CAB-1", "x.assets", "BuildPlayer-A.sharedAssets"})
    {
        EXPECT_TRUE(IsSerializedFileName(name)) << name;
    }
    // Case matters for the extension: "x.sharedassets" is refused although ".sharedAssets" is
    // accepted above. "CAB-1.resS" shows that the prefix does not help a name with a foreign
    // extension.
    for (const char* name : {"CAB-1.resS", "x.bin", "x.sharedassets"})
    {
        EXPECT_FALSE(IsSerializedFileName(name)) << name;
    }
}

TEST_F(RegistryTest, NamesFindTheLatestBundleAndUnregisteringAnOlderOneKeepsIt)
{
    AssetBundleManager& registry = GetAssetBundleManager();
    AssetBundle& older = NamedBundle("levels");
    AssetBundle& newer = NamedBundle("levels");
    AssetBundle& other = NamedBundle("art");
    AssetBundle& unnamed = NamedBundle("");
    // Registration order decides which bundle is the latest: "levels" goes to older first and is
    // then taken over by newer.
    for (AssetBundle* bundle : {&older, &other, &newer, &unnamed})
    {
        registry.RegisterAssetBundle(*bundle);
    }
    // Four bundles give two names, because "levels" is shared and the unnamed bundle gets no name
    // entry.
    EXPECT_EQ(registry.GetNamedBundleCount(), 2u);
    EXPECT_EQ(registry.FindAssetBundleByName("levels"), &newer);
    EXPECT_EQ(registry.FindAssetBundleByName("art"), &other);
    EXPECT_EQ(registry.FindAssetBundleByName("Levels"), nullptr);
    // The name entry holds the newer bundle, so unregistering the older one leaves it.
    registry.UnregisterAssetBundle(older);
    EXPECT_EQ(registry.FindAssetBundleByName("levels"), &newer);
    registry.UnregisterAssetBundle(newer);
    EXPECT_EQ(registry.FindAssetBundleByName("levels"), nullptr);
    // By now older and newer are unregistered, so Drop unregisters them a second time before
    // deleting them.
    for (AssetBundle* bundle : {&older, &other, &newer, &unnamed})
    {
        Drop(*bundle);
    }
}

TEST_F(RegistryTest, ASceneProvidedTwiceStaysWithTheFirstBundle)
{
    AssetBundleManager& registry = GetAssetBundleManager();
    AssetBundle& first = NamedBundle("scenes-1");
    AssetBundle& second = NamedBundle("scenes-2");
    for (AssetBundle* bundle : {&first, &second})
    {
        // Both the flag and the container key are needed: the flag marks the bundle as one of
        // scenes, and the scene name "Arena" comes from the key's last path component without its
        // extension.
        bundle->m_IsStreamedSceneAssetBundle = true;
        bundle->m_Container.emplace("Assets/Scenes/Arena.scene", AssetInfo());
    }
    registry.RegisterAssetBundle(first);
    // The clash is reported but does not stop the registration call, so the outcome has to be read
    // from the report and from the path lookups below.
    const std::string reports = CaptureReports([&] { registry.RegisterAssetBundle(second); });
    EXPECT_NE(reports.find("Level 'Arena' is already registered with another AssetBundle"), std::string::npos)
        << reports;
    // No stream: the scene lies directly below the archive root.
    EXPECT_EQ(registry.GetStreamedScenePath("Arena"), "archive:/BuildPlayer-Arena");
    // The second bundle never owned the scene entry, so removing it must leave the first bundle's
    // entry in place.
    registry.UnregisterAssetBundle(second);
    EXPECT_EQ(registry.GetStreamedScenePath("Arena"), "archive:/BuildPlayer-Arena");
    registry.UnregisterAssetBundle(first);
    EXPECT_EQ(registry.GetStreamedScenePath("Arena"), "");
    Drop(first);
    Drop(second);
}

TEST_F(RegistryTest, PreloadSetsPutScriptsFirstThenFileOrder)
{
    // Objects of one file, by local id: 2 text, 3 script, 4 text, 5 script.
    FileSystem::Get().MountMemoryFileSystem();
    SerializedFileWriter writer;
    TextAsset& a = MakeText("a", "");
    TextAsset& b = MakeText("b", "");
    Object& scriptA = MakeObject(MonoScript::kClassID, "ScriptA");
    Object& scriptB = MakeObject(MonoScript::kClassID, "ScriptB");
    // Local ids alternate between text and script, so sorting by file position alone would give 2,
    // 3, 4, 5 and could not be mistaken for scripts first.
    writer.AddObject(2, a);
    writer.AddObject(3, scriptA);
    writer.AddObject(4, b);
    writer.AddObject(5, scriptB);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes));
    // Follows WriteToMemory because the writer still needs the objects while it serializes them.
    ForgetMadeObjects();
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), "mem:/registry-order"));
    const std::string path = "archive:/CAB-order/CAB-order";
    // The bytes lie in the memory file system but are opened under an archive path, and the ids
    // below are looked up by that archive path.
    ASSERT_TRUE(GetPersistentManager().LoadExternalStream(path.c_str(), "mem:/registry-order", 256, 0, -1));
    const InstanceID text2 = IDInFile(path, 2), script3 = IDInFile(path, 3), text4 = IDInFile(path, 4),
                     script5 = IDInFile(path, 5);

    AssetBundleManager& registry = GetAssetBundleManager();
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    SetIDs(ids, {text4, script5, text2, script3});
    // The array is both input and result. Without dependencies the ids are just reordered: 4, 5,
    // 2, 3 becomes 3, 5 for the scripts and then 2, 4 for the rest, each group in file order.
    registry.CollectPreloadSet({}, ids, false);
    EXPECT_EQ(AsVector(ids), (std::vector<InstanceID>{script3, script5, text2, text4}));
    SetIDs(ids, {text4, script5, text2});
    // The last argument keeps scripts alone, so 4, 5, 2 shrinks to 5, and the input without a
    // script below ends up empty.
    registry.CollectPreloadSet({}, ids, true);
    EXPECT_EQ(AsVector(ids), (std::vector<InstanceID>{script5}));
    SetIDs(ids, {text4, text2});
    registry.CollectPreloadSet({}, ids, true);
    EXPECT_TRUE(ids.empty());

    // Dependencies: the first bundle listing an id expands it, a missing bundle gives nothing.
    AssetBundle& first = NamedBundle("dep-first");
    AssetBundle& second = NamedBundle("dep-second");
    first.m_PreloadTable.push_back(PPtr<Object>(script3));
    // The run starts at index 0 and has one entry, so asking for text2 through this bundle brings
    // in script3.
    first.m_Container.emplace("assets/a", AssetInfo{0, 1, PPtr<Object>(text2)});
    second.m_PreloadTable.push_back(PPtr<Object>(script5));
    // Lists text2 again, but with script5 in its run, so the result shows which of the two bundles
    // expanded the id.
    second.m_Container.emplace("assets/a", AssetInfo{0, 1, PPtr<Object>(text2)});
    second.m_Container.emplace("assets/b", AssetInfo{0, 1, PPtr<Object>(text4)});
    registry.RegisterAssetBundle(first);
    registry.RegisterAssetBundle(second);
    // The unregistered name stands first in the list to show that it does not keep the later
    // bundles from being searched.
    const std::vector<SharedString> dependencies{SharedString("dep-missing"), SharedString("dep-first"),
                                                 SharedString("dep-second")};
    SetIDs(ids, {text2});
    registry.CollectPreloadSet(dependencies, ids, false);
    // script5 is absent because dep-first has already expanded text2 and the run of dep-second for
    // the same id is not used.
    EXPECT_EQ(AsVector(ids), (std::vector<InstanceID>{script3, text2}));
    SetIDs(ids, {text4, text2});
    registry.CollectPreloadSet(dependencies, ids, false);
    // text4 is listed by dep-second alone, which adds script5, while text2 still brings script3
    // from dep-first. The merged set is then sorted as before.
    EXPECT_EQ(AsVector(ids), (std::vector<InstanceID>{script3, script5, text2, text4}));
    SetIDs(ids, {text4, text2});
    // Neither input id is a script, so both results can come just from the runs: expansion has to
    // happen before the filter.
    registry.CollectPreloadSet(dependencies, ids, true);
    EXPECT_EQ(AsVector(ids), (std::vector<InstanceID>{script3, script5}));
    Drop(first);
    Drop(second);
    // This test opened the stream itself and no bundle unload closes it, so it has to be closed
    // here.
    GetPersistentManager().UnloadStream(path.c_str(), true);
}

TEST_F(RegistryTest, SceneBundleScenesResolveThroughTheLevelLoader)
{
    SceneBundleBuild build;
    build.name = "arena-scenes";
    TextAsset& floor = MakeText("floor", "stone");
    // Arena has no scene objects and one shared asset at local id 3. Cave is empty in both lists
    // and still has to resolve.
    build.scenes.push_back(BundleScene{"Arena", {}, {StoredObject{3, &floor, 0}}});
    build.scenes.push_back(BundleScene{"Cave", {}, {}});
    std::vector<uint8_t> container;
    ASSERT_TRUE(BuildSceneBundle(build, {}, container));
    WebStream& stream = StreamOf(container);
    ForgetMadeObjects();
    AssetBundle* bundle = ExtractAssetBundle(&stream, "scenes", true);
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(bundle->m_IsStreamedSceneAssetBundle);

    for (const char* scene : {"Arena", "Cave"})
    {
        SCOPED_TRACE(scene);
        ResolvedLevel level;
        ASSERT_TRUE(ResolveLevel(scene, -1, level));
        // The folder is named after the first scene for both: Cave resolves to
        // "archive:/BuildPlayer-Arena/BuildPlayer-Cave".
        EXPECT_EQ(std::string(level.scenePath.c_str()), std::string("archive:/BuildPlayer-Arena/BuildPlayer-") + scene);
        EXPECT_TRUE(IsOpenInPersistentManager(level.scenePath.c_str()));
        EXPECT_TRUE(IsOpenInPersistentManager(level.sharedAssetsPath.c_str()));
    }
    // The scene's assets are reached through the mounted files as through the persistent manager.
    auto* loaded = dynamic_cast<TextAsset*>(
        DereferenceInstanceID(IDInFile("archive:/BuildPlayer-Arena/BuildPlayer-Arena.sharedAssets", 3)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetScript(), "stone");
    UnloadAssetBundle(*bundle, true);
    // Unloading the bundle must also remove its scene names from the registry, or a later lookup
    // would lead to a closed file.
    EXPECT_EQ(GetAssetBundleManager().GetStreamedScenePath("Arena"), "");
}

TEST_F(RegistryTest, ASceneOfABundleLoadsByNameThroughTheLevelLoader)
{
    Vorla::GameObject& floor = CreateGameObjectWithComponents("Floor", "Transform", nullptr);
    TextAsset& sign = MakeText("sign", "welcome");
    SceneBundleBuild build;
    build.name = "arena-level";
    build.scenes.push_back(BundleScene{
        "Arena", {StoredObject{1, &floor, 0}, StoredObject{2, floor.GetTransform(), 0}}, {StoredObject{3, &sign, 0}}});
    std::vector<uint8_t> container;
    ASSERT_TRUE(BuildSceneBundle(build, {}, container));
    // The original is destroyed once its data is in the container, so the single game object found
    // after the load must come from the scene file.
    DestroyObjectChecked(&floor, false);
    WebStream& stream = StreamOf(container);
    ForgetMadeObjects();
    AssetBundle* bundle = ExtractAssetBundle(&stream, "level", true);
    ASSERT_NE(bundle, nullptr);

    // The backend has to be in place before the load starts. At the end the preload manager is
    // destroyed first, so that it does not outlive the backend.
    InstallPersistentLoadingBackend();
    LoadLevelOperation* operation = LoadLevelAsync("Arena", -1, false, false);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().WaitForAllOperations();
    EXPECT_TRUE(operation->IsDone());
    // The caller holds a reference to the operation, so its state is read before this release.
    operation->Release();
    DestroyPreloadManager();
    RemovePersistentLoadingBackend();

    EXPECT_EQ(GetLoadedLevelName(), "Arena");
    EXPECT_TRUE(GetLevelState().loadedFromBundle);
    std::vector<Object*> gameObjects;
    FindObjectsOfClass(Vorla::GameObject::kClassID, &gameObjects, false);
    ASSERT_EQ(gameObjects.size(), 1u);
    EXPECT_STREQ(gameObjects[0]->GetName(), "Floor");
    // The unused-asset unload behind the replacing load took the asset nothing refers to.
    EXPECT_EQ(FindObjectIDsOfClass(TextAsset::kClassID, nullptr, false), 0u);
    DestroyObjectChecked(gameObjects[0], false);
    UnloadAssetBundle(*bundle, true);
}
