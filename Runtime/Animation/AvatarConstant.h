#pragma once

#include "Runtime/Animation/OffsetPtrField.h"
#include "Runtime/Animation/kinovo/Human.h"
#include "Runtime/Animation/kinovo/Skeleton.h"
#include "Runtime/Animation/xform.h"

#include <cstdint>

// The rig an avatar describes, as one blob: the skeleton of the model's hierarchy with its poses
// and node-name hashes, the humanoid mapping onto it, and the root-motion set-up.
struct alignas(16) AvatarConstant
{
    static constexpr int32_t kVersion = 3;

    OffsetPtr<kinovo::Skeleton> m_AvatarSkeleton;
    OffsetPtr<kinovo::SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<kinovo::SkeletonPose> m_DefaultPose;
    // CRC-32 of each avatar-skeleton node's name.
    BlobArray<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<kinovo::Human> m_Human;
    // Per human-skeleton node: the avatar-skeleton node of the same id, or -1.
    BlobArray<int32_t> m_HumanSkeletonIndexArray;
    // Per avatar-skeleton node: the human-skeleton node mapped to it, or -1.
    BlobArray<int32_t> m_HumanSkeletonReverseIndexArray;
    // The avatar-skeleton node that carries root motion, -1 for none.
    int32_t m_RootMotionBoneIndex = -1;
    xform m_RootMotionBoneX;
    OffsetPtr<kinovo::Skeleton> m_RootMotionSkeleton;
    OffsetPtr<kinovo::SkeletonPose> m_RootMotionSkeletonPose;
    // Per root-motion-skeleton node: its avatar-skeleton node.
    BlobArray<int32_t> m_RootMotionSkeletonIndexArray;

    static const char* GetTypeString() { return "AvatarConstant"; }

    // Every kind walks the same fields; the checked read also brings version 1 and 2 data to the
    // current layout (the root-motion skeleton, the reverse index array).
    template <class TransferT>
    void Transfer(TransferT& transfer);

    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }

    void Transfer_BinaryRead(BinaryReadTransfer& transfer) { Transfer(transfer); }

    void Transfer_SwappedRead(SwappedReadTransfer& transfer) { Transfer(transfer); }

    void Transfer_TypeTree(TypeTreeTransfer& transfer) { Transfer(transfer); }

    void Transfer_SafeRead(SafeReadTransfer& transfer) { Transfer(transfer); }
};

// The parts an animator's run-time avatar constant refers to; all may be absent.
struct AvatarConstantParts
{
    kinovo::Skeleton* skeleton = nullptr;
    kinovo::SkeletonPose* skeletonPose = nullptr;
    kinovo::SkeletonPose* defaultPose = nullptr;
    kinovo::Human* human = nullptr;
    int32_t rootMotionBoneIndex = -1;
    xform rootMotionBoneX;
    kinovo::Skeleton* rootMotionSkeleton = nullptr;
    kinovo::SkeletonPose* rootMotionSkeletonPose = nullptr;
};

// A constant referring to the parts, with the maps between the avatar skeleton and the human's
// (with a human) or from the root-motion skeleton to the avatar skeleton (without one but with a
// root-motion bone); null, with nothing left allocated, when an allocation fails.
AvatarConstant* CreateAvatarConstant(const AvatarConstantParts& parts, kinovo::memory::Allocator& allocator);
// Null pointers, empty arrays, no root-motion bone and an identity root-motion transform, at
// 16-byte alignment (the constant of an animator without avatar); null when the allocator has no
// room.
AvatarConstant* CreateAvatarConstant(kinovo::memory::Allocator& allocator);
// Frees what CreateAvatarConstant made: the three index maps and the record; null is ignored.
void DestroyAvatarConstant(AvatarConstant* constant, kinovo::memory::Allocator& allocator);

// Makes a constant from outside data safe to walk. A skeleton with a parent or axes index outside
// its arrays, or parent links that form a cycle, loses its nodes; every index array entry (and the
// root-motion bone) that names a node or collider outside what it indexes becomes -1. Answers the
// number of skeletons refused; `repairedIndices` counts the indices set to -1.
uint32_t SanitizeAvatarConstant(AvatarConstant& constant, uint32_t& repairedIndices);

extern template void AvatarConstant::Transfer(TypeTreeTransfer&);
extern template void AvatarConstant::Transfer(BinaryWriteTransfer&);
extern template void AvatarConstant::Transfer(BinaryReadTransfer&);
extern template void AvatarConstant::Transfer(SwappedReadTransfer&);
extern template void AvatarConstant::Transfer(SafeReadTransfer&);
extern template void AvatarConstant::Transfer(RemapTransfer&);
