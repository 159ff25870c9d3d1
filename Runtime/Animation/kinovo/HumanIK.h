#pragma once

#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/kinovo/Human.h"
#include "Runtime/Animation/kinovo/Skeleton.h"

#include <cstdint>

// The humanoid IK on the human skeleton's local and global poses (global valid for local on entry):
// the look-at of spine, chest, neck, head and eyes, then the four limb goals by position (with
// stretch and hint) and by rotation. `work` holds scratch rotations. A limb with a missing bone is
// skipped; nothing is read through a missing bone's index.
namespace kinovo
{
void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                  SkeletonPose& work);

// The world rotation, by weight.x of the shortest arc, that turns a bone at `bone`.t so that the look
// line from `pivot` along `frame`'s `axis` (reversed) meets the target's distance at the target.
float4 LookAtRotation(const xform& bone, const float4& pivot, const float4& frame, const float4& axis,
                      const float4& target, const float4& weight);
// Lengthens the two lower bones (by at most 1 + h) when `target` is within h of the limb's reach.
void StretchLimb(const Skeleton& skeleton, int32_t a, int32_t b, int32_t c, const float4& target, const float4& h,
                 SkeletonPose& local, SkeletonPose& global);
// Bends the middle joint and turns the root so that the end reaches the goal, by weight w. A straight
// limb bends about the middle bone's own z (its axes frame's), not about an undefined plane normal.
void SolveTwoBoneIK(const Skeleton& skeleton, int32_t a, int32_t b, int32_t c, const float4& goal, SkeletonPose& local,
                    SkeletonPose& global, float w);
// Swivels the limb about its root-end line toward the hint; nothing while the middle joint is within
// `minimumBend` of the limb's length of that line.
void ApplyLimbHint(const Skeleton& skeleton, int32_t a, int32_t b, int32_t c, const float4& hint, SkeletonPose& local,
                   SkeletonPose& global, float w, float minimumBend);
// The goal's end bone to world rotation `rotation`, then its twist handed to the middle bone.
void SetGoalRotation(const Human& human, const float4& rotation, uint32_t goal, SkeletonPose& local,
                     SkeletonPose& global, SkeletonPose& work);
// Moves the end bone's twist into the middle bone, keeping the end bone's world orientation; nothing
// below `toleranceDegrees`.
void TransferEndTwist(const Human& human, SkeletonPose& local, SkeletonPose& work, uint32_t middle, uint32_t end,
                      uint32_t iterations, float toleranceDegrees);

// (1 - w)^4 by the fast logarithm and exponent of the IK's root blend.
float FastPowerOfFour(float x);
} // namespace kinovo
