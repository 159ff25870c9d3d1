#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"

#include <string_view>

// System.IO.File and System.IO.Directory as script code uses them. Failures raise
// System.IO.IOException (System.IO.FileNotFoundException or DirectoryNotFoundException where the
// runtime names one); a null path raises System.ArgumentNullException, an empty one
// System.ArgumentException.
namespace Managed
{
bool FileExists(const String* path);
// A missing file is no error.
void FileDelete(const String* path);
// Renames `source` to `destination`; an existing destination is refused.
void FileMove(const String* source, const String* destination);
// Renames `source` over `destination` in one step, so a reader finds the old file or the new one.
void FileReplaceByRename(const String* source, const String* destination);

bool DirectoryExists(const String* path);
// Creates the folder and its missing parents; an existing folder is no error.
void DirectoryCreate(const String* path);
// The regular files directly in the folder whose names match the pattern ('*' any run, '?' one
// character), as the folder joined with the name, sorted by name.
ArrayOf<String*>* DirectoryGetFiles(const String* path, const String* searchPattern);

// The machine's roots: one, "/".
ArrayOf<String*>* DirectoryGetLogicalDrives();
// The subfolders directly in the folder, as the folder joined with each name, sorted by name.
ArrayOf<String*>* DirectoryGetDirectories(const String* path);

// System.IO.DirectoryInfo as far as scripts read it.
struct DirectoryInfoObject : Object
{
    String* m_FullName;

    String* get_FullName() { return m_FullName; }
};

// The folder holding `path` (a trailing separator ignored), made absolute; null at the root.
DirectoryInfoObject* DirectoryGetParent(const String* path);

// Whether a file name matches a search pattern of '*' and '?' wildcards.
bool MatchesSearchPattern(std::u16string_view name, std::u16string_view pattern);
} // namespace Managed
