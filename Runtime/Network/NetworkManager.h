#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Network/Kit/NatPunchClient.h"
#include "Runtime/Network/Kit/VorlaNet.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/StoredPair.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace Vorla
{
class GameObject;
}

class ConnectionTester;
class NetworkView;
class PingTime;

// One connected player: every client on a server, the server on a client.
struct NetworkPlayerRecord
{
    int32_t playerIndex = -1;
    // This player's slot in every view's per-player bit arrays.
    int32_t initIndex = 0;
    // For a player relayed through the proxy: its own address as the proxy reports it.
    VorlaNet::PeerAddress address;
    uint32_t receiveGroups = ~0u;
    uint32_t sendGroups = ~0u;
    bool disconnected = false;
    bool relayed = false;
    EngineString guid;
};

// A remote procedure call kept for players that join later.
struct BufferedRPC
{
    EngineString name;
    int32_t sender = -1;
    NetworkViewID view;
    uint32_t group = 0;
    VorlaNet::NetBitStream stream;
};

// Who owns which batch of allocated view ids: the server records every batch's owner, a client
// its own batches.
class NetworkViewIDAllocator
{
public:
    void Reset(uint32_t batchSize, int32_t minimumViewIDs, int32_t foreignOwner, int32_t ownPlayer);
    // The new batch's number.
    uint32_t AllocateBatch(int32_t player);
    void AddOwnBatch(uint32_t batch);
    // A player index, or -1 for a batch past the server's table.
    int32_t FindOwner(const NetworkViewID& id) const;

    uint32_t GetBatchSize() const { return m_BatchSize; }

    int32_t GetMinimumViewIDs() const { return m_MinimumViewIDs; }

    int32_t GetForeignOwner() const { return m_ForeignOwner; }

    int32_t GetOwnPlayer() const { return m_OwnPlayer; }

    const std::vector<int32_t>& GetBatchOwners() const { return m_BatchOwners; }

    const std::vector<uint32_t>& GetOwnBatches() const { return m_OwnBatches; }

    // The batch's ids become free for this peer without the batch counting as its own (the server's
    // own ids, whose owner the batch table records).
    void AddFreeRange(uint32_t batch);
    // The next free id, or the zero id when none is left.
    NetworkViewID TakeFreeID();
    int32_t GetFreeIDCount() const;

    int32_t GetOutstandingRequests() const { return m_OutstandingRequests; }

    void AddOutstandingRequest() { ++m_OutstandingRequests; }

    void FinishOutstandingRequest()
    {
        m_OutstandingRequests = m_OutstandingRequests > 0 ? m_OutstandingRequests - 1 : 0;
    }

    // How many batches of the owner table the player holds.
    int32_t CountBatchesOf(int32_t player) const;
    // False when the batch's last id would pass the largest allocated id.
    bool BatchFits(uint32_t batch) const;

private:
    struct FreeRange
    {
        uint32_t first = 0;
        int32_t left = 0;
    };

    std::vector<int32_t> m_BatchOwners;
    std::vector<uint32_t> m_OwnBatches;
    std::vector<FreeRange> m_FreeRanges;
    uint32_t m_BatchSize = 50;
    int32_t m_MinimumViewIDs = 100;
    int32_t m_OutstandingRequests = 0;
    int32_t m_OwnPlayer = -1;
    int32_t m_ForeignOwner = 0;
};

class MessageIdentifier;

// Sends a network event with its int value to every active game object; the observer (null none)
// sees each first, for tests.
void SendNetworkEventToScripts(const MessageIdentifier& message, int32_t value);
using NetworkEventObserver = void (*)(const MessageIdentifier& message, int32_t value);
void SetNetworkEventObserver(NetworkEventObserver observer);

// Seconds of the time manager's real-time clock (the process's monotonic clock without one).
double NetworkWallClock();

// The project's manager of multiplayer sessions (manager slot 13): it owns the kit's peer, the
// player table and the session's state, pumps the peer every frame, routes each packet by its id
// and sends the views' state at the send rate.
class NetworkManager final : public GlobalGameManager
{
public:
    static constexpr int32_t kClassID = 149;

    enum PeerRole : int32_t
    {
        kDisconnected = 0,
        kServer = 1,
        kClient = 2,
    };

    // What later parts of the module handle; an empty slot ignores its packets.
    enum HandlerSlot : int32_t
    {
        kConnectionEventsSlot, // 14 to 23, 26, 28
        kNatResultsSlot,       // 69, 71, 73, 74
        kStateUpdateSlot,      // 127, 128: the manager's stream holds the packet
        kPlayerSetupSlot,      // 129
        kRemoveRPCsSlot,       // 130
        kClientHelloSlot,      // 131
        kRelayedMessageSlot,   // 135
        kRelaySetupSlot,       // 136
        kMasterServerSlot,     // packets from the master server
        kHandlerSlotCount,
    };

    using PacketHandler = void (*)(NetworkManager& manager, VorlaNet::Packet& packet, uint8_t messageID);

    // The process's handlers, RPC handlers and master-server hooks, filled by the module's later
    // parts at start-up.
    struct Hooks
    {
        PacketHandler handlers[kHandlerSlotCount] = {};
        // The four engine RPCs in registration order.
        VorlaNet::RpcHandler engineRPCs[4] = {};
        // Whether a sender is the master server the client talks to.
        bool (*isMasterServer)(const VorlaNet::PeerAddress& sender) = nullptr;
        // Unregisters the host and closes the master-server connection.
        void (*disconnectMasterServer)() = nullptr;
        // Sends one view's state: to the server on a client, to every player but its owner on a server.
        void (*sendViewState)(NetworkManager& manager, NetworkView& view) = nullptr;
        // The view's id, group, owner address and initial-state array clean-up.
        NetworkViewID (*viewID)(const NetworkView& view) = nullptr;
        uint32_t (*viewGroup)(const NetworkView& view) = nullptr;
        VorlaNet::PeerAddress (*viewOwner)(const NetworkView& view) = nullptr;
        void (*resetViewSession)(NetworkView& view) = nullptr;
        void (*unlinkView)(NetworkView& view) = nullptr;
        // Runs a script RPC on the game object's first script that declares it and whose parameters
        // match the stream; false when none ran. Installed by the scripting part.
        bool (*invokeRPC)(NetworkManager& manager, Vorla::GameObject& gameObject, const char* name,
                          VorlaNet::NetBitStream& parameters, const VorlaNet::PeerAddress& sender,
                          const NetworkViewID& view, uint64_t timestamp) = nullptr;
    };

    static Hooks& GetHooks();

    using AssetToPrefabEntry = StoredPair<GUID, PPtr<Vorla::GameObject>, 28>;

    explicit NetworkManager(MemLabelIdentifier label);

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;

    bool ClassQueryA() const override { return true; }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_MANAGER_TRANSFERS

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void UpdateNetworking() override;
    // Acts only while the application quits.
    void QuitNetworking() override;
    void Disconnect(uint32_t timeoutMs, bool resetSecurity);

    void SetIncomingPassword(const EngineString& password);
    bool IsIncomingPasswordSet() const;

    // Linear in table order.
    int32_t GetPlayerIndex(const VorlaNet::PeerAddress& address) const;
    NetworkPlayerRecord* FindPlayerRecord(const VorlaNet::PeerAddress& address);
    bool IsReceiveGroupEnabled(const VorlaNet::PeerAddress& address, int32_t group) const;
    bool IsSendGroupEnabled(const VorlaNet::PeerAddress& address, int32_t group) const;
    VorlaNet::PeerAddress GetPlayerAddress(int32_t playerIndex) const;

    int32_t GetPlayerCount() const { return int32_t(m_Players.size()); }

    const std::vector<NetworkPlayerRecord>& GetPlayers() const { return m_Players; }

    std::vector<NetworkPlayerRecord>& EditPlayers() { return m_Players; }

    // The synchronised views first, then the others; none (reported) when no view holds the id.
    NetworkView* FindNetworkView(const NetworkViewID& id) const;

    // The lowest free slot of the players' per-view bits; every view gets it in scope, not yet sent.
    int32_t AllocateInitialStateIndex();
    void ReleaseInitialStateIndex(int32_t index);

    uint32_t GetInitialStateIndexCount() const { return m_UsedInitIndexBits; }

    bool IsViewIDMine(const NetworkViewID& id) const;

    // Starts the peer listening on the address (empty: every interface) as the game's server.
    // False (reported) when the peer could not start.
    bool InitializeServer(int32_t maxConnections, uint16_t port, const char* listenAddress = "");
    // Connects as a client; 0, -2 when the proxy refused the attempt, -3 when the server did.
    int32_t Connect(const char* address, uint16_t port, const EngineString& password);
    // The server's side of a hello; `relayed` is the relayed player's address, or unassigned.
    void HandleClientHello(const VorlaNet::PeerAddress& relayed);
    void HandlePlayerSetup();
    void HandleClientDisconnected(const VorlaNet::PeerAddress& address);
    void HandleServerDisconnected(uint8_t messageID);
    // The kit's connection events 14 to 28.
    void HandleConnectionEvent(uint8_t messageID);
    // A client's request (message 130) to drop buffered calls.
    void HandleRemoveRPCs();

    const EngineString& GetServerPassword() const { return m_ServerPassword; }

    void SetUseProxy(bool use) { m_UseProxy = use; }

    void SetProxyAddress(const VorlaNet::PeerAddress& address) { m_ProxyAddress = address; }

    void SetLevelPrefix(int32_t prefix) { m_LevelPrefix = prefix; }

    // For the master-server client.
    bool IsUsingNat() const { return m_UseNat; }

    int32_t GetMaxConnections() const { return m_MaxConnections; }

    // The port of the peer's own address; 0 while the peer is not active.
    uint16_t GetListeningPort() const;

    // Formats like printf; gated by the logging level: 1 and above, 2 and above, 0 and above.
    void NetworkLog(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void NetworkLogFull(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void NetworkError(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // Null without an installed kit.
    VorlaNet::NetPeer* GetPeer() const { return m_Peer; }

    VorlaNet::NetBitStream& GetBitStream() { return m_BitStream; }

    VorlaNet::Packet* GetCurrentPacket() const { return m_Packet; }

    PeerRole GetPeerRole() const { return m_PeerType; }

    void SetPeerRole(PeerRole role) { m_PeerType = role; }

    bool IsMessageQueueRunning() const { return m_MessageQueueRunning; }

    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }

    float GetSendRate() const { return m_Sendrate; }

    void SetSendRate(float rate) { m_Sendrate = rate; }

    double GetLastSendTime() const { return m_LastSendTime; }

    int32_t GetDebugLevel() const { return m_DebugLevel; }

    void SetDebugLevel(int32_t level) { m_DebugLevel = level; }

    int32_t GetPlayerID() const { return m_PlayerID; }

    void SetPlayerID(int32_t id) { m_PlayerID = id; }

    int32_t GetLevelPrefix() const { return m_LevelPrefix; }

    uint32_t GetSendingGroups() const { return m_SendingEnabled; }

    void SetSendingGroups(uint32_t groups) { m_SendingEnabled = groups; }

    const VorlaNet::PeerAddress& GetServerAddress() const { return m_ServerAddress; }

    void SetServerAddress(const VorlaNet::PeerAddress& address) { m_ServerAddress = address; }

    int32_t GetMinimumAllocatableViewIDs() const { return m_MinimumAllocatableViewIDs; }

    NetworkViewIDAllocator& GetViewIDAllocator() { return m_NetworkViewIDAllocator; }

    const NetworkViewIDAllocator& GetViewIDAllocator() const { return m_NetworkViewIDAllocator; }

    std::vector<std::unique_ptr<BufferedRPC>>& GetRPCBuffer() { return m_RPCBuffer; }

    std::vector<NetworkView*>& GetSynchronisedViews() { return m_Sources; }

    std::vector<NetworkView*>& GetUnsynchronisedViews() { return m_NonSyncSources; }

    std::vector<NetworkView*>& GetAllViews() { return m_AllSources; }

    const VorlaNet::PeerAddress& GetFacilitatorAddress() const { return m_FacilitatorID; }

    const VorlaNet::PeerAddress& GetConnectionTesterAddress() const { return m_ConnTesterAddress; }

    const VorlaNet::PeerAddress& GetProxyAddress() const { return m_ProxyAddress; }

    bool IsUsingProxy() const { return m_UseProxy; }

    int32_t GetConnectionTestResult() const { return m_ConnTesterStatus; }

    ConnectionTester* GetConnectionTester() const { return m_ConnTester.get(); }

    void SetFacilitatorAddress(const VorlaNet::PeerAddress& address) { m_FacilitatorID = address; }

    void SetConnectionTesterAddress(const VorlaNet::PeerAddress& address) { m_ConnTesterAddress = address; }

    const VorlaNet::PeerGuid& GetNatTarget() const { return m_NATTarget; }

    uint16_t GetRelayPort() const { return m_RelayPort; }

    size_t GetQueuedPingCount() const { return m_PingQueue.size(); }

    bool IsPingThreadRunning() const { return m_PingThread.IsRunning(); }

    // Queues an ICMP echo of the dotted address; the ping thread takes one at a time. Answers the
    // caller's reference (Release it when done).
    PingTime* Ping(const char* address);

    // Punch-through, the connection test and the proxy. Each entry point reports and starts nothing
    // while its service's address is unset and its host setting empty.
    // Opens a path to the target through the facilitator, then connects there; false when nothing started.
    bool StartNATPunchthrough(const VorlaNet::PeerGuid& target);
    // Starts a test (1 the NAT type, any other the public address) unless one runs; the result so far.
    int32_t TestConnection(int32_t kind);
    // An empty address leaves the proxy to its host setting.
    void SetProxy(const char* address, uint16_t port, const EngineString& password);
    // The punch-through client's results 69, 71, 73 and 74.
    void HandleNatResult(uint8_t messageID);
    void ChangeFacilitator(const VorlaNet::PeerAddress& facilitator);

    void SetPreviousMasterServerAddress(const VorlaNet::PeerAddress& address) { m_OldMasterServerID = address; }

    // The proxy's 136 and 135; both count only while the proxy is in use and come from it.
    void HandleRelayReply();
    void HandleRelayedMessage();

    const std::vector<AssetToPrefabEntry>& GetAssetToPrefab() const { return m_AssetToPrefab; }

    // Remote procedure calls. Every script RPC name is registered with the peer (of this and of any
    // later manager) and handled by ReceiveScriptRPC.
    static void RegisterScriptRPC(const char* name);
    void ReceiveScriptRPC(const VorlaNet::RpcParameters& call);
    // On a server: forwards a call to the other players when its mode asks for it and buffers it.
    void RelayRPC(const char* name, uint8_t mode, const NetworkViewID& view, uint32_t group, uint64_t timestamp,
                  const VorlaNet::PeerAddress& sender, const VorlaNet::NetBitStream& data);
    void SendRPCToOthers(const char* name, const VorlaNet::NetBitStream& data, VorlaNet::PacketPriority priority,
                         const VorlaNet::PeerAddress& excluded, const uint64_t* timestamp, uint32_t group);
    void SendRPCToPlayer(const char* name, const VorlaNet::NetBitStream& data, int32_t playerIndex);
    void AddRPCToBuffer(const char* name, int32_t playerIndex, const NetworkViewID& view, uint32_t group,
                        const VorlaNet::NetBitStream& data);
    void SendBufferedRPCs(const NetworkPlayerRecord& player);
    // Player -1 is any player, the zero id any view; on a client the request goes to the server.
    void RemoveRPCs(int32_t playerIndex, const NetworkViewID& view, uint32_t groupMask);
    // False when no script of the game object ran the call (reported). The unassigned sender is this
    // peer's own call.
    bool InvokeRPC(Vorla::GameObject& gameObject, const char* name, VorlaNet::NetBitStream& parameters,
                   const VorlaNet::PeerAddress& sender, const NetworkViewID& view, uint64_t timestamp);
    // An allocated id for a view of this peer: from the free ranges, asking the server for another
    // batch when they fall short of the minimum. The zero id (reported) when none is free.
    NetworkViewID AllocateViewID();
    // The engine's batch calls: a player asks the server for a batch, the server hands one out.
    void HandleRequestViewIDBatch(const VorlaNet::RpcParameters& call);
    void HandleReceiveViewIDBatch(const VorlaNet::RpcParameters& call);
    // The scripting part: clones the prefab (one of the asset-to-prefab map's) on every peer with
    // view ids of this peer; null (reported) when it could not. Destroys a view's game object on
    // every peer.
    Vorla::GameObject* Instantiate(Vorla::GameObject& prefab, const Vector3f& position, const Quaternionf& rotation,
                                   int32_t group);
    void DestroyNetworkObject(const NetworkViewID& view);

    // Sends a script call on a view: `mode` 0 the server, 1 every other player, 2 every player (this
    // peer runs it too), 3 the one player `target`; plus 4 to buffer it. `arguments` are the encoded
    // parameters. False (reported) when nothing could be sent.
    bool SendScriptRPC(NetworkView& view, const char* name, int32_t mode, int32_t target,
                       const VorlaNet::NetBitStream& arguments);

    void SetAssetToPrefab(std::vector<AssetToPrefabEntry> entries);
    // The asset of a prefab's instance id, or null.
    const GUID* FindAssetOfPrefab(int32_t prefabInstanceID) const;

protected:
    ~NetworkManager() override;

private:
    void Dispatch(VorlaNet::Packet& packet, uint8_t messageID);
    void RunHandler(HandlerSlot slot, VorlaNet::Packet& packet, uint8_t messageID);
    bool CheckEngineMessage(const VorlaNet::Packet& packet, uint8_t messageID);
    // The branches of the connection events that belong to punch-through, the tester and the proxy.
    void StartPunchthrough();
    void ReconnectFacilitator();
    void SendRelaySetup();
    void HandleReachedByTester();
    bool IsFromProxyInUse(const char* what) const;
    void StartNextPing();
    void SortAssetToPrefab();
    // Removes the matching entries of the buffer (server side); answers how many.
    int32_t RemoveBufferedRPCs(int32_t playerIndex, const NetworkViewID& view, uint32_t groupMask);
    void RegisterKnownScriptRPCs();

    bool m_MessageQueueRunning = true;
    float m_Sendrate = 15.0f;
    double m_LastSendTime = -1.0;
    PeerRole m_PeerType = kDisconnected;
    int32_t m_PlayerID = -1;
    int32_t m_HighestPlayerID = 0;
    int32_t m_MinimumAllocatableViewIDs = 100;
    VorlaNet::NetPeer* m_Peer = nullptr;
    VorlaNet::Packet* m_Packet = nullptr;
    int32_t m_LevelPrefix = 0;
    VorlaNet::NetBitStream m_BitStream;
    VorlaNet::PeerAddress m_ServerAddress = VorlaNet::UNASSIGNED_SYSTEM_ADDRESS;
    EngineString m_ServerPassword;
    VorlaNet::PeerGuid m_NATTarget = VorlaNet::UNASSIGNED_PEER_GUID;
    std::vector<std::unique_ptr<BufferedRPC>> m_RPCBuffer;
    std::vector<NetworkView*> m_Sources;
    std::vector<NetworkView*> m_NonSyncSources;
    std::vector<NetworkView*> m_AllSources;
    std::vector<NetworkPlayerRecord> m_Players;
    int32_t m_DebugLevel = 0;
    NetworkViewIDAllocator m_NetworkViewIDAllocator;
    uint32_t m_SendingEnabled = 0;
    bool m_UseNat = false;
    std::unique_ptr<VorlaNet::NatPunchClient> m_NatPunchthrough;
    VorlaNet::PeerAddress m_FacilitatorID{0, 50005, 0};
    bool m_NATPingPending = false;
    double m_NATPingTime = 0.0;
    VorlaNet::PeerAddress m_OldMasterServerID{0, 0, 0};
    VorlaNet::PeerAddress m_OldFacilitatorID{0, 0, 0};
    // One bit per initial-state index in use.
    std::vector<uint32_t> m_UsedInitIndexWords;
    uint32_t m_UsedInitIndexBits = 0;
    std::unique_ptr<ConnectionTester> m_ConnTester;
    int32_t m_ConnTesterStatus = -1;
    VorlaNet::PeerAddress m_ConnTesterAddress{0, 10737, 0};
    int32_t m_MaxConnections = 0;
    // Batches each player asked for during this game.
    std::map<int32_t, int32_t> m_ViewIDBatchRequests;
    Thread m_PingThread;
    // One reference each, handed to the thread when its ping starts.
    std::deque<PingTime*> m_PingQueue;
    VorlaNet::PeerAddress m_ProxyAddress{0, 10746, 0};
    bool m_UseProxy = false;
    EngineString m_ProxyPassword;
    uint16_t m_RelayPort = 0;
    std::vector<AssetToPrefabEntry> m_AssetToPrefab;
    std::map<int32_t, GUID> m_PrefabToAsset;
};

// The settings that bound what one player may make the server keep: view id batches asked for and
// buffered calls.
inline constexpr const char* kMaxViewIDBatchesSetting = "VorlaNetwork.MaxViewIDBatchesPerPlayer";
inline constexpr int32_t kDefaultMaxViewIDBatches = 1000;
inline constexpr const char* kMaxBufferedRPCsSetting = "VorlaNetwork.MaxBufferedRPCsPerPlayer";
inline constexpr int32_t kDefaultMaxBufferedRPCs = 10000;
// An integer setting of the user defaults; the default when missing, negative or not a number.
int32_t NetworkSettingOrDefault(const char* key, int32_t fallback);

// The manager of slot 13; none before the project managers are loaded.
NetworkManager* GetNetworkManagerPtr();
