#include "Runtime/Platform/HttpStatusText.h"

#include <cstdio>

const char* GetHttpStatusReason(int status)
{
    switch (status)
    {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return "";
    }
}

EngineString FormatHttpStatusError(int status, const char* reason)
{
    char prefix[16];
    std::snprintf(prefix, sizeof(prefix), "%d: ", status);
    EngineString text = prefix;
    if (reason != nullptr)
    {
        text += reason;
    }
    return text;
}
