#pragma once

// The engine's network messages 127 to 136, the script-RPC header and the engine RPC payloads:
// one writer and one reader each. Readers check what is left before every field, so a short or
// damaged packet fails without a read past its end; a writer that cannot write a field answers
// false, and its message must not be sent.
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Network/Kit/VorlaNet.h"
#include "Runtime/Network/NetworkViewID.h"

#include <cstdint>
#include <string>
#include <vector>

namespace NetworkMessages
{
enum MessageID : uint8_t
{
    kStateUpdate = 127,
    kInitialState = 128,
    kPlayerSetup = 129,
    kRemoveRPCs = 130,
    kClientHello = 131,
    kClientHelloViaProxy = 132,
    kRelayStateRequest = 133,
    kRelayRequest = 134,
    kRelayedMessage = 135,
    kRelaySetup = 136,
};

constexpr int32_t kProtocolVersion = 1;

// The id of a packet: byte 0, or byte 9 of a time-stamped one (27 when it is shorter than 10 bytes).
uint8_t PacketMessageID(const uint8_t* data, uint32_t length);
// The id of the message relayed inside a 135: byte 7, or byte 16 when byte 7 is 27; 0 when short.
uint8_t RelayedMessageID(const uint8_t* data, uint32_t length);

// 27 and a 64-bit time in milliseconds.
void WriteTimestamp(VorlaNet::NetBitStream& stream, uint64_t milliseconds);
bool ReadTimestamp(VorlaNet::NetBitStream& stream, uint64_t& milliseconds);

// The complemented IPv4 bytes in network order, then the port: 48 bits.
void WritePeerAddress(VorlaNet::NetBitStream& stream, const VorlaNet::PeerAddress& address);
bool ReadPeerAddress(VorlaNet::NetBitStream& stream, VorlaNet::PeerAddress& address);

// 127 and 128: 27, time, the id, the view; the packed state follows.
struct StateUpdateHeader
{
    uint64_t time = 0;
    uint8_t id = kStateUpdate;
    NetworkViewID view;
};

bool WriteStateUpdateHeader(VorlaNet::NetBitStream& stream, const StateUpdateHeader& header);
bool ReadStateUpdateHeader(VorlaNet::NetBitStream& stream, StateUpdateHeader& header);

struct PlayerSetup
{
    int32_t serverPlayer = 0;
    int32_t newPlayer = 0;
    uint32_t batchSize = 0;
    std::vector<uint32_t> batches;
};

// The number of batches a player is given: (minimum - 1) / batch size + 1, or 1 for batch size 0.
uint32_t BatchCount(int32_t minimumViewIDs, uint32_t batchSize);

void WritePlayerSetup(VorlaNet::NetBitStream& stream, const PlayerSetup& setup);
bool ReadPlayerSetup(VorlaNet::NetBitStream& stream, PlayerSetup& setup);

struct RemoveRPCs
{
    int32_t player = -1;
    NetworkViewID view;
    uint32_t groupMask = 0;
};

bool WriteRemoveRPCs(VorlaNet::NetBitStream& stream, const RemoveRPCs& message);
bool ReadRemoveRPCs(VorlaNet::NetBitStream& stream, RemoveRPCs& message);

void WriteClientHello(VorlaNet::NetBitStream& stream, int32_t protocolVersion = kProtocolVersion);
bool ReadClientHello(VorlaNet::NetBitStream& stream, int32_t& protocolVersion);

struct ClientHelloViaProxy
{
    VorlaNet::PeerAddress server;
    bool hasPassword = false;
    std::string password;
    bool natInUse = false;
};

void WriteClientHelloViaProxy(VorlaNet::NetBitStream& stream, const ClientHelloViaProxy& hello);
bool ReadClientHelloViaProxy(VorlaNet::NetBitStream& stream, ClientHelloViaProxy& hello);

// 133, then a whole state-update message.
void WriteRelayStateRequest(VorlaNet::NetBitStream& stream, const VorlaNet::NetBitStream& stateMessage);
// The state-update message behind the 133; it must itself start with its time stamp.
bool ReadRelayStateRequest(VorlaNet::NetBitStream& stream, std::vector<uint8_t>& stateMessage);

// 134 (to the proxy: destination) and 135 (from it: source): the address, then a message.
struct Relay
{
    VorlaNet::PeerAddress address;
    std::vector<uint8_t> message;
};

void WriteRelay(VorlaNet::NetBitStream& stream, uint8_t id, const VorlaNet::PeerAddress& address,
                const VorlaNet::NetBitStream& message);
bool ReadRelay(VorlaNet::NetBitStream& stream, Relay& relay);

// 136 to the proxy: int32 1; from it: the proxy's version and its relay port (0 none).
void WriteRelaySetupRequest(VorlaNet::NetBitStream& stream);

struct RelaySetupReply
{
    int32_t proxyVersion = 0;
    uint16_t relayPort = 0;
};

void WriteRelaySetupReply(VorlaNet::NetBitStream& stream, const RelaySetupReply& reply);
bool ReadRelaySetupReply(VorlaNet::NetBitStream& stream, RelaySetupReply& reply);

// The script RPC's header: the view, the 3-bit mode, for mode 3 a flag and the target player.
struct ScriptRPCHeader
{
    NetworkViewID view;
    uint8_t mode = 0;
    bool hasTarget = false;
    int32_t target = -1;
};

bool WriteScriptRPCHeader(VorlaNet::NetBitStream& stream, const ScriptRPCHeader& header);
bool ReadScriptRPCHeader(VorlaNet::NetBitStream& stream, ScriptRPCHeader& header);

// The engine RPCs' names and payloads.
inline constexpr const char* kRPCNetworkInstantiate = "__RPCNetworkInstantiate";
inline constexpr const char* kRPCReceiveViewIDBatch = "__RPCReceiveViewIDBatch";
inline constexpr const char* kRPCRequestViewIDBatch = "__RPCRequestViewIDBatch";
inline constexpr const char* kRPCNetworkDestroy = "__RPCNetworkDestroy";

struct Instantiate
{
    int32_t group = 0;
    uint32_t asset[4] = {0, 0, 0, 0};
    // 255: the prefab's game object.
    uint8_t componentIndex = 255;
    Vector3f position;
    Quaternionf rotation;
    std::vector<NetworkViewID> views;
};

bool WriteInstantiate(VorlaNet::NetBitStream& stream, const Instantiate& message);
bool ReadInstantiate(VorlaNet::NetBitStream& stream, Instantiate& message);

bool WriteNetworkDestroy(VorlaNet::NetBitStream& stream, const NetworkViewID& view);
bool ReadNetworkDestroy(VorlaNet::NetBitStream& stream, NetworkViewID& view);

void WriteReceiveViewIDBatch(VorlaNet::NetBitStream& stream, uint32_t batch);
bool ReadReceiveViewIDBatch(VorlaNet::NetBitStream& stream, uint32_t& batch);
// A kit call's parameter bits as a stream of their own, read from the start.
VorlaNet::NetBitStream CallParameters(const VorlaNet::RpcParameters& call);
} // namespace NetworkMessages
