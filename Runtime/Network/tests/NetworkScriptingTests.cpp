// A script observed by a network view packs and reads its own state through the script BitStream:
// what a writer packs a reader gets back, the message info, thresholds, and a stream kept past its
// call.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Network/Kit/NetBitStream.h"
#include "Runtime/Network/NetworkScripting.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/BitStream.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

VORLA_TEST_SETUP(TestSetup::FileSystem, TestSetup::ScriptingRuntime, TestSetup::StartupCallbacks,
                 TestSetup::EngineClasses, TestSetup::ManagerTable, TestSetup::ScriptingManager);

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
    VorlaEngine::NetworkViewID target;
    // A threshold for the float, vector and rotation; 0 packs with the stream's defaults.
    float maxDelta = 0.0f;

    bool sawReading = false;
    bool sawWriting = false;
    VorlaEngine::NetworkMessageInfo sawInfo;
    BitStream* keptStream = nullptr;

    void OnSerializeNetworkView(BitStream* stream, VorlaEngine::NetworkMessageInfo info)
    {
        sawReading = stream->get_isReading();
        sawWriting = stream->get_isWriting();
        sawInfo = info;
        keptStream = stream;
        stream->Serialize(flag);
        stream->Serialize(small);
        stream->Serialize(count);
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
        stream->Serialize(value);
        if (fail)
        {
            Managed::RaiseInvalidOperation("script failure");
        }
    }
};

class SilentScript : public VorlaEngine::MonoBehaviour
{
};

Managed::Class* const s_StateScript = Managed::ClassBuilder<StateScript>("Assembly-CSharp.dll", "Game", "StateScript")
                                          .Parent<VorlaEngine::MonoBehaviour>()
                                          .Method<&StateScript::OnSerializeNetworkView>("OnSerializeNetworkView")
                                          .Register();

Managed::Class* const s_CounterScript =
    Managed::ClassBuilder<CounterScript>("Assembly-CSharp.dll", "Game", "CounterScript")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Method<&CounterScript::OnSerializeNetworkView>("OnSerializeNetworkView")
        .Register();

Managed::Class* const s_SilentScript =
    Managed::ClassBuilder<SilentScript>("Assembly-CSharp.dll", "Game", "SilentScript")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Register();

class NetworkScriptingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gameObject = &CreateGameObjectWithComponents("networked", "Transform", "NetworkView", nullptr);
        view = static_cast<NetworkView*>(gameObject->FindComponentOfExactClass(NetworkView::kClassID));
        ASSERT_NE(view, nullptr);
    }

    void TearDown() override { DestroyGameObject(*gameObject); }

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
    std::tie(writerBehaviour, writer) = AddScript<StateScript>(s_StateScript);
    ::MonoBehaviour* readerBehaviour = nullptr;
    StateScript* reader = nullptr;
    std::tie(readerBehaviour, reader) = AddScript<StateScript>(s_StateScript);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);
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
        std::vector<uint8_t> written;
        NetworkMessageInfo writing;
        writing.viewID = NetworkViewID::Allocated(17);
        {
            StatePacker packer = delta ? StatePacker(stream, &written, nullptr, 0, false) : StatePacker(stream, false);
            EXPECT_TRUE(Serialize(*writerBehaviour, packer, writing));
            EXPECT_TRUE(packer.HasChanged());
        }
        EXPECT_TRUE(writer->sawWriting);
        EXPECT_FALSE(writer->sawReading);
        EXPECT_EQ(writer->sawInfo.get_timestamp(), -1.0);
        EXPECT_EQ(writer->sawInfo.get_sender().index, -1);
        EXPECT_EQ(writer->sawInfo.m_ViewID, (VorlaEngine::NetworkViewID{0, 17, 0}));

        *reader = StateScript();
        VorlaNet::NetBitStream incoming(stream.GetData(), (stream.GetNumberOfBitsUsed() + 7) / 8);
        std::vector<uint8_t> received;
        NetworkMessageInfo reading;
        reading.timeStamp = 12.25;
        reading.sender = 2;
        reading.viewID = NetworkViewID::Allocated(17);
        {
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
        EXPECT_EQ(reader->speed, 2.5f);
        EXPECT_EQ(reader->position, Vector3(1.0f, -2.0f, 3.5f));
        EXPECT_EQ(reader->rotation.y, 0.6f);
        EXPECT_EQ(reader->rotation.w, 0.8f);
        EXPECT_EQ(reader->owner.index, 3);
        EXPECT_EQ(reader->target, (VorlaEngine::NetworkViewID{0, 17, 0}));
        if (delta)
        {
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

    struct Case
    {
        float maxDelta;
        float speedChange;
        bool changed;
    };

    for (const Case& c :
         {Case{0.0f, 0.000001f, false}, Case{0.0f, 0.001f, true}, Case{0.01f, 0.001f, false}, Case{0.01f, 0.5f, true}})
    {
        SCOPED_TRACE(testing::Message() << "threshold " << c.maxDelta << ", change " << c.speedChange);
        script->maxDelta = c.maxDelta;
        script->speed = 1.0f;
        VorlaNet::NetBitStream first;
        std::vector<uint8_t> base;
        {
            StatePacker packer(first, &base, nullptr, 0, false);
            Serialize(*behaviour, packer);
        }
        script->speed += c.speedChange;
        VorlaNet::NetBitStream second;
        std::vector<uint8_t> next;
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

    VorlaNet::NetBitStream stream;
    {
        StatePacker packer(stream, false);
        EXPECT_TRUE(Serialize(*stateBehaviour, packer));
    }
    const uint32_t bits = stream.GetNumberOfBitsUsed();
    ASSERT_NE(state->keptStream, nullptr);
    int32_t value = 5;
    const std::string reports = CaptureReports(
        [&]
        {
            state->keptStream->Serialize(value);
            EXPECT_FALSE(state->keptStream->get_isWriting());
            EXPECT_FALSE(state->keptStream->get_isReading());
        });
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
            StatePacker packer(thrown, false);
            EXPECT_TRUE(Serialize(*counterBehaviour, packer)) << "the one-parameter form is called too";
        });
    EXPECT_NE(thrownReports.find("script failure"), std::string::npos) << thrownReports;
    EXPECT_EQ(thrown.GetNumberOfBitsUsed(), 32u);

    VorlaNet::NetBitStream none;
    StatePacker packer(none, false);
    EXPECT_FALSE(Serialize(*silentBehaviour, packer));
    EXPECT_EQ(none.GetNumberOfBitsUsed(), 0u);
}
