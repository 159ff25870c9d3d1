/*
 * Hands out memory by moving one pointer through the newest block of a linked list, and starts
 * another block when the worst case of a request no longer fits. Blocks are added at the end only,
 * and space left in an earlier block is not used again. Adding and resetting must agree on where
 * memory comes from: the block source if there is one, the animation label otherwise. The queries
 * walk the list from its first block.
 */
#include "Runtime/Animation/kinovo/ChainedAllocator.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <new>

namespace kinovo::memory
{
namespace
{
// The header, and the gap up to the data's 16-byte boundary.
constexpr size_t kBlockOverhead = 39;

uintptr_t AlignUp(uintptr_t value, size_t alignment)
{
    // The mask works only for a power of two: 35 at alignment 16 becomes 50, and clearing the low
    // four bits gives 48.
    return (value + alignment - 1) & ~uintptr_t(alignment - 1);
}
} // namespace

ChainedAllocator::ChainedAllocator(size_t blockSize, Allocator* blockSource)
    : m_BlockSize(blockSize)
    , m_BlockSource(blockSource)
{
}

ChainedAllocator::~ChainedAllocator()
{
    Reset();
}

ChainedAllocator::Block* ChainedAllocator::AppendBlock(size_t capacity)
{
    if (capacity > SIZE_MAX - kBlockOverhead)
    {
        return nullptr;
    }
    const size_t bytes = capacity + kBlockOverhead;
    void* memory = m_BlockSource != nullptr ? m_BlockSource->Allocate(bytes, 16)
                                            : MemAllocLabelledWithOptions(bytes, 16, kMemAnimation, 0, "", __LINE__);
    if (memory == nullptr)
    {
        return nullptr;
    }
    Block* block = new (memory) Block{nullptr, nullptr, capacity};
    // Memory aligned to 16 puts the data 32 bytes in; the overhead of 24 + 15 leaves room for the
    // full capacity at any start address.
    block->data = reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(memory) + sizeof(Block), 16));
    if (m_Last != nullptr)
    {
        m_Last->next = block;
    }
    else
    {
        m_First = block;
    }
    m_Last = block;
    m_Position = block->data;
    return block;
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    alignment = alignment == 0 ? 1 : alignment;
    if (m_Last == nullptr && AppendBlock(m_BlockSize) == nullptr)
    {
        return nullptr;
    }
    if (size > SIZE_MAX - alignment)
    {
        return nullptr;
    }
    const size_t needed = size + alignment - 1;
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Last->data) + m_Last->capacity;
    const uintptr_t position = reinterpret_cast<uintptr_t>(m_Position);
    // Padding is charged at its worst, so 10 bytes at alignment 8 need 17 free and the aligned
    // record cannot run past the end. A failed append changes neither the list nor the position.
    if (needed > end - position && AppendBlock(needed > m_BlockSize ? needed : m_BlockSize) == nullptr)
    {
        return nullptr;
    }
    uint8_t* result = reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(m_Position), alignment));
    m_Position = result + size;
    return result;
}

void ChainedAllocator::Reserve(size_t bytes)
{
    if (bytes == 0)
    {
        return;
    }
    AppendBlock(m_Last == nullptr || bytes > m_BlockSize ? bytes : m_BlockSize);
}

void ChainedAllocator::Reset()
{
    for (Block* block = m_First; block != nullptr;)
    {
        // The link lives in the memory about to be freed, so it is read first.
        Block* next = block->next;
        if (m_BlockSource != nullptr)
        {
            m_BlockSource->Deallocate(block);
        }
        else
        {
            MemFreeLabelled(block, kMemAnimation);
        }
        block = next;
    }
    m_First = nullptr;
    m_Last = nullptr;
    m_Position = nullptr;
}

size_t ChainedAllocator::GetBlockCount() const
{
    size_t count = 0;
    for (const Block* block = m_First; block != nullptr; block = block->next)
    {
        ++count;
    }
    return count;
}

size_t ChainedAllocator::GetBlockCapacity(size_t index) const
{
    const Block* block = m_First;
    for (; block != nullptr && index != 0; --index)
    {
        block = block->next;
    }
    return block != nullptr ? size_t(block->capacity) : 0;
}

bool ChainedAllocator::Contains(const void* address, size_t size) const
{
    const uintptr_t begin = reinterpret_cast<uintptr_t>(address);
    for (const Block* block = m_First; block != nullptr; block = block->next)
    {
        const uintptr_t data = reinterpret_cast<uintptr_t>(block->data);
        // Subtracting instead of adding keeps the test from overflowing; an empty range right at
        // the end counts as inside.
        if (begin >= data && begin - data <= block->capacity && size <= block->capacity - (begin - data))
        {
            return true;
        }
    }
    return false;
}
} // namespace kinovo::memory
