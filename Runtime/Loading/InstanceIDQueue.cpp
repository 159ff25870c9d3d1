/*
 * Passes instance ids from one writing thread to one reading thread through linked byte blocks,
 * without a lock. Push copies an id in and then publishes the write position; Pop reads up to that
 * position and moves past blocks that are drained. The writer uses the write block and the reader
 * the read block, which may be the same one, so the link to the next block is what hands a full
 * block over to the reader for freeing.
 */
#include "Runtime/Loading/InstanceIDQueue.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

InstanceIDQueue::InstanceIDQueue(MemLabelIdentifier label)
    : m_Label(label)
{
    m_ReadBlock = m_WriteBlock = NewBlock(m_FirstBlockSize);
    m_Capacity.store(m_FirstBlockSize, std::memory_order_release);
}

InstanceIDQueue::~InstanceIDQueue()
{
    FreeAllBlocks();
}

InstanceIDQueue::Block* InstanceIDQueue::NewBlock(uint32_t size)
{
    void* header = MemAllocLabelled(sizeof(Block), m_Label, alignof(Block), __FILE__, __LINE__);
    Block* block = new (header) Block;
    block->data = static_cast<uint8_t*>(MemAllocLabelled(size, m_Label, 16, __FILE__, __LINE__));
    block->owned = true;
    block->label = m_Label;
    block->size = size;
    return block;
}

void InstanceIDQueue::FreeBlock(Block* block)
{
    if (block->owned)
    {
        MemFreeLabelled(block->data, block->label);
    }
    // The label is stored inside the block, so it is copied out before the destructor runs and the
    // memory goes back.
    MemLabelIdentifier label = block->label;
    block->~Block();
    MemFreeLabelled(block, label);
}

void InstanceIDQueue::FreeAllBlocks()
{
    Block* block = m_ReadBlock;
    while (block != nullptr)
    {
        Block* next = block->next.load(std::memory_order_acquire);
        FreeBlock(block);
        block = next;
    }
    m_ReadBlock = m_WriteBlock = nullptr;
    m_Capacity.store(0, std::memory_order_release);
    m_Used.store(0, std::memory_order_release);
}

bool InstanceIDQueue::Push(InstanceID id)
{
    if (m_WriteBlock == nullptr)
    {
        m_ReadBlock = m_WriteBlock = NewBlock(m_FirstBlockSize);
        m_Capacity.store(m_FirstBlockSize, std::memory_order_release);
    }
    Block& block = *m_WriteBlock;
    const uint32_t write = block.writePosition.load(std::memory_order_relaxed);
    const uint32_t used = m_Used.load(std::memory_order_acquire);
    // The smallest of the space under the limit, one id and the rest of the block. A full block
    // gives 0 here, so the push is refused.
    const uint32_t room = std::min({m_Limit - used, uint32_t(sizeof(InstanceID)), block.size - write});
    if (room != sizeof(InstanceID))
    {
        return false;
    }
    std::memcpy(block.data + write, &id, sizeof(id));
    // Released after the copy, so a reader that sees the new position also sees the id's bytes.
    block.writePosition.fetch_add(sizeof(id), std::memory_order_acq_rel);
    const uint32_t nowUsed = m_Used.fetch_add(sizeof(id), std::memory_order_acq_rel) + sizeof(id);

    // The successor is made as soon as the block fills, not on the next push. With a capacity of
    // 4096 the new block gets 4096 bytes and the capacity becomes 8192; if nothing is freed, the
    // next gets 8192.
    if (write + sizeof(id) == block.size && nowUsed < m_Limit)
    {
        const uint32_t size = std::bit_ceil(m_Capacity.load(std::memory_order_acquire));
        Block* next = NewBlock(size);
        m_Capacity.fetch_add(size, std::memory_order_acq_rel);
        // From here on the consumer may free the full block; it is not touched again.
        block.next.store(next, std::memory_order_release);
        m_WriteBlock = next;
    }
    return true;
}

bool InstanceIDQueue::AdvanceReadBlock()
{
    Block* block = m_ReadBlock;
    // Read before the write position: a successor is linked after the block's last write, so once
    // it is seen, the position compared below is final and no id can be left behind.
    Block* next = block->next.load(std::memory_order_acquire);
    if (next == nullptr ||
        block->readPosition.load(std::memory_order_relaxed) != block->writePosition.load(std::memory_order_acquire))
    {
        return false;
    }
    m_Capacity.fetch_sub(block->size, std::memory_order_acq_rel);
    m_ReadBlock = next;
    FreeBlock(block);
    return true;
}

bool InstanceIDQueue::Pop(InstanceID& id)
{
    if (m_ReadBlock == nullptr)
    {
        return false;
    }
    // A block the reader drained before the writer linked its successor.
    AdvanceReadBlock();
    Block& block = *m_ReadBlock;
    const uint32_t read = block.readPosition.load(std::memory_order_relaxed);
    const uint32_t write = block.writePosition.load(std::memory_order_acquire);
    if (std::min(block.size - read, write - read) < sizeof(InstanceID))
    {
        return false;
    }
    std::memcpy(&id, block.data + read, sizeof(id));
    block.readPosition.fetch_add(sizeof(id), std::memory_order_acq_rel);
    m_Used.fetch_sub(sizeof(id), std::memory_order_acq_rel);
    // Frees the block at once if that was its last id and the writer has already linked a
    // successor.
    AdvanceReadBlock();
    return true;
}
