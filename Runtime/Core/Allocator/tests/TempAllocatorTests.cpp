/*
 * Tests the temporary allocation chain on private instances: a stack hands what does not fit to a
 * linear allocator, which hands what it cannot place to a heap. Frees enter at the same level,
 * which must tell its own pointers, those it passed on and foreign ones apart. Returned addresses,
 * counters and block indices show which level served a request. The last test turns to the global
 * manager and checks that threads do not share a stack.
 */
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/MemoryPoisoning.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/TLSAllocator.h"
#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/Allocator/VorlaDefaultAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
using DefaultHeap = VorlaDefaultAllocator<LowLevelAllocator>;

// A stack over its own linear allocator over its own heap, so the chain is seen in isolation.
struct TempChain
{
    explicit TempChain(size_t stackSize, size_t linearBlock = 262144, int linearBlocks = 64)
        : overflow("overflow")
        , linear(linearBlock, linearBlocks, "linear", &overflow)
        , stack(stackSize, "stack", &linear)
    {
    }

    // The order of these members matters: each allocator is given a pointer to the one declared
    // before it, so the heap must be built first and destroyed last.
    DefaultHeap overflow;
    ThreadsafeLinearAllocator linear;
    StackAllocator stack;
};

// Reads the 4-byte mark that the linear allocator keeps directly in front of the user pointer.
// Those bytes may be poisoned, so they are opened up before the read and stay open afterwards.
uint32_t MarkOf(const void* user)
{
    VORLA_UNPOISON_MEMORY(static_cast<const uint8_t*>(user) - 4, 4);
    uint32_t mark;
    memcpy(&mark, static_cast<const uint8_t*>(user) - 4, 4);
    return mark;
}
} // namespace

TEST(StackAllocator, OutOfOrderFreesReleaseWhenTheTopGoes)
{
    TempChain chain(4096);
    StackAllocator& stack = chain.stack;
    ASSERT_NE(stack.Allocate(100, 16), nullptr);
    void* b = stack.Allocate(200, 16);
    void* c = stack.Allocate(300, 32);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 32, 0u);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 600u);
    // Three live blocks cost 48 bytes of bookkeeping, which is 16 for each.
    EXPECT_EQ(stack.GetBookkeepingMemorySize(), 48u);

    // b lies below c, so its free lowers the byte count at once, from 600 to 400, while its space
    // stays taken until c goes.
    stack.Deallocate(b);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 400u);
    void* d = stack.Allocate(10, 16);
    EXPECT_GT(d, c) << "a block freed below the top keeps its memory";
    stack.Deallocate(d);
    stack.Deallocate(c);
    EXPECT_EQ(stack.Allocate(10, 16), b) << "freeing the top released the freed block below it";
    // The peak stays at 100 + 200 + 300, and the two blocks still live are the first one and the
    // one just placed at b.
    EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), 600u);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 2);
}

TEST(StackAllocator, ReallocatesTopInPlaceAndMovesOthers)
{
    TempChain chain(4096);
    StackAllocator& stack = chain.stack;
    uint8_t* a = static_cast<uint8_t*>(stack.Allocate(64, 16));
    memset(a, 7, 64);
    EXPECT_EQ(stack.Reallocate(a, 1000, 16), a);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 1000u);
    // b now sits on top of a, so a can no longer grow in place and the next request has to move
    // it.
    void* b = stack.Allocate(16, 16);
    uint8_t* moved = static_cast<uint8_t*>(stack.Reallocate(a, 2000, 16));
    ASSERT_NE(moved, a);
    EXPECT_EQ(moved[63], 7);
    EXPECT_EQ(stack.Reallocate(b, 8, 16), b) << "shrinking needs no move";
    stack.Deallocate(moved);
    stack.Deallocate(b);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    // The old and the new copy are both live during the move, so both count towards the peak.
    EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), 3016u) << "1000 + 16 + the 2000 of the move";
}

TEST(StackAllocator, RefusesDoubleAndForeignFreesWithAReport)
{
    TempChain chain(4096);
    StackAllocator& stack = chain.stack;
    uint8_t* a = static_cast<uint8_t*>(stack.Allocate(64, 16));
    void* b = stack.Allocate(64, 16);
    // b stays on top, so the space of a is not released and the second free can be told apart from
    // one of a pointer that was never a block.
    stack.Deallocate(a);
    testing::internal::CaptureStdout();
    // True means that the pointer lies in this allocator and has been dealt with, even when the
    // free is refused. False is kept for pointers it does not own.
    EXPECT_TRUE(stack.TryDeallocate(a));
    EXPECT_TRUE(stack.TryDeallocate(a + 32));
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find("double free"), std::string::npos) << text;
    EXPECT_NE(text.find("is not a live block"), std::string::npos) << text;
    EXPECT_EQ(stack.GetNumberOfAllocations(), 1) << "refused frees change nothing";

    int outside = 0;
    EXPECT_FALSE(stack.TryDeallocate(&outside)) << "a pointer of nobody's is not taken for overflow";
    EXPECT_EQ(stack.GetOverflowBytes(), 0);
    stack.Deallocate(b);
}

TEST(StackAllocator, OverflowGoesToTheLinearAllocatorAndGrowsTheBlock)
{
    struct Case
    {
        size_t blockSize;
        size_t overflowBytes;
        size_t grownSize;
    };

    // Even a small overflow adds a full step: 100 bytes take the 2097152 byte block to 3145728, 1
    // MiB more, while the 65536 byte block grows by 64 KiB.
    const Case cases[] = {{1048576, 300 * 1024, 2097152}, {65536, 10 * 1024, 131072}, {2097152, 100, 3145728}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blockSize);
        // Linear blocks big enough that the stack's overflow stays in the linear allocator.
        TempChain chain(c.blockSize, 4 * 1048576, 4);
        StackAllocator& stack = chain.stack;
        // The 64 bytes left over make room for bookkeeping but are too few for the smallest
        // overflow request of 100 bytes.
        void* fill = stack.Allocate(c.blockSize - 64, 16);
        void* spill = stack.Allocate(c.overflowBytes, 16);
        ASSERT_NE(spill, nullptr);
        EXPECT_FALSE(stack.InBlock(spill));
        EXPECT_TRUE(chain.linear.Contains(spill));
        EXPECT_TRUE(stack.Contains(spill));
        EXPECT_EQ(stack.GetOverflowBytes(), static_cast<int64_t>(c.overflowBytes));

        stack.PerformMaintenance(false);
        EXPECT_EQ(stack.GetBlockSize(), c.blockSize) << "the block is replaced only while the stack is empty";
        stack.Deallocate(spill);
        stack.Deallocate(fill);
        EXPECT_EQ(chain.linear.GetOverflowCount(), 0);
        stack.PerformMaintenance(false);
        EXPECT_EQ(stack.GetBlockSize(), c.grownSize);
        EXPECT_EQ(stack.GetReservedMemorySize(), c.grownSize);
        EXPECT_EQ(stack.GetPeakOverflowBytes(), 0);
    }
}

TEST(ThreadsafeLinearAllocator, LargeRequestsAndFullBlocksOverflow)
{
    DefaultHeap overflow("overflow");
    ThreadsafeLinearAllocator linear(262144, 2, "linear", &overflow);
    // size + alignment + 15 reaching the block size always overflows.
    void* edge = linear.Allocate(262144 - 16 - 15, 16);
    EXPECT_EQ(overflow.GetNumberOfAllocations(), 1);
    EXPECT_TRUE(linear.Contains(edge));
    // 262112 + 16 + 15 = 262143, one short of the limit, so this request goes into block 0 and
    // nearly fills it.
    void* below = linear.Allocate(262144 - 16 - 16, 16);
    EXPECT_EQ(overflow.GetNumberOfAllocations(), 1) << "one byte less fits a block";
    EXPECT_EQ(linear.GetCurrentBlockIndex(), 0);

    void* second = linear.Allocate(1000, 16);
    EXPECT_EQ(linear.GetCurrentBlockIndex(), 1);
    // 261644 + 16 + 15 is below the block size, so the size alone does not rule this request out.
    // It overflows because block 1 already holds 1000 bytes and block 0 is still in use.
    void* third = linear.Allocate(262144 - 500, 16);
    EXPECT_EQ(linear.GetCurrentBlockIndex(), -1) << "both blocks hold live allocations";
    EXPECT_EQ(overflow.GetNumberOfAllocations(), 2);
    EXPECT_EQ(linear.GetOverflowCount(), 2);

    linear.Deallocate(below);
    EXPECT_EQ(linear.GetCurrentBlockIndex(), 0) << "an emptied block becomes current when none is";
    // The mark has to be read before the next allocation, which starts at the same address and
    // writes a new one.
    EXPECT_EQ(MarkOf(below), ThreadsafeLinearAllocator::kFreedMark);
    void* recycled = linear.Allocate(64, 16);
    EXPECT_EQ(recycled, below) << "the recycled block starts afresh";

    // The order is mixed on purpose. edge and third went on to the heap, and the linear allocator
    // must still accept them and pass their frees along.
    for (void* p : {edge, third, second, recycled})
    {
        EXPECT_TRUE(linear.TryDeallocate(p));
    }
    EXPECT_EQ(overflow.GetNumberOfAllocations(), 0);
    EXPECT_EQ(linear.GetOverflowCount(), 0);
}

TEST(ThreadsafeLinearAllocator, RefusesFreedAndForeignPointers)
{
    DefaultHeap overflow("overflow");
    ThreadsafeLinearAllocator linear(65536, 4, "linear", &overflow);
    void* a = linear.Allocate(100, 16);
    // keep holds the linear block in use, so freeing a does not empty it and the second free still
    // finds the mark.
    void* keep = linear.Allocate(100, 16);
    EXPECT_EQ(MarkOf(a), ThreadsafeLinearAllocator::kLiveMark);
    EXPECT_EQ(linear.GetPtrSize(a), 100u);
    EXPECT_EQ(linear.Reallocate(a, 50, 16), a) << "a smaller size keeps the block";
    linear.Deallocate(a);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(linear.TryDeallocate(a));
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find("double free"), std::string::npos) << text;
    int outside = 0;
    EXPECT_FALSE(linear.TryDeallocate(&outside));
    EXPECT_FALSE(linear.Contains(&outside));
    linear.Deallocate(keep);
}

TEST(TLSAllocator, EachThreadUsesItsOwnStack)
{
    TLSAllocator<StackAllocator>* temp = GetMemoryManager().GetTempAllocator();
    ASSERT_NE(temp, nullptr);
    void* mine = MemAllocLabelled(64, kMemTempAlloc, 16, "", __LINE__);
    ASSERT_TRUE(temp->GetCurrentAllocator()->InBlock(mine));

    // The flags start with the values that fail the checks below, so a worker that did no work
    // cannot pass for a success.
    struct Shared
    {
        void* mine;
        bool otherSees = true;
        bool otherHasStack = false;
        bool withoutStackActive = true;
    } shared{mine};

    // A plain thread, so that it starts without a stack of its own.
    std::thread worker(
        [&shared]
        {
            Shared* s = &shared;
            TLSAllocator<StackAllocator>* t = GetMemoryManager().GetTempAllocator();
            s->withoutStackActive = t->IsActiveForThread();
            GetMemoryManager().InitializeCurrentThread(0);
            s->otherHasStack = t->IsActiveForThread() && t->GetCurrentAllocator()->GetBlockSize() == 65536;
            void* own = MemAllocLabelled(32, kMemTempAlloc, 16, "", __LINE__);
            // Asked from the worker, Contains must not recognise a live block on the main thread's
            // stack.
            s->otherSees = t->Contains(s->mine);
            MemFreeLabelled(own, kMemTempAlloc);
            // Comes after the free of own, because the worker's stack must be empty before it is
            // given up.
            GetMemoryManager().CleanupCurrentThread();
        });
    worker.join();
    EXPECT_FALSE(shared.withoutStackActive);
    EXPECT_TRUE(shared.otherHasStack) << "worker threads get a 64 KiB stack";
    EXPECT_FALSE(shared.otherSees);
    EXPECT_TRUE(temp->Contains(mine));
    MemFreeLabelled(mine, kMemTempAlloc);
}
