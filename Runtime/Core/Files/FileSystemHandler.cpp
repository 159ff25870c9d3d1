/*
 * Supplies base behaviour for file system handlers, so a concrete one overrides just the
 * operations it supports. The fallbacks matter to callers: a refused Move leads to copy and
 * delete, while a refused Copy ends the copy.
 */
#include "Runtime/Core/Files/FileSystemHandler.h"

// The defaults answer "not supported": false, 0 or empty.

bool FileAccessorHandler::ReadAt(FileSystemEntry&, uint64_t, uint64_t, void*, uint64_t* bytesRead)
{
    // The count is optional. Zeroing it lets a caller that compares counts see that nothing was
    // transferred.
    if (bytesRead != nullptr)
    {
        *bytesRead = 0;
    }
    return false;
}

bool FileAccessorHandler::Read(FileSystemEntry&, uint64_t, void*, uint64_t* bytesRead)
{
    if (bytesRead != nullptr)
    {
        *bytesRead = 0;
    }
    return false;
}

bool FileAccessorHandler::WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t* bytesWritten)
{
    if (bytesWritten != nullptr)
    {
        *bytesWritten = 0;
    }
    return false;
}

bool FileAccessorHandler::Write(FileSystemEntry&, uint64_t, const void*, uint64_t* bytesWritten)
{
    if (bytesWritten != nullptr)
    {
        *bytesWritten = 0;
    }
    return false;
}

// A handler that supports Open needs its own Close, since callers such as WriteBytesToFile count a
// false close as a failed write.
bool FileAccessorHandler::Close(FileSystemEntry&)
{
    return false;
}

bool FileAccessorHandler::Seek(FileSystemEntry&, int64_t, int32_t)
{
    return false;
}

uint64_t FileAccessorHandler::Tell(FileSystemEntry&)
{
    return 0;
}

bool FileAccessorHandler::Truncate(FileSystemEntry&, uint64_t)
{
    return false;
}

uint64_t FileAccessorHandler::Size(FileSystemEntry&)
{
    return 0;
}

bool FileSystemHandler::Open(FileSystemEntry&, int32_t, uint32_t)
{
    return false;
}

FileString FileSystemHandler::ToAbsolutePath(const char* path) const
{
    return FileString(path);
}

// False makes the registry go on to the next mounted handler and finally to the local one.
bool FileSystemHandler::IsAbsoluteFilePath(const char*) const
{
    return false;
}

// One object serves as both path handler and accessor handler. An override may bind a different
// accessor; entries whose accessors differ are copied by streaming.
void FileSystemHandler::InitEntry(FileSystemEntry& entry)
{
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}

// Nothing to free by default; a handler that attaches state to an entry releases it here.
void FileSystemHandler::ReleaseEntry(FileSystemEntry&) {}

bool FileSystemHandler::ParentDirectory(const char*, FileString&) const
{
    return false;
}

const char* FileSystemHandler::LastPathComponent(const char* path) const
{
    return FilesPathDetail::LastPathComponent(path);
}

bool FileSystemHandler::IsDirectory(FileSystemEntry&)
{
    return false;
}

bool FileSystemHandler::IsSymbolicLink(FileSystemEntry&)
{
    return false;
}

FileTime FileSystemHandler::LastModified(FileSystemEntry&)
{
    // Zero is the unknown time.
    return 0;
}

bool FileSystemHandler::IsLocked(FileSystemEntry&)
{
    return false;
}

bool FileSystemHandler::SetFileFlags(FileSystemEntry&, uint32_t, uint32_t)
{
    return false;
}

bool FileSystemHandler::CreateFile(FileSystemEntry&)
{
    return false;
}

bool FileSystemHandler::CreateDirectory(FileSystemEntry&)
{
    return false;
}

bool FileSystemHandler::Delete(FileSystemEntry&, bool)
{
    return false;
}

bool FileSystemHandler::DeleteRecursive(FileSystemEntry&)
{
    return false;
}

bool FileSystemHandler::ResolveLink(FileSystemEntry&, FileSystemEntry&)
{
    return false;
}

bool FileSystemHandler::Copy(FileSystemEntry&, FileSystemEntry&)
{
    return false;
}

bool FileSystemHandler::Move(FileSystemEntry&, FileSystemEntry&)
{
    // MoveFileSystemEntry answers this with copy and delete.
    return false;
}

bool FileSystemHandler::ExistsWithFlags(FileSystemEntry&, uint32_t)
{
    return false;
}

bool FileSystemHandler::Enumerate(FileSystemEntry&, dynamic_array<FileEntryInfo>&, bool, void*, uint32_t)
{
    return false;
}

bool FileSystemHandler::Exists(FileSystemEntry&)
{
    return false;
}
