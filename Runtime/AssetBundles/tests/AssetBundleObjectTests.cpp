/*
 * Covers the bundle object itself: how asset names resolve to container entries, how stored
 * bundles of different versions and forms read back, and how preload runs are checked, collected
 * and loaded. Name lookups work on bundles filled by hand, while the storage tests write a
 * serialized file into a container, turn that into a stream and extract the bundle from it. A
 * container entry points to its asset and to a run, an index and size into the bundle's preload
 * table, which lists the objects to read with that asset. Source objects are forgotten before
 * extraction so that the assets come from the file.
 */
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/AssetBundles/LoadAssetBundleOperation.h"
#include "Runtime/AssetBundles/tests/AssetBundleTestSupport.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Files/AssetBundleFileSystem.h"
#include "Runtime/Loading/PersistentLoadingBackend.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
using ObjectBundleTest = BundleTest;

// Leaves the bundle empty and unregistered by this helper. The tests here delete it directly with
// DeleteObjectNow.
AssetBundle& MakeBundle()
{
    return *static_cast<AssetBundle*>(CreateObjectByClassID(AssetBundle::kClassID, 0, kMemBaseObject));
}

// Writes the object layouts of the first two stored versions under the bundle's class id: version
// 1 maps paths straight to objects, version 2 lacks the runtime-compatibility field.
class OldLayoutBundle final : public NamedObject
{
public:
    explicit OldLayoutBundle(MemLabelIdentifier label)
        : NamedObject(label)
    {
    }

    // With the bundle's own class id in the file, the current AssetBundle class is the one that
    // reads these older records.
    int32_t ClassIDOfInstance() const override { return AssetBundle::kClassID; }

    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override { Transfer(transfer); }

    // The root is named "AssetBundle" to look like the real type, and the fields come from the
    // same Transfer that writes the data.
    void Transfer_TypeTree(TypeTreeTransfer& transfer) override
    {
        transfer.BeginField(CommonName::Base(), "AssetBundle", this, 0);
        Transfer(transfer);
        transfer.EndField();
    }

    // The version 1 pair: the path leads straight to an object pointer, with no room for a preload
    // run.
    struct OldEntry
    {
        EngineString first;
        PPtr<Object> second;

        static const char* GetTypeString() { return "pair"; }

        template <class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };

    // The version 2 pair: the path leads to an AssetInfo, which holds a preload index and size
    // besides the asset.
    struct Entry
    {
        EngineString first;
        AssetInfo second;

        static const char* GetTypeString() { return "pair"; }

        template <class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };

    template <class T>
    void Transfer(T& transfer)
    {
        // Declared ahead of the fields, because the reader needs the version to know which layout
        // follows.
        transfer.DeclareVersion(version);
        NamedObject::Transfer(transfer);
        if (version == 1)
        {
            // Version 1 stores neither a preload table nor a bundle name, and its main asset is a
            // bare pointer. Local variables are used since Transfer takes its argument by
            // reference.
            std::vector<OldEntry> entries{{"assets/a.txt", asset}};
            transfer.Transfer(entries, "m_Container");
            transfer.Transfer(asset, "m_MainAsset");
            return;
        }
        std::vector<PPtr<Object>> preload{asset};
        transfer.Transfer(preload, "m_PreloadTable");
        // The run of index 0 and size 1 covers exactly the one entry of the preload table written
        // above.
        std::vector<Entry> entries{{"assets/a.txt", AssetInfo{0, 1, asset}}};
        transfer.Transfer(entries, "m_Container");
        AssetInfo main{0, 1, asset};
        transfer.Transfer(main, "m_MainAsset");
        EngineString name("old");
        transfer.Transfer(name, "m_AssetBundleName");
    }

    // Has to be set before the object is handed to the writer, since it selects the layout.
    int32_t version = 1;
    PPtr<Object> asset;

protected:
    ~OldLayoutBundle() override = default;
};
} // namespace

TEST_F(ObjectBundleTest, NamesResolveThroughTheLastPathComponentIgnoringCase)
{
    AssetBundle& bundle = MakeBundle();
    TextAsset& hero = MakeText("hero", "");
    TextAsset& otherHero = MakeText("zoo hero", "");
    TextAsset& upper = MakeText("upper", "");
    // Inserted before the art entry although its path sorts after it, so finding the art hero by
    // its short name shows that path order decides, not which came first.
    bundle.m_Container.emplace("assets/zoo/hero.png", AssetInfo{0, 0, PPtr<Object>(otherHero.GetInstanceID())});
    bundle.m_Container.emplace("assets/art/hero.png", AssetInfo{0, 0, PPtr<Object>(hero.GetInstanceID())});
    bundle.m_Container.emplace("Assets/Upper.png", AssetInfo{0, 0, PPtr<Object>(upper.GetInstanceID())});
    TextAsset& bare = MakeText("bare", "");
    TextAsset& dotted = MakeText("dotted", "");
    bundle.m_Container.emplace("assets/bare", AssetInfo{0, 0, PPtr<Object>(bare.GetInstanceID())});
    bundle.m_Container.emplace("assets/two.dots.txt", AssetInfo{0, 0, PPtr<Object>(dotted.GetInstanceID())});

    struct Case
    {
        const char* name;
        Object* expected;
    };

    // A bare name is compared with the last path component, with or without its extension. A name
    // with a slash has to be the whole path, so "Art/Hero" finds nothing, and backslashes count as
    // slashes.
    const Case cases[] = {
        {"Hero", &hero},
        {"hero", &hero},
        {"hero.png", &hero},
        {"HERO.PNG", &hero},
        {"assets/art/hero.png", &hero},
        {"assets\\art\\hero.png", &hero},
        {"Assets/Zoo/Hero.png", &otherHero},
        {"Art/Hero", nullptr},
        {"hero.jpg", nullptr},
        {"Upper", nullptr}, // keys with upper-case letters are never found by name
        {"bare", &bare},
        {"bare.png", nullptr},
        {"two.dots.txt", &dotted},
        {"two.dots", nullptr}, // a name with a dot has an extension and is matched whole
        {"two", nullptr},      // only the last extension of a key is dropped
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bundle.LoadAsset(c.name, nullptr), c.expected);
    }

    std::vector<Object*> all;
    bundle.LoadAssetWithSubAssets("", nullptr, all);
    // The empty name finds no single asset in the cases above, but here it stands for the whole
    // container, including the key with upper-case letters.
    EXPECT_EQ(all.size(), 5u);
    // Two entries end in hero.png, and the range begins with the one whose path sorts first, which
    // is why LoadAsset returned the art hero.
    const AssetBundle::Range range = bundle.GetPathRange("HERO");
    ASSERT_NE(range.first, range.second);
    EXPECT_EQ(range.first->first, "assets/art/hero.png");
    DeleteObjectNow(&bundle);
}

TEST_F(ObjectBundleTest, SubAssetsShareAPathInInsertionOrder)
{
    AssetBundle& bundle = MakeBundle();
    TextAsset& first = MakeText("first", "");
    TextAsset& second = MakeText("second", "");
    bundle.m_Container.emplace("assets/sheet.png", AssetInfo{0, 0, PPtr<Object>(first.GetInstanceID())});
    bundle.m_Container.emplace("assets/sheet.png", AssetInfo{0, 0, PPtr<Object>(second.GetInstanceID())});
    // The id belongs to no object, so the path is found but its asset is not.
    bundle.m_Container.emplace("assets/gone.png", AssetInfo{0, 0, PPtr<Object>(-424242)});

    // With several entries under one path a plain load gives the first one inserted, and the call
    // for sub-assets gives all of them in that order.
    EXPECT_EQ(bundle.LoadAsset("sheet", nullptr), &first);
    std::vector<Object*> both;
    bundle.LoadAssetWithSubAssets("sheet", nullptr, both);
    EXPECT_EQ(both, (std::vector<Object*>{&first, &second}));
    // An entry whose object cannot be found is skipped.
    EXPECT_EQ(bundle.LoadAsset("gone", nullptr), nullptr);
    DeleteObjectNow(&bundle);
}

TEST_F(ObjectBundleTest, StoredBundleReadsBackInEveryFormWithItsRuns)
{
    for (bool trees : {true, false})
    {
        SCOPED_TRACE(trees ? "with type trees" : "without type trees");
        AssetBundleBuild build = TextBundle(trees ? "stored-trees" : "stored-plain", {"assets/a.txt", "assets/b.txt"});
        build.withTypeTrees = trees;
        build.dependencies = {"shared", "more"};
        // The second asset's run spans both objects, which makes the preload table two entries
        // long.
        build.assets[1].preload = {build.objects[0].object, build.objects[1].object};
        // Selects assets/b.txt, so the bundle's main asset should take over that run: index 0,
        // size 2.
        build.mainAsset = 1;
        // Stored ("VorlaRaw") and compressed ("VorlaWeb") containers unpack into memory alike.
        WebStreamBuildOptions options;
        // Compression is tied to the type tree setting, so two passes cover both containers and
        // both file forms, though not each combination of them.
        options.compressed = trees;
        AssetBundle* bundle = Load(build, true, options);
        ASSERT_NE(bundle, nullptr);
        EXPECT_STREQ(bundle->m_AssetBundleName.c_str(), build.name.c_str());
        EXPECT_EQ(bundle->m_RuntimeCompatibility, 1u);
        EXPECT_EQ(bundle->GetHideFlags(), 61u);
        ASSERT_EQ(bundle->m_Dependencies.size(), 2u);
        EXPECT_STREQ(bundle->m_Dependencies[1].c_str(), "more");
        ASSERT_EQ(bundle->m_PreloadTable.size(), 2u);
        EXPECT_EQ(bundle->m_MainAsset.preloadIndex, 0);
        EXPECT_EQ(bundle->m_MainAsset.preloadSize, 2);

        dynamic_array<InstanceID> ids(kMemTempAlloc);
        // An empty name with the flag off stands for the main asset, whose run has two objects
        // that are not loaded yet.
        bundle->CollectLoadPreloadIDs("", false, ids);
        EXPECT_EQ(ids.size(), 2u) << "the main asset's run";
        auto* text = dynamic_cast<TextAsset*>(bundle->LoadAsset("b", nullptr));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetScript(), "text of assets/b.txt");
        // Once the asset is loaded its run is not collected again.
        bundle->CollectLoadPreloadIDs("b", false, ids);
        EXPECT_TRUE(ids.empty());
        bundle->CollectLoadPreloadIDs("", true, ids);
        EXPECT_TRUE(ids.empty());
        UnloadAssetBundle(*bundle, true);
    }
}

TEST_F(ObjectBundleTest, EarlierStoredVersionsReadWithoutRuntimeCompatibility)
{
    for (int32_t version : {1, 2})
    {
        SCOPED_TRACE(version);
        TextAsset& text = MakeText("a", "old text");
        auto* old = static_cast<OldLayoutBundle*>(ProduceObject<OldLayoutBundle>(kMemBaseObject, 0));
        old->version = version;
        // The pointer is set from an instance id. The text has to be added to the same file below
        // so that the reference can be resolved on reading.
        old->asset = PPtr<Object>(text.GetInstanceID());
        SerializedFileWriter writer;
        writer.AddObject(1, *old);
        writer.AddObject(2, text);
        std::vector<uint8_t> file;
        ASSERT_TRUE(writer.WriteToMemory(file));
        // The writer works on the live object, so it is destroyed after the bytes exist and before
        // the bundle is extracted.
        DeleteUnregisteredObject(old);
        std::vector<uint8_t> container;
        // The version is part of the file name, so the two passes use CAB-old1 and CAB-old2 and do
        // not meet under one archive path.
        ASSERT_TRUE(BuildWebStreamContainer({{"CAB-old" + std::to_string(version), file}}, {}, container));
        WebStream& stream = StreamOf(container);
        ForgetMadeObjects();

        AssetBundle* bundle = ExtractAssetBundle(&stream, "old", false);
        ASSERT_NE(bundle, nullptr);
        // The field is missing from both old layouts and reads as 0, whereas a bundle stored in
        // the current form reads back 1.
        EXPECT_EQ(bundle->m_RuntimeCompatibility, 0u);
        ASSERT_EQ(bundle->m_Container.size(), 1u);
        const AssetInfo& entry = bundle->m_Container.begin()->second;
        // Version 1 entries are converted to an AssetInfo with an empty run and an empty table.
        // Version 2 keeps its run of one.
        EXPECT_EQ(entry.preloadSize, version == 1 ? 0 : 1);
        EXPECT_EQ(bundle->m_PreloadTable.size(), version == 1 ? 0u : 1u);
        // Holds for both versions, although version 1 stores the main asset as a bare pointer and
        // version 2 as an AssetInfo.
        EXPECT_EQ(bundle->m_MainAsset.asset, entry.asset);
        auto* loaded = dynamic_cast<TextAsset*>(bundle->LoadAsset("a", nullptr));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetScript(), "old text");
        UnloadAssetBundle(*bundle, true);
    }
}

TEST_F(ObjectBundleTest, RunsOutsideThePreloadTableRefuseTheBundle)
{
    struct Case
    {
        const char* what;
        int32_t index;
        int32_t size;
    };

    // The table has one entry, so a run of size 1 fits at index 0 alone. Index 1 would end at 2,
    // and INT32_MAX plus 1 does not fit in 32 bits, so the check cannot rely on a plain 32-bit
    // sum.
    const Case cases[] = {
        {"negative index", -1, 1},
        {"past the table", 1, 1},
        {"overflowing sum", INT32_MAX, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TextAsset& text = MakeText("a", "");
        AssetBundle& stored = MakeBundle();
        stored.m_PreloadTable.push_back(PPtr<Object>(text.GetInstanceID()));
        // The bad run is written without complaint. It is the extraction that has to refuse it.
        stored.m_Container.emplace("assets/a.txt", AssetInfo{c.index, c.size, PPtr<Object>(text.GetInstanceID())});
        SerializedFileWriter writer;
        writer.AddObject(1, stored);
        writer.AddObject(2, text);
        std::vector<uint8_t> file;
        ASSERT_TRUE(writer.WriteToMemory(file));
        // Deleted before the extraction, so the count of bundle objects at the end of the pass
        // covers just what the failed load created.
        DeleteObjectNow(&stored);
        std::vector<uint8_t> container;
        // The second file gives the container something besides the serialized file, so the checks
        // below also cover the cleanup of the redirects.
        ASSERT_TRUE(BuildWebStreamContainer({{"CAB-runs", file}, {"CAB-runs.resS", {1, 2, 3}}}, {}, container));
        WebStream& stream = StreamOf(container);
        ForgetMadeObjects();

        AssetBundle* bundle = nullptr;
        const std::string reports = CaptureReports([&] { bundle = ExtractAssetBundle(&stream, "runs", true); });
        EXPECT_EQ(bundle, nullptr);
        EXPECT_NE(reports.find("preload run outside its preload table of 1 entries"), std::string::npos) << reports;
        // A refused bundle must leave nothing behind: no open stream, no file redirect and no
        // bundle object. A leftover would also disturb the next pass, which uses the same file
        // name.
        EXPECT_FALSE(IsOpenInPersistentManager("archive:/CAB-runs/CAB-runs"));
        EXPECT_EQ(AssetBundleFileSystem::Get().RedirectCount(), 0u);
        EXPECT_EQ(FindObjectIDsOfClass(AssetBundle::kClassID, nullptr, false), 0u);
    }
}

TEST_F(ObjectBundleTest, AsyncLoadIsDoneAtOnceWhenNothingNeedsReading)
{
    AssetBundle& bundle = MakeBundle();
    TextAsset& text = MakeText("loaded", "");
    bundle.m_PreloadTable.push_back(PPtr<Object>(text.GetInstanceID()));
    bundle.m_Container.emplace("assets/loaded.txt", AssetInfo{0, 1, PPtr<Object>(text.GetInstanceID())});

    // Three ways of having nothing to read: a run that is already in memory, a name with no entry,
    // and an empty name in a bundle without a main asset. Each still yields an operation, not
    // null.
    for (const char* name : {"loaded", "missing", ""})
    {
        SCOPED_TRACE(name);
        LoadAssetBundleOperation* operation = bundle.LoadAssetAsync(name);
        ASSERT_NE(operation, nullptr);
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetProgress(), 1.0f);
        // An operation that is done at once still holds the caller's reference and has to be
        // released like any other.
        operation->Release();
    }
    EXPECT_EQ(bundle.LoadAsset("loaded", nullptr), &text);
    DeleteObjectNow(&bundle);
}

TEST_F(ObjectBundleTest, AsyncLoadReadsTheRunOnTheLoadingThread)
{
    AssetBundleBuild build = TextBundle("async", {"assets/first.txt", "assets/second.txt"});
    build.assets[1].preload = {build.objects[0].object, build.objects[1].object};
    AssetBundle* bundle = Load(build);
    ASSERT_NE(bundle, nullptr);
    // The ids are taken from the table's pointers without dereferencing them, so asking for them
    // does not load the objects.
    const InstanceID first = bundle->m_PreloadTable[0].GetInstanceID();
    const InstanceID second = bundle->m_PreloadTable[1].GetInstanceID();
    // Opening the bundle does not read its assets, which leaves the asynchronous load below
    // something to do.
    EXPECT_EQ(FindLoadedObject(first), nullptr);

    InstallPersistentLoadingBackend();
    // The spelling differs in case from the stored path, so the asynchronous call has to follow
    // the same name rules as LoadAsset.
    LoadAssetBundleOperation* operation = bundle->LoadAssetAsync("Second");
    ASSERT_NE(operation, nullptr);
    // Both objects of the run are queued, although a single asset was asked for.
    EXPECT_EQ(operation->GetObjectsToLoad().size(), 2u);
    // Only a level load can be held back before it completes.
    operation->SetActivationAllowed(false);
    EXPECT_TRUE(operation->GetActivationAllowed());
    // Blocks until the queued work is finished, so the lookups below do not race with the loading
    // thread.
    GetPreloadManager().WaitForAllOperations();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_NE(FindLoadedObject(first), nullptr);
    EXPECT_NE(FindLoadedObject(second), nullptr);
    // The synchronous load returns the object that the operation has already brought in, not a
    // second copy.
    EXPECT_EQ(bundle->LoadAsset("second", nullptr), FindLoadedObject(second));
    // The teardown order matters: the operation is released first, then the manager is destroyed,
    // then its backend is removed, and the bundle goes last.
    operation->Release();
    DestroyPreloadManager();
    RemovePersistentLoadingBackend();
    UnloadAssetBundle(*bundle, true);
}
