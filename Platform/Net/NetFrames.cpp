#include "Platform/Net/NetFrames.h"

#include <cstdio>

namespace VorlaNet::Frames
{
namespace
{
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
            parameters.input = call.bits.data();
            parameters.numberOfBitsOfData = call.bitCount;
            parameters.sender = caller;
            parameters.remoteTimestamp = call.hasTimestamp ? uint64_t(int64_t(call.timestamp) - clockOffset) : 0;
            parameters.recipient = &recipient;
            entry.handler(parameters, entry.context);
            return {};
        }
    }
    return std::string("Unknown remote procedure call \"") + call.name + "\" from " + caller.ToString();
}

bool SamePassword(const std::vector<uint8_t>& a, const uint8_t* b, size_t length)
{
    uint8_t difference = a.size() == length ? 0 : 1;
    const size_t n = a.size() < length ? a.size() : length;
    for (size_t i = 0; i < n; ++i)
    {
        difference |= uint8_t(a[i] ^ b[i]);
    }
    return difference == 0;
}
} // namespace VorlaNet::Frames
