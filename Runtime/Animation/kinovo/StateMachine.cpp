/*
 * Advances an animation state machine by one step and keeps the memory, output and scratch blocks
 * that a step works on. StepThroughRecords drives it: the current state's motion and time come
 * first, then a play request or the first passing transition may pick a next state, whose motion
 * and time follow, and a finished transition makes that state the current one. The memory record
 * carries times, indices and transition progress from step to step, while the output's leaf sets
 * are emptied and refilled. Conditions and one-clip leaves come from prefilled tables where those
 * match, and are worked out on the spot otherwise.
 */
#include "Runtime/Animation/kinovo/StateMachine.h"

#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/StateMachineBehaviourSender.h"
#include "Runtime/Animation/ValueArray.h"
#include "Runtime/Animation/ValueArrayConstant.h"
#include "Runtime/Animation/kinovo/StateMachineTables.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace kinovo
{
namespace
{
// The offsets of the parts of one allocation, each aligned for its type.
class BlockLayout
{
public:
    // Rounds the running size up to the type's alignment before reserving: at 13 bytes a float
    // array starts at (13 + 3) & ~3 = 16. The offsets are aligned addresses only if the block
    // itself is aligned as strictly. A second pass that repeats the same calls gets the same
    // offsets.
    template <class T>
    size_t Add(uint32_t count)
    {
        m_Size = (m_Size + alignof(T) - 1) & ~(alignof(T) - 1);
        const size_t offset = m_Size;
        m_Size += sizeof(T) * count;
        return offset;
    }

    size_t GetSize() const { return m_Size; }

private:
    size_t m_Size = 0;
};

// Zeroed storage for `layout`; null when the allocator has none.
void* AllocateBlock(memory::Allocator& allocator, const BlockLayout& layout)
{
    void* block = allocator.Allocate(layout.GetSize(), 16);
    if (block != nullptr)
    {
        // Some parts get no constructor call, such as a workspace's pointer arrays and step cache
        // or a memory's weights; the zero bytes are their initial null pointers and zeros.
        std::memset(block, 0, layout.GetSize());
    }
    return block;
}

// The part at `offset` of a block; null for 0 elements.
template <class T>
T* PartAt(void* block, size_t offset, uint32_t count)
{
    // A part without elements shares its offset with whatever comes next, so it gets null rather
    // than an address inside a neighbour.
    return count == 0 ? nullptr : reinterpret_cast<T*>(static_cast<uint8_t*>(block) + offset);
}

void Free(memory::Allocator& allocator, void* pointer)
{
    if (pointer != nullptr)
    {
        allocator.Deallocate(pointer);
    }
}

bool IsBound(const StateMachineInput& input)
{
    // Without a behaviour context or a sender there is nothing that could be unbound, so the step
    // counts as bound.
    return input.m_BehaviourContext == nullptr || input.m_BehaviourContext->m_Sender == nullptr ||
           input.m_BehaviourContext->m_Sender->IsBound();
}

// The parameter behind an id: its entry and the bounds-checked slot of its kind.
const ValueConstant* FindParameter(const ValueArrayConstant* constant, uint32_t id)
{
    const int32_t position = FindValueIndex(constant, id);
    // Null tells the callers that the id names no parameter: a condition then fails, and no
    // trigger is marked.
    return position < 0 ? nullptr : &constant->m_ValueArray[uint32_t(position)];
}

// Sets from `first` up to `motionSets`.
void ClearLeafCounts(StateOutput& output, uint32_t motionSets, uint32_t first = 0)
{
    if (output.m_LeafSets == nullptr)
    {
        return;
    }
    for (uint32_t i = first; i < motionSets; ++i)
    {
        // Emptying a set resets its count alone; the old entries stay in the arrays until new
        // leaves overwrite them.
        output.m_LeafSets[i].m_Count = 0;
    }
}

uint32_t LargestNodeCount(const StateMachineConstant& constant)
{
    // Sizes the blend-tree workspaces, so that the one workspace of a motion set has room for the
    // tree of whichever state is playing. Null trees are skipped, and a machine without trees
    // gives 0.
    uint32_t largest = 0;
    for (const OffsetPtr<StateConstant>& state : constant.m_StateConstantArray)
    {
        for (const OffsetPtr<BlendTreeConstant>& tree : state->m_BlendTreeConstantArray)
        {
            if (!tree.IsNull())
            {
                largest = std::max(largest, tree->m_NodeArray.size);
            }
        }
    }
    return largest;
}

const BlobArray<OffsetPtr<TransitionConstant>>& StateTransitions(const StateMachineConstant& constant, uint32_t state)
{
    return constant.m_StateConstantArray[state]->m_TransitionConstantArray;
}

float Fraction(float t)
{
    // The cut goes toward zero, so the sign stays: 2.25 gives 0.25 and -0.25 stays -0.25.
    return t - std::trunc(t);
}

// List 0 is the any-state list, list s + 1 state s's.
const BlobArray<OffsetPtr<TransitionConstant>>& ListTransitions(const StateMachineConstant& constant, uint32_t list)
{
    return list == 0 ? constant.m_AnyStateTransitionConstantArray : StateTransitions(constant, list - 1);
}

// The tables the workspace reads: those it shares, else its own.
const StateMachineTables* TablesOf(const StateMachineWorkspace& workspace)
{
    return workspace.m_SharedTables != nullptr ? workspace.m_SharedTables : workspace.m_OwnTables;
}

// The parameters of a list's conditions when the workspace's tables have them resolved for
// `values`, else null.
const ResolvedCondition* ResolvedListConditions(const StateMachineConstant& constant,
                                                const StateMachineWorkspace& workspace,
                                                const OffsetPtr<TransitionConstant>* transitions,
                                                const ValueArrayConstant* values, int32_t sourceState)
{
    const StateMachineTables* tables = TablesOf(workspace);
    const uint32_t list = uint32_t(sourceState + 1);
    // Each check keeps the caller from reading conditions that belong to something else: unfilled
    // tables, another machine or other values, a list outside the table, or an array that is not
    // the list `sourceState` names. On null the caller looks the parameters up by id.
    if (tables == nullptr || !tables->m_Filled || tables->m_Constant != &constant || tables->m_Values != values ||
        sourceState < -1 || list >= tables->m_ListCount || ListTransitions(constant, list).begin() != transitions)
    {
        return nullptr;
    }
    // A list's resolved conditions lie one after another in transition order, so the caller steps
    // through them by each transition's condition count.
    return tables->m_Resolved + tables->m_ResolvedListStart[list];
}

// `type` and `index` of the condition's parameter; a missing one has no type a condition tests.
bool TestCondition(uint32_t mode, float threshold, uint32_t type, uint32_t index, const ValueArray* values)
{
    // An unsupported mode or missing values fail before any parameter is read, so such a condition
    // blocks its transition instead of letting it through.
    if (mode < kConditionModeIf || mode > kConditionModeNotEqual || mode == 5 || values == nullptr)
    {
        return false;
    }
    switch (type)
    {
        case kValueTypeBool:
        case kValueTypeTrigger:
        {
            if (index >= values->m_BoolCount)
            {
                return false;
            }
            const bool value = values->m_BoolValues[index];
            // Bools and triggers are tested alike, and only for being set or not set; a comparison
            // mode on them fails.
            return mode == kConditionModeIf ? value : mode == kConditionModeIfNot ? !value : false;
        }
        case kValueTypeInt:
        {
            if (index >= values->m_IntCount)
            {
                return false;
            }
            // The threshold is a float, so the integer is compared as one.
            const float value = float(values->m_IntValues[index]);
            switch (mode)
            {
                case kConditionModeEquals:
                    return value == threshold;
                case kConditionModeNotEqual:
                    return value != threshold;
                case kConditionModeGreater:
                    return value > threshold;
                case kConditionModeLess:
                    return value < threshold;
                default:
                    return false;
            }
        }
        case kValueTypeFloat:
        {
            if (index >= values->m_FloatCount)
            {
                return false;
            }
            const float value = values->m_FloatValues[index];
            // Both comparisons are strict, so a value equal to the threshold passes neither, and
            // the equality modes fail on floats.
            return mode == kConditionModeGreater ? value > threshold
                   : mode == kConditionModeLess  ? value < threshold
                                                 : false;
        }
        default:
            return false;
    }
}

// The exit-time test and then the conditions; `resolved` holds the transition's conditions
// resolved, or is null to look each up in `constant`.
void TestTransition(const TransitionConstant& transition, const TransitionTimeInfo& info, TransitionResult& result,
                    const ValueArrayConstant* constant, const ResolvedCondition* resolved);

// EvaluateState with the state's row of the workspace's one-clip leaves, or null; the leaf counts
// of the first `clearedSets` sets are already 0.
float AdvanceState(BlendTreeSet& set, const StateConstant& state, const StateMachineInput& input,
                   StateMachineMemory& memory, StateOutput& output, bool current, const BlendTreeClipTable& clips,
                   bool resume, const ValueArrayConstant* values, const OneClipLeaf* oneClip, uint32_t clearedSets);

// The state's row of the tables' one-clip leaves, or null; only blend-tree records with room for a
// one-clip tree use them, as the general motion path does.
const OneClipLeaf* OneClipRow(const StateMachineConstant& constant, const StateMachineWorkspace& workspace,
                              uint32_t state)
{
    const StateMachineTables* tables = TablesOf(workspace);
    // Rows lie state by state with one entry per motion set: with 3 sets the row of state 2 starts
    // at entry 6. The workspace and the tables must both belong to this very constant, since the
    // entries hold values taken from its states.
    return workspace.m_Constant == &constant && workspace.m_BlendTreeSet.m_HoldsOneClip && tables != nullptr &&
                   tables->m_OneClipLeaves != nullptr && tables->m_Filled && tables->m_Constant == &constant &&
                   state < tables->m_StateCount
               ? tables->m_OneClipLeaves + size_t(state) * constant.m_MotionSetCount
               : nullptr;
}
} // namespace

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator)
{
    // The record and its weights share one block, with the record at the start, so freeing the
    // record's pointer frees both. A new memory begins in the default state with weights of 0.
    const uint32_t sets = constant.m_MotionSetCount;
    BlockLayout layout;
    layout.Add<StateMachineMemory>(1);
    const size_t weights = layout.Add<float>(sets);
    void* block = AllocateBlock(allocator, layout);
    if (block == nullptr)
    {
        return nullptr;
    }
    StateMachineMemory* memory = new (block) StateMachineMemory();
    memory->m_MotionSetAutoWeightArray = PartAt<float>(block, weights, sets);
    memory->m_MotionSetCount = sets;
    memory->m_CurrentStateIndex = constant.m_DefaultState;
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    Free(allocator, memory);
}

// Goes through the same layout twice: once without a block to find the total size, then again from
// a copy to place the arrays. Both passes must make the same Add calls in the same order, or the
// pointers would not match the space reserved for them.
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& constant, uint32_t leafCapacity,
                                             memory::Allocator& allocator)
{
    // The record, both states' leaf sets and then each set's arrays, so that a frame's writes stay
    // within a few neighbouring lines.
    const uint32_t sets = constant.m_MotionSetCount;
    // Each state's leaf sets with their arrays right behind them, so that a frame's writes to a
    // set's first entry stay within a few neighbouring lines.
    const auto layOut = [&](BlockLayout& layout, StateOutput* state, void* block)
    {
        const size_t records = layout.Add<LeafSet>(sets);
        LeafSet* leafSets = state != nullptr ? PartAt<LeafSet>(block, records, sets) : nullptr;
        if (state != nullptr)
        {
            state->m_LeafSets = leafSets;
        }
        for (uint32_t i = 0; i < sets; ++i)
        {
            // With a capacity of 2 a set's arrays take 8 + 8 + 8 + 8 + 2 = 34 bytes, and the next
            // set's arrays begin at 36, the next multiple of 4.
            const size_t clips = layout.Add<int32_t>(leafCapacity);
            const size_t weights = layout.Add<float>(leafCapacity);
            const size_t timeScales = layout.Add<float>(leafCapacity);
            const size_t cycleOffsets = layout.Add<float>(leafCapacity);
            const size_t mirrors = layout.Add<uint8_t>(leafCapacity);
            // The sizing pass has no records to fill, but the Add calls above must run in it too,
            // so only the writes are skipped.
            if (leafSets == nullptr)
            {
                continue;
            }
            LeafSet& set = *new (&leafSets[i]) LeafSet();
            set.m_ClipIndices = PartAt<int32_t>(block, clips, leafCapacity);
            set.m_Weights = PartAt<float>(block, weights, leafCapacity);
            set.m_TimeScales = PartAt<float>(block, timeScales, leafCapacity);
            set.m_CycleOffsets = PartAt<float>(block, cycleOffsets, leafCapacity);
            set.m_Mirrors = PartAt<uint8_t>(block, mirrors, leafCapacity);
            set.m_Capacity = leafCapacity;
        }
    };
    BlockLayout layout;
    layout.Add<StateMachineOutput>(1);
    // Copied here to remember where the leaf sets begin, before the sizing calls move `layout` on.
    BlockLayout parts = layout;
    layOut(layout, nullptr, nullptr);
    layOut(layout, nullptr, nullptr);
    void* block = AllocateBlock(allocator, layout);
    if (block == nullptr)
    {
        return nullptr;
    }
    StateMachineOutput* output = new (block) StateMachineOutput();
    output->m_MotionSetCount = sets;
    // `parts` runs on from the current state's arrays into the next state's, as `layout` did while
    // sizing.
    layOut(parts, &output->m_CurrentState, block);
    layOut(parts, &output->m_NextState, block);
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    Free(allocator, output);
}

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t leafCapacity,
                                                   memory::Allocator& allocator, const StateMachineTables* shared)
{
    // The record, its step cache and the blend-tree record pointers in one block.
    const uint32_t sets = constant.m_MotionSetCount;
    const uint32_t states = constant.m_StateConstantArray.size;
    BlockLayout layout;
    layout.Add<StateMachineWorkspace>(1);
    const size_t cache = layout.Add<StateStepCache>(states);
    const size_t inputs = layout.Add<BlendTreeInput*>(sets);
    const size_t outputs = layout.Add<BlendTreeOutput*>(sets);
    const size_t workspaces = layout.Add<BlendTreeWorkspace*>(sets);
    void* block = AllocateBlock(allocator, layout);
    if (block == nullptr)
    {
        return nullptr;
    }
    StateMachineWorkspace* workspace = new (block) StateMachineWorkspace();
    // Each motion set gets a workspace for the largest tree in the machine, because the same
    // records serve one state after another.
    const uint32_t nodes = LargestNodeCount(constant);
    BlendTreeSet& set = workspace->m_BlendTreeSet;
    bool failed = false;
    set.m_Inputs = PartAt<BlendTreeInput*>(block, inputs, sets);
    set.m_Outputs = PartAt<BlendTreeOutput*>(block, outputs, sets);
    set.m_Workspaces = PartAt<BlendTreeWorkspace*>(block, workspaces, sets);
    set.m_MotionSetCount = sets;
    // The loop stops at the first set with a failed record. Slots it did not reach are still null
    // from the zeroed block, so the destroy call on failure passes null for them and not garbage.
    for (uint32_t i = 0; i < set.m_MotionSetCount && !failed; ++i)
    {
        set.m_Inputs[i] = CreateBlendTreeInput(allocator);
        set.m_Outputs[i] = CreateBlendTreeOutput(leafCapacity, allocator);
        set.m_Workspaces[i] = CreateBlendTreeWorkspace(nodes, allocator);
        failed = set.m_Inputs[i] == nullptr || set.m_Outputs[i] == nullptr || set.m_Workspaces[i] == nullptr;
    }
    // One-clip leaves bypass the tree records, but only where those records could have held a
    // one-clip tree: one node and one output entry in each set. Otherwise the general path decides
    // what gets written.
    set.m_HoldsOneClip = !failed;
    for (uint32_t i = 0; i < set.m_MotionSetCount && !failed; ++i)
    {
        set.m_HoldsOneClip =
            set.m_HoldsOneClip && set.m_Workspaces[i]->m_Count >= 1 && set.m_Outputs[i]->m_Capacity >= 1;
    }
    workspace->m_StepCache = PartAt<StateStepCache>(block, cache, states);
    workspace->m_StepCacheCount = states;
    // Shared tables are accepted by the constant's address, not by its content; tables of an equal
    // but separate constant are passed over, and the workspace makes its own.
    if (!failed && shared != nullptr && shared->m_Constant == &constant)
    {
        workspace->m_SharedTables = shared;
    }
    else if (!failed)
    {
        workspace->m_OwnTables = CreateStateMachineTables(constant, allocator);
        failed = workspace->m_OwnTables == nullptr;
    }
    workspace->m_Constant = &constant;
    if (failed)
    {
        DestroyStateMachineWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
    {
        return;
    }
    BlendTreeSet& set = workspace->m_BlendTreeSet;
    for (uint32_t i = 0; i < set.m_MotionSetCount; ++i)
    {
        DestroyBlendTreeInput(set.m_Inputs[i], allocator);
        DestroyBlendTreeOutput(set.m_Outputs[i], allocator);
        DestroyBlendTreeWorkspace(set.m_Workspaces[i], allocator);
    }
    // Only the workspace's own tables are freed. Shared ones are left alone, so they must outlive
    // the workspaces that read them.
    DestroyStateMachineTables(workspace->m_OwnTables, allocator);
    // The step cache and the pointer arrays lie inside this block, so it goes last, after the
    // records that the arrays point to.
    allocator.Deallocate(workspace);
}

void ResolveConditions(const StateMachineConstant& constant, StateMachineWorkspace& workspace,
                       const ValueArrayConstant* values)
{
    // Shared tables stay as they were resolved; a workspace of other values looks parameters up.
    StateMachineTables* own = workspace.m_OwnTables;
    // Makes the call cheap enough for each step: a workspace's own tables are filled once, and
    // again only when `values` is another array.
    if (own == nullptr || (own->m_Filled && own->m_Values == values))
    {
        return;
    }
    // Tables made for another machine stay unfilled, and the workspace keeps looking parameters up.
    FillStateMachineTables(*own, constant, values);
}

bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* constant, const ValueArray* values)
{
    const ValueConstant* parameter = FindParameter(constant, condition.m_EventID);
    // An id without a parameter fails the condition.
    return parameter != nullptr && TestCondition(condition.m_ConditionMode, condition.m_EventThreshold,
                                                 parameter->m_Type, parameter->m_Index, values);
}

bool EvaluateConditions(const SelectorTransitionConstant& transition, const ValueArrayConstant* constant,
                        const ValueArray* values)
{
    // An empty list passes, so a selector transition without conditions is an unconditional way
    // out. TestTransition does the opposite for a state's transition that has neither conditions
    // nor an exit time.
    for (const OffsetPtr<ConditionConstant>& condition : transition.m_ConditionConstantArray)
    {
        if (!EvaluateCondition(*condition, constant, values))
        {
            return false;
        }
    }
    return true;
}

// Tells whether playback reached the exit time after `previous` and up to `current`, and how far
// it went beyond, in normalized time. The start is left out and the end included, so an exit time
// that falls on the border of two steps is reported by the first one only.
bool CrossesExitTime(float exitTime, float current, float previous, float& overshoot)
{
    const float e = exitTime;
    const float c = current;
    const float p = previous;
    bool crossed = false;
    overshoot = 0.0f;
    if (e > 1.0f)
    {
        // Past 1 the exit time is a single moment: 2.5 is crossed by the step from 2.4 to 2.6 with
        // an overshoot of 0.1, but not by the one from 3.4 to 3.6.
        crossed = p < e && e <= c;
        overshoot = crossed ? c - e : 0.0f;
    }
    else
    {
        // Up to 1 the exit time comes round in each loop, so only the places within the loop are
        // compared.
        const float fc = Fraction(c);
        const float fp = Fraction(p);
        if (fp <= fc)
        {
            // Both ends lie in order within the loop: from 1.2 to 1.5 an exit time of 0.4 is
            // crossed with an overshoot of 0.1.
            crossed = fp < e && e <= fc;
            overshoot = crossed ? fc - e : 0.0f;
        }
        else if (fp - 1.0f < e && e <= fc)
        {
            // The step wrapped and the exit time lies after the wrap: from 0.9 to 1.2 an exit time
            // of 0.1 is crossed with an overshoot of 0.1.
            crossed = true;
            overshoot = fc - e;
        }
        else if (fp < e && e <= fc + 1.0f)
        {
            // The exit time lies before the wrap, so the current place counts one loop further:
            // from 0.9 to 1.2 an exit time of 0.95 gives 0.2 + 1 - 0.95 = 0.25. An exit time of 1
            // is met here too, with an overshoot of 0.2.
            crossed = true;
            overshoot = fc + 1.0f - e;
        }
    }
    return crossed;
}

void EvaluateTransition(const TransitionConstant& transition, const TransitionTimeInfo& info, TransitionResult& result,
                        const ValueArrayConstant* constant)
{
    TestTransition(transition, info, result, constant, nullptr);
}

namespace
{
void TestTransition(const TransitionConstant& transition, const TransitionTimeInfo& info, TransitionResult& result,
                    const ValueArrayConstant* constant, const ResolvedCondition* resolved)
{
    const uint32_t conditions = transition.m_ConditionConstantArray.size;
    // Starts as failed when there are no conditions, so a transition with neither conditions nor
    // an exit time does not pass. With an exit time alone the crossing decides.
    result.m_Passed = conditions != 0;
    result.m_Overshoot = 0.0f;
    if (transition.m_HasExitTime)
    {
        result.m_Passed =
            CrossesExitTime(transition.m_ExitTime, info.m_CurrentTime, info.m_PreviousTime, result.m_Overshoot);
        // The exit time is a gate: in a step that does not cross it, the conditions are not looked
        // at.
        if (!result.m_Passed)
        {
            return;
        }
    }
    for (uint32_t i = 0; i < conditions; ++i)
    {
        if (resolved != nullptr)
        {
            const ResolvedCondition& condition = resolved[i];
            result.m_Passed = TestCondition(condition.m_Mode, condition.m_Threshold, condition.m_Type,
                                            condition.m_Index, info.m_Values);
        }
        else
        {
            result.m_Passed = EvaluateCondition(*transition.m_ConditionConstantArray[i], constant, info.m_Values);
        }
        if (!result.m_Passed)
        {
            break;
        }
    }
}
} // namespace

// Marks triggers in the flags and leaves the parameter values alone, so conditions tested later in
// the same step, such as those of a selector, still read the trigger as set. Null flags mean that
// nothing is marked.
void ConsumeTriggers(const BlobArray<OffsetPtr<ConditionConstant>>& conditions, const ValueArrayConstant* values,
                     uint8_t* triggerFlags)
{
    if (triggerFlags == nullptr)
    {
        return;
    }
    for (const OffsetPtr<ConditionConstant>& condition : conditions)
    {
        // Only a condition that asked for the trigger to be set uses it up; one that passed
        // because it was unset has nothing to consume.
        if (condition->m_ConditionMode != kConditionModeIf)
        {
            continue;
        }
        const ValueConstant* parameter = FindParameter(values, condition->m_EventID);
        // A trigger's index is its place among the bool values, which the flags cover.
        if (parameter != nullptr && parameter->m_Type == kValueTypeTrigger && parameter->m_Index < values->GetCount())
        {
            triggerFlags[parameter->m_Index] = 1;
        }
    }
}

// Follows selectors until a state comes up and returns its index. A dead end gives 0, the first
// state: no destination, an unbound sender, a cycle, or a selector without a passing transition.
// The return value does not tell an aborted step from a walk to state 0, so the caller has to test
// the binding afterwards.
uint32_t ResolveDestination(const StateMachineConstant& constant, const ValueArrayConstant* values,
                            const ValueArray* parameters, uint32_t destination, const StateMachineInput& input,
                            StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    // Each pass through a selector is one hop; a walk of more hops than selectors is a cycle.
    const uint32_t selectors = constant.m_SelectorStateConstantArray.size;
    for (uint32_t hops = 0;; ++hops)
    {
        if (!IsBound(input) || destination == kNoDestination)
        {
            return 0;
        }
        if (IsStateDestination(destination))
        {
            return destination;
        }
        // The state test above comes first, so a path through each selector once still arrives.
        // With 2 selectors, hops 0 and 1 pass through them, and a selector at hop 2 means that one
        // has come up twice.
        if (hops == selectors)
        {
            return 0;
        }
        const SelectorStateConstant& selector =
            *constant.m_SelectorStateConstantArray[destination - kSelectorDestinationBase];
        // Adds bits to the type already in the memory, so the caller has to set the base value
        // before the walk.
        memory.m_TransitionType |= selector.m_IsEntry ? kTransitionTypeEntry : kTransitionTypeExit;
        if (BehaviourMessageContext* context = input.m_BehaviourContext)
        {
            if (context->m_SendStateMachineMessage != nullptr)
            {
                context->m_SendStateMachineMessage(*context, selector.m_FullPathID,
                                                   selector.m_IsEntry ? kStateMachineMessageEnter
                                                                      : kStateMachineMessageExit);
            }
            // The message may have unbound the sender, in which case no further condition is
            // tested and no trigger marked.
            if (!IsBound(input))
            {
                return 0;
            }
        }
        const SelectorTransitionConstant* taken = nullptr;
        // The first transition that passes is taken, so their order in the selector is their
        // priority.
        for (const OffsetPtr<SelectorTransitionConstant>& transition : selector.m_TransitionConstantArray)
        {
            if (EvaluateConditions(*transition, values, parameters))
            {
                taken = transition.Get();
                break;
            }
        }
        if (taken == nullptr)
        {
            return 0;
        }
        ConsumeTriggers(taken->m_ConditionConstantArray, values, workspace.m_TriggerFlags);
        destination = taken->m_Destination;
    }
}

// Starts the first transition of the list that passes and returns whether one did. It records the
// transition in the memory, passes the next state's start time through the play request and marks
// that state as entered; evaluating the state is left to the caller. False can also mean that the
// step was aborted, which IsStepAborted tells apart.
bool EvaluateTransitionList(const OffsetPtr<TransitionConstant>* transitions, uint32_t count,
                            const TransitionTimeInfo& info, TransitionResult& result, const ValueArrayConstant* values,
                            const StateMachineConstant& constant, const StateMachineInput& input,
                            StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                            int32_t sourceState)
{
    const ResolvedCondition* resolved = ResolvedListConditions(constant, workspace, transitions, values, sourceState);
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant& transition = *transitions[i];
        TestTransition(transition, info, result, values, resolved);
        // Moves past this transition's conditions whether it passed or not. This has to come
        // before the `continue` below, or the next transition would be tested against the wrong
        // conditions.
        if (resolved != nullptr)
        {
            resolved += transition.m_ConditionConstantArray.size;
        }
        if (!result.m_Passed)
        {
            continue;
        }
        // A transition to the state already playing needs leave, but only while no transition
        // runs. The test reads the listed destination, before any selector is followed.
        if (!transition.m_CanTransitionToSelf && memory.m_InTransition == 0 &&
            transition.m_DestinationState == memory.m_CurrentStateIndex)
        {
            // The caller's result must not read as passed if this was the last transition of the
            // list.
            result.m_Passed = false;
            continue;
        }
        ConsumeTriggers(transition.m_ConditionConstantArray, values, workspace.m_TriggerFlags);
        // Read before the next line sets the flag: a transition that was already running counts as
        // interrupted by this one.
        memory.m_InInterruptedTransition = memory.m_InTransition;
        memory.m_InTransition = 1;
        // The assignment drops the bits of the previous transition; ResolveDestination then adds
        // entry and exit bits for this one.
        memory.m_TransitionType = kTransitionTypeNormal;
        memory.m_NextStateIndex = ResolveDestination(constant, values, info.m_Values, transition.m_DestinationState,
                                                     input, memory, workspace);
        // Selector messages can abort the step, and then the index, duration and offset of this
        // transition are not recorded.
        if (!IsBound(input))
        {
            return false;
        }
        memory.m_TransitionIndex = int32_t(i);
        memory.m_TransitionSourceStateIndex = sourceState;
        memory.m_TransitionDuration = transition.m_TransitionDuration;
        memory.m_TransitionOffset = transition.m_TransitionOffset;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionStartTime = transition.m_HasExitTime ? transition.m_ExitTime : info.m_CurrentTime;
        memory.m_ActiveGotoState = 1;
        if (PlayRequest* request = input.m_PlayRequest)
        {
            // State id 0 marks a request that names no state; AdvanceStateTime takes it when the
            // next state is advanced. The overshoot goes over as plain time, since the two states
            // differ in length: 0.1 of a state lasting 2 is 0.2, which is 0.4 of a state lasting
            // 0.5.
            request->m_StateID = 0;
            request->m_NormalizedTime = memory.m_TransitionOffset;
            // An infinite duration times an overshoot of 0 would be NaN, so a state that stands
            // still hands over no offset.
            request->m_TimeOffset =
                std::isinf(memory.m_CurrentStateDuration) ? 0.0f : result.m_Overshoot * memory.m_CurrentStateDuration;
        }
        output.m_NextState.m_FullPathID = constant.m_StateConstantArray[memory.m_NextStateIndex]->m_FullPathID;
        output.m_NextState.m_MessageMask = kStateMaskEnter;
        return true;
    }
    return false;
}

int32_t FindStateIndex(const StateMachineConstant& constant, uint32_t id)
{
    for (uint32_t i = 0; i < constant.m_StateConstantArray.size; ++i)
    {
        const StateConstant& state = *constant.m_StateConstantArray[i];
        // A state answers to each of its three ids, and the lowest state index with a match wins.
        if (state.m_FullPathID == id || state.m_PathID == id || state.m_NameID == id)
        {
            return int32_t(i);
        }
    }
    return -1;
}

// Finds the running transition again from its list and its place in the list. A negative source
// stands for the any-state list. A negative index, as after a finished transition or during a
// requested one, gives null, and so does an index past the list.
const TransitionConstant* GetActiveTransition(const StateMachineConstant& constant, const StateMachineMemory& memory)
{
    if (memory.m_TransitionIndex < 0)
    {
        return nullptr;
    }
    const BlobArray<OffsetPtr<TransitionConstant>>& list =
        memory.m_TransitionSourceStateIndex < 0
            ? constant.m_AnyStateTransitionConstantArray
            : StateTransitions(constant, uint32_t(memory.m_TransitionSourceStateIndex));
    return uint32_t(memory.m_TransitionIndex) < list.size ? list[uint32_t(memory.m_TransitionIndex)].Get() : nullptr;
}

bool IsStepAborted(const StateMachineInput& input)
{
    // Behaviour messages can unbind the sender in the middle of a step; StepThroughRecords asks
    // after each list it tests and leaves the step at once.
    return !IsBound(input);
}

namespace
{
// A tree of one clip node, which weighs that clip 1 whatever the parameters.
bool IsSingleClip(const BlendTreeConstant& tree, const BlendTreeSet& set)
{
    return set.m_HoldsOneClip && tree.m_NodeArray.size == 1 && tree.m_NodeArray[0]->IsLeaf();
}

// The position of a clip id among the motion's leaves; the id count when it is not there.
uint32_t LeafPosition(const LeafInfoConstant& leaves, uint32_t clipID)
{
    uint32_t position = 0;
    while (position < leaves.m_IDArray.size && leaves.m_IDArray[position] != clipID)
    {
        ++position;
    }
    return position;
}

float NodeTimeScale(const BlendTreeNodeConstant& node, const StateConstant& state)
{
    // The node's duration is a factor on the clip's length, so its speed is the inverse, with 0
    // taken as speed 1. A factor of 2 in a state of speed 1.5 gives 0.75.
    return (node.m_Duration != 0.0f ? 1.0f / node.m_Duration : 1.0f) * state.m_Speed;
}

float NodeCycleOffset(const BlendTreeNodeConstant& node, const StateConstant& state)
{
    // A mirrored state is shifted by half a cycle: offsets of 0.1 and 0.2 give 0.3, and 0.8 when
    // the state is mirrored.
    return node.m_CycleOffset + state.m_CycleOffset + (state.m_Mirror ? 0.5f : 0.0f);
}

} // namespace

// Works out ahead of time what one motion set of a state plays, so that EvaluateMotion can write
// the leaf without touching the tree. Unless the set holds a one-clip tree, the position stays
// kNotOneClip, which sends the set down the general path.
void FillOneClipLeaf(const StateConstant& state, uint32_t set, OneClipLeaf& one)
{
    one = OneClipLeaf();
    one.m_Position = OneClipLeaf::kNotOneClip;
    if (set >= state.m_MotionSetCount)
    {
        return;
    }
    const int32_t b = state.m_BlendTreeConstantIndexArray[set];
    if (b < 0 || state.m_BlendTreeConstantArray[uint32_t(b)].IsNull())
    {
        return;
    }
    const BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[uint32_t(b)];
    if (tree.m_NodeArray.size != 1 || !tree.m_NodeArray[0]->IsLeaf())
    {
        // Kept so that a step with a row need not inspect the tree's nodes again.
        one.m_ClipLeaves1D = IsClipLeaves1D(tree) ? 1 : 0;
        return;
    }
    const BlendTreeNodeConstant& node = *tree.m_NodeArray[0];
    const LeafInfoConstant& info = state.m_LeafInfoArray[set];
    one.m_Position = LeafPosition(info, node.m_ClipID);
    // A clip id missing from the motion's ids writes no leaf later on, but its duration still
    // counts.
    one.m_Found = one.m_Position < info.m_IDArray.size ? 1 : 0;
    one.m_IndexOffset = info.m_IndexOffset;
    one.m_NodeDuration = node.m_Duration;
    one.m_TimeScale = NodeTimeScale(node, state);
    one.m_CycleOffset = NodeCycleOffset(node, state);
    // Two mirrors cancel out: the leaf is mirrored when just one of node and state is.
    one.m_Mirror = uint8_t(node.m_Mirror != state.m_Mirror);
}

namespace
{
// What the motion sets after `set` that play a motion leave of its weight.
float LaterSetsWeight(const StateConstant& state, uint32_t set, uint32_t motionSets, const float* motionSetWeights)
{
    // Each later set that plays takes its weight out of what is left: with weights 1, 0.25 and
    // 0.5, set 0 keeps 0.75 * 0.5 = 0.375. Without weights each set counts as 1, so only the last
    // playing set keeps anything.
    float later = 1.0f;
    for (uint32_t m = set + 1; m < motionSets; ++m)
    {
        const int32_t other = state.m_BlendTreeConstantIndexArray[m];
        if (other >= 0 && !state.m_BlendTreeConstantArray[uint32_t(other)].IsNull())
        {
            later *= 1.0f - (motionSetWeights != nullptr ? motionSetWeights[m] : 1.0f);
        }
    }
    return later;
}

void WriteLeaf(LeafSet& leafSet, int32_t clipIndex, float weight, float timeScale, uint8_t mirror, float cycleOffset)
{
    // Does not check for room; the callers compare the count with the capacity first.
    const uint32_t slot = leafSet.m_Count++;
    leafSet.m_ClipIndices[slot] = clipIndex;
    leafSet.m_Weights[slot] = weight;
    leafSet.m_TimeScales[slot] = timeScale;
    leafSet.m_Mirrors[slot] = mirror;
    leafSet.m_CycleOffsets[slot] = cycleOffset;
}

// The blend tree's leaves into the state's leaf set, weighted by `weight`.
void CopyLeaves(const BlendTreeOutput& treeOutput, const LeafInfoConstant& leaves, const StateConstant& state,
                float weight, LeafSet& leafSet)
{
    const uint32_t idCount = leaves.m_IDArray.size;
    uint32_t search = 0;
    // The tree's output ends at the first clip id of -1 or at its capacity, whichever comes first.
    for (uint32_t k = 0; k < treeOutput.m_Capacity && treeOutput.m_Entries[k].m_ClipID != -1; ++k)
    {
        const BlendTreeLeafOutput& leaf = treeOutput.m_Entries[k];
        // The leaves come in id order: each search starts past the previous match.
        uint32_t position = search;
        while (position < idCount && leaves.m_IDArray[position] != uint32_t(leaf.m_ClipID))
        {
            ++position;
        }
        if (position >= idCount)
        {
            // The search ran off the end: no later leaf is found either.
            break;
        }
        // Starting past the match lets a clip that occurs twice take two places: with ids 7, 9, 7
        // a second leaf of clip 7 gets position 2.
        search = position + 1;
        if (leafSet.m_Count >= leafSet.m_Capacity)
        {
            break;
        }
        const uint32_t slot = leafSet.m_Count++;
        leafSet.m_ClipIndices[slot] = int32_t(leaves.m_IndexOffset + position);
        leafSet.m_Weights[slot] = leaf.m_Weight * weight;
        leafSet.m_TimeScales[slot] = leaf.m_Speed * state.m_Speed;
        leafSet.m_Mirrors[slot] = uint8_t(leaf.m_Mirror != state.m_Mirror);
        leafSet.m_CycleOffsets[slot] = leaf.m_CycleOffset + state.m_CycleOffset + (state.m_Mirror ? 0.5f : 0.0f);
    }
}

// A 1D tree over clip leaves (IsClipLeaves1D) straight into the state's leaf set: the leaves and
// duration EvaluateBlendTree and CopyLeaves give, the entries past the tree output's capacity
// counted in the duration but not copied, without the tree output or node weights.
float EvaluateClipLeaves1D(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeWorkspace& workspace,
                           uint32_t outputCapacity, const LeafInfoConstant& leaves, const StateConstant& state,
                           float weight, const BlendTreeClipTable& clips, LeafSet& leafSet)
{
    // Node 0 is the root, so child c is node c + 1.
    const uint32_t children = tree.m_NodeArray.size - 1;
    float* weights = workspace.m_ChildWeights;
    ClipLeaves1DWeights(tree, input, weights);
    const uint32_t idCount = leaves.m_IDArray.size;
    float duration = 0.0f;
    float weightSum = 0.0f;
    uint32_t used = 0;
    uint32_t search = 0;
    // CopyLeaves stops at the first leaf it cannot copy.
    bool copying = true;
    for (uint32_t c = 0; c < children; ++c)
    {
        const float w = weights[c];
        // Written as "not greater" so that a NaN weight is skipped as well.
        if (!(w > 0.0f))
        {
            continue;
        }
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[c + 1];
        // The length is found by the child's position in the tree, while the leaf's clip index
        // below is found by clip id.
        const ClipMuscleConstant* clip = clips.Get(leaves.m_IndexOffset + c);
        const float length = clip != nullptr ? clip->m_StopTime - clip->m_StartTime : 0.0f;
        // Once false, `copying` stays false, but the loop goes on so that the remaining weighted
        // leaves still count in the duration.
        copying = copying && used < outputCapacity;
        if (copying)
        {
            uint32_t position = search;
            while (position < idCount && leaves.m_IDArray[position] != node.m_ClipID)
            {
                ++position;
            }
            copying = position < idCount && leafSet.m_Count < leafSet.m_Capacity;
            if (copying)
            {
                search = position + 1;
                const float speed = node.m_Duration != 0.0f ? 1.0f / node.m_Duration : 1.0f;
                WriteLeaf(leafSet, int32_t(leaves.m_IndexOffset + position), w * weight, speed * state.m_Speed,
                          uint8_t(node.m_Mirror != state.m_Mirror),
                          node.m_CycleOffset + state.m_CycleOffset + (state.m_Mirror ? 0.5f : 0.0f));
            }
        }
        duration += std::fabs(length * node.m_Duration) * w;
        weightSum += w;
        ++used;
    }
    // Without a weighted leaf the division below would be 0 / 0, so the duration is set to 1.
    if (weightSum == 0.0f)
    {
        return 1.0f;
    }
    // A weight sum below 1 is scaled up: weights of 0.25 and 0.25 on lengths 1 and 2 give 0.75 /
    // 0.5 = 1.5.
    return weightSum < 1.0f ? duration / weightSum : duration;
}

// `oneClip`: the state's row of the workspace's one-clip leaves, or null.
float EvaluateMotion(const StateConstant& state, StateOutput& output, BlendTreeSet& set,
                     const ValueArrayConstant* values, const StateMachineInput& input, float weight,
                     const BlendTreeClipTable& clips, const OneClipLeaf* oneClip)
{
    // Appends each motion set's leaves to the output, so the counts must have been emptied before.
    // The returned length is a sum over the sets: tree duration times the set's weight times what
    // later sets leave of it. Two sets of lengths 2 and 4 with weights 1 and 0.5 give 2 * 1 * 0.5
    // + 4 * 0.5 * 1 = 3.
    const uint32_t motionSets = std::min(state.m_MotionSetCount, set.m_MotionSetCount);
    const float* motionSetWeights = input.m_MotionSetWeights;
    float duration = 0.0f;
    for (uint32_t i = 0; i < motionSets; ++i)
    {
        if (oneClip != nullptr && oneClip[i].m_Position != OneClipLeaf::kNotOneClip)
        {
            const OneClipLeaf& one = oneClip[i];
            const ClipMuscleConstant* clip = clips.Get(one.m_IndexOffset);
            const float length = clip != nullptr ? clip->m_StopTime - clip->m_StartTime : 0.0f;
            LeafSet& leafSet = output.m_LeafSets[i];
            if (one.m_Found != 0 && leafSet.m_Count < leafSet.m_Capacity)
            {
                // The leaf gets the caller's `weight` alone; the motion set weights enter only
                // into the duration.
                WriteLeaf(leafSet, int32_t(one.m_IndexOffset + one.m_Position), weight, one.m_TimeScale, one.m_Mirror,
                          one.m_CycleOffset);
            }
            duration += std::fabs(length * one.m_NodeDuration) *
                        (motionSetWeights != nullptr ? motionSetWeights[i] : 1.0f) *
                        LaterSetsWeight(state, i, motionSets, motionSetWeights);
            continue;
        }
        const int32_t b = state.m_BlendTreeConstantIndexArray[i];
        // A set without a tree adds neither leaves nor duration, and LaterSetsWeight leaves it out
        // in the same way.
        if (b < 0 || state.m_BlendTreeConstantArray[uint32_t(b)].IsNull())
        {
            continue;
        }
        const BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[uint32_t(b)];
        const LeafInfoConstant& leaves = state.m_LeafInfoArray[i];
        LeafSet& leafSet = output.m_LeafSets[i];
        float treeDuration = 0.0f;
        // Taken when no row was given; with a row, a one-clip tree was already handled above.
        if (IsSingleClip(tree, set))
        {
            // The tree's one leaf at full weight, as the blend tree would give it, without its scratch.
            const BlendTreeNodeConstant& node = *tree.m_NodeArray[0];
            const ClipMuscleConstant* clip = clips.Get(leaves.m_IndexOffset);
            const float length = clip != nullptr ? clip->m_StopTime - clip->m_StartTime : 0.0f;
            treeDuration = std::fabs(length * node.m_Duration);
            const uint32_t position = LeafPosition(leaves, node.m_ClipID);
            if (position < leaves.m_IDArray.size && leafSet.m_Count < leafSet.m_Capacity)
            {
                WriteLeaf(leafSet, int32_t(leaves.m_IndexOffset + position), weight, NodeTimeScale(node, state),
                          uint8_t(node.m_Mirror != state.m_Mirror), NodeCycleOffset(node, state));
            }
        }
        else if (BlendTreeWorkspace& workspace = *set.m_Workspaces[i];
                 tree.m_NodeArray.size <= workspace.m_Count &&
                 (oneClip != nullptr ? oneClip[i].m_ClipLeaves1D != 0 : IsClipLeaves1D(tree)))
        {
            // The tree fits the workspace here, which matters because its child weights are the
            // scratch for the leaf weights. A larger tree goes to EvaluateBlendTree instead. The
            // input record is reused from state to state, so the parameters are set before each
            // evaluation.
            BlendTreeInput& treeInput = *set.m_Inputs[i];
            treeInput.m_Values = values;
            treeInput.m_ValueArray = input.m_Values;
            treeDuration = EvaluateClipLeaves1D(tree, treeInput, workspace, set.m_Outputs[i]->m_Capacity, leaves, state,
                                                weight, clips, leafSet);
        }
        else
        {
            BlendTreeInput& treeInput = *set.m_Inputs[i];
            BlendTreeOutput& treeOutput = *set.m_Outputs[i];
            treeInput.m_Values = values;
            treeInput.m_ValueArray = input.m_Values;
            EvaluateBlendTree(tree, treeInput, treeOutput, *set.m_Workspaces[i], clips, leaves.m_IndexOffset);
            CopyLeaves(treeOutput, leaves, state, weight, leafSet);
            treeDuration = treeOutput.m_Duration;
        }
        duration += treeDuration * (motionSetWeights != nullptr ? motionSetWeights[i] : 1.0f) *
                    LaterSetsWeight(state, i, motionSets, motionSetWeights);
    }
    return duration;
}
} // namespace

float EvaluateStateMotion(const StateConstant& state, StateOutput& output, BlendTreeSet& set,
                          const ValueArrayConstant* values, const StateMachineInput& input, float weight,
                          const BlendTreeClipTable& clips)
{
    // Without a row each set's tree is inspected on the spot. The leaves are added to those the
    // output already holds.
    return EvaluateMotion(state, output, set, values, input, weight, clips, nullptr);
}

float EvaluateStateMotionOfRow(const StateConstant& state, StateOutput& output, BlendTreeSet& set,
                               const ValueArrayConstant* values, const StateMachineInput& input,
                               const BlendTreeClipTable& clips, const OneClipLeaf* row)
{
    // A state of one motion set that plays a 1D tree over clip leaves: the tree straight, its
    // duration summed as EvaluateMotion sums it for one set.
    if (row != nullptr && row[0].m_ClipLeaves1D != 0 && state.m_MotionSetCount == 1 && set.m_MotionSetCount != 0)
    {
        // The tree index needs no test here: FillOneClipLeaf sets the 1D flag only after it has
        // found a tree in that place.
        const BlendTreeConstant& tree =
            *state.m_BlendTreeConstantArray[uint32_t(state.m_BlendTreeConstantIndexArray[0])];
        BlendTreeWorkspace& workspace = *set.m_Workspaces[0];
        if (tree.m_NodeArray.size <= workspace.m_Count)
        {
            BlendTreeInput& treeInput = *set.m_Inputs[0];
            treeInput.m_Values = values;
            treeInput.m_ValueArray = input.m_Values;
            const float treeDuration =
                EvaluateClipLeaves1D(tree, treeInput, workspace, set.m_Outputs[0]->m_Capacity, state.m_LeafInfoArray[0],
                                     state, 1.0f, clips, output.m_LeafSets[0]);
            // The start at 0 and the factor 1 repeat EvaluateMotion's arithmetic; 1 is what
            // LaterSetsWeight gives for the last set.
            float duration = 0.0f;
            duration +=
                treeDuration * (input.m_MotionSetWeights != nullptr ? input.m_MotionSetWeights[0] : 1.0f) * 1.0f;
            return duration;
        }
    }
    // Other states, and trees too large for the workspace, take the general path with full weight.
    return EvaluateMotion(state, output, set, values, input, 1.0f, clips, row);
}

float EvaluateState(BlendTreeSet& set, const StateConstant& state, const StateMachineInput& input,
                    StateMachineMemory& memory, StateOutput& output, bool current, const BlendTreeClipTable& clips,
                    bool resume, const ValueArrayConstant* values)
{
    // No set counts as cleared yet, so the leaf counts of the state's sets are emptied before its
    // motion is evaluated.
    return AdvanceState(set, state, input, memory, output, current, clips, resume, values, nullptr, 0);
}

namespace
{
float AdvanceState(BlendTreeSet& set, const StateConstant& state, const StateMachineInput& input,
                   StateMachineMemory& memory, StateOutput& output, bool current, const BlendTreeClipTable& clips,
                   bool resume, const ValueArrayConstant* values, const OneClipLeaf* oneClip, uint32_t clearedSets)
{
    // Has to come before EvaluateMotion, which appends. StepThroughRecords has emptied the sets
    // already and passes their number, so its calls clear nothing twice.
    ClearLeafCounts(output, std::min(state.m_MotionSetCount, set.m_MotionSetCount), clearedSets);
    output.m_IKOnFeet = state.m_IKOnFeet;
    output.m_WriteDefaultValues = state.m_WriteDefaultValues;
    const float motion = EvaluateMotion(state, output, set, values, input, 1.0f, clips, oneClip);
    // A state of speed 0 stands still, whatever its motion's length.
    const float speed = std::fabs(state.m_Speed);
    // The sign of the speed does not change the length: a motion of 2 at speed -4 lasts 0.5. An
    // infinite duration makes the step below 0.
    const float duration = speed == 0.0f ? std::numeric_limits<float>::infinity() : motion / speed;
    // A duration of 0 is taken as 1 to avoid the division, so such a state's time grows by the
    // plain delta time.
    const float step = input.m_DeltaTime / (duration == 0.0f ? 1.0f : duration);
    AdvanceStateTime(input, memory, output, current, resume, duration, step, state.m_FullPathID);
    return duration;
}

bool IsEmpty(const StateOutput& output, uint32_t set)
{
    return output.m_LeafSets == nullptr || output.m_LeafSets[set].m_Count == 0;
}

} // namespace

// Moves a state's normalized time to the end of this step from one of three starts: a pending
// request that names no state, a resumed next state, or where the last step ended. Both ends of
// the step go to the output, because exit times are tested against the stretch between them. The
// end is also kept in the memory as the start of the next step.
void AdvanceStateTime(const StateMachineInput& input, StateMachineMemory& memory, StateOutput& output, bool current,
                      bool resume, float duration, float step, uint32_t fullPathID)
{
    const float d = duration == 0.0f ? 1.0f : duration;
    float time = 0.0f;
    float previous = 0.0f;
    PlayRequest* request = input.m_PlayRequest;
    if (memory.m_ActiveGotoState != 0 && request != nullptr && request->m_StateID == 0)
    {
        // The offset is plain time and is turned into a share of this state: a start of 0.25 with
        // an offset of 0.2 and a duration of 2 gives 0.35. The step is taken off to get the
        // previous time, not added to the start.
        time = request->m_NormalizedTime + (std::isinf(d) ? 0.0f : request->m_TimeOffset / d);
        previous = time - step;
        // Cleared so that the request is used once; otherwise the state would jump back to its
        // start on each step.
        memory.m_ActiveGotoState = 0;
        request->m_TimeOffset = 0.0f;
    }
    else if (resume)
    {
        // StepThroughRecords has just put the requested start into the memory, and this first step
        // shows it without moving on.
        time = memory.m_NextStatePreviousTime;
        previous = time - step;
    }
    else
    {
        previous = current ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
        time = previous + step;
    }
    output.m_NormalizedTime = time;
    output.m_PreviousNormalizedTime = previous;
    if (current)
    {
        memory.m_CurrentStatePreviousTime = time;
        memory.m_CurrentStateDuration = duration;
    }
    else
    {
        memory.m_NextStatePreviousTime = time;
        memory.m_NextStateDuration = duration;
    }
    output.m_FullPathID = fullPathID;
    // Only an undecided mask is filled in, so the enter mask of a transition or request that
    // started in this step is kept.
    if (output.m_MessageMask == kStateMaskUndecided)
    {
        output.m_MessageMask = input.m_Started == 1 ? kStateMaskEnter : kStateMaskUpdate;
    }
}

// Fills `lists` with the transition lists to test, highest priority first, and returns how many;
// the array must hold 3. The any-state list 0 leads each order: source then destination with
// states 2 and 5 gives 0, 3, 6.
uint32_t TransitionListOrder(int32_t interruptionSource, uint32_t currentState, uint32_t nextState, uint32_t* lists)
{
    uint32_t count = 0;
    const uint32_t current = currentState + 1;
    const uint32_t next = nextState + 1;
    switch (interruptionSource)
    {
        case kInterruptionSourceSource:
            lists[count++] = 0;
            lists[count++] = current;
            break;
        case kInterruptionSourceDestination:
            lists[count++] = 0;
            lists[count++] = next;
            break;
        case kInterruptionSourceSourceThenDestination:
            lists[count++] = 0;
            lists[count++] = current;
            lists[count++] = next;
            break;
        case kInterruptionSourceDestinationThenSource:
            lists[count++] = 0;
            lists[count++] = next;
            lists[count++] = current;
            break;
        // Any other source tests no list, so the running transition cannot be interrupted by
        // another one.
        default:
            break;
    }
    return count;
}

// Tells at which place of TransitionListOrder's result the running transition's own list stands.
// `r` is 1 when it started from the current state and 2 when it started from another one; the
// caller handles the any-state list itself. The largest value means that this order does not test
// that list.
uint32_t OwnListPosition(int32_t source, uint32_t r)
{
    switch (source)
    {
        case kInterruptionSourceSource:
            return r == 1 ? 1u : uint32_t(-1);
        case kInterruptionSourceDestination:
            return r == 2 ? 1u : uint32_t(-1);
        case kInterruptionSourceSourceThenDestination:
            return r == 1 ? 1u : 2u;
        case kInterruptionSourceDestinationThenSource:
            // Here the destination's list is tested before the current state's, so the two places
            // are swapped.
            return r == 2 ? 1u : 2u;
        default:
            return uint32_t(-1);
    }
}

void CompleteTransition(StateMachineMemory& memory, StateMachineOutput& output)
{
    // The old index and duration are saved for the exit before the lines below overwrite them.
    memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
    memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
    output.m_CurrentState.m_MessageMask = kStateMaskExit;
    memory.m_InTransition = 0;
    memory.m_TransitionTime = 0.0f;
    memory.m_TransitionIndex = -1;
    memory.m_TransitionSourceStateIndex = -1;
    memory.m_TransitionOffset = 0.0f;
    memory.m_CurrentStateIndex = memory.m_NextStateIndex;
    memory.m_InInterruptedTransition = 0;
    memory.m_InDynamicTransition = 0;
    // The next state's time carries over, so it plays on from where the blend left it. This call
    // therefore has to come after that state was advanced in the same step.
    memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
    memory.m_CurrentStateDuration = memory.m_NextStateDuration;
    output.m_BlendFactor = 1.0f;
}

// The current state is advanced first, because exit times are tested against its new time. Then a
// request or a transition may start, and only after that does the transition's progress move, so
// one that starts now already shows in this step's output.
void StepThroughRecords(const StateMachineConstant& constant, const StateMachineInput& input,
                        StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                        const BlendTreeClipTable& clips)
{
    const uint32_t motionSets = std::min(memory.m_MotionSetCount, output.m_MotionSetCount);
    output.m_BlendFactor = 0.0f;
    output.m_Interrupted = 0;
    ClearLeafCounts(output.m_CurrentState, motionSets);
    ClearLeafCounts(output.m_NextState, motionSets);
    const uint32_t stateCount = constant.m_StateConstantArray.size;
    if (stateCount == 0 || motionSets == 0)
    {
        // Nothing can play, so the weights drop to 0 while the times and indices in the memory
        // stay as they were.
        for (uint32_t i = 0; i < memory.m_MotionSetCount; ++i)
        {
            memory.m_MotionSetAutoWeightArray[i] = 0.0f;
        }
        return;
    }
    BlendTreeSet& set = workspace.m_BlendTreeSet;
    const ValueArrayConstant* values = workspace.m_Values;
    // Has to run before the transitions are tested, so that the workspace's own tables are filled
    // for these values.
    ResolveConditions(constant, workspace, values);
    output.m_CurrentState.m_MessageMask = kStateMaskUndecided;
    output.m_NextState.m_MessageMask = kStateMaskUndecided;
    const StateConstant& currentState = *constant.m_StateConstantArray[memory.m_CurrentStateIndex];
    const float currentDuration =
        AdvanceState(set, currentState, input, memory, output.m_CurrentState, true, clips, false, values,
                     OneClipRow(constant, workspace, memory.m_CurrentStateIndex), motionSets);
    const float c = output.m_CurrentState.m_NormalizedTime;
    const float p = output.m_CurrentState.m_PreviousNormalizedTime;
    // Kept from before this step's changes; it tells whether a new transition interrupts a running
    // one.
    const uint8_t wasInTransition = memory.m_InTransition;
    for (uint32_t i = 0; i < motionSets; ++i)
    {
        // This is the weight without a blend; a running transition may change it at the end of the
        // step.
        memory.m_MotionSetAutoWeightArray[i] = IsEmpty(output.m_CurrentState, i) ? 0.0f : 1.0f;
    }

    bool requestFired = false;
    PlayRequest* request = input.m_PlayRequest;
    // A request with state id 0 was already used up by the current state's advance above, which
    // cleared the flag, so the request found here names a state. An unknown id starts nothing and
    // leaves the flag set.
    if (memory.m_ActiveGotoState != 0 && request != nullptr)
    {
        const int32_t k = FindStateIndex(constant, request->m_StateID);
        if (k != -1)
        {
            requestFired = true;
            memory.m_ActiveGotoState = 0;
            memory.m_InTransition = 1;
            // While this flag is set no transition is tested, so a requested transition runs to
            // its end unless another request replaces it.
            memory.m_InDynamicTransition = 1;
            memory.m_NextStateIndex = uint32_t(k);
            memory.m_TransitionIndex = -1;
            memory.m_TransitionSourceStateIndex = -1;
            memory.m_TransitionDuration = request->m_TransitionDuration;
            memory.m_TransitionOffset = request->m_NormalizedTime;
            memory.m_TransitionTime = request->m_TransitionTime;
            // The next state's advance further down is told to resume and shows this time as it
            // is.
            memory.m_NextStatePreviousTime = request->m_TransitionTime + request->m_NormalizedTime;
            memory.m_InInterruptedTransition = wasInTransition;
            output.m_Interrupted = wasInTransition;
            output.m_NextState.m_FullPathID = request->m_StateID;
            output.m_NextState.m_MessageMask = kStateMaskEnter;
        }
    }

    bool transitionFired = false;
    TransitionResult result;
    if (!requestFired && memory.m_InDynamicTransition == 0)
    {
        const TransitionConstant* active =
            memory.m_TransitionIndex < 0 ? nullptr : GetActiveTransition(constant, memory);

        uint32_t lists[3];
        // With no transition running, the order is the any-state list and then the current
        // state's.
        const int32_t source = active != nullptr ? active->m_InterruptionSource : kInterruptionSourceSource;
        const uint32_t listCount =
            TransitionListOrder(source, memory.m_CurrentStateIndex, memory.m_NextStateIndex, lists);
        const bool ordered = wasInTransition != 0 && active != nullptr && active->m_OrderedInterruption;
        const uint32_t r = memory.m_TransitionSourceStateIndex < 0                                       ? 0
                           : uint32_t(memory.m_TransitionSourceStateIndex) == memory.m_CurrentStateIndex ? 1
                                                                                                         : 2;
        // With ordered interruption only transitions ahead of the running one may interrupt it. If
        // entry 2 of the current state's list runs and the source is the current state, `own` is
        // 1: the any-state list is tested whole, then only entries 0 and 1. Without it, the
        // largest value limits nothing.
        const uint32_t own = !ordered ? uint32_t(-1) : r == 0 ? 0u : OwnListPosition(source, r);
        const uint32_t activeIndex = uint32_t(std::max(memory.m_TransitionIndex, 0));
        const TransitionTimeInfo info{input.m_Values, c, p};
        for (uint32_t k = 0; k < listCount; ++k)
        {
            if (k > own)
            {
                break;
            }
            const BlobArray<OffsetPtr<TransitionConstant>>& list = ListTransitions(constant, lists[k]);
            uint32_t count = list.size;
            if (k == own && r != 2)
            {
                // Leaves out the running transition itself and the entries behind it.
                count = std::min(count, activeIndex);
            }
            // An empty list fires nothing and touches nothing.
            transitionFired =
                count != 0 && EvaluateTransitionList(list.begin(), count, info, result, values, constant, input, output,
                                                     memory, workspace, int32_t(lists[k]) - 1);
            if (IsStepAborted(input))
            {
                return;
            }
            // Counts as an interruption only if a transition was already running when the step
            // began.
            output.m_Interrupted = transitionFired ? wasInTransition : 0;
            if (transitionFired)
            {
                break;
            }
        }
    }

    // Without a transition the next state's sets stay empty and the blend factor stays 0.
    if (memory.m_InTransition == 0)
    {
        return;
    }
    // A transition that fired in this step moves on only by its overshoot past the exit time; one
    // that was already running gets the whole step.
    const float s = transitionFired ? 0.0f : input.m_DeltaTime / (currentDuration == 0.0f ? 1.0f : currentDuration);
    // The transition's duration is a share of the current state's length. With a length of 2, a
    // duration of 0.25 and a delta time of 0.1, a step adds 0.05 / 0.25 = 0.2, so the blend takes
    // 5 steps. A duration of 0 finishes at once.
    const float delta =
        memory.m_TransitionDuration == 0.0f ? 1.0f : (s + result.m_Overshoot) / memory.m_TransitionDuration;
    memory.m_TransitionTime += delta;
    // The progress in the memory may run past 1, but the blend factor may not.
    output.m_BlendFactor = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);
    const StateConstant& nextState = *constant.m_StateConstantArray[memory.m_NextStateIndex];
    AdvanceState(set, nextState, input, memory, output.m_NextState, false, clips, requestFired, values,
                 OneClipRow(constant, workspace, memory.m_NextStateIndex), motionSets);
    for (uint32_t i = 0; i < motionSets; ++i)
    {
        const bool currentEmpty = IsEmpty(output.m_CurrentState, i);
        const bool nextEmpty = IsEmpty(output.m_NextState, i);
        // A set that only one of the states plays fades with that state: at a blend factor of 0.3
        // it weighs 0.7 if it is the current state's and 0.3 if it is the next state's. A set that
        // both play stays at 1, and one that neither plays stays at 0.
        if (!currentEmpty && nextEmpty)
        {
            memory.m_MotionSetAutoWeightArray[i] = 1.0f - output.m_BlendFactor;
        }
        else if (currentEmpty && !nextEmpty)
        {
            memory.m_MotionSetAutoWeightArray[i] = output.m_BlendFactor;
        }
    }
    // Comes last, because the blend and the weights above still need the old roles of the two
    // states.
    if (memory.m_TransitionTime >= 1.0f)
    {
        CompleteTransition(memory, output);
    }
}
} // namespace kinovo
