/*
 * Exercises the registry's default handler on real files in a temporary folder: open modes,
 * positioned reads, path splitting, listings, deletion, backup flags, locks and the application's
 * folders. Much of the starting state and many of the results go through system calls or standard
 * streams, so the handler does not merely confirm itself. Tests of platform folders install a
 * local object that FilesTest::TearDown unhooks.
 */
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/LocalFileSystem.h"
#include "Runtime/Core/Files/tests/FilesTestSupport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace
{
std::vector<std::string> ListedNames(const std::string& base, const dynamic_array<FileEntryInfo>& records)
{
    std::vector<std::string> names;
    for (const FileEntryInfo& record : records)
    {
        // Drops the base and the slash after it: with base "/tmp/t", "/tmp/t/sub/b.txt" becomes
        // "sub/b.txt".
        names.push_back(std::string(record.path).substr(base.size() + 1));
    }
    // The system returns folder entries in no fixed order, so they are sorted before being
    // compared.
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

class LocalFileSystem : public FilesTest
{
protected:
    LocalFileSystemHandler& Local() { return FileSystem::Get().GetDefaultHandler(); }
};

TEST_F(LocalFileSystem, OpenModesCreateOnlyWhereTheyShould)
{
    FileSystemEntry missing((m_Temp / "missing").c_str());
    EXPECT_FALSE(Local().Open(missing, kFileReadMode, 0));
    // A failed open must leave no stream behind in the entry.
    EXPECT_EQ(missing.m_File, nullptr);
    EXPECT_FALSE(Local().Open(missing, 7, 0));

    FileSystemEntry created((m_Temp / "rw").c_str());
    ASSERT_TRUE(Local().Open(created, kFileReadWriteMode, 0));
    EXPECT_TRUE(Local().Close(created));
    EXPECT_TRUE(PathExists(m_Temp / "rw"));

    WriteText(m_Temp / "log", "abc");
    FileSystemEntry append((m_Temp / "log").c_str());
    ASSERT_TRUE(Local().Open(append, kFileAppendMode, 0));
    uint64_t written = 0;
    EXPECT_TRUE(Local().Write(append, 3, "def", &written));
    EXPECT_TRUE(Local().Close(append));
    EXPECT_EQ(ReadText(m_Temp / "log"), "abcdef");

    FileSystemEntry again((m_Temp / "log").c_str());
    // CreateFile on an existing file succeeds and empties it; the six bytes written above are
    // gone.
    EXPECT_TRUE(Local().CreateFile(again));
    EXPECT_EQ(ReadText(m_Temp / "log"), "");
}

TEST_F(LocalFileSystem, ReadAtTheEndSucceedsOnlyWhenPositioned)
{
    WriteText(m_Temp / "five", "12345");
    FileSystemEntry entry((m_Temp / "five").c_str());
    ASSERT_TRUE(Local().Open(entry, kFileReadMode, 0));
    char buffer[8] = {};
    uint64_t count = 99;
    // A positioned read beyond the five bytes is a success with nothing read. The count starts at
    // 99 so that the 0 has to come from the handler.
    EXPECT_TRUE(Local().ReadAt(entry, 100, 4, buffer, &count));
    EXPECT_EQ(count, 0u);
    // Only "45" lies after offset 3, so 8 bytes asked for give 2. This also leaves the position at
    // the end, which is why the plain Read below fails.
    EXPECT_TRUE(Local().ReadAt(entry, 3, 8, buffer, &count));
    EXPECT_EQ(count, 2u);
    EXPECT_FALSE(Local().Read(entry, 4, buffer, &count));
    EXPECT_EQ(count, 0u);

    EXPECT_TRUE(Local().Seek(entry, 1, 7)); // unknown origins count from the start
    EXPECT_EQ(Local().Tell(entry), 1u);
    // An offset from the end is added to the size: 5 - 1 = 4.
    EXPECT_TRUE(Local().Seek(entry, -1, kFileSeekEnd));
    EXPECT_EQ(Local().Tell(entry), 4u);
    EXPECT_EQ(Local().Size(entry), 5u);
    EXPECT_TRUE(Local().Close(entry));
    EXPECT_TRUE(Local().Close(entry)); // no stream left
}

TEST_F(LocalFileSystem, PathTextQueries)
{
    struct Case
    {
        const char* path;
        bool hasParent;
        const char* parent;
    };

    // Trailing slashes are dropped before the split and backslashes come out as slashes. A path
    // with no parent must leave the output as it was, which the "untouched" text shows.
    const Case cases[] = {
        {"/a/b/", true, "/a"},           {"/a/b", true, "/a"}, {"a\\b\\c", true, "a/b"}, {"name", false, "untouched"},
        {"name///", false, "untouched"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        FileString parent("untouched");
        EXPECT_EQ(Local().ParentDirectory(c.path, parent), c.hasParent);
        EXPECT_EQ(parent, c.parent);
    }
    EXPECT_STREQ(Local().LastPathComponent("plain"), "plain");
    EXPECT_STREQ(Local().LastPathComponent("a\\b"), "b");
    EXPECT_STREQ(Local().LastPathComponent("a/b\\c/d"), "d");
}

TEST_F(LocalFileSystem, EnumerateFiltersApplyInEveryFolder)
{
    mkdir((m_Temp / "sub").c_str(), 0755);
    mkdir((m_Temp / ".hidden").c_str(), 0755);
    WriteText(m_Temp / "a.txt", "");
    WriteText(m_Temp / ".dot", "");
    WriteText(m_Temp / "sub/b.txt", "");
    WriteText(m_Temp / "sub/.dot2", "");
    // This name has no dot of its own, so it shows whether a filter on its folder also covers what
    // lies below.
    WriteText(m_Temp / ".hidden/c.txt", "");

    struct Case
    {
        const char* what;
        uint32_t filters;
        std::vector<std::string> names;
    };

    // A folder that is filtered out is not entered: kFilterDotNames loses ".hidden/c.txt" and
    // kFilterVisibleDirectories loses "sub/b.txt". Dropping all files still leaves the folders.
    // The expected names are in byte order, where a dot comes before letters.
    const Case cases[] = {
        {"everything", 0, {".dot", ".hidden", ".hidden/c.txt", "a.txt", "sub", "sub/.dot2", "sub/b.txt"}},
        {"no dot names", kFilterDotNames, {"a.txt", "sub", "sub/b.txt"}},
        {"no visible folders, no descent", kFilterVisibleDirectories, {".dot", ".hidden", ".hidden/c.txt", "a.txt"}},
        {"no files", kFilterVisibleFiles | kFilterHiddenFiles, {".hidden", "sub"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dynamic_array<FileEntryInfo> records;
        ASSERT_TRUE(FileSystem::Get().Enumerate(m_Temp.Path().c_str(), records, true, nullptr, c.filters));
        EXPECT_EQ(ListedNames(m_Temp.Path(), records), c.names);
    }
    dynamic_array<FileEntryInfo> records;
    EXPECT_FALSE(FileSystem::Get().Enumerate((m_Temp / "missing").c_str(), records, false, nullptr, 0));
}

TEST_F(LocalFileSystem, DeleteNeedsRecursionForContentsAndNeverFollowsLinks)
{
    mkdir((m_Temp / "tree").c_str(), 0755);
    mkdir((m_Temp / "tree/sub").c_str(), 0755);
    WriteText(m_Temp / "tree/sub/x", "x");
    mkdir((m_Temp / "outside").c_str(), 0755);
    WriteText(m_Temp / "outside/keep", "keep");
    // The recursive delete must remove this link itself and not walk through it, so "outside/keep"
    // has to keep its text.
    ASSERT_EQ(symlink((m_Temp / "outside").c_str(), (m_Temp / "tree/link").c_str()), 0);

    FileSystemEntry tree((m_Temp / "tree").c_str());
    // Without recursion a folder with contents is refused, and nothing below it may be lost on the
    // way.
    EXPECT_FALSE(Local().Delete(tree, false));
    EXPECT_TRUE(PathExists(m_Temp / "tree/sub/x"));
    EXPECT_TRUE(Local().Delete(tree, true));
    EXPECT_FALSE(PathExists(m_Temp / "tree"));
    EXPECT_EQ(ReadText(m_Temp / "outside/keep"), "keep");
    EXPECT_FALSE(Local().DeleteRecursive(tree));
}

TEST_F(LocalFileSystem, BackupExclusionFlag)
{
    std::string path = m_Temp / "save.dat";
    WriteText(path, "data");
    const char* attribute = "user.com.apple.MobileBackup";
    unsigned char probe = 0;
    // Some file systems have no user attributes and answer ENOTSUP. Other errors still count as
    // support, so the attribute checks below are skipped only where they cannot work.
    bool supported = setxattr(path.c_str(), "user.vorla.probe", &probe, 1, 0) == 0 || errno != ENOTSUP;

    // 10 is 8 + 2 and sets the attribute, though it lacks bit 1. The later calls clear it through
    // bit 1 and show that bit 4 alone does not create it.
    EXPECT_TRUE(SetFileFlags(path.c_str(), 10, 10));
    if (supported)
    {
        unsigned char value = 0;
        EXPECT_EQ(getxattr(path.c_str(), attribute, &value, 1), 1);
        EXPECT_EQ(value, 1);
    }
    EXPECT_TRUE(SetFileFlags(path.c_str(), 1, 0));
    // getxattr gives a negative result both for an absent attribute and on a file system without
    // attributes, so this check needs no test of "supported".
    EXPECT_LT(getxattr(path.c_str(), attribute, nullptr, 0), 0);
    EXPECT_TRUE(SetFileFlags(path.c_str(), 1, 0)); // already clear
    EXPECT_TRUE(SetFileFlags(path.c_str(), 4, 4));
    EXPECT_LT(getxattr(path.c_str(), attribute, nullptr, 0), 0);
    EXPECT_FALSE(SetFileFlags((m_Temp / "missing").c_str(), 1, 1));
}

TEST_F(LocalFileSystem, LockedFilesAndFolders)
{
    mkdir((m_Temp / "folder").c_str(), 0755);
    std::string path = m_Temp / "folder/busy";
    WriteText(path, "x");
    EXPECT_FALSE(IsFileLocked(path.c_str()));
    EXPECT_FALSE(IsFileLocked((m_Temp / "folder").c_str()));

    int holder = open(path.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    // flock ties the lock to this one open of the file, so another open conflicts with it even in
    // the same process. The test can therefore play both sides without a second process.
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    EXPECT_TRUE(IsFileLocked(path.c_str()));
    // A folder counts as locked when a file anywhere below it is; "busy" lies two levels down.
    EXPECT_TRUE(IsFileLocked(m_Temp.Path().c_str()));
    // This is the only descriptor on that open file, so closing it also drops the lock.
    close(holder);
    EXPECT_FALSE(IsFileLocked(path.c_str()));
    EXPECT_FALSE(IsFileLocked((m_Temp / "missing").c_str()));
}

TEST_F(LocalFileSystem, UserConfigFolderIsMadeOnceWithPrivateMode)
{
    TestPlatformFolders folders;
    folders.home = FileString((m_Temp / "home").c_str()); // the home folder itself is missing too
    SetPlatformFolders(&folders);
    std::string expected = m_Temp / "home/.config/vorla3d";

    testing::internal::CaptureStdout();
    // The first query has to make every missing level of the path and announce it on standard
    // output, which is why the output is captured around the call.
    EXPECT_EQ(Local().GetUserConfigFolder(), expected.c_str());
    std::string first = testing::internal::GetCapturedStdout();
    EXPECT_NE(first.find("Creating user config folder: " + expected), std::string::npos);
    struct stat info;
    ASSERT_EQ(stat(expected.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    testing::internal::CaptureStdout();
    // The data folder is the same path. It exists by now, so the captured output must not announce
    // it a second time.
    EXPECT_EQ(Local().GetUserDataFolder(), expected.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Creating user config folder"), std::string::npos);

    // With no home folder known the answer is empty, not a path that starts at "/.config".
    folders.home.clear();
    EXPECT_EQ(Local().GetUserConfigFolder(), "");
}

TEST_F(LocalFileSystem, ApplicationFolderQueries)
{
    TestPlatformFolders folders;
    folders.bundle = "/opt/vorla";
    folders.caches = "/var/cache/vorla";
    SetPlatformFolders(&folders);
    // These folders need not exist on the disk; the answers are put together from the two texts
    // set above.
    EXPECT_EQ(Local().GetApplicationContentsFolder(), "/opt/vorla");
    EXPECT_EQ(Local().GetDataFolder(), "/opt/vorla/Data");
    EXPECT_EQ(Local().GetManagedFolder(), "/opt/vorla/Data/Managed");
    EXPECT_EQ(Local().GetCachesFolder(), "/var/cache/vorla");
    // None of the queries may leave an error behind in the registry.
    EXPECT_EQ(FileSystem::Get().GetLastErrorText(), "");
}
