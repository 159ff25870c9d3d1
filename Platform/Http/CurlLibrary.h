#pragma once

#include <curl/curl.h>

// libcurl's entry points, loaded from the system library on the first web transfer. Linking it
// would load it (and the thirty libraries it needs: TLS, Kerberos, LDAP and more) into every
// process at start, which costs far more than the engine's own start-up.
struct CurlLibrary
{
    CURLcode (*globalInit)(long flags);
    CURLM* (*multiInit)();
    CURLMcode (*multiCleanup)(CURLM* multi);
    CURLMcode (*multiAddHandle)(CURLM* multi, CURL* easy);
    CURLMcode (*multiRemoveHandle)(CURLM* multi, CURL* easy);
    CURLMcode (*multiPerform)(CURLM* multi, int* running);
    CURLMcode (*multiPoll)(CURLM* multi, curl_waitfd* extra, unsigned int extraCount, int timeoutMs, int* ready);
    CURLMsg* (*multiInfoRead)(CURLM* multi, int* queued);
    // Ends a multiPoll early, from any thread.
    CURLMcode (*multiWakeup)(CURLM* multi);
    CURL* (*easyInit)();
    void (*easyCleanup)(CURL* easy);
    CURLcode (*easySetopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easyGetinfo)(CURL* easy, CURLINFO info, ...);
    const char* (*easyStrerror)(CURLcode code);
    curl_slist* (*slistAppend)(curl_slist* list, const char* text);
    void (*slistFreeAll)(curl_slist* list);
    CURLU* (*urlInit)();
    void (*urlCleanup)(CURLU* url);
    CURLUcode (*urlSet)(CURLU* url, CURLUPart part, const char* content, unsigned int flags);
    CURLUcode (*urlGet)(const CURLU* url, CURLUPart part, char** content, unsigned int flags);
    void (*free)(void* memory);
};

// Loads the library and runs its global set-up once per process. Null, with one error reported,
// when the library or one of its entry points is missing.
const CurlLibrary* LoadCurlLibrary();
// The loaded library; only valid once LoadCurlLibrary answered it.
const CurlLibrary& Curl();
