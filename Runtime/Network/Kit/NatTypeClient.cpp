/*
 * Sends a one-byte detection request to the tester and encodes the two-byte result; the client
 * overrides no receive handler, so the answer passes it by.
 */
#include "Runtime/Network/Kit/NatTypeClient.h"

namespace VorlaNet
{
void WriteNatTypeResult(NetBitStream& stream, uint8_t natType)
{
    stream.WriteByte(kMessageNatTypeDetectionResult);
    stream.WriteByte(natType);
}

bool NatTypeClient::DetectNatType(const PeerAddress& tester)
{
    if (m_Peer == nullptr)
    {
        return false;
    }
    NetBitStream request;
    request.WriteByte(kMessageNatTypeDetectionRequest);
    return m_Peer->Send(request, HIGH_PRIORITY, RELIABLE, 0, tester, false);
}
} // namespace VorlaNet
