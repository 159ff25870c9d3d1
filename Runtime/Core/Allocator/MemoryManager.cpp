// Placeholder routing onto the system heap; the labelled memory manager replaces it.
#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
size_t RoundAlignment(size_t alignment)
{
    return ((alignment - 1) | 15) + 1;
}
} // namespace

void* MemAllocLabelledWithOptions(size_t size, size_t alignment, MemLabelIdentifier, int, const char*, int)
{
    void* ptr = nullptr;
    if (posix_memalign(&ptr, RoundAlignment(alignment == 0 ? 16 : alignment), size == 0 ? 1 : size) != 0)
    {
        return nullptr;
    }
    return ptr;
}

void* MemAllocLabelled(size_t size, MemLabelIdentifier label, size_t alignment, const char* file, int line)
{
    return MemAllocLabelledWithOptions(size, alignment, label, 0, file, line);
}

void MemFreeLabelled(void* ptr, MemLabelIdentifier)
{
    free(ptr);
}

void MemFreeLabelledNoThrow(void* ptr, MemLabelIdentifier label)
{
    MemFreeLabelled(ptr, label);
}

void* MemReallocLabelled(void* ptr, size_t size, size_t alignment, MemLabelIdentifier label, int options,
                         const char* file, int line)
{
    if (ptr == nullptr)
    {
        return MemAllocLabelledWithOptions(size, alignment, label, options, file, line);
    }
    if (size == 0)
    {
        MemFreeLabelled(ptr, label);
        return nullptr;
    }
    void* fresh = MemAllocLabelledWithOptions(size, alignment, label, options, file, line);
    if (fresh == nullptr)
    {
        return nullptr;
    }
    size_t old = malloc_usable_size(ptr);
    memcpy(fresh, ptr, old < size ? old : size);
    free(ptr);
    return fresh;
}

void MemoryManager::InitializeCurrentThread(size_t)
{
}

void MemoryManager::CleanupCurrentThread()
{
}

void MemoryManager::PerformMaintenance(bool)
{
}

MemoryManager& GetMemoryManager()
{
    static MemoryManager manager;
    return manager;
}
