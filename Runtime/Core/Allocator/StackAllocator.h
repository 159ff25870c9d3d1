#pragma once

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryPoisoning.h"

#include <cstring>

// A bump allocator over one system block, used by one thread. Blocks freed out of order keep their
// memory until the blocks above them are freed. A request that does not fit goes to the overflow
// allocator (label "TempJobAlloc" through the memory manager unless one is given), and the next
// maintenance with an empty stack grows the block to cover the peak overflow.
class StackAllocator : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, const char* name, BaseAllocator* overflow = nullptr);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    // False only for a pointer that is neither in the block nor an overflow block of this stack.
    // A free that the block's mark refuses (a double free, or no block start) is reported.
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    void PerformMaintenance(bool final) override;

    // Every block on the stack carries one 16-byte header.
    size_t GetBookkeepingMemorySize() const override { return kHeaderSize * (Live() & kCountMask); }

    size_t GetAllocatedMemorySize() const override { return Live() >> kBytesShift; }

    size_t GetPeakAllocatedMemorySize() const override
    {
        return m_PeakLive.load(std::memory_order_relaxed) >> kBytesShift;
    }

    int32_t GetNumberOfAllocations() const override { return static_cast<int32_t>(Live() & kCountMask); }

    // Replaces the block by one of the given size; only while the stack holds no block.
    bool Resize(size_t blockSize);

    size_t GetBlockSize() const { return m_BlockSize; }

    int64_t GetOverflowBytes() const { return m_OverflowBytes; }

    int64_t GetPeakOverflowBytes() const { return m_PeakOverflowBytes; }

    bool InBlock(const void* ptr) const;

    static size_t GrownBlockSize(size_t required);

    // The common cases, inline for the temporary label: a 16-byte-aligned bump that fits the block,
    // and the free of the top block when the block below it is live. Null or false means the full
    // operation must run (which also reports refused frees); nothing has changed then. Builds that
    // poison free stack space always take the full operation.
    void* AllocateFast(size_t size);
    bool TryDeallocateFast(void* ptr);

private:
    struct Header
    {
        uint8_t* previousTop;
        uint32_t sizeAndFreed;
        uint32_t mark;
    };

    static constexpr uint32_t kBlockMark = 0x5AC4B10Cu;
    static constexpr size_t kHeaderSize = 16;
    // The live statistics are one word, (bytes << 24) | count, so that a block costs one update;
    // a block takes at least 32 bytes of the block, so the count fits while no more than 256 MiB
    // of the block are used.
    static constexpr int kBytesShift = 24;
    static constexpr uint64_t kCountMask = (uint64_t(1) << kBytesShift) - 1;
    static constexpr size_t kMaxUsedBlock = size_t(1) << 28;

    uint64_t Live() const { return m_Live.load(std::memory_order_relaxed); }

    // Single writer: plain loads and stores. The packed peak is the highest packed value, whose
    // upper bits are the highest byte count.
    void CountBlock(size_t size)
    {
        uint64_t now = Live() + ((static_cast<uint64_t>(size) << kBytesShift) | 1);
        m_Live.store(now, std::memory_order_relaxed);
        if (now > m_PeakLive.load(std::memory_order_relaxed))
        {
            m_PeakLive.store(now, std::memory_order_relaxed);
        }
    }

    void UncountBlock(size_t size)
    {
        m_Live.store(Live() - ((static_cast<uint64_t>(size) << kBytesShift) | 1), std::memory_order_relaxed);
    }

    void RecountBlock(size_t oldSize, size_t size)
    {
        UncountBlock(oldSize);
        CountBlock(size);
    }

    void SetBlock(uint8_t* block, size_t size);

    BaseAllocator* Overflow() const;
    Header ReadHeader(const void* user) const;
    void WriteHeader(void* user, const Header& header);
    // Checks the block mark; reports and answers false for a pointer that is no live block.
    bool CheckLiveBlock(const void* ptr, const Header& header, const char* operation) const;
    void Release(uint8_t* user, size_t size);
    void UpdateEnd();

    uint8_t* m_Block = nullptr;
    size_t m_BlockSize = 0;
    uint8_t* m_Limit = nullptr; // the end of the part of the block that blocks are placed in
    uint8_t* m_Top = nullptr;
    uint8_t* m_End = nullptr; // just past the top block's data; the block start when empty
    std::atomic<uint64_t> m_Live{0};
    std::atomic<uint64_t> m_PeakLive{0};
    int64_t m_OverflowBytes = 0;
    int64_t m_PeakOverflowBytes = 0;
    BaseAllocator* m_Overflow;
};

inline void* StackAllocator::AllocateFast(size_t size)
{
    if constexpr (kMemoryPoisoning)
    {
        return nullptr;
    }
    // Addresses and sizes below 2^31 leave the sums far from overflowing.
    uintptr_t user = ((reinterpret_cast<uintptr_t>(m_End) + 15) & ~uintptr_t(15)) + kHeaderSize;
    if (size >= (size_t(1) << 31) || user + ((size + 15) & ~size_t(15)) > reinterpret_cast<uintptr_t>(m_Limit))
    {
        return nullptr;
    }
    uint8_t* result = reinterpret_cast<uint8_t*>(user);
    Header header{m_Top, static_cast<uint32_t>(size << 1), kBlockMark};
    memcpy(result - kHeaderSize, &header, sizeof(header));
    m_Top = result;
    m_End = result + size;
    CountBlock(size);
    return result;
}

inline bool StackAllocator::TryDeallocateFast(void* ptr)
{
    if constexpr (kMemoryPoisoning)
    {
        return false;
    }
    if (ptr == nullptr || ptr != m_Top)
    {
        return false;
    }
    Header header;
    memcpy(&header, m_Top - kHeaderSize, sizeof(header));
    if (header.mark != kBlockMark || (header.sizeAndFreed & 1) != 0)
    {
        return false;
    }
    uint8_t* end = m_Block;
    if (header.previousTop != nullptr)
    {
        uint32_t below;
        memcpy(&below, header.previousTop - kHeaderSize + sizeof(uint8_t*), sizeof(below));
        if ((below & 1) != 0)
        {
            return false; // the freed blocks below are popped by the full operation
        }
        end = header.previousTop + (below >> 1);
    }
    m_Top = header.previousTop;
    m_End = end;
    UncountBlock(header.sizeAndFreed >> 1);
    return true;
}
