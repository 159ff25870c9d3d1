// The avatar from arbitrary bytes through the binary, byte-swapped and checked reads (the checked
// read against the avatar's own tree with its constant declared at version 3, 2 or 1), then its
// index repair, its humanoid test and a walk up the parents of every node of every skeleton. Every
// array must lie in the avatar's blob blocks, every index inside what it indexes, every walk must
// end at a root within the skeleton's node count, and the blocks may not take more than a bound
// of the input.
//
// Input: one mode byte, then the avatar's bytes. Bits 0-1: 0 binary, 1 swapped, 2 checked, 3
// checked in the other byte order. Bits 2-3 (checked reads): the constant's declared version, 1 or
// 2, anything else 3.
#include "Runtime/Animation/Avatar.h"
#include "fuzz/FuzzRecordStream.h"

#include <cstdlib>
#include <cstring>

namespace
{
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

TypeTree g_Trees[3];

const TypeTree& TreeOfVersion(int32_t version)
{
    return g_Trees[version - 1];
}

template <class T>
void RequireInside(const kinovo::memory::ChainedAllocator& blocks, const T* elements, uint32_t count)
{
    if (count == 0)
    {
        return;
    }
    Require(elements != nullptr && blocks.Contains(elements, size_t(count) * sizeof(T)));
    uint8_t sum = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(elements);
    for (size_t i = 0; i < size_t(count) * sizeof(T); i += sizeof(T))
    {
        sum = uint8_t(sum + bytes[i]);
    }
    volatile uint8_t keep = sum;
    (void)keep;
}

void RequireIndices(const BlobArray<int32_t>& indices, uint32_t limit)
{
    for (int32_t index : indices)
    {
        Require(index >= -1 && index < int64_t(limit));
    }
}

uint32_t WalkSkeleton(const kinovo::memory::ChainedAllocator& blocks, const kinovo::Skeleton* skeleton)
{
    if (skeleton == nullptr)
    {
        return 0;
    }
    Require(blocks.Contains(skeleton, sizeof(*skeleton)));
    const uint32_t n = skeleton->m_Count;
    RequireInside(blocks, skeleton->m_Node.Get(), n);
    RequireInside(blocks, skeleton->m_ID.Get(), n);
    RequireInside(blocks, skeleton->m_AxesArray.Get(), skeleton->m_AxesCount);
    for (uint32_t i = 0; i < n; ++i)
    {
        int32_t at = int32_t(i);
        uint32_t steps = 0;
        while (at != -1)
        {
            Require(at >= 0 && uint32_t(at) < n && steps++ < n);
            const kinovo::Node& node = skeleton->m_Node[uint32_t(at)];
            Require(node.m_AxesId >= -1 && node.m_AxesId < int64_t(skeleton->m_AxesCount));
            at = node.m_ParentId;
        }
    }
    return n;
}

void CheckPose(const kinovo::memory::ChainedAllocator& blocks, const kinovo::SkeletonPose* pose)
{
    if (pose != nullptr)
    {
        Require(blocks.Contains(pose, sizeof(*pose)));
        RequireInside(blocks, pose->m_X.Get(), pose->m_Count);
    }
}

void CheckConstant(const Avatar& avatar)
{
    const AvatarConstant* constant = avatar.GetAsset();
    if (constant == nullptr)
    {
        return;
    }
    const kinovo::memory::ChainedAllocator& blocks = avatar.GetBlobAllocator();
    Require(blocks.Contains(constant, sizeof(*constant)));
    const uint32_t avatarNodes = WalkSkeleton(blocks, constant->m_AvatarSkeleton.Get());
    WalkSkeleton(blocks, constant->m_RootMotionSkeleton.Get());
    CheckPose(blocks, constant->m_AvatarSkeletonPose.Get());
    CheckPose(blocks, constant->m_DefaultPose.Get());
    CheckPose(blocks, constant->m_RootMotionSkeletonPose.Get());
    RequireInside(blocks, constant->m_SkeletonNameIDArray.begin(), constant->m_SkeletonNameIDArray.size);
    uint32_t humanNodes = 0;
    if (const kinovo::Human* human = constant->m_Human.Get())
    {
        Require(blocks.Contains(human, sizeof(*human)));
        humanNodes = WalkSkeleton(blocks, human->m_Skeleton.Get());
        CheckPose(blocks, human->m_SkeletonPose.Get());
        RequireInside(blocks, human->m_Handles.begin(), human->m_Handles.size);
        RequireInside(blocks, human->m_ColliderArray.begin(), human->m_ColliderArray.size);
        for (int32_t index : human->m_HumanBoneIndex)
        {
            Require(index >= -1 && index < int64_t(humanNodes));
        }
        for (int32_t index : human->m_ColliderIndex)
        {
            Require(index >= -1 && index < int64_t(human->m_ColliderArray.size));
        }
        for (const kinovo::Hand* hand : {human->m_LeftHand.Get(), human->m_RightHand.Get()})
        {
            if (hand != nullptr)
            {
                Require(blocks.Contains(hand, sizeof(*hand)));
                for (int32_t index : hand->m_HandBoneIndex)
                {
                    Require(index >= -1 && index < int64_t(humanNodes));
                }
            }
        }
    }
    for (const BlobArray<int32_t>* indices :
         {&constant->m_HumanSkeletonIndexArray, &constant->m_HumanSkeletonReverseIndexArray,
          &constant->m_RootMotionSkeletonIndexArray})
    {
        RequireInside(blocks, indices->begin(), indices->size);
    }
    RequireIndices(constant->m_HumanSkeletonIndexArray, avatarNodes);
    RequireIndices(constant->m_HumanSkeletonReverseIndexArray, humanNodes);
    RequireIndices(constant->m_RootMotionSkeletonIndexArray, avatarNodes);
    Require(constant->m_RootMotionBoneIndex >= -1 && constant->m_RootMotionBoneIndex < int64_t(avatarNodes));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<Avatar>("Avatar", kMemBaseObject);
    for (int32_t version = 1; version <= 3; ++version)
    {
        TypeTree& tree = g_Trees[version - 1];
        tree = FuzzRecordTree<Avatar>();
        for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
        {
            if (std::strcmp(TypeNodeCursor(&tree, i).TypeName(), "AvatarConstant") == 0)
            {
                tree.GetNode(i).version = int16_t(version);
            }
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    Avatar* avatar = NewFuzzRecordObject<Avatar>(kMemBaseObject);
    Require(avatar != nullptr);
    if ((mode & 3) >= 2)
    {
        const int32_t declared = (mode >> 2) & 3;
        FuzzCheckedRead read(TreeOfVersion(declared == 1 || declared == 2 ? declared : 3), FuzzCheckedReadFlags(mode),
                             stream);
        avatar->Transfer_SafeRead(read.Transfer());
    }
    else
    {
        ReadFuzzRecordEitherOrder(*avatar, mode, FuzzRecordTree<Avatar>(), "Avatar", stream);
    }
    CheckConstant(*avatar);
    avatar->CheckConsistency();
    CheckConstant(*avatar);
    volatile bool human = avatar->IsHuman();
    (void)human;
    // The reserved first block is capped at the input; every other record or array takes at most a
    // block of its own beside its stored bytes (a conversion copies the avatar skeleton and pose).
    const kinovo::memory::ChainedAllocator& blocks = avatar->GetBlobAllocator();
    size_t total = 0;
    for (size_t i = 0; i < blocks.GetBlockCount(); ++i)
    {
        total += blocks.GetBlockCapacity(i);
    }
    Require(total <= 40 * (Avatar::kBlobBlockSize + 64) + 5 * size);
    DeleteObjectNow(avatar);
    return 0;
}
