#pragma once

#include "Runtime/Animation/HumanPoseMask.h"

#include <cstdint>

struct AvatarConstant;
struct ControllerConstant;
struct ControllerInputBindings;
struct HumanPose;
struct ValueArray;
struct ValueArrayMask;

// One animator's frame of its controller: every state machine advanced once, then every layer
// evaluated against the states they chose and combined into the animator's output values, root
// motion and human poses. Both run inside the animator's job over records sized at bind time:
// nothing allocates, locks or reports.
namespace kinovo
{
struct AnimationSet;
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;
struct EvaluationKinds;
struct BlendingState;
struct ClipMemories;
struct ControllerMemory;
struct MotionOutput;

// Steps each state machine, then sets every trigger a transition consumed back to false. True when
// a behaviour unbound the animator during a step: the pass stopped there and no trigger was reset.
bool EvaluateStateMachines(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                           AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller,
                           const AnimationSet& set);
// Evaluates and combines the layers, gives untouched values their defaults, copies curve-driven
// parameters, turns the blended motion into velocities and, for a humanoid, computes the feet pivot.
void EvaluateController(const ControllerInputBindings& binding, const AvatarInput& input, AvatarOutput& output,
                        AvatarMemory& memory, AvatarWorkspace& workspace, ClipMemories& clips);

// One layer's sources gathered and blended into `layerOutput`; answers the source count.
// `outputValues` (layer 0 only) takes the first source in place; `writtenInPlace` tells whether it
// is then the layer's whole result. `kinds` are the binding's (GetEvaluationKinds).
uint32_t EvaluateLayer(const ControllerInputBindings& binding, const EvaluationKinds& kinds, const AvatarInput& input,
                       uint32_t layerIndex, BlendingState& layerOutput, ControllerMemory& memory,
                       AvatarWorkspace& workspace, ValueArray* outputValues, ClipMemories& clips, bool& writtenInPlace);
// Appends a layer's stored blending state as one source of `weight`.
void AddBlendingStateSource(const BlendingState& state, const ControllerInputBindings& binding, uint32_t layerIndex,
                            uint32_t& sourceCount, AvatarWorkspace& workspace, ValueArray* outputValues, float weight);
// The layer's last result frozen as its interrupted state.
void SaveInterruptedState(BlendingState& interrupted, const BlendingState& state, bool genericRootMotion, bool humanoid,
                          const HumanPoseMask& bodyMask);
// Blends the sources' values into the layer output under the layer mask and stores the layer's
// result (defaults outside the mask) in its blending state. A weight within 1e-6 of 1 counts as 1.
// True when the single source was already written in place into `outputValues`.
bool BlendLayerValues(const ValueArray& defaults, const ValueArrayMask& layerMask, ValueArray* const* sourceValues,
                      const float* weights, uint32_t count, ValueArray& layerOutput, ValueArray& stateValues,
                      ValueArrayMask& stateMask, ValueArray* outputValues, bool additive);
void BlendLayerMotion(const MotionOutput* const* sources, const float* weights, uint32_t count,
                      MotionOutput& layerMotion, MotionOutput& stateMotion, bool generic, bool humanoid,
                      const HumanPoseMask& bodyMask);
void BlendLayerHumanPose(const HumanPose* const* sources, const float* weights, uint32_t count, HumanPose& layerPose,
                         HumanPose& statePose);
} // namespace kinovo
