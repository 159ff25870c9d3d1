/*
 * Encodes and decodes the punch-through messages and runs the client's side of the exchange.
 * OpenNAT sends a request and remembers which facilitator it went to. OnReceive matches incoming
 * successes against that address and puts the target's address in place of the packet's sender.
 */
#include "Runtime/Network/Kit/NatPunchClient.h"

namespace VorlaNet
{
namespace
{
// The IPv4 bytes as they lie in memory, then the port.
void WriteAddress(NetBitStream& stream, const PeerAddress& address)
{
    stream.WriteBytes(reinterpret_cast<const uint8_t*>(&address.binaryAddress), 4);
    stream.WriteUInt16(address.port);
}

bool ReadAddress(NetBitStream& stream, PeerAddress& address)
{
    // Reading into a local leaves the caller's address unchanged when the bytes end before the
    // port.
    PeerAddress read{0, 0, 0};
    if (!stream.ReadBytes(reinterpret_cast<uint8_t*>(&read.binaryAddress), 4) || !stream.ReadUInt16(read.port))
    {
        return false;
    }
    address = read;
    return true;
}
} // namespace

void WriteNatPunchthroughRequest(NetBitStream& stream, const PeerGuid& target)
{
    stream.WriteByte(kMessageNatPunchthroughRequest);
    stream.WriteUInt64(target.g);
}

bool ReadNatPunchthroughRequest(NetBitStream& stream, PeerGuid& target)
{
    uint8_t id = 0;
    uint64_t g = 0;
    if (!stream.ReadByte(id) || id != kMessageNatPunchthroughRequest || !stream.ReadUInt64(g))
    {
        return false;
    }
    target = PeerGuid{g, 0xFFFF};
    return true;
}

void WriteNatPunchthroughSucceeded(NetBitStream& stream, bool initiated, const PeerAddress& target)
{
    stream.WriteByte(kMessageNatPunchthroughSucceeded);
    stream.WriteByte(initiated ? 1 : 0);
    WriteAddress(stream, target);
}

void WriteNatTargetResult(NetBitStream& stream, uint8_t messageID, const PeerGuid& target)
{
    stream.WriteByte(messageID);
    stream.WriteUInt64(target.g);
}

void WriteNatPunchthroughFailed(NetBitStream& stream, bool initiated)
{
    // One bit here, where the success message uses a byte: after the id it is the top bit of byte
    // 1, so a set flag makes that byte 0x80, not 1.
    stream.WriteByte(kMessageNatPunchthroughFailed);
    stream.WriteBit(initiated);
}

bool NatPunchClient::OpenNAT(const PeerGuid& target, const PeerAddress& facilitator)
{
    if (m_Peer == nullptr)
    {
        return false;
    }
    NetBitStream request;
    WriteNatPunchthroughRequest(request, target);
    if (!m_Peer->Send(request, HIGH_PRIORITY, RELIABLE_ORDERED, 0, facilitator, false))
    {
        return false;
    }
    // Stored only once the send succeeded; after a failed one, OnReceive still matches the
    // previous facilitator.
    m_Facilitator = facilitator;
    return true;
}

bool NatPunchClient::OnReceive(Packet& packet)
{
    if (packet.length == 0 || packet.data[0] != kMessageNatPunchthroughSucceeded ||
        packet.systemAddress != m_Facilitator)
    {
        return false;
    }
    NetBitStream in(packet.data, packet.length);
    PeerAddress target;
    // Skips the id and the initiated byte, so the address starts at byte 2. An unset address is
    // treated like a truncated one.
    if (!in.IgnoreBytes(2) || !ReadAddress(in, target) || !target.IsSet())
    {
        return true;
    }
    packet.systemAddress = target;
    return false;
}
} // namespace VorlaNet
