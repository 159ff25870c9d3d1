#pragma once

#include "Runtime/Core/Allocator/AllocationIndex.h"
#include "Runtime/Core/Allocator/AllocatorLock.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"

// Fixed-size blocks shared by all threads, bumped without a lock; a block is recycled once every
// allocation in it has been freed. Requests that do not fit a block, or that come while every block
// holds live allocations, go to the overflow label ("TempOverflow") through the memory manager, or
// to the overflow allocator given at construction.
class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    ThreadsafeLinearAllocator(size_t blockSize, int maxBlocks, const char* name, BaseAllocator* overflow = nullptr);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    // Frees only blocks this allocator handed out; a freed or foreign pointer is refused.
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;

    int GetCurrentBlockIndex() const { return m_CurrentBlock.load(); }

    int GetBlockCount() const { return m_NumBlocks.load(); }

    int GetOverflowCount() const { return m_OverflowCount.load(); }

    static constexpr uint32_t kLiveMark = 0xCACEF00Du;
    static constexpr uint32_t kFreedMark = 0xCDCDCDCDu;

private:
    // Live count and used bytes share one word so that a single atomic add claims both, and a
    // block can only be recycled by a compare-and-swap that sees no live allocation.
    struct Block
    {
        uint8_t* memory;
        std::atomic<uint64_t> state; // live count << kLiveShift | used bytes
    };

    struct Header
    {
        uint64_t size;
        uint32_t word;
        uint32_t mark;
    };

    static constexpr int kLiveShift = 40;
    static constexpr uint64_t kUsedMask = (uint64_t(1) << kLiveShift) - 1;

    BaseAllocator* Overflow() const;
    int BlockIndexOf(const void* ptr) const;
    bool MakeNewCurrentBlock(int skip); // under m_Lock
    bool TryRecycle(int index);         // under m_Lock
    void* AllocateOverflow(size_t need);
    bool FreeChecked(void* ptr, bool report);

    Block* m_Blocks = nullptr;
    std::atomic<int> m_CurrentBlock{-1};
    std::atomic<int> m_NumBlocks{0};
    std::atomic<int> m_OverflowCount{0};
    uint32_t m_BlockSize;
    int m_MaxBlocks;
    mutable AllocatorSpinLock m_Lock;
    // Overflow blocks live on another heap, so ownership is answered by their own record.
    mutable AllocatorSpinLock m_OverflowLock;
    AllocationIndex m_OverflowIndex;
    BaseAllocator* m_Overflow;
};
