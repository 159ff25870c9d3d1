#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Files/FileSystemEntry.h"

#include <cstdint>
#include <shared_mutex>

class FileSystemHandler;
class LocalFileSystemHandler;
class MemoryFileSystem;

// The registry of file systems. A path is served by the most recently mounted handler that claims
// it, else by the local file system. The mounted list is changed on the main thread and read by
// every thread that builds an entry, so it sits behind a shared mutex.
class FileSystem
{
public:
    static void Create();
    static void Destroy();
    static FileSystem& Get();
    static bool IsCreated();

    FileSystemHandler* FindHandler(const char* path) const;

    // Appends a non-null handler (no duplicate check); the registry does not own it.
    void Mount(FileSystemHandler* handler);
    // Removes every occurrence, keeping the order of the others.
    void Unmount(FileSystemHandler* handler);
    bool IsMounted(const FileSystemHandler* handler) const;
    void MountMemoryFileSystem();

    LocalFileSystemHandler& GetDefaultHandler() const { return *m_Default; }

    MemoryFileSystem& GetMemoryFileSystem() const { return *m_Memory; }

    FileString GetApplicationContentsFolder() const;
    FileString GetLastErrorText() const;

    FileString ToAbsolutePath(const char* path) const;
    bool IsAbsoluteFilePath(const char* path) const;

    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>& out, bool recursive, void* context,
                   uint32_t filters) const;
    // The handler's Delete; unmounts the memory file system once it holds nothing but its root.
    bool DeleteEntry(FileSystemEntry& entry, bool recursive);
    bool DeletePath(const char* path, bool recursive);

    // Engine code uses Create, Get and Destroy.
    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

private:
    LocalFileSystemHandler* m_Default = nullptr;
    MemoryFileSystem* m_Memory = nullptr;
    dynamic_array<FileSystemHandler*> m_Mounted;
    mutable std::shared_mutex m_MountedLock;
};

// The folder against which relative paths are made absolute; empty until the player sets it.
FileString GetCurrentDirectory();
// Stores the folder and returns the previous value. A folder too long for a path buffer is
// refused and the current folder kept.
FileString SetCurrentDirectory(const char* folder);
