// Clip root motion: the generic curve ids of goals and fingers, the clip time line, transforms read
// from curves and value ranges, the delta across loop boundaries and the round trip between a delta
// and its velocities.
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/ClipMotion.h"
#include "Runtime/Animation/kinovo/ClipSampling.h"
#include "Runtime/Animation/kinovo/EvaluationRecords.h"
#include "Runtime/Animation/kinovo/GenericCurveTable.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/tests/KinovoTestSupport.h"
#include "Runtime/Core/Utilities/Hashes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using namespace kinovo;

// The length comes from strlen, so the terminating null is not part of the hash.
uint32_t Crc(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}

// Builds a translation plus a turn about the y axis. Multiplying degrees by pi / 360 gives half
// the angle in radians, which is what a quaternion needs: 90 degrees yields h = 0.785 and q = (0,
// 0.707, 0, 0.707). The scale keeps the value that xform starts with.
xform Moved(float x, float y, float z, float yawDegrees = 0.0f)
{
    xform result;
    result.t = float4(x, y, z, 0);
    const float h = yawDegrees * 3.14159265f / 360.0f;
    result.q = float4(0, std::sin(h), 0, std::cos(h));
    return result;
}
} // namespace

TEST(ClipMotion, GenericCurveIdsAndTheCurvesAClipCarries)
{
    // Slots 0 to 6 hold the motion transform and 7 to 13 the root, each as T.xyz then Q.xyzw, so
    // 14 is the first goal slot. Four goals of seven slots end at 41, 52 muscles follow from 42,
    // and the left hand's fingers begin at 94. An unknown name gives -1, not a valid slot.
    EXPECT_EQ(FindGenericCurveIndex(Crc("LeftFootT.x")), 14);
    EXPECT_EQ(FindGenericCurveIndex(Crc("LeftHand.Thumb.1 Stretched")), 94);
    EXPECT_EQ(FindGenericCurveIndex(Crc("NoSuchCurve")), -1);

    memory::ChainedAllocator blob(4096);
    ClipMuscleConstant* clip = CreateClipMuscleConstant(blob);
    EXPECT_FALSE(HasMotionCurves(*clip));
    EXPECT_FALSE(HasRootCurves(*clip));
    // The array maps a slot to a curve index, with -1 for no curve. Index 0 is a real curve, so a
    // presence check must compare against -1 and not against zero. Slot 6 is the last of the
    // motion range, and setting it alone is enough to count as having motion curves.
    clip->m_IndexArray[6] = 0;
    EXPECT_TRUE(HasMotionCurves(*clip));
    EXPECT_FALSE(HasRootCurves(*clip));
    // Slot 13 is the last root slot and slot 14, used next, lies just past it, so together they
    // pin the upper bound of the root range.
    clip->m_IndexArray[13] = 0;
    EXPECT_TRUE(HasRootCurves(*clip));
    clip->m_IndexArray[14] = 0;
    clip->m_IndexArray[6] = -1;
    clip->m_IndexArray[13] = -1;
    EXPECT_FALSE(HasMotionCurves(*clip) || HasRootCurves(*clip)) << "a goal curve is neither";
}

TEST(ClipMotion, ClipTimeLoopsClampsAndReverses)
{
    struct Case
    {
        // The input time and the cycle offset are fractions of the clip, while clipTime is in
        // seconds from the clip's own start. The whole loop count is a float and is cut towards
        // zero, so -0.25 gives -0, which compares equal to 0.
        const char* what;
        bool loop;
        bool reverse;
        float time;
        float cycleOffset;
        float clipTime;
        float whole;
    };

    // A clip from 1 s to 3 s.
    const Case cases[] = {
        {"reverse reads 75 %", false, true, 0.25f, 0, 2.5f, 0},
        {"clamped above", false, false, 1.3f, 0, 3.0f, 1},
        {"clamped below", false, false, -0.2f, 0, 1.0f, -0.0f},
        {"cycle offset ignored without loop", false, false, 0.5f, 0.25f, 2.0f, 0},
        {"looping with an offset", true, false, 0.7f, 0.25f, 2.9f, 0},
        {"crossing a loop", true, false, 0.8f, 0.25f, 1.1f, 1},
        {"a negative sum keeps a negative fraction", true, false, -0.25f, 0, 0.5f, -0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // With looping, 0.8 + 0.25 = 1.05 leaves one whole loop and 0.05, and 1 + 0.05 * 2 = 1.1
        // s. Without looping, 1.3 is clamped to 1, which reads 3 s and counts as one whole loop. A
        // fraction of -0.25 reads 1 - 0.5 = 0.5 s, which is before the clip's start.
        const ClipTime t = ComputeClipTime(c.loop, c.reverse, c.time, 1.0f, 3.0f, c.cycleOffset);
        EXPECT_NEAR(t.m_Time, c.clipTime, 1e-5f);
        EXPECT_EQ(t.m_Length, 2.0f);
        EXPECT_EQ(t.m_WholeLoops, c.whole);
    }
    // The cycle offset takes part in the loop count: 0.9 + 0.25 = 1.15 has passed a boundary, 0.6
    // + 0.25 = 0.85 has not.
    EXPECT_EQ(ComputeClipTime(true, false, 0.9f, 0, 1, 0.25f).m_WholeLoops, 1.0f);
    EXPECT_EQ(ComputeClipTime(true, false, 0.6f, 0, 1, 0.25f).m_WholeLoops, 0.0f);
}

TEST(ClipMotion, TransformsFromCurvesAndRangesFillWhatIsMissing)
{
    memory::ChainedAllocator blob(4096);
    ClipMuscleConstant* constant = CreateClipMuscleConstant(blob);
    Clip* clip = CreateBlobRecord<Clip>(blob);
    constant->m_Clip.Set(clip);
    // Constant curves: motion T.y = 2, motion Q.y = 2 (w missing, so (0, 2, 0, 1) normalized).
    ASSERT_TRUE(OffsetPtrArray::Resize(blob, clip->m_ConstantClip.data, 2));
    clip->m_ConstantClip.data[0] = 2.0f;
    clip->m_ConstantClip.data[1] = 2.0f;
    constant->m_IndexArray[1] = 0;
    constant->m_IndexArray[4] = 1;
    // Two slots may share one curve: slot 15 reads curve 0, as the motion T.y does.
    constant->m_IndexArray[15] = 0; // left foot T.y
    ASSERT_TRUE(OffsetPtrArray::Resize(blob, constant->m_ValueArrayDelta, 2));
    // Start and stop values are stored per curve, not per slot, so these entries follow the same
    // indices as the constant values above.
    constant->m_ValueArrayDelta[0] = ValueDelta{-1.0f, 5.0f};
    constant->m_ValueArrayDelta[1] = ValueDelta{0.0f, 1.0f};
    ClipMemory* memory = CreateClipMemory(*clip, GetClipCurveCount(*constant), blob);
    ASSERT_NE(memory, nullptr);

    const xform motion = EvaluateMotionX(*constant, *memory, 0.5f);
    fixtures::ExpectNear(motion.t, float4(0, 2, 0, 0), 0);
    // The missing w reads 1, and the result is scaled to unit length: (0, 2, 0, 1) / 2.236 = (0,
    // 0.894, 0, 0.447).
    fixtures::ExpectNear(motion.q, float4(0, 2 / std::sqrt(5.0f), 0, 1 / std::sqrt(5.0f)), 1e-3f);
    EXPECT_EQ(motion.s, float4(1, 1, 1, 1));
    EXPECT_EQ(EvaluateRootX(*constant, *memory, 0.5f), xform()) << "no root curves";
    EXPECT_EQ(EvaluateGoalX(*constant, *memory, 0, 0.5f).t.y, 2.0f);
    // Goal 1 starts at slot 21 and has no curves, so its translation reads 0.
    EXPECT_EQ(EvaluateGoalX(*constant, *memory, 1, 0.5f).t.y, 0.0f);
    EXPECT_EQ(MotionStartX(*constant).t.y, -1.0f);
    EXPECT_EQ(MotionStopX(*constant).t.y, 5.0f);
    // The stop value of Q.y is 1 and w is filled with 1, giving (0, 1, 0, 1) before normalization.
    // The start value is 0, which leaves the exact identity.
    fixtures::ExpectNear(MotionStopX(*constant).q, float4(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)), 1e-3f);
    EXPECT_EQ(MotionStartX(*constant).q, float4(0, 0, 0, 1));
}

TEST(ClipMotion, LoopDeltasAddTheCyclesBetweenPartialMovements)
{
    // A clip moving 1 m along z per loop, turning 90 degrees on the way.
    const xform start = Moved(0, 0, 0);
    const xform stop = Moved(0, 0, 1);
    const xform previous = Moved(0, 0, 0.9f);
    const xform current = Moved(0, 0, 0.1f);
    // With no boundary crossed the result is the plain difference, 0.1 - 0.9 = -0.8. With one
    // crossed it is the way to the stop plus the way from the start, 0.1 + 0.1 = 0.2. The loop
    // count therefore decides the result, even for the same two transforms.
    fixtures::ExpectNear(LoopDeltaX(current, previous, start, stop, 0).t, float4(0, 0, -0.8f, 0), 1e-6f);
    fixtures::ExpectNear(LoopDeltaX(current, previous, start, stop, 1).t, float4(0, 0, 0.2f, 0), 1e-6f);
    // From 0.25 of one loop to 0.75 two boundaries later: 0.75 + 1 + 0.75 = 2.5 m.
    fixtures::ExpectNear(LoopDeltaX(Moved(0, 0, 0.75f), Moved(0, 0, 0.25f), start, stop, 2).t, float4(0, 0, 2.5f, 0),
                         1e-5f);

    const xform turn = Moved(1, 0, 0, 90);
    fixtures::ExpectNear(RepeatXform(turn, 0).t, float4(0, 0, 0, 0), 0);
    EXPECT_EQ(RepeatXform(turn, -2), xform());
    const xform twice = RepeatXform(turn, 2);
    // The second step is taken in the frame turned by the first: (1, 0, 0) turned 90 degrees about
    // y is (0, 0, -1), and the sum is (1, 0, -1).
    fixtures::ExpectNear(twice.t, float4(1, 0, -1, 0), 1e-5f);
    fixtures::ExpectSameRotation(twice.q, Moved(0, 0, 0, 180).q, 1e-5f);
    xform scaled = turn;
    // Scale must not build up over repeated cycles, so the result has unit scale whatever the
    // input holds.
    scaled.s = float4(2, 2, 2, 1);
    EXPECT_EQ(RepeatXform(scaled, 3).s, float4(1, 1, 1, 1));
}

TEST(ClipMotion, VelocitiesRoundTripTheirDeltaAndAZeroTimeGivesNone)
{
    // 190 degrees lies past a half turn, where the quaternion's w is negative. The velocity must
    // then describe the 170 degree turn the other way, which ends in the same rotation.
    for (float degrees : {0.0f, 1.0f, 45.0f, 120.0f, 170.0f, 190.0f})
    {
        SCOPED_TRACE(degrees);
        MotionOutput output;
        output.m_DeltaTime = 0.02f;
        xform delta = Moved(0.1f, -0.2f, 0.3f);
        const float h = degrees * 3.14159265f / 360.0f;
        // The axis has unit length, 0.2304 + 0.36 + 0.4096 = 1, so delta.q is a unit quaternion
        // without normalization.
        const float4 axis(0.48f, 0.6f, 0.64f, 0);
        delta.q = float4(axis.x * std::sin(h), axis.y * std::sin(h), axis.z * std::sin(h), std::cos(h));
        SetVelocityFromDeltaX(output, delta);
        const float speed = std::sqrt(output.m_AngularVelocity.x * output.m_AngularVelocity.x +
                                      output.m_AngularVelocity.y * output.m_AngularVelocity.y +
                                      output.m_AngularVelocity.z * output.m_AngularVelocity.z);
        // Speed times the time step is the turned angle in radians. The bound sits slightly above
        // pi to leave room for rounding.
        EXPECT_LE(speed * output.m_DeltaTime, 3.1416f) << "the angle never exceeds pi";
        const xform back = MotionDeltaX(output);
        fixtures::ExpectNear(back.t, delta.t, 1e-5f);
        // The polynomial arcsine and sine hold the rotation to about 4e-4.
        fixtures::ExpectSameRotation(back.q, delta.q, 1e-3f);
    }
    // The delta time is left at its initial value, for which both velocities must be zero and the
    // delta read back must be the identity, although the transform passed in moves and turns.
    MotionOutput still;
    SetVelocityFromDeltaX(still, Moved(1, 2, 3, 40));
    EXPECT_EQ(still.m_Velocity, float4(0, 0, 0, 0));
    EXPECT_EQ(still.m_AngularVelocity, float4(0, 0, 0, 0));
    EXPECT_EQ(MotionDeltaX(still), xform());

    // A step too short to measure gives no velocity rather than an infinity.
    MotionOutput instant;
    // The reciprocal of 1e-40 would be 1e40, beyond the float maximum of about 3.4e38, so a check
    // for exactly zero would not be enough.
    instant.m_DeltaTime = 1e-40f;
    SetVelocityFromDeltaX(instant, Moved(1, 2, 3, 40));
    EXPECT_EQ(instant.m_Velocity, float4(0, 0, 0, 0));
    EXPECT_EQ(instant.m_AngularVelocity, float4(0, 0, 0, 0));
}

namespace
{
// A clip of one second whose seven curves from `first` (0 motion, 7 root) go linearly from the
// transform `from` to `to`, as two dense rows, with the same start and stop values.
class MotionClip
{
public:
    // The checks here are EXPECT rather than ASSERT because a fatal gtest assertion returns from
    // the function, which a constructor does not allow.
    MotionClip(uint32_t first, const xform& from, const xform& to)
    {
        constant = CreateClipMuscleConstant(blob);
        Clip* clip = CreateBlobRecord<Clip>(blob);
        constant->m_Clip.Set(clip);
        DenseClip& dense = clip->m_DenseClip;
        // Two frames at one sample per second span one second. The samples are stored frame by
        // frame, so entry 7 + i is curve i in the second frame.
        dense.m_FrameCount = 2;
        dense.m_CurveCount = 7;
        dense.m_SampleRate = 1.0f;
        EXPECT_TRUE(OffsetPtrArray::Resize(blob, dense.m_SampleArray, 14));
        EXPECT_TRUE(OffsetPtrArray::Resize(blob, constant->m_ValueArrayDelta, 7));
        const float a[7] = {from.t.x, from.t.y, from.t.z, from.q.x, from.q.y, from.q.z, from.q.w};
        const float b[7] = {to.t.x, to.t.y, to.t.z, to.q.x, to.q.y, to.q.z, to.q.w};
        for (uint32_t i = 0; i < 7; ++i)
        {
            dense.m_SampleArray[i] = a[i];
            dense.m_SampleArray[7 + i] = b[i];
            constant->m_ValueArrayDelta[i] = ValueDelta{a[i], b[i]};
            // Only the seven slots from first are mapped. The others keep no curve, which is what
            // makes a clip motion-only or root-only.
            constant->m_IndexArray[first + i] = int32_t(i);
        }
        constant->m_LoopTime = true;
        memory = CreateClipMemory(*clip, 7, blob);
    }

    // As the clip lasts one second, times and loop counts coincide: going from 0.25 to 2.75 is two
    // and a half loops. A fresh output is used on each call, while the clip memory is reused.
    MotionOutput Play(float from, float to, float speed = 1.0f)
    {
        ClipInput input;
        input.m_PreviousTime = from;
        input.m_Time = to;
        input.m_Speed = speed;
        MotionOutput output;
        EvaluateGenericClipMotion(*constant, input, output, *memory);
        return output;
    }

    // The constant, the clip and the clip memory are allocated from this blob, so the raw pointers
    // below are valid only as long as this object lives.
    memory::ChainedAllocator blob{4096};
    ClipMuscleConstant* constant = nullptr;
    ClipMemory* memory = nullptr;
};

float4 Yaw(float degrees)
{
    return Moved(0, 0, 0, degrees).q;
}
} // namespace

TEST(ClipMotion, GenericMotionCurvesAcrossLoopsAndAtRest)
{
    // One metre along z per loop.
    MotionClip walk(0, Moved(0, 0, 0), Moved(0, 0, 1));

    struct Case
    {
        const char* what;
        float from;
        float to;
        float speed;
        float distance;
        float deltaTime;
    };

    // The speed divides the time step but leaves the distance alone: 0.2 s of clip at speed 2
    // takes 0.1 s. The long step adds 0.75 to the stop, one full loop and 0.75 from the start.
    const Case cases[] = {
        {"within a loop", 0.2f, 0.4f, 1, 0.2f, 0.2f},
        {"across one boundary: to the stop, then from the start", 0.9f, 1.1f, 1, 0.2f, 0.2f},
        {"two and a half loops in one frame", 0.25f, 2.75f, 1, 2.5f, 2.5f},
        {"twice as fast", 0.2f, 0.4f, 2, 0.2f, 0.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const MotionOutput output = walk.Play(c.from, c.to, c.speed);
        EXPECT_NEAR(output.m_DeltaTime, c.deltaTime, 1e-5f);
        // The distance is read back from the velocity and the delta time, so an error in either
        // one shows up here.
        EXPECT_NEAR(MotionDeltaPosition(output).z, c.distance, 1e-4f);
        EXPECT_NEAR(output.m_MotionX.t.z, std::fmod(c.to, 1.0f), 1e-4f);
        EXPECT_EQ(output.m_MotionStopX.t.z, 1.0f);
    }
    // At speed 0 the clip step cannot be divided by the speed, so a delta time and velocities of
    // zero are expected even though the two times differ.
    const MotionOutput still = walk.Play(0.2f, 0.4f, 0.0f);
    EXPECT_EQ(still.m_DeltaTime, 0.0f);
    EXPECT_EQ(still.m_Velocity, float4(0, 0, 0, 0));
    EXPECT_EQ(still.m_AngularVelocity, float4(0, 0, 0, 0));
    // 3e38 - (-3e38) = 6e38 does not fit in a float and becomes infinity.
    const MotionOutput overflowing = walk.Play(-3e38f, 3e38f, 1e-3f);
    EXPECT_EQ(overflowing.m_DeltaTime, 0.0f) << "a clip step that overflows counts as none";
    EXPECT_EQ(overflowing.m_Velocity, float4(0, 0, 0, 0));

    walk.constant->m_LoopTime = false;
    const MotionOutput same = walk.Play(0.5f, 0.5f);
    EXPECT_EQ(MotionDeltaX(same), xform()) << "equal times on a clip that does not loop";
    // 1.3 is clamped to 1, which leaves 1 - 0.5 = 0.5 m.
    EXPECT_NEAR(MotionDeltaPosition(walk.Play(0.5f, 1.3f)).z, 0.5f, 1e-5f) << "clamped at the end";
}

TEST(ClipMotion, RootOnlyClipsTurnOnlyAboutTheVerticalAndTakeTheOffsets)
{
    // The root climbs 1 m and moves 1 m forward while it pitches 40 degrees and turns 20.
    xform end = Moved(0, 1, 1);
    const float p = 40.0f * 3.14159265f / 360.0f;
    end.q = math::Normalize4(math::QuatMul(Yaw(20), float4(std::sin(p), 0, 0, std::cos(p))));
    // Starting at slot 7 fills only the root curves, so the motion has to be derived from the root
    // transform.
    MotionClip clip(7, Moved(0, 0, 0), end);
    clip.constant->m_LoopTime = false;
    clip.constant->m_KeepOriginalPositionY = false;
    MotionOutput output = clip.Play(0.0f, 0.5f);
    // The comparison with zero is exact: the pitch has to be removed from the rotation, not merely
    // made small, and the angular velocity must follow.
    EXPECT_EQ(output.m_MotionX.q.x, 0.0f);
    EXPECT_EQ(output.m_MotionX.q.z, 0.0f);
    EXPECT_EQ(output.m_AngularVelocity.x, 0.0f);
    EXPECT_EQ(output.m_AngularVelocity.z, 0.0f);
    EXPECT_GT(output.m_AngularVelocity.y, 0.0f);
    // Half the clip climbs about 0.5 m, and the bound of 0.4 leaves some slack.
    EXPECT_GT(MotionDeltaPosition(output).y, 0.4f);

    // This flag takes the vertical part out of the delta, while the forward movement of about 0.5
    // m stays.
    clip.constant->m_LoopBlendPositionY = true;
    output = clip.Play(0.0f, 0.5f);
    EXPECT_EQ(MotionDeltaPosition(output).y, 0.0f) << "no vertical delta";
    EXPECT_GT(MotionDeltaPosition(output).z, 0.4f);

    clip.constant->m_LoopBlendPositionY = false;
    clip.constant->m_OrientationOffsetY = 30.0f;
    clip.constant->m_Level = 0.5f;
    // At time 0 the root is at the origin with no turn, so what remains is the level and the
    // orientation offset alone.
    output = clip.Play(0.0f, 0.0f);
    EXPECT_NEAR(output.m_MotionX.t.y, 0.5f, 1e-6f) << "raised by the level";
    fixtures::ExpectSameRotation(output.m_MotionX.q, Yaw(30), 1e-3f);
    clip.constant->m_OrientationOffsetY = -200.0f;
    // -200 degrees wraps to 160.
    fixtures::ExpectSameRotation(clip.Play(0.0f, 0.0f).m_MotionStartX.q, Yaw(160), 1e-3f);
}

TEST(ClipMotion, HumanoidPreparationReadsThePreviousTransforms)
{
    MotionClip clip(0, Moved(0, 0, 0), Moved(0, 0, 2));
    ClipInput input;
    input.m_PreviousTime = 1.25f;
    input.m_Time = 1.5f;
    MotionOutput output;
    PrepareHumanoidClipMotion(*clip.constant, input, output, *clip.memory);
    // Time 1.25 is 0.25 into the second loop, and 0.25 * 2 m = 0.5 m. Reading the current time 1.5
    // by mistake would give 1 m.
    EXPECT_NEAR(output.m_PrevMotionX.t.z, 0.5f, 1e-5f);
    EXPECT_EQ(output.m_PrevRootX, xform());
    input.m_Speed = -1.0f;
    PrepareHumanoidClipMotion(*clip.constant, input, output, *clip.memory);
    // A negative speed mirrors the fraction: 1 - 0.25 = 0.75, and 0.75 * 2 m = 1.5 m.
    EXPECT_NEAR(output.m_PrevMotionX.t.z, 1.5f, 1e-5f) << "backwards from the end";
}

TEST(ClipMotion, HumanPosesFromSampledValuesAndFromTheStartValues)
{
    memory::ChainedAllocator blob(4096);
    ClipMuscleConstant* clip = CreateClipMuscleConstant(blob);
    // Curve 0 the root's T.y, 1 the left hand goal's Q.y, 2 muscle 51, 3 the right hand's last
    // finger value; the root rotation has no curve.
    clip->m_IndexArray[8] = 0;
    // Goals take seven slots each from 14, so this is slot 32: goal 2, fifth component, Q.y.
    // Muscle 51 below lands on slot 93, the last one before the fingers.
    clip->m_IndexArray[14 + 7 * 2 + 4] = 1;
    clip->m_IndexArray[42 + 51] = 2;
    clip->m_IndexArray[133] = 3;
    const float values[] = {1.5f, 1.0f, 0.25f, -0.5f};
    HumanPose pose;
    // The pose is filled with stray values first, to show that slots without a curve are
    // overwritten with defaults rather than left as they were.
    pose.m_RootX.s = float4(3, 3, 3, 3);
    pose.m_DoFArray[0] = 9.0f;
    HumanPoseFromClipValues(*clip, values, pose);
    EXPECT_EQ(pose.m_RootX.t, float4(0, 1.5f, 0, 0));
    EXPECT_EQ(pose.m_RootX.q, float4(0, 0, 0, 1));
    EXPECT_EQ(pose.m_RootX.s, float4(1, 1, 1, 1));
    // Only Q.y has a curve, with value 1. The missing w is filled with 1 and the result is
    // normalized.
    fixtures::ExpectNear(pose.m_GoalArray[2].m_X.q, float4(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)), 1e-3f);
    EXPECT_EQ(pose.m_GoalArray[0].m_X, xform());
    EXPECT_EQ(pose.m_DoFArray[51], 0.25f);
    EXPECT_EQ(pose.m_DoFArray[0], 0.0f) << "a missing muscle reads 0";
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[19], -0.5f);
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[19], 0.0f);

    ASSERT_TRUE(OffsetPtrArray::Resize(blob, clip->m_ValueArrayDelta, 4));
    for (uint32_t i = 0; i < 4; ++i)
    {
        // The start values are twice the sampled ones and the stop values are 100, so reading the
        // wrong source gives a clearly different number: the root's T.y must be 1.5 * 2 = 3.
        clip->m_ValueArrayDelta[i] = ValueDelta{values[i] * 2, 100.0f};
    }
    HumanPose start;
    HumanPoseFromDeltaStart(*clip, start);
    EXPECT_EQ(start.m_RootX.t.y, 3.0f);
    EXPECT_EQ(start.m_DoFArray[51], 0.5f);
    EXPECT_EQ(start.m_RightHandPose.m_DoFArray[19], -1.0f);
}
