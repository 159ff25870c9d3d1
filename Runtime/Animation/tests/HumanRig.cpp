/*
 * Builds a small human rig in code for the animation tests. The builder's constructor lists the
 * nodes, parents before children, with offsets that keep the remaining joints in place when an
 * optional bone is left out. Build then sizes the skeleton from that list and fills in the default
 * pose, the bone and finger tables and the axes. The axes look up a node's children, so the list
 * has to be complete before Build runs. The records and the poses made later come from the rig's
 * allocator, so references to them are good only while the rig exists.
 */
#include "Runtime/Animation/tests/HumanRig.h"

#include "Runtime/Animation/OffsetPtrField.h"
#include "Runtime/Animation/kinovo/KernelMath.h"

#include <cmath>
#include <vector>

namespace kinovo::fixtures
{
namespace
{
// One node of the rig before the skeleton exists. The node's position in the list becomes its
// index in the skeleton, and the parent is such an index. A type of 0 marks a node without axes.
struct NodeDescription
{
    int32_t parent;
    float4 t;
    int32_t humanBone; // -1 when none
    int32_t handBone;  // 0 to 29 (left, then right), -1 when none
    float4 direction;  // the bone's axis in its frame; zero for a node without axes
    uint32_t type;
};

// The rotation that turns (1, 0, 0) onto the unit direction d.
float4 FromX(const float4& d)
{
    // Close to -x the formula below fails: for d = (-1, 0, 0) all four of its lanes are 0. A half
    // turn about y is used instead. Bones that point straight to the left, such as the left hand
    // and fingers, come this way.
    if (d.x < -0.9999f)
    {
        return {0, 1, 0, 0};
    }
    // The vector part is the cross product of (1, 0, 0) and d, and w is 1 plus their dot product,
    // which after normalisation is the shortest turn between them. For d = (0, 1, 0) this is (0,
    // 0, 1, 1), a quarter turn about z.
    return math::reference::Normalize4({0, -d.z, d.y, 1 + d.x});
}

// The vector must not be zero, or the division gives NaN.
float4 Unit(float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    return {x / length, y / length, z / length, 0};
}

class RigBuilder
{
public:
    explicit RigBuilder(const HumanRigOptions& options)
        : m_Options(options)
    {
        // Node 0 is the root: it has no parent, no human bone and no axes. The hips follow as its
        // child, one unit up.
        Add(-1, {0, 0, 0, 0}, -1, -1, {}, 0);
        const int32_t hips = AddBone(0, {0, 1, 0, 0}, kHips, Unit(0, 1, 0), 1);
        for (bool left : {true, false})
        {
            // The left limbs lie towards -x and the right ones towards +x; the toes point along
            // +z.
            const float side = left ? -1.0f : 1.0f;
            const int32_t upper =
                AddBone(hips, {0.1f * side, -0.05f, 0, 0}, left ? kLeftUpperLeg : kRightUpperLeg, Unit(0, -1, 0), 1);
            int32_t knee = upper;
            if (!left || m_Options.leftLowerLeg)
            {
                knee = AddBone(upper, {0, -0.45f, 0.08f, 0}, left ? kLeftLowerLeg : kRightLowerLeg, {}, 2);
            }
            // Without the lower leg the foot hangs from the upper leg, and its offset is the sum
            // of the two it replaces: (0, -0.45, 0.08) + (0, -0.45, -0.08) = (0, -0.9, 0). The
            // foot stands in the same place either way.
            const float4 footOffset = knee == upper ? float4(0, -0.9f, 0, 0) : float4(0, -0.45f, -0.08f, 0);
            const int32_t foot = AddBone(knee, footOffset, left ? kLeftFoot : kRightFoot, Unit(0, -0.4f, 1), 2);
            AddBone(foot, {0, -0.05f, 0.12f, 0}, left ? kLeftToes : kRightToes, Unit(0, 0, 1), 2);
        }
        const int32_t spine = AddBone(hips, {0, 0.1f, 0, 0}, kSpine, Unit(0, 1, 0), 1);
        int32_t upperBody = spine;
        if (m_Options.chest)
        {
            upperBody = AddBone(spine, {0, 0.15f, 0, 0}, kChest, Unit(0, 1, 0), 1);
        }
        // The chest's own offset of 0.15. Without a chest, the neck or head and the arms add it to
        // theirs, so they stay at the same height.
        const float chestSkip = m_Options.chest ? 0.0f : 0.15f;
        int32_t headParent = upperBody;
        if (m_Options.neck)
        {
            headParent = AddBone(upperBody, {0, 0.25f + chestSkip, 0, 0}, kNeck, Unit(0, 1, 0), 1);
        }
        // Without a neck the head takes over the neck's 0.25 as well as its own 0.1.
        const float4 headOffset = m_Options.neck ? float4(0, 0.1f, 0, 0) : float4(0, 0.35f + chestSkip, 0, 0);
        const int32_t head = AddBone(headParent, headOffset, kHead, Unit(0, 1, 0), 1);
        if (m_Options.eyes)
        {
            AddBone(head, {0.03f, 0.08f, 0.08f, 0}, kLeftEye, Unit(0, 0, 1), 1);
            AddBone(head, {-0.03f, 0.08f, 0.08f, 0}, kRightEye, Unit(0, 0, 1), 1);
        }
        AddBone(head, {0, 0.02f, 0.05f, 0}, kJaw, Unit(0, -0.3f, 1), 1);
        for (bool left : {true, false})
        {
            const float side = left ? -1.0f : 1.0f;
            int32_t shoulder = upperBody;
            const float4 shoulderOffset{0.05f * side, 0.2f + chestSkip, 0, 0};
            if (!left || m_Options.leftShoulder)
            {
                shoulder =
                    AddBone(upperBody, shoulderOffset, left ? kLeftShoulder : kRightShoulder, Unit(side, 0, 0), 1);
            }
            // Without a shoulder the arm's offset covers both steps, 0.05 + 0.12 = 0.17 sideways
            // and 0.2 up.
            const float4 armOffset =
                shoulder == upperBody ? float4(0.17f * side, 0.2f + chestSkip, 0, 0) : float4(0.12f * side, 0, 0, 0);
            // The elbow a little behind the shoulder-wrist line, unless the arm is to be straight.
            const float elbow = left && m_Options.straightLeftArm ? 0.0f : -0.06f;
            // The empty direction makes MakeAxes point the bone at its first child, so the axes
            // follow the bend of the elbow.
            const int32_t upper = AddBone(shoulder, armOffset, left ? kLeftUpperArm : kRightUpperArm, {}, 1);
            const int32_t lower =
                AddBone(upper, {0.28f * side, 0, elbow, 0}, left ? kLeftLowerArm : kRightLowerArm, {}, 2);
            // Takes back the elbow's offset in z, so the wrist is level with the shoulder whether
            // the arm is bent or straight.
            const int32_t hand =
                AddBone(lower, {0.25f * side, 0, -elbow, 0}, left ? kLeftHand : kRightHand, Unit(side, 0, 0), 2);
            if (m_Options.hands)
            {
                AddFingers(hand, left);
            }
        }
    }

    Human* Build(memory::Allocator& allocator) const
    {
        const uint32_t count = uint32_t(m_Nodes.size());
        // Counted with the same test that the loop below uses to hand out axes, so the array is
        // exactly filled.
        uint32_t axesCount = 0;
        for (const NodeDescription& node : m_Nodes)
        {
            axesCount += node.type != 0 ? 1 : 0;
        }
        Human* human = CreateBlobRecord<Human>(allocator);
        Skeleton* skeleton = CreateSkeleton(count, axesCount, allocator);
        SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
        Hand* hands[2] = {CreateBlobRecord<Hand>(allocator), CreateBlobRecord<Hand>(allocator)};
        int32_t axes = 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            const NodeDescription& described = m_Nodes[i];
            skeleton->m_Node[i].m_ParentId = described.parent;
            // The IDs start at 1000, so none of them equals a node index.
            skeleton->m_ID[i] = 1000 + i;
            // Only the translation is set; the rotations stay at the identity, which MakeAxes
            // relies on.
            pose->m_X[i].t = described.t;
            if (described.humanBone >= 0)
            {
                human->m_HumanBoneIndex[uint32_t(described.humanBone)] = int32_t(i);
            }
            if (described.handBone >= 0)
            {
                // The division picks the hand and the remainder the bone within it. With 15 bones
                // to a hand, hand bone 17 is bone 2 of the right hand.
                hands[described.handBone / kHandBoneCount]
                    ->m_HandBoneIndex[uint32_t(described.handBone) % kHandBoneCount] = int32_t(i);
            }
            if (described.type == 0)
            {
                continue;
            }
            // Must come before the line below, whose increment moves on to the next free slot.
            skeleton->m_Node[i].m_AxesId = axes;
            skeleton->m_AxesArray[uint32_t(axes++)] = MakeAxes(described, i);
        }
        human->m_Skeleton.Set(skeleton);
        human->m_SkeletonPose.Set(pose);
        human->m_LeftHand.Set(hands[0]);
        human->m_RightHand.Set(hands[1]);
        // Both hand records exist in any case; these flags say whether the rig has fingers.
        human->m_HasLeftHand = m_Options.hands;
        human->m_HasRightHand = m_Options.hands;
        return human;
    }

private:
    // Gives back the new node's index, which callers pass as the parent of later nodes. That is
    // what puts parents ahead of their children.
    int32_t Add(int32_t parent, float4 t, int32_t humanBone, int32_t handBone, float4 direction, uint32_t type)
    {
        m_Nodes.push_back({parent, t, humanBone, handBone, direction, type});
        return int32_t(m_Nodes.size() - 1);
    }

    int32_t AddBone(int32_t parent, float4 t, uint32_t bone, float4 direction, uint32_t type)
    {
        return Add(parent, t, int32_t(bone), -1, direction, type);
    }

    void AddFingers(int32_t hand, bool left)
    {
        const float side = left ? -1.0f : 1.0f;
        // Fingers 1 to 4 sit next to each other at z = 0.02, 0.005, -0.01 and -0.025.
        for (uint32_t finger = 0; finger < kFingerCount; ++finger)
        {
            // The thumb points forward and out, the others straight out, side by side.
            const float4 base = finger == 0 ? float4(0.03f * side, 0, 0.03f, 0)
                                            : float4(0.08f * side, 0, 0.02f - 0.015f * float(finger - 1), 0);
            const float4 along = finger == 0 ? Unit(side, 0, 1) : Unit(side, 0, 0);
            int32_t parent = hand;
            for (uint32_t phalanx = 0; phalanx < kPhalanxCount; ++phalanx)
            {
                // Applies from the second phalanx on, 0.025 and then 0.02; the first one sits at
                // the finger's base offset instead.
                const float length = 0.03f - 0.005f * float(phalanx);
                const float4 t = phalanx == 0 ? base : float4(along.x * length, 0, along.z * length, 0);
                // Numbers the bones hand by hand, then finger by finger. With three phalanges to a
                // finger, the right hand's finger 2, phalanx 1 is 15 + 6 + 1 = 22.
                const int32_t handBone = int32_t((left ? 0 : kHandBoneCount) + finger * kPhalanxCount + phalanx);
                parent = Add(parent, t, -1, handBone, along, 2);
            }
        }
    }

    // The lanes a muscle moves, for the limits.
    static bool LaneHasMuscle(const NodeDescription& described, uint32_t axis)
    {
        // A node that isn't a human bone is taken for a finger bone. That holds because only nodes
        // with axes get here, and each of those is one or the other.
        if (described.humanBone >= 0)
        {
            return GetBoneMuscle(uint32_t(described.humanBone), axis) >= 0;
        }
        return GetPhalanxMuscle(uint32_t(described.handBone) % kPhalanxCount, axis) >= 0;
    }

    static bool IsRightSide(const NodeDescription& described)
    {
        if (described.handBone >= 0)
        {
            return uint32_t(described.handBone) >= kHandBoneCount;
        }
        const uint32_t bone = uint32_t(described.humanBone);
        // Relies on the order of the bone enumeration: within these two ranges left and right
        // alternate, and the right bones have the even numbers. Bones outside them count as not
        // right.
        const bool paired =
            (bone >= kLeftUpperLeg && bone <= kRightFoot) || (bone >= kLeftShoulder && bone <= kRightEye);
        return paired && (bone % 2 == 0);
    }

    Axes MakeAxes(const NodeDescription& described, uint32_t node) const
    {
        Axes axes;
        axes.m_Type = described.type;
        // The bone points at its first child unless it is given a direction.
        float4 direction = described.direction;
        // No direction was given. The first child in list order decides, for instance the lower
        // arm for an upper arm.
        if (direction == float4())
        {
            for (const NodeDescription& child : m_Nodes)
            {
                if (child.parent == int32_t(node))
                {
                    direction = Unit(child.t.x, child.t.y, child.t.z);
                    break;
                }
            }
        }
        // The rest rotation is the identity, so the frame before and after is the one that turns x
        // onto the bone.
        axes.m_PostQ = FromX(direction);
        axes.m_PreQ = axes.m_PostQ;
        // On the right side y and z change sign and x keeps its own, the same lanes that a
        // reflection across x = 0 reverses in a rotation.
        axes.m_Sgn = IsRightSide(described) ? float4(1, -1, -1, 1) : float4(1, 1, 1, 1);
        // The limits differ from lane to lane and between the two directions, so a mix-up of lanes
        // or signs changes the result.
        const float minimum[3] = {-0.6f, -0.7f, -0.9f};
        const float maximum[3] = {0.5f, 0.8f, 1.1f};
        float* min = &axes.m_Limit.m_Min.x;
        float* max = &axes.m_Limit.m_Max.x;
        for (uint32_t axis = 0; axis < 3; ++axis)
        {
            const bool moves = LaneHasMuscle(described, axis);
            // A lane without a muscle gets an empty range from 0 to 0, so it allows no movement.
            min[axis] = moves ? minimum[axis] : 0.0f;
            max[axis] = moves ? maximum[axis] : 0.0f;
        }
        // The loop covers only x, y and z, so the w lanes are set here.
        min[3] = 0;
        max[3] = 0;
        // The length to the first child, or a short default for an end bone.
        axes.m_Length = 0.05f;
        // The first child in list order counts. For the hips that is the left upper leg, not the
        // spine: sqrt(0.1² + 0.05²) is about 0.112.
        for (const NodeDescription& child : m_Nodes)
        {
            if (child.parent == int32_t(node))
            {
                axes.m_Length = std::sqrt(child.t.x * child.t.x + child.t.y * child.t.y + child.t.z * child.t.z);
                break;
            }
        }
        return axes;
    }

    HumanRigOptions m_Options;
    std::vector<NodeDescription> m_Nodes;
};
} // namespace

HumanRig::HumanRig(const HumanRigOptions& options)
{
    // The builder is gone after this line; the human it returns lives on in the rig's allocator.
    m_Human = RigBuilder(options).Build(m_Allocator);
}

int32_t HumanRig::FingerNode(bool left, uint32_t handBone) const
{
    const Hand* hand = left ? m_Human->m_LeftHand.Get() : m_Human->m_RightHand.Get();
    // The index counts within one hand, so it must be below kHandBoneCount and not the 0 to 29
    // used while building.
    return hand->m_HandBoneIndex[handBone];
}

// Each call creates a new pose sized for this skeleton, so two calls never share storage.
SkeletonPose& HumanRig::MakePose()
{
    return *CreateSkeletonPose(GetSkeleton(), m_Allocator);
}
} // namespace kinovo::fixtures
