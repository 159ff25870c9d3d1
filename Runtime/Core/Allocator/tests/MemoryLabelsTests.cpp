/*
 * Pins label names and numbers, the name given to a number past the built-in labels, and the
 * alignment that labelled allocations really get.
 */
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(MemoryLabels, NamesFollowLabelOrderAndCustomAbove)
{
    EXPECT_STREQ(GetMemoryLabelName(kMemDefault), "Default");
    EXPECT_STREQ(GetMemoryLabelName(kMemTempAlloc), "TempAlloc");
    EXPECT_EQ(kMemTempAlloc, 90);
    EXPECT_STREQ(GetMemoryLabelName(kMemInvalidAlloc), "InvalidAlloc");
    EXPECT_STREQ(GetMemoryLabelName(103), "Custom");
}

TEST(MemoryManager, AlignsToAtLeastSixteen)
{
    for (size_t alignment : {1u, 8u, 16u, 24u, 32u})
    {
        SCOPED_TRACE(alignment);
        void* p = MemAllocLabelled(8, kMemDefault, alignment, "", 0);
        ASSERT_NE(p, nullptr);
        // 24 is rounded up to 32, so it is checked against 32; 1, 8 and 16 give 16.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (alignment <= 16 ? 16 : 32), 0u);
        MemFreeLabelled(p, kMemDefault);
    }
}
