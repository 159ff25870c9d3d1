#pragma once

#include "Runtime/Animation/HumanPoseMask.h"
#include "Runtime/Animation/xform.h"

#include <cstdint>

struct AvatarConstant;
struct ControllerInputBindings;
struct NodeValueIndices;
struct HumanPose;
struct ValueArray;

// Kernels over MotionOutput records: the masked copy, the weighted blend, the interpolation, and
// the steps that combine one layer's motion and human pose into the animator's output. Which parts
// they touch follows the generic and humanoid flags and the body mask's root and feet bits;
// m_DeltaTime and m_PrevMotionX are left alone except by the base layer's full copy.
namespace kinovo
{
struct AvatarWorkspace;
struct Human;
struct MotionOutput;
struct SkeletonPose;

void CopyMotionOutputMasked(MotionOutput& destination, const MotionOutput& source, bool generic, bool humanoid,
                            const HumanPoseMask& mask);
// Velocities and translations stay weighted sums; the weight missing below 1 goes to the identity
// rotation.
void BlendMotionOutputs(MotionOutput& destination, const MotionOutput* const* sources, const float* weights,
                        uint32_t count, bool generic, bool humanoid, const HumanPoseMask& mask);
// The masked copy for a weight of 1 or more (or NaN).
void LerpMotionOutput(MotionOutput& destination, const MotionOutput& source, bool generic, bool humanoid,
                      const HumanPoseMask& mask, float weight);
// Layer 0 is copied whole; additive layers never contribute root motion.
void CombineLayerMotion(const MotionOutput& layerMotion, uint32_t layerIndex, bool additive, MotionOutput& destination,
                        bool genericInMask, bool humanoid, const HumanPoseMask& bodyMask, float layerWeight);
// Above the base layer a hand's bit counts only when the human has that hand.
void CombineLayerHumanPose(const Human& human, const HumanPose& layerPose, const HumanPoseMask& bodyMask,
                           uint32_t layerIndex, bool additive, HumanPose& pose, HumanPose& basePose, float layerWeight);

// Skeleton poses and value arrays through the binding's per-node value indices (-1 where the
// node's part is not animated).
//
// Node transforms from `firstNode` on taken from the values, or from the default pose where an
// index is -1 (or past its values); nodes that `humanNodes` (per node its human node or -1, may be
// null) names a human node are left alone.
void ValuesToSkeletonPose(uint32_t nodeCount, const SkeletonPose& defaultPose, const ValueArray& values,
                          const NodeValueIndices* nodeValueIndices, SkeletonPose& pose, const int32_t* humanNodes,
                          uint32_t firstNode);
// Takes the motion out of a generic avatar's root-motion bone: its chain is read from the values
// (or the default pose), and the bone is re-expressed under a root that carries `motionX`, so it
// keeps its place in avatar space while its values become relative to the motion. `local` and
// `global` are poses of the avatar's root-motion skeleton; nothing happens without one. A bone that
// is the root-motion skeleton's only node is re-expressed directly under `motionX`.
void ApplyMotionToRootMotionBone(const AvatarConstant& avatar, const NodeValueIndices* nodeValueIndices,
                                 const xform& motionX, ValueArray& values, SkeletonPose& local, SkeletonPose& global);
// The same for a clip's start, stop and current motion, into the controller workspace's reference
// and stop values and the clip's own values, through the avatar workspace's root-motion poses.
void TransferRootMotionBone(const ControllerInputBindings& binding, const MotionOutput& motion, ValueArray& values,
                            AvatarWorkspace& workspace);
// Node transforms written into the values where the indices are not -1 (translation w 0, scale w 1).
void SkeletonPoseToValues(uint32_t nodeCount, const SkeletonPose& pose, const NodeValueIndices* nodeValueIndices,
                          ValueArray& values);
} // namespace kinovo
