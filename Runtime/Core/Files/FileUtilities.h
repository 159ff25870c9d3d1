#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstdint>
#include <set>

class FileSystemEntry;

// Path-based helpers. Each builds its own entry, so they work the same on local, "mem:" and
// "archive:/" paths.
bool IsDirectoryCreated(const char* path);
bool IsFileCreated(const char* path);
bool IsAbsoluteFilePath(const char* path);
FileString PathToAbsolutePath(const char* path);

// Inserts the path of every record of the folder (no recursion, no filters); false when the
// folder cannot be listed.
bool GetDirectoryContents(const char* path, std::set<FileString>& contents);

// True only when the whole file was read; on failure `text` is left empty (or untouched when the
// file could not be opened).
bool ReadStringFromFile(FileString& text, const char* path);
// Creates or truncates the file and writes the bytes; true only when every byte was written and
// the file closed cleanly.
bool WriteBytesToFile(const void* buffer, uint64_t size, const char* path);
// True only when `size` bytes were read from `position`.
bool ReadFromFile(const char* path, void* buffer, uint64_t position, uint64_t size);

bool DeleteFileOrDirectory(const char* path);
// False when a file has that name; true when the folder exists or was made (the failure is
// written to the console).
bool CreateDirectory(const char* path);
// Creates every missing folder of the path; true when the folder exists afterwards.
bool CreateDirectoryRecursive(const char* path);
uint64_t GetFileLength(const char* path);
bool SetFileFlags(const char* path, uint32_t mask, uint32_t value);
bool IsFileLocked(const char* path);

// Copies a file or a folder tree. Refuses to copy a path onto itself or a folder into itself; the
// destination is touched only once the source is known to be readable.
bool CopyFileSystemEntry(FileSystemEntry& source, FileSystemEntry& destination);
// The handler's own move when both entries share it, else copy then delete.
bool MoveFileSystemEntry(FileSystemEntry& source, FileSystemEntry& destination);
bool CopyThenDeleteEntry(FileSystemEntry& source, FileSystemEntry& destination);

// Streams the bytes of `source` into `destination` (created or truncated) through one buffer of
// at most 64 KiB; true when every byte arrived and the destination closed cleanly.
bool StreamCopyFileEntry(FileSystemEntry& source, FileSystemEntry& destination);
