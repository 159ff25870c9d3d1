#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <cstddef>
#include <vector>

// Hands out memory from a list of blocks, each of max(block size, request) bytes. Objects placed in
// it are never freed one by one: rewinding empties the first block and frees the others, and
// destruction frees everything. Main thread only.
class ForwardLinearAllocator
{
public:
    ForwardLinearAllocator(size_t blockSize, MemLabelIdentifier label);
    ~ForwardLinearAllocator();

    ForwardLinearAllocator(const ForwardLinearAllocator&) = delete;
    ForwardLinearAllocator& operator=(const ForwardLinearAllocator&) = delete;

    // `alignment` is a power of two; served from the newest block, or from a new one when it does
    // not fit there.
    void* Allocate(size_t size, size_t alignment);
    void Rewind();

    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    struct Block
    {
        char* memory;
        size_t size;
        size_t used;
    };

    void AddBlock(size_t size);

    std::vector<Block> m_Blocks;
    size_t m_BlockSize;
    MemLabelIdentifier m_Label;
};
