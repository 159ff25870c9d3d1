/*
 * Keeps the renderers that use a source in a circular, doubly linked list and passes the source's
 * notices on to them. The head is a node without a renderer that closes the circle, so linking
 * needs no special case for an empty list. The nodes live inside the renderers, so the list
 * allocates and frees nothing.
 */
#include "Runtime/Renderers/Intermediate/IntermediateUserList.h"

#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"

void IntermediateUserNode::Unlink()
{
    // Linked nodes never have a null link, so null means "in no list" and repeated calls are
    // harmless.
    if (next == nullptr)
    {
        return;
    }
    prev->next = next;
    next->prev = prev;
    prev = nullptr;
    next = nullptr;
}

IntermediateUserList::IntermediateUserList()
{
    m_Head.prev = &m_Head;
    m_Head.next = &m_Head;
}

IntermediateUserList::~IntermediateUserList()
{
    Clear();
}

void IntermediateUserList::AddToBack(IntermediateUserNode& node)
{
    node.Unlink();
    // Reads the old last node before the head's link to it is overwritten below.
    node.prev = m_Head.prev;
    node.next = &m_Head;
    m_Head.prev->next = &node;
    m_Head.prev = &node;
}

void IntermediateUserList::Notify(int32_t kind)
{
    if (kind != kSourceDestroyed && kind != kSourceChanged)
    {
        return;
    }
    IntermediateUserNode* node = m_Head.next;
    while (node != &m_Head)
    {
        IntermediateRenderer* renderer = node->renderer;
        // Read again after the call, so a callback may unlink its own renderer but must not free
        // it.
        IntermediateUserNode* current = node;
        IntermediateUserNode* following = node->next;
        if (kind == kSourceDestroyed)
        {
            renderer->OnSourceDestroyed();
        }
        else
        {
            renderer->OnSourceChanged();
        }
        // The next link is read after the call; a renderer that left the list in its call has none
        // any more, and the walk goes on with the node that followed it.
        node = current->next != nullptr ? current->next : following;
    }
}

void IntermediateUserList::Clear()
{
    IntermediateUserNode* node = m_Head.next;
    while (node != &m_Head)
    {
        IntermediateUserNode* next = node->next;
        // Nulled so that a renderer destroyed later does not write to a head that may be gone.
        node->prev = nullptr;
        node->next = nullptr;
        node = next;
    }
    m_Head.prev = &m_Head;
    m_Head.next = &m_Head;
}

int32_t IntermediateUserList::Count() const
{
    int32_t count = 0;
    for (const IntermediateUserNode* node = m_Head.next; node != &m_Head; node = node->next)
    {
        ++count;
    }
    return count;
}
