// Network views over the socketless counting kit: the handshake that makes players, the state
// passes to them, receiving states on a client, the observed kinds, scene ids and the session's end.
// The other side of the engine's one manager is the test, which writes the protocol's bytes and
// reads what the manager sends with the protocol's readers and a state packer.
#include "Platform/Net/RawTestPeer.h"
#include "Platform/Net/VorlaNetKit.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/IAnimationStateNetworkProvider.h"
#include "Runtime/Modules/IPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

using VorlaNet::CountingPeer;
using VorlaNet::NetBitStream;
using VorlaNet::PeerAddress;

namespace ViewTests
{
const PeerAddress kFirst{0x0100007Fu, 40001, 0};
const PeerAddress kSecond{0x0100007Fu, 40002, 0};
const PeerAddress kThird{0x0100007Fu, 40003, 0};
const PeerAddress kServer{0x0100007Fu, 25000, 0};

// Lives outside the fixture because the clock callback is a plain function with no state of its
// own. Tests move it by hand, so a state pass becomes due when a test says so and not by how fast
// the machine runs.
double g_Seconds = 0.0;

double Seconds(void*)
{
    return g_Seconds;
}

std::vector<uint8_t> StreamBytes(const NetBitStream& stream)
{
    const auto bytes = stream.Bytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Hello()
{
    NetBitStream stream;
    NetworkMessages::WriteClientHello(stream);
    return StreamBytes(stream);
}

struct TransformValues
{
    Vector3f position{0, 0, 0};
    Quaternionf rotation = Quaternionf::identity();
    Vector3f scale{1, 1, 1};
};

// A state message as a receiving peer decodes it, against that peer's last received state.
struct DecodedState
{
    NetworkMessages::StateUpdateHeader header;
    TransformValues values;
    bool ok = false;
};

// Plays the receiving peer for one message. `received` is that peer's last complete state and must
// see each message sent to it in order: a 127 carries changes against it, so a skipped message can
// make later ones decode wrongly. After the call it holds the new state. When the header can't be
// read it stays untouched and ok is false.
DecodedState DecodeTransformState(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& received)
{
    DecodedState decoded;
    NetBitStream in(bytes.data(), bytes.size());
    if (!NetworkMessages::ReadStateUpdateHeader(in, decoded.header))
    {
        return decoded;
    }
    if (decoded.header.id == NetworkMessages::kInitialState)
    {
        // A 128 is packed against nothing, so the old base must go first; otherwise the packer
        // would look for changes against a state the sender didn't use.
        received.clear();
    }
    std::vector<uint8_t> next;
    StatePacker packer(in, &next, received.data(), int32_t(received.size()), true);
    // Order and thresholds must equal those the sender packs with, since both ends walk the stream
    // in step.
    packer.SerializeVector3(decoded.values.position, 0.00001f);
    packer.SerializeQuaternion(decoded.values.rotation, 0.0001f);
    packer.SerializeVector3(decoded.values.scale, 0.00001f);
    decoded.ok = packer.IsOk();
    received.swap(next);
    return decoded;
}

// Holds one state for each body pointer in place of a physics engine, which lets a test seed a
// source and read back what reached a target.
class FakePhysics final : public IPhysics
{
public:
    void* CreateCollisionMesh(Mesh&, int32_t, const Matrix4x4f&, uint32_t) override { return nullptr; }

    void* CreateCollisionMeshFromBakedData(bool, const void*, size_t) override { return nullptr; }

    void ReleaseTriangleMesh(void*) override {}

    void ReleaseConvexMesh(void*) override {}

    void SetRigidbodyState(void* rigidbody, const RigidbodyState& state) override
    {
        // One component of each member is looked at, so a test that wants a refusal must put its
        // NaN or infinity in position.x, rotation.w, velocity.y or angularVelocity.z. A refused
        // state leaves the stored one whole.
        const float values[] = {state.position.x, state.rotation.w, state.velocity.y, state.angularVelocity.z};
        for (float value : values)
        {
            if (!std::isfinite(value))
            {
                return; // as the kit refuses them
            }
        }
        bodies[rigidbody] = state;
    }

    void GetRigidbodyState(const void* rigidbody, RigidbodyState& state) const override
    {
        auto found = bodies.find(const_cast<void*>(rigidbody));
        state = found != bodies.end() ? found->second : RigidbodyState();
    }

    std::map<void*, RigidbodyState> bodies;
};

// Keeps to one record layout in both directions: byte 0 enabled, bytes 4 to 7 weight, bytes 8 to
// 11 time. The animation serves by its address as a map key and isn't looked into, so a cast
// Component pointer will do.
class FakeAnimationProvider final : public IAnimationStateNetworkProvider
{
public:
    struct State
    {
        bool enabled = false;
        float weight = 0.0f;
        float time = 0.0f;
    };

    int32_t GetNetworkAnimationStateCount(Animation& animation) override { return int32_t(states[&animation].size()); }

    void GetNetworkAnimationState(Animation& animation, uint8_t* records, int32_t count, size_t byteSize) override
    {
        const std::vector<State>& own = states[&animation];
        // Stops at the last record that fits whole: the end of record i, (i + 1) * kRecordSize,
        // must lie within byteSize.
        for (int32_t i = 0; i < count && size_t(i + 1) * kRecordSize <= byteSize; ++i)
        {
            records[i * kRecordSize] = own[size_t(i)].enabled ? 1 : 0;
            std::memcpy(records + i * kRecordSize + 4, &own[size_t(i)].weight, 4);
            std::memcpy(records + i * kRecordSize + 8, &own[size_t(i)].time, 4);
        }
    }

    void SetNetworkAnimationState(Animation& animation, const uint8_t* records, int32_t count, size_t byteSize) override
    {
        std::vector<State>& own = states[&animation];
        for (int32_t i = 0; i < count && size_t(i + 1) * kRecordSize <= byteSize; ++i)
        {
            // Writes by index without growing the list, so the target needs at least `count`
            // states beforehand; the animation case resizes its target to 2 for that.
            own[size_t(i)].enabled = records[i * kRecordSize] != 0;
            std::memcpy(&own[size_t(i)].weight, records + i * kRecordSize + 4, 4);
            std::memcpy(&own[size_t(i)].time, records + i * kRecordSize + 8, 4);
        }
    }

    std::map<const Animation*, std::vector<State>> states;
};

// The script kind's stand-in: each script packs one int of its own.
std::map<const Vorla::Component*, int32_t> g_ScriptValues;
int g_ScriptCalls = 0;

bool SerializeScriptValue(NetworkView&, Vorla::Component& script, StatePacker& packer, const NetworkMessageInfo& info)
{
    ++g_ScriptCalls;
    // Packing and reading both run through here. 1.5 is the time stamp the receiving test puts
    // into its info; a packing call is expected to carry -1.
    EXPECT_EQ(info.timeStamp, packer.IsReading() ? 1.5 : -1.0);
    // The packer's direction decides: when writing it sends the script's int, when reading it
    // overwrites the map entry, so the target's value changes in place.
    packer.SerializeInt(g_ScriptValues[&script]);
    return true;
}

class NetworkViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kTimeManagerSlot, m_Time);
        m_Time->SetClock(&Seconds, nullptr);
        g_Seconds = 0.0;
        m_Time->ResetTime(true);
        m_Input = static_cast<InputManager*>(CreateObjectByClassID(InputManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kInputManagerSlot, m_Input);
        m_Manager = static_cast<NetworkManager*>(CreateObjectByClassID(NetworkManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kNetworkManagerSlot, m_Manager);
        ASSERT_NE(m_Manager->GetPeer(), nullptr);
    }

    void TearDown() override
    {
        // Objects go before the manager, so views leave it while it still exists. One test deletes
        // the manager itself and nulls the member, hence the check below.
        for (Vorla::GameObject* gameObject : m_GameObjects)
        {
            DestroyGameObject(*gameObject);
        }
        SetManagerBySlot(kNetworkManagerSlot, nullptr);
        if (m_Manager != nullptr)
        {
            DeleteObjectNow(m_Manager);
        }
        SetManagerBySlot(kInputManagerSlot, nullptr);
        DeleteObjectNow(m_Input);
        SetManagerBySlot(kTimeManagerSlot, nullptr);
        DeleteObjectNow(m_Time);
        SetIPhysics(nullptr);
        SetAnimationStateNetworkProvider(nullptr);
        NetworkView::SetScriptSerializer(nullptr);
    }

    CountingPeer& Peer() { return static_cast<CountingPeer&>(*m_Manager->GetPeer()); }

    std::string Frame()
    {
        return CaptureReports([&] { m_Manager->UpdateNetworking(); });
    }

    // Enough real time for the next state pass, then one frame.
    std::string Pass()
    {
        g_Seconds += 1.0;
        return Frame();
    }

    // A view on a new game object with a Transform and, when named, the observed component's class.
    NetworkView& MakeView(const NetworkViewID& id, const char* observedClass = "Transform")
    {
        Vorla::GameObject& gameObject = CreateGameObjectWithComponents("networked", "Transform", nullptr);
        m_GameObjects.push_back(&gameObject);
        Vorla::Component* observed = gameObject.GetTransform();
        if (std::string(observedClass) != "Transform")
        {
            observed = AddComponentByName(gameObject, observedClass, nullptr);
        }
        auto* view = static_cast<NetworkView*>(AddComponentByName(gameObject, "NetworkView", nullptr));
        EXPECT_NE(view, nullptr);
        view->SetObserved(observed);
        view->SetViewID(id);
        return *view;
    }

    Transform& TransformOf(NetworkView& view) { return *GetTransformOf(*view.GetGameObjectPtr()); }

    void StartServer() { ASSERT_TRUE(m_Manager->InitializeServer(8, 25000, "127.0.0.1")); }

    // A hello from the address, as the kit hands it over after the connection; no state pass runs.
    std::string Join(const PeerAddress& address)
    {
        // Order follows a real join: the connection, then the hello. With the send rate at 0 the
        // frame handles the hello and sends no states, so the first Pass after Join is the one
        // that sends the initial state; the old rate is put back at the end.
        Peer().AddConnection(address);
        Peer().Inject(Hello(), address);
        const float rate = m_Manager->GetSendRate();
        m_Manager->SetSendRate(0.0f);
        std::string reports = Frame();
        m_Manager->SetSendRate(rate);
        return reports;
    }

    // The manager as a client of kServer that got player index 1 and batches 2 and 3.
    void BecomeClient()
    {
        // Two frames are needed: the acceptance makes the manager record its server and send a
        // hello, and a set-up is accepted from that recorded server. Batches 2 and 3 of 50 ids
        // cover 100 to 199, so Allocated(100) belongs to this client.
        ASSERT_EQ(m_Manager->Connect("127.0.0.1", kServer.port, EngineString()), 0);
        Peer().Inject({VorlaNet::kMessageConnectionAccepted}, kServer);
        Frame();
        NetBitStream setup;
        NetworkMessages::WritePlayerSetup(setup, NetworkMessages::PlayerSetup{0, 1, 50, {2, 3}});
        Peer().Inject(StreamBytes(setup), kServer);
        Frame();
        ASSERT_EQ(m_Manager->GetPeerRole(), NetworkManager::kClient);
    }

    // The state messages sent to the address since the last clear, by their id.
    std::vector<std::vector<uint8_t>> SentTo(const PeerAddress& address)
    {
        std::vector<std::vector<uint8_t>> sent;
        for (const CountingPeer::Sent& packet : Peer().SentPackets())
        {
            // State messages start with byte 27 and have their message id, 127 or 128, at byte 9;
            // a length above 9 makes that byte readable for callers. Player set-ups start with 129
            // and fall out here.
            if (packet.target == address && packet.bytes.size() > 9 && packet.bytes[0] == 27)
            {
                sent.push_back(packet.bytes);
            }
        }
        return sent;
    }

    // A state message from the test's side, packed from the values against `base`.
    std::vector<uint8_t> StateMessage(uint8_t id, const NetworkViewID& view, TransformValues values,
                                      std::vector<uint8_t>* base)
    {
        // With a null base nothing earlier is consulted and no new state is kept, so the message
        // is complete. With a base the values are packed against it and it then becomes the packed
        // state, ready for the next 127. An empty base also gives a complete message.
        NetBitStream stream;
        NetworkMessages::WriteStateUpdateHeader(stream, NetworkMessages::StateUpdateHeader{1500, id, view});
        std::vector<uint8_t> next;
        StatePacker packer(stream, base != nullptr ? &next : nullptr, base != nullptr ? base->data() : nullptr,
                           base != nullptr ? int32_t(base->size()) : 0, false);
        packer.SerializeVector3(values.position, 0.00001f);
        packer.SerializeQuaternion(values.rotation, 0.0001f);
        packer.SerializeVector3(values.scale, 0.00001f);
        if (base != nullptr)
        {
            base->swap(next);
        }
        return StreamBytes(stream);
    }

    NetworkManager* m_Manager = nullptr;
    TimeManager* m_Time = nullptr;
    InputManager* m_Input = nullptr;
    std::vector<Vorla::GameObject*> m_GameObjects;
};

// Player indices keep growing while initial-state slots are reused: the joiners get indices 1 and
// 2 on slots 0 and 1; when the first leaves, the third joiner becomes index 3 on the freed slot 0.
// A view's bit for a reused slot has to be cleared, or the newcomer would be taken to have its
// first state already.
TEST_F(NetworkViewTest, ServerHandshakeNumbersPlayersAndReusesInitialStateSlots)
{
    StartServer();
    EXPECT_EQ(m_Manager->GetPeerRole(), NetworkManager::kServer);
    EXPECT_EQ(m_Manager->GetPlayerID(), 0);
    EXPECT_EQ(m_Manager->GetSendingGroups(), ~0u);
    EXPECT_EQ(m_Manager->GetMaxConnections(), 8);
    NetworkView& view = MakeView(NetworkViewID::Scene(1, 0));

    Join(kFirst);
    Join(kSecond);
    ASSERT_EQ(m_Manager->GetPlayerCount(), 2);
    EXPECT_EQ(m_Manager->GetPlayers()[0].playerIndex, 1);
    EXPECT_EQ(m_Manager->GetPlayers()[0].initIndex, 0);
    EXPECT_EQ(m_Manager->GetPlayers()[1].playerIndex, 2);
    EXPECT_EQ(m_Manager->GetPlayers()[1].initIndex, 1);

    // Each joiner's 129 carries its index and two batches of 50 of its own.
    std::vector<uint32_t> batches;
    for (const PeerAddress& address : {kFirst, kSecond})
    {
        bool found = false;
        for (const CountingPeer::Sent& packet : Peer().SentPackets())
        {
            if (packet.target == address && packet.bytes[0] == NetworkMessages::kPlayerSetup)
            {
                NetBitStream in(packet.bytes.data(), packet.bytes.size());
                NetworkMessages::PlayerSetup setup;
                ASSERT_TRUE(NetworkMessages::ReadPlayerSetup(in, setup));
                EXPECT_EQ(setup.serverPlayer, 0);
                EXPECT_EQ(setup.newPlayer, address == kFirst ? 1 : 2);
                EXPECT_EQ(setup.batchSize, 50u);
                EXPECT_EQ(packet.reliability, VorlaNet::RELIABLE_ORDERED);
                batches.insert(batches.end(), setup.batches.begin(), setup.batches.end());
                found = true;
            }
        }
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(batches, (std::vector<uint32_t>{0, 1, 2, 3}));
    // The batch is id / 50: 120 falls in batch 2, held by player 2; 200 falls in batch 4, which
    // nobody has, so the owner is -1.
    EXPECT_EQ(m_Manager->GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(120)), 2);
    EXPECT_EQ(m_Manager->GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(200)), -1);

    Pass();
    // Sets the bit for slot 0, so that finding it clear after the third join proves the reset.
    EXPECT_TRUE(view.IsInitialStateSent(0));

    // A second hello from a player's address adds no record.
    Peer().Inject(Hello(), kFirst);
    EXPECT_NE(Frame().find("already a player"), std::string::npos);
    EXPECT_EQ(m_Manager->GetPlayerCount(), 2);

    Peer().Inject({VorlaNet::kMessageDisconnectionNotice}, kFirst);
    Frame();
    ASSERT_EQ(m_Manager->GetPlayerCount(), 1);
    // The remaining player moves to the front of the list and keeps index 2; list position and
    // player index are separate things.
    EXPECT_EQ(m_Manager->GetPlayers()[0].playerIndex, 2);

    Join(kThird);
    ASSERT_EQ(m_Manager->GetPlayerCount(), 2);
    EXPECT_EQ(m_Manager->GetPlayers()[1].playerIndex, 3);
    EXPECT_EQ(m_Manager->GetPlayers()[1].initIndex, 0);
    EXPECT_TRUE(view.IsInScope(0));
    EXPECT_FALSE(view.IsInitialStateSent(0));

    // A disconnection from an address without a record changes nothing.
    const PeerAddress stranger{0x0100007Fu, 40999, 0};
    Peer().Inject({VorlaNet::kMessageConnectionLost}, stranger);
    EXPECT_NE(Frame().find("A client which was not in the connected player list disconnected. ???"), std::string::npos);
    EXPECT_EQ(m_Manager->GetPlayerCount(), 2);
}

TEST_F(NetworkViewTest, ClientHandshakeAcceptsOnlyAWholeSetUpFromItsServer)
{
    ASSERT_EQ(m_Manager->Connect("127.0.0.1", kServer.port, EngineString()), 0);
    Peer().Inject({VorlaNet::kMessageConnectionAccepted}, kServer);
    Frame();
    ASSERT_EQ(Peer().SentPackets().size(), 1u);
    EXPECT_EQ(Peer().SentPackets()[0].bytes, Hello());
    EXPECT_EQ(m_Manager->GetServerAddress(), kServer);

    NetBitStream setup;
    NetworkMessages::WritePlayerSetup(setup, NetworkMessages::PlayerSetup{0, 4, 50, {6, 7}});
    const std::vector<uint8_t> whole = StreamBytes(setup);

    // From a third peer: dropped.
    Peer().AddConnection(kThird);
    // kThird is a connected peer and its bytes are whole, so the sender is the one thing wrong
    // with this message.
    Peer().Inject(whole, kThird);
    EXPECT_NE(Frame().find("not the server this peer connected to"), std::string::npos);
    // Short of its batches: nothing applied.
    Peer().Inject(std::vector<uint8_t>(whole.begin(), whole.end() - 2), kServer);
    // Two bytes are missing at the end, after the fields in front of them could be read. The role,
    // player, batch and id checks that follow expect none of those fields to be kept.
    Frame();
    EXPECT_EQ(m_Manager->GetPeerRole(), NetworkManager::kDisconnected);
    EXPECT_EQ(m_Manager->GetPlayerCount(), 0);
    EXPECT_TRUE(m_Manager->GetViewIDAllocator().GetOwnBatches().empty());
    EXPECT_EQ(m_Manager->GetPlayerID(), -1);

    Peer().Inject(whole, kServer);
    Frame();
    EXPECT_EQ(m_Manager->GetPeerRole(), NetworkManager::kClient);
    EXPECT_EQ(m_Manager->GetPlayerID(), 4);
    EXPECT_EQ(m_Manager->GetSendingGroups(), ~0u);
    ASSERT_EQ(m_Manager->GetPlayerCount(), 1);
    // On a client the list holds the server, as player 0; the client's own index, 4, isn't in it.
    EXPECT_EQ(m_Manager->GetPlayers()[0].playerIndex, 0);
    EXPECT_EQ(m_Manager->GetPlayers()[0].address, kServer);
    // 310 / 50 is 6, one of its batches 6 and 7; 10 falls in batch 0. Scene id 310 has the same
    // number and still isn't owned, so the kind of id must count as well as the number.
    EXPECT_TRUE(m_Manager->IsViewIDMine(NetworkViewID::Allocated(310)));
    EXPECT_FALSE(m_Manager->IsViewIDMine(NetworkViewID::Allocated(10)));
    EXPECT_FALSE(m_Manager->IsViewIDMine(NetworkViewID::Scene(310, 0)));

    // An incoming connection at a client is closed.
    Peer().AddConnection(kFirst);
    Peer().Inject({VorlaNet::kMessageNewIncomingConnection}, kFirst);
    EXPECT_NE(Frame().find("New incoming connection but not a server."), std::string::npos);
    EXPECT_FALSE(Peer().IsConnected(kFirst));

    Peer().Inject({VorlaNet::kMessageConnectionLost}, kServer);
    Frame();
    EXPECT_EQ(m_Manager->GetPeerRole(), NetworkManager::kDisconnected);
    EXPECT_EQ(m_Manager->GetPlayerCount(), 0);
}

// Negative codes tell the caller which step failed: -2 for a proxy without an address, -3 for a
// host the kit refuses.
TEST_F(NetworkViewTest, ConnectionRefusalsAnswerTheirCodes)
{
    m_Manager->SetUseProxy(true);
    std::string reports = CaptureReports([&] { EXPECT_EQ(m_Manager->Connect("127.0.0.1", 25000, "pw"), -2); });
    EXPECT_NE(reports.find("Cannot resolve proxy address, make sure you are connected to the internet before "
                           "connecting to a server."),
              std::string::npos);
    m_Manager->SetUseProxy(false);
    reports = CaptureReports([&] { EXPECT_EQ(m_Manager->Connect("not an address", 25000, ""), -3); });
    EXPECT_NE(reports.find("Failed to connect. This is caused by an incorrect parameters"), std::string::npos);
}

// Each player has a decoder base of its own in `received`, keyed by address, and each state
// message is fed to it. A pass that sends nothing therefore leaves sender and receivers on the
// same base.
TEST_F(NetworkViewTest, ServerSendsInitialStatesThenOnlyChangesPastTheirThresholds)
{
    StartServer();
    NetworkView& view = MakeView(NetworkViewID::Scene(1, 0));
    NetworkView& quiet = MakeView(NetworkViewID::Scene(2, 0));
    quiet.SetStateSynchronization(NetworkView::kSyncOff);
    quiet.SetEnabled(false);
    quiet.SetEnabled(true);
    TransformOf(view).SetLocalTRS(Vector3f(1, 2, 3), Quaternionf::identity(), Vector3f(1, 1, 1));
    Join(kFirst);
    Join(kSecond);
    Peer().ClearSent();

    std::map<uint64_t, std::vector<uint8_t>> received;
    // The first pass: a complete 128 to each player, reliable; the unsynchronised view sends nothing.
    Pass();
    for (const PeerAddress& address : {kFirst, kSecond})
    {
        const auto sent = SentTo(address);
        ASSERT_EQ(sent.size(), 1u);
        const DecodedState state = DecodeTransformState(sent[0], received[address.ToInteger()]);
        ASSERT_TRUE(state.ok);
        EXPECT_EQ(state.header.id, NetworkMessages::kInitialState);
        EXPECT_EQ(state.header.view, NetworkViewID::Scene(1, 0));
        EXPECT_EQ(state.values.position, Vector3f(1, 2, 3));
    }

    struct Step
    {
        const char* what;
        Vector3f position;
        Quaternionf rotation;
        bool sends;
    };

    // The rotation threshold is 0.0001: x at 0.00005 differs from the identity by half of it, so
    // nothing goes out. The third step keeps that rotation and moves z from 3 to 4, far past
    // 0.00001, so one 127 goes to each player.
    const Step steps[] = {
        {"nothing changed", Vector3f(1, 2, 3), Quaternionf::identity(), false},
        {"rotation below its threshold", Vector3f(1, 2, 3), Quaternionf(0.00005f, 0, 0, 1), false},
        {"position moved", Vector3f(1, 2, 4), Quaternionf(0.00005f, 0, 0, 1), true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        Peer().ClearSent();
        TransformOf(view).SetLocalTRS(step.position, step.rotation, Vector3f(1, 1, 1));
        Pass();
        for (const PeerAddress& address : {kFirst, kSecond})
        {
            const auto sent = SentTo(address);
            ASSERT_EQ(sent.size(), step.sends ? 1u : 0u);
            if (step.sends)
            {
                const DecodedState state = DecodeTransformState(sent[0], received[address.ToInteger()]);
                EXPECT_EQ(state.header.id, NetworkMessages::kStateUpdate);
                EXPECT_EQ(state.values.position, step.position);
            }
        }
    }
    EXPECT_TRUE(quiet.IsInitialStateSent(0) == false && quiet.GetLastSentState().empty());
}

// The view keeps one last sent state, which serves as the base for both players. After the failed
// send that base says (5, 0, 0) while kFirst still holds (0, 0, 0), so changes packed against it
// wouldn't fit there; kFirst must get a complete state, and kSecond goes on with changes.
TEST_F(NetworkViewTest, AFailedSendIsFollowedByACompleteStateToThatPlayer)
{
    StartServer();
    NetworkView& view = MakeView(NetworkViewID::Scene(1, 0));
    Join(kFirst);
    Join(kSecond);
    std::map<uint64_t, std::vector<uint8_t>> received;
    Pass();
    for (const PeerAddress& address : {kFirst, kSecond})
    {
        DecodeTransformState(SentTo(address).at(0), received[address.ToInteger()]);
    }

    Peer().ClearSent();
    Peer().ForceSendFailure(kFirst, false);
    TransformOf(view).SetLocalTRS(Vector3f(5, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1));
    EXPECT_NE(Pass().find("Failed to send state update"), std::string::npos);
    ASSERT_EQ(SentTo(kSecond).size(), 1u);
    // kSecond did get this message, so its base has to move on to (5, 0, 0) before the next one is
    // decoded.
    DecodeTransformState(SentTo(kSecond)[0], received[kSecond.ToInteger()]);

    Peer().ClearSent();
    TransformOf(view).SetLocalTRS(Vector3f(5, 1, 0), Quaternionf::identity(), Vector3f(1, 1, 1));
    Pass();
    for (const PeerAddress& address : {kFirst, kSecond})
    {
        SCOPED_TRACE(address.ToString());
        const auto sent = SentTo(address);
        ASSERT_EQ(sent.size(), 1u);
        const DecodedState state = DecodeTransformState(sent[0], received[address.ToInteger()]);
        EXPECT_EQ(state.header.id, address == kFirst ? NetworkMessages::kInitialState : NetworkMessages::kStateUpdate);
        EXPECT_EQ(state.values.position, Vector3f(5, 1, 0));
    }
}

// Covers four gates on incoming states: the sender must be the server, the view must not be the
// client's own, a reliable view needs a 128 before a 127, and the position must not hold a NaN.
TEST_F(NetworkViewTest, ClientAppliesOnlyItsServersUpdatesToViewsItDoesNotOwn)
{
    BecomeClient();
    NetworkView& reliable = MakeView(NetworkViewID::Scene(1, 0));
    NetworkView& unreliable = MakeView(NetworkViewID::Scene(2, 0));
    // Mode 2 is the unreliable one; its messages are packed here without a base, so each can be
    // applied alone.
    unreliable.SetStateSynchronization(2);
    NetworkView& mine = MakeView(NetworkViewID::Allocated(100));
    EXPECT_EQ(mine.GetOwnerAddress(), Peer().GetInternalID());

    TransformValues moved;
    moved.position = Vector3f(7, 8, 9);
    std::vector<uint8_t> base;
    std::string reports;

    // A 127 before any 128: refused on the reliable view, applied on the unreliable one.
    Peer().Inject(StateMessage(127, reliable.GetViewID(), moved, &base), kServer);
    Peer().Inject(StateMessage(127, unreliable.GetViewID(), moved, nullptr), kServer);
    reports = Frame();
    EXPECT_NE(reports.find("Received state update for view ID SceneID: 1 Level Prefix: 0 but no initial state has "
                           "ever been sent. Ignoring message.\n"),
              std::string::npos);
    EXPECT_EQ(TransformOf(reliable).GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(TransformOf(unreliable).GetLocalPosition(), Vector3f(7, 8, 9));

    // The refused 127 had already moved the test's base to its values. The client didn't take
    // them, so the base is emptied and the 128 is packed complete.
    base.clear();
    Peer().Inject(StateMessage(128, reliable.GetViewID(), moved, &base), kServer);
    Frame();
    EXPECT_EQ(TransformOf(reliable).GetLocalPosition(), Vector3f(7, 8, 9));
    EXPECT_TRUE(reliable.HasReceivedInitialState());
    moved.position.x = 10;
    Peer().Inject(StateMessage(127, reliable.GetViewID(), moved, &base), kServer);
    Frame();
    EXPECT_EQ(TransformOf(reliable).GetLocalPosition(), Vector3f(10, 8, 9));

    // Another sender, and a view of this client's own.
    Peer().AddConnection(kThird);
    // Default values carry position (0, 0, 0); had the packet been applied, the view would have
    // left (7, 8, 9).
    Peer().Inject(StateMessage(128, unreliable.GetViewID(), TransformValues{}, nullptr), kThird);
    Peer().Inject(StateMessage(128, mine.GetViewID(), moved, nullptr), kServer);
    reports = Frame();
    EXPECT_NE(reports.find("State update was received from someone else than the server. Packet was ignored. Sender "
                           "was 127.0.0.1:40003"),
              std::string::npos);
    EXPECT_NE(reports.find("State update for an object this players owns has been received."), std::string::npos);
    EXPECT_EQ(TransformOf(unreliable).GetLocalPosition(), Vector3f(7, 8, 9));
    EXPECT_EQ(TransformOf(mine).GetLocalPosition(), Vector3f(0, 0, 0));

    // A NaN changes nothing.
    TransformValues broken = moved;
    // x is 10 in this message while the view stands at 7, so an unchanged position shows that the
    // update is refused whole and not per component.
    broken.position.y = std::numeric_limits<float>::quiet_NaN();
    Peer().Inject(StateMessage(128, unreliable.GetViewID(), broken, nullptr), kServer);
    Frame();
    EXPECT_EQ(TransformOf(unreliable).GetLocalPosition(), Vector3f(7, 8, 9));

    // The pass sends the client's own view to the server only.
    Peer().ClearSent();
    Pass();
    const auto sent = SentTo(kServer);
    ASSERT_EQ(sent.size(), 1u);
    std::vector<uint8_t> serverSide;
    EXPECT_EQ(DecodeTransformState(sent[0], serverSide).header.view, mine.GetViewID());
}

// One view packs its observed component, another of the same kind reads the message.
TEST_F(NetworkViewTest, EachObservedKindTravelsFromOneViewToAnother)
{
    FakePhysics physics;
    FakeAnimationProvider animations;
    NetworkView::SetScriptSerializer(&SerializeScriptValue);

    // For each row a source view packs its component into a stream and a target view of the same
    // class reads it, with no peer between them. `prepare` says whether a payload is expected, and
    // the same answer is checked on both ends: bits beyond the header, and a read offset that
    // moves.
    struct Case
    {
        const char* what;
        const char* observedClass;
        // Gives the source its values; answers false when nothing may be packed.
        std::function<bool(Vorla::Component& source, Vorla::Component& target)> prepare;
        std::function<void(Vorla::Component& source, Vorla::Component& target)> check;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"transform", "Transform",
         [](Vorla::Component& source, Vorla::Component&)
         {
             // (0, 0.6, 0, 0.8) has length 1, as 0.36 + 0.64 = 1, so normalising it changes no
             // more than rounding; the check allows 1e-6.
             static_cast<Transform&>(source).SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f),
                                                         Vector3f(2, 2, 2));
             return true;
         },
         [](Vorla::Component&, Vorla::Component& target)
         {
             const Transform& transform = static_cast<Transform&>(target);
             EXPECT_EQ(transform.GetLocalPosition(), Vector3f(1, 2, 3));
             EXPECT_NEAR(transform.GetLocalRotation().y, 0.6f, 1e-6f);
             EXPECT_EQ(transform.GetLocalScale(), Vector3f(2, 2, 2));
         }},
        {"rigid body", "Rigidbody",
         [&](Vorla::Component& source, Vorla::Component&)
         {
             SetIPhysics(&physics);
             RigidbodyState state;
             state.position = Vector3f(4, 5, 6);
             state.velocity = Vector3f(0, -9, 0);
             state.angularVelocity = Vector3f(0, 0, 1);
             physics.bodies[&source] = state;
             return true;
         },
         [&](Vorla::Component&, Vorla::Component& target)
         {
             const RigidbodyState& state = physics.bodies[&target];
             EXPECT_EQ(state.position, Vector3f(4, 5, 6));
             EXPECT_EQ(state.velocity, Vector3f(0, -9, 0));
             EXPECT_EQ(state.angularVelocity, Vector3f(0, 0, 1));
         }},
        {"rigid body with a NaN", "Rigidbody",
         [&](Vorla::Component& source, Vorla::Component& target)
         {
             SetIPhysics(&physics);
             RigidbodyState state;
             // position.x is one of the components FakePhysics looks at. The message is still
             // packed and read, which is why the case answers true; the target keeps its seeded
             // (1, 1, 1).
             state.position = Vector3f(nan, 5, 6);
             physics.bodies[&source] = state;
             state.position = Vector3f(1, 1, 1);
             physics.bodies[&target] = state;
             return true;
         },
         [&](Vorla::Component&, Vorla::Component& target)
         {
             EXPECT_EQ(physics.bodies[&target].position, Vector3f(1, 1, 1));
         }},
        {"animation", "Animation",
         [&](Vorla::Component& source, Vorla::Component& target)
         {
             SetAnimationStateNetworkProvider(&animations);
             animations.states[reinterpret_cast<Animation*>(&source)] = {{true, 0.5f, 1.25f}, {false, 1.0f, 3.0f}};
             animations.states[reinterpret_cast<Animation*>(&target)].resize(2);
             return true;
         },
         [&](Vorla::Component&, Vorla::Component& target)
         {
             const auto& states = animations.states[reinterpret_cast<Animation*>(&target)];
             ASSERT_EQ(states.size(), 2u);
             EXPECT_TRUE(states[0].enabled);
             EXPECT_EQ(states[0].weight, 0.5f);
             EXPECT_EQ(states[0].time, 1.25f);
             EXPECT_FALSE(states[1].enabled);
             EXPECT_EQ(states[1].time, 3.0f);
         }},
        {"animation without a provider", "Animation",
         [](Vorla::Component&, Vorla::Component&)
         {
             // Both ends must cope without the provider: the source writes its header and nothing
             // more, the target reads nothing.
             SetAnimationStateNetworkProvider(nullptr);
             return false;
         },
         [](Vorla::Component&, Vorla::Component&) {
         }},
        {"script", "MonoBehaviour",
         [](Vorla::Component& source, Vorla::Component&)
         {
             g_ScriptValues[&source] = 77;
             return true;
         },
         [](Vorla::Component&, Vorla::Component& target)
         {
             EXPECT_EQ(g_ScriptValues[&target], 77);
         }},
    };
    // Each case takes two fresh scene ids, 11 and 12, then 13 and 14, since views of earlier cases
    // live until TearDown and ids must stay distinct.
    int index = 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NetworkView& source = MakeView(NetworkViewID::Scene(uint32_t(++index), 0), c.observedClass);
        NetworkView& target = MakeView(NetworkViewID::Scene(uint32_t(++index), 0), c.observedClass);
        ASSERT_NE(source.GetObserved(), nullptr);
        const bool packs = c.prepare(*source.GetObserved(), *target.GetObserved());
        NetBitStream stream;
        std::vector<uint8_t> newState;
        source.PackState(stream, &newState, nullptr, 0, NetworkMessages::kInitialState);
        // Measures the header by writing one for the same view, so the test doesn't hard-code its
        // length. PackState writes its header even without a payload; a payload shows as bits
        // beyond it.
        const uint32_t headerBits = [&]
        {
            NetBitStream header;
            NetworkMessages::WriteStateUpdateHeader(header,
                                                    NetworkMessages::StateUpdateHeader{0, 128, source.GetViewID()});
            return header.GetNumberOfBitsUsed();
        }();
        EXPECT_EQ(stream.GetNumberOfBitsUsed() > headerBits, packs);

        // Read from a copy, rewound to the start. The header is taken off first, as ReceiveState
        // expects the stream to stand at the payload.
        NetBitStream in = stream;
        NetworkMessages::StateUpdateHeader header;
        in.ResetReadPointer();
        ASSERT_TRUE(NetworkMessages::ReadStateUpdateHeader(in, header));
        NetworkMessageInfo info;
        info.timeStamp = 1.5;
        const uint32_t before = in.GetReadOffset();
        target.ReceiveState(in, info, NetworkMessages::kInitialState);
        EXPECT_EQ(in.GetReadOffset() > before, packs);
        c.check(*source.GetObserved(), *target.GetObserved());
    }
    // One call for packing and one for reading; the other kinds must not reach the script hook.
    EXPECT_EQ(g_ScriptCalls, 2);
}

// New ids are one above the highest scene number in use: 5 gives 6 for the blank view, then 7 for
// the twin and 8 for the foreign one. Allocated(9) is of another kind and doesn't count, or the
// blank view would have got 10. A blank id is filled in silently; a replaced one is reported.
TEST_F(NetworkViewTest, SceneIdsAreRepairedAndStampedWithTheLevelPrefix)
{
    NetworkView& first = MakeView(NetworkViewID::Scene(5, 0));
    NetworkView& blank = MakeView(NetworkViewID());
    NetworkView& twin = MakeView(NetworkViewID::Scene(5, 0));
    NetworkView& foreign = MakeView(NetworkViewID::Allocated(9));

    std::string reports = CaptureReports([&] { blank.CheckSceneViewID(); });
    EXPECT_EQ(blank.GetViewID(), NetworkViewID::Scene(6, 0));
    EXPECT_EQ(reports, "");
    // The first of two equal ids to be checked is replaced; the other is then unique and stays.
    for (NetworkView* view : {&twin, &foreign})
    {
        const std::string old = view->GetViewID().ToString();
        reports = CaptureReports([&] { view->CheckSceneViewID(); });
        EXPECT_NE(reports.find("Fixing invalid scene view ID " + old), std::string::npos) << reports;
    }
    EXPECT_EQ(twin.GetViewID(), NetworkViewID::Scene(7, 0));
    EXPECT_EQ(foreign.GetViewID(), NetworkViewID::Scene(8, 0));
    EXPECT_EQ(CaptureReports([&] { first.CheckSceneViewID(); }), "");
    EXPECT_EQ(first.GetViewID(), NetworkViewID::Scene(5, 0));

    m_Manager->SetLevelPrefix(3);
    // An argument of 0 leaves the prefix alone; 1 stamps the manager's current prefix, 3, and
    // keeps the number 5.
    first.AfterLoad(0);
    EXPECT_EQ(first.GetViewID().levelPrefix, 0u);
    first.AfterLoad(1);
    EXPECT_EQ(first.GetViewID(), NetworkViewID::Scene(5, 3));
}

// Runs two games on one manager. What the first leaves behind, sent flags, owner address and
// password, must not reach the second, or the new player on slot 0 would be sent changes against a
// state it never had.
TEST_F(NetworkViewTest, DisconnectEndsTheGameForEveryViewAndForgetsThePassword)
{
    StartServer();
    NetworkView& view = MakeView(NetworkViewID::Scene(1, 0));
    Join(kFirst);
    Pass();
    ASSERT_TRUE(view.IsInitialStateSent(0));

    m_Manager->SetUseProxy(true);
    m_Manager->SetProxyAddress(PeerAddress{0x0100007Fu, 10746, 0});
    const EngineString password("a rather long server password");
    const std::string reports = CaptureReports([&] { ASSERT_EQ(m_Manager->Connect("127.0.0.1", 25000, password), 0); });
    EXPECT_EQ(m_Manager->GetServerPassword(), password);
    // Kept from before Disconnect to look into the buffer afterwards. That is valid as long as
    // emptying the string doesn't free or move its storage, which the pointer comparison below
    // checks first.
    const char* bytes = m_Manager->GetServerPassword().data();
    const size_t length = password.size();
    const std::string disconnectReports = CaptureReports([&] { m_Manager->Disconnect(0, true); });
    EXPECT_TRUE(m_Manager->GetServerPassword().empty());
    // The emptied string keeps its buffer; none of the password is left in it.
    EXPECT_EQ(m_Manager->GetServerPassword().data(), bytes);
    // All 29 bytes are compared, as emptying a string by its length alone would leave the
    // characters in place.
    EXPECT_EQ(std::string(bytes, length), std::string(length, '\0'));
    EXPECT_EQ(reports.find("rather long"), std::string::npos);
    EXPECT_EQ(disconnectReports.find("rather long"), std::string::npos);

    EXPECT_FALSE(view.IsInitialStateSent(0));
    EXPECT_FALSE(view.GetOwnerAddress().IsSet());
    m_Manager->SetUseProxy(false);
    StartServer();
    Join(kSecond);
    Peer().ClearSent();
    Pass();
    const auto sent = SentTo(kSecond);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][9], NetworkMessages::kInitialState);
}

// A view may live longer than the manager it belongs to. Deleting the manager has to cut the link
// from its side, for a synchronised view and for one that is off, because disabling a view later
// would otherwise follow a pointer to freed memory.
TEST_F(NetworkViewTest, ViewsOutliveTheirManager)
{
    NetworkView& synchronised = MakeView(NetworkViewID::Scene(1, 0));
    NetworkView& other = MakeView(NetworkViewID::Scene(2, 0));
    other.SetStateSynchronization(NetworkView::kSyncOff);
    DeleteObjectNow(m_Manager);
    SetManagerBySlot(kNetworkManagerSlot, nullptr);
    // Tells TearDown that the manager is already gone, so it isn't deleted twice.
    m_Manager = nullptr;
    // The game objects go in tear-down, after the manager; neither view reaches it any more.
    synchronised.SetEnabled(false);
    other.SetEnabled(false);
}

TEST_F(NetworkViewTest, StoredFieldsRoundTripAndTheTreeNamesThem)
{
    // Prefix 4 differs from the 0 that a copy must read back, so a stored prefix would show.
    NetworkView& view = MakeView(NetworkViewID::Scene(12, 4));
    view.SetStateSynchronization(2);
    // Without the hierarchy's references, so the copies stay free of the game object.
    const uint32_t flags = kSkipComponentGameObject;
    TypeTree tree;
    GenerateTypeTree(view, "NetworkView", tree, flags);
    const std::string dump = TransferTest::DumpTree(tree);
    for (const char* field : {"m_StateSynchronization int", "m_Observed PPtr<Component>", "m_ViewID NetworkViewID",
                              "m_ID unsigned int", "m_Type unsigned int"})
    {
        EXPECT_NE(dump.find(field), std::string::npos) << field << " in\n" << dump;
    }

    // Written once and read twice, by the plain reader and by the one that goes through the type
    // tree, so both are held to the same bytes.
    const std::vector<uint8_t> bytes =
        TransferTest::Write(flags, [&](BinaryWriteTransfer& t) { view.Transfer_BinaryWrite(t); });
    const auto check = [&](NetworkView& copy)
    {
        EXPECT_EQ(copy.GetStateSynchronization(), 2);
        EXPECT_EQ(copy.GetObserved(), view.GetObserved());
        EXPECT_EQ(copy.GetViewID(), NetworkViewID::Scene(12, 0)) << "the level prefix is not stored";
    };
    {
        SCOPED_TRACE("binary");
        auto* copy = static_cast<NetworkView*>(CreateObjectByClassID(NetworkView::kClassID, 0, kMemBaseObject));
        TransferTest::Read<BinaryReadTransfer>(bytes, flags,
                                               [&](BinaryReadTransfer& t) { copy->Transfer_BinaryRead(t); });
        check(*copy);
        DeleteObjectNow(copy);
    }
    {
        SCOPED_TRACE("checked");
        auto* copy = static_cast<NetworkView*>(CreateObjectByClassID(NetworkView::kClassID, 0, kMemBaseObject));
        TransferTest::SafeRead(tree, bytes, flags, [&](SafeReadTransfer& t) { copy->Transfer_SafeRead(t); });
        check(*copy);
        DeleteObjectNow(copy);
    }
}

// What the proxy's relayed message hands over: the stream past the relayed hello's proxy version.
void RelayedHello(NetworkManager& manager, VorlaNet::Packet&, uint8_t)
{
    // The relay is read once for its address, then the stream is rewound and advanced by 7 + 1 + 4
    // = 12 bytes: what stands before the inner message, the hello's id byte, and the proxy's int32
    // version. HandleClientHello then starts at the second int32 of the inner message.
    NetBitStream& stream = manager.GetBitStream();
    NetworkMessages::Relay relay;
    ASSERT_TRUE(NetworkMessages::ReadRelay(stream, relay));
    stream.ResetReadPointer();
    stream.IgnoreBytes(7 + 1 + 4);
    manager.HandleClientHello(relay.address);
}

TEST_F(NetworkViewTest, ARelayedHelloIsAnsweredThroughTheProxy)
{
    // The hooks are shared state and not the manager's own, so a copy is taken and put back right
    // after the frame, ahead of the assertions on the reply: a failing one ends the test and would
    // otherwise leave the handler in place.
    const NetworkManager::Hooks saved = NetworkManager::GetHooks();
    NetworkManager::GetHooks().handlers[NetworkManager::kRelayedMessageSlot] = &RelayedHello;
    StartServer();
    const PeerAddress proxy{0x0100007Fu, 10746, 0};
    const PeerAddress relayed{0x0A000001u, 5000, 0};
    // Just the proxy is connected. The joiner's address is known from inside the relayed message,
    // so a reply sent straight to it would have no connection to travel on.
    Peer().AddConnection(proxy);
    NetBitStream inner;
    inner.WriteByte(NetworkMessages::kClientHello);
    inner.WriteInt32(1); // the proxy's version
    inner.WriteInt32(1);
    NetBitStream message;
    NetworkMessages::WriteRelay(message, NetworkMessages::kRelayedMessage, relayed, inner);
    Peer().Inject(StreamBytes(message), proxy);
    Frame();
    NetworkManager::GetHooks() = saved;

    ASSERT_EQ(m_Manager->GetPlayerCount(), 1);
    EXPECT_TRUE(m_Manager->GetPlayers()[0].relayed);
    EXPECT_EQ(m_Manager->GetPlayers()[0].address, relayed);
    ASSERT_EQ(Peer().SentPackets().size(), 1u);
    const CountingPeer::Sent& reply = Peer().SentPackets()[0];
    EXPECT_EQ(reply.target, proxy);
    NetBitStream in(reply.bytes.data(), reply.bytes.size());
    NetworkMessages::Relay relay;
    ASSERT_TRUE(NetworkMessages::ReadRelay(in, relay));
    // The way out uses another id than the way in: kRelayedMessage arrives from the proxy,
    // kRelayRequest goes to it, with the player set-up as the inner message.
    EXPECT_EQ(reply.bytes[0], NetworkMessages::kRelayRequest);
    EXPECT_EQ(relay.address, relayed);
    NetBitStream delivered(relay.message.data(), relay.message.size());
    NetworkMessages::PlayerSetup setup;
    ASSERT_TRUE(NetworkMessages::ReadPlayerSetup(delivered, setup));
    EXPECT_EQ(setup.newPlayer, 1);
}

// The engine's manager over the real kit, a raw peer on 127.0.0.1 as the joining client.
TEST(NetworkViewSocketTest, AJoinerOverASocketGetsItsSetUpAndThenAnInitialState)
{
    const VorlaNet::KitEntries* previousKit = VorlaNet::GetKit();
    // The kit is switched before the manager is created, because the manager has its peer from
    // creation on, and switched back after it is deleted, so one kit makes and destroys the peer.
    VorlaNet::SetKit(&VorlaNet::NetKitEntries());
    auto* time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kTimeManagerSlot, time);
    time->SetClock(&Seconds, nullptr);
    time->ResetTime(true);
    auto* manager = static_cast<NetworkManager*>(CreateObjectByClassID(NetworkManager::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kNetworkManagerSlot, manager);
    {
        // Port 0 lets the system choose a free port, so the test can't collide with one in use;
        // the chosen port is read back for the connection.
        ASSERT_TRUE(manager->InitializeServer(4, 0, "127.0.0.1"));
        ASSERT_NE(manager->GetListeningPort(), 0);
        Vorla::GameObject& gameObject = CreateGameObjectWithComponents("networked", "Transform", nullptr);
        auto* view = static_cast<NetworkView*>(AddComponentByName(gameObject, "NetworkView", nullptr));
        view->SetObserved(gameObject.GetTransform());
        view->SetViewID(NetworkViewID::Scene(1, 0));
        GetTransformOf(gameObject)->SetLocalTRS(Vector3f(3, 2, 1), Quaternionf::identity(), Vector3f(1, 1, 1));

        VorlaNet::RawTestPeer raw;
        // Nothing else in this test runs the manager: it works on the same thread while the raw
        // peer waits. Each turn also moves the fake clock by 0.1 seconds, so the state pass
        // becomes due however fast the loop spins.
        raw.SetPump(
            [&]
            {
                g_Seconds += 0.1;
                manager->UpdateNetworking();
            });
        ASSERT_EQ(raw.Connect("127.0.0.1", manager->GetListeningPort(), {}, 3000),
                  VorlaNet::kMessageConnectionAccepted);
        raw.SendData(Hello(), true);
        // Arrival order matters: the set-up comes before the first state, as a client needs its
        // index and batches to tell its own views from the server's.
        const auto setupBytes = raw.ReceiveData(3000);
        ASSERT_TRUE(setupBytes.has_value());
        NetBitStream in(setupBytes->data(), setupBytes->size());
        NetworkMessages::PlayerSetup setup;
        ASSERT_TRUE(NetworkMessages::ReadPlayerSetup(in, setup));
        EXPECT_EQ(setup.newPlayer, 1);
        EXPECT_EQ(setup.batches.size(), 2u);

        const auto stateBytes = raw.ReceiveData(3000);
        ASSERT_TRUE(stateBytes.has_value());
        std::vector<uint8_t> received;
        const DecodedState state = DecodeTransformState(*stateBytes, received);
        ASSERT_TRUE(state.ok);
        EXPECT_EQ(state.header.id, NetworkMessages::kInitialState);
        EXPECT_EQ(state.values.position, Vector3f(3, 2, 1));
        raw.Close(true);
        // The object goes while the manager still exists, and the block's end destroys the raw
        // peer, whose pump refers to the manager, before the manager is deleted.
        DestroyGameObject(gameObject);
    }
    SetManagerBySlot(kNetworkManagerSlot, nullptr);
    DeleteObjectNow(manager);
    SetManagerBySlot(kTimeManagerSlot, nullptr);
    DeleteObjectNow(time);
    VorlaNet::SetKit(previousKit);
}
} // namespace ViewTests
