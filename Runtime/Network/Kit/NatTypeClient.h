#pragma once

// Our NAT type detection over VorlaNet: the client asks a tester it is connected to, which answers
// with the kit's message 108 and the NAT type (0 to 4) in byte 1.
#include "Runtime/Network/Kit/VorlaNet.h"

namespace VorlaNet
{
inline constexpr uint8_t kMessageNatTypeDetectionRequest = 107;

void WriteNatTypeResult(NetBitStream& stream, uint8_t natType);

class NatTypeClient final : public PeerPlugin
{
public:
    // False when not attached or not connected to the tester.
    bool DetectNatType(const PeerAddress& tester);

    void OnAttach(NetPeer& peer) override { m_Peer = &peer; }

    void OnDetach(NetPeer&) override { m_Peer = nullptr; }

    bool IsAttached() const { return m_Peer != nullptr; }

private:
    NetPeer* m_Peer = nullptr;
};
} // namespace VorlaNet
