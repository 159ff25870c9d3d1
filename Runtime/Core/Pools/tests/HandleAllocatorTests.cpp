/*
 * Checks exact handle values, so the layout of index and generation is pinned along with the
 * behaviour. The tests allocate, free and allocate again, reading the free list's state from which
 * index and generation come back. Refusals are also checked through the message on standard
 * output, which is captured around the calls.
 */
#include "Runtime/Core/Pools/HandleAllocator.h"

#include <gtest/gtest.h>

#include <string>

TEST(HandleAllocator, FirstHandleAndReuseWithNewGeneration)
{
    HandleAllocator handles(kMemDefault);
    const uint32_t first = handles.Allocate();
    EXPECT_EQ(first, 0x01000001u);
    const uint32_t second = handles.Allocate();
    EXPECT_EQ(second, 0x01000002u);
    EXPECT_TRUE(handles.IsValid(first));
    EXPECT_TRUE(handles.Free(first));
    EXPECT_FALSE(handles.IsValid(first));
    // The freed index 1 is preferred to the unused index 3, and its generation goes from 1 to 2.
    const uint32_t reused = handles.Allocate();
    EXPECT_EQ(reused, 0x02000001u);
    EXPECT_FALSE(handles.IsValid(first));
    EXPECT_TRUE(handles.IsValid(reused));
    EXPECT_EQ(handles.AllocateIndex(), 3u);
}

TEST(HandleAllocator, GenerationWrapsAfter256Reuses)
{
    HandleAllocator handles(kMemDefault);
    uint32_t handle = handles.Allocate();
    // The first handle has generation 1, so 255 reuses bring it to 256, which wraps to 0 in 8
    // bits. The handle is still not 0, because its index is 1.
    for (int i = 0; i < 255; ++i)
    {
        handles.Free(handle);
        handle = handles.Allocate();
    }
    EXPECT_EQ(handle, 0x00000001u); // index 1, generation 0
    EXPECT_TRUE(handles.IsValid(handle));
    handles.Free(handle);
    EXPECT_EQ(handles.Allocate(), 0x01000001u);
}

TEST(HandleAllocator, RefusesStaleOutOfRangeAndReservedHandles)
{
    HandleAllocator handles(kMemDefault);
    const uint32_t handle = handles.Allocate();
    ASSERT_TRUE(handles.Free(handle));
    // In turn: a stale handle, the reserved index 0, the value stored in entry 0, index 80 beyond
    // the two entries, and index 1 with the wrong generation.
    const uint32_t bad[] = {handle, 0, 0x00FFFFFFu, 0x01000050u, 0xFF000001u};
    for (uint32_t value : bad)
    {
        SCOPED_TRACE(value);
        EXPECT_FALSE(handles.IsValid(value));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(handles.Free(value));
        EXPECT_NE(testing::internal::GetCapturedStdout().find("is not allocated"), std::string::npos);
    }
    testing::internal::CaptureStdout();
    EXPECT_FALSE(handles.FreeIndex(1)); // already free: a double free would corrupt the free list
    EXPECT_FALSE(handles.FreeIndex(0));
    EXPECT_FALSE(handles.FreeIndex(400));
    testing::internal::GetCapturedStdout();
    // The free list is intact: the freed index comes back once.
    EXPECT_EQ(handles.Allocate(), 0x02000001u);
    // Index 1 must not come back a second time, so the array grows to index 2 with its first
    // generation.
    EXPECT_EQ(handles.Allocate(), 0x01000002u);
}

TEST(HandleAllocator, FreeAllAndClear)
{
    HandleAllocator handles(kMemDefault);
    uint32_t allocated[4];
    for (uint32_t& handle : allocated)
    {
        handle = handles.Allocate();
    }
    // FreeAll has to skip this index, which is already free; pushing it again would break the
    // list. The indices then return in the order 4, 3, 1, 2.
    handles.Free(allocated[1]);
    handles.FreeAll();
    for (uint32_t handle : allocated)
    {
        EXPECT_FALSE(handles.IsValid(handle));
    }
    // Every index is free again and comes back with the next generation.
    for (int i = 0; i < 4; ++i)
    {
        const uint32_t handle = handles.Allocate();
        // Each index was handed out once before, so the next generation is 2 for all four.
        EXPECT_EQ(handle >> 24, 2u);
        EXPECT_GE(handle & 0xFFFFFFu, 1u);
        EXPECT_LE(handle & 0xFFFFFFu, 4u);
    }
    handles.Clear();
    // Even the reserved entry 0 is gone.
    EXPECT_EQ(handles.GetEntryCount(), 0u);
    testing::internal::CaptureStdout();
    EXPECT_EQ(handles.Allocate(), 0u);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("after Clear"), std::string::npos);
}
