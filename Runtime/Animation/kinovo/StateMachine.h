#pragma once

#include "Runtime/Animation/StateMachineConstant.h"
#include "Runtime/Animation/kinovo/Allocator.h"
#include "Runtime/Animation/kinovo/BlendTree.h"

#include <cstdint>

struct BehaviourMessageContext;
struct StateConstant;
struct ValueArray;
struct ValueArrayConstant;

// The per-animator records of one state machine and the step that advances it a frame: the
// memory kept between frames, the output the step fills, and the scratch of the states' blend
// trees. The step allocates nothing and reads only inside the arrays of a validated constant.
namespace kinovo
{
struct StateMachineTables;

// Message masks of a StateOutput: enter, update or exit, each with move and IK.
constexpr uint32_t kStateMaskEnter = 25;
constexpr uint32_t kStateMaskUpdate = 28;
constexpr uint32_t kStateMaskExit = 26;
constexpr uint32_t kStateMaskUndecided = 128;

// m_TransitionType: a transition, with bits for the selectors it passed.
constexpr uint32_t kTransitionTypeNormal = 1;
constexpr uint32_t kTransitionTypeEntry = 2;
constexpr uint32_t kTransitionTypeExit = 4;

struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    // Per motion set: how much of it the current state and the transition cover.
    float* m_MotionSetAutoWeightArray = nullptr;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_ExitStateIndex = 0;
    // -1 when none runs or it came from a play request.
    int32_t m_TransitionIndex = -1;
    // -1 for the any-state list.
    int32_t m_TransitionSourceStateIndex = -1;
    uint32_t m_TransitionType = kTransitionTypeNormal;
    float m_CurrentStatePreviousTime = 0.0f;
    float m_NextStatePreviousTime = 0.0f;
    float m_CurrentStateDuration = 0.0f;
    float m_NextStateDuration = 0.0f;
    float m_ExitStateDuration = 0.0f;
    float m_TransitionStartTime = 0.0f;
    float m_TransitionTime = 0.0f;
    // In the source state's normalized time.
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    uint8_t m_InInterruptedTransition = 0;
    uint8_t m_InTransition = 0;
    uint8_t m_InDynamicTransition = 0;
    // A play request is pending: a state to go to, or the next state's start time.
    uint8_t m_ActiveGotoState = 0;
};

// The clips of one motion set of one state: arrays of a capacity fixed at creation.
struct LeafSet
{
    uint32_t m_Count = 0;
    int32_t* m_ClipIndices = nullptr;
    float* m_Weights = nullptr;
    // Normalized clip time per unit of state time, sign kept.
    float* m_TimeScales = nullptr;
    uint8_t* m_Mirrors = nullptr;
    float* m_CycleOffsets = nullptr;
    uint32_t m_Capacity = 0;
};

struct StateOutput
{
    LeafSet* m_LeafSets = nullptr;
    float m_NormalizedTime = 0.0f;
    float m_PreviousNormalizedTime = 0.0f;
    uint32_t m_FullPathID = 0;
    uint32_t m_MessageMask = kStateMaskUndecided;
    uint8_t m_IKOnFeet = 0;
    uint8_t m_WriteDefaultValues = 1;
};

struct StateMachineOutput
{
    // The next state's weight; 0 when no transition runs.
    float m_BlendFactor = 0.0f;
    StateOutput m_CurrentState;
    StateOutput m_NextState;
    uint32_t m_MotionSetCount = 0;
    // This step started a transition while another ran.
    uint8_t m_Interrupted = 0;
};

// Per motion set the blend-tree records of the state playing it.
struct BlendTreeSet
{
    // Every set's records have room for a tree of one clip node, which then needs none of them.
    bool m_HoldsOneClip = false;
    uint32_t m_MotionSetCount = 0;
    BlendTreeInput** m_Inputs = nullptr;
    BlendTreeOutput** m_Outputs = nullptr;
    BlendTreeWorkspace** m_Workspaces = nullptr;
};

// A transition condition with its parameter's type and slot; a missing parameter has the type
// of an entry not yet typed, which no condition tests.
struct ResolvedCondition
{
    uint32_t m_Type = 0;
    uint32_t m_Index = 0;
    uint32_t m_Mode = 0;
    float m_Threshold = 0.0f;
};

// A state's motion in one motion set when it is a tree of one clip node, which then fills the leaf
// set without the blend tree: what the node gives the leaf.
struct OneClipLeaf
{
    // The clip's place among the motion's leaf ids (m_Found when it is there); kNotOneClip for any
    // other motion.
    uint32_t m_Position = 0;
    uint32_t m_IndexOffset = 0;
    float m_NodeDuration = 0.0f;
    float m_TimeScale = 0.0f;
    float m_CycleOffset = 0.0f;
    uint8_t m_Mirror = 0;
    uint8_t m_Found = 0;
    // Of any other motion: 1 for a 1D tree over clip leaves alone (IsClipLeaves1D).
    uint8_t m_ClipLeaves1D = 0;

    static constexpr uint32_t kNotOneClip = 0xFFFFFFFF;
};

// A state's duration and time step from its last advance, with what they were computed from: the
// clip length, the motion set weight and the frame time, bit for bit.
struct StateStepCache
{
    uint32_t m_Length = 0;
    uint32_t m_Weight = 0;
    uint32_t m_DeltaTime = 0;
    uint32_t m_Valid = 0;
    float m_Duration = 0.0f;
    float m_Step = 0.0f;
    // A 1D tree state's: the parameter value its interval's lower child (m_TreeFirst) and the two
    // children's weights came from, and the summed clip duration, weight sum and motion set weight
    // its duration and step (with m_DeltaTime) came from; each part valid when its flag holds 1.
    uint32_t m_TreeParameter = 0;
    uint32_t m_TreeFirst = 0;
    float m_TreeWeights[2] = {0.0f, 0.0f};
    uint32_t m_TreeSum = 0;
    uint32_t m_TreeWeightSum = 0;
    uint32_t m_TreeSetWeight = 0;
    uint8_t m_TreeWeightsValid = 0;
    uint8_t m_TreeStepValid = 0;
};

// The fields every step reads come first, so that they share one line.
struct StateMachineWorkspace
{
    // The machine's constant tables (resolved conditions, one-clip leaves, the one-clip step's
    // rows): shared ones given at creation, else the workspace's own, filled when its conditions
    // are resolved. Valid while the constant lives: a values constant sits in the same blob.
    const StateMachineTables* m_SharedTables = nullptr;
    StateMachineTables* m_OwnTables = nullptr;
    // Set by the owner before each step.
    const ValueArrayConstant* m_Values = nullptr;
    // Per state, for the one-clip step: a state that keeps its clip length, weight and frame time
    // keeps its duration and step, and the step skips their divisions.
    StateStepCache* m_StepCache = nullptr;
    uint32_t m_StepCacheCount = 0;
    // Set by the owner: a byte per parameter, set to 1 for each trigger a fired transition used.
    uint8_t* m_TriggerFlags = nullptr;
    // The machine this workspace was made for; a step of another machine uses none of its tables.
    const StateMachineConstant* m_Constant = nullptr;
    BlendTreeSet m_BlendTreeSet;
};

// A request to go to a state, written by the animator's state control and by the step.
struct PlayRequest
{
    uint32_t m_StateID = 0; // 0: no state named
    float m_NormalizedTime = 0.0f;
    // In the current state's normalized time.
    float m_TransitionDuration = 0.0f;
    float m_TransitionTime = 0.0f;
    // Seconds.
    float m_TimeOffset = 0.0f;
};

static_assert(sizeof(PlayRequest) == 20);

struct StateMachineInput
{
    float m_DeltaTime = 0.0f;
    const ValueArray* m_Values = nullptr;
    // One per motion set: 1 for the owning layer, a synchronised layer's weight when it affects
    // timing, else 0.
    const float* m_MotionSetWeights = nullptr;
    PlayRequest* m_PlayRequest = nullptr;
    // 1 during the first evaluated frame.
    int32_t m_Started = 0;
    BehaviourMessageContext* m_BehaviourContext = nullptr;
};

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
// Leaf sets of `leafCapacity` entries (the controller's clip count); null arrays for 0.
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& constant, uint32_t leafCapacity,
                                             memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);
// `shared`, when made for `constant`, serves the workspace in place of tables of its own; it must
// outlive the workspace.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t leafCapacity,
                                                   memory::Allocator& allocator,
                                                   const StateMachineTables* shared = nullptr);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);

// The current and previous normalized time of the state a transition leaves.
struct TransitionTimeInfo
{
    const ValueArray* m_Values = nullptr;
    float m_CurrentTime = 0.0f;
    float m_PreviousTime = 0.0f;
};

struct TransitionResult
{
    bool m_Passed = false;
    // Normalized time past the exit time.
    float m_Overshoot = 0.0f;
};

// One frame of the state machine.
void StateMachineStep(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
                      StateMachineMemory& memory, StateMachineWorkspace& workspace, const BlendTreeClipTable& clips);

// Advances one state, fills its output; answers its duration in seconds.
float EvaluateState(BlendTreeSet& set, const StateConstant& state, const StateMachineInput& input,
                    StateMachineMemory& memory, StateOutput& output, bool current, const BlendTreeClipTable& clips,
                    bool resume, const ValueArrayConstant* values);
// Fills the state's leaf sets; answers its duration before the state's speed.
float EvaluateStateMotion(const StateConstant& state, StateOutput& output, BlendTreeSet& set,
                          const ValueArrayConstant* values, const StateMachineInput& input, float weight,
                          const BlendTreeClipTable& clips);
// EvaluateStateMotion at weight 1 with the state's row of the one-clip leaves (one per motion set)
// of tables made for its machine, as the step through the records evaluates a state.
float EvaluateStateMotionOfRow(const StateConstant& state, StateOutput& output, BlendTreeSet& set,
                               const ValueArrayConstant* values, const StateMachineInput& input,
                               const BlendTreeClipTable& clips, const OneClipLeaf* row);
bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* constant,
                       const ValueArray* values);
bool EvaluateConditions(const SelectorTransitionConstant& transition, const ValueArrayConstant* constant,
                        const ValueArray* values);
// The state's normalized time advanced by `step` (or set by a pending play request, or resumed
// from the next state's time), written to its output and memory with its duration, path and
// message mask.
void AdvanceStateTime(const StateMachineInput& input, StateMachineMemory& memory, StateOutput& output, bool current,
                      bool resume, float duration, float step, uint32_t fullPathID);
// The transition lists a step scans for the running transition's interruption source, in order
// (0 the any-state list, s + 1 state s's); answers their count, at most 3.
uint32_t TransitionListOrder(int32_t interruptionSource, uint32_t currentState, uint32_t nextState, uint32_t* lists);
// The scan position of the running transition's own list, `r` telling where it came from (0 any
// state, 1 the current state, 2 the next); unsigned -1 restricts nothing.
uint32_t OwnListPosition(int32_t source, uint32_t r);
// The next state takes over once the transition has run its course.
void CompleteTransition(StateMachineMemory& memory, StateMachineOutput& output);
// Whether a state's time passing from `previous` to `current` (normalized) crosses the exit time;
// `overshoot` is how far past it, 0 when not crossed.
bool CrossesExitTime(float exitTime, float current, float previous, float& overshoot);
// What a state's motion in motion set `set` gives its leaf when it is a tree of one clip node.
void FillOneClipLeaf(const StateConstant& state, uint32_t set, OneClipLeaf& leaf);
void EvaluateTransition(const TransitionConstant& transition, const TransitionTimeInfo& info, TransitionResult& result,
                        const ValueArrayConstant* constant);
// Resolves the workspace's own tables against `values` unless already resolved there; shared
// tables stay as made.
void ResolveConditions(const StateMachineConstant& constant, StateMachineWorkspace& workspace,
                       const ValueArrayConstant* values);
bool EvaluateTransitionList(const OffsetPtr<TransitionConstant>* transitions, uint32_t count,
                            const TransitionTimeInfo& info, TransitionResult& result, const ValueArrayConstant* values,
                            const StateMachineConstant& constant, const StateMachineInput& input,
                            StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                            int32_t sourceState);
// The state a destination leads to through the selectors; 0 for none, for a selector without a
// passing transition, and after as many selectors as the machine has (a cycle).
uint32_t ResolveDestination(const StateMachineConstant& constant, const ValueArrayConstant* values,
                            const ValueArray* parameters, uint32_t destination, const StateMachineInput& input,
                            StateMachineMemory& memory, StateMachineWorkspace& workspace);
void ConsumeTriggers(const BlobArray<OffsetPtr<ConditionConstant>>& conditions, const ValueArrayConstant* values,
                     uint8_t* triggerFlags);
// The first state whose full path, path or name id is `id`, or -1.
int32_t FindStateIndex(const StateMachineConstant& constant, uint32_t id);
const TransitionConstant* GetActiveTransition(const StateMachineConstant& constant, const StateMachineMemory& memory);
// A behaviour unbound the animator during a message of this step.
bool IsStepAborted(const StateMachineInput& input);
} // namespace kinovo
