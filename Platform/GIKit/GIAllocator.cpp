/*
 * Holds the one allocator pointer that kit blocks go through, and a counting allocator over
 * labelled engine memory. KitFree uses the allocator installed at the time of the call, so a block
 * must be freed while the one that made it is in place.
 */
#include "Platform/GIKit/GIAllocator.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace VorlaGI
{
namespace
{
std::atomic<IAllocator*> g_Allocator{nullptr};
}

void SetAllocator(IAllocator* allocator)
{
    // Pairs with the acquire load: a thread that sees the pointer also sees the allocator fully
    // built.
    g_Allocator.store(allocator, std::memory_order_release);
}

IAllocator* GetAllocator()
{
    return g_Allocator.load(std::memory_order_acquire);
}

void* KitAlloc(size_t size)
{
    IAllocator* allocator = GetAllocator();
    if (allocator == nullptr || size == 0)
    {
        return nullptr;
    }
    return allocator->Allocate(size, kBlockAlignment);
}

void KitFree(void* block)
{
    IAllocator* allocator = GetAllocator();
    if (block != nullptr && allocator != nullptr)
    {
        allocator->Free(block);
    }
}

void* CountingAllocator::Allocate(size_t size, size_t alignment)
{
    int64_t budget = m_Budget.load(std::memory_order_relaxed);
    // A negative budget skips the loop. Otherwise a failed exchange reloads `budget`, so two
    // threads cannot spend the same unit: a budget of 2 serves two calls and refuses the third.
    while (budget >= 0)
    {
        if (budget == 0)
        {
            return nullptr;
        }
        if (m_Budget.compare_exchange_weak(budget, budget - 1, std::memory_order_relaxed))
        {
            break;
        }
    }
    void* block =
        MemAllocLabelledWithOptions(size, alignment, kMemGI, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    if (block != nullptr)
    {
        m_Live.fetch_add(1, std::memory_order_relaxed);
        m_Allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return block;
}

void CountingAllocator::Free(void* block)
{
    if (block != nullptr)
    {
        m_Live.fetch_sub(1, std::memory_order_relaxed);
        MemFreeLabelled(block, kMemGI);
    }
}
} // namespace VorlaGI
