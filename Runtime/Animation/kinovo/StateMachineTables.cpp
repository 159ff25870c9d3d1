/*
 * Flattens a state machine constant into arrays of plain rows, with parameters looked up and
 * condition tests chosen ahead of time, so that a step need not look them up again. Creation
 * counts the transitions, conditions and tree children first and allocates arrays of those sizes;
 * filling then walks the same lists in the same order, moving running cursors through the arrays
 * without allocating. Tables must be created for a constant before they are filled for it, and
 * destroyed with the allocator that made them. They keep pointers to both constants rather than
 * copies, so both must outlive their use.
 */
#include "Runtime/Animation/kinovo/StateMachineTables.h"

#include "Runtime/Animation/StateMachineConstant.h"
#include "Runtime/Animation/ValueArrayConstant.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace kinovo
{
namespace
{
// An array of `count` default-constructed items. A count of 0 gives null without counting as a
// failure, and once `failed` is set later calls do nothing, so a caller can make a series of
// arrays and test the flag once at the end.
template <class T>
T* AllocateArray(memory::Allocator& allocator, uint32_t count, bool& failed)
{
    if (count == 0 || failed)
    {
        return nullptr;
    }
    void* storage = allocator.Allocate(sizeof(T) * count, std::max<size_t>(alignof(T), 4));
    if (storage == nullptr)
    {
        failed = true;
        return nullptr;
    }
    T* items = static_cast<T*>(storage);
    for (uint32_t i = 0; i < count; ++i)
    {
        new (&items[i]) T();
    }
    return items;
}

// Accepts null, which is what an empty array or one never allocated holds. No destructor runs, so
// the items must not own anything.
void Free(memory::Allocator& allocator, void* pointer)
{
    if (pointer != nullptr)
    {
        allocator.Deallocate(pointer);
    }
}

// The 1D tree over clip leaves state `state` plays in its one motion set, or null.
const BlendTreeConstant* ClipTree1D(const StateConstant& state)
{
    if (state.m_MotionSetCount != 1)
    {
        return nullptr;
    }
    const int32_t b = state.m_BlendTreeConstantIndexArray[0];
    // A negative index means the motion set has no tree, and must be ruled out before the cast to
    // unsigned.
    if (b < 0 || state.m_BlendTreeConstantArray[uint32_t(b)].IsNull())
    {
        return nullptr;
    }
    const BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[uint32_t(b)];
    return IsClipLeaves1D(tree) ? &tree : nullptr;
}

// The tree of state `state` into `tree` and its children from `next` on, when the children's leaf
// positions rise with them: a search from the last copied leaf on then finds each child where a
// search from the first does.
void FillTableTree(const StateConstant& state, const ValueArrayConstant* values, TableTreeChild* children,
                   uint32_t capacity, uint32_t& next, TableTree& tree)
{
    tree = TableTree();
    const BlendTreeConstant* constant = ClipTree1D(state);
    if (constant == nullptr)
    {
        return;
    }
    // Node 0 is the root and the rest are its children: a tree of 4 nodes fills 3 child rows.
    const uint32_t count = constant->m_NodeArray.size - 1;
    // Compared by subtraction so that the sum cannot wrap; `next` never passes `capacity`, because
    // it moves only by counts that passed this test.
    if (count > capacity - next)
    {
        return;
    }
    // Leaf set 0 belongs to the one motion set that ClipTree1D requires.
    const LeafInfoConstant& leaves = state.m_LeafInfoArray[0];
    const uint32_t idCount = leaves.m_IDArray.size;
    uint32_t lastFound = 0;
    bool anyFound = false;
    for (uint32_t c = 0; c < count; ++c)
    {
        const BlendTreeNodeConstant& node = *constant->m_NodeArray[c + 1];
        uint32_t position = 0;
        // The first match wins; an id that is not there leaves `position` at `idCount`.
        while (position < idCount && leaves.m_IDArray[position] != node.m_ClipID)
        {
            ++position;
        }
        // Rows are written ahead of `next`, which moves only once the whole tree is accepted.
        // After an early return the next state's tree overwrites them.
        TableTreeChild& child = children[next + c];
        child = TableTreeChild();
        // The clip table entry goes by the child's place in the tree, while m_LeafClip below goes
        // by the place where its id was found.
        child.m_ClipEntry = leaves.m_IndexOffset + c;
        child.m_Found = position < idCount ? 1 : 0;
        if (child.m_Found != 0)
        {
            // Equal positions fail too, so two children with the same clip leave the tree
            // unresolved. Positions 0, 2, 1 stop at the third child, and 0, 0 at the second;
            // children not found are passed over.
            if (anyFound && position <= lastFound)
            {
                return;
            }
            anyFound = true;
            lastFound = position;
        }
        child.m_LeafClip = int32_t(leaves.m_IndexOffset + position);
        child.m_NodeDuration = node.m_Duration;
        // A node duration of 0 would divide by zero, so it counts as a rate of 1. With a duration
        // of 2 and a state speed of 1.5 the time scale is 0.5 * 1.5 = 0.75; a negative state speed
        // keeps its sign.
        const float speed = node.m_Duration != 0.0f ? 1.0f / node.m_Duration : 1.0f;
        child.m_TimeScale = speed * state.m_Speed;
        // Mirroring on both the node and the state cancels out.
        child.m_Mirror = uint8_t(node.m_Mirror != state.m_Mirror);
        // A mirrored state shifts its children by half a cycle. The sum is not wrapped: 0.25 + 0.5
        // + 0.5 stays 1.25.
        child.m_CycleOffset = node.m_CycleOffset + state.m_CycleOffset + (state.m_Mirror ? 0.5f : 0.0f);
    }
    const int32_t at = FindValueIndex(values, constant->m_NodeArray[0]->m_BlendEventID);
    tree.m_HasParameter = at >= 0 ? 1 : 0;
    // Slot 0 is also what a missing parameter gets, so m_HasParameter has to be read first.
    tree.m_ParameterSlot = at >= 0 ? values->m_ValueArray[uint32_t(at)].m_Index : 0u;
    tree.m_Blend = constant->m_NodeArray[0]->m_Blend1dData.Get();
    // Strictly rising is required: thresholds 0, 0.5, 0.5 do not count as ascending, nor does an
    // array whose size differs from the child count. The tree is resolved either way.
    bool ascending = count != 0 && tree.m_Blend != nullptr && tree.m_Blend->m_ChildThresholdArray.size == count;
    for (uint32_t c = 0; ascending && c + 1 < count; ++c)
    {
        ascending = tree.m_Blend->m_ChildThresholdArray[c] < tree.m_Blend->m_ChildThresholdArray[c + 1];
    }
    tree.m_Ascending = ascending ? 1 : 0;
    tree.m_FirstChild = next;
    tree.m_ChildCount = count;
    tree.m_Resolved = 1;
    // Claims the rows for this tree, so that the next state's children follow them.
    next += count;
}

// List 0 is the any-state list, list s + 1 state s's.
const BlobArray<OffsetPtr<TransitionConstant>>& ListTransitions(const StateMachineConstant& constant, uint32_t list)
{
    return list == 0 ? constant.m_AnyStateTransitionConstantArray
                     : constant.m_StateConstantArray[list - 1]->m_TransitionConstantArray;
}

// Folds mode and type into one test. Triggers are tested as bools, floats have no equality tests,
// and a mode that does not fit the type gives a test that never passes.
TableConditionTest DecideTest(uint32_t mode, uint32_t type)
{
    switch (type)
    {
        case kValueTypeBool:
        case kValueTypeTrigger:
            return mode == kConditionModeIf      ? kTableTestBoolIf
                   : mode == kConditionModeIfNot ? kTableTestBoolIfNot
                                                 : kTableTestNever;
        case kValueTypeInt:
            switch (mode)
            {
                case kConditionModeEquals:
                    return kTableTestIntEquals;
                case kConditionModeNotEqual:
                    return kTableTestIntNotEqual;
                case kConditionModeGreater:
                    return kTableTestIntGreater;
                case kConditionModeLess:
                    return kTableTestIntLess;
                default:
                    return kTableTestNever;
            }
        case kValueTypeFloat:
            return mode == kConditionModeGreater ? kTableTestFloatGreater
                   : mode == kConditionModeLess  ? kTableTestFloatLess
                                                 : kTableTestNever;
        default:
            return kTableTestNever;
    }
}

} // namespace

// Returns null when any allocation fails, after giving back what was already made. The tables come
// back unfilled.
StateMachineTables* CreateStateMachineTables(const StateMachineConstant& constant, memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(StateMachineTables), 8);
    if (storage == nullptr)
    {
        return nullptr;
    }
    StateMachineTables* tables = new (storage) StateMachineTables();
    const uint32_t states = constant.m_StateConstantArray.size;
    const uint32_t lists = states + 1;
    uint32_t transitions = 0;
    uint32_t conditions = 0;
    for (uint32_t list = 0; list < lists; ++list)
    {
        for (const OffsetPtr<TransitionConstant>& transition : ListTransitions(constant, list))
        {
            ++transitions;
            conditions += transition->m_ConditionConstantArray.size;
        }
    }
    // Counts every tree that might resolve, including those FillTableTree later rejects, so the
    // capacity is an upper bound.
    uint32_t treeChildren = 0;
    for (uint32_t s = 0; s < states; ++s)
    {
        if (const BlendTreeConstant* tree = ClipTree1D(*constant.m_StateConstantArray[s]))
        {
            treeChildren += tree->m_NodeArray.size - 1;
        }
    }
    bool failed = false;
    tables->m_States = AllocateArray<TableState>(allocator, states, failed);
    tables->m_Trees = AllocateArray<TableTree>(allocator, states, failed);
    tables->m_TreeChildren = AllocateArray<TableTreeChild>(allocator, treeChildren, failed);
    // One start more than there are lists, to hold the end of the last: 3 states make 4 lists and
    // 5 starts.
    tables->m_ListStart = AllocateArray<uint32_t>(allocator, lists + 1, failed);
    tables->m_Transitions = AllocateArray<TableTransition>(allocator, transitions, failed);
    tables->m_Conditions = AllocateArray<TableCondition>(allocator, conditions, failed);
    // A condition consumes at most one trigger, so the condition count is enough room.
    tables->m_TriggerSlots = AllocateArray<uint32_t>(allocator, conditions, failed);
    tables->m_Resolved = AllocateArray<ResolvedCondition>(allocator, conditions, failed);
    tables->m_ResolvedListStart = AllocateArray<uint32_t>(allocator, lists, failed);
    tables->m_OneClipLeaves = AllocateArray<OneClipLeaf>(allocator, states * constant.m_MotionSetCount, failed);
    // Arrays that were not made are still null here, which DestroyStateMachineTables accepts.
    if (failed)
    {
        DestroyStateMachineTables(tables, allocator);
        return nullptr;
    }
    // Kept by address: filling compares this pointer, so an equal constant elsewhere in memory
    // does not match.
    tables->m_Constant = &constant;
    tables->m_StateCount = states;
    tables->m_ListCount = lists;
    tables->m_TransitionCount = transitions;
    tables->m_ConditionCount = conditions;
    tables->m_TriggerCapacity = conditions;
    tables->m_TreeChildCapacity = treeChildren;
    return tables;
}

StateMachineTables* CreateResolvedStateMachineTables(const StateMachineConstant& constant,
                                                     const ValueArrayConstant* values, memory::Allocator& allocator)
{
    StateMachineTables* tables = CreateStateMachineTables(constant, allocator);
    if (tables != nullptr)
    {
        FillStateMachineTables(*tables, constant, values);
    }
    return tables;
}

void DestroyStateMachineTables(StateMachineTables* tables, memory::Allocator& allocator)
{
    if (tables == nullptr)
    {
        return;
    }
    Free(allocator, tables->m_States);
    Free(allocator, tables->m_ListStart);
    Free(allocator, tables->m_Transitions);
    Free(allocator, tables->m_Conditions);
    Free(allocator, tables->m_TriggerSlots);
    Free(allocator, tables->m_Resolved);
    Free(allocator, tables->m_ResolvedListStart);
    Free(allocator, tables->m_OneClipLeaves);
    Free(allocator, tables->m_Trees);
    Free(allocator, tables->m_TreeChildren);
    // Goes last, as the array pointers are read from it.
    allocator.Deallocate(tables);
}

void FillStateMachineTables(StateMachineTables& tables, const StateMachineConstant& constant,
                            const ValueArrayConstant* values)
{
    // Cleared before any row is written and set again only at the end, so every early return
    // leaves the tables marked as unfilled.
    tables.m_Filled = false;
    tables.m_OneClipStep = false;
    tables.m_PlaysTrees = false;
    tables.m_ClipTrees = false;
    if (tables.m_Constant != &constant || tables.m_StateCount != constant.m_StateConstantArray.size)
    {
        return;
    }
    // The condition is narrowed state by state below; one state that does not fit rules out the
    // whole machine.
    bool oneClip = constant.m_MotionSetCount == 1 && tables.m_StateCount != 0;
    uint32_t treeChild = 0;
    for (uint32_t s = 0; s < tables.m_StateCount; ++s)
    {
        const StateConstant& state = *constant.m_StateConstantArray[s];
        FillTableTree(state, values, tables.m_TreeChildren, tables.m_TreeChildCapacity, treeChild, tables.m_Trees[s]);
        TableState& row = tables.m_States[s];
        row = TableState();
        // The sign is dropped here; for a tree's children it survives in their time scale.
        row.m_Speed = std::fabs(state.m_Speed);
        row.m_FullPathID = state.m_FullPathID;
        row.m_IKOnFeet = state.m_IKOnFeet;
        row.m_WriteDefaultValues = state.m_WriteDefaultValues;
        for (uint32_t set = 0; set < constant.m_MotionSetCount; ++set)
        {
            // Rows go state by state: with 2 motion sets, set 1 of state 3 is row 3 * 2 + 1 = 7.
            FillOneClipLeaf(state, set, tables.m_OneClipLeaves[size_t(s) * constant.m_MotionSetCount + set]);
        }
        OneClipLeaf leaf;
        FillOneClipLeaf(state, 0, leaf);
        const int32_t tree = state.m_MotionSetCount != 0 ? state.m_BlendTreeConstantIndexArray[0] : -1;
        const bool noMotion = tree < 0 || state.m_BlendTreeConstantArray[uint32_t(tree)].IsNull();
        const bool clipTree = !noMotion && leaf.m_ClipLeaves1D != 0;
        tables.m_PlaysTrees = tables.m_PlaysTrees || !noMotion;
        tables.m_ClipTrees = tables.m_ClipTrees || clipTree;
        // A tree state gets kNoClip as well, since its clips are in the child rows; m_Flags tells
        // it from a state without motion.
        row.m_ClipEntry = noMotion || clipTree ? TableState::kNoClip : leaf.m_IndexOffset;
        row.m_LeafClip = int32_t(leaf.m_IndexOffset + leaf.m_Position);
        row.m_NodeDuration = leaf.m_NodeDuration;
        row.m_TimeScale = leaf.m_TimeScale;
        row.m_CycleOffset = leaf.m_CycleOffset;
        row.m_Mirror = leaf.m_Mirror;
        row.m_Flags = uint8_t((noMotion ? TableState::kNoMotion : 0) | (clipTree ? TableState::kClipTree1D : 0) |
                              (!noMotion && leaf.m_Found != 0 ? TableState::kFillsLeaf : 0));
        oneClip = oneClip && state.m_MotionSetCount == 1 &&
                  (noMotion || clipTree || leaf.m_Position != OneClipLeaf::kNotOneClip);
    }
    uint32_t transition = 0;
    uint32_t condition = 0;
    uint32_t trigger = 0;
    // Float, bool and int, in that order.
    uint32_t slots[3] = {0, 0, 0};
    for (uint32_t list = 0; list < tables.m_ListCount; ++list)
    {
        // Taken before the list's rows are added, so an empty list starts where the next one does.
        tables.m_ListStart[list] = transition;
        tables.m_ResolvedListStart[list] = condition;
        for (const OffsetPtr<TransitionConstant>& source : ListTransitions(constant, list))
        {
            if (transition >= tables.m_TransitionCount)
            {
                return;
            }
            TableTransition& row = tables.m_Transitions[transition++];
            row.m_ConditionStart = condition;
            row.m_ConditionCount = source->m_ConditionConstantArray.size;
            row.m_TriggerStart = trigger;
            row.m_Destination = source->m_DestinationState;
            row.m_Duration = source->m_TransitionDuration;
            row.m_Offset = source->m_TransitionOffset;
            row.m_ExitTime = source->m_ExitTime;
            row.m_InterruptionSource = source->m_InterruptionSource;
            row.m_HasExitTime = source->m_HasExitTime ? 1 : 0;
            row.m_OrderedInterruption = source->m_OrderedInterruption ? 1 : 0;
            row.m_CanTransitionToSelf = source->m_CanTransitionToSelf ? 1 : 0;
            // Stays 0 for the any-state list. List 3 belongs to state 2: a transition to state 5
            // gets 1, and one back to state 2 gets 1 only if it may go to itself.
            row.m_LeavesOwnState =
                list != 0 && (row.m_CanTransitionToSelf != 0 || row.m_Destination != list - 1) ? 1 : 0;
            for (const OffsetPtr<ConditionConstant>& c : source->m_ConditionConstantArray)
            {
                if (condition >= tables.m_ConditionCount)
                {
                    return;
                }
                const int32_t at = FindValueIndex(values, c->m_EventID);
                const ValueConstant* parameter = at < 0 ? nullptr : &values->m_ValueArray[uint32_t(at)];
                // Holds the mode and threshold undecided; a missing parameter is recorded as
                // kValueTypeNew with index 0.
                tables.m_Resolved[condition] = {parameter != nullptr ? parameter->m_Type : uint32_t(kValueTypeNew),
                                                parameter != nullptr ? parameter->m_Index : 0u, c->m_ConditionMode,
                                                c->m_EventThreshold};
                TableCondition& entry = tables.m_Conditions[condition++];
                entry.m_Test =
                    parameter != nullptr ? DecideTest(c->m_ConditionMode, parameter->m_Type) : kTableTestNever;
                entry.m_Index = parameter != nullptr ? parameter->m_Index : 0u;
                entry.m_Threshold = c->m_EventThreshold;
                // The slots of each kind the tests read, which the one-clip step checks once a step.
                const uint32_t kind = entry.m_Test >= kTableTestFloatGreater ? 0
                                      : entry.m_Test >= kTableTestIntEquals  ? 2
                                                                             : 1;
                // A test that never passes reads no slot, so it must not raise the count.
                if (entry.m_Test != kTableTestNever)
                {
                    // The highest index plus one, not the number of parameters: indices 0 and 4
                    // need 5 slots.
                    slots[kind] = std::max(slots[kind], entry.m_Index + 1);
                }
                // A trigger's index is its place among the bool values, which the flags cover.
                if (c->m_ConditionMode == kConditionModeIf && parameter != nullptr &&
                    parameter->m_Type == kValueTypeTrigger && parameter->m_Index < values->GetCount())
                {
                    // Only an If test on a trigger gets here; IfNot reads the flag without
                    // consuming it.
                    tables.m_TriggerSlots[trigger++] = parameter->m_Index;
                    ++row.m_TriggerCount;
                }
            }
        }
    }
    // Closes the last list, which `untimed` relies on when it reads the start after each list.
    tables.m_ListStart[tables.m_ListCount] = transition;
    const auto untimed = [&](uint32_t list)
    {
        const TableTransition* transitions = tables.m_Transitions;
        return std::none_of(transitions + tables.m_ListStart[list], transitions + tables.m_ListStart[list + 1],
                            [](const TableTransition& t) { return t.m_HasExitTime != 0; });
    };
    // An empty list counts as untimed. A state gets the flag only if both its own list and the
    // any-state list have no exit times.
    const bool anyStateUntimed = untimed(0);
    for (uint32_t s = 0; s < tables.m_StateCount; ++s)
    {
        if (anyStateUntimed && untimed(s + 1))
        {
            tables.m_States[s].m_Flags |= TableState::kUntimedLists;
        }
    }
    tables.m_Values = values;
    tables.m_OneClipStates = oneClip;
    tables.m_FloatSlots = slots[0];
    tables.m_BoolSlots = slots[1];
    tables.m_IntSlots = slots[2];
    tables.m_Filled = true;
    tables.m_OneClipStep = oneClip;
}

} // namespace kinovo
