// Arbitrary bytes as a URL through the credential extraction: nothing may crash or read past the
// text, the credential-free URL's authority holds no user information, and a refusal comes with a
// reason and no parts.
#include "Platform/Http/UrlCredentials.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string url(reinterpret_cast<const char*>(data), size);
    UrlCredentialParts parts;
    std::string error;
    if (!ExtractUserPassFromUrl(url.c_str(), parts, &error))
    {
        if (error.empty() || !parts.url.empty() || !parts.user.empty() || !parts.password.empty())
        {
            __builtin_trap();
        }
        return 0;
    }
    if (parts.url.empty() || parts.scheme.empty())
    {
        __builtin_trap();
    }
    // The user information is gone from the authority of the URL that is requested. The path, query
    // or fragment may hold the same text on their own, so only the authority is looked at.
    if (!parts.user.empty() || !parts.password.empty())
    {
        const size_t authorityStart = parts.url.find("://");
        if (authorityStart == std::string::npos)
        {
            __builtin_trap();
        }
        const size_t hostStart = authorityStart + 3;
        const size_t authorityEnd = parts.url.find_first_of("/?#", hostStart);
        const std::string authority = parts.url.substr(hostStart, authorityEnd - hostStart);
        if (authority.find('@') != std::string::npos)
        {
            __builtin_trap();
        }
    }
    return 0;
}
