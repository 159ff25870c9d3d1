#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <cstddef>

// Options bit 0: return a quiet null on failure instead of the out-of-memory report.
constexpr int kAllocateOptionReturnNullIfOutOfMemory = 1;

// The engine's allocation entry points. Every alignment is raised to at least 16. `file` and `line`
// are used only by the out-of-memory report; engine code passes an empty file name.
void* MemAllocLabelled(size_t size, MemLabelIdentifier label, size_t alignment, const char* file, int line);
void* MemAllocLabelledWithOptions(size_t size, size_t alignment, MemLabelIdentifier label, int options,
                                  const char* file, int line);
void MemFreeLabelled(void* ptr, MemLabelIdentifier label);
void MemFreeLabelledNoThrow(void* ptr, MemLabelIdentifier label);
void* MemReallocLabelled(void* ptr, size_t size, size_t alignment, MemLabelIdentifier label, int options,
                         const char* file, int line);

// Convenience forms for engine code.
#define VORLA_MALLOC(label, size) MemAllocLabelled((size), (label), 16, "", __LINE__)
#define VORLA_MALLOC_ALIGNED(label, size, align) MemAllocLabelled((size), (label), (align), "", __LINE__)
#define VORLA_REALLOC(label, ptr, size) MemReallocLabelled((ptr), (size), 16, (label), 0, "", __LINE__)
#define VORLA_FREE(label, ptr) MemFreeLabelled((ptr), (label))

// The single memory manager that routes labels to allocators.
class MemoryManager
{
public:
    // Every engine thread calls this when it starts (0 means the default temporary stack size);
    // the main thread's first call sets the allocators up.
    void InitializeCurrentThread(size_t stackSize = 0);
    void CleanupCurrentThread();
    void PerformMaintenance(bool final);
};

MemoryManager& GetMemoryManager();
