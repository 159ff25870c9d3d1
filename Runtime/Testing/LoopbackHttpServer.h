#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// An HTTP server for tests on 127.0.0.1 at a free port, on threads of its own, so transfers run
// against the real connection code without leaving the machine. It records every request and
// serves the routes a test sets: fixed bodies, bodies in small chunks, bodies held back after a
// first part until the test opens their gate, and error statuses.
class LoopbackHttpServer
{
public:
    using HeaderList = std::vector<std::pair<std::string, std::string>>;

    struct Request
    {
        std::string method;
        std::string path;
        // The path with its query, as the request line has it.
        std::string target;
        std::string body;
        HeaderList headers;

        // Empty when the request had no such header; names compare ignoring case.
        std::string Header(const std::string& name) const;
        size_t HeaderCount(const std::string& name) const;
    };

    struct Route
    {
        int status = 200;
        std::string body;
        std::string contentType = "application/octet-stream";
        HeaderList headers;
        // 0: the body at once; otherwise written in pieces of this size.
        size_t chunkSize = 0;
        // The body is held back from this offset until OpenGate; npos for never.
        size_t gateAt = std::string::npos;
        // The connection is cut at this offset, before the rest of the body; npos for never.
        size_t closeAt = std::string::npos;
        // false: no Content-Length, the body goes out with chunked transfer coding.
        bool announceLength = true;
        // "user:password": a request without these Basic credentials is answered 401 with a Basic
        // challenge; empty for none asked.
        std::string basicCredentials;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int GetPort() const { return m_Port; }

    // "http://127.0.0.1:<port>" followed by the path.
    std::string URL(const std::string& path) const;

    // GET and POST of the path answer with the route; any other path answers 404.
    void Serve(const std::string& path, Route route);
    // Lets the held-back rest of the path's bodies go.
    void OpenGate(const std::string& path);

    std::vector<Request> GetRequests() const;
    size_t GetRequestCount() const;
    void ClearRequests();

private:
    struct State;
    std::unique_ptr<State> m_State;
    int m_Port = 0;
};
