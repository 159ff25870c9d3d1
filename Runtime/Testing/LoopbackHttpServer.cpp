/*
 * Runs an httplib server on its own threads and answers GET and POST from a table of routes that
 * may change while it runs. One handler records each request, picks the route and either copies
 * the body into the response or streams it piece by piece, pausing at the route's gate. The test's
 * thread and the server's threads share the request list and the route table under one mutex,
 * which is never held while a response waits. The rest makes a short-lived certificate authority
 * and a server certificate with OpenSSL, which must be on disk before the TLS variant starts.
 */
#include "Runtime/Testing/LoopbackHttpServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace
{
// A held-back body waits at most this long, so a test that forgets its gate still ends.
constexpr auto kGateTimeout = std::chrono::seconds(10);
// 1,048,576 bytes; a body of exactly this size is still copied.
constexpr size_t kCopiedBodySize = size_t(1) << 20;

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    // The size check must come first: std::equal with three iterators would read past the end of a
    // shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// A one-way latch: once open it never closes, so later waits return at once.
struct Gate
{
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;

    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a gate opened before the wait began as well as spurious wake-ups.
        // The result is ignored, so after a timeout the body goes on as if the gate had been
        // opened.
        opened.wait_for(lock, kGateTimeout, [this] { return open; });
    }

    void Open()
    {
        {
            // The flag changes under the mutex, so a waiter cannot test it as false and then miss
            // the notification.
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

// A route as installed by one Serve call, with a gate of its own. Responses in progress share
// ownership, so replacing the route in the table does not pull the body from under them.
struct ServedRoute
{
    LoopbackHttpServer::Route route;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

// How many bytes go out next from `offset`: a piece, stopping at the gate, after waiting for the gate
// once past it; 0 at the end.
size_t NextPiece(ServedRoute& served, size_t offset)
{
    const LoopbackHttpServer::Route& route = served.route;
    if (offset >= route.body.size())
    {
        return 0;
    }
    if (offset >= route.gateAt)
    {
        served.gate->Wait();
    }
    // The piece is the smallest of the chunk size, what is left and the distance to the next stop.
    // With a body of 10, chunkSize 4 and gateAt 6 the pieces are 0-4, 4-6 and, after the gate,
    // 6-10. A stop already reached is skipped, as it would give a length of 0, which means the
    // end; a stop of npos is too far off to shorten anything.
    size_t length = std::min(route.chunkSize > 0 ? route.chunkSize : route.body.size(), route.body.size() - offset);
    for (size_t stop : {route.gateAt, route.closeAt})
    {
        if (offset < stop)
        {
            length = std::min(length, stop - offset);
        }
    }
    return length;
}
} // namespace

// Defined here so that users of the header don't need httplib. It lives on the heap at a fixed
// address, which the handler and the listening thread hold as a plain pointer.
struct LoopbackHttpServer::State
{
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    // Set by the listening thread once listen_after_bind has returned, for whatever reason.
    std::atomic<bool> listenEnded = false;
    // Guards requests and routes, which handler threads and the test's thread use at the same
    // time. It is mutable so that const readers can lock it.
    mutable std::mutex mutex;
    std::vector<Request> requests;
    std::map<std::string, std::shared_ptr<ServedRoute>> routes;

    void Handle(const httplib::Request& request, httplib::Response& response);
};

std::string LoopbackHttpServer::Request::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
    {
        if (EqualIgnoringCase(key, name))
        {
            // The first match wins when a header is repeated; HeaderCount tells whether there were
            // several.
            return value;
        }
    }
    return std::string();
}

size_t LoopbackHttpServer::Request::HeaderCount(const std::string& name) const
{
    return static_cast<size_t>(std::count_if(headers.begin(), headers.end(),
                                             [&](const auto& field) { return EqualIgnoringCase(field.first, name); }));
}

void LoopbackHttpServer::State::Handle(const httplib::Request& request, httplib::Response& response)
{
    // Taken out of the table under the lock and used after it. Sleeping or waiting at a gate with
    // the mutex held would block other requests, and also the OpenGate call meant to end the wait.
    std::shared_ptr<ServedRoute> served;
    {
        std::lock_guard<std::mutex> lock(mutex);
        Request recorded{request.method, request.path, request.target, request.body, {}};
        for (const auto& [name, value] : request.headers)
        {
            // httplib adds the peer's address as a header of its own.
            if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
            {
                recorded.headers.emplace_back(name, value);
            }
        }
        // Recorded before the route is looked up or any delay starts, so requests answered 404 or
        // 401 count too, and a test can see a request whose answer is still held back.
        requests.push_back(std::move(recorded));
        // The full target goes first: "/photo?player=a" finds a route set for exactly that query,
        // and only otherwise the one for "/photo".
        auto found = routes.find(request.target);
        if (found == routes.end())
        {
            found = routes.find(request.path);
        }
        if (found != routes.end())
        {
            served = found->second;
        }
    }
    if (!served)
    {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return;
    }
    const Route& route = served->route;
    if (route.delay.count() > 0)
    {
        std::this_thread::sleep_for(route.delay);
    }
    if (!route.basicCredentials.empty())
    {
        // Splits at the first colon, so a password may contain colons: "user:a:b" gives the user
        // "user" and the password "a:b".
        const size_t colon = route.basicCredentials.find(':');
        const auto expected = httplib::make_basic_authentication_header(route.basicCredentials.substr(0, colon),
                                                                        route.basicCredentials.substr(colon + 1));
        // Compares the whole encoded header value. A missing header reads as an empty string and
        // so is refused as well.
        if (request.get_header_value("Authorization") != expected.second)
        {
            response.status = 401;
            response.set_header("WWW-Authenticate", "Basic realm=\"loopback\"");
            response.set_content("credentials needed", "text/plain");
            return;
        }
    }
    response.status = route.status;
    for (const auto& [name, value] : route.headers)
    {
        response.set_header(name, value);
    }
    // Small fixed bodies are copied into the response; large ones are written from the route's copy.
    if (route.chunkSize == 0 && route.gateAt == std::string::npos && route.closeAt == std::string::npos &&
        route.announceLength && route.body.size() <= kCopiedBodySize)
    {
        response.set_content(route.body, route.contentType);
        return;
    }
    if (route.announceLength)
    {
        // The callback owns a reference to the route, because it runs after Handle has returned
        // and the table may hold another route by then.
        response.set_content_provider(route.body.size(), route.contentType,
                                      [served](size_t offset, size_t, httplib::DataSink& sink)
                                      {
                                          if (offset >= served->route.closeAt)
                                          {
                                              // Returning false makes httplib give up the response
                                              // and drop the connection, so the client gets fewer
                                              // bytes than Content-Length announced. NextPiece
                                              // ends a piece exactly at closeAt, so the bytes
                                              // before it have been written.
                                              return false;
                                          }
                                          const size_t length = NextPiece(*served, offset);
                                          return length == 0 || sink.write(served->route.body.data() + offset, length);
                                      });
        return;
    }
    // The position in the body lives behind a shared pointer, so that it lasts from one call to
    // the next and copies of the callback advance the same counter.
    auto sent = std::make_shared<size_t>(0);
    response.set_chunked_content_provider(route.contentType,
                                          [served, sent](size_t, httplib::DataSink& sink)
                                          {
                                              const size_t length = NextPiece(*served, *sent);
                                              if (length == 0)
                                              {
                                                  // Writes the closing chunk. With no length
                                                  // announced, this is how the client learns that the
                                                  // body is complete.
                                                  sink.done();
                                                  return true;
                                              }
                                              const size_t offset = *sent;
                                              *sent += length;
                                              return sink.write(served->route.body.data() + offset, length);
                                          });
}

LoopbackHttpServer::LoopbackHttpServer()
    : m_State(std::make_unique<State>())
{
    m_State->server = std::make_unique<httplib::Server>();
    Start();
}

LoopbackHttpServer::LoopbackHttpServer(const std::string& certificateFile, const std::string& keyFile)
    : m_State(std::make_unique<State>())
    , m_Tls(true)
{
    // The PEM files must exist by now, since the SSLServer constructor loads them.
    m_State->server = std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str());
    Start();
}

void LoopbackHttpServer::Start()
{
    State* state = m_State.get();
    // Stopping waits for idle kept-alive connections to time out; a client's cached connection
    // would otherwise hold a server's end up for the default five seconds.
    state->server->set_keep_alive_timeout(1);
    // Capturing the bare pointer works because the destructor joins the listening thread before
    // m_State is freed.
    auto handler = [state](const httplib::Request& request, httplib::Response& response)
    {
        state->Handle(request, response);
    };
    // One pattern catches every path, so routes can be added or replaced later without touching
    // httplib's own handler table.
    state->server->Get(".*", handler);
    state->server->Post(".*", handler);
    // Binding happens here and not on the new thread, so GetPort and URL have the port as soon as
    // the constructor returns.
    m_Port = state->server->bind_to_any_port("127.0.0.1");
    state->thread = std::thread(
        [state]
        {
            state->server->listen_after_bind();
            state->listenEnded = true;
        });
    // httplib's stop() does nothing until the listening thread has marked the server running, so a
    // server destroyed before that would wait in the join forever. The wait is only the thread's
    // start-up; listenEnded ends it should listening fail at once.
    while (!state->server->is_running() && !state->listenEnded)
    {
        std::this_thread::yield();
    }
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    {
        // Gates open before the stop: a handler still waiting at one would otherwise hold up the
        // join until its timeout.
        std::lock_guard<std::mutex> lock(m_State->mutex);
        for (auto& [path, served] : m_State->routes)
        {
            served->gate->Open();
        }
    }
    m_State->server->stop();
    if (m_State->thread.joinable())
    {
        m_State->thread.join();
    }
}

std::string LoopbackHttpServer::URL(const std::string& path) const
{
    // The path is appended as it stands, so it must bring its own leading slash.
    return (m_Tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_Port) + path;
}

void LoopbackHttpServer::Serve(const std::string& path, Route route)
{
    // A new object each time, never an edit of the old one: responses under way keep their route,
    // and the new route starts with a closed gate even if the path's earlier gate was open.
    auto served = std::make_shared<ServedRoute>();
    served->route = std::move(route);
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->routes[path] = served;
}

void LoopbackHttpServer::OpenGate(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    auto found = m_State->routes.find(path);
    if (found != m_State->routes.end())
    {
        // Opens only the gate of the route now set for this exact path; a path without a route is
        // ignored.
        found->second->gate->Open();
    }
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::GetRequests() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // Returns a copy made under the lock, so the caller can walk it while new requests are still
    // being recorded.
    return m_State->requests;
}

size_t LoopbackHttpServer::GetRequestCount() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->requests.size();
}

void LoopbackHttpServer::ClearRequests()
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->requests.clear();
}

namespace
{
struct KeyDeleter
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

struct CertificateDeleter
{
    void operator()(X509* certificate) const { X509_free(certificate); }
};

using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Certificate = std::unique_ptr<X509, CertificateDeleter>;

// The value is in OpenSSL's configuration syntax, such as "critical,CA:TRUE". The context names
// issuer and subject because "hash" is worked out from the subject's public key and "keyid" from
// the issuer's key identifier, so the public key must be set before this is called.
bool AddExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr)
    {
        return false;
    }
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    // X509_add_ext stores a copy, so the extension is freed here whether or not adding it worked.
    X509_EXTENSION_free(extension);
    return added;
}

// A certificate for the key valid from an hour ago for a day, signed by the issuer (itself when
// the issuer is null).
Certificate MakeCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer, EVP_PKEY* issuerKey,
                            const std::vector<std::pair<int, std::string>>& extensions)
{
    Certificate certificate(X509_new());
    // The version field counts from zero: 2 means X.509 v3, which extensions require.
    if (!certificate || X509_set_version(certificate.get(), 2) != 1 ||
        ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial) != 1)
    {
        return nullptr;
    }
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // The issuer name is copied, so for a self-signed certificate the subject must already have
    // its common name at this point.
    X509_set_issuer_name(certificate.get(), issuer != nullptr ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer != nullptr ? issuer : certificate.get();
    for (const auto& [nid, value] : extensions)
    {
        if (!AddExtension(certificate.get(), signer, nid, value.c_str()))
        {
            return nullptr;
        }
    }
    // Signing comes last because the signature covers the names, dates, key and extensions set
    // above; a later change would invalidate it.
    if (X509_sign(certificate.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256()) == 0)
    {
        return nullptr;
    }
    return certificate;
}

// Writes the certificate if there is one, otherwise the private key, unencrypted since no cipher
// or passphrase is given.
bool WritePem(const std::string& path, X509* certificate, EVP_PKEY* key)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        return false;
    }
    const bool written = certificate != nullptr
                             ? PEM_write_X509(file, certificate) == 1
                             : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // The file is closed first, even after a failed write. The result of fclose counts because
    // buffered data may only reach the disk, and fail, at that point.
    return std::fclose(file) == 0 && written;
}

bool IsIpAddress(const std::string& host)
{
    return !host.empty() && host.find_first_not_of("0123456789.") == std::string::npos;
}
} // namespace

LoopbackTlsFiles MakeLoopbackTlsFiles(const std::string& folder, const std::string& host)
{
    Key authorityKey(EVP_EC_gen("P-256"));
    Key serverKey(EVP_EC_gen("P-256"));
    if (!authorityKey || !serverKey)
    {
        return {};
    }
    // The self-signed root. Its subject key identifier is what "keyid" in the server certificate
    // refers to, so the authority has to be made first.
    Certificate authority = MakeCertificate(authorityKey.get(), "Loopback Test Authority", 1, nullptr, nullptr,
                                            {{NID_basic_constraints, "critical,CA:TRUE"},
                                             {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                             {NID_subject_key_identifier, "hash"}});
    if (!authority)
    {
        return {};
    }
    const std::string alternativeName = (IsIpAddress(host) ? "IP:" : "DNS:") + host;
    Certificate server = MakeCertificate(serverKey.get(), host.c_str(), 2, authority.get(), authorityKey.get(),
                                         {{NID_basic_constraints, "critical,CA:FALSE"},
                                          {NID_subject_alt_name, alternativeName},
                                          {NID_ext_key_usage, "serverAuth"},
                                          {NID_authority_key_identifier, "keyid"}});
    if (!server)
    {
        return {};
    }
    LoopbackTlsFiles files{folder + "/authority.pem", folder + "/server.pem", folder + "/server-key.pem"};
    // The authority's private key is not written; it is freed on return, so nothing more can be
    // signed with it.
    if (!WritePem(files.authorityFile, authority.get(), nullptr) ||
        !WritePem(files.certificateFile, server.get(), nullptr) || !WritePem(files.keyFile, nullptr, serverKey.get()))
    {
        return {};
    }
    return files;
}

// Delegates so that the files are made before the base constructor, which starts the TLS server
// from them, runs.
LoopbackHttpsServer::LoopbackHttpsServer(const std::string& folder, const std::string& host)
    : LoopbackHttpsServer(MakeLoopbackTlsFiles(folder, host))
{
}

LoopbackHttpsServer::LoopbackHttpsServer(const LoopbackTlsFiles& files)
    : LoopbackHttpServer(files.certificateFile, files.keyFile)
    , m_Files(files)
{
}
