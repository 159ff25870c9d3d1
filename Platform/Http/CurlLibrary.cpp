#include "Platform/Http/CurlLibrary.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace
{
CurlLibrary gCurl{};
const CurlLibrary* gLoadedCurl = nullptr;
std::once_flag gCurlOnce;

template <typename Function>
bool ResolveCurl(void* library, const char* name, Function& function, std::string& missing)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr)
    {
        missing += missing.empty() ? name : std::string(", ") + name;
    }
    return function != nullptr;
}

void LoadCurlOnce()
{
    // The library stays loaded for the rest of the process: connections may live until exit.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        const char* reason = dlerror();
        ErrorString((std::string("Web transfers: libcurl could not be loaded: ") +
                     (reason != nullptr ? reason : "unknown reason"))
                        .c_str());
        return;
    }
    std::string missing;
    ResolveCurl(library, "curl_global_init", gCurl.globalInit, missing);
    ResolveCurl(library, "curl_multi_init", gCurl.multiInit, missing);
    ResolveCurl(library, "curl_multi_cleanup", gCurl.multiCleanup, missing);
    ResolveCurl(library, "curl_multi_add_handle", gCurl.multiAddHandle, missing);
    ResolveCurl(library, "curl_multi_remove_handle", gCurl.multiRemoveHandle, missing);
    ResolveCurl(library, "curl_multi_perform", gCurl.multiPerform, missing);
    ResolveCurl(library, "curl_multi_poll", gCurl.multiPoll, missing);
    ResolveCurl(library, "curl_multi_info_read", gCurl.multiInfoRead, missing);
    ResolveCurl(library, "curl_easy_init", gCurl.easyInit, missing);
    ResolveCurl(library, "curl_easy_cleanup", gCurl.easyCleanup, missing);
    ResolveCurl(library, "curl_easy_setopt", gCurl.easySetopt, missing);
    ResolveCurl(library, "curl_easy_getinfo", gCurl.easyGetinfo, missing);
    ResolveCurl(library, "curl_easy_strerror", gCurl.easyStrerror, missing);
    ResolveCurl(library, "curl_slist_append", gCurl.slistAppend, missing);
    ResolveCurl(library, "curl_slist_free_all", gCurl.slistFreeAll, missing);
    if (!missing.empty())
    {
        ErrorString(("Web transfers: libcurl lacks " + missing).c_str());
        return;
    }
    if (gCurl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    {
        ErrorString("Web transfers: libcurl's global set-up failed");
        return;
    }
    gLoadedCurl = &gCurl;
}
} // namespace

const CurlLibrary* LoadCurlLibrary()
{
    std::call_once(gCurlOnce, &LoadCurlOnce);
    return gLoadedCurl;
}

const CurlLibrary& Curl()
{
    return gCurl;
}
