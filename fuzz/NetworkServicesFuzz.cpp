// Arbitrary answers of the outside services to a server and a client: master-server replies on the
// game peer and on the client's own query peer (tables, unknown table, wrong password, identifier,
// redirection, text), the connection tester's answers and kit events, the proxy's relayed messages
// and relay replies, punch-through results through the punch-through plug-in, and the row
// database's readers on raw bytes.
//
// Input: one kind byte, then its bytes.
//   0: a packet from the master server to the game peer; bit 7 of the kind's next byte makes the
//      game peer act as a client for it;
//   1: a packet from the master server to the query peer;
//   2: bytes for every row-database and punch-through reader in turn;
//   3: a packet from the tester to the tester's peer, a test of kind (next byte) running;
//   4: a packet from the proxy (first byte made 135 or 136 by the next byte's low bit);
//   5: a punch-through result from the facilitator (first byte made 69, 71, 73 or 74).
// Every packet is given back, nothing is read outside its bytes, and a reply table that was read
// writes back to the same table.
#include "Platform/Net/VorlaNetKit.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/Kit/NatPunchClient.h"
#include "Runtime/Network/Kit/RowDatabaseClient.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "fuzz/FuzzRecordStream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using VorlaNet::CountingPeer;
using VorlaNet::NetBitStream;
using VorlaNet::PeerAddress;

namespace
{
const PeerAddress kMaster{0x0100007Fu, 23466, 0};
const PeerAddress kFacilitator{0x0100007Fu, 50005, 0};
const PeerAddress kTester{0x0100007Fu, 10737, 0};
const PeerAddress kProxy{0x0100007Fu, 10746, 0};

void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

int OneAddress(LocalAddressSlots& slots)
{
    std::memset(slots, 0, sizeof(slots));
    std::strcpy(slots[0], "10.0.0.2");
    return 1;
}

NetworkManager* g_Server = nullptr;
NetworkManager* g_Client = nullptr;
MasterServerInterface* g_Master = nullptr;

CountingPeer& PeerOf(VorlaNet::NetPeer* peer)
{
    return static_cast<CountingPeer&>(*peer);
}

void Deliver(NetworkManager& manager, const std::vector<uint8_t>& bytes, const PeerAddress& sender)
{
    CountingPeer& peer = PeerOf(manager.GetPeer());
    peer.Inject(bytes, sender);
    manager.SetMessageQueueRunning(true);
    manager.UpdateNetworking();
    Require(peer.PacketsOut() == 0);
    Require(peer.QueuedPackets() == 0);
    peer.ClearSent();
}

void ReadEverything(const uint8_t* data, size_t size)
{
    {
        NetBitStream in(data, size);
        VorlaNet::DatabaseTable table;
        if (VorlaNet::ReadReplyTable(in, table))
        {
            NetBitStream written;
            VorlaNet::WriteReplyTable(written, table);
            NetBitStream again(written.GetData(), written.GetNumberOfBytesUsed());
            VorlaNet::DatabaseTable reread;
            Require(VorlaNet::ReadReplyTable(again, reread));
            Require(reread.rows.size() == table.rows.size());
            for (size_t i = 0; i < table.rows.size(); ++i)
            {
                Require(reread.rows[i].cells.size() == table.rows[i].cells.size());
            }
        }
    }
    {
        NetBitStream in(data, size);
        VorlaNet::RowUpdate update;
        VorlaNet::ReadRowUpdate(in, update);
    }
    {
        NetBitStream in(data, size);
        VorlaNet::TableQuery query;
        VorlaNet::ReadTableQuery(in, query);
    }
    {
        NetBitStream in(data, size);
        VorlaNet::RowRemoval removal;
        VorlaNet::ReadRowRemoval(in, removal);
    }
    {
        NetBitStream in(data, size);
        VorlaNet::PeerGuid target;
        VorlaNet::ReadNatPunchthroughRequest(in, target);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    VorlaNet::SetKit(&VorlaNet::CountingKitEntries());
    g_Server = NewFuzzRecordObject<NetworkManager>(kMemBaseObject);
    g_Server->SetProxy("127.0.0.1", kProxy.port, EngineString());
    g_Server->SetUseProxy(true);
    g_Server->InitializeServer(8, 25000);
    g_Server->SetConnectionTesterAddress(kTester);
    SetManagerBySlot(kNetworkManagerSlot, g_Server);

    g_Client = NewFuzzRecordObject<NetworkManager>(kMemBaseObject);
    g_Client->SetFacilitatorAddress(kFacilitator);
    g_Client->StartNATPunchthrough(VorlaNet::PeerGuid{42, 0});
    Deliver(*g_Client, {VorlaNet::kMessageConnectionAccepted}, kFacilitator);

    g_Master = NewFuzzRecordObject<MasterServerInterface>(kMemBaseObject);
    SetManagerBySlot(kMasterServerInterfaceSlot, g_Master);
    g_Master->SetAddressSource(&OneAddress);
    g_Master->SetMasterServerAddress(kMaster);
    g_Master->SetUpdateInterval(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
    {
        return 0;
    }
    const uint8_t kind = data[0];
    const uint8_t selector = data[1];
    std::vector<uint8_t> packet(data + 2, data + size);
    switch (kind)
    {
        case 0:
        {
            if (packet.empty())
            {
                return 0;
            }
            const bool asClient = (selector & 0x80) != 0;
            g_Server->SetPeerRole(asClient ? NetworkManager::kClient : NetworkManager::kServer);
            // Redirections move the master server; every input starts from the same one.
            g_Master->SetMasterServerAddress(kMaster);
            PeerOf(g_Server->GetPeer()).AddConnection(kMaster);
            Deliver(*g_Server, packet, kMaster);
            g_Server->SetPeerRole(NetworkManager::kServer);
            break;
        }
        case 1:
        {
            g_Master->SetMasterServerAddress(kMaster);
            g_Master->QueryHostList(EngineString("Puzzle"));
            CountingPeer& peer = PeerOf(g_Master->GetQueryPeer());
            peer.Inject(packet, kMaster);
            g_Master->UpdateNetworking();
            Require(peer.PacketsOut() == 0);
            peer.ClearSent();
            for (const HostData& host : g_Master->GetHostList())
            {
                Require(host.ip.size() <= packet.size() / kAddressSlotSize);
            }
            break;
        }
        case 2:
            ReadEverything(packet.data(), packet.size());
            break;
        case 3:
        {
            g_Server->TestConnection(selector & 3);
            ConnectionTester* tester = g_Server->GetConnectionTester();
            if (tester == nullptr || tester->GetPeer() == nullptr || packet.empty())
            {
                return 0;
            }
            CountingPeer& peer = PeerOf(tester->GetPeer());
            peer.Inject(packet, kTester);
            g_Server->UpdateNetworking();
            Require(peer.PacketsOut() == 0);
            peer.ClearSent();
            break;
        }
        case 4:
            if (packet.empty())
            {
                return 0;
            }
            packet[0] = (selector & 1) != 0 ? 135 : 136;
            Deliver(*g_Server, packet, kProxy);
            if (g_Server->GetPlayerCount() > 64)
            {
                g_Server->EditPlayers().clear();
            }
            break;
        case 5:
        {
            if (packet.empty())
            {
                return 0;
            }
            constexpr uint8_t kResults[4] = {69, 71, 73, 74};
            packet[0] = kResults[selector & 3];
            Deliver(*g_Client, packet, kFacilitator);
            break;
        }
        default:
            break;
    }
    return 0;
}
