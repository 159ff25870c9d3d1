#pragma once

#include <cstddef>

// Storage for the arrays inside relocatable blobs. A blob-array read takes its storage from the
// transfer's current allocator; with none set it refuses the array.
class TransferAllocator
{
public:
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;

protected:
    TransferAllocator() = default;
    ~TransferAllocator() = default;
    TransferAllocator(const TransferAllocator&) = default;
    TransferAllocator& operator=(const TransferAllocator&) = default;
};

// The current allocator every transfer kind carries; none by default.
class TransferAllocatorSlot
{
public:
    TransferAllocator* GetAllocator() const { return m_Allocator; }

    void SetAllocator(TransferAllocator* allocator) { m_Allocator = allocator; }

private:
    TransferAllocator* m_Allocator = nullptr;
};

// Sets a transfer's current allocator for a scope and restores the previous one when it ends.
class TransferAllocatorScope
{
public:
    TransferAllocatorScope(TransferAllocatorSlot& slot, TransferAllocator* allocator)
        : m_Slot(slot)
        , m_Previous(slot.GetAllocator())
    {
        slot.SetAllocator(allocator);
    }

    ~TransferAllocatorScope() { m_Slot.SetAllocator(m_Previous); }

    TransferAllocatorScope(const TransferAllocatorScope&) = delete;
    TransferAllocatorScope& operator=(const TransferAllocatorScope&) = delete;

private:
    TransferAllocatorSlot& m_Slot;
    TransferAllocator* m_Previous;
};
