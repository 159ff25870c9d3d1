/*
 * Exercises the TLSF allocator on pools laid over plain vectors, checking its results through the
 * integrity check, the block walk and the returned pointers. The fixture gives each of its tests a
 * fresh 256 KiB pool, and a walk callback sums up the blocks for comparison with what the test
 * allocated. A check result of 0 means a consistent pool.
 */
#include "Runtime/Core/Allocator/Tlsf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
struct WalkRecord
{
    int blocks = 0;
    int used = 0;
    size_t total = 0;
    // Starting at 0 lets the first block pass the strictly ascending test.
    uintptr_t last = 0;
    bool ordered = true;
};

void RecordBlock(void* ptr, size_t size, int used, void* user)
{
    WalkRecord* record = static_cast<WalkRecord*>(user);
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    // Once false it stays false, so a single block out of address order marks the whole walk.
    record->ordered = record->ordered && address > record->last;
    record->last = address;
    ++record->blocks;
    record->used += used ? 1 : 0;
    record->total += size;
}

class TlsfPoolTest : public testing::Test
{
protected:
    static constexpr size_t kPoolBytes = 256 * 1024;

    void SetUp() override
    {
        // The count is in 8-byte elements, which also gives the pool 8-byte aligned memory. The
        // pool lives inside this vector, so the vector must not be resized while the pool is in
        // use.
        m_Memory.resize(kPoolBytes / 8);
        m_Pool = TlsfCreateWithPool(m_Memory.data(), kPoolBytes);
        ASSERT_NE(m_Pool, nullptr);
    }

    std::vector<uint64_t> m_Memory;
    TlsfPool m_Pool = nullptr;
};
} // namespace

TEST(Tlsf, RefusesPoolBelowMinimumSize)
{
    std::vector<uint64_t> memory(kTlsfMinimumPoolSize / 8);
    // The refusal is printed to stdout, so capturing has to start before the call.
    testing::internal::CaptureStdout();
    EXPECT_EQ(TlsfCreateWithPool(memory.data(), kTlsfMinimumPoolSize - 8), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "tlsf_create: Pool size must be at least 6576 bytes.\n");

    TlsfPool pool = TlsfCreateWithPool(memory.data(), kTlsfMinimumPoolSize);
    ASSERT_NE(pool, nullptr);
    void* block = TlsfMalloc(pool, 24);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(TlsfMalloc(pool, 24), nullptr) << "the minimum pool holds one minimum block";
    TlsfFree(pool, block);
    EXPECT_EQ(TlsfCheckPool(pool), 0);
}

TEST_F(TlsfPoolTest, AlignedBlocksAndCoalescingKeepThePoolSound)
{
    std::vector<void*> blocks;
    for (size_t alignment : {16u, 32u, 64u, 256u, 4096u})
    {
        void* p = TlsfMemalign(m_Pool, alignment, 100);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
        EXPECT_GE(TlsfBlockSize(p), 100u);
        blocks.push_back(p);
    }
    EXPECT_EQ(TlsfCheckPool(m_Pool), 0);
    for (void* p : blocks)
    {
        TlsfFree(m_Pool, p);
    }
    EXPECT_EQ(TlsfCheckPool(m_Pool), 0);
    WalkRecord record;
    TlsfWalkPool(m_Pool, RecordBlock, &record);
    EXPECT_EQ(record.blocks, 1) << "everything freed merges back into one block";
    EXPECT_EQ(record.used, 0);
}

TEST_F(TlsfPoolTest, ReallocGrowsInPlaceOrMovesAndKeepsData)
{
    uint8_t* a = static_cast<uint8_t*>(TlsfMalloc(m_Pool, 64));
    for (int i = 0; i < 64; ++i)
    {
        a[i] = static_cast<uint8_t>(i);
    }
    uint8_t* grown = static_cast<uint8_t*>(TlsfReallocAligned(m_Pool, a, 1000, 16));
    EXPECT_EQ(grown, a) << "the free space behind the block is used in place";
    uint8_t* blocker = static_cast<uint8_t*>(TlsfMalloc(m_Pool, 64));
    // The blocker now takes up space behind the grown block, so 5000 bytes force a move and a
    // copy.
    uint8_t* moved = static_cast<uint8_t*>(TlsfReallocAligned(m_Pool, grown, 5000, 16));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, grown);
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ(moved[i], i);
    }
    // 1 TiB can never fit the 256 KiB pool; the old block stays allocated and is still freed
    // below.
    EXPECT_EQ(TlsfReallocAligned(m_Pool, moved, size_t(1) << 40, 16), nullptr);
    EXPECT_EQ(moved[5], 5) << "a failed reallocation leaves the block alone";
    TlsfFree(m_Pool, moved);
    TlsfFree(m_Pool, blocker);
    EXPECT_EQ(TlsfCheckPool(m_Pool), 0);
}

TEST_F(TlsfPoolTest, RandomWorkloadStaysConsistentAndWalkCoversPool)
{
    std::mt19937 random(7);
    std::vector<void*> live;
    for (int step = 0; step < 4000; ++step)
    {
        // An empty list forces an allocation, which also keeps the modulo by the list size below
        // from dividing by zero.
        if (live.empty() || random() % 3 != 0)
        {
            void* p = TlsfMemalign(m_Pool, size_t(16) << (random() % 4), 1 + random() % 2000);
            // Null is expected here: allocations outnumber frees about two to one and average
            // about 1000 bytes, so the pool fills up long before step 4000.
            if (p != nullptr)
            {
                live.push_back(p);
            }
        }
        else
        {
            size_t index = random() % live.size();
            TlsfFree(m_Pool, live[index]);
            // Overwriting the freed entry with the last one removes it without shifting; the order
            // of live blocks does not matter.
            live[index] = live.back();
            live.pop_back();
        }
    }
    EXPECT_EQ(TlsfCheckPool(m_Pool), 0);
    WalkRecord record;
    TlsfWalkPool(m_Pool, RecordBlock, &record);
    EXPECT_TRUE(record.ordered);
    EXPECT_EQ(record.used, static_cast<int>(live.size()));
    // Every block's data and size word cover the pool from behind the control structure up to the
    // end sentinel's size word.
    EXPECT_EQ(record.total + 8 * static_cast<size_t>(record.blocks), kPoolBytes - kTlsfControlSize - 8);
}

TEST_F(TlsfPoolTest, CheckCountsACorruptedSizeWord)
{
    void* a = TlsfMalloc(m_Pool, 100);
    void* b = TlsfMalloc(m_Pool, 100);
    TlsfFree(m_Pool, a);
    ASSERT_EQ(TlsfCheckPool(m_Pool), 0);
    // Clear the free bit in the freed block's size word, as a stray write would.
    reinterpret_cast<size_t*>(a)[-1] &= ~size_t(1);
    EXPECT_GT(TlsfCheckPool(m_Pool), 0);
    // The bit is restored first, so that freeing b and the final check work on an intact header.
    reinterpret_cast<size_t*>(a)[-1] |= 1;
    TlsfFree(m_Pool, b);
    EXPECT_EQ(TlsfCheckPool(m_Pool), 0);
}

TEST_F(TlsfPoolTest, WalkWithoutWalkerPrintsEachBlock)
{
    void* a = TlsfMalloc(m_Pool, 100);
    testing::internal::CaptureStdout();
    TlsfWalkPool(m_Pool, nullptr, nullptr);
    std::string text = testing::internal::GetCapturedStdout();
    // The size is printed in hexadecimal: 100 bytes round up to 104, which is 0x68.
    EXPECT_NE(text.find(" used size: 68 ("), std::string::npos) << text;
    EXPECT_NE(text.find(" free size: "), std::string::npos) << text;
    EXPECT_EQ(text[0], '\t');
    TlsfFree(m_Pool, a);
}
