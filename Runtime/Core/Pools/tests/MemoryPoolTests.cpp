/*
 * Exercises the fixed-size block pool through its life: size rounding, growth by whole chunks,
 * refusal of oversized requests, an empty pool that may not grow, and teardown through the pool
 * registry. The first four tests keep their pool on the stack, while the last builds its pools in
 * labelled memory and hands them to the registry, which destroys them. That registry is shared
 * state, so the last test clears it before use.
 */
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Pools/MemoryPool.h"

#include <gtest/gtest.h>

#include <new>
#include <set>
#include <string>

TEST(MemoryPool, RoundsBlockAndChunkSizes)
{
    // A request of 4 bytes gives 8-byte blocks and 5000 gives 8192-byte chunks, so a chunk holds
    // 8192 / 8 = 1024 blocks. No chunk exists until the first allocation.
    MemoryPool pool(false, "mempoolalloc", 4, 5000, kMemPoolAlloc, 16);
    EXPECT_EQ(pool.GetBlockSize(), 8);
    EXPECT_EQ(pool.GetChunkSize(), 8192);
    EXPECT_EQ(pool.GetBlocksPerChunk(), 1024);
    EXPECT_EQ(pool.GetChunkCount(), 0u);
}

TEST(MemoryPool, GrowsOneChunkWhenTheFreeListRunsOut)
{
    MemoryPool pool(false, "EventManager", 64, 4096, kMemPoolAlloc, 16);
    const int perChunk = pool.GetBlocksPerChunk();
    ASSERT_EQ(perChunk, 64);
    std::set<void*> blocks;
    void* first = pool.Allocate();
    ASSERT_NE(first, nullptr);
    blocks.insert(first);
    // Starts at 1 because one block is already out; the loop takes the other 63 and leaves the
    // chunk exactly used up.
    for (int i = 1; i < perChunk; ++i)
    {
        void* block = pool.Allocate(64);
        // Blocks of a fresh chunk come out in address order.
        EXPECT_EQ(block, static_cast<char*>(first) + i * 64);
        blocks.insert(block);
    }
    EXPECT_EQ(pool.GetChunkCount(), 1u);
    void* next = pool.Allocate();
    EXPECT_EQ(pool.GetChunkCount(), 2u);
    EXPECT_EQ(blocks.count(next), 0u);
    // A freed block is the next one handed out; null is ignored.
    pool.Deallocate(first);
    pool.Deallocate(nullptr);
    EXPECT_EQ(pool.Allocate(), first);
    pool.Deallocate(next);
}

TEST(MemoryPool, RefusesRequestsLargerThanTheBlock)
{
    MemoryPool pool(false, "SpriteIntermediateRenderer", 32, 4096, kMemPoolAlloc, 16);
    testing::internal::CaptureStdout();
    EXPECT_EQ(pool.Allocate(33), nullptr);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("requested larger amount than block size! requested: 33, blocksize: 32"), std::string::npos);
    // The size check comes before growth, so a refused request leaves no chunk behind.
    EXPECT_EQ(pool.GetChunkCount(), 0u);
}

TEST(MemoryPool, WithoutGrowthAnEmptyPoolGivesNull)
{
    MemoryPool pool(false, "mempoolalloc", 16, 4096, kMemPoolAlloc, 16);
    // A new pool owns no chunk, so even its first allocation needs growth.
    pool.SetAllowGrow(false);
    EXPECT_EQ(pool.Allocate(), nullptr);
}

TEST(MemoryPool, RegisteredPoolsAreDestroyedTogether)
{
    // Starts from an empty registry, so that the count of 3 below is exact.
    StaticDestroyMemoryPools();
    StaticInitializeMemoryPools();
    for (int i = 0; i < 3; ++i)
    {
        void* memory = MemAllocLabelled(sizeof(MemoryPool), kMemPoolAlloc, 16, "", __LINE__);
        MemoryPool* pool = new (memory) MemoryPool(false, "mempoolalloc", 24, 4096, kMemPoolAlloc, 16);
        EXPECT_NE(pool->Allocate(), nullptr);
        RegisterMemoryPool(pool);
    }
    EXPECT_EQ(GetRegisteredMemoryPoolCount(), 3u);
    // Leak checking under the sanitizer confirms that the pools and their chunks are freed.
    StaticDestroyMemoryPools();
    EXPECT_EQ(GetRegisteredMemoryPoolCount(), 0u);
}
