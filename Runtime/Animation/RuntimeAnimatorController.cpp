/*
 * Keeps a controller linked to the objects that use it and to the clips it plays. Clip links are
 * rebuilt from the list the subclass supplies, while messages travel the other way, out to the
 * users. On deletion the message goes out before the lists are emptied, since an emptied list
 * would reach nobody.
 */
#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelIdentifier label)
    : NamedObject(label)
    , m_ObjectUsers(this)
    , m_ClipDependencies(this)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController()
{
    // Covers an object destroyed without CleanupBeforeDelete as well; no message is sent from
    // here.
    m_ClipDependencies.Clear();
    m_ObjectUsers.Clear();
}

const void* RuntimeAnimatorController::ResolveOverride(const void*, const void*) const
{
    return nullptr;
}

void RuntimeAnimatorController::RegisterClipDependencies()
{
    const std::vector<PPtr<AnimationClip>> clips = GetAnimationClipsCopy();
    // Links of an earlier call go first, so a repeated call does not keep clips that have left the
    // list.
    m_ClipDependencies.Clear();
    m_ClipDependencies.Reserve(clips.size());
    for (const PPtr<AnimationClip>& reference : clips)
    {
        // Loads the clip from its file when it is not loaded yet.
        Object* object = DereferenceInstanceID(reference.GetInstanceID());
        // A reference that resolves to nothing or to another type is passed over, so fewer links
        // than reserved may result.
        if (object != nullptr && object->IsDerivedFrom(AnimationClip::kClassID))
        {
            static_cast<AnimationClip*>(object)->AddObjectUser(m_ClipDependencies);
        }
    }
}

void RuntimeAnimatorController::NotifyUsers(const MessageIdentifier& message)
{
    MessageData data;
    m_ObjectUsers.SendMessageToUsers(message, data);
}

void RuntimeAnimatorController::CleanupBeforeDelete()
{
    NotifyUsers(kDidModifyAnimatorController);
    m_ClipDependencies.Clear();
    m_ObjectUsers.Clear();
    NamedObject::CleanupBeforeDelete();
}

template <class TransferT>
void RuntimeAnimatorController::Transfer(TransferT& transfer)
{
    // Neither link list is stored; RegisterClipDependencies has to run to link the clips of a
    // loaded controller.
    NamedObject::Transfer(transfer);
}

VORLA_IMPLEMENT_TRANSFERS_UNDER(RuntimeAnimatorController, "RuntimeAnimatorController")

template void RuntimeAnimatorController::Transfer(BinaryWriteTransfer&);
template void RuntimeAnimatorController::Transfer(BinaryReadTransfer&);
template void RuntimeAnimatorController::Transfer(SwappedReadTransfer&);
template void RuntimeAnimatorController::Transfer(SafeReadTransfer&);
template void RuntimeAnimatorController::Transfer(TypeTreeTransfer&);
template void RuntimeAnimatorController::Transfer(RemapTransfer&);
