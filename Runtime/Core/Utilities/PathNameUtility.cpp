/*
 * Joins, splits and normalises path text on characters alone, without asking the file system. The
 * small helpers cut at the last slash or dot and return new strings. NormalizePath combines
 * several steps: Windows prefixes go first, then doubled slashes, and then the components are
 * split, resolved and joined again. That order matters, because the prefixes are recognised by
 * their double slash.
 */
#include "Runtime/Core/Utilities/PathNameUtility.h"

#include <cstring>

namespace
{
bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr shortens itself to the text's end, so a text shorter than the prefix simply compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// Keeps the text from the last of `slashes` "/" found from `start`; with fewer found, from just
// after the last one found, or from `start` when none is found.
EngineString CutAfterSlashes(const EngineString& path, size_t start, int slashes)
{
    size_t position = start;
    size_t last = EngineString::npos;
    int found = 0;
    while (found < slashes)
    {
        size_t next = path.find('/', position);
        if (next == EngineString::npos)
        {
            break;
        }
        last = next;
        position = next + 1;
        ++found;
    }
    if (found == slashes)
    {
        // The slash itself is kept, so the result begins with "/".
        return path.substr(last);
    }
    if (last != EngineString::npos)
    {
        return path.substr(last + 1);
    }
    // The start may lie past the end of a short path, where substr would throw.
    return start < path.size() ? EngineString(path.substr(start)) : EngineString();
}
} // namespace

EngineString JoinPaths(std::string_view a, std::string_view b)
{
    if (a.empty())
    {
        return EngineString(b);
    }
    if (b.empty())
    {
        return EngineString(a);
    }
    EngineString result(a);
    if (a.back() == '/')
    {
        // Drops one of two meeting slashes: "a/" and "/b" give "a/b".
        result.append(b[0] == '/' ? b.substr(1) : b);
    }
    else
    {
        if (b[0] != '/')
        {
            result += '/';
        }
        result.append(b);
    }
    return result;
}

EngineString AppendPathNameExtension(std::string_view path, std::string_view extension)
{
    EngineString result(path);
    if (!extension.empty())
    {
        result += '.';
        result.append(extension);
    }
    return result;
}

EngineString GetPathNameExtension(std::string_view path)
{
    // Scans from the end, so a slash met first means the last component has no dot. "a.tar.gz"
    // gives "gz" and "a.b/c" gives nothing.
    for (size_t i = path.size(); i-- > 0;)
    {
        if (path[i] == '/')
        {
            return EngineString();
        }
        if (path[i] == '.')
        {
            return EngineString(path.substr(i + 1));
        }
    }
    return EngineString();
}

EngineString DeletePathNameExtension(std::string_view path)
{
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    // A slash after the last dot means the dot belongs to a directory, so "a.b/c" comes back
    // unchanged.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot))
    {
        return EngineString(path);
    }
    return EngineString(path.substr(0, dot));
}

EngineString GetLastPathNameComponent(std::string_view path)
{
    size_t slash = path.rfind('/');
    // A path that ends in a slash gives an empty component.
    return EngineString(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

EngineString DeleteLastPathNameComponent(std::string_view path)
{
    size_t slash = path.rfind('/');
    // "/a" gives empty text, just as a path without a slash does.
    return slash == std::string_view::npos ? EngineString() : EngineString(path.substr(0, slash));
}

EngineString StripLeadingSlash(std::string_view path)
{
    // Only a single leading slash is removed; "/" alone and a path that starts with "//" stay
    // whole.
    if (path.size() > 1 && path[0] == '/' && path[1] != '/')
    {
        return EngineString(path.substr(1));
    }
    return EngineString(path);
}

void ConvertBackslashesToSlashes(char* path)
{
    for (; path != nullptr && *path != '\0'; ++path)
    {
        if (*path == '\\')
        {
            *path = '/';
        }
    }
}

std::vector<EngineString> SplitNonEmpty(const char* text, size_t length, char separator)
{
    std::vector<EngineString> pieces;
    size_t start = 0;
    // Runs one step past the last character so that the final piece is stored too. The end test
    // comes first, so text[length] is not read.
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > start)
            {
                pieces.emplace_back(text + start, i - start);
            }
            start = i + 1;
        }
    }
    return pieces;
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart)
{
    const char* p = path;
    if (prefixLength != 0)
    {
        if (atStart)
        {
            if (std::strncmp(path, prefix, prefixLength) == 0)
            {
                p = path + prefixLength;
            }
        }
        else
        {
            // Away from the start, the first occurrence counts and everything before it is skipped
            // as well.
            std::string_view text(path);
            size_t at = text.find(std::string_view(prefix, prefixLength));
            if (at != std::string_view::npos)
            {
                p = path + at + prefixLength;
            }
        }
    }
    // Runs even when no prefix matched, so leading slashes are skipped in either case.
    while (*p == '/')
    {
        ++p;
    }
    return p;
}

EngineString StripWindowsPathPrefix(std::string_view input)
{
    EngineString path(input);
    for (char& c : path)
    {
        if (c == '\\')
        {
            c = '/';
        }
    }
    if (StartsWith(path, "//?/"))
    {
        // The search starts one character into the name that follows the prefix. "//?/C:/dir"
        // needs one slash and gives "/dir"; "//?/UNC/server/share/x" needs two, past server and
        // share, and gives "/x".
        size_t start = StartsWith(std::string_view(path).substr(4), "UNC/") ? 9 : 5;
        size_t colon = path.find(':', 4);
        path = CutAfterSlashes(path, start, colon != EngineString::npos ? 1 : 2);
    }
    if (StartsWith(path, "//./"))
    {
        // "//./pipe/name" becomes "/name".
        path = CutAfterSlashes(path, 5, 1);
    }
    if (StartsWith(path, "//"))
    {
        // Skips the server and share names: "//server/share/dir" becomes "/dir".
        path = CutAfterSlashes(path, 3, 2);
    }
    size_t colon = path.find(':');
    if (colon != EngineString::npos)
    {
        // "C:/a" becomes "/a" and "C:a" becomes "a".
        path.erase(0, colon + 1);
    }
    return path;
}

EngineString NormalizePath(std::string_view input, bool relative)
{
    EngineString path = StripWindowsPathPrefix(input);
    // The search resumes at the same position, so a run of three or more slashes shrinks to one.
    for (size_t at = path.find("//"); at != EngineString::npos; at = path.find("//", at))
    {
        path.erase(at, 1);
    }
    if (path.empty())
    {
        return path;
    }
    // Noted now because splitting drops the empty pieces at both ends.
    bool leadingSlash = path.front() == '/';
    bool trailingSlash = path.back() == '/';

    std::vector<EngineString> components;
    for (EngineString& component : SplitNonEmpty(path.data(), path.size(), '/'))
    {
        if (component == ".")
        {
            continue;
        }
        if (component == "..")
        {
            // With no component to remove, ".." is kept or, for a relative path, dropped: "../a"
            // gives "../a" or "a".
            if (components.empty())
            {
                if (!relative)
                {
                    components.push_back(component);
                }
            }
            else
            {
                components.pop_back();
            }
            continue;
        }
        components.push_back(std::move(component));
    }

    EngineString result;
    // The slash flags do not count once no component is left, so "/" and "a/.." both give empty
    // text.
    if (components.empty())
    {
        return result;
    }
    if (leadingSlash && !relative)
    {
        result += '/';
    }
    for (const EngineString& component : components)
    {
        result += component;
        result += '/';
    }
    // Each component was written with a slash after it; the last one stays only if the input ended
    // in a slash.
    if (!trailingSlash)
    {
        result.pop_back();
    }
    return result;
}
