/*
 * Wraps system blocks in an 8-byte header that holds the user size and a padding flag, and records
 * each user pointer in one of sixteen address-split shards. Allocation tries the thread's cache
 * first where it is on, then the system, then enters the new pointer in its shard. Freeing goes
 * the other way: the cache may keep the block, else the pointer leaves the index under the shard's
 * lock before the system gets the memory. Live bytes and counts are spread over shards and
 * per-thread records, so a total is a sum over both, and one record or shard alone may read below
 * zero.
 */
#include "Runtime/Core/Allocator/VorlaDefaultAllocator.h"

#include "Runtime/Core/Allocator/HeapThreadCache.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/MemoryPoisoning.h"

#include <cstring>
#include <new>

namespace AlignedBlock
{
// Needs a power-of-two alignment, since alignment - 1 serves as a mask. The padding is what brings
// start + 8 up to the next boundary: start 0x1000 with alignment 16 gives padding 8 and user
// pointer 0x1010. From an 8-byte aligned start a nonzero padding is at least 8, so the four length
// bytes fit in it.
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
    // Size 40 with padding gives 81, without padding 80. The low bit tells Padding whether the
    // length field exists at all.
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

// Keeps the padding flag, so SystemBlock still finds the start of a block whose size was changed,
// such as one marked with kCachedSize.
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

// One pointer per heap slot. Static initialization and a trivial destructor keep the array
// readable while the reaper runs at thread exit.
constinit thread_local HeapThreadCache* t_HeapCaches[kHeapCacheSlots] = {};

namespace
{
std::atomic<int> g_NextCacheSlot{1}; // slot 0 is the primary heap's
std::atomic<bool> g_PrimarySlotTaken{false};
constinit thread_local bool t_HeapCachesClosed = false;

// Built on a thread's first cache; at thread exit it returns the thread's cached blocks.
struct HeapCacheReaper
{
    // Empty on purpose: using the thread_local object is what constructs it and so registers its
    // destructor for this thread.
    void Touch() {}

    ~HeapCacheReaper()
    {
        // Set before the loop, so a later allocation or free on this ending thread gets no new
        // record from ThreadCache and goes through the shards instead.
        t_HeapCachesClosed = true;
        for (HeapThreadCache* cache : t_HeapCaches)
        {
            if (cache != nullptr)
            {
                // ThreadCache stores the heap as a BaseAllocator pointer, so the cast back names
                // that same type; the virtual call then reaches the right heap.
                static_cast<BaseAllocator*>(cache->heap)->UnregisterCurrentThread();
            }
        }
    }
};

thread_local HeapCacheReaper t_HeapCacheReaper;
} // namespace

template <class LLAlloc>
VorlaDefaultAllocator<LLAlloc>::VorlaDefaultAllocator(const char* name)
    : BaseAllocator(name)
{
}

// Claims a slot in t_HeapCaches, which stays claimed from then on. A second call on the same heap
// changes nothing and reports the slot it already has, whatever `primary` says.
template <class LLAlloc>
bool VorlaDefaultAllocator<LLAlloc>::EnableThreadCache(bool primary)
{
    if (kMemoryPoisoning || m_CacheSlot >= 0)
    {
        return m_CacheSlot >= 0; // address-checked builds give every freed block back at once
    }
    int slot = 0;
    if (primary)
    {
        if (g_PrimarySlotTaken.exchange(true))
        {
            return false;
        }
    }
    else
    {
        slot = g_NextCacheSlot.fetch_add(1);
        if (slot >= kHeapCacheSlots)
        {
            return false;
        }
    }
    // Comes before m_CacheSlot is set, because from then on threads read index leaves without the
    // lock and remember their addresses between calls.
    for (Shard& shard : m_Shards)
    {
        shard.index.KeepNodes();
    }
    m_CacheSlot = slot;
    return true;
}

// Needs m_CacheSlot >= 0. Gives the thread's record, else takes over one whose thread has ended,
// else adds a new one to the list. Null means the thread is closing or memory ran out, and callers
// then work through the shards. Nothing here unlinks a record, so the list can be walked without a
// lock.
template <class LLAlloc>
HeapThreadCache* VorlaDefaultAllocator<LLAlloc>::ThreadCache()
{
    HeapThreadCache* cache = t_HeapCaches[m_CacheSlot];
    if (cache != nullptr || t_HeapCachesClosed)
    {
        return cache;
    }
    for (HeapThreadCache* c = m_CacheRecords.load(std::memory_order_acquire); c != nullptr; c = c->next)
    {
        bool expected = false;
        // Two threads may try for the same idle record; the exchange lets just one win. Its
        // acquire side pairs with the release store in UnregisterCurrentThread, so the winner sees
        // the emptied lists.
        if (c->inUse.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
        {
            cache = c;
            break;
        }
    }
    if (cache == nullptr)
    {
        // Cache-line aligned, so that no two threads' records share a line.
        void* memory = LLAlloc::AlignedMalloc(64, sizeof(HeapThreadCache));
        if (memory == nullptr)
        {
            return nullptr;
        }
        cache = new (memory) HeapThreadCache();
        cache->heap = static_cast<BaseAllocator*>(this);
        cache->raisePeak = &RaisePeakOf;
        HeapThreadCache* head = m_CacheRecords.load(std::memory_order_relaxed);
        do
        {
            // Repeated on every attempt, as a failed exchange loads the current head into `head`.
            // The release order publishes the filled record to the readers that load the list with
            // acquire.
            cache->next = head;
        } while (
            !m_CacheRecords.compare_exchange_weak(head, cache, std::memory_order_release, std::memory_order_relaxed));
    }
    cache->ForgetLeaves();
    // An adopted record keeps its bytes and count, which still belong to the totals, but its limit
    // must be worked out again from the present total.
    RaisePeak(cache);
    t_HeapCacheReaper.Touch();
    t_HeapCaches[m_CacheSlot] = cache;
    return cache;
}

// A leaf covers 8 KiB as 16 words of 32 granules of 16 bytes. Address 0x12345670 has word (address
// >> 9) & 15 = 11 and bit (address >> 4) & 31 = 7. A set bit means recorded, which is true of
// cached blocks as well as live ones.
template <class LLAlloc>
bool VorlaDefaultAllocator<LLAlloc>::LearnLeaf(HeapThreadCache* cache, const void* ptr) const
{
    const std::atomic<uint64_t>* words = ShardFor(ptr).index.LeafWordsUnlocked(ptr);
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if (words == nullptr ||
        (words[(address >> 9) & 15].load(std::memory_order_relaxed) & (uint64_t(1) << ((address >> 4) & 31))) == 0)
    {
        return false;
    }
    cache->RememberLeaf(ptr, words);
    return true;
}

// Gives a cached block back to the system. The statistics stay untouched, since a cached block no
// longer counts as allocated. The pointer leaves the index first, for once the system has the
// memory another thread may get and record the same address.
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
    for (int c = 0; c < HeapThreadCache::kClasses; ++c)
    {
        void* user = cache->heads[c];
        while (user != nullptr)
        {
            void* next;
            // The first bytes of a cached block hold the link to the next one, so it must be read
            // before the block is released.
            memcpy(&next, user, sizeof(next));
            ReleaseBlock(user);
            user = next;
        }
        cache->heads[c] = nullptr;
        cache->counts[c] = 0;
    }
    // Last step: after this store another thread may adopt the record, so its lists have to be
    // empty by now.
    cache->inUse.store(false, std::memory_order_release);
}

// Addresses in the same 64 MiB range share a shard; the product's top four bits give 0 to 15. Pass
// the user pointer, not the system block, which can start in the range below and lead to another
// shard.
template <class LLAlloc>
typename VorlaDefaultAllocator<LLAlloc>::Shard& VorlaDefaultAllocator<LLAlloc>::ShardFor(const void* ptr) const
{
    uint64_t chunk = reinterpret_cast<uintptr_t>(ptr) >> 26;
    return m_Shards[(chunk * 0x9E3779B97F4A7C15ull) >> 60];
}

// Reserved and bookkeeping bytes follow from the count. The counters are per shard and written
// under the shard's lock, so a block costs no atomic read-modify-write beyond the lock itself.
template <class LLAlloc>
void VorlaDefaultAllocator<LLAlloc>::CountAllocation(Shard& shard, size_t size)
{
    shard.count.store(shard.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    shard.allocated.store(shard.allocated.load(std::memory_order_relaxed) + size, std::memory_order_relaxed);
}

template <class LLAlloc>
void VorlaDefaultAllocator<LLAlloc>::CountDeallocation(Shard& shard, size_t size)
{
    shard.count.store(shard.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    shard.allocated.store(shard.allocated.load(std::memory_order_relaxed) - size, std::memory_order_relaxed);
}

// Raises the peak to the current total and gives the thread's record the headroom left: the total
// cannot pass the peak before the record's bytes pass the limit, unless bytes come through the
// shards, which ChargePeak takes off the headroom.
template <class LLAlloc>
void VorlaDefaultAllocator<LLAlloc>::RaisePeak(HeapThreadCache* cache)
{
    size_t total = GetAllocatedMemorySize();
    size_t peak = m_PeakAllocatedBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads `peak`, so the loop ends once this total is stored or another
    // thread has stored one at least as high.
    while (total > peak && !m_PeakAllocatedBytes.compare_exchange_weak(peak, total, std::memory_order_relaxed))
    {
    }
    // True just after a successful exchange, which leaves `peak` at the old value. The headroom
    // below must then be 0.
    if (total > peak)
    {
        peak = total;
    }
    if (cache != nullptr)
    {
        // With a peak of 256, a total of 192 and 100 bytes in the record, the limit is 164: the
        // record may grow by 64 before the peak has to be looked at again.
        cache->peakLimit = cache->bytes.load(std::memory_order_relaxed) + static_cast<int64_t>(peak - total);
    }
}

template <class LLAlloc>
void VorlaDefaultAllocator<LLAlloc>::RaisePeakOf(HeapThreadCache* cache)
{
    static_cast<VorlaDefaultAllocator*>(static_cast<BaseAllocator*>(cache->heap))->RaisePeak(cache);
}

// Saves summing the shards and records on most calls while the total is well under the peak. With
// limit 100 and 40 bytes in the record, a charge of 50 lowers the limit to 50 and returns; a
// further 20 makes it 30, below 40, and RaisePeak runs. Without a record each charge sums up.
template <class LLAlloc>
void VorlaDefaultAllocator<LLAlloc>::ChargePeak(HeapThreadCache* cache, size_t size)
{
    if (cache != nullptr)
    {
        cache->peakLimit -= static_cast<int64_t>(size);
        if (cache->bytes.load(std::memory_order_relaxed) <= cache->peakLimit)
        {
            return;
        }
    }
    RaisePeak(cache);
}

template <class LLAlloc>
size_t VorlaDefaultAllocator<LLAlloc>::GetAllocatedMemorySize() const
{
    size_t total = 0;
    for (const Shard& shard : m_Shards)
    {
        total += shard.allocated.load(std::memory_order_relaxed);
    }
    for (HeapThreadCache* c = m_CacheRecords.load(std::memory_order_acquire); c != nullptr; c = c->next)
    {
        // A record goes negative when its thread caches blocks that were counted elsewhere: 64
        // bytes added in a shard and freed into a cache leave -64 here. The cast wraps, and the
        // unsigned sum still comes out right.
        total += static_cast<size_t>(c->bytes.load(std::memory_order_relaxed));
    }
    return total;
}

// The stored peak can lag behind rises that have not reached a limit yet, so the current total is
// compared as well; it is not written back.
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
    for (HeapThreadCache* c = m_CacheRecords.load(std::memory_order_acquire); c != nullptr; c = c->next)
    {
        total += c->count.load(std::memory_order_relaxed);
    }
    return static_cast<int32_t>(total);
}

// The alignment must be a power of two of at least 16, as TryDeallocate and Contains refuse
// pointers off a 16-byte boundary. The header and the statistics take the requested size, not the
// rounded room.
template <class LLAlloc>
void* VorlaDefaultAllocator<LLAlloc>::Allocate(size_t size, size_t alignment)
{
    // Keeps the sum in SystemSize from wrapping and the size from losing its top bit in the
    // header's shift. It also keeps a live size below kCachedSize.
    if (size > SIZE_MAX / 2 - alignment - 8)
    {
        return nullptr;
    }
    bool small = m_CacheSlot >= 0 && size <= HeapThreadCache::kMaxSize;
    // Big blocks use the record too, for the peak's headroom.
    HeapThreadCache* cache = m_CacheSlot >= 0 ? ThreadCache() : nullptr;
    // Cached blocks promise no more than 16-byte alignment, so stricter requests go to the system.
    // Size 0 is looked up as 1 and shares the smallest class.
    if (small && cache != nullptr && alignment == 16)
    {
        if (void* user = cache->TryAllocate(size != 0 ? size : 1))
        {
            return user;
        }
    }
    // A small block gets the room of its whole size class, so that any request of the class can
    // reuse it from a thread cache.
    size_t room = small ? (size + 15) & ~size_t(15) : size;
    // Sanitizer builds end the system block exactly at the user data, so an overflow leaves it.
    void* block = kSanitizerHeap ? LLAlloc::AlignedMalloc(alignment, room + alignment)
                                 : LLAlloc::Malloc(AlignedBlock::SystemSize(room, alignment));
    if (block == nullptr)
    {
        return nullptr;
    }
    void* user = AlignedBlock::Place(block, size, alignment);
    bool recorded;
    {
        Shard& shard = ShardFor(user);
        AllocatorLockScope<AllocatorSpinLock> lock(shard.lock);
        recorded = shard.index.Insert(user);
        if (recorded)
        {
            CountAllocation(shard, size);
            if (small && cache != nullptr)
            {
                // The free of this block will most likely find its leaf here.
                cache->RememberLeaf(user, shard.index.LeafWordsUnlocked(user));
            }
        }
    }
    if (!recorded)
    {
        // An unrecorded block could never be freed safely: treat it as a refusal.
        LLAlloc::Free(block);
        return nullptr;
    }
    ChargePeak(cache, size);
    return user;
}

// True means the pointer was null or is now freed; false means it is no live block of this heap
// and nothing was changed.
template <class LLAlloc>
bool VorlaDefaultAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
    {
        return true;
    }
    if ((reinterpret_cast<uintptr_t>(ptr) & 15) != 0)
    {
        return false; // user pointers are 16-byte aligned; this one is inside a granule
    }
    if (m_CacheSlot >= 0)
    {
        // Only a recorded pointer is read; its header tells a live block from a cached one.
        HeapThreadCache* cache = ThreadCache();
        if (cache != nullptr)
        {
            // The first try covers leaves the thread already remembers. On a miss LearnLeaf either
            // proves the pointer unrecorded or supplies the leaf for a second try; a recorded
            // block still declined goes on to the locked path.
            if (cache->TryFree(ptr))
            {
                return true;
            }
            if (!LearnLeaf(cache, ptr))
            {
                return false;
            }
            if (cache->TryFree(ptr))
            {
                return true;
            }
        }
        else if (!ShardFor(ptr).index.ContainsUnlocked(ptr))
        {
            return false;
        }
    }
    {
        Shard& shard = ShardFor(ptr);
        AllocatorLockScope<AllocatorSpinLock> lock(shard.lock);
        // Contains must come first, since the header may be read only for a recorded pointer. The
        // size test refuses a block that already sits in a cache.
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

// On success the old pointer is no longer valid, even if the address is unchanged. Size 0 is not a
// free here: it yields a block of size 0.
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
    // Read now, because Realloc may move the block and Place later rewrites the header.
    size_t oldSize = AlignedBlock::UserSize(ptr);
    size_t oldPadding = AlignedBlock::Padding(ptr);
    if (kSanitizerHeap)
    {
        if (!Contains(ptr))
        {
            return nullptr;
        }
        // Sanitizer blocks come from AlignedMalloc with their own layout, so a resize is a new
        // block, a copy and a free. If the new block is refused, the old one stays live.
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
    // Same rounding as in Allocate: 100 bytes get room for 112, because a later free may cache the
    // block for any request of its class.
    size_t room = m_CacheSlot >= 0 && size <= HeapThreadCache::kMaxSize ? (size + 15) & ~size_t(15) : size;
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
    // The new start may sit differently against the boundary. A block 16 bytes past a 64-byte
    // boundary, now asked for alignment 64, gets padding 40; data that was 16 bytes into the block
    // moves to 48.
    size_t padding = (alignment - 1) & (0 - start - 8);
    uint8_t* user = static_cast<uint8_t*>(block) + padding + 8;
    if (padding != oldPadding)
    {
        // Runs before Place, whose 0xAA fill could otherwise overwrite data still lying at the old
        // offset. Old and new ranges can overlap, hence memmove.
        memmove(user, static_cast<uint8_t*>(block) + oldPadding + 8, oldSize < size ? oldSize : size);
    }
    AlignedBlock::Place(block, size, alignment);
    bool recorded;
    {
        Shard& shard = ShardFor(user);
        AllocatorLockScope<AllocatorSpinLock> lock(shard.lock);
        recorded = shard.index.Insert(user);
        if (recorded)
        {
            CountAllocation(shard, size);
        }
    }
    if (!recorded)
    {
        LLAlloc::Free(block);
        return nullptr;
    }
    // Takes the record the thread already has and creates none; with null, ChargePeak sums the
    // totals directly.
    ChargePeak(m_CacheSlot >= 0 ? t_HeapCaches[m_CacheSlot] : nullptr, size);
    return user;
}

template <class LLAlloc>
bool VorlaDefaultAllocator<LLAlloc>::Contains(const void* ptr) const
{
    if ((reinterpret_cast<uintptr_t>(ptr) & 15) != 0)
    {
        return false;
    }
    Shard& shard = ShardFor(ptr);
    AllocatorLockScope<AllocatorSpinLock> lock(shard.lock);
    return shard.index.Contains(ptr) && AlignedBlock::UserSize(ptr) != kCachedSize;
}

// Reads the header without an ownership test, so the pointer must be a live block of this heap.
// The result is the requested size: 100 stays 100 although its room may be 112.
template <class LLAlloc>
size_t VorlaDefaultAllocator<LLAlloc>::GetPtrSize(const void* ptr) const
{
    return AlignedBlock::UserSize(ptr);
}

// Locks the shards one after another, so under parallel traffic the sum is no single snapshot.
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

// A single block of 100 bytes reads as 123. The index's nodes are left out here and appear just in
// the bookkeeping figure.
template <class LLAlloc>
size_t VorlaDefaultAllocator<LLAlloc>::GetReservedMemorySize() const
{
    return GetAllocatedMemorySize() + kBlockOverhead * static_cast<size_t>(GetNumberOfAllocations());
}

// The member definitions live in this source file, so a heap over another low-level allocator
// needs its own instantiation here to link.
template class VorlaDefaultAllocator<LowLevelAllocator>;
