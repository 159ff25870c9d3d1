/*
 * Keeps the light probe groups in an intrusive circular list, linked through a node inside each
 * group, so linking and unlinking allocate nothing. AddToUpdateLists and RemoveFromUpdateLists
 * move a group in and out, while GetFirst and GetNext walk the owners. The init callbacks create
 * the list and later empty it. Loading goes through the behaviour's fields alone.
 */
#include "Runtime/Lighting/LightProbeGroup.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <type_traits>

namespace
{
// Set by GetLightProbeGroupList and not owning. ClearList tests it so that clearing does not
// create a list that was never used.
LightProbeGroupList* g_List = nullptr;

void SetUpList()
{
    GetLightProbeGroupList();
}

void ClearList()
{
    if (g_List != nullptr)
    {
        g_List->Clear();
    }
}

const RegisterInitCallbacksOnLoad g_LightProbeGroupListRegistration(&SetUpList, &ClearList, 1);

const bool g_LightProbeGroupRegistered = []
{
    RegisterClassImplementation(LightProbeGroup::kClassID,
                                ClassImplementation{&ProduceObject<LightProbeGroup>, int32_t(sizeof(LightProbeGroup)),
                                                    nullptr, nullptr, nullptr});
    return true;
}();
} // namespace

LightProbeGroupList::LightProbeGroupList()
{
    m_Head.previous = &m_Head;
    m_Head.next = &m_Head;
}

void LightProbeGroupList::PushFront(LightProbeGroupNode& node)
{
    // The new node must take over the old first node before the head is overwritten. In an empty
    // list that old first is the head itself, so its previous link is set too.
    node.previous = &m_Head;
    node.next = m_Head.next;
    m_Head.next->previous = &node;
    m_Head.next = &node;
}

void LightProbeGroupList::Remove(LightProbeGroupNode& node)
{
    if (!node.IsLinked())
    {
        return;
    }
    node.previous->next = node.next;
    node.next->previous = node.previous;
    // Null links mark the node as unlinked, which makes a second Remove do nothing.
    node.previous = nullptr;
    node.next = nullptr;
}

void LightProbeGroupList::Clear()
{
    while (m_Head.next != &m_Head)
    {
        Remove(*m_Head.next);
    }
}

size_t LightProbeGroupList::GetCount() const
{
    size_t count = 0;
    for (const LightProbeGroupNode* node = m_Head.next; node != &m_Head; node = node->next)
    {
        ++count;
    }
    return count;
}

LightProbeGroup* LightProbeGroupList::GetFirst() const
{
    return m_Head.next != &m_Head ? m_Head.next->owner : nullptr;
}

// Gives null at the end and also for an unlinked group, so a loop that removes groups must fetch
// the next one before removing the current one.
LightProbeGroup* LightProbeGroupList::GetNext(const LightProbeGroup& group) const
{
    const LightProbeGroupNode* next = group.m_Node.next;
    return next != nullptr && next != &m_Head ? next->owner : nullptr;
}

LightProbeGroupList& GetLightProbeGroupList()
{
    // Made on first use so that the head points at itself before any group links in.
    static LightProbeGroupList s_List;
    g_List = &s_List;
    return s_List;
}

LightProbeGroup::LightProbeGroup(MemLabelIdentifier label)
    : Behaviour(label)
{
    m_Node.owner = this;
}

template <class TransferT>
void LightProbeGroup::Transfer(TransferT& transfer)
{
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // A record found corrupt part-way leaves the group as it was.
        Vorla::GameObject* const gameObject = GetGameObjectPtr();
        const uint8_t enabled = EnabledByteForTransfer();
        Behaviour::Transfer(transfer);
        if (transfer.IsCorrupt())
        {
            SetGameObjectInternal(gameObject);
            EnabledByteForTransfer() = enabled;
        }
    }
    else
    {
        Behaviour::Transfer(transfer);
    }
}

VORLA_IMPLEMENT_TRANSFERS_UNDER(LightProbeGroup, "LightProbeGroup")

template void LightProbeGroup::Transfer(BinaryWriteTransfer&);
template void LightProbeGroup::Transfer(BinaryReadTransfer&);
template void LightProbeGroup::Transfer(SwappedReadTransfer&);
template void LightProbeGroup::Transfer(SafeReadTransfer&);
template void LightProbeGroup::Transfer(TypeTreeTransfer&);
template void LightProbeGroup::Transfer(RemapTransfer&);

void LightProbeGroup::AddToUpdateLists()
{
    // PushFront needs an unlinked node, so a group already in the list is taken out first.
    LightProbeGroupList::Remove(m_Node);
    GetLightProbeGroupList().PushFront(m_Node);
}

void LightProbeGroup::RemoveFromUpdateLists()
{
    LightProbeGroupList::Remove(m_Node);
}
