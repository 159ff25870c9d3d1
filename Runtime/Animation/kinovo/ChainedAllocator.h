#pragma once

#include "Runtime/Animation/kinovo/Allocator.h"

#include <cstddef>
#include <cstdint>

namespace kinovo::memory
{
// A chain of blocks with a bump position: records are never freed one by one, the whole chain
// goes at once in Reset (which the destructor runs). A constant blob lives in one of these, so it
// is one compact run of memory when the reader reserved its stored size first.
//
// Each block starts with a header of three 64-bit words (next block, data start, data capacity);
// its data begin at the first 16-byte boundary after it. Blocks come from label "Animation" at
// alignment 16, or from `blockSource` when one is given.
class ChainedAllocator final : public Allocator
{
public:
    explicit ChainedAllocator(size_t blockSize, Allocator* blockSource = nullptr);
    ~ChainedAllocator();
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // Null only when a block cannot be had. A request that does not fit behind the bump position
    // appends a block of the larger of the block size and size + alignment - 1.
    void* Allocate(size_t size, size_t alignment) override;

    // Memory comes back only through Reset.
    void Deallocate(void*) override {}

    // Nothing for 0. On an empty chain one block of exactly `bytes`; otherwise a further block of
    // at least the block size. The bump position moves to the new block's data.
    void Reserve(size_t bytes);
    void Reset();

    size_t GetBlockSize() const { return m_BlockSize; }

    size_t GetBlockCount() const;
    // Data capacity of block `index` in chain order; 0 past the last.
    size_t GetBlockCapacity(size_t index) const;
    // Whether [address, address + size) lies inside the data of one block.
    bool Contains(const void* address, size_t size) const;

private:
    struct Block
    {
        Block* next;
        uint8_t* data;
        uint64_t capacity;
    };

    static_assert(sizeof(Block) == 24);

    // A block with `capacity` data bytes appended to the chain; null when it cannot be had.
    Block* AppendBlock(size_t capacity);

    Block* m_First = nullptr;
    Block* m_Last = nullptr;
    uint8_t* m_Position = nullptr;
    size_t m_BlockSize;
    Allocator* m_BlockSource;
};
} // namespace kinovo::memory
