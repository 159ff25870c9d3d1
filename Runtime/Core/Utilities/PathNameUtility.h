#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstddef>
#include <string_view>
#include <vector>

// Pure text operations on "/"-separated path names. Each returns a new string.

// Exactly one separator between two non-empty parts when at most one of them brings one.
EngineString JoinPaths(std::string_view a, std::string_view b);
// path + "." + extension; the path unchanged when the extension is empty.
EngineString AppendPathNameExtension(std::string_view path, std::string_view extension);
// The text after the last "." of the last component, or empty.
EngineString GetPathNameExtension(std::string_view path);
EngineString DeletePathNameExtension(std::string_view path);
// The text after the last "/"; the whole path when there is none.
EngineString GetLastPathNameComponent(std::string_view path);
// The text before the last "/"; empty when there is none.
EngineString DeleteLastPathNameComponent(std::string_view path);
// Drops a leading "/" unless the path is just "/" or starts with "//".
EngineString StripLeadingSlash(std::string_view path);

void ConvertBackslashesToSlashes(char* path);

std::vector<EngineString> SplitNonEmpty(const char* text, size_t length, char separator);

// A pointer into `path` past the prefix (at the start only, or past its first occurrence anywhere)
// and past any "/" after it. Without a match the pointer stays at the start.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart);

// Removes "//?/", "//?/UNC/server/share", "//./", "//server/share" prefixes and everything up to
// the first ":"; backslashes become "/".
EngineString StripWindowsPathPrefix(std::string_view path);

// Resolves "." and ".." and repeated "/" (used for the names inside web streams). With `relative`
// the result has no leading "/" and no leading "..".
EngineString NormalizePath(std::string_view path, bool relative);
