// Arbitrary bytes as a URL through the credential extraction: nothing may crash or read past the
// text, the credential-free URL never holds the password taken out, and a refusal comes with a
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
    // The user information the password came from is gone from the URL that is requested.
    if (!parts.password.empty() && parts.url.find(":" + parts.password + "@") != std::string::npos)
    {
        __builtin_trap();
    }
    return 0;
}
