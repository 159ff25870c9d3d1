#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The HTTP connection the platform transfer talks to. The platform's HTTP kit implements it and is
// installed at start-up; every report reaches the client on the main thread, from Pump.

// Header fields in the order they were given or received.
using HttpHeaderList = std::vector<std::pair<EngineString, EngineString>>;

// The largest body a transfer takes (its sizes are 32-bit); a larger one announced or received ends
// the transfer with an error.
inline constexpr uint64_t kMaxHttpBodySize = 0x7FFFFFFFu;

struct HttpRequest
{
    const char* url = nullptr;
    // A POST of the body, else a GET.
    bool post = false;
    const uint8_t* body = nullptr;
    size_t bodyLength = 0;
    HttpHeaderList headers;
};

// The transfer's side of a connection.
class HttpConnectionClient
{
public:
    // The final response's status line and fields; expectedLength is -1 when none was announced.
    virtual void OnHttpResponse(int status, const char* reason, const HttpHeaderList& fields,
                                int64_t expectedLength) = 0;
    // More bytes arrived; the connection's received bytes have grown.
    virtual void OnHttpDataReceived() = 0;
    virtual void OnHttpDataSent(uint64_t sent, uint64_t total) = 0;
    virtual void OnHttpFinished() = 0;
    virtual void OnHttpFailed(const char* text) = 0;
    // The connections were shut down: the connection is freed and must not be used again; no report
    // follows. Its received body is still readable during this call.
    virtual void OnHttpConnectionClosed() = 0;

protected:
    ~HttpConnectionClient() = default;
};

class HttpConnection
{
public:
    // Stops the request; no report follows.
    virtual void Abort() = 0;
    // Stops the request and frees the connection; no report follows.
    virtual void Release() = 0;
    // Stops the request when the next piece of the body arrives; no report follows that piece.
    virtual void RequestAbort() = 0;
    // The requested URL without user and password; valid until Release.
    virtual const char* GetURL() const = 0;
    // The received body, in place; valid until the next Pump or Release.
    virtual const uint8_t* GetReceivedData() const = 0;
    virtual size_t GetReceivedSize() const = 0;

protected:
    virtual ~HttpConnection() = default;
};

class HttpConnectionProvider
{
public:
    // A new connection that starts the request at once; the client gets its reports from Pump. The
    // request's texts and body are copied.
    virtual HttpConnection* Begin(const HttpRequest& request, HttpConnectionClient& client) = 0;
    // Moves every connection on and delivers their reports; waits up to `waitMilliseconds` for
    // activity when nothing is ready.
    virtual void Pump(int waitMilliseconds) = 0;

protected:
    ~HttpConnectionProvider() = default;
};

// The installed connections; null until the platform's HTTP kit is installed, and again once the
// installed ones shut down.
void SetHttpConnectionProvider(HttpConnectionProvider* provider);
HttpConnectionProvider* GetHttpConnectionProvider();
