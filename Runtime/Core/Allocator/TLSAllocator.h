#pragma once

#include "Runtime/Core/Allocator/BaseAllocator.h"

// The calling thread's temporary stack, or null. Constant-initialised, so it is usable from the
// first allocation of the process and read without a guard by the memory manager's inline paths.
extern constinit thread_local StackAllocator* t_CurrentTempStack;

// Hands each request to the calling thread's own allocator, kept in a thread-local slot. A thread
// without one gets null (the memory manager then uses the default label). Only one instance may
// exist, since the slot is process-wide.
template <class Alloc>
class TLSAllocator : public BaseAllocator
{
public:
    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    bool IsActiveForThread() const override;
    void PerformMaintenance(bool final) override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetBookkeepingMemorySize() const override;

    void RegisterCurrentThread(StackAllocator* stack) override;
    void UnregisterCurrentThread() override;

    Alloc* GetCurrentAllocator() const;

    static constexpr int kMaxRegisteredThreads = 128;
};
