/*
 * Carries out one WWW request, either over an HTTP connection from the installed provider or by
 * reading a local file whole. The constructor validates the request and starts it; a file request
 * is already finished when it returns. For HTTP, the connection calls the OnHttp methods, which
 * record the response, feed the web stream and mark the end. m_Done separates a running transfer
 * from an ended one, and most late callbacks and cancels stop at it. Body bytes are read from the
 * connection while there is one and from m_FileData otherwise.
 */
#include "Runtime/Platform/iPhoneWWW.h"

#include "Runtime/Core/Files/ApplicationFolders.h"
#include "Runtime/Core/Utilities/TimeSinceStartup.h"
#include "Runtime/Web/WebStream.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
constexpr const char* kBadHeaderError =
    "Request header names may not be empty or hold ':', and names and values may not hold CR, LF or NUL.";
constexpr const char* kUnsupportedSchemeError = "Unsupported URL scheme: only http, https and file URLs are served.";
constexpr const char* kFileOutsideFoldersError =
    "A file URL must name a file inside the data or streaming assets folder.";
constexpr const char* kFileUnreadableError = "The file of the file URL could not be read.";
constexpr const char* kBodyTooLargeError = "The response body is larger than 2 GiB.";
constexpr const char* kNoConnectionsError = "No HTTP connections are installed.";
constexpr const char* kCancelledError = "The transfer was cancelled.";
constexpr const char* kConnectionClosedError = "The connection was closed.";
// The waits of a blocking wait for the request.
constexpr int kBlockingPumpMilliseconds = 10;

bool HoldsLineBreakOrNul(const EngineString& text)
{
    // The explicit length 3 keeps the NUL in the search set; as a plain C string the set would end
    // before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != EngineString::npos;
}

bool IsValidHeader(const EngineString& name, const EngineString& value)
{
    // A line break in a name or value would start a new header line, and a colon would end the
    // name early.
    return !name.empty() && name.find(':') == EngineString::npos && !HoldsLineBreakOrNul(name) &&
           !HoldsLineBreakOrNul(value);
}

// The scheme before "://", lower-cased; empty when the URL has none.
EngineString SchemeOf(const char* url)
{
    const char* end = std::strstr(url, "://");
    EngineString scheme;
    if (end == nullptr)
    {
        return scheme;
    }
    for (const char* at = url; at != end; ++at)
    {
        scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*at))));
    }
    return scheme;
}

// Gives -1 for anything that is not a hex digit, the terminating NUL included, which lets
// PathOfFileURL detect an escape cut off by the end of the text.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

// The absolute path of a file URL ("file:///path" or "file://localhost/path"), percent-decoded;
// false for another host, a query or a bad or NUL escape.
bool PathOfFileURL(const char* url, EngineString& path)
{
    // Needs a URL whose scheme is already known to be "file", in any letter case, since the prefix
    // is skipped by length alone.
    const char* rest = url + std::strlen("file://");
    if (std::strncmp(rest, "localhost/", 10) == 0)
    {
        rest += 9;
    }
    if (*rest != '/')
    {
        return false;
    }
    EngineString decoded;
    for (const char* at = rest; *at != '\0'; ++at)
    {
        if (*at == '?' || *at == '#')
        {
            return false;
        }
        if (*at != '%')
        {
            decoded.push_back(*at);
            continue;
        }
        const int high = HexDigit(at[1]);
        // The second digit is read only when the first is valid, so "%" at the very end never
        // reads past the NUL.
        const int low = high >= 0 ? HexDigit(at[2]) : -1;
        if (low < 0 || (high == 0 && low == 0))
        {
            return false;
        }
        // "%41" gives 4 * 16 + 1 = 65, the letter A. The loop's own step then passes the last
        // digit.
        decoded.push_back(static_cast<char>(high * 16 + low));
        at += 2;
    }
    path = decoded;
    return true;
}

// The resolved path, or empty when it does not exist.
EngineString RealPath(const char* path)
{
    // With a null buffer realpath allocates the result with malloc, so it is released with free.
    // Symbolic links and ".." are resolved on the way.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path, nullptr), &std::free);
    return resolved ? EngineString(resolved.get()) : EngineString();
}

bool IsInsideFolder(const EngineString& path, const FileString& folder)
{
    if (folder.empty())
    {
        return false;
    }
    const EngineString root = RealPath(folder.c_str());
    // The slash test stops a sibling with the same prefix: with root "/app/data", "/app/data/x" is
    // inside but "/app/database/x" is not. The folder itself does not count as inside.
    return !root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

// The URL without the user and password of its authority.
EngineString WithoutUserInfo(const EngineString& url)
{
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == EngineString::npos)
    {
        return url;
    }
    const size_t authority = schemeEnd + 3;
    const size_t authorityEnd = std::min(url.find_first_of("/?#", authority), url.size());
    const size_t at = url.rfind('@', authorityEnd);
    if (at == EngineString::npos || at < authority)
    {
        return url;
    }
    return url.substr(0, authority) + url.substr(at + 1);
}

WWW* CreateiPhoneWWW(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers, bool cached,
                     const Hash128& hash, uint32_t checksum)
{
    return new iPhoneWWW(url, postData, postLength, headers, cached, hash, checksum);
}

// Registers the factory during static initialization; the comma expression only provides a value
// to initialize with.
const bool s_PlatformWWWInstalled = (SetPlatformWWWFactory(&CreateiPhoneWWW), true);
} // namespace

// Never reports failure to the caller directly: a bad request still yields an object, already done
// and holding an error. `url` must not be null. Headers are checked before the scheme, so a bad
// header fails a file request too.
iPhoneWWW::iPhoneWWW(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers, bool cached,
                     const Hash128& hash, uint32_t checksum)
    : WWW(cached, hash, checksum)
    , m_URL(WithoutUserInfo(url))
    , m_StartTime(GetTimeSinceStartup())
{
    // The connection takes the credentials out of the URL it is given and keeps them to itself.
    HttpRequest request;
    request.url = url;
    for (const auto& [name, value] : headers)
    {
        if (!IsValidHeader(name, value))
        {
            Fail(kBadHeaderError);
            return;
        }
        request.headers.emplace_back(name, value);
    }
    const EngineString scheme = SchemeOf(url);
    if (scheme == "file")
    {
        ServeFile(url);
        return;
    }
    if (scheme != "http" && scheme != "https")
    {
        Fail(kUnsupportedSchemeError);
        return;
    }
    HttpConnectionProvider* provider = GetHttpConnectionProvider();
    if (provider == nullptr)
    {
        Fail(kNoConnectionsError);
        return;
    }
    // An empty body is not sent as a post, even with a non-null pointer. The request carries the
    // caller's pointer; no copy is made here.
    if (postData != nullptr && postLength > 0)
    {
        request.post = true;
        request.body = postData;
        request.bodyLength = static_cast<size_t>(postLength);
    }
    m_Connection = provider->Begin(request, *this);
    if (m_Connection == nullptr)
    {
        Fail(kNoConnectionsError);
    }
}

iPhoneWWW::~iPhoneWWW()
{
    // A connection that has closed itself was already set to null by OnHttpConnectionClosed, so it
    // is not released here.
    if (m_Connection != nullptr)
    {
        m_Connection->Release();
        m_Connection = nullptr;
    }
}

void iPhoneWWW::ServeFile(const char* url)
{
    EngineString path;
    if (!PathOfFileURL(url, path))
    {
        Fail(kFileOutsideFoldersError);
        return;
    }
    // Containment is tested on the resolved path, so a link or ".." that leads out of both folders
    // is refused. A missing file gets the same error.
    const EngineString resolved = RealPath(path.c_str());
    if (resolved.empty() ||
        !(IsInsideFolder(resolved, GetAppDataPath()) || IsInsideFolder(resolved, GetStreamingAssetsPath())))
    {
        Fail(kFileOutsideFoldersError);
        return;
    }
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(resolved.c_str(), "rb"), &std::fclose);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
    {
        Fail(kFileUnreadableError);
        return;
    }
    const long size = std::ftell(file.get());
    // ftell gives -1 on failure, which must be ruled out before the cast to an unsigned type.
    if (size < 0 || static_cast<uint64_t>(size) > kMaxHttpBodySize)
    {
        Fail(size < 0 ? kFileUnreadableError : kBodyTooLargeError);
        return;
    }
    std::rewind(file.get());
    m_FileData.resize(static_cast<size_t>(size));
    if (size > 0 && std::fread(m_FileData.data(), 1, m_FileData.size(), file.get()) != m_FileData.size())
    {
        // Emptied so that a short read leaves no partial body for the getters.
        m_FileData.clear();
        Fail(kFileUnreadableError);
        return;
    }
    // The length and both flags are set before the stream is fed, so the state is final by then.
    // An empty file also succeeds, with null data and size 0.
    m_ExpectedLength = size;
    m_ResponseArrived = true;
    m_Done = true;
    FeedWebStream(true);
}

const uint8_t* iPhoneWWW::GetData()
{
    return GetPartialData();
}

const char* iPhoneWWW::GetURL()
{
    // The pointer belongs to the connection while there is one, and to this object after it
    // closes.
    return m_Connection != nullptr ? m_Connection->GetURL() : m_URL.c_str();
}

const uint8_t* iPhoneWWW::GetPartialData()
{
    // A response outside 200 to 299 hides its body here and in GetPartialSize, so data and size
    // agree.
    if (m_HttpError)
    {
        return nullptr;
    }
    if (m_Connection != nullptr)
    {
        return m_Connection->GetReceivedData();
    }
    return m_FileData.empty() ? nullptr : m_FileData.data();
}

size_t iPhoneWWW::GetSize()
{
    return GetPartialSize();
}

size_t iPhoneWWW::GetPartialSize()
{
    if (m_HttpError)
    {
        return 0;
    }
    return m_Connection != nullptr ? m_Connection->GetReceivedSize() : m_FileData.size();
}

double iPhoneWWW::GetETA()
{
    return m_Done ? 0.0 : m_ETA;
}

void iPhoneWWW::Cancel()
{
    // Once the request has ended, cancelling changes nothing and the earlier result or error
    // stays.
    if (!m_Done)
    {
        Fail(kCancelledError);
    }
}

float iPhoneWWW::GetProgress()
{
    // Done means 1 even after a failure; the error tells the two apart.
    if (m_Done)
    {
        return 1.0F;
    }
    // 512 bytes of 2048 give 0.25. With an unknown length the progress stays 0 until the end.
    const uint64_t expected = GetExpectedLength();
    if (expected == 0)
    {
        return 0.0F;
    }
    // Not clamped: a body decoded on the way in may pass its announced length.
    return static_cast<float>(static_cast<double>(GetPartialSize()) / static_cast<double>(expected));
}

float iPhoneWWW::GetUploadProgress()
{
    // A response counts as a complete upload, even when no sent bytes were reported.
    return m_ResponseArrived ? 1.0F : m_UploadProgress;
}

uint64_t iPhoneWWW::GetExpectedLength() const
{
    // A negative length means none was announced. The fallback is the size in the web stream's
    // header, once that is parsed, and otherwise 0 for unknown.
    if (m_ExpectedLength >= 0)
    {
        return static_cast<uint64_t>(m_ExpectedLength);
    }
    const WebStream* stream = GetWebStream();
    return stream != nullptr && stream->GetHeader().parsed ? stream->GetHeader().completeFileSize : 0;
}

void iPhoneWWW::WaitForWebStream()
{
    HttpConnectionProvider* provider = GetHttpConnectionProvider();
    while (!m_Done && provider != nullptr)
    {
        // Blocks the caller in steps of up to 10 ms until a callback sets m_Done. Without a
        // provider the loop is skipped, and an unfinished request stays unfinished.
        provider->Pump(kBlockingPumpMilliseconds);
    }
    if (WebStream* stream = GetWebStream())
    {
        stream->WaitAndUpdate();
    }
}

// The common end for errors found on this side. The connection is aborted but kept, so its URL and
// received bytes stay readable until it closes or the destructor releases it. The error is set
// before the stream gets its last feed.
void iPhoneWWW::Fail(const EngineString& text)
{
    if (m_Connection != nullptr)
    {
        m_Connection->Abort();
    }
    SetError(text);
    m_Done = true;
    FeedWebStream(true);
}

void iPhoneWWW::OnHttpResponse(int status, const char* reason, const HttpHeaderList& fields, int64_t expectedLength)
{
    const char* shownReason = reason != nullptr && *reason != '\0' ? reason : GetHttpStatusReason(status);
    char statusLine[64];
    // Only the number goes through the fixed buffer, which any int fits. The reason is appended
    // afterwards, so its length is not limited. The first line reads like "Status: HTTP/1.1 404
    // Not Found".
    std::snprintf(statusLine, sizeof(statusLine), "Status: HTTP/1.1 %d ", status);
    EngineString text = statusLine;
    text += shownReason;
    text += "\n";
    for (const auto& [name, value] : fields)
    {
        text += name;
        text += ": ";
        text += value;
        text += "\n";
    }
    // Stored before the status is judged, so the headers of a failed response can still be read.
    m_ResponseHeaders = text;
    m_ResponseArrived = true;
    m_ExpectedLength = expectedLength;
    if (status < 200 || status > 299)
    {
        // The error's body is not the resource: none of it is kept or fed.
        m_HttpError = true;
        Fail(FormatHttpStatusError(status, shownReason));
        return;
    }
    // Stops an oversized body before it is received. A negative, unknown length passes here and is
    // caught in OnHttpDataReceived as the bytes add up.
    if (expectedLength > 0 && static_cast<uint64_t>(expectedLength) > kMaxHttpBodySize)
    {
        Fail(kBodyTooLargeError);
    }
}

void iPhoneWWW::OnHttpDataReceived()
{
    if (m_Done)
    {
        return;
    }
    const size_t size = GetPartialSize();
    // Counts what really arrived, because the announced length may be absent or smaller than the
    // decoded body.
    if (size > kMaxHttpBodySize)
    {
        Fail(kBodyTooLargeError);
        return;
    }
    m_ETA = EstimateRemainingTime(static_cast<double>(size), static_cast<double>(GetExpectedLength()), m_StartTime);
    FeedWebStream(false);
}

void iPhoneWWW::OnHttpDataSent(uint64_t sent, uint64_t total)
{
    // A total of 0 would divide by zero, so it reports no progress.
    m_UploadProgress = total > 0 ? static_cast<float>(static_cast<double>(sent) / static_cast<double>(total)) : 0.0F;
}

void iPhoneWWW::OnHttpFinished()
{
    // After a failure or cancel the end was already handled, and the stream must not get a second
    // final feed.
    if (m_Done)
    {
        return;
    }
    m_Done = true;
    FeedWebStream(true);
}

void iPhoneWWW::OnHttpFailed(const char* text)
{
    // The first error wins: a connection failing after Fail aborted it does not replace the text.
    if (m_Done)
    {
        return;
    }
    SetError(text != nullptr && *text != '\0' ? EngineString(text) : EngineString("The connection failed."));
    m_Done = true;
    FeedWebStream(true);
}

void iPhoneWWW::OnHttpConnectionClosed()
{
    // The connection goes with the call: its URL and body are copied out first.
    if (m_Connection == nullptr)
    {
        return;
    }
    m_URL = m_Connection->GetURL();
    // An HTTP error's body stays hidden, so it is not copied. Null data gives an empty range and
    // leaves m_FileData empty.
    if (!m_HttpError)
    {
        const uint8_t* data = m_Connection->GetReceivedData();
        m_FileData.assign(data, data + (data != nullptr ? m_Connection->GetReceivedSize() : 0));
    }
    // Cleared only after the copies, since from here the getters use m_URL and m_FileData and the
    // destructor has nothing to release.
    m_Connection = nullptr;
    // Closing after the end is normal and keeps the result. Closing earlier is an error, though
    // the bytes received so far remain readable.
    if (m_Done)
    {
        return;
    }
    SetError(kConnectionClosedError);
    m_Done = true;
    FeedWebStream(true);
}
