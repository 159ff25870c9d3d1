#pragma once

#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/Human.h"
#include "Runtime/Animation/kinovo/Skeleton.h"

#include <cstdint>

// A humanoid test rig in T-pose: node 0 a root without axes, then every human bone and both hands'
// 15 finger bones, built through the avatar's records (Human, Hand, Skeleton with one Axes per bone,
// default local pose). The body stands 1 unit at the hips, y up, facing +z, its right side at +x.
// Elbows and knees are bent a little (the left arm of the straight-arm variant is not).
// Each bone's axes turn the canonical x onto the bone (towards its child), with limits on the lanes
// that carry a muscle and zero limits on the others; rest rotations are identities, so the default
// pose reads every muscle as 0. A variant leaves bones out; their children hang from the parent.
namespace kinovo::fixtures
{
struct HumanRigOptions
{
    bool chest = true;
    bool neck = true;
    bool eyes = true;
    bool leftShoulder = true;
    bool leftLowerLeg = true;
    bool hands = true;
    bool straightLeftArm = false;
};

class HumanRig
{
public:
    explicit HumanRig(const HumanRigOptions& options = {});
    HumanRig(const HumanRig&) = delete;
    HumanRig& operator=(const HumanRig&) = delete;

    Human& GetHuman() { return *m_Human; }

    Skeleton& GetSkeleton() { return *m_Human->m_Skeleton; }

    // The default local pose.
    SkeletonPose& GetDefaultPose() { return *m_Human->m_SkeletonPose; }

    // The node of a human bone, -1 when the variant lacks it.
    int32_t BoneNode(uint32_t bone) const { return m_Human->m_HumanBoneIndex[bone]; }

    // The node of hand bone 3 finger + phalanx.
    int32_t FingerNode(bool left, uint32_t handBone) const;

    // A fresh pose of the rig's skeleton, from the rig's allocator.
    SkeletonPose& MakePose();

    memory::Allocator& GetAllocator() { return m_Allocator; }

private:
    memory::ChainedAllocator m_Allocator{1 << 16};
    Human* m_Human = nullptr;
};
} // namespace kinovo::fixtures
