#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Scripting/CoroutineWaits.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>

class AudioClip;
class WebStream;

// Request headers by name. Names compare case-sensitively, as callers give them.
using WWWHeaders = std::map<EngineString, EngineString>;

// The header every HTTP request of the engine carries, with the engine's version.
inline constexpr const char* kWWWVersionHeader = "X-Vorla-Version";

// One HTTP transfer: a GET or POST whose bytes, response headers, progress and error script code
// reads, which coroutines can wait for, and whose download is unpacked on the fly when it is a
// streamed container. The platform class performs the request. Reference-counted (atomically: other
// engine parts hold references too); every other operation runs on the main thread.
class WWW : public CoroutineWebRequest
{
public:
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    // The received bytes, read in place; valid until the next pump of the connections.
    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() = 0;
    // Seconds left, estimated.
    virtual double GetETA() = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    // The fraction received, from nothing (0) to all (1).
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // The error text, or null when there is none (yet). A container's error carries the URL.
    virtual const char* GetError();
    virtual const char* GetURL() = 0;
    virtual const char* GetResponseHeaders() = 0;
    // The request has ended, successfully or not.
    virtual bool IsDone() const = 0;
    // Waits for the web stream's thread and updates the stream, when there is one.
    virtual void WaitForWebStream() = 0;
    // The kind of request; a plain transfer answers 1.
    virtual int GetType() const = 0;

    virtual WebStream* GetWebStream() const { return m_WebStream; }

    virtual bool IsCached() const;
    virtual void SetThreadPriority(int priority);
    ~WWW() override;
    virtual bool IsDownloadingDone() const = 0;

    void Retain() override;
    void Release() override;

    // Called by the platform class whenever bytes have arrived (finished false) and once when the
    // request has ended (finished true): classifies the download and feeds its web stream.
    void FeedWebStream(bool finished);

    // A container follows its stream; any other download the request.
    bool IsDoneForScripts() const override;

    void CallWhenDone(DoneCallback callback, Object* behaviour, void* userData, Cleanup cleanup) override;
    void CancelCallWhenDone(Object* behaviour, void* userData) override;

    int GetThreadPriority() const { return m_ThreadPriority; }

    // The audio clip that plays this download, or null; the clip sets and clears it.
    AudioClip* GetAudioClip() const { return m_AudioClip; }

    void SetAudioClip(AudioClip* clip) { m_AudioClip = clip; }

protected:
    WWW(bool cached, const Hash128& hash, uint32_t checksum);

    // A platform failure; it takes precedence over a stream's error.
    void SetError(const EngineString& text) { m_Error = text; }

    bool HasError() const { return !m_Error.empty(); }

private:
    WebStream* m_WebStream = nullptr;
    bool m_HeaderHandled = false;
    size_t m_BytesFed = 0;
    bool m_Cached = false;
    Hash128 m_Hash;
    uint32_t m_ExpectedChecksum = 0;
    int m_ThreadPriority = 2;
    EngineString m_Error;
    std::atomic<int32_t> m_RefCount{1};
    AudioClip* m_AudioClip = nullptr;
};

// The platform transfer's constructor, installed by the platform layer.
using PlatformWWWFactory = WWW* (*)(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers,
                                    bool cached, const Hash128& hash, uint32_t checksum);
void SetPlatformWWWFactory(PlatformWWWFactory factory);
PlatformWWWFactory GetPlatformWWWFactory();

// A new transfer with one reference; null only when no platform layer is installed. postData may be
// null, postLength is -1 without post data; a length above 0 makes a POST. An http or https URL
// gets the engine's version header, replacing the caller's value.
WWW* CreateWWW(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers, bool cached,
               const Hash128& hash, uint32_t checksum);

// Seconds left at the rate so far; infinite while nothing has arrived.
double EstimateRemainingTime(double downloaded, double expected, double startTime);
