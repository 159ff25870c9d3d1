/*
 * Turns a blended human pose into avatar bone transforms in stages that communicate through the
 * shared output, memory and workspace. The feet pivot corrects the root motion and predicts the
 * body transform, and the tracked avatar transform is then advanced by that same motion. The
 * pre-pass retargets to the human skeleton's local pose and sets foot goals, the IK pass bends
 * that local pose towards weighted goals, and the final step copies it into the avatar skeleton.
 * Memory carries the pivot, the foot transforms and the avatar transform from one frame to the
 * next, so the stages depend on their order.
 */
#include "Runtime/Animation/kinovo/HumanPasses.h"

#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/kinovo/ClipMotion.h"
#include "Runtime/Animation/kinovo/EvaluationRecords.h"
#include "Runtime/Animation/kinovo/Human.h"
#include "Runtime/Animation/kinovo/HumanBody.h"
#include "Runtime/Animation/kinovo/HumanIK.h"
#include "Runtime/Animation/kinovo/HumanPoseOperations.h"
#include "Runtime/Animation/kinovo/HumanRetarget.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/kinovo/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace kinovo
{
namespace
{
// The vector helpers work on xyz and set w to 0, so a w passed in is lost.
float4 Add(const float4& a, const float4& b)
{
    return float4(a.x + b.x, a.y + b.y, a.z + b.z, 0.0f);
}

float4 Sub(const float4& a, const float4& b)
{
    return float4(a.x - b.x, a.y - b.y, a.z - b.z, 0.0f);
}

float4 Mul(const float4& a, const float4& b)
{
    return float4(a.x * b.x, a.y * b.y, a.z * b.z, 0.0f);
}

float4 Scale(const float4& a, float s)
{
    return float4(a.x * s, a.y * s, a.z * s, 0.0f);
}

float Length3(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// x's point p: x.t + rotate(x.q, x.s p).
float4 Apply(const xform& x, const float4& p)
{
    return Add(x.t, math::QuatRotate(x.q, Mul(x.s, p)));
}

// The point in x's frame: rotate(conj(x.q), p - x.t) / x.s.
float4 Relative(const xform& x, const float4& p)
{
    const float4 r = math::QuatRotate(math::QuatConj(x.q), Sub(p, x.t));
    return float4(r.x / x.s.x, r.y / x.s.y, r.z / x.s.z, 0.0f);
}

// Two times the arc tangent of each axis over w (a small w standing in for 0).
float4 Angles(const float4& q)
{
    // Negating the whole quaternion leaves each ratio unchanged, so q and -q give the same angles.
    // Each result lies between -pi and pi.
    const float w = q.w != 0.0f ? q.w : 1e-6f;
    return float4(2.0f * std::atan(q.x / w), 2.0f * std::atan(q.y / w), 2.0f * std::atan(q.z / w), 0.0f);
}

// The rotation whose axis angles are `a`: each half angle's tangent with w = 1, normalized.
float4 FromAngles(const float4& a)
{
    const auto half = [](float angle)
    {
        // The clamp stops just short of pi/2, where the tangent would blow up and change sign. An
        // angle of pi/2 about y gives tan(pi/4) = 1, so (0, 1, 0, 1) normalizes to a quarter turn
        // about y.
        return std::tan(std::clamp(0.5f * angle, -1.5707954f, 1.5707954f));
    };
    return math::Normalize4(float4(half(a.x), half(a.y), half(a.z), 1.0f));
}

const Human* HumanOf(const AvatarConstant& avatar)
{
    // A human whose skeleton is missing or has no bones counts as no human, so callers may use the
    // skeleton pointer and bone 0 without testing again.
    const Human* human = avatar.m_Human.Get();
    return human != nullptr && human->m_Skeleton.Get() != nullptr && human->m_Skeleton->m_Count > 0 ? human : nullptr;
}

bool HasHumanSkeletonPoses(const AvatarWorkspace& workspace)
{
    return workspace.m_HumanSkeletonLocalPose != nullptr && workspace.m_HumanSkeletonGlobalPose != nullptr &&
           workspace.m_HumanSkeletonScratchPose != nullptr;
}

void ClearIKWeights(HumanPose& pose)
{
    // Only weights are reset; goal transforms and hint positions stay readable afterwards.
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0.0f;
        goal.m_WeightR = 0.0f;
        goal.m_HintWeightT = 0.0f;
    }
    pose.m_LookAtWeight = float4(0.0f, 0.0f, 0.0f, 0.0f);
}

// The share of a movement of `distance` that an allowed speed lets through in `dt`.
float AllowedFraction(float allowed, float distance, float dt)
{
    // Written as a negation so that a NaN step also lets nothing through.
    if (!(dt > 0.0f))
    {
        return 0.0f;
    }
    const float wanted = distance / dt;
    if (!std::isfinite(wanted))
    {
        // Dividing by an infinite wanted speed would give NaN when the allowed speed is infinite
        // too, so both cases are answered directly.
        return std::isfinite(allowed) ? 0.0f : 1.0f;
    }
    // Moving 0.1 in 0.02 wants a speed of 5; with 2 allowed the share is 0.4. Callers pass a
    // distance above 0, since 0 would divide 0 by 0.
    return std::min(allowed, wanted) / wanted;
}
} // namespace

void ComputeFeetPivot(const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory, AvatarWorkspace& workspace,
                      const AvatarConstant& avatar)
{
    const Human* human = HumanOf(avatar);
    if (human == nullptr || output.m_MotionOutput == nullptr || output.m_HumanPose == nullptr)
    {
        return;
    }
    MotionOutput& motion = *output.m_MotionOutput;
    const float dt = motion.m_DeltaTime;
    xform delta = MotionDeltaX(motion);
    const xform& left = motion.m_PrevLeftFootX;
    const xform& right = motion.m_PrevRightFootX;
    const float4 gl = output.m_HumanPose->m_GoalArray[0].m_X.t;
    const float4 gr = output.m_HumanPose->m_GoalArray[1].m_X.t;
    float sl = 0.0f;
    float sr = 0.0f;
    if (dt != 0.0f)
    {
        // The current foot goal is carried by the root motion and measured in the foot's previous
        // frame. A foot that the motion brings back exactly onto its previous position has speed
        // 0.
        sr = Length3(Relative(right, Apply(delta, gr))) / dt;
        sl = Length3(Relative(left, Apply(delta, gl))) / dt;
    }
    // On the first evaluation there is no pivot from an earlier frame to compare with.
    if (memory.m_FirstEval == 0)
    {
        // Last call's pivot weight is applied to the previous foot positions, so this must run
        // before the weight and pivot are overwritten below. The gap to the stored pivot is the
        // drift to cancel.
        const float4 planted = Add(left.t, Scale(Sub(right.t, left.t), memory.m_PivotWeight));
        const float4 error = Sub(memory.m_Pivot, planted);
        const float c = input.m_FeetPivotWeight * motion.m_PivotXZWeight;
        // The y part is left at 0, so the correction stays in the motion's own xz plane.
        const float4 correction = Mul(float4(c * error.x, 0.0f, c * error.z, 0.0f), delta.s);
        delta.t = Add(delta.t, math::QuatRotate(delta.q, correction));
        // Written back before the human scale is applied, because ApplyRootMotionToAvatarX
        // multiplies by that scale itself.
        SetMotionVelocity(motion, delta.t);
    }
    // The pivot moves towards the slower, planted foot.
    float p = 0.5f;
    // Feet too fast to measure (a step too short for their distance) leave the pivot in the middle.
    if (sl + sr > 0.0f && std::isfinite(sl + sr))
    {
        // With speeds 3 (left) and 1 (right) the ratio is 0.75: full weight gives p = 0.75, nearer
        // the right foot, and half weight gives 0.625.
        p = 0.5f + (std::clamp(sl / (sl + sr), 0.0f, 1.0f) - 0.5f) * motion.m_PivotXZWeight;
    }
    memory.m_PivotWeight = p;
    memory.m_Pivot = Add(gl, Scale(Sub(gr, gl), p));

    delta.t = Scale(delta.t, human->m_Scale);
    const xform& avatarX = memory.m_AvatarX;
    // Only a prediction of where the body ends up; m_AvatarX itself is not advanced here.
    workspace.m_BodyX.t = Apply(avatarX, delta.t);
    workspace.m_BodyX.q = math::Normalize4(math::QuatMul(avatarX.q, delta.q));
    workspace.m_BodyX.s =
        float4(avatarX.s.x * delta.s.x, avatarX.s.y * delta.s.y, avatarX.s.z * delta.s.z, avatarX.s.w * delta.s.w);
}

void ApplyRootMotionToAvatarX(const AvatarConstant& avatar, const AvatarOutput& output, AvatarMemory& memory)
{
    if (output.m_MotionOutput == nullptr)
    {
        return;
    }
    xform delta = MotionDeltaX(*output.m_MotionOutput);
    if (const Human* human = HumanOf(avatar))
    {
        delta.t = Scale(delta.t, human->m_Scale);
    }
    xform& avatarX = memory.m_AvatarX;
    // Translation comes first, because Apply needs the rotation and scale from before this step.
    avatarX.t = Apply(avatarX, delta.t);
    avatarX.q = math::Normalize4(math::QuatMul(avatarX.q, delta.q));
    avatarX.s =
        float4(avatarX.s.x * delta.s.x, avatarX.s.y * delta.s.y, avatarX.s.z * delta.s.z, avatarX.s.w * delta.s.w);
}

void EvaluateHumanPrePass(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                          AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller)
{
    const Human* human = HumanOf(avatar);
    if (human == nullptr || controller == nullptr || output.m_HumanPose == nullptr ||
        output.m_BaseHumanPose == nullptr || !HasHumanSkeletonPoses(workspace))
    {
        return;
    }
    HumanPose kept;
    const HumanPose* second = nullptr;
    if (input.m_AllLayersMoveBody != 0)
    {
        // The blended pose replaces the base pose, so body and limbs come from one source and no
        // second pose is passed.
        HumanPoseCopy(*output.m_BaseHumanPose, *output.m_HumanPose);
    }
    else if (controller->m_LayerArray.size >= 2)
    {
        // A separate copy is needed because output.m_HumanPose is also handed to the retargeting
        // as another argument.
        HumanPoseCopy(kept, *output.m_HumanPose);
        second = &kept;
    }
    HumanPoseToSkeletonPose(*human, *output.m_BaseHumanPose, second, memory.m_AvatarX, *output.m_HumanPose,
                            *workspace.m_HumanSkeletonLocalPose, *workspace.m_HumanSkeletonGlobalPose);
    // Must precede the foot goals, which raise their own weights to 1.
    ClearIKWeights(*output.m_HumanPose);
    if (workspace.m_IKOnFeet != 0)
    {
        ComputeFootGoal(Foot::kLeft, avatar, input, memory, workspace, output);
        ComputeFootGoal(Foot::kRight, avatar, input, memory, workspace, output);
    }
}

void ComputeFootGoal(Foot foot, const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory,
                     AvatarWorkspace& workspace, AvatarOutput& output)
{
    const Human* human = HumanOf(avatar);
    if (human == nullptr || output.m_HumanPose == nullptr)
    {
        return;
    }
    const bool left = foot == Foot::kLeft;
    HumanGoal& goal = output.m_HumanPose->m_GoalArray[left ? 0 : 1];
    // A reference into memory, so the held transform assigned below persists to the next frame.
    xform& previous = left ? memory.m_LeftFootX : memory.m_RightFootX;
    const float speed = left ? workspace.m_LeftFootSpeed : workspace.m_RightFootSpeed;
    const float angularSpeed = left ? workspace.m_LeftFootAngularSpeed : workspace.m_RightFootAngularSpeed;
    const xform& avatarX = memory.m_AvatarX;
    goal.m_WeightT = 1.0f;
    goal.m_WeightR = 1.0f;

    if (input.m_StabilizeFeet != 0 && memory.m_FirstEval == 0)
    {
        // A frame without time lets no foot move.
        const float dt = input.m_DeltaTime;
        // Once m_AvatarX has been advanced by the same motion, it matches m_BodyX and the body's
        // share of both speed limits falls to about 0, leaving the foot's own speed.
        const float4 body = Angles(math::QuatMul(math::QuatConj(avatarX.q), workspace.m_BodyX.q));
        const xform& g = goal.m_X;
        // The step still wanted by the goal, seen from the foot's previous orientation.
        float4 p = math::QuatRotate(math::QuatConj(previous.q), Sub(g.t, previous.t));
        const float d = Length3(p);
        float4 a = Angles(math::QuatMul(math::QuatConj(previous.q), g.q));
        const float angle = Length3(a);
        if (d > 0.0f)
        {
            const float4 bodyMove = math::QuatRotate(math::QuatConj(avatarX.q), Sub(workspace.m_BodyX.t, avatarX.t));
            float v = dt > 0.0f ? Length3(bodyMove) / dt + speed : 0.0f;
            // Below 0.1 the foot is held still, and above 1 the limit doubles so that fast feet
            // catch up: 0.08 becomes 0, 0.5 stays, 1.5 becomes 3. With a limit of 0.5, a goal 0.05
            // away and dt 0.02, the wanted speed is 2.5 and the foot covers a fifth of the way.
            v = v > 0.1f ? v : 0.0f;
            v = v > 1.0f ? 2.0f * v : v;
            p = Scale(p, AllowedFraction(v, d, dt));
        }
        if (angle > 0.0f)
        {
            float u = dt > 0.0f ? Length3(body) / dt + angularSpeed : 0.0f;
            // The same scheme in radians per second: held up to 10 degrees, doubled beyond 100.
            u = u > 0.17453292f ? u : 0.0f;
            u = u > 1.7453293f ? 2.0f * u : u;
            a = Scale(a, AllowedFraction(u, angle, dt));
        }
        xform held = previous;
        held.t = Add(previous.t, math::QuatRotate(previous.q, Mul(p, previous.s)));
        held.q = math::Normalize4(math::QuatMul(previous.q, FromAngles(a)));
        previous = held;
        goal.m_X = held;
    }

    // Left and right feet shift in opposite directions along the goal's own z axis.
    const float spacing = (left ? -1.0f : 1.0f) * human->m_Scale * human->m_FeetSpacing;
    float4 offset = math::QuatRotate(goal.m_X.q, float4(0.0f, 0.0f, spacing, 0.0f));
    // Spacing must not raise or lower a tilted foot, so only the horizontal part is kept.
    offset.y = 0.0f;
    goal.m_X.t = Add(goal.m_X.t, Mul(avatarX.s, offset));
}

void EvaluateHumanIKPass(const AvatarConstant& avatar, AvatarOutput& output, AvatarMemory& memory,
                         AvatarWorkspace& workspace, const ControllerConstant* controller, bool firstIKPass)
{
    const Human* human = HumanOf(avatar);
    if (human == nullptr || controller == nullptr || output.m_HumanPose == nullptr || !HasHumanSkeletonPoses(workspace))
    {
        return;
    }
    HumanPose& pose = *output.m_HumanPose;
    SkeletonPose& local = *workspace.m_HumanSkeletonLocalPose;
    SkeletonPose& global = *workspace.m_HumanSkeletonGlobalPose;
    // The root has to be in place before global transforms are derived from the local pose.
    local.m_X[0] = pose.m_RootX;
    bool needed = pose.m_LookAtWeight.x > 0.0f || pose.m_LookAtWeight.y > 0.0f || pose.m_LookAtWeight.z > 0.0f ||
                  pose.m_LookAtWeight.w > 0.0f;
    for (const HumanGoal& goal : pose.m_GoalArray)
    {
        needed = needed || goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f || goal.m_HintWeightT > 0.0f;
    }
    if (needed)
    {
        // The solver expects global transforms that match the local ones on entry.
        PoseLocalToGlobal(*human->m_Skeleton, local, global);
        SolveHumanIK(*human, pose, local, global, *workspace.m_HumanSkeletonScratchPose);
    }
    // These are the goals as they stand now, with the spacing offset and whether or not the solver
    // ran; stabilization measures the next frame's foot movement from them.
    memory.m_LeftFootX = pose.m_GoalArray[0].m_X;
    memory.m_RightFootX = pose.m_GoalArray[1].m_X;
    if (firstIKPass)
    {
        // Rebuilt even if nothing was solved, because the global pose may not have been computed
        // yet in this call. The middle joints read from it become the hint positions.
        PoseLocalToGlobal(*human->m_Skeleton, local, global);
        for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
        {
            pose.m_GoalArray[g].m_HintT = HumanGoalMiddleBonePosition(*human, global, g);
        }
    }
    // A later pass acts only on weights set after this point.
    ClearIKWeights(pose);
}

void WriteHumanSkeletonPose(const AvatarConstant& avatar, AvatarOutput& output, AvatarMemory& memory,
                            AvatarWorkspace& workspace)
{
    const Human* human = HumanOf(avatar);
    const Skeleton* avatarSkeleton = avatar.m_AvatarSkeleton.Get();
    const SkeletonPose* defaults =
        avatar.m_DefaultPose.Get() != nullptr ? avatar.m_DefaultPose.Get() : avatar.m_AvatarSkeletonPose.Get();
    const Skeleton* humanSkeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
    // The index array needs an entry for each human bone, since the copy loop reads it by bone
    // number.
    if (human == nullptr || avatarSkeleton == nullptr || defaults == nullptr || output.m_SkeletonPose == nullptr ||
        !HasHumanSkeletonPoses(workspace) || avatar.m_HumanSkeletonIndexArray.size < humanSkeleton->m_Count)
    {
        return;
    }
    const uint32_t avatarNodes = std::min(avatarSkeleton->m_Count, output.m_SkeletonPose->m_Count);
    const int32_t* index = avatar.m_HumanSkeletonIndexArray.begin();
    const int32_t r = index[0];
    // The root must map to an existing avatar node, and the defaults must cover the nodes that can
    // be written.
    if (r < 0 || uint32_t(r) >= avatarNodes || defaults->m_Count < avatarNodes)
    {
        return;
    }
    SkeletonPose& humanPose = *workspace.m_HumanSkeletonGlobalPose;
    SkeletonPose& avatarPose = *output.m_SkeletonPose;
    // The global buffer is reused as a working copy of the local pose, so its global transforms
    // are gone from here on. CopySkeletonPose takes the source first, while HumanPoseCopy takes
    // the destination first.
    CopySkeletonPose(*workspace.m_HumanSkeletonLocalPose, humanPose);
    DistributeLimbTwists(*human, humanPose, *workspace.m_HumanSkeletonScratchPose);
    // Avatar nodes with no human bone mapped to them keep these default transforms.
    CopySkeletonPose(*defaults, avatarPose);
    avatarPose.m_X[0] = memory.m_AvatarX;

    // The human root goes under the avatar node that stands for it, its first child keeping its place.
    ChainLocalToGlobal(*avatarSkeleton, avatarPose, avatarPose, r, 0);
    const bool hasChild = humanSkeleton->m_Count > 1;
    if (hasChild)
    {
        ChainLocalToGlobal(*humanSkeleton, humanPose, humanPose, 1, 1);
    }
    // The root is switched while both it and the child are global, so converting the child back
    // afterwards absorbs the difference between the two roots.
    humanPose.m_X[0] = avatarPose.m_X[r];
    ChainGlobalToLocal(*avatarSkeleton, avatarPose, avatarPose, r, 0);
    if (hasChild)
    {
        ChainGlobalToLocal(*humanSkeleton, humanPose, humanPose, 1, 1);
    }
    // Now the avatar chain is local again, so the root takes the node's local value; the loop
    // below then writes that same value back to node r.
    humanPose.m_X[0] = avatarPose.m_X[r];

    for (uint32_t i = 0; i < humanSkeleton->m_Count && i < humanPose.m_Count; ++i)
    {
        // A negative index marks a human bone without an avatar node, and it is skipped.
        if (index[i] >= 0 && uint32_t(index[i]) < avatarNodes)
        {
            avatarPose.m_X[index[i]] = humanPose.m_X[i];
        }
    }
}
} // namespace kinovo
