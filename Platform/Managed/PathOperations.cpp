/*
 * Joins paths with '/' and supplies the line end, then registers both with the class builder under
 * mscorlib.dll, where thin wrappers forward to the same functions that native callers use.
 */
#include "Platform/Managed/PathOperations.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/StringOperations.h"

#include <string>

namespace Managed
{
String* PathCombine(const String* path1, const String* path2)
{
    if (path1 == nullptr)
    {
        RaiseArgumentNull("path1");
    }
    if (path2 == nullptr)
    {
        RaiseArgumentNull("path2");
    }
    const std::u16string_view first = StringView(path1);
    const std::u16string_view second = StringView(path2);
    // Tested first because front() below needs a non-empty view. The first path comes back as it
    // is, so "a" with "" gives "a", not "a/".
    if (second.empty())
    {
        return NewString(first);
    }
    if (first.empty() || second.front() == u'/')
    {
        return NewString(second);
    }
    std::u16string joined(first);
    // The first path is not empty here, so back() is valid. Both "a" and "a/" joined with "b" give
    // "a/b".
    if (joined.back() != u'/')
    {
        joined += u'/';
    }
    joined += second;
    return NewString(joined);
}

String* EnvironmentNewLine()
{
    return NewString("\n");
}

namespace Internal
{
namespace
{
struct PathTag : Object
{
};

struct EnvironmentTag : Object
{
};

String* GetNewLine()
{
    return EnvironmentNewLine();
}

String* Combine(String* path1, String* path2)
{
    return PathCombine(path1, path2);
}
} // namespace

void RegisterPathOperations()
{
    ClassBuilder<PathTag>("mscorlib.dll", "System.IO", "Path").Method<&Combine>("Combine").StaticClass().Register();
    ClassBuilder<EnvironmentTag>("mscorlib.dll", "System", "Environment")
        .Method<&GetNewLine>("get_NewLine")
        .StaticClass()
        .Register();
}
} // namespace Internal
} // namespace Managed
