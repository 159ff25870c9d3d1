#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstdint>

// A single-producer (loading thread), single-consumer (main thread) queue of instance ids in linked
// blocks. Positions count bytes and never wrap; a full block gets a successor whose size is the
// smallest power of two not below the capacity so far (4096, 4096, 8192, 16384 ...). A drained
// block is freed only once a successor exists.
class InstanceIDQueue
{
public:
    static constexpr uint32_t kNoLimit = 0xFFFFFFFFu;
    static constexpr uint32_t kFirstBlockSize = 4096;

    explicit InstanceIDQueue(MemLabelIdentifier label = kMemSerialization);
    ~InstanceIDQueue();
    InstanceIDQueue(const InstanceIDQueue&) = delete;
    InstanceIDQueue& operator=(const InstanceIDQueue&) = delete;

    // False when the limit leaves no room.
    bool Push(InstanceID id);
    // False when nothing is readable yet.
    bool Pop(InstanceID& id);

    uint32_t GetUsed() const { return m_Used.load(std::memory_order_acquire); }

    uint32_t GetCapacity() const { return m_Capacity.load(std::memory_order_acquire); }

    // Frees every block; neither thread may be using the queue. A later Push starts over.
    void FreeAllBlocks();

private:
    struct Block
    {
        uint8_t* data;
        bool owned;
        MemLabelIdentifier label;
        uint32_t size;
        std::atomic<uint32_t> readPosition{0};
        std::atomic<uint32_t> writePosition{0};
        std::atomic<Block*> next{nullptr};
    };

    Block* NewBlock(uint32_t size);
    void FreeBlock(Block* block);
    // Moves the reader to the next block when the current one is drained and has a successor.
    bool AdvanceReadBlock();

    uint32_t m_Limit = kNoLimit;
    uint32_t m_FirstBlockSize = kFirstBlockSize;
    MemLabelIdentifier m_Label;
    std::atomic<uint32_t> m_Capacity{0};
    std::atomic<uint32_t> m_Used{0};
    Block* m_ReadBlock = nullptr;
    Block* m_WriteBlock = nullptr;
};
