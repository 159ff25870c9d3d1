#pragma once

#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/HumanPoseMask.h"

#include <cstdint>

// Whole-pose operations of the muscle-space human pose: clearing, copies (whole, muscles only, under
// a mask), sums, differences, weighting, mirroring, the blend of several poses and the layer blends.
// "Transforms" are the root's and the four goals' m_X; goal weights, hints and look-at are written
// by none of them. Every normalisation of a zero quaternion gives the identity.
namespace kinovo
{
// Bits of a HumanPoseMask.
constexpr uint32_t kHumanPoseMaskRootBit = 0;
constexpr uint32_t kHumanPoseMaskFirstMuscleBit = 1; // body muscle k is bit k + 1
constexpr uint32_t kHumanPoseMaskFirstGoalBit = 53;  // goal g is bit 53 + g
constexpr uint32_t kHumanPoseMaskLeftHandBit = 57;
constexpr uint32_t kHumanPoseMaskRightHandBit = 58;

// Every part of a pose: root, 52 muscles, 4 goals and both hands.
constexpr HumanPoseMask kFullHumanPoseMask{0xFFFFFFFFu, 0x07FFFFFFu};

inline bool HumanPoseMaskGet(const HumanPoseMask& mask, uint32_t bit)
{
    return (((bit < 32 ? mask.word0 : mask.word1) >> (bit % 32)) & 1u) != 0;
}

inline void HumanPoseMaskSet(HumanPoseMask& mask, uint32_t bit, bool value)
{
    uint32_t& word = bit < 32 ? mask.word0 : mask.word1;
    word = value ? word | (1u << (bit % 32)) : word & ~(1u << (bit % 32));
}

// 1 when the goal's bit is set, else 0.
uint32_t HumanPoseMaskHasLeftFootGoal(const HumanPoseMask& mask);
uint32_t HumanPoseMaskHasRightFootGoal(const HumanPoseMask& mask);

// Root and goal transforms identity, body and finger muscles 0.
void HumanPoseClear(HumanPose& pose);
// Body and finger muscles; unless `musclesOnly`, also the root and goal transforms.
void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly = false);
// The full mask copies as HumanPoseCopy does; otherwise each part is copied where its bit is set,
// and reset (muscles 0, transforms identity) where it is not.
void HumanPoseMaskedCopy(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);

// Transforms a ∘ b; muscles a + b.
void HumanPoseAdd(HumanPose& destination, const HumanPose& a, const HumanPose& b);
// Transforms b⁻¹ a without scale (t = rotate(conj(b.q), a.t - b.t), q = conj(b.q) a.q, s = 1);
// muscles a - b.
void HumanPoseSubtract(HumanPose& destination, const HumanPose& a, const HumanPose& b);
// Transforms: t w, q weighted by w, s = 1; muscles times w.
void HumanPoseWeight(HumanPose& destination, const HumanPose& source, float w);

// Left to right in place: signs of the sided spine, head, eye and jaw muscles, the arm and leg
// muscles, the goal transforms (reflected and turned into the other side's frame), the root and
// the hands' finger muscles.
void HumanPoseMirror(HumanPose& pose);

// The weighted sum of `count` poses (shortest-arc rotations) with the rest of a weight sum below 1
// taken by the identity rotation.
void HumanPoseBlend(HumanPose& destination, const HumanPose* const* poses, const float* weights, uint32_t count);

// The layer over the pose where the mask selects: copied at w of 1 or more, else interpolated
// (rotations by the shortest arc). Nothing changes for w not above 0, NaN included.
void HumanPoseOverrideLayer(HumanPose& pose, const HumanPose& layer, const HumanPoseMask& mask, float w);
// The layer, weighted by w, added onto the pose where the mask selects: muscles added, transforms
// composed in the pose's frame. Nothing changes for w not above 0, NaN included.
void HumanPoseAdditiveLayer(HumanPose& pose, const HumanPose& layer, const HumanPoseMask& mask, float w);
} // namespace kinovo
