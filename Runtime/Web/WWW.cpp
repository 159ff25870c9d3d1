/*
 * Runs the platform-independent half of a transfer: it recognises a streamed container in the
 * arriving bytes, hands those bytes to a WebStream, and lets coroutines wait for the end. The
 * platform class calls FeedWebStream as data comes in; once a stream exists, completion and cache
 * state are answered from it instead of the request. A wait is a delayed call that polls
 * IsDoneForScripts and holds a reference to the transfer until its record is freed. CreateWWW
 * builds transfers through the installed factory, so that must be set first.
 */
#include "Runtime/Web/WWW.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Utilities/TimeSinceStartup.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Web/WebStream.h"
#include "Runtime/Web/WebStreamHeader.h"

#include <algorithm>
#include <cstring>

namespace
{
PlatformWWWFactory g_PlatformWWWFactory = nullptr;

// Both passes of a frame, never in the frame it was scheduled in: once per frame.
constexpr int32_t kDoneCheckMode = kRunDynamicFrameRate | kWaitForNextFrame;

// One CallWhenDone wait: the delayed call's user data.
struct WWWDoneCall
{
    WWW* www;
    CoroutineWebRequest::DoneCallback callback;
    void* userData;
    CoroutineWebRequest::Cleanup cleanup;
};

void CheckWWWDone(Object* behaviour, void* userData);

int IsDoneCall(void* userData, void* wanted)
{
    // Compares addresses without reading the wanted record, so the test still works if the
    // callback has already cancelled its own wait.
    return userData == wanted ? 1 : 0;
}

// Identifies a wait by what the caller of CancelCallWhenDone knows, since the record's address is
// never handed out. The transfer is part of the key because the same user data may wait on two
// transfers.
struct DoneCallKey
{
    const WWW* www;
    const void* userData;
};

int CarriesDoneCallKey(void* userData, void* wanted)
{
    const auto* call = static_cast<const WWWDoneCall*>(userData);
    const auto* key = static_cast<const DoneCallKey*>(wanted);
    return call->www == key->www && call->userData == key->userData ? 1 : 0;
}

InstanceID InstanceIDOf(const Object* behaviour)
{
    return behaviour != nullptr ? behaviour->GetInstanceID() : 0;
}

void CheckWWWDone(Object* behaviour, void* userData)
{
    auto* call = static_cast<WWWDoneCall*>(userData);
    if (!call->www->IsDoneForScripts())
    {
        // The call stays scheduled, so the next frame's run tests again.
        return;
    }
    call->callback(behaviour, call->userData);
    // Only this record: the callback may have started another wait with the same user data.
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
    {
        manager->Cancel(InstanceIDOf(behaviour), &CheckWWWDone, &IsDoneCall, call);
    }
}

void FreeWWWDoneCall(void* userData)
{
    auto* call = static_cast<WWWDoneCall*>(userData);
    // Gives back the reference taken in CallWhenDone. This can delete the transfer, so call->www
    // must not be used afterwards.
    call->www->Release();
    if (call->cleanup != nullptr)
    {
        call->cleanup(call->userData);
    }
    delete call;
}
} // namespace

WWW::WWW(bool cached, const Hash128& hash, uint32_t checksum)
    : m_Cached(cached)
    , m_Hash(hash)
    , m_ExpectedChecksum(checksum)
{
}

WWW::~WWW()
{
    if (m_WebStream != nullptr)
    {
        m_WebStream->Release();
        m_WebStream = nullptr;
    }
}

void WWW::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_relaxed);
}

void WWW::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means the last reference is gone.
    // The acquire-release order makes writes by threads that released earlier visible before the
    // delete.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        delete this;
    }
}

const char* WWW::GetError()
{
    // A stream's error is copied once, with the URL, and then kept. A platform error already
    // stored here means the stream is not asked.
    if (m_Error.empty())
    {
        WebStream* stream = GetWebStream();
        if (stream != nullptr && stream->HasError())
        {
            m_Error = stream->GetError();
            m_Error += " URL: ";
            m_Error += GetURL();
        }
    }
    return m_Error.empty() ? nullptr : m_Error.c_str();
}

bool WWW::IsCached() const
{
    if (const WebStream* stream = GetWebStream())
    {
        return !stream->GetCacheURL().empty();
    }
    // Until a stream exists, the answer is what the creator of the transfer asked for.
    return m_Cached;
}

void WWW::SetThreadPriority(int priority)
{
    // Kept even without a stream, because FeedWebStream applies it to the one it creates later.
    m_ThreadPriority = priority;
    if (WebStream* stream = GetWebStream())
    {
        stream->SetThreadPriority(priority);
    }
}

bool WWW::IsDoneForScripts() const
{
    if (const WebStream* stream = GetWebStream())
    {
        // The request may have ended while the stream is still unpacking, so the stream decides.
        return stream->IsDone();
    }
    return IsDownloadingDone();
}

void WWW::FeedWebStream(bool finished)
{
    // The header is parsed again from the first byte on each call, until it is recognised or
    // refused or the download ends.
    if (!m_HeaderHandled)
    {
        LockPartialData();
        const uint8_t* data = GetPartialData();
        const size_t size = GetPartialSize();
        WebStreamHeader header;
        const int result = data != nullptr ? ParseWebStreamHeader(header, data, data + size)
                                           : static_cast<int>(kWebStreamHeaderNeedsMoreData);
        UnlockPartialData();
        if (result == kWebStreamHeaderInvalid)
        {
            // Not a container: no stream is created and the bytes remain plain data.
            m_HeaderHandled = true;
        }
        else if (result == kWebStreamHeaderParsed)
        {
            m_WebStream =
                WebStream::Create(m_Cached ? GetURL() : "", m_Cached ? m_Hash : Hash128(), m_ExpectedChecksum);
            m_WebStream->SetThreadPriority(m_ThreadPriority);
            // The destructor releases this reference.
            m_WebStream->Retain();
            m_HeaderHandled = true;
        }
        else if (finished)
        {
            // Too short to classify: a download that ends here is plain bytes.
            m_HeaderHandled = true;
        }
    }
    if (m_WebStream != nullptr)
    {
        LockPartialData();
        const uint8_t* data = GetPartialData();
        const size_t size = GetPartialSize();
        // With 100 bytes fed and 250 received, this passes 150 bytes from offset 100. The first
        // feed starts at 0, so the stream receives the header too. The minimum keeps size - from
        // from wrapping if the size is ever below the count. Feed is called even without new
        // bytes, which is how the stream learns of the end.
        const size_t from = std::min(m_BytesFed, size);
        m_WebStream->Feed(data != nullptr ? data + from : nullptr, size - from, finished);
        m_BytesFed = size;
        UnlockPartialData();
    }
}

void WWW::CallWhenDone(DoneCallback callback, Object* behaviour, void* userData, Cleanup cleanup)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
    {
        // Without a manager the callback never runs, but the user data is still cleaned up, so the
        // caller must not free it as well.
        if (cleanup != nullptr)
        {
            cleanup(userData);
        }
        return;
    }
    // Keeps the transfer alive while the wait is scheduled, even if its other holders release it.
    Retain();
    manager->Schedule(&CheckWWWDone, InstanceIDOf(behaviour), new WWWDoneCall{this, callback, userData, cleanup},
                      &FreeWWWDoneCall, kDoneCheckMode, 0.0F, -1.0F);
}

void WWW::CancelCallWhenDone(Object* behaviour, void* userData)
{
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
    {
        DoneCallKey key{this, userData};
        manager->Cancel(InstanceIDOf(behaviour), &CheckWWWDone, &CarriesDoneCallKey, &key);
    }
}

void SetPlatformWWWFactory(PlatformWWWFactory factory)
{
    g_PlatformWWWFactory = factory;
}

PlatformWWWFactory GetPlatformWWWFactory()
{
    return g_PlatformWWWFactory;
}

WWW* CreateWWW(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers, bool cached,
               const Hash128& hash, uint32_t checksum)
{
    // A null URL is turned away as well, before strlen reads it.
    if (g_PlatformWWWFactory == nullptr || url == nullptr)
    {
        return nullptr;
    }
    WWWHeaders copied = headers;
    // The prefix matches https too; URLs of other schemes keep the caller's headers unchanged.
    if (std::strlen(url) >= 4 && std::strncmp(url, "http", 4) == 0)
    {
        copied[kWWWVersionHeader] = kEngineVersion;
    }
    return g_PlatformWWWFactory(url, postData, postLength, copied, cached, hash, checksum);
}

double EstimateRemainingTime(double downloaded, double expected, double startTime)
{
    const double remaining = std::max(expected - downloaded, 0.0);
    // The floor of 0.1 seconds avoids a division by zero right after the start. With 50 of 200
    // bytes after 5 seconds, the rate is 10 and the result 15 seconds.
    const double elapsed = std::max(GetTimeSinceStartup() - startTime, 0.1);
    const double rate = downloaded / elapsed;
    return remaining / rate;
}
