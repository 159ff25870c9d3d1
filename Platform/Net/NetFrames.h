#pragma once

// The kit's own framing inside ENet packets, shared by the peers of the kit and the raw test peer.
#include "Runtime/Network/Kit/VorlaNet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VorlaNet::Frames
{
// The first byte of every ENet packet the kit sends.
enum Kind : uint8_t
{
    // The rest is the caller's packet.
    kData = 0,
    // Client to server: 64-bit guid, 64-bit client time, the password as a string.
    kHello = 1,
    // Server to client: 64-bit guid, the client time echoed, 64-bit server time.
    kAccept = 2,
    // Server to client: the reason, a kit message id (23 or 18).
    kRefuse = 3,
    // Client to server: the server time echoed, 64-bit client time.
    kReady = 4,
};

// The data word of an ENet disconnection: a notice tells a close apart from a time-out (0).
constexpr uint32_t kDisconnectNotice = 0x564E0001u;
constexpr uint32_t kDisconnectRefused = 0x564E0002u;

// Our ping datagrams through the host's socket: magic, then a 64-bit time.
constexpr uint8_t kPingMagic[4] = {'V', 'N', 'P', 'I'};
constexpr uint8_t kPongMagic[4] = {'V', 'N', 'P', 'O'};
constexpr size_t kPingSize = 12;

constexpr uint32_t kDefaultConnectAttempts = 12;
constexpr uint32_t kDefaultConnectIntervalMs = 500;

// The greeting's frames, without their kind byte. Readers fail (output unchanged) on short input.
struct Hello
{
    uint64_t guid = 0;
    uint64_t clientTime = 0;
    std::vector<uint8_t> password;
};

struct Accept
{
    uint64_t guid = 0;
    uint64_t echoedClientTime = 0;
    uint64_t serverTime = 0;
};

struct Ready
{
    uint64_t echoedServerTime = 0;
    uint64_t clientTime = 0;
};

void WriteHello(NetBitStream& out, const Hello& hello);
bool ReadHello(NetBitStream& in, Hello& hello);
void WriteAccept(NetBitStream& out, const Accept& accept);
bool ReadAccept(NetBitStream& in, Accept& accept);
void WriteReady(NetBitStream& out, const Ready& ready);
bool ReadReady(NetBitStream& in, Ready& ready);
// A refusal's reason: only 23 or 18 are read.
bool ReadRefuse(NetBitStream& in, uint8_t& reason);

// Moves a time-stamped packet's time (bytes 1 to 8 after 27) into the receiver's clock; false and
// nothing changed when the packet carries none.
bool MoveTimestamp(uint8_t* data, size_t length, int64_t clockOffset);

// Packet 11: name, time-stamp flag and 64-bit time, bit count, bits. False when the name does not
// fit the string coding.
bool WriteRpc(NetBitStream& out, const char* name, const NetBitStream& parameters, const uint64_t* timestamp);
// The proxied form: 134 and the final player's address in front.
bool WriteRpcThroughProxy(NetBitStream& out, const char* name, const NetBitStream& parameters,
                          const PeerAddress& finalPlayer, const uint64_t* timestamp);

struct RpcCall
{
    char name[NetBitStream::kStringBufferSize] = {};
    bool hasTimestamp = false;
    uint64_t timestamp = 0;
    uint32_t bitCount = 0;
    std::vector<uint8_t> bits;
};

// Parses a packet 11; false for anything malformed (nothing read past the packet).
bool ReadRpc(const uint8_t* data, uint32_t length, RpcCall& call);

// Runs the registered handler of a received call; an error text or empty.
struct RpcEntry
{
    std::string name;
    RpcHandler handler = nullptr;
    void* context = nullptr;
};

std::string DispatchRpc(const std::vector<RpcEntry>& entries, NetPeer& recipient, const uint8_t* data, uint32_t length,
                        const PeerAddress& caller, int64_t clockOffset);

// Constant-time comparison of two byte strings (the length is not hidden).
bool SamePassword(const std::vector<uint8_t>& a, const uint8_t* b, size_t length);
} // namespace VorlaNet::Frames
