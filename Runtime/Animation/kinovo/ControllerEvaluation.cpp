/*
 * Steps a controller's state machines, then turns their states into one set of values, root motion
 * and human pose. EvaluateStateMachines runs first and leaves its results in the workspace's
 * machine outputs, which EvaluateLayer reads when EvaluateController walks the layers in index
 * order. A layer gathers weighted sources, blends them, and stores the result in its own
 * BlendingState, where a later interruption or a state that writes no defaults can pick it up. The
 * layer mask says which values a layer set and the untouched mask which output values still need a
 * default; both are workspace scratch reused from layer to layer, so the order of steps matters.
 */
#include "Runtime/Animation/kinovo/ControllerEvaluation.h"

#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/LayerConstant.h"
#include "Runtime/Animation/StateMachineConstant.h"
#include "Runtime/Animation/ValueArray.h"
#include "Runtime/Animation/kinovo/AnimationSet.h"
#include "Runtime/Animation/kinovo/ControllerInputBindings.h"
#include "Runtime/Animation/kinovo/EvaluationRecords.h"
#include "Runtime/Animation/kinovo/HumanPasses.h"
#include "Runtime/Animation/kinovo/HumanPoseOperations.h"
#include "Runtime/Animation/kinovo/MotionBlend.h"
#include "Runtime/Animation/kinovo/StateMachine.h"
#include "Runtime/Animation/kinovo/StateMotion.h"
#include "Runtime/Animation/kinovo/ValueArrayBlend.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kinovo
{
namespace
{
bool IsFullWeight(float weight)
{
    return std::fabs(weight - 1.0f) <= 1e-6f;
}

// A state without leaf sets and a motion set past the machine's count both read as 0 leaves, so
// callers can index m_LeafSets once the count is nonzero.
uint32_t LeafCount(const StateOutput& state, uint32_t motionSet, uint32_t motionSetCount)
{
    return state.m_LeafSets != nullptr && motionSet < motionSetCount ? state.m_LeafSets[motionSet].m_Count : 0;
}

// Null for an index past the array as well as for an empty slot, so one null test covers both.
const LayerConstant* LayerAt(const ControllerConstant& controller, uint32_t index)
{
    return index < controller.m_LayerArray.size ? controller.m_LayerArray[index].Get() : nullptr;
}

const Human* HumanOf(const ControllerInputBindings& binding)
{
    return binding.avatar != nullptr ? binding.avatar->m_Human.Get() : nullptr;
}

// The layer's stored values: its result where the layer mask is set, the defaults elsewhere, in
// one pass. Bools are left alone, as the masked copies leave them.
void StoreLayerResult(const ValueArray& result, const ValueArray& defaults, const ValueArrayMask& mask,
                      ValueArray& state)
{
    ValueArraySelect(result, defaults, mask, state);
}

// `count` values; an empty kind costs no call.
template <class T>
void CopyKind(const OffsetPtr<T>& from, uint32_t count, OffsetPtr<T>& to)
{
    if (count != 0)
    {
        std::copy_n(from.Get(), count, to.Get());
    }
}

// The counts are the destination's, so the source must hold at least as many values of each kind.
// The destination's bools keep what they had.
void CopyValuesButBools(const ValueArray& source, ValueArray& destination)
{
    CopyKind(source.m_IntValues, destination.m_IntCount, destination.m_IntValues);
    CopyKind(source.m_FloatValues, destination.m_FloatCount, destination.m_FloatValues);
    CopyKind(source.m_PositionValues, destination.m_PositionCount, destination.m_PositionValues);
    CopyKind(source.m_QuaternionValues, destination.m_QuaternionCount, destination.m_QuaternionValues);
    CopyKind(source.m_ScaleValues, destination.m_ScaleCount, destination.m_ScaleValues);
}

// The layer's stored values when no source set a bit of its mask: the defaults, as
// StoreLayerResult leaves them under an empty mask, copied rather than selected.
void StoreLayerDefaults(const ValueArray& defaults, ValueArray& state)
{
    CopyValuesButBools(defaults, state);
}

// Bools are left out because the copies that rely on this test do not move them; two arrays that
// differ only in their bool count pass.
bool SameCounts(const ValueArray& a, const ValueArray& b)
{
    return a.m_IntCount == b.m_IntCount && a.m_FloatCount == b.m_FloatCount && a.m_PositionCount == b.m_PositionCount &&
           a.m_QuaternionCount == b.m_QuaternionCount && a.m_ScaleCount == b.m_ScaleCount;
}

// The counts must be equal, not just large enough, and the bools are again ignored.
bool MaskCovers(const ValueArrayMask& mask, const ValueArray& values)
{
    return mask.m_IntCount == values.m_IntCount && mask.m_FloatCount == values.m_FloatCount &&
           mask.m_PositionCount == values.m_PositionCount && mask.m_QuaternionCount == values.m_QuaternionCount &&
           mask.m_ScaleCount == values.m_ScaleCount;
}

// Whether the layer's clip sources may add straight into the layer output instead of being gathered
// and blended: an override layer of an avatar without root motion, both states' sources clip leaves
// without loop blending, and more than one source or one of partial weight (a single full source is
// copied, not summed). The leaves are walked as EvaluateStateMotions walks them, skips and stops
// included; `intSource` becomes the source ValueArrayBlend would take the ints from.
bool SumsClipsDirectly(const ControllerInputBindings& binding, const StateMachineOutput& machineOutput,
                       uint32_t motionSet, float currentWeight, float nextWeight, const ControllerWorkspace& cw,
                       const ClipMemories& clips, const ValueArray& layerValues, const ValueArray& lastValues,
                       uint32_t& intSource)
{
    // Both pointers are dereferenced untested: EvaluateController evaluates no layer without an
    // animation set and default values.
    const AnimationSet& set = *binding.animationSet;
    const ValueArray& defaults = *binding.defaultValues;
    // The sum may go into the layer output or the controller's output, and is then stored as the
    // layer's last values, so these arrays have to agree in shape before the short path is taken.
    if (!SameCounts(layerValues, defaults) || !SameCounts(layerValues, lastValues) ||
        !MaskCovers(*cw.m_LayerMask, layerValues))
    {
        return false;
    }
    const uint32_t capacity = cw.m_BlendSources->m_Capacity;
    const StateOutput* states[2] = {&machineOutput.m_CurrentState, &machineOutput.m_NextState};
    const float stateWeights[2] = {currentWeight, nextWeight};
    uint32_t n = 0;
    float firstWeight = 0.0f;
    float largestWeight = 0.0f;
    for (uint32_t s = 0; s < 2; ++s)
    {
        const StateOutput& state = *states[s];
        const uint32_t leafCount = LeafCount(state, motionSet, machineOutput.m_MotionSetCount);
        if (state.m_WriteDefaultValues == 0 && leafCount == 0 && stateWeights[s] > 0.0f)
        {
            // The state holds the layer's last values as a source of its own.
            return false;
        }
        const LeafSet* leaves = leafCount != 0 ? &state.m_LeafSets[motionSet] : nullptr;
        for (uint32_t i = 0; i < leafCount; ++i)
        {
            const int32_t clipIndex = leaves->m_ClipIndices[i];
            if (clipIndex < 0 || uint32_t(clipIndex) >= set.m_ClipCount || uint32_t(clipIndex) >= clips.m_Count)
            {
                continue;
            }
            const AnimationSetClip& entry = set.m_Clips[clipIndex];
            if (entry.m_Clip == nullptr || entry.m_Clip->m_Clip.Get() == nullptr ||
                clips.m_Memories[clipIndex] == nullptr)
            {
                continue;
            }
            // Nothing is taken yet, so n is added to the playback count. With a capacity of 8 and
            // 6 in use, two leaves fit and the third stops the walk (6 + 2 >= 8). The break ends
            // this state's leaves only; the next state then stops at its own first usable leaf,
            // since n has not changed.
            if (n >= capacity || cw.m_ClipPlaybackCount + n >= cw.m_ClipPlaybackCapacity)
            {
                break;
            }
            // Tested after the capacity check, so a loop-blended leaf that would not be reached
            // does not rule out the sum.
            if (entry.m_Clip->m_LoopTime && entry.m_Clip->m_LoopBlend)
            {
                return false;
            }
            // The leaf's share of its state times the state's share of the layer: a leaf of 0.5 in
            // a state of 0.4 weighs 0.2.
            const float weight = leaves->m_Weights[i] * stateWeights[s];
            if (n == 0)
            {
                firstWeight = weight;
                largestWeight = weight;
                intSource = 0;
            }
            else if (weight > largestWeight)
            {
                // The comparison is strict, so the earliest of equal weights wins: 0.3, 0.5, 0.5
                // gives intSource 1. The index counts usable leaves across both states, current
                // state first, and not positions in a leaf set.
                largestWeight = weight;
                intSource = n;
            }
            ++n;
        }
    }
    // With no usable leaf the answer is false and intSource is left unset.
    return n > 1 || (n == 1 && !IsFullWeight(firstWeight));
}

// Each machine's layer of motion set 0, found again for another controller or layer count.
const int32_t* MachineLayersFor(ControllerWorkspace& cw, const ControllerConstant& controller, uint32_t layers)
{
    // The caller takes null to mean that it must scan the layers for each machine.
    if (cw.m_MachineLayers == nullptr)
    {
        return nullptr;
    }
    // The table is keyed by the controller's address and the layer count alone, so a controller's
    // layers must keep their machine and motion set indices while the table is in use.
    if (cw.m_MachineLayersOf == &controller && cw.m_MachineLayerCount == layers) [[likely]]
    {
        return cw.m_MachineLayers;
    }
    const OffsetPtr<LayerConstant>* layerArray = controller.m_LayerArray.begin();
    for (uint32_t s = 0; s < cw.m_StateMachineCount; ++s)
    {
        // Stays for a machine that no layer uses with a valid motion set. The caller then neither
        // takes the short path nor scans, so that machine steps with zero weights and no play
        // request.
        int32_t found = kNoMachineLayer;
        for (uint32_t i = 0; i < layers; ++i)
        {
            const LayerConstant* layer = layerArray[i].Get();
            if (layer == nullptr || layer->m_StateMachineIndex != s ||
                layer->m_StateMachineMotionSetIndex >= cw.m_MotionSetCount)
            {
                continue;
            }
            // A layer on another motion set feeds its current layer weight to the machine, and
            // that can change from frame to frame. A stored index cannot express it, so the
            // machine is marked for a scan and whatever was found is dropped.
            if (layer->m_StateMachineMotionSetIndex != 0)
            {
                found = kMachineLayersSynced;
                break;
            }
            // No break here: the last matching layer wins, as in the caller's scan, where a later
            // layer overwrites the play request. Layers 0 and 2 both on motion set 0 of a machine
            // give 2.
            found = int32_t(i);
        }
        cw.m_MachineLayers[s] = found;
    }
    cw.m_MachineLayersOf = &controller;
    cw.m_MachineLayerCount = layers;
    return cw.m_MachineLayers;
}
} // namespace

// Returns true only when a step was aborted, in which case the remaining machines are not stepped
// and no trigger is cleared. Missing controller, memory or workspace returns false with nothing
// stepped.
bool EvaluateStateMachines(const AvatarConstant& /*avatar*/, const AvatarInput& input, AvatarOutput& /*output*/,
                           AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller,
                           const AnimationSet& set)
{
    ControllerMemory* controllerMemory = memory.m_ControllerMemory.Get();
    ControllerWorkspace* controllerWorkspace = workspace.m_ControllerWorkspace;
    if (controller == nullptr || controllerMemory == nullptr || controllerWorkspace == nullptr)
    {
        return false;
    }
    ControllerMemory& cm = *controllerMemory;
    ControllerWorkspace& cw = *controllerWorkspace;
    const ValueArrayConstant* parameters = controller->m_Values.Get();
    const uint32_t parameterCount = parameters != nullptr ? parameters->m_ValueArray.size : 0;
    // Cleared once here and raised by any machine whose current or next state asks for it, so one
    // such machine is enough for the whole avatar.
    workspace.m_IKOnFeet = 0;
    if (cw.m_TriggerFlags != nullptr)
    {
        // Cleared before the loop and not inside it, because the flags gather the triggers used by
        // all the machines of this call.
        FillBytes(cw.m_TriggerFlags, 0, parameterCount);
    }
    const BlendTreeClipTable clips{set.m_Clips, sizeof(AnimationSetClip), set.m_Clips != nullptr ? set.m_ClipCount : 0};
    // The constant, the memory and the workspace each carry their own machine count; the smallest
    // keeps the indexing below inside all three.
    const uint32_t machines =
        std::min({cm.m_StateMachineCount, cw.m_StateMachineCount, controller->m_StateMachineArray.size});
    const uint32_t layers = std::min(controller->m_LayerArray.size, cm.m_LayerCount);
    const OffsetPtr<LayerConstant>* layerArray = controller->m_LayerArray.begin();
    const uint32_t motionSets = cw.m_MotionSetCount;
    const int32_t* machineLayers = MachineLayersFor(cw, *controller, layers);
    for (uint32_t s = 0; s < machines; ++s)
    {
        const StateMachineConstant* machine = controller->m_StateMachineArray[s].Get();
        StateMachineMemory* machineMemory = cm.m_StateMachineMemory.Get()[s].Get();
        StateMachineOutput* machineOutput = cw.m_StateMachineOutputs[s];
        StateMachineWorkspace* machineWorkspace = cw.m_StateMachineWorkspaces[s];
        if (machine == nullptr || machineMemory == nullptr || machineOutput == nullptr || machineWorkspace == nullptr)
        {
            continue;
        }
        // The machines share this one weight buffer. Without the clear, a motion set that this
        // machine's layers do not mention would keep the weight of the machine before it.
        FillBytes(cw.m_MotionSetWeights, 0, cw.m_MotionSetCount * sizeof(float));
        PlayRequest* request = nullptr;
        // Without a table every machine is handled as synced, which gives the same weights and
        // request at the cost of a scan.
        const int32_t machineLayer = machineLayers != nullptr ? machineLayers[s] : kMachineLayersSynced;
        if (machineLayer >= 0)
        {
            cw.m_MotionSetWeights[0] = 1.0f;
            request = input.m_PlayRequests != nullptr ? &input.m_PlayRequests[machineLayer] : nullptr;
        }
        // The condition on machineLayer does not change inside the loop, so the scan runs in full
        // for a synced machine and not at all for the others.
        for (uint32_t i = 0; machineLayer == kMachineLayersSynced && i < layers; ++i)
        {
            const LayerConstant* layer = layerArray[i].Get();
            if (layer == nullptr || layer->m_StateMachineIndex != s ||
                layer->m_StateMachineMotionSetIndex >= motionSets)
            {
                continue;
            }
            const uint32_t motionSet = layer->m_StateMachineMotionSetIndex;
            if (motionSet == 0)
            {
                cw.m_MotionSetWeights[0] = 1.0f;
                request = input.m_PlayRequests != nullptr ? &input.m_PlayRequests[i] : nullptr;
            }
            else
            {
                // The weight is read from memory on each call, which is why MachineLayersFor
                // stores no index for such machines. A synced layer of weight 0.3 passes 0.3 when
                // it affects timing and 0 when it does not; its entry is then the same as for an
                // unused motion set.
                cw.m_MotionSetWeights[motionSet] =
                    layer->m_SyncedLayerAffectsTiming ? cm.m_LayerWeights.Get()[i] : 0.0f;
            }
        }
        StateMachineInput machineInput;
        machineInput.m_DeltaTime = input.m_DeltaTime;
        machineInput.m_Values = cm.m_Values.Get();
        machineInput.m_MotionSetWeights = cw.m_MotionSetWeights;
        machineInput.m_PlayRequest = request;
        machineInput.m_Started = cm.m_FirstEval;
        machineInput.m_BehaviourContext = input.m_BehaviourContext;
        // The workspace only borrows these pointers, so they are set again before each step. The
        // step marks used triggers in the flag array shared by the machines.
        machineWorkspace->m_Values = parameters;
        machineWorkspace->m_TriggerFlags = cw.m_TriggerFlags;
        StateMachineStep(*machine, machineInput, *machineOutput, *machineMemory, *machineWorkspace, clips);
        // Leaves before the triggers are cleared, so triggers used by the machines already stepped
        // stay set in the controller's values.
        if (IsStepAborted(machineInput))
        {
            return true;
        }
        if (machineOutput->m_CurrentState.m_IKOnFeet != 0 || machineOutput->m_NextState.m_IKOnFeet != 0)
        {
            workspace.m_IKOnFeet = 1;
        }
    }
    // Triggers are consumed once per frame, however many machines read them.
    ValueArray* values = cm.m_Values.Get();
    // This waits until the loop is over. Clearing a trigger right after the machine that used it
    // would hide it from the machines that follow.
    if (values != nullptr && cw.m_TriggerFlags != nullptr)
    {
        // Flag b stands for bool value b. Only parameterCount flags were cleared above, so with 5
        // bools and 3 parameters just the first 3 are looked at.
        const uint32_t bools = std::min(values->m_BoolCount, parameterCount);
        for (uint32_t b = 0; b < bools; ++b)
        {
            if (cw.m_TriggerFlags[b] != 0)
            {
                values->m_BoolValues[b] = false;
            }
        }
    }
    return false;
}

// Adds a stored result as one source, in the way a clip would be added: values, mask bits, motion,
// pose and weight all go to index k. When the sources are full it returns with sourceCount
// unchanged, so the caller sees no new source.
void AddBlendingStateSource(const BlendingState& state, const ControllerInputBindings& binding, uint32_t layerIndex,
                            uint32_t& sourceCount, AvatarWorkspace& workspace, ValueArray* outputValues, float weight)
{
    ControllerWorkspace& cw = *workspace.m_ControllerWorkspace;
    BlendSources& sources = *cw.m_BlendSources;
    const uint32_t k = sourceCount;
    if (k >= sources.m_Capacity || binding.controller == nullptr)
    {
        return;
    }
    const EvaluationKinds kinds = GetEvaluationKinds(binding);
    const LayerConstant* layer = LayerAt(*binding.controller, layerIndex);
    const HumanPoseMask bodyMask = layer != nullptr ? layer->m_BodyMask : HumanPoseMask();
    // The first source goes straight into the offered output. EvaluateLayer later puts that array
    // in place of source 0, so both must follow the same rule.
    ValueArray& target = outputValues != nullptr && k == 0 ? *outputValues : *sources.m_Values[k];
    // Mind the argument order: the value copies take the source first, while the mask, motion and
    // pose copies take the destination first.
    ValueArrayCopy(*state.m_DynamicValuesBlending, target);
    ValueArrayMaskCopy(*cw.m_ClipMask, *state.m_DynamicValuesBlendingMask);
    if (kinds.rootMotion && state.m_MotionBlending.Get() != nullptr)
    {
        CopyMotionOutputMasked(*sources.m_MotionOutputs[k], *state.m_MotionBlending, kinds.genericRootMotion,
                               kinds.humanoid, bodyMask);
    }
    // The layer mask becomes the union of its sources' masks, which is why EvaluateLayer clears it
    // before the first source is added.
    ValueArrayMaskOr(*cw.m_LayerMask, *cw.m_ClipMask);
    if (kinds.humanoid && state.m_HumanPoseBlending.Get() != nullptr)
    {
        HumanPoseCopy(*sources.m_HumanPoses[k], *state.m_HumanPoseBlending);
    }
    // The count goes up only after the weight is in place, so entries below sourceCount are
    // complete.
    sources.m_Weights[k] = weight;
    sourceCount = k + 1;
}

// Has to run before the layer's new result is stored, since `state` still holds the previous one
// at that point. The values and their mask are copied in any case; motion and pose only when both
// sides have them.
void SaveInterruptedState(BlendingState& interrupted, const BlendingState& state, bool genericRootMotion, bool humanoid,
                          const HumanPoseMask& bodyMask)
{
    ValueArrayCopy(*state.m_DynamicValuesBlending, *interrupted.m_DynamicValuesBlending);
    ValueArrayMaskCopy(*interrupted.m_DynamicValuesBlendingMask, *state.m_DynamicValuesBlendingMask);
    if (interrupted.m_MotionBlending.Get() != nullptr && state.m_MotionBlending.Get() != nullptr)
    {
        CopyMotionOutputMasked(*interrupted.m_MotionBlending, *state.m_MotionBlending, genericRootMotion, humanoid,
                               bodyMask);
    }
    if (interrupted.m_HumanPoseBlending.Get() != nullptr && state.m_HumanPoseBlending.Get() != nullptr)
    {
        HumanPoseCopy(*interrupted.m_HumanPoseBlending, *state.m_HumanPoseBlending);
    }
}

// Returns whether the layer's result is already in outputValues. That happens only for a single
// source of full weight; with two or more sources the offered output serves as source 0 and the
// blend goes to layerOutput, which the caller still has to apply.
bool BlendLayerValues(const ValueArray& defaults, const ValueArrayMask& layerMask, ValueArray* const* sourceValues,
                      const float* weights, uint32_t count, ValueArray& layerOutput, ValueArray& stateValues,
                      ValueArrayMask& stateMask, ValueArray* outputValues, bool additive)
{
    bool inPlace = false;
    if (count == 0)
    {
        ValueArrayMaskedCopy(defaults, layerOutput, layerMask);
    }
    else if (count == 1 && IsFullWeight(weights[0]))
    {
        if (outputValues != nullptr)
        {
            // The source was evaluated into this array, so there is nothing to copy. layerOutput
            // keeps its old content and must not be read for this layer.
            inPlace = true;
        }
        else
        {
            ValueArrayMaskedCopy(*sourceValues[0], layerOutput, layerMask);
        }
    }
    else
    {
        // An override blend is given the defaults to work with; an additive one gets null.
        ValueArrayBlend(additive ? nullptr : &defaults, layerOutput, sourceValues, weights, count, layerMask);
    }
    // Reads the array that really holds the result. In the in-place case layerOutput would give
    // values of some earlier layer or frame.
    StoreLayerResult(inPlace ? *outputValues : layerOutput, defaults, layerMask, stateValues);
    // The stored array now has a value everywhere, the layer's or a default, so its mask is set
    // throughout. Used later as a source by AddBlendingStateSource, it sets the whole layer mask.
    SetValueArrayMask(stateMask, true);
    return inPlace;
}

// Without sources neither the layer's motion nor the stored one is written, so both keep their
// last content. Otherwise the stored copy is taken after the blend and is what an interrupted
// transition starts from.
void BlendLayerMotion(const MotionOutput* const* sources, const float* weights, uint32_t count,
                      MotionOutput& layerMotion, MotionOutput& stateMotion, bool generic, bool humanoid,
                      const HumanPoseMask& bodyMask)
{
    if (count == 0)
    {
        return;
    }
    if (count == 1 && IsFullWeight(weights[0]))
    {
        CopyMotionOutputMasked(layerMotion, *sources[0], generic, humanoid, bodyMask);
    }
    else
    {
        BlendMotionOutputs(layerMotion, sources, weights, count, generic, humanoid, bodyMask);
    }
    CopyMotionOutputMasked(stateMotion, layerMotion, generic, humanoid, bodyMask);
}

// Follows BlendLayerMotion: no source changes nothing, one source of full weight is copied,
// anything else is blended, and the result is then stored for the layer.
void BlendLayerHumanPose(const HumanPose* const* sources, const float* weights, uint32_t count, HumanPose& layerPose,
                         HumanPose& statePose)
{
    if (count == 0)
    {
        return;
    }
    if (count == 1 && IsFullWeight(weights[0]))
    {
        HumanPoseCopy(layerPose, *sources[0]);
    }
    else
    {
        HumanPoseBlend(layerPose, sources, weights, count);
    }
    HumanPoseCopy(statePose, layerPose);
}

// Gathers the sources of one layer, blends them and stores the result in the layer's
// BlendingState. The return value is the number of sources; `writtenInPlace` tells the caller that
// outputValues already holds the finished values, so that layerOutput must not be applied.
uint32_t EvaluateLayer(const ControllerInputBindings& binding, const EvaluationKinds& kinds, const AvatarInput& input,
                       uint32_t layerIndex, BlendingState& layerOutput, ControllerMemory& memory,
                       AvatarWorkspace& workspace, ValueArray* outputValues, ClipMemories& clips, bool& writtenInPlace)
{
    writtenInPlace = false;
    ControllerWorkspace& cw = *workspace.m_ControllerWorkspace;
    const LayerConstant* layer = LayerAt(*binding.controller, layerIndex);
    if (layer == nullptr || layer->m_StateMachineIndex >= cw.m_StateMachineCount ||
        layer->m_StateMachineIndex >= memory.m_StateMachineCount)
    {
        return 0;
    }
    const uint32_t machine = layer->m_StateMachineIndex;
    const uint32_t motionSet = layer->m_StateMachineMotionSetIndex;
    const StateMachineOutput& machineOutput = *cw.m_StateMachineOutputs[machine];
    const StateMachineMemory& machineMemory = *memory.m_StateMachineMemory.Get()[machine].Get();
    const float w = machineOutput.m_BlendFactor;
    const bool additive = layer->m_LayerBlendingMode == kLayerBlendingModeAdditive;
    BlendingState& state = memory.m_BlendingStateArray.Get()[layerIndex];
    BlendingState& interrupted = memory.m_InteruptedTransitionsBlendingStateArray.Get()[layerIndex];
    BlendSources& sources = *cw.m_BlendSources;

    // Comes first because the code further down overwrites `state` with this frame's result, and
    // the pose to save would be lost.
    if (machineOutput.m_Interrupted != 0)
    {
        // The pose at the moment of the interruption stands for the state that was left.
        SaveInterruptedState(interrupted, state, kinds.genericRootMotion, kinds.humanoid, layer->m_BodyMask);
    }
    const uint32_t currentLeaves = LeafCount(machineOutput.m_CurrentState, motionSet, machineOutput.m_MotionSetCount);
    const uint32_t nextLeaves = LeafCount(machineOutput.m_NextState, motionSet, machineOutput.m_MotionSetCount);
    // While this is set the saved pose takes the place of the current state, whose own leaves are
    // not evaluated.
    const bool frozen = machineMemory.m_InInterruptedTransition != 0;
    if (!frozen && currentLeaves == 0 && nextLeaves == 0 && machineOutput.m_CurrentState.m_WriteDefaultValues != 0 &&
        machineOutput.m_NextState.m_WriteDefaultValues != 0)
    {
        // Neither state plays a clip or holds the layer's last values: no source, so the layer
        // stores its defaults, and its motion and pose blends find nothing to do.
        StoreLayerDefaults(*binding.defaultValues, *state.m_DynamicValuesBlending);
        SetValueArrayMask(*state.m_DynamicValuesBlendingMask, true);
        return 0;
    }
    uint32_t n = 0;
    // A state that plays nothing and writes defaults adds no source, so the other state takes the
    // full weight instead of its share of the transition. At w = 0.25 the weights are normally
    // 0.75 and 0.25; if the next state is such a state, the current one gets 1, and a lone full
    // clip can be copied instead of blended.
    const float currentWeight =
        machineOutput.m_NextState.m_WriteDefaultValues != 0 && nextLeaves == 0 ? 1.0f : 1.0f - w;
    // The mirrored rule needs !frozen: during an interrupted transition the saved pose is a source
    // with weight 1 - w, so the next state has to keep w.
    const float nextWeight =
        machineOutput.m_CurrentState.m_WriteDefaultValues != 0 && currentLeaves == 0 && !frozen ? 1.0f : w;
    ValueArray& layerValues = *layerOutput.m_DynamicValuesBlending;
    LayerSum sum;
    // The cheap tests come first because SumsClipsDirectly walks the leaves; it also fills in
    // sum.intSource. From here on a non-null layerSum means the clips add into sum.values and
    // sources.m_Values is not blended.
    LayerSum* const layerSum =
        !frozen && !additive && !kinds.rootMotion && (currentLeaves != 0 || nextLeaves != 0) &&
                SumsClipsDirectly(binding, machineOutput, motionSet, currentWeight, nextWeight, cw, clips, layerValues,
                                  *state.m_DynamicValuesBlending, sum.intSource)
            ? &sum
            : nullptr;
    // The base layer sums straight into the output, which then is its whole result, when the
    // untouched flags hold no bools: the caller then needs no copy of the layer into it.
    const bool sumsIntoOutput = layerSum != nullptr && outputValues != nullptr &&
                                cw.m_UntouchedMask->m_BoolCount == 0 && SameCounts(*outputValues, layerValues);
    // Must be set before EvaluateStateMotions receives the sum. It stays harmless when layerSum is
    // null, as `sum` is then not passed on.
    sum.values = sumsIntoOutput ? outputValues : &layerValues;
    // A state without leaves adds a source only when it holds the layer's last values with some
    // weight; otherwise its call would find nothing to do.
    const auto addsSources = [](const StateOutput& s, uint32_t leaves, float weight)
    {
        return leaves != 0 || (s.m_WriteDefaultValues == 0 && weight > 0.0f);
    };
    const bool currentAdds = !frozen && addsSources(machineOutput.m_CurrentState, currentLeaves, currentWeight);
    const bool nextAdds = addsSources(machineOutput.m_NextState, nextLeaves, nextWeight);
    // The sources gather their flags into the cleared mask. A layer that adds none reads no flag
    // of it, nor does the caller for a layer without sources.
    if (layerSum == nullptr && (frozen || currentAdds || nextAdds))
    {
        SetValueArrayMask(*cw.m_LayerMask, false);
    }
    if (frozen)
    {
        // The saved pose goes in before the next state, so it takes index 0 and lands in the
        // offered output.
        AddBlendingStateSource(interrupted, binding, layerIndex, n, workspace, outputValues, 1.0f - w);
    }
    else if (currentAdds)
    {
        EvaluateStateMotions(binding, kinds, input, layerIndex, additive, LayerState::kCurrent, n, memory, workspace,
                             currentWeight, outputValues, clips, sources.m_Weights, layerSum);
    }
    if (nextAdds)
    {
        // Runs after the current state and continues from its n. The order has to match the walk
        // in SumsClipsDirectly, whose intSource numbers the current state's leaves first.
        EvaluateStateMotions(binding, kinds, input, layerIndex, additive, LayerState::kNext, n, memory, workspace,
                             nextWeight, outputValues, clips, sources.m_Weights, layerSum);
    }

    // With the output offered, it is source 0 itself.
    ValueArray* const firstSource = sources.m_Values[0];
    // The first source was written to the output and not to its own buffer, so the list is pointed
    // there for the blend.
    if (outputValues != nullptr && n > 0)
    {
        sources.m_Values[0] = outputValues;
    }
    if (n == 0)
    {
        // No source set a flag of the layer mask, which is then read no more: the layer output
        // keeps what it held and the stored result is the defaults.
        StoreLayerDefaults(*binding.defaultValues, *state.m_DynamicValuesBlending);
        SetValueArrayMask(*state.m_DynamicValuesBlendingMask, true);
    }
    else if (layerSum != nullptr)
    {
        // The sum is completed before it is copied to the stored values; in the other order the
        // layer would remember an unfinished result.
        ValueArrayCompleteSum(binding.defaultValues, sources.m_Weights, n, *sum.values);
        if (sum.flagsAllSet)
        {
            // Under a mask set throughout the stored values are the sum.
            CopyValuesButBools(*sum.values, *state.m_DynamicValuesBlending);
        }
        else
        {
            // Some values were set by no source, so these take their defaults in the stored array.
            StoreLayerResult(*sum.values, *binding.defaultValues, *cw.m_LayerMask, *state.m_DynamicValuesBlending);
        }
        SetValueArrayMask(*state.m_DynamicValuesBlendingMask, true);
        writtenInPlace = sumsIntoOutput;
    }
    else
    {
        writtenInPlace = BlendLayerValues(*binding.defaultValues, *cw.m_LayerMask, sources.m_Values, sources.m_Weights,
                                          n, *layerOutput.m_DynamicValuesBlending, *state.m_DynamicValuesBlending,
                                          *state.m_DynamicValuesBlendingMask, outputValues, additive);
    }
    // Puts the real buffer back. If the list kept pointing at the output, the next layer would
    // write its first source over the result built up so far.
    sources.m_Values[0] = firstSource;
    if (kinds.rootMotion && layerOutput.m_MotionBlending.Get() != nullptr && state.m_MotionBlending.Get() != nullptr)
    {
        BlendLayerMotion(sources.m_MotionOutputs, sources.m_Weights, n, *layerOutput.m_MotionBlending,
                         *state.m_MotionBlending, kinds.genericRootMotion, kinds.humanoid, layer->m_BodyMask);
    }
    if (kinds.humanoid && layerOutput.m_HumanPoseBlending.Get() != nullptr &&
        state.m_HumanPoseBlending.Get() != nullptr)
    {
        BlendLayerHumanPose(sources.m_HumanPoses, sources.m_Weights, n, *layerOutput.m_HumanPoseBlending,
                            *state.m_HumanPoseBlending);
    }
    return n;
}

// Expects EvaluateStateMachines to have filled the machine outputs for this frame. The layers are
// combined first, then the remaining defaults are filled in, animated parameters are read back,
// velocities are finished and the feet pivot is computed, each step using what the ones before it
// left in the output.
void EvaluateController(const ControllerInputBindings& binding, const AvatarInput& input, AvatarOutput& output,
                        AvatarMemory& memory, AvatarWorkspace& workspace, ClipMemories& clips)
{
    const EvaluationKinds kinds = GetEvaluationKinds(binding);
    ControllerWorkspace* controllerWorkspace = workspace.m_ControllerWorkspace;
    ControllerMemory* controllerMemory = memory.m_ControllerMemory.Get();
    // Null turns off the motion steps further down, so they test this one pointer and not the kind
    // of avatar again.
    MotionOutput* motion = kinds.rootMotion ? output.m_MotionOutput : nullptr;
    const bool humanoid = kinds.humanoid && output.m_HumanPose != nullptr && output.m_BaseHumanPose != nullptr;
    // The untouched flags are set where first read or left for the caller: the first layer to
    // blend usually writes them whole.
    if (controllerWorkspace != nullptr)
    {
        // The playback entries are counted across the layers of one call, so the count starts
        // again here and not in EvaluateLayer.
        controllerWorkspace->m_ClipPlaybackCount = 0;
    }
    if (motion != nullptr)
    {
        ResetMotionOutput(*motion);
    }
    if (humanoid)
    {
        workspace.m_LeftFootSpeed = 0.0f;
        workspace.m_LeftFootAngularSpeed = 0.0f;
        workspace.m_RightFootSpeed = 0.0f;
        workspace.m_RightFootAngularSpeed = 0.0f;
    }

    const ControllerConstant* controller = binding.controller;
    const AnimationSet* set = binding.animationSet;
    const bool evaluates = controller != nullptr && set != nullptr && controllerMemory != nullptr &&
                           controllerWorkspace != nullptr && controllerMemory->m_StateMachineCount > 0 &&
                           output.m_Values != nullptr && binding.defaultValues != nullptr;
    // No layer will run and no default is written, so the whole output is reported as untouched.
    if (!evaluates && controllerWorkspace != nullptr)
    {
        SetValueArrayMask(*controllerWorkspace->m_UntouchedMask, true);
    }
    if (evaluates)
    {
        ControllerMemory& cm = *controllerMemory;
        ControllerWorkspace& cw = *controllerWorkspace;
        const ValueArray& defaults = *binding.defaultValues;
        const uint32_t layers = std::min(controller->m_LayerArray.size, cm.m_LayerCount);
        // Whether a layer blended into the output yet; whether the output holds the defaults
        // wherever a value is untouched.
        bool blended = false;
        bool defaultsWritten = false;
        // The short paths below copy ints, floats, positions, quaternions and scales but no bools,
        // so they are open only when there are no bools to track.
        const bool untouchedHasNoBools = cw.m_UntouchedMask->m_BoolCount == 0;
        for (uint32_t i = 0; i < layers; ++i)
        {
            const LayerConstant* layer = LayerAt(*controller, i);
            if (layer == nullptr || layer->m_StateMachineIndex == kLayerWithoutStateMachine ||
                layer->m_StateMachineIndex >= cm.m_StateMachineCount)
            {
                continue;
            }
            // The base layer's stored weight is never read.
            float weight = 1.0f;
            if (i > 0)
            {
                const StateMachineMemory* machineMemory =
                    cm.m_StateMachineMemory.Get()[layer->m_StateMachineIndex].Get();
                // The layer's own weight is scaled by the machine's weight for its motion set: 0.5
                // times 0.8 gives 0.4. Missing machine memory or a motion set out of range gives
                // 0.
                const uint32_t motionSet = layer->m_StateMachineMotionSetIndex;
                const float autoWeight = machineMemory != nullptr && motionSet < machineMemory->m_MotionSetCount
                                             ? machineMemory->m_MotionSetAutoWeightArray[motionSet]
                                             : 0.0f;
                weight = cm.m_LayerWeights.Get()[i] * autoWeight;
            }
            bool inPlace = false;
            // Only layer 0 is offered the output. A later layer uses its sources as scratch, and
            // writing them there would destroy what the lower layers produced.
            const uint32_t n = EvaluateLayer(binding, kinds, input, i, cw.m_LayerOutput, cm, workspace,
                                             i == 0 ? output.m_Values : nullptr, clips, inPlace);
            // A layer evaluated without sources set no flag of its mask, which neither the set's mask
            // nor the layer blend changes or reads through.
            const bool empty = n == 0 && layer->m_StateMachineIndex < cw.m_StateMachineCount;
            const bool additive = layer->m_LayerBlendingMode == kLayerBlendingModeAdditive;
            // The first layer to blend, a full override while every value is untouched: the layer
            // where its mask is set, the defaults elsewhere, as the final copy would leave them.
            const bool firstOverride =
                !inPlace && !empty && !blended && !additive && weight >= 1.0f && untouchedHasNoBools;
            // Both leave untouched exactly the values outside the layer's mask.
            const bool untouchedOutsideMask = inPlace || firstOverride;
            const ValueArrayMask* setMask =
                set->m_LayerMasks != nullptr && i < set->m_LayerCount ? set->m_LayerMasks[i] : nullptr;
            // Whether the set's mask narrowed the layer's.
            bool narrowed = false;
            if (!empty && setMask != nullptr && untouchedOutsideMask)
            {
                bool allSet = false;
                // One call does the work of the two steps in the other branch: it narrows the
                // layer mask by the set's mask and writes the untouched flags as the inverse of
                // the result.
                narrowed = ValueArrayMaskAndWithInverse(*cw.m_LayerMask, *setMask, *cw.m_UntouchedMask, allSet);
                // A layer written in place under a full mask leaves nothing untouched, and the layers
                // after it only clear untouched flags: no default is left to write.
                defaultsWritten = defaultsWritten || (inPlace && allSet && untouchedHasNoBools);
            }
            else
            {
                // The layer does not decide the untouched flags alone here, so the mask is just
                // narrowed and ValueArrayLayerBlend works on the flags afterwards.
                if (!empty && setMask != nullptr)
                {
                    ValueArrayMaskAnd(*cw.m_LayerMask, *setMask);
                    narrowed = true;
                }
                if (untouchedOutsideMask)
                {
                    ValueArrayMaskCopyInverted(*cw.m_UntouchedMask, *cw.m_LayerMask);
                }
            }
            if (firstOverride)
            {
                // Under the mask the layer stored its values with, the output is those values.
                const ValueArray& stored = *cm.m_BlendingStateArray.Get()[i].m_DynamicValuesBlending;
                // The stored values were built with the mask before narrowing. If the layer set
                // floats 0 and 1 and the set's mask allows only 0, the stored float 1 is the
                // layer's, while the output needs the default. A narrowed mask therefore calls for
                // a new select.
                if (!narrowed && SameCounts(stored, *output.m_Values))
                {
                    CopyValuesButBools(stored, *output.m_Values);
                }
                else
                {
                    ValueArraySelect(*cw.m_LayerOutput.m_DynamicValuesBlending, defaults, *cw.m_LayerMask,
                                     *output.m_Values);
                }
                defaultsWritten = true;
            }
            else if (!inPlace && !empty)
            {
                // The first layer to blend on this path, for example an additive one or one of
                // weight 0.4, finds the flags of the last frame. They have to be set before the
                // blend below, which works from them.
                if (!blended)
                {
                    SetValueArrayMask(*cw.m_UntouchedMask, true);
                }
                ValueArrayLayerBlend(defaults, *cw.m_LayerOutput.m_DynamicValuesBlending, *cw.m_LayerMask, additive,
                                     *output.m_Values, *cw.m_UntouchedMask, weight);
            }
            blended = blended || inPlace || !empty;
            if (motion != nullptr && cw.m_LayerOutput.m_MotionBlending.Get() != nullptr)
            {
                if (i > 0 || n > 0)
                {
                    const bool genericInMask = kinds.genericRootMotion && binding.layerRootMotionFlags != nullptr &&
                                               binding.layerRootMotionFlags[i] != 0;
                    CombineLayerMotion(*cw.m_LayerOutput.m_MotionBlending, i, additive, *motion, genericInMask,
                                       kinds.humanoid, layer->m_BodyMask, weight);
                }
                else
                {
                    // A base layer without sources did not write the layer output's motion, so
                    // that still holds older content and cannot be combined.
                    ResetMotionOutput(*motion);
                }
            }
            if (humanoid && cw.m_LayerOutput.m_HumanPoseBlending.Get() != nullptr)
            {
                if (i > 0 || n > 0)
                {
                    CombineLayerHumanPose(*HumanOf(binding), *cw.m_LayerOutput.m_HumanPoseBlending, layer->m_BodyMask,
                                          i, additive, *output.m_HumanPose, *output.m_BaseHumanPose, weight);
                }
                else
                {
                    // The same holds for the pose: the layer output was not written, so both
                    // output poses are cleared instead.
                    HumanPoseClear(*output.m_HumanPose);
                    HumanPoseClear(*output.m_BaseHumanPose);
                }
            }
        }
        // With no layer blended the flags are still those of an earlier frame. Setting them makes
        // the copy below write the defaults everywhere and tells the caller that nothing was
        // animated.
        if (!blended)
        {
            SetValueArrayMask(*cw.m_UntouchedMask, true);
        }
        if (!defaultsWritten)
        {
            // Waits until the last layer is done, because a value left alone by the base layer may
            // still be set by a later one. It covers, for instance, a base layer written in place
            // under a partial mask.
            ValueArrayMaskedCopy(defaults, *output.m_Values, *cw.m_UntouchedMask);
        }

        // Parameters that clips animate follow their curves.
        ValueArray* parameters = cm.m_Values.Get();
        const ValueArrayConstant* parameterConstant = controller->m_Values.Get();
        // Has to follow the layers and the defaults, since it reads finished output values. The
        // target is the array that EvaluateStateMachines passes to the machines, so an animated
        // parameter affects transitions from its next call on.
        if (parameters != nullptr && parameterConstant != nullptr && set->m_ParameterToFloat != nullptr)
        {
            const uint32_t count = std::min(set->m_ParameterCount, parameterConstant->m_ValueArray.size);
            for (uint32_t p = 0; p < count; ++p)
            {
                const int32_t from = set->m_ParameterToFloat[p];
                const ValueConstant& parameter = parameterConstant->m_ValueArray[p];
                // A negative entry means that no float feeds the parameter. With
                // m_ParameterToFloat[2] = 5, output float 5 is written to the float slot that
                // parameter 2 names in m_Index, which need not be 2. Parameters of other types are
                // skipped.
                if (from >= 0 && uint32_t(from) < output.m_Values->m_FloatCount &&
                    parameter.m_Type == kValueTypeFloat && parameter.m_Index < parameters->m_FloatCount)
                {
                    parameters->m_FloatValues[parameter.m_Index] = output.m_Values->m_FloatValues[from];
                }
            }
        }
    }

    if (motion != nullptr)
    {
        const float dt = input.m_DeltaTime;
        motion->m_DeltaTime = dt;
        if (input.m_LinearVelocityBlending == 0)
        {
            // The sources blended per-frame deltas.
            const float4 v = motion->m_Velocity;
            const float4 a = motion->m_AngularVelocity;
            // A delta of 0.1 over a step of 0.02 becomes a velocity of 5. A zero step gives zero
            // velocity, as the division would give infinity or NaN, and w is set to 0 either way.
            motion->m_Velocity = dt != 0.0f ? float4(v.x / dt, v.y / dt, v.z / dt, 0.0f) : float4(0, 0, 0, 0);
            motion->m_AngularVelocity = dt != 0.0f ? float4(a.x / dt, a.y / dt, a.z / dt, 0.0f) : float4(0, 0, 0, 0);
        }
    }
    // Comes last because it is handed the output, whose pose and motion, velocities included, are
    // final only now. It is skipped without root motion, even for a humanoid.
    if (humanoid && motion != nullptr && binding.avatar != nullptr)
    {
        ComputeFeetPivot(input, output, memory, workspace, *binding.avatar);
    }
}
} // namespace kinovo
