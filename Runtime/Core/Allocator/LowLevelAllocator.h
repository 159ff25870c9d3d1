#pragma once

#include <cstddef>
#include <cstdlib>

// The system layer under the heap allocators: the C library's heap.
struct LowLevelAllocator
{
    static void* Malloc(size_t size) { return malloc(size); }

    static void* Calloc(size_t count, size_t size) { return calloc(count, size); }

    static void* Realloc(void* ptr, size_t size) { return realloc(ptr, size); }

    static void Free(void* ptr) { free(ptr); }

    static void* AlignedMalloc(size_t alignment, size_t size)
    {
        void* ptr = nullptr;
        return posix_memalign(&ptr, alignment, size) == 0 ? ptr : nullptr;
    }
};
