/*
 * Tests the redirects that map "archive:/" names to files on disk or in memory. Adding the first
 * redirect mounts the archive in the file system registry and removing the last one unmounts it,
 * so the tests watch both. A FileSystemEntry built from a redirected name holds the path and
 * handler of the target, not of the archive. The last test looks names up on two threads while
 * redirects come and go.
 */
#include "Runtime/Core/Files/AssetBundleFileSystem.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/MemoryFileSystem.h"
#include "Runtime/Core/Files/tests/FilesTestSupport.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>

class ArchiveRedirects : public FilesTest
{
protected:
    // The archive is one shared instance, so the exact counts expected below hold only if a test
    // starts with no redirects.
    AssetBundleFileSystem& Archive() { return AssetBundleFileSystem::Get(); }
};

TEST_F(ArchiveRedirects, KeysAndHash)
{
    // The exact value pins the hash, so a changed hash function fails here.
    EXPECT_EQ(AssetBundleFileSystem::HashKey("abc"), 193409669u);
    EXPECT_EQ(AssetBundleFileSystem::KeyOf("archive:/Bundle/Scene"), "Bundle/Scene");
    // One or two slashes after the scheme give the same key, so both spellings find the same
    // redirect.
    EXPECT_EQ(AssetBundleFileSystem::KeyOf("archive://Bundle/Scene"), "Bundle/Scene");
    EXPECT_EQ(AssetBundleFileSystem::KeyOf("/x"), "x");
    EXPECT_TRUE(Archive().CanHandlePath("archive:/x"));
    EXPECT_FALSE(Archive().CanHandlePath("archive:x"));
    EXPECT_EQ(Archive().ToAbsolutePath("x"), "archive:/x");
}

TEST_F(ArchiveRedirects, EntriesOpenTheRedirectTarget)
{
    std::string cache = m_Temp / "cache.bin";
    WriteText(cache, "scene bytes");
    EXPECT_FALSE(IsFileCreated("archive:/Bundle/Scene")); // not mounted: a missing local file

    Archive().AddRedirect("archive:/Bundle/Scene", cache.c_str());
    EXPECT_TRUE(Archive().IsMounted());
    for (const char* path : {"archive:/Bundle/Scene", "archive://Bundle/Scene"})
    {
        SCOPED_TRACE(path);
        FileString text;
        EXPECT_TRUE(ReadStringFromFile(text, path));
        EXPECT_EQ(text, "scene bytes");
        FileSystemEntry entry(path);
        EXPECT_STREQ(entry.Path(), cache.c_str());
        EXPECT_STREQ(entry.Handler()->GetName(), "Local");
    }
    FileString text;
    // Keys are compared with their letter case.
    EXPECT_FALSE(ReadStringFromFile(text, "archive:/bundle/scene"));

    WriteText(m_Temp / "second.bin", "second");
    // Adding a key again replaces its target, so the count stays at one.
    Archive().AddRedirect("archive:/Bundle/Scene", (m_Temp / "second.bin").c_str());
    EXPECT_TRUE(ReadStringFromFile(text, "archive:/Bundle/Scene"));
    EXPECT_EQ(text, "second");
    EXPECT_EQ(Archive().RedirectCount(), 1u);
}

TEST_F(ArchiveRedirects, MemoryTargetsAndRemountOrder)
{
    FileSystem& registry = FileSystem::Get();
    registry.MountMemoryFileSystem();
    ASSERT_TRUE(WriteBytesToFile("in memory", 9, "mem:/web/asset"));
    Archive().AddRedirect("archive:/CAB-1/asset", "mem:/web/asset");
    // The redirect leads into another mounted file system, so the entry carries the memory handler
    // and the 9 bytes written above.
    FileSystemEntry entry("archive:/CAB-1/asset");
    EXPECT_EQ(entry.Handler(), &registry.GetMemoryFileSystem());
    EXPECT_EQ(entry.Size(), 9u);

    Archive().RemoveRedirect("archive:/CAB-1/asset");
    EXPECT_FALSE(Archive().IsMounted());
    EXPECT_FALSE(registry.IsMounted(&Archive()));

    FakeFileSystem other;
    // Mounting this first puts the archive after it when the next redirect mounts the archive
    // again.
    registry.Mount(&other);
    Archive().AddRedirect("archive:/again", "mem:/web/asset");
    FileSystemEntry fake("fake:x");
    EXPECT_EQ(fake.Handler(), &other); // the archive is last but does not claim "fake:"
    FileSystemEntry again("archive:/again");
    EXPECT_EQ(again.Handler(), &registry.GetMemoryFileSystem());
    Archive().RemoveRedirect("archive:/again");
    // The registry holds the address of this local object, so it must be unmounted before the test
    // returns.
    registry.Unmount(&other);
}

TEST_F(ArchiveRedirects, OverlongAndLoopingTargetsBindNothingUseful)
{
    std::string tooLong = "/" + std::string(1100, 't');
    // The redirect itself is stored; it is the entry resolving it that fails with the path error.
    Archive().AddRedirect("archive:/long", tooLong.c_str());
    FileSystemEntry entry("archive:/long");
    EXPECT_EQ(entry.Handler(), nullptr);
    EXPECT_EQ(entry.m_LastError, kFileErrorPathTooLong);

    // A redirect to itself must not resolve forever. The entry ends up as a local path that does
    // not exist.
    Archive().AddRedirect("archive:/loop", "archive:/loop");
    FileSystemEntry loop("archive:/loop");
    EXPECT_STREQ(loop.Handler()->GetName(), "Local");
    EXPECT_FALSE(loop.Exists());

    Archive().AddRedirect("", "/x"); // the empty key marks free buckets and cannot be stored
    Archive().AddRedirect("archive:/<>", "/x");
    // The two are the long and the looping redirect; neither of the two calls above added one.
    EXPECT_EQ(Archive().RedirectCount(), 2u);
}

namespace
{
struct LookupShared
{
    std::atomic<bool> stop{false};
    std::atomic<int> found{0};
    std::string target;
};

void* LookUpRedirects(void* data)
{
    LookupShared& shared = *static_cast<LookupShared*>(data);
    while (!shared.stop.load())
    {
        FileSystemEntry entry("archive:/Bundle/Scene");
        // While the redirect is absent the name binds elsewhere, so only an entry with the exact
        // target path counts as found.
        if (entry.Handler() != nullptr && shared.target == entry.Path())
        {
            shared.found.fetch_add(1);
            shared.found.notify_all();
        }
    }
    return nullptr;
}
} // namespace

TEST_F(ArchiveRedirects, ConcurrentLookupsDuringMountsAreClean)
{
    LookupShared shared;
    shared.target = m_Temp / "cache.bin";
    Thread readers[2];
    for (Thread& reader : readers)
    {
        reader.Run(&LookUpRedirects, &shared);
    }
    // Each round takes the count from zero to two and back, so the archive is mounted and
    // unmounted under the readers every time.
    for (int round = 0; round < 200; ++round)
    {
        Archive().AddRedirect("archive:/Bundle/Scene", shared.target.c_str());
        Archive().AddRedirect("archive:/Bundle/Other", "/other");
        Archive().RemoveRedirect("archive:/Bundle/Other");
        Archive().RemoveRedirect("archive:/Bundle/Scene");
    }
    Archive().AddRedirect("archive:/Bundle/Scene", shared.target.c_str());
    // The last redirect stays, so a reader finds it and wakes this wait.
    shared.found.wait(0);
    shared.stop.store(true);
    // The readers use shared through a pointer, so both must have exited before it goes out of
    // scope.
    for (Thread& reader : readers)
    {
        reader.WaitForExit();
    }
    EXPECT_GT(shared.found.load(), 0);
}
