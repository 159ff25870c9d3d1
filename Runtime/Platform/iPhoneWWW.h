#pragma once

#include "Runtime/Platform/HttpConnection.h"
#include "Runtime/Platform/HttpStatusText.h"
#include "Runtime/Web/WWW.h"

#include <cstdint>
#include <vector>

// The platform transfer: http and https through the installed HTTP connections, file URLs inside
// the data and streaming-assets folders read by the transfer itself. Every report arrives on the
// main thread.
class iPhoneWWW final : public WWW, private HttpConnectionClient
{
public:
    iPhoneWWW(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers, bool cached,
              const Hash128& hash, uint32_t checksum);
    ~iPhoneWWW() override;

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override;
    size_t GetSize() override;
    size_t GetPartialSize() override;
    double GetETA() override;

    void LockPartialData() override {}

    void UnlockPartialData() override {}

    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override;

    // Without user and password.
    const char* GetURL() override;

    const char* GetResponseHeaders() override { return m_ResponseHeaders.c_str(); }

    bool IsDone() const override { return m_Done; }

    void WaitForWebStream() override;

    int GetType() const override { return 1; }

    bool IsDownloadingDone() const override { return m_Done; }

    // The expected length: the announced one, else the stream header's complete size once read;
    // 0 while neither is known.
    uint64_t GetExpectedLength() const;

private:
    void OnHttpResponse(int status, const char* reason, const HttpHeaderList& fields, int64_t expectedLength) override;
    void OnHttpDataReceived() override;
    void OnHttpDataSent(uint64_t sent, uint64_t total) override;
    void OnHttpFinished() override;
    void OnHttpFailed(const char* text) override;
    void OnHttpConnectionClosed() override;

    // Ends the transfer with an error, before or after the request began.
    void Fail(const EngineString& text);
    void ServeFile(const char* url);

    EngineString m_URL;
    EngineString m_ResponseHeaders;
    double m_StartTime = 0.0;
    double m_ETA = 0.0;
    float m_UploadProgress = 0.0F;
    int64_t m_ExpectedLength = -1;
    bool m_ResponseArrived = false;
    bool m_Done = false;
    // An error status ended the transfer; its body is not the resource's.
    bool m_HttpError = false;
    HttpConnection* m_Connection = nullptr;
    // The body of a file URL, or what a connection had received when it was closed under the transfer.
    std::vector<uint8_t> m_FileData;
};
