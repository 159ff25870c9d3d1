// Motion output kernels: the weighted blend with the missing weight on the identity, the
// interpolation and its copy at full weight, and the layer combination of motion and human poses.
#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/kinovo/ControllerInputBindings.h"
#include "Runtime/Animation/kinovo/EvaluationRecords.h"
#include "Runtime/Animation/kinovo/HumanPoseOperations.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/kinovo/MotionBlend.h"
#include "Runtime/Animation/kinovo/Skeleton.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "Runtime/Animation/tests/HumanRig.h"
#include "Runtime/Animation/tests/KinovoTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace kinovo;

// Selects the root and the first two goals, which the motion kernels use for the left and right
// foot; the other goals stay clear.
HumanPoseMask RootAndFeet()
{
    HumanPoseMask mask;
    HumanPoseMaskSet(mask, kHumanPoseMaskRootBit, true);
    HumanPoseMaskSet(mask, kHumanPoseMaskFirstGoalBit, true);
    HumanPoseMaskSet(mask, kHumanPoseMaskFirstGoalBit + 1, true);
    return mask;
}

// Each translation has y = 1, so after a blend y shows the sum of the weights used, while x tells
// the sources apart. m_PrevMotionX and the motion start and stop transforms keep their defaults.
MotionOutput Source(float x, float yawDegrees, float pivot)
{
    MotionOutput output;
    output.m_DeltaTime = 0.1f;
    output.m_Velocity = float4(x, 0, 0, 0);
    output.m_AngularVelocity = float4(0, x, 0, 0);
    output.m_GravityWeight = 1.0f;
    output.m_PivotXZWeight = pivot;
    // A quaternion holds half the angle, hence 360 and not 180: a yaw of 90 degrees gives h =
    // 0.7854.
    const float h = yawDegrees * 3.14159265f / 360.0f;
    for (xform* t :
         {&output.m_PrevRootX, &output.m_TargetX, &output.m_PrevLeftFootX, &output.m_PrevRightFootX, &output.m_MotionX})
    {
        t->t = float4(x, 1, 0, 0);
        t->q = float4(0, std::sin(h), 0, std::cos(h));
    }
    return output;
}

// Compares exactly, with no tolerance, so it can prove that a copy was made or that nothing was
// touched. A NaN in either output makes it false.
bool Same(const MotionOutput& a, const MotionOutput& b)
{
    return a.m_DeltaTime == b.m_DeltaTime && a.m_Velocity == b.m_Velocity &&
           a.m_AngularVelocity == b.m_AngularVelocity && a.m_PrevMotionX == b.m_PrevMotionX &&
           a.m_MotionX == b.m_MotionX && a.m_MotionStartX == b.m_MotionStartX && a.m_MotionStopX == b.m_MotionStopX &&
           a.m_PrevRootX == b.m_PrevRootX && a.m_PrevLeftFootX == b.m_PrevLeftFootX &&
           a.m_PrevRightFootX == b.m_PrevRightFootX && a.m_TargetX == b.m_TargetX &&
           a.m_GravityWeight == b.m_GravityWeight && a.m_PivotXZWeight == b.m_PivotXZWeight;
}
} // namespace

TEST(MotionBlend, HumanoidSourcesBelowFullWeightKeepSumsAndLeanRotationsToIdentity)
{
    const MotionOutput a = Source(1.0f, 40.0f, 1.0f);
    const MotionOutput b = Source(3.0f, 80.0f, 0.0f);
    const MotionOutput* sources[] = {&a, &b};
    // The weights add up to 0.6. The missing 0.4 is what the checks below follow through each kind
    // of field.
    const float weights[] = {0.3f, 0.3f};
    MotionOutput out;
    // A value no source has, to show that the blend neither writes nor resets this transform.
    out.m_PrevMotionX.t = float4(9, 9, 9, 0);
    BlendMotionOutputs(out, sources, weights, 2, false, true, RootAndFeet());
    // 0.3 * 1 + 0.3 * 3 = 1.2, where an average over the total weight would give 2.
    EXPECT_NEAR(out.m_Velocity.x, 0.3f * 1 + 0.3f * 3, 1e-6f) << "a weighted sum, not an average";
    EXPECT_NEAR(out.m_PrevRootX.t.x, 1.2f, 1e-6f);
    // Both sources have y = 1 here, so 0.6 means that the missing 0.4 counts as a translation of
    // zero.
    EXPECT_NEAR(out.m_PrevLeftFootX.t.y, 0.6f, 1e-6f);
    EXPECT_NEAR(out.m_GravityWeight, 1.0f, 1e-6f) << "divided by the total weight";
    // Only the first source has a pivot weight: 0.3 * 1 / 0.6 = 0.5.
    EXPECT_NEAR(out.m_PivotXZWeight, 0.5f, 1e-6f);
    // The half angles are 20 and 40 degrees, and the 0.4 added to w is the identity's share.
    // Before normalising, y is about 0.295 and w about 0.912, a yaw of about 36 degrees; without
    // that share it would be 60.
    const float4 expected =
        math::reference::Normalize4(float4(0, 0.3f * (std::sin(0.3490658f) + std::sin(0.6981317f)), 0,
                                           0.3f * (std::cos(0.3490658f) + std::cos(0.6981317f)) + 0.4f));
    fixtures::ExpectNear(out.m_TargetX.q, expected, 1e-3f);
    EXPECT_EQ(out.m_MotionX, xform()) << "generic transforms are not blended for a humanoid";
    EXPECT_EQ(out.m_PrevMotionX.t, float4(9, 9, 9, 0)) << "never blended";
    // Both sources hold 0.1, so the blend leaves the time to its caller.
    EXPECT_EQ(out.m_DeltaTime, 0.0f);
}

TEST(MotionBlend, InterpolationCopiesAtFullWeightAndBlendsBelow)
{
    const MotionOutput source = Source(2.0f, 90.0f, 1.0f);
    // NaN fails every comparison, so it takes the copy only if the blend is the branch that asks
    // for a weight below 1. The other way round, NaN would spread into the result.
    for (float weight : {1.0f, 3.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        MotionOutput lerped = Source(0.0f, 0.0f, 0.0f);
        // Starts equal to the interpolated output, so fields that neither call writes agree as
        // well.
        MotionOutput copied = lerped;
        LerpMotionOutput(lerped, source, true, true, RootAndFeet(), weight);
        CopyMotionOutputMasked(copied, source, true, true, RootAndFeet());
        EXPECT_TRUE(Same(lerped, copied)) << weight;
    }
    MotionOutput half = Source(0.0f, 0.0f, 0.0f);
    LerpMotionOutput(half, source, true, false, HumanPoseMask(), 0.5f);
    EXPECT_FLOAT_EQ(half.m_Velocity.x, 1.0f);
    EXPECT_FLOAT_EQ(half.m_MotionX.t.x, 1.0f);
    // Halfway from 0 to 90 degrees is 45, whose half angle is 0.3926991.
    fixtures::ExpectSameRotation(half.m_MotionX.q, float4(0, std::sin(0.3926991f), 0, std::cos(0.3926991f)), 1e-3f);
    EXPECT_EQ(half.m_PrevRootX.t.x, 0.0f) << "no humanoid parts without the humanoid flag";
    // The pivot weight belongs to the humanoid part too; blended, it would be 0.5 here.
    EXPECT_EQ(half.m_PivotXZWeight, 0.0f);
}

TEST(MotionBlend, LayersCombineMotionBaseWholeOverrideByWeightAdditiveNever)
{
    const MotionOutput base = Source(1.0f, 10.0f, 1.0f);
    MotionOutput layer = Source(5.0f, 50.0f, 0.0f);
    // Both outputs get the same time and previous motion from Source. They have to differ for the
    // last two checks to tell which layer they came from.
    layer.m_DeltaTime = 0.7f;
    layer.m_PrevMotionX.t = float4(3, 0, 0, 0);
    MotionOutput out;
    // Layer 0 ignores the weight of 0.2; a blend would leave the velocity at 0.2 instead of 1.
    CombineLayerMotion(base, 0, false, out, true, true, RootAndFeet(), 0.2f);
    EXPECT_TRUE(Same(out, base)) << "the base layer copies every field";

    const MotionOutput before = out;
    // Full weight is the strongest case: even then the additive flag keeps this layer out of the
    // motion.
    CombineLayerMotion(layer, 1, true, out, true, true, RootAndFeet(), 1.0f);
    EXPECT_TRUE(Same(out, before)) << "an additive layer leaves the motion";
    CombineLayerMotion(layer, 1, false, out, true, true, RootAndFeet(), 0.0f);
    EXPECT_TRUE(Same(out, before)) << "a layer of weight 0";
    // At full weight the override replaces the velocity, yet the time of 0.7 and the previous
    // motion of the layer are left out.
    CombineLayerMotion(layer, 1, false, out, true, true, RootAndFeet(), 1.0f);
    EXPECT_EQ(out.m_Velocity.x, 5.0f);
    EXPECT_EQ(out.m_DeltaTime, base.m_DeltaTime) << "only the base layer sets the time";
    EXPECT_EQ(out.m_PrevMotionX, base.m_PrevMotionX);
}

TEST(MotionBlend, AboveTheBaseLayerAMissingHandsBitCountsAsClear)
{
    fixtures::HumanRigOptions options;
    options.hands = false;
    fixtures::HumanRig rig(options);
    ASSERT_FALSE(rig.GetHuman().m_HasLeftHand);
    HumanPose layerPose;
    // The output poses start at 0 for this value, so a 1 can have come only from the layer.
    layerPose.m_LeftHandPose.m_DoFArray[0] = 1.0f;
    HumanPoseMask mask;
    HumanPoseMaskSet(mask, kHumanPoseMaskLeftHandBit, true);
    HumanPose pose;
    HumanPose basePose;
    // The mask asks for the left hand but the rig has none, so on layer 1 the bit is ignored and
    // the value stays 0.
    CombineLayerHumanPose(rig.GetHuman(), layerPose, mask, 1, false, pose, basePose, 1.0f);
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[0], 0.0f);
    // The same call with layer index 0 does not look at the rig's hands, and it fills the base
    // pose along with the pose.
    CombineLayerHumanPose(rig.GetHuman(), layerPose, mask, 0, false, pose, basePose, 1.0f);
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[0], 1.0f) << "the base layer uses the mask as it is";
    EXPECT_EQ(basePose.m_LeftHandPose.m_DoFArray[0], 1.0f);

    // Fresh outputs are needed here, since the base layer call above has already put a 1 into the
    // other pair.
    fixtures::HumanRig withHands;
    HumanPose handed;
    HumanPose handedBase;
    CombineLayerHumanPose(withHands.GetHuman(), layerPose, mask, 1, false, handed, handedBase, 1.0f);
    EXPECT_EQ(handed.m_LeftHandPose.m_DoFArray[0], 1.0f);
    // The mask has the hand bit alone, so the hand reaches the pose but nothing goes to the base
    // pose.
    EXPECT_EQ(handedBase.m_LeftHandPose.m_DoFArray[0], 0.0f) << "the base pose only when the mask holds the root";
}

TEST(MotionBlend, SkeletonPosesAndValuesRoundTripThroughNodeIndices)
{
    fixtures::HumanRig rig;
    memory::ChainedAllocator blob(1 << 14);
    // Three nodes: node 0 fully animated, node 1 only its rotation, node 2 (a human node) its
    // position.
    ValueArrayConstant* constant = fixtures::MakeConstant({{1, kValueTypePosition, 0},
                                                           {2, kValueTypeQuaternion, 0},
                                                           {3, kValueTypeScale, 0},
                                                           {4, kValueTypeQuaternion, 1},
                                                           {5, kValueTypePosition, 1}},
                                                          blob);
    ValueArray* values = CreateValueArray(*constant, blob);
    ASSERT_NE(values, nullptr);
    // Each row holds a node's position, rotation and scale index, with -1 for no value. The index
    // counts within the array of its own type: node 2 uses position 1, the second position and not
    // the second value.
    const NodeValueIndices indices[] = {{0, 0, 0}, {-1, 1, -1}, {1, -1, -1}};
    SkeletonPose& defaults = rig.MakePose();
    SkeletonPose& pose = rig.MakePose();
    // Positions of 10 and up come from the pose and those below 3 from the defaults, so each later
    // check shows which one was read.
    for (uint32_t node = 0; node < 3; ++node)
    {
        defaults.m_X[node].t = float4(float(node), 0, 0, 0);
        pose.m_X[node].t = float4(10.0f + node, 0, 0, 0);
        pose.m_X[node].q = math::reference::Normalize4(float4(0, float(node), 0, 1));
        pose.m_X[node].s = float4(2, 2, 2, 1);
    }
    SkeletonPoseToValues(3, pose, indices, *values);
    EXPECT_EQ(values->m_PositionValues[0].x, 10.0f);
    EXPECT_EQ(values->m_QuaternionValues[1], pose.m_X[1].q);
    // Node 2's x of 12 lands in position 1. Node 1's 11 is stored nowhere, as that node has no
    // position index.
    EXPECT_EQ(values->m_PositionValues[1].x, 12.0f);

    SkeletonPose& back = rig.MakePose();
    // An entry of 0 or more marks a human node and -1 any other, so only node 2 is one.
    const int32_t humanNodes[] = {-1, -1, 5};
    // -7 occurs in neither pose, so finding it afterwards proves that the node was skipped.
    back.m_X[0].t = float4(-7, 0, 0, 0);
    back.m_X[2].t = float4(-7, 0, 0, 0);
    // Starting at node 1 leaves out node 0, and the human node list leaves out node 2, so node 1
    // alone is written.
    ValuesToSkeletonPose(3, defaults, *values, indices, back, humanNodes, 1);
    EXPECT_EQ(back.m_X[0].t.x, -7.0f) << "before the first node";
    EXPECT_EQ(back.m_X[2].t.x, -7.0f) << "a human node";
    EXPECT_EQ(back.m_X[1].q, pose.m_X[1].q);
    EXPECT_EQ(back.m_X[1].t, defaults.m_X[1].t) << "no value: the default pose";
    // The pose had a scale of 2 here, but without an index it was not stored, so the default scale
    // comes back.
    EXPECT_EQ(back.m_X[1].s, defaults.m_X[1].s);

    // With no human node list and a start at 0, all three nodes are written and the -7 markers go
    // away.
    ValuesToSkeletonPose(3, defaults, *values, indices, back, nullptr, 0);
    EXPECT_EQ(back.m_X[0], pose.m_X[0]) << "round trip of a node animated in full";
    EXPECT_EQ(back.m_X[2].t, pose.m_X[2].t);
}

namespace
{
// A chain of `count` nodes (each the child of the one before) with ids 100 + i.
Skeleton* Chain(uint32_t count, memory::Allocator& allocator)
{
    Skeleton* skeleton = CreateBlobRecord<Skeleton>(allocator);
    // Both arrays take their length from the same m_Count, so they have to be resized to the same
    // count.
    EXPECT_TRUE(OffsetPtrArray::Resize(allocator, skeleton->m_Count, skeleton->m_Node, count));
    EXPECT_TRUE(OffsetPtrArray::Resize(allocator, skeleton->m_Count, skeleton->m_ID, count));
    for (uint32_t i = 0; i < count; ++i)
    {
        // The root gets -1 for no parent; each later node names the index just before it.
        skeleton->m_Node.Get()[i].m_ParentId = int32_t(i) - 1;
        skeleton->m_ID.Get()[i] = 100 + i;
    }
    return skeleton;
}
} // namespace

TEST(MotionBlend, ARootMotionBoneKeepsItsPlaceWhileItsValuesFollowTheMotionRoot)
{
    memory::ChainedAllocator blob(1 << 14);
    // At 0 the bone is the root-motion skeleton's only node and sits directly under the motion.
    for (uint32_t boneIndex : {2u, 1u, 0u})
    {
        SCOPED_TRACE(boneIndex);
        // The avatar is a chain of three; the root-motion skeleton runs from its root to the bone.
        Skeleton* avatarSkeleton = Chain(3, blob);
        // Both chains number their ids from 100, so a node has the same id and the same index in
        // the two skeletons.
        Skeleton* rootMotion = Chain(boneIndex + 1, blob);
        SkeletonPose* defaults = CreateSkeletonPose(*avatarSkeleton, blob);
        // Only when the bone is node 2 does this offset lie between the motion and the bone.
        defaults->m_X[1].t = float4(0, 1, 0, 0);
        AvatarConstantParts parts;
        parts.skeleton = avatarSkeleton;
        parts.skeletonPose = defaults;
        parts.rootMotionSkeleton = rootMotion;
        parts.rootMotionBoneIndex = int32_t(boneIndex);
        AvatarConstant* avatar = CreateAvatarConstant(parts, blob);
        ASSERT_NE(avatar, nullptr);

        // Node 1's position has no value (the default pose holds it); the bone's position and
        // rotation do.
        ValueArrayConstant* constant =
            fixtures::MakeConstant({{1, kValueTypePosition, 0}, {2, kValueTypeQuaternion, 0}}, blob);
        ValueArray* values = CreateValueArray(*constant, blob);
        // One row per avatar node. Only the bone has values, so a node above it must come from the
        // default pose.
        NodeValueIndices indices[3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
        indices[boneIndex] = {0, 0, -1};
        values->m_PositionValues[0] = float4(0.5f, 0.25f, 1, 0);
        values->m_QuaternionValues[0] = math::reference::Normalize4(float4(0, 0.3f, 0, 1));
        xform before;
        before.t = values->m_PositionValues[0];
        before.q = values->m_QuaternionValues[0];
        // For bone 2 the values are relative to node 1, whose default lifts them by 1: the place
        // is (0.5, 1.25, 1). For bones 0 and 1 nothing but identity lies above, so the values are
        // the place itself.
        if (boneIndex == 2)
        {
            before = math::reference::Compose(defaults->m_X[1], before);
        }

        xform motion;
        motion.t = float4(1, 0, 2, 0);
        motion.q = math::reference::Normalize4(float4(0, 1, 0, 1));
        SkeletonPose* local = CreateSkeletonPose(*rootMotion, blob);
        SkeletonPose* global = CreateSkeletonPose(*rootMotion, blob);
        // Rewrites the bone's position and rotation in values in place. That is why the place
        // before was computed first.
        ApplyMotionToRootMotionBone(*avatar, indices, motion, *values, *local, *global);

        xform after;
        after.t = values->m_PositionValues[0];
        after.q = values->m_QuaternionValues[0];
        // The new values are relative to the moved motion root, followed by node 1's offset when
        // the bone is node 2.
        xform parent = motion;
        if (boneIndex == 2)
        {
            parent = math::reference::Compose(motion, defaults->m_X[1]);
        }
        // The bone must not move, so its values take up the inverse of the motion. For bone 0,
        // (0.5, 0.25, 1) less (1, 0, 2) is (-0.5, 0.25, -1), and undoing the yaw of 90 degrees
        // gives (1, 0.25, -0.5) as the new position.
        fixtures::ExpectNear(math::reference::Compose(parent, after), before, 1e-5f);
        EXPECT_EQ(local->m_X[0], xform()) << "the root goes back to identity";
    }
}
