#pragma once

#include "Runtime/Animation/kinovo/ClipSampling.h"
#include "Runtime/Animation/xform.h"

#include <algorithm>
#include <cstdint>

struct ClipMuscleConstant;
struct HumanPose;

// The root motion a clip carries in its generic curves: its time line, the motion, root and goal
// transforms read at a clip time or from the clip's start and stop values, the delta between two
// transforms across loop boundaries, and the conversions between deltas and velocities.
namespace kinovo
{
struct ClipMemory;
struct MotionOutput;

// How a state plays one clip this frame.
struct ClipInput
{
    float m_Time = 0.0f;
    float m_PreviousTime = 0.0f;
    int32_t m_TargetIndex = 0;
    float m_TargetTime = 1.0f;
    // Negative plays backwards.
    float m_Speed = 1.0f;
    uint8_t m_Mirror = 0;
    float m_CycleOffset = 0.0f;
};

struct ClipTime
{
    // Seconds on the clip's time line.
    float m_Time = 0.0f;
    float m_Length = 0.0f;
    // The normalized position within the clip, after looping or clamping and reversal.
    float m_Normalized = 0.0f;
    // The whole part of time + cycle offset (negative for a negative sum).
    float m_WholeLoops = 0.0f;
};

// Inline: the frame waits on its answer before it samples the clip.
inline ClipTime ComputeClipTime(bool loop, bool reverse, float time, float startTime, float stopTime, float cycleOffset)
{
    ClipTime result;
    float whole = 0.0f;
    const float fraction = SplitWhole(time + cycleOffset, whole);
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

// Transforms sampled from the motion (0-6), root (7-13) or goal curves of the clip: a missing
// translation is 0, a missing rotation w 1, the rotation normalized, the scale 1.
xform EvaluateMotionX(const ClipMuscleConstant& clip, ClipMemory& memory, float clipTime);
xform EvaluateRootX(const ClipMuscleConstant& clip, ClipMemory& memory, float clipTime);
// Goal 0 left foot, 1 right foot, 2 left hand, 3 right hand.
xform EvaluateGoalX(const ClipMuscleConstant& clip, ClipMemory& memory, uint32_t goal, float clipTime);
// The same transforms from the start and stop values of the clip's value ranges.
xform MotionStartX(const ClipMuscleConstant& clip);
xform MotionStopX(const ClipMuscleConstant& clip);
xform RootStartX(const ClipMuscleConstant& clip);
xform RootStopX(const ClipMuscleConstant& clip);
bool HasMotionCurves(const ClipMuscleConstant& clip);
bool HasRootCurves(const ClipMuscleConstant& clip);

// x composed with itself n times with scale 1; identity for n < 1.
xform RepeatXform(const xform& x, int32_t n);
// From previous to current when k whole loops of the clip (start to stop) lie between them.
xform LoopDeltaX(const xform& current, const xform& previous, const xform& start, const xform& stop, int32_t k);

float4 MotionDeltaPosition(const MotionOutput& output);
float4 MotionDeltaRotation(const MotionOutput& output);
xform MotionDeltaX(const MotionOutput& output);
void SetMotionVelocity(MotionOutput& output, const float4& translation);
void SetAngularVelocityFromDelta(MotionOutput& output, const float4& rotation);
void SetVelocityFromDeltaX(MotionOutput& output, const xform& delta);

// The clip's human pose from its sampled values (one per clip curve): the root (scale 1), the goals'
// translations and rotations, the muscles and fingers, by the clip's index array; missing
// translations and values read 0, a missing rotation w 1, rotations are normalized.
void HumanPoseFromClipValues(const ClipMuscleConstant& clip, const float* values, HumanPose& pose);
// The same from the start values of the clip's value ranges.
void HumanPoseFromDeltaStart(const ClipMuscleConstant& clip, HumanPose& pose);

// The frame's root motion of a generic clip from its motion curves, or else from its root curves
// reduced to turns about the vertical axis under the clip's offsets and loop-pose options.
void EvaluateGenericClipMotion(const ClipMuscleConstant& clip, const ClipInput& input, MotionOutput& output,
                               ClipMemory& memory);
// The previous-time motion, root and feet transforms of a humanoid clip.
void PrepareHumanoidClipMotion(const ClipMuscleConstant& clip, const ClipInput& input, MotionOutput& output,
                               ClipMemory& memory);
// A humanoid clip's pose from its sampled values (one per clip curve) and its motion for the frame:
// the motion transform, the delta from the previous time across loops and in reverse, the elapsed
// time and velocities, the feet and the match-target transform, under the clip's loop-pose options
// and mirroring. `output` holds the previous-time transforms of PrepareHumanoidClipMotion on entry.
void EvaluateHumanoidClipMotion(const ClipMuscleConstant& clip, const ClipInput& input, const float* values,
                                MotionOutput& output, HumanPose& pose, ClipMemory& memory);
} // namespace kinovo
