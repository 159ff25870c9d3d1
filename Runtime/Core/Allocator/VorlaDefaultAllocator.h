#pragma once

#include "Runtime/Core/Allocator/AllocationIndex.h"
#include "Runtime/Core/Allocator/AllocatorLock.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"

// The engine's general heap: system blocks with an alignment header in front of the user data,
// every live user pointer recorded in an exact ownership index so that any pointer can be tested.
template <class LLAlloc>
class VorlaDefaultAllocator : public BaseAllocator
{
public:
    explicit VorlaDefaultAllocator(const char* name);

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    size_t GetBookkeepingMemorySize() const override;
    size_t GetReservedMemorySize() const override;

    // The fixed per-block charge in the statistics, whatever the real padding.
    static constexpr size_t kBlockOverhead = 23;

private:
    // The ownership index is split by address into shards with a lock each. The C library gives
    // each thread's arena its own 64 MiB-aligned range, so threads rarely meet on a shard.
    struct alignas(64) Shard
    {
        AllocatorSpinLock lock;
        AllocationIndex index;
        // Written only under the shard's lock, read by anyone.
        std::atomic<int64_t> count{0};
        std::atomic<size_t> allocated{0};
        size_t highWater = 0; // the shard's own peak; under the lock
    };

    static constexpr int kShardCount = 16;
    Shard& ShardFor(const void* ptr) const;
    // True when the shard passed its own peak, the only time the global peak can have moved.
    static bool CountAllocation(Shard& shard, size_t size);
    static void CountDeallocation(Shard& shard, size_t size);
    void UpdatePeakFromShards();

public:
    size_t GetAllocatedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    int32_t GetNumberOfAllocations() const override;

private:
    mutable Shard m_Shards[kShardCount];
};

// Block layout shared by the default heap and the large blocks of the pool heap: padding filled
// with 0xAA whose last four bytes hold its length, a 64-bit header (size << 1) | padded, the data.
namespace AlignedBlock
{
inline size_t SystemSize(size_t size, size_t alignment)
{
    return size + alignment - 1 + 8;
}

// Writes padding and header into the system block and returns the user pointer.
void* Place(void* systemBlock, size_t size, size_t alignment);
size_t Padding(const void* user);
size_t UserSize(const void* user);
void* SystemBlock(void* user);
void SetUserSize(void* user, size_t size);
} // namespace AlignedBlock
