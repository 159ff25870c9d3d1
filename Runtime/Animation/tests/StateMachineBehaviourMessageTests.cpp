// State-machine behaviour messages into script behaviours derived from StateMachineBehaviour: the
// range of a key, layers, unknown ids, exceptions, skipped behaviours, a range past the index list
// and a behaviour that unbinds the animator.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Animation/StateMachineBehaviourMessages.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/AnimatorStateInfo.h"
#include "ScriptAPI/Engine/StateMachineBehaviour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace BehaviourMessageTesting
{
namespace
{
// Sends state messages through a sender held in memory and checks which script behaviours they
// reach and in what order. The classes are registered with the managed side under fixed method
// names; Add creates a behaviour of one of them, and Range ties a state and layer to a stretch of
// the index list, whose entries are places in the instance list. Send runs one message along that
// path, and the methods that run append a line to the list returned here. That list and the
// pointer behind Unbinding are static, so SetUp resets both before each test.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

class BehaviourSender;
BehaviourSender*& Unbinding();

class Recorder : public VorlaEngine::StateMachineBehaviour
{
public:
    // Add writes the tag into the script instance, and each logged line carries it, so a test can
    // tell instances of the same class apart.
    int32_t tag;

    void OnStateEnter(VorlaEngine::Animator*, const VorlaEngine::AnimatorStateInfo& info, int32_t layer)
    {
        // std::to_string writes a float with six decimals, so a time of 0.5 reads 0.500000 in the
        // expected lines.
        Calls().push_back("enter " + std::to_string(tag) + " layer " + std::to_string(layer) + " path " +
                          std::to_string(info.m_FullPath) + " time " + std::to_string(info.m_NormalizedTime));
    }

    // Defined further down, because its body needs the complete BehaviourSender.
    void OnStateExit(VorlaEngine::Animator*, const VorlaEngine::AnimatorStateInfo&, int32_t);

    void OnStateMachineEnter(VorlaEngine::Animator*, int32_t hash)
    {
        Calls().push_back("machine enter " + std::to_string(tag) + " hash " + std::to_string(hash));
    }
};

class Thrower : public VorlaEngine::StateMachineBehaviour
{
public:
    void OnStateEnter(VorlaEngine::Animator*, const VorlaEngine::AnimatorStateInfo&, int32_t)
    {
        // Logged before the exception is raised, so the list shows that the method ran even though
        // the message failed.
        Calls().push_back("thrower");
        Managed::RaiseInvalidOperation("the behaviour failed");
    }
};

// Has no state methods of its own.
class Silent : public VorlaEngine::StateMachineBehaviour
{
};

// The strings given to Method are the names of the messages, and Field makes the tag part of the
// managed object.
Managed::Class* const s_Recorder = Managed::ClassBuilder<Recorder>("Assembly-CSharp.dll", "Game", "StateRecorder")
                                       .Parent<VorlaEngine::StateMachineBehaviour>()
                                       .Field<&Recorder::tag>("tag")
                                       .Method<&Recorder::OnStateEnter>("OnStateEnter")
                                       .Method<&Recorder::OnStateExit>("OnStateExit")
                                       .Method<&Recorder::OnStateMachineEnter>("OnStateMachineEnter")
                                       .Register();

Managed::Class* const s_Thrower = Managed::ClassBuilder<Thrower>("Assembly-CSharp.dll", "Game", "StateThrower")
                                      .Parent<VorlaEngine::StateMachineBehaviour>()
                                      .Method<&Thrower::OnStateEnter>("OnStateEnter")
                                      .Register();

// Registered without a method, so a message that reaches such a behaviour finds nothing to call.
Managed::Class* const s_Silent = Managed::ClassBuilder<Silent>("Assembly-CSharp.dll", "Game", "StateSilent")
                                     .Parent<VorlaEngine::StateMachineBehaviour>()
                                     .Register();

class BehaviourSender final : public IStateMachineBehaviourSender
{
public:
    bool IsBound() const override { return bound; }

    const dynamic_array<InstanceID>& GetBehaviourInstances() const override { return instances; }

    const StateMachineBehaviourVectorDescription* GetBehaviourDescription() const override { return &description; }

    // There is no animator behind the sender; the behaviours here ignore that argument.
    Object* GetAnimatorObject() const override { return nullptr; }

    bool bound = true;
    // The order matters: the description's index list refers to behaviours by their place in this
    // list.
    dynamic_array<InstanceID> instances;
    StateMachineBehaviourVectorDescription description;
};

BehaviourSender*& Unbinding()
{
    static BehaviourSender* sender = nullptr;
    return sender;
}

// Its exit unbinds the sender under test.
void Recorder::OnStateExit(VorlaEngine::Animator*, const VorlaEngine::AnimatorStateInfo&, int32_t)
{
    Calls().push_back("exit " + std::to_string(tag));
    // Null except in the test that wants its sender unbound, so other exits are only logged.
    if (Unbinding() != nullptr)
    {
        Unbinding()->bound = false;
    }
}

class BehaviourMessages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Calls().clear();
        Unbinding() = nullptr;
    }

    void TearDown() override
    {
        Unbinding() = nullptr;
        for (InstanceID id : created)
        {
            // Looked up again by id, because a test may already have deleted the object, as the
            // one with the destroyed behaviour does.
            if (Object* object = FindLoadedObject(id))
            {
                DeleteObjectNow(object);
            }
        }
    }

    // A behaviour of the class; Recorders carry `tag`.
    InstanceID Add(Managed::Class* klass, int32_t tag = 0)
    {
        auto* behaviour =
            static_cast<MonoBehaviour*>(CreateObjectByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject));
        EXPECT_NE(behaviour, nullptr);
        // The script class has to be set before GetInstance is used for the tag below.
        behaviour->SetScriptFromClass(reinterpret_cast<ScriptingClassPtr>(klass));
        // Only a Recorder has a tag; the cast would write into the wrong object for any other
        // class.
        if (klass == s_Recorder)
        {
            static_cast<Recorder*>(static_cast<void*>(behaviour->GetInstance()))->tag = tag;
        }
        created.push_back(behaviour->GetInstanceID());
        sender.instances.push_back(behaviour->GetInstanceID());
        return behaviour->GetInstanceID();
    }

    // start and count refer to the index list and not to the instances.
    void Range(uint32_t state, int32_t layer, uint32_t start, uint32_t count)
    {
        sender.description.m_StateMachineBehaviourRanges.entries.push_back({StateKey{state, layer}, {start, count}});
    }

    // Gives back the result of SendStateMessage: true once at least one behaviour has run without
    // an exception, and false without a range, for an unknown message or when the only behaviour
    // throws.
    bool Send(uint32_t fullPath, int32_t layer, uint32_t message = kStateMessageEnter)
    {
        BehaviourMessageContext context;
        context.Init(sender);
        AnimatorStateInfo info;
        info.m_FullPath = int32_t(fullPath);
        info.m_NormalizedTime = 0.5f;
        return SendStateMessage(context, info, layer, message);
    }

    BehaviourSender sender;
    std::vector<InstanceID> created;
};

TEST_F(BehaviourMessages, KeysReachTheirOwnRangeOnly)
{
    Add(s_Recorder, 1);
    Add(s_Recorder, 2);
    Add(s_Recorder, 3);
    sender.description.m_StateMachineBehaviourIndices = {0, 1, 2};
    Range(7, 0, 0, 2);
    Range(7, 1, 2, 1);
    Range(9, 0, 1, 1);

    EXPECT_FALSE(Send(8, 0)) << "no range";
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(Send(7, 1));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"enter 3 layer 1 path 7 time 0.500000"}));
    Calls().clear();
    EXPECT_TRUE(Send(7, 0));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"enter 1 layer 0 path 7 time 0.500000",
                                                 "enter 2 layer 0 path 7 time 0.500000"}));
    // The state-machine messages use layer 0 whatever layer caused them.
    Calls().clear();
    BehaviourMessageContext context;
    context.Init(sender);
    // The call carries no layer. The key is state 9 on layer 0, whose range starts at index 1, the
    // behaviour with tag 2.
    context.m_SendStateMachineMessage(context, 9, kStateMachineMessageEnter);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"machine enter 2 hash 9"}));
}

TEST_F(BehaviourMessages, UnknownIdsExceptionsAndSkippedBehaviours)
{
    Add(s_Thrower);
    Add(s_Recorder, 1);
    const InstanceID disabled = Add(s_Recorder, 2);
    const InstanceID destroyed = Add(s_Recorder, 3);
    Add(s_Silent);
    // In order: the thrower, recorder 1, the disabled one, the destroyed one, the silent one, a
    // place past the instance list, and recorder 1 again.
    sender.description.m_StateMachineBehaviourIndices = {0, 1, 2, 3, 4, 99, 1};
    Range(5, 0, 0, 1);
    Range(6, 0, 0, 2);
    Range(7, 0, 1, 6);
    // Asks for 9 entries from place 5 of a list of 7. Places 5 and 6 are left, and 5 holds the 99,
    // so recorder 1 runs once.
    Range(8, 0, 5, 9);
    static_cast<MonoBehaviour*>(FindLoadedObject(disabled))->SetEnabled(false);
    // The object is gone, but its id stays in the sender's list, so the send has to cope with an
    // id that finds nothing.
    DeleteObjectNow(FindLoadedObject(destroyed));

    std::string reports = CaptureReports([&] { EXPECT_FALSE(Send(5, 0)) << "only a throwing behaviour"; });
    EXPECT_NE(reports.find("the behaviour failed"), std::string::npos) << reports;
    EXPECT_TRUE(Send(6, 0)) << "the next one ran cleanly";
    // The thrower appears twice, once from the send to state 5 and once from the send to state 6.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"thrower", "thrower", "enter 1 layer 0 path 6 time 0.500000"}));

    // Disabled, destroyed, without the method and past the instance list: skipped.
    Calls().clear();
    EXPECT_TRUE(Send(7, 0));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"enter 1 layer 0 path 7 time 0.500000",
                                                 "enter 1 layer 0 path 7 time 0.500000"}));
    // A range past the index list stops at its end.
    Calls().clear();
    EXPECT_TRUE(Send(8, 0));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"enter 1 layer 0 path 8 time 0.500000"}));

    Calls().clear();
    reports = CaptureReports([&] { EXPECT_FALSE(Send(6, 0, 3)); });
    // One report for each of the two behaviours in the range. The number is written in
    // hexadecimal, as the 0x30 below, reported as 30, shows.
    EXPECT_EQ(CountOccurrences(reports, "Unknow Message ID: 3"), 2u) << reports;
    EXPECT_TRUE(Calls().empty());
    reports = CaptureReports([&] { Send(6, 0, 0x30); });
    EXPECT_EQ(CountOccurrences(reports, "Unknow Message ID: 30"), 2u) << reports;
}

TEST_F(BehaviourMessages, ABehaviourThatUnbindsTheSenderStopsTheRange)
{
    Add(s_Recorder, 1);
    Add(s_Recorder, 2);
    sender.description.m_StateMachineBehaviourIndices = {0, 1};
    Range(4, 0, 0, 2);
    Unbinding() = &sender;
    // True although the range was cut short, because the first behaviour had already taken the
    // message.
    EXPECT_TRUE(Send(4, 0, kStateMessageExit));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"exit 1"}));
}
} // namespace
} // namespace BehaviourMessageTesting
