#pragma once

#include "Runtime/Core/Files/FileTime.h"
#include "Runtime/Core/Files/FilesPathDetail.h"

#include <cstdint>

class FileSystemHandler;
class FileAccessorHandler;

// Open modes of FileAccessorHandler::Open; other values fail.
enum FileOpenMode : int32_t
{
    kFileReadMode = 0,
    kFileWriteMode = 1,     // create or truncate
    kFileReadWriteMode = 2, // created when missing
    kFileAppendMode = 3,    // created when missing, writes at the end
};

// Seek origins of FileAccessorHandler::Seek; other values count from the start.
enum FileSeekOrigin : int32_t
{
    kFileSeekBegin = 1,
    kFileSeekCurrent = 2,
    kFileSeekEnd = 3,
};

// Enumeration filters: a set bit removes the matching records.
enum FileEnumerateFilter : uint32_t
{
    kFilterHiddenFiles = 0x02,
    kFilterHiddenDirectories = 0x04,
    kFilterVisibleFiles = 0x08,
    kFilterVisibleDirectories = 0x10,
    kFilterDotNames = 0x20,
};

// Last error left in an entry when its path was refused for being too long.
constexpr int32_t kFileErrorPathTooLong = -2;

// One record of a directory listing.
struct FileEntryInfo
{
    char path[FilesPathDetail::kPathBufferSize];
    FileTime modificationTime;
    bool isDirectory;
    bool isSymbolicLink;
    bool isHidden; // the name begins with "."
};

// A path bound to the handler that serves it, with that handler's per-open state. A path that
// does not fit the buffer leaves the entry empty (no handler): every operation on it fails.
class FileSystemEntry
{
public:
    FileSystemEntry();
    explicit FileSystemEntry(const char* path);
    FileSystemEntry(const FileSystemEntry& other);
    FileSystemEntry& operator=(const FileSystemEntry& other);
    ~FileSystemEntry();

    // Rebinds the entry to a new path (the handler chosen by the registry).
    void Set(const char* path);
    // Empties the entry: no path, no handler.
    void Clear();

    const char* Path() const { return m_Path; }

    const char* LastPathComponent() const { return FilesPathDetail::LastPathComponent(m_Path); }

    // Forwarders that answer false or 0 without a handler.
    bool IsDirectory();
    bool Exists();
    bool IsLocked();
    bool CreateDirectory();
    bool SetFileFlags(uint32_t mask, uint32_t value);
    uint64_t Size();

    FileSystemHandler* Handler() const { return m_Handler; }

    FileAccessorHandler* AccessorHandler() const { return m_AccessorHandler; }

    // Handler-side state. Only handlers touch these.
    char m_Path[FilesPathDetail::kPathBufferSize];
    FileSystemHandler* m_Handler = nullptr;
    FileAccessorHandler* m_AccessorHandler = nullptr;
    void* m_File = nullptr;
    int32_t m_LastError = 0;
};

// An open file built on an entry. The is-open flag stays set after a failed open, so the close
// that follows is harmless.
class FileAccessor
{
public:
    FileAccessor() = default;
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    bool Open(const FileSystemEntry& entry, int32_t mode, uint32_t flags = 0);
    bool Open(const char* path, int32_t mode, uint32_t flags = 0);
    bool Close();

    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead);
    bool WriteAt(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten);
    bool Write(uint64_t size, const void* buffer, uint64_t* bytesWritten);
    bool Seek(int64_t offset, int32_t origin);
    uint64_t Size();

    FileSystemEntry& Entry() { return m_Entry; }

    bool IsOpen() const { return m_IsOpen; }

private:
    FileSystemEntry m_Entry;
    bool m_IsOpen = false;
};
