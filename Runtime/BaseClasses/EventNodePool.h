#pragma once

#include <cstddef>

// Fixed-size blocks for the objects' event callback nodes, in 4096-byte chunks under "PoolAlloc".
// Main thread only.
class EventNodePool
{
public:
    static constexpr size_t kChunkSize = 4096;

    EventNodePool(const char* name, size_t blockSize);
    ~EventNodePool();
    EventNodePool(const EventNodePool&) = delete;
    EventNodePool& operator=(const EventNodePool&) = delete;

    void* Allocate();
    void Deallocate(void* block);

    size_t GetAllocatedCount() const { return m_Allocated; }

    const char* GetName() const { return m_Name; }

private:
    struct FreeBlock
    {
        FreeBlock* next;
    };

    struct Chunk
    {
        Chunk* next;
    };

    const char* m_Name;
    size_t m_BlockSize;
    FreeBlock* m_Free = nullptr;
    Chunk* m_Chunks = nullptr;
    size_t m_Allocated = 0;
};

// The process-wide pool of event callback nodes: made by the start-up table (order 0) or on
// first use, freed by the matching clean-up.
EventNodePool& GetEventNodePool();
void CleanupEventNodePool();
