#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class StackAllocator;

// The interface of every allocator the memory manager routes labels to, with the statistics that
// the memory overview prints. Alignments reaching an allocator are powers of two of at least 16.
class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() = default;
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void* Reallocate(void* ptr, size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* ptr) = 0;
    // Frees the block when this allocator owns it; false leaves the pointer untouched.
    virtual bool TryDeallocate(void* ptr);
    virtual bool Contains(const void* ptr) const = 0;
    virtual size_t GetPtrSize(const void* ptr) const = 0;

    virtual bool IsActiveForThread() const { return true; }

    virtual bool CheckIntegrity() { return true; }

    virtual size_t GetAllocatedMemorySize() const { return m_AllocatedBytes.load(std::memory_order_relaxed); }

    virtual size_t GetReservedMemorySize() const { return m_ReservedBytes.load(std::memory_order_relaxed); }

    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakAllocatedBytes.load(std::memory_order_relaxed); }

    virtual size_t GetBookkeepingMemorySize() const { return m_BookkeepingBytes.load(std::memory_order_relaxed); }

    virtual int32_t GetNumberOfAllocations() const { return m_NumberOfAllocations.load(std::memory_order_relaxed); }

    virtual void RegisterCurrentThread(StackAllocator*) {}

    virtual void UnregisterCurrentThread() {}

    virtual void PerformMaintenance(bool) {}

    const char* GetName() const { return m_Name; }

    uint32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    // Statistics are relaxed atomics: each allocator updates them under its own lock (or from its
    // owning thread only), and readers from other threads only need a consistent value per field.
    void RegisterAllocation(size_t allocated, size_t bookkeeping, size_t reserved);
    void RegisterDeallocation(size_t allocated, size_t bookkeeping, size_t reserved);
    void AddAllocated(ptrdiff_t delta);

    // For allocators used by one thread only: plain loads and stores, no read-modify-write.
    void RegisterAllocationSingleWriter(size_t allocated, size_t bookkeeping)
    {
        size_t now = m_AllocatedBytes.load(std::memory_order_relaxed) + allocated;
        m_AllocatedBytes.store(now, std::memory_order_relaxed);
        m_BookkeepingBytes.store(m_BookkeepingBytes.load(std::memory_order_relaxed) + bookkeeping,
                                 std::memory_order_relaxed);
        m_NumberOfAllocations.store(m_NumberOfAllocations.load(std::memory_order_relaxed) + 1,
                                    std::memory_order_relaxed);
        if (now > m_PeakAllocatedBytes.load(std::memory_order_relaxed))
        {
            m_PeakAllocatedBytes.store(now, std::memory_order_relaxed);
        }
    }

    // The same without a bookkeeping charge, for allocators that derive it from the count.
    void RegisterAllocationSingleWriter(size_t allocated)
    {
        size_t now = m_AllocatedBytes.load(std::memory_order_relaxed) + allocated;
        m_AllocatedBytes.store(now, std::memory_order_relaxed);
        m_NumberOfAllocations.store(m_NumberOfAllocations.load(std::memory_order_relaxed) + 1,
                                    std::memory_order_relaxed);
        if (now > m_PeakAllocatedBytes.load(std::memory_order_relaxed))
        {
            m_PeakAllocatedBytes.store(now, std::memory_order_relaxed);
        }
    }

    void RegisterDeallocationSingleWriter(size_t allocated)
    {
        m_AllocatedBytes.store(m_AllocatedBytes.load(std::memory_order_relaxed) - allocated, std::memory_order_relaxed);
        m_NumberOfAllocations.store(m_NumberOfAllocations.load(std::memory_order_relaxed) - 1,
                                    std::memory_order_relaxed);
    }

    void RegisterDeallocationSingleWriter(size_t allocated, size_t bookkeeping)
    {
        m_AllocatedBytes.store(m_AllocatedBytes.load(std::memory_order_relaxed) - allocated, std::memory_order_relaxed);
        m_BookkeepingBytes.store(m_BookkeepingBytes.load(std::memory_order_relaxed) - bookkeeping,
                                 std::memory_order_relaxed);
        m_NumberOfAllocations.store(m_NumberOfAllocations.load(std::memory_order_relaxed) - 1,
                                    std::memory_order_relaxed);
    }

    void UpdatePeak();

    const char* m_Name;
    uint32_t m_AllocatorIdentifier;
    std::atomic<int32_t> m_NumberOfAllocations{0};
    std::atomic<size_t> m_AllocatedBytes{0};
    std::atomic<size_t> m_ReservedBytes{0};
    std::atomic<size_t> m_PeakAllocatedBytes{0};
    std::atomic<size_t> m_BookkeepingBytes{0};
};
