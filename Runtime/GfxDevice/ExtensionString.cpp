#include "Runtime/GfxDevice/ExtensionString.h"

#include <cstring>

bool HasExtensionInString(const char* extensions, const char* name)
{
    if (extensions == nullptr || name == nullptr || name[0] == '\0' || std::strchr(name, ' ') != nullptr)
    {
        return false;
    }
    const size_t length = std::strlen(name);
    const char* search = extensions;
    while (const char* found = std::strstr(search, name))
    {
        // Only the true start of the string counts as a start; a later search point does not.
        const bool startsWord = found == extensions || found[-1] == ' ';
        const char after = found[length];
        if (startsWord && (after == ' ' || after == '\0'))
        {
            return true;
        }
        search = found + 1;
    }
    return false;
}
