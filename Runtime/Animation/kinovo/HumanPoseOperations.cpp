/*
 * Combines muscle-space poses value by value through two shared walks. ForEachMuscle runs an
 * operation over the body's and both hands' muscles and tells it whether the mask selects each
 * value; loops over kTransformBits fetch the same root or goal from several poses through
 * TransformOf. Muscles are combined as plain numbers, while combined rotations go through
 * quaternion arithmetic that ends in a normalisation. Where an operation has a separate
 * destination, each result depends only on the same muscle or transform of the sources and is
 * written after they are read, so the destination may be one of them. No state is kept between
 * calls.
 */
#include "Runtime/Animation/kinovo/HumanPoseOperations.h"

#include "Runtime/Animation/kinovo/Human.h"
#include "Runtime/Animation/kinovo/KernelMath.h"

#include <algorithm>

namespace kinovo
{
namespace
{
using math::v4;

constexpr uint32_t kBodyDoF = HumanPose::kDoFCount;
constexpr uint32_t kHandDoF = HandPose::kDoFCount;

static_assert(kBodyDoF == kBodyMuscleCount && kHandDoF == kHandMuscleCount);

// Calls `f` with each of the pose's five transforms and its mask bit: the root, then goals 0 to 3.
template <class Pose, class F>
void ForEachTransform(Pose& pose, F f)
{
    f(pose.m_RootX, kHumanPoseMaskRootBit);
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
    {
        f(pose.m_GoalArray[g].m_X, kHumanPoseMaskFirstGoalBit + g);
    }
}

// The transform a mask bit names: the root's or a goal's.
inline xform& TransformOf(HumanPose& pose, uint32_t bit)
{
    // The bit is not checked: 54 gives goal 1, but a body muscle's bit would wrap the unsigned
    // subtraction and index far outside the goals.
    return bit == kHumanPoseMaskRootBit ? pose.m_RootX : pose.m_GoalArray[bit - kHumanPoseMaskFirstGoalBit].m_X;
}

inline const xform& TransformOf(const HumanPose& pose, uint32_t bit)
{
    return bit == kHumanPoseMaskRootBit ? pose.m_RootX : pose.m_GoalArray[bit - kHumanPoseMaskFirstGoalBit].m_X;
}

// The transforms as bits rather than references, so that one loop step can reach the same part of
// several poses. It must list a bit for each of the kGoalCount goals: one left out would still be
// cleared through ForEachTransform, but not copied, added or blended.
constexpr uint32_t kTransformBits[] = {kHumanPoseMaskRootBit, kHumanPoseMaskFirstGoalBit,
                                       kHumanPoseMaskFirstGoalBit + 1, kHumanPoseMaskFirstGoalBit + 2,
                                       kHumanPoseMaskFirstGoalBit + 3};

// The pose's three muscle arrays: the body's, one mask bit per muscle, and each hand's, one bit for all.
struct MuscleRange
{
    uint32_t count;
    uint32_t bit;  // first mask bit of a body muscle, or the hand's one bit
    bool perValue; // one bit per value (body) or one for the whole hand
};

// Passes exactly one real member pointer per call and nullptr for the other. `f` has to be
// generic, because nullptr arrives with its own type and the two member pointers differ in type as
// well.
template <class F>
void ForEachMuscleArray(F f)
{
    f(&HumanPose::m_DoFArray, nullptr, MuscleRange{kBodyDoF, kHumanPoseMaskFirstMuscleBit, true});
    f(nullptr, &HumanPose::m_LeftHandPose, MuscleRange{kHandDoF, kHumanPoseMaskLeftHandBit, false});
    f(nullptr, &HumanPose::m_RightHandPose, MuscleRange{kHandDoF, kHumanPoseMaskRightHandBit, false});
}

inline float* Muscles(HumanPose& pose, StaticArray<float, kBodyDoF> HumanPose::*body, HandPose HumanPose::*hand)
{
    // Expects one of the two pointers to be set; with `body` null, `hand` is dereferenced without
    // a test.
    return body != nullptr ? (pose.*body).data() : (pose.*hand).m_DoFArray.data();
}

inline const float* Muscles(const HumanPose& pose, StaticArray<float, kBodyDoF> HumanPose::*body,
                            HandPose HumanPose::*hand)
{
    return body != nullptr ? (pose.*body).data() : (pose.*hand).m_DoFArray.data();
}

// op(muscles, body, hand, i, selected) for every muscle of the destination; `body` or `hand` names the
// array in any pose, for the op to read the other poses' muscle i.
template <class Op>
void ForEachMuscle(HumanPose& destination, const HumanPoseMask& mask, Op op)
{
    ForEachMuscleArray(
        [&](auto body, auto hand, MuscleRange range)
        {
            float* out = Muscles(destination, body, hand);
            for (uint32_t i = 0; i < range.count; ++i)
            {
                // Body muscle 3 reads bit 1 + 3 = 4, while every finger muscle of the left hand
                // reads the same bit 57, so a hand is selected whole or not at all.
                const bool selected = HumanPoseMaskGet(mask, range.perValue ? range.bit + i : range.bit);
                op(out, body, hand, i, selected);
            }
        });
}

// Reflection in the plane x = 0: the position changes side, a rotation about x keeps its sense,
// and rotations about y and z reverse. Scale is left alone.
inline void Reflect(xform& x)
{
    x.t.x = -x.t.x;
    x.q.y = -x.q.y;
    x.q.z = -x.q.z;
}

// Factors for body muscles 0 to 17, which have no partner to swap with: -1 reverses a muscle and 1
// keeps it. Muscles from 18 on change places instead.
constexpr float kMirrorSigns[18] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
} // namespace

uint32_t HumanPoseMaskHasLeftFootGoal(const HumanPoseMask& mask)
{
    return HumanPoseMaskGet(mask, kHumanPoseMaskFirstGoalBit + kLeftFootGoal) ? 1u : 0u;
}

uint32_t HumanPoseMaskHasRightFootGoal(const HumanPoseMask& mask)
{
    return HumanPoseMaskGet(mask, kHumanPoseMaskFirstGoalBit + kRightFootGoal) ? 1u : 0u;
}

void HumanPoseClear(HumanPose& pose)
{
    ForEachTransform(pose, [](xform& x, uint32_t) { x = xform(); });
    pose.m_DoFArray.Fill(0.0f);
    pose.m_LeftHandPose.m_DoFArray.Fill(0.0f);
    pose.m_RightHandPose.m_DoFArray.Fill(0.0f);
}

void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    destination.m_DoFArray = source.m_DoFArray;
    destination.m_LeftHandPose.m_DoFArray = source.m_LeftHandPose.m_DoFArray;
    destination.m_RightHandPose.m_DoFArray = source.m_RightHandPose.m_DoFArray;
    // HumanPoseToSkeletonPose relies on this test: it loads a second pose's muscles into a work
    // pose whose root and goals are already placed and must survive.
    if (!musclesOnly)
    {
        for (uint32_t bit : kTransformBits)
        {
            TransformOf(destination, bit) = TransformOf(source, bit);
        }
    }
}

void HumanPoseMaskedCopy(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    // Gives what the loops below would give with every bit set, without testing the bits.
    if (mask == kFullHumanPoseMask)
    {
        HumanPoseCopy(destination, source, false);
        return;
    }
    ForEachMuscle(destination, mask,
                  [&](float* out, auto body, auto hand, uint32_t i, bool selected)
                  { out[i] = selected ? Muscles(source, body, hand)[i] : 0.0f; });
    for (uint32_t bit : kTransformBits)
    {
        TransformOf(destination, bit) = HumanPoseMaskGet(mask, bit) ? TransformOf(source, bit) : xform();
    }
}

void HumanPoseAdd(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    ForEachMuscle(destination, kFullHumanPoseMask,
                  [&](float* out, auto body, auto hand, uint32_t i, bool)
                  { out[i] = Muscles(a, body, hand)[i] + Muscles(b, body, hand)[i]; });
    for (uint32_t bit : kTransformBits)
    {
        // Not symmetric in a and b: b's translation is scaled and rotated by a before a's is
        // added, and the scales multiply.
        math::Compose(TransformOf(a, bit), TransformOf(b, bit), TransformOf(destination, bit));
    }
}

void HumanPoseSubtract(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    ForEachMuscle(destination, kFullHumanPoseMask,
                  [&](float* out, auto body, auto hand, uint32_t i, bool)
                  { out[i] = Muscles(a, body, hand)[i] - Muscles(b, body, hand)[i]; });
    for (uint32_t bit : kTransformBits)
    {
        const xform& xa = TransformOf(a, bit);
        const xform& xb = TransformOf(b, bit);
        // The conjugate is the inverse only for a unit quaternion, so b's rotations must be
        // normalised. Adding the difference back onto b then returns a's translation and rotation
        // where b's scale is 1: with no rotation, 5 - 2 stores 3, and 2 + 3 gives 5 again.
        const v4 inverse = math::QuatConj(math::Load(xb.q));
        const v4 t = math::QuatRotate(inverse, _mm_sub_ps(math::Load(xa.t), math::Load(xb.t)));
        const v4 q = math::Normalize4(math::QuatMul(inverse, math::Load(xa.q)));
        xform& out = TransformOf(destination, bit);
        math::Store(t, out.t);
        math::Store(q, out.q);
        out.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void HumanPoseWeight(HumanPose& destination, const HumanPose& source, float w)
{
    ForEachMuscle(destination, kFullHumanPoseMask,
                  [&](float* out, auto body, auto hand, uint32_t i, bool)
                  { out[i] = Muscles(source, body, hand)[i] * w; });
    for (uint32_t bit : kTransformBits)
    {
        const xform& x = TransformOf(source, bit);
        xform& out = TransformOf(destination, bit);
        math::Store(_mm_mul_ps(math::Load(x.t), math::Splat(w)), out.t);
        // Scales the vector part and renormalises, which scales the tangent of the half angle and
        // not the angle itself: a 90 degree turn at w = 0.5 becomes about 53 degrees, not 45.
        // Weight 0 leaves no rotation.
        math::Store(math::QuatWeight(math::Load(x.q), w), out.q);
        out.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void HumanPoseMirror(HumanPose& pose)
{
    for (uint32_t i = 0; i < 18; ++i)
    {
        pose.m_DoFArray[i] *= kMirrorSigns[i];
    }
    // Left arm 34-42 against right arm 43-51, left leg 18-25 against right leg 26-33.
    std::swap_ranges(pose.m_DoFArray.begin() + 34, pose.m_DoFArray.begin() + 43, pose.m_DoFArray.begin() + 43);
    // The ranges are half open, so 18 trades with 26 and 25 with 33. Limb muscles keep their signs
    // and only move to the same place in the other limb's run.
    std::swap_ranges(pose.m_DoFArray.begin() + 18, pose.m_DoFArray.begin() + 26, pose.m_DoFArray.begin() + 26);

    // Transforms change sides; weights and hints stay with their goal index.
    std::swap(pose.m_GoalArray[kLeftFootGoal].m_X, pose.m_GoalArray[kRightFootGoal].m_X);
    std::swap(pose.m_GoalArray[kLeftHandGoal].m_X, pose.m_GoalArray[kRightHandGoal].m_X);
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
    {
        xform& x = pose.m_GoalArray[g].m_X;
        // Reflect before turning: the turn below is multiplied on the right and so acts in the
        // goal's own, already reflected frame. Since the reflection also reverses the turn,
        // mirroring a pose twice brings a unit rotation back, apart from rounding.
        Reflect(x);
        // A reflected foot or hand frame is turned a half turn to be the other side's frame.
        const v4 turn = g < kLeftHandGoal ? math::Set(0, 1, 0, 0) : math::Set(0, 0, 1, 0);
        math::Store(math::Normalize4(math::QuatMul(math::Load(x.q), turn)), x.q);
    }
    // The root has no opposite side, so it is reflected without a half turn.
    Reflect(pose.m_RootX);
    std::swap(pose.m_LeftHandPose.m_DoFArray, pose.m_RightHandPose.m_DoFArray);
}

void HumanPoseBlend(HumanPose& destination, const HumanPose* const* poses, const float* weights, uint32_t count)
{
    // Weights are used as given and never divided by their sum: two poses at 0.25 each give
    // muscles and translations at half strength.
    float sum = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
    {
        sum += weights[k];
    }
    ForEachMuscle(destination, kFullHumanPoseMask,
                  [&](float* out, auto body, auto hand, uint32_t i, bool)
                  {
                      float value = 0.0f;
                      for (uint32_t k = 0; k < count; ++k)
                      {
                          // Every pose is read even at weight 0, so no pointer among the first
                          // `count` may be null.
                          value += weights[k] * Muscles(*poses[k], body, hand)[i];
                      }
                      out[i] = value;
                  });
    // The identity takes the weight the poses leave.
    const float rest = std::clamp(1.0f - sum, 0.0f, 1.0f);
    // Weights 0.5 and 0.25 leave 0.25 for the identity, while a sum above 1 leaves 0 instead of a
    // negative share. With a count of 0 the muscles and translations become 0 and the rotations
    // identity.
    for (uint32_t bit : kTransformBits)
    {
        v4 t = _mm_setzero_ps();
        v4 q = _mm_setzero_ps();
        for (uint32_t k = 0; k < count; ++k)
        {
            const xform& x = TransformOf(*poses[k], bit);
            const v4 w = math::Splat(weights[k]);
            t = _mm_add_ps(t, _mm_mul_ps(w, math::Load(x.t)));
            // q and -q are the same rotation, so each one is flipped to the side of the running
            // sum; otherwise two nearly equal rotations could cancel out.
            q = math::QuatAccumulate(q, _mm_mul_ps(w, math::Load(x.q)));
        }
        xform& out = TransformOf(destination, bit);
        math::Store(t, out.t);
        math::Store(math::Normalize4(_mm_add_ps(q, math::Set(0, 0, 0, rest))), out.q);
        out.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void HumanPoseOverrideLayer(HumanPose& pose, const HumanPose& layer, const HumanPoseMask& mask, float w)
{
    // Written as a negated comparison because `w <= 0` is false for NaN and would let it into the
    // pose.
    if (!(w > 0.0f))
    {
        return;
    }
    // Copying from 1 upwards also stops extrapolation: at w = 1.5, a pose value of 0 under a layer
    // value of 1 becomes 1, not 1.5.
    const bool copy = w >= 1.0f;
    ForEachMuscle(pose, mask,
                  [&](float* out, auto body, auto hand, uint32_t i, bool selected)
                  {
                      if (selected)
                      {
                          const float l = Muscles(layer, body, hand)[i];
                          // At w = 0.25, a pose value of 0.4 and a layer value of 0.8 give 0.3 +
                          // 0.2 = 0.5.
                          out[i] = copy ? l : (1.0f - w) * out[i] + w * l;
                      }
                  });
    const v4 weight = math::Splat(w);
    for (uint32_t bit : kTransformBits)
    {
        if (!HumanPoseMaskGet(mask, bit))
        {
            // An unselected part keeps the pose's own value here, whereas HumanPoseMaskedCopy
            // resets it.
            continue;
        }
        xform& x = TransformOf(pose, bit);
        const xform& l = TransformOf(layer, bit);
        if (copy)
        {
            x = l;
            continue;
        }
        const v4 t = math::Load(x.t);
        const v4 s = math::Load(x.s);
        const v4 q = math::Load(x.q);
        math::Store(_mm_add_ps(t, _mm_mul_ps(weight, _mm_sub_ps(math::Load(l.t), t))), x.t);
        math::Store(_mm_add_ps(s, _mm_mul_ps(weight, _mm_sub_ps(math::Load(l.s), s))), x.s);
        const v4 target = math::QuatAlign(math::Load(l.q), q);
        // A straight line between the two quaternions, brought back to unit length. The alignment
        // above makes it follow the shorter arc.
        math::Store(math::Normalize4(_mm_add_ps(q, _mm_mul_ps(weight, _mm_sub_ps(target, q)))), x.q);
    }
}

void HumanPoseAdditiveLayer(HumanPose& pose, const HumanPose& layer, const HumanPoseMask& mask, float w)
{
    if (!(w > 0.0f))
    {
        return;
    }
    ForEachMuscle(pose, mask,
                  [&](float* out, auto body, auto hand, uint32_t i, bool selected)
                  {
                      if (selected)
                      {
                          // The weight has no upper limit here: w = 2 adds the layer twice.
                          out[i] += w * Muscles(layer, body, hand)[i];
                      }
                  });
    const v4 weight = math::Splat(w);
    for (uint32_t bit : kTransformBits)
    {
        if (!HumanPoseMaskGet(mask, bit))
        {
            continue;
        }
        xform& x = TransformOf(pose, bit);
        const xform& l = TransformOf(layer, bit);
        const v4 q = math::Load(x.q);
        // The layer's translation is an offset in the pose's own axes, so it takes the pose's
        // scale and rotation before it is added. The rotation used is the one from before the
        // layer's is applied below.
        const v4 offset = math::QuatRotate(q, _mm_mul_ps(math::Load(x.s), _mm_mul_ps(weight, math::Load(l.t))));
        math::Store(_mm_add_ps(math::Load(x.t), offset), x.t);
        // The layer's rotation goes on the right, so it too acts in the pose's frame. The pose's
        // scale is not changed, and the layer's is not read.
        math::Store(math::Normalize4(math::QuatMul(q, math::QuatWeight(math::Load(l.q), w))), x.q);
    }
}
} // namespace kinovo
