#pragma once

#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/kinovo/Human.h"
#include "Runtime/Animation/kinovo/Skeleton.h"

#include <cstdint>

// A muscle-space human pose turned into local and global poses of the human skeleton, and the
// redistribution of the limb bones' roll. All poses belong to the caller; nothing allocates.
namespace kinovo
{
// Fills `local` (and, as a by-product, `global`) from `source`, placed by the avatar transform: the
// scaled and placed root and goals go to `work`, the muscles onto the default pose, the hips against
// the body centre and node 0 from the work root. A `second` pose, when given, supplies the goals and
// then the bone rotations while `source` places the hips. Foot goals are shifted back along their x
// by the foot bone's length; a foot without a node or axes leaves its goal unshifted.
void HumanPoseToSkeletonPose(const Human& human, const HumanPose& source, const HumanPose* second, const xform& avatar,
                             HumanPose& work, SkeletonPose& local, SkeletonPose& global);

// Keeps `factor` of bone a's twist muscle in a and turns the rest into its child bone b, without
// changing b's orientation against a's parent. `work` holds scratch rotations. A missing bone, or a
// without axes, skips the pair.
void DistributeBoneTwist(const Human& human, SkeletonPose& local, SkeletonPose& work, uint32_t a, uint32_t b,
                         float factor);
// The eight limb pairs by the human's twist factors, each limb from its outer pair inwards.
void DistributeLimbTwists(const Human& human, SkeletonPose& local, SkeletonPose& work);
} // namespace kinovo
