/*
 * Tests the handler for "mem:" paths, both directly and through the registry's file functions and
 * FileAccessor. Files and folders are nodes found by a normalised key, and a file may exist while
 * its parent folder has no node. The tests cover keys, listings, deletion, sharing between readers
 * and writers, and seeking. The handler is mounted after the base SetUp, because the registry
 * exists only from then on.
 */
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/MemoryFileSystem.h"
#include "Runtime/Core/Files/tests/FilesTestSupport.h"

#include <algorithm>

class MemoryFileSystemTest : public FilesTest
{
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        FileSystem::Get().MountMemoryFileSystem();
    }

    MemoryFileSystem& Memory() { return FileSystem::Get().GetMemoryFileSystem(); }

    bool Create(const char* path, bool folder = false)
    {
        FileSystemEntry entry(path);
        return folder ? Memory().CreateDirectory(entry) : Memory().CreateFile(entry);
    }

    // Paths are returned in the order the handler gives them, without sorting, so the tests below
    // also fix that order. The optional flag tells a refused listing from an empty one.
    std::vector<std::string> List(const char* path, bool recursive, uint32_t filters = 0, bool* listed = nullptr)
    {
        FileSystemEntry entry(path);
        dynamic_array<FileEntryInfo> records;
        bool ok = Memory().Enumerate(entry, records, recursive, nullptr, filters);
        if (listed != nullptr)
        {
            *listed = ok;
        }
        std::vector<std::string> paths;
        for (const FileEntryInfo& record : records)
        {
            paths.push_back(record.path);
        }
        return paths;
    }
};

TEST_F(MemoryFileSystemTest, KeysIgnoreCaseAndLeadingSlashes)
{
    ASSERT_TRUE(WriteBytesToFile("abc", 3, "mem:/Data/X.bin"));
    EXPECT_TRUE(IsFileCreated("mem:/data/x.bin"));
    EXPECT_TRUE(IsFileCreated("mem:data/X.BIN"));
    EXPECT_TRUE(IsFileCreated("mem:///DATA/x.bin"));
    EXPECT_EQ(GetFileLength("mem:/data/x.bin"), 3u);
    // The key loses the prefix and the leading slashes and is put in lower case.
    EXPECT_EQ(Memory().KeyOf("mem:/Cache/A.bin"), "cache/a.bin");
    // This spelling gives the key of the file made above, and creating a node that exists is
    // refused.
    EXPECT_FALSE(Create("mem:/DATA/x.bin"));
}

TEST_F(MemoryFileSystemTest, ListingsKeepToTheirFolder)
{
    ASSERT_TRUE(Create("mem:/a/b.txt"));
    bool listed = true;
    List("mem:/a", false, 0, &listed);
    EXPECT_FALSE(listed); // no folder node for "a"
    // "a" has no node, so the root has no direct child to show, while the recursive listing still
    // reaches the file below it.
    EXPECT_TRUE(List("mem:/", false).empty());
    EXPECT_EQ(List("mem:/", true), std::vector<std::string>{"mem:/a/b.txt"});

    ASSERT_TRUE(Create("mem:/a", true));
    // "ab" and "a-b" begin like "a" but are not inside it. In byte order '-' comes before '/', so
    // "a-b" even sorts between "a" and "a/b.txt"; a listing must check for the slash and not only
    // for the prefix.
    ASSERT_TRUE(Create("mem:/ab"));
    ASSERT_TRUE(Create("mem:/a-b"));
    ASSERT_TRUE(Create("mem:/a/c", true));
    ASSERT_TRUE(Create("mem:/a/c/d"));
    ASSERT_TRUE(Create("mem:/a/.hidden"));
    EXPECT_EQ(List("mem:/a", false), (std::vector<std::string>{"mem:/a/.hidden", "mem:/a/b.txt", "mem:/a/c"}));
    EXPECT_EQ(List("mem:/a/", true),
              (std::vector<std::string>{"mem:/a/.hidden", "mem:/a/b.txt", "mem:/a/c", "mem:/a/c/d"}));
    // The filter removes the folder "a/c" from the result but not what is below it, so "a/c/d"
    // stays. The disk handler differs here and does not enter a filtered folder.
    EXPECT_EQ(List("mem:/a", true, kFilterDotNames | kFilterVisibleDirectories),
              (std::vector<std::string>{"mem:/a/b.txt", "mem:/a/c/d"}));
    // The visible-files filter takes out "a/.hidden" as well, so a leading dot does not make a
    // memory file hidden to it. The path given without a slash comes back with one.
    EXPECT_EQ(List("mem:a", false, kFilterVisibleFiles), std::vector<std::string>{"mem:/a/c"});

    std::vector<std::string> root = List("mem:/", false);
    EXPECT_EQ(root, (std::vector<std::string>{"mem:/a", "mem:/a-b", "mem:/ab"}));
}

TEST_F(MemoryFileSystemTest, DeleteNeedsRecursionForContents)
{
    ASSERT_TRUE(Create("mem:/a", true));
    ASSERT_TRUE(Create("mem:/a/x"));
    ASSERT_TRUE(Create("mem:/ab"));
    FileSystemEntry folder("mem:/a");
    EXPECT_FALSE(Memory().Delete(folder, false));
    EXPECT_TRUE(IsFileCreated("mem:/a/x"));
    // Removing "a" takes "a/x" with it but must spare "ab", which only shares the first letter.
    EXPECT_TRUE(Memory().Delete(folder, true));
    EXPECT_FALSE(IsDirectoryCreated("mem:/a"));
    EXPECT_FALSE(IsFileCreated("mem:/a/x"));
    EXPECT_TRUE(IsFileCreated("mem:/ab"));
    FileSystemEntry root("mem:/");
    // The root node cannot be deleted, not even with recursion.
    EXPECT_FALSE(Memory().Delete(root, true));
}

TEST_F(MemoryFileSystemTest, ReadersShareAndAWriterExcludesNewcomers)
{
    ASSERT_TRUE(WriteBytesToFile("hello", 5, "mem:/f"));
    FileAccessor reader1;
    FileAccessor reader2;
    FileAccessor writer;
    FileAccessor late;
    ASSERT_TRUE(reader1.Open("mem:/f", kFileReadMode));
    ASSERT_TRUE(reader2.Open("mem:/f", kFileReadMode));
    // A writer may join while readers hold the file. From then on every newcomer is refused,
    // readers included.
    ASSERT_TRUE(writer.Open("mem:/f", kFileReadWriteMode));
    EXPECT_TRUE(IsFileLocked("mem:/f"));
    EXPECT_FALSE(late.Open("mem:/f", kFileReadMode));
    EXPECT_EQ(late.Entry().m_File, nullptr);

    uint64_t count = 0;
    EXPECT_FALSE(reader1.Write(1, "x", &count)); // read mode refuses writes
    writer.Close();
    // Closing the writer is not enough: the file opens again only after the readers that shared it
    // have closed too.
    EXPECT_FALSE(late.Open("mem:/f", kFileReadMode)); // readers still hold it
    reader1.Close();
    reader2.Close();
    EXPECT_TRUE(late.Open("mem:/f", kFileReadMode));
    EXPECT_FALSE(IsFileLocked("mem:/f"));

    FileAccessor folder;
    ASSERT_TRUE(Create("mem:/dir", true));
    EXPECT_FALSE(folder.Open("mem:/dir", kFileReadMode));
    EXPECT_FALSE(folder.Open("mem:/dir", kFileWriteMode));
    EXPECT_FALSE(folder.Open("mem:/missing", kFileReadMode));
}

TEST_F(MemoryFileSystemTest, WriteModesAndSeeks)
{
    ASSERT_TRUE(WriteBytesToFile("0123456789", 10, "mem:/f"));
    {
        // The inner scope closes the accessor before the file is read again; a file still held by
        // a writer would refuse that open.
        FileAccessor append;
        ASSERT_TRUE(append.Open("mem:/f", kFileAppendMode));
        uint64_t count = 0;
        EXPECT_TRUE(append.Write(2, "ab", &count));
    }
    FileString text;
    ASSERT_TRUE(ReadStringFromFile(text, "mem:/f"));
    EXPECT_EQ(text, "0123456789ab");
    {
        FileAccessor truncating;
        // Write mode empties the file as it opens it, before anything is written.
        ASSERT_TRUE(truncating.Open("mem:/f", kFileWriteMode));
        EXPECT_EQ(truncating.Size(), 0u);
    }

    std::vector<char> hundred(100, 'z');
    ASSERT_TRUE(WriteBytesToFile(hundred.data(), 100, "mem:/h"));
    FileAccessor file;
    ASSERT_TRUE(file.Open("mem:/h", kFileReadMode));
    FileSystemEntry& entry = file.Entry();
    // An offset from the end counts backwards here: 100 - 10 = 90. The 200 below would land before
    // the start and is refused, as is 200 from the beginning, and a refused seek leaves the
    // position at 90.
    EXPECT_TRUE(file.Seek(10, kFileSeekEnd));
    EXPECT_EQ(Memory().Tell(entry), 90u);
    EXPECT_FALSE(file.Seek(200, kFileSeekEnd));
    EXPECT_FALSE(file.Seek(200, kFileSeekBegin));
    EXPECT_EQ(Memory().Tell(entry), 90u);
    EXPECT_FALSE(Memory().Truncate(entry, 5)); // read mode
    char buffer[16];
    uint64_t count = 0;
    // Only 5 bytes lie between 95 and the end, and such a short read is still a success.
    EXPECT_TRUE(file.ReadAt(95, 16, buffer, &count));
    EXPECT_EQ(count, 5u);
}

TEST_F(MemoryFileSystemTest, SetFileContentsAndRegistryHooks)
{
    static char downloaded[] = "bundle bytes";
    // The 12 bytes leave out the terminating null, so the file holds just the text.
    ASSERT_TRUE(Memory().SetFileContents("mem:/web/b.bundle", downloaded, 12, false));
    FileString text;
    ASSERT_TRUE(ReadStringFromFile(text, "mem:/web/b.bundle"));
    EXPECT_EQ(text, "bundle bytes");

    FileString parent;
    // The parent's text is filled in although the result is false, so false does not mean that the
    // output was left alone.
    EXPECT_FALSE(Memory().ParentDirectory("mem:/web/b.bundle", parent));
    EXPECT_EQ(parent, "mem:/web");
    EXPECT_TRUE(Memory().ParentDirectory("mem:/b", parent));
    EXPECT_EQ(Memory().ToAbsolutePath("x"), "mem:/x");
    // The prefix counts only at the very start of a path.
    EXPECT_FALSE(Memory().CanHandlePath("Data/mem:/x"));

    // A file stays readable after its node was deleted under it.
    FileAccessor open;
    ASSERT_TRUE(open.Open("mem:/web/b.bundle", kFileReadMode));
    EXPECT_TRUE(DeleteFileOrDirectory("mem:/web/b.bundle"));
    char buffer[6] = {};
    uint64_t count = 0;
    EXPECT_TRUE(open.ReadAt(0, 6, buffer, &count));
    EXPECT_EQ(std::string(buffer, 6), "bundle");
    // The deleted file was the last node besides the root, and with it gone the handler is no
    // longer mounted in the registry. Memory() still reaches the object.
    EXPECT_TRUE(Memory().HasOnlyRoot());
    EXPECT_FALSE(FileSystem::Get().IsMounted(&Memory()));
}
