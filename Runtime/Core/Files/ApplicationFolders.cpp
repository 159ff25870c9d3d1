/*
 * Finds and creates the application's folders, moves files, and joins outside names to a root
 * folder. The folder getters build a path and, for the per-user folders, pass it through
 * CreatedOrEmpty, which relies on the recursive CreateDirectoryWithParents. Failure is reported as
 * false or as empty text, so callers have to test the result.
 */
#include "Runtime/Core/Files/ApplicationFolders.h"

#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileSystemEntry.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/FilesPathDetail.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"

#include <string_view>

namespace
{
// Without a file system nothing can be made or found: every folder reads as missing.
FileString CreatedOrEmpty(const FileString& folder)
{
    if (folder.empty() || !FileSystem::IsCreated())
    {
        return FileString();
    }
    return CreateDirectoryWithParents(folder.c_str()) ? folder : FileString();
}
} // namespace

bool MoveFileOrDirectory(const char* source, const char* destination)
{
    std::string_view to(destination);
    size_t slash = to.rfind('/');
    // A bare name has no parent to check, and in "/a" the only slash is at index 0, which leaves
    // the root as parent.
    if (slash != std::string_view::npos && slash != 0)
    {
        FileString parent(to.substr(0, slash));
        if (!IsDirectoryCreated(parent.c_str()))
        {
            return false;
        }
    }
    // Where the volume ignores letter case, renaming "Data" to "data" finds the source itself at
    // the destination, so the existing-folder test is skipped for that pair.
    if (!FilesPathDetail::EqualsIgnoringAsciiCase(source, destination) && IsDirectoryCreated(destination))
    {
        return false;
    }
    FileSystemEntry from(source);
    FileSystemEntry into(destination);
    return MoveFileSystemEntry(from, into);
}

bool CreateDirectoryWithParents(const char* path)
{
    if (IsDirectoryCreated(path))
    {
        return true;
    }
    FileString parent = FileString(DeleteLastPathNameComponent(path));
    // With the parent in place one step is enough, unless a file already holds the name.
    if (!parent.empty() && IsDirectoryCreated(parent.c_str()))
    {
        return !IsFileCreated(path) && CreateDirectory(path);
    }
    if (parent.empty())
    {
        // No parent to make: only a bare name or a root-level folder is left.
        return !IsFileCreated(path) && CreateDirectory(path);
    }
    // Works from the top down: for "a/b/c" with only "a" present, the inner call makes "a/b" and
    // this one then adds "c". A file in place of a parent fails the inner call and ends the chain.
    return CreateDirectoryWithParents(parent.c_str()) && CreateDirectory(path);
}

FileString GetAppDataPath()
{
    return FileString(JoinPaths(FileSystem::Get().GetApplicationContentsFolder(), "Data"));
}

FileString GetStreamingAssetsPath()
{
    return FileString(JoinPaths(GetAppDataPath(), "Raw"));
}

FileString GetPersistentDataPath()
{
    return CreatedOrEmpty(GetUserDocumentsPath());
}

FileString GetTemporaryCachePath()
{
    return GetCachesFolderPath();
}

FileString GetCachesFolderPath()
{
    return CreatedOrEmpty(GetUserCachesPath());
}

bool JoinConfinedPath(const char* root, const char* name, FileString& result)
{
    std::string_view text(name);
    if (text.empty() || text.front() == '/' || text.front() == '\\' || text.find('\0') != std::string_view::npos)
    {
        return false;
    }
    size_t start = 0;
    bool anyPart = false;
    // The bound includes text.size(), so a trailing slash yields one last empty part. For "./" the
    // parts are "." and "", anyPart stays false and the name is refused, as it would mean the root
    // itself.
    while (start <= text.size())
    {
        size_t end = text.find_first_of("/\\", start);
        if (end == std::string_view::npos)
        {
            end = text.size();
        }
        std::string_view part = text.substr(start, end - start);
        // Only a whole part counts, so "a/../b" is refused while "a..b" passes.
        if (part == "..")
        {
            return false;
        }
        anyPart = anyPart || (!part.empty() && part != ".");
        start = end + 1;
    }
    if (!anyPart)
    {
        return false;
    }
    // Built in a local first, so that a path too long for the buffer does not disturb the caller's
    // text.
    FileString joined = FileString(JoinPaths(root, text));
    if (!FilesPathDetail::FitsPathBuffer(joined))
    {
        return false;
    }
    result = joined;
    return true;
}
