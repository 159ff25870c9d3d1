/*
 * Holds a game object's group settings and tells the hierarchy below when they may have changed.
 * Values arrive through the transfer templates or the setters and end up in m_Fields. Loading,
 * update-list changes, reparenting and two of the setters then go through NotifyGroupChanged,
 * which broadcasts kCanvasGroupChanged from the transform. CanvasRenderer answers that message by
 * marking its group alpha dirty, so the alpha is worked out at its next sync and not here.
 */
#include "Runtime/UI/CanvasGroup.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace UI
{
namespace
{
constexpr int32_t kGroupFieldMetaFlags = 0x800;

void HandleGroupParentChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<CanvasGroup*>(receiver)->NotifyGroupChanged();
}

template <class TransferT>
bool GroupReadWentWrong(TransferT& transfer)
{
    // Readers report failure in two ways, hence the compile-time choice: SafeReadTransfer carries
    // its own corrupt state, while the others are asked whether their cached reader ran out of
    // bounds.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        return transfer.IsCorrupt();
    }
    else
    {
        return transfer.GetCachedReader().IsOutOfBounds();
    }
}
} // namespace

template <class TransferT>
void CanvasGroup::Fields::Transfer(TransferT& transfer)
{
    // The order of these calls is the order of the stored data, so moving one changes the format.
    // Align comes last because the bools can leave the position unaligned for whatever follows.
    transfer.Transfer(alpha, "m_Alpha", kGroupFieldMetaFlags);
    transfer.Transfer(interactable, "m_Interactable", kGroupFieldMetaFlags);
    transfer.Transfer(blocksRaycasts, "m_BlocksRaycasts", kGroupFieldMetaFlags);
    transfer.Transfer(ignoreParentGroups, "m_IgnoreParentGroups", kGroupFieldMetaFlags);
    transfer.Align();
}

template <class TransferT>
void CanvasGroup::Transfer(TransferT& transfer)
{
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        // Read into copies: a record that runs past its data leaves the group as it was.
        Vorla::GameObject* const gameObject = GetGameObjectPtr();
        const uint8_t enabled = EnabledByteForTransfer();
        Fields read = m_Fields;
        // The base reads straight into this object, not into a copy, which is why its game object
        // and enabled byte were saved first and are put back on failure.
        Behaviour::Transfer(transfer);
        read.Transfer(transfer);
        if (GroupReadWentWrong(transfer))
        {
            SetGameObjectInternal(gameObject);
            EnabledByteForTransfer() = enabled;
            return;
        }
        // A NaN has to be caught here: its comparisons are all false, so the clamp in
        // CheckConsistency would let it through.
        if (std::isnan(read.alpha))
        {
            read.alpha = 1.0f;
        }
        m_Fields = read;
    }
    else
    {
        Behaviour::Transfer(transfer);
        m_Fields.Transfer(transfer);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(CanvasGroup)

template void CanvasGroup::Transfer(BinaryWriteTransfer&);
template void CanvasGroup::Transfer(BinaryReadTransfer&);
template void CanvasGroup::Transfer(SwappedReadTransfer&);
template void CanvasGroup::Transfer(SafeReadTransfer&);
template void CanvasGroup::Transfer(TypeTreeTransfer&);
template void CanvasGroup::Transfer(RemapTransfer&);

CanvasGroup::CanvasGroup(MemLabelIdentifier label)
    : Behaviour(label)
{
}

void CanvasGroup::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformParentChanged, &HandleGroupParentChanged);
}

void CanvasGroup::Reset()
{
    Behaviour::Reset();
    m_Fields = Fields();
}

void CanvasGroup::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    // Skipped when bits 1 and 4 are both set: modes 5 and 7 stay quiet, while 1 or 4 alone still
    // notifies.
    if ((mode & 0x5) != 0x5)
    {
        NotifyGroupChanged();
    }
}

void CanvasGroup::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_Fields.alpha = std::clamp(m_Fields.alpha, 0.0f, 1.0f);
}

void CanvasGroup::AddToUpdateLists()
{
    NotifyGroupChanged();
}

void CanvasGroup::RemoveFromUpdateLists()
{
    NotifyGroupChanged();
}

void CanvasGroup::SetAlpha(float alpha)
{
    // NaN differs from every value, itself included, so the inequality alone would accept it.
    if (alpha != m_Fields.alpha && !std::isnan(alpha))
    {
        m_Fields.alpha = alpha;
        NotifyGroupChanged();
    }
}

void CanvasGroup::SetIgnoreParentGroups(bool value)
{
    if (value != m_Fields.ignoreParentGroups)
    {
        m_Fields.ignoreParentGroups = value;
        NotifyGroupChanged();
    }
}

void CanvasGroup::NotifyGroupChanged()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    // An inactive object sends nothing; AddToUpdateLists notifies when the group comes back.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        return;
    }
    if (auto* transform = static_cast<Transform*>(gameObject->GetTransform()))
    {
        MessageData data;
        transform->BroadcastMessage(kCanvasGroupChanged, data);
    }
}
} // namespace UI
