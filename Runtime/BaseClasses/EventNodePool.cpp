#include "Runtime/BaseClasses/EventNodePool.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <new>

namespace
{
constexpr size_t kBlockAlignment = 16;
// The chunk header takes the first block slot so that every block stays 16-byte aligned.
constexpr size_t kChunkHeaderSize = 16;

size_t RoundUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

EventNodePool* g_EventNodePool = nullptr;
} // namespace

EventNodePool::EventNodePool(const char* name, size_t blockSize)
    : m_Name(name)
    , m_BlockSize(RoundUp(blockSize < sizeof(FreeBlock) ? sizeof(FreeBlock) : blockSize, kBlockAlignment))
{
}

EventNodePool::~EventNodePool()
{
    while (m_Chunks != nullptr)
    {
        Chunk* next = m_Chunks->next;
        MemFreeLabelled(m_Chunks, kMemPoolAlloc);
        m_Chunks = next;
    }
}

void* EventNodePool::Allocate()
{
    if (m_Free == nullptr)
    {
        void* memory = MemAllocLabelled(kChunkSize, kMemPoolAlloc, kBlockAlignment, "", __LINE__);
        if (memory == nullptr)
        {
            return nullptr;
        }
        Chunk* chunk = new (memory) Chunk{m_Chunks};
        m_Chunks = chunk;
        char* first = static_cast<char*>(memory) + kChunkHeaderSize;
        char* end = static_cast<char*>(memory) + kChunkSize;
        for (char* block = first; block + m_BlockSize <= end; block += m_BlockSize)
        {
            m_Free = new (block) FreeBlock{m_Free};
        }
    }
    FreeBlock* block = m_Free;
    m_Free = block->next;
    ++m_Allocated;
    return block;
}

void EventNodePool::Deallocate(void* block)
{
    if (block == nullptr)
    {
        return;
    }
    m_Free = new (block) FreeBlock{m_Free};
    --m_Allocated;
}

EventNodePool& GetEventNodePool()
{
    if (g_EventNodePool == nullptr)
    {
        // The node holds three pointers: user data, next node, callback.
        void* memory = MemAllocLabelled(sizeof(EventNodePool), kMemManager, 16, "", __LINE__);
        g_EventNodePool = new (memory) EventNodePool("EventManager", 3 * sizeof(void*));
    }
    return *g_EventNodePool;
}

void CleanupEventNodePool()
{
    if (g_EventNodePool != nullptr)
    {
        g_EventNodePool->~EventNodePool();
        MemFreeLabelled(g_EventNodePool, kMemManager);
        g_EventNodePool = nullptr;
    }
}
