/*
 * Tests the registry that chooses a file system for a path, and the entries and accessors that
 * rely on the choice. The latest mount that claims a path wins, and a path no mount claims goes to
 * the local file system. Tests that change the mounts build a fresh entry afterwards, so that the
 * handler is chosen anew.
 */
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileSystemHandler.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/MemoryFileSystem.h"
#include "Runtime/Core/Files/tests/FilesTestSupport.h"

#include <string>

namespace
{
const char* HandlerName(const char* path)
{
    FileSystemEntry entry(path);
    // A refused path has no handler, so this avoids asking a null handler for its name.
    return entry.Handler() != nullptr ? entry.Handler()->GetName() : "none";
}
} // namespace

class FileSystemRegistry : public FilesTest
{
};

TEST_F(FileSystemRegistry, MemoryPathsGoToMemoryOnlyWhileMountedAndOnlyByPrefix)
{
    // Without the memory mount "mem:/a" is just an odd local name, and no such file exists.
    EXPECT_STREQ(HandlerName("mem:/a"), "Local");
    EXPECT_FALSE(IsFileCreated("mem:/a"));

    FileSystem::Get().MountMemoryFileSystem();
    FileSystem::Get().MountMemoryFileSystem(); // not mounted twice
    EXPECT_STREQ(HandlerName("mem:/a"), "Memory");
    EXPECT_STREQ(HandlerName("mem:a"), "Memory");
    // A local name that merely contains the root text stays local.
    EXPECT_STREQ(HandlerName("Data/mem:x"), "Local");
    EXPECT_STREQ(HandlerName("/levels/mem:/x"), "Local");

    FileSystem::Get().Unmount(&FileSystem::Get().GetMemoryFileSystem());
    EXPECT_STREQ(HandlerName("mem:/a"), "Local");
}

TEST_F(FileSystemRegistry, LaterMountsWinAndUnmountRemovesEveryCopy)
{
    FakeFileSystem first;
    FakeFileSystem second;
    FileSystem& registry = FileSystem::Get();
    registry.Mount(&first);
    registry.Mount(&second);
    // The first system is now mounted on both sides of the second. One Unmount must remove both
    // copies, after which the second answers. The null mount below is ignored.
    registry.Mount(&first);
    registry.Mount(nullptr);

    FileSystemEntry entry("fake:x");
    EXPECT_EQ(entry.Handler(), &first);
    registry.Unmount(&first);
    EXPECT_FALSE(registry.IsMounted(&first));
    FileSystemEntry again("fake:x");
    EXPECT_EQ(again.Handler(), &second);
    registry.Unmount(&second);
}

TEST_F(FileSystemRegistry, EntryStoresForwardSlashesAndRefusesOverlongPaths)
{
    FileSystemEntry windows("C:\\x\\y");
    EXPECT_STREQ(windows.Path(), "C:/x/y");
    EXPECT_STREQ(windows.LastPathComponent(), "y");

    // A path of exactly the greatest length still fits, which pins the limit from the inside.
    std::string longest(FilesPathDetail::kMaxPathLength, 'a');
    FileSystemEntry fits(longest.c_str());
    EXPECT_EQ(std::string(fits.Path()), longest);
    EXPECT_NE(fits.Handler(), nullptr);

    // Cutting would name another file, so the path is refused outright.
    std::string tooLong = "/" + std::string(2000, 'b');
    FileSystemEntry refused(tooLong.c_str());
    EXPECT_STREQ(refused.Path(), "");
    EXPECT_EQ(refused.Handler(), nullptr);
    EXPECT_EQ(refused.m_LastError, kFileErrorPathTooLong);
    EXPECT_FALSE(refused.Exists());
    EXPECT_EQ(refused.Size(), 0u);
    FileAccessor accessor;
    // A refused entry must not open for writing either, or a file could appear under a wrong name.
    EXPECT_FALSE(accessor.Open(refused, kFileWriteMode));
}

TEST_F(FileSystemRegistry, AbsolutePathsAndTheCurrentFolder)
{
    SetCurrentDirectory("/player/data");
    EXPECT_EQ(PathToAbsolutePath("Data/x"), "/player/data/Data/x");
    EXPECT_EQ(PathToAbsolutePath("/abs/x"), "/abs/x");
    // "mem:/x" counts as absolute only while the memory file system is mounted; until then it is a
    // relative local name.
    EXPECT_FALSE(IsAbsoluteFilePath("mem:/x"));

    FileSystem::Get().MountMemoryFileSystem();
    EXPECT_EQ(PathToAbsolutePath("mem:/x"), "mem:/x");
    EXPECT_TRUE(IsAbsoluteFilePath("mem:/x"));

    std::string tooLong(1100, 'c');
    // SetCurrentDirectory returns the folder in force after the call, so an overlong or empty path
    // gives back the old one.
    EXPECT_EQ(SetCurrentDirectory(tooLong.c_str()), "/player/data");
    EXPECT_EQ(GetCurrentDirectory(), "/player/data");
    EXPECT_EQ(SetCurrentDirectory(""), "/player/data");
}

TEST_F(FileSystemRegistry, DeletingTheLastMemoryFileUnmounts)
{
    FileSystem& registry = FileSystem::Get();
    registry.MountMemoryFileSystem();
    // The entry must be built after the mount, or its handler would be the local one and
    // CreateFile would go to disk.
    FileSystemEntry file("mem:/cache/a.bin");
    ASSERT_TRUE(file.Handler()->CreateFile(file));
    // This was the only memory file, so deleting it also unmounts the memory file system, and the
    // same path turns local again.
    EXPECT_TRUE(registry.DeletePath("mem:/cache/a.bin", false));
    EXPECT_FALSE(registry.IsMounted(&registry.GetMemoryFileSystem()));
    EXPECT_STREQ(HandlerName("mem:/cache/a.bin"), "Local");
}

TEST_F(FileSystemRegistry, AccessorCloseWithoutOpenSucceeds)
{
    FileAccessor accessor;
    EXPECT_TRUE(accessor.Close());
    // A failed open still counts as open, so its close is harmless.
    EXPECT_FALSE(accessor.Open((m_Temp / "missing").c_str(), kFileReadMode));
    EXPECT_TRUE(accessor.IsOpen());
    EXPECT_TRUE(accessor.Close());
}
