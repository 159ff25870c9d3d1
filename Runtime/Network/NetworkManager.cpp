/*
 * Runs one peer's side of a network game around a kit peer that may be null, in which case only
 * pings work. UpdateNetworking pulls packets and passes each to Dispatch, which gives it to the
 * kit's RPC code or, once its fields have been found readable, to a handler in the shared Hooks
 * table; an empty slot ignores its packet. Disconnect sets the session state both at construction
 * and whenever a game ends. The stored asset list is kept sorted by GUID, with a reverse map
 * rebuilt from it for lookups by prefab.
 */
#include "Runtime/Network/NetworkManager.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/PingTime.h"
#include "Runtime/Time/TimeManager.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>

using VorlaNet::NetBitStream;
using VorlaNet::Packet;
using VorlaNet::PeerAddress;

namespace
{
// The value is never of interest: its initialiser runs while the program loads and registers how
// to produce the class.
const bool g_NetworkManagerProvided = []
{
    RegisterClassImplementation(NetworkManager::kClassID,
                                ClassImplementation{&ProduceObject<NetworkManager>, int32_t(sizeof(NetworkManager)),
                                                    nullptr, nullptr, nullptr});
    return true;
}();

// The position is the call's slot number, shared with the trampolines below and with
// Hooks::engineRPCs: 0 instantiates, 1 receives a view id batch, 2 requests one, 3 destroys.
// Reordering one list alone would send calls to the wrong handler.
constexpr const char* kEngineRPCNames[4] = {
    NetworkMessages::kRPCNetworkInstantiate, NetworkMessages::kRPCReceiveViewIDBatch,
    NetworkMessages::kRPCRequestViewIDBatch, NetworkMessages::kRPCNetworkDestroy};

// The engine RPCs reach the handlers later parts fill; an empty slot ignores the call.
template <int Index>
void EngineRPC(const VorlaNet::RpcParameters& parameters, void* context)
{
    // The slot is read at each call, not at registration, so a handler can be installed or removed
    // after the peer has been set up.
    if (VorlaNet::RpcHandler handler = NetworkManager::GetHooks().engineRPCs[Index])
    {
        handler(parameters, context);
    }
}

// A plain function pointer can't carry a slot number, so each slot has its own instance of the
// template.
constexpr VorlaNet::RpcHandler kEngineRPCTrampolines[4] = {&EngineRPC<0>, &EngineRPC<1>, &EngineRPC<2>, &EngineRPC<3>};

// Tells scripts only; SendNetworkEventToScripts informs the observer as well.
void SendToScripts(const MessageIdentifier& message, int32_t value)
{
    MessageData data;
    data.SetInt(value);
    SendMessageToAllActiveGameObjects(message, data);
}

// Text beyond 1023 characters is cut off; vsnprintf ends the buffer with a zero even then.
std::string Format(const char* format, va_list args)
{
    char buffer[1024];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    return buffer;
}

// Compares the data words from first to last, which gives the strict order that sorting needs.
bool GUIDLess(const GUID& a, const GUID& b)
{
    return std::lexicographical_compare(std::begin(a.data), std::end(a.data), std::begin(b.data), std::end(b.data));
}

bool g_ReportedNoKit = false;
} // namespace

namespace
{
NetworkEventObserver g_NetworkEventObserver = nullptr;
} // namespace

// One observer at a time: a new one replaces the last, and null removes it.
void SetNetworkEventObserver(NetworkEventObserver observer)
{
    g_NetworkEventObserver = observer;
}

// The observer is told first, so it sees the event before any script has reacted to it.
void SendNetworkEventToScripts(const MessageIdentifier& message, int32_t value)
{
    if (g_NetworkEventObserver != nullptr)
    {
        g_NetworkEventObserver(message, value);
    }
    MessageData data;
    data.SetInt(value);
    SendMessageToAllActiveGameObjects(message, data);
}

// The two clocks start from different zero points, so a value is good only for differences with
// another from the same source.
double NetworkWallClock()
{
    if (const TimeManager* time = GetTimeManager())
    {
        return time->GetRealtime();
    }
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Built on first use, so static initialisers in other source files can fill it whatever order they
// run in. All managers share the one table.
NetworkManager::Hooks& NetworkManager::GetHooks()
{
    static Hooks hooks;
    return hooks;
}

NetworkManager::NetworkManager(MemLabelIdentifier label)
    : GlobalGameManager(label)
{
    m_Peer = VorlaNet::CreatePeer();
    if (m_Peer == nullptr)
    {
        // Once per process: every later manager would say the same.
        if (!g_ReportedNoKit)
        {
            g_ReportedNoKit = true;
            ErrorString("No networking kit is installed: the network manager holds no peer and networking is off.");
        }
    }
    else
    {
        for (int i = 0; i < 4; ++i)
        {
            // The manager goes along as the context, which is how a handler finds its way back to
            // it.
            m_Peer->RegisterRpc(kEngineRPCNames[i], kEngineRPCTrampolines[i], this);
        }
        RegisterKnownScriptRPCs();
        m_Peer->SetOccasionalPing(true);
    }
    // Used here to give the session fields their starting values; it runs with or without a peer.
    Disconnect(0, true);
}

NetworkManager::~NetworkManager()
{
    // The ping thread must have ended before the members it works beside are torn down. Pings
    // still waiting then lose the queue's reference; after CleanupBeforeDelete the queue is empty,
    // so none is released twice.
    m_PingThread.WaitForExit(false);
    for (PingTime* ping : m_PingQueue)
    {
        ping->Release();
    }
    VorlaNet::DestroyPeer(m_Peer);
}

void NetworkManager::CleanupBeforeDelete()
{
    VorlaNet::DestroyPeer(m_Peer);
    // From here on the methods that test for a peer take their path without one.
    m_Peer = nullptr;
    m_PingThread.WaitForExit(false);
    for (PingTime* ping : m_PingQueue)
    {
        ping->Release();
    }
    m_PingQueue.clear();
    const Hooks& hooks = GetHooks();
    // Each view is told through the hook while its list still holds it. The lists are emptied even
    // when no hook is installed.
    for (std::vector<NetworkView*>* list : {&m_Sources, &m_NonSyncSources, &m_AllSources})
    {
        if (hooks.unlinkView != nullptr)
        {
            for (NetworkView* view : *list)
            {
                hooks.unlinkView(*view);
            }
        }
        list->clear();
    }
    GlobalGameManager::CleanupBeforeDelete();
}

void NetworkManager::AfterLoad(int32_t mode)
{
    GlobalGameManager::AfterLoad(mode);
    // The reverse map is not among the transferred fields, so it is built here from the loaded
    // list. When two assets name the same prefab, the later one in the list wins.
    m_PrefabToAsset.clear();
    for (const AssetToPrefabEntry& entry : m_AssetToPrefab)
    {
        m_PrefabToAsset[entry.second.GetInstanceID()] = entry.first;
    }
}

void NetworkManager::SortAssetToPrefab()
{
    // The stable sort keeps entries with equal keys in their given order, which is what lets the
    // step after it keep the first. (B,1), (A,2), (B,3) becomes (A,2), (B,1), (B,3) and then
    // (A,2), (B,1).
    std::stable_sort(m_AssetToPrefab.begin(), m_AssetToPrefab.end(),
                     [](const AssetToPrefabEntry& a, const AssetToPrefabEntry& b)
                     { return GUIDLess(a.first, b.first); });
    // A repeated key keeps its first entry, as a map read would.
    m_AssetToPrefab.erase(std::unique(m_AssetToPrefab.begin(), m_AssetToPrefab.end(),
                                      [](const AssetToPrefabEntry& a, const AssetToPrefabEntry& b)
                                      { return a.first == b.first; }),
                          m_AssetToPrefab.end());
}

void NetworkManager::SetAssetToPrefab(std::vector<AssetToPrefabEntry> entries)
{
    m_AssetToPrefab = std::move(entries);
    SortAssetToPrefab();
    // A list set from code does not pass through AfterLoad, so the reverse map has to be rebuilt
    // here, or prefabs would still be looked up by the old list.
    m_PrefabToAsset.clear();
    for (const AssetToPrefabEntry& entry : m_AssetToPrefab)
    {
        m_PrefabToAsset[entry.second.GetInstanceID()] = entry.first;
    }
}

// Null when the prefab is not in the list. The pointer leads into the map and ends with the next
// rebuild, so copy the GUID to keep it.
const GUID* NetworkManager::FindAssetOfPrefab(int32_t prefabInstanceID) const
{
    auto found = m_PrefabToAsset.find(prefabInstanceID);
    return found != m_PrefabToAsset.end() ? &found->second : nullptr;
}

template <class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    TransferMapField(transfer, m_AssetToPrefab, "m_AssetToPrefab");
    // Only a read brings in entries whose order is unknown. The reverse map is left to AfterLoad.
    if constexpr (kIsReadingTransfer<TransferFunction>)
    {
        SortAssetToPrefab();
    }
}

VORLA_IMPLEMENT_MANAGER_TRANSFERS(NetworkManager, "NetworkManager")

namespace
{
// Reports the formatted text as `mode` when the manager's level is at least `minimumLevel`.
void ReportAtLevel(int32_t level, int32_t minimumLevel, int32_t mode, const char* format, va_list args)
{
    // The callers' minimums are 0 for errors, 1 for NetworkLog and 2 for NetworkLogFull. At level
    // 1, errors and plain logs appear and full logs do not. The text is not even formatted when it
    // would be dropped.
    if (level < minimumLevel)
    {
        return;
    }
    const std::string text = Format(format, args);
    ReportMessage(text.c_str(), 0, "", __LINE__, mode, 0);
}
} // namespace

void NetworkManager::NetworkLog(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    ReportAtLevel(m_DebugLevel, 1, kReportLog, format, args);
    va_end(args);
}

void NetworkManager::NetworkLogFull(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    ReportAtLevel(m_DebugLevel, 2, kReportLog, format, args);
    va_end(args);
}

void NetworkManager::NetworkError(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    ReportAtLevel(m_DebugLevel, 0, kReportError, format, args);
    va_end(args);
}

// Ends whatever session there is and returns the fields to their state before a game. Views stay
// registered and only have their session data reset. It may be called when nothing is connected;
// scripts are then told nothing.
void NetworkManager::Disconnect(uint32_t timeoutMs, bool resetSecurity)
{
    const Hooks& hooks = GetHooks();
    if (hooks.disconnectMasterServer != nullptr)
    {
        hooks.disconnectMasterServer();
    }
    if (m_Peer != nullptr)
    {
        m_Peer->Shutdown(timeoutMs, 0, VorlaNet::LOW_PRIORITY);
    }
    // Sent before the fields below are cleared, so scripts that handle the message still find the
    // old role and player list.
    if (m_PeerType == kServer || m_PeerType == kClient)
    {
        SendToScripts(kDisconnectedFromServer, VorlaNet::kMessageDisconnectionNotice);
    }
    // With false, the peer's security and incoming password stay set for a following session.
    if (resetSecurity && m_Peer != nullptr)
    {
        m_Peer->DisableSecurity();
        m_Peer->SetIncomingPassword(nullptr, 0);
    }
    m_Players.clear();
    m_PeerType = kDisconnected;
    m_MessageQueueRunning = true;
    // No group's bit is set, so UpdateNetworking sends no view state until sending is enabled
    // again.
    m_SendingEnabled = 0;
    m_LevelPrefix = 0;
    m_RPCBuffer.clear();
    m_ViewIDBatchRequests.clear();
    m_ServerAddress = VorlaNet::UNASSIGNED_SYSTEM_ADDRESS;
    // The password's bytes do not outlive the game in the manager's memory.
    std::fill(m_ServerPassword.begin(), m_ServerPassword.end(), '\0');
    m_ServerPassword.clear();
    // The same -1 that GetPlayerIndex answers for an address it does not know.
    m_PlayerID = -1;
    m_HighestPlayerID = 0;
    // Lets state go out early in a new session: at a send rate of 15 the limit is -1 + 1/15, about
    // -0.93, which any clock value from 0 up has passed.
    m_LastSendTime = -1.0;
    m_NATPingPending = false;
    m_UsedInitIndexWords.clear();
    m_UsedInitIndexBits = 0;
    if (hooks.resetViewSession != nullptr)
    {
        for (NetworkView* view : m_AllSources)
        {
            hooks.resetViewSession(*view);
        }
    }
}

// Does nothing unless the input manager says the program should quit. It then disconnects and puts
// the connection settings back, which Disconnect alone leaves as they are.
void NetworkManager::QuitNetworking()
{
    const InputManager* input = GetInputManager();
    if (input == nullptr || !input->ShouldQuit())
    {
        return;
    }
    Disconnect(100, true);
    m_MinimumAllocatableViewIDs = 100;
    if (m_UseNat)
    {
        // The flag is cleared even without a peer; the plugin is detached only when both it and a
        // peer exist.
        m_UseNat = false;
        if (m_Peer != nullptr && m_NatPunchthrough != nullptr)
        {
            m_Peer->DetachPlugin(*m_NatPunchthrough);
        }
    }
    m_FacilitatorID = PeerAddress{0, 50005, 0};
    m_ConnTesterAddress = PeerAddress{0, 10737, 0};
    m_ConnTester.reset();
    m_ConnTesterStatus = -1;
    m_MaxConnections = 0;
    // Waits for the ping in progress. Those still queued are kept and are released when the
    // manager is cleaned up.
    m_PingThread.WaitForExit(false);
    m_ProxyAddress = PeerAddress{0, 10746, 0};
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

void NetworkManager::SetIncomingPassword(const EngineString& password)
{
    if (m_Peer == nullptr)
    {
        return;
    }
    // An empty text removes the password. The peer is given null and a length of 0, as Disconnect
    // does.
    if (password.empty())
    {
        m_Peer->SetIncomingPassword(nullptr, 0);
        return;
    }
    m_Peer->SetIncomingPassword(reinterpret_cast<const uint8_t*>(password.data()), int32_t(password.size()));
}

bool NetworkManager::IsIncomingPasswordSet() const
{
    if (m_Peer == nullptr)
    {
        return false;
    }
    // No buffer is passed, since only the length is wanted. It starts at 0, so a length left
    // untouched counts as no password.
    int32_t length = 0;
    m_Peer->GetIncomingPassword(nullptr, length);
    return length > 0;
}

// Also serves the ownership tests of incoming calls, where the index found here is compared with
// the owner of a view id.
int32_t NetworkManager::GetPlayerIndex(const PeerAddress& address) const
{
    for (const NetworkPlayerRecord& record : m_Players)
    {
        if (record.address == address)
        {
            return record.playerIndex;
        }
    }
    return -1;
}

// The pointer leads into m_Players and must not be kept across a change of that list; Disconnect,
// for one, empties it.
NetworkPlayerRecord* NetworkManager::FindPlayerRecord(const PeerAddress& address)
{
    for (NetworkPlayerRecord& record : m_Players)
    {
        if (record.address == address)
        {
            return &record;
        }
    }
    return nullptr;
}

bool NetworkManager::IsReceiveGroupEnabled(const PeerAddress& address, int32_t group) const
{
    for (const NetworkPlayerRecord& record : m_Players)
    {
        if (record.address == address)
        {
            // One bit stands for each of 32 groups and higher numbers wrap: group 33 shares bit 1
            // with group 1. The cast keeps a negative group in range, so -1 tests bit 31.
            return ((record.receiveGroups >> (uint32_t(group) % 32)) & 1u) != 0;
        }
    }
    return false;
}

// The sending counterpart of IsReceiveGroupEnabled. An unknown address is refused here too, but
// also logged.
bool NetworkManager::IsSendGroupEnabled(const PeerAddress& address, int32_t group) const
{
    for (const NetworkPlayerRecord& record : m_Players)
    {
        if (record.address == address)
        {
            return ((record.sendGroups >> (uint32_t(group) % 32)) & 1u) != 0;
        }
    }
    NetworkLog("NetworkPlayer instance not found for address %s, probably not connected", address.ToString().c_str());
    return false;
}

// The reverse of GetPlayerIndex; an unknown index gives the unassigned address.
PeerAddress NetworkManager::GetPlayerAddress(int32_t playerIndex) const
{
    for (const NetworkPlayerRecord& record : m_Players)
    {
        if (record.playerIndex == playerIndex)
        {
            return record.address;
        }
    }
    return VorlaNet::UNASSIGNED_SYSTEM_ADDRESS;
}

NetworkView* NetworkManager::FindNetworkView(const NetworkViewID& id) const
{
    // The id is read through a hook, and without that hook no view can be matched. Every miss is
    // reported before null is returned, so callers need not report it again.
    if (const auto viewID = GetHooks().viewID)
    {
        for (const std::vector<NetworkView*>* list : {&m_Sources, &m_NonSyncSources})
        {
            for (NetworkView* view : *list)
            {
                if (viewID(*view) == id)
                {
                    return view;
                }
            }
        }
    }
    ErrorString(
        FormatString("View ID %s not found during lookup. Strange behaviour may occur", id.ToString().c_str()).c_str());
    return nullptr;
}

// 0 stands for no peer or one that is not active.
uint16_t NetworkManager::GetListeningPort() const
{
    return m_Peer != nullptr && m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

// One update: receive, check the timers, start a ping, handle the waiting packets, then send view
// state if it is due.
void NetworkManager::UpdateNetworking()
{
    m_Packet = nullptr;
    if (m_Peer == nullptr)
    {
        // Pings talk to the system directly and need no kit.
        StartNextPing();
        return;
    }
    // A paused queue leaves packets with the kit, while the timers, pings and state sending below
    // go on as usual.
    Packet* packet = m_MessageQueueRunning ? m_Peer->Receive() : nullptr;

    // More than five seconds without an answer counts as failure. The flag is cleared first, so
    // one attempt is reported once.
    if (m_NATPingPending && NetworkWallClock() - m_NATPingTime > 5.0)
    {
        m_NATPingPending = false;
        NetworkError("Unable to connect internally to NAT target(s), no response.");
        SendToScripts(kFailedToConnect, -5);
    }
    if (m_ConnTester != nullptr)
    {
        m_ConnTesterStatus = m_ConnTester->Poll();
    }
    StartNextPing();

    const Hooks& hooks = GetHooks();
    while (packet != nullptr)
    {
        m_Packet = packet;
        const uint8_t id = NetworkMessages::PacketMessageID(packet->data, packet->length);
        // The sender's address decides before the message id does, so packets from the master
        // server never reach Dispatch.
        if (hooks.isMasterServer != nullptr && hooks.isMasterServer(packet->systemAddress))
        {
            RunHandler(kMasterServerSlot, *packet, id);
        }
        else
        {
            Dispatch(*packet, id);
        }
        // The packet goes back to the kit once its handler returns, so a handler must copy what it
        // wants to keep.
        m_Peer->DeallocatePacket(packet);
        m_Packet = nullptr;
        // A handler may have paused the queue. The loop stops before taking another packet, so the
        // rest wait in the kit.
        if (!m_MessageQueueRunning)
        {
            break;
        }
        packet = m_Peer->Receive();
    }

    // Either no session is running or a handler has just ended it; in both cases there is no one
    // to send state to.
    if (!m_Peer->IsActive())
    {
        return;
    }
    const TimeManager* time = GetTimeManager();
    const double now = time != nullptr ? time->GetRealtime() : 0.0;
    // At a rate of 15 and a last send at 10.0, the next is due after about 10.067. A rate of 0 or
    // less turns sending off and is tested before the division.
    if (time != nullptr && m_Sendrate > 0.0f && now > m_LastSendTime + 1.0 / double(m_Sendrate) && !m_Players.empty())
    {
        if (hooks.sendViewState != nullptr)
        {
            const PeerAddress own = m_Peer->GetInternalID();
            for (NetworkView* view : m_Sources)
            {
                const uint32_t group = hooks.viewGroup != nullptr ? hooks.viewGroup(*view) : 0;
                // Skips views whose group has its sending bit off. Group numbers wrap at 32 here
                // as well, and without a group hook a view counts as group 0.
                if (((m_SendingEnabled >> (group % 32)) & 1u) == 0)
                {
                    continue;
                }
                // A client sends only the views it owns, and none when ownership can't be asked. A
                // server is not held to this and sends every view of the list that passes the
                // group test.
                if (m_PeerType == kClient && (hooks.viewOwner == nullptr || hooks.viewOwner(*view) != own))
                {
                    continue;
                }
                hooks.sendViewState(*this, *view);
            }
        }
        // Counted from now and not from the time the send was due, so a long pause is not made up
        // by a burst of sends. It moves on even when no view was sent.
        m_LastSendTime = now;
    }
    VorlaNet::Sleep(0);
}

PingTime* NetworkManager::Ping(const char* address)
{
    PingTime* ping = PingTime::Create(address);
    // This reference belongs to the queue, so a waiting ping does not depend on what the caller
    // does with the returned pointer.
    ping->Retain();
    m_PingQueue.push_back(ping);
    return ping;
}

// Runs the queue one ping at a time, oldest first. UpdateNetworking calls it on each update, so
// the next ping starts once the last thread has ended.
void NetworkManager::StartNextPing()
{
    if (m_PingQueue.empty() || m_PingThread.IsRunning())
    {
        return;
    }
    // The last ping's thread has ended; join it before the next one reuses the Thread.
    m_PingThread.WaitForExit(false);
    PingTime* ping = m_PingQueue.front();
    m_PingQueue.pop_front();
    m_PingThread.SetName("Ping");
    // When the thread can't start, the ping is marked done so that no one waits for it without
    // end, and the queue's reference is dropped. Otherwise the ping goes on to the worker.
    if (!m_PingThread.Run(&PingWorker, ping))
    {
        ping->SetDone(true);
        ping->Release();
    }
}

void NetworkManager::RunHandler(HandlerSlot slot, Packet& packet, uint8_t messageID)
{
    PacketHandler handler = GetHooks().handlers[slot];
    if (handler == nullptr)
    {
        return;
    }
    // The shared stream is pointed at this packet before each handler, which can thus read from
    // the packet's first byte. An empty slot has returned by now and leaves the stream alone.
    m_BitStream.SetData(packet.data, packet.length);
    handler(*this, packet, messageID);
}

// A trial read: the fields are parsed into locals and thrown away, just to learn whether they are
// all there. It uses a stream of its own, so the handler's reading is not affected.
bool NetworkManager::CheckEngineMessage(const Packet& packet, uint8_t messageID)
{
    NetBitStream in(packet.data, packet.length);
    // The timestamp mark and the time after it take the first 9 bytes and are skipped. The two
    // state messages are left out because their header reader starts from the packet's first byte.
    if (messageID != NetworkMessages::kStateUpdate && messageID != NetworkMessages::kInitialState &&
        packet.data[0] == VorlaNet::kMessageTimestamp)
    {
        in.IgnoreBytes(9);
    }
    bool ok = false;
    switch (messageID)
    {
        case NetworkMessages::kStateUpdate:
        case NetworkMessages::kInitialState:
        {
            NetworkMessages::StateUpdateHeader header;
            ok = NetworkMessages::ReadStateUpdateHeader(in, header);
            break;
        }
        case NetworkMessages::kPlayerSetup:
        {
            NetworkMessages::PlayerSetup setup;
            ok = NetworkMessages::ReadPlayerSetup(in, setup);
            break;
        }
        case NetworkMessages::kRemoveRPCs:
        {
            NetworkMessages::RemoveRPCs remove;
            ok = NetworkMessages::ReadRemoveRPCs(in, remove);
            break;
        }
        case NetworkMessages::kClientHello:
        {
            int32_t version = 0;
            ok = NetworkMessages::ReadClientHello(in, version);
            break;
        }
        case NetworkMessages::kRelayedMessage:
        {
            NetworkMessages::Relay relay;
            // Both the relay header and a nonzero id for the message inside are required.
            ok = NetworkMessages::ReadRelay(in, relay) &&
                 NetworkMessages::RelayedMessageID(packet.data, packet.length) != 0;
            break;
        }
        case NetworkMessages::kRelaySetup:
        {
            NetworkMessages::RelaySetupReply reply;
            ok = NetworkMessages::ReadRelaySetupReply(in, reply);
            break;
        }
        default:
            ok = true;
            break;
    }
    if (!ok)
    {
        NetworkError("Network message %d from %s is shorter than its fields or malformed (%u bytes); it is ignored.",
                     messageID, packet.systemAddress.ToString().c_str(), packet.length);
    }
    return ok;
}

// Sorts a packet by its id in two steps. The kit's own messages are dealt with in the first
// switch; the engine's messages get a slot in the second and must pass CheckEngineMessage before
// their handler runs.
void NetworkManager::Dispatch(Packet& packet, uint8_t messageID)
{
    switch (messageID)
    {
        case VorlaNet::kMessageKitInternal:
            return;
        case VorlaNet::kMessageRemoteProcedureCall:
            // The kit finds the registered function and calls it; engine calls arrive in the
            // trampolines this way. A text comes back only when something went wrong.
            if (const char* error = m_Peer->HandleRpcPacket(packet.data, packet.length, packet.systemAddress))
            {
                NetworkError("%s", error);
            }
            return;
        // These and the next group go straight to their handlers without CheckEngineMessage, so a
        // handler that reads fields must check the length itself.
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case 26:
        case 28:
            RunHandler(kConnectionEventsSlot, packet, messageID);
            return;
        case 69:
        case 71:
        case 73:
        case 74:
            RunHandler(kNatResultsSlot, packet, messageID);
            return;
        default:
            break;
    }
    // A value outside the valid slots, replaced by each case below; an unknown id returns before
    // it could be used as an index.
    HandlerSlot slot = kHandlerSlotCount;
    switch (messageID)
    {
        case NetworkMessages::kStateUpdate:
        case NetworkMessages::kInitialState:
            slot = kStateUpdateSlot;
            break;
        case NetworkMessages::kPlayerSetup:
            slot = kPlayerSetupSlot;
            break;
        case NetworkMessages::kRemoveRPCs:
            slot = kRemoveRPCsSlot;
            break;
        case NetworkMessages::kClientHello:
            slot = kClientHelloSlot;
            break;
        case NetworkMessages::kRelayedMessage:
            slot = kRelayedMessageSlot;
            break;
        case NetworkMessages::kRelaySetup:
            slot = kRelaySetupSlot;
            break;
        default:
            NetworkError("Unhandled message %d from %s", messageID, packet.systemAddress.ToString().c_str());
            return;
    }
    if (CheckEngineMessage(packet, messageID))
    {
        RunHandler(slot, packet, messageID);
    }
}

// Null when the slot is empty or holds a manager of another class, so callers must test the
// result.
NetworkManager* GetNetworkManagerPtr()
{
    return dynamic_cast<NetworkManager*>(GetManagerBySlot(kNetworkManagerSlot));
}

// For the record tests and fuzz targets, which generate the stored tree from the class's fields.
template void NetworkManager::Transfer(BinaryWriteTransfer&);
template void NetworkManager::Transfer(BinaryReadTransfer&);
template void NetworkManager::Transfer(SwappedReadTransfer&);
template void NetworkManager::Transfer(SafeReadTransfer&);
template void NetworkManager::Transfer(TypeTreeTransfer&);
template void NetworkManager::Transfer(RemapTransfer&);
