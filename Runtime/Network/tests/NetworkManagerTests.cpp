// The network manager over the socketless counting kit: construction, the pump and its dispatch by
// message id, short packets, the state pass's timing, the logging gates, quitting and the stored
// fields.
#include "Platform/Net/VorlaNetKit.h"
#include "Platform/Net/VorlaNetTestSetup.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Time/TimeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using VorlaNet::CountingPeer;
using VorlaNet::NetBitStream;
using VorlaNet::PeerAddress;

VORLA_TEST_SETUP(VorlaNet::CountingKitSetup, TestSetup::StartupCallbacks, TestSetup::EngineClasses,
                 TestSetup::ManagerTable);

namespace
{
const PeerAddress kRemote{0x0100007Fu, 40000, 0};

// The time that the TimeManager reads through NetworkSeconds. Tests step it by hand before a
// frame, so the timing of the state pass depends on no real clock.
double g_NetworkSeconds = 0.0;

double NetworkSeconds(void*)
{
    return g_NetworkSeconds;
}

// One call of a handler slot. The stream's bytes are copied so that a test can compare them after
// the frame has ended and the packet has been given back.
struct Handled
{
    NetworkManager::HandlerSlot slot;
    uint8_t id;
    std::vector<uint8_t> stream;
};

std::vector<Handled> g_Handled;
// Makes Record clear the manager's queue flag from inside the pump, which is how a test stops the
// queue in the middle of a frame.
bool g_StopQueueInHandler = false;

// A handler is not told which slot it was called through, so the slot is a template argument and
// each slot gets a function of its own. A packet sent to the wrong slot then shows up even when
// its id is right.
template <NetworkManager::HandlerSlot Slot>
void Record(NetworkManager& manager, VorlaNet::Packet&, uint8_t id)
{
    // Reads the manager's own stream and not the packet argument, because what the tests check is
    // the stream that the dispatcher prepared for the handler.
    const auto bytes = manager.GetBitStream().Bytes();
    g_Handled.push_back(Handled{Slot, id, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    if (g_StopQueueInHandler)
    {
        manager.SetMessageQueueRunning(false);
    }
}

// Holds addresses only. RecordSend never looks inside a view, which lets the state pass test hand
// in a pointer to a plain int.
std::vector<const NetworkView*> g_SentViews;

void RecordSend(NetworkManager&, NetworkView& view)
{
    g_SentViews.push_back(&view);
}

class NetworkManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The pump alone: no view or connection handling stands behind the slots.
        m_SavedHooks = NetworkManager::GetHooks();
        // The hooks are one table reached without a manager object, so a change here outlives the
        // test. The saved copy goes back in TearDown.
        NetworkManager::GetHooks() = NetworkManager::Hooks{};
        NetworkManager::Hooks& hooks = NetworkManager::GetHooks();
        hooks.handlers[NetworkManager::kConnectionEventsSlot] = &Record<NetworkManager::kConnectionEventsSlot>;
        hooks.handlers[NetworkManager::kNatResultsSlot] = &Record<NetworkManager::kNatResultsSlot>;
        hooks.handlers[NetworkManager::kStateUpdateSlot] = &Record<NetworkManager::kStateUpdateSlot>;
        hooks.handlers[NetworkManager::kPlayerSetupSlot] = &Record<NetworkManager::kPlayerSetupSlot>;
        hooks.handlers[NetworkManager::kRemoveRPCsSlot] = &Record<NetworkManager::kRemoveRPCsSlot>;
        hooks.handlers[NetworkManager::kClientHelloSlot] = &Record<NetworkManager::kClientHelloSlot>;
        hooks.handlers[NetworkManager::kRelayedMessageSlot] = &Record<NetworkManager::kRelayedMessageSlot>;
        hooks.handlers[NetworkManager::kRelaySetupSlot] = &Record<NetworkManager::kRelaySetupSlot>;
        g_Handled.clear();
        g_StopQueueInHandler = false;
        g_SentViews.clear();

        m_Time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kTimeManagerSlot, m_Time);
        m_Time->SetClock(&NetworkSeconds, nullptr);
        // The variable may still hold the last test's time, so it goes back to zero before
        // ResetTime starts the time manager over on this clock.
        g_NetworkSeconds = 0.0;
        m_Time->ResetTime(true);
        m_Input = static_cast<InputManager*>(CreateObjectByClassID(InputManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kInputManagerSlot, m_Input);
        m_Manager = static_cast<NetworkManager*>(CreateObjectByClassID(NetworkManager::kClassID, 0, kMemBaseObject));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use m_Manager
        // and Peer() without checking them again.
        ASSERT_NE(m_Manager, nullptr);
        ASSERT_NE(m_Manager->GetPeer(), nullptr);
    }

    void TearDown() override
    {
        // Teardown runs opposite to SetUp. The network manager goes first, while the time and
        // input managers still exist, and each slot is cleared before its object is deleted so
        // that it never points at a dead manager. The hooks are restored last, after the manager
        // that used them is gone.
        DeleteObjectNow(m_Manager);
        SetManagerBySlot(kInputManagerSlot, nullptr);
        DeleteObjectNow(m_Input);
        SetManagerBySlot(kTimeManagerSlot, nullptr);
        DeleteObjectNow(m_Time);
        NetworkManager::GetHooks() = m_SavedHooks;
    }

    // The cast is unchecked. It holds because the counting kit is installed when the fixture
    // creates m_Manager; a manager created without a kit has no peer to refer to.
    CountingPeer& Peer() { return static_cast<CountingPeer&>(*m_Manager->GetPeer()); }

    // One frame of the pump; answers what it reported.
    std::string Frame()
    {
        return CaptureReports([&] { m_Manager->UpdateNetworking(); });
    }

    NetworkManager::Hooks m_SavedHooks;
    NetworkManager* m_Manager = nullptr;
    TimeManager* m_Time = nullptr;
    InputManager* m_Input = nullptr;
};

NetworkPlayerRecord Player(int32_t index, const PeerAddress& address)
{
    NetworkPlayerRecord record;
    record.playerIndex = index;
    record.address = address;
    return record;
}

// Puts a nine-byte prefix that starts with 27 in front of a message, so the message's own id sits
// at index 9. Stamped({17}) is ten bytes long and must be dispatched as 17, not as 27.
std::vector<uint8_t> Stamped(std::vector<uint8_t> message)
{
    std::vector<uint8_t> packet = {27, 0, 0, 0, 0, 0, 0, 0, 5};
    packet.insert(packet.end(), message.begin(), message.end());
    return packet;
}

std::vector<uint8_t> BytesOf(const NetBitStream& stream)
{
    return std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().end());
}

// One well-formed packet of each engine id the dispatcher routes.
std::vector<std::pair<uint8_t, std::vector<uint8_t>>> EngineMessages()
{
    using namespace NetworkMessages;
    // The order of these entries matters: EachIdReachesItsHandlerOrIsReported pairs them by
    // position with its engineSlots array. A message added here needs its slot at the same
    // position there.
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> messages;
    for (uint8_t id : {kStateUpdate, kInitialState})
    {
        NetBitStream s;
        WriteStateUpdateHeader(s, StateUpdateHeader{9, id, NetworkViewID::Allocated(3)});
        s.WriteBit(true);
        messages.emplace_back(id, BytesOf(s));
    }
    NetBitStream setup;
    WritePlayerSetup(setup, PlayerSetup{0, 1, 50, {0, 1}});
    messages.emplace_back(kPlayerSetup, BytesOf(setup));
    NetBitStream remove;
    WriteRemoveRPCs(remove, RemoveRPCs{-1, NetworkViewID(), ~0u});
    messages.emplace_back(kRemoveRPCs, BytesOf(remove));
    NetBitStream hello;
    WriteClientHello(hello);
    messages.emplace_back(kClientHello, BytesOf(hello));
    // The relayed packet wraps a complete client hello, so there is a real message inside it and
    // not just a relay header.
    NetBitStream inner;
    WriteClientHello(inner);
    NetBitStream relayed;
    WriteRelay(relayed, kRelayedMessage, kRemote, inner);
    messages.emplace_back(kRelayedMessage, BytesOf(relayed));
    NetBitStream reply;
    WriteRelaySetupReply(reply, RelaySetupReply{1, 7});
    messages.emplace_back(kRelaySetup, BytesOf(reply));
    return messages;
}
} // namespace

TEST_F(NetworkManagerTest, ConstructionRegistersTheEngineRPCsAndOpensNoSocket)
{
    // The names are compared as a vector, so the order of registration is checked as well as the
    // set of names.
    EXPECT_EQ(Peer().RpcNames(), (std::vector<std::string>{"__RPCNetworkInstantiate", "__RPCReceiveViewIDBatch",
                                                           "__RPCRequestViewIDBatch", "__RPCNetworkDestroy"}));
    EXPECT_TRUE(Peer().GetOccasionalPing());
    EXPECT_FALSE(Peer().IsActive());
    EXPECT_EQ(m_Manager->GetListeningPort(), 0);
    EXPECT_EQ(m_Manager->GetPeerRole(), NetworkManager::kDisconnected);
    EXPECT_EQ(m_Manager->GetSendRate(), 15.0f);
    EXPECT_EQ(m_Manager->GetLastSendTime(), -1.0);
    EXPECT_EQ(m_Manager->GetPlayerID(), -1);
    EXPECT_TRUE(m_Manager->IsMessageQueueRunning());
    EXPECT_EQ(m_Manager->GetServerAddress(), VorlaNet::UNASSIGNED_SYSTEM_ADDRESS);
    // The three service addresses start with a port but a zero host.
    EXPECT_EQ(m_Manager->GetFacilitatorAddress(), (PeerAddress{0, 50005, 0}));
    EXPECT_EQ(m_Manager->GetConnectionTesterAddress(), (PeerAddress{0, 10737, 0}));
    EXPECT_EQ(m_Manager->GetProxyAddress(), (PeerAddress{0, 10746, 0}));
    EXPECT_EQ(m_Manager->GetConnectionTestResult(), -1);
    EXPECT_EQ(m_Manager->GetViewIDAllocator().GetBatchSize(), 50u);
    EXPECT_EQ(m_Manager->GetViewIDAllocator().GetMinimumViewIDs(), 100);

    // A session that neither starts nor connects sends nothing.
    Frame();
    EXPECT_TRUE(Peer().SentPackets().empty());
    EXPECT_FALSE(Peer().IsActive());

    EXPECT_FALSE(m_Manager->IsIncomingPasswordSet());
    m_Manager->SetIncomingPassword("pw");
    EXPECT_TRUE(m_Manager->IsIncomingPasswordSet());
    m_Manager->SetIncomingPassword("");
    EXPECT_FALSE(m_Manager->IsIncomingPasswordSet());

    VorlaNet::SocketDescriptor socket;
    socket.port = 25000;
    // The peer is started directly, behind the manager's back. The port still shows up in
    // GetListeningPort, so the manager asks its peer and does not answer from a stored value.
    Peer().Startup(4, 0, socket, 0);
    EXPECT_EQ(m_Manager->GetListeningPort(), 25000);
}

TEST_F(NetworkManagerTest, WithoutAKitThereIsNoPeerAndThePumpDoesNothing)
{
    // A manager takes its peer when it is constructed, so the fixture's m_Manager keeps the one it
    // already has and only the two managers created below go without.
    VorlaNet::SetKit(nullptr);
    NetworkManager* first = nullptr;
    // A second manager is created only to show that the missing kit is not reported again for it.
    NetworkManager* second = nullptr;
    const std::string reports = CaptureReports(
        [&]
        {
            first = static_cast<NetworkManager*>(CreateObjectByClassID(NetworkManager::kClassID, 0, kMemBaseObject));
            second = static_cast<NetworkManager*>(CreateObjectByClassID(NetworkManager::kClassID, 0, kMemBaseObject));
            first->UpdateNetworking();
            first->Disconnect(0, true);
        });
    // The kit goes back before any check runs, so a failed expectation cannot leave later tests
    // without one.
    VorlaNet::SetKit(&VorlaNet::CountingKitEntries());
    EXPECT_EQ(first->GetPeer(), nullptr);
    // The count of one needs this to be the first place in the process where a manager is created
    // without a kit, since the report is not repeated.
    EXPECT_EQ(CountOccurrences(reports, "No networking kit is installed"), 1u)
        << "reported at most once in the process";
    EXPECT_FALSE(first->IsIncomingPasswordSet());
    EXPECT_EQ(first->GetListeningPort(), 0);
    DeleteObjectNow(first);
    DeleteObjectNow(second);
}

TEST_F(NetworkManagerTest, EachIdReachesItsHandlerOrIsReported)
{
    using Slot = NetworkManager::HandlerSlot;

    struct Case
    {
        std::vector<uint8_t> packet;
        int slot; // -1 ignored quietly, -2 reported as unhandled
        // The id that the handler must receive or the report must name. For a stamped packet it is
        // the inner one: 17 for Stamped({17}), although the packet starts with 27.
        uint8_t id;
    };

    // The two packets that start with 27 and are expected to be unhandled are too short for an
    // inner id: one is the bare byte, the other has nine bytes, which is the prefix and nothing
    // after it. Both are reported under 27 itself. Stamped({17}) is one byte longer and reaches a
    // handler.
    std::vector<Case> cases = {
        {{1, 9, 9}, -1, 1}, {{27, 0, 0, 0, 0, 0, 0, 0, 0}, -2, 27},
        {{27}, -2, 27},     {Stamped({17}), NetworkManager::kConnectionEventsSlot, 17},
        {{24}, -2, 24},     {{25}, -2, 25},
        {{2}, -2, 2},       {{70}, -2, 70},
        {{137}, -2, 137},   {{200, 1}, -2, 200},
        {{132}, -2, 132},   {{133}, -2, 133},
        {{134}, -2, 134},
    };
    // A single id byte is enough to route these. The gaps in the run are deliberate: 24, 25 and a
    // bare 27 are expected to be unhandled in the table above.
    for (uint8_t id : {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26, 28})
    {
        cases.push_back(Case{{id}, NetworkManager::kConnectionEventsSlot, id});
    }
    // 70 is missing from this group because the table above expects it to be reported as
    // unhandled.
    for (uint8_t id : {69, 71, 73, 74})
    {
        cases.push_back(Case{{id, 0}, NetworkManager::kNatResultsSlot, id});
    }
    const Slot engineSlots[] = {NetworkManager::kStateUpdateSlot, NetworkManager::kStateUpdateSlot,
                                NetworkManager::kPlayerSetupSlot, NetworkManager::kRemoveRPCsSlot,
                                NetworkManager::kClientHelloSlot, NetworkManager::kRelayedMessageSlot,
                                NetworkManager::kRelaySetupSlot};
    const auto engine = EngineMessages();
    for (size_t i = 0; i < engine.size(); ++i)
    {
        cases.push_back(Case{engine[i].second, engineSlots[i], engine[i].first});
    }
    for (const Case& c : cases)
    {
        // Packs the leading byte and the expected id into one number: the stamped 17 shows as
        // 27017, a plain 14 as 14014.
        SCOPED_TRACE(int(c.packet[0]) * 1000 + int(c.id));
        // The cases share one manager and one peer, so the record has to be emptied or the size
        // check below would count earlier packets.
        g_Handled.clear();
        Peer().Inject(c.packet, kRemote);
        const std::string reports = Frame();
        EXPECT_EQ(Peer().PacketsOut(), 0) << "every packet is given back";
        if (c.slot >= 0)
        {
            ASSERT_EQ(g_Handled.size(), 1u) << reports;
            EXPECT_EQ(g_Handled[0].slot, c.slot);
            EXPECT_EQ(g_Handled[0].id, c.id);
            // The whole packet is compared, so the stream still contains the id byte and, for a
            // stamped packet, the nine bytes before it.
            EXPECT_EQ(g_Handled[0].stream, c.packet) << "the handler's stream holds the packet";
            EXPECT_EQ(reports, "");
        }
        else
        {
            EXPECT_TRUE(g_Handled.empty());
            if (c.slot == -2)
            {
                const std::string expected =
                    "Unhandled message " + std::to_string(c.id) + " from " + kRemote.ToString();
                EXPECT_NE(reports.find(expected), std::string::npos) << reports;
            }
            else
            {
                EXPECT_EQ(reports, "");
            }
        }
    }
}

TEST_F(NetworkManagerTest, EmptySlotsIgnoreTheirPacketsAndRPCsGoToThePeer)
{
    // Drops the recording handlers that SetUp installed. TearDown is unaffected, as it restores
    // the copy saved before them.
    NetworkManager::GetHooks() = NetworkManager::Hooks{};
    for (const auto& [id, packet] : EngineMessages())
    {
        Peer().Inject(packet, kRemote);
    }
    Peer().Inject({14}, kRemote);
    // An empty slot is silent, unlike an id that has no slot, which is reported as unhandled. One
    // frame also drains the whole queue, as the next check shows.
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Peer().QueuedPackets(), 0u);

    // Calls with id 11 do not depend on the handler slots: the slots are empty here and both
    // packets still produce a report. The first is complete but names a call nobody registered;
    // the second ends before the call is complete and gets the malformed report.
    NetBitStream call;
    call.WriteByte(11);
    call.WriteString("NoSuchCall");
    call.WriteBit(false);
    call.WriteUInt32(0);
    Peer().Inject(BytesOf(call), kRemote);
    Peer().Inject({11, 0}, kRemote);
    const std::string reports = Frame();
    EXPECT_NE(reports.find("Unknown remote procedure call \"NoSuchCall\""), std::string::npos) << reports;
    EXPECT_NE(reports.find("Malformed remote procedure call"), std::string::npos) << reports;
}

TEST_F(NetworkManagerTest, AShortPacketOfEveryEngineIdIsReportedAndGivenBack)
{
    for (const auto& [id, packet] : EngineMessages())
    {
        // Every cut that ends before the last field is complete.
        for (size_t length = 1; length + 1 < packet.size(); ++length)
        {
            SCOPED_TRACE(std::to_string(id) + " cut to " + std::to_string(length));
            g_Handled.clear();
            Peer().Inject(std::vector<uint8_t>(packet.begin(), packet.begin() + std::ptrdiff_t(length)), kRemote);
            const std::string reports = Frame();
            // Checked ahead of both early continues, so that every cut is shown to be given back,
            // even those whose report is not examined.
            EXPECT_EQ(Peer().PacketsOut(), 0);
            // The prefix fills bytes 0 to 8 and the inner id byte 9, so ten is the first length
            // that can be dispatched by that id.
            if (length < 10 && packet[0] == 27)
            {
                continue; // too short to carry its id: an unhandled 27
            }
            if (id == NetworkMessages::kRelayedMessage && length >= 8)
            {
                continue; // the relayed message is checked when it is handled in turn
            }
            // The length is checked before the slot is called, so a handler never sees a packet
            // that lacks its fields.
            EXPECT_TRUE(g_Handled.empty());
            EXPECT_NE(reports.find("shorter than its fields"), std::string::npos) << reports;
        }
    }
}

TEST_F(NetworkManagerTest, ClearingTheQueueFlagStopsThePumpAfterThatPacket)
{
    g_StopQueueInHandler = true;
    for (uint8_t id : {14, 15, 16})
    {
        Peer().Inject({id}, kRemote);
    }
    Frame();
    // The handler for 14 clears the flag, so the pump ends after that packet and leaves 15 and 16
    // queued for a later frame.
    ASSERT_EQ(g_Handled.size(), 1u);
    EXPECT_EQ(Peer().QueuedPackets(), 2u);
    Frame();
    EXPECT_EQ(g_Handled.size(), 1u) << "nothing is taken while the flag is clear";

    // Recording has to stop clearing the flag before the queue is restarted, or the next frame
    // would end after 15 and leave 16 behind.
    g_StopQueueInHandler = false;
    m_Manager->SetMessageQueueRunning(true);
    Frame();
    ASSERT_EQ(g_Handled.size(), 3u);
    EXPECT_EQ(g_Handled[1].id, 15);
    EXPECT_EQ(g_Handled[2].id, 16);
}

TEST_F(NetworkManagerTest, StatePassesRunAtTheSendRateOnlyWithPlayers)
{
    NetworkManager::GetHooks().sendViewState = &RecordSend;
    int storage = 0;
    // Not a real view, only an address to put in the list. This works as long as nothing on the
    // way to RecordSend reads through the pointer.
    auto* view = reinterpret_cast<NetworkView*>(&storage);
    m_Manager->GetSynchronisedViews().push_back(view);
    // Groups, role and a started peer are all set up before the first loop. The missing player is
    // then the only thing that holds a pass back, which the second loop confirms by adding nothing
    // else.
    m_Manager->SetSendingGroups(~0u);
    m_Manager->SetPeerRole(NetworkManager::kServer);
    Peer().Startup(4, 0, VorlaNet::SocketDescriptor{}, 0);

    // No players: no pass, and the time of the last pass stays.
    for (int frame = 0; frame < 30; ++frame)
    {
        g_NetworkSeconds += 1.0 / 60.0;
        Frame();
    }
    EXPECT_TRUE(g_SentViews.empty());
    EXPECT_EQ(m_Manager->GetLastSendTime(), -1.0);

    m_Manager->EditPlayers().push_back(Player(1, kRemote));
    std::vector<double> passes;
    for (int frame = 0; frame < 120; ++frame)
    {
        g_NetworkSeconds += 1.0 / 60.0;
        const size_t before = g_SentViews.size();
        Frame();
        if (g_SentViews.size() != before)
        {
            passes.push_back(m_Manager->GetLastSendTime());
        }
    }
    // The 120 frames cover two seconds, and 1/15 s is four frames, so at most 30 passes fit. Where
    // rounding leaves four frames just short, the pass waits for the fifth, which would give 24.
    // The lower bound of 20 leaves room for that.
    ASSERT_GE(passes.size(), 20u);
    EXPECT_LE(passes.size(), 30u);
    for (size_t i = 1; i < passes.size(); ++i)
    {
        // The times are sums of many 1/60 steps, so the tolerance absorbs their rounding error.
        EXPECT_GT(passes[i] - passes[i - 1], 1.0 / 15.0 - 1e-9);
    }
    // The list points at a local variable, so it is emptied before that goes out of scope and the
    // fixture deletes the manager.
    m_Manager->GetSynchronisedViews().clear();
}

TEST_F(NetworkManagerTest, LoggingFollowsTheDebugLevel)
{
    struct Case
    {
        int32_t level;
        bool log;
        bool full;
        bool error;
    };

    // Errors pass from level 0, plain messages from level 1 and full traces from level 2. At -1
    // even errors are silent.
    const Case cases[] = {
        {-1, false, false, false}, {0, false, false, true}, {1, true, false, true}, {2, true, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        m_Manager->SetDebugLevel(c.level);
        const std::string reports = CaptureReports(
            [&]
            {
                m_Manager->NetworkLog("plain %d", 1);
                m_Manager->NetworkLogFull("full %s", "trace");
                m_Manager->NetworkError("error %u", 3u);
            });
        EXPECT_EQ(reports.find("plain 1") != std::string::npos, c.log);
        EXPECT_EQ(reports.find("full trace") != std::string::npos, c.full);
        EXPECT_EQ(reports.find("error 3") != std::string::npos, c.error);
    }
}

namespace
{
// Views stand in as records of their id; the manager reaches the id through its hook.
NetworkViewID StoredViewID(const NetworkView& view)
{
    // Undoes the casts in the test below, where each view pointer is really the address of a
    // NetworkViewID. The hook may be installed only while every listed view was made that way.
    return *reinterpret_cast<const NetworkViewID*>(&view);
}
} // namespace

TEST_F(NetworkManagerTest, FindNetworkViewSearchesBothListsAndReportsEachMiss)
{
    NetworkManager::GetHooks().viewID = &StoredViewID;
    // Both ids use the number 4 and differ in kind, so a search by number alone would return the
    // wrong view for one of them.
    NetworkViewID synchronised = NetworkViewID::Scene(4, 1);
    NetworkViewID other = NetworkViewID::Allocated(4);
    auto* first = reinterpret_cast<NetworkView*>(&synchronised);
    auto* second = reinterpret_cast<NetworkView*>(&other);
    m_Manager->GetSynchronisedViews().push_back(first);
    m_Manager->GetUnsynchronisedViews().push_back(second);
    EXPECT_EQ(m_Manager->FindNetworkView(NetworkViewID::Scene(4, 1)), first);
    EXPECT_EQ(m_Manager->FindNetworkView(NetworkViewID::Allocated(4)), second);
    // Starts as a valid pointer, so the null seen afterwards can only have come from the lookup.
    NetworkView* found = first;
    const std::string reports = CaptureReports(
        [&]
        {
            found = m_Manager->FindNetworkView(NetworkViewID::Scene(4, 2));
            m_Manager->FindNetworkView(NetworkViewID::Scene(4, 2));
        });
    EXPECT_EQ(found, nullptr) << "all three fields must match";
    // The same miss is looked up twice and reported twice, so repeated misses are not suppressed.
    EXPECT_EQ(CountOccurrences(reports, "View ID SceneID: 4 Level Prefix: 2 not found during lookup"), 2u);
    m_Manager->GetSynchronisedViews().clear();
    m_Manager->GetUnsynchronisedViews().clear();
}

TEST_F(NetworkManagerTest, PlayerTableLookups)
{
    // Same host as kRemote and a different port, so the lookups that miss prove that the port is
    // compared too.
    const PeerAddress other{0x0100007Fu, 40001, 0};
    NetworkPlayerRecord record = Player(4, kRemote);
    // The receive and send masks get different bits, so a lookup that used the wrong mask would
    // fail. Group 35 below lands on bit 3, since 35 - 32 = 3.
    record.receiveGroups = 1u << 3;
    record.sendGroups = 1u << 5;
    m_Manager->EditPlayers().push_back(record);
    EXPECT_EQ(m_Manager->GetPlayerIndex(kRemote), 4);
    EXPECT_EQ(m_Manager->GetPlayerIndex(other), -1);
    EXPECT_EQ(m_Manager->GetPlayerAddress(4), kRemote);
    EXPECT_EQ(m_Manager->GetPlayerAddress(5), VorlaNet::UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_TRUE(m_Manager->IsReceiveGroupEnabled(kRemote, 35)) << "groups wrap at 32";
    EXPECT_FALSE(m_Manager->IsReceiveGroupEnabled(other, 3));
    EXPECT_TRUE(m_Manager->IsSendGroupEnabled(kRemote, 5));
    // At level 1 both plain messages and errors get through, so the report of the missing player
    // is not held back by the logging gate.
    m_Manager->SetDebugLevel(1);
    const std::string reports = CaptureReports([&] { EXPECT_FALSE(m_Manager->IsSendGroupEnabled(other, 5)); });
    EXPECT_NE(reports.find("NetworkPlayer instance not found for address 127.0.0.1:40001"), std::string::npos);
    EXPECT_EQ(m_Manager->GetPlayerCount(), 1);
}

TEST_F(NetworkManagerTest, QuitNetworkingActsOnlyWhileQuitting)
{
    m_Manager->EditPlayers().push_back(Player(1, kRemote));
    m_Manager->SetPeerRole(NetworkManager::kClient);
    // Only the change in this count matters, so the test does not depend on shutdowns that came
    // earlier.
    const int32_t shutdowns = Peer().ShutdownCount();
    m_Manager->QuitNetworking();
    EXPECT_EQ(Peer().ShutdownCount(), shutdowns);
    EXPECT_EQ(m_Manager->GetPlayerCount(), 1);
    EXPECT_EQ(m_Manager->GetPeerRole(), NetworkManager::kClient);

    // The manager reads the quit flag from the input manager that SetUp put in its slot. The same
    // call that did nothing above now shuts the peer down, empties the player table and resets the
    // role.
    m_Input->SetShouldQuit(true);
    m_Manager->QuitNetworking();
    m_Input->SetShouldQuit(false);
    EXPECT_EQ(Peer().ShutdownCount(), shutdowns + 1);
    EXPECT_EQ(m_Manager->GetPlayerCount(), 0);
    EXPECT_EQ(m_Manager->GetPeerRole(), NetworkManager::kDisconnected);
    EXPECT_EQ(m_Manager->GetProxyAddress(), (PeerAddress{0, 10746, 0}));
}

namespace
{
using Entry = NetworkManager::AssetToPrefabEntry;

// Sets only the first and last word of the key, which is enough to test ordering by the first word
// and then by a later one.
Entry MakeEntry(uint32_t w0, uint32_t w3, int32_t prefab)
{
    Entry entry;
    entry.first.data[0] = w0;
    entry.first.data[3] = w3;
    entry.second.SetInstanceID(prefab);
    return entry;
}

// The stored fields as a file holds them.
struct StoredNetworkSettings
{
    int32_t debugLevel = 2;
    float sendRate = 30.0f;
    // Deliberately out of order in two ways. 0x80000000 comes first, where a signed comparison
    // would leave it, though unsigned it is the largest; and the two keys that start with 1 have
    // their last words as 5 then 2. Sorted, the prefabs come out as 13, 12, 11.
    std::vector<Entry> entries{MakeEntry(0x80000000u, 0, 11), MakeEntry(1, 5, 12), MakeEntry(1, 2, 13)};

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // The binary bytes carry no names, so the order and width of these fields must match the
        // manager's own transfer, or the reads below would take one field for another.
        transfer.Transfer(debugLevel, "m_DebugLevel");
        transfer.Transfer(sendRate, "m_Sendrate");
        TransferMapField(transfer, entries, "m_AssetToPrefab");
    }
};

std::vector<uint32_t> FirstWords(const NetworkManager& manager)
{
    std::vector<uint32_t> words;
    for (const Entry& entry : manager.GetAssetToPrefab())
    {
        words.push_back(entry.first.data[0]);
    }
    return words;
}
} // namespace

TEST_F(NetworkManagerTest, StoredFieldsRoundTripInEveryReadAndTheMapComesBackSorted)
{
    // Written unsorted, as a damaged or foreign file may hold it: the words compare unsigned.
    StoredNetworkSettings stored;
    const std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { stored.Transfer(t); });
    // Twelve bytes for the level, the rate and the entry count, then 28 for each entry: four key
    // words of 4 bytes, and the prefab reference as a 4-byte and an 8-byte part. The byte swapping
    // below is built on this layout.
    ASSERT_EQ(bytes.size(), 12u + 3 * 28);

    const auto check = [&](const NetworkManager& manager)
    {
        EXPECT_EQ(manager.GetDebugLevel(), 2);
        EXPECT_EQ(manager.GetSendRate(), 30.0f);
        EXPECT_EQ(FirstWords(manager), (std::vector<uint32_t>{1, 1, 0x80000000u}));
        // Guards the indexing that follows. A failure leaves only this lambda, so the remaining
        // reads are still tried.
        ASSERT_EQ(manager.GetAssetToPrefab().size(), 3u);
        EXPECT_EQ(manager.GetAssetToPrefab()[0].first.data[3], 2u);
        EXPECT_EQ(manager.GetAssetToPrefab()[0].second.GetInstanceID(), 13);
    };
    {
        SCOPED_TRACE("binary");
        TransferTest::Read<BinaryReadTransfer>(bytes, 0,
                                               [&](BinaryReadTransfer& t) { m_Manager->Transfer_BinaryRead(t); });
        check(*m_Manager);
    }
    {
        SCOPED_TRACE("swapped");
        std::vector<uint8_t> swapped = bytes;
        // Flips one field in place. Every field must be flipped at its own width: treating the
        // 8-byte part as two words of 4 would leave its halves in the wrong order.
        auto reverse = [&](size_t at, size_t size)
        {
            std::reverse(swapped.begin() + std::ptrdiff_t(at), swapped.begin() + std::ptrdiff_t(at + size));
        };
        for (size_t at : {0u, 4u, 8u})
        {
            reverse(at, 4);
        }
        for (size_t entry = 0; entry < 3; ++entry)
        {
            // The second entry, for example, starts at 12 + 28 = 40; its five words run up to byte
            // 59 and its 8-byte part starts at 60.
            const size_t at = 12 + entry * 28;
            for (size_t word = 0; word < 5; ++word)
            {
                reverse(at + word * 4, 4);
            }
            reverse(at + 20, 8);
        }
        // A fresh manager, because m_Manager already holds the expected values from the binary
        // read and would pass even if this read did nothing.
        NetworkManager* read =
            static_cast<NetworkManager*>(CreateObjectByClassID(NetworkManager::kClassID, 0, kMemBaseObject));
        TransferTest::Read<SwappedReadTransfer>(swapped, kSwapEndianess,
                                                [&](SwappedReadTransfer& t) { read->Transfer_SwappedRead(t); });
        check(*read);
        DeleteObjectNow(read);
    }
    {
        SCOPED_TRACE("checked");
        TypeTree tree;
        // The tree comes from the manager and the bytes from StoredNetworkSettings, so this read
        // also checks that the two agree on the layout.
        GenerateTypeTree(*m_Manager, "NetworkManager", tree, 0);
        EXPECT_NE(TransferTest::DumpTree(tree).find("m_AssetToPrefab map"), std::string::npos)
            << TransferTest::DumpTree(tree);
        NetworkManager* read =
            static_cast<NetworkManager*>(CreateObjectByClassID(NetworkManager::kClassID, 0, kMemBaseObject));
        TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { read->Transfer_SafeRead(t); });
        check(*read);

        // The lookups from prefab back to asset are made only once AfterLoad has run. Prefab 11
        // must lead back to the key 0x80000000, and 99, which is in no entry, gives null.
        read->AfterLoad(0);
        ASSERT_NE(read->FindAssetOfPrefab(11), nullptr);
        EXPECT_EQ(read->FindAssetOfPrefab(11)->data[0], 0x80000000u);
        EXPECT_EQ(read->FindAssetOfPrefab(13)->data[3], 2u);
        EXPECT_EQ(read->FindAssetOfPrefab(99), nullptr);
        DeleteObjectNow(read);
    }
}
