/*
 * Checks that a resource path stays inside the archive or the data folder, and empties a record
 * whose path does not. StreamedResource::Transfer runs this after reading a record.
 */
#include "Runtime/Core/Files/StreamedResource.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <cstring>

bool IsConfinedStreamedResourcePath(const char* path)
{
    const char* rest = path;
    if (std::strncmp(path, "archive:/", 9) == 0)
    {
        rest = path + 9;
    }
    else if (path[0] == '/' || path[0] == '\\' || std::strchr(path, ':') != nullptr)
    {
        return false;
    }
    // Walk the components; both separators count, so no spelling of ".." gets through.
    const char* start = rest;
    for (const char* p = rest;; ++p)
    {
        if (*p == '/' || *p == '\\' || *p == '\0')
        {
            // Only a component of exactly two dots is refused, so "a..b" passes while "a/.." and
            // "archive:/../x" do not.
            if (p - start == 2 && start[0] == '.' && start[1] == '.')
            {
                return false;
            }
            if (*p == '\0')
            {
                return true;
            }
            start = p + 1;
        }
    }
}

void StreamedResource::RefuseUnconfinedSource()
{
    if (m_Source.empty() || IsConfinedStreamedResourcePath(m_Source.c_str()))
    {
        return;
    }
    EngineString message("Streamed resource path '");
    message += m_Source;
    message += "' leaves the data folder; the resource is not loaded.";
    ErrorString(message.c_str());
    m_Source.clear();
    m_Offset = 0;
    m_Size = 0;
}
