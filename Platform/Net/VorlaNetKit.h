#pragma once

// Our networking kit, VorlaNet, over ENet: the installer Classes/ and the tests call, and the test
// seam every peer of the kit carries.
#include "Runtime/Network/Kit/VorlaNet.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace VorlaNet
{
// Installs the kit as the engine's.
void InstallVorlaNet();
const KitEntries& NetKitEntries();
// The same kit whose peers are socketless CountingPeers, for tests and benchmarks.
const KitEntries& CountingKitEntries();

// The part of every kit peer that tests reach (cast a peer of this kit with AsSeamPeer).
class SeamPeer : public NetPeer
{
public:
    // The next send to the address fails (every send while `always`).
    void ForceSendFailure(const PeerAddress& target, bool always);

    void ClearSendFailures() { m_Failures.clear(); }

    // Sends that went out to the address whose first byte was `messageID` (RPCs count as 11).
    uint32_t GetSendCount(const PeerAddress& target, uint8_t messageID) const;

    // Replaces the peer's millisecond clock (null: the kit's monotonic clock).
    void SetClock(uint64_t (*clock)(void* context), void* context);
    uint64_t GetTime() const override;

    // How long an attempt lasts, and the ping interval and time-out of connections (0 keeps the
    // kit's). No-ops on a socketless peer.
    virtual void SetConnectTiming(uint32_t attempts, uint32_t intervalMs);
    virtual void SetTimeouts(uint32_t pingIntervalMs, uint32_t timeoutMs);

protected:
    // True when a forced failure takes this send.
    bool TakeSendFailure(const PeerAddress& target);
    void CountSend(const PeerAddress& target, uint8_t messageID);

private:
    struct Failure
    {
        bool always = false;
    };

    std::map<uint64_t, Failure> m_Failures;
    std::map<std::pair<uint64_t, uint8_t>, uint32_t> m_SendCounts;
    uint64_t (*m_Clock)(void*) = nullptr;
    void* m_ClockContext = nullptr;
};

SeamPeer& AsSeamPeer(NetPeer& peer);

// A socketless peer: it counts and keeps what it sends, and hands out packets a test queues. For
// the manager's tests and the benchmarks.
class CountingPeer final : public SeamPeer
{
public:
    struct Sent
    {
        PeerAddress target;
        PacketReliability reliability;
        std::vector<uint8_t> bytes;
    };

    // Queues a packet as if it had arrived from `sender`.
    void Inject(const std::vector<uint8_t>& bytes, const PeerAddress& sender);
    // Makes the address count as connected.
    void AddConnection(const PeerAddress& address);

    size_t QueuedPackets() const { return m_Queue.size(); }

    // Packets handed out and not yet given back.
    int32_t PacketsOut() const { return m_Out; }

    const std::vector<Sent>& SentPackets() const { return m_Sent; }

    void ClearSent() { m_Sent.clear(); }

    // Keeping sent bytes is off for benchmarks, which only count.
    void SetKeepSent(bool keep) { m_KeepSent = keep; }

    int32_t ShutdownCount() const { return m_Shutdowns; }

    bool Startup(uint16_t maxConnections, int32_t threadSleepMs, const SocketDescriptor& socket,
                 int32_t threadPriority) override;
    bool Connect(const char* host, uint16_t port, const uint8_t* password, int32_t passwordLength) override;
    void Shutdown(uint32_t blockMs, uint8_t orderingChannel, PacketPriority priority) override;

    bool IsActive() const override { return m_Active; }

    Packet* Receive() override;
    void DeallocatePacket(Packet* packet) override;

    uint16_t NumberOfConnections() const override { return uint16_t(m_Connections.size()); }

    uint16_t GetMaximumNumberOfPeers() const override { return m_MaxConnections; }

    void CloseConnection(const PeerAddress& target, bool sendNotice, uint8_t orderingChannel,
                         PacketPriority priority) override;
    bool IsConnected(const PeerAddress& address) const override;
    PeerAddress GetInternalID() const override;

    PeerGuid GetGuid() const override { return PeerGuid{1, 0}; }

    void SetIncomingPassword(const uint8_t* password, int32_t length) override;
    void GetIncomingPassword(uint8_t* password, int32_t& length) const override;

    void SetOccasionalPing(bool on) override { m_OccasionalPing = on; }

    bool GetOccasionalPing() const { return m_OccasionalPing; }

    void DisableSecurity() override {}

    void Ping(const char* host, uint16_t port) override;
    void AttachPlugin(PeerPlugin& plugin) override;
    void DetachPlugin(PeerPlugin& plugin) override;
    bool Send(const NetBitStream& stream, PacketPriority priority, PacketReliability reliability,
              uint8_t orderingChannel, const PeerAddress& target, bool broadcast) override;
    void RegisterRpc(const char* name, RpcHandler handler, void* context) override;
    void UnregisterRpc(const char* name) override;
    bool Rpc(const char* name, const NetBitStream& parameters, PacketPriority priority, PacketReliability reliability,
             uint8_t orderingChannel, const PeerAddress& target, bool broadcast, const uint64_t* timestamp) override;
    bool RpcThroughProxy(const char* name, const NetBitStream& parameters, PacketPriority priority,
                         PacketReliability reliability, uint8_t orderingChannel, const PeerAddress& proxy,
                         const PeerAddress& finalPlayer, const uint64_t* timestamp) override;
    const char* HandleRpcPacket(const uint8_t* data, uint32_t length, const PeerAddress& caller) override;

    // The registered RPC names in registration order.
    const std::vector<std::string>& RpcNames() const { return m_RpcNames; }

private:
    struct Owned;

    std::vector<std::pair<std::vector<uint8_t>, PeerAddress>> m_Queue;
    std::vector<PeerAddress> m_Connections;
    std::vector<Sent> m_Sent;
    std::vector<PeerPlugin*> m_Plugins;
    std::vector<std::string> m_RpcNames;
    std::vector<std::pair<RpcHandler, void*>> m_RpcHandlers;
    std::vector<uint8_t> m_Password;
    std::string m_Error;
    PeerAddress m_Own;
    int32_t m_Out = 0;
    int32_t m_Shutdowns = 0;
    uint16_t m_MaxConnections = 0;
    bool m_Active = false;
    bool m_OccasionalPing = false;
    bool m_KeepSent = true;
};
} // namespace VorlaNet
