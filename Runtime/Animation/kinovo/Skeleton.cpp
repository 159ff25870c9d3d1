/*
 * Allocates, copies and frees skeletons and their poses, converts poses between parent-relative
 * and root space, and maps nodes between skeletons by id. The arrays hang off each record and are
 * released before it. The conversions do not check their indices: the whole-pose pass needs
 * parents stored ahead of their children, and the chain walks need parent links that end at a
 * root, which is what IsSkeletonWellFormed tests.
 */
#include "Runtime/Animation/kinovo/Skeleton.h"

#include "Runtime/Animation/OffsetPtrField.h"
#include "Runtime/Animation/kinovo/KernelMath.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace kinovo
{
Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator)
{
    Skeleton* skeleton = CreateBlobRecord<Skeleton>(allocator);
    if (skeleton == nullptr)
    {
        return nullptr;
    }
    // The ids have no count of their own in the record, so a local one goes to the resize and
    // m_Count stays with the nodes.
    uint32_t idCount = 0;
    if (!OffsetPtrArray::Resize(allocator, skeleton->m_Count, skeleton->m_Node, nodeCount) ||
        !OffsetPtrArray::Resize(allocator, idCount, skeleton->m_ID, nodeCount) ||
        !OffsetPtrArray::Resize(allocator, skeleton->m_AxesCount, skeleton->m_AxesArray, axesCount))
    {
        // The || chain stops at the first array that fails, so the later ones may still be empty
        // when all three are released.
        OffsetPtrArray::Release(allocator, skeleton->m_AxesArray);
        OffsetPtrArray::Release(allocator, skeleton->m_ID);
        OffsetPtrArray::Release(allocator, skeleton->m_Node);
        allocator.Deallocate(skeleton);
        return nullptr;
    }
    return skeleton;
}

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    SkeletonPose* pose = CreateBlobRecord<SkeletonPose>(allocator);
    if (pose == nullptr)
    {
        return nullptr;
    }
    if (!OffsetPtrArray::Resize(allocator, pose->m_Count, pose->m_X, skeleton.m_Count))
    {
        allocator.Deallocate(pose);
        return nullptr;
    }
    return pose;
}

void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator)
{
    if (skeleton == nullptr)
    {
        return;
    }
    OffsetPtrArray::Release(allocator, skeleton->m_AxesArray);
    OffsetPtrArray::Release(allocator, skeleton->m_ID);
    OffsetPtrArray::Release(allocator, skeleton->m_Node);
    allocator.Deallocate(skeleton);
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
    {
        return;
    }
    OffsetPtrArray::Release(allocator, pose->m_X);
    allocator.Deallocate(pose);
}

void CopySkeleton(const Skeleton& source, Skeleton& destination)
{
    assert(source.m_Count == destination.m_Count && source.m_AxesCount == destination.m_AxesCount);
    // The assert is gone in builds with NDEBUG, where the smaller count is what bounds the copies.
    const uint32_t nodes = std::min(source.m_Count, destination.m_Count);
    std::copy_n(source.m_Node.Get(), nodes, destination.m_Node.Get());
    std::copy_n(source.m_ID.Get(), nodes, destination.m_ID.Get());
    const uint32_t axes = std::min(source.m_AxesCount, destination.m_AxesCount);
    std::copy_n(source.m_AxesArray.Get(), axes, destination.m_AxesArray.Get());
}

void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination)
{
    std::copy_n(source.m_X.Get(), std::min(source.m_Count, destination.m_Count), destination.m_X.Get());
}

void ScatterSkeletonPose(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* index)
{
    const xform* from = source.m_X.Get();
    xform* to = destination.m_X.Get();
    for (uint32_t i = 0; i < count; ++i)
    {
        // With index {2, 0} transform 0 goes to node 2 and transform 1 to node 0. Nodes that no
        // entry names keep their transform, and a later entry for the same node wins.
        to[index[i]] = from[i];
    }
}

void PoseLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    const uint32_t count = skeleton.m_Count;
    if (count == 0)
    {
        return;
    }
    const Node* nodes = skeleton.m_Node.Get();
    const xform* l = local.m_X.Get();
    xform* g = global.m_X.Get();
    // Node 0 is taken as the one root: it has no parent to read, while each later node needs a
    // parent index of 0 or more that is below its own.
    g[0] = l[0];
    for (uint32_t i = 1; i < count; ++i)
    {
        math::Compose(g[nodes[i].m_ParentId], l[i], g[i]);
    }
}

namespace
{
// The chain walks on resolved arrays: the recursion follows parents up to a root or the stop node,
// then composes on the way back down.
void ChainLocalToGlobal(const Node* nodes, const xform* local, xform* global, int32_t a, int32_t stop)
{
    const int32_t parent = nodes[a].m_ParentId;
    if (parent < 0)
    {
        global[a] = local[a];
        return;
    }
    // For the chain 0, 1, 2, 3 with a = 3 and stop = 2 the walk recurses once: node 2 is composed
    // from global[1] as it stands, then node 3 from the new global[2]. A stop that is not on the
    // chain means walking up to the root.
    if (a != stop)
    {
        ChainLocalToGlobal(nodes, local, global, parent, stop);
    }
    math::Compose(global[parent], local[a], global[a]);
}

void ChainRotationLocalToGlobal(const Node* nodes, const xform* local, xform* global, int32_t a, int32_t stop)
{
    const int32_t parent = nodes[a].m_ParentId;
    if (parent < 0)
    {
        // Only the rotation is written; the node's global translation and scale stay as they were.
        global[a].q = local[a].q;
        return;
    }
    if (a != stop)
    {
        ChainRotationLocalToGlobal(nodes, local, global, parent, stop);
    }
    // Normalizing at each link keeps rounding errors from growing along the chain.
    math::Store(math::Normalize4(math::QuatMul(math::Load(global[parent].q), math::Load(local[a].q))), global[a].q);
}
} // namespace

void ChainLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t a,
                        int32_t stop)
{
    ChainLocalToGlobal(skeleton.m_Node.Get(), local.m_X.Get(), global.m_X.Get(), a, stop);
}

void ChainRotationLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t a,
                                int32_t stop)
{
    ChainRotationLocalToGlobal(skeleton.m_Node.Get(), local.m_X.Get(), global.m_X.Get(), a, stop);
}

void ChainGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t a,
                        int32_t stop)
{
    // Goes up without recursion: each local needs just two globals, its node's and its parent's,
    // and no other local, so the order does not matter.
    for (int32_t i = a;;)
    {
        const int32_t parent = skeleton.m_Node[i].m_ParentId;
        if (parent < 0)
        {
            local.m_X[i] = global.m_X[i];
            return;
        }
        math::InverseCompose(global.m_X[parent], global.m_X[i], local.m_X[i]);
        if (i == stop)
        {
            return;
        }
        i = parent;
    }
}

void ChainRotationGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t a,
                                int32_t stop)
{
    for (int32_t i = a;;)
    {
        const int32_t parent = skeleton.m_Node[i].m_ParentId;
        if (parent < 0)
        {
            local.m_X[i].q = global.m_X[i].q;
            return;
        }
        // The conjugate is the inverse only for a unit quaternion, so the global rotations must be
        // normalized.
        const math::v4 parentQ = math::QuatConj(math::Load(global.m_X[parent].q));
        math::Store(math::Normalize4(math::QuatMul(parentQ, math::Load(global.m_X[i].q))), local.m_X[i].q);
        if (i == stop)
        {
            return;
        }
        i = parent;
    }
}

int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t id)
{
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        if (skeleton.m_ID[i] == id)
        {
            return int32_t(i);
        }
    }
    return -1;
}

void BuildSkeletonIndexMap(const Skeleton& a, const Skeleton& b, std::span<int32_t> output)
{
    assert(output.size() >= a.m_Count);
    const size_t count = std::min<size_t>(a.m_Count, output.size());
    for (size_t i = 0; i < count; ++i)
    {
        // A linear search per node, so the cost grows with the product of both node counts.
        // Entries past A's count are not written.
        output[i] = FindSkeletonNode(b, a.m_ID[i]);
    }
}

void InvertSkeletonIndexMap(std::span<const int32_t> map, const Skeleton& a, const Skeleton& b,
                            std::span<int32_t> output)
{
    assert(output.size() >= b.m_Count);
    const size_t targets = std::min<size_t>(b.m_Count, output.size());
    std::fill_n(output.begin(), targets, -1);
    const size_t sources = std::min<size_t>(a.m_Count, map.size());
    for (size_t i = 0; i < sources; ++i)
    {
        const int32_t k = map[i];
        // Leaves out -1 and indices past the targets: the map {1, -1, 0} onto 2 nodes gives {2,
        // 0}.
        if (k >= 0 && size_t(k) < targets)
        {
            output[size_t(k)] = int32_t(i);
        }
    }
}

bool IsSkeletonWellFormed(const Skeleton& skeleton)
{
    const uint32_t n = skeleton.m_Count;
    if (n == 0)
    {
        return true;
    }
    if (skeleton.m_Node.IsNull() || skeleton.m_ID.IsNull())
    {
        return false;
    }
    // The walk further down indexes `state` with these links, so their range is checked first.
    for (uint32_t i = 0; i < n; ++i)
    {
        const Node& node = skeleton.m_Node[i];
        // The counts are unsigned: compared directly with them, -1 would turn into a huge value,
        // hence the signed 64-bit comparison.
        if (node.m_ParentId < -1 || node.m_ParentId >= int64_t(n) || node.m_AxesId < -1 ||
            node.m_AxesId >= int64_t(skeleton.m_AxesCount))
        {
            return false;
        }
    }

    // Each walk up marks the nodes it passes; meeting a node of the same walk is a cycle, meeting
    // one an earlier walk finished is a known way to a root. Every node is passed once.
    enum : uint8_t
    {
        kUnseen,
        kOnWalk,
        kEndsAtRoot,
    };

    std::vector<uint8_t> state(n, kUnseen);
    std::vector<uint32_t> walk;
    for (uint32_t start = 0; start < n; ++start)
    {
        walk.clear();
        int32_t at = int32_t(start);
        while (at != -1 && state[size_t(at)] == kUnseen)
        {
            state[size_t(at)] = kOnWalk;
            walk.push_back(uint32_t(at));
            at = skeleton.m_Node[size_t(at)].m_ParentId;
        }
        // With parents {1, 0} the first walk marks 0 and 1 and comes back to 0, which is still on
        // this walk.
        if (at != -1 && state[size_t(at)] == kOnWalk)
        {
            return false;
        }
        for (uint32_t passed : walk)
        {
            state[passed] = kEndsAtRoot;
        }
    }
    return true;
}
} // namespace kinovo
