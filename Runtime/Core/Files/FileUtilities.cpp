/*
 * Offers path-based helpers for querying, reading, writing, creating, copying and moving files on
 * whichever handler serves the path. Most build a temporary entry or accessor, whose destructor
 * closes and releases it on early returns. Copying first rejects a destination equal to or inside
 * the source, then recurses through folders and picks the handler's own copy or a streamed one per
 * file. Moving tries the handler's own move first and otherwise copies and deletes the source.
 */
#include "Runtime/Core/Files/FileUtilities.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileSystemHandler.h"
#include "Runtime/Core/Files/LocalFileSystem.h"
#include "Runtime/Core/Files/MemoryFileSystem.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace
{
constexpr uint64_t kCopyBufferSize = 65536;

// A comparable form of an entry's path within its own handler: the resolved path for local files
// (so links and "." or ".." parts cannot hide a self-copy), the lowered key text for memory files.
FileString ComparablePath(FileSystemEntry& entry)
{
    FileString absolute = entry.m_Handler->ToAbsolutePath(entry.m_Path);
    if (dynamic_cast<MemoryFileSystem*>(entry.m_Handler) != nullptr)
    {
        // For example, "mem:/Foo/Bar/" is lowered, loses everything through the colon, then its
        // leading slashes, and finally its trailing slash below, giving "foo/bar". The root ends
        // up empty.
        for (char& c : absolute)
        {
            c = FilesPathDetail::ToLowerAscii(c);
        }
        FileString::size_type colon = absolute.find(':');
        if (colon != FileString::npos)
        {
            absolute.erase(0, colon + 1);
        }
        while (!absolute.empty() && absolute.front() == '/')
        {
            absolute.erase(0, 1);
        }
    }
    else if (dynamic_cast<LocalFileSystemHandler*>(entry.m_Handler) != nullptr)
    {
        char resolved[PATH_MAX];
        if (realpath(absolute.c_str(), resolved) != nullptr)
        {
            return FileString(resolved);
        }
        // realpath fails for a path that does not exist yet, which is usual for a destination. The
        // parent is resolved instead and the last name joined back on. If that fails too, the
        // unresolved absolute text is compared.
        FileString parent = FileString(DeleteLastPathNameComponent(absolute));
        if (!parent.empty() && realpath(parent.c_str(), resolved) != nullptr)
        {
            return FileString(JoinPaths(resolved, FilesPathDetail::LastPathComponent(absolute.c_str())));
        }
    }
    while (absolute.size() > 1 && absolute.back() == '/')
    {
        absolute.pop_back();
    }
    return absolute;
}

// The destination is the source itself or lies inside it.
bool IsSameOrInside(FileSystemEntry& source, FileSystemEntry& destination)
{
    // Paths served by different handlers are not compared.
    if (source.m_Handler != destination.m_Handler)
    {
        return false;
    }
    FileString from = ComparablePath(source);
    FileString to = ComparablePath(destination);
    if (from == to)
    {
        return true;
    }
    if (from.empty())
    {
        return true; // the root of its file system holds everything
    }
    std::string_view inside(to);
    // A prefix must end at a separator: with source "/a/b", "/a/b/c" is inside because the
    // character at index 4 is a slash, but "/a/bc" is not. A source of "/" already ends in one.
    return inside.size() > from.size() && FilesPathDetail::StartsWith(inside, from) &&
           (from.back() == '/' || inside[from.size()] == '/');
}

// Declared ahead because folder copying and entry copying call each other.
bool CopyEntryChecked(FileSystemEntry& source, FileSystemEntry& destination);

bool CopyFolder(FileSystemEntry& source, FileSystemEntry& destination)
{
    // List first, so a source that cannot be listed leaves the destination alone.
    dynamic_array<FileEntryInfo> children(kMemDynamicArray);
    // The listing is not recursive; subfolders are handled when CopyEntryChecked calls back into
    // CopyFolder.
    if (!source.m_Handler->Enumerate(source, children, false, nullptr, 0))
    {
        return false;
    }
    // The old destination is removed first, so the copy replaces it rather than merging with it.
    destination.m_Handler->Delete(destination, true);
    destination.m_Handler->CreateDirectory(destination);
    for (const FileEntryInfo& child : children)
    {
        FileSystemEntry childEntry(child.path);
        FileString target = FileString(JoinPaths(destination.m_Path, childEntry.LastPathComponent()));
        FileSystemEntry targetEntry(target.c_str());
        if (childEntry.m_Handler == nullptr || targetEntry.m_Handler == nullptr ||
            !CopyEntryChecked(childEntry, targetEntry))
        {
            // Stops at the first failure; children copied before it stay in the destination.
            return false;
        }
    }
    return true;
}

// Both entries must have handlers, and the self-copy test must already have passed, because this
// may delete the destination.
bool CopyEntryChecked(FileSystemEntry& source, FileSystemEntry& destination)
{
    if (source.m_Handler->IsDirectory(source))
    {
        return CopyFolder(source, destination);
    }
    {
        // Proves the source can be opened before the destination is touched. The scope closes the
        // probe before the copy begins.
        FileAccessor probe;
        if (!probe.Open(source, kFileReadMode))
        {
            return false;
        }
    }
    if (destination.m_Handler->IsDirectory(destination))
    {
        destination.m_Handler->Delete(destination, true);
    }
    if (source.m_Handler == destination.m_Handler && source.m_AccessorHandler == destination.m_AccessorHandler)
    {
        // Within one handler its own Copy decides the result; a failure is not retried by
        // streaming.
        return source.m_Handler->Copy(source, destination);
    }
    return StreamCopyFileEntry(source, destination);
}
} // namespace

bool IsDirectoryCreated(const char* path)
{
    FileString absolute = PathToAbsolutePath(path);
    FileSystemEntry entry(absolute.c_str());
    return entry.IsDirectory() && entry.Exists();
}

bool IsFileCreated(const char* path)
{
    FileString absolute = PathToAbsolutePath(path);
    FileSystemEntry entry(absolute.c_str());
    // A missing path is neither a file nor a directory, so Exists is needed as well.
    return !entry.IsDirectory() && entry.Exists();
}

bool IsAbsoluteFilePath(const char* path)
{
    return FileSystem::Get().IsAbsoluteFilePath(path);
}

FileString PathToAbsolutePath(const char* path)
{
    return FileSystem::Get().ToAbsolutePath(path);
}

// Adds to the set without clearing it. Records gathered before a failed listing are inserted too,
// so check the result.
bool GetDirectoryContents(const char* path, std::set<FileString>& contents)
{
    dynamic_array<FileEntryInfo> records(kMemDynamicArray);
    bool listed = FileSystem::Get().Enumerate(path, records, false, nullptr, 0);
    for (const FileEntryInfo& record : records)
    {
        contents.insert(FileString(record.path));
    }
    return listed;
}

bool ReadStringFromFile(FileString& text, const char* path)
{
    FileSystemEntry entry(path);
    uint64_t size = entry.Size();
    FileAccessor file;
    if (!file.Open(entry, kFileReadMode))
    {
        return false;
    }
    text.assign(size, '\0');
    uint64_t bytesRead = 0;
    // An empty file skips the read and succeeds with empty text.
    bool read = size == 0 || file.Read(size, text.data(), &bytesRead);
    file.Close();
    // A short read, as when the file shrank after its size was taken, fails and clears the text. A
    // failed open leaves the text untouched.
    if (!read || bytesRead != size)
    {
        text.clear();
        return false;
    }
    return true;
}

bool WriteBytesToFile(const void* buffer, uint64_t size, const char* path)
{
    FileAccessor file;
    if (!file.Open(path, kFileWriteMode))
    {
        return false;
    }
    uint64_t written = 0;
    // A size of 0 writes nothing, yet opening in write mode has already created or emptied the
    // file.
    bool wrote = size == 0 || (file.Write(size, buffer, &written) && written == size);
    bool closed = file.Close();
    // A failed close counts as a failed write, even when the full byte count was reported.
    return wrote && closed;
}

bool ReadFromFile(const char* path, void* buffer, uint64_t position, uint64_t size)
{
    FileAccessor file;
    if (!file.Open(path, kFileReadMode))
    {
        return false;
    }
    uint64_t bytesRead = 0;
    bool read = file.ReadAt(position, size, buffer, &bytesRead);
    file.Close();
    // The full size must arrive, so a range running past the end of the file fails although part
    // of the buffer may be filled.
    return read && bytesRead == size;
}

bool DeleteFileOrDirectory(const char* path)
{
    return FileSystem::Get().DeletePath(path, true);
}

bool CreateDirectory(const char* path)
{
    // A file in the way is a failure, an existing folder a success; the handler is asked to create
    // only when neither is there.
    if (IsFileCreated(path))
    {
        return false;
    }
    if (IsDirectoryCreated(path))
    {
        return true;
    }
    FileSystemEntry entry(path);
    if (entry.CreateDirectory())
    {
        return true;
    }
    LogToConsole("CreateDirectory '%s' failed: %s\n", PathToAbsolutePath(path).c_str(),
                 FileSystem::Get().GetLastErrorText().c_str());
    return false;
}

bool CreateDirectoryRecursive(const char* path)
{
    std::string_view text(path);
    std::vector<std::string_view> components;
    size_t start = 0;
    // Empty parts are dropped, so "a//b/" yields "a" and "b". The path must not be null.
    while (start <= text.size())
    {
        size_t slash = text.find('/', start);
        size_t end = slash == std::string_view::npos ? text.size() : slash;
        if (end > start)
        {
            components.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    if (FileSystem::Get().IsAbsoluteFilePath(path))
    {
        FileSystemEntry whole(path);
        // Tried in one call first; the walk below is needed only when this fails.
        if (whole.CreateDirectory())
        {
            return true;
        }
        if (text.front() == '/')
        {
            // Splitting lost the leading slash. Restoring it as a component makes "/a/b" build up
            // as "/", "/a", "/a/b".
            components.insert(components.begin(), "/");
        }
    }
    FileString accumulated;
    for (std::string_view component : components)
    {
        if (!accumulated.empty() && accumulated.back() != '/')
        {
            accumulated += '/';
        }
        accumulated.append(component);
        FileSystemEntry entry(accumulated.c_str());
        // The result is ignored because a parent that already exists may report failure; the final
        // check decides.
        entry.CreateDirectory();
    }
    return IsDirectoryCreated(path);
}

uint64_t GetFileLength(const char* path)
{
    FileSystemEntry entry(path);
    return entry.Size();
}

bool SetFileFlags(const char* path, uint32_t mask, uint32_t value)
{
    FileSystemEntry entry(path);
    return entry.SetFileFlags(mask, value);
}

bool IsFileLocked(const char* path)
{
    FileSystemEntry entry(path);
    return entry.IsLocked();
}

bool CopyFileSystemEntry(FileSystemEntry& source, FileSystemEntry& destination)
{
    if (source.m_Handler == nullptr || destination.m_Handler == nullptr)
    {
        return false;
    }
    if (IsSameOrInside(source, destination))
    {
        return false;
    }
    return CopyEntryChecked(source, destination);
}

bool MoveFileSystemEntry(FileSystemEntry& source, FileSystemEntry& destination)
{
    // The handler's own move needs both entries on the same handler and accessor. If it refuses or
    // fails, copying takes over, which also rejects null handlers and a destination inside the
    // source.
    if (source.m_Handler != nullptr && source.m_Handler == destination.m_Handler &&
        source.m_AccessorHandler == destination.m_AccessorHandler && source.m_Handler->Move(source, destination))
    {
        return true;
    }
    return CopyThenDeleteEntry(source, destination);
}

bool CopyThenDeleteEntry(FileSystemEntry& source, FileSystemEntry& destination)
{
    if (!CopyFileSystemEntry(source, destination))
    {
        return false;
    }
    // Reached only after a complete copy. Going through the registry also unmounts the memory file
    // system if this was its last entry. A failed delete returns false with both copies present.
    return FileSystem::Get().DeleteEntry(source, true);
}

bool StreamCopyFileEntry(FileSystemEntry& source, FileSystemEntry& destination)
{
    FileAccessor in;
    FileAccessor out;
    if (!in.Open(source, kFileReadMode) || !out.Open(destination, kFileWriteMode))
    {
        return false;
    }
    uint64_t size = in.Size();
    if (size == 0)
    {
        // Opening for writing already truncated the destination, so an empty source needs no
        // buffer.
        return out.Close();
    }
    // The buffer is no larger than the file. A 150000-byte source goes through in pieces of up to
    // 65536 bytes: with full reads, 65536, 65536 and 18928.
    uint64_t chunk = std::min(size, kCopyBufferSize);
    void* buffer = VORLA_MALLOC(kMemTempAlloc, chunk);
    bool copiedAll = true;
    uint64_t copied = 0;
    while (copied < size)
    {
        uint64_t bytesRead = 0;
        uint64_t bytesWritten = 0;
        // A read of 0 bytes counts as failure; otherwise a source that shrank during the copy
        // would loop forever.
        if (!in.Read(std::min(chunk, size - copied), buffer, &bytesRead) || bytesRead == 0 ||
            !out.Write(bytesRead, buffer, &bytesWritten) || bytesWritten != bytesRead)
        {
            copiedAll = false;
            // Leaves the loop rather than the function, so the buffer is still freed and the
            // output closed. A partial destination file remains.
            break;
        }
        copied += bytesWritten;
    }
    VORLA_FREE(kMemTempAlloc, buffer);
    bool closed = out.Close();
    return copiedAll && closed;
}
