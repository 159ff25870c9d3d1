#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Files/FileSystemHandler.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// A folder under the system's temporary folder, removed with everything in it.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_Path; }

    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);
bool PathExists(const std::string& path);

// Folders that all land in a temporary folder.
class TestPlatformFolders : public PlatformFolders
{
public:
    FileString GetApplicationBundlePath() const override { return bundle; }

    FileString GetUserDocumentsPath() const override { return documents; }

    FileString GetUserCachesPath() const override { return caches; }

    FileString GetHomePath() const override { return home; }

    FileString bundle;
    FileString documents;
    FileString caches;
    FileString home;
};

// A handler for "fake:" paths whose opens, writes and closes can be told to fail.
class FakeFileSystem : public FileSystemHandler
{
public:
    bool Open(FileSystemEntry& entry, int32_t mode, uint32_t flags) override;
    bool Write(FileSystemEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                 uint64_t* bytesWritten) override;
    bool Close(FileSystemEntry& entry) override;
    bool CanHandlePath(const char* path) const override;

    const char* GetName() const override { return "Fake"; }

    int openCalls = 0;
    bool openSucceeds = true;
    uint64_t writeShortBy = 0;
    bool closeSucceeds = true;
};

// Every test gets a fresh registry and a temporary folder; global hooks are put back afterwards.
class FilesTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TempFolder m_Temp;
    std::optional<TestSetup::FileSystem> m_FileSystem;
};
