/*
 * Implements the lock-free stack, queue and claimable list head on top of one 16-byte
 * compare-and-swap. Each operation reads the pointer and tag, works out a replacement and swaps
 * both at once; a failed swap refreshes the local copy, and the loops retry from it. The initial
 * read may mix two states of the word, which is harmless because the swap then fails. Nodes belong
 * to the callers, except for the dummy that the queue allocates for itself.
 */
#include "Runtime/Core/Threads/AtomicContainers.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <new>

namespace
{
// may_alias: the word is stored as two 8-byte fields and swapped as one 16-byte value.
typedef unsigned __int128 __attribute__((may_alias)) Word128;

// The pointer takes the low 64 bits and the tag the high 64, matching the field order in memory on
// a little-endian processor. Pointer 0x1000 with tag 3 becomes (3 << 64) | 0x1000.
Word128 Pack(AtomicTaggedWord::Value value)
{
    return static_cast<Word128>(reinterpret_cast<uintptr_t>(value.pointer)) | (static_cast<Word128>(value.tag) << 64);
}

AtomicTaggedWord::Value Unpack(Word128 word)
{
    return {reinterpret_cast<void*>(static_cast<uintptr_t>(word)), static_cast<uint64_t>(word >> 64)};
}
} // namespace

// cmpxchg16b faults on an operand that is not 16-byte aligned, which is also why the records
// holding such a word are allocated with alignment 16.
static_assert(sizeof(AtomicTaggedWord) == 16 && alignof(AtomicTaggedWord) == 16);
static_assert(sizeof(AtomicQueueNode) == 32);

AtomicTaggedWord::Value AtomicTaggedWord::Load() const
{
    // cmpxchg16b needs writable memory; comparing with 0 and writing 0 leaves the word unchanged.
    Word128* word = reinterpret_cast<Word128*>(const_cast<AtomicTaggedWord*>(this));
    return Unpack(__sync_val_compare_and_swap(word, static_cast<Word128>(0), static_cast<Word128>(0)));
}

bool AtomicTaggedWord::CompareAndSwap(Value& expected, Value desired)
{
    Word128* word = reinterpret_cast<Word128*>(this);
    const Word128 wanted = Pack(expected);
    const Word128 found = __sync_val_compare_and_swap(word, wanted, Pack(desired));
    // The builtin returns what was in memory before the swap, so equality with the wanted value
    // means the new one was written.
    if (found == wanted)
    {
        return true;
    }
    expected = Unpack(found);
    return false;
}

void AtomicTaggedWord::Store(Value value)
{
    Exchange(value);
}

// Stores the given tag as it is, without advancing it; a caller that needs protection against a
// reused pointer must choose the tag itself.
AtomicTaggedWord::Value AtomicTaggedWord::Exchange(Value value)
{
    Value current = {LoadPointerRelaxed(), LoadTagRelaxed()};
    while (!CompareAndSwap(current, value))
    {
    }
    return current;
}

AtomicStack* AtomicStack::Create()
{
    void* memory = MemAllocLabelled(sizeof(AtomicStack), kMemThread, 16, "", __LINE__);
    return new (memory) AtomicStack();
}

void AtomicStack::Destroy(AtomicStack* stack)
{
    if (stack != nullptr)
    {
        stack->~AtomicStack();
        MemFreeLabelled(stack, kMemThread);
    }
}

void AtomicStack::Push(AtomicNode* node)
{
    PushAll(node, node);
}

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last)
{
    AtomicTaggedWord::Value current = {m_Word.LoadPointerRelaxed(), m_Word.LoadTagRelaxed()};
    do
    {
        // The link must be in place before the swap publishes the chain, and is rewritten on each
        // retry because the top may have changed.
        last->SetNext(static_cast<AtomicNode*>(current.pointer));
    } while (!m_Word.CompareAndSwap(current, {first, current.tag + 1}));
}

AtomicNode* AtomicStack::Pop()
{
    // Tag first: a pointer read after it that no longer matches makes the swap below fail.
    AtomicTaggedWord::Value current;
    current.tag = m_Word.LoadTagRelaxed();
    current.pointer = m_Word.LoadPointerRelaxed();
    for (;;)
    {
        AtomicNode* top = static_cast<AtomicNode*>(current.pointer);
        if (top == nullptr)
        {
            return nullptr;
        }
        // The top may already be popped and reused by another thread; its memory stays valid
        // (nodes are recycled, never freed while in use) and the tag makes the swap fail.
        if (m_Word.CompareAndSwap(current, {top->Next(), current.tag + 1}))
        {
            return top;
        }
    }
}

// The single swap detaches every node at once, and the new tag defeats a Pop that read the old
// top.
AtomicNode* AtomicStack::PopAll()
{
    AtomicTaggedWord::Value current = {m_Word.LoadPointerRelaxed(), m_Word.LoadTagRelaxed()};
    while (!m_Word.CompareAndSwap(current, {nullptr, current.tag + 1}))
    {
    }
    return static_cast<AtomicNode*>(current.pointer);
}

AtomicQueue* AtomicQueue::Create()
{
    void* memory = MemAllocLabelled(sizeof(AtomicQueue), kMemThread, 16, "", __LINE__);
    AtomicQueue* queue = new (memory) AtomicQueue();
    // The dummy keeps head and tail non-null, so Enqueue has a node to link behind even when the
    // queue is empty.
    AtomicQueueNode* dummy =
        static_cast<AtomicQueueNode*>(MemAllocLabelled(sizeof(AtomicQueueNode), kMemThread, 16, "", __LINE__));
    dummy->SetNext(nullptr);
    for (int i = 0; i < 3; ++i)
    {
        dummy->SetData(i, nullptr);
    }
    queue->m_Head.Store({dummy, 0});
    queue->m_Tail.store(dummy, std::memory_order_release);
    return queue;
}

void AtomicQueue::Destroy(AtomicQueue* queue)
{
    if (queue == nullptr)
    {
        return;
    }
    // In a drained queue head and tail are the same node, so freeing the tail frees the dummy.
    MemFreeLabelled(queue->m_Tail.load(std::memory_order_acquire), kMemThread);
    queue->~AtomicQueue();
    MemFreeLabelled(queue, kMemThread);
}

void AtomicQueue::Enqueue(AtomicQueueNode* node)
{
    EnqueueAll(node, node);
}

void AtomicQueue::EnqueueAll(AtomicQueueNode* first, AtomicQueueNode* last)
{
    last->SetNext(nullptr);
    // The exchange fixes the order among producers. Until the store below links the chain,
    // consumers stop at the previous node and may report empty although the tail has already
    // moved. The release store pairs with the acquire load in Dequeue, making the payload visible
    // along with the link.
    AtomicQueueNode* previous = m_Tail.exchange(last, std::memory_order_acq_rel);
    __atomic_store_n(&previous->_next, first, __ATOMIC_RELEASE);
}

AtomicQueueNode* AtomicQueue::Dequeue()
{
    AtomicTaggedWord::Value current;
    current.tag = m_Head.LoadTagRelaxed();
    current.pointer = m_Head.LoadPointerRelaxed();
    void* payload[3];
    for (;;)
    {
        AtomicQueueNode* head = static_cast<AtomicQueueNode*>(current.pointer);
        AtomicQueueNode* next = static_cast<AtomicQueueNode*>(__atomic_load_n(&head->_next, __ATOMIC_ACQUIRE));
        if (next == nullptr)
        {
            // A torn first read may look empty; only a consistent read may say so.
            const AtomicTaggedWord::Value checked = m_Head.Load();
            if (checked.pointer == current.pointer && checked.tag == current.tag)
            {
                return nullptr;
            }
            current = checked;
            continue;
        }
        // Copied before the swap: once next is the dummy, another consumer may dequeue past it and
        // overwrite its payload.
        for (int i = 0; i < 3; ++i)
        {
            payload[i] = next->Data(i);
        }
        if (m_Head.CompareAndSwap(current, {next, current.tag + 1}))
        {
            // The old dummy now belongs to this thread alone. With dummy D followed by A and B,
            // the caller gets D carrying A's payload, and A becomes the dummy.
            for (int i = 0; i < 3; ++i)
            {
                head->SetData(i, payload[i]);
            }
            return head;
        }
    }
}

bool AtomicQueue::MayHaveItems() const
{
    const AtomicQueueNode* head = static_cast<const AtomicQueueNode*>(m_Head.LoadPointerRelaxed());
    return head->Next() != nullptr;
}

AtomicNode* AtomicTaggedHead::ClaimIfUnchanged(AtomicNode* expected, uint64_t tag)
{
    // A failed swap refreshes only this local copy, so the caller must reload the head to see what
    // changed.
    AtomicTaggedWord::Value current = {expected, tag};
    return m_Word.CompareAndSwap(current, {nullptr, tag + 1}) ? expected : nullptr;
}
