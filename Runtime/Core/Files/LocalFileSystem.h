#pragma once

#include "Runtime/Core/Files/FileSystemHandler.h"

// The device's file system over POSIX calls and stdio streams. The entry's file field holds the
// open stream. Paths are used as they stand: a relative path resolves against the process's
// working folder; only ToAbsolutePath uses the engine's current folder.
class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    bool Open(FileSystemEntry& entry, int32_t mode, uint32_t flags) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                 uint64_t* bytesWritten) override;
    bool Write(FileSystemEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, int32_t origin) override;
    uint64_t Tell(FileSystemEntry& entry) override;
    bool Truncate(FileSystemEntry& entry, uint64_t size) override;
    uint64_t Size(FileSystemEntry& entry) override;

    bool CanHandlePath(const char* path) const override;
    FileString ToAbsolutePath(const char* path) const override;
    bool IsAbsoluteFilePath(const char* path) const override;

    const char* GetName() const override { return "Local"; }

    bool ParentDirectory(const char* path, FileString& parent) const override;
    bool IsDirectory(FileSystemEntry& entry) override;
    bool IsSymbolicLink(FileSystemEntry& entry) override;
    FileTime LastModified(FileSystemEntry& entry) override;
    bool IsLocked(FileSystemEntry& entry) override;
    bool SetFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateFile(FileSystemEntry& entry) override;
    bool CreateDirectory(FileSystemEntry& entry) override;
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileSystemEntry& entry) override;
    bool ResolveLink(FileSystemEntry& entry, FileSystemEntry& target) override;
    bool Copy(FileSystemEntry& source, FileSystemEntry& destination) override;
    bool Move(FileSystemEntry& source, FileSystemEntry& destination) override;
    bool ExistsWithFlags(FileSystemEntry& entry, uint32_t flags) override;
    bool Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive, void* context,
                   uint32_t filters) override;
    bool Exists(FileSystemEntry& entry) override;
};

// The registry's default handler: adds the folder queries, answered through PlatformFolders.
class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    FileString GetApplicationFolder() const override;
    FileString GetApplicationContentsFolder() const override;
    FileString GetManagedFolder() const override;
    FileString GetDataFolder() const override;
    FileString GetCachesFolder() const override;
    FileString GetUserDataFolder() const override;
    // HOME/.config/vorla3d, created (with its missing parents) with mode 0700 the first time.
    FileString GetUserConfigFolder() const override;

    FileString GetLastErrorText() const override { return FileString(); }
};
