// The chained blob allocator: bump allocation inside blocks, blocks of their own for large
// requests, the reserved first block, and null when no block can be had.
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/KinovoAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
using kinovo::memory::ChainedAllocator;

// Hands out blocks from the heap until `refuseAfter` have been given, and records their sizes.
class BlockSource final : public kinovo::memory::Allocator
{
public:
    // The limit counts grants, not blocks in use: a refused call records nothing, and Deallocate
    // gives no allowance back. With refuseAfter at 1 the first request is served and later ones
    // get null, even once that block is freed.
    void* Allocate(size_t size, size_t alignment) override
    {
        if (sizes.size() >= refuseAfter)
        {
            return nullptr;
        }
        sizes.push_back(size);
        alignments.push_back(alignment);
        ++live;
        return heap.Allocate(size, alignment);
    }

    void Deallocate(void* pointer) override
    {
        --live;
        heap.Deallocate(pointer);
    }

    kinovo::memory::KinovoAllocator heap{kMemDefault};
    size_t refuseAfter = SIZE_MAX;
    std::vector<size_t> sizes;
    std::vector<size_t> alignments;
    // Blocks granted and not yet returned. Zero after Reset or after the destructor shows that the
    // whole chain went back to the source.
    int live = 0;
};

std::vector<size_t> Capacities(const ChainedAllocator& allocator)
{
    std::vector<size_t> capacities;
    for (size_t i = 0; i < allocator.GetBlockCount(); ++i)
    {
        capacities.push_back(allocator.GetBlockCapacity(i));
    }
    return capacities;
}
} // namespace

TEST(ChainedAllocator, BumpsInsideBlocksAndChainsNewOnes)
{
    struct Request
    {
        size_t size;
        size_t alignment;
    };

    struct Case
    {
        const char* what;
        std::vector<Request> requests;
        std::vector<size_t> capacities;
    };

    // In the first case the data end at offsets 3, 32 and 132, inside one block of 256. In the
    // second, 1000 bytes at alignment 16 get 1000 + 15 = 1015, room for the worst padding, and the
    // 16 bytes after them no longer fit there. In the third, 200 + 60 = 260 passes 256.
    const Case cases[] = {
        {"small requests share the first block", {{3, 1}, {16, 16}, {100, 4}}, {256}},
        {"a request above the block size gets its own block, the next one a normal block",
         {{8, 4}, {1000, 16}, {16, 16}},
         {256, 1015, 256}},
        {"a request that passes the rest of the block starts the next", {{200, 4}, {60, 4}}, {256, 256}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Declared before the allocator, so it is destroyed after it and can still take blocks
        // back when a failed ASSERT leaves the test early.
        BlockSource source;
        ChainedAllocator allocator(256, &source);
        for (const Request& request : c.requests)
        {
            uint8_t* p = static_cast<uint8_t*>(allocator.Allocate(request.size, request.alignment));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % request.alignment, 0u);
            EXPECT_TRUE(allocator.Contains(p, request.size));
        }
        EXPECT_EQ(Capacities(allocator), c.capacities);
        for (size_t i = 0; i < source.sizes.size(); ++i)
        {
            // Each block costs 39 bytes on top of its capacity: 256 asks the source for 295, and
            // 1015 asks for 1054.
            EXPECT_EQ(source.sizes[i], c.capacities[i] + 39) << "header, gap and data";
            EXPECT_EQ(source.alignments[i], 16u);
        }
        allocator.Reset();
        EXPECT_EQ(source.live, 0);
    }
}

TEST(ChainedAllocator, AlignmentAfterAnOddRecordSkipsToTheNextMultiple)
{
    ChainedAllocator allocator(4096);
    uint8_t* record = static_cast<uint8_t*>(allocator.Allocate(3, 1));
    uint8_t* aligned = static_cast<uint8_t*>(allocator.Allocate(16, 16));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % 16, 0u) << "data begin at a 16-byte boundary";
    // The record ends at offset 3, so the next multiple of 16 is 16. The aligned request then ends
    // at 32, which already suits the alignment of 4 and needs no padding.
    EXPECT_EQ(aligned - record, 16);
    uint8_t* next = static_cast<uint8_t*>(allocator.Allocate(4, 4));
    EXPECT_EQ(next - aligned, 16) << "bumped right behind the last one";
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
}

TEST(ChainedAllocator, ResetFreesEveryBlockAndTheNextAllocationStartsAFreshChain)
{
    BlockSource source;
    ChainedAllocator allocator(64, &source);
    allocator.Allocate(40, 4);
    // 40 + 40 = 80 passes the block size of 64, so this call opens the second block.
    allocator.Allocate(40, 4);
    ASSERT_EQ(allocator.GetBlockCount(), 2u);
    allocator.Reset();
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
    EXPECT_EQ(source.live, 0);
    void* p = allocator.Allocate(8, 8);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(Capacities(allocator), std::vector<size_t>{64});
    EXPECT_EQ(source.sizes.size(), 3u) << "nothing of the old chain is reused";
}

TEST(ChainedAllocator, ReserveSizesTheFirstBlockExactlyAndLaterOnesAtLeastTheBlockSize)
{
    BlockSource source;
    {
        ChainedAllocator allocator(4096, &source);
        allocator.Reserve(0);
        EXPECT_EQ(allocator.GetBlockCount(), 0u);
        allocator.Reserve(1000);
        EXPECT_EQ(Capacities(allocator), std::vector<size_t>{1000});
        void* p = allocator.Allocate(900, 16);
        EXPECT_TRUE(allocator.Contains(p, 900)) << "records of the reserved size cost one block";
        EXPECT_EQ(allocator.GetBlockCount(), 1u);
        // Exactly 100 bytes are left in the first block, yet Reserve still adds one. The 100 is
        // raised to the block size of 4096, while 5000 is above it and is taken as it is.
        allocator.Reserve(100);
        allocator.Reserve(5000);
        EXPECT_EQ(Capacities(allocator), (std::vector<size_t>{1000, 4096, 5000}));
        // The first block has too little left for 4000 bytes, so an unchanged count of 3 means
        // that a reserved block served them.
        void* q = allocator.Allocate(4000, 4);
        EXPECT_TRUE(allocator.Contains(q, 4000));
        EXPECT_EQ(allocator.GetBlockCount(), 3u) << "the bump position moved to the last reserved block";
    }
    EXPECT_EQ(source.live, 0) << "the destructor resets";
}

TEST(ChainedAllocator, AllocateAnswersNullWhenNoBlockCanBeHad)
{
    BlockSource refuseAll;
    refuseAll.refuseAfter = 0;
    ChainedAllocator empty(256, &refuseAll);
    EXPECT_EQ(empty.Allocate(8, 4), nullptr);
    EXPECT_EQ(empty.GetBlockCount(), 0u);

    BlockSource refuseSecond;
    refuseSecond.refuseAfter = 1;
    ChainedAllocator oneBlock(256, &refuseSecond);
    void* first = oneBlock.Allocate(200, 4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(oneBlock.Allocate(100, 4), nullptr);
    EXPECT_EQ(oneBlock.GetBlockCount(), 1u);
    EXPECT_NE(oneBlock.Allocate(40, 4), nullptr) << "what fits the block is still served";
    // The bump position is 240 here. Adding SIZE_MAX - 8 to it wraps round to 231, which would
    // seem to fit in the block of 256, so the room must be checked without letting the sum
    // overflow.
    EXPECT_EQ(oneBlock.Allocate(SIZE_MAX - 8, 16), nullptr);
}
