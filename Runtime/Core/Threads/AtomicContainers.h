#pragma once

#include <atomic>
#include <cstdint>

// Lock-free lists built on one 16-byte word {pointer, 64-bit tag} that is compared and replaced as
// a unit with cmpxchg16b. The tag grows on every successful change, so a pointer that was removed
// and put back between a thread's read and its compare-and-swap is not taken for unchanged.

#if defined(__SANITIZE_THREAD__)
#define VORLA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VORLA_THREAD_SANITIZER 1
#endif
#endif
#ifndef VORLA_THREAD_SANITIZER
#define VORLA_THREAD_SANITIZER 0
#endif

// One processor spin-wait hint, for busy waits.
inline void CpuPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield");
#endif
}

// Any record whose first word is the next-node pointer. Other threads may read the pointer of a
// node they have just lost a race for, so it is only accessed through relaxed atomics.
struct AtomicNode
{
    AtomicNode* _next;

    AtomicNode* Next() const { return __atomic_load_n(&_next, __ATOMIC_RELAXED); }

    void SetNext(AtomicNode* next) { __atomic_store_n(&_next, next, __ATOMIC_RELAXED); }
};

// A queue node: next plus three payload words (32 bytes).
struct AtomicQueueNode : AtomicNode
{
    void* data[3];

    void* Data(int i) const { return __atomic_load_n(&data[i], __ATOMIC_RELAXED); }

    void SetData(int i, void* value) { __atomic_store_n(&data[i], value, __ATOMIC_RELAXED); }
};

// Sets a node's next pointer and returns the previous one; only while the node is private.
inline AtomicNode* ExchangeNodeNext(AtomicNode* node, AtomicNode* next)
{
    AtomicNode* previous = node->Next();
    node->SetNext(next);
    return previous;
}

// The 16-byte word {pointer, tag}. Every change goes through a full-barrier compare-and-swap.
class alignas(16) AtomicTaggedWord
{
public:
    struct Value
    {
        void* pointer;
        uint64_t tag;
    };

    // One consistent 16-byte read (a compare-and-swap that writes back what it found).
    Value Load() const;

    // The halves on their own; each is consistent but the pair may not be. ThreadSanitizer pairs
    // atomic operations by address and size, so an 8-byte load of a half would never meet the
    // 16-byte swaps that publish it: under it the halves are read through the whole word.
#if VORLA_THREAD_SANITIZER
    void* LoadPointerRelaxed() const
    {
        return Load().pointer;
    }

    uint64_t LoadTagRelaxed() const
    {
        return Load().tag;
    }
#else
    void* LoadPointerRelaxed() const
    {
        return __atomic_load_n(&m_Pointer, __ATOMIC_ACQUIRE);
    }

    uint64_t LoadTagRelaxed() const
    {
        return __atomic_load_n(&m_Tag, __ATOMIC_ACQUIRE);
    }
#endif

    // On failure `expected` receives the current value.
    bool CompareAndSwap(Value& expected, Value desired);
    void Store(Value value);
    Value Exchange(Value value);

private:
    void* m_Pointer = nullptr;
    uint64_t m_Tag = 0;
};

// Last-in first-out list of nodes.
class AtomicStack
{
public:
    static AtomicStack* Create();
    static void Destroy(AtomicStack* stack);

    void Push(AtomicNode* node);
    // Pushes a chain linked from first to last in one step; first is popped first.
    void PushAll(AtomicNode* first, AtomicNode* last);
    AtomicNode* Pop();
    // Takes the whole chain, still linked; advances the tag even when empty.
    AtomicNode* PopAll();

    AtomicNode* PeekTop() const { return static_cast<AtomicNode*>(m_Word.LoadPointerRelaxed()); }

    uint64_t LoadTag() const { return m_Word.LoadTagRelaxed(); }

private:
    AtomicTaggedWord m_Word;
};

// First-in first-out list of nodes behind a dummy head. Dequeue hands back a different node from
// the one enqueued, carrying its payload; the enqueued node stays behind as the new dummy.
class AtomicQueue
{
public:
    static AtomicQueue* Create();
    // Frees the current dummy node and the record; element nodes stay the caller's.
    static void Destroy(AtomicQueue* queue);

    void Enqueue(AtomicQueueNode* node);
    // The chain is linked through the nodes' next pointers.
    void EnqueueAll(AtomicQueueNode* first, AtomicQueueNode* last);
    // A node carrying the oldest element's payload, or null when empty.
    AtomicQueueNode* Dequeue();
    // A hint without writing anything: false means the queue looked empty a moment ago. The head
    // node read here may already have been handed out; node memory outlives the queue's users.
    bool MayHaveItems() const;

private:
    AtomicTaggedWord m_Head;
    std::atomic<AtomicQueueNode*> m_Tail{nullptr};
};

// The head of a job group's private job list; its tag doubles as the group's version.
class AtomicTaggedHead
{
public:
    void Clear() { m_Word.Store({nullptr, 0}); }

    uint64_t LoadTag() const { return m_Word.LoadTagRelaxed(); }

    AtomicNode* LoadPointer() const { return static_cast<AtomicNode*>(m_Word.LoadPointerRelaxed()); }

    // Pointer and tag of one read.
    void Load(AtomicNode*& pointer, uint64_t& tag) const
    {
        const AtomicTaggedWord::Value value = m_Word.Load();
        pointer = static_cast<AtomicNode*>(value.pointer);
        tag = value.tag;
    }

    void Store(AtomicNode* pointer, uint64_t tag) { m_Word.Store({pointer, tag}); }

    void StoreEmpty(uint64_t tag) { m_Word.Store({nullptr, tag}); }

    // {expected, tag} -> {null, tag + 1}; the expected pointer on success, else null. Not retried.
    AtomicNode* ClaimIfUnchanged(AtomicNode* expected, uint64_t tag);

private:
    AtomicTaggedWord m_Word;
};
