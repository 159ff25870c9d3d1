#pragma once

// Our punch-through protocol over VorlaNet: the client asks a facilitator to open a path to a peer
// identifier; the facilitator answers with the kit's result messages 69, 71, 73 and 74. A 74 carries
// the target's address, which the client turns into the packet's sender, so the engine connects there.
#include "Runtime/Network/Kit/VorlaNet.h"

namespace VorlaNet
{
// The request to the facilitator: this id, then the target's 64-bit identifier.
inline constexpr uint8_t kMessageNatPunchthroughRequest = 70;

void WriteNatPunchthroughRequest(NetBitStream& stream, const PeerGuid& target);
bool ReadNatPunchthroughRequest(NetBitStream& stream, PeerGuid& target);

// The facilitator's success: 74, whether the receiver initiated (byte), the target's address.
void WriteNatPunchthroughSucceeded(NetBitStream& stream, bool initiated, const PeerAddress& target);
// 69 and 71 carry the target's identifier; 73 one bit, set when the receiver initiated.
void WriteNatTargetResult(NetBitStream& stream, uint8_t messageID, const PeerGuid& target);
void WriteNatPunchthroughFailed(NetBitStream& stream, bool initiated);

class NatPunchClient final : public PeerPlugin
{
public:
    // False when not attached or not connected to the facilitator.
    bool OpenNAT(const PeerGuid& target, const PeerAddress& facilitator);

    void OnAttach(NetPeer& peer) override { m_Peer = &peer; }

    void OnDetach(NetPeer&) override { m_Peer = nullptr; }

    // A 74 from the facilitator gets the target as its sender; one too short for the address is
    // dropped.
    bool OnReceive(Packet& packet) override;

    bool IsAttached() const { return m_Peer != nullptr; }

private:
    NetPeer* m_Peer = nullptr;
    PeerAddress m_Facilitator = UNASSIGNED_SYSTEM_ADDRESS;
};
} // namespace VorlaNet
