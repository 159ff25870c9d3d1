#include "Platform/Http/VorlaWWWConnectionDelegate.h"

#include "Platform/Http/CurlLibrary.h"
#include "Platform/Http/UrlCredentials.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Settings.h"

#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
constexpr const char* kBodyTooLargeText = "The response body is larger than 2 GiB.";
constexpr long kMaxRedirects = 10;
// Fewer, larger reads for big bodies; libcurl's default is 16 KiB.
constexpr long kReceiveBufferSize = 256 * 1024;

CURLM* Multi(void* multi)
{
    return static_cast<CURLM*>(multi);
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
    {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
        {
            return false;
        }
    }
    return true;
}

std::string_view TrimLineEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
    {
        line.remove_suffix(1);
    }
    return line;
}

std::string_view TrimSpaces(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    {
        text.remove_suffix(1);
    }
    return text;
}

// The mapping of the last large body freed, kept whole for the next one: a fresh mapping costs a
// page fault for every page it fills, which on loopback takes longer than receiving the bytes
// (handing the pages back lazily with MADV_FREE is no cure: on a virtual machine, writing them again
// traps nearly as often). At most one mapping of at most kMaxKeptSize stays resident this way.
class SpareReceiveMapping
{
public:
    // A mapping of at least capacity bytes, or nullptr; *taken holds its real size.
    static void* Take(size_t capacity, size_t* taken)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Slot& slot = GetSlot();
        if (slot.data == nullptr || slot.capacity < capacity)
        {
            return nullptr;
        }
        void* data = slot.data;
        *taken = slot.capacity;
        slot = Slot();
        return data;
    }

    // Keeps the mapping when it is larger than the one kept and not too large; unmaps the other.
    static void Give(void* data, size_t capacity)
    {
        void* unmap = data;
        size_t unmapSize = capacity;
        if (capacity <= kMaxKeptSize)
        {
            std::lock_guard<std::mutex> lock(Mutex());
            Slot& slot = GetSlot();
            if (slot.capacity < capacity)
            {
                unmap = slot.data;
                unmapSize = slot.capacity;
                slot = Slot{data, capacity};
            }
        }
        if (unmap != nullptr)
        {
            munmap(unmap, unmapSize);
        }
    }

private:
    static constexpr size_t kMaxKeptSize = size_t(128) << 20;

    struct Slot
    {
        void* data = nullptr;
        size_t capacity = 0;
    };

    // Never destroyed: connections may be freed while the process exits.
    static std::mutex& Mutex()
    {
        static std::mutex* mutex = new std::mutex;
        return *mutex;
    }

    static Slot& GetSlot()
    {
        static Slot* slot = new Slot;
        return *slot;
    }
};

// The received body. Large bodies live in their own mapping with transparent huge pages, grown in
// place with mremap and filled a few MiB ahead at a time (MADV_POPULATE_WRITE), so that filling one
// costs a batch of page faults per step rather than one per page; small ones on the heap.
class ReceiveBuffer
{
public:
    ReceiveBuffer() = default;
    ReceiveBuffer(const ReceiveBuffer&) = delete;
    ReceiveBuffer& operator=(const ReceiveBuffer&) = delete;

    ~ReceiveBuffer() { Free(); }

    const uint8_t* Data() const { return m_Data; }

    size_t Size() const { return m_Size; }

    bool Empty() const { return m_Size == 0; }

    // False when no memory could be had; the buffer is then unchanged.
    bool Reserve(size_t capacity)
    {
        if (capacity <= m_Capacity)
        {
            return true;
        }
        if (capacity < kMappedSize)
        {
            void* memory = std::realloc(m_Data, capacity);
            if (memory == nullptr)
            {
                return false;
            }
            m_Data = static_cast<uint8_t*>(memory);
            m_Capacity = capacity;
            return true;
        }
        capacity = (capacity + kMappedSize - 1) / kMappedSize * kMappedSize;
        void* memory = nullptr;
        if (m_Mapped)
        {
            memory = mremap(m_Data, m_Capacity, capacity, MREMAP_MAYMOVE);
            if (memory == MAP_FAILED)
            {
                return false;
            }
        }
        else
        {
            size_t taken = 0;
            memory = SpareReceiveMapping::Take(capacity, &taken);
            if (memory != nullptr)
            {
                capacity = taken;
            }
            else
            {
                memory = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                if (memory == MAP_FAILED)
                {
                    return false;
                }
            }
            if (m_Size > 0)
            {
                std::memcpy(memory, m_Data, m_Size);
            }
            std::free(m_Data);
        }
        madvise(memory, capacity, MADV_HUGEPAGE);
        m_Data = static_cast<uint8_t*>(memory);
        m_Capacity = capacity;
        m_Populated = std::min(m_Populated, m_Size);
        m_Mapped = true;
        return true;
    }

    bool Append(const void* bytes, size_t length)
    {
        if (length > m_Capacity - m_Size && !Reserve(std::max(m_Size + length, m_Capacity * 2)))
        {
            return false;
        }
        if (m_Mapped && m_Size + length > m_Populated)
        {
            Populate(m_Size + length);
        }
        std::memcpy(m_Data + m_Size, bytes, length);
        m_Size += length;
        return true;
    }

private:
    static constexpr size_t kMappedSize = size_t(2) << 20;
    static constexpr size_t kPopulateStep = size_t(8) << 20;

    // Faults in the pages up to end and a step beyond in one call. Kernels without the advice leave
    // the pages to fault one by one as they are written.
    void Populate(size_t end)
    {
        const size_t until = std::min(m_Capacity, (end + kPopulateStep - 1) / kPopulateStep * kPopulateStep);
#ifdef MADV_POPULATE_WRITE
        const size_t from = m_Populated / kMappedSize * kMappedSize;
        madvise(m_Data + from, until - from, MADV_POPULATE_WRITE);
#endif
        m_Populated = until;
    }

    void Free()
    {
        if (m_Mapped)
        {
            SpareReceiveMapping::Give(m_Data, m_Capacity);
        }
        else
        {
            std::free(m_Data);
        }
        m_Data = nullptr;
    }

    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    size_t m_Populated = 0;
    bool m_Mapped = false;
};
} // namespace

// One request on its easy handle. Its events are recorded while libcurl runs and reported after.
class CurlConnection final : public HttpConnection
{
public:
    CurlConnection(VorlaWWWConnectionDelegate& owner, HttpConnectionClient& client)
        : m_Owner(owner)
        , m_Client(client)
    {
    }

    ~CurlConnection() override
    {
        if (m_Easy != nullptr)
        {
            Curl().easyCleanup(m_Easy);
        }
        Curl().slistFreeAll(m_Headers);
    }

    bool Start(const HttpRequest& request, void* multi, const std::string& authorityFile);

    void Abort() override { Detach(); }

    void RequestAbort() override { m_AbortRequested = true; }

    const char* GetURL() const override { return m_URL.c_str(); }

    void Release() override
    {
        Detach();
        m_Owner.Remove(this);
    }

    const uint8_t* GetReceivedData() const override { return m_Body.Empty() ? nullptr : m_Body.Data(); }

    size_t GetReceivedSize() const override { return m_Body.Size(); }

    // Stops the easy handle; no report follows.
    void Detach()
    {
        if (m_Attached)
        {
            Curl().multiRemoveHandle(Multi(m_Multi), m_Easy);
            m_Attached = false;
        }
        m_Silenced = true;
    }

    void Complete(CURLcode result)
    {
        m_Finished = true;
        m_Result = result;
    }

    static size_t Write(char* data, size_t size, size_t count, void* self);
    static size_t Header(char* data, size_t size, size_t count, void* self);
    static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded);

    VorlaWWWConnectionDelegate& m_Owner;
    HttpConnectionClient& m_Client;
    CURL* m_Easy = nullptr;
    void* m_Multi = nullptr;
    curl_slist* m_Headers = nullptr;
    std::string m_URL;
    std::vector<uint8_t> m_PostBody;
    ReceiveBuffer m_Body;
    char m_ErrorText[CURL_ERROR_SIZE] = {};
    // The response whose header block is being read; each new status line starts over, so a redirect
    // or an interim response leaves the final one.
    int m_Status = 0;
    std::string m_Reason;
    HttpHeaderList m_Fields;
    bool m_ResponseReported = false;
    size_t m_ReportedSize = 0;
    curl_off_t m_Uploaded = 0;
    curl_off_t m_UploadTotal = 0;
    curl_off_t m_ReportedUpload = -1;
    bool m_TooLarge = false;
    bool m_AbortRequested = false;
    bool m_Attached = false;
    bool m_Silenced = false;
    bool m_Finished = false;
    CURLcode m_Result = CURLE_OK;
};

size_t CurlConnection::Write(char* data, size_t size, size_t count, void* self)
{
    auto* connection = static_cast<CurlConnection*>(self);
    const size_t length = size * count;
    if (connection->m_AbortRequested)
    {
        // libcurl ends the transfer on the short write; the client hears nothing more.
        connection->m_Silenced = true;
        return 0;
    }
    if (length > kMaxHttpBodySize - std::min<size_t>(connection->m_Body.Size(), kMaxHttpBodySize))
    {
        connection->m_TooLarge = true;
        return 0;
    }
    if (connection->m_Body.Empty())
    {
        curl_off_t announced = -1;
        if (Curl().easyGetinfo(connection->m_Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
            announced > 0 && static_cast<uint64_t>(announced) <= kMaxHttpBodySize)
        {
            connection->m_Body.Reserve(static_cast<size_t>(announced));
        }
    }
    // Returning less than the length makes libcurl end the transfer with a write error.
    return connection->m_Body.Append(data, length) ? length : 0;
}

size_t CurlConnection::Header(char* data, size_t size, size_t count, void* self)
{
    auto* connection = static_cast<CurlConnection*>(self);
    const size_t length = size * count;
    const std::string_view line = TrimLineEnd(std::string_view(data, length));
    if (StartsWithIgnoringCase(line, "HTTP/"))
    {
        connection->m_Status = 0;
        connection->m_Reason.clear();
        connection->m_Fields.clear();
        const size_t codeAt = line.find(' ');
        if (codeAt != std::string_view::npos)
        {
            std::string_view rest = line.substr(codeAt + 1);
            int status = 0;
            size_t digits = 0;
            while (digits < rest.size() && digits < 3 && std::isdigit(static_cast<unsigned char>(rest[digits])))
            {
                status = status * 10 + (rest[digits] - '0');
                ++digits;
            }
            connection->m_Status = status;
            connection->m_Reason = std::string(TrimSpaces(rest.substr(digits)));
        }
        return length;
    }
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0)
    {
        connection->m_Fields.emplace_back(EngineString(TrimSpaces(line.substr(0, colon))),
                                          EngineString(TrimSpaces(line.substr(colon + 1))));
    }
    return length;
}

int CurlConnection::Progress(void* self, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
{
    auto* connection = static_cast<CurlConnection*>(self);
    connection->m_UploadTotal = uploadTotal;
    connection->m_Uploaded = uploaded;
    // An abort asked for while uploading, or before any body arrives, ends the transfer here.
    if (connection->m_AbortRequested)
    {
        connection->m_Silenced = true;
        return 1;
    }
    return 0;
}

bool CurlConnection::Start(const HttpRequest& request, void* multi, const std::string& authorityFile)
{
    m_Easy = Curl().easyInit();
    if (m_Easy == nullptr)
    {
        return false;
    }
    m_Multi = multi;
    UrlCredentialParts parts;
    std::string refusal;
    if (!ExtractUserPassFromUrl(request.url, parts, &refusal))
    {
        // Refused without a request; the failure is reported on the next pump.
        std::snprintf(m_ErrorText, sizeof(m_ErrorText), "%s", refusal.c_str());
        Complete(CURLE_URL_MALFORMAT);
        return true;
    }
    m_URL = parts.url;
    for (const auto& [name, value] : request.headers)
    {
        // "Name;" is how libcurl sends a header with an empty value.
        const std::string line =
            value.empty() ? std::string(name) + ";" : std::string(name) + ": " + std::string(value);
        m_Headers = Curl().slistAppend(m_Headers, line.c_str());
    }
    // No interim 100-continue round trip before a large POST body.
    m_Headers = Curl().slistAppend(m_Headers, "Expect:");
    Curl().easySetopt(m_Easy, CURLOPT_URL, m_URL.c_str());
    if (parts.HasCredentials())
    {
        if (StartsWithIgnoringCase(parts.scheme, "http") && parts.scheme.size() == 4)
        {
            WarningString(FormatString("The user and password of '%s' cross the network unencrypted: the address "
                                       "is http, not https.",
                                       m_URL.c_str())
                              .c_str());
        }
        // Sent only in answer to the server's challenge, and only to the first one: a second 401 is
        // the final response. libcurl keeps them from any other host a redirect leads to
        // (CURLOPT_UNRESTRICTED_AUTH stays off). libcurl copies the password when it is set, so ours
        // is wiped at once; libcurl's copy goes with the handle.
        Curl().easySetopt(m_Easy, CURLOPT_USERNAME, parts.user.c_str());
        Curl().easySetopt(m_Easy, CURLOPT_PASSWORD, parts.password.c_str());
        Curl().easySetopt(m_Easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    }
    WipeText(parts.password);
    Curl().easySetopt(m_Easy, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().easySetopt(m_Easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easySetopt(m_Easy, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easySetopt(m_Easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    Curl().easySetopt(m_Easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    Curl().easySetopt(m_Easy, CURLOPT_NOSIGNAL, 1L);
    Curl().easySetopt(m_Easy, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easySetopt(m_Easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!authorityFile.empty())
    {
        Curl().easySetopt(m_Easy, CURLOPT_CAINFO, authorityFile.c_str());
    }
    Curl().easySetopt(m_Easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    Curl().easySetopt(m_Easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxHttpBodySize));
    Curl().easySetopt(m_Easy, CURLOPT_HTTPHEADER, m_Headers);
    Curl().easySetopt(m_Easy, CURLOPT_ERRORBUFFER, m_ErrorText);
    Curl().easySetopt(m_Easy, CURLOPT_WRITEFUNCTION, &CurlConnection::Write);
    Curl().easySetopt(m_Easy, CURLOPT_WRITEDATA, this);
    Curl().easySetopt(m_Easy, CURLOPT_HEADERFUNCTION, &CurlConnection::Header);
    Curl().easySetopt(m_Easy, CURLOPT_HEADERDATA, this);
    Curl().easySetopt(m_Easy, CURLOPT_XFERINFOFUNCTION, &CurlConnection::Progress);
    Curl().easySetopt(m_Easy, CURLOPT_XFERINFODATA, this);
    Curl().easySetopt(m_Easy, CURLOPT_NOPROGRESS, 0L);
    Curl().easySetopt(m_Easy, CURLOPT_PRIVATE, this);
    if (request.post)
    {
        m_PostBody.assign(request.body, request.body + request.bodyLength);
        Curl().easySetopt(m_Easy, CURLOPT_POST, 1L);
        Curl().easySetopt(m_Easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_PostBody.size()));
        Curl().easySetopt(m_Easy, CURLOPT_POSTFIELDS, m_PostBody.data());
    }
    else
    {
        Curl().easySetopt(m_Easy, CURLOPT_HTTPGET, 1L);
    }
    if (Curl().multiAddHandle(Multi(multi), m_Easy) != CURLM_OK)
    {
        return false;
    }
    m_Attached = true;
    return true;
}

VorlaWWWConnectionDelegate::VorlaWWWConnectionDelegate() = default;

bool VorlaWWWConnectionDelegate::EnsureMultiHandle()
{
    if (m_Multi == nullptr)
    {
        // The library is loaded (and set up) on the first transfer, not at start-up.
        if (LoadCurlLibrary() == nullptr)
        {
            return false;
        }
        m_Multi = Curl().multiInit();
    }
    return m_Multi != nullptr;
}

VorlaWWWConnectionDelegate::~VorlaWWWConnectionDelegate()
{
    if (GetHttpConnectionProvider() == this)
    {
        SetHttpConnectionProvider(nullptr);
    }
    // Each live transfer is told before its connection goes, so none keeps a freed connection.
    m_ShuttingDown = true;
    const std::vector<CurlConnection*> connections = std::move(m_Connections);
    m_Connections.clear();
    for (CurlConnection* connection : connections)
    {
        connection->Detach();
        connection->m_Client.OnHttpConnectionClosed();
        delete connection;
    }
    m_Released.clear();
    if (m_Multi != nullptr)
    {
        Curl().multiCleanup(Multi(m_Multi));
    }
}

HttpConnection* VorlaWWWConnectionDelegate::Begin(const HttpRequest& request, HttpConnectionClient& client)
{
    if (!EnsureMultiHandle())
    {
        return nullptr;
    }
    auto connection = std::make_unique<CurlConnection>(*this, client);
    if (!connection->Start(request, m_Multi, m_CertificateAuthorityFile))
    {
        return nullptr;
    }
    m_Connections.push_back(connection.get());
    return connection.release();
}

void VorlaWWWConnectionDelegate::Remove(CurlConnection* connection)
{
    if (m_ShuttingDown)
    {
        return; // the shutdown frees it
    }
    m_Connections.erase(std::remove(m_Connections.begin(), m_Connections.end(), connection), m_Connections.end());
    if (m_Pumping)
    {
        // Freed once the reports of this pump are delivered.
        m_Released.emplace_back(connection);
    }
    else
    {
        delete connection;
    }
}

void VorlaWWWConnectionDelegate::Pump(int waitMilliseconds)
{
    if (m_Multi == nullptr || m_Pumping)
    {
        return;
    }
    m_Pumping = true;
    int running = 0;
    Curl().multiPerform(Multi(m_Multi), &running);
    if (waitMilliseconds > 0 && running > 0)
    {
        Curl().multiPoll(Multi(m_Multi), nullptr, 0, waitMilliseconds, nullptr);
        Curl().multiPerform(Multi(m_Multi), &running);
    }
    int queued = 0;
    while (CURLMsg* message = Curl().multiInfoRead(Multi(m_Multi), &queued))
    {
        if (message->msg != CURLMSG_DONE)
        {
            continue;
        }
        void* connection = nullptr;
        Curl().easyGetinfo(message->easy_handle, CURLINFO_PRIVATE, &connection);
        if (connection != nullptr)
        {
            static_cast<CurlConnection*>(connection)->Complete(message->data.result);
        }
    }
    // A report may release or abort any connection, so the list is copied and each is checked.
    const std::vector<CurlConnection*> connections = m_Connections;
    for (CurlConnection* connection : connections)
    {
        if (std::find(m_Connections.begin(), m_Connections.end(), connection) != m_Connections.end())
        {
            DeliverReports(*connection);
        }
    }
    m_Pumping = false;
    m_Released.clear();
}

void VorlaWWWConnectionDelegate::DeliverReports(CurlConnection& connection)
{
    if (connection.m_Silenced)
    {
        return;
    }
    if (connection.m_Uploaded != connection.m_ReportedUpload && connection.m_UploadTotal > 0)
    {
        connection.m_ReportedUpload = connection.m_Uploaded;
        connection.m_Client.OnHttpDataSent(static_cast<uint64_t>(connection.m_Uploaded),
                                           static_cast<uint64_t>(connection.m_UploadTotal));
        if (connection.m_Silenced)
        {
            return;
        }
    }
    const bool succeeded = connection.m_Finished && connection.m_Result == CURLE_OK;
    if (!connection.m_ResponseReported && connection.m_Status != 0 && (!connection.m_Body.Empty() || succeeded))
    {
        connection.m_ResponseReported = true;
        curl_off_t announced = -1;
        if (Curl().easyGetinfo(connection.m_Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK)
        {
            announced = -1;
        }
        connection.m_Client.OnHttpResponse(connection.m_Status, connection.m_Reason.c_str(), connection.m_Fields,
                                           static_cast<int64_t>(announced));
        if (connection.m_Silenced)
        {
            return;
        }
    }
    if (connection.m_Body.Size() > connection.m_ReportedSize)
    {
        connection.m_ReportedSize = connection.m_Body.Size();
        connection.m_Client.OnHttpDataReceived();
        if (connection.m_Silenced)
        {
            return;
        }
    }
    if (!connection.m_Finished)
    {
        return;
    }
    connection.Detach();
    if (succeeded)
    {
        connection.m_Client.OnHttpFinished();
        return;
    }
    if (connection.m_TooLarge || connection.m_Result == CURLE_FILESIZE_EXCEEDED)
    {
        connection.m_Client.OnHttpFailed(kBodyTooLargeText);
        return;
    }
    const char* text =
        connection.m_ErrorText[0] != '\0' ? connection.m_ErrorText : Curl().easyStrerror(connection.m_Result);
    connection.m_Client.OnHttpFailed(text);
}

namespace
{
std::unique_ptr<VorlaWWWConnectionDelegate> g_ConnectionDelegate;
} // namespace

void ApplyHttpConnectionSettings(VorlaWWWConnectionDelegate& delegate)
{
    const EngineString* authorityFile = GetUserDefaults().Find(kCertificateAuthorityFileSettingKey);
    delegate.SetCertificateAuthorityFile(authorityFile != nullptr ? authorityFile->c_str() : nullptr);
}

void InstallVorlaWWWConnectionDelegate()
{
    if (!g_ConnectionDelegate)
    {
        g_ConnectionDelegate = std::make_unique<VorlaWWWConnectionDelegate>();
        ApplyHttpConnectionSettings(*g_ConnectionDelegate);
        SetHttpConnectionProvider(g_ConnectionDelegate.get());
    }
}

void PumpHttpConnections()
{
    if (HttpConnectionProvider* provider = GetHttpConnectionProvider())
    {
        provider->Pump(0);
    }
}
