/*
 * Gives each web test its own library folder below one temporary root, along with helpers that
 * build containers, make test bytes and read files back. The setup step creates the root and
 * installs the folder provider; ResetWebTestFolders then points that provider at a new subfolder,
 * and UseNoLibraryFolder empties its path. The provider, the root and the counter are shared
 * globals, so a test resets them before it relies on any path.
 */
#include "Runtime/Web/tests/WebTestSupport.h"

#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/MemoryFileSystem.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Web/DownloadCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace
{
class TestFolders final : public PlatformFolders
{
public:
    FileString GetApplicationBundlePath() const override { return FileString(); }

    FileString GetUserDocumentsPath() const override { return FileString(); }

    FileString GetUserCachesPath() const override { return FileString(); }

    FileString GetHomePath() const override { return FileString(); }

    // Reads the string on each call, so changing library redirects later lookups without
    // installing the provider again.
    FileString GetUserLibraryPath() const override { return FileString(library.c_str()); }

    std::string library;
};

TestFolders g_Folders;
std::string g_Root;

// Installs the folders above over a temporary root that goes when the step does; the caching
// manager of the last test ends first.
class WebTestFolders
{
public:
    WebTestFolders()
    {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/vorla-web-tests-XXXXXX";
        g_Root = mkdtemp(pattern);
        SetPlatformFolders(&g_Folders);
    }

    ~WebTestFolders()
    {
        DestroyCachingManager();
        // Uninstalled before the root is deleted, so that no later lookup is handed a path inside
        // the removed tree.
        SetPlatformFolders(nullptr);
        std::filesystem::remove_all(g_Root);
    }

    WebTestFolders(const WebTestFolders&) = delete;
    WebTestFolders& operator=(const WebTestFolders&) = delete;
};

int g_Counter = 0;
} // namespace

VORLA_TEST_SETUP(TestSetup::FileSystem, TestSetup::StartupCallbacks, WebTestFolders);

void ResetWebTestFolders()
{
    DestroyCachingManager();
    // The counter is raised first, giving /library1, /library2 and so on; files left by one test
    // stay out of the next one's folder.
    g_Folders.library = g_Root + "/library" + std::to_string(++g_Counter);
    std::filesystem::create_directories(g_Folders.library);
    if (FileSystem::Get().IsMounted(&FileSystem::Get().GetMemoryFileSystem()))
    {
        // The list is a finished copy, so deleting here does not disturb a running enumeration.
        for (const std::string& path : ListMemoryFiles())
        {
            DeleteFileOrDirectory(path.c_str());
        }
    }
}

std::string GetTestLibraryFolder()
{
    return g_Folders.library;
}

// The old folder stays on disk until the root is removed; the next ResetWebTestFolders sets a path
// again.
void UseNoLibraryFolder()
{
    DestroyCachingManager();
    g_Folders.library.clear();
}

std::vector<uint8_t> MixedBytes(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        // Steps for pattern bytes too, so each byte depends only on its index and the seed. With
        // seed 1, bytes 0, 1 and 9 are 1, 8 and 0 (64 & 0x3F), and noise starts at index 2048.
        state = state * 1664525u + 1013904223u;
        // Half of each 4 KiB page is a repeating pattern, half noise.
        bytes[i] = (i & 0x800) != 0 ? uint8_t(state >> 24) : uint8_t((i * 7 + seed) & 0x3F);
    }
    return bytes;
}

std::vector<uint8_t> BuildContainer(const std::vector<WebStreamBuildEntry>& entries,
                                    const WebStreamBuildOptions& options)
{
    std::vector<uint8_t> container;
    // A failure is recorded but does not stop the test, so the caller still receives whatever the
    // builder left here.
    EXPECT_TRUE(BuildWebStreamContainer(entries, options, container));
    return container;
}

std::vector<std::string> ListMemoryFiles()
{
    std::vector<std::string> paths;
    dynamic_array<FileEntryInfo> entries(kMemDynamicArray);
    if (FileSystem::Get().IsMounted(&FileSystem::Get().GetMemoryFileSystem()) &&
        FileSystem::Get().Enumerate("mem:/", entries, false, nullptr, 0))
    {
        for (const FileEntryInfo& entry : entries)
        {
            paths.emplace_back(entry.path);
        }
    }
    return paths;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::vector<uint8_t> bytes(GetFileLength(path.c_str()));
    // An empty file skips the read and yields an empty vector; after a failed read the buffer is
    // still returned at full length.
    if (!bytes.empty())
    {
        EXPECT_TRUE(ReadFromFile(path.c_str(), bytes.data(), 0, bytes.size())) << path;
    }
    return bytes;
}
