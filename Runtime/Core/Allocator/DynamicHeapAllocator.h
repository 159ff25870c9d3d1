#pragma once

#include "Runtime/Core/Allocator/AllocatorLock.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/Tlsf.h"

// Small and medium blocks come from large system pools, each managed by a TLSF heap; requests of
// half a pool or more go straight to the system heap as large blocks.
template <class LLAlloc>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    // Runs the TLSF consistency check and a full walk over every pool; false when any pool is
    // inconsistent.
    bool CheckIntegrity() override;

    size_t GetPoolCount(bool smallList) const;
    size_t GetLargeBlockCount() const;

private:
    struct PoolList;

    struct PoolRecord
    {
        PoolRecord* prev;
        PoolRecord* next;
        TlsfPool tlsf;
        void* memory;
        uint32_t size;
        uint32_t liveBlocks;
        PoolList* list;
    };

    // Circular doubly linked list, most recently used first.
    struct PoolList
    {
        PoolRecord* head = nullptr;
    };

    struct LargeBlock
    {
        LargeBlock* next;
        void* systemBlock;
        void* user;
        size_t systemSize;
        size_t requestedSize;
    };

    static size_t RoundedRequestSize(size_t size, size_t alignment);
    void* AllocateFromPool(PoolRecord* pool, size_t roundedSize, size_t alignment);
    PoolRecord* FindPool(const void* ptr) const;
    LargeBlock* FindLargeBlock(const void* user, LargeBlock** previous) const;
    static void Unlink(PoolList& list, PoolRecord* pool);
    static void PushFront(PoolList& list, PoolRecord* pool);
    void ReleasePool(PoolRecord* pool);

    PoolList m_SmallPools;
    PoolList m_LargePools;
    size_t m_SplitSize;
    size_t m_PoolSize;
    bool m_UseLocking;
    mutable AllocatorRecursiveLock m_Lock;
    LargeBlock* m_LargeBlocks = nullptr;
};
