/*
 * Serves requests by advancing an offset through the newest block, and adds a block when a request
 * does not fit. Room left in older blocks stays unused until a rewind or destruction, and both of
 * these invalidate the pointers handed out. No destructors are run for objects placed here.
 */
#include "Runtime/Terrain/Trees/ForwardLinearAllocator.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

ForwardLinearAllocator::ForwardLinearAllocator(size_t blockSize, MemLabelIdentifier label)
    : m_BlockSize(blockSize)
    , m_Label(label)
{
}

ForwardLinearAllocator::~ForwardLinearAllocator()
{
    for (const Block& block : m_Blocks)
    {
        VORLA_FREE(m_Label, block.memory);
    }
}

void ForwardLinearAllocator::AddBlock(size_t size)
{
    m_Blocks.push_back(Block{static_cast<char*>(VORLA_MALLOC(m_Label, size)), size, 0});
}

void* ForwardLinearAllocator::Allocate(size_t size, size_t alignment)
{
    assert(alignment != 0 && (alignment & (alignment - 1)) == 0);
    if (!m_Blocks.empty())
    {
        Block& block = m_Blocks.back();
        const uintptr_t base = reinterpret_cast<uintptr_t>(block.memory);
        // Rounds the address, not the offset: base 0x1000 with 10 bytes used and alignment 8
        // starts at offset 16.
        const uintptr_t start = (base + block.used + alignment - 1) & ~uintptr_t(alignment - 1);
        const size_t offset = size_t(start - base);
        // Checking the offset first keeps the unsigned subtraction from wrapping.
        if (offset <= block.size && size <= block.size - offset)
        {
            block.used = offset + size;
            return block.memory + offset;
        }
    }
    // Blocks come aligned to 16; a larger alignment needs room to move the start.
    const size_t slack = alignment > 16 ? alignment : 0;
    AddBlock(std::max(m_BlockSize, size + slack));
    return Allocate(size, alignment);
}

void ForwardLinearAllocator::Rewind()
{
    for (size_t i = 1; i < m_Blocks.size(); ++i)
    {
        VORLA_FREE(m_Label, m_Blocks[i].memory);
    }
    if (!m_Blocks.empty())
    {
        m_Blocks.resize(1);
        m_Blocks[0].used = 0;
    }
}
