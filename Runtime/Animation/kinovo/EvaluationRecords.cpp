/*
 * Builds, seeds and frees the records an animator evaluates with, so that evaluation runs over
 * storage sized beforehand. BindEvaluationRecords drives it: the avatar's records come first,
 * then, when a controller, an animation set and a value layout are given, the controller memory,
 * workspace, clip memories and output values are hung from them. Creation follows one scheme: a
 * record starts with empty slots, parts are attached as they are made, and a failure hands the
 * half-built record to its own destroy function. That works because the destroy loops run over
 * counts that match the arrays they walk, or test those arrays for null. UnbindEvaluationRecords
 * takes the tree down from the inside out, since the controller's records are reached through the
 * avatar's.
 */
#include "Runtime/Animation/kinovo/EvaluationRecords.h"

#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/LayerConstant.h"
#include "Runtime/Animation/StateMachineConstant.h"
#include "Runtime/Animation/ValueArray.h"
#include "Runtime/Animation/kinovo/AnimationSet.h"
#include "Runtime/Animation/kinovo/ClipSampling.h"
#include "Runtime/Animation/kinovo/ControllerInputBindings.h"
#include "Runtime/Animation/kinovo/Human.h"
#include "Runtime/Animation/kinovo/Skeleton.h"
#include "Runtime/Animation/kinovo/StateMachine.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"

#include <algorithm>
#include <new>

namespace kinovo
{
namespace
{
// Null when the allocator has no room. No destructor is run when such a record is freed, so T must
// not own anything that only its destructor would release; owned parts are freed by the matching
// destroy function.
template <class T>
T* NewRecord(memory::Allocator& allocator)
{
    // Clamps the requested alignment to between 4 and 16 bytes: a type aligned to 1 asks for 4,
    // one aligned to 32 asks for 16.
    constexpr size_t alignment = alignof(T) < 16 ? alignof(T) : 16;
    void* block = allocator.Allocate(sizeof(T), alignment < 4 ? 4 : alignment);
    return block != nullptr ? new (block) T() : nullptr;
}

// `count` value-initialised elements; null for 0 (which the callers do not count as a failure).
template <class T>
T* NewArray(memory::Allocator& allocator, uint32_t count)
{
    if (count == 0)
    {
        // Null here and null after a failed allocation look the same to the caller, which has to
        // pass the count to Missing to tell them apart.
        return nullptr;
    }
    constexpr size_t alignment = alignof(T) < 16 ? alignof(T) : 16;
    // The count is widened before multiplying, so with a 64-bit size_t a large array cannot wrap
    // to a small request: 0x40000000 floats ask for 4 GiB, where 32-bit arithmetic would give 0.
    void* block = allocator.Allocate(size_t(count) * sizeof(T), alignment < 4 ? 4 : alignment);
    if (block == nullptr)
    {
        return nullptr;
    }
    T* elements = static_cast<T*>(block);
    // Elements are constructed one at a time because array placement new may ask for extra room in
    // front of them, which the block does not have.
    for (uint32_t i = 0; i < count; ++i)
    {
        new (elements + i) T();
    }
    return elements;
}

// Separates a failed NewArray from an empty one: a null array with count 0 is fine, a null array
// with count 3 is a failure.
bool Missing(const void* part, uint32_t count)
{
    return count > 0 && part == nullptr;
}

// A null skeleton counts as one without nodes, which spares callers a separate null test.
uint32_t NodeCount(const Skeleton* skeleton)
{
    return skeleton != nullptr ? skeleton->m_Count : 0;
}

// Null both when the avatar has no human and when the human has no skeleton, so feeding the result
// to NodeCount gives 0 in either case.
const Skeleton* HumanSkeleton(const AvatarConstant& avatar)
{
    const Human* human = avatar.m_Human.Get();
    return human != nullptr ? human->m_Skeleton.Get() : nullptr;
}

// The pose is a single block with no parts of its own. Records made for an avatar without a human
// hand in null here.
void DestroyHumanPose(HumanPose* pose, memory::Allocator& allocator)
{
    allocator.Deallocate(pose);
}

// The parts of one blending state; false when one cannot be had (what was made stays attached).
bool FillBlendingState(BlendingState& state, const ValueArrayConstant& values, bool withMask, bool rootMotion,
                       bool humanoid, memory::Allocator& allocator)
{
    // Each part is attached to the state before it is tested, so a later failure leaves the
    // earlier parts where ReleaseBlendingState finds them. This function frees nothing itself; the
    // caller has to destroy the owning record when it answers false.
    state.m_DynamicValuesBlending.Set(CreateValueArray(values, allocator));
    if (state.m_DynamicValuesBlending.Get() == nullptr)
    {
        return false;
    }
    // The controller memory's blending states carry a mask; the workspace's layer output is made
    // without one and its mask pointer stays empty.
    if (withMask)
    {
        state.m_DynamicValuesBlendingMask.Set(CreateValueArrayMask(values, allocator));
        if (state.m_DynamicValuesBlendingMask.Get() == nullptr)
        {
            return false;
        }
    }
    if (rootMotion)
    {
        state.m_MotionBlending.Set(CreateMotionOutput(allocator));
        if (state.m_MotionBlending.Get() == nullptr)
        {
            return false;
        }
    }
    if (humanoid)
    {
        state.m_HumanPoseBlending.Set(NewRecord<HumanPose>(allocator));
        if (state.m_HumanPoseBlending.Get() == nullptr)
        {
            return false;
        }
    }
    return true;
}

// Copes with a partly filled state, since FillBlendingState may have stopped at any of the four
// parts. The state itself is not freed, because it lives inside an array or a larger record; it is
// emptied so that no freed pointer stays in it.
void ReleaseBlendingState(BlendingState& state, memory::Allocator& allocator)
{
    DestroyValueArray(state.m_DynamicValuesBlending.Get(), allocator);
    DestroyValueArrayMask(state.m_DynamicValuesBlendingMask.Get(), allocator);
    DestroyMotionOutput(state.m_MotionBlending.Get(), allocator);
    DestroyHumanPose(state.m_HumanPoseBlending.Get(), allocator);
    state = BlendingState();
}

// Null for an index past the end and also for an entry the controller leaves empty. The create
// functions skip such a machine and keep its slot null, so the indices of the other machines do
// not shift.
const StateMachineConstant* MachineAt(const ControllerConstant& controller, uint32_t index)
{
    return index < controller.m_StateMachineArray.size ? controller.m_StateMachineArray[index].Get() : nullptr;
}
} // namespace

// m_PrevMotionX is carried across the reset because it belongs to the frame before; clearing it
// with the rest would lose the reference the next motion is measured from.
void ResetMotionOutput(MotionOutput& output)
{
    const xform previous = output.m_PrevMotionX;
    output = MotionOutput();
    output.m_PrevMotionX = previous;
}

// Stricter than testing for a human: a human whose skeleton is missing or has no nodes does not
// count. Such an avatar gets no human poses in its blending states, yet IsRootMotionPossible still
// answers true for it.
bool IsHumanoid(const AvatarConstant& avatar)
{
    return NodeCount(HumanSkeleton(avatar)) > 0;
}

// One of three sources is enough: a human, a root-motion bone (index -1 means none), or a set
// flagged as having root motion. The set may be null, in which case the avatar alone decides.
bool IsRootMotionPossible(const AvatarConstant& avatar, const AnimationSet* set)
{
    return avatar.m_Human.Get() != nullptr || avatar.m_RootMotionBoneIndex != -1 ||
           (set != nullptr && set->m_HasRootMotion);
}

MotionOutput* CreateMotionOutput(memory::Allocator& allocator)
{
    return NewRecord<MotionOutput>(allocator);
}

void DestroyMotionOutput(MotionOutput* output, memory::Allocator& allocator)
{
    allocator.Deallocate(output);
}

AvatarInput* CreateAvatarInput(memory::Allocator& allocator)
{
    return NewRecord<AvatarInput>(allocator);
}

// The play requests are the input's one separately allocated part and go first, since their
// pointer is read from the input record.
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
    {
        return;
    }
    allocator.Deallocate(input->m_PlayRequests);
    allocator.Deallocate(input);
}

// Replaces the request array, one entry per layer. With 0 layers the old array is still freed, the
// pointer becomes null and the call succeeds.
bool CreatePlayRequests(AvatarInput& input, uint32_t layerCount, memory::Allocator& allocator)
{
    PlayRequest* requests = NewArray<PlayRequest>(allocator, layerCount);
    if (Missing(requests, layerCount))
    {
        return false;
    }
    // The old array is released only after the new one exists, so a failure leaves the input with
    // the requests it had.
    allocator.Deallocate(input.m_PlayRequests);
    input.m_PlayRequests = requests;
    return true;
}

AvatarMemory* CreateAvatarMemory(memory::Allocator& allocator)
{
    return NewRecord<AvatarMemory>(allocator);
}

// Frees the record alone. The controller memory it points to has to be destroyed beforehand, as
// UnbindEvaluationRecords does, or its pointer is lost.
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator)
{
    allocator.Deallocate(memory);
}

// Makes the scratch poses the kind of avatar calls for: human skeleton poses for a humanoid,
// root-motion poses for an avatar with a root-motion bone and no human skeleton.
// m_ControllerWorkspace is not filled here; BindEvaluationRecords attaches it later.
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& avatar, memory::Allocator& allocator)
{
    AvatarWorkspace* workspace = NewRecord<AvatarWorkspace>(allocator);
    if (workspace == nullptr)
    {
        return nullptr;
    }
    bool made = true;
    const Skeleton* human = HumanSkeleton(avatar);
    const bool humanoid = NodeCount(human) > 0;
    // Both skeletons need nodes: without an avatar skeleton the three human skeleton poses are
    // left out, although the reference human pose below is still made.
    if (humanoid && NodeCount(avatar.m_AvatarSkeleton.Get()) > 0)
    {
        // After one failure the remaining poses are set to null instead of being attempted, so the
        // destroy function sees either a finished pose or null in each slot.
        for (SkeletonPose** pose : {&workspace->m_HumanSkeletonLocalPose, &workspace->m_HumanSkeletonGlobalPose,
                                    &workspace->m_HumanSkeletonScratchPose})
        {
            *pose = made ? CreateSkeletonPose(*human, allocator) : nullptr;
            made = made && *pose != nullptr;
        }
    }
    const Skeleton* rootMotion = avatar.m_RootMotionSkeleton.Get();
    // Humanoids are excluded even when the avatar names a root-motion bone, so the two sets of
    // poses are never made together.
    if (made && !humanoid && avatar.m_RootMotionBoneIndex != -1 && rootMotion != nullptr)
    {
        workspace->m_RootMotionLocalPose = CreateSkeletonPose(*rootMotion, allocator);
        workspace->m_RootMotionGlobalPose =
            workspace->m_RootMotionLocalPose != nullptr ? CreateSkeletonPose(*rootMotion, allocator) : nullptr;
        // Testing the global pose covers both, because it is attempted only once the local pose
        // exists.
        made = workspace->m_RootMotionGlobalPose != nullptr;
    }
    if (made && humanoid)
    {
        workspace->m_ReferenceHumanPose = NewRecord<HumanPose>(allocator);
        made = workspace->m_ReferenceHumanPose != nullptr;
    }
    if (!made)
    {
        DestroyAvatarWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

// Does not touch m_ControllerWorkspace, which must already have been destroyed: once this record
// is freed there is no way left to reach it.
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
    {
        return;
    }
    for (SkeletonPose* pose :
         {workspace->m_HumanSkeletonLocalPose, workspace->m_HumanSkeletonGlobalPose,
          workspace->m_HumanSkeletonScratchPose, workspace->m_RootMotionLocalPose, workspace->m_RootMotionGlobalPose})
    {
        DestroySkeletonPose(pose, allocator);
    }
    DestroyHumanPose(workspace->m_ReferenceHumanPose, allocator);
    allocator.Deallocate(workspace);
}

// Makes just the parts that depend on the avatar. m_Values and m_MotionOutput need the
// controller's value layout and root-motion answer, so BindEvaluationRecords adds them afterwards,
// while DestroyAvatarOutput frees them along with the rest.
AvatarOutput* CreateAvatarOutput(const AvatarConstant& avatar, bool hasTransformHierarchy, memory::Allocator& allocator)
{
    AvatarOutput* output = NewRecord<AvatarOutput>(allocator);
    if (output == nullptr)
    {
        return nullptr;
    }
    bool made = true;
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    const bool hasHuman = avatar.m_Human.Get() != nullptr;
    // The pose is skipped in one case besides an empty skeleton: a transform hierarchy exists and
    // the avatar has no human. With a human it is made whether or not there is a hierarchy.
    if ((!hasTransformHierarchy || hasHuman) && NodeCount(skeleton) > 0)
    {
        output->m_SkeletonPose = CreateSkeletonPose(*skeleton, allocator);
        made = output->m_SkeletonPose != nullptr;
    }
    if (made && hasHuman)
    {
        output->m_BaseHumanPose = NewRecord<HumanPose>(allocator);
        // The second pose is attempted only after the first succeeded, so the single test of
        // m_HumanPose below stands for both.
        output->m_HumanPose = output->m_BaseHumanPose != nullptr ? NewRecord<HumanPose>(allocator) : nullptr;
        made = output->m_HumanPose != nullptr;
    }
    if (!made)
    {
        DestroyAvatarOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
    {
        return;
    }
    DestroyValueArray(output->m_Values, allocator);
    DestroySkeletonPose(output->m_SkeletonPose, allocator);
    DestroyMotionOutput(output->m_MotionOutput, allocator);
    DestroyHumanPose(output->m_BaseHumanPose, allocator);
    DestroyHumanPose(output->m_HumanPose, allocator);
    allocator.Deallocate(output);
}

// Builds `capacity` parallel slots, where slot i of each array describes the same source. The
// motion and human pose arrays stay null when the animator has no use for them, so code that reads
// them must go by the same two flags. A capacity of 0 succeeds with no arrays.
BlendSources* CreateBlendSources(const ValueArrayConstant& values, uint32_t capacity, bool humanoid, bool rootMotion,
                                 memory::Allocator& allocator)
{
    BlendSources* sources = NewRecord<BlendSources>(allocator);
    if (sources == nullptr)
    {
        return nullptr;
    }
    // Set before the arrays exist, so a failure below can leave a non-zero capacity beside null
    // arrays; DestroyBlendSources checks each array inside its loop for that reason.
    sources->m_Capacity = capacity;
    sources->m_Values = NewArray<ValueArray*>(allocator, capacity);
    sources->m_Weights = NewArray<float>(allocator, capacity);
    bool made = !Missing(sources->m_Values, capacity) && !Missing(sources->m_Weights, capacity);
    if (made && rootMotion)
    {
        sources->m_MotionOutputs = NewArray<MotionOutput*>(allocator, capacity);
        made = !Missing(sources->m_MotionOutputs, capacity);
    }
    if (made && humanoid)
    {
        sources->m_HumanPoses = NewArray<HumanPose*>(allocator, capacity);
        made = !Missing(sources->m_HumanPoses, capacity);
    }
    // Stops at the first slot that fails. NewArray left the later entries null, so the destroy
    // function can still walk the full capacity.
    for (uint32_t i = 0; made && i < capacity; ++i)
    {
        sources->m_Values[i] = CreateValueArray(values, allocator);
        made = sources->m_Values[i] != nullptr;
        if (made && rootMotion)
        {
            sources->m_MotionOutputs[i] = CreateMotionOutput(allocator);
            made = sources->m_MotionOutputs[i] != nullptr;
        }
        if (made && humanoid)
        {
            sources->m_HumanPoses[i] = NewRecord<HumanPose>(allocator);
            made = sources->m_HumanPoses[i] != nullptr;
        }
    }
    if (!made)
    {
        DestroyBlendSources(sources, allocator);
        return nullptr;
    }
    return sources;
}

void DestroyBlendSources(BlendSources* sources, memory::Allocator& allocator)
{
    if (sources == nullptr)
    {
        return;
    }
    // The pointed-to records must go before the arrays that hold their addresses. Each array is
    // tested separately, as it may be null through a failure or because that kind of source was
    // not wanted.
    for (uint32_t i = 0; i < sources->m_Capacity; ++i)
    {
        if (sources->m_Values != nullptr)
        {
            DestroyValueArray(sources->m_Values[i], allocator);
        }
        if (sources->m_MotionOutputs != nullptr)
        {
            DestroyMotionOutput(sources->m_MotionOutputs[i], allocator);
        }
        if (sources->m_HumanPoses != nullptr)
        {
            DestroyHumanPose(sources->m_HumanPoses[i], allocator);
        }
    }
    allocator.Deallocate(sources->m_Values);
    allocator.Deallocate(sources->m_MotionOutputs);
    allocator.Deallocate(sources->m_HumanPoses);
    allocator.Deallocate(sources->m_Weights);
    allocator.Deallocate(sources);
}

// The state that lasts from frame to frame: a memory for each state machine, two blending states
// and a weight for each layer, and the controller's parameters. `values` lays out the blended
// animation values, whereas the parameters follow the controller's own layout, so the two kinds of
// array are not interchangeable.
ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, const AvatarConstant& avatar,
                                         const AnimationSet& /*set*/, const ValueArrayConstant& values, bool rootMotion,
                                         memory::Allocator& allocator)
{
    ControllerMemory* memory = NewRecord<ControllerMemory>(allocator);
    if (memory == nullptr)
    {
        return nullptr;
    }
    const bool humanoid = IsHumanoid(avatar);
    const uint32_t machines = controller.m_StateMachineArray.size;
    const uint32_t layers = controller.m_LayerArray.size;
    memory->m_StateMachineMemory.Set(NewArray<OffsetPtr<StateMachineMemory>>(allocator, machines));
    bool made = !Missing(memory->m_StateMachineMemory.Get(), machines);
    // The count is stored only once the array exists, which keeps the destroy loop from running
    // past a failed allocation.
    memory->m_StateMachineCount = made ? machines : 0;
    for (uint32_t i = 0; made && i < machines; ++i)
    {
        const StateMachineConstant* machine = MachineAt(controller, i);
        if (machine != nullptr)
        {
            memory->m_StateMachineMemory.Get()[i].Set(CreateStateMachineMemory(*machine, allocator));
            made = memory->m_StateMachineMemory.Get()[i].Get() != nullptr;
        }
    }
    if (made)
    {
        memory->m_InteruptedTransitionsBlendingStateArray.Set(NewArray<BlendingState>(allocator, layers));
        memory->m_BlendingStateArray.Set(NewArray<BlendingState>(allocator, layers));
        memory->m_LayerWeights.Set(NewArray<float>(allocator, layers));
        made = !Missing(memory->m_InteruptedTransitionsBlendingStateArray.Get(), layers) &&
               !Missing(memory->m_BlendingStateArray.Get(), layers) && !Missing(memory->m_LayerWeights.Get(), layers);
        // Becomes non-zero only when all three arrays exist. If one failed, the blending states
        // are still empty, so destroying with a count of 0 loses nothing but the arrays, and those
        // are freed outside the loop.
        memory->m_LayerCount = made ? layers : 0;
    }
    for (uint32_t i = 0; made && i < layers; ++i)
    {
        const LayerConstant* layer = controller.m_LayerArray[i].Get();
        // An empty layer entry gets weight 0 but still receives its blending states, so later code
        // can index by layer without gaps.
        memory->m_LayerWeights.Get()[i] = layer != nullptr ? layer->m_DefaultWeight : 0.0f;
        made = FillBlendingState(memory->m_InteruptedTransitionsBlendingStateArray.Get()[i], values, true, rootMotion,
                                 humanoid, allocator) &&
               FillBlendingState(memory->m_BlendingStateArray.Get()[i], values, true, rootMotion, humanoid, allocator);
    }
    if (made)
    {
        const ValueArrayConstant* parameters = controller.m_Values.Get();
        if (parameters != nullptr)
        {
            memory->m_Values.Set(CreateValueArray(*parameters, allocator));
            made = memory->m_Values.Get() != nullptr;
            if (made && controller.m_DefaultValues.Get() != nullptr)
            {
                // Parameters start from the controller's defaults. This happens at creation, so
                // binding again discards values set since.
                ValueArrayCopy(*controller.m_DefaultValues, *memory->m_Values);
            }
        }
    }
    if (!made)
    {
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
    {
        return;
    }
    OffsetPtr<StateMachineMemory>* machines = memory->m_StateMachineMemory.Get();
    for (uint32_t i = 0; machines != nullptr && i < memory->m_StateMachineCount; ++i)
    {
        DestroyStateMachineMemory(machines[i].Get(), allocator);
    }
    allocator.Deallocate(machines);
    for (OffsetPtr<BlendingState>* states :
         {&memory->m_InteruptedTransitionsBlendingStateArray, &memory->m_BlendingStateArray})
    {
        // Handles both arrays of states with the same layer count; a null array skips its loop,
        // which happens when creation failed before reaching the layers.
        for (uint32_t i = 0; states->Get() != nullptr && i < memory->m_LayerCount; ++i)
        {
            ReleaseBlendingState(states->Get()[i], allocator);
        }
        allocator.Deallocate(states->Get());
    }
    allocator.Deallocate(memory->m_LayerWeights.Get());
    DestroyValueArray(memory->m_Values.Get(), allocator);
    allocator.Deallocate(memory);
}

// Scratch storage for a single evaluation, sized for the worst case. Per-machine pieces come
// first, then the blend sources and layer output shared by the layers, then masks and reference
// arrays in the animation value layout. The set's m_MaxBlendSources is the capacity used
// throughout.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, const AvatarConstant& avatar,
                                               const AnimationSet& set, const ValueArrayConstant& values,
                                               bool rootMotion, memory::Allocator& allocator)
{
    ControllerWorkspace* workspace = NewRecord<ControllerWorkspace>(allocator);
    if (workspace == nullptr)
    {
        return nullptr;
    }
    const bool humanoid = IsHumanoid(avatar);
    const uint32_t machines = controller.m_StateMachineArray.size;
    const uint32_t sources = set.m_MaxBlendSources;
    workspace->m_StateMachineWorkspaces = NewArray<StateMachineWorkspace*>(allocator, machines);
    workspace->m_StateMachineOutputs = NewArray<StateMachineOutput*>(allocator, machines);
    bool made =
        !Missing(workspace->m_StateMachineWorkspaces, machines) && !Missing(workspace->m_StateMachineOutputs, machines);
    // The layer table is allocated after this count is set. Should it fail, the two pointer arrays
    // exist with null entries, so the destroy loop still reads valid slots.
    workspace->m_StateMachineCount = made ? machines : 0;
    workspace->m_MachineLayers = made ? NewArray<int32_t>(allocator, machines) : nullptr;
    made = made && !Missing(workspace->m_MachineLayers, machines);
    uint32_t motionSets = 0;
    for (uint32_t i = 0; made && i < machines; ++i)
    {
        const StateMachineConstant* machine = MachineAt(controller, i);
        if (machine == nullptr)
        {
            continue;
        }
        // One weight array serves all machines, so it takes the largest need and not the sum:
        // machines with 2, 5 and 3 motion sets give 5 floats.
        motionSets = std::max(motionSets, machine->m_MotionSetCount);
        workspace->m_StateMachineOutputs[i] = CreateStateMachineOutput(*machine, sources, allocator);
        // Tables already held by the set are passed on when there is an entry for this machine;
        // otherwise null is passed. They belong to the set, so the set must outlive this
        // workspace.
        const StateMachineTables* shared =
            set.m_MachineTables != nullptr && i < set.m_MachineTableCount ? set.m_MachineTables[i] : nullptr;
        workspace->m_StateMachineWorkspaces[i] = workspace->m_StateMachineOutputs[i] != nullptr
                                                     ? CreateStateMachineWorkspace(*machine, sources, allocator, shared)
                                                     : nullptr;
        // The workspace is attempted only after the output was made, so this one test catches a
        // failure of either.
        made = workspace->m_StateMachineWorkspaces[i] != nullptr;
    }
    if (made)
    {
        workspace->m_MotionSetWeights = NewArray<float>(allocator, motionSets);
        made = !Missing(workspace->m_MotionSetWeights, motionSets);
        workspace->m_MotionSetCount = made ? motionSets : 0;
    }
    if (made)
    {
        workspace->m_BlendSources = CreateBlendSources(values, sources, humanoid, rootMotion, allocator);
        made = workspace->m_BlendSources != nullptr &&
               FillBlendingState(workspace->m_LayerOutput, values, false, rootMotion, humanoid, allocator);
    }
    if (made)
    {
        // Room for each layer to play a full set of sources at once: 3 layers with 8 sources each
        // need 24 records.
        const uint32_t capacity = set.m_LayerCount * sources;
        workspace->m_ClipPlaybacks = NewArray<ClipPlaybackRecord>(allocator, capacity);
        made = !Missing(workspace->m_ClipPlaybacks, capacity);
        workspace->m_ClipPlaybackCapacity = made ? capacity : 0;
    }
    if (made)
    {
        // These are attempted together and tested once at the end; a failure among them leaves a
        // null that the test finds, and whatever did succeed is freed with the workspace.
        workspace->m_ReferenceValues = CreateValueArray(values, allocator);
        workspace->m_StopValues = CreateValueArray(values, allocator);
        workspace->m_ClipMask = CreateValueArrayMask(values, allocator);
        workspace->m_LayerMask = CreateValueArrayMask(values, allocator);
        workspace->m_UntouchedMask = CreateValueArrayMask(values, allocator);
        const ValueArrayConstant* parameters = controller.m_Values.Get();
        // One flag per controller parameter, whatever its type, so a parameter's index can be used
        // directly. A controller without parameters has a null flag array, which Missing does not
        // count as a failure.
        const uint32_t parameterCount = parameters != nullptr ? parameters->m_ValueArray.size : 0;
        workspace->m_TriggerFlags = NewArray<uint8_t>(allocator, parameterCount);
        made = workspace->m_ReferenceValues != nullptr && workspace->m_StopValues != nullptr &&
               workspace->m_ClipMask != nullptr && workspace->m_LayerMask != nullptr &&
               workspace->m_UntouchedMask != nullptr && !Missing(workspace->m_TriggerFlags, parameterCount);
    }
    if (!made)
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
    {
        return;
    }
    for (uint32_t i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspaces[i], allocator);
        DestroyStateMachineOutput(workspace->m_StateMachineOutputs[i], allocator);
    }
    allocator.Deallocate(workspace->m_StateMachineWorkspaces);
    allocator.Deallocate(workspace->m_StateMachineOutputs);
    allocator.Deallocate(workspace->m_MotionSetWeights);
    allocator.Deallocate(workspace->m_MachineLayers);
    DestroyBlendSources(workspace->m_BlendSources, allocator);
    ReleaseBlendingState(workspace->m_LayerOutput, allocator);
    allocator.Deallocate(workspace->m_ClipPlaybacks);
    DestroyValueArray(workspace->m_ReferenceValues, allocator);
    DestroyValueArray(workspace->m_StopValues, allocator);
    DestroyValueArrayMask(workspace->m_ClipMask, allocator);
    DestroyValueArrayMask(workspace->m_LayerMask, allocator);
    DestroyValueArrayMask(workspace->m_UntouchedMask, allocator);
    allocator.Deallocate(workspace->m_TriggerFlags);
    allocator.Deallocate(workspace);
}

// Gives each clip of the set its own memory at the clip's index, plus one output buffer they
// share. Because the buffer is shared, sampling a clip overwrites the previous clip's curves, so
// these must be consumed first.
ClipMemories* CreateClipMemories(const AnimationSet& set, bool curveCountFromSet, memory::Allocator& allocator)
{
    ClipMemories* memories = NewRecord<ClipMemories>(allocator);
    if (memories == nullptr)
    {
        return nullptr;
    }
    const uint32_t clips = set.m_Clips != nullptr ? set.m_ClipCount : 0;
    memories->m_Memories = NewArray<ClipMemory*>(allocator, clips);
    bool made = !Missing(memories->m_Memories, clips);
    memories->m_Count = made ? clips : 0;
    memories->m_CurveRuns = made ? NewArray<ClipCurveRuns>(allocator, clips) : nullptr;
    made = made && !Missing(memories->m_CurveRuns, clips);
    uint32_t largest = 0;
    for (uint32_t i = 0; made && i < clips; ++i)
    {
        const AnimationSetClip& entry = set.m_Clips[i];
        const Clip* clip = entry.m_Clip != nullptr ? entry.m_Clip->m_Clip.Get() : nullptr;
        // An entry without clip data keeps a null memory and does not count towards the buffer
        // size, so users of the array must expect null slots.
        if (clip == nullptr)
        {
            continue;
        }
        // Picks the curve count of the clip's own memory: the set's figure, with a negative one
        // taken as 0, or a count made from the clip.
        const uint32_t curves =
            curveCountFromSet ? uint32_t(std::max(entry.m_CurveCount, 0)) : GetClipCurveCount(*entry.m_Clip);
        // Sampling writes every streamed and dense curve of the clip, which a set count read from a
        // file may fall short of: the shared output holds them all. Constant curves past the set's
        // count are read from the clip itself.
        const uint64_t animated = uint64_t(clip->m_StreamedClip.curveCount) + clip->m_DenseClip.m_CurveCount;
        // With a set count of 10, 8 streamed and 6 dense curves, the clip's memory is made for 10
        // but the shared output must hold at least 14.
        largest = std::max({largest, curves, uint32_t(std::min<uint64_t>(animated, UINT32_MAX))});
        memories->m_Memories[i] = CreateClipMemory(*clip, curves, allocator);
        made = memories->m_Memories[i] != nullptr;
    }
    if (made)
    {
        memories->m_Output = CreateClipOutput(largest, allocator);
        made = memories->m_Output != nullptr;
    }
    if (!made)
    {
        DestroyClipMemories(memories, allocator);
        return nullptr;
    }
    return memories;
}

void DestroyClipMemories(ClipMemories* memories, memory::Allocator& allocator)
{
    if (memories == nullptr)
    {
        return;
    }
    // m_Count is 0 when the memory array could not be made, so the loop never reads a null array.
    for (uint32_t i = 0; i < memories->m_Count; ++i)
    {
        DestroyClipMemory(memories->m_Memories[i], allocator);
    }
    allocator.Deallocate(memories->m_Memories);
    allocator.Deallocate(memories->m_CurveRuns);
    DestroyClipOutput(memories->m_Output, allocator);
    allocator.Deallocate(memories);
}

// Forgets which set the curve runs were recorded for and leaves the m_CurveRuns entries and their
// storage as they are, so nothing is allocated or freed here.
void NoteClipCurvesChanged(ClipMemories& clips)
{
    clips.m_RunsSet = nullptr;
}

// Replaces whatever `records` held. On failure the old records are already gone and `records` is
// left empty, so a caller cannot go on with the previous binding. Without a controller, set or
// value layout it still succeeds, with the avatar's records alone.
bool BindEvaluationRecords(const EvaluationBindingInput& given, EvaluationRecords& records,
                           memory::Allocator& allocator)
{
    EvaluationBindingInput input = given;
    // Bindings, when given, override the four separate fields even if those were filled in. The
    // avatar is not among them and is still taken from `given`.
    if (const ControllerInputBindings* bindings = given.bindings)
    {
        input.controller = bindings->controller;
        input.set = bindings->animationSet;
        input.values = bindings->valueConstant;
        input.defaults = bindings->defaultValues;
    }
    // Runs before anything new is made, so nothing in the input may belong to the old records:
    // passing back an avatar constant they own would leave a dangling pointer.
    UnbindEvaluationRecords(records, allocator);
    // Built up in a local and copied out at the end, so `records` never shows a half-made state.
    EvaluationRecords made;
    made.m_AvatarConstant = input.avatar;
    if (made.m_AvatarConstant == nullptr)
    {
        // With no avatar given, a constant is made here so the code below can take a reference;
        // the flag records that this one must be destroyed on unbinding, unlike a caller's.
        made.m_AvatarConstant = CreateAvatarConstant(allocator);
        made.m_OwnsAvatarConstant = made.m_AvatarConstant != nullptr;
    }
    if (made.m_AvatarConstant == nullptr)
    {
        return false;
    }
    const AvatarConstant& avatar = *made.m_AvatarConstant;
    // Each step runs only if the ones before it succeeded, and each result lands in `made` at
    // once, so a failure at any step can be undone from there.
    bool ok = (made.m_AvatarMemory = CreateAvatarMemory(allocator)) != nullptr;
    ok = ok && (made.m_AvatarInput = CreateAvatarInput(allocator)) != nullptr;
    ok = ok && (made.m_AvatarWorkspace = CreateAvatarWorkspace(avatar, allocator)) != nullptr;
    ok = ok && (made.m_AvatarOutput = CreateAvatarOutput(avatar, input.hasTransformHierarchy, allocator)) != nullptr;
    if (ok)
    {
        made.m_AvatarMemory->m_AvatarX = input.avatarX;
        // Must follow the copy above, which would otherwise put the caller's value back into this
        // component.
        made.m_AvatarMemory->m_AvatarX.s.w = 1.0f;
    }
    if (ok && input.controller != nullptr && input.set != nullptr && input.values != nullptr)
    {
        const ControllerConstant& controller = *input.controller;
        // Decided once and stored, then handed to both the memory and the workspace, so that the
        // blending states and blend sources agree on whether motion outputs exist.
        made.m_RootMotion = IsRootMotionPossible(avatar, input.set);
        ControllerMemory* memory =
            CreateControllerMemory(controller, avatar, *input.set, *input.values, made.m_RootMotion, allocator);
        // Attached before the steps that may still fail, because UnbindEvaluationRecords finds the
        // controller memory through this pointer.
        made.m_AvatarMemory->m_ControllerMemory.Set(memory);
        ok = memory != nullptr;
        ok =
            ok && (made.m_ClipMemories = CreateClipMemories(*input.set, input.curveCountFromSet, allocator)) != nullptr;
        ok = ok && (made.m_AvatarWorkspace->m_ControllerWorkspace = CreateControllerWorkspace(
                        controller, avatar, *input.set, *input.values, made.m_RootMotion, allocator)) != nullptr;
        if (ok && made.m_RootMotion)
        {
            ok = (made.m_AvatarOutput->m_MotionOutput = CreateMotionOutput(allocator)) != nullptr;
        }
        ok = ok && (made.m_AvatarOutput->m_Values = CreateValueArray(*input.values, allocator)) != nullptr;
        ok = ok && CreatePlayRequests(*made.m_AvatarInput, controller.m_LayerArray.size, allocator);
        // The output and each layer's last result start from the defaults, so a read before the
        // first evaluation gives the default pose. The interrupted states are not seeded here. The
        // defaults must be laid out like `values`, which sized the target arrays.
        if (ok && input.defaults != nullptr)
        {
            ValueArrayCopy(*input.defaults, *made.m_AvatarOutput->m_Values);
            for (uint32_t i = 0; i < memory->m_LayerCount; ++i)
            {
                ValueArrayCopy(*input.defaults, *memory->m_BlendingStateArray.Get()[i].m_DynamicValuesBlending);
            }
        }
    }
    if (!ok)
    {
        UnbindEvaluationRecords(made, allocator);
        return false;
    }
    // Copies the pointers, and with them the ownership, to the caller; `made` must not be unbound
    // after this.
    records = made;
    return true;
}

// Accepts records that are empty or only partly made, which lets the failure path of
// BindEvaluationRecords use it too.
void UnbindEvaluationRecords(EvaluationRecords& records, memory::Allocator& allocator)
{
    if (records.m_AvatarWorkspace != nullptr)
    {
        // Must come before the avatar workspace is destroyed, since that record holds the pointer;
        // the controller memory below stands in the same relation to the avatar memory.
        DestroyControllerWorkspace(records.m_AvatarWorkspace->m_ControllerWorkspace, allocator);
    }
    DestroyClipMemories(records.m_ClipMemories, allocator);
    if (records.m_AvatarMemory != nullptr)
    {
        DestroyControllerMemory(records.m_AvatarMemory->m_ControllerMemory.Get(), allocator);
    }
    DestroyAvatarOutput(records.m_AvatarOutput, allocator);
    DestroyAvatarWorkspace(records.m_AvatarWorkspace, allocator);
    DestroyAvatarInput(records.m_AvatarInput, allocator);
    DestroyAvatarMemory(records.m_AvatarMemory, allocator);
    // A constant supplied by the caller is left alone. An owned one goes last, after the records
    // that were built from it.
    if (records.m_OwnsAvatarConstant)
    {
        DestroyAvatarConstant(records.m_AvatarConstant, allocator);
    }
    // Clears the pointers and the ownership flag, so a second call has nothing left to free.
    records = EvaluationRecords();
}
} // namespace kinovo
