#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Files/FileSystemEntry.h"

#include <cstdint>

// Open-file operations; the entry carries the open state. Unsupported operations answer false or 0.
class FileAccessorHandler
{
public:
    virtual ~FileAccessorHandler() = default;

    virtual bool Open(FileSystemEntry& entry, int32_t mode, uint32_t flags) = 0;
    virtual bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    virtual bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead);
    virtual bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                         uint64_t* bytesWritten);
    virtual bool Write(FileSystemEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten);
    virtual bool Close(FileSystemEntry& entry);
    virtual bool Seek(FileSystemEntry& entry, int64_t offset, int32_t origin);
    virtual uint64_t Tell(FileSystemEntry& entry);
    virtual bool Truncate(FileSystemEntry& entry, uint64_t size);
    virtual uint64_t Size(FileSystemEntry& entry);
};

// Path operations of one file system. "Entry" operations read the entry's path.
class FileSystemHandler : public FileAccessorHandler
{
public:
    bool Open(FileSystemEntry& entry, int32_t mode, uint32_t flags) override;

    virtual bool CanHandlePath(const char* path) const = 0;
    virtual FileString ToAbsolutePath(const char* path) const;
    virtual bool IsAbsoluteFilePath(const char* path) const;
    // Binds the entry: sets its handler and accessor handler.
    virtual void InitEntry(FileSystemEntry& entry);
    virtual void ReleaseEntry(FileSystemEntry& entry);
    virtual const char* GetName() const = 0;
    virtual bool ParentDirectory(const char* path, FileString& parent) const;
    // Position inside the path after its last separator.
    virtual const char* LastPathComponent(const char* path) const;
    virtual bool IsDirectory(FileSystemEntry& entry);
    virtual bool IsSymbolicLink(FileSystemEntry& entry);
    virtual FileTime LastModified(FileSystemEntry& entry);
    // The file is in use and cannot be taken.
    virtual bool IsLocked(FileSystemEntry& entry);
    virtual bool SetFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t value);
    virtual bool CreateFile(FileSystemEntry& entry);
    virtual bool CreateDirectory(FileSystemEntry& entry);
    virtual bool Delete(FileSystemEntry& entry, bool recursive);
    virtual bool DeleteRecursive(FileSystemEntry& entry);
    virtual bool ResolveLink(FileSystemEntry& entry, FileSystemEntry& target);
    virtual bool Copy(FileSystemEntry& source, FileSystemEntry& destination);
    virtual bool Move(FileSystemEntry& source, FileSystemEntry& destination);
    virtual bool ExistsWithFlags(FileSystemEntry& entry, uint32_t flags);
    // Appends records; `context` is handed unchanged to nested listings.
    virtual bool Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive, void* context,
                           uint32_t filters);
    virtual bool Exists(FileSystemEntry& entry);
};

// The device's own file system: adds the folder queries.
class LocalFileSystemHandler : public FileSystemHandler
{
public:
    virtual FileString GetApplicationFolder() const = 0;
    virtual FileString GetApplicationContentsFolder() const = 0;
    virtual FileString GetManagedFolder() const = 0;
    virtual FileString GetDataFolder() const = 0;
    virtual FileString GetCachesFolder() const = 0;
    virtual FileString GetUserDataFolder() const = 0;
    virtual FileString GetUserConfigFolder() const = 0;
    virtual FileString GetLastErrorText() const = 0;
};
