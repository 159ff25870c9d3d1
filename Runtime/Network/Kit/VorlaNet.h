#pragma once

// The networking kit's call surface as the engine declares it (namespace VorlaNet): the address and
// peer identifier records, the message-id, priority and reliability constants, the abstract peer
// and plug-in, and the slot of the installed kit. Platform/Net implements it.
#include "Runtime/Network/Kit/NetBitStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace VorlaNet
{
// The address of a remote system: IPv4 in network byte order as read from memory (the first octet
// in the lowest byte), the port in host order, and the kit's system index.
struct PeerAddress
{
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;
    uint16_t systemIndex = 0xFFFF;

    bool operator==(const PeerAddress& other) const
    {
        return binaryAddress == other.binaryAddress && port == other.port;
    }

    bool operator!=(const PeerAddress& other) const { return !(*this == other); }

    // An address whose IPv4 part is 0 counts as not set.
    bool IsSet() const { return binaryAddress != 0; }

    // All three parts packed into one value, for passing around.
    uint64_t ToInteger() const;
    static PeerAddress FromInteger(uint64_t packed);

    // "a.b.c.d" or "a.b.c.d:port".
    std::string ToString(bool withPort = true) const;
    // The IPv4 part from dotted text; false (address unchanged) for anything else.
    bool SetBinaryAddress(const char* dotted);
};

inline constexpr PeerAddress UNASSIGNED_SYSTEM_ADDRESS{0xFFFFFFFFu, 0xFFFF, 0xFFFF};

// A peer's 64-bit identifier and a system index (0xFFFF none).
struct PeerGuid
{
    uint64_t g = ~uint64_t(0);
    uint16_t systemIndex = 0xFFFF;

    bool operator==(const PeerGuid& other) const { return g == other.g; }

    bool operator!=(const PeerGuid& other) const { return !(*this == other); }

    std::string ToString() const;
};

inline constexpr PeerGuid UNASSIGNED_PEER_GUID{~uint64_t(0), 0xFFFF};

enum PacketPriority : int32_t
{
    HIGH_PRIORITY = 1,
    LOW_PRIORITY = 3,
};

enum PacketReliability : int32_t
{
    UNRELIABLE_SEQUENCED = 1,
    RELIABLE = 2,
    RELIABLE_ORDERED = 3,
};

// The first byte of a packet the kit hands over (ids below 127 are the kit's own).
enum MessageID : uint8_t
{
    kMessageKitInternal = 1,
    kMessageRemoteProcedureCall = 11,
    kMessageConnectionAccepted = 14,
    kMessageConnectionAttemptFailed = 15,
    kMessageAlreadyConnected = 16,
    kMessageNewIncomingConnection = 17,
    kMessageNoFreeIncomingConnections = 18,
    kMessageDisconnectionNotice = 19,
    kMessageConnectionLost = 20,
    kMessagePublicKeyMismatch = 21,
    kMessageBanned = 22,
    kMessageInvalidPassword = 23,
    kMessageModifiedPacket = 26,
    kMessageTimestamp = 27,
    kMessagePong = 28,
    kMessageNatTargetNotConnected = 69,
    kMessageNatTargetConnectionLost = 71,
    kMessageNatPunchthroughFailed = 73,
    kMessageNatPunchthroughSucceeded = 74,
    kMessageDatabaseQueryReply = 78,
    kMessageDatabaseUnknownTable = 79,
    kMessageDatabaseIncorrectPassword = 80,
    kMessageNatTypeDetectionResult = 108,
    // The first id the engine uses for its own messages.
    kMessageUserPacketEnum = 127,
};

// One received packet; owned by the peer until given back.
struct Packet
{
    PeerAddress systemAddress;
    PeerGuid guid;
    uint32_t length = 0;
    uint32_t bitSize = 0;
    uint8_t* data = nullptr;
};

struct SocketDescriptor
{
    uint16_t port = 0;
    // Dotted IPv4 text; empty binds every interface.
    char hostAddress[32] = {};
};

class NetPeer;

// What an RPC handler receives; the bits are the caller's, borrowed for the call.
struct RpcParameters
{
    const char* functionName = nullptr;
    const uint8_t* input = nullptr;
    uint32_t numberOfBitsOfData = 0;
    PeerAddress sender;
    // Milliseconds of the receiving peer's clock; 0 when the call carried none.
    uint64_t remoteTimestamp = 0;
    NetPeer* recipient = nullptr;
};

using RpcHandler = void (*)(const RpcParameters& parameters, void* context);

// A kit plug-in: attached to a peer, it sees every packet before the peer hands it over.
class PeerPlugin
{
public:
    virtual ~PeerPlugin() = default;

    virtual void OnAttach(NetPeer& /*peer*/) {}

    virtual void OnDetach(NetPeer& /*peer*/) {}

    // Once per receive call, before packets are handed over.
    virtual void Update() {}

    // True when the plug-in consumed the packet (the peer then gives it back itself).
    virtual bool OnReceive(Packet& /*packet*/) { return false; }
};

class NetPeer
{
public:
    virtual ~NetPeer() = default;

    // Opens the socket. `threadSleepMs` and `threadPriority` are kept for callers and unused.
    virtual bool Startup(uint16_t maxConnections, int32_t threadSleepMs, const SocketDescriptor& socket,
                         int32_t threadPriority) = 0;
    // Starts an attempt (12 tries, 500 ms apart); its outcome arrives as a packet.
    virtual bool Connect(const char* host, uint16_t port, const uint8_t* password, int32_t passwordLength) = 0;
    // Closes every connection (with notice) waiting up to `blockMs`, and the socket.
    virtual void Shutdown(uint32_t blockMs, uint8_t orderingChannel, PacketPriority priority) = 0;
    virtual bool IsActive() const = 0;

    // The next packet, or null; give every packet back with DeallocatePacket.
    virtual Packet* Receive() = 0;
    virtual void DeallocatePacket(Packet* packet) = 0;

    virtual uint16_t NumberOfConnections() const = 0;
    virtual uint16_t GetMaximumNumberOfPeers() const = 0;
    virtual void CloseConnection(const PeerAddress& target, bool sendNotice, uint8_t orderingChannel,
                                 PacketPriority priority) = 0;
    // Established connections only, not those in progress or closing.
    virtual bool IsConnected(const PeerAddress& address) const = 0;
    // The peer's own address; its port is the listening port. Unassigned while not active.
    virtual PeerAddress GetInternalID() const = 0;
    virtual PeerGuid GetGuid() const = 0;

    virtual void SetIncomingPassword(const uint8_t* password, int32_t length) = 0;
    // Copies up to `length` bytes and sets `length` to the password's length.
    virtual void GetIncomingPassword(uint8_t* password, int32_t& length) const = 0;
    virtual void SetOccasionalPing(bool on) = 0;
    virtual void DisableSecurity() = 0;
    // Sends a ping to the address; its answer arrives as a pong packet from there.
    virtual void Ping(const char* host, uint16_t port) = 0;

    virtual void AttachPlugin(PeerPlugin& plugin) = 0;
    virtual void DetachPlugin(PeerPlugin& plugin) = 0;

    // False when not connected to the target.
    virtual bool Send(const NetBitStream& stream, PacketPriority priority, PacketReliability reliability,
                      uint8_t orderingChannel, const PeerAddress& target, bool broadcast) = 0;

    virtual void RegisterRpc(const char* name, RpcHandler handler, void* context) = 0;
    virtual void UnregisterRpc(const char* name) = 0;
    // `timestamp` (milliseconds of this peer's clock) is sent along when not null.
    virtual bool Rpc(const char* name, const NetBitStream& parameters, PacketPriority priority,
                     PacketReliability reliability, uint8_t orderingChannel, const PeerAddress& target, bool broadcast,
                     const uint64_t* timestamp) = 0;
    // The same call for `finalPlayer`, sent to `proxy` behind the relay byte and that address.
    virtual bool RpcThroughProxy(const char* name, const NetBitStream& parameters, PacketPriority priority,
                                 PacketReliability reliability, uint8_t orderingChannel, const PeerAddress& proxy,
                                 const PeerAddress& finalPlayer, const uint64_t* timestamp) = 0;
    // Runs the handler of a received RPC packet; an error text (valid until the next call) or null.
    virtual const char* HandleRpcPacket(const uint8_t* data, uint32_t length, const PeerAddress& caller) = 0;

    // This peer's millisecond clock.
    virtual uint64_t GetTime() const = 0;
};

// The installed kit's factory.
struct KitEntries
{
    NetPeer* (*createPeer)();
    void (*destroyPeer)(NetPeer* peer);
    // Milliseconds of the kit's monotonic clock, and a sleep.
    uint64_t (*getTime)();
    void (*sleep)(uint32_t milliseconds);
    // Dotted IPv4 text of a host name, or false.
    bool (*resolveHost)(const char* host, char* dotted, size_t size);
};

// The installed kit, or null before Classes/ or a test set-up installed one.
const KitEntries* GetKit();
// Null uninstalls.
void SetKit(const KitEntries* kit);

// Through the installed kit; null (and nothing done) without one.
NetPeer* CreatePeer();
void DestroyPeer(NetPeer* peer);
uint64_t GetTime();
void Sleep(uint32_t milliseconds);
} // namespace VorlaNet
