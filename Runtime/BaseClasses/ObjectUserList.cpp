/*
 * Keeps two-way links between an object and its users, so that either end can drop a link without
 * a search. Each link stores the other end and, for list-to-list links, the position of its twin
 * there; a node instead records its own index in the list. Links move when another is removed, so
 * the code that moves one must correct the index held at its far end before the next lookup uses
 * it.
 */
#include "Runtime/BaseClasses/ObjectUserList.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"

#include <algorithm>

namespace
{
MemLabelIdentifier LabelOf(const Object* owner)
{
    return owner != nullptr ? owner->GetMemoryLabel() : kMemBaseObject;
}
} // namespace

void ObjectUserListNode::Clear()
{
    if (m_Target == nullptr)
    {
        return;
    }
    // RemoveAt fixes up the link moved into this slot but never touches the removed node, so the
    // node resets its own fields afterwards.
    m_Target->RemoveAt(m_Index);
    m_Target = nullptr;
    m_Index = -1;
}

ObjectUserList::ObjectUserList(Object* owner)
    : m_Owner(owner)
    , m_Label(LabelOf(owner))
    , m_Links(m_Label)
{
}

ObjectUserList::ObjectUserList(Object* owner, MemLabelIdentifier label)
    : m_Owner(owner)
    , m_Label(label)
    , m_Links(m_Label)
{
}

void ObjectUserList::AddUser(ObjectUserListNode& node)
{
    // Must come before the fields are overwritten, since detaching needs the old target and index.
    // It also makes adding a node twice harmless: the old link goes and a new one is appended.
    node.Clear();
    node.m_Target = this;
    node.m_Index = static_cast<int32_t>(m_Links.size());
    m_Links.push_back(Link{&node, -1});
}

void ObjectUserList::AddUserList(ObjectUserList& other)
{
    // Both positions are the sizes before the appends. With 2 links here and 5 in the other list,
    // our link 2 stores 5 and its link 5 stores 2.
    int32_t ownCount = static_cast<int32_t>(m_Links.size());
    m_Links.push_back(Link{&other, static_cast<int32_t>(other.m_Links.size())});
    other.m_Links.push_back(Link{this, ownCount});
}

void ObjectUserList::RemoveAt(int32_t index)
{
    int32_t last = static_cast<int32_t>(m_Links.size()) - 1;
    if (index < 0 || index > last)
    {
        return;
    }
    // With 5 links, removing index 1 copies link 4 into slot 1 and tells its far end that it now
    // sits at 1; removing index 4 only pops.
    if (index != last)
    {
        Link moved = m_Links[last];
        m_Links[index] = moved;
        if (moved.backIndex == -1)
        {
            static_cast<ObjectUserListNode*>(moved.other)->m_Index = index;
        }
        else
        {
            static_cast<ObjectUserList*>(moved.other)->m_Links[moved.backIndex].backIndex = index;
        }
    }
    m_Links.pop_back();
}

void ObjectUserList::Clear()
{
    // Disconnect from the back so that the other side's swap removals never move our own links.
    while (!m_Links.empty())
    {
        Link link = m_Links.back();
        m_Links.pop_back();
        if (link.backIndex == -1)
        {
            ObjectUserListNode* node = static_cast<ObjectUserListNode*>(link.other);
            node->m_Target = nullptr;
            node->m_Index = -1;
        }
        else
        {
            static_cast<ObjectUserList*>(link.other)->RemoveAt(link.backIndex);
        }
    }
    // Assigning an empty array under the same label releases the storage and leaves the list
    // usable.
    m_Links = dynamic_array<Link>(m_Label);
}

Object* ObjectUserList::GetUserOwner(size_t index) const
{
    const Link& link = m_Links[index];
    if (link.backIndex == -1)
    {
        return static_cast<const ObjectUserListNode*>(link.other)->GetOwner();
    }
    return static_cast<const ObjectUserList*>(link.other)->GetOwner();
}

void ObjectUserList::ForEachUser(void (*visit)(Object* user, void* userData), void* userData)
{
    int32_t position = static_cast<int32_t>(m_Links.size()) - 1;
    while (position >= 0)
    {
        visit(GetUserOwner(size_t(position)), userData);
        // The new size caps the next position. After visiting index 4 of 5, a visitor that leaves
        // 2 links makes the walk continue at min(3, 1) = 1.
        position = std::min(position - 1, static_cast<int32_t>(m_Links.size()) - 1);
    }
}

void ObjectUserList::SendMessageToUsers(const MessageIdentifier& message, MessageData& data)
{
    struct Delivery
    {
        const MessageIdentifier& message;
        MessageData& data;
    } delivery{message, data};

    ForEachUser(
        [](Object* user, void* context)
        {
            Delivery& d = *static_cast<Delivery*>(context);
            if (user != nullptr)
            {
                SendMessageToObject(*user, d.message, d.data);
            }
        },
        &delivery);
}
