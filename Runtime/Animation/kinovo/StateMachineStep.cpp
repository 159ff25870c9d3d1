#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/StateMachineBehaviourSender.h"
#include "Runtime/Animation/StateMachineConstant.h"
#include "Runtime/Animation/ValueArray.h"
#include "Runtime/Animation/kinovo/StateMachine.h"
#include "Runtime/Animation/kinovo/StateMachineTables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

// The state machine step: the one-clip step from the constant tables, and the choice between it
// and the step through the constant's records.
namespace kinovo
{
namespace
{
// IsStepAborted inverted, without the call: the step asks it after each firing.
bool BehavioursBound(const StateMachineInput& input)
{
    const BehaviourMessageContext* context = input.m_BehaviourContext;
    return context == nullptr || context->m_Sender == nullptr || context->m_Sender->IsBound();
}

// The values a step's conditions read, their base pointers resolved once. The tables' slot counts
// were checked against the array's, so no test checks its index.
struct ConditionValues
{
    const float* floats;
    const bool* bools;
    // Ints are rare: resolved by the tests that read them.
    const ValueArray* array;
};

// Tests by kind in ordered branches rather than one jump table: conditions of alternating kinds
// then cost no mispredicted indirect jumps.
bool PassesTest(const TableCondition& condition, const ConditionValues& values)
{
    const uint32_t index = condition.m_Index;
    const uint32_t test = condition.m_Test;
    if (test >= kTableTestFloatGreater)
    {
        const float value = values.floats[index];
        return test == kTableTestFloatGreater ? value > condition.m_Threshold : value < condition.m_Threshold;
    }
    if (test <= kTableTestBoolIfNot)
    {
        return test != kTableTestNever && values.bools[index] == (test == kTableTestBoolIf);
    }
    const float value = float(values.array->m_IntValues[index]);
    switch (test)
    {
        case kTableTestIntEquals:
            return value == condition.m_Threshold;
        case kTableTestIntNotEqual:
            return value != condition.m_Threshold;
        case kTableTestIntGreater:
            return value > condition.m_Threshold;
        default:
            return value < condition.m_Threshold;
    }
}

// Whether all `count` conditions from `condition` pass; true for none.
bool PassesConditions(const TableCondition* condition, uint32_t count, const ConditionValues& values)
{
    for (const TableCondition* const end = condition + count; condition != end; ++condition)
    {
        if (!PassesTest(*condition, values))
        {
            return false;
        }
    }
    return true;
}

// A transition with an exit time: whether it passes, and how far past the exit time the state ran.
// Out of line: most transitions have none.
[[gnu::noinline]] bool PassesTimedTransition(const TableTransition& transition, const TableCondition* conditions,
                                             const ConditionValues& values, float current, float previous,
                                             float& overshoot)
{
    float past = 0.0f;
    const bool crossed = CrossesExitTime(transition.m_ExitTime, current, previous, past);
    overshoot = past;
    return crossed && PassesConditions(conditions + transition.m_ConditionStart, transition.m_ConditionCount, values);
}

// The position of the first of `count` transitions that passes its exit time and conditions, as
// the general step tests them, and may fire (outside a transition, only one that allows it goes
// back to the current state); `count` when none does. `overshoot` is the last tested one's: one
// whose exit time passed keeps it even when a condition then fails.
uint32_t FirstPassing(const TableTransition* transitions, uint32_t count, const TableCondition* conditions,
                      const ConditionValues& values, float current, float previous, bool inTransition,
                      uint32_t currentState, float& overshoot)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const TableTransition& transition = transitions[i];
        bool passed = false;
        if (transition.m_HasExitTime != 0)
        {
            passed = PassesTimedTransition(transition, conditions, values, current, previous, overshoot);
        }
        else
        {
            // Without an exit time a transition needs a condition.
            overshoot = 0.0f;
            passed = transition.m_ConditionCount != 0 &&
                     PassesConditions(conditions + transition.m_ConditionStart, transition.m_ConditionCount, values);
        }
        if (passed &&
            (transition.m_CanTransitionToSelf != 0 || inTransition || transition.m_Destination != currentState))
        {
            return i;
        }
    }
    return count;
}

// The one-clip step reads a state's cache key as two 64-bit words.
static_assert(offsetof(StateStepCache, m_Length) == 0 && offsetof(StateStepCache, m_Weight) == 4 &&
              offsetof(StateStepCache, m_DeltaTime) == 8 && offsetof(StateStepCache, m_Valid) == 12 &&
              std::endian::native == std::endian::little);
// A state's row is found by a shift.
static_assert(sizeof(TableState) == 32);

uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Blend1DWeights over `n` (at least 1) strictly ascending thresholds, value for value: the children
// below and above x's interval weigh nothing (the one whose upper threshold x meets exactly gets
// -0, as the general formula gives it). Answers the lower child of the interval.
uint32_t AscendingBlend1DWeights(const float* t, uint32_t n, float x, float* weights)
{
    x = std::max(x, t[0]);
    x = std::min(x, t[n - 1]);
    uint32_t j = 0;
    while (j + 1 < n && x >= t[j + 1])
    {
        ++j;
    }
    std::fill_n(weights, n, 0.0f);
    if (j + 1 == n)
    {
        weights[j] = 1.0f;
    }
    else
    {
        weights[j] = (x - t[j + 1]) / (t[j] - t[j + 1]);
        weights[j + 1] = (x - t[j]) / (t[j + 1] - t[j]);
    }
    if (j > 0 && x == t[j])
    {
        weights[j - 1] = (x - t[j]) / (t[j - 1] - t[j]);
    }
    return j;
}

// The duration of state `index`, a 1D tree over clip leaves, its leaves added to its output, as the
// general step evaluates it: its weights move with the parameter, so the state's cache keeps what
// its divisions gave and the values they came from, bit for bit.
// A resolved tree's leaves into `leafSet` and its duration, as EvaluateStateMotionOfRow gives them
// for a state of one motion set through the tree's constant; `step` is the frame time over the
// duration.
float ResolvedClipTreeMotion(const StateMachineTables& tables, const TableTree& tree, const TableState& row,
                             const StateMachineInput& input, BlendTreeSet& set, LeafSet& leafSet,
                             const BlendTreeClipTable& clips, StateStepCache& cache, float& step)
{
    BlendTreeInput& treeInput = *set.m_Inputs[0];
    treeInput.m_Values = tables.m_Values;
    treeInput.m_ValueArray = input.m_Values;
    const uint32_t children = tree.m_ChildCount;
    float* weights = set.m_Workspaces[0]->m_ChildWeights;
    const ValueArray* parameters = input.m_Values;
    float x = 0.0f;
    // The children that may weigh, their weights from `picked` on.
    uint32_t first = 0;
    uint32_t end = children;
    const float* picked = weights;
    if (tree.m_HasParameter != 0 && parameters != nullptr && tree.m_ParameterSlot < parameters->m_FloatCount &&
        std::isfinite(x = parameters->m_FloatValues[tree.m_ParameterSlot]))
    {
        if (tree.m_Ascending != 0)
        {
            // Mostly taken: the parameter keeps its value, and the weights' divisions leave the chain.
            if (cache.m_TreeWeightsValid == 0 || cache.m_TreeParameter != Bits(x)) [[unlikely]]
            {
                const uint32_t j =
                    AscendingBlend1DWeights(tree.m_Blend->m_ChildThresholdArray.begin(), children, x, weights);
                cache.m_TreeParameter = Bits(x);
                cache.m_TreeFirst = j;
                cache.m_TreeWeights[0] = weights[j];
                cache.m_TreeWeights[1] = j + 1 < children ? weights[j + 1] : 0.0f;
                cache.m_TreeWeightsValid = 1;
            }
            first = cache.m_TreeFirst;
            end = std::min(first + 2, children);
            picked = cache.m_TreeWeights;
        }
        else
        {
            Blend1DWeights(*tree.m_Blend, x, weights);
        }
    }
    else
    {
        std::fill_n(weights, children, 0.0f);
    }
    const uint32_t outputCapacity = set.m_Outputs[0]->m_Capacity;
    const TableTreeChild* rows = tables.m_TreeChildren + tree.m_FirstChild;
    const float weight = 1.0f;
    float duration = 0.0f;
    float weightSum = 0.0f;
    uint32_t used = 0;
    bool copying = true;
    for (uint32_t c = first; c < end; ++c)
    {
        const float w = picked[c - first];
        if (!(w > 0.0f))
        {
            continue;
        }
        const TableTreeChild& child = rows[c];
        const ClipMuscleConstant* clip = clips.Get(child.m_ClipEntry);
        const float length = clip != nullptr ? clip->m_StopTime - clip->m_StartTime : 0.0f;
        copying = copying && used < outputCapacity && child.m_Found != 0 && leafSet.m_Count < leafSet.m_Capacity;
        if (copying)
        {
            const uint32_t slot = leafSet.m_Count++;
            leafSet.m_ClipIndices[slot] = child.m_LeafClip;
            leafSet.m_Weights[slot] = w * weight;
            leafSet.m_TimeScales[slot] = child.m_TimeScale;
            leafSet.m_Mirrors[slot] = child.m_Mirror;
            leafSet.m_CycleOffsets[slot] = child.m_CycleOffset;
        }
        duration += std::fabs(length * child.m_NodeDuration) * w;
        weightSum += w;
        ++used;
    }
    const float setWeight = input.m_MotionSetWeights != nullptr ? input.m_MotionSetWeights[0] : 1.0f;
    // Mostly taken, as the one-clip step's cache.
    if (cache.m_TreeStepValid != 0 && cache.m_TreeSum == Bits(duration) && cache.m_TreeWeightSum == Bits(weightSum) &&
        cache.m_TreeSetWeight == Bits(setWeight) && cache.m_DeltaTime == Bits(input.m_DeltaTime)) [[likely]]
    {
        step = cache.m_Step;
        return cache.m_Duration;
    }
    const float treeDuration = weightSum == 0.0f ? 1.0f : weightSum < 1.0f ? duration / weightSum : duration;
    float motion = 0.0f;
    motion += treeDuration * setWeight * 1.0f;
    const float stateDuration = row.m_Speed == 0.0f ? std::numeric_limits<float>::infinity() : motion / row.m_Speed;
    step = input.m_DeltaTime / (stateDuration == 0.0f ? 1.0f : stateDuration);
    cache.m_TreeSum = Bits(duration);
    cache.m_TreeWeightSum = Bits(weightSum);
    cache.m_TreeSetWeight = Bits(setWeight);
    cache.m_TreeStepValid = 1;
    return stateDuration;
}

// Answers the duration of tree state `index` and sets `step`, the frame time over it; the caller
// writes the cache's duration, step and frame time.
[[gnu::noinline]] float ClipTreeDuration(const StateMachineTables& tables, uint32_t index, const TableState& row,
                                         const StateMachineInput& input, BlendTreeSet& set, StateOutput& output,
                                         const BlendTreeClipTable& clips, StateStepCache& cache, float& step)
{
    const TableTree& tree = tables.m_Trees[index];
    if (tree.m_Resolved != 0 && set.m_MotionSetCount != 0 && tree.m_ChildCount + 1 <= set.m_Workspaces[0]->m_Count)
    {
        return ResolvedClipTreeMotion(tables, tree, row, input, set, output.m_LeafSets[0], clips, cache, step);
    }
    cache.m_TreeStepValid = 0;
    const float motion = EvaluateStateMotionOfRow(*tables.m_Constant->m_StateConstantArray[index], output, set,
                                                  tables.m_Values, input, clips, tables.m_OneClipLeaves + index);
    const float duration = row.m_Speed == 0.0f ? std::numeric_limits<float>::infinity() : motion / row.m_Speed;
    step = input.m_DeltaTime / (duration == 0.0f ? 1.0f : duration);
    return duration;
}

// The state's one clip as its leaf (its leaf set's count already 0): answers its duration in
// seconds, and `step`, the frame time over the duration (1 for a duration of 0).
[[gnu::always_inline]] inline float OneClipDuration(const TableState& state, StateStepCache& cache,
                                                    const StateMachineInput& input, float weight, StateOutput& output,
                                                    const BlendTreeClipTable& clips, float& step)
{
    // A state without motion names no entry, so it finds no clip.
    const ClipMuscleConstant* clip = clips.Get(state.m_ClipEntry);
    const float length = clip != nullptr ? clip->m_StopTime - clip->m_StartTime : 0.0f;
    LeafSet& leafSet = output.m_LeafSets[0];
    if ((state.m_Flags & TableState::kFillsLeaf) != 0 && leafSet.m_Capacity != 0)
    {
        leafSet.m_Count = 1;
        leafSet.m_ClipIndices[0] = state.m_LeafClip;
        leafSet.m_Weights[0] = 1.0f;
        leafSet.m_TimeScales[0] = state.m_TimeScale;
        leafSet.m_Mirrors[0] = state.m_Mirror;
        leafSet.m_CycleOffsets[0] = state.m_CycleOffset;
    }
    const uint32_t lengthBits = Bits(length);
    const uint32_t weightBits = Bits(weight);
    const uint32_t deltaBits = Bits(input.m_DeltaTime);
    // The cache's fields pairwise, as two 64-bit words: the cache is valid when it holds 1.
    uint64_t cached[2];
    std::memcpy(cached, &cache, sizeof(cached));
    const uint64_t key[2] = {lengthBits | uint64_t(weightBits) << 32, deltaBits | uint64_t(1) << 32};
    // Mostly taken: the divisions then leave the chain each frame waits on.
    if (((cached[0] ^ key[0]) | (cached[1] ^ key[1])) == 0) [[likely]]
    {
        step = cache.m_Step;
        return cache.m_Duration;
    }
    // The sum over motion sets the general step forms, for its one set and no later ones.
    float motion = 0.0f;
    if ((state.m_Flags & TableState::kNoMotion) == 0)
    {
        motion += std::fabs(length * state.m_NodeDuration) * weight * 1.0f;
    }
    const float speed = state.m_Speed;
    const float duration = speed == 0.0f ? std::numeric_limits<float>::infinity() : motion / speed;
    step = input.m_DeltaTime / (duration == 0.0f ? 1.0f : duration);
    // The one-clip fields alone: a one-clip state never reads the tree's.
    cache.m_Length = lengthBits;
    cache.m_Weight = weightBits;
    cache.m_DeltaTime = deltaBits;
    cache.m_Valid = 1;
    cache.m_Duration = duration;
    cache.m_Step = step;
    return duration;
}

// State `index`'s leaves and its time advanced, as the general step advances a state; `step` is the
// frame time over the duration. Answers its duration in seconds.
template <bool kCurrent, bool kTree>
[[gnu::always_inline]] inline float AdvanceTableState(const StateMachineTables& tables, uint32_t index,
                                                      StateMachineWorkspace& workspace, const StateMachineInput& input,
                                                      float weight, StateMachineMemory& memory, StateOutput& output,
                                                      const BlendTreeClipTable& clips, float& step)
{
    const TableState& state = tables.m_States[index];
    StateStepCache& cache = workspace.m_StepCache[index];
    output.m_IKOnFeet = state.m_IKOnFeet;
    output.m_WriteDefaultValues = state.m_WriteDefaultValues;
    float duration = 0.0f;
    if constexpr (kTree)
    {
        duration = ClipTreeDuration(tables, index, state, input, workspace.m_BlendTreeSet, output, clips, cache, step);
        // Never valid as the one-clip key; a transition's blend reads the step and weight, and the
        // tree's own key the frame time.
        cache.m_Length = 0;
        cache.m_Weight = Bits(weight);
        cache.m_DeltaTime = Bits(input.m_DeltaTime);
        cache.m_Valid = 0;
        cache.m_Duration = duration;
        cache.m_Step = step;
    }
    else
    {
        duration = OneClipDuration(state, cache, input, weight, output, clips, step);
    }
    float time = 0.0f;
    float previous = 0.0f;
    if constexpr (kCurrent)
    {
        // A pending play request sends the step to the general path, so the current state's time
        // simply moves on.
        previous = memory.m_CurrentStatePreviousTime;
        time = previous + step;
        memory.m_CurrentStatePreviousTime = time;
        memory.m_CurrentStateDuration = duration;
    }
    else
    {
        // A transition fired this step asks, through the request, for the next state's start time.
        PlayRequest* request = input.m_PlayRequest;
        if (memory.m_ActiveGotoState != 0 && request != nullptr && request->m_StateID == 0)
        {
            const float d = duration == 0.0f ? 1.0f : duration;
            time = request->m_NormalizedTime + (std::isinf(d) ? 0.0f : request->m_TimeOffset / d);
            previous = time - step;
            memory.m_ActiveGotoState = 0;
            request->m_TimeOffset = 0.0f;
        }
        else
        {
            previous = memory.m_NextStatePreviousTime;
            time = previous + step;
        }
        memory.m_NextStatePreviousTime = time;
        memory.m_NextStateDuration = duration;
    }
    output.m_NormalizedTime = time;
    output.m_PreviousNormalizedTime = previous;
    output.m_FullPathID = state.m_FullPathID;
    // The current state's mask was just cleared; a transition fired this step has set the next's.
    if (kCurrent || output.m_MessageMask == kStateMaskUndecided)
    {
        output.m_MessageMask = input.m_Started == 1 ? kStateMaskEnter : kStateMaskUpdate;
    }
    return duration;
}

// The tree states' advance out of line: it calls out, which the one-clip advance does not.
template <bool kCurrent>
[[gnu::noinline]] float AdvanceClipTreeState(const StateMachineTables& tables, uint32_t index,
                                             StateMachineWorkspace& workspace, const StateMachineInput& input,
                                             float weight, StateMachineMemory& memory, StateOutput& output,
                                             const BlendTreeClipTable& clips, float& step)
{
    return AdvanceTableState<kCurrent, true>(tables, index, workspace, input, weight, memory, output, clips, step);
}

// `kTrees`: the machine has states of a 1D tree (the tables' m_ClipTrees); without, the step
// compiles as the one-clip step alone.
template <bool kCurrent, bool kTrees>
[[gnu::always_inline]] inline float
AdvanceOneClipState(const StateMachineTables& tables, uint32_t index, StateMachineWorkspace& workspace,
                    const StateMachineInput& input, float weight, StateMachineMemory& memory, StateOutput& output,
                    const BlendTreeClipTable& clips, float& step)
{
    if (kTrees && (tables.m_States[index].m_Flags & TableState::kClipTree1D) != 0)
    {
        return AdvanceClipTreeState<kCurrent>(tables, index, workspace, input, weight, memory, output, clips, step);
    }
    return AdvanceTableState<kCurrent, false>(tables, index, workspace, input, weight, memory, output, clips, step);
}

// The transition of the lists that runs, or null; the memory's indices were checked.
const TableTransition* RunningTransition(const StateMachineTables& tables, const StateMachineMemory& memory)
{
    const uint32_t list = uint32_t(memory.m_TransitionSourceStateIndex + 1);
    const uint32_t index = tables.m_ListStart[list] + uint32_t(memory.m_TransitionIndex);
    return index < tables.m_ListStart[list + 1] ? &tables.m_Transitions[index] : nullptr;
}

// The records of one step of a machine the one-clip step applies to.
struct StepRecords
{
    const StateMachineTables& tables;
    const StateMachineInput& input;
    StateMachineOutput& output;
    StateMachineMemory& memory;
    StateMachineWorkspace& workspace;
    const BlendTreeClipTable& clips;
};

// Starts `transition`, list `list`'s `index`th, whose test passed with `overshoot`; false when the
// animator was unbound while resolving its destination.
bool FireTransition(const StepRecords& records, uint32_t list, uint32_t index, float current, float overshoot)
{
    const StateMachineTables& tables = records.tables;
    const StateMachineInput& input = records.input;
    StateMachineMemory& memory = records.memory;
    const TableTransition& transition = tables.m_Transitions[tables.m_ListStart[list] + index];
    if (uint8_t* flags = records.workspace.m_TriggerFlags)
    {
        for (uint32_t t = 0; t < transition.m_TriggerCount; ++t)
        {
            flags[tables.m_TriggerSlots[transition.m_TriggerStart + t]] = 1;
        }
    }
    memory.m_InInterruptedTransition = memory.m_InTransition;
    memory.m_InTransition = 1;
    memory.m_TransitionType = kTransitionTypeNormal;
    memory.m_NextStateIndex = IsStateDestination(transition.m_Destination) && BehavioursBound(input)
                                  ? transition.m_Destination
                                  : ResolveDestination(*tables.m_Constant, tables.m_Values, input.m_Values,
                                                       transition.m_Destination, input, memory, records.workspace);
    if (!BehavioursBound(input))
    {
        return false;
    }
    memory.m_TransitionIndex = int32_t(index);
    memory.m_TransitionSourceStateIndex = int32_t(list) - 1;
    memory.m_TransitionDuration = transition.m_Duration;
    memory.m_TransitionOffset = transition.m_Offset;
    memory.m_TransitionTime = 0.0f;
    memory.m_TransitionStartTime = transition.m_HasExitTime != 0 ? transition.m_ExitTime : current;
    memory.m_ActiveGotoState = 1;
    if (PlayRequest* request = input.m_PlayRequest)
    {
        request->m_StateID = 0;
        request->m_NormalizedTime = memory.m_TransitionOffset;
        request->m_TimeOffset =
            std::isinf(memory.m_CurrentStateDuration) ? 0.0f : overshoot * memory.m_CurrentStateDuration;
    }
    records.output.m_NextState.m_FullPathID = tables.m_States[memory.m_NextStateIndex].m_FullPathID;
    records.output.m_NextState.m_MessageMask = kStateMaskEnter;
    return true;
}

// The running transition's blend and the next state, once the lists were scanned: `fired` when a
// transition started this step, `overshoot` the last tested transition's. The current state's
// frame time over its duration is its cache's step.
template <bool kTrees>
[[gnu::always_inline]] inline void BlendTransition(const StepRecords& records, bool fired, float overshoot)
{
    const StateMachineTables& tables = records.tables;
    StateMachineOutput& output = records.output;
    StateMachineMemory& memory = records.memory;
    if (memory.m_InTransition == 0)
    {
        return;
    }
    const bool currentEmpty = output.m_CurrentState.m_LeafSets[0].m_Count == 0;
    // The current state's cache holds this frame's step and weight: a message sent while a
    // transition fired may have changed the weights since.
    const StateStepCache& current = records.workspace.m_StepCache[memory.m_CurrentStateIndex];
    const float s = fired ? 0.0f : current.m_Step;
    const float delta = memory.m_TransitionDuration == 0.0f ? 1.0f : (s + overshoot) / memory.m_TransitionDuration;
    memory.m_TransitionTime += delta;
    output.m_BlendFactor = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);
    const StateMachineInput& input = records.input;
    const float weight = std::bit_cast<float>(current.m_Weight);
    float nextStep = 0.0f;
    const uint32_t nextState = memory.m_NextStateIndex;
    AdvanceOneClipState<false, kTrees>(tables, nextState, records.workspace, input, weight, memory, output.m_NextState,
                                       records.clips, nextStep);
    const bool nextEmpty = output.m_NextState.m_LeafSets[0].m_Count == 0;
    if (!currentEmpty && nextEmpty)
    {
        memory.m_MotionSetAutoWeightArray[0] = 1.0f - output.m_BlendFactor;
    }
    else if (currentEmpty && !nextEmpty)
    {
        memory.m_MotionSetAutoWeightArray[0] = output.m_BlendFactor;
    }
    if (memory.m_TransitionTime >= 1.0f)
    {
        CompleteTransition(memory, output);
    }
}

// The step's transitions when lists are to be scanned in or after a transition, or when one may
// fire: the lists the interruption source names, then the blend.
template <bool kTrees>
[[gnu::noinline]] void ScanAndBlend(const StateMachineTables& tables, const StateMachineInput& input,
                                    StateMachineOutput& output, StateMachineMemory& memory,
                                    StateMachineWorkspace& workspace, const BlendTreeClipTable& clips)
{
    const StepRecords records{tables, input, output, memory, workspace, clips};
    const ValueArray* parameters = input.m_Values;
    const float c = output.m_CurrentState.m_NormalizedTime;
    const float p = output.m_CurrentState.m_PreviousNormalizedTime;
    const uint32_t currentState = memory.m_CurrentStateIndex;
    const uint8_t wasInTransition = memory.m_InTransition;
    bool transitionFired = false;
    float overshoot = 0.0f;
    const ConditionValues values{parameters->m_FloatValues.Get(), parameters->m_BoolValues.Get(), parameters};
    const bool inTransition = wasInTransition != 0;
    // Scans a list's first `count` transitions and fires the first that passes; true when the scan
    // is over: a transition fired, or the animator was unbound while one fired.
    const auto scan = [&](uint32_t list, uint32_t count)
    {
        const uint32_t start = tables.m_ListStart[list];
        const uint32_t index = FirstPassing(tables.m_Transitions + start, count, tables.m_Conditions, values, c, p,
                                            inTransition, currentState, overshoot);
        if (index == count)
        {
            return false;
        }
        transitionFired = FireTransition(records, list, index, c, overshoot);
        output.m_Interrupted = transitionFired ? wasInTransition : 0;
        return true;
    };
    if (memory.m_InDynamicTransition == 0 && memory.m_TransitionIndex < 0)
    {
        // No transition of the lists runs: the any-state list, then the current state's, in full.
        const uint32_t anyCount = tables.m_ListStart[1];
        const uint32_t list = currentState + 1;
        const uint32_t count = tables.m_ListStart[list + 1] - tables.m_ListStart[list];
        if ((anyCount != 0 && scan(0, anyCount)) || (count != 0 && scan(list, count)))
        {
            if (!BehavioursBound(input))
            {
                return;
            }
        }
    }
    else if (const TableTransition* active =
                 memory.m_InDynamicTransition == 0 ? RunningTransition(tables, memory) : nullptr;
             memory.m_InDynamicTransition == 0 &&
             (active == nullptr || active->m_InterruptionSource != kInterruptionSourceNone))
    {
        // The lists the running transition's interruption source names; a source of none names none.
        uint32_t lists[3];
        const int32_t source = active != nullptr ? active->m_InterruptionSource : kInterruptionSourceSource;
        const uint32_t listCount = TransitionListOrder(source, currentState, memory.m_NextStateIndex, lists);
        const bool ordered = inTransition && active != nullptr && active->m_OrderedInterruption != 0;
        const uint32_t r = memory.m_TransitionSourceStateIndex < 0                         ? 0
                           : uint32_t(memory.m_TransitionSourceStateIndex) == currentState ? 1
                                                                                           : 2;
        const uint32_t own = !ordered ? uint32_t(-1) : r == 0 ? 0u : OwnListPosition(source, r);
        for (uint32_t k = 0; k < listCount && k <= own; ++k)
        {
            uint32_t count = tables.m_ListStart[lists[k] + 1] - tables.m_ListStart[lists[k]];
            if (k == own && r != 2)
            {
                count = std::min(count, uint32_t(memory.m_TransitionIndex));
            }
            // An empty list fires nothing and touches nothing.
            if (count != 0 && scan(lists[k], count))
            {
                if (!BehavioursBound(input))
                {
                    return;
                }
                break;
            }
        }
    }
    BlendTransition<kTrees>(records, transitionFired, overshoot);
}

// The blend of a running transition that no list may interrupt.
template <bool kTrees>
[[gnu::noinline]] void BlendOnly(const StateMachineTables& tables, const StateMachineInput& input,
                                 StateMachineOutput& output, StateMachineMemory& memory,
                                 StateMachineWorkspace& workspace, const BlendTreeClipTable& clips)
{
    BlendTransition<kTrees>(StepRecords{tables, input, output, memory, workspace, clips}, false, 0.0f);
}

// The step's transitions after the current state advanced, unless the step knows none fires
// outside a transition.
template <bool kTrees>
[[gnu::noinline]] void StepTransitions(const StateMachineTables& tables, const StateMachineInput& input,
                                       StateMachineOutput& output, StateMachineMemory& memory,
                                       StateMachineWorkspace& workspace, const BlendTreeClipTable& clips)
{
    // A running transition of the lists whose source is none, or a dynamic one, is interrupted by
    // none of them.
    const bool listsRun = memory.m_InDynamicTransition == 0 && memory.m_TransitionIndex >= 0;
    const TableTransition* active = listsRun ? RunningTransition(tables, memory) : nullptr;
    if (memory.m_InDynamicTransition != 0 ||
        (listsRun && active != nullptr && active->m_InterruptionSource == kInterruptionSourceNone))
    {
        BlendOnly<kTrees>(tables, input, output, memory, workspace, clips);
        return;
    }
    ScanAndBlend<kTrees>(tables, input, output, memory, workspace, clips);
}

// Whether the one-clip step serves these records this frame, but for the behaviours' binding,
// which the step asks itself. The transition's source is -1 for the any-state list or a state.
bool RecordsFit(const StateMachineTables& tables, const StateMachineConstant& constant, const StateMachineInput& input,
                const StateMachineOutput& output, const StateMachineMemory& memory,
                const StateMachineWorkspace& workspace)
{
    const uint32_t states = tables.m_StateCount;
    const ValueArray* parameters = input.m_Values;
    return tables.m_OneClipStep && tables.m_Constant == &constant && tables.m_Values == workspace.m_Values &&
           parameters != nullptr && memory.m_MotionSetCount == 1 && output.m_MotionSetCount == 1 &&
           (workspace.m_BlendTreeSet.m_HoldsOneClip || !tables.m_PlaysTrees) &&
           output.m_CurrentState.m_LeafSets != nullptr && output.m_NextState.m_LeafSets != nullptr &&
           (memory.m_ActiveGotoState == 0 || input.m_PlayRequest == nullptr) && memory.m_CurrentStateIndex < states &&
           memory.m_NextStateIndex < states && uint32_t(memory.m_TransitionSourceStateIndex) + 1u <= states &&
           workspace.m_StepCacheCount == states && parameters->m_FloatCount >= tables.m_FloatSlots &&
           parameters->m_BoolCount >= tables.m_BoolSlots && parameters->m_IntCount >= tables.m_IntSlots;
}

// Whether one of the transitions from `transition` to `end`, none with an exit time, passes its
// conditions and may fire outside a transition, as `mayFire` tells.
template <class MayFire>
[[gnu::always_inline]] inline bool UntimedFires(const TableTransition* transition, const TableTransition* end,
                                                const TableCondition* conditions, const ConditionValues& values,
                                                MayFire mayFire)
{
    for (; transition != end; ++transition)
    {
        // Without an exit time a transition needs a condition.
        const TableCondition* condition = conditions + transition->m_ConditionStart;
        const TableCondition* const last = condition + transition->m_ConditionCount;
        if (condition == last)
        {
            continue;
        }
        while (PassesTest(*condition, values))
        {
            if (++condition == last)
            {
                if (mayFire(*transition))
                {
                    return true;
                }
                break;
            }
        }
    }
    return false;
}

// The one-clip step of records that fit it, their behaviours bound. Out of line, so that its
// callers keep no frame; the frames outside a transition that fire nothing, most of them, end
// here, and the others hand over to StepTransitions, which scans the lists again from the start.
template <bool kTrees>
[[gnu::noinline]] void StepFitting(const StateMachineTables& tables, const StateMachineInput& input,
                                   StateMachineOutput& output, StateMachineMemory& memory,
                                   StateMachineWorkspace& workspace, const BlendTreeClipTable& clips)
{
    LeafSet& currentLeaves = output.m_CurrentState.m_LeafSets[0];
    output.m_BlendFactor = 0.0f;
    output.m_Interrupted = 0;
    currentLeaves.m_Count = 0;
    output.m_NextState.m_LeafSets[0].m_Count = 0;
    // The current state's mask is set as it advances.
    output.m_NextState.m_MessageMask = kStateMaskUndecided;
    const float weight = input.m_MotionSetWeights != nullptr ? input.m_MotionSetWeights[0] : 1.0f;
    float currentStep = 0.0f;
    const uint32_t currentState = memory.m_CurrentStateIndex;
    const TableState& state = tables.m_States[currentState];
    AdvanceOneClipState<true, kTrees>(tables, currentState, workspace, input, weight, memory, output.m_CurrentState,
                                      clips, currentStep);
    memory.m_MotionSetAutoWeightArray[0] = currentLeaves.m_Count == 0 ? 0.0f : 1.0f;
    if ((state.m_Flags & TableState::kUntimedLists) != 0 && memory.m_InTransition == 0 &&
        memory.m_InDynamicTransition == 0 && memory.m_TransitionIndex < 0) [[likely]]
    {
        // Outside a transition, the any-state list and then the current state's, in full: nothing
        // more happens unless one fires.
        const ValueArray& parameters = *input.m_Values;
        const ConditionValues values{parameters.m_FloatValues.Get(), parameters.m_BoolValues.Get(), &parameters};
        const uint32_t* listStart = tables.m_ListStart;
        const TableTransition* transitions = tables.m_Transitions;
        // Only one that allows it goes back to the current state.
        const auto fromAnyState = [currentState](const TableTransition& t)
        {
            return t.m_CanTransitionToSelf != 0 || t.m_Destination != currentState;
        };
        const auto fromOwnState = [](const TableTransition& t)
        {
            return t.m_LeavesOwnState != 0;
        };
        if (!UntimedFires(transitions, transitions + listStart[1], tables.m_Conditions, values, fromAnyState) &&
            !UntimedFires(transitions + listStart[currentState + 1], transitions + listStart[currentState + 2],
                          tables.m_Conditions, values, fromOwnState)) [[likely]]
        {
            return;
        }
    }
    StepTransitions<kTrees>(tables, input, output, memory, workspace, clips);
}

// StepFitting for the tables' kind of machine.
void StepFittingFor(const StateMachineTables& tables, const StateMachineInput& input, StateMachineOutput& output,
                    StateMachineMemory& memory, StateMachineWorkspace& workspace, const BlendTreeClipTable& clips)
{
    if (tables.m_ClipTrees)
    {
        StepFitting<true>(tables, input, output, memory, workspace, clips);
        return;
    }
    StepFitting<false>(tables, input, output, memory, workspace, clips);
}

// StepFitting for records whose behaviours may have unbound the animator: the step through the
// records then serves them.
[[gnu::noinline]] void StepFittingAskingBehaviours(const StateMachineTables& tables, const StateMachineInput& input,
                                                   StateMachineOutput& output, StateMachineMemory& memory,
                                                   StateMachineWorkspace& workspace, const BlendTreeClipTable& clips)
{
    if (!BehavioursBound(input))
    {
        StepThroughRecords(*tables.m_Constant, input, output, memory, workspace, clips);
        return;
    }
    StepFittingFor(tables, input, output, memory, workspace, clips);
}
} // namespace

bool StepOneClipStates(const StateMachineTables& tables, const StateMachineConstant& constant,
                       const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                       StateMachineWorkspace& workspace, const BlendTreeClipTable& clips)
{
    if (!RecordsFit(tables, constant, input, output, memory, workspace) || !BehavioursBound(input))
    {
        return false;
    }
    StepFittingFor(tables, input, output, memory, workspace, clips);
    return true;
}

void StateMachineStep(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
                      StateMachineMemory& memory, StateMachineWorkspace& workspace, const BlendTreeClipTable& clips)
{
    const StateMachineTables* tables =
        workspace.m_SharedTables != nullptr ? workspace.m_SharedTables : workspace.m_OwnTables;
    if (tables != nullptr && RecordsFit(*tables, constant, input, output, memory, workspace))
    {
        if (input.m_BehaviourContext == nullptr)
        {
            StepFittingFor(*tables, input, output, memory, workspace, clips);
            return;
        }
        StepFittingAskingBehaviours(*tables, input, output, memory, workspace, clips);
        return;
    }
    StepThroughRecords(constant, input, output, memory, workspace, clips);
}
} // namespace kinovo
