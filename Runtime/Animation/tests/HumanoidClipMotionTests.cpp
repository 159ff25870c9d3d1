// Humanoid clip motion: mirroring, the match target and its goal, the root-derived motion transform
// under the loop-pose offsets and feet heights, the pivot weight, the loop blend and a zero speed.
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/ClipMotion.h"
#include "Runtime/Animation/kinovo/ClipSampling.h"
#include "Runtime/Animation/kinovo/EvaluationRecords.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/tests/DenseTestClip.h"
#include "Runtime/Animation/tests/KinovoTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace kinovo;

// Generic curve entries.
constexpr int32_t kRootTX = 7;
// The translation groups start seven entries apart: root x at 7, left foot x at 14, and the right
// foot's y at 22 puts its x at 21.
constexpr int32_t kRootTY = 8;
constexpr int32_t kRootTZ = 9;
constexpr int32_t kLeftFootTX = 14;
constexpr int32_t kLeftFootTY = 15;
constexpr int32_t kLeftFootTZ = 16;
constexpr int32_t kRightFootTY = 22;
constexpr int32_t kRightFootTZ = 23;
constexpr int32_t kFirstMuscle = 42;

float4 Yaw(float degrees)
{
    // A quaternion holds half the angle, hence 360 and not 180 in the divisor: 30 degrees gives h
    // = 0.2618 and the rotation (0, 0.2588, 0, 0.9659).
    const float h = degrees * 3.14159265f / 360.0f;
    return float4(0, std::sin(h), 0, std::cos(h));
}

// Samples the clip at the input's time and evaluates it as the state motion does.
struct Evaluation
{
    MotionOutput motion;
    HumanPose pose;
};

// Runs prepare, sample and evaluate on one ClipMemory. The same motion record goes through both
// the prepare and the evaluate step, so a new step between them has to keep passing that object
// and not a fresh one.
Evaluation Evaluate(const ClipMuscleConstant& clip, const ClipInput& input, memory::Allocator& allocator)
{
    Evaluation result;
    const uint32_t curves = GetClipCurveCount(clip);
    ClipMemory* memory = CreateClipMemory(*clip.m_Clip, curves, allocator);
    ClipOutput* output = CreateClipOutput(curves, allocator);
    EXPECT_TRUE(memory != nullptr && output != nullptr);
    PrepareHumanoidClipMotion(clip, input, result.motion, *memory);
    // The cycle offsets of clip and input add up. The reverse flag comes from the sign alone, so a
    // speed of 0 is timed as forward play.
    const ClipTime t = ComputeClipTime(clip.m_LoopTime, input.m_Speed < 0, input.m_Time, clip.m_StartTime,
                                       clip.m_StopTime, clip.m_CycleOffset + input.m_CycleOffset);
    SampleAllClipCurves(*clip.m_Clip, t.m_Time, *memory, *output);
    EvaluateHumanoidClipMotion(clip, input, output->m_Values, result.motion, result.pose, *memory);
    DestroyClipOutput(output, allocator);
    DestroyClipMemory(memory, allocator);
    return result;
}

// Sets the two times and leaves the other inputs at their defaults; a test then changes the fields
// it is about. At(0.4f, 0.5f) is a step of 0.1 that ends half-way through a curve from 0 to 1.
ClipInput At(float previous, float time)
{
    ClipInput input;
    input.m_PreviousTime = previous;
    input.m_Time = time;
    return input;
}
} // namespace

TEST(HumanoidClipMotion, MirroringFollowsClipAndInputAndTheTargetGoalChangesSides)
{
    memory::ChainedAllocator blob(1 << 16);
    fixtures::DenseTestClip builder(blob);
    builder.Add({0.3f, 0.3f}, kLeftFootTX);
    builder.Add({0.0f, 1.0f}, kLeftFootTZ);
    builder.Add({0.0f, 5.0f}, kRightFootTZ);
    // Muscle 18 sits at entry 42 + 18 = 60. Its counterpart on the right leg is muscle 26, which
    // is where the mirrored pose has to show the 0.25.
    builder.Add({0.25f, 0.25f}, kFirstMuscle + 18); // a left leg muscle
    ClipMuscleConstant& clip = builder.Finish();

    const Evaluation plain = Evaluate(clip, At(0.4f, 0.5f), blob);
    // The flag stays set for the rest of the test, so the target evaluation at the end also plays
    // a mirrored clip. The clip's flag and the input's flag cancel when both are set.
    clip.m_Mirror = true;
    ClipInput mirroredInput = At(0.4f, 0.5f);
    mirroredInput.m_Mirror = 1;
    const Evaluation twice = Evaluate(clip, mirroredInput, blob);
    const Evaluation once = Evaluate(clip, At(0.4f, 0.5f), blob);
    EXPECT_EQ(twice.pose.m_GoalArray[0].m_X.t.x, plain.pose.m_GoalArray[0].m_X.t.x) << "mirrored twice plays plain";
    EXPECT_EQ(twice.pose.m_DoFArray[18], plain.pose.m_DoFArray[18]);
    EXPECT_EQ(once.pose.m_DoFArray[18], 0.0f) << "the left leg's muscle moved to the right leg";
    EXPECT_EQ(once.pose.m_DoFArray[26], 0.25f);

    // The right foot of a mirrored clip is its left foot curve: half-way along z, 0.5, not 2.5.
    ClipInput target = At(0.4f, 0.5f);
    target.m_TargetIndex = 3;
    target.m_TargetTime = 0.5f;
    const Evaluation matched = Evaluate(clip, target, blob);
    EXPECT_NEAR(matched.motion.m_TargetX.t.z, 0.5f, 1e-6f);
    EXPECT_NEAR(matched.motion.m_TargetX.t.x, -0.3f, 1e-6f) << "mirrored across x";
}

// Time 1 must not wrap round to 0. The left foot runs from 0 to 1 along z, so with E at 2 the foot
// target is 2 + 1 = 3; a wrapped read would take the foot at 0 and give 2.
TEST(HumanoidClipMotion, ATargetTimeOfExactlyOneReadsTheClipsEndAlsoInReverse)
{
    memory::ChainedAllocator blob(1 << 16);
    fixtures::DenseTestClip builder(blob);
    builder.Add({0.0f, 1.0f}, kLeftFootTZ);
    ClipMuscleConstant& clip = builder.Finish();
    // The root moves 2 forward over the clip: the end root E stands there.
    clip.m_DeltaPose.m_RootX.t = float4(0, 0, -2, 0);
    for (float speed : {1.0f, -1.0f})
    {
        SCOPED_TRACE(speed);
        ClipInput input = At(0.2f, 0.3f);
        input.m_Speed = speed;
        input.m_TargetTime = 1.0f;
        input.m_TargetIndex = 0;
        EXPECT_NEAR(Evaluate(clip, input, blob).motion.m_TargetX.t.z, 2.0f, 1e-6f) << "the root target is E";
        input.m_TargetIndex = 2;
        EXPECT_NEAR(Evaluate(clip, input, blob).motion.m_TargetX.t.z, 3.0f, 1e-6f)
            << "E with the left foot read at the stop time";
    }
}

// With the feet switched off, the motion height is the root's height plus the level, 0.8 + 0.5 =
// 1.3. With them on, it is the root's height plus the lower foot, 0.8 - 0.7 = 0.1; taking the
// right foot would give 0.3.
TEST(HumanoidClipMotion, RootDerivedMotionTakesTheOffsetsAndTheLowestFoot)
{
    memory::ChainedAllocator blob(1 << 16);
    fixtures::DenseTestClip builder(blob);
    builder.Add({1.0f, 1.0f}, kRootTX);
    builder.Add({0.8f, 0.8f}, kRootTY);
    builder.Add({2.0f, 2.0f}, kRootTZ);
    builder.Add({-0.7f, -0.7f}, kLeftFootTY);
    builder.Add({-0.5f, -0.5f}, kRightFootTY);
    ClipMuscleConstant& clip = builder.Finish();
    clip.m_KeepOriginalPositionY = false;
    clip.m_OrientationOffsetY = 30.0f;
    clip.m_Level = 0.5f;

    const Evaluation raised = Evaluate(clip, At(0.4f, 0.5f), blob);
    // The motion takes over the root's x and z whole, so the pose root keeps 0 there, and 0.8 -
    // 1.3 = -0.5 in y.
    fixtures::ExpectNear(raised.motion.m_MotionX.t, float4(1.0f, 1.3f, 2.0f, 0), 1e-6f);
    fixtures::ExpectSameRotation(raised.motion.m_MotionX.q, Yaw(30.0f), 2e-3f);
    EXPECT_EQ(raised.motion.m_PivotXZWeight, 1.0f);
    // The root re-expressed under the motion.
    fixtures::ExpectNear(raised.pose.m_RootX.t, float4(0, -0.5f, 0, 0), 1e-5f);

    // -200 degrees is the same turn as -200 + 360 = 160, but their half angles of -100 and 80
    // degrees give quaternions of opposite sign. The comparison therefore has to ignore the sign.
    clip.m_OrientationOffsetY = -200.0f;
    const Evaluation wrapped = Evaluate(clip, At(0.4f, 0.5f), blob);
    clip.m_OrientationOffsetY = 160.0f;
    fixtures::ExpectSameRotation(wrapped.motion.m_MotionX.q, Evaluate(clip, At(0.4f, 0.5f), blob).motion.m_MotionX.q,
                                 1e-6f);

    // Offset and level go back to 0 so that the height below comes from the root and the feet
    // alone.
    clip.m_OrientationOffsetY = 0.0f;
    clip.m_Level = 0.0f;
    clip.m_HeightFromFeet = true;
    clip.m_LoopBlendPositionXZ = true;
    const Evaluation onFeet = Evaluate(clip, At(0.4f, 0.5f), blob);
    EXPECT_NEAR(onFeet.motion.m_MotionX.t.y, 0.1f, 1e-6f) << "the left foot is the lowest";
    EXPECT_EQ(onFeet.motion.m_PivotXZWeight, 0.0f) << "the clip bakes its horizontal motion";
}

TEST(HumanoidClipMotion, LoopBlendAddsThePoseChangeByTimeAndAZeroSpeedHasNoMotion)
{
    memory::ChainedAllocator blob(1 << 16);
    fixtures::DenseTestClip builder(blob);
    builder.Add({0.1f, 0.1f}, kFirstMuscle + 3);
    builder.Add({0.0f, 1.0f}, kRootTZ);
    ClipMuscleConstant& clip = builder.Finish();
    clip.m_LoopTime = true;
    clip.m_LoopBlend = true;
    // At half time half of the delta is added: 0.1 + 0.5 * 0.4 = 0.3.
    clip.m_DeltaPose.m_DoFArray[3] = 0.4f;
    const Evaluation half = Evaluate(clip, At(0.4f, 0.5f), blob);
    EXPECT_NEAR(half.pose.m_DoFArray[3], 0.3f, 1e-6f);
    EXPECT_NEAR(half.motion.m_DeltaTime, 0.1f, 1e-6f);
    EXPECT_NEAR(half.motion.m_Velocity.z, 1.0f, 1e-4f) << "0.1 along z in 0.1 s";

    ClipInput stopped = At(0.4f, 0.5f);
    // The two times still differ by 0.1; the speed alone makes the step 0. The velocities have to
    // be exact zeros: a distance divided by that step would be infinite or NaN and fail the
    // comparison.
    stopped.m_Speed = 0.0f;
    const Evaluation still = Evaluate(clip, stopped, blob);
    EXPECT_EQ(still.motion.m_DeltaTime, 0.0f);
    EXPECT_EQ(still.motion.m_Velocity, float4(0, 0, 0, 0));
    EXPECT_EQ(still.motion.m_AngularVelocity, float4(0, 0, 0, 0));
}
