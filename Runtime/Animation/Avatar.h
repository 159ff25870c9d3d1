#pragma once

#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/TOSMap.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectUserList.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

// A character rig for the animator: one avatar constant in a blob allocator the avatar owns, the
// path texts of the ids its skeletons use, and the list of its users (animators), which hear
// "OnDidModifyAvatar" when the avatar is loaded again or is about to go.
class Avatar final : public NamedObject
{
public:
    // The class's factory and hooks in the class table: the animation module's class registration
    // calls it, and so does the class's own start-up, so that a program linking the class without
    // the module gets the same hooks (registrations of one class combine).
    static void RegisterImplementation();

    static constexpr int32_t kClassID = 90;
    static constexpr size_t kBlobBlockSize = 4096;

    explicit Avatar(MemLabelIdentifier label);

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    // Gives the human-to-avatar index array one entry per human-skeleton node when its count
    // differs, mapped by node id.
    void CheckConsistency() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // Null until the avatar is first read or written.
    AvatarConstant* GetAsset() { return m_Avatar; }

    const AvatarConstant* GetAsset() const { return m_Avatar; }

    // A constant with a human whose skeleton has nodes.
    bool IsHuman() const;

    ObjectUserList& GetUserList() { return m_ObjectUsers; }

    const TOSMap& GetTOS() const { return m_TOS; }

    uint32_t GetAvatarSize() const { return m_AvatarSize; }

    const kinovo::memory::ChainedAllocator& GetBlobAllocator() const { return m_Allocator; }

protected:
    ~Avatar() override;

private:
    void NotifyUsers();
    // After a read: makes the constant safe to walk and reports what it refused.
    void CheckReadConstant(bool readStopped);

    kinovo::memory::ChainedAllocator m_Allocator;
    AvatarConstant* m_Avatar = nullptr;
    TOSMap m_TOS;
    // The constant's byte size in memory, reserved as the first block before it is created.
    uint32_t m_AvatarSize = 0;
    ObjectUserList m_ObjectUsers;
};

VORLA_PPTR_TYPE_STRING(Avatar, "Avatar")
