/*
 * Passes the kit's memory requests to the engine's labelled allocator and counts live blocks in
 * one process-wide relaxed atomic, which a successful allocation raises and a non-null free
 * lowers; a failed allocation returns null and leaves the count alone.
 */
#include "Runtime/Physics3D/NovodexAllocator.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <atomic>

namespace
{
std::atomic<int64_t> g_LiveAllocations{0};
} // namespace

void* NovodexAllocator::allocate(size_t size, const char*, const char* filename, int line)
{
    void* ptr = MemAllocLabelled(size, kMemPhysics, 16, filename != nullptr ? filename : "", line);
    if (ptr != nullptr)
    {
        g_LiveAllocations.fetch_add(1, std::memory_order_relaxed);
    }
    return ptr;
}

void NovodexAllocator::deallocate(void* ptr)
{
    if (ptr == nullptr)
    {
        return;
    }
    g_LiveAllocations.fetch_sub(1, std::memory_order_relaxed);
    MemFreeLabelled(ptr, kMemPhysics);
}

int64_t NovodexAllocator::GetLiveAllocationCount()
{
    return g_LiveAllocations.load(std::memory_order_relaxed);
}
