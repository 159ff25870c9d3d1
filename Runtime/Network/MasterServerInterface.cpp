/*
 * Announces a running game to the master server and fetches the list of other hosts from it.
 * Registration travels over the game's own peer through m_RegistrationClient, while host list
 * queries use a separate peer, m_Peer, with m_QueryClient. Both sides share m_MasterServerAddress
 * and m_GameType, and packets from either peer end up in HandlePacket. When no connection exists
 * yet, a call starts one, sets a pending flag and returns; the accepted packet later clears the
 * flag and repeats the call. UpdateNetworking drives the periodic host updates and drains the
 * query peer.
 */
#include "Runtime/Network/MasterServerInterface.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using VorlaNet::DatabaseCell;
using VorlaNet::NetBitStream;
using VorlaNet::PeerAddress;

namespace
{
// clang-format off
constexpr const char* kCannotResolveMasterServer = "Cannot resolve master server address, you must be connected to the internet before using it or set the address to something accessible to you.";
constexpr const char* kAlreadyConnectedToMaster = "Already connected to the master server, the server probably hasn't cleaned up because of an abrupt disconnection.";
constexpr const char* kMalformedHostList = "Received malformed data in the host list from the master server\n";
// clang-format on

constexpr std::array<uint8_t, 3> kRowPrefix{2, 0, 0};
constexpr uint8_t kUpdateMode = 1;
// RegisterHost silently ignores calls that come sooner than this after the last update was sent.
constexpr double kRegistrationRepeatSeconds = 2.0;
// How long after the last QueryHostList call the query peer stays open when nothing is registered
// or pending.
constexpr double kQueryPeerIdleSeconds = 20.0;
// The row's cells by position: the first four are the master server's own.
constexpr size_t kNatCell = 4;
// RefreshCells sends its cells without the master server's four, so a position there is four
// lower: the game name is cell 1 when sent and cell 5 in a reply. A change of order on one side
// needs the same change here.
constexpr size_t kNameCell = 5;
constexpr size_t kPlayersCell = 6;
constexpr size_t kLimitCell = 7;
constexpr size_t kPasswordCell = 8;
constexpr size_t kAddressCell = 9;
constexpr size_t kPortCell = 10;
constexpr size_t kCommentCell = 11;
constexpr size_t kExtraCell = 12;

// Runs during static initialization, so the class and its hooks are in place without an explicit
// call. The hooks look up the manager each time they are called and do nothing, or answer false,
// while there is none.
const bool g_MasterServerProvided = []
{
    RegisterClassImplementation(MasterServerInterface::kClassID,
                                ClassImplementation{&ProduceObject<MasterServerInterface>,
                                                    int32_t(sizeof(MasterServerInterface)), nullptr, nullptr, nullptr});
    NetworkManager::Hooks& hooks = NetworkManager::GetHooks();
    hooks.isMasterServer = [](const PeerAddress& sender)
    {
        const MasterServerInterface* master = GetMasterServerInterfacePtr();
        return master != nullptr && master->IsMasterServer(sender);
    };
    hooks.disconnectMasterServer = []
    {
        if (MasterServerInterface* master = GetMasterServerInterfacePtr())
        {
            master->UnregisterHost();
            master->ShutdownQueries();
        }
    };
    // Brings packets that arrive on the game peer into the same HandlePacket that UpdateNetworking
    // uses for the query peer.
    hooks.handlers[NetworkManager::kMasterServerSlot] = [](NetworkManager&, VorlaNet::Packet& packet, uint8_t)
    {
        if (MasterServerInterface* master = GetMasterServerInterfacePtr())
        {
            master->HandlePacket(packet);
        }
    };
    return true;
}();

DatabaseCell NumberCell(const char* name, double value)
{
    DatabaseCell cell;
    cell.name = name;
    cell.type = VorlaNet::kCellNumber;
    cell.number = value;
    return cell;
}

DatabaseCell BytesCell(const char* name, VorlaNet::DatabaseCellType type, const void* data, size_t size)
{
    DatabaseCell cell;
    cell.name = name;
    cell.type = type;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The bytes are copied, so the source, such as the local slot array in RefreshCells, may go
    // away afterwards.
    cell.bytes.assign(bytes, bytes + size);
    return cell;
}

EngineString CellText(const DatabaseCell& cell)
{
    return EngineString(reinterpret_cast<const char*>(cell.bytes.data()), cell.bytes.size());
}

// A double cell as the int32 it stands for; out-of-range values are clamped, not undefined.
int32_t CellInt(const DatabaseCell& cell)
{
    const double value = cell.number;
    // Only NaN differs from itself. It has to be caught first, because both range tests below are
    // false for NaN and it would reach the cast.
    if (!(value == value))
    {
        return 0;
    }
    if (value <= double(std::numeric_limits<int32_t>::min()))
    {
        return std::numeric_limits<int32_t>::min();
    }
    if (value >= double(std::numeric_limits<int32_t>::max()))
    {
        return std::numeric_limits<int32_t>::max();
    }
    // The cast drops the fraction toward zero: 3.9 gives 3 and -3.9 gives -3.
    return int32_t(value);
}

// Outside text as printable characters: anything else as \xNN.
std::string Escaped(const uint8_t* bytes, size_t length)
{
    std::string text;
    text.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        const uint8_t c = bytes[i];
        // The backslash is escaped too, so a literal one cannot be mistaken for the start of an
        // escape: a newline becomes \x0A and a backslash \x5C.
        if (c >= 0x20 && c < 0x7F && c != '\\')
        {
            text.push_back(char(c));
        }
        else
        {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\x%02X", c);
            text += escape;
        }
    }
    return text;
}
} // namespace

VORLA_IMPLEMENT_MANAGER_TRANSFERS(MasterServerInterface, "MasterServerInterface")

MasterServerInterface::MasterServerInterface(MemLabelIdentifier label)
    : GlobalGameManager(label)
    , m_Peer(VorlaNet::CreatePeer())
    , m_LastQueryTime(NetworkWallClock())
{
}

MasterServerInterface::~MasterServerInterface()
{
    DetachRegistrationClient();
    // After CleanupBeforeDelete the pointer is null and DestroyPeer returns at once, so the peer
    // is not destroyed twice.
    VorlaNet::DestroyPeer(m_Peer);
}

void MasterServerInterface::CleanupBeforeDelete()
{
    // The game peer must not keep a plug-in that goes with this object.
    DetachRegistrationClient();
    VorlaNet::DestroyPeer(m_Peer);
    m_Peer = nullptr;
    GlobalGameManager::CleanupBeforeDelete();
}

// Takes the registration plug-in off whichever peer holds it, and does nothing when none does.
// RegisterHost and SendHostUpdate call it before attaching to a new game peer, so the plug-in does
// not stay on the old one.
void MasterServerInterface::DetachRegistrationClient()
{
    VorlaNet::NetPeer* attachedTo = m_RegistrationClient.GetPeer();
    if (attachedTo == nullptr)
    {
        return;
    }
    // Detached only from the game peer that still exists; a destroyed one took its plug-ins along.
    const NetworkManager* network = GetNetworkManagerPtr();
    if (network != nullptr && network->GetPeer() == attachedTo)
    {
        attachedTo->DetachPlugin(m_RegistrationClient);
    }
    else
    {
        m_RegistrationClient.OnDetach(*attachedTo);
    }
}

bool MasterServerInterface::IsMasterServer(const PeerAddress& address) const
{
    // An address that is not set matches no sender. Otherwise the IPv4 part and port must both
    // agree; the system index plays no part.
    return m_MasterServerAddress.IsSet() && address == m_MasterServerAddress;
}

// Rebuilds the row that describes this host and answers whether it differs from the one in
// m_Cells. SendHostUpdate skips sending on false, while RegisterHost ignores the answer and sends
// the row anyway.
bool MasterServerInterface::RefreshCells()
{
    const NetworkManager* network = GetNetworkManagerPtr();
    LocalAddressSlots slots;
    const int addressCount = m_AddressSource != nullptr ? m_AddressSource(slots) : 0;
    if (addressCount == 0)
    {
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
    }
    // A server that is not dedicated has a player of its own, who is not among the connections.
    // With 3 connected players and a limit of 8 the row says 4 and 9; a dedicated server reports 3
    // and 8.
    const int32_t own = m_DedicatedServer ? 0 : 1;
    const bool useNat = network != nullptr && network->IsUsingNat();
    std::vector<DatabaseCell> cells;
    cells.push_back(NumberCell("NAT", useNat ? 1 : 0));
    cells.push_back(BytesCell("Game name", VorlaNet::kCellText, m_GameName.data(), m_GameName.size()));
    cells.push_back(NumberCell("Connected players", (network != nullptr ? network->GetPlayerCount() : 0) + own));
    cells.push_back(NumberCell("Player limit", (network != nullptr ? network->GetMaxConnections() : 0) + own));
    cells.push_back(NumberCell("Password protected", network != nullptr && network->IsIncomingPasswordSet() ? 1 : 0));
    // Only the filled slots are sent, 16 bytes each, so two addresses make 32 bytes. ReadHostList
    // splits the cell by the same slot size. With no address the size is 0 and the slots are not
    // read.
    cells.push_back(BytesCell("IP address", VorlaNet::kCellBinary, slots, size_t(addressCount) * kAddressSlotSize));
    cells.push_back(NumberCell("Port", network != nullptr ? network->GetListeningPort() : 0));
    cells.push_back(BytesCell("Comment", VorlaNet::kCellText, m_Comment.data(), m_Comment.size()));
    // Without an address the row counts as changed, so the periodic step keeps trying.
    if (addressCount > 0 && cells == m_Cells)
    {
        return false;
    }
    m_Cells = std::move(cells);
    return true;
}

// Answers true only when the game peer is already connected to the master server. Otherwise it
// tries to start a connection and answers false, so callers must stop there. The send then happens
// later, when the accepted packet makes HandlePacket call RegisterHost with the stored names.
bool MasterServerInterface::EnsureRegistrationConnection()
{
    NetworkManager* network = GetNetworkManagerPtr();
    VorlaNet::NetPeer* peer = network != nullptr ? network->GetPeer() : nullptr;
    if (peer == nullptr)
    {
        return false;
    }
    if (peer->IsConnected(m_MasterServerAddress))
    {
        return true;
    }
    if (!ResolveDefaultAddress(m_MasterServerAddress, kMasterServerHostSetting, kCannotResolveMasterServer))
    {
        return false;
    }
    // The text leaves out the port because Connect takes it as a separate argument.
    const std::string host = m_MasterServerAddress.ToString(false);
    if (!peer->Connect(host.c_str(), m_MasterServerAddress.port, nullptr, 0))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        SendNetworkEventToScripts(kFailedToConnectToMasterServer, -5);
        return false;
    }
    network->NetworkLog("Attempting to connect to master server at %s:%d", host.c_str(),
                        int32_t(m_MasterServerAddress.port));
    // Set only once an attempt is under way, since its outcome packet is what clears the flag.
    // While it is set, RegisterHost returns early and the periodic update is held back.
    m_PendingRegistration = true;
    return false;
}

// Checks the request, stores its texts and sends a full row, or starts a connection and lets the
// accepted packet call it again. Scripts learn of a rejected request through event 0 for an empty
// game type, 1 for an empty game name and 2 when no server is listening.
void MasterServerInterface::RegisterHost(const EngineString& gameType, const EngineString& gameName,
                                         const EngineString& comment)
{
    if (m_PendingRegistration || NetworkWallClock() - m_LastUpdateTime < kRegistrationRepeatSeconds)
    {
        return;
    }
    NetworkManager* network = GetNetworkManagerPtr();
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        SendNetworkEventToScripts(kMasterServerEvent, 0);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        SendNetworkEventToScripts(kMasterServerEvent, 1);
        return;
    }
    if (network == nullptr || network->GetListeningPort() == 0)
    {
        ErrorString("It's not possible to register a host until it is running.");
        SendNetworkEventToScripts(kMasterServerEvent, 2);
        return;
    }
    // Stored only after the checks, so a rejected call leaves the earlier texts alone, and before
    // connecting, because HandlePacket reads them back to repeat the registration.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    if (m_RegistrationClient.GetPeer() != network->GetPeer())
    {
        DetachRegistrationClient();
        network->GetPeer()->AttachPlugin(m_RegistrationClient);
    }
    if (!EnsureRegistrationConnection())
    {
        return;
    }
    RefreshCells();
    // Set before the send, so a failed attempt also counts toward the two-second limit.
    m_LastUpdateTime = NetworkWallClock();
    VorlaNet::RowUpdate update;
    update.prefix = kRowPrefix;
    update.table = std::string(m_GameType);
    update.mode = kUpdateMode;
    update.cells = m_Cells;
    if (!m_RegistrationClient.UpdateRow(update, m_MasterServerAddress))
    {
        ErrorString("Failed to send the host registration to the master server.");
        return;
    }
    // Positions in m_Cells follow RefreshCells: 2 is the player count, 3 the limit and 4 the
    // password flag, without the offset of four that replies have.
    const bool passworded = m_Cells[4].number != 0.0;
    network->NetworkLogFull("Sent host registration to master server, registering a %sNAT assisted game as\n "
                            "\"%s\", %d, %d, %s, \"%s\"",
                            network->IsUsingNat() ? "" : "non-", m_GameName.c_str(), int32_t(m_Cells[2].number),
                            int32_t(m_Cells[3].number), passworded ? "password protected" : "not password protected",
                            m_Comment.c_str());
    // Turns on the periodic updates in UpdateNetworking and keeps its idle rule from closing the
    // query peer.
    m_Registered = true;
}

// Sends the row again if it has changed since it was last built. Without a game type there is no
// table to update, and without a connection the work passes to RegisterHost once the attempt
// succeeds.
void MasterServerInterface::SendHostUpdate()
{
    NetworkManager* network = GetNetworkManagerPtr();
    if (network == nullptr)
    {
        return;
    }
    if (m_PendingUpdate)
    {
        network->NetworkLog("Still waiting for a master server reponse to another host update, ignoring this update.");
        return;
    }
    if (m_GameType.empty() || !EnsureRegistrationConnection())
    {
        return;
    }
    if (m_RegistrationClient.GetPeer() != network->GetPeer())
    {
        DetachRegistrationClient();
        network->GetPeer()->AttachPlugin(m_RegistrationClient);
    }
    // An unchanged row returns before m_LastUpdateTime moves. Once the interval has passed, a
    // later change therefore goes out at the next periodic step instead of after another full
    // interval.
    if (!RefreshCells())
    {
        return;
    }
    m_LastUpdateTime = NetworkWallClock();
    VorlaNet::RowUpdate update;
    update.prefix = kRowPrefix;
    update.table = std::string(m_GameType);
    update.mode = kUpdateMode;
    // A row identifier of -1 means that the master server has not given one yet. The update then
    // goes out without naming a row, and the converted value in rowID does not count.
    update.hasRowID = m_RowIdentifier >= 0;
    update.rowID = uint32_t(m_RowIdentifier);
    update.cells = m_Cells;
    if (!m_RegistrationClient.UpdateRow(update, m_MasterServerAddress))
    {
        ErrorString("Failed to send the host update to the master server.");
        return;
    }
    if (update.hasRowID)
    {
        network->NetworkLog("Sent host update to master server with identifier %d", m_RowIdentifier);
    }
    else
    {
        network->NetworkLog("Sent new host update to master server");
    }
    m_Registered = true;
}

void MasterServerInterface::UnregisterHost()
{
    if (NetworkManager* network = GetNetworkManagerPtr())
    {
        VorlaNet::NetPeer* peer = network->GetPeer();
        // A removal can only be sent when there is a row to name, a live connection to carry it
        // and a plug-in attached to that same peer. If one of these is lacking, the local state
        // below is still reset.
        if (peer != nullptr && peer->IsConnected(m_MasterServerAddress) && m_RowIdentifier >= 0 &&
            m_RegistrationClient.GetPeer() == peer)
        {
            VorlaNet::RowRemoval removal;
            removal.table = std::string(m_GameType);
            removal.rowID = uint32_t(m_RowIdentifier);
            m_RegistrationClient.RemoveRow(removal, m_MasterServerAddress);
        }
        // Comes after RemoveRow, which sends through the attached plug-in. The game type, too, is
        // cleared only after it has named the table for the removal.
        DetachRegistrationClient();
    }
    m_RowIdentifier = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

void MasterServerInterface::ShutdownQueries()
{
    if (m_Peer == nullptr)
    {
        return;
    }
    // Gives the closing notice up to 200 ms to go out. The peer object itself stays, so
    // QueryHostList can start it up and attach the plug-in again.
    m_Peer->Shutdown(200, 0, VorlaNet::LOW_PRIORITY);
    if (m_QueryClient.GetPeer() != nullptr)
    {
        m_Peer->DetachPlugin(m_QueryClient);
    }
}

// Sends the query at once when the query peer is connected; otherwise it opens the socket if
// needed, starts connecting and leaves the query to the accepted packet. The hosts arrive later
// through ReadHostList.
void MasterServerInterface::QueryHostList(const EngineString& gameType)
{
    // Taken before any check, so even a call that is turned away restarts the 20 seconds after
    // which UpdateNetworking closes an idle query peer.
    m_LastQueryTime = NetworkWallClock();
    if (m_PendingQuery || m_Peer == nullptr)
    {
        return;
    }
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    // Kept because the accepted packet repeats the query with it and ReadHostList writes it into
    // each host, whose reply row is not read for a type.
    m_GameType = gameType;
    if (!ResolveDefaultAddress(m_MasterServerAddress, kMasterServerHostSetting, kCannotResolveMasterServer))
    {
        return;
    }
    if (m_Peer->IsActive() && m_Peer->IsConnected(m_MasterServerAddress))
    {
        if (m_QueryClient.GetPeer() == nullptr)
        {
            m_Peer->AttachPlugin(m_QueryClient);
        }
        VorlaNet::TableQuery query;
        query.prefix = kRowPrefix;
        query.table = std::string(m_GameType);
        if (!m_QueryClient.QueryTable(query, m_MasterServerAddress))
        {
            ErrorString("Failed to send the host list query to the master server.");
        }
        return;
    }
    if (!m_Peer->IsActive())
    {
        VorlaNet::SocketDescriptor socket;
        // One connection is enough, as this peer talks only to the master server. The default
        // descriptor has port 0 and an empty host address, which binds every interface.
        if (!m_Peer->Startup(1, 30, socket, 0))
        {
            SendNetworkEventToScripts(kFailedToConnectToMasterServer, -2);
            return;
        }
    }
    if (m_QueryClient.GetPeer() == nullptr)
    {
        m_Peer->AttachPlugin(m_QueryClient);
    }
    const std::string host = m_MasterServerAddress.ToString(false);
    if (!m_Peer->Connect(host.c_str(), m_MasterServerAddress.port, nullptr, 0))
    {
        // A peer with no free connection slot is only reported in the log; other failures also
        // send scripts the code -3.
        if (m_Peer->NumberOfConnections() >= m_Peer->GetMaximumNumberOfPeers())
        {
            ErrorString("Internal error while connecting to master server. Too many connected peers.");
        }
        else
        {
            ErrorString("Internal error while attempting to connect to master server.");
            SendNetworkEventToScripts(kFailedToConnectToMasterServer, -3);
        }
        return;
    }
    // Set only after Connect has succeeded, so that an outcome packet can be expected to clear it.
    // Until then further queries return early.
    m_PendingQuery = true;
}

void MasterServerInterface::UpdateNetworking()
{
    if (m_Peer == nullptr)
    {
        return;
    }
    const double now = NetworkWallClock();
    // An interval of 0 turns periodic updates off; with 10, an update is considered once more than
    // 10 seconds have passed. This runs before the activity test below because updates use the
    // game peer and do not need the query peer.
    if (m_UpdateInterval > 0 && m_Registered && now - m_LastUpdateTime > double(m_UpdateInterval) &&
        m_GameName.size() > 1 && !m_PendingRegistration)
    {
        SendHostUpdate();
    }
    if (!m_Peer->IsActive())
    {
        return;
    }
    if (!m_Registered && !m_PendingRegistration && !m_PendingQuery && now - m_LastQueryTime > kQueryPeerIdleSeconds)
    {
        m_Peer->Shutdown(50, 0, VorlaNet::LOW_PRIORITY);
    }
    // Activity is tested again on every round because handling a packet can shut this peer down,
    // as a redirection does. Each packet is given back only after HandlePacket has finished
    // reading its data.
    while (m_Peer->IsActive())
    {
        VorlaNet::Packet* packet = m_Peer->Receive();
        if (packet == nullptr)
        {
            break;
        }
        HandlePacket(*packet);
        m_Peer->DeallocatePacket(packet);
    }
}

void MasterServerInterface::QuitNetworking()
{
    if (m_Peer != nullptr)
    {
        m_Peer->Shutdown(100, 0, VorlaNet::LOW_PRIORITY);
    }
    m_HostList.clear();
    // An IPv4 part of 0 counts as not set, so the next registration or query resolves the host
    // name setting again. The port is put back to the default because resolving leaves it alone.
    m_MasterServerAddress = PeerAddress{0, kDefaultPort, 0};
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_PendingRegistration = false;
    m_PendingQuery = false;
    m_PendingUpdate = false;
    m_Registered = false;
    m_RowIdentifier = -1;
    m_UpdateInterval = 10;
    m_DedicatedServer = false;
}

// Handles one packet from the master server, whichever peer received it. The first byte selects
// the case, and the payload is read through a bit stream placed just after that byte.
void MasterServerInterface::HandlePacket(const VorlaNet::Packet& packet)
{
    // An empty packet has no id byte to read.
    if (packet.length == 0)
    {
        return;
    }
    NetworkManager* network = GetNetworkManagerPtr();
    const bool isServer = network != nullptr && network->GetPeerRole() == NetworkManager::kServer;
    const std::string sender = packet.systemAddress.ToString();
    const uint8_t id = packet.data[0];
    NetBitStream in(packet.data, packet.length);
    in.IgnoreBytes(1);
    const auto log = [&](const char* text, const std::string& argument)
    {
        if (network != nullptr)
        {
            network->NetworkLog(text, argument.c_str());
        }
    };
    const auto logText = [&](const char* text)
    {
        if (network != nullptr)
        {
            network->NetworkLog("%s", text);
        }
    };
    switch (id)
    {
        case VorlaNet::kMessageConnectionAccepted:
            log("Connected to master server at %s", sender);
            if (m_PendingRegistration)
            {
                // Cleared before the call, since RegisterHost returns at once while the flag is
                // set. The query flag below needs the same order for QueryHostList.
                m_PendingRegistration = false;
                // RegisterHost takes references and assigns to these same members, so it is given
                // copies instead of the members themselves.
                const EngineString type = m_GameType;
                const EngineString name = m_GameName;
                const EngineString comment = m_Comment;
                RegisterHost(type, name, comment);
            }
            if (m_PendingQuery)
            {
                m_PendingQuery = false;
                const EngineString type = m_GameType;
                QueryHostList(type);
            }
            if (m_PendingUpdate)
            {
                m_PendingUpdate = false;
                SendHostUpdate();
            }
            return;
        case VorlaNet::kMessageConnectionAttemptFailed:
            ErrorString(FormatString("Failed to connect to master server at %s", sender.c_str()).c_str());
            // For connection outcomes the script code equals the message id: 15 failed, 16 already
            // connected, 19 disconnected, 20 lost and 22 banned. Negative codes mark failures
            // before any packet came: -2 for startup, -3 and -5 for Connect.
            SendNetworkEventToScripts(kFailedToConnectToMasterServer, 15);
            m_PendingRegistration = false;
            m_PendingUpdate = false;
            m_Registered = false;
            // A query waiting for this attempt would otherwise block every later one.
            m_PendingQuery = false;
            return;
        case VorlaNet::kMessageAlreadyConnected:
            ErrorString(kAlreadyConnectedToMaster);
            SendNetworkEventToScripts(kFailedToConnectToMasterServer, 16);
            m_PendingQuery = false;
            return;
        case VorlaNet::kMessageDisconnectionNotice:
            logText("Disconnected from master server");
            SendNetworkEventToScripts(kDisconnectedFromMasterServer, 19);
            m_PendingQuery = false;
            return;
        case VorlaNet::kMessageConnectionLost:
            // A client or idle peer reports the loss to scripts and gives up a waiting query. A
            // server instead tries to restore its registration and sends no event.
            if (!isServer)
            {
                ErrorString("Connection with master server lost");
                SendNetworkEventToScripts(kDisconnectedFromMasterServer, 20);
                m_PendingQuery = false;
                return;
            }
            logText("Lost connection to master server, reconnecting and resending host info");
            m_PendingRegistration = false;
            m_PendingUpdate = false;
            m_Registered = false;
            // If the game peer no longer counts as connected, this starts a new attempt, and the
            // accepted packet leads to RegisterHost, which sends the row even when its cells are
            // unchanged.
            SendHostUpdate();
            return;
        case VorlaNet::kMessageBanned:
            ErrorString("Temporarily banned from the master server");
            SendNetworkEventToScripts(kFailedToConnectToMasterServer, 22);
            return;
        case VorlaNet::kMessageDatabaseQueryReply:
            ReadHostList(in);
            return;
        case VorlaNet::kMessageDatabaseUnknownTable:
            ErrorString("Unkown game type");
            return;
        case VorlaNet::kMessageDatabaseIncorrectPassword:
            ErrorString("Incorrect master server password");
            return;
        case kRegistrationIdentifier:
        {
            uint32_t identifier = 0;
            if (!in.ReadUInt32(identifier))
            {
                ErrorString(
                    "A registration identifier from the master server is shorter than its value; it is ignored.");
                return;
            }
            if (network != nullptr)
            {
                network->NetworkLog("Received identifier %u from master server", identifier);
            }
            SendNetworkEventToScripts(kMasterServerEvent, 3);
            // From here on SendHostUpdate names this row instead of sending a new one, and
            // UnregisterHost can ask for its removal.
            m_RowIdentifier = int32_t(identifier);
            return;
        }
        case kRedirection:
        {
            PeerAddress master;
            PeerAddress facilitator;
            // Both addresses are read before anything changes, so a short packet leaves the
            // current master server and facilitator in place.
            if (!NetworkMessages::ReadPeerAddress(in, master) || !NetworkMessages::ReadPeerAddress(in, facilitator))
            {
                ErrorString("A redirection from the master server is shorter than its two addresses; it is ignored.");
                return;
            }
            const PeerAddress previous = m_MasterServerAddress;
            if (network != nullptr)
            {
                network->ChangeFacilitator(facilitator);
                network->SetPreviousMasterServerAddress(previous);
            }
            // Has to change before the calls below, since QueryHostList and SendHostUpdate connect
            // to whatever this member holds. The old address stays in previous for closing its
            // connection.
            m_MasterServerAddress = master;
            m_PendingRegistration = false;
            m_PendingUpdate = false;
            m_Registered = false;
            if (!isServer)
            {
                log("Redirecting master server host list queries to %s", master.ToString());
                log("Changing facilitator location to %s", facilitator.ToString());
                if (m_Peer != nullptr)
                {
                    // The query peer allows a single connection, which the old master server may
                    // still occupy. Shutting down frees it, and QueryHostList then starts the peer
                    // again toward the new address.
                    m_Peer->Shutdown(200, 0, VorlaNet::LOW_PRIORITY);
                    if (m_QueryClient.GetPeer() != nullptr)
                    {
                        m_Peer->DetachPlugin(m_QueryClient);
                    }
                }
                if (!m_GameType.empty())
                {
                    const EngineString type = m_GameType;
                    QueryHostList(type);
                }
                return;
            }
            // Being a server implies that network is not null. Only the connection to the old
            // master server is closed, because this peer also carries the players.
            network->GetPeer()->CloseConnection(previous, true, 0, VorlaNet::LOW_PRIORITY);
            log("Redirecting master server host updates to %s", master.ToString());
            log("Changing facilitator location to %s", facilitator.ToString());
            SendHostUpdate();
            return;
        }
        case kTextMessage:
        {
            uint32_t length = 0;
            // The length is checked against what is left before the buffer is allocated. With 40
            // unread bits, a length of 5 passes and 6 is refused.
            if (!in.ReadUInt32(length) || length > in.GetNumberOfUnreadBits() / 8)
            {
                ErrorString("A text message from the master server is shorter than its length; it is ignored.");
                return;
            }
            if (length > 0)
            {
                std::vector<uint8_t> bytes(length);
                in.ReadBytes(bytes.data(), length);
                // The text comes from outside, so it is escaped and passed as an argument, not as
                // the format string.
                LogString(
                    FormatString("Message from master server: %s", Escaped(bytes.data(), length).c_str()).c_str());
            }
            return;
        }
        default:
            ErrorString(FormatString("Unknown message from master server (%s) %d", sender.c_str(), id).c_str());
            return;
    }
}

void MasterServerInterface::ReadHostList(NetBitStream& in)
{
    if (NetworkManager* network = GetNetworkManagerPtr())
    {
        network->NetworkLog("Incoming host list query response from master server.");
    }
    VorlaNet::DatabaseTable table;
    // Emptied before parsing, so a malformed reply leaves an empty list and not the previous one.
    // Scripts receive event 4 in both cases.
    m_HostList.clear();
    if (!VorlaNet::ReadReplyTable(in, table))
    {
        ErrorString(kMalformedHostList);
        SendNetworkEventToScripts(kMasterServerEvent, 4);
        return;
    }
    for (const VorlaNet::DatabaseRow& row : table.rows)
    {
        const std::vector<DatabaseCell>& cells = row.cells;
        const auto isNumber = [&](size_t index)
        {
            return cells[index].type == VorlaNet::kCellNumber;
        };
        const auto isText = [&](size_t index)
        {
            return cells[index].type == VorlaNet::kCellText;
        };
        // The size test must come first, because the checks after it index up to cell 12 without
        // looking at the size. A row needs at least 13 cells, some address bytes and a port that
        // does not convert to 0. A row that fails is skipped and the others are still read.
        if (cells.size() <= kExtraCell || !isText(kNameCell) || !isText(kExtraCell) ||
            cells[kAddressCell].type != VorlaNet::kCellBinary || cells[kAddressCell].bytes.empty() ||
            !isNumber(kNatCell) || !isNumber(kPlayersCell) || !isNumber(kLimitCell) || !isNumber(kPasswordCell) ||
            !isNumber(kPortCell) || CellInt(cells[kPortCell]) == 0)
        {
            ErrorString(kMalformedHostList);
            continue;
        }
        HostData host;
        host.useNat = CellInt(cells[kNatCell]);
        host.gameType = m_GameType;
        host.gameName = CellText(cells[kNameCell]);
        host.connectedPlayers = CellInt(cells[kPlayersCell]);
        host.playerLimit = CellInt(cells[kLimitCell]);
        const std::vector<uint8_t>& addresses = cells[kAddressCell].bytes;
        // The cell must be a whole number of 16-byte slots: 32 bytes hold up to two addresses,
        // while 20 bytes are reported and the host is still listed, with no addresses.
        if (addresses.size() % kAddressSlotSize == 0)
        {
            for (size_t offset = 0; offset < addresses.size(); offset += kAddressSlotSize)
            {
                const char* slot = reinterpret_cast<const char*>(addresses.data() + offset);
                // Bounded by the slot size, so a slot without a terminator does not run into the
                // next one. An empty slot ends the list.
                const size_t length = strnlen(slot, kAddressSlotSize);
                if (length == 0)
                {
                    break;
                }
                host.ip.emplace_back(slot, length);
            }
        }
        else
        {
            ErrorString(
                FormatString("Malformed data inside IP information packet. Size was %f", double(addresses.size()))
                    .c_str());
        }
        host.port = CellInt(cells[kPortCell]);
        host.passwordProtected = CellInt(cells[kPasswordCell]) != 0;
        // The comment is optional: a cell of another type gives an empty text and does not reject
        // the row.
        host.comment = isText(kCommentCell) ? CellText(cells[kCommentCell]) : EngineString();
        // Cell 12 lies past the eight cells that RefreshCells builds, which fill positions 4 to 11
        // of a reply.
        host.guid = CellText(cells[kExtraCell]);
        m_HostList.push_back(std::move(host));
    }
    SendNetworkEventToScripts(kMasterServerEvent, 4);
}

MasterServerInterface* GetMasterServerInterfacePtr()
{
    // The cast also gives null when the slot holds a manager of another type, so callers must test
    // the result.
    return dynamic_cast<MasterServerInterface*>(GetManagerBySlot(kMasterServerInterfaceSlot));
}
