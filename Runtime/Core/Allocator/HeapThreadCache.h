#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

// One thread's cache of freed small blocks for one general heap, with the statistics of the
// thread's cached traffic. The hit paths are inline so that the memory manager's common small
// allocation and free cost no call; everything else goes through the heap.
//
// A cached block stays recorded in the heap's ownership index and its header carries a size no
// live block can have. The record outlives its thread: when the thread ends its blocks go back
// to the system and the record, counters included, is taken over by the next thread that needs
// one, so the heap's totals (the shards' counts plus every record's) stay exact.
struct alignas(64) HeapThreadCache
{
    static constexpr size_t kMaxSize = 256;
    static constexpr int kClasses = kMaxSize / 16 + 1;
    static constexpr uint32_t kDepth = 64;
    static constexpr int kLeafWays = 8;
    static constexpr size_t kCachedSize = SIZE_MAX / 2; // the header size of a cached block

    // Written by the owning thread only, read by anyone: blocks handed out from the cache count
    // up, blocks freed into it count down.
    std::atomic<int64_t> count{0};
    std::atomic<int64_t> bytes{0};
    // `bytes` may rise to this before the heap's peak can have been passed; above it the heap
    // works out its total again (the owner's own value).
    int64_t peakLimit = 0;
    void* heads[kClasses] = {}; // a cached block's first word links to the next one
    uint32_t counts[kClasses] = {};
    // The index leaves met last, by 8 KiB address range: the leaf's bit words, which stay where
    // they are for the heap's life, so a free can test ownership without walking the index.
    uintptr_t leafKeys[kLeafWays];
    const std::atomic<uint64_t>* leafWords[kLeafWays] = {};
    // Brings the heap's peak up to date and sets `peakLimit`.
    void (*raisePeak)(HeapThreadCache* cache) = nullptr;
    void* heap = nullptr;
    HeapThreadCache* next = nullptr;
    std::atomic<bool> inUse{true};

    HeapThreadCache() { ForgetLeaves(); }

    void ForgetLeaves()
    {
        for (uintptr_t& key : leafKeys)
        {
            key = UINTPTR_MAX;
        }
    }

    void RememberLeaf(const void* ptr, const std::atomic<uint64_t>* words)
    {
        uintptr_t key = reinterpret_cast<uintptr_t>(ptr) >> 13;
        leafKeys[key & (kLeafWays - 1)] = key;
        leafWords[key & (kLeafWays - 1)] = words;
    }

    // A cached block for a request of 1 to kMaxSize bytes at alignment 16, or null.
    void* TryAllocate(size_t size)
    {
        size_t sizeClass = (size + 15) >> 4;
        uint8_t* user = static_cast<uint8_t*>(heads[sizeClass]);
        if (user == nullptr)
        {
            return nullptr;
        }
        memcpy(&heads[sizeClass], user, sizeof(void*));
        --counts[sizeClass];
        uint64_t header;
        memcpy(&header, user - 8, 8);
        header = (static_cast<uint64_t>(size) << 1) | (header & 1);
        memcpy(user - 8, &header, 8);
        count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        int64_t now = bytes.load(std::memory_order_relaxed) + static_cast<int64_t>(size);
        bytes.store(now, std::memory_order_relaxed);
        if (now > peakLimit)
        {
            raisePeak(this);
        }
        return user;
    }

    // Keeps the block when its leaf is known here, it is a live block of the heap and there is
    // room; false leaves everything as it was (the heap then decides).
    bool TryFree(void* ptr)
    {
        uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        uintptr_t key = address >> 13;
        int way = static_cast<int>(key & (kLeafWays - 1));
        if (leafKeys[way] != key || (address & 15) != 0)
        {
            return false;
        }
        uint64_t word = leafWords[way][(address >> 9) & 15].load(std::memory_order_relaxed);
        if ((word & (uint64_t(1) << ((address >> 4) & 31))) == 0)
        {
            return false;
        }
        uint8_t* user = static_cast<uint8_t*>(ptr);
        uint64_t header;
        memcpy(&header, user - 8, 8);
        size_t size = static_cast<size_t>(header >> 1);
        size_t sizeClass = (size + 15) >> 4;
        if (size > kMaxSize || counts[sizeClass] >= kDepth)
        {
            return false; // a cached block (a double free), a big block, or a full class
        }
        memcpy(user, &heads[sizeClass], sizeof(void*));
        heads[sizeClass] = user;
        ++counts[sizeClass];
        header = (static_cast<uint64_t>(kCachedSize) << 1) | (header & 1);
        memcpy(user - 8, &header, 8);
        count.store(count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        bytes.store(bytes.load(std::memory_order_relaxed) - static_cast<int64_t>(size), std::memory_order_relaxed);
        return true;
    }
};

// The calling thread's caches, one slot per cached heap; slot 0 belongs to the memory manager's
// "ALLOC_DEFAULT", whose hits the manager's inline entry points serve. Constant-initialised, so
// it is read without a guard from the first allocation of the process.
constexpr int kHeapCacheSlots = 8;
extern constinit thread_local HeapThreadCache* t_HeapCaches[kHeapCacheSlots];
