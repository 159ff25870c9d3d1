/*
 * Reads, writes, builds, frees and repairs the blob record that describes a rig. Every transfer
 * kind walks one field list; the checked read then derives the parts that older data lacks from
 * the fields just read. A record made in memory instead gets its index maps computed from the
 * skeletons handed in. Both paths take their memory from the allocator they are given and carry on
 * or back out when it runs dry. Repairing is a separate step that neither reading nor creating
 * runs, so the caller has to ask for it.
 */
#include "Runtime/Animation/AvatarConstant.h"

#include <span>

namespace
{
using kinovo::Skeleton;
using kinovo::SkeletonPose;

// The pointer decides, not the size: an array whose data is null yields an empty span even if its
// size is not zero, so loops over the result need no null check.
template <class T>
std::span<T> Elements(const BlobArray<T>& array)
{
    return array.data.IsNull() ? std::span<T>() : std::span<T>(array.data.Get(), array.size);
}

// Version 1 had no root-motion skeleton: it is the avatar skeleton, node for node.
void AddRootMotionSkeleton(AvatarConstant& constant, kinovo::memory::Allocator& allocator)
{
    const Skeleton& source = *constant.m_AvatarSkeleton.Get();
    // A failed allocation ends the conversion here with the root-motion fields as they were read.
    // Further down, the pose and the index array are tried independently, so one can be present
    // without the other.
    Skeleton* skeleton = kinovo::CreateSkeleton(source.m_Count, source.m_AxesCount, allocator);
    if (skeleton == nullptr)
    {
        return;
    }
    kinovo::CopySkeleton(source, *skeleton);
    constant.m_RootMotionSkeleton.Set(skeleton);
    if (SkeletonPose* pose = kinovo::CreateSkeletonPose(*skeleton, allocator))
    {
        kinovo::CopySkeletonPose(*constant.m_AvatarSkeletonPose.Get(), *pose);
        constant.m_RootMotionSkeletonPose.Set(pose);
    }
    BlobArray<int32_t>& indices = constant.m_RootMotionSkeletonIndexArray;
    if (OffsetPtrArray::Resize(allocator, indices, source.m_Count))
    {
        // The copy keeps the node order, so the map is the identity: three nodes give 0, 1, 2.
        for (uint32_t i = 0; i < indices.size; ++i)
        {
            indices[i] = int32_t(i);
        }
    }
}

// Version 2 had no reverse index array: it is the inverse of the human-to-avatar map.
void AddReverseIndexArray(AvatarConstant& constant, kinovo::memory::Allocator& allocator)
{
    const Skeleton& avatar = *constant.m_AvatarSkeleton.Get();
    const Skeleton& human = *constant.m_Human->m_Skeleton.Get();
    BlobArray<int32_t>& reverse = constant.m_HumanSkeletonReverseIndexArray;
    // One entry per avatar node, not per human node, since the inverse is looked up by avatar
    // node.
    if (OffsetPtrArray::Resize(allocator, reverse, avatar.m_Count))
    {
        kinovo::InvertSkeletonIndexMap(Elements(constant.m_HumanSkeletonIndexArray), human, avatar, Elements(reverse));
    }
}

// Works only on fields already read, so it has to run after the last of them. Without an allocator
// nothing can be added and the record stays as read. The two version tests are not exclusive:
// version 1 data goes through both steps, version 2 data only through the second.
template <class TransferT>
void ConvertOlderVersions(TransferT& transfer, AvatarConstant& constant)
{
    kinovo::memory::Allocator* allocator = transfer.GetAllocator();
    if (allocator == nullptr)
    {
        return;
    }
    // A rig without a root-motion bone gets no root-motion skeleton. The skeleton and its pose are
    // both copied from, so both must be present.
    if (transfer.FileVersionAtMost(1) && constant.m_RootMotionBoneIndex != -1 && !constant.m_AvatarSkeleton.IsNull() &&
        !constant.m_AvatarSkeletonPose.IsNull())
    {
        AddRootMotionSkeleton(constant, *allocator);
    }
    const kinovo::Human* human = constant.m_Human.Get();
    if (transfer.FileVersionAtMost(2) && human != nullptr && !human->m_Skeleton.IsNull() &&
        human->m_Skeleton->m_Count > 0 && !constant.m_AvatarSkeleton.IsNull())
    {
        AddReverseIndexArray(constant, *allocator);
    }
}

// Drops the count together with the pointers, so that no loop bounded by the count reaches a null
// array. Nothing is deallocated here; the old arrays stay in the allocator's memory.
void EmptySkeleton(Skeleton& skeleton)
{
    skeleton.m_Count = 0;
    skeleton.m_Node.Set(nullptr);
    skeleton.m_ID.Set(nullptr);
    skeleton.m_AxesCount = 0;
    skeleton.m_AxesArray.Set(nullptr);
}

// An absent skeleton counts as one without nodes, which makes every index into it out of range.
uint32_t NodeCount(const OffsetPtr<Skeleton>& skeleton)
{
    return skeleton.IsNull() ? 0 : skeleton->m_Count;
}

// Indices outside [-1, limit) become -1.
void ClampIndices(std::span<int32_t> indices, uint32_t limit, uint32_t& repaired)
{
    // The limit is widened to 64 bits because comparing a signed index with an unsigned limit
    // would turn -1 into a huge number and count it as a repair. With a limit of 3, the entries 2
    // and -1 stay, while 3 and -2 become -1 and add two to the count.
    for (int32_t& index : indices)
    {
        if (index < -1 || index >= int64_t(limit))
        {
            index = -1;
            ++repaired;
        }
    }
}
} // namespace

// Adding, removing or moving a field here changes reading and writing together, so data already
// written needs a new kVersion and, if the field can be derived, a step in ConvertOlderVersions.
template <class TransferT>
void AvatarConstant::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(kVersion);
    OffsetPtrField::Transfer(transfer, m_AvatarSkeleton, "m_AvatarSkeleton");
    OffsetPtrField::Transfer(transfer, m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
    OffsetPtrField::Transfer(transfer, m_DefaultPose, "m_DefaultPose");
    OffsetPtrArray::Transfer(transfer, m_SkeletonNameIDArray, "m_SkeletonNameIDArray");
    OffsetPtrField::Transfer(transfer, m_Human, "m_Human");
    OffsetPtrArray::Transfer(transfer, m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray");
    OffsetPtrArray::Transfer(transfer, m_HumanSkeletonReverseIndexArray, "m_HumanSkeletonReverseIndexArray");
    transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
    transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
    OffsetPtrField::Transfer(transfer, m_RootMotionSkeleton, "m_RootMotionSkeleton");
    OffsetPtrField::Transfer(transfer, m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
    OffsetPtrArray::Transfer(transfer, m_RootMotionSkeletonIndexArray, "m_RootMotionSkeletonIndexArray");
    transfer.Align();
    // Decided at compile time: the other transfer kinds contain no conversion code and take the
    // fields exactly as they come.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        ConvertOlderVersions(transfer, *this);
    }
}

// The template's body is visible only in this source file and the header declares these
// instantiations extern, so a new transfer kind needs a line in both places.
template void AvatarConstant::Transfer(TypeTreeTransfer&);
template void AvatarConstant::Transfer(BinaryWriteTransfer&);
template void AvatarConstant::Transfer(BinaryReadTransfer&);
template void AvatarConstant::Transfer(SwappedReadTransfer&);
template void AvatarConstant::Transfer(SafeReadTransfer&);
template void AvatarConstant::Transfer(RemapTransfer&);

// Stores pointers to the parts without copying them, so the parts must outlive the constant. The
// index arrays are the only further memory it allocates.
AvatarConstant* CreateAvatarConstant(const AvatarConstantParts& parts, kinovo::memory::Allocator& allocator)
{
    AvatarConstant* constant = CreateBlobRecord<AvatarConstant>(allocator);
    if (constant == nullptr)
    {
        return nullptr;
    }
    constant->m_AvatarSkeleton.Set(parts.skeleton);
    constant->m_AvatarSkeletonPose.Set(parts.skeletonPose);
    constant->m_DefaultPose.Set(parts.defaultPose);
    constant->m_Human.Set(parts.human);
    constant->m_RootMotionBoneIndex = parts.rootMotionBoneIndex;
    constant->m_RootMotionBoneX = parts.rootMotionBoneX;
    constant->m_RootMotionSkeleton.Set(parts.rootMotionSkeleton);
    constant->m_RootMotionSkeletonPose.Set(parts.rootMotionSkeletonPose);
    const Skeleton* humanSkeleton = parts.human != nullptr ? parts.human->m_Skeleton.Get() : nullptr;
    bool made = true;
    // A human whose skeleton is absent does not count as a human here; such a rig can still get
    // the root-motion map of the other branch.
    if (parts.skeleton != nullptr && humanSkeleton != nullptr)
    {
        made = OffsetPtrArray::Resize(allocator, constant->m_HumanSkeletonIndexArray, humanSkeleton->m_Count) &&
               OffsetPtrArray::Resize(allocator, constant->m_HumanSkeletonReverseIndexArray, parts.skeleton->m_Count);
        if (made)
        {
            // The forward map has to be filled first, as the inverse is computed from it. If three
            // human nodes map to the avatar nodes 2, 0 and -1, the inverse over three avatar nodes
            // is 1, -1, 0.
            kinovo::BuildSkeletonIndexMap(*humanSkeleton, *parts.skeleton,
                                          Elements(constant->m_HumanSkeletonIndexArray));
            kinovo::InvertSkeletonIndexMap(Elements(constant->m_HumanSkeletonIndexArray), *humanSkeleton,
                                           *parts.skeleton, Elements(constant->m_HumanSkeletonReverseIndexArray));
        }
    }
    else if (parts.skeleton != nullptr && parts.rootMotionSkeleton != nullptr && parts.rootMotionBoneIndex != -1)
    {
        made = OffsetPtrArray::Resize(allocator, constant->m_RootMotionSkeletonIndexArray,
                                      parts.rootMotionSkeleton->m_Count);
        if (made)
        {
            kinovo::BuildSkeletonIndexMap(*parts.rootMotionSkeleton, *parts.skeleton,
                                          Elements(constant->m_RootMotionSkeletonIndexArray));
        }
    }
    if (!made)
    {
        // The first map may exist although the second failed, so the whole record goes through the
        // normal destruction.
        DestroyAvatarConstant(constant, allocator);
        return nullptr;
    }
    return constant;
}

AvatarConstant* CreateAvatarConstant(kinovo::memory::Allocator& allocator)
{
    return CreateAvatarConstant(AvatarConstantParts(), allocator);
}

void DestroyAvatarConstant(AvatarConstant* constant, kinovo::memory::Allocator& allocator)
{
    if (constant == nullptr)
    {
        return;
    }
    // The arrays go before the record, because their pointers are stored in it. Skeletons, poses
    // and the human are left alone, as they belong to whoever supplied them.
    OffsetPtrArray::Release(allocator, constant->m_HumanSkeletonIndexArray.data);
    OffsetPtrArray::Release(allocator, constant->m_HumanSkeletonReverseIndexArray.data);
    OffsetPtrArray::Release(allocator, constant->m_RootMotionSkeletonIndexArray.data);
    allocator.Deallocate(constant);
}

uint32_t SanitizeAvatarConstant(AvatarConstant& constant, uint32_t& repairedIndices)
{
    uint32_t refused = 0;
    kinovo::Human* human = constant.m_Human.Get();
    // Skeletons are checked before any index, since a refused one drops to zero nodes and that
    // changes the limits below. If the avatar skeleton is refused, an entry of 5 in the
    // human-to-avatar map becomes -1 as well.
    for (Skeleton* skeleton : {constant.m_AvatarSkeleton.Get(), constant.m_RootMotionSkeleton.Get(),
                               human != nullptr ? human->m_Skeleton.Get() : nullptr})
    {
        if (skeleton != nullptr && !kinovo::IsSkeletonWellFormed(*skeleton))
        {
            EmptySkeleton(*skeleton);
            ++refused;
        }
    }
    repairedIndices = 0;
    const uint32_t avatarNodes = NodeCount(constant.m_AvatarSkeleton);
    const uint32_t humanNodes = human != nullptr ? NodeCount(human->m_Skeleton) : 0;
    ClampIndices(Elements(constant.m_HumanSkeletonIndexArray), avatarNodes, repairedIndices);
    // The limit is the node count of the skeleton that the entries point into, not of the one the
    // array is indexed by, so the reverse map is held to the human's nodes.
    ClampIndices(Elements(constant.m_HumanSkeletonReverseIndexArray), humanNodes, repairedIndices);
    ClampIndices(Elements(constant.m_RootMotionSkeletonIndexArray), avatarNodes, repairedIndices);
    // The single bone index is treated as an array of one, so it follows the same rule and the
    // same count.
    ClampIndices(std::span<int32_t>(&constant.m_RootMotionBoneIndex, 1), avatarNodes, repairedIndices);
    if (human != nullptr)
    {
        ClampIndices(human->m_HumanBoneIndex.m_Data, humanNodes, repairedIndices);
        ClampIndices(human->m_ColliderIndex.m_Data, human->m_ColliderArray.size, repairedIndices);
        for (kinovo::Hand* hand : {human->m_LeftHand.Get(), human->m_RightHand.Get()})
        {
            if (hand != nullptr)
            {
                ClampIndices(hand->m_HandBoneIndex.m_Data, humanNodes, repairedIndices);
            }
        }
    }
    return refused;
}
