#pragma once

#include "Runtime/Animation/kinovo/Allocator.h"
#include "Runtime/Animation/kinovo/StateMachine.h"

#include <cstdint>

struct Blend1dDataConstant;
struct StateMachineConstant;
struct ValueArrayConstant;

// The constant tables a state machine's step reads, resolved once against a parameter constant:
// every transition's conditions with their parameter slots and tests decided, the triggers each
// transition consumes, and each state's one clip. They depend only on the two constants, so the
// workspaces of every animator of one controller can share one set.
namespace kinovo
{
// What a condition's mode and its parameter's type test; kNever for a pair no value passes.
enum TableConditionTest : uint32_t
{
    kTableTestNever = 0,
    kTableTestBoolIf,
    kTableTestBoolIfNot,
    kTableTestIntEquals,
    kTableTestIntNotEqual,
    kTableTestIntGreater,
    kTableTestIntLess,
    kTableTestFloatGreater,
    kTableTestFloatLess,
};

struct TableCondition
{
    uint32_t m_Test = kTableTestNever;
    uint32_t m_Index = 0;
    float m_Threshold = 0.0f;
};

struct TableTransition
{
    uint32_t m_ConditionStart = 0;
    uint32_t m_ConditionCount = 0;
    // Into m_TriggerSlots: the trigger flags a firing sets.
    uint32_t m_TriggerStart = 0;
    uint32_t m_TriggerCount = 0;
    uint32_t m_Destination = 0;
    float m_Duration = 0.0f;
    float m_Offset = 0.0f;
    float m_ExitTime = 0.0f;
    int32_t m_InterruptionSource = 0;
    uint8_t m_HasExitTime = 0;
    uint8_t m_OrderedInterruption = 0;
    uint8_t m_CanTransitionToSelf = 0;
    // In a state's list: the transition may fire outside a transition, as it allows going back to
    // the state or leads elsewhere.
    uint8_t m_LeavesOwnState = 0;
};

// What the one-clip step reads of a state, in one 32-byte row.
struct TableState
{
    // The state's clip in the clip table; kNoClip for a state without motion.
    uint32_t m_ClipEntry = kNoClip;
    // The clip the leaf names.
    int32_t m_LeafClip = 0;
    float m_NodeDuration = 0.0f;
    float m_TimeScale = 0.0f;
    float m_CycleOffset = 0.0f;
    // |speed| of the state.
    float m_Speed = 0.0f;
    uint32_t m_FullPathID = 0;
    // Side by side, as in StateOutput, so that one move copies both.
    uint8_t m_IKOnFeet = 0;
    uint8_t m_WriteDefaultValues = 0;
    uint8_t m_Mirror = 0;
    uint8_t m_Flags = 0;

    // No clip table holds an entry this far.
    static constexpr uint32_t kNoClip = 0xFFFFFFFF;
    // The state fills a leaf.
    static constexpr uint8_t kFillsLeaf = 1;
    // The state plays nothing in its motion set: no leaf, a motion of length 0.
    static constexpr uint8_t kNoMotion = 2;
    // Neither the state's transitions nor the any-state ones have an exit time.
    static constexpr uint8_t kUntimedLists = 4;
    // The state plays a 1D tree over clip leaves, which the step evaluates from the constant.
    static constexpr uint8_t kClipTree1D = 8;
};

// A child of a state's 1D tree over clip leaves, with what the step derives from its node.
struct TableTreeChild
{
    // The child's clip in the clip table.
    uint32_t m_ClipEntry = 0;
    // The clip its leaf names, when m_Found.
    int32_t m_LeafClip = 0;
    float m_NodeDuration = 0.0f;
    float m_TimeScale = 0.0f;
    float m_CycleOffset = 0.0f;
    uint8_t m_Mirror = 0;
    uint8_t m_Found = 0;
};

// A state's 1D tree over clip leaves, resolved: its parameter's float slot and its children in
// m_TreeChildren. m_Resolved is 0 for any other state, and for a tree whose leaf ids the step
// must search each frame (ids out of the children's order).
struct TableTree
{
    const Blend1dDataConstant* m_Blend = nullptr;
    uint32_t m_FirstChild = 0;
    uint32_t m_ChildCount = 0;
    uint32_t m_ParameterSlot = 0;
    uint8_t m_HasParameter = 0;
    uint8_t m_Resolved = 0;
    // One threshold a child, each above the one before: only the two children around the
    // parameter can weigh.
    uint8_t m_Ascending = 0;
};

struct StateMachineTables
{
    const StateMachineConstant* m_Constant = nullptr;
    const ValueArrayConstant* m_Values = nullptr;
    bool m_Filled = false;
    // One motion set, and every state plays one clip, a 1D tree over clip leaves or nothing in it.
    bool m_OneClipStates = false;
    // Filled, and of such states.
    bool m_OneClipStep = false;
    // Some state has a tree in its motion set; without one, no step reads the blend-tree records.
    bool m_PlaysTrees = false;
    // Some state's row is of a 1D tree over clip leaves (TableState::kClipTree1D).
    bool m_ClipTrees = false;
    // Per kind (float, bool, int) the parameter slots the conditions read: an array with fewer
    // takes the general step, whose tests check each index.
    uint32_t m_FloatSlots = 0;
    uint32_t m_BoolSlots = 0;
    uint32_t m_IntSlots = 0;
    TableState* m_States = nullptr;
    uint32_t m_StateCount = 0;
    // The any-state list, then each state's; list l runs from m_ListStart[l] to m_ListStart[l + 1].
    uint32_t* m_ListStart = nullptr;
    uint32_t m_ListCount = 0;
    TableTransition* m_Transitions = nullptr;
    uint32_t m_TransitionCount = 0;
    TableCondition* m_Conditions = nullptr;
    uint32_t m_ConditionCount = 0;
    uint32_t* m_TriggerSlots = nullptr;
    uint32_t m_TriggerCapacity = 0;
    // The general step's forms: the conditions in m_Conditions' order with their parameters, each
    // list's first condition, and the one-clip leaves of every state and motion set
    // (state * motion sets + set).
    ResolvedCondition* m_Resolved = nullptr;
    uint32_t* m_ResolvedListStart = nullptr;
    OneClipLeaf* m_OneClipLeaves = nullptr;
    // One per state; the children of the states' trees, in state order.
    TableTree* m_Trees = nullptr;
    TableTreeChild* m_TreeChildren = nullptr;
    uint32_t m_TreeChildCapacity = 0;
};

// Storage sized for `constant`, unfilled; null when the allocator has no room.
StateMachineTables* CreateStateMachineTables(const StateMachineConstant& constant, memory::Allocator& allocator);
// Storage for `constant` filled against `values`.
StateMachineTables* CreateResolvedStateMachineTables(const StateMachineConstant& constant,
                                                     const ValueArrayConstant* values, memory::Allocator& allocator);
void DestroyStateMachineTables(StateMachineTables* tables, memory::Allocator& allocator);
// Fills the tables for `values` without allocating; tables made for another machine stay unfilled.
void FillStateMachineTables(StateMachineTables& tables, const StateMachineConstant& constant,
                            const ValueArrayConstant* values);

// The step of a machine whose states each play one clip, a 1D tree over clip leaves or nothing in
// its one motion set, from the tables.
// Answers false, having changed nothing, when the machine or the frame needs the general step
// (a pending play request, an unbound animator, no parameter values, tables for other constants).
bool StepOneClipStates(const StateMachineTables& tables, const StateMachineConstant& constant,
                       const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                       StateMachineWorkspace& workspace, const BlendTreeClipTable& clips);
// The step through the constant's records, which serves every machine and frame; StateMachineStep
// takes it when the one-clip step does not apply.
void StepThroughRecords(const StateMachineConstant& constant, const StateMachineInput& input,
                        StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                        const BlendTreeClipTable& clips);
} // namespace kinovo
