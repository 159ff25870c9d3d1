// The humanoid passes on the test rig: the feet pivot, the avatar transform advanced by the motion,
// the foot goals with their stabilisation and spacing, the IK pass without weights, and the human
// skeleton pose written under the avatar node that stands for the human root.
#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/kinovo/ClipMotion.h"
#include "Runtime/Animation/kinovo/EvaluationRecords.h"
#include "Runtime/Animation/kinovo/HumanPasses.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/kinovo/Skeleton.h"
#include "Runtime/Animation/tests/ControllerConstantTestSupport.h"
#include "Runtime/Animation/tests/HumanRig.h"
#include "Runtime/Animation/tests/KinovoTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace kinovo;

// Sets the translation only; rotation and scale stay as xform's constructor leaves them.
xform At(float x, float y, float z)
{
    xform result;
    result.t = float4(x, y, z, 0);
    return result;
}

// The rig under one extra avatar root, so the human root's avatar node is 1.
class HumanPassesTest : public ::testing::Test
{
protected:
    // Builds the avatar around the rig: a skeleton with one more root, its default pose, the
    // evaluation records, and a controller with one layer and one state machine. Human node i
    // becomes avatar node i + 1 throughout.
    HumanPassesTest()
    {
        Skeleton& human = rig.GetSkeleton();
        const uint32_t count = human.m_Count + 1;
        Skeleton* skeleton = CreateSkeleton(count, 0, blob);
        skeleton->m_ID.Get()[0] = 0xAAAA;
        for (uint32_t i = 0; i < human.m_Count; ++i)
        {
            skeleton->m_ID.Get()[i + 1] = human.m_ID.Get()[i];
            const int32_t parent = human.m_Node.Get()[i].m_ParentId;
            // The human root has no parent and goes under the new root 0. Others shift by one: a
            // parent of 0 becomes 1.
            skeleton->m_Node.Get()[i + 1].m_ParentId = parent < 0 ? 0 : parent + 1;
        }
        SkeletonPose* pose = CreateSkeletonPose(*skeleton, blob);
        for (uint32_t i = 0; i < human.m_Count; ++i)
        {
            pose->m_X[i + 1] = rig.GetDefaultPose().m_X[i];
        }
        // Gives the human root's avatar node a height of 0.5, so the tests can tell this place
        // from the avatar's own transform.
        pose->m_X[1].t = float4(0, 0.5f, 0, 0);
        AvatarConstantParts parts;
        parts.skeleton = skeleton;
        parts.skeletonPose = pose;
        parts.defaultPose = pose;
        parts.human = &rig.GetHuman();
        avatar = CreateAvatarConstant(parts, blob);
        EXPECT_EQ(avatar->m_HumanSkeletonIndexArray[0], 1);
        EvaluationBindingInput input;
        input.avatar = avatar;
        input.hasTransformHierarchy = false;
        // The start at (1, 0, 2) returns in the expectations below, as the 1 in x and the 2 in z.
        input.avatarX = At(1, 0, 2);
        EXPECT_TRUE(BindEvaluationRecords(input, records, blob));
        // The motion output is created separately and attached after binding; the passes reach it
        // through the avatar output.
        motion = CreateMotionOutput(blob);
        records.m_AvatarOutput->m_MotionOutput = motion;
        Description d;
        d.layers.resize(1);
        d.stateMachines.resize(1);
        builder = std::make_unique<ControllerConstantBuilder>(d);
        controller = builder->Build(blob);
    }

    HumanPose& Pose() { return *records.m_AvatarOutput->m_HumanPose; }

    AvatarMemory& Memory() { return *records.m_AvatarMemory; }

    AvatarWorkspace& Workspace() { return *records.m_AvatarWorkspace; }

    // Declared first and so destroyed last, after the members that point to what was allocated
    // from it.
    memory::ChainedAllocator blob{1 << 18};
    fixtures::HumanRig rig;
    AvatarConstant* avatar = nullptr;
    EvaluationRecords records;
    MotionOutput* motion = nullptr;
    std::unique_ptr<ControllerConstantBuilder> builder;
    ControllerConstant* controller = nullptr;
};
} // namespace

// Calls the pivot pass on the first evaluation, then with the correction weighted out, then with
// it on. The stored pivot is set again before each call, because the pass replaces it.
TEST_F(HumanPassesTest, TheFeetPivotCorrectsOnlyAfterTheFirstFrameAndLeansToTheSlowerFoot)
{
    // The feet stand still at (-0.1, 0, 0) and (0.1, 0, 0); the frame moves 0.1 forward in 0.1 s.
    motion->m_DeltaTime = 0.1f;
    motion->m_Velocity = float4(0, 0, 1, 0);
    motion->m_PivotXZWeight = 1.0f;
    // Foot places are relative to the moving body. A foot that goes from z 0.1 to 0 while the body
    // moves 0.1 forward stands still on the ground.
    motion->m_PrevLeftFootX = At(-0.1f, 0, 0.1f);
    motion->m_PrevRightFootX = At(0.1f, 0, 0.1f);
    Pose().m_GoalArray[0].m_X = At(-0.1f, 0, 0);
    Pose().m_GoalArray[1].m_X = At(0.1f, 0, 0);
    Memory().m_Pivot = float4(0, 0, 0.3f, 0);
    Memory().m_PivotWeight = 0.9f;
    AvatarInput& input = *records.m_AvatarInput;
    ComputeFeetPivot(input, *records.m_AvatarOutput, Memory(), Workspace(), *avatar);
    EXPECT_EQ(motion->m_Velocity, float4(0, 0, 1, 0)) << "no correction on the first evaluation";
    EXPECT_NEAR(Memory().m_PivotWeight, 0.5f, 1e-6f) << "both feet still";
    fixtures::ExpectNear(Memory().m_Pivot, float4(0, 0, 0, 0), 1e-6f);
    // Start 2 plus velocity 1 over 0.1 s, multiplied by the human's scale.
    EXPECT_NEAR(Workspace().m_BodyX.t.z, 2.0f + 0.1f * rig.GetHuman().m_Scale, 1e-5f);

    // Later the pivot error pulls the motion, unless the clip bakes its horizontal motion.
    Memory().m_FirstEval = 0;
    Memory().m_Pivot = float4(0, 0, 0.3f, 0);
    // With a horizontal weight of 0 the 0.3 error must leave the velocity exactly as it was, even
    // after the first evaluation.
    motion->m_PivotXZWeight = 0.0f;
    motion->m_Velocity = float4(0, 0, 1, 0);
    Pose().m_GoalArray[1].m_X = At(0.1f, 0, 0.5f); // the right foot slides
    ComputeFeetPivot(input, *records.m_AvatarOutput, Memory(), Workspace(), *avatar);
    EXPECT_EQ(motion->m_Velocity, float4(0, 0, 1, 0));
    EXPECT_EQ(Memory().m_PivotWeight, 0.5f);

    motion->m_PivotXZWeight = 1.0f;
    Memory().m_Pivot = float4(0, 0, 0.3f, 0);
    Memory().m_PivotWeight = 0.5f;
    ComputeFeetPivot(input, *records.m_AvatarOutput, Memory(), Workspace(), *avatar);
    // Both feet were at z 0.1 in the previous frame, so the point between them is 0.1 for any
    // pivot weight. The error of 0.3 - 0.1 = 0.2 over 0.1 s adds 2, giving a velocity of 3.
    EXPECT_NEAR(motion->m_Velocity.z, 1.0f + 0.2f / 0.1f, 1e-4f) << "pivot 0.3 against the feet at 0.1";
    // Weights below 0.5 lean to the left foot. It stands still here, while the right one has moved
    // from 0.1 to 0.5.
    EXPECT_LT(Memory().m_PivotWeight, 0.5f) << "towards the planted left foot";
}

TEST_F(HumanPassesTest, RootMotionAdvancesTheAvatarTransformScaledForAHumanoid)
{
    motion->m_DeltaTime = 0.5f;
    motion->m_Velocity = float4(2, 0, 0, 0);
    ApplyRootMotionToAvatarX(*avatar, *records.m_AvatarOutput, Memory());
    // Velocity 2 over 0.5 s is 1 in the human's normalised units, so x grows from 1 by exactly the
    // scale while z keeps its 2.
    fixtures::ExpectNear(Memory().m_AvatarX.t, float4(1 + rig.GetHuman().m_Scale, 0, 2, 0), 1e-6f);
}

// Four calls on one set of records: no stabilisation, a slow foot held, a foot the clip itself
// moves, and spacing alone. State carries over from call to call, so the order matters.
TEST_F(HumanPassesTest, FootGoalsHoldASlowFootAndSpaceTheFeet)
{
    AvatarInput& input = *records.m_AvatarInput;
    AvatarOutput& output = *records.m_AvatarOutput;
    input.m_DeltaTime = 0.1f;
    // The foot is 0.005 from its remembered place after 0.1 s, a speed of 0.05 per second.
    Pose().m_GoalArray[0].m_X = At(-0.1f, 0, 0.005f);
    Memory().m_LeftFootX = At(-0.1f, 0, 0);
    // The body transform equals the avatar's, so no body motion is mixed into the foot's travel.
    Workspace().m_BodyX = Memory().m_AvatarX;
    ComputeFootGoal(Foot::kLeft, *avatar, input, Memory(), Workspace(), output);
    EXPECT_EQ(Pose().m_GoalArray[0].m_WeightT, 1.0f);
    EXPECT_EQ(Pose().m_GoalArray[0].m_X.t.z, 0.005f) << "no stabilisation asked, and no spacing";

    input.m_StabilizeFeet = 1;
    Memory().m_FirstEval = 0;
    ComputeFootGoal(Foot::kLeft, *avatar, input, Memory(), Workspace(), output);
    EXPECT_NEAR(Pose().m_GoalArray[0].m_X.t.z, 0.0f, 1e-6f) << "0.05 per second is held";
    EXPECT_NEAR(Memory().m_LeftFootX.t.z, 0.0f, 1e-6f);

    // The held goal was written back as 0, so the displaced one has to be set again.
    Pose().m_GoalArray[0].m_X = At(-0.1f, 0, 0.005f);
    // The clip's foot speed of 0.5 is well above the measured 0.05, so the foot must be free to
    // follow its goal.
    Workspace().m_LeftFootSpeed = 0.5f;
    ComputeFootGoal(Foot::kLeft, *avatar, input, Memory(), Workspace(), output);
    EXPECT_NEAR(Pose().m_GoalArray[0].m_X.t.z, 0.005f, 1e-6f) << "the clip's own foot moves that fast";

    // Switched off so that the shift checked below comes from the spacing alone.
    input.m_StabilizeFeet = 0;
    rig.GetHuman().m_FeetSpacing = 0.1f;
    Pose().m_GoalArray[1].m_X = At(0.1f, 0, 0);
    ComputeFootGoal(Foot::kRight, *avatar, input, Memory(), Workspace(), output);
    EXPECT_NEAR(Pose().m_GoalArray[1].m_X.t.z, 0.1f * rig.GetHuman().m_Scale, 1e-6f);
}

TEST_F(HumanPassesTest, TheIKPassWithoutWeightsLeavesThePoseButStoresTheFeetAndClearsTheWeights)
{
    SkeletonPose& local = *Workspace().m_HumanSkeletonLocalPose;
    CopySkeletonPose(rig.GetDefaultPose(), local);
    // One node is bent away from the default pose; a pass that reset the pose would otherwise look
    // like one that left it alone.
    local.m_X[3].q = math::reference::Normalize4(float4(0.1f, 0.2f, 0, 1));
    const xform bent = local.m_X[3];
    Pose().m_GoalArray[0].m_X = At(-0.1f, 0, 0.3f);
    Pose().m_GoalArray[1].m_X = At(0.1f, 0, -0.3f);
    EvaluateHumanIKPass(*avatar, *records.m_AvatarOutput, Memory(), Workspace(), controller, true);
    EXPECT_EQ(local.m_X[3], bent) << "the solver did not run";
    EXPECT_EQ(Memory().m_LeftFootX, Pose().m_GoalArray[0].m_X);
    EXPECT_EQ(Memory().m_RightFootX, Pose().m_GoalArray[1].m_X);
    // The hint had no value set by the test, so a nonzero one must have been written by the pass.
    EXPECT_NE(Pose().m_GoalArray[2].m_HintT, float4(0, 0, 0, 0)) << "hints from the elbows on the first pass";

    Pose().m_GoalArray[2].m_WeightT = 1.0f;
    Pose().m_LookAtWeight = float4(1, 0, 0, 0);
    EvaluateHumanIKPass(*avatar, *records.m_AvatarOutput, Memory(), Workspace(), controller, false);
    // Weights last for one pass: those set above are back at zero afterwards, so a request must be
    // made again for each evaluation.
    EXPECT_EQ(Pose().m_GoalArray[2].m_WeightT, 0.0f);
    EXPECT_EQ(Pose().m_LookAtWeight, float4(0, 0, 0, 0));
}

TEST_F(HumanPassesTest, TheHumanSkeletonPoseGoesUnderTheAvatarNodeOfTheHumanRoot)
{
    SkeletonPose& local = *Workspace().m_HumanSkeletonLocalPose;
    CopySkeletonPose(rig.GetDefaultPose(), local);
    local.m_X[0] = At(0.5f, 0, 0.5f);
    // Where the hips stand according to the human skeleton alone: its root followed by node 1.
    // This is the place the written pose has to reproduce.
    const xform hipsBefore = math::reference::Compose(local.m_X[0], local.m_X[1]);
    WriteHumanSkeletonPose(*avatar, *records.m_AvatarOutput, Memory(), Workspace());
    SkeletonPose& written = *records.m_AvatarOutput->m_SkeletonPose;
    EXPECT_EQ(written.m_X[0], Memory().m_AvatarX);
    EXPECT_EQ(written.m_X[1], avatar->m_DefaultPose->m_X[1]) << "the human root keeps its avatar node's place";
    const xform rootGlobal = math::reference::Compose(written.m_X[0], written.m_X[1]);
    // Human node 1 is avatar node 2. Nodes 0 and 1 keep the avatar's transform and the default
    // place, so the hips' local transform has to absorb the difference for their global place to
    // stay the same.
    fixtures::ExpectNear(math::reference::Compose(rootGlobal, written.m_X[2]), hipsBefore, 1e-5f);
}
