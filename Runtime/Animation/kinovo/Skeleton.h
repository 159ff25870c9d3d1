#pragma once

#include "Runtime/Animation/OffsetPtrArray.h"
#include "Runtime/Animation/kinovo/Allocator.h"
#include "Runtime/Animation/xform.h"

#include <cstdint>
#include <span>

// A hierarchy as the animation runtime sees it: a flat array of nodes, each with its parent, an id
// (the hash of the node's path; equal ids are the same node in different skeletons) and optional
// muscle axes, and a pose of it, one transform per node. All are plain blob records.
namespace kinovo
{
struct Node
{
    // Parent's node index, -1 for a root.
    int32_t m_ParentId = -1;
    // Index into the skeleton's axes, -1 for none.
    int32_t m_AxesId = -1;

    static constexpr size_t kMinimumSerializedSize = 8;

    static const char* GetTypeString() { return "Node"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_ParentId, "m_ParentId");
        transfer.Transfer(m_AxesId, "m_AxesId");
    }
};

// Angle limits per axis; a new one has its minimum above its maximum (no limit).
struct Limit
{
    float4 m_Min{1.0f, 1.0f, 1.0f, 1.0f};
    float4 m_Max{-1.0f, -1.0f, -1.0f, -1.0f};

    static constexpr size_t kMinimumSerializedSize = 32;

    static const char* GetTypeString() { return "Limit"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_Min, "m_Min");
        transfer.Transfer(m_Max, "m_Max");
    }
};

// The joint frame and limits in which a node's rotation is measured as muscles.
struct Axes
{
    float4 m_PreQ{0.0f, 0.0f, 0.0f, 1.0f};
    float4 m_PostQ{0.0f, 0.0f, 0.0f, 1.0f};
    // Only the sign of each lane is used.
    float4 m_Sgn{1.0f, 1.0f, 1.0f, 1.0f};
    Limit m_Limit;
    float m_Length = 1.0f;
    uint32_t m_Type = 3;

    static constexpr size_t kMinimumSerializedSize = 88;

    static const char* GetTypeString() { return "Axes"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_PreQ, "m_PreQ");
        transfer.Transfer(m_PostQ, "m_PostQ");
        transfer.Transfer(m_Sgn, "m_Sgn");
        transfer.Transfer(m_Limit, "m_Limit");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_Type, "m_Type");
    }
};

struct Skeleton
{
    // Shared by m_Node and m_ID.
    uint32_t m_Count = 0;
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;

    static constexpr size_t kMinimumSerializedSize = 12;

    static const char* GetTypeString() { return "Skeleton"; }

    // A refused node pair leaves the nodes as they were and stops the read.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        OffsetPtrArray::TransferPair(transfer, m_Count, m_Node, "m_Node", m_ID, "m_ID");
        OffsetPtrArray::Transfer(transfer, m_AxesCount, m_AxesArray, "m_AxesArray");
    }
};

struct SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<xform> m_X;

    static constexpr size_t kMinimumSerializedSize = 4;

    static const char* GetTypeString() { return "SkeletonPose"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        OffsetPtrArray::Transfer(transfer, m_Count, m_X, "m_X");
    }
};

// `nodeCount` nodes (both indices -1) with ids left for the caller, and `axesCount` default axes.
// Null when the allocator has no room.
Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator);
// Frees the node, id and axes arrays, then the record; null is ignored.
void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator);
// One identity transform per node of the skeleton; null when the allocator has no room.
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
// Frees the transforms, then the record; null is ignored.
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);

// Into a skeleton created with the source's counts; with other counts only what both hold is
// copied, and the destination keeps its counts.
void CopySkeleton(const Skeleton& source, Skeleton& destination);
// The first min(source, destination) transforms.
void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination);

// destination[index[i]] = source[i] for the first `count` transforms of the source.
void ScatterSkeletonPose(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* index);

// The conversions between local poses (each node against its parent) and global poses (against the
// skeleton's root space) work in place on the caller's poses, allocate nothing and check no index.

// One forward pass: global[0] = local[0], then global[i] = global[parent(i)] ∘ local[i]. Right only
// because every parent precedes its children.
void PoseLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
// Makes global[a] valid: a root takes its local; any other node first has its parent made valid by
// the same walk, except at `stop`, whose parent's current global is taken as valid.
void ChainLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t a,
                        int32_t stop);
// The same walk on the rotations alone.
void ChainRotationLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t a,
                                int32_t stop);
// local[a], then its parent's, and so on, each from its parent's global; a root takes its global as
// its local and ends the walk, as does `stop` once it is done.
void ChainGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t a,
                        int32_t stop);
// The same walk on the rotations alone.
void ChainRotationGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t a,
                                int32_t stop);

// The first node whose id equals `id`, -1 when none.
int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t id);

// For each node i of A (output holds A's node count), the node of B with A's id i, or -1.
void BuildSkeletonIndexMap(const Skeleton& a, const Skeleton& b, std::span<int32_t> output);
// The inverse of an A-to-B map: every one of B's node-count entries -1, then output[map[i]] = i in
// increasing i (a later i wins). Entries outside B, and A's nodes past the map, are left out.
void InvertSkeletonIndexMap(std::span<const int32_t> map, const Skeleton& a, const Skeleton& b,
                            std::span<int32_t> output);

// Whether every parent and axes index lies inside its array and the parent links form no cycle,
// so that walking up from any node ends at a root.
bool IsSkeletonWellFormed(const Skeleton& skeleton);
} // namespace kinovo
