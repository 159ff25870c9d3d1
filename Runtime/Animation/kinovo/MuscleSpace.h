#pragma once

#include "Runtime/Animation/float4.h"
#include "Runtime/Animation/kinovo/Skeleton.h"

#include <cstddef>
#include <cstdint>

// A bone's local rotation as its three muscle values (lanes x, y, z; ±1 at the anatomical limits)
// and back, measured in the frame of the node's Axes: pre and post rotations, per-axis signs, the
// decomposition type (1 swing then twist, 2 twist then swing, 3 Euler angles, other types the
// tan-half components) and the angle limits. Nodes without axes use the tan-half components.
namespace kinovo
{
// The node's muscle values, w 0.
float4 GetBoneDoF(const Skeleton& skeleton, const SkeletonPose& local, int32_t node);
// Writes the node's local rotation from its muscle values (w ignored); translation and scale stay.
// Type 3 takes the values as Euler angles in radians without limits or signs.
void SetBoneDoF(const Skeleton& skeleton, SkeletonPose& local, const float4& dof, int32_t node);
// GetBoneDoF of `count` nodes into `dof` and SetBoneDoF of `count` nodes from `dof`, in order, with
// the same results bit for bit; bones with axes of any type but Euler angles go four at a time.
void GetBonesDoF(const Skeleton& skeleton, const SkeletonPose& local, const int32_t* nodes, float4* dof, size_t count);
void SetBonesDoF(const Skeleton& skeleton, SkeletonPose& local, const int32_t* nodes, const float4* dof, size_t count);
// Turns `qb` so that the node's bone axis (x of its canonical frame) points where it points under
// `qa`, by the shortest arc; opposite axes, and a node without axes, leave qb as it is.
void AlignBoneAxis(const Skeleton& skeleton, const float4& qa, float4& qb, int32_t node);
} // namespace kinovo
