/*
 * Checks that a large malloc is carved from the program-break heap prepared by
 * ReserveHugePageHeap, and skips where that call returns 0.
 */
#include "Runtime/Core/Allocator/HugePageHeap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

TEST(HugePageHeap, LargeBlocksAreCarvedFromTheAdvisedHeap)
{
    const size_t advised = ReserveHugePageHeap();
    if (advised == 0)
    {
        GTEST_SKIP() << "this allocator does not use the C heap";
    }
    const uintptr_t top = reinterpret_cast<uintptr_t>(sbrk(0));
    // Above the C library's default mmap threshold, which would give it a fresh mapping.
    constexpr size_t kBlock = size_t(4) << 20;
    void* block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    EXPECT_LT(address, top);
    // With the check above, this places the block within or against the advised bytes that end at
    // the break.
    EXPECT_GE(address + kBlock, top - advised);
    std::memset(block, 0x5A, kBlock);
    std::free(block);
}
