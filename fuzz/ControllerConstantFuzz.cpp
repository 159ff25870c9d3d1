// The controller constant from arbitrary bytes through the binary, byte-swapped and checked reads
// into a chained allocator (the checked read also against a stored tree bent by the input), then
// its validation. A constant that passes is walked as the state-machine step and the blend-tree
// weights walk it: every index they follow must name an element inside its array, and every array
// must lie in the allocator's blocks. Then every blend tree is weighed with random parameters
// (finite weights), and every layer's state machine is stepped for 100 frames with random delta
// times, parameters and play requests (no endless selector walk, leaf sets inside their capacity,
// clip indices inside the clip list). The blocks may not take more than a bound of the input.
//
// Input: one mode byte, then (for the checked read with bit 2 set) the tree patches, then the data.
// Bits 0-1: 0 binary, 1 swapped, 2 checked, 3 checked in the other byte order. Bits 4-7: the
// controller's clip count over 4.
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/ControllerConstantValidation.h"
#include "Runtime/Animation/kinovo/BlendTree.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/KinovoAllocator.h"
#include "Runtime/Animation/kinovo/StateMachine.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "fuzz/FuzzRecordStream.h"
#include "fuzz/FuzzTreePatch.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// Names the failed check's line before aborting.
void Require(bool holds, int line = __builtin_LINE())
{
    // The default argument is evaluated at the call, so `line` is the line of the failing check
    // and not one in here.
    if (!holds)
    {
        std::fprintf(stderr, "ControllerConstantFuzz: check at line %d failed\n", line);
        std::abort();
    }
}

// Adds up all the bytes ever requested. Deallocate leaves the total alone, so the figure compared
// with the input size at the end is neither the live size nor the peak.
class MeasuringAllocator final : public kinovo::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        total += size;
        return inner.Allocate(size, alignment);
    }

    void Deallocate(void* pointer) override { inner.Deallocate(pointer); }

    kinovo::memory::KinovoAllocator inner{kMemAnimation};
    size_t total = 0;
};

// Builds the stored tree on the first call and hands out the same object afterwards. Callers that
// want to change it must work on a copy.
const TypeTree& ConstantTree()
{
    static TypeTree tree;
    static const bool made = []
    {
        // The described constant is needed only while the tree is generated, so it can die with
        // the lambda.
        ControllerConstant described;
        GenerateTypeTree(described, "ControllerConstant", tree, 0);
        return true;
    }();
    (void)made;
    return tree;
}

// Walks a validated constant, touching what evaluation reads.
class Walk
{
public:
    // Only a reference is kept, so the allocator has to outlive the walk.
    explicit Walk(const kinovo::memory::ChainedAllocator& allocator)
        : m_Allocator(allocator)
    {
    }

    // Follows one pointer after proving that the whole record, not just its first byte, lies in
    // the allocator's blocks.
    template <class T>
    const T& Record(const OffsetPtr<T>& pointer)
    {
        Require(!pointer.IsNull() && m_Allocator.Contains(pointer.Get(), sizeof(T)));
        return *pointer;
    }

    // An empty array passes whatever its pointer holds, so callers may index the result only below
    // `count`. The product is widened first: 0x40000000 elements of 4 bytes would come to 0 in 32
    // bits and pass as an empty range.
    template <class T>
    const T* Elements(uint32_t count, const OffsetPtr<T>& data)
    {
        Require(count == 0 || m_Allocator.Contains(data.Get(), size_t(count) * sizeof(T)));
        return data.Get();
    }

    template <class T>
    const T* Elements(const BlobArray<T>& array)
    {
        return Elements(array.size, array.data);
    }

    // Checks one node and the tables its blend type uses. It reads its children's records but does
    // not descend into them: State visits every node of the array by index, so the walk ends even
    // if child indices form a loop.
    void Node(const BlendTreeConstant& tree, const BlendTreeNodeConstant& node)
    {
        const uint32_t n = node.m_ChildIndices.size;
        const uint32_t* children = Elements(node.m_ChildIndices);
        for (uint32_t c = 0; c < n; ++c)
        {
            // The index must be tested before it subscripts the node array on the next line.
            Require(children[c] < tree.m_NodeArray.size);
            m_Sum += Record(tree.m_NodeArray[children[c]]).m_Duration;
        }
        // Besides skipping leaves, this keeps the `n - 1` below from wrapping round when there are
        // no children.
        if (n == 0 || node.IsLeaf())
        {
            return;
        }
        switch (node.m_BlendType)
        {
            case kBlendTreeSimple1D:
                Require(Record(node.m_Blend1dData).m_ChildThresholdArray.size == n);
                // Elements has already checked the whole range, so reading the last of the n
                // thresholds is enough.
                m_Sum += Elements(node.m_Blend1dData->m_ChildThresholdArray)[n - 1];
                break;
            case kBlendTreeSimpleDirectional2D:
            case kBlendTreeFreeformDirectional2D:
            case kBlendTreeFreeformCartesian2D:
            {
                const Blend2dDataConstant& data = Record(node.m_Blend2dData);
                const Vector2f* positions = Elements(data.m_ChildPositionArray);
                const float* magnitudes = Elements(data.m_ChildMagnitudeArray);
                const Vector2f* pairs = Elements(data.m_ChildPairVectorArray);
                const float* factors = Elements(data.m_ChildPairAvgMagInvArray);
                const MotionNeighborList* lists = Elements(data.m_ChildNeighborListArray);
                // The loop below indexes these three arrays by child, so each needs exactly one
                // element per child.
                Require(data.m_ChildPositionArray.size == n && data.m_ChildMagnitudeArray.size == n &&
                        data.m_ChildNeighborListArray.size == n);
                for (uint32_t i = 0; i < n; ++i)
                {
                    m_Sum += positions[i].x + magnitudes[i];
                    const uint32_t* neighbors = Elements(lists[i].m_NeighborArray);
                    for (uint32_t k = 0; k < lists[i].m_NeighborArray.size; ++k)
                    {
                        // Pair tables are laid out as rows of n, one row per neighbor. With 3
                        // children, neighbor 2 of child 1 is at 2 * 3 + 1 = 7, so the pair vector
                        // array needs at least 8 elements.
                        const size_t e = size_t(neighbors[k]) * n + i;
                        Require(neighbors[k] < n && e < data.m_ChildPairVectorArray.size);
                        m_Sum += pairs[e].y + factors[e];
                    }
                }
                break;
            }
            case kBlendTreeDirect:
                Require(Record(node.m_BlendDirectData).m_ChildBlendEventIDArray.size == n);
                m_Sum += float(Elements(node.m_BlendDirectData->m_ChildBlendEventIDArray)[n - 1] & 1);
                break;
            default:
                break;
        }
    }

    // Used both for a state's own transitions and for the machine's any-state list. A destination
    // is an index within the machine that owns the transition, which is why the machine is passed
    // along.
    void Transitions(const BlobArray<OffsetPtr<TransitionConstant>>& transitions, const StateMachineConstant& machine)
    {
        const OffsetPtr<TransitionConstant>* elements = Elements(transitions);
        for (uint32_t t = 0; t < transitions.size; ++t)
        {
            const TransitionConstant& transition = Record(elements[t]);
            Destination(transition.m_DestinationState, machine);
            const OffsetPtr<ConditionConstant>* conditions = Elements(transition.m_ConditionConstantArray);
            for (uint32_t c = 0; c < transition.m_ConditionConstantArray.size; ++c)
            {
                m_Sum += Record(conditions[c]).m_EventThreshold;
            }
        }
    }

    // One number covers two index spaces: a state index as it stands, or a selector index raised
    // by the base. Base + 2 means selector 2 and needs at least three selectors. A value that is
    // in neither space names no element and passes.
    void Destination(uint32_t destination, const StateMachineConstant& machine)
    {
        if (IsStateDestination(destination))
        {
            Require(destination < machine.m_StateConstantArray.size);
            m_Sum += Record(machine.m_StateConstantArray[destination]).m_Speed;
        }
        else if (IsSelectorDestination(destination))
        {
            const uint32_t selector = destination - kSelectorDestinationBase;
            Require(selector < machine.m_SelectorStateConstantArray.size);
            m_Sum += float(Record(machine.m_SelectorStateConstantArray[selector]).m_IsEntry);
        }
    }

    void State(const StateConstant& state, const StateMachineConstant& machine, uint32_t clipCount)
    {
        Transitions(state.m_TransitionConstantArray, machine);
        // The two arrays below carry no size of their own; the motion set count is their length,
        // and it has to agree with the machine's, which evaluation uses to loop over sets.
        Require(state.m_MotionSetCount == machine.m_MotionSetCount);
        const int32_t* trees = Elements(state.m_MotionSetCount, state.m_BlendTreeConstantIndexArray);
        const LeafInfoConstant* leaves = Elements(state.m_MotionSetCount, state.m_LeafInfoArray);
        for (uint32_t set = 0; set < state.m_MotionSetCount; ++set)
        {
            // Added in 64 bits, because an offset of 0xFFFFFFFF with 2 ids would wrap to 1 in 32
            // bits and pass. An empty id list may start right at clipCount.
            Require(uint64_t(leaves[set].m_IndexOffset) + leaves[set].m_IDArray.size <= clipCount);
            const uint32_t* ids = Elements(leaves[set].m_IDArray);
            // -1 marks a motion set without a blend tree in this state. It has to be sorted out
            // before the range check, which refuses negative indices.
            if (trees[set] == -1)
            {
                continue;
            }
            Require(trees[set] >= 0 && uint32_t(trees[set]) < state.m_BlendTreeConstantArray.size);
            const BlendTreeConstant& tree = Record(state.m_BlendTreeConstantArray[uint32_t(trees[set])]);
            // A tree that is referred to must have at least one node.
            Require(tree.m_NodeArray.size != 0);
            const OffsetPtr<BlendTreeNodeConstant>* nodes = Elements(tree.m_NodeArray);
            uint32_t leafCount = 0;
            for (uint32_t i = 0; i < tree.m_NodeArray.size; ++i)
            {
                const BlendTreeNodeConstant& node = Record(nodes[i]);
                Node(tree, node);
                if (node.IsLeaf())
                {
                    // Leaves take their ids in node order, the first leaf the first id and so on.
                    // With two ids, a third leaf raises the count to 3 and fails here, before the
                    // read on the next line.
                    Require(++leafCount <= leaves[set].m_IDArray.size);
                    m_Sum += float(ids[leafCount - 1] & 1);
                }
            }
        }
    }

    // Checks the layers' links first, then every state machine, including those no layer uses, and
    // last the parameter table with its defaults.
    void Constant(const ControllerConstant& constant, uint32_t clipCount)
    {
        const OffsetPtr<LayerConstant>* layers = Elements(constant.m_LayerArray);
        const OffsetPtr<StateMachineConstant>* machines = Elements(constant.m_StateMachineArray);
        for (uint32_t l = 0; l < constant.m_LayerArray.size; ++l)
        {
            const LayerConstant& layer = Record(layers[l]);
            // A layer may go without a state machine; its motion set index then has nothing to be
            // checked against.
            if (layer.m_StateMachineIndex != kLayerWithoutStateMachine)
            {
                Require(layer.m_StateMachineIndex < constant.m_StateMachineArray.size);
                Require(layer.m_StateMachineMotionSetIndex <
                        Record(machines[layer.m_StateMachineIndex]).m_MotionSetCount);
            }
        }
        for (uint32_t m = 0; m < constant.m_StateMachineArray.size; ++m)
        {
            const StateMachineConstant& machine = Record(machines[m]);
            const OffsetPtr<StateConstant>* states = Elements(machine.m_StateConstantArray);
            // A machine without states is valid, and its default state index then means nothing.
            if (machine.m_StateConstantArray.size != 0)
            {
                Require(machine.m_DefaultState < machine.m_StateConstantArray.size);
            }
            for (uint32_t s = 0; s < machine.m_StateConstantArray.size; ++s)
            {
                State(Record(states[s]), machine, clipCount);
            }
            Transitions(machine.m_AnyStateTransitionConstantArray, machine);
            const OffsetPtr<SelectorStateConstant>* selectors = Elements(machine.m_SelectorStateConstantArray);
            for (uint32_t s = 0; s < machine.m_SelectorStateConstantArray.size; ++s)
            {
                const SelectorStateConstant& selector = Record(selectors[s]);
                const OffsetPtr<SelectorTransitionConstant>* transitions = Elements(selector.m_TransitionConstantArray);
                for (uint32_t t = 0; t < selector.m_TransitionConstantArray.size; ++t)
                {
                    Destination(Record(transitions[t]).m_Destination, machine);
                }
            }
        }
        if (const ValueArrayConstant* table = constant.m_Values.Get())
        {
            const ValueConstant* entries = Elements(table->m_ValueArray);
            for (uint32_t i = 0; i < table->m_ValueArray.size; ++i)
            {
                // The default values are required only once the table has an entry, so an empty
                // table may come without them.
                const ValueArray& values = Record(constant.m_DefaultValues);
                // The index counts within the array of the entry's own type, so a float and an int
                // entry can both have index 0. Bools and triggers share one array.
                switch (entries[i].m_Type)
                {
                    case kValueTypeFloat:
                        m_Sum += Elements(values.m_FloatCount, values.m_FloatValues)[entries[i].m_Index];
                        break;
                    case kValueTypeInt:
                        m_Sum += float(Elements(values.m_IntCount, values.m_IntValues)[entries[i].m_Index]);
                        break;
                    case kValueTypeBool:
                    case kValueTypeTrigger:
                        m_Sum += float(Elements(values.m_BoolCount, values.m_BoolValues)[entries[i].m_Index]);
                        break;
                    default:
                        break;
                }
            }
        }
        // The volatile store makes the sum count as used; otherwise the compiler could drop the
        // reads that produced it, and a bad read would go unnoticed.
        volatile float keep = m_Sum;
        (void)keep;
    }

private:
    const kinovo::memory::ChainedAllocator& m_Allocator;
    float m_Sum = 0.0f;
};

// Random numbers from the input, so a failing input replays the same frames.
class Random
{
public:
    // Folds every input byte into the state, so changing the input also changes the parameters,
    // delta times and play requests drawn from it.
    Random(const uint8_t* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            m_State = (m_State ^ data[i]) * 0x100000001B3ull;
        }
    }

    uint32_t Next()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 7;
        m_State ^= m_State << 17;
        // The low 16 bits of the state are dropped and the next 32 returned.
        return uint32_t(m_State >> 16);
    }

    // Both ends can occur, as the remainder runs from 0 to 10000. For -2 to 2, a remainder of 5000
    // gives 0 and 10000 gives 2.
    float Uniform(float low, float high) { return low + (high - low) * float(Next() % 10001) / 10000.0f; }

private:
    uint64_t m_State = 0xCBF29CE484222325ull;
};

// Overwrites the array in place, so whoever holds a pointer to it sees the new values without
// being told.
void Randomise(ValueArray& values, Random& random)
{
    for (uint32_t i = 0; i < values.m_FloatCount; ++i)
    {
        values.m_FloatValues[i] = random.Uniform(-2.0f, 2.0f);
    }
    for (uint32_t i = 0; i < values.m_IntCount; ++i)
    {
        // Gives -2 to 2. The cast comes before the subtraction, since 0 - 2 in unsigned arithmetic
        // would be a huge number.
        values.m_IntValues[i] = int32_t(random.Next() % 5) - 2;
    }
    for (uint32_t i = 0; i < values.m_BoolCount; ++i)
    {
        values.m_BoolValues[i] = (random.Next() & 1) != 0;
    }
}

// Evaluates each tree of each state four times with fresh parameters. Null pointers are not tested
// here, so the constant must have passed validation.
void WeighBlendTrees(const ControllerConstant& constant, ValueArray& values, const kinovo::BlendTreeClipTable& clips,
                     Random& random, kinovo::memory::Allocator& allocator)
{
    using namespace kinovo;
    BlendTreeInput* input = CreateBlendTreeInput(allocator);
    input->m_Values = constant.m_Values.Get();
    // The input keeps this pointer, so the Randomise in each round reaches the evaluation without
    // setting the input up again.
    input->m_ValueArray = &values;
    for (const OffsetPtr<StateMachineConstant>& machine : constant.m_StateMachineArray)
    {
        for (const OffsetPtr<StateConstant>& state : machine->m_StateConstantArray)
        {
            for (const OffsetPtr<BlendTreeConstant>& tree : state->m_BlendTreeConstantArray)
            {
                // Both buffers are sized for this one tree, the output by the leaves that can be
                // active at once and the workspace by the node count.
                BlendTreeOutput* output = CreateBlendTreeOutput(GetMaxActiveLeafCount(*tree), allocator);
                BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(tree->m_NodeArray.size, allocator);
                Require(output != nullptr && workspace != nullptr);
                for (int round = 0; round < 4; ++round)
                {
                    Randomise(values, random);
                    EvaluateBlendTree(*tree, *input, *output, *workspace, clips, 0);
                    Require(std::isfinite(output->m_Duration));
                    // The entry list ends at clip id -1 or, when full, at its capacity. The
                    // capacity test comes first so that a full list is not read past its end.
                    for (uint32_t k = 0; k < output->m_Capacity && output->m_Entries[k].m_ClipID != -1; ++k)
                    {
                        Require(std::isfinite(output->m_Entries[k].m_Weight));
                    }
                }
            }
        }
    }
}

// Runs every layer that leads its state machine for 100 frames, each with memory, output and
// workspace of its own. Only the parameter values, the trigger flags and the random sequence carry
// over from one layer to the next.
void StepStateMachines(const ControllerConstant& constant, ValueArray& values, const kinovo::BlendTreeClipTable& clips,
                       uint32_t clipCount, Random& random, kinovo::memory::Allocator& allocator)
{
    using namespace kinovo;
    const uint32_t parameters = constant.m_Values.IsNull() ? 0 : constant.m_Values->GetCount();
    // The extra element keeps data() pointing at real storage when the controller has no
    // parameters.
    std::vector<uint8_t> triggers(parameters + 1, 0);
    for (const OffsetPtr<LayerConstant>& layer : constant.m_LayerArray)
    {
        // A step already covers all motion sets of a machine, so a layer that uses set 1 or higher
        // of some machine is not stepped by itself.
        if (layer->m_StateMachineIndex == kLayerWithoutStateMachine || layer->m_StateMachineMotionSetIndex != 0)
        {
            continue;
        }
        const StateMachineConstant& machine = *constant.m_StateMachineArray[layer->m_StateMachineIndex];
        StateMachineMemory* memory = CreateStateMachineMemory(machine, allocator);
        StateMachineOutput* output = CreateStateMachineOutput(machine, clipCount, allocator);
        StateMachineWorkspace* workspace = CreateStateMachineWorkspace(machine, clipCount, allocator);
        Require(memory != nullptr && output != nullptr && workspace != nullptr);
        workspace->m_Values = constant.m_Values.Get();
        workspace->m_TriggerFlags = triggers.data();
        // Set 0 keeps weight 1 throughout; the frame loop redraws the others. The extra element
        // serves a machine without motion sets.
        std::vector<float> weights(machine.m_MotionSetCount + 1, 1.0f);
        PlayRequest request;
        StateMachineInput input;
        input.m_Values = &values;
        input.m_MotionSetWeights = weights.data();
        // The input points to the local request and weights, so assigning to them inside the loop
        // is enough to change what the next step reads.
        input.m_PlayRequest = &request;
        input.m_Started = 1;
        for (int frame = 0; frame < 100; ++frame)
        {
            Randomise(values, random);
            for (uint32_t i = 1; i < machine.m_MotionSetCount; ++i)
            {
                weights[i] = random.Uniform(0.0f, 1.0f);
            }
            // About one frame in eight asks for a state. The size test guards the modulo below
            // against division by zero.
            if (random.Next() % 8 == 0 && machine.m_StateConstantArray.size != 0)
            {
                const StateConstant& target =
                    *machine.m_StateConstantArray[random.Next() % machine.m_StateConstantArray.size];
                // About one request in four carries a random id, which will rarely name a state,
                // so failed lookups are exercised too. Braces fix the order of the draws from left
                // to right, which keeps a replay identical; plain function arguments would not.
                request =
                    PlayRequest{random.Next() % 4 == 0 ? random.Next() : target.m_NameID, random.Uniform(-1.0f, 2.0f),
                                random.Uniform(0.0f, 1.0f), random.Uniform(0.0f, 1.0f), random.Uniform(0.0f, 1.0f)};
                memory->m_ActiveGotoState = 1;
            }
            // Zero is among the possible values, so frames in which no time passes are stepped as
            // well.
            input.m_DeltaTime = random.Uniform(0.0f, 0.1f);
            StateMachineStep(machine, input, *output, *memory, *workspace, clips);
            // Only the first frame of a layer runs with the started flag set.
            input.m_Started = 0;
            // A NaN fails as well, because both comparisons are then false.
            Require(output->m_BlendFactor >= 0.0f && output->m_BlendFactor <= 1.0f);
            // A machine without states has no index that could be in range, so it is let through.
            Require(memory->m_CurrentStateIndex < machine.m_StateConstantArray.size ||
                    machine.m_StateConstantArray.size == 0);
            // Both outputs are checked on every frame, whether or not a transition is running.
            for (const StateOutput* state : {&output->m_CurrentState, &output->m_NextState})
            {
                for (uint32_t set = 0; set < machine.m_MotionSetCount; ++set)
                {
                    const LeafSet& leaves = state->m_LeafSets[set];
                    Require(leaves.m_Count <= leaves.m_Capacity);
                    for (uint32_t k = 0; k < leaves.m_Count; ++k)
                    {
                        // The sign is tested first, since the cast would turn -1 into a large
                        // unsigned number.
                        Require(leaves.m_ClipIndices[k] >= 0 && uint32_t(leaves.m_ClipIndices[k]) < clipCount);
                    }
                }
            }
        }
    }
}

// Weighs the trees and steps the machines of a valid constant.
void Evaluate(const ControllerConstant& constant, uint32_t clipCount, const uint8_t* data, size_t size)
{
    // Separate from the allocator the constant was read into, so memory used for evaluation does
    // not count towards the bound on the blocks.
    kinovo::memory::ChainedAllocator allocator(4096);
    Random random(data, size);
    ValueArray empty;
    ValueArray* values = constant.m_Values.IsNull() ? &empty : kinovo::CreateValueArray(*constant.m_Values, allocator);
    Require(values != nullptr);
    std::vector<const ClipMuscleConstant*> clips(clipCount, nullptr);
    // Only even indices get a clip, with stop times 0.5, 2.5, 4.5 and so on; odd ones stay null,
    // so evaluation also meets clips that are absent.
    for (uint32_t i = 0; i < clipCount; i += 2)
    {
        ClipMuscleConstant* clip = CreateClipMuscleConstant(allocator);
        clip->m_StopTime = 0.5f + float(i);
        clips[i] = clip;
    }
    // The table points into the vector, which must neither grow nor go away while the table is in
    // use.
    const kinovo::BlendTreeClipTable table{clips.data(), sizeof(const ClipMuscleConstant*), clipCount};
    WeighBlendTrees(constant, *values, table, random, allocator);
    StepStateMachines(constant, *values, table, clipCount, random, allocator);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = []
    {
        RunInitCallbacks();
        SetSerializeReportObserver([](const char*, int32_t, void*) {}, nullptr);
        return true;
    }();
    (void)started;
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    size_t at = 1;
    // A copy for each input, so patches do not leak into the shared tree and the inputs that
    // follow.
    TypeTree tree = ConstantTree();
    const bool checked = (mode & 2) != 0;
    if (checked && (mode & 4) != 0)
    {
        // The patches come out of the input ahead of the data, so the stream can be set up only
        // after this call.
        ApplyFuzzTreePatches(tree, data, size, at);
    }
    FuzzRecordStream stream(data + at, size - at);
    // Declared before the chained allocator that draws on it, and therefore destroyed after it.
    MeasuringAllocator blocks;
    kinovo::memory::ChainedAllocator allocator(4096, &blocks);
    ControllerConstant* constant = CreateControllerConstant(allocator);
    Require(constant != nullptr);
    switch (mode & 3)
    {
        case 0:
        {
            BinaryReadTransfer transfer(0, kMemTempAlloc);
            // Ties the transfer to the chained allocator for the length of the read, so that the
            // arrays land in the blocks the walk later checks against.
            TransferAllocatorScope scope(transfer, &allocator);
            transfer.GetCachedReader().InitRead(stream.Cacher(), 0, stream.Length());
            constant->Transfer(transfer);
            transfer.GetCachedReader().End();
            break;
        }
        case 1:
        {
            SwappedReadTransfer transfer(kSwapEndianess, kMemTempAlloc);
            TransferAllocatorScope scope(transfer, &allocator);
            transfer.GetCachedReader().InitRead(stream.Cacher(), 0, stream.Length());
            constant->Transfer(transfer);
            transfer.GetCachedReader().End();
            break;
        }
        default:
        {
            EngineString problem;
            // Patches can leave a tree that is not well formed. Such an input ends here, as the
            // checked read needs a valid tree.
            if (!CheckTypeTree(tree, &problem))
            {
                return 0;
            }
            FuzzCheckedRead read(tree, FuzzCheckedReadFlags(mode), stream);
            TransferAllocatorScope scope(read.Transfer(), &allocator);
            read.Transfer().TransferRoot(*constant, "ControllerConstant");
            break;
        }
    }
    // The upper four bits give 0 to 60 clips in steps of four: mode 0x32 gives 3 * 4 = 12.
    const uint32_t clipCount = uint32_t(mode >> 4) * 4;
    // A refused constant is not an error; it skips the walk and the evaluation but still has to
    // meet the size bound below.
    if (ValidateControllerConstant(*constant, clipCount) == ControllerConstantRule::kValid)
    {
        // The walk goes first, so a bad index is reported by the line of its check and not by a
        // fault deep in the evaluation.
        Walk(allocator).Constant(*constant, clipCount);
        Evaluate(*constant, clipCount, data, size);
    }
    // Records and arrays are at most a few times the bytes that held them, plus the blocks' slack.
    Require(blocks.total <= 16 * (4096 + 64) + 24 * size);
    return 0;
}
