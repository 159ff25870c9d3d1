#pragma once

#include "Runtime/Core/Allocator/BaseAllocator.h"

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

    // Replaces the block by one of the given size; only while the stack holds no block.
    bool Resize(size_t blockSize);

    size_t GetBlockSize() const { return m_BlockSize; }

    int64_t GetOverflowBytes() const { return m_OverflowBytes; }

    int64_t GetPeakOverflowBytes() const { return m_PeakOverflowBytes; }

    bool InBlock(const void* ptr) const;

    static size_t GrownBlockSize(size_t required);

private:
    struct Header
    {
        uint8_t* previousTop;
        uint32_t sizeAndFreed;
        uint32_t mark;
    };

    BaseAllocator* Overflow() const;
    Header ReadHeader(const void* user) const;
    void WriteHeader(void* user, const Header& header);
    // Checks the block mark; reports and answers false for a pointer that is no live block.
    bool CheckLiveBlock(const void* ptr, const Header& header, const char* operation) const;
    void Release(uint8_t* user, size_t size);

    uint8_t* m_Block = nullptr;
    size_t m_BlockSize = 0;
    uint8_t* m_Top = nullptr;
    int64_t m_OverflowBytes = 0;
    int64_t m_PeakOverflowBytes = 0;
    BaseAllocator* m_Overflow;
};
