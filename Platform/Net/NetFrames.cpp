/*
 * Turns the connection greeting, time stamps and remote calls into bit-stream frames and back, and
 * runs the handler of a decoded call. A greeting goes hello, accept, ready, with a refusal in
 * place of the accept; no field is tagged, so each reader must take fields in exactly the order
 * its writer puts them. Times travel in the sender's clock, and the receiver subtracts an offset
 * (sender's clock minus its own) on arrival. The functions keep no state of their own: streams,
 * offsets and registered handlers come from the calling peer.
 */
#include "Platform/Net/NetFrames.h"

#include <cstdio>

namespace VorlaNet::Frames
{
namespace
{
// Shared by the direct and the proxied form. The exact bit count goes ahead of the bits because a
// received packet is measured in whole bytes, which cannot tell 13 parameter bits from 16.
void WriteCallBody(NetBitStream& out, const char* name, const NetBitStream& parameters, const uint64_t* timestamp)
{
    out.WriteByte(kMessageRemoteProcedureCall);
    out.WriteString(name);
    out.WriteBit(timestamp != nullptr);
    if (timestamp != nullptr)
    {
        out.WriteUInt64(*timestamp);
    }
    out.WriteUInt32(parameters.GetNumberOfBitsUsed());
    out.WriteBits(parameters.GetData(), parameters.GetNumberOfBitsUsed(), false);
}
} // namespace

void WriteHello(NetBitStream& out, const Hello& hello)
{
    out.WriteUInt64(hello.guid);
    out.WriteUInt64(hello.clientTime);
    out.WriteUInt16(uint16_t(hello.password.size()));
    out.WriteBytes(hello.password.data(), hello.password.size());
}

bool ReadHello(NetBitStream& in, Hello& hello)
{
    Hello read;
    uint16_t length = 0;
    // The length is checked against what is left before the resize, so a short packet claiming
    // 60000 password bytes fails without allocating them.
    if (!in.ReadUInt64(read.guid) || !in.ReadUInt64(read.clientTime) || !in.ReadUInt16(length) ||
        length > in.GetNumberOfUnreadBits() / 8)
    {
        return false;
    }
    read.password.resize(length);
    in.ReadBytes(read.password.data(), length);
    hello = std::move(read);
    return true;
}

void WriteAccept(NetBitStream& out, const Accept& accept)
{
    out.WriteUInt64(accept.guid);
    out.WriteUInt64(accept.echoedClientTime);
    out.WriteUInt64(accept.serverTime);
}

bool ReadAccept(NetBitStream& in, Accept& accept)
{
    Accept read;
    if (!in.ReadUInt64(read.guid) || !in.ReadUInt64(read.echoedClientTime) || !in.ReadUInt64(read.serverTime))
    {
        return false;
    }
    accept = read;
    return true;
}

void WriteReady(NetBitStream& out, const Ready& ready)
{
    out.WriteUInt64(ready.echoedServerTime);
    out.WriteUInt64(ready.clientTime);
}

bool ReadReady(NetBitStream& in, Ready& ready)
{
    Ready read;
    if (!in.ReadUInt64(read.echoedServerTime) || !in.ReadUInt64(read.clientTime))
    {
        return false;
    }
    ready = read;
    return true;
}

bool ReadRefuse(NetBitStream& in, uint8_t& reason)
{
    uint8_t read = 0;
    // The peer queues this byte as a message id for the application, so any other value is
    // rejected rather than let the server raise an arbitrary message.
    if (!in.ReadByte(read) || (read != kMessageInvalidPassword && read != kMessageNoFreeIncomingConnections))
    {
        return false;
    }
    reason = read;
    return true;
}

bool MoveTimestamp(uint8_t* data, size_t length, int64_t clockOffset)
{
    if (data == nullptr || length < 9 || data[0] != kMessageTimestamp)
    {
        return false;
    }
    uint64_t remote = 0;
    for (size_t i = 1; i <= 8; ++i)
    {
        remote = (remote << 8) | data[i];
    }
    // With the remote clock 4000 ms ahead, a stamp of 5100 becomes 1100; the signed arithmetic
    // also serves negative offsets. The bytes are written back in the same big-endian order.
    uint64_t local = uint64_t(int64_t(remote) - clockOffset);
    for (size_t i = 8; i >= 1; --i)
    {
        data[i] = uint8_t(local & 0xFF);
        local >>= 8;
    }
    return true;
}

bool WriteRpc(NetBitStream& out, const char* name, const NetBitStream& parameters, const uint64_t* timestamp)
{
    if (name == nullptr || std::string_view(name).size() >= NetBitStream::kStringBufferSize)
    {
        return false;
    }
    WriteCallBody(out, name, parameters, timestamp);
    return true;
}

bool WriteRpcThroughProxy(NetBitStream& out, const char* name, const NetBitStream& parameters,
                          const PeerAddress& finalPlayer, const uint64_t* timestamp)
{
    if (name == nullptr || std::string_view(name).size() >= NetBitStream::kStringBufferSize)
    {
        return false;
    }
    out.WriteByte(134);
    // The engine's address form: the complemented IPv4 bytes in network order, then the port.
    const uint32_t complemented = ~finalPlayer.binaryAddress;
    out.WriteBits(reinterpret_cast<const uint8_t*>(&complemented), 32);
    out.WriteUInt16(finalPlayer.port);
    WriteCallBody(out, name, parameters, timestamp);
    return true;
}

bool ReadRpc(const uint8_t* data, uint32_t length, RpcCall& call)
{
    NetBitStream in(data, length);
    uint8_t id = 0;
    if (!in.ReadByte(id) || id != kMessageRemoteProcedureCall || !in.ReadString(call.name) ||
        !in.ReadBit(call.hasTimestamp))
    {
        return false;
    }
    if (call.hasTimestamp && !in.ReadUInt64(call.timestamp))
    {
        return false;
    }
    // Bounding the count by the unread bits keeps the allocation below within the packet's size.
    // Unlike the greeting's readers, a failure here can leave the call partly filled.
    if (!in.ReadUInt32(call.bitCount) || call.bitCount > in.GetNumberOfUnreadBits())
    {
        return false;
    }
    call.bits.assign((call.bitCount + 7) / 8, 0);
    return in.ReadBits(call.bits.data(), call.bitCount, false);
}

std::string DispatchRpc(const std::vector<RpcEntry>& entries, NetPeer& recipient, const uint8_t* data, uint32_t length,
                        const PeerAddress& caller, int64_t clockOffset)
{
    RpcCall call;
    if (data == nullptr || !ReadRpc(data, length, call))
    {
        return "Malformed remote procedure call packet (" + std::to_string(length) + " bytes) from " +
               caller.ToString();
    }
    for (const RpcEntry& entry : entries)
    {
        if (entry.name == call.name)
        {
            RpcParameters parameters;
            parameters.functionName = call.name;
            // The input points into the local call, so a handler must copy whatever it needs after
            // it returns.
            parameters.input = call.bits.data();
            parameters.numberOfBitsOfData = call.bitCount;
            parameters.sender = caller;
            parameters.remoteTimestamp = call.hasTimestamp ? uint64_t(int64_t(call.timestamp) - clockOffset) : 0;
            parameters.recipient = &recipient;
            entry.handler(parameters, entry.context);
            // Leaving at once matters: a handler may register or remove calls on the peer, which
            // changes the very list this loop walks.
            return {};
        }
    }
    return std::string("Unknown remote procedure call \"") + call.name + "\" from " + caller.ToString();
}

bool SamePassword(const std::vector<uint8_t>& a, const uint8_t* b, size_t length)
{
    // Unequal lengths start as a difference, so a password that is only a prefix of the other
    // fails. Differences are gathered without an early exit, so the time does not show where the
    // first one lies.
    uint8_t difference = a.size() == length ? 0 : 1;
    const size_t n = a.size() < length ? a.size() : length;
    for (size_t i = 0; i < n; ++i)
    {
        difference |= uint8_t(a[i] ^ b[i]);
    }
    return difference == 0;
}
} // namespace VorlaNet::Frames
