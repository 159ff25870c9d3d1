#pragma once

// Intrusive doubly linked lists of the 2D physics module: the node lives inside its member, so
// joining or leaving a list allocates nothing. A list visits its members in the order they joined.
template <class T>
class Physics2DListNode
{
public:
    explicit Physics2DListNode(T* owner = nullptr)
        : m_Owner(owner)
    {
    }

    ~Physics2DListNode() { Unlink(); }

    Physics2DListNode(const Physics2DListNode&) = delete;
    Physics2DListNode& operator=(const Physics2DListNode&) = delete;

    bool IsLinked() const { return m_Next != this; }

    T* GetOwner() const { return m_Owner; }

    void SetOwner(T* owner) { m_Owner = owner; }

    void Unlink()
    {
        m_Previous->m_Next = m_Next;
        m_Next->m_Previous = m_Previous;
        m_Previous = this;
        m_Next = this;
    }

private:
    template <class U>
    friend class Physics2DList;

    Physics2DListNode* m_Previous = this;
    Physics2DListNode* m_Next = this;
    T* m_Owner;
};

template <class T>
class Physics2DList
{
public:
    Physics2DList() = default;

    ~Physics2DList() { Clear(); }

    Physics2DList(const Physics2DList&) = delete;
    Physics2DList& operator=(const Physics2DList&) = delete;

    bool IsEmpty() const { return !m_Head.IsLinked(); }

    // Moves the node to this list's end, leaving any list it was in.
    void Add(Physics2DListNode<T>& node)
    {
        node.Unlink();
        node.m_Previous = m_Head.m_Previous;
        node.m_Next = &m_Head;
        m_Head.m_Previous->m_Next = &node;
        m_Head.m_Previous = &node;
    }

    void Clear()
    {
        while (m_Head.IsLinked())
        {
            m_Head.m_Next->Unlink();
        }
    }

    // Calls `visit(T&)` for each member in joining order; the member being visited may leave.
    template <class Visit>
    void ForEach(Visit&& visit)
    {
        for (Physics2DListNode<T>* node = m_Head.m_Next; node != &m_Head;)
        {
            Physics2DListNode<T>* next = node->m_Next;
            visit(*node->m_Owner);
            node = next;
        }
    }

    size_t Count() const
    {
        size_t count = 0;
        for (const Physics2DListNode<T>* node = m_Head.m_Next; node != &m_Head; node = node->m_Next)
        {
            ++count;
        }
        return count;
    }

private:
    Physics2DListNode<T> m_Head;
};
