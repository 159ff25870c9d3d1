/*
 * Bends a humanoid pose so that the head and eyes look at a point and the hands and feet reach
 * their goals. SolveHumanIK runs the look-at first, because turning the spine moves the arms, then
 * places each weighted limb end, and rotates the ends last. Local and global poses are edited side
 * by side: a step reads global positions, changes a few local transforms and leaves the globals of
 * the nodes below out of date. The chain calls between steps bring them up to date, so they cannot
 * be dropped or moved. Local holds the finished result; global must match it on entry.
 */
#include "Runtime/Animation/kinovo/HumanIK.h"

#include "Runtime/Animation/kinovo/FastMath.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/kinovo/MuscleSpace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kinovo
{
namespace
{
using math::v4;

constexpr uint32_t kHeadIterations = 3;
constexpr float kDegreesPerRadian = 57.29578f;

inline float Length4(v4 v)
{
    // Lane w counts in the length, so pass differences or directions whose w is 0.
    return std::sqrt(math::LaneX(math::Dot4(v, v)));
}

// The shortest arc from a to b, normalised; a zero arc (opposite or zero vectors) is the identity.
inline v4 ShortestArc(v4 a, v4 b)
{
    // The cross product has length |a||b| sin and w is |a||b|(1 + cos), so normalising gives the
    // half-angle quaternion without unit inputs. Perpendicular unit vectors give w = 1 and a cross
    // of length 1, hence w = 0.7071, a turn of 90 degrees.
    const float w =
        math::LaneX(math::Dot4(a, b)) + std::sqrt(math::LaneX(_mm_mul_ps(math::Dot4(a, a), math::Dot4(b, b))));
    return math::Normalize4(
        math::Select(_mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0)), math::Splat(w), math::Cross3(a, b)));
}

// A node without axes counts as having an identity post-rotation, so its frame is its plain global
// rotation.
inline v4 PostQ(const Skeleton& skeleton, int32_t node)
{
    const int32_t axesId = skeleton.m_Node[node].m_AxesId;
    return axesId >= 0 ? math::Load(skeleton.m_AxesArray[axesId].m_PostQ) : math::Identity();
}

// The node's axes frame in avatar space.
inline v4 Frame(const Skeleton& skeleton, const SkeletonPose& global, int32_t node)
{
    return math::Normalize4(math::QuatMul(math::Load(global.m_X[node].q), PostQ(skeleton, node)));
}

// Turns the node's global rotation by q and refreshes its local rotation.
inline void RotateGlobal(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, int32_t node, v4 q)
{
    math::Store(math::Normalize4(math::QuatMul(q, math::Load(global.m_X[node].q))), global.m_X[node].q);
    // Refreshes this node's local rotation alone. Its children keep their old globals until a
    // ChainLocalToGlobal runs over them.
    ChainRotationGlobalToLocal(skeleton, global, local, node, node);
}

// q, or -q where the sign bit of dot(q, reference) is set.
inline v4 SameSide(v4 q, v4 reference)
{
    return math::QuatAlign(q, reference);
}

inline v4 Lerp(v4 a, v4 b, float t)
{
    return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), math::Splat(t)));
}

// π/2 - fastasin(x) of x clamped to [-1, 1].
inline float FastAcos(float x)
{
    // The clamp catches rounding, and also goals beyond reach, whose cosine falls below -1 and
    // becomes a straight joint.
    return math::kFastHalfPi - math::fastasin(std::clamp(x, -1.0f, 1.0f));
}

// Works on the caller's two poses by reference, turning spine, chest, neck, head and eyes in that
// order. Each stage starts from the result of the one before.
class LookAt
{
public:
    LookAt(const Human& human, SkeletonPose& local, SkeletonPose& global)
        : m_Human(human)
        , m_Skeleton(*human.m_Skeleton)
        , m_Local(local)
        , m_Global(global)
    {
    }

    int32_t Node(uint32_t bone) const { return m_Human.m_HumanBoneIndex[bone]; }

    // The head's position, moved to the eyes' midpoint when both eyes exist.
    v4 EyePoint() const
    {
        const xform& head = m_Global.m_X[Node(kHead)];
        v4 e = math::Load(head.t);
        const int32_t left = Node(kLeftEye);
        const int32_t right = Node(kRightEye);
        if (left >= 0 && right >= 0)
        {
            // Takes the eye offsets from the rest pose, not the current one, and treats them as
            // relative to the head.
            const SkeletonPose& rest = *m_Human.m_SkeletonPose;
            const v4 middle =
                _mm_mul_ps(_mm_add_ps(math::Load(rest.m_X[left].t), math::Load(rest.m_X[right].t)), math::Splat(0.5f));
            e = _mm_add_ps(e, math::QuatRotate(math::Load(head.q), _mm_mul_ps(math::Load(head.s), middle)));
        }
        return e;
    }

    // Turns `node` so that the look line from `pivot` along the frame of `frameNode` meets the target.
    void Turn(int32_t node, v4 pivot, int32_t frameNode, v4 axis, v4 target, float weight)
    {
        const float4 q = LookAtRotation(m_Global.m_X[node], math::ToFloat4(pivot),
                                        math::ToFloat4(Frame(m_Skeleton, m_Global, frameNode)), math::ToFloat4(axis),
                                        math::ToFloat4(target), float4(weight, weight, weight, weight));
        // The pivot and frame may belong to a different node than the one turned: the spine turns
        // to correct where the head looks.
        RotateGlobal(m_Skeleton, m_Local, m_Global, node, math::Load(q));
    }

    void Solve(const HumanPose& pose)
    {
        // Lane x limits the target, y weights spine and chest, z neck and head, w the eyes. A lane
        // at 0 skips its stage.
        const v4 weights = _mm_min_ps(_mm_max_ps(math::Load(pose.m_LookAtWeight), _mm_setzero_ps()), math::Splat(1.0f));
        const float4 w = math::ToFloat4(weights);
        v4 target = math::Load(pose.m_LookAtPosition);
        const int32_t spine = Node(kSpine);
        const int32_t chest = Node(kChest);
        const int32_t neck = Node(kNeck);
        const int32_t head = Node(kHead);
        const v4 up = math::Set(0.0f, 1.0f, 0.0f, 0.0f);

        if (w.x > 0.0f)
        {
            // The limited target replaces the original for the later stages too, so eyes and head
            // aim at the same point.
            target = Clamp(target, w.x);
        }
        if (w.y > 0.0f)
        {
            // With a chest, the spine goes half way and the chest then corrects what is left at
            // full weight; without one the spine takes the whole weight.
            Turn(spine, math::Load(m_Global.m_X[head].t), head, up, target, chest >= 0 ? 0.5f * w.y : w.y);
            if (chest >= 0)
            {
                // The spine's turn moved the chest and head, and both are read by the next turn.
                ChainLocalToGlobal(m_Skeleton, m_Local, m_Global, head, spine);
                Turn(chest, math::Load(m_Global.m_X[head].t), head, up, target, w.y);
            }
        }
        if (w.z > 0.0f)
        {
            ChainLocalToGlobal(m_Skeleton, m_Local, m_Global, head, spine);
            if (neck >= 0)
            {
                // The head's global stays as it was until the iterations refresh it.
                Turn(neck, EyePoint(), head, up, target, 0.5f * w.z);
            }
            for (uint32_t i = 0; i < kHeadIterations; ++i)
            {
                // The pivot is the eye point, which shifts as the head turns, so one turn does not
                // land exactly and the turn is repeated. At w.z = 0.5 the neck gets 0.25 and each
                // head turn 0.5 * 0.5 = 0.25 of what remains.
                Turn(head, EyePoint(), head, up, target, w.z * w.z);
                // Also picks up the head position that the neck's turn moved.
                ChainLocalToGlobal(m_Skeleton, m_Local, m_Global, head, head);
            }
        }
        if (w.w > 0.0f)
        {
            for (uint32_t bone : {kLeftEye, kRightEye})
            {
                const int32_t eye = Node(bone);
                if (eye < 0)
                {
                    continue;
                }
                ChainLocalToGlobal(m_Skeleton, m_Local, m_Global, eye, spine);
                // LookAtRotation looks along the negated axis: the eyes look along +x of their own
                // frame, the head along -y of its frame.
                Turn(eye, math::Load(m_Global.m_X[eye].t), eye, math::Set(-1.0f, 0.0f, 0.0f, 0.0f), target, w.w);
            }
        }
    }

private:
    // The target turned back toward the current look direction when it lies more than (1 - clamp)
    // half turns away from it.
    v4 Clamp(v4 target, float clamp) const
    {
        const int32_t head = Node(kHead);
        const v4 e = EyePoint();
        const v4 d = _mm_sub_ps(target, e);
        const float distance = Length4(d);
        // The current look direction, as long as the way to the target, so that the rotated result
        // keeps the target's distance.
        const v4 h = math::QuatRotate(Frame(m_Skeleton, m_Global, head), math::Set(0.0f, -distance, 0.0f, 0.0f));
        float4 q = math::ToFloat4(ShortestArc(h, d));
        // q and -q are the same rotation; a positive w makes the comparison below measure the
        // shorter way round.
        if (q.w < 0.0f)
        {
            q = float4(-q.x, -q.y, -q.z, -q.w);
        }
        // q.w is the cosine of half the angle, hence the factor 0.5. A clamp of 0.5 gives cos(45
        // degrees), about 0.707, so targets up to 90 degrees off the look direction pass
        // unchanged.
        const float c = math::fastcos((1.0f - clamp) * math::kFastPi * 0.5f);
        if (c > q.w)
        {
            // Runs from 0 at the limit to 1 when q.w is 0, so the pull back grows gradually from
            // nothing at the limit.
            const float f = (c - q.w) / c;
            q = float4(q.x * (1.0f - f), q.y * (1.0f - f), q.z * (1.0f - f), c + (1.0f - c) * f);
        }
        return _mm_add_ps(e, math::QuatRotate(math::Load(q), h));
    }

    const Human& m_Human;
    const Skeleton& m_Skeleton;
    SkeletonPose& m_Local;
    SkeletonPose& m_Global;
};

// Skeleton nodes of a limb from the body outwards; -1 marks a missing bone. SolveHumanIK skips a
// limb that is not complete.
struct LimbNodes
{
    int32_t a;
    int32_t b;
    int32_t c;

    bool Complete() const { return a >= 0 && b >= 0 && c >= 0; }
};

LimbNodes NodesOf(const Human& human, uint32_t goal)
{
    const HumanLimb limb = GetGoalLimb(goal);
    return {human.m_HumanBoneIndex[limb.top], human.m_HumanBoneIndex[limb.middle], human.m_HumanBoneIndex[limb.end]};
}
} // namespace

// Approximates x to the fourth as 2^(4 log2 x), for x of 0 or more, since the sign bit is ignored.
// 0.5 has exponent -1 and mantissa 0, so y = -4 and the result is 1/16.
float FastPowerOfFour(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    const float exponent = float(int32_t((bits >> 23) & 0xFFu)) - 127.0f;
    const float m = float(bits & 0x7FFFFFu) * (1.0f / 8388608.0f);
    // A cubic in the mantissa that is 0 at m = 0 and 1 at m = 1, so the curve joins up between
    // powers of two.
    const float log2 = exponent + 1.4379071f * m + m * m * (0.19438113f * m - 0.6322882f);
    // For x = 0 the exponent is -127 and y would be -508; the floor makes the result 2^-127, which
    // is 0 for the blend that uses it.
    const float y = std::max(4.0f * log2, -127.0f);
    const float whole = std::floor(y);
    const float f = y - whole;
    return std::ldexp(1.0f + 0.68227011f * f + 0.31772992f * f * f, int(whole));
}

float4 LookAtRotation(const xform& bone, const float4& pivot, const float4& frame, const float4& axis,
                      const float4& target, const float4& weight)
{
    const v4 p = math::Load(pivot);
    const v4 t = math::Load(target);
    const float distance = Length4(_mm_sub_ps(t, p));
    // The point the look line reaches at the target's distance. It is measured from the pivot,
    // while the arc below is measured at the bone, since that is where the turn happens.
    const v4 look =
        _mm_sub_ps(p, math::QuatRotate(math::Load(frame), _mm_mul_ps(math::Load(axis), math::Splat(distance))));
    const v4 origin = math::Load(bone.t);
    const v4 q = ShortestArc(_mm_sub_ps(look, origin), _mm_sub_ps(t, origin));
    // Scaling x, y and z against a fixed w scales the tangent of the half angle. A 90 degree arc
    // at weight 0.5 goes from tangent 1 to 0.5, a turn of about 53 degrees. Lanes y, z and w of
    // the weight are not read.
    return math::ToFloat4(math::Normalize4(_mm_mul_ps(q, math::Set(weight.x, weight.x, weight.x, 1.0f))));
}

// Lengthens the limb a little as the target nears full reach, so that the joint does not snap
// straight. Changes the local translations of b and c; the caller must refresh the globals before
// solving.
void StretchLimb(const Skeleton& skeleton, int32_t a, int32_t b, int32_t c, const float4& target, const float4& h,
                 SkeletonPose& local, SkeletonPose& global)
{
    (void)skeleton;
    const v4 pa = math::Load(global.m_X[a].t);
    const v4 pb = math::Load(global.m_X[b].t);
    const v4 pc = math::Load(global.m_X[c].t);
    const float reach = Length4(_mm_sub_ps(pb, pa)) + Length4(_mm_sub_ps(pc, pb));
    const float ratio = Length4(_mm_sub_ps(math::Load(target), pa)) / reach;
    // The lanes of h are equal; lane x stands for them.
    const float amount = h.x;
    // Written as a negation so that a NaN ratio, from a limb of no length at its target, returns
    // too.
    if (!(ratio > 1.0f - amount))
    {
        return;
    }
    // Rises from 0 at ratio 1 - amount to 1 at 1 + amount. With amount 0.05 and ratio 1, s is 0.5
    // and the bones grow by 0.05 * 0.25 = 1.25 percent; at ratio 1.05 they grow by 5 percent and
    // just reach. An amount of 0 leaves the factor at 1.
    const float s = std::clamp((ratio - (1.0f - amount)) / (2.0f * amount), 0.0f, 1.0f);
    const v4 k = math::Splat(1.0f + amount * s * s);
    math::Store(_mm_mul_ps(math::Load(local.m_X[b].t), k), local.m_X[b].t);
    math::Store(_mm_mul_ps(math::Load(local.m_X[c].t), k), local.m_X[c].t);
}

// Bends b until the distance from a to c matches the distance to the goal, then swings a so that c
// lies on the line to it. Reads globals for a to c, which must be current, and leaves the result
// in local: the globals of b and c are out of date on return. The goal is passed unweighted; w
// blends the rotations instead.
void SolveTwoBoneIK(const Skeleton& skeleton, int32_t a, int32_t b, int32_t c, const float4& goal, SkeletonPose& local,
                    SkeletonPose& global, float w)
{
    // Kept from before the pre-bend, so that a partial weight blends back to the incoming pose.
    const v4 qA0 = math::Load(local.m_X[a].q);
    const v4 qB0 = math::Load(local.m_X[b].q);

    // Pre-bend: the middle joint's stretch at 0.9 and its side muscle at 0.
    // (d.x, 0, 0.9 d.z, 0), built in a register and stored whole for the setter's vector load.
    const v4 keep = _mm_castsi128_ps(_mm_set_epi32(0, -1, 0, -1));
    float4 preBend;
    math::Store(
        _mm_and_ps(_mm_mul_ps(math::Load(GetBoneDoF(skeleton, local, b)), math::Set(1.0f, 0.0f, 0.9f, 0.0f)), keep),
        preBend);
    SetBoneDoF(skeleton, local, preBend, b);
    // The lengths and the bend plane below must come from the pre-bent limb.
    ChainLocalToGlobal(skeleton, local, global, c, b);

    const v4 pa = math::Load(global.m_X[a].t);
    const v4 pb = math::Load(global.m_X[b].t);
    const v4 pc = math::Load(global.m_X[c].t);
    const v4 g = math::Load(goal);
    const float la = Length4(_mm_sub_ps(pb, pa));
    const float lb = Length4(_mm_sub_ps(pc, pb));
    const float lc = Length4(_mm_sub_ps(pc, pa));
    const float lg = Length4(_mm_sub_ps(g, pa));
    v4 n = math::Cross3(_mm_sub_ps(pb, pa), _mm_sub_ps(pc, pb));
    // A straight limb has no bend plane: it bends about the middle bone's own z.
    if (math::LaneX(math::Dot3(n, n)) <= 1e-12f * la * la * lb * lb)
    {
        n = math::QuatRotate(Frame(skeleton, global, b), math::Set(0.0f, 0.0f, 1.0f, 0.0f));
    }
    n = math::Normalize3(n);

    // Law of cosines at b: alpha is the present inner angle, beta the one that puts c at the
    // goal's distance. With la = lb = 1, lc squared 3 and lg 1, the cosines are -0.5 and 0.5, so
    // 120 and 60 degrees.
    const float alpha = FastAcos((la * la + lb * lb - lc * lc) / (la * lb) / 2.0f);
    const float beta = FastAcos((la * la + lb * lb - lg * lg) / (la * lb) / 2.0f);
    // Halved because a quaternion holds half the angle. In that example theta is 30 degrees and b
    // folds by a further 60.
    const float theta = (alpha - beta) / 2.0f;
    const v4 delta = math::Select(_mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0)), math::Splat(math::fastcos(theta)),
                                  _mm_mul_ps(n, math::Splat(math::fastsin(theta))));
    math::Store(math::Normalize4(math::QuatMul(delta, math::Load(global.m_X[b].q))), global.m_X[b].q);
    ChainGlobalToLocal(skeleton, global, local, b, b);
    const v4 bent = math::Load(local.m_X[b].q);
    // Aligning signs first makes the blend take the short way between the two rotations.
    math::Store(math::Normalize4(Lerp(qB0, SameSide(bent, qB0), w)), local.m_X[b].q);

    // The swing of a must start from where the blended b really leaves c, not from the full
    // solution.
    ChainLocalToGlobal(skeleton, local, global, c, b);
    const v4 e = _mm_sub_ps(math::Load(global.m_X[c].t), pa);
    const v4 u = _mm_sub_ps(g, pa);
    math::Store(math::Normalize4(math::QuatMul(ShortestArc(e, u), math::Load(global.m_X[a].q))), global.m_X[a].q);
    ChainGlobalToLocal(skeleton, global, local, a, a);

    // The root keeps more of its old rotation than the middle joint for partial weights.
    const float k = FastPowerOfFour(1.0f - w);
    const v4 turned = math::Load(local.m_X[a].q);
    math::Store(math::Normalize4(Lerp(turned, SameSide(qA0, turned), k)), local.m_X[a].q);
}

// Rolls the limb about the line from a to c so that b points toward the hint; c stays in place
// because it lies on the axis. Needs current globals for a, b and c.
void ApplyLimbHint(const Skeleton& skeleton, int32_t a, int32_t b, int32_t c, const float4& hint, SkeletonPose& local,
                   SkeletonPose& global, float w, float minimumBend)
{
    const v4 pa = math::Load(global.m_X[a].t);
    const v4 ab = _mm_sub_ps(math::Load(global.m_X[b].t), pa);
    const v4 bc = _mm_sub_ps(math::Load(global.m_X[c].t), math::Load(global.m_X[b].t));
    const v4 ac = _mm_sub_ps(math::Load(global.m_X[c].t), pa);
    const float length = Length4(ac);
    // Here and in the two tests below, a zero length leaves no direction to turn from or to, and
    // the limb stays as it is. The negated form stops NaN as well.
    if (!(length > 0.0f))
    {
        return;
    }
    const v4 n = _mm_div_ps(ac, math::Splat(length));
    // The part of a to b at right angles to the limb line, that is, how far and which way the
    // joint sticks out.
    const v4 bend = _mm_sub_ps(ab, _mm_mul_ps(n, math::Dot4(ab, n)));
    const float bendLength = Length4(bend);
    if (!(bendLength > 0.0f))
    {
        return;
    }
    const v4 ah = _mm_sub_ps(math::Load(hint), pa);
    const v4 toward = _mm_sub_ps(ah, _mm_mul_ps(n, math::Dot4(ah, n)));
    const float towardLength = Length4(toward);
    if (!(towardLength > 0.0f))
    {
        return;
    }
    const float threshold = minimumBend * (Length4(ab) + Length4(bc));
    if (bendLength <= threshold)
    {
        return;
    }
    // Fades the hint in between one and two thresholds, since a nearly straight limb would spin on
    // tiny changes of its bend. With bone lengths 1 and 1 and minimumBend 0.05 the threshold is
    // 0.1, and a bend of 0.15 gives 1 - 0.05 / 0.1 = 0.5, times w.
    const float k = (bendLength > 2.0f * threshold ? 1.0f : 1.0f - (2.0f * threshold - bendLength) / threshold) * w;
    // Same half-angle form as ShortestArc, with k weakening the vector part.
    const float scalar = math::LaneX(math::Dot4(bend, toward)) + bendLength * towardLength;
    const v4 q = math::Select(_mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0)), math::Splat(scalar),
                              _mm_mul_ps(math::Splat(k), math::Cross3(bend, toward)));
    math::Store(math::Normalize4(math::QuatMul(q, math::Load(global.m_X[a].q))), global.m_X[a].q);
    ChainGlobalToLocal(skeleton, global, local, a, a);
}

// Moves twist about the end bone's x axis into the middle bone while the end keeps its overall
// rotation, so a turned hand rolls the forearm and not just the wrist. Changes the locals of both
// bones and uses work as scratch. Does nothing when a bone or its axes are missing or the middle
// bone has no parent.
void TransferEndTwist(const Human& human, SkeletonPose& local, SkeletonPose& work, uint32_t middle, uint32_t end,
                      uint32_t iterations, float toleranceDegrees)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t b = human.m_HumanBoneIndex[middle];
    const int32_t c = human.m_HumanBoneIndex[end];
    if (b < 0 || c < 0 || skeleton.m_Node[b].m_AxesId < 0 || skeleton.m_Node[c].m_AxesId < 0 ||
        skeleton.m_Node[b].m_ParentId < 0)
    {
        return;
    }
    const Axes& axesB = skeleton.m_AxesArray[skeleton.m_Node[b].m_AxesId];
    const Axes& axesC = skeleton.m_AxesArray[skeleton.m_Node[c].m_AxesId];
    // With the parent at identity, rotations in work are relative to the middle bone's parent, and
    // the middle bone's local and work rotations are the same thing.
    math::Store(math::Identity(), work.m_X[skeleton.m_Node[b].m_ParentId].q);
    ChainRotationLocalToGlobal(skeleton, local, work, c, b);
    const float4 qB0 = local.m_X[b].q;
    const v4 qC = math::Load(work.m_X[c].q);
    // The rotations SetBoneDoF gives for muscles (0, 0, 0).
    const v4 zeroB =
        math::Normalize4(math::QuatMul(math::Load(axesB.m_PreQ), math::QuatConj(math::Load(axesB.m_PostQ))));
    const v4 zeroC =
        math::Normalize4(math::QuatMul(math::Load(axesC.m_PreQ), math::QuatConj(math::Load(axesC.m_PostQ))));

    float previous = 360.0f;
    for (uint32_t k = 0; k < iterations; ++k)
    {
        // The end bone's rotation seen in its axes frame, where x is the twist.
        const v4 r = math::Normalize4(
            math::QuatMul(math::QuatMul(math::QuatConj(math::Load(axesC.m_PreQ)), math::Load(local.m_X[c].q)),
                          math::Load(axesC.m_PostQ)));
        const float4 rf = math::ToFloat4(r);
        const float rw = rf.w == 0.0f ? 1e-6f : rf.w;
        const float vx = rf.x / rw;
        const float vy = rf.y / rw;
        const float vz = rf.z / rw;
        const float twist = std::fabs(2.0f * std::atan(vx) * kDegreesPerRadian);
        // Stops when little twist is left or, from the third pass on, when the last pass made it
        // worse.
        if (twist < toleranceDegrees || (k >= 2 && twist > previous))
        {
            return;
        }
        previous = twist;
        if (k == 0)
        {
            // The first pass drops the old split between the bones and derives the middle bone
            // afresh from the end's rotation.
            math::Store(zeroB, local.m_X[b].q);
            math::Store(zeroC, local.m_X[c].q);
            ChainRotationLocalToGlobal(skeleton, local, work, c, b);
        }
        else
        {
            // C's swing alone.
            const float d = 1.0f + vx * vx;
            const v4 swing = math::Normalize4(math::Set(0.0f, (vy - vz * vx) / d, (vz + vy * vx) / d, 1.0f));
            math::Store(math::Normalize4(math::QuatMul(math::QuatMul(math::Load(axesC.m_PreQ), swing),
                                                       math::QuatConj(math::Load(axesC.m_PostQ)))),
                        local.m_X[c].q);
            ChainRotationLocalToGlobal(skeleton, local, work, c, c);
        }
        // The rotation that brings the end back to its required orientation, given to the middle
        // bone instead.
        const v4 delta = math::QuatMul(qC, math::QuatConj(math::Load(work.m_X[c].q)));
        math::Store(math::Normalize4(math::QuatMul(delta, math::Load(local.m_X[b].q))), local.m_X[b].q);
        // qB0 is the reference taken before the loop, so passes do not drift from the bone's
        // starting rotation.
        AlignBoneAxis(skeleton, qB0, local.m_X[b].q, b);
        ChainRotationLocalToGlobal(skeleton, local, work, c, b);
        math::Store(qC, work.m_X[c].q);
        // Puts the saved end rotation back against the new middle bone; whatever the middle bone
        // could not take returns to the end's local rotation.
        ChainRotationGlobalToLocal(skeleton, work, local, c, c);
    }
}

// Takes the wanted global rotation of the node itself, not of its axes frame. The global rotation
// of the end bone's parent must be current; global itself is not written.
void SetGoalRotation(const Human& human, const float4& rotation, uint32_t goal, SkeletonPose& local,
                     SkeletonPose& global, SkeletonPose& work)
{
    const HumanLimb limb = GetGoalLimb(goal);
    const int32_t c = human.m_HumanBoneIndex[limb.end];
    if (c < 0)
    {
        return;
    }
    const int32_t parent = human.m_Skeleton->m_Node[c].m_ParentId;
    math::Store(math::Normalize4(math::QuatMul(math::QuatConj(math::Load(global.m_X[parent].q)), math::Load(rotation))),
                local.m_X[c].q);
    // One pass suffices to use the fresh start of k = 0; twists below 0.05 degrees are left alone.
    TransferEndTwist(human, local, work, limb.middle, limb.end, 1, 0.05f);
}

// Translation goals are finished for the four limbs before the rotation goals begin. Weights above
// 1 count as 1, and a weight of 0, below 0 or NaN skips the goal.
void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                  SkeletonPose& work)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    LookAt(human, local, global).Solve(pose);

    const int32_t hips = human.m_HumanBoneIndex[kHips];
    for (uint32_t i = 0; i < HumanPose::kGoalCount; ++i)
    {
        const HumanGoal& goal = pose.m_GoalArray[i];
        const LimbNodes limb = NodesOf(human, i);
        if (!(goal.m_WeightT > 0.0f) || !limb.Complete())
        {
            continue;
        }
        const float weight = std::min(goal.m_WeightT, 1.0f);
        // Starts at the hips because the look-at may have turned the spine, which leaves the arms'
        // globals out of date.
        ChainLocalToGlobal(skeleton, local, global, limb.c, hips);
        const v4 end = math::Load(global.m_X[limb.c].t);
        const v4 p = _mm_add_ps(end, _mm_mul_ps(_mm_sub_ps(math::Load(goal.m_X.t), end), math::Splat(weight)));
        // Goals 0 and 1 are feet, 2 and 3 hands. A goal of weight 0.5 with the default stretch of
        // 0.05 allows 0.025.
        const float stretch = weight * (i < kLeftHandGoal ? human.m_LegStretch : human.m_ArmStretch);
        // Stretches toward the weighted point p, while the solver below gets the full goal and
        // applies the weight itself.
        StretchLimb(skeleton, limb.a, limb.b, limb.c, math::ToFloat4(p), float4(stretch, stretch, stretch, stretch),
                    local, global);
        ChainLocalToGlobal(skeleton, local, global, limb.c, limb.a);
        SolveTwoBoneIK(skeleton, limb.a, limb.b, limb.c, goal.m_X.t, local, global, weight);
        if (goal.m_HintWeightT > 0.0f)
        {
            // The solver leaves the globals of b and c behind, and the hint measures the bend from
            // them.
            ChainLocalToGlobal(skeleton, local, global, limb.c, limb.a);
            ApplyLimbHint(skeleton, limb.a, limb.b, limb.c, goal.m_HintT, local, global,
                          std::min(goal.m_HintWeightT, 1.0f), 0.05f);
        }
    }

    for (uint32_t i = 0; i < HumanPose::kGoalCount; ++i)
    {
        const HumanGoal& goal = pose.m_GoalArray[i];
        const LimbNodes limb = NodesOf(human, i);
        if (!(goal.m_WeightR > 0.0f) || !limb.Complete())
        {
            continue;
        }
        const float weight = std::min(goal.m_WeightR, 1.0f);
        // The first loop changed the limb's locals, and SetGoalRotation reads the parent's global
        // rotation.
        ChainLocalToGlobal(skeleton, local, global, limb.c, hips);
        const v4 current = Frame(skeleton, global, limb.c);
        // The goal rotation is given in the end bone's axes frame, so the blend happens there.
        const v4 g = SameSide(math::Load(goal.m_X.q), current);
        const v4 q = math::Normalize4(Lerp(current, g, weight));
        // Frame multiplies by the post-rotation on the right; its conjugate here turns the blended
        // frame back into a rotation of the node.
        const v4 rotation = math::Normalize4(math::QuatMul(q, math::QuatConj(PostQ(skeleton, limb.c))));
        SetGoalRotation(human, math::ToFloat4(rotation), i, local, global, work);
    }
}
} // namespace kinovo
