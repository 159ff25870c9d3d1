/*
 * Binds a path to the handler that serves it and forwards file operations through that binding.
 * Set copies the path, asks the registry for a handler and lets InitEntry fill in the handler
 * pointers; Clear gives the entry back through ReleaseEntry. An accessor works on its own copy of
 * an entry, so its open state is separate from the caller's. Operations on an unbound entry fail
 * without reaching a handler.
 */
#include "Runtime/Core/Files/FileSystemEntry.h"

#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileSystemHandler.h"

#include <cstring>

FileSystemEntry::FileSystemEntry()
{
    m_Path[0] = '\0';
}

FileSystemEntry::FileSystemEntry(const char* path)
{
    // The path buffer has no initialiser, so it is terminated here; the other members start null
    // or 0, which lets Clear run on a fresh entry.
    m_Path[0] = '\0';
    Set(path);
}

FileSystemEntry::FileSystemEntry(const FileSystemEntry& other)
{
    m_Path[0] = '\0';
    *this = other;
}

FileSystemEntry& FileSystemEntry::operator=(const FileSystemEntry& other)
{
    if (this == &other)
    {
        return *this;
    }
    // The old handler releases its state before the new path and handler overwrite it.
    Clear();
    std::memcpy(m_Path, other.m_Path, sizeof(m_Path));
    m_Path[FilesPathDetail::kMaxPathLength] = '\0';
    m_Handler = other.m_Handler;
    m_AccessorHandler = other.m_AccessorHandler;
    // Open state is not shared: the copy starts with no file, so two entries never hold the same
    // one through copying.
    m_File = nullptr;
    m_LastError = 0;
    if (m_Handler != nullptr)
    {
        m_Handler->InitEntry(*this);
    }
    return *this;
}

FileSystemEntry::~FileSystemEntry()
{
    Clear();
}

void FileSystemEntry::Clear()
{
    // ReleaseEntry runs before the fields are wiped, while the handler can still read its state
    // from them. A second Clear finds no handler and skips it.
    if (m_Handler != nullptr)
    {
        m_Handler->ReleaseEntry(*this);
    }
    m_Path[0] = '\0';
    m_Handler = nullptr;
    m_AccessorHandler = nullptr;
    m_File = nullptr;
    m_LastError = 0;
}

void FileSystemEntry::Set(const char* path)
{
    Clear();
    if (path == nullptr)
    {
        return;
    }
    if (!FilesPathDetail::CopyPath(m_Path, path))
    {
        // Set after Clear, which would have zeroed it.
        m_LastError = kFileErrorPathTooLong;
        return;
    }
    for (char* c = m_Path; *c != '\0'; ++c)
    {
        if (*c == '\\')
        {
            *c = '/';
        }
    }
    // Without a registry the entry keeps its path but has no handler.
    if (!FileSystem::IsCreated())
    {
        return;
    }
    FileSystemHandler* handler = FileSystem::Get().FindHandler(path);
    if (handler != nullptr)
    {
        handler->InitEntry(*this);
    }
}

bool FileSystemEntry::IsDirectory()
{
    return m_Handler != nullptr && m_Handler->IsDirectory(*this);
}

bool FileSystemEntry::Exists()
{
    return m_Handler != nullptr && m_Handler->Exists(*this);
}

bool FileSystemEntry::IsLocked()
{
    return m_Handler != nullptr && m_Handler->IsLocked(*this);
}

bool FileSystemEntry::CreateDirectory()
{
    return m_Handler != nullptr && m_Handler->CreateDirectory(*this);
}

bool FileSystemEntry::SetFileFlags(uint32_t mask, uint32_t value)
{
    return m_Handler != nullptr && m_Handler->SetFileFlags(*this, mask, value);
}

// A result of 0 may mean an empty file or an entry without an accessor handler.
uint64_t FileSystemEntry::Size()
{
    return m_AccessorHandler != nullptr ? m_AccessorHandler->Size(*this) : 0;
}

// The result of Close is lost here; callers that must know whether closing worked call Close
// themselves first.
FileAccessor::~FileAccessor()
{
    if (m_IsOpen)
    {
        Close();
    }
    m_Entry.Clear();
}

bool FileAccessor::Open(const FileSystemEntry& entry, int32_t mode, uint32_t flags)
{
    m_Entry = entry;
    m_Entry.m_File = nullptr;
    // Set before the outcome is known, so after a failed open the handler's Close is still called
    // and must accept an entry that never opened.
    m_IsOpen = true;
    if (m_Entry.m_AccessorHandler == nullptr)
    {
        return false;
    }
    return m_Entry.m_AccessorHandler->Open(m_Entry, mode, flags);
}

bool FileAccessor::Open(const char* path, int32_t mode, uint32_t flags)
{
    FileSystemEntry entry(path);
    return Open(entry, mode, flags);
}

bool FileAccessor::Close()
{
    if (!m_IsOpen)
    {
        return true;
    }
    // Dropped before the handler runs, so a failed close is not repeated by the destructor and a
    // second Close returns true.
    m_IsOpen = false;
    if (m_Entry.m_AccessorHandler == nullptr)
    {
        return false;
    }
    return m_Entry.m_AccessorHandler->Close(m_Entry);
}

// Without a handler the byte count is left unwritten, so callers set it to 0 beforehand.
bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_Entry.m_AccessorHandler != nullptr &&
           m_Entry.m_AccessorHandler->ReadAt(m_Entry, position, size, buffer, bytesRead);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->Read(m_Entry, size, buffer, bytesRead);
}

bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    return m_Entry.m_AccessorHandler != nullptr &&
           m_Entry.m_AccessorHandler->WriteAt(m_Entry, position, size, buffer, bytesWritten);
}

bool FileAccessor::Write(uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    return m_Entry.m_AccessorHandler != nullptr &&
           m_Entry.m_AccessorHandler->Write(m_Entry, size, buffer, bytesWritten);
}

bool FileAccessor::Seek(int64_t offset, int32_t origin)
{
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::Size()
{
    return m_Entry.m_AccessorHandler != nullptr ? m_Entry.m_AccessorHandler->Size(m_Entry) : 0;
}
