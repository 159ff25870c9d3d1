#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstddef>
#include <cstring>
#include <string_view>

// Path text operations private to the file-system layer.
namespace FilesPathDetail
{
// Every stored path fits a 1,040-byte buffer with its terminator. Longer paths are refused rather
// than cut: a cut path can name a different file.
constexpr size_t kPathBufferSize = 1040;
constexpr size_t kMaxPathLength = kPathBufferSize - 1;

inline bool FitsPathBuffer(std::string_view path)
{
    return path.size() <= kMaxPathLength && path.find('\0') == std::string_view::npos;
}

// Copies a path into a path buffer; false (buffer emptied) when it does not fit.
inline bool CopyPath(char (&buffer)[kPathBufferSize], std::string_view path)
{
    if (!FitsPathBuffer(path))
    {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, path.data(), path.size());
    buffer[path.size()] = '\0';
    return true;
}

inline bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The text after the last "/", else after the last "\", else the whole path.
inline const char* LastPathComponent(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr)
    {
        slash = std::strrchr(path, '\\');
    }
    return slash == nullptr ? path : slash + 1;
}

inline char ToLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i]))
        {
            return false;
        }
    }
    return true;
}
} // namespace FilesPathDetail
