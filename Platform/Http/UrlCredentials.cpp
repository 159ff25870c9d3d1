#include "Platform/Http/UrlCredentials.h"

#include "Platform/Http/CurlLibrary.h"

#include <cstring>
#include <memory>

namespace
{
constexpr const char* kUnparsableUrlText = "The URL could not be parsed.";
constexpr const char* kNoUrlParserText = "The URL parser could not be loaded.";

struct UrlHandleDeleter
{
    void operator()(CURLU* url) const { Curl().urlCleanup(url); }
};

using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;

// The part's text, empty when the URL lacks it. The parser's own copy of a password is wiped
// before it is freed.
std::string GetPart(const CURLU* url, CURLUPart part, unsigned int flags = 0)
{
    char* text = nullptr;
    if (Curl().urlGet(url, part, &text, flags) != CURLUE_OK || text == nullptr)
    {
        return std::string();
    }
    std::string copy(text);
    if (part == CURLUPART_PASSWORD)
    {
        explicit_bzero(text, std::strlen(text));
    }
    Curl().free(text);
    return copy;
}

bool Refuse(UrlCredentialParts& parts, std::string* error, const char* reason)
{
    WipeText(parts.password);
    parts = UrlCredentialParts();
    if (error != nullptr)
    {
        *error = reason;
    }
    return false;
}
} // namespace

void WipeText(std::string& text)
{
    if (!text.empty())
    {
        explicit_bzero(text.data(), text.size());
    }
    text.clear();
}

bool ExtractUserPassFromUrl(const char* url, UrlCredentialParts& parts, std::string* error)
{
    if (LoadCurlLibrary() == nullptr)
    {
        return Refuse(parts, error, kNoUrlParserText);
    }
    UrlHandle handle(Curl().urlInit());
    // Only absolute URLs with a scheme are taken; no scheme is guessed.
    if (!handle || url == nullptr ||
        Curl().urlSet(handle.get(), CURLUPART_URL, url, CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    {
        return Refuse(parts, error, kUnparsableUrlText);
    }
    parts.scheme = GetPart(handle.get(), CURLUPART_SCHEME);
    parts.host = GetPart(handle.get(), CURLUPART_HOST);
    parts.port = GetPart(handle.get(), CURLUPART_PORT);
    parts.path = GetPart(handle.get(), CURLUPART_PATH);
    parts.query = GetPart(handle.get(), CURLUPART_QUERY);
    parts.fragment = GetPart(handle.get(), CURLUPART_FRAGMENT);
    parts.user = GetPart(handle.get(), CURLUPART_USER, CURLU_URLDECODE);
    parts.password = GetPart(handle.get(), CURLUPART_PASSWORD, CURLU_URLDECODE);
    std::string rawPassword = GetPart(handle.get(), CURLUPART_PASSWORD);
    const bool hadUserInfo = !GetPart(handle.get(), CURLUPART_USER).empty() || !rawPassword.empty();
    WipeText(rawPassword);
    if (!hadUserInfo)
    {
        parts.url = url;
        return true;
    }
    // The rebuilt URL keeps the query and the fragment, so the request reaches the same resource.
    Curl().urlSet(handle.get(), CURLUPART_USER, nullptr, 0);
    Curl().urlSet(handle.get(), CURLUPART_PASSWORD, nullptr, 0);
    Curl().urlSet(handle.get(), CURLUPART_OPTIONS, nullptr, 0);
    parts.url = GetPart(handle.get(), CURLUPART_URL);
    if (parts.url.empty())
    {
        return Refuse(parts, error, kUnparsableUrlText);
    }
    return true;
}
