/*
 * Tests how bundles are extracted from web streams and unloaded again, from container bytes built
 * in memory to the loaded text asset. A test typically feeds a container to a stream, extracts it
 * while capturing reports, and then checks the open files of the persistent manager, the mounted
 * redirects and the bundle registry. The source objects used for building are dropped before
 * extraction, so that object searches see only what was loaded. Bundle names and archive paths are
 * shared process-wide, so loops that reuse a name unload the bundle before the next round.
 */
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/tests/AssetBundleTestSupport.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Files/AssetBundleFileSystem.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Web/DownloadCache.h"
#include "Runtime/Web/FileStream.h"
#include "Runtime/Web/WebStream.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace
{
using ExtractionTest = BundleTest;

constexpr const char* kPackageMessage = "The vorla3d file is not a valid AssetBundle.";

// A bundle file (AssetBundle object at local id 1, one text asset) as bytes.
std::vector<uint8_t> BundleFileBytes(BundleTest& test, const std::string& name)
{
    AssetBundleBuild build = test.TextBundle(name, {"assets/a.txt"});
    std::vector<uint8_t> bytes;
    // A failed build is recorded but does not stop the function: the ASSERT macros return without
    // a value and so cannot be used in a helper that returns one.
    EXPECT_TRUE(BuildAssetBundleFile(build, bytes));
    // The source objects have done their work once the bytes exist. Left alive, they could be
    // mistaken for objects loaded from the bundle.
    test.ForgetMadeObjects();
    return bytes;
}

std::vector<uint8_t> Container(const std::vector<WebStreamBuildEntry>& entries)
{
    std::vector<uint8_t> container;
    EXPECT_TRUE(BuildWebStreamContainer(entries, {}, container));
    return container;
}

// Installs a fresh BuildSettings manager for the length of a scope, so a test can state the class
// and script hashes of the running build. Tests check the pointer for null before using it.
class BuildSettingsSlot
{
public:
    BuildSettingsSlot()
    {
        GameManager* manager = CreateManagerFromCode(kBuildSettingsSlot);
        SetManagerBySlot(kBuildSettingsSlot, manager);
        settings = static_cast<BuildSettings*>(manager);
    }

    ~BuildSettingsSlot()
    {
        // The slot is emptied before the object is deleted, so the manager table never points at a
        // deleted manager.
        SetManagerBySlot(kBuildSettingsSlot, nullptr);
        DeleteObjectNow(settings);
    }

    BuildSettingsSlot(const BuildSettingsSlot&) = delete;
    BuildSettingsSlot& operator=(const BuildSettingsSlot&) = delete;

    BuildSettings* settings = nullptr;
};

// Makes distinguishable hashes: one byte carries the value and the others keep their default, so
// HashOf(7) and HashOf(8) differ while two calls with 7 agree.
Hash128 HashOf(uint8_t value)
{
    Hash128 hash;
    hash.hashData.bytes[3] = value;
    return hash;
}
} // namespace

TEST_F(ExtractionTest, PackageCheckAndArchiveFolders)
{
    struct Case
    {
        std::vector<std::string> names;
        const char* openPath; // null: refused or nothing opened there
        const char* message;  // null: no report
    };

    // The first entry's name decides the folder. "CAB-1234" gets a folder of its own name and
    // opens as "archive:/CAB-1234/CAB-1234". "MyCABinet" is accepted too but gets no folder, so it
    // sits directly below "archive:/".
    const Case cases[] = {
        {{"CAB-1234"}, "archive:/CAB-1234/CAB-1234", nullptr},
        {{"MyCABinet"}, "archive:/MyCABinet", nullptr},
        {{"CustomAssetBundle-9"}, "archive:/CustomAssetBundle-9/CustomAssetBundle-9", nullptr},
        {{"data.bin"}, nullptr, kPackageMessage},
        // A second entry with "BuildPlayer-" makes a scene bundle whatever the first is: the package
        // check passes, but "data.bin" is no serialized file, so no bundle object is found.
        {{"data.bin", "BuildPlayer-Arena"}, nullptr, "is not compatible with this newer version"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.names[0]);
        std::vector<WebStreamBuildEntry> entries;
        for (const std::string& name : c.names)
        {
            entries.push_back({name, BundleFileBytes(*this, name)});
        }
        WebStream& stream = StreamOf(Container(entries));
        AssetBundle* bundle = nullptr;
        const std::string reports =
            CaptureReports([&] { bundle = ExtractAssetBundle(&stream, "bundle.vorla3d", true); });
        // The path doubles as the expected outcome: a null path means that no bundle may come
        // back.
        EXPECT_EQ(bundle != nullptr, c.openPath != nullptr);
        if (c.message == nullptr)
        {
            // A bundle that loads must do so without any report, so the captured text is compared
            // as a whole and not searched.
            EXPECT_EQ(reports, "");
        }
        else
        {
            EXPECT_NE(reports.find(c.message), std::string::npos) << reports;
        }
        if (c.openPath != nullptr)
        {
            EXPECT_TRUE(IsOpenInPersistentManager(c.openPath));
            // The asset is stored as "assets/a.txt" but found by its bare name "a"; the null class
            // puts no restriction on the type.
            auto* text = dynamic_cast<TextAsset*>(bundle->LoadAsset("a", nullptr));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->GetScript(), "text of assets/a.txt");
            UnloadAssetBundle(*bundle, true);
            EXPECT_FALSE(IsOpenInPersistentManager(c.openPath));
        }
        // Holds for refused and for unloaded bundles alike: neither may leave a mounted entry
        // behind, which the next case would otherwise inherit.
        EXPECT_EQ(AssetBundleFileSystem::Get().RedirectCount(), 0u);
    }
}

TEST_F(ExtractionTest, ContainerWithoutEntriesIsNoBundle)
{
    WebStream& stream = StreamOf(Container({}));
    const std::string reports = CaptureReports([&] { EXPECT_EQ(ExtractAssetBundle(&stream, "x", true), nullptr); });
    EXPECT_NE(reports.find(kPackageMessage), std::string::npos) << reports;
    // A null stream must give null as well; whether it reports anything is not checked here.
    EXPECT_EQ(ExtractAssetBundle(nullptr, "x", true), nullptr);
}

TEST_F(ExtractionTest, SameStreamTwiceGivesTheSameBundleAndSameFilesAreRefused)
{
    AssetBundleBuild build = TextBundle("twice", {"assets/a.txt"});
    std::vector<uint8_t> container;
    ASSERT_TRUE(BuildAssetBundle(build, {}, container));
    WebStream& first = StreamOf(container);
    ForgetMadeObjects();
    AssetBundle* bundle = ExtractAssetBundle(&first, "first", true);
    ASSERT_NE(bundle, nullptr);
    // The stream remembers its bundle by instance id. That is how the second extraction of the
    // same stream returns the existing bundle, without a report and without opening the files
    // again.
    EXPECT_EQ(first.assetBundleID, bundle->GetInstanceID());
    EXPECT_EQ(CaptureReports([&] { EXPECT_EQ(ExtractAssetBundle(&first, "first", true), bundle); }), "");

    // The bytes are the same but the stream is new and remembers no bundle, so extraction goes
    // ahead and runs into archive paths that the first bundle already has open.
    WebStream& second = StreamOf(container);
    const std::string reports =
        CaptureReports([&] { EXPECT_EQ(ExtractAssetBundle(&second, "second", true), nullptr); });
    EXPECT_NE(reports.find("The AssetBundle 'second' can't be loaded because another AssetBundle with the same files "
                           "are already loaded"),
              std::string::npos)
        << reports;
    // The first bundle is untouched.
    EXPECT_TRUE(IsOpenInPersistentManager(AssetBundleFilePath("twice")));
    // The refusal must not close the shared paths or replace the registry entry, since both belong
    // to the first bundle.
    EXPECT_NE(bundle->LoadAsset("a", nullptr), nullptr);
    EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("twice"), bundle);
}

TEST_F(ExtractionTest, LayoutHashesOfFilesWithoutTreesMustMatchTheBuild)
{
    BuildSettingsSlot slot;
    ASSERT_NE(slot.settings, nullptr);
    // The running build has layout hash 7 for text assets and 9 for bundles; the cases below vary
    // only what the file claims for text assets.
    slot.settings->runtimeClassHashes.push_back(ClassHashEntry{TextAsset::kClassID, SerializedHash128{HashOf(7)}});
    slot.settings->runtimeClassHashes.push_back(ClassHashEntry{AssetBundle::kClassID, SerializedHash128{HashOf(9)}});

    struct Case
    {
        const char* what;
        bool trees;
        uint8_t textHash;
        bool loads;
    };

    const Case cases[] = {
        {"matching hashes", false, 7, true},
        {"class hash differs", false, 8, false},
        {"type trees skip the check", true, 8, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AssetBundleBuild build = TextBundle("hashes", {"assets/a.txt"});
        build.withTypeTrees = c.trees;
        // The bundle class always matches with 9, so the text hash alone decides: 7 equals the
        // build's value and loads, 8 does not. With type trees in the file, the same 8 loads
        // because the hashes are not compared.
        build.typeHashes = {{AssetBundle::kClassID, HashOf(9)}, {TextAsset::kClassID, HashOf(c.textHash)}};
        AssetBundle* bundle = nullptr;
        const std::string reports = CaptureReports([&] { bundle = Load(build); });
        EXPECT_EQ(bundle != nullptr, c.loads);
        if (!c.loads)
        {
            EXPECT_NE(reports.find("The AssetBundle 'http://127.0.0.1/hashes' could not be loaded because it contains "
                                   "run-time classes of incompatible version. Rebuild the AssetBundle to fix this "
                                   "error."),
                      std::string::npos)
                << reports;
        }
        // A refused bundle must have its file closed again, so the open state has to follow the
        // expected result.
        EXPECT_EQ(IsOpenInPersistentManager(AssetBundleFilePath("hashes")), c.loads);
        if (bundle != nullptr)
        {
            // Each case reuses the name "hashes", and a bundle still loaded would make the next
            // one fail as a duplicate of the same files.
            UnloadAssetBundle(*bundle, true);
        }
    }
}

TEST_F(ExtractionTest, RuntimeCheckRefusesAndUnloadsTheBundleWithItsObjects)
{
    // A stored bundle built for another runtime, and a file without any bundle object.
    AssetBundleBuild old = TextBundle("old-runtime", {"assets/a.txt"});
    // Everything else about this bundle is valid, so the runtime number is the only ground for
    // refusal.
    old.runtimeCompatibility = 0;
    TextAsset& loose = MakeText("loose", "");
    SerializedFileWriter writer;
    // The file holds a single text asset and no bundle object. It is a well-formed serialized file
    // that opens, yet has nothing to return as a bundle.
    writer.AddObject(3, loose);
    std::vector<uint8_t> looseFile;
    ASSERT_TRUE(writer.WriteToMemory(looseFile));

    struct Case
    {
        const char* what;
        std::vector<uint8_t> container;
        const char* path;
    };

    std::vector<uint8_t> oldContainer;
    ASSERT_TRUE(BuildAssetBundle(old, {}, oldContainer));
    const Case cases[] = {
        {"runtime compatibility 0", oldContainer, "archive:/CAB-old-runtime/CAB-old-runtime"},
        {"no bundle object", Container({{"CAB-loose", looseFile}}), "archive:/CAB-loose/CAB-loose"},
    };
    // Has to come after both containers are written, because the writers read these objects, and
    // before the loop, because the counts of 0 below would include them.
    ForgetMadeObjects();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WebStream& stream = StreamOf(c.container);
        AssetBundle* bundle = nullptr;
        const std::string reports = CaptureReports([&] { bundle = ExtractAssetBundle(&stream, "refused", true); });
        EXPECT_EQ(bundle, nullptr);
        EXPECT_NE(reports.find("The AssetBundle 'refused' could not be loaded because it is not compatible with this "
                               "newer version of the Vorla runtime. Rebuild the AssetBundle to fix this error."),
                  std::string::npos)
            << reports;
        EXPECT_FALSE(IsOpenInPersistentManager(c.path));
        // Refusing happens after the file was opened, so the bundle object and the assets must
        // both be gone, not just the null result returned.
        EXPECT_EQ(FindObjectIDsOfClass(AssetBundle::kClassID, nullptr, false), 0u);
        EXPECT_EQ(FindObjectIDsOfClass(TextAsset::kClassID, nullptr, false), 0u);
    }
}

TEST_F(ExtractionTest, UnloadKeepsOrDeletesObjectsAndUnmountsResourceEntries)
{
    for (bool unloadAll : {false, true})
    {
        SCOPED_TRACE(unloadAll ? "all objects" : "objects kept");
        AssetBundleBuild build = TextBundle("with-resource", {"assets/a.txt"});
        // The resource bytes become a second container entry beside the serialized file, which is
        // why two redirects are expected below.
        build.resource = {9, 8, 7, 6};
        std::vector<uint8_t> container;
        ASSERT_TRUE(BuildAssetBundle(build, {}, container));
        ForgetMadeObjects();
        AssetBundle* bundle = ExtractAssetBundle(&StreamOf(container), "resource", true);
        ASSERT_NE(bundle, nullptr);
        const std::string resource = AssetBundleFilePath("with-resource") + ".resS";
        EXPECT_EQ(AssetBundleFileSystem::Get().RedirectCount(), 2u);
        EXPECT_FALSE(IsOpenInPersistentManager(resource)) << "a resource entry is no serialized file";
        auto* text = dynamic_cast<TextAsset*>(bundle->LoadAsset("a", nullptr));
        ASSERT_NE(text, nullptr);
        // The id is taken now because unloading with all objects deletes the asset, and the
        // pointer may not be touched afterwards.
        const InstanceID textID = text->GetInstanceID();

        UnloadAssetBundle(*bundle, unloadAll);
        EXPECT_EQ(AssetBundleFileSystem::Get().RedirectCount(), 0u);
        EXPECT_FALSE(IsOpenInPersistentManager(AssetBundleFilePath("with-resource")));
        EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("with-resource"), nullptr);
        EXPECT_EQ(FindObjectIDsOfClass(AssetBundle::kClassID, nullptr, false), 0u);
        Object* kept = FindLoadedObject(textID);
        // With unloadAll false the asset must survive its bundle, with true it must be gone. The
        // file, the mounts and the bundle object go in both rounds.
        EXPECT_EQ(kept != nullptr, !unloadAll);
        if (kept != nullptr)
        {
            EXPECT_EQ(static_cast<TextAsset*>(kept)->GetScript(), "text of assets/a.txt");
            // The kept object is no longer linked to the file: loading the bundle again reads a new one.
            AssetBundle* again = ExtractAssetBundle(&StreamOf(container), "resource again", true);
            ASSERT_NE(again, nullptr);
            Object* reread = again->LoadAsset("a", nullptr);
            EXPECT_NE(reread, nullptr);
            // Comparing addresses is meaningful because the kept object is still alive, so a new
            // object cannot have taken its place in memory.
            EXPECT_NE(reread, kept);
            UnloadAssetBundle(*again, true);
            // Once its bundle is unloaded, the kept object belongs to no file, and no later bundle
            // unload would remove it.
            DeleteObjectNow(kept);
        }
    }
}

TEST_F(ExtractionTest, BundleWithoutMemoryStreamIsNotUnloaded)
{
    // The bundle is created directly and not extracted, so no stream stands behind it.
    auto* bundle = static_cast<AssetBundle*>(CreateObjectByClassID(AssetBundle::kClassID, 0, kMemBaseObject));
    bundle->m_AssetBundleName.SetCString("streamless");
    GetAssetBundleManager().RegisterAssetBundle(*bundle);
    const std::string reports = CaptureReports([&] { UnloadAssetBundle(*bundle, true); });
    EXPECT_NE(reports.find("Resource file has already been unloaded."), std::string::npos) << reports;
    // Unloading stops at the report: the bundle is still registered although all objects were to
    // go.
    EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("streamless"), bundle);
}

TEST_F(ExtractionTest, AFileThatDoesNotOpenClosesTheOnesOpenedBefore)
{
    // 64 equal bytes that form no serialized file. The entry's extension "assets" makes extraction
    // treat it as one and try to open it.
    std::vector<uint8_t> garbage(64, 0x5A);
    WebStream& stream =
        StreamOf(Container({{"CAB-torn", BundleFileBytes(*this, "torn")}, {"CAB-torn.assets", garbage}}));
    AssetBundle* bundle = nullptr;
    const std::string reports = CaptureReports([&] { bundle = ExtractAssetBundle(&stream, "torn.vorla3d", true); });
    EXPECT_EQ(bundle, nullptr);
    EXPECT_NE(reports.find("The AssetBundle 'torn.vorla3d' can't be loaded because it was not built with the right "
                           "version or build target."),
              std::string::npos)
        << reports;
    // The good file comes first in the container and is already open when the second one fails.
    // Extraction has to undo that step too, closing the file and removing the mounts.
    EXPECT_FALSE(IsOpenInPersistentManager("archive:/CAB-torn/CAB-torn"));
    EXPECT_FALSE(IsOpenInPersistentManager("archive:/CAB-torn/CAB-torn.assets"));
    EXPECT_EQ(AssetBundleFileSystem::Get().RedirectCount(), 0u);
}

TEST_F(ExtractionTest, ScriptLayoutHashesAreLookedUpByScriptIdentity)
{
    BuildSettingsSlot slot;
    ASSERT_NE(slot.settings, nullptr);
    const Hash128 script = HashOf(21);
    // The first hash identifies the script and the second is its layout in the running build:
    // identity 21 expects layout 22.
    slot.settings->scriptHashes.push_back(ScriptHashEntry{SerializedHash128{script}, SerializedHash128{HashOf(22)}});

    // The identity stays 21 in both rounds, so the script is always found; 22 then matches its
    // layout and 23 does not.
    for (uint8_t stored : {22, 23})
    {
        SCOPED_TRACE(int(stored));
        // The text asset stands in for a script object: it is stored under the script type's
        // negative type id, which is all the check looks at.
        TextAsset& text = MakeText("scripted", "");
        AssetBundle* object =
            static_cast<AssetBundle*>(CreateObjectByClassID(AssetBundle::kClassID, 0, kMemBaseObject));
        SerializedFileWriter writer(false);
        const int16_t scriptType = writer.AddScriptType(SerializedScriptType{0, 2});
        writer.SetTypeHashes(SerializedFileWriter::ScriptTypeID(scriptType), script, HashOf(stored));
        // A bundle object at local id 1 is still needed, or the file would be refused for having
        // none before the script hashes could decide the result.
        writer.AddObject(1, *object);
        writer.AddObject(2, text, scriptType);
        std::vector<uint8_t> file;
        ASSERT_TRUE(writer.WriteToMemory(file));
        // This object was created directly and is deleted by hand, while the text asset came from
        // the fixture's MakeText and goes with the next call.
        DeleteObjectNow(object);
        ForgetMadeObjects();
        WebStream& stream = StreamOf(Container({{"CAB-scripted", file}}));
        AssetBundle* bundle = nullptr;
        const std::string reports = CaptureReports([&] { bundle = ExtractAssetBundle(&stream, "scripted", true); });
        const bool matches = stored == 22;
        EXPECT_EQ(bundle != nullptr, matches);
        // The report must appear exactly when the hashes differ, so a match that loads but still
        // complains fails as well.
        EXPECT_EQ(reports.find("The AssetBundle 'scripted' could not be loaded because it references scripts that "
                               "are not compatible with the currently loaded ones.") != std::string::npos,
                  !matches)
            << reports;
        EXPECT_EQ(IsOpenInPersistentManager("archive:/CAB-scripted/CAB-scripted"), bundle != nullptr);
        if (bundle != nullptr)
        {
            UnloadAssetBundle(*bundle, true);
        }
    }
}

namespace
{
// A library folder below a temporary root, so that web streams can write into the download cache.
class CacheFolders final : public PlatformFolders
{
public:
    CacheFolders()
    {
        // mkdtemp replaces the X characters in place and returns the same buffer, so the pattern
        // must be a writable array; the member then copies the finished path.
        char pattern[] = "/tmp/vorla-bundle-cache-XXXXXX";
        m_Root = mkdtemp(pattern);
        SetPlatformFolders(this);
    }

    ~CacheFolders() override
    {
        // The caching manager goes first, while the folders are still installed and the directory
        // exists. Only then is the folder provider taken out and the tree deleted.
        DestroyCachingManager();
        SetPlatformFolders(nullptr);
        std::filesystem::remove_all(m_Root);
    }

    CacheFolders(const CacheFolders&) = delete;
    CacheFolders& operator=(const CacheFolders&) = delete;

    // Only the library path leads to a real directory; the other folders are answered with an
    // empty string.
    FileString GetApplicationBundlePath() const override { return FileString(); }

    FileString GetUserDocumentsPath() const override { return FileString(); }

    FileString GetUserCachesPath() const override { return FileString(); }

    FileString GetHomePath() const override { return FileString(); }

    FileString GetUserLibraryPath() const override { return FileString(m_Root.c_str()); }

private:
    std::string m_Root;
};
} // namespace

TEST_F(ExtractionTest, ABundleInTheDownloadCacheIsNotUnloaded)
{
    // Declared first so that it is destroyed last among the locals, after the stream has been
    // released at the end of the test.
    CacheFolders folders;
    AssetBundleBuild build = TextBundle("cached", {"assets/a.txt"});
    std::vector<uint8_t> container;
    ASSERT_TRUE(BuildAssetBundle(build, {}, container));
    ForgetMadeObjects();
    Hash128 version;
    version.hashData.bytes[0] = 1;
    WebStream* stream = WebStream::Create("http://127.0.0.1/cached", version, 0);
    // The test takes a reference of its own and lists the stream with the fixture's others; both
    // steps are taken back by hand at the end.
    stream->Retain();
    m_Streams.push_back(stream);
    stream->Feed(container.data(), container.size(), true);
    stream->WaitAndUpdate();
    ASSERT_FALSE(stream->HasError()) << stream->GetError().c_str();
    ASSERT_NE(stream->GetFileStream(), nullptr);
    const int kind = stream->GetFileStream()->GetKind();
    // The checks below only mean something for a stream that writes to disk, so any other kind
    // ends the test here. The kind is printed on failure.
    ASSERT_TRUE(kind == FileStream::kCompressedDiskCache || kind == FileStream::kUncompressedDiskCache) << kind;

    AssetBundle* bundle = ExtractAssetBundle(stream, "cached", true);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(AssetBundleFileSystem::Get().RedirectCount(), 0u) << "disk-cache files are not mounted";
    EXPECT_NE(bundle->LoadAsset("a", nullptr), nullptr);
    const std::string path = AssetBundleFilePath("cached");
    const std::string reports = CaptureReports([&] { UnloadAssetBundle(*bundle, true); });
    // The same report as for a bundle without a stream: a disk-cache stream does not count as a
    // memory stream, so unloading leaves the registry entry and the open file alone.
    EXPECT_NE(reports.find("Resource file has already been unloaded."), std::string::npos) << reports;
    EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("cached"), bundle);
    EXPECT_TRUE(IsOpenInPersistentManager(path));

    // Taken down by hand, as nothing in the engine unloads such a bundle.
    GetAssetBundleManager().UnregisterAssetBundle(*bundle);
    // The registry stores a bare pointer, so the bundle was unregistered before this call deletes
    // it. The objects are found through the file's path, and the file itself is closed last.
    UnloadAllObjectsOfFile(path.c_str());
    GetPersistentManager().UnloadStream(path.c_str(), true);
    EXPECT_EQ(FindObjectIDsOfClass(AssetBundle::kClassID, nullptr, false), 0u);
    // The stream lets go of its cache folder before the folders go.
    m_Streams.pop_back();
    // Gives back the reference taken after creation. The list entry was removed first, so the
    // fixture cannot release the stream a second time.
    stream->Release();
}
