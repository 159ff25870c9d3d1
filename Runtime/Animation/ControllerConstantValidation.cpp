/*
 * Walks a controller constant from its layers through state machines, states, transitions and
 * blend trees down to the parameter table, and returns the first rule that fails, or kValid. Some
 * helpers answer true or false and leave it to the caller to name the rule; others return a rule
 * that is passed up unchanged. Order matters throughout: null and storage checks run before the
 * steps that dereference the same records without asking again. A second function turns a rule
 * into text for a message.
 */
#include "Runtime/Animation/ControllerConstantValidation.h"

#include "Runtime/Animation/ControllerConstant.h"

#include <cmath>
#include <span>

// Kept in a namespace of their own: a jumbo build joins this file with others that have helpers
// of the same names.
namespace ControllerConstantChecks
{
namespace
{
using Rule = ControllerConstantRule;

// An array without storage gives an empty span whatever its size says, so a loop over it runs zero
// times. That hides a non-zero count with no data, which is why callers test HasStorage separately
// where the difference matters.
template <class T>
std::span<const T> Elements(const BlobArray<T>& array)
{
    return array.data.IsNull() ? std::span<const T>() : std::span<const T>(array.data.Get(), array.size);
}

// For arrays that store no count of their own: the length is the caller's, so it must already be
// known to match the record. CheckState passes the motion-set count only after comparing it with
// the state's.
template <class T>
std::span<const T> Elements(uint32_t count, const OffsetPtr<T>& data)
{
    return data.IsNull() ? std::span<const T>() : std::span<const T>(data.Get(), count);
}

// True for an empty span, so an absent array passes here; NaN and both infinities fail.
bool AreFinite(std::span<const float> values)
{
    for (float value : values)
    {
        if (!std::isfinite(value))
        {
            return false;
        }
    }
    return true;
}

bool AreFinite(std::span<const Vector2f> values)
{
    for (const Vector2f& value : values)
    {
        if (!std::isfinite(value.x) || !std::isfinite(value.y))
        {
            return false;
        }
    }
    return true;
}

// Dereferences each entry without a null test, so AreTransitionsValid must have accepted the same
// array first. Both callers keep that order.
bool AreTransitionTimesFinite(const BlobArray<OffsetPtr<TransitionConstant>>& transitions)
{
    for (const OffsetPtr<TransitionConstant>& transition : Elements(transitions))
    {
        if (!AreFinite(std::span<const float>(
                {transition->m_TransitionDuration, transition->m_TransitionOffset, transition->m_ExitTime})))
        {
            return false;
        }
    }
    return true;
}

// A count and its storage agree: a non-zero count has storage.
template <class T>
bool HasStorage(const BlobArray<T>& array)
{
    return array.size == 0 || !array.data.IsNull();
}

// One number covers three cases: no destination, a state index, or a selector index shifted up by
// kSelectorDestinationBase.
bool IsDestinationValid(uint32_t destination, const StateMachineConstant& machine)
{
    if (destination == kNoDestination)
    {
        return true;
    }
    if (IsStateDestination(destination))
    {
        return destination < machine.m_StateConstantArray.size;
    }
    // The base is taken off before comparing: with 3 selectors, base + 2 is accepted and base + 3
    // is refused.
    return destination - kSelectorDestinationBase < machine.m_SelectorStateConstantArray.size;
}

// Checks the pointers and destinations of a state's own transitions or of the machine's any-state
// transitions. The times are left to AreTransitionTimesFinite, because they are reported under a
// different rule.
bool AreTransitionsValid(const BlobArray<OffsetPtr<TransitionConstant>>& transitions,
                         const StateMachineConstant& machine)
{
    for (const OffsetPtr<TransitionConstant>& transition : Elements(transitions))
    {
        // The null test comes first because the other two operands read through the pointer.
        if (transition.IsNull() || !HasStorage(transition->m_ConditionConstantArray) ||
            !IsDestinationValid(transition->m_DestinationState, machine))
        {
            return false;
        }
        for (const OffsetPtr<ConditionConstant>& condition : Elements(transition->m_ConditionConstantArray))
        {
            if (condition.IsNull())
            {
                return false;
            }
        }
    }
    return true;
}

// Selector transitions are records of another type with their own destination field, but they
// share the destination numbering, so a selector may lead to a state, to another selector or
// nowhere.
bool AreSelectorsValid(const StateMachineConstant& machine)
{
    for (const OffsetPtr<SelectorStateConstant>& selector : Elements(machine.m_SelectorStateConstantArray))
    {
        if (selector.IsNull() || !HasStorage(selector->m_TransitionConstantArray))
        {
            return false;
        }
        for (const OffsetPtr<SelectorTransitionConstant>& transition : Elements(selector->m_TransitionConstantArray))
        {
            if (transition.IsNull() || !IsDestinationValid(transition->m_Destination, machine))
            {
                return false;
            }
            for (const OffsetPtr<ConditionConstant>& condition : Elements(transition->m_ConditionConstantArray))
            {
                if (condition.IsNull())
                {
                    return false;
                }
            }
        }
    }
    return true;
}

// Establishes what the later blend tree checks rely on: at least one node, no null node, and child
// indices that stay inside the node array.
Rule CheckNodeStructure(const BlendTreeConstant& tree)
{
    const uint32_t nodeCount = tree.m_NodeArray.size;
    if (nodeCount == 0 || !HasStorage(tree.m_NodeArray))
    {
        return Rule::kBlendTreeNodes;
    }
    std::span<const OffsetPtr<BlendTreeNodeConstant>> nodes = Elements(tree.m_NodeArray);
    for (uint32_t parent = 0; parent < nodeCount; ++parent)
    {
        const BlendTreeNodeConstant* node = nodes[parent].Get();
        // A node is never its own child, so its child count must stay below the node count: in a
        // tree of 4 nodes, 3 children is the most one node may list.
        if (node == nullptr || !HasStorage(node->m_ChildIndices) || node->m_ChildIndices.size >= nodeCount)
        {
            return Rule::kBlendTreeNodes;
        }
        for (uint32_t child : Elements(node->m_ChildIndices))
        {
            // Children must come after their parent, which rules out cycles and means that any
            // descent from a node ends. With 4 nodes, node 1 may list 2 and 3, but not 0, itself
            // or 4.
            if (child <= parent || child >= nodeCount)
            {
                return Rule::kBlendTreeNodes;
            }
        }
    }
    return Rule::kValid;
}

// The per-child arrays hold one entry per child and the pair arrays one per ordered pair, so 3
// children need 3 positions, 3 magnitudes, 3 neighbour lists and 9 entries in each pair array.
Rule Check2dData(const Blend2dDataConstant& data, uint32_t children)
{
    if (data.m_ChildPositionArray.size != children || data.m_ChildMagnitudeArray.size != children ||
        data.m_ChildNeighborListArray.size != children || !HasStorage(data.m_ChildPositionArray) ||
        !HasStorage(data.m_ChildMagnitudeArray) || !HasStorage(data.m_ChildNeighborListArray))
    {
        return Rule::kBlendTreeChildArrays;
    }
    // Widened before multiplying: 70,000 children make 4,900,000,000 pairs, which would wrap in 32
    // bits and could then match a much smaller array.
    const uint64_t pairs = uint64_t(children) * children;
    if (data.m_ChildPairVectorArray.size != pairs || data.m_ChildPairAvgMagInvArray.size != pairs ||
        !HasStorage(data.m_ChildPairVectorArray) || !HasStorage(data.m_ChildPairAvgMagInvArray))
    {
        return Rule::kBlendTreePairArrays;
    }
    for (const MotionNeighborList& list : Elements(data.m_ChildNeighborListArray))
    {
        if (!HasStorage(list.m_NeighborArray))
        {
            return Rule::kBlendTreeNeighbors;
        }
        // Neighbours are positions among this node's children, not indices into the tree's node
        // array, hence the bound by child count.
        for (uint32_t neighbor : Elements(list.m_NeighborArray))
        {
            if (neighbor >= children)
            {
                return Rule::kBlendTreeNeighbors;
            }
        }
    }
    return Rule::kValid;
}

// The data of the node's own blend type; a node of another type weighs its children 0.
Rule CheckNodeData(const BlendTreeNodeConstant& node)
{
    const uint32_t children = node.m_ChildIndices.size;
    // A leaf or a childless node has nothing to weigh, so its blend data may be absent.
    if (children == 0 || node.IsLeaf())
    {
        return Rule::kValid;
    }
    switch (node.m_BlendType)
    {
        case kBlendTreeSimple1D:
        {
            const Blend1dDataConstant* data = node.m_Blend1dData.Get();
            return data != nullptr && data->m_ChildThresholdArray.size == children &&
                           HasStorage(data->m_ChildThresholdArray)
                       ? Rule::kValid
                       : Rule::kBlendTreeChildArrays;
        }
        // The three 2D types share one data record and the same size rules.
        case kBlendTreeSimpleDirectional2D:
        case kBlendTreeFreeformDirectional2D:
        case kBlendTreeFreeformCartesian2D:
        {
            const Blend2dDataConstant* data = node.m_Blend2dData.Get();
            return data != nullptr ? Check2dData(*data, children) : Rule::kBlendTreeChildArrays;
        }
        case kBlendTreeDirect:
        {
            const BlendDirectDataConstant* data = node.m_BlendDirectData.Get();
            return data != nullptr && data->m_ChildBlendEventIDArray.size == children &&
                           HasStorage(data->m_ChildBlendEventIDArray)
                       ? Rule::kValid
                       : Rule::kBlendTreeChildArrays;
        }
        default:
            return Rule::kValid;
    }
}

// Looks at the 1D and the 2D data whenever they are present, whatever the node's blend type, so a
// stray NaN in data the type does not select is refused as well. Missing data or empty arrays
// pass.
bool AreNodeNumbersFinite(const BlendTreeNodeConstant& node)
{
    if (!std::isfinite(node.m_Duration) || !std::isfinite(node.m_CycleOffset))
    {
        return false;
    }
    if (const Blend1dDataConstant* data = node.m_Blend1dData.Get(); data != nullptr)
    {
        if (!AreFinite(Elements(data->m_ChildThresholdArray)))
        {
            return false;
        }
    }
    if (const Blend2dDataConstant* data = node.m_Blend2dData.Get(); data != nullptr)
    {
        return AreFinite(Elements(data->m_ChildPositionArray)) && AreFinite(Elements(data->m_ChildMagnitudeArray)) &&
               AreFinite(Elements(data->m_ChildPairVectorArray)) &&
               AreFinite(Elements(data->m_ChildPairAvgMagInvArray));
    }
    return true;
}

// The structure check covers the whole tree before the loop starts, since the loop dereferences
// every node without a null test. Within the loop, sizes are checked before numbers, so a node
// with both problems reports the size rule.
Rule CheckBlendTree(const BlendTreeConstant& tree)
{
    if (Rule rule = CheckNodeStructure(tree); rule != Rule::kValid)
    {
        return rule;
    }
    for (const OffsetPtr<BlendTreeNodeConstant>& node : Elements(tree.m_NodeArray))
    {
        if (Rule rule = CheckNodeData(*node); rule != Rule::kValid)
        {
            return rule;
        }
        if (!AreNodeNumbersFinite(*node))
        {
            return Rule::kFiniteNumbers;
        }
    }
    return Rule::kValid;
}

bool Contains(std::span<const uint32_t> ids, uint32_t id)
{
    for (uint32_t candidate : ids)
    {
        if (candidate == id)
        {
            return true;
        }
    }
    return false;
}

// Ties the leaves of one tree to the clip ids of one motion set. The tree must already have passed
// CheckBlendTree, because its nodes are dereferenced directly.
Rule CheckLeaves(const BlendTreeConstant& tree, const LeafInfoConstant& leaves)
{
    std::span<const uint32_t> ids = Elements(leaves.m_IDArray);
    uint32_t leafCount = 0;
    for (const OffsetPtr<BlendTreeNodeConstant>& node : Elements(tree.m_NodeArray))
    {
        if (node->IsLeaf())
        {
            ++leafCount;
            if (!Contains(ids, node->m_ClipID))
            {
                return Rule::kLeafClipID;
            }
        }
    }
    // Finding each id is not enough, since leaves may repeat a clip: two leaves with clip id 7
    // against the single id 7 both match, yet 2 leaves exceed 1 id and the state is refused.
    return leafCount <= ids.size() ? Rule::kValid : Rule::kLeafClipID;
}

// Works from the state's own arrays to its transitions, then its trees, and last the
// per-motion-set entries that refer to those trees.
Rule CheckState(const StateConstant& state, const StateMachineConstant& machine, uint32_t clipCount)
{
    const uint32_t motionSets = machine.m_MotionSetCount;
    // The two per-set arrays are read below with the machine's count as their length, so the
    // state's count must equal it and both pointers must be set. A machine with no motion sets
    // needs neither.
    if (state.m_MotionSetCount != motionSets ||
        (motionSets != 0 && (state.m_BlendTreeConstantIndexArray.IsNull() || state.m_LeafInfoArray.IsNull())))
    {
        return Rule::kStateMotionSetArrays;
    }
    if (!HasStorage(state.m_TransitionConstantArray) || !HasStorage(state.m_BlendTreeConstantArray))
    {
        return Rule::kStateMotionSetArrays;
    }
    // Must stay ahead of the finite-number test, which reads the transitions without checking them
    // for null.
    if (!AreTransitionsValid(state.m_TransitionConstantArray, machine))
    {
        return Rule::kDestination;
    }
    if (!std::isfinite(state.m_Speed) || !std::isfinite(state.m_CycleOffset) ||
        !AreTransitionTimesFinite(state.m_TransitionConstantArray))
    {
        return Rule::kFiniteNumbers;
    }
    std::span<const OffsetPtr<BlendTreeConstant>> trees = Elements(state.m_BlendTreeConstantArray);
    // Every tree is checked, including one that no motion set refers to, so the loop below can use
    // any tree by index.
    for (const OffsetPtr<BlendTreeConstant>& tree : trees)
    {
        if (Rule rule = tree.IsNull() ? Rule::kBlendTreeNodes : CheckBlendTree(*tree); rule != Rule::kValid)
        {
            return rule;
        }
    }
    std::span<const int32_t> treeIndices = Elements(motionSets, state.m_BlendTreeConstantIndexArray);
    std::span<const LeafInfoConstant> leafInfos = Elements(motionSets, state.m_LeafInfoArray);
    for (uint32_t set = 0; set < motionSets; ++set)
    {
        const LeafInfoConstant& leaves = leafInfos[set];
        // The ids take up a run of the controller's clips starting at the offset, and the sum is
        // made in 64 bits so that a large offset cannot wrap. With offset 4 and 3 ids, 7 clips are
        // enough and 6 are not. This applies to a set without motion too, as it comes before the
        // skip.
        if (!HasStorage(leaves.m_IDArray) || uint64_t(leaves.m_IndexOffset) + leaves.m_IDArray.size > clipCount)
        {
            return Rule::kLeafIndexOffset;
        }
        const int32_t index = treeIndices[set];
        if (index == kStateWithoutMotion)
        {
            continue;
        }
        // The sign is tested before the cast, since a negative index other than
        // kStateWithoutMotion would otherwise turn into a large unsigned one.
        if (index < 0 || uint32_t(index) >= trees.size())
        {
            return Rule::kBlendTreeIndex;
        }
        if (Rule rule = CheckLeaves(*trees[uint32_t(index)], leaves); rule != Rule::kValid)
        {
            return rule;
        }
    }
    return Rule::kValid;
}

// Checks the machine's own arrays and transitions before its states. A missing array or a null
// state is reported as kStateMotionSetArrays, so that rule does not always mean a count mismatch.
Rule CheckStateMachine(const StateMachineConstant& machine, uint32_t layerCount, uint32_t clipCount)
{
    if (machine.m_MotionSetCount > layerCount)
    {
        return Rule::kMotionSetCount;
    }
    if (!HasStorage(machine.m_StateConstantArray) || !HasStorage(machine.m_AnyStateTransitionConstantArray) ||
        !HasStorage(machine.m_SelectorStateConstantArray))
    {
        return Rule::kStateMotionSetArrays;
    }
    // A machine without states has no default to check, so any m_DefaultState is accepted there;
    // with 3 states it must be 0 to 2.
    if (machine.m_StateConstantArray.size != 0 && machine.m_DefaultState >= machine.m_StateConstantArray.size)
    {
        return Rule::kDefaultState;
    }
    if (!AreTransitionsValid(machine.m_AnyStateTransitionConstantArray, machine) || !AreSelectorsValid(machine))
    {
        return Rule::kDestination;
    }
    if (!AreTransitionTimesFinite(machine.m_AnyStateTransitionConstantArray))
    {
        return Rule::kFiniteNumbers;
    }
    for (const OffsetPtr<StateConstant>& state : Elements(machine.m_StateConstantArray))
    {
        if (state.IsNull())
        {
            return Rule::kStateMotionSetArrays;
        }
        if (Rule rule = CheckState(*state, machine, clipCount); rule != Rule::kValid)
        {
            return rule;
        }
    }
    return Rule::kValid;
}

// The default-values array of a parameter kind; false for a kind without one.
bool DefaultValueCount(const ValueArray& values, uint32_t type, uint32_t& count)
{
    switch (type)
    {
        case kValueTypeFloat:
            count = values.m_FloatCount;
            return true;
        case kValueTypeInt:
            count = values.m_IntCount;
            return true;
        case kValueTypeBool:
        // Triggers share the bool defaults, so bool and trigger parameters are bounded by the same
        // count.
        case kValueTypeTrigger:
            count = values.m_BoolCount;
            return true;
        case kValueTypePosition:
            count = values.m_PositionCount;
            return true;
        case kValueTypeQuaternion:
            count = values.m_QuaternionCount;
            return true;
        case kValueTypeScale:
            count = values.m_ScaleCount;
            return true;
        default:
            return false;
    }
}

// A controller without parameters is valid even when it has no default values. Once there is one
// parameter, the defaults record must exist.
bool AreParametersValid(const ControllerConstant& constant)
{
    const ValueArrayConstant* table = constant.m_Values.Get();
    if (table == nullptr || table->m_ValueArray.size == 0)
    {
        return true;
    }
    const ValueArray* defaults = constant.m_DefaultValues.Get();
    if (defaults == nullptr || !HasStorage(table->m_ValueArray))
    {
        return false;
    }
    for (const ValueConstant& parameter : Elements(table->m_ValueArray))
    {
        uint32_t count = 0;
        // The index counts within the parameter's own kind, not within the table: with 2 float
        // defaults, a float parameter may hold 0 or 1, however many parameters there are. An
        // unknown kind is refused before the untouched count is used.
        if (!DefaultValueCount(*defaults, parameter.m_Type, count) || parameter.m_Index >= count)
        {
            return false;
        }
    }
    return true;
}
} // namespace

// Layers are checked first, against the machine array and each machine's motion-set count; the
// machines follow, then the parameters.
ControllerConstantRule Validate(const ControllerConstant& constant, uint32_t clipCount)
{
    if (!HasStorage(constant.m_LayerArray) || !HasStorage(constant.m_StateMachineArray))
    {
        return Rule::kLayerStateMachineIndex;
    }
    std::span<const OffsetPtr<StateMachineConstant>> machines = Elements(constant.m_StateMachineArray);
    for (const OffsetPtr<LayerConstant>& layer : Elements(constant.m_LayerArray))
    {
        if (layer.IsNull())
        {
            return Rule::kLayerStateMachineIndex;
        }
        const uint32_t index = layer->m_StateMachineIndex;
        // A layer may have no state machine; its motion-set index is then not looked at.
        if (index == kLayerWithoutStateMachine)
        {
            continue;
        }
        if (index >= machines.size() || machines[index].IsNull())
        {
            return Rule::kLayerStateMachineIndex;
        }
        if (layer->m_StateMachineMotionSetIndex >= machines[index]->m_MotionSetCount)
        {
            return Rule::kLayerMotionSetIndex;
        }
    }
    // Goes over all machines rather than only those a layer names, so an unused or null entry can
    // still fail the controller.
    for (const OffsetPtr<StateMachineConstant>& machine : machines)
    {
        if (machine.IsNull())
        {
            return Rule::kLayerStateMachineIndex;
        }
        if (Rule rule = CheckStateMachine(*machine, constant.m_LayerArray.size, clipCount); rule != Rule::kValid)
        {
            return rule;
        }
    }
    return AreParametersValid(constant) ? Rule::kValid : Rule::kParameterIndex;
}
} // namespace ControllerConstantChecks

ControllerConstantRule ValidateControllerConstant(const ControllerConstant& constant, uint32_t clipCount)
{
    return ControllerConstantChecks::Validate(constant, clipCount);
}

// Returns string literals, so the caller neither frees nor copies them. The switch has no default
// case; a value outside the enumerators falls through to the last line.
const char* GetControllerConstantRuleName(ControllerConstantRule rule)
{
    using Rule = ControllerConstantRule;
    switch (rule)
    {
        case Rule::kValid:
            return "valid";
        case Rule::kLayerStateMachineIndex:
            return "a layer's state machine index lies outside the state machines";
        case Rule::kLayerMotionSetIndex:
            return "a layer's motion set lies outside its state machine's motion sets";
        case Rule::kMotionSetCount:
            return "a state machine has more motion sets than the controller has layers";
        case Rule::kDefaultState:
            return "a state machine's default state lies outside its states";
        case Rule::kStateMotionSetArrays:
            return "a state's per-motion-set arrays differ from its state machine's motion-set count";
        case Rule::kBlendTreeIndex:
            return "a state's blend tree index lies outside its blend trees";
        case Rule::kDestination:
            return "a transition's destination is neither a state, a selector nor none";
        case Rule::kParameterIndex:
            return "a parameter's index lies outside the default values of its kind";
        case Rule::kBlendTreeNodes:
            return "a blend tree's children do not follow their parents inside its node array";
        case Rule::kBlendTreeChildArrays:
            return "a blend tree node's per-child arrays differ from its child count";
        case Rule::kBlendTreePairArrays:
            return "a blend tree node's pair arrays differ from its child count squared";
        case Rule::kBlendTreeNeighbors:
            return "a blend tree node's neighbour lies outside its children";
        case Rule::kLeafClipID:
            return "a blend tree leaf's clip is not among its state's clip ids";
        case Rule::kLeafIndexOffset:
            return "a state's clip ids lie outside the controller's clips";
        case Rule::kFiniteNumbers:
            return "a state, transition or blend tree holds a number that is not finite";
    }
    return "unknown rule";
}
