/*
 * Checks the heaps from the outside: block layout byte by byte, exact ownership answers, and
 * statistics that return to zero once the blocks are freed. Most tests build their own heap or
 * index on the stack, so counts start from zero and can be compared exactly; the cached heap is
 * the exception and lives for the whole process. The pool tests depend on the order of their
 * requests, as each size is chosen against the space the earlier ones left. Memory from plain
 * malloc stands for pointers the heaps must refuse.
 */
#include "Runtime/Core/Allocator/AllocationIndex.h"
#include "Runtime/Core/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Core/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/VorlaDefaultAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
using DefaultHeap = VorlaDefaultAllocator<LowLevelAllocator>;
using PoolHeap = DynamicHeapAllocator<LowLevelAllocator>;

} // namespace

// Places a 40-byte block at chosen offsets and reads the raw bytes back, so a change of the header
// format shows up here even if Place and its readers still agree with each other.
TEST(VorlaDefaultAllocator, HeaderAndPaddingLayout)
{
    struct Case
    {
        size_t blockOffset; // from a 64-byte boundary
        size_t alignment;
        size_t padding;
    };

    // The padding fills up to the boundary after 8 header bytes: offset 40 with alignment 64 needs
    // 16, as 40 + 16 + 8 = 64. Offset 8 with alignment 16 needs none, which covers the header with
    // a clear flag.
    const Case cases[] = {{8, 16, 0}, {0, 16, 8}, {0, 32, 24}, {16, 32, 8}, {40, 64, 16}};
    // The 64-byte alignment makes an offset in the buffer equal to the address modulo 64, the
    // largest alignment in the cases.
    alignas(64) uint8_t buffer[256];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "offset " << c.blockOffset << " alignment " << c.alignment);
        memset(buffer, 0, sizeof(buffer));
        uint8_t* block = buffer + c.blockOffset;
        uint8_t* p = static_cast<uint8_t*>(AlignedBlock::Place(block, 40, c.alignment));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
        EXPECT_EQ(static_cast<size_t>(p - block), c.padding + 8);
        uint64_t header;
        memcpy(&header, p - 8, 8);
        EXPECT_EQ(header, (uint64_t(40) << 1) | (c.padding != 0 ? 1 : 0));
        if (c.padding != 0)
        {
            uint32_t length;
            memcpy(&length, p - 12, 4);
            EXPECT_EQ(length, c.padding);
            // Stops four bytes early, where the length overwrites the fill. For padding 8 that
            // leaves bytes 0 to 3 to compare.
            for (size_t i = 0; i < c.padding - 4; ++i)
            {
                EXPECT_EQ(block[i], 0xAA);
            }
        }
        EXPECT_EQ(AlignedBlock::UserSize(p), 40u);
        EXPECT_EQ(AlignedBlock::SystemBlock(p), block);
    }
}

// Runs without the thread cache, so a freed block leaves the index at once and the bookkeeping
// figure can drop.
TEST(VorlaDefaultAllocator, ContainsIsExactAndStatisticsFollowBlocks)
{
    DefaultHeap heap("test");
    void* foreign = malloc(64);
    uint8_t* p = static_cast<uint8_t*>(heap.Allocate(100, 16));
    EXPECT_TRUE(heap.Contains(p));
    EXPECT_FALSE(heap.Contains(p + 16)) << "an address inside the block is not its user pointer";
    EXPECT_FALSE(heap.Contains(p + 8)) << "nor is one inside the user pointer's 16-byte granule";
    EXPECT_FALSE(heap.TryDeallocate(p + 8));
    EXPECT_FALSE(heap.Contains(foreign));
    EXPECT_FALSE(heap.Contains(nullptr));
    EXPECT_FALSE(heap.TryDeallocate(foreign)) << "a foreign pointer is refused, not freed";
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 100u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 100u + 23u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1);
    // Taken while the block is live; the free must lower it by the fixed charge of 23 and one
    // leaf, while nodes above the leaf may remain.
    size_t bookkeeping = heap.GetBookkeepingMemorySize();
    heap.Deallocate(p);
    EXPECT_EQ(heap.GetBookkeepingMemorySize(), bookkeeping - 23 - AllocationIndex::kLeafBytes)
        << "the only block of its 8 KiB range frees the leaf";
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    // The peak outlasts the free that brought the total back to 0.
    EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), 100u);
    free(foreign);
}

// The reused block never passes through a shard's counters again, so the peak is right only if the
// thread's record reports its own rise.
TEST(VorlaDefaultAllocator, PeakCountsBlocksReusedFromTheThreadCache)
{
    // Lives for the process: a cached heap's records outlive it and its threads' caches.
    static DefaultHeap* heap = []
    {
        DefaultHeap* cached = new DefaultHeap("cached test");
        cached->EnableThreadCache();
        return cached;
    }();
    void* a = heap->Allocate(64, 16);
    heap->Deallocate(a); // kept for reuse where the cache is on
    void* b = heap->Allocate(128, 16);
    // With the cache on this reuses the first block. The shards hold 64 + 128 = 192 and the record
    // goes from -64 back to 0, so the total climbs from 128 to 192 through the record alone.
    void* c = heap->Allocate(64, 16);
    EXPECT_EQ(heap->GetAllocatedMemorySize(), 192u);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 2);
    heap->Deallocate(b);
    heap->Deallocate(c);
    EXPECT_EQ(heap->GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap->GetPeakAllocatedMemorySize(), 192u);
}

// Grows the block and raises its alignment in one call, so the data may have to shift inside the
// resized system block as well as move with it.
TEST(VorlaDefaultAllocator, ReallocateKeepsDataAndAlignment)
{
    DefaultHeap heap("test");
    uint8_t* p = static_cast<uint8_t*>(heap.Allocate(64, 16));
    for (int i = 0; i < 64; ++i)
    {
        // Values 1 to 64 differ from each other and from zero, so shifted or cleared bytes are
        // noticed.
        p[i] = static_cast<uint8_t>(i + 1);
    }
    uint8_t* q = static_cast<uint8_t*>(heap.Reallocate(p, 100000, 64));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 64, 0u);
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ(q[i], i + 1);
    }
    EXPECT_TRUE(heap.Contains(q));
    // The old 64 bytes must be counted off: a total of 100064 would mean both blocks were still
    // charged.
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 100000u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1);
    heap.Deallocate(q);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
}

// The addresses are plain numbers turned into pointers. The index treats them as keys, and the
// test never reads through them.
TEST(AllocationIndex, RecordsAddressesAcrossManyRegions)
{
    // More 4 GiB regions than a fixed table could hold, including the top of the address space.
    AllocationIndex index;
    std::vector<uintptr_t> addresses;
    for (uint64_t region = 0; region < 40; ++region)
    {
        // The upper halves run from 0x5555 in steps of 0x1F3 up to 0xA15A, so each address lies in
        // a 4 GiB region of its own with the same lower half.
        addresses.push_back((region * 0x1F3ull + 0x5555) << 32 | 0x12345670);
    }
    // The last 16-byte granule there is. Adding 16 wraps to address 0, which must not be reported
    // as recorded.
    addresses.push_back(0xFFFFFFFFFFFFFFF0ull);
    addresses.push_back(0x10);
    for (uintptr_t a : addresses)
    {
        ASSERT_TRUE(index.Insert(reinterpret_cast<void*>(a)));
    }
    for (uintptr_t a : addresses)
    {
        EXPECT_TRUE(index.Contains(reinterpret_cast<void*>(a)));
        EXPECT_FALSE(index.Contains(reinterpret_cast<void*>(a + 16)));
        // Flipping bit 40 shifts the region number by 0x100. Recorded regions differ by multiples
        // of 0x1F3, so the result is never another recorded address.
        EXPECT_FALSE(index.Contains(reinterpret_cast<void*>(a ^ (uint64_t(1) << 40))));
    }
    for (uintptr_t a : addresses)
    {
        EXPECT_TRUE(index.Remove(reinterpret_cast<void*>(a)));
        EXPECT_FALSE(index.Contains(reinterpret_cast<void*>(a)));
        // A second removal must report failure and leave the addresses still waiting in the loop
        // untouched, which the next rounds confirm.
        EXPECT_FALSE(index.Remove(reinterpret_cast<void*>(a)));
    }
}

// Ownership has to be told apart from other malloc memory, so the foreign block is tested both for
// containment and for a refused free.
TEST(IphoneNewLabelAllocator, OwnsOnlyItsOwnBlocks)
{
    IphoneNewLabelAllocator heap;
    void* foreign = malloc(32);
    void* p = heap.Allocate(24, 16);
    EXPECT_STREQ(heap.GetName(), "IOS new_delete");
    EXPECT_TRUE(heap.Contains(p));
    EXPECT_FALSE(heap.Contains(nullptr));
    EXPECT_FALSE(heap.Contains(foreign));
    EXPECT_FALSE(heap.TryDeallocate(foreign));
    // A lower bound is enough here, because the reported size may be larger than the request.
    EXPECT_GE(heap.GetPtrSize(p), 24u);
    // Raises size and alignment together; from here on just the returned pointer may be used.
    void* q = heap.Reallocate(p, 4096, 32);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 32, 0u);
    EXPECT_TRUE(heap.TryDeallocate(q));
    EXPECT_FALSE(heap.Contains(q));
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    free(foreign);
}

TEST(DynamicHeapAllocator, PoolsAndLargeBlocksFollowTheSizeRules)
{
    const size_t poolSize = 65536;
    PoolHeap heap(poolSize, 0, true, "test");
    // Exactly half the pool size, 32768, the smallest request this pool size sends to a block of
    // its own.
    uint8_t* large = static_cast<uint8_t*>(heap.Allocate(poolSize / 2, 16));
    EXPECT_EQ(heap.GetLargeBlockCount(), 1u) << "half a pool or more never makes a pool";
    EXPECT_EQ(heap.GetPoolCount(false), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), poolSize / 2);
    heap.Deallocate(large);

    void* small = heap.Allocate(100, 16);
    EXPECT_EQ(heap.GetPoolCount(false), 1u);
    EXPECT_EQ(heap.GetPoolCount(true), 0u) << "split size 0 puts every request on the large-pool list";
    EXPECT_EQ(heap.GetReservedMemorySize(), poolSize);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 112u) << "100 rounds to 112, a TLSF size class";

    large = static_cast<uint8_t*>(heap.Allocate(poolSize, 16));
    EXPECT_EQ(heap.GetLargeBlockCount(), 1u) << "a request of a whole pool skips the pools";
    EXPECT_EQ(heap.GetPoolCount(false), 1u);
    EXPECT_TRUE(heap.Contains(large));
    // A large block is known by its user pointer alone, unlike a pool, where an address in the
    // middle of a block also counts as contained.
    EXPECT_FALSE(heap.Contains(large + 16));
    EXPECT_TRUE(heap.Contains(static_cast<uint8_t*>(small) + 50)) << "any address inside a pool is contained";
    EXPECT_EQ(heap.GetPtrSize(large), poolSize);

    // A stack address lies in no pool and is no large block. The refusal must leave the two live
    // allocations counted.
    int outside = 0;
    EXPECT_FALSE(heap.TryDeallocate(&outside));
    EXPECT_EQ(heap.GetNumberOfAllocations(), 2);

    EXPECT_TRUE(heap.TryDeallocate(large));
    EXPECT_EQ(heap.GetLargeBlockCount(), 0u);
    EXPECT_TRUE(heap.TryDeallocate(small));
    EXPECT_EQ(heap.GetPoolCount(false), 0u) << "a pool whose last block is freed goes back at once";
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
}

// With pools of 1048576 bytes the limits are 262144 for a quarter and 524288 for a half. All
// requests stay below the half, so the pool count alone shows where each one was tried.
TEST(DynamicHeapAllocator, OnlyRequestsBelowAQuarterPoolScanOlderPools)
{
    const size_t poolSize = 1048576;
    PoolHeap heap(poolSize, 0, false, "test");
    void* a = heap.Allocate(400000, 16);
    void* b = heap.Allocate(400000, 16);
    ASSERT_EQ(heap.GetPoolCount(false), 1u);
    // The first pool has under 250000 bytes left after two blocks of 400000, so this one opens the
    // second pool.
    void* c = heap.Allocate(400000, 16);
    ASSERT_EQ(heap.GetPoolCount(false), 2u);
    heap.Deallocate(b); // the older pool now has room for most requests
    void* d = heap.Allocate(300000, 16);
    // The second pool now holds 400000 + 300000 + 300000 bytes, leaving less than 50000, while the
    // first has more than 600000 free.
    void* e = heap.Allocate(300000, 16);
    ASSERT_EQ(heap.GetPoolCount(false), 2u);

    // Just above the quarter of 262144: the full second pool is the newest, so a third is made
    // although the first could hold the request.
    void* f = heap.Allocate(270000, 16);
    EXPECT_EQ(heap.GetPoolCount(false), 3u) << "a quarter pool or more tries only the newest pool";
    // Slightly under half a pool, so it still belongs in a pool, and the third has room beside the
    // 270000 bytes.
    void* g = heap.Allocate(520000, 16);
    EXPECT_EQ(heap.GetPoolCount(false), 3u);
    void* h = heap.Allocate(250000, 16);
    EXPECT_EQ(heap.GetPoolCount(false), 3u) << "a smaller request finds room in an older pool";
    EXPECT_TRUE(heap.CheckIntegrity());

    // The second block is missing from the list because it was freed above to open room in the
    // first pool.
    for (void* p : {a, c, d, e, f, g, h})
    {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(heap.TryDeallocate(p));
    }
    EXPECT_EQ(heap.GetPoolCount(false), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
}

// Follows one block from pool to pool, out to a large block and back, with byte 0x5C as the
// content to carry along.
TEST(DynamicHeapAllocator, ReallocateMovesBetweenPoolAndLargeBlocks)
{
    PoolHeap heap(65536, 0, true, "test");
    uint8_t* p = static_cast<uint8_t*>(heap.Allocate(1000, 16));
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 1008u) << "1000 rounds to the 1008-byte class";
    memset(p, 0x5C, 1000);
    uint8_t* grown = static_cast<uint8_t*>(heap.Reallocate(p, 2000, 16));
    ASSERT_NE(grown, nullptr);
    // Index 999 is the last byte written, so this catches a copy that stops short.
    EXPECT_EQ(grown[999], 0x5C);
    // 70000 is more than the whole pool size of 65536, so the data must leave the pool for a large
    // block.
    uint8_t* large = static_cast<uint8_t*>(heap.Reallocate(grown, 70000, 16));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(heap.GetLargeBlockCount(), 1u);
    EXPECT_EQ(large[0], 0x5C);
    EXPECT_EQ(large[999], 0x5C);
    uint8_t* back = static_cast<uint8_t*>(heap.Reallocate(large, 500, 16));
    ASSERT_NE(back, nullptr);
    // After shrinking to 500 bytes, index 499 is the last one that may be read.
    EXPECT_EQ(back[499], 0x5C);
    EXPECT_EQ(heap.GetLargeBlockCount(), 0u);
    // Size 0 acts as a free: the null result is no failure, and the counts below must fall to zero
    // without a further Deallocate.
    EXPECT_EQ(heap.Reallocate(back, 0, 16), nullptr);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
}
