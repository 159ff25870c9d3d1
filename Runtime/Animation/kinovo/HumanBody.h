#pragma once

#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/kinovo/Human.h"
#include "Runtime/Animation/kinovo/Skeleton.h"

#include <cstdint>

// The humanoid steps the retargeting stands on: the body transform of a global pose of the human
// skeleton (mass-weighted centre, orientation from hips and shoulders), the folding of missing
// optional bones' muscles into their neighbours, and the muscles' application to a local pose.
// The legs, feet, spine, head, arms and hands must be present; chest, neck, shoulders, toes, eyes
// and jaw may be missing.
namespace kinovo
{
// t the body centre, q the body orientation, s (1, 1, 1, 1). No present bone gives the origin.
xform HumanComputeBodyX(const Human& human, const SkeletonPose& global);
// The point that stands for a present bone in the body centre. A partner bone the point needs that
// is missing (a lower leg) gives the bone's own position.
float4 HumanBodyPartCentre(const Human& human, const SkeletonPose& global, uint32_t bone);
// From the up (hips to shoulders) and right vectors, against the human's root rotation. Hips and
// shoulders at one point, or a missing upper leg or arm, give the identity in place of the body's
// rotation.
float4 HumanComputeBodyOrientation(const Human& human, const SkeletonPose& global);

// Neck into head, chest into spine, a shoulder's into its upper arm, for each that is missing.
void HumanFoldMissingBoneMuscles(const Human& human, HumanPose& pose);
// Every present bone's local rotation from its muscles, then the hands the human has.
void HumanApplyMuscles(const Human& human, const HumanPose& pose, SkeletonPose& local);
// One body bone's local rotation from the body muscle array; nothing for a missing bone.
void HumanApplyBoneMuscles(const Human& human, const float* muscles, SkeletonPose& local, uint32_t bone);
// The present finger bones' local rotations from the hand's 20 muscles.
void HandApplyMuscles(const Hand& hand, const Skeleton& skeleton, const HandPose& pose, SkeletonPose& local);

// The translation of the goal's middle bone (knee or elbow); the top bone's when it is missing.
float4 HumanGoalMiddleBonePosition(const Human& human, const SkeletonPose& pose, uint32_t goal);
} // namespace kinovo
