// The network manager's side of the three services that let players reach each other through home
// routers: punch-through through a facilitator, the connection test, and the relay proxy.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/LocalAddresses.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"

#include <string>

using VorlaNet::NetBitStream;
using VorlaNet::PeerAddress;

namespace
{
// clang-format off
constexpr const char* kPunchedConnectRefused = "Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.";
constexpr const char* kCannotResolveFacilitator = "Cannot resolve NAT facilitator address, you must be connected to the internet before using it or set the address to something accessible to you.";
constexpr const char* kCannotResolveTester = "Cannot resolve connection tester address, you must be connected to the internet before using it or set the address to something accessible to you.";

// clang-format on

void NatResults(NetworkManager& manager, VorlaNet::Packet&, uint8_t messageID)
{
    manager.HandleNatResult(messageID);
}

// The packet and id parameters go unused: HandleRelayedMessage reads the manager's m_Packet and
// m_BitStream, so both must already describe this packet when the handler runs.
void RelayedMessage(NetworkManager& manager, VorlaNet::Packet&, uint8_t)
{
    manager.HandleRelayedMessage();
}

void RelayReply(NetworkManager& manager, VorlaNet::Packet&, uint8_t)
{
    manager.HandleRelayReply();
}

// The lambda runs while this translation unit's globals are initialised and puts plain function
// pointers into the manager's handler table.
const bool g_NatProxyHandlersInstalled = []
{
    NetworkManager::Hooks& hooks = NetworkManager::GetHooks();
    hooks.handlers[NetworkManager::kNatResultsSlot] = &NatResults;
    hooks.handlers[NetworkManager::kRelayedMessageSlot] = &RelayedMessage;
    hooks.handlers[NetworkManager::kRelaySetupSlot] = &RelayReply;
    return true;
}();

// Host and port travel separately, so the address text is made without its port. The password goes
// out as bytes with an explicit length and needs no terminating zero.
bool ConnectToAddress(VorlaNet::NetPeer& peer, const PeerAddress& address, const EngineString& password)
{
    const std::string host = address.ToString(false);
    return peer.Connect(host.c_str(), address.port, reinterpret_cast<const uint8_t*>(password.data()),
                        int32_t(password.size()));
}
} // namespace

// True means the work is under way, not that a path exists. With the facilitator already connected
// the request goes out at once; otherwise only a connection attempt starts here, and
// StartPunchthrough still has to run once that connection stands.
bool NetworkManager::StartNATPunchthrough(const VorlaNet::PeerGuid& target)
{
    if (m_Peer == nullptr ||
        !ResolveDefaultAddress(m_FacilitatorID, kFacilitatorHostSetting, kCannotResolveFacilitator))
    {
        return false;
    }
    // The target is stored before any connection work because StartPunchthrough takes it from
    // m_NATTarget, not from a parameter. A second call before the request goes out replaces the
    // first target.
    m_NATTarget = target;
    if (m_NatPunchthrough == nullptr)
    {
        m_NatPunchthrough = std::make_unique<VorlaNet::NatPunchClient>();
    }
    // m_UseNat doubles as the record that the plugin is attached, so repeated calls do not attach
    // it twice. HandleNatResult also tests the flag before it follows a punched path.
    if (!m_UseNat)
    {
        m_UseNat = true;
        m_Peer->AttachPlugin(*m_NatPunchthrough);
    }
    if (!m_Peer->IsActive())
    {
        VorlaNet::SocketDescriptor socket;
        if (!m_Peer->Startup(2, 1, socket, 0))
        {
            ErrorString("Failed to initialize network interface for the NAT punch-through.");
            return false;
        }
    }
    if (m_Peer->IsConnected(m_FacilitatorID))
    {
        StartPunchthrough();
        return true;
    }
    if (!ConnectToAddress(*m_Peer, m_FacilitatorID, EngineString()))
    {
        ErrorString(
            FormatString("Failed to connect to NAT facilitator at %s\n", m_FacilitatorID.ToString().c_str()).c_str());
        return false;
    }
    return true;
}

// Needs an established facilitator connection and a filled m_NATTarget. A missing plugin or a
// refused OpenNAT is logged, and the caller gets no result to test.
void NetworkManager::StartPunchthrough()
{
    const std::string facilitator = m_FacilitatorID.ToString();
    NetworkLog("Connected to facilitator at %s\n", facilitator.c_str());
    NetworkLog("Doing NAT punch through to %s using %s\n", m_NATTarget.ToString().c_str(), facilitator.c_str());
    if (m_NatPunchthrough == nullptr || !m_NatPunchthrough->OpenNAT(m_NATTarget, m_FacilitatorID))
    {
        NetworkError("Failed to ask the NAT facilitator at %s for a path to %s", facilitator.c_str(),
                     m_NATTarget.ToString().c_str());
    }
}

void NetworkManager::HandleNatResult(uint8_t messageID)
{
    const PeerAddress sender = m_Packet->systemAddress;
    NetBitStream& in = m_BitStream;
    // Reading restarts at the packet's first byte and skips the message id, so each case below
    // begins at its own payload: a 64-bit target, a flag bit or a flag byte.
    in.ResetReadPointer();
    in.IgnoreBytes(1);
    switch (messageID)
    {
        case VorlaNet::kMessageNatTargetNotConnected:
        case VorlaNet::kMessageNatTargetConnectionLost:
        {
            uint64_t target = 0;
            if (!in.ReadUInt64(target))
            {
                NetworkError("A NAT result %d from %s is shorter than its target; it is ignored.", messageID,
                             sender.ToString().c_str());
                return;
            }
            const std::string targetText = VorlaNet::PeerGuid{target, 0xFFFF}.ToString();
            if (messageID == VorlaNet::kMessageNatTargetNotConnected)
            {
                ErrorString(FormatString("NAT target %s not connected to NAT facilitator %s\n", targetText.c_str(),
                                         sender.ToString().c_str())
                                .c_str());
            }
            else
            {
                ErrorString(FormatString("Connection to target %s lost\n", targetText.c_str()).c_str());
            }
            SendNetworkEventToScripts(kFailedToConnect, messageID);
            return;
        }
        case VorlaNet::kMessageNatPunchthroughFailed:
        {
            bool initiated = false;
            const std::string peer = m_Packet->guid.ToString();
            // A missing bit counts the same as a zero bit: both take the receiving branch. Just
            // the side that initiated the attempt sends kFailedToConnect to its scripts; the
            // receiving side only logs.
            if (in.ReadBit(initiated) && initiated)
            {
                ErrorString(
                    FormatString("Initiating NAT punchthrough attempt to target %s failed\n", peer.c_str()).c_str());
                SendNetworkEventToScripts(kFailedToConnect, messageID);
            }
            else
            {
                ErrorString(
                    FormatString("Receiving NAT punchthrough attempt from target %s failed\n", peer.c_str()).c_str());
            }
            return;
        }
        case VorlaNet::kMessageNatPunchthroughSucceeded:
        {
            uint8_t initiated = 0;
            // Here the flag is a whole byte, unlike the single bit of the failure message, and a
            // missing one drops the packet instead of picking a branch.
            if (!in.ReadByte(initiated))
            {
                NetworkError("A NAT result %d from %s is shorter than its flag; it is ignored.", messageID,
                             sender.ToString().c_str());
                return;
            }
            if (initiated == 0)
            {
                NetworkLog("Successfully accepted NAT punchthrough connection from %s\n", sender.ToString().c_str());
                return;
            }
            // Only a path this peer asked for is followed: any other would point it at whoever sent it.
            if (!m_UseNat)
            {
                NetworkError("A NAT punch-through result from %s arrived while none was asked for; it is ignored.",
                             sender.ToString().c_str());
                return;
            }
            NetworkLog("Successfully performed NAT punchthrough to %s\n", sender.ToString().c_str());
            // The punched address becomes the server address, which client sends such as
            // RemoveRPCs use as their destination. This connection carries m_ServerPassword, while
            // those to the facilitator carry an empty password.
            m_ServerAddress = sender;
            if (!ConnectToAddress(*m_Peer, sender, m_ServerPassword))
            {
                ErrorString(kPunchedConnectRefused);
            }
            return;
        }
        default:
            return;
    }
}

// m_Peer is used without a test, so the caller must already have one. The log line means that the
// attempt was started, not that the connection stands.
void NetworkManager::ReconnectFacilitator()
{
    if (!ConnectToAddress(*m_Peer, m_FacilitatorID, EngineString()))
    {
        ErrorString(
            FormatString("Failed to reconnect to NAT facilitator at %s\n", m_FacilitatorID.ToString().c_str()).c_str());
        return;
    }
    LogString("Connection lost to NAT facilitator, reconnecting.\n");
}

// With no connection to the old facilitator, the new address is just remembered for the next
// StartNATPunchthrough. With one, a new connection is started too, unless the new address is
// unset.
void NetworkManager::ChangeFacilitator(const PeerAddress& facilitator)
{
    if (m_Peer == nullptr)
    {
        return;
    }
    const PeerAddress previous = m_FacilitatorID;
    // Asked before the close, which ends the connection at once on some peers.
    const bool wasConnected = m_Peer->IsConnected(previous);
    m_Peer->CloseConnection(previous, true, 0, VorlaNet::LOW_PRIORITY);
    m_OldFacilitatorID = previous;
    m_FacilitatorID = facilitator;
    if (wasConnected && facilitator.IsSet() && !ConnectToAddress(*m_Peer, facilitator, EngineString()))
    {
        ErrorString("Internal problem connecting to new facilitator address");
    }
}

// Answers -2 when there is no peer, no address or the test would not start, and -1 when it has
// just been started. While a test is running, another call starts nothing and returns the current
// status, so the function can be polled.
int32_t NetworkManager::TestConnection(int32_t kind)
{
    if (m_Peer == nullptr ||
        !ResolveDefaultAddress(m_ConnTesterAddress, kConnectionTesterHostSetting, kCannotResolveTester))
    {
        m_ConnTesterStatus = -2;
        return m_ConnTesterStatus;
    }
    if (m_ConnTester == nullptr)
    {
        m_ConnTester = std::make_unique<ConnectionTester>(*this, m_ConnTesterAddress);
    }
    if (m_ConnTester->IsRunning())
    {
        return m_ConnTesterStatus;
    }
    m_ConnTesterStatus = m_ConnTester->Start(kind) ? -1 : -2;
    return m_ConnTesterStatus;
}

// The status is written before the tester is told, so ReachedByTester runs with it in place.
// Without a tester it is still recorded.
void NetworkManager::HandleReachedByTester()
{
    m_ConnTesterStatus = 2;
    if (m_ConnTester != nullptr)
    {
        m_ConnTester->ReachedByTester();
    }
}

// A null or empty address is accepted: the binary address stays 0 and the port is kept, so port
// 9000 gives {0, 9000, 0}.
void NetworkManager::SetProxy(const char* address, uint16_t port, const EngineString& password)
{
    PeerAddress proxy{0, port, 0};
    if (address != nullptr && address[0] != '\0' && !proxy.SetBinaryAddress(address))
    {
        NetworkError("The proxy address \"%s\" is not a dotted IPv4 address; the proxy is left to its host setting.",
                     address);
    }
    m_ProxyAddress = proxy;
    // The old characters are overwritten before the assignment, which may reuse the buffer for a
    // shorter text or move to another one. The parameter must not be m_ProxyPassword itself, as it
    // would be zeroed before it is copied.
    std::fill(m_ProxyPassword.begin(), m_ProxyPassword.end(), '\0');
    m_ProxyPassword = password;
}

// The answer to this request comes in through HandleRelayReply. A successful Send means that the
// peer took the request, not that the proxy has it.
void NetworkManager::SendRelaySetup()
{
    if (!m_UseProxy)
    {
        ErrorString("Connected to proxy server but proxy support not enabled.");
        return;
    }
    NetBitStream request;
    NetworkMessages::WriteRelaySetupRequest(request);
    if (m_Peer->Send(request, VorlaNet::HIGH_PRIORITY, VorlaNet::RELIABLE_ORDERED, 0, m_ProxyAddress, false))
    {
        NetworkLog("Sending init req. to proxy server at %s", m_ProxyAddress.ToString().c_str());
    }
    else
    {
        ErrorString("Failed to send server init to proxy server.");
    }
}

// Both proxy handlers below start with this test. It reads m_Packet, so a packet must be current,
// and with m_UseProxy off even one from m_ProxyAddress is dropped.
bool NetworkManager::IsFromProxyInUse(const char* what) const
{
    const PeerAddress sender = m_Packet->systemAddress;
    if (m_UseProxy && sender == m_ProxyAddress)
    {
        return true;
    }
    // Otherwise any peer could speak for any player.
    NetworkError("A %s from %s, which is not the proxy in use, was dropped.", what, sender.ToString().c_str());
    return false;
}

// Scripts get kServerInitialized in both outcomes and can tell them apart by the value: -1 when
// the proxy reports port 0, -2 when it gives a relay port. The port is stored before the event, so
// code that the event runs can already use it.
void NetworkManager::HandleRelayReply()
{
    if (!IsFromProxyInUse("proxy relay reply"))
    {
        return;
    }
    NetBitStream& in = m_BitStream;
    in.ResetReadPointer();
    NetworkMessages::RelaySetupReply reply;
    if (!NetworkMessages::ReadRelaySetupReply(in, reply))
    {
        return; // the dispatcher checked its length
    }
    NetworkLogFull("Proxy version %d", reply.proxyVersion);
    if (reply.relayPort == 0)
    {
        NetworkLogFull("Failed to initialize relay service from proxy server. No available ports reported.");
        SendNetworkEventToScripts(kServerInitialized, -1);
        return;
    }
    m_RelayPort = reply.relayPort;
    NetworkLogFull("Successfully initialized relay service from proxy server. Using port %u.", unsigned(m_RelayPort));
    SendNetworkEventToScripts(kServerInitialized, -2);
}

// The outer packet's sender is the proxy, so the cases below act on `source`, the player's address
// from inside the message. Using m_Packet->systemAddress would credit the players' calls and
// disconnects to the proxy.
void NetworkManager::HandleRelayedMessage()
{
    if (!IsFromProxyInUse("relayed message"))
    {
        return;
    }
    NetBitStream& in = m_BitStream;
    in.ResetReadPointer();
    NetworkMessages::Relay relay;
    // The outer id takes byte 0 and the address the next six, so the inner message starts at byte
    // 7. If that byte is 27, a time stamp of 1 + 8 bytes comes first and the id is at 7 + 9 = 16,
    // as for a state update with 127 or 128 there.
    const uint8_t relayedID = NetworkMessages::RelayedMessageID(m_Packet->data, m_Packet->length);
    if (!NetworkMessages::ReadRelay(in, relay) || relayedID == 0)
    {
        NetworkError("A relayed message from %s is shorter than its relayed id; it is ignored.",
                     m_Packet->systemAddress.ToString().c_str());
        return;
    }
    const PeerAddress source = relay.address;
    const uint32_t innerLength = uint32_t(relay.message.size());
    switch (relayedID)
    {
        case VorlaNet::kMessageRemoteProcedureCall:
            if (const char* error = m_Peer->HandleRpcPacket(relay.message.data(), innerLength, source))
            {
                NetworkError("Error receiving proxy RPC: %s", error);
            }
            return;
        case VorlaNet::kMessageDisconnectionNotice:
            NetworkLog("A proxied client has disconnected from this server. Player ID %d, IP %s",
                       GetPlayerIndex(source), source.ToString().c_str());
            HandleClientDisconnected(source);
            return;
        case NetworkMessages::kStateUpdate:
        case NetworkMessages::kInitialState:
        {
            NetworkLogFull("State update from client %s, through proxy", source.ToString().c_str());
            PacketHandler handler = GetHooks().handlers[kStateUpdateSlot];
            if (handler == nullptr)
            {
                return;
            }
            // The state handler sees the relayed message as a packet of the relayed player.
            VorlaNet::Packet inner = *m_Packet;
            // Address, data and both lengths must change together; the other fields stay those of
            // the outer packet. bitSize counts bits, so 30 bytes give 240.
            inner.systemAddress = source;
            inner.data = relay.message.data();
            inner.length = innerLength;
            inner.bitSize = innerLength * 8;
            VorlaNet::Packet* outer = m_Packet;
            // A handler can reach its packet through the manager as well as through its arguments,
            // so m_Packet and m_BitStream are switched before the call. `inner` lives in this
            // block, so m_Packet has to return to the outer packet before the block ends.
            m_Packet = &inner;
            m_BitStream.SetData(inner.data, inner.length);
            handler(*this, inner, relayedID);
            m_Packet = outer;
            return;
        }
        case NetworkMessages::kClientHello:
        {
            int32_t proxyVersion = 0;
            // The stream now covers the inner message alone: one id byte, then the int32, so a
            // hello needs at least 5 bytes. The player is then admitted by `source`, as a direct
            // one would be by its own address.
            m_BitStream.SetData(relay.message.data(), innerLength);
            if (!m_BitStream.IgnoreBytes(1) || !m_BitStream.ReadInt32(proxyVersion))
            {
                NetworkError("A relayed hello from %s is shorter than its proxy version; it is ignored.",
                             source.ToString().c_str());
                return;
            }
            NetworkLogFull("Proxy version %d", proxyVersion);
            HandleClientHello(source);
            return;
        }
        default:
            NetworkError("Unhandled relayed message %d from %s", relayedID, source.ToString().c_str());
            return;
    }
}
