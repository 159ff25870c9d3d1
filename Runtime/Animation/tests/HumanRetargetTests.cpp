// A human pose turned into the rig's skeleton pose: goals, scale, the foot shift, the second pose,
// and the distribution of limb twists.
#include "Runtime/Animation/kinovo/HumanBody.h"
#include "Runtime/Animation/kinovo/HumanRetarget.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/kinovo/MuscleSpace.h"
#include "Runtime/Animation/tests/HumanRig.h"
#include "Runtime/Animation/tests/KinovoTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using namespace kinovo;
using kinovo::fixtures::ExpectNear;
using kinovo::fixtures::ExpectSameRotation;
using kinovo::fixtures::HumanRig;
using kinovo::fixtures::HumanRigOptions;

// Muscles within ±0.6, a placed root and goals turned about y.
HumanPose SomePose(uint32_t seed)
{
    // The rotations have y up to 0.6 against w = 1, so they turn by less than 2 * atan(0.6), about
    // 62 degrees, either way.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> muscle(-0.6f, 0.6f);
    HumanPose pose;
    for (float& value : pose.m_DoFArray)
    {
        value = muscle(random);
    }
    for (HandPose* hand : {&pose.m_LeftHandPose, &pose.m_RightHandPose})
    {
        for (float& value : hand->m_DoFArray)
        {
            value = muscle(random);
        }
    }
    pose.m_RootX.t = {0.25f, 0.9f, -0.5f, 0};
    pose.m_RootX.q = math::reference::Normalize4({0, muscle(random), 0, 1});
    for (uint32_t i = 0; i < HumanPose::kGoalCount; ++i)
    {
        // The x lane is 0, 0.1, 0.2 and 0.3 for the four goals, so taking the wrong goal shows up
        // in the tests.
        pose.m_GoalArray[i].m_X.t = {0.1f * float(i), 0.2f, muscle(random), 0};
        pose.m_GoalArray[i].m_X.q = math::reference::Normalize4({0, muscle(random), 0, 1});
    }
    return pose;
}

// Holds the three outputs of one retarget call. The two skeleton poses belong to the rig, so a
// Retargeted must not be used after its rig is gone. Each one makes its own pair of poses, which
// lets a test keep the results of two runs on the same rig side by side.
struct Retargeted
{
    explicit Retargeted(HumanRig& rig)
        : local(rig.MakePose())
        , global(rig.MakePose())
    {
    }

    HumanPose work;
    SkeletonPose& local;
    SkeletonPose& global;
};

// Turns the skeleton's local rotations back into muscle values and compares them with the pose
// that was applied. A lane without a muscle must read 0, and a bone the rig lacks is skipped. Bone
// 0 is left out.
void ExpectBoneMuscles(HumanRig& rig, const SkeletonPose& local, const HumanPose& pose, float tolerance)
{
    for (uint32_t bone = 1; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = rig.BoneNode(bone);
        if (node < 0)
        {
            continue;
        }
        const float4 read = GetBoneDoF(rig.GetSkeleton(), local, node);
        for (uint32_t axis = 0; axis < 3; ++axis)
        {
            const int32_t muscle = GetBoneMuscle(bone, axis);
            // Indexes the lanes from the address of x, which relies on x, y and z lying next to
            // each other in float4.
            EXPECT_NEAR((&read.x)[axis], muscle >= 0 ? pose.m_DoFArray[muscle] : 0.0f, tolerance)
                << GetHumanBoneName(bone) << " lane " << axis;
        }
    }
}
} // namespace

TEST(HumanRetarget, ThePoseBecomesTheSkeletonsLocalPose)
{
    HumanRig rig;
    const Human& human = rig.GetHuman();
    const HumanPose source = SomePose(1);
    xform avatar;
    avatar.t = {1, 0, 2, 0};
    Retargeted out(rig);
    // The null pointer means that the source supplies the goals and muscles as well as the root.
    HumanPoseToSkeletonPose(human, source, nullptr, avatar, out.work, out.local, out.global);

    ExpectBoneMuscles(rig, out.local, source, 5e-4f);
    // Node 0 is the placed root; the goals come from the source, placed the same way.
    ExpectNear(out.local.m_X[0], math::reference::Compose(avatar, source.m_RootX), 1e-6f);
    ExpectNear(out.work.m_GoalArray[kLeftHandGoal].m_X,
               math::reference::Compose(avatar, source.m_GoalArray[kLeftHandGoal].m_X), 1e-6f);
    // The hips are placed against the body centre of the posed skeleton.
    const xform body = HumanComputeBodyX(human, out.global);
    const xform& hips = out.global.m_X[rig.BoneNode(kHips)];
    // The hips' local transform is relative to the body centre. Node 0 carries the placed root and
    // is the hips' parent, so it is the body centre, not the hips, that lands on the root.
    ExpectNear(math::reference::Compose(body, out.local.m_X[rig.BoneNode(kHips)]), hips, 1e-5f);
    // The foot goal is shifted back along its own x by the foot's length.
    const int32_t foot = rig.BoneNode(kLeftFoot);
    // HumanRig sets this length to the distance from the foot to its first child, the toes:
    // sqrt(0.05² + 0.12²) = 0.13.
    const float length = rig.GetSkeleton().m_AxesArray[rig.GetSkeleton().m_Node[foot].m_AxesId].m_Length;
    const xform placed = math::reference::Compose(avatar, source.m_GoalArray[kLeftFootGoal].m_X);
    // The offset is turned by the placed goal's rotation, since the shift follows the goal's own x
    // axis after the avatar's placement.
    const float4 back = math::reference::QuatRotate(placed.q, {-length, 0, 0, 0});
    ExpectNear(out.work.m_GoalArray[kLeftFootGoal].m_X.t,
               float4(placed.t.x + back.x, placed.t.y + back.y, placed.t.z + back.z, 0), 1e-6f);
    // Makes sure the shift is far larger than the tolerance, so the check before it can't pass
    // with the goal left unshifted.
    EXPECT_GT(length, 0.1f);

    // A foot without axes has no length to shift by: its goal stays where it was placed.
    rig.GetSkeleton().m_Node[foot].m_AxesId = -1;
    // The human refers to the skeleton just edited, so this second run sees the missing axes. It
    // writes into the same outputs, replacing the first run's goals.
    HumanPoseToSkeletonPose(human, source, nullptr, avatar, out.work, out.local, out.global);
    ExpectNear(out.work.m_GoalArray[kLeftFootGoal].m_X, placed, 1e-6f);
}

TEST(HumanRetarget, ASecondPoseSuppliesGoalsAndMusclesButNotTheRoot)
{
    HumanRig rig;
    const HumanPose first = SomePose(2);
    const HumanPose second = SomePose(3);
    Retargeted out(rig);
    // The avatar is the identity, so the root and the hand goal can be compared directly with the
    // input poses.
    HumanPoseToSkeletonPose(rig.GetHuman(), first, &second, xform(), out.work, out.local, out.global);
    ExpectBoneMuscles(rig, out.local, second, 5e-4f);
    ExpectNear(out.local.m_X[0], first.m_RootX, 1e-6f);
    ExpectNear(out.work.m_GoalArray[kRightHandGoal].m_X, second.m_GoalArray[kRightHandGoal].m_X, 1e-6f);

    // The hips stand where the first pose's muscles put them.
    Retargeted alone(rig);
    HumanPoseToSkeletonPose(rig.GetHuman(), first, nullptr, xform(), alone.work, alone.local, alone.global);
    const int32_t hips = rig.BoneNode(kHips);
    // Equal bit for bit: the second pose's muscles must have no influence on where the hips are
    // placed.
    EXPECT_EQ(out.local.m_X[hips], alone.local.m_X[hips]);
}

TEST(HumanRetarget, ScaleMovesRootAndGoalsButNotBones)
{
    HumanRig rig;
    const HumanPose source = SomePose(4);
    Retargeted one(rig);
    HumanPoseToSkeletonPose(rig.GetHuman(), source, nullptr, xform(), one.work, one.local, one.global);
    // Changes the shared human only after the first run. That run's results are in their own poses
    // and stay as they were.
    rig.GetHuman().m_Scale = 2.0f;
    Retargeted two(rig);
    HumanPoseToSkeletonPose(rig.GetHuman(), source, nullptr, xform(), two.work, two.local, two.global);

    ExpectNear(two.local.m_X[0].t, float4(2 * source.m_RootX.t.x, 2 * source.m_RootX.t.y, 2 * source.m_RootX.t.z, 0),
               1e-6f);
    // A hand goal is used because a foot goal would also carry the shift by the foot's length, and
    // so would not simply double.
    const float4 hand = source.m_GoalArray[kLeftHandGoal].m_X.t;
    ExpectNear(two.work.m_GoalArray[kLeftHandGoal].m_X.t, float4(2 * hand.x, 2 * hand.y, 2 * hand.z, 0), 1e-6f);
    for (uint32_t node = 1; node < one.local.m_Count; ++node)
    {
        // The hips are placed against the body centre and are left out here. For the other bones
        // the scale must not reach the rotation at all, hence the exact comparison.
        if (int32_t(node) != rig.BoneNode(kHips))
        {
            EXPECT_EQ(two.local.m_X[node].q, one.local.m_X[node].q) << node;
        }
    }
}

// The factor is the share of the twist that the upper bone keeps; the lower bone takes the rest,
// so its orientation seen from the upper bone's parent doesn't change.
TEST(HumanRetarget, TwistsMoveDownTheLimbWithoutTurningTheChild)
{
    struct Case
    {
        const char* what;
        float factor;
    };

    for (const Case& c : {Case{"factor 1 keeps the twist", 1.0f}, Case{"factor 0 hands it all down", 0.0f},
                          Case{"factor 0.5 halves it", 0.5f}})
    {
        SCOPED_TRACE(c.what);
        HumanRig rig;
        const Skeleton& skeleton = rig.GetSkeleton();
        SkeletonPose& local = rig.MakePose();
        SkeletonPose& work = rig.MakePose();
        // Starts from the default pose, so the nodes that no muscle moves hold defined transforms
        // too.
        CopySkeletonPose(rig.GetDefaultPose(), local);
        HumanPose pose = SomePose(5);
        pose.m_DoFArray[38] = 0.8f; // Left Arm Twist In-Out
        HumanApplyMuscles(rig.GetHuman(), pose, local);

        const int32_t upper = rig.BoneNode(kLeftUpperArm);
        const int32_t lower = rig.BoneNode(kLeftLowerArm);
        // Reads the pose through a reference, so calling it again after the twist has moved gives
        // the new product of the two rotations.
        const auto childAgainstParent = [&]
        {
            return math::reference::QuatMul(local.m_X[upper].q, local.m_X[lower].q);
        };
        const float4 before = childAgainstParent();
        const float4 upperBefore = GetBoneDoF(skeleton, local, upper);
        DistributeBoneTwist(rig.GetHuman(), local, work, kLeftUpperArm, kLeftLowerArm, c.factor);
        const float4 upperAfter = GetBoneDoF(skeleton, local, upper);
        // The x lane is the roll about the bone. With a factor of 0.5, a reading of 0.8 becomes
        // 0.4.
        EXPECT_NEAR(upperAfter.x, c.factor * upperBefore.x, 1e-3f);
        EXPECT_NEAR(upperAfter.y, upperBefore.y, 1e-3f) << "only the roll changes";
        EXPECT_NEAR(upperAfter.z, upperBefore.z, 1e-3f);
        ExpectSameRotation(childAgainstParent(), before, 1e-4f);
    }
}

// The rig lacks only the left lower leg, so one call shows both sides: the left upper leg has no
// partner to hand its twist to, while the right leg is treated as usual.
TEST(HumanRetarget, LimbTwistsSkipPairsWithAMissingBone)
{
    HumanRig rig(HumanRigOptions{.leftLowerLeg = false});
    const Skeleton& skeleton = rig.GetSkeleton();
    SkeletonPose& local = rig.MakePose();
    SkeletonPose& work = rig.MakePose();
    CopySkeletonPose(rig.GetDefaultPose(), local);
    HumanPose pose = SomePose(6);
    pose.m_DoFArray[20] = 0.7f; // Left Upper Leg Twist In-Out
    pose.m_DoFArray[28] = 0.7f; // Right Upper Leg Twist In-Out
    HumanApplyMuscles(rig.GetHuman(), pose, local);
    // Both readings are taken before the call, because it changes the local pose in place.
    const float4 leftBefore = GetBoneDoF(skeleton, local, rig.BoneNode(kLeftUpperLeg));
    const float4 rightBefore = GetBoneDoF(skeleton, local, rig.BoneNode(kRightUpperLeg));
    DistributeLimbTwists(rig.GetHuman(), local, work);
    ExpectNear(GetBoneDoF(skeleton, local, rig.BoneNode(kLeftUpperLeg)), leftBefore, 1e-6f);
    // The right leg's pairs ran: its upper leg keeps half its twist.
    EXPECT_NEAR(GetBoneDoF(skeleton, local, rig.BoneNode(kRightUpperLeg)).x, 0.5f * rightBefore.x, 1e-3f);
}
