#include "Runtime/Core/Allocator/VorlaDefaultAllocator.h"

#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/MemoryPoisoning.h"

#include <cstring>

namespace AlignedBlock
{
void* Place(void* systemBlock, size_t size, size_t alignment)
{
    uintptr_t start = reinterpret_cast<uintptr_t>(systemBlock);
    size_t padding = (alignment - 1) & (0 - start - 8);
    uint8_t* user = static_cast<uint8_t*>(systemBlock) + padding + 8;
    if (padding != 0)
    {
        memset(systemBlock, 0xAA, padding);
        uint32_t length = static_cast<uint32_t>(padding);
        memcpy(user - 12, &length, 4);
    }
    uint64_t header = (static_cast<uint64_t>(size) << 1) | (padding != 0 ? 1 : 0);
    memcpy(user - 8, &header, 8);
    return user;
}

size_t Padding(const void* user)
{
    uint64_t header;
    memcpy(&header, static_cast<const uint8_t*>(user) - 8, 8);
    if ((header & 1) == 0)
    {
        return 0;
    }
    uint32_t length;
    memcpy(&length, static_cast<const uint8_t*>(user) - 12, 4);
    return length;
}

size_t UserSize(const void* user)
{
    uint64_t header;
    memcpy(&header, static_cast<const uint8_t*>(user) - 8, 8);
    return static_cast<size_t>(header >> 1);
}

void SetUserSize(void* user, size_t size)
{
    uint64_t header;
    memcpy(&header, static_cast<uint8_t*>(user) - 8, 8);
    header = (static_cast<uint64_t>(size) << 1) | (header & 1);
    memcpy(static_cast<uint8_t*>(user) - 8, &header, 8);
}

void* SystemBlock(void* user)
{
    return static_cast<uint8_t*>(user) - 8 - Padding(user);
}
} // namespace AlignedBlock

template <class LLAlloc>
VorlaDefaultAllocator<LLAlloc>::VorlaDefaultAllocator(const char* name)
    : BaseAllocator(name)
{
}

template <class LLAlloc>
typename VorlaDefaultAllocator<LLAlloc>::Shard& VorlaDefaultAllocator<LLAlloc>::ShardFor(const void* ptr) const
{
    uint64_t chunk = reinterpret_cast<uintptr_t>(ptr) >> 26;
    return m_Shards[(chunk * 0x9E3779B97F4A7C15ull) >> 60];
}

// Reserved and bookkeeping bytes follow from the count. The counters are per shard and written
// under the shard's lock, so a block costs no atomic read-modify-write beyond the lock itself.
template <class LLAlloc>
bool VorlaDefaultAllocator<LLAlloc>::CountAllocation(Shard& shard, size_t size)
{
    shard.count.store(shard.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    size_t allocated = shard.allocated.load(std::memory_order_relaxed) + size;
    shard.allocated.store(allocated, std::memory_order_relaxed);
    if (allocated <= shard.highWater)
    {
        return false;
    }
    shard.highWater = allocated;
    return true;
}

template <class LLAlloc>
void VorlaDefaultAllocator<LLAlloc>::CountDeallocation(Shard& shard, size_t size)
{
    shard.count.store(shard.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    shard.allocated.store(shard.allocated.load(std::memory_order_relaxed) - size, std::memory_order_relaxed);
}

template <class LLAlloc>
void VorlaDefaultAllocator<LLAlloc>::UpdatePeakFromShards()
{
    size_t allocated = GetAllocatedMemorySize();
    size_t peak = m_PeakAllocatedBytes.load(std::memory_order_relaxed);
    while (allocated > peak && !m_PeakAllocatedBytes.compare_exchange_weak(peak, allocated, std::memory_order_relaxed))
    {
    }
}

template <class LLAlloc>
size_t VorlaDefaultAllocator<LLAlloc>::GetAllocatedMemorySize() const
{
    size_t total = 0;
    for (const Shard& shard : m_Shards)
    {
        total += shard.allocated.load(std::memory_order_relaxed);
    }
    return total;
}

template <class LLAlloc>
size_t VorlaDefaultAllocator<LLAlloc>::GetPeakAllocatedMemorySize() const
{
    size_t peak = m_PeakAllocatedBytes.load(std::memory_order_relaxed);
    size_t now = GetAllocatedMemorySize();
    return now > peak ? now : peak;
}

template <class LLAlloc>
int32_t VorlaDefaultAllocator<LLAlloc>::GetNumberOfAllocations() const
{
    int64_t total = 0;
    for (const Shard& shard : m_Shards)
    {
        total += shard.count.load(std::memory_order_relaxed);
    }
    return static_cast<int32_t>(total);
}

template <class LLAlloc>
void* VorlaDefaultAllocator<LLAlloc>::Allocate(size_t size, size_t alignment)
{
    if (size > SIZE_MAX / 2 - alignment - 8)
    {
        return nullptr;
    }
    // Sanitizer builds end the system block exactly at the user data, so an overflow leaves it.
    void* block = kSanitizerHeap ? LLAlloc::AlignedMalloc(alignment, size + alignment)
                                 : LLAlloc::Malloc(AlignedBlock::SystemSize(size, alignment));
    if (block == nullptr)
    {
        return nullptr;
    }
    void* user = AlignedBlock::Place(block, size, alignment);
    bool recorded;
    bool newShardPeak = false;
    {
        Shard& shard = ShardFor(user);
        AllocatorLockScope<AllocatorSpinLock> lock(shard.lock);
        recorded = shard.index.Insert(user);
        if (recorded)
        {
            newShardPeak = CountAllocation(shard, size);
        }
    }
    if (newShardPeak)
    {
        UpdatePeakFromShards();
    }
    if (!recorded)
    {
        // An unrecorded block could never be freed safely: treat it as a refusal.
        LLAlloc::Free(block);
        return nullptr;
    }
    return user;
}

template <class LLAlloc>
bool VorlaDefaultAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
    {
        return true;
    }
    {
        Shard& shard = ShardFor(ptr);
        AllocatorLockScope<AllocatorSpinLock> lock(shard.lock);
        if (!shard.index.Remove(ptr))
        {
            return false;
        }
        CountDeallocation(shard, AlignedBlock::UserSize(ptr));
    }
    LLAlloc::Free(AlignedBlock::SystemBlock(ptr));
    return true;
}

template <class LLAlloc>
void VorlaDefaultAllocator<LLAlloc>::Deallocate(void* ptr)
{
    // Callers establish ownership first; a foreign pointer is left alone rather than freed.
    TryDeallocate(ptr);
}

template <class LLAlloc>
void* VorlaDefaultAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
    {
        return Allocate(size, alignment);
    }
    if (size > SIZE_MAX / 2 - alignment - 8)
    {
        return nullptr;
    }
    size_t oldSize = AlignedBlock::UserSize(ptr);
    size_t oldPadding = AlignedBlock::Padding(ptr);
    if (kSanitizerHeap)
    {
        if (!Contains(ptr))
        {
            return nullptr;
        }
        void* fresh = Allocate(size, alignment);
        if (fresh != nullptr)
        {
            memcpy(fresh, ptr, oldSize < size ? oldSize : size);
            TryDeallocate(ptr);
        }
        return fresh;
    }
    {
        // The old pointer leaves the index before the system may hand its address to another thread.
        Shard& shard = ShardFor(ptr);
        AllocatorLockScope<AllocatorSpinLock> lock(shard.lock);
        if (!shard.index.Remove(ptr))
        {
            return nullptr;
        }
        CountDeallocation(shard, oldSize);
    }
    void* block = LLAlloc::Realloc(AlignedBlock::SystemBlock(ptr), AlignedBlock::SystemSize(size, alignment));
    if (block == nullptr)
    {
        Shard& shard = ShardFor(ptr);
        AllocatorLockScope<AllocatorSpinLock> lock(shard.lock);
        shard.index.Insert(ptr); // the old block is still live, so its nodes still exist
        CountAllocation(shard, oldSize);
        return nullptr;
    }
    uintptr_t start = reinterpret_cast<uintptr_t>(block);
    size_t padding = (alignment - 1) & (0 - start - 8);
    uint8_t* user = static_cast<uint8_t*>(block) + padding + 8;
    if (padding != oldPadding)
    {
        memmove(user, static_cast<uint8_t*>(block) + oldPadding + 8, oldSize < size ? oldSize : size);
    }
    AlignedBlock::Place(block, size, alignment);
    bool recorded;
    bool newShardPeak = false;
    {
        Shard& shard = ShardFor(user);
        AllocatorLockScope<AllocatorSpinLock> lock(shard.lock);
        recorded = shard.index.Insert(user);
        if (recorded)
        {
            newShardPeak = CountAllocation(shard, size);
        }
    }
    if (newShardPeak)
    {
        UpdatePeakFromShards();
    }
    if (!recorded)
    {
        LLAlloc::Free(block);
        return nullptr;
    }
    return user;
}

template <class LLAlloc>
bool VorlaDefaultAllocator<LLAlloc>::Contains(const void* ptr) const
{
    Shard& shard = ShardFor(ptr);
    AllocatorLockScope<AllocatorSpinLock> lock(shard.lock);
    return shard.index.Contains(ptr);
}

template <class LLAlloc>
size_t VorlaDefaultAllocator<LLAlloc>::GetPtrSize(const void* ptr) const
{
    return AlignedBlock::UserSize(ptr);
}

template <class LLAlloc>
size_t VorlaDefaultAllocator<LLAlloc>::GetBookkeepingMemorySize() const
{
    size_t nodes = 0;
    for (Shard& shard : m_Shards)
    {
        AllocatorLockScope<AllocatorSpinLock> lock(shard.lock);
        nodes += shard.index.GetBookkeepingBytes();
    }
    return kBlockOverhead * static_cast<size_t>(GetNumberOfAllocations()) + nodes;
}

template <class LLAlloc>
size_t VorlaDefaultAllocator<LLAlloc>::GetReservedMemorySize() const
{
    return GetAllocatedMemorySize() + kBlockOverhead * static_cast<size_t>(GetNumberOfAllocations());
}

template class VorlaDefaultAllocator<LowLevelAllocator>;
