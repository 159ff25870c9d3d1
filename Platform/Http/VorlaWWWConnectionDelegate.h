#pragma once

#include "Runtime/Platform/HttpConnection.h"

#include <memory>
#include <string>
#include <vector>

class CurlConnection;

// The platform's HTTP connections over libcurl's multi interface: one easy handle per request, all
// moved on by Pump on the main thread, which turns their events into the transfers' reports. Only
// http and https are spoken, redirects are followed only to them, loopback addresses never go
// through a proxy, and https verifies the peer and its host name against the system's authorities
// (or the configured one). Its destruction detaches every live transfer (OnHttpConnectionClosed)
// and uninstalls it when installed.
class VorlaWWWConnectionDelegate final : public HttpConnectionProvider
{
public:
    VorlaWWWConnectionDelegate();
    ~VorlaWWWConnectionDelegate();
    VorlaWWWConnectionDelegate(const VorlaWWWConnectionDelegate&) = delete;
    VorlaWWWConnectionDelegate& operator=(const VorlaWWWConnectionDelegate&) = delete;

    HttpConnection* Begin(const HttpRequest& request, HttpConnectionClient& client) override;
    void Pump(int waitMilliseconds) override;

    // A PEM file of the authorities https trusts in place of the system's; empty for the system's.
    void SetCertificateAuthorityFile(const char* path) { m_CertificateAuthorityFile = path != nullptr ? path : ""; }

    const std::string& GetCertificateAuthorityFile() const { return m_CertificateAuthorityFile; }

    int GetConnectionCount() const { return static_cast<int>(m_Connections.size()); }

private:
    friend class CurlConnection;

    // libcurl is set up with the first transfer, not with the delegate: its global set-up (the TLS
    // back end's included) is a few milliseconds of start-up that a game without transfers never
    // needs. False when the multi handle cannot be made.
    bool EnsureMultiHandle();
    void Remove(CurlConnection* connection);
    void DeliverReports(CurlConnection& connection);

    void* m_Multi = nullptr;
    std::vector<CurlConnection*> m_Connections;
    // Released during a pump, freed when its reports have been delivered.
    std::vector<std::unique_ptr<CurlConnection>> m_Released;
    bool m_Pumping = false;
    bool m_ShuttingDown = false;
    std::string m_CertificateAuthorityFile;
};

// The user-defaults key of a PEM file of authorities trusted in place of the system's, for checks
// that reach a loopback TLS listener with a test authority; absent in a shipped game.
inline constexpr const char* kCertificateAuthorityFileSettingKey = "VorlaPlatform.CertificateAuthorityFile";

// Hands the delegate the settings it takes from the user defaults.
void ApplyHttpConnectionSettings(VorlaWWWConnectionDelegate& delegate);

// Makes the process's one delegate (with the settings applied) and installs it as the HTTP connections (the shell does
// this at start-up); a second call does nothing.
void InstallVorlaWWWConnectionDelegate();
// Once per frame on the main thread, before the player loop: moves every connection on and
// delivers their reports. Nothing when no delegate is installed.
void PumpHttpConnections();
