/*
 * Tests looking up resources by path in the resource manager, and built-in resources by class and
 * name. The first half builds small containers and dependency lists by hand and checks the order
 * of the results. The second half uses the one shared built-in manager, first with a test resolver
 * that maps local ids to live objects, then with the persistent manager supplying the ids. Both of
 * those tests clear the shared state before and after use.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Managers/ResourceManager.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <gtest/gtest.h>

#include <map>

TEST(ResourceManager, PathsAreFoundInLowerCaseInInsertionOrder)
{
    ObjectPtr<ResourceManager> resources = MakeObject<ResourceManager>();
    resources->AddPath("textures/logo", 5);
    resources->AddPath("sounds/click", 6);
    resources->AddPath("textures/logo", 3);
    resources->AddPath("Textures/Upper", 4);

    // The query is lowered to "textures/logo" and matches two entries. They come back as 5 then 3,
    // the order in which they were added, not sorted by path id.
    std::span<const ResourcePathEntry> found = resources->GetPathRange("Textures/Logo");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].second.pathID, 5);
    EXPECT_EQ(found[1].second.pathID, 3);
    // Keys are compared as stored: one written with capitals is never found.
    EXPECT_TRUE(resources->GetPathRange("Textures/Upper").empty());
    // A key must match as a whole; a leading folder name alone finds nothing.
    EXPECT_TRUE(resources->GetPathRange("textures").empty());

    // A stored container out of order is sorted by the read, equal keys kept in stored order.
    ObjectPtr<ResourceManager> read = MakeObject<ResourceManager>();
    StoreAndRead(*resources, *read, "ResourceManager");
    found = read->GetPathRange("TEXTURES/LOGO");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].second.pathID, 3);
}

TEST(ResourceManager, DependenciesLoadScriptsFirstAndStopAtCycles)
{
    ObjectPtr<ResourceManager> resources = MakeObject<ResourceManager>();
    // Builds one entry: the object's path id and the path ids it depends on directly.
    auto dependency = [](int64_t object, std::vector<int64_t> ids)
    {
        ResourceManagerDependency entry;
        entry.object.pathID = object;
        for (int64_t id : ids)
        {
            entry.dependencies.push_back({});
            entry.dependencies.back().pathID = id;
        }
        return entry;
    };
    // A -> B -> C (a script), and a cycle D -> E -> D; stored unsorted.
    resources->SetDependentAssets(
        {dependency(20, {21}), dependency(10, {11}), dependency(11, {12}), dependency(21, {20})});
    std::vector<int64_t> loaded;
    // The first function gives an object's class id, the second loads it. Id 12 answers 115 and so
    // counts as a script; the others answer 28.
    ResourceManager::DependencyLoader loader{[](int64_t id) { return id == 12 ? 115 : 28; },
                                             [&](int64_t id)
                                             {
                                                 loaded.push_back(id);
                                             }};

    resources->PreloadDependencies(10, loader);
    // 10 needs 11, which needs 12. The script 12 is loaded ahead of the rest, then the reached
    // objects 11 and 12 follow in turn, so 12 appears twice. The starting object 10 is not loaded,
    // as nothing depends on it.
    EXPECT_EQ(loaded, (std::vector<int64_t>{12, 11, 12}));

    loaded.clear();
    resources->PreloadDependencies(20, loader);
    // In the cycle 20 is itself a dependency of 21, so it is loaded once, and the walk ends there.
    EXPECT_EQ(loaded, (std::vector<int64_t>{21, 20}));

    loaded.clear();
    // An object without an entry has nothing to preload and is not loaded itself.
    resources->PreloadDependencies(99, loader);
    EXPECT_TRUE(loaded.empty());
}

namespace
{
// The resolver is a free function with no object to carry its data, so the ids are kept here.
std::map<int64_t, InstanceID> g_ResourceIDs;

// Ignores the path and answers 0, meaning no object, for a local id the test did not list.
InstanceID ResolveForTest(const char*, int64_t localID)
{
    auto found = g_ResourceIDs.find(localID);
    return found != g_ResourceIDs.end() ? found->second : 0;
}
} // namespace

TEST(BuiltinResources, FixedLocalIdsAndTypedLookUps)
{
    const int32_t texture2D = NameToClassID("Texture2D");
    const int32_t font = NameToClassID("Font");
    const int32_t mesh = NameToClassID("Mesh");
    ObjectPtr<Object> texture(CreateObjectByClassID(texture2D, 0, kMemBaseObject));
    ObjectPtr<Object> arial(CreateObjectByClassID(font, 0, kMemBaseObject));
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(arial, nullptr);
    // Both objects go by the name "Arial.ttf" below, so only the class passed in decides between
    // 10103 and 10102.
    g_ResourceIDs = {
        {10103, texture->GetInstanceID()}, {10102, arial->GetInstanceID()}, {10001, texture->GetInstanceID()}};

    BuiltinResourceManager& manager = GetBuiltinResourceManager();
    // The manager is shared, so entries left from before would upset the count of 92.
    manager.Clear();
    manager.SetResolver(&ResolveForTest);
    InitializeBuiltinResources();
    EXPECT_TRUE(manager.IsInitialized());
    EXPECT_EQ(manager.GetEntries().size(), 92u);

    EXPECT_EQ(manager.GetResourceLocalID(texture2D, "Arial.ttf"), 10103);
    EXPECT_EQ(manager.GetResourceLocalID(font, "Arial.ttf"), 10102);
    EXPECT_EQ(manager.GetResourceLocalID(texture2D, "GameSkin/slidert humb hover.png"), 11012);
    EXPECT_EQ(manager.GetResourceLocalID(NameToClassID("MonoScript"), "GUISkin"), 12001);
    EXPECT_EQ(manager.GetResourceLocalID(mesh, "icosphere.fbx"), 10211);
    EXPECT_EQ(manager.GetResourceLocalID(NameToClassID("Shader"), "GIDebug-UV1sAsPositions.shader"), 10793);
    EXPECT_EQ(manager.GetResourceLocalID(NameToClassID("Shader"), "Terrain-Specular-Base.shader"), 10807);
    EXPECT_EQ(manager.GetResourceLocalID(NameToClassID("Shader"), "TerrainDetails-Vertexlit.shader"), 10810);
    EXPECT_EQ(manager.GetResource(texture2D, "Arial.ttf"), texture.get());
    EXPECT_EQ(manager.GetResource(font, "Arial.ttf"), arial.get());

    struct Case
    {
        int32_t classID;
        const char* name;
    };

    // Three ways to fail: a name in the wrong case, a name asked for under the mesh class that is
    // no mesh, and a proper mesh name whose local id the resolver does not know.
    const Case failures[] = {{mesh, "cube.fbx"}, {mesh, "Soft.psd"}, {mesh, "Cube.fbx"}};
    for (const Case& c : failures)
    {
        SCOPED_TRACE(c.name);
        // Starts as a real object so that the null check below proves what the call returned.
        Object* object = texture.get();
        const std::string reports = CaptureReports([&] { object = manager.GetResource(c.classID, c.name); });
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(CountOccurrences(reports, std::string("The resource ") + c.name +
                                                " could not be loaded from the resource file!"),
                  1u);
    }
    manager.SetResolver(nullptr);
    manager.Clear();
}

TEST(BuiltinResources, InstanceIDsComeFromThePersistentManagerWithoutAResolver)
{
    // Must come before any id is asked for: with no resolver set, ids are derived from the
    // resource file's path and the local id, 10202 for the cube.
    InitPersistentManager();
    BuiltinResourceManager& manager = GetBuiltinResourceManager();
    manager.Clear();
    InitializeBuiltinResources();
    const InstanceID cube = manager.GetResourceInstanceID(NameToClassID("Mesh"), "Cube.fbx");
    EXPECT_NE(cube, 0);
    EXPECT_EQ(cube, GetPersistentManager().GetInstanceIDForPathAndLocalID(kDefaultResourcesPath, 10202));
    EXPECT_NE(manager.GetResourceInstanceID(NameToClassID("Mesh"), "Quad.fbx"), cube);
    manager.Clear();
    // The manager table tests assert that no persistent manager exists, so this one must not
    // outlive the test.
    CleanupPersistentManager();
}
