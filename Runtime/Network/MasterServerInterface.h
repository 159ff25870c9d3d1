#pragma once

// The master-server client (manager slot 14): a server announces its game as a row of the game
// type's table on a master server, through the game's own peer so that the master server sees its
// real address, and keeps the row current; players fetch a game type's rows through a second peer
// of the client's own. Every service address is a setting, empty by default.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Network/Kit/RowDatabaseClient.h"
#include "Runtime/Network/Kit/VorlaNet.h"
#include "Runtime/Network/LocalAddresses.h"

#include <cstdint>
#include <vector>

// One announced game of a host-list reply.
struct HostData
{
    int32_t useNat = 0;
    EngineString gameType;
    EngineString gameName;
    int32_t connectedPlayers = 0;
    int32_t playerLimit = 0;
    std::vector<EngineString> ip;
    int32_t port = 0;
    bool passwordProtected = false;
    EngineString comment;
    // The row's last cell, the master server's own text.
    EngineString guid;
};

class MasterServerInterface final : public GlobalGameManager
{
public:
    static constexpr int32_t kClassID = 155;
    static constexpr uint16_t kDefaultPort = 23466;

    // The master server's own messages to the client.
    enum MessageID : uint8_t
    {
        kRegistrationIdentifier = 200,
        kRedirection = 201,
        kTextMessage = 202,
    };

    using AddressSource = int (*)(LocalAddressSlots& slots);

    explicit MasterServerInterface(MemLabelIdentifier label);

    void CleanupBeforeDelete() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_MANAGER_TRANSFERS

    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }

    void UpdateNetworking() override;
    void QuitNetworking() override;

    void RegisterHost(const EngineString& gameType, const EngineString& gameName, const EngineString& comment);
    void SendHostUpdate();
    void UnregisterHost();
    void ShutdownQueries();
    // The list arrives later, with "OnMasterServerEvent" 4.
    void QueryHostList(const EngineString& gameType);
    // A packet from the master server, on the game peer or the client's own.
    void HandlePacket(const VorlaNet::Packet& packet);

    bool IsMasterServer(const VorlaNet::PeerAddress& address) const;

    const std::vector<HostData>& GetHostList() const { return m_HostList; }

    void ClearHostList() { m_HostList.clear(); }

    const VorlaNet::PeerAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }

    // An address whose IPv4 part is 0 is resolved from the host setting before it is used.
    void SetMasterServerAddress(const VorlaNet::PeerAddress& address) { m_MasterServerAddress = address; }

    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }

    void SetUpdateInterval(int32_t seconds) { m_UpdateInterval = seconds; }

    int32_t GetRowIdentifier() const { return m_RowIdentifier; }

    bool IsRegistered() const { return m_Registered; }

    bool IsRegistrationPending() const { return m_PendingRegistration; }

    bool IsQueryPending() const { return m_PendingQuery; }

    VorlaNet::NetPeer* GetQueryPeer() const { return m_Peer; }

    // Where the host row's addresses come from (the machine's interfaces unless a test says).
    void SetAddressSource(AddressSource source) { m_AddressSource = source; }

protected:
    ~MasterServerInterface() override;

private:
    // Rebuilds the row's cells; false when they equal the ones last sent.
    bool RefreshCells();
    // False when the game peer was not connected to the master server yet: an attempt has started
    // and the registration waits for it.
    bool EnsureRegistrationConnection();
    void ReadHostList(VorlaNet::NetBitStream& in);
    void DetachRegistrationClient();

    VorlaNet::NetPeer* m_Peer = nullptr;
    VorlaNet::RowDatabaseClient m_QueryClient;
    VorlaNet::RowDatabaseClient m_RegistrationClient;
    bool m_PendingRegistration = false;
    bool m_PendingQuery = false;
    bool m_PendingUpdate = false;
    EngineString m_GameType;
    EngineString m_GameName;
    EngineString m_Comment;
    std::vector<HostData> m_HostList;
    int32_t m_RowIdentifier = -1;
    bool m_Registered = false;
    // "Never" rather than 0, so the first registration soon after start-up is not taken for a repeat.
    double m_LastUpdateTime = -1e9;
    VorlaNet::PeerAddress m_MasterServerAddress{0, kDefaultPort, 0};
    int32_t m_UpdateInterval = 10;
    std::vector<VorlaNet::DatabaseCell> m_Cells;
    bool m_DedicatedServer = false;
    double m_LastQueryTime = 0.0;
    AddressSource m_AddressSource = &GetLocalIPv4Addresses;
};

// The manager of slot 14; none before the project managers are loaded.
MasterServerInterface* GetMasterServerInterfacePtr();
