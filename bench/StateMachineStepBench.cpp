// StateMachineStep of 1,000 state machines of 8 one-clip states with 3 transitions each (a float
// and a trigger condition apiece), one frame each per iteration over moving parameter values,
// against three plain loops over the same values: a flat loop that only evaluates the current
// states' conditions from a table of (value slot, mode, threshold), a plain step that does the
// step's core work for these machines from per-state tables (advancing the current state's time,
// filling its leaf, testing its transitions, consuming the triggers, running the transition's
// blend and the next state until it takes over), and a full plain step that also reads and writes
// everything StateMachineStep must: each state's clip length and the motion set's weight every
// frame, the durations, message masks and foot and default flags, the any-state list, the
// transition's records and the play request a firing fills, and the left state on completion. The
// first two do less than the real step must, so the full plain step is the like-with-like
// baseline. The setup checks that the plain steps follow the same states as StateMachineStep.
// None allocates.
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/kinovo/StateMachine.h"
#include "Runtime/Animation/kinovo/StateMachineTables.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "tools/databuilder/ControllerConstantBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace kinovo;
using Description = ControllerDescription;

// Every benchmark reports items as iterations times this count, so its items per second are single
// machine steps. The per-machine vectors in Setup and the benchmarks are sized from it too.
constexpr int kMachines = 1000;
constexpr int kStates = 8;

// Builds the description that ControllerConstantBuilder turns into the constant. The plain loops
// hard-code its shape: exactly 3 transitions per state, 2 conditions per transition, float
// conditions that test greater-than and bool conditions that test for true. Changing any of these
// here means changing the strides of 6 and 2 and the condition tests in the loops.
Description EightStates()
{
    Description d;
    for (int i = 0; i < kStates; ++i)
    {
        d.parameters.push_back({"F" + std::to_string(i), kValueTypeFloat});
        d.parameters.push_back({"T" + std::to_string(i), kValueTypeTrigger});
    }
    d.layers.resize(1);
    Description::StateMachine machine;
    machine.name = "M";
    for (int i = 0; i < kStates; ++i)
    {
        Description::State state;
        state.name = "S" + std::to_string(i);
        state.motions = {Description::Motion::Clip(uint32_t(i + 1))};
        // Targets wrap round the ring of states: state 6 gets transitions to S7, S0 and S1, in
        // that order. The order matters, because the loops below take the first transition whose
        // conditions all pass.
        for (int t = 1; t <= 3; ++t)
        {
            Description::Transition transition;
            transition.destination = Description::Destination::State("S" + std::to_string((i + t) % kStates));
            transition.duration = 0.2f;
            // The parameter pair is numbered after the destination, not the source, so the three
            // transitions of a state wait on three different pairs, and all transitions into one
            // state share a pair.
            const int p = (i + t) % kStates;
            transition.conditions = {{kConditionModeGreater, "F" + std::to_string(p), 0.9f},
                                     {kConditionModeIf, "T" + std::to_string(p), 0.0f}};
            state.transitions.push_back(transition);
        }
        machine.states.push_back(state);
    }
    d.stateMachines = {machine};
    return d;
}

struct Condition
{
    // Setup fills this struct by position, so the order of the fields must match the braces there.
    uint32_t mode;
    // Index into the float or the bool array of the ValueArray, whichever isFloat selects. The
    // same number can therefore name a float and a bool.
    uint32_t slot;
    float threshold;
    bool isFloat;
};

// A state's one clip as the step's leaf set carries it, and its duration in seconds.
struct PlainState
{
    // Index into Setup::clips, read again by Duration to get the clip's length.
    int32_t clip;
    float timeScale;
    float cycleOffset;
    uint8_t mirror;
    float duration;
    uint32_t fullPathID;
    // State indices, in the order in which the transitions are tested.
    uint32_t destinations[3];
    // Fractions of the source state's duration, not seconds: 0.2 on a state that lasts 1.5 s gives
    // a blend of 0.3 s.
    float transitionDurations[3];
    // What the full plain step reads instead of the duration: the clip's node duration, the state's
    // |speed| and its flags.
    float nodeDuration;
    float speed;
    uint8_t ikOnFeet;
    uint8_t writeDefaultValues;
    float transitionOffsets[3];
};

struct PlainLeaf
{
    int32_t clip = 0;
    float weight = 0.0f;
    float timeScale = 0.0f;
    uint8_t mirror = 0;
    float cycleOffset = 0.0f;
    // Zero marks the leaf as empty for this frame. The steps clear only this field, so the other
    // fields may still hold an earlier frame's values and mean something only when it is 1.
    uint32_t count = 0;
};

// A state's part of what the full plain step fills.
struct FullPlainOutput
{
    // Time in units of the state's duration. It isn't wrapped at 1, so 1.5 means halfway through
    // the second pass of the clip.
    float normalizedTime = 0.0f;
    float previousTime = 0.0f;
    uint32_t fullPathID = 0;
    uint32_t messageMask = 0;
    uint8_t ikOnFeet = 0;
    uint8_t writeDefaultValues = 0;
    PlainLeaf leaf;
};

// A state's duration and step from what they were computed from, so that the full plain step
// divides only when the clip's length, the weight or the frame time changes, as the real step does.
struct PlainDuration
{
    // No state has this index, so the first lookup always misses and computes the duration,
    // whatever the zeros below would match.
    uint32_t state = 0xFFFFFFFF;
    float length = 0.0f;
    float weight = 0.0f;
    float deltaTime = 0.0f;
    float duration = 0.0f;
    float step = 0.0f;
};

// What the full plain step keeps and fills for one machine: the memory, output and play request
// fields StateMachineStep reads and writes.
struct FullPlainMachine
{
    uint32_t current = 0;
    uint32_t next = 0;
    uint32_t exitState = 0;
    // Index of the running transition within its source state, and -1 outside a transition, as is
    // the source below.
    int32_t transitionIndex = -1;
    int32_t transitionSource = -1;
    uint32_t transitionType = 0;
    float currentTime = 0.0f;
    float nextTime = 0.0f;
    float currentDuration = 0.0f;
    float nextDuration = 0.0f;
    float exitDuration = 0.0f;
    float transitionStart = 0.0f;
    float transitionTime = 0.0f;
    float transitionDuration = 0.0f;
    float transitionOffset = 0.0f;
    uint8_t inTransition = 0;
    uint8_t inInterrupted = 0;
    // Set when a transition fires and cleared when the next state's time has been placed from the
    // request, so the placing happens once per transition and later frames only advance that time.
    uint8_t activeGoto = 0;
    uint8_t interrupted = 0;
    float autoWeight = 0.0f;
    float blend = 0.0f;
    FullPlainOutput currentOut;
    FullPlainOutput nextOut;
    PlayRequest request;
    PlainDuration currentCache;
    PlainDuration nextCache;
};

// What a step keeps and fills for one machine.
struct PlainMachine
{
    // Machines begin in state 0 without asking the constant for its default state.
    // CheckPlainStepFollows aborts if the real machines don't walk the same states from there.
    uint32_t current = 0;
    uint32_t next = 0;
    uint8_t inTransition = 0;
    uint8_t justFired = 0;
    float currentTime = 0.0f;
    float nextTime = 0.0f;
    float transitionTime = 0.0f;
    float transitionDuration = 0.0f;
    float blend = 0.0f;
    float autoWeight = 0.0f;
    float currentNormalized = 0.0f;
    float currentPrevious = 0.0f;
    float nextNormalized = 0.0f;
    float nextPrevious = 0.0f;
    uint32_t currentPath = 0;
    uint32_t nextPath = 0;
    PlainLeaf currentLeaf;
    PlainLeaf nextLeaf;
};

// Owns everything one benchmark run needs. The constants, memories, outputs and workspaces are raw
// pointers obtained through allocator and aren't freed one by one. Input, table and the workspaces
// hold pointers into this object or its vectors, so a Setup must stay where it was built and must
// not be copied.
struct Setup
{
    Setup()
        : builder(EightStates())
    {
        constant = builder.Build(allocator);
        if (constant == nullptr)
        {
            std::abort();
        }
        machine = constant->m_StateMachineArray[0].Get();
        values = CreateValueArray(*constant->m_Values, allocator);
        // One flag per value of any type, which leaves room for every slot. All machines share
        // this array, and the plain steps write their consumed triggers to it as well.
        triggers.assign(constant->m_Values->GetCount(), 0);
        for (uint32_t i = 0; i < builder.GetClipCount(); ++i)
        {
            ClipMuscleConstant* clip = CreateClipMuscleConstant(allocator);
            // Clips differ in length, each 0.1 s longer than the one before, so states advance at
            // different rates and a transition's blend takes a different time from each source
            // state.
            clip->m_StopTime = 1.0f + 0.1f * float(i);
            clips.push_back(clip);
        }
        // The table keeps the address of the vector's storage, so clips must be complete by now
        // and must not grow later.
        table = BlendTreeClipTable{clips.data(), sizeof(const ClipMuscleConstant*), uint32_t(clips.size())};
        // One set of constant tables for all machines, as an animator controller's animators share theirs.
        shared = CreateResolvedStateMachineTables(*machine, constant->m_Values.Get(), allocator);
        for (int m = 0; m < kMachines; ++m)
        {
            memories.push_back(CreateStateMachineMemory(*machine, allocator));
            outputs.push_back(CreateStateMachineOutput(*machine, builder.GetClipCount(), allocator));
            StateMachineWorkspace* workspace =
                CreateStateMachineWorkspace(*machine, builder.GetClipCount(), allocator, shared);
            workspace->m_Values = constant->m_Values.Get();
            workspace->m_TriggerFlags = triggers.data();
            workspaces.push_back(workspace);
        }
        // The flat table: per state, its 3 transitions' 2 conditions.
        for (const OffsetPtr<StateConstant>& state : machine->m_StateConstantArray)
        {
            for (const OffsetPtr<TransitionConstant>& transition : state->m_TransitionConstantArray)
            {
                for (const OffsetPtr<ConditionConstant>& c : transition->m_ConditionConstantArray)
                {
                    const int32_t at = FindValueIndex(constant->m_Values.Get(), c->m_EventID);
                    const ValueConstant& entry = constant->m_Values->m_ValueArray[uint32_t(at)];
                    // Conditions go in state by state without gaps, so a state's block starts at
                    // state * 6 and a transition's pair at t * 2 within it. Condition 1 of
                    // transition 1 of state 2 is entry 12 + 2 + 1 = 15.
                    flat.push_back(
                        {c->m_ConditionMode, entry.m_Index, c->m_EventThreshold, entry.m_Type == kValueTypeFloat});
                }
            }
        }
        for (const OffsetPtr<StateConstant>& state : machine->m_StateConstantArray)
        {
            // Reading only the first node of the first tree and the first leaf is enough because
            // each state plays a single clip.
            const BlendTreeNodeConstant& node = *state->m_BlendTreeConstantArray[0]->m_NodeArray[0];
            const uint32_t clip = state->m_LeafInfoArray[0].m_IndexOffset;
            const float length = clips[clip]->m_StopTime - clips[clip]->m_StartTime;
            // The braces fill PlainState by position, so a field added or moved there must be
            // added or moved here. The three empty braces are the per-transition arrays, filled in
            // the loop below. A node duration of zero is replaced by a scale of 1 to avoid the
            // division. A mirrored state shifts the cycle by half, and the inequality lets a
            // mirrored node in a mirrored state cancel out.
            PlainState plain{int32_t(clip),
                             (node.m_Duration != 0.0f ? 1.0f / node.m_Duration : 1.0f) * state->m_Speed,
                             node.m_CycleOffset + state->m_CycleOffset + (state->m_Mirror ? 0.5f : 0.0f),
                             uint8_t(node.m_Mirror != state->m_Mirror),
                             std::fabs(length * node.m_Duration) / std::fabs(state->m_Speed),
                             state->m_FullPathID,
                             {},
                             {},
                             node.m_Duration,
                             std::fabs(state->m_Speed),
                             uint8_t(state->m_IKOnFeet),
                             uint8_t(state->m_WriteDefaultValues),
                             {}};
            for (uint32_t t = 0; t < 3; ++t)
            {
                plain.destinations[t] = state->m_TransitionConstantArray[t]->m_DestinationState;
                plain.transitionDurations[t] = state->m_TransitionConstantArray[t]->m_TransitionDuration;
                plain.transitionOffsets[t] = state->m_TransitionConstantArray[t]->m_TransitionOffset;
            }
            plainStates.push_back(plain);
        }
        anyStateCount = machine->m_AnyStateTransitionConstantArray.size;
        input.m_Values = values;
        // Points at the member, so the weight is read through memory each frame and a change to it
        // would reach both StateMachineStep and FullPlainStep.
        input.m_MotionSetWeights = &weight;
        input.m_DeltaTime = 1.0f / 60.0f;
    }

    void Step()
    {
        for (int m = 0; m < kMachines; ++m)
        {
            // Input is shared by all machines except for the play request, which must be switched
            // before each call, since a request belongs to one machine and outlives the frame.
            input.m_PlayRequest = &requests[size_t(m)];
            StateMachineStep(*machine, input, *outputs[size_t(m)], *memories[size_t(m)], *workspaces[size_t(m)], table);
        }
    }

    static void Fill(PlainLeaf& leaf, const PlainState& state, float weight)
    {
        leaf.clip = state.clip;
        leaf.weight = weight;
        leaf.timeScale = state.timeScale;
        leaf.mirror = state.mirror;
        leaf.cycleOffset = state.cycleOffset;
        leaf.count = 1;
    }

    // Runs one frame for each machine: advance the current state, test its transitions if none is
    // running, then advance the blend and the next state. It uses the durations computed once in
    // Setup, so later changes to clip lengths or to the weight don't reach it.
    void PlainStep(std::vector<PlainMachine>& plain)
    {
        const float dt = input.m_DeltaTime;
        const ValueArray& v = *values;
        for (PlainMachine& m : plain)
        {
            const PlainState& state = plainStates[m.current];
            m.currentPrevious = m.currentTime;
            // Time moves before the transitions are tested, so the source state has already played
            // this frame when it fires.
            m.currentTime += dt / state.duration;
            m.currentNormalized = m.currentTime;
            m.currentPath = state.fullPathID;
            Fill(m.currentLeaf, state, 1.0f);
            m.nextLeaf.count = 0;
            m.blend = 0.0f;
            m.autoWeight = 1.0f;
            bool fired = false;
            // Conditions are ignored while a transition runs, so a blend can't be interrupted.
            if (m.inTransition == 0)
            {
                const Condition* conditions = flat.data() + m.current * 6;
                for (uint32_t t = 0; t < 3 && !fired; ++t)
                {
                    bool passed = true;
                    for (uint32_t k = 0; k < 2 && passed; ++k)
                    {
                        const Condition& c = conditions[t * 2 + k];
                        passed = c.isFloat ? v.m_FloatValues[c.slot] > c.threshold : v.m_BoolValues[c.slot];
                    }
                    if (passed)
                    {
                        // Consuming waits until both conditions have passed; a trigger whose float
                        // condition fails is left alone. Only the flag is written and the bool
                        // value stays up, so machines later in the loop still see the same trigger
                        // this frame.
                        for (uint32_t k = 0; k < 2; ++k)
                        {
                            const Condition& c = conditions[t * 2 + k];
                            if (!c.isFloat)
                            {
                                triggers[c.slot] = 1;
                            }
                        }
                        fired = true;
                        m.inTransition = 1;
                        m.next = state.destinations[t];
                        m.transitionDuration = state.transitionDurations[t];
                        m.transitionTime = 0.0f;
                    }
                }
            }
            // A transition that has just fired passes this test and runs its first frame at once,
            // with a blend of 0.
            if (m.inTransition == 0)
            {
                continue;
            }
            // Progress is the source state's step divided by the transition's fraction. At 60
            // frames per second, a state of 1 s steps by 0.0167, and 0.0167 / 0.2 = 0.083, so the
            // blend takes about 12 frames after the firing one, which adds nothing.
            m.transitionTime += fired ? 0.0f : dt / state.duration / m.transitionDuration;
            m.blend = std::clamp(m.transitionTime, 0.0f, 1.0f);
            const PlainState& next = plainStates[m.next];
            const float step = dt / next.duration;
            // On the firing frame the next state stands at 0 and its previous time lies one step
            // before that. For a state of 1.2 s at 60 frames per second the step is 0.0139, so the
            // pair is -0.0139 and 0.
            m.nextPrevious = fired ? -step : m.nextTime;
            m.nextTime = fired ? 0.0f : m.nextTime + step;
            m.nextNormalized = m.nextTime;
            m.nextPath = next.fullPathID;
            Fill(m.nextLeaf, next, 1.0f);
            // The next state keeps its time when it takes over, so its playback doesn't jump. The
            // outputs of this frame still describe the state being left as current, with a blend
            // of 1 towards the other. The new state's own transitions are first tested in the next
            // frame.
            if (m.transitionTime >= 1.0f)
            {
                m.current = m.next;
                m.currentTime = m.nextTime;
                m.inTransition = 0;
                m.transitionTime = 0.0f;
                m.blend = 1.0f;
            }
        }
    }

    // The clip's length read every frame, as the real step must, and the duration and step from it.
    void Duration(PlainDuration& cache, uint32_t index, float weight, float dt) const
    {
        const PlainState& state = plainStates[index];
        const ClipMuscleConstant* clip = clips[size_t(state.clip)];
        const float length = clip->m_StopTime - clip->m_StartTime;
        // With a steady weight and frame time this misses only when the state changes. The key is
        // compared exactly, so the smallest change in any input recomputes both results.
        if (cache.state != index || cache.length != length || cache.weight != weight || cache.deltaTime != dt)
        {
            // For a length of 1.1 s with a node duration, weight and speed of 1, the duration is
            // 1.1 s and a frame of 1/60 s steps by 0.0152.
            const float duration = std::fabs(length * state.nodeDuration) * weight / state.speed;
            cache = {index, length, weight, dt, duration, dt / duration};
        }
    }

    static void Advance(FullPlainOutput& out, const PlainState& state, float time, float previous, uint32_t started)
    {
        out.normalizedTime = time;
        out.previousTime = previous;
        out.fullPathID = state.fullPathID;
        // A mask that was set earlier in the frame wins. The firing code relies on this: it sets
        // the next state's mask to enter, and this call must not turn it into update.
        if (out.messageMask == kStateMaskUndecided)
        {
            out.messageMask = started == 1 ? kStateMaskEnter : kStateMaskUpdate;
        }
        out.ikOnFeet = state.ikOnFeet;
        out.writeDefaultValues = state.writeDefaultValues;
        Fill(out.leaf, state, 1.0f);
    }

    // Follows the order of PlainStep, and its blend must come out bit for bit as
    // StateMachineStep's, because the check compares them for equality. Rearranging the arithmetic
    // here can therefore make the check abort.
    void FullPlainStep(std::vector<FullPlainMachine>& plain)
    {
        const float dt = input.m_DeltaTime;
        const float motionWeight = input.m_MotionSetWeights[0];
        const uint32_t started = uint32_t(input.m_Started);
        const ValueArray& v = *values;
        for (FullPlainMachine& m : plain)
        {
            m.blend = 0.0f;
            m.interrupted = 0;
            m.currentOut.leaf.count = 0;
            m.nextOut.leaf.count = 0;
            // Both masks must be reset before Advance runs, or the previous frame's decision would
            // stick.
            m.currentOut.messageMask = kStateMaskUndecided;
            m.nextOut.messageMask = kStateMaskUndecided;
            const PlainState& state = plainStates[m.current];
            Duration(m.currentCache, m.current, motionWeight, dt);
            const float duration = m.currentCache.duration;
            const float step = m.currentCache.step;
            const float previous = m.currentTime;
            m.currentTime += step;
            m.currentDuration = duration;
            Advance(m.currentOut, state, m.currentTime, previous, started);
            m.autoWeight = 1.0f;
            bool fired = false;
            if (m.inTransition == 0 && anyStateCount == 0)
            {
                const Condition* conditions = flat.data() + m.current * 6;
                for (uint32_t t = 0; t < 3 && !fired; ++t)
                {
                    bool passed = true;
                    for (uint32_t k = 0; k < 2 && passed; ++k)
                    {
                        const Condition& c = conditions[t * 2 + k];
                        passed = c.isFloat ? v.m_FloatValues[c.slot] > c.threshold : v.m_BoolValues[c.slot];
                    }
                    if (passed)
                    {
                        for (uint32_t k = 0; k < 2; ++k)
                        {
                            const Condition& c = conditions[t * 2 + k];
                            if (!c.isFloat)
                            {
                                triggers[c.slot] = 1;
                            }
                        }
                        fired = true;
                        m.inInterrupted = m.inTransition;
                        m.inTransition = 1;
                        m.transitionType = 1;
                        m.next = state.destinations[t];
                        m.transitionIndex = int32_t(t);
                        // Source and start time are those of the state being left, which stays
                        // current until the blend completes.
                        m.transitionSource = int32_t(m.current);
                        m.transitionDuration = state.transitionDurations[t];
                        m.transitionOffset = state.transitionOffsets[t];
                        m.transitionTime = 0.0f;
                        m.transitionStart = m.currentTime;
                        m.activeGoto = 1;
                        m.request.m_StateID = 0;
                        m.request.m_NormalizedTime = m.transitionOffset;
                        m.request.m_TimeOffset = 0.0f;
                        // Path and mask of the next state are set at the moment of firing; Advance
                        // later writes the same path again and keeps the mask.
                        m.nextOut.fullPathID = plainStates[m.next].fullPathID;
                        m.nextOut.messageMask = kStateMaskEnter;
                    }
                }
                m.interrupted = 0;
            }
            if (m.inTransition == 0)
            {
                continue;
            }
            m.transitionTime += (fired ? 0.0f : step) / m.transitionDuration;
            m.blend = std::clamp(m.transitionTime, 0.0f, 1.0f);
            const PlainState& next = plainStates[m.next];
            Duration(m.nextCache, m.next, motionWeight, dt);
            const float nextDuration = m.nextCache.duration;
            const float nextStep = m.nextCache.step;
            float nextPrevious = m.nextTime;
            if (m.activeGoto != 0)
            {
                // The request's offset is in seconds and is divided by the next state's duration
                // to add to the normalized time. With an offset of 0 the state simply starts at
                // the transition's offset.
                m.nextTime = m.request.m_NormalizedTime + m.request.m_TimeOffset / nextDuration;
                // The time before a jump isn't the state's last time but one step back from its
                // landing point, so the interval covers a normal frame.
                nextPrevious = m.nextTime - nextStep;
                m.activeGoto = 0;
                m.request.m_TimeOffset = 0.0f;
            }
            else
            {
                m.nextTime += nextStep;
            }
            m.nextDuration = nextDuration;
            Advance(m.nextOut, next, m.nextTime, nextPrevious, started);
            if (m.transitionTime >= 1.0f)
            {
                // The left state's index and duration must be saved before current and
                // currentDuration are overwritten below.
                m.exitState = m.current;
                m.exitDuration = m.currentDuration;
                // Written after Advance has run for this state, so it replaces the update or enter
                // mask chosen earlier in the frame.
                m.currentOut.messageMask = kStateMaskExit;
                m.inTransition = 0;
                m.transitionTime = 0.0f;
                m.transitionIndex = -1;
                m.transitionSource = -1;
                m.transitionOffset = 0.0f;
                m.current = m.next;
                m.inInterrupted = 0;
                m.currentTime = m.nextTime;
                m.currentDuration = m.nextDuration;
                // Cached values move along with the state, so the next frame's lookup for the new
                // current state hits and needs no division.
                m.currentCache = m.nextCache;
                m.blend = 1.0f;
            }
        }
    }

    // Sets all values from the frame number alone, so runs that start at frame 0 see the same
    // sequence. Every benchmark calls it inside its timed loop, once per thousand machines.
    void Move(int64_t frame)
    {
        for (uint32_t i = 0; i < values->m_FloatCount; ++i)
        {
            values->m_FloatValues[i] = std::sin(float(frame) * 0.05f + float(i));
        }
        for (uint32_t i = 0; i < values->m_BoolCount; ++i)
        {
            // Each bool is up for one frame in seven, offset by its slot, so a transition needs
            // that frame to fall where its sine is above 0.9. For slot 1 of both arrays this
            // happens at frame 6: sin(1.3) is 0.964 and (6 + 1) % 7 is 0.
            values->m_BoolValues[i] = ((frame + i) % 7) == 0;
        }
    }

    // Must stay the first member: members are destroyed in reverse order, so the allocator
    // outlives the others that may refer to its memory.
    memory::ChainedAllocator allocator{1 << 16};
    ControllerConstantBuilder builder;
    ControllerConstant* constant = nullptr;
    const StateMachineConstant* machine = nullptr;
    ValueArray* values = nullptr;
    std::vector<uint8_t> triggers;
    std::vector<const ClipMuscleConstant*> clips;
    BlendTreeClipTable table;
    const StateMachineTables* shared = nullptr;
    std::vector<StateMachineMemory*> memories;
    std::vector<StateMachineOutput*> outputs;
    std::vector<StateMachineWorkspace*> workspaces;
    std::vector<Condition> flat;
    std::vector<PlainState> plainStates;
    uint32_t anyStateCount = 0;
    // Never resized, since Step hands out addresses of its elements.
    std::vector<PlayRequest> requests = std::vector<PlayRequest>(kMachines);
    StateMachineInput input;
    float weight = 1.0f;
};

// Setup is built before the loop and so isn't timed. Machines carry their state from one iteration
// to the next, as they would over successive frames.
void BM_StateMachineStep(benchmark::State& state)
{
    Setup setup;
    int64_t frame = 0;
    for (auto _ : state)
    {
        setup.Move(frame++);
        setup.Step();
        benchmark::DoNotOptimize(setup.memories[0]->m_CurrentStateIndex);
    }
    state.SetItemsProcessed(state.iterations() * kMachines);
}

// Keeps only a state index per machine. A passing transition switches state at once, without a
// blend, so this loop tests conditions every frame and soon walks different states from the steps.
void BM_FlatConditionLoop(benchmark::State& state)
{
    Setup setup;
    std::vector<uint32_t> current(kMachines, 0);
    int64_t frame = 0;
    for (auto _ : state)
    {
        setup.Move(frame++);
        const ValueArray& values = *setup.values;
        for (int m = 0; m < kMachines; ++m)
        {
            const Condition* conditions = setup.flat.data() + current[size_t(m)] * 6;
            for (int t = 0; t < 3; ++t)
            {
                bool passed = true;
                for (int k = 0; k < 2 && passed; ++k)
                {
                    const Condition& c = conditions[t * 2 + k];
                    passed = c.isFloat ? values.m_FloatValues[c.slot] > c.threshold : values.m_BoolValues[c.slot];
                }
                if (passed)
                {
                    // Computes the destination from the ring layout of EightStates instead of
                    // looking it up: the third transition (t = 2) of state 6 leads to (6 + 2 + 1)
                    // % 8 = 1. It must change if the destinations there do.
                    current[size_t(m)] = (current[size_t(m)] + uint32_t(t) + 1) % kStates;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(current.data());
    }
    state.SetItemsProcessed(state.iterations() * kMachines);
}

// The plain steps must walk the states StateMachineStep walks, or they measure other work.
void CheckPlainStepFollows()
{
    Setup setup;
    std::vector<PlainMachine> plain(kMachines);
    std::vector<FullPlainMachine> full(kMachines);
    int transitions = 0;
    // Six hundred frames are ten seconds at the frame time set in Setup. All three steps run on
    // the same values within a frame, so they can be compared directly after it.
    for (int64_t frame = 0; frame < 600; ++frame)
    {
        setup.Move(frame);
        setup.Step();
        setup.PlainStep(plain);
        setup.FullPlainStep(full);
        for (int m = 0; m < kMachines; ++m)
        {
            const StateMachineMemory& memory = *setup.memories[size_t(m)];
            const StateMachineOutput& output = *setup.outputs[size_t(m)];
            const FullPlainMachine& f = full[size_t(m)];
            // The simple step is held to state and transition flag only, while the full one must
            // also match the current state's message mask and the blend factor.
            if (memory.m_CurrentStateIndex != plain[size_t(m)].current ||
                memory.m_InTransition != plain[size_t(m)].inTransition || memory.m_CurrentStateIndex != f.current ||
                memory.m_InTransition != f.inTransition ||
                output.m_CurrentState.m_MessageMask != f.currentOut.messageMask || output.m_BlendFactor != f.blend)
            {
                std::fprintf(stderr, "plain step left the machine at frame %lld\n", static_cast<long long>(frame));
                std::abort();
            }
            transitions += memory.m_InTransition;
        }
    }
    // Without this, machines that all sat in state 0 would agree on every frame and the check
    // would prove nothing about transitions.
    if (transitions == 0)
    {
        std::fprintf(stderr, "no machine ever ran a transition\n");
        std::abort();
    }
}

void BM_PlainStateMachineStep(benchmark::State& state)
{
    // Runs outside the timed loop and aborts the whole program on a mismatch. It is called from
    // this benchmark alone, so a filter that leaves this one out also skips the check.
    CheckPlainStepFollows();
    Setup setup;
    std::vector<PlainMachine> plain(kMachines);
    int64_t frame = 0;
    for (auto _ : state)
    {
        setup.Move(frame++);
        setup.PlainStep(plain);
        benchmark::DoNotOptimize(plain.data());
        // Together with the escaped pointer above, this makes the compiler treat the machines'
        // memory as read, so it can't drop the stores of fields that no code here reads back.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMachines);
}

void BM_FullPlainStateMachineStep(benchmark::State& state)
{
    Setup setup;
    std::vector<FullPlainMachine> plain(kMachines);
    int64_t frame = 0;
    for (auto _ : state)
    {
        setup.Move(frame++);
        setup.FullPlainStep(plain);
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMachines);
}

// Registered with the real step and its like-with-like baseline next to each other, so their times
// appear on adjacent rows of the report.
BENCHMARK(BM_StateMachineStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullPlainStateMachineStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainStateMachineStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatConditionLoop)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
