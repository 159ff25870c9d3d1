#pragma once

#include <cstdint>

struct ClipMuscleConstant;
struct ControllerInputBindings;
struct ValueArray;
struct ValueArrayMask;

// The motions of one state of one layer: every weighted leaf clip sampled at its clip time into a
// blend source (values, root motion, human pose) with a playback record for its events, or the
// layer's last values as one source for a state that neither moves nor writes defaults.
namespace kinovo
{
struct AnimationSetClip;
struct AvatarInput;
struct AvatarWorkspace;
struct ClipMemories;
struct ClipOutput;
struct ControllerMemory;

// What the avatar and the set allow: a human with skeleton nodes, or else generic root motion
// through a root-motion bone or the clips' motion curves.
struct EvaluationKinds
{
    bool humanoid = false;
    bool genericRootMotion = false;
    bool rootMotion = false;
};

EvaluationKinds GetEvaluationKinds(const ControllerInputBindings& binding);

enum class LayerState : uint8_t
{
    kCurrent,
    kNext,
};

// A layer's values summed straight from its clips: the running weighted sum, and the source whose
// ints the layer takes (the first of the strictly largest weight).
struct LayerSum
{
    ValueArray* values = nullptr;
    uint32_t intSource = 0;
    // Cleared by a clip that may leave a flag of the layer mask clear: true after the sums when
    // every clip read all its values from runs of curves and the values hold no ints.
    bool flagsAllSet = true;
};

// Appends the state's sources from `sourceCount` on; `outputValues` (layer 0 only) takes the
// first source in place. With `layerSum`, each clip's weighted values add straight into its sum and
// its flags into the layer mask (the first source starts both) rather than into a blend source: only
// for an override layer without root motion whose leaves all are clips without loop blending.
// `kinds` are the binding's (GetEvaluationKinds), which the caller has at hand.
void EvaluateStateMotions(const ControllerInputBindings& binding, const EvaluationKinds& kinds,
                          const AvatarInput& input, uint32_t layerIndex, bool additive, LayerState state,
                          uint32_t& sourceCount, ControllerMemory& memory, AvatarWorkspace& workspace,
                          float stateWeight, ValueArray* outputValues, ClipMemories& clips, float* sourceWeights,
                          LayerSum* layerSum = nullptr);
// The target values from the clip's curves through its value bindings: streamed and dense curves
// from the clip output, constant ones from the clip, so that the output need not hold the constants
// a memory sized by the set's curve count leaves unsampled. A value the clip
// does not animate takes the fallback's value with `fallbackIsSet` as its mask flag. An integer
// reads the clip's object-reference table at its curve's value; a value outside the table (or
// negative, or NaN) takes the fallback as an unbound value does. Bools are not touched.
void ValuesFromClipOutput(const ValueArray& fallback, const ClipOutput& clipOutput, const AnimationSetClip& bindings,
                          int32_t objectReferenceStride, ValueArray& target, ValueArrayMask& clipMask,
                          bool fallbackIsSet);
// Where the clip mask is set, the start and stop values of the clip's value ranges.
void ReferenceValuesFromClip(const ClipMuscleConstant& clip, const AnimationSetClip& bindings,
                             const ValueArrayMask& clipMask, ValueArray& referenceValues, ValueArray& stopValues);
} // namespace kinovo
