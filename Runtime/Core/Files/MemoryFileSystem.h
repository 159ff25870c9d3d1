#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Files/FileSystemHandler.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <functional>
#include <map>

class MemoryFileData;

// An open file's own state.
class IFile
{
public:
    IFile() = default;
    virtual ~IFile() = default;
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;

    virtual bool IsValid() const = 0;
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t position, uint64_t count, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(uint64_t count, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(uint64_t position, uint64_t count, const void* buffer, uint64_t* bytesWritten) = 0;
    virtual bool Write(uint64_t count, const void* buffer, uint64_t* bytesWritten) = 0;
    virtual bool Seek(int64_t offset, int32_t origin) = 0;
    virtual uint64_t Tell() const = 0;
    virtual bool Truncate(uint64_t size) = 0;
    virtual uint64_t Size() const = 0;
};

// One open memory file: holds a reference to the shared contents while open.
class MemoryFile final : public IFile
{
public:
    // Without contents a new empty multi-block file is made under `label`.
    MemoryFile(MemoryFileData* contents, int32_t mode, MemLabelIdentifier label);
    ~MemoryFile() override;

    bool IsValid() const override { return m_Contents != nullptr; }

    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t count, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t count, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t position, uint64_t count, const void* buffer, uint64_t* bytesWritten) override;
    bool Write(uint64_t count, const void* buffer, uint64_t* bytesWritten) override;
    // Origin 3 counts the offset back from the end; a target past the end fails.
    bool Seek(int64_t offset, int32_t origin) override;

    uint64_t Tell() const override { return m_Position; }

    bool Truncate(uint64_t size) override;
    uint64_t Size() const override;

private:
    MemoryFileData* m_Contents = nullptr;
    int32_t m_Mode;
    uint64_t m_Position = 0;
};

// Files and folders that live only in memory, under a root such as "mem:/". Keys are the path
// after the root, without leading "/", with A to Z lowered: paths are case-insensitive.
class MemoryFileSystem final : public FileSystemHandler
{
public:
    explicit MemoryFileSystem(const char* root);
    ~MemoryFileSystem() override;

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

    // Only paths that begin with the root text: a local name that merely contains it stays local.
    bool CanHandlePath(const char* path) const override;
    FileString ToAbsolutePath(const char* path) const override;
    bool IsAbsoluteFilePath(const char* path) const override;

    const char* GetName() const override { return "Memory"; }

    bool ParentDirectory(const char* path, FileString& parent) const override;
    bool IsDirectory(FileSystemEntry& entry) override;
    FileTime LastModified(FileSystemEntry& entry) override;
    bool IsLocked(FileSystemEntry& entry) override;
    bool CreateFile(FileSystemEntry& entry) override;
    bool CreateDirectory(FileSystemEntry& entry) override;
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    bool Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive, void* context,
                   uint32_t filters) override;
    bool Exists(FileSystemEntry& entry) override;

    // Gives the path new single-block contents over the memory (see SingleBlockMemoryFileData).
    bool SetFileContents(const char* path, void* memory, uint64_t length, bool takeOwnership);
    bool HasOnlyRoot() const;

    FileString KeyOf(const char* path) const;

private:
    enum NodeState : int32_t
    {
        kNodeOpenForRead = 1,
        kNodeOpenForWrite = 2,
        kNodeClosed = 8,
    };

    struct Node
    {
        MemoryFileData* contents = nullptr; // null for a folder
        FileTime modificationTime = 0;
        int32_t state = kNodeClosed;
    };

    using NodeMap = std::map<FileString, Node, std::less<>, stl_allocator<std::pair<const FileString, Node>, kMemFile>>;

    Node* FindNode(const FileString& key);
    Node& FindOrCreateNode(const FileString& key, bool asFolder);
    static void ReleaseNode(Node& node);
    MemoryFile* OpenFile(const FileSystemEntry& entry) const;

    NodeMap m_Nodes;
    mutable Mutex m_Mutex;
    FileString m_Root;
};
