#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// Hands out blocks of one fixed size from chunks taken from the memory manager, with a free list
// threaded through the free blocks. Not locked: one thread at a time. Chunks are returned only
// when the pool is destroyed.
class MemoryPool
{
public:
    // `threadCheck` and `name` are accepted for the callers' bookkeeping and ignored. Blocks are at
    // least 8 bytes; chunks are rounded up to whole 4096-byte pages.
    MemoryPool(bool threadCheck, const char* name, int blockSize, int allocatedSizeOfChunk,
               MemLabelIdentifier label = kMemPoolAlloc, int alignment = 16);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A block of at least `size` bytes, or null (reported when size exceeds the block size or
    // memory runs out). Blocks are not zeroed.
    void* Allocate(size_t size);

    void* Allocate() { return Allocate(m_BlockSize); }

    // Null is ignored.
    void Deallocate(void* block);

    int GetBlockSize() const { return m_BlockSize; }

    int GetChunkSize() const { return m_ChunkSize; }

    int GetBlocksPerChunk() const { return m_BlocksPerChunk; }

    size_t GetChunkCount() const { return m_Chunks.size(); }

    // Blocks handed out and not yet given back.
    size_t GetAllocatedCount() const { return m_Allocated; }

    void SetAllowGrow(bool allow) { m_AllowGrow = allow; }

private:
    void AddChunk();

    int m_BlockSize;
    int m_ChunkSize;
    int m_BlocksPerChunk;
    dynamic_array<void*> m_Chunks;
    void* m_FreeHead = nullptr;
    size_t m_Allocated = 0;
    bool m_AllowGrow = true;
    int m_Alignment;
    MemLabelIdentifier m_Label;
};

// Adds a pool to the process-wide list whose pools are destroyed (and freed under "PoolAlloc")
// together when the engine's runtime ends. The pool must have been made with
// `new (MemAllocLabelled(sizeof(MemoryPool), kMemPoolAlloc, ...)) MemoryPool(...)`.
void RegisterMemoryPool(MemoryPool* pool);
// The start-up and clean-up pair for the list (start-up order 0).
void StaticInitializeMemoryPools();
void StaticDestroyMemoryPools();
size_t GetRegisteredMemoryPoolCount();
