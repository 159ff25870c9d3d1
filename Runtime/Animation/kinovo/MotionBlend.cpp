/*
 * Combines motion records and human poses across blend inputs and layers, and moves node
 * transforms between value arrays and skeleton poses. The copy, blend and interpolation kernels
 * turn the flags and body mask into one set of parts and run their own operation over the selected
 * transforms, so they agree on what a mask covers. Layer 0 seeds the animator's output and later
 * layers are laid over it, so it has to come first. The root-motion steps rewrite a bone's values
 * relative to the motion, using two scratch poses that successive calls share.
 */
#include "Runtime/Animation/kinovo/MotionBlend.h"

#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/ValueArray.h"
#include "Runtime/Animation/kinovo/ControllerInputBindings.h"
#include "Runtime/Animation/kinovo/EvaluationRecords.h"
#include "Runtime/Animation/kinovo/Human.h"
#include "Runtime/Animation/kinovo/HumanPoseOperations.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/kinovo/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace kinovo
{
namespace
{
using math::v4;

constexpr uint32_t kLeftFootBit = kHumanPoseMaskFirstGoalBit;
constexpr uint32_t kRightFootBit = kHumanPoseMaskFirstGoalBit + 1;

// Which parts of a motion output a kernel touches.
struct Parts
{
    // Velocity, angular velocity and gravity weight, which generic and humanoid motion share.
    bool motion = false;
    bool generic = false;
    bool root = false;
    bool leftFoot = false;
    bool rightFoot = false;
    // The pivot weight has no mask bit of its own: it follows the humanoid flag alone.
    bool pivot = false;
};

Parts Select(bool generic, bool humanoid, const HumanPoseMask& mask)
{
    Parts parts;
    if (!generic && !humanoid)
    {
        return parts;
    }
    const bool root = HumanPoseMaskGet(mask, kHumanPoseMaskRootBit);
    // A generic motion takes the velocities whatever the mask says, a humanoid one only with the
    // root bit. Humanoid alone with just the left foot bit set gives leftFoot and pivot, but
    // neither motion nor root.
    parts.motion = generic || root;
    parts.generic = generic;
    parts.root = humanoid && root;
    parts.leftFoot = humanoid && HumanPoseMaskGet(mask, kLeftFootBit);
    parts.rightFoot = humanoid && HumanPoseMaskGet(mask, kRightFootBit);
    parts.pivot = humanoid;
    return parts;
}

// Calls `f` on each transform the parts select, source and destination side by side.
template <class F>
void ForEachTransform(const Parts& parts, MotionOutput& destination, const MotionOutput& source, F f)
{
    if (parts.generic)
    {
        f(destination.m_MotionX, source.m_MotionX);
        f(destination.m_MotionStartX, source.m_MotionStartX);
        f(destination.m_MotionStopX, source.m_MotionStopX);
    }
    if (parts.root)
    {
        f(destination.m_PrevRootX, source.m_PrevRootX);
        f(destination.m_TargetX, source.m_TargetX);
    }
    if (parts.leftFoot)
    {
        f(destination.m_PrevLeftFootX, source.m_PrevLeftFootX);
    }
    if (parts.rightFoot)
    {
        f(destination.m_PrevRightFootX, source.m_PrevRightFootX);
    }
}

v4 Lerp(v4 a, v4 b, float x)
{
    return _mm_add_ps(a, _mm_mul_ps(math::Splat(x), _mm_sub_ps(b, a)));
}

float Lerp(float a, float b, float x)
{
    return a + x * (b - a);
}

// The value at `index`, or null when the index is -1 or outside the values.
float4* ValueAt(const OffsetPtr<float4>& array, uint32_t count, int32_t index)
{
    // A count of 0 rejects every index, so the array pointer of an empty set is not touched.
    return index >= 0 && uint32_t(index) < count ? array.Get() + index : nullptr;
}

// A node's transform from the values where its indices name one, else from `fallback`.
xform NodeFromValues(const ValueArray& values, const NodeValueIndices& index, const xform& fallback)
{
    const float4* t = ValueAt(values.m_PositionValues, values.m_PositionCount, index.position);
    const float4* q = ValueAt(values.m_QuaternionValues, values.m_QuaternionCount, index.rotation);
    const float4* s = ValueAt(values.m_ScaleValues, values.m_ScaleCount, index.scale);
    xform x;
    x.t = t != nullptr ? *t : fallback.t;
    x.q = q != nullptr ? *q : fallback.q;
    x.s = s != nullptr ? *s : fallback.s;
    return x;
}

// Parts without a valid index are dropped. The w lanes are set to constants, so whatever the
// transform math left there does not reach the values.
void NodeToValues(const xform& x, const NodeValueIndices& index, ValueArray& values)
{
    if (float4* t = ValueAt(values.m_PositionValues, values.m_PositionCount, index.position))
    {
        *t = float4(x.t.x, x.t.y, x.t.z, 0.0f);
    }
    if (float4* q = ValueAt(values.m_QuaternionValues, values.m_QuaternionCount, index.rotation))
    {
        *q = x.q;
    }
    if (float4* s = ValueAt(values.m_ScaleValues, values.m_ScaleCount, index.scale))
    {
        *s = float4(x.s.x, x.s.y, x.s.z, 1.0f);
    }
}
} // namespace

// Parts that are not selected keep what the destination held, unlike in BlendMotionOutputs, which
// clears them.
void CopyMotionOutputMasked(MotionOutput& destination, const MotionOutput& source, bool generic, bool humanoid,
                            const HumanPoseMask& mask)
{
    const Parts parts = Select(generic, humanoid, mask);
    if (parts.motion)
    {
        destination.m_Velocity = source.m_Velocity;
        destination.m_AngularVelocity = source.m_AngularVelocity;
        destination.m_GravityWeight = source.m_GravityWeight;
    }
    ForEachTransform(parts, destination, source, [](xform& d, const xform& s) { d = s; });
    if (parts.pivot)
    {
        destination.m_PivotXZWeight = source.m_PivotXZWeight;
    }
}

void BlendMotionOutputs(MotionOutput& destination, const MotionOutput* const* sources, const float* weights,
                        uint32_t count, bool generic, bool humanoid, const HumanPoseMask& mask)
{
    // The destination is cleared before any source is read, so it must not be one of the sources.
    // Clearing ignores the mask: parts left out end up zero, with identity rotations, rather than
    // keeping old data.
    destination.m_Velocity = float4(0.0f, 0.0f, 0.0f, 0.0f);
    destination.m_AngularVelocity = float4(0.0f, 0.0f, 0.0f, 0.0f);
    destination.m_GravityWeight = 0.0f;
    destination.m_PivotXZWeight = 0.0f;
    xform cleared;
    // Rotations start from zero, not identity, because the loop adds to them and an identity start
    // would pull every result towards no rotation. Scale is not summed at all and stays as the
    // xform constructor set it.
    cleared.q = float4(0.0f, 0.0f, 0.0f, 0.0f);
    for (xform* x :
         {&destination.m_MotionX, &destination.m_MotionStartX, &destination.m_MotionStopX, &destination.m_PrevRootX,
          &destination.m_PrevLeftFootX, &destination.m_PrevRightFootX, &destination.m_TargetX})
    {
        *x = cleared;
    }
    const Parts parts = Select(generic, humanoid, mask);
    float total = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
    {
        const float w = weights[k];
        total += w;
        const MotionOutput& source = *sources[k];
        if (parts.motion)
        {
            math::Store(_mm_add_ps(math::Load(destination.m_Velocity),
                                   _mm_mul_ps(math::Splat(w), math::Load(source.m_Velocity))),
                        destination.m_Velocity);
            math::Store(_mm_add_ps(math::Load(destination.m_AngularVelocity),
                                   _mm_mul_ps(math::Splat(w), math::Load(source.m_AngularVelocity))),
                        destination.m_AngularVelocity);
            destination.m_GravityWeight += w * source.m_GravityWeight;
        }
        ForEachTransform(parts, destination, source,
                         [w](xform& d, const xform& s)
                         {
                             const v4 weight = math::Splat(w);
                             math::Store(_mm_add_ps(math::Load(d.t), _mm_mul_ps(weight, math::Load(s.t))), d.t);
                             // A source on the far side of the running sum is added negated, so q
                             // and -q reinforce each other: a sum of (0, 0, 0, 0.5) and a weighted
                             // (0, 0, 0, -0.5) make w 1, not 0. The order of the sources can
                             // therefore matter.
                             math::Store(math::QuatAccumulate(math::Load(d.q), _mm_mul_ps(weight, math::Load(s.q))),
                                         d.q);
                         });
        if (parts.pivot)
        {
            destination.m_PivotXZWeight += w * source.m_PivotXZWeight;
        }
    }
    // The gravity and pivot weights become averages, while velocities and translations stay sums.
    // With two weights of 0.25, gravity weights 1 and 0 sum to 0.25 and come out as 0.5. A total
    // of 0 skips the division and leaves both at 0.
    if (total > 0.0f)
    {
        if (parts.motion)
        {
            destination.m_GravityWeight /= total;
        }
        if (parts.pivot)
        {
            destination.m_PivotXZWeight /= total;
        }
    }
    // Weights of 0.3 and 0.2 leave 0.5, which is added to w of each selected rotation before
    // normalising. A total above 1 leaves nothing to add.
    const float missing = std::clamp(1.0f - total, 0.0f, 1.0f);
    // ForEachTransform wants a source, so the destination stands in for it and the lambda ignores
    // that argument.
    MotionOutput& same = destination;
    ForEachTransform(parts, destination, same,
                     [missing](xform& d, const xform&)
                     {
                         d.q.w += missing;
                         d.q = math::Normalize4(d.q);
                     });
    // What no source wrote keeps an identity rotation.
    for (xform* x :
         {&destination.m_MotionX, &destination.m_MotionStartX, &destination.m_MotionStopX, &destination.m_PrevRootX,
          &destination.m_PrevLeftFootX, &destination.m_PrevRightFootX, &destination.m_TargetX})
    {
        // The selected rotations were normalised above; those outside the parts still hold the
        // zero quaternion they were cleared to, which is no valid rotation.
        if (x->q == float4(0.0f, 0.0f, 0.0f, 0.0f))
        {
            x->q = float4(0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
}

void LerpMotionOutput(MotionOutput& destination, const MotionOutput& source, bool generic, bool humanoid,
                      const HumanPoseMask& mask, float weight)
{
    // Copying gives the source exactly, where a + 1 (b - a) could be off by rounding. Weights
    // below 0 are not clamped and would extrapolate; CombineLayerMotion filters them out
    // beforehand.
    if (!(weight < 1.0f))
    {
        CopyMotionOutputMasked(destination, source, generic, humanoid, mask);
        return;
    }
    const Parts parts = Select(generic, humanoid, mask);
    if (parts.motion)
    {
        math::Store(Lerp(math::Load(destination.m_Velocity), math::Load(source.m_Velocity), weight),
                    destination.m_Velocity);
        math::Store(Lerp(math::Load(destination.m_AngularVelocity), math::Load(source.m_AngularVelocity), weight),
                    destination.m_AngularVelocity);
        destination.m_GravityWeight = Lerp(destination.m_GravityWeight, source.m_GravityWeight, weight);
    }
    ForEachTransform(parts, destination, source,
                     [weight](xform& d, const xform& s)
                     {
                         math::Store(Lerp(math::Load(d.t), math::Load(s.t), weight), d.t);
                         // Scale is interpolated here, although the weighted blend leaves it out.
                         math::Store(Lerp(math::Load(d.s), math::Load(s.s), weight), d.s);
                         const v4 dq = math::Load(d.q);
                         // Opposite quaternions are the same rotation, yet (0, 0, 0, 1) and (0, 0,
                         // 0, -1) lerped at 0.5 would give zero. So the source is aligned first,
                         // and the lerp, which shortens the quaternion, is normalised afterwards.
                         const v4 aligned = math::QuatAlign(math::Load(s.q), dq);
                         math::Store(math::Normalize4(Lerp(dq, aligned, weight)), d.q);
                     });
    if (parts.pivot)
    {
        destination.m_PivotXZWeight = Lerp(destination.m_PivotXZWeight, source.m_PivotXZWeight, weight);
    }
}

void CombineLayerMotion(const MotionOutput& layerMotion, uint32_t layerIndex, bool additive, MotionOutput& destination,
                        bool genericInMask, bool humanoid, const HumanPoseMask& bodyMask, float layerWeight)
{
    // Mask, flags and weight play no part for layer 0, so nothing of the destination's earlier
    // content survives.
    if (layerIndex == 0)
    {
        destination = layerMotion;
        return;
    }
    // NaN fails this test as well, so it does not reach the full copy that LerpMotionOutput makes
    // for it. A skipped layer leaves the destination as it was.
    if (!additive && layerWeight > 0.0f)
    {
        LerpMotionOutput(destination, layerMotion, genericInMask, humanoid, bodyMask, layerWeight);
    }
}

void CombineLayerHumanPose(const Human& human, const HumanPose& layerPose, const HumanPoseMask& bodyMask,
                           uint32_t layerIndex, bool additive, HumanPose& pose, HumanPose& basePose, float layerWeight)
{
    // Both poses start from the same layer, whatever its weight or additive flag.
    if (layerIndex == 0)
    {
        HumanPoseMaskedCopy(basePose, layerPose, bodyMask);
        HumanPoseMaskedCopy(pose, layerPose, bodyMask);
        return;
    }
    if (!(layerWeight > 0.0f))
    {
        return;
    }
    // A local copy, because the hand bits are narrowed to what this human has while the caller's
    // mask stays as it is.
    HumanPoseMask mask = bodyMask;
    HumanPoseMaskSet(mask, kHumanPoseMaskLeftHandBit,
                     human.m_HasLeftHand && HumanPoseMaskGet(mask, kHumanPoseMaskLeftHandBit));
    HumanPoseMaskSet(mask, kHumanPoseMaskRightHandBit,
                     human.m_HasRightHand && HumanPoseMaskGet(mask, kHumanPoseMaskRightHandBit));
    // `pose` takes every layer with weight, `basePose` only those whose mask includes the root. An
    // arm layer without the root bit thus changes `pose` and leaves `basePose` alone.
    const bool root = HumanPoseMaskGet(mask, kHumanPoseMaskRootBit);
    if (additive)
    {
        HumanPoseAdditiveLayer(pose, layerPose, mask, layerWeight);
        if (root)
        {
            HumanPoseAdditiveLayer(basePose, layerPose, mask, layerWeight);
        }
    }
    else
    {
        HumanPoseOverrideLayer(pose, layerPose, mask, layerWeight);
        if (root)
        {
            HumanPoseOverrideLayer(basePose, layerPose, mask, layerWeight);
        }
    }
}

void ValuesToSkeletonPose(uint32_t nodeCount, const SkeletonPose& defaultPose, const ValueArray& values,
                          const NodeValueIndices* nodeValueIndices, SkeletonPose& pose, const int32_t* humanNodes,
                          uint32_t firstNode)
{
    // The shortest of the three bounds the loop, and a `firstNode` at or past it does nothing.
    // `nodeValueIndices`, and `humanNodes` when given, must cover that many entries.
    const uint32_t count = std::min({nodeCount, defaultPose.m_Count, pose.m_Count});
    for (uint32_t node = firstNode; node < count; ++node)
    {
        if (humanNodes != nullptr && humanNodes[node] != -1)
        {
            continue;
        }
        pose.m_X[node] = NodeFromValues(values, nodeValueIndices[node], defaultPose.m_X[node]);
    }
}

// The reverse of ValuesToSkeletonPose, but without its human node filter: every node with valid
// indices is written.
void SkeletonPoseToValues(uint32_t nodeCount, const SkeletonPose& pose, const NodeValueIndices* nodeValueIndices,
                          ValueArray& values)
{
    const uint32_t count = std::min(nodeCount, pose.m_Count);
    for (uint32_t node = 0; node < count; ++node)
    {
        NodeToValues(pose.m_X[node], nodeValueIndices[node], values);
    }
}

void ApplyMotionToRootMotionBone(const AvatarConstant& avatar, const NodeValueIndices* nodeValueIndices,
                                 const xform& motionX, ValueArray& values, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton* skeleton = avatar.m_RootMotionSkeleton.Get();
    const SkeletonPose* defaults = avatar.m_AvatarSkeletonPose.Get();
    const uint32_t n = skeleton != nullptr ? skeleton->m_Count : 0;
    // Checked before anything is written, so an early return leaves the values untouched. It also
    // keeps n - 1 below from wrapping at 0 and every index below n inside both poses and the index
    // array.
    if (n == 0 || nodeValueIndices == nullptr || defaults == nullptr || local.m_Count < n || global.m_Count < n ||
        avatar.m_RootMotionSkeletonIndexArray.size < n)
    {
        return;
    }
    const int32_t* avatarNode = avatar.m_RootMotionSkeletonIndexArray.begin();
    const uint32_t avatarNodes = defaults->m_Count;
    // Whether a root-motion skeleton node has a counterpart in the avatar. It must hold before
    // `avatarNode[i]` is used to index the value indices or the default pose.
    const auto inAvatar = [&](int32_t i)
    {
        return avatarNode[i] >= 0 && uint32_t(avatarNode[i]) < avatarNodes;
    };
    if (n == 1)
    {
        // The bone is the skeleton's root: no chain lies between it and the motion.
        if (inAvatar(0))
        {
            const NodeValueIndices& indices = nodeValueIndices[avatarNode[0]];
            const xform bone = NodeFromValues(values, indices, defaults->m_X[avatarNode[0]]);
            // With a motion of z 5 and a bone at z 7, neither rotated or scaled, the bone's value
            // becomes z 2.
            NodeToValues(math::InverseCompose(motionX, bone), indices, values);
        }
        return;
    }
    // The bone is the last node of the root-motion skeleton, and the walks below follow its
    // parents until they reach node 0.
    const int32_t bone = int32_t(n - 1);
    for (uint32_t i = 0; i < n; ++i)
    {
        // Clears what an earlier call left in the scratch pose. Node 0 and chain nodes without an
        // avatar counterpart stay at identity, so the globals computed next are in avatar space
        // without the motion.
        local.m_X[i] = xform();
    }
    // The chain from the bone up to the root, from the values or the default pose.
    for (int32_t i = bone; i > 0; i = skeleton->m_Node[i].m_ParentId)
    {
        if (inAvatar(i))
        {
            local.m_X[i] = NodeFromValues(values, nodeValueIndices[avatarNode[i]], defaults->m_X[avatarNode[i]]);
        }
    }
    PoseLocalToGlobal(*skeleton, local, global);
    // Taken before the root receives the motion: this is the place the bone has to keep.
    const xform boneGlobal = global.m_X[bone];
    local.m_X[0] = motionX;
    global.m_X[0] = motionX;
    const int32_t parent = skeleton->m_Node[bone].m_ParentId;
    // Nodes between root and bone need new globals now that the root has moved. When the parent is
    // node 0 itself, its global was already set above.
    if (avatar.m_RootMotionBoneIndex > 0 && parent > 0)
    {
        ChainLocalToGlobal(*skeleton, local, global, parent, -1);
    }
    // The saved global goes back in before the local is derived, so the bone's local absorbs the
    // change of root. In a chain of two nodes, a bone at z 7 under a motion of z 5 gets a local z
    // of 2.
    global.m_X[bone] = boneGlobal;
    ChainGlobalToLocal(*skeleton, global, local, bone, bone);
    // Takes the motion out of the local pose's root again. The loop below stops before node 0, so
    // the motion itself is not written into the values.
    local.m_X[0] = xform();
    for (int32_t i = bone; i > 0; i = skeleton->m_Node[i].m_ParentId)
    {
        if (inAvatar(i))
        {
            NodeToValues(local.m_X[i], nodeValueIndices[avatarNode[i]], values);
        }
    }
}

// Runs the same step three times over one pair of scratch poses, which works because each run
// resets the local pose and rebuilds the globals from it. The controller's reference and stop
// values are dereferenced unchecked, so they must be set; null value indices make each run return
// early.
void TransferRootMotionBone(const ControllerInputBindings& binding, const MotionOutput& motion, ValueArray& values,
                            AvatarWorkspace& workspace)
{
    ControllerWorkspace* controller = workspace.m_ControllerWorkspace;
    if (binding.avatar == nullptr || controller == nullptr || workspace.m_RootMotionLocalPose == nullptr ||
        workspace.m_RootMotionGlobalPose == nullptr)
    {
        return;
    }
    const AvatarConstant& avatar = *binding.avatar;
    SkeletonPose& local = *workspace.m_RootMotionLocalPose;
    SkeletonPose& global = *workspace.m_RootMotionGlobalPose;
    const NodeValueIndices* indices = binding.nodeValueIndices;
    ApplyMotionToRootMotionBone(avatar, indices, motion.m_MotionStartX, *controller->m_ReferenceValues, local, global);
    ApplyMotionToRootMotionBone(avatar, indices, motion.m_MotionStopX, *controller->m_StopValues, local, global);
    ApplyMotionToRootMotionBone(avatar, indices, motion.m_MotionX, values, local, global);
}
} // namespace kinovo
