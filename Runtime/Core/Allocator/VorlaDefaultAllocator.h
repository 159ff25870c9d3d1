#pragma once

#include "Runtime/Core/Allocator/AllocationIndex.h"
#include "Runtime/Core/Allocator/AllocatorLock.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"

struct HeapThreadCache;

// The engine's general heap: system blocks with an alignment header in front of the user data,
// every live user pointer recorded in an exact ownership index so that any pointer can be tested.
//
// With the thread cache switched on, freed blocks of up to 256 bytes are kept per thread and size
// class and handed out again without a lock or a system call (HeapThreadCache). A cached block
// stays recorded in the index (so the index records every block the heap holds) and its header
// carries a size no live block can have; a pointer is a live block exactly when it is recorded and
// its header does not say cached. The index is read without the lock for that test; the
// statistics of cached traffic live in per-thread records that the totals add up.
//
// The peak is exact for the traffic of one thread: each thread's record knows how far its bytes
// may rise before the heap's total can pass the peak. Threads running at once see only their own
// rises, so the peak of truly parallel traffic may read lower than the highest momentary total.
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
    // Returns the calling thread's cached blocks to the system.
    void UnregisterCurrentThread() override;

    // Switches the per-thread cache on; only before the first allocation, for heaps that live until
    // the process ends (the memory manager's). `primary` asks for slot 0, which the memory
    // manager's inline paths use. False when the slot is taken (every slot, without `primary`).
    bool EnableThreadCache(bool primary = false);

    // The fixed per-block charge in the statistics, whatever the real padding.
    static constexpr size_t kBlockOverhead = 23;
    static constexpr size_t kCachedSize = SIZE_MAX / 2; // the header size of a cached block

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
    };

    static constexpr int kShardCount = 16;
    Shard& ShardFor(const void* ptr) const;
    static void CountAllocation(Shard& shard, size_t size);
    static void CountDeallocation(Shard& shard, size_t size);
    // After `size` more bytes through the shards: keeps the peak exact (see above).
    void ChargePeak(HeapThreadCache* cache, size_t size);
    void RaisePeak(HeapThreadCache* cache);
    static void RaisePeakOf(HeapThreadCache* cache);
    HeapThreadCache* ThreadCache();
    // Finds the leaf of a recorded pointer for the thread's cache; false when it is not recorded.
    bool LearnLeaf(HeapThreadCache* cache, const void* ptr) const;
    void ReleaseBlock(void* user);

public:
    size_t GetAllocatedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    int32_t GetNumberOfAllocations() const override;

private:
    mutable Shard m_Shards[kShardCount];
    int m_CacheSlot = -1;
    std::atomic<HeapThreadCache*> m_CacheRecords{nullptr};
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
