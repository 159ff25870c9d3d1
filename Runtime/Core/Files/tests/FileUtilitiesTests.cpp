/*
 * Tests File and the helpers that read, write, list, copy, move and delete by path, above all that
 * they report failure when only part of the work was done. A fake file system mounted for "fake:"
 * paths brings about failed opens, short writes and failed closes through its fields. The other
 * cases work on real files in the temporary folder or on memory files. The sleep between open
 * attempts is replaced by a recorder, so retries can be counted without waiting.
 */
#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/MemoryFileSystem.h"
#include "Runtime/Core/Files/tests/FilesTestSupport.h"

#include <sys/stat.h>

#include <vector>

namespace
{
// The sleep hook receives only the seconds, so the record is kept here, and SetUp empties it
// before each test.
std::vector<double> g_Sleeps;

void RecordSleep(double seconds)
{
    g_Sleeps.push_back(seconds);
}
} // namespace

class FileUtilities : public FilesTest
{
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        FileSystem::Get().Mount(&m_Fake);
        g_Sleeps.clear();
        File::SetOpenRetrySleep(&RecordSleep);
    }

    void TearDown() override
    {
        // The registry holds the address of m_Fake, a member of the fixture, so it must be
        // unmounted before the fixture is destroyed.
        FileSystem::Get().Unmount(&m_Fake);
        FilesTest::TearDown();
    }

    FakeFileSystem m_Fake;
};

TEST_F(FileUtilities, OpenRetriesFiveTimesOnlyWhenAsked)
{
    m_Fake.openSucceeds = false;
    File file;
    EXPECT_FALSE(file.Open("fake:busy", kFileReadMode, kFileFlagRetryOpen));
    EXPECT_EQ(m_Fake.openCalls, 5);
    // Five attempts have four pauses between them; there is none after the last failure.
    EXPECT_EQ(g_Sleeps, std::vector<double>(4, 0.2));
    EXPECT_FALSE(file.IsOpen());

    // The fake keeps counting across calls, so the counter is reset to measure the second open
    // alone.
    m_Fake.openCalls = 0;
    g_Sleeps.clear();
    EXPECT_FALSE(file.Open("fake:busy", kFileReadMode, 0));
    EXPECT_EQ(m_Fake.openCalls, 1);
    EXPECT_TRUE(g_Sleeps.empty());
}

TEST_F(FileUtilities, FileWritesSucceedOnlyWhenEveryByteArrives)
{
    File file;
    ASSERT_TRUE(file.Open("fake:out", kFileWriteMode));
    const char bytes[10] = {};
    EXPECT_TRUE(file.WriteAt(100, bytes, 10));
    EXPECT_EQ(file.GetPosition(), 110u);
    // Now 9 of the 10 bytes arrive. The write reports failure, yet the position moves by what was
    // written, from 100 to 109.
    m_Fake.writeShortBy = 1;
    EXPECT_FALSE(file.WriteAt(100, bytes, 10));
    EXPECT_EQ(file.GetPosition(), 109u);
    EXPECT_FALSE(file.Write(bytes, 10));

    m_Fake.closeSucceeds = false;
    testing::internal::CaptureStdout();
    // A failed close is logged and returned, but the file no longer counts as open. The second
    // close below has nothing to do and succeeds.
    EXPECT_FALSE(file.Close());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Closing file fake:out"), std::string::npos);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.Close());
}

TEST_F(FileUtilities, WriteBytesToFileReportsShortWritesAndFailedCloses)
{
    const char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(WriteBytesToFile(bytes, 8, "fake:ok"));
    m_Fake.writeShortBy = 3;
    // Only 5 of the 8 bytes arrive, which makes the whole call fail.
    EXPECT_FALSE(WriteBytesToFile(bytes, 8, "fake:short"));
    m_Fake.writeShortBy = 0;
    m_Fake.closeSucceeds = false;
    // All bytes were accepted here, but data may still be lost when a file closes, so a failed
    // close fails the call too.
    EXPECT_FALSE(WriteBytesToFile(bytes, 8, "fake:close"));
    m_Fake.openSucceeds = false;
    EXPECT_FALSE(WriteBytesToFile(bytes, 8, "fake:open"));

    std::string path = m_Temp / "written.bin";
    ASSERT_TRUE(WriteBytesToFile(bytes, 8, path.c_str()));
    EXPECT_EQ(ReadText(path), std::string(bytes, 8));
    // Missing parent folders are not created for the file.
    EXPECT_FALSE(WriteBytesToFile(bytes, 8, (m_Temp / "no/such/folder.bin").c_str()));
}

TEST_F(FileUtilities, ReadsSucceedOnlyWhenEverythingWasRead)
{
    std::string path = m_Temp / "ten.bin";
    WriteText(path, "0123456789");
    char buffer[32] = {};
    // The offset comes before the count, so this reads five bytes from position 2.
    EXPECT_TRUE(ReadFromFile(path.c_str(), buffer, 2, 5));
    EXPECT_EQ(std::string(buffer, 5), "23456");
    // Only five bytes are left from position 5, and a request for ten fails instead of returning a
    // part.
    EXPECT_FALSE(ReadFromFile(path.c_str(), buffer, 5, 10));
    EXPECT_FALSE(ReadFromFile((m_Temp / "missing").c_str(), buffer, 0, 1));

    FileString text("kept");
    EXPECT_FALSE(ReadStringFromFile(text, (m_Temp / "missing").c_str()));
    // A failed read leaves the caller's text as it was, so an old value is not mistaken for file
    // content.
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(ReadStringFromFile(text, path.c_str()));
    EXPECT_EQ(text, "0123456789");
    WriteText(path, "");
    // An empty file is a successful read that replaces the text with nothing, unlike a missing
    // file.
    EXPECT_TRUE(ReadStringFromFile(text, path.c_str()));
    EXPECT_TRUE(text.empty());
}

TEST_F(FileUtilities, DirectoryHelpersReturnTheirRealResult)
{
    std::string file = m_Temp / "file";
    WriteText(file, "x");
    // Creating a folder fails where a file has the name, but succeeds where the folder is already
    // there.
    EXPECT_FALSE(CreateDirectory(file.c_str()));
    EXPECT_TRUE(CreateDirectory(m_Temp.Path().c_str()));

    std::string nested = m_Temp / "a/b/c";
    EXPECT_TRUE(CreateDirectoryRecursive(nested.c_str()));
    EXPECT_TRUE(IsDirectoryCreated(nested.c_str()));
    EXPECT_FALSE(CreateDirectoryRecursive((m_Temp / "file/sub").c_str()));

    std::set<FileString> contents;
    EXPECT_TRUE(GetDirectoryContents(m_Temp.Path().c_str(), contents));
    // The listing holds full paths of direct children only: "a" is there, "a/b" is not.
    EXPECT_EQ(contents, (std::set<FileString>{FileString((m_Temp / "a").c_str()), FileString(file.c_str())}));
    EXPECT_FALSE(GetDirectoryContents((m_Temp / "missing").c_str(), contents));

    // The folder goes with everything below it. Deleting it once more fails because nothing is
    // left to delete.
    EXPECT_TRUE(DeleteFileOrDirectory((m_Temp / "a").c_str()));
    EXPECT_FALSE(PathExists(m_Temp / "a"));
    EXPECT_FALSE(DeleteFileOrDirectory((m_Temp / "a").c_str()));
}

TEST_F(FileUtilities, CopyReplacesAFolderFromTheSource)
{
    mkdir((m_Temp / "src").c_str(), 0755);
    mkdir((m_Temp / "src/sub").c_str(), 0755);
    WriteText(m_Temp / "src/a.txt", "alpha");
    WriteText(m_Temp / "src/sub/b.txt", "beta");
    mkdir((m_Temp / "dst").c_str(), 0755);
    WriteText(m_Temp / "dst/stale.txt", "old");

    FileSystemEntry source((m_Temp / "src").c_str());
    FileSystemEntry destination((m_Temp / "dst").c_str());
    // The copy replaces the destination folder and does not merge into it, so stale.txt must be
    // gone afterwards.
    ASSERT_TRUE(CopyFileSystemEntry(source, destination));
    EXPECT_EQ(ReadText(m_Temp / "dst/a.txt"), "alpha");
    EXPECT_EQ(ReadText(m_Temp / "dst/sub/b.txt"), "beta");
    EXPECT_FALSE(PathExists(m_Temp / "dst/stale.txt"));
    EXPECT_EQ(ReadText(m_Temp / "src/a.txt"), "alpha");
}

TEST_F(FileUtilities, CopyNeverDestroysWhatItCannotReplace)
{
    mkdir((m_Temp / "src").c_str(), 0755);
    WriteText(m_Temp / "src/a.txt", "alpha");
    WriteText(m_Temp / "keep.txt", "precious");

    struct Case
    {
        const char* what;
        std::string from;
        std::string to;
    };

    // In each case the copy must be refused before the destination is touched, since clearing it
    // first would lose the only copy. The spelling with ".." and the one with a trailing slash
    // show that comparing the path texts is not enough.
    const Case cases[] = {
        {"missing source", m_Temp / "missing.txt", m_Temp / "keep.txt"},
        {"file onto itself", m_Temp / "keep.txt", m_Temp / "keep.txt"},
        {"file onto itself by another spelling", m_Temp / "keep.txt", m_Temp / "src/../keep.txt"},
        {"folder into itself", m_Temp / "src", m_Temp / "src/inner"},
        {"folder onto itself", m_Temp / "src", m_Temp / "src/"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FileSystemEntry source(c.from.c_str());
        FileSystemEntry destination(c.to.c_str());
        EXPECT_FALSE(CopyFileSystemEntry(source, destination));
        EXPECT_EQ(ReadText(m_Temp / "keep.txt"), "precious");
        EXPECT_EQ(ReadText(m_Temp / "src/a.txt"), "alpha");
        // A folder copied into itself would meet its own copy on the way, so not even the inner
        // folder may be created.
        EXPECT_FALSE(PathExists(m_Temp / "src/inner"));
    }
}

TEST_F(FileUtilities, MoveBetweenMemoryAndDiskCopiesThenDeletes)
{
    FileSystem::Get().MountMemoryFileSystem();
    // This empty file stays behind when x.bin is moved away. Without it the memory file system
    // would lose its last file and be unmounted, and the "mem:" paths below would turn local.
    FileSystem::Get().GetMemoryFileSystem().SetFileContents("mem:/keep", nullptr, 0, false);
    const char payload[] = "downloaded";
    // The size leaves out the terminating null, so the text read back compares equal.
    ASSERT_TRUE(WriteBytesToFile(payload, sizeof(payload) - 1, "mem:/cache/x.bin"));

    FileSystemEntry source("mem:/cache/x.bin");
    FileSystemEntry destination((m_Temp / "x.bin").c_str());
    // Source and destination belong to different file systems, so a rename cannot do this. The
    // source may go only once the copy is complete.
    ASSERT_TRUE(MoveFileSystemEntry(source, destination));
    EXPECT_EQ(ReadText(m_Temp / "x.bin"), "downloaded");
    EXPECT_FALSE(IsFileCreated("mem:/cache/x.bin"));

    FileSystemEntry back((m_Temp / "x.bin").c_str());
    FileSystemEntry memory("mem:/back.bin");
    ASSERT_TRUE(MoveFileSystemEntry(back, memory));
    FileString text;
    EXPECT_TRUE(ReadStringFromFile(text, "mem:/back.bin"));
    EXPECT_EQ(text, "downloaded");
    EXPECT_FALSE(PathExists(m_Temp / "x.bin"));
}

TEST_F(FileUtilities, SixtyFourBitPositionsReachPastFourGigabytes)
{
    std::string path = m_Temp / "sparse.bin";
    // Cut to 32 bits this position would be 1 GiB + 7, so a narrowed value at any step shows up in
    // the position, the length or the bytes read.
    const uint64_t far = (uint64_t(5) << 30) + 7;
    File file;
    ASSERT_TRUE(file.Open(path.c_str(), kFileWriteMode));
    // Writing past the end leaves a hole before the four bytes, so the length becomes the position
    // plus 4.
    ASSERT_TRUE(file.WriteAt(far, "edge", 4));
    EXPECT_EQ(file.GetPosition(), far + 4);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(GetFileLength(path.c_str()), far + 4);

    ASSERT_TRUE(file.Open(path.c_str(), kFileReadMode));
    char buffer[4] = {};
    EXPECT_EQ(file.ReadAt(far, buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "edge");
}
