// A script observed by a network view packs and reads its own state through the script BitStream:
// what a writer packs a reader gets back, the message info, thresholds, and a stream kept past its
// call.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Net/NetFrames.h"
#include "Platform/Net/VorlaNetKit.h"
#include "Platform/Net/VorlaNetTestSetup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Network/Kit/NetBitStream.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkScripting.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Engine/Attributes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/BitStream.h"
#include "ScriptAPI/Engine/NetworkView.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

// Peer() below casts the manager's peer down to the kit's CountingPeer without a check, so this
// program has to run with the counting kit in place. The scripting tests also expect start-up to
// have installed the script serializer, which Serialize checks before using it.
VORLA_TEST_SETUP(VorlaNet::CountingKitSetup, TestSetup::FileSystem, TestSetup::ScriptingRuntime,
                 TestSetup::StartupCallbacks, TestSetup::EngineClasses, TestSetup::ManagerTable,
                 TestSetup::ScriptingManager);

using VorlaEngine::BitStream;
using VorlaEngine::NetworkPlayer;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace
{
// Every kind a script can pack, and what its last call saw.
class StateScript : public VorlaEngine::MonoBehaviour
{
public:
    bool flag = false;
    uint8_t small = 0;
    int32_t count = 0;
    float speed = 0.0f;
    Vector3 position;
    Quaternion rotation;
    NetworkPlayer owner;
    // Travels last. The order of the Serialize calls in OnSerializeNetworkView is the layout of
    // the packed state, so a new field needs a call at the same place for writer and reader, which
    // share that method.
    VorlaEngine::NetworkViewID target;
    // A threshold for the float, vector and rotation; 0 packs with the stream's defaults.
    float maxDelta = 0.0f;

    // Both flags are recorded rather than one, so a stream claiming both directions, or neither,
    // would show up in the tests.
    bool sawReading = false;
    bool sawWriting = false;
    VorlaEngine::NetworkMessageInfo sawInfo;
    // Deliberately outlives the call that supplied it. The last test of this fixture uses it
    // afterwards to see how a stale stream behaves.
    BitStream* keptStream = nullptr;

    // One body serves both directions. Serialize takes its argument by reference, so a writing
    // stream takes the value out of the field and a reading stream puts the received value into
    // it. The stream's state is recorded before the first Serialize.
    void OnSerializeNetworkView(BitStream* stream, VorlaEngine::NetworkMessageInfo info)
    {
        sawReading = stream->get_isReading();
        sawWriting = stream->get_isWriting();
        sawInfo = info;
        keptStream = stream;
        stream->Serialize(flag);
        stream->Serialize(small);
        stream->Serialize(count);
        // Zero chooses the overloads without a threshold, which is how the default is tested. A
        // positive value goes to the three kinds that accept one; the flag, the integers, the
        // player and the view id have no such overload here.
        if (maxDelta > 0.0f)
        {
            stream->Serialize(speed, maxDelta);
            stream->Serialize(position, maxDelta);
            stream->Serialize(rotation, maxDelta);
        }
        else
        {
            stream->Serialize(speed);
            stream->Serialize(position);
            stream->Serialize(rotation);
        }
        stream->Serialize(owner);
        stream->Serialize(target);
    }
};

// The one-parameter form of the method; it throws when asked to.
class CounterScript : public VorlaEngine::MonoBehaviour
{
public:
    int32_t value = 0;
    bool fail = false;

    void OnSerializeNetworkView(BitStream* stream)
    {
        // Packed before the throw on purpose: the test then finds these 32 bits in the stream and
        // can tell that the method ran as far as this line.
        stream->Serialize(value);
        if (fail)
        {
            Managed::RaiseInvalidOperation("script failure");
        }
    }
};

// Stands for a script that takes no part in synchronisation. The serializer must return false for
// it and leave the stream at 0 bits.
class SilentScript : public VorlaEngine::MonoBehaviour
{
};

// Registered while the program's statics are initialised, so the class exists before a test body
// runs. The signature comes from the member pointer, here with two parameters, while the string is
// the name the method is registered under.
Managed::Class* const s_StateScript = Managed::ClassBuilder<StateScript>("Assembly-CSharp.dll", "Game", "StateScript")
                                          .Parent<VorlaEngine::MonoBehaviour>()
                                          .Method<&StateScript::OnSerializeNetworkView>("OnSerializeNetworkView")
                                          .Register();

// Registers the same method name as StateScript with the stream as its sole parameter, so the
// serializer has to accept both signatures under one name.
Managed::Class* const s_CounterScript =
    Managed::ClassBuilder<CounterScript>("Assembly-CSharp.dll", "Game", "CounterScript")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Method<&CounterScript::OnSerializeNetworkView>("OnSerializeNetworkView")
        .Register();

// No Method entry: a lookup of OnSerializeNetworkView on this class has nothing of its own to
// find.
Managed::Class* const s_SilentScript =
    Managed::ClassBuilder<SilentScript>("Assembly-CSharp.dll", "Game", "SilentScript")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Register();

class NetworkScriptingTest : public ::testing::Test
{
protected:
    // The object is made afresh for each test, so scripts added by one test are not there in the
    // next. The view is found by exact class, which is what makes the static_cast to NetworkView
    // valid.
    void SetUp() override
    {
        gameObject = &CreateGameObjectWithComponents("networked", "Transform", "NetworkView", nullptr);
        view = static_cast<NetworkView*>(gameObject->FindComponentOfExactClass(NetworkView::kClassID));
        ASSERT_NE(view, nullptr);
    }

    void TearDown() override { DestroyGameObject(*gameObject); }

    // T must be the C++ type that klass was registered with. The instance is reached through
    // reinterpret_cast, so a wrong pair compiles and then reads foreign memory. If the component
    // can't be added, both pointers come back null, and callers check the script pointer with
    // ASSERT_NE before they use either.
    template <class T>
    std::pair<::MonoBehaviour*, T*> AddScript(Managed::Class* klass)
    {
        EngineString error;
        auto* behaviour = static_cast<::MonoBehaviour*>(AddComponentWithRequirements(
            *gameObject, ::MonoBehaviour::kClassID, reinterpret_cast<ScriptingClassPtr>(klass), error));
        EXPECT_NE(behaviour, nullptr) << error.c_str();
        return {behaviour, behaviour != nullptr ? reinterpret_cast<T*>(behaviour->GetInstance()) : nullptr};
    }

    // Runs the view's script serializer once with a packer over `stream`.
    bool Serialize(::MonoBehaviour& behaviour, StatePacker& packer, const NetworkMessageInfo& info = {})
    {
        // The serializer is a hook fetched from NetworkView. A failed EXPECT_EQ lets the test run
        // on, so the null check in the return is still needed: without it a missing hook would be
        // called through a null pointer instead of giving a plain false.
        NetworkView::ScriptSerializer serializer = NetworkView::GetScriptSerializer();
        EXPECT_EQ(serializer, &SerializeScriptNetworkState) << "start-up installs the script serializer";
        return serializer != nullptr && serializer(*view, behaviour, packer, info);
    }

    Vorla::GameObject* gameObject = nullptr;
    NetworkView* view = nullptr;
};
} // namespace

// A writer's values reach a reader unchanged, plainly and delta-compressed; each side is told which
// it is and gets the message info as the engine describes the message.
TEST_F(NetworkScriptingTest, WhatAScriptPacksAnotherScriptReadsBack)
{
    ::MonoBehaviour* writerBehaviour = nullptr;
    StateScript* writer = nullptr;
    // Writer and reader sit on the same game object and share one view. They can't be mixed up,
    // because Serialize names the behaviour to run, and the values pass from one to the other
    // through the stream alone.
    std::tie(writerBehaviour, writer) = AddScript<StateScript>(s_StateScript);
    ::MonoBehaviour* readerBehaviour = nullptr;
    StateScript* reader = nullptr;
    std::tie(readerBehaviour, reader) = AddScript<StateScript>(s_StateScript);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);
    // The values differ from the defaults, so a field that was not transferred shows. 200 does not
    // fit a signed byte, -123456 needs its sign and more than 16 bits, and the rotation has length
    // 1, since 0.6 * 0.6 + 0.8 * 0.8 = 1.
    writer->flag = true;
    writer->small = 200;
    writer->count = -123456;
    writer->speed = 2.5f;
    writer->position = Vector3(1.0f, -2.0f, 3.5f);
    writer->rotation = Quaternion(0.0f, 0.6f, 0.0f, 0.8f);
    writer->owner.index = 3;
    writer->target = VorlaEngine::NetworkViewID{0, 17, 0};

    for (const bool delta : {false, true})
    {
        SCOPED_TRACE(delta ? "delta" : "plain");
        VorlaNet::NetBitStream stream;
        // Receives the state as packed in the delta round and stays empty in the plain one. The
        // packer holds a pointer to it, so it is declared outside the packer's block and outlives
        // it.
        std::vector<uint8_t> written;
        NetworkMessageInfo writing;
        writing.viewID = NetworkViewID::Allocated(17);
        {
            // The last argument is the direction: false writes, true reads. The delta form gets a
            // null base of size 0, as for a first send, so there is nothing to compare with and
            // the state counts as changed.
            StatePacker packer = delta ? StatePacker(stream, &written, nullptr, 0, false) : StatePacker(stream, false);
            EXPECT_TRUE(Serialize(*writerBehaviour, packer, writing));
            EXPECT_TRUE(packer.HasChanged());
        }
        EXPECT_TRUE(writer->sawWriting);
        EXPECT_FALSE(writer->sawReading);
        // Time stamp and sender were left at their defaults in `writing`, and the script sees both
        // as -1. Only the view id was filled in, and it arrives as id 17 in the script's own
        // NetworkViewID layout.
        EXPECT_EQ(writer->sawInfo.get_timestamp(), -1.0);
        EXPECT_EQ(writer->sawInfo.get_sender().index, -1);
        EXPECT_EQ(writer->sawInfo.m_ViewID, (VorlaEngine::NetworkViewID{0, 17, 0}));

        *reader = StateScript();
        // The stream counts bits but its data is handed over in bytes, so the size is rounded up:
        // 33 bits give (33 + 7) / 8 = 5 bytes. Without the + 7 the last started byte would be cut
        // off. The reader may therefore see up to 7 padding bits at the end.
        VorlaNet::NetBitStream incoming(stream.GetData(), (stream.GetNumberOfBitsUsed() + 7) / 8);
        std::vector<uint8_t> received;
        NetworkMessageInfo reading;
        // 12.25 can be held exactly in binary, so the check further down may compare doubles with
        // EXPECT_EQ.
        reading.timeStamp = 12.25;
        reading.sender = 2;
        reading.viewID = NetworkViewID::Allocated(17);
        {
            // The reader has to match the writer's form. Delta data needs the delta packer with
            // the same base, here none, and plain data needs the plain packer.
            StatePacker packer =
                delta ? StatePacker(incoming, &received, nullptr, 0, true) : StatePacker(incoming, true);
            EXPECT_TRUE(Serialize(*readerBehaviour, packer, reading));
            EXPECT_TRUE(packer.IsOk());
        }
        EXPECT_TRUE(reader->sawReading);
        EXPECT_FALSE(reader->sawWriting);
        EXPECT_EQ(reader->sawInfo.get_timestamp(), 12.25);
        EXPECT_EQ(reader->sawInfo.get_sender().index, 2);
        EXPECT_TRUE(reader->flag);
        EXPECT_EQ(reader->small, 200);
        EXPECT_EQ(reader->count, -123456);
        // Floats are compared exactly, not within a tolerance: a format that rounded them on the
        // way would fail here and at the rotation below.
        EXPECT_EQ(reader->speed, 2.5f);
        EXPECT_EQ(reader->position, Vector3(1.0f, -2.0f, 3.5f));
        EXPECT_EQ(reader->rotation.y, 0.6f);
        EXPECT_EQ(reader->rotation.w, 0.8f);
        EXPECT_EQ(reader->owner.index, 3);
        EXPECT_EQ(reader->target, (VorlaEngine::NetworkViewID{0, 17, 0}));
        if (delta)
        {
            // The next delta would be computed against `written` on one side and applied to
            // `received` on the other. If the two differed by a byte, later updates would be
            // decoded against the wrong base.
            EXPECT_EQ(received, written) << "both sides keep the same state as the next base";
        }
    }
}

// Delta-compressed, a change counts only past its threshold: the default one, or the script's own.
TEST_F(NetworkScriptingTest, ChangesWithinTheScriptsThresholdSendNothing)
{
    ::MonoBehaviour* behaviour = nullptr;
    StateScript* script = nullptr;
    std::tie(behaviour, script) = AddScript<StateScript>(s_StateScript);
    ASSERT_NE(script, nullptr);

    // `maxDelta` goes to the script, where 0 means the stream's default, `speedChange` is added
    // between the two sends, and `changed` is what the second packer must report.
    struct Case
    {
        float maxDelta;
        float speedChange;
        bool changed;
    };

    // The first two rows place the default threshold between 0.000001 and 0.001. Near 1.0
    // neighbouring floats are about 0.00000012 apart, so the smaller change really alters the
    // value and it is the threshold that hides it. Rows two and three make the same change of
    // 0.001 with opposite results, because the script's own 0.01 replaces the default.
    for (const Case& c :
         {Case{0.0f, 0.000001f, false}, Case{0.0f, 0.001f, true}, Case{0.01f, 0.001f, false}, Case{0.01f, 0.5f, true}})
    {
        SCOPED_TRACE(testing::Message() << "threshold " << c.maxDelta << ", change " << c.speedChange);
        script->maxDelta = c.maxDelta;
        // Set again on each pass, because the += further down leaves the changed speed behind.
        script->speed = 1.0f;
        VorlaNet::NetBitStream first;
        std::vector<uint8_t> base;
        {
            // The first send has no base and serves to fill `base` with the state at speed 1.0.
            // Its own result is of no interest here.
            StatePacker packer(first, &base, nullptr, 0, false);
            Serialize(*behaviour, packer);
        }
        script->speed += c.speedChange;
        VorlaNet::NetBitStream second;
        std::vector<uint8_t> next;
        // Compares with the state of the first send. The packer gets a bare pointer into `base`,
        // so that vector must not be resized or destroyed while the packer is in use; the new
        // state goes to a separate vector. No field but the speed differs between the sends, so
        // HasChanged answers for the speed alone.
        StatePacker packer(second, &next, base.data(), int32_t(base.size()), false);
        Serialize(*behaviour, packer);
        EXPECT_EQ(packer.HasChanged(), c.changed);
    }
}

// A stream kept past its call reports and changes nothing; a script that throws still lets go of
// the packer; a script without the method packs nothing.
TEST_F(NetworkScriptingTest, AStreamKeptPastItsCallAScriptThatThrowsAndOneWithoutTheMethod)
{
    ::MonoBehaviour* stateBehaviour = nullptr;
    StateScript* state = nullptr;
    std::tie(stateBehaviour, state) = AddScript<StateScript>(s_StateScript);
    ::MonoBehaviour* counterBehaviour = nullptr;
    CounterScript* counter = nullptr;
    std::tie(counterBehaviour, counter) = AddScript<CounterScript>(s_CounterScript);
    ::MonoBehaviour* silentBehaviour = nullptr;
    SilentScript* silent = nullptr;
    std::tie(silentBehaviour, silent) = AddScript<SilentScript>(s_SilentScript);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(counter, nullptr);
    ASSERT_NE(silent, nullptr);

    // Declared outside the packer's block so that it outlives the packer. The bit count can then
    // be compared before and after the stale stream is used.
    VorlaNet::NetBitStream stream;
    {
        StatePacker packer(stream, false);
        EXPECT_TRUE(Serialize(*stateBehaviour, packer));
    }
    const uint32_t bits = stream.GetNumberOfBitsUsed();
    ASSERT_NE(state->keptStream, nullptr);
    // Passed by reference to a stream that is no longer valid. It must come back as 5, and the bit
    // count must not move: nothing read, nothing written.
    int32_t value = 5;
    const std::string reports = CaptureReports(
        [&]
        {
            state->keptStream->Serialize(value);
            EXPECT_FALSE(state->keptStream->get_isWriting());
            EXPECT_FALSE(state->keptStream->get_isReading());
        });
    // Three reports for three uses in the lambda: one Serialize and the two direction queries.
    // Both queries also answer false, so a script asking about the direction gets neither.
    EXPECT_EQ(CountOccurrences(reports, "A BitStream can only be used during the OnSerializeNetworkView call"), 3u)
        << reports;
    EXPECT_EQ(value, 5);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), bits);

    counter->value = 9;
    counter->fail = true;
    VorlaNet::NetBitStream thrown;
    const std::string thrownReports = CaptureReports(
        [&]
        {
            // Created inside the lambda, so reports made while the packer is destroyed are
            // captured as well.
            StatePacker packer(thrown, false);
            // The result says that the script had the method and it was called, not that it
            // succeeded. It is true here despite the throw and false for the silent script below.
            EXPECT_TRUE(Serialize(*counterBehaviour, packer)) << "the one-parameter form is called too";
        });
    EXPECT_NE(thrownReports.find("script failure"), std::string::npos) << thrownReports;
    // 32 bits are the one int32 packed before the throw. What a script wrote up to its exception
    // stays in the stream; there is no rollback.
    EXPECT_EQ(thrown.GetNumberOfBitsUsed(), 32u);

    VorlaNet::NetBitStream none;
    StatePacker packer(none, false);
    EXPECT_FALSE(Serialize(*silentBehaviour, packer));
    EXPECT_EQ(none.GetNumberOfBitsUsed(), 0u);
}

// Remote procedure calls on a server of two players (1 and 2), whose side the test plays: it writes
// the calls' bytes and reads what the manager sends with the kit's frame reader.
namespace
{
// The three peers share the loopback address, so the port alone tells them apart. Player numbers
// follow the order of joining: SetUp joins kFirst, which becomes player 1, and then kSecond,
// player 2. kThird is left for the tests that need a late joiner or a stranger.
const VorlaNet::PeerAddress kFirst{0x0100007Fu, 40001, 0};
const VorlaNet::PeerAddress kSecond{0x0100007Fu, 40002, 0};
const VorlaNet::PeerAddress kThird{0x0100007Fu, 40003, 0};

struct ArriveCall
{
    // 2 comes from ArriveParameters and marks the intended call. The other classes store negative
    // values, -1 for OtherArrive and -2 for UnmarkedArrive, so a call that reached the wrong
    // script can be recognised.
    int32_t colour = 0;
    std::string text;
    VorlaEngine::NetworkMessageInfo info;
};

// Scripts record into globals because this fixture's AddScript hands back no instance to inspect.
// The contents would otherwise carry over from test to test, so SetUp clears both lists.
std::vector<ArriveCall> g_Arrivals;
std::vector<std::vector<int32_t>> g_Lists;

class Receiver : public VorlaEngine::MonoBehaviour
{
public:
    // The text is converted into a std::string at once, so the record stays readable however long
    // the managed string lives. `info` is not part of the packet's parameters; the receiving side
    // fills it in.
    void Arrive(int32_t colour, Managed::String* text, VorlaEngine::NetworkMessageInfo info)
    {
        g_Arrivals.push_back({colour, Managed::ToUtf8(text), info});
    }

    // A null array is recorded as an empty list, so the size of g_Lists still counts the calls.
    // The null check stands first in the loop condition, because Length() may not be reached
    // without an array.
    void Collect(Managed::ArrayOf<int32_t>* values)
    {
        std::vector<int32_t> list;
        for (int32_t i = 0; values != nullptr && i < values->Length(); ++i)
        {
            list.push_back((*values)[i]);
        }
        g_Lists.push_back(list);
    }
};

// Declares Arrive without the attribute.
class UnmarkedArrive : public VorlaEngine::MonoBehaviour
{
public:
    // The signature equals Receiver::Arrive, so the parameters match and the missing attribute is
    // the one reason left for refusing the call.
    void Arrive(int32_t, Managed::String*, VorlaEngine::NetworkMessageInfo)
    {
        g_Arrivals.push_back({-2, "unmarked", {}});
    }
};

// Declares Arrive with a parameter type no call carries, so a call meant for the Receiver does not
// match it.
class OtherArrive : public VorlaEngine::MonoBehaviour
{
public:
    void Arrive(double) { g_Arrivals.push_back({-1, "other", {}}); }
};

// The time manager's clock. It stays at 0 throughout these tests, so engine time does not advance
// by itself while packets are handled.
double g_RPCSeconds = 0.0;

double RPCSeconds(void*)
{
    return g_RPCSeconds;
}

// An Attribute entry applies to the Method before it, so both methods need their own. The class is
// registered as RPCReceiver, and that name, not the C++ one, is what the reports quote.
Managed::Class* const s_Receiver = Managed::ClassBuilder<Receiver>("Assembly-CSharp.dll", "Game", "RPCReceiver")
                                       .Parent<VorlaEngine::MonoBehaviour>()
                                       .Method<&Receiver::Arrive>("Arrive")
                                       .Attribute<VorlaEngine::RPC>()
                                       .Method<&Receiver::Collect>("Collect")
                                       .Attribute<VorlaEngine::RPC>()
                                       .Register();

Managed::Class* const s_UnmarkedArrive =
    Managed::ClassBuilder<UnmarkedArrive>("Assembly-CSharp.dll", "Game", "UnmarkedArrive")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Method<&UnmarkedArrive::Arrive>("Arrive")
        .Register();

Managed::Class* const s_OtherArrive = Managed::ClassBuilder<OtherArrive>("Assembly-CSharp.dll", "Game", "OtherArrive")
                                          .Parent<VorlaEngine::MonoBehaviour>()
                                          .Method<&OtherArrive::Arrive>("Arrive")
                                          .Attribute<VorlaEngine::RPC>()
                                          .Register();

class NetworkRPCTest : public ::testing::Test
{
protected:
    // The network manager is created after the time, input and delayed call managers and deleted
    // before them, so they are there for its whole life. Both joins need a running server and
    // therefore follow InitializeServer. The scene id given to the view shows up in scripts as
    // NetworkViewID{0, 1, 1}, where the final 1 marks a scene id; allocated ids have 0 there.
    void SetUp() override
    {
        g_Arrivals.clear();
        g_Lists.clear();
        m_Time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kTimeManagerSlot, m_Time);
        m_Time->SetClock(&RPCSeconds, nullptr);
        m_Time->ResetTime(true);
        m_Input = static_cast<InputManager*>(CreateObjectByClassID(InputManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kInputManagerSlot, m_Input);
        m_Delayed =
            static_cast<DelayedCallManager*>(CreateObjectByClassID(DelayedCallManager::kClassID, 0, kMemBaseObject));
        SetDelayedCallManager(m_Delayed);
        m_Manager = static_cast<NetworkManager*>(CreateObjectByClassID(NetworkManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kNetworkManagerSlot, m_Manager);
        ASSERT_NE(m_Manager->GetPeer(), nullptr);
        ASSERT_TRUE(m_Manager->InitializeServer(8, 25000, "127.0.0.1"));
        Join(kFirst);
        Join(kSecond);
        m_GameObject = &CreateGameObjectWithComponents("marker", "Transform", nullptr);
        m_View = static_cast<NetworkView*>(AddComponentByName(*m_GameObject, "NetworkView", nullptr));
        ASSERT_NE(m_View, nullptr);
        m_View->SetViewID(NetworkViewID::Scene(1, 0));
    }

    // The game object goes first, while the manager that knows its view still exists. Each slot is
    // emptied before its manager is deleted, so nothing can fetch a dangling pointer through the
    // slot in between.
    void TearDown() override
    {
        DestroyGameObject(*m_GameObject);
        SetManagerBySlot(kNetworkManagerSlot, nullptr);
        DeleteObjectNow(m_Manager);
        SetManagerBySlot(kInputManagerSlot, nullptr);
        DeleteObjectNow(m_Input);
        SetDelayedCallManager(nullptr);
        DeleteObjectNow(m_Delayed);
        SetManagerBySlot(kTimeManagerSlot, nullptr);
        DeleteObjectNow(m_Time);
    }

    VorlaNet::CountingPeer& Peer() { return static_cast<VorlaNet::CountingPeer&>(*m_Manager->GetPeer()); }

    // Injected packets wait until UpdateNetworking runs, so the helpers that inject end with this
    // call. The returned text holds the reports of that one update, which keeps one call's
    // messages apart from those of the calls before it.
    std::string Frame()
    {
        return CaptureReports([&] { m_Manager->UpdateNetworking(); });
    }

    // The peer has to list the connection before the hello from that address is handled. The join
    // is complete when this returns, including what the server sends to a newcomer.
    std::string Join(const VorlaNet::PeerAddress& address)
    {
        VorlaNet::NetBitStream hello;
        NetworkMessages::WriteClientHello(hello);
        Peer().AddConnection(address);
        Peer().Inject(std::vector<uint8_t>(hello.Bytes().begin(), hello.Bytes().end()), address);
        return Frame();
    }

    // The order of these calls matters: an arriving call tries the scripts in the order they were
    // added, and two tests below depend on it.
    void AddScript(Managed::Class* klass)
    {
        EngineString error;
        EXPECT_NE(AddComponentWithRequirements(*m_GameObject, ::MonoBehaviour::kClassID,
                                               reinterpret_cast<ScriptingClassPtr>(klass), error),
                  nullptr)
            << error.c_str();
    }

    // A script call from `sender` as its kit packet: the header, then the parameters.
    std::string Call(const VorlaNet::PeerAddress& sender, const char* name, uint8_t mode,
                     const std::function<void(VorlaNet::NetBitStream&)>& parameters, uint64_t timestamp = 1500)
    {
        // Built from the inside out: `call` holds the view id, the mode and then the parameters,
        // and WriteRpc wraps it with the method's name and the time stamp. Time stamps are in
        // milliseconds, while scripts see seconds, so the default 1500 arrives as 1.5.
        VorlaNet::NetBitStream call;
        NetworkMessages::ScriptRPCHeader header;
        header.view = m_View->GetViewID();
        header.mode = mode;
        EXPECT_TRUE(NetworkMessages::WriteScriptRPCHeader(call, header));
        parameters(call);
        VorlaNet::NetBitStream packet;
        EXPECT_TRUE(VorlaNet::Frames::WriteRpc(packet, name, call, &timestamp));
        Peer().Inject(std::vector<uint8_t>(packet.Bytes().begin(), packet.Bytes().end()), sender);
        return Frame();
    }

    // Writes the int before the string, in the order Receiver::Arrive declares them. The third
    // parameter, the message info, has no bytes here. Static, so its address can be passed where
    // Call expects a function of the stream.
    static void ArriveParameters(VorlaNet::NetBitStream& stream)
    {
        stream.WriteInt32(2);
        stream.WriteString("arrived");
    }

    // The calls sent to the address since the last clear.
    std::vector<VorlaNet::Frames::RpcCall> CallsTo(const VorlaNet::PeerAddress& address)
    {
        // Packets that do not parse as a remote call are left out, so other traffic to the same
        // address does not disturb the counts. `call` is new on each pass, so a failed parse
        // leaves nothing behind for the next packet.
        std::vector<VorlaNet::Frames::RpcCall> calls;
        for (const VorlaNet::CountingPeer::Sent& sent : Peer().SentPackets())
        {
            VorlaNet::Frames::RpcCall call;
            if (sent.target == address &&
                VorlaNet::Frames::ReadRpc(sent.bytes.data(), uint32_t(sent.bytes.size()), call))
            {
                calls.push_back(call);
            }
        }
        return calls;
    }

    TimeManager* m_Time = nullptr;
    InputManager* m_Input = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    NetworkManager* m_Manager = nullptr;
    Vorla::GameObject* m_GameObject = nullptr;
    NetworkView* m_View = nullptr;
};
} // namespace

// Mode 6 from a player: forwarded to the other player with the caller's time stamp, buffered, run
// here with the call's message info, and sent to a later joiner with the server's time; mode 0 only
// runs here.
TEST_F(NetworkRPCTest, ABufferedCallForEveryoneIsForwardedBufferedRunAndReachesALateJoiner)
{
    AddScript(s_Receiver);
    // Forgets what the joins in SetUp sent, so the counts below cover this call alone.
    Peer().ClearSent();
    // Mode 6 is what RPCMode::AllBuffered looks like in the header, as the test of a script's own
    // call reads back below.
    Call(kFirst, "Arrive", 6, &ArriveParameters, 1500);
    ASSERT_EQ(g_Arrivals.size(), 1u);
    EXPECT_EQ(g_Arrivals[0].colour, 2);
    EXPECT_EQ(g_Arrivals[0].text, "arrived");
    EXPECT_EQ(g_Arrivals[0].info.get_timestamp(), 1.5);
    EXPECT_EQ(g_Arrivals[0].info.get_sender().index, 1);
    EXPECT_EQ(g_Arrivals[0].info.m_ViewID, (VorlaEngine::NetworkViewID{0, 1, 1}));
    EXPECT_TRUE(CallsTo(kFirst).empty()) << "the caller does not get its own call back";
    const auto forwarded = CallsTo(kSecond);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_STREQ(forwarded[0].name, "Arrive");
    EXPECT_TRUE(forwarded[0].hasTimestamp);
    EXPECT_EQ(forwarded[0].timestamp, 1500u);
    ASSERT_EQ(m_Manager->GetRPCBuffer().size(), 1u);
    EXPECT_EQ(m_Manager->GetRPCBuffer()[0]->sender, 1);

    Peer().ClearSent();
    // The server's clock can't be foreseen, so it is read on both sides of the join and the time
    // stamp must lie between the two readings. The 1500 of the original call is not repeated to
    // the late joiner.
    const uint64_t before = m_Manager->GetPeer()->GetTime();
    Join(kThird);
    const uint64_t after = m_Manager->GetPeer()->GetTime();
    const auto buffered = CallsTo(kThird);
    ASSERT_EQ(buffered.size(), 1u);
    EXPECT_STREQ(buffered[0].name, "Arrive");
    // Compares the whole inner call, view id, mode and parameters. Name and time stamp lie outside
    // these bits, so the new time stamp does not break the equality.
    EXPECT_EQ(buffered[0].bits, forwarded[0].bits) << "the late joiner gets the same call";
    EXPECT_GE(buffered[0].timestamp, before) << "the server's time when it sends";
    EXPECT_LE(buffered[0].timestamp, after);

    Peer().ClearSent();
    // Mode 0 adds the second arrival and nothing else: no packet to the other player, and the
    // buffer stays at the one entry from before.
    Call(kFirst, "Arrive", 0, &ArriveParameters);
    EXPECT_EQ(g_Arrivals.size(), 2u);
    EXPECT_TRUE(CallsTo(kSecond).empty());
    EXPECT_EQ(m_Manager->GetRPCBuffer().size(), 1u);
}

// The buffer's removal: a mask of no group removes nothing, any player and view with every group
// empties it; a client may drop only its own calls.
TEST_F(NetworkRPCTest, RemovingBufferedCallsByPlayerViewAndGroup)
{
    AddScript(s_Receiver);
    Call(kFirst, "Arrive", 6, &ArriveParameters);
    Call(kSecond, "Arrive", 6, &ArriveParameters);
    ASSERT_EQ(m_Manager->GetRPCBuffer().size(), 2u);

    // The empty view id and the full group mask match any view and group, so the player number
    // alone selects the calls. The returned reports show whether the server refused.
    const auto removeFrom = [&](const VorlaNet::PeerAddress& sender, int32_t player)
    {
        VorlaNet::NetBitStream stream;
        NetworkMessages::WriteRemoveRPCs(stream, NetworkMessages::RemoveRPCs{player, NetworkViewID(), ~0u});
        Peer().Inject(std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().end()), sender);
        return Frame();
    };
    // The sender is player 1 and asks for the calls of player 2. Both entries must survive, and
    // the next request, for its own number, takes out exactly one.
    const std::string refused = removeFrom(kFirst, 2);
    EXPECT_NE(refused.find("can only remove its own calls"), std::string::npos) << refused;
    EXPECT_EQ(m_Manager->GetRPCBuffer().size(), 2u);
    removeFrom(kFirst, 1);
    ASSERT_EQ(m_Manager->GetRPCBuffer().size(), 1u);
    EXPECT_EQ(m_Manager->GetRPCBuffer()[0]->sender, 2);

    // -1 stands for any player. These two calls go straight to the manager, so no message sender
    // restricts them. With mask 0 no group bit can match and the entry stays; with ~0u it goes.
    m_Manager->RemoveRPCs(-1, NetworkViewID(), 0u);
    EXPECT_EQ(m_Manager->GetRPCBuffer().size(), 1u);
    m_Manager->RemoveRPCs(-1, NetworkViewID(), ~0u);
    EXPECT_TRUE(m_Manager->GetRPCBuffer().empty());
}

// Parameters: an int array's elements travel little-endian after a big-endian count; a bad count or
// bytes past the data match nothing; a method without the attribute is refused; of two scripts
// declaring the method the first whose parameters match runs.
TEST_F(NetworkRPCTest, ParametersMatchTheDeclarationOrTheCallIsRefused)
{
    // OtherArrive comes first so that the mismatch is met before the match. The call must report
    // it and still go on to the Receiver.
    AddScript(s_OtherArrive);
    AddScript(s_Receiver);

    const std::string mismatch = Call(kFirst, "Arrive", 0, &ArriveParameters);
    EXPECT_NE(mismatch.find("Failed to invoke arriving RPC method because the parameters didn't match the function "
                            "declaration. 'Arrive' of 'OtherArrive'."),
              std::string::npos)
        << mismatch;
    ASSERT_EQ(g_Arrivals.size(), 1u) << "only the receiver, whose parameters match";
    EXPECT_EQ(g_Arrivals[0].text, "arrived");

    Call(kFirst, "Collect", 0,
         [](VorlaNet::NetBitStream& stream)
         {
             // The count 2 is followed by two elements of four bytes, lowest byte first: 1,0,0,0
             // is 1 and 0,1,0,0 is 1 * 256 = 256. Read in the other order they would be 16777216
             // and 65536, so a swapped byte order can't pass.
             stream.WriteInt32(2);
             const uint8_t littleEndian[] = {1, 0, 0, 0, 0, 1, 0, 0};
             stream.WriteBytes(littleEndian, sizeof(littleEndian));
         });
    ASSERT_EQ(g_Lists.size(), 1u);
    EXPECT_EQ(g_Lists[0], (std::vector<int32_t>{1, 256}));

    // -1 is no length, and 3 elements would need 12 bytes where 4 follow. Collect must not run in
    // either case, so g_Lists keeps the single list from the call above.
    for (const int32_t count : {-1, 3})
    {
        SCOPED_TRACE(count);
        const std::string reports = Call(kFirst, "Collect", 0,
                                         [count](VorlaNet::NetBitStream& stream)
                                         {
                                             stream.WriteInt32(count);
                                             stream.WriteInt32(7);
                                         });
        EXPECT_NE(reports.find("parameters didn't match the function declaration. 'Collect' of 'RPCReceiver'."),
                  std::string::npos)
            << reports;
        EXPECT_EQ(g_Lists.size(), 1u);
    }
}

// A script declaring the method without the attribute stops the call before any later script.
TEST_F(NetworkRPCTest, AMethodWithoutTheAttributeIsRefused)
{
    // Put in front of a Receiver that could have taken the call. A parameter mismatch lets the
    // search continue, but a missing attribute ends it, so not even the Receiver records an
    // arrival.
    AddScript(s_UnmarkedArrive);
    AddScript(s_Receiver);
    const std::string reports = Call(kFirst, "Arrive", 0, &ArriveParameters);
    EXPECT_NE(reports.find("RPC call failed because the function 'Arrive' in 'UnmarkedArrive' does not have the RPC "
                           "attribute."),
              std::string::npos)
        << reports;
    EXPECT_TRUE(g_Arrivals.empty());
}

namespace
{
// The arguments of a script's call as the script side builds them.
Managed::ArrayOf<Managed::Object*>* Arguments(std::initializer_list<Managed::Object*> values)
{
    // Call arguments travel as an array of object references, so the array is made with the
    // corlib's object class as element type. Plain values have to be boxed first, as BoxedInt
    // does; strings are objects already.
    auto* array = reinterpret_cast<Managed::ArrayOf<Managed::Object*>*>(
        Managed::NewArray(Managed::GetCorlib().object, int32_t(values.size())));
    int32_t index = 0;
    for (Managed::Object* value : values)
    {
        (*array)[index++] = value;
    }
    return array;
}

Managed::Object* BoxedInt(int32_t value)
{
    return Managed::Box(Managed::ClassOf<int32_t>(), &value);
}
} // namespace

// A script's call on a server goes to the players its mode names, is buffered as the server's own
// and runs here with this peer as its sender; an argument no call carries sends nothing.
TEST_F(NetworkRPCTest, AScriptsCallFromTheServerReachesThePlayersItsModeNames)
{
    AddScript(s_Receiver);
    // The script-side object for the native view. Calling RPC on it takes the same way in as a
    // script would, through RPCMode and boxed arguments.
    auto* view = reinterpret_cast<VorlaEngine::NetworkView*>(GetOrCreateScriptingWrapper(m_View));
    ASSERT_NE(view, nullptr);
    Peer().ClearSent();
    view->RPC(Managed::NewString("Arrive"), VorlaEngine::RPCMode::AllBuffered,
              Arguments({BoxedInt(2), Managed::NewString("arrived")}));
    ASSERT_EQ(g_Arrivals.size(), 1u);
    // Player number 0 is the server itself. The buffered entry below carries the same number as
    // its sender.
    EXPECT_EQ(g_Arrivals[0].info.get_sender().index, 0) << "the server's own call";
    EXPECT_EQ(g_Arrivals[0].text, "arrived");
    ASSERT_EQ(CallsTo(kFirst).size(), 1u);
    ASSERT_EQ(CallsTo(kSecond).size(), 1u);
    ASSERT_EQ(m_Manager->GetRPCBuffer().size(), 1u);
    EXPECT_EQ(m_Manager->GetRPCBuffer()[0]->sender, 0);

    // What a player receives reads back as the script's arguments.
    g_Arrivals.clear();
    // Copied rather than held by reference, since CallsTo returns a temporary vector. Both players
    // were sent the call, and this takes the one for kSecond.
    const VorlaNet::Frames::RpcCall sent = CallsTo(kSecond)[0];
    VorlaNet::NetBitStream received;
    received.WriteBits(sent.bits.data(), sent.bitCount, false);
    NetworkMessages::ScriptRPCHeader header;
    // Reading the header moves the stream past it, so `received` stands at the first parameter
    // when InvokeRPC gets it below. Leaving this out would make the header's bits count as
    // arguments.
    ASSERT_TRUE(NetworkMessages::ReadScriptRPCHeader(received, header));
    EXPECT_EQ(header.view, m_View->GetViewID());
    EXPECT_EQ(header.mode, 6);
    // The sender is worked out from the address given here, so the call now seems to come from
    // player 1, although the server wrote the packet. 2500 milliseconds become 2.5 seconds.
    ASSERT_TRUE(m_Manager->InvokeRPC(*m_GameObject, "Arrive", received, kFirst, header.view, 2500));
    ASSERT_EQ(g_Arrivals.size(), 1u);
    EXPECT_EQ(g_Arrivals[0].colour, 2);
    EXPECT_EQ(g_Arrivals[0].text, "arrived");
    EXPECT_EQ(g_Arrivals[0].info.get_sender().index, 1);
    EXPECT_EQ(g_Arrivals[0].info.get_timestamp(), 2.5);

    Peer().ClearSent();
    // Boxed correctly, but of a type that calls do not carry, so the failure comes from the
    // argument and not from the array. The check afterwards looks at the whole list of sent
    // packets and not just at calls, because nothing at all may go out.
    double unsupported = 1.0;
    const std::string reports = CaptureReports(
        [&]
        {
            view->RPC(Managed::NewString("Arrive"), VorlaEngine::RPCMode::Others,
                      Arguments({Managed::Box(Managed::ClassOf<double>(), &unsupported)}));
        });
    EXPECT_NE(reports.find("can't be sent with an RPC call"), std::string::npos) << reports;
    EXPECT_TRUE(Peer().SentPackets().empty());
}

namespace
{
// One entry for each script that was told of an instantiation. Cleared by the SetUp below, not by
// the base fixture.
std::vector<VorlaEngine::NetworkMessageInfo> g_Instantiations;

class InstantiateRecorder : public VorlaEngine::MonoBehaviour
{
public:
    void OnNetworkInstantiate(VorlaEngine::NetworkMessageInfo info) { g_Instantiations.push_back(info); }
};

Managed::Class* const s_InstantiateRecorder =
    Managed::ClassBuilder<InstantiateRecorder>("Assembly-CSharp.dll", "Game", "InstantiateRecorder")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Method<&InstantiateRecorder::OnNetworkInstantiate>("OnNetworkInstantiate")
        .Register();

const GUID kPrefabAsset{{11, 22, 33, 44}};

// A prefab of three views (the root and two children) and a recording script, registered as the
// manager's one network asset.
class NetworkInstantiateTest : public NetworkRPCTest
{
protected:
    // The base SetUp runs first, because the prefab is registered with the manager it creates. The
    // recorder sits on the root alone, so one instantiation gives one entry in g_Instantiations.
    // The prefab is an ordinary object of the test, which is why TearDown has to destroy it.
    void SetUp() override
    {
        NetworkRPCTest::SetUp();
        g_Instantiations.clear();
        m_Prefab = &CreateGameObjectWithComponents("crate", "Transform", "NetworkView", nullptr);
        EngineString error;
        AddComponentWithRequirements(*m_Prefab, ::MonoBehaviour::kClassID,
                                     reinterpret_cast<ScriptingClassPtr>(s_InstantiateRecorder), error);
        for (const char* name : {"lid", "base"})
        {
            Vorla::GameObject& child = CreateGameObjectWithComponents(name, "Transform", "NetworkView", nullptr);
            GetTransformOf(child)->SetParent(GetTransformOf(*m_Prefab));
        }
        m_Manager->SetAssetToPrefab(
            {NetworkManager::AssetToPrefabEntry{kPrefabAsset, PPtr<Vorla::GameObject>(m_Prefab->GetInstanceID())}});
    }

    // The prefab is destroyed before the base TearDown deletes the manager its views belong to.
    // The two settings are removed here rather than in the test that sets them, so the caps do not
    // reach later tests even when that test stops early.
    void TearDown() override
    {
        DestroyGameObject(*m_Prefab);
        GetUserDefaults().Remove(kMaxViewIDBatchesSetting);
        GetUserDefaults().Remove(kMaxBufferedRPCsSetting);
        NetworkRPCTest::TearDown();
    }

    // Unlike Call, this writes no script header: `data` is the whole content of an engine call,
    // and the name alone tells the manager what it is. The fixed time stamp of 4000 reaches
    // scripts as 4.0.
    std::string EngineCall(const VorlaNet::PeerAddress& sender, const char* name, const VorlaNet::NetBitStream& data)
    {
        VorlaNet::NetBitStream packet;
        const uint64_t timestamp = 4000;
        EXPECT_TRUE(VorlaNet::Frames::WriteRpc(packet, name, data, &timestamp));
        Peer().Inject(std::vector<uint8_t>(packet.Bytes().begin(), packet.Bytes().end()), sender);
        return Frame();
    }

    // `ids` are handed out to the prefab's views in order, the root's first. Tests may pass fewer
    // ids than there are views, or a bad position, and read the outcome from the returned reports.
    std::string InstantiateFrom(const VorlaNet::PeerAddress& sender, int32_t group, std::vector<NetworkViewID> ids,
                                Vector3f position = Vector3f(1.0f, 2.0f, 3.0f))
    {
        NetworkMessages::Instantiate message;
        message.group = group;
        for (int i = 0; i < 4; ++i)
        {
            message.asset[i] = kPrefabAsset.data[i];
        }
        message.position = position;
        message.rotation = Quaternionf::identity();
        message.views = std::move(ids);
        VorlaNet::NetBitStream data;
        EXPECT_TRUE(NetworkMessages::WriteInstantiate(data, message));
        return EngineCall(sender, NetworkMessages::kRPCNetworkInstantiate, data);
    }

    Vorla::GameObject* m_Prefab = nullptr;
};
} // namespace

// A player's instantiation with two ids for three views: the first two views get them, the third
// keeps its own and the mismatch is reported; the object is made, its script told, the call
// forwarded and buffered. A disabled group, or another player's ids, make and send nothing.
TEST_F(NetworkInstantiateTest, APlayersInstantiationMakesTheObjectWithItsIdsOnlyForItsOwnIdsAndGroups)
{
    Peer().ClearSent();
    // Two ids for three views is reported but does not stop the instantiation: the root takes 5,
    // the first child takes 6.
    const std::string reports = InstantiateFrom(kFirst, 0, {NetworkViewID::Allocated(5), NetworkViewID::Allocated(6)});
    EXPECT_NE(reports.find("Network.Instantiate received non-matching number of view id's as contained in prefab"),
              std::string::npos)
        << reports;
    ASSERT_EQ(g_Instantiations.size(), 1u);
    EXPECT_EQ(g_Instantiations[0].get_sender().index, 1);
    EXPECT_EQ(g_Instantiations[0].get_timestamp(), 4.0);
    // The message info names no view: a default id is expected, although the object's root has
    // been given id 5.
    EXPECT_EQ(g_Instantiations[0].m_ViewID, (VorlaEngine::NetworkViewID{}));
    NetworkView* first = m_Manager->FindNetworkView(NetworkViewID::Allocated(5));
    NetworkView* second = m_Manager->FindNetworkView(NetworkViewID::Allocated(6));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetTransformOf(*first->GetGameObjectPtr())->GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(GetTransformOf(*second->GetGameObjectPtr())->GetParent(), GetTransformOf(*first->GetGameObjectPtr()))
        << "the root's view first, then the children's";
    EXPECT_EQ(CallsTo(kSecond).size(), 1u);
    EXPECT_TRUE(CallsTo(kFirst).empty());
    ASSERT_EQ(m_Manager->GetRPCBuffer().size(), 1u);
    EXPECT_EQ(m_Manager->GetRPCBuffer()[0]->name, NetworkMessages::kRPCNetworkInstantiate);
    DestroyGameObject(*first->GetGameObjectPtr());

    Peer().ClearSent();
    // Clears bit 3 and leaves the other 31 set, so player 1 is cut off from group 3 alone. The two
    // attempts after that use group 0 and so fail for their own reasons, the foreign id and the
    // position. EditPlayers()[0] is kFirst, the first to join.
    m_Manager->EditPlayers()[0].receiveGroups = ~(1u << 3);
    InstantiateFrom(kFirst, 3, {NetworkViewID::Allocated(7)});
    const std::string refused = InstantiateFrom(kFirst, 0, {NetworkViewID::Allocated(150)});
    EXPECT_NE(refused.find("carries view ids of another player"), std::string::npos) << refused;
    // Id 8 is one this player may use, so the NaN in the position is what causes the refusal.
    const std::string notANumber = InstantiateFrom(kFirst, 0, {NetworkViewID::Allocated(8)},
                                                   Vector3f(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f));
    EXPECT_NE(notANumber.find("not a finite number"), std::string::npos) << notANumber;
    // The counts are those of the successful instantiation above; the three attempts added no
    // object, no packet and no buffer entry.
    EXPECT_EQ(g_Instantiations.size(), 1u);
    EXPECT_TRUE(Peer().SentPackets().empty());
    EXPECT_EQ(m_Manager->GetRPCBuffer().size(), 1u);
}

// Only a view's owner may destroy it; the server then forwards the call to the others.
TEST_F(NetworkInstantiateTest, OnlyTheOwnerOfAViewDestroysIt)
{
    // Three ids for three views this time, and all from player 2, who thereby owns the object.
    InstantiateFrom(kSecond, 0,
                    {NetworkViewID::Allocated(150), NetworkViewID::Allocated(151), NetworkViewID::Allocated(152)});
    ASSERT_NE(m_Manager->FindNetworkView(NetworkViewID::Allocated(150)), nullptr);
    VorlaNet::NetBitStream destroy;
    ASSERT_TRUE(NetworkMessages::WriteNetworkDestroy(destroy, NetworkViewID::Allocated(150)));
    Peer().ClearSent();
    // The same payload is sent twice, first by the wrong player and then by the owner, so the
    // sender is the only difference between refusal and success.
    const std::string refused = EngineCall(kFirst, NetworkMessages::kRPCNetworkDestroy, destroy);
    EXPECT_NE(refused.find("the view is not the sender's"), std::string::npos) << refused;
    EXPECT_TRUE(Peer().SentPackets().empty());
    EngineCall(kSecond, NetworkMessages::kRPCNetworkDestroy, destroy);
    const auto forwarded = CallsTo(kFirst);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_STREQ(forwarded[0].name, NetworkMessages::kRPCNetworkDestroy);
    // The incoming call carried a time stamp, but the forwarded one has none, unlike a forwarded
    // script call, which keeps the caller's.
    EXPECT_FALSE(forwarded[0].hasTimestamp);
}

// The server's own instantiation takes ids of batches its table records as its own, and the settings
// cap the batches and buffered calls one player may make the server keep.
TEST_F(NetworkInstantiateTest, TheServersOwnObjectsAndThePerPlayerCaps)
{
    Peer().ClearSent();
    Vorla::GameObject* made = m_Manager->Instantiate(*m_Prefab, Vector3f(0, 0, 0), Quaternionf::identity(), 0);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(g_Instantiations.size(), 1u);
    EXPECT_EQ(g_Instantiations[0].get_sender().index, 0) << "made by the server itself";
    EXPECT_EQ(CallsTo(kFirst).size(), 1u);
    EXPECT_EQ(CallsTo(kSecond).size(), 1u);
    // Taken from the root's view. The id must be an allocated one that the manager regards as its
    // own, since no message supplied ids for this object.
    const NetworkViewID id =
        static_cast<NetworkView*>(made->FindComponentOfExactClass(NetworkView::kClassID))->GetViewID();
    EXPECT_EQ(id.type, NetworkViewID::kAllocated);
    EXPECT_TRUE(m_Manager->IsViewIDMine(id));
    DestroyGameObject(*made);

    SetStringSetting(kMaxViewIDBatchesSetting, "2");
    SetStringSetting(kMaxBufferedRPCsSetting, "1");
    Peer().ClearSent();
    // The cap is 2 and a request needs no data, hence the empty stream. Three requests bring two
    // answers.
    for (int i = 0; i < 3; ++i)
    {
        EngineCall(kFirst, NetworkMessages::kRPCRequestViewIDBatch, VorlaNet::NetBitStream());
    }
    EXPECT_EQ(CallsTo(kFirst).size(), 2u) << "the third request is refused";
    AddScript(s_Receiver);
    // Fills the player's single place in the buffer; the same call again is then refused with a
    // report naming the setting.
    Call(kFirst, "Arrive", 6, &ArriveParameters);
    const std::string refused = Call(kFirst, "Arrive", 6, &ArriveParameters);
    EXPECT_NE(refused.find("VorlaNetwork.MaxBufferedRPCsPerPlayer"), std::string::npos) << refused;
    // Counts the entries of player 1 instead of taking the size, because the cap is per player and
    // the buffer may hold calls of other senders.
    EXPECT_EQ(std::count_if(m_Manager->GetRPCBuffer().begin(), m_Manager->GetRPCBuffer().end(),
                            [](const std::unique_ptr<BufferedRPC>& entry) { return entry->sender == 1; }),
              1);
}

// A client whose free ids fall short of the minimum asks the server for a batch and counts it until
// the batch comes; a batch from another peer, or one past the largest id, is refused.
TEST_F(NetworkInstantiateTest, AClientAsksForAnotherBatchWhenItsFreeIdsRunLow)
{
    const VorlaNet::PeerAddress server{0x0100007Fu, 25001, 0};
    // The fixture starts out as a server, so that role has to end before the manager can connect
    // as a client. From here on the test plays the server's part from the address above.
    m_Manager->Disconnect(0, true);
    ASSERT_EQ(m_Manager->Connect("127.0.0.1", server.port, EngineString()), 0);
    // A packet of a single byte, the kit's message for an accepted connection. It has to be
    // handled in its own frame before the player setup follows.
    Peer().Inject({VorlaNet::kMessageConnectionAccepted}, server);
    Frame();
    VorlaNet::NetBitStream setup;
    // The third batch's ids would pass the largest allocated id: it is refused, the others kept.
    NetworkMessages::WritePlayerSetup(setup, NetworkMessages::PlayerSetup{0, 1, 50, {2, 3, 20000000}});
    Peer().Inject(std::vector<uint8_t>(setup.Bytes().begin(), setup.Bytes().end()), server);
    EXPECT_NE(Frame().find("Failed receiving RPC batch index"), std::string::npos);
    ASSERT_EQ(m_Manager->GetPeerRole(), NetworkManager::kClient);
    EXPECT_EQ(m_Manager->GetViewIDAllocator().GetFreeIDCount(), 100);

    Peer().ClearSent();
    // The lowest free id goes first. Taking it leaves 99, which is short of the minimum, so a
    // request goes to the server at once.
    EXPECT_EQ(m_Manager->AllocateViewID(), NetworkViewID::Allocated(100));
    const auto requests = CallsTo(server);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_STREQ(requests[0].name, NetworkMessages::kRPCRequestViewIDBatch);
    EXPECT_EQ(m_Manager->GetViewIDAllocator().GetOutstandingRequests(), 1);
    // 98 ids are free now, still below the minimum, but the 50 already asked for are added in, 98
    // + 50 = 148, so no second request is sent.
    EXPECT_EQ(m_Manager->AllocateViewID(), NetworkViewID::Allocated(101));
    EXPECT_EQ(CallsTo(server).size(), 1u) << "a batch already on its way counts";

    const auto batch = [](uint32_t number)
    {
        VorlaNet::NetBitStream stream;
        NetworkMessages::WriteReceiveViewIDBatch(stream, number);
        return stream;
    };
    // The batch number is valid and the sender is not the server, so it is the sender that gets it
    // refused.
    EXPECT_NE(
        EngineCall(kThird, NetworkMessages::kRPCReceiveViewIDBatch, batch(7)).find("Failed receiving RPC batch index"),
        std::string::npos);
    // The division rounds down, so this is the batch in which the largest id itself falls. Its
    // start is still in range and its end is not, so the check has to cover the whole batch and
    // not just its first id.
    EXPECT_NE(
        EngineCall(server, NetworkMessages::kRPCReceiveViewIDBatch, batch(NetworkViewID::kLargestAllocatedID / 50))
            .find("Failed receiving RPC batch index"),
        std::string::npos);
    // Refused batches do not settle the request. If they did, the client would count on fewer ids
    // than are on their way.
    EXPECT_EQ(m_Manager->GetViewIDAllocator().GetOutstandingRequests(), 1);
    EngineCall(server, NetworkMessages::kRPCReceiveViewIDBatch, batch(7));
    EXPECT_EQ(m_Manager->GetViewIDAllocator().GetOutstandingRequests(), 0);
    // The 98 remaining ids plus the 50 of batch 7, which covers 350 to 399. The check below takes
    // 399, the last of them, to show that the whole range was added.
    EXPECT_EQ(m_Manager->GetViewIDAllocator().GetFreeIDCount(), 148);
    EXPECT_TRUE(m_Manager->IsViewIDMine(NetworkViewID::Allocated(399)));
}
