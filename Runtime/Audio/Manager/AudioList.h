#pragma once

#include <cassert>

// An intrusive doubly linked list: each element carries its node, so linking and unlinking never
// allocate. Appending an element that is already in a list first unlinks it.
struct AudioListNode
{
    AudioListNode* prev = nullptr;
    AudioListNode* next = nullptr;
    void* owner = nullptr;

    bool IsLinked() const { return prev != nullptr; }

    void Unlink()
    {
        if (prev != nullptr)
        {
            prev->next = next;
            next->prev = prev;
            prev = nullptr;
            next = nullptr;
        }
    }
};

template <class T>
class AudioList
{
public:
    AudioList()
    {
        m_Root.prev = &m_Root;
        m_Root.next = &m_Root;
    }

    ~AudioList() { Clear(); }

    AudioList(const AudioList&) = delete;
    AudioList& operator=(const AudioList&) = delete;

    void PushBack(AudioListNode& node, T& owner)
    {
        node.Unlink();
        node.owner = &owner;
        node.prev = m_Root.prev;
        node.next = &m_Root;
        m_Root.prev->next = &node;
        m_Root.prev = &node;
    }

    void PushFront(AudioListNode& node, T& owner)
    {
        node.Unlink();
        node.owner = &owner;
        node.prev = &m_Root;
        node.next = m_Root.next;
        m_Root.next->prev = &node;
        m_Root.next = &node;
    }

    bool Empty() const { return m_Root.next == &m_Root; }

    T* Front() const { return Empty() ? nullptr : static_cast<T*>(m_Root.next->owner); }

    T* Back() const { return Empty() ? nullptr : static_cast<T*>(m_Root.prev->owner); }

    void Clear()
    {
        while (!Empty())
        {
            m_Root.next->Unlink();
        }
    }

    // Calls `f` on each element; `f` may unlink the element it is given.
    template <class F>
    void ForEach(F&& f)
    {
        for (AudioListNode* node = m_Root.next; node != &m_Root;)
        {
            AudioListNode* next = node->next;
            f(*static_cast<T*>(node->owner));
            node = next;
        }
    }

    int Count() const
    {
        int count = 0;
        for (const AudioListNode* node = m_Root.next; node != &m_Root; node = node->next)
        {
            ++count;
        }
        return count;
    }

private:
    AudioListNode m_Root;
};
