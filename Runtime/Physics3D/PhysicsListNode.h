#pragma once

// A member of one of the physics manager's intrusive lists (write-back, interpolation, deferred
// collider messages): joining or leaving allocates nothing, and the node leaves its list when it
// goes. A list head is a node without owner.
template <class Owner>
class PhysicsListNode
{
public:
    explicit PhysicsListNode(Owner* owner = nullptr)
        : m_Owner(owner)
    {
    }

    ~PhysicsListNode() { Unlink(); }

    PhysicsListNode(const PhysicsListNode&) = delete;
    PhysicsListNode& operator=(const PhysicsListNode&) = delete;

    bool IsLinked() const { return m_Next != this; }

    Owner* GetOwner() const { return m_Owner; }

    void Unlink()
    {
        m_Previous->m_Next = m_Next;
        m_Next->m_Previous = m_Previous;
        m_Previous = this;
        m_Next = this;
    }

    // Moves this node to the end of the list headed by `head`.
    void LinkBefore(PhysicsListNode& head)
    {
        Unlink();
        m_Previous = head.m_Previous;
        m_Next = &head;
        head.m_Previous->m_Next = this;
        head.m_Previous = this;
    }

    // Moves this node to the front of the list headed by `head`.
    void LinkAfter(PhysicsListNode& head)
    {
        if (head.m_Next != this)
        {
            LinkBefore(*head.m_Next);
        }
    }

    PhysicsListNode* Next() const { return m_Next; }

    // Unlinks every member; the head stays.
    void UnlinkAll()
    {
        while (m_Next != this)
        {
            m_Next->Unlink();
        }
    }

private:
    PhysicsListNode* m_Previous = this;
    PhysicsListNode* m_Next = this;
    Owner* m_Owner;
};

// Visits the owners in list order; the visited node may leave the list.
template <class Owner, class Visit>
void ForEachInPhysicsList(PhysicsListNode<Owner>& head, Visit&& visit)
{
    for (PhysicsListNode<Owner>* node = head.Next(); node != &head;)
    {
        PhysicsListNode<Owner>* next = node->Next();
        visit(*node->GetOwner());
        node = next;
    }
}
