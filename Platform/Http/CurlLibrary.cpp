#include "Platform/Http/CurlLibrary.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/SystemLibrary.h"

#include <mutex>
#include <string>

namespace
{
CurlLibrary gCurl{};
const CurlLibrary* gLoadedCurl = nullptr;
std::once_flag gCurlOnce;

void LoadCurlOnce()
{
    // The library stays loaded for the rest of the process: connections may live until exit.
    SystemLibrary library;
    std::string reason;
    if (!library.Open("libcurl.so.4", reason))
    {
        ErrorString(("Web transfers: libcurl could not be loaded: " + reason).c_str());
        return;
    }
    library.Resolve("curl_global_init", gCurl.globalInit);
    library.Resolve("curl_multi_init", gCurl.multiInit);
    library.Resolve("curl_multi_cleanup", gCurl.multiCleanup);
    library.Resolve("curl_multi_add_handle", gCurl.multiAddHandle);
    library.Resolve("curl_multi_remove_handle", gCurl.multiRemoveHandle);
    library.Resolve("curl_multi_perform", gCurl.multiPerform);
    library.Resolve("curl_multi_poll", gCurl.multiPoll);
    library.Resolve("curl_multi_info_read", gCurl.multiInfoRead);
    library.Resolve("curl_multi_wakeup", gCurl.multiWakeup);
    library.Resolve("curl_easy_init", gCurl.easyInit);
    library.Resolve("curl_easy_cleanup", gCurl.easyCleanup);
    library.Resolve("curl_easy_setopt", gCurl.easySetopt);
    library.Resolve("curl_easy_getinfo", gCurl.easyGetinfo);
    library.Resolve("curl_easy_strerror", gCurl.easyStrerror);
    library.Resolve("curl_slist_append", gCurl.slistAppend);
    library.Resolve("curl_slist_free_all", gCurl.slistFreeAll);
    library.Resolve("curl_url", gCurl.urlInit);
    library.Resolve("curl_url_cleanup", gCurl.urlCleanup);
    library.Resolve("curl_url_set", gCurl.urlSet);
    library.Resolve("curl_url_get", gCurl.urlGet);
    library.Resolve("curl_free", gCurl.free);
    if (!library.Missing().empty())
    {
        ErrorString(("Web transfers: libcurl lacks " + library.Missing()).c_str());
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
