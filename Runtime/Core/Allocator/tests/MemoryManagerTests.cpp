/*
 * Drives the process-wide memory manager through the labelled allocate, reallocate and free calls,
 * then checks the outcome through the allocators' counters and ownership queries. The heaps are
 * shared by the whole process, so tests that compare live counts take a baseline first and look at
 * differences. A free is expected to follow the owner of the pointer and not the label it is
 * given. Failure paths run against an allocator that refuses every request, and reports are read
 * by capturing standard output. Tests with threads wait for them to end before they compare the
 * final totals.
 */
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/TLSAllocator.h"
#include "Runtime/Core/Allocator/ThreadSharedObject.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <utility>

// Huge requests must come back as null here instead of stopping the sanitized test process.
#if defined(VORLA_ASAN) && VORLA_ASAN
extern "C" const char* __asan_default_options()
{
    // The sanitizer runtime looks this function up by name at start-up, so its name and C linkage
    // must stay. The request for 1 << 62 bytes in the global new test depends on it.
    return "allocator_may_return_null=1";
}
#endif
#if defined(VORLA_TSAN) && VORLA_TSAN
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

namespace
{
// Made by a static initialiser, before the test main sets the allocators up.
void* const g_EarlyBlock = MemAllocLabelled(200, kMemDefault, 16, "", __LINE__);

MemoryManager& Manager()
{
    return GetMemoryManager();
}

// Returns the registered allocator with exactly this name, or null when there is none. The
// fallback heap and the per-thread temporary allocator are not registered, so they are reached
// through their own getters.
BaseAllocator* Named(const char* name)
{
    for (int i = 0; i < Manager().GetAllocatorCount(); ++i)
    {
        if (strcmp(Manager().GetRegisteredAllocator(i)->GetName(), name) == 0)
        {
            return Manager().GetRegisteredAllocator(i);
        }
    }
    return nullptr;
}

// An allocator that refuses everything, placed on a custom label to drive the failure paths.
class RefusingAllocator : public BaseAllocator
{
public:
    RefusingAllocator()
        : BaseAllocator("REFUSING")
    {
    }

    void* Allocate(size_t, size_t) override { return nullptr; }

    void* Reallocate(void*, size_t, size_t) override { return nullptr; }

    void Deallocate(void*) override {}

    // False for every pointer, so a lookup by owner cannot pick this allocator.
    bool Contains(const void*) const override { return false; }

    size_t GetPtrSize(const void*) const override { return 0; }
};

// Lies past the built-in labels. The offset leaves kMemLabelCount itself unbound, which the
// routing test needs in order to see the default heap there.
constexpr MemLabelIdentifier kRefusingLabel = static_cast<MemLabelIdentifier>(kMemLabelCount + 7);

class MemoryManagerFailures : public testing::Test
{
protected:
    // The manager is given the member's address, so TearDown replaces it with null before the
    // fixture, and the member with it, is destroyed.
    void SetUp() override { ASSERT_TRUE(Manager().SetCustomLabelAllocator(kRefusingLabel, &m_Refusing)); }

    void TearDown() override { Manager().SetCustomLabelAllocator(kRefusingLabel, nullptr); }

    RefusingAllocator m_Refusing;
};

size_t CountOf(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    {
        ++count;
    }
    return count;
}
} // namespace

// Pins both the registration order and the routing table. ALLOC_TEMP_THREAD serves kMemTempAlloc
// although it is not in the registered list, so walking that list does not reach every allocator.
TEST(MemoryManager, RoutesLabelsToTheirAllocators)
{
    ASSERT_TRUE(Manager().IsReady());
    const char* const registered[] = {"ALLOC_DEFAULT",    "ALLOC_TEMP_JOB", "IOS new_delete",
                                      "ALLOC_GAMEOBJECT", "ALLOC_GFX",      "ALLOC_PROFILER"};
    ASSERT_EQ(Manager().GetAllocatorCount(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_STREQ(Manager().GetRegisteredAllocator(i)->GetName(), registered[i]);
    }

    struct Case
    {
        MemLabelIdentifier label;
        const char* allocator;
    };

    // The last entry is the first number past the built-in labels. Nothing is bound to it, and it
    // must resolve to the default heap instead of null.
    const Case cases[] = {{kMemDefault, "ALLOC_DEFAULT"},       {kMemParticles, "ALLOC_DEFAULT"},
                          {kMemTempOverflow, "ALLOC_DEFAULT"},  {kMemTempJobAlloc, "ALLOC_TEMP_JOB"},
                          {kMemTempAlloc, "ALLOC_TEMP_THREAD"}, {kMemNewDelete, "IOS new_delete"},
                          {kMemBaseObject, "ALLOC_GAMEOBJECT"}, {kMemDynamicGeometry, "ALLOC_GFX"},
                          {kMemTexture, "ALLOC_GFX"},           {kMemGeometry, "ALLOC_GFX"},
                          {kMemProfiler, "ALLOC_PROFILER"},     {kMemMemoryProfilerString, "ALLOC_PROFILER"},
                          {kMemLabelCount, "ALLOC_DEFAULT"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_STREQ(Manager().GetAllocator(c.label)->GetName(), c.allocator);
    }
    for (int label = 0; label < kMemLabelCount; ++label)
    {
        // The temporary range is written as plain numbers, 90 to 92, so renumbering the labels
        // shows up here.
        EXPECT_EQ(Manager().IsTemporaryLabel(static_cast<MemLabelIdentifier>(label)), label >= 90 && label <= 92)
            << label;
    }
    EXPECT_STREQ(Manager().GetFallbackAllocator()->GetName(), "ALLOC_FALLBACK");
}

TEST(MemoryManager, RoundsSizeAndAlignment)
{
    struct Case
    {
        size_t alignment;
        size_t expected;
    };

    // An alignment below 16 is raised to 16, and one that is not a power of two goes up to the
    // next: 0 gives 16 and 24 gives 32.
    const Case cases[] = {{0, 16}, {1, 16}, {4, 16}, {8, 16}, {16, 16}, {24, 32}, {32, 32}, {256, 256}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alignment);
        uint8_t* p = static_cast<uint8_t*>(MemAllocLabelled(0, kMemDefault, c.alignment, "", __LINE__));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.expected, 0u);
        EXPECT_EQ(Named("ALLOC_DEFAULT")->GetPtrSize(p), 1u) << "size 0 becomes 1";
        // Writing one byte shows that a request for 0 bytes still yields usable memory.
        p[0] = 1;
        MemFreeLabelled(p, kMemDefault);
    }
}

TEST(MemoryManager, BlocksFromBeforeSetupReturnToTheFallbackHeap)
{
    static bool ran = false;
    // exchange sets the flag and returns its former value, so when tests are repeated in one
    // process only the first run goes on. The early block exists once and can be freed once.
    if (std::exchange(ran, true))
    {
        GTEST_SKIP() << "the block from before set-up is freed by the first run";
    }
    BaseAllocator* fallback = Manager().GetFallbackAllocator();
    ASSERT_TRUE(fallback->Contains(g_EarlyBlock));
    EXPECT_EQ(Manager().GetAllocatorContainingPtr(g_EarlyBlock), fallback);
    int32_t before = fallback->GetNumberOfAllocations();
    // kMemBaseObject routes to ALLOC_GAMEOBJECT, yet the block belongs to the fallback heap. The
    // drop in the fallback count shows that the pointer decided, not the label.
    MemFreeLabelled(g_EarlyBlock, kMemBaseObject);
    EXPECT_EQ(fallback->GetNumberOfAllocations(), before - 1);
}

TEST(MemoryManager, FreesUnderAnyLabelReachTheOwner)
{
    BaseAllocator* defaultHeap = Named("ALLOC_DEFAULT");
    BaseAllocator* gameObjects = Named("ALLOC_GAMEOBJECT");
    int32_t defaultCount = defaultHeap->GetNumberOfAllocations();
    int32_t gameObjectCount = gameObjects->GetNumberOfAllocations();
    void* p = MemAllocLabelled(48, kMemDefault, 16, "", __LINE__);
    EXPECT_EQ(defaultHeap->GetNumberOfAllocations(), defaultCount + 1);
    // The free names another label than the allocation did. The owner's count must drop by one,
    // while the heap behind the named label must stay as it was.
    MemFreeLabelled(p, kMemBaseObject);
    EXPECT_EQ(defaultHeap->GetNumberOfAllocations(), defaultCount);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), gameObjectCount);

    // The temporary overflow labels free under their own number, and so do strays of other labels.
    for (MemLabelIdentifier label : {kMemTempJobAlloc, kMemTempOverflow})
    {
        SCOPED_TRACE(label);
        void* q = MemAllocLabelled(64, label, 16, "", __LINE__);
        BaseAllocator* owner = Manager().GetAllocator(label);
        EXPECT_TRUE(owner->Contains(q));
        MemFreeLabelled(q, label);
        // The reverse case: a game object block freed under a temporary label. The game object
        // count returns to its baseline only if the free reaches that heap and not the label's
        // allocator.
        void* r = MemAllocLabelled(64, kMemBaseObject, 16, "", __LINE__);
        MemFreeLabelled(r, label);
        EXPECT_EQ(gameObjects->GetNumberOfAllocations(), gameObjectCount);
    }
}

// Takes the temporary label through three outcomes: the thread's own stack, the default heap for a
// request larger than the stack block, and the default heap again on a thread that has no stack.
TEST(MemoryManager, TempLabelUsesTheThreadStackOrTheDefaultHeap)
{
    StackAllocator* mainStack = Manager().GetTempAllocator()->GetCurrentAllocator();
    ASSERT_NE(mainStack, nullptr);
    void* onStack = MemAllocLabelled(100, kMemTempAlloc, 16, "", __LINE__);
    EXPECT_TRUE(mainStack->InBlock(onStack));
    MemFreeLabelled(onStack, kMemTempAlloc);

    // Too big for the stack and for a linear block: it ends on the overflow label's heap.
    BaseAllocator* defaultHeap = Named("ALLOC_DEFAULT");
    int32_t before = defaultHeap->GetNumberOfAllocations();
    // One byte more than the whole block cannot fit even in an empty stack, so the result does not
    // depend on what the stack already holds.
    void* big = MemAllocLabelled(mainStack->GetBlockSize() + 1, kMemTempAlloc, 16, "", __LINE__);
    EXPECT_EQ(defaultHeap->GetNumberOfAllocations(), before + 1);
    // Overflow is counted in requested bytes, without headers or padding, and the free under the
    // same label must take the same amount off again.
    EXPECT_EQ(mainStack->GetOverflowBytes(), static_cast<int64_t>(mainStack->GetBlockSize() + 1));
    MemFreeLabelled(big, kMemTempAlloc);
    EXPECT_EQ(defaultHeap->GetNumberOfAllocations(), before);
    EXPECT_EQ(mainStack->GetOverflowBytes(), 0);

    // A thread that never set up its stack gets the default label, and frees under label 90.
    int32_t served = 0;
    int32_t afterFree = 0;
    std::thread plain(
        [&]
        {
            void* p = MemAllocLabelled(64, kMemTempAlloc, 16, "", __LINE__);
            served = defaultHeap->GetNumberOfAllocations();
            MemFreeLabelled(p, kMemTempAlloc);
            afterFree = defaultHeap->GetNumberOfAllocations();
        });
    // join orders the thread's writes before the reads below, so served and afterFree need no
    // atomics.
    plain.join();
    EXPECT_EQ(served, before + 1);
    EXPECT_EQ(afterFree, before);
}

// Follows blocks through the forms of reallocation: a null pointer allocates, a label with another
// allocator moves the block there, size 0 frees it and returns null, and the newest stack block
// grows where it is.
TEST(MemoryManager, ReallocateAllocatesFreesAndMovesBetweenAllocators)
{
    BaseAllocator* gfx = Named("ALLOC_GFX");
    uint8_t* p = static_cast<uint8_t*>(MemReallocLabelled(nullptr, 32, 16, kMemDefault, 0, "", __LINE__));
    ASSERT_NE(p, nullptr);
    memset(p, 0x3C, 32);
    int32_t gfxCount = gfx->GetNumberOfAllocations();
    // kMemTexture routes to ALLOC_GFX, so the 32 old bytes must be copied and the old block freed.
    // Byte 31 is the last one that has to survive the move.
    uint8_t* moved = static_cast<uint8_t*>(MemReallocLabelled(p, 64, 16, kMemTexture, 0, "", __LINE__));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(gfx->GetNumberOfAllocations(), gfxCount + 1);
    EXPECT_TRUE(gfx->Contains(moved));
    EXPECT_EQ(moved[31], 0x3C);
    // p serves only as an address here. Its block was freed by the move, so no allocator may claim
    // it.
    EXPECT_EQ(Manager().GetAllocatorContainingPtr(p), nullptr);
    EXPECT_EQ(MemReallocLabelled(moved, 0, 16, kMemTexture, 0, "", __LINE__), nullptr);
    EXPECT_EQ(gfx->GetNumberOfAllocations(), gfxCount);

    uint8_t* temp = static_cast<uint8_t*>(MemAllocLabelled(16, kMemTempAlloc, 16, "", __LINE__));
    temp[15] = 9;
    uint8_t* grown = static_cast<uint8_t*>(MemReallocLabelled(temp, 4000, 16, kMemTempAlloc, 0, "", __LINE__));
    EXPECT_EQ(grown, temp) << "the top of the stack grows in place";
    EXPECT_EQ(grown[15], 9);
    MemFreeLabelled(grown, kMemTempAlloc);
}

TEST(MemoryManager, PointersNobodyOwnsAreReportedAndRefused)
{
    // Lies on the call stack, so no allocator can own it. A free must report it and do nothing; a
    // reallocation must return null and leave the bytes alone.
    alignas(16) uint8_t local[64] = {1};
    testing::internal::CaptureStdout();
    MemFreeLabelled(local, kMemDefault);
    MemFreeLabelled(local, kMemTempJobAlloc);
    EXPECT_EQ(MemReallocLabelled(local, 128, 16, kMemDefault, 0, "", __LINE__), nullptr);
    std::string text = testing::internal::GetCapturedStdout();
    // The two frees give two reports. The lower bound leaves room for one from the reallocation,
    // which the test of freed blocks below counts exactly.
    EXPECT_GE(CountOf(text, "was not allocated by any memory allocator"), 2u) << text;
    EXPECT_EQ(local[0], 1);

    // A pointer into a live block's first 16 bytes shares the block's ownership bit.
    BaseAllocator* defaultHeap = Named("ALLOC_DEFAULT");
    uint8_t* block = static_cast<uint8_t*>(MemAllocLabelled(64, kMemDefault, 16, "", __LINE__));
    memset(block, 5, 64);
    int32_t count = defaultHeap->GetNumberOfAllocations();
    testing::internal::CaptureStdout();
    // block + 8 shares the 16-byte unit at the start of the block, so ownership by unit alone
    // would accept it. The free must still refuse it, leaving count, contents and size unchanged.
    MemFreeLabelled(block + 8, kMemDefault);
    text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(CountOf(text, "was not allocated by any memory allocator"), 1u) << text;
    EXPECT_EQ(defaultHeap->GetNumberOfAllocations(), count);
    EXPECT_EQ(block[8], 5);
    EXPECT_EQ(defaultHeap->GetPtrSize(block), 64u);
    MemFreeLabelled(block, kMemDefault);
    EXPECT_EQ(defaultHeap->GetNumberOfAllocations(), count - 1);
}

TEST(MemoryManager, BlocksFreedOnAnotherThreadKeepStatisticsExact)
{
    // One thread allocates, another frees: each thread's cached traffic shows up in the totals.
    BaseAllocator* defaultHeap = Named("ALLOC_DEFAULT");
    constexpr int kBlocks = 300;

    struct Shared
    {
        void* blocks[kBlocks];
    } shared{};

    int32_t countBefore = defaultHeap->GetNumberOfAllocations();
    size_t bytesBefore = defaultHeap->GetAllocatedMemorySize();
    auto produce = [](void* data) -> void*
    {
        // The thread registers with the manager before its first allocation and cleans up after
        // its last call. The totals are read once it has ended, so nothing it cached may be
        // missing from them by then.
        GetMemoryManager().InitializeCurrentThread(0);
        Shared* s = static_cast<Shared*>(data);
        for (int round = 0; round < 2; ++round)
        {
            // The second round reuses what the first freed.
            for (int i = 0; i < kBlocks; ++i)
            {
                // Sizes run from 16 to 215 and then start over: i = 199 asks for 215 bytes and i =
                // 200 for 16 again.
                s->blocks[i] = MemAllocLabelled(16 + i % 200, kMemDefault, 16, "", __LINE__);
            }
            // The round is tested in the loop condition, so round 0 frees its blocks and round 1
            // leaves its 300 live for the main thread to free.
            for (int i = 0; i < kBlocks && round == 0; ++i)
            {
                MemFreeLabelled(s->blocks[i], kMemDefault);
            }
        }
        GetMemoryManager().CleanupCurrentThread();
        return nullptr;
    };
    Thread producer;
    producer.Run(produce, &shared);
    producer.WaitForExit(false);
    EXPECT_EQ(defaultHeap->GetNumberOfAllocations(), countBefore + kBlocks);
    size_t bytes = 0;
    for (int i = 0; i < kBlocks; ++i)
    {
        bytes += 16 + i % 200;
        MemFreeLabelled(shared.blocks[i], kMemDefault);
    }
    EXPECT_EQ(defaultHeap->GetNumberOfAllocations(), countBefore);
    EXPECT_EQ(defaultHeap->GetAllocatedMemorySize(), bytesBefore);
    // bytes comes to 4800 + 19900 + 4950 = 29650. The peak covers the whole process and may date
    // from earlier, so it can only be given a lower bound.
    EXPECT_GE(defaultHeap->GetPeakAllocatedMemorySize(), bytesBefore + bytes);
}

TEST(MemoryManager, FreedBlocksAreNoLongerOwnedEvenWhenKeptForReuse)
{
    // Freed small blocks may stay with the heap for reuse; they must still count as freed.
    BaseAllocator* defaultHeap = Named("ALLOC_DEFAULT");
    int32_t count = defaultHeap->GetNumberOfAllocations();
    size_t bytes = defaultHeap->GetAllocatedMemorySize();
    void* p = MemAllocLabelled(64, kMemDefault, 16, "", __LINE__);
    MemFreeLabelled(p, kMemDefault);
    EXPECT_FALSE(defaultHeap->Contains(p));
    EXPECT_EQ(Manager().GetAllocatorContainingPtr(p), nullptr);
    EXPECT_EQ(defaultHeap->GetNumberOfAllocations(), count);
    EXPECT_EQ(defaultHeap->GetAllocatedMemorySize(), bytes);

    testing::internal::CaptureStdout();
    // The dead pointer is used on purpose. This free and the reallocation after it must each print
    // one report, hence the exact count of two.
    MemFreeLabelled(p, kMemDefault);
    EXPECT_EQ(MemReallocLabelled(p, 32, 16, kMemDefault, 0, "", __LINE__), nullptr);
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(CountOf(text, "was not allocated by any memory allocator"), 2u) << text;

    // A refused second free must not let the block be handed out twice.
    void* first = MemAllocLabelled(64, kMemDefault, 16, "", __LINE__);
    // Had the refused free queued the block for reuse once more, these two requests could receive
    // the same address. The fill patterns and the recorded size of 48 would show an overlap too.
    void* second = MemAllocLabelled(48, kMemDefault, 16, "", __LINE__);
    EXPECT_NE(first, second);
    memset(first, 1, 64);
    memset(second, 2, 48);
    EXPECT_EQ(static_cast<uint8_t*>(first)[63], 1);
    EXPECT_EQ(Named("ALLOC_DEFAULT")->GetPtrSize(second), 48u);
    EXPECT_EQ(defaultHeap->GetNumberOfAllocations(), count + 2);
    // 64 + 48 = 112, so the byte counter follows the requested sizes.
    EXPECT_EQ(defaultHeap->GetAllocatedMemorySize(), bytes + 112);
    MemFreeLabelled(first, kMemBaseObject);
    MemFreeLabelled(second, kMemDefault);
    EXPECT_EQ(defaultHeap->GetNumberOfAllocations(), count);
    EXPECT_EQ(defaultHeap->GetAllocatedMemorySize(), bytes);
}

TEST_F(MemoryManagerFailures, QuietNullWithOptionBitZero)
{
    testing::internal::CaptureStdout();
    // The option silences the whole report, not just part of it, so null is the only sign of
    // failure the caller gets.
    EXPECT_EQ(MemAllocLabelledWithOptions(100, 16, kRefusingLabel, kAllocateOptionReturnNullIfOutOfMemory, "", 1),
              nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(MemoryManagerFailures, OutOfMemoryReportListsTheAllocators)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(MemAllocLabelled(100, kRefusingLabel, 8, "test.cpp", 42), nullptr);
    std::string text = testing::internal::GetCapturedStdout();
    // A failure prints its report twice, so each line of it is expected two times.
    EXPECT_EQ(CountOf(text, "Could not allocate memory: System out of memory!\n"), 2u) << text;
    // The report shows 16 although 8 was asked for, because the alignment has already been raised
    // to the minimum.
    EXPECT_EQ(CountOf(text, "Trying to allocate: 100B with 16 alignment. MemoryLabel: Custom\n"), 2u);
    EXPECT_EQ(CountOf(text, "Allocation happend at: Line:42 in test.cpp\n"), 2u);
    EXPECT_EQ(CountOf(text, "Memory overview\n\n"), 2u);
    EXPECT_EQ(CountOf(text, " | peak: "), 12u) << "six registered allocators, printed twice";
    EXPECT_EQ(CountOf(text, "[ ALLOC_DEFAULT ] used: "), 2u);
    // This allocator reports zero bytes even though global new is served by it, so its line can be
    // matched in full.
    EXPECT_EQ(CountOf(text, "[ IOS new_delete ] used: 0B | peak: 0B | reserved: 0B \n"), 2u);
}

TEST_F(MemoryManagerFailures, FailedMoveKeepsTheOldBlock)
{
    uint8_t* p = static_cast<uint8_t*>(MemAllocLabelled(40, kMemDefault, 16, "", __LINE__));
    memset(p, 0x77, 40);
    // The old block may be freed only once the new one exists. When that allocation fails the
    // result is null and the caller still owns p with its 40 bytes, as with realloc.
    EXPECT_EQ(MemReallocLabelled(p, 80, 16, kRefusingLabel, kAllocateOptionReturnNullIfOutOfMemory, "", 1), nullptr);
    EXPECT_EQ(Manager().GetAllocatorContainingPtr(p), Named("ALLOC_DEFAULT"));
    EXPECT_EQ(p[39], 0x77);
    MemFreeLabelled(p, kMemDefault);
}

TEST(MemoryManager, GlobalNewUsesTheNewDeleteLabelAndThrowsOnFailure)
{
    char* empty = new char[0];
    BaseAllocator* newDelete = Named("IOS new_delete");
    EXPECT_EQ(Manager().GetAllocatorContainingPtr(empty), newDelete);
    // The pointer from new goes straight to the C library, so it must be the very address malloc
    // returned, with no header in front of it.
    EXPECT_GE(malloc_usable_size(empty), 4u);
    delete[] empty;
    EXPECT_FALSE(newDelete->Contains(empty));

    // volatile hides the constant from the compiler, which could otherwise warn about the
    // oversized calls or fold them away.
    volatile size_t huge = size_t(1) << 62;
    testing::internal::CaptureStdout();
    EXPECT_THROW(static_cast<void>(::operator new(huge)), std::bad_alloc);
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find("MemoryLabel: NewDelete\nAllocation happend at: Line:0 in Overloaded New\n"), std::string::npos)
        << text;
}

TEST(MemoryManager, EightThreadsKeepStatisticsExact)
{
    // The first four labels line up with the heaps below. The two temporary ones add load and are
    // checked for corruption only. Their 2025 bytes per thread fit a worker's 64 KiB stack, so
    // none spill into the default heap and upset its count.
    const MemLabelIdentifier labels[] = {kMemDefault,  kMemBaseObject, kMemTexture,
                                         kMemProfiler, kMemTempAlloc,  kMemTempJobAlloc};
    const char* const heaps[] = {"ALLOC_DEFAULT", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"};
    constexpr int kThreads = 8;
    constexpr int kBlocksPerLabel = 50;
    constexpr int kRounds = 20;
    int32_t countBefore[4];
    size_t bytesBefore[4];
    for (int h = 0; h < 4; ++h)
    {
        countBefore[h] = Named(heaps[h])->GetNumberOfAllocations();
        bytesBefore[h] = Named(heaps[h])->GetAllocatedMemorySize();
    }

    // Lives on the test's own stack and is used by every worker, so the threads must be waited for
    // before the test returns. labels is only read; the fields that change are atomics.
    struct Shared
    {
        const MemLabelIdentifier* labels;
        std::atomic<int> holding{0};
        std::atomic<bool> release{false};
        std::atomic<int> corrupt{0};
    } shared{labels};

    auto work = [](void* data) -> void*
    {
        Shared* s = static_cast<Shared*>(data);
        GetMemoryManager().InitializeCurrentThread(0);
        void* blocks[6][kBlocksPerLabel];
        for (int round = 0; round < kRounds; ++round)
        {
            for (int l = 0; l < 6; ++l)
            {
                for (int b = 0; b < kBlocksPerLabel; ++b)
                {
                    blocks[l][b] = MemAllocLabelled(16 + b, s->labels[l], 16, "", __LINE__);
                    memset(blocks[l][b], b, 16 + b);
                }
            }
            // Only the last round pauses. Each worker reports that it holds its 300 blocks and
            // keeps them until release, so the main thread compares totals that stand still.
            if (round == kRounds - 1)
            {
                s->holding.fetch_add(1);
                while (!s->release.load())
                {
                    std::this_thread::yield();
                }
            }
            // Labels and blocks are freed in the reverse order of allocation, so on the temporary
            // stack each free takes the top block.
            for (int l = 5; l >= 0; --l)
            {
                for (int b = kBlocksPerLabel - 1; b >= 0; --b)
                {
                    // 15 + b is the last byte of a block of 16 + b bytes, and it was filled with
                    // b. A block handed out twice or overrun by a neighbour can show up here.
                    if (static_cast<uint8_t*>(blocks[l][b])[15 + b] != b)
                    {
                        s->corrupt.fetch_add(1);
                    }
                    MemFreeLabelled(blocks[l][b], s->labels[l]);
                }
            }
        }
        GetMemoryManager().CleanupCurrentThread();
        return nullptr;
    };

    Thread threads[kThreads];
    for (Thread& thread : threads)
    {
        thread.Run(work, &shared);
    }
    // Reading the counters before all eight threads hold their blocks would catch them halfway
    // through an allocation round.
    while (shared.holding.load() != kThreads)
    {
        std::this_thread::yield();
    }
    size_t bytesPerThread = 0;
    for (int b = 0; b < kBlocksPerLabel; ++b)
    {
        // Adds the sizes 16 to 65, which makes 800 + 1225 = 2025 bytes per thread for each label.
        bytesPerThread += 16 + b;
    }
    for (int h = 0; h < 4; ++h)
    {
        SCOPED_TRACE(heaps[h]);
        // Each thread's temporary stack object lives on the "Manager" label of the default heap.
        int32_t stacks = h == 0 ? kThreads : 0;
        // Each heap serves one of the labels, so it holds 8 * 50 = 400 blocks more than before,
        // and the default heap 8 more for the stack objects.
        EXPECT_EQ(Named(heaps[h])->GetNumberOfAllocations(), countBefore[h] + kThreads * kBlocksPerLabel + stacks);
        EXPECT_EQ(Named(heaps[h])->GetAllocatedMemorySize(),
                  bytesBefore[h] + kThreads * bytesPerThread + stacks * sizeof(StackAllocator));
    }
    shared.release.store(true);
    for (Thread& thread : threads)
    {
        thread.WaitForExit(false);
    }
    EXPECT_EQ(shared.corrupt.load(), 0);
    for (int h = 0; h < 4; ++h)
    {
        SCOPED_TRACE(heaps[h]);
        // The default heap returns to its baseline only if CleanupCurrentThread also freed each
        // worker's stack object.
        EXPECT_EQ(Named(heaps[h])->GetNumberOfAllocations(), countBefore[h]);
        EXPECT_EQ(Named(heaps[h])->GetAllocatedMemorySize(), bytesBefore[h]);
    }
}

namespace
{
// Reports its destruction through a counter outside the object, which can still be read after the
// object's memory is gone.
struct SharedCounter : ThreadSharedObject
{
    explicit SharedCounter(std::atomic<int>* destroyed)
        : destroyed(destroyed)
    {
    }

    ~SharedCounter() override { destroyed->fetch_add(1); }

    std::atomic<int>* destroyed;
};
} // namespace

TEST(ThreadSharedObject, LastReleaseDestroysAndFrees)
{
    std::atomic<int> destroyed{0};
    BaseAllocator* gameObjects = Named("ALLOC_GAMEOBJECT");
    int32_t before = gameObjects->GetNumberOfAllocations();
    void* memory = MemAllocLabelled(sizeof(SharedCounter), kMemBaseObject, 16, "", __LINE__);
    // Placement new builds the object in labelled memory because the last Release both runs the
    // destructor and frees the block under the given label. The object must not be deleted as
    // well.
    SharedCounter* object = new (memory) SharedCounter(&destroyed);
    EXPECT_EQ(object->GetRefCount(), 1);
    // The count goes from 1 to 2, and the other thread's release takes it back to 1, so the object
    // must outlive that thread.
    object->AddRef();
    std::thread other([object] { ThreadSharedObject::Release(object, kMemBaseObject); });
    other.join();
    EXPECT_EQ(destroyed.load(), 0);
    EXPECT_EQ(object->GetRefCount(), 1);
    ThreadSharedObject::Release(object, kMemBaseObject);
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), before);
}
