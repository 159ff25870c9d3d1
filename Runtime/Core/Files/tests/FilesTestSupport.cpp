/*
 * Supplies the shared pieces of the file tests: a scratch folder that cleans up after itself, text
 * helpers built on the standard library instead of the code under test, a handler with adjustable
 * failures, and the fixture's setup and teardown. The fixture builds its registry before a test
 * and clears the process-wide hooks after it.
 */
#include "Runtime/Core/Files/tests/FilesTestSupport.h"

#include "Runtime/Core/Files/AssetBundleFileSystem.h"
#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Files/FileSystem.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
int RemoveOne(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}

std::string TemporaryRoot()
{
    const char* root = std::getenv("TMPDIR");
    return root != nullptr && root[0] == '/' ? root : "/tmp";
}
} // namespace

TempFolder::TempFolder()
{
    std::string pattern = TemporaryRoot() + "/vorla-files-XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (made == nullptr)
    {
        ADD_FAILURE() << "could not make a temporary folder";
        return;
    }
    m_Path = made;
}

TempFolder::~TempFolder()
{
    if (!m_Path.empty())
    {
        // FTW_DEPTH visits contents before their folder, so remove() finds it empty. FTW_PHYS
        // keeps links from being followed, so what they point to survives.
        nftw(m_Path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    }
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool PathExists(const std::string& path)
{
    struct stat info;
    // lstat looks at the link itself, so a dangling link still counts as existing.
    return lstat(path.c_str(), &info) == 0;
}

bool FakeFileSystem::Open(FileSystemEntry& entry, int32_t, uint32_t)
{
    ++openCalls;
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
    return openSucceeds;
}

// With writeShortBy at 3, a 10-byte write reports 7 and a 2-byte write reports 0 instead of
// wrapping. The result stays true, so only the count shows the short write.
bool FakeFileSystem::Write(FileSystemEntry&, uint64_t size, const void*, uint64_t* bytesWritten)
{
    *bytesWritten = size > writeShortBy ? size - writeShortBy : 0;
    return true;
}

bool FakeFileSystem::WriteAt(FileSystemEntry& entry, uint64_t, uint64_t size, const void* buffer,
                             uint64_t* bytesWritten)
{
    return Write(entry, size, buffer, bytesWritten);
}

bool FakeFileSystem::Close(FileSystemEntry&)
{
    return closeSucceeds;
}

bool FakeFileSystem::CanHandlePath(const char* path) const
{
    return std::string(path).rfind("fake:", 0) == 0;
}

void FilesTest::SetUp()
{
    m_FileSystem.emplace();
}

void FilesTest::TearDown()
{
    AssetBundleFileSystem::Destroy();
    m_FileSystem.reset();
    File::SetOpenRetrySleep(nullptr);
    // Tests pass in a TestPlatformFolders that is local to the test body and already gone here, so
    // the pointer must not stay set.
    SetPlatformFolders(nullptr);
}
