/*
 * Serves file requests from the device's disk, using stdio streams for content and path-based
 * POSIX calls for queries, folders and deletion. Open puts a FILE* into the entry's m_File; reads,
 * writes and seeks then act on that stream until Close clears the field. The classes hold no
 * fields, so the entry carries all state from one call to the next. Size and Truncate work by
 * path, but flush an open stream first so that both views agree. Recursive deletion and listing
 * hand child entries back to the registry or to the child's own handler. The second class builds
 * its folder answers on the bundle, caches and home paths.
 */
#include "Runtime/Core/Files/LocalFileSystem.h"

#include "Runtime/Core/Files/FileFlags.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"

#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
// Null until Open succeeds and again after Close, so callers test the result before using it.
FILE* Stream(const FileSystemEntry& entry)
{
    return static_cast<FILE*>(entry.m_File);
}

// stat follows symbolic links: a link reports its target, and a link whose target is gone fails
// here.
bool StatPath(const char* path, struct stat& info)
{
    return stat(path, &info) == 0;
}

bool BeginsWithDot(const char* name)
{
    return name[0] == '.';
}

// Whether a record is removed by the filters.
bool IsFilteredOut(const FileEntryInfo& info, const char* name, uint32_t filters)
{
    // Each filter bit removes one kind of record. With kFilterHiddenFiles alone, a hidden file
    // ".cfg" is dropped while a hidden folder ".git" stays; kFilterDotNames drops both.
    if (filters == 0)
    {
        return false;
    }
    uint32_t kindBit = 0;
    if (info.isDirectory)
    {
        kindBit = info.isHidden ? kFilterHiddenDirectories : kFilterVisibleDirectories;
    }
    else
    {
        kindBit = info.isHidden ? kFilterHiddenFiles : kFilterVisibleFiles;
    }
    return (filters & kindBit) != 0 || ((filters & kFilterDotNames) != 0 && BeginsWithDot(name));
}

bool MakeFolder(const char* path, mode_t mode)
{
    return mkdir(path, mode) == 0;
}

// Creates the folder and every missing parent; the last folder gets `mode`, parents 0755.
bool MakeFolderWithParents(const FileString& path, mode_t mode)
{
    // Recursion climbs until it meets an existing path. For "/a/b/c" with just "/a" present, the
    // call for "/a" returns true, then "b" is made with 0755 and "c" with `mode`. An existing path
    // that is not a folder ends the climb with false.
    struct stat info;
    if (StatPath(path.c_str(), info))
    {
        return S_ISDIR(info.st_mode);
    }
    FileString parent = FileString(DeleteLastPathNameComponent(path));
    if (!parent.empty() && !MakeFolderWithParents(parent, 0755))
    {
        return false;
    }
    // EEXIST counts as success because another thread or process may make the folder between the
    // stat above and this mkdir.
    return MakeFolder(path.c_str(), mode) || errno == EEXIST;
}
} // namespace

bool LocalFileSystemPosix::Open(FileSystemEntry& entry, int32_t mode, uint32_t)
{
    // Indexed by the mode value, so the order must match the numbering of the mode constants; the
    // range check below keeps the index inside the table.
    static const char* const kModes[] = {"rb", "wb", "r+b", "ab"};
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
    // Cleared first so that a failed open leaves a null stream, which the other methods recognise.
    // A stream already held by the entry is not closed here; close it before opening again.
    entry.m_File = nullptr;
    if (mode < kFileReadMode || mode > kFileAppendMode)
    {
        return false;
    }
    FILE* stream = fopen(entry.m_Path, kModes[mode]);
    if (stream == nullptr && mode == kFileReadWriteMode)
    {
        // "r+b" needs an existing file and keeps its contents. "w+b" creates one but truncates, so
        // it is tried second.
        stream = fopen(entry.m_Path, "w+b");
    }
    if (stream != nullptr && mode == kFileAppendMode)
    {
        // Moves the position to the end at once, so that Tell reports the existing length before
        // the first write.
        fseeko(stream, 0, SEEK_END);
    }
    entry.m_File = stream;
    return stream != nullptr;
}

bool LocalFileSystemPosix::ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                  uint64_t* bytesRead)
{
    FILE* stream = Stream(entry);
    // off_t is signed: a larger position would turn negative in the cast.
    if (stream == nullptr || position > static_cast<uint64_t>(INT64_MAX))
    {
        return false;
    }
    fseeko(stream, static_cast<off_t>(position), SEEK_SET);
    // Read returns false when no bytes arrive, so the second test turns end of file into success.
    // Reading at position 500 of a 100-byte file gives true with a count of 0; callers must look
    // at bytesRead.
    return Read(entry, size, buffer, bytesRead) || ferror(stream) == 0;
}

bool LocalFileSystemPosix::Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    FILE* stream = Stream(entry);
    if (stream == nullptr)
    {
        return false;
    }
    // End-of-file and error marks stay on a stream until cleared; without this an earlier failure
    // would be reported again for this read.
    clearerr(stream);
    size_t count = fread(buffer, 1, size, stream);
    if (bytesRead != nullptr)
    {
        *bytesRead = count;
    }
    entry.m_LastError = ferror(stream);
    // A short read succeeds: asking for 100 bytes with 30 left returns true and a count of 30.
    // Zero bytes, including a request for zero, returns false.
    return count > 0 && entry.m_LastError == 0;
}

bool LocalFileSystemPosix::WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                                   uint64_t* bytesWritten)
{
    FILE* stream = Stream(entry);
    if (stream == nullptr || position > static_cast<uint64_t>(INT64_MAX))
    {
        return false;
    }
    fseeko(stream, static_cast<off_t>(position), SEEK_SET);
    return Write(entry, size, buffer, bytesWritten);
}

bool LocalFileSystemPosix::Write(FileSystemEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    FILE* stream = Stream(entry);
    if (stream == nullptr)
    {
        return false;
    }
    clearerr(stream);
    size_t count = fwrite(buffer, 1, size, stream);
    if (bytesWritten != nullptr)
    {
        *bytesWritten = count;
    }
    entry.m_LastError = ferror(stream);
    // Success means that stdio accepted the bytes. They may still sit in its buffer, so a full
    // disk can first show up in a later flush or in Close.
    return entry.m_LastError == 0;
}

bool LocalFileSystemPosix::Close(FileSystemEntry& entry)
{
    FILE* stream = Stream(entry);
    // Closing an entry that is not open succeeds, so a second Close does no harm.
    if (stream == nullptr)
    {
        return true;
    }
    entry.m_LastError = 0;
    // The field is cleared before fclose because the stream may not be used afterwards, even when
    // fclose fails.
    entry.m_File = nullptr;
    if (fclose(stream) != 0)
    {
        entry.m_LastError = errno;
        return errno == 0;
    }
    return true;
}

bool LocalFileSystemPosix::Seek(FileSystemEntry& entry, int64_t offset, int32_t origin)
{
    FILE* stream = Stream(entry);
    if (stream == nullptr)
    {
        return false;
    }
    // An origin that is neither current nor end is taken as the start of the file.
    int whence = SEEK_SET;
    if (origin == kFileSeekCurrent)
    {
        whence = SEEK_CUR;
    }
    else if (origin == kFileSeekEnd)
    {
        whence = SEEK_END;
    }
    return fseeko(stream, static_cast<off_t>(offset), whence) == 0;
}

uint64_t LocalFileSystemPosix::Tell(FileSystemEntry& entry)
{
    FILE* stream = Stream(entry);
    if (stream == nullptr)
    {
        return 0;
    }
    off_t position = ftello(stream);
    // A failed ftello returns a negative value, which becomes 0; callers cannot tell it from the
    // start of the file.
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

bool LocalFileSystemPosix::Truncate(FileSystemEntry& entry, uint64_t size)
{
    if (size > static_cast<uint64_t>(INT64_MAX))
    {
        return false;
    }
    FILE* stream = Stream(entry);
    if (stream != nullptr)
    {
        // Pending bytes must reach the file before the cut; flushed later, they would be written
        // past the new end and lengthen the file again.
        fflush(stream);
    }
    // Acts on the path, so the entry need not be open. A size beyond the current end extends the
    // file with zero bytes.
    return truncate(entry.m_Path, static_cast<off_t>(size)) == 0;
}

uint64_t LocalFileSystemPosix::Size(FileSystemEntry& entry)
{
    FILE* stream = Stream(entry);
    if (stream != nullptr)
    {
        // Buffered writes count as well.
        fflush(stream);
    }
    struct stat info;
    // A path that cannot be queried gives 0, the same as an empty file.
    return StatPath(entry.m_Path, info) ? static_cast<uint64_t>(info.st_size) : 0;
}

// Claims every path, so code that asks several handlers in turn has to ask this one last.
bool LocalFileSystemPosix::CanHandlePath(const char*) const
{
    return true;
}

FileString LocalFileSystemPosix::ToAbsolutePath(const char* path) const
{
    if (IsAbsoluteFilePath(path))
    {
        return FileString(path);
    }
    return FileString(JoinPaths(GetCurrentDirectory(), path));
}

bool LocalFileSystemPosix::IsAbsoluteFilePath(const char* path) const
{
    return path[0] == '/';
}

// Works on the text alone, without touching the disk. "a\b/" becomes "a/b" and yields "a"; "/data"
// yields an empty parent with true; "file" and "/" return false and leave `parent` unchanged.
bool LocalFileSystemPosix::ParentDirectory(const char* path, FileString& parent) const
{
    FileString text(path);
    for (char& c : text)
    {
        if (c == '\\')
        {
            c = '/';
        }
    }
    while (!text.empty() && text.back() == '/')
    {
        text.pop_back();
    }
    size_t slash = text.rfind('/');
    if (slash == FileString::npos)
    {
        return false;
    }
    parent = text.substr(0, slash);
    return true;
}

// True for a link to a folder as well, since StatPath follows links; Delete therefore also asks
// IsSymbolicLink.
bool LocalFileSystemPosix::IsDirectory(FileSystemEntry& entry)
{
    struct stat info;
    return StatPath(entry.m_Path, info) && S_ISDIR(info.st_mode);
}

bool LocalFileSystemPosix::IsSymbolicLink(FileSystemEntry& entry)
{
    struct stat info;
    // lstat describes the link itself, where stat would describe its target.
    return lstat(entry.m_Path, &info) == 0 && S_ISLNK(info.st_mode);
}

FileTime LocalFileSystemPosix::LastModified(FileSystemEntry& entry)
{
    struct stat info;
    return StatPath(entry.m_Path, info) ? FileTimeFromUnixSeconds(info.st_mtime) : 0;
}

bool LocalFileSystemPosix::IsLocked(FileSystemEntry& entry)
{
    if (IsDirectoryCreated(entry.m_Path))
    {
        std::set<FileString> contents;
        // A folder counts as locked as soon as one of its direct records does; an empty or
        // unlistable folder counts as unlocked.
        GetDirectoryContents(entry.m_Path, contents);
        for (const FileString& path : contents)
        {
            if (IsFileLocked(path.c_str()))
            {
                return true;
            }
        }
        return false;
    }
    if (!IsFileCreated(entry.m_Path))
    {
        return false;
    }
    // The test runs on a second entry: Open resets the probe's stream field, so a stream held by
    // `entry` stays open and keeps its position.
    FileSystemEntry probe(entry);
    if (!Open(probe, kFileReadMode, 0))
    {
        // A file that exists but cannot be opened for reading is reported as locked.
        return true;
    }
    int descriptor = fileno(Stream(probe));
    // LOCK_NB makes flock fail at once instead of waiting. The lock belongs to this separate open
    // of the file, so a flock held through another open conflicts even within the same process.
    bool locked = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
    {
        flock(descriptor, LOCK_UN);
    }
    Close(probe);
    return locked;
}

bool LocalFileSystemPosix::SetFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t value)
{
    return SetFileFlagsOnPath(entry.m_Path, mask, value);
}

// Mode "w" also empties a file that already exists.
bool LocalFileSystemPosix::CreateFile(FileSystemEntry& entry)
{
    FILE* stream = fopen(entry.m_Path, "w");
    if (stream == nullptr)
    {
        return false;
    }
    return fclose(stream) == 0;
}

// Makes a single level: mkdir fails when the parent is missing or the name is already taken.
bool LocalFileSystemPosix::CreateDirectory(FileSystemEntry& entry)
{
    return MakeFolder(entry.m_Path, 0755);
}

bool LocalFileSystemPosix::Delete(FileSystemEntry& entry, bool recursive)
{
    // A link to a folder goes to unlink below, so the link is removed and the target's contents
    // stay.
    if (IsDirectory(entry) && !IsSymbolicLink(entry))
    {
        if (recursive)
        {
            dynamic_array<FileEntryInfo> children(kMemFile);
            // Filters of 0 keep hidden records in the list; any record left behind would make
            // rmdir fail.
            Enumerate(entry, children, false, nullptr, 0);
            for (const FileEntryInfo& child : children)
            {
                FileSystemEntry childEntry(child.path);
                FileSystem::Get().DeleteEntry(childEntry, true);
            }
        }
        // rmdir removes empty folders alone, so a child that could not be deleted shows up here as
        // false, as does a non-empty folder without `recursive`.
        return rmdir(entry.m_Path) == 0;
    }
    return unlink(entry.m_Path) == 0;
}

bool LocalFileSystemPosix::DeleteRecursive(FileSystemEntry& entry)
{
    return Delete(entry, true);
}

bool LocalFileSystemPosix::ResolveLink(FileSystemEntry& entry, FileSystemEntry& target)
{
    if (!IsSymbolicLink(entry))
    {
        target.Set(entry.m_Path);
        return target.m_Handler != nullptr;
    }
    char text[1024];
    ssize_t length = readlink(entry.m_Path, text, sizeof(text));
    // readlink adds no terminator and cuts long text silently. A length of 1024 may be a cut
    // target and leaves no room for the terminator, so 1023 bytes is the longest accepted.
    if (length < 0 || static_cast<size_t>(length) >= sizeof(text))
    {
        return false;
    }
    text[length] = '\0';
    target.Set(text);
    return target.m_Handler != nullptr;
}

bool LocalFileSystemPosix::Copy(FileSystemEntry& source, FileSystemEntry& destination)
{
    return StreamCopyFileEntry(source, destination);
}

bool LocalFileSystemPosix::Move(FileSystemEntry& source, FileSystemEntry& destination)
{
    FileString from = ToAbsolutePath(source.m_Path);
    FileString to = ToAbsolutePath(destination.m_Path);
    // rename replaces an existing destination file in one step, but fails when the two paths lie
    // on different file systems.
    return rename(from.c_str(), to.c_str()) == 0;
}

// With bit 0 of `flags` set the answer is false whatever is on disk.
bool LocalFileSystemPosix::ExistsWithFlags(FileSystemEntry& entry, uint32_t flags)
{
    return (flags & 1) == 0 && Exists(entry);
}

bool LocalFileSystemPosix::Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive,
                                     void* context, uint32_t filters)
{
    DIR* folder = opendir(entry.m_Path);
    if (folder == nullptr)
    {
        return false;
    }
    FileString base(entry.m_Path);
    if (base.empty() || base.back() != '/')
    {
        base += '/';
    }
    while (const dirent* record = readdir(folder))
    {
        const char* name = record->d_name;
        // Following these two names would make the recursion revisit the same folder or climb out
        // of it.
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        {
            continue;
        }
        FileString path = base + name;
        FileEntryInfo info = {};
        if (!FilesPathDetail::CopyPath(info.path, path))
        {
            // A cut path would name another file: such records are left out.
            continue;
        }
        struct stat status;
        // When stat fails, for example on a link without a target, the record is still listed, as
        // a non-folder with time 0.
        if (StatPath(info.path, status))
        {
            info.isDirectory = S_ISDIR(status.st_mode);
            info.isSymbolicLink = S_ISLNK(status.st_mode);
            info.modificationTime = FileTimeFromUnixSeconds(status.st_mtime);
        }
        info.isHidden = BeginsWithDot(name);
        if (IsFilteredOut(info, name, filters))
        {
            // A filtered-out folder is not entered either, so nothing beneath it is listed.
            continue;
        }
        // A folder is added before its contents, so parents precede their children in `out`.
        out.push_back(info);
        if (recursive && info.isDirectory)
        {
            FileSystemEntry child(info.path);
            // One unreadable subfolder ends the whole listing with false; records gathered so far
            // remain in `out`. This folder stays open during the recursion, so each level of depth
            // holds one descriptor.
            if (child.m_Handler == nullptr || !child.m_Handler->Enumerate(child, out, true, context, filters))
            {
                closedir(folder);
                return false;
            }
        }
    }
    closedir(folder);
    return true;
}

// access follows links, so a link whose target is gone does not exist by this test.
bool LocalFileSystemPosix::Exists(FileSystemEntry& entry)
{
    return access(entry.m_Path, F_OK) == 0;
}

FileString LocalFileSystemiPhone::GetApplicationFolder() const
{
    return GetApplicationBundlePath();
}

FileString LocalFileSystemiPhone::GetApplicationContentsFolder() const
{
    return GetApplicationFolder();
}

FileString LocalFileSystemiPhone::GetDataFolder() const
{
    return FileString(JoinPaths(GetApplicationContentsFolder(), "Data"));
}

// Builds on GetDataFolder, which builds on the contents folder: a bundle at "/app" gives
// "/app/Data/Managed".
FileString LocalFileSystemiPhone::GetManagedFolder() const
{
    return FileString(JoinPaths(GetDataFolder(), "Managed"));
}

FileString LocalFileSystemiPhone::GetCachesFolder() const
{
    return GetUserCachesPath();
}

FileString LocalFileSystemiPhone::GetUserDataFolder() const
{
    return GetUserConfigFolder();
}

FileString LocalFileSystemiPhone::GetUserConfigFolder() const
{
    FileString home = GetPlatformFolders().GetHomePath();
    if (home.empty())
    {
        // Without a home path there is nothing to build on; callers must be ready for an empty
        // string.
        return FileString();
    }
    FileString folder = FileString(JoinPaths(home, ".config/vorla3d"));
    if (!IsDirectoryCreated(folder.c_str()))
    {
        LogToConsole("Creating user config folder: %s\n", folder.c_str());
        // 0700 applies to the last folder; a missing ".config" is made with 0755. The result is
        // not checked, so the path is returned even when the folder could not be made.
        MakeFolderWithParents(folder, 0700);
    }
    return folder;
}
