#pragma once

#include "Runtime/Core/Allocator/AllocationIndex.h"
#include "Runtime/Core/Allocator/AllocatorLock.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"

// The heap of the global new and delete operators: plain system blocks. Its statistics stay 0;
// ownership is answered by an exact index of the blocks it handed out, since the system's block
// size query is undefined for pointers the system heap did not hand out.
class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name = "IOS new_delete");

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;

private:
    mutable AllocatorSpinLock m_Lock;
    AllocationIndex m_Index;
};
