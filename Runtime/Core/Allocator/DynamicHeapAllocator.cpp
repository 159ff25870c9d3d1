/*
 * Serves smaller requests from TLSF pools and the rest from single system blocks. Allocate tries
 * existing pools of the small or large list, then a new pool, then a LargeBlock; TryDeallocate
 * finds the owner by searching the pools and then the large blocks. A pool's record lies at the
 * front of its own memory, and the pool is released when its last live block goes. The lock is
 * recursive, so Reallocate can call Allocate and TryDeallocate while holding it.
 */
#include "Runtime/Core/Allocator/DynamicHeapAllocator.h"

#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/VorlaDefaultAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace
{
using Lock = AllocatorLockScope<AllocatorRecursiveLock>;

size_t AlignUp(size_t x, size_t align)
{
    return (x + align - 1) & ~(align - 1);
}

void NullWalker(void*, size_t, int, void*) {}

// A new pool is written soon and all over (its blocks are handed out from its start, mostly small
// ones made at start-up): its pages are made resident in one call, which on a virtual machine costs a
// small part of faulting them in one by one. A hint only: without it the pages fault in as used.
void PrefaultPool(void* memory, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const uintptr_t page = 4096;
    // Rounds inwards, so only pages wholly inside the pool are touched: 0x3000 bytes at 0x1010
    // give 0x2000 to 0x4000. A range with no whole page is skipped.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(memory) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(memory) + bytes) & ~(page - 1);
    if (end > start)
    {
        madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
    }
#else
    (void)memory;
    (void)bytes;
#endif
}
} // namespace

template <class LLAlloc>
DynamicHeapAllocator<LLAlloc>::DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool useLocking,
                                                    const char* name)
    : BaseAllocator(name)
    , m_SplitSize(splitSize)
    , m_PoolSize(poolSize)
    , m_UseLocking(useLocking)
{
}

template <class LLAlloc>
DynamicHeapAllocator<LLAlloc>::~DynamicHeapAllocator()
{
    Lock lock(m_Lock);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        while (list->head != nullptr)
        {
            PoolRecord* pool = list->head;
            Unlink(*list, pool);
            LLAlloc::Free(pool->memory);
        }
    }
}

// Sizes above 32 are rounded to one of 32 steps per power of two. For 1030 bytes at alignment 16,
// the first rounding gives 1040; 1040 / 32 = 32 makes log2 5, so the step is 32 and the result
// 1056. The result is still a multiple of the alignment.
template <class LLAlloc>
size_t DynamicHeapAllocator<LLAlloc>::RoundedRequestSize(size_t size, size_t alignment)
{
    size_t rounded = AlignUp(size, alignment);
    if (rounded > 32)
    {
        // Land exactly on a TLSF size class so the class search needs no second, larger class.
        int log2 = 63 - __builtin_clzll(rounded / 32);
        rounded = AlignUp(rounded, size_t(1) << log2);
    }
    return rounded;
}

// The list is circular, so a pool whose next is itself is the only one. The pool must be in the
// given list, or the wrong head could be cleared.
template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Unlink(PoolList& list, PoolRecord* pool)
{
    if (pool->next == pool)
    {
        list.head = nullptr;
    }
    else
    {
        pool->prev->next = pool->next;
        pool->next->prev = pool->prev;
        if (list.head == pool)
        {
            list.head = pool->next;
        }
    }
    pool->next = pool->prev = pool;
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::PushFront(PoolList& list, PoolRecord* pool)
{
    if (list.head == nullptr)
    {
        pool->next = pool->prev = pool;
    }
    else
    {
        PoolRecord* head = list.head;
        pool->next = head;
        pool->prev = head->prev;
        head->prev->next = pool;
        head->prev = pool;
    }
    list.head = pool;
}

// Charges the block size TLSF reports rather than the request, and no reserved bytes, because the
// whole pool was counted when it was created. A null result changes no figures.
template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateFromPool(PoolRecord* pool, size_t roundedSize, size_t alignment)
{
    void* ptr = TlsfMemalign(pool->tlsf, alignment, roundedSize);
    if (ptr != nullptr)
    {
        ++pool->liveBlocks;
        RegisterAllocation(TlsfBlockSize(ptr), 0, 0);
    }
    return ptr;
}

// The size limits decide how far a request goes. With a 1 MiB pool size, 100 KiB tries every pool
// in its list and then a new one, 300 KiB tries only the head and then a new pool, and 600 KiB
// tries only the head and then takes its own system block.
template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Allocate(size_t size, size_t alignment)
{
    // Leaves room for the doubling and rounding below, which would otherwise wrap for huge sizes.
    if (size > SIZE_MAX / 4 - alignment)
    {
        return nullptr;
    }
    Lock lock(m_Lock, m_UseLocking);
    size_t rounded = RoundedRequestSize(size, alignment);
    PoolList& list = rounded < m_SplitSize ? m_SmallPools : m_LargePools;

    if (size < m_PoolSize && list.head != nullptr)
    {
        if (void* ptr = AllocateFromPool(list.head, rounded, alignment))
        {
            return ptr;
        }
    }
    if (size < m_PoolSize / 4 && list.head != nullptr)
    {
        // Walks backwards from the tail and ends at the head. The pool that serves the request
        // moves to the front, where the next Allocate looks first.
        PoolRecord* pool = list.head->prev;
        for (;;)
        {
            if (void* ptr = AllocateFromPool(pool, rounded, alignment))
            {
                Lock moveLock(m_Lock);
                Unlink(list, pool);
                PushFront(list, pool);
                return ptr;
            }
            if (pool == list.head)
            {
                break;
            }
            pool = pool->prev;
        }
    }
    if (2 * size < m_PoolSize)
    {
        size_t poolBytes = m_PoolSize;
        void* memory = LLAlloc::Malloc(poolBytes);
        // Halves the pool while the half still exceeds twice the request. For 100 KiB and a 1 MiB
        // pool size that tries 1024, 512 and 256 KiB, then gives up and leaves the request to a
        // system block.
        while (memory == nullptr && poolBytes / 2 > 2 * size)
        {
            poolBytes /= 2;
            memory = LLAlloc::Malloc(poolBytes);
        }
        if (memory != nullptr && poolBytes >= sizeof(PoolRecord) + kTlsfMinimumPoolSize)
        {
            PrefaultPool(memory, poolBytes);
            // The record sits at the front of the pool memory, the TLSF heap behind it.
            PoolRecord* pool = static_cast<PoolRecord*>(memory);
            pool->tlsf =
                TlsfCreateWithPool(static_cast<uint8_t*>(memory) + sizeof(PoolRecord), poolBytes - sizeof(PoolRecord));
            pool->memory = memory;
            pool->size = static_cast<uint32_t>(poolBytes);
            pool->liveBlocks = 0;
            pool->list = &list;
            m_ReservedBytes.fetch_add(poolBytes, std::memory_order_relaxed);
            {
                Lock listLock(m_Lock);
                PushFront(list, pool);
            }
            if (void* ptr = AllocateFromPool(pool, rounded, alignment))
            {
                return ptr;
            }
            // A new pool that cannot serve even this request is handed back at once, and the
            // request falls through to a system block.
            if (pool->liveBlocks == 0)
            {
                ReleasePool(pool);
            }
        }
        else if (memory != nullptr)
        {
            LLAlloc::Free(memory);
        }
    }

    size_t systemSize = sizeof(LargeBlock) + AlignedBlock::SystemSize(size, alignment);
    void* systemBlock = LLAlloc::Malloc(systemSize);
    if (systemBlock == nullptr)
    {
        LogToConsole("%s", "DynamicHeapAllocator out of memory - Could not get memory for large allocation");
        return nullptr;
    }
    LargeBlock* record = static_cast<LargeBlock*>(systemBlock);
    record->systemBlock = systemBlock;
    record->systemSize = systemSize;
    record->requestedSize = size;
    record->user = AlignedBlock::Place(static_cast<uint8_t*>(systemBlock) + sizeof(LargeBlock), size, alignment);
    Lock recordLock(m_Lock);
    record->next = m_LargeBlocks;
    m_LargeBlocks = record;
    // The requested size counts as both allocated and reserved, and the remainder of the system
    // block, record included, as bookkeeping.
    RegisterAllocation(size, systemSize - size, size);
    return record->user;
}

// Matches any address inside a pool's memory, not just block starts. The do-while visits the head
// before comparing with it, as a circular list has no null end.
template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolRecord* DynamicHeapAllocator<LLAlloc>::FindPool(const void* ptr) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    for (const PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        PoolRecord* pool = list->head;
        if (pool == nullptr)
        {
            continue;
        }
        do
        {
            uintptr_t start = reinterpret_cast<uintptr_t>(pool->memory);
            if (address >= start && address < start + pool->size)
            {
                return pool;
            }
            pool = pool->next;
        } while (pool != list->head);
    }
    return nullptr;
}

// Needs the exact user pointer. previous receives the predecessor, or null for the first block, so
// the caller can unlink from a singly linked list; it is left unset when nothing is found.
template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::LargeBlock*
DynamicHeapAllocator<LLAlloc>::FindLargeBlock(const void* user, LargeBlock** previous) const
{
    LargeBlock* prev = nullptr;
    for (LargeBlock* block = m_LargeBlocks; block != nullptr; prev = block, block = block->next)
    {
        if (block->user == user)
        {
            if (previous != nullptr)
            {
                *previous = prev;
            }
            return block;
        }
    }
    return nullptr;
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::ReleasePool(PoolRecord* pool)
{
    // Unlinking and reading the size come before Free, which takes the record away with the pool
    // memory.
    Unlink(*pool->list, pool);
    m_ReservedBytes.fetch_sub(pool->size, std::memory_order_relaxed);
    LLAlloc::Free(pool->memory);
}

// True means the pointer needs no further handling, which includes null; false means neither a
// pool nor a large block owns it, and nothing was changed.
template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
    {
        return true;
    }
    Lock lock(m_Lock, m_UseLocking);
    if (PoolRecord* pool = FindPool(ptr))
    {
        // The size must be read while the block is still allocated.
        RegisterDeallocation(TlsfBlockSize(ptr), 0, 0);
        --pool->liveBlocks;
        TlsfFree(pool->tlsf, ptr);
        if (pool->liveBlocks == 0)
        {
            Lock listLock(m_Lock);
            ReleasePool(pool);
        }
        return true;
    }
    Lock listLock(m_Lock);
    LargeBlock* previous = nullptr;
    LargeBlock* block = FindLargeBlock(ptr, &previous);
    if (block == nullptr)
    {
        return false;
    }
    if (previous != nullptr)
    {
        previous->next = block->next;
    }
    else
    {
        m_LargeBlocks = block->next;
    }
    // Mirrors the figures given to RegisterAllocation, read before Free because the record is part
    // of the block.
    RegisterDeallocation(block->requestedSize, block->systemSize - block->requestedSize, block->requestedSize);
    LLAlloc::Free(block->systemBlock);
    return true;
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
}

// Tries to resize within the owning pool, then falls back to allocate, copy and free; a large
// block takes the second way even when shrinking. If the new block cannot be had, the old one
// stays allocated and null is returned.
template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
    {
        return Allocate(size, alignment);
    }
    if (size == 0)
    {
        TryDeallocate(ptr);
        return nullptr;
    }
    Lock lock(m_Lock, m_UseLocking);
    size_t oldSize;
    if (PoolRecord* pool = FindPool(ptr))
    {
        size_t before = TlsfBlockSize(ptr);
        void* result = TlsfReallocAligned(pool->tlsf, ptr, AlignUp(size, alignment), alignment);
        if (result != nullptr)
        {
            // The number of blocks stays the same, so only the size difference is booked.
            AddAllocated(static_cast<ptrdiff_t>(TlsfBlockSize(result)) - static_cast<ptrdiff_t>(before));
            return result;
        }
        oldSize = before;
    }
    else
    {
        Lock listLock(m_Lock);
        LargeBlock* block = FindLargeBlock(ptr, nullptr);
        if (block == nullptr)
        {
            return nullptr; // not ours: never copy from an unknown size
        }
        oldSize = block->requestedSize;
    }
    void* fresh = Allocate(size, alignment);
    if (fresh == nullptr)
    {
        return nullptr;
    }
    memcpy(fresh, ptr, oldSize < size ? oldSize : size);
    TryDeallocate(ptr);
    return fresh;
}

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::Contains(const void* ptr) const
{
    Lock lock(m_Lock);
    return ptr != nullptr && (FindPool(ptr) != nullptr || FindLargeBlock(ptr, nullptr) != nullptr);
}

// For a pool block this is the TLSF block size, which can exceed the request after rounding; an
// unknown pointer gives 0.
template <class LLAlloc>
size_t DynamicHeapAllocator<LLAlloc>::GetPtrSize(const void* ptr) const
{
    Lock lock(m_Lock);
    if (FindPool(ptr) != nullptr)
    {
        return TlsfBlockSize(ptr);
    }
    LargeBlock* block = FindLargeBlock(ptr, nullptr);
    return block != nullptr ? AlignedBlock::UserSize(ptr) : 0;
}

// Checks the pools only; with no pools it returns true.
template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::CheckIntegrity()
{
    Lock lock(m_Lock);
    int errors = 0;
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        PoolRecord* pool = list->head;
        if (pool == nullptr)
        {
            continue;
        }
        do
        {
            errors += TlsfCheckPool(pool->tlsf);
            TlsfWalkPool(pool->tlsf, NullWalker, nullptr);
            pool = pool->next;
        } while (pool != list->head);
    }
    return errors == 0;
}

template <class LLAlloc>
size_t DynamicHeapAllocator<LLAlloc>::GetPoolCount(bool smallList) const
{
    Lock lock(m_Lock);
    const PoolList& list = smallList ? m_SmallPools : m_LargePools;
    size_t count = 0;
    if (PoolRecord* pool = list.head)
    {
        do
        {
            ++count;
            pool = pool->next;
        } while (pool != list.head);
    }
    return count;
}

template <class LLAlloc>
size_t DynamicHeapAllocator<LLAlloc>::GetLargeBlockCount() const
{
    Lock lock(m_Lock);
    size_t count = 0;
    for (LargeBlock* block = m_LargeBlocks; block != nullptr; block = block->next)
    {
        ++count;
    }
    return count;
}

// The member definitions are in this source file, so a backing allocator used elsewhere needs its
// instantiation here.
template class DynamicHeapAllocator<LowLevelAllocator>;
