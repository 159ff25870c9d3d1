/*
 * Keeps a process-wide registry that decides which handler serves a path. Lookups walk the mounted
 * list from newest to oldest under a shared lock and fall back to the local handler; mounting and
 * unmounting take the lock exclusively. The registry owns the local and memory handlers, but the
 * memory one takes part in lookups only while mounted. The current directory lives outside the
 * registry, behind its own mutex, so it can be used before Create and after Destroy.
 */
#include "Runtime/Core/Files/FileSystem.h"

#include "Runtime/Core/Files/FilesMemory.h"
#include "Runtime/Core/Files/LocalFileSystem.h"
#include "Runtime/Core/Files/MemoryFileSystem.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <algorithm>
#include <cassert>
#include <mutex>
#include <string_view>

namespace
{
FileSystem* g_FileSystem = nullptr;

// The function-local static is built on first use, so code running during static initialisation
// gets a constructed mutex.
Mutex& CurrentDirectoryMutex()
{
    static Mutex mutex;
    return mutex;
}

char g_CurrentDirectory[FilesPathDetail::kPathBufferSize] = {};
} // namespace

FileSystem::FileSystem()
    : m_Mounted(kMemFile)
{
    m_Default = FilesMemory::New<LocalFileSystemiPhone>(kMemFile);
    m_Memory = FilesMemory::New<MemoryFileSystem>(kMemFile, "mem:/");
}

FileSystem::~FileSystem()
{
    FilesMemory::Delete(kMemFile, m_Memory);
    FilesMemory::Delete(kMemFile, m_Default);
}

void FileSystem::Create()
{
    assert(g_FileSystem == nullptr);
    g_FileSystem = FilesMemory::New<FileSystem>(kMemFile);
}

// The current directory outlives the registry, so it is emptied here; a later Create does not
// inherit the old folder.
void FileSystem::Destroy()
{
    FilesMemory::Delete(kMemFile, g_FileSystem);
    g_FileSystem = nullptr;
    SetCurrentDirectory("");
}

FileSystem& FileSystem::Get()
{
    assert(g_FileSystem != nullptr);
    return *g_FileSystem;
}

bool FileSystem::IsCreated()
{
    return g_FileSystem != nullptr;
}

FileSystemHandler* FileSystem::FindHandler(const char* path) const
{
    std::shared_lock lock(m_MountedLock);
    // The decrement sits in the test, so the unsigned index visits 0 and stops without wrapping:
    // size 2 visits 1, then 0. CanHandlePath runs under the shared lock, so a handler must not
    // mount or unmount from inside it.
    for (size_t i = m_Mounted.size(); i-- > 0;)
    {
        if (m_Mounted[i]->CanHandlePath(path))
        {
            return m_Mounted[i];
        }
    }
    return m_Default;
}

void FileSystem::Mount(FileSystemHandler* handler)
{
    if (handler == nullptr)
    {
        return;
    }
    std::unique_lock lock(m_MountedLock);
    m_Mounted.push_back(handler);
}

void FileSystem::Unmount(FileSystemHandler* handler)
{
    std::unique_lock lock(m_MountedLock);
    // std::remove moves the kept handlers forward in order; erase then drops the leftover tail. An
    // absent handler leaves the list as it was.
    FileSystemHandler** last = std::remove(m_Mounted.begin(), m_Mounted.end(), handler);
    m_Mounted.erase(last, m_Mounted.end());
}

bool FileSystem::IsMounted(const FileSystemHandler* handler) const
{
    std::shared_lock lock(m_MountedLock);
    return std::find(m_Mounted.begin(), m_Mounted.end(), handler) != m_Mounted.end();
}

void FileSystem::MountMemoryFileSystem()
{
    // One exclusive lock spans the search and the append, so concurrent calls cannot mount the
    // handler twice.
    std::unique_lock lock(m_MountedLock);
    if (std::find(m_Mounted.begin(), m_Mounted.end(), m_Memory) == m_Mounted.end())
    {
        m_Mounted.push_back(m_Memory);
    }
}

FileString FileSystem::GetApplicationContentsFolder() const
{
    return m_Default->GetApplicationContentsFolder();
}

FileString FileSystem::GetLastErrorText() const
{
    return m_Default->GetLastErrorText();
}

// A mounted handler that sees the path as absolute gets it back unchanged. Otherwise the local
// handler converts it, after the inner scope has released the lock.
FileString FileSystem::ToAbsolutePath(const char* path) const
{
    {
        std::shared_lock lock(m_MountedLock);
        for (size_t i = m_Mounted.size(); i-- > 0;)
        {
            if (m_Mounted[i]->IsAbsoluteFilePath(path))
            {
                return FileString(path);
            }
        }
    }
    return m_Default->ToAbsolutePath(path);
}

bool FileSystem::IsAbsoluteFilePath(const char* path) const
{
    {
        std::shared_lock lock(m_MountedLock);
        for (size_t i = m_Mounted.size(); i-- > 0;)
        {
            if (m_Mounted[i]->IsAbsoluteFilePath(path))
            {
                return true;
            }
        }
    }
    return m_Default->IsAbsoluteFilePath(path);
}

bool FileSystem::Enumerate(const char* path, dynamic_array<FileEntryInfo>& out, bool recursive, void* context,
                           uint32_t filters) const
{
    FileSystemEntry entry(path);
    return entry.m_Handler != nullptr && entry.m_Handler->Enumerate(entry, out, recursive, context, filters);
}

bool FileSystem::DeleteEntry(FileSystemEntry& entry, bool recursive)
{
    if (entry.m_Handler == nullptr)
    {
        return false;
    }
    bool deleted = entry.m_Handler->Delete(entry, recursive);
    // Tested whether or not the delete succeeded. Unmount takes the list lock exclusively, so
    // callers must not hold that lock here.
    if (entry.m_Handler == m_Memory && m_Memory->HasOnlyRoot())
    {
        Unmount(m_Memory);
    }
    return deleted;
}

bool FileSystem::DeletePath(const char* path, bool recursive)
{
    FileSystemEntry entry(path);
    return DeleteEntry(entry, recursive);
}

FileString GetCurrentDirectory()
{
    ScopedMutexLock lock(CurrentDirectoryMutex());
    return FileString(g_CurrentDirectory);
}

// Null counts as the empty folder. The old value is returned even when the new one is refused, so
// the result does not tell whether the change happened.
FileString SetCurrentDirectory(const char* folder)
{
    ScopedMutexLock lock(CurrentDirectoryMutex());
    FileString previous(g_CurrentDirectory);
    std::string_view text = folder != nullptr ? folder : "";
    if (FilesPathDetail::FitsPathBuffer(text))
    {
        FilesPathDetail::CopyPath(g_CurrentDirectory, text);
    }
    return previous;
}
