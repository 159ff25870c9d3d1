/*
 * Computes where a humanoid body is and how it faces from a global pose, and turns muscle values
 * into local bone rotations. The first half blends joint positions into one point per bone,
 * averages those by mass and builds a frame from the upper legs and upper arms. The second half
 * gathers the nodes and muscle lanes of the present bones in a fixed-size batch and hands it to
 * SetBonesDoF in one call. Folding has to run before the muscles are applied, because a missing
 * bone is skipped there and its muscle values would have no effect.
 */
#include "Runtime/Animation/kinovo/HumanBody.h"

#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/kinovo/MuscleSpace.h"

namespace kinovo
{
namespace
{
using math::v4;

constexpr float kThird = 0.33333334f;  // 0x3EAAAAAB
constexpr float kTenth = 0.1f;         // 0x3DCCCCCD
// The spine's weights when the chest is missing are 0.1 + 2 * 0.45 = 1, so the point stays a true
// average.
constexpr float kArmShare = 0.45f;     // 0x3EE66666
// The parts of a missing shoulder's down-up and front-back muscles that its upper arm takes over.
constexpr float kShoulderFold = 0.15f; // 0x3E19999A
constexpr float kShoulderFrontFold = 0.28125f;

inline bool Present(const Human& human, uint32_t bone)
{
    // Node 0 is a valid node; a negative index alone means missing.
    return human.m_HumanBoneIndex[bone] >= 0;
}

// The bone must be present: its index goes into the pose unchecked, and -1 would read before the
// array.
inline v4 Position(const Human& human, const SkeletonPose& global, uint32_t bone)
{
    return math::Load(global.m_X[human.m_HumanBoneIndex[bone]].t);
}

inline v4 Midpoint(v4 a, v4 b)
{
    return _mm_mul_ps(_mm_add_ps(a, b), math::Splat(0.5f));
}

// The rotation of the matrix with columns side, up and forward, by the four cases on the diagonal.
v4 MatrixToQuaternion(const float4& side, const float4& up, const float4& forward)
{
    const float m00 = side.x, m10 = side.y, m20 = side.z;
    const float m01 = up.x, m11 = up.y, m21 = up.z;
    const float m02 = forward.x, m12 = forward.y, m22 = forward.z;
    v4 q;
    // Each case builds the quaternion around a lane that is at least 1 before normalising, so the
    // division is never by a value near 0. A half turn about y has m00 = -1, m11 = 1, m22 = -1:
    // the first case gives y = 1 + 1 + 1 + 1 = 4 and 0 elsewhere, which normalises to (0, 1, 0,
    // 0).
    if (m00 < 0.0f)
    {
        if (m11 - m22 >= 0.0f)
        {
            q = math::Set(m01 + m10, 1.0f - m00 + m11 - m22, m12 + m21, m02 - m20);
        }
        else
        {
            q = math::Set(m02 + m20, m12 + m21, 1.0f - m00 - m11 + m22, m10 - m01);
        }
    }
    else if (m11 + m22 >= 0.0f)
    {
        q = math::Set(m21 - m12, m02 - m20, m10 - m01, 1.0f + m00 + m11 + m22);
    }
    else
    {
        q = math::Set(1.0f + m00 - m11 - m22, m01 + m10, m02 + m20, m21 - m12);
    }
    return math::Normalize4(q);
}
} // namespace

// Picks a point inside the body part rather than its joint, since a joint lies at the part's end.
// Bones without a case of their own, such as head, hands and feet, use their joint.
float4 HumanBodyPartCentre(const Human& human, const SkeletonPose& global, uint32_t bone)
{
    const auto p = [&](uint32_t b)
    {
        return Position(human, global, b);
    };
    // The midpoint of the bone and its partner, or the bone alone when the partner is missing.
    const auto pair = [&](uint32_t b, uint32_t partner)
    {
        return Present(human, partner) ? Midpoint(p(b), p(partner)) : p(b);
    };
    v4 point;
    switch (bone)
    {
        case kHips:
            // The hips' own node is not read; both upper legs and the spine must be present.
            point =
                _mm_mul_ps(_mm_add_ps(_mm_add_ps(p(kLeftUpperLeg), p(kRightUpperLeg)), p(kSpine)), math::Splat(kThird));
            break;
        case kLeftUpperLeg:
        case kRightUpperLeg:
            // HumanBone alternates left and right, so bone + 2 is the next bone outwards on the
            // same side: kLeftUpperLeg (1) pairs with kLeftLowerLeg (3). The arm cases below rely
            // on the same order.
            point = pair(bone, bone + 2);
            break;
        case kLeftLowerLeg:
        case kRightLowerLeg:
            point = pair(bone, bone + 2);
            break;
        case kSpine:
            point =
                Present(human, kChest)
                    ? Midpoint(p(kSpine), p(kChest))
                    : _mm_add_ps(_mm_mul_ps(p(kSpine), math::Splat(kTenth)),
                                 _mm_mul_ps(_mm_add_ps(p(kLeftUpperArm), p(kRightUpperArm)), math::Splat(kArmShare)));
            break;
        case kChest:
            // The four-point average needs the neck and both shoulders. If one is missing, the
            // chest and the two upper arms stand in with a third each.
            if (Present(human, kNeck) && Present(human, kLeftShoulder) && Present(human, kRightShoulder))
            {
                point = _mm_mul_ps(
                    _mm_add_ps(_mm_add_ps(p(kChest), p(kNeck)), _mm_add_ps(p(kLeftShoulder), p(kRightShoulder))),
                    math::Splat(0.25f));
            }
            else
            {
                point = _mm_mul_ps(_mm_add_ps(_mm_add_ps(p(kChest), p(kLeftUpperArm)), p(kRightUpperArm)),
                                   math::Splat(kThird));
            }
            break;
        case kNeck:
            point = pair(kNeck, kHead);
            break;
        case kLeftShoulder:
        case kRightShoulder:
        case kLeftUpperArm:
        case kRightUpperArm:
        case kLeftLowerArm:
        case kRightLowerArm:
            point = pair(bone, bone + 2);
            break;
        default:
            point = p(bone);
            break;
    }
    return math::ToFloat4(point);
}

float4 HumanComputeBodyOrientation(const Human& human, const SkeletonPose& global)
{
    // Multiplied in on the right at the end, so a body frame equal to the human's root rotation
    // comes out as the identity.
    const v4 rootInverse = math::QuatConj(math::Load(human.m_RootX.q));
    if (!Present(human, kLeftUpperLeg) || !Present(human, kRightUpperLeg) || !Present(human, kLeftUpperArm) ||
        !Present(human, kRightUpperArm))
    {
        return math::ToFloat4(math::Normalize4(rootInverse));
    }
    const v4 leftLeg = Position(human, global, kLeftUpperLeg);
    const v4 rightLeg = Position(human, global, kRightUpperLeg);
    const v4 leftArm = Position(human, global, kLeftUpperArm);
    const v4 rightArm = Position(human, global, kRightUpperArm);
    // Up runs from the middle of the upper legs to the middle of the upper arms.
    const v4 up = math::Normalize3(_mm_sub_ps(Midpoint(leftArm, rightArm), Midpoint(leftLeg, rightLeg)));
    // Adding the leg and arm differences averages the hips' and shoulders' facing when the torso
    // is twisted, and the wider pair counts for more.
    const v4 right = math::Normalize3(_mm_add_ps(_mm_sub_ps(rightLeg, leftLeg), _mm_sub_ps(rightArm, leftArm)));
    const v4 forward = math::Cross3(right, up);
    // Equals right with its part along up removed, which makes the three axes perpendicular.
    const v4 side = math::Cross3(up, forward);
    // Hips and shoulders at one point, or right along up, leave no frame: the identity stands in.
    const bool degenerate = math::LaneX(math::Dot3(forward, forward)) < 1e-12f;
    const v4 body = degenerate ? math::Identity()
                               : MatrixToQuaternion(math::ToFloat4(side), math::ToFloat4(up), math::ToFloat4(forward));
    return math::ToFloat4(math::Normalize4(math::QuatMul(body, rootInverse)));
}

xform HumanComputeBodyX(const Human& human, const SkeletonPose& global)
{
    float total = 0.0f;
    v4 sum = _mm_setzero_ps();
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        // A missing bone adds neither mass nor position, and dividing by the mass found keeps the
        // centre from being pulled to the origin. Masses 0.1 at x = 0 and 0.3 at x = 4 give 1.2 /
        // 0.4 = 3.
        if (!Present(human, bone))
        {
            continue;
        }
        const float mass = human.m_HumanBoneMass[bone];
        total += mass;
        sum = _mm_add_ps(sum, _mm_mul_ps(math::Splat(mass), math::Load(HumanBodyPartCentre(human, global, bone))));
    }
    xform body;
    // No mass at all leaves the centre at the origin.
    if (total > 0.0f)
    {
        math::Store(_mm_div_ps(sum, math::Splat(total)), body.t);
    }
    body.q = HumanComputeBodyOrientation(human, global);
    return body;
}

// Works in place on the body muscles and does not limit the sums, so a target muscle can pass 1.
void HumanFoldMissingBoneMuscles(const Human& human, HumanPose& pose)
{
    float* m = pose.m_DoFArray.data();
    const auto fold = [m](uint32_t into, uint32_t from, float share)
    {
        m[into] += share * m[from];
        // Clearing the source makes a second call harmless: it would add 0.
        m[from] = 0.0f;
    };
    if (!Present(human, kNeck))
    {
        fold(9, 6, 1.0f);
        fold(10, 7, 1.0f);
        fold(11, 8, 1.0f);
    }
    if (!Present(human, kChest))
    {
        fold(0, 3, 1.0f);
        fold(1, 4, 1.0f);
        fold(2, 5, 1.0f);
    }
    if (!Present(human, kLeftShoulder))
    {
        // With muscle 34 at 0.8 and muscle 36 at 0.1, muscle 36 becomes 0.1 + 0.15 * 0.8 = 0.22
        // and muscle 34 becomes 0.
        fold(36, 34, kShoulderFold);
        fold(37, 35, kShoulderFrontFold);
    }
    if (!Present(human, kRightShoulder))
    {
        fold(45, 43, kShoulderFold);
        fold(46, 44, kShoulderFrontFold);
    }
}

namespace
{
// The nodes and muscle values of the bones one application sets, for one SetBonesDoF over them all.
template <size_t Capacity>
struct BoneMuscles
{
    // Add does not check for room, so Capacity must cover the largest number of bones the caller
    // can gather. Entries from count on are uninitialised.
    float4 dof[Capacity];
    int32_t nodes[Capacity];
    size_t count = 0;

    // One vector store, which the setter's vector load can take straight from the store buffer.
    void Add(int32_t node, float x, float y, float z)
    {
        math::Store(math::Set(x, y, z, 0.0f), dof[count]);
        nodes[count] = node;
        ++count;
    }

    void Apply(const Skeleton& skeleton, SkeletonPose& local) const { SetBonesDoF(skeleton, local, nodes, dof, count); }
};

// Appends one body bone, with 0 in the lanes that carry no muscle. A missing bone takes no slot,
// so slots do not match bone numbers.
template <size_t Capacity>
void AddBoneMuscles(const Human& human, const float* muscles, uint32_t bone, BoneMuscles<Capacity>& out)
{
    const int32_t node = human.m_HumanBoneIndex[bone];
    if (node < 0)
    {
        return;
    }
    float lanes[3];
    for (uint32_t axis = 0; axis < 3; ++axis)
    {
        const int32_t muscle = GetBoneMuscle(bone, axis);
        lanes[axis] = muscle >= 0 ? muscles[muscle] : 0.0f;
    }
    out.Add(node, lanes[0], lanes[1], lanes[2]);
}

template <size_t Capacity>
void AddHandMuscles(const Hand& hand, const HandPose& pose, BoneMuscles<Capacity>& out)
{
    for (uint32_t finger = 0; finger < kFingerCount; ++finger)
    {
        for (uint32_t phalanx = 0; phalanx < kPhalanxCount; ++phalanx)
        {
            // Bones go by threes and muscles by fours. The distal bone of the middle finger is
            // entry 2 * 3 + 2 = 8 here, and its stretch is muscle 2 * 4 + 3 = 11 below.
            const int32_t node = hand.m_HandBoneIndex[finger * kPhalanxCount + phalanx];
            if (node < 0)
            {
                continue;
            }
            float lanes[3];
            for (uint32_t axis = 0; axis < 3; ++axis)
            {
                const int32_t muscle = GetPhalanxMuscle(phalanx, axis);
                lanes[axis] = muscle >= 0 ? pose.m_DoFArray[finger * kFingerMuscleCount + uint32_t(muscle)] : 0.0f;
            }
            out.Add(node, lanes[0], lanes[1], lanes[2]);
        }
    }
}
} // namespace

void HumanApplyBoneMuscles(const Human& human, const float* muscles, SkeletonPose& local, uint32_t bone)
{
    BoneMuscles<1> bones;
    AddBoneMuscles(human, muscles, bone, bones);
    bones.Apply(*human.m_Skeleton, local);
}

void HandApplyMuscles(const Hand& hand, const Skeleton& skeleton, const HandPose& pose, SkeletonPose& local)
{
    BoneMuscles<kHandBoneCount> bones;
    AddHandMuscles(hand, pose, bones);
    bones.Apply(skeleton, local);
}

void HumanApplyMuscles(const Human& human, const HumanPose& pose, SkeletonPose& local)
{
    BoneMuscles<kHumanBoneCount + 2 * kHandBoneCount> bones;
    // The hips have no muscles. Adding them would hand the setter three zeros in place of leaving
    // their local rotation alone, so the loop starts at 1.
    for (uint32_t bone = 1; bone < kHumanBoneCount; ++bone)
    {
        AddBoneMuscles(human, pose.m_DoFArray.data(), bone, bones);
    }
    // The flag is tested before the pointer is followed, as a default Human has no hands and null
    // pointers.
    if (human.m_HasLeftHand)
    {
        AddHandMuscles(*human.m_LeftHand, pose.m_LeftHandPose, bones);
    }
    if (human.m_HasRightHand)
    {
        AddHandMuscles(*human.m_RightHand, pose.m_RightHandPose, bones);
    }
    bones.Apply(*human.m_Skeleton, local);
}

float4 HumanGoalMiddleBonePosition(const Human& human, const SkeletonPose& pose, uint32_t goal)
{
    const HumanLimb limb = GetGoalLimb(goal);
    // The top bone has no fallback and must be present. The result is in whatever space the given
    // pose is in.
    const uint32_t bone = Present(human, limb.middle) ? limb.middle : limb.top;
    return pose.m_X[human.m_HumanBoneIndex[bone]].t;
}
} // namespace kinovo
