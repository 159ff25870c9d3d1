/*
 * Exercises the persistent manager and its id remapper against files that live in memory. The
 * fixture writes a tiny real file for each fake one, and the manager's opener callback then swaps
 * in the fake contents found under the resolved absolute path. From there the tests follow the
 * chain from path to file index to instance id and back, including references between files, which
 * are numbered relative to the active or writing file. Tests that set an active or writing index
 * put it back to -1 at the end. Two groups work without the fixture: the remapper range tests use
 * a bare remapper, and the lifetime test uses the global manager.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectHooks.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Serialize/IDRemapper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TypeConversions.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kTexture2D = 28;
constexpr int32_t kGameManager = 9; // abstract

// A stored file: objects by local id with their class ids, and the external-reference list.
class FakeFile : public PersistentFile
{
public:
    // Ordered by local id, which ListObjectIDs and GetHighestID depend on: ids are listed
    // ascending and the last key is the highest.
    std::map<int64_t, int32_t> objects;
    std::vector<std::string> externals;

    bool GetProduceData(int64_t localID, PersistentProduceData& data) const override
    {
        data.classID = GetClassID(localID);
        return data.classID != -1;
    }

    // Reads no fields. The persistent bit is the only trace a load leaves on the object.
    void ReadObject(int64_t, bool persistent, Object& object) override { object.SetPersistentBit(persistent); }

    bool IsAvailable(int64_t localID) const override { return objects.count(localID) != 0; }

    // Answers -1 for an id that is not stored, and GetProduceData turns that same -1 into a false
    // result.
    int32_t GetClassID(int64_t localID) const override
    {
        auto found = objects.find(localID);
        return found != objects.end() ? found->second : -1;
    }

    void ListObjectIDs(std::vector<int64_t>& localIDs) const override
    {
        for (const auto& object : objects)
        {
            localIDs.push_back(object.first);
        }
    }

    int64_t GetHighestID() const override { return objects.empty() ? 0 : objects.rbegin()->first; }

    size_t GetExternalRefCount() const override { return externals.size(); }

    // The index counts from 0, while file ids in references count from 1 because 0 means the file
    // itself. The pointer refers into the vector, so a later AddExternalRef can invalidate it.
    const char* GetExternalRefPath(size_t index) const override { return externals[index].c_str(); }

    void AddExternalRef(const char* pathName) override { externals.emplace_back(pathName); }
};

// Files that exist on disk (empty) and the fake contents the opener hands out for them.
class PersistentManagerTest : public testing::Test
{
protected:
    // Passes the fixture as user data, since Open is static and has no other way to reach m_Files.
    // This has to happen before a test opens its first file.
    void SetUp() override { m_Manager.SetFileOpener(&Open, this); }

    // Makes a file at an absolute temporary path and answers that path.
    std::string AddFile(const std::string& name, std::shared_ptr<FakeFile> contents)
    {
        std::string path = testing::TempDir() + "pm_" + name;
        // The file only has to exist on disk. Its single byte is never parsed, because Open
        // supplies the contents.
        EXPECT_TRUE(WriteBytesToFile("x", 1, path.c_str()));
        // The key must be the absolute form, as Open looks up the resolved path by exact,
        // case-sensitive comparison.
        m_Files[PathToAbsolutePath(path.c_str()).c_str()] = std::move(contents);
        return path;
    }

    // A path without registered contents gives null, which is how a test makes the opener refuse a
    // file that does exist on disk.
    static std::shared_ptr<PersistentFile> Open(const char* resolvedPath, void* userData)
    {
        auto& files = static_cast<PersistentManagerTest*>(userData)->m_Files;
        auto found = files.find(resolvedPath);
        return found != files.end() ? found->second : nullptr;
    }

    static std::shared_ptr<FakeFile> File(std::map<int64_t, int32_t> objects, std::vector<std::string> externals = {})
    {
        auto file = std::make_shared<FakeFile>();
        file->objects = std::move(objects);
        file->externals = std::move(externals);
        return file;
    }

    // Declared before m_Manager and so destroyed after it, which keeps the map behind the opener
    // alive for the manager's whole life.
    std::map<std::string, std::shared_ptr<FakeFile>> m_Files;
    PathNamePersistentManager m_Manager;
};

// Lookup ignores case but storage does not: the second spelling answers index 0 and leaves the
// stored text alone. With the last argument false an unknown path gives -1 and is not added, so
// the first real add still gets 0 and the next new path gets 1.
TEST_F(PersistentManagerTest, PathsDifferingInCaseShareOneIndexAndKeepTheFirstSpelling)
{
    EXPECT_EQ(m_Manager.FindOrAddPathIndex("Assets/Level.assets", false), -1);
    int32_t index = m_Manager.FindOrAddPathIndex("Assets/Level.assets", true);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(m_Manager.FindOrAddPathIndex("assets/LEVEL.ASSETS", true), index);
    EXPECT_EQ(m_Manager.FindOrAddPathIndex("ASSETS/level.assets", false), index);
    EXPECT_EQ(m_Manager.FindOrAddPathIndex("other", true), 1);
    EXPECT_STREQ(m_Manager.GetPathOfIndex(index).c_str(), "Assets/Level.assets");
    EXPECT_STREQ(m_Manager.GetPathOfIndexAsEngineString(index).c_str(), "Assets/Level.assets");
    // An index that was never handed out answers an empty path.
    EXPECT_TRUE(m_Manager.GetPathOfIndex(7).empty());
    // External references share the index space of plain paths, so OTHER finds the entry added as
    // other.
    EXPECT_EQ(m_Manager.FindOrAddExternalIndex(PersistentExternalRef{"OTHER"}, false), 1);
}

// Ids are even and grow by 2, so the first two objects get 2 and 4. The path is matched without
// regard to case here too, and no file has to exist for an id to be assigned.
TEST_F(PersistentManagerTest, IDsStartAtTwoAndContinuePastTenThousandAfterRaise)
{
    InstanceID first = m_Manager.GetInstanceIDForPathAndLocalID("a.assets", 5);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(m_Manager.GetInstanceIDForPathAndLocalID("A.assets", 5), first);
    EXPECT_EQ(m_Manager.GetInstanceIDForPathAndLocalID("a.assets", 6), 4);

    // Both outputs start at -2, a value the manager does not answer here, so the checks prove they
    // were written. A failed lookup also writes them, to -1 and 0.
    int32_t fileIndex = -2;
    int64_t localID = -2;
    EXPECT_TRUE(m_Manager.InstanceIDToFileAndLocalID(first, fileIndex, localID));
    EXPECT_EQ(fileIndex, 0);
    EXPECT_EQ(localID, 5);
    EXPECT_FALSE(m_Manager.InstanceIDToFileAndLocalID(1234, fileIndex, localID));
    EXPECT_EQ(fileIndex, -1);
    EXPECT_EQ(localID, 0);

    // After the raise the next id for a stored object is 10002, not 6, and objects created at
    // runtime with id 0 get ids of -10000 or lower. The two kinds stay apart by sign.
    m_Manager.RaiseIDCounters();
    EXPECT_EQ(m_Manager.GetInstanceIDForPathAndLocalID("a.assets", 7), 10002);
    Object* runtime = CreateObjectByClassID(kTexture2D, 0, kMemBaseObject);
    ASSERT_NE(runtime, nullptr);
    EXPECT_LE(runtime->GetInstanceID(), -10000);
    DeleteObjectNow(runtime);
}

// A reference is a pair of file id and local id. File id 0 is the active file, and file id n is
// entry n - 1 of its external list. The five filler paths push shared/B.assets to index 5, so its
// global index differs from its file id of 2 and mixing up the two would show.
TEST_F(PersistentManagerTest, ReferencesResolveThroughTheActiveFilesExternals)
{
    for (const char* path : {"p0", "p1", "p2", "p3", "p4"})
    {
        m_Manager.FindOrAddPathIndex(path, true);
    }
    EXPECT_EQ(m_Manager.FindOrAddPathIndex("shared/B.assets", true), 5);
    std::string level = AddFile("level", File({{1, kTexture2D}}, {"other.assets", "shared/b.assets"}));
    // Opening the file registers its externals. other.assets is new and gets the index after the
    // level, while shared/b.assets matches the existing entry 5 despite its case.
    ASSERT_NE(m_Manager.GetSerializedFile(level.c_str()), nullptr);
    int32_t levelIndex = m_Manager.FindOrAddPathIndex(level.c_str(), false);
    int32_t otherIndex = m_Manager.FindOrAddPathIndex("other.assets", false);
    EXPECT_EQ(otherIndex, levelIndex + 1);

    m_Manager.Lock();
    IDRemapper& remapper = m_Manager.GetIDRemapper();
    EXPECT_EQ(m_Manager.LocalReferenceToInstanceID(0, 7), 0) << "no active file";
    m_Manager.SetActiveFileIndex(levelIndex);

    struct Case
    {
        int32_t fileID;
        int64_t pathID;
        InstanceID expected;
    };

    // The expected ids are allocated through the remapper first, so equality shows that the
    // manager uses the same mapping. For example {2, 7} takes the second external, index 5, and
    // local id 7. A local id of 0 is the null reference whatever the file, and file ids of 3 or -1
    // lie outside the list of two; these cases give 0.
    const Case cases[] = {
        {2, 7, remapper.GetOrAllocateInstanceID(5, 7)},
        {1, 3, remapper.GetOrAllocateInstanceID(otherIndex, 3)},
        {0, 1, remapper.GetOrAllocateInstanceID(levelIndex, 1)},
        {2, 0, 0},
        {0, 0, 0},
        {3, 7, 0},
        {-1, 7, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fileID << "/" << c.pathID);
        EXPECT_EQ(m_Manager.LocalReferenceToInstanceID(c.fileID, c.pathID), c.expected);
    }
    m_Manager.Unlock();

    // The object model's reference conversion forwards to the manager.
    InstanceID viaObjectModel = -1;
    // Relies on the active file index still being set after Unlock. File id 2 is meaningless
    // without it, so the index is reset only after this check.
    SerializedReferenceToInstanceID(2, 7, viaObjectModel);
    EXPECT_EQ(viaObjectModel, m_Manager.GetInstanceIDForPathAndLocalID("shared/b.assets", 7));
    m_Manager.SetActiveFileIndex(-1);
}

// Absolute paths, drive letters, URLs and paths that climb out through .. are refused and get no
// index. Plain relative names, the remapped resource path and archive paths are accepted.
TEST_F(PersistentManagerTest, ExternalPathsOutsideTheDataFolderAreRefused)
{
    m_Manager.SetPathRemap("library/vorla default resources", "/somewhere/resources");
    const std::vector<std::string> refused = {"/etc/passwd",  "../secret.assets", "data/../../x", "C:/x.assets", "",
                                              "http://host/x"};
    std::vector<std::string> externals = refused;
    externals.push_back("sharedassets0.assets");
    externals.push_back("Library/Vorla Default Resources");
    externals.push_back("archive:/CAB-1/CAB-1");
    std::string path = AddFile("refusing", File({{1, kTexture2D}}, externals));

    // The assertion returns from the lambda only, not from the test, so the checks below run even
    // if the open fails.
    std::string console = CaptureReports([&] { ASSERT_NE(m_Manager.GetSerializedFile(path.c_str()), nullptr); });
    EXPECT_NE(console.find("outside the data folder"), std::string::npos);
    for (const std::string& name : refused)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(m_Manager.FindOrAddPathIndex(name.c_str(), false), -1);
    }
    EXPECT_NE(m_Manager.FindOrAddPathIndex("sharedassets0.assets", false), -1);
    EXPECT_NE(m_Manager.FindOrAddPathIndex("library/vorla default resources", false), -1);
    EXPECT_NE(m_Manager.FindOrAddPathIndex("archive:/CAB-1/CAB-1", false), -1);

    m_Manager.Lock();
    m_Manager.SetActiveFileIndex(m_Manager.FindOrAddPathIndex(path.c_str(), false));
    // Refused entries keep their place in the list, so the numbering of later ones does not shift.
    // File id 1 is the refused first entry and resolves to 0; file id 7 is entry 6,
    // sharedassets0.assets, right after the six refused ones.
    EXPECT_EQ(m_Manager.LocalReferenceToInstanceID(1, 4), 0);
    EXPECT_NE(m_Manager.LocalReferenceToInstanceID(7, 4), 0);
    m_Manager.SetActiveFileIndex(-1);
    m_Manager.Unlock();
}

// Inside a preallocated range an id is computed as first + 2 * local id. With 98 as the highest id
// the range starts at 100 and, for local ids up to 50, ends at 200. Local id 7 is therefore 114,
// in both directions.
TEST(IDRemapperRange, PreallocatedIDsAreComputedBothWays)
{
    IDRemapper remapper;
    remapper.SetHighestInstanceID(98);
    InstanceID first = 0;
    ASSERT_TRUE(remapper.PreallocateRange(3, 50, first));
    EXPECT_EQ(first, 100);
    EXPECT_EQ(remapper.GetHighestInstanceID(), 200);

    int32_t fileIndex = -1;
    int64_t localID = -1;
    EXPECT_TRUE(remapper.InstanceIDToFileAndLocalID(114, fileIndex, localID));
    EXPECT_EQ(fileIndex, 3);
    EXPECT_EQ(localID, 7);
    EXPECT_EQ(remapper.GetOrAllocateInstanceID(3, 7), 114);
    // Ids in the range are calculated on demand, so none is stored as a mapping.
    EXPECT_EQ(remapper.GetMappedCount(), 0u);

    // A local id past the range would compute an id the next allocation hands out again.
    InstanceID outside = remapper.GetOrAllocateInstanceID(3, 60);
    // The formula would give 220 for local id 60, beyond the range's end at 200. It gets an
    // ordinary stored mapping with the next free id instead.
    EXPECT_EQ(outside, 202);
    EXPECT_TRUE(remapper.InstanceIDToFileAndLocalID(outside, fileIndex, localID));
    EXPECT_EQ(localID, 60);

    // Once the range is cleared, 114 no longer resolves, since nothing was stored for it. A file
    // index of -1 gives id 0.
    remapper.ClearPreallocatedRange();
    EXPECT_FALSE(remapper.InstanceIDToFileAndLocalID(114, fileIndex, localID));
    EXPECT_EQ(remapper.GetOrAllocateInstanceID(-1, 7), 0);
}

TEST(IDRemapperRange, RangesPastTheLargestIDAreRefused)
{
    constexpr InstanceID kMax = std::numeric_limits<InstanceID>::max();

    struct Case
    {
        const char* what;
        InstanceID highest;
        int64_t largestLocalID;
    };

    // The second case misses by the smallest step: from first id 2, local id 1073741823 ends at
    // 2147483648, one above the largest 32-bit value. In the third the range would start at kMax -
    // 1 and local id 1 would need kMax + 1.
    const Case cases[] = {
        {"64-bit local id", 0, int64_t(1) << 40},
        {"just past the largest id", 0, int64_t(kMax) / 2},
        {"counter near the end", kMax - 3, 1},
        {"negative local id", 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        IDRemapper remapper;
        remapper.SetHighestInstanceID(c.highest);
        InstanceID first = -5;
        CaptureReports([&] { EXPECT_FALSE(remapper.PreallocateRange(1, c.largestLocalID, first)); });
        // A refusal leaves everything as it was: the output keeps its -5, no range becomes active
        // and the counter does not move.
        EXPECT_EQ(first, -5);
        EXPECT_FALSE(remapper.IsRangeActive());
        EXPECT_EQ(remapper.GetHighestInstanceID(), c.highest);
    }

    IDRemapper remapper;
    InstanceID first = 0;
    // The largest range that fits: 2 + 2 * 1073741822 is 2147483646, or kMax - 1, the highest even
    // id. The counter is then used up and stays so after the range is cleared, so the next
    // allocation reports an error and answers 0 rather than wrapping around.
    EXPECT_TRUE(remapper.PreallocateRange(1, int64_t(kMax - 2) / 2, first));
    EXPECT_EQ(remapper.GetRangeLast(), kMax - 1);
    remapper.ClearPreallocatedRange();
    std::string console = CaptureReports([&] { EXPECT_EQ(remapper.GetOrAllocateInstanceID(1, 1), 0); });
    EXPECT_NE(console.find("No instance id left"), std::string::npos);
}

// Both detach calls drop the id mapping, but only the one passing 1 also excludes the local id
// from the file. Local id 2 therefore disappears from listings and lookups, while local id 1 stays
// and can be found again.
TEST_F(PersistentManagerTest, ExcludedObjectsAreNoLongerListedOrAvailable)
{
    std::string path = AddFile("exclusions", File({{1, kTexture2D}, {2, kTexture2D}, {3, kGameManager}}));
    InstanceID destroyed = m_Manager.GetInstanceIDForPathAndLocalID(path.c_str(), 2);
    InstanceID left = m_Manager.GetInstanceIDForPathAndLocalID(path.c_str(), 1);
    InstanceID abstract = m_Manager.GetInstanceIDForPathAndLocalID(path.c_str(), 3);
    EXPECT_TRUE(m_Manager.IsObjectAvailable(destroyed));
    // The file does hold local id 3, so the refusal comes from its abstract class, which cannot be
    // instantiated. Its class id can still be read.
    EXPECT_FALSE(m_Manager.IsObjectAvailable(abstract));
    EXPECT_EQ(m_Manager.GetSerializedClassID(abstract), kGameManager);

    m_Manager.DetachObjectFromFile(destroyed, 1);
    m_Manager.DetachObjectFromFile(left, 0);

    dynamic_array<int64_t> localIDs(kMemTempAlloc);
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    m_Manager.ListObjectsInFile(path.c_str(), localIDs, classIDs);
    EXPECT_EQ(std::vector<int64_t>(localIDs.begin(), localIDs.end()), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(std::vector<int32_t>(classIDs.begin(), classIDs.end()), (std::vector<int32_t>{kTexture2D, kGameManager}));

    int32_t fileIndex = m_Manager.FindOrAddPathIndex(path.c_str(), false);
    m_Manager.Lock();
    EXPECT_EQ(m_Manager.GetFileForObject(fileIndex, 2), nullptr);
    EXPECT_NE(m_Manager.GetFileForObject(fileIndex, 1), nullptr);
    m_Manager.Unlock();
    EXPECT_EQ(m_Manager.GetClassIDForPathAndLocalID(path.c_str(), 2), -1);
    EXPECT_EQ(m_Manager.GetClassIDForPathAndLocalID(path.c_str(), 1), kTexture2D);

    int32_t detachedFile = 0;
    int64_t detachedLocal = 0;
    EXPECT_FALSE(m_Manager.InstanceIDToFileAndLocalID(destroyed, detachedFile, detachedLocal));
    EXPECT_FALSE(m_Manager.InstanceIDToFileAndLocalID(left, detachedFile, detachedLocal));
}

// Detaching looks at the loaded object with that id. If it is not persistent the call does
// nothing; if it is, the persistent bit is cleared and the mapping is dropped.
TEST_F(PersistentManagerTest, DetachClearsThePersistentBitAndSkipsRuntimeObjects)
{
    std::string path = AddFile("detach", File({{1, kTexture2D}, {2, kTexture2D}}));
    InstanceID id = m_Manager.GetInstanceIDForPathAndLocalID(path.c_str(), 1);
    // Created under the id the manager assigned, which ties this object to local id 1 of the file.
    // The test deletes it at the end, as detaching does not destroy it.
    Object* loaded = CreateObjectByClassID(kTexture2D, id, kMemBaseObject);
    ASSERT_NE(loaded, nullptr);
    loaded->SetPersistentBit(true);

    // A loaded object that is not persistent keeps its mapping.
    loaded->SetPersistentBit(false);
    m_Manager.DetachObjectFromFile(id, 0);
    int32_t fileIndex = -1;
    int64_t localID = 0;
    EXPECT_TRUE(m_Manager.InstanceIDToFileAndLocalID(id, fileIndex, localID));

    loaded->SetPersistentBit(true);
    std::set<InstanceID> loadedIDs;
    m_Manager.ListLoadedIDsOfFile(path.c_str(), loadedIDs);
    // Local id 2 is in the file too but was never loaded, so it is not listed.
    EXPECT_EQ(loadedIDs, std::set<InstanceID>{id});
    m_Manager.DetachObjectFromFile(id, 0);
    EXPECT_FALSE(loaded->IsPersistent());
    EXPECT_FALSE(m_Manager.InstanceIDToFileAndLocalID(id, fileIndex, localID));
    DeleteObjectNow(loaded);
}

// Forgetting answers false for an unknown path and matches known ones without regard to case. Only
// that file's mappings go, and the same object gets a different id afterwards, so an old id does
// not come back to life.
TEST_F(PersistentManagerTest, ForgetFileIDsDropsTheMappingsOfOneFile)
{
    EXPECT_FALSE(m_Manager.ForgetFileIDs("never seen"));
    InstanceID a = m_Manager.GetInstanceIDForPathAndLocalID("a", 1);
    InstanceID b = m_Manager.GetInstanceIDForPathAndLocalID("b", 1);
    EXPECT_TRUE(m_Manager.ForgetFileIDs("A"));
    int32_t fileIndex = -1;
    int64_t localID = 0;
    EXPECT_FALSE(m_Manager.InstanceIDToFileAndLocalID(a, fileIndex, localID));
    EXPECT_TRUE(m_Manager.InstanceIDToFileAndLocalID(b, fileIndex, localID));
    EXPECT_NE(m_Manager.GetInstanceIDForPathAndLocalID("a", 1), a);

    std::set<InstanceID> loadedIDs;
    m_Manager.ListLoadedIDsOfFile("never seen", loadedIDs);
    EXPECT_TRUE(loadedIDs.empty());
    // Neither asking to forget an unknown path nor listing its loaded ids registers it.
    EXPECT_EQ(m_Manager.FindOrAddPathIndex("never seen", false), -1);
}

// The remap key ignores case and the first replacement wins, so /elsewhere has no effect. Opening
// through the alias reaches the real file, yet the file counts as open under the alias.
TEST_F(PersistentManagerTest, PathRemapKeepsTheFirstReplacementAndOpensThroughIt)
{
    std::string real = AddFile("remapped", File({{4, kTexture2D}}));
    m_Manager.SetPathRemap("Library/Builtin", real.c_str());
    m_Manager.SetPathRemap("library/builtin", "/elsewhere");
    m_Manager.Lock();
    EXPECT_EQ(m_Manager.RemapPath("LIBRARY/BUILTIN"), PathToAbsolutePath(real.c_str()));
    m_Manager.Unlock();
    EXPECT_EQ(m_Manager.GetClassIDForPathAndLocalID("library/builtin", 4), kTexture2D);
    EXPECT_TRUE(m_Manager.IsFileOpen("Library/Builtin"));

    // This call takes the remap away again, after which the path resolves like any other.
    m_Manager.SetPathRemap("LIBRARY/builtin", "");
    m_Manager.Lock();
    EXPECT_EQ(m_Manager.RemapPath("library/builtin"), PathToAbsolutePath("library/builtin"));
    m_Manager.Unlock();
}

// Covers a path with nothing on disk and a file that exists but has no entry in m_Files, so Open
// answers null. Queries then give -1, false or an empty list instead of failing hard.
TEST_F(PersistentManagerTest, MissingOrRefusedFilesStayClosed)
{
    std::string refused = testing::TempDir() + "pm_refused";
    ASSERT_TRUE(WriteBytesToFile("x", 1, refused.c_str()));
    const std::string paths[] = {testing::TempDir() + "pm_does_not_exist", refused, ""};
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(m_Manager.GetSerializedFile(path.c_str()), nullptr);
        EXPECT_FALSE(m_Manager.IsFileOpen(path.c_str()));
        EXPECT_EQ(m_Manager.GetClassIDForPathAndLocalID(path.c_str(), 1), -1);
        EXPECT_FALSE(m_Manager.IsObjectAvailable(m_Manager.GetInstanceIDForPathAndLocalID(path.c_str(), 1)));
        dynamic_array<int64_t> localIDs(kMemTempAlloc);
        m_Manager.ListLocalIDsInFile(path.c_str(), localIDs);
        EXPECT_TRUE(localIDs.empty());
    }
    EXPECT_FALSE(m_Manager.IsFileOpen("unknown"));
    EXPECT_EQ(m_Manager.GetSerializedClassID(777), -1);
}

// The reverse of resolving: an instance id becomes a file id and local id relative to the writing
// file. Objects of that file get file id 0, and those of another file get its place in the
// external list, which grows when needed.
TEST_F(PersistentManagerTest, WritingReferencesAddExternalsOnce)
{
    // The test keeps its own pointer to the contents so it can inspect the external list the
    // manager appends to.
    auto writtenContents = File({});
    std::string written = AddFile("written", writtenContents);
    ASSERT_NE(m_Manager.GetSerializedFile(written.c_str()), nullptr);
    InstanceID elsewhere = m_Manager.GetInstanceIDForPathAndLocalID("Shared/Other.assets", 9);
    InstanceID own = m_Manager.GetInstanceIDForPathAndLocalID(written.c_str(), 3);

    m_Manager.Lock();
    int32_t fileID = -1;
    int64_t pathID = -1;
    m_Manager.InstanceIDToLocalReference(elsewhere, fileID, pathID);
    EXPECT_EQ(fileID, 0) << "no writing file";
    EXPECT_EQ(pathID, 0);

    m_Manager.SetWritingFileIndex(m_Manager.FindOrAddPathIndex(written.c_str(), false));
    m_Manager.InstanceIDToLocalReference(own, fileID, pathID);
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(pathID, 3);
    // The first round adds the external and answers 1; the second must find it again, or the list
    // would grow with every reference written.
    for (int round = 0; round < 2; ++round)
    {
        m_Manager.InstanceIDToLocalReference(elsewhere, fileID, pathID);
        EXPECT_EQ(fileID, 1);
        EXPECT_EQ(pathID, 9);
    }
    EXPECT_EQ(writtenContents->externals, std::vector<std::string>{"Shared/Other.assets"});
    // An id without a mapping is written as the null reference 0/0.
    m_Manager.InstanceIDToLocalReference(12345, fileID, pathID);
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(pathID, 0);
    m_Manager.SetWritingFileIndex(-1);
    m_Manager.Unlock();
}

TEST_F(PersistentManagerTest, LoadedStreamPathsAreRemembered)
{
    EXPECT_FALSE(m_Manager.IsStreamLoaded("bundle/file"));
    m_Manager.AddLoadedStreamPath("bundle/file");
    EXPECT_TRUE(m_Manager.IsStreamLoaded("bundle/file"));
}

// Works on the global manager instead of the fixture's. Init swaps in its hooks and fills the
// conversion table; cleanup restores the default hooks, empties the table and clears the pointer.
TEST(PersistentManagerLifetime, InstallsHooksAndConversionsWhileAlive)
{
    // Taken before init, so the address can be compared while the manager is alive and again after
    // cleanup.
    PersistentManagerHooks& defaults = GetPersistentManagerHooks();
    ASSERT_NE(GetConversionTable(), nullptr);
    InitPersistentManager();
    ASSERT_NE(GetPersistentManagerPtr(), nullptr);
    EXPECT_NE(&GetPersistentManagerHooks(), &defaults);
    EXPECT_GT(GetConversionTable()->GetCount(), 0u);
    EXPECT_EQ(GetPersistentManager().GetInstanceIDForPathAndLocalID("x", 1), 2);
    CleanupPersistentManager();
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
    EXPECT_EQ(&GetPersistentManagerHooks(), &defaults);
    EXPECT_EQ(GetConversionTable()->GetCount(), 0u);
}
} // namespace
