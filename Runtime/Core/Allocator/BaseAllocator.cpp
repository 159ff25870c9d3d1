/*
 * Keeps the statistics shared by the allocators: RegisterAllocation and AddAllocated change the
 * counts and then update the peak, while RegisterDeallocation lowers the counts and leaves the
 * peak alone. Each allocator takes its identifier from a global counter, starting at 1.
 */
#include "Runtime/Core/Allocator/BaseAllocator.h"

namespace
{
std::atomic<uint32_t> g_AllocatorIdentifierCounter{0};
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name)
    , m_AllocatorIdentifier(g_AllocatorIdentifierCounter.fetch_add(1) + 1)
{
}

bool BaseAllocator::TryDeallocate(void* ptr)
{
    if (!Contains(ptr))
    {
        return false;
    }
    Deallocate(ptr);
    return true;
}

void BaseAllocator::RegisterAllocation(size_t allocated, size_t bookkeeping, size_t reserved)
{
    m_AllocatedBytes.fetch_add(allocated, std::memory_order_relaxed);
    m_BookkeepingBytes.fetch_add(bookkeeping, std::memory_order_relaxed);
    m_ReservedBytes.fetch_add(reserved, std::memory_order_relaxed);
    m_NumberOfAllocations.fetch_add(1, std::memory_order_relaxed);
    UpdatePeak();
}

void BaseAllocator::RegisterDeallocation(size_t allocated, size_t bookkeeping, size_t reserved)
{
    m_AllocatedBytes.fetch_sub(allocated, std::memory_order_relaxed);
    m_BookkeepingBytes.fetch_sub(bookkeeping, std::memory_order_relaxed);
    m_ReservedBytes.fetch_sub(reserved, std::memory_order_relaxed);
    m_NumberOfAllocations.fetch_sub(1, std::memory_order_relaxed);
}

void BaseAllocator::AddAllocated(ptrdiff_t delta)
{
    // A negative delta wraps to a huge unsigned value, and the wrapping addition then subtracts
    // it: 100 plus size_t(-40) gives 60.
    m_AllocatedBytes.fetch_add(static_cast<size_t>(delta), std::memory_order_relaxed);
    UpdatePeak();
}

void BaseAllocator::UpdatePeak()
{
    size_t allocated = m_AllocatedBytes.load(std::memory_order_relaxed);
    size_t peak = m_PeakAllocatedBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this value is stored or another thread
    // has stored one as high.
    while (allocated > peak && !m_PeakAllocatedBytes.compare_exchange_weak(peak, allocated, std::memory_order_relaxed))
    {
    }
}
