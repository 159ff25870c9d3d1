/*
 * Holds an avatar's constant data in a blob allocator owned by the object, and reads, writes,
 * checks and registers it. Transfer creates the constant inside m_Allocator, fills it, and on a
 * read passes it to CheckReadConstant, which sanitizes it and reports what was changed.
 * CheckConsistency can then rebuild the map from human to avatar skeleton when its size does not
 * fit. Objects in m_ObjectUsers get the same message after a load and before deletion, so they can
 * let go of what they took from the constant.
 */
#include "Runtime/Animation/Avatar.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Serialize/SerializeReport.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>

Avatar::Avatar(MemLabelIdentifier label)
    : NamedObject(label)
    , m_Allocator(kBlobBlockSize)
    , m_ObjectUsers(this, kMemDynamicArray)
{
}

// The users unlink themselves on the notification before deletion; the blob needs no destructors.
Avatar::~Avatar()
{
    m_ObjectUsers.Clear();
    m_TOS.Clear();
    // The constant lives in m_Allocator's memory, so the pointer is dropped before that memory is
    // reset.
    m_Avatar = nullptr;
    m_Allocator.Reset();
}

void Avatar::NotifyUsers()
{
    MessageData data;
    // The message carries no data and is the same for a load and a deletion, so a receiver cannot
    // tell the two apart from it.
    m_ObjectUsers.SendMessageToUsers(kDidModifyAvatar, data);
}

void Avatar::CleanupBeforeDelete()
{
    NamedObject::CleanupBeforeDelete();
    NotifyUsers();
}

void Avatar::AfterLoad(int32_t mode)
{
    NamedObject::AfterLoad(mode);
    NotifyUsers();
}

bool Avatar::IsHuman() const
{
    const kinovo::Human* human = m_Avatar != nullptr ? m_Avatar->m_Human.Get() : nullptr;
    // A human record alone is not enough: its skeleton must exist and have at least one node. A
    // human skeleton emptied by the check after a read therefore makes the avatar count as not
    // human.
    return human != nullptr && !human->m_Skeleton.IsNull() && human->m_Skeleton->m_Count > 0;
}

void Avatar::CheckConsistency()
{
    NamedObject::CheckConsistency();
    kinovo::Human* human = m_Avatar != nullptr ? m_Avatar->m_Human.Get() : nullptr;
    const kinovo::Skeleton* humanSkeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
    // The map needs one entry per human skeleton node. With 25 nodes and an empty array it is
    // rebuilt with 25 entries; with 25 entries already there, the stored ones are kept. A non-null
    // humanSkeleton implies a non-null m_Avatar, which the size comparison relies on.
    if (humanSkeleton == nullptr || humanSkeleton->m_Count == 0 ||
        m_Avatar->m_HumanSkeletonIndexArray.size == humanSkeleton->m_Count)
    {
        return;
    }
    BlobArray<int32_t>& indices = m_Avatar->m_HumanSkeletonIndexArray;
    if (!OffsetPtrArray::Resize(m_Allocator, indices, humanSkeleton->m_Count))
    {
        return;
    }
    // A default skeleton takes the place of a missing avatar skeleton, because
    // BuildSkeletonIndexMap takes a reference.
    const kinovo::Skeleton none;
    const kinovo::Skeleton* avatarSkeleton = m_Avatar->m_AvatarSkeleton.Get();
    kinovo::BuildSkeletonIndexMap(*humanSkeleton, avatarSkeleton != nullptr ? *avatarSkeleton : none,
                                  std::span<int32_t>(indices.begin(), indices.size));
}

void Avatar::CheckReadConstant(bool readStopped)
{
    uint32_t repaired = 0;
    // Sanitizing changes the constant in place, so this must run before anything uses the indexes
    // just read. It returns the number of refused skeletons and counts the reset indexes in
    // repaired. A stopped read is reported even when both are 0.
    const uint32_t refused = m_Avatar != nullptr ? SanitizeAvatarConstant(*m_Avatar, repaired) : 0;
    if (refused == 0 && repaired == 0 && !readStopped)
    {
        return;
    }
    ReportSerializeMessageF(kReportCorruptStream,
                            "The avatar \"%s\" holds bad data: %u skeleton(s) with parents or axes outside their "
                            "arrays or in a cycle are left without nodes, %u index(es) outside what they index are "
                            "set to -1%s",
                            GetName(), refused, repaired, readStopped ? ", and its read stopped early" : "");
}

template <class TransferT>
void Avatar::Transfer(TransferT& transfer)
{
    NamedObject::Transfer(transfer);
    // The scope lends m_Allocator to the transfer for the length of this call, so it has to be
    // opened before the constant is transferred.
    TransferAllocatorScope scope(transfer, &m_Allocator);
    if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        // The constant and the path table hold no object references.
    }
    else if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
    {
        transfer.Transfer(m_AvatarSize, "m_AvatarSize");
        // A local default constant is enough to describe the layout, so m_Avatar may still be null
        // here. The fields must keep the names and order used in the branch below.
        AvatarConstant described;
        transfer.Transfer(described, "m_Avatar");
        transfer.Transfer(m_TOS, "m_TOS");
    }
    else
    {
        transfer.Transfer(m_AvatarSize, "m_AvatarSize");
        if constexpr (kIsReadingTransfer<TransferT>)
        {
            // A stated size beyond the object's bytes would only make one huge first block. The
            // checked read's cursor is bound to the object's range but not kept at the field.
            const CachedReader& reader = transfer.GetCachedReader();
            // Taking the smaller of start and end keeps the unsigned difference from wrapping: a
            // start of 200 with an end of 100 gives 0.
            const uint64_t room = std::is_same_v<TransferT, SafeReadTransfer>
                                      ? reader.GetRangeEnd() - std::min(reader.GetRangeStart(), reader.GetRangeEnd())
                                      : OffsetPtrArray::BytesLeft(reader);
            // A stated size of 5000 with 1000 bytes of room becomes 1000.
            m_AvatarSize = uint32_t(std::min<uint64_t>(m_AvatarSize, room));
        }
        // The record is created once, so a later transfer on the same object fills the existing
        // one and reserves nothing more. Reserve comes first so that the record can be placed in
        // the block sized for it.
        if (m_Avatar == nullptr)
        {
            m_Allocator.Reserve(m_AvatarSize);
            m_Avatar = CreateAvatarConstant(m_Allocator);
        }
        if (m_Avatar != nullptr)
        {
            transfer.Transfer(*m_Avatar, "m_Avatar");
        }
        else if constexpr (std::is_same_v<TransferT, BinaryWriteTransfer>)
        {
            // Without room for the constant the stored form still holds a default one.
            AvatarConstant defaults;
            transfer.Transfer(defaults, "m_Avatar");
        }
        else
        {
            // A read with nowhere to put the constant is stopped here. CheckReadConstant accepts
            // the null m_Avatar and still reports the stop.
            OffsetPtrArray::ReportRefused("m_Avatar", "its record cannot be created");
            OffsetPtrArray::StopRead(transfer);
        }
        transfer.Transfer(m_TOS, "m_TOS");
        if constexpr (kIsReadingTransfer<TransferT>)
        {
            // This comes after m_TOS so that a read which stopped in the path table is reported
            // too.
            CheckReadConstant(OffsetPtrArray::ReadStopped(transfer));
        }
    }
}

VORLA_IMPLEMENT_TRANSFERS_UNDER(Avatar, "Avatar")

template void Avatar::Transfer(BinaryWriteTransfer&);
// Transfer's body is in a .cpp, where other files cannot instantiate it, so a new transfer type
// needs its own line here.
template void Avatar::Transfer(BinaryReadTransfer&);
template void Avatar::Transfer(SwappedReadTransfer&);
template void Avatar::Transfer(SafeReadTransfer&);
template void Avatar::Transfer(TypeTreeTransfer&);
template void Avatar::Transfer(RemapTransfer&);

void Avatar::RegisterImplementation()
{
    RegisterClassImplementation(
        kClassID, ClassImplementation{&ProduceObject<Avatar>, int32_t(sizeof(Avatar)), nullptr, nullptr, nullptr});
}

namespace
{
// The initializer runs during static initialization, so the class is registered without a call
// from elsewhere. The order against statics in other files is not fixed, so registration must not
// depend on them.
const bool g_AvatarRegistered = []
{
    Avatar::RegisterImplementation();
    return true;
}();
} // namespace
