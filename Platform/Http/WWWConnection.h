#pragma once

#include "Runtime/Platform/HttpConnection.h"

#include <cstddef>
#include <cstdint>

// Plain functions over the installed HTTP connections, for callers of the platform layer that hold
// a connection only as an opaque handle. The client gets its reports from the connections' pump on
// the main thread. The start functions answer null when no connections are installed.
struct WWWConnection;

WWWConnection* WWWConnectionBeginGet(HttpConnectionClient& client, const HttpHeaderList& headers, const char* url);
// A POST of a copy of the body, sent with its length as "Content-Length"; a null body or a length
// below 1 starts a GET.
WWWConnection* WWWConnectionBeginPost(HttpConnectionClient& client, const HttpHeaderList& headers, const char* url,
                                      const uint8_t* body, int length);
// Cancels a running request and frees the connection; no report follows. Null does nothing.
void WWWConnectionRelease(WWWConnection* connection);
// The received bytes, in place; null before the first piece. Valid until the next pump.
const uint8_t* WWWConnectionBytes(const WWWConnection* connection);
size_t WWWConnectionByteCount(const WWWConnection* connection);
// The URL without user and password; valid until the connection is released.
const char* WWWConnectionURL(const WWWConnection* connection);
// Stops the request when the next piece of the body arrives, with no further report.
void WWWConnectionRequestAbort(WWWConnection* connection);
