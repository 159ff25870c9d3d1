#include "Platform/Http/WWWConnection.h"

namespace
{
HttpConnection* Connection(WWWConnection* connection)
{
    return reinterpret_cast<HttpConnection*>(connection);
}

const HttpConnection* Connection(const WWWConnection* connection)
{
    return reinterpret_cast<const HttpConnection*>(connection);
}

WWWConnection* Begin(const HttpRequest& request, HttpConnectionClient& client)
{
    HttpConnectionProvider* provider = GetHttpConnectionProvider();
    return provider != nullptr ? reinterpret_cast<WWWConnection*>(provider->Begin(request, client)) : nullptr;
}
} // namespace

WWWConnection* WWWConnectionBeginGet(HttpConnectionClient& client, const HttpHeaderList& headers, const char* url)
{
    HttpRequest request;
    request.url = url;
    request.headers = headers;
    return Begin(request, client);
}

WWWConnection* WWWConnectionBeginPost(HttpConnectionClient& client, const HttpHeaderList& headers, const char* url,
                                      const uint8_t* body, int length)
{
    if (body == nullptr || length < 1)
    {
        return WWWConnectionBeginGet(client, headers, url);
    }
    HttpRequest request;
    request.url = url;
    request.headers = headers;
    request.post = true;
    request.body = body;
    request.bodyLength = static_cast<size_t>(length);
    return Begin(request, client);
}

void WWWConnectionRelease(WWWConnection* connection)
{
    if (connection != nullptr)
    {
        Connection(connection)->Release();
    }
}

const uint8_t* WWWConnectionBytes(const WWWConnection* connection)
{
    return connection != nullptr ? Connection(connection)->GetReceivedData() : nullptr;
}

size_t WWWConnectionByteCount(const WWWConnection* connection)
{
    return connection != nullptr ? Connection(connection)->GetReceivedSize() : 0;
}

const char* WWWConnectionURL(const WWWConnection* connection)
{
    return connection != nullptr ? Connection(connection)->GetURL() : "";
}

void WWWConnectionRequestAbort(WWWConnection* connection)
{
    if (connection != nullptr)
    {
        Connection(connection)->RequestAbort();
    }
}
