#include "Runtime/Animation/kinovo/StateMotion.h"

#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/LayerConstant.h"
#include "Runtime/Animation/ValueArray.h"
#include "Runtime/Animation/kinovo/AnimationSet.h"
#include "Runtime/Animation/kinovo/ClipMotion.h"
#include "Runtime/Animation/kinovo/ClipSampling.h"
#include "Runtime/Animation/kinovo/ControllerEvaluation.h"
#include "Runtime/Animation/kinovo/ControllerInputBindings.h"
#include "Runtime/Animation/kinovo/EvaluationRecords.h"
#include "Runtime/Animation/kinovo/HumanPoseOperations.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/kinovo/MotionBlend.h"
#include "Runtime/Animation/kinovo/StateMachine.h"
#include "Runtime/Animation/kinovo/ValueArrayBlend.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace kinovo
{
namespace
{
constexpr uint32_t kEnterBit = 1;
constexpr uint32_t kExitBit = 2;

float Length3(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The curve that animates value i of a kind, or none.
uint16_t CurveOf(const uint16_t* curves, uint32_t i)
{
    return curves != nullptr ? curves[i] : kNoClipCurve;
}

// The curves of one clip as the values read them: streamed and dense ones from the sampled output,
// constant ones from the clip's constant data. A memory sized by the set's curve count stops
// sampling at the clip's last animated binding, while a constant transform after it that the
// animator keeps (it differs from the pose) still maps to its curves.
class ClipCurveValues
{
public:
    ClipCurveValues(const float* sampled, const ClipMuscleConstant* constant)
        : m_Sampled(sampled)
    {
        if (const Clip* clip = constant != nullptr ? constant->m_Clip.Get() : nullptr)
        {
            m_Animated = uint64_t(clip->m_StreamedClip.curveCount) + clip->m_DenseClip.m_CurveCount;
            m_Constants = clip->m_ConstantClip.data.begin();
            m_ConstantCount = clip->m_ConstantClip.data.size;
        }
    }

    // No curve reads a constant: every value comes from the sampled output.
    bool SampledOnly() const { return m_ConstantCount == 0 || m_Animated == UINT64_MAX; }

    const float* Sampled() const { return m_Sampled; }

    float operator[](uint32_t curve) const
    {
        // The set maps no curve past the clip's constants.
        return curve >= m_Animated && curve - m_Animated < m_ConstantCount ? m_Constants[curve - m_Animated]
                                                                           : m_Sampled[curve];
    }

private:
    const float* m_Sampled;
    uint64_t m_Animated = UINT64_MAX;
    const float* m_Constants = nullptr;
    uint64_t m_ConstantCount = 0;
};

// The curves of a clip without constants, read without the test for one.
struct SampledCurveValues
{
    const float* m_Sampled;

    float operator[](uint32_t curve) const { return m_Sampled[curve]; }
};

// Writes `count` values of `width` curves (lane 3 of a 3-wide value is `w`).
template <class CurveValues>
void ReadVectors(const CurveValues& c, const uint16_t* curves, uint32_t count, uint32_t width, float w, float4* target,
                 const float4* fallback, uint32_t fallbackCount, bool* mask, bool fallbackIsSet)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint16_t curve = CurveOf(curves, i);
        if (curve == kNoClipCurve)
        {
            if (i < fallbackCount)
            {
                target[i] = fallback[i];
            }
            mask[i] = fallbackIsSet;
            continue;
        }
        target[i] = float4(c[curve], c[curve + 1u], c[curve + 2u], width == 4 ? c[curve + 3u] : w);
        mask[i] = true;
    }
}

// The object-reference entry a sampled curve value names; false when it names none of the table.
bool ReadObjectReference(const AnimationSetClip& bindings, int32_t stride, float value, int32_t& entry)
{
    // Compared as floats first, so that no conversion leaves the integer range.
    if (bindings.m_ObjectReferences == nullptr || stride <= 0 || !(value >= 0.0f) || !(value < 4294967296.0f))
    {
        return false;
    }
    const uint64_t offset = uint64_t(uint32_t(value)) * uint64_t(stride);
    if (offset + sizeof(int32_t) > uint64_t(bindings.m_ObjectReferenceCount) * sizeof(int32_t))
    {
        return false;
    }
    std::memcpy(&entry, reinterpret_cast<const uint8_t*>(bindings.m_ObjectReferences) + offset, sizeof(entry));
    return true;
}

// The start and stop values of a value of `width` curves from `first`; false when the ranges end first.
bool RangeOf(const ClipMuscleConstant& clip, uint16_t first, uint32_t width, float w, float4& start, float4& stop)
{
    if (uint32_t(first) + width > clip.m_ValueArrayDelta.size)
    {
        return false;
    }
    float a[4] = {0, 0, 0, w};
    float b[4] = {0, 0, 0, w};
    for (uint32_t k = 0; k < width; ++k)
    {
        a[k] = clip.m_ValueArrayDelta[first + k].m_Start;
        b[k] = clip.m_ValueArrayDelta[first + k].m_Stop;
    }
    start = float4(a[0], a[1], a[2], a[3]);
    stop = float4(b[0], b[1], b[2], b[3]);
    return true;
}

void ReferenceVectors(const ClipMuscleConstant& clip, const uint16_t* curves, uint32_t count, uint32_t width, float w,
                      const bool* mask, float4* reference, float4* stop)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint16_t curve = CurveOf(curves, i);
        if (mask[i] && curve != kNoClipCurve)
        {
            RangeOf(clip, curve, width, w, reference[i], stop[i]);
        }
    }
}

// Two times the arc tangent of each axis over w (a small w standing in for 0).
float4 HalfAngleAxes(const float4& q)
{
    const float w = q.w != 0.0f ? q.w : 1e-6f;
    return float4(2.0f * std::atan(q.x / w), 2.0f * std::atan(q.y / w), 2.0f * std::atan(q.z / w), 0.0f);
}

// Keeps, per foot, the fastest the goal moved against the clip's own foot this frame.
void NoteFootSpeeds(const MotionOutput& motion, const HumanPose& pose, AvatarWorkspace& workspace)
{
    const xform delta = MotionDeltaX(motion);
    const float dt = motion.m_DeltaTime;

    struct FootSpeed
    {
        const xform& foot;
        float& speed;
        float& angularSpeed;
    };

    const FootSpeed feet[2] = {
        {motion.m_PrevLeftFootX, workspace.m_LeftFootSpeed, workspace.m_LeftFootAngularSpeed},
        {motion.m_PrevRightFootX, workspace.m_RightFootSpeed, workspace.m_RightFootAngularSpeed},
    };
    for (uint32_t g = 0; g < 2; ++g)
    {
        const xform& goal = pose.m_GoalArray[g].m_X;
        const xform& foot = feet[g].foot;
        const float4 moved =
            math::QuatRotate(delta.q, float4(delta.s.x * goal.t.x, delta.s.y * goal.t.y, delta.s.z * goal.t.z, 0.0f));
        const float4 t(delta.t.x + moved.x, delta.t.y + moved.y, delta.t.z + moved.z, 0.0f);
        const float4 q = math::QuatMul(delta.q, goal.q);
        const float4 inverse = math::QuatConj(foot.q);
        const float4 p = math::QuatRotate(inverse, float4(t.x - foot.t.x, t.y - foot.t.y, t.z - foot.t.z, 0.0f));
        const float4 relative(p.x / foot.s.x, p.y / foot.s.y, p.z / foot.s.z, 0.0f);
        const float4 r = math::QuatMul(inverse, q);
        feet[g].speed = std::max(feet[g].speed, Length3(relative) / dt);
        feet[g].angularSpeed = std::max(feet[g].angularSpeed, Length3(HalfAngleAxes(r)) / dt);
    }
}

// An additive humanoid source relative to the clip's start pose, with no root motion.
void MakeAdditiveHumanPose(const ClipMuscleConstant& clip, HumanPose& pose, MotionOutput& motion, HumanPose& reference)
{
    HumanPoseFromDeltaStart(clip, reference);
    if (clip.m_Mirror)
    {
        HumanPoseMirror(reference);
    }
    pose.m_RootX = math::Compose(motion.m_MotionX, pose.m_RootX);
    HumanPoseSubtract(pose, pose, reference);
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_X = xform();
    }
    ResetMotionOutput(motion);
}

float GravityWeight(const AnimationSet& set, const ValueArray& values, const ValueArrayMask& clipMask,
                    const ClipMuscleConstant& clip, bool humanoidOrBone)
{
    const int32_t index = set.m_GravityWeightIndex;
    if (index >= 0 && uint32_t(index) < values.m_FloatCount && uint32_t(index) < clipMask.m_FloatCount &&
        clipMask.m_FloatValues[index])
    {
        return values.m_FloatValues[index];
    }
    if (humanoidOrBone)
    {
        return clip.m_LoopBlendPositionY ? 1.0f : 0.0f;
    }
    return 1.0f;
}
} // namespace

EvaluationKinds GetEvaluationKinds(const ControllerInputBindings& binding)
{
    EvaluationKinds kinds;
    if (binding.avatar == nullptr)
    {
        return kinds;
    }
    kinds.humanoid = IsHumanoid(*binding.avatar);
    kinds.genericRootMotion =
        !kinds.humanoid && (binding.avatar->m_RootMotionBoneIndex != -1 ||
                            (binding.animationSet != nullptr && binding.animationSet->m_HasRootMotion));
    kinds.rootMotion = kinds.humanoid || kinds.genericRootMotion;
    return kinds;
}

namespace
{
template <class CurveValues>
void ReadClipValues(const CurveValues& c, const ValueArray& fallback, const AnimationSetClip& bindings,
                    int32_t objectReferenceStride, ValueArray& target, ValueArrayMask& clipMask, bool fallbackIsSet)
{
    ReadVectors(c, bindings.m_PositionCurves, target.m_PositionCount, 3, 0.0f, target.m_PositionValues.Get(),
                fallback.m_PositionValues.Get(), fallback.m_PositionCount, clipMask.m_PositionValues.Get(),
                fallbackIsSet);
    ReadVectors(c, bindings.m_RotationCurves, target.m_QuaternionCount, 4, 0.0f, target.m_QuaternionValues.Get(),
                fallback.m_QuaternionValues.Get(), fallback.m_QuaternionCount, clipMask.m_QuaternionValues.Get(),
                fallbackIsSet);
    ReadVectors(c, bindings.m_ScaleCurves, target.m_ScaleCount, 3, 1.0f, target.m_ScaleValues.Get(),
                fallback.m_ScaleValues.Get(), fallback.m_ScaleCount, clipMask.m_ScaleValues.Get(), fallbackIsSet);
    for (uint32_t i = 0; i < target.m_FloatCount; ++i)
    {
        const uint16_t curve = CurveOf(bindings.m_FloatCurves, i);
        if (curve == kNoClipCurve)
        {
            if (i < fallback.m_FloatCount)
            {
                target.m_FloatValues[i] = fallback.m_FloatValues[i];
            }
            clipMask.m_FloatValues[i] = fallbackIsSet;
            continue;
        }
        target.m_FloatValues[i] = c[curve];
        clipMask.m_FloatValues[i] = true;
    }
    for (uint32_t i = 0; i < target.m_IntCount; ++i)
    {
        const uint16_t curve = CurveOf(bindings.m_ObjectReferenceCurves, i);
        int32_t entry = 0;
        if (curve != kNoClipCurve && ReadObjectReference(bindings, objectReferenceStride, c[curve], entry))
        {
            target.m_IntValues[i] = entry;
            clipMask.m_IntValues[i] = true;
            continue;
        }
        if (i < fallback.m_IntCount)
        {
            target.m_IntValues[i] = fallback.m_IntValues[i];
        }
        clipMask.m_IntValues[i] = fallbackIsSet;
    }
}

// Weighted clip values added straight into a layer's running sum, in the order and with the operations
// ValueArrayBlend applies to gathered sources, so that the sum matches it bit for bit. The first
// source starts the sum from zero and the layer mask from its flags. A value the clip does not
// animate adds the fallback's value, and the layer mask takes the flags the clip's mask would have
// had.
struct SumFloat
{
    static float Add(float sum, float weight, float v) { return sum + weight * v; }
};

struct SumVector
{
    static math::v4 Add(math::v4 sum, math::v4 weight, math::v4 v) { return _mm_add_ps(sum, _mm_mul_ps(weight, v)); }
};

struct SumQuaternion
{
    static math::v4 Add(math::v4 sum, math::v4 weight, math::v4 v)
    {
        return math::QuatAccumulate(sum, _mm_mul_ps(weight, v));
    }
};

// The curve values come by value: the flag stores, through a character type, could otherwise
// change them for all the compiler knows.
template <bool First, class Sum, class CurveValues>
void SumVectors(const CurveValues c, const uint16_t* curves, uint32_t count, uint32_t width, float w, float weight,
                const float4* fallback, float4* sum, bool* mask, bool fallbackIsSet)
{
    const math::v4 k = math::Splat(weight);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint16_t curve = CurveOf(curves, i);
        math::v4 v;
        if (curve == kNoClipCurve)
        {
            v = math::Load(fallback[i]);
            mask[i] = (!First && mask[i]) | fallbackIsSet;
        }
        else
        {
            v = math::Set(c[curve], c[curve + 1u], c[curve + 2u], width == 4 ? c[curve + 3u] : w);
            mask[i] = true;
        }
        const math::v4 base = First ? _mm_setzero_ps() : math::Load(sum[i]);
        math::Store(Sum::Add(base, k, v), sum[i]);
    }
}

// The values of four animated curves, whose indices `four` holds as 16-bit lanes. Four sampled
// curves in a row, as a set bound in the clip's curve order has them, are one load.
template <class CurveValues>
math::v4 FourCurves(const CurveValues& c, const uint16_t* curves, uint64_t four)
{
    if constexpr (std::is_same_v<CurveValues, SampledCurveValues>)
    {
        // Each lane is the one below plus one; no lane holds 0xFFFF, so adding one carries nowhere.
        if ((four >> 16) == ((four + 0x0000000100010001ull) & 0x0000FFFFFFFFFFFFull))
        {
            return _mm_loadu_ps(c.m_Sampled + curves[0]);
        }
    }
    return math::Set(c[curves[0]], c[curves[1]], c[curves[2]], c[curves[3]]);
}

// The ints come from one source alone; every source sets its mask flags, which for an object
// reference depend on the sampled value naming an entry of the table.
template <class CurveValues>
void SumClipInts(const CurveValues& c, const ValueArray& fallback, const AnimationSetClip& bindings,
                 int32_t objectReferenceStride, bool first, bool takeInts, ValueArray& sum, ValueArrayMask& layerMask,
                 bool fallbackIsSet)
{
    int32_t* ints = sum.m_IntValues.Get();
    const int32_t* fallbackInts = fallback.m_IntValues.Get();
    bool* intMask = layerMask.m_IntValues.Get();
    for (uint32_t i = 0; i < sum.m_IntCount; ++i)
    {
        const uint16_t curve = CurveOf(bindings.m_ObjectReferenceCurves, i);
        int32_t entry = 0;
        const bool read =
            curve != kNoClipCurve && ReadObjectReference(bindings, objectReferenceStride, c[curve], entry);
        if (takeInts)
        {
            ints[i] = read ? entry : fallbackInts[i];
        }
        intMask[i] = (!first && intMask[i]) | read | fallbackIsSet;
    }
}

// Whether the `count` curves of a kind are `curves[0]` and every `stride` curves on, as a set bound
// in the clip's curve order maps a kind; an empty kind is a run. A run names no kNoClipCurve, and its
// values lie side by side in the sampled output. Four curves are compared as one word.
bool IsCurveRun(const uint16_t* curves, uint32_t count, uint32_t stride)
{
    if (count == 0)
    {
        return true;
    }
    if (curves == nullptr)
    {
        return false;
    }
    const uint64_t first = curves[0];
    if (first + uint64_t(stride) * count >= kNoClipCurve)
    {
        return false;
    }
    const uint64_t lanes = 0x0001000100010001ull;
    uint64_t expected = first * lanes + uint64_t(stride) * 0x0003000200010000ull;
    const uint64_t step = uint64_t(4 * stride) * lanes;
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        uint64_t four;
        std::memcpy(&four, curves + i, 8);
        if (four != expected)
        {
            return false;
        }
        expected += step;
    }
    for (; i < count; ++i)
    {
        if (curves[i] != first + stride * i)
        {
            return false;
        }
    }
    return true;
}

// `count` values `width` curves wide from the run at `run`, added as SumVectors adds them (lane 3 of
// a 3-wide value is `w`). A 3-wide value before the last is one load of four curves with its fourth
// lane replaced; the last reads no curve past the run.
template <bool First, class Sum>
void SumVectorRun(const float* run, uint32_t count, uint32_t width, float w, float weight, float4* sum, bool* mask)
{
    if (count == 0)
    {
        return;
    }
    const math::v4 k = math::Splat(weight);
    const math::v4 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const math::v4 lane3 = _mm_setr_ps(0.0f, 0.0f, 0.0f, w);
    const uint32_t loads = width == 4 ? count : count - 1;
    for (uint32_t i = 0; i < loads; ++i)
    {
        const math::v4 four = _mm_loadu_ps(run + size_t(i) * width);
        const math::v4 v = width == 4 ? four : _mm_or_ps(_mm_and_ps(four, xyz), lane3);
        const math::v4 base = First ? _mm_setzero_ps() : math::Load(sum[i]);
        math::Store(Sum::Add(base, k, v), sum[i]);
    }
    if (width != 4)
    {
        const float* c = run + size_t(count - 1) * width;
        const math::v4 base = First ? _mm_setzero_ps() : math::Load(sum[count - 1]);
        math::Store(Sum::Add(base, k, math::Set(c[0], c[1], c[2], w)), sum[count - 1]);
    }
    FillFlags(mask, count, true);
}

// The clip's values when every kind reads a run of its sampled curves: the sums SumClipValues forms,
// without its test of each curve (every flag is set).
template <bool First>
void SumClipRuns(const float* sampled, const ClipCurveRuns& runs, float weight, ValueArray& sum,
                 ValueArrayMask& layerMask)
{
    if (sum.m_PositionCount != 0)
    {
        SumVectorRun<First, SumVector>(sampled + runs.m_FirstPosition, sum.m_PositionCount, 3, 0.0f, weight,
                                       sum.m_PositionValues.Get(), layerMask.m_PositionValues.Get());
    }
    if (sum.m_QuaternionCount != 0)
    {
        SumVectorRun<First, SumQuaternion>(sampled + runs.m_FirstRotation, sum.m_QuaternionCount, 4, 0.0f, weight,
                                           sum.m_QuaternionValues.Get(), layerMask.m_QuaternionValues.Get());
    }
    if (sum.m_ScaleCount != 0)
    {
        SumVectorRun<First, SumVector>(sampled + runs.m_FirstScale, sum.m_ScaleCount, 3, 1.0f, weight,
                                       sum.m_ScaleValues.Get(), layerMask.m_ScaleValues.Get());
    }
    const uint32_t floats = sum.m_FloatCount;
    if (floats != 0)
    {
        const float* run = sampled + runs.m_FirstFloat;
        float* out = sum.m_FloatValues.Get();
        const math::v4 k = math::Splat(weight);
        uint32_t i = 0;
        for (; i + 4 <= floats; i += 4)
        {
            const math::v4 base = First ? _mm_setzero_ps() : _mm_loadu_ps(out + i);
            _mm_storeu_ps(out + i, SumVector::Add(base, k, _mm_loadu_ps(run + i)));
        }
        // At most three floats are left: written out, so that no loop is made of them.
        const auto one = [&](uint32_t j)
        {
            out[j] = SumFloat::Add(First ? 0.0f : out[j], weight, run[j]);
        };
        if (i < floats)
        {
            one(i);
            if (i + 1 < floats)
            {
                one(i + 1);
                if (i + 2 < floats)
                {
                    one(i + 2);
                }
            }
        }
        FillFlags(layerMask.m_FloatValues.Get(), floats, true);
    }
}

// The clips' curve runs made anew for values of the counts of `values`. A clip without maps, or a map
// that is no run, reads its curves one by one.
[[gnu::noinline]] const ClipCurveRuns* MakeCurveRuns(ClipMemories& clips, const AnimationSet& set,
                                                     const ValueArray& values)
{
    const uint32_t counts[4] = {values.m_PositionCount, values.m_QuaternionCount, values.m_ScaleCount,
                                values.m_FloatCount};
    const uint32_t count = std::min(clips.m_Count, set.m_Clips != nullptr ? set.m_ClipCount : 0);
    clips.m_AnyRuns = false;
    for (uint32_t i = 0; i < clips.m_Count; ++i)
    {
        ClipCurveRuns& runs = clips.m_CurveRuns[i];
        runs = ClipCurveRuns();
        if (i >= count)
        {
            continue;
        }
        const AnimationSetClip& entry = set.m_Clips[i];
        const auto first = [](const uint16_t* curves, uint32_t n)
        {
            return n != 0 ? curves[0] : uint16_t(0);
        };
        runs.m_Runs = IsCurveRun(entry.m_PositionCurves, counts[0], 3) &&
                      IsCurveRun(entry.m_RotationCurves, counts[1], 4) &&
                      IsCurveRun(entry.m_ScaleCurves, counts[2], 3) && IsCurveRun(entry.m_FloatCurves, counts[3], 1);
        clips.m_AnyRuns = clips.m_AnyRuns || runs.m_Runs;
        if (runs.m_Runs)
        {
            runs.m_FirstPosition = first(entry.m_PositionCurves, counts[0]);
            runs.m_FirstRotation = first(entry.m_RotationCurves, counts[1]);
            runs.m_FirstScale = first(entry.m_ScaleCurves, counts[2]);
            runs.m_FirstFloat = first(entry.m_FloatCurves, counts[3]);
        }
    }
    clips.m_RunsSet = &set;
    clips.m_RunsValues = &values;
    return clips.m_AnyRuns ? clips.m_CurveRuns : nullptr;
}

// The clips' curve runs for the binding's set and defaults, whose counts the summed values share;
// null when no clip reads runs.
const ClipCurveRuns* CurveRunsFor(ClipMemories& clips, const AnimationSet& set, const ValueArray& defaults)
{
    if (clips.m_RunsSet == &set && clips.m_RunsValues == &defaults) [[likely]]
    {
        return clips.m_AnyRuns ? clips.m_CurveRuns : nullptr;
    }
    return clips.m_CurveRuns != nullptr ? MakeCurveRuns(clips, set, defaults) : nullptr;
}

template <bool First, class CurveValues>
[[gnu::always_inline]] inline void SumClipValues(const CurveValues c, const ValueArray& fallback,
                                                 const AnimationSetClip& bindings, float weight, ValueArray& sum,
                                                 ValueArrayMask& layerMask, bool fallbackIsSet)
{
    // A kind without values costs no look-up of its arrays.
    if (sum.m_PositionCount != 0)
    {
        SumVectors<First, SumVector>(c, bindings.m_PositionCurves, sum.m_PositionCount, 3, 0.0f, weight,
                                     fallback.m_PositionValues.Get(), sum.m_PositionValues.Get(),
                                     layerMask.m_PositionValues.Get(), fallbackIsSet);
    }
    if (sum.m_QuaternionCount != 0)
    {
        SumVectors<First, SumQuaternion>(c, bindings.m_RotationCurves, sum.m_QuaternionCount, 4, 0.0f, weight,
                                         fallback.m_QuaternionValues.Get(), sum.m_QuaternionValues.Get(),
                                         layerMask.m_QuaternionValues.Get(), fallbackIsSet);
    }
    if (sum.m_ScaleCount != 0)
    {
        SumVectors<First, SumVector>(c, bindings.m_ScaleCurves, sum.m_ScaleCount, 3, 1.0f, weight,
                                     fallback.m_ScaleValues.Get(), sum.m_ScaleValues.Get(),
                                     layerMask.m_ScaleValues.Get(), fallbackIsSet);
    }
    if (sum.m_FloatCount == 0)
    {
        return;
    }
    const float* fallbackFloats = fallback.m_FloatValues.Get();
    float* floats = sum.m_FloatValues.Get();
    bool* floatMask = layerMask.m_FloatValues.Get();
    const uint16_t* curves = bindings.m_FloatCurves;
    const uint32_t count = sum.m_FloatCount;
    if (curves == nullptr)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            floatMask[i] = (!First && floatMask[i]) | fallbackIsSet;
            floats[i] = SumFloat::Add(First ? 0.0f : floats[i], weight, fallbackFloats[i]);
        }
        return;
    }
    const auto one = [&](uint32_t i)
    {
        const uint16_t curve = curves[i];
        const bool animated = curve != kNoClipCurve;
        const float v = animated ? c[curve] : fallbackFloats[i];
        floatMask[i] = (!First && floatMask[i]) | animated | fallbackIsSet;
        floats[i] = SumFloat::Add(First ? 0.0f : floats[i], weight, v);
    };
    // Four animated floats at a time, lane by lane the same sums.
    const math::v4 k = math::Splat(weight);
    const uint32_t animatedFlags = 0x01010101u;
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        uint64_t four;
        std::memcpy(&four, curves + i, 8);
        const uint64_t inverted = ~four;
        if (((inverted - 0x0001000100010001ull) & ~inverted & 0x8000800080008000ull) != 0)
        {
            // One of the four is not animated.
            for (uint32_t j = i; j < i + 4; ++j)
            {
                one(j);
            }
            continue;
        }
        const math::v4 v = FourCurves(c, curves + i, four);
        const math::v4 base = First ? _mm_setzero_ps() : _mm_loadu_ps(floats + i);
        _mm_storeu_ps(floats + i, SumVector::Add(base, k, v));
        std::memcpy(floatMask + i, &animatedFlags, 4);
    }
    for (; i < count; ++i)
    {
        one(i);
    }
}

// Inlined, with the one above, into their one caller: out of line they cost the summed frame a call per clip.
template <class CurveValues>
[[gnu::always_inline]] inline void SumClipValues(const CurveValues& c, const ValueArray& fallback,
                                                 const AnimationSetClip& bindings, int32_t objectReferenceStride,
                                                 float weight, bool first, bool takeInts, ValueArray& sum,
                                                 ValueArrayMask& layerMask, bool fallbackIsSet)
{
    if (sum.m_IntCount != 0)
    {
        SumClipInts(c, fallback, bindings, objectReferenceStride, first, takeInts, sum, layerMask, fallbackIsSet);
    }
    if (first)
    {
        SumClipValues<true>(c, fallback, bindings, weight, sum, layerMask, fallbackIsSet);
    }
    else
    {
        SumClipValues<false>(c, fallback, bindings, weight, sum, layerMask, fallbackIsSet);
    }
}
} // namespace

void ValuesFromClipOutput(const ValueArray& fallback, const ClipOutput& clipOutput, const AnimationSetClip& bindings,
                          int32_t objectReferenceStride, ValueArray& target, ValueArrayMask& clipMask,
                          bool fallbackIsSet)
{
    const ClipCurveValues c(clipOutput.m_Values, bindings.m_Clip);
    if (c.SampledOnly())
    {
        ReadClipValues(SampledCurveValues{c.Sampled()}, fallback, bindings, objectReferenceStride, target, clipMask,
                       fallbackIsSet);
    }
    else
    {
        ReadClipValues(c, fallback, bindings, objectReferenceStride, target, clipMask, fallbackIsSet);
    }
}

void ReferenceValuesFromClip(const ClipMuscleConstant& clip, const AnimationSetClip& bindings,
                             const ValueArrayMask& clipMask, ValueArray& referenceValues, ValueArray& stopValues)
{
    const auto count = [](uint32_t a, uint32_t b, uint32_t c)
    {
        return std::min({a, b, c});
    };
    ReferenceVectors(clip, bindings.m_PositionCurves,
                     count(referenceValues.m_PositionCount, stopValues.m_PositionCount, clipMask.m_PositionCount), 3,
                     0.0f, clipMask.m_PositionValues.Get(), referenceValues.m_PositionValues.Get(),
                     stopValues.m_PositionValues.Get());
    ReferenceVectors(clip, bindings.m_RotationCurves,
                     count(referenceValues.m_QuaternionCount, stopValues.m_QuaternionCount, clipMask.m_QuaternionCount),
                     4, 0.0f, clipMask.m_QuaternionValues.Get(), referenceValues.m_QuaternionValues.Get(),
                     stopValues.m_QuaternionValues.Get());
    ReferenceVectors(clip, bindings.m_ScaleCurves,
                     count(referenceValues.m_ScaleCount, stopValues.m_ScaleCount, clipMask.m_ScaleCount), 3, 1.0f,
                     clipMask.m_ScaleValues.Get(), referenceValues.m_ScaleValues.Get(), stopValues.m_ScaleValues.Get());
    const uint32_t floats = count(referenceValues.m_FloatCount, stopValues.m_FloatCount, clipMask.m_FloatCount);
    for (uint32_t i = 0; i < floats; ++i)
    {
        const uint16_t curve = CurveOf(bindings.m_FloatCurves, i);
        float4 start;
        float4 stop;
        if (clipMask.m_FloatValues[i] && curve != kNoClipCurve && RangeOf(clip, curve, 1, 0.0f, start, stop))
        {
            referenceValues.m_FloatValues[i] = start.x;
            stopValues.m_FloatValues[i] = stop.x;
        }
    }
}

namespace
{
// `kSum`: the clips add into `layerSum`, offered only for a layer that reads no source's own values
// (no root motion, not additive, no loop blending), so that the code for those compiles out.
template <bool kSum>
void EvaluateStateMotionsOf(const ControllerInputBindings& binding, const EvaluationKinds& givenKinds,
                            const AvatarInput& input, uint32_t layerIndex, bool givenAdditive, LayerState state,
                            uint32_t& sourceCount, ControllerMemory& memory, AvatarWorkspace& workspace,
                            float stateWeight, ValueArray* outputValues, ClipMemories& clips, float* sourceWeights,
                            LayerSum* layerSum)
{
    assert(!kSum || (!givenAdditive && !givenKinds.rootMotion));
    const EvaluationKinds kinds = kSum ? EvaluationKinds() : givenKinds;
    const bool additive = !kSum && givenAdditive;
    const ControllerConstant* controller = binding.controller;
    const AnimationSet* set = binding.animationSet;
    ControllerWorkspace* workspaceOfController = workspace.m_ControllerWorkspace;
    if (controller == nullptr || set == nullptr || workspaceOfController == nullptr ||
        binding.defaultValues == nullptr || layerIndex >= controller->m_LayerArray.size ||
        layerIndex >= memory.m_LayerCount)
    {
        return;
    }
    const LayerConstant& layer = *controller->m_LayerArray[layerIndex];
    const uint32_t machine = layer.m_StateMachineIndex;
    if (machine == kLayerWithoutStateMachine || machine >= workspaceOfController->m_StateMachineCount ||
        machine >= memory.m_StateMachineCount)
    {
        return;
    }
    ControllerWorkspace& cw = *workspaceOfController;
    const StateMachineOutput& machineOutput = *cw.m_StateMachineOutputs[machine];
    const StateMachineMemory& machineMemory = *memory.m_StateMachineMemory.Get()[machine].Get();
    const StateOutput& stateOutput =
        state == LayerState::kCurrent ? machineOutput.m_CurrentState : machineOutput.m_NextState;
    const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
    const LeafSet* leaves = stateOutput.m_LeafSets != nullptr && motionSet < machineOutput.m_MotionSetCount
                                ? &stateOutput.m_LeafSets[motionSet]
                                : nullptr;
    const uint32_t leafCount = leaves != nullptr ? leaves->m_Count : 0;
    const bool writeDefaults = stateOutput.m_WriteDefaultValues != 0;
    if (leafCount == 0)
    {
        if (!writeDefaults && stateWeight > 0.0f)
        {
            // A state without motion holds the layer's pose.
            AddBlendingStateSource(memory.m_BlendingStateArray.Get()[layerIndex], binding, layerIndex, sourceCount,
                                   workspace, outputValues, stateWeight);
        }
        return;
    }
    const bool rootMotionBone = binding.avatar->m_RootMotionBoneIndex != -1;
    BlendSources& sources = *cw.m_BlendSources;
    const BlendingState& last = memory.m_BlendingStateArray.Get()[layerIndex];
    const ValueArray& fallback = writeDefaults ? *binding.defaultValues : *last.m_DynamicValuesBlending;
    // A state time that overflowed (a motion too short for its step) plays its clips from their start.
    const float stateTime = std::isfinite(stateOutput.m_NormalizedTime) ? stateOutput.m_NormalizedTime : 0.0f;
    const float statePreviousTime =
        std::isfinite(stateOutput.m_PreviousNormalizedTime) ? stateOutput.m_PreviousNormalizedTime : stateTime;
    const ClipCurveRuns* runs = kSum ? CurveRunsFor(clips, *set, *binding.defaultValues) : nullptr;
    // Whether every clip summed so far read runs into values without ints.
    bool allRuns = runs != nullptr;

    for (uint32_t i = 0; i < leafCount; ++i)
    {
        const int32_t clipIndex = leaves->m_ClipIndices[i];
        if (clipIndex < 0 || uint32_t(clipIndex) >= set->m_ClipCount || uint32_t(clipIndex) >= clips.m_Count)
        {
            continue;
        }
        const AnimationSetClip& entry = set->m_Clips[clipIndex];
        ClipMemory* clipMemory = clips.m_Memories[clipIndex];
        if (entry.m_Clip == nullptr || entry.m_Clip->m_Clip.Get() == nullptr || clipMemory == nullptr)
        {
            continue;
        }
        const uint32_t k = sourceCount;
        if (k >= sources.m_Capacity || cw.m_ClipPlaybackCount >= cw.m_ClipPlaybackCapacity)
        {
            break;
        }
        const ClipMuscleConstant& clip = *entry.m_Clip;
        const float timeScale = leaves->m_TimeScales[i];
        const bool reverse = timeScale < 0.0f;
        const float cycle = clip.m_CycleOffset + leaves->m_CycleOffsets[i];
        MotionOutput* motion = kinds.rootMotion ? sources.m_MotionOutputs[k] : nullptr;

        ClipInput clipInput;
        clipInput.m_Time = stateTime;
        clipInput.m_PreviousTime = statePreviousTime;
        clipInput.m_TargetIndex = 0;
        clipInput.m_TargetTime = 1.0f;
        clipInput.m_Speed = timeScale;
        clipInput.m_Mirror = leaves->m_Mirrors[i];
        clipInput.m_CycleOffset = leaves->m_CycleOffsets[i];
        if (kinds.humanoid)
        {
            PrepareHumanoidClipMotion(clip, clipInput, *motion, *clipMemory);
        }
        else if (kinds.genericRootMotion)
        {
            EvaluateGenericClipMotion(clip, clipInput, *motion, *clipMemory);
        }

        ValueArray& target = outputValues != nullptr && k == 0 ? *outputValues : *sources.m_Values[k];
        const ClipTime clipTime =
            ComputeClipTime(clip.m_LoopTime, reverse, stateTime, clip.m_StartTime, clip.m_StopTime, cycle);
        SampleAllClipCurves(*clip.m_Clip, clipTime.m_Time, *clipMemory, *clips.m_Output);
        sourceWeights[k] = leaves->m_Weights[i] * stateWeight;
        // The caller ruled out everything below that reads the source's values.
        assert(!kSum || !(clip.m_LoopTime && clip.m_LoopBlend));
        const bool loopBlend = !kSum && clip.m_LoopTime && clip.m_LoopBlend;
        if constexpr (kSum)
        {
            const ClipCurveValues c(clips.m_Output->m_Values, entry.m_Clip);
            const int32_t stride = set->m_ObjectReferenceStride;
            const bool takeInts = k == layerSum->intSource;
            if (runs != nullptr && runs[clipIndex].m_Runs && c.SampledOnly())
            {
                ValueArray& sum = *layerSum->values;
                allRuns = allRuns && sum.m_IntCount == 0;
                if (sum.m_IntCount != 0)
                {
                    SumClipInts(SampledCurveValues{c.Sampled()}, fallback, entry, stride, k == 0, takeInts, sum,
                                *cw.m_LayerMask, !writeDefaults);
                }
                if (k == 0)
                {
                    SumClipRuns<true>(c.Sampled(), runs[clipIndex], sourceWeights[k], sum, *cw.m_LayerMask);
                }
                else
                {
                    SumClipRuns<false>(c.Sampled(), runs[clipIndex], sourceWeights[k], sum, *cw.m_LayerMask);
                }
            }
            else if (c.SampledOnly())
            {
                allRuns = false;
                SumClipValues(SampledCurveValues{c.Sampled()}, fallback, entry, stride, sourceWeights[k], k == 0,
                              takeInts, *layerSum->values, *cw.m_LayerMask, !writeDefaults);
            }
            else
            {
                allRuns = false;
                SumClipValues(c, fallback, entry, stride, sourceWeights[k], k == 0, takeInts, *layerSum->values,
                              *cw.m_LayerMask, !writeDefaults);
            }
        }
        else
        {
            ValuesFromClipOutput(fallback, *clips.m_Output, entry, set->m_ObjectReferenceStride, target, *cw.m_ClipMask,
                                 !writeDefaults);
            ValueArrayMaskOr(*cw.m_LayerMask, *cw.m_ClipMask);
        }
        if (additive || loopBlend)
        {
            ReferenceValuesFromClip(clip, entry, *cw.m_ClipMask, *cw.m_ReferenceValues, *cw.m_StopValues);
        }

        if (kinds.rootMotion)
        {
            if (kinds.humanoid)
            {
                ClipInput humanInput = clipInput;
                const int32_t targetIndex = input.m_TargetIndex;
                humanInput.m_TargetIndex = targetIndex < 1 ? 0 : (targetIndex > 4 ? 5 : targetIndex);
                humanInput.m_TargetTime = input.m_TargetTime;
                HumanPose& pose = *sources.m_HumanPoses[k];
                EvaluateHumanoidClipMotion(clip, humanInput, clips.m_Output->m_Values, *motion, pose, *clipMemory);
                if (additive)
                {
                    MakeAdditiveHumanPose(clip, pose, *motion, *workspace.m_ReferenceHumanPose);
                }
                if (input.m_StabilizeFeet != 0 && motion->m_DeltaTime != 0.0f)
                {
                    NoteFootSpeeds(*motion, pose, workspace);
                }
            }
            else if (rootMotionBone)
            {
                if (additive)
                {
                    ResetMotionOutput(*motion);
                }
                else
                {
                    TransferRootMotionBone(binding, *motion, target, workspace);
                }
            }
            motion->m_GravityWeight =
                GravityWeight(*set, target, *cw.m_ClipMask, clip, kinds.humanoid || rootMotionBone);
            if (input.m_LinearVelocityBlending == 0)
            {
                const float dt = motion->m_DeltaTime;
                motion->m_Velocity =
                    float4(motion->m_Velocity.x * dt, motion->m_Velocity.y * dt, motion->m_Velocity.z * dt, 0.0f);
                motion->m_AngularVelocity = float4(motion->m_AngularVelocity.x * dt, motion->m_AngularVelocity.y * dt,
                                                   motion->m_AngularVelocity.z * dt, 0.0f);
            }
        }

        if (additive)
        {
            ValueArraySubtractReference(*cw.m_ReferenceValues, target, *cw.m_ClipMask);
        }
        if (loopBlend)
        {
            ValueArrayAddDifference(*cw.m_ReferenceValues, *cw.m_StopValues, target, *cw.m_ClipMask,
                                    clipTime.m_Normalized);
        }

        ClipPlaybackRecord& record = cw.m_ClipPlaybacks[cw.m_ClipPlaybackCount];
        record.m_ClipIndex = entry.m_ClipIndex;
        record.m_LayerIndex = int32_t(layerIndex);
        record.m_Weight = sourceWeights[k];
        record.m_FromTime =
            ComputeClipTime(clip.m_LoopTime, reverse, statePreviousTime, clip.m_StartTime, clip.m_StopTime, cycle)
                .m_Time;
        record.m_ToTime = clipTime.m_Time;
        record.m_Speed = timeScale;
        record.m_StateID = int32_t(stateOutput.m_FullPathID);
        record.m_FirstEvaluation = memory.m_FirstEval == 1 ? 1 : 0;
        if ((stateOutput.m_MessageMask & kEnterBit) != 0 && !clip.m_LoopTime && record.m_ToTime == 0.0f)
        {
            // Entered this frame at the start: the events at time 0 still fire.
            record.m_FromTime = clip.m_StopTime == 0.0f ? -0.02f
                                                        : ComputeClipTime(true, reverse, statePreviousTime,
                                                                          clip.m_StartTime, clip.m_StopTime, cycle)
                                                              .m_Time;
        }
        else if ((stateOutput.m_MessageMask & kExitBit) != 0 && clip.m_LoopTime)
        {
            // A looping clip that is left stops firing where the transition ends.
            const float u = ComputeClipTime(true, reverse, machineMemory.m_TransitionStartTime, clip.m_StartTime,
                                            clip.m_StopTime, cycle)
                                .m_Time +
                            machineMemory.m_TransitionDuration;
            if (u <= clip.m_StopTime)
            {
                record.m_ToTime = u;
                if (u < record.m_FromTime)
                {
                    record.m_FromTime = u;
                }
            }
        }
        ++cw.m_ClipPlaybackCount;
        ++sourceCount;
    }
    if constexpr (kSum)
    {
        layerSum->flagsAllSet = layerSum->flagsAllSet && allRuns;
    }
}
} // namespace

void EvaluateStateMotions(const ControllerInputBindings& binding, const EvaluationKinds& kinds,
                          const AvatarInput& input, uint32_t layerIndex, bool additive, LayerState state,
                          uint32_t& sourceCount, ControllerMemory& memory, AvatarWorkspace& workspace,
                          float stateWeight, ValueArray* outputValues, ClipMemories& clips, float* sourceWeights,
                          LayerSum* layerSum)
{
    if (layerSum != nullptr)
    {
        EvaluateStateMotionsOf<true>(binding, kinds, input, layerIndex, additive, state, sourceCount, memory, workspace,
                                     stateWeight, outputValues, clips, sourceWeights, layerSum);
        return;
    }
    EvaluateStateMotionsOf<false>(binding, kinds, input, layerIndex, additive, state, sourceCount, memory, workspace,
                                  stateWeight, outputValues, clips, sourceWeights, layerSum);
}
} // namespace kinovo
