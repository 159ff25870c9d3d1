// The human body frame on the test rig and its variants, the folding of missing bones' muscles and
// the application of a pose's muscles to the bones.
#include "Runtime/Animation/kinovo/HumanBody.h"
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
using kinovo::fixtures::HumanRig;
using kinovo::fixtures::HumanRigOptions;

// The rig's default global pose.
SkeletonPose& RestGlobal(HumanRig& rig)
{
    // The pose is handed out by the rig, not made on this stack, so the reference can be returned;
    // callers use it while their rig is alive.
    SkeletonPose& global = rig.MakePose();
    PoseLocalToGlobal(rig.GetSkeleton(), rig.GetDefaultPose(), global);
    return global;
}

float4 At(HumanRig& rig, const SkeletonPose& global, uint32_t bone)
{
    // The bone must be present: BoneNode is negative for an absent one and would index in front of
    // the array.
    return global.m_X[rig.BoneNode(bone)].t;
}

float4 Sum(std::initializer_list<float4> points, float factor)
{
    // The sum relies on a float4 starting at zero.
    float4 s;
    for (const float4& p : points)
    {
        s = {s.x + p.x, s.y + p.y, s.z + p.z, s.w + p.w};
    }
    // The factor is the weight of each point, not of the whole: 0.25 over four points is their
    // mean, while 0.45 over two points leaves a weight of 0.1 for something else.
    return {s.x * factor, s.y * factor, s.z * factor, s.w * factor};
}

// A pose whose body muscles are 0.01 (k + 1) alternating in sign, and finger muscles likewise.
HumanPose NumberedPose()
{
    HumanPose pose;
    for (uint32_t k = 0; k < HumanPose::kDoFCount; ++k)
    {
        // Gives 0.01, -0.02, 0.03 and so on. No two muscles share a value, so a muscle read from
        // the wrong index cannot pass.
        pose.m_DoFArray[k] = (k % 2 == 0 ? 1.0f : -1.0f) * 0.01f * float(k + 1);
    }
    for (uint32_t k = 0; k < HandPose::kDoFCount; ++k)
    {
        // The hands get opposite values, -0.18 on the left and 0.18 on the right for the first
        // muscle, so mixing them up is noticed.
        pose.m_LeftHandPose.m_DoFArray[k] = 0.02f * float(k + 1) - 0.2f;
        pose.m_RightHandPose.m_DoFArray[k] = 0.2f - 0.02f * float(k + 1);
    }
    return pose;
}
} // namespace

TEST(HumanBody, TheTPoseFacesForwardAgainstTheRootRotation)
{
    HumanRig rig;
    const SkeletonPose& global = RestGlobal(rig);
    ExpectNear(HumanComputeBodyOrientation(rig.GetHuman(), global), float4(0, 0, 0, 1), 1e-6f);

    // The sine and cosine of 45 degrees, the half angle of a quarter turn.
    const float h = std::sqrt(0.5f);
    // Just the human's root rotation changes; the pose is the same. The result is the opposite
    // turn, with -h in y.
    rig.GetHuman().m_RootX.q = {0, h, 0, h};
    ExpectNear(HumanComputeBodyOrientation(rig.GetHuman(), global), float4(0, -h, 0, h), 1e-6f);
    // Put back to the identity so that the next result comes from the turned body alone.
    rig.GetHuman().m_RootX.q = {0, 0, 0, 1};

    // The body turned a quarter about y turns its orientation with it.
    SkeletonPose& turned = rig.MakePose();
    // Copied first, because the rig's default pose must stay as it is.
    CopySkeletonPose(rig.GetDefaultPose(), turned);
    // Turning node 0 turns the bones below it once the pose is made global.
    turned.m_X[0].q = {0, h, 0, h};
    SkeletonPose& turnedGlobal = rig.MakePose();
    PoseLocalToGlobal(rig.GetSkeleton(), turned, turnedGlobal);
    ExpectNear(HumanComputeBodyOrientation(rig.GetHuman(), turnedGlobal), float4(0, h, 0, h), 1e-5f);
    const xform body = HumanComputeBodyX(rig.GetHuman(), turnedGlobal);
    EXPECT_EQ(body.s, float4(1, 1, 1, 1));
}

TEST(HumanBody, PartCentresFollowTheBonesThereAre)
{
    HumanRig full;
    const SkeletonPose& global = RestGlobal(full);
    const Human& human = full.GetHuman();
    // The chest's point is the plain mean of four bones: chest, neck and both shoulders.
    ExpectNear(HumanBodyPartCentre(human, global, kChest),
               Sum({At(full, global, kChest), At(full, global, kNeck), At(full, global, kLeftShoulder),
                    At(full, global, kRightShoulder)},
                   0.25f),
               1e-6f);
    // The position of the hips bone itself does not enter; the upper legs and the spine count a
    // third each.
    ExpectNear(
        HumanBodyPartCentre(human, global, kHips),
        Sum({At(full, global, kLeftUpperLeg), At(full, global, kRightUpperLeg), At(full, global, kSpine)}, 0.33333334f),
        1e-6f);
    // A limb part lies halfway between its bone and the next one.
    ExpectNear(HumanBodyPartCentre(human, global, kLeftUpperArm),
               Sum({At(full, global, kLeftUpperArm), At(full, global, kLeftLowerArm)}, 0.5f), 1e-6f);
    // The head has no further bone to average with, so its own position is used.
    ExpectNear(HumanBodyPartCentre(human, global, kHead), At(full, global, kHead), 1e-6f);

    HumanRig noChest(HumanRigOptions{.chest = false});
    const SkeletonPose& g = RestGlobal(noChest);
    const float4 spine = At(noChest, g, kSpine);
    // Each upper arm weighs 0.45 and the spine 0.1, which adds up to 1.
    const float4 arms = Sum({At(noChest, g, kLeftUpperArm), At(noChest, g, kRightUpperArm)}, 0.45f);
    ExpectNear(HumanBodyPartCentre(noChest.GetHuman(), g, kSpine),
               float4(spine.x * 0.1f + arms.x, spine.y * 0.1f + arms.y, spine.z * 0.1f + arms.z, 0), 1e-6f);

    // Without neck or a shoulder the chest's point is the third of chest and upper arms.
    HumanRig noShoulder(HumanRigOptions{.leftShoulder = false});
    const SkeletonPose& gs = RestGlobal(noShoulder);
    ExpectNear(HumanBodyPartCentre(noShoulder.GetHuman(), gs, kChest),
               Sum({At(noShoulder, gs, kChest), At(noShoulder, gs, kLeftUpperArm), At(noShoulder, gs, kRightUpperArm)},
                   0.33333334f),
               1e-6f);

    // A missing lower leg leaves the upper leg's own position.
    HumanRig noKnee(HumanRigOptions{.leftLowerLeg = false});
    // With no far end to average with, halving the sum would pull the point towards the origin, so
    // the bone's own position is expected.
    const SkeletonPose& gk = RestGlobal(noKnee);
    ExpectNear(HumanBodyPartCentre(noKnee.GetHuman(), gk, kLeftUpperLeg), At(noKnee, gk, kLeftUpperLeg), 1e-6f);
}

TEST(HumanBody, TheCentreIsTheMassWeightedMeanOfThePresentBones)
{
    struct Case
    {
        const char* what;
        HumanRigOptions options;
    };

    const Case cases[] = {
        {"every bone", {}},
        {"no chest", {.chest = false}},
        {"no neck", {.neck = false}},
        {"no eyes", {.eyes = false}},
        {"no left shoulder", {.leftShoulder = false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HumanRig rig(c.options);
        const Human& human = rig.GetHuman();
        const SkeletonPose& global = RestGlobal(rig);
        float total = 0;
        float4 sum;
        for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        {
            // An absent bone is left out of both sums, so its mass must not count in the total
            // either.
            if (rig.BoneNode(bone) < 0)
            {
                continue;
            }
            const float m = human.m_HumanBoneMass[bone];
            // The part centres are covered by the test before this one, so here they serve as
            // given points and just the weighting is checked.
            const float4 p = HumanBodyPartCentre(human, global, bone);
            total += m;
            sum = {sum.x + m * p.x, sum.y + m * p.y, sum.z + m * p.z, 0};
        }
        // Dividing by the mass actually present keeps the result a mean: masses 1 and 3 at x = 0
        // and x = 4 give 12 / 4 = 3.
        ExpectNear(HumanComputeBodyX(human, global).t, float4(sum.x / total, sum.y / total, sum.z / total, 0), 1e-6f);

        // Every bone at one point: the centre is that point, and there is no frame to turn by.
        SkeletonPose& one = rig.MakePose();
        for (uint32_t i = 0; i < one.m_Count; ++i)
        {
            // The positions are written straight into the global pose. Each part centre is a mean
            // of its points, so with all points equal it must come out as that same point.
            one.m_X[i].t = {0.5f, 1.5f, -2, 0};
        }
        const xform body = HumanComputeBodyX(human, one);
        ExpectNear(body.t, float4(0.5f, 1.5f, -2, 0), 1e-6f);
        // The directions between the bones have no length here, so the identity must be chosen
        // outright; normalising them would not give a usable rotation.
        EXPECT_EQ(body.q, float4(0, 0, 0, 1));
    }

    // No bone at all: the origin and the identity, nothing read.
    Human nobody;
    SkeletonPose empty;
    // The total mass is zero, and dividing by it would give NaN, which the exact comparisons below
    // would reject.
    const xform body = HumanComputeBodyX(nobody, empty);
    EXPECT_EQ(body.t, float4(0, 0, 0, 0));
    EXPECT_EQ(body.q, float4(0, 0, 0, 1));
}

TEST(HumanBody, MissingBonesFoldTheirMusclesIntoNeighbours)
{
    const HumanPose pose = NumberedPose();

    struct Case
    {
        const char* what;
        HumanRigOptions options;
        std::vector<std::pair<uint32_t, float>> changed; // muscle, value after
    };

    // Points at the unfolded pose, which is not changed below, so it serves both the table and the
    // expected values.
    const float* m = pose.m_DoFArray.data();
    // Muscles that move are listed twice, the receiver with its new value and the source with 0.
    // Without a shoulder, muscle 36 becomes 0.37 + 0.15 * 0.35 = 0.4225; without a neck, muscle 9
    // becomes -0.10 + 0.07 = -0.03.
    const Case cases[] = {
        {"every bone", {}, {}},
        {"no left shoulder",
         {.leftShoulder = false},
         {{36, m[36] + 0.15f * m[34]}, {37, m[37] + 0.28125f * m[35]}, {34, 0}, {35, 0}}},
        {"no neck",
         {.neck = false},
         {{9, m[9] + m[6]}, {10, m[10] + m[7]}, {11, m[11] + m[8]}, {6, 0}, {7, 0}, {8, 0}}},
        {"no chest", {.chest = false}, {{0, m[0] + m[3]}, {1, m[1] + m[4]}, {2, m[2] + m[5]}, {3, 0}, {4, 0}, {5, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HumanRig rig(c.options);
        // Folding works in place, so each case starts from its own copy.
        HumanPose folded = pose;
        HumanFoldMissingBoneMuscles(rig.GetHuman(), folded);
        for (uint32_t k = 0; k < HumanPose::kDoFCount; ++k)
        {
            // A muscle not listed in the table must keep its value, so this also catches a fold
            // that reaches too far.
            float expected = m[k];
            for (const auto& [muscle, value] : c.changed)
            {
                expected = muscle == k ? value : expected;
            }
            EXPECT_EQ(folded.m_DoFArray[k], expected) << k;
        }
    }
}

TEST(HumanBody, AppliedMusclesReadBackFromEveryPresentBone)
{
    for (const HumanRigOptions& options : {HumanRigOptions{}, HumanRigOptions{.chest = false, .eyes = false}})
    {
        HumanRig rig(options);
        const Human& human = rig.GetHuman();
        const Skeleton& skeleton = rig.GetSkeleton();
        SkeletonPose& local = rig.MakePose();
        // The default pose is copied in first, since applying the muscles leaves some transforms,
        // such as the hips, as they were.
        CopySkeletonPose(rig.GetDefaultPose(), local);
        const HumanPose pose = NumberedPose();
        HumanApplyMuscles(human, pose, local);
        // Bone 0 is left out of this read-back; the hips are compared with the default pose on
        // their own further down.
        for (uint32_t bone = 1; bone < kHumanBoneCount; ++bone)
        {
            const int32_t node = rig.BoneNode(bone);
            if (node < 0)
            {
                continue;
            }
            SCOPED_TRACE(GetHumanBoneName(bone));
            const float4 read = GetBoneDoF(skeleton, local, node);
            // Reads the first three components as an array, so that the axis number can pick one.
            const float* lanes = &read.x;
            for (uint32_t axis = 0; axis < 3; ++axis)
            {
                const int32_t muscle = GetBoneMuscle(bone, axis);
                // An axis without a muscle must read back as zero. The tolerance allows for the
                // way through a rotation and back, and is still twenty times smaller than the
                // smallest body muscle, 0.01.
                EXPECT_NEAR(lanes[axis], muscle >= 0 ? pose.m_DoFArray[muscle] : 0.0f, 5e-4f) << axis;
            }
        }
        // The intermediate phalanx of the index finger takes "2 Stretched" only.
        const float4 finger = GetBoneDoF(skeleton, local, rig.FingerNode(true, 1 * kPhalanxCount + kIntermediate));
        ExpectNear(finger, float4(0, 0, pose.m_LeftHandPose.m_DoFArray[1 * kFingerMuscleCount + 2], 0), 5e-4f);
        const float4 proximal = GetBoneDoF(skeleton, local, rig.FingerNode(false, 2 * kPhalanxCount + kProximal));
        // The first muscle of the finger is expected in z and the second in y, so the order of
        // muscles is not the order of axes.
        ExpectNear(proximal,
                   float4(0, pose.m_RightHandPose.m_DoFArray[2 * kFingerMuscleCount + 1],
                          pose.m_RightHandPose.m_DoFArray[2 * kFingerMuscleCount], 0),
                   5e-4f);
        // The hips have no muscles and keep their rotation.
        EXPECT_EQ(local.m_X[rig.BoneNode(kHips)], rig.GetDefaultPose().m_X[rig.BoneNode(kHips)]);
    }

    // A hand the human does not have by its flag is left alone.
    HumanRig rig;
    // The finger nodes are still in the skeleton; the flag alone has to stop the muscles.
    rig.GetHuman().m_HasRightHand = false;
    SkeletonPose& local = rig.MakePose();
    CopySkeletonPose(rig.GetDefaultPose(), local);
    HumanApplyMuscles(rig.GetHuman(), NumberedPose(), local);
    for (uint32_t handBone = 0; handBone < kHandBoneCount; ++handBone)
    {
        EXPECT_EQ(local.m_X[rig.FingerNode(false, handBone)].q, float4(0, 0, 0, 1));
    }
    // The left hand shows that muscles were applied at all; without this check a call that did
    // nothing would pass.
    EXPECT_NE(local.m_X[rig.FingerNode(true, 0)].q, float4(0, 0, 0, 1));
}

TEST(HumanBody, GoalMiddleBonesAreKneesAndElbows)
{
    HumanRig rig;
    const SkeletonPose& global = RestGlobal(rig);
    // Listed in the order of the goal numbers, left before right and legs before arms, because the
    // loop uses the goal as the index.
    const uint32_t middles[] = {kLeftLowerLeg, kRightLowerLeg, kLeftLowerArm, kRightLowerArm};
    for (uint32_t goal = 0; goal < kHumanGoalCount; ++goal)
    {
        // Compared exactly, since the position is expected to be the bone's own, not a computed
        // one.
        EXPECT_EQ(HumanGoalMiddleBonePosition(rig.GetHuman(), global, goal), At(rig, global, middles[goal]));
    }
}
