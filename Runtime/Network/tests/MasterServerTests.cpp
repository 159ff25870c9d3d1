// The master-server client against a fake master server over the counting kit: registration and
// its cells, the periodic update, host lists with good and malformed rows, the master server's own
// messages, and what happens while no master server is named.
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Network/tests/NetworkServiceFakes.h"

#include <functional>

namespace
{
using namespace ServiceFakes;

class MasterServerTest : public ServiceTest
{
protected:
    // A running server with the players and limit given, registered once the fake accepts.
    void RegisterRunningServer(int32_t players, int32_t limit, const char* name = "Room")
    {
        ASSERT_TRUE(m_Manager->InitializeServer(limit, 25000));
        for (int32_t i = 0; i < players; ++i)
        {
            NetworkPlayerRecord record;
            record.playerIndex = i + 1;
            record.address = PeerAddress{0x0100007Fu, uint16_t(30000 + i), 0};
            m_Manager->EditPlayers().push_back(record);
        }
        m_Master->SetMasterServerAddress(m_Fake.address);
        m_Master->RegisterHost(EngineString("Puzzle"), EngineString(name), EngineString("hello"));
        ASSERT_TRUE(m_Master->IsRegistrationPending());
        ASSERT_TRUE(m_Fake.Updates(Peer()).empty());
        Peer().Inject({VorlaNet::kMessageConnectionAccepted}, m_Fake.address);
        Frame();
        ASSERT_EQ(m_Fake.Updates(Peer()).size(), 1u);
    }

    static double Number(const VorlaNet::RowUpdate& update, size_t cell) { return update.cells.at(cell).number; }

    FakeMasterServer m_Fake;
};

TEST_F(MasterServerTest, ARegistrationCarriesTheHostsCells)
{
    struct Case
    {
        bool dedicated;
        double players;
        double limit;
    };

    for (const Case c : {Case{true, 3, 8}, Case{false, 4, 9}})
    {
        SCOPED_TRACE(c.dedicated ? "dedicated" : "playing server");
        m_Master->SetDedicatedServer(c.dedicated);
        RegisterRunningServer(3, 8);
        const VorlaNet::RowUpdate update = m_Fake.Updates(Peer()).back();
        EXPECT_EQ(update.table, "Puzzle");
        EXPECT_EQ(update.mode, 1);
        EXPECT_FALSE(update.hasRowID);
        ASSERT_EQ(update.cells.size(), 8u);
        const char* names[] = {
            "NAT",  "Game name", "Connected players", "Player limit", "Password protected", "IP address",
            "Port", "Comment"};
        for (size_t i = 0; i < 8; ++i)
        {
            EXPECT_EQ(update.cells[i].name, names[i]);
        }
        EXPECT_EQ(Number(update, 2), c.players);
        EXPECT_EQ(Number(update, 3), c.limit);
        EXPECT_EQ(Number(update, 6), 25000);
        EXPECT_EQ(update.cells[5].bytes, AddressCell({"192.168.7.2", "10.1.2.3"}));
        EXPECT_EQ(std::string(update.cells[1].bytes.begin(), update.cells[1].bytes.end()), "Room");
        EXPECT_TRUE(m_Master->IsRegistered());
        m_Master->UnregisterHost();
        m_Manager->Disconnect(0, true);
        Advance(5);
        Peer().ClearSent();
    }
}

TEST_F(MasterServerTest, UpdatesGoOutOnlyWhenSomethingChanged)
{
    RegisterRunningServer(1, 8);
    // A second registration within two seconds is ignored.
    m_Master->RegisterHost(EngineString("Puzzle"), EngineString("Other"), EngineString());
    EXPECT_EQ(m_Fake.Updates(Peer()).size(), 1u);

    Peer().Inject(FakeMasterServer::Identifier(77), m_Fake.address);
    Frame();
    EXPECT_EQ(m_Master->GetRowIdentifier(), 77);
    EXPECT_EQ(RecordedEvents(), (std::vector<Event>{{"OnMasterServerEvent", 3}}));

    // Past the interval with nothing changed: tried every frame, nothing sent.
    Advance(10.5);
    Frame();
    Frame();
    EXPECT_EQ(m_Fake.Updates(Peer()).size(), 1u);

    NetworkPlayerRecord joined;
    joined.playerIndex = 9;
    m_Manager->EditPlayers().push_back(joined);
    Frame();
    const auto updates = m_Fake.Updates(Peer());
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_TRUE(updates[1].hasRowID);
    EXPECT_EQ(updates[1].rowID, 77u);
    EXPECT_EQ(Number(updates[1], 2), 3);
}

TEST_F(MasterServerTest, AOneCharacterNameIsNeverRefreshed)
{
    RegisterRunningServer(1, 8, "R");
    NetworkPlayerRecord joined;
    m_Manager->EditPlayers().push_back(joined);
    Advance(30);
    Frame();
    EXPECT_EQ(m_Fake.Updates(Peer()).size(), 1u);
}

TEST_F(MasterServerTest, AHostListKeepsGoodRowsAndSkipsMalformedOnes)
{
    m_Master->SetMasterServerAddress(m_Fake.address);
    m_Master->QueryHostList(EngineString("Puzzle"));
    ASSERT_TRUE(m_Master->IsQueryPending());
    QueryPeer().Inject({VorlaNet::kMessageConnectionAccepted}, m_Fake.address);
    Frame();
    ASSERT_EQ(m_Fake.Queries(QueryPeer()), 1u);

    VorlaNet::DatabaseTable table;
    table.rows.push_back(HostRow("three", AddressCell({"10.0.0.1", "10.0.0.2", "10.0.0.3"}), 25000));
    table.rows.push_back(HostRow("second empty", AddressCell({"10.0.0.1", "", "10.0.0.3"}), 25001));
    table.rows.push_back(HostRow("twenty bytes", std::vector<uint8_t>(20, '1'), 25002));
    table.rows.push_back(HostRow("no port", AddressCell({"10.0.0.1"}), 0));
    table.rows.push_back(HostRow("no addresses", {}, 25003));
    VorlaNet::DatabaseRow shortRow = HostRow("short", AddressCell({"10.0.0.1"}), 25004);
    shortRow.cells.resize(9);
    table.rows.push_back(shortRow);
    QueryPeer().Inject(FakeMasterServer::HostList(table), m_Fake.address);
    const std::string reports = Frame();

    EXPECT_NE(reports.find("Malformed data inside IP information packet. Size was 20.000000"), std::string::npos);
    EXPECT_EQ(CountOccurrences(reports, "Received malformed data in the host list from the master server"), 3u);
    const std::vector<HostData>& hosts = m_Master->GetHostList();
    ASSERT_EQ(hosts.size(), 3u);
    EXPECT_EQ(hosts[0].ip, (std::vector<EngineString>{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
    EXPECT_EQ(hosts[0].gameType, "Puzzle");
    EXPECT_EQ(hosts[0].connectedPlayers, 3); // 3.9 truncated
    EXPECT_EQ(hosts[0].port, 25000);
    EXPECT_EQ(hosts[0].comment, "a comment");
    EXPECT_EQ(hosts[0].guid, "1234");
    EXPECT_EQ(hosts[1].ip, (std::vector<EngineString>{"10.0.0.1"}));
    EXPECT_EQ(hosts[2].gameName, "twenty bytes");
    EXPECT_TRUE(hosts[2].ip.empty());
    EXPECT_EQ(RecordedEvents(), (std::vector<Event>{{"OnMasterServerEvent", 4}}));

    // A table cut short still ends the query, with no hosts.
    std::vector<uint8_t> cut = FakeMasterServer::HostList(table);
    cut.resize(cut.size() / 2);
    QueryPeer().Inject(cut, m_Fake.address);
    Frame();
    EXPECT_TRUE(m_Master->GetHostList().empty());
    EXPECT_EQ(RecordedEvents().back(), (Event{"OnMasterServerEvent", 4}));
}

TEST_F(MasterServerTest, TheMasterServersOwnMessages)
{
    RegisterRunningServer(0, 4);
    const PeerAddress newMaster{0x0300000Au, 23466, 0};
    const PeerAddress newFacilitator{0x0300000Au, 50005, 0};
    Peer().Inject(FakeMasterServer::Redirection(newMaster, newFacilitator), m_Fake.address);
    Frame();
    EXPECT_EQ(m_Master->GetMasterServerAddress(), newMaster);
    EXPECT_EQ(m_Manager->GetFacilitatorAddress(), newFacilitator);
    EXPECT_FALSE(Peer().IsConnected(m_Fake.address));
    // The update goes to the new master server, once connected there.
    EXPECT_TRUE(m_Master->IsRegistrationPending());

    m_Master->SetMasterServerAddress(m_Fake.address);
    Peer().AddConnection(m_Fake.address);
    Peer().Inject(FakeMasterServer::Text(std::string("hi\x1b[2J\n", 8), 8), m_Fake.address);
    Peer().Inject(FakeMasterServer::Text("cut", 400), m_Fake.address);
    Peer().Inject({199}, m_Fake.address);
    const std::string reports = Frame();
    EXPECT_NE(reports.find("Message from master server: hi\\x1B[2J\\x0A\\x00"), std::string::npos) << reports;
    EXPECT_NE(reports.find("shorter than its length"), std::string::npos);
    EXPECT_NE(reports.find("Unknown message from master server (127.0.0.1:23466) 199"), std::string::npos);
}

TEST_F(MasterServerTest, WithoutANamedMasterServerNothingIsSent)
{
    ASSERT_TRUE(m_Manager->InitializeServer(8, 25000));
    const std::string reports = CaptureReports(
        [&]
        {
            m_Master->RegisterHost(EngineString("Puzzle"), EngineString("Room"), EngineString());
            m_Master->QueryHostList(EngineString("Puzzle"));
        });
    EXPECT_EQ(CountOccurrences(reports, "Cannot resolve master server address"), 2u);
    EXPECT_TRUE(Peer().SentPackets().empty());
    EXPECT_EQ(Peer().NumberOfConnections(), 0);
    EXPECT_FALSE(QueryPeer().IsActive());
    EXPECT_TRUE(QueryPeer().SentPackets().empty());
}
} // namespace

namespace
{
double g_SocketSeconds = 0.0;

// The master server as a peer of the socket kit on 127.0.0.1: it hands out identifier 5 for a row
// update and lists the rows it took.
class LoopbackMasterServer
{
public:
    LoopbackMasterServer()
        : m_Peer(VorlaNet::CreatePeer())
    {
        VorlaNet::SocketDescriptor socket;
        std::strcpy(socket.hostAddress, "127.0.0.1");
        EXPECT_TRUE(m_Peer->Startup(4, 0, socket, 0));
    }

    ~LoopbackMasterServer() { VorlaNet::DestroyPeer(m_Peer); }

    PeerAddress Address() const { return m_Peer->GetInternalID(); }

    void Serve()
    {
        while (VorlaNet::Packet* packet = m_Peer->Receive())
        {
            NetBitStream in(packet->data, packet->length);
            VorlaNet::RowUpdate update;
            VorlaNet::TableQuery query;
            if (VorlaNet::ReadRowUpdate(in, update))
            {
                VorlaNet::DatabaseRow row;
                row.cells = {{}, {}, {}, {}};
                row.cells.insert(row.cells.end(), update.cells.begin(), update.cells.end());
                VorlaNet::DatabaseCell extra;
                extra.type = VorlaNet::kCellText;
                extra.bytes = {'5'};
                row.cells.push_back(extra);
                m_Rows.rows.push_back(row);
                Reply(FakeMasterServer::Identifier(5), packet->systemAddress);
            }
            else if (in.ResetReadPointer(), VorlaNet::ReadTableQuery(in, query))
            {
                Reply(FakeMasterServer::HostList(m_Rows), packet->systemAddress);
            }
            m_Peer->DeallocatePacket(packet);
        }
    }

private:
    void Reply(const std::vector<uint8_t>& bytes, const PeerAddress& to)
    {
        NetBitStream out;
        out.WriteBytes(bytes.data(), bytes.size());
        EXPECT_TRUE(m_Peer->Send(out, VorlaNet::HIGH_PRIORITY, VorlaNet::RELIABLE_ORDERED, 0, to, false));
    }

    VorlaNet::NetPeer* m_Peer;
    VorlaNet::DatabaseTable m_Rows;
};

TEST(MasterServerSocketTest, AServerRegistersAndAPlayerListsItOverLoopback)
{
    const VorlaNet::KitEntries* previousKit = VorlaNet::GetKit();
    VorlaNet::SetKit(&VorlaNet::NetKitEntries());
    auto* time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kTimeManagerSlot, time);
    time->SetClock([](void*) { return g_SocketSeconds; }, nullptr);
    time->ResetTime(true);
    auto* manager = static_cast<NetworkManager*>(CreateObjectByClassID(NetworkManager::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kNetworkManagerSlot, manager);
    auto* master =
        static_cast<MasterServerInterface*>(CreateObjectByClassID(MasterServerInterface::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kMasterServerInterfaceSlot, master);
    master->SetAddressSource(
        [](LocalAddressSlots& slots)
        {
            std::memset(slots, 0, sizeof(slots));
            std::strcpy(slots[0], "10.9.8.7");
            return 1;
        });
    {
        LoopbackMasterServer service;
        ASSERT_TRUE(manager->InitializeServer(4, 0, "127.0.0.1"));
        master->SetMasterServerAddress(service.Address());
        master->RegisterHost(EngineString("Puzzle"), EngineString("Loopback room"), EngineString());
        const auto pumpUntil = [&](const std::function<bool()>& done)
        {
            for (int i = 0; i < 3000 && !done(); ++i)
            {
                g_SocketSeconds += 0.001;
                manager->UpdateNetworking();
                master->UpdateNetworking();
                service.Serve();
                ThreadSleep(0.001);
            }
            return done();
        };
        ASSERT_TRUE(pumpUntil([&] { return master->GetRowIdentifier() == 5; }));

        master->QueryHostList(EngineString("Puzzle"));
        ASSERT_TRUE(pumpUntil([&] { return !master->GetHostList().empty(); }));
        const HostData& host = master->GetHostList()[0];
        EXPECT_EQ(host.gameName, "Loopback room");
        EXPECT_EQ(host.ip, (std::vector<EngineString>{"10.9.8.7"}));
        EXPECT_EQ(host.port, manager->GetListeningPort());
        EXPECT_EQ(host.playerLimit, 5);
        manager->Disconnect(0, true);
    }
    SetManagerBySlot(kMasterServerInterfaceSlot, nullptr);
    DeleteObjectNow(master);
    SetManagerBySlot(kNetworkManagerSlot, nullptr);
    DeleteObjectNow(manager);
    SetManagerBySlot(kTimeManagerSlot, nullptr);
    DeleteObjectNow(time);
    VorlaNet::SetKit(previousKit);
}
} // namespace
