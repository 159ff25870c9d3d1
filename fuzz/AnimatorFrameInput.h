#pragma once

// What AnimatorFrameFuzz reads and AnimatorFrameSeeds writes: the input's layout and the test
// humanoid, an avatar over the humanoid test rig made through its stored form.
//
// Input: a mode byte, a call-count byte, kFrameCount frame bytes, kCallSize bytes per call, four
// 16-bit little-endian section lengths (the avatar, the controller, the first and the second clip),
// those sections, and the animator's record in the rest.
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/TOSMap.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/tests/HumanRig.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/TransferAllocator.h"
#include "fuzz/FuzzRecordStream.h"

#include <cstdint>
#include <vector>

namespace AnimatorFrameInput
{
constexpr size_t kFrameCount = 30;
constexpr size_t kCallSize = 8;
constexpr size_t kSectionCount = 4;
constexpr size_t kHeaderSize = 2 + kFrameCount;

// Mode bits. Bits 0-1 choose the read of every record: 0 binary, 1 swapped, 2 checked, 3 checked
// in the other byte order.
constexpr uint8_t kModeTestHuman = 4;         // the test humanoid stands for the avatar's bytes
constexpr uint8_t kModeReadReferences = 8;    // the animator keeps the references its record names
constexpr uint8_t kModeKeepHierarchy = 16;    // else the animator goes without bone transforms
constexpr uint8_t kModeRawSpeedBits = 32;     // speed calls take the word's bits as the float
constexpr uint8_t kModeAnimatePhysics = 64;   // else the record's update mode is kept
constexpr uint8_t kModeNoCullingChange = 128; // culling calls leave the mode alone

// Frame byte: bits 0-5 the delta time in 1/256 s, bit 6 stops time (time scale 0) for the frame,
// bit 7 toggles the animator's visibility before it.
constexpr uint8_t kFrameDeltaMask = 63;
constexpr uint8_t kFrameStopTime = 64;
constexpr uint8_t kFrameToggleVisible = 128;

// Call kinds (first call byte, modulo kCallKindCount); then an argument byte, a 32-bit word and a
// 16-bit half word, little-endian.
enum CallKind : uint8_t
{
    kCallPlay,
    kCallSetTrigger,
    kCallResetTrigger,
    kCallSpeed,
    kCallStateInfo,
    kCallStopPlayback,
    kCallBindBones,
    kCallSkinMatrices,
    kCallRebind,
    kCallSettings,
    kCallKindCount,
};

// The node ids of the humanoid test rig: 1000 + the node's index.
constexpr uint32_t kRigFirstNodeID = 1000;

// The state and parameter names the seeds' controller uses; calls pick them by index.
inline const char* const kNames[] = {"Idle", "Walk", "Base.Idle", "Base.Walk", "Jump", "Speed", "On", "Missing"};
constexpr size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);

// A new avatar over the humanoid test rig, read from the stored form the data builder would write.
inline Avatar* NewTestHumanAvatar()
{
    kinovo::fixtures::HumanRig rig;
    kinovo::memory::ChainedAllocator blobs(4096);
    AvatarConstantParts parts;
    parts.skeleton = &rig.GetSkeleton();
    parts.skeletonPose = &rig.GetDefaultPose();
    parts.defaultPose = &rig.GetDefaultPose();
    parts.human = &rig.GetHuman();
    AvatarConstant* constant = CreateAvatarConstant(parts, blobs);
    if (constant == nullptr)
    {
        return nullptr;
    }
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer write(0);
    write.GetCachedWriter().InitWrite(blocks);
    {
        TransferAllocatorScope scope(write, &blobs);
        EngineString name("human");
        TOSMap paths;
        uint32_t avatarSize = 1 << 16;
        write.Transfer(name, "m_Name");
        write.Transfer(avatarSize, "m_AvatarSize");
        write.Transfer(*constant, "m_Avatar");
        write.Transfer(paths, "m_TOS");
    }
    write.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    Avatar* avatar = NewFuzzRecordObject<Avatar>(kMemBaseObject);
    FuzzRecordStream stream(bytes.data(), bytes.size());
    ReadFuzzBinary(*avatar, stream);
    return avatar;
}
} // namespace AnimatorFrameInput
