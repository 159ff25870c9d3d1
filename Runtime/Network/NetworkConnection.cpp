// The network manager's connection handling: starting a server, connecting, the handshake of
// messages 131 and 129, the kit's connection events and the view-id allocator they set up.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Network/LocalAddresses.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"

#include <algorithm>
#include <cstring>

using VorlaNet::NetBitStream;
using VorlaNet::PeerAddress;

namespace
{
// clang-format off
// Kept whole, so each reads as the one line it is.
constexpr const char* kCannotResolveProxy = "Cannot resolve proxy address, make sure you are connected to the internet before connecting to a server.";
constexpr const char* kConnectRefused = "Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.";
constexpr const char* kProxyPasswordRefused = "The proxy server is using a password and has refused our connection because we did not set it correctly.";
constexpr const char* kPasswordRefused = "The remote system is using a password and has refused our connection because we did not set the correct password.";

// clang-format on

void SendIntToScripts(const MessageIdentifier& message, int32_t value)
{
    MessageData data;
    data.SetInt(value);
    SendMessageToAllActiveGameObjects(message, data);
}

// The packet argument goes unused in these three adapters: the manager methods read the sender and
// data from m_Packet, which has to hold the packet being handled when a hook runs.
void ConnectionEvents(NetworkManager& manager, VorlaNet::Packet&, uint8_t messageID)
{
    manager.HandleConnectionEvent(messageID);
}

void PlayerSetup(NetworkManager& manager, VorlaNet::Packet&, uint8_t)
{
    manager.HandlePlayerSetup();
}

// The unassigned address marks the hello as a direct one, so HandleClientHello takes the client's
// address from the packet itself.
void ClientHello(NetworkManager& manager, VorlaNet::Packet&, uint8_t)
{
    manager.HandleClientHello(VorlaNet::UNASSIGNED_SYSTEM_ADDRESS);
}

// The bool exists for its initialiser, which runs during static initialisation and puts the three
// functions into the manager's hook table. Without it those slots would not lead to the handlers
// above.
const bool g_ConnectionHandlersInstalled = []
{
    NetworkManager::Hooks& hooks = NetworkManager::GetHooks();
    hooks.handlers[NetworkManager::kConnectionEventsSlot] = &ConnectionEvents;
    hooks.handlers[NetworkManager::kPlayerSetupSlot] = &PlayerSetup;
    hooks.handlers[NetworkManager::kClientHelloSlot] = &ClientHello;
    return true;
}();
} // namespace

// Starts the allocator afresh under a new batch size. The batch lists are cleared along with it
// because a batch number turns into ids through m_BatchSize, so batches and free ranges recorded
// under another size would name the wrong ids.
void NetworkViewIDAllocator::Reset(uint32_t batchSize, int32_t minimumViewIDs, int32_t foreignOwner, int32_t ownPlayer)
{
    m_BatchSize = batchSize;
    m_MinimumViewIDs = minimumViewIDs;
    m_ForeignOwner = foreignOwner;
    m_OwnPlayer = ownPlayer;
    m_BatchOwners.clear();
    m_OwnBatches.clear();
    m_FreeRanges.clear();
    m_OutstandingRequests = 0;
}

// Hands out the next batch number and records its owner. The number is the position in
// m_BatchOwners, so entries must not be removed or reordered: with three entries present, the new
// batch is 3, and FindOwner later reads element 3 to learn whose it is.
uint32_t NetworkViewIDAllocator::AllocateBatch(int32_t player)
{
    m_BatchOwners.push_back(player);
    return uint32_t(m_BatchOwners.size() - 1);
}

// Takes a batch granted to this peer and opens its whole id range for use: with a batch size of
// 50, batch 2 gives the 50 ids from 100 to 149. The multiplication is unchecked here, so
// HandlePlayerSetup asks BatchFits first.
void NetworkViewIDAllocator::AddOwnBatch(uint32_t batch)
{
    m_OwnBatches.push_back(batch);
    m_FreeRanges.push_back(FreeRange{batch * m_BatchSize, int32_t(m_BatchSize)});
}

// Finds the player who owns a view id, in one of two ways. A peer that holds no batches of its own
// looks the batch up in the table AllocateBatch fills, while a peer with own batches can tell just
// its own ids from foreign ones.
int32_t NetworkViewIDAllocator::FindOwner(const NetworkViewID& id) const
{
    // Scene ids come from no batch, so they go to the foreign owner, which HandlePlayerSetup sets
    // to the server's player number on a client.
    if (id.type == NetworkViewID::kScene)
    {
        return m_ForeignOwner;
    }
    // A batch size of 0 is mapped to batch 0 to avoid dividing by zero. With a size of 50, id 149
    // lies in batch 2 and id 150 in batch 3.
    const uint32_t batch = m_BatchSize != 0 ? id.id / m_BatchSize : 0;
    if (m_OwnBatches.empty())
    {
        // A batch that was not handed out has no owner, and -1 says so.
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    }
    return std::find(m_OwnBatches.begin(), m_OwnBatches.end(), batch) != m_OwnBatches.end() ? m_OwnPlayer
                                                                                            : m_ForeignOwner;
}

bool NetworkManager::IsViewIDMine(const NetworkViewID& id) const
{
    return m_NetworkViewIDAllocator.FindOwner(id) == m_PlayerID;
}

// Finds the lowest free bit in the bitmap of per-player state slots, marks it used and prepares
// each view for the player who gets it. Slots given back by ReleaseInitialStateIndex are reused
// before the bitmap grows.
int32_t NetworkManager::AllocateInitialStateIndex()
{
    uint32_t index = 0;
    while (index < m_UsedInitIndexBits && ((m_UsedInitIndexWords[index / 32] >> (index % 32)) & 1u) != 0)
    {
        ++index;
    }
    // No free slot was found, so the bitmap grows by one bit and the word count is rounded up.
    // With 32 slots in use, index is 32, the bit count becomes 33 and (33 + 31) / 32 gives two
    // words.
    if (index == m_UsedInitIndexBits)
    {
        ++m_UsedInitIndexBits;
        m_UsedInitIndexWords.resize((m_UsedInitIndexBits + 31) / 32, 0);
    }
    m_UsedInitIndexWords[index / 32] |= 1u << (index % 32);
    // The slot may have belonged to a player who left. Clearing the sent flag makes the views
    // count as not yet sent to the newcomer, and scope is set back to true for the same reason.
    for (NetworkView* view : m_AllSources)
    {
        view->SetInitialStateSent(int32_t(index), false);
        view->SetInScope(int32_t(index), true);
    }
    return int32_t(index);
}

// Frees a slot for the next player; index 33 clears bit 1 of word 1. A negative index or one past
// the bitmap is ignored, and the bitmap keeps its size.
void NetworkManager::ReleaseInitialStateIndex(int32_t index)
{
    if (index >= 0 && uint32_t(index) < m_UsedInitIndexBits)
    {
        m_UsedInitIndexWords[uint32_t(index) / 32] &= ~(1u << (uint32_t(index) % 32));
    }
}

// Opens the listening socket and takes the server role as player 0. The role, player number and
// limits are set after Startup succeeds, so a failure leaves them as they were. With a proxy in
// use it also starts a connection there, and a failure of that step is logged while the result
// stays true.
bool NetworkManager::InitializeServer(int32_t maxConnections, uint16_t port, const char* listenAddress)
{
    if (m_Peer == nullptr)
    {
        NetworkError("Failed to initialize network interface: no networking kit is installed.");
        return false;
    }
    VorlaNet::SocketDescriptor socket;
    socket.port = port;
    if (listenAddress != nullptr)
    {
        std::strncpy(socket.hostAddress, listenAddress, sizeof(socket.hostAddress) - 1);
    }
    // Startup takes a 16-bit count, so the value is limited before the cast: 70000 becomes 65535,
    // where a bare cast would wrap to 4464, and a negative count becomes 0.
    const int32_t connections = std::clamp(maxConnections, 0, 0xFFFF);
    if (!m_Peer->Startup(uint16_t(connections), 1, socket, 0))
    {
        ErrorString(FormatString("Failed to initialize network interface. Is the listen port %u already in use?",
                                 unsigned(port))
                        .c_str());
        return false;
    }
    m_PeerType = kServer;
    m_PlayerID = 0;
    m_SendingEnabled = ~0u;
    m_MaxConnections = connections;
    NetworkLog("Running as server. Player ID is 0.");
    SendIntToScripts(kServerInitialized, 0);
    // Its 14 brings the relay set-up.
    if (m_UseProxy && ResolveDefaultAddress(m_ProxyAddress, kProxyHostSetting, kCannotResolveProxy))
    {
        const std::string proxyHost = m_ProxyAddress.ToString(false);
        if (!m_Peer->Connect(proxyHost.c_str(), m_ProxyAddress.port,
                             reinterpret_cast<const uint8_t*>(m_ProxyPassword.data()), int32_t(m_ProxyPassword.size())))
        {
            ErrorString(
                FormatString("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()).c_str());
        }
    }
    return true;
}

// Starts a connection to a server, directly or through the proxy. A result of 0 means that the
// request went out, not that the peer is connected: the role and player number follow in
// HandlePlayerSetup. A result of -2 stands for a proxy that could not be resolved or reached, -3
// for a missing kit or a refused direct request.
int32_t NetworkManager::Connect(const char* address, uint16_t port, const EngineString& password)
{
    if (m_Peer == nullptr)
    {
        ErrorString("Failed to connect: no networking kit is installed.");
        return -3;
    }
    // With the flag off, an accepted connection leads to the client hello; left on, one from the
    // facilitator would start a punchthrough.
    if (m_UseNat)
    {
        m_UseNat = false;
        if (m_NatPunchthrough != nullptr)
        {
            m_Peer->DetachPlugin(*m_NatPunchthrough);
        }
    }
    // The peer may be running already, as when the pong case of HandleConnectionEvent calls in
    // here, and is then used as it is.
    if (!m_Peer->IsActive())
    {
        VorlaNet::SocketDescriptor socket;
        m_Peer->Startup(2, 1, socket, 0);
    }
    if (m_UseProxy)
    {
        if (!ResolveDefaultAddress(m_ProxyAddress, kProxyHostSetting, kCannotResolveProxy))
        {
            return -2;
        }
        const std::string proxyHost = m_ProxyAddress.ToString(false);
        const uint8_t* proxyPassword = reinterpret_cast<const uint8_t*>(m_ProxyPassword.data());
        if (!m_Peer->Connect(proxyHost.c_str(), m_ProxyAddress.port, proxyPassword, int32_t(m_ProxyPassword.size())))
        {
            ErrorString(
                FormatString("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()).c_str());
            return -2;
        }
        NetworkLog("Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
        // The connection goes to the proxy, so the real server's address and password are kept
        // here until the proxy accepts. The hello built in HandleConnectionEvent then carries
        // them.
        PeerAddress server{0, port, 0};
        server.SetBinaryAddress(address);
        m_ServerAddress = server;
        if (!password.empty())
        {
            m_ServerPassword = password;
        }
    }
    else if (!m_Peer->Connect(address, port, reinterpret_cast<const uint8_t*>(password.data()),
                              int32_t(password.size())))
    {
        ErrorString(kConnectRefused);
        return -3;
    }
    NetworkLog("Running as client. No player ID set yet.");
    return 0;
}

// Reacts to the kit's connection messages according to this peer's role and to who sent them. The
// sender is compared with the helper services (facilitator, proxy, connection tester) before it is
// taken for a game server or player, so the order of the checks matters. Failed attempts reach
// scripts as kFailedToConnect with the message id as the value.
void NetworkManager::HandleConnectionEvent(uint8_t messageID)
{
    const PeerAddress sender = m_Packet != nullptr ? m_Packet->systemAddress : VorlaNet::UNASSIGNED_SYSTEM_ADDRESS;
    const std::string senderText = sender.ToString();
    switch (messageID)
    {
        case VorlaNet::kMessageConnectionAccepted:
        {
            // For a client using NAT punchthrough, the accepted connection is to the facilitator
            // and not to the game server, so no hello is sent yet.
            if (m_UseNat && sender == m_FacilitatorID && m_PeerType != kServer)
            {
                StartPunchthrough();
                return;
            }
            if (sender == m_FacilitatorID && m_PeerType == kServer)
            {
                NetworkLog("Connected to facilitator at %s\n", senderText.c_str());
                return;
            }
            // A server is accepted by its proxy as a result of InitializeServer, and answers with
            // the relay set-up in place of a hello.
            if (sender == m_ProxyAddress && m_PeerType == kServer)
            {
                SendRelaySetup();
                return;
            }
            NetBitStream hello;
            bool sent = false;
            if (!m_UseProxy)
            {
                NetworkMessages::WriteClientHello(hello);
                // HandlePlayerSetup later compares the set-up's sender with this address, so it is
                // taken from the packet that accepted the connection.
                m_ServerAddress = sender;
                sent = m_Peer->Send(hello, VorlaNet::HIGH_PRIORITY, VorlaNet::RELIABLE_ORDERED, 0, sender, false);
            }
            else
            {
                // The proxied hello goes to the proxy but names the server it is meant for and
                // carries that server's password, since this peer has no connection to the server
                // itself.
                NetworkMessages::ClientHelloViaProxy viaProxy;
                viaProxy.server = m_ServerAddress;
                viaProxy.hasPassword = !m_ServerPassword.empty();
                viaProxy.password.assign(m_ServerPassword.data(), m_ServerPassword.size());
                viaProxy.natInUse = m_UseNat;
                NetworkMessages::WriteClientHelloViaProxy(hello, viaProxy);
                // The hello has been written by now, so this copy of the password is overwritten
                // before it goes out of scope.
                std::fill(viaProxy.password.begin(), viaProxy.password.end(), '\0');
                NetworkLog("Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str());
                sent =
                    m_Peer->Send(hello, VorlaNet::HIGH_PRIORITY, VorlaNet::RELIABLE_ORDERED, 0, m_ProxyAddress, false);
            }
            if (!sent)
            {
                ErrorString("Failed to send client init to server.");
            }
            NetworkLog("Connected to %s\n", senderText.c_str());
            return;
        }
        case VorlaNet::kMessageConnectionAttemptFailed:
            ErrorString(
                FormatString("The connection request to %s failed. Are you sure the server can be connected to?",
                             senderText.c_str())
                    .c_str());
            SendIntToScripts(kFailedToConnect, messageID);
            return;
        case VorlaNet::kMessageAlreadyConnected:
            NetworkError("Failed to connect to %s because this system is already connected. This can occur when the "
                         "network connection is disconnected too quickly for the remote system to receive the "
                         "disconnect notification, for example when using Network.Disconnect(0).",
                         senderText.c_str());
            SendIntToScripts(kFailedToConnect, messageID);
            return;
        // A connection alone does not make a player: a server just logs it here and adds the
        // record when the hello arrives. The tester's connection is handled first in either role,
        // and a peer that is not a server closes other incoming connections.
        case VorlaNet::kMessageNewIncomingConnection:
            if (sender == m_ConnTesterAddress)
            {
                HandleReachedByTester();
                return;
            }
            if (m_PeerType == kServer)
            {
                NetworkLog("New connection established (%s)", senderText.c_str());
                return;
            }
            m_Peer->CloseConnection(sender, true, 0, VorlaNet::LOW_PRIORITY);
            NetworkError("New incoming connection but not a server.");
            return;
        case VorlaNet::kMessageNoFreeIncomingConnections:
            ErrorString("The system we attempted to connect to is not accepting new connections.");
            SendIntToScripts(kFailedToConnect, messageID);
            return;
        case VorlaNet::kMessageDisconnectionNotice:
        case VorlaNet::kMessageConnectionLost:
            // These addresses belong to services and have no player record. Without the early
            // return, a server would go on to HandleClientDisconnected and report an unknown
            // client.
            if (m_PeerType == kServer && (sender == m_OldMasterServerID || sender == m_OldFacilitatorID))
            {
                return;
            }
            if (sender == m_ConnTesterAddress)
            {
                return;
            }
            if (sender == m_FacilitatorID && m_PeerType == kServer)
            {
                ReconnectFacilitator();
                return;
            }
            // This comes before the client branch because HandlePlayerSetup sets a proxied
            // client's server address to the proxy's. For such a client, losing the proxy means
            // losing the server, and scripts are told so.
            if (sender == m_ProxyAddress)
            {
                NetworkLogFull("Lost connection to proxy server at %s", senderText.c_str());
                if (m_PeerType == kClient)
                {
                    SendIntToScripts(kDisconnectedFromServer, messageID);
                }
                return;
            }
            if (m_PeerType == kClient)
            {
                LogString("The server has disconnected from the client. Most likely the server has shut down.");
                HandleServerDisconnected(messageID);
                return;
            }
            if (m_PeerType == kServer)
            {
                // The player number has to be looked up before the next call, which removes the
                // record.
                NetworkLog("A client has disconnected from this server. Player ID %d, IP %s", GetPlayerIndex(sender),
                           senderText.c_str());
                HandleClientDisconnected(sender);
            }
            return;
        case VorlaNet::kMessagePublicKeyMismatch:
            ErrorString("We preset an RSA public key which does not match what the system we connected to is using.");
            SendIntToScripts(kFailedToConnect, messageID);
            return;
        case VorlaNet::kMessageBanned:
            ErrorString("We are banned from the system we attempted to connect to.");
            SendIntToScripts(kFailedToConnect, messageID);
            return;
        case VorlaNet::kMessageInvalidPassword:
            // The proxy and the server have separate passwords, so the sender decides which one
            // the message blames.
            ErrorString(sender == m_ProxyAddress ? kProxyPasswordRefused : kPasswordRefused);
            SendIntToScripts(kFailedToConnect, messageID);
            return;
        case VorlaNet::kMessageModifiedPacket:
            ErrorString("A packet has been tampered with in transit.");
            return;
        case VorlaNet::kMessagePong:
            LogString(FormatString("Received pong from %s", senderText.c_str()).c_str());
            if (m_NATPingPending)
            {
                // Cleared before connecting, so that a further pong does not start a second
                // attempt.
                m_NATPingPending = false;
                // Connect takes the password by reference and may assign it to m_ServerPassword,
                // so it is given a copy and not the member itself.
                const EngineString password = m_ServerPassword;
                Connect(sender.ToString(false).c_str(), sender.port, password);
            }
            return;
        default:
            return;
    }
}

// Turns a client's hello into a player: it checks role, address and version, then gives out a
// player number, a state slot and view-id batches, and sends them back as the player set-up. A
// relayed address other than the unassigned one means that the hello came through the proxy, and
// that address is then the player's.
void NetworkManager::HandleClientHello(const PeerAddress& relayed)
{
    if (m_Packet == nullptr)
    {
        return;
    }
    const bool isRelayed = relayed != VorlaNet::UNASSIGNED_SYSTEM_ADDRESS;
    const PeerAddress address = isRelayed ? relayed : m_Packet->systemAddress;
    if (m_PeerType != kServer)
    {
        NetworkError("A client hello from %s reached a peer that is not a server; it is ignored.",
                     address.ToString().c_str());
        return;
    }
    // The check stands before anything is allocated; a repeated hello would otherwise take another
    // number, slot and set of batches for the same address.
    if (FindPlayerRecord(address) != nullptr)
    {
        NetworkError("A second client hello from %s was refused: that address is already a player.",
                     address.ToString().c_str());
        return;
    }
    // A relayed hello's stream is already past the proxy's version.
    NetBitStream& stream = m_BitStream;
    int32_t version = 0;
    bool read = false;
    if (isRelayed)
    {
        read = stream.ReadInt32(version);
    }
    else
    {
        stream.ResetReadPointer();
        if (m_Packet->length > 0 && m_Packet->data[0] == VorlaNet::kMessageTimestamp)
        {
            // A timestamped packet has 9 bytes in front of the hello, which must be skipped before
            // the message is read.
            stream.IgnoreBytes(9);
        }
        read = NetworkMessages::ReadClientHello(stream, version);
    }
    if (!read)
    {
        NetworkError("A client hello from %s is shorter than its version; it is ignored.", address.ToString().c_str());
        return;
    }
    // The number rises with each accepted hello and is not lowered when a player leaves: with 4 as
    // the highest, the next player is 5 even if player 2 has gone.
    const int32_t index = ++m_HighestPlayerID;
    NetworkLogFull("Network protocol version %d connected", version);

    NetworkPlayerRecord record;
    record.playerIndex = index;
    record.initIndex = AllocateInitialStateIndex();
    record.address = address;
    record.guid = EngineString(m_Packet->guid.ToString().c_str());
    NetBitStream reply;
    if (isRelayed)
    {
        record.relayed = true;
        NetworkLog("Registering new proxied client %s", address.ToString().c_str());
        // The proxy needs to know whom the reply is for, so the relay marker and the client's
        // address go in front of the set-up in the same stream.
        reply.WriteByte(NetworkMessages::kRelayRequest);
        NetworkMessages::WritePeerAddress(reply, address);
    }
    m_Players.push_back(record);

    NetworkMessages::PlayerSetup setup;
    setup.serverPlayer = m_PlayerID;
    setup.newPlayer = index;
    setup.batchSize = m_NetworkViewIDAllocator.GetBatchSize();
    const uint32_t batches = NetworkMessages::BatchCount(m_MinimumAllocatableViewIDs, setup.batchSize);
    for (uint32_t i = 0; i < batches; ++i)
    {
        // Each batch is recorded under the new player's number, which is how the server's
        // FindOwner later recognises ids the client makes from it.
        setup.batches.push_back(m_NetworkViewIDAllocator.AllocateBatch(index));
    }
    NetworkMessages::WritePlayerSetup(reply, setup);
    NetworkLogFull("Allocated %d batches of size %d for player %d", int32_t(batches), int32_t(setup.batchSize), index);
    // The reply goes to whoever delivered the hello. For a relayed client that is the proxy, while
    // the record holds the client's own address.
    if (m_Peer->Send(reply, VorlaNet::HIGH_PRIORITY, VorlaNet::RELIABLE_ORDERED, 0, m_Packet->systemAddress, false))
    {
        NetworkLog("Sent initalization to player %d", index);
        // Buffered RPCs follow the set-up because the client has no player number or view-id
        // batches before it.
        SendBufferedRPCs(record);
    }
    else
    {
        ErrorString("Failed to send initialization message to new client");
    }
    SendIntToScripts(kPlayerConnected, index);
}

// The client's half of the handshake: applies the number, owners and batches the server chose,
// records the server as a player and takes the client role. Until this succeeds, the peer is not a
// client, even though its connection was accepted.
void NetworkManager::HandlePlayerSetup()
{
    if (m_Packet == nullptr)
    {
        return;
    }
    const PeerAddress sender = m_Packet->systemAddress;
    // Through a proxy the set-up arrives from the proxy's address, so that is the one to compare
    // with.
    const PeerAddress server = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
    if (sender != server)
    {
        NetworkError("A player set-up from %s, which is not the server this peer connected to, was dropped.",
                     sender.ToString().c_str());
        return;
    }
    NetBitStream& stream = m_BitStream;
    stream.ResetReadPointer();
    if (m_Packet->length > 0 && m_Packet->data[0] == VorlaNet::kMessageTimestamp)
    {
        stream.IgnoreBytes(9);
    }
    // Read whole before anything is applied.
    NetworkMessages::PlayerSetup setup;
    if (!NetworkMessages::ReadPlayerSetup(stream, setup))
    {
        NetworkError("A player set-up from %s is shorter than its batch count says; it was dropped.",
                     sender.ToString().c_str());
        return;
    }
    m_PlayerID = setup.newPlayer;
    // Reset has to run before the loop below: it empties the batch lists and sets the batch size
    // from which AddOwnBatch works out the id ranges.
    m_NetworkViewIDAllocator.Reset(setup.batchSize, m_MinimumAllocatableViewIDs, setup.serverPlayer, setup.newPlayer);
    for (uint32_t batch : setup.batches)
    {
        // A batch whose ids would pass the largest allocated id is refused, as a delivered batch is.
        if (!m_NetworkViewIDAllocator.BatchFits(batch))
        {
            ErrorString("Failed receiving RPC batch index");
            // A refused batch is left out by itself; the remaining batches are still added.
            continue;
        }
        m_NetworkViewIDAllocator.AddOwnBatch(batch);
    }
    NetworkPlayerRecord record;
    record.playerIndex = setup.serverPlayer;
    record.initIndex = 0;
    record.address = sender;
    m_Players.push_back(record);
    m_PeerType = kClient;
    m_SendingEnabled = ~0u;
    if (m_UseProxy)
    {
        // From here on the proxy stands in for the server, replacing the real address that Connect
        // stored for the hello.
        m_ServerAddress = m_ProxyAddress;
    }
    MessageData none;
    // Scripts hear of the connection last, so their handlers already find the player number, the
    // view-id batches and the server's record in place.
    SendMessageToAllActiveGameObjects(kConnectedToServer, none);
    NetworkLog("Set player ID to %d\n", m_PlayerID);
}

// Tells scripts that a player has left, then frees the state slot and removes the record. During
// the script call the record is still in the table, marked as disconnected.
void NetworkManager::HandleClientDisconnected(const PeerAddress& address)
{
    auto found = std::find_if(m_Players.begin(), m_Players.end(),
                              [&](const NetworkPlayerRecord& record) { return record.address == address; });
    if (found == m_Players.end())
    {
        ErrorString("A client which was not in the connected player list disconnected. ???");
        return;
    }
    found->disconnected = true;
    // Both numbers are copied before scripts run, because a handler that changes m_Players could
    // invalidate the iterator.
    const int32_t index = found->playerIndex;
    const int32_t initIndex = found->initIndex;
    SendIntToScripts(kPlayerDisconnected, index);
    // Released after the script call, so a player added during it cannot be given the slot while
    // the old record still uses it.
    ReleaseInitialStateIndex(initIndex);
    // A script message handler may have changed the table meanwhile.
    m_Players.erase(std::remove_if(m_Players.begin(), m_Players.end(),
                                   [&](const NetworkPlayerRecord& record) { return record.playerIndex == index; }),
                    m_Players.end());
}

// Scripts are told first, while the role and the player table still describe the lost connection;
// both are reset afterwards.
void NetworkManager::HandleServerDisconnected(uint8_t messageID)
{
    SendIntToScripts(kDisconnectedFromServer, messageID);
    m_PeerType = kDisconnected;
    m_Players.clear();
}
