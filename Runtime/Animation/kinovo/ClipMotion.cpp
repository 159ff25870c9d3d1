#include "Runtime/Animation/kinovo/ClipMotion.h"

#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/kinovo/ClipSampling.h"
#include "Runtime/Animation/kinovo/EvaluationRecords.h"
#include "Runtime/Animation/kinovo/FastMath.h"
#include "Runtime/Animation/kinovo/GenericCurveTable.h"
#include "Runtime/Animation/kinovo/KernelMath.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kinovo
{
namespace
{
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
        angle -= kTwoPi * std::nearbyint(angle / kTwoPi);
    }
    else
    {
        angle = 0.0f;
    }
    const float h = std::clamp(0.5f * angle, -1.5707954f, 1.5707954f);
    float4 r = math::Normalize4(float4(0.0f, math::fastsin(h), 0.0f, math::fastcos(h)));
    if (clip.m_KeepOriginalOrientation)
    {
        r = math::Normalize4(math::QuatMul(r, math::QuatConj(startRotation)));
    }
    return r;
}

// Fills the pose's curves from `read` (a clip curve index to its value).
template <class Read>
void FillHumanPose(const ClipMuscleConstant& clip, HumanPose& pose, Read read)
{
    pose.m_RootX = ReadXform(clip, kRootFirstCurve, read);
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
    {
        const xform goal = ReadXform(clip, kGoalFirstCurve + 7 * g, read);
        pose.m_GoalArray[g].m_X.t = goal.t;
        pose.m_GoalArray[g].m_X.q = goal.q;
    }
    const auto value = [&](uint32_t entry)
    {
        const int32_t index = clip.m_IndexArray[entry];
        return index >= 0 ? read(uint32_t(index)) : 0.0f;
    };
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

int32_t WholeLoopsBetween(float from, float to)
{
    const float loops = std::fabs(to - from);
    return loops < 2147483520.0f ? int32_t(loops) : 0;
}
} // namespace

ClipTime ComputeClipTime(bool loop, bool reverse, float time, float startTime, float stopTime, float cycleOffset)
{
    ClipTime result;
    float whole = 0.0f;
    const float fraction = std::modf(time + cycleOffset, &whole);
    result.m_WholeLoops = whole;
    float t = loop ? fraction : std::clamp(time, 0.0f, 1.0f);
    if (reverse)
    {
        t = 1.0f - t;
    }
    result.m_Normalized = t;
    result.m_Length = stopTime - startTime;
    result.m_Time = startTime + result.m_Length * t;
    return result;
}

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
    step.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    xform result;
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
    if (!(a > 0.0f))
    {
        return float4(0.0f, 0.0f, 0.0f, 1.0f);
    }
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
    const float dt = output.m_DeltaTime;
    output.m_Velocity = dt != 0.0f ? float4(translation.x / dt, translation.y / dt, translation.z / dt, 0.0f)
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
    const float j = std::min(Length3(q), 1.0f);
    if (dt == 0.0f || !(j > 0.0f))
    {
        output.m_AngularVelocity = float4(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const float scale = 2.0f * math::fastasin(j) / (j * dt);
    output.m_AngularVelocity = float4(q.x * scale, q.y * scale, q.z * scale, 0.0f);
}

void SetVelocityFromDeltaX(MotionOutput& output, const xform& delta)
{
    SetMotionVelocity(output, delta.t);
    SetAngularVelocityFromDelta(output, delta.q);
}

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
            x->q = YawOnly(x->q);
        }
        const float4 r = OffsetRotation(clip, start.q);
        float4 offset(0.0f, clip.m_Level, 0.0f, 0.0f);
        if (clip.m_KeepOriginalPositionY)
        {
            offset.y = clip.m_Level - start.t.y;
        }
        if (clip.m_KeepOriginalPositionXZ)
        {
            offset.x = -start.t.x;
            offset.z = -start.t.z;
        }
        for (xform* x : {&start, &stop, &previous, &current})
        {
            x->t = float4(x->t.x + offset.x, x->t.y + offset.y, x->t.z + offset.z, 0.0f);
            x->q = math::Normalize4(math::QuatMul(r, x->q));
        }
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
    output.m_MotionX = current;
    output.m_MotionStartX = start;
    output.m_MotionStopX = stop;

    xform delta;
    if (!clip.m_LoopTime)
    {
        if (input.m_PreviousTime != input.m_Time)
        {
            delta = math::InverseCompose(previous, current);
        }
    }
    else
    {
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
    output.m_DeltaTime =
        speed != 0.0f ? (input.m_Time - input.m_PreviousTime) * (clip.m_StopTime - clip.m_StartTime) / std::fabs(speed)
                      : 0.0f;
    SetVelocityFromDeltaX(output, delta);
}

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
} // namespace kinovo
