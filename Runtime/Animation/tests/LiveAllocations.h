#pragma once

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstdint>
#include <utility>

// Live allocations and bytes over every allocator of the memory manager: equal before and after a
// call that must not allocate (or frees all it took).
inline std::pair<int64_t, size_t> LiveAllocations()
{
    MemoryManager& manager = GetMemoryManager();
    int64_t count = 0;
    size_t bytes = 0;
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
    {
        if (const BaseAllocator* allocator = manager.GetRegisteredAllocator(i))
        {
            count += allocator->GetNumberOfAllocations();
            bytes += allocator->GetAllocatedMemorySize();
        }
    }
    return {count, bytes};
}
