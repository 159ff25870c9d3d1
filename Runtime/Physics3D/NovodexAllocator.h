#pragma once

// The kit's memory: engine blocks of 16-byte alignment under the "Physics" label. Called from kit
// tasks on job-queue workers; the engine allocator is thread-safe.
#include "Runtime/Physics3D/Kit/VorlaPhys.h"

#include <cstdint>

class NovodexAllocator : public VorlaPhys::AllocatorCallback
{
public:
    ~NovodexAllocator() override = default;
    void* allocate(size_t size, const char* typeName, const char* filename, int line) override;
    void deallocate(void* ptr) override;

    // Blocks handed out and not yet freed, over every instance.
    static int64_t GetLiveAllocationCount();
};
