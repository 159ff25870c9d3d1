/*
 * Turns human poses into skeleton poses and shifts roll between neighbouring limb bones.
 * HumanPoseToSkeletonPose places root and goals in the work pose, applies the muscles over the
 * default skeleton pose, and needs the resulting global pose to find the body centre before it can
 * rewrite the hips. A second pose then has its muscles applied over that result. The twist
 * functions work on a local pose alone, with another skeleton pose as scratch for rotations
 * measured from a bone's parent.
 */
#include "Runtime/Animation/kinovo/HumanRetarget.h"

#include "Runtime/Animation/kinovo/HumanBody.h"
#include "Runtime/Animation/kinovo/HumanPoseOperations.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/kinovo/MuscleSpace.h"

namespace kinovo
{
namespace
{
using math::v4;

void FoldAndApply(const Human& human, HumanPose& work, SkeletonPose& local)
{
    // Folding comes first so that the muscles applied are the folded ones. It works on the
    // caller's work pose, which is why the source is copied there.
    HumanFoldMissingBoneMuscles(human, work);
    HumanApplyMuscles(human, work, local);
}
} // namespace

void HumanPoseToSkeletonPose(const Human& human, const HumanPose& source, const HumanPose* second, const xform& avatar,
                             HumanPose& work, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const v4 scale = math::Splat(human.m_Scale);
    HumanPoseCopy(work, source);
    math::Store(_mm_mul_ps(math::Load(work.m_RootX.t), scale), work.m_RootX.t);
    // The human's scale is already in the translation and the avatar's comes on top: a height of 1
    // with human scale 0.9 and avatar scale 2 ends 1.8 above the avatar's origin.
    math::Compose(avatar, work.m_RootX, work.m_RootX);

    const HumanPose& goals = second != nullptr ? *second : source;
    for (uint32_t i = 0; i < HumanPose::kGoalCount; ++i)
    {
        xform goal = goals.m_GoalArray[i].m_X;
        math::Store(_mm_mul_ps(math::Load(goal.t), scale), goal.t);
        math::Compose(avatar, goal, goal);
        if (i == kLeftFootGoal || i == kRightFootGoal)
        {
            // Back along the goal's x by the foot bone's length, in the avatar's and the goal's scale.
            const int32_t foot = human.m_HumanBoneIndex[i == kLeftFootGoal ? kLeftFoot : kRightFoot];
            const int32_t axesId = foot >= 0 ? skeleton.m_Node[foot].m_AxesId : -1;
            if (axesId >= 0)
            {
                const float k = avatar.s.x * goals.m_GoalArray[i].m_X.s.x;
                const float length = skeleton.m_AxesArray[axesId].m_Length;
                // The goal's rotation already includes the avatar's, so the shift is in the same
                // space as the goal's position. A length of 0.1 with avatar scale 2 and goal scale
                // 1 moves it back by 0.2.
                const v4 back = math::QuatRotate(math::Load(goal.q), math::Set(-length * k, 0.0f, 0.0f, 0.0f));
                math::Store(_mm_add_ps(math::Load(goal.t), back), goal.t);
            }
        }
        work.m_GoalArray[i].m_X = goal;
    }

    CopySkeletonPose(*human.m_SkeletonPose, local);
    FoldAndApply(human, work, local);
    // Computed once, before the hips, the second pose and node 0 are written, so `global` does not
    // follow those later changes to `local`.
    PoseLocalToGlobal(skeleton, local, global);

    // The hips against the body centre rather than their skeleton parent.
    const xform body = HumanComputeBodyX(human, global);
    // The index is used unchecked, so the human must have a hips node.
    const int32_t hips = human.m_HumanBoneIndex[kHips];
    const v4 inverse = math::QuatConj(math::Load(body.q));
    const xform& hipsGlobal = global.m_X[hips];
    xform& hipsLocal = local.m_X[hips];
    math::Store(math::QuatRotate(inverse, _mm_sub_ps(math::Load(hipsGlobal.t), math::Load(body.t))), hipsLocal.t);
    math::Store(math::Normalize4(math::QuatMul(inverse, math::Load(hipsGlobal.q))), hipsLocal.q);
    hipsLocal.s = hipsGlobal.s;

    if (second != nullptr)
    {
        // Muscles only, so the work pose keeps the root and goals placed above.
        HumanPoseCopy(work, *second, true);
        FoldAndApply(human, work, local);
    }
    // Still the root placed from `source`, even when a second pose was given.
    local.m_X[0] = work.m_RootX;
}

void DistributeBoneTwist(const Human& human, SkeletonPose& local, SkeletonPose& work, uint32_t a, uint32_t b,
                         float factor)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t nodeA = human.m_HumanBoneIndex[a];
    const int32_t nodeB = human.m_HumanBoneIndex[b];
    if (nodeA < 0 || nodeB < 0 || skeleton.m_Node[nodeA].m_AxesId < 0 || skeleton.m_Node[nodeA].m_ParentId < 0)
    {
        return;
    }
    // B's rotation against A's parent.
    math::Store(math::Identity(), work.m_X[skeleton.m_Node[nodeA].m_ParentId].q);
    ChainRotationLocalToGlobal(skeleton, local, work, nodeB, nodeA);
    // Both rotations are saved now, because the steps below overwrite them in `local` and `work`.
    const float4 qA = local.m_X[nodeA].q;
    const float4 qB = work.m_X[nodeB].q;

    // Built in a register and stored whole: the setter's vector load then takes it from one store.
    float4 dof;
    // Only the x lane, the twist, is scaled: a factor of 0.25 keeps 0.2 of a twist of 0.8. The
    // other lanes go back as they were read.
    math::Store(_mm_mul_ps(math::Load(GetBoneDoF(skeleton, local, nodeA)), math::Set(factor, 1.0f, 1.0f, 1.0f)), dof);
    SetBoneDoF(skeleton, local, dof, nodeA);
    // A keeps its direction; only its roll changed.
    AlignBoneAxis(skeleton, qA, local.m_X[nodeA].q, nodeA);

    // B takes the roll A gave up.
    ChainRotationLocalToGlobal(skeleton, local, work, nodeB, nodeA);
    // The chain was just rebuilt with A's new roll, which would carry B along. Putting B's saved
    // rotation back and solving only B's local against its parent leaves B oriented as before.
    work.m_X[nodeB].q = qB;
    ChainRotationGlobalToLocal(skeleton, work, local, nodeB, nodeB);
}

void DistributeLimbTwists(const Human& human, SkeletonPose& local, SkeletonPose& work)
{
    struct Pair
    {
        uint32_t a;
        uint32_t b;
        float factor;
    };

    // The outer pair must come first. The upper arm's pair passes roll into the lower arm; if it
    // ran earlier, the forearm's pair would count that roll as the forearm's own and hand part of
    // it on to the hand.
    const Pair pairs[] = {
        {kLeftLowerArm, kLeftHand, human.m_ForeArmTwist},   {kLeftUpperArm, kLeftLowerArm, human.m_ArmTwist},
        {kRightLowerArm, kRightHand, human.m_ForeArmTwist}, {kRightUpperArm, kRightLowerArm, human.m_ArmTwist},
        {kLeftLowerLeg, kLeftFoot, human.m_LegTwist},       {kLeftUpperLeg, kLeftLowerLeg, human.m_UpperLegTwist},
        {kRightLowerLeg, kRightFoot, human.m_LegTwist},     {kRightUpperLeg, kRightLowerLeg, human.m_UpperLegTwist},
    };
    for (const Pair& pair : pairs)
    {
        DistributeBoneTwist(human, local, work, pair.a, pair.b, pair.factor);
    }
}
} // namespace kinovo
