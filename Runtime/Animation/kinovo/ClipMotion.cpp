/*
 * Turns a clip's motion, root and foot curves into the movement between two normalized times,
 * stored as linear and angular velocity with a delta time. The generic path samples both ends
 * itself and uses the motion curves, or else the root's vertical turn. The humanoid path takes its
 * previous transforms from the output, where the prepare step must have put them, and also
 * rewrites the pose relative to the current motion. Both build a relative transform, join it
 * across loop boundaries and set the delta time before the velocities that are divided by it. The
 * delta functions multiply those velocities back into a transform.
 */
#include "Runtime/Animation/kinovo/ClipMotion.h"

#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/kinovo/ClipSampling.h"
#include "Runtime/Animation/kinovo/EvaluationRecords.h"
#include "Runtime/Animation/kinovo/FastMath.h"
#include "Runtime/Animation/kinovo/GenericCurveTable.h"
#include "Runtime/Animation/kinovo/HumanPoseOperations.h"
#include "Runtime/Animation/kinovo/KernelMath.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kinovo
{
namespace
{
// Positions in m_IndexArray where each run of seven curves begins: the motion takes 0 to 6 and the
// root 7 to 13.
constexpr uint32_t kMotionFirstCurve = 0;
constexpr uint32_t kRootFirstCurve = 7;
constexpr uint32_t kGoalFirstCurve = kFirstHumanoidCurve;

// The seven curves from `first` (translation x, y, z, then rotation x, y, z, w), each from `read`
// when the clip carries it; a missing translation is 0 and a missing rotation w 1.
template <class Read>
xform ReadXform(const ClipMuscleConstant& clip, uint32_t first, Read read)
{
    float values[7] = {0, 0, 0, 0, 0, 0, 1};
    for (uint32_t i = 0; i < 7; ++i)
    {
        // m_IndexArray maps a fixed position to the clip's own curve number. A negative entry
        // keeps the default, so a clip without rotation curves still gives the unit rotation.
        const int32_t index = clip.m_IndexArray[first + i];
        if (index >= 0)
        {
            values[i] = read(uint32_t(index));
        }
    }
    xform x;
    x.t = float4(values[0], values[1], values[2], 0.0f);
    x.q = math::Normalize4(float4(values[3], values[4], values[5], values[6]));
    return x;
}

// Samples each carried curve separately at one clip time; a clip without curve data gives the
// default xform.
xform SampledXform(const ClipMuscleConstant& clip, ClipMemory& memory, uint32_t first, float clipTime)
{
    const Clip* data = clip.m_Clip.Get();
    if (data == nullptr)
    {
        return xform();
    }
    return ReadXform(clip, first, [&](uint32_t index) { return SampleClipCurve(*data, clipTime, memory, index); });
}

xform RangeXform(const ClipMuscleConstant& clip, uint32_t first, bool stop)
{
    return ReadXform(clip, first,
                     [&](uint32_t index)
                     {
                         // The range comes from stored values, not from sampling; an index past
                         // the delta array reads 0 instead of memory outside it.
                         if (index >= clip.m_ValueArrayDelta.size)
                         {
                             return 0.0f;
                         }
                         const ValueDelta& delta = clip.m_ValueArrayDelta[index];
                         return stop ? delta.m_Stop : delta.m_Start;
                     });
}

bool HasCurves(const ClipMuscleConstant& clip, uint32_t first)
{
    for (uint32_t i = 0; i < kMotionCurveCount; ++i)
    {
        if (clip.m_IndexArray[first + i] != -1)
        {
            return true;
        }
    }
    return false;
}

float Length3(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The turn about the vertical axis of a rotation.
float4 YawOnly(const float4& q)
{
    // Dropping x and z and normalizing again leaves the twist about y: (0.5, 0.5, 0.5, 0.5)
    // becomes about (0, 0.707, 0, 0.707), a quarter turn.
    return math::Normalize4(float4(0.0f, q.y, 0.0f, q.w));
}

// A delta's rotation through its (x, y, z) / w form, keeping only the vertical part.
float4 DeltaYawOnly(const float4& q)
{
    const float w = q.w != 0.0f ? q.w : 1e-6f;
    return math::Normalize4(float4(0.0f, q.y / w, 0.0f, 1.0f));
}

// The clip's offset turn about the vertical axis.
float4 OffsetRotation(const ClipMuscleConstant& clip, const float4& startRotation)
{
    constexpr float kTwoPi = 6.28318531f;
    float angle = clip.m_OrientationOffsetY * 0.017453292f;
    if (std::isfinite(angle))
    {
        // Wraps to the nearest equal angle within half a turn: 270 degrees is 0.75 of a turn,
        // rounds to one whole turn and becomes -90.
        angle -= kTwoPi * std::nearbyint(angle / kTwoPi);
    }
    else
    {
        angle = 0.0f;
    }
    // The half angle stays just inside a quarter turn either way, so the cosine does not go
    // negative through rounding at the ends.
    const float h = std::clamp(0.5f * angle, -1.5707954f, 1.5707954f);
    float4 r = math::Normalize4(float4(0.0f, math::fastsin(h), 0.0f, math::fastcos(h)));
    if (clip.m_KeepOriginalOrientation)
    {
        // Multiplied onto the start rotation later, the conjugate cancels it, so the start ends up
        // with the offset turn alone.
        r = math::Normalize4(math::QuatMul(r, math::QuatConj(startRotation)));
    }
    return r;
}

// Offsets of the vertical, root-derived motion transforms: the turn and the level (the pose's own
// start taken out when the clip keeps its original orientation or position).
struct LoopPoseOffset
{
    float4 rotation;
    float4 translation;
};

LoopPoseOffset ComputeLoopPoseOffset(const ClipMuscleConstant& clip, const xform& start)
{
    LoopPoseOffset offset;
    offset.rotation = OffsetRotation(clip, start.q);
    offset.translation = float4(0.0f, clip.m_Level, 0.0f, 0.0f);
    if (clip.m_KeepOriginalPositionY)
    {
        // With level 0.2 and a start height of 1.0 the offset is -0.8, which puts the start at
        // exactly the level; without the flag the level is added to the clip's own height.
        offset.translation.y = clip.m_Level - start.t.y;
    }
    if (clip.m_KeepOriginalPositionXZ)
    {
        offset.translation.x = -start.t.x;
        offset.translation.z = -start.t.z;
    }
    return offset;
}

void ApplyLoopPoseOffset(const LoopPoseOffset& offset, xform& x)
{
    // The translation is shifted but not turned by the offset rotation, so the turn changes the
    // facing and not the path.
    x.t = float4(x.t.x + offset.translation.x, x.t.y + offset.translation.y, x.t.z + offset.translation.z, 0.0f);
    x.q = math::Normalize4(math::QuatMul(offset.rotation, x.q));
}

// The offsets on all four transforms, then the loop-blend options that pin the stop, previous and
// current ones to the start.
void ApplyLoopPoseOptions(const ClipMuscleConstant& clip, xform& start, xform& stop, xform& previous, xform& current)
{
    // The offset is taken from the start before the loop below moves the start itself; all four
    // transforms must get the same one.
    const LoopPoseOffset offset = ComputeLoopPoseOffset(clip, start);
    for (xform* x : {&start, &stop, &previous, &current})
    {
        ApplyLoopPoseOffset(offset, *x);
    }
    // Pinning comes after the offsets, so the others copy the start's final values. A component
    // that is equal in all four adds no movement to the delta.
    for (xform* x : {&stop, &previous, &current})
    {
        if (clip.m_LoopBlendOrientation)
        {
            x->q = start.q;
        }
        if (clip.m_LoopBlendPositionY)
        {
            x->t.y = start.t.y;
        }
        if (clip.m_LoopBlendPositionXZ)
        {
            x->t.x = start.t.x;
            x->t.z = start.t.z;
        }
    }
}

// Translation and rotation only: a.t + rotate(a.q, b.t), normalize(a.q b.q); the scale is a's.
xform Rigid(const xform& a, const xform& b)
{
    xform x = a;
    x.t = math::QuatRotate(a.q, b.t);
    x.t = float4(a.t.x + x.t.x, a.t.y + x.t.y, a.t.z + x.t.z, 0.0f);
    x.q = math::Normalize4(math::QuatMul(a.q, b.q));
    return x;
}

// Rigid(RigidInverse(a), b) expresses b in a's frame: with no rotation, a at x = 1 and b at x = 3
// give x = 2. The conjugate is an inverse only for a unit rotation.
xform RigidInverse(const xform& a)
{
    xform x;
    x.q = math::QuatConj(a.q);
    const float4 t = math::QuatRotate(x.q, a.t);
    x.t = float4(-t.x, -t.y, -t.z, 0.0f);
    return x;
}

xform Vertical(const xform& x)
{
    xform result;
    result.t = x.t;
    result.q = YawOnly(x.q);
    return result;
}

// The root (reduced to the vertical axis) with its height lowered to its lowest foot.
xform VerticalFromRoot(const xform& root, const xform& leftFoot, const xform& rightFoot, bool heightFromFeet)
{
    xform result = Vertical(root);
    if (heightFromFeet)
    {
        // The feet are stored relative to the root, so the full root, tilt included, carries them
        // out before the heights are compared. Heights of 1.0, 0.1 and 0.05 give 0.05.
        result.t.y = std::min({root.t.y, Rigid(root, leftFoot).t.y, Rigid(root, rightFoot).t.y});
    }
    return result;
}

// Reflects across the plane x = 0: the sideways position and the turns about y and z change sign,
// the turn about x stays. Applying it twice gives the input back.
xform Mirrored(const xform& x)
{
    xform result = x;
    result.t.x = -x.t.x;
    result.q.y = -x.q.y;
    result.q.z = -x.q.z;
    return result;
}

// Fills the pose's curves from `read` (a clip curve index to its value).
template <class Read>
void FillHumanPose(const ClipMuscleConstant& clip, HumanPose& pose, Read read)
{
    pose.m_RootX = ReadXform(clip, kRootFirstCurve, read);
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
    {
        const xform goal = ReadXform(clip, kGoalFirstCurve + 7 * g, read);
        // Only translation and rotation are stored, so the goal's scale stays what the pose
        // already held.
        pose.m_GoalArray[g].m_X.t = goal.t;
        pose.m_GoalArray[g].m_X.q = goal.q;
    }
    const auto value = [&](uint32_t entry)
    {
        const int32_t index = clip.m_IndexArray[entry];
        return index >= 0 ? read(uint32_t(index)) : 0.0f;
    };
    // The runs follow each other without gaps: goals, body values, left fingers, right fingers.
    // Changing one count moves every run after it.
    constexpr uint32_t kFirstMuscle = kGoalFirstCurve + 7 * HumanPose::kGoalCount;
    for (uint32_t i = 0; i < HumanPose::kDoFCount; ++i)
    {
        pose.m_DoFArray[i] = value(kFirstMuscle + i);
    }
    constexpr uint32_t kFirstFinger = kFirstMuscle + HumanPose::kDoFCount;
    for (uint32_t i = 0; i < HandPose::kDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = value(kFirstFinger + i);
        pose.m_RightHandPose.m_DoFArray[i] = value(kFirstFinger + HandPose::kDoFCount + i);
    }
}

// A velocity over a step too short to measure (its quotient overflows) is none: an infinity here
// would turn into NaN in every later product with 0.
float4 FiniteOrZero(const float4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : float4(0.0f, 0.0f, 0.0f, 0.0f);
}

// The clip seconds between the input's two times; 0 at speed 0, and 0 for a step that overflows,
// which would otherwise turn every velocity into NaN.
float ClipDeltaTime(const ClipMuscleConstant& clip, const ClipInput& input)
{
    // The times are fractions of the clip: from 0.25 to 0.5 in a clip of 2 seconds at speed 2
    // gives 0.25. The sign comes from the two times alone, since the speed enters by its size.
    const float speed = input.m_Speed;
    const float dt =
        speed != 0.0f ? (input.m_Time - input.m_PreviousTime) * (clip.m_StopTime - clip.m_StartTime) / std::fabs(speed)
                      : 0.0f;
    return std::isfinite(dt) ? dt : 0.0f;
}

int32_t WholeLoopsBetween(float from, float to)
{
    // The bound is the largest float below 2^31, so the cast cannot overflow; a NaN fails the
    // comparison too and counts as no loops.
    const float loops = std::fabs(to - from);
    return loops < 2147483520.0f ? int32_t(loops) : 0;
}
} // namespace

xform EvaluateMotionX(const ClipMuscleConstant& clip, ClipMemory& memory, float clipTime)
{
    return SampledXform(clip, memory, kMotionFirstCurve, clipTime);
}

xform EvaluateRootX(const ClipMuscleConstant& clip, ClipMemory& memory, float clipTime)
{
    return SampledXform(clip, memory, kRootFirstCurve, clipTime);
}

xform EvaluateGoalX(const ClipMuscleConstant& clip, ClipMemory& memory, uint32_t goal, float clipTime)
{
    // Each goal owns seven curves, and an index above 3 reads goal 3, so the run stays within the
    // four goals.
    return SampledXform(clip, memory, kGoalFirstCurve + 7 * std::min(goal, 3u), clipTime);
}

xform MotionStartX(const ClipMuscleConstant& clip)
{
    return RangeXform(clip, kMotionFirstCurve, false);
}

xform MotionStopX(const ClipMuscleConstant& clip)
{
    return RangeXform(clip, kMotionFirstCurve, true);
}

xform RootStartX(const ClipMuscleConstant& clip)
{
    return RangeXform(clip, kRootFirstCurve, false);
}

xform RootStopX(const ClipMuscleConstant& clip)
{
    return RangeXform(clip, kRootFirstCurve, true);
}

bool HasMotionCurves(const ClipMuscleConstant& clip)
{
    return HasCurves(clip, kMotionFirstCurve);
}

bool HasRootCurves(const ClipMuscleConstant& clip)
{
    return HasCurves(clip, kRootFirstCurve);
}

xform RepeatXform(const xform& x, int32_t n)
{
    // By squaring, so a frame that spans many loops costs a few compositions.
    xform step = x;
    // Scale is left out of the step, or it would multiply up with each loop.
    step.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    xform result;
    // For n = 5, binary 101, the result takes the step once and then its fourth power, in three
    // rounds. Zero or less returns the default xform.
    for (uint32_t left = n > 0 ? uint32_t(n) : 0u; left != 0; left >>= 1)
    {
        if ((left & 1u) != 0)
        {
            result = math::Compose(result, step);
        }
        step = math::Compose(step, step);
    }
    return result;
}

// The result is the movement as seen from `previous`. On a line with start 0, stop 10, previous 8
// and current 3, one boundary gives 2 + 3 = 5 and two give 15. For backward play the caller must
// hand in start and stop exchanged.
xform LoopDeltaX(const xform& current, const xform& previous, const xform& start, const xform& stop, int32_t k)
{
    if (k <= 0)
    {
        return math::InverseCompose(previous, current);
    }
    const xform toStop = math::InverseCompose(previous, stop);
    const xform fromStart = math::InverseCompose(start, current);
    // k boundaries crossed hold k - 1 whole cycles between the two partial movements.
    const xform cycles = RepeatXform(math::InverseCompose(start, stop), k - 1);
    return math::Compose(math::Compose(toStop, cycles), fromStart);
}

float4 MotionDeltaPosition(const MotionOutput& output)
{
    const float dt = output.m_DeltaTime;
    const float4& v = output.m_Velocity;
    return float4(v.x * dt, v.y * dt, v.z * dt, 0.0f);
}

float4 MotionDeltaRotation(const MotionOutput& output)
{
    const float dt = output.m_DeltaTime;
    const float4& w = output.m_AngularVelocity;
    const float4 b(w.x * dt, w.y * dt, w.z * dt, 0.0f);
    const float a = Length3(b);
    // Written so that a NaN length also returns the unit rotation; the division by the length
    // below needs it above 0.
    if (!(a > 0.0f))
    {
        return float4(0.0f, 0.0f, 0.0f, 1.0f);
    }
    // The angular velocity times the step is an axis scaled by its angle; dividing by the angle
    // and multiplying by the sine of half of it gives the quaternion's vector part.
    const float s = math::fastsin(0.5f * a) / a;
    return float4(b.x * s, b.y * s, b.z * s, math::fastcos(0.5f * a));
}

xform MotionDeltaX(const MotionOutput& output)
{
    xform x;
    x.t = MotionDeltaPosition(output);
    x.q = MotionDeltaRotation(output);
    return x;
}

void SetMotionVelocity(MotionOutput& output, const float4& translation)
{
    // m_DeltaTime must already be set for this step: a move of 0.5 over 0.25 gives velocity 2, and
    // a zero step gives none.
    const float dt = output.m_DeltaTime;
    output.m_Velocity = dt != 0.0f
                            ? FiniteOrZero(float4(translation.x / dt, translation.y / dt, translation.z / dt, 0.0f))
                            : float4(0.0f, 0.0f, 0.0f, 0.0f);
}

void SetAngularVelocityFromDelta(MotionOutput& output, const float4& rotation)
{
    float4 q = math::Normalize4(rotation);
    // q and -q are one rotation; the one with w >= 0 turns by at most pi about its vector part.
    if (q.w < 0.0f)
    {
        q = float4(-q.x, -q.y, -q.z, -q.w);
    }
    const float dt = output.m_DeltaTime;
    // The vector part's length is the sine of half the angle; rounding can push it above 1, where
    // the arcsine is undefined.
    const float j = std::min(Length3(q), 1.0f);
    if (dt == 0.0f || !(j > 0.0f))
    {
        output.m_AngularVelocity = float4(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    // Twice the arcsine is the angle, and dividing by j makes the vector part a unit axis. A
    // quarter turn about y over 0.5 has j about 0.707 and angle 1.571, which gives about 3.142
    // around y.
    const float scale = 2.0f * math::fastasin(j) / (j * dt);
    output.m_AngularVelocity = FiniteOrZero(float4(q.x * scale, q.y * scale, q.z * scale, 0.0f));
}

void SetVelocityFromDeltaX(MotionOutput& output, const xform& delta)
{
    SetMotionVelocity(output, delta.t);
    SetAngularVelocityFromDelta(output, delta.q);
}

// `values` is indexed by the clip's own curve numbers without a bounds check, so it must cover
// every one that the pose's m_IndexArray entries name.
void HumanPoseFromClipValues(const ClipMuscleConstant& clip, const float* values, HumanPose& pose)
{
    FillHumanPose(clip, pose, [values](uint32_t index) { return values[index]; });
}

void HumanPoseFromDeltaStart(const ClipMuscleConstant& clip, HumanPose& pose)
{
    FillHumanPose(clip, pose,
                  [&clip](uint32_t index)
                  { return index < clip.m_ValueArrayDelta.size ? clip.m_ValueArrayDelta[index].m_Start : 0.0f; });
}

void EvaluateGenericClipMotion(const ClipMuscleConstant& clip, const ClipInput& input, MotionOutput& output,
                               ClipMemory& memory)
{
    // Cleared first, so a clip with neither kind of curve reports no movement when it returns
    // early below.
    output.m_Velocity = float4(0.0f, 0.0f, 0.0f, 0.0f);
    output.m_AngularVelocity = float4(0.0f, 0.0f, 0.0f, 0.0f);
    output.m_MotionX = xform();
    const bool motion = HasMotionCurves(clip);
    const bool root = !motion && HasRootCurves(clip);
    if (!motion && !root)
    {
        return;
    }
    const float speed = input.m_Speed;
    const float cycle = clip.m_CycleOffset + input.m_CycleOffset;
    // Both times use the same cycle offset and direction; only then does the difference of their
    // whole loops count the boundaries between them.
    const ClipTime previousTime =
        ComputeClipTime(clip.m_LoopTime, speed < 0.0f, input.m_PreviousTime, clip.m_StartTime, clip.m_StopTime, cycle);
    const ClipTime currentTime =
        ComputeClipTime(clip.m_LoopTime, speed < 0.0f, input.m_Time, clip.m_StartTime, clip.m_StopTime, cycle);

    xform start;
    xform stop;
    xform previous;
    xform current;
    if (motion)
    {
        start = MotionStartX(clip);
        stop = MotionStopX(clip);
        previous = EvaluateMotionX(clip, memory, previousTime.m_Time);
        current = EvaluateMotionX(clip, memory, currentTime.m_Time);
    }
    else
    {
        start = RootStartX(clip);
        stop = RootStopX(clip);
        previous = EvaluateRootX(clip, memory, previousTime.m_Time);
        current = EvaluateRootX(clip, memory, currentTime.m_Time);
        for (xform* x : {&start, &stop, &previous, &current})
        {
            // Reduced to the vertical turn before the options, because the offset may cancel the
            // start's rotation and must itself stay a turn about the vertical axis.
            x->q = YawOnly(x->q);
        }
        ApplyLoopPoseOptions(clip, start, stop, previous, current);
    }
    // Stored before the exchange below, so start and stop keep the clip's own order in reverse
    // play too.
    output.m_MotionX = current;
    output.m_MotionStartX = start;
    output.m_MotionStopX = stop;

    xform delta;
    if (!clip.m_LoopTime)
    {
        // Equal times leave the delta at its default, without the rounding of an inverse times
        // itself.
        if (input.m_PreviousTime != input.m_Time)
        {
            delta = math::InverseCompose(previous, current);
        }
    }
    else
    {
        // At speed -1, going from whole loop 0 to 1 gives crossed = 1, so the signs differ and the
        // ends are exchanged; going from 1 to 0 at that speed keeps them.
        const float crossed = currentTime.m_WholeLoops - previousTime.m_WholeLoops;
        // Played backwards, a loop boundary leads from the start to the stop.
        if (crossed != 0.0f && (crossed < 0.0f) != (speed < 0.0f))
        {
            std::swap(start, stop);
        }
        delta = LoopDeltaX(current, previous, start, stop,
                           WholeLoopsBetween(previousTime.m_WholeLoops, currentTime.m_WholeLoops));
    }
    if (root)
    {
        // Pinning has already made these components nearly equal; writing exact zeros and the unit
        // rotation removes what rounding left, which would otherwise add up as drift.
        delta.q = clip.m_LoopBlendOrientation ? float4(0.0f, 0.0f, 0.0f, 1.0f) : DeltaYawOnly(delta.q);
        if (clip.m_LoopBlendPositionY)
        {
            delta.t.y = 0.0f;
        }
        if (clip.m_LoopBlendPositionXZ)
        {
            delta.t.x = 0.0f;
            delta.t.z = 0.0f;
        }
    }
    // Must come before the velocities, which divide by it.
    output.m_DeltaTime = ClipDeltaTime(clip, input);
    SetVelocityFromDeltaX(output, delta);
}

// Samples the previous transforms at the time EvaluateHumanoidClipMotion works out for the same
// input. That call rewrites the two previous feet in place, so this one must run again before each
// evaluation.
void PrepareHumanoidClipMotion(const ClipMuscleConstant& clip, const ClipInput& input, MotionOutput& output,
                               ClipMemory& memory)
{
    const ClipTime previous =
        ComputeClipTime(clip.m_LoopTime, input.m_Speed < 0.0f, input.m_PreviousTime, clip.m_StartTime, clip.m_StopTime,
                        clip.m_CycleOffset + input.m_CycleOffset);
    output.m_PrevMotionX = EvaluateMotionX(clip, memory, previous.m_Time);
    output.m_PrevRootX = EvaluateRootX(clip, memory, previous.m_Time);
    output.m_PrevLeftFootX = EvaluateGoalX(clip, memory, 0, previous.m_Time);
    output.m_PrevRightFootX = EvaluateGoalX(clip, memory, 1, previous.m_Time);
}

void EvaluateHumanoidClipMotion(const ClipMuscleConstant& clip, const ClipInput& input, const float* values,
                                MotionOutput& output, HumanPose& pose, ClipMemory& memory)
{
    const float speed = input.m_Speed;
    const bool reverse = speed < 0.0f;
    const float cycle = clip.m_CycleOffset + input.m_CycleOffset;
    const auto timeOf = [&](float u)
    {
        return ComputeClipTime(clip.m_LoopTime, reverse, u, clip.m_StartTime, clip.m_StopTime, cycle);
    };
    const ClipTime previousTime = timeOf(input.m_PreviousTime);
    const ClipTime currentTime = timeOf(input.m_Time);
    const float wp = clip.m_LoopTime ? previousTime.m_WholeLoops : 0.0f;
    const float wc = clip.m_LoopTime ? currentTime.m_WholeLoops : 0.0f;
    // The clip's flag and the input's flag cancel: both set plays the clip unmirrored.
    const bool mirror = clip.m_Mirror != (input.m_Mirror != 0);
    const bool motion = HasMotionCurves(clip);

    // The root at the clip's end.
    const xform endRoot = Rigid(clip.m_StartX, RigidInverse(clip.m_DeltaPose.m_RootX));
    HumanPoseFromClipValues(clip, values, pose);
    // Copied before the loop blend and the rebasing below change the pose; the current motion and
    // the pose's final root both come from this unblended root.
    const xform rootRead = pose.m_RootX;

    xform start;
    xform stop;
    xform previous;
    xform current;
    LoopPoseOffset offset{float4(0.0f, 0.0f, 0.0f, 1.0f), float4(0.0f, 0.0f, 0.0f, 0.0f)};
    if (motion)
    {
        start = MotionStartX(clip);
        stop = MotionStopX(clip);
        previous = output.m_PrevMotionX;
        current = EvaluateMotionX(clip, memory, currentTime.m_Time);
    }
    else
    {
        const bool feet = clip.m_HeightFromFeet;
        start = VerticalFromRoot(clip.m_StartX, clip.m_LeftFootStartX, clip.m_RightFootStartX, feet);
        // The delta pose holds the start relative to the stop, so the start times its inverse
        // gives the stop. The feet are found the same way.
        stop =
            VerticalFromRoot(endRoot, Rigid(clip.m_LeftFootStartX, RigidInverse(clip.m_DeltaPose.m_GoalArray[0].m_X)),
                             Rigid(clip.m_RightFootStartX, RigidInverse(clip.m_DeltaPose.m_GoalArray[1].m_X)), feet);
        // The previous feet must still be relative to the previous root here; they are moved into
        // the motion's frame further down.
        previous = VerticalFromRoot(output.m_PrevRootX, output.m_PrevLeftFootX, output.m_PrevRightFootX, feet);
        current = VerticalFromRoot(rootRead, pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X, feet);
        offset = ComputeLoopPoseOffset(clip, start);
        ApplyLoopPoseOptions(clip, start, stop, previous, current);
        output.m_PivotXZWeight = clip.m_LoopBlendPositionXZ ? 0.0f : 1.0f;
    }

    // The match target: exactly 1 reads the end of the clip, not reversed.
    const bool noTarget = input.m_TargetTime == 1.0f;
    const ClipTime targetTime = timeOf(input.m_TargetTime);
    const float targetClipTime = noTarget ? clip.m_StopTime : targetTime.m_Time;
    const float targetWhole = noTarget || !clip.m_LoopTime ? 0.0f : targetTime.m_WholeLoops;
    xform targetRoot = noTarget ? endRoot : EvaluateRootX(clip, memory, targetClipTime);
    xform targetMotion = motion ? (noTarget ? stop : EvaluateMotionX(clip, memory, targetClipTime)) : xform();
    // Indices below 2 select no goal; 2 reads goal 0, the left foot, and 3 reads goal 1. Under
    // mirroring, flipping the low bit makes 2 read goal 1.
    const int32_t targetGoal = input.m_TargetIndex - 2;
    xform targetGoalX;
    if (targetGoal >= 0)
    {
        // A mirrored clip's left side plays the other side.
        const uint32_t goal = mirror ? uint32_t(targetGoal) ^ 1u : uint32_t(targetGoal);
        targetGoalX = EvaluateGoalX(clip, memory, goal, targetClipTime);
    }

    if (clip.m_LoopTime && clip.m_LoopBlend)
    {
        HumanPose blend;
        // The delta pose leads from the stop back to the start, so a weight growing through the
        // cycle closes the gap at the loop. What it adds to the root is dropped, as the root is
        // rebuilt from `rootRead`.
        HumanPoseWeight(blend, clip.m_DeltaPose, currentTime.m_Normalized);
        HumanPoseAdd(pose, pose, blend);
        if (!motion)
        {
            // The target gets the same offset as the current motion, so that both are in one space
            // when they are compared.
            targetMotion = Vertical(targetRoot);
            ApplyLoopPoseOffset(offset, targetMotion);
        }
        const float loops = targetWhole - wc;
        // Whole loops from now to the target: 3 against 1 gives two cycles. A target in an earlier
        // loop gives a negative count, which RepeatXform treats as none.
        const int32_t k = std::fabs(loops) < 2147483520.0f ? int32_t(loops) : 0;
        const xform cycles = RepeatXform(Rigid(RigidInverse(start), stop), k);
        // Moves the target's motion on by the cycles while the root keeps its place relative to
        // it; start and stop are still in clip order at this point.
        targetRoot = Rigid(Rigid(Rigid(targetMotion, cycles), RigidInverse(targetMotion)), targetRoot);
    }

    const xform inverseCurrent = RigidInverse(current);
    // From here on the pose is relative to the current motion, so the movement is carried by the
    // delta alone and not counted twice.
    pose.m_RootX = Rigid(inverseCurrent, rootRead);
    pose.m_RootX.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
    {
        xform& goal = pose.m_GoalArray[g].m_X;
        // Rigid returns its first operand's scale, so the goal's own is saved and put back.
        const float4 scale = goal.s;
        goal = Rigid(pose.m_RootX, goal);
        goal.s = scale;
    }
    // The previous feet move into the previous motion's frame, matching the current goals, which
    // are relative to the current motion.
    const xform previousRoot = Rigid(RigidInverse(previous), output.m_PrevRootX);
    for (xform* foot : {&output.m_PrevLeftFootX, &output.m_PrevRightFootX})
    {
        const float4 scale = foot->s;
        *foot = Rigid(previousRoot, *foot);
        foot->s = scale;
    }

    xform delta;
    if (clip.m_LoopTime)
    {
        const float crossed = wc - wp;
        // In reverse play with no boundary crossed this exchanges the ends as well, without
        // effect: LoopDeltaX does not read them at a count of 0, and nothing after it does.
        if ((crossed < 0.0f) != reverse)
        {
            std::swap(start, stop);
        }
        delta = LoopDeltaX(current, previous, start, stop, WholeLoopsBetween(wp, wc));
    }
    else if (input.m_PreviousTime != input.m_Time)
    {
        delta = Rigid(RigidInverse(previous), current);
    }
    const float w = delta.q.w != 0.0f ? delta.q.w : 1e-6f;
    delta.q = math::Normalize4(float4(delta.q.x / w, delta.q.y / w, delta.q.z / w, 1.0f));
    if (!motion)
    {
        // Without motion curves only the vertical turn counts as movement; with them the full
        // rotation above is kept.
        delta.q = clip.m_LoopBlendOrientation ? float4(0.0f, 0.0f, 0.0f, 1.0f) : YawOnly(delta.q);
        if (clip.m_LoopBlendPositionY)
        {
            delta.t.y = 0.0f;
        }
        if (clip.m_LoopBlendPositionXZ)
        {
            delta.t.x = 0.0f;
            delta.t.z = 0.0f;
        }
    }

    output.m_TargetX = Rigid(inverseCurrent, targetRoot);
    output.m_TargetX.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    if (targetGoal >= 0)
    {
        // The sampled goal is relative to the target root, so it is applied after the root has
        // been brought into the current motion's frame.
        output.m_TargetX = Rigid(output.m_TargetX, targetGoalX);
        output.m_TargetX.s = targetGoalX.s;
    }

    // Mirroring waits until everything is relative to the motion. Left and right feet trade places
    // and are reflected too, and the delta is reflected before the velocities are made from it.
    if (mirror)
    {
        HumanPoseMirror(pose);
        std::swap(output.m_PrevLeftFootX, output.m_PrevRightFootX);
        output.m_PrevLeftFootX = Mirrored(output.m_PrevLeftFootX);
        output.m_PrevRightFootX = Mirrored(output.m_PrevRightFootX);
        output.m_TargetX = Mirrored(output.m_TargetX);
        delta = Mirrored(delta);
    }

    output.m_MotionX = current;
    // Set before the velocities, as on the generic path, since they are this delta divided by it.
    output.m_DeltaTime = ClipDeltaTime(clip, input);
    SetVelocityFromDeltaX(output, delta);
}
} // namespace kinovo
