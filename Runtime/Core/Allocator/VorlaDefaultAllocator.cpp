#include "Runtime/Core/Allocator/VorlaDefaultAllocator.h"

#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/MemoryPoisoning.h"

#include <cstring>
#include <new>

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

namespace
{
constexpr int kCacheSlots = 8;
constexpr size_t kCacheMaxSize = 256;
constexpr int kCacheClasses = kCacheMaxSize / 16 + 1;
constexpr uint32_t kCacheDepth = 64;
std::atomic<int> g_NextCacheSlot{0};
} // namespace

// Statistics of one thread's cached traffic on one heap: blocks handed out from the cache count
// up, blocks freed into it count down. Written by the owning thread only; a record outlives its
// thread and is taken over by the next thread that needs one, so the totals stay exact.
struct alignas(64) HeapCacheCounters
{
    std::atomic<int64_t> count{0};
    std::atomic<int64_t> bytes{0};
    std::atomic<bool> inUse{true};
    int64_t highWater = 0; // the owner's own peak
    HeapCacheCounters* next = nullptr;
};

struct alignas(64) HeapThreadCache
{
    BaseAllocator* heap;
    HeapCacheCounters* counters;
    void* heads[kCacheClasses]; // a cached block's first word links to the next one
    uint32_t counts[kCacheClasses];
};

namespace
{
constinit thread_local HeapThreadCache* t_HeapCaches[kCacheSlots] = {};
constinit thread_local bool t_HeapCachesClosed = false;

// Built on a thread's first cache; at thread exit it returns the thread's cached blocks.
struct HeapCacheReaper
{
    void Touch() {}

    ~HeapCacheReaper()
    {
        t_HeapCachesClosed = true;
        for (HeapThreadCache* cache : t_HeapCaches)
        {
            if (cache != nullptr)
            {
                cache->heap->UnregisterCurrentThread();
            }
        }
    }
};

thread_local HeapCacheReaper t_HeapCacheReaper;

void AddCounted(HeapCacheCounters* counters, int64_t count, int64_t bytes)
{
    counters->count.store(counters->count.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
    counters->bytes.store(counters->bytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
}
} // namespace

template <class LLAlloc>
VorlaDefaultAllocator<LLAlloc>::VorlaDefaultAllocator(const char* name)
    : BaseAllocator(name)
{
}

template <class LLAlloc>
bool VorlaDefaultAllocator<LLAlloc>::EnableThreadCache()
{
    if (kMemoryPoisoning || m_CacheSlot >= 0)
    {
        return m_CacheSlot >= 0; // address-checked builds give every freed block back at once
    }
    int slot = g_NextCacheSlot.fetch_add(1);
    if (slot >= kCacheSlots)
    {
        return false;
    }
    for (Shard& shard : m_Shards)
    {
        shard.index.KeepNodes();
    }
    m_CacheSlot = slot;
    return true;
}

template <class LLAlloc>
HeapThreadCache* VorlaDefaultAllocator<LLAlloc>::ThreadCache()
{
    HeapThreadCache* cache = t_HeapCaches[m_CacheSlot];
    if (cache != nullptr || t_HeapCachesClosed)
    {
        return cache;
    }
    // Cache-line aligned, so that no two threads' caches or counters share a line.
    cache = static_cast<HeapThreadCache*>(LLAlloc::AlignedMalloc(64, sizeof(HeapThreadCache)));
    if (cache == nullptr)
    {
        return nullptr;
    }
    memset(static_cast<void*>(cache), 0, sizeof(HeapThreadCache));
    HeapCacheCounters* counters = nullptr;
    for (HeapCacheCounters* c = m_CacheCounters.load(std::memory_order_acquire); c != nullptr; c = c->next)
    {
        bool expected = false;
        if (c->inUse.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
        {
            counters = c;
            break;
        }
    }
    if (counters == nullptr)
    {
        void* memory = LLAlloc::AlignedMalloc(64, sizeof(HeapCacheCounters));
        if (memory == nullptr)
        {
            LLAlloc::Free(cache);
            return nullptr;
        }
        counters = new (memory) HeapCacheCounters();
        HeapCacheCounters* head = m_CacheCounters.load(std::memory_order_relaxed);
        do
        {
            counters->next = head;
        } while (!m_CacheCounters.compare_exchange_weak(head, counters, std::memory_order_release,
                                                        std::memory_order_relaxed));
    }
    cache->heap = this;
    cache->counters = counters;
    t_HeapCacheReaper.Touch();
    t_HeapCaches[m_CacheSlot] = cache;
    return cache;
}

template <class LLAlloc>
void VorlaDefaultAllocator<LLAlloc>::ReleaseBlock(void* user)
{
    {
        Shard& shard = ShardFor(user);
        AllocatorLockScope<AllocatorSpinLock> lock(shard.lock);
        shard.index.Remove(user);
    }
    LLAlloc::Free(AlignedBlock::SystemBlock(user));
}

template <class LLAlloc>
void VorlaDefaultAllocator<LLAlloc>::UnregisterCurrentThread()
{
    if (m_CacheSlot < 0)
    {
        return;
    }
    HeapThreadCache* cache = t_HeapCaches[m_CacheSlot];
    if (cache == nullptr)
    {
        return;
    }
    t_HeapCaches[m_CacheSlot] = nullptr;
    for (void* user : cache->heads)
    {
        while (user != nullptr)
        {
            void* next;
            memcpy(&next, user, sizeof(next));
            ReleaseBlock(user);
            user = next;
        }
    }
    cache->counters->inUse.store(false, std::memory_order_release);
    LLAlloc::Free(cache);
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
    for (HeapCacheCounters* c = m_CacheCounters.load(std::memory_order_acquire); c != nullptr; c = c->next)
    {
        total += static_cast<size_t>(c->bytes.load(std::memory_order_relaxed));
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
    for (HeapCacheCounters* c = m_CacheCounters.load(std::memory_order_acquire); c != nullptr; c = c->next)
    {
        total += c->count.load(std::memory_order_relaxed);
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
    if (m_CacheSlot >= 0 && size <= kCacheMaxSize)
    {
        if (alignment == 16)
        {
            HeapThreadCache* cache = ThreadCache();
            size_t sizeClass = (size + 15) >> 4;
            if (cache != nullptr && cache->heads[sizeClass] != nullptr)
            {
                void* user = cache->heads[sizeClass];
                memcpy(&cache->heads[sizeClass], user, sizeof(void*));
                --cache->counts[sizeClass];
                AlignedBlock::SetUserSize(user, size);
                HeapCacheCounters* counters = cache->counters;
                AddCounted(counters, 1, static_cast<int64_t>(size));
                int64_t bytes = counters->bytes.load(std::memory_order_relaxed);
                if (bytes > counters->highWater)
                {
                    counters->highWater = bytes;
                    UpdatePeakFromShards();
                }
                return user;
            }
        }
    }
    // A small block gets the room of its whole size class, so that any request of the class can
    // reuse it from a thread cache.
    size_t room = m_CacheSlot >= 0 && size <= kCacheMaxSize ? (size + 15) & ~size_t(15) : size;
    // Sanitizer builds end the system block exactly at the user data, so an overflow leaves it.
    void* block = kSanitizerHeap ? LLAlloc::AlignedMalloc(alignment, room + alignment)
                                 : LLAlloc::Malloc(AlignedBlock::SystemSize(room, alignment));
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
    if (m_CacheSlot >= 0)
    {
        // Only a recorded pointer is read; its header tells a live block from a cached one.
        if (!ShardFor(ptr).index.ContainsUnlocked(ptr))
        {
            return false;
        }
        size_t size = AlignedBlock::UserSize(ptr);
        if (size == kCachedSize)
        {
            return false;
        }
        HeapThreadCache* cache = size <= kCacheMaxSize ? ThreadCache() : nullptr;
        size_t sizeClass = (size + 15) >> 4;
        if (cache != nullptr && cache->counts[sizeClass] < kCacheDepth)
        {
            memcpy(ptr, &cache->heads[sizeClass], sizeof(void*));
            cache->heads[sizeClass] = ptr;
            ++cache->counts[sizeClass];
            AlignedBlock::SetUserSize(ptr, kCachedSize);
            AddCounted(cache->counters, -1, -static_cast<int64_t>(size));
            return true;
        }
    }
    {
        Shard& shard = ShardFor(ptr);
        AllocatorLockScope<AllocatorSpinLock> lock(shard.lock);
        if (!shard.index.Contains(ptr) || AlignedBlock::UserSize(ptr) == kCachedSize)
        {
            return false;
        }
        shard.index.Remove(ptr);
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
        if (!shard.index.Contains(ptr) || AlignedBlock::UserSize(ptr) == kCachedSize)
        {
            return nullptr;
        }
        shard.index.Remove(ptr);
        CountDeallocation(shard, oldSize);
    }
    size_t room = m_CacheSlot >= 0 && size <= kCacheMaxSize ? (size + 15) & ~size_t(15) : size;
    void* block = LLAlloc::Realloc(AlignedBlock::SystemBlock(ptr), AlignedBlock::SystemSize(room, alignment));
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
    return shard.index.Contains(ptr) && AlignedBlock::UserSize(ptr) != kCachedSize;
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
