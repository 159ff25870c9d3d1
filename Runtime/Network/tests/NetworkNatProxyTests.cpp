// Punch-through through a fake facilitator, the connection test against a fake tester on the
// injected clock, and the relay proxy's replies and relayed messages, over the counting kit.
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/Kit/NatPunchClient.h"
#include "Runtime/Network/Kit/NatTypeClient.h"
#include "Runtime/Network/tests/NetworkServiceFakes.h"

namespace
{
using namespace ServiceFakes;

// Differs from the facilitator's address, so a connection to the target cannot be mistaken for the
// one to the service.
const PeerAddress kTarget{0x0500000Au, 27000, 0};
const VorlaNet::PeerGuid kTargetGuid{0x1122334455667788ull, 0};

// Builds the answers that name the target they failed for, 69 and 71 in these tests.
std::vector<uint8_t> NatResult(uint8_t id)
{
    NetBitStream out;
    VorlaNet::WriteNatTargetResult(out, id, kTargetGuid);
    return Bytes(out);
}

// The flag says which side started the attempt. It picks the report text and whether scripts hear
// about the failure.
std::vector<uint8_t> PunchFailed(bool initiated)
{
    NetBitStream out;
    VorlaNet::WriteNatPunchthroughFailed(out, initiated);
    return Bytes(out);
}

using NatTest = ServiceTest;

// Scripts are told about a missing target, a lost target and a failure of this side's own attempt,
// the last under code 73. A failed attempt started by the other side is only reported. Packets cut
// short are reported as such and raise no event, because their fields cannot be read.
TEST_F(NatTest, FailedPunchthroughResultsReportAndTellScripts)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> packet;
        const char* error;
        std::vector<Event> events;
    };

    const std::string target = kTargetGuid.ToString();
    const Case cases[] = {
        {"target not at the facilitator",
         NatResult(69),
         "not connected to NAT facilitator",
         {{"OnFailedToConnect", 69}}},
        {"connection to the target lost", NatResult(71), "Connection to target", {{"OnFailedToConnect", 71}}},
        {"this side's attempt failed",
         PunchFailed(true),
         "Initiating NAT punchthrough attempt to target",
         {{"OnFailedToConnect", 73}}},
        {"the other side's attempt failed", PunchFailed(false), "Receiving NAT punchthrough attempt from target", {}},
        {"a 69 without its target", {69, 1, 2}, "shorter than its target", {}},
        {"a 74 without its flag", {74}, "shorter than its flag", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The recorder is shared by the cases, so an event left from one would fail the comparison
        // in the next.
        RecordedEvents().clear();
        Peer().Inject(c.packet, kLoopbackFacilitator);
        const std::string reports = Frame();
        EXPECT_NE(reports.find(c.error), std::string::npos) << reports;
        EXPECT_EQ(RecordedEvents(), c.events);
        // Only 69 and 71 carry the target's guid. The truncated 69 has the same first byte but no
        // guid to print, and its empty event list keeps it out of this check.
        if (!c.events.empty() && (c.packet[0] == 69 || c.packet[0] == 71))
        {
            EXPECT_NE(reports.find(target), std::string::npos);
        }
    }
}

// Follows the whole exchange in order: connect to the facilitator, wait for its acceptance, ask
// for the target, then connect to the address it returns. Each step is triggered by an injected
// packet and a Frame, so a step taken too early or twice shows.
TEST_F(NatTest, APunchthroughOpensThePathAndConnectsToTheTarget)
{
    SetStringSetting(kFacilitatorHostSetting, "127.0.0.1");
    ASSERT_TRUE(m_Manager->StartNATPunchthrough(kTargetGuid));
    EXPECT_TRUE(m_Manager->IsUsingNat());
    EXPECT_TRUE(Peer().IsConnected(kLoopbackFacilitator));
    // The request has to wait until the connection is accepted, so at this point only the
    // connection may exist.
    EXPECT_TRUE(Received(Peer(), kLoopbackFacilitator, VorlaNet::kMessageNatPunchthroughRequest).empty());

    // Once the facilitator accepts, the client asks it for the target.
    Peer().Inject({VorlaNet::kMessageConnectionAccepted}, kLoopbackFacilitator);
    Frame();
    const auto requests = Received(Peer(), kLoopbackFacilitator, VorlaNet::kMessageNatPunchthroughRequest);
    // Exactly one request is expected, since the acceptance must not trigger a repeated one.
    ASSERT_EQ(requests.size(), 1u);
    NetBitStream in(requests[0].data(), requests[0].size());
    VorlaNet::PeerGuid asked;
    ASSERT_TRUE(VorlaNet::ReadNatPunchthroughRequest(in, asked));
    EXPECT_EQ(asked, kTargetGuid);

    // The facilitator's success names the target, and the client connects there.
    NetBitStream success;
    VorlaNet::WriteNatPunchthroughSucceeded(success, true, kTarget);
    Peer().Inject(Bytes(success), kLoopbackFacilitator);
    Frame();
    EXPECT_TRUE(Peer().IsConnected(kTarget));
    // The address supplied by the facilitator becomes the server address, which the caller never
    // knew when it started with a guid alone.
    EXPECT_EQ(m_Manager->GetServerAddress(), kTarget);
}

// No punch-through was started, so the success is reported and ignored. Without that check, an
// unexpected packet could choose which server this client connects to.
TEST_F(NatTest, ASuccessNobodyAskedForConnectsNowhere)
{
    Peer().Inject({VorlaNet::kMessageNatPunchthroughSucceeded, 1}, kTarget);
    const std::string reports = Frame();
    EXPECT_NE(reports.find("none was asked for"), std::string::npos);
    EXPECT_NE(m_Manager->GetServerAddress(), kTarget);
}

// Relies on the fixture leaving the service hosts unset. Each of the three calls must fail by
// itself with its own report and leave no state behind.
TEST_F(NatTest, UnsetServicesReportAndSendNothing)
{
    // Makes Connect go through the proxy, so it fails on the unresolved proxy before it contacts
    // the game server.
    m_Manager->SetUseProxy(true);
    const std::string reports = CaptureReports(
        [&]
        {
            EXPECT_FALSE(m_Manager->StartNATPunchthrough(kTargetGuid));
            EXPECT_EQ(m_Manager->TestConnection(1), -2);
            EXPECT_EQ(m_Manager->Connect("10.0.0.9", 25000, EngineString()), -2);
        });
    EXPECT_NE(reports.find("Cannot resolve NAT facilitator address"), std::string::npos);
    EXPECT_NE(reports.find("Cannot resolve connection tester address"), std::string::npos);
    EXPECT_NE(reports.find("Cannot resolve proxy address"), std::string::npos);
    // A failed start must not leave the manager believing that NAT is in use.
    EXPECT_FALSE(m_Manager->IsUsingNat());
    EXPECT_EQ(m_Manager->GetConnectionTester(), nullptr);
    EXPECT_TRUE(Peer().SentPackets().empty());
    EXPECT_EQ(Peer().NumberOfConnections(), 0);
}

// The connection tester runs on a peer of its own, apart from the game peer that Peer() returns.
// Tests inject the tester's answers into that second peer, which can be reached once StartTest has
// created the tester.
class TesterTest : public ServiceTest
{
protected:
    // A result of -1 means the test is under way. The ASSERT macros return from this helper only,
    // so a calling test carries on after a failure here.
    void StartTest(int32_t kind)
    {
        SetStringSetting(kConnectionTesterHostSetting, "127.0.0.1");
        ASSERT_EQ(m_Manager->TestConnection(kind), -1);
        ASSERT_NE(m_Manager->GetConnectionTester(), nullptr);
    }

    // The cast holds as long as the fixture supplies counting peers to the tester too. Call it
    // after StartTest, because there is no tester to dereference before that.
    CountingPeer& TesterPeer() const
    {
        return static_cast<CountingPeer&>(*m_Manager->GetConnectionTester()->GetPeer());
    }

    // The tester accepts the connection, and the test is asked for.
    void Accept()
    {
        TesterPeer().Inject({VorlaNet::kMessageConnectionAccepted}, kLoopbackTester);
        Frame();
    }
};

// Brackets the limit on the injected clock: at 60.9 seconds the test still runs, and at 61.0 it
// ends with -2. A further second shows that the result stays there.
TEST_F(TesterTest, ASilentTesterTimesOutAtTheFirstPollAfterSixtyOneSeconds)
{
    StartTest(1);
    Advance(60.9);
    EXPECT_EQ(Frame().find("Timeout during connection test"), std::string::npos);
    EXPECT_EQ(m_Manager->GetConnectionTestResult(), -1);
    Advance(0.1);
    EXPECT_NE(Frame().find("Timeout during connection test"), std::string::npos);
    EXPECT_EQ(m_Manager->GetConnectionTestResult(), -2);
    Advance(1);
    Frame();
    EXPECT_EQ(m_Manager->GetConnectionTestResult(), -2);
}

TEST_F(TesterTest, NatTypesBecomeResults)
{
    // Pairs of the NAT type in the answer and the result scripts see. Type 5 is outside the known
    // range and becomes the error result -2.
    const std::pair<uint8_t, int32_t> cases[] = {{0, 2}, {1, 7}, {2, 8}, {3, 5}, {4, 6}, {5, -2}};
    for (const auto& [natType, result] : cases)
    {
        SCOPED_TRACE(int(natType));
        // The same manager runs all six rounds, so this also checks that a finished test can be
        // started again.
        StartTest(1);
        Accept();
        ASSERT_EQ(Received(TesterPeer(), kLoopbackTester, VorlaNet::kMessageNatTypeDetectionRequest).size(), 1u);
        NetBitStream answer;
        VorlaNet::WriteNatTypeResult(answer, natType);
        TesterPeer().Inject(Bytes(answer), kLoopbackTester);
        const std::string reports = Frame();
        EXPECT_EQ(m_Manager->GetConnectionTestResult(), result);
        // Compares two conditions, so the report must appear for the invalid type and must be
        // absent for the valid ones.
        EXPECT_EQ(reports.find("Connection Tester returned invalid NAT type.") != std::string::npos, result == -2);
        // The answer ends the test, and the tester's peer is shut down with it.
        EXPECT_FALSE(TesterPeer().IsActive());
        // The check above expects a single request, so packets sent in this round must not be
        // counted in the next.
        TesterPeer().ClearSent();
    }
}

// Kind 2 asks about the port the server listens on, so a server has to be started first. The test
// can end in two ways: message 254 gives result 3, and an incoming connection from the tester on
// the game peer gives 2.
TEST_F(TesterTest, APublicAddressTestAsksForTheListeningPortAndGoesOnPastOtherMessages)
{
    ASSERT_TRUE(m_Manager->InitializeServer(4, 25123));
    StartTest(2);
    Accept();
    const auto requests = Received(TesterPeer(), kLoopbackTester, 253);
    ASSERT_EQ(requests.size(), 1u);
    // The port travels as a 32-bit value with its high byte first: 25123 is 0x6223.
    EXPECT_EQ(requests[0], (std::vector<uint8_t>{253, 0, 0, 0x62, 0x23}));

    m_Manager->SetDebugLevel(1);
    TesterPeer().Inject({99}, kLoopbackTester);
    EXPECT_NE(Frame().find("Received invalid message type 99 from connection tester"), std::string::npos);
    // An unknown message id is reported but does not end the test, so the answer injected next
    // still counts.
    EXPECT_EQ(m_Manager->GetConnectionTestResult(), -1);
    EXPECT_TRUE(m_Manager->GetConnectionTester()->IsRunning());

    TesterPeer().Inject({254}, kLoopbackTester);
    Frame();
    EXPECT_EQ(m_Manager->GetConnectionTestResult(), 3);

    // The tester reaching the game peer answers too.
    m_Manager->SetConnectionTesterAddress(kLoopbackTester);
    StartTest(2);
    // This goes into the game peer, not the tester's peer. The manager recognises it by the
    // sender's address, which is why the tester address was set beforehand.
    Peer().Inject({VorlaNet::kMessageNewIncomingConnection}, kLoopbackTester);
    Frame();
    EXPECT_EQ(m_Manager->GetConnectionTestResult(), 2);
}

class ProxyTest : public ServiceTest
{
protected:
    // Proxy settings come before InitializeServer, because starting the server is what opens the
    // proxy connection. The setup request goes out once the proxy accepts. Events are cleared
    // last, so a test sees only what its own packets cause.
    void StartRelayedServer()
    {
        m_Manager->SetProxy("127.0.0.1", 10746, EngineString("relay"));
        m_Manager->SetUseProxy(true);
        ASSERT_TRUE(m_Manager->InitializeServer(8, 25000));
        ASSERT_TRUE(Peer().IsConnected(kLoopbackProxy));
        Peer().Inject({VorlaNet::kMessageConnectionAccepted}, kLoopbackProxy);
        Frame();
        ASSERT_EQ(Received(Peer(), kLoopbackProxy, NetworkMessages::kRelaySetup).size(), 1u);
        RecordedEvents().clear();
    }

    // Port 0 stands for a reply that names no relay port.
    static std::vector<uint8_t> RelayReply(uint16_t port)
    {
        NetBitStream out;
        NetworkMessages::WriteRelaySetupReply(out, NetworkMessages::RelaySetupReply{1, port});
        return Bytes(out);
    }

    // Wraps a message as the proxy would deliver it, with the address of the player it came from
    // in front.
    static std::vector<uint8_t> Relayed(const PeerAddress& source, const NetBitStream& message)
    {
        NetBitStream out;
        NetworkMessages::WriteRelay(out, NetworkMessages::kRelayedMessage, source, message);
        return Bytes(out);
    }

    // Longer than a direct client's hello by one 32-bit version placed before the client's own. A
    // server that parsed it as a direct hello would take the proxy's version for the client's.
    static NetBitStream RelayedHello()
    {
        NetBitStream hello;
        hello.WriteByte(NetworkMessages::kClientHello);
        hello.WriteInt32(1); // the proxy's version
        hello.WriteInt32(1);
        return hello;
    }
};

TEST_F(ProxyTest, ARelayReplyWithoutAPortKeepsThePreviousOne)
{
    StartRelayedServer();
    Peer().Inject(RelayReply(4100), kLoopbackProxy);
    Frame();
    EXPECT_EQ(m_Manager->GetRelayPort(), 4100);
    Peer().Inject(RelayReply(0), kLoopbackProxy);
    Frame();
    EXPECT_EQ(m_Manager->GetRelayPort(), 4100);
    // The reply with a port announces the server with -2 and the one without announces it with -1.
    // Both raise the event, but only the first changes the stored port.
    EXPECT_EQ(RecordedEvents(), (std::vector<Event>{{"OnServerInitialized", -2}, {"OnServerInitialized", -1}}));
}

// The player is known by the address inside the relay message, not by the proxy's address the
// packet came from. Otherwise players behind one proxy could not be told apart.
TEST_F(ProxyTest, ARelayedPlayerJoinsAndLeavesThroughTheProxy)
{
    StartRelayedServer();
    const PeerAddress relayed{0x0A000001u, 5000, 0};
    Peer().Inject(Relayed(relayed, RelayedHello()), kLoopbackProxy);
    Frame();
    ASSERT_EQ(m_Manager->GetPlayerCount(), 1);
    EXPECT_TRUE(m_Manager->GetPlayers()[0].relayed);
    EXPECT_EQ(m_Manager->GetPlayers()[0].address, relayed);
    // The answer to the player is sent to the proxy as a relay request that carries the player's
    // address, since there is no direct connection to use.
    const auto replies = Received(Peer(), kLoopbackProxy, NetworkMessages::kRelayRequest);
    ASSERT_EQ(replies.size(), 1u);
    NetBitStream in(replies[0].data(), replies[0].size());
    NetworkMessages::Relay relay;
    ASSERT_TRUE(NetworkMessages::ReadRelay(in, relay));
    EXPECT_EQ(relay.address, relayed);
    // The inner message begins directly with its id, without a time stamp.
    EXPECT_EQ(relay.message.at(0), NetworkMessages::kPlayerSetup);

    NetBitStream gone;
    gone.WriteByte(VorlaNet::kMessageDisconnectionNotice);
    // The leave notice is wrapped as well, so it removes the relayed player instead of being taken
    // as the loss of the proxy.
    Peer().Inject(Relayed(relayed, gone), kLoopbackProxy);
    Frame();
    EXPECT_EQ(m_Manager->GetPlayerCount(), 0);
}

// Checks both conditions for accepting a proxy message: the proxy must be in use, and the sender
// must be that proxy. The first block breaks only the former, the second only the latter.
TEST_F(ProxyTest, ProxyMessagesFromAnyoneElseAreDropped)
{
    const PeerAddress stranger{0x0100007Fu, 31000, 0};
    const PeerAddress relayed{0x0A000001u, 5000, 0};
    {
        SCOPED_TRACE("proxy not in use");
        ASSERT_TRUE(m_Manager->InitializeServer(8, 25000));
        Peer().Inject(Relayed(relayed, RelayedHello()), kLoopbackProxy);
        Peer().Inject(RelayReply(4100), kLoopbackProxy);
        const std::string reports = Frame();
        EXPECT_EQ(CountOccurrences(reports, "which is not the proxy in use, was dropped"), 2u);
    }
    // Ends the direct server of the first block, so that the helper can start one that uses the
    // proxy.
    m_Manager->Disconnect(0, true);
    StartRelayedServer();
    for (const auto& packet : {Relayed(relayed, RelayedHello()), RelayReply(4100)})
    {
        Peer().Inject(packet, stranger);
    }
    const std::string reports = Frame();
    // One report for each dropped packet, the relayed hello and the setup reply.
    EXPECT_EQ(CountOccurrences(reports, "which is not the proxy in use, was dropped"), 2u);
    EXPECT_EQ(m_Manager->GetPlayerCount(), 0);
    // Still 0 after a reply in each block offered 4100, so neither was stored.
    EXPECT_EQ(m_Manager->GetRelayPort(), 0);
    EXPECT_TRUE(RecordedEvents().empty());
}
} // namespace
