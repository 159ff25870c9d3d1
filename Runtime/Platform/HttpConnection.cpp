#include "Runtime/Platform/HttpConnection.h"

namespace
{
HttpConnectionProvider* g_HttpConnectionProvider = nullptr;
} // namespace

void SetHttpConnectionProvider(HttpConnectionProvider* provider)
{
    g_HttpConnectionProvider = provider;
}

HttpConnectionProvider* GetHttpConnectionProvider()
{
    return g_HttpConnectionProvider;
}
