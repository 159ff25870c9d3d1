#include "Runtime/Animation/kinovo/Skeleton.h"

#include "Runtime/Animation/OffsetPtrField.h"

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
    uint32_t idCount = 0;
    if (!OffsetPtrArray::Resize(allocator, skeleton->m_Count, skeleton->m_Node, nodeCount) ||
        !OffsetPtrArray::Resize(allocator, idCount, skeleton->m_ID, nodeCount) ||
        !OffsetPtrArray::Resize(allocator, skeleton->m_AxesCount, skeleton->m_AxesArray, axesCount))
    {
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

void CopySkeleton(const Skeleton& source, Skeleton& destination)
{
    assert(source.m_Count == destination.m_Count && source.m_AxesCount == destination.m_AxesCount);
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
    for (uint32_t i = 0; i < n; ++i)
    {
        const Node& node = skeleton.m_Node[i];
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
