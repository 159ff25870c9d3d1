#include "Runtime/BaseClasses/EventNodePool.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Pools/MemoryPool.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"

#include <new>

namespace
{
constexpr int kChunkSize = 4096;
// The node holds three pointers: user data, next node, callback.
constexpr int kNodeSize = 3 * sizeof(void*);

MemoryPool* g_EventNodePool = nullptr;

void CreateEventNodePool()
{
    GetEventNodePool();
}

// Made by the start-up callbacks, or on first use by code that runs before them.
const RegisterInitCallbacksOnLoad s_PoolCallbacks(&CreateEventNodePool, &CleanupEventNodePool, 0);
} // namespace

MemoryPool& GetEventNodePool()
{
    if (g_EventNodePool == nullptr)
    {
        void* memory = MemAllocLabelled(sizeof(MemoryPool), kMemManager, alignof(MemoryPool), "", __LINE__);
        g_EventNodePool = new (memory) MemoryPool(true, "EventManager", kNodeSize, kChunkSize, kMemPoolAlloc);
    }
    return *g_EventNodePool;
}

void CleanupEventNodePool()
{
    if (g_EventNodePool != nullptr)
    {
        g_EventNodePool->~MemoryPool();
        MemFreeLabelled(g_EventNodePool, kMemManager);
        g_EventNodePool = nullptr;
    }
}
