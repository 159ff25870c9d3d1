/*
 * Carries out file and folder operations through std::filesystem and binds them to managed
 * classes. The two existence queries convert their path quietly and answer false for an unusable
 * one, while the other operations that take a path raise a managed exception. Filesystem queries
 * and changes use the std::error_code overloads, so a system failure comes back as a value that is
 * either ignored on purpose or turned into a managed exception. Forwarding functions in the
 * Internal namespace connect the native operations to the class builder, and their classes exist
 * only after RegisterFileOperations has run.
 */
#include "Platform/Managed/FileOperations.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace Managed
{
namespace
{
// The exception class is looked up by name at the time of the failure; if no image has it, the
// invalid-operation class is raised with the same message. Being noreturn, it lets callers go on
// as if their check had passed.
[[noreturn]] void RaiseIO(const char* className, const std::string& message)
{
    Class* klass = FindClassInAnyImage("System.IO", className);
    Raise(klass != nullptr ? klass : GetCorlib().invalidOperation, message.c_str());
}

// `parameter` is the managed parameter name that the null exception reports, so it differs between
// callers, such as "sourceFileName" and "path".
std::filesystem::path PathOf(const String* path, const char* parameter)
{
    if (path == nullptr)
    {
        RaiseArgumentNull(parameter);
    }
    if (path->m_Length == 0)
    {
        Raise(GetCorlib().argument, "Empty path name is not legal.");
    }
    const std::string utf8 = ToUtf8(path);
    // System calls stop at the first zero character, so a path "a\0b" would otherwise act on the
    // file "a".
    if (utf8.find('\0') != std::string::npos)
    {
        Raise(GetCorlib().argument, "Illegal characters in path.");
    }
    return std::filesystem::path(utf8);
}

// A null or empty path, or one with a zero character, names no file.
bool TryPathOf(const String* path, std::filesystem::path& out)
{
    if (path == nullptr || path->m_Length == 0)
    {
        return false;
    }
    const std::string utf8 = ToUtf8(path);
    if (utf8.find('\0') != std::string::npos)
    {
        return false;
    }
    out = std::filesystem::path(utf8);
    return true;
}
} // namespace

bool FileExists(const String* path)
{
    std::filesystem::path file;
    std::error_code error;
    // The error code is ignored on purpose: a path that cannot be examined, for instance for lack
    // of permission, reads as not existing.
    return TryPathOf(path, file) && std::filesystem::is_regular_file(file, error);
}

void FileDelete(const String* path)
{
    const std::filesystem::path file = PathOf(path, "path");
    std::error_code error;
    // std::filesystem::remove also deletes an empty directory, so folders have to be turned away
    // before it is called.
    if (std::filesystem::is_directory(file, error))
    {
        RaiseIO("IOException", "Access to the path '" + file.string() + "' is denied.");
    }
    // For a missing file remove returns false and leaves the error clear, so the false result
    // alone is not a failure.
    if (!std::filesystem::remove(file, error) && error && error != std::errc::no_such_file_or_directory)
    {
        RaiseIO("IOException", "Could not delete '" + file.string() + "': " + error.message());
    }
}

void FileMove(const String* source, const String* destination)
{
    const std::filesystem::path from = PathOf(source, "sourceFileName");
    const std::filesystem::path to = PathOf(destination, "destFileName");
    std::error_code error;
    // A folder as the source fails this test too and is reported as a file not found.
    if (!std::filesystem::is_regular_file(from, error))
    {
        RaiseIO("FileNotFoundException", "Could not find file '" + from.string() + "'.");
    }
    // On POSIX systems rename silently replaces an existing file, so the refusal has to come from
    // this test before it.
    if (std::filesystem::exists(to, error))
    {
        RaiseIO("IOException", "Cannot create '" + to.string() + "' because a file with that name already exists.");
    }
    // Rename does not copy data, so a move between two file systems fails and ends in the
    // exception below.
    std::filesystem::rename(from, to, error);
    if (error)
    {
        RaiseIO("IOException", "Could not move '" + from.string() + "': " + error.message());
    }
}

// Differs from FileMove in accepting an existing destination file; a destination that does not
// exist is accepted as well. Only a folder in that place is refused.
void FileReplaceByRename(const String* source, const String* destination)
{
    const std::filesystem::path from = PathOf(source, "sourceFileName");
    const std::filesystem::path to = PathOf(destination, "destinationFileName");
    std::error_code error;
    if (!std::filesystem::is_regular_file(from, error))
    {
        RaiseIO("FileNotFoundException", "Could not find file '" + from.string() + "'.");
    }
    if (std::filesystem::is_directory(to, error))
    {
        RaiseIO("IOException", "Access to the path '" + to.string() + "' is denied.");
    }
    std::filesystem::rename(from, to, error);
    if (error)
    {
        RaiseIO("IOException", "Could not replace '" + to.string() + "': " + error.message());
    }
}

bool DirectoryExists(const String* path)
{
    std::filesystem::path folder;
    std::error_code error;
    return TryPathOf(path, folder) && std::filesystem::is_directory(folder, error);
}

void DirectoryCreate(const String* path)
{
    const std::filesystem::path folder = PathOf(path, "path");
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
    {
        return;
    }
    std::filesystem::create_directories(folder, error);
    if (error)
    {
        RaiseIO("IOException", "Could not create '" + folder.string() + "': " + error.message());
    }
}

// Both strings must be consumed completely, and units are compared exactly, so case matters. For
// "abcb" and "a*b", the star first takes nothing and "b" matches, but "c" is left over; the star
// then takes "b", then "bc", and the last "b" completes the match.
bool MatchesSearchPattern(std::u16string_view name, std::u16string_view pattern)
{
    // Greedy match with one back-tracking point: linear in practice and never recursive.
    size_t n = 0;
    size_t p = 0;
    size_t star = std::u16string_view::npos;
    size_t resume = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n]))
        {
            ++n;
            ++p;
        }
        else if (p < pattern.size() && pattern[p] == u'*')
        {
            // The star starts out matching nothing; `resume` remembers where its run begins, so
            // that it can be lengthened later.
            star = p++;
            resume = n;
        }
        else if (star != std::u16string_view::npos)
        {
            // Mismatch after a star: that star takes one more character and the pattern restarts
            // just behind it. Going back to the latest star is enough, since an earlier one cannot
            // gain anything by growing.
            p = star + 1;
            n = ++resume;
        }
        else
        {
            return false;
        }
    }
    // Stars left at the end match an empty run, so "abc*" accepts "abc".
    while (p < pattern.size() && pattern[p] == u'*')
    {
        ++p;
    }
    return p == pattern.size();
}

ArrayOf<String*>* DirectoryGetFiles(const String* path, const String* searchPattern)
{
    const std::filesystem::path folder = PathOf(path, "path");
    if (searchPattern == nullptr)
    {
        RaiseArgumentNull("searchPattern");
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
    {
        RaiseIO("DirectoryNotFoundException", "Could not find a part of the path '" + folder.string() + "'.");
    }
    const std::u16string_view pattern = StringView(searchPattern);
    std::vector<std::string> names;
    // A failed open or increment sets `error` and ends the loop; the test after the loop covers
    // both cases.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        // A separate error code keeps one unreadable entry from ending the whole listing; that
        // entry is merely skipped.
        std::error_code kind;
        if (!it->is_regular_file(kind))
        {
            continue;
        }
        const std::string name = it->path().filename().string();
        // The pattern is UTF-16, so the name is converted before matching and '?' stands for one
        // UTF-16 unit. The narrow name is what gets kept and sorted.
        String* managed = NewString(name);
        if (MatchesSearchPattern(StringView(managed), pattern))
        {
            names.push_back(name);
        }
    }
    if (error)
    {
        RaiseIO("IOException", "Could not list '" + folder.string() + "': " + error.message());
    }
    // Directory iteration has no defined order. Sorting compares bytes, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    // The folder as given, so a caller can strip the same prefix it passed.
    std::string prefix = ToUtf8(path);
    // Adds a separator only when missing: both "a/b" and "a/b/" give "a/b/name".
    if (!prefix.empty() && prefix.back() != '/')
    {
        prefix += '/';
    }
    auto* files = reinterpret_cast<ArrayOf<String*>*>(NewArray(GetCorlib().string, int32_t(names.size())));
    for (size_t i = 0; i < names.size(); ++i)
    {
        (*files)[int32_t(i)] = NewString(prefix + names[i]);
    }
    return files;
}

ArrayOf<String*>* DirectoryGetLogicalDrives()
{
    auto* drives = reinterpret_cast<ArrayOf<String*>*>(NewArray(GetCorlib().string, 1));
    (*drives)[0] = NewString("/");
    return drives;
}

ArrayOf<String*>* DirectoryGetDirectories(const String* path)
{
    const std::filesystem::path folder = PathOf(path, "path");
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
    {
        RaiseIO("DirectoryNotFoundException", "Could not find a part of the path '" + folder.string() + "'.");
    }
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code kind;
        // The test follows symbolic links, so a link to a folder is listed as a folder.
        if (it->is_directory(kind))
        {
            names.push_back(it->path().filename().string());
        }
    }
    // Must precede the general test below, which would report a denied folder as an IOException.
    // RaiseIO cannot be used because it searches only System.IO, and this class is in System.
    if (error == std::errc::permission_denied)
    {
        Class* denied = FindClassInAnyImage("System", "UnauthorizedAccessException");
        Raise(denied != nullptr ? denied : GetCorlib().invalidOperation,
              ("Access to the path '" + folder.string() + "' is denied.").c_str());
    }
    if (error)
    {
        RaiseIO("IOException", "Could not list '" + folder.string() + "': " + error.message());
    }
    std::sort(names.begin(), names.end());
    std::string prefix = ToUtf8(path);
    if (!prefix.empty() && prefix.back() != '/')
    {
        prefix += '/';
    }
    auto* folders = reinterpret_cast<ArrayOf<String*>*>(NewArray(GetCorlib().string, int32_t(names.size())));
    for (size_t i = 0; i < names.size(); ++i)
    {
        (*folders)[int32_t(i)] = NewString(prefix + names[i]);
    }
    return folders;
}

DirectoryInfoObject* DirectoryGetParent(const String* path)
{
    std::filesystem::path folder = PathOf(path, "path");
    std::error_code error;
    // Works on the text of the path, so the folder need not exist, and ".." is resolved without
    // following links. With "/game" as the current folder, "data/saves/" becomes
    // "/game/data/saves/".
    std::filesystem::path absolute = std::filesystem::absolute(folder, error).lexically_normal();
    if (error)
    {
        RaiseIO("IOException", "Could not resolve '" + folder.string() + "': " + error.message());
    }
    std::string text = absolute.string();
    // With a trailing separator, parent_path would return the same folder: "/game/data/saves/"
    // would give "/game/data/saves" instead of "/game/data". The size test keeps the root itself
    // intact.
    while (text.size() > 1 && text.back() == '/')
    {
        text.pop_back();
    }
    if (text == "/")
    {
        return nullptr;
    }
    const std::string parent = std::filesystem::path(text).parent_path().string();
    auto* info = reinterpret_cast<DirectoryInfoObject*>(NewObject(ClassOf<DirectoryInfoObject>()));
    if (info == nullptr)
    {
        Raise(GetCorlib().outOfMemory, "Insufficient memory to continue the execution of the program.");
    }
    info->m_FullName = NewString(parent.empty() ? std::string("/") : parent);
    return info;
}

namespace Internal
{
namespace
{
// Has no fields and is never created here; it gives the class builder a distinct native type for a
// class with only static members. DirectoryTag does the same.
struct FileTag : Object
{
};

struct DirectoryTag : Object
{
};

// This and the following functions take String* where the shared operations take const String*;
// they are the ones bound as managed methods.
bool Exists(String* path)
{
    return FileExists(path);
}

void Delete(String* path)
{
    FileDelete(path);
}

void Move(String* source, String* destination)
{
    FileMove(source, destination);
}

// File.Replace (source, destination, backup): the backup name must be null here; no backup is made.
void Replace(String* source, String* destination, String* backup)
{
    // Tested before anything is renamed, so a refused call leaves both files untouched.
    if (backup != nullptr)
    {
        Raise(GetCorlib().notSupported, "A backup file is not supported.");
    }
    FileReplaceByRename(source, destination);
}

bool FolderExists(String* path)
{
    return DirectoryExists(path);
}

void CreateFolder(String* path)
{
    DirectoryCreate(path);
}

ArrayOf<String*>* GetFiles(String* path, String* searchPattern)
{
    return DirectoryGetFiles(path, searchPattern);
}

ArrayOf<String*>* GetLogicalDrives()
{
    return DirectoryGetLogicalDrives();
}

ArrayOf<String*>* GetDirectories(String* path)
{
    return DirectoryGetDirectories(path);
}

DirectoryInfoObject* GetParent(String* path)
{
    return DirectoryGetParent(path);
}
} // namespace

void RegisterFileOperations()
{
    ClassBuilder<FileTag>("mscorlib.dll", "System.IO", "File")
        .Method<&Exists>("Exists")
        .Method<&Delete>("Delete")
        .Method<&Move>("Move")
        .Method<&Replace>("Replace")
        .StaticClass()
        .Register();
    // CreateDirectory answers a DirectoryInfo in the runtime; scripts here never read it.
    ClassBuilder<DirectoryTag>("mscorlib.dll", "System.IO", "Directory")
        .Method<&FolderExists>("Exists")
        .Method<&CreateFolder>("CreateDirectory")
        .Method<&GetFiles>("GetFiles")
        .Method<&GetLogicalDrives>("GetLogicalDrives")
        .Method<&GetDirectories>("GetDirectories")
        .Method<&GetParent>("GetParent")
        .StaticClass()
        .Register();
    // The managed field is named "FullPath" although the native member is m_FullName; lookups by
    // name must use the managed one.
    ClassBuilder<DirectoryInfoObject>("mscorlib.dll", "System.IO", "DirectoryInfo")
        .Field<&DirectoryInfoObject::m_FullName>("FullPath", kFieldPrivate)
        .Method<&DirectoryInfoObject::get_FullName>("get_FullName")
        .Register();
}
} // namespace Internal
} // namespace Managed
