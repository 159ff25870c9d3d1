#pragma once

// A connection test against a tester service, on a peer of its own: either which kind of NAT this
// machine sits behind, or whether the tester can reach the game peer's listening port. Polled every
// frame by the network manager; -1 until the test ends, -2 when it failed.
#include "Runtime/Network/Kit/VorlaNet.h"

#include <cstdint>
#include <memory>

class NetworkManager;

namespace VorlaNet
{
class NatPunchClient;
class NatTypeClient;
} // namespace VorlaNet

class ConnectionTester
{
public:
    enum Kind : int32_t
    {
        kNotRunning = 0,
        kNatTypeTest = 1,
        // Any other positive kind.
        kPublicAddressTest = 2,
    };

    // Seconds after which a test that got no answer fails.
    static constexpr double kTimeoutSeconds = 61.0;

    ConnectionTester(NetworkManager& manager, const VorlaNet::PeerAddress& tester);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    // Starts a test of the kind unless one is running: connects to the tester (the test is asked for
    // once connected), or asks at once when still connected. False (reported) when the peer could
    // not start or the attempt was refused.
    bool Start(int32_t kind);
    int32_t Poll();
    void RequestTest();
    // The tester reached the game peer (its new incoming connection there).
    void ReachedByTester();

    int32_t GetStatus() const { return m_Status; }

    bool IsRunning() const { return m_Running != kNotRunning; }

    VorlaNet::NetPeer* GetPeer() const { return m_Peer; }

private:
    void Finish(int32_t status);

    NetworkManager& m_Manager;
    int32_t m_Status = -1;
    int32_t m_Running = kNotRunning;
    VorlaNet::NetPeer* m_Peer = nullptr;
    std::unique_ptr<VorlaNet::NatPunchClient> m_NatPunchthrough;
    std::unique_ptr<VorlaNet::NatTypeClient> m_NatTypeDetection;
    VorlaNet::PeerAddress m_Address;
    double m_StartTime = 0.0;
};
