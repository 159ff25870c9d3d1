// The state-machine step over constants from the controller builder: the records it starts from,
// exit times, conditions, interruptions, selectors, play requests, triggers, motion sets and the
// completion of a transition, frame by frame, with a sender that records the selector messages.
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/StateMachineBehaviourSender.h"
#include "Runtime/Animation/kinovo/StateMachine.h"
#include "Runtime/Animation/kinovo/StateMachineTables.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "Runtime/Animation/tests/ControllerConstantTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

namespace ControllerTest
{
namespace
{
using namespace kinovo;
using kinovo::memory::ChainedAllocator;

// Steps small state machines frame by frame and checks the memory, output and messages they leave.
// Machine builds a constant from a description, creates the records over it and points the step's
// input at its own members. A test sets parameters or a play request, calls Step and reads the
// records. Selector messages go through RecordMessage into this sender, which can turn unbound in
// the middle of a step. The later tests run machines side by side, one stepping from filled tables
// and one through the records alone, and compare the bits gathered by StepRecord.
class RecordingSender final : public IStateMachineBehaviourSender
{
public:
    bool IsBound() const override { return bound; }

    const dynamic_array<InstanceID>& GetBehaviourInstances() const override { return instances; }

    const StateMachineBehaviourVectorDescription* GetBehaviourDescription() const override { return nullptr; }

    Object* GetAnimatorObject() const override { return nullptr; }

    struct Message
    {
        uint32_t pathHash;
        uint32_t id;
    };

    bool bound = true;
    // Set by a test to have the first message unbind the sender, as a behaviour could from inside
    // its method.
    bool unbindOnMessage = false;
    dynamic_array<InstanceID> instances;
    std::vector<Message> messages;
};

// Takes the place of the context's send function, so a selector message is noted and no script
// runs. The cast holds because Machine puts its own RecordingSender into the context.
void RecordMessage(BehaviourMessageContext& context, uint32_t pathHash, uint32_t id)
{
    RecordingSender& sender = static_cast<RecordingSender&>(*context.m_Sender);
    sender.messages.push_back({pathHash, id});
    if (sender.unbindOnMessage)
    {
        sender.bound = false;
    }
}

// Machine 0 of a built description with its records, parameters and a clip of `clipLength`
// seconds per clip.
class Machine
{
public:
    // The input, context and workspace point at this object's own members and vector storage, so a
    // Machine must not be copied or moved, and a vector that is reassigned has to be handed over
    // again, as the test of the motion sets does with its weights.
    explicit Machine(const Description& description, float clipLength = 1.0f)
        : builder(description)
    {
        constant = builder.Build(allocator);
        // EXPECT and not ASSERT, because the gtest ASSERT macros return from the function and
        // cannot stand in a constructor.
        EXPECT_NE(constant, nullptr) << builder.GetError();
        machine = constant->m_StateMachineArray[0].Get();
        // The clip count sizes the leaf sets: a controller with two clips gives each of them a
        // capacity of 2.
        const uint32_t clipCount = builder.GetClipCount();
        memory = CreateStateMachineMemory(*machine, allocator);
        output = CreateStateMachineOutput(*machine, clipCount, allocator);
        workspace = CreateStateMachineWorkspace(*machine, clipCount, allocator);
        values = CreateValueArray(*constant->m_Values, allocator);
        // One flag per parameter, found through Slot. It stays zero until a transition that fires
        // uses the trigger.
        triggers.assign(constant->m_Values->GetCount(), 0);
        workspace->m_Values = constant->m_Values.Get();
        workspace->m_TriggerFlags = triggers.data();
        weights.assign(machine->m_MotionSetCount, 1.0f);
        for (uint32_t i = 0; i < clipCount; ++i)
        {
            ClipMuscleConstant* clip = CreateClipMuscleConstant(allocator);
            // Each clip lasts clipLength seconds, so with the default of 1 a state of speed 1
            // moves its normalized time on by exactly the frame time.
            clip->m_StopTime = clipLength;
            clips.push_back(clip);
        }
        context.m_Sender = &sender;
        context.m_SendStateMachineMessage = &RecordMessage;
        input.m_Values = values;
        input.m_MotionSetWeights = weights.data();
        // The pointer stays the same and Play overwrites what it points at; m_ActiveGotoState in
        // the memory says whether the request counts.
        input.m_PlayRequest = &request;
        input.m_BehaviourContext = &context;
    }

    void Step(float dt)
    {
        input.m_DeltaTime = dt;
        // The clip table is passed as a base address, the distance between entries and their
        // number. The entries are pointers, hence the size of a pointer as the distance.
        StateMachineStep(*machine, input, *output, *memory, *workspace,
                         BlendTreeClipTable{clips.data(), sizeof(const ClipMuscleConstant*), uint32_t(clips.size())});
        // The start flag lasts for one step, so a test that sets it sees the enter mask once and
        // the update mask in the step after.
        input.m_Started = 0;
    }

    // Gives the machine a workspace over tables that are created but never filled, so that every
    // step takes the general path through the records.
    void UseUnfilledTables(uint32_t clipCount)
    {
        unfilledTables = CreateStateMachineTables(*machine, allocator);
        // A failed ASSERT leaves only this function, so the callers look at HasFatalFailure before
        // they step the machine.
        ASSERT_NE(unfilledTables, nullptr);
        // The constructor's workspace goes, and with it the pointers to the values constant and
        // the trigger flags, which the new one has to be given again.
        DestroyStateMachineWorkspace(workspace, allocator);
        workspace = CreateStateMachineWorkspace(*machine, clipCount, allocator, unfilledTables);
        ASSERT_NE(workspace, nullptr);
        workspace->m_Values = constant->m_Values.Get();
        workspace->m_TriggerFlags = triggers.data();
    }

    uint32_t Index(const char* name) const
    {
        // Found by the hash of the bare name, such as A, while m_FullPathID in the output holds
        // the hash of the whole path, such as M.A.
        return uint32_t(FindStateIndex(*machine, ControllerConstantBuilder::HashName(name)));
    }

    // Goes from the parameter's id to its entry and returns that entry's m_Index, the place inside
    // the array of its own type. With parameters I, F, B and T in this order the slots are 0, 0, 0
    // and 1, since booleans and triggers share m_BoolValues.
    uint32_t Slot(const char* parameter) const
    {
        const int32_t at = FindValueIndex(constant->m_Values.Get(), ControllerConstantBuilder::HashName(parameter));
        EXPECT_GE(at, 0) << parameter;
        return constant->m_Values->m_ValueArray[uint32_t(at)].m_Index;
    }

    void SetBool(const char* parameter, bool value) { values->m_BoolValues[Slot(parameter)] = value; }

    void SetFloat(const char* parameter, float value) { values->m_FloatValues[Slot(parameter)] = value; }

    // Writes the request and raises its flag; the next step needs both. The flag stays up until a
    // step can carry the request out, so a state that does not exist is tried again in the next
    // step.
    void Play(const char* state, float normalizedTime = 0.0f, float duration = 0.0f)
    {
        request = PlayRequest{ControllerConstantBuilder::HashName(state), normalizedTime, duration, 0.0f, 0.0f};
        memory->m_ActiveGotoState = 1;
    }

    // Declared first and so destroyed last, after the members that point into its memory.
    ChainedAllocator allocator{4096};
    ControllerConstantBuilder builder;
    ControllerConstant* constant = nullptr;
    const StateMachineConstant* machine = nullptr;
    StateMachineMemory* memory = nullptr;
    StateMachineOutput* output = nullptr;
    StateMachineWorkspace* workspace = nullptr;
    StateMachineTables* unfilledTables = nullptr; // UseUnfilledTables's, destroyed by the test
    ValueArray* values = nullptr;
    std::vector<uint8_t> triggers;
    std::vector<float> weights;
    std::vector<const ClipMuscleConstant*> clips;
    RecordingSender sender;
    BehaviourMessageContext context;
    PlayRequest request;
    StateMachineInput input;
};

// One motion that plays one clip. The tests number clips from 1, while the leaf sets show places
// counted from 0.
Description::State NamedState(const char* name, uint32_t clip, std::vector<Description::Transition> transitions = {})
{
    Description::State state;
    state.name = name;
    state.motions = {Motion::Clip(clip)};
    state.transitions = std::move(transitions);
    return state;
}

Description OneMachine(std::vector<Description::State> states, std::vector<Description::Parameter> parameters = {})
{
    Description d;
    d.parameters = std::move(parameters);
    d.layers.resize(1);
    Description::StateMachine machine;
    // The name is the first part of the states' full paths, so state A has the path M.A.
    machine.name = "M";
    machine.states = std::move(states);
    d.stateMachines = {machine};
    return d;
}

Description::Parameter Param(const char* name, uint32_t type)
{
    return Description::Parameter{name, type};
}

// Has no conditions unless a test adds them, so reaching the exit time is enough for it to pass.
Description::Transition Timed(const char* to, float exitTime, float duration = 0.0f)
{
    Description::Transition t = To(Destination::State(to));
    t.hasExitTime = true;
    t.exitTime = exitTime;
    t.duration = duration;
    return t;
}

TEST(StateMachineStep, FreshRecordsAndTheFirstFrame)
{
    Description d = OneMachine({NamedState("A", 1), NamedState("B", 2)});
    // A default other than the first state shows that the memory starts from the description and
    // not simply from index 0.
    d.stateMachines[0].defaultState = "B";
    Machine m(d);
    EXPECT_EQ(m.memory->m_CurrentStateIndex, 1u);
    EXPECT_EQ(m.memory->m_CurrentStatePreviousTime, 0.0f);
    EXPECT_EQ(m.memory->m_TransitionIndex, -1);
    EXPECT_EQ(m.memory->m_TransitionSourceStateIndex, -1);
    EXPECT_EQ(m.memory->m_TransitionType, 1u);
    EXPECT_EQ(m.memory->m_InTransition, 0);
    EXPECT_EQ(m.output->m_CurrentState.m_MessageMask, kStateMaskUndecided);
    EXPECT_EQ(m.output->m_NextState.m_WriteDefaultValues, 1);
    EXPECT_EQ(m.output->m_CurrentState.m_LeafSets[0].m_Capacity, 2u);

    m.input.m_Started = 1;
    m.Step(0.25f);
    EXPECT_EQ(m.output->m_CurrentState.m_MessageMask, kStateMaskEnter);
    EXPECT_FLOAT_EQ(m.output->m_CurrentState.m_NormalizedTime, 0.25f);
    ASSERT_EQ(m.output->m_CurrentState.m_LeafSets[0].m_Count, 1u);
    EXPECT_EQ(m.output->m_CurrentState.m_LeafSets[0].m_ClipIndices[0], 1) << "B's clip follows A's";
    EXPECT_EQ(m.memory->m_MotionSetAutoWeightArray[0], 1.0f);
    m.Step(0.25f);
    EXPECT_EQ(m.output->m_CurrentState.m_MessageMask, kStateMaskUpdate);
    EXPECT_FLOAT_EQ(m.output->m_CurrentState.m_PreviousNormalizedTime, 0.25f);

    // A machine without motion sets gets no arrays, and the step changes nothing.
    Description none = OneMachine({NamedState("A", 1)});
    none.stateMachines[0].motionSetCount = 0;
    none.stateMachines[0].states[0].motions.clear();
    Machine empty(none);
    EXPECT_EQ(empty.memory->m_MotionSetAutoWeightArray, nullptr);
    EXPECT_EQ(empty.output->m_CurrentState.m_LeafSets, nullptr);
    EXPECT_EQ(empty.workspace->m_BlendTreeSet.m_Inputs, nullptr);
    empty.Step(0.5f);
    // Half a second was asked for and the time is still 0, and the message mask below is still the
    // one the record was created with.
    EXPECT_EQ(empty.memory->m_CurrentStatePreviousTime, 0.0f);
    EXPECT_EQ(empty.output->m_CurrentState.m_MessageMask, kStateMaskUndecided);
}

TEST(StateMachineStep, ExitTimes)
{
    struct Case
    {
        const char* what;
        float exitTime;
        bool hasExitTime;
        float previous;
        float current;
        bool passes;
        float overshoot;
    };

    // Below 1 an exit time comes round in each loop: from 1.7 to 2.1 the time within the loop runs
    // from 0.7 to 1.1, passes 0.75 and overshoots it by 0.35, and an exit time of 0.05 is met at
    // 1.05 on the same scale. An exit time of 2.5 is a single moment: it lies between 2.4 and 2.7,
    // but neither between 1.4 and 1.7 nor between 3.4 and 3.7.
    const Case cases[] = {
        {"looped: the second alternative", 0.75f, true, 1.7f, 2.1f, true, 0.35f},
        {"looped, exit time in the new loop", 0.05f, true, 1.7f, 2.1f, true, 0.05f},
        {"within one loop", 0.5f, true, 0.4f, 0.6f, true, 0.1f},
        {"not reached", 0.5f, true, 0.1f, 0.4f, false, 0.0f},
        {"past one: crossed", 2.5f, true, 2.4f, 2.7f, true, 0.2f},
        {"past one: a later loop does not cross", 2.5f, true, 3.4f, 3.7f, false, 0.0f},
        {"past one: an earlier loop does not cross", 2.5f, true, 1.4f, 1.7f, false, 0.0f},
        {"neither exit time nor conditions", 0.5f, false, 0.4f, 0.6f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TransitionConstant transition;
        transition.m_HasExitTime = c.hasExitTime;
        transition.m_ExitTime = c.exitTime;
        TransitionResult result;
        // Null takes the place of the values and their constant, since the transition has no
        // condition that would read them.
        EvaluateTransition(transition, TransitionTimeInfo{nullptr, c.current, c.previous}, result, nullptr);
        EXPECT_EQ(result.m_Passed, c.passes);
        EXPECT_NEAR(result.m_Overshoot, c.overshoot, 1e-5f);
    }

    // Exit time 2.5 over frames of 0.3: it fires once, in the frame that crosses 2.5.
    Machine m(OneMachine({NamedState("A", 1, {Timed("B", 2.5f, 10.0f)}), NamedState("B", 2)}));
    int fired = 0;
    for (int frame = 0; frame < 12; ++frame)
    {
        // Eight frames reach 2.4 and the ninth crosses 2.5 and ends at 2.7. The duration of 10
        // keeps the transition running to the last frame, and only the change from standing to
        // running is counted.
        const bool before = m.memory->m_InTransition != 0;
        m.Step(0.3f);
        if (!before && m.memory->m_InTransition != 0)
        {
            ++fired;
            EXPECT_NEAR(m.output->m_CurrentState.m_NormalizedTime, 2.7f, 1e-5f);
        }
    }
    EXPECT_EQ(fired, 1);
}

TEST(StateMachineStep, StandingStateAndItsOvershoot)
{
    Description d = OneMachine({NamedState("A", 1, {Timed("B", 0.5f, 1.0f)}), NamedState("B", 2)});
    // Speed 0 makes the state's duration infinite and holds its time at 0, so the exit time of 0.5
    // is not reached however many frames pass.
    d.stateMachines[0].states[0].speed = 0.0f;
    Machine m(d);
    for (int frame = 0; frame < 5; ++frame)
    {
        m.Step(0.4f);
    }
    EXPECT_EQ(m.output->m_CurrentState.m_NormalizedTime, 0.0f) << "speed 0 stands still";
    EXPECT_TRUE(std::isinf(m.memory->m_CurrentStateDuration));
    EXPECT_EQ(m.memory->m_InTransition, 0);
    // A crossing while the state's duration is infinite starts the next state at 0 seconds.
    TransitionResult result;
    const OffsetPtr<TransitionConstant>* list = m.machine->m_StateConstantArray[0]->m_TransitionConstantArray.begin();
    // Called directly with made-up times from 0.4 to 0.6, because no step of this state could
    // cross 0.5. The overshoot of 0.1 times an infinite duration would be an infinite number of
    // seconds, so the request's time offset has to come out as 0.
    ASSERT_TRUE(EvaluateTransitionList(list, 1, TransitionTimeInfo{m.values, 0.6f, 0.4f}, result, m.workspace->m_Values,
                                       *m.machine, m.input, *m.output, *m.memory, *m.workspace, 0));
    EXPECT_NEAR(result.m_Overshoot, 0.1f, 1e-6f);
    EXPECT_EQ(m.request.m_TimeOffset, 0.0f);
    // A transition that passes is handed on as a play request, under the same flag that Play
    // raises.
    EXPECT_EQ(m.memory->m_ActiveGotoState, 1);
}

TEST(StateMachineStep, Conditions)
{
    ChainedAllocator allocator(4096);
    Description d = OneMachine({NamedState("A", 1)}, {Param("I", kValueTypeInt), Param("F", kValueTypeFloat),
                                                      Param("B", kValueTypeBool), Param("T", kValueTypeTrigger)});
    ControllerConstantBuilder builder(d);
    ControllerConstant* constant = BuildConstant(builder, allocator);
    ASSERT_NE(constant, nullptr);
    ValueArray* values = CreateValueArray(*constant->m_Values, allocator);
    values->m_IntValues[0] = 2;
    values->m_FloatValues[0] = 0.5f;
    // Boolean slot 0 is B and slot 1 is the trigger T.
    values->m_BoolValues[0] = true;
    values->m_BoolValues[1] = false;

    struct Case
    {
        uint32_t mode;
        const char* parameter;
        float threshold;
        bool holds;
    };

    // A whole number is compared with the float threshold as it is: 2 is not equal to 2.5 but is
    // greater than 1.5. Equals does not hold for a float parameter, not even 0.5 against 0.5, and
    // Greater does not hold for a boolean. Modes 0, 5 and 8 and a parameter that is not there give
    // false.
    const Case cases[] = {
        {kConditionModeIf, "I", 0, false},
        {kConditionModeEquals, "I", 2.0f, true},
        {kConditionModeEquals, "I", 2.5f, false},
        {kConditionModeNotEqual, "I", 2.5f, true},
        {kConditionModeGreater, "I", 1.5f, true},
        {kConditionModeLess, "I", 1.5f, false},
        {kConditionModeGreater, "F", 0.25f, true},
        {kConditionModeLess, "F", 0.25f, false},
        {kConditionModeEquals, "F", 0.5f, false},
        {kConditionModeIf, "B", 0, true},
        {kConditionModeIfNot, "B", 0, false},
        {kConditionModeIf, "T", 0, false},
        {kConditionModeIfNot, "T", 0, true},
        {kConditionModeGreater, "B", 0, false},
        {5, "I", 2.0f, false},
        {0, "B", 0, false},
        {8, "I", 2.0f, false},
        {kConditionModeIf, "Missing", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.parameter);
        ConditionConstant condition{c.mode, ControllerConstantBuilder::HashName(c.parameter), c.threshold, 0.0f};
        EXPECT_EQ(EvaluateCondition(condition, constant->m_Values.Get(), values), c.holds);

        // The step reads its conditions resolved once; they must hold as the looked-up ones do. The
        // builder refuses a condition on a parameter it does not know.
        if (std::string_view(c.parameter) == "Missing")
        {
            continue;
        }
        Machine m(
            OneMachine({NamedState("A", 1, {To(Destination::State("B"), {When(c.mode, c.parameter, c.threshold)})}),
                        NamedState("B", 2)},
                       d.parameters));
        m.values->m_IntValues[0] = 2;
        m.SetFloat("F", 0.5f);
        m.SetBool("B", true);
        m.SetBool("T", false);
        // A transition that fires here also completes in this step, so the current state alone
        // shows whether the condition held.
        m.Step(0.1f);
        EXPECT_EQ(m.memory->m_CurrentStateIndex, c.holds ? m.Index("B") : m.Index("A"));
    }
}

// A workspace handed another values constant reads the parameters where that one keeps them.
TEST(StateMachineStep, ConditionsFollowTheValuesConstant)
{
    Description d =
        OneMachine({NamedState("A", 1, {To(Destination::State("B"), {When(kConditionModeGreater, "F", 0.5f)})}),
                    NamedState("B", 2)},
                   {Param("F", kValueTypeFloat), Param("G", kValueTypeFloat)});
    Machine m(d);
    m.SetFloat("F", 0.0f);
    // G is above the threshold from the start but has no say until the slots are swapped.
    m.SetFloat("G", 1.0f);
    m.Step(0.1f);
    ASSERT_EQ(m.memory->m_CurrentStateIndex, m.Index("A"));

    // The same ids with their slots swapped: F now reads G's 1.
    ValueArrayConstant* swapped = CreateValueArrayConstant(kValueTypeFloat, 2, m.allocator);
    const ValueArrayConstant& original = *m.constant->m_Values;
    for (uint32_t i = 0; i < 2; ++i)
    {
        swapped->m_ValueArray[i] = original.m_ValueArray[i];
        // 1 - 0 is 1 and 1 - 1 is 0, so the two parameters trade places in the float array.
        swapped->m_ValueArray[i].m_Index = 1 - original.m_ValueArray[i].m_Index;
    }
    // Only this pointer changes between two steps of the same workspace. Slots kept from the first
    // step would still read F as 0 and leave the machine in A.
    m.workspace->m_Values = swapped;
    m.Step(0.1f);
    EXPECT_EQ(m.memory->m_CurrentStateIndex, m.Index("B"));
}

TEST(StateMachineStep, SelfTransitionsAndInterruptionSources)
{
    const std::vector<Description::Parameter> parameters = {Param("Go", kValueTypeBool), Param("Self", kValueTypeBool),
                                                            Param("Any", kValueTypeBool)};
    Description::Transition toB = To(Destination::State("B"), {When(kConditionModeIf, "Go")});
    // Far longer than the few steps of 0.1, so the transition is still running when the test tries
    // to interrupt it.
    toB.duration = 10.0f;
    toB.interruptionSource = kInterruptionSourceSource;
    // Without the order, transitions listed after the running one may interrupt it as well. The
    // self transition needs this, as it stands second, behind toB.
    toB.orderedInterruption = false;
    Description::Transition self = To(Destination::State("A"), {When(kConditionModeIf, "Self")});
    self.duration = 10.0f;
    Description d = OneMachine({NamedState("A", 1, {toB, self}), NamedState("B", 2), NamedState("C", 3)}, parameters);
    d.stateMachines[0].anyStateTransitions = {To(Destination::State("C"), {When(kConditionModeIf, "Any")})};
    d.stateMachines[0].anyStateTransitions[0].duration = 10.0f;

    {
        Machine m(d);
        m.SetBool("Self", true);
        m.Step(0.1f);
        EXPECT_EQ(m.memory->m_InTransition, 0) << "to itself while no transition runs: ignored";
        m.SetBool("Self", false);
        m.SetBool("Go", true);
        m.Step(0.1f);
        ASSERT_EQ(m.memory->m_InTransition, 1);
        EXPECT_EQ(m.memory->m_NextStateIndex, m.Index("B"));
        // Lowered so that only the self transition can pass, which leaves one possible cause for a
        // new next state.
        m.SetBool("Go", false);
        m.SetBool("Self", true);
        m.Step(0.1f);
        EXPECT_EQ(m.memory->m_NextStateIndex, m.Index("A")) << "while one runs it may fire";
        EXPECT_EQ(m.output->m_Interrupted, 1);
        EXPECT_EQ(m.memory->m_InInterruptedTransition, 1);
    }
    {
        // Source 0: once running, nothing interrupts, not even the any-state list.
        d.stateMachines[0].states[0].transitions[0].interruptionSource = kInterruptionSourceNone;
        Machine m(d);
        m.SetBool("Go", true);
        m.Step(0.1f);
        m.SetBool("Go", false);
        // This would lead to C, so a next state that is still B shows that the any-state list had
        // no effect.
        m.SetBool("Any", true);
        m.Step(0.1f);
        EXPECT_EQ(m.memory->m_NextStateIndex, m.Index("B"));
        EXPECT_EQ(m.output->m_Interrupted, 0);
    }
}

TEST(StateMachineStep, OrderedInterruptionTriesOnlyTransitionsAhead)
{
    const std::vector<Description::Parameter> parameters = {Param("P0", kValueTypeBool), Param("P1", kValueTypeBool),
                                                            Param("P2", kValueTypeBool), Param("P3", kValueTypeBool),
                                                            Param("PA", kValueTypeBool)};
    std::vector<Description::Transition> fromA;
    for (const char* to : {"B", "C", "D", "E"})
    {
        // The size of the list before the push numbers the parameter: B gets P0, C gets P1, D gets
        // P2 and E gets P3.
        const std::string parameter = std::string("P") + char('0' + fromA.size());
        Description::Transition t = To(Destination::State(to), {When(kConditionModeIf, parameter.c_str())});
        t.duration = 10.0f;
        t.interruptionSource = kInterruptionSourceSource;
        fromA.push_back(t);
    }
    Description d = OneMachine({NamedState("A", 1, fromA), NamedState("B", 2), NamedState("C", 3), NamedState("D", 4),
                                NamedState("E", 5), NamedState("F", 6)},
                               parameters);
    d.stateMachines[0].anyStateTransitions = {To(Destination::State("F"), {When(kConditionModeIf, "PA")})};

    struct Case
    {
        const char* parameter;
        const char* next;
    };

    // The running transition is the one to D, at index 2. P3 belongs to index 3, behind it, and is
    // not tried; P1 and P0 are ahead of it and take over. The any-state transition on PA is not
    // held back by the order.
    const Case cases[] = {{"P3", "D"}, {"P2", "D"}, {"P1", "C"}, {"P0", "B"}, {"PA", "F"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.parameter);
        Machine m(d);
        m.SetBool("P2", true);
        m.Step(0.1f);
        ASSERT_EQ(m.memory->m_NextStateIndex, m.Index("D"));
        ASSERT_EQ(m.memory->m_TransitionIndex, 2);
        // Lowered before the case's own parameter goes up, so the condition that started the
        // transition no longer holds by itself; the case P2 raises it again.
        m.SetBool("P2", false);
        m.SetBool(c.parameter, true);
        m.Step(0.1f);
        EXPECT_EQ(m.memory->m_NextStateIndex, m.Index(c.next));
    }

    // Sources 3 and 4: the source's list first, or the destination's.
    for (int32_t source : {kInterruptionSourceSourceThenDestination, kInterruptionSourceDestinationThenSource})
    {
        SCOPED_TRACE(source);
        Description::Transition toB = To(Destination::State("B"), {When(kConditionModeIf, "P0")});
        toB.duration = 10.0f;
        toB.interruptionSource = source;
        toB.orderedInterruption = false;
        Description::Transition toC = To(Destination::State("C"), {When(kConditionModeIf, "P1")});
        toC.duration = 10.0f;
        // toC and toD wait for the same parameter, one in the list of the source A and one in that
        // of the destination B, so the next state tells which list was searched first.
        Description::Transition toD = To(Destination::State("D"), {When(kConditionModeIf, "P1")});
        toD.duration = 10.0f;
        Description two = OneMachine(
            {NamedState("A", 1, {toB, toC}), NamedState("B", 2, {toD}), NamedState("C", 3), NamedState("D", 4)},
            parameters);
        Machine m(two);
        m.SetBool("P0", true);
        m.Step(0.1f);
        m.SetBool("P0", false);
        m.SetBool("P1", true);
        m.Step(0.1f);
        EXPECT_EQ(m.memory->m_NextStateIndex, m.Index(source == kInterruptionSourceSourceThenDestination ? "C" : "D"));
        // The source index names the state whose list held the transition that fired: A for toC
        // and B for toD.
        EXPECT_EQ(m.memory->m_TransitionSourceStateIndex,
                  int32_t(m.Index(source == kInterruptionSourceSourceThenDestination ? "A" : "B")));
    }
}

TEST(StateMachineStep, SelectorsResolveDestinations)
{
    const std::vector<Description::Parameter> parameters = {Param("Go", kValueTypeTrigger),
                                                            Param("In", kValueTypeBool)};
    Description d = OneMachine({NamedState("A", 1, {To(Destination::Selector(0), {When(kConditionModeIf, "Go")})}),
                                NamedState("B", 2), NamedState("C", 3)},
                               parameters);
    Description::Selector entry;
    entry.fullPath = "M.Sub";
    entry.transitions = {{Destination::State("C"), {When(kConditionModeIf, "In")}}};
    Description::Selector exit;
    exit.fullPath = "M.Sub";
    exit.isEntry = false;
    // This is selector 1 and leads back to the entry, selector 0, without a condition. Nothing
    // goes through it until the entry's list is rewritten in the third block.
    exit.transitions = {{Destination::Selector(0), {}}};
    d.stateMachines[0].selectors = {entry, exit};

    {
        Machine m(d);
        m.SetBool("Go", true);
        m.SetBool("In", true);
        m.Step(0.1f);
        EXPECT_EQ(m.memory->m_NextStateIndex, m.Index("C"));
        EXPECT_EQ(m.memory->m_TransitionType, 3u) << "a transition through an entry";
        ASSERT_EQ(m.sender.messages.size(), 1u);
        EXPECT_EQ(m.sender.messages[0].id, uint32_t(kStateMachineMessageEnter));
        EXPECT_EQ(m.sender.messages[0].pathHash, ControllerConstantBuilder::HashName("M.Sub"));
        EXPECT_EQ(m.triggers[m.Slot("Go")], 1) << "the fired transition used the trigger";
    }
    {
        Machine m(d);
        m.SetBool("Go", true);
        // In is false here, so the entry has no way to offer and the destination falls back to
        // state 0.
        m.Step(0.1f);
        EXPECT_EQ(m.memory->m_NextStateIndex, 0u) << "no passing selector transition";
    }
    {
        // Entry to exit to entry, whose conditions all hold: a cycle ends at state 0.
        d.stateMachines[0].selectors[0].transitions = {{Destination::Selector(1), {}}};
        Machine m(d);
        m.SetBool("Go", true);
        m.Step(0.1f);
        EXPECT_EQ(m.memory->m_NextStateIndex, 0u);
        // Fresh memory holds type 1, a pass through the entry alone gave 3, and a pass through the
        // entry and the exit gives 7.
        EXPECT_EQ(m.memory->m_TransitionType, 7u);
        // One message for the entry and one for the exit; coming back to the entry ends the search
        // and adds no third.
        EXPECT_EQ(m.sender.messages.size(), 2u);
    }
    {
        // A behaviour that unbinds the animator during the selector message stops the step.
        Machine m(d);
        m.sender.unbindOnMessage = true;
        m.SetBool("Go", true);
        m.Step(0.1f);
        EXPECT_TRUE(IsStepAborted(m.input));
        // The same cycle sent two messages in the block above, so a single one means that the step
        // stopped before the second selector.
        EXPECT_EQ(m.sender.messages.size(), 1u);
        EXPECT_EQ(m.output->m_BlendFactor, 0.0f);
    }
}

TEST(StateMachineStep, PlayRequests)
{
    Description::Transition toB = To(Destination::State("B"), {When(kConditionModeIf, "Go")});
    toB.duration = 10.0f;
    Description d = OneMachine({NamedState("A", 1, {toB}), NamedState("B", 2, {Timed("A", 0.1f)}), NamedState("C", 3)},
                               {Param("Go", kValueTypeBool)});
    {
        Machine m(d);
        m.Play("Nowhere");
        m.Step(0.1f);
        m.Step(0.1f);
        EXPECT_EQ(m.memory->m_ActiveGotoState, 1) << "kept and tried again";
        EXPECT_EQ(m.memory->m_InTransition, 0);
    }
    {
        Machine m(d);
        m.Play("C", 0.5f, 0.0f);
        m.Step(0.1f);
        EXPECT_EQ(m.memory->m_CurrentStateIndex, m.Index("C")) << "duration 0 completes in the same step";
        // In the step that completes, the memory already names C as the current state, while the
        // output still lists it as the next one, at a blend factor of 1.
        EXPECT_EQ(m.output->m_BlendFactor, 1.0f);
        EXPECT_FLOAT_EQ(m.output->m_NextState.m_NormalizedTime, 0.5f);
        EXPECT_EQ(m.output->m_NextState.m_MessageMask, kStateMaskEnter);
    }
    {
        Machine m(d);
        m.SetBool("Go", true);
        m.Step(0.1f);
        ASSERT_EQ(m.memory->m_InTransition, 1);
        m.Play("C", 0.0f, 5.0f);
        m.Step(0.1f);
        EXPECT_EQ(m.memory->m_NextStateIndex, m.Index("C"));
        EXPECT_EQ(m.output->m_Interrupted, 1);
        EXPECT_EQ(m.memory->m_InDynamicTransition, 1);
        // No transition search during the dynamic transition, though Go still holds.
        m.Step(0.1f);
        EXPECT_EQ(m.memory->m_NextStateIndex, m.Index("C"));
        // A requested transition has no place in a transition list, hence -1 even while it runs.
        EXPECT_EQ(m.memory->m_TransitionIndex, -1);
    }
}

TEST(StateMachineStep, TriggersOfFiredTransitionsOnly)
{
    Description d = OneMachine(
        {NamedState("A", 1,
                    {To(Destination::State("B"), {When(kConditionModeIf, "T1"), When(kConditionModeIf, "Never")}),
                     To(Destination::State("C"), {When(kConditionModeIf, "T2")})}),
         NamedState("B", 2), NamedState("C", 3)},
        {Param("T1", kValueTypeTrigger), Param("T2", kValueTypeTrigger), Param("Never", kValueTypeBool)});
    Machine m(d);
    // Both triggers are up, but the first transition also needs Never, which stays false. The
    // search moves on to the second one, and only its trigger is used up.
    m.SetBool("T1", true);
    m.SetBool("T2", true);
    m.Step(0.1f);
    EXPECT_EQ(m.memory->m_NextStateIndex, m.Index("C"));
    EXPECT_EQ(m.triggers[m.Slot("T2")], 1);
    EXPECT_EQ(m.triggers[m.Slot("T1")], 0) << "tested only by a transition that did not fire";
}

TEST(StateMachineStep, MotionSetsAndMirroring)
{
    Description d = OneMachine({NamedState("A", 1)});
    d.stateMachines[0].motionSetCount = 2;
    // The factor of 3 on the second motion makes its clip of 2 seconds last 6, which appears in
    // the leaf set as a time scale of 1/3.
    d.stateMachines[0].states[0].motions = {Motion::Clip(1), Motion::Clip(2, 3.0f)};
    d.stateMachines[0].states[0].mirror = true;
    d.stateMachines[0].states[0].cycleOffset = 0.25f;
    d.stateMachines[0].states[0].motions[0].mirror = true;
    Machine m(d, 2.0f);
    m.weights = {1.0f, 0.5f};
    // Assigning to the vector may move its storage, so the input is given the address again.
    m.input.m_MotionSetWeights = m.weights.data();
    // A step of no time works out the motions, weights and durations without moving the state
    // along.
    m.Step(0.0f);
    // d0 = 2 s (factor 1), d1 = 6 s (factor 3): 2 * 1 * (1 - 0.5) + 6 * 0.5.
    EXPECT_FLOAT_EQ(m.memory->m_CurrentStateDuration, 4.0f);
    const LeafSet& first = m.output->m_CurrentState.m_LeafSets[0];
    const LeafSet& second = m.output->m_CurrentState.m_LeafSets[1];
    ASSERT_EQ(first.m_Count, 1u);
    ASSERT_EQ(second.m_Count, 1u);
    EXPECT_EQ(first.m_Mirrors[0], 0) << "mirror XOR mirror";
    // The second motion has no mirror of its own, so the state's mirror decides.
    EXPECT_EQ(second.m_Mirrors[0], 1);
    EXPECT_FLOAT_EQ(first.m_CycleOffsets[0], 0.75f);
    EXPECT_FLOAT_EQ(second.m_TimeScales[0], 1.0f / 3.0f);
    EXPECT_EQ(second.m_ClipIndices[0], 1);
}

TEST(StateMachineStep, CompletionListsTheLeftStateOnce)
{
    Description d = OneMachine({NamedState("A", 1, {Timed("B", 0.5f, 0.25f)}), NamedState("B", 2)});
    Machine m(d);
    m.Step(0.6f); // crosses 0.5 by 0.1: 0.1 / 0.25 of the transition
    ASSERT_EQ(m.memory->m_InTransition, 1);
    EXPECT_NEAR(m.output->m_BlendFactor, 0.4f, 1e-5f);
    EXPECT_NEAR(m.output->m_NextState.m_NormalizedTime, 0.1f, 1e-5f) << "started at the overshoot";
    // The transition stands at 0.1 and moves on by 0.2 to 0.3, past its duration of 0.25, so it
    // ends in this step.
    m.Step(0.2f);
    EXPECT_EQ(m.memory->m_InTransition, 0);
    EXPECT_EQ(m.output->m_BlendFactor, 1.0f);
    // The output still describes A, with the exit mask, although the memory below has moved on to
    // B. Only the next step lists B as the current state.
    EXPECT_EQ(m.output->m_CurrentState.m_MessageMask, kStateMaskExit);
    EXPECT_EQ(m.output->m_CurrentState.m_FullPathID, ControllerConstantBuilder::HashName("M.A"));
    EXPECT_EQ(m.memory->m_CurrentStateIndex, m.Index("B"));
    EXPECT_EQ(m.memory->m_ExitStateIndex, m.Index("A"));
    m.Step(0.2f);
    EXPECT_EQ(m.output->m_CurrentState.m_FullPathID, ControllerConstantBuilder::HashName("M.B"));
    EXPECT_EQ(m.output->m_BlendFactor, 0.0f);
    // B started at the overshoot of 0.1 and has run for two steps of 0.2 since.
    EXPECT_NEAR(m.output->m_CurrentState.m_NormalizedTime, 0.5f, 1e-5f);
}

// Every field the step leaves, as bits, so that the two steps must agree exactly.
std::vector<uint32_t> StepRecord(const Machine& m)
{
    std::vector<uint32_t> bits;
    const auto add = [&](float value)
    {
        uint32_t b = 0;
        // Copied bits make a NaN equal to the same NaN, which a float comparison would never do,
        // and tell -0 from 0.
        std::memcpy(&b, &value, sizeof(b));
        bits.push_back(b);
    };
    const StateMachineMemory& k = *m.memory;
    bits.insert(bits.end(),
                {k.m_CurrentStateIndex, k.m_NextStateIndex, k.m_ExitStateIndex, uint32_t(k.m_TransitionIndex),
                 uint32_t(k.m_TransitionSourceStateIndex), k.m_TransitionType, k.m_InInterruptedTransition,
                 k.m_InTransition, k.m_InDynamicTransition, k.m_ActiveGotoState});
    // Entry 0 of the motion-set arrays is read without a check here and below, so the machine
    // needs at least one motion set.
    for (float f : {k.m_CurrentStatePreviousTime, k.m_NextStatePreviousTime, k.m_CurrentStateDuration,
                    k.m_NextStateDuration, k.m_ExitStateDuration, k.m_TransitionStartTime, k.m_TransitionTime,
                    k.m_TransitionDuration, k.m_TransitionOffset, k.m_MotionSetAutoWeightArray[0]})
    {
        add(f);
    }
    const StateMachineOutput& o = *m.output;
    add(o.m_BlendFactor);
    bits.push_back(o.m_Interrupted);
    for (const StateOutput* state : {&o.m_CurrentState, &o.m_NextState})
    {
        add(state->m_NormalizedTime);
        add(state->m_PreviousNormalizedTime);
        bits.insert(bits.end(), {state->m_FullPathID, state->m_MessageMask, state->m_IKOnFeet,
                                 state->m_WriteDefaultValues, state->m_LeafSets[0].m_Count});
        const LeafSet& leaves = state->m_LeafSets[0];
        // The count was added above, so leaf sets of different lengths cannot match. Entries past
        // it are not part of the result and are left out.
        for (uint32_t i = 0; i < leaves.m_Count; ++i)
        {
            bits.push_back(uint32_t(leaves.m_ClipIndices[i]));
            bits.push_back(leaves.m_Mirrors[i]);
            add(leaves.m_Weights[i]);
            add(leaves.m_TimeScales[i]);
            add(leaves.m_CycleOffsets[i]);
        }
    }
    bits.insert(bits.end(), m.triggers.begin(), m.triggers.end());
    bits.push_back(m.request.m_StateID);
    add(m.request.m_NormalizedTime);
    add(m.request.m_TimeOffset);
    return bits;
}

// The one-clip step against the general one (a workspace whose tables are never filled), frame by
// frame over moving parameters, frame times and weights, play requests, a state without motion and
// every interruption kind.
TEST(StateMachineStep, OneClipStepMatchesTheGeneralStep)
{
    using C = Description::Condition;
    Description::Transition toB =
        To(Destination::State("B"), {{kConditionModeGreater, "F", 0.5f}, {kConditionModeIf, "T", 0}});
    toB.duration = 0.3f;
    toB.interruptionSource = kInterruptionSourceSource;
    Description::Transition self = To(Destination::State("A"), {C{kConditionModeEquals, "I", 2.0f}});
    self.canTransitionToSelf = true;
    self.duration = 0.25f;
    self.interruptionSource = kInterruptionSourceDestination;
    Description::Transition toD =
        To(Destination::State("D"), {{kConditionModeGreater, "I", 1.0f}, {kConditionModeIf, "B", 0}});
    toD.duration = 0.5f;
    toD.interruptionSource = kInterruptionSourceSourceThenDestination;
    toD.orderedInterruption = false;
    Description::Transition back = Timed("A", 1.5f, 0.2f);
    back.conditions = {C{kConditionModeLess, "F", -0.2f}};
    // No duration is set, so this one completes in the step in which it fires.
    Description::Transition instant = To(Destination::State("D"), {C{kConditionModeNotEqual, "I", 3.0f}});
    instant.interruptionSource = kInterruptionSourceDestinationThenSource;
    Description::Transition toA = Timed("A", 0.4f, 0.3f);
    toA.conditions = {C{kConditionModeIf, "U", 0}};
    toA.offset = 0.25f;
    Description::Transition notB = To(Destination::State("B"), {C{kConditionModeIfNot, "B", 0}});
    notB.duration = 0.15f;
    Description::Transition toE = To(Destination::State("E"), {C{kConditionModeEquals, "I", 4.0f}});
    toE.duration = 0.2f;
    Description::State still = NamedState("E", 1, {Timed("A", 0.5f, 0.1f)});
    still.motions.clear();
    Description d =
        OneMachine({NamedState("A", 1, {toB, Timed("C", 0.7f, 0.2f), self}), NamedState("B", 2, {toD, back}),
                    NamedState("C", 3, {instant, notB}), NamedState("D", 4, {toA, toE}), still},
                   {Param("F", kValueTypeFloat), Param("I", kValueTypeInt), Param("B", kValueTypeBool),
                    Param("T", kValueTypeTrigger), Param("U", kValueTypeTrigger)});
    // A negative speed, a mirrored state, a doubled speed and a cycle offset bring these values
    // into the records that are compared.
    d.stateMachines[0].states[1].speed = -0.5f;
    d.stateMachines[0].states[1].mirror = true;
    d.stateMachines[0].states[2].speed = 2.0f;
    d.stateMachines[0].states[3].cycleOffset = 0.3f;
    Description::Transition anyToC = To(Destination::State("C"), {C{kConditionModeLess, "I", 0.0f}});
    anyToC.duration = 0.1f;
    anyToC.interruptionSource = kInterruptionSourceSource;
    d.stateMachines[0].anyStateTransitions = {anyToC};

    Machine lean(d, 0.8f);
    Machine general(d, 0.8f);
    general.UseUnfilledTables(general.builder.GetClipCount());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    const float frameTimes[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.1f, 0.0f, 0.35f};
    // The fixed seed gives the same frames in each run, so the frame number of a failure can be
    // reached again.
    uint32_t seed = 12345;
    const auto next = [&]
    {
        // The product wraps modulo 2^32, which is defined for unsigned numbers. The lowest 8 bits
        // are dropped, as the low bits of such a generator repeat after few steps; 24 bits remain.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    lean.input.m_Started = general.input.m_Started = 1;
    bool stood = false;
    for (int frame = 0; frame < 600; ++frame)
    {
        SCOPED_TRACE(frame);
        // Drawn once per frame, outside the loop over the machines, so both get the same input.
        const uint32_t r = next();
        for (Machine* m : {&lean, &general})
        {
            // F runs from -0.6 to 1.39, to both sides of the thresholds 0.5 and -0.2.
            m->SetFloat("F", float(int(r % 200) - 60) / 100.0f);
            m->values->m_IntValues[m->Slot("I")] = int32_t((r >> 8) % 6) - 1;
            m->SetBool("B", ((r >> 12) & 3) == 0);
            m->SetBool("T", ((r >> 14) & 7) == 0);
            m->SetBool("U", ((r >> 17) & 1) == 0);
            m->weights[0] = (r >> 20) % 9 == 0 ? 0.5f : 1.0f;
            // A flag goes up when a transition uses its trigger. Clearing them before each step
            // makes the record show what this frame used.
            std::fill(m->triggers.begin(), m->triggers.end(), 0);
            // True in frames 50, 147, 244 and so on. They are even and odd in turn, so the
            // requests go to C and B alternately.
            if (frame % 97 == 50)
            {
                m->Play(frame % 2 == 0 ? "C" : "B", 0.1f, 0.2f);
            }
        }
        const float dt = frameTimes[(r >> 22) % 5];
        lean.Step(dt);
        general.Step(dt);
        // Stops at the first frame that differs, because the ones after it would start from
        // records that already disagree.
        ASSERT_EQ(StepRecord(lean), StepRecord(general));
        stood = stood || lean.memory->m_CurrentStateIndex == lean.Index("E");
    }
    EXPECT_TRUE(stood) << "the state without motion was never reached";
    bool leanCached = false;
    for (uint32_t i = 0; i < lean.workspace->m_StepCacheCount; ++i)
    {
        // Only the one-clip step marks cache entries valid, so they prove which of the two steps
        // ran.
        leanCached = leanCached || lean.workspace->m_StepCache[i].m_Valid != 0;
        EXPECT_EQ(general.workspace->m_StepCache[i].m_Valid, 0u) << "the general step ran the one-clip step";
    }
    EXPECT_TRUE(leanCached) << "the one-clip step never ran";
    // The workspace was created over these tables, so it goes before them.
    DestroyStateMachineWorkspace(general.workspace, general.allocator);
    general.workspace = nullptr;
    DestroyStateMachineTables(general.unfilledTables, general.allocator);
}

// A state whose 1D tree holds only clip leaves, stepped from the tables, against the same tree under
// a 1D root of one child (which weighs it 1 whatever the parameter, so the leaves, weights and
// durations are the same but the step through the records walks the tree), frame by frame over thresholds with equal
// and one-child cases, parameters below, at, between and past the thresholds, not finite, and a transition between two
// such states.
TEST(StateMachineStep, OneDimensionalClipTreeMatchesTheTreeWalk)
{
    struct Case
    {
        const char* what;
        std::vector<float> thresholds;
        // The children's clips, 1, 2, ... when empty.
        std::vector<uint32_t> clips = {};
    };

    // Equal thresholds leave intervals of no width between neighbours, and a single child has no
    // neighbour at all.
    const Case cases[] = {
        {"spread", {0.0f, 1.0f, 2.0f, 3.0f}},
        {"equal thresholds", {-1.0f, 0.5f, 0.5f, 0.5f, 2.0f}},
        {"one child", {0.25f}},
        {"two children", {-2.0f, 4.0f}},
        {"uneven rising", {-3.0f, -0.5f, 0.5f, 0.75f, 2.0f, 2.5f}},
        {"a clip twice, leaves out of the children's order", {0.0f, 1.0f, 2.0f, 3.0f}, {2, 1, 2, 3}},
    };
    const float inf = std::numeric_limits<float>::infinity();
    // -0.0 and 1e-30 sit at the threshold 0, and 0.4999 just under 0.5. The infinities lie beyond
    // all thresholds, and NAN compares false with each of them.
    const float parameters[] = {-5.0f, -2.0f, -1.0f, 0.0f,  0.25f, 0.5f, 0.75f, 1.0f, 1.5f,   2.0f,
                                2.5f,  3.0f,  4.0f,  10.0f, -0.0f, inf,  -inf,  NAN,  1e-30f, 0.4999f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto blend = [&](bool wrapped, float scale)
        {
            std::vector<Description::BlendChild> children;
            for (uint32_t i = 0; i < c.thresholds.size(); ++i)
            {
                // The children differ in time factor and cycle offset, so a leaf that got another
                // child's values shows in the record. Child 2 has the factor 0.5 + 0.25 * 2 = 1
                // and the offset 0.2.
                Motion clip = Motion::Clip(c.clips.empty() ? 1 + i : c.clips[i], 0.5f + 0.25f * float(i));
                clip.mirror = i % 2 == 1;
                clip.cycleOffset = 0.1f * float(i);
                children.push_back({clip, c.thresholds[i] * scale, {}, {}});
            }
            Motion tree = Motion::Blend(kBlendTreeSimple1D, "X", "", children);
            return wrapped ? Motion::Blend(kBlendTreeSimple1D, "X", "", {{tree, 0.0f, {}, {}}}) : tree;
        };
        const auto describe = [&](bool wrapped)
        {
            Description::State a = NamedState("A", 1, {Timed("B", 0.6f, 0.4f)});
            a.motions = {blend(wrapped, 1.0f)};
            a.mirror = true;
            a.cycleOffset = 0.3f;
            Description::State b = NamedState("B", 1, {Timed("A", 0.8f, 0.3f)});
            // The factor of -0.5 turns the rising thresholds into falling ones for this state: 0,
            // 1, 2, 3 becomes 0, -0.5, -1, -1.5.
            b.motions = {blend(wrapped, -0.5f)};
            b.speed = 1.5f;
            return OneMachine({a, b}, {Param("X", kValueTypeFloat)});
        };
        Machine flat(describe(false), 0.9f);
        Machine walked(describe(true), 0.9f);
        // The flat tree through the records alone: tables never filled.
        Machine general(describe(false), 0.9f);
        general.UseUnfilledTables(general.builder.GetClipCount());
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        flat.input.m_Started = walked.input.m_Started = general.input.m_Started = 1;
        bool transitioned = false;
        for (int frame = 0; frame < 80; ++frame)
        {
            SCOPED_TRACE(frame);
            // 80 frames go through the 20 parameters four times, with a new value in each frame.
            const float x = parameters[size_t(frame) % std::size(parameters)];
            for (Machine* m : {&flat, &walked, &general})
            {
                m->SetFloat("X", x);
                m->Step(0.07f);
            }
            // The walked tree is the measure for the other two, which have to give the same bits.
            ASSERT_EQ(StepRecord(flat), StepRecord(walked));
            ASSERT_EQ(StepRecord(general), StepRecord(walked));
            transitioned = transitioned || flat.memory->m_InTransition != 0;
        }
        // A parameter held over frames, the frame time changing beneath it: what a frame keeps from
        // the last one is what it would work out afresh.
        for (int frame = 0; frame < 90; ++frame)
        {
            // Counts on from the first loop, so a frame number in a failure belongs to only one of
            // the two.
            SCOPED_TRACE(80 + frame);
            const float x = parameters[size_t(frame / 3) % std::size(parameters)];
            // The short frame comes every fourth time while a parameter is held for three, so it
            // falls on each part of a hold in turn: frame 3 begins one, 7 is in the middle and 11
            // ends one.
            const float dt = frame % 4 == 3 ? 0.05f : 0.07f;
            for (Machine* m : {&flat, &walked, &general})
            {
                m->SetFloat("X", x);
                m->Step(dt);
            }
            ASSERT_EQ(StepRecord(flat), StepRecord(walked));
            ASSERT_EQ(StepRecord(general), StepRecord(walked));
        }
        DestroyStateMachineWorkspace(general.workspace, general.allocator);
        general.workspace = nullptr;
        DestroyStateMachineTables(general.unfilledTables, general.allocator);
        EXPECT_TRUE(transitioned);
        // The flat machine took the step from its tables, the other the step through the records.
        ASSERT_NE(flat.workspace->m_OwnTables, nullptr);
        EXPECT_TRUE(flat.workspace->m_OwnTables->m_OneClipStep);
        // A clip that comes twice leaves its leaf to be searched each frame.
        EXPECT_EQ(flat.workspace->m_OwnTables->m_Trees[0].m_Resolved != 0, c.clips.empty());
        // Rising thresholds let the step weigh only the two children around the parameter.
        const bool rising = std::adjacent_find(c.thresholds.begin(), c.thresholds.end(), std::greater_equal<float>()) ==
                            c.thresholds.end();
        // The search above looks for the first pair that does not rise and finds none when the
        // list rises strictly, which holds for a single threshold too. In -1, 0.5, 0.5, 0.5, 2 it
        // stops at the first pair of 0.5.
        EXPECT_EQ(flat.workspace->m_OwnTables->m_Trees[0].m_Ascending != 0, c.clips.empty() && rising);
        ASSERT_NE(walked.workspace->m_OwnTables, nullptr);
        // A tree whose child is itself a tree does not qualify for the one-clip step, so this
        // machine takes the walk.
        EXPECT_FALSE(walked.workspace->m_OwnTables->m_OneClipStep);
        // Only the walk fills the tree output.
        EXPECT_EQ(flat.workspace->m_BlendTreeSet.m_Outputs[0]->m_Entries[0].m_Weight, 0.0f);
        EXPECT_NE(walked.workspace->m_BlendTreeSet.m_Outputs[0]->m_Entries[0].m_Weight, 0.0f);
    }
}

// A machine whose states play nothing has blend-tree records of no nodes; the step from the tables
// still serves it, as the step through the records does.
TEST(StateMachineStep, MotionlessMachineTakesTheTableStep)
{
    Description::State idle = NamedState("Idle", 1, {Timed("Wait", 0.5f, 0.2f)});
    Description::State wait = NamedState("Wait", 1, {Timed("Idle", 0.25f, 0.0f)});
    // The states lose their motions but the machine keeps its motion set, whose first entry
    // StepRecord reads.
    idle.motions.clear();
    wait.motions.clear();
    wait.speed = 2.0f;
    const Description d = OneMachine({idle, wait});
    Machine lean(d);
    Machine general(d);
    general.UseUnfilledTables(1);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_FALSE(lean.workspace->m_BlendTreeSet.m_HoldsOneClip) << "no tree, so no nodes";
    for (int frame = 0; frame < 40; ++frame)
    {
        SCOPED_TRACE(frame);
        lean.Step(0.1f);
        general.Step(0.1f);
        ASSERT_EQ(StepRecord(lean), StepRecord(general));
    }
    // Without this check the comparison could also pass with both machines on the general path.
    bool leanCached = false;
    for (uint32_t i = 0; i < lean.workspace->m_StepCacheCount; ++i)
    {
        leanCached = leanCached || lean.workspace->m_StepCache[i].m_Valid != 0;
    }
    EXPECT_TRUE(leanCached) << "the table step never ran";
    DestroyStateMachineWorkspace(general.workspace, general.allocator);
    general.workspace = nullptr;
    DestroyStateMachineTables(general.unfilledTables, general.allocator);
}
} // namespace
} // namespace ControllerTest
