#pragma once

#include <chrono>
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
        // How long the server thread waits before it answers.
        std::chrono::milliseconds delay{0};
        // "user:password": a request without these Basic credentials is answered 401 with a Basic
        // challenge; empty for none asked.
        std::string basicCredentials;
    };

    LoopbackHttpServer();
    virtual ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int GetPort() const { return m_Port; }

    // "http://127.0.0.1:<port>" (https for the TLS server) followed by the path.
    std::string URL(const std::string& path) const;

    // GET and POST of the path answer with the route; any other path answers 404. A path with a query
    // ("/photo?player=G%3A1") answers only that query, before the route of its bare path.
    void Serve(const std::string& path, Route route);
    // Lets the held-back rest of the path's bodies go.
    void OpenGate(const std::string& path);

    std::vector<Request> GetRequests() const;
    size_t GetRequestCount() const;
    void ClearRequests();

protected:
    // A TLS listener with the certificate and key of these PEM files.
    LoopbackHttpServer(const std::string& certificateFile, const std::string& keyFile);

private:
    void Start();

    struct State;
    std::unique_ptr<State> m_State;
    int m_Port = 0;
    bool m_Tls = false;
};

// The PEM files of a test authority and of a server certificate it signed, made with fresh keys.
struct LoopbackTlsFiles
{
    std::string authorityFile;
    std::string certificateFile;
    std::string keyFile;
};

// Writes the files into the folder; the server certificate names the host (an IP address or a DNS
// name). Empty names when they could not be made.
LoopbackTlsFiles MakeLoopbackTlsFiles(const std::string& folder, const std::string& host);

// The loopback server over TLS, with a certificate for the host (127.0.0.1 unless told otherwise)
// signed by a test authority made at start in the given folder.
class LoopbackHttpsServer final : public LoopbackHttpServer
{
public:
    explicit LoopbackHttpsServer(const std::string& folder, const std::string& host = "127.0.0.1");

    // The PEM file of the authority the server's certificate is signed by.
    const std::string& GetAuthorityFile() const { return m_Files.authorityFile; }

private:
    LoopbackHttpsServer(const LoopbackTlsFiles& files);

    LoopbackTlsFiles m_Files;
};
